#include "io/text_import.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "numerics/number_text.h"
#include "survey/gm_file.h"
#include "xls_formulas.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// The data lines of a written file (the header left out), each as its words.
std::vector<arofstrM> dataLines(const std::string &text)
{
    std::vector<arofstrM> out;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
        out.push_back(ParseWordLine(line.substr(0, line.find('\r'))));
    return out;
}

std::string headerOf(const std::string &text)
{
    return text.substr(0, text.find("\r\n"));
}

// Roles and units given per data column as "role:unit" ("Grav" for the role's default unit).
ImportTable tagged(std::string_view text, const std::vector<std::string> &tags)
{
    ImportTable t = LoadTextTable(text);
    for (std::size_t j = 0; j < tags.size() && int(j) < t.columnCount(); ++j) {
        const std::size_t colon = tags[j].find(':');
        t.setRole(int(j), tags[j].substr(0, colon));
        if (colon != std::string::npos)
            t.units[j] = tags[j].substr(colon + 1);
    }
    return t;
}

std::string written(const ImportTable &t, int zone = 30)
{
    const auto out = ImportedDataText(t, 2, zone);
    return out ? *out : std::string("<none>");
}

TEST(TextTable, SplitsAtBlanksTabsOrCommas)
{
    struct Case {
        const char *text;
        std::vector<std::vector<std::string>> rows;
    } cases[] = {
        {"1,2,3\n", {{"1", "2", "3"}}},
        // Each comma ends a field: an empty field stays an empty cell in its column.
        {"1,500020,6100000,181.66,,-45.17\n", {{"1", "500020", "6100000", "181.66", "", "-45.17"}}},
        {",2,3\n", {{"", "2", "3"}}},
        {"1,2,\n", {{"1", "2", ""}}},
        {"1,,,4\r\n", {{"1", "", "", "4"}}},
        {"2,5\n", {{"2", "5"}}},
        // Blanks and tabs: runs of them are one separator, and a comma inside a word stays.
        {"1 2,5 3\r\n", {{"1", "2,5", "3"}}},
        {"  1\t\t2  3 \n", {{"1", "2", "3"}}},
        {"1\t,\t2\n", {{"1", ",", "2"}}},
        {"a\tb\nx\n1 2\n", {{"a", "b"}, {"1", "2"}}}, // the header is kept, a lone word is not
        {"5\n6\n7\n", {}},                            // one column loads nothing
        {"no numbers here\n", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        const ImportTable t = LoadTextTable(c.text);
        ASSERT_EQ(t.rows.size(), c.rows.size()) << c.text;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(t.rows[i], c.rows[i]) << c.text;
        if (c.rows.empty()) {
            EXPECT_EQ(t.startrow, -1) << c.text;
        } else {
            EXPECT_EQ(t.startrow, 2);
            EXPECT_EQ(t.endrow, t.gridRowCount() - 1);
            for (const std::string &r : t.roles)
                EXPECT_EQ(r, "None");
        }
    }
    // The decimal comma reads as a point when the rows are written.
    EXPECT_EQ(dataLines(written(tagged("1 2,5 3\n", {"ProfPos", "Grav"}))).at(0),
              (arofstrM {"1", "2.5"}));
}

TEST(TextTable, EveryThirdRowFromTheStart)
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += std::to_string(i) + " " + std::to_string(100 + i) + "\n";
    ImportTable t = tagged(text, {"ProfPos", "Grav"});
    t.every = 3;
    const auto lines = dataLines(written(t));
    // Grid rows 2, 5, 8, 11 are data rows 0, 3, 6, 9.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0][0], "0");
    EXPECT_EQ(lines[1][0], "3");
    EXPECT_EQ(lines[2][0], "6");
    EXPECT_EQ(lines[3][0], "9");
    t.startrow = 5;
    t.endrow = 9;
    t.every = 2;
    const auto part = dataLines(written(t));
    ASSERT_EQ(part.size(), 3u);
    EXPECT_EQ(part[0][0], "3");
    EXPECT_EQ(part[2][0], "7");
    t.endrow = 4; // before the start: nothing
    int zone = 30;
    EXPECT_FALSE(ImportedDataText(t, 2, zone));
}

