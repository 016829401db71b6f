// The mesh model section on the offscreen platform: pixels of the model picture and of the
// grabbed chart at cell centres, dot patterns, borders, relief extension, the colour bar and its
// cursor mark, partial redraws, the cursor cell's outline, resizing and the smooth picture.
// Palettes are two keys black -> white, so a value's colour is known without the code under test:
// index round(1023 (v - min) / (max - min)), grey round(255 index / 1023).

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <set>

#include "charts/plot/paint.h"
#include "charts/section2d/mesh_section.h"
#include "charts/section2d/value_scale.h"
#include "numerics/color_values.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

int greyOf(double v, double lo = 0, double hi = 10)
{
    const double k = roundHalfEven(1023 * (std::clamp(v, lo, hi) - lo) / (hi - lo));
    return int(roundHalfEven(255 * k / 1023));
}

QColor grey(int g)
{
    return QColor(g, g, g);
}

void blackToWhite(TTModelSection2d &c)
{
    c.palette.Colors = {0x000000, 0xFFFFFF};
    c.palette.Positions.clear();
    c.RebuildColorTable();
}

// Colours that tell their own table index: red the low byte, green the high one.
void indexColours(TTModelSection2d &c)
{
    arofintM t(1024);
    for (int k = 0; k < 1024; ++k)
        t[std::size_t(k)] = rgbColor(k & 255, k >> 8, 0);
    c.palette.ColorTable = t;
    c.FreeTexture();
}

int indexOf(const QColor &c)
{
    return c.red() + 256 * c.green();
}

// A chart of the given size over a mesh, colour range 0..10.
void setup(TTModelSection2d &c, const arofdoubleM &x, const arofdoubleM &z, const arofcomplexM &relief = {},
           QSize size = {600, 400})
{
    c.resize(size);
    blackToWhite(c);
    c.SetMesh(x, z, relief, 0);
    c.SetRange(1, 10, 0);
}

void setCell(TTModelSection2d &c, int i, int j, double v)
{
    c.model().grids[0][std::size_t(i)][std::size_t(j)] = v;
}

QColor picturePixel(const TTModelSection2d &c, double x, double z)
{
    return c.picture().pixelColor(c.XToPixel(x), c.ZToPixel(z));
}

QColor screenPixel(const TTModelSection2d &c, const QImage &shot, double x, double z)
{
    const int px = int(std::floor(c.data().bottomAxis().valueToPixel(x) + 0.5));
    const int py = int(std::floor(c.data().leftAxis().valueToPixel(z) + 0.5));
    return shot.pixelColor(px, py);
}

TEST(MeshSection, CellCentresTakeThePaletteEntryOfTheirValue)
{
    TTModelSection2d c;
    setup(c, {0, 10, 20, 30}, {0, 10, 20});
    c.showmesh = false;
    const double values[3][2] = {{0, 2.5}, {5, 7.5}, {10, 12.5}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            setCell(c, i, j, values[i][j]);
    c.Redraw();
    const QImage shot = c.grab().toImage();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            const double x = 10 * i + 5, z = 10 * j + 5;
            EXPECT_EQ(picturePixel(c, x, z), grey(greyOf(values[i][j]))) << i << "," << j;
            EXPECT_EQ(screenPixel(c, shot, x, z), grey(greyOf(values[i][j]))) << i << "," << j;
        }
    }
    // 1023 * 0.5 = 511.5 goes to the even index 512, whose grey is 128 (511 would give 127).
    EXPECT_EQ(picturePixel(c, 15, 5), grey(128));
    // Without mesh lines the cell edges take the cells' colours too.
    EXPECT_EQ(c.picture().pixelColor(c.XToPixel(10), c.ZToPixel(5)), grey(greyOf(5)));
}

TEST(MeshSection, ValueToColorOfAnEmptyRangeIsTheFirstColour)
{
    TTModelSection2d c;
    setup(c, {0, 10, 20}, {0, 10, 20});
    c.view().minvalue = c.view().maxvalue = 3;
    EXPECT_EQ(c.ValueToColor(3), c.palette.ColorTable.front());
    EXPECT_EQ(c.ValueToColor(-100), c.palette.ColorTable.front());
    EXPECT_EQ(c.palette.ColorTable.size(), std::size_t(c.colorcount) + 1);
}

