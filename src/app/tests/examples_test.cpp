// The files of examples/: each small, each opening without a message, and each method's example
// giving back what it holds when its forward problem runs (they were computed by the program
// from the known models of src/app/examples/example_models.h).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "app/borehole_wiring.h"
#include "app/graphics_map_wiring.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/polygon_mode.h"
#include "app/small_dialogs.h"
#include "app/sounding_wiring.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "charts/polygon/body_dialog.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"
#include "examples/example_models.h"
#include "io/ui/data_projection_dialog.h"
#include "numerics/number_text.h"
#include "views/ui/graphics_map.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

using namespace kestrane;
using namespace kestrane::examples;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const fs::path kExamples = test::kExampleData.parent_path();

struct Window {
    test::TestMainWindow w;

    explicit Window(const char *file)
    {
        w->commands().arguments = [] { return QStringList(); };
        opened = w->commands().OpenData(QString::fromStdString((kExamples / file).string()));
    }
    bool opened = false;
    MainWindowState &state() const { return w->state(); }
    tlinesd &line(int i) const { return state().survdata.lines.at(std::size_t(i)); }
    QAction *action(const char *name) const { return w->views().menus->action(name); }
    QStringList said() const { return w.prompter.errors + w.prompter.warnings + w.prompter.informed; }
};

TEST(Examples, EveryExampleIsListedAndUnderOneMegabyte)
{
    const std::set<std::string> expected = {kDataFile, kArealFile, kProjectFile, kVesFile,
                                             kMtFile, kSrtFile, kTdfFile, kUsfFile,
                                             kBoreholeFile, kBackgroundFile, kBackgroundPicture};
    std::set<std::string> found;
    for (const fs::directory_entry &e : fs::directory_iterator(kExamples)) {
        found.insert(e.path().filename().string());
        EXPECT_LT(e.file_size(), 1024u * 1024u) << e.path();
    }
    EXPECT_EQ(found, expected);
}

TEST(Examples, TheDataFilesOpenAndComputeTheirField)
{
    for (const char *file : {kDataFile, kArealFile}) {
        Window w(file);
        ASSERT_TRUE(w.opened) << file << ": " << w.said().join("|").toStdString();
        w.action("SpeedButton6")->trigger();
        EXPECT_TRUE(w.said().isEmpty()) << file << ": " << w.said().join("|").toStdString();
        EXPECT_GT(w.w->views().calculatedGravity->count(), 0) << file;
    }
}

// The calculated values of the line's stations in the active method.
arofdoubleM calculated(const Window &w, int line)
{
    const survey &s = w.state().survdata;
    arofdoubleM out;
    for (const int i : w.line(line).pointindex) {
        const obs &o = s.allpoints.at(std::size_t(i));
        out.push_back(s.method == 1 ? o.magcalc : o.gravcalc);
    }
    return out;
}

TEST(Examples, TheProjectHoldsAMeshAndAPolygonModelThatComputeWhatItKept)
{
    Window w(kProjectFile);
    ASSERT_TRUE(w.opened) << w.said().join("|").toStdString();
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    ASSERT_EQ(w.state().survdata.lines.size(), 2u);

    // Line 1: the bodies' cells in its mesh, their field as the project kept it.
    ASSERT_EQ(w.state().survdata.activeline, 0);
    const MeshModel &mesh = w.state().mesh;
    // Every body has cells: the densest, the lightest and the most magnetic.
    double lowest = 0.0, highest = 0.0;
    for (const arofdoubleM &column : mesh.grids.at(0))
        for (const double v : column) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    ASSERT_EQ(w.state().survdata.method, 0);
    EXPECT_EQ(highest, 0.35);
    EXPECT_EQ(lowest, -0.25);
    double magnetic = 0.0;
    for (const arofdoubleM &column : w.line(0).cellvalues[1])
        for (const double v : column)
            magnetic = std::max(magnetic, v);
    EXPECT_EQ(magnetic, 150.0);
    const arofdoubleM kept = calculated(w, 0);
    w.action("SpeedButton6")->trigger();
    const arofdoubleM now = calculated(w, 0);
    ASSERT_EQ(now.size(), kept.size());
    for (std::size_t i = 0; i < now.size(); ++i)
        EXPECT_NEAR(now[i], kept[i], 1e-6 * (1.0 + std::fabs(kept[i]))) << i;

    // Line 2: one polygon a body besides the frame, with the bodies' densities.
    const AllSpolygon &polygons = w.line(1).polygons;
    ASSERT_EQ(polygons.size(), kBodies.size() + 1);
    for (std::size_t k = 0; k < kBodies.size(); ++k)
        EXPECT_EQ(PropToDouble(polygons[k + 1].at(0).props[kSlotDensity]).value(), kBodies[k].density);
    w.w->commands().selectLine(1, true);
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
}

