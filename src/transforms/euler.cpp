/*
 * Locates field sources beneath a survey line by Euler deconvolution. EulerCalculate prepares the
 * derivatives and a robust field range, then EulerSolveLine gives every station its own solver and
 * random generator. The solver gathers a window of points round its station and fits position,
 * depth and background, by damped least squares for a given structural index or by annealing when
 * the index is sought too. A result travels as five numbers, and an empty array means no solution.
 * Depths grow downwards from the model top, but inside the solver positions and depths are offsets
 * from the centre station.
 */
#include "transforms/euler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <libalglib/ap.h>
#include <libalglib/linalg.h>

#include "numerics/interpolation.h"
#include "survey/polygon/polygon_geometry.h"
#include "numerics/statistics.h"
#include "numerics/worker_pool.h"
#include "survey/mesh_model.h"
#include "transforms/derivatives.h"

namespace kestrane {

namespace {

// Keeps the artanh argument within ±0.9 between the bounds, so a parameter lying exactly on a
// bound still has a finite model value.
constexpr double kTransformFactor = 0.9;
constexpr int kFamilySize = 15;
// Relative to the largest singular value of the same matrix.
constexpr double kSingularCut = 1e-7;
// Relative change of the sum of squared residuals between two steps.
constexpr double kStopChange = 1e-4;
constexpr double kRejectFactor = 0.95 * 5; // |x0| beyond this many window sizes: rejected
// After the first window each round widens w by 1.1 exactly once, so the last is at most 1.1^20,
// about 6.7 times, the first.
constexpr int kMaxWindows = 21;
// The temperature falls to roughly 1e-262 over these rounds, so 1/T is still finite; some thirty
// more rounds would overflow it.
constexpr int kAnnealRounds = 200;
constexpr int kAnnealCandidates = 20;
// Draws of one annealing candidate that may fall outside the bounds before it is clamped; a
// current value on a bound leaves about half the draws inside.
constexpr int kMaxDraws = 1000;

double sgn(double v)
{
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// The per-station state of the solver: the window, the parameters, their bounds and transforms.
class StationSolver
{
public:
    // Keeps references to the line, its points and the generator, which must outlive the solver.
    // line.points must not be null and e must be a valid index; GETEDresults1 checks both first.
    StationSolver(const EulerLine &line, int e, std::mt19937_64 &rng)
        : m_line(line), m_points(*line.points), m_e(e), m_rng(rng)
    {
        m_centreDepth =
            EulerStationDepth(m_points[std::size_t(e)], line.method, line.section.modelTop);
        m_centrePosition = m_points[std::size_t(e)].position;
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (const obs &p : m_points) {
            lo = std::min(lo, p.position);
            hi = std::max(hi, p.position);
        }
        // A half-width above this reaches every point from any station, so widening the window
        // further cannot add one.
        m_lineWidth = m_points.empty() ? 0.0 : hi - lo;
    }

    // Fills result with position, depth, negated background, error in percent and index, or leaves
    // it empty. w enters as the first window size and returns as the last one tried.
    void solve(int iterations, arofdoubleM &result, double N, double &w);

private:
    // Collects the points whose derivatives and field hold values within w of the centre.
    void collect(double w);
    int count() const { return int(m_X.size()); }
    double indexOf(const std::array<double, 4> &p) const { return m_auto ? p[3] : m_N; }
    void setRhs(double N);
    void setLhs(const std::array<double, 4> &p, double N);
    double error() const;
    double errorOf(const std::array<double, 4> &p);
    bool fixedIndex(int iterations);
    std::optional<double> dampedStep();
    double applyStep(const std::array<double, 3> &step);
    std::array<double, 4> anneal(std::array<double, 4> p, const std::array<double, 4> &lo,
                                 const std::array<double, 4> &hi);

    const EulerLine &m_line;
    const LinePoints &m_points;
    int m_e;
    std::mt19937_64 &m_rng;
    double m_centreDepth = 0.0;
    double m_centrePosition = 0.0;
    double m_lineWidth = 0.0;

    // Parallel arrays: entry i of each belongs to the same point of the current window.
    arofdoubleM m_X, m_Z, m_Tx, m_Tz, m_T;
    arofdoubleM m_position; // X Tx + Z Tz: the part of the prediction the index leaves alone
    // Observed side, prediction and their difference. m_r holds the residual from before a step;
    // applyStep renews m_m but not m_r.
    arofdoubleM m_d, m_m, m_r;
    bool m_auto = false;
    double m_N = 1.0;
    double m_w = 0.0;
    // Position offset, depth offset, background and index. The fourth entry counts only in
    // automatic mode; otherwise m_N is the index.
    std::array<double, 4> m_p {};
    double m_zlo = 0.0, m_zhi = 0.0;
    BoundedArtanhTransform m_tx, m_tz;
};

// w is a half-width: a point exactly w away on either side still belongs. Clearing keeps the
// capacity, so the repeated calls of a growing window rarely allocate.
void StationSolver::collect(double w)
{
    m_X.clear();
    m_Z.clear();
    m_Tx.clear();
    m_Tz.clear();
    m_T.clear();
    const int method = m_line.method;
    for (const obs &p : m_points) {
        const double tx = EulerPointValue(p, method, kEulerDx);
        const double tz = EulerPointValue(p, method, kEulerDz);
        const double t = EulerPointValue(p, method, kEulerField);
        // One missing value drops the whole point, which keeps the five arrays equally long.
        if (isMissing(tx) || isMissing(tz) || isMissing(t))
            continue;
        if (std::fabs(p.position - m_centrePosition) > w)
            continue;
        m_X.push_back(p.position - m_centrePosition);
        m_Z.push_back(EulerStationDepth(p, method, m_line.section.modelTop) - m_centreDepth);
        m_Tx.push_back(tx);
        m_Tz.push_back(tz);
        m_T.push_back(t);
    }
}

// Euler's equation (X - x0) Tx + (Z - z0) Tz = N (B - T) is rearranged so that the unknowns x0, z0
// and B stand only in setLhs. This side depends on the index alone and stays valid while N is
// fixed.
void StationSolver::setRhs(double N)
{
    m_d.resize(m_X.size());
    for (std::size_t i = 0; i < m_X.size(); ++i)
        m_d[i] = m_X[i] * m_Tx[i] + m_Z[i] * m_Tz[i] + N * m_T[i];
}

void StationSolver::setLhs(const std::array<double, 4> &p, double N)
{
    m_m.resize(m_X.size());
    for (std::size_t i = 0; i < m_X.size(); ++i)
        m_m[i] = p[0] * m_Tx[i] + p[1] * m_Tz[i] + N * p[2];
}

// Half the mean relative misfit plus half the mean misfit over the line's range, in percent. With
// d = 2, m = 1 and a range of 10, the point gives 0.5 + 0.1 and the error is 30. The 1e-6 keeps a
// point with d = m = 0 from dividing by zero. The range must be positive.
double StationSolver::error() const
{
    const std::size_t n = m_d.size();
    if (n == 0)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double diff = std::fabs(m_d[i] - m_m[i]);
        sum += diff / (std::max(std::fabs(m_d[i]), std::fabs(m_m[i])) + 1e-6) + diff / m_line.range;
    }
    return 100.0 / 2 * sum / double(n);
}

// EulerError of a candidate without keeping its prediction: the annealing's inner loop.
double StationSolver::errorOf(const std::array<double, 4> &p)
{
    // Reads m_position, which solve must have filled for the current window beforehand.
    const std::size_t n = m_X.size();
    if (n == 0)
        return 0.0;
    const double N = p[3];
    const double background = N * p[2];
    double relative = 0.0, absolute = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // The index is itself a candidate value here, so the observed side changes with each
        // candidate too.
        const double d = m_position[i] + N * m_T[i];
        const double m = p[0] * m_Tx[i] + p[1] * m_Tz[i] + background;
        const double diff = std::fabs(d - m);
        relative += diff / (std::max(std::fabs(d), std::fabs(m)) + 1e-6);
        absolute += diff;
    }
    return 100.0 / 2 * (relative + absolute / m_line.range) / double(n);
}

// Sets the parameters from the saved ones plus a step (in model units for x0 and z0), and the
// prediction from them; returns the sum of squared residuals.
double StationSolver::applyStep(const std::array<double, 3> &step)
{
    // Starts from m_p and overwrites it at the end, so a caller trying several steps must restore
    // m_p before each.
    std::array<double, 4> p = m_p;
    // The clamp is needed because the inverse transform can overshoot: with a factor of 0.9 its
    // limits are ±5w / 0.9, about ±5.56w.
    p[0] = std::clamp(m_tx.fromModel(m_tx.toModel(p[0]) + step[0]), -5 * m_w, 5 * m_w);
    p[1] = std::clamp(m_tz.fromModel(m_tz.toModel(p[1]) + step[1]), m_zlo, m_zhi);
    p[2] += step[2];
    setLhs(p, m_N);
    double e = 0.0;
    for (std::size_t i = 0; i < m_d.size(); ++i) {
        const double r = m_d[i] - m_m[i];
        e += r * r;
    }
    m_p = p;
    return e;
}

// One damped least-squares step over a family of damping factors; nothing when neither position
// parameter has a derivative anywhere in the window (every Tx and Tz zero), where the position is
// undetermined.
std::optional<double> StationSolver::dampedStep()
{
    const std::size_t n = m_X.size();
    // Chain-rule factors from parameter to model units. The background is not transformed, hence
    // 1.
    const std::array<double, 3> phi {m_tx.derivative(m_p[0]), m_tz.derivative(m_p[1]), 1.0};
    // Derivatives of the prediction by position, depth and background, before the factors phi are
    // applied.
    const auto J = [&](int row, std::size_t k) {
        return row == 0 ? m_Tx[k] : (row == 1 ? m_Tz[k] : m_N);
    };
    std::array<std::array<double, 3>, 3> A {};
    std::array<double, 3> g {};
    for (int i = 0; i < 3; ++i) {
        double gr = 0.0;
        for (std::size_t k = 0; k < n; ++k)
            gr += J(i, k) * m_r[k];
        g[std::size_t(i)] = gr;
        for (int j = i; j < 3; ++j) {
            double s = 0.0;
            for (std::size_t k = 0; k < n; ++k)
                s += J(i, k) * J(j, k);
            A[std::size_t(i)][std::size_t(j)] = A[std::size_t(j)][std::size_t(i)] = s;
        }
    }
    std::array<double, 3> D {};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            A[i][j] *= phi[i] * phi[j];
    // Scaling by the power -1/4 on both sides turns each diagonal entry into its square root: 16
    // gives D = 0.5 and a scaled entry of 4. This narrows the spread between parameters of
    // different size. A zero entry gets D = 0, so that parameter does not move.
    for (std::size_t i = 0; i < 3; ++i)
        D[i] = A[i][i] > 0 ? std::pow(A[i][i], -0.25) : 0.0;
    if (A[0][0] == 0.0 && A[1][1] == 0.0)
        return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j)
            A[i][j] *= D[i] * D[j];
        g[i] *= phi[i] * D[i];
    }
    double amin = 1e30, amax = -1e30;
    // Parameters without influence are skipped, or their zero would pull the lower end of the
    // damping range to nothing.
    for (std::size_t i = 0; i < 3; ++i)
        if (A[i][i] != 0.0) {
            amin = std::min(amin, A[i][i]);
            amax = std::max(amax, A[i][i]);
        }
    if (!(amin > 0.0) || !std::isfinite(amax))
        return std::nullopt;

    // The decomposition of the scaled normal matrix; tiny singular values are left out.
    alglib::real_2d_array a, u, vt;
    alglib::real_1d_array sv;
    a.setlength(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a(i, j) = A[std::size_t(i)][std::size_t(j)];
    if (!alglib::rmatrixsvd(a, 3, 3, 1, 1, 2, sv, u, vt))
        return std::nullopt;
    double smax = 0.0;
    for (int k = 0; k < 3; ++k)
        smax = std::max(smax, sv[k]);
    // The gradient projected on the left singular vectors. It does not depend on the damping, so
    // one decomposition serves the whole family.
    std::array<double, 3> ug {};
    for (int k = 0; k < 3; ++k)
        ug[std::size_t(k)] = u(0, k) * g[0] + u(1, k) * g[1] + u(2, k) * g[2];

    const std::array<double, 4> saved = m_p;
    // The factors are spaced evenly in the logarithm from amin / 10 to 10 amax. With amin = amax =
    // 1 they run from 0.1 to 10, and F = 7 gives 1.
    const double lmin = std::log(amin / 10), lmax = std::log(amax * 10);
    std::array<std::array<double, 3>, kFamilySize> steps {};
    double best = std::numeric_limits<double>::infinity();
    int bestF = 0;
    for (int F = 0; F < kFamilySize; ++F) {
        const double lambda = std::exp(lmin + (lmax - lmin) * F / (kFamilySize - 1));
        std::array<double, 3> s {};
        for (int k = 0; k < 3; ++k) {
            // The second test matters when smax is 0, where the first one is false for every
            // value.
            if (sv[k] < kSingularCut * smax || sv[k] <= 0.0)
                continue;
            const double c = ug[std::size_t(k)] / (sv[k] + lambda);
            for (int i = 0; i < 3; ++i)
                s[std::size_t(i)] += vt(k, i) * c;
        }
        // Undoes the scaling, so the step is in the model units that applyStep expects.
        for (std::size_t i = 0; i < 3; ++i)
            s[i] *= D[i];
        steps[std::size_t(F)] = s;
        m_p = saved;
        const double e = applyStep(s);
        // The strict comparison lets the smaller damping factor win a tie.
        if (e < best) {
            best = e;
            bestF = F;
        }
    }
    m_p = saved;
    // Replays the winner, because m_p and m_m must both belong to the chosen step before the next
    // residual is formed.
    return applyStep(steps[std::size_t(bestF)]);
}

