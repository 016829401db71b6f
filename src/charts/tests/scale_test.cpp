// Axis scales without widgets: the pseudo-logarithm, range adjustment, rounded limits, display
// offset and factor, and the choice of tick labels.

#include <gtest/gtest.h>

#include <cmath>

#include "charts/plot/axis.h"
#include "charts/plot/scale.h"
#include "numerics/arrays.h"
#include "numerics/number_text.h"

using namespace kestrane;
using namespace kestrane::plot;

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace KESTRANE_UNITY_ID {

// Labels 10 px wide and high: on a 1000-pixel axis every label of a short list fits.
LabelMetrics fixedMetrics()
{
    LabelMetrics m;
    m.height = 10;
    m.width = [](const QString &) { return 10.0; };
    return m;
}

std::vector<double> labelValues(const Axis &a)
{
    std::vector<double> v;
    for (const AxisLabel &l : a.labels(fixedMetrics()))
        v.push_back(l.value);
    return v;
}

QStringList labelTexts(const Axis &a, const LabelMetrics &m = fixedMetrics())
{
    QStringList t;
    for (const AxisLabel &l : a.labels(m))
        t << l.text;
    return t;
}

Axis logAxisOver(double lo, double hi)
{
    Axis a(AxisSide::Left);
    a.setPixelRange(0, 1000);
    a.setLogarithmic(true);
    a.adjustRange(std::make_pair(lo, hi), false);
    return a;
}

TEST(PseudoLog, InverseRestoresTheValue)
{
    for (const double a : {1.0 / 9, 1.0, 11.1111, 1e-4, 1e6}) {
        for (const double x : {0.0, 1e-9, -3.5, 7.25, -990.0, 2000.0, 1e12, -1e-300}) {
            const double back = AxisPseudoLogInv(a, AxisPseudoLog(a, x));
            EXPECT_NEAR(back, x, 1e-12 * std::max(1.0, std::fabs(x))) << "a=" << a << " x=" << x;
        }
    }
    EXPECT_EQ(AxisPseudoLogSign(0), 1);
    EXPECT_EQ(AxisPseudoLogSign(-1e-300), -1);
}

TEST(PseudoLog, MapsNinetyNineTimesTheScaleToTwoDecades)
{
    // a = 10: 990 = 10 * (10^2 - 1) lies two decades from zero.
    EXPECT_NEAR(AxisPseudoLog(10, 990), 2.0, 1e-14);
    EXPECT_NEAR(AxisPseudoLog(10, -990), -2.0, 1e-14);
    // a = 10^k / 9 puts 10^k one decade from zero.
    EXPECT_NEAR(AxisPseudoLog(100.0 / 9, 100), 1.0, 1e-14);
}

TEST(PseudoLog, LabelSteps)
{
    struct Case {
        double a, b, c, expected;
    };
    const double a9 = 1.0 / 9;
    const Case cases[] = {
        {a9, 0, -50, -100}, {a9, 1, -100, -10}, {a9, 1, -10, -1}, {a9, 1, -1, 0},
        {a9, 1, 0, 1},      {a9, 1, 1, 10},     {a9, -1, 10, 1},  {a9, -1, 1, 0},
        {a9, 0, 0.5, 1},    {a9, 0, 0.05, 0}, // 0.1 is below 6a = 0.667 in magnitude
        {100.0 / 9, 1, 100, 1000},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(AxisPseudoLogLabel(c.a, c.b, c.c), c.expected)
            << "a=" << c.a << " b=" << c.b << " c=" << c.c;
}

TEST(ScaleMap, InvertedAxisMapsBothWays)
{
    Axis a(AxisSide::Left);
    a.Inverted = true;
    a.setMinMax(0, 100);
    a.setPixelRange(20, 220); // a 200-pixel plot whose top is at 20
    EXPECT_DOUBLE_EQ(a.valueToPixel(25), 70);
    EXPECT_DOUBLE_EQ(a.pixelToValue(70), 25);
    a.Inverted = false;
    EXPECT_DOUBLE_EQ(a.valueToPixel(25), 170);
    EXPECT_DOUBLE_EQ(a.pixelToValue(170), 25);
}

TEST(ScaleMap, ValuesThatCannotBePlacedGoToTheMinimumPixel)
{
    ScaleMap m;
    m.kind = ScaleKind::Log;
    m.minimum = 1;
    m.maximum = 100;
    m.pixelOfMinimum = 300;
    m.pixelOfMaximum = 100;
    EXPECT_DOUBLE_EQ(m.valueToPixel(10), 200);
    EXPECT_DOUBLE_EQ(m.valueToPixel(kMissing), 300);
    EXPECT_DOUBLE_EQ(m.valueToPixel(std::nan("")), 300);
    EXPECT_DOUBLE_EQ(m.valueToPixel(-5), 300);
}

TEST(AxisRange, PseudoLogFromNegativeData)
{
    Axis a = logAxisOver(-50, 2000);
    EXPECT_TRUE(a.PseudoLogActive);
    EXPECT_NEAR(a.PseudoLogScale, 1.0 / 9, 1e-15);
    EXPECT_EQ(a.scaleKind(), ScaleKind::PseudoLog);
    const std::vector<double> expected = {-10, -1, 0, 1, 10, 100, 1000};
    EXPECT_EQ(labelValues(a), expected);

    a.Decades = 1;
    a.adjustRange(std::make_pair(-50.0, 2000.0), false);
    EXPECT_NEAR(a.PseudoLogScale, 100.0 / 9, 1e-12);
    EXPECT_EQ(labelValues(a), (std::vector<double>{0, 100, 1000}));

    a.adjustRange(std::make_pair(1.0, 2000.0), false);
    EXPECT_FALSE(a.PseudoLogActive);
    EXPECT_EQ(a.scaleKind(), ScaleKind::Log);
    EXPECT_EQ(labelValues(a), (std::vector<double>{1, 10, 100, 1000}));
}

TEST(AxisRange, PseudoLogScaleRules)
{
    {
        Axis a(AxisSide::Left);
        a.MinDecadeOn = true;
        a.MinDecadeValue = 0;
        a.setLogarithmic(true);
        a.adjustRange(std::make_pair(-200.0, 400.0), false);
        EXPECT_DOUBLE_EQ(a.MinDecadeValue, 4);
        EXPECT_NEAR(a.PseudoLogScale, 10.0 / 9, 1e-14);
    }
    {
        // All-negative data: a from the maximum's magnitude times 1e-5.
        Axis a = logAxisOver(-5000, -20);
        EXPECT_TRUE(a.PseudoLogActive);
        EXPECT_NEAR(a.PseudoLogScale, std::pow(10.0, -4) / 9, 1e-18);
    }
    {
        Axis a = logAxisOver(0, 0);
        EXPECT_TRUE(a.PseudoLogActive);
        EXPECT_DOUBLE_EQ(a.PseudoLogScale, 1.0);
    }
}

TEST(AxisRange, RoundedLimits)
{
    struct Case {
        const char *what;
        bool logarithmic;
        double increment;
        double lo, hi, roundedLo, roundedHi;
    };
    const Case cases[] = {
        {"linear step 0.5", false, 0.5, 0.3, 2.2, 0, 2.5},
        {"near-integer ratio", false, 0.5, 1.0000000000001, 2, 1, 2},
        {"linear without step", false, 0, 0.3, 2.2, 0.3, 2.2},
        {"pseudo-log", true, 0, -3, 250, -10, 1000},
        {"pseudo-log negative max", true, 0, -3000, -25, -10000, -10},
        {"log base 10", true, 0, 5, 700, 1, 1000},
        {"log equal limits", true, 0, 10, 10, 1, 100},
    };
    for (const Case &c : cases) {
        Axis a(AxisSide::Left);
        a.RoundedLimits = true;
        a.Increment = c.increment;
        a.Logarithmic = c.logarithmic;
        a.adjustRange(std::make_pair(c.lo, c.hi), false);
        EXPECT_NEAR(a.Minimum, c.roundedLo, 1e-12) << c.what;
        EXPECT_NEAR(a.Maximum, c.roundedHi, 1e-9) << c.what;
    }
}

TEST(AxisRange, LockedZoomedAndUserLimits)
{
    Axis a(AxisSide::Bottom);
    a.adjustRange(std::make_pair(1.0, 9.0), false);
    EXPECT_EQ(a.Minimum, 1);
    EXPECT_EQ(a.Maximum, 9);

    a.RangeLocked = true;
    a.adjustRange(std::make_pair(-5.0, 50.0), false);
    EXPECT_EQ(a.Minimum, 1);
    EXPECT_EQ(a.Maximum, 9);
    a.RangeLocked = false;

    a.adjustRange(std::make_pair(-5.0, 50.0), true); // zoomed: limits as they stand
    EXPECT_EQ(a.Minimum, 1);

    a.UseUserLimits = true;
    a.UserMinimum = -2;
    a.UserMaximum = 3;
    a.adjustRange(std::make_pair(-5.0, 50.0), false);
    EXPECT_EQ(a.Minimum, -2);
    EXPECT_EQ(a.Maximum, 3);

    a.UseUserLimits = false;
    a.setMinMax(10, 20); // fixed limits ignore the data
    a.adjustRange(std::make_pair(-5.0, 50.0), false);
    EXPECT_EQ(a.Minimum, 10);
    EXPECT_EQ(a.Maximum, 20);

    a.AutomaticMaximum = true; // only the maximum follows the data
    a.adjustRange(std::make_pair(-5.0, 50.0), false);
    EXPECT_EQ(a.Minimum, 10);
    EXPECT_EQ(a.Maximum, 50);
}

TEST(AxisLabels, DisplayFactorAndOffset)
{
    Axis a(AxisSide::Left);
    a.setPixelRange(0, 400);
    a.setMinMax(0, 100);
    a.DisplayFactor = -1;
    const QStringList texts = labelTexts(a, [] {
        LabelMetrics m;
        m.height = 60; // room for six labels at most: steps of 20
        m.width = [](const QString &) { return 20.0; };
        return m;
    }());
    EXPECT_EQ(texts, (QStringList{"0", "-20", "-40", "-60", "-80", "-100"}));
    EXPECT_DOUBLE_EQ(a.displayValue(100), -100);
    EXPECT_DOUBLE_EQ(a.valueFromDisplay(-100), 100);

    // Metres shown as kilometres: labels stepped for the range 0..5.
    a.DisplayFactor = 0.001;
    a.setMinMax(0, 5000);
    const auto labels = a.labels(fixedMetrics());
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().text, "0");
    EXPECT_EQ(labels.back().text, "5");
    EXPECT_DOUBLE_EQ(labels.back().value, 5000);
    EXPECT_EQ(labels[1].text, "0.2");

    // An offset shifts the labels to round displayed values.
    a.DisplayFactor = 1;
    a.DisplayOffset = 0.5;
    a.setMinMax(0, 10);
    const auto shifted = a.labels(fixedMetrics());
    ASSERT_FALSE(shifted.empty());
    EXPECT_DOUBLE_EQ(shifted.front().value, -0.5 + 0.5 * std::ceil(1.0)); // shown 1, value 0.5
    EXPECT_EQ(shifted.front().text, "0.5");
}

TEST(AxisLabels, NegativeFactorOnLogAxisKeepsValues)
{
    Axis a = logAxisOver(1, 1000);
    a.DisplayFactor = -2;
    a.DisplayOffset = 7; // not used on a logarithmic axis
    const auto labels = a.labels(fixedMetrics());
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[3].value, 1000);
    EXPECT_EQ(labels[3].text, "-2000");
}

