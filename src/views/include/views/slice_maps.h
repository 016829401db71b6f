#pragma once
// The viewer's XY slices handed to Surfer as maps: the depth range the slice dialog proposes and
// accepts, the proposed depths, the accepted ones and their order, and the level file of the
// viewer's colour scale ("cont.lvl").

#include <string>
#include <vector>

#include "numerics/arrays.h"
#include "views/sect3d.h"

namespace kestrane {

struct SliceDepthRange {
    double smallest = 1e19;
    double largest = -1e19; // below smallest: no line mesh, nothing can be accepted
};

// Absolute depth: the levels (-z) of all line rows' vertices; depth from surface: 0 to the
// largest depth below the top of a vertex's mesh column over the vertices the faces use.
SliceDepthRange SetSliceDepthRange(const std::vector<fdata> &rows, bool fromSurface);

// n depths cutting the range into n + 1 equal parts; neither bound is proposed.
arofdoubleM ProposedSliceDepths(const SliceDepthRange &range, int n);

// The table's texts that are numbers within the range (bounds included), in table order.
arofdoubleM AcceptedSliceDepths(const std::vector<std::string> &cells, const SliceDepthRange &range);

// The order of the maps: reversed for a fence from the surface and for separate maps of
// absolute depths.
void OrderSliceDepths(arofdoubleM &depths, bool fromSurface, bool fence);

// The levels of the level file: -10000000, then n inner levels spread between the colour
// limits (n = steps - 1 when stepped, else 100), logarithmically for a log scale. A log scale
// whose limits are not both positive has no logarithm: linear levels, and `linearFallback` set.
arofdoubleM SliceLevelValues(double minimum, double maximum, bool logarithmic, bool stepped,
                             int steps, bool *linearFallback = nullptr);

// The level file of the slices: level j filled with colours[j] (colour values, red in the low
// byte), black lines, "Solid" when stepped else "Invisible", tail form A, level values by
// ValueToStr (1 decimal, relative).
std::string SliceLevelFileText(const arofdoubleM &levels, const arofintM &colors, bool stepped);

} // namespace kestrane
