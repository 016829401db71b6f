// Curve sets: the colour rules without a window, the settings text, the curves on a chart and the
// "Graphics setup" dialog's live preview.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "charts/plot/chart.h"
#include "charts/plot/style_editors.h"
#include "numerics/color_values.h"
#include "soundings/ui/curve_set.h"
#include "soundings/ui/curve_set_dialog.h"

namespace KESTRANE_UNITY_ID {

using namespace kestrane;

// Ten curves do not divide evenly over four steps: the outer steps take three curves each and the
// inner ones two. Curves 3 and 4 thus share smooth colour 3, and curves 7 to 9 share colour 9.
// Indices 0 and 9 are the ends of the smooth palette, so the first and last curves must match the
// outer keys exactly.
TEST(CurveColors, SteppedPaletteTakesEveryThirdInterpolatedColour)
{
    CurveColors c;
    c.interpolated = false;
    c.palettesteps = 4;
    const arofintM smooth = InterpolateColors(9, arofintM(c.keycolors.begin(), c.keycolors.end()));
    const arofintM got = BuildCurveColors(c, 10);
    const int expected[] = {0, 0, 0, 3, 3, 6, 6, 9, 9, 9};
    ASSERT_EQ(got.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(got[std::size_t(i)], smooth[std::size_t(expected[i])]) << i;
    EXPECT_EQ(got.front(), c.keycolors[0]);
    EXPECT_EQ(got.back(), c.keycolors[3]);
}

TEST(CurveColors, ModesAndEdges)
{
    // Interpolating between equal keys has to return the key itself, so a channel rounded from
    // 0x34 to 0x33 would fail here. The counts lie both below and above the number of keys.
    CurveColors equal;
    equal.keycolors = {0x123456, 0x123456, 0x123456, 0x123456};
    for (int i : {1, 2, 7, 30})
        for (int c : BuildCurveColors(equal, i))
            EXPECT_EQ(c, 0x123456) << i;

    CurveColors constant;
    constant.colormode = 1;
    constant.constcolor = 0x00AA00;
    EXPECT_EQ(BuildCurveColors(constant, 3), (arofintM{0x00AA00, 0x00AA00, 0x00AA00}));

    // One curve of a stepped palette takes the first key colour, not a division by zero.
    CurveColors one;
    one.interpolated = false;
    EXPECT_EQ(BuildCurveColors(one, 1), (arofintM{one.keycolors[0]}));
    EXPECT_TRUE(BuildCurveColors(one, 0).empty());

    // Random colours come from the table and wrap around it.
    CurveColors random;
    // Two curves more than the table holds make the last index kRandomColorCount + 1, which must
    // wrap to entry 1. The mask shows that only the low three bytes of an entry reach a curve.
    random.colormode = 2;
    const arofintM r = BuildCurveColors(random, kRandomColorCount + 2);
    ASSERT_EQ(int(randomcolors().size()), kRandomColorCount);
    EXPECT_EQ(r[5], randomcolors()[5] & 0xFFFFFF);
    EXPECT_EQ(r[std::size_t(kRandomColorCount) + 1], r[1]);
    for (int v : randomcolors())
        ASSERT_GE(v, 0);
}

TEST(CurveSettingsText, RoundTripAndShortTexts)
{
    CurveColors a;
    // The colours all differ, so two of them swapped in writing or reading would change the text.
    a.keycolors = {1, 2, 3, 4};
    a.constcolor = 5;
    a.applyline = true;
    a.applyfill = false;
    a.applypen = true;
    a.linecolor = 9;
    a.pencolor = 10;
    a.fillcolor = 11;
    a.colormode = 2;
    a.interpolated = false;
    a.palettesteps = 7;
    const QString text = CurveSettingsToText(a);
    EXPECT_EQ(text, QStringLiteral("1 2 3 4 5 1 0 1 9 10 11 2 0 7"));
    CurveColors b;
    ASSERT_TRUE(CurveSettingsFromText(b, text));
    EXPECT_EQ(CurveSettingsToText(b), text);

    // Twelve integers: interpolated, four steps.
    CurveColors c;
    // Both fields start away from the expected result, so the checks prove that the short text
    // resets them and does not merely leave them alone.
    c.interpolated = false;
    c.palettesteps = 9;
    ASSERT_TRUE(CurveSettingsFromText(c, QStringLiteral("1 2 3 4 5 1 0 1 9 10 11 1")));
    EXPECT_TRUE(c.interpolated);
    EXPECT_EQ(c.palettesteps, 4);
    EXPECT_EQ(c.colormode, 1);
    // Eleven change nothing.
    const QString before = CurveSettingsToText(c);
    EXPECT_FALSE(CurveSettingsFromText(c, QStringLiteral("7 7 7 7 7 7 7 7 7 7 7")));
    EXPECT_EQ(CurveSettingsToText(c), before);
}

TEST(CurveSet, ApplyRecreatesCurvesOnlyWhenTheirNumberChanges)
{
    plot::Chart chart;
    multigraph set;
    set.chart = &chart;
    set.SetDefaults();
    set.curvecount = 5;
    set.Apply();
    ASSERT_EQ(chart.data().seriesCount(), 5);
    EXPECT_EQ(set.curves[0]->title, QStringLiteral("1"));
    EXPECT_EQ(set.curves[4]->title, QStringLiteral("5"));
    EXPECT_EQ(multigraph::of(set.curves[2]), &set);
    EXPECT_NE(set.curves[0]->valueList(QStringLiteral("TMPINT2")), nullptr);
    EXPECT_EQ(set.curves[0]->color, set.keycolors[0]);
    EXPECT_EQ(set.curves[0]->pointer.color, plot::kColorWhite); // applyfill by default

    // The point and the cleared flag show what a second Apply() with the same count does: the
    // series object and its visibility stay, its points go. DrawData() in the sounding plots adds
    // points without clearing and depends on this.
    set.curves[1]->addXY(1, 2);
    set.curves[1]->active = false;
    const plot::LineSeries *kept = set.curves[1];
    set.Apply();
    EXPECT_EQ(set.curves[1], kept);
    EXPECT_EQ(kept->count(), 0);
    EXPECT_FALSE(kept->active);

    // A different count replaces the curves, so the one hidden above has no effect on the new set
    // and all three are active.
    set.curvecount = 3;
    set.Apply();
    ASSERT_EQ(chart.data().seriesCount(), 3);
    ASSERT_EQ(set.curves.size(), 3u);
    for (plot::LineSeries *s : set.curves)
        EXPECT_TRUE(s->active);

    // With applyline set, linecolor takes the place of the palette colour on every curve.
    set.applyline = true;
    set.linecolor = 0x00FF00;
    set.Apply();
    for (plot::LineSeries *s : set.curves)
        EXPECT_EQ(s->color, 0x00FF00);
}

// The dialog works directly on the set: each change of a control is checked on the set and its
// curves at once, with no confirming step in between.
TEST(CurveSetDialog, LivePreviewDefaultAndModes)
{
    plot::Chart chart;
    multigraph set;
    set.chart = &chart;
    set.SetDefaults();
    set.curvecount = 4;
    set.Apply();
    CurveSetDialog d(set);
    d.load();
    EXPECT_FALSE(d.stepsSpin->isEnabled());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));

