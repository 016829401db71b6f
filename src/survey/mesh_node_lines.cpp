/*
 * Moves, adds and removes the node lines of a mesh while keeping the per-cell arrays in step.
 * Adding or removing a node changes the cell arrays first, while the old counts still hold, then
 * the anchors and relief, and then passes the new list to SetXNodes or SetZNodes, which recounts
 * the cells. Depths picked on the relief-following picture go through FlatDepthInColumn, since
 * znodes holds flat depths. No undo snapshot is taken here; that is left to the caller.
 */
#include "survey/mesh_node_lines.h"

#include <algorithm>
#include <type_traits>

#include "numerics/interpolation.h"

namespace kestrane {

namespace {

// Calling an empty std::function throws, so an event without a handler is skipped.
void fire(const std::function<void()> &f)
{
    if (f)
        f();
}

// Every per-cell array of the model, [column][row]: the stacked grids first, then the masks, the
// limits and the partner grid with its limits (when carried).
template <class F>
void forEachCellArray(MeshModel &m, F &&f)
{
    // The flag marks the stacked grids, because the partner grid also holds doubles and its type
    // can't tell it apart.
    for (ararofdoubleM &g : m.grids)
        f(g, true);
    f(m.selected, false);
    f(m.fixedcells, false);
    f(m.limits, false);
    if (!m.secondgrid.empty())
        f(m.secondgrid, false);
    if (!m.secondlimits.empty())
        f(m.secondlimits, false);
}

// Column i copied into a new column i + 1, in every array of `columns` columns.
void duplicateColumn(MeshModel &m, std::size_t i, std::size_t columns)
{
    forEachCellArray(m, [&](auto &g, bool) {
        if (g.size() != columns)
            return;
        auto copy = g[i];
        g.insert(g.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(copy));
    });
}

void duplicateRow(MeshModel &m, std::size_t i, std::size_t rows)
{
    forEachCellArray(m, [&](auto &g, bool) {
        for (auto &col : g) {
            if (col.size() != rows)
                continue;
            // With std::vector<bool>, auto would keep a proxy into the column that the insert
            // shifts, so the value itself is taken.
            const typename std::decay_t<decltype(col)>::value_type v = col[i];
            col.insert(col.begin() + static_cast<std::ptrdiff_t>(i) + 1, v);
        }
    });
}

// Columns k - 1 and k merged into column k - 1: the stacked grids take the mean, the other
// arrays keep column k - 1's entries.
void mergeColumns(MeshModel &m, std::size_t k, std::size_t columns)
{
    forEachCellArray(m, [&](auto &g, bool stacked) {
        if (g.size() != columns)
            return;
        // The type test keeps the averaging from being compiled for masks and limits, and the flag
        // leaves out the partner grid. Cells of 100 and 300 become 200, whatever their widths.
        if constexpr (std::is_same_v<std::decay_t<decltype(g)>, ararofdoubleM>) {
            if (stacked && g[k - 1].size() == g[k].size()) {
                for (std::size_t j = 0; j < g[k].size(); ++j)
                    g[k - 1][j] = (g[k - 1][j] + g[k][j]) / 2.0;
            }
        }
        g.erase(g.begin() + static_cast<std::ptrdiff_t>(k));
    });
}

void mergeRows(MeshModel &m, std::size_t k, std::size_t rows)
{
    forEachCellArray(m, [&](auto &g, bool stacked) {
        for (auto &col : g) {
            if (col.size() != rows)
                continue;
            if constexpr (std::is_same_v<std::decay_t<decltype(col)>, arofdoubleM>) {
                if (stacked)
                    col[k - 1] = (col[k - 1] + col[k]) / 2.0;
            }
            col.erase(col.begin() + static_cast<std::ptrdiff_t>(k));
        }
    });
}

// The lowest depth of the picture follows the relief's deepest point.
void refreshDepthExtent(MeshModel &m)
{
    // Needed after UpdateRelief, which changes reliefdepth but not zbottom or zextent.
    if (m.znodes.empty())
        return;
    m.zbottom = m.znodes.back() + m.reliefdepth;
    m.zextent = m.zbottom - m.ztop;
}

// Index of the last node below v (the column or row v falls in), or -1 when v does not lie above
// the first node and at or below the last one; -2 when v lies on a node.
int splitIndex(const arofdoubleM &nodes, double v)
{
    // For nodes 0, 2, 5 the value 3 gives 1, 0 gives -1 and 2 gives -2. The negated test also
    // refuses NaN.
    if (nodes.size() < 2 || !(v > nodes.front() && v <= nodes.back()))
        return -1;
    const auto it = std::lower_bound(nodes.begin(), nodes.end(), v);
    if (*it == v)
        return -2;
    return static_cast<int>(it - nodes.begin()) - 1;
}

} // namespace

// Turns a depth drawn at x into a flat depth. The surface can differ at the column's two nodes, so
// z is inverted at each and the results are interpolated. A column out of range returns z
// unchanged.
double FlatDepthInColumn(const MeshModel &m, int col, double x, double z)
{
    if (col < 0 || static_cast<std::size_t>(col) + 1 >= m.xnodes.size())
        return z;
    const double x0 = m.xnodes[static_cast<std::size_t>(col)];
    const double x1 = m.xnodes[static_cast<std::size_t>(col) + 1];
    return LinInterp(x, x0, x1, m.FlatDepth(col, z), m.FlatDepth(col + 1, z));
}

// A node must stay strictly between its neighbours, while the end nodes are free to move outwards.
// The column count doesn't change, so the cell arrays need no edit.
bool MoveXNode(MeshModel &m, int k, double x)
{
    const int last = static_cast<int>(m.xnodes.size()) - 1;
    if (k < 0 || k > last || last < 1)
        return false;
    const auto K = static_cast<std::size_t>(k);
    if (k > 0 && !(x > m.xnodes[K - 1]))
        return false;
    if (k < last && !(x < m.xnodes[K + 1]))
        return false;
    m.xnodes[K] = x;
    if (m.reliefon) {
        m.UpdateRelief();
        refreshDepthExtent(m);
    }
    if (k == 0 || k == last)
        m.SetXNodes(arofdoubleM(m.xnodes)); // the new extent; fires OnChangingGrid
    else
        fire(m.OnChangingGrid);
    return true;
}

// Any node but the last can move; the last one scales the relief stretch, so the other rows keep
// their drawn depths.
bool MoveZNode(MeshModel &m, int k, double z, double x, int col)
{
    if (k < 0 || k > m.lastrow || static_cast<std::size_t>(k) + 1 >= m.znodes.size())
        return false;
    if (col < 0 || col > m.lastcol)
        return false;
    const double d = FlatDepthInColumn(m, col, x, z);
    const auto K = static_cast<std::size_t>(k);
    if (k > 0 && !(d > m.znodes[K - 1]))
        return false;
    if (!(d < m.znodes[K + 1]))
        return false;
    m.znodes[K] = d;
    if (k == 0)
        m.SetZNodes(arofdoubleM(m.znodes)); // the new top; fires OnChangingGrid
    else
        fire(m.OnChangingGrid);
    return true;
}

// For x = 3 in nodes 0, 2, 5, column 1 becomes two equal columns and the nodes become 0, 2, 3, 5.
// An x on a node or outside the mesh changes nothing.
bool AddXNode(MeshModel &m, bool redraw, double x)
{
    const int i = splitIndex(m.xnodes, x);
    if (i < 0)
        return false;
    const auto I = static_cast<std::size_t>(i);
    const std::size_t columns = m.xnodes.size() - 1;
    duplicateColumn(m, I, columns);
    // The surface at the new node until the relief is worked out again (a passive model keeps it).
    if (m.relief.size() == m.xnodes.size()) {
        const double r = LinInterp(x, m.xnodes[I], m.xnodes[I + 1], m.relief[I], m.relief[I + 1]);
        m.relief.insert(m.relief.begin() + static_cast<std::ptrdiff_t>(I) + 1, r);
    }
    // The flag goes in at the node's own place before SetXNodes runs. Left to the resize there, it
    // would land at the end and later anchors would shift to the wrong nodes.
    m.fixedx.resize(m.xnodes.size(), false);
    m.fixedx.insert(m.fixedx.begin() + static_cast<std::ptrdiff_t>(I) + 1, false);
    arofdoubleM nodes = m.xnodes;
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(I) + 1, x);
    m.SetXNodes(nodes);
    m.UpdateRelief();
    refreshDepthExtent(m);
    if (redraw)
        fire(m.onRedraw);
    fire(m.OnAfterChangingParameter);
    return true;
}

