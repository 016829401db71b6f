#include "transforms/equivalent_layer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "numerics/number_text.h"
#include "numerics/progress.h"
#include "numerics/spline.h"
#include "numerics/statistics.h"
#include "numerics/svd_ext.h"
#include "numerics/translatable.h"
#include "numerics/worker_pool.h"
#include "survey/list_routines.h"
#include "survey/mesh_model.h"
#include "transforms/transform_questions.h"
#include "method_fields.h"

namespace kestrane {

namespace {

using transforms_detail::valueOf;

constexpr double kMergeTolerance = 1e-5;
constexpr double kGravityFactor = 0.0066732;

bool takesPart(const obs &p, int method)
{
    return !isMissing(valueOf(p, method));
}

double modelTop(const EqLayerGeometry &g)
{
    return g.mesh ? g.mesh->reliefmax : 0.0;
}

double reliefDepth(const EqLayerGeometry &g, double x, double d)
{
    return g.mesh ? g.mesh->ReliefZ(x, d) : d;
}

double stationDepth(const obs &p, int method, double top)
{
    const bool magnetic = method == kMagnetics;
    const double h = magnetic ? p.magheight : p.gravheight;
    const int type = magnetic ? p.magheighttype : p.gravheighttype;
    return type == 0 ? top - (p.z + h) : top - h;
}

double sign(double v)
{
    return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}

// Field at the station (xs, zs) of a unit-strength polygon (depth downwards): the line-integral
// form of the 2D gravity of a polygon.
double polygonField(const std::array<complexM, 4> &corners, double xs, double zs)
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        const complexM &a = corners[static_cast<std::size_t>(i)];
        const complexM &b = corners[static_cast<std::size_t>((i + 1) % 4)];
        const double x1 = a.re - xs, z1 = a.im - zs;
        const double x2 = b.re - xs, z2 = b.im - zs;
        const double len = std::sqrt((x1 - x2) * (x1 - x2) + (z2 - z1) * (z2 - z1));
        double nx = 1.0, nz = 1.0;
        if (len != 0.0) {
            nx = (z2 - z1) / len;
            nz = (x1 - x2) / len;
        }
        const double p = nx * x1 + nz * z1;
        const double r1 = std::sqrt(x1 * x1 + z1 * z1);
        const double r2 = std::sqrt(x2 * x2 + z2 * z2);
        if (r1 == 0.0 || r2 == 0.0)
            continue; // a corner on the station adds nothing finite; p is 0 there anyway
        const double c = (x1 * x2 + z1 * z2) / (r1 * r2);
        const double theta = -2.0 * sign(p) * std::acos(sign(c) * std::min(std::fabs(c), 1.0));
        const double L = 2.0 * std::log(r2 / r1);
        sum -= kGravityFactor * p * (nz * theta - nx * L);
    }
    return sum;
}

float dotf(const float *a, const float *b, std::size_t n)
{
    float acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            acc[k] += a[i + k] * b[i + k];
    float s = 0.0f;
    for (; i < n; ++i)
        s += a[i] * b[i];
    return s + ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
}

using FVec = std::vector<float>;
using FMat = std::vector<FVec>;

} // namespace

Expected<ararofdoubleM> CalcEqLayerMatrix(const LinePoints &points, int method,
                                          const EqLayerGeometry &geometry, double depthShift,
                                          double positionShift)
{
    arofdoubleM edges;
    for (const obs &p : points)
        if (takesPart(p, method))
            AddDistinctValue(edges, p.position, kMergeTolerance);
    sortarray(edges);
    if (geometry.infiniteNodes && geometry.mesh && geometry.mesh->xnodes.size() >= 2) {
        const arofdoubleM &xn = geometry.mesh->xnodes;
        const double width = xn.back() - xn.front();
        edges.push_back(xn.front() - width);
        edges.push_back(xn.back() + width);
        sortarray(edges);
    }
    if (edges.size() < 2)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The equivalent layer needs at least two stations with "
                                      "data at different positions."));
    arofdoubleM spacings;
    for (std::size_t i = 1; i < edges.size(); ++i)
        spacings.push_back(edges[i] - edges[i - 1]);
    const double t = RobustMean(spacings);
    const double top = modelTop(geometry);

    std::vector<std::size_t> columns;
    for (std::size_t j = 0; j < points.size(); ++j)
        if (takesPart(points[j], method))
            columns.push_back(j);

    ararofdoubleM G(edges.size() - 1, arofdoubleM(columns.size(), 0.0));
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const double xa = edges[k], xb = edges[k + 1];
        const std::array<complexM, 4> corners = {complexM {xa, reliefDepth(geometry, xa, 0.0)},
                                                 complexM {xb, reliefDepth(geometry, xb, 0.0)},
                                                 complexM {xb, reliefDepth(geometry, xb, t)},
                                                 complexM {xa, reliefDepth(geometry, xa, t)}};
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const obs &p = points[columns[c]];
            const double xs = p.position + positionShift;
            const double zs = stationDepth(p, method, top) - 0.001 + depthShift;
            const int comp = method == kMagnetics ? p.magcomp : p.gravcomp;
            double v;
            if (comp == kCompGrz)
                v = 100.0 * polygonField(corners, xs, zs + 0.005)
                    - 100.0 * polygonField(corners, xs, zs - 0.005);
            else if (comp == kCompGrx)
                v = 100.0 * polygonField(corners, xs + 0.005, zs)
                    - 100.0 * polygonField(corners, xs - 0.005, zs);
            else
                v = polygonField(corners, xs, zs);
            G[k][c] = v;
        }
    }
    return G;
}

