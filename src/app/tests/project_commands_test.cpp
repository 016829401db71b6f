// The project commands of the main window on the offscreen platform: a project saved through the
// save dialog and opened again equals the window it came from, a refused file keeps the open
// project, the save offer's answers, the command line's project rule, "Add to project",
// "Create synthetic survey" and "Import 3D topography".

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

#include <QAction>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/graphics_map_wiring.h"
#include "views/ui/graphics_map.h"
#include "views/ui/plan_graphs_view.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/observation_dialog.h"
#include "app/project_commands.h"
#include "app/small_dialogs.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "charts/section2d/mesh_settings_text.h"
#include "dialog_watch.h"
#include "../../charts/tests/file_dialog_typing.h"
#include "interp/data_curves.h"
#include "soundings/ui/layered_model_dialog.h"

using namespace kestrane;
using kestrane::test::DialogWatch;
using kestrane::test::TypeFileName;
using kestrane::test::WaitUntilActive;
using kestrane::test::ScriptedPrompter;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

struct Window {
    kestrane::test::TestMainWindow window;
    MainWindowCommands &commands;
    ProjectCommands &project;

    // The files of a test lie in a folder of its own (the settings folder goes with each window).
    fs::path m_dir;

    Window()
        : commands(window->commands()),
          project(*window->findChild<ProjectCommands *>(QStringLiteral("ProjectCommands")))
    {
        static int made = 0;
        commands.arguments = [] { return QStringList(); };
        m_dir = fs::temp_directory_path()
            / ("kestrane_projects_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~Window() { fs::remove_all(m_dir); }
    TMainForm &form() const { return *window.form; }
    MainWindowState &state() const { return window.form->state(); }
    ScriptedPrompter &prompter() { return window.prompter; }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    fs::path dir() const { return m_dir; }
    fs::path write(const std::string &name, const std::string &bytes) const
    {
        const fs::path p = dir() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    bool open(const fs::path &file) { return commands.OpenData(QString::fromStdString(file.string())); }
    QString counts() const { return window->views().statusBar->panelText(7); }
};

std::string bytesOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers the save dialog as a user does: the file type, "zipped", the name, Save.
void answerSaveDialog(QFileDialog &d, int filter, bool zipped, const fs::path &file)
{
    ASSERT_EQ(d.objectName(), QStringLiteral("SaveDialog1"));
    d.selectNameFilter(d.nameFilters().at(filter));
    auto *chb = d.findChild<QCheckBox *>(QStringLiteral("chb"));
    ASSERT_NE(chb, nullptr);
    chb->setChecked(zipped);
    ASSERT_TRUE(TypeFileName(d, QString::fromStdString(file.string())));
    static_cast<QDialog &>(d).accept();
}

// Ticks "zipped" of the active save dialog as a user does, from the keyboard: the focus leaves the
// name field, so the name there follows the type (a field with the focus keeps what it holds).
void tickZipped(QFileDialog &d)
{
    auto *chb = d.findChild<QCheckBox *>(QStringLiteral("chb"));
    ASSERT_NE(chb, nullptr);
    chb->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chb, Qt::Key_Space);
}

// Clicks "Save data file" with the dialog answered.
void clickSave(Window &w, int filter, bool zipped, const fs::path &file)
{
    DialogWatch<QFileDialog> watch([&](QFileDialog &d) { answerSaveDialog(d, filter, zipped, file); });
    w.action("SpeedButton2")->trigger();
    EXPECT_EQ(watch.shown, 1);
}

// What a reopened project must give back, compared by values.
struct Snapshot {
    std::vector<tlinesd> lines;
    adata points;
    InversionSettings inversion;
    std::array<QString, 4> palettes;
    std::array<complexM, 2> ranges;
    arofdoubleM observedGravity, calculatedGravity, observedMagnetics;
    std::vector<QString> prjinfo;

    explicit Snapshot(Window &w)
    {
        w.project.storeActiveLine();
        const MainWindowState &s = w.state();
        lines = s.survdata.lines;
        points = s.survdata.allpoints;
        inversion = s.inversion;
        palettes = w.form().data().palettetexts;
        ranges = s.survdata.valuerange;
        const MainWindowViews &v = w.form().views();
        observedGravity = v.observedGravity->yValues();
        calculatedGravity = v.calculatedGravity->yValues();
        observedMagnetics = v.observedMagnetics->yValues();
        prjinfo = w.form().data().prjinfo;
    }
};

void expectSame(const Snapshot &a, const Snapshot &b)
{
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(a.lines[i].pointindex, b.lines[i].pointindex);
        EXPECT_EQ(a.lines[i].xnodes, b.lines[i].xnodes);
        EXPECT_EQ(a.lines[i].znodes, b.lines[i].znodes);
        EXPECT_EQ(a.lines[i].cellvalues, b.lines[i].cellvalues);
        EXPECT_EQ(a.lines[i].celllimits, b.lines[i].celllimits);
        EXPECT_EQ(a.lines[i].fixedcells, b.lines[i].fixedcells);
        EXPECT_EQ(a.lines[i].linesettings, b.lines[i].linesettings);
    }
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        EXPECT_EQ(a.points[i].grav, b.points[i].grav);
        EXPECT_EQ(a.points[i].mag, b.points[i].mag);
        EXPECT_EQ(a.points[i].position, b.points[i].position);
    }
    EXPECT_TRUE(a.inversion == b.inversion);
    EXPECT_EQ(a.palettes[0], b.palettes[0]);
    EXPECT_EQ(a.palettes[1], b.palettes[1]);
    EXPECT_EQ(a.ranges[0].re, b.ranges[0].re);
    EXPECT_EQ(a.ranges[1].im, b.ranges[1].im);
    EXPECT_EQ(a.observedGravity, b.observedGravity);
    EXPECT_EQ(a.calculatedGravity, b.calculatedGravity);
    EXPECT_EQ(a.observedMagnetics, b.observedMagnetics);
    EXPECT_EQ(a.prjinfo, b.prjinfo);
}

