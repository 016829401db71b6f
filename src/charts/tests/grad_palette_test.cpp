// The colour palette: text forms, colours at evenly spaced values, steps, colour-scale files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "charts/grad_palette.h"
#include "charts/plot/color_value.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

std::filesystem::path tempDir()
{
    auto dir = std::filesystem::temp_directory_path()
               / ("kestrane_palette_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
                  + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    return dir;
}

std::string readAll(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const std::filesystem::path &p, const std::string &text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

TEST(GradPalette, StandardTextForm)
{
    TGradPalette p;
    EXPECT_TRUE(p.Colors.empty());
    EXPECT_EQ(p.Steps, 16);
    EXPECT_FALSE(p.Stepped);
    EXPECT_TRUE(p.SteppedAllowed);
    EXPECT_EQ(p.SaveToStr(), "999 16 0 0  "); // no colours: the count and two blanks
    p.SetDefault();
    EXPECT_EQ(p.SaveToStr(),
              "999 16 0 6 5249280 16733989 47360 65535 4737279 16711935 0 20 40 60 80 100");
    EXPECT_STREQ(PredefinedPaletteName(kDefaultPaletteIndex), "Standard");
}

TEST(GradPalette, TextRoundTrip)
{
    TGradPalette p;
    p.SetPredefined(6);
    p.Positions = {0, 5, 33.333333, 40, 41.5, 70, 99.25, 100};
    p.Stepped = true;
    p.Steps = 9;
    const std::string text = p.SaveToStr();
    TGradPalette q;
    q.LoadFromStr(text);
    EXPECT_EQ(q.Colors, p.Colors);
    EXPECT_EQ(q.Steps, 9);
    EXPECT_TRUE(q.Stepped);
    ASSERT_EQ(q.Positions.size(), p.Positions.size());
    for (std::size_t i = 0; i < p.Positions.size(); ++i)
        EXPECT_NEAR(q.Positions[i], p.Positions[i], 0.005);
    EXPECT_EQ(q.SaveToStr(), text);

    TGradPalette contour;
    contour.SteppedAllowed = false;
    contour.LoadFromStr(text);
    EXPECT_FALSE(contour.Stepped);
}

TEST(GradPalette, OlderTextForms)
{
    TGradPalette p;
    p.Stepped = true;
    p.Steps = 5;
    p.LoadFromStr("1 255 65535 0 100");
    EXPECT_EQ(p.Colors, (arofintM{255, 65535}));
    EXPECT_EQ(p.Positions, (arofdoubleM{0, 100}));
    EXPECT_EQ(p.Steps, 16);
    EXPECT_FALSE(p.Stepped);

    TGradPalette four;
    four.LoadFromStr("255 65535 32768 16711680");
    EXPECT_EQ(four.Colors, (arofintM{255, 65535, 32768, 16711680}));
    ASSERT_EQ(four.Positions.size(), 4u);
    EXPECT_NEAR(four.Positions[1], 100.0 / 3, 1e-12);
    EXPECT_NEAR(four.Positions[2], 200.0 / 3, 1e-12);

    TGradPalette kept;
    kept.Positions = {0, 10, 20, 100};
    kept.LoadFromStr("255 65535 32768 16711680");
    EXPECT_EQ(kept.Positions, (arofdoubleM{0, 10, 20, 100}));
}

TEST(GradPalette, DamagedTextsDoNotCrash)
{
    TGradPalette p;
    p.SetDefault();
    const std::string before = p.SaveToStr();
    p.LoadFromStr("");
    p.LoadFromStr("abc def");
    p.LoadFromStr("999 16");
    EXPECT_EQ(p.SaveToStr(), before);
    // Counts beyond the text read what is there.
    p.LoadFromStr("999 8 1 1000000 255 65535");
    EXPECT_EQ(p.Colors, (arofintM{255, 65535}));
    p.CheckPositions();
    EXPECT_EQ(p.Positions, (arofdoubleM{0, 100}));
    // An absurd step count is kept within bounds.
    p.LoadFromStr("999 4e9 1 2 255 65535 0 100");
    EXPECT_LE(p.Steps, 10000);
    EXPECT_EQ(p.GetColors(10).size(), 11u);
}

TEST(GradPalette, SteppedRunsOfTheContinuousColours)
{
    TGradPalette p;
    p.SetDefault();
    const arofintM continuous = PaletteColors(4, p.Colors, p.Positions);
    p.Stepped = true;
    p.Steps = 4;
    const arofintM c = p.GetColors(100);
    ASSERT_EQ(c.size(), 101u);
    // Runs of 25, 25, 25, 26 of the colours at 0 %, 25 %, 75 % and 100 %.
    std::vector<std::pair<int, int>> runs;
    for (const int col : c) {
        if (runs.empty() || runs.back().first != col)
            runs.push_back({col, 0});
        ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], std::make_pair(continuous[0], 25));
    EXPECT_EQ(runs[1], std::make_pair(continuous[1], 25));
    EXPECT_EQ(runs[2], std::make_pair(continuous[3], 25));
    EXPECT_EQ(runs[3], std::make_pair(continuous[4], 26));

    // Not allowed: continuous.
    p.SteppedAllowed = false;
    EXPECT_EQ(p.GetColors(4), continuous);

    // One step (a division by Steps - 1) and no values (a division by n) stay defined.
    p.SteppedAllowed = true;
    p.Steps = 1;
    const arofintM one = p.GetColors(10);
    EXPECT_EQ(one, arofintM(11, continuous[0]));
    p.Steps = 4;
    EXPECT_EQ(p.GetColors(0), arofintM{continuous[0]});
}

TEST(GradPalette, ColoursAtEvenlySpacedValues)
{
    // Black to white over 0..100 %: the middle of two entries is mid grey, halves to even.
    EXPECT_EQ(PaletteColors(2, {0, 0xFFFFFF}, {0, 100}),
              (arofintM{0, rgbColor(128, 128, 128), 0xFFFFFF}));
    // As many key colours as entries: the keys themselves.
    EXPECT_EQ(PaletteColors(1, {1, 2, 3}, {0, 50, 100}), (arofintM{1, 2}));
    // Positions that do not start at 0: the uncovered entries stay black.
    EXPECT_EQ(PaletteColors(4, {0xFFFFFF, 0xFFFFFF}, {50, 100}),
              (arofintM{0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
    // System colours are resolved: the window colour is white.
    EXPECT_EQ(PaletteColors(2, {plot::kColorWindow, 0xFFFFFF}, {0, 100})[1], 0xFFFFFF);
    // Positions outside 0..100 do not reach outside the result.
    EXPECT_EQ(PaletteColors(2, {0, 0xFFFFFF}, {-50, 150}).size(), 3u);
}

TEST(GradPalette, ColourTable)
{
    TGradPalette gray;
    gray.SetPredefined(2);
    gray.MakeColorTable();
    ASSERT_EQ(gray.ColorTable.size(), 251u);
    EXPECT_EQ(gray.ColorTable[0], 0xFFFFFF);
    EXPECT_EQ(gray.ColorTable[125], rgbColor(128, 128, 128));
    EXPECT_EQ(gray.ColorTable[250], 0);

    // One key colour fills the table with it (the toolkit's interpolation), as GetColors does.
    TGradPalette single;
    single.Colors = {0x00FF00};
    single.MakeColorTable();
    EXPECT_EQ(single.ColorTable, arofintM(251, 0x00FF00));
    EXPECT_EQ(single.GetColors(0), arofintM{0x00FF00});
    single.CheckPositions();
    EXPECT_EQ(single.Positions, arofdoubleM{0});
}

TEST(GradPalette, PredefinedCopyAndPositions)
{
    TGradPalette p;
    p.SetPredefined(0);
    EXPECT_EQ(p.Colors, (arofintM{0xFF0000, 0x008000, 0x00FFFF, 0x0000FF}));
    p.Positions = {0, 10, 20, 100};
    p.SetPredefined(99); // unknown: colours kept, positions even again
    EXPECT_EQ(p.Colors.size(), 4u);
    EXPECT_NEAR(p.Positions[1], 100.0 / 3, 1e-12);

    p.Positions = {0, 50, 40, 100}; // descending pair
    p.CheckPositions();
    EXPECT_NEAR(p.Positions[2], 200.0 / 3, 1e-12);
    p.Positions = {0, 40, 40, 100}; // equal neighbours are allowed
    p.CheckPositions();
    EXPECT_EQ(p.Positions, (arofdoubleM{0, 40, 40, 100}));

    TGradPalette target;
    target.SteppedAllowed = false;
    target.ColorTable = {1, 2};
    p.Stepped = true;
    p.Steps = 7;
    p.CopyTo(target);
    EXPECT_EQ(target.Colors, p.Colors);
    EXPECT_EQ(target.Positions, p.Positions);
    EXPECT_TRUE(target.Stepped);
    EXPECT_EQ(target.Steps, 7);
    EXPECT_FALSE(target.SteppedAllowed);
    EXPECT_EQ(target.ColorTable, (arofintM{1, 2}));
}

TEST(GradPalette, ColourAtPositionAndSorting)
{
    TGradPalette p;
    p.Colors = {0x000000, 0x0000FF, 0xFFFFFF};
    p.Positions = {0, 50, 100};
    EXPECT_EQ(ColorAtPosition(p, 25), rgbColor(128, 0, 0));
    EXPECT_EQ(ColorAtPosition(p, 75), rgbColor(255, 128, 128));
    EXPECT_EQ(ColorAtPosition(p, 150), 0);
    p.Positions = {0, 50, 50};
    // The last pair holding the position wins; equal positions give its first colour.
    EXPECT_EQ(ColorAtPosition(p, 50), 0x0000FF);
    p.Positions = {0, 50, 100};

    p.Positions[1] = 90;
    p.Colors.push_back(0x123456);
    p.Positions.push_back(60);
    int selected = 3;
    int dragged = 1;
    SortKeyColors(p, selected, dragged);
    EXPECT_EQ(p.Positions, (arofdoubleM{0, 60, 90, 100}));
    EXPECT_EQ(p.Colors, (arofintM{0x000000, 0x123456, 0x0000FF, 0xFFFFFF}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(dragged, 2);
    int none = -1;
    SortKeyColors(p, selected, none);
    EXPECT_EQ(none, -1);
}

TEST(GradPalette, PickerTable)
{
    const auto &t = PickerColors();
    EXPECT_EQ(t[0], 0xFFFFFF);
    EXPECT_EQ(t[255], 0x000000);
    EXPECT_EQ(t[16 * 15 + 6], 0xF0CAA6);
    EXPECT_EQ(t[16 * 5 + 4], 0x57FF25);
    // Twenty greys from 0E0E0E in steps of 0C0C0C.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(t[std::size_t(10 + i)], 0x0E0E0E + i * 0x0C0C0C) << i;
}

TEST(ColourScaleFile, CsfRoundTrip)
{
    const auto dir = tempDir();
    TGradPalette p;
    p.SetDefault();
    p.Positions[1] = 100.0 / 3;
    p.Stepped = true;
    const auto file = dir / "scale.csf";
    ASSERT_TRUE(SaveColorScaleFile(file, p));
    const std::string text = readAll(file);
    EXPECT_EQ(text.substr(0, 3), "6\r\n");
    EXPECT_NE(text.find("5249280  0.00000000000000E+0000\r\n"), std::string::npos);
    EXPECT_NE(text.find("65535  6.00000000000000E+0001\r\n"), std::string::npos);

    TGradPalette q;
    ASSERT_TRUE(LoadColorScaleFile(file, q));
    EXPECT_EQ(q.Colors, p.Colors);
    ASSERT_EQ(q.Positions.size(), 6u);
    EXPECT_NEAR(q.Positions[1], 100.0 / 3, 1e-12);
    EXPECT_FALSE(q.Stepped); // the steps are not part of the file
    // Written again, the file is the same byte for byte.
    ASSERT_TRUE(SaveColorScaleFile(dir / "again.csf", q));
    EXPECT_EQ(readAll(dir / "again.csf"), text);
    // Upper-case extensions read the same.
    std::filesystem::copy_file(file, dir / "UPPER.CSF");
    TGradPalette r;
    ASSERT_TRUE(LoadColorScaleFile(dir / "UPPER.CSF", r));
    EXPECT_EQ(r.Colors, p.Colors);
    std::filesystem::remove_all(dir);
}

TEST(ColourScaleFile, ClrAndBadFiles)
{
    const auto dir = tempDir();
    writeAll(dir / "spectrum.clr", "ColorMap 1 1\n0 255 0 0\n50 0 255 0 extra\n100 0 0 255.4\n");
    TGradPalette p;
    p.SetDefault();
    ASSERT_TRUE(LoadColorScaleFile(dir / "spectrum.clr", p));
    EXPECT_EQ(p.Colors, (arofintM{0x0000FF, 0x00FF00, 0xFF0000}));
    EXPECT_EQ(p.Positions, (arofdoubleM{0, 50, 100}));

    writeAll(dir / "one.clr", "0 10 20 30\n");
    ASSERT_TRUE(LoadColorScaleFile(dir / "one.clr", p));
    EXPECT_EQ(p.Positions, arofdoubleM{0}); // one colour: no division by n - 1

    writeAll(dir / "short.csf", "3\r\n255 0\r\n65535\r\n");
    const auto bad = LoadColorScaleFile(dir / "short.csf", p);
    EXPECT_FALSE(bad);
    EXPECT_EQ(p.Colors, arofintM{255}); // what was read stays
    writeAll(dir / "cut.csf", "1000000000\r\n255 0\r\n");
    EXPECT_FALSE(LoadColorScaleFile(dir / "cut.csf", p));
    EXPECT_EQ(p.Colors, arofintM{255});

    EXPECT_FALSE(LoadColorScaleFile(dir / "missing.csf", p));
    EXPECT_TRUE(LoadColorScaleFile(dir / "other.txt", p)); // another extension reads nothing
    EXPECT_FALSE(SaveColorScaleFile(dir / "no" / "such" / "dir.csf", p));
    std::filesystem::remove_all(dir);
}

// A link planted at "<file>.tmp" (the name a fixed-name writer would use) is not written
// through, and the colour scale file becomes a file of its own.
TEST(ColourScaleFile, ALinkPlantedBesideTheFileIsNotFollowed)
{
    const auto dir = tempDir();
    const auto file = dir / "scale.csf";
    const auto victim = dir / "victim.txt";
    std::ofstream(victim, std::ios::binary) << "keep me";
    std::filesystem::create_symlink(victim, dir / "scale.csf.tmp");
    TGradPalette p;
    p.Colors = {0x0000FF, 0x00FF00};
    p.Positions = {0, 100};
    ASSERT_TRUE(SaveColorScaleFile(file, p));
    std::ifstream in(victim, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    TGradPalette q;
    ASSERT_TRUE(LoadColorScaleFile(file, q));
    EXPECT_EQ(q.Colors, p.Colors);
    std::filesystem::remove_all(dir);
}

}  // namespace KESTRANE_UNITY_ID
