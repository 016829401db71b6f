// The main window on the offscreen platform: its state after creation, the settings it reads and
// writes, the close query (inversion running, the save offer), the settings reset and the map
// key, the engine's gauge events, removallprev and the split between graph and section.

#include <gtest/gtest.h>

#include <fstream>

#include <QDialog>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include "charts/plot/chart_settings.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/startup.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "engine/misfit.h"
#include "engine/res_forward_invers.h"
#include "numerics/ldlt.h"

using namespace kestrane;
using kestrane::test::ScriptedPrompter;
using kestrane::test::SettingsFileScope;
using Answer = Prompter::Answer;

namespace KESTRANE_UNITY_ID {

// A main window with scripted surroundings: dialogs answer from the prompter, and saving and
// terminating only leave a count. The context holds the prompter's address and lambdas that
// capture this, so a Window must stay where it was built. The form is declared last and so
// destroyed first, while the prompter and counters it refers to still exist.
struct Window {
    ScriptedPrompter prompter;
    int saves = 0;
    bool saveSucceeds = true;
    int terminations = 0;
    std::unique_ptr<TMainForm> form;

    Window()
    {
        MainFormContext c;
        // The settings path is resolved here, once per Window, so a test must write its settings
        // file or change KESTRANE_SETTINGS before it declares the Window.
        c.settingsFile = StartSettingsFile(StartOptions {});
        c.prompter = &prompter;
        c.threads = 2;
        // The result is read at the time of the call, which lets a test set saveSucceeds after the
        // form has been built.
        c.saveProject = [this] {
            ++saves;
            return saveSucceeds;
        };
        // Counting in place of quitting keeps the process alive, so a test can go on to look at
        // the window and the file after a reset.
        c.terminate = [this] { ++terminations; };
        form = std::make_unique<TMainForm>(std::move(c));
    }
    // With this operator, w-> reaches the form while w. reaches the fixture's own prompter and
    // counters.
    TMainForm *operator->() const { return form.get(); }
};

// Keys of a section in file order.
std::vector<std::string> keysOf(const std::filesystem::path &file, std::string_view section)
{
    // The file is opened anew on each call, so the result reflects what is on disk at that moment.
    return IniFile(file).keys(section);
}

// The expected keys as owned strings, in the order of CommonSettingsKeys(), so that one EXPECT_EQ
// against keysOf() compares content, count and order together.
std::vector<std::string> commonKeys()
{
    std::vector<std::string> keys;
    for (const std::string_view k : CommonSettingsKeys())
        keys.emplace_back(k);
    return keys;
}

// The settings scope is a fixture member: it is set up before a test body runs and torn down after
// it, so it outlasts every Window declared in that body.
class MainFormTest : public ::testing::Test
{
protected:
    SettingsFileScope settings;
};

// Everything checked here comes from construction alone: the window is not shown, no project is
// loaded and the test writes no settings beforehand.
TEST_F(MainFormTest, CreatedStateFollowsTheFieldTable)
{
    Window w;
    EXPECT_EQ(w->windowTitle(), "Kestrane");
    EXPECT_EQ(w->views().statusBar->panelText(3), "Use right click on mainmenu for hints");
    for (int i = 0; i < MainStatusBar::kPanelCount; ++i)
        EXPECT_NE(w->views().statusBar->panel(i), nullptr) << i;
    // The gauge is no extra widget beside the panels: panel 5 and gauge() must be the same object.
    EXPECT_EQ(w->views().statusBar->panel(5), w->views().statusBar->gauge());
    EXPECT_EQ(w->views().statusBar->gauge()->value(), 0);

    EXPECT_TRUE(w->commandLineTimer().isActive());
    EXPECT_EQ(w->commandLineTimer().interval(), 1000);
    // The window has not been shown, so this tests the state it will open with. Masking with &
    // leaves other state flags free.
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);

