#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <span>
#include <tuple>

#include "numerics/dense_solvers.h"
#include "numerics/ldlt.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A symmetric positive definite matrix: random entries in [-1, 1], diagonal above the sum of
// its row's magnitudes (lower triangle filled too, as callers do; the solver must not read it).
ararofdoubleM randomSpd(int n, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ararofdoubleM a(static_cast<std::size_t>(n), arofdoubleM(static_cast<std::size_t>(n), 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            a[i][j] = a[j][i] = u(gen);
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j)
            s += j == i ? 0.0 : std::abs(a[i][j]);
        a[i][i] = 1.0 + s * (0.6 + 0.4 * std::abs(u(gen)));
    }
    return a;
}

arofdoubleM randomVector(int n, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    arofdoubleM b(static_cast<std::size_t>(n));
    for (auto &v : b)
        v = u(gen);
    return b;
}

// The symmetric matrix the solver sees: diagonal and upper triangle.
double upper(const ararofdoubleM &a, int i, int j) { return i <= j ? a[i][j] : a[j][i]; }

double maxAbs(const arofdoubleM &v)
{
    double m = 0.0;
    for (double x : v)
        m = std::max(m, std::abs(x));
    return m;
}

double relativeResidual(const ararofdoubleM &a, const arofdoubleM &x, const arofdoubleM &b)
{
    const int n = static_cast<int>(b.size());
    arofdoubleM r(b.size());
    for (int i = 0; i < n; ++i) {
        long double s = 0.0L;
        for (int j = 0; j < n; ++j)
            s += static_cast<long double>(upper(a, i, j)) * x[j];
        r[i] = static_cast<double>(s - b[i]);
    }
    return maxAbs(r) / maxAbs(b);
}

double relativeDifference(const arofdoubleM &x, const arofdoubleM &y)
{
    arofdoubleM d(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        d[i] = x[i] - y[i];
    return maxAbs(d) / maxAbs(y);
}

// Row-by-row factorisation written straight from the definition: rows before `firstPaired` sum
// in extended precision, later rows sum products of four or more terms in two pairs of doubles
// taken from the end (the toolkit's DotD). A solver that distributes rows differently must give the same bits.
arofdoubleM referenceFactor(ararofdoubleM &a, int firstPaired)
{
    const int n = static_cast<int>(a.size());
    arofdoubleM inv(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < i; ++k) {
            if (i >= firstPaired && k >= 4) {
                const auto len = static_cast<std::size_t>(k);
                a[i][k] = a[k][i] - DotD(std::span<const double>(a[i].data(), len),
                                         std::span<const double>(a[k].data(), len));
            } else {
                long double s = 0.0L;
                for (int t = 0; t < k; ++t)
                    s += static_cast<long double>(a[i][t]) * a[k][t];
                a[i][k] = static_cast<double>(a[k][i] - s);
            }
        }
        long double e = a[i][i];
        for (int j = i - 1; j >= 0; --j) {
            const double old = a[i][j];
            a[i][j] = old * inv[j];
            e -= static_cast<long double>(old) * a[i][j];
        }
        inv[i] = (a[i][i] != 0.0 && e != 0.0L) ? static_cast<double>(1.0L / e) : 0.0;
    }
    return inv;
}

struct System {
    ararofdoubleM a;
    arofdoubleM b;
    arofdoubleM serialX; // solution by the serial path
};

const System &systemOfSize(int n)
{
    static std::map<int, System> cache;
    auto it = cache.find(n);
    if (it == cache.end()) {
        System s{randomSpd(n, 1000u + static_cast<unsigned>(n)), randomVector(n, 7u * static_cast<unsigned>(n)), {}};
        ararofdoubleM work = s.a;
        LdlSolver serial(1);
        s.serialX = serial.LDLSolve(work, s.b).value();
        it = cache.emplace(n, std::move(s)).first;
    }
    return it->second;
}

class LdlSolveSizes : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(LdlSolveSizes, SolvesKeepsInputAndReproducesA)
{
    const auto [n, threads] = GetParam();
    const System &sys = systemOfSize(n);
    LdlSolver solver(threads);
    ASSERT_EQ(solver.workerCount(), threads >= 2 ? threads : 0);

    ararofdoubleM work = sys.a;
    auto inverse = solver.factorize(work);
    ASSERT_TRUE(inverse.has_value());
    auto x = LdlSubstitute(work, *inverse, sys.b);
    ASSERT_TRUE(x.has_value());

    EXPECT_LT(relativeResidual(sys.a, *x, sys.b), 1e-10);
    EXPECT_LT(relativeDifference(*x, sys.serialX), 1e-10);

    // Diagonal and upper triangle untouched, bit for bit.
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j)
            ASSERT_EQ(work[i][j], sys.a[i][j]) << i << "," << j;

    // L D Lᵀ = A, on a sample of entries (every entry for the small systems).
    double scale = 0.0;
    for (int i = 0; i < n; ++i)
        scale = std::max(scale, std::abs(sys.a[i][i]));
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> pick(0, n - 1);
    const int samples = n <= 100 ? n * n : 4000;
    for (int s = 0; s < samples; ++s) {
        const int i = n <= 100 ? s / n : pick(gen);
        const int j = n <= 100 ? s % n : pick(gen);
        long double v = 0.0L;
        for (int t = 0; t <= std::min(i, j); ++t) {
            const double lit = t == i ? 1.0 : work[i][t];
            const double ljt = t == j ? 1.0 : work[j][t];
            v += static_cast<long double>(lit) * (1.0L / (*inverse)[t]) * ljt;
        }
        ASSERT_NEAR(static_cast<double>(v), upper(sys.a, i, j), 1e-12 * scale) << i << "," << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LdlSolveSizes,
                         ::testing::Combine(::testing::Values(10, 500, 501, 1200), ::testing::Values(1, 4, 8)));

