// Inversion blocks: the groups of cells that share one inversion parameter.

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/res_forward_invers.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

// Converts without a range check: -1, the mark for a cell in no block, would become a huge index,
// so block numbers are tested for >= 0 before they pass through here.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

} // namespace

// Numbers the blocks cell by cell in CellBlock, then derives BlockCells, ActiveBlocks, BlockSlot
// and ParamCount from that table. UniformBlocks and CellsToParams read these results, so this must
// run before them and again after a change of mesh, grouping or fixed cells. With excludeFixed,
// fixed cells are left out of the blocks, except in style 3, which ignores the flag.
void ResForwardInvers::BuildBlocks(bool excludeFixed)
{
    const int columns = static_cast<int>(Mesh.CellValues.size());
    const int rows = columns > 0 ? static_cast<int>(Mesh.CellValues[0].size()) : 0;

    // A table that does not match the mesh falls back to one block per cell.
    const int meshRows = static_cast<int>(Mesh.ZNodes.size()) - 1;
    if (!Blocks.GroupingGiven || static_cast<int>(Blocks.CellsGrouping.size()) != meshRows ||
        meshRows != rows) {
        // The entry {1, r} gives factor 1 and a y unique to the row, so no rows or columns merge.
        Blocks.CellsGrouping.clear();
        for (int r = 0; r < rows; ++r)
            Blocks.CellsGrouping.push_back({1, r});
    }

    // CellBlock is indexed row first, whereas CellValues and FixedCells are indexed column first.
    Blocks.CellBlock.assign(at(rows), arofintM(at(columns), -1));
    Blocks.BlockCells.clear();

    int blockCount = 0;
    if (Settings.InversionStyle == 3) {
        // Passes its block count back through ParamCount, which is set again from the active
        // blocks at the end.
        BlocksFromPicture();
        blockCount = ParamCount;
        if (InCalc && ParamCount <= 2 && showMessage)
            showMessage(QT_TRANSLATE_NOOP("kestrane::Messages", "No blocks assigned!"));
    } else {
        // Cells outside the FixedCells table count as not fixed, so an empty or short table is
        // allowed.
        const auto fixed = [&](int c, int r) {
            return c < static_cast<int>(Mesh.FixedCells.size()) && r < static_cast<int>(Mesh.FixedCells[at(c)].size()) &&
                   Mesh.FixedCells[at(c)][at(r)];
        };
        arofintM used; // block numbers in use, ascending
        int base = 0;
        for (int first = 0; first < rows;) {
            int last = first;
            // Only adjacent rows with equal y form a band; the same y further down, after a
            // different one, starts a new band. The factor of the band's first row applies to the
            // whole band.
            while (last + 1 < rows && Blocks.CellsGrouping[at(last + 1)].y == Blocks.CellsGrouping[at(first)].y)
                ++last;
            // A factor below 1 would divide by zero; such a table entry merges nothing.
            const int factor = std::max(1, Blocks.CellsGrouping[at(first)].x);
            int k = 0;
            bool any = false;
            for (int c = 0; c < columns; ++c)
                for (int r = first; r <= last; ++r) {
                    if (excludeFixed && fixed(c, r)) {
                        Blocks.CellBlock[at(r)][at(c)] = -1;
                        continue;
                    }
                    // With 7 columns and factor 3 the groups are 0 0 0 1 1 1 2, the last one
                    // narrower.
                    const int group = c / factor;
                    const int number = base + group;
                    Blocks.CellBlock[at(r)][at(c)] = number;
                    k = std::max(k, group);
                    any = true;
                    // Columns run in the outer loop, so numbers never decrease within a band, and
                    // later bands start higher. Comparing with the last entry is therefore enough
                    // to keep the list sorted and free of duplicates.
                    if (used.empty() || used.back() != number)
                        used.push_back(number);
                }
            // Moves past the highest group used in this band; a wholly fixed band takes no
            // numbers.
            base += k + (any ? 1 : 0);
            first = last + 1;
        }
        // Renumber without gaps: numbers whose cells are all fixed disappear.
        arofintM position(at(base), -1);
        // If group 1 of 0..3 is all fixed, used is {0, 2, 3} and position becomes {0, -1, 1, 2}.
        for (std::size_t i = 0; i < used.size(); ++i)
            position[at(used[i])] = static_cast<int>(i);
        for (auto &row : Blocks.CellBlock)
            for (int &b : row)
                if (b >= 0)
                    b = position[at(b)];
        blockCount = static_cast<int>(used.size());
    }

    // Cells are collected row by row, so the first cell of a block is the leftmost one in its top
    // row; CellsToParams reads the block's value there.
    Blocks.BlockCells.assign(at(blockCount), {});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int b = Blocks.CellBlock[at(r)][at(c)];
            if (b >= 0)
                Blocks.BlockCells[at(b)].push_back({c, r});
        }

    Blocks.ActiveBlocks.clear();
    Blocks.BlockSlot.assign(at(blockCount), -1);
    for (int b = 0; b < blockCount; ++b)
        if (!Blocks.BlockCells[at(b)].empty()) {
            Blocks.BlockSlot[at(b)] = static_cast<int>(Blocks.ActiveBlocks.size());
            Blocks.ActiveBlocks.push_back(b);
        }
    ParamCount = static_cast<int>(Blocks.ActiveBlocks.size());
}

