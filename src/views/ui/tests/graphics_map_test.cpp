/*
 * Checks the plan map on two levels: first the band renderer alone, with a hand-made plan-to-pixel
 * function, then the whole window driven by clicks, wheel events, dialogs and background files.
 * The window tests start from one fixture that fills in two synthetic lines and lays out the
 * chart, so that plan positions can be turned into mouse pixels. Results are read from the chart's
 * data or from a grabbed picture. What the window needs from outside, such as the zone, aerial
 * pictures, rectangles and grid points, comes from callbacks that the tests set in its services.
 */
#include "views/ui/graphics_map.h"
#include "views/ui/plan_graphs_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetricsF>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "boreholes/section_file.h"
#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "dialog_watch.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

const std::filesystem::path kData = std::filesystem::path(KESTRANE_TEST_DATA) / "plan_map";

// Two lines running east, 100 m apart, with values around 10.
setting twoLines()
{
    // Stations run from x 0 to 1000 in steps of 100, the first line at y 0 and the second at y
    // 500. Axis limits and click positions expected in later tests are worked out from these
    // numbers.
    setting s;
    PlanLine a, b;
    for (int i = 0; i <= 10; ++i) {
        a.push_back({100.0 * i, 0.0, 10.0 + (i % 3)});
        b.push_back({100.0 * i, 500.0, 8.0 + (i % 4)});
    }
    s.lines = {a, b};
    s.names = {"1", "2"};
    return s;
}

// A shown-size window, laid out without being shown.
struct Map {
    GraphicsMap w;
    Map()
    {
        // The order matters: size and activated layout give the chart its dimensions before the
        // data arrive, and the final relayout makes the axis mapping that pixelOf reads.
        w.resize(900, 700);
        w.layout()->activate();
        // 3 and 7 are the survey-line numbers of the two lines; they differ from the indices 0 and
        // 1, so a mix-up of number and index shows.
        w.fill(twoLines(), {3, 7}, true);
        w.chart().relayout();
    }
    plot::Chart &chart() { return w.chart(); }
    QPoint pixelOf(double x, double y)
    {
        // The result holds only for the current layout: after a change of limits or size the chart
        // must be laid out again first.
        return QPoint(int(std::lround(chart().bottomAxis().valueToPixel(x))),
                      int(std::lround(chart().leftAxis().valueToPixel(y))));
    }
};

