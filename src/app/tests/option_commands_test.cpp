// The option items of the "Inversion", "Model" and "Extra" menus clicked in the main window: each
// changes the one inversion settings value (or the section shown), and its menu shows the value
// when it opens. Items without a command stay disabled whatever the program state.

#include "app/option_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "app/core/menu_states.h"
#include "app/core/settings.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/menu_table.h"
#include "app/section_presentation.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "charts/section2d/mesh_section.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

// Wraps the main window so that a test names a menu item by its string, triggers it and then reads
// what it changed. The accessors go through the form on each call and keep no pointers of their
// own.
struct Window {
    kestrane::test::TestMainWindow window;

    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    QMenu *menu(std::string_view name) const { return window->views().menus->menu(name); }
    kestrane::test::ScriptedPrompter &prompter() { return window.prompter; }
    // Hands out a writable reference although the method is const: the tests also write settings
    // through it, past the menu, so a mark may be out of date until its menu is opened.
    InversionSettings &settings() const { return window->state().inversion; }
    // The enabled check matters because QAction::trigger() does nothing on a disabled action, and
    // a dead item would then look like a command without effect. A failed ASSERT leaves this
    // method alone; the calling test runs on with the setting unchanged.
    void click(std::string_view name) const
    {
        QAction *a = action(name);
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
};

// Walks one table through the item clicks, then changes the same fields behind the menu's back to
// show that the marks follow the settings and not the last click.
TEST(OptionCommands, NormResolutionFocusAndRobustItemsSetTheirValueAndShowIt)
{
    Window w;
    struct Case {
        std::string_view item;
        // A pointer to member lets one loop check different fields; options.*c.field picks the
        // field named by the row.
        int InversionOptions::*field;
        int value;
    };
    // The last resolution row is x81 with 3, so x81 holds the mark when the loop ends and has to
    // lose it further down.
    const Case cases[] = {
        {"L01", &InversionOptions::NormKind, 2},          {"L11", &InversionOptions::NormKind, 0},
        {"L21", &InversionOptions::NormKind, 1},          {"x21", &InversionOptions::ResolutionPower, 1},
        {"x41", &InversionOptions::ResolutionPower, 2},   {"x161", &InversionOptions::ResolutionPower, 4},
        {"x81", &InversionOptions::ResolutionPower, 3},   {"Other1", &InversionOptions::FocusedFilterSource, 1},
        {"Own1", &InversionOptions::FocusedFilterSource, 0},
    };
    for (const Case &c : cases) {
        w.click(c.item);
        EXPECT_EQ(w.settings().options.*c.field, c.value) << c.item;
        EXPECT_TRUE(w.action(c.item)->isChecked()) << c.item;
    }

    // A value set elsewhere (a project read) shows when the submenu opens.
    w.settings().options.NormKind = 1;
    // Goes from 3 to 0 without a click, so the mark can move from x81 to x11 only when the submenu
    // opens.
    w.settings().options.ResolutionPower = 0;
    // Emitting the signal runs the refresh connected to it without putting a popup on the screen.
    Q_EMIT w.menu("Norm1")->aboutToShow();
    Q_EMIT w.menu("Normedsensitivity1")->aboutToShow();
    EXPECT_TRUE(w.action("L21")->isChecked());
    EXPECT_FALSE(w.action("L11")->isChecked());
    EXPECT_TRUE(w.action("x11")->isChecked());
    EXPECT_FALSE(w.action("x81")->isChecked());

    // The click below toggles, so it gives true only from a false start; the ASSERT stops here if
    // the default differs.
    ASSERT_FALSE(w.settings().options.RobustSmoothing);
    w.click("Robust1");
    EXPECT_TRUE(w.settings().options.RobustSmoothing);
    EXPECT_TRUE(w.action("Robust1")->isChecked());
    w.settings().options.RobustSmoothing = false;
    Q_EMIT w.menu("referencemodel1")->aboutToShow();
    EXPECT_FALSE(w.action("Robust1")->isChecked());
}

// The two choices are kept in different places, startmodelasapriory in the settings themselves and
// Previous1 among the switches. The second click therefore has to clear the flag of the first as
// well as set its own.
TEST(OptionCommands, StartModelThenPreviousLeavesOnlyPrevious)
{
    Window w;
    w.click("Startmodel1");
    w.click("Previous1");
    EXPECT_FALSE(w.settings().startmodelasapriory);
    EXPECT_TRUE(w.settings().switches.Previous1);
    for (const std::string_view other : {"Median1", "N01", "Startmodel1"})
        EXPECT_FALSE(w.action(other)->isChecked()) << other;
    EXPECT_TRUE(w.action("Previous1")->isChecked());
}

// The stored flag has the opposite sense of the mark: true, the starting value, shows unticked.
// Two clicks take the flag from true to false and back while the mark goes on and off again.
TEST(OptionCommands, LimitBasedInversionIsOneFlagShownNegated)
{
    Window w;
    EXPECT_TRUE(w.settings().switches.limbasedoff);
    EXPECT_FALSE(w.action("Limbasedinv1")->isChecked());
    w.click("Limbasedinv1");
    EXPECT_FALSE(w.settings().switches.limbasedoff);
    EXPECT_TRUE(w.action("Limbasedinv1")->isChecked());
    w.click("Limbasedinv1");
    EXPECT_TRUE(w.settings().switches.limbasedoff);
    EXPECT_FALSE(w.action("Limbasedinv1")->isChecked());

    // A state read from a project: the run takes the settings value itself, and the mark shows it
    // as soon as the "Inversion" menu opens.
    w.settings().switches.limbasedoff = false;
    Q_EMIT w.menu("Util1")->aboutToShow();
    EXPECT_TRUE(w.action("Limbasedinv1")->isChecked());
    // Opening the menu just reads the flag; it must still hold the false written above.
    EXPECT_FALSE(w->state().inversion.switches.limbasedoff);
}

// Each click sets its own switch and clears the partner chosen before it. Clicking the chosen
// partner again clears it too, so having no partner stays a possible state.
TEST(OptionCommands, PartnerItemsExcludeEachOther)
{
    Window w;
    // A line with both fields and seismic picks: every partner can be chosen.
    w->state().survdata.lines.resize(1);
    w->state().survdata.lines[0].hasgrav = w->state().survdata.lines[0].hasmag = true;
    w->state().survdata.lines[0].srtdata.resize(1);
    // Starts as a valid range, so that the reset to missing made by the Invert1 click can be seen.
    w.settings().options.PartnerRange = {1.0, 2.0};
    w.click("Invert1");
    EXPECT_TRUE(w.settings().switches.Invert1);
    EXPECT_TRUE(isMissing(w.settings().options.PartnerRange.re));
    w.click("BGimage1");
    EXPECT_TRUE(w.settings().switches.BGimage1);
    EXPECT_FALSE(w.settings().switches.Invert1);
    EXPECT_FALSE(w.action("Invert1")->isChecked());
    w.click("Seismicdata2");
    EXPECT_TRUE(w.settings().switches.Seismicdata2);
    EXPECT_FALSE(w.settings().switches.BGimage1);
    w.click("Seismicdata2"); // toggles off again
    EXPECT_FALSE(w.settings().switches.Seismicdata2);
}

// Feeds the prompt one answer per click. An answer from 1 to 10000, both ends included, is stored;
// the others are refused.
TEST(OptionCommands, GradientsMultiplierTakesOneToTenThousand)
{
    Window w;
    struct Case {
        const char *answer;
        double expected;
    };
    // The refused answers stand first, while the setting still reads 100. They are not pulled to
    // the nearest limit: 0.5 does not become 1, nor 20000 become 10000.
    const Case cases[] = {{"0.5", 100.0}, {"20000", 100.0}, {"abc", 100.0}, {"1", 1.0},
                          {"10000", 10000.0}, {"250", 250.0}};
    for (const Case &c : cases) {
        // Assigning replaces the whole queue, so each click finds exactly one scripted answer.
        w.prompter().inputs = {QString::fromLatin1(c.answer)};
        w.click("Gradientsmultiplier1");
        EXPECT_EQ(w.settings().switches.gradientsMultiplier, c.expected) << c.answer;
    }
    // The recorded call ends with the value offered in the prompt. The last row answered 250, but
    // what it was offered is 10000, stored by the row before it.
    EXPECT_TRUE(w.prompter().inputCalls.back().startsWith(QStringLiteral("Set gradients multiplier||")));
    EXPECT_TRUE(w.prompter().inputCalls.back().endsWith(QStringLiteral("|10000")));
    // Cancel changes nothing.
    w.click("Gradientsmultiplier1");
    EXPECT_EQ(w.settings().switches.gradientsMultiplier, 250.0);
}

// Escape and OK store the same fields, so code that opens this dialog cannot count on Escape to
// keep the old values.
TEST(OptionCommands, LayeredTermDialogIsTakenHoweverClosed)
{
    struct Case {
        const char *push;
        bool reject; // closed by Escape rather than OK
        double expected;
    };
    // 1000 is the largest weight shown to be taken; 1001 and the text abc both end as 10. The row
    // with -5 shows that a negative weight is stored as typed, even on Escape.
    const Case cases[] = {{"1000", false, 1000.0}, {"1001", false, 10.0}, {"abc", true, 10.0},
                          {"-5", true, -5.0}};
    for (const Case &c : cases) {
        // A fresh window for each row, so that a weight of 10 cannot be left over from the row
        // before.
        Window w;
        // Has to exist before the click: the dialog is filled in and closed from this callback
        // while the click is still being handled.
        kestrane::test::DialogWatch<ExtraLayeredTermDialog> watch([&](ExtraLayeredTermDialog &d) {
            d.enableCheck->setChecked(true);
            d.pushingFactorEdit->setText(QString::fromLatin1(c.push));
            d.topLayersOffSpin->setValue(5);
            d.windowSizeSpin->setValue(1);
            c.reject ? d.reject() : d.accept();
        });
        w.click("Layeredterm1");
        // Shows that the callback ran; without it the values checked below would say nothing about
        // the dialog.
        EXPECT_EQ(watch.shown, 1);
        const InversionOptions &o = w.settings().options;
        EXPECT_EQ(o.LayeredWeight, c.expected) << c.push;
        EXPECT_TRUE(o.LayeredTerm);
        EXPECT_EQ(o.LayeredTopRows, 5);
        EXPECT_EQ(o.LayeredWindow, 1);
        EXPECT_TRUE(w.action("Layeredterm1")->isChecked());
    }
}

// ModelType tells the block section (1) from the contour section (0), and smoothmode separates the
// smooth drawing from the plain blocks within the block section.
TEST(OptionCommands, SectionItemsSwitchTheSectionShown)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    w.click("Blocksection1");
    EXPECT_EQ(w->common().ModelType, 1);
    EXPECT_FALSE(w->views().blockSection->smoothmode);
    w.click("Smoothsection1");
    EXPECT_TRUE(w->views().blockSection->smoothmode);
    w.click("Contoursection1");
    EXPECT_EQ(w->common().ModelType, 0);
    Q_EMIT w.menu("Model1")->aboutToShow();
    EXPECT_TRUE(w.action("Contoursection1")->isChecked());

