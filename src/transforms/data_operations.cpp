/*
 * Shifts, restores or replaces the observed values of a survey, for the active line or for all
 * lines. The subtracting operations choose a level from a line setting, the data or the user's
 * answer, and change only the points that EligibleForOperation accepts. Access to the points goes
 * through forEachList, which stores the active line before a survey-wide change and reloads it
 * afterwards, so that the two copies agree. The operations return false when they lack usable
 * input, and do so before changing a value; CalculatedToObserved instead returns a tally of
 * observations that it could not replace.
 */
#include "transforms/data_operations.h"

#include <cmath>
#include <numeric>
#include <optional>

#include "numerics/arrays.h"
#include "numerics/number_text.h"
#include "numerics/statistics.h"
#include "numerics/translatable.h"
#include "survey/survey_lines.h"
#include "transforms/transform_questions.h"
#include "method_fields.h"

namespace kestrane {

namespace {

using transforms_detail::valueOf;

// The points an operation of the scope changes: the active line's, or every point of the
// survey (the line's points among them once, after they are stored, then taken again).
template<typename F> void forEachList(survey &s, OperationScope scope, F f)
{
    if (scope == OperationScope::AllLines) {
        // Without the store, edits held only in linepoints would be lost when the line is reloaded
        // from the changed survey.
        StoreCurrentLine(s);
        f(s.allpoints);
        ReloadCurrentLine(s);
    } else {
        f(s.linepoints);
    }
}

template<typename Points> arofdoubleM eligibleValues(const Points &points, int method)
{
    // Keeps the order of the points. SubtractMedianInWindow relies on this to match its levels
    // with the points again.
    arofdoubleM out;
    for (const obs &p : points)
        if (EligibleForOperation(p, method))
            out.push_back(valueOf(p, method));
    return out;
}

void subtractLevel(survey &s, OperationScope scope, double level)
{
    // Ineligible points are skipped, so a missing marker is not shifted into something that looks
    // like a reading.
    forEachList(s, scope, [&](auto &points) {
        for (obs &p : points)
            if (EligibleForOperation(p, s.method))
                valueOf(p, s.method) -= level;
    });
}

tlinesd *activeLine(survey &s)
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (s.activeline < 0 || static_cast<std::size_t>(s.activeline) >= s.lines.size())
        return nullptr;
    return &s.lines[static_cast<std::size_t>(s.activeline)];
}

// A setting is reset only on a line whose settings reach it.
void resetSetting(tlinesd &line, int index)
{
    // The size test does not look at index, so callers must pass an index of at most 9.
    if (line.linesettings.size() > 9)
        line.linesettings[static_cast<std::size_t>(index)] = 0.0;
}

void resetLevelSetting(survey &s, OperationScope scope)
{
    // The setting follows the method, and the scope decides whether all lines or just the active
    // one are reset. Without an active line, the line scope resets nothing.
    const int index = s.method == kMagnetics ? kSetAddIncidentField : kSetGravityLevel;
    if (scope == OperationScope::AllLines) {
        for (tlinesd &l : s.lines)
            resetSetting(l, index);
    } else if (tlinesd *l = activeLine(s)) {
        resetSetting(*l, index);
    }
}

} // namespace

bool EligibleForOperation(const obs &p, int method)
{
    const double v = valueOf(p, method);
    // Catches the marker with either sign. The component test after it lets only one kind of
    // reading through, so that a level is not mixed from different quantities.
    if (std::fabs(v) == kMissing)
        return false;
    return method == kMagnetics ? IsNotGradient(p.magcomp) : p.gravcomp == kCompGz;
}

bool SubtractIncidentField(survey &s, OperationScope scope)
{
    // The active line supplies the field intensity even when all lines are changed, so it must
    // exist, hold points and have settings that reach that entry.
    tlinesd *line = activeLine(s);
    if (!line || s.linepoints.empty() || line->linesettings.size() <= kSetFieldIntensity)
        return false;
    const double t0 = line->linesettings[kSetFieldIntensity];
    if (isMissing(t0))
        return false;
    // For other methods the call succeeds without changing anything.
    if (s.method == kMagnetics) {
        subtractLevel(s, scope, t0);
        if (scope == OperationScope::AllLines) {
            for (tlinesd &l : s.lines)
                resetSetting(l, kSetAddIncidentField);
        } else {
            resetSetting(*line, kSetAddIncidentField);
        }
    }
    return true;
}

bool SubtractMedianValue(survey &s, OperationScope scope)
{
    const bool all = scope == OperationScope::AllLines;
    const arofdoubleM values = all ? eligibleValues(s.allpoints, s.method) : eligibleValues(s.linepoints, s.method);
    // Fewer than three eligible values give no level, and the data stay as they are.
    if (values.size() < 3)
        return false;
    // The survey level comes from RobustMean, the level of a single line from MeanValid.
    const double level = all ? RobustMean(values) : MeanValid(values);
    subtractLevel(s, scope, level);
    resetLevelSetting(s, scope);
    return true;
}

bool SubtractUserValue(survey &s, OperationScope scope, TransformQuestions &ask)
{
    const bool all = scope == OperationScope::AllLines;
    const arofdoubleM values = all ? eligibleValues(s.allpoints, s.method) : eligibleValues(s.linepoints, s.method);
    if (values.size() < 3)
        return false;
    // The robust mean is offered as text. When no answer comes back, that same text is parsed, so
    // the level has the precision of the text and not of the computed mean.
    const std::string offer = ValueToStr(RobustMean(values), 0, true);
    const std::optional<std::string> answer =
        ask.inputText(all ? QT_TRANSLATE_NOOP("kestrane::Messages", "Set subtracted value")
                          : QT_TRANSLATE_NOOP("kestrane::Messages", "Set substrated value"),
                      "", offer);
    const double u = StrToValue(answer ? *answer : offer);
    if (isMissing(u))
        return false;
    subtractLevel(s, scope, u);
    return true;
}

