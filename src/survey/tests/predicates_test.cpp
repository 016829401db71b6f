#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "../delaunay.h"

using namespace kestrane::delaunay;

namespace KESTRANE_UNITY_ID {

__extension__ typedef __int128 Int128;

struct IP {
    std::int64_t x, y;
};

int sign(Int128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Independent truths in integers: coordinates below 2^24 keep every term within 128 bits.
int orientInt(IP a, IP b, IP c)
{
    return sign(Int128(b.x - a.x) * (c.y - a.y) - Int128(b.y - a.y) * (c.x - a.x));
}

int inCircleInt(IP a, IP b, IP c, IP d)
{
    const Int128 adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y,
                 cdx = c.x - d.x, cdy = c.y - d.y;
    return sign((adx * adx + ady * ady) * (bdx * cdy - cdx * bdy)
                + (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy)
                + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady));
}

// Integer points scaled by a power of two stay exact doubles.
struct Scaled {
    double f;
    double x(IP p) const { return static_cast<double>(p.x) * f; }
    double y(IP p) const { return static_cast<double>(p.y) * f; }
};

TEST(Predicates, AgreeWithIntegerArithmeticOnDegenerateInput)
{
    std::mt19937 rng(12);
    std::uniform_int_distribution<std::int64_t> coord(-(1 << 20), 1 << 20);
    std::uniform_int_distribution<int> pick(0, 11);
    // Twelve integer points on the circle of radius 25.
    const IP circle[] = {{25, 0}, {24, 7}, {20, 15}, {15, 20}, {7, 24}, {0, 25},
                         {-7, 24}, {-24, -7}, {-15, -20}, {0, -25}, {20, -15}, {24, -7}};
    int zeros = 0;
    for (const double f : {1.0, std::ldexp(1.0, -40), std::ldexp(1.0, 30)}) {
        const Scaled s{f};
        for (int trial = 0; trial < 3000; ++trial) {
            const IP offset{coord(rng), coord(rng)};
            const auto on = [&](int k) {
                const IP p = circle[k];
                return IP{p.x + offset.x, p.y + offset.y};
            };
            IP a = on(pick(rng)), b = on(pick(rng)), c = on(pick(rng));
            if (trial % 3 == 0)
                c = {2 * b.x - a.x, 2 * b.y - a.y}; // collinear
            IP d = trial % 2 == 0 ? on(pick(rng)) : IP{coord(rng), coord(rng)};
            if (trial % 5 == 0)
                d = {d.x / 1024 + offset.x, d.y / 1024 + offset.y}; // near the circle
            const int o = orientInt(a, b, c);
            EXPECT_EQ(Orientation(s.x(a), s.y(a), s.x(b), s.y(b), s.x(c), s.y(c)), o);
            if (o < 0)
                std::swap(b, c);
            const int expected = inCircleInt(a, b, c, d);
            zeros += expected == 0;
            EXPECT_EQ(InCircle(s.x(a), s.y(a), s.x(b), s.y(b), s.x(c), s.y(c), s.x(d), s.y(d)),
                      expected);
            EXPECT_EQ(InCircleExact(s.x(a), s.y(a), s.x(b), s.y(b), s.x(c), s.y(c), s.x(d),
                                    s.y(d)),
                      expected);
        }
    }
    EXPECT_GT(zeros, 1000) << "the degenerate cases must be exercised";
}

TEST(Predicates, ExactWhereTheFloatingEstimateFails)
{
    // Points a hair off one line: the floating determinant is pure roundoff here.
    const double e = std::ldexp(1.0, -50);
    EXPECT_EQ(Orientation(0.5, 0.5, 12, 12, 24, 24), 0);
    EXPECT_EQ(Orientation(0.5 + e, 0.5, 12, 12, 24, 24), -1);
    EXPECT_EQ(Orientation(0.5, 0.5 + e, 12, 12, 24, 24), 1);
    // A point a hair inside and outside the unit circle.
    EXPECT_EQ(InCircle(1, 0, 0, 1, -1, 0, 0, -1), 0);
    EXPECT_EQ(InCircle(1, 0, 0, 1, -1, 0, 0, -1 + e), 1);
    EXPECT_EQ(InCircle(1, 0, 0, 1, -1, 0, 0, -1 - e), -1);
    // Far from the origin, as plan coordinates in metres are.
    const double x0 = 512345.0, y0 = 6012345.0;
    EXPECT_EQ(InCircle(x0 + 1, y0, x0, y0 + 1, x0 - 1, y0, x0, y0 - 1), 0);
    EXPECT_EQ(InCircle(x0 + 1, y0, x0, y0 + 1, x0 - 1, y0, x0, y0 - 1 + 1e-9), 1);
}

}  // namespace KESTRANE_UNITY_ID
