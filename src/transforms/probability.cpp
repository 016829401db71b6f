/*
 * Turns a potential-field anomaly into a grid of cell values by repeated correlation: each pass
 * correlates the current residual with every cell's row of the forward matrix and uses the
 * coefficients as a search direction. The free inversion adds a scaled copy of them to the model
 * and subtracts their response from the residual. The bounded one moves a transformed model along
 * them by a searched step, so the cells stay between two limits, and recomputes the residual at
 * the start of each pass. Models are held flat, column after column, and become a grid at borders
 * and on return.
 */
#include "transforms/probability.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/sensitivity.h"
#include "numerics/number_text.h"
#include "numerics/progress.h"
#include "numerics/worker_pool.h"
#include "transforms/euler.h"

namespace kestrane {

namespace {

constexpr double kLimitFactor = 0.95;

// Splits the range 0 to cells into half-open parts. With a pool the parts may run at the same
// time, so `work` may write only to entries of its own range; without one the caller's thread does
// the whole range in a single call.
void forCells(int cells, WorkerPool *pool, const std::function<void(int, int)> &work)
{
    if (pool)
        pool->run(cells, [&](int begin, int end, int) { work(begin, end); });
    else
        work(0, cells);
}

// The normalised correlation; an anomaly or a column without energy correlates with nothing.
double correlation(double srg, double srr, double sgg)
{
    // The product must be positive before the root is divided by: a zero anomaly or an empty
    // matrix row would give 0/0. Example: srg 6, srr 4 and sgg 9 give 6 / 6 = 1, a perfect match.
    const double d = srr * sgg;
    return d > 0.0 ? srg / std::sqrt(d) : 0.0;
}

// Cell (i, j) sits at i * rows + j, so with 3 rows the cell (2, 1) is entry 7. The matrix rows and
// every flat model here use this order.
ararofdoubleM toGrid(const arofdoubleM &flat, int columns, int rows)
{
    ararofdoubleM g(static_cast<std::size_t>(columns), arofdoubleM(std::size_t(rows)));
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            g[std::size_t(i)][std::size_t(j)] = flat[std::size_t(i * rows + j)];
    return g;
}

// The inverse of toGrid as long as all columns have the same length.
arofdoubleM toFlat(const ararofdoubleM &grid)
{
    arofdoubleM flat;
    for (const arofdoubleM &column : grid)
        flat.insert(flat.end(), column.begin(), column.end());
    return flat;
}

// The blending of the border cells on the flat model (column-major, rows per column).
void blend(arofdoubleM &q, int columns, int rows, bool on)
{
    if (!on || columns < 2 || rows < 2)
        return;
    ararofdoubleM g = toGrid(q, columns, rows);
    BlendBorders(g);
    q = toFlat(g);
}

} // namespace

// Builds the data vector by subtracting one constant level from the readings. Stations without a
// reading are left out, so entry t is the t-th valid station and not the t-th station of the line.
arofdoubleM ProbabilityAnomaly(const survey &s)
{
    const int method = s.method == kMagnetics ? kMagnetics : kGravity;
    // Stays 0, leaving the readings as they are, when there is no active line or its settings lack
    // a usable level.
    double level = 0.0;
    if (s.activeline >= 0 && std::size_t(s.activeline) < s.lines.size()) {
        const arofdoubleM &ls = s.lines[std::size_t(s.activeline)].linesettings;
        // The field intensity is subtracted only when the incident-field setting is present and
        // rounds to 1.
        if (method == kMagnetics && ls.size() > std::size_t(kSetAddIncidentField)
            && isValid(ls[kSetAddIncidentField]) && roundHalfEven(ls[kSetAddIncidentField]) == 1.0
            && isValid(ls[kSetFieldIntensity]))
            level = ls[kSetFieldIntensity];
        if (method == kGravity && ls.size() > std::size_t(kSetGravityLevel)
            && isValid(ls[kSetGravityLevel]))
            level = ls[kSetGravityLevel];
    }
    arofdoubleM d;
    for (const obs &p : s.linepoints) {
        const double v = method == kMagnetics ? p.mag : p.grav;
        if (isValid(v))
            d.push_back(v - level);
    }
    return d;
}

// Computes C[t] as the sum over cells s of G[s][t] * q[s]. The matrix holds one row per cell, with
// consecutive rows pitch() values apart, so q needs cellCount() entries.
arofdoubleM ModelResponse(const ForwardMatrix &G, const arofdoubleM &q, WorkerPool *pool)
{
    const int cells = G.cellCount(), data = G.dataCount();
    // Fixed blocks of cells, each summed into a partial response of its own, and the partials
    // added in block order: every row is read once, and the rounding is the same on any number of
    // workers.
    constexpr int kBlock = 128;
    // Rounds up so that a partly filled last block counts: 300 cells give 427 / 128 = 3 blocks,
    // the last holding cells 256 to 299.
    const int blocks = (cells + kBlock - 1) / kBlock;
    std::vector<arofdoubleM> partial(static_cast<std::size_t>(blocks));
    forCells(blocks, pool, [&](int begin, int end) {
        for (int b = begin; b < end; ++b) {
            arofdoubleM &c = partial[std::size_t(b)];
            c.assign(std::size_t(data), 0.0);
            double *out = c.data();
            for (int s = b * kBlock; s < std::min(cells, (b + 1) * kBlock); ++s) {
                const double v = q[std::size_t(s)];
                // A cell of value 0 adds nothing, so its whole row is skipped.
                if (v == 0.0)
                    continue;
                const double *row = G.data() + std::size_t(s) * std::size_t(G.pitch());
                for (int t = 0; t < data; ++t)
                    out[t] += row[t] * v;
            }
        }
    });
    arofdoubleM C(std::size_t(data), 0.0);
    for (const arofdoubleM &c : partial)
        for (int t = 0; t < data; ++t)
            C[std::size_t(t)] += c[std::size_t(t)];
    return C;
}

// Pulls the side and bottom cells towards their inner neighbours in place: a border value 0 beside
// an inner 10 becomes 9. The top row changes only at its two ends. The order matters on a grid two
// columns wide, where the right cell is blended with the already changed left one: 0 and 10 become
// 9 and 9.1.
void BlendBorders(ararofdoubleM &q)
{
    const int nx = int(q.size());
    if (nx < 2)
        return;
    // The first column sets the height for all, so the columns must be equally long.
    const int nz = int(q[0].size());
    if (nz < 2)
        return;
    const auto at = [&](int i, int j) -> double & { return q[std::size_t(i)][std::size_t(j)]; };
    for (int i = 1; i <= nx - 2; ++i)
        at(i, nz - 1) = (at(i, nz - 1) + 9 * at(i, nz - 2)) / 10;
    for (int j = 0; j <= nz - 2; ++j) {
        at(0, j) = (9 * at(1, j) + at(0, j)) / 10;
        at(nx - 1, j) = (at(nx - 1, j) + 9 * at(nx - 2, j)) / 10;
    }
    // The bottom corners take the diagonal neighbour, since both cells beside them are border
    // cells.
    at(0, nz - 1) = (at(0, nz - 1) + 9 * at(1, nz - 2)) / 10;
    at(nx - 1, nz - 1) = (at(nx - 1, nz - 1) + 9 * at(nx - 2, nz - 2)) / 10;
}

std::string ProbabilityStageText(int pass)
{
    return "Transformation " + ValueToStr((pass + 1) / double(kProbabilityPasses) * 100.0, 0, true)
        + "%";
}

// Starts from a zero model with the whole anomaly as residual. Every pass finds coefficients q,
// scales them to the residual by alpha, adds them to M and removes their response from r.
ararofdoubleM ProbabilityInversion(const ProbabilityInput &in, bool compact, Progress *progress,
                                   WorkerPool *pool)
{
    const ForwardMatrix &G = *in.matrix;
    const int cells = in.columns * in.rows;
    const int data = int(in.anomaly.size());
    arofdoubleM M(static_cast<std::size_t>(cells), 0.0);
    // A matrix that does not match the grid or the data yields a model of zeros, not an error.
    if (cells == 0 || G.cellCount() != cells || G.dataCount() != data)
        return toGrid(M, in.columns, in.rows);

    // Windowed: the weights of every datum for every cell, normalised to the largest.
    const ProbabilityWindow *win = in.window;
    arofdoubleM r = in.anomaly;
    arofdoubleM q(static_cast<std::size_t>(cells), 0.0);
    for (int k = 0; k < kProbabilityPasses; ++k) {
        // Without a window the residual's energy is the same for every cell, so it is summed once
        // per pass.
        double plainSrr = 0.0;
        for (double v : r)
            plainSrr += v * v;
        forCells(cells, pool, [&](int begin, int end) {
            arofdoubleM w;
            for (int s = begin; s < end; ++s) {
                const double *g = G.data() + std::size_t(s) * std::size_t(G.pitch());
                double srr = 0.0, sgg = 0.0, srg = 0.0;
                if (!win) {
                    srr = plainSrr;
                    for (int t = 0; t < data; ++t) {
                        sgg += g[t] * g[t];
                        srg += r[std::size_t(t)] * g[t];
                    }
                } else {
                    // Undoes the flat index to find the cell's column and row; the node arrays
                    // need one more entry than there are columns or rows, because the centre lies
                    // between two nodes.
                    const int i = s / in.rows, j = s % in.rows;
                    const double xc = (win->xnodes[std::size_t(i)] + win->xnodes[std::size_t(i + 1)]) / 2;
                    const double zc = (win->znodes[std::size_t(j)] + win->znodes[std::size_t(j + 1)]) / 2;
                    w.assign(std::size_t(data), 0.0);
                    double largest = 0.0;
                    for (int t = 0; t < data; ++t) {
                        const double dx = win->x[std::size_t(t)] - xc;
                        const double dz = 2 * (win->depth[std::size_t(t)] - zc);
                        // The floor keeps the negative power finite when a datum coincides with
                        // the cell's centre.
                        const double d2 = std::max(dx * dx + dz * dz, 1e-12);
                        // This is one over the root of the distance, with vertical offsets counted
                        // double: d2 = 16 gives 0.5.
                        w[std::size_t(t)] = std::pow(d2, -0.25);
                        largest = std::max(largest, w[std::size_t(t)]);
                    }
                    for (int t = 0; t < data; ++t) {
                        const double wt = w[std::size_t(t)] / largest;
                        const double rw = r[std::size_t(t)] * wt, gw = g[t] * wt;
                        srr += rw * rw;
                        sgg += gw * gw;
                        srg += r[std::size_t(t)] * g[t] * wt * wt;
                    }
                }
                double c = correlation(srg, srr, sgg);
                // Cubing keeps the sign and suppresses weak correlations: 0.9 becomes 0.729, but
                // 0.5 only 0.125.
                if (compact)
                    c = c * c * c;
                q[std::size_t(s)] = c;
            }
        });
        // Blending has to precede the response, so that alpha and the residual belong to the
        // coefficients really added to M.
        blend(q, in.columns, in.rows, in.infiniteBorders);

        const arofdoubleM C = ModelResponse(G, q, pool);
        double scc = 0.0;
        for (double v : C)
            scc += v * v;
        // Approaches the least-squares factor r·C / C·C. Each round covers a quarter of the
        // remaining distance: for a factor of 5, alpha goes 1, 2, 2.75 and so on until the change
        // falls below 1e-7.
        double alpha = 1.0;
        if (scc > 0.0) {
            for (int it = 0; it < 100; ++it) {
                double sum = 0.0;
                for (int t = 0; t < data; ++t)
                    sum += 0.5 * (r[std::size_t(t)] - alpha * C[std::size_t(t)]) * C[std::size_t(t)];
                const double delta = (1.0 / scc) * 0.5 * sum;
                alpha += delta;
                if (std::fabs(delta) < 1e-7)
                    break;
            }
        }
        for (int s = 0; s < cells; ++s)
            M[std::size_t(s)] += alpha * q[std::size_t(s)];
        // Using the same alpha as for M keeps r equal, up to rounding, to the anomaly minus the
        // response of M.
        for (int t = 0; t < data; ++t)
            r[std::size_t(t)] -= alpha * C[std::size_t(t)];
        if (in.onPass)
            in.onPass(k, q, r);
        if (progress) {
            progress->stage(ProbabilityStageText(k));
            progress->pump();
        }
    }
    return toGrid(M, in.columns, in.rows);
}

// Golden-section search for the step of least misfit. The bounds a < b are logarithms of the step,
// while `misfit` and the caller get the step itself.
double GoldenStepSearch(const std::function<double(double)> &misfit, double a, double b)
{
    const double phi = (std::sqrt(5.0) + 1.0) / 2.0;
    // For the interval 0 to 1 the inner points are about 0.382 and 0.618; after either cut one of
    // them serves again.
    double c1 = b - (b - a) / phi, c2 = a + (b - a) / phi;
    // Each round's new inner point is the other one of the round before up to rounding: its
    // misfit (a whole model response) is taken again instead of computed twice.
    struct Known {
        double u = 0.0, f = 0.0;
        bool set = false;
    };
    Known known[2];
    const auto f = [&](double u) {
        for (const Known &k : known)
            if (k.set && std::fabs(k.u - u) <= 1e-12 * std::max(1.0, std::fabs(u)))
                return k.f;
        return misfit(std::exp(u));
    };
    // Each round shortens the interval by 1.618. From ln(1e-8) to ln(1000), about 25.3 wide, the
    // limit of 20 rounds ends the search first, at a width near 0.0017.
    for (int round = 0; std::fabs(b - a) > 0.001 && round < 20; ++round) {
        const double f1 = f(c1);
        const double f2 = f(c2);
        known[0] = {c1, f1, true};
        known[1] = {c2, f2, true};
        if (f2 > f1)
            b = c2;
        else
            a = c1;
        c1 = b - (b - a) / phi;
        c2 = a + (b - a) / phi;
    }
    return std::exp((a + b) / 2);
}

// The pass works on a transformed model, so the step need not respect the limits; only the values
// mapped back do.
ararofdoubleM ProbabilityInversionLim(const ProbabilityInput &in, bool compact,
                                      const ararofdoubleM &start, double lo, double hi,
                                      Progress *progress, WorkerPool *pool)
{
    const ForwardMatrix &G = *in.matrix;
    const int cells = in.columns * in.rows;
    const int data = int(in.anomaly.size());
    arofdoubleM p(static_cast<std::size_t>(cells), 0.0);
    // Written as a negation so that NaN limits are caught too; the start model comes back
    // unclamped.
    if (!(lo < hi))
        return start; // no interval to keep the cells in
    for (int i = 0; i < in.columns && i < int(start.size()); ++i)
        for (int j = 0; j < in.rows && j < int(start[std::size_t(i)].size()); ++j)
            p[std::size_t(i * in.rows + j)] = std::clamp(start[std::size_t(i)][std::size_t(j)], lo, hi);
    if (data == 0 || cells == 0 || G.cellCount() != cells || G.dataCount() != data)
        return toGrid(p, in.columns, in.rows);

    const BoundedArtanhTransform transform(lo, hi, kLimitFactor);
    const arofdoubleM &d = in.anomaly;
    // The row energies do not depend on the model, so one calculation serves all passes.
    arofdoubleM sgg(static_cast<std::size_t>(cells), 0.0), q(std::size_t(cells), 0.0);
    forCells(cells, pool, [&](int begin, int end) {
        for (int s = begin; s < end; ++s) {
            const double *g = G.data() + std::size_t(s) * std::size_t(G.pitch());
            double sum = 0.0;
            for (int t = 0; t < data; ++t)
                sum += g[t] * g[t];
            sgg[std::size_t(s)] = sum;
        }
    });

    arofdoubleM base(static_cast<std::size_t>(cells)), trial(static_cast<std::size_t>(cells));
    // Overwrites the shared `trial` from `base` and `q`, which must both be set for the current
    // pass. The clamp catches values that leave the limits by rounding.
    const auto makeTrial = [&](double step) {
        for (int s = 0; s < cells; ++s)
            trial[std::size_t(s)] = std::clamp(
                transform.fromModel(base[std::size_t(s)] + q[std::size_t(s)] * step), lo, hi);
    };
    const auto misfit = [&](double step) {
        makeTrial(step);
        const arofdoubleM C = ModelResponse(G, trial, pool);
        double sum = 0.0;
        for (int t = 0; t < data; ++t) {
            const double e = d[std::size_t(t)] - C[std::size_t(t)];
            sum += e * e;
        }
        return sum;
    };

    for (int k = 0; k < kProbabilityPasses; ++k) {
        // The response is not linear in the step, so the residual is taken afresh from p instead
        // of being updated.
        const arofdoubleM C = ModelResponse(G, p, pool);
        arofdoubleM r(static_cast<std::size_t>(data));
        double srr = 0.0;
        for (int t = 0; t < data; ++t) {
            r[std::size_t(t)] = d[std::size_t(t)] - C[std::size_t(t)];
            srr += r[std::size_t(t)] * r[std::size_t(t)];
        }
        forCells(cells, pool, [&](int begin, int end) {
            for (int s = begin; s < end; ++s) {
                const double *g = G.data() + std::size_t(s) * std::size_t(G.pitch());
                // The chain rule scales the cell's row by the transform's derivative, hence a *
                // srg and a * a * sgg. A positive a cancels in the quotient; a zero one gives
                // correlation 0.
                const double a = transform.derivative(p[std::size_t(s)]);
                double srg = 0.0;
                for (int t = 0; t < data; ++t)
                    srg += r[std::size_t(t)] * g[t];
                double c = correlation(a * srg, srr, a * a * sgg[std::size_t(s)]);
                if (compact)
                    c = c * c * c;
                q[std::size_t(s)] = c;
            }
        });
        blend(q, in.columns, in.rows, in.infiniteBorders);
        for (int s = 0; s < cells; ++s)
            base[std::size_t(s)] = transform.toModel(p[std::size_t(s)]);
        const double step = GoldenStepSearch(misfit, std::log(1e-8), std::log(1000.0));
        // The search returns the middle of its last interval, so `trial` still holds another
        // step's model and must be rebuilt before it is taken over.
        makeTrial(step);
        p = trial;
        // Here r is the residual from before this pass's step, whereas ProbabilityInversion
        // reports the one after it.
        if (in.onPass)
            in.onPass(k, q, r);
        if (progress) {
            progress->stage(ProbabilityStageText(k));
            progress->pump();
        }
    }
    return toGrid(p, in.columns, in.rows);
}

} // namespace kestrane
