#pragma once
// The working copy of a line's layered model and the settings its start model is built from; the
// layer grid's texts (what the settings dialog shows and reads back, and the checks of an edited
// cell); the exchange of values with the mesh cells; and the point table and blanking file of the
// layers. The settings dialog shows one of these; the section's mesh model holds the displayed
// copy, which this class reads (relief, nodes, grids) and writes only where a command says so.
//
// Depths are metres below the highest relief point, the frame of the mesh's relief depths; a flat
// mesh depth maps into it through MeshModel::ReliefZ.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "survey/layers.h"
#include "survey/mesh_model.h"

namespace kestrane {

class LayeredTimeModel;

// The kinds the grid can show, in the selector's order.
enum LayerKind : int { kLayerDensity = 0, kLayerSusceptibility = 1, kLayerVelocity = 2,
                       kLayerResistivity = 3 };
inline constexpr int kShownLayerKinds = 4;

// What the layered model needs to know of the main window at the moment it asks.
struct LayeredMainFacts {
    complexM densityLimits {-5.0, 5.0};        // the inversion's density limits
    complexM susceptibilityLimits {-100.0, 100.0};
    int method = 0;          // active method: 0 gravity, 1 magnetics
    bool hasGravity = true;  // the line carries data of the method
    bool hasMagnetics = false;
    bool srtloaded = false;  // the line's seismic first arrivals are loaded
    // The observed gravity and magnetic curves are shown: the joint inversion takes the data of
    // a shown curve only.
    bool gravityCurveShown = true;
    bool magneticCurveShown = true;
};

// The frame of the section's depth axis the exports draw in.
struct LayersExportFrame {
    double offset = 0.0;     // the display offset the axis adds to its labels
    double axisMinimum = 0.0;
    double axisMaximum = 0.0;
};

// The grid's texts and the settings fields, as the dialog shows them.
inline constexpr int kLayerGridColumns = 7;
using LayerGridRow = std::array<std::string, kLayerGridColumns>;
struct LayerGridView {
    std::string startThickness;  // "Start thickness"
    std::string factor;          // "Thickness factor"
    std::string startValue;      // "Par value" of the shown kind
    int layerCount = 3;          // "Layers number" 2..6
    int geometryNodes = 19;      // "Geometry nodes" 4..300
    int firstLayerNodes = 5;     // "Par nodes 1 layer" 1..100
    int otherLayerNodes = 3;     // "Par nodes 2-n layers" 1..50
    bool forZ = false;           // "for Z": depths rather than thicknesses
    std::array<std::string, kLayerGridColumns> headers;
    std::vector<LayerGridRow> rows; // row i shows layer i (the header row is not here)
};

// Ranges of the settings controls.
inline constexpr int kMinLayers = 2, kMaxLayers = 6;
inline constexpr int kMinGeometryNodes = 4, kMaxGeometryNodes = 300;
inline constexpr int kMaxFirstLayerNodes = 100, kMaxOtherLayerNodes = 50;

// A value of the grid and the settings fields: whole numbers as they are, others with six
// significant digits.
std::string LayerValueText(double v);
// A layer's values joined for the grid: one number when all are equal, else "min … max".
std::string RangeText(double low, double high);
// The numbers of a grid cell: one for a number, two for a range (signs kept), none otherwise.
arofdoubleM SplitRangeText(const std::string &text);

// In points whose x ascend: the pair i, i + 1 of the last pair with x_i < x < x_(i+1); when x
// equals a node's x, left is the last such node and right stays as found; (-1, -1) when nothing
// matches.
std::pair<int, int> FindBracket(const arofcomplexM &points, double x);

// The kind the selector ends at when the line lacks the data of the chosen one.
int LayerKindFallback(int selected, bool densityGrid, bool magneticGrid, bool srtloaded);

class LayeredModel
{
public:
    LayeredModel();

