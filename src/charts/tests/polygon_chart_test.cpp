// The polygon chart on the offscreen platform: its display settings text, pixels of the grabbed
// chart (air mask, shapes, node markers), shape identifiers and their bookkeeping, captions and
// colours, the undo ring through the chart, the axis menu's box and the block file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "charts/polygon/polygon_chart.h"
#include "charts/settings_text.h"
#include "numerics/number_text.h"

#pragma push_macro("slots")
#undef slots
#include "survey/polygon/polygon_topology.h"
#pragma pop_macro("slots")

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// The order is xmin, xmax, zmin, zmax. Depth z grows downwards, so 0 is the top edge and 100 the
// bottom.
constexpr ModelBox kBox{0.0, 1000.0, 0.0, 100.0};

// Corners go round the outline without repeating the first: rect(200, 400, 60, 90) gives (200,
// 60), (400, 60), (400, 90), (200, 90). Listing them crosswise would give a self-crossing shape.
arofcomplexM rect(double x0, double x1, double z0, double z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

// Appends a one-polygon body with default properties, colours it and rebuilds the chart's shapes.
// Group 0 of the model is the box, so the first body added to a new model is group 1 and shape 0.
// A failed ASSERT leaves this helper but not the calling test.
void addBody(TPolygonChart &c, const arofcomplexM &pts, int colour)
{
    PolygonSection &m = c.model();
    ASSERT_TRUE(AddPolygonFromPoints(pts, m.polymodel, m.nodelist, m.defaultprops));
    // Slot 4 is the colour, with red in the lowest byte: 0x0000FF is red and 0x00FFFF yellow. It
    // is set before the rebuild, which copies it into the shape.
    m.polymodel.back()[0].props[4] = colour;
    c.RebuildShapes();
}

// Finds the nearest whole pixel for a model point through the axes, so it holds for the current
// layout. Call it again after a resize or a change of the box.
QPoint pixelOf(const TPolygonChart &c, double x, double z)
{
    return {int(std::lround(c.data().bottomAxis().valueToPixel(x))),
            int(std::lround(c.data().leftAxis().valueToPixel(z)))};
}

// Delivers a move with no button held straight to the widget. sendEvent returns after the handler
// has run, so the result can be checked at once without an event loop.
void sendMove(QWidget *w, const QPoint &pos)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Qt puts off the resize event of a hidden widget until it is shown, and these widgets stay
// hidden. The event is therefore sent by hand, with the old size read before resize overwrites it.
void sendResize(QWidget &w, QSize size)
{
    const QSize old = w.size();
    w.resize(size);
    QResizeEvent e(size, old);
    QApplication::sendEvent(&w, &e);
}

// The image must be a grab of the same chart at its current size, or the axis pixels would not
// match it.
QColor at(const QImage &img, const TPolygonChart &c, double x, double z)
{
    return img.pixelColor(pixelOf(c, x, z));
}

TEST(PolygonChart, SettingsTextOfANewChartCopiesColoursAndMargins)
{
    TPolygonChart a;
    QString text;
    a.SettingsToStr(text);
    // The text holds four colours, four margins and the marks' font, with a space before each
    // number. 16711680 is 0xFF0000, blue with red in the low byte, 32768 is the green (0, 128, 0)
    // and 8421504 is the grey 0x808080.
    EXPECT_EQ(text, " 16711680 0 32768 8421504 35 30 1 10 " + FontToStr(a.shapeseries->marks.font));

    TPolygonChart b;
    // These values differ from a new chart's, so the checks after loading can't pass just because
    // both charts began alike.
    b.view().colourouter = b.view().colourframe = 5;
    b.data().MarginLeft = b.data().MarginBottom = 77;
    b.shapeseries->marks.font.size = 20;
    ASSERT_TRUE(b.StrToSettings(text));
    EXPECT_EQ(b.view().colourouter, 16711680);
    EXPECT_EQ(b.view().colourframe, 8421504);
    EXPECT_EQ(b.data().MarginLeft, 35);
    EXPECT_EQ(b.data().MarginBottom, 10);
    EXPECT_EQ(FontToStr(b.shapeseries->marks.font), FontToStr(a.shapeseries->marks.font));
    QString again;
    b.SettingsToStr(again);
    EXPECT_EQ(again, text);

    // A word that is not a whole number changes nothing.
    b.data().MarginTop = 9;
    // The bad word is the seventh, after six good ones. The colour and the margin keep their
    // values, so the words must be parsed before anything is stored.
    EXPECT_FALSE(b.StrToSettings(" 1 2 3 4 5 6 x 8 f"));
    EXPECT_EQ(b.view().colourouter, 16711680);
    EXPECT_EQ(b.data().MarginTop, 9);
}

TEST(PolygonChart, AirAboveTheReliefIsMaskedWhite)
{
    TPolygonChart c;
    c.resize(600, 400);
    c.data().plotBrush = plot::Brush{0x808080, plot::BrushStyle::Solid}; // grey ground
    // Depths below the highest point: 30 at both ends, 0 at 500.
    c.NewModel({{0, 100}, {500, 130}, {1000, 100}}, true, kBox);
    // The body's top at depth 60 is below the deepest relief point at 30, so the air mask and the
    // body don't overlap.
    addBody(c, rect(200, 400, 60, 90), 0x0000FF);
    const QImage img = c.grab().toImage();
    EXPECT_EQ(at(img, c, 100, 10), QColor(Qt::white)); // above the relief (24 m deep here)
    EXPECT_EQ(at(img, c, 100, 40), QColor(128, 128, 128)); // ground under it
    // The point (220, 65) is near the body's upper left corner, while the caption is centred at
    // (300, 75). Moving it towards the centre could hit the caption's white box.
    EXPECT_EQ(at(img, c, 220, 65), QColor(255, 0, 0)); // the body, red (its caption in the middle)
    EXPECT_EQ(at(img, c, 300, 75), QColor(Qt::white)); // the caption's box
    EXPECT_EQ(at(img, c, 500, 2), QColor(128, 128, 128)); // the highest point: ground below 0

    // Without relief the mask is the band above depth 0.
    TPolygonChart flat;
    flat.resize(600, 400);
    flat.data().plotBrush = plot::Brush{0x808080, plot::BrushStyle::Solid};
    // The box starts at -20, which leaves a strip above depth 0 to be masked; with kBox there
    // would be none.
    flat.NewModel({}, false, {0, 1000, -20, 100});
    // Two points at depth 0 are enough for a level mask edge. The count is asserted because the
    // next line reads the first point.
    ASSERT_EQ(flat.airseries->count(), 2);
    EXPECT_EQ(flat.airseries->yValue(0), 0);
    const QImage f = flat.grab().toImage();
    EXPECT_EQ(at(f, flat, 500, -10), QColor(Qt::white));
    EXPECT_EQ(at(f, flat, 500, 10), QColor(128, 128, 128));
}

TEST(PolygonChart, NodeMarkersOnlyWhileAToolIsChosen)
{
    TPolygonChart c;
    c.resize(600, 400);
    c.NewModel({{0, 100}, {500, 130}, {1000, 100}}, true, kBox);
    addBody(c, rect(200, 400, 60, 90), 0x00FFFF); // yellow
    PolygonSection &m = c.model();
    // Group 1 is the body, since group 0 is the box. Nodes 0 and 2 are opposite corners, far
    // enough apart that their markers don't touch.
    const int fixedNode = m.polymodel[1][0].nodes[0];
    const int freeNode = m.polymodel[1][0].nodes[2];
    m.nodelist[std::size_t(fixedNode)].fixed = true;
    // These references point into the node list, so no node may be added while they are in use: a
    // growing vector could move its elements.
    const tnode &fx = m.nodelist[std::size_t(fixedNode)];
    const tnode &fr = m.nodelist[std::size_t(freeNode)];
    const tnode &top = m.nodelist[4]; // the relief node at 500

    ASSERT_EQ(c.view().tool, -1);
    // The two grabs differ just in the chosen tool, so a pixel that changes between them belongs
    // to a marker.
    const QImage none = c.grab().toImage();
    c.view().tool = 0;
    const QImage marked = c.grab().toImage();
    EXPECT_EQ(at(marked, c, fx.x, fx.z), QColor(0, 0, 0));
    EXPECT_EQ(at(marked, c, fr.x, fr.z), QColor(0, 0, 255)); // boundary node: blue
    EXPECT_EQ(at(marked, c, top.x, top.z), QColor(128, 128, 128));
    // The 3 x 3 square around the node.
    const QPoint p = pixelOf(c, fr.x, fr.z);
    EXPECT_EQ(marked.pixelColor(p + QPoint(1, 1)), QColor(0, 0, 255));
    // The marker reaches one pixel from the node in each direction, so an offset of three is clear
    // of it.
    EXPECT_NE(marked.pixelColor(p + QPoint(3, 3)), QColor(0, 0, 255));
    // Without a tool nothing is marked; the box corners never are.
    EXPECT_NE(at(none, c, fx.x, fx.z), QColor(0, 0, 0));
    EXPECT_NE(at(none, c, fr.x, fr.z), QColor(0, 0, 255));
    // Nodes 0 to 3 are the box corners. Comparing both grabs avoids assuming which colour the
    // frame or background has there.
    for (int k = 0; k < 4; ++k) {
        const QPoint q = pixelOf(c, m.nodelist[std::size_t(k)].x, m.nodelist[std::size_t(k)].z);
        EXPECT_EQ(marked.pixelColor(q), none.pixelColor(q)) << k;
    }
}

TEST(PolygonChart, InteriorNodesAreGreenAndBlackWhenFixed)
{
    // One body of four squares around a shared middle node (3 x 3 nodes).
    TPolygonChart c;
    c.resize(600, 400);
    c.NewModel({}, false, kBox);
    PolygonSection &m = c.model();
    // The new model already has nodes for its box, so the grid's indices are counted from the
    // current end of the list.
    const int first = int(m.nodelist.size());
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Nodes are numbered row by row: column c of row r is first + 3 * r + c, at x = 200,
            // 300, 400 and z = 40, 60, 80.
            tnode n;
            n.x = 200 + 100 * col;
            n.z = 40 + 20 * row;
            m.nodelist.push_back(n);
        }
    SPolygon body;
    // With a as the upper left node, the square goes round a, a + 1, a + 4, a + 3. For r = 1, q =
    // 0 that is 3, 4, 7, 6 counted from first. Node 4 occurs in all four squares, which makes it
    // the inner one.
    for (auto [r, q] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
        Polygon p;
        const int a = first + 3 * r + q;
        p.nodes = {a, a + 1, a + 4, a + 3};
        p.props = PolygonDefaults::standardSlots();
        body.push_back(p);
    }
    m.polymodel.push_back(body);
    // The body was pushed into the model directly, so the node classes of group 1 must be worked
    // out here; the marker colours depend on them.
    RecomputeGroupClasses(1, m.polymodel, m.nodelist);
    // Taken after the last push_back, so the reference stays valid for the rest of the test.
    const tnode &middle = m.nodelist[std::size_t(first + 4)];
    ASSERT_EQ(middle.topoclass, 2);
    c.RebuildShapes();
    c.view().tool = 3;
    // The captions sit at the squares' centres, away from the nodes.
    EXPECT_EQ(at(c.grab().toImage(), c, middle.x, middle.z), QColor(0, 128, 0));
    // No rebuild follows: the next grab already shows the change, so markers are drawn from the
    // nodes themselves and not from the shapes.
    m.nodelist[std::size_t(first + 4)].fixed = true;
    EXPECT_EQ(at(c.grab().toImage(), c, middle.x, middle.z), QColor(0, 0, 0));
    EXPECT_EQ(at(c.grab().toImage(), c, 200, 40), QColor(0, 0, 255)); // a boundary corner
}

