#pragma once
// Small list routines of the survey module shared by the data readers and the line builder.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>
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

namespace detail {

// Accepted points by square cells of a plan: a flat open-addressing table of cells, each the head
// of a chain of point indices. Cells are coarse (16 tolerances wide), so a point is looked up in
// its own cell only unless it lies within a tolerance of the cell's border. Accepted points lie
// at least a tolerance apart, which bounds how many share a cell. Values too large for the cell
// numbers share the edge cells: slower, never wrong, as every candidate is tested exactly.
class CellChains
{
public:
    explicit CellChains(double tolerance) : m_tolerance(tolerance), m_width(16.0 * tolerance) {}

    // Calls near(index) for the points of every cell a point within the tolerance of (x, y) can
    // lie in, until it returns true; true then.
    template <typename Near> bool any(double x, double y, Near &&near) const
    {
        std::int64_t cx[2], cy[2];
        const int nx = cells(x, cx), ny = cells(y, cy);
        for (int i = 0; i < nx; ++i) {
            for (int k = 0; k < ny; ++k) {
                for (std::int32_t p = head(cx[i], cy[k]); p >= 0;
                     p = m_next[static_cast<std::size_t>(p)]) {
                    if (near(static_cast<std::size_t>(p)))
                        return true;
                }
            }
        }
        return false;
    }
    void insert(double x, double y, std::size_t index);
    // Room for `count` points without growing.
    void reserve(std::size_t count);

private:
    struct Slot {
        std::int64_t cx = 0, cy = 0;
        std::int32_t head = -1; // -1: an empty slot
    };
    std::int64_t cell(double v) const;
    // The cell of v and the neighbour it may reach within the tolerance; their count.
    int cells(double v, std::int64_t out[2]) const;
    std::int32_t head(std::int64_t cx, std::int64_t cy) const;
    std::size_t slotOf(std::int64_t cx, std::int64_t cy) const;
    void grow(std::size_t slots);

    double m_tolerance;
    double m_width;
    std::vector<Slot> m_slots;
    std::vector<std::int32_t> m_next; // per point index: the next point of its cell
    std::size_t m_used = 0;
};

} // namespace detail

// AddDistinctPoint and AddTopoPoint for many points in a row: the same rules, with an index over
// the list so that a file of many stations is not quadratic. The list must change only through
// the adder while it lives.
//
// Points mostly arrive in ascending order (a line's stations by position): while no point comes
// below the largest one kept, the list stays ascending and that largest one is the only one that
// can be near, so the index is built only when the first point arrives out of order.
class DistinctPointAdder
{
public:
    DistinctPointAdder(arofcomplexM &list, double tolerance);
    void add(complexM point);
    void reserve(std::size_t count);

private:
    void buildIndex();
    arofcomplexM &m_list;
    double m_tolerance;
    bool m_ascending; // the list is ascending in re and the index is not built
    std::size_t m_reserve = 0;
    detail::CellChains m_byRe;
};

class TopoPointAdder
{
public:
    explicit TopoPointAdder(arpoi3d &list);
    void add(double x, double y, double z);
    void reserve(std::size_t count);

private:
    // Points by plan cell, so that many points on one x (a north-south line) stay cheap.
    arpoi3d &m_list;
    detail::CellChains m_byCell;
};

// AddDistinctValue for many values in a row: the same rule (the first value of a cluster stays,
// in arrival order), with a sorted index so that many distinct values are not quadratic. Values
// arriving in ascending order need no index, as for DistinctPointAdder.
class DistinctValueAdder
{
public:
    DistinctValueAdder(arofdoubleM &list, double tolerance);
    void add(double value);
    void reserve(std::size_t count);

private:
    void index(double value, std::size_t i);
    void buildIndex();
    arofdoubleM &m_list;
    double m_tolerance;
    bool m_ascending; // the list is ascending and the index is not built
    std::size_t m_reserve = 0;
    double m_cellLimit; // values of smaller magnitude go to the cells, larger ones to the set
    detail::CellChains m_cells;
    std::set<double> m_far;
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
