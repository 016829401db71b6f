/*
 * Builds small meshes, turns their cells into inversion blocks with BuildBlocks and compares the
 * result with hand-written tables. Grouping, fixed cells and cell values are set after setMesh and
 * before BuildBlocks, which works from them. In the tables a block number stands at [row][column]
 * and -1 marks a cell without a block, whereas the mesh's own values and fixed flags are indexed
 * [column][row]. Two tests go on to the parameter vector and follow values from the cells through
 * limits and scales into Params.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "test_mesh.h"

using namespace kestrane;
using kestrane::fixture::setMesh;

namespace KESTRANE_UNITY_ID {

// Every structure the blocks are made of agrees with CellBlock: each block lists its cells in
// row order, each cell is listed by its block only, blocks are numbered without gaps.
void expectConsistent(const ResForwardInvers &e)
{
    const int rows = static_cast<int>(e.Blocks.CellBlock.size());
    const int columns = rows > 0 ? static_cast<int>(e.Blocks.CellBlock[0].size()) : 0;
    // Rebuilding the lists from CellBlock by a row-by-row scan gives the order BlockCells must
    // have. The cells are stored as {column, row}, the reverse of CellBlock's index order.
    std::vector<points> expected(e.Blocks.BlockCells.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int b = e.Blocks.CellBlock[r][c];
            // The number indexes `expected` below, so one out of range has to end the helper
            // first. ASSERT leaves only this function; the calling test carries on.
            ASSERT_GE(b, -1);
            ASSERT_LT(b, static_cast<int>(e.Blocks.BlockCells.size()));
            if (b >= 0)
                expected[b].push_back({c, r});
        }
    EXPECT_EQ(e.Blocks.BlockCells, expected);
    EXPECT_EQ(e.ParamCount, static_cast<int>(e.Blocks.BlockCells.size()));
    ASSERT_EQ(e.Blocks.ActiveBlocks.size(), e.Blocks.BlockCells.size());
    for (int b = 0; b < e.ParamCount; ++b) {
        EXPECT_FALSE(e.Blocks.BlockCells[b].empty());
        // With no block left out, the maps from slot to block and from block to slot are both the
        // identity.
        EXPECT_EQ(e.Blocks.ActiveBlocks[b], b);
        EXPECT_EQ(e.Blocks.BlockSlot[b], b);
    }
}

TEST(InversionBlocks, DefaultGroupingMakesEveryCellABlock)
{
    // Both passes must end at the default: a list marked as given whose two entries do not fit the
    // three rows, and a list not marked as given.
    for (const bool given : {true, false}) {
        ResForwardInvers e(1);
        setMesh(e, 4, 3);
        e.Blocks.GroupingGiven = given;
        if (given)
            e.Blocks.CellsGrouping.pop_back(); // one entry short: replaced by the default
        e.BuildBlocks(true);
        ASSERT_EQ(e.ParamCount, 12);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(e.Blocks.CellBlock[r][c], r * 4 + c);
        // The default entries hold factor 1 and the row's own number as its band, so neither
        // columns nor rows merge.
        EXPECT_EQ(e.Blocks.CellsGrouping, (points{{1, 0}, {1, 1}, {1, 2}}));
        expectConsistent(e);
    }
}

TEST(InversionBlocks, BandsMergeColumnsByTheirFactor)
{
    ResForwardInvers e(1);
    setMesh(e, 5, 5);
    // Row 0 alone, rows 1-3 one band with factor 2 (the factors of its other rows do not
    // count), row 4 alone with factor 3.
    e.Blocks.CellsGrouping = {{1, 0}, {2, 1}, {5, 1}, {1, 1}, {3, 2}};
    e.BuildBlocks(true);
    // Columns that do not fill a last group form a smaller one: with five columns, factor 2 leaves
    // column 4 alone in block 7, and factor 3 gives columns 0-2 and 3-4. The count is 5 + 3 + 2 =
    // 10.
    const ararofintM expected = {
        {0, 1, 2, 3, 4},
        {5, 5, 6, 6, 7},
        {5, 5, 6, 6, 7},
        {5, 5, 6, 6, 7},
        {8, 8, 8, 9, 9},
    };
    EXPECT_EQ(e.Blocks.CellBlock, expected);
    EXPECT_EQ(e.ParamCount, 10);
    EXPECT_EQ(e.Blocks.BlockCells[7], (points{{4, 1}, {4, 2}, {4, 3}}));
    EXPECT_EQ(e.Blocks.BlockCells[5].front(), (IntPoint{0, 1})); // the block's first cell
    expectConsistent(e);
}

TEST(InversionBlocks, FixedCellsLeaveNoGapsInTheNumbering)
{
    struct Case {
        std::string name;
        std::vector<IntPoint> fixed; // (column, row)
        bool excludeFixed;
        ararofintM blocks;
    } cases[] = {
        {"an all-fixed band adds no block",
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}},
         true,
         {{0, 0, 1, 1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {2, 3, 4, 5}}},
        {"a fixed group in the middle of a band",
         {{2, 0}, {3, 0}},
         true,
         {{0, 0, -1, -1}, {1, 1, 2, 2}, {1, 1, 2, 2}, {3, 4, 5, 6}}},
        {"a band whose last group is fixed",
         {{2, 1}, {3, 1}, {2, 2}, {3, 2}},
         true,
         {{0, 0, 1, 1}, {2, 2, -1, -1}, {2, 2, -1, -1}, {3, 4, 5, 6}}},
        {"fixed cells kept in when asked",
         {{0, 1}, {1, 1}},
         false,
         {{0, 0, 1, 1}, {2, 2, 3, 3}, {2, 2, 3, 3}, {4, 5, 6, 7}}},
    };
    for (const auto &c : cases) {
        ResForwardInvers e(1);
        setMesh(e, 4, 4);
        // Entries are {factor, band}. With no cell left out this gives 2 + 2 + 4 = 8 blocks, as in
        // the last case. Fixing the whole middle band takes two away, and row 3 then starts at 2
        // instead of 4.
        e.Blocks.CellsGrouping = {{2, 0}, {2, 1}, {2, 1}, {1, 2}};
        for (const IntPoint &p : c.fixed)
            e.Mesh.FixedCells[p.x][p.y] = true;
        e.BuildBlocks(c.excludeFixed);
        EXPECT_EQ(e.Blocks.CellBlock, c.blocks) << c.name;
        expectConsistent(e);
    }
}

TEST(InversionBlocks, AGroupingFactorBelowOneMergesNothing)
{
    ResForwardInvers e(1);
    setMesh(e, 3, 2);
    // Factors 0 and -2 act like 1, so the 3 x 2 cells stay six blocks.
    e.Blocks.CellsGrouping = {{0, 0}, {-2, 1}};
    e.BuildBlocks(true);
    EXPECT_EQ(e.Blocks.CellBlock, (ararofintM{{0, 1, 2}, {3, 4, 5}}));
}

TEST(InversionBlocks, UniformBlocksSetTheLimitedMeanOfEachBlock)
{
    ResForwardInvers e(1);
    setMesh(e, 4, 2);
    e.Blocks.CellsGrouping = {{1, 0}, {2, 1}};
    e.Mesh.CellValues = {{-9.0, 1.0}, {0.5, 2.0}, {9.0, kMissing}, {0.2, 7.0}};
    e.BuildBlocks(true);
    e.UniformBlocks(-1.0, 3.0);
    // Row 0: single cells clipped to -1 .. 3. Row 1: (1 + 2) / 2 and the mean of 7 alone (the
    // missing value is skipped) clipped to 3.
    EXPECT_EQ(e.Mesh.CellValues, (ararofdoubleM{{-1.0, 1.5}, {0.5, 1.5}, {3.0, 3.0}, {0.2, 3.0}}));
    EXPECT_TRUE(e.Smoothness.Reference.empty());

    // The second call starts from cells already averaged and clipped, so their values do not move
    // again. The parameters are the block means times the first scale, 1.5 x 2 = 3 for block 4;
    // the second scale plays no part without a partner.
    e.Settings.startmodelasapriory = true;
    e.Run.PseudoLogNorm = false;
    e.Data.ParamScales = {2.0, 1.0};
    e.UniformBlocks(-1.0, 3.0);
    EXPECT_EQ(e.Params, (arofdoubleM{-2.0, 1.0, 6.0, 0.4, 3.0, 6.0}));
    EXPECT_EQ(e.Smoothness.Reference, e.Params);
}

TEST(InversionBlocks, ParamsFromCellsAndThePartnerModel)
{
    ResForwardInvers e(1);
    setMesh(e, 2, 1);
    e.Mesh.CellValues = {{1.0}, {2.0}};
    e.Coupling.PartnerModel = {{10.0}, {20.0}};
    e.Run.PseudoLogNorm = false;
    e.Data.ParamScales = {2.0, 0.5};
    e.BuildBlocks(true);
    e.Run.JointMode = true;
    e.Run.JointKind = 0;
    // The joint layout is set by hand after BuildBlocks: two own values, two partner values and
    // one level. With JointKind 0 the partner's values take the second scale, 20 x 0.5 = 10.
    e.ParamCount = 5; // two sets and the level
    e.CellsToParams();
    EXPECT_EQ(e.Params, (arofdoubleM{2.0, 4.0, 5.0, 10.0, 0.0}));
    e.Run.JointKind = 1; // the seismic partner's values are parameters already
    e.CellsToParams();
    EXPECT_EQ(e.Params, (arofdoubleM{2.0, 4.0, 10.0, 20.0, 0.0}));
}

TEST(InversionBlocks, BlockStyleFindsRegionsOfEqualValue)
{
    ResForwardInvers e(1);
    setMesh(e, 4, 3);
    e.Settings.InversionStyle = 3;
    // [column][row]. 1.001 and 1.004 agree to 0.01; the two 5.0 cells touch only at a corner.
    e.Mesh.CellValues = {
        {1.001, 1.004, 5.0},
        {1.0, 5.0, 2.0},
        {2.0, 2.0, 2.0},
        {kMissing, 2.0, 1.0},
    };
    e.Mesh.FixedCells[1][1] = true; // fixed cells take part in this style
    std::vector<std::string> messages;
    e.showMessage = [&](const std::string &m) { messages.push_back(m); };
    e.BuildBlocks(true);
    // Regions are numbered as their first cell is met going down column 0, then column 1 and so
    // on, unlike bands, which are numbered along rows. So the 5.0 in column 0 becomes block 1 and
    // the 5.0 in column 1 block 2. The missing cell gets no block.
    const ararofintM expected = {
        {0, 0, 3, -1},
        {0, 2, 3, 3},
        {1, 3, 3, 4},
    };
    EXPECT_EQ(e.Blocks.CellBlock, expected);
    EXPECT_EQ(e.ParamCount, 5);
    EXPECT_TRUE(messages.empty());
    expectConsistent(e);
}

TEST(InversionBlocks, BlockStyleOfOneValueWarnsDuringARun)
{
    // One region is still a usable block. Only InCalc decides about the message, so building the
    // blocks outside a run stays silent.
    for (const bool inCalc : {false, true}) {
        ResForwardInvers e(1);
        setMesh(e, 3, 2, 10.0, 10.0, 2.5);
        e.Settings.InversionStyle = 3;
        e.InCalc = inCalc;
        std::vector<std::string> messages;
        e.showMessage = [&](const std::string &m) { messages.push_back(m); };
        e.BuildBlocks(true);
        EXPECT_EQ(e.ParamCount, 1);
        EXPECT_EQ(e.Blocks.BlockCells[0].size(), 6u);
        EXPECT_EQ(messages, inCalc ? std::vector<std::string>{"No blocks assigned!"} : std::vector<std::string>{});
    }
}

// Values 100 x (range) far beyond 2^24 and more regions than a picture's colours could label.
TEST(InversionBlocks, BlockStyleLabelsAnyValueRange)
{
    ResForwardInvers e(1);
    const int columns = 300, rows = 200;
    setMesh(e, columns, rows);
    e.Settings.InversionStyle = 3;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            e.Mesh.CellValues[c][r] = ((c + r) % 2 == 0) ? -2.0e6 : 3.5e6 + c; // a checkerboard
    e.BuildBlocks(true);
    // No two cells sharing a side hold the same value, so the count is 300 x 200 = 60,000. Numbers
    // run down the columns, which gives row 0 of column 1 the number 200.
    EXPECT_EQ(e.ParamCount, columns * rows);
    EXPECT_EQ(e.Blocks.CellBlock[0][0], 0);
    EXPECT_EQ(e.Blocks.CellBlock[1][0], 1);
    EXPECT_EQ(e.Blocks.CellBlock[0][1], rows);
    expectConsistent(e);
}

}  // namespace KESTRANE_UNITY_ID
