/*
 * Represents a line's measured field by a layer of buried sources and computes from it the field a
 * vertical magnetisation in a vertical field would give. The stations with data are gathered,
 * trial layers are solved for depths the user enters until one is accepted, and a longer layer is
 * then fitted to both the field and its horizontal derivative. The result passes through the
 * equivalent-layer slot of each station. The reduction copies it over the magnetic readings, drops
 * the derivatives of the old field and sets the line's direction to vertical.
 */
#include "transforms/reduce_to_pole.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "numerics/number_text.h"
#include "numerics/progress.h"
#include "numerics/translatable.h"
#include "transforms/bicgstab.h"
#include "transforms/derivatives.h"
#include "transforms/euler.h"
#include "transforms/transform_questions.h"
#include "method_fields.h"

namespace kestrane {

namespace {

using transforms_detail::componentOf;
using transforms_detail::valueOf;

constexpr double kHalfStep = 0.05; // half the step of the horizontal differences
constexpr double kStep = 2 * kHalfStep;
constexpr double kDuplicate = 0.05; // sources closer than this in both coordinates are one
constexpr int kExtensionSources = 20;

double baseOf(const obs &p, int method)
{
    return method == kMagnetics ? p.magbase : p.gravbase;
}
bool belowOf(const obs &p, int method)
{
    return method == kMagnetics ? p.magbelow : p.gravbelow;
}

// Depth below the model top of the sensor over the ground elevation taken from the relief.
double layerStationDepth(const obs &p, int method, double modelTop)
{
    // Height type 0 is a height over the ground, any other an elevation. With the model top at 120
    // and the ground at 100, a height of 2 and an elevation of 102 both give depth 18.
    const bool magnetic = method == kMagnetics;
    const double h = magnetic ? p.magheight : p.gravheight;
    const int type = magnetic ? p.magheighttype : p.gravheighttype;
    return type == 0 ? modelTop - (p.surfaceelevation + h) : modelTop - h;
}

// Rounding leaves cos(90°) near 6e-17. Making it an exact 0 lets dipole() drop that part by a
// plain comparison.
double zeroTiny(double v)
{
    return std::fabs(v) < 1e-10 ? 0.0 : v;
}

// The total-field parts of a line dipole: horizontal and vertical.
struct DipoleParts {
    double horizontal = 0.0;
    double vertical = 0.0;
};

// Field of a unit source split by the component that senses it; depths grow downwards. For a
// source 10 m straight below and the direction {0, 1}, a is -100 and R is 10000, so the vertical
// part is 0.01 and the horizontal 0.
DipoleParts dipole(const LayerSource &s, const MagneticDirection &dir, double depth, double x)
{
    const double dz = s.depth - depth;
    const double dx = s.x - x;
    const double r2 = dx * dx + dz * dz;
    // Keeps the division finite when the sensor is nearly on the source; the floor acts at
    // distances below about 0.32.
    const double R = std::max(r2 * r2, 0.01);
    const double a = dx * dx - dz * dz;
    const double b = 2.0 * dx * dz;
    DipoleParts out;
    if (dir.cx != 0.0)
        out.horizontal = dir.cx * (dir.cx * a + dir.sz * b) / R;
    if (dir.sz != 0.0)
        out.vertical = dir.sz * (dir.cx * b - dir.sz * a) / R;
    return out;
}

// Field of a unit source without regard to the sensor's component. Gravity ignores `dir`: a source
// 10 m straight below gives 20 / 1000 = 0.02, and one above the sensor a negative value.
double field0(const LayerSource &s, int method, const MagneticDirection &dir, double depth,
              double x)
{
    if (method == kMagnetics) {
        const DipoleParts p = dipole(s, dir, depth, x);
        return p.horizontal + p.vertical;
    }
    const double dz = s.depth - depth;
    const double dx = s.x - x;
    const double r = std::max(std::sqrt(dx * dx + dz * dz), 0.01);
    return 2.0 * dz / (r * r * r);
}

// The stations that carry a value, as parallel arrays: entry j of each belongs to one station, and
// index[j] leads back to it in the survey.
struct TakingPart {
    std::vector<int> index; // into the points
    arofdoubleM x, depth, value;
    std::vector<int> comp;
    arofdoubleM base;
};

// Field of the whole layer as one sensor reads it; strengths[k] belongs to sources[k], so the
// source order must be the one used when the system was solved.
double sumField(const std::vector<LayerSource> &sources, const arofdoubleM &strengths, int comp,
                double base, int method, const MagneticDirection &dir, double depth, double x)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < sources.size(); ++k)
        sum += afunc(sources[k], comp, base, method, dir, depth, x) * strengths[k];
    return sum;
}

