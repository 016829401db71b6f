/*
 * Checks the mesh model: how node depths follow a surface relief, how nodes are respaced, how
 * grids and their partner arrays are sized and written, how undo restores a state, and how layers
 * are looked up by depth. Tests install a mesh with SetMesh, which sets nodes, relief and starting
 * cell value and saves the first undo snapshot. They then call the model or write its public
 * fields, and read the fields back. Fields written directly trigger nothing by themselves: a
 * changed relief needs UpdateRelief, and a state that Undo must return to needs SaveUndo.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <limits>

#include "survey/mesh_model.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Each pair is x and surface height. The model counts depth down from the highest point, so height
// 90 under a top of 100 becomes depth 10.
const arofcomplexM kValley = {{0, 100}, {10, 90}, {20, 100}};

// A 3 x 3 node mesh under the valley relief: relief depths 0, 10, 0 (R = 10), Z nodes 0, 5, 10.
MeshModel valleyMesh(double f, bool withRelief = true)
{
    MeshModel m;
    m.topocoef = f;
    // An empty relief list gives a flat mesh; the last argument is the value the cells start with.
    m.SetMesh({0, 10, 20}, {0, 5, 10}, withRelief ? kValley : arofcomplexM{}, 0);
    return m;
}

// --- node depth --------------------------------------------------------------------------

struct DepthCase {
    double f;
    bool relief;
    int i, j;
    double depth;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DepthCase; without it a failing case is printed as raw bytes.
void PrintTo(const DepthCase &c, std::ostream *os)
{
    *os << "f" << c.f << (c.relief ? "_relief_" : "_flat_") << c.i << "_" << c.j;
}

class NodeDepthTable : public ::testing::TestWithParam<DepthCase> {};

TEST_P(NodeDepthTable, FollowsTheRelief)
{
    const DepthCase c = GetParam();
    const MeshModel m = valleyMesh(c.f, c.relief);
    EXPECT_DOUBLE_EQ(m.NodeZ(c.i, c.j), c.depth);
    // The pure rule over the borrowed inputs agrees with the model.
    EXPECT_DOUBLE_EQ(NodeDepth(m.DepthInputs(), c.i, c.j), c.depth);
}

// With r the surface depth of the column and zl the deepest Z node, the stretch is r + z * (1 + f
// * (R - r) / zl), capped at R + z. For f = 1 node (0, 1) gives 0 + 5 * (1 + 10/10) = 10. For f =
// 2 it gives 5 * 3 = 15, which just meets the cap 10 + 5.
INSTANTIATE_TEST_SUITE_P(
    Valley, NodeDepthTable,
    ::testing::Values(
        // f = 1: the mesh bottom is flat at R + zl in every column.
        DepthCase{1, true, 0, 2, 20}, DepthCase{1, true, 1, 2, 20}, DepthCase{1, true, 2, 2, 20},
        DepthCase{1, true, 0, 1, 10}, DepthCase{1, true, 1, 0, 10},
        // f = 0: every node moves down by the surface depth.
        DepthCase{0, true, 1, 1, 15}, DepthCase{0, true, 0, 2, 10}, DepthCase{0, true, 1, 2, 20},
        // f = 2 caps at R + z: node (0, 2) would be 30 by the stretch.
        DepthCase{2, true, 0, 2, 20}, DepthCase{2, true, 0, 1, 15}, DepthCase{2, true, 1, 1, 15},
        // No relief: the Z node itself.
        DepthCase{1, false, 0, 1, 5}, DepthCase{3, false, 2, 2, 10}));

TEST(MeshModel, ValleyReliefConstants)
{
    const MeshModel m = valleyMesh(1);
    EXPECT_TRUE(m.reliefon);
    EXPECT_EQ(m.relief, (arofdoubleM{0, 10, 0}));
    EXPECT_DOUBLE_EQ(m.reliefmax, 100);
    EXPECT_DOUBLE_EQ(m.reliefdepth, 10);
    // The bottom is the relief depth plus the last Z node: 10 + 10.
    EXPECT_DOUBLE_EQ(m.zbottom, 20);
    EXPECT_DOUBLE_EQ(m.zextent, 20);
    // ReliefZ interpolates the surface between X nodes.
    EXPECT_DOUBLE_EQ(m.ReliefZ(5, 0), 5);
    // Halfway down the slope the surface is at 5 and the stretch is 1 + 5/10, so flat depth 10
    // lands at 5 + 10 * 1.5 = 20, level with the bottom at the nodes.
    EXPECT_DOUBLE_EQ(m.ReliefZ(5, 10), 20);
}

TEST(MeshModel, WithoutReliefPointsTheMeshIsFlat)
{
    const MeshModel m = valleyMesh(1, false);
    EXPECT_FALSE(m.reliefon);
    EXPECT_EQ(m.relief, (arofdoubleM{0, 0, 0}));
    EXPECT_DOUBLE_EQ(m.reliefdepth, 0);
    EXPECT_DOUBLE_EQ(m.zbottom, 10);
    // With no relief, flat depth and real depth are the same number in both directions.
    EXPECT_DOUBLE_EQ(m.ReliefZ(7, 3), 3);
    EXPECT_DOUBLE_EQ(m.FlatDepth(1, 4), 4);
}

TEST(MeshModel, LoweredDeepestNodeLeavesTheMeshAlone)
{
    const MeshModel m = valleyMesh(1);
    NodeDepthInputs in = m.DepthInputs();
    in.deepestz = 30; // the deepest node lowered by 20 for the infinite edges
    // Valley column: min(R + 30, 10 + 30 * (1 + 0)) = 40; edge column: 30 * (1 + 10/30) = 40.
    EXPECT_DOUBLE_EQ(NodeDepth(in, 1, 2), 40);
    EXPECT_DOUBLE_EQ(NodeDepth(in, 0, 2), 40);
    // Upper nodes are scaled by the lowered bottom: 0 + 5 * (1 + 10/30).
    EXPECT_DOUBLE_EQ(NodeDepth(in, 0, 1), 5 * (1 + 10.0 / 30));
    // The override was made in the inputs object only; the model's own nodes and depths must not
    // follow it.
    EXPECT_EQ(m.znodes.back(), 10);
    EXPECT_DOUBLE_EQ(m.NodeZ(0, 2), 20);
}

// FlatDepth inverts NodeZ along every X node, on both branches of the rule.
class FlatDepthInverse : public ::testing::TestWithParam<double> {};

TEST_P(FlatDepthInverse, RoundTrip)
{
    const double f = GetParam();
    MeshModel m;
    m.topocoef = f;
    // Heights 50, 41, 47, 35 give surface depths 0, 9, 3, 15, so R = 15 over a deepest node of 20.
    // The last column has r = R, where stretch and cap coincide.
    m.SetMesh({0, 10, 20, 30}, {0, 2, 5, 9, 14, 20}, {{0, 50}, {10, 41}, {20, 47}, {30, 35}}, 0);
    for (int i = 0; i < 4; ++i) {
        // Half-unit steps also test depths between the Z nodes, since the rule holds for any depth
        // and not just at nodes.
        for (double z = 0; z <= 20; z += 0.5) {
            const double d = m.ReliefZ(m.xnodes[static_cast<std::size_t>(i)], z);
            EXPECT_NEAR(m.FlatDepth(i, d), z, 1e-9) << "f=" << f << " i=" << i << " z=" << z;
        }
    }
}

// Stretch and cap meet at z = zl / f. With zl = 20 that is 10 for f = 2 and 4 for f = 5, so those
// runs cross from one branch to the other; for f up to 1 the stretch does not pass the cap within
// the mesh.
INSTANTIATE_TEST_SUITE_P(Coefficients, FlatDepthInverse, ::testing::Values(0, 0.5, 1, 1.5, 2, 5));

TEST(MeshModel, FlatDepthAboveOneUsesTheCappedBranch)
{
    // f = 2 in the valley: node (0, 2) lies on the cap R + z = 20, which the first branch alone
    // would have mapped to the flat depth 10 * 20 / (10 + 20) = 6.67.
    const MeshModel m = valleyMesh(2);
    EXPECT_DOUBLE_EQ(m.FlatDepth(0, 20), 10);
    // This is the crossing point, where both inverses agree: 15 / 3 = 5 by the stretch and 15 - 10
    // = 5 by the cap.
    EXPECT_DOUBLE_EQ(m.FlatDepth(0, 15), 5);
    EXPECT_DOUBLE_EQ(m.FlatDepth(0, 10), 10.0 / 3); // above the cap the stretch holds
}

TEST(MeshModel, ZeroDeepestNodeDoesNotDivideByZero)
{
    MeshModel m;
    // Both Z nodes are 0, so the deepest node, which the stretch divides by, is 0 as well.
    m.SetMesh({0, 10, 20}, {0, 0}, kValley, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(m.NodeZ(i, 1)));
        EXPECT_DOUBLE_EQ(m.NodeZ(i, 1), m.relief[static_cast<std::size_t>(i)]);
        EXPECT_DOUBLE_EQ(m.FlatDepth(i, m.NodeZ(i, 1)), 0);
    }
    // With a zero deepest node the stretch drops out: the depth is surface plus z, 3 + 0, and the
    // inverse below is 7 - 3.
    EXPECT_DOUBLE_EQ(ReliefFollowingDepth(0, 3, 10, 0, 1), 3);
    EXPECT_DOUBLE_EQ(FlatDepthOf(7, 3, 10, 0, 0.5), 4);
}

// --- respacing ---------------------------------------------------------------------------

struct RespaceCase {
    arofdoubleM nodes;
    arofboolM anchors;
    arofdoubleM expected;
};

void PrintTo(const RespaceCase &c, std::ostream *os)
{
    *os << c.nodes.size() << "nodes";
    // Prints one mark per node, so the first case reads 5nodes__A__.
    for (std::size_t k = 0; k < c.anchors.size(); ++k)
        *os << (c.anchors[k] ? "A" : "_");
}

class Respacing : public ::testing::TestWithParam<RespaceCase> {};

TEST_P(Respacing, KeepsAnchorsAndEnds)
{
    const RespaceCase c = GetParam();
    MeshModel m;
    // The same nodes serve both axes, so one expected list checks X and Z respacing together.
    m.SetMesh(c.nodes, c.nodes, {}, 0);
    m.fixedx = c.anchors;
    m.fixedz = c.anchors;
    // An int selects the overload that respaces to a node count; a list of doubles would replace
    // the nodes instead. The count equals the present one, so only positions can change.
    m.SetXNodes(static_cast<int>(c.nodes.size()));
    m.SetZNodes(static_cast<int>(c.nodes.size()));
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
        EXPECT_DOUBLE_EQ(m.xnodes[k], c.expected[k]) << k;
        EXPECT_DOUBLE_EQ(m.znodes[k], c.expected[k]) << k;
    }
}

// Nodes are spread evenly between neighbouring anchors, with the two ends held as well. In the
// first case the anchor at 2 leaves 0..2 as it is and puts the node between 2 and 10 at 6; without
// anchors the step is 10 / 4 = 2.5.
INSTANTIATE_TEST_SUITE_P(
    Anchors, Respacing,
    ::testing::Values(RespaceCase{{0, 1, 2, 9, 10}, {false, false, true, false, false}, {0, 1, 2, 6, 10}},
                      RespaceCase{{0, 1, 2, 9, 10}, {false, false, false, false, false}, {0, 2.5, 5, 7.5, 10}},
                      RespaceCase{{0, 7, 8, 10}, {true, true, true, true}, {0, 7, 8, 10}},
                      RespaceCase{{3, 9}, {false, false}, {3, 9}}));

TEST(MeshModel, RespacingToMoreNodesKeepsTheEnds)
{
    MeshModel m;
    m.SetMesh({0, 4, 10}, {0, 10}, {}, 0);
    m.SetXNodes(6);
    EXPECT_EQ(m.xnodes, (arofdoubleM{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(m.fixedx.size(), 6u);
    // lastcol is the index of the last cell column, not a count: 6 nodes bound 5 columns, numbered
    // 0 to 4.
    EXPECT_EQ(m.lastcol, 4);
    EXPECT_EQ(m.cellcount, 5);
}

TEST(MeshModel, NodeChangesRecountAndNotify)
{
    MeshModel m;
    int gridEvents = 0;
    m.OnChangingGrid = [&] { ++gridEvents; };
    m.SetMesh({0, 5, 10, 20}, {0, 1, 3}, {}, 0);
    EXPECT_EQ(gridEvents, 2); // X then Z
    EXPECT_EQ(m.lastcol, 2);
    EXPECT_EQ(m.lastrow, 1);
    EXPECT_EQ(m.cellcount, 6);
    EXPECT_DOUBLE_EQ(m.xextent, 20);
    m.SetZNodes(arofdoubleM{0, 1, 3, 7});
    EXPECT_EQ(gridEvents, 3);
    // Three columns by three rows; the added Z node brings one more row.
    EXPECT_EQ(m.cellcount, 9);
    EXPECT_DOUBLE_EQ(m.zbottom, 7);
}

// --- installing a mesh -------------------------------------------------------------------

TEST(MeshModel, SetMeshSizesThePartnerGridInDualMode)
{
    MeshModel m;
    m.dualmode = true;
    m.secondvalue = 0.25;
    m.SetMesh({0, 1, 2}, {0, 1, 2, 3}, {}, 0);
    // Grids are indexed by column first, then row: 3 X nodes and 4 Z nodes give 2 columns of 3
    // cells.
    EXPECT_EQ(m.secondgrid, ararofdoubleM(2, arofdoubleM(3, 0.25)));
    EXPECT_EQ(m.secondlimits, ararofcomplexM(2, arofcomplexM(3, complexM{})));
}

TEST(MeshModel, PushGridCreatesAMissingPartnerGrid)
{
    MeshModel m;
    m.SetMesh({0, 1, 2}, {0, 1, 2, 3}, {}, 0);
    // Dual mode goes on after SetMesh, so the partner arrays do not exist yet and PushGrid has to
    // make them.
    m.dualmode = true;
    m.secondvalue = -1;
    int valueEvents = 0;
    m.OnAfterChangingParameter = [&] { ++valueEvents; };
    m.PushGrid();
    EXPECT_EQ(m.secondgrid, ararofdoubleM(2, arofdoubleM(3, -1.0)));
    EXPECT_EQ(m.secondlimits.size(), 2u);
    // The pushed grid becomes the current one and comes first in the order.
    EXPECT_EQ(m.gridorder, (arofintM{1, 0}));
    EXPECT_EQ(m.curgrid, 1);
    EXPECT_EQ(valueEvents, 1);
}

// --- values ------------------------------------------------------------------------------

TEST(MeshModel, HalfSpaceFillsEveryGridAndClamps)
{
    MeshModel m;
    m.SetMesh({0, 1, 2}, {0, 1}, {}, 0);
    m.PushGrid();
    int valueEvents = 0;
    m.OnAfterChangingParameter = [&] { ++valueEvents; };
    m.SetHalfSpace(25);
    // 25 is cut to the upper limit of 10, and the cut value is what goes into the grids.
    EXPECT_DOUBLE_EQ(m.halfspace, 10);
    for (const auto &g : m.grids)
        EXPECT_EQ(g, ararofdoubleM(2, arofdoubleM(1, 10.0)));
    EXPECT_EQ(valueEvents, 1);

    // In passive mode the call changes nothing and raises no event.
    m.passive = true;
    m.SetHalfSpace(1);
    EXPECT_DOUBLE_EQ(m.halfspace, 10);
    EXPECT_EQ(valueEvents, 1);
}

TEST(MeshModel, CellWritesClampAndWidenFixedLimits)
{
    MeshModel m;
    m.SetMesh({0, 1, 2}, {0, 1, 2}, {}, 0);
    m.fixedcells[1][0] = true;
    m.limits[1][0] = {-1, 1};
    // SetCellValue takes the value by reference and writes the limited value back, so it needs a
    // variable and not a literal.
    double v = 4;
    EXPECT_TRUE(m.SetCellValue(1, 0, v));
    // A fixed cell's limits stretch just far enough to hold the new value: 4 lies above 1, so the
    // upper limit moves and -1 stays.
    EXPECT_EQ(m.limits[1][0], (complexM{-1, 4}));
    // False reports that the cell already held this value.
    EXPECT_FALSE(m.SetCellValue(1, 0, v));
    v = 50; // limited in place
    EXPECT_TRUE(m.SetCellValue(0, 1, v));
    EXPECT_DOUBLE_EQ(v, 10);
    EXPECT_EQ(m.limits[0][1], complexM{}); // not fixed: its limits stay

    // A stacked grid shows grid 0 where it still holds the half-space value.
    m.PushGrid();
    EXPECT_DOUBLE_EQ(m.CellValue(1, 0), 4);
    double w = -2;
    m.SetCellValue(1, 0, w);
    EXPECT_DOUBLE_EQ(m.CellValue(1, 0), -2);
    // Writes go to the current grid; the grid beneath keeps its 4.
    EXPECT_DOUBLE_EQ(m.grids[0][1][0], 4);
}

// --- undo --------------------------------------------------------------------------------

void edit(MeshModel &m, double v)
{
    m.SetCellValue(0, 0, v);
    // The snapshot is taken after the change, so the newest one equals the present state and Undo
    // goes to the one before it.
    m.SaveUndo();
}

TEST(MeshUndo, NewMeshAndOneEdit)
{
    MeshModel m;
    m.SetMesh({0, 1, 2}, {0, 1, 2}, {}, 1);
    int restored = 0;
    m.onUndoRestored = [&] { ++restored; };
    edit(m, 7);
    EXPECT_TRUE(m.Undo());
    EXPECT_DOUBLE_EQ(m.grids[0][0][0], 1);
    EXPECT_FALSE(m.Undo());
    // The refused second Undo must not call the callback.
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(m.Redo());
    EXPECT_DOUBLE_EQ(m.grids[0][0][0], 7);
}

TEST(MeshUndo, SaveAfterUndoDropsRedo)
{
    MeshModel m;
    m.SetMesh({0, 1, 2}, {0, 1, 2}, {}, 1);
    edit(m, 2); // A
    edit(m, 3); // B
    EXPECT_TRUE(m.Undo());
    EXPECT_DOUBLE_EQ(m.grids[0][0][0], 2);
    edit(m, 4); // C
    EXPECT_FALSE(m.Redo());
    EXPECT_TRUE(m.Undo());
    // C was saved over the undone B, so one step back from C reaches A.
    EXPECT_DOUBLE_EQ(m.grids[0][0][0], 2);
}

TEST(MeshUndo, ThirtyOneSavesAllowTwentyNineUndos)
{
    MeshModel m;
    m.SetMesh({0, 1, 2}, {0, 1, 2}, {}, 0); // save 1
    // The values run from 0.1 to 3, below the cell limit of 10, so clamping cannot make two states
    // look alike.
    for (int k = 1; k <= 30; ++k)
        edit(m, k * 0.1);
    int undone = 0;
    while (m.Undo())
        ++undone;
    // SetMesh and 30 edits make 31 saves. Thirty states are kept, the present one included, which
    // leaves 29 steps back.
    EXPECT_EQ(undone, 29);
    EXPECT_DOUBLE_EQ(m.grids[0][0][0], 0.1); // the mesh's first state is gone
}

TEST(MeshUndo, LayersAndReliefInputsComeBack)
{
    MeshModel m;
    m.SetMesh({0, 10, 20}, {0, 5, 10}, kValley, 0);
    layer top;
    top.params[0] = {2.1, 2.3};
    top.boundary = {{0, 0}, {20, 0}};
    m.layers = {top};
    // The layers were assigned after the snapshot SetMesh took, so they need a save of their own
    // to be restorable.
    m.SaveUndo();

    m.layers[0].params[0][1] = 9;
    m.layers.push_back(top);
    m.reliefx = {0, 20};
    m.reliefz = {50, 80};
    // Writing the relief points does not recompute the surface depths; this call does. The new R
    // is 80 - 50 = 30.
    m.UpdateRelief();
    EXPECT_DOUBLE_EQ(m.reliefdepth, 30);
    m.SaveUndo();

    ASSERT_TRUE(m.Undo());
    ASSERT_EQ(m.layers.size(), 1u);
    EXPECT_EQ(m.layers[0].params[0], (arofdoubleM{2.1, 2.3}));
    EXPECT_EQ(m.reliefx, (arofdoubleM{0, 10, 20}));
    EXPECT_EQ(m.reliefz, (arofdoubleM{100, 90, 100}));
    EXPECT_EQ(m.relief, (arofdoubleM{0, 10, 0}));
    // The node depths rest on the relief brought back.
    EXPECT_DOUBLE_EQ(m.reliefdepth, 10);
    EXPECT_DOUBLE_EQ(m.reliefmax, 100);
    EXPECT_DOUBLE_EQ(m.NodeZ(0, 2), 20);
}

TEST(MeshUndo, SnapshotsShareNothingWithTheModel)
{
    MeshModel m;
    m.SetMesh({0, 1, 2}, {0, 1}, {}, 1);
    m.grids[0][0][0] = 5; // changed behind the ring's back, after the snapshot
    ASSERT_FALSE(m.Undo());
    // The direct write reached the model's grid only; a snapshot sharing storage with it would
    // show 5 here.
    EXPECT_DOUBLE_EQ(m.undobuf.slot(0).grids[0][0][0], 1);
}

TEST(MeshUndo, RestoreKeepsGridIndexAndPartnerGridInRange)
{
    MeshModel m;
    m.dualmode = true;
    m.SetMesh({0, 1, 2}, {0, 1, 2}, {}, 0);
    // An edit that adds a column to every cell array and stacks a second grid.
    m.SetXNodes(arofdoubleM{0, 1, 2, 3});
    for (auto *g : {&m.grids[0], &m.secondgrid})
        g->push_back(arofdoubleM(2, 0.0));
    m.selected.push_back(arofboolM(2, false));
    m.fixedcells.push_back(arofboolM(2, false));
    m.limits.push_back(arofcomplexM(2));
    m.secondlimits.push_back(arofcomplexM(2));
    m.PushGrid();
    EXPECT_EQ(m.curgrid, 1);
    m.SaveUndo();

    int gridEvents = 0;
    m.OnChangingGrid = [&] { ++gridEvents; };
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.grids.size(), 1u);
    // The index was 1, but one grid is left, so keeping it would read past the end.
    EXPECT_EQ(m.curgrid, 0);
    EXPECT_EQ(m.gridorder, (arofintM{0}));
    EXPECT_EQ(m.lastcol, 1);
    EXPECT_EQ(m.cellcount, 4);
    EXPECT_EQ(m.secondgrid.size(), 2u);
    EXPECT_EQ(m.secondlimits.size(), 2u);
    EXPECT_DOUBLE_EQ(m.CellValue(1, 1), 0); // reads inside the restored grid
    EXPECT_EQ(gridEvents, 1);               // the nodes came back: the geometry changed

    // A redo brings the wider mesh back; the partner grid follows its shape.
    ASSERT_TRUE(m.Redo());
    EXPECT_EQ(m.secondgrid.size(), 3u);
    // Redo brings back the second grid but does not make it current again.
    EXPECT_EQ(m.curgrid, 0);
    EXPECT_EQ(m.gridorder, (arofintM{0, 1}));
}

TEST(MeshUndo, CellEditUndoLeavesTheGeometryAlone)
{
    MeshModel m;
    m.SetMesh({0, 1, 2}, {0, 1, 2}, kValley, 0);
    edit(m, 3);
    int gridEvents = 0;
    m.OnChangingGrid = [&] { ++gridEvents; };
    ASSERT_TRUE(m.Undo());
    // The restored nodes and relief equal the present ones, so no grid event is due, unlike the
    // undo above that changed the nodes.
    EXPECT_EQ(gridEvents, 0);
}

// --- layered model -----------------------------------------------------------------------

layer flatLayer(double depth, arofdoubleM density, arofcomplexM boundary = {})
{
    layer l;
    l.params[0] = std::move(density);
    // Without an explicit boundary the layer top is a level line across the whole mesh width; with
    // one, depth is not used.
    l.boundary = boundary.empty() ? arofcomplexM{{0, depth}, {20, depth}} : std::move(boundary);
    return l;
}

// Mesh 0..20 by 0..30, no relief; boundaries at 0, 10 and 20.
MeshModel layeredMesh()
{
    MeshModel m;
    m.SetMesh({0, 10, 20}, {0, 15, 30}, {}, 0);
    m.layers = {flatLayer(0, {1, 3}), flatLayer(10, {5}), flatLayer(20, {7, 8, 9})};
    return m;
}

struct LayerValueCase {
    double z, x;
    bool found;
    // Layer numbers count from 1, while the layers list counts from 0.
    int layerNo;
    double value;
};

void PrintTo(const LayerValueCase &c, std::ostream *os) { *os << "z" << c.z << "_x" << c.x; }

class LayerValueTable : public ::testing::TestWithParam<LayerValueCase> {};

TEST_P(LayerValueTable, FindsTheLayerAndItsValue)
{
    const LayerValueCase c = GetParam();
    const MeshModel m = layeredMesh();
    // No case expects -7, so finding it afterwards shows that a failed lookup left both outputs
    // alone.
    int layerNo = -7;
    double value = -7;
    EXPECT_EQ(m.LayerValueAt(c.z, c.x, 0, layerNo, value), c.found);
    EXPECT_EQ(layerNo, c.found ? c.layerNo : -7);
    EXPECT_DOUBLE_EQ(value, c.found ? c.value : -7);
}

// Parameter nodes are spread evenly over the mesh width and interpolated. For x = 5 with 7, 8, 9
// at 0, 10, 20 the value is 7 + 5/10 = 7.5; x = 30 takes the last node.
INSTANTIATE_TEST_SUITE_P(
    Depths, LayerValueTable,
    ::testing::Values(LayerValueCase{5, 10, true, 1, 2},   // nodes at 0 and 20: 1..3
                      LayerValueCase{5, 0, true, 1, 1},
                      LayerValueCase{15, 3, true, 2, 5},   // one node holds everywhere
                      LayerValueCase{15, 19, true, 2, 5},
                      LayerValueCase{25, 5, true, 3, 7.5}, // nodes at 0, 10, 20
                      LayerValueCase{100, 30, true, 3, 9}, // clamped beyond the mesh
                      LayerValueCase{-1, 10, false, 0, 0}));

TEST(MeshLayers, NoLayersOrUnknownKindFindNothing)
{
    MeshModel m = layeredMesh();
    int layerNo = 0;
    double value = 0;
    EXPECT_FALSE(m.LayerValueAt(5, 10, 6, layerNo, value));
    // Kind 2 is in range, but these layers hold values for kind 0 only.
    EXPECT_FALSE(m.LayerValueAt(5, 10, 2, layerNo, value)); // no velocity nodes
    m.layers.clear();
    EXPECT_FALSE(m.LayerValueAt(5, 10, 0, layerNo, value));
}

TEST(MeshLayers, LabelDepthFollowsTheSurfaceAndTheCaps)
{
    MeshModel m;
    m.SetMesh({0, 10, 20}, {0, 15, 30}, kValley, 0); // zbottom 40
    m.layers = {flatLayer(0, {1}), flatLayer(20, {2})};
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_DOUBLE_EQ(m.LayerTopAt(0, 10), 10); // the top layer's top is the surface
    // A label sits midway between its layer's top and the next one, or the bottom for the last
    // layer: (10 + 20) / 2 = 15, then (20 + 40) / 2 = 30. An infinite limit caps nothing.
    EXPECT_DOUBLE_EQ(m.LayerLabelDepth(0, 10, m.zbottom, inf), 15);
    EXPECT_DOUBLE_EQ(m.LayerLabelDepth(1, 10, m.zbottom, inf), 30);
    // Drawn against an axis ending at 18: every top limited to 18, the last layer's label
    // midway down to the axis end.
    EXPECT_DOUBLE_EQ(m.LayerLabelDepth(0, 10, 18, 18), 14);
    // The top at 20 is cut to 18 and the bottom is 18 too, so the label falls on the axis end; for
    // the layer above, (10 + 18) / 2 = 14.
    EXPECT_DOUBLE_EQ(m.LayerLabelDepth(1, 10, 18, 18), 18);
}

}  // namespace KESTRANE_UNITY_ID
