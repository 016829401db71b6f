// The Operations menu reached from the main window: its items are wired and enabled once data
// are loaded, the line operations change the working copy and replot, the Bouguer dialog opens,
// refuses a density that is not a number and applies, "Subtract fields from height" and "Smooth
// data" ask their questions and leave the data alone on Cancel.

#include "app/operations_wiring.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <filesystem>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/small_dialogs.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "transforms/data_operations.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

struct Window {
    kestrane::test::TestMainWindow window;
    MainWindowCommands *commands = nullptr;

    Window() : commands(&window->commands()) { commands->arguments = [] { return QStringList(); }; }
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    bool open() { return commands->OpenData(QString::fromStdString(kExample.string())); }
    survey &data() const { return window->state().survdata; }
    std::vector<double> gravity() const
    {
        std::vector<double> v;
        for (const obs &p : data().linepoints)
            v.push_back(p.grav);
        return v;
    }
};

const char *const kItems[] = {"Boug1", "Subtracttotalfield1", "Substratmedianvalue1",
                              "Subrtatuservalue1", "Substratmedinwindow1",
                              "Substratfieldsfromheight1", "Denoisedata1", "Returntostart1",
                              "CalculatedObserved1", "BouguerFreeAir1", "Subtracttotalfield2",
                              "Subtratmedianvalue1", "Subrtatuservalue2", "smd2",
                              "Returntooriginaldata1", "CalculatedObserved2"};

TEST(OperationsWiring, ItemsAreWiredAndFollowTheMethod)
{
    Window w;
    ASSERT_TRUE(w.open());
    for (const char *name : kItems) {
        QAction *a = w.action(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->property(kWiredProperty).toBool()) << name;
    }
    ASSERT_EQ(w.data().method, kGravity);
    w.commands->ApplyMenuStates("Operations1");
    // The items the menu shows are enabled (some, like "Subtract fields from height", are kept
    // out of sight by the menu's design; their commands are wired all the same).
    for (const char *name : kItems) {
        QAction *a = w.action(name);
        if (a->isVisible() && std::string_view(name).rfind("Subtracttotalfield", 0) != 0) {
            EXPECT_TRUE(a->isEnabled()) << name;
        }
    }
    EXPECT_TRUE(w.action("Denoisedata1")->isEnabled());
    EXPECT_TRUE(w.action("Boug1")->isVisible());
    EXPECT_FALSE(w.action("Subtracttotalfield1")->isEnabled()); // magnetics only
    w.commands->showMagnetics();
    w.commands->ApplyMenuStates("Operations1");
    EXPECT_TRUE(w.action("Subtracttotalfield1")->isEnabled());
    EXPECT_FALSE(w.action("Boug1")->isVisible());
}

TEST(OperationsWiring, LineOperationsChangeTheDataAndReturnRestoresThem)
{
    Window w;
    ASSERT_TRUE(w.open());
    const std::vector<double> read = w.gravity();
    w.window.prompter.inputs = {QStringLiteral("0.01")};
    w.action("Subrtatuservalue1")->trigger();
    EXPECT_TRUE(w.window.prompter.inputCalls.value(0).startsWith("Set substrated value||"));
    const std::vector<double> after = w.gravity();
    for (std::size_t i = 0; i < read.size(); ++i)
        if (EligibleForOperation(w.data().linepoints[i], kGravity)) {
            EXPECT_NEAR(after[i], read[i] - 0.01, 1e-12);
        }

    w.action("Substratmedianvalue1")->trigger();
    double sum = 0.0;
    int n = 0;
    for (const obs &p : w.data().linepoints)
        if (EligibleForOperation(p, kGravity)) {
            sum += p.grav;
            ++n;
        }
    ASSERT_GT(n, 3);
    EXPECT_NEAR(sum / n, 0.0, 1e-12);

    w.action("Returntostart1")->trigger();
    EXPECT_EQ(w.gravity(), read);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());
}

