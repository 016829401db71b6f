// The Scripter programs of the section maps: byte for byte against golden programs, the level
// lines a chart's colours give, and the mesh's column and row counts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "views/section_maps.h"

namespace KESTRANE_UNITY_ID {

using namespace kestrane;
namespace fs = std::filesystem;

// Builds Surfer Scripter programs from small fixed charts and checks them as text, so no Surfer is
// needed. files() and the two chart functions supply the inputs, golden() loads the expected
// program, and linesStarting() picks out the statements a test then examines singly. The
// comparison with a golden program catches any changed byte; the line checks that follow it show
// which rule was broken. The last test writes programs to disk and checks the reported success or
// failure.
std::string golden(const char *name)
{
    // Binary mode keeps the CR LF line ends that the comparison covers. A file that cannot be
    // opened gives an empty string, which the callers rule out first.
    std::ifstream in(fs::path(KESTRANE_TEST_DATA) / "surfer" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

SectionMapFiles files(const std::string &data, const std::string &level)
{
    // Only the data and level names differ between two sections; the blanking file and the grid
    // file are shared.
    const std::string d = "/data/surfer/";
    return {d + data, d + level, d + "tmp.bln", d + "tmp.grd"};
}

// Four bands, two line colours (fewer than the levels), the middle level's line hidden.
SectionMapColours densityChart()
{
    // Colours hold red in the low byte, so 0x0000FF is red. Four fills give three levels, one flag
    // for each.
    return {
        {0x0000FF, 0x00FF00, 0xFF0000, 0x808080}, {0x000000, 0x102030}, {true, false, true}, true};
}

// Three bands with isolines off.
SectionMapColours susceptibilityChart()
{
    return {{0xFFFFFF, 0x0080FF, 0x123456}, {0x010203, 0x040506, 0x070809}, {true, true}, false};
}

// The lines of a program that start with `prefix`.
std::vector<std::string> linesStarting(const std::string &program, const std::string &prefix)
{
    std::vector<std::string> out;
    std::istringstream in(program);
    // getline splits at the line feed and leaves the carriage return, which is cut off before the
    // line is stored. rfind with position 0 can match only at the start of the line.
    for (std::string l; std::getline(in, l);)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l.substr(0, l.size() - (l.empty() || l.back() != '\r' ? 0 : 1)));
    return out;
}

TEST(SectionMaps, CountsOfA41By21NodeMesh)
{
    // The factor changes only the rows: the same mesh gives 1900 here and 380 with the main
    // window's factor, with 195 columns both times.
    const SectionMapGrid sections = SectionMapCounts(41, 21, kSectionsWindowRowFactor);
    EXPECT_EQ(sections.columns, 195);
    EXPECT_EQ(sections.rows, 1900);
    EXPECT_EQ(sections.zColumn, 3);
    const SectionMapGrid model = SectionMapCounts(41, 21, kMainWindowRowFactor);
    EXPECT_EQ(model.columns, 195);
    EXPECT_EQ(model.rows, 380);
}

TEST(SectionMaps, TwoSectionProgramMatchesTheGoldenProgram)
{
    const std::string program = SectionsProgram(
        SectionMapCounts(41, 21, kSectionsWindowRowFactor), files("tmp.dat", "tmp.lvl"),
        densityChart(), files("tmp1.dat", "tmp1.lvl"), susceptibilityChart());
    const std::string expected = golden("sections_window.bas");
    // Without this stop, a missing golden file would show up as a confusing difference against an
    // empty text.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(program, expected);
    // Both sections grid into the one "tmp.grd"; the first map is made from it before the second
    // grid statement.
    const auto grids = linesStarting(program, "SurferApp.GridData(");
    // Must stop here on a wrong count, because grids[1] is read below.
    ASSERT_EQ(grids.size(), 2u);
    for (const std::string &g : grids) {
        EXPECT_NE(g.find("OutGrid:=\"/data/surfer/tmp.grd\""), std::string::npos);
        EXPECT_NE(g.find("NumCols:=195,NumRows:=1900,"), std::string::npos);
    }
    // The two grid statements name different data files, so searching for the second one's text
    // cannot hit the first. If the map statement were missing, find would return npos, the largest
    // value, and the check would fail.
    EXPECT_LT(program.find("Set map = Plot1.Shapes.AddContourMap"), program.find(grids[1]));
    EXPECT_EQ(
        linesStarting(program, "Set  Map3=Plot1.Shapes.AddBaseMap(\"/data/surfer/tmp.bln\"").size(),
        1u);
    // Only the one-section program takes a caption, so no name may be set here.
    EXPECT_EQ(linesStarting(program, "ContourMap.name=").size(), 0u);
}

TEST(SectionMaps, OneSectionProgramMatchesTheGoldenProgram)
{
    const std::string program =
        PostMapProgram(SectionMapCounts(41, 21, kMainWindowRowFactor), files("tmp.dat", "tmp.lvl"),
                       densityChart(), "Kestrane - \"two_lines.gm\"");
    const std::string expected = golden("model_section.bas");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(program, expected);
    // The comma closes the number, so 3800 would not match. at(0) throws if there is no grid
    // statement, which fails the test.
    EXPECT_EQ(linesStarting(program, "SurferApp.GridData(").at(0).find("NumRows:=380,")
                  != std::string::npos,
              true);
    // A caption cannot end the name's string or the statement.
    const std::string evil = PostMapProgram({}, files("tmp.dat", "tmp.lvl"), densityChart(),
                                            "a\")\r\nShell(\"rm -rf ~\")");
    const auto names = linesStarting(evil, "ContourMap.name=");
    ASSERT_EQ(names.size(), 1u);
    // Each quote inside the caption is doubled and the line break is dropped, so the whole caption
    // stays one string literal on one line.
    EXPECT_EQ(names[0], "ContourMap.name=\"a\"\")Shell(\"\"rm -rf ~\"\")\"");
}

TEST(SectionMaps, LevelLinesFollowTheChartsColours)
{
    struct Case {
        const char *what;
        SectionMapColours chart;
        std::vector<std::string> levels; // the "ContourMap.Levels.Item(" lines, without it
        std::string background; // "" : no background lines
    };
    // The system colour 0x80FFFFFF has a high byte that RGB() has no place for; its low three
    // bytes are all 255, hence white.
    const std::string white = "RGB(255,255,255)";
    // Level k takes fill colour k − 1, so with three fills the third is written to no level. In
    // the third case the single line colour 7 serves all three levels, and the flags {true, false}
    // hide levels 2 and 3.
    const Case cases[] = {
        {"N fill colours set levels 1 … N − 1; fill 0 is the background",
         {{0x0000FF, 0x00FF00, 0xFF0000}, {0x000001, 0x000002}, {true, true}, true},
         {"1).Fill.ForeColor=RGB(255,0,0)", "1).Line.ForeColor=RGB(1,0,0)", "1).ShowLabel=false",
          "2).Fill.ForeColor=RGB(0,255,0)", "2).Line.ForeColor=RGB(2,0,0)", "2).ShowLabel=false"},
         "RGB(255,0,0)"},
        {"isolines off: every level line invisible",
         {{1, 2, 3}, {5, 6}, {true, true}, false},
         {"1).Fill.ForeColor=RGB(1,0,0)", "1).Line.ForeColor=RGB(5,0,0)",
          "1).Line.Style=\"invisible\"", "1).ShowLabel=false", "2).Fill.ForeColor=RGB(2,0,0)",
          "2).Line.ForeColor=RGB(6,0,0)", "2).Line.Style=\"invisible\"", "2).ShowLabel=false"},
         "RGB(1,0,0)"},
        {"isolines on: only hidden levels; past the last flag the last flag holds",
         {{1, 2, 3, 4}, {7}, {true, false}, true},
         {"1).Fill.ForeColor=RGB(1,0,0)", "1).Line.ForeColor=RGB(7,0,0)", "1).ShowLabel=false",
          "2).Fill.ForeColor=RGB(2,0,0)", "2).Line.ForeColor=RGB(7,0,0)",
          "2).Line.Style=\"invisible\"", "2).ShowLabel=false", "3).Fill.ForeColor=RGB(3,0,0)",
          "3).Line.ForeColor=RGB(7,0,0)", "3).Line.Style=\"invisible\"", "3).ShowLabel=false"},
         "RGB(1,0,0)"},
        {"a system colour goes over as its value",
         {{int(0x80FFFFFFu), 0x10}, {0}, {true}, true},
         {"1).Fill.ForeColor=" + white, "1).Line.ForeColor=RGB(0,0,0)", "1).ShowLabel=false"},
         white},
        {"one fill colour: no level lines", {{0x00FF00}, {0}, {true}, true}, {}, "RGB(0,255,0)"},
        {"no fill colour: no level lines and Surfer's own background", {{}, {}, {}, true}, {}, ""},
    };
    for (const Case &c : cases) {
        const std::string program =
            PostMapProgram({195, 380, 3}, files("tmp.dat", "tmp.lvl"), c.chart, "K");
        std::vector<std::string> levels;
        // With the common prefix removed, each entry starts at the level number, as in the table.
        // The comparison also fixes the order of the statements.
        for (const std::string &l : linesStarting(program, "ContourMap.Levels.Item("))
            levels.push_back(l.substr(std::string("ContourMap.Levels.Item(").size()));
        EXPECT_EQ(levels, c.levels) << c.what;
        const auto background = linesStarting(program, "map.BackgroundFill.");
        if (c.background.empty()) {
            EXPECT_TRUE(background.empty()) << c.what;
        } else {
            ASSERT_EQ(background.size(), 2u) << c.what;
            EXPECT_EQ(background[0], "map.BackgroundFill.ForeColor=" + c.background) << c.what;
            EXPECT_EQ(background[1], "map.BackgroundFill.Pattern=\"solid\"") << c.what;
        }
        // The program is whole in every case.
        EXPECT_EQ(linesStarting(program, "End Sub").size(), 1u) << c.what;
        EXPECT_EQ(linesStarting(program, "BLNMap.Fill.Pattern=\"solid\"").size(), 1u) << c.what;
    }
}

TEST(SectionMaps, ProgramFileIsWrittenOrTheFailureSaid)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("kestrane_section_maps_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const SectionMapFiles f = files("tmp.dat", "tmp.lvl");
    ASSERT_TRUE(CreatePostMapSCR(dir / "tmp.bas", {195, 380, 3}, f, densityChart(), "K"));
    std::ifstream in(dir / "tmp.bas", std::ios::binary);
    const std::string written {std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, PostMapProgram({195, 380, 3}, f, densityChart(), "K"));
    ASSERT_TRUE(
        WriteSurferScript(dir / "tmp.bas", {1, 2, 3}, f, densityChart(), f, susceptibilityChart()));
    // The parent folder does not exist; the writer must return false and not create it.
    EXPECT_FALSE(WriteSurferScript(dir / "missing" / "tmp.bas", {1, 2, 3}, f, densityChart(), f,
                                   susceptibilityChart()));
    // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace KESTRANE_UNITY_ID