TEST(TextTable, RowRulesOfTheFields)
{
    struct Case {
        const char *name;
        const char *text;
        std::vector<std::string> tags;
        const char *header;
        std::vector<arofstrM> lines;
    } cases[] = {
        // A short row leaves its last cells empty.
        {"empty gravity with a Mag column", "p m g\n1 50 5\n2 51\n", {"ProfPos", "Mag", "Grav"},
         "prpos grav mag ", {{"1", "5", "50"}, {"2", "*", "51"}}},
        {"empty gravity without a Mag column", "p m g\n1 50 5\n2 51\n",
         {"ProfPos", "None", "Grav"}, "prpos grav ", {{"1", "5"}}},
        {"gravity that is no number, no Mag column", "1 5\n2 x\n3 7\n", {"ProfPos", "Grav"},
         "prpos grav ", {{"1", "5"}, {"3", "7"}}},
        {"gravity that is no number, a Mag column", "1 5 50\n2 x 51\n", {"ProfPos", "Grav", "Mag"},
         "prpos grav mag ", {{"1", "5", "50"}, {"2", "*", "51"}}},
        {"microgal", "1 1500\n", {"ProfPos", "Grav:uGal"}, "prpos grav ", {{"1", "1.5"}}},
        {"feet and kilometres", "10 10 2\n", {"ProfPos:ft", "Grav", "Z:km"}, "prpos z grav ",
         {{"3.05", "2000", "10"}}},
        {"m_elev less Z", "1 130.5 120 7\n", {"ProfPos", "m_elev", "Z", "Mag"},
         "prpos z mag mheight ", {{"1", "120", "7", "10.5"}}},
        {"m_elev without Z", "1 130.5 7\n", {"ProfPos", "m_elev", "Mag"}, "prpos mag mheight ",
         {{"1", "7", "130.5"}}},
        {"m_height before m_elev", "1 3 130 7\n", {"ProfPos", "m_height", "m_elev", "Mag"},
         "prpos mag mheight ", {{"1", "7", "3"}}},
        {"mcomp words and numbers", "1 7 Tz\n2 8 2\n3 9 T\n4 9 gr\n5 9 x\n6 9 q\n",
         {"ProfPos", "Mag", "mcomp"}, "prpos mag mcomp ",
         {{"1", "7", "4"}, {"2", "8", "2"}, {"3", "9", "0"}, {"4", "9", "1"}, {"5", "9", "3"},
          {"6", "9", "q"}}},
        {"gcomp", "1 7 G\n2 8 GRZ\n3 9 1\n", {"ProfPos", "Grav", "gcomp"}, "prpos grav gcomp ",
         {{"1", "7", "0"}, {"2", "8", "1"}, {"3", "9", "1"}}},
        {"line texts and g_height", "L1 1 5 2\nL2 2 6 x\n", {"line", "ProfPos", "Grav", "g_height"},
         "line prpos grav gheight ", {{"L1", "1", "5", "2"}}},
        {"position that is no number, no X", "a 5\n2 6\n", {"ProfPos", "Grav"}, "prpos grav ",
         {{"2", "6"}}},
        {"later column of a role wins", "1 2 5\n", {"ProfPos", "ProfPos", "Grav"}, "prpos grav ",
         {{"2", "5"}}},
        {"X without Y is dropped", "1 2 5\n", {"ProfPos", "X/Longitude", "Grav"}, "prpos grav ",
         {{"1", "5"}}},
    };
    for (const Case &c : cases) {
        const std::string out = written(tagged(c.text, c.tags));
        EXPECT_EQ(headerOf(out), c.header) << c.name;
        EXPECT_EQ(dataLines(out), c.lines) << c.name;
    }
}

TEST(TextTable, UnitsScaleDecimalReadingsToDecimalResults)
{
    // The expected texts are the decimal products, worked by hand; the binary products are
    // 0.038200000000000005, -1.2000000000000002e-07, 0.7014999999999999 … A foot is 0.305 m.
    struct Case {
        const char *row;
        std::vector<std::string> tags;
        arofstrM written;
    } cases[] = {
        {"7 38.2", {"ProfPos", "Grav:uGal"}, {"7", "0.0382"}},
        {"7 -0.00012", {"ProfPos", "Grav:uGal"}, {"7", "-1.2e-07"}},
        {"7 0.0001", {"ProfPos", "Grav:uGal"}, {"7", "1e-07"}},
        {"7 12345.678", {"ProfPos", "Grav:uGal"}, {"7", "12.345678"}},
        {"2.3 7", {"ProfPos:ft", "Grav"}, {"0.7015", "7"}},
        {"-7.77 7", {"ProfPos:ft", "Grav"}, {"-2.36985", "7"}},
        {"1.1 7", {"ProfPos:km", "Grav"}, {"1100", "7"}},
        {"0.123456789012345 7", {"ProfPos:km", "Grav"}, {"123.456789012345", "7"}},
        {"1.5 7", {"ProfPos:m", "Grav"}, {"1.5", "7"}},
        {"1 2.3 7", {"ProfPos", "Z:ft", "Grav"}, {"1", "0.7015", "7"}},
        {"1 0.1 7", {"ProfPos", "Z:km", "Grav"}, {"1", "100", "7"}},
        {"500.02 6100.1 7", {"X/Longitude:km", "Y/Latitude:km", "Grav"}, {"500020", "6100100", "7"}},
        {"1 130.5 0.12 7", {"ProfPos", "m_elev", "Z:km", "Mag"}, {"1", "120", "7", "10.5"}},
    };
    for (const Case &c : cases) {
        const std::string out = written(tagged(std::string(c.row) + "\n", c.tags));
        EXPECT_EQ(dataLines(out), std::vector<arofstrM> {c.written}) << c.row << "\n" << out;
    }
}

TEST(TextTable, ACrewsCommaTableKeepsEveryValueInItsColumn)
{
    // Stations without gravity have an empty field; the last one has no magnetic value.
    const char *text = "Line,Easting,Northing,Elev,Bouguer_mGal,dT_nT\n"
                       "1,500000,6100000,180.25,0.0382,-40.5\n"
                       "1,500020,6100000,181.66,,-45.17\n"
                       "1,500040,6100000,182.1,0.1028,\n";
    const std::string out =
        written(tagged(text, {"line", "X/Longitude", "Y/Latitude", "Z", "Grav", "Mag"}));
    EXPECT_EQ(headerOf(out), "line x y z grav mag ");
    const std::vector<arofstrM> expected = {
        {"1", "500000", "6100000", "180.25", "0.0382", "-40.5"},
        {"1", "500020", "6100000", "181.66", "*", "-45.17"},
        {"1", "500040", "6100000", "182.1", "0.1028", "*"},
    };
    EXPECT_EQ(dataLines(out), expected);
}

