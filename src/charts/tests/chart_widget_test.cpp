// The chart widget and its one drawing path, on the offscreen platform: pixels of grabbed
// pictures, mouse input sent to a widget that is never shown, exported files.

#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "charts/plot/chart.h"
#include "charts/plot/export.h"
#include "charts/plot/paint.h"
#include "charts/plot/picture_tools.h"
#include "charts/plot/rich_text.h"
#include "text_recorder.h"

using namespace kestrane;
using namespace kestrane::plot;

// GoogleTest looks this overload up through the argument's type, so it has to stand in the global
// namespace beside QString. Moved into the namespace below it would no longer be found, and a
// failed comparison would not show the two strings as quoted text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace KESTRANE_UNITY_ID {

using kestrane::test::TextRecorder;

// Axis positions are fractional, so a coordinate is rounded to the nearest pixel with halves going
// up: 10.5 gives 11 and 10.49 gives 10. Widget coordinates are used directly as image coordinates,
// which needs a grabbed picture with one image pixel for each widget pixel.
QColor pixelAt(const QImage &img, double x, double y)
{
    return img.pixelColor(int(std::floor(x + 0.5)), int(std::floor(y + 0.5)));
}

// A chart whose axes span fixed ranges and take no room for labels.
void bareAxes(Chart &c, double x0, double x1, double y0, double y1)
{
    // Limits set by hand make the expected pixels independent of the points a test adds later.
    c.bottomAxis().setMinMax(x0, x1);
    c.leftAxis().setMinMax(y0, y1);
    // A grid line through a probed pixel would spoil the comparisons with pure white, red or blue.
    c.bottomAxis().gridPen.visible = false;
    c.leftAxis().gridPen.visible = false;
}

// With no margins and no bottom axis the left axis fills the whole widget height of 200 pixels. A
// range of 0 to 100 then gives two pixels per unit, so the value 25 lies 50 pixels from the axis
// start.
TEST(ChartWidget, InvertedLeftAxisMapsBothWays)
{
    Chart c;
    c.data().MarginTop = 0;
    c.data().MarginBottom = 0;
    c.bottomAxis().Visible = false;
    c.leftAxis().Inverted = true;
    c.leftAxis().setMinMax(0, 100);
    c.resize(300, 200);
    // The widget is never shown, so no paint lays it out. The pixel positions read below exist
    // only after this call.
    c.relayout();
    const Axis &a = c.leftAxis();
    ASSERT_DOUBLE_EQ(a.IEndPos() - a.IStartPos(), 200);
    EXPECT_DOUBLE_EQ(a.valueToPixel(25), a.IStartPos() + 50);
    EXPECT_DOUBLE_EQ(a.pixelToValue(a.IStartPos() + 50), 25);
    // The start of an inverted axis, where its minimum lies, is the upper edge of the plot.
    EXPECT_EQ(c.data().layout().plotRect.top(), a.IStartPos());
}

TEST(ChartWidget, RedCirclePointIsRedAtItsPixel)
{
    Chart c;
    c.resize(240, 200);
    bareAxes(c, 0, 10, 0, 10);
    auto *s = c.data().addSeries<PointSeries>();
    s->color = kColorRed;
    s->pointer.style = PointerStyle::Circle;
    s->pointer.horizSize = 3;
    s->pointer.vertSize = 3;
    s->addXY(5, 5);
    // Grabbing paints the chart and lays it out on the way, so the axes can be asked for pixels
    // afterwards without a separate relayout().
    const QImage img = c.grab().toImage();
    const double x = c.bottomAxis().valueToPixel(5);
    const double y = c.leftAxis().valueToPixel(5);
    EXPECT_EQ(pixelAt(img, x, y), QColor(Qt::red));
    // One pixel across and one up is about 1.4 pixels from the centre, well inside a marker of
    // size 3.
    EXPECT_EQ(pixelAt(img, x + 1, y - 1), QColor(Qt::red));
    // Off the circle the plot background shows.
    EXPECT_EQ(pixelAt(img, x + 8, y), QColor(Qt::white));
}

TEST(ChartWidget, DisplayFactorLabelsAreThePaintedOnes)
{
    Chart c;
    c.resize(300, 260);
    // With the bottom labels off, the texts recorded further down can come only from the left
    // axis.
    c.bottomAxis().Labels = false;
    c.leftAxis().setMinMax(0, 100);
    // The factor changes what the labels say and not the scale: the axis still runs from 0 to 100
    // while its labels run from 0 to -100.
    c.leftAxis().DisplayFactor = -1;
    c.relayout();
    QStringList readable;
    for (const AxisLabel &l : c.leftAxis().tickLabels())
        readable << l.text;
    // Stops the test before first() and last() are called on an empty list, and makes sure there
    // is a label between the two ends.
    ASSERT_GE(readable.size(), 3);
    EXPECT_EQ(readable.first(), "0");
    EXPECT_EQ(readable.last(), "-100");
    for (const QString &t : readable)
        EXPECT_LE(t.toDouble(), 0.0) << t.toStdString();

    // The recorder takes the place of a screen or picture and collects the texts drawn on it. This
    // compares what tickLabels() reports with what the drawing path really writes.
    TextRecorder rec(c.size());
    {
        // The inner block ends the painter before the recorder is read.
        QPainter p(&rec);
        paint(p, c.data(), QRectF(c.rect()));
    }
    // Order counts as well: the labels must be painted in the sequence in which tickLabels() lists
    // them.
    EXPECT_EQ(rec.texts(), readable);
}