TEST(PolygonChart, ShapesCarryIdentifiersThatKeepGrowing)
{
    TPolygonChart c;
    c.NewModel({}, false, kBox);
    addBody(c, rect(100, 200, 10, 40), 1);
    addBody(c, rect(300, 400, 10, 40), 2);
    const AllSpolygon &p = c.model().polymodel;
    ASSERT_EQ(c.shapeseries->shapes.size(), 2u);
    // The box polygon has no shape, and its identifier slot says so with -1.
    EXPECT_EQ(p[0][0].props[0], PolyProp(-1));
    // Copied out as a number because the rebuild below writes a new identifier into the same slot.
    const int first = std::get<int>(p[1][0].props[0]);
    c.RebuildShapes();
    const int second = std::get<int>(p[1][0].props[0]);
    // A rebuild gives out fresh, larger numbers, so an identifier kept from before can't be
    // mistaken for a new shape.
    EXPECT_GT(second, first);
    // FindShape takes a group and a polygon within it and gives the position in the shape list.
    // Positions run one behind the groups here because the box has no shape.
    EXPECT_EQ(c.FindShape(1, 0), 0);
    EXPECT_EQ(c.FindShape(2, 0), 1);
    EXPECT_EQ(c.FindShape(0, 0), -1);
    EXPECT_EQ(c.shapeseries->shapes[1].points.size(), 4u);
    EXPECT_EQ(c.shapeseries->shapes[1].color, 2);
}

