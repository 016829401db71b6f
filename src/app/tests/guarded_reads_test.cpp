// Every command that reads a file the user picks, given a pipe, a link to /dev/zero, a folder or a
// file beyond its reader's size: one message naming the file, the open project as it was. A
// command still waiting after a second is let go by a writer opening the pipe; it would then read
// an empty file and say something else, so the guard's own message shows that it never waited.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/background_pictures.h"
#include "app/borehole_wiring.h"
#include "app/boundary_mode.h"
#include "app/graphics_map_wiring.h"
#include "app/line_layout_wiring.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/model_files.h"
#include "app/project_commands.h"
#include "app/sounding_wiring.h"
#include "app_test_util.h"
#include "boreholes/ui/borehole_editor.h"
#include "boreholes/ui/geological_editor.h"
#include "dialog_watch.h"
#include "../../charts/tests/pipe_release.h"
#include "io/ui/line_layout_window.h"
#include "numerics/expected.h"
#include "views/ui/graphics_map.h"
#include "views/ui/sect3d_window.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// A main window with the example data open and a scratch folder for the files a test makes. The
// members' order matters: dir is built from window.settings, so window has to be declared, and so
// constructed, before it.
struct Window {
    test::TestMainWindow window;
    fs::path dir = window.settings.dir() / "guarded_reads";
    Window()
    {
        // Pipes and links left by an earlier run would make mkfifo and create_symlink fail on a
        // name already taken. The removal takes the links themselves, not what they point to.
        fs::remove_all(dir);
        fs::create_directories(dir);
        window->commands().arguments = [] { return QStringList(); };
        // EXPECT and not ASSERT, because the fatal assertions return from their function and do
        // not compile in a constructor.
        EXPECT_TRUE(window->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    }
    TMainForm &form() const { return *window.form; }
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    // The prompter's own list, by reference, so that a test can empty it before a command and
    // count what that command alone reported.
    QStringList &errors() { return window.prompter.errors; }
};

// A command given the file, as the user reaches it.
struct Command {
    const char *name;
    // Ends the names of all four files the command is given. Several entries trigger the same
    // action and differ only in this, such as "Sectionfile1" with .png, .sec and .sgy, so it
    // selects the reader under test.
    const char *extension;
    std::uintmax_t cap; // the reader's largest file; 0: it reads only what it needs
    // Null goes with a cap of 0; the message is formatted only where there is a cap.
    const char *tooLarge; // the message of a file beyond the cap, "%1" the file
    // Puts the file into the command's chooser and triggers its action, once for each file. An
    // ASSERT inside ends only this function, so the test asks for fatal failures after the call.
    std::function<void(Window &, const QString &file)> run;
    std::function<void(Window &)> prepare = {}; // the mode the command needs, set once before
};

// The answer No is there in case the command offers to save the open project first. The list is
// assigned, not appended to, so an answer that was not asked for does not pile up from one file to
// the next.
void openAs(Window &w, const QString &file, const char *action)
{
    w->commands().chooseOpenFile = [file] { return file; };
    w.window.prompter.answers = {Prompter::Answer::No};
    w.action(action)->trigger();
}

// Only sets the chooser; the caller triggers the action. The lambda holds its own copy of the file
// name, as it stays installed after this function has returned.
void chooseModelFile(Window &w, const QString &file)
{
    modelFileDialog(w.form()) = [file](const QString &, bool) { return ModelFileChoice {file, 0}; };
}

// Shared by the four sounding loaders, which differ in their action. This chooser returns a list,
// here of exactly one file.
void loadSounding(Window &w, const QString &file, const char *action)
{
    SetSoundingFileChooser(w.form(), [file](const QString &, bool) { return QStringList {file}; });
    w.action(action)->trigger();
}

// Loads through the geological editor, which is opened by the first call and reused while it stays
// visible. The filter goes back with the file as the user's choice in the dialog: 0 for a section
// file, 1 for polygons.
void geologicalLoad(Window &w, const QString &file, int filter, bool boreholes)
{
    GeologicalEditorWindow &ed = geologicalEditor(w.form());
    if (!ed.isVisible())
        w.action("Geologicaleditor1")->trigger();
    // Set again on each call, since it carries this call's file and filter.
    ed.chooseFile = [file, filter](bool, const QString &) {
        return GeologicalEditorWindow::FileChoice {file, filter};
    };
    (boreholes ? ed.loadBoreholesAction : ed.loadPolygonsAction)->trigger();
}

// The runner is handed the editor and plays the user in it, so it must be installed before the
// menu action is triggered. Opening a borehole file and a section file both go through openAction;
// only the palette has its own action.
void boreholeEditorLoad(Window &w, const QString &file, bool palette)
{
    SetBoreholeEditorRunner(w.form(), [file, palette](BoreholeEditor &ed) {
        ed.chooseFile = [file](BoreholeEditor::FileDialog, const QString &) {
            return BoreholeEditor::FileChoice {file, 0};
        };
        (palette ? ed.loadPaletteAction : ed.openAction)->trigger();
    });
    w.action("Createboreholedata1")->trigger();
}

// Shows the map on the first call and reuses it while it is visible, so the component is asked for
// only then.
void graphicsMapBackground(Window &w, const QString &file)
{
    GraphicsMap *map = GraphicsMapWindow(w.form());
    if (!map->isVisible()) {
        // Answers the component question that comes with showing the map. It lives only to the end
        // of this block, so it cannot answer a later dialog.
        test::DialogWatch<ComponentDialog> component([](ComponentDialog &d) { d.accept(); });
        w.action("Graphicsmap1")->trigger();
    }
    map->services.chooseBackground = [file] { return file; };
    // The entry is taken by its position: a new first item in the background menu would change
    // what is tested here.
    map->backgroundMenu()->actions()[0]->trigger();
}

// Loads the background from inside the line settings, which are opened anew for each file and
// ended by the interpretation button once the load has been tried.
void lineSettingsBackground(Window &w, const QString &file)
{
    const bool autoAccept = test::AutoAcceptLineLayout;
    // Keeps the test helper from answering the window by itself, as the watch below has to load
    // the file first.
    test::AutoAcceptLineLayout = false;
    test::DialogWatch<LineSettingsWindow> watch([file](LineSettingsWindow &d) {
        d.services.chooseBackground = [file] { return file; };
        d.backgroundMenu->actions()[0]->trigger();
        d.interpretationButton->click();
    });
    w.action("Setsurveylines1")->trigger();
    // Put back to the value found, not simply to true, so the function changes nothing for its
    // caller.
    test::AutoAcceptLineLayout = autoAccept;
}

// Opens the 3D viewer, loads the boreholes in it and closes it again with reject, so each file
// meets a newly shown viewer.
void viewerBoreholes(Window &w, const QString &file)
{
    test::DialogWatch<Sect3dWindow> watch([file](Sect3dWindow &d) {
        d.chooseBoreholeFile = [file] { return file; };
        d.boreholesButton->click();
        d.reject();
    });
    w.action("N3Dsections1")->trigger();
}

// The table the test walks through. It is built once, on the first call, and the order of its
// entries counts: they share one window, and a mode switched on by one entry's prepare is still
// there for those after it.
const std::vector<Command> &commands()
{
    static const char *kBorehole = "The file \"%1\" is too large for a borehole file.";
    static const char *kSounding = "The file \"%1\" is too large for a sounding file.";
    static const char *kSection = "The file \"%1\" is too large for a section file.";
    static const char *kPicture = "The picture \"%1\" is too large.";
    static const std::vector<Command> all = {
        {"Open file (data)", ".gm", 20'000'000,
         "The file \"%1\" holds 20 MB: opening it needs about 180 MB of memory, more than the "
         "90 MB the program may use.",
         [](Window &w, const QString &f) { openAs(w, f, "Openfile1"); }},
        {"Open file (project)", ".gmp", 90'000'000, "The project \"%1\" is too large to open.",
         [](Window &w, const QString &f) { openAs(w, f, "Openfile1"); }},
        {"Open file (packed project)", ".zgmp", 90'000'000,
         "The project \"%1\" is too large to open.",
         [](Window &w, const QString &f) { openAs(w, f, "SpeedButton1"); }},
        {"Add to project", ".gm", 20'000'000,
         "The file \"%1\" holds 20 MB: opening it needs about 180 MB of memory, more than the "
         "90 MB the program may use.",
         [](Window &w, const QString &f) { openAs(w, f, "Addtoproject1"); }},
        {"Import 3D topography", ".txt", 512u << 20,
         "The file \"%1\" is too large for a topography file.",
         [](Window &w, const QString &f) {
             // A failed ASSERT here leaves only the lambda, with the error list empty; the test
             // stops at its check for fatal failures right after the run.
             auto *project = w->findChild<ProjectCommands *>(QStringLiteral("ProjectCommands"));
             ASSERT_NE(project, nullptr);
             project->chooseTopographyFile = [f] { return f; };
             // The menu is not opened on screen, so its signal is sent by hand to bring its items'
             // states up to date before the check that the import is enabled.
             Q_EMIT w->views().menus->menu("opography1")->aboutToShow();
             ASSERT_TRUE(w.action("Importtopography1")->isEnabled());
             w.action("Importtopography1")->trigger();
         }},
        {"Section background picture", ".png", std::uintmax_t(1) << 30, kPicture,
         [](Window &w, const QString &f) {
             ChooseBackgroundFile(w.form()) = [f] { return f; };
             w.action("Sectionfile1")->trigger();
         }},
        {"Section background from a section file", ".sec", 256u << 20, kSection,
         [](Window &w, const QString &f) {
             ChooseBackgroundFile(w.form()) = [f] { return f; };
             w.action("Sectionfile1")->trigger();
         }},
        {"Section background from SEG-Y", ".sgy", 0, nullptr,
         [](Window &w, const QString &f) {
             // With a cap of 0 the oversized file is left out, so this command meets three files:
             // the pipe, the link and the folder.
             ChooseBackgroundFile(w.form()) = [f] { return f; };
             w.action("Sectionfile1")->trigger();
         }},
        {"Import model/data (layers)", ".lay", 64u << 20,
         "The file \"%1\" is too large for a layers file.",
         [](Window &w, const QString &f) {
             chooseModelFile(w, f);
             w.action("Importdata1")->trigger();
         }},
        {"Import model/data (curve)", ".dat", 512u << 20,
         "The file \"%1\" is too large for a model file.",
         [](Window &w, const QString &f) {
             chooseModelFile(w, f);
             w.action("Importdata1")->trigger();
         }},
        {"Geological editor: section file", ".sec", 256u << 20, kSection,
         [](Window &w, const QString &f) { geologicalLoad(w, f, 0, false); }},
        {"Geological editor: polygons", ".plg", 512u << 20,
         "The file \"%1\" is too large for a polygon file.",
         [](Window &w, const QString &f) { geologicalLoad(w, f, 1, false); }},
        {"Geological editor: boreholes", ".crt", 256u << 20, kBorehole,
         [](Window &w, const QString &f) { geologicalLoad(w, f, 0, true); }},
        {"Borehole editor: open", ".crt", 256u << 20, kBorehole,
         [](Window &w, const QString &f) { boreholeEditorLoad(w, f, false); }},
        {"Borehole editor: section file", ".sec", 256u << 20, kSection,
         [](Window &w, const QString &f) { boreholeEditorLoad(w, f, false); }},
        {"Borehole editor: palette", ".txt", 256u << 20, kBorehole,
         [](Window &w, const QString &f) { boreholeEditorLoad(w, f, true); }},
        {"Graphics map background picture", ".png", std::uintmax_t(1) << 30, kPicture,
         [](Window &w, const QString &f) { graphicsMapBackground(w, f); }},
        {"Graphics map background drawing", ".dxf", 512u << 20,
         "The drawing holds too many entities.",
         [](Window &w, const QString &f) { graphicsMapBackground(w, f); }},
        {"Graphics map background section", ".sec", 256u << 20, kSection,
         [](Window &w, const QString &f) { graphicsMapBackground(w, f); }},
        {"Line settings map", ".png", std::uintmax_t(1) << 30, kPicture,
         [](Window &w, const QString &f) { lineSettingsBackground(w, f); }},
        {"Load VES data", ".ves", 256u << 20, kSounding,
         [](Window &w, const QString &f) { loadSounding(w, f, "LoadVESdata1"); }},
        {"Load MT data", ".mt", 256u << 20, kSounding,
         [](Window &w, const QString &f) { loadSounding(w, f, "LoadMTdata1"); }},
        {"Load SRT data", ".st", 256u << 20, kSounding,
         [](Window &w, const QString &f) { loadSounding(w, f, "LoadSRTdata1"); }},
        {"Load TDEM data", ".tdf", 256u << 20, kSounding,
         [](Window &w, const QString &f) { loadSounding(w, f, "LoadTDEMdata1"); }},
        {"Boundaries", ".bnd", 64u << 20, "The file \"%1\" is too large for a boundary file.",
         [](Window &w, const QString &f) {
             BoundaryMode &mode = boundaryMode(w.form());
             mode.chooseOpenFile = [f] { return f; };
             mode.loadButton->trigger();
         },
         [](Window &w) {
             // The mode is there once a model has been calculated.
             if (!w->state().modelchanged)
                 w.action("SpeedButton6")->trigger();
             // The mode is entered here once and stays on for all four files, which is why this is
             // not part of the run.
             w.action("Setboundaries1")->trigger();
             boundaryMode(w.form()).modeButton->trigger();
             ASSERT_TRUE(w->data().boundmode);
         }},
        {"3D viewer boreholes", ".crt", 256u << 20, kBorehole,
         [](Window &w, const QString &f) { viewerBoreholes(w, f); }},
        // Last: the polygonal mode stays on.
        {"Load polygons", ".plg", 512u << 20, "The file \"%1\" is too large for a polygon file.",
         [](Window &w, const QString &f) {
             chooseModelFile(w, f);
             w.action("Loadpolygons1")->trigger();
         },
         [](Window &w) { w.action("SpeedButton9")->trigger(); }},
    };
    return all;
}

// What the project holds for the user: the stations with their observations, the lines with
// their stations, the active line and the window's caption. (A command may store the active
// line's working copy into the survey first, which changes nothing of these.)
struct Snapshot {
    std::size_t points = 0;
    std::vector<double> observations;
    // The station indices of each line in their order, so a reordered line counts as a change too.
    std::vector<std::vector<int>> lines;
    int active = -1;
    QString title;
    // Copies the values out of the survey, so what the command does afterwards cannot reach the
    // snapshot.
    explicit Snapshot(Window &w)
    {
        const survey &s = w->state().survdata;
        points = s.allpoints.size();
        for (const obs &p : s.allpoints)
            observations.insert(observations.end(), {p.x, p.y, p.z, p.grav, p.mag});
        for (const tlinesd &line : s.lines)
            lines.push_back(line.pointindex);
        active = s.activeline;
        title = w->windowTitle();
    }
    // Member by member and with no tolerance: an observation that was recalculated and came out a
    // rounding step away already counts as changed.
    bool operator==(const Snapshot &) const = default;
};

// Runs each command of the table on four files in one window. After each file there must be
// exactly one message, beginning as expected, and a snapshot equal to the one taken just before.
TEST(GuardedReads, EveryCommandRefusesWhatIsNoFileAndKeepsTheProject)
{
    Window w;
    // Data files and projects are weighed against the memory the program may use.
    w->state().memoryBudget = 90'000'000;
    // Shared by the pipe and the link: the link is judged by the device it leads to.
    const std::string pipeSays = "it is a pipe, a device or a socket, not a file.";
    for (std::size_t k = 0; k < commands().size(); ++k) {
        const Command &c = commands()[k];
        SCOPED_TRACE(c.name);
        if (c.prepare)
            c.prepare(w);
        // An ASSERT that fails in prepare returns only from its lambda; without this check the
        // command would run outside its mode and fail in a misleading way.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // The index keeps the names apart where commands share an extension: "Open file (data)"
        // gets pipe0.gm and "Add to project" pipe3.gm. The pipes stay in the folder during the
        // test, so a repeated name would make mkfifo fail.
        const std::string n = std::to_string(k);
        const fs::path pipe = w.dir / ("pipe" + n + c.extension);
        const fs::path zero = w.dir / ("zero" + n + c.extension);
        const fs::path folder = w.dir / ("folder" + n + c.extension);
        const fs::path large = w.dir / ("large" + n + c.extension);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", zero);
        fs::create_directory(folder);
        struct Case {
            fs::path file;
            std::string says;
        } cases[] = {
            {pipe, "Cannot read file \"" + pipe.string() + "\": " + pipeSays},
            {zero, "Cannot read file \"" + zero.string() + "\": " + pipeSays},
            {folder, "Cannot read file \"" + folder.string() + "\": it is a folder."},
            {large, c.cap ? formatMessage(c.tooLarge, {large.string()}) : std::string()},
        };
        // One byte beyond the cap: for layers 64 << 20 is 67,108,864, so the file has 67,108,865
        // bytes. The stream only creates the file, because resize_file needs one that exists.
        if (c.cap) {
            std::ofstream(large, std::ios::binary).close();
            fs::resize_file(large, c.cap + 1); // holes: nothing is written or read
        }
        for (const Case &hostile : cases) {
            // Empty only for the oversized file of a command without a cap, which was not created
            // either.
            if (hostile.says.empty())
                continue;
            SCOPED_TRACE(hostile.file.string());
            // Taken anew for each file, after prepare, so a change made by entering a mode is not
            // blamed on the command.
            const Snapshot before(w);
            w.errors().clear();
            test::RunLettingWaitingPipesGo(
                [&] { c.run(w, QString::fromStdString(hostile.file.string())); }, {pipe});
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            // Fatal, as the next check reads the first message. None would mean a silent refusal,
            // two that the same failure was told twice.
            ASSERT_EQ(w.errors().size(), 1) << w.errors().join('\n').toStdString();
            // Only the beginning is compared, which leaves a command free to add details after it.
            EXPECT_TRUE(w.errors()[0].startsWith(QString::fromStdString(hostile.says)))
                << w.errors()[0].toStdString();
            EXPECT_TRUE(Snapshot(w) == before);
        }
        // Where no such file was made this does nothing and is no error.
        fs::remove(large);
    }
}

// The other side of the guard: a link must be judged by its target, so one that leads to a regular
// file is read like that file.
TEST(GuardedReads, LinksToRegularFilesAreReadAsTheFiles)
{
    Window w;
    // A polygon file through a link, into the polygonal mode's model.
    const fs::path plg = w.dir / "link.plg";
    fs::create_symlink(fs::path(KESTRANE_TEST_DATA) / "polygons" / "flat.plg", plg);
    // Loading polygons needs the polygonal mode, switched on as the table's last entry does.
    w.action("SpeedButton9")->trigger();
    chooseModelFile(w, QString::fromStdString(plg.string()));
    w.action("Loadpolygons1")->trigger();
    EXPECT_TRUE(w.errors().isEmpty()) << w.errors().join('\n').toStdString();
    // A data file through a link opens as the file.
    const fs::path gm = w.dir / "link.gm";
    fs::create_symlink(test::kExampleData, gm);
    const std::size_t points = w->state().survdata.allpoints.size();
    openAs(w, QString::fromStdString(gm.string()), "Openfile1");
    EXPECT_TRUE(w.errors().isEmpty()) << w.errors().join('\n').toStdString();
    // The link leads to the data already open, so an equal count shows complete data but not that
    // anything was opened. The caption shows that, as it now has the link's name instead of
    // two_lines.gm.
    EXPECT_EQ(w->state().survdata.allpoints.size(), points);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kestrane [link.gm]"));
}

} // namespace KESTRANE_UNITY_ID