// The same drag is sent twice, first with a listener that claims the press and then without it.
// Only the second may zoom, which shows that the flag made the difference and not the path of the
// mouse.
TEST(ChartWidget, PressHandledByTheOwnerStartsNoZoom)
{
    Chart c;
    c.resize(300, 240);
    bareAxes(c, 0, 10, 0, 10);
    c.relayout();
    const QRectF plot = c.data().layout().plotRect;
    // The drag starts 20 pixels inside the plot's corner and runs right and down, the direction
    // that zooms in. Going from b back to a is the direction that undoes it.
    const QPoint a = plot.topLeft().toPoint() + QPoint(20, 20);
    const QPoint b = a + QPoint(80, 60);

    // Sender and listener live in one thread, so the slot runs during the signal and the chart
    // sees the flag as soon as the emit returns. The connection is kept so that it can be removed
    // for the second half.
    auto conn = QObject::connect(&c, &Chart::mousePressed, [](ChartMouseEvent *e) { e->handled = true; });
    QTest::mousePress(&c, Qt::LeftButton, {}, a);
    QTest::mouseMove(&c, b);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, b);
    EXPECT_FALSE(c.isZoomed());
    // The limit is compared exactly, because a drag that starts nothing must not touch the axis at
    // all.
    EXPECT_EQ(c.bottomAxis().Maximum, 10);

    // Read before the zoom, because zooming changes the mapping and the same pixel would then
    // stand for another value.
    const double expectedMinimum = c.bottomAxis().pixelToValue(a.x());
    QObject::disconnect(conn);
    // Created after the first drag, so the count of one below belongs to the second drag alone.
    QSignalSpy zoomed(&c, &Chart::zoomed);
    QTest::mousePress(&c, Qt::LeftButton, {}, a);
    QTest::mouseMove(&c, b);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, b);
    EXPECT_TRUE(c.isZoomed());
    EXPECT_EQ(zoomed.count(), 1);
    // The left edge of the rectangle, where the button went down, becomes the new axis minimum.
    EXPECT_NEAR(c.bottomAxis().Minimum, expectedMinimum, 1e-9);
    EXPECT_LT(c.bottomAxis().Maximum, 10);

    // A rectangle drawn backwards undoes the zoom.
    QTest::mousePress(&c, Qt::LeftButton, {}, b);
    QTest::mouseMove(&c, a);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, a);
    EXPECT_FALSE(c.isZoomed());
    // Undoing puts the stored limits back, so they are compared exactly and not within a
    // tolerance.
    EXPECT_EQ(c.bottomAxis().Minimum, 0);
    EXPECT_EQ(c.bottomAxis().Maximum, 10);
}

// Both switches are off at first, and a left drag and a right drag must leave the axes alone. Then
// only panning is switched on, which shows that the two switches work separately.
TEST(ChartWidget, ZoomAndPanAreSwitchable)
{
    Chart c;
    c.resize(300, 240);
    bareAxes(c, 0, 10, 0, 10);
    c.AllowZoom = false;
    c.AllowPanning = false;
    c.relayout();
    const QPoint a = c.data().layout().plotRect.center().toPoint();
    // The left button would zoom and the right button would pan. Each gesture is sent whole, with
    // its release, so that no half-finished drag leaks into the next one.
    QTest::mousePress(&c, Qt::LeftButton, {}, a);
    QTest::mouseMove(&c, a + QPoint(60, 60));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, a + QPoint(60, 60));
    QTest::mousePress(&c, Qt::RightButton, {}, a);
    QTest::mouseMove(&c, a + QPoint(30, 0));
    QTest::mouseRelease(&c, Qt::RightButton, {}, a + QPoint(30, 0));
    EXPECT_FALSE(c.isZoomed());
    EXPECT_EQ(c.bottomAxis().Minimum, 0);

    c.AllowPanning = true;
    QSignalSpy scrolled(&c, &Chart::scrolled);
    // Taken before the pan, since panning moves the limits this conversion uses.
    const double before = c.bottomAxis().pixelToValue(a.x());
    QTest::mousePress(&c, Qt::RightButton, {}, a);
    QTest::mouseMove(&c, a + QPoint(30, 0));
    QTest::mouseRelease(&c, Qt::RightButton, {}, a + QPoint(30, 0));
    // Only the lower bound matters here; the test does not fix how many signals one drag sends.
    EXPECT_GE(scrolled.count(), 1);
    // The value that was under the mouse is under it again.
    EXPECT_NEAR(c.bottomAxis().pixelToValue(a.x() + 30), before, 1e-9);
}

