#pragma once
// The mouse editing of the mesh chart as a state machine over plain mouse events: painting cell
// values, raising and lowering them, selecting by outline, rectangle, ellipse and magic wand,
// moving or copying the selection (Ctrl turns any mode into moving for one gesture), inserting,
// removing and dragging mesh node lines, and, in the layered mode, moving layer boundary nodes and
// setting layer parameters. Headless: the chart widget turns its Qt events into MeshMouse values
// and does what the editor asks through a MeshEditorHost; tests drive it without a window.
//
// The editor works on a MeshView (edit mode, cursor cell, cursor value, outline) and its model.
// Each gesture that changed the model ends with one undo snapshot.

#include <functional>
#include <string>

#include "charts/core/mesh_view.h"
#include "survey/mesh_editing.h"

namespace kestrane {

// Held keys and buttons of a mouse event.
inline constexpr unsigned kMouseShift = 1u;
inline constexpr unsigned kMouseCtrl = 2u;
inline constexpr unsigned kMouseAlt = 4u;
inline constexpr unsigned kMouseLeft = 8u;
inline constexpr unsigned kMouseRight = 16u;
inline constexpr unsigned kMouseMiddle = 32u;

// Buttons of a press or release.
inline constexpr int kButtonLeft = 0;
inline constexpr int kButtonRight = 1;
inline constexpr int kButtonMiddle = 2;

// Areas of the chart (the chart decides which one a pixel lies in).
inline constexpr int kZoneNone = 0;
inline constexpr int kZonePlot = 1;      // over the model picture inside the plot
inline constexpr int kZoneLeft = 2;      // left of the plot
inline constexpr int kZoneBelow = 3;     // below the plot
inline constexpr int kZoneColorBar = 4;
inline constexpr int kZoneAbove = 5;

// Edit modes.
inline constexpr int kModeNone = 0; // after a boundary point was added: gestures do nothing
inline constexpr int kModeEdit = 1;
inline constexpr int kModeFreeSelect = 2;
inline constexpr int kModeWand = 3;
inline constexpr int kModeEllipse = 4;
inline constexpr int kModeRect = 5;
inline constexpr int kModeMove = 6;
inline constexpr int kModeAddLine = 7;
inline constexpr int kModeRemoveLine = 8;
inline constexpr int kModeResizeLine = 9;

// Kinds of a node line.
inline constexpr int kXNode = 0; // a vertical line
inline constexpr int kZNode = 1; // a horizontal line

struct MeshMouse {
    int button = kButtonLeft; // the pressed or released button (unused by moves)
    unsigned state = 0;       // held keys and buttons, kMouse... flags
    double px = 0, py = 0;    // chart pixels
    double x = 0, z = 0;      // model position under the pixel, not limited to the mesh
    int zone = kZoneNone;
    bool inPlotRect = false;  // inside the chart's plot rectangle
};

enum class MeshCursor { Arrow, Cross, Hand, SizeAll, SizeWE, SizeNS, SplitH, SplitV };

// What the editor asks of the chart that shows the model.
class MeshEditorHost
{
public:
    virtual ~MeshEditorHost() = default;
    // Cells whose value or flags changed, to be drawn again.
    virtual void redrawCells(const MeshCells &cells) { }
    // The whole model picture drawn again.
    virtual void redrawModel() { }
    // Node line k of the kind moved; the picture around it must be drawn again.
    virtual void nodeMoved(int kind, int k) { }
    // The cursor cell moved: its outline leaves `from` (which may be outside the mesh) for `to`.
    virtual void cursorCellMoved(MeshCell from, MeshCell to) { }
    // The cursor value changed (its mark beside the colour bar).
    virtual void cursorValueChanged() { }
    // A left click on the colour bar at pixel row py.
    virtual void cursorValueFromBar(double py) { }
    virtual void setCursorShape(MeshCursor shape) { }
    // Every mouse move over the chart.
    virtual void cursorMoved() { }
    // A right click on the cells: the cells menu at the pixel.
    virtual void requestCellsMenu(MeshCell cell, double px, double py) { }
    // A right click outside the plot: the menu of that zone.
    virtual void requestZoneMenu(int zone, double px, double py) { }
    // Boundary drawing of the window: while it is on, clicks on the cells add boundary points.
    virtual bool boundaryDrawing() const { return false; }
    virtual void boundaryClick(double x, double z, bool rightButton) { }
    virtual void boundaryRubberTo(double x, double z) { }
    // The layered model changed.
    virtual void layersChanged() { }
    // "Set parameter": a line of text starting from the shown value; false when cancelled.
    virtual bool askLayerParameter(const std::string &value, std::string &answer) { return false; }
};

// What the chart's settings and the window decide for the editor.
struct MeshEditorSettings {
    double wandpct = 10;  // magic-wand tolerance, percent of the colour range
    double alterpct = 10; // step of the raise and lower writes, percent
    // Layer handles are edited: the layered model is shown smooth, its "Edit mode" is on and the
    // chart is the window's own.
    bool layeredEditing = false;
    int layerKind = 0;       // parameter kind of the layered-model dialog
    bool mouseZoom = false;  // the chart's mouse zooming is on: no editing
};

class MeshEditor
{
public:
    MeshEditor(MeshView &view, MeshEditorHost &host);

