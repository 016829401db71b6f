// The main window's polygon chart: the field of a polygon on the chart through the window's
// forward command equals the polygon field of the same body built by hand, and the chart's
// block-file questions reach the window's prompter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/main_form.h"
#include "app/polygon_chart_adapter.h"
#include "app_test_util.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"

#pragma push_macro("slots")
#undef slots
#include "../../engine/tests/forward_test_util.h"
#include "engine/polygon_field.h"
#include "interp/forward_service.h"
#include "numerics/progress.h"
#include "numerics/worker_pool.h"
#include "survey/polygon/polygon_topology.h"
#pragma pop_macro("slots")

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// The order is xmin, xmax, zmin, zmax. The body used below spans x from 40 to 60, so its middle
// lies over the middle of this box.
constexpr ModelBox kBox{0.0, 100.0, 0.0, 50.0};

// Answers both mode questions with yes, so that the forward service takes its model from the
// polygon chart although no main window exists.
class PolygonModeView : public MainWindowView
{
public:
    bool polygonMode() const override { return true; }
    bool polygonChartVisible() const override { return true; }
};

// Gives 21 stations at x = 0, 5, ... 100 on the surface z = 0. Station 10 stands at x = 50. The
// readings are all 0, so a non-zero gravcalc can come only from a calculation.
std::vector<obs> stations()
{
    std::vector<obs> points;
    for (int k = 0; k <= 20; ++k) {
        obs p;
        p.x = p.position = 5.0 * k;
        p.z = 0;
        p.grav = 0;
        p.gravread = 0;
        points.push_back(p);
    }
    return points;
}

// Calculates one body twice, through the chart, adapter and forward service and then straight from
// the engine, and compares the results station by station.
TEST(PolygonChartAdapter, ForwardOfAPolygonOnTheChartIsItsPolygonField)
{
    TPolygonChart chart;
    chart.NewModel({}, false, kBox);
    PolygonSection &m = chart.model();
    ASSERT_TRUE(AddPolygonFromPoints({{40, 20}, {60, 20}, {60, 40}, {40, 40}}, m.polymodel,
                                     m.nodelist, m.defaultprops));
    // Group 0 holds the frame, so the first body is polymodel[1][0]. Its density is written
    // directly into the model, and the shapes are rebuilt afterwards to match.
    m.polymodel[1][0].props[kSlotDensity] = 0.4;
    chart.RebuildShapes();
    PolygonChartAdapter adapter(chart);
    // Comparing addresses shows that the adapter gives out the chart's own model and not a copy
    // that could fall behind it.
    EXPECT_EQ(&adapter.polymodel(), &m.polymodel);
    EXPECT_EQ(adapter.box().xmax, 100);

    MainWindowState state;
    state.survdata = fixture::lineSurvey(kGravity, stations(), fixture::magneticSettings());
    PolygonModeView view;
    WorkerPool pool {2, 1};
    // Holds plain pointers to the locals above. They are declared before the service, so they are
    // destroyed after it.
    MainWindowParts parts;
    parts.polygonChart = &adapter;
    parts.view = &view;
    parts.pool = &pool;
    ForwardService forward(state, parts);
    ASSERT_TRUE(forward.ForwardProblem());

    // The same body by hand: the frame and a rectangle of positive area in (x, depth).
    Tnodes nodes;
    // One group is made in advance for the frame, which CreateModelFrame fills; the body is
    // appended behind it, in the same order as in the chart.
    AllSpolygon polys(1);
    CreateModelFrame(nodes, polys[0], {}, kBox, false);
    Polygon body;
    for (auto [x, z] : {std::pair {40.0, 20.0}, {60.0, 20.0}, {60.0, 40.0}, {40.0, 40.0}}) {
        tnode n;
        n.x = x;
        n.z = z;
        // The size before the push is the index of the node about to be added, so the ring is
        // numbered on from the nodes the frame has already put in the list.
        body.nodes.push_back(int(nodes.size()));
        nodes.push_back(n);
    }
    body.props = PolygonDefaults::standardSlots();
    body.props[kSlotDensity] = 0.4;
    polys.push_back(SPolygon {body});
    // A second survey with the same stations, so that this result does not overwrite the one
    // calculated through the service.
    survey direct = fixture::lineSurvey(kGravity, stations(), fixture::magneticSettings());
    ararofdoubleM none;
    NullProgress quiet;
    ASSERT_TRUE(CalcForwardPolygons(direct, {polys, nodes, kBox, 0.0}, none, {}, pool, quiet));

    double largest = 0;
    for (std::size_t k = 0; k < direct.linepoints.size(); ++k) {
        EXPECT_NEAR(state.survdata.linepoints[k].gravcalc, direct.linepoints[k].gravcalc, 1e-12)
            << k;
        largest = std::max(largest, direct.linepoints[k].gravcalc);
    }
    // A positive density gives a positive anomaly, largest over the body.
    EXPECT_GT(largest, 0);
    // Exact equality holds because largest was copied from this same array; index 10 is the
    // station at x = 50, over the centre of the body.
    EXPECT_EQ(largest, direct.linepoints[10].gravcalc);
}

