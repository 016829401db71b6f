#include "survey/list_routines.h"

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
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        if (!std::isnan(m_list[i].x))
            m_byX.emplace(m_list[i].x, i);
    }
}

void TopoPointAdder::add(double x, double y, double z)
{
    if (isMissing(x))
        return;
    if (!std::isnan(x)) {
        if (anyInWindow(m_byX, x, kTopoTolerance,
                        [&](std::size_t i) { return nearPlan(m_list[i], x, y); }))
            return;
        m_byX.emplace(x, m_list.size());
    }
    m_list.push_back({x, y, z, {}});
}

} // namespace kestrane
