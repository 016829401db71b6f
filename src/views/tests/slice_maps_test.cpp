// The slice maps' depth range, proposed and accepted depths, their order and the level file of
// the viewer's colour scale.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "views/slice_maps.h"

namespace KESTRANE_UNITY_ID {

using namespace kestrane;

// A slice row and one line row whose vertices lie between the levels -50 and -400 (z 50 … 400),
// each 10 below its column's top; the face uses the vertices 0 and 1 only.
std::vector<fdata> sliceRows()
{
    std::vector<fdata> rows(2);
    rows[0].vertices = {{0, 0, 9999, 0, 0}}; // the slice row never counts
    rows[1].vertices = {{0, 0, 50, 40, 0}, {1, 0, 400, 100, 0}, {2, 0, 120, 0, 0}};
    rows[1].faces = {{0, 1}};
    return rows;
}

TEST(SliceMaps, DepthRangeOfEachCuttingType)
{
    const SliceDepthRange levels = SetSliceDepthRange(sliceRows(), false);
    EXPECT_EQ(levels.smallest, -400);
    EXPECT_EQ(levels.largest, -50);
    const SliceDepthRange below = SetSliceDepthRange(sliceRows(), true);
    EXPECT_EQ(below.smallest, 0);
    EXPECT_EQ(below.largest, 300); // vertex 2 (120 below its top) is in no face
    // No line mesh: an empty range accepts nothing.
    const SliceDepthRange none = SetSliceDepthRange({fdata {}}, false);
    EXPECT_GT(none.smallest, none.largest);
    EXPECT_TRUE(AcceptedSliceDepths({"0", "1"}, none).empty());
}

TEST(SliceMaps, ProposedAcceptedAndOrderedDepths)
{
    const SliceDepthRange r {0, 400};
    EXPECT_EQ(ProposedSliceDepths(r, 3), (arofdoubleM {100, 200, 300}));
    // Out of range and not numbers dropped; a bound kept.
    EXPECT_EQ(AcceptedSliceDepths({"250", "401", "abc", "", "400", "0", "-1"}, r),
              (arofdoubleM {250, 400, 0}));
    struct Case {
        bool fromSurface, fence;
        arofdoubleM want;
    };
    for (const Case &c : {Case {false, false, {300, 200, 100}}, Case {false, true, {100, 200, 300}},
                          Case {true, false, {100, 200, 300}}, Case {true, true, {300, 200, 100}}}) {
        arofdoubleM d {100, 200, 300};
        OrderSliceDepths(d, c.fromSurface, c.fence);
        EXPECT_EQ(d, c.want) << c.fromSurface << c.fence;
    }
}

TEST(SliceMaps, LevelValuesOfTheColourScale)
{
    EXPECT_EQ(SliceLevelValues(0, 400, false, true, 16).size(), 16u);
    EXPECT_EQ(SliceLevelValues(0, 400, false, false, 16).size(), 101u);
    EXPECT_EQ(SliceLevelValues(0, 400, false, true, 4), (arofdoubleM {-10000000, 100, 200, 300}));
    const arofdoubleM logs = SliceLevelValues(1, 10000, true, true, 4);
    ASSERT_EQ(logs.size(), 4u);
    EXPECT_NEAR(logs[1], 10, 1e-9);
    EXPECT_NEAR(logs[2], 100, 1e-9);
    EXPECT_NEAR(logs[3], 1000, 1e-9);
    // A log scale with a limit of 0 has no logarithm: linear levels, and the caller is told.
    bool fallback = false;
    EXPECT_EQ(SliceLevelValues(0, 400, true, true, 4, &fallback),
              (arofdoubleM {-10000000, 100, 200, 300}));
    EXPECT_TRUE(fallback);
    SliceLevelValues(1, 400, true, true, 4, &fallback);
    EXPECT_FALSE(fallback);
}

TEST(SliceMaps, LevelFileOfStepsAndOfAContinuousScale)
{
    const int orange = 255 | (128 << 8);
    const std::string stepped = SliceLevelFileText({-10000000, 100, 2.5}, {orange, 0xFF0000, 0, 7}, true);
    std::istringstream in(stepped);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l.back(), '\r');
        l.pop_back();
        lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "LVL2");
    EXPECT_EQ(lines[2], "-10000000 1 \"R0 G0 B0\" \"Solid\" 0 \"R255 G128 B0\" \"Black\" \"Solid\" 1 1 1");
    EXPECT_EQ(lines[3], "100 0 \"R0 G0 B0\" \"Solid\" 0 \"R0 G0 B255\" \"Black\" \"Solid\" 1 1 1");
    EXPECT_EQ(lines[4], "2.50 0 \"R0 G0 B0\" \"Solid\" 0 \"R0 G0 B0\" \"Black\" \"Solid\" 1 1 1");
    const std::string smooth = SliceLevelFileText({-10000000, 1}, {0, 0, 0}, false);
    EXPECT_NE(smooth.find("\"R0 G0 B0\" \"Invisible\" 0"), std::string::npos);
    EXPECT_EQ(smooth.find("\"Solid\" 0"), std::string::npos);
}

}  // namespace KESTRANE_UNITY_ID
