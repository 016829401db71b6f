#pragma once
// The extended profile of a group of stations that the derivatives and the downward continuation
// integrate over: the real nodes, twenty nodes of growing spacing beyond each end, the level of the
// two ends removed and the extensions tapered to 0.

#include "numerics/arrays.h"

namespace kestrane {

// Nodes (x, depth, value); the real ones start at `first`.
struct Profile {
    arofdoubleM x, z, v;
    int first = 20;
    int count = 0; // real nodes
};

// Builds the profile of the real nodes (t, depth, value), ascending in t, at least two of them.
// Extension node j lies j * growth^j end spacings beyond its end; the taper passes through the
// end value / taperDivisor next to the data. False when a taper cannot be built.
bool BuildExtendedProfile(const arofdoubleM &t, const arofdoubleM &depth, const arofdoubleM &value,
                          double growth, double taperDivisor, Profile &p);

} // namespace kestrane
