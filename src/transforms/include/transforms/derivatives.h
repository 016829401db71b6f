#pragma once
// Horizontal and vertical derivatives of an observed profile without differencing the noisy
// readings: the readings of a group of stations are taken as the strengths of a continuous line
// of sources 0.1 m below the stations, and the field of that line (its Poisson integral) and its
// derivatives are evaluated at the stations. The results go into the derivative slots of the
// points; the Euler deconvolution, the reduction to the pole and the inversion with derivatives
// read them there.

#include <functional>
#include <vector>

#include "numerics/arrays.h"
#include "survey/survey.h"

namespace kestrane {

class WorkerPool;

// Nodes added at each end of a profile so that it reaches far beyond the data and decays to 0.
// Never changed at run time; the downward continuation uses the same number.
inline constexpr int ExtensionNodes = 20;

// Zero-based places of the derivative slots in obs::deriv.
inline constexpr int kSlotGravityDx = 0;
inline constexpr int kSlotGravityDz = 1; // depth downwards
inline constexpr int kSlotMagneticDx = 2;
inline constexpr int kSlotMagneticDz = 3;
inline constexpr int kSlotEquivalentLayer = 4;
inline constexpr int kSlotGravityField = 5; // reproduced field minus the profile's level
inline constexpr int kSlotMagneticField = 6;

// The three slots one method's calculation fills.
struct DerivativeSlots {
    int horizontal;
    int vertical;
    int field;
};
constexpr DerivativeSlots SlotsOf(int method)
{
    return method == kMagnetics
        ? DerivativeSlots {kSlotMagneticDx, kSlotMagneticDz, kSlotMagneticField}
        : DerivativeSlots {kSlotGravityDx, kSlotGravityDz, kSlotGravityField};
}

// Weights of the end nodes A (t = 0) and B (t = 1) of a source segment whose strength varies
// linearly along it, at the observation point P (points are (x, z)):
//   a = h * integral_0^1 (1 - t) / |A + t (B - A) - P|^2 dt,
//   b = h * integral_0^1 t / |A + t (B - A) - P|^2 dt.
// Times the segment length and divided by pi they give the segment's Poisson integral. A point on
// the straight extension of the segment takes the limit of the closed form; a point on the
// segment itself (where the integrals diverge) and a segment of zero length give 0 weights.
struct SegmentWeights {
    double a = 0.0;
    double b = 0.0;
};
SegmentWeights SegmentPoissonWeights(complexM A, complexM B, complexM P, double h);

// Depth of a station below the model top as the derivative calculation places it: the ground
// elevation z plus the sensor height for height type 0, the sensor height alone otherwise.
double DerivativeStationDepth(const obs &p, int method, double modelTop);

// Fills the method's slots (horizontal derivative, vertical derivative, reproduced field) of the
// points; every other slot is left as it is. Stations are grouped by component and level value
// rounded half to even; groups of five points or fewer, gradient readings and points without a
// value of the method keep empty slots (kMissing). Stations of a group at one position form one
// node with their mean depth and value, whose results they all get. The rows of a group are
// shared out over the pool when one is given; the results do not depend on its size.
void calcderiv11(LinePoints &points, int method, double modelTop, WorkerPool *pool = nullptr);

// One point of a drawn derivative curve; the curve breaks after a point with breakAfter set.
struct DerivativeCurvePoint {
    double x = 0.0;
    double y = 0.0;
    bool breakAfter = false;
};

// The points of a derivative curve: kind 0 the horizontal, kind 1 the vertical derivative of the
// method, each slot value times the multiplier, ordered by component, level value and position;
// the curve breaks between points of different component or level value.
std::vector<DerivativeCurvePoint> drawderiv(const LinePoints &points, int method, int kind,
                                            double multiplier);

} // namespace kestrane
