// Mesh node lines: inserting, removing, dragging, refining and coarsening keep every per-cell
// array of the model in step with the nodes.

#include <gtest/gtest.h>

#include <numeric>

#include "survey/mesh_node_lines.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

arofdoubleM evenNodes(int n, double step = 10)
{
    arofdoubleM v;
    for (int k = 0; k < n; ++k)
        v.push_back(step * k);
    return v;
}

// Every grid of the model filled so that each cell tells where it came from: grid g, column i,
// row j holds 100 g + 10 i + j; masks and limits likewise recognisable.
void tagCells(MeshModel &m)
{
    for (std::size_t g = 0; g < m.grids.size(); ++g)
        for (int i = 0; i <= m.lastcol; ++i)
            for (int j = 0; j <= m.lastrow; ++j)
                m.grids[g][std::size_t(i)][std::size_t(j)] = 100.0 * double(g) + 10 * i + j;
    for (int i = 0; i <= m.lastcol; ++i) {
        for (int j = 0; j <= m.lastrow; ++j) {
            m.selected[std::size_t(i)][std::size_t(j)] = (i + j) % 2 == 0;
            m.fixedcells[std::size_t(i)][std::size_t(j)] = i == 1;
            m.limits[std::size_t(i)][std::size_t(j)] = {double(i), double(10 + j)};
            if (!m.secondgrid.empty()) {
                m.secondgrid[std::size_t(i)][std::size_t(j)] = -(10 * i + j);
                m.secondlimits[std::size_t(i)][std::size_t(j)] = {-double(i), double(j)};
            }
        }
    }
}

// Every per-cell array has the mesh's shape.
void expectShapes(const MeshModel &m)
{
    const std::size_t cols = std::size_t(m.lastcol + 1), rows = std::size_t(m.lastrow + 1);
    ASSERT_EQ(m.xnodes.size(), cols + 1);
    ASSERT_EQ(m.znodes.size(), rows + 1);
    EXPECT_EQ(m.fixedx.size(), m.xnodes.size());
    EXPECT_EQ(m.fixedz.size(), m.znodes.size());
    EXPECT_EQ(m.relief.size(), m.xnodes.size());
    EXPECT_EQ(m.cellcount, int(cols * rows));
    auto check = [&](const auto &g) {
        ASSERT_EQ(g.size(), cols);
        for (const auto &c : g)
            EXPECT_EQ(c.size(), rows);
    };
    for (const auto &g : m.grids)
        check(g);
    check(m.selected);
    check(m.fixedcells);
    check(m.limits);
    if (m.dualmode) {
        check(m.secondgrid);
        check(m.secondlimits);
    }
}

MeshModel taggedDualMesh()
{
    MeshModel m;
    m.dualmode = true;
    m.SetMesh(evenNodes(4), evenNodes(3), {}, 1);
    m.PushGrid();
    tagCells(m);
    return m;
}

// --- inserting ------------------------------------------------------------------------------------

TEST(MeshNodeLines, AnInsertedColumnCopiesEveryArrayOfTheColumnItSplits)
{
    MeshModel m = taggedDualMesh();
    const MeshModel before = m;
    int afterParameter = 0, grid = 0;
    m.OnAfterChangingParameter = [&] { ++afterParameter; };
    m.OnChangingGrid = [&] { ++grid; };
    ASSERT_TRUE(AddXNode(m, false, 15));
    EXPECT_EQ(m.xnodes, (arofdoubleM{0, 10, 15, 20, 30}));
    EXPECT_EQ(m.fixedx, (arofboolM{false, false, false, false, false}));
    expectShapes(m);
    EXPECT_EQ(afterParameter, 1);
    EXPECT_GE(grid, 1);
    // New columns 1 and 2 both hold old column 1; old column 2 is now column 3.
    const int from[5] = {0, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        const std::size_t n = std::size_t(i), o = std::size_t(from[i]);
        for (std::size_t g = 0; g < 2; ++g)
            EXPECT_EQ(m.grids[g][n], before.grids[g][o]) << "grid " << g << " column " << i;
        EXPECT_EQ(m.selected[n], before.selected[o]);
        EXPECT_EQ(m.fixedcells[n], before.fixedcells[o]);
        EXPECT_EQ(m.limits[n], before.limits[o]);
        EXPECT_EQ(m.secondgrid[n], before.secondgrid[o]);
        EXPECT_EQ(m.secondlimits[n], before.secondlimits[o]);
    }
}

