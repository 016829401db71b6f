// "Draw model in Surfer" and the sections window's "Draw in surfer": the files and the Scripter
// program in the hand-over folder, the section view around the drawing, and the files that cannot
// be written.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/dialog_hub.h"
#include "app/fence_diagram.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/section_windows.h"
#include "app/surfer_sections.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/section2d/mesh_section.h"
#include "io/level_file.h"
#include "numerics/ini_file.h"
#include "survey/mesh_model.h"
#include "views/ui/sect3d_window.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// Reads in binary mode so that the "\r\n" line ends reach the comparisons unchanged. A file that
// cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The example data opened; the folder chooser answers with `folder` and notes the section type
// shown while it asks.
struct SurferWindow {
    test::TestMainWindow window;
    QTemporaryDir dir;
    // Starts as the temporary folder, so `dir` has to be declared before it. Tests change this
    // answer to cancel or to name another folder, while file() keeps looking in `dir`.
    QString folder = dir.path();
    QStringList presets;
    std::vector<int> typeWhileAsked;

    SurferWindow()
    {
        // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(
            window->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
        // The chooser is set for this one form and captures `this`: the struct has to stay where
        // it was built, and a test that replaces the form has to set a chooser again.
        surferFolderChooser(*window.form) = [this](const QString &preset) {
            presets << preset;
            typeWhileAsked.push_back(window->common().ModelType);
            return folder;
        };
    }
    void click(std::string_view name) const
    {
        // Triggering a disabled action does nothing, so the state is checked first. A failed
        // ASSERT leaves only click(); the test itself goes on and reports its later checks too.
        QAction *a = window->views().menus->action(name);
        ASSERT_TRUE(a && a->isEnabled()) << name;
        a->trigger();
    }
    fs::path file(const char *name) const { return fs::path(dir.path().toStdString()) / name; }
    const MeshModel &mesh() const { return window->views().blockSection->model(); }
};

// The level file as the program's own level reader reads it holds the chart's levels.
void expectLevelsOf(const fs::path &file, const TPseudoSection2d &chart)
{
    const auto read = ReadLevelFile(file);
    ASSERT_TRUE(read) << file;
    const ContourSection &s = chart.section();
    ASSERT_FALSE(s.levels.empty());
    ASSERT_EQ(read->set.levels.size(), s.levels.size());
    for (std::size_t i = 0; i < s.levels.size(); ++i) {
        // The tolerance is relative for large levels and absolute below 1: a level of 5000 may
        // differ by 5e-9, a level of 0.01 by 1e-12.
        EXPECT_NEAR(read->set.levels[i], s.levels[i], 1e-12 * std::max(1.0, std::abs(s.levels[i])))
            << i;
        EXPECT_EQ(read->set.flags[i], s.lineshown[i]) << i;
        // The mask drops whatever the chart keeps above the low 24 bits: 0xFF123456 is compared as
        // 0x123456.
        EXPECT_EQ(read->set.fillColors[i], s.bandcolors[i] & 0xFFFFFF) << i;
        EXPECT_EQ(read->set.lineColors[i], s.linecolors[i] & 0xFFFFFF) << i;
    }
}

