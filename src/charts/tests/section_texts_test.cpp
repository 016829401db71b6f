// The section charts' bilingual table and the chart settings kept in the settings file.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "charts/plot/chart_settings.h"
#include "charts/plot/series_points.h"
#include "charts/section_texts.h"
#include "charts/settings_text.h"

using namespace kestrane;
using namespace kestrane::plot;

// Checks the two-language text table, the chart settings kept through IniFile, and the text forms
// of series points. The settings tests write axes or series as strings into a file in a temporary
// directory, save it, and read it back with a second IniFile into fresh objects. The point tests
// need no file: they compare exact strings, or values after the axes' scaling.
TEST(SectionTexts, PairsReadByLanguage)
{
    EXPECT_STREQ(SectionTexts[17], "По умолчанию");
    // English stands at an even index with its Russian pair right after it, so index 16 with
    // language 1 reads entry 17.
    EXPECT_EQ(SectionText(16, 0), "Default");
    EXPECT_EQ(SectionText(16, 1), "По умолчанию");
    // Blanks and "&&" stay as they are.
    EXPECT_STREQ(SectionTexts[20], " km/s ");
    EXPECT_STREQ(SectionTexts[21], " км/c");
    EXPECT_STREQ(SectionTexts[22], ", fix ");
    EXPECT_STREQ(SectionTexts[3], " Логарифмическая шкала");
    EXPECT_STREQ(SectionTexts[104], "Zoom&&Scroll CTRL+A");
    EXPECT_STREQ(SectionTexts[127], " Переразбить");
    EXPECT_STREQ(SectionTexts[138], "Smooth mode");
    EXPECT_STREQ(SectionTexts[139], "Гладкий режим");
    EXPECT_EQ(SectionText(0, 0), "Very large nodes number!");
    // Out of the table: nothing; an unknown language reads English.
    EXPECT_EQ(SectionText(140, 0), QString());
    EXPECT_EQ(SectionText(-2, 1), QString());
    EXPECT_EQ(SectionText(8, 7), "Setup");
}

namespace KESTRANE_UNITY_ID {

struct SettingsFile {
    QTemporaryDir dir;
    std::filesystem::path path() const { return dir.filePath("kestrane.in").toStdString(); }
};

TEST(ChartSettings, AxesRoundTripAndAMissingSectionOnlySetsAutomatic)
{
    SettingsFile file;
    ChartData saved;
    saved.leftAxis().Inverted = true;
    saved.leftAxis().TickLength = 7;
    saved.bottomAxis().gridPen.color = kColorRed;
    saved.leftAxis().setMinMax(0, 50);
    {
        // The writer lives only in this block. The reader below is a new object on the same path,
        // so its values have to come from the saved file.
        IniFile ini(file.path());
        SaveAxes(ini, saved, "Kestrane_model");
        ASSERT_TRUE(ini.save());
    }
    const IniFile ini(file.path());
    for (const char *key : {"left", "right", "top", "bottom"})
        EXPECT_TRUE(ini.valueExists("Kestrane_model_axes", key)) << key;

    ChartData loaded;
    loaded.leftAxis().setMinMax(3, 4);
    LoadAxes(ini, loaded, "Kestrane_model");
    EXPECT_TRUE(loaded.leftAxis().Inverted);
    EXPECT_EQ(loaded.leftAxis().TickLength, 7);
    EXPECT_EQ(loaded.bottomAxis().gridPen.color, kColorRed);
    // The left axis was saved with fixed limits, yet it loads as automatic: LoadAxes sets this
    // state whatever was stored.
    for (const AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Top, AxisSide::Bottom})
        EXPECT_TRUE(loaded.axis(side).Automatic);

    ChartData untouched;
    untouched.leftAxis().setMinMax(3, 4);
    untouched.leftAxis().MinorTickCount = 9;
    const QString before = AxisToStr(untouched.leftAxis());
    LoadAxes(ini, untouched, "no_such_chart");
    EXPECT_TRUE(untouched.leftAxis().Automatic);
    // LoadAxes has made the axis automatic, while the earlier text was taken with fixed limits.
    // Switching back first means that a remaining difference would come from some other setting.
    untouched.leftAxis().setAutomatic(false);
    EXPECT_EQ(AxisToStr(untouched.leftAxis()), before);
}

TEST(ChartSettings, SeriesKeyIsTheTypeNameAndOtherKindsAreNotApplied)
{
    SettingsFile file;
    LineSeries line;
    line.color = kColorBlue;
    line.linePen.width = 3;
    PointSeries points;
    points.color = kColorGreen;
    {
        IniFile ini(file.path());
        SaveSeriesSettings(ini, "Kestrane_stser", line);
        SaveSeriesSettings(ini, "Kestrane_stser", points);
        // A point series' text stored under the line series' key.
        SaveSeriesSettings(ini, "Kestrane_other", points);
        ini.writeString("Kestrane_other_serie", "ser_Line", SeriesToStr(&points).toStdString());
        ASSERT_TRUE(ini.save());
    }
    const IniFile ini(file.path());
    EXPECT_EQ(ini.keys("Kestrane_stser_serie"), (std::vector<std::string>{"ser_Line", "ser_Point"}));

    LineSeries back;
    LoadSeriesSettings(ini, "Kestrane_stser", back);
    EXPECT_EQ(back.color, kColorBlue);
    EXPECT_EQ(back.linePen.width, 3);

    LineSeries other;
    LoadSeriesSettings(ini, "Kestrane_other", other);
    const LineSeries fresh;
    // The key matches, but the stored text names a point series, so nothing is applied. Comparing
    // whole texts covers every written setting, not just the colour.
    EXPECT_EQ(SeriesToStr(&other), SeriesToStr(&fresh));
}

TEST(SeriesPoints, TextAndClipboardForms)
{
    const arofdoubleM xs{1, 2, 3};
    const arofdoubleM ys{2, 4, 8};
    EXPECT_EQ(SeriesPointsText(xs, ys), "X\tY\r\n"
                                        " 1.00000000000000E+0000\t 2.00000000000000E+0000\r\n"
                                        " 2.00000000000000E+0000\t 4.00000000000000E+0000\r\n"
                                        " 3.00000000000000E+0000\t 8.00000000000000E+0000\r\n");
    // Unlike the form above, this one has no header line and writes the shortest general form,
    // without padding the exponent.
    EXPECT_EQ(XYClipboardText({0.5, -1e-7}, {1e20, 12345.678}),
              "0.5\t1E20\r\n-1E-7\t12345.678\r\n");
    // Arrays of different lengths pair up to the shorter one.
    EXPECT_EQ(SeriesPointsText({1}, {}), "X\tY\r\n");
}

TEST(SeriesPoints, DisplayedValuesGoThroughTheSeriesAxes)
{
    ChartData chart;
    chart.bottomAxis().DisplayFactor = 0.001;
    chart.rightAxis().DisplayOffset = -100;
    chart.rightAxis().DisplayFactor = 2;
    auto *s = chart.addSeries<LineSeries>();
    s->vertAxis = AxisSide::Right;
    s->addXY(1500, 101);
    const DisplayedPoints p = DisplayedSeriesPoints(chart, *s);
    // For x, 1500 * 0.001 = 1.5. For y the offset comes before the factor: (101 - 100) * 2 = 2,
    // where the other order would give 102.
    EXPECT_EQ(p.x, (arofdoubleM{1.5}));
    EXPECT_EQ(p.y, (arofdoubleM{2}));
}

}  // namespace KESTRANE_UNITY_ID
