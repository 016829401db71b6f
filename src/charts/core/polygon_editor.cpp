/*
 * Runs the editing tools of the polygon section. ToolEvent sends each event to the handler of its
 * tool, where kind 1 is a mouse move and kind 0 a press, button 0 the left one and 1 the right.
 * Handlers keep their picks in the view from event to event and change the model directly, while
 * the model's kept copy serves as the state to fall back on. When a right press completes an edit,
 * MouseDown calls Commit, which renews the copy, saves an undo step and clears the picks. Node and
 * group indices shift with edits, so a pick must not outlive the edit it was made for.
 */
#include "charts/core/polygon_editor.h"

#include <algorithm>
#include <cmath>

#include "numerics/number_text.h"
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_topology.h"

namespace kestrane {

namespace {

// Border colour of the shape under the mouse. It doubles as the mark of a highlighted shape: a
// border found in this colour gets its saved colour back.
constexpr int kRed = 255;
// The node tools pick a node within this many pixels, so corners closer than this could not be
// told apart: a press that near a drawn end corner is a press on that corner.
constexpr double kCornerPickPixels = 7.0;

bool listHolds(const arofintM &list, int v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

// A ring with a hole joined to it lists the joining node twice (see AddInnerRing). Searching from
// the back settles on the later of the two places.
int lastIndexOf(const arofintM &list, int v)
{
    for (int k = int(list.size()) - 1; k >= 0; --k)
        if (list[std::size_t(k)] == v)
            return k;
    return -1;
}

} // namespace

// The model, view, conversion and host are given by reference, and the caller has to keep them
// alive as long as the editor is used.
PolygonEditor::PolygonEditor(PolygonSection &model, PolygonView &view,
                             const PolyPixelConversion &px, PolygonEditorHost &host)
    : m_model(model), m_view(view), m_px(px), m_host(host)
{ }

// --- small helpers ---------------------------------------------------------------------------

bool PolygonEditor::inBox(complexM p) const
{
    // The comparisons are strict, so a point exactly on the edge of the box counts as outside.
    return m_model.xmin < p.re && p.re < m_model.xmax && m_model.zmin < p.im && p.im < m_model.zmax;
}

bool PolygonEditor::validNode(int n) const
{
    return n >= 0 && n < int(m_model.nodelist.size());
}

complexM PolygonEditor::nodeAt(int n) const
{
    const tnode &t = m_model.nodelist[std::size_t(n)];
    return {t.x, t.z};
}

void PolygonEditor::highlightNode(int n)
{
    // Cleared first, so that an index of -1, which stands for "no node", removes the old highlight
    // and draws none.
    drawseries.clear();
    if (validNode(n))
        drawseries.push_back(nodeAt(n));
}

void PolygonEditor::highlightNodeAndCursor(int n, complexM p)
{
    highlightNode(n);
    drawseries.push_back(p);
}

void PolygonEditor::highlightEdge(int a, int b)
{
    drawseries.clear();
    if (validNode(a) && validNode(b)) {
        drawseries.push_back(nodeAt(a));
        drawseries.push_back(nodeAt(b));
    }
}

// The two calls belong together: the shapes are drawn from groups and nodes that the restored copy
// may no longer have.
void PolygonEditor::restoreCopy()
{
    m_model.RestoreCopy();
    m_host.RebuildShapes();
}

void PolygonEditor::restoreRedBorders()
{
    // A shape that has lost the red border in the meantime is left alone, since the saved colour
    // need not be its own any more.
    const int shape = m_view.hiliteshape;
    if (m_host.ShapeBorderColour(shape) == kRed)
        m_host.SetShapeBorder(shape, m_view.savedpencolour, std::nullopt);
}

// Finds the sub-polygons that use the given nodes and leaves their groups, subs and shapes in the
// view. A drag then hands these three lists to UpdateShapes at each step and redraws no other
// shape. When nothing is found the lists are emptied, so no earlier selection lingers.
void PolygonEditor::selectShapesOfNodes(const arofintM &nodes, int group)
{
    PolygonIdLists ids;
    if (!CollectPolygonIdsOfNodes(nodes, group, m_model.polymodel, m_model.nodelist, ids))
        ids = {};
    m_view.selgroups = ids.groups;
    m_view.selsubs = ids.subs;
    m_host.ShapesOfIds(ids.ids, m_view.selgroups, m_view.selsubs, m_view.selshapes);
    m_host.MoveShapesToFront(m_view.selshapes);
}

double PolygonEditor::lineVertexPixels(int line, int vertex, complexM p) const
{
    const lines &ls = m_model.drawnlines;
    // A line or vertex that does not exist is reported as 1e30 pixels away. That fails the
    // caller's distance test, so vertexHover needs no index check of its own.
    if (line < 0 || line >= int(ls.size()) || vertex < 0
        || vertex >= int(ls[std::size_t(line)].vertices.size()))
        return 1e30;
    const complexM q = ls[std::size_t(line)].vertices[std::size_t(vertex)];
    return std::hypot(m_px.PolyXToPixel(q.re) - m_px.PolyXToPixel(p.re),
                      m_px.PolyZToPixel(q.im) - m_px.PolyZToPixel(p.im));
}

bool PolygonEditor::onDrawnEndCorner(complexM p) const
{
    const arofcomplexM &pts = m_view.drawpoints;
    const auto near = [&](complexM q) {
        return std::hypot(m_px.PolyXToPixel(q.re) - m_px.PolyXToPixel(p.re),
                          m_px.PolyZToPixel(q.im) - m_px.PolyZToPixel(p.im))
            <= kCornerPickPixels;
    };
    // The corners between the first and the last are not tested. The distance is measured on the
    // screen: 4 by 5 pixels is 6.4 and counts as on the corner, 5 by 5 is 7.07 and does not.
    return !pts.empty() && (near(pts.back()) || near(pts.front()));
}

// --- edit state ------------------------------------------------------------------------------

void PolygonEditor::ResetTool()
{
    // A pending edit may have changed the model already, for instance by a node inserted as a
    // starting point or by a node dragged halfway. Going back to the copy takes that out before
    // the next tool begins.
    if (m_view.editpending) {
        m_model.RestoreCopy();
        m_host.RebuildShapes();
    }
    ClearEditState();
    m_model.KeepCopy();
}

// Clears picks, drawn series and highlights but leaves the model as it is. A caller that wants
// half an edit gone has to restore the copy as well.
void PolygonEditor::ClearEditState()
{
    // A line pick left from another tool must not be taken for the next tool's first line.
    m_view.lineindex = m_view.firstline = -1;
    m_view.editpending = false;
    drawseries.clear();
    rubberseries.clear();
    hiliteseries.clear();
    m_view.drawpoints.clear();
    m_view.startnode = m_view.endnode = -1;
    m_view.picksub = m_view.pickgroup = -1;
    m_view.targetgroup = m_view.targetsub = -1;
    m_view.ringclosed = false;
    // The ring tool is what "Add polygon" became for a first press inside a body: with its ring
    // gone (committed, cancelled or dropped by a double click) the button's tool is back.
    if (m_view.tool == ToolAddInnerRing)
        m_view.tool = ToolAddPolygon;
    m_edgeA = m_edgeB = -1;
    m_view.clearSelection();
    restoreRedBorders();
}

void PolygonEditor::Commit()
{
    // The copy is renewed first, so that a later cancel returns to the state after this edit and
    // not before it. The host is told last, when no pick of the finished edit is left.
    m_model.KeepCopy();
    m_model.SaveUndo();
    ClearEditState();
    m_host.ModelChanged();
}

// --- the node dialog -------------------------------------------------------------------------

NodeDialogFields PolygonEditor::NodeFields(int n) const
{
    NodeDialogFields f;
    if (!validNode(n))
        return f;
    const tnode &t = m_model.nodelist[std::size_t(n)];
    f.x = ValueToStr(t.x, 0, true);
    // ApplyNodeFields does the reverse. With depthOffset 5 and depthFactor -1 a depth of 10 is
    // shown as -15, and -15 / -1 - 5 gives 10 again. A change to one formula needs the same change
    // in the other.
    f.z = ValueToStr((t.z + depthOffset) * depthFactor, 0, true);
    f.radius = ValueToStr(std::max(0.0, t.radius), 0, true);
    f.fixed = t.fixed;
    return f;
}

bool PolygonEditor::ApplyNodeFields(int n, const NodeDialogFields &f)
{
    if (!validNode(n))
        return false;
    const double x = StrToValue(f.x), zShown = StrToValue(f.z), r = StrToValue(f.radius);
    // A text that is no number would put the missing-value marker into the model.
    if (x == kMissing || zShown == kMissing || r == kMissing || depthFactor == 0.0)
        return false;
    // Has to come before the reference to the node is taken: it may put the copy back and thereby
    // replace the node list. It also renews the copy that CheckGroupOp returns to if the new
    // position breaks the geometry.
    ResetTool();
    tnode &t = m_model.nodelist[std::size_t(n)];
    double nx = x, nz = zShown / depthFactor - depthOffset;
    // A frame node stays on its side of the box, as when dragged; the frame's own nodes (the
    // corners, the relief) keep their place.
    if (t.frameclass != kFrameFree && !m_model.polymodel.empty() && !m_model.polymodel[0].empty()
        && !NodeMoveLimits(n, m_model.relief, m_model.reliefon, m_model.box(),
                           m_model.polymodel[0][0], m_model.nodelist, nx, nz)) {
        nx = t.x;
        nz = t.z;
    }
    t.x = nx;
    t.z = nz;
    t.radius = r;
    t.fixed = f.fixed;
    // The group is looked up before the check, and the shapes are collected with it, because
    // CheckGroupOp and UpdateShapes both work on them.
    int group = -1;
    FindGroupOfNode(n, m_model.polymodel, m_model.nodelist, group);
    m_view.pickgroup = group;
    selectShapesOfNodes({n}, group);
    if (t.frameclass == kFrameTop)
        ReorderReliefNodes(n, m_model.reliefon, m_model.polymodel, m_model.nodelist);
    CheckGroupOp({n}, group, 0);
    m_host.UpdateShapes(m_view.selgroups, m_view.selsubs, m_view.selshapes);
    return true;
}

// --- mouse down ------------------------------------------------------------------------------

bool PolygonEditor::MouseDown(int button, bool ctrl)
{
    const complexM at = m_view.cursorpoint;
    if (ctrl && button == 0) {
        const std::optional<CursorValue> cv = quickValue ? quickValue() : std::nullopt;
        // Without a value, or with one outside its own minimum and maximum, the click does
        // nothing. A value that is not a number fails the comparisons too.
        if (!cv || !(cv->minimum <= cv->value && cv->value <= cv->maximum))
            return false;
        const std::optional<double> v = cv->value;
        const IntPoint hit = FindPolygonAtPoint(m_model.polymodel, m_model.nodelist, at);
        if (hit.x < 0)
            return false;
        // Method 1 writes the property slot after the density and any other method the density
        // itself; with no method callback, 0 is assumed.
        const int method = activeMethod ? activeMethod() : 0;
        m_model.polymodel[std::size_t(hit.x)][std::size_t(hit.y)]
            .props[std::size_t(kSlotDensity + (method == 1 ? 1 : 0))] = *v;
        m_host.RebuildShapes();
        m_model.SaveUndo();
        m_host.ModelChanged();
        m_model.KeepCopy();
        return true;
    }
    // Ctrl with the right button opens the node dialog, but just between edits. The two polygon
    // drawing tools are held back while something is drawn, because there the right button ends
    // the figure.
    if (button == 1 && !m_view.editpending
        && ((m_view.tool != ToolAddPolygon && m_view.tool != ToolAddSubPolygon)
            || drawseries.empty())) {
        const NearestNode nn = FindNearestNode(at, m_model.nodelist, m_px);
        if (nn.pixelDistance <= 5 && drawseries.empty() && ctrl && validNode(nn.node)) {
            highlightNode(nn.node);
            NodeDialogFields f = NodeFields(nn.node);
            if (nodeDialog && nodeDialog(f))
                ApplyNodeFields(nn.node, f);
            drawseries.clear();
            return false;
        }
    }
    // The result of a left press is dropped. A tool may return true for a corner it has taken, but
    // the edit goes on and must not be committed yet.
    if (button == 0) {
        ToolEvent(m_view.tool, 0, at.re, at.im, 0);
        return false;
    }
    if (button == 1 && ToolEvent(m_view.tool, 0, at.re, at.im, 1)) {
        Commit();
        return true;
    }
    return false;
}

// --- the tools -------------------------------------------------------------------------------

bool PolygonEditor::ToolEvent(int tool, int kind, double x, double z, int button)
{
    cursor = PolygonCursor::Arrow;
    const complexM p {x, z};
    bool result = false;
    // coupleNodes sets this when the press was on a node it refuses. The edge search below is
    // skipped then, and the cursor stays an arrow.
    bool ended = false;
    switch (tool) {
    case ToolAddPolygon:
        result = addPolygon(kind, p, button);
        break;
    case ToolAddSubPolygon:
        result = addSubPolygon(kind, p, button);
        break;
    case ToolDividePolygon:
        result = dividePolygon(kind, p, button);
        break;
    case ToolCoupleNodes:
        result = coupleNodes(kind, p, button, ended);
        break;
    case ToolDeleteNode:
    case ToolUncoupleNodes:
        result = deleteOrUncoupleNode(tool, kind, p);
        break;
    case ToolMoveNode:
        result = moveNode(kind, p, button);
        break;
    case ToolAddNode:
        result = addNode(kind, p, button);
        break;
    case ToolDeleteSubPolygon:
    case ToolUncoupleSubPolygon:
        result = subPolygonTool(tool, kind, p, button);
        break;
    case ToolMovePolygon:
    case ToolMoveSubPolygon:
        result = movePolygon(tool, kind, p, button);
        break;
    case ToolAddInnerRing:
        result = addInnerRing(kind, p, button);
        break;
    case ToolAddLine:
    case ToolDeleteLineVertex:
    case ToolMoveLineVertex:
    case ToolAddLineVertex:
    case ToolDeleteLine:
    case ToolPolygonFromLines:
    case ToolPolygonBetweenLines:
    case ToolMoveLine:
        result = lineTool(tool, kind, p, button);
        break;
    default:
        break;
    }
    // The search runs after the handler, so it sees a node the handler has just inserted. Tools
    // numbered outside 1 to 499 keep the arrow.
    if (!ended && tool >= 1 && tool <= 499) {
        const NearestEdge e = FindNearestBoundaryEdge(p, m_model.nodelist, m_model.polymodel, m_px);
        if (e.snap)
            cursor = PolygonCursor::Hand;
        else if (e.distance < 4)
            cursor = PolygonCursor::Cross;
    }
    return result;
}

bool PolygonEditor::addPolygon(int kind, complexM p, int button)
{
    arofcomplexM &pts = m_view.drawpoints;
    if (kind == 1) {
        if (rubberseries.size() > 1)
            rubberseries[1] = p;
        return false;
    }
    // The first corner decides the tool: outside all polygons it begins a new body, inside one it
    // begins a ring. Once a corner is drawn, the test is not made again.
    if (pts.empty()) {
        const IntPoint hit = FindPolygonAtPoint(m_model.polymodel, m_model.nodelist, p);
        m_view.pickgroup = hit.x;
        m_view.picksub = hit.y;
        if (hit.x >= 0) {
            // A first point inside a polygon starts a ring inside it.
            m_view.tool = ToolAddInnerRing;
            return addInnerRing(kind, p, button);
        }
    }
    bool result = false;
    if (!inBox(p))
        return false;
    if (button == 1 && pts.empty())
        return false;
    if (onDrawnEndCorner(p)) {
        // A second node on a drawn corner would give the body an edge of no length, which an
        // inversion pulls apart into a sliver: the press adds none, and the right button closes
        // the polygon on the corners drawn.
        if (button == 1 && pts.size() >= 3
            && CheckNewPolylinePoint(pts, m_model.polymodel, m_model.nodelist, true))
            result = AddPolygonOp(pts);
        return result;
    }
    // Added on trial, because the check looks at the line with the new corner in it. A corner that
    // fails is taken off again, so the points always hold an accepted line.
    pts.push_back(p);
    if (CheckNewPolylinePoint(pts, m_model.polymodel, m_model.nodelist, false)) {
        m_view.editpending = true;
        drawseries.push_back(p);
        if (pts.size() == 1)
            rubberseries.assign(3, p);
        if (button == 1) {
            // The right button also closes the figure, so the line is checked a second time with
            // its closing side. If that fails, the corner leaves both lists, which have to keep
            // the same length, and drawing can go on.
            if (CheckNewPolylinePoint(pts, m_model.polymodel, m_model.nodelist, true)) {
                result = AddPolygonOp(pts);
            } else {
                pts.pop_back();
                drawseries.pop_back();
            }
        } else {
            result = true;
        }
    } else {
        pts.pop_back();
    }
    if (!pts.empty() && rubberseries.size() >= 3) {
        // The rubber line has three points: the first corner, the mouse and the last corner. It
        // shows the side being drawn and the closing side together, and mouse moves change the
        // middle point alone.
        rubberseries[0] = pts.front();
        rubberseries[2] = pts.back();
    }
    return result;
}

bool PolygonEditor::addSubPolygon(int kind, complexM p, int button)
{
    arofcomplexM &pts = m_view.drawpoints;
    AllSpolygon &polys = m_model.polymodel;
    Tnodes &nodes = m_model.nodelist;
    if (kind == 1) {
        const NearestEdge e = FindNearestBoundaryEdge(p, nodes, polys, m_px);
        hiliteseries.clear();
        if (e.snap && validNode(e.node))
            hiliteseries.push_back(nodeAt(e.node));
        else if (e.distance < 3 && validNode(e.first) && validNode(e.second))
            hiliteseries = {nodeAt(e.first), nodeAt(e.second)};
        if (!pts.empty() && rubberseries.size() > 1)
            rubberseries[1] = p;
        return false;
    }
    bool result = false;
    if (button == 0 && m_view.startnode >= 0) {
        if (inBox(p)) {
            pts.push_back(p);
            if (CheckNewPolylinePoint(pts, polys, nodes, false))
                drawseries.push_back(p);
            else
                pts.pop_back();
        }
    } else if (m_view.startnode < 0) {
        // The start has to lie on a boundary: an existing node is used when the search snaps to
        // one, otherwise an edge less than 5 pixels away gets a new node. New nodes go to the end
        // of the list, which is why the last index is the start.
        const NearestEdge e = FindNearestBoundaryEdge(p, nodes, polys, m_px);
        int start = -1;
        if (e.snap)
            start = e.node;
        else if (e.distance < 5
                 && InsertNodeOnEdge(e.first, e.second, e.group, p, polys, nodes, m_view.pxperx,
                                     m_view.pxperz, m_px))
            start = int(nodes.size()) - 1;
        if (validNode(start)) {
            m_view.editpending = true;
            // The end is accepted in this group alone; the line may not run from one body to
            // another.
            m_view.pickgroup = e.group;
            m_view.startnode = start;
            pts = {nodeAt(start)};
            drawseries.push_back(pts.back());
        }
    } else if (button == 1) {
        const NearestEdge e = FindNearestBoundaryEdge(p, nodes, polys, m_px);
        if (e.snap && e.group == m_view.pickgroup && validNode(e.node)) {
            m_view.endnode = e.node;
            pts.push_back(nodeAt(e.node));
            result = AddSubPolygonOp(m_view.startnode, m_view.endnode, m_view.pickgroup, pts);
            if (result)
                drawseries.push_back(pts.back());
            else
                ClearEditState();
        } else if (!e.snap && e.distance < 3 && e.group == m_view.pickgroup
                   && InsertNodeOnEdge(e.first, e.second, e.group, p, polys, nodes, m_view.pxperx,
                                       m_view.pxperz, m_px)) {
            m_view.endnode = int(nodes.size()) - 1;
            pts.push_back(nodeAt(m_view.endnode));
            // AddSubPolygonOp undoes its own steps alone. The end node was inserted before it, so
            // a failure here has to go back to the kept copy to be rid of that node.
            result = CheckNewPolylinePoint(pts, polys, nodes, false)
                && AddSubPolygonOp(m_view.startnode, m_view.endnode, m_view.pickgroup, pts);
            if (result) {
                drawseries.push_back(pts.back());
            } else {
                restoreCopy();
                ClearEditState();
            }
        }
    }
    // Two points are enough for this tool: the last drawn point and the mouse. The first accepted
    // start creates them, and each further point moves the fixed end along.
    if (pts.size() == 1 && rubberseries.empty())
        rubberseries.assign(2, pts.front());
    else if (pts.size() > 1 && !rubberseries.empty())
        rubberseries[0] = pts.back();
    return result;
}

bool PolygonEditor::dividePolygon(int kind, complexM p, int button)
{
    AllSpolygon &polys = m_model.polymodel;
    Tnodes &nodes = m_model.nodelist;
    arofcomplexM &pts = m_view.drawpoints;
    if (kind == 1) {
        // The last rubber point follows the mouse; the ones before it are the start node and the
        // points already taken.
        if (m_view.startnode >= 0 && !rubberseries.empty())
            rubberseries.back() = p;
        const NearestEdge e = FindNearestEdge(p, nodes, polys, m_px);
        if (e.snap)
            highlightNode(e.node);
        else if (e.distance < 3)
            highlightEdge(e.first, e.second);
        else
            drawseries.clear();
        return false;
    }
    if (m_view.startnode < 0) {
        const NearestEdge e = FindNearestEdge(p, nodes, polys, m_px);
        int start = -1;
        if (e.snap)
            start = e.node;
        else if (e.distance < 3
                 && InsertNodeOnEdge(e.first, e.second, e.group, p, polys, nodes, m_view.pxperx,
                                     m_view.pxperz, m_px))
            start = int(nodes.size()) - 1;
        if (validNode(start)) {
            m_view.editpending = true;
            m_view.pickgroup = e.group;
            m_view.startnode = start;
            // The ends of the edge that was hit are remembered, because the start node alone can
            // belong to several sub-polygons and would not tell which one is to be divided.
            m_edgeA = e.first;
            m_edgeB = e.second;
            rubberseries.assign(2, nodeAt(start));
        }
        return false;
    }
    if (button == 0) {
        const IntPoint hit = FindPolygonAtPoint(polys, nodes, p);
        bool take = false;
        if (pts.empty()) {
            if (hit.x >= 0 && hit.x == m_view.pickgroup) {
                // The first inner point settles the target: it must lie in a sub-polygon of the
                // picked group whose ring holds both ends of the starting edge. Later points have
                // to stay in that same sub-polygon.
                const arofintM &list = polys[std::size_t(hit.x)][std::size_t(hit.y)].nodes;
                if (listHolds(list, m_edgeA) && listHolds(list, m_edgeB)) {
                    m_view.targetgroup = hit.x;
                    m_view.targetsub = hit.y;
                    take = true;
                }
            }
        } else {
            take = hit.x == m_view.targetgroup && hit.y == m_view.targetsub;
        }
        if (take) {
            // The trailing rubber point becomes the new corner and another is added for the mouse:
            // start, mouse turns into start, p, p, and the next move changes the last one.
            pts.push_back(p);
            if (!rubberseries.empty())
                rubberseries.back() = p;
            rubberseries.push_back(p);
        }
        return false;
    }
    if (button != 1)
        return false;
    bool result = false;
    // The end may be a node of the picked group or a spot on one of its edges less than 3 pixels
    // away, where a node is inserted. Without inner points the division runs straight from start
    // to end, with them it follows the drawn line.
    const NearestEdge e = FindNearestEdge(p, nodes, polys, m_px);
    int end = -1;
    if (e.snap && e.group == m_view.pickgroup)
        end = e.node;
    else if (!e.snap && e.distance < 3 && e.group == m_view.pickgroup
             && InsertNodeOnEdge(e.first, e.second, e.group, p, polys, nodes, m_view.pxperx,
                                 m_view.pxperz, m_px))
        end = int(nodes.size()) - 1;
    if (validNode(end)) {
        m_view.endnode = end;
        result = pts.empty()
            ? DividePolygonOp(m_view.startnode, end, m_view.pickgroup)
            : SplitByPolyline(m_view.targetgroup, m_view.targetsub, pts, end, m_view.startnode);
    }
    // A right press that finds no end gets here too. It cancels the whole division and removes a
    // start node that had been inserted for it.
    if (!result) {
        restoreCopy();
        ClearEditState();
    }
    return result;
}

bool PolygonEditor::coupleNodes(int kind, complexM p, int button, bool &ended)
{
    const Tnodes &nodes = m_model.nodelist;
    if (kind == 1) {
        // Moves serve two steps. Before the first pick they look for the node to be moved, after
        // it for the node or edge it may be joined to.
        if (m_view.startnode < 0) {
            const NearestNode nn = FindNearestNode(p, nodes, m_px);
            if (nn.pixelDistance >= 7)
                drawseries.clear();
            else
                highlightNodeAndCursor(nn.node, p);
        } else {
            const NearestEdge e = FindNearestEdge(p, nodes, m_model.polymodel, m_px);
            if (e.snap)
                highlightNode(e.node);
            else if (e.distance >= 7)
                drawseries.clear();
            else
                highlightEdge(e.first, e.second);
            if (rubberseries.size() > 1)
                rubberseries[1] = p;
        }
        return false;
    }
    if (m_view.startnode < 0) {
        const NearestNode nn = FindNearestNode(p, nodes, m_px);
        if (!validNode(nn.node))
            return false;
        const tnode &n = nodes[std::size_t(nn.node)];
        // Coupling moves the picked node onto its target, so a fixed node or a node of the frame
        // cannot be the one that is picked.
        if (n.fixed || n.frameclass != 0) {
            ended = true;
            return false;
        }
        if (nn.pixelDistance < 5) {
            m_view.editpending = true;
            m_view.startnode = nn.node;
            rubberseries = {nodeAt(nn.node), nodeAt(nn.node)};
            drawseries = {nodeAt(nn.node)};
        }
        return false;
    }
    if (button != 1)
        return false;
    const NearestNode nn = FindNearestNode(p, nodes, m_px);
    bool result;
    // From 3 pixels on no node counts as the target, and -1 asks CoupleNodesOp to put a new one on
    // the nearest edge at the mouse position.
    if (nn.pixelDistance >= 3) {
        m_view.endnode = -1;
        result = CoupleNodesOp(m_view.startnode, -1, p.re, p.im);
    } else {
        m_view.endnode = nn.node;
        result = CoupleNodesOp(m_view.startnode, nn.node, p.re, p.im);
    }
    if (!result) {
        restoreCopy();
        ClearEditState();
    }
    return result;
}

bool PolygonEditor::deleteOrUncoupleNode(int tool, int kind, complexM p)
{
    if (kind == 1) {
        const NearestNode nn = FindNearestNode(p, m_model.nodelist, m_px);
        // The move picks the node and the press acts on that pick, not on its own position. Beyond
        // 7 pixels the pick is -1, and a press then does nothing.
        m_view.startnode = nn.node;
        if (nn.pixelDistance > 7) {
            m_view.editpending = false;
            m_view.startnode = -1;
            drawseries.clear();
        } else {
            m_view.editpending = true;
            highlightNodeAndCursor(nn.node, p);
        }
        return false;
    }
    if (!validNode(m_view.startnode))
        return false;
    int group = -1;
    if (!FindGroupOfNode(m_view.startnode, m_model.polymodel, m_model.nodelist, group))
        return false;
    const bool done = tool == ToolDeleteNode ? DeleteNodeOp(m_view.startnode, group)
                                             : UncoupleNodeOp(m_view.startnode, group);
    // The indices moved (a node went or copies came): the pick is found again by the next move,
    // so a second press cannot act on a node the user is not pointing at.
    if (done) {
        m_view.startnode = -1;
        drawseries.clear();
    }
    return done;
}

bool PolygonEditor::moveNode(int kind, complexM p, int button)
{
    Tnodes &nodes = m_model.nodelist;
    const int n = m_view.startnode;
    // Nodes of the layered model move only vertically.
    if (m_view.layeredmode && validNode(n) && (m_view.editpending || kind == 0))
        p.re = nodes[std::size_t(n)].x;
    // During a drag the node itself is moved at each event; its old place survives in the kept
    // copy alone. Without a drag the move just picks the node within 7 pixels that a left press
    // would take.
    if (kind == 1) {
        if (validNode(n) && m_view.editpending) {
            // Frame nodes keep to their side of the box: the limits may adjust p before it is
            // written to the node. framelimited was set by the press that began the drag.
            if (m_view.framelimited && !m_model.polymodel.empty() && !m_model.polymodel[0].empty())
                NodeMoveLimits(n, m_model.relief, m_model.reliefon, m_model.box(),
                               m_model.polymodel[0][0], nodes, p.re, p.im);
            nodes[std::size_t(n)].x = p.re;
            nodes[std::size_t(n)].z = p.im;
            m_host.UpdateShapes(m_view.selgroups, m_view.selsubs, m_view.selshapes);
            drawseries.clear();
        } else {
            const NearestNode nn = FindNearestNode(p, nodes, m_px);
            drawseries.clear();
            if (nn.pixelDistance > 7) {
                m_view.startnode = -1;
            } else {
                m_view.startnode = nn.node;
                highlightNodeAndCursor(nn.node, p);
            }
        }
        return false;
    }
    if (!validNode(n))
        return false;
    if (button == 0 && !m_view.editpending) {
        m_view.framelimited = false;
        const tnode &t = nodes[std::size_t(n)];
        if (t.fixed)
            return false;
        // A frame node may be dragged just when NodeMoveLimits allows it. This first call is the
        // test, and the moves repeat it for each new position.
        if (t.frameclass != 0) {
            if (m_model.polymodel.empty() || m_model.polymodel[0].empty())
                return false;
            m_view.framelimited = NodeMoveLimits(n, m_model.relief, m_model.reliefon, m_model.box(),
                                                 m_model.polymodel[0][0], nodes, p.re, p.im);
            if (!m_view.framelimited)
                return false;
        }
        m_view.editpending = true;
        int group = -1;
        FindGroupOfNode(n, m_model.polymodel, nodes, group);
        m_view.pickgroup = group;
        // The shapes are collected once, at the start of the drag, and each move then redraws
        // these and no others.
        selectShapesOfNodes({n}, group);
        return false;
    }
    if (button == 1 && m_view.editpending) {
        // A surface node may have been dragged past its neighbour. The order along the relief has
        // to be put right before the geometry is checked, or the outline would fold back on
        // itself.
        if (nodes[std::size_t(n)].frameclass == kFrameTop)
            ReorderReliefNodes(n, m_model.reliefon, m_model.polymodel, nodes);
        const bool result = CheckGroupOp({n}, m_view.pickgroup, 0);
        m_host.UpdateShapes(m_view.selgroups, m_view.selsubs, m_view.selshapes);
        return result;
    }
    return false;
}

bool PolygonEditor::addNode(int kind, complexM p, int button)
{
    if (kind == 1) {
        m_view.editpending = true;
        const NearestEdge e = FindNearestEdge(p, m_model.nodelist, m_model.polymodel, m_px);
        // A snap means that a node is already there, so nothing is offered. Otherwise an edge less
        // than 4 pixels away is remembered by its two ends, and the right press inserts between
        // them.
        if (e.snap || e.distance >= 4) {
            drawseries.clear();
            m_view.startnode = m_view.endnode = -1;
        } else {
            highlightEdge(e.first, e.second);
            m_view.startnode = e.first;
            m_view.endnode = e.second;
            m_view.pickgroup = e.group;
        }
        return false;
    }
    if (button != 1 || m_view.startnode < 0)
        return false;
    const bool result = InsertNodeOp(m_view.startnode, m_view.endnode, m_view.pickgroup, p);
    if (result) {
        // A node inserted on a frame edge takes that edge's class.
        const int last = int(m_model.nodelist.size()) - 1;
        m_model.nodelist[std::size_t(last)].frameclass =
            FrameNodeClass(last, m_model.polymodel, m_model.nodelist, m_model.box());
    }
    return result;
}

void PolygonEditor::sharedHover(int tool, complexM p)
{
    const IntPoint hit = FindPolygonAtPoint(m_model.polymodel, m_model.nodelist, p);
    m_view.pickgroup = hit.x;
    m_view.picksub = hit.y;
    if (hit.x < 0) {
        restoreRedBorders();
        return;
    }
    PolygonIdLists ids;
    if (!CollectPolygonId(hit.x, hit.y, m_model.polymodel, m_model.nodelist, ids))
        ids = {};
    m_view.selgroups = ids.groups;
    m_view.selsubs = ids.subs;
    m_host.ShapesOfIds(ids.ids, m_view.selgroups, m_view.selsubs, m_view.selshapes);
    if (m_view.selshapes.empty())
        return;
    const int shape = m_view.selshapes.front();
    // The saved colour has room for one shape. The shape highlighted before must get its colour
    // back here, before the next one overwrites it.
    if (shape != m_view.hiliteshape && m_host.ShapeBorderColour(m_view.hiliteshape) == kRed)
        m_host.SetShapeBorder(m_view.hiliteshape, m_view.savedpencolour,
                              tool == ToolMoveSubPolygon ? std::optional<int>(1) : std::nullopt);
    const std::optional<int> border = m_host.ShapeBorderColour(shape);
    // A shape that is already red is left alone. Saving its border now would store red as its own
    // colour, and the highlight could not be taken off again.
    if (!border || *border == kRed)
        return;
    m_view.savedpencolour = *border;
    m_view.hiliteshape = shape;
    m_host.SetShapeBorder(shape, kRed, std::nullopt);
}

bool PolygonEditor::subPolygonTool(int tool, int kind, complexM p, int button)
{
    if (kind == 1) {
        sharedHover(tool, p);
        return false;
    }
    if (button != 1 || m_view.pickgroup < 0)
        return false;
    return tool == ToolDeleteSubPolygon ? DeleteSubPolygonOp(m_view.picksub, m_view.pickgroup)
                                        : UncoupleSubPolygonOp(m_view.picksub, m_view.pickgroup);
}

bool PolygonEditor::movePolygon(int tool, int kind, complexM p, int button)
{
    Tnodes &nodes = m_model.nodelist;
    if (kind == 1) {
        if (!m_view.editpending) {
            sharedHover(tool, p);
            return false;
        }
        // The step is measured from the last event and added to the nodes, and dragfrom follows
        // the mouse. From (10, 5) to (12, 4) each node moves by 2 and -1; without the update of
        // dragfrom the steps would add up again and again.
        const double dx = p.re - m_view.dragfrom.re, dz = p.im - m_view.dragfrom.im;
        for (int k : m_view.movenodes)
            if (validNode(k)) {
                nodes[std::size_t(k)].x += dx;
                nodes[std::size_t(k)].z += dz;
            }
        m_host.UpdateShapes(m_view.selgroups, m_view.selsubs, m_view.selshapes);
        m_view.dragfrom = p;
        return false;
    }
    if (m_view.pickgroup < 0)
        return false;
    if (button == 1 && m_view.editpending) {
        // Mode 1 is for a whole body that NodesOfGroup reported as movable when the drag began; a
        // sub-polygon or a body tied to others is checked with mode 0.
        const int mode = tool == ToolMovePolygon && m_view.groupfree ? 1 : 0;
        const bool result = CheckGroupOp(m_view.movenodes, m_view.pickgroup, mode);
        if (!result)
            m_host.UpdateShapes(m_view.selgroups, m_view.selsubs, m_view.selshapes);
        m_view.editpending = false;
        return result;
    }
    // A second left press during the drag of a sub-polygon is ignored, while the tool for whole
    // polygons collects its nodes afresh and drags on from the new point.
    if (button == 0 && (tool == ToolMovePolygon || !m_view.editpending)) {
        const GroupNodes gn = tool == ToolMovePolygon
            ? NodesOfGroup(true, m_view.pickgroup, m_model.polymodel, nodes)
            : NodesOfSubPolygon(true, m_view.pickgroup, m_view.picksub, nodes, m_model.polymodel);
        m_view.editpending = true;
        m_view.movenodes = gn.nodes;
        m_view.groupfree = gn.movable;
        selectShapesOfNodes(m_view.movenodes, m_view.pickgroup);
        m_view.dragfrom = p;
    }
    return false;
}

bool PolygonEditor::addInnerRing(int kind, complexM p, int button)
{
    AllSpolygon &polys = m_model.polymodel;
    const Tnodes &nodes = m_model.nodelist;
    arofcomplexM &pts = m_view.drawpoints;
    // Tells whether a node belongs to the sub-polygon the ring is drawn in. The indices are
    // checked first, since both are -1 before the first corner.
    const auto inTarget = [&](int n) {
        const int g = m_view.targetgroup, s = m_view.targetsub;
        return g >= 0 && g < int(polys.size()) && s >= 0 && s < int(polys[std::size_t(g)].size())
            && listHolds(polys[std::size_t(g)][std::size_t(s)].nodes, n);
    };
    if (kind == 1) {
        if (m_view.ringclosed) {
            // Once closed, the series ends with the first corner again: corners A, B, C are held
            // as A, B, C, A. The last but one is therefore C, the corner from which AddInnerRing
            // leads the slit to the chosen node, so the preview shows the real slit.
            rubberseries.clear();
            if (drawseries.size() >= 2)
                rubberseries.push_back(drawseries[drawseries.size() - 2]);
            const NearestNode nn = FindNearestNode(p, nodes, m_px);
            if (nn.pixelDistance < 3 && inTarget(nn.node))
                rubberseries.push_back(nodeAt(nn.node));
        } else if (!pts.empty()) {
            // Shows the side from the last corner to the mouse and, from three corners on, the
            // side that would close the ring.
            rubberseries = {pts.back(), p};
            if (pts.size() >= 3)
                rubberseries.push_back(pts.front());
        }
        return false;
    }
    if (pts.empty()) {
        m_view.ringclosed = false;
        m_view.targetgroup = m_view.targetsub = -1;
    }
    if (button == 0 && !m_view.ringclosed) {
        m_view.editpending = true;
        const IntPoint hit = FindPolygonAtPoint(polys, nodes, p);
        m_view.pickgroup = hit.x;
        m_view.picksub = hit.y;
        if (hit.x < 0)
            return false;
        if (pts.empty()) {
            m_view.targetgroup = hit.x;
            m_view.targetsub = hit.y;
            pts.push_back(p);
            drawseries.push_back(p);
        } else if (hit.x == m_view.targetgroup && hit.y == m_view.targetsub
                   && !onDrawnEndCorner(p)) {
            pts.push_back(p);
            if (IsSimplePolygon(pts))
                drawseries.push_back(p);
            else
                pts.pop_back();
        }
        return false;
    }
    // Two corners are enough here, because the pressed point can be the third. Closing the ring
    // does not end the edit: one more right press, on a node of the same sub-polygon, joins the
    // ring to it.
    if (button == 1 && !m_view.ringclosed && pts.size() >= 2) {
        const IntPoint hit = FindPolygonAtPoint(polys, nodes, p);
        if (onDrawnEndCorner(p)) {
            // On a drawn corner the ring closes on the corners drawn, as "Add polygon" does.
            if (pts.size() >= 3 && IsSimplePolygon(pts)) {
                drawseries.push_back(pts.front());
                m_view.ringclosed = true;
            }
        } else if (hit.x == m_view.targetgroup && hit.y == m_view.targetsub) {
            pts.push_back(p);
            if (IsSimplePolygon(pts)) {
                drawseries.push_back(p);
                drawseries.push_back(pts.front());
                m_view.ringclosed = true;
            } else {
                pts.pop_back();
            }
        }
        return false;
    }
    if (button == 1 && m_view.ringclosed) {
        const NearestNode nn = FindNearestNode(p, nodes, m_px);
        // The node has to be less than 3 pixels away and belong to the target. Success returns
        // true, so MouseDown commits, and "Add polygon" becomes the tool again.
        if (nn.pixelDistance < 3 && inTarget(nn.node)) {
            if (IsSimplePolygon(pts)) {
                if (AddInnerRing(m_view.targetgroup, m_view.targetsub, pts, nn.node)) {
                    m_host.RebuildShapes();
                    m_view.tool = ToolAddPolygon;
                    return true;
                }
            } else if (!pts.empty()) {
                pts.pop_back();
            }
        }
    }
    return false;
}

bool PolygonEditor::lineTool(int tool, int kind, complexM p, int button)
{
    lines &ls = m_model.drawnlines;
    const auto validLine = [&](int l) { return l >= 0 && l < int(ls.size()); };
    // Remembers the segment under the mouse for the press that follows. From 4 pixels on lineindex
    // becomes -1, and that alone marks "no pick": vertexindex keeps whatever the search gave.
    const auto segmentHover = [&] {
        m_view.editpending = true;
        const NearestLineSegment s = FindNearestLineSegment(p, ls, m_px);
        m_view.lineindex = s.line;
        m_view.vertexindex = s.segment;
        if (s.distance >= 4 || !validLine(s.line)) {
            drawseries.clear();
            m_view.lineindex = -1;
        } else {
            const arofcomplexM &v = ls[std::size_t(s.line)].vertices;
            drawseries = {v[std::size_t(s.segment)], v[std::size_t(s.segment) + 1]};
        }
    };
    // The delete tool has each move set the pending state. The move tools pass false, because for
    // them pending means that a drag is running and a mere move must not start one.
    const auto vertexHover = [&](bool setsPending) {
        const NearestLineVertex v = FindNearestLineVertex(p, ls, m_px);
        m_view.lineindex = v.line;
        m_view.vertexindex = v.vertex;
        drawseries.clear();
        if (lineVertexPixels(v.line, v.vertex, p) > 7) {
            if (setsPending)
                m_view.editpending = false;
            m_view.lineindex = -1;
        } else {
            if (setsPending)
                m_view.editpending = true;
            drawseries = {ls[std::size_t(v.line)].vertices[std::size_t(v.vertex)], p};
        }
    };
    // The pick dates from an earlier event, so both indices are checked against the lists as they
    // are now.
    const auto validVertex = [&] {
        return validLine(m_view.lineindex) && m_view.vertexindex >= 0
            && m_view.vertexindex < int(ls[std::size_t(m_view.lineindex)].vertices.size());
    };

    switch (tool) {
    case ToolAddLine:
        if (kind == 1) {
            if (rubberseries.size() > 1)
                rubberseries[1] = p;
            return false;
        }
        if (!inBox(p))
            return false;
        m_view.drawpoints.push_back(p);
        drawseries.push_back(p);
        m_view.editpending = true;
        rubberseries.assign(2, p);
        if (button == 1) {
            // The right press adds its own point first and then makes a line of all the points.
            // The host gets the new index after the line is in the list.
            line l;
            l.vertices = m_view.drawpoints;
            ls.push_back(l);
            m_host.LineAdded(int(ls.size()) - 1);
            drawseries.clear();
            rubberseries.clear();
            m_view.drawpoints.clear();
            return true;
        }
        return false;
    case ToolDeleteLineVertex:
        if (kind == 1) {
            vertexHover(true);
            return false;
        }
        // A line keeps at least two vertices: the press removes one from a line of three, but none
        // from a line of two.
        if (validVertex() && ls[std::size_t(m_view.lineindex)].vertices.size() > 2) {
            arofcomplexM &v = ls[std::size_t(m_view.lineindex)].vertices;
            v.erase(v.begin() + m_view.vertexindex);
            m_view.lineindex = -1;
            drawseries.clear();
            m_host.LinesChanged();
            return true;
        }
        return false;
    case ToolMoveLineVertex:
    case ToolMoveLine:
        if (kind == 1) {
            if (m_view.editpending && validVertex()) {
                arofcomplexM &v = ls[std::size_t(m_view.lineindex)].vertices;
                if (tool == ToolMoveLineVertex) {
                    v[std::size_t(m_view.vertexindex)] = p;
                } else {
                    // The whole line is shifted in depth so that the grabbed vertex comes to the
                    // mouse: from depth 8 to a mouse at 10, d is -2 and every vertex goes down by
                    // 2. The x values stay.
                    const double d = v[std::size_t(m_view.vertexindex)].im - p.im;
                    for (complexM &q : v)
                        q.im -= d;
                }
                m_host.LinesChanged();
                drawseries.clear();
            } else {
                vertexHover(false);
            }
            return false;
        }
        if (!validVertex())
            return false;
        if (button == 0 && !m_view.editpending) {
            m_view.editpending = true;
        } else if (button == 1 && m_view.editpending) {
            // The right button ends the drag. The vertices were already moved on the way, so
            // returning true for the commit is all that is left to do.
            m_view.lineindex = -1;
            m_view.editpending = false;
            return true;
        }
        return false;
    case ToolAddLineVertex:
        if (kind == 1) {
            segmentHover();
            return false;
        }
        if (button == 1 && validLine(m_view.lineindex) && m_view.vertexindex >= 0
            && m_view.vertexindex + 1 < int(ls[std::size_t(m_view.lineindex)].vertices.size())) {
            arofcomplexM &v = ls[std::size_t(m_view.lineindex)].vertices;
            // The mouse may be a few pixels beside the line, so a copy of its position is snapped
            // to the segment before it goes in. The new vertex follows the segment's start: on
            // segment 1 it gets index 2.
            complexM q = p;
            SnapPointToSegment(q, v[std::size_t(m_view.vertexindex)],
                               v[std::size_t(m_view.vertexindex) + 1], m_view.pxperx, m_view.pxperz,
                               m_px);
            v.insert(v.begin() + m_view.vertexindex + 1, q);
            m_host.LinesChanged();
            return true;
        }
        return false;
    case ToolDeleteLine:
        if (kind == 1) {
            segmentHover();
            return false;
        }
        if (button == 1 && validLine(m_view.lineindex)) {
            // Called while the line still exists, so the host can look it up by its index.
            // LinesChanged follows when the list is one shorter.
            m_host.LineRemoving(m_view.lineindex);
            ls.erase(ls.begin() + m_view.lineindex);
            m_view.lineindex = -1;
            drawseries.clear();
            m_host.LinesChanged();
            return true;
        }
        return false;
    case ToolPolygonFromLines:
    case ToolPolygonBetweenLines: {
        if (kind == 1) {
            segmentHover();
            return false;
        }
        const NearestLineSegment s = FindNearestLineSegment(p, ls, m_px);
        const bool near = s.distance < 4 && validLine(s.line);
        if (button == 0 && near) {
            m_view.firstline = s.line;
            m_view.firstsegment = s.segment;
            const arofcomplexM &v = ls[std::size_t(s.line)].vertices;
            rubberseries.push_back(v[std::size_t(s.segment)]);
            rubberseries.push_back(v[std::size_t(s.segment) + 1]);
            return false;
        }
        // The second line must be another one than the first. Both picks are cleared afterwards
        // even if no polygon came of it, so the next attempt starts with a new first line.
        if (button == 1 && validLine(m_view.firstline) && near && s.line != m_view.firstline) {
            const bool result = tool == ToolPolygonFromLines
                ? PolygonFromTwoLines(m_view.firstline, s.line)
                : PolygonBetweenTwoLines(m_view.firstline, s.line);
            rubberseries.clear();
            m_view.lineindex = m_view.firstline = -1;
            return result;
        }
        return false;
    }
    default:
        return false;
    }
}

// --- composite operations --------------------------------------------------------------------

bool PolygonEditor::AddPolygonOp(const arofcomplexM &points)
{
    if (!AddPolygonFromPoints(points, m_model.polymodel, m_model.nodelist, m_model.defaultprops))
        return false;
    // The new body is a group of its own at the end of the list, with one sub-polygon, number 0.
    m_host.AddShape(int(m_model.polymodel.size()) - 1, 0);
    return true;
}

bool PolygonEditor::AddSubPolygonOp(int a, int b, int g, const arofcomplexM &points)
{
    AllSpolygon &polys = m_model.polymodel;
    Tnodes &nodes = m_model.nodelist;
    // A failed attempt may leave the lists half changed, and a second attempt has to begin from
    // the same state. These copies reach back to the start of this call, not to the start of the
    // edit.
    const AllSpolygon polysKept = polys;
    const Tnodes nodesKept = nodes;
    const auto restore = [&] {
        polys = polysKept;
        nodes = nodesKept;
    };
    bool ok;
    // Group 0 is the frame, where the line can cut off either side. The first side is drawn and
    // marked so that the user can judge it; a refusal, like a failure, takes the copies back and
    // tries the other side.
    if (g == 0) {
        ok = AddSubPolygonToFrame(a, b, false, nodes, polys, points, m_model.box(),
                                  m_model.defaultprops);
        if (ok) {
            m_host.RebuildShapes();
            m_host.MarkFrameCut(0, int(polys[0].size()) - 1);
            ok = m_host.AskCorrectGeometry();
        }
        if (!ok) {
            restore();
            ok = AddSubPolygonToFrame(a, b, true, nodes, polys, points, m_model.box(),
                                      m_model.defaultprops);
        }
    } else {
        // In other groups the direction from a to b is tried first and then the one from b to a.
        ok = AddSubPolygonByLine(a, b, g, false, nodes, polys, points, m_model.defaultprops);
        if (!ok) {
            restore();
            ok = AddSubPolygonByLine(b, a, g, false, nodes, polys, points, m_model.defaultprops);
        }
    }
    if (!ok)
        restore();
    // Needed after a failure as well, because the first attempt may already have been drawn.
    m_host.RebuildShapes();
    return ok;
}

bool PolygonEditor::DividePolygonOp(int a, int b, int g)
{
    int id = -1;
    const Expected<bool> r = DividePolygon(a, b, g, m_model.polymodel, m_model.nodelist, id);
    // An error and a plain false are treated alike: the model goes back to the copy, including
    // nodes inserted for the two ends.
    if (!r || !*r) {
        restoreCopy();
        return false;
    }
    // The division gives both ends new neighbours, and the frame class is worked out again from
    // the new rings.
    for (int n : {a, b})
        if (validNode(n))
            m_model.nodelist[std::size_t(n)].frameclass =
                FrameNodeClass(n, m_model.polymodel, m_model.nodelist, m_model.box());
    m_host.RebuildShapes();
    return true;
}

// Divides sub-polygon s of group g along the drawn points. The end node b stands before the start
// node a in the parameters, while the points run from a to b. All checks come before the first
// change, so false leaves the model as it was.
bool PolygonEditor::SplitByPolyline(int g, int s, const arofcomplexM &points, int b, int a)
{
    AllSpolygon &polys = m_model.polymodel;
    Tnodes &nodes = m_model.nodelist;
    if (g < 0 || g >= int(polys.size()) || s < 0 || s >= int(polys[std::size_t(g)].size())
        || !validNode(a) || !validNode(b) || a == b || points.empty())
        return false;
    // A copy, because the ring is still read after the polygon's own list has been replaced.
    const arofintM ring = polys[std::size_t(g)][std::size_t(s)].nodes;
    if (!listHolds(ring, a) || !listHolds(ring, b))
        return false;
    arofcomplexM path {nodeAt(a)};
    path.insert(path.end(), points.begin(), points.end());
    path.push_back(nodeAt(b));
    if (!IsSimplePolyline(path))
        return false;
    // Only the first segment may touch the edges at a and only the last those at b; every
    // drawn point lies inside, so that the line cannot leave the sub-polygon past a or b.
    bool crosses = false;
    // Index of the last segment: with one drawn point the path has three points and the segments 0
    // and 1, so last is 1.
    const std::size_t last = path.size() - 2;
    for (std::size_t k = 0; k + 1 < path.size() && !crosses; ++k)
        forEachRingEdge(ring, [&](int, int u, int v) {
            if (crosses || (k == 0 && (u == a || v == a)) || (k == last && (u == b || v == b)))
                return;
            if (SegmentsIntersect(path[k], path[k + 1], nodeAt(u), nodeAt(v)))
                crosses = true;
        });
    for (const complexM &q : points)
        crosses = crosses || !PointInPolygonByNodes(q, ring, nodes);
    if (crosses)
        return false;

    // The drawn points become nodes at the end of the list, so no index already in use changes.
    // They are shared by both halves, which keeps the halves joined along the cut.
    arofintM added;
    for (const complexM &q : points) {
        tnode t;
        t.x = q.re;
        t.z = q.im;
        nodes.push_back(t);
        added.push_back(int(nodes.size()) - 1);
    }
    const int size = int(ring.size());
    // Collects the ring from one node to the other, both included, going round past the end of the
    // list where needed. The count of steps ends the loop after one full round even if the target
    // is not met.
    const auto walk = [&](int from, int to) {
        arofintM out;
        int k = lastIndexOf(ring, from);
        for (int steps = 0; steps <= size; ++steps) {
            out.push_back(ring[std::size_t(k)]);
            if (ring[std::size_t(k)] == to && steps > 0)
                break;
            k = (k + 1) % size;
        }
        return out;
    };
    // Each half walks along the ring and returns along the cut. For the ring 4 5 6 7 with a = 5, b
    // = 7 and new nodes 8 9, the halves are 5 6 7 9 8 and 7 4 5 8 9. The cut is passed in opposite
    // directions, so both halves keep the turning direction of the ring.
    arofintM forward = walk(a, b), backward = walk(b, a);
    forward.insert(forward.end(), added.rbegin(), added.rend());
    backward.insert(backward.end(), added.begin(), added.end());
    Polygon split;
    split.props = polys[std::size_t(g)][std::size_t(s)].props;
    split.nodes = std::move(backward);
    polys[std::size_t(g)][std::size_t(s)].nodes = std::move(forward);
    polys[std::size_t(g)].push_back(std::move(split));
    RecomputeGroupClasses(g, polys, nodes);
    for (int n : {a, b})
        nodes[std::size_t(n)].frameclass = FrameNodeClass(n, polys, nodes, m_model.box());
    m_host.RebuildShapes();
    return true;
}

bool PolygonEditor::AddInnerRing(int g, int s, arofcomplexM ring, int n)
{
    AllSpolygon &polys = m_model.polymodel;
    Tnodes &nodes = m_model.nodelist;
    if (g < 0 || g >= int(polys.size()) || s < 0 || s >= int(polys[std::size_t(g)].size())
        || !validNode(n) || ring.size() < 3
        || !listHolds(polys[std::size_t(g)][std::size_t(s)].nodes, n))
        return false;
    // Both branches bring the last drawn corner to the front, where the slit begins: A B C becomes
    // C A B or C B A. Reversing in one case alone gives all rings the same turning direction, on
    // which the node lists below depend.
    if (PolygonOrientation(ring))
        std::rotate(ring.rbegin(), ring.rbegin() + 1, ring.rend());
    else
        std::reverse(ring.begin(), ring.end());

    // A ring or slit across an edge, or a ring around a node, would leave a broken model.
    const complexM at = nodeAt(n);
    arofcomplexM segs = ring;
    segs.push_back(ring.front());
    bool bad = false;
    // Compares one segment with the edges of every polygon in the model, not just those of the
    // target. Once bad is set the remaining edges are passed over without a test.
    const auto crossesModel = [&](complexM p0, complexM p1) {
        for (const SPolygon &grp : polys)
            for (const Polygon &poly : grp)
                forEachRingEdge(poly.nodes, [&](int, int u, int v) {
                    if (!bad && SegmentsIntersect(p0, p1, nodeAt(u), nodeAt(v)))
                        bad = true;
                });
        return bad;
    };
    for (std::size_t k = 0; k + 1 < segs.size() && !bad; ++k)
        crossesModel(segs[k], segs[k + 1]);
    if (!bad)
        crossesModel(at, ring.front());
    for (std::size_t k = 0; k + 1 < segs.size() && !bad; ++k)
        bad = SegmentsIntersect(at, ring.front(), segs[k], segs[k + 1]);
    for (std::size_t k = 0; k < nodes.size() && !bad; ++k)
        if (PointInPolygon(nodeAt(int(k)), ring))
            bad = true;
    // No side of the ring crosses an edge of the model by now, so one corner inside the target
    // means that the whole ring is inside.
    if (!bad
        && !PointInPolygonByNodes(ring.front(), polys[std::size_t(g)][std::size_t(s)].nodes, nodes))
        bad = true;
    if (bad)
        return false;

    arofintM outer, inner;
    bool joined = false;
    // The ring is spliced in at the first place of n, and joined keeps a second place of n from
    // getting it again. For the target 1 2 3 with n = 2 and new nodes 10 11 12, the outer list
    // becomes 1 2 10 11 12 10 2 3: along the slit, round the ring and back along the slit.
    for (int k : polys[std::size_t(g)][std::size_t(s)].nodes) {
        if (k != n || joined) {
            outer.push_back(k);
            continue;
        }
        joined = true;
        outer.push_back(n);
        inner.push_back(n);
        const int first = int(nodes.size());
        for (const complexM &q : ring) {
            tnode t;
            t.x = q.re;
            t.z = q.im;
            nodes.push_back(t);
            outer.push_back(int(nodes.size()) - 1);
            inner.push_back(int(nodes.size()) - 1);
        }
        outer.push_back(first);
        inner.push_back(first);
        outer.push_back(n);
        inner.push_back(n);
    }
    // The area inside the ring becomes a sub-polygon with the properties of the one around it. Its
    // list is the inner one backwards, 2 10 12 11 10 2 in the example, so the shared edges run
    // against those of the outer list.
    Polygon hole;
    hole.props = polys[std::size_t(g)][std::size_t(s)].props;
    hole.nodes.assign(inner.rbegin(), inner.rend());
    polys[std::size_t(g)][std::size_t(s)].nodes = std::move(outer);
    polys[std::size_t(g)].push_back(std::move(hole));
    RecomputeGroupClasses(g, polys, nodes);
    return true;
}

bool PolygonEditor::CoupleNodesOp(int a, int t, double x, double z)
{
    AllSpolygon &polys = m_model.polymodel;
    Tnodes &nodes = m_model.nodelist;
    if (!validNode(a))
        return false;
    // Without a target node one is made on the nearest edge, after the point has been brought into
    // the box. A spot that snaps to a node or lies 3 pixels or more from the edge is refused.
    if (t == -1) {
        x = std::clamp(x, m_model.xmin, m_model.xmax);
        z = std::clamp(z, m_model.zmin, m_model.zmax);
        const NearestEdge e = FindNearestEdge({x, z}, nodes, polys, m_px);
        if (e.snap || e.distance >= 3)
            return false;
        if (!InsertNodeOnEdge(e.first, e.second, e.group, {x, z}, polys, nodes, m_view.pxperx,
                              m_view.pxperz, m_px))
            return false;
        t = int(nodes.size()) - 1;
    }
    if (!validNode(t))
        return false;
    int ga = -1, gt = -1;
    if (!FindGroupOfNode(a, polys, nodes, ga) || !FindGroupOfNode(t, polys, nodes, gt))
        return false;
    // The node is put onto its target before the check, because the geometry to be judged is the
    // one after the joining. A refusal moves it back; a target node inserted above is removed by
    // the caller, which restores the copy.
    const double keptX = nodes[std::size_t(a)].x, keptZ = nodes[std::size_t(a)].z;
    nodes[std::size_t(a)].x = nodes[std::size_t(t)].x;
    nodes[std::size_t(a)].z = nodes[std::size_t(t)].z;
    const bool ok = CheckGroupGeometry({a}, ga, polys, false, 0, nodes)
        && JoinNodes(a, t, ga, gt, polys, nodes);
    if (!ok) {
        nodes[std::size_t(a)].x = keptX;
        nodes[std::size_t(a)].z = keptZ;
        return false;
    }
    // Joining takes node a out of the list and the indices above it drop by one: with a = 3 a
    // target at 7 is found at 6 from here on.
    if (a < t)
        --t;
    nodes[std::size_t(t)].frameclass = FrameNodeClass(t, polys, nodes, m_model.box());
    m_host.RebuildShapes();
    return true;
}

bool PolygonEditor::DeleteNodeOp(int node, int group)
{
    if (DeleteNode(node, group, m_model.polymodel, m_model.nodelist)) {
        m_host.RebuildShapes();
        return true;
    }
    restoreCopy();
    return false;
}

bool PolygonEditor::UncoupleNodeOp(int node, int group)
{
    return UncoupleNode(node, group, m_model.polymodel, m_model.nodelist);
}

bool PolygonEditor::InsertNodeOp(int a, int b, int group, complexM p)
{
    if (!InsertNodeOnEdge(a, b, group, p, m_model.polymodel, m_model.nodelist, m_view.pxperx,
                          m_view.pxperz, m_px))
        return false;
    PolygonIdLists ids;
    // The group alone is redrawn, since the new node lies on one of its edges.
    if (CollectGroupPolygonIds(group, m_model.polymodel, m_model.nodelist, ids)) {
        arofintM shapes;
        m_host.ShapesOfIds(ids.ids, ids.groups, ids.subs, shapes);
        m_host.UpdateShapes(ids.groups, ids.subs, shapes);
    }
    return true;
}

bool PolygonEditor::DeleteSubPolygonOp(int sub, int group)
{
    if (DeleteSubPolygon(sub, group, m_model.polymodel, m_model.nodelist)) {
        m_host.RebuildShapes();
        return true;
    }
    restoreCopy();
    return false;
}

bool PolygonEditor::UncoupleSubPolygonOp(int sub, int group)
{
    return UncoupleSubPolygon(sub, group, m_model.polymodel, m_model.nodelist);
}

// Accepts or refuses a finished move. On refusal the model goes back to the kept copy and the
// group is redrawn from it, so a caller that gets false finds the old positions in place.
bool PolygonEditor::CheckGroupOp(const arofintM &moved, int group, int mode)
{
    // A body moved wholly out of the frame crosses no edge, so the frame's outline is asked too.
    bool inFrame = true;
    if (group > 0 && !m_model.polymodel.empty()) {
        const arofcomplexM outline = BuildFrameOutline(m_model.polymodel, m_model.nodelist);
        // Just the free nodes are tested: frame nodes lie on the outline itself, where a test for
        // "inside" says nothing.
        for (int k : moved)
            if (validNode(k) && m_model.nodelist[std::size_t(k)].frameclass == kFrameFree
                && !PointInPolygon(nodeAt(k), outline))
                inFrame = false;
    }
    if (group >= 0 && inFrame
        && CheckGroupGeometry(moved, group, m_model.polymodel, false, mode, m_model.nodelist))
        return true;
    PolygonIdLists ids;
    if (!CollectGroupPolygonIds(group, m_model.polymodel, m_model.nodelist, ids))
        ids = {};
    arofintM shapes;
    // The shapes are looked up before the copy is restored and redrawn after it, so they show the
    // old positions again.
    m_host.ShapesOfIds(ids.ids, ids.groups, ids.subs, shapes);
    m_model.RestoreCopy();
    m_host.UpdateShapes(ids.groups, ids.subs, shapes);
    return false;
}

namespace {

arofcomplexM sortedByX(const arofcomplexM &v)
{
    // A stable sort keeps vertices with the same x in the order in which they were drawn, so a
    // vertical step in a line does not turn over.
    arofcomplexM out = v;
    std::stable_sort(out.begin(), out.end(),
                     [](const complexM &l, const complexM &r) { return l.re < r.re; });
    return out;
}

} // namespace

bool PolygonEditor::PolygonFromTwoLines(int p, int q)
{
    const lines &ls = m_model.drawnlines;
    if (p < 0 || q < 0 || p >= int(ls.size()) || q >= int(ls.size()))
        return false;
    // The first line runs from left to right and the second is added from right to left, which
    // closes the ring without crossing over. Vertices at 0, 5, 10 and 0, 10 give the order 0, 5,
    // 10, 10, 0.
    arofcomplexM poly = sortedByX(ls[std::size_t(p)].vertices);
    const arofcomplexM b = sortedByX(ls[std::size_t(q)].vertices);
    poly.insert(poly.end(), b.rbegin(), b.rend());
    return AddPolygonOp(poly);
}

bool PolygonEditor::PolygonBetweenTwoLines(int p, int q)
{
    const lines &ls = m_model.drawnlines;
    if (p < 0 || q < 0 || p >= int(ls.size()) || q >= int(ls.size()))
        return false;
    arofcomplexM a = sortedByX(ls[std::size_t(p)].vertices);
    arofcomplexM b = sortedByX(ls[std::size_t(q)].vertices);
    if (a.empty() || b.empty())
        return false;
    // The polygon covers the stretch that both lines span: d is the smaller of the right ends, e
    // the larger of the left ends. With vertices at 0, 4, 10 and at 3, 8, 12, d is 10 and e is 3,
    // which leaves 4, 10 and 3, 8. Vertices are just dropped; none is added at the limits.
    const double d = std::min(a.back().re, b.back().re);
    const double e = std::max(a.front().re, b.front().re);
    for (arofcomplexM *c : {&a, &b}) {
        // The vertices are sorted, so everything from the first one beyond d can go at once. On
        // the left the last vertex before e is looked for, and with none there last stays -1 and
        // nothing is erased.
        const auto cut =
            std::find_if(c->begin(), c->end(), [d](const complexM &v) { return v.re > d; });
        c->erase(cut, c->end());
        int last = -1;
        for (int k = 0; k < int(c->size()); ++k)
            if ((*c)[std::size_t(k)].re < e)
                last = k;
        c->erase(c->begin(), c->begin() + (last + 1));
    }
    a.insert(a.end(), b.rbegin(), b.rend());
    return AddPolygonOp(a);
}

} // namespace kestrane
