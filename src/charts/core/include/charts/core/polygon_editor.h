#pragma once
// The editing tools of the polygon chart, without a window: every mouse move and button press
// over the chart is one event (in model units) of a state machine that draws rubber bands and
// highlights while the user points and runs the topology operations when an edit is completed.
// A right click completes an edit; the chart then commits it (edit copy, undo snapshot, model
// change). The chart widget owns one editor and forwards its mouse events; tests drive one with
// an affine pixel map and no widget.
//
// Tool codes: -1 none; 0 add polygon; 1 add sub-polygon; 2 divide polygon; 3 couple nodes;
// 4 delete node; 5 move node; 6 uncouple nodes; 7 add node; 8 delete sub-polygon; 9 uncouple
// sub-polygon; 10 move polygon; 11 move sub-polygon; 199 add an inner ring (entered from 0);
// 1001 add line; 1002 delete line vertex; 1003 move line vertex; 1004 add line vertex;
// 1005 delete line; 1006 polygon from two lines; 1007 polygon between two lines; 1008 move line.

#include <functional>
#include <optional>
#include <string>

#include "charts/core/polygon_view.h"
#include "survey/polygon/polygon_geometry.h"
#include "survey/polygon/polygon_section.h"

namespace kestrane {

inline constexpr int ToolNone = -1;
inline constexpr int ToolAddPolygon = 0;
inline constexpr int ToolAddSubPolygon = 1;
inline constexpr int ToolDividePolygon = 2;
inline constexpr int ToolCoupleNodes = 3;
inline constexpr int ToolDeleteNode = 4;
inline constexpr int ToolMoveNode = 5;
inline constexpr int ToolUncoupleNodes = 6;
inline constexpr int ToolAddNode = 7;
inline constexpr int ToolDeleteSubPolygon = 8;
inline constexpr int ToolUncoupleSubPolygon = 9;
inline constexpr int ToolMovePolygon = 10;
inline constexpr int ToolMoveSubPolygon = 11;
inline constexpr int ToolAddInnerRing = 199;
inline constexpr int ToolAddLine = 1001;
inline constexpr int ToolDeleteLineVertex = 1002;
inline constexpr int ToolMoveLineVertex = 1003;
inline constexpr int ToolAddLineVertex = 1004;
inline constexpr int ToolDeleteLine = 1005;
inline constexpr int ToolPolygonFromLines = 1006;
inline constexpr int ToolPolygonBetweenLines = 1007;
inline constexpr int ToolMoveLine = 1008;

enum class PolygonCursor { Arrow, Hand, Cross };

// What the editor asks of the chart that draws the model. Every member does nothing by default,
// so that a test runs the editor on the model alone.
class PolygonEditorHost
{
public:
    virtual ~PolygonEditorHost() = default;
    virtual void RebuildShapes() { }
    virtual void AddShape(int /*group*/, int /*sub*/) { }
    virtual void UpdateShapes(const arofintM & /*groups*/, const arofintM & /*subs*/,
                              const arofintM & /*shapes*/)
    { }
    // Shape ids to shape indices; the group and sub-polygon lists keep the entries that have one.
    virtual void ShapesOfIds(const arofintM & /*ids*/, arofintM &groups, arofintM &subs,
                             arofintM &shapes) const
    {
        groups.clear();
        subs.clear();
        shapes.clear();
    }
    virtual void MoveShapesToFront(arofintM & /*shapes*/) { }
    // The border colour of a shape; nothing for an index that names none.
    virtual std::optional<int> ShapeBorderColour(int /*shape*/) const { return std::nullopt; }
    virtual void SetShapeBorder(int /*shape*/, int /*colour*/, std::optional<int> /*width*/) { }
    // The newest sub-polygon of the group, just cut from the frame, is shown hatched in black
    // while the user is asked whether it is the side meant.
    virtual void MarkFrameCut(int /*group*/, int /*sub*/) { }
    // "Correct polygon geometry?" with Yes and No: anything but No accepts.
    virtual bool AskCorrectGeometry() { return true; }
    // A drawn line was appended (its series is made and its look taken).
    virtual void LineAdded(int /*index*/) { }
    // Drawn line `index` is about to go: its series goes first.
    virtual void LineRemoving(int /*index*/) { }
    // Vertices of drawn lines changed: their series follow.
    virtual void LinesChanged() { }
    // A completed edit was committed.
    virtual void ModelChanged() { }
};

// The texts of the node dialog.
struct NodeDialogFields {
    std::string x, z, radius;
    bool fixed = false;
};

class PolygonEditor
{
public:
    PolygonEditor(PolygonSection &model, PolygonView &view, const PolyPixelConversion &px,
                  PolygonEditorHost &host);