// Works on the chart data alone, without a widget. A pan on such an axis has to add the same
// amount to both limits after the pseudo-log transformation; adding the same plain value would not
// keep the point under the mouse.
TEST(ChartData, PanningAPseudoLogAxisShiftsInPseudoLogUnits)
{
    ChartData d;
    Axis &a = d.leftAxis();
    // The range contains negative values and zero, where an ordinary logarithm has no value.
    a.setMinMax(-100, 1000);
    a.setLogarithmic(true);
    // Nothing lays this axis out, so the test itself calls the step after which the pseudo-log
    // scale is active, and then sets the pixel range.
    a.AdjustRange();
    ASSERT_TRUE(a.PseudoLogActive);
    a.setPixelRange(0, 300);
    // The scale and the two values are read before the pan, because moving the limits changes what
    // pixels 100 and 140 stand for.
    const double s = a.PseudoLogScale;
    const double u = a.pixelToValue(100);
    const double w = a.pixelToValue(140);
    // The value u at pixel 100 has to end up at pixel 140, where w was. In transformed units both
    // limits therefore move by the difference between u and w.
    const double shift = AxisPseudoLog(s, u) - AxisPseudoLog(s, w);
    d.panPixels(QPointF(0, 100), QPointF(0, 140));
    // Each expected limit is transformed, shifted and transformed back, so an error in either
    // direction of the transformation shows up here too.
    EXPECT_NEAR(a.Minimum, AxisPseudoLogInv(s, AxisPseudoLog(s, -100) + shift), 1e-9);
    EXPECT_NEAR(a.Maximum, AxisPseudoLogInv(s, AxisPseudoLog(s, 1000) + shift), 1e-9);
    // A pan counts as a zoomed state as well, and that is why undoZoom() can bring back the limits
    // set at the start.
    EXPECT_TRUE(d.isZoomed());
    d.undoZoom();
    EXPECT_EQ(a.Minimum, -100);
    EXPECT_EQ(a.Maximum, 1000);
}

TEST(ChartWidget, SeriesClickCarriesThePointAndCanStopTheZoom)
{
    Chart c;
    c.resize(300, 240);
    bareAxes(c, 0, 10, 0, 10);
    auto *s = c.data().addSeries<LineSeries>();
    // Visible markers make a click on a point a hit on the point itself, which the onSegment flag
    // tells apart from a hit on the line.
    s->pointer.visible = true;
    for (int i = 0; i <= 10; ++i)
        s->addXY(i, i);
    auto *hidden = c.data().addSeries<PointSeries>();
    hidden->NoClick = true;
    hidden->addXY(7, 7); // lies on the first series' point 7, but never takes the click
    c.relayout();

    // The start values differ from the results expected of the first click, so a handler that
    // never runs cannot pass the checks.
    int index = -2;
    Series *clicked = nullptr;
    bool segment = true;
    QObject::connect(&c, &Chart::seriesClicked, [&](ChartMouseEvent *e) {
        clicked = e->series;
        index = e->valueIndex;
        segment = e->onSegment;
    });
    // calcPosValue() gives the position for the click point, so the click lands on the pixel of
    // point 7.
    const QPoint p7(c.bottomAxis().calcPosValue(7), c.leftAxis().calcPosValue(7));
    QTest::mouseClick(&c, Qt::LeftButton, {}, p7);
    EXPECT_EQ(clicked, s);
    EXPECT_EQ(index, 7);
    EXPECT_FALSE(segment);

    // Between two points the line itself is hit.
    const QPoint mid(c.bottomAxis().calcPosValue(2.5), c.leftAxis().calcPosValue(2.5));
    QTest::mouseClick(&c, Qt::LeftButton, {}, mid);
    // For a hit on the line the index names the point where the segment begins: 2.5 lies between
    // points 2 and 3, so it is 2.
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(segment);

    // A drag that starts on a series zooms only with ZoomFromSeries.
    QTest::mousePress(&c, Qt::LeftButton, {}, p7);
    // The press lands on point 7 of the line, so this drag belongs to the series. The same drag is
    // repeated below with the switch on, and only then may it zoom.
    QTest::mouseMove(&c, p7 + QPoint(40, 40));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, p7 + QPoint(40, 40));
    EXPECT_FALSE(c.isZoomed());
    c.ZoomFromSeries = true;
    QTest::mousePress(&c, Qt::LeftButton, {}, p7);
    QTest::mouseMove(&c, p7 + QPoint(40, 40));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, p7 + QPoint(40, 40));
    EXPECT_TRUE(c.isZoomed());
}

