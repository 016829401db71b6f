/*
 * Computes gravity and magnetic values at the stations of a line over a 2D layered model.
 * GravMagForward cuts each layer into vertical strips whose parameter changes linearly from side
 * to side, turns each strip's area integral into integrals along its edges, and sums them at each
 * datum. The strips are built once and only read while the workers share out the stations;
 * constant levels from the line settings are added last. The list functions at the end return the
 * data in one fixed order, gravity first, so that their entries match.
 */
#include "soundings/layered_gravmag.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "numerics/interpolation.h"
#include "numerics/translatable.h"
#include "numerics/worker_pool.h"
#include "soundings/layered_model.h"

namespace kestrane {

namespace {

// The 5-point Gauss-Legendre rule on [0, 1] as the program has always stored it (7 decimals; its
// weights sum to 0.9999999).
constexpr double kGaussNode[5] = {0.04691, 0.2307653, 0.5, 0.7692347, 0.95309};
constexpr double kGaussWeight[5] = {0.1184634, 0.2393143, 0.2844445, 0.2393143, 0.1184634};
constexpr double kTolerance = 1e-7;
constexpr double kG = 0.0066732;
constexpr double kPi = 3.1415926535897932385;
constexpr double kGradientStep = 0.01;
constexpr double kStationLift = 0.001;
// Halvings of one edge part before it is given up; the step limits end a part long before this
// unless its coordinates are not numbers.
constexpr int kMaxHalvings = 4000;

// Adds one Gauss point's share of four edge integrals, with x and z measured from the station.
// t[0] and t[1] serve the constant part of a strip's parameter; t[2] and t[3] are the same two
// terms times x and serve its horizontal gradient.
struct GravIntegrand {
    static constexpr int kFirstPass = 2;
    static constexpr int kStepLimit = 100;
    static void add(double x, double z, double dx, double dz, double w, double t[4])
    {
        const double r2 = x * x + z * z;
        if (r2 == 0.0)
            return; // only on the station itself, which is always lifted off the edges
        const double q = w / r2;
        t[0] += -z * z * q * dx;
        t[1] += x * z * q * dz;
        t[2] += -x * z * z * q * dx;
        t[3] += x * x * z * q * dz;
    }
};

struct MagIntegrand {
    static constexpr int kFirstPass = 1;
    static constexpr int kStepLimit = 200;
    static void add(double x, double z, double dx, double dz, double w, double t[4])
    {
        const double r2 = x * x + z * z;
        if (r2 == 0.0)
            return;
        const double q2 = w / r2;
        const double q4 = q2 / r2;
        const double radial = x * dx + z * dz;
        t[0] += 2.0 * x * z * radial * q4;
        t[1] += (x * x - z * z) * radial * q4;
        t[2] += 2.0 * x * z * q2 * dx;
        t[3] += 2.0 * x * x * q2 * dx;
    }
};

// The kernel's passes over one part: pass n splits it into n pieces. A kernel run with the pass
// limit K is a prefix of this one sequence, so the adaptive steps extend it instead of starting
// again at every K; the totals are those of the same passes.
template<class I> struct PassSequence {
    complexM a, b;
    int n = I::kFirstPass - 1;
    double previous = kMissing;
    bool converged = false;
    double t[4] = {0.0, 0.0, 0.0, 0.0};

    PassSequence(complexM from, complexM to) : a(from), b(to) { }

    // Resumes after the last pass done and does nothing once converged, so t keeps the settled
    // result. Each pass is a complete estimate over n equal pieces, which is why t is replaced and
    // not added to.
    void advanceTo(int last)
    {
        while (!converged && n < last) {
            ++n;
            double s[4] = {0.0, 0.0, 0.0, 0.0};
            const double dx = (b.re - a.re) / n, dz = (b.im - a.im) / n;
            for (int i = 0; i < n; ++i) {
                const double ax = a.re + dx * i, az = a.im + dz * i;
                for (int g = 0; g < 5; ++g)
                    I::add(ax + kGaussNode[g] * dx, az + kGaussNode[g] * dz, dx, dz,
                           kGaussWeight[g], s);
            }
            std::copy(s, s + 4, t);
            // Only t[0] and t[1] decide whether a pass has settled; t[2] and t[3] are taken from
            // the same pass untested. The tolerance in the divisor keeps two zero passes from
            // giving 0/0.
            const double c = std::sqrt(t[0] * t[0] + t[1] * t[1]);
            const double e = std::fabs(c - previous)
                / (kTolerance + std::max(std::fabs(previous), std::fabs(c)));
            previous = c;
            converged = e < kTolerance;
        }
    }
};

// Adaptive halving of [P, Q]: at every step the kernel runs on both halves with pass limits
// K = 3, 4, ... until one succeeds (a kernel with limit K succeeds when its passes settle
// before pass K); a settled half is added and the other is halved again.
template<class I> void adaptive(complexM P, complexM Q, double out[4], int &dropped)
{
    // Say [P, Q] runs from x = 0 to 8 with the station near 0. If the half [4, 8] settles first,
    // it is added, Q becomes 4, and the next round tries [0, 2] and [2, 4]. The work gathers at
    // the difficult end and no half is added twice.
    for (int halvings = 0;; ++halvings) {
        if (halvings >= kMaxHalvings) {
            ++dropped;
            return;
        }
        const complexM M {(P.re + Q.re) / 2.0, (P.im + Q.im) / 2.0};
        PassSequence<I> left(P, M), right(M, Q);
        int K = 3;
        for (;; ++K) {
            left.advanceTo(K - 1);
            right.advanceTo(K - 1);
            // One settled half is enough to stop, because the other is halved again anyway. If
            // gravity pass 3 is the first to agree with the pass before it, the loop ends at K =
            // 4.
            if (left.converged || right.converged || K >= I::kStepLimit)
                break;
        }
        for (int k = 0; k < 4; ++k) {
            if (left.converged)
                out[k] += left.t[k];
            if (right.converged)
                out[k] += right.t[k];
        }
        if (left.converged && right.converged)
            return;
        if (K >= I::kStepLimit) {
            // Not settled within the step limit: what is not added yet is left out.
            ++dropped;
            return;
        }
        if (right.converged)
            Q = M;
        else
            P = M;
    }
}

template<class I> EdgeIntegrals edgeIntegral(complexM P, complexM Q)
{
    EdgeIntegrals r;
    // A product of zero means that an end already lies on the station's vertical, so no split is
    // needed. After a split both calls add into the same r.v, which still holds the integral of
    // the whole edge.
    if (P.re * Q.re >= 0.0) {
        adaptive<I>(P, Q, r.v, r.dropped);
    } else {
        // The integrands peak under the station: the edge is split on its vertical.
        const complexM C {0.0, LinInterp(0.0, P.re, Q.re, P.im, Q.im)};
        adaptive<I>(P, C, r.v, r.dropped);
        adaptive<I>(C, Q, r.v, r.dropped);
    }
    return r;
}

// ---- the strips ----

struct Edge {
    complexM p, q;
};

// The parameter is read as linear between the values at xl and xr. In a node call, edges holds
// only part of the outline, so it need not be a closed polygon.
struct Strip {
    std::vector<Edge> edges;
    double xl = 0.0, xr = 0.0;
    double value[2][2] = {}; // [method][left, right]
};

// A vertex and the boundary nodes its depth is computed from (-1: none).
struct Vertex {
    complexM at;
    int dep[2] = {-1, -1};
    bool movesWith(int node) const { return node >= 0 && (dep[0] == node || dep[1] == node); }
    bool movesWithAny(int node, const std::vector<int> &also) const
    {
        if (movesWith(node))
            return true;
        for (int n : also)
            if (movesWith(n))
                return true;
        return false;
    }
};

// The depth of `pts` at x as InterpPoints gives it, with the nodes it reads: numbers base + k,
// none when base < 0.
Vertex interpolated(const arofcomplexM &pts, double x, int base)
{
    Vertex v;
    v.at = {x, InterpPoints(pts, x)};
    if (base < 0 || pts.empty())
        return v;
    // The search needs the points sorted by x. With nodes at 0, 10 and 20, x = 12 gives i = 2 and
    // the nodes base + 1 and base + 2; x = 10 gives i = 1 and the nodes base and base + 1. Beyond
    // either end only the end node is named.
    const auto i = static_cast<int>(
        std::lower_bound(pts.begin(), pts.end(), x,
                         [](const complexM &p, double value) { return p.re < value; })
        - pts.begin());
    const int n = static_cast<int>(pts.size());
    if (i == 0) {
        v.dep[0] = base;
    } else if (i >= n) {
        v.dep[0] = base + n - 1;
    } else {
        v.dep[0] = base + i - 1;
        v.dep[1] = base + i;
    }
    return v;
}

// The points of `pts` strictly between xl and xr, in order, with their node numbers.
void appendInner(std::vector<Vertex> &out, const arofcomplexM &pts, double xl, double xr, int base,
                 bool reversed)
{
    const int n = static_cast<int>(pts.size());
    for (int j = 0; j < n; ++j) {
        // On a reversed walk k, not j, numbers the node, so base + k names the same node in both
        // directions.
        const int k = reversed ? n - 1 - j : j;
        const complexM &p = pts[static_cast<std::size_t>(k)];
        if (p.re > xl && p.re < xr) {
            Vertex v;
            v.at = p;
            if (base >= 0)
                v.dep[0] = base + k;
            out.push_back(v);
        }
    }
}

struct Geometry {
    std::vector<Strip> strips;
};

// Each outline runs along the top from left to right and back along the bottom. This sense must be
// the same for all strips, since reversing an edge flips the sign of its integrals. The result is
// empty without a mesh, with fewer than two x nodes or without layers.
Geometry buildStrips(const LayeredModel &model, double reach, double verticalInfinity, int onlyLayer,
                     int node, const std::vector<int> &alsoNodes)
{
    Geometry geo;
    const MeshModel *mesh = model.mesh;
    const alayers &layers = model.layers;
    if (!mesh || mesh->xnodes.size() < 2 || layers.empty())
        return geo;
    const double X0 = mesh->xnodes.front(), Xlast = mesh->xnodes.back();
    const double width = std::fabs(Xlast - X0);
    const arofcomplexM relief = model.ReliefPoints();
    const bool flat = std::all_of(relief.begin(), relief.end(),
                                  [&](const complexM &p) { return p.im == relief.front().im; });
    const double zb = reach * verticalInfinity + mesh->zbottom;
    const int N = layers.size() > 1 ? static_cast<int>(layers[1].boundary.size()) : 0;
    const int last = static_cast<int>(layers.size()) - 1;

    for (int L = 0; L <= last; ++L) {
        if (onlyLayer != -1 && onlyLayer != L)
            continue;
        const layer &lay = layers[static_cast<std::size_t>(L)];
        arofdoubleM xs;
        if (reach != 0.0)
            xs.push_back(X0 - reach);
        const int M = lay.nodecount;
        if (M < 2) {
            xs.push_back(X0);
            xs.push_back(Xlast);
        } else {
            // The strip sides are evenly spaced whatever the mesh's own spacing. With X0 = 0,
            // width 100 and M = 5 they are 0, 25, 50, 75 and 100; a reach of 200 adds −200 and
            // 300, which makes six strips.
            for (int m = 0; m < M; ++m)
                xs.push_back(X0 + width * m / (M - 1));
        }
        if (reach != 0.0)
            xs.push_back(Xlast + reach);

        // Nodes are numbered boundary after boundary, N to each, so every internal boundary must
        // have as many nodes as the first. With N = 5, layer 2 has nodes 5 to 9 on top and 10 to
        // 14 below. The relief gets −1 because it belongs to no node.
        const int topBase = L == 0 ? -1 : N * (L - 1);
        const int bottomBase = N * L;
        for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
            const double xl = xs[k], xr = xs[k + 1];
            // This also rejects sides that are not numbers and guarantees the positive span that
            // datumField divides by.
            if (!(xl < xr))
                continue;
            std::vector<Vertex> poly;
            if (L == 0) {
                poly.push_back(interpolated(relief, xl, -1));
                if (!flat)
                    appendInner(poly, relief, xl, xr, -1, false);
                poly.push_back(interpolated(relief, xr, -1));
            } else {
                poly.push_back(interpolated(lay.boundary, xl, topBase));
                appendInner(poly, lay.boundary, xl, xr, topBase, false);
                poly.push_back(interpolated(lay.boundary, xr, topBase));
            }
            if (L < last) {
                const arofcomplexM &next = layers[static_cast<std::size_t>(L) + 1].boundary;
                poly.push_back(interpolated(next, xr, bottomBase));
                appendInner(poly, next, xl, xr, bottomBase, true);
                poly.push_back(interpolated(next, xl, bottomBase));
            } else {
                Vertex a, b;
                a.at = {xr, zb};
                b.at = {xl, zb};
                poly.push_back(a);
                poly.push_back(b);
            }

            Strip strip;
            strip.xl = xl;
            strip.xr = xr;
            // The index is the method number itself, so kGravity and kMagnetics, which read value
            // later, must be 0 and 1.
            for (int method = 0; method < 2; ++method) {
                strip.value[method][0] = model.ParameterAt(L, method, xl);
                strip.value[method][1] = model.ParameterAt(L, method, xr);
            }
            const std::size_t n = poly.size();
            // The modulus closes the outline with the strip's left side. A node call leaves out
            // the edges that stay put, so its result is not a field by itself: it has a meaning in
            // the difference between two such calls, where the fixed edges would cancel.
            for (std::size_t v = 0; v < n; ++v) {
                const Vertex &a = poly[v], &b = poly[(v + 1) % n];
                // In a node call only the edges that move with the node: an inner node, or an
                // end interpolated from it (its neighbours' ends move with it too).
                if (node != -1 && !a.movesWithAny(node, alsoNodes) && !b.movesWithAny(node, alsoNodes))
                    continue;
                // Edges without length arise where a layer pinches out and its top meets its
                // bottom.
                if (a.at.re == b.at.re && a.at.im == b.at.im)
                    continue;
                strip.edges.push_back({a.at, b.at});
            }
            if (!strip.edges.empty())
                geo.strips.push_back(std::move(strip));
        }
    }
    return geo;
}

struct MagneticField {
    double hx = 0.0, hz = 0.0, F = 0.0;
};

// The size test relies on kSetAzimuth being the highest index of the run. A field setting numbered
// outside the run would be read unchecked.
bool fieldSettingsMissing(const arofdoubleM &ls)
{
    if (ls.size() <= static_cast<std::size_t>(kSetAzimuth))
        return true;
    for (int i = kSetInclination; i <= kSetAzimuth; ++i)
        if (isMissing(ls[static_cast<std::size_t>(i)]))
            return true;
    return false;
}

// One evaluation of a datum: the station's offset and the factor of its result.
struct Evaluation {
    double dx = 0.0, dz = 0.0, factor = 1.0;
};

// Components 1 and 2 are gradients by depth and along the line, taken as central differences: two
// evaluations at ±0.005 with factors ±100 add up to (f₊ − f₋)/0.01. Any other component takes one
// evaluation and leaves out[1] as it was.
int evaluations(int comp, Evaluation out[2])
{
    if (comp != 1 && comp != 2) {
        out[0] = {};
        return 1;
    }
    const double h = kGradientStep;
    if (comp == 2) {
        out[0] = {h / 2, 0.0, 1.0 / h};
        out[1] = {-h / 2, 0.0, -1.0 / h};
    } else {
        out[0] = {0.0, h / 2, 1.0 / h};
        out[1] = {0.0, -h / 2, -1.0 / h};
    }
    return 2;
}

// Turns an elevation into a depth below modelTop. For type 0 the height counts from the point's z,
// otherwise it is the elevation itself: with modelTop 250, z 240 and height 2 the depth is 8,
// while a height of 245 of another type gives 5.
double stationDepth(const obs &p, int method, double modelTop)
{
    const bool magnetic = method == kMagnetics;
    const double height = magnetic ? p.magheight : p.gravheight;
    const int type = magnetic ? p.magheighttype : p.gravheighttype;
    return type == 0 ? modelTop - (p.z + height) : modelTop - height;
}

// The field of every strip at one datum of one method.
double datumField(const Geometry &geo, const obs &p, int method, double modelTop,
                  const MagneticField &mf, int &dropped)
{
    const bool magnetic = method == kMagnetics;
    const int comp = magnetic ? p.magcomp : p.gravcomp;
    Evaluation ev[2];
    const int count = evaluations(comp, ev);
    const double x0 = p.position;
    const double z0 = stationDepth(p, method, modelTop);
    double sum = 0.0;
    for (const Strip &strip : geo.strips) {
        const double vl = strip.value[method][0], vr = strip.value[method][1];
        for (int e = 0; e < count; ++e) {
            const double xs = x0 + ev[e].dx;
            const double zs = z0 + ev[e].dz - kStationLift;
            const double span = strip.xr - strip.xl;
            // The parameter is rewritten as a0 + g·x with x measured from the station, so a0 is
            // the straight line's value at the station, even outside the strip. For xl = 0, xr =
            // 10, values 2 and 3 and xs = 4, g is 0.1 and a0 is 2.4.
            const double g = (vr - vl) / span;
            const double a0 = (vl * (strip.xr - xs) - vr * (strip.xl - xs)) / span;
            if (g == 0.0 && a0 == 0.0)
                continue;
            double t[4] = {0.0, 0.0, 0.0, 0.0};
            for (const Edge &edge : strip.edges) {
                const complexM P {edge.p.re - xs, edge.p.im - zs};
                const complexM Q {edge.q.re - xs, edge.q.im - zs};
                const EdgeIntegrals r = magnetic ? MagEdgeIntegral(P, Q) : GravEdgeIntegral(P, Q);
                for (int k = 0; k < 4; ++k)
                    t[k] += r.v[k];
                dropped += r.dropped;
            }
            const double N = ev[e].factor;
            if (!magnetic) {
                // For a very wide level slab of thickness H, t[0] tends to π·H and t[1] to zero,
                // which leaves the known slab formula 2π·kG·H times the parameter.
                sum += 2.0 * kG * N * ((t[0] + t[1]) * a0 + (t[2] + t[3]) * g / 2.0);
                continue;
            }
            // The A terms come from the constant part of the parameter, the B terms from its
            // gradient. Multiplying by hx and hz once more projects the result on the field
            // direction; component 3 keeps the x share of that projection, 4 the z share, the
            // others the sum.
            const double Ax = -mf.hx * t[0] + mf.hz * t[1];
            const double Az = mf.hx * t[1] + mf.hz * t[0];
            const double Bx = -mf.hx * t[2] + mf.hz * t[3];
            const double Bz = mf.hx * t[3] + mf.hz * t[2];
            const double x = mf.hx * (Ax * a0 + Bx * g);
            const double z = mf.hz * (Az * a0 + Bz * g);
            if (comp == 3)
                sum += mf.F * N * x;
            else if (comp == 4)
                sum += mf.F * N * z;
            else
                sum += mf.F * N * (x + z);
        }
    }
    return sum;
}

} // namespace

