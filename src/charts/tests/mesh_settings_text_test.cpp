// The mesh section's settings text: item by item round trips, the older four-colour form, texts
// that end early or promise more numbers than they hold, and the settings file's section.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include "charts/section2d/mesh_section.h"
#include "charts/section2d/mesh_settings_text.h"
#include "numerics/ini_file.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Every item of the text, read from the chart.
struct Items {
    arofintM colors;
    arofdoubleM positions;
    int left, right, top, bottom, mesh, border, select, fixed, contrast, wand, alter;
    bool inverted, borders, showmesh, bar;
    int scale;
    double precision;
    int steps;
    bool stepped;
    // The comparison goes member by member and is exact for the doubles too, so a precision that
    // came back from its text slightly rounded would count as a change.
    friend bool operator==(const Items &, const Items &) = default;
};

// Gathers the items from the palette, the chart data, the view and the section's own fields. They
// are copied, so a result taken before a load still shows the old state afterwards.
Items itemsOf(TTModelSection2d &c)
{
    // The braces fill Items by position, so a new item must take the same place here as in the
    // struct. Two ints swapped by mistake would still compile.
    const plot::ChartData &d = c.data();
    return {c.palette.Colors, c.palette.Positions, d.MarginLeft,          d.MarginRight,
            d.MarginTop,      d.MarginBottom,      c.meshcolor,           c.bordercolor,
            c.selectcolor,    c.fixedcolor,        c.contrastpct,         c.wandpct,
            c.alterpct,       c.selectinverted,    c.showborders,         c.showmesh,
            c.showcolorbar,   c.view().scaletype,  c.view().logprecision, c.palette.Steps,
            c.palette.Stepped};
}

// The 17 items from the margins on.
const char *const kTail = " 40 60 5 25 8421504 0 16777215 255 15 20 30 0 1 0 1 2 0.5";

TEST(MeshSettingsText, TheDefaultTextRoundTripsByteForByte)
{
    TTModelSection2d a;
    const QString text = MeshSettingsToStr(a);
    // The default text has two spaces after -999, while the texts written out further down have
    // one, so the reader has to accept both.
    EXPECT_TRUE(text.startsWith(QStringLiteral("-999  ")));
    TTModelSection2d b;
    // Two items of b are changed first, so that the comparisons below depend on the load writing
    // them back and not on both charts sharing their defaults.
    b.data().MarginLeft = 3;
    b.meshcolor = 1;
    MeshStrToSettings(b, text);
    EXPECT_EQ(MeshSettingsToStr(b), text);
    EXPECT_EQ(itemsOf(b), itemsOf(a));
}

TEST(MeshSettingsText, EveryItemSurvivesARoundTrip)
{
    TTModelSection2d a;
    // The text holds the key count, then the colours, then the positions. Three keys with uneven
    // positions show that the reader splits the two lists in the right place.
    a.palette.Colors = {0x0000FF, 0x00FF00, 0xFF0000};
    a.palette.Positions = {0, 30, 100};
    a.palette.Steps = 12;
    a.palette.Stepped = true;
    a.data().MarginLeft = 41;
    a.data().MarginRight = 61;
    a.data().MarginTop = 6;
    a.data().MarginBottom = 26;
    a.meshcolor = 0x123456;
    a.bordercolor = 0x654321;
    a.selectcolor = 0x00FF00;
    a.fixedcolor = 0x0000FF;
    a.contrastpct = 17;
    a.wandpct = 23;
    a.alterpct = 31;
    a.selectinverted = false;
    a.showborders = true;
    a.showmesh = false;
    a.showcolorbar = false;
    a.view().scaletype = 2;
    // The precision has to be written with enough digits to read back as the same double.
    a.view().logprecision = 0.001;
    const QString text = MeshSettingsToStr(a);
    TTModelSection2d b;
    MeshStrToSettings(b, text);
    EXPECT_EQ(itemsOf(b), itemsOf(a));
    EXPECT_EQ(MeshSettingsToStr(b), text);
    EXPECT_FALSE(b.histcolors);
    // The load also rebuilds the colour table. Its size follows colorcount and not the 12 steps
    // set above.
    EXPECT_EQ(b.palette.ColorTable.size(), std::size_t(b.colorcount + 1));
}