TEST(PolygonChart, ShapesOfIdsAndMoveToFront)
{
    TPolygonChart c;
    c.NewModel({}, false, kBox);
    for (int k = 0; k < 3; ++k)
        addBody(c, rect(100 + 250 * k, 200 + 250 * k, 10, 40), k);
    // Reads the identifier at the moment of the call, so it stays right if a rebuild has changed
    // it.
    const auto id = [&](int g) { return std::get<int>(c.model().polymodel[std::size_t(g)][0].props[0]); };
    arofintM groups{3, 9, 8, 1}, subs{0, 9, 8, 0}, shapes;
    // The three lists run in parallel with the identifiers. The entries for -1 and the unknown
    // 12345 are dropped from groups and subs too, here the 9s and 8s, so what is left still
    // matches: group 3 is shape 2 and group 1 is shape 0.
    c.ShapesOfIds({id(3), -1, 12345, id(1)}, groups, subs, shapes);
    EXPECT_EQ(shapes, (arofintM{2, 0}));
    EXPECT_EQ(groups, (arofintM{3, 1}));
    EXPECT_EQ(subs, (arofintM{0, 0}));

    arofintM front{2};
    // The list is rewritten with the new positions, so 2 becomes 0. The other shapes keep their
    // order: groups 1, 2, 3 become 3, 1, 2.
    c.MoveShapesToFront(front);
    EXPECT_EQ(front, (arofintM{0}));
    EXPECT_EQ(c.shapeseries->shapes[0].id, id(3));
    EXPECT_EQ(c.FindShape(3, 0), 0);
    EXPECT_EQ(c.FindShape(1, 0), 1);
    EXPECT_EQ(c.FindShape(2, 0), 2);
}