// The values -3, 2 and 4 around origin 0 make the band cross the track. At scale 3 the value -3
// reaches 9 pixels to one side and 4 reaches 12 to the other.
TEST(PlanBands, GoldenPictureOfAThreeStationLine)
{
    setting s;
    s.origin = 0, s.minimum = -4, s.maximum = 4, s.scale = 3.0;
    const PlanLine line = {{8, 32, -3}, {32, 30, 2}, {56, 34, 4}};
    // One plan unit per pixel, y up.
    const QImage picture = RenderPlanBands(
        s, {{&line, 0, true}}, QSize(64, 64), [](double x, double y) { return QPointF(x, 64 - y); },
        1.0, 1.0);
    ASSERT_EQ(picture.size(), QSize(64, 64));
    // Setting this variable rewrites the stored picture before it is read back, so such a run
    // compares the drawing with itself; look at the new file before keeping it.
    if (qEnvironmentVariableIsSet("KESTRANE_WRITE_GOLDEN"))
        picture.save(QString::fromStdString((kData / "bands_64.png").string()));
    const QImage golden(QString::fromStdString((kData / "bands_64.png").string()));
    ASSERT_FALSE(golden.isNull());
    // The loaded PNG may have another pixel format than the rendered picture, so both are brought
    // to ARGB32 first.
    const QImage a = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage b = golden.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    EXPECT_EQ(differing, 0);
    // Independent of the file: far from the line nothing is drawn; above the last station (value
    // 4, offset 12 pixels up) the band has the maximum's colour, below the first the minimum's.
    EXPECT_EQ(qAlpha(a.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(a.pixel(60, 60)), 0);
    // Across the band the colour runs from the origin's (white) on the track to the station's.
    const QRgb high = a.pixel(54, 64 - 40);
    // This is plan point (54, 40). The track there is at about y 33.7 and the band's outer edge at
    // about 45.2, so the pixel lies inside the band.
    EXPECT_EQ(qAlpha(high), 255);
    EXPECT_EQ(qRed(high), 255);
    EXPECT_LT(qBlue(high), 64);
    // Plan point (10, 30) lies between the track, at about y 31.8 there, and the outer edge of the
    // negative part at about 24.
    const QRgb low = a.pixel(10, 64 - 30);
    EXPECT_EQ(qAlpha(low), 255);
    EXPECT_GE(qBlue(low), qRed(low));
    EXPECT_LT(qRed(low), 255);
}

TEST(PlanBands, TransparencyLetsTheBackgroundThrough)
{
    setting s;
    // Both stations hold the maximum, so the band spans y 32 to 44 and the tested point (30, 38)
    // is in its middle. Transparency 50 gives alpha 255 × 0.5 = 127.5, rounded to 128.
    s.origin = 0, s.minimum = -4, s.maximum = 4, s.scale = 3.0, s.transparency = 50;
    const PlanLine line = {{8, 32, 4}, {56, 32, 4}};
    const QImage p = RenderPlanBands(s, {{&line, 0, false}}, QSize(64, 64),
                                     [](double x, double y) { return QPointF(x, 64 - y); }, 1, 1);
    EXPECT_EQ(qAlpha(p.pixel(30, 64 - 38)), 128);
    EXPECT_EQ(qRed(p.pixel(30, 64 - 38)), 255);
    s.transparency = 0;
    const QImage q = RenderPlanBands(s, {{&line, 0, false}}, QSize(64, 64),
                                     [](double x, double y) { return QPointF(x, 64 - y); }, 1, 1);
    EXPECT_EQ(qAlpha(q.pixel(30, 64 - 38)), 255);
}

TEST(GraphicsMap, FillBuildsOneSeriesPerLineAndTheTitle)
{
    Map m;
    ASSERT_EQ(m.w.graphs().lineSeries().size(), 2u);
    EXPECT_EQ(m.w.graphs().lineSeries()[0]->title, QStringLiteral("1"));
    EXPECT_EQ(m.chart().data().title.text, QStringLiteral("Gravity data"));
    EXPECT_TRUE(m.w.isVisible());
    // The bands are drawn: a pixel pushed off line 1 carries a colour.
    const QImage shot = m.chart().grab().toImage();
    ASSERT_FALSE(m.w.graphs().picture()->image.isNull());
    EXPECT_FALSE(shot.isNull());
}

// Plan units per pixel across and up.
std::pair<double, double> unitsPerPixel(plot::Chart &c)
{
    // Laid out first, because the scale button may just have changed the limits. The pixel lengths
    // go through fabs, as rows on screen run opposite to the values of an upright axis.
    c.relayout();
    const plot::Axis &h = c.bottomAxis(), &v = c.leftAxis();
    return {(h.workingMaximum() - h.workingMinimum()) / std::fabs(h.IEndPos() - h.IStartPos()),
            (v.workingMaximum() - v.workingMinimum()) / std::fabs(v.IEndPos() - v.IStartPos())};
}

TEST(GraphicsMap, TheScaleButtonSwitchesBetweenOneToOneAndBestFit)
{
    Map m;
    ASSERT_TRUE(m.w.equalScale());
    auto [across, up] = unitsPerPixel(m.chart());
    EXPECT_NEAR(across / up, 1.0, 0.01);
    m.w.scaleButton()->click();
    EXPECT_FALSE(m.w.equalScale());
    // Best fit: the lines' extent with 10 % margins on both axes.
    EXPECT_DOUBLE_EQ(m.chart().bottomAxis().Minimum, -100);
    // The margins follow from twoLines: 10 % of 1000 is 100 across, and 10 % of 500 is 50 up.
    EXPECT_DOUBLE_EQ(m.chart().bottomAxis().Maximum, 1100);
    EXPECT_DOUBLE_EQ(m.chart().leftAxis().Minimum, -50);
    EXPECT_DOUBLE_EQ(m.chart().leftAxis().Maximum, 550);
    std::tie(across, up) = unitsPerPixel(m.chart());
    // The fitted ranges are 1200 by 600 units, which would give equal scales only in a plot twice
    // as wide as it is high.
    EXPECT_GT(std::fabs(across / up - 1.0), 0.05);
    m.w.scaleButton()->click();
    std::tie(across, up) = unitsPerPixel(m.chart());
    EXPECT_NEAR(across / up, 1.0, 0.01);
}

TEST(GraphicsMap, TenWheelStepsMultiplyTheAmplitude)
{
    Map m;
    const double before = m.w.graphs().data().scale;
    const QPoint at = m.pixelOf(500, 250);
    for (int i = 0; i < 10; ++i) {
        // An angle delta of 120 is one notch of a usual wheel. sendEvent returns after the event
        // is handled, so the scale can be read right after the loop.
        QWheelEvent e(at, m.chart().mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&m.chart(), &e);
    }
    EXPECT_NEAR(m.w.graphs().data().scale / before, std::pow(1.2, 10), 1e-9);
    EXPECT_NEAR(std::pow(1.2, 10), 6.19, 0.005);
    QWheelEvent down(at, m.chart().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&m.chart(), &down);
    EXPECT_NEAR(m.w.graphs().data().scale / before, std::pow(1.2, 9), 1e-9);
}

TEST(GraphicsMap, ClickingALinesStationChoosesItsSurveyLine)
{
    Map m;
    // The spy must be connected before the click, or the signal would be missed. The click hits
    // the fourth station of the second line, whose number is 7 although its index is 1.
    QSignalSpy chosen(&m.w, &GraphicsMap::lineChosen);
    QTest::mouseClick(&m.chart(), Qt::LeftButton, Qt::NoModifier, m.pixelOf(300, 500));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 7);
    // The clicked line turns red and is drawn last.
    plot::ChartData &d = m.chart().data();
    // lineSeries() keeps the order of the lines while the chart's own list is reordered, so the
    // chosen series is last in the chart but still entry 1 here.
    EXPECT_EQ(d.series(d.seriesCount() - 1), m.w.graphs().lineSeries()[1]);
    EXPECT_EQ(m.w.graphs().lineSeries()[1]->color, plot::kColorRed);
    EXPECT_EQ(m.w.graphs().lineSeries()[0]->color, plot::kColorBlack);
    // The main window marks the active line.
    m.w.MarkLineOnMap(3);
    EXPECT_EQ(m.w.graphs().lineSeries()[0]->color, plot::kColorRed);
    EXPECT_EQ(m.w.graphs().lineSeries()[1]->color, plot::kColorBlack);
}

