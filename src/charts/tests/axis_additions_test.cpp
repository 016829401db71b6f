// The axis arrows of the chart widget and the axis editor's controls.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "charts/plot/axis_editor.h"
#include "charts/plot/chart.h"

using namespace kestrane;
using namespace kestrane::plot;

TEST(AxisArrows, LimitModeMovesTheLimitOfTheEndClicked)
{
    Chart c;
    c.resize(300, 240);
    c.leftAxis().setMinMax(0, 100);
    c.bottomAxis().setMinMax(0, 10);
    c.axisArrows[std::size_t(AxisSide::Left)] = {true, true, 16};
    c.relayout();
    QSignalSpy spy(&c, &Chart::axisArrowClicked);
    const Axis &a = c.leftAxis();
    // The axis line moves when the labels change width: read it before each click.
    auto x = [&] { return int(a.linePosition()); };
    // Near the maximum (top) end: the outer half raises it, the inner half lowers it.
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(x(), int(a.IStartPos()) + 3));
    EXPECT_DOUBLE_EQ(c.leftAxis().Maximum, 110);
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(x(), int(a.IStartPos()) + 13));
    EXPECT_DOUBLE_EQ(c.leftAxis().Maximum, 99);
    // Near the minimum (bottom) end: the outer half lowers it.
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(x() + 1, int(a.IEndPos()) - 2));
    EXPECT_DOUBLE_EQ(c.leftAxis().Minimum, -9.9);
    EXPECT_EQ(spy.count(), 3);
    // Three pixels off the axis line: not an arrow.
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(x() - 3, int(a.IEndPos()) - 2));
    EXPECT_EQ(spy.count(), 3);
    EXPECT_FALSE(c.isZoomed());
}

TEST(AxisArrows, ScrollModeShiftsBothLimits)
{
    Chart c;
    c.resize(300, 240);
    c.bottomAxis().setMinMax(0, 10);
    c.leftAxis().setMinMax(0, 10);
    c.axisArrows[std::size_t(AxisSide::Bottom)].active = true;
    c.relayout();
    const Axis &a = c.bottomAxis();
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(int(a.IEndPos()) - 4, int(a.linePosition())));
    EXPECT_DOUBLE_EQ(c.bottomAxis().Minimum, 1);
    EXPECT_DOUBLE_EQ(c.bottomAxis().Maximum, 11);
}

TEST(AxisEditor, ControlsActOnTheAxis)
{
    ChartData chart;
    Axis &a = chart.leftAxis();
    a.setMinMax(-50, 2000);
    a.DisplayFactor = -1;
    int repaints = 0;
    AxisEditor editor(a, &chart);
    editor.changed = [&] { ++repaints; };
    EXPECT_EQ(editor.windowTitle(), "Left axis edit");

    auto *minimum = editor.findChild<QLineEdit *>("minimum");
    auto *maximum = editor.findChild<QLineEdit *>("maximum");
    ASSERT_TRUE(minimum && maximum);
    // Limits are shown in displayed units.
    EXPECT_EQ(minimum->text(), "50");
    EXPECT_EQ(maximum->text(), "-2000");
    // Typed values are stored as typed / factor - offset.
    minimum->setText("100");
    maximum->setText("-3000");
    Q_EMIT minimum->editingFinished();
    EXPECT_DOUBLE_EQ(a.Minimum, -100);
    EXPECT_DOUBLE_EQ(a.Maximum, 3000);
    EXPECT_FALSE(a.Automatic);

    editor.findChild<QCheckBox *>("logarithmic")->setChecked(true);
    EXPECT_TRUE(a.Logarithmic);
    EXPECT_TRUE(a.PseudoLogActive);
    const double before = a.PseudoLogScale;
    editor.findChild<QSpinBox *>("decades")->setValue(1);
    EXPECT_EQ(a.Decades, 1);
    EXPECT_NEAR(a.PseudoLogScale, before * 100, before * 1e-9); // re-adjusted

    auto *minDecOn = editor.findChild<QCheckBox *>("minDecOn");
    auto *minDecade = editor.findChild<QLineEdit *>("minDecade");
    minDecOn->setChecked(true);
    EXPECT_TRUE(a.MinDecadeOn);
    EXPECT_TRUE(minDecade->isEnabled());
    EXPECT_FALSE(editor.findChild<QSpinBox *>("decades")->isEnabled());
    minDecade->setText("5");
    Q_EMIT minDecade->textEdited("5");
    EXPECT_EQ(a.MinDecadeValue, 5);
    EXPECT_NEAR(a.PseudoLogScale, 10.0 / 9, 1e-12);
    minDecade->setText("1e9"); // beyond the limits: ignored
    Q_EMIT minDecade->textEdited("1e9");
    EXPECT_EQ(a.MinDecadeValue, 5);

    editor.findChild<QCheckBox *>("roundedLimits")->setChecked(true);
    EXPECT_TRUE(a.RoundedLimits);
    EXPECT_DOUBLE_EQ(a.Maximum, 10000);
    editor.findChild<QCheckBox *>("axisBehind")->setChecked(false);
    EXPECT_FALSE(chart.AxisBehind);
    editor.findChild<QCheckBox *>("drawRuler")->setChecked(true);
    EXPECT_TRUE(a.DrawRuler);
    EXPECT_GT(repaints, 5);
}
