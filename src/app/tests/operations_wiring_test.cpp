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

#include <algorithm>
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

// The observed gravity of every station of a line, in the survey's list of all points.
std::vector<double> lineGravity(const survey &s, std::size_t line)
{
    std::vector<double> v;
    for (const int i : s.lines.at(line).pointindex)
        v.push_back(s.allpoints.at(std::size_t(i)).grav);
    return v;
}

// "Calculated->Observed" on the example's two lines, of which the open calculated only line 1:
// line 1 takes its calculated values, line 2 keeps its observations and is named; it keeps its
// gravity method. The line command on a line the forward problem could not calculate keeps it as
// it was too.
TEST(OperationsWiring, CalculatedToObservedKeepsTheObservationsOfALineWithoutCalculatedValues)
{
    const QString line2Kept = QStringLiteral(
        "\"Calculated->Observed\" left these observed values as they were, having no calculated "
        "values for them: line 2. \"Forward problem\" calculates the values of the active line.");
    struct Case {
        const char *item;
        bool allLines;
    };
    for (const Case c : {Case {"CalculatedObserved2", true}, Case {"CalculatedObserved1", false}}) {
        SCOPED_TRACE(c.item);
        Window w;
        ASSERT_TRUE(w.open());
        ASSERT_EQ(w.data().lines.size(), 2u);
        ASSERT_EQ(w.data().activeline, 0);
        // The open calculated line 1 at each of its gravity stations; line 2 has gravity too.
        std::vector<double> calculated1;
        for (const obs &p : w.data().linepoints) {
            calculated1.push_back(isMissing(p.gravcalc) ? p.grav : p.gravcalc);
            ASSERT_EQ(isMissing(p.gravcalc), isMissing(p.grav));
        }
        const std::vector<double> observed2 = lineGravity(w.data(), 1);
        ASSERT_GT(std::count_if(observed2.begin(), observed2.end(),
                                [](double v) { return !isMissing(v); }),
                  10);

        w.action(c.item)->trigger();
        EXPECT_TRUE(w.window.prompter.errors.isEmpty());
        EXPECT_EQ(w.gravity(), calculated1);
        EXPECT_EQ(lineGravity(w.data(), 1), observed2);
        if (c.allLines) {
            EXPECT_EQ(w.window.prompter.warnings, QStringList {line2Kept});
        } else {
            EXPECT_TRUE(w.window.prompter.warnings.isEmpty());
        }

        // Line 2 as the user meets it next: its gravity is there to be shown and inverted.
        w.commands->selectLine(1, true);
        EXPECT_EQ(w.data().activeline, 1);
        EXPECT_TRUE(w.action("SpeedButton7")->isEnabled());
        EXPECT_EQ(lineGravity(w.data(), 1), observed2);
    }

    // A line whose mesh the memory cannot hold gets no calculated values: the line command has
    // nothing to put in their place.
    Window w;
    ASSERT_TRUE(w.open());
    const std::vector<double> observed2 = lineGravity(w.data(), 1);
    w->state().memoryBudget = 1;
    w.commands->selectLine(1, true);
    ASSERT_EQ(w.data().activeline, 1);
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    ASSERT_TRUE(w.window.prompter.errors[0].startsWith("The line is too large for a mesh model"));
    w.action("CalculatedObserved1")->trigger();
    EXPECT_EQ(lineGravity(w.data(), 1), observed2);
    EXPECT_EQ(w.window.prompter.warnings, QStringList {line2Kept});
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