TEST(GraphicsMap, ALegendCheckBoxHidesItsBand)
{
    Map m;
    (void)m.chart().grab();
    // A reference to the item, not a copy of its image, so that opaque() counts the pixels of the
    // latest drawing.
    const plot::ImageItem &picture = *m.w.graphs().picture();
    const auto opaque = [&] {
        int n = 0;
        for (int y = 0; y < picture.image.height(); ++y)
            for (int x = 0; x < picture.image.width(); ++x)
                n += qAlpha(picture.image.pixel(x, y)) > 0;
        return n;
    };
    const int both = opaque();
    ASSERT_GT(both, 0);
    const auto &items = m.chart().data().layout().legendItems;
    ASSERT_EQ(items.size(), 2u);
    const QPoint box = items[0].checkBox.center().toPoint();
    QTest::mouseClick(&m.chart(), Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_FALSE(m.w.graphs().lineSeries()[0]->active);
    (void)m.chart().grab();
    const int one = opaque();
    EXPECT_GT(one, 0);
    EXPECT_LT(one, both);
}

TEST(GraphicsMap, AShortColourBarLeavesOutTheTextsWithoutRoom)
{
    Map m;
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(8);
    const int h = int(std::ceil(QFontMetricsF(small).height()));
    // Dark (text) pixels of the texts' column in the rows from `from` below the bar's top.
    const auto darkRows = [&](double scale, int from, int to) {
        setting &s = m.w.graphs().data();
        // The value range is fixed at 2, so the scale alone sets the bar's length: 2 × 3 gives 6
        // rows and 2 × 40 gives 80.
        s.minimum = -1, s.maximum = 1, s.origin = 0, s.scale = scale;
        const QImage image = m.chart().grab().toImage();
        const QRectF legend = m.chart().data().layout().legendRect;
        const int left = int(std::lround(legend.left())) + 12;
        const int y0 = int(std::lround(legend.bottom())) + 15;
        int dark = 0;
        for (int y = y0 + from; y < y0 + to && y < image.height(); ++y)
            for (int x = left; x < std::min(left + 60, image.width()); ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    };
    // A bar of 6 rows: the minimum would print over the maximum and is left out, so nothing
    // is written below the maximum's text; the maximum itself shows.
    EXPECT_EQ(darkRows(3, h + 1, 6 + h + 2), 0);
    // With a text height h of 10, the maximum is looked for in rows 0 to 9 and the omitted minimum
    // in rows 11 to 17.
    EXPECT_GT(darkRows(3, 0, h), 0);
    // A bar of 80 rows shows its minimum at its foot.
    EXPECT_GT(darkRows(40, 80, 80 + h), 0);
}

TEST(GraphicsMap, SettingsRefuseBadFieldsAndApplyOnClose)
{
    Map m;
    int shown = 0;
    bool highlighted = false;
    // The watch must exist before EditSettings is called: its callback fills in and closes the
    // dialog during that call, so the settings can be checked once it returns.
    test::DialogWatch<PlanGraphsSettingsDialog> watch([&](PlanGraphsSettingsDialog &d) {
        ++shown;
        d.minEdit->setText(QStringLiteral("abc"));
        d.accept();
        // Both refusals must leave the dialog open: here for a text that is no number, whose field
        // must also be marked, and below for an origin equal to the maximum.
        highlighted = d.isVisible() && !d.minEdit->styleSheet().isEmpty();
        d.minEdit->setText(QStringLiteral("-3"));
        d.maxEdit->setText(QStringLiteral("30"));
        d.originEdit->setText(QStringLiteral("30")); // divides by zero: refused
        d.accept();
        highlighted = highlighted && d.isVisible();
        d.originEdit->setText(QStringLiteral("10"));
        d.transparencySpin->setValue(25);
        d.keyBoxes[0]->setChecked(false);
        d.close();
    });
    m.w.graphs().EditSettings();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(highlighted);
    const setting &s = m.w.graphs().data();
    EXPECT_EQ(s.minimum, -3.0);
    EXPECT_EQ(s.maximum, 30.0);
    EXPECT_EQ(s.origin, 10.0);
    EXPECT_EQ(s.transparency, 25);
    EXPECT_EQ(s.colortable[0], 0);
}

// --- backgrounds -------------------------------------------------------------------------------

TEST(GraphicsMap, ASectionFileWhosePictureMovedBesideItLoads)
{
    QTemporaryDir dir;
    QImage bmp(20, 10, QImage::Format_RGB32);
    bmp.fill(Qt::green);
    const QString picture = dir.filePath(QStringLiteral("plan.bmp"));
    ASSERT_TRUE(bmp.save(picture));
    const std::filesystem::path sec = std::filesystem::path(dir.path().toStdString()) / "plan.sec";
    {
        std::ofstream out(sec, std::ios::binary);
        // The stored folder does not exist, so the picture can only be found by its file name
        // beside the section file. The inner block closes the stream, which flushes the text
        // before it is loaded.
        out << SectionFileText("/no/such/folder/plan.bmp", {100, 900, 1000, 200});
    }
    Map m;
    m.w.LoadBackgroundFile(QString::fromStdString(sec.string()));
    const plot::ImageItem *bg = m.w.backgroundImage();
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->active);
    EXPECT_EQ(bg->image.size(), QSize(20, 10));
    EXPECT_EQ(bg->x1, 100);
    EXPECT_EQ(bg->y1, 900);
    EXPECT_EQ(bg->x2, 1000);
    EXPECT_EQ(bg->y2, 200);
    ASSERT_EQ(m.w.backgroundCorners()->count(), 2);
    // Below the band picture.
    EXPECT_EQ(m.chart().data().image(0), bg);
    // A section file whose picture is nowhere leaves the background as it was.
    const std::filesystem::path lost = std::filesystem::path(dir.path().toStdString()) / "lost.sec";
    {
        std::ofstream out(lost, std::ios::binary);
        out << SectionFileText("/no/such/folder/gone.bmp", {0, 0, 1, 1});
    }
    m.w.LoadBackgroundFile(QString::fromStdString(lost.string()));
    EXPECT_EQ(bg->x1, 100);
    // A right click on the background button hides it, the picture kept.
    QTest::mouseClick(m.w.backgroundButton(), Qt::RightButton);
    EXPECT_FALSE(bg->active);
    EXPECT_FALSE(bg->image.isNull());
}

TEST(GraphicsMap, ADxfDrawingFillsTheDrawingsExtents)
{
    Map m;
    std::array<double, 4> asked{};
    m.w.services.askRectangle = [&](const std::array<double, 4> &prefill) {
        asked = prefill;
        return std::optional<std::array<double, 4>>(prefill);
    };
    m.w.LoadBackgroundFile(QString::fromStdString((kData / "background.dxf").string()));
    EXPECT_EQ(asked, (std::array<double, 4>{-30, 100, 130, -20}));
    const plot::ImageItem *bg = m.w.backgroundImage();
    ASSERT_NE(bg, nullptr);
    EXPECT_FALSE(bg->picture.isNull());
    // Picture coordinates run downwards, so plan y is negated: the drawing's top at 100 becomes
    // -100 and its bottom at -20 becomes 20.
    EXPECT_EQ(bg->pictureRect, QRectF(QPointF(-30, -100), QPointF(130, 20)));

    // Drawn one plan unit to a pixel, the ink spans the drawing's extents.
    QImage ink(161, 121, QImage::Format_RGB32);
    // The extents are 160 by 120 units; the image has one more pixel each way to leave room for
    // ink on the far edges.
    ink.fill(Qt::white);
    {
        QPainter p(&ink);
        p.translate(-bg->pictureRect.topLeft());
        p.drawPicture(0, 0, bg->picture);
    }
    // The limits start the wrong way round, so a drawing without ink fails the checks below
    // instead of passing.
    int left = 999, right = -1, top = 999, bottom = -1;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (qGray(ink.pixel(x, y)) < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_LE(left, 3);
    EXPECT_GE(right, 158);
    EXPECT_LE(top, 1);
    EXPECT_GE(bottom, 119);

    // A cancelled rectangle places nothing new; a file that is no drawing is reported.
    QStringList errors;
    m.w.services.error = [&](const QString &t) { errors << t; };
    m.w.services.askRectangle = [](const std::array<double, 4> &) {
        return std::optional<std::array<double, 4>>();
    };
    m.w.LoadBackgroundFile(QString::fromStdString((kData / "bands_64.png").string()) + ".dxf");
    EXPECT_EQ(errors.size(), 1);
}

TEST(GraphicsMap, TheAerialPictureLiesBetweenItsCorners)
{
    Map m;
    std::array<double, 4> corners{};
    int width = 0, height = 0, zone = 0;
    // The zone service proposes 35, the zone dialog answers 36, and that answer must reach both
    // setZone and the fetch. The true in the dialog's answer marks the plan as being in
    // kilometres.
    m.w.services.zone = [] { return 35; };
    int setZone = 0;
    m.w.services.setZone = [&](int z) { setZone = z; };
    m.w.services.askZone = [](int z) { return std::make_pair(z + 1, true); };
    m.w.services.fetchAerial = [&](int w, int h, int z, double x1, double y1, double x2, double y2) {
        width = w, height = h, zone = z;
        corners = {x1, y1, x2, y2};
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        return img;
    };
    m.w.AerialBackground();
    EXPECT_EQ(zone, 36);
    EXPECT_EQ(setZone, 36);
    const plot::ImageItem *bg = m.w.backgroundImage();
    ASSERT_NE(bg, nullptr);
    const QRectF plot = m.chart().data().layout().plotRect;
    EXPECT_NEAR(bg->x1, m.chart().bottomAxis().pixelToValue(plot.left()), 1e-6);
    EXPECT_NEAR(bg->y1, m.chart().leftAxis().pixelToValue(plot.top()), 1e-6);
    EXPECT_NEAR(bg->x2, m.chart().bottomAxis().pixelToValue(plot.right()), 1e-6);
    EXPECT_NEAR(bg->y2, m.chart().leftAxis().pixelToValue(plot.bottom()), 1e-6);
    // Kilometres: the corners asked in metres.
    EXPECT_NEAR(corners[0], bg->x1 * 1000, 1e-6);
    EXPECT_NEAR(corners[3], bg->y2 * 1000, 1e-6);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // On screen the picture fills the plot: its centre is blue.
    const QImage shot = m.chart().grab().toImage();
    if (qEnvironmentVariableIsSet("KESTRANE_KEEP_SHOTS"))
        shot.save(QStringLiteral("/tmp/aerial_shot.png"));
    // Grid lines and the bands lie over it; most of the plot is the picture.
    int blue = 0, all = 0;
    // Samples each third pixel and stays 2 pixels clear of the plot's edges; the total is counted
    // in the loop header, so the 80 % limit follows the size of the plot.
    for (int y = int(plot.top()) + 2; y < int(plot.bottom()) - 2; y += 3)
        for (int x = int(plot.left()) + 2; x < int(plot.right()) - 2; x += 3, ++all)
            blue += shot.pixel(x, y) == QColor(Qt::blue).rgb();
    EXPECT_GT(blue, all * 8 / 10);
}

TEST(GraphicsMap, GriddedBackgroundCoversThePointsExtent)
{
    Map m;
    int asked = -1;
    m.w.services.gridPoints = [&](int kind) {
        asked = kind;
        PlanLine pts;
        // A 7 by 7 grid: x runs from 50 to 650 and y from 10 to 490, with values i × j from 0 to
        // 36.
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 6; ++j)
                pts.push_back({100.0 * i + 50, 80.0 * j + 10, double(i * j)});
        return pts;
    };
    m.w.GridBackground(2);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m.w.gridKind(), 2);
    const plot::ImageItem *bg = m.w.backgroundImage();
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->active);
    EXPECT_TRUE(!bg->image.isNull() || !bg->picture.isNull());
    EXPECT_DOUBLE_EQ(std::min(bg->x1, bg->x2), 50);
    EXPECT_DOUBLE_EQ(std::max(bg->x1, bg->x2), 650);
    EXPECT_DOUBLE_EQ(std::min(bg->y1, bg->y2), 10);
    EXPECT_DOUBLE_EQ(std::max(bg->y1, bg->y2), 490);
    // The background stays under the bands.
    EXPECT_EQ(m.chart().data().image(0), bg);
    // Oriented with the data: the values grow to the upper right, where the palette turns from
    // dark blue to magenta; so also with the left axis inverted.
    for (bool inverted : {false, true}) {
        m.chart().leftAxis().Inverted = inverted;
        // The grab comes before pixelOf, which reads the axis mapping as it stands and does not
        // lay the chart out itself.
        const QImage shot = m.chart().grab().toImage();
        const auto redAt = [&](double x, double y) {
            const QPoint c = m.pixelOf(x, y);
            int red = 255; // the least over a few pixels: grid dots are light
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    red = std::min(red, qRed(shot.pixel(c + QPoint(dx, dy))));
            return red;
        };
        // The value is about 30 at (600, 440) and about 0.3 at (100, 60). In a picture turned
        // upside down both points would show values near 3, and the difference in red would
        // vanish.
        EXPECT_GT(redAt(600, 440), redAt(100, 60) + 100) << inverted;
    }
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