    // The working model, layers from the top down.
    alayers layers;
    // Settings of the start model.
    double startThickness = 2.0;
    double thicknessFactor = 2.5;
    std::array<double, kLayerParamKinds> startValues {};
    std::array<complexM, kLayerParamKinds> limits {};
    int layerCount = 3;
    int geometryNodes = 19;
    int firstLayerNodes = 5;
    int otherLayerNodes = 3;
    // True: a boundary is given by the thickness of the layer above it; false: by its depth below
    // the relief. The grid, the joint inversion and the layered travel times follow it.
    bool ThicknessMode = false;
    // The kind the grid showed last; -1 until it has shown one.
    int ShownParameterKind = -1;

    // The section's mesh (relief, nodes, cell grids and its layered model) and the main window's
    // facts. Without a mesh nothing is built or converted.
    MeshModel *mesh = nullptr;
    std::function<LayeredMainFacts()> facts;

    // Limits of kinds 0 and 1 from the main window, start values and limits of the others, three
    // layers, a start thickness of a tenth of the deepest Z node and a factor of 2.5.
    void InitFromMain();
    // The working model replaced by a start model from the settings; empty without a mesh of
    // at least two X nodes.
    void BuildStartModel();

    // Boundary accessors; row is the layer whose lower boundary is meant (0 … count − 2).
    double GetBoundaryValue(int row, int node) const;
    void SetBoundaryValue(int row, int node, double value);
    double BoundaryBase(int node) const;
    void SetLayerThickness(int row, int node, double h);

    // The thickness mode handed to the travel-time modeller (it counts depths when ticked).
    void HandThicknessMode(LayeredTimeModel &times) const;

    // The mesh's relief as (X node, depth) points.
    arofcomplexM ReliefPoints() const;
    // Positions of the n parameter nodes of a layer: evenly over the mesh X range, one node in
    // the middle.
    arofdoubleM ParameterNodeX(int n) const;
    // Parameter of a kind of layer i at x.
    double ParameterAt(int i, int kind, double x) const;
    // The closed outline of layer i: its top (the relief for layer 0), then the next layer's top
    // boundary from its last node back; the last layer is closed by `closure` (its own top
    // boundary given, the points appended).
    arofcomplexM LayerOutline(int i,
                              const std::function<arofcomplexM(const arofcomplexM &)> &closure) const;
    // The closure of the conversions and the point table: the last layer's top boundary from its
    // last node back, each depth max(model bottom + 10, node depth + 100).
    arofcomplexM DeepClosure(const arofcomplexM &top) const;

    // --- the layer grid --------------------------------------------------------------------
    LayerGridView LayersToGrid(int kind);
    // The settings fields and the cells read back; a text that is still what LayersToGrid
    // shows for the model leaves the value it stands for as it is, to the last bit.
    void GridToLayers(int kind, const LayerGridView &view);
    // Checks an edited cell of the grid (column 0..6, row of a layer 0..); on acceptance the
    // neighbouring limit cells may widen (in view). The model is not touched.
    bool ValidateCell(int kind, LayerGridView &view, int column, int row,
                      const std::string &text) const;

    // --- the mesh --------------------------------------------------------------------------
    // The parameter of the active method into the mesh's current grid.
    void SaveToMesh();
    // The working model from the mesh's layered model, its kinds 0 and 1 from the cell values,
    // and given back to the mesh.
    void LoadFromMesh();

    // --- exports ---------------------------------------------------------------------------
    Expected<void> SaveLayersGrid(const std::filesystem::path &file,
                                  const LayersExportFrame &frame) const;
    Expected<void> SaveLayersBLN(const std::filesystem::path &file,
                                 const LayersExportFrame &frame) const;

    // The density and magnetic grids of the mesh: the current grid for the active method, the
    // other method's only when the line carries its data. Null when absent.
    const ararofdoubleM *DensityGrid() const;
    const ararofdoubleM *MagneticGrid() const;

private:
    // The texts LayersToGrid shows for the model as it is.
    LayerGridView gridTexts(int kind) const;
    LayeredMainFacts currentFacts() const;
    const ararofdoubleM *currentGrid() const;
    double reliefAt(double x) const;
    double firstX() const;
    double lastX() const;
    arofdoubleM evenX(int n) const;
};

} // namespace kestrane
