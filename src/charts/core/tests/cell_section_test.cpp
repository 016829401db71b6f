#include <gtest/gtest.h>

#include "charts/core/cell_section.h"

using namespace kestrane;

TEST(CellSection, NodesTakeTheAreaWeightedMeanOfTheirCells)
{
    // Two columns 10 and 30 m wide, two rows 5 and 15 m high.
    const arofdoubleM x = {0, 10, 40};
    const arofdoubleM z = {0, 5, 20};
    const ararofdoubleM cells = {{1.0, 2.0}, {3.0, 4.0}}; // [column][row]
    const auto nodes = CellSectionNodes(cells, x, z);
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->size(), 3u);
    ASSERT_EQ((*nodes)[0].size(), 3u);
    // Corners take their one cell.
    EXPECT_DOUBLE_EQ((*nodes)[0][0], 1.0);
    EXPECT_DOUBLE_EQ((*nodes)[2][0], 3.0);
    EXPECT_DOUBLE_EQ((*nodes)[0][2], 2.0);
    EXPECT_DOUBLE_EQ((*nodes)[2][2], 4.0);
    // Edge nodes: two cells by area (top edge: 50 and 150 m^2; left edge: 50 and 150 m^2).
    EXPECT_DOUBLE_EQ((*nodes)[1][0], (50 * 1.0 + 150 * 3.0) / 200);
    EXPECT_DOUBLE_EQ((*nodes)[0][1], (50 * 1.0 + 150 * 2.0) / 200);
    // The inner node: all four.
    EXPECT_DOUBLE_EQ((*nodes)[1][1], (50 * 1.0 + 150 * 2.0 + 150 * 3.0 + 450 * 4.0) / 800);
}

TEST(CellSection, AGridOfAnotherSizeDrawsNothing)
{
    const arofdoubleM x = {0, 10, 40};
    const arofdoubleM z = {0, 5, 20};
    EXPECT_FALSE(CellSectionNodes({{1.0, 2.0}}, x, z));
    EXPECT_FALSE(CellSectionNodes({{1.0}, {2.0}}, x, z));
    EXPECT_FALSE(CellSectionNodes({}, {}, {}));
}
