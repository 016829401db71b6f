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
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "charts/section2d/mesh_section.h"
#include "engine/res_forward_invers.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

// Runs `handle` on the dialog that `item` opens.
void runSetup(QAction *item, std::function<void(ProgramSetupDialog &)> handle)
{
    kestrane::test::DialogWatch<ProgramSetupDialog> watch(std::move(handle));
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
    runSetup(w.action("Programsetup1"), [](ProgramSetupDialog &d) {
        d.rmsCombo->setEditText(QStringLiteral("0.0001"));
        d.sharpnessEdit->setText(QStringLiteral("-0.5"));
        d.iterationsSpin->setValue(7);
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
    });
    EXPECT_EQ(w.settings().minRMS, rms);
    EXPECT_EQ(w.settings().options.sharpness, -0.5);
    EXPECT_EQ(w.settings().IterNumb, 7);

    runSetup(w.action("SpeedButton4"), [&](ProgramSetupDialog &d) {
        EXPECT_EQ(d.rmsCombo->currentText().toStdString(), SetupNumberText(rms, 0));
        d.sharpnessEdit->setText(QStringLiteral("1.5"));
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
        EXPECT_EQ(d.sharpnessEdit->text(), QStringLiteral("-0.50"));
    });
    EXPECT_EQ(w.settings().options.sharpness, -0.5);

    // Cancel takes nothing.
    runSetup(w.action("Programsetup1"), [](ProgramSetupDialog &d) {
        d.iterationsSpin->setValue(9);
        QTest::mouseClick(d.cancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(w.settings().IterNumb, 7);
}

TEST(SetupForm, FocusedChosenRaisesASmallSmoothingFactor)
{
    Window w;
    w.settings().DampingFac = 0.05;
    runSetup(w.action("Programsetup1"), [](ProgramSetupDialog &d) {
        d.methodCombo->setFocus();
        d.methodCombo->setCurrentIndex(4);
        Q_EMIT d.methodCombo->activated(4);
        EXPECT_EQ(d.smoothingCombo->currentText(), QStringLiteral("0.2"));
        d.reject();
    });
    // The method is taken at once; the factor only with "Apply".
    EXPECT_EQ(w.settings().InversionStyle, 4);
    EXPECT_EQ(w.settings().DampingFac, 0.05);

    runSetup(w.action("Programsetup1"), [](ProgramSetupDialog &d) {
        EXPECT_EQ(d.smoothingCombo->currentText(), QStringLiteral("0.05"));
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
    runSetup(w.action("Programsetup1"), [&](ProgramSetupDialog &d) {
        QTest::mouseClick(d.defaultButton, Qt::LeftButton); // "Default"
        EXPECT_EQ(d.iterationsSpin->value(), InversionSettings{}.IterNumb);
        EXPECT_TRUE(d.groupingCheck->isChecked());
        EXPECT_EQ(d.groupingTable->rowCount(), rows);
        EXPECT_EQ(d.groupingTable->item(1, 1)->text(), QStringLiteral("2"));
        // "Set heights" on the second row: "x" and "0" ask again, 2 is taken.
        EXPECT_FALSE(w->views().blockSection->showmesh);
        d.askHeights(1);
        EXPECT_EQ(d.groupingTable->item(2, 2)->text(), QStringLiteral("2"));
        EXPECT_EQ(d.groupingTable->item(3, 2)->text(), QStringLiteral("3"));
        // Cancel in "Set widths" changes nothing.
        const points before = w.settings().cellgroups;
        d.askWidths(1);
        EXPECT_EQ(w.settings().cellgroups, before);
        // A refused group in the table springs back.
        d.groupingTable->item(1, 2)->setText(QStringLiteral("9"));
        EXPECT_EQ(d.groupingTable->item(1, 2)->text(), QStringLiteral("2"));
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
    });
    EXPECT_EQ(w.window.prompter.inputCalls.size(), 4);
    EXPECT_TRUE(w.settings().cellgrouping);
    EXPECT_EQ(w.settings().IterNumb, InversionSettings{}.IterNumb);
    EXPECT_EQ(w.settings().cellgroups[2].y, 1);
    // The mesh lines hidden while the dialog was open are back.
    EXPECT_EQ(w->views().blockSection->showmesh, mesh);
}

// The grouping table's blocks reach the engine and the section while the dialog is open, and
// status panel 7 counts the line's points and the blocks.
TEST(SetupForm, TheTableShowsItsBlocksAndTheirCount)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    TTModelSection2d &section = *w->views().blockSection;
    section.resize(800, 400);
    const MeshModel &mesh = section.model();
    const int columns = int(mesh.xnodes.size()) - 1;
    const int rows = int(mesh.znodes.size()) - 1;
    const auto blackPixels = [&] {
        const QImage &im = section.picture();
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                n += im.pixelColor(x, y) == QColor(Qt::black) ? 1 : 0;
        return n;
    };
    const QString points = QString::number(w->state().survdata.linepoints.size());
    int withoutGrouping = 0;
    int withDefault = 0;
    runSetup(w.action("Programsetup1"), [&](ProgramSetupDialog &d) {
        // No grouping: one block per cell.
        EXPECT_EQ(w->views().statusBar->panelText(7),
                  points + QStringLiteral(" points,  %1 blocks").arg(columns * rows));
        withoutGrouping = blackPixels();
        // "Default": the top row cell by cell, the others two cells wide.
        QTest::mouseClick(d.defaultButton, Qt::LeftButton);
        const int blocks = columns + (rows - 1) * ((columns + 1) / 2);
        EXPECT_EQ(w->engine().ParamCount, blocks);
        EXPECT_EQ(w->views().statusBar->panelText(7),
                  points + QStringLiteral(" points,  %1 blocks").arg(blocks));
        withDefault = blackPixels();
        d.reject();
    });
    // Fewer borders once cells are merged; the mesh lines are off while the dialog is open.
    EXPECT_FALSE(section.picture().isNull());
    EXPECT_GT(withoutGrouping, withDefault);
    EXPECT_GT(withDefault, 0);
    // Closed, the section is drawn again without the borders (what a fresh drawing gives).
    const int afterClosing = blackPixels();
    section.Redraw();
    EXPECT_EQ(afterClosing, blackPixels());
}

TEST(SetupForm, SmoothnessRatioEllipse)
{
    Window w;
    runSetup(w.action("Programsetup1"), [](ProgramSetupDialog &d) {
        struct Case {
            const char *text;
            QSize ellipse;
        };
        // Wide above 1, flat below, halves rounded to even; other texts leave the picture.
        const Case cases[] = {{"2", {10, 20}},    {"0.5", {20, 10}}, {"8", {2, 20}},
                              {"abc", {2, 20}},   {"1000", {2, 20}}, {"0.025", {20, 0}},
                              {"1", {20, 20}}};
        for (const Case &c : cases) {
            d.smoothnessRatioCombo->setEditText(QString::fromLatin1(c.text));
            EXPECT_EQ(d.smoothnessEllipse->ellipse, c.ellipse) << c.text;
        }
        d.reject();
    });
}

// Groups are edited through spin editors, and a line under a row marks where its group ends.
TEST(SetupForm, GroupTableSpinEditorsAndGroupLines)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    w.window.prompter.inputs = {QStringLiteral("2")};
    runSetup(w.action("Programsetup1"), [&](ProgramSetupDialog &d) {
        // Without grouping the table is closed; "Default" switches it on with data loaded.
        EXPECT_FALSE(d.groupingTable->isEnabled());
        QTest::mouseClick(d.defaultButton, Qt::LeftButton); // every row its own group
        QTableWidget &grid = *d.groupingTable;
        EXPECT_TRUE(grid.isEnabled());
        d.findChild<QTabWidget *>()->setCurrentIndex(1); // "Options"
        d.askHeights(1); // groups 0, 1, 1, 2, 2, 3 ...
        const auto lineUnder = [&](int row) {
            const QImage im = grid.viewport()->grab().toImage();
            const QRect r = grid.visualItemRect(grid.item(row, 2));
            return im.pixelColor(r.center().x(), r.bottom()) == QColor(Qt::black);
        };
        EXPECT_TRUE(lineUnder(0));
        EXPECT_FALSE(lineUnder(1));
        EXPECT_TRUE(lineUnder(2));
        EXPECT_FALSE(lineUnder(3));

        // The group of row 3 typed as 5 in its spin editor: refused (row 4 holds a smaller
        // group), the table shows the stored 3 again.
        const auto editor = [&]() -> QSpinBox * {
            QSpinBox *open = nullptr;
            for (QSpinBox *s : grid.viewport()->findChildren<QSpinBox *>())
                if (s->isVisible())
                    open = s;
            return open;
        };
        QTableWidgetItem *item = grid.item(3, 2);
        grid.setCurrentItem(item);
        grid.editItem(item);
        QSpinBox *spin = editor();
        ASSERT_NE(spin, nullptr);
        spin->setValue(5);
        QTest::keyClick(spin, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits and closes
        EXPECT_EQ(grid.item(3, 2)->text(), QStringLiteral("3"));
        // Moved to group 1 (shown 2) through the editor: taken.
        grid.editItem(grid.item(3, 2));
        spin = editor();
        ASSERT_NE(spin, nullptr);
        spin->setValue(2);
        QTest::keyClick(spin, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits and closes
        EXPECT_EQ(w.settings().cellgroups[3].y, 1);
        d.reject();
    });
}

// A table made for another mesh is rebuilt for the present one when the dialog opens.
TEST(SetupForm, TableOfAnotherMeshFollowsTheMeshWhenOpened)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    MeshModel &mesh = w->views().blockSection->model();
    const int rows = int(mesh.znodes.size()) - 1;
    runSetup(w.action("Programsetup1"), [](ProgramSetupDialog &d) {
        QTest::mouseClick(d.defaultButton, Qt::LeftButton); // "Default": grouping on, one row per mesh row
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
    });
    ASSERT_EQ(int(w.settings().cellgroups.size()), rows);
    // A new mesh of three more rows.
    arofdoubleM z = mesh.znodes;
    for (int k = 0; k < 3; ++k)
        z.push_back(z.back() + (z.back() - z[z.size() - 2]));
    mesh.SetMesh(arofdoubleM(mesh.xnodes), z, {}, 0.0);
    runSetup(w.action("Programsetup1"), [&](ProgramSetupDialog &d) {
        EXPECT_EQ(d.groupingTable->rowCount(), rows + 3);
        d.reject();
    });
    ASSERT_EQ(int(w.settings().cellgroups.size()), rows + 3);
    for (int r = 0; r < rows + 3; ++r)
        EXPECT_EQ(w.settings().cellgroups[std::size_t(r)], (IntPoint {1, r})) << r;
}

}  // namespace KESTRANE_UNITY_ID