TEST(MeshSection, SelectedAndFixedCellsShowDotPatterns)
{
    TTModelSection2d c;
    setup(c, {0, 10, 20, 30}, {0, 10, 20});
    // Column 0 dark, column 1 dark, column 2 light.
    for (int j = 0; j < 2; ++j) {
        setCell(c, 0, j, 0);
        setCell(c, 1, j, 0);
        setCell(c, 2, j, 10);
    }
    MeshModel &m = c.model();
    m.selected[1][0] = m.fixedcells[1][0] = true; // both: mid grey dots (127.5 rounds to 128)
    m.selected[0][1] = true;                       // dark cell: white dots
    m.selected[2][1] = true;                       // light cell: black dots
    c.Redraw();

    struct Case {
        int i, j;
        QColor dot, ground;
    };
    const Case cases[] = {
        {1, 0, grey(128), grey(0)},
        {0, 1, grey(255), grey(0)},
        {2, 1, grey(0), grey(255)},
        {0, 0, grey(0), grey(0)}, // a plain cell next to a selected one: no dots
        {2, 0, grey(255), grey(255)},
    };
    for (const Case &k : cases) {
        const CellCorners cc = cellCorners(m, c.pictureMap(), k.i, k.j);
        int dots = 0;
        for (int y = cc.yTL + 1; y < cc.yBL; ++y) {
            for (int x = cc.x0 + 1; x < cc.x1; ++x) {
                const bool onDot = x % 4 == 0 && y % 4 == 1;
                dots += onDot;
                ASSERT_EQ(c.picture().pixelColor(x, y), onDot ? k.dot : k.ground)
                    << "cell " << k.i << "," << k.j << " pixel " << x << "," << y;
            }
        }
        EXPECT_GT(dots, 20);
    }
}

TEST(MeshSection, ObjectBordersFollowTheContrast)
{
    struct Case {
        double left, right;
        bool border;
    };
    const Case cases[] = {{2, 3.5, true}, {2, 2.5, false}, {3.5, 2, true}};
    for (const Case &k : cases) {
        TTModelSection2d c;
        setup(c, {0, 10, 20}, {0, 10, 20});
        c.showmesh = false;
        c.showborders = true;
        c.contrastpct = 10;
        for (int j = 0; j < 2; ++j) {
            setCell(c, 0, j, k.left);
            setCell(c, 1, j, k.right);
        }
        c.Redraw();
        const QColor edge = c.picture().pixelColor(c.XToPixel(10), c.ZToPixel(5));
        EXPECT_EQ(edge, k.border ? QColor(Qt::black) : grey(greyOf(k.right))) << k.left << " " << k.right;
        // The mesh's top and left edges always have borders, equal rows none between them.
        EXPECT_EQ(c.picture().pixelColor(c.XToPixel(5), c.ZToPixel(0)), QColor(Qt::black));
        EXPECT_EQ(c.picture().pixelColor(c.XToPixel(0), c.ZToPixel(5)), QColor(Qt::black));
        EXPECT_EQ(c.picture().pixelColor(c.XToPixel(5), c.ZToPixel(10)), grey(greyOf(k.left)));
    }
}

TEST(MeshSection, BottomRowReachesThePictureBottomWithThreeReliefPoints)
{
    // With f = 0 every node sinks by the surface's own depth: where the surface is highest the
    // mesh ends the relief's depth above the picture's bottom.
    for (const bool three : {false, true}) {
        TTModelSection2d c;
        c.model().topocoef = 0;
        const arofcomplexM relief = three ? arofcomplexM{{0, 100}, {15, 90}, {30, 80}} : arofcomplexM{{0, 100}, {30, 80}};
        setup(c, {0, 10, 20, 30}, {0, 10, 20}, relief);
        c.showmesh = false;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                setCell(c, i, j, 5);
        c.Redraw();
        ASSERT_DOUBLE_EQ(c.model().zbottom, 40);
        const QColor below = picturePixel(c, 5, 35);
        if (three)
            EXPECT_EQ(below, grey(greyOf(5)));
        else
            EXPECT_EQ(below.alpha(), 0);
        EXPECT_EQ(picturePixel(c, 5, 10), grey(greyOf(5)));
    }
}

TEST(MeshSection, ColourBarRunsFromTheFirstColourToTheLast)
{
    TTModelSection2d c;
    setup(c, {0, 10, 20}, {0, 10, 20});
    const QImage shot = c.grab().toImage();
    const QRectF P = c.data().layout().plotRect;
    const int left = int(P.right()) + c.bargap;
    const int top = int(P.top());
    const int h = int(P.height());
    const int x = left + c.barwidth / 2;
    EXPECT_EQ(shot.pixelColor(x, top + h - 2), grey(0));   // lowest coloured row
    EXPECT_EQ(shot.pixelColor(x, top + 1), grey(255));     // highest coloured row
    EXPECT_EQ(shot.pixelColor(x, top), QColor(Qt::black)); // the frame
    EXPECT_EQ(shot.pixelColor(x, top + h - 1), QColor(Qt::black));
    // Halfway up, the middle of the table.
    EXPECT_NEAR(shot.pixelColor(x, top + 1 + (h - 3) / 2).red(), 128, 2);
}

