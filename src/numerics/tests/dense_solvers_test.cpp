/*
 * Tests the dense linear solvers mostly by properties a right answer must have, such as a small
 * residual, an orthogonal V or a product equal to the identity, with fixed small systems for the
 * edge cases. Seeded random matrices go into a solver, and the helpers multiply the result back
 * against the original. SVDecompose and GaussJordan overwrite their arguments, so the tests keep
 * an untouched copy wherever they need the original afterwards. The singular and empty cases also
 * pin down what happens to the output vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "numerics/dense_solvers.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Entries lie in [-1, 1) and diag is added on the main diagonal alone: with diag = 3 the diagonal
// falls in [2, 4). A vector is drawn as a one-row matrix whose row 0 is used.
ararofdoubleM randomMatrix(std::size_t m, std::size_t n, unsigned seed, double diag = 0.0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ararofdoubleM a(m, arofdoubleM(n));
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < n; ++j)
            a[i][j] = u(gen) + (i == j ? diag : 0.0);
    return a;
}

// The inner loop runs over x, so each row of a needs at least x.size() entries, while the result
// has one entry per row.
arofdoubleM multiply(const ararofdoubleM &a, const arofdoubleM &x)
{
    arofdoubleM r(a.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < x.size(); ++j)
            r[i] += a[i][j] * x[j];
    return r;
}

double norm(const arofdoubleM &v)
{
    double s = 0;
    for (double x : v)
        s += x * x;
    return std::sqrt(s);
}

// Dividing by |b| makes the limit independent of the scale of the right-hand side; b must
// therefore not be all zeros.
double relativeResidual(const ararofdoubleM &a, const arofdoubleM &x, const arofdoubleM &b)
{
    auto r = multiply(a, x);
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] -= b[i];
    return norm(r) / norm(b);
}

// max |a - U diag(w) V^T| / max |a|
double reconstructionError(const ararofdoubleM &a, const ararofdoubleM &u, const arofdoubleM &w,
                           const ararofdoubleM &v)
{
    double err = 0, big = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < w.size(); ++j) {
            // Element (i, j) of the product. The index v[j][k] means that SVDecompose hands back V
            // itself, not its transpose.
            double s = 0;
            for (std::size_t k = 0; k < w.size(); ++k)
                s += u[i][k] * w[k] * v[j][k];
            err = std::max(err, std::fabs(s - a[i][j]));
            big = std::max(big, std::fabs(a[i][j]));
        }
    return err / big;
}

TEST(SVDecompose, ReconstructsAndIsOrthogonal)
{
    struct Case {
        std::size_t m, n;
    };
    // The last shape is wider than tall: a 3x5 matrix has rank 3 at most, yet w must still hold 5
    // values and v must still be a full 5x5 orthogonal matrix.
    for (const Case c : {Case{8, 8}, Case{12, 7}, Case{1, 1}, Case{30, 1}, Case{3, 5}}) {
        const auto a = randomMatrix(c.m, c.n, static_cast<unsigned>(c.m * 100 + c.n));
        auto u = a;
        arofdoubleM w;
        ararofdoubleM v;
        SVDecompose(u, w, v);
        // The sizes are asserted rather than expected because the checks below index u, w and v by
        // them.
        ASSERT_EQ(u.size(), c.m);
        ASSERT_EQ(u[0].size(), c.n);
        ASSERT_EQ(w.size(), c.n);
        EXPECT_LT(reconstructionError(a, u, w, v), 1e-14) << c.m << 'x' << c.n;
        for (double x : w)
            EXPECT_GE(x, 0.0);
        // Columns p and q of v must have dot product 1 when they are the same column and 0
        // otherwise, which is V^T V = I.
        for (std::size_t p = 0; p < c.n; ++p)
            for (std::size_t q = 0; q < c.n; ++q) {
                double vv = 0;
                for (std::size_t k = 0; k < c.n; ++k)
                    vv += v[k][p] * v[k][q];
                EXPECT_NEAR(vv, p == q ? 1.0 : 0.0, 1e-14);
            }
    }
}

TEST(SVDecompose, SingularValuesAreNonNegative)
{
    ararofdoubleM a{{3, 0}, {0, -2}};
    arofdoubleM w;
    ararofdoubleM v;
    SVDecompose(a, w, v);
    // The order of the singular values is not part of what is tested here, so they are sorted
    // first. The entry -2 has to appear as 2, its sign moving into u or v.
    std::sort(w.begin(), w.end());
    EXPECT_NEAR(w[0], 2, 1e-15);
    EXPECT_NEAR(w[1], 3, 1e-15);
    // A value that is not a number spoils the result but must neither crash nor hang.
    ararofdoubleM bad{{1, NAN, 2}, {0, 1, 3}, {4, 5, 6}};
    // w and v still hold the 2x2 result, so the size check also shows that the call resizes its
    // outputs.
    SVDecompose(bad, w, v);
    EXPECT_EQ(w.size(), 3u);
    ararofdoubleM empty;
    SVDecompose(empty, w, v);
    EXPECT_TRUE(w.empty() && v.empty());
}

TEST(SolveSVD, RandomSystemsAndSpecialRightHandSides)
{
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const auto a = randomMatrix(8, 8, seed, 3.0); // diagonally weighted: well conditioned
        auto bm = randomMatrix(1, 8, seed + 100);
        const auto x = SolveSVD(a, bm[0]);
        EXPECT_LT(relativeResidual(a, x, bm[0]), 1e-12) << seed;
    }
    const ararofdoubleM identity{{1, 0}, {0, 1}};
    EXPECT_EQ(SolveSVD(identity, {0, 5}), (arofdoubleM{0, 5}));
    // A zero right-hand entry forces its unknown to 0 even where the system says otherwise.
    const auto forced = SolveSVD({{2, 1}, {1, 3}}, {0, 5});
    // Solved exactly, 2x + y = 0 and x + 3y = 5 give x = -1, y = 2; the solver returns exactly 0
    // for x instead. Callers cannot use a zero entry as an ordinary equation.
    EXPECT_EQ(forced[0], 0.0);
    // Rank one: the minimum-norm least-squares answer, not a blow-up.
    const auto mn = SolveSVD({{1, 1}, {1, 1}}, {2, 2});
    // Every pair with x + y = 2 solves this system; (1, 1) is the shortest, with length sqrt(2)
    // against 2 for (2, 0).
    EXPECT_NEAR(mn[0], 1, 1e-12);
    EXPECT_NEAR(mn[1], 1, 1e-12);
}

TEST(GaussJordan, InverseAndSolution)
{
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const auto a0 = randomMatrix(8, 8, seed, 3.0);
        const auto b0 = randomMatrix(1, 8, seed + 200)[0];
        // GaussJordan replaces a by its inverse and b by the solution, so it gets copies and the
        // residual is taken from a0 and b0.
        auto a = a0;
        auto b = b0;
        arofdoubleM x;
        ASSERT_TRUE(GaussJordan(a, b, x));
        EXPECT_LT(relativeResidual(a0, x, b0), 1e-12) << seed;
        for (std::size_t i = 0; i < 8; ++i) { // a now holds the inverse
            arofdoubleM e(8, 0.0);
            e[i] = 1;
            // The inverse times unit vector i is its column i, and a0 times that column must give
            // the unit vector back.
            const auto col = multiply(a0, multiply(a, e));
            for (std::size_t k = 0; k < 8; ++k)
                EXPECT_NEAR(col[k], e[k], 1e-12);
        }
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(b[i], x[i], 1e-12); // the transformed right-hand side is the solution
    }
    // Pivoting handles a zero leading entry.
    ararofdoubleM p{{0, 2}, {3, 1}};
    arofdoubleM pb{4, 5}, px;
    // The first row gives 2y = 4, so y = 2, and the second gives 3x + 2 = 5, so x = 1.
    ASSERT_TRUE(GaussJordan(p, pb, px));
    EXPECT_NEAR(px[0], 1, 1e-15);
    EXPECT_NEAR(px[1], 2, 1e-15);
}

TEST(GaussJordan, SingularMatricesFail)
{
    struct Case {
        ararofdoubleM a;
    };
    // In the second and third matrix one row is exactly twice another, and numbers this small
    // cancel without rounding, so elimination meets a true 0 and not a tiny remainder.
    const Case cases[] = {
        {{{0, 0}, {0, 0}}},
        {{{1, 2}, {2, 4}}},
        {{{1, 2, 4}, {2, 4, 8}, {1, 1, 1}}}, // only exact zero pivots count as singular
        {{{NAN, NAN}, {NAN, NAN}}},
    };
    for (const auto &c : cases) {
        auto a = c.a;
        // x starts with a marker of a length no case would produce, so a write on the failure path
        // shows up.
        arofdoubleM b(a.size(), 1.0), x{42};
        EXPECT_FALSE(GaussJordan(a, b, x));
        EXPECT_EQ(x, arofdoubleM{42}); // not set
    }
    ararofdoubleM empty;
    arofdoubleM eb, ex;
    EXPECT_TRUE(GaussJordan(empty, eb, ex));
    EXPECT_TRUE(ex.empty());
}

TEST(SolveLU, AgreesWithGaussJordanAndSolves)
{
    for (unsigned seed = 1; seed <= 5; ++seed)
        for (std::size_t n : {1u, 2u, 7u, 40u}) {
            // At n = 40 the 39 other entries of a row can outweigh its diagonal entry of 2 to 4,
            // so these systems are less tame than the small ones.
            const auto a0 = randomMatrix(n, n, seed, 3.0);
            const auto b0 = randomMatrix(1, n, seed + 300)[0];
            arofdoubleM x;
            ASSERT_TRUE(SolveLU(a0, b0, x));
            EXPECT_LT(relativeResidual(a0, x, b0), 1e-12) << seed << " " << n;
            auto a = a0;
            auto b = b0;
            arofdoubleM xg;
            ASSERT_TRUE(GaussJordan(a, b, xg));
            // The limit is absolute for small values and relative for large ones: at |xg| = 1000
            // it is about 1e-7.
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_NEAR(x[i], xg[i], 1e-10 * (1 + std::fabs(xg[i])));
        }
    // A zero leading entry needs the row exchange.
    arofdoubleM px;
    ASSERT_TRUE(SolveLU({{0, 2}, {3, 1}}, {4, 5}, px));
    EXPECT_NEAR(px[0], 1, 1e-15);
    EXPECT_NEAR(px[1], 2, 1e-15);
}

TEST(SolveLU, SingularMatricesFail)
{
    // The last matrix has no zero pivot, but its infinite one must be refused too.
    const ararofdoubleM cases[] = {
        {{0, 0}, {0, 0}},
        {{1, 2}, {2, 4}},
        {{1, 2, 4}, {2, 4, 8}, {1, 1, 1}},
        {{NAN, NAN}, {NAN, NAN}},
        {{1, 0}, {0, INFINITY}},
    };
    for (const auto &a : cases) {
        arofdoubleM x{42};
        EXPECT_FALSE(SolveLU(a, arofdoubleM(a.size(), 1.0), x));
        EXPECT_EQ(x, arofdoubleM{42}); // not set
    }
    arofdoubleM ex{1};
    // An empty system counts as solved, and the old content of ex has to be cleared.
    EXPECT_TRUE(SolveLU({}, {}, ex));
    EXPECT_TRUE(ex.empty());
}

TEST(VectorPrimitives, DotScaleAxpy)
{
    for (std::size_t n = 0; n <= 11; ++n) {
        // b has two extra entries of 0.5, which would change the sum if DotD ran over the longer
        // vector.
        arofdoubleM a(n), b(n + 2, 0.5);
        double want = 0;
        for (std::size_t i = 0; i < n; ++i) {
            a[i] = static_cast<double>(i) + 1;
            // Powers of two keep each product and sum exact, so the order of addition cannot
            // matter: n = 3 gives 1 + 1 + 0.75 = 2.75. The exact comparisons after AxpyD and
            // ScaleD rest on this as well.
            b[i] = 1.0 / static_cast<double>(1 << i);
            want += a[i] * b[i];
        }
        EXPECT_DOUBLE_EQ(DotD(a, b), want) << n; // b may be longer: a's length counts
        auto y = a;
        AxpyD(y, b, 2.0);
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(y[i], a[i] + 2.0 * b[i]);
        ScaleD(y, 0.5);
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(y[i], 0.5 * (a[i] + 2.0 * b[i]));
    }
}

}  // namespace KESTRANE_UNITY_ID
