// The small dialogs of the main window: "Infinite borders" and "Project information" from their
// menu items; the dialogs that other commands fill, show and read back ("Bouguer&Free air",
// "Stations positions", "Set rectangle") shown modally as those commands do; and the live
// preview rule of "Set minmax values".

#include "app/small_dialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "numerics/number_text.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

// Runs `handle` on the dialog of type D that `item` opens.
template<typename D> void run(QAction *item, std::function<void(D &)> handle)
{
    // The watch is set up before the trigger because the dialog is answered while trigger() is
    // still running. For the same reason `handle` has to close the dialog itself.
    kestrane::test::DialogWatch<D> watch(std::move(handle));
    item->trigger();
    // Without this count, an item that opened nothing would skip the expectations inside `handle`
    // and the test would still pass.
    EXPECT_EQ(watch.shown, 1);
}

// The main window with the example data open. A failed load is only recorded, so the test body
// still runs after it.
struct Window {
    kestrane::test::TestMainWindow window;
    Window() { EXPECT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string()))); }
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    // The horizontal setting of the active line, read afresh on each call. It indexes `lines` by
    // `activeline`, so a data file with lines must be open.
    double entry17() const
    {
        const survey &s = window->state().survdata;
        return s.lines[std::size_t(s.activeline)].linesettings[kSetHorizontalInfinity];
    }
};

// All rows run on one window, so each row starts from the values the row before it left. Closing
// with reject() stores the fields just as the Close button does; it is not a cancel.
TEST(SmallDialogs, InfiniteNodesAppliedHoweverClosed)
{
    Window w;
    struct Case {
        const char *horizontal;
        int percent;
        bool mode;
        bool close; // Close button, else the window's close (reject)
        // Expected in entry17() afterwards: the number typed, or kMissing when the text is "*" or
        // no number.
        double stored;
        const char *caption;
    };
    // The last two rows differ in the mode and in how the dialog is closed. With the mode off,
    // 2500 is still stored but the caption drops it, so the caption alone does not tell what is
    // stored.
    const Case cases[] = {
        {"*", 25, true, true, kMissing, "Infinite borders, auto"},
        {"abc", 30, true, false, kMissing, "Infinite borders, auto"},
        {"2500", 10, true, true, 2500, "Infinite borders, 2500"},
        {"2500", 10, false, false, 2500, "Infinite borders"},
    };
    for (const Case &c : cases) {
        run<InfiniteNodesDialog>(w.action("Infiniteborders1"), [&](InfiniteNodesDialog &d) {
            d.horizontalEdit->setText(QString::fromLatin1(c.horizontal));
            d.verticalSpin->setValue(c.percent);
            d.infiniteModeCheck->setChecked(c.mode);
            if (c.close)
                QTest::mouseClick(d.closeButton, Qt::LeftButton);
            else
                d.reject();
        });
        // Compared with ==, which works for the missing rows because kMissing equals itself, as a
        // NaN would not.
        EXPECT_EQ(w.entry17(), c.stored) << c.horizontal;
        // The spin box holds whole percent and the state a fraction: 25 is stored as 0.25.
        EXPECT_EQ(w->state().vertinfinity, c.percent / 100.0);
        EXPECT_EQ(w->state().survdata.infinitenodes, c.mode);
        // Stands in for opening the menu, so that whatever refreshes its items on this signal has
        // run before the check mark and caption are read.
        Q_EMIT w->views().menus->menu("Model1")->aboutToShow();
        EXPECT_EQ(w.action("Infiniteborders1")->isChecked(), c.mode);
        EXPECT_EQ(w.action("Infiniteborders1")->text(), QString::fromLatin1(c.caption));
    }
    // The next opening shows the stored values: the mode off shows "*".
    w->state().survdata.infinitenodes = true;
    // The values come from the last row above: the stored fraction 0.1 is shown as 10 again, and
    // 2500 has outlived the time with the mode off.
    run<InfiniteNodesDialog>(w.action("Infiniteborders1"), [](InfiniteNodesDialog &d) {
        EXPECT_EQ(d.verticalSpin->value(), 10);
        EXPECT_EQ(d.horizontalEdit->text(), QStringLiteral("2500"));
        EXPECT_TRUE(d.infiniteModeCheck->isChecked());
        d.accept();
    });
}

