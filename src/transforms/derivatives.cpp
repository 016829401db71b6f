/*
 * Computes the vertical and horizontal derivatives of a measured profile by treating the values as
 * a source line just below the stations and continuing them upward with the Poisson integral.
 * calcderiv11 groups the points by component and level, sorts them by position and merges
 * coincident stations. BuildExtendedProfile then pads the profile with tapering nodes, and
 * evaluateNode sums the weights of SegmentPoissonWeights over the segments. The results go into
 * the points' deriv slots, from which drawderiv later builds curves, so calcderiv11 has to run
 * first. Depths count downward from the model top.
 */
#include "transforms/derivatives.h"
#include "profile_nodes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numerics/svd_ext.h"
#include "numerics/worker_pool.h"
#include "method_fields.h"

namespace kestrane {

namespace {

using transforms_detail::componentOf;
using transforms_detail::levelOf;
using transforms_detail::valueOf;

constexpr double kSourceDepth = 0.1; // the source line below the stations
// Must stay below kSourceDepth, or the lowered observation point would reach the source line.
constexpr double kHalfStep = 0.05;   // half the step of the derivative differences
constexpr double kStep = 2 * kHalfStep;
constexpr double kPi = std::numbers::pi;

bool takesPart(const obs &p, int method)
{
    if (method == kMagnetics)
        return isValid(p.mag) && IsNotGradient(p.magcomp);
    return isValid(p.grav) && p.gravcomp == kCompGz;
}

// A group key: the component and the level rounded to a whole number.
struct GroupKey {
    // Equality on the double is dependable because calcderiv11 rounds the level before storing it.
    int component;
    double level;
    bool operator==(const GroupKey &) const = default;
};

// The three sums of one real node.
struct NodeResult {
    double field = 0.0, vertical = 0.0, horizontal = 0.0;
};

// The reproduced field and the two derivatives at node m: the row of each pass times the values.
NodeResult evaluateNode(const Profile &p, int m)
{
    const std::size_t N = p.x.size();
    const double xm = p.x[std::size_t(m)];
    const double zm = p.z[std::size_t(m)];
    const complexM P {xm, zm};
    const complexM up {xm, zm - kHalfStep};
    const complexM down {xm, zm + kHalfStep};
    const complexM left {xm - kHalfStep, zm};
    const complexM right {xm + kHalfStep, zm};
    const double flat = zm + kSourceDepth; // the source line of the horizontal pass
    double field = 0.0, vertical = 0.0, horizontal = 0.0;
    // Each pass visits the N - 1 segments between neighbouring nodes, with values varying linearly
    // along each. The weights are per unit of segment length, so every term is multiplied by S or
    // Sf.
    for (std::size_t k = 0; k + 1 < N; ++k) {
        const complexM a {p.x[k], p.z[k] + kSourceDepth};
        const complexM b {p.x[k + 1], p.z[k + 1] + kSourceDepth};
        const double va = p.v[k], vb = p.v[k + 1];
        const double S = std::hypot(b.re - a.re, b.im - a.im);

        const SegmentWeights w = SegmentPoissonWeights(a, b, P, kSourceDepth);
        field += (w.a * va + w.b * vb) * S;

        // h is the vertical distance from the observation point to the source line.
        const SegmentWeights wu = SegmentPoissonWeights(a, b, up, kSourceDepth + kHalfStep);
        const SegmentWeights wd = SegmentPoissonWeights(a, b, down, kSourceDepth - kHalfStep);
        // Taken as down minus up, so a field that grows with depth gives a positive derivative.
        vertical += ((wd.a - wu.a) * va + (wd.b - wu.b) * vb) * S;

        // The horizontal pass uses a level source line at this node's own depth, so both shifted
        // points keep the distance 0.1 and the slope of the terrain does not enter.
        const complexM fa {p.x[k], flat};
        const complexM fb {p.x[k + 1], flat};
        const double Sf = std::fabs(fb.re - fa.re);
        const SegmentWeights wl = SegmentPoissonWeights(fa, fb, left, kSourceDepth);
        const SegmentWeights wr = SegmentPoissonWeights(fa, fb, right, kSourceDepth);
        horizontal += ((wr.a - wl.a) * va + (wr.b - wl.b) * vb) * Sf;
    }
    // Dividing by π normalises the Poisson kernel, whose integral over an infinite line is π. The
    // differences are also divided by the full step of 0.1.
    return {field / kPi, vertical / (kStep * kPi), horizontal / (kStep * kPi)};
}

} // namespace

bool BuildExtendedProfile(const arofdoubleM &t, const arofdoubleM &depth, const arofdoubleM &value,
                          double growth, double taperDivisor, Profile &p)
{
    // E nodes are added on each side, so station j sits at index E + j and the last node is L = n
    // + 2E - 1. The caller must pass at least two stations in increasing order of t, because the
    // end steps are taken from neighbouring pairs.
    const int E = ExtensionNodes;
    const int n = static_cast<int>(t.size());
    const int N = n + 2 * E;
    const int L = N - 1;
    p.x.assign(std::size_t(N), 0.0);
    p.z.assign(std::size_t(N), 0.0);
    p.v.assign(std::size_t(N), 0.0);
    p.count = n;
    const auto at = [](int i) { return std::size_t(i); };
    for (int j = 0; j < n; ++j) {
        p.x[at(E + j)] = t[at(j)];
        p.z[at(E + j)] = depth[at(j)];
        p.v[at(E + j)] = value[at(j)];
    }
    const double leftStep = t[1] - t[0];
    const double rightStep = t[at(n - 1)] - t[at(n - 2)];
    for (int j = 1; j <= E; ++j) {
        // The padding widens quickly, so a few nodes reach far out. With growth 1.15 the first
        // three lie 1.15, 2.645 and about 4.56 end steps away.
        const double spread = std::pow(growth, j) * j;
        p.x[at(E - j)] = t[0] - spread * leftStep;
        p.z[at(E - j)] = p.z[at(E)];
        p.v[at(E - j)] = p.v[at(E)];
        p.x[at(E + n - 1 + j)] = t[at(n - 1)] + spread * rightStep;
        p.z[at(E + n - 1 + j)] = p.z[at(E + n - 1)];
        p.v[at(E + n - 1 + j)] = p.v[at(E + n - 1)];
    }
    // The level of the profile ends.
    const double c = (p.v[0] + p.v[at(L)]) / 2;
    for (double &v : p.v)
        v -= c;

    // Tapers to 0 over the extensions.
    {
        // The curve is fixed at zero on the outermost node, at a small fraction of the end value
        // on the next, and on three nodes from the first station inward, so it joins the data
        // smoothly.
        const arofdoubleM sx {p.x[0], p.x[1], p.x[at(E)], p.x[at(E + 1)], p.x[at(E + 2)]};
        const arofdoubleM sy {0.0, p.v[at(E)] / taperDivisor, p.v[at(E)], p.v[at(E + 1)], p.v[at(E + 2)]};
        const Expected<AkimaSpline> left = BuildAkimaSpline(sx, sy);
        if (!left)
            return false;
        // Only the extension nodes are rewritten; the stations keep their values.
        for (int k = 0; k < E; ++k)
            p.v[at(k)] = SplineInterpolation(*left, p.x[at(k)]);
    }
    {
        // The mirror image for the right side, with the knots again in increasing x.
        const arofdoubleM sx {p.x[at(L - E - 2)], p.x[at(L - E - 1)], p.x[at(L - E)],
                              p.x[at(L - 1)], p.x[at(L)]};
        const arofdoubleM sy {p.v[at(L - E - 2)], p.v[at(L - E - 1)], p.v[at(L - E)],
                              p.v[at(L - E)] / taperDivisor, 0.0};
        const Expected<AkimaSpline> right = BuildAkimaSpline(sx, sy);
        if (!right)
            return false;
        for (int k = L - E + 1; k <= L; ++k)
            p.v[at(k)] = SplineInterpolation(*right, p.x[at(k)]);
    }
    // Sets the outer ends to exactly zero, whatever rounding the spline evaluation left there.
    p.v[0] = 0.0;
    p.v[at(L)] = 0.0;
    return true;
}

// Integrates h / distance² along AB, with the value running linearly from A to B; the result holds
// the factors of the two end values. For A = (-1, 1), B = (1, 1), P = (0, 0) and h = 1, both
// weights are π/8. Times the length 2 they sum to π/2, the angle that the segment subtends at P.
SegmentWeights SegmentPoissonWeights(complexM A, complexM B, complexM P, double h)
{
    const double ux = B.re - A.re, uz = B.im - A.im;
    const double rx = A.re - P.re, rz = A.im - P.im;
    const double d = ux * ux + uz * uz;
    const double e = ux * rx + uz * rz;
    const double f = rx * rx + rz * rz;
    const double c = rx * uz - ux * rz;
    // Coincident ends have no length, so they contribute nothing and would otherwise cause a
    // division by zero.
    if (d == 0.0)
        return {};
    // The general formula divides by c, so the collinear case needs its own closed form.
    if (c == 0.0) {
        // P on the line through A and B, at parameter -t0.
        const double t0 = e / d;
        // P lies on the segment itself, where the integral diverges; zero weights leave this
        // segment out of the sum.
        if (t0 <= 0.0 && t0 >= -1.0)
            return {};
        const double L = std::log1p(1.0 / t0); // ln((1 + t0) / t0)
        return {h / d * (1.0 / t0 - L), h / d * (L - 1.0 / (1.0 + t0))};
    }
    // The angle the segment subtends at P (theta2 - theta1 of the arctangent form, without its
    // loss of precision where c is small) and L = ln(|B - P|^2 / |A - P|^2).
    const double dtheta = std::atan2(c, f + e);
    const double L = std::log1p((d + 2 * e) / f);
    const double k = h / (c * d);
    // The signs of c and dtheta agree, so the weights do not depend on the direction in which the
    // segment is walked.
    return {k * ((d + e) * dtheta - c / 2 * L), -k * (e * dtheta - c / 2 * L)};
}

double DerivativeStationDepth(const obs &p, int method, double modelTop)
{
    const bool magnetic = method == kMagnetics;
    const double h = magnetic ? p.magheight : p.gravheight;
    const int type = magnetic ? p.magheighttype : p.gravheighttype;
    // With type 0 the height is added to the ground elevation; otherwise it is an elevation
    // itself. For a model top of 200, z = 150 with h = 2 gives 48, and so does h = 152 with
    // another type.
    return type == 0 ? modelTop - (p.z + h) : modelTop - h;
}

void calcderiv11(LinePoints &points, int method, double modelTop, WorkerPool *pool)
{
    // All three slots are cleared first, so points that are left out or belong to a skipped group
    // end up missing and do not keep old results.
    const DerivativeSlots slots = SlotsOf(method);
    for (obs &p : points) {
        p.deriv[std::size_t(slots.horizontal)] = kMissing;
        p.deriv[std::size_t(slots.vertical)] = kMissing;
        p.deriv[std::size_t(slots.field)] = kMissing;
    }

    // Groups in the order of their first appearance.
    std::vector<GroupKey> keys;
    std::vector<std::vector<int>> groups;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const obs &p = points[i];
        if (!takesPart(p, method))
            continue;
        const GroupKey key {componentOf(p, method), roundHalfEven(levelOf(p, method))};
        // The search runs backwards over keys, so the forward index is the distance to rend minus
        // 1: with three keys, a match on the newest gives 3 - 1 = 2.
        auto found = std::find(keys.rbegin(), keys.rend(), key);
        if (found == keys.rend()) {
            keys.push_back(key);
            groups.emplace_back();
            groups.back().push_back(int(i));
        } else {
            groups[std::size_t(std::distance(found, keys.rend()) - 1)].push_back(int(i));
        }
    }