TEST(ProjectCommands, ASavedProjectOpensAsItWasSavedAndSavesTheSameBytes)
{
    Window w;
    w.form().show();
    // Nothing to save before data are loaded.
    EXPECT_FALSE(w.action("SpeedButton2")->isEnabled());
    EXPECT_FALSE(w.action("Savefile1")->isEnabled());
    // A data file has no partner model: the joint and coupled inversions are off after it.
    w.state().inversion.switches.Invert1 = true;
    w.state().inversion.switches.Seismicdata2 = true;
    ASSERT_TRUE(w.open(kExample));
    EXPECT_FALSE(w.state().inversion.switches.Invert1);
    EXPECT_FALSE(w.state().inversion.switches.Seismicdata2);
    EXPECT_FALSE(w.action("Invert1")->isChecked());
    EXPECT_TRUE(w.action("SpeedButton2")->isEnabled());
    EXPECT_TRUE(w.action("Savefile1")->isEnabled());

    // A cell edited and fixed, an inversion run, a note in the project information.
    MeshModel &mesh = w.form().views().blockSection->model();
    mesh.grids[0][1][1] = 0.25;
    if (!mesh.fixedcells.empty() && !mesh.fixedcells[1].empty())
        mesh.fixedcells[1][1] = true;
    w.state().inversion.IterNumb = 1;
    w.action("abcToolbarButton1")->trigger();
    ASSERT_TRUE(w.state().modelchanged);
    w.form().data().prjinfo[0] = QStringLiteral("Профиль 1");
    // The plan map's graph settings go with the project.
    GraphicsMap *map = GraphicsMapWindow(w.form());
    ASSERT_NE(map, nullptr);
    map->graphs().data().transparency = 35;
    map->graphs().data().keycolors[5] = 0x00FF00;
    ASSERT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();

    const fs::path plain = w.dir() / "a.gmp";
    clickSave(w, 0, false, plain);
    ASSERT_TRUE(fs::exists(plain));
    EXPECT_EQ(w.form().windowTitle(), QStringLiteral("Kestrane [a.gmp]"));
    // "zipped" with the name x writes only x.zgmp.
    const fs::path zipped = w.dir() / "x.gmp";
    clickSave(w, 0, true, zipped);
    EXPECT_FALSE(fs::exists(zipped));
    ASSERT_TRUE(fs::exists(w.dir() / "x.zgmp"));
    // The dialog keeps the type and the choice for the next save.
    EXPECT_EQ(w.project.saveType, ProjectCommands::kSaveProject);
    EXPECT_TRUE(w.project.zipped);
    // A second save gives the same bytes.
    const fs::path again = w.dir() / "again.gmp";
    clickSave(w, 0, false, again);
    EXPECT_EQ(bytesOf(again), bytesOf(plain));
    const Snapshot saved(w);

    for (const fs::path &file : {plain, w.dir() / "x.zgmp"}) {
        SCOPED_TRACE(file.filename().string());
        Window r;
        r.form().show();
        ASSERT_TRUE(r.open(file)) << r.prompter().errors.join("|").toStdString();
        EXPECT_EQ(r.form().windowTitle(),
                  QStringLiteral("Kestrane [%1]").arg(QString::fromStdString(file.filename().string())));
        EXPECT_TRUE(r.action("Savefile1")->isEnabled());
        EXPECT_TRUE(r.counts().contains(QStringLiteral(" points,  ")));
        EXPECT_TRUE(r.counts().endsWith(QStringLiteral(" blocks")));
        expectSame(saved, Snapshot(r));
        const setting &plan = GraphicsMapWindow(r.form())->graphs().data();
        EXPECT_EQ(plan.transparency, 35);
        EXPECT_EQ(plan.keycolors[5], 0x00FF00);
        // Saved again from the reopened window: the same bytes.
        r.project.zipped = false;
        const fs::path copy = r.dir() / "copy.gmp";
        clickSave(r, 0, false, copy);
        EXPECT_EQ(bytesOf(copy), bytesOf(plain));
    }
}

