// Cell picking, cell writes, region selections and selection moves on a mesh model, checked
// against cell sets worked out independently (formulas of the shapes, hand-made value maps).

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "survey/mesh_editing.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A mesh of cols x rows cells of 10 m, half-space 0.
MeshModel gridMesh(int cols, int rows, double h = 0)
{
    MeshModel m;
    arofdoubleM x, z;
    for (int i = 0; i <= cols; ++i)
        x.push_back(10.0 * i);
    for (int j = 0; j <= rows; ++j)
        z.push_back(10.0 * j);
    m.SetMesh(x, z, {}, h);
    m.halfspace = h;
    for (auto &col : m.grids[0])
        std::fill(col.begin(), col.end(), h);
    return m;
}

// Percent of a colour range 0..10 on a linear scale.
double percentOfTen(double a, double b)
{
    return std::fabs(a - b) * 10.0;
}

using CellSet = std::set<std::pair<int, int>>;

CellSet selectedOf(const MeshModel &m)
{
    CellSet s;
    for (int i = 0; i <= m.lastcol; ++i)
        for (int j = 0; j <= m.lastrow; ++j)
            if (m.selected[std::size_t(i)][std::size_t(j)])
                s.insert({i, j});
    return s;
}

CellSet setOf(const MeshCells &cells)
{
    CellSet s;
    for (const MeshCell &c : cells)
        s.insert({c.col, c.row});
    return s;
}

void set(MeshModel &m, int i, int j, double v)
{
    m.grids[std::size_t(m.curgrid)][std::size_t(i)][std::size_t(j)] = v;
}

// --- picking -------------------------------------------------------------------------------

TEST(MeshCellAt, FindsTheCellBetweenTheNodeLinesAtX)
{
    MeshModel flat = gridMesh(3, 2);
    struct Case {
        double x, z;
        bool found;
        int col, row;
    };
    const Case cases[] = {
        {5, 5, true, 0, 0},   {25, 15, true, 2, 1}, {10, 10, true, 0, 0}, // a shared edge: the first
        {30, 20, true, 2, 1}, {-1, 5, false, 0, 0}, {5, 20.5, false, 0, 0},
    };
    for (const Case &c : cases) {
        int col = -7, row = -7;
        EXPECT_EQ(CellAt(flat, c.x, c.z, col, row), c.found) << c.x << "," << c.z;
        if (c.found) {
            EXPECT_EQ(col, c.col) << c.x << "," << c.z;
            EXPECT_EQ(row, c.row) << c.x << "," << c.z;
        }
    }

    // Under a relief the row lines slope across the column: at x = 5 in the first column the
    // line of Z node 1 lies halfway between its depths at the column's two X nodes.
    MeshModel hilly;
    hilly.topocoef = 0; // every node moves down by the surface depth
    hilly.SetMesh({0, 10, 20}, {0, 10, 20}, {{0, 100}, {10, 90}, {20, 100}}, 1);
    const double mid = (hilly.NodeZ(0, 1) + hilly.NodeZ(1, 1)) / 2; // 15
    int col = -1, row = -1;
    ASSERT_TRUE(CellAt(hilly, 5, mid - 0.01, col, row));
    EXPECT_EQ(row, 0);
    ASSERT_TRUE(CellAt(hilly, 5, mid + 0.01, col, row));
    EXPECT_EQ(row, 1);

    // One column is too few to pick in.
    MeshModel narrow = gridMesh(1, 2);
    EXPECT_FALSE(CellAt(narrow, 5, 5, col, row));
}

// --- cell writes ------------------------------------------------------------------------------

TEST(MeshWriteCell, LimitsFixedCellsAndPercentSteps)
{
    MeshModel m = gridMesh(2, 2);
    double v = 15;
    EXPECT_TRUE(WriteCell(m, 0, 0, kWriteValue, 10, v));
    EXPECT_EQ(m.grids[0][0][0], 10); // the gravity bound
    EXPECT_EQ(v, 10);                // the caller's value is limited too

    m.fixedcells[1][0] = true;
    m.limits[1][0] = {0, 1};
    double two = 2;
    WriteCell(m, 1, 0, kWriteValue, 10, two);
    EXPECT_EQ(m.limits[1][0], (complexM{0, 2}));

    set(m, 0, 1, 4);
    double unused = 0;
    EXPECT_TRUE(WriteCell(m, 0, 1, kWriteRaise, 25, unused));
    EXPECT_DOUBLE_EQ(m.grids[0][0][1], 5);
    EXPECT_TRUE(WriteCell(m, 0, 1, kWriteLower, 50, unused));
    EXPECT_DOUBLE_EQ(m.grids[0][0][1], 2.5);
    EXPECT_EQ(unused, 0);

    // Writing what is there is no change; a cell outside the mesh is never written.
    double same = 2.5;
    EXPECT_FALSE(WriteCell(m, 0, 1, kWriteValue, 0, same));
    EXPECT_FALSE(WriteCell(m, 2, 0, kWriteValue, 0, same));
}