    // The bottom is extended at the start, so the first click switches it off and the second on
    // again.
    ASSERT_TRUE(w->views().sections->extendBottom);
    w.click("Extendbottom1");
    EXPECT_FALSE(w->views().sections->extendBottom);
    w.click("Extendbottom1");
    EXPECT_TRUE(w->views().sections->extendBottom);
}

// Opening the Operations or Import/Export menu in any program state enables no item that has no
// command: every enabled item there has one, opens a submenu, or only toggles its mark.
TEST(OptionCommands, MenusWithStatesEnableOnlyItemsWithCommands)
{
    Window w;
    // Separators, toggles and submenu rows are passed over, as are rows without an action and
    // disabled items. What remains is enabled and must carry the wired property.
    const auto check = [&](const char *when) {
        for (const MenuItemRow &row : MainMenuTable()) {
            if (row.separator() || row.has(kMenuToggle) || row.has(kMenuSubmenu))
                continue;
            QAction *a = w.action(row.name);
            if (!a || a->menu() || !a->isEnabled())
                continue;
            EXPECT_TRUE(a->property(kWiredProperty).toBool()) << std::string(row.name) << " " << when;
        }
    };
    // Enabled states are worked out when a menu opens, so this has to run after each change of the
    // program state and before the check. A listed name for which the window has no menu is
    // skipped.
    const auto openAll = [&] {
        for (const std::string_view m : MenusWithStates())
            if (QMenu *menu = w.menu(m))
                Q_EMIT menu->aboutToShow();
    };
    openAll();
    check("without data");
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    // The method is written straight into the survey, and reopening the menus makes their items
    // follow it.
    for (const int method : {0, 1}) {
        w->state().survdata.method = method;
        openAll();
        check(method == 0 ? "gravity" : "magnetics");
    }
    // Built, and the last state set was magnetics in the mesh mode; the polygon chart is not
    // shown.
    for (const std::string_view item : {"Subtracttotalfield1", "Subtracttotalfield2",
                                        "Createshadedmap1", "Reducetopole1", "DrawmodelinSurfer1"})
        EXPECT_TRUE(w.action(item)->isEnabled()) << item;
}

// Calls the parsing rules directly, without a window or a dialog.
TEST(OptionCommands, ValueRules)
{
    InversionOptions o;
    // Blanks around the number are dropped and a comma counts as the decimal point, so the text
    // gives 2.5. The weight and the window are stored even though the term itself is switched off.
    TakeLayeredTerm(o, false, QStringLiteral(" 2,5 "), 0, 5);
    EXPECT_EQ(o.LayeredWeight, 2.5);
    EXPECT_FALSE(o.LayeredTerm);
    EXPECT_EQ(o.LayeredWindow, 5);
    double v = 7.0;
    EXPECT_FALSE(TakeGradientsMultiplier(QString(), v));
    // Just under the lower limit of 1, so it is refused; 1,5 then passes and is read as 1.5.
    EXPECT_FALSE(TakeGradientsMultiplier(QStringLiteral("0.99"), v));
    EXPECT_TRUE(TakeGradientsMultiplier(QStringLiteral("1,5"), v));
    EXPECT_EQ(v, 1.5);
}

}  // namespace KESTRANE_UNITY_ID