TEST(PolygonChart, CaptionsAndColourHandler)
{
    TPolygonChart c;
    c.captionContext = [] { return CaptionContext{true, false, 0}; };
    c.NewModel({}, false, kBox);
    PolygonSection &m = c.model();
    // The helper is not used here, because the caption's properties must be set before the first
    // rebuild.
    ASSERT_TRUE(AddPolygonFromPoints(rect(100, 200, 10, 40), m.polymodel, m.nodelist,
                                     m.defaultprops));
    // A reference into the model, so later edits reach the chart. It would dangle if another body
    // were added and the list moved.
    aaa &props = m.polymodel[1][0].props;
    props[kSlotDensity] = 2.3;
    props[8] = 0;
    props[4] = 0x112233;
    c.RebuildShapes();
    // Caption kind 0 shows the density here: 2.3 as text, followed by one space.
    EXPECT_EQ(c.shapeseries->shapes[0].text, QString::fromStdString(ValueToStr(2.3, 1, true) + " "));
    EXPECT_TRUE(QFontMetrics(plot::toQFont(c.shapeseries->marks.font)).inFont(QChar('2')));

    // A caption kind the chart does not know keeps the caption.
    props[8] = 5;
    // The arguments are parallel lists of groups, polygons and shapes: polygon 0 of group 1 is
    // shape 0.
    c.UpdateShapes({1}, {0}, {0});
    EXPECT_EQ(c.shapeseries->shapes[0].text, QString::fromStdString(ValueToStr(2.3, 1, true) + " "));

    // A handler without a colour keeps slot 4; one with a colour sets it.
    c.onpolygoncolour = [](const aaa &) { return std::optional<int>(); };
    c.RebuildShapes();
    EXPECT_EQ(c.shapeseries->shapes[0].color, 0x112233);
    // The density 2.3 is above 2, so the handler answers 0xFF, which is red.
    c.onpolygoncolour = [](const aaa &p) {
        return std::optional<int>(PropToDouble(p[kSlotDensity]).value() > 2 ? 0xFF : 0);
    };
    c.RebuildShapes();
    EXPECT_EQ(c.shapeseries->shapes[0].color, 0xFF);
    // The handler's colour is also written back to the property slot, so the earlier 0x112233 is
    // gone from the model.
    EXPECT_EQ(props[4], PolyProp(0xFF));
}

