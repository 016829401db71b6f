// The step solver of the mesh inversion: BiCGSTAB on the regularised normal equations. The
// smoothness operator with linearised weights is not symmetric, hence BiCGSTAB rather than
// conjugate gradients.

#include "engine/bicgstab.h"

#include <cmath>

#include "engine/res_forward_invers.h"

namespace kestrane {

void BiCGStab(const NormalProduct &A, int n, double tolerance, int maxSteps, const TSSEVector &b,
              arofdoubleM &x, BiCGStabWork &work)
{
    x.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    for (TSSEVector &v : work) {
        if (v.count() != n)
            v.SetLength(n);
        v.Clear();
    }
    auto &[r, rHat, xi, best, v, t, p] = work;
    if (n <= 0 || b.count() < n)
        return;
    for (int i = 0; i < n; ++i)
        r.SetValue(i, b.GetValue(i));
    rHat.Assign(r);
    const double c = r.Dot(r);
    if (c == 0.0)
        return;
    p.Assign(r);
    double bestResidual = 1e30;

    for (int i = 0; i < maxSteps;) {
        A(p, v);
        const double rho = r.Dot(rHat);
        const double alpha = rho / static_cast<double>(v.Dot(rHat));

        r.AxpySSE(v, static_cast<float>(-alpha)); // r is s from here
        A(r, t);
        // s = 0 (the step ended on the solution) gives t = 0: no second half-step, rather than
        // 0/0 losing the solution.
        const double tt = t.Dot(t);
        const double omega = tt == 0.0 ? 0.0 : static_cast<double>(t.Dot(r)) / tt;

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
        if (i <= kBiCGStabMinimumSteps || (q > tolerance && m / n >= 1e-20)) {
            if (q < bestResidual) {
                best.Assign(xi);
                bestResidual = q;
            }
            // With rho or omega zero no further direction exists (breakdown).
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
}

// ---------------------------------------------------------------------------------------------

void ResForwardInvers::SolveBiCGStab(double tolerance, int maxSteps, arofdoubleM &x, const TSSEVector &b)
{
    BiCGStab([this](const TSSEVector &v, TSSEVector &r) { NormalMatVec(v, r, Run.TrialFactor); }, ParamCount,
             tolerance, maxSteps, b, x, m_solver);
    if (pumpMessages)
        pumpMessages();
}

void ResForwardInvers::FreeSolverVectors()
{
    for (TSSEVector &v : m_solver)
        v.SetLength(0);
    m_serialSum.SetLength(0);
}

} // namespace kestrane