    MeshView &view() { return *m_view; }
    MeshModel &model() { return m_view->model(); }

    MeshEditorSettings settings;
    PixelMap map;                  // model positions to chart pixels
    ValueDifferenceFn difference;  // the colour scale's difference of two values, percent

    // --- interaction state ------------------------------------------------------------------
    int previousmode = kModeEdit;
    bool tempmode = false;
    bool busy = false;
    int zone = kZoneNone;
    double cursorx = 0, cursorz = 0;
    int mousestate = kButtonLeft;
    int pickedkind = kXNode;
    int pickedindex = -1;
    double wandvalue = -1.0;
    int pickedlayerstate = -1; // -1 none, 0 a boundary node, 1 a parameter node
    int pickedlayer = 0, pickednode = 0;
    MeshCell selstart, selend;
    MovedCells movedcells;

    // --- mouse -----------------------------------------------------------------------------
    void mouseDown(const MeshMouse &e);
    void mouseMove(const MeshMouse &e);
    void mouseUp(const MeshMouse &e);

    // --- operations the menus and keys share -----------------------------------------------
    // The cell under (x, z) while the mouse is over the plot.
    bool CellAt(double x, double z, int &col, int &row) const;
    // A cell write of the cursor value (kind 0) or a raise or lower by percent; the cell is
    // drawn again when it changed.
    bool WriteCell(int col, int row, int kind, double percent);
    void ApplyToSelection(int kind, double percent);
    // A region selection from (col, row) (mesh_editing.h); lifted cells are dropped first.
    void SelectRegion(int col, int row, MeshCell first, MeshCell second, double tolerance, int mode);
    void ClearFreeSelection() { m_view->freeoutline.clear(); }
    // The outline emptied and every selected cell unselected and drawn again.
    void RemoveSelection();

    // --- node lines under the mouse ---------------------------------------------------------
    // The nearest node and its distance in pixels; -1 when none is offered (in modes 8 and 9
    // anchored X nodes are not; Z nodes need a cursor cell).
    int NearestXNode(double x, double &pixels) const;
    int NearestZNode(double z, double &pixels) const;
    // The node line within 3 pixels (kind kXNode or kZNode), -1 for none; sets the cursor of
    // modes 7 to 9.
    int NodeUnderCursor(double x, double z, int &kind);

private:
    void track(const MeshMouse &e);
    void setCursorShape(const MeshMouse &e);
    bool cursorInMesh() const;
    bool cursorSelected() const;
    MeshCell cursorCell() const { return {m_view->cursorcol, m_view->cursorrow}; }
    bool layeredDown(const MeshMouse &e);
    bool layeredUp();
    void finishGesture();
    void saveUndo();
    void afterChangingParameter();

    MeshView *m_view;
    MeshEditorHost *m_host;
    bool m_changed = false; // the present gesture changed the model
};

} // namespace kestrane
