#include "survey/point_table.h"

#include <algorithm>
#include <utility>

namespace kestrane {

PointTable::PointTable(std::initializer_list<arofdoubleM> rows)
{
    for (const auto &row : rows)
        push_back(row);
}

void PointTable::clear()
{
    m_blocks.clear();
    m_size = 0;
    m_released = 0;
}

PointTable::Row PointTable::appendRow()
{
    if (m_size % kBlockRows == 0 && m_size / kBlockRows == m_blocks.size()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(kBlockRows * kWidth);
    }
    Block &last = m_blocks.back();
    last.insert(last.end(), kWidth, kMissing);
    ++m_size;
    return (*this)[m_size - 1];
}

void PointTable::push_back(const arofdoubleM &row)
{
    const Row target = appendRow();
    std::copy_n(row.begin(), std::min(row.size(), kWidth), target.begin());
}

void PointTable::pop_back()
{
    if (m_size == 0)
        return;
    --m_size;
    Block &last = m_blocks.back();
    last.resize(last.size() - kWidth);
    if (last.empty())
        m_blocks.pop_back();
}

bool PointTable::hasColumn(int column) const
{
    const auto c = static_cast<std::size_t>(column);
    for (const ConstRow row : *this) {
        if (c < kWidth && isValid(row[c]))
            return true;
    }
    return false;
}

void PointTable::reorder(const std::vector<std::size_t> &order)
{
    PointTable sorted;
    for (const std::size_t i : order) {
        const ConstRow from = (*this)[i];
        const Row to = sorted.appendRow();
        std::copy(from.begin(), from.end(), to.begin());
    }
    *this = std::move(sorted);
}

bool PointTable::releaseRowsBefore(std::size_t end)
{
    const std::size_t blocks = std::min(end / kBlockRows, m_blocks.size());
    if (blocks <= m_released)
        return false;
    for (std::size_t b = m_released; b < blocks; ++b)
        Block().swap(m_blocks[b]);
    m_released = blocks;
    return true;
}

bool operator==(const PointTable &a, const PointTable &b)
{
    return a.m_size == b.m_size && a.m_blocks == b.m_blocks;
}

} // namespace kestrane