    Profile profile;
    std::vector<NodeResult> results;
    for (std::vector<int> &group : groups) {
        // A group needs at least six points; smaller ones keep the missing markers.
        if (group.size() <= 5)
            continue;
        std::stable_sort(group.begin(), group.end(), [&](int a, int b) {
            return points[std::size_t(a)].position < points[std::size_t(b)].position;
        });
        // Stations at one position become one node of their mean depth and value; a spline
        // cannot pass through two values at one place.
        arofdoubleM t, depth, value;
        std::vector<std::vector<int>> members;
        for (std::size_t i = 0; i < group.size();) {
            const obs &first = points[std::size_t(group[i])];
            double zs = 0.0, vs = 0.0;
            std::vector<int> same;
            std::size_t j = i;
            for (; j < group.size() && points[std::size_t(group[j])].position == first.position;
                 ++j) {
                const obs &q = points[std::size_t(group[j])];
                zs += DerivativeStationDepth(q, method, modelTop);
                vs += valueOf(q, method);
                same.push_back(group[j]);
            }
            const double count = double(j - i);
            t.push_back(first.position);
            depth.push_back(zs / count);
            value.push_back(vs / count);
            // Remembers which points were merged into a node, so that its result can be given to
            // each of them.
            members.push_back(std::move(same));
            i = j;
        }
        // The count is tested first because BuildExtendedProfile reads two stations without
        // checking. A failed spline skips just this group.
        if (t.size() < 2 || !BuildExtendedProfile(t, depth, value, 1.15, 1000.0, profile))
            continue;

        const int n = profile.count;
        results.assign(std::size_t(n), {});
        // Each j writes only its own entry of results and reads the shared profile, so rows can
        // run on several workers without a lock.
        const auto rows = [&](int begin, int end, int) {
            for (int j = begin; j < end; ++j)
                results[std::size_t(j)] = evaluateNode(profile, profile.first + j);
        };
        if (pool)
            pool->run(n, rows);
        else
            rows(0, n, 0);

        for (int j = 0; j < n; ++j) {
            const NodeResult &r = results[std::size_t(j)];
            for (int index : members[std::size_t(j)]) {
                obs &p = points[std::size_t(index)];
                p.deriv[std::size_t(slots.field)] = r.field;
                p.deriv[std::size_t(slots.vertical)] = r.vertical;
                p.deriv[std::size_t(slots.horizontal)] = r.horizontal;
            }
        }
    }
}

