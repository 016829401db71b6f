// The step solver of the mesh inversion: BiCGSTAB on the regularised normal equations, with
// single-precision vectors and double scalars. The smoothness operator with linearised weights
// is not symmetric, hence BiCGSTAB rather than conjugate gradients.

#include <cmath>

#include "engine/res_forward_invers.h"

namespace kestrane {

namespace {

// The solve always runs this many steps (unless a residual is not a number) before its
// convergence test may end it.
constexpr int kMinimumSteps = 30;

} // namespace

void ResForwardInvers::FreeSolverVectors()
{
    for (TSSEVector &v : m_solver)
        v.SetLength(0);
    m_serialSum.SetLength(0);
}

void ResForwardInvers::SolveBiCGStab(double tolerance, int maxSteps, arofdoubleM &x, const TSSEVector &b)
{
    const int n = ParamCount;
    x.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    for (TSSEVector &v : m_solver) {
        if (v.count() != n)
            v.SetLength(n);
        v.Clear();
    }
    TSSEVector &r = m_solver[0];
    TSSEVector &rHat = m_solver[1];
    TSSEVector &xi = m_solver[2];
    TSSEVector &best = m_solver[3];
    TSSEVector &v = m_solver[4];
    TSSEVector &t = m_solver[5];
    TSSEVector &p = m_solver[6];

    if (n <= 0 || b.count() < n)
        return;
    for (int i = 0; i < n; ++i)
        r.SetValue(i, b.GetValue(i));
    rHat.Assign(r);
    const double c = r.Dot(r);
    if (c == 0.0) {
        if (pumpMessages)
            pumpMessages();
        return;
    }
    p.Assign(r);
    double bestResidual = 1e30;

    for (int i = 0; i < maxSteps;) {
        NormalMatVec(p, v, Run.TrialFactor);
        const double rho = r.Dot(rHat);
        const double alpha = rho / static_cast<double>(v.Dot(rHat));

        r.AxpySSE(v, static_cast<float>(-alpha)); // r is s from here
        NormalMatVec(r, t, Run.TrialFactor);
        const double omega = static_cast<double>(t.Dot(r)) / static_cast<double>(t.Dot(t));

        xi.AxpySSE(p, static_cast<float>(alpha));
        xi.AxpySSE(r, static_cast<float>(omega));
        r.AxpySSE(t, static_cast<float>(-omega));

        const double rhoNext = r.Dot(rHat);
        p.AxpySSE(v, static_cast<float>(-omega));
        p.ScaleSSE(static_cast<float>((rhoNext / rho) * alpha / omega));
        p.Add(r);

        const double m = r.Dot(r);
        if (std::isnan(m))
            break;
        ++i;
        const double q = m / c;
        if (i <= kMinimumSteps || (q > tolerance && m / n >= 1e-20)) {
            if (q < bestResidual) {
                best.Assign(xi);
                bestResidual = q;
            }
            // A zero rho or omega leaves no direction to go on (breakdown).
            if (rhoNext == 0.0 || omega == 0.0)
                break;
            continue;
        }
        if (q < bestResidual)
            best.Assign(xi);
        break;
    }

    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = best.GetValue(i);
    if (pumpMessages)
        pumpMessages();
}

} // namespace kestrane
