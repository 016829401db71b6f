#pragma once
// Euler deconvolution of a profile: for a window of stations around each station, the position
// and depth of a field source from the field and its two derivatives through Euler's homogeneity
// equation in the profile plane,
//     x0 Tx + z0 Tz + N B = x Tx + z Tz + N T,
// with (x, z) a station relative to the window's central one, (x0, z0) the source relative to it,
// N the structural index (given, or searched by simulated annealing) and B the background field.
// The field and derivatives come from the derivative slots (calcderiv11).

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "survey/survey.h"

namespace kestrane {

class MeshModel;
class WorkerPool;

// What EulerPointValue reads of a point.
inline constexpr int kEulerObserved = 0;
inline constexpr int kEulerDx = 1;
inline constexpr int kEulerDz = 2;
inline constexpr int kEulerField = 3; // the reproduced field

// kMissing when the point has no observed value of the method or is a vertical-gradient reading;
// otherwise the observed value, a derivative or the reproduced field by kind.
double EulerPointValue(const obs &p, int method, int kind);

// A bounded parameter p in (lo, hi) and its unbounded model value m, through an inverse
// hyperbolic tangent with the factor k (0.9 for the Euler solver): to the model
// s * artanh((p - lo) 2k / (hi - lo) - k) + o, scaled so that the inner four fifths of the range
// keep their width. Needs lo < hi.
class BoundedArtanhTransform
{
public:
    BoundedArtanhTransform() = default;
    BoundedArtanhTransform(double lo, double hi, double k);
    double toModel(double p) const;
    double fromModel(double m) const;
    // dp / dm at p.
    double derivative(double p) const;

private:
    double g(double p) const;
    double m_lo = 0.0, m_hi = 1.0, m_k = 0.9;
    double m_scale = 1.0, m_offset = 0.0;
};

// What the solver reads of the mesh section: the model top, the relief per X node (depth below
// the model top), the last Z node and the model bottom.
struct EulerSection {
    double modelTop = 0.0;
    arofdoubleM xnodes;
    arofdoubleM relief;
    double lastZNode = 0.0;
    double bottom = 0.0;

    // The relief depth at a position, interpolated over the X nodes (0 without relief).
    double reliefDepthAt(double x) const;
    // The model's outline: the relief from the first to the last X node, then down to the bottom
    // and back.
    arofcomplexM outline() const;
};
EulerSection EulerSectionOf(const MeshModel &mesh);

// Depth of a station below the model top as the Euler solver places it: on the ground elevation
// the line switch took from the mesh relief (obs::surfaceelevation).
double EulerStationDepth(const obs &p, int method, double modelTop);

// One solver run over a line.
struct EulerLine {
    const LinePoints *points = nullptr;
    int method = kGravity;
    EulerSection section;
    double range = 1.0; // the robust field range R (> 0)
    bool autoWindow = false;
};

// The structural index "Auto": searched together with the other unknowns.
inline constexpr double kEulerAutoIndex = -1.0;

// Solves the window of station e: result = [x0, z0, -B, error %, N] with x0 a position along the
// line and z0 a depth below the model top, or empty. w is the window size in metres; the
// automatic window enlarges it and leaves the last size in w. N is the structural index or
// kEulerAutoIndex. The random draws of the automatic index come from rng.
void GETEDresults1(const EulerLine &line, int e, int iterations, arofdoubleM &result, double N,
                   double &w, std::mt19937_64 &rng);

// The controls of the Euler window as the calculation reads them.
struct EulerSettings {
    int iterations = 30;
    double structuralIndex = 0.5; // or kEulerAutoIndex
    double windowSize = 10.0;
    bool autoWindow = false;
};

// The structural index of the list index of the window's "Value" list (6: "Auto").
double EulerStructuralIndex(int listIndex);

// The span between the 5 % and 95 % values of the reproduced field over the points that hold the
// field and both derivatives of the method; nothing when no point does.
std::optional<double> EulerRobustRange(const LinePoints &points, int method);

// Solves every station of the line in point order (on the pool when given) and lists the
// accepted solutions. Station e draws its random numbers from a stream made of the seed and e, so
// the result does not depend on the number of threads.
ardec EulerSolveLine(const EulerLine &line, const EulerSettings &settings, std::uint64_t seed,
                     WorkerPool *pool = nullptr);

// The whole calculation of the window's "Calculate" for the method: the derivatives of the
// points (calcderiv11), the robust range and the solutions. Fails, with the reason as its
// message, when no point holds the field and both derivatives or the range is 0.
Expected<ardec> EulerCalculate(LinePoints &points, int method, const MeshModel &mesh,
                               const EulerSettings &settings, std::uint64_t seed,
                               WorkerPool *pool = nullptr);

// The mean spacing of the stations of the method: the positions of the points with a value of
// the method, each taken when it lies more than 0.1 beyond the last one taken; the robust mean of
// their differences, kMissing without one.
double MeanStationSpacing(const LinePoints &points, int method);

// A solution as drawn: its place and its colour, an index 0 .. 100 into the white-to-blue scale
// (positive stored values) or the white-to-red scale (zero and negative ones).
struct EulerMark {
    double x = 0.0;
    double z = 0.0;
    bool blue = false;
    int color = 0;
};
// The solutions whose error lies below the threshold, coloured by |value| over the largest
// |value| of all of them (every colour white when that is 0).
std::vector<EulerMark> EulerMarks(const ardec &solutions, double threshold);

} // namespace kestrane