TEST(AxisLabels, ZeroReadsAsZero)
{
    Axis a(AxisSide::Left);
    a.LabelFormatter = [](double v) { return QString::number(v, 'f', 2); };
    EXPECT_EQ(a.labelText(-0.0), "0");
    EXPECT_EQ(a.labelText(0.0), "0");
    EXPECT_EQ(a.labelText(1.5), "1.50");
}

TEST(AxisLabels, DegenerateAxesGiveFewLabels)
{
    Axis a(AxisSide::Left);
    a.setPixelRange(0, 0);
    a.setMinMax(0, 1);
    EXPECT_TRUE(a.labels(fixedMetrics()).empty());
    a.setPixelRange(0, 100);
    a.setMinMax(5, 5); // one value: widened, not divided by zero
    EXPECT_FALSE(a.labels(fixedMetrics()).empty());
    a.setMinMax(0, 1e300);
    EXPECT_LE(a.labels(fixedMetrics()).size(), 11u);
    a.LogarithmicBase = 1; // a base that would never advance is read as 10
    a.setLogarithmic(true);
    a.setMinMax(1, 1e6);
    a.AdjustRange();
    EXPECT_EQ(a.labels(fixedMetrics()).size(), 7u);
}

TEST(AxisLabels, MinorTicks)
{
    Axis a(AxisSide::Left);
    a.setPixelRange(0, 1000);
    a.setMinMax(1, 100);
    a.setLogarithmic(true);
    const auto labels = a.labels(fixedMetrics());
    const auto minor = a.minorTickValues(labels);
    // Eight ticks in each of the two decades: 2..9 and 20..90.
    ASSERT_EQ(minor.size(), 16u);
    EXPECT_DOUBLE_EQ(minor[0], 2);
    EXPECT_DOUBLE_EQ(minor[15], 90);
}

