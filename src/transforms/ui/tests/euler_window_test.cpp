// The "Euler deconvolution" window on the offscreen platform: its controls and defaults, "ED",
// "Calculate" end to end on a cylinder's observed gravity, the display threshold and colours,
// the window size that is no number, closing and repainting, and the series following the
// visible section.

#include "transforms/ui/euler_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "numerics/color_values.h"
#include "survey/mesh_model.h"
#include "transforms/derivatives.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A main window's parts without the main window: a data graph with the two derivative curves,
// two section charts, the state and a flat mesh.
struct Fixture {
    MainWindowState state;
    MeshModel mesh;
    plot::Chart graph;
    QWidget host; // the main window: its section charts are shown unless hidden
    // Owned by host, which deletes its children; the references just name them. They must be
    // declared after host, since members are initialised in declaration order.
    plot::Chart &block = *new plot::Chart(&host);
    plot::Chart &contour = *new plot::Chart(&host);
    plot::LineSeries *horizontal = nullptr;
    plot::LineSeries *vertical = nullptr;
    QString stageText;
    // Read through a callback at the moment of each action, so a test can change it after the
    // window has been built.
    bool busy = false; // an inversion runs
    // Declared last and so destroyed first, while the state, mesh and charts it points to still
    // exist.
    std::unique_ptr<EulerWindow> window;

    // Stations run from 0 to 400 m, both ends included: a spacing of 2 gives 201 of them, 100
    // gives five.
    explicit Fixture(double spacing = 2.0)
    {
        horizontal = graph.data().addSeries<plot::LineSeries>();
        vertical = graph.data().addSeries<plot::LineSeries>();
        arofdoubleM x, z;
        // The small allowance keeps the last node if rounding carries the sum slightly past the
        // end. This gives 41 nodes across and 31 down.
        for (double v = 0; v <= 400 + 1e-9; v += 10)
            x.push_back(v);
        for (double v = 0; v <= 300 + 1e-9; v += 10)
            z.push_back(v);
        mesh.SetMesh(x, z, {}, 0.0);
        // A horizontal cylinder 50 m deep under x = 200.
        for (double p = 0; p <= 400 + 1e-9; p += spacing) {
            obs o;
            o.position = o.x = p;
            // The anomaly is 50000 / (d * d + 2500) at distance d from the axis: 20 right above it
            // and 10 at d = 50, half the peak at a distance equal to the depth.
            o.grav = 1000.0 * 50 / ((p - 200) * (p - 200) + 2500);
            o.mag = kMissing;
            // Starting from missing slots lets a test tell whether a calculation filled them.
            o.deriv.fill(kMissing);
            state.survdata.linepoints.push_back(o);
        }
        state.survdata.method = kGravity;
        state.dataloaded = true;
        block.resize(400, 300);
        contour.resize(400, 300);
        // host is never shown, so neither chart is on screen. An explicit hide() is what sets them
        // apart: block counts as the visible section and contour does not.
        contour.hide();

        EulerWindowParts parts;
        parts.state = &state;
        parts.mesh = &mesh;
        parts.dataGraph = &graph;
        parts.horizontal = horizontal;
        parts.vertical = vertical;
        parts.sections = {&block, &contour, nullptr};
        parts.redramp = InterpolateColors(100, {plot::kColorWhite, plot::kColorRed});
        parts.blueramp = InterpolateColors(100, {plot::kColorWhite, plot::kColorBlue});
        parts.gradientsMultiplier = [] { return 100.0; };
        parts.setStage = [this](const QString &t) { stageText = t; };
        parts.busy = [this] { return busy; };
        window = std::make_unique<EulerWindow>(std::move(parts));
        // A fixed seed in place of the random one makes the solver's results repeatable.
        window->setRandomGenerator(std::mt19937_64(11));
    }
    EulerWindow &w() { return *window; }
    ardec &solutions() { return state.eulersolutions; }
};

