#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/number_text.h"
#include "survey/gm_file.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

std::string fixture(const std::string &name)
{
    return std::string(KESTRANE_TEST_DATA) + "/gm/" + name;
}

double cell(const ModuleState &st, std::size_t row, int column)
{
    if (row >= st.pointtable.size())
        throw std::out_of_range("no such row in the point table");
    return st.pointtable[row][static_cast<std::size_t>(column)];
}

// One fixture file, one rule of the readers.
struct Case {
    const char *file;
    bool ok;
    std::size_t rows;
    std::function<void(const survey &, const ModuleState &)> check;
};

void runCases(const Case *begin, const Case *end)
{
    for (const Case *c = begin; c != end; ++c) {
        SCOPED_TRACE(c->file);
        survey s;
        ModuleState st;
        const std::string path = fixture(c->file);
        const bool xyz = path.size() > 4 && path.substr(path.size() - 4) == ".xyz";
        const auto r = xyz ? ReadAltDataFile(path, s, st) : ReadDataFile(path, s, st);
        ASSERT_EQ(r.has_value(), c->ok) << (r ? std::string() : r.error().message);
        if (!r) {
            EXPECT_EQ(r.error().code, kReadRejected);
        }
        ASSERT_EQ(st.pointtable.size(), c->rows);
        for (const auto &row : st.pointtable)
            ASSERT_EQ(row.size(), static_cast<std::size_t>(kPointTableColumns));
        if (c->check)
            c->check(s, st);
    }
}