double EqLayerHeightLimit(const LinePoints &points, int method, const EqLayerGeometry &geometry)
{
    // The points the layer's field is taken at, as CalcEqLayerMatrix places them: 1.001 m above
    // the station, and for gradient readings 0.005 m to either side. Raised by h, each stays above
    // the layer's top (the relief at its x) while h > its depth - the relief's depth.
    const double top = modelTop(geometry);
    double limit = -std::numeric_limits<double>::infinity();
    for (const obs &p : points) {
        if (!takesPart(p, method))
            continue;
        const double zs = stationDepth(p, method, top) - 0.001 - 1.0;
        const int comp = method == kMagnetics ? p.magcomp : p.gravcomp;
        const double dz = comp == kCompGrz ? 0.005 : 0.0;
        const double dx = comp == kCompGrx ? 0.005 : 0.0;
        for (const double x : {p.position - dx, p.position + dx})
            limit = std::max(limit, zs + dz - reliefDepth(geometry, x, 0.0));
    }
    return limit;
}

arofdoubleM CalcEqFP(const ararofdoubleM &G, const arofdoubleM &x)
{
    arofdoubleM f(G.empty() ? 0 : G.front().size(), 0.0);
    for (std::size_t k = 0; k < G.size(); ++k)
        for (std::size_t j = 0; j < f.size(); ++j)
            f[j] += G[k][j] * x[k];
    return f;
}

namespace {

// A job goes to the pool only when its rows hold at least this many multiply-adds together
// (a product of the inner solve of 500 blocks): waking the workers costs tens of microseconds on
// a busy machine, and a product of a few hundred blocks takes less than that on one thread.
constexpr double kPooledWork = 2.5e5;

// Runs body(i) for i in [0, n), over the pool when its work (rowWork multiply-adds a row) pays
// for the dispatch. Each row is computed alone, so the result does not depend on the pool.
template<typename Body> void forRows(WorkerPool *pool, std::size_t n, double rowWork, Body body)
{
    if (pool && pool->hasWorkers() && n > 1 && static_cast<double>(n) * rowWork >= kPooledWork) {
        pool->run(static_cast<int>(n), [&](int begin, int end, int) {
            for (int i = begin; i < end; ++i)
                body(static_cast<std::size_t>(i));
        });
    } else {
        for (std::size_t i = 0; i < n; ++i)
            body(i);
    }
}

// The entries of the normal matrix that its smoothness term changes: the diagonal and its two
// neighbours (lower[i] = N[i][i - 1], upper[i] = N[i][i + 1]).
struct Band {
    FVec diag, lower, upper;
};

Band bandOf(const FMat &N)
{
    const std::size_t n = N.size();
    Band b {FVec(n), FVec(n, 0.0f), FVec(n, 0.0f)};
    for (std::size_t i = 0; i < n; ++i) {
        b.diag[i] = N[i][i];
        if (i > 0)
            b.lower[i] = N[i][i - 1];
        if (i + 1 < n)
            b.upper[i] = N[i][i + 1];
    }
    return b;
}

void putBand(FMat &N, const Band &b)
{
    const std::size_t n = N.size();
    for (std::size_t i = 0; i < n; ++i) {
        N[i][i] = b.diag[i];
        if (i > 0)
            N[i][i - 1] = b.lower[i];
        if (i + 1 < n)
            N[i][i + 1] = b.upper[i];
    }
}

// N := N + step·D in single precision, D the first-difference smoothness of the chain of blocks.
void addSmoothness(Band &b, float step)
{
    const std::size_t n = b.diag.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int neighbours = (i > 0 ? 1 : 0) + (i + 1 < n ? 1 : 0);
        b.diag[i] += step * static_cast<float>(neighbours);
        if (i > 0)
            b.lower[i] -= step;
        if (i + 1 < n)
            b.upper[i] -= step;
    }
}

} // namespace

