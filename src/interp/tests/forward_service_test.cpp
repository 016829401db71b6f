#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "engine/misfit.h"
#include "engine/res_forward_invers.h"
#include "fakes.h"
#include "interp/command_runner.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

void fill(ararofdoubleM &grid, double v)
{
    for (auto &column : grid)
        for (double &x : column)
            x = v;
}

// Observation settings as a user fills them: the field of magneticSettings().
class FillingSettingsDialog : public ObservationSettingsDialog
{
public:
    bool accept = true;
    int loads = 0;
    void LoadLineSettings(const survey &, int, bool) override { ++loads; }
    bool exec(survey &s, int line) override
    {
        if (accept)
            s.lines[static_cast<std::size_t>(line)].linesettings = magneticSettings();
        return accept;
    }
    bool copyToOtherLines() const override { return false; }
};

// A window on line 0 (both methods) whose switch calculated nothing yet.
struct Shown : Window {
    ResForwardInvers engine {1};
    Shown()
    {
        parts.engine = &engine;
        state.nolineforward = true;
        store.ActiveLineChanged(0, false);
        state.nolineforward = false;
    }
};

TEST(ForwardProblem, MeshMatrixBuiltOnceForTwoCallsAndStaleFlagCleared)
{
    Shown w;
    ASSERT_TRUE(w.state.forward.matrixdirty); // every switch marks it
    fill(w.mesh.grids[0], 0.0);
    w.mesh.grids[0][4][2] = 0.5;
    const int snapshots = w.mesh.undobuf.filled();

    ASSERT_TRUE(w.forward.ForwardProblem());
    EXPECT_EQ(w.view.matrixBuilds(), 1);
    EXPECT_FALSE(w.state.forward.matrixdirty);
    std::vector<double> first;
    for (const obs &p : w.state.survdata.linepoints)
        first.push_back(p.gravcalc);
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 0.0);

    // The field is linear in the cell values: twice the density, twice the field, same matrix.
    w.mesh.grids[0][4][2] = 1.0;
    ASSERT_TRUE(w.forward.ForwardProblem());
    EXPECT_EQ(w.view.matrixBuilds(), 1);
    for (std::size_t k = 0; k < first.size(); ++k)
        EXPECT_NEAR(w.state.survdata.linepoints[k].gravcalc, 2.0 * first[k],
                    1e-12 + 1e-12 * first[k]);

    // The engine got the cell values and the misfit; the status bar shows it.
    EXPECT_EQ(w.engine.Mesh.CellValues, w.mesh.grids[0]);
    EXPECT_EQ(w.engine.RMS, CalcRMS(w.state.survdata));
    EXPECT_EQ(w.view.misfit.back(), RMSValueText(w.engine.RMS));
    EXPECT_EQ(w.mesh.undobuf.filled(), snapshots + 2);
    EXPECT_TRUE(w.state.modelchanged);
    EXPECT_EQ(w.view.dataGraphsShown, 2);

    // A stale matrix is built again.
    w.state.forward.matrixdirty = true;
    ASSERT_TRUE(w.forward.ForwardProblem());
    EXPECT_EQ(w.view.matrixBuilds(), 2);
}

