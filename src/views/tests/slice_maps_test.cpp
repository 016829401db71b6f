// The slice maps' depth range, proposed and accepted depths, their order and the level file of
// the viewer's colour scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <utility>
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
    // Vertex 2 belongs to no face, so it can show whether a range is taken from the faces or from
    // the whole vertex list.
    rows[1].faces = {{0, 1}};
    return rows;
}

TEST(SliceMaps, DepthRangeOfEachCuttingType)
{
    // Levels are the negated z values: 50 and 400 become -50 and -400, so the deepest vertex gives
    // the smallest level. If the slice row counted, its 9999 would pull the range down to -9999.
    const SliceDepthRange levels = SetSliceDepthRange(sliceRows(), false);
    EXPECT_EQ(levels.smallest, -400);
    EXPECT_EQ(levels.largest, -50);
    // Depths below the surface are z minus the vertex's fourth value: 400 - 100 = 300 is the
    // largest. The range starts at 0, the surface itself, and not at the shallowest vertex, 50 -
    // 40 = 10.
    const SliceDepthRange below = SetSliceDepthRange(sliceRows(), true);
    EXPECT_EQ(below.smallest, 0);
    EXPECT_EQ(below.largest, 300); // vertex 2 (120 below its top) is in no face
    // No line mesh: an empty range accepts nothing.
    const SliceDepthRange none = SetSliceDepthRange({fdata {}}, false);
    // An empty range is expressed by crossed bounds, so a plain test against both bounds rejects
    // every depth without a special case.
    EXPECT_GT(none.smallest, none.largest);
    EXPECT_TRUE(AcceptedSliceDepths({"0", "1"}, none).empty());
}

TEST(SliceMaps, ProposedAcceptedAndOrderedDepths)
{
    const SliceDepthRange r {0, 400};
    // Three depths divide the range into four equal parts, 400 / 4 = 100 apart; the bounds
    // themselves are not proposed.
    EXPECT_EQ(ProposedSliceDepths(r, 3), (arofdoubleM {100, 200, 300}));
    // Out of range and not numbers dropped; a bound kept.
    EXPECT_EQ(AcceptedSliceDepths({"250", "401", "abc", "", "400", "0", "-1"}, r),
              (arofdoubleM {250, 400, 0}));
    struct Case {
        bool fromSurface, fence;
        arofdoubleM want;
    };
    // The order is ascending when exactly one of the two flags is set and descending when they are
    // equal. Changing the meaning of either flag therefore reverses the order for both kinds of
    // map.
    for (const Case &c : {Case {false, false, {300, 200, 100}}, Case {false, true, {100, 200, 300}},
                          Case {true, false, {100, 200, 300}}, Case {true, true, {300, 200, 100}}}) {
        // OrderSliceDepths works in place, so each case needs a fresh list.
        arofdoubleM d {100, 200, 300};
        OrderSliceDepths(d, c.fromSurface, c.fence);
        EXPECT_EQ(d, c.want) << c.fromSurface << c.fence;
    }
}

TEST(SliceMaps, LevelValuesOfTheColourScale)
{
    // With steps the last argument is the number of levels. Without steps it has no effect on the
    // count, which is 101 for a continuous scale.
    EXPECT_EQ(SliceLevelValues(0, 400, false, true, 16).size(), 16u);
    EXPECT_EQ(SliceLevelValues(0, 400, false, false, 16).size(), 101u);
    // The first level is a very low value in place of the lower limit, so that values under the
    // limit still fall into the first band. The others are 400 / 4 = 100 apart, and the upper
    // limit 400 is not a level.
    EXPECT_EQ(SliceLevelValues(0, 400, false, true, 4), (arofdoubleM {-10000000, 100, 200, 300}));
    // Four steps from 1 to 10000 are one decade each, so the levels after the first are 10, 100
    // and 1000. They are compared with a tolerance because logarithms and powers round.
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
    // The flag is still true from the call before, so this shows that a successful log scale
    // clears it and does not merely leave it alone.
    SliceLevelValues(1, 400, true, true, 4, &fallback);
    EXPECT_FALSE(fallback);
}

