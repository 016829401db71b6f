// The main window's commands end to end on the offscreen platform: the example data file opened,
// its curves and the misfit after Space, a line switch and back, "Run inversion" with its lock,
// progress plot and stop, the recent files, the command-line file and the menu states.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string_view>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "app/boundary_mode.h"
#include "app/data_graphs.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/progress_plot.h"
#include "app/recent_files_menu.h"
#include "app/startup.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "engine/mesh_forward.h"
#include "engine/res_forward_invers.h"
#include "io/project_file.h"
#include "numerics/ini_file.h"
#include "numerics/number_text.h"
#include "transforms/reduce_to_pole.h"

using namespace kestrane;
using kestrane::test::ScriptedPrompter;
using kestrane::test::SettingsFileScope;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

// The window as the program makes it, with its menus and commands; the command line names no file.
struct Window {
    kestrane::test::TestMainWindow window;
    MainWindowCommands *commands = nullptr;

    Window() : commands(&window->commands())
    {
        commands->arguments = [] { return QStringList(); };
    }
    TMainForm *operator->() const { return window.form.get(); }
    TMainForm *form() const { return window.form.get(); }
    ScriptedPrompter &prompter() { return window.prompter; }
    const SettingsFileScope &settings() const { return window.settings; }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    QMenu *menu(std::string_view name) const { return window->views().menus->menu(name); }
    QComboBox *lines() const { return window->views().menus->comboBox("ComboBox1"); }
    QString misfit() const { return window->views().statusBar->panelText(MainStatusBar::kMisfitPanel); }
};

double misfitNumber(const QString &text)
{
    return StrToValue(text.toStdString());
}

constexpr const char *kLocked[] = {"SpeedButton1", "SpeedButton4", "SpeedButton6", "File1",
                                   "Options1"};