TEST(LdlSolve, SerialRowsFollowThePoolSize)
{
    struct Case {
        int n, workers, rows;
    } cases[] = {
        {500, 4, 500},  // up to 500 equations the pool stays idle
        {501, 1, 501},  // no pool
        {501, 4, 33},   // 31 + (470 mod 4), then 117 blocks of 4
        {501, 8, 37},
        {531, 20, 31},
        {2000, 20, 40}, // 31 + (2000 - 1 - 30) mod 20
    };
    for (const auto &c : cases) {
        const int m = LdlSolver::serialRows(c.n, c.workers);
        EXPECT_EQ(m, c.rows) << c.n << " " << c.workers;
        if (m < c.n) {
            EXPECT_GE(m, 31);
            EXPECT_EQ((c.n - m) % c.workers, 0);
        }
    }
}

// The pooled factorisation hands rows from worker to worker; any lost hand-over, a row read
// before it was final or a sum taken in another order shows as a changed bit.
TEST(LdlSolve, PooledFactorisationMatchesRowByRowDefinitionBitForBit)
{
    for (const int n : {500, 501, 640}) {
        const ararofdoubleM a = randomSpd(n, 31u + static_cast<unsigned>(n));
        for (const int threads : {2, 4, 8, 20}) {
            ararofdoubleM expected = a;
            const arofdoubleM expectedInv = referenceFactor(expected, LdlSolver::serialRows(n, threads));
            LdlSolver solver(threads);
            ararofdoubleM work = a;
            const arofdoubleM inv = solver.factorize(work).value();
            ASSERT_EQ(inv, expectedInv) << "n=" << n << " threads=" << threads;
            ASSERT_EQ(work, expected) << "n=" << n << " threads=" << threads;
        }
    }
    // Up to 500 equations the pooled solver gives exactly the serial result.
    const ararofdoubleM a = randomSpd(500, 3);
    ararofdoubleM serial = a, pooled = a;
    LdlSolver one(1), four(4);
    EXPECT_EQ(one.factorize(serial).value(), four.factorize(pooled).value());
    EXPECT_EQ(serial, pooled);
}

TEST(LdlSolve, ZeroPivotsGiveZeroInverseAndNoNaN)
{
    struct Case {
        const char *name;
        ararofdoubleM a;
        arofdoubleM b;
        arofdoubleM x;     // expected solution
        int zeroPivot;     // row whose inverse pivot is 0
    } cases[] = {
        // A parameter without any sensitivity: its row and column are zero.
        {"zero row", {{2, 0, 1}, {0, 0, 0}, {1, 0, 2}}, {3, 5, 3}, {1, 0, 1}, 1},
        // Singular but consistent: D_1 = 0 with A_11 != 0; one of the solutions comes out.
        {"zero D", {{1, 1}, {1, 1}}, {2, 2}, {2, 0}, 1},
        {"zero first diagonal", {{0, 0}, {0, 4}}, {1, 8}, {0, 2}, 0},
    };
    for (auto &c : cases) {
        LdlSolver solver(1);
        ararofdoubleM work = c.a;
        const arofdoubleM inv = solver.factorize(work).value();
        EXPECT_EQ(inv[static_cast<std::size_t>(c.zeroPivot)], 0.0) << c.name;
        work = c.a;
        const arofdoubleM x = solver.LDLSolve(work, c.b).value();
        ASSERT_EQ(x.size(), c.x.size()) << c.name;
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_DOUBLE_EQ(x[i], c.x[i]) << c.name << " x" << i;
    }
}

TEST(LdlSolve, ZeroRowsInAPooledSystem)
{
    // Rows 20 (serial part) and 550 (pooled part) without sensitivity: their unknowns are 0 and
    // the rest of the system is solved as if they were absent.
    const int n = 600;
    ararofdoubleM a = randomSpd(n, 77);
    for (const int z : {20, 550})
        for (int j = 0; j < n; ++j)
            a[z][j] = a[j][z] = 0.0;
    arofdoubleM b = randomVector(n, 78);
    b[20] = b[550] = 0.0;
    for (const int threads : {1, 4}) {
        LdlSolver solver(threads);
        ararofdoubleM work = a;
        const arofdoubleM x = solver.LDLSolve(work, b).value();
        EXPECT_EQ(x[20], 0.0);
        EXPECT_EQ(x[550], 0.0);
        EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); }));
        EXPECT_LT(relativeResidual(a, x, b), 1e-10) << threads;
    }
}

TEST(LdlSolve, RejectsMismatchedSizesAndLeavesTheMatrix)
{
    LdlSolver solver(4);
    ararofdoubleM notSquare = {{1, 2}, {2}};
    const ararofdoubleM before = notSquare;
    EXPECT_FALSE(solver.LDLSolve(notSquare, {1, 2}).has_value());
    EXPECT_EQ(notSquare, before);

    ararofdoubleM a = {{4, 1}, {1, 3}};
    EXPECT_FALSE(solver.LDLSolve(a, {1, 2, 3}).has_value());
    EXPECT_EQ(a[1][0], 1.0);
    EXPECT_FALSE(LdlSubstitute(a, {0.25}, {1, 2}).has_value());

    ararofdoubleM empty;
    auto x = solver.LDLSolve(empty, {});
    ASSERT_TRUE(x.has_value());
    EXPECT_TRUE(x->empty());
}

}  // namespace KESTRANE_UNITY_ID