// d is a flat depth. The last node stays put, so the relief stretch is unchanged and the relief
// needs no update.
bool AddZNode(MeshModel &m, bool redraw, double d)
{
    const int i = splitIndex(m.znodes, d);
    if (i < 0)
        return false;
    const auto I = static_cast<std::size_t>(i);
    duplicateRow(m, I, m.znodes.size() - 1);
    m.fixedz.resize(m.znodes.size(), false);
    m.fixedz.insert(m.fixedz.begin() + static_cast<std::ptrdiff_t>(I) + 1, false);
    arofdoubleM nodes = m.znodes;
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(I) + 1, d);
    m.SetZNodes(nodes);
    if (redraw)
        fire(m.onRedraw);
    fire(m.OnAfterChangingParameter);
    return true;
}

bool AddZNodeAtCursor(MeshModel &m, bool redraw, double z, double x, int col)
{
    if (col < 0 || col > m.lastcol)
        return false;
    return AddZNode(m, redraw, FlatDepthInColumn(m, col, x, z));
}

// End nodes can't be removed, and two columns must remain: with nodes 0, 1, 2, 3 lastcol is 2 and
// one removal succeeds, then lastcol is 1 and the next is refused.
bool RemoveXNode(MeshModel &m, int k, bool redraw)
{
    if (!(k > 0 && k < m.lastcol + 1 && m.lastcol > 1))
        return false;
    const auto K = static_cast<std::size_t>(k);
    mergeColumns(m, K, static_cast<std::size_t>(m.lastcol) + 1);
    if (K < m.fixedx.size())
        m.fixedx.erase(m.fixedx.begin() + static_cast<std::ptrdiff_t>(K));
    // Compares with the old node count, so it must come before SetXNodes.
    if (m.relief.size() == m.xnodes.size())
        m.relief.erase(m.relief.begin() + static_cast<std::ptrdiff_t>(K));
    arofdoubleM nodes = m.xnodes;
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(K));
    m.SetXNodes(nodes);
    m.UpdateRelief();
    refreshDepthExtent(m);
    if (redraw)
        fire(m.onRedraw);
    fire(m.OnAfterChangingParameter);
    return true;
}