TEST(ReadDataFile, HeaderAndRowRules)
{
    const Case cases[] = {
        {"header_x_y_grav.gm", true, 2,
         [](const survey &, const ModuleState &st) {
             EXPECT_TRUE(st.nolinecolumn);
             for (std::size_t r = 0; r < 2; ++r) {
                 EXPECT_EQ(cell(st, r, ptcol::line), 0.0);
                 EXPECT_EQ(cell(st, r, ptcol::position), kMissing) << "a y column exists";
                 EXPECT_EQ(cell(st, r, ptcol::y), 0.0);
                 EXPECT_EQ(cell(st, r, ptcol::station), kMissing);
             }
             EXPECT_EQ(cell(st, 0, ptcol::x), 10.0);
             EXPECT_EQ(cell(st, 1, ptcol::grav), 1.7);
             EXPECT_EQ(cell(st, 1, ptcol::mag), kMissing);
         }},
        {"header_x_grav.gm", true, 2,
         [](const survey &, const ModuleState &st) {
             EXPECT_EQ(cell(st, 0, ptcol::position), 10.0);
             EXPECT_EQ(cell(st, 1, ptcol::position), 20.0);
             EXPECT_EQ(cell(st, 0, ptcol::y), kMissing);
         }},
        {"rows_shorter_than_header.gm", false, 0, nullptr},
        {"line_number_fields.gm", true, 4,
         [](const survey &, const ModuleState &st) {
             EXPECT_FALSE(st.nolinecolumn);
             EXPECT_EQ(cell(st, 0, ptcol::line), 5.0);   // L-5
             EXPECT_EQ(cell(st, 1, ptcol::line), -5.0);  // -5
             EXPECT_EQ(cell(st, 2, ptcol::line), 10.0);  // Line10
             EXPECT_EQ(cell(st, 3, ptcol::line), 13.0);  // 1e3: the exponent letter is dropped
         }},
        {"keyword_defaults.gm", true, 2,
         [](const survey &, const ModuleState &st) {
             // Before the keyword rows: the built-in defaults.
             EXPECT_EQ(cell(st, 0, ptcol::gravheight), 0.0);
             EXPECT_EQ(cell(st, 0, ptcol::magheight), 0.0);
             EXPECT_EQ(cell(st, 0, ptcol::gravbase), 1.0);
             EXPECT_EQ(cell(st, 0, ptcol::magbase), 1.0);
             EXPECT_EQ(cell(st, 0, ptcol::gravweight), 1.0);
             EXPECT_EQ(cell(st, 0, ptcol::magweight), 1.0);
             EXPECT_EQ(cell(st, 0, ptcol::gravcomp), 0.0);
             // After them: each keyword's value; "gborehole" wins over "glevel".
             EXPECT_EQ(cell(st, 1, ptcol::gravheight), 2.0);
             EXPECT_EQ(cell(st, 1, ptcol::magheight), 3.0);
             EXPECT_EQ(cell(st, 1, ptcol::gravheighttype), 1.0);
             EXPECT_EQ(cell(st, 1, ptcol::magheighttype), 0.0) << "no mtypeh row";
             EXPECT_EQ(cell(st, 1, ptcol::gravbase), 5.0);
             EXPECT_EQ(cell(st, 1, ptcol::magbase), 6.0);
             EXPECT_EQ(cell(st, 1, ptcol::gravlevel), 20.0);
             EXPECT_EQ(cell(st, 1, ptcol::maglevel), 30.0);
             EXPECT_EQ(cell(st, 1, ptcol::gravcomp), 1.0);
             EXPECT_EQ(cell(st, 1, ptcol::magcomp), 4.0);
             EXPECT_EQ(cell(st, 1, ptcol::mag), 11.0);
             EXPECT_TRUE(st.geoblocks.empty());
         }},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(ReadDataFile, GeographicBlocks)
{
    const Case cases[] = {
        // Three recognised columns: the two-field keyword row is not a station; its blocks bind
        // to the line of the rows after it.
        {"keywords_bind_to_next_rows.gm", true, 2,
         [](const survey &, const ModuleState &st) {
             ASSERT_EQ(st.geoblocks.size(), 2u);
             EXPECT_EQ(st.geoblocks[0].linenumber, 7.0);
             EXPECT_EQ(st.geoblocks[1].linenumber, 7.0);
             EXPECT_EQ(st.geoblocks[0].settings[kSetInclination], 60.0);
             EXPECT_EQ(st.geoblocks[1].settings[kSetDeclination], 5.0);
             EXPECT_EQ(st.geoblocks[0].settings.size(), 16u);
             EXPECT_EQ(st.geoblocks[0].settings[kSetDeclination], kMissing);
             EXPECT_TRUE(st.geoblocks[0].pairs.empty());
         }},
        // Two recognised columns: the same row is also a station, and its line-number field
        // "inclin=60" cleans to 60, so the blocks bind to line 60.
        {"keywords_row_is_data_two_columns.gm", true, 3,
         [](const survey &, const ModuleState &st) {
             EXPECT_EQ(cell(st, 0, ptcol::line), 60.0);
             EXPECT_EQ(cell(st, 0, ptcol::grav), kMissing);
             EXPECT_EQ(cell(st, 1, ptcol::line), 7.0);
             ASSERT_EQ(st.geoblocks.size(), 2u);
             EXPECT_EQ(st.geoblocks[0].linenumber, 60.0);
             EXPECT_EQ(st.geoblocks[1].linenumber, 60.0);
         }},
        // A coordinate row as long as a station row is still no station: the pairs come back
        // and bind to the line after them.
        {"geocoord_many_pairs.gm", true, 2,
         [](const survey &, const ModuleState &st) {
             ASSERT_EQ(st.geoblocks.size(), 2u);
             const econrec &g = st.geoblocks[0];
             ASSERT_EQ(g.pairs.size(), 5u) << "an odd last number is dropped";
             EXPECT_EQ(g.pairs[0], (complexM{37.1, 55.1}));
             EXPECT_EQ(g.pairs[4], (complexM{37.5, 55.5}));
             EXPECT_EQ(g.linenumber, 3.0);
             EXPECT_EQ(st.geoblocks[1].settings[kSetInclination], 70.0);
             EXPECT_EQ(st.geoblocks[1].linenumber, 3.0);
             EXPECT_EQ(cell(st, 0, ptcol::line), 3.0);
             EXPECT_EQ(cell(st, 1, ptcol::mag), 13.5);
         }},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(ReadDataFile, Topography)
{
    const Case cases[] = {
        {"topo_section_profile.gm", true, 2,
         [](const survey &s, const ModuleState &) {
             EXPECT_EQ(s.profiletopo,
                       (arofcomplexM{{0, 100}, {10, 105}, {20.5, 107}}))
                 << "a point within 1e-5 and a line of one number are left out";
             EXPECT_TRUE(s.topo3d.empty());
         }},
        {"topo_section_plan.gm", true, 2,
         [](const survey &s, const ModuleState &) {
             ASSERT_EQ(s.topo3d.size(), 3u);
             EXPECT_EQ(s.topo3d[1], (poi3d{10, 0, 105, {}}));
             EXPECT_EQ(s.topo3d[2], (poi3d{0, 1, 101, {}}));
             EXPECT_TRUE(s.profiletopo.empty());
         }},
        {"topo_section_ignored.gm", true, 2,
         [](const survey &s, const ModuleState &) {
             EXPECT_TRUE(s.profiletopo.empty());
             EXPECT_TRUE(s.topo3d.empty());
         }},
        {"topo_from_stations_profile.gm", true, 4,
         [](const survey &s, const ModuleState &) {
             EXPECT_EQ(s.profiletopo, (arofcomplexM{{0, 100}, {10, 105}}));
         }},
        {"topo_from_stations_plan.gm", true, 3,
         [](const survey &s, const ModuleState &) {
             ASSERT_EQ(s.topo3d.size(), 2u);
             EXPECT_EQ(s.topo3d[0], (poi3d{0, 0, 100, {}}));
             EXPECT_EQ(s.topo3d[1], (poi3d{10, 0, 105, {}}));
         }},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(ReadAltDataFile, GeosoftColumns)
{
    const Case cases[] = {
        {"geosoft_lines.xyz", true, 4,
         [](const survey &s, const ModuleState &st) {
             // The first row is kept without values (it is the only row then); later rows
             // without values are dropped.
             EXPECT_EQ(cell(st, 0, ptcol::x), 90.0);
             EXPECT_EQ(cell(st, 0, ptcol::grav), kMissing);
             EXPECT_EQ(cell(st, 1, ptcol::line), 10.0);
             EXPECT_EQ(cell(st, 1, ptcol::z), 5.0);
             EXPECT_EQ(cell(st, 1, ptcol::mag), 50.0);
             EXPECT_EQ(cell(st, 2, ptcol::mag), kMissing);
             EXPECT_EQ(cell(st, 3, ptcol::line), 20.5);
             EXPECT_EQ(cell(st, 3, ptcol::y), 300.0);
             EXPECT_EQ(cell(st, 3, ptcol::position), kMissing);
             EXPECT_EQ(cell(st, 3, ptcol::gravbase), 1.0);
             EXPECT_EQ(cell(st, 3, ptcol::gravheight), 0.0);
             EXPECT_EQ(cell(st, 3, ptcol::station), kMissing);
             EXPECT_TRUE(st.geoblocks.empty());
             EXPECT_FALSE(st.nolinecolumn);
             // x, y and elevation columns without positions: plan topography from the rows,
             // the dropped row's point included in none.
             ASSERT_EQ(s.topo3d.size(), 4u);
             EXPECT_EQ(s.topo3d[3], (poi3d{100, 300, 8, {}}));
         }},
        {"geosoft_no_value.xyz", false, 0, nullptr},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(ReadDataFile, RejectedFileLeavesTheSurveyAlone)
{
    // The add-to-project road reads into a survey that already holds a project: a file that is
    // refused must not take its topography away.
    for (const char *name : {"no_value_column.gm", "rows_shorter_than_header.gm"}) {
        SCOPED_TRACE(name);
        survey s;
        s.profiletopo = {{1, 2}, {3, 4}};
        s.topo3d = {{5, 6, 7, {}}};
        const survey before = s;
        ModuleState st;
        st.pointtable = {arofdoubleM(kPointTableColumns, 1.0)};
        st.geoblocks.resize(2);
        st.nolinecolumn = true;
        const auto r = ReadDataFile(fixture(name), s, st);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, kReadRejected);
        EXPECT_FALSE(r.error().message.empty());
        EXPECT_EQ(s, before);
        EXPECT_TRUE(st.pointtable.empty()) << "the table of the last read is emptied first";
        EXPECT_TRUE(st.geoblocks.empty());
        EXPECT_FALSE(st.nolinecolumn) << "the flag tells of the last file only";
    }
}

TEST(ReadDataFile, MissingFileIsAnInputOutputError)
{
    survey s;
    ModuleState st;
    const auto r = ReadDataFile(fixture("no_such_file.gm"), s, st);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, kReadFailed);
    EXPECT_NE(r.error().message.find("no_such_file.gm"), std::string::npos);
    const auto dir = ReadAltDataFile(std::string(KESTRANE_TEST_DATA) + "/gm", s, st);
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error().code, kReadFailed);
}

// A small file pays for its own rows, not for a whole block of the table: the reader's first
// block is sized by the file's lines, whatever ends them.
TEST(ReadDataText, ASmallFileReservesRowsForItsLinesOnly)
{
    std::string text = "line x y grav mag\n";
    for (int k = 0; k < 8; ++k)
        text += "1 " + std::to_string(10 * k) + " 5 1." + std::to_string(k) + " 12\n";
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(eol == "\n" ? "LF" : eol == "\r" ? "CR" : "CR LF");
        std::string file;
        for (const char c : text)
            file += c == '\n' ? eol : std::string(1, c);
        survey s;
        ModuleState st;
        ASSERT_TRUE(ReadDataText(file, s, st));
        ASSERT_EQ(st.pointtable.size(), 8u);
        EXPECT_EQ(cell(st, 7, ptcol::grav), 1.7);
        // At most a row per line, twice over for CR LF, and the line after the last.
        EXPECT_LE(st.pointtable.reservedBytes(), 2 * 10 * kPointTableColumns * sizeof(double));
    }
}

TEST(ReadDataText, LineEndsAndCodePageReadTheSame)
{
    // A Russian column caption (not recognised, so N stays 4) and a Russian word in a keyword
    // row, in Windows-1251 bytes.
    const std::string base = "line x grav mag \xCF\xF0\xEE\xF4\xE8\xEB\xFC\n"
                             "inclin=60 \xF1\xE5\xE2\xE5\xF0\n"
                             "1 0 1,5 10 a\n"
                             "1 10 1.6 11 b\n"
                             "topo\n";
    const auto withEnds = [&](const std::string &eol) {
        std::string t;
        for (const char c : base) {
            if (c == '\n')
                t += eol;
            else
                t.push_back(c);
        }
        return t;
    };
    survey s0;
    ModuleState ref;
    ASSERT_TRUE(ReadDataText(base, s0, ref));
    ASSERT_EQ(ref.pointtable.size(), 2u);
    EXPECT_EQ(cell(ref, 0, ptcol::grav), 1.5) << "a decimal comma reads as a point";
    ASSERT_EQ(ref.geoblocks.size(), 1u);
    for (const std::string eol : {"\r\n", "\r"}) {
        survey s;
        ModuleState st;
        for (const std::string &text : {withEnds(eol), "\xEF\xBB\xBF" + withEnds(eol)}) {
            ASSERT_TRUE(ReadDataText(text, s, st));
            EXPECT_EQ(st.pointtable, ref.pointtable);
            EXPECT_EQ(st.geoblocks, ref.geoblocks);
        }
    }
}

TEST(ReadDataText, MalformedInput)
{
    struct Bad {
        const char *name;
        std::string text;
    };
    const Bad cases[] = {
        {"empty", ""},
        {"blank header", "   \n1 2\n3 4\n"},
        {"header only", "line x grav"},
        {"one row", "x grav\n1 2\n"},
        {"truncated row", "line x y grav\n1 2 3 4\n1 2"},
        {"binary", std::string("x grav\n\0\0\xff\n\x01 \x02\n", 14)},
    };
    for (const auto &c : cases) {
        survey s;
        ModuleState st;
        const auto r = ReadDataText(c.text, s, st);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().code, kReadRejected) << c.name;
        EXPECT_FALSE(r.error().message.empty()) << c.name;
    }
    // Fields that are not numbers give the missing value; the row stays.
    survey s;
    ModuleState st;
    ASSERT_TRUE(ReadDataText("x grav mag\nabc 1.5 1e999\n2 - 3\n", s, st));
    EXPECT_EQ(cell(st, 0, ptcol::x), kMissing);
    EXPECT_EQ(cell(st, 0, ptcol::mag), kMissing);
    EXPECT_EQ(cell(st, 1, ptcol::grav), kMissing);
    EXPECT_EQ(cell(st, 1, ptcol::mag), 3.0);
}

// A field where a number belongs that is none, or a station row short of fields, is counted with
// its file line; the missing-value mark, a comment and a keyword row are no fault.
TEST(ReadDataText, UnreadableValuesAreCountedWithTheirLines)
{
    const std::string header = "line prpos grav mag\n";
    const std::string rows[] = {"1 0 0.1 5", "1 10 0.2 6", "1 20 0.3 7", "1 30 0.4 8"};
    struct Case {
        const char *name;
        const char *row2; // in place of the second station row (file line 3)
        std::size_t count;
        std::size_t tableRows;
        double grav; // of the second row when it stays
    };
    const Case cases[] = {
        {"a letter inside a number", "1 10 0.2z1 6", 1, 4, kMissing},
        {"a doubled decimal point", "1 10 0.2.1 6", 1, 4, kMissing},
        {"a missing field", "1 10 6", 1, 3, 0.3},
        {"two faults in one row", "1 1o 0.2z1 6", 2, 4, kMissing},
        {"an unreadable line number", "L 10 0.2 6", 1, 4, 0.2},
        {"the missing-value mark", "1 10 * 6", 0, 4, kMissing},
        {"the missing value's own number", "1 10 123456789 6", 0, 4, kMissing},
        {"a decimal comma", "1 10 0,2 6", 0, 4, 0.2},
        {"a comment", "field notes", 0, 3, 0.3},
        {"a keyword row", "gheight 2", 0, 3, 0.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = header + rows[0] + "\n" + c.row2 + "\n" + rows[2] + "\n" + rows[3] + "\n";
        survey s;
        ModuleState st;
        ASSERT_TRUE(ReadDataText(text, s, st));
        EXPECT_EQ(st.readfaults.count, c.count);
        EXPECT_EQ(st.readfaults.lines, c.count ? std::vector<std::size_t> {3} : std::vector<std::size_t> {});
        EXPECT_FALSE(st.readfaults.morelines);
        ASSERT_EQ(st.pointtable.size(), c.tableRows);
        EXPECT_EQ(cell(st, 1, ptcol::grav), c.grav);
    }

    // The first five lines are named, and that there are more.
    std::string many = header;
    for (int k = 0; k < 8; ++k)
        many += "1 " + std::to_string(10 * k) + " x" + std::to_string(k) + " 5\n";
    survey s;
    ModuleState st;
    ASSERT_TRUE(ReadDataText(many, s, st));
    EXPECT_EQ(st.readfaults.count, 8u);
    EXPECT_EQ(st.readfaults.lines, (std::vector<std::size_t> {2, 3, 4, 5, 6}));
    EXPECT_TRUE(st.readfaults.morelines);
    // A refused file tells of no faults of its own or of the file before.
    EXPECT_FALSE(ReadDataText("line prpos grav\n1 0 x\n", s, st));
    EXPECT_EQ(st.readfaults.count, 0u);
    // The Geosoft layout counts the same way.
    ASSERT_TRUE(ReadAltDataText("X() Y() grav\n1 2 3\n4 5 z\n6 7 8\n", s, st));
    EXPECT_EQ(st.readfaults.count, 1u);
    EXPECT_EQ(st.readfaults.lines, std::vector<std::size_t> {3});
}

TEST(ReadDataText, HeaderColumnRules)
{
    // Field index per column; -1 absent. Rows carry each field's index + 1 as its value.
    struct Case {
        const char *header;
        double line, station, x, y, z, position, gravheight, magheight, grav, mag;
    };
    constexpr double M = kMissing;
    const Case cases[] = {
        {"PROF Pick XPOS ypos ZPOS gheight mheight prpos mg gr", 1, 2, 3, 4, 5, 8, 6, 7, 10, 9},
        {"line station x y z galt malt linepos mag grav", 1, 2, 3, 4, 5, 8, 6, 7, 10, 9},
        {"profile number x_pos y z pos grav", 1, 2, M, 4, 5, 6, 0, 0, 7, M},
        // A later field wins; "xposition" contains "xpos".
        {"x xposition grav gr", 0, M, 2, M, M, 2, 0, 0, 4, M},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        std::string text = std::string(c.header) + "\n";
        for (int r = 0; r < 2; ++r) {
            for (int f = 1; f <= 10; ++f)
                text += std::to_string(f) + " ";
            text += "\n";
        }
        survey s;
        ModuleState st;
        ASSERT_TRUE(ReadDataText(text, s, st));
        ASSERT_EQ(st.pointtable.size(), 2u);
        const auto &row = st.pointtable[0];
        EXPECT_EQ(row[ptcol::line], c.line);
        EXPECT_EQ(row[ptcol::station], c.station);
        EXPECT_EQ(row[ptcol::x], c.x);
        EXPECT_EQ(row[ptcol::y], c.y);
        EXPECT_EQ(row[ptcol::z], c.z);
        EXPECT_EQ(row[ptcol::position], c.position);
        EXPECT_EQ(row[ptcol::gravheight], c.gravheight);
        EXPECT_EQ(row[ptcol::magheight], c.magheight);
        EXPECT_EQ(row[ptcol::grav], c.grav);
        EXPECT_EQ(row[ptcol::mag], c.mag);
    }
}

TEST(ReadDataText, CountsEveryRuleAFieldSatisfies)
{
    // "xpos_ypos" is both the x and the y column, so N is 3 and rows of two fields are no data.
    survey s;
    ModuleState st;
    EXPECT_FALSE(ReadDataText("xpos_ypos grav\n1 2\n3 4\n", s, st));
    ASSERT_TRUE(ReadDataText("xpos_ypos grav\n1 2 0\n3 4 0\n", s, st));
    EXPECT_EQ(cell(st, 0, ptcol::x), 1.0);
    EXPECT_EQ(cell(st, 0, ptcol::y), 1.0);
}

TEST(ReadDataText, ReadingStopsAtTopo)
{
    survey s;
    ModuleState st;
    // The "topo" line is itself read as a row when it is long enough; nothing after it is.
    ASSERT_TRUE(ReadDataText("x grav\n1 2\ntopo 5\n3 4\n", s, st));
    ASSERT_EQ(st.pointtable.size(), 2u);
    EXPECT_EQ(cell(st, 1, ptcol::grav), 5.0);
}

TEST(KeyValueInLine, Cases)
{
    struct Case {
        const char *line;
        const char *key;
        double value;
    };
    const Case cases[] = {
        {"inclin=60 declin=5", "inclin", 60},
        {"inclin=60 declin=5", "declin", 5},
        {"inclination: 70,5", "inclin", 70.5},
        {"gheight", "gheight", kMissing},          // the last field has no value after it
        {"gheight x", "gheight", kMissing},        // not a number
        {"azim 10 azimuth 20", "azim", 20},        // the last match wins
        {"azim 10 azimuth", "azim", 10},           // a last field is never a match
        {"Inclin 60", "inclin", kMissing},         // case-sensitive
        {"field=-3", "field", -3},
        {"", "field", kMissing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyValueInLine(c.line, c.key), c.value) << c.line << " / " << c.key;
}

TEST(CleanNumberText, Cases)
{
    struct Case {
        const char *text;
        const char *clean;
    };
    const Case cases[] = {
        {"L-5", "5"},  {"-5", "-5"},     {"Line10", "10"}, {"1e3", "13"},
        {"1e-3", "1-3"}, {"-1.5", "-1.5"}, {"P-1-2", "12"}, {"", ""},
        {"abc", ""},   {"1,5", "15"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanNumberText(c.text), c.clean) << c.text;
    EXPECT_EQ(StrToValue(CleanNumberText("L-5")), 5.0);
    EXPECT_EQ(StrToValue(CleanNumberText("1e3")), 13.0);
}

}  // namespace KESTRANE_UNITY_ID