TEST(MeshSection, CursorValueTextAndMark)
{
    EXPECT_EQ(TTModelSection2d::CursorValueText(12.6), "13");
    EXPECT_EQ(TTModelSection2d::CursorValueText(12.5), "12");
    EXPECT_EQ(TTModelSection2d::CursorValueText(0.0123), "0.01");
    EXPECT_EQ(TTModelSection2d::CursorValueText(2.5), "2.5");

    TTModelSection2d c;
    setup(c, {0, 10, 20}, {0, 10, 20});
    c.SetCursorValue(5);
    const QImage shot = c.grab().toImage();
    const QRectF P = c.data().layout().plotRect;
    const int X0 = int(P.right()) + c.bargap;
    const int y = int(P.bottom()) - int(roundHalfEven(0.5 * P.height()));
    // The triangle points at the bar, one row above the value's row.
    EXPECT_EQ(shot.pixelColor(X0 - 3, y - 1), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(X0 - 3, y - 8), QColor(Qt::white));
    // The value's text is written below the bar, right of its left edge.
    int ink = 0;
    for (int yy = int(P.bottom()) + 5; yy < std::min(shot.height(), int(P.bottom()) + 18); ++yy)
        for (int xx = X0 + c.barwidth; xx < X0 + c.barwidth + 12; ++xx)
            ink += shot.pixelColor(xx, yy).lightness() < 128;
    EXPECT_GT(ink, 3);

    // With the range 0..0 the mark is only cleared.
    c.view().minvalue = c.view().maxvalue = 0;
    const QImage flat = c.grab().toImage();
    for (int yy = std::max(0, int(P.top()) - 3); yy < int(P.bottom()) + 3; ++yy)
        for (int xx = X0 - 5; xx < X0; ++xx)
            ASSERT_EQ(flat.pixelColor(xx, yy), QColor(Qt::white)) << xx << "," << yy;
}

TEST(MeshSection, TheLastBottomLabelBesideTheColourBarIsWhole)
{
    // A mesh ending on a label's value: its label is centred on the plot's right edge and half
    // of it lies below the colour bar, where the cursor value is written.
    TTModelSection2d c;
    setup(c, {0, 500, 1000, 1500, 2000}, {0, 100, 200});
    c.SetCursorValue(5);
    const QImage withBar = c.grab().toImage();
    const plot::AxisTextRects texts = plot::axisTextRects(c.data(), plot::AxisSide::Bottom);
    ASSERT_FALSE(texts.labels.empty());
    const std::vector<plot::AxisLabel> labels = c.data().bottomAxis().tickLabels();
    ASSERT_EQ(labels.back().text, QStringLiteral("2000"));
    const QRectF P = c.data().layout().plotRect;
    const QRect last = texts.labels.back().toAlignedRect();
    ASSERT_GT(last.right(), int(P.right()) + c.bargap) << "the label should reach under the bar";
    EXPECT_TRUE(QRect(QPoint(0, 0), withBar.size()).contains(last));

    // The axis' own picture of the label: the same chart without the bar and its mark.
    c.showcolorbar = false;
    const QImage withoutBar = c.grab().toImage();
    int ink = 0, inkRightOfBar = 0;
    for (int y = last.top(); y <= last.bottom(); ++y)
        for (int x = last.left(); x <= last.right(); ++x) {
            ASSERT_EQ(withBar.pixelColor(x, y), withoutBar.pixelColor(x, y)) << x << "," << y;
            const bool dark = withoutBar.pixelColor(x, y).lightness() < 128;
            ink += dark;
            inkRightOfBar += dark && x >= int(P.right()) + c.bargap;
        }
    EXPECT_GT(ink, 20);
    EXPECT_GT(inkRightOfBar, 3) << "the compared part holds the last digit";
}

TEST(MeshSection, ColourBarEventFiresOnlyWhenTheCursorValueChanges)
{
    TTModelSection2d c;
    setup(c, {0, 10, 20}, {0, 10, 20});
    QSignalSpy spy(&c, &TTModelSection2d::afterChangeCB);
    c.SetCursorValue(4);
    EXPECT_EQ(spy.count(), 1);
    c.SetCursorValue(4);
    EXPECT_EQ(spy.count(), 1);
    c.grab();
    c.grab();
    EXPECT_EQ(spy.count(), 1);
    // A click on the bar's middle picks the middle of the range.
    const QRectF P = c.data().layout().plotRect;
    c.CursorValueFromBar(int(P.top() + P.height() / 2));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_NEAR(c.view().cursorvalue, 5, 10.0 / P.height());
}

