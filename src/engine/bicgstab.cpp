// The step solver of the mesh inversion: BiCGSTAB on the regularised normal equations. The
// smoothness operator with linearised weights is not symmetric, hence BiCGSTAB rather than
// conjugate gradients.

#include "engine/bicgstab.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/res_forward_invers.h"
#include "normal_product.h"
#include "numerics/worker_pool.h"

namespace kestrane {

namespace {

// One system's solve: its vectors and the scalars carried from one half-step to the next.
struct Solve {
    BiCGStabSystem system;
    double c = 0.0;               // b . b
    double bestResidual = 1e30;
    double rho = 0.0, alpha = 0.0;
    int steps = 0;
};

// Clears the work and x and sets up the first direction; false when the solve ends here with
// zeros (no unknowns, too short a right-hand side, or a zero one).
bool start(Solve &s, int n)
{
    s.system.x->assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    for (TSSEVector &v : *s.system.work) {
        if (v.count() != n)
            v.SetLength(n);
        v.Clear();
    }
    auto &[r, rHat, xi, best, v, t, p] = *s.system.work;
    const TSSEVector &b = *s.system.b;
    if (n <= 0 || b.count() < n)
        return false;
    for (int i = 0; i < n; ++i)
        r.SetValue(i, b.GetValue(i));
    rHat.Assign(r);
    s.c = r.Dot(r);
    if (s.c == 0.0)
        return false;
    p.Assign(r);
    s.bestResidual = 1e30;
    return true;
}

// After v := A p: the first half-step, r becomes s.
void firstHalf(Solve &s)
{
    auto &[r, rHat, xi, best, v, t, p] = *s.system.work;
    s.rho = r.Dot(rHat);
    s.alpha = s.rho / static_cast<double>(v.Dot(rHat));
    r.AxpySSE(v, static_cast<float>(-s.alpha));
}

// After t := A s: the second half-step and the tests; false when the solve ends.
bool secondHalf(Solve &s, int n, double tolerance, int maxSteps)
{
    auto &[r, rHat, xi, best, v, t, p] = *s.system.work;
    const double alpha = s.alpha;
    // s = 0 (the step ended on the solution) gives t = 0: no second half-step, rather than 0/0
    // losing the solution.
    const double tt = t.Dot(t);
    const double omega = tt == 0.0 ? 0.0 : static_cast<double>(t.Dot(r)) / tt;

    xi.AxpySSE(p, static_cast<float>(alpha));
    xi.AxpySSE(r, static_cast<float>(omega));
    r.AxpySSE(t, static_cast<float>(-omega));

    const double rhoNext = r.Dot(rHat);
    p.AxpySSE(v, static_cast<float>(-omega));
    p.ScaleSSE(static_cast<float>((rhoNext / s.rho) * alpha / omega));
    p.Add(r);

    const double m = r.Dot(r);
    if (std::isnan(m))
        return false;
    const int i = ++s.steps;
    const double q = m / s.c;
    if (i <= kBiCGStabMinimumSteps || (q > tolerance && m / n >= 1e-20)) {
        if (q < s.bestResidual) {
            best.Assign(xi);
            s.bestResidual = q;
        }
        // With rho or omega zero no further direction exists (breakdown).
        if (rhoNext == 0.0 || omega == 0.0)
            return false;
        return i < maxSteps;
    }
    if (q < s.bestResidual)
        best.Assign(xi);
    return false;
}

void finish(Solve &s, int n)
{
    const TSSEVector &best = (*s.system.work)[3];
    arofdoubleM &x = *s.system.x;
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = best.GetValue(i);
}

} // namespace

void BiCGStabs(const NormalProducts &A, int n, double tolerance, int maxSteps, BiCGStabSystem *systems,
               int count, Progress &progress, WorkerPool *pool)
{
    std::vector<Solve> solves(static_cast<std::size_t>(std::max(count, 0)));
    std::vector<int> running, still;
    for (int k = 0; k < count; ++k) {
        Solve &s = solves[static_cast<std::size_t>(k)];
        s.system = systems[k];
        if (start(s, n) && maxSteps > 0)
            running.push_back(k);
        else
            progress.pump();
    }
    const auto solve = [&](int k) -> Solve & { return solves[static_cast<std::size_t>(k)]; };
    const auto end = [&](int k) {
        finish(solve(k), n);
        progress.pump();
    };
    const std::function<void()> pump = [&progress] { progress.pump(); };
    // Each system's vector work on one thread; several systems side by side on the pool.
    const auto forEach = [&](const std::function<void(int)> &step) {
        const int m = static_cast<int>(running.size());
        if (pool && pool->hasWorkers() && m > 1)
            pool->run(
                m,
                [&](int begin, int last, int) {
                    for (int j = begin; j < last; ++j)
                        step(j);
                },
                pump);
        else
            for (int j = 0; j < m; ++j)
                step(j);
    };

    std::vector<const TSSEVector *> in;
    std::vector<TSSEVector *> out;
    std::vector<char> goesOn;
    const auto products = [&](int from, int to) {
        in.clear();
        out.clear();
        for (const int k : running) {
            in.push_back(&(*solve(k).system.work)[static_cast<std::size_t>(from)]);
            out.push_back(&(*solve(k).system.work)[static_cast<std::size_t>(to)]);
        }
        A(running.data(), in.data(), out.data(), static_cast<int>(running.size()));
    };
    constexpr int kR = 0, kV = 4, kT = 5, kP = 6;
    while (!running.empty()) {
        if (progress.stopRequested(StopSource::RunButton)) {
            for (const int k : running)
                end(k);
            break;
        }
        products(kP, kV);
        forEach([&](int j) { firstHalf(solve(running[static_cast<std::size_t>(j)])); });
        products(kR, kT);
        goesOn.assign(running.size(), 0);
        forEach([&](int j) {
            goesOn[static_cast<std::size_t>(j)] =
                secondHalf(solve(running[static_cast<std::size_t>(j)]), n, tolerance, maxSteps) ? 1 : 0;
        });
        still.clear();
        for (std::size_t j = 0; j < running.size(); ++j) {
            if (goesOn[j])
                still.push_back(running[j]);
            else
                end(running[j]);
        }
        running.swap(still);
    }
}

void BiCGStab(const NormalProduct &A, int n, double tolerance, int maxSteps, const TSSEVector &b,
              arofdoubleM &x, BiCGStabWork &work)
{
    BiCGStabSystem system{&b, &x, &work};
    NullProgress quiet;
    BiCGStabs(
        [&A](const int *, const TSSEVector *const *v, TSSEVector *const *r, int count) {
            for (int k = 0; k < count; ++k)
                A(*v[k], *r[k]);
        },
        n, tolerance, maxSteps, &system, 1, quiet);
}

// ---------------------------------------------------------------------------------------------

void ResForwardInvers::SolveBiCGStab(double tolerance, int maxSteps, arofdoubleM &x, const TSSEVector &b,
                                     Progress &progress)
{
    const double factor = Run.TrialFactor;
    const TSSEVector *rhs = &b;
    arofdoubleM *step = &x;
    SolveBiCGStabs(tolerance, maxSteps, &factor, &rhs, &step, 1, progress);
}

void ResForwardInvers::SolveBiCGStabs(double tolerance, int maxSteps, const double *factors,
                                      const TSSEVector *const *b, arofdoubleM *const *x, int count,
                                      Progress &progress)
{
    if (count <= 0)
        return;
    prepareNormalProducts();
    if (m_solvers.size() < static_cast<std::size_t>(count))
        m_solvers.resize(static_cast<std::size_t>(count));
    std::vector<BiCGStabSystem> systems;
    for (int k = 0; k < count; ++k)
        systems.push_back({b[k], x[k], &m_solvers[static_cast<std::size_t>(k)]});

    // A stopped run throws its steps away: the solver need not finish them.
    const std::function<void()> pump = [&progress] { progress.pump(); };
    std::vector<double> f;
    BiCGStabs(
        [&](const int *system, const TSSEVector *const *v, TSSEVector *const *r, int m) {
            f.resize(static_cast<std::size_t>(m));
            for (int j = 0; j < m; ++j)
                f[static_cast<std::size_t>(j)] = factors[system[j]];
            normalProducts(v, r, f.data(), m, pump);
        },
        ParamCount, tolerance, maxSteps, systems.data(), count, progress, &m_pool);
}

void ResForwardInvers::FreeSolverVectors()
{
    m_solvers.clear();
    m_products.reset();
    m_serialSum.SetLength(0);
}

} // namespace kestrane
