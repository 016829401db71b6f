#pragma once
// "Set 1D model ": the mesh model of the active method described as a stack of horizontal layers,
// each with a value and optional lower and upper limits, and written into every column of the
// mesh. The layers are prepared from the mesh (one layer at the mean of its rows), edited by the
// grid's rules, and sampled back onto the mesh rows.

#include <optional>
#include <string_view>

#include "interp/main_window_state.h"
#include "numerics/arrays.h"

namespace kestrane {

class StartModel
{
public:
    // The active method sets the admissible range and the limit width new layers get.
    void Configure(int method);
    double parmin = -10.0, parmax = 10.0;
    double defaultWidth = 1.0;

    // Per mesh layer (between consecutive Z nodes): mean, minimum, maximum and the band of one
    // mean deviation around the mean, each within [parmin, parmax].
    arofdoubleM znodes;
    arofdoubleM rowmean, rowmin, rowmax, lowband, upband;
    double overallMean = 0.0;

    // The layers, from the top: tops (first 0), values and limits (kMissing: none).
    arofdoubleM layertops, layervalues, layermins, layermaxs;
    bool giveLimits = true; // new layers get limits of limitWidth around their value
    double limitWidth = 0.0;

    int count() const { return static_cast<int>(layertops.size()); }
    // Thickness of every layer but the last.
    arofdoubleM thicknesses() const;

    // The mesh statistics and a one-layer model at their overall mean; limitWidth becomes the
    // mean half-band (or the default width when the bands are flat).
    void PrepareFromMesh(const arofdoubleM &meshZnodes, const ararofdoubleM &grid);

    // The grid's edits; false (and nothing changed) where the rules refuse the text.
    bool SetTop(int k, std::string_view text);       // not of the first layer
    bool SetThickness(int k, std::string_view text); // not of the last layer
    bool SetValue(int k, std::string_view text);
    // A number within the range is stored; text that is no number clears both limits.
    bool SetMin(int k, std::string_view text);
    bool SetMax(int k, std::string_view text);

    // The layer count: one more inserts a layer after k as a copy of k, one fewer removes k;
    // the value 1 and the present count change nothing.
    void SetLayerCount(int n, int k);

    // The value of the deepest layer whose interval (bounds included) holds z.
    int LayerAtDepth(double z) const;

    // Drags on the picture; a position outside what the rule allows is ignored (false).
    enum class Curve { Value, Min, Max };
    // The layer's value strictly between its limits (the range's ends where one is missing), its
    // lower limit strictly between the range's low end and the value, its upper limit strictly
    // between the value and the range's high end.
    bool DragValue(Curve curve, int k, double v);
    // Top k (not the first) strictly between the tops above and below it, or above `bottom`
    // (the picture's deepest depth) for the last one.
    bool DragTop(int k, double z, double bottom);

    struct Output {
        arofdoubleM values;  // one per mesh layer
        arofcomplexM limits; // one per mesh layer; (0, 0): none
        complexM overall {1e30, -1e30}; // smallest minimum, largest maximum of the set limits
    };
    // Three samples in each mesh layer between the given Z nodes.
    Output ModelToMeshLayers(const arofdoubleM &meshZnodes) const;
};

// "Apply": the output written into every column of the active line's model grid and limits and,
// with allLines, into the stored grids of every other line that has cell values of the method;
// the inversion range of the method widened to the limits set. An undo snapshot follows.
void ApplyStartModel(MainWindowState &state, const StartModel &model, int method, bool allLines);

} // namespace kestrane