TEST(EulerWindow, ControlsAndDefaults)
{
    Fixture f;
    EulerWindow &w = f.w();
    EXPECT_EQ(w.objectName(), "abcToolWindow3");
    EXPECT_EQ(w.windowTitle(), "Euler deconvolution");
    EXPECT_EQ(w.errorEdit()->text(), "25");
    EXPECT_EQ(w.errorEdit()->toolTip(),
              "Plot local result if RMS for window less than specified value(%)");
    EXPECT_EQ(w.calculateButton()->text(), "Calculate");
    EXPECT_EQ(w.calculateButton()->toolTip(), "Calculate deconvolution");
    EXPECT_EQ(w.repaintButton()->text(), "Repaint");
    EXPECT_EQ(w.repaintButton()->toolTip(), "Repaint results");
    EXPECT_EQ(w.iterationsBox()->value(), 30);
    EXPECT_EQ(w.iterationsBox()->minimum(), 1);
    EXPECT_EQ(w.iterationsBox()->maximum(), 60);
    EXPECT_EQ(w.sizeEdit()->text(), "10");
    EXPECT_FALSE(w.autoBox()->isChecked());
    EXPECT_EQ(w.autoBox()->text(), "Auto");
    ASSERT_EQ(w.indexBox()->count(), 7);
    EXPECT_EQ(w.indexBox()->currentText(), "0.5");
    EXPECT_EQ(w.indexBox()->itemText(6), "Auto");
    EXPECT_EQ(w.findChild<QLineEdit *>("Edit2"), w.sizeEdit());
    // The solution series: on the block section, 3 x 3 circles, a colour per point.
    plot::PointSeries *s = w.solutionSeries();
    ASSERT_NE(s, nullptr);
    // A negative index would mean that the chart does not hold the series.
    EXPECT_GE(f.block.data().indexOf(s), 0);
    EXPECT_EQ(s->pointer.style, plot::PointerStyle::Circle);
    EXPECT_EQ(s->pointer.horizSize, 3);
    EXPECT_TRUE(s->colorEachPoint);
    EXPECT_NE(s->valueList("TMPINT"), nullptr);

    // What a project keeps comes back.
    EulerWindowSettings kept {"12.5", 44, "37", true, 6};
    // Each value differs from the control's default, so a field forgotten in either settings() or
    // setSettings() would fail the comparison. Index 6 is the last item, "Auto".
    w.setSettings(kept);
    EXPECT_EQ(w.settings(), kept);
}

TEST(EulerWindow, EdButtonSetsTenSpacingsAndDrawsTheSlots)
{
    // With 2.5 m, ten spacings read "25", which cannot be confused with the default "10".
    Fixture f(2.5);
    // Without loaded data the call must return before it shows the window or touches the size.
    f.state.dataloaded = false;
    f.w().openFromToolbar();
    EXPECT_FALSE(f.w().isVisible());
    EXPECT_EQ(f.w().sizeEdit()->text(), "10");

    f.state.dataloaded = true;
    // Slots already held are drawn; the window does not compute them.
    for (obs &p : f.state.survdata.linepoints)
        p.deriv[kSlotGravityDx] = 0.02;
    f.w().openFromToolbar();
    EXPECT_TRUE(f.w().isVisible());
    EXPECT_EQ(f.w().sizeEdit()->text(), "25");
    // One curve point for each station, 161 at this spacing.
    EXPECT_EQ(f.horizontal->count(), int(f.state.survdata.linepoints.size()));
    // The slot value 0.02 times the fixture's multiplier of 100.
    EXPECT_DOUBLE_EQ(f.horizontal->yValue(0), 2.0);
    EXPECT_FALSE(f.horizontal->showInLegend);
    // The vertical slots are still missing, which shows that opening the window computes no
    // derivatives.
    EXPECT_EQ(f.vertical->count(), 0);
    EXPECT_EQ(f.w().MeanStationSpacing(), 2.5);
}

TEST(EulerWindow, NothingRunsWhileAnInversionRuns)
{
    Fixture f;
    f.busy = true;
    // calculate() empties the list before solving, so this entry survives only if the busy check
    // comes first.
    f.solutions() = {{10, 20, 1.0, 1.0}};
    f.w().openFromToolbar();
    EXPECT_FALSE(f.w().isVisible());
    f.w().calculate();
    EXPECT_EQ(f.solutions().size(), 1u);
    EXPECT_TRUE(isMissing(f.state.survdata.linepoints[0].deriv[kSlotGravityField]));
}

