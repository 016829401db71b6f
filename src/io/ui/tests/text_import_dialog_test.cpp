// The "Import text data" dialog offscreen: a table loads into the grid, roles are chosen in the
// drop-down lists of row 0, the units follow, "Start" and "End" mark rows, and the tagged rows
// give the data file's text.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <fstream>

#include "io/ui/text_import_dialog.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

QString cell(const TextImportDialog &d, int row, int column)
{
    return d.grid->model()->index(row, column).data().toString();
}

// Opens the cell's drop-down list as a click would and chooses `text` in it.
void choose(TextImportDialog &d, int row, int column, const QString &text)
{
    QTableView &grid = *d.grid;
    const QModelIndex index = grid.model()->index(row, column);
    grid.setCurrentIndex(index);
    grid.edit(index);
    auto *box = grid.viewport()->findChild<QComboBox *>();
    ASSERT_NE(box, nullptr) << row << " " << column;
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
    // The closed editor goes now, so that the next choice finds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TextImportDialog, TagsColumnsAndWritesTheChosenRows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("table.txt"));
    std::ofstream(file.toStdString()) << "dist\tgrav\tnote\n0\t1.5\ta\n10\t2.5\tb\n20\t3.5\tc\n";
    TextImportDialog d;
    ASSERT_TRUE(d.LoadTextFile(file));
    EXPECT_EQ(d.grid->model()->rowCount(), 6);
    EXPECT_EQ(d.grid->model()->columnCount(), 4);
    EXPECT_EQ(cell(d, 0, 0), "Type");
    EXPECT_EQ(cell(d, 1, 0), "Units");
    EXPECT_EQ(cell(d, 2, 0), "1");
    EXPECT_EQ(cell(d, 0, 1), "None");
    EXPECT_EQ(cell(d, 3, 2), "1.5");
    // Data cells and the units of "None" cannot be edited.
    EXPECT_FALSE(d.grid->model()->flags(d.grid->model()->index(3, 1))
                 & Qt::ItemIsEditable);
    EXPECT_FALSE(d.grid->model()->flags(d.grid->model()->index(1, 1))
                 & Qt::ItemIsEditable);

    choose(d, 0, 1, QStringLiteral("ProfPos"));
    EXPECT_EQ(cell(d, 1, 1), "m");
    choose(d, 1, 1, QStringLiteral("km"));
    EXPECT_EQ(cell(d, 1, 1), "km");
    choose(d, 0, 2, QStringLiteral("Grav"));
    EXPECT_EQ(cell(d, 1, 2), "mGal");

    // Rows 3 to 4 (the second and third data rows).
    d.grid->setCurrentIndex(d.grid->model()->index(4, 1));
    QTest::mouseClick(d.startButton, Qt::LeftButton);
    d.grid->setCurrentIndex(d.grid->model()->index(5, 1));
    QTest::mouseClick(d.endButton, Qt::LeftButton);
    EXPECT_EQ(d.table().startrow, 4);
    EXPECT_EQ(d.table().endrow, 5);
    EXPECT_EQ(d.grid->model()->index(4, 2).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(Qt::green));
    // "Start" on the unit row changes nothing.
    d.grid->setCurrentIndex(d.grid->model()->index(1, 1));
    QTest::mouseClick(d.startButton, Qt::LeftButton);
    EXPECT_EQ(d.table().startrow, 4);

    int zone = 30;
    const auto text = d.WriteImportedData(zone);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "prpos grav \r\n10000 2.5 \r\n20000 3.5 \r\n");
    d.readEverySpin->setValue(2);
    EXPECT_EQ(*d.WriteImportedData(zone), "prpos grav \r\n10000 2.5 \r\n");

    // A click on a data row selects the row; on the role row one cell.
    d.show();
    QTableView &grid = *d.grid;
    const auto click = [&](int row, int column) {
        const QRect r = grid.visualRect(grid.model()->index(row, column));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    };
    click(3, 1);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(3, {}));
    click(0, 2);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectItems);

    QTest::mouseClick(d.okButton, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(TextImportDialog, AFileThatCannotBeReadLeavesTheGrid)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.csv"));
    std::ofstream(file.toStdString()) << "1,2\n3,4\n";
    TextImportDialog d;
    ASSERT_TRUE(d.LoadTextFile(file));
    const QString broken = dir.filePath(QStringLiteral("broken.xlsx"));
    std::ofstream(broken.toStdString()) << "PK\x03\x04 not really";
    const auto loaded = d.LoadSpreadsheet(broken);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().message.find("broken.xlsx"), std::string::npos);
    EXPECT_FALSE(d.LoadTextFile(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_EQ(d.grid->model()->rowCount(), 4);
    EXPECT_EQ(cell(d, 3, 2), "4");
}

TEST(TextImportDialog, XlsWorkbookFillsTheGridAndADamagedOneLeavesIt)
{
    const std::string fixture = KESTRANE_TEST_DATA "/text_import/survey.xls";
    TextImportDialog d;
    ASSERT_TRUE(d.LoadSpreadsheet(QString::fromStdString(fixture)));
    // Eight rows of the first sheet under the role and unit rows, six columns beside the numbers.
    EXPECT_EQ(d.grid->model()->rowCount(), 10);
    EXPECT_EQ(d.grid->model()->columnCount(), 7);
    EXPECT_EQ(cell(d, 0, 6), "None");
    EXPECT_EQ(cell(d, 2, 0), "1");
    EXPECT_EQ(cell(d, 2, 1), "Line");
    EXPECT_EQ(cell(d, 4, 3), "-0.75");
    EXPECT_EQ(cell(d, 9, 2), "123456789012");

    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("cut.xls"));
    std::ifstream in(fixture, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(cut.toStdString(), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const auto loaded = d.LoadSpreadsheet(cut);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().message.find("cut.xls"), std::string::npos);
    EXPECT_EQ(d.grid->model()->rowCount(), 10);
    EXPECT_EQ(cell(d, 2, 1), "Line");
}

}  // namespace KESTRANE_UNITY_ID
