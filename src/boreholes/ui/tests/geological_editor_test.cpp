#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <QToolButton>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "boreholes/ui/geological_editor.h"
#include "charts/plot/image_item.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/borehole_overlay.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "survey/polygon/polygon_frame.h"
#include "../../../survey/tests/polygon_test_util.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

const ModelBox kBox{0, 1000, 0, 400};

// A frame on the box and one triangle body.
LinePolygons triangleModel()
{
    PolygonSection s;
    s.NewModel({}, false, kBox);
    const int n = int(s.nodelist.size());
    for (const complexM p : {complexM{200, 100}, complexM{600, 100}, complexM{400, 300}}) {
        tnode t;
        t.x = p.re;
        t.z = p.im;
        t.topoclass = 0;
        s.nodelist.push_back(t);
    }
    Polygon body;
    body.nodes = {n, n + 1, n + 2};
    body.props = PolygonDefaults::standardSlots();
    s.polymodel.push_back({body});
    return {s.polymodel, s.nodelist, {}, kBox};
}

GeologicalSource sourceWith(Qt::GlobalColor colour, double reliefTop)
{
    GeologicalSource s;
    s.box = kBox;
    s.relief = {{0, reliefTop}, {1000, reliefTop - 10}};
    s.picture = QImage(50, 20, QImage::Format_RGB32);
    s.picture.fill(colour);
    s.corners = {0, 0, 1000, 400};
    return s;
}

struct Editor {
    GeologicalEditorWindow w;
    QTemporaryDir dir;
    GeologicalEditorWindow::FileChoice next;
    std::optional<LinePolygons> line = triangleModel();
    int settingsShown = 0;
    QStringList bitmaps;
    QStringList informed;
    Editor()
    {
        w.chooseFile = [this](bool, const QString &) { return next; };
        w.inform = [this](const QString &text) { informed << text; };
        w.modelingPolygons = [this] { return line; };
        w.layeredPolygons = [this] { return line; };
        w.outputSettings = [this] { ++settingsShown; };
        w.saveScaledBitmap = [this](const QString &f) {
            bitmaps << f;
            return true;
        };
        w.automaticPicture = [] { return false; };
        w.resize(800, 500);
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    const PolygonSection &model() { return w.chart().model(); }
};

TEST(GeologicalEditor, ToolButtonsChooseTheirToolsAndReleaseToNone)
{
    Editor e;
    EXPECT_EQ(e.w.windowTitle(), "Geological editor");
    EXPECT_EQ(e.w.tool(), -1);
    struct Case {
        int code;
        const char *hint;
    };
    const Case cases[] = {{0, "Add polygon"}, {5, "Move node"}, {1001, "Add line"},
                          {1007, "Create polygon from two lines"}, {1008, "Move line"}};
    for (const Case &c : cases) {
        QAction *a = e.w.toolAction(c.code);
        ASSERT_NE(a, nullptr) << c.code;
        EXPECT_EQ(a->toolTip(), c.hint);
        a->trigger();
        EXPECT_EQ(e.w.tool(), c.code);
    }
    // Pressed again the button comes up and no tool is left.
    e.w.toolAction(1008)->trigger();
    EXPECT_EQ(e.w.tool(), -1);
    EXPECT_EQ(e.w.tools->checkedAction(), nullptr);
}

TEST(GeologicalEditor, UndoLeftRedoRightAndEscapeEndsTheEdit)
{
    Editor e;
    e.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.w));
    e.w.TakeModelFromMainWindow(sourceWith(Qt::blue, 0));
    e.w.modelingAction->trigger();
    ASSERT_EQ(e.model().polymodel.size(), 2u);
    QTest::mouseClick(e.w.undoButton, Qt::LeftButton);
    EXPECT_EQ(e.model().polymodel.size(), 1u);
    QTest::mouseClick(e.w.undoButton, Qt::RightButton);
    EXPECT_EQ(e.model().polymodel.size(), 2u);

    // With an edit under way the button (and Escape) only end it.
    e.w.chart().view().editpending = true;
    QTest::mouseClick(e.w.undoButton, Qt::LeftButton);
    EXPECT_FALSE(e.w.chart().view().editpending);
    EXPECT_EQ(e.model().polymodel.size(), 2u);
    e.w.toolAction(5)->trigger();
    e.w.chart().view().editpending = true;
    QTest::keyClick(&e.w, Qt::Key_Escape);
    EXPECT_FALSE(e.w.chart().view().editpending);
    EXPECT_EQ(e.w.tool(), 5);
}

