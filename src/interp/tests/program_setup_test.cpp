// "Program setup" without its window: the range of each setting and the cells-grouping table.

#include "interp/program_setup.h"

#include <gtest/gtest.h>

#include "engine/res_forward_invers.h"
#include "survey/mesh_model.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A table row holds the number of cells per block in x and the group in y; this takes out the
// groups, so that tests on grouping can ignore the widths.
arofintM groupsOf(const points &p)
{
    arofintM g;
    for (const IntPoint &q : p)
        g.push_back(q.y);
    return g;
}

// Builds a table with one row per group given, each with blocks one cell wide.
points table(std::initializer_list<int> groups)
{
    points p;
    for (const int g : groups)
        p.push_back({1, g});
    return p;
}

TEST(CellGroupTable, GroupIndexClosesGapsAndRefusesSmallerBelow)
{
    points p = table({0, 1, 2, 3});
    // The table object works on p itself, so the edits made through t are read from p.
    CellGroupTable t(p);
    EXPECT_FALSE(t.SetGroupIndex(1, 3)); // the third row's group 2 is smaller
    EXPECT_EQ(groupsOf(p), (arofintM{0, 1, 2, 3}));
    // Row 1 joins group 2, giving 0, 2, 2, 3. Group 1 is then empty, and closing the gap makes it
    // 0, 1, 1, 2.
    EXPECT_TRUE(t.SetGroupIndex(1, 2));
    EXPECT_EQ(groupsOf(p), (arofintM{0, 1, 1, 2}));
    EXPECT_FALSE(t.SetGroupIndex(0, 1)); // the top row
    EXPECT_FALSE(t.SetGroupIndex(2, -1));
    EXPECT_FALSE(t.SetGroupIndex(2, 4)); // beyond the last row
}

TEST(CellGroupTable, HeightsWidthsAndCells)
{
    points p = table({0, 1, 2, 3, 4, 5});
    CellGroupTable t(p);
    // From row 1 down, groups become two rows high: rows 1 and 2 form group 1, rows 3 and 4 group
    // 2, and row 5 is left alone in group 3. Row 0 stays as it is.
    EXPECT_TRUE(t.SetHeights(1, 2));
    EXPECT_EQ(groupsOf(p), (arofintM{0, 1, 1, 2, 2, 3}));
    const points before = p;
    // Refused heights and widths must leave the whole table untouched, not just the row named.
    EXPECT_FALSE(t.SetHeights(1, 10));
    EXPECT_FALSE(t.SetHeights(1, 0));
    EXPECT_FALSE(t.SetWidths(1, 20));
    EXPECT_EQ(p, before);

    EXPECT_TRUE(t.SetGroupCells(2, 4)); // the whole group 1
    EXPECT_EQ(p[1].x, 4);
    EXPECT_EQ(p[2].x, 4);
    EXPECT_EQ(p[3].x, 1);
    // Rows 3 to 5 get the new width, while rows 1 and 2 keep the 4 set before.
    EXPECT_TRUE(t.SetWidths(3, 3)); // from row 3 down
    EXPECT_EQ(p[2].x, 4);
    EXPECT_EQ(p[3].x, 3);
    EXPECT_EQ(p[5].x, 3);

    // Going from six rows to three gives a plain table, one cell wide with one group per row; the
    // widths and groups edited above are not carried over.
    t.Sync(3);
    EXPECT_EQ(p, (points{{1, 0}, {1, 1}, {1, 2}}));
}

TEST(ProgramSetup, RangesOnApply)
{
    // Pointers to members tie a text field of the dialog to the setting it fills, so that one loop
    // can serve all the cases.
    struct Case {
        const char *name;
        std::string SetupFields::*field;
        const char *text;
        double InversionSettings::*setting;
        double expected; // NaN-free: the old value when refused
    };
    const InversionSettings d;
    // Pairs of cases mark where a range ends: a damping of 25 is taken and 26 refused. Text that
    // is no number, "abc", counts as refused too, and the setting keeps its old value.
    const Case cases[] = {
        {"rms refused", &SetupFields::minRMS, "0.0001", &InversionSettings::minRMS, d.minRMS},
        {"rms", &SetupFields::minRMS, "2", &InversionSettings::minRMS, 2},
        {"damping", &SetupFields::DampingFac, "25", &InversionSettings::DampingFac, 25},
        {"damping refused", &SetupFields::DampingFac, "26", &InversionSettings::DampingFac, d.DampingFac},
        {"threshold", &SetupFields::es, "abc", &InversionSettings::es, d.es},
        {"depth smoothing", &SetupFields::alfa, "-3", &InversionSettings::alfa, -3},
        {"ratio refused", &SetupFields::FlatnessRatio, "0.05", &InversionSettings::FlatnessRatio, d.FlatnessRatio},
        {"density", &SetupFields::minres0, "-21", &InversionSettings::minres0, d.minres0},
        {"susceptibility", &SetupFields::maxres1, "10000", &InversionSettings::maxres1, 10000},
    };
    for (const Case &c : cases) {
        InversionSettings s;
        // All fields are loaded from the settings first, so the one replaced below is the only
        // text that can change anything.
        SetupFields f = LoadSetupFields(s);
        f.*c.field = c.text;
        ApplySetupFields(f, s);
        EXPECT_EQ(s.*c.setting, c.expected) << c.name;
        // Loaded again, the dialog shows what was kept.
        if (c.expected == d.*c.setting) {
            EXPECT_EQ(LoadSetupFields(s).*c.field, LoadSetupFields(d).*c.field) << c.name;
        }
    }
    InversionSettings s;
    SetupFields f = LoadSetupFields(s);
    // Tested apart from the table because the value lies inside options, where a pointer to a
    // member of InversionSettings cannot reach.
    f.sharpness = "-0.5";
    ApplySetupFields(f, s);
    EXPECT_EQ(s.options.sharpness, -0.5);
    f.sharpness = "1.5";
    ApplySetupFields(f, s);
    // The refused 1.5 leaves the value applied before it, -0.5, and does not bring back the
    // default.
    EXPECT_EQ(s.options.sharpness, -0.5);
}

