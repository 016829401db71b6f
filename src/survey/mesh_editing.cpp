/*
 * Finds, selects, changes and moves cells of a mesh model on behalf of an editor. Selection lives
 * in the flags of m.selected and values in the current grid; most operations return the cells they
 * touched, so that a caller can update just those. Moving takes two steps: CopySelection records
 * positions and values, then MoveSelection writes them at an offset from the recorded positions.
 * FlattenGrids finally reduces the stack of grids to the current one.
 */
#include "survey/mesh_editing.h"

#include <algorithm>
#include <cstdint>
#include <deque>

namespace kestrane {

namespace {

// Cells collected once each, in the order they were first changed.
class ChangedCells
{
public:
    // The dimensions are fixed here, and negative ones count as zero. add() does no range check,
    // so cells must lie within lastcol and lastrow as they were at construction.
    explicit ChangedCells(const MeshModel &m)
        : m_rows(m.lastrow + 1),
          m_seen(static_cast<std::size_t>(std::max(m.lastcol + 1, 0) * std::max(m.lastrow + 1, 0)),
                 false)
    {
    }
    void add(int col, int row)
    {
        const std::size_t k = static_cast<std::size_t>(col) * static_cast<std::size_t>(m_rows)
            + static_cast<std::size_t>(row);
        if (m_seen[k])
            return;
        m_seen[k] = true;
        m_cells.push_back({col, row});
    }
    // Moves the list out, so it is meant as the last call on the object.
    MeshCells take() { return std::move(m_cells); }

private:
    int m_rows;
    std::vector<bool> m_seen;
    MeshCells m_cells;
};

double &cellOf(MeshModel &m, int grid, int col, int row)
{
    return m.grids[static_cast<std::size_t>(grid)][static_cast<std::size_t>(col)]
                  [static_cast<std::size_t>(row)];
}

// Point (px, py) inside or on the polygon through `poly`, in exact integer arithmetic.
bool insideOrOn(const points &poly, std::int64_t px, std::int64_t py)
{
    const std::size_t n = poly.size();
    bool inside = false;
    // b trails a by one and starts at the last vertex, which closes the polygon without repeating
    // a point.
    for (std::size_t a = 0, b = n - 1; a < n; b = a++) {
        const std::int64_t ax = poly[a].x, ay = poly[a].y;
        const std::int64_t bx = poly[b].x, by = poly[b].y;
        // On the edge: collinear and within its box.
        const std::int64_t cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        if (cross == 0 && std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py
            && py <= std::max(ay, by))
            return true;
        // Crossing number over edges that straddle the row py (half-open in y).
        if ((ay > py) != (by > py)) {
            // x of the edge at py compared with px without division: sign of the cross product
            // taken along the edge's direction in y.
            const bool right = by > ay ? cross > 0 : cross < 0;
            if (right)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace

// Checks the grid index too, so callers that get true may go on to use grids[curgrid].
bool InMesh(const MeshModel &m, int col, int row)
{
    return col >= 0 && col <= m.lastcol && row >= 0 && row <= m.lastrow && !m.grids.empty()
        && m.curgrid >= 0 && static_cast<std::size_t>(m.curgrid) < m.grids.size();
}

// Locates the cell under (x, z). Node depths can differ between the two sides of a column, so its
// layer borders are slanted lines. On a shared border the left or upper cell wins. On failure col
// and row are left unchanged.
bool CellAt(const MeshModel &m, double x, double z, int &col, int &row)
{
    if (m.lastcol < 1 || m.lastrow < 0 || m.xnodes.size() < 2 || m.znodes.size() < 2)
        return false;
    const int nx = static_cast<int>(m.xnodes.size());
    const int nz = static_cast<int>(m.znodes.size());
    int i = -1;
    for (int k = 0; k + 1 < nx; ++k) {
        if (m.xnodes[static_cast<std::size_t>(k)] <= x && x <= m.xnodes[static_cast<std::size_t>(k) + 1]) {
            i = k;
            break;
        }
    }
    if (i < 0)
        return false;
    const double x0 = m.xnodes[static_cast<std::size_t>(i)];
    const double x1 = m.xnodes[static_cast<std::size_t>(i) + 1];
    auto top = [&](int j) {
        const double a = m.NodeZ(i, j);
        const double b = m.NodeZ(i + 1, j);
        // Interpolates the border at x: depths 10 and 20 at the sides x = 0 and x = 10 give 13 at
        // x = 3. A column of no width takes its left depth, avoiding a division by zero.
        return x1 == x0 ? a : a + (x - x0) / (x1 - x0) * (b - a);
    };
    double upper = top(0);
    for (int j = 0; j + 1 < nz; ++j) {
        const double lower = top(j + 1);
        if (upper <= z && z <= lower) {
            col = i;
            row = j;
            return true;
        }
        upper = lower;
    }
    return false;
}

bool WriteCell(MeshModel &m, int col, int row, int kind, double percent, double &value)
{
    if (!InMesh(m, col, row))
        return false;
    if (kind == kWriteValue)
        return m.SetCellValue(col, row, value);
    const double w = m.CellValue(col, row);
    // 200 with 10 percent becomes 220 when raised and 180 for the remaining kinds. The result goes
    // through the local v, so the caller's value is not touched here.
    double v = kind == kWriteRaise ? w + percent * w / 100.0 : w - percent * w / 100.0;
    return m.SetCellValue(col, row, v);
}

MeshCells ApplyToSelection(MeshModel &m, int kind, double percent, double &value)
{
    ChangedCells changed(m);
    if (m.grids.empty())
        return {};
    for (int i = 0; i <= m.lastcol; ++i) {
        for (int j = 0; j <= m.lastrow; ++j) {
            // A selected cell whose write reports false is left out of the returned list.
            if (m.selected[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]
                && WriteCell(m, i, j, kind, percent, value))
                changed.add(i, j);
        }
    }
    return changed.take();
}

// Works in two stages: the mode marks cells in region, then the marks are applied to the selection
// flags. A negative mode uses the same shape but adds to the selection instead of replacing it.
// The seed must lie in the mesh even for shapes that do not use it, and an unknown mode leaves the
// selection alone.
MeshCells SelectRegion(MeshModel &m, MeshCell seed, MeshCell first, MeshCell second,
                       const points &outline, double tolerance, int mode,
                       const ValueDifferenceFn &difference)
{
    if (!InMesh(m, seed.col, seed.row))
        return {};
    const int cols = m.lastcol + 1;
    const int rows = m.lastrow + 1;
    std::vector<char> region(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
    auto at = [rows](int i, int j) {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(j);
    };
    const ararofdoubleM &grid = m.grids[static_cast<std::size_t>(m.curgrid)];
    auto valueOf = [&grid](int i, int j) {
        return grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    };

    const int kind = mode < 0 ? -mode : mode;
    switch (kind) {
    case kSelectWand:
    case kSelectWandAdd: {
        // Cells that differ from the seed by the tolerance or more are walls; the region is the
        // rest reached from the seed across cell sides.
        const double v0 = valueOf(seed.col, seed.row);
        auto open = [&](int i, int j) {
            const double v = valueOf(i, j);
            // Equal values join even with a tolerance of 0; without a difference function they are
            // the only ones that do.
            if (v == v0)
                return true;
            if (!difference)
                return false;
            // Measured from the seed, not from the neighbour, so the region cannot creep along a
            // slow gradient. With plain distance as the difference, seed 100 and tolerance 5, a
            // 104 joins but a 108 beside it does not.
            return difference(v0, v) < tolerance;
        };
        std::deque<MeshCell> todo{seed};
        region[at(seed.col, seed.row)] = 1;
        while (!todo.empty()) {
            const MeshCell c = todo.front();
            todo.pop_front();
            const MeshCell next[4] = {
                {c.col - 1, c.row}, {c.col + 1, c.row}, {c.col, c.row - 1}, {c.col, c.row + 1}};
            for (const MeshCell &n : next) {
                if (n.col < 0 || n.col >= cols || n.row < 0 || n.row >= rows || region[at(n.col, n.row)])
                    continue;
                if (!open(n.col, n.row))
                    continue;
                // Marked when queued, not when taken out, so no cell enters the queue twice.
                region[at(n.col, n.row)] = 1;
                todo.push_back(n);
            }
        }
        break;
    }
    case kSelectFree: {
        // An empty outline marks nothing, so a replacing mode then clears the selection.
        if (outline.empty())
            break;
        // The outline runs through cell centres and the cells are tested at their centres: both
        // shifted by half a cell, which leaves integer coordinates.
        int lo_x = outline[0].x, hi_x = outline[0].x, lo_y = outline[0].y, hi_y = outline[0].y;
        for (const IntPoint &p : outline) {
            lo_x = std::min(lo_x, p.x);
            hi_x = std::max(hi_x, p.x);
            lo_y = std::min(lo_y, p.y);
            hi_y = std::max(hi_y, p.y);
        }
        // The outline may run outside the mesh; clamping its box keeps the indices valid.
        for (int i = std::max(lo_x, 0); i <= std::min(hi_x, cols - 1); ++i) {
            for (int j = std::max(lo_y, 0); j <= std::min(hi_y, rows - 1); ++j) {
                if (insideOrOn(outline, i, j))
                    region[at(i, j)] = 1;
            }
        }
        break;
    }
    case kSelectRect:
    case kSelectEllipse: {
        const int c0 = std::min(first.col, second.col), c1 = std::max(first.col, second.col);
        const int r0 = std::min(first.row, second.row), r1 = std::max(first.row, second.row);
        // The ellipse inscribed in the rectangle of whole cells c0..c1, r0..r1, with the cell
        // centres tested in doubled coordinates (integers throughout).
        const std::int64_t A = c1 - c0 + 1, B = r1 - r0 + 1;
        for (int i = std::max(c0, 0); i <= std::min(c1, cols - 1); ++i) {
            for (int j = std::max(r0, 0); j <= std::min(r1, rows - 1); ++j) {
                if (kind == kSelectEllipse) {
                    // u and v are twice the distance of the cell centre from the rectangle's
                    // centre. In a 4 by 4 rectangle a corner has u = v = -3, and 144 + 144 = 288
                    // exceeds 256, so it is left out. The centre comes from the unclamped corners,
                    // so the mesh border cuts the ellipse without reshaping it.
                    const std::int64_t u = 2 * std::int64_t(i) + 1 - (c0 + c1 + 1);
                    const std::int64_t v = 2 * std::int64_t(j) + 1 - (r0 + r1 + 1);
                    if (u * u * B * B + v * v * A * A > A * A * B * B)
                        continue;
                }
                region[at(i, j)] = 1;
            }
        }
        break;
    }
    default: return {};
    }

    const bool replace = mode >= 0 && mode != kSelectWandAdd;
    ChangedCells changed(m);
    for (int i = 0; i < cols; ++i) {
        for (int j = 0; j < rows; ++j) {
            // Assigning to flag must reach m.selected, which works because std::vector<bool> hands
            // out a proxy; an element type that yields a plain bool would change a copy.
            auto flag = m.selected[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (region[at(i, j)]) {
                if (!flag) {
                    flag = true;
                    changed.add(i, j);
                }
            } else if (replace && flag) {
                flag = false;
                changed.add(i, j);
            }
        }
    }
    return changed.take();
}

// Records the selected cells with their values in moved, replacing its former content, and with
// cut fills them with the halfspace value. The selection flags stay set, which MoveSelection
// relies on to clear the places left behind.
MeshCells CopySelection(MeshModel &m, MovedCells &moved, bool cut, bool push)
{
    moved.clear();
    if (m.grids.empty())
        return {};
    ChangedCells changed(m);
    for (int i = 0; i <= m.lastcol; ++i) {
        for (int j = 0; j <= m.lastrow; ++j) {
            if (!m.selected[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)])
                continue;
            double &cell = cellOf(m, m.curgrid, i, j);
            // The value is recorded before the cut overwrites it.
            moved.push_back({i, j, cell});
            if (cut) {
                cell = m.halfspace;
                changed.add(i, j);
            }
        }
    }
    // Runs after the loop, so PushGrid sees the cells already cut.
    if (push)
        m.PushGrid();
    return changed.take();
}

// Places the recorded cells at the offset second - first. Values come from moved rather than the
// grid, so source and target may overlap: cells in columns 2 and 3 shifted by one leave halfspace
// in 2 and their values in 3 and 4. Because moved keeps the original positions, a further call
// measures its offset from there again, not from the last target.
MeshCells MoveSelection(MeshModel &m, const MovedCells &moved, MeshCell first, MeshCell second)
{
    if (m.grids.empty())
        return {};
    const int dc = second.col - first.col;
    const int dr = second.row - first.row;
    const int cols = m.lastcol + 1;
    const int rows = m.lastrow + 1;
    auto inside = [&](int i, int j) { return i >= 0 && i < cols && j >= 0 && j < rows; };
    std::vector<char> target(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
    auto at = [rows](int i, int j) {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(j);
    };
    // Targets are marked first so that the next loop spares selected cells that are about to be
    // overwritten.
    for (const MovedCell &c : moved) {
        if (inside(c.col + dc, c.row + dr))
            target[at(c.col + dc, c.row + dr)] = 1;
    }
    ChangedCells changed(m);
    for (int i = 0; i < cols; ++i) {
        for (int j = 0; j < rows; ++j) {
            auto flag = m.selected[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (flag && !target[at(i, j)]) {
                cellOf(m, m.curgrid, i, j) = m.halfspace;
                flag = false;
                changed.add(i, j);
            }
        }
    }
    for (const MovedCell &c : moved) {
        const int i = c.col + dc;
        const int j = c.row + dr;
        // A cell pushed past the border is not written, but it stays in moved and reappears when a
        // later offset brings it back inside.
        if (!inside(i, j))
            continue;
        m.selected[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = true;
        cellOf(m, m.curgrid, i, j) = c.value;
        changed.add(i, j);
    }
    return changed.take();
}

bool AddOutlinePoint(points &outline, IntPoint p)
{
    // Just a repeat of the latest point is refused; the outline may return to an earlier one. The
    // result tells whether it grew.
    if (!outline.empty() && outline.back() == p)
        return false;
    outline.push_back(p);
    return true;
}

MeshCells RemoveSelectionFlags(MeshModel &m)
{
    MeshCells changed;
    // Follows the real size of the flag table instead of lastcol and lastrow, so it needs no grid.
    // Each cell is visited once, which makes ChangedCells unnecessary.
    for (int i = 0; i < static_cast<int>(m.selected.size()); ++i) {
        arofboolM &col = m.selected[static_cast<std::size_t>(i)];
        for (int j = 0; j < static_cast<int>(col.size()); ++j) {
            if (col[static_cast<std::size_t>(j)]) {
                col[static_cast<std::size_t>(j)] = false;
                changed.push_back({i, j});
            }
        }
    }
    return changed;
}

void FlattenGrids(MeshModel &m)
{
    if (m.grids.empty())
        return;
    // The current grid is copied into grid 0 before the resize destroys it, and while curgrid
    // still selects it for CellValue. An index out of range skips the copy and keeps grid 0.
    if (m.curgrid != 0 && m.curgrid >= 0 && static_cast<std::size_t>(m.curgrid) < m.grids.size()) {
        for (int i = 0; i <= m.lastcol; ++i) {
            for (int j = 0; j <= m.lastrow; ++j)
                cellOf(m, 0, i, j) = m.CellValue(i, j);
        }
    }
    m.grids.resize(1);
    m.curgrid = 0;
    m.gridorder = {0};
    // Called last, when the grids, curgrid and gridorder agree again.
    if (m.OnAfterChangingParameter)
        m.OnAfterChangingParameter();
}

} // namespace kestrane