TEST(PolygonChart, UndoRestoresTheBoxAndTheAxesFollow)
{
    TPolygonChart c;
    c.resize(600, 400);
    c.NewModel({}, false, kBox);
    addBody(c, rect(100, 200, 10, 40), 1);
    // Stores the state with the box 0 .. 1000, to which the undo below returns.
    c.SaveUndo();
    EXPECT_TRUE(c.SetModelBox(true, {-500, 2000, 0, 300}));
    EXPECT_EQ(c.bottomAxis().Maximum, 2000);
    // The enlarged state is stored as well, so the undo steps back from this entry to the one
    // before it.
    c.SaveUndo();
    // Set by hand to show that an undo drops an edit still in progress.
    c.view().editpending = true;
    ASSERT_TRUE(c.Undo());
    EXPECT_EQ(c.bottomAxis().Minimum, 0);
    EXPECT_EQ(c.bottomAxis().Maximum, 1000);
    EXPECT_EQ(c.leftAxis().Maximum, 100);
    EXPECT_EQ(c.rightAxis().Maximum, 100);
    EXPECT_FALSE(c.view().editpending);
    EXPECT_EQ(c.shapeseries->shapes.size(), 1u);
    // The scale follows the box: pixels per metre along the bottom axis.
    const plot::Axis &b = c.bottomAxis();
    // 1000 is the width of the restored box. A scale left over from the enlarged box would be 2500
    // / 1000 = 2.5 times too small.
    EXPECT_DOUBLE_EQ(c.view().pxperx, (b.IEndPos() - b.IStartPos()) / 1000.0);
    // Tools convert through pixelConversion and the drawing goes through the axis; both must put
    // the same x on the same pixel.
    EXPECT_DOUBLE_EQ(c.pixelConversion().PolyXToPixel(500), b.valueToPixel(500));
}