// Saves a model wider than the chart's box and loads it back, which makes the chart ask for a
// shift and then for a new model size.
TEST(PolygonChartAdapter, MainWindowHasTheChartAndItsQuestionsGoToThePrompter)
{
    test::TestMainWindow w;
    auto *chart = w->findChild<TPolygonChart *>(QStringLiteral("PolygonChart1"));
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->isVisible());

    const auto dir = std::filesystem::temp_directory_path() / "kestrane_adapter_test";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "wide.plg").string();
    PolygonSection wide;
    wide.NewModel({}, false, {-200, 1000, 0, 100});
    ASSERT_TRUE(AddPolygonFromPoints({{-150, 20}, {-50, 20}, {-50, 40}, {-150, 40}},
                                     wide.polymodel, wide.nodelist, wide.defaultprops));
    ASSERT_TRUE(SavePolygons(wide, file, 0));

    chart->NewModel({}, false, {0, 1000, 0, 100});
    // Both answers are queued before the load because the questions come up while LoadPolygons is
    // running.
    w.prompter.inputs = {QStringLiteral("100")};
    w.prompter.answers = {Prompter::Answer::Yes};
    ASSERT_TRUE(chart->LoadPolygons(file));
    EXPECT_EQ(w.prompter.inputCalls,
              QStringList {QStringLiteral("Set horizontal shift|Imported min/max: -200/1000|0")});
    EXPECT_EQ(w.prompter.questions,
              QStringList {QStringLiteral("Cant normally insert polygons, change model size?")});
    // Shifted by 100, the model still reaches beyond the left side; Yes widened the box.
    EXPECT_EQ(chart->model().xmin, -100);
    // A start far right of every node, so the first node already lowers it. The body's left side
    // was saved at -150 and the shift of 100 brings it to -50.
    double left = 1e9;
    for (int k : chart->model().polymodel[1][0].nodes)
        left = std::min(left, chart->model().nodelist[std::size_t(k)].x);
    EXPECT_EQ(left, -50);
    std::filesystem::remove_all(dir);
}

// The chart's editor reaches the mesh chart and the survey through hooks set by the main window;
// this checks where their values come from.
TEST(PolygonChartAdapter, QuickValueComesFromTheMeshChartIntoTheActiveMethodsSlot)
{
    test::TestMainWindow w;
    auto *chart = w->findChild<TPolygonChart *>(QStringLiteral("PolygonChart1"));
    auto *mesh = w->findChild<TTModelSection2d *>(QStringLiteral("TModelSection2d1"));
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(chart->editor().quickValue);
    // Three different numbers, so that a mix-up of minimum, maximum and cursor value would show.
    mesh->view().minvalue = -1;
    mesh->view().maxvalue = 4;
    mesh->view().cursorvalue = 2.75;
    const auto v = chart->editor().quickValue();
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->value, 2.75);
    EXPECT_EQ(v->minimum, -1);
    EXPECT_EQ(v->maximum, 4);
    // Nothing is told about this write, so the editor has to read the method from the state when
    // it is asked.
    w->state().survdata.method = 1;
    EXPECT_EQ(chart->editor().activeMethod(), 1);
}

}  // namespace KESTRANE_UNITY_ID