TEST(MeshNodeLines, AnInsertedRowCopiesTheRowItSplits)
{
    MeshModel m = taggedDualMesh();
    const MeshModel before = m;
    m.fixedz[1] = true;
    ASSERT_TRUE(AddZNode(m, false, 4));
    EXPECT_EQ(m.znodes, (arofdoubleM{0, 4, 10, 20}));
    EXPECT_EQ(m.fixedz, (arofboolM{false, false, true, false})); // the anchor stays with its node
    expectShapes(m);
    for (int i = 0; i <= m.lastcol; ++i) {
        const std::size_t c = std::size_t(i);
        EXPECT_EQ(m.grids[1][c], (arofdoubleM{before.grids[1][c][0], before.grids[1][c][0], before.grids[1][c][1]}));
        EXPECT_EQ(m.limits[c][1], before.limits[c][0]);
        EXPECT_EQ(m.secondgrid[c][1], before.secondgrid[c][0]);
    }
}

TEST(MeshNodeLines, InsertsOutsideTheMeshOrOnANodeAreRefused)
{
    MeshModel m = taggedDualMesh();
    const MeshModel before = m;
    for (double x : {0.0, -5.0, 10.0, 30.0, 31.0})
        EXPECT_FALSE(AddXNode(m, true, x)) << x;
    for (double d : {0.0, 10.0, 20.0, 25.0})
        EXPECT_FALSE(AddZNode(m, true, d)) << d;
    EXPECT_EQ(m.xnodes, before.xnodes);
    EXPECT_EQ(m.znodes, before.znodes);
    EXPECT_EQ(m.grids, before.grids);
    // Inserting at a node through the cursor is refused as well; with no cursor column too.
    EXPECT_FALSE(AddZNodeAtCursor(m, true, 10, 5, 0));
    EXPECT_FALSE(AddZNodeAtCursor(m, true, 5, 5, -1));
    EXPECT_TRUE(AddZNodeAtCursor(m, true, 5, 5, 0));
    EXPECT_EQ(m.znodes, (arofdoubleM{0, 5, 10, 20}));
}

TEST(MeshNodeLines, AnInsertFollowsTheRelief)
{
    MeshModel m;
    m.SetMesh({0, 10, 20}, {0, 10, 20}, {{0, 100}, {20, 80}}, 1);
    ASSERT_TRUE(AddXNode(m, false, 5));
    expectShapes(m);
    // Surface depth below the highest point, interpolated along the relief line.
    EXPECT_DOUBLE_EQ(m.relief[1], 5);
    EXPECT_DOUBLE_EQ(m.zbottom, 20 + 20);
}

// --- removing -------------------------------------------------------------------------------------

TEST(MeshNodeLines, ARemovedNodeAveragesTheGridsAndKeepsTheLeftMasks)
{
    MeshModel m = taggedDualMesh(); // 3 columns, 2 rows
    const MeshModel before = m;
    EXPECT_FALSE(RemoveXNode(m, 0, true)); // the first and last nodes stay
    EXPECT_FALSE(RemoveXNode(m, 3, true));
    ASSERT_TRUE(RemoveXNode(m, 2, false));
    EXPECT_EQ(m.xnodes, (arofdoubleM{0, 10, 30}));
    expectShapes(m);
    for (std::size_t g = 0; g < 2; ++g)
        for (std::size_t j = 0; j < 2; ++j)
            EXPECT_DOUBLE_EQ(m.grids[g][1][j], (before.grids[g][1][j] + before.grids[g][2][j]) / 2);
    EXPECT_EQ(m.selected[1], before.selected[1]);
    EXPECT_EQ(m.limits[1], before.limits[1]);
    EXPECT_EQ(m.secondgrid[1], before.secondgrid[1]);
    EXPECT_EQ(m.grids[0][0], before.grids[0][0]);
    // Two columns are the least.
    EXPECT_FALSE(RemoveXNode(m, 1, false));
    EXPECT_EQ(m.xnodes.size(), 3u);

    // Rows the same way: row 0 takes the mean of rows 0 and 1 ... refused at two rows.
    EXPECT_FALSE(RemoveZNode(m, 1, false));
    ASSERT_TRUE(AddZNode(m, false, 15));
    const MeshModel three = m;
    ASSERT_TRUE(RemoveZNode(m, 2, false));
    EXPECT_EQ(m.znodes, (arofdoubleM{0, 10, 20}));
    expectShapes(m);
    EXPECT_DOUBLE_EQ(m.grids[1][0][1], (three.grids[1][0][1] + three.grids[1][0][2]) / 2);
}

