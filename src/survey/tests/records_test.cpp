#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "survey/survey.h"
#include "survey/survey_lines.h"

using namespace kestrane;

TEST(SurveyRecords, NewRecordsHoldTheDocumentedDefaults)
{
    const arofdoubleM settings = NewLineSettings();
    ASSERT_EQ(settings.size(), 15u);
    for (const double v : settings)
        EXPECT_EQ(v, kMissing);

    const econrec block;
    ASSERT_EQ(block.settings.size(), 16u);
    for (const double v : block.settings)
        EXPECT_EQ(v, kMissing);
    EXPECT_EQ(block.linenumber, -999.19);

    const obs p;
    EXPECT_EQ(p.gravweight, 1.0);
    EXPECT_EQ(p.magweight, 1.0);
    EXPECT_EQ(p.gravbase, 1.0);
    EXPECT_EQ(p.magbase, 1.0);
    EXPECT_EQ(p.rowkind, 0);
    for (const double d : p.deriv)
        EXPECT_EQ(d, 0.0);

    const survey s;
    EXPECT_EQ(s.maxz, -1e19);
    EXPECT_TRUE(s.lines.empty());
    EXPECT_TRUE(tlinesd{}.linesettings.empty()) << "profile lines have no settings until made";
}

TEST(SurveyRecords, ComponentCodes)
{
    struct Case {
        int code;
        bool notGradient;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, true}, {-1, true}};
    for (const auto &c : cases)
        EXPECT_EQ(IsNotGradient(c.code), c.notGradient) << c.code;
    EXPECT_EQ(kGravityComponentTexts[kCompGrx], "Grx");
    EXPECT_EQ(kMagneticComponentTexts[kCompTz], "Tz");
}

TEST(SurveyRecords, CopiesAreIndependent)
{
    survey s;
    tlinesd line;
    line.cellvalues[0] = {{1.0, 2.0}};
    line.polygons = {{Polygon{{0, 1, 2}, {}}}};
    line.nodes = {tnode{1.0, 2.0}};
    line.layers.resize(1);
    line.layers[0].params[3] = {100.0};
    line.buffers.resize(1);
    line.buffers[0].layers = line.layers;
    line.boreholes.resize(1);
    line.boreholes[0].thicknesses = {5.0};
    line.srtdata.resize(1);
    line.srtdata[0].receiverx = {10.0};
    s.lines.push_back(line);
    s.allpoints.resize(2);

    survey copy = s;
    ASSERT_EQ(copy, s);
    tlinesd &c = copy.lines[0];
    c.cellvalues[0][0][1] = 9.0;
    c.polygons[0][0].nodes.push_back(3);
    c.nodes[0].x = 7.0;
    c.layers[0].params[3][0] = 1.0;
    c.buffers[0].layers.clear();
    c.boreholes[0].thicknesses[0] = 6.0;
    c.srtdata[0].receiverx[0] = 11.0;
    copy.allpoints[1].grav = 3.0;

    const tlinesd &o = s.lines[0];
    EXPECT_EQ(o.cellvalues[0][0][1], 2.0);
    EXPECT_EQ(o.polygons[0][0].nodes.size(), 3u);
    EXPECT_EQ(o.nodes[0].x, 1.0);
    EXPECT_EQ(o.layers[0].params[3][0], 100.0);
    EXPECT_EQ(o.buffers[0].layers.size(), 1u);
    EXPECT_EQ(o.boreholes[0].thicknesses[0], 5.0);
    EXPECT_EQ(o.srtdata[0].receiverx[0], 10.0);
    EXPECT_EQ(s.allpoints[1].grav, 0.0);
}