EdgeIntegrals GravEdgeIntegral(complexM P, complexM Q) { return edgeIntegral<GravIntegrand>(P, Q); }

EdgeIntegrals MagEdgeIntegral(complexM P, complexM Q) { return edgeIntegral<MagIntegrand>(P, Q); }

// An onlyLayer or node of −1 sets no limit. Each call that succeeds overwrites gravcalc and
// magcalc at every point, so a limited call replaces a full result. A point without an observed
// value of a method gets zero for it.
Expected<GravMagStats> GravMagForward(const LayeredModel &model, survey &s, int onlyLayer, int node,
                                      WorkerPool &pool, const GravMagOptions &options)
{
    GravMagStats stats;
    arofdoubleM none;
    arofdoubleM *settings = s.activeline >= 0 && s.activeline < static_cast<int>(s.lines.size())
        ? &s.lines[static_cast<std::size_t>(s.activeline)].linesettings
        : nullptr;
    const MeshModel *mesh = model.mesh;

    double reach = 0.0;
    if (s.infinitenodes && mesh && mesh->xnodes.size() >= 2) {
        reach = std::fabs(mesh->xnodes.back() - mesh->xnodes.front());
        // The setting replaces the default reach, the model's own width, only when it lies
        // strictly between 1 and 1000000.
        if (settings && settings->size() > static_cast<std::size_t>(kSetHorizontalInfinity)) {
            const double v = (*settings)[kSetHorizontalInfinity];
            if (1.0 < v && v < 1000000.0)
                reach = std::fabs(v);
        }
    }

    bool anyMagnetic = false;
    for (const obs &p : s.linepoints)
        anyMagnetic = anyMagnetic || isValid(p.mag);
    MagneticField mf;
    if (anyMagnetic) {
        // Asked before anything is written: a refusal leaves the calculated values as they were.
        if (!settings || fieldSettingsMissing(*settings)) {
            // The settings are tested again after the callback, because its true answer alone does
            // not prove that the values were filled in.
            if (!settings || !options.observationSettings || !options.observationSettings(*settings)
                || fieldSettingsMissing(*settings))
                return fail(QT_TRANSLATE_NOOP(
                    "kestrane::Messages",
                    "The magnetic field of the line is not set: the inclination, declination, "
                    "intensity and azimuth are needed for the calculation."));
        }
        const arofdoubleM &ls = *settings;
        const double rad = kPi / 180.0;
        const double I = ls[kSetInclination] * rad, D = ls[kSetDeclination] * rad,
                     A = ls[kSetAzimuth] * rad;
        // These are the parts of the field's unit vector along the line and downward. An
        // inclination of 90° gives hx = 0 and hz = 1; an inclination of 0 on a line whose azimuth
        // equals the declination gives 1 and 0.
        mf.hx = std::cos(I) * std::cos(A - D);
        mf.hz = std::sin(I);
        mf.F = ls[kSetFieldIntensity] * 1e-4;
    }

    for (obs &p : s.linepoints) {
        p.gravcalc = 0.0;
        p.magcalc = 0.0;
    }

    if (!s.linepoints.empty()) {
        const Geometry geo = buildStrips(model, reach, options.verticalInfinity, onlyLayer, node,
                                           options.alsoNodes);
        const double modelTop = mesh ? mesh->reliefmax : 0.0;
        const int count = static_cast<int>(s.linepoints.size());
        // Workers write here, each to the indices it has drawn, and only read the points, so no
        // lock is needed. The points are changed after the run.
        std::vector<double> grav(static_cast<std::size_t>(count), 0.0);
        std::vector<double> mag(static_cast<std::size_t>(count), 0.0);
        std::vector<int> dropped(static_cast<std::size_t>(std::max(1, pool.size())), 0);
        if (!geo.strips.empty()) {
            // Stations through a counter: their costs differ (a station next to an edge halves
            // many times), so fixed shares would leave workers idle.
            std::atomic<int> next {0};
            constexpr int kChunk = 2;
            const LinePoints &points = s.linepoints;
            pool.run(
                std::max(1, pool.size()),
                [&](int, int, int worker) {
                    int lost = 0;
                    // Relaxed order is enough, as the counter carries nothing but the index. With
                    // 5 stations the chunks start at 0, 2 and 4, the last is cut to one station,
                    // and a start of 6 or more ends a worker's loop.
                    for (int first = next.fetch_add(kChunk, std::memory_order_relaxed);
                         first < count; first = next.fetch_add(kChunk, std::memory_order_relaxed))
                        for (int i = first; i < std::min(count, first + kChunk); ++i) {
                            const obs &p = points[static_cast<std::size_t>(i)];
                            if (isValid(p.grav))
                                grav[static_cast<std::size_t>(i)] =
                                    datumField(geo, p, kGravity, modelTop, mf, lost);
                            if (isValid(p.mag))
                                mag[static_cast<std::size_t>(i)] =
                                    datumField(geo, p, kMagnetics, modelTop, mf, lost);
                        }
                    dropped[static_cast<std::size_t>(worker) % dropped.size()] += lost;
                },
                options.pump);
        }
        for (int i = 0; i < count; ++i) {
            obs &p = s.linepoints[static_cast<std::size_t>(i)];
            p.gravcalc = grav[static_cast<std::size_t>(i)];
            p.magcalc = mag[static_cast<std::size_t>(i)];
        }
        for (int d : dropped)
            stats.droppedParts += d;
    }

    // The constants go to component 0 alone, as a constant has no gradient. They are added in
    // layer and node calls too, so they cancel in the difference of two such calls.
    if (settings && !settings->empty()) {
        const arofdoubleM &ls = *settings;
        const bool addField = ls.size() > static_cast<std::size_t>(kSetAddIncidentField)
            && isValid(ls[kSetAddIncidentField]) && roundHalfEven(ls[kSetAddIncidentField]) == 1.0;
        const bool addLevel = ls.size() > static_cast<std::size_t>(kSetGravityLevel)
            && isValid(ls[kSetGravityLevel]);
        for (obs &p : s.linepoints) {
            if (addField && isValid(p.mag) && p.magcomp == 0)
                p.magcalc += ls[kSetFieldIntensity];
            if (addLevel && isValid(p.grav) && p.gravcomp == 0)
                p.gravcalc += ls[kSetGravityLevel];
        }
    }
    return stats;
}