// --- the project's worked example, as the manual tells it --------------------------------------

// The widest difference of one colour channel.
int colourDistance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// The colours the block section shows: the centre of a cell holding a value, and the colour bar's
// ends.
struct SectionShot {
    const TTModelSection2d &section;
    QImage shot;

    explicit SectionShot(TTModelSection2d &s) : section(s), shot(s.grab().toImage()) {}
    // The deepest cell holding v (every cell of the ground holds 0), away from the station
    // markers along the top.
    QColor cell(double v) const
    {
        const MeshModel &m = section.model();
        for (int j = m.lastrow; j >= 0; --j)
            for (int i = 0; i <= m.lastcol; ++i) {
                if (m.grids.at(0).at(std::size_t(i)).at(std::size_t(j)) != v)
                    continue;
                const double x = 0.5 * (m.xnodes[std::size_t(i)] + m.xnodes[std::size_t(i) + 1]);
                const double z = 0.25 * (m.NodeZ(i, j) + m.NodeZ(i + 1, j) + m.NodeZ(i, j + 1) + m.NodeZ(i + 1, j + 1));
                return shot.pixelColor(int(std::lround(section.data().bottomAxis().valueToPixel(x))),
                                       int(std::lround(section.data().leftAxis().valueToPixel(z))));
            }
        ADD_FAILURE() << "no cell holds " << v;
        return {};
    }
    QColor bar(bool top) const
    {
        const QRectF P = section.data().layout().plotRect;
        const int x = int(P.right()) + section.bargap + section.barwidth / 2;
        return shot.pixelColor(x, top ? int(P.top()) + 1 : int(P.top() + P.height()) - 2);
    }
};