Unexpected<Error> refuse(const char *text)
{
    return fail(text);
}

} // namespace

// Places one source per distinct station and 20 more beyond each end, sorted by position. The
// depths returned are those of the stations; the caller lowers the sources by the layer depth.
std::vector<LayerSource> FinalLayerSources(const arofdoubleM &x, const arofdoubleM &depth)
{
    std::vector<LayerSource> kept;
    for (std::size_t j = 0; j < x.size(); ++j) {
        // Both coordinates must be close, so two sensors at one position but different heights
        // keep a source each. Of close stations the first in input order stays.
        const bool near = std::any_of(kept.begin(), kept.end(), [&](const LayerSource &s) {
            return std::fabs(s.x - x[j]) < kDuplicate && std::fabs(s.depth - depth[j]) < kDuplicate;
        });
        if (!near)
            kept.push_back({x[j], depth[j]});
    }
    const auto byPosition = [](const LayerSource &a, const LayerSource &b) { return a.x < b.x; };
    std::stable_sort(kept.begin(), kept.end(), byPosition);
    // A single source has no spacing from which to extend the layer.
    if (kept.size() < 2)
        return kept;
    // Taken as copies, because the push_back calls below may move the vector's storage.
    const LayerSource first = kept.front(), last = kept.back();
    // The extension starts with the last spacing and widens by a fifth each time: a spacing of 10
    // puts sources 10, 22 and 36.4 beyond the end.
    double step = last.x - kept[kept.size() - 2].x;
    double at = last.x;
    for (int k = 0; k < kExtensionSources; ++k) {
        at += step;
        kept.push_back({at, last.depth});
        step *= 1.2;
    }
    // The additions so far went to the back, so kept[1] is still the second real source.
    step = kept[1].x - first.x;
    at = first.x;
    for (int k = 0; k < kExtensionSources; ++k) {
        at -= step;
        kept.push_back({at, first.depth});
        step *= 1.2;
    }
    // The left extension was appended from the inside outwards, so a second sort is needed; the
    // caller takes the layer's span from its first and last source.
    std::stable_sort(kept.begin(), kept.end(), byPosition);
    return kept;
}

// Projects the field direction onto the profile, or gives nothing when an angle is missing.
std::optional<MagneticDirection> setmagneticvec(const arofdoubleM &ls)
{
    if (ls.size() <= std::size_t(kSetAzimuth) || isMissing(ls[kSetInclination])
        || isMissing(ls[kSetDeclination]) || isMissing(ls[kSetAzimuth]))
        return std::nullopt;
    constexpr double rad = std::numbers::pi / 180.0;
    const double I = ls[kSetInclination] * rad;
    const double D = ls[kSetDeclination] * rad;
    const double A = ls[kSetAzimuth] * rad;
    // An inclination of 90° gives {0, 1} whatever the azimuth; an inclination of 0° along the line
    // gives {1, 0}.
    return MagneticDirection {zeroTiny(std::cos(I) * std::cos(A - D)), zeroTiny(std::sin(I))};
}

// One matrix coefficient: what the station's sensor reads from a source of unit strength. Gradient
// components are differences between two sensors `base` apart and centred on the station, not
// divided by the base.
double afunc(const LayerSource &source, int component, double base, int method,
             const MagneticDirection &dir, double stationDepth, double stationPosition)
{
    switch (component) {
    case kCompGrz:
        // Depth grows downwards, so this is the lower sensor minus the upper one.
        return field0(source, method, dir, stationDepth + base / 2, stationPosition)
            - field0(source, method, dir, stationDepth - base / 2, stationPosition);
    case kCompGrx:
        return field0(source, method, dir, stationDepth, stationPosition + base / 2)
            - field0(source, method, dir, stationDepth, stationPosition - base / 2);
    // The two parts exist only for magnetics; with gravity these cases leave the switch and yield
    // the full field.
    case kCompTx:
        if (method == kMagnetics)
            return dipole(source, dir, stationDepth, stationPosition).horizontal;
        break;
    case kCompTz:
        if (method == kMagnetics)
            return dipole(source, dir, stationDepth, stationPosition).vertical;
        break;
    default:
        break;
    }
    return field0(source, method, dir, stationDepth, stationPosition);
}