TEST(ProjectCommands, TheCountsStayShownBetweenTheStagesOfCalculations)
{
    Window w;
    ASSERT_TRUE(w.open(kExample));
    const MainWindowState &state = w.state();
    const QString loaded = CountsText((long long)state.survdata.linepoints.size(), state.mesh.cellcount,
                                      CountedParts::Blocks);
    EXPECT_EQ(w.counts(), loaded);
    ASSERT_GT(state.mesh.cellcount, 0);

    // A method switch builds the other method's forward matrix, whose stage text ends empty.
    w.action("SpeedButton3")->trigger();
    EXPECT_EQ(w.counts(), loaded);
    w.action("SpeedButton7")->trigger();
    EXPECT_EQ(w.counts(), loaded);

    // An inversion writes its stages on the panel while it runs, the counts come back after it.
    w.state().inversion.IterNumb = 1;
    QStringList during;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (w.window->engine().InCalc && during.size() < 50)
            during << w.counts();
    });
    probe.start(0);
    w.action("abcToolbarButton1")->trigger();
    probe.stop();
    EXPECT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();
    EXPECT_FALSE(during.isEmpty());
    EXPECT_NE(during.filter(QStringLiteral("Iter")).size(), 0) << during.join("|").toStdString();
    EXPECT_EQ(w.counts(), loaded);

    // The counts are those of the state of then: a line switch counts the line shown.
    w.commands.selectLine(1, true);
    w.window->views().statusBar->setPanelText(MainStatusBar::kCountsPanel, QString());
    EXPECT_EQ(w.counts(), CountsText((long long)state.survdata.linepoints.size(), state.mesh.cellcount,
                                     CountedParts::Blocks));
}

TEST(ProjectCommands, TheLayeredSwitchesAndStartSettingsGoWithTheProject)
{
    Window w;
    w.form().show();
    ASSERT_TRUE(w.open(kExample));
    auto *dialog = dynamic_cast<LayeredModelSettingsDialog *>(w.commands.parts().layeredModel);
    ASSERT_NE(dialog, nullptr);
    // Each switch clicked away from its state at start; the start model's settings changed.
    const char *switches[] = {"InvertTDEMdata1", "InvertSRTdata1", "Invertboundaries1",
                              "ransparent1",     "Editmode1",      "Drawlabels1"};
    std::map<std::string, bool> clicked;
    for (const char *item : switches) {
        QAction *a = w.action(item);
        ASSERT_NE(a, nullptr) << item;
        ASSERT_TRUE(a->isEnabled()) << item;
        const bool before = a->isChecked();
        a->trigger();
        ASSERT_NE(a->isChecked(), before) << item;
        clicked[item] = a->isChecked();
    }
    dialog->model().startThickness = 37.25;
    dialog->model().thicknessFactor = 1.75;
    w.state().modelchanged = true;
    const fs::path file = w.dir() / "layered.gmp";
    clickSave(w, 0, false, file);
    ASSERT_TRUE(fs::exists(file));

    Window r;
    r.form().show();
    ASSERT_TRUE(r.open(file)) << r.prompter().errors.join("|").toStdString();
    for (const char *item : switches)
        EXPECT_EQ(r.action(item)->isChecked(), clicked[item]) << item;
    // The picture follows its marks.
    const LayeredView &view = r.form().views().blockSection->layeredview;
    EXPECT_EQ(view.drawLabels, clicked["Drawlabels1"]);
    EXPECT_EQ(view.transparent, clicked["ransparent1"]);
    EXPECT_EQ(view.editMarks, clicked["Editmode1"]);
    const auto *reopened =
        dynamic_cast<LayeredModelSettingsDialog *>(r.commands.parts().layeredModel);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->model().startThickness, 37.25);
    EXPECT_EQ(reopened->model().thicknessFactor, 1.75);
}

TEST(ProjectCommands, TheActiveMethodsPaletteGoesOnToTheNextFile)
{
    Window w;
    w.form().show();
    ASSERT_TRUE(w.open(kExample));
    const int method = w.state().survdata.method;
    TTModelSection2d &block = *w.form().views().blockSection;
    block.view().scaletype = block.view().scaletype == 0 ? 1 : 0;
    const QString shown = MeshSettingsToStr(block);
    ASSERT_NE(w.form().data().palettetexts[std::size_t(method)], shown);
    ASSERT_TRUE(w.open(kExample));
    EXPECT_EQ(w.form().data().palettetexts[std::size_t(method)], shown);
}

TEST(ProjectCommands, ARefusedFileKeepsTheOpenProject)
{
    Window w;
    w.form().show();
    ASSERT_TRUE(w.open(kExample));
    w.state().modelchanged = true;
    const fs::path project = w.dir() / "p.gmp";
    w.project.runSaveDialog = [&](const QString &) { return QString::fromStdString(project.string()); };
    ASSERT_TRUE(w.project.saveFile());
    w.state().modelchanged = false;
    // "GMP" in capitals is a project too.
    const fs::path capitals = w.dir() / "P2.GMP";
    fs::copy_file(project, capitals);
    ASSERT_TRUE(w.open(capitals));
    EXPECT_EQ(w.form().windowTitle(), QStringLiteral("Kestrane [P2.GMP]"));
    const Snapshot before(w);
    const QString title = w.form().windowTitle();

    const std::string bytes = bytesOf(project);
    const fs::path cut = w.write("cut.gmp", bytes.substr(0, bytes.size() / 3));
    const fs::path bad = w.write("bad.gm", "nothing here\n");
    for (const fs::path &file : {cut, bad}) {
        SCOPED_TRACE(file.filename().string());
        w.prompter().errors.clear();
        EXPECT_FALSE(w.open(file));
        ASSERT_EQ(w.prompter().errors.size(), 1);
        EXPECT_TRUE(w.prompter().errors[0].contains(QString::fromStdString(file.filename().string())));
        EXPECT_EQ(w.form().windowTitle(), title);
        expectSame(before, Snapshot(w));
    }
}