// --- dragging -------------------------------------------------------------------------------------

TEST(MeshNodeLines, DragsStayBetweenTheNeighbours)
{
    MeshModel m = taggedDualMesh();
    int grid = 0;
    m.OnChangingGrid = [&] { ++grid; };
    EXPECT_FALSE(MoveXNode(m, 1, 20)); // onto the next node
    EXPECT_FALSE(MoveXNode(m, 1, 25)); // beyond it
    EXPECT_FALSE(MoveXNode(m, 1, 0));
    EXPECT_EQ(grid, 0);
    EXPECT_TRUE(MoveXNode(m, 1, 19.5));
    EXPECT_EQ(m.xnodes, (arofdoubleM{0, 19.5, 20, 30}));
    EXPECT_EQ(grid, 1);
    // The last node moves the extent.
    EXPECT_TRUE(MoveXNode(m, 3, 25));
    EXPECT_EQ(m.xmax, 25);

    EXPECT_FALSE(MoveZNode(m, 2, 15, 5, 0)); // the last Z node is never dragged
    EXPECT_FALSE(MoveZNode(m, 1, 20, 5, 0));
    EXPECT_FALSE(MoveZNode(m, 1, 5, 5, -1)); // no cursor column
    EXPECT_TRUE(MoveZNode(m, 1, 12, 5, 0));
    EXPECT_EQ(m.znodes, (arofdoubleM{0, 12, 20}));
    EXPECT_TRUE(MoveZNode(m, 0, 3, 5, 0));
    EXPECT_EQ(m.ztop, 3);
}

// --- refining and coarsening --------------------------------------------------------------------

TEST(MeshNodeLines, ThickRemovesEverySecondNodeButKeepsAnchors)
{
    struct Case {
        int anchored; // -1 none
        arofdoubleM left;
    };
    const Case cases[] = {
        {-1, {0, 20, 40, 60, 80, 100}},
        {3, {0, 20, 30, 50, 70, 90, 100}}, // nodes 1, 4, 6 and 8 go
    };
    for (const Case &c : cases) {
        MeshModel m;
        m.SetMesh(evenNodes(11), evenNodes(3), {}, 1);
        if (c.anchored >= 0)
            m.fixedx[std::size_t(c.anchored)] = true;
        ThickX(m);
        EXPECT_EQ(m.xnodes, c.left) << c.anchored;
        expectShapes(m);
        if (c.anchored >= 0) {
            EXPECT_TRUE(m.fixedx[2]);
        }
    }
    MeshModel z;
    z.SetMesh(evenNodes(3), evenNodes(5), {}, 1);
    ThickZ(z);
    EXPECT_EQ(z.znodes, (arofdoubleM{0, 20, 40}));
}

TEST(MeshNodeLines, ThinPutsANodeInTheMiddleOfEveryColumn)
{
    MeshModel m;
    m.SetMesh({0, 10, 30, 60}, {0, 10, 30}, {}, 1);
    tagCells(m);
    int afterParameter = 0;
    m.OnAfterChangingParameter = [&] { ++afterParameter; };
    ThinX(m);
    EXPECT_EQ(m.xnodes, (arofdoubleM{0, 5, 10, 20, 30, 45, 60}));
    expectShapes(m);
    EXPECT_GE(afterParameter, 1);
    // Halves of a split column keep its values.
    EXPECT_EQ(m.grids[0][4], m.grids[0][5]);
    ThinZ(m);
    EXPECT_EQ(m.znodes, (arofdoubleM{0, 5, 10, 20, 30}));
    expectShapes(m);
}

}  // namespace KESTRANE_UNITY_ID