    // Pools: the solver's and the engine's, the engine's flag and the stop request cleared.
    EXPECT_EQ(w->ldlSolver().workerCount(), 2);
    // Both pool sizes echo the 2 threads that Window puts into its context, so these numbers
    // change together.
    EXPECT_EQ(w->engine().PoolSize(), 2);
    EXPECT_FALSE(w->engine().InCalc);
    EXPECT_FALSE(w->state().stop.any());
    EXPECT_TRUE(w->engine().OnAfterCalcStep && w->engine().OnAfterCalc && w->engine().OnRefreshModel);

    EXPECT_TRUE(w->state().survdata.infinitenodes);
    // A range is kept as a complex pair, re being the lower end and im the upper: -5 to 5 for the
    // first, -50 to 50 for the second.
    EXPECT_EQ(w->state().survdata.valuerange[0].re, -5);
    EXPECT_EQ(w->state().survdata.valuerange[0].im, 5);
    EXPECT_EQ(w->state().survdata.valuerange[1].re, -50);
    EXPECT_EQ(w->state().survdata.valuerange[1].im, 50);
    EXPECT_EQ(w->common().ModelType, 1);
    EXPECT_EQ(w->common().ParameterType, 0);
    EXPECT_EQ(w->common().DataPlotType, 1);
    EXPECT_EQ(w->data().smoothpasses, 3);
    // Only the sum of the four weights is fixed: 1 + 1 + 1 + 1 passes, and so would 2 + 2 + 0 + 0.
    EXPECT_EQ(w->state().inversion.wsrt + w->state().inversion.wtdem + w->state().inversion.wves
                  + w->state().inversion.wmt,
              4.0);
    // ASSERT rather than EXPECT, because the next lines index the layers and would read past the
    // end of a shorter vector.
    ASSERT_EQ(w->data().layerstructure.layers.size(), 3u);
    EXPECT_EQ(w->data().layerstructure.layers[0][6], kMissing);
    EXPECT_EQ(w->data().layerstructure.layers[1][6], 25);
    EXPECT_EQ(w->data().layerstructure.layers[2][6], 0);
    EXPECT_EQ(w->data().layerstructure.subnodes, 20);
    EXPECT_EQ(w->data().prjinfo.size(), 100u);
    EXPECT_EQ(w->data().reservedints[0], 8);
    EXPECT_EQ(w->data().reservedints[1], 4);
    ASSERT_EQ(w->data().redramp.size(), 101u);
    EXPECT_EQ(w->data().redramp.front(), plot::kColorWhite);
    EXPECT_EQ(w->data().redramp.back(), plot::kColorRed);
    EXPECT_EQ(w->data().blueramp.back(), plot::kColorBlue);

    // The block section is the model chart, depths shown positive, the editing value unset.
    TTModelSection2d &section = *w->views().blockSection;
    // isHidden() and not isVisible(): a child of a window not yet shown is never visible, but it
    // counts as hidden only if it was hidden itself.
    EXPECT_FALSE(section.isHidden());
    EXPECT_EQ(section.leftAxis().DisplayFactor, -1);
    EXPECT_EQ(section.view().cursorvalue, -987654321.0);
    EXPECT_EQ(section.view().scaletype, 0);
    EXPECT_EQ(section.view().minvalue, -50);
    EXPECT_EQ(section.methodmax, 50);
    EXPECT_EQ(section.data().title.text, "velocity block-section");
    EXPECT_EQ(w->views().stationPoints->pointer.style, plot::PointerStyle::Circle);
    EXPECT_NE(w->views().stationPoints->valueList("TMPINT"), nullptr);
    EXPECT_GE(section.data().indexOf(w->views().stationPoints), 0);

