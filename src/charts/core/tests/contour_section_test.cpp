/*
 * Exercises a contour section from its raw points to its coloured bands and lines, and its
 * settings as text. Points are added first, Rebuild triangulates them and derives the value range,
 * and MakeLevels then divides that range into levels with one colour per band and per line, which
 * LevelColor looks up. Most level tests overwrite the range between those two steps, so that the
 * expected levels are plain numbers. The settings tests write one section to text and read it into
 * another, whose own flags decide how much is taken over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../../../survey/tests/section_fixture.h"
#include "charts/core/contour_section.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

// A small triangulated field (four triangles) whose value range the tests then set directly.
ContourSection fieldWithRange(double lo, double hi)
{
    ContourSection s;
    s.AddPoint(false, 0, 0, lo);
    s.AddPoint(false, 10, 0, hi);
    s.AddPoint(false, 0, 10, lo);
    s.AddPoint(false, 10, 10, hi);
    s.AddPoint(false, 5, 5, (lo + hi) / 2);
    s.Rebuild(true);
    // Set after Rebuild because Rebuild derives a range of its own from the values and would
    // overwrite these: four points of value 5, for example, give 0.05..500 rather than 5..5.
    s.minvalue = lo;
    s.maxvalue = hi;
    return s;
}

// Levels lie evenly inside lo..hi, each moved by rounding less than 5 % of its gap.
void expectEvenLevels(const arofdoubleM &levels, double lo, double hi, bool logarithmic = false)
{
    const auto n = static_cast<int>(levels.size());
    const double a = logarithmic ? std::log(lo) : lo, b = logarithmic ? std::log(hi) : hi;
    // n levels cut the range into n + 1 bands, so neither end is itself a level: 15 levels on
    // 0..16 lie 1 apart. On a logarithmic scale the gap and the 5 % are measured in ln. The number
    // of levels is not checked here, and an empty table passes.
    const double gap = (b - a) / (n + 1);
    for (int i = 0; i < n; ++i) {
        const double exact = a + gap * (i + 1);
        const double got = logarithmic ? std::log(levels[static_cast<std::size_t>(i)])
                                       : levels[static_cast<std::size_t>(i)];
        EXPECT_LT(std::fabs(got - exact), 0.05 * gap) << "level " << i;
        if (i > 0) {
            EXPECT_GT(levels[static_cast<std::size_t>(i)], levels[static_cast<std::size_t>(i) - 1]);
        }
    }
}

TEST(MakeLevels, FifteenLevelsOnZeroToSixteen)
{
    ContourSection s = fieldWithRange(0, 16);
    s.MakeLevels();
    ASSERT_EQ(s.levels.size(), 15u);
    // The gap is 16 / (15 + 1) = 1, so the exact levels are already round and can be compared
    // without a tolerance.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(s.levels[static_cast<std::size_t>(i)], i + 1);
    EXPECT_EQ(s.bandcolors.size(), 16u);
    EXPECT_EQ(s.linecolors.size(), 15u);
    EXPECT_EQ(s.lineshown, arofboolM(15, true));
    // The default scales run from blue to red.
    EXPECT_EQ(s.bandcolors.front(), 0xFF0000);
    // Red sits in the low byte and blue in the high one, so 0xFF0000 is blue.
    EXPECT_EQ(s.bandcolors.back(), 0x0000FF);
    EXPECT_EQ(s.linecolors.front(), 0xFF0000);
    EXPECT_EQ(s.linecolors.back(), 0x0000FF);
}

TEST(MakeLevels, EqualEndsAreWidened)
{
    struct Case {
        double value, lo, hi;
    };
    // A positive value v becomes v / 2..2v and a negative one 2v..v / 2, so that the lower end
    // stays below the upper; zero, which no factor can widen, becomes 0..1. Rebuild widens equal
    // values by other factors, see the ValueRange test.
    const Case cases[] = {{5, 2.5, 10}, {0, 0, 1}, {-5, -10, -2.5}};
    for (const auto &c : cases) {
        ContourSection s = fieldWithRange(c.value, c.value);
        s.MakeLevels();
        ASSERT_EQ(s.levels.size(), 15u);
        expectEvenLevels(s.levels, c.lo, c.hi);
    }
}

TEST(MakeLevels, LogarithmicScaleAndRounding)
{
    ContourSection s = fieldWithRange(1, 1000);
    s.logscale = true;
    s.MakeLevels();
    expectEvenLevels(s.levels, 1, 1000, true);
    EXPECT_EQ(s.levels[4], 8.7); // e^(ln 1000 * 5 / 16) = 8.66; 9 would move it 9 % of the gap
    // The logarithmic scale needs a positive minimum; otherwise the levels are linear.
    ContourSection linear = fieldWithRange(-10, 1000);
    linear.logscale = true;
    linear.MakeLevels();
    expectEvenLevels(linear.levels, -10, 1000);
}

TEST(MakeLevels, NeedsAFieldAndKeepsFixedLevels)
{
    ContourSection empty;
    // A valid range alone is not enough: without points there are no levels.
    empty.minvalue = 0, empty.maxvalue = 16;
    empty.MakeLevels();
    EXPECT_TRUE(empty.levels.empty());

    ContourSection s = fieldWithRange(0, 16);
    s.MakeLevels();
    s.fixedlevels = true;
    s.userrange = true;
    s.levels[0] = 0.5;
    s.bandcolors[0] = 0x123456;
    // Without the lock the levels would now lie 2 apart and the first would be 2, so a surviving
    // 0.5 shows that the table was not computed again.
    s.maxvalue = 32;
    s.MakeLevels();
    EXPECT_EQ(s.levels[0], 0.5);
    EXPECT_EQ(s.bandcolors[0], 0x123456);
    // Another level count releases the lock.
    s.levelcount = 7;
    // Seven levels on 0..32 lie 32 / 8 = 4 apart, and the hand-set 0.5 is gone.
    s.MakeLevels();
    EXPECT_FALSE(s.fixedlevels);
    expectEvenLevels(s.levels, 0, 32);
}

TEST(MakeLevels, PointValuesLeaveTheLevels)
{
    ContourSection s = fieldWithRange(0, 16);
    s.AddPoint(false, 2, 2, 3);
    s.AddPoint(false, 3, 3, 0);
    s.MakeLevels();
    // The field has five points, so index 5 is the one added at (2, 2). Its value 3 is also a
    // level; MakeLevels shifts the stored value slightly above it. As a band includes its upper
    // level, an exact 3 would still take band 2, and the shifted value takes band 3.
    EXPECT_GT(s.vertices[5].value, 3);
    EXPECT_EQ(s.LevelColor(s.vertices[5].value), s.bandcolors[3]);

    ContourSection n = fieldWithRange(-16, 0);
    n.AddPoint(false, 2, 2, -3);
    n.MakeLevels();
    EXPECT_LT(n.vertices[5].value, -3);
    // Below zero the shift goes downwards. The levels are -15..-1, so -3 has index 12, and a value
    // just under it lies in the band between -4 and -3, which is band 12.
    EXPECT_EQ(n.LevelColor(n.vertices[5].value), n.bandcolors[12]);
}

TEST(MakeLevels, PaletteLookupIsInstalledByTheChart)
{
    ContourSection s = fieldWithRange(0, 16);
    int calls = 0;
    s.scalecolors = [&](const KeyColors &keys, int n) {
        ++calls;
        // The callback is asked for n and returns n + 1 colours: n is 15 for the 16 bands and 14
        // for the 15 lines. Each entry holds the number of key colours, which shows below which
        // palette was passed in.
        return arofintM(static_cast<std::size_t>(n) + 1, static_cast<int>(keys.Colors.size()));
    };
    s.MakeLevels();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(s.bandcolors, arofintM(16, 4));
    EXPECT_EQ(s.linecolors, arofintM(15, 2));
}

TEST(KeyColors, PositionsThatDoNotFitAreSpacedEvenly)
{
    // Two positions cannot serve three colours, so they are replaced by 0, 50 and 100; a matching
    // ascending list is kept even when it is uneven.
    KeyColors bad{{1, 2, 3}, {50, 10}};
    bad.CheckPositions();
    EXPECT_EQ(bad.Positions, (arofdoubleM{0, 50, 100}));
    KeyColors good{{1, 2, 3}, {0, 10, 100}};
    good.CheckPositions();
    EXPECT_EQ(good.Positions, (arofdoubleM{0, 10, 100}));
    // Too many positions are replaced as well, not cut to the first two.
    KeyColors few{{1, 2}, {0, 1, 2}};
    few.CheckPositions();
    EXPECT_EQ(few.Positions, (arofdoubleM{0, 100}));
}

TEST(LevelColor, BandsIncludeTheirUpperLevel)
{
    ContourSection s;
    // With no levels there is no band to choose and the colour is 0.
    EXPECT_EQ(s.LevelColor(3), 0);
    s.levels = {1, 2, 3};
    s.bandcolors = {10, 11, 12, 13};
    EXPECT_EQ(s.LevelColor(0), 10);
    EXPECT_EQ(s.LevelColor(1), 10);
    EXPECT_EQ(s.LevelColor(1.5), 11);
    EXPECT_EQ(s.LevelColor(3), 12);
    EXPECT_EQ(s.LevelColor(3.5), 13);
}

TEST(RoundLevels, CoarsestRoundValueWithinTheTolerance)
{
    // The gap is 0.96875, and 5 % of it is about 0.048. Moving the first level to 1 costs 0.031
    // and is allowed; moving the second to 2 would cost 0.0625, so it takes the finer 1.9 at a
    // cost of 0.0375.
    arofdoubleM levels{0.96875, 1.9375, 2.90625, 3.875};
    RoundLevels(levels, false);
    EXPECT_EQ(levels, (arofdoubleM{1, 1.9, 2.9, 3.9}));
    levels = {103, 198, 301};
    RoundLevels(levels, false);
    EXPECT_EQ(levels, (arofdoubleM{100, 200, 300}));
    // A single level has no neighbour to measure a gap against and stays as it is.
    levels = {5};
    RoundLevels(levels, false);
    EXPECT_EQ(levels, arofdoubleM{5});
}

TEST(SettingsText, RoundTrip)
{
    ContourSection a = fieldWithRange(0, 16);
    a.palette = {{0x112233, 0x445566, 0x778899}, {0, 25, 100}};
    a.linepalette = {{0xABCDEF, 0x010203, 0x040506}, {}};
    a.levelcount = 5;
    a.margins = {40, 2, 60, 25};
    a.userrange = true;
    a.usermin = 1.5;
    a.usermax = 12.25;
    a.showisolines = false;
    a.showcolorbar = false;
    a.gridpointsvisible = false;
    a.showlabels = true;
    // The table must exist before single entries are edited, and the lock is set only afterwards
    // so that this call still builds it for five levels.
    a.MakeLevels();
    a.fixedlevels = true;
    a.levels[1] = 4.125;
    a.lineshown[2] = false;
    const std::string text = a.SettingsToStr();
    // The text opens with the marker -999, followed by the number of band key colours.
    EXPECT_EQ(text.substr(0, 8), "-999  3 ");

    // A reader without fixed levels takes everything but the level table.
    ContourSection b = fieldWithRange(0, 16);
    b.StrToSettings(text);
    EXPECT_EQ(b.palette.Colors, a.palette.Colors);
    EXPECT_EQ(b.palette.Positions, (arofdoubleM{0, 25, 100}));
    EXPECT_EQ(b.linepalette.Colors, a.linepalette.Colors);
    // The line palette was given no positions, so it comes back evenly spaced.
    EXPECT_EQ(b.linepalette.Positions, (arofdoubleM{0, 50, 100}));
    EXPECT_EQ(b.margins, a.margins);
    EXPECT_EQ(b.levelcount, 5);
    EXPECT_TRUE(b.userrange);
    EXPECT_FALSE(b.showisolines);
    EXPECT_FALSE(b.showcolorbar);
    EXPECT_FALSE(b.gridpointsvisible);
    EXPECT_TRUE(b.showlabels);
    EXPECT_EQ(b.usermin, 1.5);
    EXPECT_EQ(b.usermax, 12.25);
    // The lock is the reader's own: it is not taken from the text, although the writer had it set.
    EXPECT_FALSE(b.fixedlevels);
    EXPECT_NE(b.levels[1], 4.125);
    EXPECT_TRUE(b.lineshown[2]);

    // A reader with fixed levels takes the table too, and writes the same text again.
    ContourSection c = fieldWithRange(0, 16);
    // Must be set before reading, because it decides whether the level table in the text is used.
    c.fixedlevels = true;
    c.StrToSettings(text);
    EXPECT_TRUE(c.fixedlevels);
    EXPECT_EQ(c.levels, a.levels);
    EXPECT_EQ(c.lineshown, a.lineshown);
    EXPECT_EQ(c.bandcolors, a.bandcolors);
    EXPECT_EQ(c.linecolors, a.linecolors);
    EXPECT_EQ(c.SettingsToStr(), text);
}

TEST(SettingsText, ShortOrMalformedTextsChangeNothing)
{
    ContourSection fresh;
    const std::string original = fresh.SettingsToStr();
    std::string seventeen = "-999";
    for (int i = 0; i < 16; ++i)
        seventeen += " 1";
    // Apart from the first two, the texts share one layout and spoil one field each: marker, band
    // key colours with their count, line key colours likewise, level count, four margins, then the
    // rest.
    const std::string cases[] = {
        seventeen,
        // palette count far beyond what the text holds
        "-999 1000000000 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",
        // a level count that no table could hold, and a negative one
        "-999 1 255 0 1 255 0 123456789 35 70 1 20 0 1 0 1 1 * * 0 0 0",
        "-999 1 255 0 1 255 0 -3 35 70 1 20 0 1 0 1 1 * * 0 0 0",
        // a colour beyond the 32-bit range
        "-999 1 1e12 0 1 255 0 15 35 70 1 20 0 1 0 1 1 * * 0 0 0",
        // a margin that is not a number
        "-999 1 255 0 1 255 0 15 left 70 1 20 0 1 0 1 1 * * 0 0 0",
    };
    for (const auto &text : cases) {
        ContourSection s;
        s.StrToSettings(text);
        // Comparing the whole text also catches a partial read: the bad margin comes after valid
        // palettes and a valid level count, and none of those may have been stored.
        EXPECT_EQ(s.SettingsToStr(), original) << text;
    }
}

TEST(SettingsText, OlderFormAndMissingUserRange)
{
    ContourSection s;
    // Band colours first, last, second, third; then line colours; no user range given.
    s.StrToSettings("1 4 7 8 2 3 9 10 20 30 40 0 1 0 1 1 * 5");
    // With no -999 in front, the older order applies: 1 and 4 are the outer band colours, 7 and 8
    // the line colours, and 2 and 3 the inner band colours.
    EXPECT_EQ(s.palette.Colors, (arofintM{1, 2, 3, 4}));
    EXPECT_EQ(s.linepalette.Colors, (arofintM{7, 8}));
    EXPECT_EQ(s.levelcount, 9);
    // The text and the struct order the margins differently: the second number, 20, ends up in the
    // third member.
    EXPECT_EQ(s.margins, (SectionMargins{10, 30, 20, 40}));
    EXPECT_EQ(s.usermax, kMissing);
    EXPECT_EQ(s.usermin, kMissing) << "one missing end makes both missing";
    EXPECT_FALSE(s.showlabels);
}

TEST(SettingsText, SettingsFileSection)
{
    const auto dir = std::filesystem::path(testing::TempDir()) / "scattered_section_settings";
    std::filesystem::create_directories(dir);
    const auto path = dir / "kestrane.in";
    // A file left by an interrupted run would otherwise be read as well.
    std::filesystem::remove(path);

    ContourSection a;
    a.levelcount = 9;
    a.margins.left = 44;
    IniFile out(path);
    ASSERT_TRUE(a.SaveSettings(out, "Kestrane_ps"));

    // Opened anew from the path, so the check covers what was saved and not what the first object
    // holds.
    const IniFile in(path);
    EXPECT_EQ(in.readString("Kestrane_ps_colorbar", "params"), a.SettingsToStr());
    ContourSection b;
    b.LoadSettings(in, "Kestrane_ps");
    EXPECT_EQ(b.levelcount, 9);
    EXPECT_EQ(b.margins.left, 44);
    // A missing section changes nothing.
    ContourSection c;
    c.LoadSettings(in, "Other");
    EXPECT_EQ(c.SettingsToStr(), ContourSection().SettingsToStr());
    std::filesystem::remove_all(dir);
}

TEST(Triangulate, ValuesOnlyRebuildKeepsTrianglesAndRenewsTheRange)
{
    ContourSection s = triangulated<ContourSection>(randomPoints(50, 2));
    const auto before = s.triangles;
    const auto extent = s.extent;
    // Only values change, not positions, which is the condition for Rebuild(false): the triangles
    // and the extent stay valid and just the range has to follow.
    for (auto &v : s.vertices)
        v.value = 1000 + v.x;
    s.Rebuild(false);
    ASSERT_EQ(s.trianglecount(), static_cast<int>(before.size()));
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(s.triangles[i].c, before[i].c);
    EXPECT_GT(s.minvalue, 1000);
    EXPECT_LT(s.maxvalue, 1001);
    EXPECT_EQ(s.extent.xmax, extent.xmax);
}

TEST(ValueRange, DataRangeAndWidening)
{
    ContourSection s;
    for (int i = 0; i < 100; ++i)
        s.AddPoint(false, i % 10, i / 10, 100 - i);
    s.Rebuild(true);
    // The values are 1..100, and two are left out at each end, so 99 and 100 are dropped as well.
    EXPECT_EQ(s.datamin, 3); // 1, 2 left out
    EXPECT_EQ(s.datamax, 98);
    EXPECT_EQ(s.minvalue, 3);
    // Without a user range, Rebuild fills the user limits with the data range.
    EXPECT_EQ(s.usermax, 98);

    struct Case {
        bool grid;
        double value, low, high;
    };
    // Equal values are widened by a factor of 100 for scattered points and 10 for a grid: 5 gives
    // 5 / 100..5 * 100 or 5 / 10..5 * 10. For negative values the two ends change places.
    const Case cases[] = {
        {false, 5, 0.05, 500}, {true, 5, 0.5, 50}, {false, -5, -500, -0.05}, {true, -5, -50, -0.5},
    };
    for (const auto &c : cases) {
        ContourSection e;
        if (c.grid) {
            e = gridSection<ContourSection>({0, 1, 2}, {0, 1}, ararofdoubleM(3, arofdoubleM(2, c.value)));
        } else {
            for (const P p : std::vector<P>{{0, 0}, {1, 0}, {0, 1}, {1, 1}})
                e.AddPoint(false, p.x, p.z, c.value);
        }
        e.Rebuild(true);
        EXPECT_DOUBLE_EQ(e.minvalue, c.low);
        EXPECT_DOUBLE_EQ(e.maxvalue, c.high);
    }

    // A user range wins when it is usable.
    s.userrange = true;
    s.usermin = 10;
    s.usermax = 20;
    s.Rebuild(false);
    EXPECT_EQ(s.minvalue, 10);
    EXPECT_EQ(s.maxvalue, 20);
    s.logscale = true;
    s.usermin = -1;
    // The user minimum of -1 makes the user range unusable with a logarithmic scale, so the data
    // minimum of 3 is used again.
    s.Rebuild(false);
    EXPECT_EQ(s.minvalue, 3) << "a logarithmic scale cannot start below zero";
}

}  // namespace KESTRANE_UNITY_ID
