// "Line's observation settings" in the main window: the dialog the menu item opens and the
// forward calculation brings up for a magnetic line without field settings.

#include "app/observation_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "numerics/number_text.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

// The example without its field settings lines.
fs::path withoutFieldSettings(const fs::path &dir)
{
    // A line is dropped when its text starts with one of the four words: rfind with position 0 can
    // match only at the very start, so "azimuth 30" goes while a line with "azimuth" further in
    // stays.
    std::ifstream in(kExample);
    const fs::path out = dir / "no_settings.gm";
    std::ofstream o(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("inclination", 0) != 0 && line.rfind("declination", 0) != 0
            && line.rfind("azimuth", 0) != 0 && line.rfind("field", 0) != 0)
            o << line << '\n';
    // Both streams close as the function returns, so the copy is fully written before the caller
    // opens it.
    return out;
}

using DialogWatcher = kestrane::test::DialogWatch<ObservationSettingsWindow>;

// The arrow reaches the main form, as in w->commands(), while the dot reaches the test's own
// harness, as in w.window.prompter.
struct Window {
    kestrane::test::TestMainWindow window;
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    QString misfit() const
    {
        return window->views().statusBar->panelText(MainStatusBar::kMisfitPanel);
    }
    // Hands out the live survey, not a copy: a test that needs the earlier state has to copy it
    // before it acts.
    survey &data() const { return window->state().survdata; }
};

TEST(ObservationDialog, ForwardOnAMagneticLineWithoutSettingsAsksForThem)
{
    Window w;
    // Must exist before the action is triggered, because the dialog is answered from this callback
    // while trigger() is still running.
    DialogWatcher watcher(
        [](ObservationSettingsWindow &d) { QTest::mouseClick(d.applyButton, Qt::LeftButton); });
    ASSERT_TRUE(w->commands().OpenData(
        QString::fromStdString(withoutFieldSettings(w.window.settings.dir()).string())));
    w.action("SpeedButton3")->trigger(); // magnetics
    ASSERT_EQ(w.data().method, kMagnetics);

    // The settings gone again: "Forward problem" brings the dialog up, and Apply gives a misfit.
    survey &s = w.data();
    s.lines[std::size_t(s.activeline)].linesettings = NewLineSettings();
    w->state().forward.forwardmatrix.clear();
    // Blanked so that a misfit left by the switch to magnetics can't pass for the result of the
    // forward problem below.
    w->views().statusBar->setPanelText(MainStatusBar::kMisfitPanel, QString());
    // The steps above may already have brought the dialog up, so the count is compared with this
    // value and not with zero.
    const int before = watcher.shown;
    w.action("SpeedButton6")->trigger();
    EXPECT_EQ(watcher.shown, before + 1);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join("|").toStdString();
    EXPECT_FALSE(isMissing(StrToValue(w.misfit().toStdString()))) << w.misfit().toStdString();
    const arofdoubleM &settings = s.lines[std::size_t(s.activeline)].linesettings;
    // Stops the test before the index below could run past a short settings array.
    ASSERT_GE(settings.size(), std::size_t(kLineSettingsFullCount));
    EXPECT_TRUE(isValid(settings[kSetFieldIntensity]));
}

TEST(ObservationDialog, MenuItemAppliesAndRefusesANonNumberHeight)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    ASSERT_TRUE(w.action("Linefieldsettings1")->isEnabled());
    // A copy by value; a reference would follow the window's data and the comparison at the end
    // would compare it with itself.
    const survey before = w.data();

    // "abc" as the gravimeter height: refused with a message, the dialog stays; Cancel then.
    DialogWatcher refuse([&](ObservationSettingsWindow &d) {
        EXPECT_FALSE(d.copyToOtherLinesCheck->isHidden()); // two lines
        d.gravHeightEdit->setText(QStringLiteral("abc"));
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
        // The click is handled before mouseClick returns, so the dialog has already dealt with
        // "abc" here.
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.cancelButton, Qt::LeftButton);
    });
    w.action("Linefieldsettings1")->trigger();
    EXPECT_EQ(refuse.shown, 1);
    EXPECT_EQ(w.window.prompter.errors.size(), 1);
    for (std::size_t i = 0; i < before.allpoints.size(); ++i)
        EXPECT_EQ(w.data().allpoints[i].gravheight, before.allpoints[i].gravheight);
}

TEST(ObservationDialog, InclinationAppliedAndCopiedToOtherLines)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    DialogWatcher apply([](ObservationSettingsWindow &d) {
        d.inclinationEdit->setText(QStringLiteral("61.5"));
        d.copyToOtherLinesCheck->setChecked(true);
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
    });
    w.action("Linefieldsettings1")->trigger();
    ASSERT_EQ(apply.shown, 1);
    // Checks each line, not just the active one, since the copy box was ticked; 61.5 has an exact
    // binary form, so plain equality holds.
    for (const tlinesd &l : w.data().lines)
        EXPECT_EQ(l.linesettings[kSetInclination], 61.5);
}

TEST(ObservationDialog, BackgroundDensityFillsTheMeshAsOneUndoStep)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    w.action("SpeedButton7")->trigger(); // gravity
    ASSERT_FALSE(w->state().forward.forwardmatrix.empty());
    MeshModel &mesh = w->state().mesh;
    // Kept by value, as mesh refers to the live model that the fill changes.
    const double first = mesh.grids[0][0][0];
    struct Case {
        const char *answer;
        bool filled;
    };
    // The accepted answer comes last: "0" and "11" must leave the cell different from 2.67, which
    // could not be told after a successful fill.
    for (const Case c : {Case{"0", false}, Case{"11", false}, Case{"2.67", true}}) {
        w.window.prompter.inputs = {QString::fromLatin1(c.answer)};
        // Made anew in each pass, so shown counts from zero and the previous pass's watcher is
        // gone before the next dialog opens.
        DialogWatcher find([](ObservationSettingsWindow &d) {
            QTest::mouseClick(d.backgroundDensityButton, Qt::LeftButton);
            // Cancel closes the dialog but does not take back the fill, which the check after it
            // still expects for "2.67".
            QTest::mouseClick(d.cancelButton, Qt::LeftButton);
        });
        w.action("Linefieldsettings1")->trigger();
        ASSERT_EQ(find.shown, 1);
        EXPECT_EQ(mesh.grids[0][1][1] == 2.67, c.filled) << c.answer;
    }
    // The inversion's limits must reach at least 1 below and 2 above the fill: 2.67 - 1 = 1.67 and
    // 2.67 + 2 = 4.67.
    EXPECT_LE(w->state().inversion.minres0, 1.67);
    EXPECT_GE(w->state().inversion.maxres0, 4.67);
    // A single Undo has to bring back the value from before all three passes.
    ASSERT_TRUE(mesh.Undo());
    EXPECT_EQ(mesh.grids[0][0][0], first);
}

}  // namespace KESTRANE_UNITY_ID
