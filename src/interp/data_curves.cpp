/*
 * Turns the active line's observations into observed and calculated curves for gravity and
 * magnetics. A single pass serves both methods, reaching the right members of an observation
 * through a table of member pointers, and splits a curve with gap points where the group or
 * component changes. The layout decides which axis carries the value and which observations
 * belong. The error bars drawn here come from the same weights that the point editing changes.
 */
#include "interp/data_curves.h"

#include <algorithm>
#include <cmath>

namespace kestrane {

namespace {

// The two constants below fill this by position. Several members share the type double, so
// swapping two of them would still compile and plot the wrong quantity.
struct MethodFields {
    double obs::*observed;
    double obs::*calculated;
    double obs::*weight;
    int obs::*component;
    bool obs::*below;
    double obs::*group;
    double obs::*height;
};

constexpr MethodFields kGravityFields{&obs::grav,      &obs::gravcalc, &obs::gravweight,
                                      &obs::gravcomp,  &obs::gravbelow, &obs::gravgroup,
                                      &obs::gravheight};
constexpr MethodFields kMagneticFields{&obs::mag,     &obs::magcalc, &obs::magweight,
                                       &obs::magcomp, &obs::magbelow, &obs::maggroup,
                                       &obs::magheight};

CurvePoint gapPoint()
{
    CurvePoint g;
    g.x = g.y = kMissing;
    g.gap = true;
    return g;
}

// The order array holds indices into the line points and sets the drawing sequence; entries out of
// range are skipped.
void pass(const survey &s, const arofintM &order, const MethodFields &f,
          const CurveOptions &o, std::vector<CurvePoint> &observed,
          std::vector<CurvePoint> &calculated)
{
    const LinePoints &pts = s.linepoints;
    const bool borehole = o.layout == GraphLayout::Borehole;
    int previous = -1;
    for (std::size_t q = 0; q < pts.size() && q < order.size(); ++q) {
        // This tests storage position q, not the ordered point: if the first derivative row is at
        // 5, only order entries 0 to 4 are drawn.
        if (pts[q].rowkind == kDerivativeRow)
            break;
        const int h = order[q];
        if (h < 0 || static_cast<std::size_t>(h) >= pts.size())
            continue;
        const obs &p = pts[static_cast<std::size_t>(h)];
        double v = p.*f.observed;
        double c = p.*f.calculated;
        // A missing observation drops the calculated point as well, and only points on the
        // layout's side of the ground pass.
        if (isMissing(v) || (p.*f.below) != borehole)
            continue;
        if (!IsNotGradient(p.*f.component)) {
            // The markers of a missing value and of a synthetic station stay what they are.
            if (!isMissing(v) && v != kSyntheticStation)
                v *= o.gradmultiplier;
            if (!isMissing(c))
                c *= o.gradmultiplier;
        }
        const double e = ErrorHalfWidth(p.*f.weight);
        // The comparison is with the last plotted point, so skipped points between do not split a
        // curve. Gaps go only into curves that already have points, so no curve starts with one.
        if (previous >= 0) {
            const obs &before = pts[static_cast<std::size_t>(previous)];
            if (before.*f.group != p.*f.group || before.*f.component != p.*f.component) {
                if (!observed.empty())
                    observed.push_back(gapPoint());
                if (!calculated.empty())
                    calculated.push_back(gapPoint());
            }
        }
        // Depth is counted down from the top of the relief: with reliefmax 200, z 150 and height
        // 10 it is 40.
        const double depth = o.reliefmax - (p.z + p.*f.height);
        const auto place = [&](double value) {
            CurvePoint cp;
            cp.x = borehole ? value : p.position;
            cp.y = borehole ? depth : value;
            // The index refers to the line points, so a curve point leads back to its observation
            // whatever the drawing order.
            cp.index = h;
            return cp;
        };
        // A synthetic station has no measured value to show, yet its calculated point is still
        // added below.
        if (v != kSyntheticStation) {
            CurvePoint cp = place(v);
            // A weight of 0.8 gives e = 0.1, so a value of 50 spans 45 to 55. For -50 the low end
            // is -45 and the high end -55.
            cp.errorLow = (1 - e) * v;
            cp.errorHigh = (1 + e) * v;
            observed.push_back(cp);
        }
        CurvePoint cc = place(c);
        cc.errorLow = cc.errorHigh = c;
        calculated.push_back(cc);
        previous = h;
    }
}

} // namespace

// Kinds 0 and 1 force the layout, kind 2 follows the user's choice, and other kinds keep the
// present layout, which may be empty.
std::optional<GraphLayout> ChooseGraphLayout(int sensorkind, GraphLayout choice,
                                             std::optional<GraphLayout> present)
{
    switch (sensorkind) {
    case 0: return GraphLayout::Surface;
    case 1: return GraphLayout::Borehole;
    case 2: return choice;
    default: return present;
    }
}

double ErrorHalfWidth(double weight)
{
    // Weight 1 gives 0 and weight 0.5 gives 0.25. Weight 3 would give 1, so it becomes 0.99, as
    // does a NaN; staying below 1 keeps both ends of the bar on the value's side of zero.
    const double e = std::fabs(1.0 - weight) / 2.0;
    return e >= 1.0 || !std::isfinite(e) ? 0.99 : e;
}

DataCurves BuildDataCurves(const survey &s, const CurveOptions &options)
{
    DataCurves c;
    // Without a valid active line the curves are returned with no points.
    if (s.activeline < 0 || static_cast<std::size_t>(s.activeline) >= s.lines.size())
        return c;
    const tlinesd &line = s.lines[static_cast<std::size_t>(s.activeline)];
    pass(s, line.gravorder, kGravityFields, options, c[kObservedGravity], c[kCalculatedGravity]);
    pass(s, line.magorder, kMagneticFields, options, c[kObservedMagnetics],
         c[kCalculatedMagnetics]);
    return c;
}

// Left lowers and right raises the weight by a factor of 1.05, capped at 1; a weight of 0 stays 0,
// since it is scaled. Middle overwrites the observed value with the missing marker, which takes
// the point out of both curves.
void EditPointWeight(obs &p, int method, bool left, bool right, bool middle)
{
    double &w = method == kMagnetics ? p.magweight : p.gravweight;
    if (left)
        w = std::max(w / 1.05, 0.0);
    if (right)
        w = std::min(w * 1.05, 1.0);
    if (middle)
        (method == kMagnetics ? p.mag : p.grav) = kMissing;
}

} // namespace kestrane