// The commas at both ends make the match exact. counts(50, 120) gives
// ",NumCols:=50,NumRows:=120,", which is not found in a program that has 1200 rows.
std::string counts(int columns, int rows)
{
    return ",NumCols:=" + std::to_string(columns) + ",NumRows:=" + std::to_string(rows) + ",";
}

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches would count too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(DrawModelInSurfer, ShowsTheContourSectionForTheDrawingAndTheViewItFoundAfterwards)
{
    struct Case {
        const char *start; // the section item clicked first
        int typeAfter;
        bool smoothAfter;
    };
    const Case cases[] = {
        {"Blocksection1", 1, false},
        {"Smoothsection1", 1, true},
        {"Contoursection1", 0, true}, // the smooth mode is the block section's, left as it was
    };
    for (const Case &c : cases) {
        SurferWindow w;
        // Smooth mode is switched on before every case. "Blocksection1" then has to switch it off,
        // and "Contoursection1" shows that it survives a section of another type.
        w.click("Smoothsection1");
        w.click(c.start);
        w.click("DrawmodelinSurfer1");
        // One entry of 0 proves two things: the folder was asked for once, and the contour section
        // was already showing at that moment.
        ASSERT_EQ(w.typeWhileAsked, std::vector<int> {0}) << c.start;
        EXPECT_EQ(w.window->common().ModelType, c.typeAfter) << c.start;
        EXPECT_EQ(w.window->views().blockSection->smoothmode, c.smoothAfter) << c.start;
        EXPECT_TRUE(w.window.prompter.errors.isEmpty())
            << w.window.prompter.errors.join('|').toStdString();
        ASSERT_EQ(w.window.prompter.informed.size(), 1) << c.start;
        EXPECT_EQ(w.window.prompter.informed[0],
                  "Surfer is not available on this system; the Scripter program and its data were "
                  "written to "
                      + QDir::toNativeSeparators(w.folder));
        for (const char *name : {"tmp.bas", "tmp.dat", "tmp.lvl", "tmp.bln"})
            EXPECT_TRUE(fs::exists(w.file(name))) << name << ' ' << c.start;
        // The second data file belongs to the two-section drawing of the sections window.
        EXPECT_FALSE(fs::exists(w.file("tmp1.dat")));

        const std::string program = slurp(w.file("tmp.bas"));
        const int nx = int(w.mesh().xnodes.size()), nz = int(w.mesh().znodes.size());
        // The grid has 5 columns for each of nx - 2 and 20 rows for each of nz - 2: 12 x nodes and
        // 8 z nodes give 50 by 120. It appears once, for the single section.
        EXPECT_EQ(occurrences(program, counts(5 * (nx - 2), 20 * (nz - 2))), 1u) << c.start;
        EXPECT_NE(
            program.find("ContourMap.name=\"" + w.window->windowTitle().toStdString() + "\"\r\n"),
            std::string::npos);
        EXPECT_NE(program.find("LoadFile(\"" + w.file("tmp.lvl").string() + "\")"),
                  std::string::npos);
        // "End Sub\r\n" is nine characters long, so the program has to end there with nothing
        // after it.
        EXPECT_EQ(program.substr(program.size() - 9), "End Sub\r\n");
        expectLevelsOf(w.file("tmp.lvl"), *w.window->views().contourSection);
        // The data file is the contour chart's own point table; the outline rings the model.
        EXPECT_EQ(slurp(w.file("tmp.dat")).rfind("X Y ", 0), 0u);
        // rfind with position 0 tests the start of the text only. For 12 x nodes the outline's
        // first line is "30,1".
        EXPECT_EQ(slurp(w.file("tmp.bln")).rfind(std::to_string(2 * nx + 6) + ",1\r\n", 0), 0u);
    }
}

TEST(DrawModelInSurfer, TheFolderIsAskedWithTheLastOneAndMayBeRefusedOrCancelled)
{
    SurferWindow w;
    w.click("DrawmodelinSurfer1");
    // The second drawing shows which folder is offered once one has been accepted.
    w.click("DrawmodelinSurfer1");
    ASSERT_EQ(w.presets.size(), 2);
    EXPECT_EQ(w.presets[0], QString());
    EXPECT_EQ(w.presets[1], w.folder);
    EXPECT_EQ(w.window.prompter.informed.size(), 2);

    // Cancelled: nothing written, nothing said, the view back.
    w.folder = QString();
    // The block section is type 1 and the drawing needs type 0, so finding 1 afterwards proves
    // that the view was put back even though nothing was drawn.
    w.click("Blocksection1");
    w.click("DrawmodelinSurfer1");
    EXPECT_EQ(w.window->common().ModelType, 1);
    EXPECT_EQ(w.window.prompter.informed.size(), 2);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());

    // The program's own folder is refused.
    w.folder = QCoreApplication::applicationDirPath();
    w.click("DrawmodelinSurfer1");
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_TRUE(w.window.prompter.errors[0].startsWith("Choose a hand-over folder other than"));
    // Looks in the refused folder itself; file() would look in the temporary one.
    EXPECT_FALSE(QFile::exists(QDir(w.folder).filePath(QStringLiteral("tmp.bas"))));
    EXPECT_EQ(w.window->common().ModelType, 1);
}

