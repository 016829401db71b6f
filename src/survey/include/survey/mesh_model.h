#pragma once
// The cell mesh that follows the topography, with its value grids, masks, limits, relief, layered
// model and undo ring: the data and every operation on it. The main window's state owns the
// active line's model; the mesh chart shows it through a display (charts/core's MeshView) that
// keeps the colour range and the cursor; the engine and the file readers work on it without a
// window. Arrays are public: the engine, the line switch and the readers read and write them
// directly.
//
// Threads: everything changes on the GUI thread only. NodeZ, ReliefZ and FlatDepth are const,
// keep no cache and may be called from many worker threads while nothing writes the mesh.

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/undo_ring.h"
#include "survey/layers.h"

namespace kestrane {

// Bounds of every cell value, half-space value and colour range of the mesh, per method (density
// for gravity, susceptibility for magnetics), with each method's default colour range beside them.
struct MethodValueLimits {
    complexM bounds;      // (low, high)
    complexM colourRange; // (low, high) a section starts with
};

struct ValueLimits {
    // Indexed by method: 0 gravity, 1 magnetics.
    std::array<MethodValueLimits, 2> table{{{{-10.0, 10.0}, {-5.0, 5.0}},
                                            {{-1000.0, 1000.0}, {-50.0, 50.0}}}};
    int method = 0; // the method whose bounds apply

    const MethodValueLimits &of(int m) const { return table[m == 1 ? 1 : 0]; }
    const MethodValueLimits &active() const { return of(method); }
    // Limits v to the active bounds.
    void clamp(double &v) const;
};

// ---------------------------------------------------------------------------------------------
// Node depth following the relief, as pure functions of explicit inputs.

// Chart depth of the flat depth z at a place whose surface lies r below the highest relief point.
// R is the largest relief depth, zlast the deepest Z node and f the topography coefficient:
// min(R + z, r + z * (1 + f * (R - r) / zlast)). A zero zlast (a mesh of one flat layer of nodes)
// has no stretch to scale by, so the depth is then min(R + z, r + z).
double ReliefFollowingDepth(double z, double r, double R, double zlast, double f);

// Inverse of ReliefFollowingDepth along one place: the flat depth whose chart depth is d.
double FlatDepthOf(double d, double r, double R, double zlast, double f);

// The inputs of the node-depth rule, borrowed from a mesh (or from a copy of its lists).
struct NodeDepthInputs {
    std::span<const double> znodes;
    std::span<const double> relief; // per X node; read only when reliefon
    double reliefdepth = 0.0;
    double topocoef = 1.0;
    bool reliefon = false;
    // The deepest Z node used in place of znodes.back(), both as that node's depth and as the
    // scale of the stretch; kMissing keeps the list's own. The sensitivity build lowers it for
    // the infinite edges without touching the mesh.
    double deepestz = kMissing;
};

// Chart depth of mesh node (X node i, Z node j).
double NodeDepth(const NodeDepthInputs &in, int i, int j);

// ---------------------------------------------------------------------------------------------
// Undo ring of the mesh: one snapshot of the whole model state.

struct undounit {
    arofdoubleM xnodes;
    arofdoubleM znodes;
    double ztop = 0.0, zbottom = 0.0, xmax = 0.0;
    double xextent = 0.0, zextent = 0.0;
    double minvalue = 0.0, maxvalue = 0.0;
    std::vector<ararofdoubleM> grids;
    ararofboolM selected;
    ararofboolM fixedcells;
    ararofcomplexM limits;
    int scaletype = 0;
    double logprecision = 0.0;
    arofdoubleM reliefx;
    arofdoubleM reliefz;
    int lastcol = -1, lastrow = -1;
    double cellvalue = 0.0;
    arofdoubleM relief;
    arofboolM fixedx;
    arofboolM fixedz;
    alayers layers;
};

inline constexpr int kMeshUndoSlots = 30;
using undo = UndoRing<undounit, kMeshUndoSlots>;

// ---------------------------------------------------------------------------------------------

// What a display keeps beside the model it shows (colour range, cursor, outline): the model tells
// it of a new mesh and lets it put its part into and take it from every undo snapshot.
class MeshDisplay
{
public:
    virtual ~MeshDisplay() = default;
    // A new mesh is being installed (firstMesh: the model had no grid yet) with half-space value h.
    virtual void meshInstalling(bool firstMesh, double h) = 0;
    // The new mesh is in place; its first snapshot follows.
    virtual void meshInstalled() = 0;
    virtual void saveView(undounit &u) const = 0;
    virtual void restoreView(const undounit &u) = 0;
};

// ---------------------------------------------------------------------------------------------

class MeshModel
{
public:
    MeshModel();

    // --- mesh geometry -------------------------------------------------------------------
    arofdoubleM xnodes;     // X node positions along the line (m), ascending
    arofdoubleM znodes;     // flat Z node depths, ascending, znodes[0] the top
    arofboolM fixedx;       // anchors of X nodes: respacing keeps them in place
    arofboolM fixedz;       // anchors of Z nodes
    int lastcol = -1;       // last cell column (X node count - 2)
    int lastrow = -1;       // last cell row
    int cellcount = 0;      // (lastcol + 1) * (lastrow + 1)
    double xmin = 0.0, xmax = 10.0;
    double ztop = 0.0;      // first Z node
    double zbottom = 10.0;  // last Z node plus reliefdepth
    double xextent = 0.0, zextent = 0.0;
    arofdoubleM reliefx;    // relief input points: position along the line
    arofdoubleM reliefz;    // and elevation (m, up positive)
    bool reliefon = false;  // the mesh follows the relief
    bool splinedrelief = false; // relief between the points by a cubic spline, not linearly
    arofdoubleM relief;     // per X node: depth of the surface below the highest relief point
    double reliefmax = 0.0; // elevation of the highest relief point
    double reliefdepth = 0.0; // largest value of relief
    double topocoef = 1.0;  // topography coefficient f (0 to 5)

