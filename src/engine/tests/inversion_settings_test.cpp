/*
 * Checks how inversion settings and a mesh model reach the engine and steer a run. The first test
 * calls FitCellGroups by itself, the second reads the engine's own state after a run that stops
 * for want of data, and the last runs real inversions of synthetic gravity data. In that last test
 * one scene, with one engine and one mesh, serves the whole case table, so the density grid is put
 * back to zero and the settings are copied anew before each run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "inversion_scene.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

// 31 stations over a 30 x 12 mesh of 10 m cells, gravity of a 4 x 3 cell body of 0.5 g/cm³.
struct BodyScene : Scene {
    BodyScene() : Scene(30, 12, 10.0, 10.0, 31, 0.0, 10.0, true, false)
    {
        ararofdoubleM density = gridOf(30, 12, 0.0);
        fillBlock(density, 13, 3, 4, 3, 0.5);
        synthesise(kGravity, density);
    }
};

TEST(InversionSettings, CellGroupsFitTheMeshRows)
{
    struct Case {
        const char *name;
        bool grouping;
        points groups;
        points expected;
    } cases[] = {
        {"one entry for two rows: replaced", true, {{2, 0}}, {{1, 0}, {1, 1}}},
        {"grouping off: replaced", false, {{2, 0}, {2, 1}}, {{1, 0}, {1, 1}}},
        {"one entry per row: kept", true, {{2, 0}, {2, 1}}, {{2, 0}, {2, 1}}},
    };
    // The mesh has two rows here, so a table is kept only when grouping is on and it has two
    // entries. A replaced table gets a group width of 1 in each row, and grouping ends up switched
    // on either way.
    for (const Case &c : cases) {
        InversionSettings s;
        s.cellgrouping = c.grouping;
        s.cellgroups = c.groups;
        s.FitCellGroups(2);
        EXPECT_TRUE(s.cellgrouping) << c.name;
        EXPECT_EQ(s.cellgroups, c.expected) << c.name;
    }
}

TEST(InversionSettings, TheRunTakesTheSettingsModelAndGrouping)
{
    ResForwardInvers engine(1);
    survey none; // no data: the run is refused after the hand-over
    MeshForwardState forward;
    engine.Context.data = &none;
    engine.Context.forward = &forward;
    MeshModel mesh;
    // Four x nodes and three z nodes make 3 columns by 2 rows. Grids are indexed [column][row], so
    // [2][0] below is the top cell of the last column.
    mesh.SetMesh({0, 10, 20, 30}, {0, 5, 10}, {}, 0.0);
    ASSERT_FALSE(mesh.grids.empty());
    mesh.grids[0][1][1] = 0.3;
    mesh.fixedcells[2][0] = true;
    mesh.limits[0][1] = {-1.0, 1.0};
    mesh.secondgrid = mesh.grids[0];
    InversionSettings settings;
    settings.es = 0.01;
    settings.IterNumb = 3;
    settings.cellgroups = {{2, 0}}; // one entry for two rows: replaced
    settings.cellgrouping = true;
    settings.FitCellGroups(mesh.grids[0][0].size());
    NullProgress progress;

    EXPECT_FALSE(engine.RunInversion(settings, mesh, progress));
    EXPECT_EQ(engine.Blocks.CellsGrouping, (points {{1, 0}, {1, 1}}));
    EXPECT_TRUE(engine.Blocks.GroupingGiven);
    EXPECT_DOUBLE_EQ(engine.Settings.FocusThreshold(), 0.00001);
    EXPECT_EQ(engine.Settings.IterNumb, 3);
    EXPECT_EQ(engine.Mesh.CellValues, mesh.grids[0]);
    EXPECT_EQ(engine.Mesh.FixedCells, mesh.fixedcells);
    EXPECT_EQ(engine.Mesh.CellLimits, mesh.limits);
    EXPECT_EQ(engine.Mesh.XNodes, mesh.xnodes);
    EXPECT_EQ(engine.Mesh.ZNodes, mesh.znodes);
    EXPECT_EQ(engine.Coupling.PartnerModel, mesh.secondgrid);

    // A table of one entry per row is used as it is.
    settings.cellgroups = {{2, 0}, {2, 1}};
    EXPECT_FALSE(engine.RunInversion(settings, mesh, progress));
    EXPECT_EQ(engine.Blocks.CellsGrouping, (points {{2, 0}, {2, 1}}));

    // Without a grid nothing is handed over and nothing runs.
    MeshModel empty;
    empty.grids.clear();
    // The marker 99 differs from the 3 in the settings, so finding it afterwards shows that the
    // run returned before the hand-over. This early return reports true, while the run without
    // data reports false.
    engine.Settings.IterNumb = 99;
    EXPECT_TRUE(engine.RunInversion(settings, empty, progress));
    EXPECT_EQ(engine.Settings.IterNumb, 99);
}

TEST(InversionSettings, TheRunUsesTheSettingsItIsGiven)
{
    // Each run reads its own settings value: what an earlier run was given does not linger.
    struct Case {
        const char *name;
        int style;
        int iterations;
        double maxDensity;
    } cases[] = {
        {"Occam, two iterations", 1, 2, 5.0},
        {"Marquardt, one iteration", 2, 1, 5.0},
        {"Occam, three iterations, density at most 0.02", 1, 3, 0.02},
    };
    BodyScene sc;
    for (const Case &c : cases) {
        // The run writes its result into this grid, so without the reset a case would start from
        // the model of the case before.
        sc.mesh.grids[0] = gridOf(30, 12, 0.0);
        InversionSettings settings = sc.settings;
        settings.InversionStyle = c.style;
        settings.IterNumb = c.iterations;
        settings.maxres0 = c.maxDensity;
        int steps = 0;
        sc.engine->OnAfterCalcStep = [&](ResForwardInvers &) { ++steps; };
        ASSERT_TRUE(sc.engine->RunInversion(settings, sc.mesh, sc.progress)) << c.name;

        EXPECT_EQ(sc.records.lists[0].size(), static_cast<std::size_t>(c.iterations)) << c.name;
        // The callback is expected twice per iteration, so two iterations give 4 steps.
        EXPECT_EQ(steps, 2 * c.iterations) << c.name;
        EXPECT_EQ(sc.engine->GaugeSteps, 2 * c.iterations) << c.name;
        // Marquardt has no smoothness term: no links were built.
        EXPECT_EQ(sc.engine->Smoothness.Smoothing, c.style != 2) << c.name;
        EXPECT_EQ(sc.engine->Smoothness.NeighbourLinks.empty(), c.style == 2) << c.name;
        // The start model is zero, so a largest value above zero shows that the run changed the
        // grid. In the last case the bound of 0.02 lies far below the body's 0.5.
        double largest = 0.0;
        for (const arofdoubleM &column : sc.mesh.grids[0])
            for (const double v : column)
                largest = std::max(largest, v);
        EXPECT_LE(largest, c.maxDensity) << c.name;
        EXPECT_GT(largest, 0.0) << c.name;
    }
}

}  // namespace KESTRANE_UNITY_ID