TEST(DrawModelInSurfer, TheFolderIsSharedWithTheViewerAndKeptForTheNextRun)
{
    SurferWindow w;
    w.click("DrawmodelinSurfer1");
    const std::filesystem::path settings = w.window->settingsFile();
    // The folder is already in the settings file while the window that chose it is still open.
    EXPECT_EQ(IniFile(settings).readString(kFenceSettingsSection, kHandOverFolderKey),
              w.folder.toStdString());
    // The next run's 3D viewer and section maps offer it.
    w.window.form.reset();
    // The first form is gone before this one is made on the same settings file, so the folder can
    // reach the new form only through that file.
    MainFormContext c;
    c.settingsFile = settings;
    c.prompter = &w.window.prompter;
    c.threads = 1;
    c.terminate = [] {};
    w.window.form = std::make_unique<TMainForm>(std::move(c));
    EXPECT_EQ(w.window->dialogs().get<Sect3dWindow>(w.window->sect3d()).handOverFolder, w.folder);
    ASSERT_TRUE(
        w.window->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    QStringList presets;
    // The new form needs its own chooser. It notes the preset and cancels with a null string.
    surferFolderChooser(*w.window.form) = [&](const QString &preset) {
        presets << preset;
        return QString();
    };
    w.click("DrawmodelinSurfer1");
    EXPECT_EQ(presets, QStringList {w.folder});
}

TEST(DrawModelInSurfer, AFileThatCannotBeWrittenEndsWithTheErrorAndNoProgram)
{
    for (const char *blocked : {"tmp.bln", "tmp.lvl", "tmp.dat"}) {
        // A new window and folder for each name, so that one blocked file cannot affect the next
        // round.
        SurferWindow w;
        // A folder where the file should go cannot be replaced by it.
        fs::create_directories(w.file(blocked) / "inside");
        w.click("DrawmodelinSurfer1");
        EXPECT_EQ(w.window.prompter.errors.size(), 1) << blocked;
        EXPECT_TRUE(w.window.prompter.informed.isEmpty()) << blocked;
        // The program loads the data files, so it must not appear when one of them failed.
        EXPECT_FALSE(fs::exists(w.file("tmp.bas"))) << blocked;
        EXPECT_TRUE(fs::is_directory(w.file(blocked) / "inside")) << blocked;
    }
}

TEST(SectionsWindowSurfer, DrawInSurferWritesBothPanesAndTheTwoSectionProgram)
{
    SurferWindow w;
    w.click("GravityMagneticsections1");
    GravMagSectionsWindow *window = w.window->dialogs().find<GravMagSectionsWindow>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->surferAction->isEnabled());
    // The sections window draws its own panes, so the main window's section type has to be the
    // same before and after.
    const int typeBefore = w.window->common().ModelType;
    window->surferAction->trigger();
    EXPECT_EQ(w.window->common().ModelType, typeBefore);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty())
        << w.window.prompter.errors.join('|').toStdString();
    ASSERT_EQ(w.window.prompter.informed.size(), 1);
    for (const char *name : {"tmp.bas", "tmp.dat", "tmp1.dat", "tmp.lvl", "tmp1.lvl", "tmp.bln"})
        EXPECT_TRUE(fs::exists(w.file(name))) << name;
    const std::string program = slurp(w.file("tmp.bas"));
    const int nx = int(w.mesh().xnodes.size()), nz = int(w.mesh().znodes.size());
    // Here the grid has 100 rows for each of nz - 2, against 20 for the model section: 12 by 8
    // nodes give 50 by 600, once for each pane.
    EXPECT_EQ(occurrences(program, counts(5 * (nx - 2), 100 * (nz - 2))), 2u);
    // Both sections name the same grid file and the same outline, while their data and levels have
    // separate files.
    EXPECT_EQ(occurrences(program, "OutGrid:=\"" + w.file("tmp.grd").string() + "\""), 2u);
    EXPECT_EQ(occurrences(program, "AddBaseMap(\"" + w.file("tmp.bln").string() + "\""), 2u);
    EXPECT_NE(program.find("ContourMap2.Levels.LoadFile(\"" + w.file("tmp1.lvl").string() + "\")"),
              std::string::npos);
    // The line with the window title belongs to the single-section program only.
    EXPECT_EQ(program.find("ContourMap.name="), std::string::npos);
    // Gravity goes with the unnumbered files and magnetic with the "1" files; a swap would fail
    // here if the panes' levels differ.
    expectLevelsOf(w.file("tmp.lvl"), *window->gravityPane);
    expectLevelsOf(w.file("tmp1.lvl"), *window->magneticPane);
    window->close();
}

} // namespace KESTRANE_UNITY_ID