TEST(MainCommands, OpenForwardSwitchLinesAndInvert)
{
    Window w;
    w->show();
    w.commands->chooseOpenFile = [] { return QString::fromStdString(kExample.string()); };
    w.action("SpeedButton1")->trigger();
    ASSERT_TRUE(w->state().dataloaded) << w.prompter().errors.join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kestrane [two_lines.gm]"));
    EXPECT_EQ(w.lines()->count(), 2);
    EXPECT_EQ(w->state().survdata.activeline, 0);
    EXPECT_TRUE(w.action("SpeedButton7")->isEnabled());
    EXPECT_TRUE(w.action("SpeedButton3")->isEnabled());
    // The data graph has the observed points of both methods, and their calculated curves.
    EXPECT_GT(w->views().observedGravity->count(), 0);
    EXPECT_GT(w->views().observedMagnetics->count(), 0);
    EXPECT_GT(w->views().calculatedGravity->count(), 0);
    EXPECT_GT(w->views().calculatedMagnetics->count(), 0);
    // The section shows the line's model: its picture covers the mesh's area, opaque.
    {
        TTModelSection2d &section = *w->views().blockSection;
        section.relayout();
        const QImage &picture = section.modelimage->image;
        const QRectF area = section.modelimage->screenRect(section.bottomAxis(), section.leftAxis());
        EXPECT_NEAR(picture.width(), area.width(), 2.0);
        EXPECT_GT(picture.width(), 100);
        EXPECT_GT(picture.height(), 50);
        EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255);
        // Density: the gravity colour range.
        EXPECT_EQ(section.view().minvalue, -5.0);
        EXPECT_EQ(section.view().maxvalue, 5.0);
    }
    // The first line has a mesh, its observation points and a misfit.
    ASSERT_FALSE(w->views().blockSection->model().grids.empty());
    EXPECT_GT(w->views().stationPoints->count(), 0);
    EXPECT_FALSE(isMissing(misfitNumber(w.misfit())));
    // Recent files: the file opened.
    ASSERT_EQ(w.commands->recentFiles->items().size(), 1u);
    EXPECT_EQ(w.commands->recentFiles->items()[0]->data().toString().toStdString(),
              kExample.string());

    // Space runs the forward problem: the misfit is shown again.
    w->views().statusBar->setPanelText(MainStatusBar::kMisfitPanel, QString());
    QTest::keyClick(w.form(), Qt::Key_Space);
    const double start = misfitNumber(w.misfit());
    ASSERT_FALSE(isMissing(start)) << w.misfit().toStdString();
    EXPECT_GT(start, 0.0);
    // Not while a text field has the focus.
    QLineEdit edit(w.form());
    w->views().statusBar->setPanelText(MainStatusBar::kMisfitPanel, QString());
    QTest::keyClick(&edit, Qt::Key_Space);
    EXPECT_EQ(w.misfit(), QString());
    EXPECT_EQ(edit.text(), QStringLiteral(" "));

    // Line 2 and back: line 1's model as it was.
    MeshModel &mesh = w->views().blockSection->model();
    mesh.grids[0][1][1] = 0.25;
    const ararofdoubleM line1 = mesh.grids[0];
    const arofdoubleM line1x = mesh.xnodes;
    w.commands->selectLine(1, true);
    EXPECT_EQ(w->state().survdata.activeline, 1);
    EXPECT_NE(mesh.grids[0], line1); // line 2 has a model of its own
    w.commands->selectLine(0, true);
    EXPECT_EQ(w->state().survdata.activeline, 0);
    EXPECT_EQ(mesh.xnodes, line1x);
    EXPECT_EQ(mesh.grids[0], line1);

    // Run inversion: locked while it runs, the misfit falls, the progress plot fills.
    w->state().inversion.IterNumb = 2;
    w.action("Displayprocess1")->setChecked(true);
    w->views().statusBar->setPanelText(MainStatusBar::kMisfitPanel, QString());
    QTest::keyClick(w.form(), Qt::Key_Space);
    const double before = misfitNumber(w.misfit());
    // Unlocked, each control has its state of before the run again.
    std::map<std::string, bool> enabledBefore;
    for (const char *name : kLocked)
        enabledBefore[name] = w.action(name)->isEnabled();
    EXPECT_TRUE(enabledBefore["SpeedButton4"]); // "Program setup" is locked only while the run lasts
    bool sawLock = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!w->engine().InCalc)
            return;
        sawLock = true;
        for (const char *name : kLocked)
            EXPECT_FALSE(w.action(name)->isEnabled()) << name;
        EXPECT_TRUE(w.commands->runInversion().locked());
        EXPECT_EQ(w.action("abcToolbarButton1")->toolTip(), QStringLiteral("Stop inversion"));
        // Nothing replaces what the engine works on: no file, no line switch, no forward.
        const int line = w->state().survdata.activeline;
        EXPECT_FALSE(w.commands->OpenData(QString::fromStdString(kExample.string())));
        w.commands->selectLine(1 - line, true);
        EXPECT_EQ(w->state().survdata.activeline, line);
        probe.stop();
    });
    probe.start(0);
    w.action("abcToolbarButton1")->trigger();
    probe.stop();
    EXPECT_TRUE(sawLock);
    EXPECT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();
    const double after = misfitNumber(w.misfit());
    ASSERT_FALSE(isMissing(after)) << w.misfit().toStdString();
    EXPECT_LT(after, before);
    EXPECT_GT(w.commands->progressPlot->series[0]->count(), 0);
    EXPECT_GT(w.commands->progressPlot->series[1]->count(), 0);
    EXPECT_EQ(w.action("abcToolbarButton1")->toolTip(), QStringLiteral("Start inversion"));
    for (const char *name : kLocked)
        EXPECT_EQ(w.action(name)->isEnabled(), enabledBefore[name]) << name;

    // A second press stops the run and the interface is unlocked.
    w->state().inversion.IterNumb = 10;
    int presses = 0;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (w->engine().InCalc && presses == 0) {
            ++presses;
            w.action("abcToolbarButton1")->trigger();
            EXPECT_TRUE(w->state().stop.requested(StopSource::RunButton));
        }
    });
    stopper.start(0);
    w.action("abcToolbarButton1")->trigger();
    stopper.stop();
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(w->engine().InCalc);
    EXPECT_FALSE(w.commands->runInversion().locked());
    EXPECT_LT(w->engine().Run.IterationNo, 10);
    for (const char *name : kLocked)
        EXPECT_EQ(w.action(name)->isEnabled(), enabledBefore[name]) << name;

    // Escape requests a stop of long calculations.
    QTest::keyClick(w.form(), Qt::Key_Escape);
    EXPECT_TRUE(w->state().stop.requested(StopSource::Escape));
}

