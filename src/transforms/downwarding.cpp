/*
 * Estimates a section of field sources beneath a survey line by continuing its readings down to
 * the depth levels of a mesh. FirstGroup picks comparable stations, DownwardLevel solves a damped
 * linear system for one level, and DownwardContinuation runs the levels, on a pool if given, and
 * gathers them as [station][level]. DownwardingCells averages that section into mesh cells and
 * scales it by one factor so that its modelled response fits the data. Failure travels as empty
 * results: an empty level becomes a zero column, and an empty grid becomes nullopt.
 */
#include "transforms/downwarding.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/sensitivity.h"
#include "numerics/dense_solvers.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "numerics/progress.h"
#include "numerics/worker_pool.h"
#include "profile_nodes.h"
#include "survey/mesh_model.h"
#include "transforms/derivatives.h"
#include "transforms/probability.h"
#include "method_fields.h"

namespace kestrane {

namespace {

using transforms_detail::componentOf;
using transforms_detail::levelOf;
using transforms_detail::valueOf;

// Added below the level line when its distance to the stations is taken. A level running exactly
// through the stations still gets a distance of 0.1 instead of 0, which leaves room for the
// finite-difference step of 0.05.
constexpr double kSourceDepth = 0.1;
constexpr double kPi = std::numbers::pi;

bool takesPart(const obs &p, int method)
{
    if (method == kMagnetics)
        return isValid(p.mag) && IsNotGradient(p.magcomp);
    return isValid(p.grav) && p.gravcomp == kCompGz;
}

double sgn(double v)
{
    return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}

// The station values of the levels interpolated at the X nodes: [X node][level].
ararofdoubleM atNodes(const DownwardSection &section, const arofdoubleM &xnodes, int levels)
{
    ararofdoubleM q(xnodes.size(), arofdoubleM(std::size_t(levels), 0.0));
    arofdoubleM column(section.positions.size());
    // The section is stored by station, so each level is first gathered into a series along the
    // line, the form the interpolation takes.
    for (int l = 0; l < levels; ++l) {
        for (std::size_t a = 0; a < section.positions.size(); ++a)
            column[a] = section.grid[a][std::size_t(l)];
        for (std::size_t a = 0; a < xnodes.size(); ++a)
            q[a][std::size_t(l)] = InterpTable(section.positions, column, xnodes[a]);
    }
    return q;
}

} // namespace

// Smooths in place with seven-point weights, starting at the first nonzero value; zeros before it
// stay 0 and do not pull the start down. Zeros at the far end count as data.
void Smooth7(arofdoubleM &y)
{
    const int L = int(y.size()) - 1;
    int i = 0;
    while (i <= L && y[std::size_t(i)] == 0.0)
        ++i;
    // Seven values must remain after the leading zeros, or nothing changes. With ten values, three
    // leading zeros leave exactly seven and smoothing runs; four leave six and it does not.
    if (i > L || L - i + 1 < 7)
        return;
    // The weights must read unsmoothed values, so the input is copied before the first write.
    const arofdoubleM c = y;
    const auto at = [&](int k) { return c[std::size_t(k)]; };
    // The first three values have no full window, so they use one-sided weights. Each set sums to
    // 42, here 39 + 8 - 4 - 4 + 1 + 4 - 2, so a constant series passes unchanged.
    y[std::size_t(i)] = (39 * at(i) + 8 * at(i + 1) - 4 * at(i + 2) - 4 * at(i + 3) + at(i + 4)
                         + 4 * at(i + 5) - 2 * at(i + 6)) / 42;
    y[std::size_t(i + 1)] = (8 * at(i) + 19 * at(i + 1) + 16 * at(i + 2) + 6 * at(i + 3)
                             - 4 * at(i + 4) - 7 * at(i + 5) + 4 * at(i + 6)) / 42;
    y[std::size_t(i + 2)] = (-4 * at(i) + 16 * at(i + 1) + 19 * at(i + 2) + 12 * at(i + 3)
                             + 2 * at(i + 4) - 4 * at(i + 5) + at(i + 6)) / 42;
    // The symmetric weights sum to 7 + 12 + 6 + 4 = 29. With just seven values this loop handles
    // only the middle one.
    for (int k = i + 3; k <= L - 3; ++k)
        y[std::size_t(k)] = (7 * at(k) + 6 * (at(k - 1) + at(k + 1)) + 3 * (at(k - 2) + at(k + 2))
                             + 2 * (at(k - 3) + at(k + 3))) / 29;
    // The last three values mirror the weights of the first three.
    y[std::size_t(L)] = (39 * at(L) + 8 * at(L - 1) - 4 * at(L - 2) - 4 * at(L - 3) + at(L - 4)
                         + 4 * at(L - 5) - 2 * at(L - 6)) / 42;
    y[std::size_t(L - 1)] = (8 * at(L) + 19 * at(L - 1) + 16 * at(L - 2) + 6 * at(L - 3)
                             - 4 * at(L - 4) - 7 * at(L - 5) + 4 * at(L - 6)) / 42;
    y[std::size_t(L - 2)] = (-4 * at(L) + 16 * at(L - 1) + 19 * at(L - 2) + 12 * at(L - 3)
                             + 2 * at(L - 4) - 4 * at(L - 5) + at(L - 6)) / 42;
}

// Returns the indices of stations sharing one component and one rounded level, in order of
// position. The seed is the first usable point with component 0, or failing that the first usable
// point; with none the group is empty.
std::vector<int> FirstGroup(const LinePoints &points, int method)
{
    int seed = -1;
    for (std::size_t i = 0; i < points.size() && seed < 0; ++i)
        if (takesPart(points[i], method) && componentOf(points[i], method) == 0)
            seed = int(i);
    for (std::size_t i = 0; i < points.size() && seed < 0; ++i)
        if (takesPart(points[i], method))
            seed = int(i);
    std::vector<int> group;
    if (seed < 0)
        return group;
    const obs &s = points[std::size_t(seed)];
    const int comp = componentOf(s, method);
    // Rounding lets slightly different levels join: 0.6 and 1.4 both become 1, while 0.4 becomes 0
    // and stays out.
    const double level = roundHalfEven(levelOf(s, method));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const obs &p = points[i];
        if (takesPart(p, method) && componentOf(p, method) == comp
            && roundHalfEven(levelOf(p, method)) == level)
            group.push_back(int(i));
    }
    // A stable sort keeps stations at equal positions in their line order, so repeated calls give
    // the same order. DownwardContinuation relies on this to match results to stations.
    std::stable_sort(group.begin(), group.end(), [&](int a, int b) {
        return points[std::size_t(a)].position < points[std::size_t(b)].position;
    });
    return group;
}