    // The data graph: four curves in the legend, the derivative curves out of it.
    const std::vector<std::pair<plot::LineSeries *, int>> curves = {
        {w->views().observedGravity, plot::kColorRed},
        {w->views().calculatedGravity, plot::kColorRed},
        {w->views().observedMagnetics, plot::kColorBlue},
        {w->views().calculatedMagnetics, plot::kColorBlue}};
    // All four curves must exist with their value list and start without points; only the colour
    // differs, red for the gravity pair and blue for the magnetic one.
    for (const auto &[s, color] : curves) {
        EXPECT_EQ(s->color, color);
        EXPECT_TRUE(s->showInLegend);
        EXPECT_NE(s->valueList("TMPINT"), nullptr);
        EXPECT_EQ(s->count(), 0);
    }
    // Only observed curves carry a "StdError" list. The calculated gravity curve is checked below
    // for having none.
    EXPECT_NE(w->views().observedGravity->valueList("StdError", 1), nullptr);
    EXPECT_NE(w->views().observedMagnetics->valueList("StdError", 1), nullptr);
    EXPECT_EQ(w->views().calculatedGravity->valueList("StdError"), nullptr);
    EXPECT_FALSE(w->views().horizontalDerivative->showInLegend);
    EXPECT_FALSE(w->views().verticalDerivative->showInLegend);
    // The window's six beside the graph's own point series (extent, grid, stations, electrodes).
    const plot::ChartData &graph = w->views().dataGraph->data();
    const std::vector<const plot::Series *> own = {w->views().observedGravity, w->views().calculatedGravity, w->views().observedMagnetics,
                                                   w->views().calculatedMagnetics, w->views().horizontalDerivative, w->views().verticalDerivative};
    // Only membership is checked, since indexOf() gives a negative value for a series that is not
    // in the chart. The position is left open because the graph adds series of its own.
    for (const plot::Series *s : own)
        EXPECT_GE(graph.indexOf(s), 0);
    EXPECT_EQ(w->data().isoseries->count(), 0);
}

TEST_F(MainFormTest, AfterClosingTheFileHoldsEveryCommonKeyInOrder)
{
    // Starting without a file ensures that every key found below was written by this window's
    // close.
    ASSERT_FALSE(std::filesystem::exists(settings.file()));
    {
        Window w;
        ASSERT_TRUE(w->close());
    }
    // Whole lists are compared, so a missing key, an additional key or a changed order each fail
    // the test.
    EXPECT_EQ(keysOf(settings.file(), "common"), commonKeys());
    EXPECT_EQ(keysOf(settings.file(), "ms_axi_axes"),
              (std::vector<std::string> {"left", "right", "top", "bottom"}));
    const IniFile ini(settings.file());
    // The fallbacks (-1 here, 0 for minres1) differ from the expected values, so a key missing
    // from the file cannot pass as a correct one.
    EXPECT_EQ(ini.readInteger("common", "ModelType", -1), 1);
    EXPECT_EQ(ini.readInteger("common", "DataPlotType", -1), 1);
    EXPECT_EQ(ini.readFloat("common", "minres1", 0), -100);
}

TEST_F(MainFormTest, StoredValuesAreReadClampedAndWrittenBack)
{
    // Mixes values outside their range, valid ones and one that is not a number. It must be
    // written before the Window exists, since the form reads its settings while it is built.
    settings.write("[common]\r\nminres0=-15\r\nmaxres1=20000\r\nmsolver=1\r\nModelType=0\r\n"
                   "ParameterType=3\r\nIterNumb=25\r\nDampingFac=abc\r\nalang=0\r\n"
                   "[news]\r\nshow=0\r\n");
    {
        Window w;
        // Out-of-range values move to the nearest limit: -15 becomes -8 and 20000 becomes 10000,
        // while 25 for IterNumb lies within range and is kept.
        EXPECT_EQ(w->state().inversion.minres0, -8);
        EXPECT_EQ(w->state().inversion.maxres1, 10000);
        EXPECT_EQ(w->state().inversion.IterNumb, 25);
        EXPECT_EQ(w->state().inversion.DampingFac, 0.1); // not a number: the default
        EXPECT_EQ(w->state().inversion.msolver, 1);
        EXPECT_EQ(w->common().ModelType, 1); // the block section whatever was stored
        EXPECT_EQ(w->common().ParameterType, 0);
        EXPECT_FALSE(w->data().NewsEnabled);
        ASSERT_TRUE(w->close());
    }
    const IniFile ini(settings.file());
    // Read as text to show that closing stores the clamped value and not the -15 that was read.
    EXPECT_EQ(ini.readString("common", "minres0"), "-8");
    EXPECT_EQ(ini.readString("common", "maxres1"), "10000");
    EXPECT_EQ(ini.readInteger("common", "msolver", -1), 1);
    EXPECT_EQ(ini.readInteger("common", "ModelType", -1), 1);
    EXPECT_EQ(ini.readInteger("news", "show", -1), 0); // not the main window's to write
}