TEST(Examples, TheProjectShowsItsBodiesAndItsWorkedExampleHolds)
{
    Window w(kProjectFile);
    ASSERT_TRUE(w.opened) << w.said().join("|").toStdString();
    const MainWindowViews &v = w.w->views();
    TTModelSection2d &section = *v.blockSection;
    section.resize(1000, 420);

    // Line 1, gravity: the colour range spans the densities, so the densest body takes the
    // bar's top colour, the lightest its bottom one, and the small one stands out of the ground.
    EXPECT_EQ(section.view().minvalue, -0.25);
    EXPECT_EQ(section.view().maxvalue, 0.35);
    {
        const SectionShot g(section);
        const QColor ground = g.cell(0.0);
        EXPECT_EQ(g.cell(0.35), g.bar(true));
        EXPECT_EQ(g.cell(-0.25), g.bar(false));
        for (const Body &b : kBodies)
            EXPECT_GE(colourDistance(g.cell(b.density), ground), 64) << b.density;
    }
    // Magnetics: 0 to 150 units, the small body at the top, the one at 800 m apart from the
    // ground, the light body not magnetic.
    w.action("SpeedButton3")->trigger();
    EXPECT_EQ(section.view().minvalue, 0.0);
    EXPECT_EQ(section.view().maxvalue, 150.0);
    {
        const SectionShot m(section);
        EXPECT_EQ(m.cell(150.0), m.bar(true));
        EXPECT_EQ(m.cell(0.0), m.bar(false));
        EXPECT_GE(colourDistance(m.cell(40.0), m.cell(0.0)), 64);
    }
    w.action("SpeedButton7")->trigger();
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();

    // Line 2 in the polygon mode: the bodies labelled with their densities, coloured from the
    // colour bar.
    w.w->commands().selectLine(1, true);
    w.action("SpeedButton9")->trigger();
    TPolygonChart &chart = *v.polygonChart;
    ASSERT_FALSE(chart.isHidden());
    PolygonToolButton(*w.w.form, 5)->trigger(); // "Move node", for the last step
    chart.AdjustScale();
    const auto captions = [&chart] {
        QStringList texts;
        for (const plot::MapSeries::Shape &shape : chart.shapeseries->shapes)
            texts << shape.text;
        texts.sort();
        return texts;
    };
    EXPECT_EQ(captions(), QStringList({"-0.25", "0.10", "0.35"}));
    // Under M, their susceptibilities.
    w.action("SpeedButton3")->trigger();
    EXPECT_EQ(captions(), QStringList({"0", "150", "40"}));
    w.action("SpeedButton7")->trigger();
    chart.AdjustScale();

    const PolygonSection &model = chart.model();
    const double top = w.state().mesh.reliefmax;
    const auto pixel = [&chart](double x, double z) {
        return QPoint(int(std::lround(chart.bottomAxis().valueToPixel(x))),
                      int(std::lround(chart.leftAxis().valueToPixel(z))));
    };
    {
        const QImage shot = chart.grab().toImage();
        const QColor ground = shot.pixelColor(pixel(100.0, top + 600.0));
        // Below each large body's caption, inside it.
        for (const Body &b : {kBodies[1], kBodies[2]}) {
            const QColor inside = shot.pixelColor(pixel(b.position[1], top - b.elevation + 0.6 * b.radius));
            EXPECT_GE(colourDistance(inside, ground), 64) << b.density;
        }
    }

    // A double click on a body opens its parameters: its values, the kind of its caption (the
    // value of the method shown) and its name, which "User text" puts in the caption.
    {
        QString name, density, caption;
        test::DialogWatch<BodyDialog> body([&](BodyDialog &d) {
            name = d.captionText()->text();
            density = d.densityEdit()->text();
            caption = d.captionKind()->currentText();
            d.captionKind()->setCurrentIndex(d.captionKind()->findText(QStringLiteral("User text")));
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Button4")), Qt::LeftButton);
        });
        QTest::mouseDClick(&chart, Qt::LeftButton, {}, pixel(kBodies[1].position[1], top - kBodies[1].elevation + 0.6 * kBodies[1].radius));
        EXPECT_EQ(body.shown, 1);
        EXPECT_EQ(name, QStringLiteral("Body 2"));
        EXPECT_EQ(StrToValue(density.toStdString()), 0.35) << density.toStdString();
        EXPECT_EQ(caption, QStringLiteral("Current"));
        EXPECT_EQ(captions(), QStringList({"-0.25", "0.10", "Body 2"}));
    }

    // With "Move node", a corner of the 0.35 body taken with a left click, moved 60 m up and dropped
    // with a right click; the field is computed again and rises over the body.
    const Polygon *dense = nullptr;
    for (const SPolygon &group : model.polymodel)
        for (const Polygon &p : group)
            if (PropToDouble(p.props[kSlotDensity]).value_or(0.0) == 0.35)
                dense = &p;
    ASSERT_NE(dense, nullptr);
    int corner = dense->nodes.front();
    for (const int n : dense->nodes)
        if (model.nodelist[std::size_t(n)].z < model.nodelist[std::size_t(corner)].z)
            corner = n;
    const tnode before = model.nodelist[std::size_t(corner)];
    const std::size_t station = [&] {
        const LinePoints &points = w.state().survdata.linepoints;
        std::size_t best = 0;
        double distance = 1e300;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (!isMissing(points[i].grav) && std::fabs(points[i].position - before.x) < distance) {
                distance = std::fabs(points[i].position - before.x);
                best = i;
            }
        return best;
    }();
    const double fieldBefore = w.state().survdata.linepoints[station].gravcalc;

    const QPoint from = pixel(before.x, before.z);
    const QPoint to = pixel(before.x, before.z - 60.0);
    // The chart is never shown: its moves are sent to it.
    const auto move = [&chart](const QPoint &at) {
        QMouseEvent e(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &e);
    };
    move(from);
    QTest::mousePress(&chart, Qt::LeftButton, {}, from);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, from);
    move(to);
    QTest::mousePress(&chart, Qt::RightButton, {}, to);
    QTest::mouseRelease(&chart, Qt::RightButton, {}, to);
    EXPECT_NEAR(model.nodelist[std::size_t(corner)].z, before.z - 60.0, 3.0);
    const double fieldMoved = w.state().survdata.linepoints[station].gravcalc;
    EXPECT_GT(fieldMoved, fieldBefore + 0.005);

    // The undo button's left click takes the move back, field and all.
    QWidget *undo = v.menus->ToolBar1->widgetForAction(w.action("SpeedButton8"));
    ASSERT_NE(undo, nullptr);
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(model.nodelist[std::size_t(corner)].z, before.z);
    EXPECT_NEAR(w.state().survdata.linepoints[station].gravcalc, fieldBefore, 1e-9);
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
}