TEST(SliceMaps, LevelFileOfStepsAndOfAContinuousScale)
{
    // Red sits in the low byte and green in the next, so this must come out as R255 G128 B0.
    const int orange = 255 | (128 << 8);
    // There is one colour more than there are levels; the fourth, 7, must not produce a line. The
    // levels are written in the order given, not sorted, so 2.5 stays last.
    const std::string stepped = SliceLevelFileText({-10000000, 100, 2.5}, {orange, 0xFF0000, 0, 7}, true);
    std::istringstream in(stepped);
    std::vector<std::string> lines;
    // Each line has to end in CR LF. getline removes the line feed, and the emptiness check comes
    // first because back() and pop_back() need a character.
    for (std::string l; std::getline(in, l);) {
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l.back(), '\r');
        l.pop_back();
        lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "LVL2");
    // Only the first level carries the flag 1. Whole numbers are written without decimals, while
    // 2.5 below becomes 2.50.
    EXPECT_EQ(lines[2], "-10000000 1 \"R0 G0 B0\" \"Solid\" 0 \"R255 G128 B0\" \"Black\" \"Solid\" 1 1 1");
    EXPECT_EQ(lines[3], "100 0 \"R0 G0 B0\" \"Solid\" 0 \"R0 G0 B255\" \"Black\" \"Solid\" 1 1 1");
    EXPECT_EQ(lines[4], "2.50 0 \"R0 G0 B0\" \"Solid\" 0 \"R0 G0 B0\" \"Black\" \"Solid\" 1 1 1");
    const std::string smooth = SliceLevelFileText({-10000000, 1}, {0, 0, 0}, false);
    EXPECT_NE(smooth.find("\"R0 G0 B0\" \"Invisible\" 0"), std::string::npos);
    // The zero after the word ties the search to the line style; the fill pattern is also "Solid"
    // but is followed by 1.
    EXPECT_EQ(smooth.find("\"Solid\" 0"), std::string::npos);
}

// Splits a program at CR LF and checks that nothing is left over: every line counts its length
// plus 2, so text after the last line end would make the sum too small.
std::vector<std::string> programLines(const std::string &text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(text.size(), [&] {
        std::size_t n = 0;
        for (const std::string &l : lines)
            n += l.size() + 2;
        return n;
    }());
    return lines;
}

