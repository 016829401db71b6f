/*
 * Smooths the observed values of the survey's method with a surface built from radial functions.
 * Stations of one line, or of all lines on an areal survey, are gathered into items; a thinned
 * choice of them serves as centres, and the weights are solved once. Each radius the user tries
 * only re-evaluates the sum at the items and writes it into the calculated values, which act as a
 * stage. Those values are saved beforehand and put back on cancel as well as on acceptance. The
 * work goes through allpoints, so the active line is stored first and reloaded after the points
 * change.
 */
#include "transforms/smooth_data.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "numerics/ldlt.h"
#include "numerics/number_text.h"
#include "numerics/statistics.h"
#include "numerics/translatable.h"
#include "survey/survey_lines.h"
#include "transforms/transform_questions.h"
#include "method_fields.h"

namespace kestrane {

namespace {

using transforms_detail::valueOf;

// A snapshot of one station for the distance sums; point leads back to its record, so allpoints
// must keep its size and order while items exist.
struct Item {
    double x, y, z, value;
    int heightType;
    std::size_t point; // index into allpoints
};

double &calcOf(obs &p, int method)
{
    return method == kMagnetics ? p.magcalc : p.gravcalc;
}
int compOf(const obs &p, int method)
{
    return method == kMagnetics ? p.magcomp : p.gravcomp;
}

bool eligible(const obs &p, const survey &s)
{
    return !isMissing(valueOf(p, s.method)) && compOf(p, s.method) == s.component;
}

double distance(const Item &a, const Item &b, bool withZ)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = withZ ? a.z - b.z : 0.0;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool validIndex(int i, std::size_t n)
{
    return i >= 0 && static_cast<std::size_t>(i) < n;
}

} // namespace

// d is softened by c before the logarithm: d = 0 and c = 0.3 give R = 30 and 30 ln 30, about 102.
// Where both are zero the guard returns the limit 0, as log(0) is infinite.
double SmoothingKernel(double d, double c)
{
    const double R = 100.0 * std::sqrt(d * d + c * c);
    return R > 0.0 ? R * std::log(R) : 0.0;
}

// 3400 kept stations give 1.7, rounded to step 2 and so 1700 centres; 800 give 0.4, which rounds
// to 0 and is lifted to 1 because the caller takes a remainder by the step.
int SmoothingThinningStep(int kept)
{
    return std::max(1, static_cast<int>(roundHalfEven(kept / 2000.0)));
}

Expected<bool> SmoothData(survey &s, int lineIndex, TransformQuestions &ask, LdlSolver &solver,
                          const SmoothDataHooks &hooks)
{
    if (s.linepoints.empty() || !validIndex(s.activeline, s.lines.size()))
        return false;
    // Off an areal survey x is the position along the line and y is 0, so stations of different
    // lines would fall on top of each other.
    if (lineIndex < 0 && !s.areal)
        return false;
    StoreCurrentLine(s);
    const int method = s.method;

    // Default radius: the mean spacing of the active line's positions.
    arofdoubleM positions;
    for (const obs &p : s.linepoints)
        if (eligible(p, s))
            positions.push_back(p.position);
    sortarray(positions);
    double radius = 0.0;
    for (std::size_t k = 1; k < positions.size(); ++k)
        radius += std::fabs(positions[k] - positions[k - 1]);
    if (!positions.empty())
        radius /= static_cast<double>(positions.size());

    std::vector<Item> items;
    for (std::size_t li = 0; li < s.lines.size(); ++li) {
        if (lineIndex >= 0 && li != static_cast<std::size_t>(lineIndex))
            continue;
        for (int index : s.lines[li].pointindex) {
            if (!validIndex(index, s.allpoints.size()))
                continue;
            const obs &p = s.allpoints[static_cast<std::size_t>(index)];
            if (!eligible(p, s))
                continue;
            const double h = method == kMagnetics ? p.magheight : p.gravheight;
            Item it;
            it.x = s.areal ? p.x : p.position;
            it.y = s.areal ? p.y : 0.0;
            it.z = isMissing(h) ? p.z : p.z + h;
            it.value = valueOf(p, method);
            it.heightType = method == kMagnetics ? p.magheighttype : p.gravheighttype;
            it.point = static_cast<std::size_t>(index);
            items.push_back(it);
        }
    }

    // Stations closer than 0.1 count once; heights decide only between height types.
    std::vector<bool> kept(items.size(), true);
    // The earlier station wins, and a dropped one drops no others: at 0, 0.08 and 0.16 the second
    // goes and the third stays.
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (!kept[k])
            continue;
        for (std::size_t l = k + 1; l < items.size(); ++l)
            if (kept[l]
                && distance(items[k], items[l], items[k].heightType != items[l].heightType) < 0.1)
                kept[l] = false;
    }
    std::vector<std::size_t> centres;
    {
        const int W = static_cast<int>(std::count(kept.begin(), kept.end(), true));
        const int step = SmoothingThinningStep(W);
        int seen = 0;
        // seen counts kept items alone, because && stops before the increment for the rest; step 2
        // takes the first, third and fifth kept station.
        for (std::size_t k = 0; k < items.size(); ++k)
            if (kept[k] && seen++ % step == 0)
                centres.push_back(k);
    }
    if (centres.size() <= 5)
        return false;

