// "Program setup" from its menu item and tool button: values applied within their ranges, the
// "Focused" rule, "Default", and the cells-grouping table's questions.

#include "app/setup_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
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
#include "charts/section2d/mesh_section.h"

using namespace kestrane;

namespace {

namespace fs = std::filesystem;

const fs::path kExample =
    fs::weakly_canonical(fs::path(KESTRANE_TEST_DATA) / ".." / ".." / "examples" / "two_lines.gm");

// Runs `handle` on the dialog that `item` opens.
void runSetup(QAction *item, std::function<void(TSetupForm &)> handle)
{
    kestrane::test::DialogWatch<TSetupForm> watch(std::move(handle));
    item->trigger();
    EXPECT_EQ(watch.shown, 1);
}

struct Window {
    kestrane::test::TestMainWindow window;
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    InversionSettings &settings() const { return window->state().inversion; }
};

TEST(SetupForm, ApplyKeepsValuesOutOfRangeAndShowsThemAgain)
{
    Window w;
    ASSERT_TRUE(w.action("Programsetup1")->isEnabled());
    ASSERT_TRUE(w.action("SpeedButton4")->isEnabled());
    const double rms = w.settings().minRMS;
    runSetup(w.action("Programsetup1"), [](TSetupForm &d) {
        d.ComboBox3->setEditText(QStringLiteral("0.0001"));
        d.Edit1->setText(QStringLiteral("-0.5"));
        d.SpinEdit3->setValue(7);
        QTest::mouseClick(d.abcPicBtn1, Qt::LeftButton);
    });
    EXPECT_EQ(w.settings().minRMS, rms);
    EXPECT_EQ(w.settings().options.sharpness, -0.5);
    EXPECT_EQ(w.settings().IterNumb, 7);

    runSetup(w.action("SpeedButton4"), [&](TSetupForm &d) {
        EXPECT_EQ(d.ComboBox3->currentText().toStdString(), SetupNumberText(rms, 0));
        d.Edit1->setText(QStringLiteral("1.5"));
        QTest::mouseClick(d.abcPicBtn1, Qt::LeftButton);
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("-0.50"));
    });
    EXPECT_EQ(w.settings().options.sharpness, -0.5);

    // Cancel takes nothing.
    runSetup(w.action("Programsetup1"), [](TSetupForm &d) {
        d.SpinEdit3->setValue(9);
        QTest::mouseClick(d.abcPicBtn2, Qt::LeftButton);
    });
    EXPECT_EQ(w.settings().IterNumb, 7);
}

TEST(SetupForm, FocusedChosenRaisesASmallSmoothingFactor)
{
    Window w;
    w.settings().DampingFac = 0.05;
    runSetup(w.action("Programsetup1"), [](TSetupForm &d) {
        d.ComboBox10->setFocus();
        d.ComboBox10->setCurrentIndex(4);
        emit d.ComboBox10->activated(4);
        EXPECT_EQ(d.ComboBox6->currentText(), QStringLiteral("0.2"));
        d.reject();
    });
    // The method is taken at once; the factor only with "Apply".
    EXPECT_EQ(w.settings().InversionStyle, 4);
    EXPECT_EQ(w.settings().DampingFac, 0.05);

    runSetup(w.action("Programsetup1"), [](TSetupForm &d) {
        EXPECT_EQ(d.ComboBox6->currentText(), QStringLiteral("0.05"));
        d.reject();
    });
}

TEST(SetupForm, DefaultAndTheGroupingTable)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    const int rows = int(w->state().mesh.znodes.size()) - 1;
    ASSERT_GT(rows, 3);
    w.settings().IterNumb = 3;
    const bool mesh = w->views().blockSection->showmesh;
    w.window.prompter.inputs = {QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("2")};
    runSetup(w.action("Programsetup1"), [&](TSetupForm &d) {
        QTest::mouseClick(d.abcPicBtn3, Qt::LeftButton); // "Default"
        EXPECT_EQ(d.SpinEdit3->value(), InversionSettings{}.IterNumb);
        EXPECT_TRUE(d.CheckBox15->isChecked());
        EXPECT_EQ(d.AdvStringGrid1->rowCount(), rows);
        EXPECT_EQ(d.AdvStringGrid1->item(1, 1)->text(), QStringLiteral("2"));
        // "Set heights" on the second row: "x" and "0" ask again, 2 is taken.
        EXPECT_FALSE(w->views().blockSection->showmesh);
        d.askHeights(1);
        EXPECT_EQ(d.AdvStringGrid1->item(2, 2)->text(), QStringLiteral("2"));
        EXPECT_EQ(d.AdvStringGrid1->item(3, 2)->text(), QStringLiteral("3"));
        // Cancel in "Set widths" changes nothing.
        const points before = w.settings().cellgroups;
        d.askWidths(1);
        EXPECT_EQ(w.settings().cellgroups, before);
        // A refused group in the table springs back.
        d.AdvStringGrid1->item(1, 2)->setText(QStringLiteral("9"));
        EXPECT_EQ(d.AdvStringGrid1->item(1, 2)->text(), QStringLiteral("2"));
        QTest::mouseClick(d.abcPicBtn1, Qt::LeftButton);
    });
    EXPECT_EQ(w.window.prompter.inputCalls.size(), 4);
    EXPECT_TRUE(w.settings().cellgrouping);
    EXPECT_EQ(w.settings().IterNumb, InversionSettings{}.IterNumb);
    EXPECT_EQ(w.settings().cellgroups[2].y, 1);
    // The mesh lines hidden while the dialog was open are back.
    EXPECT_EQ(w->views().blockSection->showmesh, mesh);
}

} // namespace
