#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/bicgstab.h"
#include "engine/res_forward_invers.h"
#include "test_mesh.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

TSSEVector randomVector(int n, unsigned seed, float lo = -1.0f, float hi = 1.0f)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(lo, hi);
    TSSEVector v(n);
    for (int i = 0; i < n; ++i)
        v.SetValue(i, u(gen));
    return v;
}

// An engine holding a random Jacobian of `data` rows and `params` columns with column scales
// near 1; no smoothing (the Marquardt style), so the normal matrix is S Jt J S + factor I.
void randomSystem(ResForwardInvers &e, int params, int data, unsigned seed)
{
    e.ParamCount = params;
    e.Data.DataCount = data;
    e.Data.JacColumns.clear();
    for (int i = 0; i < params; ++i)
        e.Data.JacColumns.push_back(randomVector(data, seed + static_cast<unsigned>(i)));
    e.Data.ColumnScales = randomVector(params, seed + 1000, 0.5f, 1.5f);
    e.Data.StepScales.assign(at(params), 1.0);
    e.Settings.InversionStyle = 2;
    e.Smoothness.Smoothing = false;
}

// The normal matrix applied in double from the engine's single-precision columns.
std::vector<double> denseProduct(const ResForwardInvers &e, const TSSEVector &v, double factor)
{
    const int n = e.ParamCount;
    std::vector<double> u(at(e.Data.DataCount), 0.0), r(at(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < e.Data.DataCount; ++k)
            u[at(k)] += static_cast<double>(v.GetValue(i)) * e.Data.ColumnScales.GetValue(i) * e.Data.JacColumns[at(i)].GetValue(k);
    for (int i = 0; i < n; ++i) {
        double dot = 0.0;
        for (int k = 0; k < e.Data.DataCount; ++k)
            dot += static_cast<double>(e.Data.JacColumns[at(i)].GetValue(k)) * u[at(k)];
        r[at(i)] = e.Data.ColumnScales.GetValue(i) * dot + factor * v.GetValue(i);
    }
    return r;
}

double maxAbs(const TSSEVector &v)
{
    double m = 0.0;
    for (int i = 0; i < v.count(); ++i)
        m = std::max(m, static_cast<double>(std::fabs(v.GetValue(i))));
    return m;
}

TEST(NormalProduct, PooledEqualsSerial)
{
    // 600 parameters (more than twice any pool: chunks of several parameters) and 8 (one each).
    for (const int params : {600, 8}) {
        SCOPED_TRACE(params);
        ResForwardInvers serial(1), pooled(4);
        ASSERT_FALSE(serial.hasWorkers());
        ASSERT_TRUE(pooled.hasWorkers());
        randomSystem(serial, params, 300, 1);
        randomSystem(pooled, params, 300, 1);
        const TSSEVector v = randomVector(params, 99);
        TSSEVector rs, rp;
        serial.NormalMatVec(v, rs, 0.25);
        pooled.NormalMatVec(v, rp, 0.25);
        const double scale = maxAbs(rs);
        ASSERT_GT(scale, 0.0);
        for (int i = 0; i < params; ++i)
            ASSERT_NEAR(rp.GetValue(i), rs.GetValue(i), 1e-5 * scale) << i;
        const std::vector<double> exact = denseProduct(serial, v, 0.25);
        for (int i = 0; i < params; ++i)
            ASSERT_NEAR(rs.GetValue(i), exact[at(i)], 1e-5 * scale) << i;
        // A second product starts afresh (nothing left over in the partial sums).
        TSSEVector again;
        pooled.NormalMatVec(v, again, 0.25);
        for (int i = 0; i < params; ++i)
            ASSERT_NEAR(again.GetValue(i), rp.GetValue(i), 1e-5 * scale) << i;
    }
}

TEST(NormalProduct, SymmetricWithoutSmoothingOrCoupling)
{
    ResForwardInvers e(4);
    randomSystem(e, 120, 200, 3);
    const TSSEVector u = randomVector(120, 5), v = randomVector(120, 6);
    TSSEVector au, av;
    e.NormalMatVec(u, au, 0.7);
    e.NormalMatVec(v, av, 0.7);
    const double uav = u.Dot(av), vau = v.Dot(au);
    EXPECT_NEAR(uav, vau, 1e-4 * std::max(std::fabs(uav), 1.0));
}

TEST(NormalProduct, CouplingLayeredAndSmoothnessShares)
{
    // A coupled run: r = S Jt J S v + w S Ct C S v (+ the layered share) + the smoothness
    // operator; each share checked against its own routine.
    ResForwardInvers e(1);
    kestrane::fixture::setMesh(e, 3, 2);
    e.BuildBlocks(true);
    const int nb = e.ParamCount;
    e.Blocks.BorderBlock.assign(at(nb), false);
    e.Settings.FlatnessRatio = 1.0;
    e.BuildSmoothness();
    randomSystem(e, 2 * nb, 10, 7);
    for (int i = 0; i < 2 * nb; ++i)
        e.Data.StepScales[at(i)] = 1.0 + 0.1 * i;
    e.Run.JointMode = true;
    e.Run.JointKind = 0;
    e.Run.PartnerOffset = nb;
    e.Settings.options.CouplingWeight = 2.5;
    e.Coupling.CouplingColumns.assign(at(2 * nb), {});
    e.Coupling.CouplingColumns[0] = {{0, 1.0}, {3, -2.0}};
    e.Coupling.CouplingColumns[7] = {{0, 0.5}};
    e.Coupling.CouplingColumns[8] = {{3, 4.0}};
    const TSSEVector v = randomVector(2 * nb, 8);

    TSSEVector r;
    e.NormalMatVec(v, r, 0.5);
    const std::vector<double> jacobian = denseProduct(e, v, 0.5);
    const auto sv = [&](int i) { return static_cast<double>(v.GetValue(i)) * e.Data.StepScales[at(i)]; };
    const double y0 = 1.0 * sv(0) + 0.5 * sv(7);
    const double y3 = -2.0 * sv(0) + 4.0 * sv(8);
    std::vector<double> coupling(at(2 * nb), 0.0);
    coupling[0] = 2.5 * (1.0 * y0 - 2.0 * y3) * e.Data.StepScales[0];
    coupling[7] = 2.5 * 0.5 * y0 * e.Data.StepScales[7];
    coupling[8] = 2.5 * 4.0 * y3 * e.Data.StepScales[8];
    for (int i = 0; i < 2 * nb; ++i)
        EXPECT_NEAR(r.GetValue(i), jacobian[at(i)] + coupling[at(i)], 1e-5 * std::max(1.0, std::fabs(jacobian[at(i)])))
            << i;

    // Smoothing replaces factor x v by the smoothness operator.
    e.Smoothness.Smoothing = true;
    e.Params.assign(at(2 * nb), 0.1);
    e.Smoothness.Reference.assign(at(2 * nb), 0.0);
    arofdoubleM g;
    e.SmoothnessGradient(e.Params, g);
    TSSEVector smooth(2 * nb), withSmoothing;
    e.SmoothnessMatVec(e.Params, v, smooth, 0.5);
    e.NormalMatVec(v, withSmoothing, 0.5);
    for (int i = 0; i < 2 * nb; ++i)
        EXPECT_NEAR(withSmoothing.GetValue(i),
                    jacobian[at(i)] - 0.5 * v.GetValue(i) + coupling[at(i)] + smooth.GetValue(i), 1e-4)
            << i;

    // The layered share is LayeredMatVec with LayeredWeight.
    e.Smoothness.Smoothing = false;
    e.Settings.options.LayeredTerm = true;
    e.Settings.options.LayeredWeight = 3.0;
    e.Settings.options.LayeredTopRows = 0;
    e.Settings.options.LayeredWindow = 1;
    for (int i = 0; i < 2 * nb; ++i)
        e.Params[at(i)] = std::sin(i);
    e.BuildLayeredColumns(e.Params);
    TSSEVector layered(2 * nb), withLayered;
    e.LayeredMatVec(v, layered, 3.0);
    e.NormalMatVec(v, withLayered, 0.5);
    for (int i = 0; i < 2 * nb; ++i)
        EXPECT_NEAR(withLayered.GetValue(i), jacobian[at(i)] + coupling[at(i)] + layered.GetValue(i), 1e-4) << i;
}

// ---------------------------------------------------------------------------------------------

TEST(StepSolver, SolvesA50ParameterNormalSystem)
{
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        ResForwardInvers e(threads);
        randomSystem(e, 50, 200, 11);
        e.Run.TrialFactor = 1.0;
        const TSSEVector b = randomVector(50, 12);
        arofdoubleM x;
        NullProgress quiet;
        e.SolveBiCGStab(1e-7, 60, x, b, quiet);
        ASSERT_EQ(x.size(), 50u);
        TSSEVector xv(50);
        for (int i = 0; i < 50; ++i)
            xv.SetValue(i, static_cast<float>(x[at(i)]));
        const std::vector<double> ax = denseProduct(e, xv, 1.0);
        double residual = 0.0, norm = 0.0;
        for (int i = 0; i < 50; ++i) {
            residual += std::pow(b.GetValue(i) - ax[at(i)], 2);
            norm += std::pow(b.GetValue(i), 2);
        }
        EXPECT_LT(std::sqrt(residual / norm), 1e-5);
        e.FreeSolverVectors();
    }
}