bool RemoveZNode(MeshModel &m, int k, bool redraw)
{
    if (!(k > 0 && k < m.lastrow + 1 && m.lastrow > 1))
        return false;
    const auto K = static_cast<std::size_t>(k);
    mergeRows(m, K, static_cast<std::size_t>(m.lastrow) + 1);
    if (K < m.fixedz.size())
        m.fixedz.erase(m.fixedz.begin() + static_cast<std::ptrdiff_t>(K));
    arofdoubleM nodes = m.znodes;
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(K));
    m.SetZNodes(nodes);
    if (redraw)
        fire(m.onRedraw);
    fire(m.OnAfterChangingParameter);
    return true;
}

// Halves each column: nodes 0, 2, 6 become 0, 1, 2, 4, 6.
void ThinX(MeshModel &m)
{
    // A copy, because AddXNode lengthens m.xnodes while the loop runs.
    const arofdoubleM nodes = m.xnodes;
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k)
        AddXNode(m, false, (nodes[k] + nodes[k + 1]) / 2.0);
    m.UpdateRelief();
    refreshDepthExtent(m);
    fire(m.onRedraw);
    fire(m.OnAfterChangingParameter);
}

void ThinZ(MeshModel &m)
{
    const arofdoubleM nodes = m.znodes;
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k)
        AddZNode(m, false, (nodes[k] + nodes[k + 1]) / 2.0);
    if (m.reliefon) {
        m.UpdateRelief();
        refreshDepthExtent(m);
    }
    fire(m.onRedraw);
    fire(m.OnAfterChangingParameter);
}

// Without anchors, nodes 0, 1, 2, 3, 4, 5, 6 become 0, 2, 4, 6. Index 0 is tried too, and
// RemoveXNode refuses it.
void ThickX(MeshModel &m)
{
    // The node after a removed one moves into its index and is passed over by the next step.
    for (std::size_t k = 0; k + 1 < m.xnodes.size(); ++k) {
        // RemoveXNode erases from fixedx as well, so k still names the same node in both lists.
        if (k < m.fixedx.size() && m.fixedx[k])
            continue;
        RemoveXNode(m, static_cast<int>(k), false);
    }
    m.UpdateRelief();
    refreshDepthExtent(m);
    fire(m.onRedraw);
    fire(m.OnAfterChangingParameter);
}

// The surface depends on X nodes alone, and SetZNodes renews the extent at each removal, so no
// relief update follows.
void ThickZ(MeshModel &m)
{
    for (std::size_t k = 0; k + 1 < m.znodes.size(); ++k) {
        if (k < m.fixedz.size() && m.fixedz[k])
            continue;
        RemoveZNode(m, static_cast<int>(k), false);
    }
    fire(m.onRedraw);
    fire(m.OnAfterChangingParameter);
}

} // namespace kestrane