arofdoubleM EqLayerBiCGStab(const FMat &N, const FVec &g, double tolerance, int limit,
                            WorkerPool *pool)
{
    const std::size_t n = g.size();
    FVec best(n, 0.0f);
    double bestRatio = 1e30;
    const float beta0 = dotf(g.data(), g.data(), n);
    if (beta0 == 0.0f || n == 0 || !std::isfinite(beta0))
        return arofdoubleM(n, 0.0);
    FVec x(n, 0.0f), r = g, rhat = g, p(n, 0.0f), v(n, 0.0f), s(n), t(n);
    auto product = [&](const FVec &in, FVec &out) {
        forRows(pool, n, static_cast<double>(n),
                [&](std::size_t i) { out[i] = dotf(N[i].data(), in.data(), n); });
    };
    float rhoOld = 1.0f, alpha = 1.0f, omega = 1.0f;
    for (int count = 0; count < limit;) {
        const float rho = dotf(rhat.data(), r.data(), n);
        if (rhoOld == 0.0f || omega == 0.0f || rho == 0.0f || !std::isfinite(rho))
            break;
        const float beta = (rho / rhoOld) * (alpha / omega);
        for (std::size_t i = 0; i < n; ++i)
            p[i] = r[i] + beta * (p[i] - omega * v[i]);
        product(p, v);
        const float rv = dotf(rhat.data(), v.data(), n);
        if (rv == 0.0f || !std::isfinite(rv))
            break;
        alpha = rho / rv;
        for (std::size_t i = 0; i < n; ++i)
            s[i] = r[i] - alpha * v[i];
        product(s, t);
        const float tt = dotf(t.data(), t.data(), n);
        if (tt == 0.0f || !std::isfinite(tt)) {
            if (dotf(s.data(), s.data(), n) == 0.0f) {
                for (std::size_t i = 0; i < n; ++i)
                    x[i] += alpha * p[i];
                best = x;
            }
            break;
        }
        omega = dotf(t.data(), s.data(), n) / tt;
        if (!std::isfinite(omega))
            break;
        for (std::size_t i = 0; i < n; ++i) {
            r[i] = s[i] - omega * t[i];
            x[i] += alpha * p[i] + omega * s[i];
        }
        const float rr = dotf(r.data(), r.data(), n);
        const double ratio = static_cast<double>(rr) / beta0;
        if (ratio < bestRatio) {
            best = x;
            bestRatio = ratio;
        }
        ++count;
        // The solver's own count gates its stop tests.
        if (count > 10 && (ratio <= tolerance || rr / static_cast<double>(n) < 1e-25))
            break;
        if (omega == 0.0f)
            break;
        rhoOld = rho;
    }
    return arofdoubleM(best.begin(), best.end());
}

