#pragma once
// The equivalent layer fitted to the field and its horizontal derivative, and the reduction to the
// pole through it: a row of line sources under the stations is fitted to the active method's
// values and to the horizontal derivatives of the derivative slots, and the layer's field for a
// vertical field and magnetisation replaces the observed total field.

#include <optional>
#include <vector>

#include "numerics/expected.h"
#include "survey/survey.h"

namespace kestrane {

class Progress;
class TransformQuestions;
class WorkerPool;

// The direction coefficients of the inducing field and magnetisation: c_x = cos I cos(A - D),
// s_z = sin I, each exactly 0 below 1e-10 in magnitude.
struct MagneticDirection {
    double cx = 0.0;
    double sz = 1.0;
};

// From the line settings (inclination, declination, azimuth in degrees); nothing when one of them
// is missing.
std::optional<MagneticDirection> setmagneticvec(const arofdoubleM &linesettings);

// A source in the section plane: position along the line and depth below the model top.
struct LayerSource {
    double x = 0.0;
    double depth = 0.0;
};

// The sources of the final layer before it is lowered: the stations' places (position, depth)
// with those within 0.05 of a kept one in both dropped, in position order, and twenty sources
// beyond each end, their spacing growing by 1.2 from the end spacing, at the end's depth.
std::vector<LayerSource> FinalLayerSources(const arofdoubleM &x, const arofdoubleM &depth);

// The field at a station (position, depth) of a unit source: a line dipole of direction `dir` for
// magnetics, a line mass for gravity. Component 1 is the difference over the gradient base `base`
// in depth (station moved by +base/2 minus -base/2), component 2 the same in position; components
// 3 and 4 of magnetics are the horizontal and vertical parts alone.
double afunc(const LayerSource &source, int component, double base, int method,
             const MagneticDirection &dir, double stationDepth, double stationPosition);

// The layer calculation for the active method on the working copy of the active line (modelTop:
// the elevation of the model top). Asks the layer depth ("Set equivalent layer depth, m"), shows
// the misfit of the horizontal derivatives and asks whether to try another depth, then solves the
// final system and leaves the layer's field in the equivalent-layer slot of every taking-part
// point (for magnetics the field for a vertical field and magnetisation; gradient readings get
// none). Computes the derivatives first when no point holds a vertical derivative. Refused, with a
// message, when a taking-part sensor is below the surface, when fewer than four points hold a
// value, or when the depth is not a number. False: cancelled, the slot is left as it was.
Expected<bool> findallderXY(survey &s, double modelTop, TransformQuestions &ask,
                            Progress *progress = nullptr, WorkerPool *pool = nullptr);

// "Reduce to pole": the layer calculation, then every magnetic value that has a layer field takes
// it and the line's field direction becomes vertical (I = 90, D = 0, A = 0). The horizontal and
// vertical derivatives of the method are emptied. True when a value was replaced.
Expected<bool> ReduceToPole(survey &s, double modelTop, TransformQuestions &ask,
                            Progress *progress = nullptr, WorkerPool *pool = nullptr);

// Empties the seven derivative slots of every point, the active line's among them.
void ClearDerivatives(survey &s);

} // namespace kestrane
