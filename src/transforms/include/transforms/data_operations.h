#pragma once
// Corrections of the observed data of the active method: the incident field, a level (mean,
// robust mean, a user value, a running level), the Bouguer and free-air reduction, calculated
// values taken as observed, and a return to the values as read. A line operation changes the
// active line's points; an all-lines operation changes every point of the survey once, the active
// line's among them. Each returns true when it ran to its end (the caller then replots).

#include <string>
#include <vector>

#include "survey/survey.h"

namespace kestrane {

class TransformQuestions;

enum class OperationScope { Line, AllLines };

// The point takes part: it has a value of the method and is not a gradient reading (gravity:
// only "Gz"; magnetics: anything but the two gradient codes).
bool EligibleForOperation(const obs &p, int method);

bool SubtractIncidentField(survey &s, OperationScope scope);
// Line: the plain mean of the line's values; all lines: the robust mean of all values.
bool SubtractMedianValue(survey &s, OperationScope scope);
// Asks the value, offering the robust mean; Cancel answers the offer.
bool SubtractUserValue(survey &s, OperationScope scope, TransformQuestions &ask);
// Asks the half size c (3 <= c <= (count - 1)/3) and subtracts from every value the mean of the
// mean and the robust mean of the values within c places of it.
bool SubtractMedianInWindow(survey &s, TransformQuestions &ask);
bool ReturnToOriginalData(survey &s, OperationScope scope);

// A line of which "Calculated->Observed" kept observed values for want of calculated ones: its
// index in the survey's lines, how many values it kept and how many observed values of the
// method it has (all of them kept: the line is left as it was).
struct KeptObservations {
    int line = 0;
    int kept = 0;
    int observed = 0;
    friend bool operator==(const KeptObservations &, const KeptObservations &) = default;
};
// Each point's calculated value of the active method becomes its observed value; a point without
// a calculated value keeps its observed value, which the command has nothing to put in place of.
// Always runs to its end; returns the lines that kept values, in line order.
std::vector<KeptObservations> CalculatedToObserved(survey &s, OperationScope scope);

// Bouguer and free-air reduction of gravity: g += 0.3086 h - 0.049 h ρ with h = z + sensor height
// and ρ in g/cm³, entered in kg/m³ as densityText. Text that is not a number changes nothing
// (false). In magnetic mode nothing changes and true is returned (a replot).
bool BouguerFreeAir(survey &s, OperationScope scope, const std::string &densityText);

inline constexpr const char *kBouguerDefaultDensity = "2500";

} // namespace kestrane
