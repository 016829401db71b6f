// Level files: the written bytes against a file written by hand from the format, round trips,
// the column header, colour words, and damaged files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "io/level_file.h"
#include "numerics/color_values.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

std::string readBytes(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path fixture(const char *name)
{
    return std::filesystem::path(KESTRANE_TEST_DATA) / "levels" / name;
}

class ScratchDir
{
public:
    ScratchDir()
    {
        std::random_device seed;
        m_dir = std::filesystem::temp_directory_path()
                / ("kestrane_levels_" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(m_dir);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path operator/(const char *name) const { return m_dir / name; }

private:
    std::filesystem::path m_dir;
};

constexpr int kBlue = rgbColor(0, 0, 255);
constexpr int kRed = rgbColor(255, 0, 0);
constexpr int kGreen = rgbColor(0, 255, 0);

TEST(LevelFile, TwoLevelsTheSecondHiddenGiveTheFileOfTheFormat)
{
    LevelSet s;
    s.levels = {10, 20};
    s.flags = {true, false};
    s.lineColors = {0, kRed};
    s.fillColors = {kBlue, kGreen, kRed}; // the band above the last level is not written
    const std::string text = LevelFileText(s);
    EXPECT_EQ(text, readBytes(fixture("two_hidden.lvl")));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST(LevelFile, ThreeLevelsComeBackWithTheirColoursAndFlags)
{
    ScratchDir dir;
    LevelSet s;
    s.levels = {-12.5, 0.001, 3e7};
    s.flags = {false, true, false};
    s.lineColors = {rgbColor(1, 2, 3), rgbColor(250, 128, 0), rgbColor(0, 0, 0)};
    s.fillColors = {rgbColor(10, 20, 30), rgbColor(40, 50, 60), rgbColor(70, 80, 90),
                    rgbColor(255, 255, 255)};
    const auto file = dir / "three.lvl";
    ASSERT_TRUE(SaveLevelFile(file, s));
    const auto r = ReadLevelFile(file);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->set.levels, s.levels);
    EXPECT_EQ(r->set.flags, s.flags);
    EXPECT_EQ(r->set.lineColors, s.lineColors);
    // The fill above the last level is the one below it; the written fourth fill is not stored.
    EXPECT_EQ(r->set.fillColors,
              (arofintM{rgbColor(10, 20, 30), rgbColor(40, 50, 60), rgbColor(70, 80, 90),
                        rgbColor(70, 80, 90)}));
    EXPECT_EQ(r->skippedLines, 0);
    EXPECT_FALSE(r->truncated);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(LevelFileText(r->set), readBytes(file));
}

TEST(LevelFile, TheColumnHeaderPlacesTheColours)
{
    const auto r = ReadLevelFile(fixture("fversion.lvl"));
    ASSERT_TRUE(r) << r.error().message;
    ASSERT_EQ(r->set.levels, (arofdoubleM{-5, 5}));
    // With FVersion in column 5 the fill colour stands in column 6.
    EXPECT_EQ(r->set.fillColors, (arofintM{kRed, rgbColor(51, 204, 102), rgbColor(51, 204, 102)}));
    EXPECT_EQ(r->set.lineColors, (arofintM{rgbColor(0, 51, 153), 0}));
    EXPECT_EQ(r->set.flags, (arofboolM{true, false}));
}

TEST(LevelFile, ColourWords)
{
    struct Case {
        const char *word;
        bool ok;
        int color;
    };
    const Case cases[] = {
        {"Navy Blue", true, rgbColor(0, 51, 153)},
        {"navy blue", true, rgbColor(0, 51, 153)},
        {"90% Black", true, rgbColor(25, 25, 25)}, // a name before its digits
        {"Deep Blue", true, rgbColor(51, 0, 204)}, // the last name
        {"R255 G0 B0", true, kRed},
        {"12,34;56", true, rgbColor(12, 34, 56)},
        {"R1 G2 B3 A4", true, rgbColor(1, 2, 3)},
        {"R300 G0 B0", false, 0},
        {"R1 G2", false, 0},
        {"Solid", false, 0},
        {"R99999999999999999999 G0 B0", false, 0},
    };
    for (const Case &c : cases) {
        int color = -1;
        EXPECT_EQ(ParseLevelColor(c.word, color), c.ok) << c.word;
        if (c.ok) {
            EXPECT_EQ(color, c.color) << c.word;
        }
    }
    EXPECT_EQ(LevelColorNames.size(), 99u);
}

TEST(LevelFile, BadLinesAreLeftOutAndTheRestRead)
{
    const std::string text =
        "LVL2\r\n'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode\r\n"
        "1 0 \"Black\" \"Solid\" 0 \"Red\" \"Black\" \"Solid\" 1 1 1\r\n"
        "2 yes \"Black\" \"Solid\" 0 \"Red\" \"Black\" \"Solid\" 1 1 1\r\n" // flag not an integer
        "3 0 \"Black\" \"Solid\" 0 \"Mauve\" \"Black\" \"Solid\" 1 1 1\r\n" // colour unknown
        "level 0 \"Black\" \"Solid\" 0 \"Red\" \"Black\" \"Solid\" 1 1 1\r\n" // no number
        "\r\n"
        "4 1 \"Black\" \"Invisible\" 0 \"Blue\" \"Black\" \"Solid\" 1 1 1\r\n";
    const LevelFileReading r = ParseLevelFile(text, LevelFileKind::Lvl);
    EXPECT_EQ(r.set.levels, (arofdoubleM{1, 4}));
    EXPECT_EQ(r.set.flags, (arofboolM{true, false}));
    EXPECT_EQ(r.skippedLines, 2);
    EXPECT_FALSE(r.truncated);
}

TEST(LevelFile, ATruncatedFileKeepsWhatWasReadAndSaysSo)
{
    LevelSet s;
    s.levels = {1, 2, 3};
    s.flags = {true, true, true};
    s.lineColors = {0, 0, 0};
    s.fillColors = {kRed, kGreen, kBlue};
    const std::string whole = LevelFileText(s);
    struct Case {
        std::size_t cut; // bytes cut off the end
        std::size_t levels;
        bool truncated;
    };
    const Case cases[] = {
        {0, 3, false},
        {2, 3, false},  // only the last line end is gone: the line is whole
        {20, 2, true},  // inside the last line's colours
        {55, 2, true},  // inside a quoted word
        {std::size_t(whole.size() - 3), 0, true}, // inside the first line
    };
    for (const Case &c : cases) {
        const LevelFileReading r =
            ParseLevelFile(std::string_view(whole).substr(0, whole.size() - c.cut), LevelFileKind::Lvl);
        EXPECT_EQ(r.set.levels.size(), c.levels) << c.cut;
        EXPECT_EQ(r.truncated, c.truncated) << c.cut;
    }
}

TEST(LevelFile, ColourFilesGiveBlackLinesAndSetFlags)
{
    const auto r = ReadLevelFile(fixture("scale.clr"));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->set.levels, (arofdoubleM{0, 50.4, 100}));
    // Components rounded half to even.
    EXPECT_EQ(r->set.fillColors, (arofintM{kBlue, rgbColor(0, 128, 128), kRed, kRed}));
    EXPECT_EQ(r->set.lineColors, (arofintM{0, 0, 0}));
    EXPECT_EQ(r->set.flags, (arofboolM{true, true, true}));
}

TEST(LevelFile, KindsByExtension)
{
    EXPECT_EQ(LevelFileKindOf("a/b.LVL"), LevelFileKind::Lvl);
    EXPECT_EQ(LevelFileKindOf("b.clr"), LevelFileKind::Clr);
    EXPECT_EQ(LevelFileKindOf("b.lev"), LevelFileKind::Unknown);
    // A ".lev" file reads nothing, whatever it holds.
    const auto r = ReadLevelFile(fixture("two_hidden.lvl").replace_extension(".lev"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->set.levels.empty());
    // A level file that is not there is an error.
    ScratchDir dir;
    EXPECT_FALSE(ReadLevelFile(dir / "missing.lvl"));
}

TEST(LevelFile, AFileThatCannotBeWrittenIsAnError)
{
    ScratchDir dir;
    const auto blocker = dir / "plain";
    std::ofstream(blocker) << "x";
    LevelSet s;
    s.levels = {1};
    // The folder named is a file.
    const auto saved = SaveLevelFile(blocker / "levels.lvl", s);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().message.find("levels.lvl"), std::string::npos) << saved.error().message;
    EXPECT_EQ(readBytes(blocker), "x");
}

}  // namespace KESTRANE_UNITY_ID