// Presence is judged by the observed value whatever is asked for, so calculated values, observed
// values and weights come out in equal length and order. With gravity at points 1 and 3 and
// magnetics at 2 and 3 the list is g1, g3, m2, m3.
arofdoubleM GatherGravMagData(const LinePoints &points, int what, bool gravityShown,
                              bool magneticShown)
{
    arofdoubleM out;
    if (gravityShown)
        for (const obs &p : points)
            if (isValid(p.grav))
                out.push_back(what == 0 ? p.gravcalc : what == 1 ? p.grav : p.gravweight);
    if (magneticShown)
        for (const obs &p : points)
            if (isValid(p.mag))
                out.push_back(what == 0 ? p.magcalc : what == 1 ? p.mag : p.magweight);
    return out;
}

// Walks the points as GatherGravMagData does, so with the same flags entry i names the method of
// that function's entry i. A change to the order or the tests in one must be made in the other.
arofintM GravMagDataMethods(const LinePoints &points, bool gravityShown, bool magneticShown)
{
    arofintM out;
    if (gravityShown)
        for (const obs &p : points)
            if (isValid(p.grav))
                out.push_back(kGravity);
    if (magneticShown)
        for (const obs &p : points)
            if (isValid(p.mag))
                out.push_back(kMagnetics);
    return out;
}

// The slope at v of sign(v)·log10(|v|/a + 1), with 2.3026 for ln 10. For a = 1 and v = 9 it is
// 1/(10 · 2.3026) ≈ 0.0434. The scale a must be positive; v may be zero.
double LogScaleDerivative(double a, double v) { return 1.0 / ((std::fabs(v) / a + 1.0) * (a * 2.3026)); }

} // namespace kestrane
