/*
 * Edits a list of points that may begin as places in a shared array, followed by rows of its own.
 * Reading leaves the shared part as it is. An edit that reaches into that part first calls own(),
 * which turns the whole list into own rows; edits behind it touch just m_rows.
 */
#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "survey/survey.h"

namespace kestrane {

// Shared points go first and own rows after them, so each point keeps its index. A second call
// finds m_all null and returns.
void LinePoints::own()
{
    if (!m_all)
        return;
    adata points;
    points.reserve(size());
    for (const int place : m_places)
        points.push_back((*m_all)[std::size_t(place)]);
    std::move(m_rows.begin(), m_rows.end(), std::back_inserter(points));
    m_all = nullptr;
    m_places.clear();
    m_rows = std::move(points);
}

obs &LinePoints::at(std::size_t k)
{
    if (k >= size())
        throw std::out_of_range("LinePoints::at");
    return (*this)[k];
}

const obs &LinePoints::at(std::size_t k) const
{
    if (k >= size())
        throw std::out_of_range("LinePoints::at");
    return (*this)[k];
}

void LinePoints::pop_back()
{
    if (m_rows.empty())
        own();
    m_rows.pop_back();
}

void LinePoints::resize(std::size_t n)
{
    // With 5 places and 3 rows, resize(6) keeps the places and cuts m_rows to 1.
    if (n < m_places.size())
        own();
    m_rows.resize(n - m_places.size());
}

LinePoints::iterator LinePoints::insert(const_iterator at, const obs &p)
{
    const std::size_t k = at.place();
    if (k < m_places.size())
        own();
    // After own() m_places is empty, so the offset becomes k itself.
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(k - m_places.size()), p);
    return {this, k};
}

LinePoints::iterator LinePoints::erase(const_iterator first, const_iterator last)
{
    const std::size_t from = first.place(), to = last.place();
    if (from >= to)
        return {this, from};
    if (from < m_places.size())
        own();
    const std::size_t kept = m_places.size();
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(from - kept),
                 m_rows.begin() + std::ptrdiff_t(to - kept));
    return {this, from};
}

adata LinePoints::copy() const
{
    adata points;
    points.reserve(size());
    for (const obs &p : *this)
        points.push_back(p);
    return points;
}

bool operator==(const LinePoints &a, const LinePoints &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace kestrane
