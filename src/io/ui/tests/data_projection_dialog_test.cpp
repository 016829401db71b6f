// The "Data projection" dialog offscreen: the readers' calling order, the chart it shows with equal
// metres in X and Y, the measuring line and the map button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>

#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "io/ui/data_projection_dialog.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

double unitsPerPixel(const plot::Axis &a)
{
    const plot::ScaleMap m = a.scaleMap();
    // The absolute value is needed for the left axis, where pixels count downwards while values
    // grow upwards.
    return (m.maximum - m.minimum) / std::fabs(m.pixelOfMaximum - m.pixelOfMinimum);
}

// The other fields stay zero until the dialog computes them.
ar3a row(double x, double y)
{
    ar3a r{};
    r[kProjX] = x;
    r[kProjY] = y;
    return r;
}

// The reader returns the line afresh at each call, so a test can change `line` and the dialog sees
// it. It captures `this`, so a fixture must not be copied or moved, and `line` is declared first
// so that it exists before the dialog.
struct Fixture {
    arofcomplexM line{{5000, 7000}, {5600, 7800}}; // 1000 m to the north-east
    DataProjectionDialog dialog {
        {[this] { return line; }, [] { return std::make_pair(0.0, 1000.0); }}};
};

// Runs `act` on the dialog once it is shown modally.
void whenShown(DataProjectionDialog &d, std::function<void()> act)
{
    // Queued before the modal loop starts and run by it. Without such a callback the modal call
    // would wait for a user for ever.
    QTimer::singleShot(0, &d, [&d, act = std::move(act)] {
        if (d.isVisible())
            act();
        else
            d.reject();
    });
}

// The line's direction is (0.6, 0.8). The point (5300, 7400) lies 300 and 400 from the start, so
// its position is 300 * 0.6 + 400 * 0.8 = 500; (4700, 6600) gives -500 in the same way, and the
// start itself 0.
TEST(DataProjectionDialog, ReadersGetThePositionsOnOkOnly)
{
    Fixture f;
    f.dialog.projtable = {row(5300, 7400), row(4700, 6600), row(5000, 7000)};
    ASSERT_TRUE(f.dialog.CanProject());
    int shown = 0;
    whenShown(f.dialog, [&] {
        ++shown;
        // The chart: the line's vertices in order, the points in black, their feet in red.
        EXPECT_EQ(f.dialog.lineSeries->count(), 2);
        EXPECT_EQ(f.dialog.pointSeries->count(), 3);
        EXPECT_EQ(f.dialog.footSeries->count(), 3);
        // The foot of the second point lies before the line's start: the line is extended, not cut
        // off at its first vertex.
        EXPECT_NEAR(f.dialog.footSeries->xValue(1), 4700, 1e-6);
        EXPECT_NEAR(f.dialog.footSeries->yValue(1), 6600, 1e-6);
        EXPECT_EQ(f.dialog.footSeries->color, plot::kColorRed);
        QTest::mouseClick(f.dialog.applyButton, Qt::LeftButton);
    });
    const std::optional<arofdoubleM> positions = f.dialog.projectAndConfirm();
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(positions.has_value());
    ASSERT_EQ(positions->size(), 3u);
    EXPECT_NEAR((*positions)[0], 500, 1e-6);
    EXPECT_NEAR((*positions)[1], -500, 1e-6);
    EXPECT_EQ((*positions)[2], 0);
    // The point lies on the line, so its distance is zero; the table keeps the results after the
    // dialog closes.
    EXPECT_NEAR(f.dialog.projtable[0][kProjDistance], 0, 1e-6);

    // Closed any other way: nothing.
    whenShown(f.dialog, [&] { f.dialog.reject(); });
    // These two points project to 500 and 506, a table that can be shown, so the empty result
    // comes from the rejection alone.
    EXPECT_FALSE(f.dialog.projectAndConfirm(ProjectionTable{row(5300, 7400), row(5310, 7400)}));

    // A table that cannot be projected is not shown.
    int notShown = 0;
    // Should the dialog open after all, this counts it and closes it, so the test fails instead of
    // hanging.
    QTimer::singleShot(0, &f.dialog, [&] {
        if (f.dialog.isVisible()) {
            ++notShown;
            f.dialog.reject();
        }
    });
    // Three refusals follow: two points at one position, no points, and a line cut down to a
    // single vertex.
    EXPECT_FALSE(f.dialog.projectAndConfirm(ProjectionTable{row(5300, 7400), row(5300, 7400)}));
    EXPECT_FALSE(f.dialog.projectAndConfirm(ProjectionTable{}));
    f.line.resize(1);
    EXPECT_FALSE(f.dialog.projectAndConfirm(ProjectionTable{row(5300, 7400), row(4700, 6600)}));
    // Lets the timer fire even though no modal loop ran; without this the count would be zero
    // whatever happened.
    QApplication::processEvents();
    EXPECT_EQ(notShown, 0);
}