Expected<arofdoubleM> SolveEqLayer(const ararofdoubleM &G, const arofdoubleM &d, Progress *progress,
                                   WorkerPool *pool)
{
    const std::size_t nb = G.size();
    const std::size_t m = d.size();
    if (nb == 0 || G.front().size() != m)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The equivalent layer could not be fitted to the data."));
    FMat S(nb, FVec(m));
    for (std::size_t k = 0; k < nb; ++k)
        for (std::size_t j = 0; j < m; ++j)
            S[k][j] = static_cast<float>(G[k][j]);
    FMat N(nb, FVec(nb));
    forRows(pool, nb, static_cast<double>(nb) * static_cast<double>(m), [&](std::size_t i) {
        for (std::size_t j = 0; j < nb; ++j)
            N[i][j] = dotf(S[i].data(), S[j].data(), m);
    });

    arofdoubleM x(nb, 0.0), calc(m, 0.0), x0;
    FVec g(nb), r(m);
    double lambdaOld = 0.0, lower = 1e30, upper = -1e30;
    // N = SSᵀ + λ·D is changed in its band only, by steps λ − λ_old in single precision as the
    // trials follow each other; the band each trial solves with is followed along the same steps.
    Band band = bandOf(N);

    // The strengths for one smoothing factor: x0 + the inner solve with N of that band, the
    // field they give and the logarithm of their misfit. Each trial reads only its own matrix.
    struct Trial {
        arofdoubleM x, calc;
        double misfit = 0.0;
    };
    const auto solve = [&](const FMat &matrix, WorkerPool *products) {
        Trial t;
        const arofdoubleM dx = EqLayerBiCGStab(matrix, g, 1e-12, 300, products);
        t.x = x0;
        for (std::size_t i = 0; i < nb; ++i)
            t.x[i] += dx[i];
        t.calc = CalcEqFP(G, t.x);
        double misfit = 0.0;
        for (std::size_t j = 0; j < m; ++j)
            misfit += (d[j] - t.calc[j]) * (d[j] - t.calc[j]);
        t.misfit = std::log(misfit);
        return t;
    };

    // The five trials of a pass run side by side on the workers, each inner solve on one thread
    // in a copy of N with its own band: one dispatch a pass instead of two per inner iteration.
    constexpr int kGrid = 5;
    const bool sideBySide = pool && pool->hasWorkers();
    std::vector<FMat> copies(sideBySide ? static_cast<std::size_t>(pool->size()) : 0);
    std::array<Band, kGrid> bands;
    std::array<Trial, kGrid> trials;

    for (int pass = 0; pass < 6; ++pass) {
        x0 = x;
        for (std::size_t j = 0; j < m; ++j)
            r[j] = static_cast<float>(d[j] - calc[j]);
        for (std::size_t k = 0; k < nb; ++k)
            g[k] = dotf(S[k].data(), r.data(), m);
        if (pass == 0) {
            // The end blocks see the data only from one side; they do not set the scale.
            const std::size_t first = nb > 2 ? 1 : 0, last = nb > 2 ? nb - 1 : nb;
            for (std::size_t j = first; j < last; ++j) {
                const double v = N[j][j];
                if (v != 0.0) {
                    lower = std::min(lower, v);
                    upper = std::max(upper, v);
                }
            }
            if (lower > upper)
                return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                              "The equivalent layer could not be fitted to the "
                                              "data."));
            lower /= 10.0;
            upper *= 10.0;
        }
        const double lnLow = std::log(lower), lnHigh = std::log(upper);
        std::array<double, kGrid> lnLambdas {};
        // The grid is tried from its top down, each trial's band one step on from the last.
        for (int i = kGrid - 1; i >= 0; --i) {
            lnLambdas[static_cast<std::size_t>(i)] = lnLow + (lnHigh - lnLow) * i / 4.0;
            const double lambda = std::exp(lnLambdas[static_cast<std::size_t>(i)]);
            addSmoothness(band, static_cast<float>(lambda - lambdaOld));
            lambdaOld = lambda;
            bands[static_cast<std::size_t>(i)] = band;
        }
        if (sideBySide) {
            // The smallest factors take the most inner iterations: worker w's own items are the
            // trials w, w + workers, … (the slow ones first), and a worker done with its own
            // takes the others' not yet begun.
            const int workers = pool->size();
            const int perWorker = (kGrid + workers - 1) / workers;
            pool->runShares(
                perWorker,
                [&](int item, int, int worker) {
                    const int i = (item % perWorker) * workers + item / perWorker;
                    if (i >= kGrid)
                        return;
                    FMat &matrix = copies[static_cast<std::size_t>(worker)];
                    if (matrix.empty())
                        matrix = N;
                    putBand(matrix, bands[static_cast<std::size_t>(i)]);
                    trials[static_cast<std::size_t>(i)] = solve(matrix, nullptr);
                },
                progress ? std::function<void()>([progress] { progress->pump(); })
                         : std::function<void()>());
        } else {
            for (int i = kGrid - 1; i >= 0; --i) {
                putBand(N, bands[static_cast<std::size_t>(i)]);
                trials[static_cast<std::size_t>(i)] = solve(N, nullptr);
            }
        }
        double winner = 0.0, winnerMisfit = 0.0;
        bool any = false;
        for (int i = kGrid - 1; i >= 0; --i) {
            const double misfit = trials[static_cast<std::size_t>(i)].misfit;
            if (std::isnan(misfit))
                continue;
            if (!any || misfit <= winnerMisfit) { // the lower λ wins a tie
                winner = lnLambdas[static_cast<std::size_t>(i)];
                winnerMisfit = misfit;
                any = true;
            }
        }
        if (!any)
            return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The equivalent layer could not be fitted to the data."));
        // The winner is solved once more, one step on from the last trial's band, so that x and
        // N belong to it.
        const double winning = std::exp(winner);
        addSmoothness(band, static_cast<float>(winning - lambdaOld));
        lambdaOld = winning;
        putBand(N, band);
        Trial chosen = solve(N, pool);
        x = std::move(chosen.x);
        calc = std::move(chosen.calc);
        const double lambda = std::max(winning, 1e-6);
        lower = lambda * 0.01;
        upper = lambda * 100.0;
        if (progress) {
            progress->stage(ValueToStr(pass / 5.0 * 100.0, 0, true) + " % done");
            progress->fraction((pass + 1) / 6.0);
            progress->pump();
        }
    }
    if (progress)
        progress->stage("");
    if (!std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); }))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The equivalent layer could not be fitted to the data."));
    return x;
}