// Projects that a damaged disk or a hostile sender leaves: zeros, plain and compressed, a saved
// project whose second half is zeros (plain and compressed), and a mesh stored with more nodes
// than a mesh may have. "Open file" refuses each with a message naming the file (and the line of
// the mesh), and the project that was open stays, on the screen too.
TEST(ProjectCommands, HostileProjectsAreRefusedThroughOpenFile)
{
    Window w;
    w.form().show();
    ASSERT_TRUE(w.open(kExample));
    const fs::path project = w.dir() / "p.gmp";
    w.project.runSaveDialog = [&](const QString &) { return QString::fromStdString(project.string()); };
    ASSERT_TRUE(w.project.saveFile());
    w.state().modelchanged = false;

    auto stored = ReadProjectFile(project.string());
    ASSERT_TRUE(stored) << stored.error().message;
    ASSERT_EQ(stored->survdata.lines.size(), 2u);
    stored->survdata.lines[1].xnodes.assign(20000, 0.0);
    stored->survdata.lines[1].znodes.assign(20000, 0.0);
    const fs::path nodes = w.dir() / "nodes.gmp";
    ASSERT_TRUE(WriteProjectFile(nodes.string(), *stored));
    const fs::path zeros = w.write("zeros.gmp", std::string(9 << 10, '\0'));
    const fs::path packedZeros = fs::path(KESTRANE_TEST_DATA) / "project" / "zero_filled.zgmp";
    // The saved project with its second half zeroed, as a power loss leaves it, plain and
    // compressed (qCompress puts the length before a zlib stream).
    std::string halfZeroed = bytesOf(project);
    std::fill(halfZeroed.begin() + static_cast<std::ptrdiff_t>(halfZeroed.size() / 16 * 8),
              halfZeroed.end(), '\0');
    const fs::path zeroedTail = w.write("zeroed_tail.gmp", halfZeroed);
    const QByteArray packed = qCompress(QByteArray::fromStdString(halfZeroed), 9).mid(4);
    const fs::path packedZeroedTail = w.write("zeroed_tail.zgmp", packed.toStdString());

    QApplication::processEvents();
    const Snapshot before(w);
    const QString title = w.form().windowTitle();
    const QImage section = w.form().views().blockSection->grab().toImage();
    struct Case {
        fs::path file;
        QString named; // a part of the message besides the file's name
    };
    const Case cases[] = {
        {nodes, QStringLiteral("a mesh stored for the line 2 cannot be used: its 20000 X and 20000 Z "
                               "nodes exceed the 5000 a mesh axis may have")},
        {zeros, QStringLiteral("is a corrupt or truncated project")},
        {packedZeros, QStringLiteral("is a corrupt or truncated project")},
        {zeroedTail, QStringLiteral("is a corrupt or truncated project")},
        {packedZeroedTail, QStringLiteral("is a corrupt or truncated project")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        w.prompter().errors.clear();
        w.commands.chooseOpenFile = [&c] { return QString::fromStdString(c.file.string()); };
        w.action("Openfile1")->trigger();
        ASSERT_EQ(w.prompter().errors.size(), 1);
        EXPECT_TRUE(w.prompter().errors[0].contains(QString::fromStdString(c.file.filename().string())))
            << w.prompter().errors[0].toStdString();
        EXPECT_TRUE(w.prompter().errors[0].contains(c.named)) << w.prompter().errors[0].toStdString();
        EXPECT_EQ(w.form().windowTitle(), title);
        expectSame(before, Snapshot(w));
        QApplication::processEvents();
        EXPECT_EQ(w.form().views().blockSection->grab().toImage(), section);
    }
}

// An allocation that fails on the way of an open ends in a message, not in the end of the
// program, and the next open works: whether it fails while the file is read (the open holds
// back every other open then) or once the survey is in place.
TEST(ProjectCommands, AnAllocationFailureWhileOpeningEndsInAMessage)
{
    for (const bool whileReading : {true, false}) {
        SCOPED_TRACE(whileReading ? "while reading" : "after reading");
        Window w;
        w.form().show();
        const auto opening = w.commands.onOpening;
        const auto loaded = w.commands.onLoaded;
        bool exhausted = true;
        w.commands.onOpening = [&] {
            if (exhausted && whileReading)
                throw std::bad_alloc();
            if (opening)
                opening();
        };
        w.commands.onLoaded = [&](const ProjectFile *project) {
            if (exhausted && !whileReading)
                throw std::bad_alloc();
            if (loaded)
                loaded(project);
        };
        w.commands.chooseOpenFile = [] { return QString::fromStdString(kExample.string()); };
        w.action("Openfile1")->trigger();
        ASSERT_EQ(w.prompter().errors.size(), 1);
        EXPECT_EQ(w.prompter().errors[0],
                  QStringLiteral("Not enough memory for the command \"Open file\"."));

        exhausted = false;
        w.prompter().errors.clear();
        w.action("Openfile1")->trigger();
        EXPECT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();
        EXPECT_EQ(w.form().windowTitle(), QStringLiteral("Kestrane [two_lines.gm]"));
        EXPECT_EQ(w.state().survdata.lines.size(), 2u);
    }
}

TEST(ProjectCommands, TheSaveOfferGoesOnOnlyAfterASave)
{
    Window w;
    w.form().show();
    ASSERT_TRUE(w.open(kExample));
    const fs::path other = w.dir() / "other.gm";
    fs::copy_file(kExample, other);
    w.commands.chooseOpenFile = [&] { return QString::fromStdString(other.string()); };
    w.project.saveType = ProjectCommands::kSaveDataText;
    QString preset;
    QString answer;
    int typeInDialog = 0;
    w.project.runSaveDialog = [&](const QString &p) {
        preset = p;
        typeInDialog = w.project.saveType;
        return answer;
    };
    const auto edited = [&] {
        w.state().modelchanged = true;
        w.form().views().blockSection->model().grids[0][0][0] = 0.5;
    };

    // Cancel: the project stays and nothing is opened.
    edited();
    w.prompter().answers = {Prompter::Answer::Cancel};
    w.action("SpeedButton1")->trigger();
    EXPECT_EQ(w.form().windowTitle(), QStringLiteral("Kestrane [two_lines.gm]"));
    EXPECT_EQ(w.form().views().blockSection->model().grids[0][0][0], 0.5);

    // Yes with a save that fails: the project stays too; the dialog showed the project type,
    // and the type chosen before is given back.
    answer = QString::fromStdString((w.dir() / "no such folder" / "p.gmp").string());
    w.prompter().answers = {Prompter::Answer::Yes};
    w.action("SpeedButton1")->trigger();
    EXPECT_EQ(typeInDialog, ProjectCommands::kSaveProject);
    EXPECT_EQ(preset.toStdString(), (kExample.parent_path() / "two_lines.gmp").string());
    EXPECT_EQ(w.project.saveType, ProjectCommands::kSaveDataText);
    EXPECT_EQ(w.prompter().errors.size(), 1);
    EXPECT_EQ(w.form().windowTitle(), QStringLiteral("Kestrane [two_lines.gm]"));
    EXPECT_EQ(w.form().views().blockSection->model().grids[0][0][0], 0.5);

    // Yes with a save that works: saved, then the other file opens.
    answer = QString::fromStdString((w.dir() / "saved.gmp").string());
    w.prompter().answers = {Prompter::Answer::Yes};
    w.action("SpeedButton1")->trigger();
    EXPECT_TRUE(fs::exists(w.dir() / "saved.gmp"));
    EXPECT_EQ(w.form().windowTitle(), QStringLiteral("Kestrane [other.gm]"));

    // "Save data as text" writes the observed data as a data file that opens again.
    answer = QString::fromStdString((w.dir() / "text.gmp").string());
    ASSERT_TRUE(w.project.saveFile());
    EXPECT_FALSE(fs::exists(w.dir() / "text.gmp"));
    const std::size_t points = w.state().survdata.allpoints.size();
    ASSERT_TRUE(w.open(w.dir() / "text.gm"));
    EXPECT_EQ(w.state().survdata.allpoints.size(), points);
}

TEST(ProjectCommands, TheNameProposedIsTheOneTheSaveWritesAndNeverTheDataFile)
{
    struct Case {
        const char *name;
        int type;
        bool zipped;
        const char *proposed; // empty: nothing is proposed
    };
    const std::string data = "/survey/two_lines.gm";
    const Case cases[] = {
        {"/survey/two_lines.gm", ProjectCommands::kSaveProject, false, "/survey/two_lines.gmp"},
        {"/survey/two_lines.gm", ProjectCommands::kSaveProjectCalculated, true,
         "/survey/two_lines.zgmp"},
        {"/survey/two_lines.gmp", ProjectCommands::kSaveProject, true, "/survey/two_lines.zgmp"},
        {"/survey/two_lines.zgmp", ProjectCommands::kSaveModelPicture, true, "/survey/two_lines.bmp"},
        {"/survey/two_lines.gmp", ProjectCommands::kSaveGrid, false, "/survey/two_lines.dat"},
        {"/survey/two_lines", ProjectCommands::kSaveProject, false, "/survey/two_lines.gmp"},
        // "Save data as text" would name the data file read: nothing is proposed.
        {"/survey/two_lines.gmp", ProjectCommands::kSaveDataText, false, ""},
        {"/survey/other.gmp", ProjectCommands::kSaveDataText, false, "/survey/other.gm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectCommands::ProposedSaveName(QString::fromUtf8(c.name), c.type, c.zipped,
                                                    QString::fromStdString(data))
                      .toStdString(),
                  c.proposed)
            << c.name << " type " << c.type;
}

TEST(ProjectCommands, ExitWithYesProposesTheProjectNameAndAZippedSaveShowsItsFile)
{
    Window w;
    w.form().show();
    const fs::path data = w.dir() / "two_lines.gm";
    fs::copy_file(kExample, data);
    ASSERT_TRUE(w.open(data));
    const std::string dataBytes = bytesOf(data);
    w.project.saveType = ProjectCommands::kSaveDataText; // given back after the offer

    // File > Exit of a changed project, "Yes": the real save dialog, looked at and cancelled.
    QString shown, shownZipped, shownAsText;
    QStringList zippedFilters;
    int typeShown = 0;
    {
        DialogWatch<QFileDialog> look([&](QFileDialog &d) {
            auto *chb = d.findChild<QCheckBox *>(QStringLiteral("chb"));
            auto *name = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(chb && name);
            ASSERT_TRUE(WaitUntilActive(d));
            shown = d.selectedFiles().value(0);
            typeShown = int(d.nameFilters().indexOf(d.selectedNameFilter())) + 1;
            tickZipped(d);
            ASSERT_TRUE(chb->isChecked());
            shownZipped = d.selectedFiles().value(0);
            zippedFilters = d.nameFilters();
            // The last type, "Save data as text", chosen with the keyboard.
            auto *types = d.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            QTest::keyClick(types, Qt::Key_End);
            ASSERT_EQ(types->currentIndex(), ProjectCommands::kSaveDataText - 1);
            shownAsText = name->text();
            static_cast<QDialog &>(d).reject();
        });
        w.state().modelchanged = true;
        w.prompter().answers = {Prompter::Answer::Yes};
        w.action("Exit1")->trigger();
        EXPECT_EQ(look.shown, 1);
    }
    EXPECT_EQ(typeShown, ProjectCommands::kSaveProject);
    EXPECT_EQ(fs::path(shown.toStdString()), w.dir() / "two_lines.gmp");
    EXPECT_EQ(fs::path(shownZipped.toStdString()), w.dir() / "two_lines.zgmp");
    EXPECT_TRUE(zippedFilters.at(0).endsWith(QStringLiteral("(*.zgmp)")));
    EXPECT_TRUE(zippedFilters.at(1).endsWith(QStringLiteral("(*.zgmp)")));
    EXPECT_TRUE(zippedFilters.at(6).endsWith(QStringLiteral("(*.gm)")));
    EXPECT_EQ(shownAsText, QString()); // the data file is never proposed
    // Cancelled: the window stays, the data file is untouched, the type chosen before is back.
    EXPECT_TRUE(w.form().isVisible());
    EXPECT_EQ(bytesOf(data), dataBytes);
    EXPECT_EQ(w.project.saveType, ProjectCommands::kSaveDataText);

    // A zipped save under the name proposed: the title names the file written.
    w.project.saveType = ProjectCommands::kSaveProject;
    DialogWatch<QFileDialog> save([&](QFileDialog &d) {
        ASSERT_TRUE(WaitUntilActive(d));
        tickZipped(d);
        static_cast<QDialog &>(d).accept();
    });
    ASSERT_TRUE(w.project.saveFile());
    EXPECT_EQ(save.shown, 1);
    EXPECT_TRUE(fs::exists(w.dir() / "two_lines.zgmp"));
    EXPECT_FALSE(fs::exists(w.dir() / "two_lines.gmp"));
    EXPECT_EQ(w.form().windowTitle(), QStringLiteral("Kestrane [two_lines.zgmp]"));
    EXPECT_EQ(bytesOf(data), dataBytes);
}

TEST(ProjectCommands, AProjectOpenedThroughTheOpenDialogIsARecentFileAfterARestart)
{
    Window w;
    w.form().show();
    ASSERT_TRUE(w.open(kExample));
    for (const char *name : {"p.gmp", "z.zgmp"}) {
        w.project.zipped = std::string(name) == "z.zgmp";
        w.project.runSaveDialog = [&, name](const QString &) {
            return QString::fromStdString((w.dir() / name).string());
        };
        ASSERT_TRUE(w.project.saveFile());
    }
    w.state().modelchanged = false;
    QStringList recent;
    for (const char *name : {"p.gmp", "z.zgmp"}) {
        const QString file = QString::fromStdString((w.dir() / name).string());
        w.prompter().answers = {Prompter::Answer::No}; // the offer to save what is open
        DialogWatch<QFileDialog> open([&](QFileDialog &d) {
            ASSERT_TRUE(TypeFileName(d, file));
            static_cast<QDialog &>(d).accept();
        });
        w.action("SpeedButton1")->trigger();
        EXPECT_EQ(open.shown, 1) << name;
        EXPECT_EQ(w.form().windowTitle(), QStringLiteral("Kestrane [%1]").arg(QLatin1String(name)));
        recent.prepend(file);
    }
    const auto captions = [](const MainMenus &menus) {
        QStringList out;
        for (QAction *a : menus.menu("Recent1")->actions())
            out << a->data().toString();
        return out;
    };
    EXPECT_EQ(captions(*w.form().views().menus), recent);

    // The next start shows them too.
    w.form().close();
    MainFormContext c;
    c.settingsFile = w.window.settings.file();
    c.prompter = &w.prompter();
    c.threads = 1;
    c.terminate = [] { };
    TMainForm again(std::move(c));
    EXPECT_EQ(captions(*again.views().menus), recent);
}

TEST(ProjectCommands, TheCommandLineOpensAProjectAndIgnoresAZippedOne)
{
    Window source;
    ASSERT_TRUE(source.open(kExample));
    source.project.runSaveDialog = [&](const QString &) {
        return QString::fromStdString((source.dir() / "cl.gmp").string());
    };
    source.project.zipped = false;
    ASSERT_TRUE(source.project.saveFile());
    source.project.zipped = true;
    ASSERT_TRUE(source.project.saveFile());
    ASSERT_TRUE(fs::exists(source.dir() / "cl.zgmp"));

    for (const char *name : {"cl.gmp", "cl.zgmp"}) {
        SCOPED_TRACE(name);
        Window w;
        const QString file = QString::fromStdString((source.dir() / name).string());
        w.commands.arguments = [file] { return QStringList {file}; };
        w.form().commandLineTimer().start(1);
        QTRY_VERIFY_WITH_TIMEOUT(!w.form().commandLineTimer().isActive(), 10000);
        const bool zipped = std::string(name) == "cl.zgmp";
        EXPECT_EQ(w.state().dataloaded, !zipped);
        EXPECT_EQ(w.state().survdata.lines.size(), zipped ? 0u : 2u);
    }
}

TEST(ProjectCommands, AddToProjectAddsTheLinesOfADataFileOnly)
{
    Window w;
    w.form().show();
    ASSERT_TRUE(w.open(kExample));
    w.project.runSaveDialog = [&](const QString &) {
        return QString::fromStdString((w.dir() / "p.gmp").string());
    };
    ASSERT_TRUE(w.project.saveFile());
    const std::vector<tlinesd> before = w.state().survdata.lines;
    const std::size_t points = w.state().survdata.allpoints.size();

    QString chosen = QString::fromStdString((w.dir() / "p.gmp").string());
    w.commands.chooseOpenFile = [&] { return chosen; };
    w.action("Addtoproject1")->trigger();
    EXPECT_EQ(w.state().survdata.lines.size(), 2u);

    const fs::path second = w.dir() / "second.gm";
    fs::copy_file(kExample, second);
    chosen = QString::fromStdString(second.string());
    w.action("Addtoproject1")->trigger();
    EXPECT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();
    ASSERT_EQ(w.state().survdata.lines.size(), 4u);
    EXPECT_EQ(w.state().survdata.allpoints.size(), 2 * points);
    EXPECT_EQ(w.state().survdata.lines[0].pointindex, before[0].pointindex);
    EXPECT_EQ(w.state().survdata.lines[1].pointindex, before[1].pointindex);
    EXPECT_EQ(w.form().views().menus->comboBox("ComboBox1")->count(), 4);
    EXPECT_GE(w.state().survdata.activeline, 0);
}

// The synthetic survey dialog answered: ends, points and methods.
struct SurveyAnswer {
    QString minimum, maximum;
    int points;
    bool gravity, magnetics;
};

void clickSyntheticSurvey(Window &w, const SurveyAnswer &a)
{
    int shown = 0;
    DialogWatch<QDialog> watch([&](QDialog &dialog) {
        auto *d = qobject_cast<SyntheticSurveyDialog *>(&dialog);
        if (!d) {
            // A new line without field settings asks for them before its magnetic field: as given.
            EXPECT_NE(qobject_cast<ObservationSettingsWindow *>(&dialog), nullptr);
            dialog.accept();
            return;
        }
        ++shown;
        d->minimumEdit->setText(a.minimum);
        d->maximumEdit->setText(a.maximum);
        d->pointsSpin->setValue(a.points);
        d->gravityCheck->setChecked(a.gravity);
        d->magneticCheck->setChecked(a.magnetics);
        d->applyButton->click();
    });
    w.action("Synteticsurvey1")->trigger();
    EXPECT_EQ(shown, 1);
}

TEST(ProjectCommands, ASyntheticSurveyIsOneLineOfStationsWithoutObservations)
{
    Window w;
    w.form().show();
    ASSERT_TRUE(w.open(kExample));

    // Both methods cleared: nothing happens.
    clickSyntheticSurvey(w, {"0", "300", 3, false, false});
    EXPECT_EQ(w.state().survdata.lines.size(), 2u);
    EXPECT_EQ(w.form().windowTitle(), QStringLiteral("Kestrane [two_lines.gm]"));

    clickSyntheticSurvey(w, {"0", "300", 3, false, true});
    EXPECT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();
    const survey &s = w.state().survdata;
    EXPECT_EQ(w.form().windowTitle(), QStringLiteral("Kestrane [Syntetic survey]"));
    ASSERT_EQ(s.lines.size(), 1u);
    ASSERT_EQ(s.allpoints.size(), 3u);
    const double positions[] = {0, 150, 300};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.allpoints[i].position, positions[i]);
        EXPECT_EQ(s.allpoints[i].grav, kMissing);
        EXPECT_EQ(s.allpoints[i].mag, kSyntheticStation);
    }
    EXPECT_FALSE(s.lines[0].hasgrav);
    EXPECT_TRUE(s.lines[0].hasmag);
    EXPECT_EQ(s.activeline, 0);
    EXPECT_FALSE(w.state().dataloaded);
    // A model exists and its field was computed; there is nothing observed to show or compare.
    EXPECT_FALSE(w.form().views().blockSection->model().grids.empty());
    EXPECT_EQ(w.form().views().observedMagnetics->count(), 0);
    EXPECT_EQ(w.form().views().observedGravity->count(), 0);
    EXPECT_GT(w.form().views().calculatedMagnetics->count(), 0);
    EXPECT_TRUE(w.form().views().statusBar->panelText(MainStatusBar::kMisfitPanel).contains('*'));
    EXPECT_TRUE(w.counts().startsWith(QStringLiteral("3 points,  ")));

    // A text that is not a number: said so, nothing changes.
    clickSyntheticSurvey(w, {"zero", "300", 5, true, true});
    EXPECT_EQ(w.prompter().errors.size(), 1);
    EXPECT_EQ(s.allpoints.size(), 3u);
}