// Returns one value per node of the extended profile, extension nodes included, or an empty array
// when the input is too small, the level is out of range or a solve fails.
arofdoubleM DownwardLevel(const LinePoints &points, int method, const MeshModel &mesh, int level,
                          bool standard)
{
    const std::vector<int> group = FirstGroup(points, method);
    if (group.size() < 6 || mesh.xnodes.empty() || level < 0 || level >= int(mesh.znodes.size()))
        return {};
    arofdoubleM t, depth, value;
    for (int index : group) {
        const obs &p = points[std::size_t(index)];
        t.push_back(p.position);
        depth.push_back(DerivativeStationDepth(p, method, mesh.reliefmax));
        value.push_back(valueOf(p, method));
    }
    Profile profile;
    if (!BuildExtendedProfile(t, depth, value, 1.05, 100.0, profile))
        return {};
    const arofdoubleM &x = profile.x, &z = profile.z, &v = profile.v;
    const int N = int(x.size());

    // The level line following the relief, and the mean distance of the source line below the
    // stations.
    arofdoubleM levelDepth(mesh.xnodes.size());
    for (std::size_t a = 0; a < mesh.xnodes.size(); ++a)
        levelDepth[a] = mesh.NodeZ(int(a), level);
    double D = 0.0;
    for (int k = 0; k < N; ++k)
        D += std::fabs(InterpTable(mesh.xnodes, levelDepth, x[std::size_t(k)]) + kSourceDepth
                       - z[std::size_t(k)]);
    D /= N;
    // The half-step of the vertical difference grows with distance but has a floor: D = 10 gives
    // 0.5, and any D up to 1 gives 0.05.
    const double delta = std::max(0.05, D / 20);

    ararofdoubleM F(static_cast<std::size_t>(N), arofdoubleM(std::size_t(N), 0.0));
    for (int m = 0; m < N; ++m) {
        const double xm = x[std::size_t(m)], zm = z[std::size_t(m)];
        // Each row places the source line at the mean distance D below its own station, so relief
        // enters through D and not through the shape of the line.
        const double flat = zm + D;
        arofdoubleM &row = F[std::size_t(m)];
        for (int k = 0; k + 1 < N; ++k) {
            const complexM A {x[std::size_t(k)], flat}, B {x[std::size_t(k + 1)], flat};
            const double S = std::fabs(B.re - A.re);
            const SegmentWeights dn = SegmentPoissonWeights(A, B, {xm, zm + delta}, D - delta);
            const SegmentWeights up = SegmentPoissonWeights(A, B, {xm, zm - delta}, D + delta);
            // The weights slightly below and above the station are differenced over 2 * delta,
            // giving a vertical derivative. Neighbouring segments share a node, hence the
            // accumulation.
            row[std::size_t(k)] += (dn.a - up.a) * S / (2 * kPi * delta);
            row[std::size_t(k + 1)] += (dn.b - up.b) * S / (2 * kPi * delta);
        }
    }
    // The middle row sets the damping scale, away from the ends of the profile. Reading c + 2
    // needs N of at least 4.
    const int c = (N - 1) / 2;
    const double eps = std::max(std::fabs(F[std::size_t(c)][std::size_t(c + 1)]),
                                std::fabs(F[std::size_t(c)][std::size_t(c + 2)]));

    // Damping is added with the sign of each diagonal entry, so it enlarges the entry and never
    // cancels it; a zero entry stays zero. F is copied because both solves need it intact.
    const auto solve = [&](double weight, arofdoubleM &out) {
        ararofdoubleM a = F;
        for (int i = 0; i < N; ++i)
            a[std::size_t(i)][std::size_t(i)] += sgn(F[std::size_t(i)][std::size_t(i)]) * weight * eps;
        out.assign(std::size_t(N), 0.0);
        return SolveLU(std::move(a), v, out);
    };
    arofdoubleM x1, x2;
    if (!solve(0.1, x1) || !solve(1.0, x2))
        return {};

    // Where light and strong damping disagree, the solution is unstable. That difference, smoothed
    // twice, becomes the divisor that suppresses such places.
    arofdoubleM diff(static_cast<std::size_t>(N), 0.0);
    for (int k = 0; k < N; ++k)
        diff[std::size_t(k)] = std::fabs(x2[std::size_t(k)] - x1[std::size_t(k)]);
    Smooth7(diff);
    Smooth7(diff);
    const double cf = standard ? 1.0 : 1.0 / std::sqrt(1.0 + D);
    arofdoubleM r(static_cast<std::size_t>(N), 0.0);
    // With cf = 1, a difference of 0 gives 2 * x2 and one of 1.5 gives x2 / 2. A smaller cf
    // suppresses harder: at D = 3, cf is 0.5 and 1.5 gives about 0.29 * x2. The absolute value is
    // needed because Smooth7 has negative weights and can push diff below 0.
    for (int k = 0; k < N; ++k)
        r[std::size_t(k)] = x2[std::size_t(k)] / (std::fabs(diff[std::size_t(k)]) + cf / 2) * cf;
    Smooth7(r);
    return r;
}