TEST(FormatNumber, Patterns)
{
    struct Case {
        double v;
        const char *pattern, *text;
    };
    const Case cases[] = {
        {1234.5678, "##0.###", "1234.568"}, {1234.5, "#,##0.###", "1,234.5"},
        {-1234567, "#,##0", "-1,234,567"},  {2, "0.00", "2.00"},
        {0.1, "##0.###", "0.1"},            {1e-7, "##0.###", "0"},
        {12345, "0.0E+0", "1.2E+04"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(c.v, c.pattern), c.text) << c.v << " " << c.pattern;
}

TEST(AxisLimits, ArrowStepsOnEveryScale)
{
    {
        Axis a(AxisSide::Left);
        a.setMinMax(0, 100);
        EXPECT_TRUE(a.stepLimit(false, true));
        EXPECT_DOUBLE_EQ(a.Minimum, 10);
        EXPECT_FALSE(a.AutomaticMinimum);
        EXPECT_TRUE(a.stepLimit(true, true));
        EXPECT_DOUBLE_EQ(a.Maximum, 109);
    }
    {
        // Rounded logarithmic axis: one decade a step, the minimum stops at the maximum.
        Axis a(AxisSide::Left);
        a.setAutomatic(true);
        a.RoundedLimits = true;
        a.setLogarithmic(true);
        a.adjustRange(std::make_pair(1.0, 100.0), false);
        EXPECT_TRUE(a.stepLimit(false, true));
        EXPECT_NEAR(a.Minimum, 10, 1e-12);
        EXPECT_FALSE(a.Automatic);
        EXPECT_TRUE(a.AutomaticMaximum); // the other limit keeps following the data
        EXPECT_TRUE(a.stepLimit(false, true));
        EXPECT_NEAR(a.Minimum, 100, 1e-9);
        EXPECT_FALSE(a.stepLimit(false, true));
        EXPECT_TRUE(a.stepLimit(true, true));
        EXPECT_NEAR(a.Maximum, 1000, 1e-9);
    }
    {
        // Plain logarithmic axis: a tenth of the range in log10 units.
        Axis a(AxisSide::Left);
        a.setMinMax(1, 1e10);
        a.setLogarithmic(true);
        ASSERT_FALSE(a.PseudoLogActive);
        EXPECT_TRUE(a.stepLimit(true, false));
        EXPECT_NEAR(a.Maximum, 1e9, 1e-3);
    }
    {
        // Pseudo-logarithmic axis: steps in its own units.
        Axis a(AxisSide::Left);
        a.setMinMax(-1000, 1000);
        a.setLogarithmic(true);
        ASSERT_TRUE(a.PseudoLogActive);
        const double s = a.PseudoLogScale;
        const double lo = AxisPseudoLog(s, -1000);
        const double hi = AxisPseudoLog(s, 1000);
        EXPECT_TRUE(a.stepLimit(false, false));
        EXPECT_NEAR(a.Minimum, AxisPseudoLogInv(s, lo - 0.1 * (hi - lo)), 1e-6);
    }
}

TEST(AxisLabels, NarrowRangeFarFromZero)
{
    // A range of 1e-9 around 1e6: steps far below the spacing of doubles there.
    Axis a(AxisSide::Left);
    a.setPixelRange(0, 500);
    a.setMinMax(1e6, 1e6 + 1e-9);
    const auto labels = a.labels(fixedMetrics());
    EXPECT_LE(labels.size(), 60u);
}

// The progress plot's value axis ("##0.###", rounded decades): decades the format can show keep
// it, smaller ones read as powers of ten instead of all reading "0".
TEST(AxisLabels, LogDecadesBelowTheFormatReadAsPowersOfTen)
{
    Axis a(AxisSide::Left);
    a.setPixelRange(0, 1000);
    a.LogFormatReset = true;
    a.RoundedLimits = true;
    a.setLogarithmic(true);
    a.adjustRange(std::make_pair(3e-7, 25.0), false);
    EXPECT_EQ(labelTexts(a), (QStringList {"1E-7", "1E-6", "1E-5", "1E-4", "0.001", "0.01", "0.1",
                                           "1", "10", "100"}));

    struct Case {
        double shown;
        const char *text;
    };
    const Case cases[] = {
        {0.0015, "0.002"},   // the format shows it: kept
        {0.0004, "4E-4"},    // the format would print "0"
        {-0.00025, "-2.5E-4"},
        {9.996e-5, "1E-4"},  // the mantissa rounds up to the next power
        {1e-300, "1E-300"},
        {0.0, "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(a.labelText(c.shown), c.text) << c.shown;

    // A linear axis keeps reading values too small for its format as "0".
    Axis linear(AxisSide::Left);
    EXPECT_EQ(linear.labelText(0.0004), "0");
}

// Tick labels read as the values they stand at, within a tenth of the step (linear) or a
// hundredth of the value (logarithmic): no non-zero tick reads "0", no two ticks read alike, and
// a logarithmic range without a whole decade still gets its ticks.
TEST(AxisLabels, TicksReadAsTheirValues)
{
    struct Case {
        const char *what;
        bool logarithmic;
        double lo, hi;
        std::size_t atLeast; // ticks
    };
    const Case cases[] = {
        {"linear, steps below the format's decimals", false, 0, 4e-5, 3},
        {"linear, steps of a ten-thousandth", false, 0.0021, 0.0029, 3},
        {"linear, whole steps keep the format", false, 0, 100, 3},
        {"log, decades", true, 1e-6, 300, 6},
        {"log, no decade inside", true, 2, 8, 2},
        {"log, inside one mantissa step", true, 0.0021, 0.0029, 2},
        {"log, tiny and inside one decade", true, 2.1e-6, 2.9e-6, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Axis a(AxisSide::Left);
        a.setPixelRange(0, 400);
        if (c.logarithmic)
            a.setLogarithmic(true);
        a.setMinMax(c.lo, c.hi);
        a.AdjustRange();
        // Label texts as a paint measures them.
        LabelMetrics m;
        m.height = 14;
        m.width = [](const QString &t) { return 7.0 * t.size(); };
        const auto labels = a.labels(m);
        ASSERT_GE(labels.size(), c.atLeast);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const AxisLabel &l = labels[i];
            SCOPED_TRACE(l.text.toStdString());
            const double read = StrToValue(l.text.toStdString());
            const double step = labels.size() > 1 ? std::fabs(labels[1].value - labels[0].value) : 1;
            EXPECT_LE(std::fabs(read - l.value), c.logarithmic ? 0.01 * l.value : 0.1 * step);
            if (l.value != 0) {
                EXPECT_NE(l.text, "0");
            }
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_NE(l.text, labels[j].text);
        }
    }
    // A whole-number axis keeps its format's texts.
    Axis a(AxisSide::Left);
    a.setPixelRange(0, 400);
    a.setMinMax(0, 100);
    const QStringList whole = labelTexts(a);
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_EQ(whole.front(), "0");
    EXPECT_EQ(whole.back(), "100");
}

// Values printed beside points keep their significant digits where the pattern has too few
// decimals for them.
TEST(AxisLabels, ValueTextKeepsSignificantDigits)
{
    struct Case {
        double v;
        const char *text;
    };
    const Case cases[] = {
        {265.117, "265.117"}, {0.004, "0.004"}, {3.2e-5, "3.2E-5"}, {1.1e-6, "1.1E-6"}, {0, "0"},
        {0.0015, "0.0015"}, {-0.00127, "-0.00127"}, {0.1234, "0.123"}, {-250, "-250"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(valueText(c.v, QStringLiteral("##0.###")), c.text) << c.v;
}

}  // namespace KESTRANE_UNITY_ID
