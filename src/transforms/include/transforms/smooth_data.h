#pragma once
// Smoothing of observed data by radial basis functions: the values are fitted exactly by a sum of
// R·ln R functions centred on the stations (shift 0.3) and the fit is evaluated again with the
// shift radius/2, which flattens the curve for radii above 0.6. The user tries radii, each result
// shown as the calculated curve, and the last one becomes the observed data.

#include <functional>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "survey/survey.h"

namespace kestrane {

class LdlSolver;
class TransformQuestions;

// φ_c(d) = R ln R with R = 100 √(d² + c²).
double SmoothingKernel(double d, double c);

// Every step-th kept item becomes a centre: step = max(1, round-half-even(kept / 2000)).
int SmoothingThinningStep(int kept);

struct SmoothDataHooks {
    // Shows the curve being tried (the calculated values hold it); may be empty.
    std::function<void()> showTrial;
};

// `lineIndex` >= 0: that line (the active one); -1: every line, only for areal data. Questions:
// the radius ("Set smoothing radius", ">0"), asked again after a value that is not a number or
// lies outside [0.1, 100000], and "Would you like to recalculate with another radius" (No keeps
// the last radius). Cancel at the radius question ends the command with nothing changed.
// Returns true when the observed values changed; fails when the fit cannot be solved.
Expected<bool> SmoothData(survey &s, int lineIndex, TransformQuestions &ask, LdlSolver &solver,
                          const SmoothDataHooks &hooks = {});

} // namespace kestrane