    // The three helper series: the points drawn, the rubber band and the highlight.
    arofcomplexM drawseries, rubberseries, hiliteseries;
    PolygonCursor cursor = PolygonCursor::Arrow;

    // The vertical axis's display offset and factor: the node dialog shows depths through them.
    double depthOffset = 0.0, depthFactor = 1.0;
    // The mesh chart's cursor value and its value range; nothing without a mesh chart. The quick
    // value (Ctrl+left click on a polygon) takes it only within the range, ends included.
    struct CursorValue {
        double value = 0.0, minimum = 0.0, maximum = 0.0;
    };
    std::function<std::optional<CursorValue>()> quickValue;
    // The active method: 0 gravity (density slot), 1 magnetics (susceptibility slot).
    std::function<int()> activeMethod;
    // Shows the node dialog filled with the fields; true on OK, with the fields as edited.
    std::function<bool(NodeDialogFields &)> nodeDialog;

    // One event: kind 0 button down, 1 move; button 0 left, 1 right. True when a right press
    // completed an edit that is to be committed.
    bool ToolEvent(int tool, int kind, double x, double z, int button);
    // A button press at the cursor point, after the chart has filtered out Shift and zooming.
    // Runs the quick value (Ctrl+left), the quick node dialog (Ctrl+right on a node) or the tool,
    // and commits a completed edit. True when something was committed.
    bool MouseDown(int button, bool ctrl);
    // Commits the model as it stands: edit copy, undo snapshot, clean edit state, model change.
    void Commit();

    // After the tool changed: an unfinished edit is dropped and the edit state is clean.
    void ResetTool();
    // Clears the edit state without touching the model; the ring tool that a first press inside
    // a body made of "Add polygon" gives way to "Add polygon" again.
    void ClearEditState();

    // The node dialog's texts applied to node n: false, and nothing changed, when a field is
    // not a number or the node does not exist.
    bool ApplyNodeFields(int n, const NodeDialogFields &f);
    NodeDialogFields NodeFields(int n) const;

    // Composite operations on the model.
    bool AddPolygonOp(const arofcomplexM &points);
    bool AddSubPolygonOp(int a, int b, int group, const arofcomplexM &points);
    bool DividePolygonOp(int a, int b, int group);
    bool SplitByPolyline(int group, int sub, const arofcomplexM &points, int b, int a);
    // False, and nothing changed, when the ring or the slit to n would cross an edge or enclose
    // a node of the model.
    bool AddInnerRing(int group, int sub, arofcomplexM ring, int n);
    bool CoupleNodesOp(int a, int target, double x, double z);
    bool DeleteNodeOp(int node, int group);
    bool UncoupleNodeOp(int node, int group);
    bool InsertNodeOp(int a, int b, int group, complexM p);
    bool DeleteSubPolygonOp(int sub, int group);
    bool UncoupleSubPolygonOp(int sub, int group);
    bool CheckGroupOp(const arofintM &moved, int group, int mode);
    bool PolygonFromTwoLines(int p, int q);
    bool PolygonBetweenTwoLines(int p, int q);

private:
    bool addPolygon(int kind, complexM p, int button);
    bool addSubPolygon(int kind, complexM p, int button);
    bool dividePolygon(int kind, complexM p, int button);
    bool coupleNodes(int kind, complexM p, int button, bool &ended);
    bool deleteOrUncoupleNode(int tool, int kind, complexM p);
    bool moveNode(int kind, complexM p, int button);
    bool addNode(int kind, complexM p, int button);
    bool subPolygonTool(int tool, int kind, complexM p, int button);
    bool movePolygon(int tool, int kind, complexM p, int button);
    bool addInnerRing(int kind, complexM p, int button);
    bool lineTool(int tool, int kind, complexM p, int button);
    void sharedHover(int tool, complexM p);
    void restoreRedBorders();
    void restoreCopy();
    bool inBox(complexM p) const;
    complexM nodeAt(int n) const;
    bool validNode(int n) const;
    void highlightNode(int n);
    void highlightNodeAndCursor(int n, complexM p);
    void highlightEdge(int a, int b);
    void selectShapesOfNodes(const arofintM &nodes, int group);
    double lineVertexPixels(int line, int vertex, complexM p) const;
    // A press within the node pick distance of the first or the last corner drawn so far.
    bool onDrawnEndCorner(complexM p) const;

    PolygonSection &m_model;
    PolygonView &m_view;
    const PolyPixelConversion &m_px;
    PolygonEditorHost &m_host;
    int m_edgeA = -1, m_edgeB = -1; // the edge the divide tool started on
};

} // namespace kestrane