TEST(ProgramSetup, NumberTextsAndDefaults)
{
    EXPECT_EQ(SetupNumberText(0.1, 0), "0.1");
    EXPECT_EQ(SetupNumberText(0.005, 0), "0.005");
    // Whole numbers still get one decimal, while 0.005 keeps its three. With 1 as the second
    // argument, 0.01 is written with a further zero.
    EXPECT_EQ(SetupNumberText(-5, 0), "-5.0");
    EXPECT_EQ(SetupNumberText(0.01, 1), "0.010");

    InversionSettings s;
    // Values to be overwritten: a changed count and a one-row table that does not match the three
    // rows asked for next.
    s.IterNumb = 3;
    s.cellgroups = {{5, 0}};
    DefaultSetup(s, true, 3);
    EXPECT_EQ(s.IterNumb, InversionSettings{}.IterNumb);
    EXPECT_TRUE(s.cellgrouping);
    // The top row stands alone with single cells; the rows below have a group each and blocks two
    // cells wide.
    EXPECT_EQ(s.cellgroups, (points{{1, 0}, {2, 1}, {2, 2}}));
    DefaultSetup(s, false, 3);
    EXPECT_FALSE(s.cellgrouping);
    EXPECT_TRUE(s.cellgroups.empty());
}

// The blocks shown for a 4 x 3 mesh: the grouping table when it is on and fits the mesh, one
// block per cell otherwise; fixed cells belong to no block.
TEST(ShowInversionBlocks, FollowTheTableWhenItFitsTheMesh)
{
    // One mesh with its grouping table, and the count and block number of each cell expected for
    // it. A cell that belongs to no block has -1.
    struct Case {
        const char *what;
        bool grouping;
        points groups;
        IntPoint fixed; // column, row; (-1, -1) none
        int count;
        ararofintM cellBlock; // [row][column]
    };
    // The merged table gives four single blocks in row 0, then two blocks of 2 x 2 cells: six in
    // all. With cell (0, 0) fixed, the remaining three cells of row 0 form block 0, and the two
    // rows below add four each: nine. The two-row table does not fit three rows, so the twelve
    // cells stay single.
    const Case cases[] = {
        {"no grouping", false, {{2, 0}, {2, 1}, {2, 1}}, {-1, -1}, 12,
         {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
        {"rows 1 and 2 merged by two", true, {{1, 0}, {2, 1}, {2, 1}}, {-1, -1}, 6,
         {{0, 1, 2, 3}, {4, 4, 5, 5}, {4, 4, 5, 5}}},
        {"a table of another mesh", true, {{1, 0}, {2, 1}}, {-1, -1}, 12,
         {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
        {"a fixed cell", true, {{4, 0}, {1, 1}, {1, 2}}, {0, 0}, 9,
         {{-1, 0, 0, 0}, {1, 2, 3, 4}, {5, 6, 7, 8}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MeshModel mesh;
        mesh.SetMesh({0, 10, 20, 30, 40}, {0, 5, 10, 15}, {}, 2.0);
        // The mesh's cells are indexed by column and then row, the other way round from CellBlock.
        if (c.fixed.x >= 0)
            mesh.fixedcells[std::size_t(c.fixed.x)][std::size_t(c.fixed.y)] = true;
        InversionSettings s;
        s.InversionStyle = 1;
        s.cellgrouping = c.grouping;
        s.cellgroups = c.groups;
        ResForwardInvers engine(1);
        EXPECT_EQ(ShowInversionBlocks(engine, s, mesh), c.count);
        EXPECT_EQ(engine.ParamCount, c.count);
        EXPECT_EQ(engine.Blocks.CellBlock, c.cellBlock);
        // The window's table is not rewritten by the display.
        EXPECT_EQ(s.cellgroups, c.groups);
    }
}

TEST(ShowInversionBlocks, LeftAloneWhileARunLasts)
{
    MeshModel mesh;
    mesh.SetMesh({0, 10, 20}, {0, 5, 10}, {}, 2.0);
    ResForwardInvers engine(1);
    engine.InCalc = true;
    // A mesh of 2 x 2 cells cannot give seven blocks, so a returned 7 is the running calculation's
    // own count, and the empty CellBlock shows that no blocks were laid out.
    engine.ParamCount = 7;
    EXPECT_EQ(ShowInversionBlocks(engine, InversionSettings {}, mesh), 7);
    EXPECT_TRUE(engine.Blocks.CellBlock.empty());
}

TEST(LayeredNodeCount, ParameterNodesAndBoundariesBelowTheTop)
{
    alayers layers(3);
    layers[0].nodecount = 1;
    layers[0].boundary.resize(4); // the relief: not counted
    layers[1].nodecount = 3;
    layers[1].boundary.resize(5);
    layers[2].nodecount = 2;
    layers[2].boundary.resize(2);
    // The sum is 13. Counting the four points of the top boundary as well would give 17.
    EXPECT_EQ(LayeredNodeCount(layers), 1 + 3 + 5 + 2 + 2);
    EXPECT_EQ(LayeredNodeCount({}), 0);
}

}  // namespace KESTRANE_UNITY_ID