TEST(OperationsWiring, BouguerDialogRefusesTextAndApplies)
{
    Window w;
    ASSERT_TRUE(w.open());
    const std::vector<double> read = w.gravity();
    QString density = QStringLiteral("abc");
    kestrane::test::DialogWatch<BouguerDensityDialog> watch([&](BouguerDensityDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Bouguer&Free air"));
        EXPECT_EQ(d.densityEdit->toolTip(), QStringLiteral("Density (kg/m^3)"));
        d.densityEdit->setText(density);
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
    });
    w.action("Boug1")->trigger();
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(w.gravity(), read);
    EXPECT_EQ(w.window.prompter.errors.size(), 1);

    density = QStringLiteral("2500");
    w.action("Boug1")->trigger();
    EXPECT_EQ(watch.shown, 2);
    for (std::size_t i = 0; i < read.size(); ++i) {
        const obs &p = w.data().linepoints[i];
        if (!EligibleForOperation(p, kGravity))
            continue;
        const double h = p.z + p.gravheight;
        EXPECT_NEAR(p.grav, read[i] + 0.3086 * h - 0.049 * h * 2.5, 1e-9);
    }
}

TEST(OperationsWiring, SubtractFieldsFromHeightAsksAndCancelChangesNothing)
{
    Window w;
    ASSERT_TRUE(w.open());
    const adata before = w.data().linepoints.copy();
    w.action("Substratfieldsfromheight1")->trigger(); // the scripted prompter cancels
    EXPECT_EQ(w.data().linepoints, before);
    EXPECT_TRUE(w.window.prompter.inputCalls.value(0).startsWith("Set height if substrated field||0"));

    w.window.prompter.inputs = {QStringLiteral("20")};
    w.action("Substratfieldsfromheight1")->trigger();
    EXPECT_TRUE(w.window.prompter.errors.isEmpty())
        << w.window.prompter.errors.join("|").toStdString();
    ASSERT_EQ(w.data().linepoints.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(std::isfinite(w.data().linepoints[i].grav));
        changed += w.data().linepoints[i].grav != before[i].grav;
    }
    EXPECT_GT(changed, 3);
    // The menus are unlocked again.
    EXPECT_TRUE(w->menuBar()->isEnabled());
}

// A height that lowers the stations onto or into the equivalent layer is refused with the limit
// named; the data stay as they were and the menus are unlocked.
TEST(OperationsWiring, SubtractFieldsFromHeightRefusesAHeightIntoTheLayer)
{
    Window w;
    ASSERT_TRUE(w.open());
    const adata before = w.data().linepoints.copy();
    w.window.prompter.inputs = {QStringLiteral("-100000")};
    w.action("Substratfieldsfromheight1")->trigger();
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    const QString shown = w.window.prompter.errors[0];
    const QString head = QStringLiteral("A height of -100000 m puts stations at or below the "
                                        "equivalent layer: the height must be above ");
    EXPECT_TRUE(shown.startsWith(head)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" m."))) << shown.toStdString();
    // The limit named is a number.
    bool number = false;
    shown.mid(head.size(), shown.size() - head.size() - 3).toDouble(&number);
    EXPECT_TRUE(number) << shown.toStdString();
    EXPECT_EQ(w.data().linepoints, before);
    EXPECT_TRUE(w->menuBar()->isEnabled());
}

TEST(OperationsWiring, SmoothDataShowsTrialsAndKeepsTheLast)
{
    Window w;
    ASSERT_TRUE(w.open());
    const std::vector<double> read = w.gravity();
    w.window.prompter.inputs = {QStringLiteral("0.6")};
    w.action("Denoisedata1")->trigger(); // No at the repeat question
    EXPECT_TRUE(w.window.prompter.inputCalls.value(0).startsWith("Set smoothing radius|>0|"));
    EXPECT_EQ(w.window.prompter.questions.value(0),
              QStringLiteral("Would you like to recalculate with another radius"));
    const std::vector<double> after = w.gravity();
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_NEAR(after[i], read[i], 1e-6 * std::max(1.0, std::fabs(read[i])));

    // Cancel at the radius: nothing changes.
    const adata before = w.data().linepoints.copy();
    w.action("Denoisedata1")->trigger();
    EXPECT_EQ(w.data().linepoints, before);
}

}  // namespace KESTRANE_UNITY_ID
