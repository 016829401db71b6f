#pragma once
// Small list routines of the survey module shared by the data readers and the line builder.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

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
    // Points by plan cell, so that many points on one x (a north-south line) stay cheap.
    void index(std::size_t i);
    arpoi3d &m_list;
    std::unordered_multimap<std::uint64_t, std::size_t> m_byCell;
};

// AddDistinctValue for many values in a row: the same rule (the first value of a cluster stays,
// in arrival order), with a sorted index so that many distinct values are not quadratic.
class DistinctValueAdder
{
public:
    DistinctValueAdder(arofdoubleM &list, double tolerance);
    void add(double value);

private:
    arofdoubleM &m_list;
    double m_tolerance;
    std::set<double> m_sorted;
};

// AddUniqueInt for many values in a row: first arrivals in order.
class UniqueIntAdder
{
public:
    explicit UniqueIntAdder(arofintM &list);
    void add(int value);

private:
    arofintM &m_list;
    std::unordered_set<int> m_seen;
};

// IndexOfValue in a list sorted ascending whose elements lie at least 1e-5 apart (the line
// numbers of a table): the same answer found by bisection.
int IndexOfValueSorted(const arofdoubleM &sorted, double value);

} // namespace kestrane
