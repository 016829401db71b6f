/*
 * Drives the curve import and settings dialogs through their widgets and checks the plain data
 * they hand back. In the import tests, text goes in through LoadText, header-cell choices and the
 * start row shape the table, and BuildCurves turns the result into curves. The settings test sends
 * a CurveSettings in, edits some widgets and reads the struct back. Each test builds its own
 * dialog, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "boreholes/ui/curve_dialogs.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Loaded below two header rows, these six lines become grid rows 2 to 7, with the three data lines
// in rows 5, 6 and 7.
const char *kLas = "~W\r\n NULL. -999.25\r\n~A DEPT GR RES\r\n100 50 10\r\n110 -999.25 20\r\n"
                   "120 60 30\r\n";

// The cell must already hold an item and be laid out in view, since the click lands at the centre
// of its rectangle.
void clickCell(QTableWidget *grid, int row, int column)
{
    const QRect r = grid->visualItemRect(grid->item(row, column));
    // visualItemRect gives viewport coordinates, and item views take their mouse events there, so
    // the click goes to the viewport, not the grid.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

TEST(CurveImportDialog, RolesUnitsAndRowsPickedByTheUser)
{
    CurveImportDialog d;
    EXPECT_EQ(d.windowTitle(), "Export text data");
    d.LoadText(kLas);
    QTableWidget *grid = d.grid();
    ASSERT_EQ(grid->rowCount(), 2 + 6);
    ASSERT_EQ(grid->columnCount(), 5); // "~A DEPT GR RES" has four words
    EXPECT_EQ(grid->item(0, 0)->text(), "Type");
    EXPECT_EQ(grid->item(5, 0)->background().color(), QColor(Qt::green)); // after "~A"
    EXPECT_EQ(grid->item(7, 0)->background().color(), QColor(Qt::red));
    // A role chosen in a header cell sets its unit cell.
    d.roleBox(1)->setCurrentText("Z");
    EXPECT_EQ(d.unitBox(1)->currentText(), "m");
    EXPECT_TRUE(d.unitBox(1)->isEnabled());
    d.unitBox(1)->setCurrentText("ft");
    d.roleBox(2)->setCurrentText("par1");
    d.roleBox(3)->setCurrentText("par2");
    d.unitBox(3)->setCurrentText("log");
    EXPECT_FALSE(d.unitBox(2)->currentText().isEmpty());
    // Dropping the role disables its unit cell; par1 is then set again because two curves are
    // expected below.
    d.roleBox(2)->setCurrentText("None");
    EXPECT_FALSE(d.unitBox(2)->isEnabled());
    d.roleBox(2)->setCurrentText("par1");

    // The start row picked by a click on a data row and "Start".
    clickCell(grid, 6, 1);
    QTest::mouseClick(d.startButton, Qt::LeftButton);
    EXPECT_EQ(d.table().startRow, 6);
    EXPECT_EQ(grid->item(6, 2)->background().color(), QColor(Qt::green));
    clickCell(grid, 0, 1);
    QTest::mouseClick(d.startButton, Qt::LeftButton); // a header row is no start
    EXPECT_EQ(d.table().startRow, 6);
    const auto curves = d.BuildCurves(-999.25, LengthUnit::Metres);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_TRUE(curves[1].logscale);
    ASSERT_EQ(curves[0].samples.size(), 1u); // rows 6 and 7, the null value skipped
    // Row 6 has -999.25 in this column, leaving row 7: 120 ft * 0.3048 = 36.576 m.
    EXPECT_DOUBLE_EQ(curves[0].samples[0].re, 120 * 0.3048);
    // par2 has no null value, so both rows from the start row on give a sample.
    ASSERT_EQ(curves[1].samples.size(), 2u);

    bool accepted = false;
    QObject::connect(&d, &QDialog::accepted, [&accepted] { accepted = true; });
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    EXPECT_TRUE(accepted);
}

TEST(CurveImportDialog, AFileWithoutNumbersLeavesTheTableEmpty)
{
    CurveImportDialog d;
    d.LoadText("only words\n");
    // Just the two header rows remain.
    EXPECT_EQ(d.grid()->rowCount(), 2);
    EXPECT_EQ(d.grid()->columnCount(), 3);
    EXPECT_EQ(d.roleBox(1), nullptr);
    EXPECT_TRUE(d.BuildCurves(kMissing, LengthUnit::Metres).empty());
}

TEST(CurveSettingsDialog, ShowsAndReturnsTheSettings)
{
    CurveSettingsDialog d;
    EXPECT_EQ(d.windowTitle(), "Settings");
    CurveSettings s;
    s.logscale = true;
    s.norming = 1;
    s.dataindex = 2;
    s.color = 0xFF0000;
    s.caption = "well.1";
    d.setSettings(s);
    EXPECT_EQ(d.normingBox->currentText(), "common limits/med");
    d.normingBox->setCurrentIndex(2);
    // The box starts checked from s.logscale, so one click clears it.
    QTest::mouseClick(d.logBox, Qt::LeftButton);
    d.titleEdit->setText("GR");
    d.depthUnitBox->setCurrentText("ft");
    bool accepted = false;
    QObject::connect(&d, &QDialog::accepted, [&accepted] { accepted = true; });
    QTest::mouseClick(d.closeButton, Qt::LeftButton);
    EXPECT_TRUE(accepted);
    const CurveSettings got = d.settings();
    EXPECT_FALSE(got.logscale);
    EXPECT_EQ(got.norming, 2);
    // No widget was touched for dataindex or color, so both must come through unchanged.
    EXPECT_EQ(got.dataindex, 2);
    EXPECT_EQ(got.color, 0xFF0000);
    EXPECT_EQ(got.caption, "GR");
    EXPECT_EQ(got.depthUnit, "ft");
    d.setDepthUnitsEnabled(false);
    EXPECT_FALSE(d.depthUnitBox->isEnabled());
    // With the units disabled, settings() reports "m" even though "ft" was picked earlier.
    EXPECT_EQ(d.settings().depthUnit, "m");
}

}  // namespace KESTRANE_UNITY_ID