bool SubtractMedianInWindow(survey &s, TransformQuestions &ask)
{
    const arofdoubleM values = eligibleValues(s.linepoints, s.method);
    const int count = static_cast<int>(values.size());
    if (count < 3)
        return false;
    const std::optional<std::string> answer =
        ask.inputText(QT_TRANSLATE_NOOP("kestrane::Messages", "Set window half size"),
                      "3.." + std::to_string((count - 1) / 3), "10");
    // The prompt shows the upper bound in whole numbers, while the parser gets the exact quotient.
    // With 31 values both are 10; with 33 the prompt says 10 and the parser gets about 10.67.
    const double half =
        StrToValue(answer ? *answer : std::string("10"), true, 3.0, (count - 1) / 3.0);
    if (isMissing(half) || half > 100000.0)
        return false;
    const int c = static_cast<int>(roundHalfEven(half));
    arofdoubleM levels(values.size());
    for (int i = 0; i < count; ++i) {
        // The window is cut off at the ends of the line and not shifted. With c = 10 and 31
        // values, point 0 uses values 0 to 10 and point 15 uses 5 to 25.
        const int first = std::max(i - c, 0);
        const int last = std::min(i + c, count - 1);
        const arofdoubleM window(values.begin() + first, values.begin() + last + 1);
        levels[static_cast<std::size_t>(i)] = (RobustMean(window) + MeanValid(window)) / 2.0;
    }
    // k advances only on eligible points, with the same test that filled values, so each level
    // meets the point it was computed for.
    std::size_t k = 0;
    for (obs &p : s.linepoints)
        if (EligibleForOperation(p, s.method))
            valueOf(p, s.method) -= levels[k++];
    resetLevelSetting(s, OperationScope::Line);
    return true;
}

bool ReturnToOriginalData(survey &s, OperationScope scope)
{
    if (scope == OperationScope::AllLines)
        StoreCurrentLine(s);
    // Applies to each point without the eligibility test, so values that are now missing get their
    // reading back too.
    forEachList(s, scope, [&](auto &points) {
        for (obs &p : points)
            valueOf(p, s.method) = s.method == kMagnetics ? p.magread : p.gravread;
    });
    return true;
}

std::vector<KeptObservations> CalculatedToObserved(survey &s, OperationScope scope)
{
    const int method = s.method;
    // What became of each point of the list.
    enum class Taken : unsigned char { Unobserved, Replaced, Kept };
    // Runs parallel to the list that was processed, one entry per point, and outlives the lambda
    // because the tally reads it afterwards.
    std::vector<Taken> taken;
    if (scope == OperationScope::AllLines)
        StoreCurrentLine(s);
    forEachList(s, scope, [&](auto &points) {
        taken.clear();
        taken.reserve(points.size());
        for (obs &p : points) {
            const double calculated = method == kMagnetics ? p.magcalc : p.gravcalc;
            double &observed = valueOf(p, method);
            // Must be read before the assignment below, as observed is a reference to the value
            // being replaced.
            const bool had = !isMissing(observed);
            if (!isMissing(calculated))
                observed = calculated;
            taken.push_back(!had ? Taken::Unobserved
                                 : isMissing(calculated) ? Taken::Kept : Taken::Replaced);
        }
    });

    // The points of a line by their places in the list.
    std::vector<KeptObservations> kept;
    const auto tally = [&](int line, const arofintM &places) {
        KeptObservations k {line, 0, 0};
        for (const int place : places) {
            const auto i = static_cast<std::size_t>(place);
            // Places outside the list are ignored, and points without an earlier observation count
            // in neither total, even if they have just received a calculated value.
            if (place < 0 || i >= taken.size() || taken[i] == Taken::Unobserved)
                continue;
            ++k.observed;
            k.kept += taken[i] == Taken::Kept ? 1 : 0;
        }
        // Only lines that kept at least one old observation are reported, so an empty result means
        // that nothing was left unreplaced.
        if (k.kept > 0)
            kept.push_back(k);
    };
    if (scope == OperationScope::Line) {
        arofintM places(taken.size());
        std::iota(places.begin(), places.end(), 0);
        tally(s.activeline, places);
    } else {
        // In this scope the list was allpoints, so pointindex gives each line's places in taken.
        for (std::size_t l = 0; l < s.lines.size(); ++l)
            tally(static_cast<int>(l), s.lines[l].pointindex);
    }
    return kept;
}

bool BouguerFreeAir(survey &s, OperationScope scope, const std::string &densityText)
{
    // There is nothing to correct for other methods, which counts as success; the density text is
    // not even parsed.
    if (s.method != kGravity)
        return true;
    const double kgPerCubicMetre = StrToValue(densityText);
    if (isMissing(kgPerCubicMetre))
        return false;
    // A density entered as 2670 becomes 2.67.
    const double rho = kgPerCubicMetre / 1000.0; // the formula's factor suits g/cm³
    forEachList(s, scope, [&](auto &points) {
        for (obs &p : points) {
            if (!EligibleForOperation(p, kGravity))
                continue;
            // The height is the sum of the point's elevation and the instrument's height.
            const double h = p.z + p.gravheight;
            p.grav += 0.3086 * h - 0.049 * h * rho;
        }
    });
    return true;
}

} // namespace kestrane