TEST(ProjectCommands, TopographyChangesStationsOnlyFromEnoughPoints)
{
    Window w;
    w.form().show();
    clickSyntheticSurvey(w, {"0", "100", 3, true, false});
    ASSERT_EQ(w.state().survdata.allpoints.size(), 3u);
    ASSERT_FALSE(w.state().survdata.areal);
    fs::path file;
    w.project.chooseTopographyFile = [&] { return QString::fromStdString(file.string()); };
    const auto heights = [&] {
        arofdoubleM z;
        for (const obs &p : w.state().survdata.allpoints)
            z.push_back(p.z);
        return z;
    };

    file = w.write("two.txt", "0 10\n100 30\n1 2 3\n");
    w.action("Importtopography1")->trigger();
    EXPECT_EQ(heights(), (arofdoubleM {0, 0, 0}));
    EXPECT_TRUE(w.state().survdata.profiletopo.empty());

    file = w.write("three.txt", "0 10\n100 30\n50 40\n");
    w.action("Importtopography1")->trigger();
    EXPECT_EQ(heights(), (arofdoubleM {10, 40, 30}));
    EXPECT_EQ(w.state().survdata.profiletopo.size(), 3u);
    EXPECT_FALSE(w.form().views().blockSection->model().grids.empty()); // a new mesh was built

    // An areal survey takes (x, y, z) points: four change nothing, five set every station's z.
    ASSERT_TRUE(w.open(kExample));
    if (!w.state().survdata.areal)
        GTEST_SKIP() << "the example holds no plan coordinates";
    const arofdoubleM before = heights();
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const obs &p : w.state().survdata.allpoints) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    xmin -= 10, xmax += 10, ymin -= 10, ymax += 10;
    const auto plane = [](double x, double y) { return 200 + 0.01 * x - 0.02 * y; };
    std::string corners;
    for (const auto &[x, y] : {std::pair {xmin, ymin}, {xmax, ymin}, {xmax, ymax}, {xmin, ymax}})
        corners += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(plane(x, y)) + "\n";
    file = w.write("four.txt", corners);
    w.action("Importtopography1")->trigger();
    EXPECT_EQ(heights(), before);
    const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
    file = w.write("five.txt", corners + std::to_string(cx) + " " + std::to_string(cy) + " "
                                   + std::to_string(plane(cx, cy)) + "\n");
    w.action("Importtopography1")->trigger();
    EXPECT_EQ(w.state().survdata.topo3d.size(), 5u);
    for (const obs &p : w.state().survdata.allpoints)
        EXPECT_NEAR(p.z, plane(p.x, p.y), 1e-3);
}