TEST(ChartWidget, LegendCheckBoxSwitchesTheSeries)
{
    Chart c;
    c.resize(400, 240);
    c.data().legend.checkBoxes = true;
    auto *a = c.data().addSeries<LineSeries>();
    // The markup splits this title into two runs of different size, so the entry is laid out from
    // rich text while the second title is plain.
    a->title = QStringLiteral("<font name=arial>G<font name=arial size=-2>o");
    a->addXY(0, 1);
    a->addXY(1, 2);
    auto *b = c.data().addSeries<LineSeries>();
    b->title = QStringLiteral("Gc");
    b->addXY(0, 0);
    c.relayout();
    // This refers to the layout's own list and is no copy. Switching a series may rebuild that
    // list, so the later click reads the box position from the layout again.
    const auto &items = c.data().layout().legendItems;
    // Must stop here if an entry is missing, because the next step uses items[0].
    ASSERT_EQ(items.size(), 2u);
    QSignalSpy checked(&c, &Chart::legendChecked);
    QTest::mouseClick(&c, Qt::LeftButton, {}, items[0].checkBox.center().toPoint());
    EXPECT_FALSE(a->active);
    // Only the series whose box was clicked changes.
    EXPECT_TRUE(b->active);
    ASSERT_EQ(checked.count(), 1);
    // The switched-off series stays in the legend so it can be switched on again.
    ASSERT_EQ(c.data().layout().legendItems.size(), 2u);
    QTest::mouseClick(&c, Qt::LeftButton, {}, c.data().layout().legendItems[0].checkBox.center().toPoint());
    EXPECT_TRUE(a->active);
}

TEST(ChartWidget, ImageRowZeroLiesAtTheFirstCorner)
{
    // Stretched over an area 4 wide and 2 high, each image pixel covers one unit square. The value
    // 0.5 then falls in the middle of row 0, which is red, and 1.5 in the middle of row 1, which
    // is blue.
    QImage img(4, 2, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int x = 0; x < 4; ++x)
        img.setPixelColor(x, 0, Qt::red);

    // Both axis directions are tried: the row must follow the value at the first corner and not
    // the top of the screen, so the picture turns over when the axis does.
    for (const bool inverted : {true, false}) {
        Chart c;
        c.resize(320, 260);
        bareAxes(c, 0, 4, 0, 2);
        c.leftAxis().Inverted = inverted;
        ImageItem *item = c.data().addImage();
        item->image = img;
        // The first pair is the corner where row 0 and column 0 lie, the second pair the opposite
        // corner.
        item->setArea(0, 0, 4, 2);
        const QImage shot = c.grab().toImage();
        const double x = c.bottomAxis().valueToPixel(2);
        const double yShallow = c.leftAxis().valueToPixel(0.5);
        const double yDeep = c.leftAxis().valueToPixel(1.5);
        EXPECT_EQ(pixelAt(shot, x, yShallow), QColor(Qt::red)) << inverted;
        EXPECT_EQ(pixelAt(shot, x, yDeep), QColor(Qt::blue)) << inverted;
        // On the inverted depth axis depth 0, and so the top row, is at the top.
        EXPECT_EQ(yShallow < yDeep, inverted);
        // Picture rows and columns convert both ways.
        const Axis &h = c.bottomAxis();
        const Axis &v = c.leftAxis();
        // This is the size of the area on the screen in pixels, not the 4 by 2 of the source
        // image.
        const QSize size = item->pixelSize(h, v);
        EXPECT_NEAR(item->valueToRow(0, v), 0, 1e-9);
        // The area's true height can be a fraction while the pixel size is whole, hence the
        // tolerance of one row.
        EXPECT_NEAR(item->valueToRow(2, v), size.height(), 1);
        // The row position keeps its fraction, so 1.25 comes back unchanged; a rounded row would
        // miss the tight tolerance.
        EXPECT_NEAR(item->rowToValue(item->valueToRow(1.25, v), v), 1.25, 1e-9);
        EXPECT_NEAR(item->columnToValue(item->valueToColumn(3.5, h), h), 3.5, 1e-9);
    }
}