    // --- cell values ---------------------------------------------------------------------
    std::vector<ararofdoubleM> grids; // stack of [column][row] grids; grids[0] is the model
    arofintM gridorder;               // indices of the stacked grids, newest first
    int curgrid = 0;                  // the grid the editing tools change
    ararofboolM selected;
    ararofboolM fixedcells;           // cells the inversion keeps
    ararofcomplexM limits;            // per cell (min, max); min not below max means none
    double halfspace = 0.0;           // background value of new and cleared cells
    bool dualmode = false;            // a partner grid of the other method is carried
    ararofdoubleM secondgrid;
    ararofcomplexM secondlimits;
    double secondvalue = 0.0;         // fill value of the partner grid
    ValueLimits valuelimits;          // the line switch sets the active method

    // --- modes ---------------------------------------------------------------------------
    bool passive = false;   // display only: no relief update, no half-space change
    bool layered = false;   // the layered model is shown and edited instead of the cells
    alayers layers;
    undo undobuf;

    // --- notifications (the widget subscribes) -------------------------------------------
    std::function<void()> OnAfterChangingParameter; // cell values changed
    std::function<void()> OnChangingGrid;           // X or Z nodes changed
    std::function<void()> onRedraw;                 // the model picture must be drawn again
    // A snapshot was restored: the owner replots the data graphs, recomputes the misfit and
    // redraws (onRedraw has fired already).
    std::function<void()> onUndoRestored;

    // --- operations ----------------------------------------------------------------------
    // The defaults of the model data (also run by the constructor).
    void SetDefaults();

    // The display that shows this model (one at most; null: none). It is not copied with the
    // model.
    void setDisplay(MeshDisplay *display) { m_display.p = display; }
    MeshDisplay *display() const { return m_display.p; }

    // Installs a mesh. reliefPoints are (position, elevation) or empty; a half-space value of 0
    // keeps the present halfspace. Discards the undo history and the grid stack.
    void SetMesh(const arofdoubleM &x, const arofdoubleM &z, const arofcomplexM &reliefPoints,
                 double h);

    // Copy the given nodes.
    void SetXNodes(const arofdoubleM &nodes);
    void SetZNodes(const arofdoubleM &nodes);
    // Set the node count and respace the nodes between anchors ("Redivide" with the present
    // count).
    void SetXNodes(int count);
    void SetZNodes(int count);

    void UpdateRelief();
    void ClearFixedNodes();

    // Chart depth of mesh node (X node i, Z node j).
    double NodeZ(int i, int j) const;
    // Chart depth of the flat depth z at position x.
    double ReliefZ(double x, double z) const;
    // The flat depth whose chart depth along X node i is d.
    double FlatDepth(int i, double d) const;
    // Relief depth at position x, interpolated over the X nodes (0 without relief).
    double ReliefDepthAt(double x) const;
    // The node-depth rule's inputs borrowed from this mesh.
    NodeDepthInputs DepthInputs() const;

    arofdoubleM GetRelief() const { return relief; }
    arofdoubleM GetZNodes() const { return znodes; }

    void PushGrid();
    void SetHalfSpace(double value);
    void ClampValue(double &v) const { valuelimits.clamp(v); }

    // The value a cell shows: the current grid's, or grid 0's where the current grid holds the
    // half-space value.
    double CellValue(int col, int row) const;
    // Writes one cell of the current grid; v is limited (in place) and a fixed cell's limits
    // widen to hold it. True when the value changed.
    bool SetCellValue(int col, int row, double &v);
    // Drops every selection flag.
    void ClearSelectionFlags();

    // --- undo ----------------------------------------------------------------------------
    void ResetUndo() { undobuf.reset(); }
    void SaveUndo();
    bool Undo();
    bool Redo();

    // --- layered model -------------------------------------------------------------------
    // Position of parameter node j of n across the mesh.
    double LayerNodeX(int j, int n) const;
    // Top of layer i at x: the surface for the top layer, its boundary for the others.
    double LayerTopAt(int i, double x) const;
    // Depth of layer i's parameter labels at x: midway between its top and the next layer's top,
    // for the last layer between its top and lastBottom. Every top is first limited to cap.
    double LayerLabelDepth(int i, double x, double lastBottom, double cap) const;
    // The layer (numbered from 1) that holds depth z at x and its parameter of the given kind
    // there. False, outputs untouched, when none holds it.
    bool LayerValueAt(double z, double x, int kind, int &layerNo, double &value) const;
private:
    // A display belongs to one model: a copy of the model has none.
    struct DisplayLink {
        MeshDisplay *p = nullptr;
        DisplayLink() = default;
        DisplayLink(const DisplayLink &) { }
        DisplayLink &operator=(const DisplayLink &) { return *this; }
    };

    void recountCells();
    void restore(const undounit &u);
    void fire(const std::function<void()> &f) const
    {
        if (f)
            f();
    }

    DisplayLink m_display;
};

// A layer's parameter of one kind at x over its nodes spread across the mesh (LayerNodeX): the
// value itself for one node.
double LayerParamAt(const MeshModel &m, const arofdoubleM &values, double x);

} // namespace kestrane
