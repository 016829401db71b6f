/*
 * Checks filter design from two sides: exact properties of the helpers, then the accuracy of
 * finished filters. The pseudo-inverse and the log-spaced grid are tested directly with values
 * known in closed form. The Hankel and Fourier filters are judged by use: weights and abscissae
 * are summed against a kernel whose transform is known, and the relative error must stay below a
 * bound per case. A FilterDesignCache carries state from one design call to the next, so the
 * result of a call can depend on what the same cache was first used for; two tests pin that
 * dependence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "soundings/filter_design.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Dividing before subtracting keeps the result valid for a negative truth, as the cosine sums
// need: −2.02 against −2 gives 0.01. The truth must not be zero.
double relError(double v, double truth) { return std::fabs(v / truth - 1.0); }

TEST(FilterPseudoInverse, ThresholdIsInclusive)
{
    // A power of two as tolerance makes σmax·tol exact; the SVD of a diagonal matrix returns its
    // diagonal unchanged.
    const Extended tol = std::ldexp(1.0L, -20);
    struct Case {
        Extended small;
        Extended inverse;
    };
    const Case cases[] = {
        {tol, 1.0L / tol},                                    // exactly at the threshold: inverted
        {std::nextafter(tol, 0.0L), 0.0L},                    // just below: dropped
        {std::nextafter(tol, 1.0L), 1.0L / std::nextafter(tol, 1.0L)},
    };
    for (const Case &c : cases) {
        // The leading 1 is the largest singular value, so the cutoff σmax·tol equals tol itself
        // and c.small lands on it or one representable step to either side. The 0.5 stays far
        // above it and has the exact inverse 2.
        const araroffloatM a = {{1.0L, 0.0L, 0.0L}, {0.0L, c.small, 0.0L}, {0.0L, 0.0L, 0.5L}};
        const araroffloatM p = FilterPseudoInverse(a, tol);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[0][0], 1.0L);
        EXPECT_EQ(p[2][2], 2.0L);
        EXPECT_EQ(p[1][1], c.inverse) << static_cast<double>(c.small);
        EXPECT_EQ(p[0][1], 0.0L);
    }
}

TEST(FilterPseudoInverse, InvertsAWellConditionedMatrixAndSurvivesZero)
{
    // The determinant is 4·(3·2 − 1·1) − 1·(1·2 − 0) = 18, so nothing is truncated and the
    // pseudo-inverse must equal the ordinary inverse: a·p gives the identity.
    const araroffloatM a = {{4.0L, 1.0L, 0.0L}, {1.0L, 3.0L, 1.0L}, {0.0L, 1.0L, 2.0L}};
    const araroffloatM p = FilterPseudoInverse(a, 1e-12L);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Extended s = 0.0L;
            for (int k = 0; k < 3; ++k)
                s += a[i][k] * p[k][j];
            EXPECT_NEAR(static_cast<double>(s), i == j ? 1.0 : 0.0, 1e-15);
        }

    // An all-zero matrix has σmax = 0: nothing is inverted, nothing becomes infinite.
    const araroffloatM zero(3, aroffloatM(3, 0.0L));
    for (const aroffloatM &row : FilterPseudoInverse(zero, 1e-12L))
        for (const Extended v : row)
            EXPECT_EQ(v, 0.0L);
    EXPECT_TRUE(FilterPseudoInverse({}, 1e-12L).empty());
}

TEST(LogSpacedPoints, RunsFromTheLowerToTheUpperBound)
{
    const aroffloatM p = LogSpacedPoints(100, kHankelLower, kHankelUpper);
    ASSERT_EQ(p.size(), 100u);
    EXPECT_NEAR(static_cast<double>(p.front() / kHankelLower), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(p.back() / kHankelUpper), 1.0, 1e-15);
    // A hundred points span 99 intervals, so neighbours differ by the factor (5000/1e-12)^(1/99),
    // about 1.44. The bounds are written out as numbers here, which also pins the ratio of
    // kHankelUpper to kHankelLower.
    for (std::size_t i = 1; i < p.size(); ++i)
        EXPECT_NEAR(static_cast<double>(p[i] / p[i - 1]), std::pow(5000.0 / 1e-12, 1.0 / 99.0), 1e-12);
    // One point has no interval to divide by; the lower bound alone is returned.
    EXPECT_EQ(LogSpacedPoints(1, 2.0L, 3.0L), aroffloatM{2.0L});
    EXPECT_TRUE(LogSpacedPoints(0, 2.0L, 3.0L).empty());
}

// Hankel filters on transform pairs outside their basis, R = √(r² + z²):
//   ∫ λ·e^(−λz)·J0(λr) dλ = z/R³,   ∫ e^(−λz)·J1(λr) dλ = (1 − z/R)/r,   ∫ λ·e^(−λz)·J1(λr) dλ = r/R³.
// The bounds pin the relative error of each case as designed (order 0 with the 1e-12 truncation).
TEST(DesignHankelFilter, ReproducesExponentialPairs)
{
    struct Case {
        double r, z;
        double j0, j1, j1lambda; // bounds of the relative errors
    };
    const Case cases[] = {
        {1, 1, 3.7e-5, 2.3e-5, 7.0e-5},      {10, 1, 8.9e-5, 3.3e-5, 9.4e-5},
        {100, 1, 1.8e-5, 7.2e-6, 2.2e-5},    {1000, 1, 9.8e-5, 9.2e-6, 9.3e-5},
        {1, 10, 1.9e-5, 2.4e-4, 2.4e-4},     {10, 10, 6.2e-5, 3.0e-5, 8.3e-6},
        {100, 10, 9.5e-6, 9.8e-6, 4.8e-6},   {1000, 10, 9.8e-5, 8.5e-6, 9.6e-5},
        {1, 100, 1.6e-2, 2.4e-4, 2.4e-4},    {10, 100, 9.8e-4, 2.4e-4, 2.3e-4},
        {100, 100, 8.1e-5, 1.8e-5, 1.0e-6},  {1000, 100, 9.6e-5, 1.0e-6, 9.7e-5},
    };
    // Row i of the weights belongs to cases[i]. The four radii recur for each z, so the list holds
    // duplicates, and a repeated radius must still get a row of its own.
    arofdoubleM targets;
    for (const Case &c : cases)
        targets.push_back(c.r);

    FilterDesignCache cache;
    arofdoubleM lambdas;
    ararofdoubleM w0, w1;
    DesignHankelFilter(cache, false, 0, kHankelAbscissae, kHankelBasis, kHankelLower, kHankelUpper,
                       targets, lambdas, w0);
    // This call overwrites lambdas, and the sums below pair w0 with the new list. That works
    // because both orders are designed with the same abscissa count and bounds; changing them for
    // one order would mismatch w0.
    DesignHankelFilter(cache, false, 1, kHankelAbscissae, kHankelBasis, kHankelLower, kHankelUpper,
                       targets, lambdas, w1);
    ASSERT_EQ(lambdas.size(), 100u);
    ASSERT_EQ(w0.size(), targets.size());
    ASSERT_EQ(w1[0].size(), 100u);

    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Case &c = cases[i];
        const double R = std::hypot(c.r, c.z);
        double a = 0.0, b = 0.0, d = 0.0;
        for (std::size_t j = 0; j < lambdas.size(); ++j) {
            const double e = std::exp(-lambdas[j] * c.z);
            // The weights already contain the Bessel function, so the sum takes just the rest of
            // the integrand. For r = z = 1 it must approach 1/(√2)³ ≈ 0.3536.
            a += w0[i][j] * lambdas[j] * e;
            b += w1[i][j] * e;
            d += w1[i][j] * lambdas[j] * e;
        }
        SCOPED_TRACE(testing::Message() << "r = " << c.r << ", z = " << c.z);
        EXPECT_LT(relError(a, c.z / (R * R * R)), c.j0);
        EXPECT_LT(relError(b, (1.0 - c.z / R) / c.r), c.j1);
        EXPECT_LT(relError(d, c.r / (R * R * R)), c.j1lambda);
    }
}

TEST(DesignHankelFilter, FirstOrderZeroTruncationStays)
{
    const arofdoubleM targets = {3.0, 250.0};
    arofdoubleM lambdas;
    auto design = [&](FilterDesignCache &cache, bool timedomain) {
        ararofdoubleM w;
        DesignHankelFilter(cache, timedomain, 0, kHankelAbscissae, kHankelBasis, kHankelLower,
                           kHankelUpper, targets, lambdas, w);
        return w;
    };
    // The flag matters for order 0 only at a cache's first design. timeFirst sees true and then
    // false, and the second result must match timeOnly, not freqOnly; the first result is
    // discarded because filling the cache is its whole purpose.
    FilterDesignCache timeFirst, timeOnly, freqOnly;
    design(timeFirst, true);
    const ararofdoubleM kept = design(timeFirst, false);
    EXPECT_EQ(kept, design(timeOnly, true));
    EXPECT_NE(kept, design(freqOnly, false)) << "the two truncations give different filters";

    // Order 1 is always cut at 1e-12, whatever the flag.
    FilterDesignCache c1, c2;
    // Separate caches are essential: with a shared one the second design could repeat the first,
    // and equality would prove nothing about the flag.
    ararofdoubleM a, b;
    DesignHankelFilter(c1, true, 1, 100, 100, kHankelLower, kHankelUpper, targets, lambdas, a);
    DesignHankelFilter(c2, false, 1, 100, 100, kHankelLower, kHankelUpper, targets, lambdas, b);
    EXPECT_EQ(a, b);
}

// Sine and cosine filters against e^(−at):
//   cosine: Σ w·1/(a² + ω²) = −e^(−at)/a,   sine: Σ w·ω/(a² + ω²) = e^(−at).
TEST(DesignFourierFilter, ReproducesExponentialDecays)
{
    struct Case {
        double at;
        double bound;
    };
    const Case cases[] = {{1e-3, 2e-3}, {1e-2, 2e-3}, {0.1, 2e-3}, {0.5, 2e-3},
                          {1.0, 2e-3},  {2.0, 2e-3},  {5.0, 5e-3}};
    FilterDesignCache cache;
    for (const double t : {1e-6, 1e-5, 1e-4, 1e-3, 1e-2})
        for (const Case &c : cases) {
            // The cases fix the product a·t, so the same decay is tested at each t. For a·t = 0.5
            // and t = 1e-3, a is 500, the cosine sum must approach −0.6065/500 and the sine sum
            // 0.6065.
            const double a = c.at / t;
            arofdoubleM f, wc, ws;
            DesignFourierFilter(cache, kFourierFrequencies, kFourierBasis, f, false, t, kFourierLower,
                                kFourierUpper, wc);
            DesignFourierFilter(cache, kFourierFrequencies, kFourierBasis, f, true, t, kFourierLower,
                                kFourierUpper, ws);
            ASSERT_EQ(f.size(), 100u);
            double cs = 0.0, sn = 0.0;
            for (std::size_t k = 0; k < f.size(); ++k) {
                const double den = a * a + f[k] * f[k];
                cs += wc[k] / den;
                sn += ws[k] * f[k] / den;
            }
            SCOPED_TRACE(testing::Message() << "t = " << t << ", a·t = " << c.at);
            EXPECT_LT(relError(cs, -std::exp(-c.at) / a), c.bound);
            EXPECT_LT(relError(sn, std::exp(-c.at)), c.bound);
        }
}

TEST(DesignFourierFilter, FrequencyListIsFixedByTheFirstDesign)
{
    FilterDesignCache cache;
    arofdoubleM first, later, w;
    DesignFourierFilter(cache, 100, 100, first, true, 1e-3, kFourierLower, kFourierUpper, w);
    ASSERT_EQ(first.size(), 100u);
    // The tolerances are absolute, chosen per end: 1e-24 on 1e-9 and 1e-6 on 1e9 both mean a
    // relative 1e-15.
    EXPECT_NEAR(first.front(), 1e-9, 1e-24);
    EXPECT_NEAR(first.back(), 1e9, 1e-6);

    // Another count and other bounds, either flavour: the same list and as many weights.
    DesignFourierFilter(cache, 20, 20, later, false, 1e-3, 1.0L, 10.0L, w);
    EXPECT_EQ(later, first);
    EXPECT_EQ(w.size(), 100u);
    DesignFourierFilter(cache, 300, 300, later, true, 1e-3, 1e-3L, 1e3L, w);
    EXPECT_EQ(later, first);
    EXPECT_EQ(cache.frequencies, first);
}

}  // namespace KESTRANE_UNITY_ID
