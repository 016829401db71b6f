#pragma once
// The point table: what the data readers leave for the line builder, one row of
// kPointTableColumns values per data row read. The rows lie in blocks of rows, so a million
// stations cost no allocation each, and the line builder gives each block back once the points
// of its rows are made.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/memory_budget.h"

namespace kestrane {

// Columns of the point table.
inline constexpr int kPointTableColumns = 20;
namespace ptcol {
inline constexpr int line = 0;
inline constexpr int station = 1;
inline constexpr int x = 2;
inline constexpr int y = 3;
inline constexpr int z = 4;
inline constexpr int position = 5;
inline constexpr int gravheight = 6;
inline constexpr int grav = 7;
inline constexpr int mag = 8;
inline constexpr int gravweight = 9;
inline constexpr int magweight = 10;
inline constexpr int gravcomp = 11;
inline constexpr int magheight = 12;
inline constexpr int magcomp = 13;
inline constexpr int gravlevel = 14;
inline constexpr int maglevel = 15;
inline constexpr int gravheighttype = 16;
inline constexpr int magheighttype = 17;
inline constexpr int gravbase = 18;
inline constexpr int magbase = 19;
} // namespace ptcol

class PointTable
{
public:
    static constexpr std::size_t kWidth = kPointTableColumns;
    using Row = std::span<double, kWidth>;
    using ConstRow = std::span<const double, kWidth>;

    PointTable() = default;
    // Rows shorter than the table's width are filled with the missing value.
    PointTable(std::initializer_list<arofdoubleM> rows);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear();

    // The rows the caller expects at most (a file's line count): the first block is made for
    // that many, so a small file does not pay for a whole block. More rows still fit.
    void expectRows(std::size_t rows) { m_expected = rows; }
    // The bytes the blocks hold reserved.
    std::size_t reservedBytes() const;

    // A new last row of missing values.
    Row appendRow();
    void push_back(const arofdoubleM &row);
    void pop_back();

    Row operator[](std::size_t i) { return Row(block(i) + offset(i), kWidth); }
    ConstRow operator[](std::size_t i) const { return ConstRow(block(i) + offset(i), kWidth); }

    // True when some row has a value (not missing) in the column.
    bool hasColumn(int column) const;
    // The rows in the given order of their indices (a permutation of 0 … size − 1).
    void reorder(const std::vector<std::size_t> &order);
    // Gives back the memory of the blocks wholly before row `end`; those rows must not be read
    // again. Returns true when a block went.
    bool releaseRowsBefore(std::size_t end);

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ConstRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ConstRow;

        const_iterator() = default;
        const_iterator(const PointTable *table, std::size_t i) : m_table(table), m_i(i) {}
        ConstRow operator*() const { return (*m_table)[m_i]; }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_i;
            return before;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b)
        {
            return a.m_i == b.m_i;
        }

    private:
        const PointTable *m_table = nullptr;
        std::size_t m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    friend bool operator==(const PointTable &a, const PointTable &b);

private:
    // Rows per block: a block of 2.5 MB is one allocation of its own that free() hands back; it
    // starts on a huge page, so most of it is touched with one fault.
    static constexpr std::size_t kBlockRows = 16384;
    using Block = std::vector<double, HugePageAllocator<double>>;

    double *block(std::size_t i) { return m_blocks[i / kBlockRows].data(); }
    const double *block(std::size_t i) const { return m_blocks[i / kBlockRows].data(); }
    static std::size_t offset(std::size_t i) { return (i % kBlockRows) * kWidth; }

    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
    std::size_t m_released = 0; // blocks given back
    std::size_t m_expected = kBlockRows; // rows the first block is made for
};

} // namespace kestrane
