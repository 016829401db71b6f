/*
 * Pins the conversions between numbers and text: single values, whole lines, display and exact
 * forms, axis labels, tick positions and a fixed-width extended form. Most tests walk a table of
 * cases and name the failing input in the message. kMissing links the two directions: StrToValue
 * returns it for text it rejects, and ValueToStr and ValueToExactStr write it as "*". The line
 * parsers drop words that are not numbers instead of reporting them. The locale test alone touches
 * process-wide state and therefore saves and restores it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <numbers>

#include "numerics/number_text.h"

using namespace kestrane;

TEST(StrToValue, Syntax)
{
    struct Case {
        const char *text;
        double value;
    };
    // Comma and point both serve as the decimal sign, but only one may appear. A leading blank is
    // skipped, a leading tab or trailing blank is not. A point or exponent without digits before
    // it reads as 0, while a bare sign or an exponent without digits is rejected. Overflow (1e999)
    // gives kMissing, underflow (1e-999) gives 0.
    const Case cases[] = {
        {"12,5", 12.5},   {"1,2,3", kMissing}, {"", kMissing},     {"-", kMissing},
        {"+", kMissing},  {"abc", kMissing},   {"7 ", kMissing},   {" 7", 7},
        {".", 0},         {"e5", 0},           {"-.", 0},          {"1e3", 1000},
        {"-2.5E-1", -0.25}, {"+4", 4},         {"5.", 5},          {".25", 0.25},
        {"1e", kMissing}, {"\t7", kMissing},   {"1e+2", 100},      {"1e999", kMissing},
        {"1e-999", 0},    {"0x10", kMissing},  {"inf", kMissing},  {"nan", kMissing},
        {"3,", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrToValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(StrToValue, Bounds)
{
    struct Case {
        const char *text;
        bool inclusive;
        double lo, hi, value;
    };
    // Without inclusive, a value on a bound is rejected: 5 in 0..5, 1 in 1..10. With it, none of
    // these numbers is turned away, not even -1 against 0..5. Equal bounds leave 3 as it is.
    const Case cases[] = {
        {"5", false, 0, 5, kMissing}, {"5", true, 0, 5, 5},       {"-1", true, 0, 5, -1},
        {"3", false, 5, 5, 3},        {"0.5", false, 1, 10, kMissing}, {"1", true, 1, 10, 1},
        {"1", false, 1, 10, kMissing}, {"11", true, 1, 0, 11},    {"abc", true, 0, 5, kMissing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrToValue(c.text, c.inclusive, c.lo, c.hi), c.value)
            << c.text << " " << c.inclusive << " " << c.lo << " " << c.hi;
}

TEST(StrToValue, IgnoresTheCLocale)
{
    const char *old = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the string behind the returned pointer, so the name is
    // copied before switching.
    const std::string saved = old ? old : "C";
    // Each call both tries a locale and switches to it; the chain stops at the first that works.
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8") && !std::setlocale(LC_ALL, "ru_RU.CP1251") &&
        !std::setlocale(LC_ALL, "de_DE.UTF-8"))
        FAIL() << "no locale with a decimal comma is installed (scripts/setup.sh installs locales-all)";
    // Unless the comma is really in force, the checks below would pass without proving anything.
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    EXPECT_EQ(StrToValue("1.5"), 1.5);
    EXPECT_EQ(ParseDoubleLine("1.5 2,25"), (arofdoubleM{1.5, 2.25}));
    // The locale belongs to the whole process; tests that run afterwards would inherit the decimal
    // comma.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(ValueToStr, Forms)
{
    struct Case {
        double value;
        int decimals;
        bool relative;
        const char *text;
    };
    // Whole values lose their decimals. In relative mode the count of decimals follows the
    // magnitude: asked for 2, 0.0123 gets four and 3.14159 three. 2.675 prints as 2.67 because the
    // nearest double lies just below it.
    const Case cases[] = {
        {kMissing, 2, false, "*"}, {2.0, 3, false, "2"},      {-15.0, 2, false, "-15"},
        {2.5, 2, false, "2.50"},   {0.0123, 2, true, "0.0123"}, {3.14159, 2, true, "3.142"},
        {0.0, 2, true, "0"},       {-0.5, 0, true, "-0.5"},   {2.675, 2, false, "2.67"},
        {1e20, 2, false, "100000000000000000000.00"}, // beyond 64-bit integers: fixed point
    };
    for (const auto &c : cases)
        EXPECT_EQ(ValueToStr(c.value, c.decimals, c.relative), c.text) << c.value;
}

TEST(ValueToStr, FixedVariantHasNoSpecialCases)
{
    // Here the marker is printed as the plain number it is, and whole values keep their zeros.
    EXPECT_EQ(ValueToStrFixed(kMissing, 1), "123456789.0");
    EXPECT_EQ(ValueToStrFixed(2.0, 3), "2.000");
    EXPECT_EQ(ValueToStrFixed(0.0, 2, true), "0.000");
    EXPECT_EQ(ValueToStrFixed(0.0123, 2, true), "0.0123");
}

TEST(ValueToExactStr, ReadsBackBitForBit)
{
    // Readings of a survey table and the ends of the double range: each text is as short as the
    // value allows and StrToValue gives the same double back.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.0382, "0.0382"},   {0.1028, "0.1028"},         {0.5989, "0.5989"},
        {12345.678, "12345.678"}, {-0.00012, "-0.00012"}, {6100000.25, "6100000.25"},
        {-45.17, "-45.17"},   {181.66, "181.66"},         {2.0, "2"},
        {500000.0, "500000"}, {-1e14, "-100000000000000"}, {1e15, "1e+15"},
        {0.0, "0"},           {1e-7, "1e-07"},            {kMissing, "*"},
    };
    // The table straddles the switch to exponent form: -1e14 is written out, 1e15 is not.
    for (const auto &c : cases) {
        EXPECT_EQ(ValueToExactStr(c.value), c.text) << c.text;
        if (!isMissing(c.value)) {
            EXPECT_EQ(StrToValue(ValueToExactStr(c.value)), c.value) << c.text;
        }
    }
    // The neighbours of the missing value are values, and values with all 17 digits survive.
    for (double v : {std::nextafter(kMissing, 0.0), std::nextafter(kMissing, 1e300), 0.1 + 0.2,
                     1.0 / 3.0, -std::numbers::pi * 1e5, 1e300}) {
        const std::string t = ValueToExactStr(v);
        // These neighbours lie one representable step from the marker, so a comparison with a
        // tolerance would turn them into "*".
        EXPECT_NE(t, "*");
        EXPECT_EQ(StrToValue(t), v) << t;
    }
}

TEST(ArrayToStr, PrefixAndBlanks)
{
    EXPECT_EQ(DoubleArrayToStr({1, 2.5}, "x ", 1), "x 1 2.5");
    EXPECT_EQ(IntArrayToStr({}, "pre"), "pre");
    EXPECT_EQ(IntArrayToStr({3, -4}, ""), "3 -4");
    EXPECT_EQ(DoubleArrayToStr({kMissing}, "", 2), "*");
    EXPECT_EQ(ComplexArrayToStr({{1, 0.5}, {2, 3}}, "c=", 1), "c=1 0.5 2 3");
}

TEST(ParseLine, DoubleSkipsNonNumbers)
{
    EXPECT_EQ(ParseDoubleLine("1 2,5 x 3", 0), (arofdoubleM{1, 2.5, 3}));
    EXPECT_EQ(ParseDoubleLine("1 2,5 x 3", 1), (arofdoubleM{2.5, 3}));
    // The second argument counts words to skip, numbers or not: three skips "1", "2,5" and "x".
    // Skipping past the end, as in the last check, gives an empty list.
    EXPECT_EQ(ParseDoubleLine("1 2,5 x 3", 3), (arofdoubleM{3}));
    EXPECT_EQ(ParseDoubleLine("1 . 2", 0), (arofdoubleM{1, 2}));
    EXPECT_EQ(ParseDoubleLine("1 , 2", 0), (arofdoubleM{1, 2}));
    EXPECT_EQ(ParseDoubleLine("\t 4\t\t5  ", 0), (arofdoubleM{4, 5}));
    EXPECT_EQ(ParseDoubleLine("1 2", 5), (arofdoubleM{}));
}

TEST(ParseLine, IntRoundsHalfEvenAndKeepsLonePoint)
{
    // A lone point counts as 0 here, whereas ParseDoubleLine drops it.
    EXPECT_EQ(ParseIntLine("1 . 2", 0), (arofintM{1, 0, 2}));
    EXPECT_EQ(ParseIntLine("2.5 3.5", 0), (arofintM{2, 4}));
    EXPECT_EQ(ParseIntLine("-7 x 1e2", 0), (arofintM{-7, 100}));
}

TEST(ParseLine, WordsAndPairs)
{
    EXPECT_EQ(ParseWordLine("a\tb  c  ", 1), (arofstrM{"b", "c"}));
    EXPECT_TRUE(ParseWordLine("   ", 0).empty());
    // Numbers are taken two at a time; the fifth has no partner and is dropped.
    EXPECT_EQ(ParseComplexLine("1 2 3 4 5", 0), (arofcomplexM{{1, 2}, {3, 4}}));
}

TEST(AxisLabelText, Cases)
{
    struct Case {
        arofdoubleM values;
        int index;
        double scale;
        const char *text;
    };
    // Trimming removes zeros after the point but can leave the point itself, as in "1.". A label
    // without a point is not trimmed, so 20 keeps its zero.
    const Case cases[] = {
        {{0.5, 1.0, 1.5}, 1, 1.0, "1."},
        {{0, 2}, 0, 10, "0"},
        {{20, 30}, 0, 1.0, "20"},
        {{0.25, 0.5}, 0, 1.0, "0.2"},    // d = 1 from the 0.25 step: "0.2" (fixed rounding)
        {{0.1, 0.2, 0.3}, 2, 1.0, "0.3"}, // nothing to trim
        {{0.0000015}, 0, 1.0, "0.000"},     // one value: d = min(6, 5), then two zeros trimmed
        {{0.0000015, 0.0000035}, 0, 1.0, "1.500000^-6"}, // 8 characters: exponent form
        {{1234.5}, 0, 1.0, "1234"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AxisLabelText(c.values, c.index, c.scale), c.text) << c.values[c.index];
}

TEST(MakeTickValues, Cases)
{
    // Both ends are left out: 16 divisions of 0..16 give the 15 inner positions 1 to 15.
    const auto t = MakeTickValues(300, 16, 12, 0, 16, false);
    ASSERT_EQ(t.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_DOUBLE_EQ(t[i], i + 1);

    // A single division has no inner position, so the upper end is returned.
    const auto one = MakeTickValues(100, 1, 12, 0, 7, false);
    EXPECT_EQ(one, (arofdoubleM{7}));

    // A short bar: labels need 2*12*15/60 = 6 divisions each.
    const auto sparse = MakeTickValues(60, 16, 12, 0, 16, false);
    EXPECT_EQ(sparse, (arofdoubleM{3, 9, 15}));

    // On the logarithmic scale, four divisions of 1..10000 are one decade each, leaving 10, 100
    // and 1000.
    const auto lg = MakeTickValues(300, 4, 12, 1, 10000, true);
    ASSERT_EQ(lg.size(), 3u);
    EXPECT_NEAR(lg[0], 10, 1e-9);
    EXPECT_NEAR(lg[2], 1000, 1e-9);
}

TEST(ExtendedToStr, TwentyThreeCharacterForm)
{
    struct Case {
        long double value;
        const char *text;
    };
    const Case cases[] = {
        {20, " 2.00000000000000E+0001"},
        {0, " 0.00000000000000E+0000"},
        {-0.5, "-5.00000000000000E-0001"},
        {100, " 1.00000000000000E+0002"},
        {8, " 8.00000000000000E+0000"},
        {125, " 1.25000000000000E+0002"},
        {-0.001L, "-1.00000000000000E-0003"},
        {1e300L, " 1.00000000000000E+0300"},
        {1.5e-300L, " 1.50000000000000E-0300"},
        {1e4000L, " 1.00000000000000E+4000"}, // beyond a double: the extended range
        // Rounded at the 15th digit, carrying into the exponent.
        {9.999999999999999L, " 1.00000000000000E+0001"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExtendedToStr(c.value), c.text);
        // Sign or blank, digit, point, 14 decimals, E, exponent sign and four exponent digits:
        // 1+1+1+14+1+1+4 = 23.
        EXPECT_EQ(ExtendedToStr(c.value).size(), 23u);
    }
}
