// The "Stations locations" dialog offscreen: typed, pasted and loaded coordinates go into the
// caller's stations; shared locations are red.

#include <gtest/gtest.h>

// The survey's headers before Qt's, whose "slots" keyword clashes with their names.
#include "survey/survey.h"

#include <QApplication>
#include <QClipboard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "io/ui/station_locations_dialog.h"
#include "../../../charts/tests/pipe_release.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

adata stations(int n)
{
    adata s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        s[std::size_t(i)].label = "p" + std::to_string(i + 1);
        s[std::size_t(i)].x = 100.0 * i;
        s[std::size_t(i)].y = 50;
        s[std::size_t(i)].z = 10;
        s[std::size_t(i)].active = i % 2 == 0;
    }
    return s;
}

QString cell(const StationLocationsDialog &d, int row, int column)
{
    return d.table->item(row, column)->text();
}

bool red(const StationLocationsDialog &d, int row)
{
    return d.table->item(row, 1)->foreground().color() == Qt::red;
}

TEST(StationLocationsDialog, FillsTheTableAndTakesOnlyNumbers)
{
    adata st = stations(3);
    StationLocationsDialog d;
    d.setStations(&st);
    ASSERT_EQ(d.table->rowCount(), 3);
    EXPECT_EQ(d.table->horizontalHeaderItem(4)->text(), QStringLiteral("v"));
    EXPECT_EQ(cell(d, 1, 0), QStringLiteral("p2"));
    EXPECT_EQ(cell(d, 1, 1), QStringLiteral("100"));
    EXPECT_FALSE(d.table->item(1, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(d.table->item(0, 4)->checkState(), Qt::Checked);

    d.table->item(1, 1)->setText(QStringLiteral("123,5"));
    EXPECT_EQ(st[1].x, 123.5);
    d.table->item(1, 3)->setText(QStringLiteral("high"));
    EXPECT_EQ(st[1].z, 10);
    EXPECT_EQ(cell(d, 1, 3), QStringLiteral("10")); // refused: the value again
    d.table->item(1, 4)->setCheckState(Qt::Checked);
    EXPECT_TRUE(st[1].active);
    d.table->item(0, 4)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(st[0].active);
}

TEST(StationLocationsDialog, SharedLocationsAreRed)
{
    adata st = stations(3);
    StationLocationsDialog d;
    d.setStations(&st);
    EXPECT_FALSE(red(d, 0));
    d.table->item(2, 1)->setText(QStringLiteral("0")); // station 3 onto station 1
    EXPECT_TRUE(red(d, 0));
    EXPECT_TRUE(red(d, 2));
    EXPECT_FALSE(red(d, 1));
    EXPECT_TRUE(d.sharedLocation(2));
    d.table->item(0, 1)->setText(QStringLiteral("1"));
    EXPECT_FALSE(red(d, 0));
    EXPECT_FALSE(red(d, 2));
}

TEST(StationLocationsDialog, CopyAndPasteNeverAddRows)
{
    adata st = stations(10);
    StationLocationsDialog d;
    d.setStations(&st);
    d.table->setFocus();
    d.table->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 2), true);
    QTest::keyClick(d.table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("100\t50\n200\t50\n"));

    // Twenty rows pasted from the first X cell: ten rows are filled, none added.
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("%1\t%2\tz\tjunk\textra\r\n").arg(1000 + i).arg(2000 + i);
    QApplication::clipboard()->setText(text);
    d.table->setCurrentCell(0, 1);
    QTest::keyClick(d.table, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.table->rowCount(), 10);
    EXPECT_EQ(d.table->columnCount(), 5);
    EXPECT_EQ(st.size(), 10u);
    EXPECT_EQ(st[9].x, 1009);
    EXPECT_EQ(st[9].y, 2009);
    EXPECT_EQ(st[0].z, kMissing); // "z" is no number
    EXPECT_EQ(cell(d, 3, 4), QString()); // the check column's pasted text is dropped
    EXPECT_EQ(d.table->item(2, 4)->checkState(), Qt::Checked);
}

TEST(StationLocationsDialog, CoordinatesFromATextFile)
{
    adata st = stations(12);
    st[0].label = std::string("P1");
    st[11].label = std::string("p12");
    st[5].label = std::string("101");
    StationLocationsDialog d;
    d.setStations(&st);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("coords.txt"));
    {
        std::ofstream f(path.toStdString(), std::ios::binary);
        f << "p12 5123.5 7130.0 104.2\r\n101 5000 6000\nP1 7.25\n";
    }
    d.chooseFile = [&] { return path; };
    QTest::mouseClick(d.loadButton, Qt::LeftButton);
    EXPECT_EQ(st[11].x, 5123.5);
    EXPECT_EQ(st[11].y, 7130.0);
    EXPECT_EQ(st[11].z, 104.2);
    EXPECT_EQ(st[0].x, 0); // p1 keeps its place: one number changes nothing
    EXPECT_EQ(st[5].x, 5000);
    EXPECT_EQ(st[5].y, 6000);
    EXPECT_EQ(cell(d, 11, 1), QStringLiteral("5123.50")); // one decimal, relative
    EXPECT_EQ(cell(d, 11, 3), QStringLiteral("104.20"));
    EXPECT_FALSE(d.loadCoordinatesFile(dir.filePath(QStringLiteral("missing.txt"))));
    // A pipe is refused at once: a reader that waited for a writer, let in after a second,
    // would read an empty file and succeed.
    const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    bool refused = false;
    test::RunLettingWaitingPipesGo([&] { refused = !d.loadCoordinatesFile(pipe); },
                                   {pipe.toStdString()});
    EXPECT_TRUE(refused);
}

}  // namespace KESTRANE_UNITY_ID
