#pragma once
// The quasi-static layered earth seen from its surface at one angular frequency ω and one Hankel
// abscissa λ: the TE value Y (from which r_TE = (λ − Y)/(λ + Y)) and the TM value Z of the
// layer recursions, with their analytic derivatives by every layer's resistivity and thickness.
// Displacement currents are neglected: the air has γ = 0, layer k has γ = iωμ0/ρk.

#include "numerics/arrays.h"

namespace kestrane {

inline constexpr double kMu0 = 1.2566370614359173e-6; // 4π·1e-7 H/m

// (0 for the air, then iωμ0/ρk for each layer): the `layergamma` of one frequency.
arofcomplexM LayerGamma(const arofcomplexM &rho, double omega);

// One abscissa λ for N = rho.size() layers (the last is the half-space) with thicknesses
// thick[0 … N−2] (at least N − 1 entries) and `layergamma` from LayerGamma. Sets `te` := Y1 and, with `tm`, `tmresult` :=
// Z1. With `derivatives`: dyrho[k] = ∂Y1/∂ρk (N entries), dythick[k] = ∂Y1/∂hk (N − 1), and with
// `tm` also dzrho, dzthick; the pointers not needed may be null. Thread-safe: workers call it
// side by side for their own abscissae.
void LayerKernel(bool derivatives, const arofcomplexM &rho, const arofdoubleM &thick,
                 const arofcomplexM &layergamma, bool tm, complexM *dyrho, complexM *dythick,
                 complexM *dzrho, complexM *dzthick, complexM &tmresult, complexM &te,
                 double omega, double lambda);

} // namespace kestrane