// Fills the equivalent-layer slot. True means the layer was calculated, false that there were no
// points or the user cancelled, and an error that the data, the settings or the typed depth cannot
// be used.
Expected<bool> findallderXY(survey &s, double modelTop, TransformQuestions &ask,
                            Progress *progress, WorkerPool *pool)
{
    LinePoints &points = s.linepoints;
    const int method = s.method == kMagnetics ? kMagnetics : kGravity;
    const DerivativeSlots slots = SlotsOf(method);
    const auto horizontal = std::size_t(slots.horizontal);
    const auto layerSlot = std::size_t(kSlotEquivalentLayer);
    if (points.empty())
        return false;

    // One valid vertical derivative other than 0 is enough to take the derivatives as already
    // calculated; the horizontal ones are needed below for the misfit and the final fit.
    const bool haveVertical = std::any_of(points.begin(), points.end(), [&](const obs &p) {
        const double v = p.deriv[std::size_t(slots.vertical)];
        return isValid(v) && v != 0.0;
    });
    if (!haveVertical)
        calcderiv11(points, method, modelTop, pool);

    TakingPart t;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const obs &p = points[i];
        if (isMissing(valueOf(p, method)))
            continue;
        // Tested after the check for a value, so a buried sensor without a reading does not stop
        // the calculation.
        if (belowOf(p, method))
            return refuse(QT_TRANSLATE_NOOP("kestrane::Messages",
                                            "The equivalent layer cannot be used with sensors "
                                            "below the surface."));
        t.index.push_back(int(i));
        t.x.push_back(p.position);
        t.depth.push_back(layerStationDepth(p, method, modelTop));
        t.value.push_back(valueOf(p, method));
        t.comp.push_back(componentOf(p, method));
        t.base.push_back(baseOf(p, method));
    }
    const int n = int(t.index.size());
    if (n < 4)
        return refuse(QT_TRANSLATE_NOOP("kestrane::Messages",
                                        "The equivalent layer needs at least four stations with "
                                        "data."));

    // Keeps its default for gravity, whose field does not use it.
    MagneticDirection dir;
    if (method == kMagnetics) {
        const tlinesd *line = s.activeline >= 0 && std::size_t(s.activeline) < s.lines.size()
            ? &s.lines[std::size_t(s.activeline)]
            : nullptr;
        const std::optional<MagneticDirection> d =
            line ? setmagneticvec(line->linesettings) : std::nullopt;
        if (!d)
            return refuse(QT_TRANSLATE_NOOP("kestrane::Messages",
                                            "The line has no magnetic field settings."));
        dir = *d;
    }
    if (progress)
        progress->stage("Layer calculation ");
    const SolverPump pump = progress ? SolverPump([progress] { progress->pump(); }) : SolverPump();

    // The sources fit only the variation about the mean, which is added back when the result is
    // written.
    double mean = 0.0;
    for (double v : t.value)
        mean += v;
    mean /= n;
    arofdoubleM d(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        d[std::size_t(j)] = t.value[std::size_t(j)] - mean;

    // A cancelled calculation leaves the slot as it found it.
    arofdoubleM kept(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        kept[i] = points[i].deriv[layerSlot];
    // Returns false so that a cancel can end with `return restore()`. Only the layer slot is put
    // back; derivatives calculated above remain.
    const auto restore = [&] {
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].deriv[layerSlot] = kept[i];
        if (progress)
            progress->stage("");
        return false;
    };

    // The depth first offered is three mean station spacings, for example 30 m for stations 10 m
    // apart, or 0 when no spacing can be found.
    double J = 3.0 * MeanStationSpacing(points, method);
    if (isMissing(J) || !std::isfinite(J))
        J = 0.0;
    // Each round solves one trial depth and shows how well it fits. Yes asks for another depth, No
    // goes on with the current J, and Cancel restores the slot.
    for (;;) {
        const std::optional<std::string> answer = ask.inputText(
            QT_TRANSLATE_NOOP("kestrane::Messages", "Set equivalent layer depth, m"), " > 0",
            ValueToStr(J, 0, true));
        if (!answer)
            return restore();
        // J keeps the entered depth, so the next round's box opens with it, formatted by
        // ValueToStr. Text that is no number ends the calculation with an error instead of asking
        // again.
        J = StrToValue(*answer);
        if (isMissing(J) || !std::isfinite(J)) {
            restore();
            return fail(Error(QT_TRANSLATE_NOOP("kestrane::Messages", "\"%1\" is not a depth."),
                              {*answer}, 0));
        }

        // The trial layer: one source under each station.
        std::vector<LayerSource> trial(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            trial[std::size_t(k)] = {t.x[std::size_t(k)], t.depth[std::size_t(k)] + J};
        // Row j is a station and column k a source; as many sources as stations make the system
        // square, as the trial solver requires.
        ararofdoubleM A(static_cast<std::size_t>(n), arofdoubleM(std::size_t(n)));
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                A[std::size_t(j)][std::size_t(k)] =
                    afunc(trial[std::size_t(k)], t.comp[std::size_t(j)], t.base[std::size_t(j)],
                          method, dir, t.depth[std::size_t(j)], t.x[std::size_t(j)]);
        // Twice the root of the station count, but at least 20 iterations: 50 stations get 20, 400
        // get 40.
        const int limit = std::max(20, int(roundHalfEven(2.0 * std::sqrt(double(n)))));
        const BiCGStabResult x = BiCGStabSquareThreaded(A, d, limit, pool, pump);

        double misfit = 0.0;
        int counted = 0;
        // The trial is judged on something it was not fitted to: the slope of its field, from a
        // central difference over 0.1 m, against the station's horizontal derivative. The misfit
        // is the mean absolute difference over the stations that have one.
        for (int j = 0; j < n; ++j) {
            obs &p = points[std::size_t(t.index[std::size_t(j)])];
            if (!isValid(p.deriv[horizontal]))
                continue;
            const double c = t.comp[std::size_t(j)], b = t.base[std::size_t(j)];
            const double z = t.depth[std::size_t(j)], xp = t.x[std::size_t(j)];
            const double r = sumField(trial, x.x, int(c), b, method, dir, z, xp + kHalfStep);
            const double l = sumField(trial, x.x, int(c), b, method, dir, z, xp - kHalfStep);
            // Only a temporary value; the slot is cleared and refilled after the final fit.
            p.deriv[layerSlot] = (r - l) / kStep;
            misfit += std::fabs(p.deriv[horizontal] - p.deriv[layerSlot]);
            ++counted;
        }
        if (counted > 0)
            misfit /= counted;
        // A trial solve that broke down, whose ω vanished or that did not reduce the residual
        // gives strengths of no meaning (a system singular to rounding, as at an inclination of
        // 45° along the field): its misfit is no number to show.
        const bool unstable = x.stop != BiCGStabStop::ZeroRhs
            && (x.stop == BiCGStabStop::Breakdown || x.omegaVanished || !(x.ratio < 1.0));
        // An unstable trial names the depth as typed instead of a misfit. Answering No accepts the
        // depth in either case.
        const YesNoCancel choice = unstable
            ? ask.askYesNoCancelWith(
                  QT_TRANSLATE_NOOP("kestrane::Messages",
                                    "The depth %1 m gives no stable fit, try another depth?"),
                  {*answer})
            : ask.askYesNoCancelWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                       "Approximate misfit is %1, try another depth?"),
                                     {ValueToStr(misfit, 0, true)});
        if (choice == YesNoCancel::Yes)
            continue;
        if (choice == YesNoCancel::Cancel)
            return restore();
        break;
    }

    // Duplicates are merged and the ends extended on station depths first, then all sources are
    // lowered by J, so the layer follows the sensors at a constant distance.
    std::vector<LayerSource> sources = FinalLayerSources(t.x, t.depth);
    for (LayerSource &src : sources)
        src.depth += J;
    const int ns = int(sources.size());
    // The mean gap between sources: 41 of them over 400 m give 10. It turns the derivative
    // equations into field differences over one gap, comparable in size with the field equations.
    const double spacing =
        ns > 1 ? std::fabs(sources.back().x - sources.front().x) / (ns - 1) : 1.0;
    // Counts stations without a reading too. Their rows are not filled below and stay 0 on both
    // sides, which adds nothing to a least-squares fit.
    int derivativeRows = 0;
    for (const obs &p : points)
        if (isValid(p.deriv[horizontal]))
            ++derivativeRows;
    ararofdoubleM A(std::size_t(n + derivativeRows), arofdoubleM(std::size_t(ns), 0.0));
    arofdoubleM rhs(std::size_t(n + derivativeRows), 0.0);
    // The first n rows hold the field equations; derivative rows follow from here, with `row`
    // moving on only for stations that have a derivative.
    int row = n;
    for (int j = 0; j < n; ++j) {
        const int c = t.comp[std::size_t(j)];
        const double b = t.base[std::size_t(j)], z = t.depth[std::size_t(j)];
        const double xp = t.x[std::size_t(j)];
        for (int k = 0; k < ns; ++k)
            A[std::size_t(j)][std::size_t(k)] = afunc(sources[std::size_t(k)], c, b, method, dir, z, xp);
        rhs[std::size_t(j)] = d[std::size_t(j)];
        const obs &p = points[std::size_t(t.index[std::size_t(j)])];
        if (!isValid(p.deriv[horizontal]))
            continue;
        arofdoubleM &r = A[std::size_t(row)];
        for (int k = 0; k < ns; ++k) {
            const LayerSource &src = sources[std::size_t(k)];
            r[std::size_t(k)] = (afunc(src, c, b, method, dir, z + 0.1, xp + kHalfStep)
                                 - afunc(src, c, b, method, dir, z + 0.1, xp - kHalfStep))
                / kStep * spacing;
        }
        // Scaled like its matrix row, so the equation keeps its solution and only its weight in
        // the fit changes.
        rhs[std::size_t(row)] = p.deriv[horizontal] * spacing;
        ++row;
    }
    // The limit grows with the root of the source count: 81 sources allow 180 iterations.
    const int limit = std::max(10, int(roundHalfEven(20.0 * std::sqrt(double(ns)))));
    // The system is not square, having one column per source and up to two rows per station, so it
    // is solved in the least-squares sense by the normal equations.
    const BiCGStabResult x = BiCGStabNormalThreaded(A, rhs, limit, {}, pool, pump);

    // Magnetics: the layer's field for a vertical field and magnetisation; gravity: its field.
    MagneticDirection out = dir;
    // The strengths were found with the line's own direction; evaluating the same sources with {0,
    // 1} is what performs the reduction.
    if (method == kMagnetics)
        out = {0.0, 1.0};
    // Removes the trial slopes, so stations without a reading or with a gradient sensor end up
    // missing.
    for (obs &p : points)
        p.deriv[layerSlot] = kMissing;
    for (int j = 0; j < n; ++j) {
        const int c = t.comp[std::size_t(j)];
        if (!IsNotGradient(c))
            continue;
        obs &p = points[std::size_t(t.index[std::size_t(j)])];
        // The mean was taken off before the fit, so it has to return here for the result to be at
        // the level of the readings.
        p.deriv[layerSlot] = sumField(sources, x.x, c, t.base[std::size_t(j)], method, out,
                                      t.depth[std::size_t(j)], t.x[std::size_t(j)])
            + mean;
    }
    if (progress)
        progress->stage("Layer calculation compete");
    return true;
}