TEST(PolygonChart, AxisLimitsMoveTheBoxUnlessNodesAreCutOff)
{
    TPolygonChart c;
    c.resize(600, 400);
    c.NewModel({}, false, kBox);
    addBody(c, rect(100, 200, 10, 40), 1);
    // The body begins at x = 100, so a minimum of 150 would cut off two of its nodes, and the box
    // keeps its old limits.
    c.bottomAxis().setMinMax(150, 1000);
    c.AxesChanged();
    EXPECT_EQ(c.model().xmin, 0);
    // The new limits enclose all nodes, so here the box takes them over.
    c.bottomAxis().setMinMax(-100, 1200);
    c.leftAxis().setMinMax(0, 250);
    c.AxesChanged();
    EXPECT_EQ(c.model().xmin, -100);
    EXPECT_EQ(c.model().xmax, 1200);
    EXPECT_EQ(c.model().zmax, 250);
    EXPECT_EQ(c.model().nodelist[2].x, 1200); // the bottom-right corner followed
}

TEST(PolygonChart, BlockFileThroughTheChart)
{
    const auto dir = std::filesystem::temp_directory_path() / "kestrane_polygon_chart_test";
    // The folder has a fixed name and may remain from an earlier run; create_directories accepts
    // one that exists.
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "m.plg").string();

    TPolygonChart a;
    a.NewModel({}, false, kBox);
    addBody(a, rect(100, 200, 10, 40), 0xFF);
    a.model().drawnlines.push_back(line{{{0, 5}, {500, 20}}, {}, "contact", ""});
    // The line was added to the model directly, so its series has to be built before lineSeries
    // can return it.
    a.RebuildLines();
    ASSERT_NE(a.lineSeries(0), nullptr);
    EXPECT_EQ(a.lineSeries(0)->count(), 2);
    // The colour is changed on the series alone. Saving has to carry it into the line's look text,
    // or the file would keep the old appearance.
    a.lineSeries(0)->color = 0x00FF00;
    ASSERT_TRUE(a.SavePolygons(file, 0));
    EXPECT_EQ(a.model().drawnlines[0].look, SeriesToStr(a.lineSeries(0)).toStdString());

    TPolygonChart b;
    b.NewModel({}, false, kBox);
    int asked = 0;
    // Stands in for the user by returning the suggested text unchanged, and counts the questions
    // so that an extra one is noticed.
    b.questions.input = [&](const std::string &, const std::string &, const std::string &t) {
        ++asked;
        return t;
    };
    QSignalSpy changed(&b, &TPolygonChart::changeModel);
    ASSERT_TRUE(b.LoadPolygons(file));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(b.shapeseries->shapes.size(), 1u);
    ASSERT_NE(b.lineSeries(0), nullptr);
    // The colour comes back through the saved look text, since the second chart never saw the
    // first one's series.
    EXPECT_EQ(b.lineSeries(0)->color, 0x00FF00);
    EXPECT_EQ(b.lineSeries(0)->count(), 2);

    // A file without a block: false, nothing fired.
    std::ofstream(dir / "empty.plg") << "nothing\r\n";
    EXPECT_FALSE(b.LoadPolygons((dir / "empty.plg").string()));
    EXPECT_EQ(changed.count(), 1);
    std::filesystem::remove_all(dir);
}

TEST(PolygonChart, MouseMovesUpdateTheCursorOnceAModelIsReady)
{
    TPolygonChart c;
    c.resize(600, 400);
    QSignalSpy moved(&c, &TPolygonChart::cursorMove);
    sendMove(&c, QPoint(300, 200));
    EXPECT_EQ(moved.count(), 0); // no model yet
    c.NewModel({}, false, kBox);
    // The pixel is worked out after NewModel because the model's box sets the axis limits.
    const QPoint p = pixelOf(c, 250, 40);
    sendMove(&c, p);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(c.view().mousex, p.x());
    // The pixel was rounded, so the position read back can be off by part of a pixel; dividing 2
    // pixels by the scale turns the tolerance into metres.
    EXPECT_NEAR(c.view().cursorx, 250, 2.0 / c.view().pxperx);
    EXPECT_NEAR(c.view().cursorz, 40, 2.0 / c.view().pxperz);
    EXPECT_EQ(c.view().cursorpoint.re, c.view().cursorx);
}