TEST(EulerWindow, CalculateFindsTheCylinder)
{
    Fixture f;
    f.w().sizeEdit()->setText("60");
    // A horizontal cylinder's gravity field has the structural index 1, so with this choice the
    // depths should settle at the axis.
    f.w().indexBox()->setCurrentIndex(1); // N = 1
    QTest::mouseClick(f.w().calculateButton(), Qt::LeftButton);
    ASSERT_FALSE(f.solutions().empty());
    EXPECT_EQ(f.stageText, "Euler deconvolution complete ");
    arofdoubleM depths;
    // Only solutions within 10 m of the axis are compared; windows further out on the flanks may
    // place theirs elsewhere.
    for (const EulerSolution &s : f.solutions())
        if (std::fabs(s.position - 200) < 10)
            depths.push_back(s.depth);
    // Asks for more than ten depths so that the median below does not rest on a handful of
    // windows.
    ASSERT_GT(depths.size(), 10u);
    std::sort(depths.begin(), depths.end());
    // The median is used because a few stray depths hardly move it. The tolerance is 5 % of the
    // true 50 m.
    EXPECT_NEAR(depths[depths.size() / 2], 50.0, 2.5);
    // The derivatives went into the slots and onto the data graph; the shown solutions are the
    // ones below the threshold.
    EXPECT_TRUE(isValid(f.state.survdata.linepoints[100].deriv[kSlotGravityDz]));
    EXPECT_GT(f.horizontal->count(), 0);
    EXPECT_GT(f.vertical->count(), 0);
    // Same strict comparison as the display, with the default limit of 25.
    const auto shown = std::count_if(f.solutions().begin(), f.solutions().end(),
                                     [](const EulerSolution &s) { return s.error < 25; });
    EXPECT_EQ(f.w().solutionSeries()->count(), int(shown));
}

TEST(EulerWindow, ThresholdAndColours)
{
    Fixture f;
    // Each entry is position, depth, error and background. The first has an error equal to the
    // limit of 25 and must be left out, so three remain.
    f.solutions() = {{10, 20, 25.0, 8.0}, {11, 21, 24.9, 8.0}, {12, 22, 3.0, 0.0},
                     {13, 23, 3.0, -4.0}};
    QTest::mouseClick(f.w().repaintButton(), Qt::LeftButton);
    plot::PointSeries &s = *f.w().solutionSeries();
    ASSERT_EQ(s.count(), 3);
    EXPECT_EQ(s.xValue(0), 11);
    EXPECT_EQ(s.yValue(0), 21);
    const arofintM blue = InterpolateColors(100, {plot::kColorWhite, plot::kColorBlue});
    const arofintM red = InterpolateColors(100, {plot::kColorWhite, plot::kColorRed});
    // Backgrounds are scaled by the largest magnitude, here 8, onto 0 to 99. The positive 8 gets
    // index 99 of the blue ramp, zero gets the white start, and -4 gets 4 / 8 * 99 = 49.5,
    // rounded, on the red ramp.
    EXPECT_EQ(s.pointColor(0), blue[99]);
    EXPECT_EQ(s.pointColor(1), plot::kColorWhite);
    EXPECT_EQ(s.pointColor(2), red[roundToInt(4.0 / 8.0 * 99)]);
    // A threshold that is no number shows everything.
    f.w().errorEdit()->setText("x");
    // Editing the limit does not redraw by itself, so the repaint is called here.
    f.w().RepaintEuler();
    EXPECT_EQ(s.count(), 4);
}

