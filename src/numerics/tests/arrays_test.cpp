/*
 * Checks the array helpers: rounding, the missing-value marker, copying, filling, inserting,
 * deleting, swapping, logarithms and complex packing. Each test calls the helpers on small literal
 * arrays and compares whole results, with empty and uneven rows included where shape matters.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "numerics/arrays.h"

using namespace kestrane;

TEST(RoundHalfEven, HalvesGoToEven)
{
    struct Case {
        double in, out;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The last input is the double
    // just below 0.5: adding 0.5 and taking the floor would wrongly give 1.
    const Case cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {-2.5, -2},  {3.5, 4},
                          {-0.5, -0}, {2.4, 2},   {2.6, 3},    {-2.6, -3},  {1e15 + 0.5, 1e15},
                          {7.0, 7},   {-7.0, -7}, {0.49999999999999994, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
    EXPECT_EQ(roundToInt(-3.5), -4);
}

TEST(Missing, ComparedExactly)
{
    EXPECT_TRUE(isMissing(123456789.0));
    // Doubles near this value lie about 1.5e-8 apart, so adding 1e-7 produces a different number.
    EXPECT_FALSE(isMissing(123456789.0 + 1e-7));
    EXPECT_TRUE(isValid(0.0));
}

TEST(Copy, IsIndependentAndKeepsRowLengths)
{
    EXPECT_TRUE(CopyDoubleArray({}).empty());
    ararofdoubleM a{{1, 2, 3}, {}, {4}};
    auto b = CopyDouble2D(a);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].size(), 3u);
    EXPECT_EQ(b[1].size(), 0u);
    EXPECT_EQ(b[2].size(), 1u);
    // Writing to the copy must leave the original row unchanged.
    b[0][0] = 99;
    EXPECT_EQ(a[0][0], 1);

    arofdoubleM x{1, 2};
    arofdoubleM &shared = x; // two owners of one array hold a reference
    shared[0] = 5;
    EXPECT_EQ(x[0], 5);
}

TEST(Fill, InPlaceLengthUnchanged)
{
    arofdoubleM empty;
    FillDouble(empty, 1.0);
    EXPECT_TRUE(empty.empty());
    arofdoubleM two{1, 2};
    FillDouble(two, kMissing);
    // Comparing the whole vector checks its length as well as its values.
    EXPECT_EQ(two, (arofdoubleM{kMissing, kMissing}));
    ararofintM g{{1, 2}, {3}};
    FillInt2D(g, 7);
    EXPECT_EQ(g, (ararofintM{{7, 7}, {7}}));
    arararofdoubleM cube{{{1}, {2, 3}}};
    FillDouble3D(cube, 0.5);
    EXPECT_EQ(cube[0][1][1], 0.5);
}

TEST(Insert, IntSentinelAndClamping)
{
    struct Case {
        arofintM src;
        int index, value;
        arofintM out;
    };
    // The value 123456 asks for a duplicate of the element at the index. Index 7 is clamped to the
    // end, where an ordinary value is appended; there the sentinel has no element to duplicate and
    // gives 0.
    const Case cases[] = {
        {{1, 2, 3}, 1, 123456, {1, 2, 2, 3}},
        {{1, 2, 3}, 7, 9, {1, 2, 3, 9}},
        {{1, 2, 3}, 7, 123456, {1, 2, 3, 0}},
        {{1, 2, 3}, 0, 5, {5, 1, 2, 3}},
        {{}, 0, 4, {4}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InsertInt(c.src, c.index, c.value), c.out);
}

TEST(Insert, DoubleDuplicatesOnMissing)
{
    EXPECT_EQ(InsertDouble({1.0, 2.0}, 0, kMissing), (arofdoubleM{1.0, 1.0, 2.0}));
    EXPECT_EQ(InsertDouble({1.0, 2.0}, 2, 5.0), (arofdoubleM{1.0, 2.0, 5.0}));
    // Index 2 is one past the last element, so there is nothing to duplicate and 0.0 is inserted.
    EXPECT_EQ(InsertDouble({1.0, 2.0}, 2, kMissing), (arofdoubleM{1.0, 2.0, 0.0}));
    const arofdoubleM src{1.0, 2.0};
    (void)InsertDouble(src, 1, 3.0);
    EXPECT_EQ(src, (arofdoubleM{1.0, 2.0})); // the source is untouched
}

TEST(Delete, ClampsIndexToLast)
{
    // Index 9 is clamped to 2, which removes the 3.0.
    EXPECT_EQ(DeleteDouble({1.0, 2.0, 3.0}, 9), (arofdoubleM{1.0, 2.0}));
    EXPECT_EQ(DeleteInt({4, 5, 6}, 0), (arofintM{5, 6}));
    EXPECT_EQ(DeleteBool({true, false}, 1), (arofboolM{true}));
    EXPECT_EQ(DeleteComplex({{1, 2}, {3, 4}}, 0), (arofcomplexM{{3, 4}}));
}

TEST(Swap, ExchangesValues)
{
    double a = 1, b = 2;
    SwapDouble(a, b);
    EXPECT_EQ(a, 2);
    complexM p{1, 2}, q{3, 4};
    SwapComplex(p, q);
    EXPECT_EQ(p, (complexM{3, 4}));
}

TEST(ElementWise, LnAndExpAreInverse)
{
    const arofdoubleM a{0.5, 1.0, 20.0};
    const auto back = ExpArray(LnArray(a));
    // The tolerance is relative: for 20.0 it is 2e-13.
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(back[i], a[i], 1e-14 * a[i]);
    const auto g = LnArray2D({{1.0}, {}, {std::exp(2.0), 1.0}});
    EXPECT_EQ(g[1].size(), 0u);
    EXPECT_DOUBLE_EQ(g[2][0], 2.0);
    EXPECT_EQ(ExpArray2D({{0.0}})[0][0], 1.0);
}

TEST(Packing, PairsDropOddLast)
{
    const auto c = DoublesToComplex({1, 2, 3, 4, 5});
    // Five numbers make two pairs and the 5 is dropped, so unpacking returns only four.
    EXPECT_EQ(c, (arofcomplexM{{1, 2}, {3, 4}}));
    EXPECT_EQ(ComplexToDoubles(c), (arofdoubleM{1, 2, 3, 4}));
    EXPECT_TRUE(DoublesToComplex({1}).empty());
}