TEST(MeshSettingsText, TheOlderFormTakesFourColoursInTheOrderOneFourTwoThree)
{
    TTModelSection2d c;
    c.palette.Colors = {1, 2, 3, 4};
    c.palette.Positions = {0, 10, 20, 100};
    // Without -999 in front, the first four words are colours: 44, the second word, lands in the
    // last slot, and 22 and 33 move up behind 11. With the tail this makes 21 words, just enough
    // to be accepted.
    MeshStrToSettings(c, QStringLiteral("11 44 22 33") + QLatin1String(kTail));
    EXPECT_EQ(c.palette.Colors, (arofintM {11, 22, 33, 44}));
    EXPECT_EQ(c.palette.Positions, (arofdoubleM {0, 10, 20, 100})); // left as they were
    EXPECT_EQ(c.data().MarginLeft, 40);
    EXPECT_EQ(c.data().MarginBottom, 25);
    EXPECT_EQ(c.fixedcolor, 255);
    EXPECT_EQ(c.alterpct, 30);
    EXPECT_FALSE(c.selectinverted);
    EXPECT_TRUE(c.showborders);
    EXPECT_EQ(c.view().scaletype, 2);
    EXPECT_EQ(c.view().logprecision, 0.5);
}

TEST(MeshSettingsText, ShortAndOverpromisingTexts)
{
    struct Case {
        const char *name;
        QString text;
        bool changes;
    } cases[] = {
        // Ending after item 21: the step count and the stepped flag stay.
        {"ends after the precision",
         QStringLiteral("-999 2 0 16777215 0 100") + QLatin1String(kTail), true},
        // 20 words or fewer change nothing.
        {"twenty words", QStringLiteral("-999 2 0 16777215 0 100 1 2 3 4 5 6 7 8 9 10 11 12 13 14"),
         false},
        {"empty", QString(), false},
        // A key count beyond the numbers present.
        {"too many keys", QStringLiteral("-999 50 1 2 3 4") + QLatin1String(kTail), false},
    };
    for (const Case &k : cases) {
        TTModelSection2d c;
        // Neither value is in the texts above, so 7 and true must still be there after each load,
        // whether or not the rest of the text was taken.
        c.palette.Steps = 7;
        c.palette.Stepped = true;
        const Items before = itemsOf(c);
        MeshStrToSettings(c, k.text);
        const Items after = itemsOf(c);
        EXPECT_EQ(after.steps, 7) << k.name;
        EXPECT_TRUE(after.stepped) << k.name;
        // The rejected texts must leave the chart wholly untouched. The one with 50 keys has 23
        // words and so passes the word limit, but 50 colours and 50 positions would need 100
        // numbers; it has to be refused before anything is stored.
        EXPECT_EQ(after != before, k.changes) << k.name;
        if (k.changes) {
            EXPECT_EQ(after.colors, (arofintM {0, 16777215})) << k.name;
            EXPECT_EQ(after.left, 40) << k.name;
            EXPECT_EQ(after.precision, 0.5) << k.name;
        }
    }
}

TEST(MeshSettingsText, AStepCountBeyondWhatAPictureShowsIsCapped)
{
    // A damaged text asking for 651,530,999 bands would make the colour table take gigabytes.
    TTModelSection2d c;
    // The step count and the stepped flag follow the precision as the last two words. The count is
    // cut to the limit while the rest of the text is still used.
    MeshStrToSettings(c, QStringLiteral("-999 2 0 16777215 0 100") + QLatin1String(kTail)
                             + QStringLiteral(" 651530999 1"));
    EXPECT_EQ(c.palette.Steps, kMaxPaletteSteps);
    EXPECT_TRUE(c.palette.Stepped);
    EXPECT_EQ(c.palette.ColorTable.size(), std::size_t(c.colorcount + 1));
    // A step count of 0 or less keeps meaning a continuous palette.
    MeshStrToSettings(c, QStringLiteral("-999 2 0 16777215 0 100") + QLatin1String(kTail)
                             + QStringLiteral(" -5 1"));
    EXPECT_EQ(c.palette.Steps, -5);
}

TEST(MeshSettingsText, TheSectionNameSurvivesTheSettingsFileByteForByte)
{
    QTemporaryDir dir;
    const std::filesystem::path file =
        std::filesystem::path(dir.path().toStdString()) / "kestrane.in";
    // The section name starts with a backslash and contains more of them, and they must reach the
    // file unescaped.
    const std::string section = "\\Software\\Kestrane\\ModelSection";
    TTModelSection2d a;
    a.data().MarginLeft = 44;
    a.wandpct = 33;
    {
        // The inner scope ends this IniFile before the file is read back, so the checks see what
        // reached the disk.
        IniFile ini(file);
        ASSERT_TRUE(SaveMeshSettings(ini, a, section).has_value());
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_NE(bytes.str().find("[" + section + "]"), std::string::npos) << bytes.str();
    EXPECT_NE(bytes.str().find("params=" + MeshSettingsToStr(a).toStdString()), std::string::npos);

    IniFile again(file);
    TTModelSection2d b;
    LoadMeshSettings(again, b, section);
    EXPECT_EQ(itemsOf(b), itemsOf(a));
    // A section without "params" changes nothing.
    TTModelSection2d c;
    const Items before = itemsOf(c);
    LoadMeshSettings(again, c, "\\Software\\Kestrane\\Other");
    EXPECT_EQ(itemsOf(c), before);
}

}  // namespace KESTRANE_UNITY_ID