TEST_F(MainFormTest, SectionAxesKeepTheirLookBetweenRuns)
{
    {
        Window w;
        w->views().blockSection->leftAxis().TickLength = 9;
        w->views().blockSection->bottomAxis().LabelsAngle = 90;
        // Sets a fixed range on purpose: the look of an axis is stored, but this range must not
        // come back in the next window.
        w->views().blockSection->bottomAxis().setMinMax(2, 3);
        ASSERT_TRUE(w->close());
    }
    // A second form, built after the first has closed and been destroyed, so the look it shows has
    // passed through the settings file.
    Window w;
    const plot::Axis &left = w->views().blockSection->leftAxis();
    const plot::Axis &bottom = w->views().blockSection->bottomAxis();
    EXPECT_EQ(left.TickLength, 9);
    EXPECT_EQ(bottom.LabelsAngle, 90);
    EXPECT_TRUE(bottom.Automatic); // the range follows the model again
    EXPECT_EQ(left.DisplayFactor, -1);
}

// Two independent flags block the close, the engine's InCalc and the window's own running state.
// Each is set while the other is clear, so either one alone must be enough.
TEST_F(MainFormTest, CloseIsRefusedWhileAnInversionRuns)
{
    Window w;
    w->show();
    w->engine().InCalc = true;
    EXPECT_FALSE(w->close());
    w->engine().InCalc = false;
    w->setInversionRunning(true); // the polygon and layered inversions
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    // The refusal comes before any side effect: no settings are written and no save question is
    // put to the user.
    EXPECT_FALSE(std::filesystem::exists(settings.file()));
    EXPECT_TRUE(w.prompter.questions.isEmpty());

    // The same window closes once both flags are clear, so the refused attempts leave nothing
    // behind that blocks it.
    w->setInversionRunning(false);
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(std::filesystem::exists(settings.file()));
}

