// The topography windows offscreen: "Coordinates" tags a file's columns through its drop-downs
// and closes only when altitudes could be assigned; the "Topography editor" takes numbers only
// and never grows by a paste.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#include "io/ui/topography_dialogs.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Binary mode keeps the line ends as written. The temporary stream closes at the end of its
// statement, so the file is complete before a dialog reads it.
QString writeFile(const QTemporaryDir &dir, const char *name, const std::string &text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    return path;
}

// setCurrentIndex alone does not emit activated, which Qt keeps for the user's own choice, so the
// helper emits it. A failed ASSERT here leaves only the helper; the test goes on.
void choose(TopographyCoordinatesDialog &d, int column, const QString &role)
{
    auto *box = qobject_cast<QComboBox *>(d.table->cellWidget(0, column));
    ASSERT_NE(box, nullptr);
    const int index = box->findText(role);
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

TEST(CoordinatesDialog, TaggedColumnsInsertTheTopography)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, "topo.txt", "pos alt\n0 100\n10 104\n20,1 103\n");
    TopographyCoordinatesDialog d;
    d.importmode = true;
    // The points stand at 0, 10, 20 and 40 without altitudes. The file ends at 20,1, so the last
    // point lies beyond its data.
    d.topopoints = {{kMissing, 0, kMissing}, {kMissing, 10, kMissing}, {kMissing, 20, kMissing},
                    {kMissing, 40, kMissing}};
    ASSERT_TRUE(d.readlnf(file).has_value());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Coordinates"));
    EXPECT_EQ(d.table->item(0, 1)->text(), QStringLiteral("None"));
    // The heading line takes no data row: "0 100" is row 1, "10 104" row 2 and "20,1 103" row 3.
    EXPECT_EQ(d.table->item(3, 3)->text(), QStringLiteral("20,1"));
    // Three numbering columns come before the file's two, which are therefore columns 3 and 4.
    EXPECT_EQ(d.table->columnCount(), 5);
    // Numbering columns are not edited.
    EXPECT_FALSE(d.table->item(1, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(d.table->item(1, 3)->flags() & Qt::ItemIsEditable);

    // open() returns at once, unlike exec(), so the test can go on clicking.
    d.open();
    QTest::mouseClick(d.insertButton, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible()) << "without an \"Alt\" column nothing is assigned";
    choose(d, 3, QStringLiteral("X"));
    choose(d, 4, QStringLiteral("Alt"));
    // The choice must reach the grid behind the table, not just the drop-down.
    EXPECT_EQ(d.grid().at(0, 4), "Alt");
    // A data cell typed over is what the assignment reads.
    d.table->item(2, 4)->setText(QStringLiteral("105"));
    QTest::mouseClick(d.insertButton, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    // Altitudes are filled into the existing points; none is added.
    ASSERT_EQ(d.topopoints.size(), 4u);
    EXPECT_EQ(d.topopoints[1].altitude, 105);
    EXPECT_EQ(d.topopoints[2].altitude, 103); // 20.1 within 1 % of 20
    EXPECT_EQ(d.topopoints[3].altitude, 103); // clamped beyond the last known
}

TEST(CoordinatesDialog, TwoUsableRowsKeepTheDialogOpen)
{
    QTemporaryDir dir;
    // The "*" gives no altitude, so only two of the three rows can be used, too few for the dialog
    // to accept.
    const QString file = writeFile(dir, "few.txt", "0 100\n10 104\n20 *\n");
    TopographyCoordinatesDialog d;
    d.importmode = true;
    d.topopoints = {{kMissing, 0, kMissing}, {kMissing, 50, kMissing}};
    ASSERT_TRUE(d.readlnf(file).has_value());
    choose(d, 3, QStringLiteral("newX"));
    choose(d, 4, QStringLiteral("Alt"));
    d.open();
    QTest::mouseClick(d.insertButton, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    // The refusal comes before the points are touched: still two of them and no replacement
    // flagged.
    EXPECT_FALSE(d.replaced);
    EXPECT_EQ(d.topopoints.size(), 2u);
    d.reject();
    EXPECT_FALSE(d.readlnf(dir.filePath(QStringLiteral("none.txt"))).has_value());
}

TEST(TopographyEditor, OnlyNumbersAndPastesNeverAddRows)
{
    TopographyEditor d;
    arofdoubleM positions, heights;
    // Positions run from 0 to 90 and heights from 100.25 to 109.25. Quarters are exact in binary,
    // so plain equality works.
    for (int k = 0; k < 10; ++k) {
        positions.push_back(k * 10.0);
        heights.push_back(100.25 + k);
    }
    d.setRows(positions, heights);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Topography editor"));
    EXPECT_EQ(d.table->horizontalHeaderItem(2)->text(), QStringLiteral("Altitude"));
    EXPECT_EQ(d.table->item(0, 2)->text(), QStringLiteral("100.25"));
    EXPECT_FALSE(d.table->item(0, 1)->flags() & Qt::ItemIsEditable);

    d.table->item(1, 2)->setText(QStringLiteral("abc"));
    // The refused text gives way to the former value, whereas "7,5" below is taken with its comma
    // as the decimal mark.
    EXPECT_EQ(d.table->item(1, 2)->text(), QStringLiteral("101.25"));
    d.table->item(1, 2)->setText(QStringLiteral("7,5"));
    EXPECT_EQ(d.altitudes()[1], 7.5);

    QStringList twenty;
    for (int k = 0; k < 20; ++k)
        twenty << QString::number(500 + k);
    // Twenty lines with a final line end. Pasted from row 0, they fill the ten rows with 500 to
    // 509 and the rest is dropped.
    QApplication::clipboard()->setText(twenty.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Not in the "Altitude" column: nothing is pasted.
    d.table->setCurrentCell(0, 1);
    QTest::keyClick(d.table, Qt::Key_V, Qt::ControlModifier);
    // The first height is unchanged, although the clipboard held numbers.
    EXPECT_EQ(d.altitudes()[0], 100.25);
    d.table->setCurrentCell(0, 2);
    QTest::keyClick(d.table, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.table->rowCount(), 10);
    const arofdoubleM got = d.altitudes();
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(got[std::size_t(k)], 500 + k);

    // Two rows by two columns, the position and the pasted altitude: cells are joined by tabs and
    // each row ends with a line end.
    d.table->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 2), true);
    QTest::keyClick(d.table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0\t500\n10\t501\n"));
}

}  // namespace KESTRANE_UNITY_ID