TEST(ChartWidget, ImageHooksAndOrder)
{
    Chart c;
    c.resize(320, 260);
    bareAxes(c, 0, 4, 0, 2);
    ImageItem *under = c.data().addImage();
    ImageItem *over = c.data().addImage();
    // A single pixel is enough, as the image is stretched over its area.
    QImage red(1, 1, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage green(1, 1, QImage::Format_RGB32);
    green.fill(Qt::green);
    under->image = red;
    under->setArea(0, 0, 4, 2);
    over->image = green;
    // The green picture covers only the left half, so at x = 1 it hides the red one and at x = 3
    // the red one shows.
    over->setArea(0, 0, 2, 2);
    std::vector<QSize> sizes;
    QStringList calls;
    // Three hooks on the upper picture record what happens: its size when that changes, and the
    // two calls around its drawing.
    over->OnSizeChanged = [&](ImageItem &, QSize s) { sizes.push_back(s); };
    over->OnBeforeDraw = [&](QPainter &, ImageItem &) { calls << "before"; };
    over->OnAfterDraw = [&](QPainter &, ImageItem &) { calls << "after"; };

    QImage shot = c.grab().toImage();
    const double y = c.leftAxis().valueToPixel(1);
    EXPECT_EQ(pixelAt(shot, c.bottomAxis().valueToPixel(1), y), QColor(Qt::green));
    EXPECT_EQ(pixelAt(shot, c.bottomAxis().valueToPixel(3), y), QColor(Qt::red));
    // The first paint already counts as a change of size and sends one notification.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], over->pixelSize(c.bottomAxis(), c.leftAxis()));
    EXPECT_EQ(calls, (QStringList{"before", "after"}));

    c.grab(); // same size: no notification
    EXPECT_EQ(sizes.size(), 1u);
    c.resize(400, 260);
    c.grab();
    // A wider chart gives the picture a new pixel size, so the next paint notifies once more.
    EXPECT_EQ(sizes.size(), 2u);

    // Moving the green picture below the red one hides it; half transparency blends.
    c.data().moveImage(over, 0);
    // After the move the red picture lies on top in spite of its variable's name. Half of red 255
    // over green 255 leaves about 128 in both channels, and the tolerance of 2 allows for
    // rounding.
    under->transparency = 50;
    shot = c.grab().toImage();
    const QColor blend = pixelAt(shot, c.bottomAxis().valueToPixel(1), c.leftAxis().valueToPixel(1));
    EXPECT_NEAR(blend.red(), 128, 2);
    EXPECT_NEAR(blend.green(), 128, 2);
}

TEST(ChartWidget, LineGapsAndErrorGates)
{
    Chart c;
    c.resize(320, 260);
    bareAxes(c, 0, 5, 0, 4);
    auto *s = c.data().addSeries<LineSeries>();
    s->color = kColorBlue;
    // Both lists have the same name and are told apart by position only: the first holds one end
    // of the gate and the second the other.
    s->addValueList("StdError");
    s->addValueList("StdError");
    const double ys[] = {1, 1, 1, 1, 1};
    for (int i = 0; i < 5; ++i) {
        // The pending value has to be set before addXY(), which adds the point it belongs to.
        // Points 0 to 3 get 1.0 for both ends, equal to their y, so their gates have no length and
        // only point 4 shows one.
        s->valueLists()[0].pending = i == 4 ? 0.5 : 1.0;
        s->valueLists()[1].pending = i == 4 ? 1.5 : 1.0;
        s->addXY(i, ys[i], {}, i == 2 ? kColorNone : kColorDefault);
    }
    s->ErrorGates = true;
    const QImage shot = c.grab().toImage();
    const double y = c.leftAxis().valueToPixel(1);
    EXPECT_EQ(pixelAt(shot, c.bottomAxis().valueToPixel(0.5), y), QColor(Qt::blue));
    // Point 2 is coloured "none": no line reaches it from either side.
    EXPECT_EQ(pixelAt(shot, c.bottomAxis().valueToPixel(1.5), y), QColor(Qt::white));
    EXPECT_EQ(pixelAt(shot, c.bottomAxis().valueToPixel(2.5), y), QColor(Qt::white));
    EXPECT_EQ(pixelAt(shot, c.bottomAxis().valueToPixel(3.5), y), QColor(Qt::blue));
    // The gate of point 4 runs from 0.5 to 1.5 along the value axis.
    const double x4 = c.bottomAxis().valueToPixel(4);
    // The value 0.7 lies between the gate's end at 0.5 and the line at 1, so only the gate can
    // colour this pixel. At point 1 in the next check the same height stays white.
    EXPECT_EQ(pixelAt(shot, x4, c.leftAxis().valueToPixel(0.7)), QColor(Qt::blue));
    EXPECT_EQ(pixelAt(shot, c.bottomAxis().valueToPixel(1), c.leftAxis().valueToPixel(0.7)), QColor(Qt::white));
}

TEST(ChartWidget, PerPointPenChangesColourAndWidth)
{
    Chart c;
    c.resize(320, 260);
    bareAxes(c, 0, 2, 0, 2);
    auto *s = c.data().addSeries<LineSeries>();
    s->color = kColorBlue;
    s->addXY(0, 1);
    s->addXY(1, 1);
    s->addXY(2, 1);
    // Colour and width arrive by reference holding the series' own settings, so a point that sets
    // nothing keeps them. The pen of point i draws the segment that ends there: for i = 2 this is
    // the piece from x = 1 to 2.
    s->OnPointPen = [](const Series &, int i, int &color, int &width) {
        if (i == 2) {
            color = kColorRed;
            width = 5;
        }
    };
    const QImage shot = c.grab().toImage();
    const double y = c.leftAxis().valueToPixel(1);
    EXPECT_EQ(pixelAt(shot, c.bottomAxis().valueToPixel(0.5), y), QColor(Qt::blue));
    // Two pixels off the centre is outside the thin default line but inside one 5 pixels wide, so
    // the same offset checks both widths.
    EXPECT_EQ(pixelAt(shot, c.bottomAxis().valueToPixel(0.5), y + 2), QColor(Qt::white));
    EXPECT_EQ(pixelAt(shot, c.bottomAxis().valueToPixel(1.5), y), QColor(Qt::red));
    EXPECT_EQ(pixelAt(shot, c.bottomAxis().valueToPixel(1.5), y + 2), QColor(Qt::red));
}

TEST(ChartWidget, RulerBlocksAlternate)
{
    Chart c;
    c.resize(400, 260);
    bareAxes(c, 0, 10, 0, 10);
    c.bottomAxis().DrawRuler = true;
    // A pen 3 pixels wide gives the ruler enough thickness to be probed one pixel away from the
    // axis line.
    c.bottomAxis().pen.width = 3;
    const QImage shot = c.grab().toImage();
    const auto labels = c.bottomAxis().tickLabels();
    // Two neighbouring blocks need three labels as their ends.
    ASSERT_GE(labels.size(), 3u);
    const double y = c.bottomAxis().linePosition() + 1;
    // The first block, from the axis start to the first label, is black; the next white.
    const double firstMid = (labels[0].pixel + labels[1].pixel) / 2;
    // The middle of a block keeps the probe away from the edges where the colours change.
    const double secondMid = (labels[1].pixel + labels[2].pixel) / 2;
    EXPECT_EQ(pixelAt(shot, firstMid, y), QColor(Qt::white));
    EXPECT_EQ(pixelAt(shot, secondMid, y), QColor(Qt::black));
}

TEST(ChartWidget, ExportsOpenAsTheirFormats)
{
    // The folder and all that is written into it are removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The exports take the chart data directly; no widget exists in this test.
    ChartData d;
    d.title.text = QStringLiteral("<font name=symbol>r<font name=arial size=-2>a");
    auto *s = d.addSeries<LineSeries>();
    for (int i = 0; i < 20; ++i)
        s->addXY(i, i * i);
    d.bottomAxis().titleCaption = QStringLiteral("X, m");

    const QString svg = dir.filePath("chart.svg");
    // Asserted and not just expected, because the lines after it read the file.
    ASSERT_TRUE(exportChartSvg(d, svg, QSize(500, 350)));
    QFile fs(svg);
    ASSERT_TRUE(fs.open(QIODevice::ReadOnly));
    const QByteArray svgText = fs.readAll();
    EXPECT_TRUE(svgText.startsWith("<?xml"));
    EXPECT_TRUE(svgText.contains("<svg"));
    EXPECT_TRUE(svgText.contains("</svg>"));

    const QString pdf = dir.filePath("chart.pdf");
    ASSERT_TRUE(exportChartPdf(d, pdf, QSize(500, 350)));
    QFile fp(pdf);
    ASSERT_TRUE(fp.open(QIODevice::ReadOnly));
    const QByteArray pdfBytes = fp.readAll();
    EXPECT_TRUE(pdfBytes.startsWith("%PDF-"));
    // A line end may follow the closing mark, so white space is trimmed first.
    EXPECT_TRUE(pdfBytes.trimmed().endsWith("%%EOF"));

    const QString png = dir.filePath("chart.png");
    ASSERT_TRUE(exportChartPng(d, png, QSize(500, 350)));
    // Loading the file back checks more than its size: an image that cannot be decoded is null and
    // has an empty size.
    EXPECT_EQ(QImage(png).size(), QSize(500, 350));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    // The printer object is still alive when the file is read, so the start of the PDF must be on
    // disk as soon as this call returns.
    printChart(d, printer, QSize(500, 350));
    QFile fprint(dir.filePath("print.pdf"));
    ASSERT_TRUE(fprint.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fprint.readAll().startsWith("%PDF-"));

    // A folder that does not exist: an error, no crash.
    const auto bad = exportChartPng(d, dir.filePath("missing/chart.png"), QSize(50, 50));
    // The failure comes back as a result that tests false.
    EXPECT_FALSE(bad);
}

// Rendering at 900 by 700 uses the same chart data, and so the same axes, as the widget of 300 by
// 200. The axis must give the same pixel before and after, or mouse input following an export
// would be read with the wrong scale.
TEST(ChartWidget, ExportKeepsTheWidgetLayout)
{
    Chart c;
    c.resize(300, 200);
    c.leftAxis().setMinMax(0, 10);
    c.relayout();
    const double before = c.leftAxis().valueToPixel(5);
    const QImage big = renderChartImage(c.data(), QSize(900, 700));
    EXPECT_EQ(big.size(), QSize(900, 700));
    EXPECT_DOUBLE_EQ(c.leftAxis().valueToPixel(5), before);
}

TEST(RichText, TagsAndSymbolLetters)
{
    Font base;
    base.size = 10;
    // A letter in the symbol font is turned into the Greek character it stands for, so r becomes
    // ρ, while d1 after the change of font stays as written.
    const RichText greek(QStringLiteral("<font name=symbol>r<font name=arial size=-3>d1"), base);
    EXPECT_EQ(greek.plainText(), QString::fromUtf8("ρd1"));
    ASSERT_EQ(greek.lines().size(), 1u);
    // One line made of two runs, since a new run begins where the font changes.
    ASSERT_EQ(greek.lines()[0].size(), 2u);
    // A size with a sign is relative, so -3 makes the second run smaller than the first.
    EXPECT_LT(greek.lines()[0][1].font.pixelSize(), greek.lines()[0][0].font.pixelSize());
    // The run's font must really contain ρ (U+03C1); otherwise the letter would be drawn as a
    // missing-glyph box or from some other font.
    EXPECT_TRUE(QFontMetrics(greek.lines()[0][0].font).inFont(QChar(0x03C1)));

    // What stands between the two signs is no known tag, so the text is kept as it is and not
    // swallowed.
    EXPECT_EQ(RichText(QStringLiteral("a<5 and b>3"), base).plainText(), "a<5 and b>3");
    // A line break tag comes out of plainText() as a newline.
    EXPECT_EQ(RichText(QStringLiteral("x<br>y"), base).plainText(), "x\ny");
    const RichText bold(QStringLiteral("<b>B</b>n"), base);
    ASSERT_EQ(bold.lines()[0].size(), 2u);
    EXPECT_TRUE(bold.lines()[0][0].font.bold());
    // The closing tag ends the bold run, so the following letter has to return to the base font.
    EXPECT_FALSE(bold.lines()[0][1].font.bold());
    const RichText coloured(QStringLiteral("<font color=clRed>r"), base);
    EXPECT_EQ(coloured.lines()[0][0].color, QColor(Qt::red));
    EXPECT_GT(greek.size().width(), 0);
}

TEST(PictureTools, InvertedOutlineTwiceRestores)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    img.setPixelColor(5, 5, Qt::white);
    const QImage original = img;
    // Four corners without a repeated first point; the side from (2, 9) back to (2, 2) is drawn as
    // well.
    const QPolygon square({QPoint(2, 2), QPoint(12, 2), QPoint(12, 9), QPoint(2, 9)});
    invertOutline(img, square);
    // Each channel becomes 255 minus its value: 10, 200, 30 turns into 245, 55, 225. Two sides
    // meet in a corner, and inverting it for both would bring the old colour back.
    EXPECT_EQ(img.pixelColor(2, 2), QColor(245, 55, 225)); // a corner is inverted once
    EXPECT_EQ(img.pixelColor(7, 9), QColor(245, 55, 225));
    // A pixel within the square keeps its colour, as only the outline is touched.
    EXPECT_EQ(img.pixelColor(7, 5), QColor(10, 200, 30));
    invertOutline(img, square);
    // Inverting twice gives the first value again, so a rubber-band outline can be removed without
    // keeping a copy of the picture.
    EXPECT_EQ(img, original);
    invertOutline(img, QPolygon({QPoint(-5, -5), QPoint(30, 30)}), false); // clipped, no crash
}