TEST(ForwardProblem, LayeredFormCallsTheLayeredEngineWithItsFlags)
{
    Shown w;
    survey &s = w.state.survdata;
    s.lines[0].vesstations.resize(2);
    w.state.srtloaded = true; // shown: on
    w.state.tdemloaded = true; // its window hidden: off
    w.soundings.visiblePlots = {SoundingPlot::Srt, SoundingPlot::Ves, SoundingPlot::Mt};
    w.mesh.layered = true;
    w.mesh.layers.assign(3, layer {});
    w.mesh.layers[2].nominalthickness = 75.0;

    ASSERT_TRUE(w.forward.ForwardProblem());
    ASSERT_EQ(w.layered.forwards.size(), 1u);
    const LayeredMethodFlags expected {true, true, true, false, false, false, true};
    EXPECT_EQ(w.layered.forwards[0], expected);
    EXPECT_EQ(w.layered.model, w.mesh.layers);
    // Shown windows of data present are redrawn where they are (neither hidden, shown nor
    // raised); MT has no stations.
    EXPECT_EQ(w.soundings.log, (std::vector<std::string> {"redraw SRT", "redraw VES"}));
    EXPECT_EQ(w.view.misfit.back(), RMSText(s));
    EXPECT_EQ(w.view.matrixBuilds(), 0);
    EXPECT_TRUE(w.state.forward.matrixdirty);

    s.lines[0].mtdata.resize(1);
    w.state.srtloaded = false;
    ASSERT_TRUE(w.forward.ForwardProblem());
    const LayeredMethodFlags second {true, true, false, false, false, true, true};
    EXPECT_EQ(w.layered.forwards[1], second);
    // The layered forward writes into the window's survey with its vertical infinity.
    EXPECT_EQ(w.layered.context.data, &s);
    EXPECT_EQ(w.layered.context.verticalInfinity, w.state.vertinfinity);
    EXPECT_NE(w.layered.context.pool, nullptr);

    // A refused layered forward ends the command with its message; nothing is shown.
    const std::size_t shown = w.view.misfit.size();
    w.layered.refuse = true;
    const Expected<void> refused = w.forward.ForwardProblem();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "refused");
    EXPECT_EQ(w.view.misfit.size(), shown);
}

TEST(ForwardProblem, PolygonModeComputesThePolygonFieldAndItsText)
{
    Shown w;
    w.view.polygons = true;
    w.view.polygonShown = true;
    // A body of density 0.4 under the middle of the line.
    Tnodes &nodes = w.polygonChart.nodes;
    const int first = static_cast<int>(nodes.size());
    for (auto [x, z] : {std::pair {40.0, 20.0}, {60.0, 20.0}, {60.0, 40.0}, {40.0, 40.0}}) {
        tnode n;
        n.x = x;
        n.z = z;
        nodes.push_back(n);
    }
    Polygon body;
    body.nodes = {first, first + 1, first + 2, first + 3}; // positive area in (x, depth)
    body.props = PolygonDefaults::standardSlots();
    body.props[12] = 0.4;
    w.polygonChart.polys.push_back(SPolygon {body});
    const int snapshots = w.mesh.undobuf.filled();

    ASSERT_TRUE(w.forward.ForwardProblem());
    survey direct = w.state.survdata;
    const PolygonModelView model {w.polygonChart.polys, w.polygonChart.nodes,
                                  w.polygonChart.modelBox, w.mesh.reliefmax};
    ararofdoubleM none;
    NullProgress quiet;
    ASSERT_TRUE(CalcForwardPolygons(direct, model, none, {}, w.pool, quiet));
    double largest = 0.0;
    for (std::size_t k = 0; k < direct.linepoints.size(); ++k) {
        EXPECT_EQ(w.state.survdata.linepoints[k].gravcalc, direct.linepoints[k].gravcalc);
        largest = std::max(largest, std::fabs(direct.linepoints[k].gravcalc));
    }
    EXPECT_GT(largest, 0.0);
    EXPECT_EQ(w.view.misfit.back(), RMSText(w.state.survdata));
    // The polygon chart is shown: no mesh calculation, no mesh snapshot.
    EXPECT_EQ(w.view.matrixBuilds(), 0);
    EXPECT_EQ(w.mesh.undobuf.filled(), snapshots);
    EXPECT_TRUE(w.state.modelchanged);
}

TEST(ForwardProblem, NothingWithoutPoints)
{
    Window w;
    ASSERT_TRUE(w.forward.ForwardProblem());
    EXPECT_TRUE(w.view.misfit.empty());
    EXPECT_EQ(w.view.graphs, 0);
    EXPECT_FALSE(w.state.modelchanged);
}