TEST_F(MainFormTest, SaveOfferDecidesTheClose)
{
    struct Case {
        const char *name;
        Answer answer;
        bool saveSucceeds;
        bool closes;
        int saves;
    };
    const Case cases[] = {
        {"cancel keeps the window", Answer::Cancel, true, false, 0},
        {"no closes without saving", Answer::No, true, true, 0},
        {"yes saves, then closes", Answer::Yes, true, true, 1},
        {"a failed save keeps the window", Answer::Yes, false, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case that closed has left a settings file. Without removing it, the exists()
        // check at the end would report that case and not this one.
        std::filesystem::remove(settings.file());
        Window w;
        // Both flags are needed for the offer: a project must be loaded and its model changed.
        w->state().dataloaded = w->state().modelchanged = true;
        // The offer belongs to a project "Save file" can save.
        w->views().menus->action("Savefile1")->setEnabled(true);
        w.saveSucceeds = c.saveSucceeds;
        w.prompter.answers = {c.answer};
        EXPECT_EQ(w->close(), c.closes);
        EXPECT_EQ(w.prompter.questions, QStringList {"Save changes to project?"});
        EXPECT_EQ(w.saves, c.saves);
        // Settings are written only when the close goes through. With a failed save the answer is
        // Yes and saves becomes 1, yet the window stays and no file appears.
        EXPECT_EQ(std::filesystem::exists(settings.file()), c.closes);
    }
}

// Each case leaves out exactly one of the three conditions for the save offer, so dropping any one
// check from the close query makes a case fail.
TEST_F(MainFormTest, NoSaveOfferWithoutAChangedProjectOrWithoutSaveFile)
{
    struct Case {
        const char *name;
        bool saveFileEnabled, dataloaded, modelchanged;
    };
    const Case cases[] = {
        {"loaded but unchanged", true, true, false},
        {"changed but nothing loaded", true, false, true},
        {"changed, but \"Save file\" disabled", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w->views().menus->action("Savefile1")->setEnabled(c.saveFileEnabled);
        w->state().dataloaded = c.dataloaded;
        w->state().modelchanged = c.modelchanged;
        EXPECT_TRUE(w->close());
        EXPECT_TRUE(w.prompter.questions.isEmpty());
        EXPECT_EQ(w.saves, 0);
    }
}

TEST_F(MainFormTest, ARefusedSettingsWriteStillCloses)
{
    // The settings file's folder is a plain file: nothing can be written under it.
    const auto blocker = settings.dir() / "blocker";
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // its path is used as a folder.
    std::ofstream(blocker) << "x";
    qputenv("KESTRANE_SETTINGS", QByteArray::fromStdString((blocker / "kestrane.in").string()));
    Window w;
    EXPECT_TRUE(w->close());
    // The failed write is reported once, naming the file, but does not veto the close. ASSERT
    // guards the errors[0] access that follows.
    ASSERT_EQ(w.prompter.errors.size(), 1);
    EXPECT_TRUE(w.prompter.errors[0].contains("kestrane.in")) << w.prompter.errors[0].toStdString();
}

TEST_F(MainFormTest, ResetDeletesTheFileAndEndsWithoutWritingIt)
{
    struct Case {
        const char *name;
        bool fileExists;
        // Answers are taken from the front, so their order must follow the order in which the
        // questions are asked.
        std::deque<Answer> answers; // confirmation, then the save offer
        bool changedProject;
        bool deleted;
    };
    const Case cases[] = {
        {"confirmed", true, {Answer::Yes}, false, true},
        {"not confirmed", true, {Answer::No}, false, false},
        {"save offer cancelled", true, {Answer::Yes, Answer::Cancel}, true, false},
        {"saved first", true, {Answer::Yes, Answer::Yes}, true, true},
        {"no file to delete", false, {Answer::Yes}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(settings.file());
        if (c.fileExists)
            settings.write("[common]\r\nalang=1\r\n");
        Window w;
        // A changed project needs the loaded flag, the changed flag and an enabled "Save file"
        // together; otherwise resetSettings() would have no save offer to make and the second
        // answer would go unused.
        w->state().dataloaded = w->state().modelchanged = c.changedProject;
        w->views().menus->action("Savefile1")->setEnabled(c.changedProject);
        w.prompter.answers = c.answers;
        w->resetSettings();
        // Termination goes with an actual deletion. In "save offer cancelled" the reset is
        // confirmed but Cancel follows, so nothing is terminated and the file remains.
        EXPECT_EQ(w.terminations, c.deleted ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(settings.file()), c.fileExists && !c.deleted);
        EXPECT_EQ(w.prompter.informed.contains("Reload software"), c.deleted);
        // Only the missing file is an error. Declining the reset or cancelling the save offer ends
        // it without a message.
        EXPECT_EQ(w.prompter.errors.size(), !c.fileExists ? 1 : 0);
        if (c.deleted) {
            // The program ends without the close query: nothing is written again.
            EXPECT_TRUE(w->close());
            EXPECT_FALSE(std::filesystem::exists(settings.file()));
        }
    }
}

TEST_F(MainFormTest, MapServiceKeyIsAskedMaskedAndStoredAtClose)
{
    QStringList logged;
    // Qt takes the message handler as a plain function pointer, so the lambda cannot capture the
    // list and reaches it through this static pointer.
    static QStringList *sink = nullptr;
    sink = &logged;
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { *sink << m; });
    {
        Window w;
        // One input for two calls: the second editMapServiceKey() finds the list used up, which
        // counts as cancelling.
        w.prompter.inputs = {"secret-key-42"};
        w->editMapServiceKey();
        EXPECT_EQ(w.prompter.inputCalls, QStringList {"API_KEY||"});
        EXPECT_EQ(w->common().MapServiceKey, "secret-key-42");
        w->editMapServiceKey(); // cancelled: the key stays
        // The last part of the recorded call is the value offered for editing: empty at first, the
        // stored key from then on.
        EXPECT_EQ(w.prompter.inputCalls.last(), "API_KEY||secret-key-42");
        EXPECT_EQ(w->common().MapServiceKey, "secret-key-42");
        ASSERT_TRUE(w->close());
    }
    // Restored only after the inner block, so messages from closing and destroying the window are
    // captured too, and before logged goes out of scope, since the handler writes to it.
    qInstallMessageHandler(previous);
    EXPECT_EQ(IniFile(settings.file()).readString("common", "apikey"), "secret-key-42");
    // The key may reach the settings file but must not show up in any message logged while it was
    // entered, stored or written.
    for (const QString &m : logged)
        EXPECT_FALSE(m.contains("secret-key-42")) << m.toStdString();
}

TEST_F(MainFormTest, EngineEventsDriveTheGaugeAndTheMisfitPanel)
{
    Window w;
    QProgressBar *gauge = w->views().statusBar->gauge();
    // With 8 steps each one is worth 12.5 percent, so three steps give 37.5, which the gauge shows
    // as 38.
    w->engine().GaugeSteps = 8;
    for (int step = 1; step <= 3; ++step)
        w->engine().DoAfterCalcStep(w->progress());
    EXPECT_EQ(gauge->value(), 38); // 37.5 to the nearest even
    w->engine().DoAfterCalc();
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_EQ(w->views().statusBar->panelText(MainStatusBar::kMisfitPanel), "*");

    // An accepted model: the misfit of the window's own survey, 100 |10 - 9| / 10 = 10 %.
    obs p;
    p.grav = 10;
    p.gravcalc = 9;
    w->state().survdata.method = kGravity;
    w->state().survdata.linepoints = {p};
    w->engine().DoRefreshModel();
    EXPECT_NEAR(w->engine().RMS, 10, 1e-5);
    // The expected text is built with RMSValueText() from the engine's own value, so this checks
    // that the panel follows the engine and does not fix the number format.
    EXPECT_EQ(w->views().statusBar->panelText(MainStatusBar::kMisfitPanel),
              QString::fromStdString(RMSValueText(w->engine().RMS)));
}

TEST_F(MainFormTest, NewMeshGeometryMarksTheMatrixStale)
{
    Window w;
    ASSERT_FALSE(w->state().forward.matrixdirty);
    w->views().blockSection->SetMesh({0, 10, 20}, {0, 5, 10}, {}, 1);
    // Cleared again after SetMesh() so that only the SetXNodes() call below can be what sets the
    // flag.
    w->state().forward.matrixdirty = false;
    w->views().blockSection->model().SetXNodes(4);
    EXPECT_TRUE(w->state().forward.matrixdirty);
}

TEST_F(MainFormTest, RemovallprevOnAFreshWindowChangesNothingVisible)
{
    Window w;
    w->resize(900, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
    QCoreApplication::processEvents();
    const QImage before = w->grab().toImage();
    // Two grabs in a row must already match. If painting were not repeatable, the comparison after
    // removallprev() would prove nothing.
    ASSERT_EQ(w->grab().toImage(), before);
    w->removallprev();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->grab().toImage(), before);
}

TEST_F(MainFormTest, RemovallprevFreesBoundariesAndTheRubberLine)
{
    Window w;
    plot::ChartData &section = w->views().blockSection->data();
    // The section has series of its own, so the count taken now is the level to return to, not
    // zero.
    const int seriesBefore = section.seriesCount();
    for (int i = 0; i < 2; ++i) {
        auto *s = section.addSeries<plot::LineSeries>();
        s->addXY(0, 0);
        s->addXY(10, 5);
        // The list refers to series that were added to the chart, so removallprev() has to take
        // them out of both; the checks below look at each side.
        w->data().boundseries.push_back(s);
    }
    w->data().isoseries->addXY(1, 1);
    w->views().blockSection->overlaytool->active = true;
    w->removallprev();
    EXPECT_TRUE(w->data().boundseries.empty());
    EXPECT_EQ(section.seriesCount(), seriesBefore);
    EXPECT_EQ(w->data().isoseries->count(), 0);
    EXPECT_FALSE(w->views().blockSection->overlaytool->active);
}

TEST_F(MainFormTest, RemovallprevFreesThe3dViewersRows)
{
    Window w;
    w->sect3d().rows.resize(3);
    w->sect3d().rows[2].modelfile = "a.mod2d";
    w->sect3d().colorlimits[0] = {1, 2};
    w->removallprev();
    // Three rows shrink to one empty row, not to none. ASSERT because rows[0] is read next.
    ASSERT_EQ(w->sect3d().rows.size(), 1u);
    EXPECT_TRUE(w->sect3d().rows[0].vertices.empty());
    EXPECT_DOUBLE_EQ(w->sect3d().colorlimits[0].im, 2); // the colour scale persists
}

TEST_F(MainFormTest, GraphAndSectionKeepTheirSharesWhenTheWindowResizes)
{
    Window w;
    // The window is created maximized; that state has to go before an explicit size can take
    // effect.
    w->setWindowState(Qt::WindowNoState);
    w->resize(800, 600);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
    QSplitter *split = w->views().split;
    // The upper pane's part of the two pane sizes, leaving out the handle. The cast comes before
    // the division, which would otherwise be integer and give 0.
    auto share = [&] {
        const QList<int> s = split->sizes();
        return double(s[0]) / (s[0] + s[1]);
    };
    EXPECT_NEAR(share(), 0.5, 0.01);

    // The user drags the bar to a quarter of the height.
    QWidget *handle = split->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    const int target = split->height() / 4;
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // The target is mapped through global coordinates for the move and again for the release,
    // because the handle itself travels with the drag and its local coordinates shift.
    QTest::mouseMove(handle, handle->mapFromGlobal(split->mapToGlobal(QPoint(grip.x(), target))));
    QTest::mouseRelease(handle, Qt::LeftButton, {},
                        handle->mapFromGlobal(split->mapToGlobal(QPoint(grip.x(), target))));
    const double dragged = share();
    // The limit is looser than the quarter aimed at, leaving room for the handle and the grip
    // offset. If the bar had stayed near 0.5, the resize check below would not test a dragged
    // share.
    ASSERT_LT(dragged, 0.35);

    w->resize(800, 1100);
    QCoreApplication::processEvents();
    EXPECT_NEAR(share(), dragged, 0.01);
}

TEST(DialogHubTest, OneInstanceEachMadeOnFirstUseAndFreedWithTheOwner)
{
    struct SetupDialog : QDialog {
        explicit SetupDialog(QWidget *parent) : QDialog(parent) { }
    };
    struct RangeDialog : QDialog {
        RangeDialog(QWidget *parent, double lo) : QDialog(parent), low(lo) { }
        double low;
    };
    // Held by pointer so that the test can destroy the owner while the hub is still alive.
    auto owner = std::make_unique<QWidget>();
    DialogHub hub(owner.get());
    // find() only looks: it returns null for a dialog not made yet and leaves the count at 0,
    // whereas get() creates one.
    EXPECT_EQ(hub.find<SetupDialog>(), nullptr);
    EXPECT_EQ(hub.count(), 0);
    SetupDialog &a = hub.get<SetupDialog>();
    EXPECT_EQ(&hub.get<SetupDialog>(), &a);
    EXPECT_EQ(a.parentWidget(), owner.get());
    RangeDialog &r = hub.get<RangeDialog>(-5.0);
    EXPECT_EQ(r.low, -5.0);
    EXPECT_EQ(&hub.get<RangeDialog>(7.0), &r); // made once: later arguments change nothing
    EXPECT_EQ(hub.find<SetupDialog>(), &a);
    EXPECT_EQ(hub.count(), 2);
    // QPointer becomes null when its object is deleted, so the deletion can be observed without
    // touching the reference a, which dangles after the reset.
    QPointer<QDialog> watch = &a;
    owner.reset();
    EXPECT_TRUE(watch.isNull());
    // The hub outlives its dialogs and must no longer count those deleted along with their parent.
    EXPECT_EQ(hub.count(), 0);
}

}  // namespace KESTRANE_UNITY_ID