TEST(MeshSection, PaintingLeavesTheScaleTypeAlone)
{
    TTModelSection2d c;
    setup(c, {0, 10, 20}, {0, 10, 20});
    c.SetRange(1, 10, -10);
    // A logarithmic scale put straight into the model over a range reaching below 0: painting
    // draws it pseudo-logarithmically but changes nothing.
    c.view().scaletype = kScaleLog;
    c.grab();
    EXPECT_EQ(c.view().scaletype, kScaleLog);
    // The setter makes the switch.
    c.SetScaleType(kScaleLog);
    EXPECT_EQ(c.view().scaletype, kScalePseudoLog);
    c.SetRange(1, 100, 1);
    c.SetScaleType(kScaleLog);
    EXPECT_EQ(c.view().scaletype, kScaleLog);
    // The cursor value stays on a logarithmic scale.
    EXPECT_DOUBLE_EQ(c.view().cursorvalue, 1);
}

TEST(MeshSection, CursorOutlineInvertsAndRestores)
{
    TTModelSection2d c;
    setup(c, {0, 10, 20, 30}, {0, 10, 20});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            setCell(c, i, j, 2.0 * i + j);
    c.Redraw();
    const QImage before = c.picture().copy();
    QSignalSpy spy(&c, &TTModelSection2d::cursorCell);
    c.DrawCursorCell(1, 1);
    ASSERT_EQ(spy.count(), 1);
    const QList<QVariant> args = spy.takeFirst();
    EXPECT_DOUBLE_EQ(args[0].toDouble(), 20); // bottom-right depth
    EXPECT_DOUBLE_EQ(args[3].toDouble(), 10); // top-left depth
    EXPECT_DOUBLE_EQ(args[4].toDouble(), 20); // right X
    EXPECT_DOUBLE_EQ(args[5].toDouble(), 10); // left X
    EXPECT_DOUBLE_EQ(c.view().cellvalue, 3);

    const CellCorners cc = cellCorners(c.model(), c.pictureMap(), 1, 1);
    const int midY = (cc.yTL + cc.yBL) / 2;
    const QColor was = before.pixelColor(cc.x0 + 1, midY);
    const QColor now = c.picture().pixelColor(cc.x0 + 1, midY);
    EXPECT_EQ(now, QColor(255 - was.red(), 255 - was.green(), 255 - was.blue()));
    EXPECT_EQ(c.picture().pixelColor(cc.x0 + 3, midY), before.pixelColor(cc.x0 + 3, midY));
    c.DrawCursorCell(1, 1);
    EXPECT_EQ(c.picture(), before);
    // Erasing draws the cell again.
    c.DrawCursorCell(1, 1);
    c.EraseCursorCell(1, 1);
    EXPECT_EQ(c.picture(), before);
}

TEST(MeshSection, PartialRedrawsMatchAFullRedraw)
{
    enum Kind { Cell, Column, Row };
    for (const Kind kind : {Cell, Column, Row}) {
        TTModelSection2d c;
        setup(c, {0, 10, 20, 30, 40}, {0, 5, 10, 20});
        c.showborders = true;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                setCell(c, i, j, (i * 3 + j) % 4 * 2.5);
        c.Redraw();
        switch (kind) {
        case Cell:
            setCell(c, 1, 1, 9);
            c.RedrawCell(1, 1);
            break;
        case Column:
            c.model().xnodes[2] = 24;
            c.RedrawColumns(2);
            break;
        case Row:
            c.model().znodes[2] = 13;
            c.RedrawRows(2);
            break;
        }
        const QImage patched = c.picture().copy();
        c.Redraw();
        EXPECT_EQ(patched, c.picture()) << int(kind);
    }
}

TEST(MeshSection, PictureFollowsTheChartSize)
{
    TTModelSection2d c;
    setup(c, {0, 10, 20}, {0, 10, 20});
    for (const QSize s : {QSize(800, 500), QSize(300, 200)}) {
        c.resize(s);
        c.grab();
        EXPECT_EQ(c.picture().size(), c.modelimage->pixelSize(c.bottomAxis(), c.leftAxis()));
    }
    // A deep zoom does not size the picture beyond memory; it is drawn coarser and stretched.
    c.resize(600, 400);
    c.bottomAxis().setMinMax(4.95, 5.05);
    const QImage shot = c.grab().toImage();
    EXPECT_LE(c.picture().width(), 8192);
    EXPECT_LE(double(c.picture().width()) * c.picture().height(), 16.0 * 1024 * 1024);
    EXPECT_EQ(screenPixel(c, shot, 5, 5), grey(greyOf(0)));
}

