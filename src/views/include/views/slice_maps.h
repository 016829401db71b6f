#pragma once
// The viewer's XY slices handed to Surfer as maps: the depth range the slice dialog proposes and
// accepts, the proposed depths, the accepted ones and their order, and the level file of the
// viewer's colour scale ("cont.lvl").

#include <functional>
#include <optional>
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

// What the Scripter programs of the slice maps take. `folder` ends with its separator; file
// names are folder + the fixed names. `buildSlice` cuts the slice at a depth and writes its files
// under folder + "data" + k (k counting built slices); false when none was built.
struct SliceScriptInput {
    std::string folder;
    int nx = 100, ny = 100;
    arofdoubleM depths;
    arofintM levelColors; // colour j fills level j of cont.lvl
    int levelCount = 0;   // the levels of cont.lvl
    std::function<bool(int k, double depth)> buildSlice;
};

// The programs (frame, body, "End Sub"; CR LF) of separate maps and of the fence; nothing when
// no slice could be built. The fence's box grid is made from box.dat when two or more depths are
// asked for (BoxDataText writes it).
std::optional<std::string> SlicesScript(const SliceScriptInput &in);
std::optional<std::string> FenceScript(const SliceScriptInput &in);

// box.dat of the fence: the scene's plan extent at the lowest and highest level of the line
// rows' vertices (the first vertex of each row left out), and the centre.
std::string BoxDataText(const std::vector<fdata> &rows, double xmin, double xmax, double ymin,
                        double ymax);

} // namespace kestrane