// Compares whole lines, so blanks at the end and doubled blanks inside a line matter.
bool has(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A slice input over /h/ whose slices at the depths in `failing` cannot be built; records the
// (k, depth) pairs it was asked for.
struct Slices {
    // The callback stored in here holds the address of its Slices object, so that object has to
    // live until the script function has returned. A temporary does, up to the end of the full
    // expression.
    SliceScriptInput in;
    std::vector<std::pair<int, double>> asked;
    Slices(arofdoubleM depths, std::vector<double> failing)
    {
        in.folder = "/h/";
        in.nx = 50;
        in.ny = 40;
        in.depths = std::move(depths);
        in.levelColors = {255 | (128 << 8), 0xFF0000, 0};
        in.levelCount = 2;
        // The list of failing depths is captured by value because the constructor's parameter is
        // gone when the callback runs. Each request is recorded before the result is decided, so
        // failed depths appear in the record too.
        in.buildSlice = [this, failing](int k, double d) {
            asked.emplace_back(k, d);
            return std::find(failing.begin(), failing.end(), d) == failing.end();
        };
    }
};

TEST(SliceScripts, OneDepthGolden)
{
    Slices s({120.26}, {});
    const auto program = SlicesScript(s.in);
    ASSERT_TRUE(program);
    // The slice is cut at the depth as the depth field shows it (one decimal, relative).
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0].first, 0);
    // The callback receives the unrounded depth; the rounding to 120.3 shows only in the map's
    // name.
    EXPECT_DOUBLE_EQ(s.asked[0].second, 120.26);
    // A running Surfer is used if GetObject finds one; otherwise the error handler jumps to
    // createnew and starts one. The handler is switched off right after, so a later error cannot
    // jump back there.
    const std::string frame =
        "Sub Main\r\nDim SurferApp As Object\r\nDim Plot1 As Object\r\nOn Error GoTo createnew\r\n"
        "Set SurferApp = GetObject(, \"Surfer.Application\")\r\nOn Error GoTo 0\r\nGoTo skipnew\r\n"
        "createnew:\r\nSet SurferApp = CreateObject(\"Surfer.Application\")\r\nskipnew:\r\n"
        "Set Plot1 = SurferApp.Documents.Add\r\nSurferApp.WindowState=srfWindowStateMaximized\r\n"
        "SurferApp.Visible = True\r\n";
    // The chain of files is data0.dat2 gridded into tmp2.grd, then blanked with data0.bln into
    // tmp21.grd, which the map shows. The level file is loaded before the level colours are set.
    EXPECT_EQ(*program,
              frame
                  + "Dim map As Object\r\ndim mm(1) As Object\r\nDim ContourMap As Object\r\n"
                    "SurferApp.GridData(DataFile:=\"/h/data0.dat2\",OutGrid:=\"/h/tmp2.grd\","
                    "ShowReport:=false,xCol:=1,yCol:=2,zCol:=3,NumCols:=50,NumRows:=40,"
                    "Algorithm:=9,OutFmt:=1,DupMethod:=15,xDupTol:=0.01,yDupTol:=0.01)\r\n"
                    "SurferApp.GridBlank(InGrid:= \"/h/tmp2.grd\",BlankFile:= \"/h/data0.bln\","
                    "OutGrid:= \"/h/tmp21.grd\",OutFmt:=1)\r\n"
                    "Set map = Plot1.Shapes.AddContourMap(GridFileName:=\"/h/tmp21.grd\")\r\n"
                    "map.Name=\"Slice 120.3\"\r\n"
                    "Map.Axes.Item(1).Title=\"X\"\r\nMap.Axes.Item(3).Title=\"Y\"\r\n"
                    "Set ContourMap=map.OverLays.Item(1)\r\n"
                    "ContourMap.Levels.LoadFile(\"/h/cont.lvl\")\r\n"
                    "ContourMap.Levels.Item(1).Fill.ForeColor=RGB(255,128,0)\r\n"
                    "ContourMap.Levels.Item(1).ShowLabel=false\r\n"
                    "ContourMap.Levels.Item(2).Fill.ForeColor=RGB(0,0,255)\r\n"
                    "ContourMap.Levels.Item(2).ShowLabel=false\r\n"
                    "ContourMap.BlankFill.ForeColor=srfColorwhite\r\n"
                    "ContourMap.BlankFill.Pattern=\"None\"\r\n"
                    "map.BackgroundFill.ForeColor=RGB(255,128,0)\r\n"
                    "map.BackgroundFill.Pattern=\"None\"\r\nContourMap.FillContours=true\r\n"
                    "ContourMap.ShowColorScale=true\r\nContourMap.ColorScale.Top=11\r\n"
                    "ContourMap.ColorScale.left=-ContourMap.ColorScale.width*2\r\n"
                    "ContourMap.ColorScale.FirstLabel=2\r\nSet mm(0)=map\r\nEnd Sub\r\n");
    // The fence of one depth: no box.
    const std::string fence = *FenceScript(Slices({100}, {}).in);
    // The variable is declared even for a single depth. Its name stands 4 characters into the
    // declaration, and the search from 8 onwards shows that no later statement uses it.
    const std::size_t declared = fence.find("dim box  As Object");
    ASSERT_NE(declared, std::string::npos);
    EXPECT_EQ(fence.find("box"), declared + 4);
    EXPECT_EQ(fence.find("box", declared + 8), std::string::npos);
    EXPECT_EQ(fence.find("For i"), std::string::npos);
}