TEST(MeshWriteCell, ApplyToSelectionWritesSelectedCellsOnly)
{
    MeshModel m = gridMesh(3, 3, 1);
    m.selected[0][0] = m.selected[2][1] = m.selected[1][2] = true;
    set(m, 2, 1, 1.1); // raised from its own value: 1.21
    double unused = 0;
    const MeshCells changed = ApplyToSelection(m, kWriteRaise, 10, unused);
    EXPECT_EQ(setOf(changed), (CellSet{{0, 0}, {2, 1}, {1, 2}}));
    EXPECT_DOUBLE_EQ(m.grids[0][0][0], 1.1);
    EXPECT_DOUBLE_EQ(m.grids[0][2][1], 1.21);
    EXPECT_DOUBLE_EQ(m.grids[0][1][1], 1); // not selected
}

// --- region selections --------------------------------------------------------------------------

TEST(MeshSelectRegion, WandJoinsNeighboursBelowTheToleranceOnly)
{
    // Values along one row: the seed 1.0, a neighbour 5 % away, then one exactly 10 % away, then
    // the seed's value again beyond it; the second row is far away but for one cell.
    MeshModel m = gridMesh(5, 2);
    const double top[5] = {1.0, 1.5, 2.0, 1.0, 1.0};
    for (int i = 0; i < 5; ++i)
        set(m, i, 0, top[i]);
    for (int i = 0; i < 5; ++i)
        set(m, i, 1, 9.0);
    set(m, 2, 1, 1.0); // the seed's value, but reached only across the 2.0 cell above it
    const MeshCells changed = SelectRegion(m, {0, 0}, {}, {}, {}, 10, kSelectWand, percentOfTen);
    EXPECT_EQ(selectedOf(m), (CellSet{{0, 0}, {1, 0}}));
    EXPECT_EQ(setOf(changed), selectedOf(m));

    // A tolerance above 10 % crosses the 2.0 cell and reaches everything of the row and the
    // cell below it; the 9.0 cells stay out (80 % away).
    SelectRegion(m, {0, 0}, {}, {}, {}, 10.5, kSelectWand, percentOfTen);
    EXPECT_EQ(selectedOf(m), (CellSet{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 1}}));

    // A replacing wand elsewhere drops the old selection; the added wand keeps it.
    SelectRegion(m, {0, 1}, {}, {}, {}, 1, kSelectWand, percentOfTen);
    EXPECT_EQ(selectedOf(m), (CellSet{{0, 1}, {1, 1}}));
    SelectRegion(m, {0, 0}, {}, {}, {}, 1, kSelectWandAdd, percentOfTen);
    EXPECT_EQ(selectedOf(m), (CellSet{{0, 1}, {1, 1}, {0, 0}}));
}