// The data needs 900 m in X and 800 m in Y. On the wide size the chart is at most 260 pixels high,
// so Y takes at least 800 / 260 = 3.1 m per pixel, and X must widen far beyond its 900 m to match.
// On the narrow size the width decides instead.
TEST(DataProjectionDialog, EqualMetresPerPixelAfterResizes)
{
    Fixture f;
    f.dialog.projtable = {row(5300, 7400), row(5900, 7000)};
    f.dialog.ProjectPoints();
    f.dialog.DrawProjection();
    for (const QSize size : {QSize(640, 520), QSize(1000, 300), QSize(300, 900)}) {
        f.dialog.resize(size);
        // The dialog is not shown here, so the chart gets its size and layout by hand.
        f.dialog.chart->resize(size - QSize(0, 40));
        f.dialog.chart->relayout();
        const double ux = unitsPerPixel(f.dialog.chart->bottomAxis());
        const double uy = unitsPerPixel(f.dialog.chart->leftAxis());
        EXPECT_NEAR(ux, uy, 1e-9 * ux) << size.width() << "x" << size.height();
        // Every point stays in view.
        for (const plot::Axis *a : {&f.dialog.chart->bottomAxis(), &f.dialog.chart->leftAxis()})
            EXPECT_LT(a->Minimum, a->Maximum);
        EXPECT_LE(f.dialog.chart->bottomAxis().Minimum, 5000);
        EXPECT_GE(f.dialog.chart->bottomAxis().Maximum, 5900);
        EXPECT_LE(f.dialog.chart->leftAxis().Minimum, 7000);
        EXPECT_GE(f.dialog.chart->leftAxis().Maximum, 7800);
    }
}

TEST(DataProjectionDialog, MeasuringLineShowsMetresAlikeInXAndY)
{
    Fixture f;
    f.dialog.projtable = {row(5300, 7400), row(5900, 7000)};
    f.dialog.ProjectPoints();
    f.dialog.DrawProjection();
    plot::Chart &c = *f.dialog.chart;
    c.resize(700, 400);
    c.relayout();
    // Starting from the centre leaves room for 100 pixels either way inside the plot.
    const QPoint centre = c.data().layout().plotRect.center().toPoint();
    // Sends a Ctrl and left button drag from the centre and returns the measuring line's length in
    // plan units, read while the button is still down.
    auto drag = [&](QPoint to) {
        const QPointF global = c.mapToGlobal(QPointF(centre));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(&c, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), c.mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(&c, &move);
        plot::LineSeries *r = c.rubberSeries();
        EXPECT_NE(r, nullptr);
        // EXPECT_NE does not stop the test, and ASSERT cannot be used in a lambda that returns a
        // value, so a missing line is measured as 0.
        const double length = r ? std::hypot(r->xValue(1) - r->xValue(0), r->yValue(1) - r->yValue(0)) : 0;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), c.mapToGlobal(QPointF(to)),
                            Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(&c, &release);
        return length;
    };
    const double across = drag(centre + QPoint(100, 0));
    // The same 100 pixels, once sideways and once upwards, must measure the same length.
    const double upright = drag(centre + QPoint(0, -100));
    EXPECT_GT(across, 0);
    EXPECT_NEAR(across, upright, 1e-6 * across);
}

