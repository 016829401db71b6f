/*
 * Builds lists without near duplicates and looks up values within a tolerance. The free functions
 * scan the list on each call; the adder classes are meant for long runs and keep an index beside
 * the list. The point and value adders start with a cheap mode for ascending input, comparing with
 * the last entry, and build the index at the first value that steps back. CellChains is that
 * index: a hash table of grid cells, each heading a chain of list positions. While an adder is in
 * use, the list must change through it alone, or the stored positions go stale.
 */
#include "survey/list_routines.h"

#include <algorithm>
#include <cmath>

#include "numerics/memory_budget.h"

namespace kestrane {

namespace {

constexpr double kTopoTolerance = 1e-5;

bool nearRe(const complexM &p, double re, double tolerance)
{
    return std::fabs(p.re - re) < tolerance;
}

// The keys of the list never fall and none is NaN.
template <typename List, typename Key> bool ascendingWithoutNaN(const List &list, Key key)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (std::isnan(key(list[i])) || (i > 0 && key(list[i]) < key(list[i - 1])))
            return false;
    }
    return true;
}

// The tolerance holds per axis, so the neighbourhood is a square: points 0.9e-5 apart in both x
// and y still count as one.
bool nearPlan(const poi3d &p, double x, double y)
{
    return std::fabs(p.x - x) < kTopoTolerance && std::fabs(p.y - y) < kTopoTolerance;
}

} // namespace

// Only the real part decides. The first point of a group stays, and a later one with another
// imaginary part is dropped.
void AddDistinctPoint(arofcomplexM &list, complexM point, double tolerance)
{
    if (isMissing(point.re))
        return;
    for (const auto &p : list) {
        if (nearRe(p, point.re, tolerance))
            return;
    }
    list.push_back(point);
}

// Height is not compared: a second point at the same x and y is dropped even if its z differs.
void AddTopoPoint(arpoi3d &list, double x, double y, double z)
{
    if (isMissing(x))
        return;
    for (const auto &p : list) {
        if (nearPlan(p, x, y))
            return;
    }
    list.push_back({x, y, z, {}});
}

void AddDistinctValue(arofdoubleM &list, double value, double tolerance)
{
    if (isMissing(value))
        return;
    for (const double v : list) {
        if (std::fabs(v - value) < tolerance)
            return;
    }
    list.push_back(value);
}

void AddUniqueInt(arofintM &list, int value)
{
    if (FindInt(list, value) < 0)
        list.push_back(value);
}

// Searches from the back, so of several equal entries the last index is returned.
int FindInt(const arofintM &list, int value)
{
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}

int IndexOfValue(const arofdoubleM &list, double value)
{
    if (isMissing(value))
        return -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (std::fabs(list[i] - value) < 1e-5)
            return static_cast<int>(i);
    }
    return -1;
}

bool HasColumn(const ararofdoubleM &table, int c)
{
    // Rows may differ in length. A negative c converts to a huge index that lies beyond each row,
    // so the answer is false.
    const auto column = static_cast<std::size_t>(c);
    for (const auto &row : table) {
        if (column < row.size() && isValid(row[column]))
            return true;
    }
    return false;
}