TEST(SmallDialogs, ProjectInformationKeptAndTypingMirrored)
{
    Window w;
    w->data().prjinfo[0] = QStringLiteral("Old company");
    // Fetched before the menu item is triggered, so that the callback already sits on the instance
    // the item shows.
    ProjectInfoDialog &d = w->dialogs().get<ProjectInfoDialog>();
    QList<QString> mirrored;
    d.onMirror = [&](int column, int row, const QString &t) {
        mirrored << QStringLiteral("%1,%2:%3").arg(column).arg(row).arg(t);
    };
    run<ProjectInfoDialog>(w.action("Projectinformation1"), [](ProjectInfoDialog &dialog) {
        EXPECT_EQ(dialog.Edit[0]->text(), QStringLiteral("Old company"));
        // Clearing from code adds no entry to the list expected below; only the typed keys do.
        dialog.Edit[0]->clear();
        QTest::keyClicks(dialog.Edit[0], QStringLiteral("Ab"));
        QTest::keyClicks(dialog.Edit[4], QStringLiteral("May"));
        QTest::keyClicks(dialog.Edit[9], QStringLiteral("x")); // not mirrored
        dialog.reject();
    });
    // Typed text reaches the project data although the dialog was left by reject(), and whether or
    // not the field is mirrored.
    EXPECT_EQ(w->data().prjinfo[0], QStringLiteral("Ab"));
    EXPECT_EQ(w->data().prjinfo[4], QStringLiteral("May"));
    EXPECT_EQ(w->data().prjinfo[9], QStringLiteral("x"));
    // One call per key, each with the whole text so far: "Ab" gives "A", then "Ab". The first
    // field goes to column 0, row 0 and the field at index 4 to column 1, row 3.
    EXPECT_EQ(mirrored, (QList<QString>{"0,0:A", "0,0:Ab", "1,3:M", "1,3:Ma", "1,3:May"}));
}

// The preview runs when both texts are numbers and the low one is not above the high one. Equal
// values count as ordered, so 3 and 3 give one call, while 5 and 3 give none.
TEST(SmallDialogs, MinMaxPreviewOnlyForOrderedNumbers)
{
    MinMaxValuesDialog d(nullptr);
    int calls = 0;
    d.OnValuesChange = [&](MinMaxValuesDialog &) { ++calls; };
    struct Case {
        const char *low, *high;
        int calls;
    };
    for (const Case &c : {Case{"5", "3", 0}, Case{"3", "5", 1}, Case{"3", "", 0},
                          Case{"3", "3", 1}, Case{"abc", "3", 0}}) {
        calls = 0;
        d.minimumEdit->setText(QString::fromLatin1(c.low));
        d.maximumEdit->setText(QString::fromLatin1(c.high));
        EXPECT_EQ(calls, 0); // set by the program: no preview
        // Called directly in place of typing, after both fields are set, so that one pair is
        // judged once.
        d.valuesTyped();
        EXPECT_EQ(calls, c.calls) << c.low << " " << c.high;
    }
    // The last row ran no preview, yet its low text was still read into `lowvalue`. A reader of
    // that field cannot take it for a checked number.
    EXPECT_EQ(d.lowvalue, StrToValue("abc"));
}

// Shows D modally as its callers do, hands it to `handle`, and returns the dialog's result.
template<typename D> int showModal(D &d, std::function<void(D &)> handle)
{
    // exec() blocks until the dialog closes, so the watch must exist first and `handle` must end
    // in accept(), reject() or a button that closes.
    kestrane::test::DialogWatch<D> watch(std::move(handle));
    const int result = d.exec();
    EXPECT_EQ(watch.shown, 1);
    return result;
}

