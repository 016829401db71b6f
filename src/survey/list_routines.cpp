#include "survey/list_routines.h"

#include <algorithm>
#include <cmath>

namespace kestrane {

namespace {

constexpr double kTopoTolerance = 1e-5;

bool nearRe(const complexM &p, double re, double tolerance)
{
    return std::fabs(p.re - re) < tolerance;
}

bool nearPlan(const poi3d &p, double x, double y)
{
    return std::fabs(p.x - x) < kTopoTolerance && std::fabs(p.y - y) < kTopoTolerance;
}

// Candidates are looked up in a window twice the tolerance wide and then tested exactly, so the
// index never changes which points count as near.
template <typename Pred>
bool anyInWindow(const std::multimap<double, std::size_t> &index, double key, double tolerance,
                 Pred &&near)
{
    const auto end = index.upper_bound(key + 2.0 * tolerance);
    for (auto it = index.lower_bound(key - 2.0 * tolerance); it != end; ++it) {
        if (near(it->second))
            return true;
    }
    return false;
}

} // namespace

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
    const auto column = static_cast<std::size_t>(c);
    for (const auto &row : table) {
        if (column < row.size() && isValid(row[column]))
            return true;
    }
    return false;
}

DistinctPointAdder::DistinctPointAdder(arofcomplexM &list, double tolerance)
    : m_list(list), m_tolerance(tolerance)
{
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        if (!std::isnan(m_list[i].re))
            m_byRe.emplace(m_list[i].re, i);
    }
}

void DistinctPointAdder::add(complexM point)
{
    if (isMissing(point.re))
        return;
    // NaN is near nothing, and it cannot be ordered in the index: kept, not indexed.
    if (!std::isnan(point.re)) {
        if (anyInWindow(m_byRe, point.re, m_tolerance,
                        [&](std::size_t i) { return nearRe(m_list[i], point.re, m_tolerance); }))
            return;
        m_byRe.emplace(point.re, m_list.size());
    }
    m_list.push_back(point);
}

TopoPointAdder::TopoPointAdder(arpoi3d &list) : m_list(list)
{
    for (std::size_t i = 0; i < m_list.size(); ++i)
        index(i);
}

namespace {

// Plan cells twice the tolerance wide: two points nearer than the tolerance lie in the same or
// neighbouring cells. Far-off values share the edge cells (only slower, never wrong: every
// candidate is tested exactly); NaN shares cell 0.
std::int64_t topoCell(double v)
{
    constexpr double kLimit = 70368744177664.0; // 2^46
    const double c = std::floor(v / (2.0 * kTopoTolerance));
    if (!(c > -kLimit))
        return c < 0 ? static_cast<std::int64_t>(-kLimit) : 0;
    return static_cast<std::int64_t>(std::min(c, kLimit));
}

std::uint64_t cellKey(std::int64_t cx, std::int64_t cy)
{
    const auto ux = static_cast<std::uint64_t>(cx), uy = static_cast<std::uint64_t>(cy);
    return ux * 0x9E3779B97F4A7C15ull ^ (uy + 0x632BE59BD9B4E019ull + (ux << 6) + (ux >> 2));
}

} // namespace

void TopoPointAdder::index(std::size_t i)
{
    const poi3d &p = m_list[i];
    m_byCell.emplace(cellKey(topoCell(p.x), topoCell(p.y)), i);
}

void TopoPointAdder::add(double x, double y, double z)
{
    if (isMissing(x))
        return;
    const std::int64_t cx = topoCell(x), cy = topoCell(y);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            const auto [first, last] = m_byCell.equal_range(cellKey(cx + dx, cy + dy));
            for (auto it = first; it != last; ++it) {
                if (nearPlan(m_list[it->second], x, y))
                    return;
            }
        }
    }
    m_list.push_back({x, y, z, {}});
    index(m_list.size() - 1);
}

DistinctValueAdder::DistinctValueAdder(arofdoubleM &list, double tolerance)
    : m_list(list), m_tolerance(tolerance)
{
    for (const double v : m_list) {
        if (!std::isnan(v))
            m_sorted.insert(v);
    }
}

void DistinctValueAdder::add(double value)
{
    if (isMissing(value))
        return;
    // NaN is near nothing and cannot be ordered: kept, not indexed.
    if (!std::isnan(value)) {
        const auto end = m_sorted.upper_bound(value + 2.0 * m_tolerance);
        for (auto it = m_sorted.lower_bound(value - 2.0 * m_tolerance); it != end; ++it) {
            if (std::fabs(*it - value) < m_tolerance)
                return;
        }
        m_sorted.insert(value);
    }
    m_list.push_back(value);
}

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
    auto it = std::lower_bound(sorted.begin(), sorted.end(), value - 2.0 * kTolerance);
    for (; it != sorted.end() && *it <= value + 2.0 * kTolerance; ++it) {
        if (std::fabs(*it - value) < kTolerance)
            return static_cast<int>(it - sorted.begin());
    }
    return -1;
}

} // namespace kestrane
