#include "survey/point_table.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestrane {

namespace {

// Takes back the huge-page advice of a block about to be freed: the C library may keep the range
// in its heap, where the advice would make the system fill it with whole 2 MB pages again once a
// few small allocations live there.
template <typename Block> void forgetHugePages(const Block &block)
{
#if defined(__linux__) && defined(MADV_NOHUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(block.data());
    const std::uintptr_t last = (begin + block.capacity() * sizeof(double)) & ~(kHuge - 1);
    if (block.data() != nullptr && (begin & (kHuge - 1)) == 0 && last > begin)
        ::madvise(reinterpret_cast<void *>(begin), last - begin, MADV_NOHUGEPAGE);
#else
    (void)block;
#endif
}

} // namespace

PointTable::PointTable(std::initializer_list<arofdoubleM> rows)
{
    for (const auto &row : rows)
        push_back(row);
}

void PointTable::clear()
{
    for (const Block &b : m_blocks)
        forgetHugePages(b);
    m_blocks.clear();
    m_size = 0;
    m_released = 0;
}

std::size_t PointTable::reservedBytes() const
{
    std::size_t bytes = 0;
    for (const Block &b : m_blocks)
        bytes += b.capacity() * sizeof(double);
    return bytes;
}

PointTable::Row PointTable::appendRow()
{
    if (m_size % kBlockRows == 0 && m_size / kBlockRows == m_blocks.size()) {
        // The first block holds what the caller expects; the later ones are whole.
        const std::size_t rows = m_blocks.empty() ? std::clamp<std::size_t>(m_expected, 1, kBlockRows)
                                                  : kBlockRows;
        m_blocks.emplace_back();
        m_blocks.back().reserve(rows * kWidth);
    }
    Block &last = m_blocks.back();
    // A first block made small grows by doubling, never beyond a whole block.
    if (last.size() + kWidth > last.capacity())
        last.reserve(std::min(2 * last.capacity(), kBlockRows * kWidth));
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
    if (last.empty()) {
        forgetHugePages(last);
        m_blocks.pop_back();
    }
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
    sorted.expectRows(order.size());
    for (const std::size_t i : order) {
        const ConstRow from = (*this)[i];
        const Row to = sorted.appendRow();
        std::copy(from.begin(), from.end(), to.begin());
    }
    clear();
    *this = std::move(sorted);
}

bool PointTable::releaseRowsBefore(std::size_t end)
{
    const std::size_t blocks = std::min(end / kBlockRows, m_blocks.size());
    if (blocks <= m_released)
        return false;
    for (std::size_t b = m_released; b < blocks; ++b) {
        forgetHugePages(m_blocks[b]);
        Block().swap(m_blocks[b]);
    }
    m_released = blocks;
    return true;
}

bool operator==(const PointTable &a, const PointTable &b)
{
    return a.m_size == b.m_size && a.m_blocks == b.m_blocks;
}

} // namespace kestrane