    // The calculated values are the stage of the trials; keep them to put back.
    std::vector<double> keptCalc(items.size());
    for (std::size_t k = 0; k < items.size(); ++k)
        keptCalc[k] = calcOf(s.allpoints[items[k].point], method);
    auto restoreCalc = [&] {
        for (std::size_t k = 0; k < items.size(); ++k)
            calcOf(s.allpoints[items[k].point], method) = keptCalc[k];
        ReloadCurrentLine(s);
    };

    const std::size_t nc = centres.size();
    double mean = 0.0;
    for (std::size_t c : centres)
        mean += items[c].value;
    mean /= static_cast<double>(nc);
    ararofdoubleM A(nc, arofdoubleM(nc));
    arofdoubleM b(nc);
    for (std::size_t k = 0; k < nc; ++k) {
        b[k] = items[centres[k]].value - mean;
        // The fit uses 0.3 with nothing added to the diagonal, so the surface passes through the
        // centres; smoothing comes from evaluating the same weights with the constant of the
        // chosen radius.
        for (std::size_t l = 0; l < nc; ++l)
            A[k][l] = SmoothingKernel(distance(items[centres[k]], items[centres[l]], true), 0.3);
    }
    // The calculated values are still untouched here, so a failed solve returns without restoring
    // them.
    Expected<arofdoubleM> w = solver.LDLSolve(A, b);
    if (!w || !std::all_of(w->begin(), w->end(), [](double v) { return std::isfinite(v); }))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The smoothing functions could not be fitted to the data."));

    std::string offer = ValueToStr(radius, 0, true);
    for (;;) {
        const std::optional<std::string> answer = ask.inputText(
            QT_TRANSLATE_NOOP("kestrane::Messages", "Set smoothing radius"), ">0", offer);
        if (!answer) {
            restoreCalc();
            return false;
        }
        const double r = StrToValue(*answer, true, 0.1, 100000.0);
        if (isMissing(r)) {
            offer.assign(1, '*'); // not `= "*"`: GCC 12 warns falsely of an overlap there
            continue;
        }
        offer = ValueToStr(r, 0, true);
        const double c = r / 2.0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            double sum = mean;
            for (std::size_t l = 0; l < nc; ++l)
                sum += (*w)[l] * SmoothingKernel(distance(items[k], items[centres[l]], true), c);
            calcOf(s.allpoints[items[k].point], method) = sum;
        }
        ReloadCurrentLine(s);
        if (hooks.showTrial)
            hooks.showTrial();
        if (!ask.askYesNo(QT_TRANSLATE_NOOP("kestrane::Messages",
                                            "Would you like to recalculate with another radius")))
            break;
    }

    // Accept: only the smoothed points change; a point without an observation keeps none.
    for (std::size_t k = 0; k < items.size(); ++k) {
        // The order matters: the trial value must move to the observed value before the saved
        // calculated value overwrites it.
        obs &p = s.allpoints[items[k].point];
        valueOf(p, method) = calcOf(p, method);
        calcOf(p, method) = keptCalc[k];
    }
    ReloadCurrentLine(s);
    return true;
}

} // namespace kestrane