// The damped steps of a given index; false when the window has no solution.
bool StationSolver::fixedIndex(int iterations)
{
    // The right-hand side is set once since the index is fixed; the prediction is renewed by every
    // applyStep.
    setRhs(m_N);
    setLhs(m_p, m_N);
    m_r.resize(m_d.size());
    double previous = 1e8;
    for (int it = 0; it < iterations; ++it) {
        for (std::size_t i = 0; i < m_d.size(); ++i)
            m_r[i] = m_d[i] - m_m[i];
        const std::optional<double> e = dampedStep();
        if (!e)
            return false;
        const double larger = std::max(previous, *e);
        // The zero test avoids 0 / 0 once two successive sums are both exactly zero.
        if (larger == 0.0 || std::fabs(*e - previous) / larger < kStopChange)
            break;
        previous = *e;
    }
    // Using up the iterations counts as solved too; only a step that cannot be formed gives false.
    return true;
}

// Simulated annealing over all four parameters within lo and hi. It returns the best candidate
// ever seen, not the last accepted one, since the walk may move to worse places.
std::array<double, 4> StationSolver::anneal(std::array<double, 4> p,
                                            const std::array<double, 4> &lo,
                                            const std::array<double, 4> &hi)
{
    constexpr int n = 4;
    std::uniform_int_distribution<std::int64_t> draw(0, 999999999);
    double T = 1.0;
    std::array<double, 4> current = p;
    double ecur = errorOf(current);
    std::array<double, 4> best = current;
    double ebest = ecur;
    for (int k = 1; k <= kAnnealRounds; ++k) {
        // (1 + 1/T)^a - 1 = expm1(a ln(1 + 1/T)): one logarithm per round.
        const double spread = std::log1p(1 / T);
        for (int c = 0; c < kAnnealCandidates; ++c) {
            std::array<double, 4> cand {};
            for (std::size_t j = 0; j < n; ++j) {
                double v = current[j];
                bool inside = false;
                for (int tries = 0; tries < kMaxDraws && !inside; ++tries) {
                    const double u = double(draw(m_rng)) / 1e9;
                    // y lies between -1 and 1 in units of the bounds' width, and small T gathers
                    // it near 0. At T = 1 and u = 0.75 it is 2^0.5 - 1, about 0.41 of the width.
                    const double y = sgn(u - 0.5) * T * std::expm1(std::fabs(2 * u - 1) * spread);
                    v = current[j] + y * (hi[j] - lo[j]);
                    inside = v >= lo[j] && v <= hi[j];
                }
                cand[j] = std::clamp(v, lo[j], hi[j]);
            }
            const double e = errorOf(cand);
            if (e < ebest) {
                best = cand;
                ebest = e;
            }
            const double dE = e - ecur;
            // A fixed threshold rather than a random draw: a worse candidate is taken while dE is
            // below T ln 10, so at T = 1 up to about 2.3 percentage points. The cap of 50 does not
            // alter the outcome.
            if (dE <= 0 || std::exp(-std::min(50.0, dE / T)) > 0.1) {
                current = cand;
                ecur = e;
            }
        }
        // The factors accumulate: T is about 0.37 after the first round and 0.11 after the second.
        T *= std::exp(-std::pow(double(k), 1.0 / n));
    }
    return best;
}

