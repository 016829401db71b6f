/*
 * Checks the extended-precision singular value decomposition by multiplying its factors back
 * together and by testing their columns for orthonormality, then checks its scalar helpers and the
 * Akima spline functions. The tightest bounds lie below the double epsilon of about 2.2e-16, so
 * they need a long double wider than double. The spline tests cover a straight line, a sine table,
 * short tables and tables that must be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "numerics/svd_ext.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

araroffloatM randomMatrix(std::size_t m, std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    araroffloatM a(m, aroffloatM(n));
    for (auto &row : a)
        for (auto &x : row)
            x = u(gen);
    return a;
}

// max |A - U diag(W) V^T| / max |A|, summing only over the non-zero singular values.
long double reconstructionError(const araroffloatM &a, const araroffloatM &u, const aroffloatM &w,
                                const araroffloatM &v)
{
    // A zero singular value adds nothing to any entry, so leaving its column out does not change
    // the sum.
    std::vector<std::size_t> used;
    for (std::size_t k = 0; k < w.size(); ++k)
        if (w[k] != 0)
            used.push_back(k);
    long double err = 0, big = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < w.size(); ++j) {
            long double s = 0;
            for (std::size_t k : used)
                s += u[i][k] * w[k] * v[j][k];
            err = std::max(err, std::fabs(s - a[i][j]));
            big = std::max(big, std::fabs(a[i][j]));
        }
    // The matrix needs at least one nonzero entry, or big stays 0 and the ratio is undefined.
    return err / big;
}

TEST(SVDecomposeExt, ReconstructsInExtendedPrecision)
{
    const auto a = randomMatrix(40, 30, 11);
    // The decomposition replaces its first argument with U, so the input is kept apart for the
    // comparison.
    auto u = a;
    aroffloatM w;
    araroffloatM v;
    SVDecomposeExt(u, w, v);
    ASSERT_EQ(u.size(), 40u);
    ASSERT_EQ(w.size(), 30u);
    ASSERT_EQ(v.size(), 30u);
    EXPECT_LT(reconstructionError(a, u, w, v), 1e-17L); // beyond what doubles can hold
    for (std::size_t p = 0; p < 30; ++p) {
        EXPECT_GE(w[p], 0.0L);
        for (std::size_t q = 0; q < 30; ++q) {
            long double uu = 0, vv = 0;
            for (std::size_t k = 0; k < 40; ++k)
                uu += u[k][p] * u[k][q];
            for (std::size_t k = 0; k < 30; ++k)
                vv += v[k][p] * v[k][q];
            // After the cast, a diagonal sum less than about 5.5e-17 from 1 becomes exactly 1,
            // while an off-diagonal sum near 0 keeps its small size and is held to 1e-17.
            EXPECT_NEAR(static_cast<double>(uu), p == q ? 1.0 : 0.0, 1e-17);
            EXPECT_NEAR(static_cast<double>(vv), p == q ? 1.0 : 0.0, 1e-17);
        }
    }
}

TEST(SVDecomposeExt, DiagonalWithANegativeEntry)
{
    araroffloatM a{{3, 0}, {0, -2}};
    const auto a0 = a;
    aroffloatM w;
    araroffloatM v;
    SVDecomposeExt(a, w, v);
    // The order of the singular values is not assumed. They are never negative, so -2 appears as 2
    // and its sign goes into U or V.
    auto sorted = w;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (aroffloatM{2, 3}));
    EXPECT_LT(reconstructionError(a0, a, w, v), 1e-18L);
}

TEST(SVDecomposeExt, WideMatricesBeyondAThousandColumns)
{
    // More columns than rows, and more columns than a fixed work vector of about a thousand
    // entries would hold: the shape of A is kept and nothing is written outside it.
    const auto a = randomMatrix(3, 1200, 3);
    auto u = a;
    aroffloatM w;
    araroffloatM v;
    SVDecomposeExt(u, w, v);
    ASSERT_EQ(u.size(), 3u);
    ASSERT_EQ(u[0].size(), 1200u);
    ASSERT_EQ(w.size(), 1200u);
    // Three rows allow at most three nonzero singular values. The other 1197 may hold rounding
    // remnants, so the count uses a threshold relative to the largest.
    const long double wmax = *std::max_element(w.begin(), w.end());
    EXPECT_EQ(std::count_if(w.begin(), w.end(), [&](long double x) { return x > 1e-15L * wmax; }),
              3); // rank 3
    EXPECT_LT(reconstructionError(a, u, w, v), 1e-17L);
}

TEST(SVDecomposeExt, ScalarHelpers)
{
    EXPECT_EQ(Pythag(3, 4), 5);
    EXPECT_EQ(Pythag(-3, 4), 5);
    EXPECT_EQ(Pythag(0, 0), 0);
    const Extended big = Pythag(1e300L, 1e300L);
    EXPECT_TRUE(std::isfinite(big));
    EXPECT_NEAR(static_cast<double>(big / 1e300L), std::sqrt(2.0), 1e-15);
    // Squaring 1e4900 overflows even an 80-bit long double, which ends near 1e4932, so the result
    // must be formed without the plain squares. Dividing before the cast matters too, as a double
    // cannot hold 1e4900.
    EXPECT_NEAR(static_cast<double>(Pythag(1e4900L, 1e4900L) / 1e4900L), std::sqrt(2.0), 1e-15);
    // A zero second argument counts as positive.
    EXPECT_EQ(TransferSign(-2, 0), 2);
    EXPECT_EQ(TransferSign(2, -0.5), -2);
    EXPECT_EQ(TransferSign(-2, -1), -2);
    EXPECT_EQ(MaxExt(1, 2), 2);
    EXPECT_EQ(MaxExt(2, 1), 2);
}

TEST(AkimaSpline, DerivativeOfALineIsItsSlope)
{
    const arofdoubleM x{0, 1, 2.5, 3, 7, 8, 11};
    arofdoubleM y;
    for (double u : x)
        y.push_back(4 - 1.5 * u);
    const auto s = BuildAkimaSpline(x, y);
    ASSERT_TRUE(s.has_value()) << s.error().message;
    // -3 and 20 lie outside the table, where the line must continue with the same slope.
    for (double u : {-3.0, 0.0, 0.4, 1.0, 2.5, 2.7, 7.0, 10.9, 11.0, 20.0}) {
        EXPECT_NEAR(SplineTableDerivative(*s, u), -1.5, 1e-13) << u;
        EXPECT_NEAR(SplineInterpolation(*s, u), 4 - 1.5 * u, 1e-12) << u;
    }
}

TEST(AkimaSpline, NodesAndDerivativeAgreeWithDifferences)
{
    arofdoubleM x, y;
    for (int i = 0; i < 12; ++i) {
        x.push_back(0.7 * i + 0.05 * (i % 3));
        y.push_back(std::sin(x.back()));
    }
    const auto s = BuildAkimaSpline(x, y);
    ASSERT_TRUE(s.has_value());
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(SplineInterpolation(*s, x[i]), y[i], 1e-14);
    // The derivative is that of the interpolated curve, including at interior nodes.
    for (double u : {0.3, 1.4, 2.0, 3.5, 5.0}) {
        // Rounding in values near 1 adds an error of roughly 1e-16 / 1e-6 = 1e-10 to the quotient,
        // well within the 1e-7 allowed.
        const double h = 1e-6;
        const double fd =
            (SplineInterpolation(*s, u + h) - SplineInterpolation(*s, u - h)) / (2 * h);
        EXPECT_NEAR(SplineTableDerivative(*s, u), fd, 1e-7) << u;
    }
    // A count takes the first points only.
    const auto first = BuildAkimaSpline(x, y, 6);
    ASSERT_TRUE(first.has_value());
    EXPECT_NEAR(SplineInterpolation(*first, x[5]), y[5], 1e-14);
}

TEST(AkimaSpline, BadTablesAreReported)
{
    struct Case {
        arofdoubleM x, y;
        int count;
    };
    // The others have too few points, a count beyond the three given, or a NaN position, which
    // makes every ordered comparison false.
    const Case cases[] = {
        {{1, 2, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, -1}, // a repeated position
        {{1}, {1}, -1},
        {{}, {}, -1},
        {{1, 2, 3}, {1, 2, 3}, 5},
        {{1, 2, NAN}, {1, 2, 3}, -1},
    };
    for (const auto &c : cases) {
        const auto s = BuildAkimaSpline(c.x, c.y, c.count);
        ASSERT_FALSE(s.has_value()) << ::testing::PrintToString(c.x);
        EXPECT_FALSE(s.error().message.empty());
    }
    EXPECT_EQ(SplineTableDerivative(AkimaSpline{}, 1.0), 0.0);
    // Short tables still give a curve through their points.
    for (std::size_t n : {2u, 3u, 4u}) {
        arofdoubleM x, y;
        for (std::size_t i = 0; i < n; ++i) {
            x.push_back(static_cast<double>(i));
            y.push_back(static_cast<double>(i * i));
        }
        // Akima slopes draw on several neighbouring segments, more than two to four points
        // provide, so these sizes exercise the handling of the ends.
        const auto s = BuildAkimaSpline(x, y);
        ASSERT_TRUE(s.has_value()) << n;
        EXPECT_NEAR(SplineInterpolation(*s, x[n - 1]), y[n - 1], 1e-12);
    }
}

}  // namespace KESTRANE_UNITY_ID