TEST(GeologicalEditor, ReopeningKeepsThePolygonsAndRenewsPictureAndRelief)
{
    Editor e;
    e.w.TakeModelFromMainWindow(sourceWith(Qt::blue, 0));
    e.w.modelingAction->trigger();
    const AllSpolygon drawn = e.model().polymodel;
    ASSERT_EQ(drawn.size(), 2u);
    GeologicalSource again = sourceWith(Qt::green, 50);
    again.box = {-500, 2000, 0, 900}; // the editor's own frame wins over the new box
    e.w.TakeModelFromMainWindow(again);
    ASSERT_EQ(e.model().polymodel.size(), 2u);
    EXPECT_EQ(e.model().polymodel[1][0].nodes, drawn[1][0].nodes);
    EXPECT_EQ(e.model().box().xmin, 0);
    EXPECT_EQ(e.model().box().xmax, 1000);
    EXPECT_EQ(e.model().box().zmax, 400);
    EXPECT_EQ(e.w.background()->image.pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(e.model().reliefinput, again.relief);
}

TEST(GeologicalEditor, LayeredModelIsACopy)
{
    Editor e;
    e.w.TakeModelFromMainWindow(sourceWith(Qt::blue, 0));
    e.w.layeredAction->trigger();
    ASSERT_EQ(e.model().polymodel.size(), 2u);
    const int node = e.model().polymodel[1][0].nodes[0];
    e.w.chart().model().nodelist[std::size_t(node)].x += 50;
    EXPECT_EQ(e.line->nodes[std::size_t(node)].x, 200);
    // Without a model of the line nothing changes, and the user is told why.
    e.line.reset();
    e.w.layeredAction->trigger();
    EXPECT_EQ(e.model().polymodel.size(), 2u);
    EXPECT_EQ(e.informed, QStringList{QStringLiteral("The active line has no polygons of the layered mode.")});
    e.w.removeAllAction->trigger();
    EXPECT_EQ(e.model().polymodel.size(), 1u);
}

TEST(GeologicalEditor, ModelSizeIsCheckedFirst)
{
    Editor e;
    e.w.TakeModelFromMainWindow(sourceWith(Qt::blue, 0));
    struct Case {
        const char *left, *right, *bottom;
        bool changed;
    };
    const Case cases[] = {{"100", "50", "300", false}, {"0", "1000", "0", false},
                          {"a", "1000", "300", false}, {"-100", "1200", "600", true}};
    for (const Case &c : cases) {
        const ModelBox before = e.model().box();
        EXPECT_EQ(e.w.SetModelSize(c.left, c.right, c.bottom), c.changed) << c.left;
        if (!c.changed) {
            EXPECT_EQ(e.model().box().xmin, before.xmin) << c.left;
            EXPECT_EQ(e.model().box().zmax, before.zmax) << c.left;
        }
    }
    EXPECT_EQ(e.model().box().xmin, -100);
    EXPECT_EQ(e.model().box().xmax, 1200);
    EXPECT_EQ(e.model().box().zmax, 600);
}

TEST(GeologicalEditor, SectionFileWithItsPolygonsLoadsBackEqual)
{
    Editor e;
    e.w.TakeModelFromMainWindow(sourceWith(Qt::blue, 0));
    e.w.modelingAction->trigger();
    e.next = {e.path("geo"), 0};
    e.w.savePolygonsAction->trigger();
    ASSERT_TRUE(QFile::exists(e.path("geo.sec")));
    ASSERT_TRUE(QFile::exists(e.path("geo.bmp")));
    QFile f(e.path("geo.sec"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GT(lines.size(), 4);
    EXPECT_EQ(lines[2].trimmed(), QByteArray()); // the polygon block from the fourth line

    Editor other;
    other.next = {e.path("geo.sec"), 0};
    other.w.loadPolygonsAction->trigger();
    ASSERT_EQ(other.model().polymodel.size(), e.model().polymodel.size());
    for (std::size_t g = 0; g < e.model().polymodel.size(); ++g) {
        ASSERT_EQ(other.model().polymodel[g].size(), e.model().polymodel[g].size());
        for (std::size_t k = 0; k < e.model().polymodel[g].size(); ++k)
            EXPECT_EQ(other.model().polymodel[g][k].nodes, e.model().polymodel[g][k].nodes);
    }
    EXPECT_EQ(PropToDouble(other.model().polymodel[1][0].props[kSlotDensity]).value(),
              PropToDouble(e.model().polymodel[1][0].props[kSlotDensity]).value());
    ASSERT_EQ(other.model().nodelist.size(), e.model().nodelist.size());
    for (std::size_t i = 0; i < e.model().nodelist.size(); ++i) {
        EXPECT_DOUBLE_EQ(other.model().nodelist[i].x, e.model().nodelist[i].x);
        EXPECT_DOUBLE_EQ(other.model().nodelist[i].z, e.model().nodelist[i].z);
    }
    EXPECT_TRUE(other.w.background()->active);
    EXPECT_TRUE(other.w.windowTitle().startsWith("Section editor "));
}

// The relief of line 1 of the example data: its stations' (position, elevation), read from the
// file here rather than through the program's line builder.
arofcomplexM exampleLineOneRelief()
{
    std::ifstream in(KESTRANE_SOURCE_DIR "/examples/two_lines.gm");
    arofcomplexM relief;
    std::string row;
    while (std::getline(in, row)) {
        const arofdoubleM v = ParseDoubleLine(row);
        // line, position, x, y, elevation: the first five fields of a station row
        if (v.size() >= 5 && v[0] == 1)
            relief.push_back({v[1], v[4]});
    }
    return relief;
}

QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The road through the window: a model drawn over the section, File › Save polygons as a
// section file, "Remove all polygons", File › Load polygons of that file. The nodes come back
// where they were saved, the relief stays the line's, and saving again writes the same file.
// Over a relief the block's depths are measured from its own top line while it is fitted in:
// they must meet the relief of the line the editor holds, not none.
TEST(GeologicalEditor, OwnSectionFileReadsBackItsNodesAndRelief)
{
    const arofcomplexM lineOne = exampleLineOneRelief();
    ASSERT_GT(lineOne.size(), 100u);
    ASSERT_EQ(lineOne.front().re, 0);
    ASSERT_EQ(lineOne.back().re, 2000);
    struct Case {
        const char *name;
        arofcomplexM relief;
        bool surfaceLayer; // a layer that shares the surface's nodes, else a rectangle below it
    };
    const Case cases[] = {{"flat, rectangle", {}, false},
                          {"flat, surface layer", {}, true},
                          {"line 1, rectangle", lineOne, false},
                          {"line 1, surface layer", lineOne, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        e.w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.w));
        GeologicalSource source = sourceWith(Qt::white, 0);
        source.box = {0, 2000, 0, 600};
        source.corners = {0, 0, 2000, 600};
        source.relief = c.relief;
        e.w.TakeModelFromMainWindow(source);
        TPolygonChart &chart = e.w.chart();
        PolygonSection &m = chart.model();
        ASSERT_EQ(m.reliefinput, c.relief);
        const auto depth = [&m](double x) {
            return m.relief.size() >= 2 ? InterpPoints(m.relief, x) : 0.0;
        };
        if (c.surfaceLayer) {
            // "Add sub-polygon to other" on the frame: a line from the left top corner under the
            // surface to the right top corner; of its two sides, the one above it.
            const arofcomplexM line{{m.nodelist[0].x, m.nodelist[0].z},
                                    {400, depth(400) + 150},
                                    {800, depth(800) + 180},
                                    {m.nodelist[3].x, m.nodelist[3].z}};
            const Tnodes nodes = m.nodelist;
            const AllSpolygon polys = m.polymodel;
            for (const bool reverse : {false, true}) {
                m.nodelist = nodes;
                m.polymodel = polys;
                ASSERT_TRUE(AddSubPolygonToFrame(0, 3, reverse, m.nodelist, m.polymodel, line,
                                                 m.box(), m.defaultprops));
                const arofintM &ring = m.polymodel[0].back().nodes;
                if (std::find(ring.begin(), ring.end(), 1) == ring.end())
                    break;
            }
            const arofintM &ring = m.polymodel[0].back().nodes;
            ASSERT_EQ(std::find(ring.begin(), ring.end(), 1), ring.end());
            // Over line 1's relief the layer runs along the surface's own nodes.
            const auto onTop = std::count_if(ring.begin(), ring.end(), [&m](int k) {
                return m.nodelist[std::size_t(k)].frameclass == kFrameTop;
            });
            EXPECT_EQ(onTop > 0, !c.relief.empty());
            chart.SaveUndo();
            chart.RebuildShapes();
        } else {
            // "Add polygon": left clicks, the right click on the last corner.
            chart.relayout();
            const auto at = [&chart](double x, double z) {
                return QPoint(int(std::lround(chart.data().bottomAxis().valueToPixel(x))),
                              int(std::lround(chart.data().leftAxis().valueToPixel(z))));
            };
            e.w.toolAction(0)->trigger();
            const complexM corners[] = {{400, 200}, {800, 200}, {800, 400}, {400, 400}};
            for (int k = 0; k < 4; ++k) {
                const QPoint p = at(corners[k].re, corners[k].im);
                QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(chart.mapToGlobal(p)),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(&chart, &move);
                QTest::mouseClick(&chart, k < 3 ? Qt::LeftButton : Qt::RightButton, {}, p);
            }
            e.w.toolAction(0)->trigger();
        }
        ASSERT_EQ(m.polymodel.size(), c.surfaceLayer ? 1u : 2u);
        const std::vector<arofcomplexM> drawn = polytest::ringPoints(m.polymodel, m.nodelist);
        const arofcomplexM relief = m.relief;

        e.next = {e.path("geo"), 0};
        e.w.savePolygonsAction->trigger();
        const QByteArray saved = fileBytes(e.path("geo.sec"));
        ASSERT_FALSE(saved.isEmpty());
        e.w.removeAllAction->trigger();
        ASSERT_EQ(m.polymodel.size(), 1u);
        e.next = {e.path("geo.sec"), 0};
        e.w.loadPolygonsAction->trigger();

        EXPECT_EQ(m.reliefinput, c.relief);
        ASSERT_EQ(m.relief.size(), relief.size());
        for (std::size_t i = 0; i < relief.size(); ++i) {
            EXPECT_NEAR(m.relief[i].re, relief[i].re, 1e-9) << i;
            EXPECT_NEAR(m.relief[i].im, relief[i].im, 1e-9) << i;
        }
        EXPECT_LE(polytest::ringsApart(polytest::ringPoints(m.polymodel, m.nodelist), drawn), 1e-9);
        // Saved again, the file holds the same relief and nodes (the shape numbers in the
        // property lines are the chart's own, renewed when shapes are rebuilt).
        e.next = {e.path("again"), 0};
        e.w.savePolygonsAction->trigger();
        const QList<QByteArray> first = saved.split('\n');
        const QList<QByteArray> second = fileBytes(e.path("again.sec")).split('\n');
        // corners, the empty line, header, values, box, relief flag and points, node count, nodes
        const qsizetype throughNodes = 8 + qsizetype(m.nodelist.size());
        ASSERT_GT(first.size(), throughNodes);
        ASSERT_GT(second.size(), throughNodes);
        EXPECT_EQ(second.mid(1, throughNodes), first.mid(1, throughNodes));
        EXPECT_EQ(first[6].trimmed(), c.relief.empty() ? QByteArray("0 0") : QByteArray("1 121"));
    }
}

// A section is saved by replacing its files whole: second names of the old files (hard links)
// keep the old section and picture, which writes in place would have changed under them too.
TEST(GeologicalEditor, SavingASectionReplacesItsFilesWhole)
{
    Editor e;
    e.w.TakeModelFromMainWindow(sourceWith(Qt::blue, 0));
    e.w.modelingAction->trigger();
    e.next = {e.path("geo"), 0};
    e.w.savePolygonsAction->trigger();
    const auto bytes = [&](const char *name) {
        QFile f(e.path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray firstSection = bytes("geo.sec");
    ASSERT_FALSE(firstSection.isEmpty());
    for (const auto &[from, to] : {std::pair{"geo.sec", "old.sec"}, std::pair{"geo.bmp", "old.bmp"}})
        ASSERT_EQ(::link(QFile::encodeName(e.path(from)).constData(),
                         QFile::encodeName(e.path(to)).constData()),
                  0);

    e.w.TakeModelFromMainWindow(sourceWith(Qt::red, 0));
    e.line = std::nullopt;
    e.w.removeAllAction->trigger();
    e.next = {e.path("geo"), 0};
    e.w.savePolygonsAction->trigger();
    EXPECT_EQ(bytes("old.sec"), firstSection);
    EXPECT_NE(bytes("geo.sec"), firstSection);
    EXPECT_EQ(QImage(e.path("old.bmp")).pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(QImage(e.path("geo.bmp")).pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files).size(), 4) << "no temporary file left";

    // The section read back holds what was saved last: no polygon but the frame.
    Editor other;
    other.next = {e.path("geo.sec"), 0};
    other.w.loadPolygonsAction->trigger();
    EXPECT_EQ(other.model().polymodel.size(), e.model().polymodel.size());
}

TEST(GeologicalEditor, PicturesAndOutputSettings)
{
    Editor e;
    e.w.TakeModelFromMainWindow(sourceWith(Qt::blue, 0));
    e.w.outputSettingsAction->trigger();
    EXPECT_EQ(e.settingsShown, 1);
    e.next = {e.path("pic.bmp"), 1};
    e.w.savePolygonsAction->trigger();
    EXPECT_EQ(e.bitmaps, QStringList{e.path("pic.bmp")});
    // A metafile is asked for: the picture is written as SVG.
    e.next = {e.path("vec.emf"), 1};
    e.w.savePolygonsAction->trigger();
    ASSERT_TRUE(QFile::exists(e.path("vec.svg")));
    QFile svg(e.path("vec.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}

TEST(GeologicalEditor, ClosingStoresTheLinesLooks)
{
    Editor e;
    e.w.TakeModelFromMainWindow(sourceWith(Qt::blue, 0));
    line l;
    l.vertices = {{100, 50}, {900, 80}};
    l.values = {0, 0};
    e.w.chart().model().drawnlines = {l};
    e.w.chart().RebuildLines();
    ASSERT_NE(e.w.chart().lineSeries(0), nullptr);
    // The unhinted button makes that line's look the look of new lines.
    e.w.lineLookAction->trigger();
    EXPECT_FALSE(e.w.chart().NewLineLook.isEmpty());
    e.w.show();
    e.w.close();
    EXPECT_EQ(e.model().drawnlines[0].look, e.w.chart().NewLineLook.toStdString());
}

TEST(GeologicalEditor, PrintPreviewDrawsTheChartWithItsBoreholes)
{
    Editor e;
    e.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.w));
    e.w.TakeModelFromMainWindow(sourceWith(Qt::blue, 0));
    const QString pdf = e.path("print.pdf");
    int pages = 0;
    e.w.runPreview = [&](QPrintPreviewDialog &) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        e.w.PrintChart(printer);
        ++pages;
    };
    e.w.printAction->trigger();
    EXPECT_EQ(pages, 1);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

TEST(GeologicalEditor, BoreholesOfItsOwn)
{
    Editor e;
    e.w.TakeModelFromMainWindow(sourceWith(Qt::blue, 0));
    carotagedata b;
    b.kind = 2;
    b.position = 500;
    b.width = 1;
    b.bottoms = {100, 200};
    b.thicknesses = {100, 100};
    b.colors = {0xFF, 0xFF00};
    b.patterns = {0, 0};
    b.labels = {"a", "b"};
    e.w.setBoreholes({b});
    ASSERT_EQ(e.w.overlay().size(), 1);
    // After a resize the band follows the axes as they are then.
    e.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.w));
    e.w.resize(500, 700);
    QTest::qWait(50);
    const plot::Axis &h = e.w.chart().bottomAxis();
    EXPECT_NEAR(e.w.overlay().image(0)->x2 - e.w.overlay().image(0)->x1,
                2 * (h.Maximum - h.Minimum) / 100, 1e-6);
    EXPECT_TRUE(e.w.overlay().image(0)->drawAfterSeries);
    EXPECT_EQ(e.w.boreholes()[0].samples.size(), 4u);
    e.w.removeBoreholesAction->trigger();
    EXPECT_TRUE(e.w.boreholes().empty());
    EXPECT_EQ(e.w.overlay().size(), 0);

    // "Load borehole data" of an older list whose data file is gone: the file is named.
    QFile list(e.path("holes.lst"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write((e.path("gone.dat") + "\nGone\n200 1 0 0 0 0 0\n").toUtf8());
    list.close();
    e.next = {e.path("holes.lst"), 0};
    e.w.loadBoreholesAction->trigger();
    EXPECT_TRUE(e.w.boreholes().empty());
    EXPECT_EQ(e.informed,
              QStringList{"Data files named in the borehole list that were not found: 1 ("
                          + e.path("gone.dat") + "). Their boreholes were left out."});
}

// "Add polygon" as a user draws it: left clicks add points and leave the polygon open (a left
// click on the first node closes nothing); the status bar says that the right click adds the
// last point and closes it. The closed polygon is in the model and in the saved polygon file.
TEST(GeologicalEditor, AddPolygonIsClosedByTheRightClickTheStatusBarNames)
{
    Editor e;
    e.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.w));
    e.w.TakeModelFromMainWindow(sourceWith(Qt::white, 0));
    TPolygonChart &c = e.w.chart();
    c.relayout();
    const auto at = [&c](double x, double z) {
        return QPoint(int(std::lround(c.data().bottomAxis().valueToPixel(x))),
                      int(std::lround(c.data().leftAxis().valueToPixel(z))));
    };
    const auto click = [&](double x, double z, Qt::MouseButton b) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at(x, z)), QPointF(c.mapToGlobal(at(x, z))), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &move);
        QTest::mouseClick(&c, b, {}, at(x, z));
    };
    EXPECT_TRUE(e.w.toolHint->text().isEmpty());
    e.w.toolAction(0)->trigger();
    EXPECT_EQ(e.w.toolHint->text(), GeologicalEditorWindow::ToolHintText(0));
    EXPECT_TRUE(e.w.toolHint->text().contains(QStringLiteral("right click")));
    EXPECT_TRUE(e.w.toolHint->isVisible());

    const complexM corners[] = {{200, 100}, {600, 100}, {600, 300}, {200, 300}};
    for (const complexM &p : corners)
        click(p.re, p.im, Qt::LeftButton);
    click(200, 100, Qt::LeftButton); // on the first node
    EXPECT_EQ(e.model().polymodel.size(), 1u);
    EXPECT_TRUE(c.view().editpending);

    // Drawn again as the hint says: three left clicks, the right click on the last corner.
    QTest::keyClick(&e.w, Qt::Key_Escape);
    for (int k = 0; k < 3; ++k)
        click(corners[k].re, corners[k].im, Qt::LeftButton);
    click(corners[3].re, corners[3].im, Qt::RightButton);
    ASSERT_EQ(e.model().polymodel.size(), 2u);
    ASSERT_EQ(e.model().polymodel[1][0].nodes.size(), 4u);

    e.next = {e.path("drawn"), 2};
    e.w.savePolygonsAction->trigger();
    // Read back over the same section (the polygons follow the surface they are put under).
    Editor other;
    other.w.TakeModelFromMainWindow(sourceWith(Qt::white, 0));
    other.next = {e.path("drawn.plg"), 1};
    other.w.loadPolygonsAction->trigger();
    ASSERT_EQ(other.model().polymodel.size(), 2u);
    const arofintM &ring = other.model().polymodel[1][0].nodes;
    ASSERT_EQ(ring.size(), 4u);
    // The corners where they were clicked, within a pixel.
    const double pixel = 1000.0 / c.data().layout().plotRect.width();
    for (const complexM &p : corners) {
        const bool found = std::any_of(ring.begin(), ring.end(), [&](int n) {
            const tnode &t = other.model().nodelist[std::size_t(n)];
            return std::abs(t.x - p.re) <= 2 * pixel && std::abs(t.z - p.im) <= 2 * pixel;
        });
        EXPECT_TRUE(found) << p.re << " " << p.im;

    }

    // The tool released: no hint.
    e.w.toolAction(0)->trigger();
    EXPECT_TRUE(e.w.toolHint->text().isEmpty());
}

} // namespace KESTRANE_UNITY_ID