TEST(SurveyRecords, CopyLayersIsDeep)
{
    alayers source(2);
    source[0].nodecount = 2;
    source[0].params[0] = {2.6, 2.7};
    source[0].paramfixed[0] = {false, true};
    source[0].paramlimits[0] = {2.0, 3.0};
    source[1].boundary = {{0, 10}, {100, 12}};
    source[1].boundaryfixed = {true, false};
    source[1].nominalthickness = 45.0;
    source[1].thicknesslimits = {5, 20};
    alayers copy;
    CopyLayers(source, copy);
    EXPECT_EQ(copy, source);
    copy[0].params[0][1] = 1.0;
    copy[1].boundary[0].im = 0.0;
    EXPECT_EQ(source[0].params[0][1], 2.7);
    EXPECT_EQ(source[1].boundary[0].im, 10.0);
}

// The derivatives, station name and spare values live in blocks of their own: a copy must own
// its own block, and reading must not make one.
TEST(SurveyRecords, RarelySetValuesKeepValueSemantics)
{
    obs a;
    const obs &reading = a;
    EXPECT_EQ(reading.deriv[3], 0.0);
    EXPECT_TRUE(a.label.empty());
    EXPECT_EQ(a, obs{}) << "reading made no difference";

    a.deriv[3] = 2.5;
    a.label = "ПК 7";
    obs b = a;
    b.deriv[3] = -1.0;
    b.label = "st 8";
    EXPECT_EQ(a.deriv[3], 2.5) << "the copy has a block of its own";
    EXPECT_EQ(a.label, "ПК 7");
    EXPECT_EQ(b.label, "st 8");
    EXPECT_NE(a, b);
    b = a;
    EXPECT_EQ(a, b);

    // A block of zeros equals no block; an empty name is no name.
    obs zeros;
    zeros.deriv.fill(0.0);
    zeros.label = std::string();
    EXPECT_EQ(zeros, obs{});
    EXPECT_TRUE(zeros.label.empty());

    EXPECT_EQ((poi3d{1, 2, 3, {7, 8}}).spare[1], 8.0);
    EXPECT_EQ((poi3d{1, 2, 3, {7, 8}}).spare[2], 0.0);
    EXPECT_EQ((poi3d{1, 2, 3, {0, 0, 0}}), (poi3d{1, 2, 3, {}}));
}

// Derivatives all missing (every station after an open) share one block between records: a
// write to one record, a copy or a move must never show in another.
TEST(SurveyRecords, MissingDerivativesStayPerRecord)
{
    obs a;
    a.deriv.fill(kMissing);
    obs b = a;
    obs line[2] = {a, a};
    b.deriv[2] = 1.5;
    line[1].deriv[6] = -2.0;
    for (const double d : a.deriv)
        EXPECT_EQ(d, kMissing);
    EXPECT_EQ(line[0], a);
    EXPECT_EQ(b.deriv[2], 1.5);
    EXPECT_EQ(b.deriv[0], kMissing) << "the record's own block starts from the missing values";
    EXPECT_EQ(line[1].deriv[6], -2.0);
    EXPECT_EQ(line[1].deriv[5], kMissing);

    // A block of its own that is filled with the missing value again equals a shared one.
    obs c;
    c.deriv[1] = 4.0;
    c.deriv.fill(kMissing);
    EXPECT_EQ(c, a);
    c.deriv.fill(0.0);
    EXPECT_EQ(c, obs{});

    obs moved = std::move(b);
    EXPECT_EQ(moved.deriv[2], 1.5);
    a = moved;
    a.deriv[2] = 7.0;
    EXPECT_EQ(moved.deriv[2], 1.5);
    b = a; // a moved-from record takes a value again
    EXPECT_EQ(b.deriv[2], 7.0);
    a = line[0];
    EXPECT_EQ(a.deriv[2], kMissing);
}

