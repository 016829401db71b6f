// Settings texts of the drawing objects, axes and series: exact texts, round trips, and what a
// reader leaves alone.

#include <gtest/gtest.h>

#include "charts/settings_text.h"

using namespace kestrane;
using namespace kestrane::plot;

// Checks the strings that pens, fonts, brushes, axes and series are saved as. A writer joins an
// object's settings with a separator character, and a reader splits such a string and applies the
// items to an existing object. Many tests write the object again after reading, so that equal
// strings stand for equal settings; others damage or shorten a string to see what the reader still
// changes. Blanks inside names and captions are written as asterisks, because splitting works on
// blanks. PrintTo, which shows QString values in failure messages, is defined with the scale
// tests, so both files belong in one test program.
void PrintTo(const QString &s, std::ostream *os);

namespace KESTRANE_UNITY_ID {

// Counts the items left after splitting, not the separators. An empty item vanishes, so an axis of
// a chart gives 56 items with a caption and 55 without one.
int itemCount(const QString &text)
{
    return int(SplitToStrs(ReplaceByBlank(text, QLatin1Char('~'))).size());
}

// An axis whose settings all differ from the defaults.
void customise(Axis &a)
{
    a.setAutomatic(false);
    a.pen.width = 2;
    a.pen.color = kColorBlue;
    a.gridPen.style = PenStyle::Dash;
    a.GridCentered = true;
    a.Inverted = true;
    a.Labels = false;
    a.LabelsAlign = LabelAlign::Opposite;
    a.LabelsAngle = 90;
    a.LabelsExponent = true;
    a.labelsFont.name = QStringLiteral("Courier New");
    a.labelsFont.bold = true;
    a.labelsFont.size = 11;
    a.LabelsMultiLine = true;
    a.LabelsOnAxis = false;
    a.LabelsSeparation = 25;
    a.LabelsSize = 40;
    a.LabelStyle = AxisLabelStyle::Mark;
    a.MaximumOffset = 3;
    a.MinimumOffset = 4;
    a.minorGridPen.visible = true;
    a.MinorTickCount = 5;
    a.MinorTickLength = 3;
    a.minorTicksPen.color = kColorRed;
    a.StartPosition = 3;
    a.EndPosition = 97;
    a.PositionPercent = 2;
    a.PositionUnits = PositionUnits::Pixels;
    a.RoundFirstLabel = false;
    a.TickInnerLength = 2;
    a.TickLength = 6;
    a.ticksPen.width = 2;
    a.innerTicksPen.style = PenStyle::Dot;
    a.TickOnLabelsOnly = false;
    a.titleAngle = 270;
    a.titleFont.italic = true;
    a.titleVisible = false;
    a.TitleSize = 18;
    a.Decades = 4;
    a.RoundedLimits = true;
    a.MinDecadeOn = true;
    a.MinDecadeValue = 0.0025;
    a.LogarithmicBase = 2;
    a.Increment = 0.5;
    // The limits are assigned directly, not through setMinMax, and their values make the text
    // carry a sign, a decimal part and an exponent (1E-7). Logarithmic is not set here, because
    // reading it also computes the pseudo-logarithm; a separate test covers that.
    a.Minimum = -12.5;
    a.Maximum = 1e-7;
    a.LogFormatReset = true;
    a.UseUserLimits = true;
    a.DrawRuler = true;
}

TEST(SettingsText, Split)
{
    // Halves round to the even neighbour: 1.5 and 2.5 both give 2, 3.5 gives 4 and -0.5 gives 0. A
    // comma counts as a decimal point, so "1,5" gives 2 as well. "abc" adds no element, which
    // leaves six results from seven pieces.
    EXPECT_EQ(SplitToInts(QStringLiteral("1.5 2.5 3.5 1,5 abc -0.5 7")),
              (TEEarofint{2, 2, 4, 2, 0, 7}));
    // Every piece counts toward the skip, numeric or not.
    EXPECT_EQ(SplitToInts(QStringLiteral("a 1 2 3"), 2), (TEEarofint{2, 3}));
    // Cut to 32 bits, not clamped.
    EXPECT_EQ(SplitToInts(QStringLiteral("4294967297")), (TEEarofint{1}));
    // Runs of blanks and empty items vanish: items after them move forward.
    EXPECT_EQ(SplitToStrs(ReplaceByBlank(QStringLiteral("a~~b~ c\t~"), QLatin1Char('~'))),
              (TEEarofstr{"a", "b", "c"}));
    EXPECT_EQ(SplitToStrs(QStringLiteral("a b c"), 1), (TEEarofstr{"b", "c"}));
}

TEST(SettingsText, GeneralRealForm)
{
    struct Case {
        double v;
        const char *text;
    };
    // Numbers carry up to 15 significant digits. The exponent form starts at 1e15 on the large
    // side, so a 15-digit whole number is still written out; on the small side 0.00001 is written
    // out and 1e-6 is not. The exponent has no plus sign and no padding.
    const Case cases[] = {
        {0, "0"},           {1, "1"},         {-2.5, "-2.5"},
        {0.01, "0.01"},     {1e-6, "1E-6"},   {0.00001, "0.00001"},
        {1.0 / 9, "0.111111111111111"},       {123456789, "123456789"},
        {1e15, "1E15"},     {123456789012345, "123456789012345"},
        {-3.25e-8, "-3.25E-8"},               {100, "100"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToStrGeneral(c.v), c.text) << c.v;
}

TEST(SettingsText, DefaultPen)
{
    EXPECT_EQ(PenToStr(Pen{}), "0&0&0&1&0&4&1");
    Pen p;
    p.color = 255;
    p.smallDots = true;
    p.endStyle = PenEndStyle::Flat;
    p.visible = false;
    p.style = PenStyle::DashDot;
    p.mode = PenMode::Xor;
    p.width = 3;
    const QString text = PenToStr(p);
    // Booleans are written as 1 or 0 and enumerations as their numbers: the second item is
    // smallDots, the third is 2 for Flat, the fourth is 0 for the hidden pen, and 14 stands for
    // Xor.
    EXPECT_EQ(text, "255&1&2&0&3&14&3");
    Pen back;
    ASSERT_TRUE(StrToPen(text, back));
    EXPECT_EQ(back, p);
    Pen untouched;
    // A pen text with three of its seven items is refused and leaves the pen as it was. The axis
    // and series readers differ: for a text cut short they return success and apply nothing.
    EXPECT_FALSE(StrToPen(QStringLiteral("255&1&2"), untouched));
    EXPECT_EQ(untouched, Pen{});
}

TEST(SettingsText, FontNameAndReservedItem)
{
    Font f;
    f.name = QStringLiteral("Courier New");
    f.size = 10;
    f.italic = true;
    f.color = kColorBlue;
    const QString text = FontToStr(f);
    const TEEarofstr items = SplitToStrs(ReplaceByBlank(text, QLatin1Char('^')));
    ASSERT_EQ(items.size(), 11u);
    // The name comes last, with its blank written as an asterisk. A plain blank would split it in
    // two and give twelve items.
    EXPECT_EQ(items[10], "Courier*New");
    EXPECT_EQ(items[6], "0");
    // One digit for each style flag, in a fixed order; italic is the second.
    EXPECT_EQ(items[9], "0100");
    // 10 points * 96 / 72 = 13.33, rounded to 13 and written as a negative number.
    EXPECT_EQ(items[2], "-13"); // height in pixels at 96 per inch
    Font back;
    ASSERT_TRUE(StrToFont(text, back));
    EXPECT_EQ(back.name, "Courier New");
    EXPECT_EQ(back.size, 10);
    EXPECT_TRUE(back.italic);
    EXPECT_FALSE(back.bold);
    EXPECT_EQ(back.color, kColorBlue);
    ASSERT_TRUE(back.gradient.has_value()); // created by the reader

    // Any number in the reserved item reads the same.
    TEEarofstr parts = items;
    parts[6] = QStringLiteral("7");
    QStringList joined;
    for (const QString &p : parts)
        joined << p;
    Font back2;
    ASSERT_TRUE(StrToFont(joined.join(QLatin1Char('^')), back2));
    // The comparison is with the font read first, not with f, because the reader adds a gradient
    // that f does not have.
    EXPECT_EQ(back2, back);
}

TEST(SettingsText, BrushGradientShadowRoundTrip)
{
    const Brush br{0x123456, BrushStyle::DiagCross};
    Brush brBack;
    ASSERT_TRUE(StrToBrush(BrushToStr(br), brBack));
    EXPECT_EQ(brBack, br);
    // The colour is written in decimal: 0x123456 is 1193046. DiagCross is written as 7.
    EXPECT_EQ(BrushToStr(br), "1193046#7");

    Gradient g;
    g.balance = 30;
    g.direction = GradientDirection::Radial;
    g.radialX = -4;
    g.midColor = 77;
    g.endColor = 88;
    g.radialY = 5;
    g.startColor = 99;
    g.visible = true;
    Gradient gBack;
    ASSERT_TRUE(StrToGradient(GradientToStr(g), gBack));
    EXPECT_EQ(gBack, g);

    Shadow sh;
    sh.horizSize = 2;
    sh.vertSize = 5;
    sh.color = 1234;
    sh.transparency = 40;
    // The items do not follow the order of the assignments above: the colour is second, horizSize
    // third and transparency fourth.
    EXPECT_EQ(ShadowToStr(sh), "5@1234@2@40@5");
    Shadow shBack;
    ASSERT_TRUE(StrToShadow(ShadowToStr(sh), shBack));
    EXPECT_EQ(shBack, sh);
}

TEST(SettingsText, AxisOfAChartRoundTrips)
{
    ChartData source;
    Axis &a = source.leftAxis();
    customise(a);
    a.titleCaption = QStringLiteral("Depth, m");
    // AxisBehind belongs to the chart but travels in the axis text, so reading this axis also
    // changes the target chart.
    source.AxisBehind = false;
    const QString text = AxisToStr(a);
    ASSERT_EQ(itemCount(text), 56);
    EXPECT_EQ(SplitToStrs(ReplaceByBlank(text, QLatin1Char('~')))[53], "Depth,*m");

    ChartData target;
    Axis &t = target.leftAxis();
    // The reader does not take over the caption. The target needs the same one beforehand, or the
    // two texts compared below would differ in that item.
    t.titleCaption = QStringLiteral("Depth, m");
    ASSERT_TRUE(StrToAxis(t, text, false));
    EXPECT_EQ(AxisToStr(t), text);
    EXPECT_FALSE(target.AxisBehind);
    EXPECT_TRUE(t.DrawRuler);

    // Without placement the target keeps its own side.
    Axis &bottom = target.bottomAxis();
    ASSERT_TRUE(StrToAxis(bottom, text, false));
    EXPECT_TRUE(bottom.Horizontal);
    EXPECT_FALSE(bottom.OtherSide);
    EXPECT_TRUE(bottom.Inverted);
    // With the last argument true the side is taken from the text as well, so the bottom axis
    // becomes vertical like the left axis that was written.
    ASSERT_TRUE(StrToAxis(bottom, text, true));
    EXPECT_FALSE(bottom.Horizontal);

    // An axis of no chart writes 54 items.
    Axis lone(AxisSide::Left);
    // The caption must not be empty here, or its item would vanish in the split and the count
    // would be 53. The two items that only an axis of a chart writes are AxisBehind and DrawRuler.
    lone.titleCaption = QStringLiteral("Z");
    EXPECT_EQ(itemCount(AxisToStr(lone)), 54);
}

TEST(SettingsText, AxisReaderLeavesItsExemptFieldsAlone)
{
    ChartData source;
    customise(source.leftAxis());
    source.leftAxis().Visible = false;
    source.leftAxis().UserMinimum = 3;
    source.leftAxis().UserMaximum = 4;
    source.leftAxis().titleCaption = QStringLiteral("Src");
    const QString text = AxisToStr(source.leftAxis());

    ChartData target;
    Axis &t = target.leftAxis();
    t.titleCaption = QStringLiteral("Own title");
    ASSERT_TRUE(StrToAxis(t, text, true));
    EXPECT_TRUE(t.Visible);
    EXPECT_EQ(t.UserMinimum, 0);
    EXPECT_EQ(t.UserMaximum, 0);
    EXPECT_EQ(t.titleCaption, "Own title");
    // These two fields do come from the text, which shows that the reader ran and that the
    // unchanged fields above were skipped on purpose.
    EXPECT_EQ(t.MinDecadeValue, 0.0025);
    EXPECT_EQ(t.Minimum, -12.5);
}

TEST(SettingsText, ShortAxisTextChangesNothing)
{
    ChartData source;
    customise(source.leftAxis());
    source.leftAxis().titleCaption = QStringLiteral("T");
    const TEEarofstr items = SplitToStrs(ReplaceByBlank(AxisToStr(source.leftAxis()), QLatin1Char('~')));
    QStringList first40;
    for (int i = 0; i < 40; ++i)
        first40 << items[std::size_t(i)];

    ChartData target;
    const QString before = AxisToStr(target.leftAxis());
    ASSERT_TRUE(StrToAxis(target.leftAxis(), first40.join(QLatin1Char('~')), true));
    // The first 40 items include Inverted, item 4, which differs from the target's. The unchanged
    // text therefore shows that the length is checked before any item is applied.
    EXPECT_EQ(AxisToStr(target.leftAxis()), before);
    ASSERT_TRUE(StrToAxis(target.leftAxis(), QString(), true)); // a missing key reads empty
    EXPECT_EQ(AxisToStr(target.leftAxis()), before);
}

TEST(SettingsText, EmptyCaptionDoesNotShiftTheChartItems)
{
    ChartData source;
    source.AxisBehind = false;
    source.leftAxis().DrawRuler = true;
    const QString text = AxisToStr(source.leftAxis());
    EXPECT_TRUE(text.contains(QStringLiteral("~~0~1"))); // the empty caption item as written
    ASSERT_EQ(itemCount(text), 55);

    ChartData target;
    ASSERT_TRUE(StrToAxis(target.leftAxis(), text, false));
    // In the split text the two flags stand at 53 and 54, one place earlier than with a caption.
    // Read at the usual places, AxisBehind would take the ruler's 1 and come out true.
    EXPECT_FALSE(target.AxisBehind);
    EXPECT_TRUE(target.leftAxis().DrawRuler);
    EXPECT_EQ(AxisToStr(target.leftAxis()), text);
}

TEST(SettingsText, BadIntegerStopsTheAxisReader)
{
    ChartData source;
    customise(source.leftAxis());
    source.leftAxis().titleCaption = QStringLiteral("T");
    TEEarofstr items = SplitToStrs(ReplaceByBlank(AxisToStr(source.leftAxis()), QLatin1Char('~')));
    items[14] = QStringLiteral("ten"); // LabelsSeparation
    QStringList joined;
    for (const QString &s : items)
        joined << s;
    ChartData target;
    // Items are applied one after another, so an error in the middle leaves the axis partly
    // changed: earlier items are in force, later ones are not. A caller that needs all or nothing
    // has to keep a copy.
    const auto r = StrToAxis(target.leftAxis(), joined.join(QLatin1Char('~')), false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "'ten' is not a valid integer value");
    EXPECT_TRUE(target.leftAxis().Inverted);         // item 4, before the bad one
    EXPECT_TRUE(target.leftAxis().LabelsOnAxis == false); // item 13
    EXPECT_EQ(target.leftAxis().LabelsSeparation, 10);     // unchanged
    EXPECT_EQ(target.leftAxis().TickLength, 4);            // after it: not applied

    // A real item that is not a number reads as the missing value.
    items[14] = QStringLiteral("25");
    items[46] = QStringLiteral("abc");
    joined.clear();
    for (const QString &s : items)
        joined << s;
    ASSERT_TRUE(StrToAxis(target.leftAxis(), joined.join(QLatin1Char('~')), false));
    EXPECT_EQ(target.leftAxis().Increment, kMissing);
}

TEST(SettingsText, LogarithmicItemGoesThroughTheSwitch)
{
    ChartData source;
    Axis &a = source.leftAxis();
    a.setMinMax(-50, 2000);
    // Set as a plain field, so the switch does not run on the source. The target still ends up
    // with PseudoLogActive and a scale of 1/9, so the reader must have worked them out from the
    // limits -50 and 2000.
    a.Logarithmic = true;
    const QString text = AxisToStr(a);
    ChartData target;
    ASSERT_TRUE(StrToAxis(target.leftAxis(), text, false));
    EXPECT_TRUE(target.leftAxis().Logarithmic);
    EXPECT_TRUE(target.leftAxis().PseudoLogActive);
    EXPECT_NEAR(target.leftAxis().PseudoLogScale, 1.0 / 9, 1e-15);
    EXPECT_TRUE(CopyAxisSettings(a, target.bottomAxis()));
    // The copy leaves the target on its own side, like reading a text without placement.
    EXPECT_TRUE(target.bottomAxis().Horizontal);
    EXPECT_TRUE(target.bottomAxis().Logarithmic);
}

TEST(SettingsText, CopyaxisTakesScalingAndTitlesOfBothAxes)
{
    ChartData source, target;
    source.leftAxis().DisplayOffset = -250;
    source.leftAxis().DisplayFactor = 0.001;
    source.leftAxis().titleCaption = QStringLiteral("Depth, km");
    source.leftAxis().TitlePlacement = true;
    source.leftAxis().TitlePlacementCode = 2;
    source.bottomAxis().DisplayOffset = 40;
    source.bottomAxis().titleCaption = QStringLiteral("Distance");
    target.leftAxis().setMinMax(0, 10);
    copyaxis1(source, target);
    EXPECT_EQ(target.leftAxis().DisplayOffset, -250.0);
    EXPECT_EQ(target.leftAxis().DisplayFactor, 0.001);
    EXPECT_EQ(target.leftAxis().titleCaption, QStringLiteral("Depth, km"));
    // No field of this name was set: titleAtEnd() follows from TitlePlacement together with code
    // 2, so both have to be copied.
    EXPECT_TRUE(target.leftAxis().titleAtEnd());
    EXPECT_EQ(target.bottomAxis().DisplayOffset, 40.0);
    EXPECT_EQ(target.bottomAxis().titleCaption, QStringLiteral("Distance"));
    // The range stays the target's own.
    EXPECT_EQ(target.leftAxis().Maximum, 10.0);
}

TEST(SettingsText, LineSeriesRoundTrips)
{
    LineSeries s;
    s.color = 0x00AA33;
    s.linePen.width = 2;
    s.linePen.style = PenStyle::Dash;
    s.pointer.visible = true;
    s.pointer.style = PointerStyle::Circle;
    s.pointer.horizSize = 3;
    s.pointer.brush.color = kColorWhite;
    s.marks.visible = true;
    s.marks.style = MarksStyle::XY;
    s.marks.font.name = QStringLiteral("Small Fonts");
    s.marks.drawEvery = 3;
    s.marks.callout.length = 7;
    s.marks.shadow.horizSize = 2;
    s.ErrorGates = true;
    const QString text = SeriesToStr(&s);
    ASSERT_EQ(itemCount(text), 56);
    const TEEarofstr items = SplitToStrs(ReplaceByBlank(text, QLatin1Char('~')));
    // Item 41 names the kind of series, which decides whether a reader applies the text. The last
    // item stands for ErrorGates.
    EXPECT_EQ(items[41], "Line");
    EXPECT_EQ(items[43], "1");
    EXPECT_EQ(items[55], "iserr");

    LineSeries t;
    t.active = false;
    EXPECT_TRUE(StrToSeries(&t, text));
    EXPECT_FALSE(t.active); // its own state comes back
    // The reader kept the target inactive although the source is active, so the state is matched
    // by hand before the whole texts are compared.
    t.active = true;
    EXPECT_EQ(SeriesToStr(&t), text);
    EXPECT_EQ(t.marks.font.name, "Small Fonts");
    EXPECT_TRUE(t.ErrorGates);

    EXPECT_FALSE(StrToSeries(nullptr, text));
    EXPECT_FALSE(StrToSeries(&t, QString()));
    EXPECT_EQ(SeriesToStr(nullptr), QString());
}

TEST(SettingsText, SeriesTextsOfOtherKindsAreNotApplied)
{
    LineSeries line;
    line.color = 0x123456;
    const QString lineText = SeriesToStr(&line);

    AreaSeries area;
    // A true result does not mean that the settings were applied: a text of another kind is passed
    // over and still returns true. False comes back for a null series or an empty text.
    EXPECT_TRUE(StrToSeries(&area, lineText)); // "line" is not in the area's class name
    EXPECT_EQ(area.color, kColorRed);

    PointSeries point;
    EXPECT_TRUE(StrToSeries(&point, lineText));
    EXPECT_EQ(point.color, kColorRed);

    QString errorBar = lineText;
    // Only the kind item changes, with its blank written as an asterisk. The rest is still a valid
    // line text, so the refusal depends on the name alone.
    errorBar.replace(QStringLiteral("~Line~"), QStringLiteral("~Error*Bar~"));
    LineSeries target;
    EXPECT_TRUE(StrToSeries(&target, errorBar));
    EXPECT_EQ(target.color, kColorRed);

    // A text cut before the pointer block ends is returned unapplied.
    const TEEarofstr items = SplitToStrs(ReplaceByBlank(lineText, QLatin1Char('~')));
    // Fifty items still include the kind at 41, so the name matches and only the length keeps the
    // text from being applied.
    QStringList cut;
    for (int i = 0; i < 50; ++i)
        cut << items[std::size_t(i)];
    EXPECT_TRUE(StrToSeries(&target, cut.join(QLatin1Char('~'))));
    EXPECT_EQ(target.color, kColorRed);
}

TEST(SettingsText, OtherKindsApplyTheCommonItemsOnly)
{
    AreaSeries source;
    source.color = 0x445566;
    source.marks.visible = true;
    source.marks.drawEvery = 4;
    source.ErrorGates = true;
    const QString text = SeriesToStr(&source);
    // An area series writes 45 items where a line series with ErrorGates writes 56. Its colour and
    // the visibility of its marks are restored, but drawEvery and ErrorGates are not.
    EXPECT_EQ(itemCount(text), 45);

    AreaSeries t;
    EXPECT_TRUE(StrToSeries(&t, text));
    EXPECT_EQ(t.color, 0x445566);
    EXPECT_TRUE(t.marks.visible);
    EXPECT_EQ(t.marks.drawEvery, 1); // no branch for the kind: left as it was
    EXPECT_FALSE(t.ErrorGates);
    EXPECT_TRUE(t.active);
}

TEST(SettingsText, DefaultSnapshots)
{
    ChartData chart;
    chart.leftAxis().Inverted = true;
    StoreAxesDefaults(chart);
    EXPECT_EQ(chart.leftAxis().DefaultText, AxisToStr(chart.leftAxis()));
    chart.leftAxis().Inverted = false;
    // DefaultText is an ordinary axis text, so restoring the defaults means reading it back. It
    // holds the state at the moment of the snapshot and does not follow later changes.
    ASSERT_TRUE(StrToAxis(chart.leftAxis(), chart.leftAxis().DefaultText, true));
    EXPECT_TRUE(chart.leftAxis().Inverted);

    auto *s = chart.addSeries<LineSeries>();
    s->color = 77;
    StoreDefaults(*s);
    s->color = 88;
    EXPECT_TRUE(StrToSeries(s, s->DefaultText));
    EXPECT_EQ(s->color, 77);

    Font target;
    Font source;
    source.name = QStringLiteral("Arial Narrow");
    // The first argument is the source. The copy goes through the font's text, so the blank in the
    // name has to survive being written as an asterisk.
    CopyFontByStr(source, target);
    EXPECT_EQ(target.name, "Arial Narrow");
}

}  // namespace KESTRANE_UNITY_ID