// Stubs stand in for the zone question and the map service. The program's zone 30 is offered, the
// answer 37 is stored and sent with the request, and `km` is captured by reference so that the
// second press can answer differently.
TEST(DataProjectionDialog, MapButtonFetchesThePlotAreaAndHidesIt)
{
    Fixture f;
    f.dialog.projtable = {row(5300, 7400), row(5900, 7000)};
    f.dialog.ProjectPoints();
    f.dialog.DrawProjection();
    f.dialog.chart->resize(600, 400);
    int zone = 30;
    int asked = -1;
    bool km = false;
    AerialRequest got;
    f.dialog.programZone = [&] { return zone; };
    f.dialog.setProgramZone = [&](int z) { zone = z; };
    f.dialog.askUtmZone = [&](int z) -> std::optional<UtmChoice> {
        asked = z;
        return UtmChoice{37, km};
    };
    f.dialog.fetchAerialMap = [&](const AerialRequest &r) {
        got = r;
        // The picture's size differs from the one asked; the test is about the request and whether
        // the map shows.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    };
    QTest::mousePress(f.dialog.mapButton, Qt::LeftButton);
    QTest::mouseRelease(f.dialog.mapButton, Qt::LeftButton);
    EXPECT_EQ(asked, 30);
    EXPECT_EQ(zone, 37);
    EXPECT_TRUE(f.dialog.mapShown());
    EXPECT_EQ(got.zone, 37);
    const QRectF plotRect = f.dialog.chart->data().layout().plotRect;
    // The fraction of a pixel is cut off, as the request counts whole pixels.
    EXPECT_EQ(got.width, int(plotRect.width()));
    EXPECT_EQ(got.height, int(plotRect.height()));
    EXPECT_NEAR(got.x1, f.dialog.chart->bottomAxis().pixelToValue(plotRect.left()), 1e-6);
    EXPECT_NEAR(got.y1, f.dialog.chart->leftAxis().pixelToValue(plotRect.top()), 1e-6);
    EXPECT_LT(got.x1, got.x2);
    EXPECT_GT(got.y1, got.y2); // upper left, then lower right
    // Any other button hides the picture.
    QTest::mousePress(f.dialog.mapButton, Qt::RightButton);
    QTest::mouseRelease(f.dialog.mapButton, Qt::RightButton);
    EXPECT_FALSE(f.dialog.mapShown());
    // Kilometres on the plan: the corners are asked in metres.
    km = true;
    QTest::mousePress(f.dialog.mapButton, Qt::LeftButton);
    QTest::mouseRelease(f.dialog.mapButton, Qt::LeftButton);
    // The plot rectangle from the first press still holds, since the chart was not resized in
    // between.
    EXPECT_NEAR(got.x1, 1000 * f.dialog.chart->bottomAxis().pixelToValue(plotRect.left()), 1e-3);
    EXPECT_TRUE(f.dialog.mapShown());
}

TEST(DataProjectionDialog, PositionsBackToPlanCoordinates)
{
    Fixture f;
    const complexM start = f.dialog.LinePosToXY(0);
    EXPECT_NEAR(start.re, 5000, 1e-9);
    // 100 m past the end the last direction goes on: 5000 + 1100 * 0.6 = 5660 and 7000 + 1100 *
    // 0.8 = 7880.
    const complexM beyond = f.dialog.LinePosToXY(1100);
    EXPECT_NEAR(beyond.re, 5660, 1e-9);
    EXPECT_NEAR(beyond.im, 7880, 1e-9);
    // Here the place is a fraction of the whole length, not metres: a quarter of 10 is 2.5.
    EXPECT_EQ(DataProjectionDialog::PolylinePointAt({{0, 0}, {10, 0}}, 0.25), (complexM{2.5, 0}));
    // The same conversion through the base type: 7000 + 500 * 0.8 = 7400.
    DataProjection &readers = f.dialog;
    EXPECT_NEAR(readers.linePosToXY(500).im, 7400, 1e-9);
}

}  // namespace KESTRANE_UNITY_ID