Expected<bool> EqLayerTransform(survey &s, const EqLayerGeometry &geometry, TransformQuestions &ask,
                                Progress *progress, WorkerPool *pool)
{
    const int method = s.method;
    LinePoints &line = s.linepoints;
    if (line.empty())
        return false;
    arofdoubleM positions, values;
    int taking = 0;
    for (const obs &p : line) {
        if (!takesPart(p, method))
            continue;
        ++taking;
        const std::size_t before = positions.size();
        AddDistinctValue(positions, p.position, kMergeTolerance);
        if (positions.size() != before)
            values.push_back(valueOf(p, method));
    }
    if (taking < 2 || positions.size() < 2)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The equivalent layer needs at least two stations with "
                                      "data at different positions."));
    arofdoubleM differences;
    for (std::size_t i = 1; i < positions.size(); ++i)
        differences.push_back(positions[i] - positions[i - 1]);
    const double dx = RobustMean(differences);
    const double first = positions.front(), last = positions.back();
    if (!(dx > 0.0) || isMissing(dx))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The equivalent layer needs at least two stations with "
                                      "data at different positions."));

    const std::optional<std::string> answer = ask.inputText(
        QT_TRANSLATE_NOOP("kestrane::Messages", "Set height if substrated field"), "", "0");
    if (!answer)
        return false;
    const double height = StrToValue(*answer);
    if (isMissing(height))
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "\"%1\" is not a height."),
                        {*answer});
    // Stations lowered onto or into the layer would take its field from inside the sources,
    // of the wrong sign.
    const double limit = EqLayerHeightLimit(line, method, geometry);
    if (height <= limit)
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "A height of %1 m puts stations at or below the "
                                          "equivalent layer: the height must be above %2 m."),
                        {*answer, ValueToStr(limit, 3)});

    // Spline nodes that decay to 0 far beyond the ends.
    arofdoubleM nx = {first - 64.0 * dx, first - 32.0 * dx};
    arofdoubleM ny = {0.0, 0.0};
    nx.insert(nx.end(), positions.begin(), positions.end());
    ny.insert(ny.end(), values.begin(), values.end());
    nx.insert(nx.end(), {last + 32.0 * dx, last + 64.0 * dx});
    ny.insert(ny.end(), {0.0, 0.0});
    Expected<AkimaSpline> akima = BuildAkimaSpline(nx, ny);
    if (!akima)
        return Unexpected<Error>(akima.error());

    // The working points: the line's own, then seven extensions after the last and seven
    // before the first, which carry the field smoothly to 0 and are dropped at the end.
    adata pts = line.copy();
    const int other = method == kMagnetics ? kGravity : kMagnetics;
    constexpr int kSteps[] = {1, 2, 4, 8, 16, 32, 64};
    for (int k : kSteps) {
        obs e = line.back();
        e.position = last + dx * k;
        valueOf(e, method) = SplineInterpolation(*akima, e.position);
        valueOf(e, other) = kMissing;
        pts.push_back(e);
    }
    for (int k : kSteps) {
        obs e = line.front();
        e.position = first - dx * k;
        valueOf(e, method) = SplineValue(nx, ny, e.position);
        valueOf(e, other) = kMissing;
        pts.push_back(e);
    }

    Expected<ararofdoubleM> G = CalcEqLayerMatrix(pts, method, geometry, -1.0, 0.0);
    if (!G)
        return Unexpected<Error>(G.error());
    arofdoubleM d;
    for (const obs &p : pts)
        if (takesPart(p, method))
            d.push_back(valueOf(p, method));
    Expected<arofdoubleM> x = SolveEqLayer(*G, d, progress, pool);
    if (!x)
        return Unexpected<Error>(x.error());

    for (obs &p : pts)
        if (takesPart(p, method))
            (method == kMagnetics ? p.magheight : p.gravheight) += height;
    Expected<ararofdoubleM> raised = CalcEqLayerMatrix(pts, method, geometry, -1.0, 0.0);
    if (!raised)
        return Unexpected<Error>(raised.error());
    const arofdoubleM f = CalcEqFP(*raised, *x);

    // Only the line's own points change; their order matches the first columns.
    std::size_t j = 0;
    for (obs &p : line)
        if (takesPart(p, method))
            valueOf(p, method) -= f[j++];
    return true;
}

} // namespace kestrane
