#pragma once
// Small list routines of the survey module shared by the data readers and the line builder.

#include <cstddef>
#include <map>

#include "numerics/arrays.h"
#include "survey/survey.h"

namespace kestrane {

// Appends the point unless its re is missing or an element's re lies strictly closer than
// tolerance to it.
void AddDistinctPoint(arofcomplexM &list, complexM point, double tolerance);

// Appends (x, y, z) unless x is missing or a point lies strictly within 1e-5 of it in both x and y.
void AddTopoPoint(arpoi3d &list, double x, double y, double z);

// Appends value unless it is missing or an element lies strictly closer than tolerance to it.
void AddDistinctValue(arofdoubleM &list, double value, double tolerance);
// Appends value unless it is already present.
void AddUniqueInt(arofintM &list, int value);
// Index of value, searching from the end; -1 when absent.
int FindInt(const arofintM &list, int value);
// Index of the first element strictly within 1e-5 of value; -1 when value is missing or none is.
int IndexOfValue(const arofdoubleM &list, double value);
// Some row of the point table has a valid value in column c.
bool HasColumn(const ararofdoubleM &table, int c);

// AddDistinctPoint and AddTopoPoint for many points in a row: the same rules, with an index over
// the list so that a file of many stations is not quadratic. The list must change only through
// the adder while it lives.
class DistinctPointAdder
{
public:
    DistinctPointAdder(arofcomplexM &list, double tolerance);
    void add(complexM point);

private:
    arofcomplexM &m_list;
    double m_tolerance;
    std::multimap<double, std::size_t> m_byRe;
};

class TopoPointAdder
{
public:
    explicit TopoPointAdder(arpoi3d &list);
    void add(double x, double y, double z);

private:
    arpoi3d &m_list;
    std::multimap<double, std::size_t> m_byX;
};

} // namespace kestrane