TEST(SliceScripts, ThreeSeparateMapsAllBuilt)
{
    Slices s({100, 200, 300}, {});
    const auto lines = programLines(*SlicesScript(s.in));
    for (const char *grid : {"tmp21.grd", "tmp22.grd", "tmp23.grd"})
        EXPECT_TRUE(has(lines, std::string("Set map = Plot1.Shapes.AddContourMap(GridFileName:=\"/h/")
                                   + grid + "\")"))
            << grid;
    // The loops run over the map indices 0 to 2. The one loop from 1 leaves out map 0, which the
    // other maps are placed against.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "For i = 0 To 2"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "For i = 1 To 2"), 1);
    EXPECT_TRUE(has(lines, "Set mm(2)=map"));
    // Map 0 carries the colour scale, map 1 stands to its right and map 2 below map 0.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ContourMap.ShowColorScale=true"), 1);
    // Gives the index of the first equal line, or the number of lines if there is none.
    const auto at = [&](const std::string &l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    EXPECT_EQ(at("mm(i).Left=mm(0).Left+mm(0).width+mm(0).width/10"), at("Case 1") + 1);
    EXPECT_EQ(at("mm(i).top=mm(0).top-mm(0).height-mm(0).height/10"), at("Case 2") + 1);
    // Standing before the statement that stores map 0, the colour scale belongs to that map.
    EXPECT_LT(at("ContourMap.ShowColorScale=true"), at("Set mm(0)=map"));
}

TEST(SliceScripts, SeparateMapsWithTheSecondDepthFailing)
{
    Slices s({100, 200, 300}, {200});
    const auto lines = programLines(*SlicesScript(s.in));
    // Built slices are numbered 0 and 1; the failed depth keeps k.
    ASSERT_EQ(s.asked.size(), 3u);
    EXPECT_EQ(s.asked[1], (std::pair<int, double> {1, 200}));
    // The failed depth 200 used up no number, so 300 is asked for with k = 1 again. Its grid is
    // therefore tmp22.grd, and tmp23.grd must not appear.
    EXPECT_EQ(s.asked[2], (std::pair<int, double> {1, 300}));
    // The array is sized by the depths asked for, while the loops below end at the last map built.
    EXPECT_TRUE(has(lines, "dim mm(3) As Object"));
    EXPECT_TRUE(has(lines, "map.Name=\"Slice 300\""));
    EXPECT_FALSE(has(lines, "map.Name=\"Slice 200\""));
    EXPECT_TRUE(has(lines, "Set map = Plot1.Shapes.AddContourMap(GridFileName:=\"/h/tmp22.grd\")"));
    EXPECT_FALSE(has(lines, "Set map = Plot1.Shapes.AddContourMap(GridFileName:=\"/h/tmp23.grd\")"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "For i = 0 To 1"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "For i = 1 To 1"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ContourMap.ShowColorScale=true"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ContourMap.ShowColorScale=false"), 1);
    // The blank at the end is part of the expected line. This placing statement is written
    // although only two maps were built.
    EXPECT_TRUE(has(lines, "mm(i).top=mm(4).top-mm(2).height-mm(4).height/10 "));
    EXPECT_EQ(lines.back(), "End Sub");
}

TEST(SliceScripts, FenceOfTwoWithTheFirstFailingStillMakesTheBox)
{
    Slices s({100, 200}, {100});
    const auto lines = programLines(*FenceScript(s.in));
    // The box depends on the number of depths asked for, which is two, and not on the one slice
    // that was built.
    EXPECT_TRUE(has(lines, "SurferApp.GridData(DataFile:=\"/h/box.dat\",OutGrid:=\"/h/box.grd\","
                           "ShowReport:=false,xCol:=1,yCol:=2,zCol:=3,NumCols:=50,NumRows:=40,"
                           "Algorithm:=9,OutFmt:=1,DupMethod:=15,xDupTol:=0.01,yDupTol:=0.01)"));
    EXPECT_TRUE(has(lines, "Dim mm(2) As Object"));
    EXPECT_TRUE(has(lines, "Set box=Plot1.Shapes.AddSurface(\"/h/box.grd\")"));
    EXPECT_TRUE(has(lines, "box.Selected=true"));
    // The files are numbered by slices built, so depth 200 takes the names ending in 1 that the
    // failed depth 100 left free.
    EXPECT_TRUE(has(lines, "set  map1=Plot1.Shapes.AddContourMap(\"/h/tmp21.grd\")"));
    EXPECT_TRUE(has(lines, "set map=Plot1.Shapes.AddSurface(\"/h/tmp11.grd\")"));
    EXPECT_TRUE(has(lines, "cmap1.Name=\"Slice 200\""));
    // The one built slice carries the colour scale; no stacking.
    EXPECT_TRUE(has(lines, "ContourMap.ShowColorScale=true"));
    EXPECT_FALSE(has(lines, "Plot1.Selection.stackmaps"));

    // Both built: the stacking block.
    const auto both = programLines(*FenceScript(Slices({100, 200}, {}).in));
    EXPECT_TRUE(has(both, "Plot1.Selection.stackmaps"));
    EXPECT_TRUE(has(both, "For i = 1 To 1"));
    EXPECT_TRUE(has(both, "set mm(1)=cmap1"));
}

TEST(SliceScripts, NoSliceBuiltWritesNoProgram)
{
    // With no slice built the result is empty, so a caller has to test it before dereferencing.
    EXPECT_FALSE(SlicesScript(Slices({100, 200}, {100, 200}).in));
    EXPECT_FALSE(FenceScript(Slices({100}, {100}).in));
    // A folder name cannot break out of its string.
    Slices evil({100}, {});
    evil.in.folder = "/h/x\"\r\nShell \"y/";
    const std::string p = *SlicesScript(evil.in);
    EXPECT_EQ(p.find("\r\nShell"), std::string::npos);
    // The quotes of the folder name are doubled and its line break is dropped, which leaves one
    // string literal.
    EXPECT_NE(p.find("(\"/h/x\"\"Shell \"\"y/cont.lvl\")"), std::string::npos);
}

TEST(SliceScripts, BoxDataSpansTheLevelsAndTheExtent)
{
    std::vector<fdata> rows(3);
    rows[1].vertices = {{0, 0, -999, 0, 0}, {0, 0, 50, 0, 0}, {0, 0, 400, 0, 0}}; // first skipped
    rows[2].vertices = {{0, 0, 9999, 0, 0}, {0, 0, 100, 0, 0}};
    // The edge at x = 0 gets the lowest level, -400, and the edge at x = 10 the highest, -50, so
    // the surface spans the whole range. The fifth point is the middle of the extent, (5, 30), at
    // the mean level (-400 - 50) / 2 = -225.
    EXPECT_EQ(BoxDataText(rows, 0, 10, 20, 40),
              " 0.00000000000000E+0000  2.00000000000000E+0001 -4.00000000000000E+0002\r\n"
              " 0.00000000000000E+0000  4.00000000000000E+0001 -4.00000000000000E+0002\r\n"
              " 1.00000000000000E+0001  2.00000000000000E+0001 -5.00000000000000E+0001\r\n"
              " 1.00000000000000E+0001  4.00000000000000E+0001 -5.00000000000000E+0001\r\n"
              " 5.00000000000000E+0000  3.00000000000000E+0001 -2.25000000000000E+0002\r\n");
}

}  // namespace KESTRANE_UNITY_ID
