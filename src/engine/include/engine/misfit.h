#pragma once
// The two misfit measures shown to the user, both relative and in percent, over the working copy
// of the active line's points:
//   CalcRMS  the active method only, after mesh calculations and inversion steps: the walk stops
//            at the first derivative row, and each term's denominator carries 1e-6;
//   RMSText  "gravity/magnetics", after polygon and layered calculations: every row counts and the
//            denominator has no 1e-6 term.
// When the line adds the incident-field intensity T0 to calculated magnetics, T0 is taken off
// both values inside the denominator of a magnetic term, so the misfit is relative to the anomaly
// and not to the whole field.

#include <string>

#include "survey/survey.h"

namespace kestrane {

// T0 of the active line when its settings add it to calculated magnetic values (entry 9 rounds
// half to even to 1), else 0.
double IncidentFieldOffset(const survey &s);

// Relative misfit in percent of the active method on the active line; kMissing when no point
// carries an observed value of the method (shown as "*").
double CalcRMS(const survey &s);

// The misfit of one method as RMSText counts it; kMissing when no point carries its value.
double MethodMisfit(const survey &s, int method);

// The gravity misfit, "/", the magnetic misfit, each with no decimals; "*" for a method without
// data ("12/*" on a gravity-only line).
std::string RMSText(const survey &s);

// CalcRMS as the status bar shows it: one decimal, relative precision; "*" when missing.
std::string RMSValueText(double rms);

} // namespace kestrane