// "Grid file [*.dat]" outside the layered mode: the mesh model's node table, the level file of
// the contour section's levels and the blanking file when the line has relief.
TEST(ProjectCommands, TheGridFileTypeExportsTheMeshModelForGridding)
{
    Window w;
    w.form().show();
    ASSERT_TRUE(w.open(kExample));
    const MeshModel &mesh = w.form().views().blockSection->model();
    ASSERT_FALSE(mesh.grids.empty());
    const ararofdoubleM cells = mesh.grids[0];
    const std::size_t nx = mesh.xnodes.size(), nz = mesh.znodes.size();
    ASSERT_GE(nx, 2u);
    const ContourSection &contour = w.form().views().contourSection->section();

    DialogWatch<QFileDialog> watch([&](QFileDialog &d) {
        ASSERT_EQ(d.nameFilters().size(), 7);
        ASSERT_EQ(d.nameFilters().at(4), QStringLiteral("Grid file [*.dat] (*.dat)"));
        answerSaveDialog(d, 4, false, w.dir() / "model.txt");
    });
    w.action("SpeedButton2")->trigger();
    ASSERT_EQ(watch.shown, 1);
    ASSERT_TRUE(w.prompter().errors.isEmpty()) << w.prompter().errors.join("|").toStdString();
    EXPECT_EQ(w.project.saveType, ProjectCommands::kSaveGrid);

    // Read back line by line: the header, then one row per node, X nodes outermost.
    const std::string table = bytesOf(w.dir() / "model.dat");
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = table.find("\r\n", at)) != std::string::npos; at = end + 2)
        rows.push_back(table.substr(at, end - at));
    ASSERT_EQ(rows.size(), nx * nz + 1);
    EXPECT_EQ(rows[0].rfind("Xpr   Z grav ", 0), 0u);
    // An inner node: the mean of its four cells, to the written precision.
    const std::size_t i = nx / 2, j = nz / 2;
    std::istringstream row(rows[1 + i * nz + j]);
    double x = 0, z = 0, v = 0;
    row >> x >> z >> v;
    EXPECT_NEAR(x, mesh.xnodes[i], 0.01);
    const double mean
        = (cells[i - 1][j - 1] + cells[i][j - 1] + cells[i - 1][j] + cells[i][j]) / 4.0;
    EXPECT_NEAR(v, mean, std::max(0.006, std::abs(mean) * 0.006));

    // The level file: its two header lines and one line per level.
    const std::string levels = bytesOf(w.dir() / "modellin.lvl");
    EXPECT_EQ(levels.rfind("LVL2\r\n", 0), 0u);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = levels.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    EXPECT_EQ(lines, contour.levels.size() + 2);

    const tlinesd &line = w.state().survdata.lines[std::size_t(w.state().survdata.activeline)];
    EXPECT_EQ(fs::exists(w.dir() / "model.bln"), !line.relief.empty());
}

}  // namespace KESTRANE_UNITY_ID