// A fixed nonsymmetric operator: a diagonal from 3 to `largest` plus M x `coupling`, M random
// in [-1, 1].
struct DenseOperator {
    int n;
    std::vector<double> a;
    int calls = 0;
    int nanFromCall = std::numeric_limits<int>::max();

    DenseOperator(int size, unsigned seed, double largest = 3.0, double coupling = 0.25)
        : n(size), a(at(size * size))
    {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                a[at(i * n + j)] = (i == j ? 3.0 + (largest - 3.0) * i / (n - 1) : 0.0) + u(gen) * coupling;
    }
    NormalProduct product()
    {
        return [this](const TSSEVector &v, TSSEVector &r) {
            ++calls;
            for (int i = 0; i < n; ++i) {
                double s = 0.0;
                for (int j = 0; j < n; ++j)
                    s += a[at(i * n + j)] * v.GetValue(j);
                r.SetValue(i, calls >= nanFromCall ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(s));
            }
        };
    }
};

arofdoubleM solve(DenseOperator &op, int maxSteps, const TSSEVector &b, double tolerance = 1e-7)
{
    BiCGStabWork work;
    arofdoubleM x;
    op.calls = 0;
    BiCGStab(op.product(), op.n, tolerance, maxSteps, b, x, work);
    return x;
}