TEST(TextTable, ReadingsReadBackFromTheDataFileAsImported)
{
    // Values of a table, each column read back by the data-file reader that opens "tmp.gm".
    const double values[][5] = {
        // position, x, y, gravity, magnetics
        {0, 500000.5, 6100000.25, 0.0382, 12345.678},
        {10, 500010.125, 6100000.5, 0.1028, -0.00012},
        {20, 500020, 6100001, 0.5989, 48123.4567891},
        {30, 500030.3, 6099999.75, -1.23456789012345, 7e-9},
    };
    std::ostringstream table;
    table.precision(17);
    for (const auto &row : values)
        table << row[0] << ' ' << row[1] << ' ' << row[2] << ' ' << row[3] << ' ' << row[4] << '\n';
    const std::string gm =
        written(tagged(table.str(), {"ProfPos", "X/Longitude", "Y/Latitude", "Grav", "Mag"}));
    survey s;
    ModuleState state;
    ASSERT_TRUE(ReadDataText(gm, s, state)) << gm;
    ASSERT_EQ(state.pointtable.size(), std::size(values));
    const int columns[] = {ptcol::position, ptcol::x, ptcol::y, ptcol::grav, ptcol::mag};
    for (std::size_t i = 0; i < std::size(values); ++i)
        for (std::size_t c = 0; c < std::size(columns); ++c)
            EXPECT_EQ(state.pointtable[i][std::size_t(columns[c])], values[i][c])
                << "row " << i << " column " << c << "\n" << gm;
}

TEST(TextTable, AFileWithoutATableSaysSo)
{
    const int seed = ::testing::UnitTest::GetInstance()->random_seed();
    const fs::path dir = fs::temp_directory_path() / ("kestrane_text_table_" + std::to_string(seed));
    fs::create_directories(dir);
    struct Case {
        const char *name;
        const char *text;
    } cases[] = {
        {"semicolons.csv", "Line;Dist;Grav\n1;0;5.5\n1;10;6.5\n"},
        {"one_column.txt", "5\n6\n7\n"},
        {"words.txt", "no numbers here\n"},
        {"empty.txt", ""},
    };
    for (const Case &c : cases) {
        const fs::path p = dir / c.name;
        std::ofstream(p, std::ios::binary) << c.text;
        const auto t = LoadTextFileTable(p.string());
        ASSERT_FALSE(t) << c.name;
        EXPECT_NE(t.error().message.find("No table of numbers"), std::string::npos)
            << t.error().message;
        EXPECT_NE(t.error().message.find(p.string()), std::string::npos) << t.error().message;
    }
    std::ofstream(dir / "good.csv", std::ios::binary) << "1,2\n3,4\n";
    const auto good = LoadTextFileTable((dir / "good.csv").string());
    ASSERT_TRUE(good);
    EXPECT_EQ(good->rows.size(), 2u);
    fs::remove_all(dir);
}

TEST(TextTable, UnusableRolesWriteNothingAndKeepTheZone)
{
    struct Case {
        const char *name;
        std::vector<std::string> tags;
    } cases[] = {
        {"no field", {"ProfPos", "Z"}},
        {"no position", {"Z", "Grav"}},
        {"X and Y in different units", {"X/Longitude:m", "Y/Latitude:km", "Grav"}},
        {"nothing tagged", {}},
    };
    for (const Case &c : cases) {
        int zone = -17;
        EXPECT_FALSE(ImportedDataText(tagged("1 2 3\n", c.tags), 2, zone)) << c.name;
        EXPECT_EQ(zone, -17) << c.name;
    }
}

TEST(TextTable, ColumnOrderDoesNotMatter)
{
    const std::string a = "x y z g\n1000 2000 10 5.5\n1250 2500 12 6.25\n";
    const std::string b = "g x z y\n5.5 1 10 2\n6.25 1.25 12 2.5\n";
    const std::string fromA = written(tagged(a, {"X/Longitude", "Y/Latitude", "Z", "Grav"}));
    const std::string fromB =
        written(tagged(b, {"Grav", "X/Longitude:km", "Z", "Y/Latitude:km"}));
    EXPECT_EQ(fromA, fromB);
    EXPECT_EQ(headerOf(fromA), "x y z grav ");
    // The text header line gives no row: it holds too few numbers.
    EXPECT_EQ(dataLines(fromA).size(), 2u);
}

TEST(GeoToUtm, ZonesOfTheLongitudeNorwayAndSvalbard)
{
    struct Case {
        double lat, lon;
        int zone;
    } cases[] = {
        {55.0, 37.6, 37}, {60.0, 5.0, 32}, {60.0, 2.9, 31}, {64.0, 5.0, 31},
        {75.0, 8.0, 31},  {75.0, 10.0, 33}, {75.0, 25.0, 35}, {75.0, 40.0, 37},
        {-33.9, 18.4, -34}, {10.0, 180.0, 1}, {10.0, -180.0, 1}, {10.0, 539.0, 60},
    };
    for (const Case &c : cases) {
        int zone = kZoneFromLongitude;
        GeoToUtm(c.lat, c.lon, zone);
        EXPECT_EQ(zone, c.zone) << c.lat << " " << c.lon;
    }
    // A zone already chosen is kept; the hemisphere gives its sign.
    int zone = 37;
    GeoToUtm(-10.0, 5.0, zone);
    EXPECT_EQ(zone, -37);
}

// Reference pairs computed by PROJ's cs2cs (the command is in the fixture's head): within 1 cm
// inside the zone.
TEST(GeoToUtm, AgreesWithProj)
{
    std::ifstream in(KESTRANE_TEST_DATA "/utm_wgs84_reference.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string from;
        int zone = 0;
        double e = 0, n = 0, lat = 0, lon = 0;
        fields >> from >> zone >> e >> n >> lat >> lon;
        ASSERT_FALSE(fields.fail()) << line;
        const double centre = 6.0 * std::abs(zone) - 183.0;
        double off = lon - centre;
        off -= 360.0 * std::round(off / 360.0);
        // The equator's southern form (northing 10 000 km) is not this conversion's.
        if (std::fabs(off) > 3.0 || std::fabs(lat) > 80.0 || (lat == 0.0 && zone < 0))
            continue;
        int z = zone;
        const complexM p = GeoToUtm(lat, lon, z);
        EXPECT_NEAR(p.re, e, 0.01) << line;
        EXPECT_NEAR(p.im, n, 0.01) << line;
        EXPECT_EQ(z, zone) << line;
        ++rows;
    }
    EXPECT_GE(rows, 20);
}