DownwardSection DownwardContinuation(const LinePoints &points, int method, const MeshModel &mesh,
                                     bool standard, Progress *progress, WorkerPool *pool)
{
    DownwardSection out;
    const int levels = int(mesh.znodes.size());
    const std::vector<int> group = FirstGroup(points, method);
    if (group.size() < 6 || levels == 0)
        return out;
    std::vector<arofdoubleM> values(static_cast<std::size_t>(levels), arofdoubleM());
    const std::string prefix =
        method == kMagnetics ? "Calculating magnetic " : "Calculating gravity ";
    // Levels in batches of the pool's size; each level is computed on its own.
    const int batch = pool ? std::max(1, pool->size()) : 1;
    for (int first = 0; first < levels; first += batch) {
        const int last = std::min(levels, first + batch);
        if (progress)
            for (int l = first; l < last; ++l)
                progress->stage(prefix + ValueToStr(double(l) / levels * 100.0, 0, true) + "%");
        // The pool's range is relative to the batch, so first is added back. Each level writes
        // only its own preallocated slot.
        const auto work = [&](int begin, int end, int) {
            for (int l = first + begin; l < first + end; ++l)
                values[std::size_t(l)] = DownwardLevel(points, method, mesh, l, standard);
        };
        if (pool)
            pool->run(last - first, work, progress ? [progress] { progress->pump(); }
                                                   : std::function<void()>());
        else
            work(0, last - first, 0);
    }
    const std::size_t n = group.size();
    bool any = false;
    for (const arofdoubleM &v : values)
        any = any || v.size() == n + 2 * ExtensionNodes;
    if (!any)
        return out;
    out.grid.assign(n, arofdoubleM(std::size_t(levels), 0.0));
    for (int l = 0; l < levels; ++l) {
        const arofdoubleM &v = values[std::size_t(l)];
        if (v.size() != n + 2 * ExtensionNodes)
            continue; // a level without a solution stays 0
        // Skipping the extension nodes at the front, and stopping after n values, leaves the real
        // stations in group order.
        for (std::size_t a = 0; a < n; ++a)
            out.grid[a][std::size_t(l)] = v[a + ExtensionNodes];
    }
    for (int index : group)
        out.positions.push_back(points[std::size_t(index)].position);
    return out;
}