TEST(StepSolver, RunsAtLeast31StepsUnlessNaN)
{
    // Converges (to 1e-3) around step 15 but goes on to step 31.
    DenseOperator op(30, 21, 100.0);
    const TSSEVector b = randomVector(30, 22);
    solve(op, 60, b, 1e-3);
    EXPECT_GE(op.calls, 62);
    EXPECT_LE(op.calls, 120);
    solve(op, 10, b);
    EXPECT_EQ(op.calls, 20);
}

TEST(StepSolver, NaNStepStopsWithTheBestIterate)
{
    DenseOperator op(30, 31);
    const TSSEVector b = randomVector(30, 32);
    for (const int goodSteps : {0, 1, 4, 9}) {
        SCOPED_TRACE(goodSteps);
        op.nanFromCall = std::numeric_limits<int>::max();
        const arofdoubleM reference = solve(op, goodSteps, b);
        // The product turns to NaN in step goodSteps + 1.
        op.nanFromCall = 2 * goodSteps + 1;
        const arofdoubleM x = solve(op, 60, b);
        EXPECT_EQ(x, reference);
        if (goodSteps == 0) {
            EXPECT_EQ(x, arofdoubleM(30, 0.0));
        }
    }
}

TEST(StepSolver, KeepsTheBestIterateNotTheLast)
{
    // Stopping after k steps returns the best of the first k iterates: where step k does not
    // lower the residual, the result of k steps is that of k - 1. The residual of a nonsymmetric
    // system is not monotone, so some step does not improve.
    DenseOperator op(40, 41, 100.0, 2.0);
    const TSSEVector b = randomVector(40, 42);
    int kept = 0;
    arofdoubleM previous = solve(op, 1, b);
    for (int k = 2; k <= 30; ++k) {
        const arofdoubleM x = solve(op, k, b);
        kept += x == previous ? 1 : 0;
        previous = x;
    }
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 29);
}

TEST(StepSolver, ZeroRightHandSideAndExactSteps)
{
    DenseOperator op(10, 51);
    TSSEVector zero(10);
    const arofdoubleM x = solve(op, 60, zero);
    EXPECT_EQ(x, arofdoubleM(10, 0.0));
    EXPECT_EQ(op.calls, 0);

    // The identity: the first step lands on the solution (s = 0); it is kept, not lost to 0/0.
    BiCGStabWork work;
    arofdoubleM y;
    const TSSEVector b = randomVector(10, 52);
    int calls = 0;
    BiCGStab([&](const TSSEVector &v, TSSEVector &r) {
        ++calls;
        r.Assign(v);
    }, 10, 1e-7, 60, b, y, work);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(y[at(i)], b.GetValue(i));
    EXPECT_EQ(calls, 2);
}

}  // namespace KESTRANE_UNITY_ID