TEST(ForwardProblem, MagneticLineWithoutFieldSettingsAsksOnceThenCalculates)
{
    survey s;
    addLine(s, 1, 11, 10.0, false, true);
    s.lines[0].linesettings = NewLineSettings();
    s.method = kMagnetics;
    Window w(std::move(s));
    FillingSettingsDialog dialog;
    w.parts.observationSettings = &dialog;
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    fill(w.mesh.grids[0], 0.01);

    ASSERT_TRUE(w.forward.ForwardProblem());
    EXPECT_EQ(dialog.loads, 1);
    EXPECT_EQ(w.view.matrixBuilds(), 1);
    EXPECT_EQ(w.view.misfit.size(), 1u); // the settings command calculated nothing itself
    EXPECT_TRUE(w.state.recalcAfterSettings);
    EXPECT_EQ(w.state.survdata.lines[0].linesettings.size(),
              static_cast<std::size_t>(kLineSettingsFullCount));

    // Declined: the calculation is refused with a message and nothing is shown.
    w.state.survdata.lines[0].linesettings = NewLineSettings();
    w.state.forward.forwardmatrix.clear();
    dialog.accept = false;
    const Expected<void> refused = w.forward.ForwardProblem();
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().message.empty());
    EXPECT_EQ(w.view.misfit.size(), 1u);

    // The layered forward is given the same provider.
    w.mesh.layered = true;
    w.mesh.layers.assign(2, layer {});
    ASSERT_TRUE(w.forward.ForwardProblem());
    ASSERT_TRUE(w.layered.context.observationSettings);
    arofdoubleM &settings = w.state.survdata.lines[0].linesettings;
    EXPECT_FALSE(w.layered.context.observationSettings(settings));
    EXPECT_EQ(dialog.loads, 3);
    dialog.accept = true;
    EXPECT_TRUE(w.layered.context.observationSettings(settings));
    EXPECT_EQ(w.view.misfit.size(), 2u); // the settings command calculated nothing itself
}

TEST(ForwardProblem, ObservationPointsOfTheActiveMethodAtTheirSensorDepth)
{
    struct Case {
        double grav;
        double height;
        int heightType;
        double z, surface;
        bool polygonChart;
        double depth; // below a model top of 105; missing: not plotted
    };
    const Case cases[] = {
        {1.0, 2.0, 0, 90.0, 95.0, false, 105.0 - 2.0 - 95.0},
        {1.0, 2.0, 0, 90.0, 95.0, true, 105.0 - 2.0 - 90.0}, // the polygon chart uses z
        {1.0, 100.0, 1, 90.0, 95.0, false, 105.0 - 100.0}, // height is the elevation
        {kMissing, 2.0, 0, 90.0, 95.0, false, kMissing},
    };
    for (const Case &c : cases) {
        survey s;
        obs p;
        p.position = 12.0;
        p.grav = c.grav;
        p.gravheight = c.height;
        p.gravheighttype = c.heightType;
        p.z = c.z;
        p.surfaceelevation = c.surface;
        p.mag = 5.0; // another method's value plays no part
        p.magheight = 50.0;
        s.linepoints = {p};
        const arofcomplexM pts = ObsPointList(s, 105.0, c.polygonChart);
        if (c.depth == kMissing) {
            EXPECT_TRUE(pts.empty());
            continue;
        }
        ASSERT_EQ(pts.size(), 1u);
        EXPECT_EQ(pts[0].re, 12.0);
        EXPECT_EQ(pts[0].im, c.depth);
    }
}

// ---- running out of memory ----

TEST(CommandRunner, AnAllocationFailureIsReportedByTheCommandsNameAndTheProgramGoesOn)
{
    std::vector<std::string> reported;
    const auto report = [&](CommandName command) { reported.emplace_back(command.caption); };
    const CommandRunner runner([] { return false; }, report);
    EXPECT_TRUE(runner.run("Open file", [] { throw std::bad_alloc(); }));
    runner.guard("Run inversion", [] { throw std::bad_alloc(); });
    EXPECT_EQ(reported, (std::vector<std::string> {"Open file", "Run inversion"}));
    bool ran = false;
    EXPECT_TRUE(runner.run("Forward problem", [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(reported.size(), 2u);

    // While a calculation runs the command does not run, and nothing is reported.
    const CommandRunner busy([] { return true; }, report);
    ran = false;
    EXPECT_FALSE(busy.run("Forward problem", [&] {
        ran = true;
        throw std::bad_alloc();
    }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(reported.size(), 2u);
}

}  // namespace KESTRANE_UNITY_ID
