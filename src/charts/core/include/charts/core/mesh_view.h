#pragma once
// What the mesh chart keeps beside the mesh model it shows: the colour range and its scale, the
// cursor cell and the value the editing tools write, the edit mode and the free-form outline in
// pixels, and the picking of layered-model handles by pixel. Headless: the chart widget owns one
// over the model that the main window's state owns; tests use one without a window.
//
// The view registers itself as the model's display: a new mesh resets the cursor (and, for the
// model's first mesh, sets the colour range around its half-space value), and every undo snapshot
// carries the colour range, the scale and the cursor cell's value.

#include <functional>

#include "numerics/arrays.h"
#include "survey/mesh_model.h"

namespace kestrane {

// Converts model positions to pixels for picking; the chart passes its own axes.
struct PixelMap {
    std::function<double(double x)> xToPixel;
    std::function<double(double z)> zToPixel;
};

// A layered-model handle found under the mouse.
struct LayerHandle {
    int kind = 0;  // 0 a boundary node, 1 a parameter label
    int layer = 0; // index into layers
    int node = 0;  // boundary node or parameter node index
};

class MeshView : public MeshDisplay
{
public:
    explicit MeshView(MeshModel &model);
    ~MeshView() override;
    MeshView(const MeshView &) = delete;
    MeshView &operator=(const MeshView &) = delete;

    MeshModel &model() { return *m_model; }
    const MeshModel &model() const { return *m_model; }
    // Shows another model from now on (the old one is left without a display).
    void setModel(MeshModel &model);

    // --- value range ---------------------------------------------------------------------
    double minvalue = -10.0, maxvalue = 10.0; // colour range
    int scaletype = 0;                        // 0 linear, 1 logarithmic, 2 pseudo-logarithmic
    double logprecision = 1.0;                // constant a of the pseudo-logarithmic scale

    // --- cursor and editing --------------------------------------------------------------
    int editmode = 1;         // 1 editing ... 9 resize column/row; a new mesh returns to editing
    int cursorcol = -1, cursorrow = -1;
    double cellvalue = 0.0;   // value of the cell under the cursor
    double cursorvalue = 0.0; // value the editing tools write
    points freeoutline;       // free-form selection outline, its cells as (column, row)
    bool standalone = false;  // shown on its own, not as the main window's section

    // Edit mode, linear scale and cursor value of a new chart.
    void SetDefaults();
    // mode 0: range around the half-space value; mode 1: the given range when it is ascending
    // (and positive on the logarithmic scale). Limited to the model's value limits.
    void SetRange(int mode, double max, double min);
    void CalcPseudoLogPrecision();
    // Drops the free-form outline and every selection flag of the model.
    void ClearSelectionFlags();

    // The handle under pixel (px, py): a boundary node within 4 pixels, else a parameter label
    // of the given kind within 5 (the last layer's label midway down to zbottom).
    bool PickLayerNode(double px, double py, int kind, const PixelMap &map,
                       LayerHandle &handle) const;

    // MeshDisplay.
    void meshInstalling(bool firstMesh, double h) override;
    void meshInstalled() override;
    void saveView(undounit &u) const override;
    void restoreView(const undounit &u) override;

private:
    MeshModel *m_model;
};

} // namespace kestrane