TEST(PictureTools, PatternBrushPaintsItsBits)
{
    // Dots at (0,1), (4,1), (0,5), (4,5).
    const std::array<std::uint8_t, 8> rows = {0, 0x88, 0, 0, 0, 0x88, 0, 0};
    QImage img(16, 16, QImage::Format_RGB32);
    {
        QPainter p(&img);
        // Each byte is one row with its highest bit on the left: 0x88 is 10001000, which sets
        // columns 0 and 4. Set bits get the first colour, white, and the others black.
        p.fillRect(img.rect(), patternBrush(rows, Qt::white, Qt::black));
    }
    EXPECT_EQ(img.pixelColor(0, 1), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(4, 5), QColor(Qt::white));
    // The pattern repeats every 8 pixels, so (8, 9) shows the same bit as (0, 1).
    EXPECT_EQ(img.pixelColor(8, 9), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black));
}

// Marks of points a few pixels apart: printed over each other they read "19.9635.1"; a chart
// that keeps its marks readable prints the first of them only, and moves a mark cut off by the
// plot's frame inside it.
TEST(ChartWidget, CrowdedMarksAreLeftOutInsteadOfPrintedOverEachOther)
{
    struct Case {
        bool noOverlap;
        QStringList marks; // the texts painted by the series, in drawing order
    };
    // At 400 pixels for 1000 units, x = 500 and 502 are less than a pixel apart and 19.96 and 19.9
    // are nearly level, so the third mark falls on the first. The mark 35.1 shares the column but
    // stands a quarter of the axis higher, and it stays in both cases.
    const Case cases[] = {{false, {"19.96", "35.1", "19.9", "50"}}, {true, {"19.96", "35.1", "50"}}};
    for (const Case &k : cases) {
        Chart c;
        c.resize(400, 300);
        bareAxes(c, 0, 1000, 0, 60);
        // Without axis labels the recorder holds nothing but the marks.
        c.bottomAxis().Labels = false;
        c.leftAxis().Labels = false;
        c.data().MarksNoOverlap = k.noOverlap;
        auto *a = c.data().addSeries<LineSeries>();
        auto *b = c.data().addSeries<LineSeries>();
        for (LineSeries *s : {a, b})
            s->marks.visible = true;
        a->addXY(500, 19.96);
        a->addXY(501, 35.1);
        b->addXY(502, 19.9); // on top of the first mark
        b->addXY(900, 50);   // clear of every other
        c.relayout();
        TextRecorder rec(c.size());
        {
            QPainter p(&rec);
            paint(p, c.data(), QRectF(c.rect()));
        }
        // The lists are compared in drawing order, so a mark left out must be the later one of an
        // overlapping pair, even when it belongs to another series.
        EXPECT_EQ(rec.texts(), k.marks) << k.noOverlap;
    }

    // The value of a point on the top frame: above the frame it is cut off; kept readable it is
    // drawn under the frame, inside the plot.
    for (const bool readable : {false, true}) {
        Chart c;
        c.resize(400, 300);
        bareAxes(c, 0, 10, 0, 10);
        c.data().MarksNoOverlap = readable;
        auto *s = c.data().addSeries<PointSeries>();
        // With no marker and no box behind the text, dark pixels near the point can come only from
        // the mark's letters.
        s->pointer.visible = false;
        s->marks.visible = true;
        s->marks.transparent = true;
        s->addXY(5, 10);
        const QImage img = c.grab().toImage();
        const QRectF plot = c.data().layout().plotRect;
        const int x = int(c.bottomAxis().valueToPixel(5));
        int inside = 0;
        // The search starts 2 pixels below the frame so that the frame's own dark line is not
        // counted, and covers 18 rows and 10 pixels to either side of the point.
        for (int y = int(plot.top()) + 2; y < int(plot.top()) + 20; ++y)
            for (int dx = -10; dx <= 10; ++dx)
                inside += qGray(img.pixel(x + dx, y)) < 128;
        // Dark pixels must be found with the setting on and be absent with it off, so one
        // comparison covers both cases.
        EXPECT_EQ(inside > 0, readable) << readable;
    }
}

