#pragma once
// Mappings between model values and inversion parameters that the engine's own mappings do not
// cover: the slope of the pseudo-logarithm, the bounded (tanh) transform and the node grid of a
// cell grid. The value <-> parameter mappings of the datasets are members of ResForwardInvers.

#include "numerics/arrays.h"

namespace kestrane {

// d PseudoLog(a, v) / dv with the program's constant: 1 / ((|v| / a + 1) * (a * 2.3026)).
// The constant is kept at four decimals; stored models and results were made with it.
double PseudoLogSlope(double a, double v);

// A parameter mapped into a value range through tanh: every parameter lands strictly inside
// mid -/+ 0.625 x range of the working scale.
struct BoundedTransform {
    bool LogScale = false;       // limits and values are taken in a logarithmic scale
    double Stretch = 0.0;        // parameter units per unit of the tanh argument
    double Upper = 0.0;          // upper limit in the working scale
    double Lower = 0.0;          // lower limit in the working scale
    double Shape = 0.8;          // c
    double PseudoLogConst = 0.0; // 0: natural logarithm; otherwise PseudoLog with this constant
    double Centre = 0.0;         // parameter of the mid-range value
};

// Sets t up for the value range lower .. upper. Equal limits have no defined result.
void InitBoundedTransform(BoundedTransform &t, bool logScale, double lower, double upper, double a);
// Parameter p to value through t.
double BoundedFromParam(const BoundedTransform &t, double p);

// Node grid of a cell grid of nx columns (first index) and nz rows: nx + 1 columns of nz + 1
// nodes, each the mean of the up to four cells around it, a missing border neighbour replaced
// by the nearest cell. The missing-value marker is averaged like any number. An empty grid
// gives an empty node grid.
void CellsToNodes(const ararofdoubleM &cells, ararofdoubleM &nodes);

} // namespace kestrane