// Neighbouring cells with equal rounded values become one block; equal values in separate places
// get separate blocks. Missing cells keep -1.
void ResForwardInvers::BlocksFromPicture()
{
    // Regions are labelled on the grid of values rounded to 0.01 itself, so neither the value
    // range nor the number of regions is bounded by a picture's colour depth.
    const int columns = static_cast<int>(Mesh.CellValues.size());
    const int rows = columns > 0 ? static_cast<int>(Mesh.CellValues[0].size()) : 0;
    Blocks.CellBlock.assign(at(rows), arofintM(at(columns), -1));

    const auto value = [&](int c, int r) {
        const auto &column = Mesh.CellValues[at(c)];
        return at(r) < column.size() ? column[at(r)] : kMissing;
    };
    ararofdoubleM key(at(columns), arofdoubleM(at(rows)));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const double v = value(c, r);
            // Rounding to whole hundredths makes the exact comparison below reliable: 1.234 and
            // 1.231 both give 123 and can join.
            key[at(c)][at(r)] = isMissing(v) ? kMissing : roundHalfEven(100.0 * v);
        }

    int next = 0;
    std::vector<std::pair<int, int>> stack;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const double k = key[at(c)][at(r)];
            if (Blocks.CellBlock[at(r)][at(c)] >= 0 || isMissing(k))
                continue;
            // Flood fill over cells that share a side (the picture fill's connectivity).
            Blocks.CellBlock[at(r)][at(c)] = next;
            stack.assign(1, {c, r});
            while (!stack.empty()) {
                const auto [x, z] = stack.back();
                stack.pop_back();
                const std::pair<int, int> around[] = {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}};
                for (const auto &[nx, nz] : around) {
                    if (nx < 0 || nx >= columns || nz < 0 || nz >= rows)
                        continue;
                    if (Blocks.CellBlock[at(nz)][at(nx)] >= 0 || key[at(nx)][at(nz)] != k)
                        continue;
                    // Marking a cell when it is pushed, not when it is popped, keeps it from
                    // entering the stack twice.
                    Blocks.CellBlock[at(nz)][at(nx)] = next;
                    stack.push_back({nx, nz});
                }
            }
            ++next;
        }
    ParamCount = next;
}

// Gives each block its mean, limited to low..high. Missing cells in a block with at least one
// valid value are filled too; a block with none is left untouched.
void ResForwardInvers::UniformBlocks(double low, double high)
{
    for (const points &cells : Blocks.BlockCells) {
        // The mean skips missing values, as every statistic of the program does.
        double sum = 0.0;
        int n = 0;
        for (const IntPoint &p : cells) {
            const double v = Mesh.CellValues[at(p.x)][at(p.y)];
            if (isValid(v)) {
                sum += v;
                ++n;
            }
        }
        if (n == 0)
            continue;
        const double v = std::min(high, std::max(sum / n, low));
        for (const IntPoint &p : cells)
            Mesh.CellValues[at(p.x)][at(p.y)] = v;
    }
    if (Settings.startmodelasapriory) {
        // Params must be refreshed from the new cell values before it is copied as the reference.
        CellsToParams();
        Smoothness.Reference = Params;
    }
}

// Takes each block's parameter from its first cell, which stands for the block only if its cells
// are equal, as after UniformBlocks.
void ResForwardInvers::CellsToParams()
{
    Params.assign(at(std::max(ParamCount, 0)), 0.0);
    const int nb = static_cast<int>(Blocks.BlockCells.size());
    const auto &partner = Coupling.PartnerModel;
    for (int b = 0; b < nb && b < ParamCount; ++b) {
        if (Blocks.BlockCells[at(b)].empty())
            continue;
        const IntPoint first = Blocks.BlockCells[at(b)][0];
        Params[at(b)] = ToParam(0, Mesh.CellValues[at(first.x)][at(first.y)]);
        // Partner parameters follow the nb own ones: with nb = 5 and ParamCount = 10, block 2
        // fills entries 2 and 7. BuildBlocks leaves ParamCount at nb, so this half is filled only
        // after ParamCount has been raised.
        if (!Run.JointMode || nb + b >= ParamCount)
            continue;
        // A partner model smaller than the mesh leaves the entry at 0.
        if (at(first.x) >= partner.size() || at(first.y) >= partner[at(first.x)].size())
            continue;
        const double q = partner[at(first.x)][at(first.y)];
        if (Run.JointKind == 0)
            Params[at(nb + b)] = ToParam(1, q);
        else if (Run.JointKind == 1)
            Params[at(nb + b)] = q;
    }
}

} // namespace kestrane
