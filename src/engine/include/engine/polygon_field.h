#pragma once
// The gravity and magnetic field of the polygon model at the points of the active line, and for
// the polygon inversion the sensitivity of every datum to the density or susceptibility of every
// polygon. A polygon's field is the edge line integral of the mesh cells, taken along its own
// edges; in infinite mode polygons on the frame are continued outwards by extension quads.
//
// Polygons are positive when their signed area in (x, depth) is positive, the orientation the
// polygon kernel keeps: a positive density then gives a positive anomaly; a reversed ring gives
// the opposite field.

#include <functional>

#include "engine/sensitivity.h"
#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/progress.h"
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_model.h"
#include "survey/survey.h"

namespace kestrane {

class WorkerPool;

// The polygon model to evaluate and where it lies.
struct PolygonModelView {
    const AllSpolygon &polygons; // group 0, sub-polygon 0 is the frame and has no field
    const Tnodes &nodes;
    ModelBox box; // its width is the default reach of the infinite borders
    double modelTop = 0.0; // elevation of depth 0: the highest ground elevation of the section
};

struct PolygonFieldRequest {
    // -1, or a node: only the edges that end at it (for an extension quad, at it or at its image
    // outside the frame) are evaluated.
    int nodeFilter = -1;
    // -1, or the running number of a polygon (the frame not counted, group then sub-polygon
    // order): only that polygon is evaluated.
    int polygonFilter = -1;
    // false: calculated values of both methods into gravcalc and magcalc (plain mode);
    // true: the sensitivity matrix of `method` (0 gravity, 1 magnetics).
    bool matrixMode = false;
    int method = kGravity;
};

struct PolygonFieldOptions {
    double verticalInfinity = 0.1; // the "Vertical infinity, %" value / 100
    // Asked when the line has magnetic data but not its field settings (entries 0 to 3): may fill
    // them and returns false when the user declines; the calculation is then refused. Whatever it
    // opens must not start a calculation of its own.
    std::function<bool(arofdoubleM &linesettings)> observationSettings;
    ForwardKernel kernel = ForwardKernel::Automatic;
};

// Plain mode: every point of s.linepoints gets gravcalc = magcalc = 0, then the field of the
// (filtered) polygons for each method it carries a value of, then the line's levels (gravity
// level on "Gz" points, the incident field on non-gradient magnetic points when the line adds it).
// Matrix mode: `matrix` becomes [polygon][datum] of the requested method, datum counting the
// points that carry its value; mGal per g/cm^3 or nT per 1e-4 CGS unit (induced part only).
// Nothing happens without points. Fails, writing nothing, when the magnetic field settings are
// refused, when a polygon lists a node that does not exist, or when a property slot the
// calculation needs holds no number. Stations are spread over `pool`; the results do not depend
// on how many workers it has. `progress` is pumped while the workers run; the calculation is not
// stopped.
Expected<void> CalcForwardPolygons(survey &s, const PolygonModelView &model, ararofdoubleM &matrix,
                                   const PolygonFieldRequest &request, WorkerPool &pool,
                                   Progress &progress, const PolygonFieldOptions &options = {});

} // namespace kestrane
