#pragma once
// The shaded map of a mesh model: the node values of the model taken as heights of a terrain lit
// from four directions (azimuths 315, 360, 270 and 225 degrees at 25 degrees above the horizon),
// the four shadings mixed by weights that favour the direction with the most contrast, and the
// result spread over the grey levels 5 .. 239. Computed on the node grid; the picture is made by
// interpolating the node greys over each cell.
//
// Picture directions: x grows to the right (east), z is depth and grows downwards (south), so
// azimuth 315 lights the upper-left (north-west) flank of a high value.

#include "numerics/arrays.h"

namespace kestrane {

// The angle of the vector (x, y) in radians in (-pi, pi]: 0 for (0, 0), pi for (x < 0, y = 0).
double VectorAngle(double x, double y);

struct ShadedMapInput {
    arofdoubleM x; // X nodes, ascending
    arofdoubleM z; // Z nodes, ascending
    ararofdoubleM cells; // [column][row] values of the model
    bool smooth = false; // node values smoothed (five-point mean, not logarithmic)
    int passes = 3;
    // The colour range whose ends, widened, bound the node values before shading.
    double low = 0.0;
    double high = 0.0;
    // Pixel lengths of the picture's horizontal and vertical extent: gradients are taken per
    // pixel, so the light falls as the picture shows the model.
    double pixelsX = 1.0;
    double pixelsZ = 1.0;
};

// The clamp range of the node values: each end moved outwards by a tenth of its magnitude, so
// the range keeps lo < hi also when both ends are negative (ends given in either order).
complexM ShadeClampRange(double low, double high);

// Grey level (5 .. 239) of every node [i][j], i = 0..columns, j = 0..rows; 239 everywhere for a
// flat result. Empty when the model has no cells or its nodes do not fit them.
ararofdoubleM ShadedGreyLevels(const ShadedMapInput &in);

} // namespace kestrane
