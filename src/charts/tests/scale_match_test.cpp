// Charts kept comparable: the equal-scale left axis, another window matched to a reference
// chart's scales, the numeric tick labels of an axis, the polygon chart's wheel zoom and the
// imported-section window (its outline, its Ctrl + mouse-up and its life).

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <functional>

#include "charts/plot/chart.h"
#include "charts/plot/scale_match.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/imported_section.h"
#include "charts/section2d/mesh_section.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

double perPixel(const plot::Axis &a)
{
    return std::fabs(a.Maximum - a.Minimum) / std::fabs(a.IEndPos() - a.IStartPos());
}

void fixAxes(plot::Chart &c, double x0, double x1, double z0, double z1)
{
    c.bottomAxis().setMinMax(x0, x1);
    c.leftAxis().setMinMax(z0, z1);
    c.leftAxis().Inverted = true;
}

// A chart filling a window of its own through a layout, as the plot windows are built.
struct PlotWindow {
    QWidget form;
    plot::Chart *chart = nullptr;
    explicit PlotWindow(QSize size)
    {
        auto *l = new QVBoxLayout(&form);
        l->setContentsMargins(0, 0, 0, 0);
        chart = new plot::Chart(&form);
        l->addWidget(chart);
        form.resize(size);
        l->setGeometry(form.contentsRect());
        chart->relayout();
    }
};

TEST(SameScale, OtherWindowTakesTheReferenceScalesAndAMatchedOneStaysPut)
{
    plot::Chart reference;
    reference.resize(800, 500);
    fixAxes(reference, 0, 1000, 0, 300);
    reference.relayout();
    const double wantX = 500 / perPixel(reference.bottomAxis());
    const double wantZ = 100 / perPixel(reference.leftAxis());
    const auto length = [](const plot::Axis &a) { return std::fabs(a.IEndPos() - a.IStartPos()); };

    // Too small: it grows in steps until it matches within a pixel.
    PlotWindow other({300, 200});
    fixAxes(*other.chart, 0, 500, 0, 100);
    other.chart->relayout();
    const SameScaleSteps steps = samescale(reference, *other.chart);
    EXPECT_GE(steps.width, 2);
    EXPECT_GE(steps.height, 1);
    EXPECT_NEAR(length(other.chart->bottomAxis()), wantX, 1.5);
    EXPECT_NEAR(length(other.chart->leftAxis()), wantZ, 1.5);

    // Matched already: a step that changes the size by less than a pixel, then the end.
    const QSize before = other.form.size();
    const SameScaleSteps again = samescale(reference, *other.chart);
    EXPECT_EQ(again.width, 1);
    EXPECT_EQ(again.height, 1);
    EXPECT_LE(std::abs(other.form.width() - before.width()), 1);
    EXPECT_LE(std::abs(other.form.height() - before.height()), 1);

    // Too large: one step of 95 % of the excess in each direction, and the loop ends.
    PlotWindow large({1400, 900});
    fixAxes(*large.chart, 0, 500, 0, 100);
    large.chart->relayout();
    const double excessX = length(large.chart->bottomAxis()) - wantX;
    const double excessZ = length(large.chart->leftAxis()) - wantZ;
    const SameScaleSteps shrunk = samescale(reference, *large.chart);
    EXPECT_EQ(shrunk.width, 1);
    EXPECT_EQ(shrunk.height, 1);
    EXPECT_NEAR(length(large.chart->bottomAxis()) - wantX, 0.05 * excessX, 1.5);
    EXPECT_NEAR(length(large.chart->leftAxis()) - wantZ, 0.05 * excessZ, 1.5);
}

