/*
 * Turns mouse input on a mesh plot into edits of the model: cell values, selections, block moves
 * and node lines, with a separate branch for layer handles. A press starts the gesture of the
 * current edit mode and sets busy, moves carry it on while busy holds, and the release finishes it
 * and clears busy and m_changed. The lookups of cells and node lines read zone, cursorx and
 * cursorz, so track has to run before them. The free mesh functions do the cell work and return
 * the touched cells, which go to the host for redrawing. Undo snapshots are taken after a change:
 * at the press for added and removed lines, at the release for strokes, moved blocks and dragged
 * lines.
 */
#include "charts/core/mesh_editor.h"

#include <algorithm>
#include <cmath>

#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "survey/mesh_node_lines.h"

namespace kestrane {

namespace {

// A node that is not there counts as this many pixels away.
constexpr double kNoNodePixels = 123456789.0;
// Node lines closer than this many pixels are under the mouse.
constexpr double kNodePickPixels = 3.0;

} // namespace

// Keeps the addresses alone, so the view and the host must both outlive the editor.
MeshEditor::MeshEditor(MeshView &view, MeshEditorHost &host) : m_view(&view), m_host(&host) { }

// --- helpers -------------------------------------------------------------------------------------

bool MeshEditor::cursorInMesh() const
{
    return InMesh(m_view->model(), m_view->cursorcol, m_view->cursorrow);
}

bool MeshEditor::cursorSelected() const
{
    const MeshModel &m = m_view->model();
    // The mesh test has to come first: the cursor cell is -1, -1 after a new mesh is installed,
    // and the casts would turn that into huge indices.
    return cursorInMesh()
        && m.selected[static_cast<std::size_t>(m_view->cursorcol)][static_cast<std::size_t>(m_view->cursorrow)];
}

void MeshEditor::saveUndo()
{
    model().SaveUndo();
}

void MeshEditor::afterChangingParameter()
{
    if (model().OnAfterChangingParameter)
        model().OnAfterChangingParameter();
}

// Writes col and row on success alone, so a caller's cell stays as it was when the mouse is
// outside the plot zone or beside the mesh. The free function of the same name needs its namespace
// in front, because this member hides it.
bool MeshEditor::CellAt(double x, double z, int &col, int &row) const
{
    int c = 0, r = 0;
    if (zone != kZonePlot || !kestrane::CellAt(m_view->model(), x, z, c, r) || !InMesh(m_view->model(), c, r))
        return false;
    col = c;
    row = r;
    return true;
}

bool MeshEditor::WriteCell(int col, int row, int kind, double percent)
{
    const double before = m_view->cursorvalue;
    const bool changed = kestrane::WriteCell(model(), col, row, kind, percent, m_view->cursorvalue);
    if (changed) {
        // finishGesture reads this mark at the release. A stroke over twenty cells therefore makes
        // one undo snapshot and not twenty.
        m_changed = true;
        m_host->redrawCells({{col, row}});
    }
    if (m_view->cursorvalue != before)
        m_host->cursorValueChanged();
    return changed;
}

void MeshEditor::ApplyToSelection(int kind, double percent)
{
    const double before = m_view->cursorvalue;
    const MeshCells cells = kestrane::ApplyToSelection(model(), kind, percent, m_view->cursorvalue);
    if (!cells.empty()) {
        m_changed = true;
        m_host->redrawCells(cells);
    }
    if (m_view->cursorvalue != before)
        m_host->cursorValueChanged();
}

void MeshEditor::SelectRegion(int col, int row, MeshCell first, MeshCell second, double tolerance,
                              int mode)
{
    // movedcells is the block that CopySelection fills and MoveSelection drags. It belongs to the
    // old selection, so a new one must drop it before the flags change.
    movedcells.clear();
    const MeshCells cells = kestrane::SelectRegion(model(), {col, row}, first, second,
                                                   m_view->freeoutline, tolerance, mode, difference);
    if (!cells.empty())
        m_host->redrawCells(cells);
}

void MeshEditor::RemoveSelection()
{
    ClearFreeSelection();
    const MeshCells cells = RemoveSelectionFlags(model());
    if (!cells.empty())
        m_host->redrawCells(cells);
}

// --- node lines ----------------------------------------------------------------------------------

int MeshEditor::NearestXNode(double x, double &pixels) const
{
    // Set before the first return, so that "no line" also reads as very far away and loses both
    // the comparison with the other direction and the 3 pixel test in NodeUnderCursor.
    pixels = kNoNodePixels;
    const MeshModel &m = m_view->model();
    if (!map.xToPixel)
        return -1;
    // Removing and resizing act on the line itself, so an anchored one is withheld there. The add
    // mode uses a line as the place to click, and an anchored one serves for that.
    const bool anchorsStay = m_view->editmode == kModeRemoveLine || m_view->editmode == kModeResizeLine;
    int best = -1;
    double bestDistance = 0;
    for (int k = 0; k < static_cast<int>(m.xnodes.size()); ++k) {
        const double d = std::fabs(m.xnodes[static_cast<std::size_t>(k)] - x);
        if (best < 0 || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    // The nearest node is the one offered; an anchored one is not offered where it cannot go.
    if (best < 0 || (anchorsStay && static_cast<std::size_t>(best) < m.fixedx.size() && m.fixedx[static_cast<std::size_t>(best)]))
        return -1;
    pixels = std::fabs(map.xToPixel(m.xnodes[static_cast<std::size_t>(best)]) - map.xToPixel(x));
    return best;
}

int MeshEditor::NearestZNode(double z, double &pixels) const
{
    pixels = kNoNodePixels;
    const MeshModel &m = m_view->model();
    const int i = m_view->cursorcol;
    // The line depths are read across the cursor column: none before there is one.
    if (!map.zToPixel || i < 0 || i > m.lastcol || static_cast<std::size_t>(i) + 1 >= m.xnodes.size())
        return -1;
    const double x0 = m.xnodes[static_cast<std::size_t>(i)];
    const double x1 = m.xnodes[static_cast<std::size_t>(i) + 1];
    int best = -1;
    double bestDepth = 0, bestDistance = 0;
    for (int k = 0; k < static_cast<int>(m.znodes.size()); ++k) {
        // A horizontal line may slope across the column, so its depth is taken at the mouse's x.
        // With the column from 10 to 20, node depths 4 and 6 and cursorx at 15, the line is
        // compared at depth 5.
        const double depth = LinInterp(cursorx, x0, x1, m.NodeZ(i, k), m.NodeZ(i + 1, k));
        const double d = std::fabs(depth - z);
        if (best < 0 || d < bestDistance) {
            best = k;
            bestDepth = depth;
            bestDistance = d;
        }
    }
    if (best >= 0)
        pixels = std::fabs(map.zToPixel(bestDepth) - map.zToPixel(z));
    return best;
}

// Returns the index of the line under the mouse and writes kind when there is one. The nearer
// direction wins if it is less than 3 pixels away: dx 2 and dz 5 give the vertical line. Equal
// distances, as close to a crossing, give -1, since both comparisons are strict and neither line
// is preferred.
int MeshEditor::NodeUnderCursor(double x, double z, int &kind)
{
    double dx = kNoNodePixels, dz = kNoNodePixels;
    const int kx = NearestXNode(x, dx);
    const int kz = NearestZNode(z, dz);
    int found = -1;
    if (kx >= 0 && dx < dz && dx < kNodePickPixels) {
        kind = kXNode;
        found = kx;
    } else if (kz >= 0 && dz < dx && dz < kNodePickPixels) {
        kind = kZNode;
        found = kz;
    }
    const int mode = m_view->editmode;
    // setCursorShape leaves the node modes alone, so their shape is chosen here, where the line is
    // known. The range test relies on the add, remove and resize modes having neighbouring numbers
    // in that order.
    if (!model().passive && mode >= kModeAddLine && mode <= kModeResizeLine) {
        MeshCursor shape = MeshCursor::Arrow;
        if (found >= 0 && mode == kModeRemoveLine)
            shape = MeshCursor::Cross;
        else if (found >= 0 && kind == kXNode)
            shape = mode == kModeResizeLine ? MeshCursor::SplitH : MeshCursor::SizeWE;
        else if (found >= 0)
            shape = mode == kModeResizeLine ? MeshCursor::SplitV : MeshCursor::SizeNS;
        m_host->setCursorShape(shape);
    }
    return found;
}

void MeshEditor::setCursorShape(const MeshMouse &e)
{
    if (model().passive)
        return;
    if (e.zone != kZonePlot) {
        m_host->setCursorShape(MeshCursor::Arrow);
        return;
    }
    switch (m_view->editmode) {
    case kModeEdit: m_host->setCursorShape(MeshCursor::Cross); break;
    case kModeFreeSelect:
    case kModeWand:
    case kModeEllipse:
    case kModeRect: m_host->setCursorShape(MeshCursor::Hand); break;
    case kModeMove: m_host->setCursorShape(MeshCursor::SizeAll); break;
    default: break; // the node modes set theirs by the line under the mouse; mode 0 keeps it
    }
}

// --- the mouse -----------------------------------------------------------------------------------

void MeshEditor::track(const MeshMouse &e)
{
    const MeshModel &m = m_view->model();
    zone = e.zone;
    // std::clamp needs its lower bound first, and the ends are sorted because the code does not
    // rely on their order. A drag that leaves a range of 0 to 100 at x = 130 goes on at 100, while
    // zone still tells that the mouse is outside.
    cursorx = std::clamp(e.x, std::min(m.xmin, m.xmax), std::max(m.xmin, m.xmax));
    cursorz = std::clamp(e.z, std::min(m.ztop, m.zbottom), std::max(m.ztop, m.zbottom));
}

void MeshEditor::mouseDown(const MeshMouse &e)
{
    MeshModel &m = model();
    zone = e.zone;
    // Forgets a handle caught by an earlier press. layeredDown sets the state to 0 when this press
    // catches a boundary node, and mouseUp decides by it which way to finish.
    pickedlayerstate = -1;
    // The press acts on the cell under it, whether or not a move came first.
    if (m.lastcol > 0 && m.lastrow > 0 && !settings.mouseZoom && !m.passive) {
        track(e);
        int col = 0, row = 0;
        if (CellAt(cursorx, cursorz, col, row) && (col != m_view->cursorcol || row != m_view->cursorrow)) {
            // The host has to hear of the new cell here: the mouseMove call that ends the press
            // finds the cursor already on it and would report no change.
            const MeshCell from = cursorCell();
            m_view->cursorcol = col;
            m_view->cursorrow = row;
            m_view->cellvalue = m.CellValue(col, row);
            m_host->cursorCellMoved(from, {col, row});
        }
    }

    if (settings.layeredEditing && layeredDown(e))
        return;

    // Placed before the checks for an empty, zooming or passive mesh, so the zone menus open there
    // too. The state must be the right button alone, without a modifier key.
    if (!e.inPlotRect && e.state == kMouseRight) {
        m_host->requestZoneMenu(e.zone, e.px, e.py);
        return;
    }
    if (m.lastcol < 1 || m.lastrow < 1 || settings.mouseZoom || m.passive)
        return;
    mousestate = e.button;

    if (zone == kZonePlot) {
        if (m_host->boundaryDrawing()) {
            m_host->boundaryClick(cursorx, cursorz, e.button == kButtonRight);
            m_view->editmode = kModeNone;
            return;
        }
        // A reference into the view: assigning to mode changes the view's edit mode for the moves
        // that follow, and mouseUp brings back previousmode after a Ctrl gesture.
        int &mode = m_view->editmode;
        if (e.state & kMouseCtrl) {
            // A second press within the gesture keeps the mode to go back to.
            if (!tempmode)
                previousmode = mode;
            mode = kModeMove;
            tempmode = true;
        }
        // A second button pressed while a block is dragged leaves the drag as it is.
        if (mode == kModeMove && !busy) {
            if (!cursorSelected())
                return;
            busy = true;
            // The states are compared whole, so Ctrl with the right button copies the block and
            // Ctrl with the left one cuts it. Any other combination clears busy again, and the
            // moves that follow drag nothing.
            const bool copy = e.state == (kMouseCtrl | kMouseRight);
            const bool cut = e.state == (kMouseCtrl | kMouseLeft);
            if (copy || cut) {
                selstart = selend = cursorCell();
                const MeshCells cells = CopySelection(m, movedcells, cut, true);
                m_changed = true;
                if (!cells.empty())
                    m_host->redrawCells(cells);
            } else {
                busy = false;
            }
        }
        if (e.state == kMouseRight) {
            m_host->requestCellsMenu(cursorCell(), e.px, e.py);
            return;
        }
        if (mode == kModeResizeLine) {
            pickedindex = NodeUnderCursor(cursorx, cursorz, pickedkind);
            if (pickedindex >= 0)
                busy = true;
        }
        if (mode == kModeAddLine && e.state == kMouseLeft) {
            int kind = kXNode;
            if (NodeUnderCursor(cursorx, cursorz, kind) >= 0) {
                // Set even if the insertion is refused: busy keeps the mouseMove at the end of the
                // press from searching for a line again in the middle of the click.
                busy = true;
                // A click on a horizontal line puts a vertical one through it, and the reverse.
                const bool added = kind == kZNode
                    ? AddXNode(m, true, cursorx)
                    : AddZNodeAtCursor(m, true, cursorz, cursorx, m_view->cursorcol);
                if (added)
                    saveUndo();
            }
        }
        if (mode == kModeRemoveLine && e.state == kMouseLeft) {
            int kind = kXNode;
            const int k = NodeUnderCursor(cursorx, cursorz, kind);
            if (k >= 0) {
                busy = true;
                const bool removed = kind == kXNode ? RemoveXNode(m, k, true) : RemoveZNode(m, k, true);
                if (removed)
                    saveUndo();
            }
        }
        if (mode != kModeWand)
            wandvalue = -1.0;
        // Tests the left bit and not the whole state, so that Shift with the left button starts a
        // selection as well; mouseMove then turns Shift into the negative selection mode.
        if ((mode == kModeFreeSelect || mode == kModeRect || mode == kModeEllipse) && (e.state & kMouseLeft)) {
            busy = true;
            ClearFreeSelection();
            selstart = selend = cursorCell();
            if (mode == kModeFreeSelect)
                AddOutlinePoint(m_view->freeoutline, {m_view->cursorcol, m_view->cursorrow});
        }
        if (mode == kModeWand && e.state == kMouseLeft) {
            busy = true;
            // A wandvalue of -1 means that no wand tolerance is held, which is what a press with
            // another tool leaves behind. A press on a selected cell goes on with the held
            // tolerance, one elsewhere starts again from the setting.
            if (wandvalue == -1.0 || !cursorSelected())
                wandvalue = settings.wandpct;
            ClearFreeSelection();
            SelectRegion(m_view->cursorcol, m_view->cursorrow, cursorCell(), cursorCell(), wandvalue, kSelectWand);
        }
        if (mode == kModeEdit) {
            if (!cursorInMesh())
                return;
            busy = true;
            // A press on a selected cell changes the whole selection, one beside it that cell
            // alone. Ctrl does not get here, as it has switched the mode to moving above.
            const bool selected = cursorSelected();
            int kind = -1;
            if (e.state == kMouseLeft)
                kind = kWriteValue;
            else if (e.state == (kMouseShift | kMouseLeft))
                kind = kWriteRaise;
            else if (e.state == (kMouseShift | kMouseRight))
                kind = kWriteLower;
            if (kind >= 0) {
                if (selected)
                    ApplyToSelection(kind, settings.alterpct);
                else
                    WriteCell(m_view->cursorcol, m_view->cursorrow, kind, settings.alterpct);
            }
        }
    } else if (zone == kZoneColorBar && e.button == kButtonLeft) {
        // The colour bar supplies the value to paint with, and editing becomes the mode so that
        // the next press in the plot writes it.
        m_host->cursorValueFromBar(e.py);
        m_view->editmode = kModeEdit;
    }

    // The pressed cell gets the drag action of a move at once.
    mouseMove(e);
}

void MeshEditor::mouseMove(const MeshMouse &e)
{
    MeshModel &m = model();
    if (m.lastcol < 1 || m.lastrow < 1)
        return;
    track(e);
    m_host->cursorMoved();
    if (zone == kZonePlot && m_host->boundaryDrawing() && !m.passive) {
        m_host->boundaryRubberTo(cursorx, cursorz);
        return;
    }
    if (settings.mouseZoom || m.passive)
        return;
    setCursorShape(e);
    const MeshCell from = cursorCell();
    int col = 0, row = 0;
    if (CellAt(cursorx, cursorz, col, row) && (col != from.col || row != from.row)) {
        m_view->cursorcol = col;
        m_view->cursorrow = row;
        m_view->cellvalue = m.CellValue(col, row);
    }
    if (zone != kZonePlot)
        return;

    const int mode = m_view->editmode;
    if ((mode == kModeAddLine || mode == kModeRemoveLine || mode == kModeResizeLine) && !busy) {
        pickedindex = NodeUnderCursor(cursorx, cursorz, pickedkind);
    } else if (mode == kModeResizeLine && busy && pickedindex >= 0) {
        // Dragging a line can change the mesh extent or the deepest surface point. The copies show
        // after the move which of them did, and so how much has to be redrawn.
        const double xmin = m.xmin, xmax = m.xmax, ztop = m.ztop, zbottom = m.zbottom;
        const double relief = m.reliefdepth;
        const bool moved = pickedkind == kXNode
            ? MoveXNode(m, pickedindex, cursorx)
            : MoveZNode(m, pickedindex, cursorz, cursorx, m_view->cursorcol);
        if (moved) {
            m_changed = true;
            // A new deepest surface point shifts every node's depth: the whole picture follows.
            if (m.reliefdepth != relief && m.xmin == xmin && m.xmax == xmax && m.ztop == ztop
                && m.zbottom == zbottom)
                m_host->redrawModel();
            else
                m_host->nodeMoved(pickedkind, pickedindex);
        }
    }

    const MeshCell at = cursorCell();
    if (busy) {
        const bool shift = (e.state & kMouseShift) != 0;
        switch (mode) {
        case kModeMove:
            // Works once for each new cell and not for each mouse event. The shift is counted from
            // the fixed start: from selstart (3, 4) to selend (5, 4) the block stands two columns
            // to the right, however the mouse got there.
            if (at != selend) {
                selend = at;
                const MeshCells cells = MoveSelection(m, movedcells, selstart, selend);
                if (!cells.empty())
                    m_host->redrawCells(cells);
            }
            break;
        case kModeFreeSelect:
            AddOutlinePoint(m_view->freeoutline, {at.col, at.row});
            selend = at;
            SelectRegion(at.col, at.row, selstart, selend, 0, shift ? -kSelectFree : kSelectFree);
            break;
        case kModeRect:
            selend = at;
            SelectRegion(at.col, at.row, selstart, selend, 0, shift ? -kSelectRect : kSelectRect);
            break;
        case kModeEllipse:
            selend = at;
            SelectRegion(at.col, at.row, selstart, selend, 0, shift ? -kSelectEllipse : kSelectEllipse);
            break;
        case kModeEdit:
            // The button that began the stroke has to agree with the buttons held now. Selected
            // cells are left out of raising and lowering because the press has already changed the
            // whole selection, and the move that follows it would change the pressed cell once
            // more.
            if (mousestate == kButtonLeft) {
                if (e.state == kMouseLeft)
                    WriteCell(at.col, at.row, kWriteValue, settings.alterpct);
                else if (e.state == (kMouseShift | kMouseLeft) && !cursorSelected())
                    WriteCell(at.col, at.row, kWriteRaise, settings.alterpct);
            } else if (mousestate == kButtonRight) {
                if (e.state == (kMouseShift | kMouseRight) && !cursorSelected()) {
                    WriteCell(at.col, at.row, kWriteLower, settings.alterpct);
                } else if (e.state == kMouseRight && cursorInMesh()) {
                    // Dragging with the right button picks up the values it passes.
                    const double v = m.CellValue(at.col, at.row);
                    if (v != m_view->cursorvalue) {
                        m_view->cursorvalue = v;
                        m_host->cursorValueChanged();
                    }
                }
            }
            break;
        default: break;
        }
    }

    // Reported after the gesture has done its work, so the host sees the model with this step in
    // it.
    if (at != from)
        m_host->cursorCellMoved(from, at);
}

void MeshEditor::mouseUp(const MeshMouse &e)
{
    MeshModel &m = model();
    if (m.passive && pickedlayerstate == 0)
        return;
    zone = e.zone;
    if (pickedlayerstate == 0) {
        layeredUp();
        pickedlayerstate = -1;
    } else {
        pickedlayerstate = -1;
        finishGesture();
    }
    // Must come after finishGesture, which chooses its work by the edit mode: with the old mode
    // back too early, a block dragged with Ctrl would not be landed.
    if (tempmode) {
        m_view->editmode = previousmode;
        tempmode = false;
    }
    busy = false;
    m_changed = false;
}

void MeshEditor::finishGesture()
{
    // A gesture ends at the release wherever the mouse is: a moved block lands and what changed
    // gets its snapshot (outside the plot the block lands where it was last shown).
    if (!busy)
        return;
    MeshModel &m = model();
    switch (m_view->editmode) {
    case kModeMove: {
        if (zone == kZonePlot) {
            selend = cursorCell();
            MoveSelection(m, movedcells, selstart, selend);
        }
        // The order matters: the block is put down, the grids are flattened, the picture is
        // redrawn, and the snapshot comes last so that it holds the finished state.
        FlattenGrids(m); // fires OnAfterChangingParameter
        m_host->redrawModel();
        saveUndo();
        break;
    }
    case kModeEdit:
        if (m_changed) {
            afterChangingParameter();
            saveUndo();
        }
        break;
    case kModeResizeLine:
        if (m_changed) {
            if (m.OnChangingGrid)
                m.OnChangingGrid();
            saveUndo();
        }
        break;
    default: break;
    }
}

// --- the layered model ---------------------------------------------------------------------------

bool MeshEditor::layeredDown(const MeshMouse &e)
{
    MeshModel &m = model();
    LayerHandle h;
    if (!m_view->PickLayerNode(e.px, e.py, settings.layerKind, map, h))
        return false;
    if (e.state & kMouseShift)
        return false;
    // Boundary nodes (kind 0) are not for the right button and parameter labels (kind 1) not for
    // the left. Such a press returns false and goes on to the ordinary handling in mouseDown.
    if ((h.kind == 0 && e.button == kButtonRight) || (h.kind == 1 && e.button == kButtonLeft))
        return false;
    if (h.layer < 0 || static_cast<std::size_t>(h.layer) >= m.layers.size())
        return false;
    layer &l = m.layers[static_cast<std::size_t>(h.layer)];
    const bool ctrl = (e.state & kMouseCtrl) != 0;
    const auto node = static_cast<std::size_t>(h.node);

    if (h.kind == 1) {
        const int kind = std::clamp(settings.layerKind, 0, kLayerParamKinds - 1);
        arofdoubleM &values = l.params[static_cast<std::size_t>(kind)];
        if (node >= values.size())
            return true;
        if (ctrl) {
            arofboolM &fixed = l.paramfixed[static_cast<std::size_t>(kind)];
            // The flags may be fewer than the values, and a missing flag counts as not fixed. The
            // list has to grow before the toggle, which would otherwise index past its end.
            if (fixed.size() < values.size())
                fixed.resize(values.size(), false);
            fixed[node] = !fixed[node];
        } else {
            const std::string shown = ValueToStr(values[node], 0, true);
            std::string answer;
            if (!m_host->askLayerParameter(shown, answer) || answer == shown)
                return true; // cancelled or left as shown: the node keeps its exact value
            const double v = StrToValue(answer);
            if (!isValid(v))
                return true; // not a number: the node keeps its value
            values[node] = v;
        }
        m_host->layersChanged();
        saveUndo();
        return true;
    }

    if (ctrl) {
        if (l.boundaryfixed.size() < l.boundary.size())
            l.boundaryfixed.resize(l.boundary.size(), false);
        if (node < l.boundaryfixed.size()) {
            l.boundaryfixed[node] = !l.boundaryfixed[node];
            m_host->layersChanged();
            saveUndo();
        }
        return true;
    }
    // The press just remembers the handle. The model stays as it is until the release, when
    // layeredUp takes the depth from cursorz.
    pickedlayerstate = 0;
    pickedlayer = h.layer;
    pickednode = h.node;
    return true;
}

// Drops the caught boundary node at the mouse's depth and keeps its x. All tests come before the
// one assignment, so a refused drop returns false with the boundary unchanged.
bool MeshEditor::layeredUp()
{
    MeshModel &m = model();
    const int L = pickedlayer;
    const int n = static_cast<int>(m.layers.size());
    if (L < 1 || L >= n)
        return false;
    arofcomplexM &boundary = m.layers[static_cast<std::size_t>(L)].boundary;
    if (pickednode < 0 || static_cast<std::size_t>(pickednode) >= boundary.size())
        return false;
    const auto node = static_cast<std::size_t>(pickednode);
    const double x = boundary[node].re;
    const double z = cursorz;
    // The node stays between the boundaries over and under it, each read at the node's place
    // (neighbouring boundaries may have other node counts).
    double upper;
    // The first boundary below the surface is tried out on a copy and checked at every x node.
    // Moving one node tilts the stretches on both sides of it, so the line could rise above the
    // relief away from the node itself.
    if (L == 1) {
        upper = m.ReliefDepthAt(x);
        arofcomplexM moved = boundary;
        moved[node].im = z;
        for (std::size_t i = 0; i < m.xnodes.size(); ++i) {
            const double surface = i < m.relief.size() ? m.relief[i] : 0.0;
            if (InterpPoints(moved, m.xnodes[i]) < surface)
                return false;
        }
    } else {
        upper = InterpPoints(m.layers[static_cast<std::size_t>(L) - 1].boundary, x);
    }
    const double lower = L == n - 1 ? m.zbottom : InterpPoints(m.layers[static_cast<std::size_t>(L) + 1].boundary, x);
    // Depth grows downwards and both limits are excluded: between 2 and 8 a drop at 5 is taken and
    // one at 8 refused, which keeps the layers from shrinking to nothing at the node. Written as a
    // negation, the test also refuses a depth that is not a number.
    if (!(upper < z && z < lower))
        return false;
    boundary[node].im = z;
    m_host->layersChanged();
    saveUndo();
    return true;
}

} // namespace kestrane