TEST(MeshSection, EventsAreSignals)
{
    TTModelSection2d c;
    setup(c, {0, 10, 20}, {0, 10, 20});
    QSignalSpy values(&c, &TTModelSection2d::afterChangingParameter);
    QSignalSpy grid(&c, &TTModelSection2d::changingGrid);
    c.model().SetHalfSpace(2);
    EXPECT_EQ(values.count(), 1);
    c.model().SetXNodes(5);
    EXPECT_EQ(grid.count(), 1);
}

// --- smooth picture ----------------------------------------------------------------------------

TEST(MeshSectionSmooth, UniformModelIsOneColourInsideAndTransparentOutside)
{
    TTModelSection2d c;
    c.model().topocoef = 0;
    setup(c, {0, 10, 20, 30}, {0, 10, 20}, {{0, 100}, {15, 90}, {30, 80}});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            setCell(c, i, j, 5);
    c.SetSmoothMode(true);
    const QImage &pic = c.picture();
    // Texture coordinate 0.5 picks texel 512 of 1024: grey 128.
    std::set<QRgb> colours;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            if (qAlpha(pic.pixel(x, y)) != 0)
                colours.insert(pic.pixel(x, y));
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(QColor::fromRgba(*colours.begin()), grey(128));
    // Below the mesh where the surface is highest, nothing is drawn.
    EXPECT_EQ(picturePixel(c, 5, 35).alpha(), 0);
    EXPECT_EQ(picturePixel(c, 5, 10), grey(128));
    // The chart shows it.
    const QImage shot = c.grab().toImage();
    EXPECT_EQ(screenPixel(c, shot, 15, 20), grey(128));
}

TEST(MeshSectionSmooth, NodeLineBetweenZeroAndTenIsHalfway)
{
    TTModelSection2d c;
    setup(c, {0, 10, 20}, {0, 5, 10}, {}, {1600, 500});
    for (int j = 0; j < 2; ++j) {
        setCell(c, 0, j, 0);
        setCell(c, 1, j, 10);
    }
    indexColours(c);
    c.SetSmoothMode(true);
    const int x = c.XToPixel(10);
    for (const double z : {1.0, 2.5, 5.0, 7.5, 9.0}) {
        const int index = indexOf(c.picture().pixelColor(x, c.ZToPixel(z)));
        EXPECT_NEAR(index, 512, 1) << z;
    }
    // Beside the border nodes the coordinate is limited to 0.01 and 0.99.
    EXPECT_EQ(indexOf(c.picture().pixelColor(0, c.ZToPixel(5))), int(std::floor(0.01 * 1024)));
    EXPECT_EQ(indexOf(c.picture().pixelColor(c.picture().width() - 1, c.ZToPixel(5))), int(std::floor(0.99 * 1024)));
}

TEST(MeshSectionSmooth, LayersAreBandsWithBoundaryLines)
{
    TTModelSection2d c;
    setup(c, {0, 10, 20, 30}, {0, 10, 20});
    MeshModel &m = c.model();
    m.layers.resize(2);
    m.layers[0].params[0] = {2};
    m.layers[0].boundary = {{0, 0}, {30, 0}};
    m.layers[1].params[0] = {8};
    m.layers[1].boundary = {{0, 8}, {30, 12}};
    m.layered = true;
    indexColours(c);
    c.Redraw();
    EXPECT_EQ(indexOf(picturePixel(c, 15, 3)), int(std::floor(0.2 * 1024)));
    EXPECT_EQ(indexOf(picturePixel(c, 15, 16)), int(std::floor(0.8 * 1024)));
    // The second layer's top line runs through its boundary, sampled at the X nodes.
    EXPECT_EQ(c.picture().pixelColor(c.XToPixel(10), c.ZToPixel(8 + 4.0 / 3)), QColor(Qt::black));
    // "Transparent": only the lines over the cells.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            setCell(c, i, j, 5);
    c.layeredview.transparent = true;
    c.Redraw();
    EXPECT_EQ(indexOf(picturePixel(c, 15, 3)), 512);
    EXPECT_EQ(c.picture().pixelColor(c.XToPixel(10), c.ZToPixel(8 + 4.0 / 3)), QColor(Qt::black));
}

}  // namespace KESTRANE_UNITY_ID