TEST(SmallDialogs, BouguerDensityShownInKilogramsUsedInGrams)
{
    Window w;
    BouguerDensityDialog &d = w->dialogs().get<BouguerDensityDialog>();
    EXPECT_EQ(&d, &w->dialogs().get<BouguerDensityDialog>()); // one instance, kept
    EXPECT_EQ(d.densityEdit->text(), QStringLiteral("2500"));
    // The text is divided by 1000: "2500" gives 2.5.
    EXPECT_EQ(d.density(), 2.5);
    const int result = showModal<BouguerDensityDialog>(d, [](BouguerDensityDialog &dialog) {
        dialog.densityEdit->clear();
        QTest::keyClicks(dialog.densityEdit, QStringLiteral("2670"));
        QTest::mouseClick(dialog.applyButton, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_DOUBLE_EQ(*d.density(), 2.67);
    // The text is kept for the next showing; a non-number gives no density.
    EXPECT_EQ(d.densityEdit->text(), QStringLiteral("2670"));
    // A word, an empty field and an unfinished exponent all give an empty optional, so callers
    // must test it before dereferencing.
    for (const char *bad : {"abc", "", "2,5e"}) {
        d.densityEdit->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(d.density().has_value()) << bad;
    }
}

TEST(SmallDialogs, StationsPositionsReadBackNumbersAndBoxes)
{
    Window w;
    StationPositionsWindow &d = w->dialogs().get<StationPositionsWindow>();
    // Each pair becomes a row: running number from 1, name, position, and a check box in column 3.
    d.fill({{QStringLiteral("MT01"), 0.0}, {QStringLiteral("MT02"), 150.25}, {QStringLiteral("MT03"), 1e3}});
    QTableWidget &grid = *d.stationTable;
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.item(1, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(grid.item(1, 1)->text(), QStringLiteral("MT02"));
    // Parsed back instead of compared as text, so the test does not depend on how the number is
    // written.
    EXPECT_EQ(StrToValue(grid.item(1, 2)->text().toStdString()), 150.25);
    EXPECT_EQ(grid.item(1, 2)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_FALSE(grid.item(1, 0)->flags() & Qt::ItemIsEditable);
    showModal<StationPositionsWindow>(d, [](StationPositionsWindow &dialog) {
        dialog.stationTable->item(0, 2)->setText(QStringLiteral("12.5"));
        dialog.stationTable->item(1, 2)->setText(QStringLiteral("abc"));
        dialog.stationTable->item(2, 3)->setCheckState(Qt::Unchecked);
        dialog.accept();
    });
    const std::vector<StationPositionsWindow::Answer> a = d.answers();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].position, 12.5);
    EXPECT_TRUE(a[0].use);
    // A position that cannot be read turns missing, but the station stays ticked. Callers have to
    // check the position as well as `use`.
    EXPECT_TRUE(isMissing(a[1].position));
    EXPECT_TRUE(a[1].use);
    EXPECT_EQ(a[2].position, 1e3);
    // Unticking leaves the position as it was.
    EXPECT_FALSE(a[2].use);
    // A new filling replaces the rows.
    d.fill({{QStringLiteral("A"), 5.0}});
    EXPECT_EQ(d.answers().size(), 1u);
    // Boxes of a new filling start ticked.
    EXPECT_TRUE(d.answers()[0].use);
}

TEST(SmallDialogs, SyntheticSurveyReadsBackItsLayout)
{
    Window w;
    SyntheticSurveyDialog &d = w->dialogs().get<SyntheticSurveyDialog>();
    EXPECT_EQ(&d, &w->dialogs().get<SyntheticSurveyDialog>());
    EXPECT_EQ(d.minimum(), 0.0);
    EXPECT_EQ(d.maximum(), 300.0);
    EXPECT_EQ(d.pointsSpin->value(), 299);
    EXPECT_TRUE(d.gravityCheck->isChecked());
    EXPECT_TRUE(d.magneticCheck->isChecked());
    const int result = showModal<SyntheticSurveyDialog>(d, [](SyntheticSurveyDialog &dialog) {
        dialog.minimumEdit->setText(QStringLiteral("-50"));
        dialog.maximumEdit->setText(QStringLiteral("abc"));
        // The count keeps to its range whatever is typed.
        dialog.pointsSpin->clear();
        QTest::keyClicks(dialog.pointsSpin, QStringLiteral("9999"));
        // Makes the spin box take the typed text now, without waiting for Enter or a loss of
        // focus.
        dialog.pointsSpin->interpretText();
        QTest::keyClick(dialog.magneticCheck, Qt::Key_Space);
        QTest::mouseClick(dialog.applyButton, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(d.minimum(), -50.0);
    // Apply accepts the dialog even with a limit that is no number, so the caller must check for
    // missing values.
    EXPECT_TRUE(isMissing(d.maximum()));
    // Only the bounds are tested, as "9999" may be cut short while typing or brought into range
    // afterwards.
    EXPECT_GE(d.pointsSpin->value(), 3);
    EXPECT_LE(d.pointsSpin->value(), 5000);
    EXPECT_TRUE(d.gravityCheck->isChecked());
    EXPECT_FALSE(d.magneticCheck->isChecked());
}

TEST(SmallDialogs, SetRectangleEnterAppliesOnlyThroughTheCallback)
{
    Window w;
    RectangleDialog &d = w->dialogs().get<RectangleDialog>();
    for (QLineEdit *e : {d.leftEdit, d.topEdit, d.rightEdit, d.bottomEdit})
        EXPECT_EQ(e->text(), QStringLiteral("0"));
    EXPECT_TRUE(d.transparentWhiteCheck->isHidden());
    int applied = 0;
    std::array<double, 4> seen {};
    const int result = showModal<RectangleDialog>(d, [&](RectangleDialog &dialog) {
        dialog.leftEdit->setText(QStringLiteral("-100"));
        dialog.topEdit->setText(QStringLiteral("5"));
        dialog.rightEdit->setText(QStringLiteral("1100"));
        dialog.bottomEdit->setText(QStringLiteral("abc"));
        // Without a callback Enter does nothing: the dialog stays open.
        QTest::keyClick(dialog.leftEdit, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        dialog.OnApplyRect = [&] {
            ++applied;
            seen = dialog.values();
        };
        // The keypad key, where the press above used the main one. It runs the callback and leaves
        // the dialog open.
        QTest::keyClick(dialog.rightEdit, Qt::Key_Enter);
        EXPECT_TRUE(dialog.isVisible());
        // Removed before accept(), so `applied` counts the key press alone and the dialog, which
        // outlives this handler, keeps no references to its locals.
        dialog.OnApplyRect = nullptr;
        dialog.accept();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(seen[0], -100);
    EXPECT_EQ(seen[1], 5);
    EXPECT_EQ(seen[2], 1100);
    // The callback ran despite the unreadable bottom edge, so whoever sets it must check each of
    // the four values.
    EXPECT_TRUE(isMissing(seen[3]));
}

}  // namespace KESTRANE_UNITY_ID