TEST(MeshSelectRegion, FreeOutlineSelectsCellsWhoseCentresLieInside)
{
    MeshModel m = gridMesh(12, 12);
    const points triangle = {{1, 1}, {9, 1}, {1, 9}};
    SelectRegion(m, {1, 1}, {}, {}, triangle, 0, kSelectFree, percentOfTen);
    // The outline runs through the centres of its cells: a centre (i, j) lies inside or on the
    // triangle when i >= 1, j >= 1 and i + j <= 10.
    CellSet expected;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            if (i >= 1 && j >= 1 && i + j <= 10)
                expected.insert({i, j});
    EXPECT_EQ(selectedOf(m), expected);

    // A concave outline (an L) leaves its notch out; points beyond the mesh are cut off.
    const points ell = {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
    SelectRegion(m, {0, 0}, {}, {}, ell, 0, kSelectFree, percentOfTen);
    EXPECT_EQ(selectedOf(m).count({3, 3}), 0u);
    EXPECT_EQ(selectedOf(m).count({1, 3}), 1u);
    EXPECT_EQ(selectedOf(m).size(), 25u - 4u);
    const points beyond = {{10, 10}, {20, 10}, {10, 20}};
    SelectRegion(m, {11, 11}, {}, {}, beyond, 0, kSelectFree, percentOfTen);
    EXPECT_EQ(selectedOf(m), (CellSet{{10, 10}, {10, 11}, {11, 10}, {11, 11}}));
}

TEST(MeshSelectRegion, RectangleAndInscribedEllipse)
{
    MeshModel m = gridMesh(9, 9);
    m.selected[8][8] = true;
    // Corners given in any order; both corner cells belong to the rectangle.
    SelectRegion(m, {4, 3}, {4, 3}, {2, 1}, {}, 0, -kSelectRect, percentOfTen);
    CellSet rect{{8, 8}};
    for (int i = 2; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j)
            rect.insert({i, j});
    EXPECT_EQ(selectedOf(m), rect); // a negative mode adds

    const MeshCells changed = SelectRegion(m, {0, 0}, {0, 0}, {6, 4}, {}, 0, kSelectEllipse, percentOfTen);
    CellSet ellipse;
    for (int i = 0; i <= 6; ++i) {
        for (int j = 0; j <= 4; ++j) {
            const double u = (i + 0.5 - 3.5) / 3.5, v = (j + 0.5 - 2.5) / 2.5;
            if (u * u + v * v <= 1)
                ellipse.insert({i, j});
        }
    }
    EXPECT_EQ(selectedOf(m), ellipse);
    EXPECT_EQ(ellipse.count({0, 0}), 0u); // the corners lie outside
    EXPECT_EQ(ellipse.count({0, 2}), 1u); // the ends of the axes inside
    // Every cell whose flag flipped is reported once.
    CellSet flipped;
    for (const auto &c : rect)
        if (!ellipse.count(c))
            flipped.insert(c);
    for (const auto &c : ellipse)
        if (!rect.count(c))
            flipped.insert(c);
    EXPECT_EQ(setOf(changed), flipped);
    EXPECT_EQ(changed.size(), flipped.size());

    // A seed outside the mesh changes nothing.
    EXPECT_TRUE(SelectRegion(m, {9, 0}, {0, 0}, {1, 1}, {}, 0, kSelectRect, percentOfTen).empty());
    EXPECT_EQ(selectedOf(m), ellipse);
}

// --- lifting and moving -----------------------------------------------------------------------

TEST(MeshMoveSelection, ABlockMovedHalfOutAndBackShowsItsValuesAgain)
{
    MeshModel m = gridMesh(6, 4, 0.5);
    // A 2 x 2 block of values 1..4 at columns 1-2, rows 1-2.
    set(m, 1, 1, 1);
    set(m, 2, 1, 2);
    set(m, 1, 2, 3);
    set(m, 2, 2, 4);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j)
            m.selected[std::size_t(i)][std::size_t(j)] = true;

    MovedCells lifted;
    const MeshCells cut = CopySelection(m, lifted, true, true);
    EXPECT_EQ(lifted, (MovedCells{{1, 1, 1}, {1, 2, 3}, {2, 1, 2}, {2, 2, 4}})); // column by column
    EXPECT_EQ(setOf(cut), (CellSet{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    ASSERT_EQ(m.grids.size(), 2u);
    EXPECT_EQ(m.curgrid, 1);
    EXPECT_EQ(m.grids[0][1][1], 0.5); // the cut leaves the half-space

    // Four columns right: column 5 holds the block's left half, the right half is outside.
    MoveSelection(m, lifted, {1, 1}, {5, 1});
    EXPECT_EQ(selectedOf(m), (CellSet{{5, 1}, {5, 2}}));
    EXPECT_EQ(m.CellValue(5, 1), 1);
    EXPECT_EQ(m.CellValue(5, 2), 3);
    EXPECT_EQ(m.CellValue(1, 1), 0.5);

    // Back where it came from: every cell again.
    const MeshCells back = MoveSelection(m, lifted, {1, 1}, {1, 1});
    EXPECT_EQ(selectedOf(m), (CellSet{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    EXPECT_EQ(m.CellValue(1, 1), 1);
    EXPECT_EQ(m.CellValue(2, 1), 2);
    EXPECT_EQ(m.CellValue(1, 2), 3);
    EXPECT_EQ(m.CellValue(2, 2), 4);
    EXPECT_EQ(m.CellValue(5, 1), 0.5);
    EXPECT_EQ(setOf(back), (CellSet{{5, 1}, {5, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}}));

    // One row down, then landed: the model grid holds the block there and nothing where it was.
    MoveSelection(m, lifted, {1, 1}, {1, 2});
    FlattenGrids(m);
    ASSERT_EQ(m.grids.size(), 1u);
    EXPECT_EQ(m.curgrid, 0);
    EXPECT_EQ(m.gridorder, (arofintM{0}));
    EXPECT_EQ(m.grids[0][1][1], 0.5);
    EXPECT_EQ(m.grids[0][1][2], 1);
    EXPECT_EQ(m.grids[0][2][3], 4);
}

TEST(MeshMoveSelection, ACopyKeepsTheOriginal)
{
    MeshModel m = gridMesh(4, 1);
    set(m, 0, 0, 7);
    m.selected[0][0] = true;
    MovedCells lifted;
    EXPECT_TRUE(CopySelection(m, lifted, false, true).empty());
    MoveSelection(m, lifted, {0, 0}, {2, 0});
    FlattenGrids(m);
    EXPECT_EQ(m.grids[0][0][0], 7);
    EXPECT_EQ(m.grids[0][2][0], 7);
    EXPECT_EQ(selectedOf(m), (CellSet{{2, 0}}));
}

TEST(MeshOutline, RepeatedPointsAreNotAppended)
{
    points outline;
    EXPECT_TRUE(AddOutlinePoint(outline, {1, 2}));
    EXPECT_FALSE(AddOutlinePoint(outline, {1, 2}));
    EXPECT_TRUE(AddOutlinePoint(outline, {2, 2}));
    EXPECT_TRUE(AddOutlinePoint(outline, {1, 2}));
    EXPECT_EQ(outline.size(), 3u);
}

}  // namespace KESTRANE_UNITY_ID