std::optional<ararofdoubleM> DownwardingCells(const survey &s, const MeshModel &mesh,
                                              const ForwardMatrix &G, Progress *progress,
                                              WorkerPool *pool)
{
    const int method = s.method == kMagnetics ? kMagnetics : kGravity;
    const int columns = int(mesh.xnodes.size()) - 1, rows = int(mesh.znodes.size()) - 1;
    if (columns < 1 || rows < 1)
        return std::nullopt;
    const DownwardSection section =
        DownwardContinuation(s.linepoints, method, mesh, true, progress, pool);
    if (section.grid.empty())
        return std::nullopt;
    const ararofdoubleM q = atNodes(section, mesh.xnodes, rows + 1);
    ararofdoubleM p(static_cast<std::size_t>(columns), arofdoubleM(std::size_t(rows)));
    arofdoubleM flat;
    for (int a = 0; a < columns; ++a)
        for (int l = 0; l < rows; ++l) {
            const std::size_t i = std::size_t(a), j = std::size_t(l);
            p[i][j] = (q[i][j] + q[i + 1][j] + q[i][j + 1] + q[i + 1][j + 1]) / 4;
            // Cells are flattened column by column with depth running fastest; G must number its
            // cells the same way, as the check below compares only counts.
            flat.push_back(p[i][j]);
        }

    const arofdoubleM d = ProbabilityAnomaly(s);
    if (G.cellCount() != int(flat.size()) || G.dataCount() != int(d.size()))
        return std::nullopt;
    const arofdoubleM g = ModelResponse(G, flat, pool);
    double sgg = 0.0;
    for (double v : g)
        sgg += v * v;
    // A model with no response cannot be scaled, and 1 / sgg below would divide by zero.
    if (sgg == 0.0)
        return std::nullopt;
    double alpha = 1.0;
    // Approaches the least-squares factor sum(d * g) / sgg, halving the remaining error each pass
    // as long as 1e-19 is negligible beside 1 / sgg. For a best factor of 3, alpha goes 1, 2, 2.5,
    // 2.75. It can turn negative, which flips the sign of every cell.
    for (int it = 0; it < 100; ++it) {
        double sum = 0.0;
        for (std::size_t t = 0; t < g.size(); ++t)
            sum += (d[t] - alpha * g[t]) * g[t];
        alpha += (1.0 / sgg + 1e-19) * 0.5 * sum;
    }
    for (arofdoubleM &column : p)
        for (double &v : column)
            v *= alpha;
    return p;
}

} // namespace kestrane
