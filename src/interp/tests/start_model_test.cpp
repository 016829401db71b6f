#include <gtest/gtest.h>

#include "fakes.h"
#include "interp/start_model.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

ararofdoubleM filled(std::size_t columns, std::size_t rows, double v)
{
    return ararofdoubleM(columns, arofdoubleM(rows, v));
}

TEST(StartModel, AFlatMeshGivesOneLayerAtItsValueWithTheDefaultWidth)
{
    StartModel m;
    m.Configure(0);
    m.PrepareFromMesh({0, 10, 20, 40}, filled(5, 3, 2.0));
    EXPECT_EQ(m.rowmean, arofdoubleM(3, 2.0));
    EXPECT_EQ(m.lowband, arofdoubleM(3, 2.0));
    EXPECT_EQ(m.limitWidth, 1.0);
    ASSERT_EQ(m.count(), 1);
    EXPECT_EQ(m.layervalues[0], 2.0);
    EXPECT_EQ(m.layermins[0], 1.0);
    EXPECT_EQ(m.layermaxs[0], 3.0);

    m.Configure(1);
    m.PrepareFromMesh({0, 10}, filled(2, 1, 50.0));
    EXPECT_EQ(m.limitWidth, 100.0);
    EXPECT_EQ(m.layermins[0], -50.0);
}

TEST(StartModel, RowStatisticsAreClampedAndTheWidthIsTheMeanHalfBand)
{
    StartModel m;
    m.Configure(0);
    // Row 0: 1 and 3 (mean 2, deviation 1); row 1: 20 and 30, clamped to the range's top.
    ararofdoubleM grid = {{1.0, 20.0}, {3.0, 30.0}};
    m.PrepareFromMesh({0, 5, 10}, grid);
    EXPECT_EQ(m.rowmean[0], 2.0);
    EXPECT_EQ(m.lowband[0], 1.0);
    EXPECT_EQ(m.upband[0], 3.0);
    EXPECT_EQ(m.rowmean[1], 10.0);
    EXPECT_EQ(m.rowmax[1], 10.0);
    // Row 1: mean 10 after the clamp, deviation 15, band -5..10: half-band (15 + 0) / 2.
    EXPECT_DOUBLE_EQ(m.limitWidth, (1.0 + 7.5) / 2.0);
    EXPECT_DOUBLE_EQ(m.overallMean, 6.0);
}

