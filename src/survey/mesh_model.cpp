/*
 * Holds a 2D cell mesh with surface relief, stacked value grids, masks, limits, layers and undo
 * history. SetMesh rebuilds it in a fixed order: X nodes, the relief sampled at them, the Z extent
 * that includes the relief depth, then the cell arrays. Relief is kept as depth below the highest
 * surface point, and node depths are worked out from it on demand. Cell arrays are indexed
 * [column][row], with lastcol and lastrow as the last valid indices. SaveUndo copies most of this
 * state, and restore derives again what a snapshot lacks.
 */
#include "survey/mesh_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/interpolation.h"
#include "numerics/spline.h"
#include "numerics/statistics.h"

namespace kestrane {

// The bounds pair holds the lower limit in re and the upper in im. NaN fails both comparisons and
// passes through unchanged.
void ValueLimits::clamp(double &v) const
{
    const complexM b = active().bounds;
    if (v < b.re)
        v = b.re;
    else if (v > b.im)
        v = b.im;
}

// Drawn depth of flat depth z where the surface lies r below the highest point; R is the deepest
// surface, zlast the last Z node. With f = 0 rows run parallel to the surface, with f = 1 they
// even out to a level bottom. For r = 2, R = 5, zlast = 10 and f = 1 the stretch is 1.3, so z = 5
// gives 8.5 and z = 10 gives 15, which is R + zlast.
double ReliefFollowingDepth(double z, double r, double R, double zlast, double f)
{
    const double stretch = zlast != 0.0 ? 1.0 + f * (R - r) / zlast : 1.0;
    // Above f = 1 the stretched line can pass R + z, so the minimum caps it there.
    return std::min(R + z, r + z * stretch);
}

double FlatDepthOf(double d, double r, double R, double zlast, double f)
{
    // The chart depth is the smaller of two increasing lines in z, so its inverse is the larger
    // of their inverses. Up to f = 1 the first line is the smaller one down to the last Z node.
    const double den = zlast + f * (R - r);
    const double first = zlast != 0.0 && den != 0.0 ? zlast * (d - r) / den : d - r;
    if (f <= 1.0)
        return first;
    // With f = 2 and r = 2, R = 5, zlast = 10, z = 8 is drawn at min(13, 14.8) = 13. The two
    // inverses are 6.875 and 8, and the larger is the depth we started from.
    return std::max(first, d - R);
}

// znodes must not be empty, and relief is read only when reliefon is set. A valid deepestz
// replaces the last node both as that row's depth and as the zlast that scales the stretch of the
// other rows.
double NodeDepth(const NodeDepthInputs &in, int i, int j)
{
    const std::size_t last = in.znodes.size() - 1;
    const bool lowered = isValid(in.deepestz);
    const double zlast = lowered ? in.deepestz : in.znodes[last];
    const double z = lowered && static_cast<std::size_t>(j) == last ? in.deepestz : in.znodes[j];
    if (!in.reliefon)
        return z;
    return ReliefFollowingDepth(z, in.relief[i], in.reliefdepth, zlast, in.topocoef);
}

namespace {

// Existing cells keep their values; fill reaches only added ones. Negative counts become zero
// first, since the cast would turn them into huge sizes.
template <class T>
void resizeGrid(std::vector<std::vector<T>> &g, int cols, int rows, const T &fill)
{
    g.resize(static_cast<std::size_t>(std::max(cols, 0)));
    for (auto &col : g)
        col.resize(static_cast<std::size_t>(std::max(rows, 0)), fill);
}

template <class T>
bool hasShape(const std::vector<std::vector<T>> &g, int cols, int rows)
{
    if (g.size() != static_cast<std::size_t>(std::max(cols, 0)))
        return false;
    for (const auto &col : g) {
        if (col.size() != static_cast<std::size_t>(std::max(rows, 0)))
            return false;
    }
    return true;
}

} // namespace

MeshModel::MeshModel() { SetDefaults(); }

void MeshModel::SetDefaults()
{
    ztop = 0.0;
    zbottom = 10.0;
    xmin = 0.0;
    xmax = 10.0;
    halfspace = 0.0;
}

// n nodes bound n - 1 cells, so 5 X nodes and 4 Z nodes give last indices 3 and 2 and 12 cells.
// Below two nodes the index is -1, which makes lastcol + 1 a usable size of zero.
void MeshModel::recountCells()
{
    lastcol = std::max(-1, static_cast<int>(xnodes.size()) - 2);
    lastrow = std::max(-1, static_cast<int>(znodes.size()) - 2);
    cellcount = (lastcol + 1) * (lastrow + 1);
}

void MeshModel::SetMesh(const arofdoubleM &x, const arofdoubleM &z, const arofcomplexM &reliefPoints,
                        double h)
{
    // A new mesh starts a new history and a new relief; the display leaves its cursor.
    ResetUndo();
    const bool firstMesh = grids.empty();
    if (MeshDisplay *d = display())
        d->meshInstalling(firstMesh, h);
    reliefon = false;
    reliefx.clear();
    reliefz.clear();
    for (const complexM &p : reliefPoints) {
        reliefx.push_back(p.re);
        reliefz.push_back(p.im);
    }
    if (!firstMesh)
        ClearSelectionFlags();

    // The anchors always follow the new node counts, so respacing never reads past them.
    fixedx.assign(x.size(), false);
    fixedz.assign(z.size(), false);

    // The grid stack starts again.
    grids.clear();
    gridorder.clear();
    curgrid = 0;
    xmin = x.empty() ? 0.0 : x.front();
    xmax = x.empty() ? 0.0 : x.back();
    ztop = z.empty() ? 0.0 : z.front();
    if (h != 0.0)
        halfspace = h;

    // Nodes, relief, extents.
    SetXNodes(x);
    // The relief needs the new X nodes, and the Z extent needs the new reliefdepth, so these steps
    // can't trade places. A passive model keeps its relief here.
    UpdateRelief();
    zbottom = (z.empty() ? 0.0 : z.back()) + reliefdepth;
    SetZNodes(z);

    // Masks and limits at the new size, all clear.
    selected.assign(static_cast<std::size_t>(lastcol + 1),
                    arofboolM(static_cast<std::size_t>(lastrow + 1), false));
    fixedcells = selected;
    limits.assign(static_cast<std::size_t>(lastcol + 1),
                  arofcomplexM(static_cast<std::size_t>(lastrow + 1), complexM{}));
    if (dualmode) {
        secondgrid.assign(static_cast<std::size_t>(lastcol + 1),
                          arofdoubleM(static_cast<std::size_t>(lastrow + 1), secondvalue));
        secondlimits = limits;
    }

    // The model grid, then the first snapshot.
    PushGrid();
    curgrid = 0;
    if (MeshDisplay *d = display())
        d->meshInstalled();
    fire(onRedraw);
    SaveUndo();
}

// Changes only nodes, anchors, extents and counts. Grids, masks and relief keep their shape, so
// the caller must fit them to the new column count. An empty list leaves xmin and xmax as they
// were.
void MeshModel::SetXNodes(const arofdoubleM &nodes)
{
    xnodes = nodes;
    if (fixedx.size() != xnodes.size())
        fixedx.resize(xnodes.size(), false);
    if (!xnodes.empty()) {
        xmin = xnodes.front();
        xmax = xnodes.back();
    }
    xextent = xmax - xmin;
    recountCells();
    fire(OnChangingGrid);
}

void MeshModel::SetZNodes(const arofdoubleM &nodes)
{
    znodes = nodes;
    if (fixedz.size() != znodes.size())
        fixedz.resize(znodes.size(), false);
    if (!znodes.empty()) {
        ztop = znodes.front();
        zbottom = znodes.back() + reliefdepth;
    }
    zextent = zbottom - ztop;
    recountCells();
    fire(OnChangingGrid);
}

namespace {

// The nodes at a new count, those between two kept nodes (the first, the anchored, the last)
// placed evenly. A list grown to a new count keeps its last node, so the nodes stay ascending.
arofdoubleM respaced(arofdoubleM nodes, arofboolM &anchors, int count)
{
    // Without anchors, 0, 1, 5 at a count of 5 grows to 0, 1, 5, 5, 5 and is then spread to 0,
    // 1.25, 2.5, 3.75, 5. A smaller count cuts the tail: 0, 1, 2, 10 at a count of 3 ends at 2.
    const double lastNode = nodes.empty() ? 0.0 : nodes.back();
    nodes.resize(static_cast<std::size_t>(std::max(count, 0)), lastNode);
    anchors.resize(nodes.size(), false);
    const int n = static_cast<int>(nodes.size());
    int b = 0;
    for (int k = 1; k < n; ++k) {
        if (k != n - 1 && !anchors[static_cast<std::size_t>(k)])
            continue;
        const double vb = nodes[static_cast<std::size_t>(b)];
        const double ve = nodes[static_cast<std::size_t>(k)];
        for (int m = b + 1; m < k; ++m)
            nodes[static_cast<std::size_t>(m)] = vb + (ve - vb) * (m - b) / (k - b);
        b = k;
    }
    return nodes;
}

} // namespace

void MeshModel::SetXNodes(int count) { SetXNodes(respaced(xnodes, fixedx, count)); }

void MeshModel::SetZNodes(int count) { SetZNodes(respaced(znodes, fixedz, count)); }

// Samples surface heights at the X nodes and turns them into depths below the highest: heights 3,
// 7, 5 give reliefmax 7, depths 4, 0, 2 and reliefdepth 4. It starts from the relief points each
// time, so repeated calls don't add up.
void MeshModel::UpdateRelief()
{
    if (passive)
        return;
    if (reliefx.empty()) {
        reliefon = false;
        relief.assign(xnodes.size(), 0.0);
        reliefmax = 0.0;
    } else {
        reliefon = true;
        relief = InterpTableMany(xnodes, reliefx, reliefz);
        if (splinedrelief && reliefx.size() >= 3) {
            // Between the first and the last relief point only: beyond them the spline's
            // cubic would run away, so the relief stays at its end values there.
            arofdoubleM b, c, d;
            SplineCoeffs(reliefx, reliefz, b, c, d);
            int interval = 0;
            for (std::size_t i = 0; i < xnodes.size(); ++i)
                if (xnodes[i] > reliefx.front() && xnodes[i] < reliefx.back())
                    relief[i] = SplineEval(reliefx, reliefz, b, c, d, xnodes[i], interval);
        }
        reliefmax = MaxValue(relief, 0);
        for (double &r : relief)
            r = reliefmax - r;
    }
    reliefdepth = relief.empty() ? 0.0 : *std::max_element(relief.begin(), relief.end());
}

void MeshModel::ClearFixedNodes()
{
    fixedx.assign(xnodes.size(), false);
    fixedz.assign(znodes.size(), false);
}

NodeDepthInputs MeshModel::DepthInputs() const
{
    NodeDepthInputs in;
    in.znodes = znodes;
    in.relief = relief;
    in.reliefdepth = reliefdepth;
    in.topocoef = topocoef;
    in.reliefon = reliefon;
    return in;
}

double MeshModel::NodeZ(int i, int j) const
{
    const double z = znodes[static_cast<std::size_t>(j)];
    if (!reliefon)
        return z;
    return ReliefFollowingDepth(z, relief[static_cast<std::size_t>(i)], reliefdepth, znodes.back(),
                                topocoef);
}

// When relief and X nodes differ in length they can't be paired, and the surface counts as level
// at 0.
double MeshModel::ReliefDepthAt(double x) const
{
    if (relief.empty() || relief.size() != xnodes.size())
        return 0.0;
    return InterpTable(xnodes, relief, x);
}

double MeshModel::ReliefZ(double x, double z) const
{
    if (!reliefon || znodes.empty())
        return z;
    return ReliefFollowingDepth(z, ReliefDepthAt(x), reliefdepth, znodes.back(), topocoef);
}

double MeshModel::FlatDepth(int i, double d) const
{
    if (!reliefon || znodes.empty())
        return d;
    return FlatDepthOf(d, relief[static_cast<std::size_t>(i)], reliefdepth, znodes.back(),
                       topocoef);
}

void MeshModel::PushGrid()
{
    grids.emplace_back(static_cast<std::size_t>(lastcol + 1),
                       arofdoubleM(static_cast<std::size_t>(lastrow + 1), halfspace));
    if (dualmode && secondgrid.empty()) {
        resizeGrid(secondgrid, lastcol + 1, lastrow + 1, secondvalue);
        resizeGrid(secondlimits, lastcol + 1, lastrow + 1, complexM{});
    }
    const int index = static_cast<int>(grids.size()) - 1;
    // The newest grid goes to the front, so three pushes give the order 2, 1, 0, while grids
    // itself stays in creation order.
    gridorder.insert(gridorder.begin(), index);
    curgrid = index;
    fire(onRedraw);
    fire(OnAfterChangingParameter);
}

// Overwrites every cell of every grid, edits included. If only halfspace changed, CellValue would
// no longer recognise the old fill in the upper grids and would return it as a real value.
void MeshModel::SetHalfSpace(double value)
{
    if (passive)
        return;
    ClampValue(value);
    for (ararofdoubleM &g : grids)
        FillDouble2D(g, value);
    halfspace = value;
    fire(OnAfterChangingParameter);
}

// A cell equal to halfspace counts as unset and shows grid 0 instead. With halfspace 100, a 100 in
// an upper grid does so even if it was set through SetCellValue.
double MeshModel::CellValue(int col, int row) const
{
    const double v = grids[static_cast<std::size_t>(curgrid)][static_cast<std::size_t>(col)]
                          [static_cast<std::size_t>(row)];
    if (v == halfspace)
        return grids[0][static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
    return v;
}

// Writes to the current grid alone and clamps v in place, so the caller sees the value stored. It
// fires no event and saves no undo step.
bool MeshModel::SetCellValue(int col, int row, double &v)
{
    ClampValue(v);
    const auto c = static_cast<std::size_t>(col);
    const auto r = static_cast<std::size_t>(row);
    if (fixedcells[c][r]) {
        // A fixed cell's limits widen to take in the new value: 10 to 50 becomes 10 to 80 when 80
        // is set.
        complexM &lim = limits[c][r];
        if (lim.re > v)
            lim.re = v;
        if (lim.im < v)
            lim.im = v;
    }
    double &cell = grids[static_cast<std::size_t>(curgrid)][c][r];
    const bool changed = cell != v;
    cell = v;
    return changed;
}

void MeshModel::ClearSelectionFlags()
{
    for (arofboolM &col : selected)
        std::fill(col.begin(), col.end(), false);
}

// A field added here must also be copied back in restore, or undo would mix its later value with
// older ones.
void MeshModel::SaveUndo()
{
    undounit &u = undobuf.save();
    u.xnodes = xnodes;
    u.znodes = znodes;
    u.ztop = ztop;
    u.zbottom = zbottom;
    u.xmax = xmax;
    u.xextent = xextent;
    u.zextent = zextent;
    u.grids = grids;
    u.selected = selected;
    u.fixedcells = fixedcells;
    u.limits = limits;
    u.reliefx = reliefx;
    u.reliefz = reliefz;
    u.lastcol = lastcol;
    u.lastrow = lastrow;
    u.relief = relief;
    u.fixedx = fixedx;
    u.fixedz = fixedz;
    CopyLayers(layers, u.layers);
    if (const MeshDisplay *d = display())
        d->saveView(u);
}

void MeshModel::restore(const undounit &u)
{
    // Compared before the copies below, after which both sides would be equal.
    const bool geometryChanged = u.xnodes != xnodes || u.znodes != znodes || u.relief != relief;
    xnodes = u.xnodes;
    znodes = u.znodes;
    ztop = u.ztop;
    zbottom = u.zbottom;
    xmax = u.xmax;
    xextent = u.xextent;
    zextent = u.zextent;
    grids = u.grids;
    selected = u.selected;
    fixedcells = u.fixedcells;
    limits = u.limits;
    reliefx = u.reliefx;
    reliefz = u.reliefz;
    lastcol = u.lastcol;
    lastrow = u.lastrow;
    relief = u.relief;
    fixedx = u.fixedx;
    fixedz = u.fixedz;
    CopyLayers(u.layers, layers);
    if (MeshDisplay *d = display())
        d->restoreView(u);

    // What the snapshot does not hold must still fit what it brought back: the first X node, the
    // relief constants the node depths rest on, the cell count, the current grid and the grid
    // order, and the partner grid's shape.
    if (!xnodes.empty())
        xmin = xnodes.front();
    reliefon = !reliefx.empty() && relief.size() == xnodes.size();
    reliefmax = reliefon ? MaxValue(InterpTableMany(xnodes, reliefx, reliefz), 0) : 0.0;
    reliefdepth = relief.empty() ? 0.0 : *std::max_element(relief.begin(), relief.end());
    cellcount = (lastcol + 1) * (lastrow + 1);
    const int ngrids = static_cast<int>(grids.size());
    curgrid = std::clamp(curgrid, 0, std::max(ngrids - 1, 0));
    // Vanished grids leave the order and missing ones join at the end, highest first: order 1, 0
    // with three grids becomes 1, 0, 2.
    std::erase_if(gridorder, [ngrids](int g) { return g < 0 || g >= ngrids; });
    for (int g = ngrids - 1; g >= 0; --g) {
        if (std::find(gridorder.begin(), gridorder.end(), g) == gridorder.end())
            gridorder.push_back(g);
    }
    if (!secondgrid.empty() && !hasShape(secondgrid, lastcol + 1, lastrow + 1))
        resizeGrid(secondgrid, lastcol + 1, lastrow + 1, secondvalue);
    if (!secondlimits.empty() && !hasShape(secondlimits, lastcol + 1, lastrow + 1))
        resizeGrid(secondlimits, lastcol + 1, lastrow + 1, complexM{});

    fire(onRedraw);
    // Nodes or relief brought back change the geometry the sensitivity matrix was built for.
    if (geometryChanged)
        fire(OnChangingGrid);
    fire(onUndoRestored);
}

// False means there was no step to go back to, and the model is unchanged. restore saves no
// snapshot of its own.
bool MeshModel::Undo()
{
    const undounit *u = undobuf.undo();
    if (u == nullptr)
        return false;
    restore(*u);
    return true;
}

bool MeshModel::Redo()
{
    const undounit *u = undobuf.redo();
    if (u == nullptr)
        return false;
    restore(*u);
    return true;
}

// --- layered model ------------------------------------------------------------------------

double MeshModel::LayerNodeX(int j, int n) const
{
    // A lone point sits in the middle, which also avoids dividing by zero. Five points over 0 to
    // 10 put j = 1 at 2.5.
    if (n <= 1)
        return (xmin + xmax) / 2.0;
    return xmin + (xmax - xmin) * j / (n - 1);
}

// The values carry no positions; LayerNodeX places them, so they spread with the X extent.
// LayerValueAt rejects an empty list before calling.
double LayerParamAt(const MeshModel &m, const arofdoubleM &values, double x)
{
    const int n = static_cast<int>(values.size());
    if (n == 1)
        return values[0];
    arofdoubleM xs(values.size());
    for (int j = 0; j < n; ++j)
        xs[static_cast<std::size_t>(j)] = m.LayerNodeX(j, n);
    return InterpTable(xs, values, x);
}

double MeshModel::LayerTopAt(int i, double x) const
{
    if (i == 0)
        return ReliefDepthAt(x);
    return InterpPoints(layers[static_cast<std::size_t>(i)].boundary, x);
}

// Middle of the layer at x after capping: a top at 4 and the next top at 12 with cap 10 give 7.
// The last layer has none below it, so lastBottom closes it, uncapped.
double MeshModel::LayerLabelDepth(int i, double x, double lastBottom, double cap) const
{
    const double top = std::min(LayerTopAt(i, x), cap);
    const bool last = static_cast<std::size_t>(i) + 1 >= layers.size();
    const double bottom = last ? lastBottom : std::min(LayerTopAt(i + 1, x), cap);
    return (top + bottom) / 2.0;
}

// On a shared boundary the upper layer wins, as the search stops at the first match. Layer 0 is
// tested against its own boundary, not the relief that LayerTopAt uses. layerNo counts from 1, and
// both outputs stay untouched on false.
bool MeshModel::LayerValueAt(double z, double x, int kind, int &layerNo, double &value) const
{
    if (layers.empty() || kind < 0 || kind >= kLayerParamKinds)
        return false;
    const int n = static_cast<int>(layers.size());
    auto boundaryAt = [&](int i) {
        return InterpPoints(layers[static_cast<std::size_t>(i)].boundary, x);
    };
    int found = -1;
    for (int i = 0; i + 1 < n && found < 0; ++i) {
        if (boundaryAt(i) <= z && z <= boundaryAt(i + 1))
            found = i;
    }
    if (found < 0 && z >= boundaryAt(n - 1))
        found = n - 1;
    if (found < 0)
        return false;
    const arofdoubleM &values = layers[static_cast<std::size_t>(found)].params[static_cast<std::size_t>(kind)];
    if (values.empty())
        return false;
    layerNo = found + 1;
    value = LayerParamAt(*this, values, x);
    return true;
}

} // namespace kestrane