void StationSolver::solve(int iterations, arofdoubleM &result, double N, double &w)
{
    result.clear();
    const obs &centre = m_points[std::size_t(m_e)];
    if (isMissing(EulerPointValue(centre, m_line.method, kEulerObserved)))
        return;
    m_auto = N == kEulerAutoIndex;
    m_N = m_auto ? 1.0 : N;
    const bool autoWindow = m_line.autoWindow;
    const EulerSection &section = m_line.section;
    const arofcomplexM outline = section.outline();

    std::vector<arofdoubleM> listed;
    int len = 3;
    int cap = 0;
    int i = 0;
    // Cancels the first multiplication in the loop, so the first window has the size the caller
    // gave.
    w /= 1.1;
    while (true) {
        ++i;
        // The window grows until it holds len + 1 points; once it is wider than the line it takes
        // in nothing more, and the search ends with this window.
        bool wholeLine = false;
        do {
            w *= 1.1;
            collect(w);
            wholeLine = w > m_lineWidth;
        } while (autoWindow && count() - 1 < len && !wholeLine);
        len = count() - 1;
        // Fixes the limit from the first window: with 5 points len is 4 and cap 16, so the search
        // ends after a window of 18 points or more.
        if (i == 1)
            cap = 4 * len;
        // Only the first round can end here, because w never shrinks and later windows hold at
        // least as many points.
        if (count() < 5) {
            result.clear();
            return;
        }

        // Bounds and the start.
        m_w = w;
        // Depth bounds relative to the centre, starting 0.1 above the relief. With relief and
        // centre both at depth 10 and the last node at 100, m_zlo is -0.1, zhi0 99.9 and m_zhi
        // 149.85.
        m_zlo = section.reliefDepthAt(m_centrePosition) - m_centreDepth - 0.1;
        const double zhi0 = section.lastZNode + m_zlo;
        m_zhi = 1.5 * zhi0;
        // Both transforms divide by the width of their bounds, so an empty range must stop here.
        // The negated form also catches NaN.
        if (!(m_zhi > m_zlo) || !(w > 0)) {
            result.clear();
            return;
        }
        double tsum = 0.0;
        double tmin = std::numeric_limits<double>::infinity(), tmax = -tmin;
        for (double t : m_T) {
            tsum += t;
            tmin = std::min(tmin, t);
            tmax = std::max(tmax, t);
        }
        // Starts straight below the centre at half the window size, limited to the depth range,
        // with the mean field as background.
        m_p = {0.0, std::min(zhi0, std::max(m_zlo, w / 2)), tsum / double(count()), 1.0};
        // The bounds depend on w, so the transforms are rebuilt for every window. They must match
        // the clamps in applyStep.
        m_tx = BoundedArtanhTransform(-5 * w, 5 * w, kTransformFactor);
        m_tz = BoundedArtanhTransform(m_zlo, m_zhi, kTransformFactor);

        bool solved = true;
        if (!m_auto) {
            solved = fixedIndex(iterations);
        } else {
            const std::array<double, 4> lo {-5 * w, m_zlo, tmin, 0.49};
            const std::array<double, 4> hi {5 * w, m_zhi, tmax, 3.1};
            for (std::size_t j = 0; j < 4; ++j)
                m_p[j] = std::clamp(m_p[j], lo[j], hi[j]);
            m_position.resize(m_X.size());
            for (std::size_t k = 0; k < m_X.size(); ++k)
                m_position[k] = m_X[k] * m_Tx[k] + m_Z[k] * m_Tz[k];
            m_p = anneal(m_p, lo, hi);
            // The annealing leaves m_d and m_m untouched, and error() below reads both.
            setRhs(m_p[3]);
            setLhs(m_p, m_p[3]);
        }

        double x0 = m_p[0];
        const double z0 = m_p[1] + m_centreDepth;
        // Tested while x0 is still an offset from the centre. A position near the ±5w bound was
        // held by the bound rather than found: for w = 100 anything beyond 475 is dropped. An
        // automatic search then goes on to the next window.
        if (!solved || std::fabs(x0) > kRejectFactor * w) {
            result.clear();
        } else {
            x0 += m_centrePosition;
            // Needs absolute coordinates, hence after the shift. Unlike the rejection above, this
            // ends the station and discards solutions listed from smaller windows.
            if (!PointInPolygon({x0, z0}, outline)) {
                result.clear();
                return;
            }
            result = {x0, z0, -m_p[2], error(), indexOf(m_p)};
            if (autoWindow)
                listed.push_back(result);
        }
        if (i >= kMaxWindows || count() - 1 > cap || !autoWindow || wholeLine)
            break;
    }
    if (autoWindow) {
        result.clear();
        // The smallest error wins, and on a tie the smaller window, which was listed first.
        for (const arofdoubleM &r : listed)
            if (result.empty() || r[3] < result[3])
                result = r;
    }
}