TEST(StartModel, GridEditsFollowTheirRules)
{
    StartModel m;
    m.Configure(0);
    m.PrepareFromMesh({0, 10, 20, 40}, filled(2, 3, 2.0));
    m.SetLayerCount(2, 0);
    m.SetLayerCount(3, 1);
    ASSERT_EQ(m.count(), 3);
    EXPECT_EQ(m.layertops, (arofdoubleM {0, 20, 30}));

    struct Case {
        const char *what;
        bool (StartModel::*edit)(int, std::string_view);
        int layer;
        const char *text;
        bool taken;
    };
    const Case cases[] = {
        {"top of the first layer", &StartModel::SetTop, 0, "5", false},
        {"top not below the one above", &StartModel::SetTop, 1, "0.005", false},
        {"top past the one below", &StartModel::SetTop, 1, "30", false},
        {"top between", &StartModel::SetTop, 1, "15", true},
        {"thickness of the last layer", &StartModel::SetThickness, 2, "5", false},
        {"thickness too small", &StartModel::SetThickness, 0, "0.001", false},
        {"thickness", &StartModel::SetThickness, 0, "12", true},
        {"value out of range", &StartModel::SetValue, 0, "11", false},
        {"value", &StartModel::SetValue, 0, "2.5", true},
        {"min above the value", &StartModel::SetMin, 1, "2.4", false},
        {"max below the value", &StartModel::SetMax, 1, "1.9", false},
        {"min", &StartModel::SetMin, 1, "1.5", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ((m.*c.edit)(c.layer, c.text), c.taken) << c.what;
    // The thickness moved every top below it.
    EXPECT_EQ(m.layertops, (arofdoubleM {0, 12, 27}));
    EXPECT_EQ(m.layermins[1], 1.5);

    // A value below a set lower limit lowers it.
    ASSERT_TRUE(m.SetValue(1, "1.2"));
    EXPECT_EQ(m.layermins[1], 1.2);
    // Text that is no number in "min" clears both limits.
    ASSERT_TRUE(m.SetMin(2, "x"));
    EXPECT_TRUE(isMissing(m.layermins[2]));
    EXPECT_TRUE(isMissing(m.layermaxs[2]));
}

TEST(StartModel, LayersAreInsertedAsCopiesAndRemovedIntoTheLayerBelow)
{
    StartModel m;
    m.Configure(0);
    m.PrepareFromMesh({0, 10, 20, 40}, filled(2, 3, 2.0));
    m.SetLayerCount(1, 0); // one: nothing changes
    EXPECT_EQ(m.count(), 1);
    m.SetLayerCount(2, 0);
    EXPECT_EQ(m.layertops, (arofdoubleM {0, 20})); // halfway down the mesh
    ASSERT_TRUE(m.SetValue(1, "2.4"));
    m.SetLayerCount(3, 1); // the new last layer halfway between 20 and the last node
    EXPECT_EQ(m.layertops, (arofdoubleM {0, 20, 30}));
    EXPECT_EQ(m.layervalues[2], 2.4);
    m.SetLayerCount(4, 0); // between the tops of layers 0 and 2 after the move
    EXPECT_EQ(m.layertops, (arofdoubleM {0, 10, 20, 30}));
    m.SetLayerCount(3, 1);
    EXPECT_EQ(m.layertops, (arofdoubleM {0, 10, 30}));
    EXPECT_EQ(m.layervalues, (arofdoubleM {2.0, 2.4, 2.4}));
    m.SetLayerCount(1, 0); // back to one is ignored
    EXPECT_EQ(m.count(), 3);
}

TEST(StartModel, MeshLayersTakeTheMeanOfThreeSamples)
{
    StartModel m;
    m.Configure(0);
    m.giveLimits = false;
    m.PrepareFromMesh({0, 10, 20}, filled(2, 2, 2.0));
    m.SetLayerCount(2, 0);
    ASSERT_TRUE(m.SetTop(1, "12"));
    ASSERT_TRUE(m.SetValue(1, "3"));
    // Mesh layer 10..20 samples 12.5, 15, 17.5 below 12; layer 0..10 at 2.5, 5, 7.5 above.
    // A layer straddling the boundary (8..14): samples 9.5, 11 (value 2) and 12.5 (value 3).
    const auto out = m.ModelToMeshLayers({0, 10, 20, 8, 14});
    ASSERT_EQ(out.values.size(), 4u);
    EXPECT_EQ(out.values[0], 2.0);
    EXPECT_EQ(out.values[1], 3.0);
    EXPECT_DOUBLE_EQ(out.values[3], (2.0 + 2.0 + 3.0) / 3.0);
    // Without limits: (0, 0), and the overall pair stays unset.
    EXPECT_EQ(out.limits[0], (complexM {0.0, 0.0}));
    EXPECT_GE(out.overall.re, 1e20);
}

TEST(StartModel, ApplyWritesEveryColumnWidensTheRangeAndIsOneUndoStep)
{
    Window w;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    // Line 1 shown once, so that it has stored cell values of gravity.
    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    MeshModel &mesh = w.mesh;
    const ararofdoubleM before = mesh.grids[0];
    w.state.inversion.minres0 = -1.0;
    w.state.inversion.maxres0 = 1.0;

    StartModel m;
    m.Configure(0);
    m.PrepareFromMesh(mesh.znodes, mesh.grids[0]);
    ASSERT_TRUE(m.SetValue(0, "2.5"));
    ASSERT_TRUE(m.SetMax(0, "4"));
    ApplyStartModel(w.state, m, 0, true);
    for (std::size_t c = 0; c < mesh.grids[0].size(); ++c)
        for (std::size_t r = 0; r < mesh.grids[0][c].size(); ++r) {
            EXPECT_DOUBLE_EQ(mesh.grids[0][c][r], 2.5);
            EXPECT_EQ(mesh.limits[c][r].im, 4.0);
        }
    EXPECT_EQ(w.state.inversion.maxres0, 4.0);
    EXPECT_EQ(w.state.inversion.minres0, -1.0);
    const tlinesd &other = w.state.survdata.lines[1];
    ASSERT_FALSE(other.cellvalues[0].empty());
    EXPECT_DOUBLE_EQ(other.cellvalues[0][0][0], 2.5);
    EXPECT_EQ(other.celllimits[0][0][0].im, 4.0);

    // One undo brings the grid back.
    ASSERT_TRUE(mesh.Undo());
    EXPECT_EQ(mesh.grids[0], before);
}

TEST(StartModel, ALayerWithoutLimitsWritesNoneAndLeavesTheRange)
{
    Window w;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    w.state.inversion.minres0 = -1.0;
    w.state.inversion.maxres0 = 1.0;
    StartModel m;
    m.Configure(0);
    m.giveLimits = false;
    m.PrepareFromMesh(w.mesh.znodes, w.mesh.grids[0]);
    ApplyStartModel(w.state, m, 0, false);
    for (const arofcomplexM &column : w.mesh.limits)
        for (const complexM &pair : column)
            EXPECT_EQ(pair, (complexM {0.0, 0.0}));
    EXPECT_EQ(w.state.inversion.minres0, -1.0);
    EXPECT_EQ(w.state.inversion.maxres0, 1.0);
}

// Three layers with tops 0, 10 and 20 at 2.0 with limits 1..3, then layer 1 at 2.5.
StartModel threeLayers()
{
    StartModel m;
    m.Configure(0);
    m.PrepareFromMesh({0, 10, 20, 40}, filled(2, 3, 2.0));
    m.SetLayerCount(2, 0);
    m.SetLayerCount(3, 1);
    m.layertops = {0.0, 10.0, 20.0};
    EXPECT_TRUE(m.SetValue(1, "2.5"));
    return m;
}

TEST(StartModel, ABoundaryCannotBeDraggedPastTheNextTop)
{
    StartModel m = threeLayers();
    struct Case {
        int top;
        double z;
        bool taken;
    };
    const Case cases[] = {
        {1, 15.0, true},   // between 0 and 20
        {1, 20.0, false},  // onto the next top
        {1, 25.0, false},  // past it
        {1, 0.0, false},   // onto the top above
        {2, 39.0, true},   // the last top: above the picture's bottom
        {2, 40.0, false},
        {2, 15.0, true},   // below the top above
        {2, 5.0, false},   // above the top above
        {0, 5.0, false},   // the first top stays 0
    };
    for (const Case &c : cases) {
        StartModel t = m;
        EXPECT_EQ(t.DragTop(c.top, c.z, 40.0), c.taken) << c.top << " " << c.z;
        EXPECT_EQ(t.layertops[std::size_t(c.top)], c.taken ? c.z : m.layertops[std::size_t(c.top)]);
    }
}

TEST(StartModel, DraggedValuesStayStrictlyWithinTheirLimits)
{
    StartModel m = threeLayers();
    ASSERT_EQ(m.layermins[1], 1.0);
    ASSERT_EQ(m.layermaxs[1], 3.0);
    using C = StartModel::Curve;
    struct Case {
        C curve;
        double v;
        bool taken;
    };
    const Case cases[] = {
        {C::Value, 2.9, true}, {C::Value, 3.0, false}, {C::Value, 1.0, false},
        {C::Min, 2.4, true},   {C::Min, 2.5, false},   {C::Min, -10.0, false},
        {C::Max, 2.6, true},   {C::Max, 2.5, false},   {C::Max, 10.0, false},
    };
    for (const Case &c : cases) {
        StartModel t = m;
        EXPECT_EQ(t.DragValue(c.curve, 1, c.v), c.taken) << int(c.curve) << " " << c.v;
    }
    // Without limits the value moves within the range, and there is no limit to drag.
    ASSERT_TRUE(m.SetMin(1, "x"));
    EXPECT_TRUE(m.DragValue(C::Value, 1, 9.5));
    EXPECT_FALSE(m.DragValue(C::Value, 1, 10.0));
    EXPECT_FALSE(m.DragValue(C::Min, 1, 1.0));
    EXPECT_TRUE(isMissing(m.layermins[1]));
}

TEST(StartModel, ValuesBeyondTheCellBoundsAreClampedOnWriting)
{
    Window w;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    MeshModel &mesh = w.mesh;
    // Magnetics takes values up to 10000, the cells hold up to 1000.
    const complexM bounds = mesh.valuelimits.of(1).bounds;
    ASSERT_LT(bounds.im, 5000.0);
    StartModel m;
    m.Configure(1);
    m.giveLimits = false;
    m.PrepareFromMesh(mesh.znodes, mesh.grids[0]);
    ASSERT_TRUE(m.SetValue(0, "5000"));
    ApplyStartModel(w.state, m, 1, false);
    for (const arofdoubleM &column : mesh.grids[0])
        for (double v : column)
            EXPECT_EQ(v, bounds.im);
    ASSERT_TRUE(m.SetValue(0, "-5000"));
    ApplyStartModel(w.state, m, 1, false);
    EXPECT_EQ(mesh.grids[0][0][0], bounds.re);
}

}  // namespace KESTRANE_UNITY_ID
