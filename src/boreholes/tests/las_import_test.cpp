/*
 * Checks how the text of a LAS or plain number file becomes curves: it is loaded into a table of
 * cells, roles such as Z and par1 are set on columns, and the rows from the start row to the end
 * row are turned into depth and value samples. A role or unit cell changed after loading decides
 * what the next build returns, so the order of the calls matters. Rows 0 and 1 hold types and
 * units, so line n of the text stands in row n + 1.
 */
#include <gtest/gtest.h>

#include "boreholes/las_import.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

const char *kLas = "~Version information\r\n"
                   " VERS.   2.0 :\r\n"
                   "~Well\r\n"
                   " NULL .   -999.25 : null value\r\n"
                   "~Curve\r\n"
                   " DEPT .ft : depth\r\n"
                   "~A DEPT GR RES\r\n"
                   "100 50 10\r\n"
                   "110 -999.25 20\r\n"
                   "120 60 -999.24\r\n";

TEST(LasImport, NullValueBeforeTheDataSection)
{
    EXPECT_EQ(LasNullValue(kLas), -999.25);
    // A null entry after ~A, or a text without a header, gives a missing value instead of a number
    // taken from the data.
    EXPECT_TRUE(isMissing(LasNullValue("~A\r\nnull -5\r\n")));
    EXPECT_TRUE(isMissing(LasNullValue("1 2\n3 4\n")));
}

TEST(LasImport, TwoCurvesFromRoles)
{
    ImportTable t = LoadImportTable(kLas);
    ASSERT_EQ(t.rowCount(), 2 + 10);
    EXPECT_EQ(t.cells[0][0], "Type");
    EXPECT_EQ(t.cells[1][0], "Units");
    EXPECT_EQ(t.cells[2][0], "1");
    // The ~A line is the seventh of ten, in row 8, so the data run from row 9 to row 11.
    EXPECT_EQ(t.startRow, 9); // the row after "~A"
    EXPECT_EQ(t.endRow, 11);
    SetColumnRole(t, 1, "Z");
    EXPECT_EQ(t.cells[1][1], "m");
    t.cells[1][1] = "ft";
    SetColumnRole(t, 2, "par1");
    SetColumnRole(t, 3, "par2");
    t.cells[1][3] = "log";
    const auto curves = BuildCurves(t, LasNullValue(kLas), -1, LengthUnit::Metres);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].role, "par1");
    EXPECT_FALSE(curves[0].logscale);
    EXPECT_TRUE(curves[1].logscale);
    // Null values (within 0.01) are skipped for their parameter only.
    ASSERT_EQ(curves[0].samples.size(), 2u);
    ASSERT_EQ(curves[1].samples.size(), 2u);
    // The row at 110 holds the null value for par1, so the second sample comes from 120 ft, or
    // 36.576 m.
    EXPECT_DOUBLE_EQ(curves[0].samples[1].re, 120 * 0.3048);
    EXPECT_EQ(curves[0].samples[1].im, 60.0);
    EXPECT_DOUBLE_EQ(curves[1].samples[1].re, 110 * 0.3048);
    EXPECT_EQ(ImportedCurveColor(0), 0x000000);
    EXPECT_EQ(ImportedCurveColor(1), 0xFF0000); // blue in Windows order
    // A role set back to None empties its unit cell.
    SetColumnRole(t, 3, "None");
    EXPECT_EQ(t.cells[1][3], "");
}

TEST(LasImport, NothingWithoutZOrParameters)
{
    ImportTable t = LoadImportTable(kLas);
    SetColumnRole(t, 2, "par1");
    SetColumnRole(t, 3, "par2");
    EXPECT_TRUE(BuildCurves(t, -999.25, -1, LengthUnit::Metres).empty());
    SetColumnRole(t, 2, "Z");
    SetColumnRole(t, 3, "None");
    EXPECT_TRUE(BuildCurves(t, -999.25, -1, LengthUnit::Metres).empty());
    // An end row above the start row gives empty curves.
    SetColumnRole(t, 3, "par1");
    t.endRow = 3;
    const auto curves = BuildCurves(t, -999.25, -1, LengthUnit::Metres);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_TRUE(curves[0].samples.empty());
}

TEST(LasImport, DepthUnitsGoToTheProgramsUnit)
{
    ImportTable t = LoadImportTable("-1 5\n2 -9999\n3 7\n");
    EXPECT_EQ(t.startRow, 2);
    SetColumnRole(t, 1, "Z");
    t.cells[1][1] = "km";
    SetColumnRole(t, 2, "par1");
    auto curves = BuildCurves(t, kMissing, -1, LengthUnit::Metres);
    // The -9999 row gives no sample even with kMissing as the null value, which leaves the depths
    // 1 km and 3 km.
    ASSERT_EQ(curves[0].samples.size(), 2u);
    EXPECT_EQ(curves[0].samples[0].re, 1000.0); // |Z|
    EXPECT_EQ(curves[0].samples[1].re, 3000.0);
    curves = BuildCurves(t, kMissing, -1, LengthUnit::Kilometres);
    EXPECT_EQ(curves[0].samples[1].re, 3.0);
    EXPECT_DOUBLE_EQ(DepthUnitFactor("ft", LengthUnit::Kilometres), 0.0003048);
}

TEST(LasImport, TablesOfOddFiles)
{
    // No number anywhere: the cleared table.
    ImportTable t = LoadImportTable("just words\nand more\n");
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.columnCount(), 3);
    EXPECT_EQ(t.cells[0][0], "N");
    // A wrapped LAS file: rows of different widths, all kept, the table as wide as the widest.
    t = LoadImportTable("~A\n100 1 2 3\n4 5\n110 1 2 3\n4 5\n");
    EXPECT_EQ(t.columnCount(), 5);
    SetColumnRole(t, 4, "Z");
    SetColumnRole(t, 1, "par1");
    // The two short rows have no cell in column 4 and so no depth; the two long ones give the
    // samples.
    EXPECT_EQ(BuildCurves(t, kMissing, -1, LengthUnit::Metres)[0].samples.size(), 2u);
    // Roles on columns that do not exist are ignored.
    SetColumnRole(t, 99, "Z");
    SetColumnRole(t, 0, "Z");
    EXPECT_EQ(t.cells[0][0], "Type");
}

TEST(LasImport, PlainTextNeedsFourRows)
{
    EXPECT_FALSE(TextCurveRows("1 2\n3 4\n5 6\n"));
    // The heading and the x line are passed over, which leaves four rows of numbers, and 7,5 is
    // read with a decimal comma.
    const auto rows = TextCurveRows("depth value\n1 2\n3 4\n5 6\nx\n7,5 8\n");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[3].re, 7.5);
}

}  // namespace KESTRANE_UNITY_ID