// Rows across the blocks of the table: appended, dropped, reordered and compared as rows.
TEST(PointTableRows, RowsAcrossBlocksStayInPlace)
{
    constexpr std::size_t kRows = 40000; // over two blocks of rows
    PointTable table;
    for (std::size_t i = 0; i < kRows; ++i) {
        const PointTable::Row row = table.appendRow();
        EXPECT_TRUE(isMissing(row[ptcol::x]));
        row[ptcol::line] = static_cast<double>(i % 3);
        row[ptcol::x] = static_cast<double>(i);
    }
    ASSERT_EQ(table.size(), kRows);
    EXPECT_TRUE(table.hasColumn(ptcol::x));
    EXPECT_FALSE(table.hasColumn(ptcol::y));
    for (std::size_t i = 0; i < kRows; i += 997)
        EXPECT_EQ(table[i][ptcol::x], static_cast<double>(i));

    // Dropping the last rows empties a block; the table reads as if it never had them.
    PointTable shorter;
    for (std::size_t i = 0; i < 16384; ++i)
        shorter.push_back(arofdoubleM{static_cast<double>(i % 3), kMissing, static_cast<double>(i)});
    PointTable longer = shorter;
    longer.appendRow();
    longer.pop_back();
    EXPECT_EQ(longer, shorter);
    EXPECT_NE(table, shorter);

    std::vector<std::size_t> reversed(kRows);
    for (std::size_t i = 0; i < kRows; ++i)
        reversed[i] = kRows - 1 - i;
    table.reorder(reversed);
    EXPECT_EQ(table[0][ptcol::x], static_cast<double>(kRows - 1));
    EXPECT_EQ(table[kRows - 1][ptcol::x], 0.0);
    EXPECT_EQ(table[20000][ptcol::line], static_cast<double>((kRows - 1 - 20000) % 3));
}

// A table told to expect few rows starts small and still takes any number: its first block
// grows to a whole one, and the rows beyond lie in whole blocks, every row where it was put.
TEST(PointTableRows, AFirstBlockMadeSmallGrowsAndKeepsItsRows)
{
    constexpr std::size_t kWhole = 16384 * kPointTableColumns * sizeof(double);
    PointTable table;
    table.expectRows(3);
    table.appendRow()[ptcol::x] = 0.0;
    EXPECT_EQ(table.reservedBytes(), 3 * kPointTableColumns * sizeof(double));
    constexpr std::size_t kRows = 40000;
    for (std::size_t i = 1; i < kRows; ++i)
        table.appendRow()[ptcol::x] = static_cast<double>(i);
    for (std::size_t i = 0; i < kRows; i += 331)
        EXPECT_EQ(table[i][ptcol::x], static_cast<double>(i)) << i;
    EXPECT_EQ(table[kRows - 1][ptcol::x], static_cast<double>(kRows - 1));
    EXPECT_EQ(table.reservedBytes(), 3 * kWhole);
    // A default table keeps its whole first block.
    PointTable whole;
    whole.appendRow();
    EXPECT_EQ(whole.reservedBytes(), kWhole);
}

// The line builder gives the table back block by block and leaves it empty; the points are the
// rows, in order, past the blocks.
TEST(PointTableRows, TheLineBuilderUsesTheTableUp)
{
    constexpr std::size_t kRows = 20000;
    ModuleState st;
    for (std::size_t i = 0; i < kRows; ++i) {
        const PointTable::Row row = st.pointtable.appendRow();
        row[ptcol::line] = 1.0;
        row[ptcol::position] = 10.0 * static_cast<double>(i);
        row[ptcol::grav] = 0.001 * static_cast<double>(i % 100);
        row[ptcol::gravweight] = row[ptcol::magweight] = 1.0;
        row[ptcol::gravbase] = row[ptcol::magbase] = 1.0;
        row[ptcol::gravheight] = row[ptcol::magheight] = 0.0;
        row[ptcol::gravcomp] = row[ptcol::magcomp] = 0.0;
        row[ptcol::gravheighttype] = row[ptcol::magheighttype] = 0.0;
    }
    survey s;
    BuildSurveyLines(kReplaceLines, s, st);
    EXPECT_TRUE(st.pointtable.empty());
    ASSERT_EQ(s.allpoints.size(), kRows);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].pointindex.size(), kRows);
    for (const std::size_t i : {std::size_t(0), std::size_t(16383), std::size_t(16384), kRows - 1}) {
        EXPECT_EQ(s.allpoints[i].position, 10.0 * static_cast<double>(i)) << i;
        EXPECT_EQ(s.allpoints[i].gravread, 0.001 * static_cast<double>(i % 100)) << i;
    }
}