// The SplitMix64 mixing step: neighbouring inputs such as station numbers give widely different
// seeds.
std::uint64_t splitmix64(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

// A missing observation or the component kCompGrz makes every kind missing, derivatives included,
// so such a point enters no window and cannot be a centre.
double EulerPointValue(const obs &p, int method, int kind)
{
    const bool magnetic = method == kMagnetics;
    const double observed = magnetic ? p.mag : p.grav;
    const int component = magnetic ? p.magcomp : p.gravcomp;
    if (isMissing(observed) || component == kCompGrz)
        return kMissing;
    const DerivativeSlots slots = SlotsOf(method);
    switch (kind) {
    case kEulerObserved:
        return observed;
    case kEulerDx:
        return p.deriv[std::size_t(slots.horizontal)];
    case kEulerDz:
        return p.deriv[std::size_t(slots.vertical)];
    case kEulerField:
        return p.deriv[std::size_t(slots.field)];
    default:
        return kMissing;
    }
}

// Scale and offset make model units agree with the parameter at the middle and a fifth of the
// width in from each bound. For 0 to 10 the scale is about 4.97, and 2, 5 and 8 map to themselves.
// hi must exceed lo.
BoundedArtanhTransform::BoundedArtanhTransform(double lo, double hi, double k)
    : m_lo(lo), m_hi(hi), m_k(k)
{
    const double delta = (hi - lo) / 5;
    m_scale = ((hi - delta) - (lo + delta)) / (g(hi - delta) - g(lo + delta));
    m_offset = (lo + hi) / 2 - m_scale * g((lo + hi) / 2);
}

double BoundedArtanhTransform::g(double p) const
{
    return std::atanh((p - m_lo) * 2 * m_k / (m_hi - m_lo) - m_k);
}

double BoundedArtanhTransform::toModel(double p) const
{
    double c = (p - m_lo) * 2 * m_k / (m_hi - m_lo) - m_k;
    // Arguments at or past ±1 have no finite artanh. Values between the bounds stay within ±m_k
    // and never get here with a factor below 1.
    if (c <= -1)
        c = -0.9999;
    else if (c >= 1)
        c = 0.9999;
    return m_scale * std::atanh(c) + m_offset;
}

// Inverse of toModel between the bounds. Its limits lie slightly outside them, for 0 to 10 and a
// factor of 0.9 at about -0.56 and 10.56, so callers clamp.
double BoundedArtanhTransform::fromModel(double m) const
{
    return (std::tanh((m - m_offset) / m_scale) * (m_hi - m_lo) + m_k * m_lo + m_k * m_hi)
        / (2 * m_k);
}

// The change of the parameter per model unit at p. With a factor of 0.9 it falls at a bound to
// 0.19 of its middle value, not to zero, so a parameter on a bound can still move away.
double BoundedArtanhTransform::derivative(double p) const
{
    const double span = m_hi - m_lo;
    const double mid = m_k * (m_lo + m_hi);
    return (span - 2 * m_k * p + mid) * (span + 2 * m_k * p - mid) / (2 * m_k * m_scale * span);
}

double EulerSection::reliefDepthAt(double x) const
{
    // Without one relief value per node the surface counts as flat at depth 0, as in outline().
    if (relief.empty() || relief.size() != xnodes.size())
        return 0.0;
    return InterpTable(xnodes, relief, x);
}

arofcomplexM EulerSection::outline() const
{
    arofcomplexM out;
    if (xnodes.empty())
        return out;
    const bool withRelief = relief.size() == xnodes.size();
    for (std::size_t i = 0; i < xnodes.size(); ++i)
        out.push_back({xnodes[i], withRelief ? relief[i] : 0.0});
    // The bottom corners follow from last node to first, so the ring runs on round the section
    // without crossing itself. The first point is not repeated.
    out.push_back({xnodes.back(), bottom});
    out.push_back({xnodes.front(), bottom});
    return out;
}

EulerSection EulerSectionOf(const MeshModel &mesh)
{
    EulerSection s;
    s.modelTop = mesh.reliefmax;
    s.xnodes = mesh.xnodes;
    s.relief = mesh.relief;
    s.lastZNode = mesh.znodes.empty() ? 0.0 : mesh.znodes.back();
    s.bottom = mesh.zbottom;
    return s;
}

// Height type 0 is measured from the ground, any other from the elevation datum. With a model top
// of 100, a surface at 80 and h = 2 the depth is 18, the same as h = 82 of another type.
double EulerStationDepth(const obs &p, int method, double modelTop)
{
    const bool magnetic = method == kMagnetics;
    const double h = magnetic ? p.magheight : p.gravheight;
    const int type = magnetic ? p.magheighttype : p.gravheighttype;
    return type == 0 ? modelTop - (p.surfaceelevation + h) : modelTop - h;
}

void GETEDresults1(const EulerLine &line, int e, int iterations, arofdoubleM &result, double N,
                   double &w, std::mt19937_64 &rng)
{
    result.clear();
    if (!line.points || e < 0 || std::size_t(e) >= line.points->size())
        return;
    StationSolver solver(line, e, rng);
    solver.solve(iterations, result, N, w);
}

double EulerStructuralIndex(int listIndex)
{
    static constexpr std::array<double, 7> kIndex {0.5, 1.0, 1.5, 2.0, 3.0, 4.0, kEulerAutoIndex};
    // An index outside the list falls back to the first entry, 0.5; the last entry asks for the
    // index to be sought.
    if (listIndex < 0 || listIndex >= int(kIndex.size()))
        return kIndex[0];
    return kIndex[std::size_t(listIndex)];
}

std::optional<double> EulerRobustRange(const LinePoints &points, int method)
{
    const DerivativeSlots slots = SlotsOf(method);
    arofdoubleM values;
    for (const obs &p : points) {
        const double t = p.deriv[std::size_t(slots.field)];
        if (isValid(t) && isValid(p.deriv[std::size_t(slots.horizontal)])
            && isValid(p.deriv[std::size_t(slots.vertical)]))
            values.push_back(t);
    }
    if (values.empty())
        return std::nullopt;
    SortAscending(values);
    const int h = int(values.size()) - 1;
    // Cuts a twentieth off each end so that single spikes do not set the range. With 101 values q
    // is 5 and entries 95 and 5 are compared; with ten or fewer q is 0 and the full range is used.
    const int q = roundToInt(0.05 * h);
    return std::fabs(values[std::size_t(h - q)] - values[std::size_t(q)]);
}

ardec EulerSolveLine(const EulerLine &line, const EulerSettings &settings, std::uint64_t seed,
                     WorkerPool *pool)
{
    ardec out;
    if (!line.points)
        return out;
    const int n = int(line.points->size());
    // One slot per station: threads never write to the same element, and the output keeps station
    // order whichever share finishes first.
    std::vector<arofdoubleM> results(static_cast<std::size_t>(n));
    // Stations cost very different amounts (a window may end at once or grow 21 times), and
    // neighbours alike: each of twice as many shares as threads takes every share-th station, and
    // the shares are claimed one by one.
    const int shares = pool && pool->hasWorkers() ? std::min(n, 2 * pool->size()) : 1;
    const auto stations = [&](int begin, int end, int) {
        for (int share = begin; share < end; ++share)
            for (int e = share; e < n; e += shares) {
                // Seeded from the run's seed and the station number alone, so the draws do not
                // depend on the number of threads or the order of shares.
                std::mt19937_64 rng(splitmix64(seed ^ splitmix64(std::uint64_t(e))));
                // A fresh copy for each station, because the solver widens w in place.
                double w = settings.windowSize;
                GETEDresults1(line, e, settings.iterations, results[std::size_t(e)],
                              settings.structuralIndex, w, rng);
            }
    };
    if (shares > 1)
        pool->run(shares, stations);
    else
        stations(0, shares, 0);
    for (const arofdoubleM &r : results)
        if (r.size() > 2) {
            EulerSolution s;
            s.position = r[0];
            s.depth = r[1];
            s.error = r[3];
            s.negativeBackground = r[2];
            out.push_back(s);
        }
    return out;
}

Expected<ardec> EulerCalculate(LinePoints &points, int method, const MeshModel &mesh,
                               const EulerSettings &settings, std::uint64_t seed,
                               WorkerPool *pool)
{
    // Must come first: both the range and the solver read the derivative slots of the points.
    calcderiv11(points, method, mesh.reliefmax, pool);
    const std::optional<double> range = EulerRobustRange(points, method);
    if (!range)
        return fail(QT_TRANSLATE_NOOP(
            "kestrane::Messages",
            "No station holds the field and both of its derivatives (groups of six "
            "stations or more are needed): Euler deconvolution found no solution."));
    // The error measure divides by this range, so zero must not reach the solver.
    if (!(*range > 0.0))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The field is the same at every station: Euler "
                                      "deconvolution found no solution."));
    EulerLine line;
    line.points = &points;
    line.method = method;
    line.section = EulerSectionOf(mesh);
    line.range = *range;
    line.autoWindow = settings.autoWindow;
    return EulerSolveLine(line, settings, seed, pool);
}