TEST(ParseGeoPair, DegreesMinutesSecondsAndDecimals)
{
    struct Case {
        const char *lat, *lon;
        double latitude, longitude; // kMissing: the pair cannot be read
    } cases[] = {
        {"55:45:30", "37.36.12", 55.0 + 45.0 / 60 + 30.0 / 3600, 37.0 + 36.0 / 60 + 12.0 / 3600},
        {"55.758333", "37,603333", 55.758333, 37.603333},
        {"55 45 30", "37 36 12", 55.0 + 45.0 / 60 + 30.0 / 3600, 37.0 + 36.0 / 60 + 12.0 / 3600},
        {"-33:55:0", "18:25:0", -(33.0 + 55.0 / 60), 18.0 + 25.0 / 60},
        {"-0 30 0", "0 30 0", -0.5, 0.5},
        {"55:45", "37:36", kMissing, kMissing},
        {"55:45:30", "37", kMissing, kMissing},
        {"north", "east", kMissing, kMissing},
    };
    for (const Case &c : cases) {
        int zone = kZoneFromLongitude;
        const complexM got = ParseGeoPair(c.lat, c.lon, zone);
        if (isMissing(c.latitude)) {
            EXPECT_TRUE(isMissing(got.re) && isMissing(got.im)) << c.lat;
            continue;
        }
        int z2 = kZoneFromLongitude;
        const complexM want = GeoToUtm(c.latitude, c.longitude, z2);
        EXPECT_NEAR(got.re, want.re, 1e-6) << c.lat;
        EXPECT_NEAR(got.im, want.im, 1e-6) << c.lat;
        EXPECT_EQ(zone, z2) << c.lat;
    }
}

TEST(TextTable, GeographicColumnsSetTheZoneOfTheFirstPoint)
{
    // Longitudes about 37° east; the last point lies in zone 38 by its own longitude.
    const std::string text = "lat lon mag\n55:45:30 37.36.12 50000\n55.8 37.9 50010\n"
                             "55.9 42.5 50020\n";
    int zone = 12;
    ImportTable t = tagged(text, {"Y/Latitude:degree", "X/Longitude:degree", "Mag"});
    const auto out = ImportedDataText(t, 2, zone);
    ASSERT_TRUE(out);
    EXPECT_EQ(zone, 37);
    const auto lines = dataLines(*out);
    ASSERT_EQ(lines.size(), 3u);
    int z = 37;
    const complexM last = GeoToUtm(55.9, 42.5, z);
    EXPECT_EQ(StrToValue(lines[2][0]), last.re);
    EXPECT_EQ(StrToValue(lines[2][1]), last.im);
    // Radians: the same point as in degrees.
    const double r = std::numbers::pi / 180.0;
    std::ostringstream rad;
    rad.precision(17);
    rad << 55.9 * r << " " << 42.5 * r << " 5\n";
    const auto radOut = ImportedDataText(
        tagged(rad.str(), {"Y/Latitude:radian", "X/Longitude:radian", "Grav"}), 2, zone);
    const auto degOut = ImportedDataText(
        tagged("55.9 42.5 5\n", {"Y/Latitude:degree", "X/Longitude:degree", "Grav"}), 2, zone);
    ASSERT_TRUE(radOut && degOut);
    EXPECT_EQ(zone, 38);
    // The two inputs differ in their last bits; the written coordinates agree to a micrometre.
    const auto radLines = dataLines(*radOut), degLines = dataLines(*degOut);
    ASSERT_EQ(radLines.size(), 1u);
    ASSERT_EQ(degLines.size(), 1u);
    ASSERT_EQ(radLines[0].size(), degLines[0].size());
    for (std::size_t i = 0; i < radLines[0].size(); ++i)
        EXPECT_NEAR(StrToValue(radLines[0][i]), StrToValue(degLines[0][i]), 1e-6) << i;
    // Without geographic columns the zone stays.
    zone = -5;
    ASSERT_TRUE(ImportedDataText(tagged("1 2 3\n", {"X/Longitude", "Y/Latitude", "Grav"}), 2, zone));
    EXPECT_EQ(zone, -5);
    // A text that is no coordinate skips its row when there is no position along the line.
    zone = 30;
    const auto bad = ImportedDataText(
        tagged("north east 5\n55 37 6\n", {"Y/Latitude:degree", "X/Longitude:degree", "Grav"}), 2,
        zone);
    ASSERT_TRUE(bad);
    EXPECT_EQ(dataLines(*bad).size(), 1u);
}

// --- spreadsheets ------------------------------------------------------------------------------

class Spreadsheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
            / ("kestrane_xlsx_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
               + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A header of texts, numbers, repeated texts (shared strings), an empty cell and a second
    // sheet that must not be read.
    std::string writeWorkbook()
    {
        const std::string file = (dir / "survey.xlsx").string();
        lxw_workbook *wb = workbook_new(file.c_str());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Data");
        const char *header[] = {"Line", "Dist", "Gravity", "Mag"};
        for (int j = 0; j < 4; ++j)
            worksheet_write_string(ws, 0, lxw_col_t(j), header[j], nullptr);
        const double values[][3] = {{0, 1.25, 50000}, {10, 1.5, 50010.5}, {20, 0, 50020},
                                    {30, -0.75, 50030}};
        for (int i = 0; i < 4; ++i) {
            worksheet_write_string(ws, lxw_row_t(i + 1), 0, i < 2 ? "L1" : "L2", nullptr);
            worksheet_write_number(ws, lxw_row_t(i + 1), 1, values[i][0], nullptr);
            if (i != 2) // an empty gravity cell
                worksheet_write_number(ws, lxw_row_t(i + 1), 2, values[i][1], nullptr);
            worksheet_write_number(ws, lxw_row_t(i + 1), 3, values[i][2], nullptr);
        }
        lxw_worksheet *other = workbook_add_worksheet(wb, "Other");
        worksheet_write_string(other, 0, 0, "not this", nullptr);
        worksheet_write_number(other, 1, 0, 99, nullptr);
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return file;
    }

    fs::path dir;
};

const char *kSameAsCsv = "Line,Dist,Gravity,Mag\nL1,0,1.25,50000\nL1,10,1.5,50010.5\n"
                         "L2,20,,50020\nL2,30,-0.75,50030\n";

TEST_F(Spreadsheet, ReadsTheFirstSheetLikeTheSameTableAsCsv)
{
    const std::string file = writeWorkbook();
    const auto cells = ReadXlsxFirstSheet(file);
    ASSERT_TRUE(cells) << cells.error().message;
    ASSERT_EQ(cells->size(), 5u);
    EXPECT_EQ((*cells)[0], (std::vector<std::string> {"Line", "Dist", "Gravity", "Mag"}));
    EXPECT_EQ((*cells)[3], (std::vector<std::string> {"L2", "20", "", "50020"}));

    auto sheet = LoadSpreadsheetTable(file);
    ASSERT_TRUE(sheet);
    ImportTable csv = LoadTextTable(kSameAsCsv);
    // The CSV's ",," keeps its empty cell in place as the spreadsheet does: both tables write
    // the same file.
    const std::vector<std::string> tags = {"line", "ProfPos", "Grav", "Mag"};
    for (std::size_t j = 0; j < tags.size(); ++j) {
        sheet->setRole(int(j), tags[j]);
        csv.setRole(int(j), tags[j]);
    }
    const std::string fromSheet = written(*sheet);
    EXPECT_EQ(headerOf(fromSheet), "line prpos grav mag ");
    const auto lines = dataLines(fromSheet);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], (arofstrM {"L2", "20", "*", "50020"}));
    EXPECT_EQ(written(csv), fromSheet);
}

TEST_F(Spreadsheet, DamagedWorkbooksGiveAMessage)
{
    const std::string good = writeWorkbook();
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"truncated.xlsx", bytes.substr(0, bytes.size() / 2)},
        {"tail.xlsx", bytes.substr(0, bytes.size() - 30)},
        {"text.xlsx", "Line,Dist\n1,2\n"},
        {"empty.xlsx", ""},
    };
    for (const Case &c : cases) {
        const fs::path p = dir / c.name;
        std::ofstream(p, std::ios::binary) << c.bytes;
        const auto t = LoadSpreadsheetTable(p.string());
        ASSERT_FALSE(t) << c.name;
        EXPECT_NE(t.error().message.find(c.name), std::string::npos) << t.error().message;
    }
    EXPECT_FALSE(LoadSpreadsheetTable((dir / "missing.xlsx").string()));
}