TEST(PolygonChart, DoubleClickOnAPolygonOpensItsBodyDialog)
{
    TPolygonChart c;
    c.resize(600, 400);
    c.NewModel({}, false, kBox);
    addBody(c, rect(100, 300, 20, 60), 1);
    QSignalSpy changed(&c, &TPolygonChart::changeModel);
    c.ShowBodyDialog = nullptr;
    QTest::mouseDClick(&c, Qt::LeftButton, {}, pixelOf(c, 150, 30));
    // The release ends the gesture, so the next double click starts with no button held.
    QTest::mouseRelease(&c, Qt::LeftButton, {}, pixelOf(c, 150, 30));
    EXPECT_EQ(changed.count(), 0); // no dialog: nothing happens

    std::vector<std::array<int, 3>> opened;
    c.ShowBodyDialog = [&](int shape, int g, int s) {
        opened.push_back({shape, g, s});
        // The handler changes a property as a dialog would, so there is a real edit for the chart
        // to record.
        c.model().polymodel[std::size_t(g)][std::size_t(s)].props[kSlotDensity] = 1.5;
    };
    QTest::mouseDClick(&c, Qt::LeftButton, {}, pixelOf(c, 700, 30)); // outside every polygon
    QTest::mouseRelease(&c, Qt::LeftButton, {}, pixelOf(c, 700, 30));
    EXPECT_TRUE(opened.empty());
    const int stamp = c.model().undostamp();
    QTest::mouseDClick(&c, Qt::LeftButton, {}, pixelOf(c, 150, 30));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, pixelOf(c, 150, 30));
    ASSERT_EQ(opened.size(), 1u);
    // Shape 0, group 1, polygon 0: the group is one ahead of the shape because of the box.
    EXPECT_EQ(opened[0], (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(changed.count(), 1);
    // One accepted dialog makes one undo step; the earlier double click outside the body is before
    // the stamp and is not counted.
    EXPECT_EQ(c.model().undostamp(), stamp + 1);
    EXPECT_EQ(c.model().polymodelcopy, c.model().polymodel); // the edit copy follows
}

TEST(PolygonChart, ClientAlignFillsTheParentOrKeepsOneToOneScale)
{
    QWidget host;
    host.resize(900, 500);
    // The parent deletes the chart, so it must not be deleted here or placed on the stack after
    // the host.
    auto *c = new TPolygonChart(&host);
    c->resize(300, 300);
    c->SetClientAlign(true);
    EXPECT_EQ(c->size(), QSize(300, 300)); // nothing before a model
    c->NewModel({}, false, {0, 1000, 0, 200});
    c->SetClientAlign(true);
    EXPECT_EQ(c->geometry(), host.rect());
    EXPECT_TRUE(c->view().clientfill);
    // The event goes to the host, not the chart: the chart has to watch its parent to follow the
    // new size.
    sendResize(host, {1000, 600});
    EXPECT_EQ(c->geometry(), host.rect());

    c->SetClientAlign(false);
    EXPECT_FALSE(c->view().clientfill);
    EXPECT_EQ(c->x(), 0);
    // The height still comes from the parent, and the width follows from the scale. For a plot 500
    // pixels high, 200 m give 2.5 pixels per metre, so 1000 m need 2500 pixels.
    EXPECT_EQ(c->height(), host.height());
    // One metre across is one metre down, to the rounding of the width.
    EXPECT_NEAR(c->view().pxperx, c->view().pxperz, 2.0 / 1000);
    sendResize(host, {1200, 600});
    // The width of 1200 belongs to the host alone; a chart still filling its parent would have
    // taken it.
    EXPECT_NE(c->width(), 1200); // no longer following the parent
}

}  // namespace KESTRANE_UNITY_ID
