// The mesh section's mouse: Qt events become the editor's plain events, and the editor's requests
// become partial redraws, cursor shapes and the chart's signals.

#include <QMouseEvent>

#include <cmath>

#include "charts/questions.h"
#include "charts/section2d/mesh_section.h"

namespace kestrane {

// Returns the zone under a widget pixel by testing the zones in a fixed order. A pixel in the plot
// but above the model picture's top edge fails the first four tests and becomes kZoneAbove, while
// one in the plot to the right of the picture ends as kZoneNone.
int TTModelSection2d::ZoneAt(int x, int y) const
{
    const QRectF P = data().layout().plotRect;
    // The cells lie where the model picture and the plot overlap.
    const QRectF area = P.intersected(modelimage->screenRect(data().bottomAxis(), data().leftAxis()).normalized());
    // The left edge is exclusive and the other three are inclusive, so a pixel exactly on
    // area.left() is not a cell.
    if (!area.isEmpty() && x > area.left() && x <= area.right() && y >= area.top() && y <= area.bottom())
        return kZonePlot;
    if (x < P.left() && y >= P.top() && y <= P.bottom())
        return kZoneLeft;
    if (x >= P.left() && x <= P.right() && y > P.bottom())
        return kZoneBelow;
    const double bar = P.right() + bargap;
    if (showcolorbar && x >= bar && x <= bar + barwidth && y >= P.top() && y <= P.bottom())
        return kZoneColorBar;
    // This test has no x limits, so it must stay last: it takes whatever lies above the cells and
    // was not claimed before, corners included. With an empty overlap the plot's own top is the
    // limit.
    if (y < (area.isEmpty() ? P.top() : area.top()))
        return kZoneAbove;
    return kZoneNone;
}

MeshMouse TTModelSection2d::editorMouse(const QMouseEvent &event) const
{
    MeshMouse e;
    // Qt reports no button for a move event, so moves arrive here as kButtonLeft. The buttons
    // really held are in the state flags below, and on a release those flags no longer include the
    // released button.
    switch (event.button()) {
    case Qt::RightButton: e.button = kButtonRight; break;
    case Qt::MiddleButton: e.button = kButtonMiddle; break;
    default: e.button = kButtonLeft; break;
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    const Qt::MouseButtons buttons = event.buttons();
    e.state = (mods.testFlag(Qt::ShiftModifier) ? kMouseShift : 0u)
        | (mods.testFlag(Qt::ControlModifier) ? kMouseCtrl : 0u)
        | (mods.testFlag(Qt::AltModifier) ? kMouseAlt : 0u)
        | (buttons.testFlag(Qt::LeftButton) ? kMouseLeft : 0u)
        | (buttons.testFlag(Qt::RightButton) ? kMouseRight : 0u)
        | (buttons.testFlag(Qt::MiddleButton) ? kMouseMiddle : 0u);
    const QPointF pos = event.position();
    e.px = pos.x();
    e.py = pos.y();
    e.x = PixelToX(e.px);
    e.z = PixelToZ(e.py);
    // Flooring gives the pixel that holds the position: 12.7 becomes 12 and -0.3 becomes -1, where
    // a plain cast would give 0.
    e.zone = ZoneAt(int(std::floor(e.px)), int(std::floor(e.py)));
    // This covers the whole plot rectangle, so it can be true while the zone is not kZonePlot,
    // when the model fills only part of the plot.
    e.inPlotRect = data().layout().plotRect.contains(pos);
    return e;
}

// Copies the chart's current settings into the editor. It runs before each mouse event and before
// the menu and key commands that call the editor, so changes made between events take effect at
// the next one.
void TTModelSection2d::prepareEditor()
{
    MeshEditorSettings &s = m_editor.settings;
    s.wandpct = wandpct;
    s.alterpct = alterpct;
    s.layeredEditing = m_model->layered && smoothmode && layeredview.editMarks && !m_view.standalone;
    s.layerKind = layeredview.shownKind;
    s.mouseZoom = AllowZoom;
    // The maps look up the axis at each call, so a zoom in the middle of a drag is followed. They
    // capture this and must not outlive the chart.
    m_editor.map.xToPixel = [this](double x) { return data().bottomAxis().valueToPixel(x); };
    m_editor.map.zToPixel = [this](double z) { return data().leftAxis().valueToPixel(z); };
    m_editor.difference = [this](double a, double b) { return ValueDifference(a, b); };
}

void TTModelSection2d::mousePressEvent(QMouseEvent *event)
{
    plot::Chart::mousePressEvent(event);
    prepareEditor();
    const QPointF pos = event->position();
    // Stores the zone in the editor as well as setting the tooltip, so it comes before mouseDown.
    ZoneHint(int(std::floor(pos.x())), int(std::floor(pos.y())));
    m_editor.mouseDown(editorMouse(*event));
    // Requests made during mouseDown may only have raised m_smoothDirty and m_readoutPending.
    // These two calls carry them out once, picture first and readout second.
    finishSmoothEdit();
    finishEvent();
}

void TTModelSection2d::mouseMoveEvent(QMouseEvent *event)
{
    plot::Chart::mouseMoveEvent(event);
    prepareEditor();
    const QPointF pos = event->position();
    ZoneHint(int(std::floor(pos.x())), int(std::floor(pos.y())));
    m_editor.mouseMove(editorMouse(*event));
    finishSmoothEdit();
    finishEvent();
}

void TTModelSection2d::finishEvent()
{
    // The readout follows the cursor cell the event left, then the window shows it.
    if (!m_readoutPending)
        return;
    m_readoutPending = false;
    UpdateReadout();
    Q_EMIT cursorMove();
}

void TTModelSection2d::mouseReleaseEvent(QMouseEvent *event)
{
    plot::Chart::mouseReleaseEvent(event);
    prepareEditor();
    // No ZoneHint here: the editor keeps the zone of the last press or move.
    m_editor.mouseUp(editorMouse(*event));
    finishSmoothEdit();
    finishEvent();
}

void TTModelSection2d::finishSmoothEdit()
{
    // The smooth picture cannot be patched cell by cell: it is rendered once after the event.
    if (!m_smoothDirty)
        return;
    m_smoothDirty = false;
    RenderSmooth();
    update();
}

// --- the editor's requests ---------------------------------------------------------------------

void TTModelSection2d::redrawCells(const MeshCells &cells)
{
    // Only a flag is raised here, so code that calls the editor outside the mouse handlers has to
    // call finishSmoothEdit itself.
    if (smoothmode || m_model->layered) {
        m_smoothDirty = true;
        return;
    }
    for (const MeshCell &c : cells)
        RedrawCell(c.col, c.row);
}

void TTModelSection2d::redrawModel()
{
    DrawModel();
}

void TTModelSection2d::nodeMoved(int kind, int k)
{
    // With five nodes last is 4: nodes 0 and 4 are the model's edges, nodes 1 to 3 only shift a
    // border between neighbouring cells.
    const int last = kind == kXNode ? int(m_model->xnodes.size()) - 1 : int(m_model->znodes.size()) - 1;
    if (k <= 0 || k >= last) {
        // The model's edge moved: the picture covers the new extent while the axes keep theirs.
        modelimage->setArea(m_model->xmin, m_model->ztop, m_model->xmax, m_model->zbottom);
        ChartResize();
        return;
    }
    if (smoothmode || m_model->layered) {
        m_smoothDirty = true;
        return;
    }
    if (kind == kXNode)
        RedrawColumns(k);
    else
        RedrawRows(k);
}

void TTModelSection2d::cursorCellMoved(MeshCell from, MeshCell to)
{
    EraseCursorCell(from.col, from.row);
    DrawCursorCell(to.col, to.row);
}

void TTModelSection2d::cursorValueChanged()
{
    update();
}

void TTModelSection2d::cursorValueFromBar(double py)
{
    CursorValueFromBar(int(std::floor(py)));
}

void TTModelSection2d::setCursorShape(MeshCursor shape)
{
    // Over an axis the chart's own hand cursor offers the axis settings.
    if (MouseOverAxis)
        return;
    Qt::CursorShape q = Qt::ArrowCursor;
    switch (shape) {
    case MeshCursor::Arrow: q = Qt::ArrowCursor; break;
    case MeshCursor::Cross: q = Qt::CrossCursor; break;
    case MeshCursor::Hand: q = Qt::PointingHandCursor; break;
    case MeshCursor::SizeAll: q = Qt::SizeAllCursor; break;
    case MeshCursor::SizeWE: q = Qt::SizeHorCursor; break;
    case MeshCursor::SizeNS: q = Qt::SizeVerCursor; break;
    case MeshCursor::SplitH: q = Qt::SplitHCursor; break;
    case MeshCursor::SplitV: q = Qt::SplitVCursor; break;
    }
    // Moves repeat the same request many times, so the widget's cursor is set only when the shape
    // differs.
    if (cursor().shape() != q)
        setCursor(q);
}

void TTModelSection2d::cursorMoved()
{
    // However often the editor reports a move within one event, finishEvent updates the readout
    // and emits cursorMove once.
    m_readoutPending = true;
}

void TTModelSection2d::requestCellsMenu(MeshCell cell, double px, double py)
{
    // The menu is popped at a screen position, hence the mapping from widget to global
    // coordinates.
    Q_EMIT cellsMenuRequested(cell.col, cell.row, mapToGlobal(QPoint(int(px), int(py))));
}

void TTModelSection2d::requestZoneMenu(int zone, double px, double py)
{
    Q_EMIT zoneMenuRequested(zone, mapToGlobal(QPoint(int(px), int(py))));
}

void TTModelSection2d::boundaryClick(double x, double z, bool rightButton)
{
    Q_EMIT boundaryClicked(x, z, rightButton);
}

void TTModelSection2d::boundaryRubberTo(double x, double z)
{
    Q_EMIT boundaryRubber(x, z);
}

void TTModelSection2d::layersChanged()
{
    Redraw();
}

// Returns true only when the user confirmed. Without a question service answer is untouched, but
// after a cancel it has been overwritten, so callers must test the result before using it.
bool TTModelSection2d::askLayerParameter(const std::string &value, std::string &answer)
{
    if (m_questions == nullptr)
        return false;
    bool ok = false;
    const QString text = m_questions->inputText(tr("Set parameter"), QString(), QString::fromStdString(value), &ok);
    answer = text.toStdString();
    return ok;
}

} // namespace kestrane