// A workbook put together by hand as other writers make them: the first sheet is not
// "sheet1.xml" and is named by an absolute target, cells carry inline strings, booleans, formula
// strings and entities, some have no reference, and rows skip numbers.
TEST_F(Spreadsheet, ReadsOtherWritersForms)
{
    const std::string file = (dir / "hand.xlsx").string();
    zipFile z = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    const auto add = [&](const char *name, const std::string &text) {
        ASSERT_EQ(zipOpenNewFileInZip64(z, name, nullptr, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, text.data(), unsigned(text.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
    };
    add("[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>");
    add("_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"x\">"
        "<Relationship Id=\"rId1\" Type=\"http://x/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>");
    add("xl/workbook.xml",
        "<workbook xmlns:r=\"r\"><!-- two sheets --><sheets>"
        "<sheet name=\"Field\" sheetId=\"2\" r:id=\"rId7\"/>"
        "<sheet name=\"Old\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    add("xl/_rels/workbook.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/><Relationship Id='rId7' Type='http://x/worksheet' "
        "Target='/xl/worksheets/sheet2.xml'/></Relationships>");
    add("xl/worksheets/sheet1.xml",
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>");
    add("xl/worksheets/sheet2.xml",
        "<x:worksheet xmlns:x=\"s\"><x:sheetData>"
        "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>A &amp; B</x:t></x:is></x:c>"
        "<x:c r=\"C1\" t=\"b\"><x:v>1</x:v></x:c></x:row>"
        "<x:row r=\"3\"><x:c><x:v>2.5</x:v></x:c><x:c t=\"str\"><x:f>A1</x:f><x:v>&#x41;x</x:v></x:c>"
        "<x:c r=\"D3\"><x:v><![CDATA[-7]]></x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>");
    ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
    const auto cells = ReadXlsxFirstSheet(file);
    ASSERT_TRUE(cells) << cells.error().message;
    const std::vector<std::vector<std::string>> expected = {
        {"A & B", "", "TRUE"}, {}, {"2.5", "Ax", "", "-7"}};
    EXPECT_EQ(*cells, expected);

    // A shared string that is not there, and a cell outside its row, are damage.
    for (const char *sheet :
         {"<worksheet><sheetData><row r=\"1\"><c t=\"s\"><v>4</v></c></row></sheetData></worksheet>",
          "<worksheet><sheetData><row r=\"1\"><c r=\"B2\"><v>1</v></c></row></sheetData></worksheet>",
          "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData"}) {
        const std::string bad = (dir / "bad.xlsx").string();
        zipFile b = zipOpen64(bad.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(b, nullptr);
        z = b;
        add("xl/workbook.xml", "<workbook><sheets><sheet r:id=\"rId1\"/></sheets></workbook>");
        add("xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/s.xml\"/></Relationships>");
        add("xl/worksheets/s.xml", sheet);
        ASSERT_EQ(zipClose(b, nullptr), ZIP_OK);
        EXPECT_FALSE(ReadXlsxFirstSheet(bad)) << sheet;
        fs::remove(bad);
    }
}

// --- binary workbooks (.xls) -----------------------------------------------------------------

// The fixtures and the script that wrote them (xlwt and openpyxl) are in tests/data/text_import.
fs::path importFixture(const char *name)
{
    return fs::path(KESTRANE_TEST_DATA) / "text_import" / name;
}

std::string bytesOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class XlsWorkbook : public Spreadsheet
{
protected:
    fs::path write(const char *name, const std::string &bytes) const
    {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

TEST_F(XlsWorkbook, ImportsTheSameTableAsTheXlsxOfTheSameData)
{
    const auto xls = LoadSpreadsheetTable(importFixture("survey.xls").string());
    ASSERT_TRUE(xls) << xls.error().message;
    const auto xlsx = LoadSpreadsheetTable(importFixture("survey.xlsx").string());
    ASSERT_TRUE(xlsx) << xlsx.error().message;
    EXPECT_EQ(xls->rows, xlsx->rows);
    EXPECT_EQ(xls->roles, xlsx->roles);
    EXPECT_EQ(xls->units, xlsx->units);
    EXPECT_EQ(xls->startrow, xlsx->startrow);
    EXPECT_EQ(xls->endrow, xlsx->endrow);

    // What the script wrote, in the grid's places: data from grid row 2, the empty fourth row
    // kept, the second sheet left out. Dates and times are their serial numbers (2024-05-14 is
    // day 45426 of Excel's count, 10:20:30 is 37230 s of 86400).
    const std::vector<std::vector<std::string>> expected = {
        {"Line", "Dist", "Gravity", "Mag", "Date", "Note"},
        {"L1", "0", "1.25", "50000", "45426", "Профиль 1"},
        {"L1", "10", "-0.75", "50010.5", "45426.43090277778"},
        {},
        {"L1", "20", "", "49990", "0.2708333333333333", "repeat"},
        {"7", "30", "0.1", "-12", "36525", "repeat"},
        {"L2", "40", "1.5e-05", "6100500.25"},
        {"L2", "123456789012", "-2.5e+20", "1000000000000000", "", "end"},
    };
    EXPECT_EQ(xls->rows, expected);
    EXPECT_EQ(xls->columnCount(), 6);
    EXPECT_EQ(xls->startrow, 2);
    EXPECT_EQ(xls->endrow, 9);
    EXPECT_EQ(xls->cell(3, 5), "Профиль 1");
}

TEST_F(XlsWorkbook, DatesAreTheirSerialNumbersInEitherDateSystem)
{
    // Numbers shown as dates, read back through the library's text of them: the first day, the
    // 29 February 1900 that Excel counts, the last day Excel shows, a day beyond it, and a time.
    const auto far = ReadXlsFirstSheet(importFixture("far_dates.xls").string());
    ASSERT_TRUE(far) << far.error().message;
    const std::vector<std::vector<std::string>> expected = {
        {"1", "60", "61", "2958465", "3000000"}, {"2958465.75"}};
    EXPECT_EQ(*far, expected);

    // The same dates counted from 1904 are 1462 days less; a time alone keeps its fraction.
    const auto d1900 = ReadXlsFirstSheet(importFixture("survey.xls").string());
    const auto d1904 = ReadXlsFirstSheet(importFixture("survey_1904.xls").string());
    ASSERT_TRUE(d1900 && d1904);
    ASSERT_EQ(d1904->size(), d1900->size());
    const auto number = [](const std::string &s) { return StrToValue(s); };
    for (std::size_t i : {1u, 2u, 5u})
        EXPECT_NEAR(number((*d1900)[i][4]) - number((*d1904)[i][4]), 1462.0, 1e-9) << i;
    EXPECT_EQ((*d1904)[4][4], (*d1900)[4][4]);
    for (std::size_t i = 0; i < d1900->size(); ++i)
        for (std::size_t j = 0; j < (*d1900)[i].size(); ++j)
            if (j != 4) {
                EXPECT_EQ((*d1904)[i][j], (*d1900)[i][j]) << i << "," << j;
            }
}

TEST_F(XlsWorkbook, DamagedOrForeignFilesGiveTheMessageNamingThem)
{
    const std::string bytes = bytesOf(importFixture("survey.xls"));
    ASSERT_GT(bytes.size(), 4096u);
    std::vector<std::pair<std::string, std::string>> cases;
    // Cut at every sector boundary, and one byte short.
    for (std::size_t n = 0; n < bytes.size(); n += 512)
        cases.emplace_back("cut" + std::to_string(n) + ".xls", bytes.substr(0, n));
    cases.emplace_back("short.xls", bytes.substr(0, bytes.size() - 1));
    cases.emplace_back("text.xls", "Line,Dist\n1,2\n");
    // The container's signature without a container behind it.
    cases.emplace_back("header.XLS", bytes.substr(0, 8) + std::string(600, '\0'));
    for (const auto &[name, content] : cases) {
        const fs::path p = write(name.c_str(), content);
        const auto t = LoadSpreadsheetTable(p.string());
        ASSERT_FALSE(t) << name;
        EXPECT_EQ(t.error().message, "\"" + p.string() + "\" is not a readable .xls workbook.")
            << name;
    }
    EXPECT_FALSE(LoadSpreadsheetTable((dir / "missing.xls").string()));
}

TEST_F(XlsWorkbook, FilesThatBreakTheLibraryGiveTheMessage)
{
    // Found by fuzzing: the first crashes the library outright, the others make it read far
    // past a buffer on its stack.
    for (const char *name : {"library_crash.xls", "overlong_text_1.xls", "overlong_text_2.xls"}) {
        const std::string file = importFixture(name).string();
        const auto t = LoadSpreadsheetTable(file);
        ASSERT_FALSE(t) << name;
        EXPECT_EQ(t.error().message, "\"" + file + "\" is not a readable .xls workbook.");
    }
}

TEST_F(XlsWorkbook, PasswordProtectedWorkbookIsRefused)
{
    // An encryption record (XOR obfuscation) in place of the two short records after the
    // workbook's first record; what follows would be ciphered in a real file.
    std::string bytes = bytesOf(importFixture("survey.xls"));
    const std::string interfaceAndMms("\xE1\x00\x02\x00\xB0\x04\xC1\x00\x02\x00\x00\x00", 12);
    const std::size_t at = bytes.find(interfaceAndMms);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 12, std::string("\x2F\x00\x08\x00\x00\x00\x12\x34\x56\x78\x00\x00", 12));
    const fs::path p = write("secret.xls", bytes);
    const auto t = LoadSpreadsheetTable(p.string());
    ASSERT_FALSE(t);
    EXPECT_NE(t.error().message.find("protected by a password"), std::string::npos);
    EXPECT_NE(t.error().message.find(p.string()), std::string::npos);
}

TEST_F(XlsWorkbook, CapsAndPatienceRefuseTheWorkbook)
{
    const std::string file = importFixture("survey.xls").string();
    // The fixture: 8 rows, 6 columns, 37 cells, 207 bytes of text (UTF-8), a file of 5632 bytes.
    struct Case {
        int rows;
        int columns;
        std::size_t cells;
        std::size_t textBytes;
        std::uintmax_t fileBytes;
        bool read;
    } cases[] = {
        {8, 6, 37, 207, 5632, true},  {7, 6, 37, 207, 5632, false}, {8, 5, 37, 207, 5632, false},
        {8, 6, 36, 207, 5632, false}, {8, 6, 37, 206, 5632, false}, {8, 6, 37, 207, 5631, false},
    };
    ASSERT_EQ(fs::file_size(file), 5632u);
    for (const Case &c : cases) {
        XlsLimits limits;
        limits.rows = c.rows;
        limits.columns = c.columns;
        limits.cells = c.cells;
        limits.textBytes = c.textBytes;
        limits.fileBytes = c.fileBytes;
        const auto cells = ReadXlsFirstSheet(file, limits);
        EXPECT_EQ(bool(cells), c.read) << c.rows << " " << c.columns << " " << c.cells << " "
                                       << c.textBytes << " " << c.fileBytes;
        if (!cells) {
            EXPECT_EQ(cells.error().message,
                      "The workbook \"" + file + "\" is too large to import.");
        }
    }
    // A number shown as a date millions of years ahead keeps the library counting for seconds:
    // the read is given up and said so.
    XlsLimits impatient;
    impatient.patience = std::chrono::milliseconds(1);
    const std::string slow = importFixture("slow_date.xls").string();
    const auto t = ReadXlsFirstSheet(slow, impatient);
    ASSERT_FALSE(t);
    EXPECT_NE(t.error().message.find("takes too long"), std::string::npos);
    EXPECT_NE(t.error().message.find(slow), std::string::npos);
}

TEST_F(XlsWorkbook, ContentDecidesTheFormatOverTheExtension)
{
    // A workbook saved under the other format's extension still reads.
    const fs::path xlsNamedXlsx = write("binary.xlsx", bytesOf(importFixture("survey.xls")));
    const fs::path xlsxNamedXls = write("zip.xls", bytesOf(importFixture("survey.xlsx")));
    const auto a = LoadSpreadsheetTable(xlsNamedXlsx.string());
    const auto b = LoadSpreadsheetTable(xlsxNamedXls.string());
    ASSERT_TRUE(a) << a.error().message;
    ASSERT_TRUE(b) << b.error().message;
    EXPECT_EQ(a->rows, b->rows);
    EXPECT_EQ(a->rows.size(), 8u);
}

// The formula workbooks were written by LibreOffice from formulas.fods, and their stored
// results printed by xlrd (tests/data/text_import/formulas_workbook.sh). The expected cells are
// the formulas worked by hand: =B2+20 of 500000 is 500020, ="Профиль "&"1", =IF(D3>1;"high";
// "low"), =D4>2, =1/0, and ="" (no cell).
const std::vector<std::vector<std::string>> kFormulaSheet = {
    {"Line", "Easting", "Northing", "Grav", "Note"},
    {"L1", "500000", "6100000", "1.5", "Профиль 1"},
    {"L1", "500020", "6100000", "1.7", "high"},
    {"L1", "500040", "6100000", "2.1", "TRUE"},
    {"L1", "500060", "6100000", "1.9", "#DIV/0!"},
};

TEST_F(XlsWorkbook, FormulaCellsGiveTheResultsTheWorkbookStores)
{
    const auto xls = LoadSpreadsheetTable(importFixture("formulas.xls").string());
    ASSERT_TRUE(xls) << xls.error().message;
    EXPECT_EQ(xls->rows, kFormulaSheet);
    // The same sheet as .xlsx, through the other reader; the second sheet's formula in G1 is in
    // neither.
    const auto xlsx = LoadSpreadsheetTable(importFixture("formulas.xlsx").string());
    ASSERT_TRUE(xlsx) << xlsx.error().message;
    EXPECT_EQ(xlsx->rows, xls->rows);

    // Every station reaches the data file, the eastings of the formulas among them.
    ImportTable t = *xls;
    t.setRole(0, "line");
    t.setRole(1, "X/Longitude");
    t.setRole(2, "Y/Latitude");
    t.setRole(3, "Grav");
    t.startrow = 3;
    int zone = 30;
    const auto text = ImportedDataText(t, 2, zone);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "line x y grav \r\nL1 500000 6100000 1.5 \r\nL1 500020 6100000 1.7 \r\n"
                     "L1 500040 6100000 2.1 \r\nL1 500060 6100000 1.9 \r\n");

    // 200 stations whose line names and eastings are formulas of the row above (shared
    // formulas, texts in STRING records), in a stream of the compound file's main sectors.
    const auto longer = ReadXlsFirstSheet(importFixture("formulas_long.xls").string());
    ASSERT_TRUE(longer) << longer.error().message;
    ASSERT_EQ(longer->size(), 201u);
    EXPECT_EQ((*longer)[0], (std::vector<std::string> {"Line", "Easting", "Northing", "Grav"}));
    for (std::size_t i = 0; i < 200; ++i)
        EXPECT_EQ((*longer)[i + 1],
                  (std::vector<std::string> {"L2", std::to_string(500000 + 20 * i), "6100000",
                                             std::to_string(1 + i % 7)}))
            << "station " << i;
}

// The FORMULA record of a cell in the fixture's bytes (its workbook stream lies in one piece):
// the offset of its result, 8 bytes.
std::size_t formulaResultAt(const std::string &bytes, std::uint16_t row, std::uint16_t column)
{
    for (std::size_t at = bytes.find(std::string("\x06\x00", 2)); at != std::string::npos;
         at = bytes.find(std::string("\x06\x00", 2), at + 1)) {
        if (at + 20 > bytes.size())
            break;
        const auto word = [&](std::size_t k) {
            return std::uint16_t(static_cast<unsigned char>(bytes[k])
                                 | (static_cast<unsigned char>(bytes[k + 1]) << 8));
        };
        if (word(at + 2) >= 20 && word(at + 4) == row && word(at + 6) == column)
            return at + 10;
    }
    return std::string::npos;
}

TEST_F(XlsWorkbook, AFormulaResultThatCannotBeReadNamesItsCells)
{
    const std::string bytes = bytesOf(importFixture("formulas.xls"));
    // B3 and B4 hold =B2+20 and =B3+20 with number results.
    const std::size_t b3 = formulaResultAt(bytes, 2, 1), b4 = formulaResultAt(bytes, 3, 1);
    ASSERT_NE(b3, std::string::npos);
    ASSERT_NE(b4, std::string::npos);
    const auto special = [](unsigned char type, unsigned char value) {
        return std::string {char(type), 0, char(value), 0, 0, 0, char(0xFF), char(0xFF)};
    };
    struct Case {
        const char *name;
        std::string result;
    } cases[] = {
        {"a result of no known kind", special(9, 0)},
        {"an error code of no known error", special(2, 0x63)},
        {"a boolean neither true nor false", special(1, 7)},
        // A text result without the STRING record that holds the text.
        {"a text result without its text", special(0, 0)},
    };
    for (const Case &c : cases) {
        std::string changed = bytes;
        changed.replace(b3, 8, c.result);
        const fs::path p = write("unreadable.xls", changed);
        const auto t = LoadSpreadsheetTable(p.string());
        ASSERT_FALSE(t) << c.name;
        EXPECT_EQ(t.error().message,
                  "The workbook \"" + p.string() + "\" does not hold the results of the formulas "
                  "in cells B3 in a form that can be read. Save it as .xlsx and import that file.")
            << c.name;
    }
    std::string both = bytes;
    both.replace(b3, 8, special(9, 0));
    both.replace(b4, 8, special(9, 0));
    const fs::path p = write("both.xls", both);
    const auto t = LoadSpreadsheetTable(p.string());
    ASSERT_FALSE(t);
    EXPECT_NE(t.error().message.find("in cells B3, B4 in a form"), std::string::npos)
        << t.error().message;

    // A finite number in place of the result is read as the workbook says.
    std::string other = bytes;
    const double v = -2.5e-3;
    other.replace(b3, 8, std::string(reinterpret_cast<const char *>(&v), 8));
    const auto changed = ReadXlsFirstSheet(write("other.xls", other).string());
    ASSERT_TRUE(changed) << changed.error().message;
    EXPECT_EQ((*changed)[2][1], "-0.0025");
}

TEST(XlsCellName, ColumnsOfLettersAndRowsFromOne)
{
    EXPECT_EQ(XlsCellName(0, 0), "A1");
    EXPECT_EQ(XlsCellName(2, 1), "B3");
    EXPECT_EQ(XlsCellName(9, 25), "Z10");
    EXPECT_EQ(XlsCellName(0, 26), "AA1");
    EXPECT_EQ(XlsCellName(65535, 255), "IV65536");
    EXPECT_EQ(XlsCellName(0, 16383), "XFD1");
}

TEST(SpreadsheetName, ByExtension)
{
    EXPECT_TRUE(IsSpreadsheetName("a/b.XLSX"));
    EXPECT_TRUE(IsSpreadsheetName("b.xls"));
    EXPECT_FALSE(IsSpreadsheetName("b.csv"));
    EXPECT_FALSE(IsSpreadsheetName("dir.xls/b"));
    EXPECT_FALSE(IsSpreadsheetName("xlsx"));
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