TEST(MainCommands, InversionSettingChangedInItsMenuReachesTheRunAndTheSettingsFile)
{
    Window w;
    const fs::path settingsFile = w.settings().file();
    w.commands->chooseOpenFile = [] { return QString::fromStdString(kExample.string()); };
    w.action("SpeedButton1")->trigger();
    ASSERT_TRUE(w->state().dataloaded);
    ASSERT_FALSE(w->state().inversion.startmodelasapriory);

    // "Start model" of the reference-model menu is the setting; a run takes it.
    w.action("Startmodel1")->trigger();
    EXPECT_TRUE(w->state().inversion.startmodelasapriory);
    EXPECT_FALSE(w->state().inversion.switches.Median1);
    w->state().inversion.IterNumb = 1;
    w.action("abcToolbarButton1")->trigger();
    EXPECT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();
    EXPECT_TRUE(w->engine().Settings.startmodelasapriory);
    EXPECT_FALSE(w->engine().Settings.switches.Median1);
    EXPECT_EQ(w->engine().Run.IterationNo, 1);
    w.prompter().answers.push_back(Prompter::Answer::No); // the changed model is not saved
    ASSERT_TRUE(w->close());

    // The settings file keeps it, and a new window shows it as the menu's mark.
    EXPECT_TRUE(IniFile(settingsFile).readBool("common", "startmodelasapriory", false));
    MainFormContext c;
    c.settingsFile = settingsFile;
    ScriptedPrompter prompter;
    c.prompter = &prompter;
    c.threads = 1;
    TMainForm again(std::move(c));
    EXPECT_TRUE(again.state().inversion.startmodelasapriory);
    EXPECT_EQ(again.state().inversion.IterNumb, 1);
    QMenu *reference = again.views().menus->menu("referencemodel1");
    ASSERT_NE(reference, nullptr);
    Q_EMIT reference->aboutToShow();
    EXPECT_TRUE(again.views().menus->action("Startmodel1")->isChecked());
    EXPECT_FALSE(again.views().menus->action("Median1")->isChecked());
}