TEST(SameScale, HorizontalOnlyAndNothingWithoutAReferenceExtent)
{
    plot::Chart reference;
    reference.resize(800, 500);
    fixAxes(reference, 0, 1000, 0, 300);
    PlotWindow other({300, 200});
    fixAxes(*other.chart, 0, 500, 0, 100);
    const SameScaleSteps x = samescalex(reference, *other.chart);
    EXPECT_GE(x.width, 1);
    EXPECT_EQ(x.height, 0);
    EXPECT_EQ(other.form.height(), 200);

    // A reference whose bottom axis has no extent: nothing at all, not even the vertical step.
    plot::Chart flat;
    flat.resize(800, 500);
    fixAxes(flat, 100, 100, 0, 300);
    flat.bottomAxis().Minimum = flat.bottomAxis().Maximum = 100;
    PlotWindow untouched({300, 200});
    fixAxes(*untouched.chart, 0, 500, 0, 100);
    const SameScaleSteps none = samescale(flat, *untouched.chart);
    EXPECT_EQ(none.width + none.height, 0);
    EXPECT_EQ(untouched.form.size(), QSize(300, 200));
}

TEST(CollectAxisLabels, NumericLabelsInsideTheRangeOnly)
{
    plot::Chart c;
    c.resize(600, 400);
    fixAxes(c, 0, 1000, 0, 400);
    c.leftAxis().DisplayFactor = -1; // elevations: depth 100 reads "-100"
    c.leftAxis().DisplayOffset = 20;

    axparams bottom;
    bottom.chart = &c;
    bottom.axis = 0;
    CollectAxisLabels(bottom);
    ASSERT_GE(bottom.labels.size(), 3u);
    for (const std::string &t : bottom.labels) {
        const double v = std::stod(t);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1000);
    }
    EXPECT_EQ(bottom.x1, 1000);
    EXPECT_EQ(bottom.x2, 0);
    EXPECT_EQ(bottom.y1, 420);
    EXPECT_EQ(bottom.y2, 420);

    axparams left;
    left.chart = &c;
    left.axis = 1;
    CollectAxisLabels(left);
    ASSERT_GE(left.labels.size(), 3u);
    for (const std::string &t : left.labels) {
        const double depth = std::stod(t) / -1 - 20;
        EXPECT_GE(depth, 0) << t;
        EXPECT_LE(depth, 400) << t;
    }
    EXPECT_EQ(left.x1, 0);
    EXPECT_EQ(left.y1, 400);
    EXPECT_EQ(left.y2, 0);

    // Texts that are no numbers, and numbers that lie outside the range, are left out.
    struct Case {
        std::function<QString(double)> formatter;
    } cases[] = {{[](double v) { return QStringLiteral("km %1").arg(v); }},
                 {[](double v) { return QString::number(v + 5000); }}};
    for (const Case &k : cases) {
        c.bottomAxis().LabelFormatter = k.formatter;
        CollectAxisLabels(bottom);
        EXPECT_TRUE(bottom.labels.empty());
    }
}