// An area of an equal-scale chart drawn for a place of another shape: the picture has the asked
// size, a round marker stays round in it (drawn, not stretched), and the chart keeps its scales.
TEST(ChartWidget, AreaPictureAtAnAskedSizeIsDrawnNotStretched)
{
    Chart c;
    c.resize(500, 400);
    c.leftAxis().EqualScale = 1;
    c.leftAxis().Inverted = true;
    auto *s = c.data().addSeries<PointSeries>();
    s->color = kColorRed;
    s->pointer.style = PointerStyle::Circle;
    s->pointer.horizSize = s->pointer.vertSize = 4;
    // This point and the next only stretch the axes. They lie outside the area asked for below, so
    // the marker at (500, 250) is the single one in the picture.
    s->addXY(0, 0);
    s->addXY(1000, 500);
    s->addXY(500, 250);
    c.relayout();
    const double limits[] = {c.bottomAxis().Minimum, c.bottomAxis().Maximum, c.leftAxis().Minimum,
                             c.leftAxis().Maximum};
    // The area is 800 by 300 units and the picture 640 by 120 pixels. Simply stretched, it would
    // have 0.8 pixels per unit across and 0.4 down, and the round marker would come out twice as
    // wide as high.
    const QImage area = c.GetAreaBitmap(100, 900, 100, 400, QSize(640, 120));
    ASSERT_EQ(area.size(), QSize(640, 120));
    // The marker of (500, 250) in the middle: as wide as it is high.
    int left = area.width(), right = -1, top = area.height(), bottom = -1;
    // The bounds start crossed over, left beyond the right edge and right at -1, so the first red
    // pixel sets them all. If none is found they stay crossed, which the check after the loop
    // catches.
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (area.pixelColor(x, y) == QColor(Qt::red)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    // (500, 250) is the centre of the area, so it has to appear at the centre of the picture, at
    // 320 and 60.
    EXPECT_NEAR((left + right) / 2.0, 320, 2);
    EXPECT_NEAR((top + bottom) / 2.0, 60, 2);
    EXPECT_EQ(right - left, bottom - top);
    // Laying out again shows that the picture left no changed limits behind that would take effect
    // at the next paint.
    c.relayout();
    EXPECT_DOUBLE_EQ(c.bottomAxis().Minimum, limits[0]);
    EXPECT_DOUBLE_EQ(c.bottomAxis().Maximum, limits[1]);
    EXPECT_DOUBLE_EQ(c.leftAxis().Minimum, limits[2]);
    EXPECT_DOUBLE_EQ(c.leftAxis().Maximum, limits[3]);
}

}  // namespace KESTRANE_UNITY_ID