double MeanStationSpacing(const LinePoints &points, int method)
{
    arofdoubleM taken;
    for (const obs &p : points) {
        if (isMissing(method == kMagnetics ? p.mag : p.grav))
            continue;
        // Expects positions in ascending order. Stations within 0.1 of the last one taken count as
        // the same place: 0, 0.05, 10 and 20 give the spacings 10 and 10.
        if (taken.empty() || p.position > taken.back() + 0.1)
            taken.push_back(p.position);
    }
    arofdoubleM diffs;
    for (std::size_t i = 1; i < taken.size(); ++i)
        diffs.push_back(taken[i] - taken[i - 1]);
    return RobustMean(diffs);
}

std::vector<EulerMark> EulerMarks(const ardec &solutions, double threshold)
{
    double M = 0.0;
    // Taken over all solutions, also those the threshold drops, so a mark keeps its colour when
    // the threshold changes.
    for (const EulerSolution &s : solutions)
        M = std::max(M, std::fabs(s.negativeBackground));
    std::vector<EulerMark> out;
    for (const EulerSolution &s : solutions) {
        if (!(s.error < threshold))
            continue;
        const double v = s.negativeBackground;
        // Strength of the background on a scale from 0 to 99: with M = 50 a value of -10 gives
        // 19.8, so 20. The sign goes separately into the mark. If every background is zero the
        // colour is 0.
        const int color = M > 0 ? std::min(roundToInt(std::fabs(v) / M * 99), 100) : 0;
        out.push_back({s.position, s.depth, v > 0, color});
    }
    return out;
}

} // namespace kestrane