// Returns true only when at least one magnetic reading was replaced. For gravity the layer is
// calculated, but the readings stay and the result is false.
Expected<bool> ReduceToPole(survey &s, double modelTop, TransformQuestions &ask,
                            Progress *progress, WorkerPool *pool)
{
    if (s.linepoints.empty())
        return false;
    const Expected<bool> done = findallderXY(s, modelTop, ask, progress, pool);
    // Tests for an error. A cancel is a valid result holding false and passes on to the loop,
    // where *done keeps the readings unchanged.
    if (!done)
        return done;
    const int method = s.method == kMagnetics ? kMagnetics : kGravity;
    const DerivativeSlots slots = SlotsOf(method);
    bool replaced = false;
    for (obs &p : s.linepoints) {
        const double layer = p.deriv[std::size_t(kSlotEquivalentLayer)];
        // Gradient stations have no layer value and so keep their readings.
        if (*done && method == kMagnetics && isValid(p.mag) && isValid(layer)) {
            p.mag = layer;
            replaced = true;
        }
        // These slots described the field before the change; once missing, they make findallderXY
        // calculate them again on its next run.
        p.deriv[std::size_t(slots.horizontal)] = kMissing;
        p.deriv[std::size_t(slots.vertical)] = kMissing;
    }
    // The readings now belong to a vertical field, so the settings must say so: with 90, 0 and 0
    // setmagneticvec gives {0, 1}, the direction the layer was evaluated with.
    if (replaced && s.activeline >= 0 && std::size_t(s.activeline) < s.lines.size()) {
        arofdoubleM &ls = s.lines[std::size_t(s.activeline)].linesettings;
        if (ls.size() > std::size_t(kSetAzimuth)) {
            ls[kSetInclination] = 90.0;
            ls[kSetDeclination] = 0.0;
            ls[kSetAzimuth] = 0.0;
        }
    }
    return replaced;
}

// Empties every derivative slot, the equivalent layer's included, in both the current line's
// points and the survey's full list, so the two do not disagree.
void ClearDerivatives(survey &s)
{
    for (obs &p : s.linepoints)
        p.deriv.fill(kMissing);
    for (obs &p : s.allpoints)
        p.deriv.fill(kMissing);
}

} // namespace kestrane