    d.colorSchemeCombo->setCurrentIndex(1); // "Constant"
    // isVisibleTo() asks whether the box would show within the dialog, which tests the switch of
    // boxes apart from the window's own state.
    EXPECT_TRUE(d.constBox->isVisibleTo(&d));
    EXPECT_FALSE(d.keyBoxes[1]->isVisibleTo(&d));
    EXPECT_FALSE(d.steppedCheck->isEnabled());
    d.constBox->setColor(0x00FF00);
    EXPECT_EQ(set.colormode, 1);
    for (plot::LineSeries *s : set.curves)
        EXPECT_EQ(s->color, 0x00FF00);

    d.colorSchemeCombo->setCurrentIndex(2); // "Random"
    EXPECT_FALSE(d.paletteGroup->isEnabled());

    d.colorSchemeCombo->setCurrentIndex(0);
    d.steppedCheck->setChecked(true);
    EXPECT_TRUE(d.stepsSpin->isEnabled());
    EXPECT_FALSE(set.interpolated);

    // "Options": the first curve's look goes to every curve.
    d.editSeries = [](plot::Series &s) {
        static_cast<plot::LineSeries &>(s).pointer.style = plot::PointerStyle::Diamond;
        s.color = 0x0000FF;
    };
    d.optionsButton->click();
    EXPECT_EQ(set.linecolor, 0x0000FF);
    for (plot::LineSeries *s : set.curves)
        EXPECT_EQ(s->pointer.style, plot::PointerStyle::Diamond);

    d.defaultButton->click();
    // Default has to undo the palette settings and the diamond pointers set through the options
    // alike.
    EXPECT_EQ(set.SettingsToText(), set.defsettingstext);
    EXPECT_EQ(d.colorSchemeCombo->currentIndex(), 0);
    for (plot::LineSeries *s : set.curves)
        EXPECT_EQ(s->pointer.style, plot::PointerStyle::Circle);
    d.closeButton->click();
    EXPECT_FALSE(d.isVisible());
}

TEST(CurveSetDialog, SettingsClickOnACurveOpensIt)
{
    plot::Chart chart;
    chart.resize(400, 300);
    multigraph set;
    set.chart = &chart;
    set.SetDefaults();
    set.curvecount = 1;
    set.Apply();
    set.curves[0]->addXY(0, 0);
    set.curves[0]->addXY(10, 10);
    // The axes need a layout before valueToPixel() can place the point. The value (5, 5) lies on
    // the line between the two points, so the click hits the curve away from its markers.
    chart.relayout();
    const QPoint at(int(chart.bottomAxis().valueToPixel(5)), int(chart.leftAxis().valueToPixel(5)));
    bool opened = false;
    // The timer is armed before the click because the dialog keeps control while the click is
    // being delivered. It fires inside the dialog's event loop, finds the dialog among the
    // top-level widgets and closes it, so that mouseClick() can return.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<CurveSetDialog *>(w)) {
                opened = true;
                d->closeButton->click();
            }
    });
    QTest::mouseClick(&chart, Qt::RightButton, Qt::ShiftModifier, at);
    EXPECT_TRUE(opened);
}

} // namespace KESTRANE_UNITY_ID