void wheel(QWidget &w, QPoint pos, int delta, Qt::KeyboardModifiers mods)
{
    QWheelEvent e(QPointF(pos), QPointF(w.mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

TEST(PolygonChartWheel, AltZoomsDepthTowardsTheMouseAndCtrlZoomsX)
{
    struct Case {
        Qt::KeyboardModifiers mods;
        int delta;
        bool depth;   // the left axis changes, else the bottom one
        double factor; // of the range after three steps; 1: nothing changes
    } cases[] = {
        {Qt::AltModifier, 120, true, std::pow(0.95, 3)},
        {Qt::ControlModifier | Qt::ShiftModifier, 120, true, std::pow(0.95, 3)},
        {Qt::AltModifier, -120, true, std::pow(1.05, 3)},
        {Qt::ControlModifier, 120, false, std::pow(0.95, 3)},
        {Qt::NoModifier, 120, true, 1.0},
    };
    for (const Case &k : cases) {
        TPolygonChart c;
        c.resize(600, 400);
        c.NewModel({}, false, {0, 1000, 0, 100});
        c.ShowModelBox();
        c.relayout();
        const plot::Axis &a = k.depth ? c.leftAxis() : c.bottomAxis();
        const double range0 = a.Maximum - a.Minimum;
        const double centre0 = (a.Maximum + a.Minimum) / 2;
        // The mouse near the top left of the plot.
        const QPoint mouse = c.data().layout().plotRect.topLeft().toPoint() + QPoint(20, 20);
        for (int i = 0; i < 3; ++i)
            wheel(c, mouse, k.delta, k.mods);
        EXPECT_NEAR((a.Maximum - a.Minimum) / range0, k.factor, 1e-9) << k.mods << k.delta;
        const double centre = (a.Maximum + a.Minimum) / 2;
        if (k.factor < 1)
            EXPECT_LT(centre, centre0); // drifted towards the mouse (small x, shallow)
        else
            EXPECT_NEAR(centre, centre0, 1e-9);
    }
}

// A 4 x 2 mesh of black cells over 0..400 by 0..200.
void blackSection(ImportedSectionWindow &f)
{
    TTModelSection2d &c = *f.TModelSection2d1;
    c.palette.Colors = {0x000000, 0xFFFFFF};
    c.palette.Positions.clear();
    c.RebuildColorTable();
    c.SetMesh({0, 100, 200, 300, 400}, {0, 100, 200}, {}, 0);
    c.SetRange(1, 10, 0);
    c.showmesh = false;
    for (auto &column : c.model().grids[0])
        for (double &v : column)
            v = 0;
    c.Redraw();
}

QColor pixel(TTModelSection2d &c, const QImage &shot, double x, double z)
{
    return shot.pixelColor(int(std::lround(c.bottomAxis().valueToPixel(x))),
                           int(std::lround(c.leftAxis().valueToPixel(z))));
}

TEST(ImportedSection, OutlineClipsThePictureAndAnEmptyOneDrawsItAll)
{
    ImportedSectionWindow f;
    f.show();
    blackSection(f);
    TTModelSection2d &c = *f.TModelSection2d1;
    EXPECT_TRUE(c.model().passive);
    EXPECT_FALSE(c.AllowZoom);
    EXPECT_FALSE(c.AllowPanning);

    QImage shot = c.grab().toImage();
    for (const auto &[x, z] : {std::pair {50.0, 50.0}, {350.0, 150.0}, {350.0, 20.0}})
        EXPECT_EQ(pixel(c, shot, x, z), QColor(Qt::black)) << x << "," << z;

    c.modelimage->active = false;
    const QImage bare = c.grab().toImage();
    c.modelimage->active = true;

    // A triangle with its right angle at the top left.
    f.outline = {{0, 0}, {400, 0}, {0, 200}};
    shot = c.grab().toImage();
    EXPECT_EQ(pixel(c, shot, 50, 50), QColor(Qt::black));
    EXPECT_EQ(pixel(c, shot, 350, 150), pixel(c, bare, 350, 150));
    EXPECT_NE(pixel(c, shot, 350, 150), QColor(Qt::black));
    // The clipping ends with the picture: the axes and the rest are drawn as before.
    EXPECT_EQ(shot.pixelColor(2, 2), bare.pixelColor(2, 2));
}

TEST(ImportedSection, CtrlMouseUpMatchesTheReferenceScalesAndAPlainOneDoesNot)
{
    plot::Chart reference;
    reference.resize(900, 600);
    fixAxes(reference, 0, 1000, 0, 400);
    reference.relayout();

    ImportedSectionWindow f;
    f.referenceChart = [&reference] { return &reference; };
    f.resize(300, 200);
    f.show();
    blackSection(f);
    TTModelSection2d &c = *f.TModelSection2d1;
    const QPoint inside = c.data().layout().plotRect.center().toPoint();

    const QSize before = f.size();
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(f.size(), before);
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, inside);
    EXPECT_EQ(f.size(), before);

    QTest::mouseRelease(&c, Qt::LeftButton, Qt::ControlModifier, inside);
    EXPECT_NE(f.size(), before);
    EXPECT_NEAR(perPixel(c.bottomAxis()), perPixel(reference.bottomAxis()),
                perPixel(reference.bottomAxis()) * 0.02);
}

TEST(ImportedSection, ClosingTheWindowFreesIt)
{
    auto *f = new ImportedSectionWindow;
    QPointer<ImportedSectionWindow> watch(f);
    f->show();
    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

}  // namespace KESTRANE_UNITY_ID