std::vector<DerivativeCurvePoint> drawderiv(const LinePoints &points, int method, int kind,
                                            double multiplier)
{
    const DerivativeSlots slots = SlotsOf(method);
    // Kind 0 selects the horizontal derivative, any other value the vertical one.
    const std::size_t slot = std::size_t(kind == 0 ? slots.horizontal : slots.vertical);
    std::vector<const obs *> held;
    for (const obs &p : points)
        if (isValid(p.deriv[slot]))
            held.push_back(&p);
    // Component and level come before position, so each curve forms one unbroken run. held stores
    // pointers into points, which are used only until return.
    std::stable_sort(held.begin(), held.end(), [method](const obs *a, const obs *b) {
        const int ca = componentOf(*a, method), cb = componentOf(*b, method);
        if (ca != cb)
            return ca < cb;
        const double la = levelOf(*a, method), lb = levelOf(*b, method);
        if (la != lb)
            return la < lb;
        return a->position < b->position;
    });
    std::vector<DerivativeCurvePoint> out;
    out.reserve(held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        const obs &p = *held[i];
        bool breaks = false;
        if (i + 1 < held.size()) {
            const obs &next = *held[i + 1];
            // Marks the last point of a curve when another follows, so the drawing does not join
            // the two. The final point has no successor and stays unmarked.
            breaks = componentOf(next, method) != componentOf(p, method)
                || levelOf(next, method) != levelOf(p, method);
        }
        out.push_back({p.position, p.deriv[slot] * multiplier, breaks});
    }
    return out;
}

} // namespace kestrane
