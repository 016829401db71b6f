#pragma once
// The DXF drawing of the mesh model section for CAD programs: the coloured cells on layer "0",
// the mesh lines on "mesh", the filled contour bands on "contours" and the isolines on
// "isolines" (both from the contour chart's vector geometry), an empty "cutting" layer, the
// colour bar with the axis labels on "colorbar" and the borehole columns on "boreholes".
// Drawing X = x m h and Y = -(z + d) m v: depth downward, as on the screen.

#include <functional>
#include <string>

#include "charts/polygon/polygon_dxf.h"
#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "survey/boreholes.h"

namespace kestrane {

class MeshModel;
class TPseudoSection2d;

// The layer table in its final order.
inline const std::vector<std::string> kMeshDxfLayers = {"boreholes", "0",       "mesh",    "contours",
                                                        "isolines",  "cutting", "colorbar"};

// At most this many distinct pattern codes get a hatch of their own; later ones are solid.
inline constexpr int kDxfPatterns = 8;

struct MeshDxfInput {
    const MeshModel *mesh = nullptr;
    const ararofdoubleM *grid = nullptr;              // [column][row] cell values
    std::function<int(double value)> valueColor;      // a cell value's colour, 0x00BBGGRR
    double displayOffset = 0.0;                       // the section's vertical display offset
    TPseudoSection2d *contours = nullptr;             // bands, isolines, levels, colours, axes
    const arcar *boreholes = nullptr;                 // the boreholes shown on the sections
    std::function<double(double position)> reliefDepth; // the section's surface depth; 0 if null
};

// The colour bar's text of a level: no decimals for 0, else as many as the smaller of the
// value's and the spacing's magnitudes asks for.
std::string LevelLabel(double value, double spacing);

// The position of value in the pattern table, 0 when absent (the table is filled by
// AddUniqueInt).
int IndexOfInt(const arofintM &a, int value);

// Writes the drawing; scales that are not numbers above 0 are refused, writing nothing.
Expected<void> ExportMeshDXF(const std::string &fileName, const MeshDxfInput &in,
                             const OutputScales &scales);

} // namespace kestrane
