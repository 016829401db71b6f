/*
 * Pins down how a polygon's property slots behave: how an int, double or text slot converts to a
 * number or to text, what a fresh set of slots holds, and that copied models share no data. The
 * conversion table drives both converters over the same slots, so their answers can be compared
 * side by side.
 */
#include <gtest/gtest.h>

#include <string>

#include "survey/polygon/polygon_model.h"

using namespace kestrane;

TEST(PolyProp, ConvertsNumbersAndTextAndReportsWhatIsNoNumber)
{
    struct Case {
        PolyProp slot;
        bool intOk;
        int asInt;
        bool doubleOk;
        double asDouble;
    };
    // The two ok flags are separate because the converters can disagree: 1e20 is a valid double
    // but does not fit an int. Text passes through the same rounding, so "1,5" reads as 1.5 and
    // becomes the int 2.
    const Case cases[] = {
        {7, true, 7, true, 7.0},
        {2.5, true, 2, true, 2.5},   // halves to even, as every rounding of the program
        {-3.5, true, -4, true, -3.5},
        {std::string("12"), true, 12, true, 12.0},
        {std::string("1,5"), true, 2, true, 1.5}, // a decimal comma reads as a point
        {std::string("*"), false, 0, false, 0.0},
        {std::string(" "), false, 0, false, 0.0},
        {std::string(""), false, 0, false, 0.0},
        {std::string("12632257#0"), false, 0, false, 0.0},
        {1e20, false, 0, true, 1e20},
    };
    for (const Case &c : cases) {
        const auto i = PropToInt(c.slot);
        const auto d = PropToDouble(c.slot);
        // These asserts must come first, since the code below reads the value or the error
        // according to the expected flag.
        ASSERT_EQ(i.has_value(), c.intOk) << PropToText(c.slot);
        ASSERT_EQ(d.has_value(), c.doubleOk) << PropToText(c.slot);
        if (c.intOk) {
            EXPECT_EQ(*i, c.asInt);
        } else {
            EXPECT_FALSE(i.error().message.empty());
        }
        if (c.doubleOk) {
            EXPECT_EQ(*d, c.asDouble);
        }
    }
    EXPECT_NE(PropToInt(std::string("abc")).error().message.find("\"abc\""), std::string::npos);
}

TEST(PolyProp, TextOfASlot)
{
    EXPECT_EQ(PropToText(-1), "-1");
    EXPECT_EQ(PropToText(std::string(" ")), " ");
    EXPECT_EQ(PropToText(-123456789.0), "-123456789");
}

TEST(PolygonDefaults, StandardSlots)
{
    // Equality of slots compares the held type before the value, so PolyProp(0) and PolyProp(0.0)
    // differ and the int slots below must stay ints.
    const aaa s = PolygonDefaults{}.slots;
    EXPECT_EQ(s[0], PolyProp(-1));
    EXPECT_EQ(s[1], PolyProp(std::string("12632257#0")));
    EXPECT_EQ(s[4], PolyProp(0));
    EXPECT_EQ(s[7], PolyProp(std::string(" ")));
    EXPECT_EQ(s[8], PolyProp(3));
    for (int k : {5, 6, 9, 14, 15, 16, 17, 18, 19})
        EXPECT_EQ(s[k], PolyProp(std::string("*"))) << k;
    for (int k : {10, 11, 12, 13, 20, 21, 22, 23})
        EXPECT_EQ(s[k], PolyProp(0.0)) << k;
    // Inversion limits start unset: their magnitude is the missing value.
    for (int k = 24; k < kPolyPropCount; ++k) {
        ASSERT_TRUE(std::holds_alternative<double>(s[k]));
        EXPECT_EQ(std::abs(std::get<double>(s[k])), kMissing) << k;
    }
}

TEST(PolygonModelCopies, AreIndependent)
{
    AllSpolygon a{{Polygon{{0, 1, 2}, PolygonDefaults{}.slots}}};
    AllSpolygon b = CopyAllSpolygon(a);
    b[0][0].nodes[0] = 9;
    b[0][0].props[12] = 2.67;
    EXPECT_EQ(a[0][0].nodes[0], 0);
    EXPECT_EQ(a[0][0].props[12], PolyProp(0.0));

    lines l{line{{{1, 2}}, {3}, "top", "look"}};
    lines m = CopyLines(l);
    m[0].vertices[0].re = 5;
    EXPECT_EQ(l[0].vertices[0].re, 1);
}
