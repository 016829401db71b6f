/*
 * Checks the complex arithmetic helpers against std::complex, which supplies the reference values.
 * S converts an operand and expectNear compares both parts within a tolerance, while cases with a
 * guaranteed exact result use EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "numerics/complex_math.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {
std::complex<double> S(complexM a) { return {a.re, a.im}; }
void expectNear(complexM got, std::complex<double> want, double tol = 1e-14)
{
    // The tolerance scales with the magnitude but never drops below tol: a wanted value of 3
    // allows 4e-14.
    EXPECT_NEAR(got.re, want.real(), tol * (1 + std::abs(want)));
    EXPECT_NEAR(got.im, want.imag(), tol * (1 + std::abs(want)));
}

TEST(Complex, DivisionIsExactForEqualOperands)
{
    struct Case {
        complexM a, b, r;
    };
    // Equal operands must give exactly 1, even 0 / 0. In the last case the squared parts, around
    // 1e-399, underflow to zero, so a plain division by the squared modulus would fail.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {1, 0}},
        {{2, 4}, {1, 1}, {3, 1}},
        {{0.1, 0.7}, {0.1, 0.7}, {1, 0}},
        {{-3e-200, 5e-200}, {-3e-200, 5e-200}, {1, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CDiv(c.a, c.b), c.r);
    EXPECT_EQ(RCDiv(2.5, {2.5, 0}), (complexM{1, 0}));
    EXPECT_EQ(CRDiv({-4, 0}, -4), (complexM{1, 0}));
    expectNear(RCDiv(3, {1, -2}), 3.0 / std::complex<double>(1, -2));
    expectNear(CRDiv({1, -2}, 4), std::complex<double>(0.25, -0.5));
}

TEST(Complex, ArithmeticAgreesWithStd)
{
    const complexM vals[] = {{1.5, -2}, {-0.3, 0.2}, {0, 3}, {-4, 0}, {7e3, 1e-3}};
    for (complexM a : vals) {
        for (complexM b : vals) {
            expectNear(CMul(a, b), S(a) * S(b));
            // Equal operands are left to the exact test above.
            if (!(a == b))
                expectNear(CDiv(a, b), S(a) / S(b));
        }
        EXPECT_NEAR(CAbs(a), std::abs(S(a)), 1e-12);
        // The real part is scaled down because exp(7000) would overflow a double; 7e3 becomes 7.
        expectNear(CExp({a.re * 1e-3, a.im}), std::exp(S({a.re * 1e-3, a.im})));
        expectNear(CTanh({a.re * 1e-3, a.im * 0.1}), std::tanh(S({a.re * 1e-3, a.im * 0.1})));
        expectNear(CSqr(a), S(a) * S(a));
        expectNear(RCSub(2, a), 2.0 - S(a));
        expectNear(CRSub(a, 2), S(a) - 2.0);
    }
}

TEST(Complex, SquareRootBranches)
{
    struct Case {
        complexM a;
    };
    // The cases cover both axes and all four quadrants. For 1e300 the squared modulus would
    // overflow, and -1e-310 is subnormal.
    const Case cases[] = {{{4, 0}},     {{-4, 0}},      {{3, 4}},     {{3, -4}},  {{-3, 4}},
                          {{-3, -4}},   {{1e-3, 1e3}},  {{-1e3, -1e-3}}, {{1e300, 1e300}},
                          {{0, -2}},    {{-1e-310, 0}}};
    for (const auto &c : cases) {
        const complexM r = CSqrt(c.a);
        expectNear(r, std::sqrt(S(c.a)));
        // The principal root has a real part that is not negative.
        EXPECT_GE(r.re, 0.0);
        EXPECT_TRUE(std::isfinite(r.re) && std::isfinite(r.im));
    }
    EXPECT_EQ(CSqrt({0, 0}), (complexM{0, 0}));
    EXPECT_EQ(CSqrt({-4, 0}), (complexM{0, 2})); // on the negative axis the root with im >= 0
}

TEST(Complex, ArrayOperations)
{
    arofcomplexM a{{1, 2}, {3, 4}, {5, 6}};
    ReverseComplex(a);
    EXPECT_EQ(a, (arofcomplexM{{5, 6}, {3, 4}, {1, 2}}));
    arofcomplexM one{{1, 1}};
    ReverseComplex(one);
    EXPECT_EQ(one, (arofcomplexM{{1, 1}}));
    // The empty middle row must survive, as zeroing keeps the shape.
    ararofcomplexM g{{{1, 1}}, {}, {{2, 3}, {4, 5}}};
    ZeroComplex2D(g);
    EXPECT_EQ(g, (ararofcomplexM{{{0, 0}}, {}, {{0, 0}, {0, 0}}}));
}

}  // namespace KESTRANE_UNITY_ID
