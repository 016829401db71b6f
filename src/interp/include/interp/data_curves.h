#pragma once
// The curves of the data graph, without a window: observed and calculated gravity and magnetics
// of the active line, in plotting order, with error-bar ends from the weights, gaps where the
// component or the curve group changes, and gradients scaled for display. The graph layout
// (profile above the section, or borehole beside it) is chosen from the line's sensor placement.
// Also the weight edits the graph makes with the mouse.

#include <array>
#include <optional>
#include <vector>

#include "survey/survey.h"

namespace kestrane {

enum class GraphLayout {
    Surface,  // values over the position along the line, graph above the section
    Borehole, // values across, depth down, graph beside the section
};

// The layout a line asks for: sensor kind 1 (all below the surface) the borehole layout, kind 0
// the surface layout, kind 2 (both) the user's choice; anything else keeps the present layout.
std::optional<GraphLayout> ChooseGraphLayout(int sensorkind, GraphLayout choice,
                                             std::optional<GraphLayout> present);

// The series of the data graph, in the graph's order.
enum DataSeries : int {
    kObservedGravity = 0,
    kCalculatedGravity = 1,
    kObservedMagnetics = 2,
    kCalculatedMagnetics = 3,
};
inline constexpr int kDataSeriesCount = 4;

// The synthetic-station marker of an observed value: a station without an observation.
inline constexpr double kSyntheticStation = -123456789.0;

struct CurvePoint {
    double x = 0.0;
    double y = 0.0;
    int index = -1; // the point's place in the working copy; -1 for a gap
    double errorLow = 0.0; // error-bar ends (equal: no bar)
    double errorHigh = 0.0;
    bool gap = false; // the curve breaks here; x and y are missing
};

using DataCurves = std::array<std::vector<CurvePoint>, kDataSeriesCount>;

struct CurveOptions {
    GraphLayout layout = GraphLayout::Surface;
    double gradmultiplier = 100.0; // applied to gradient components (codes 1 and 2)
    double reliefmax = 0.0; // elevation of the model top: depths of borehole sensors below it
};

// Error half-width of a weight: |1 - w| / 2, at most 0.99.
double ErrorHalfWidth(double weight);

// The four curves of the active line. Each method's pass walks the line's plotting order and
// stops at the first derivative row of the working copy; it plots the points of the layout's
// sensor placement that carry a value of the method. A synthetic station shows its calculated
// value only.
DataCurves BuildDataCurves(const survey &s, const CurveOptions &options);

// One mouse edit of an observed point of a method (kGravity, kMagnetics), the buttons applied in
// this order: left divides the weight by 1.05, right multiplies it by 1.05 up to 1, middle drops
// the observed value.
void EditPointWeight(obs &p, int method, bool left, bool right, bool middle);

} // namespace kestrane