TEST(MainCommands, WindowShortcuts)
{
    Window w;
    TTModelSection2d &section = *w->views().blockSection;
    const bool zoom = section.AllowZoom;
    QTest::keyClick(w.form(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(section.AllowZoom, !zoom);
    EXPECT_EQ(section.AllowPanning, !zoom);
    QTest::keyClick(w.form(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(section.AllowZoom, zoom);

    // Ctrl+Z undoes the last change of the model.
    ASSERT_TRUE(w.commands->OpenData(QString::fromStdString(kExample.string())));
    MeshModel &mesh = section.model();
    const double before = mesh.grids[0][2][2];
    mesh.grids[0][2][2] = 1.5;
    mesh.SaveUndo();
    QTest::keyClick(w.form(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mesh.grids[0][2][2], before);

    // A text field keeps Ctrl+A for itself.
    QLineEdit edit(w.form());
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(section.AllowZoom, zoom);

    // Releasing the key takes the data graph's cursor circle away.
    w->views().graphs->cursorToolActive = true;
    QTest::keyRelease(w.form(), Qt::Key_Alt);
    EXPECT_FALSE(w->views().graphs->cursorToolActive);
}

TEST(MainCommands, CommandLineFileOpensOnceAndJoinsTheRecentFiles)
{
    Window w;
    int calls = 0;
    w.commands->arguments = [&] {
        ++calls;
        return QStringList {QString::fromStdString(kExample.string())};
    };
    w->commandLineTimer().start(1);
    QTRY_VERIFY_WITH_TIMEOUT(w->state().dataloaded, 10000);
    EXPECT_FALSE(w->commandLineTimer().isActive());
    EXPECT_EQ(w.commands->recentFiles->items().size(), 1u);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kestrane [two_lines.gm]"));
}

TEST(MainCommands, EscapeWhileAFileIsReadLeavesTheWindowAsItWas)
{
    Window w;
    w->show();
    ASSERT_TRUE(w.commands->OpenData(QString::fromStdString(kExample.string())));
    const QString title = w->windowTitle();
    const int lineItems = w.lines()->count();
    const int active = w->state().survdata.activeline;
    const std::size_t points = w->state().survdata.allpoints.size();

    // Large enough that the reader serves events (and so sees the key) before it is done.
    const fs::path big = w.settings().dir() / "big.gm";
    {
        std::ofstream out(big);
        out << "line xpos ypos z grav\n";
        for (int i = 0; i < 40000; ++i)
            out << 1 + i / 1000 << ' ' << i % 1000 << ' ' << i / 1000 * 100 << " 5 1.5\n";
    }
    // The key arrives through the window's event loop while the open runs.
    QTimer::singleShot(0, w.form(), [&] { QTest::keyClick(w.form(), Qt::Key_Escape); });
    EXPECT_FALSE(w.commands->OpenData(QString::fromStdString(big.string())));
    EXPECT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_EQ(w.lines()->count(), lineItems);
    EXPECT_EQ(w->state().survdata.activeline, active);
    EXPECT_EQ(w->state().survdata.allpoints.size(), points);
    EXPECT_TRUE(w->state().dataloaded);
    // The press stopped that open only: the same file opens afterwards.
    EXPECT_FALSE(w->state().stop.requested(StopSource::Escape));
    ASSERT_TRUE(w.commands->OpenData(QString::fromStdString(big.string())));
    EXPECT_EQ(w->state().survdata.lines.size(), 40u);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kestrane [big.gm]"));
}

// Escape while a large compressed project is unpacked: the open ends, nothing is said, and the
// window stays as it was.
TEST(MainCommands, EscapeWhileAProjectIsUnpackedLeavesTheWindowAsItWas)
{
    Window w;
    w->show();
    const fs::path big = w.settings().dir() / "big.gm";
    {
        std::ofstream out(big);
        out << "line xpos ypos z grav\n";
        for (int i = 0; i < 40000; ++i)
            out << 1 + i / 1000 << ' ' << i % 1000 << ' ' << i / 1000 * 100 << " 5 1.5\n";
    }
    ASSERT_TRUE(w.commands->OpenData(QString::fromStdString(big.string())));
    ProjectFile project;
    project.survdata = w->state().survdata;
    project.survdata.activeline = 0;
    const auto packed =
        WriteProjectFile((w.settings().dir() / "big.gmp").string(), project, false, true);
    ASSERT_TRUE(packed) << packed.error().message;
    ASSERT_TRUE(w.commands->OpenData(QString::fromStdString(kExample.string())));
    const QString title = w->windowTitle();
    const int lineItems = w.lines()->count();
    const std::size_t points = w->state().survdata.allpoints.size();

    QTimer::singleShot(0, w.form(), [&] { QTest::keyClick(w.form(), Qt::Key_Escape); });
    EXPECT_FALSE(w.commands->OpenData(QString::fromStdString(*packed)));
    EXPECT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_EQ(w.lines()->count(), lineItems);
    EXPECT_EQ(w->state().survdata.allpoints.size(), points);
    // The press stopped that open only: the project opens afterwards.
    ASSERT_TRUE(w.commands->OpenData(QString::fromStdString(*packed)));
    EXPECT_EQ(w->state().survdata.allpoints.size(), 40000u);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kestrane [big.zgmp]"));
}

TEST(MainCommands, RejectedFileAndCancelledOffer)
{
    Window w;
    const fs::path bad = w.settings().dir() / "bad.gm";
    {
        std::ofstream(bad) << "line prpos z\n1 0 1\n1 10 2\n";
    }
    EXPECT_FALSE(w.commands->OpenData(QString::fromStdString(bad.string())));
    // The window's message, the reader's reason and the file with its line, each on its own line.
    ASSERT_EQ(w.prompter().errors.size(), 1);
    EXPECT_EQ(w.prompter().errors[0],
              QStringLiteral("Error in data file!\nThe header line names no gravity or magnetic "
                             "column.\n")
                  + QString::fromStdString(bad.string()) + QStringLiteral(", line 1: line prpos z"));
    EXPECT_TRUE(w.commands->recentFiles->items().empty());

    // A changed project that "Save file" could save and Cancel in the save offer: nothing is
    // opened, the list unchanged.
    ASSERT_TRUE(w.commands->OpenData(QString::fromStdString(kExample.string())));
    ASSERT_TRUE(w->state().modelchanged);
    w.action("Savefile1")->setEnabled(true);
    const fs::path other = w.settings().dir() / "other.gm";
    fs::copy_file(kExample, other);
    w.commands->chooseOpenFile = [&] { return QString::fromStdString(other.string()); };
    w.prompter().answers = {Prompter::Answer::Cancel};
    w.action("Openfile1")->trigger();
    EXPECT_EQ(w.prompter().questions.size(), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kestrane [two_lines.gm]"));
    EXPECT_TRUE(w.commands->recentFiles->items().empty());
}

// The window's progress for its field calculations, through which the sensitivity matrix's build
// runs out of memory once it has begun (the window's engine has no workers: the build reports
// from its own thread).
class MatrixBuildRunsOut : public Progress
{
public:
    explicit MatrixBuildRunsOut(Progress &window) : m_window(window) { }
    bool armed = true;
    void stage(std::string_view text) override
    {
        if (armed && text.starts_with("Forward matrix calculation")) {
            armed = false;
            throw std::bad_alloc();
        }
        m_window.stage(text);
    }
    void fraction(double done) override { m_window.fraction(done); }
    void pump() override { m_window.pump(); }
    bool stopRequested(StopSource source) const override { return m_window.stopRequested(source); }

private:
    Progress &m_window;
};

// Running out of memory is told by what ran out: the mesh forward calculation and the mesh
// inversion by the size of the line, any other command by its name. Each time the open project
// stays as it was and the interface is unlocked.
TEST(MainCommands, AnOutOfMemoryFailureSaysWhatRanOut)
{
    enum class Where { MeshForward, MeshInversion, FileOpen, InversionPreparation };
    struct Case {
        const char *name;
        Where where;
        const char *named; // the command the message names; none: the line's size
    };
    const Case cases[] = {
        {"the mesh forward calculation", Where::MeshForward, nullptr},
        {"the mesh inversion", Where::MeshInversion, nullptr},
        {"File > Open", Where::FileOpen, "Open file"},
        {"Run inversion before the mesh inversion", Where::InversionPreparation, "Run inversion"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w->show();
        ASSERT_TRUE(w.commands->OpenData(QString::fromStdString(kExample.string())));
        ASSERT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();
        w->state().inversion.IterNumb = 2;

        // Each place runs out once, through the hooks the window's commands already call.
        bool exhausted = false;
        const auto runOut = [&](Where where) {
            if (where == c.where && !exhausted) {
                exhausted = true;
                throw std::bad_alloc();
            }
        };
        const auto step = w->engine().OnAfterCalcStep;
        w->engine().OnAfterCalcStep = [&](ResForwardInvers &e) {
            runOut(Where::MeshInversion);
            if (step)
                step(e);
        };
        const auto opening = w.commands->onOpening;
        w.commands->onOpening = [&] {
            runOut(Where::FileOpen);
            if (opening)
                opening();
        };
        const auto preparing = w.commands->beforeInversion;
        w.commands->beforeInversion = [&] {
            runOut(Where::InversionPreparation);
            if (preparing)
                preparing();
        };
        Progress *const windowProgress = w.commands->parts().progress;
        MatrixBuildRunsOut matrixBuild(*windowProgress);

        const survey data = w->state().survdata;
        const ararofdoubleM cells = w->views().blockSection->model().grids.at(0);
        const QString title = w->windowTitle();
        std::map<std::string, bool> enabled;
        for (const char *name : kLocked)
            enabled[name] = w.action(name)->isEnabled();

        switch (c.where) {
        case Where::MeshForward:
            // A mesh edit leaves the matrix stale: "Forward problem" builds it again.
            w.commands->parts().progress = &matrixBuild;
            w->state().forward.matrixdirty = true;
            w.action("SpeedButton6")->trigger();
            w.commands->parts().progress = windowProgress;
            exhausted = !matrixBuild.armed;
            break;
        case Where::MeshInversion:
        case Where::InversionPreparation:
            w.action("abcToolbarButton1")->trigger();
            break;
        case Where::FileOpen: {
            const fs::path other = w.settings().dir() / "other.gm";
            fs::copy_file(kExample, other);
            w.commands->chooseOpenFile = [&] { return QString::fromStdString(other.string()); };
            w.prompter().answers = {Prompter::Answer::No}; // should the save be offered
            w.action("Openfile1")->trigger();
            break;
        }
        }
        EXPECT_TRUE(exhausted);

        QString expected;
        if (c.named) {
            expected = QStringLiteral("Not enough memory for the command \"%1\".").arg(c.named);
        } else {
            int stations = 0;
            for (const obs &p : data.linepoints)
                stations += isMissing(p.grav) ? 0 : 1;
            const std::size_t columns = w->views().blockSection->model().xnodes.size() - 1;
            const std::size_t rows = w->views().blockSection->model().znodes.size() - 1;
            expected = QString::fromStdString(
                LineTooLargeText(stations, static_cast<std::int64_t>(columns * rows)));
            EXPECT_TRUE(expected.startsWith("The line is too large for a mesh model: "));
        }
        ASSERT_EQ(w.prompter().errors.size(), 1);
        EXPECT_EQ(w.prompter().errors[0], expected);

        EXPECT_TRUE(w->state().survdata == data);
        EXPECT_EQ(w->views().blockSection->model().grids.at(0), cells);
        EXPECT_EQ(w->windowTitle(), title);
        EXPECT_FALSE(w->engine().InCalc);
        EXPECT_FALSE(w.commands->runInversion().locked());
        for (const char *name : kLocked)
            EXPECT_EQ(w.action(name)->isEnabled(), enabled[name]) << name;
    }
}

// An item of the menus, the tool bar or a tool window whose command runs out of memory says so,
// naming the item as it reads (without its accelerator marks or trailing blank); what was open
// stays, and the window goes on: its menus and tool bars answer and the next forward problem
// calculates. A command that runs inside the commands' own guard is told once, by that guard's
// name ("Open data file" opens as "Open file").
TEST(MainCommands, AnItemThatRunsOutOfMemoryIsNamedAndTheWindowGoesOn)
{
    enum class Seam { InputText, ChooseFile, ChooseBoundaryFile };
    struct Case {
        const char *item; // design name
        Seam seam; // where the allocation fails
        const char *named;
    };
    const Case cases[] = {
        {"Subrtatuservalue1", Seam::InputText, "Subtract user(med) value"}, // Operations
        {"Reducetopole1", Seam::InputText, "Reduce to pole"}, // a transformation
        {"Addtoproject1", Seam::ChooseFile, "Add to project"}, // File
        {"SpeedButton1", Seam::ChooseFile, "Open file"}, // tool bar
        {"abcToolbarButton6", Seam::ChooseBoundaryFile, "Load boundaries from file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        Window w;
        w->show();
        ASSERT_TRUE(w.commands->OpenData(QString::fromStdString(kExample.string())));
        ASSERT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();

        QAction *item = w.action(c.item);
        BoundaryMode &boundaries = boundaryMode(*w.form());
        if (c.seam == Seam::ChooseBoundaryFile) {
            // Boundaries are drawn over a calculated section, in their mode.
            if (!w->state().modelchanged)
                w.action("SpeedButton6")->trigger();
            w.action("Setboundaries1")->trigger();
            boundaries.modeButton->trigger();
            ASSERT_TRUE(w->data().boundmode);
            item = boundaries.loadButton;
        }
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());

        int failures = 0;
        const auto runOut = [&failures]() -> QString {
            ++failures;
            throw std::bad_alloc();
        };
        w.prompter().onInputText = [&] { runOut(); };
        w.commands->chooseOpenFile = runOut;
        boundaries.chooseOpenFile = runOut;

        const survey data = w->state().survdata;
        const ararofdoubleM cells = w->views().blockSection->model().grids.at(0);
        const QString title = w->windowTitle();
        w.prompter().answers = {Prompter::Answer::No}; // should the save be offered

        item->trigger();
        EXPECT_EQ(failures, 1);
        ASSERT_EQ(w.prompter().errors.size(), 1) << w.prompter().errors.join("|").toStdString();
        EXPECT_EQ(w.prompter().errors[0],
                  QStringLiteral("Not enough memory for the command \"%1\".").arg(c.named));
        // The line's field derivatives are worked out from its observations before anything is
        // asked (a cancelled "Reduce to pole" keeps them too): the rest is as it was.
        survey now = w->state().survdata;
        survey before = data;
        ClearDerivatives(now);
        ClearDerivatives(before);
        EXPECT_TRUE(now == before);
        EXPECT_EQ(w->views().blockSection->model().grids.at(0), cells);
        EXPECT_EQ(w->windowTitle(), title);
        EXPECT_TRUE(w->data().boundseries.empty());

        // The window answers: nothing is left locked, and "Forward problem" calculates.
        w.prompter().errors.clear();
        w.prompter().onInputText = nullptr;
        EXPECT_TRUE(w->menuBar()->isEnabled());
        EXPECT_TRUE(w.action("SpeedButton6")->isEnabled());
        w->views().statusBar->setPanelText(MainStatusBar::kMisfitPanel, QString());
        w.action("SpeedButton6")->trigger();
        EXPECT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();
        EXPECT_FALSE(isMissing(misfitNumber(w.misfit()))) << w.misfit().toStdString();
    }
}

TEST(MainCommands, MenuStatesWhenMenusOpenAndLanguage)
{
    Window w;
    ASSERT_TRUE(w.commands->OpenData(QString::fromStdString(kExample.string())));
    Q_EMIT w.menu("Model1")->aboutToShow();
    EXPECT_TRUE(w.action("Infiniteborders1")->isChecked());
    EXPECT_EQ(w.action("Infiniteborders1")->text(), QStringLiteral("Infinite borders, auto"));
    Q_EMIT w.menu("Options1")->aboutToShow();
    EXPECT_TRUE(w.action("Seismicdata1")->isVisible());
    EXPECT_FALSE(w.action("DEMdata1")->isVisible());

    w.action("Russian1")->trigger();
    EXPECT_EQ(w->common().LanguageIndex, 1);
    EXPECT_EQ(w.prompter().informed.back(), QString::fromUtf8("Перезапустите приложение"));
    Q_EMIT w.menu("File1")->aboutToShow();
    EXPECT_TRUE(w.action("Russian1")->isChecked());
    EXPECT_FALSE(w.action("English1")->isChecked());
}

}  // namespace KESTRANE_UNITY_ID