namespace detail {

// The clamp to 2^46 either side keeps the conversion to an integer defined for huge or infinite
// values, and leaves room for the neighbours c - 1 and c + 1.
std::int64_t CellChains::cell(double v) const
{
    constexpr double kLimit = 70368744177664.0; // 2^46
    const double c = std::floor(v / m_width);
    if (!(c > -kLimit))
        return c < 0 ? static_cast<std::int64_t>(-kLimit) : 0; // NaN shares cell 0
    return static_cast<std::int64_t>(std::min(c, kLimit));
}

// Fills out with the cell of v and, if v lies near a border, the neighbour across it. One
// neighbour is enough only while a cell is wider than twice the reach. With width 16 and tolerance
// 1, v = 16.5 is in cell 1 and v - 1.01 in cell 0, so both are returned.
int CellChains::cells(double v, std::int64_t out[2]) const
{
    const std::int64_t c = cell(v);
    out[0] = c;
    // A little over the tolerance, so that rounding of v -+ tolerance cannot hide a neighbour.
    const double reach = 1.01 * m_tolerance;
    if (cell(v - reach) != c) {
        out[1] = c - 1;
        return 2;
    }
    if (cell(v + reach) != c) {
        out[1] = c + 1;
        return 2;
    }
    return 1;
}

// Returns the slot holding the cell, or the free slot where it belongs. Masking needs a
// power-of-two table, and the probe ends only because some slot is free, which insert() ensures by
// keeping at least half of them empty.
std::size_t CellChains::slotOf(std::int64_t cx, std::int64_t cy) const
{
    std::uint64_t h = static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull
                      ^ (static_cast<std::uint64_t>(cy) + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = static_cast<std::size_t>(h) & mask;
    while (m_slots[i].head >= 0 && (m_slots[i].cx != cx || m_slots[i].cy != cy))
        i = (i + 1) & mask;
    return i;
}

std::int32_t CellChains::head(std::int64_t cx, std::int64_t cy) const
{
    if (m_slots.empty())
        return -1;
    return m_slots[slotOf(cx, cy)].head;
}

void CellChains::grow(std::size_t slots)
{
    std::vector<Slot> old = std::move(m_slots);
    // A table of a million stations is tens of megabytes, all written at once.
    const std::size_t count = std::max<std::size_t>(64, slots);
    // Memory is reserved first and written by assign() afterwards, so the advice reaches the pages
    // before they are touched.
    m_slots.reserve(count);
    AdviseHugePages(m_slots.data(), count * sizeof(Slot));
    m_slots.assign(count, Slot{});
    for (const Slot &s : old) {
        // Chains link list positions, not slots, so moving the head carries the whole chain and
        // m_next needs no change.
        if (s.head >= 0)
            m_slots[slotOf(s.cx, s.cy)] = s;
    }
}

// Adds a list position to the cell of (x, y). Each index may be inserted once, since a second time
// would overwrite its link, and it must fit a 32-bit signed integer.
void CellChains::insert(double x, double y, std::size_t index)
{
    // Growth comes before the slot is looked up, because it would invalidate the reference s. With
    // 64 slots and 32 cells in use, 33 * 2 exceeds 64 and the table doubles.
    if ((m_used + 1) * 2 > m_slots.size())
        grow(m_slots.size() * 2);
    const std::int64_t cx = cell(x), cy = cell(y);
    Slot &s = m_slots[slotOf(cx, cy)];
    if (s.head < 0) {
        s.cx = cx;
        s.cy = cy;
        ++m_used;
    }
    if (m_next.size() <= index)
        m_next.resize(std::max(index + 1, m_next.size() * 2), -1);
    // The new position becomes the head and points to the former one; -1 ends the chain.
    m_next[index] = s.head;
    s.head = static_cast<std::int32_t>(index);
}

void CellChains::reserve(std::size_t count)
{
    // Finds the smallest power of two, from 64 up, that stays at most half full: 100 entries need
    // 200 slots and get 256.
    std::size_t slots = 64;
    while (slots < 2 * count)
        slots *= 2;
    if (slots > m_slots.size())
        grow(slots);
    if (m_next.size() < count) {
        m_next.reserve(count);
        AdviseHugePages(m_next.data(), count * sizeof(std::int32_t));
        m_next.resize(count, -1);
    }
}

} // namespace detail

void DistinctPointAdder::reserve(std::size_t count)
{
    m_list.reserve(m_list.size() + count);
    AdviseHugePages(m_list.data(), m_list.capacity() * sizeof(complexM));
    // The size is remembered because the index may not exist yet; buildIndex() uses it if the
    // input stops ascending.
    m_reserve = m_list.size() + count;
    if (!m_ascending)
        m_byRe.reserve(m_reserve);
}

void TopoPointAdder::reserve(std::size_t count)
{
    m_list.reserve(m_list.size() + count);
    AdviseHugePages(m_list.data(), m_list.capacity() * sizeof(poi3d));
    m_byCell.reserve(m_list.size() + count);
}

DistinctPointAdder::DistinctPointAdder(arofcomplexM &list, double tolerance)
    : m_list(list), m_tolerance(tolerance),
      m_ascending(ascendingWithoutNaN(list, [](const complexM &p) { return p.re; })),
      m_byRe(tolerance)
{
    if (!m_ascending)
        buildIndex();
}

// Happens at most once per adder: m_ascending never returns to true. The second coordinate is
// fixed at 0, as only the real part is indexed.
void DistinctPointAdder::buildIndex()
{
    m_ascending = false;
    m_byRe.reserve(std::max(m_reserve, m_list.size()));
    for (std::size_t i = 0; i < m_list.size(); ++i)
        m_byRe.insert(m_list[i].re, 0.0, i);
}

void DistinctPointAdder::add(complexM point)
{
    if (isMissing(point.re))
        return;
    if (m_ascending) {
        if (m_list.empty() || point.re >= m_list.back().re) {
            // Differences to smaller values are not smaller (rounding keeps the order).
            if (!m_list.empty() && nearRe(m_list.back(), point.re, m_tolerance))
                return;
            m_list.push_back(point);
            return;
        }
        buildIndex();
    }
    // Cells merely narrow the candidates; nearRe decides, with the same test as AddDistinctPoint.
    if (m_byRe.any(point.re, 0.0,
                   [&](std::size_t i) { return nearRe(m_list[i], point.re, m_tolerance); }))
        return;
    // The size before push_back is the position the point is about to take.
    m_byRe.insert(point.re, 0.0, m_list.size());
    m_list.push_back(point);
}

// Plan positions have no useful order, so points already present are indexed at once and there is
// no ascending mode.
TopoPointAdder::TopoPointAdder(arpoi3d &list) : m_list(list), m_byCell(kTopoTolerance)
{
    for (std::size_t i = 0; i < m_list.size(); ++i)
        m_byCell.insert(m_list[i].x, m_list[i].y, i);
}

void TopoPointAdder::add(double x, double y, double z)
{
    if (isMissing(x))
        return;
    if (m_byCell.any(x, y, [&](std::size_t i) { return nearPlan(m_list[i], x, y); }))
        return;
    m_byCell.insert(x, y, m_list.size());
    m_list.push_back({x, y, z, {}});
}

// Cells serve the values of ordinary magnitude; values so large that their cell numbers would
// crowd into the edge cells go to an ordered set. Near the border both are asked.
DistinctValueAdder::DistinctValueAdder(arofdoubleM &list, double tolerance)
    : m_list(list), m_tolerance(tolerance),
      m_ascending(ascendingWithoutNaN(list, [](double v) { return v; })),
      m_cellLimit(1099511627776.0 * 16.0 * tolerance), m_cells(tolerance)
{
    if (!m_ascending)
        buildIndex();
}

void DistinctValueAdder::reserve(std::size_t count)
{
    m_reserve = m_list.size() + count;
    if (!m_ascending)
        m_cells.reserve(m_reserve);
}

void DistinctValueAdder::buildIndex()
{
    m_ascending = false;
    m_cells.reserve(std::max(m_reserve, m_list.size()));
    for (std::size_t i = 0; i < m_list.size(); ++i)
        index(m_list[i], i);
}

// Files a value in exactly one of the two indexes; m_far needs no position because add() just asks
// whether a near value exists.
void DistinctValueAdder::index(double value, std::size_t i)
{
    if (std::isnan(value))
        return; // near nothing
    if (std::fabs(value) < m_cellLimit)
        m_cells.insert(value, 0.0, i);
    else
        m_far.insert(value);
}

void DistinctValueAdder::add(double value)
{
    if (isMissing(value))
        return;
    if (m_ascending) {
        if (m_list.empty() || value >= m_list.back()) {
            if (!m_list.empty() && std::fabs(m_list.back() - value) < m_tolerance)
                return;
            m_list.push_back(value);
            return;
        }
        buildIndex();
    }
    const double magnitude = std::fabs(value);
    // Two near values can fall on either side of m_cellLimit and so into different indexes.
    // Widening both conditions by the margin makes such a value search both.
    const double margin = 2.0 * m_tolerance;
    if (magnitude < m_cellLimit + margin
        && m_cells.any(value, 0.0,
                       [&](std::size_t i) { return std::fabs(m_list[i] - value) < m_tolerance; }))
        return;
    if (!(magnitude < m_cellLimit - margin)) {
        const auto end = m_far.upper_bound(value + margin);
        for (auto it = m_far.lower_bound(value - margin); it != end; ++it) {
            if (std::fabs(*it - value) < m_tolerance)
                return;
        }
    }
    index(value, m_list.size());
    m_list.push_back(value);
}

// Duplicates already in the list stay there; the set just keeps add() from appending further ones.
UniqueIntAdder::UniqueIntAdder(arofintM &list) : m_list(list), m_seen(list.begin(), list.end()) {}

void UniqueIntAdder::add(int value)
{
    if (m_seen.insert(value).second)
        m_list.push_back(value);
}

int IndexOfValueSorted(const arofdoubleM &sorted, double value)
{
    if (isMissing(value) || std::isnan(value))
        return -1;
    constexpr double kTolerance = 1e-5;
    // Gives the first match, like IndexOfValue, but needs an ascending list. The search window is
    // twice the tolerance so that rounding of its ends loses no match; the test inside is the
    // exact one. For 3.0 it runs from 2.99998 to 3.00002.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), value - 2.0 * kTolerance);
    for (; it != sorted.end() && *it <= value + 2.0 * kTolerance; ++it) {
        if (std::fabs(*it - value) < kTolerance)
            return static_cast<int>(it - sorted.begin());
    }
    return -1;
}

} // namespace kestrane