// Line 1 in the layered mode with the example's layered earth.
struct LayeredExample : Window {
    LayeredExample() : Window(kDataFile)
    {
        action("SpeedButton21")->trigger();
        EXPECT_TRUE(state().mesh.layered);
        state().mesh.layers = LayeredEarth(state().mesh);
    }
    void load(const char *item, const char *file)
    {
        const fs::path path = kExamples / file;
        SetSoundingFileChooser(*w.form, [path](const QString &, bool) {
            return QStringList {QString::fromStdString(path.string())};
        });
        test::DialogWatch<StationPositionsWindow> review(
            [](StationPositionsWindow &d) { d.accept(); });
        test::DialogWatch<DataProjectionDialog> projection(
            [](DataProjectionDialog &d) { d.reject(); });
        action(item)->trigger();
    }
};

double relative(double a, double b)
{
    return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), 1e-30});
}

TEST(Examples, TheSoundingsOfLine1AreTheLayeredEarthsResponse)
{
    LayeredExample w;
    tlinesd &line = w.line(0);
    w.load("LoadVESdata1", kVesFile);
    w.load("LoadMTdata1", kMtFile);
    w.load("LoadSRTdata1", kSrtFile);
    w.load("LoadTDEMdata1", kTdfFile);
    ASSERT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    ASSERT_EQ(line.vesstations.size(), 3u);
    ASSERT_EQ(line.mtdata.size(), 2u);
    ASSERT_GE(line.srtdata.size(), 4u);
    ASSERT_EQ(line.temdata.stations.size(), 3u);

    w.action("SpeedButton6")->trigger();
    ASSERT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    // The files hold the responses to four or more significant digits.
    for (const statp &st : line.vesstations)
        for (const vesreading &r : st.readings)
            EXPECT_LT(relative(r.rhocalc, r.rhoobs), 1e-3) << "VES at " << st.position;
    for (const tmstation &st : line.mtdata)
        for (std::size_t k = 0; k < st.periods.size(); ++k) {
            EXPECT_LT(relative(st.rhocalc[k], st.rhoobs[k]), 1e-3) << "MT at " << st.position;
            EXPECT_LT(relative(st.phasecalc[k], st.phaseobs[k]), 1e-3) << "MT at " << st.position;
        }
    std::size_t picks = 0;
    for (const aasource &g : line.srtdata)
        for (std::size_t r = 0; r < g.times.size(); ++r, ++picks)
            EXPECT_LT(relative(g.calctimes[r], g.times[r]), 1e-3) << "shot at " << g.x;
    EXPECT_GE(picks, 100u);
    const auto temFits = [&](const char *what) {
        for (const StationData &st : line.temdata.stations)
            for (std::size_t t = 0; t < line.temdata.times.size(); ++t) {
                const double observed = st.dobs[1].at(0).at(t);
                if (!isMissing(observed)) {
                    EXPECT_LT(relative(st.dcalc[1].at(0).at(t), observed), 1e-3) << what << " " << st.name;
                }
            }
    };
    temFits("TDF");

    w.load("LoadTDEMdata1", kUsfFile);
    ASSERT_EQ(line.temdata.stations.size(), 2u);
    w.action("SpeedButton6")->trigger();
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    temFits("USF");
}

TEST(Examples, TheBoreholesAndThePlanBackgroundLoad)
{
    Window w(kDataFile);
    const fs::path holes = kExamples / kBoreholeFile;
    boreholeFileChooser(*w.w.form) = [holes] { return QString::fromStdString(holes.string()); };
    w.action("Loadboreholedata1")->trigger();
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    const arcar &shown = w.state().shownboreholes;
    ASSERT_EQ(shown.size(), 4u);
    for (const carotagedata &b : shown) {
        EXPECT_TRUE(b.position == 800.0 || b.position == 1450.0) << b.position;
        EXPECT_FALSE(b.samples.empty());
    }

    test::DialogWatch<ComponentDialog> component([](ComponentDialog &d) { d.accept(); });
    w.action("Graphicsmap1")->trigger();
    GraphicsMap *map = GraphicsMapWindow(*w.w.form);
    ASSERT_NE(map, nullptr);
    map->LoadBackgroundFile(QString::fromStdString((kExamples / kBackgroundFile).string()));
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    ASSERT_NE(map->backgroundImage(), nullptr);
    EXPECT_FALSE(map->backgroundImage()->image.isNull());
}

} // namespace KESTRANE_UNITY_ID