TEST(EulerWindow, SizeThatIsNoNumberIsRefused)
{
    Fixture f;
    f.solutions() = {{10, 20, 1.0, 1.0}};
    QSignalSpy failed(&f.w(), &EulerWindow::calculationFailed);
    f.w().sizeEdit()->clear();
    // Sent as key presses because that is where a validator can reject characters; the letters may
    // be typed but must not count as a usable size.
    QTest::keyClicks(f.w().sizeEdit(), "abc");
    EXPECT_FALSE(f.w().sizeEdit()->hasAcceptableInput());
    f.w().sizeEdit()->setText("-5");
    EXPECT_FALSE(f.w().sizeEdit()->hasAcceptableInput());
    QTest::mouseClick(f.w().calculateButton(), Qt::LeftButton);
    // The button stays enabled for a bad size; the refusal arrives as one signal.
    ASSERT_EQ(failed.count(), 1);
    // Nothing was calculated: the solutions and the slots are as they were.
    EXPECT_EQ(f.solutions().size(), 1u);
    EXPECT_TRUE(isMissing(f.state.survdata.linepoints[0].deriv[kSlotGravityDx]));
    // The number syntax takes a decimal comma and an exponent, so this text must pass.
    f.w().sizeEdit()->setText("2,5e1");
    EXPECT_TRUE(f.w().sizeEdit()->hasAcceptableInput());
}

TEST(EulerWindow, CalculateSaysWhyNothingWasFound)
{
    Fixture f(100.0); // five stations: too few for derivatives
    // An old solution is planted to show that a failed run removes it, unlike a refused size,
    // which keeps it.
    f.solutions() = {{10, 20, 1.0, 1.0}};
    QSignalSpy failed(&f.w(), &EulerWindow::calculationFailed);
    f.w().calculate();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().startsWith("No station"));
    EXPECT_TRUE(f.solutions().empty());
    // The series is redrawn from the emptied list, so no old point stays on the chart.
    EXPECT_EQ(f.w().solutionSeries()->count(), 0);
}

TEST(EulerWindow, ClosingHidesAndRepaintShowsAgain)
{
    Fixture f;
    f.solutions() = {{10, 20, 1.0, 1.0}, {30, 40, 2.0, -1.0}};
    // Filled by hand so that the vertical curve has something to draw without running the solver.
    for (obs &p : f.state.survdata.linepoints)
        p.deriv[kSlotGravityDz] = 1.0;
    f.w().openFromToolbar();
    EXPECT_EQ(f.w().solutionSeries()->count(), 2);
    EXPECT_GT(f.vertical->count(), 0);
    f.w().close();
    EXPECT_EQ(f.w().solutionSeries()->count(), 0);
    EXPECT_EQ(f.vertical->count(), 0);
    // The list belongs to the state, not to the window, so closing leaves it whole.
    EXPECT_EQ(f.solutions().size(), 2u);
    // Repainting does not depend on the window being open: the points return while it is still
    // closed.
    f.w().RepaintEuler();
    EXPECT_EQ(f.w().solutionSeries()->count(), 2);
}

TEST(EulerWindow, SeriesFollowsTheVisibleSection)
{
    Fixture f;
    plot::PointSeries *s = f.w().solutionSeries();
    f.solutions() = {{10, 20, 1.0, 1.0}};
    // Another series added later would be drawn over it until it is attached again.
    f.block.data().addSeries<plot::LineSeries>();
    f.w().AttachEulerSeries();
    // The highest index is drawn last, hence on top.
    EXPECT_EQ(f.block.data().indexOf(s), f.block.data().seriesCount() - 1);

    f.block.hide();
    // With host never shown this does not put the chart on screen; it just clears the hidden
    // state, which is all that AttachEulerSeries looks at.
    f.contour.show();
    f.w().RepaintEuler();
    // The series must have been moved, not copied: it is gone from the block section and is the
    // same object on the contour section.
    EXPECT_LT(f.block.data().indexOf(s), 0);
    EXPECT_EQ(f.contour.data().indexOf(s), f.contour.data().seriesCount() - 1);
    EXPECT_EQ(s->count(), 1);
    // Must reach the series through its new owner, since the block section no longer holds it.
    f.w().clearSolutionSeries();
    EXPECT_EQ(s->count(), 0);
}

}  // namespace KESTRANE_UNITY_ID
