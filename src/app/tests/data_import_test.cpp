// Data from tables and from other software through the menu: "Import data from text/excel" with
// its dialog (new data and added lines, a damaged workbook), "Import model/data" with a
// two-column curve, MOD2D and layers section windows, and "Remove model/data".

#include "app/data_import.h"

#pragma push_macro("slots")
#undef slots
#include "survey/line_layout.h"
#pragma pop_macro("slots")

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QCoreApplication>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/model_files.h"
#include "app/project_commands.h"
#include "app/scale_sync.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/section2d/imported_section.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"
#include "../../charts/tests/pipe_release.h"
#include "io/layers_file.h"
#include "io/model_text.h"
#include "io/text_import.h"
#include "io/ui/line_layout_window.h"
#include "io/ui/text_import_dialog.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// A main window with a scratch folder of its own. A test writes a table there, names it with
// choose(), sets up the answers and the dialog callbacks, and then triggers the menu action.
struct Window {
    kestrane::test::TestMainWindow window;
    // Built from the settings folder of window, so it must stay declared after it: members are set
    // up in the order of their declaration.
    fs::path dir = window.settings.dir() / "data_import";
    explicit Window(bool withData)
    {
        // Anything left by an earlier run is removed. A leftover pipe, for one, would make mkfifo
        // fail.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (withData) {
            EXPECT_TRUE(window->commands().OpenData(
                QString::fromStdString(kestrane::test::kExampleData.string())));
        }
    }
    TMainForm &form() const { return *window.form; }
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    survey &s() const { return window->state().survdata; }
    fs::path write(const std::string &name, const std::string &text) const
    {
        // Binary mode writes the bytes as given. The stream is a temporary that closes at the end
        // of this statement, so the file is complete before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    void choose(const fs::path &file)
    {
        // Stands in for the file dialog and stays until the next call, so several imports in a row
        // read the same file. The path is captured by value, so a temporary from write() may be
        // passed.
        modelFileDialog(*window.form) = [file](const QString &, bool) {
            return ModelFileChoice {QString::fromStdString(file.string()), 0};
        };
    }
};

// Columns 1 to 4 as line, plan coordinates and gravity, and OK.
void tagLineXYGravAndAccept(TextImportDialog &d)
{
    // Columns are counted from 1 here, as they are in the preview grid.
    d.chooseRole(1, QStringLiteral("line"));
    d.chooseRole(2, QStringLiteral("X/Longitude"));
    d.chooseRole(3, QStringLiteral("Y/Latitude"));
    d.chooseRole(4, QStringLiteral("Grav"));
    QTest::mouseClick(d.okButton, Qt::LeftButton);
}

// An areal survey in degrees: three rows of stations about 100 m apart near 37.6° east.
std::string arealSurvey()
{
    // Three rows of 12 stations. Along a row they are about 94 m apart and the rows are about 220
    // m apart, so the nearest neighbours lie along the rows, which is the direction expected of
    // the automatic lines.
    std::string text = "lat,lon,grav\n";
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 12; ++k) {
            const double lat = 55.75 + 0.002 * row;
            const double lon = 37.60 + 0.0015 * k;
            text += std::to_string(lat) + "," + std::to_string(lon) + ","
                + std::to_string(1.0 + 0.1 * k + row) + "\n";
        }
    return text;
}

TEST(DataImport, ArealTableInDegreesOpensAsNewData)
{
    Window w(false);
    // Starts from another zone, so that the 37 checked below must come from the longitudes: (37.6
    // + 180) / 6 is 36.3, which lies in zone 37.
    w.s().utmzone = 30;
    w.choose(w.write("areal.csv", arealSurvey()));
    ASSERT_TRUE(w.action("Exportfromtextexcel1")->isEnabled());
    // Set up before the action is triggered. The dialog is modal, and the trigger returns only
    // after the callback has closed it.
    kestrane::test::DialogWatch<TextImportDialog> watch([](TextImportDialog &d) {
        // The header row is not data: the import starts on the first number row.
        EXPECT_EQ(d.grid->model()->index(2, 1).data().toString(), "lat");
        // "Start" takes the row of the current cell, so the cell has to be chosen before the
        // button is clicked.
        d.grid->setCurrentIndex(d.grid->model()->index(3, 1));
        QTest::mouseClick(d.startButton, Qt::LeftButton);
        d.chooseRole(1, QStringLiteral("Y/Latitude"));
        d.chooseUnit(1, QStringLiteral("degree"));
        d.chooseRole(2, QStringLiteral("X/Longitude"));
        d.chooseUnit(2, QStringLiteral("degree"));
        d.chooseRole(3, QStringLiteral("Grav"));
        QTest::mouseClick(d.okButton, Qt::LeftButton);
    });
    // The plan data open the line layout window, left as the user would.
    kestrane::test::AutoAcceptLineLayout = false;
    kestrane::test::DialogWatch<LineSettingsWindow> layout(
        [](LineSettingsWindow &f) { f.interpretationButton->click(); });
    w.action("Exportfromtextexcel1")->trigger();
    kestrane::test::AutoAcceptLineLayout = true;
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(layout.shown, 1);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('\n').toStdString();
    // No lines before: nothing is asked.
    EXPECT_TRUE(w.window.prompter.questions.isEmpty());
    EXPECT_EQ(w.s().utmzone, 37);
    // Automatic lines along the three rows of stations.
    EXPECT_EQ(w.s().lines.size(), 3u);
    ASSERT_EQ(w.s().allpoints.size(), 36u);
    // Asks the conversion to find the zone from the longitude, so that the expected point does not
    // rest on the value under test.
    int zone = kZoneFromLongitude;
    const complexM first = GeoToUtm(55.75, 37.60, zone);
    bool found = false;
    for (const obs &p : w.s().allpoints) {
        // One zone: eastings within a few kilometres of each other.
        EXPECT_NEAR(p.x, first.re, 2000.0);
        EXPECT_NEAR(p.y, first.im, 1000.0);
        // One station is compared to the centimetre. It is searched for, since the points need not
        // be in the order of the file once the lines are laid out.
        found = found || (std::fabs(p.x - first.re) < 0.01 && std::fabs(p.y - first.im) < 0.01);
        for (double d : p.deriv)
            EXPECT_EQ(d, kMissing);
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(w.window->state().dataloaded);
    // The data file went to a folder of the import's own, not beside the program.
    EXPECT_FALSE(fs::exists(QCoreApplication::applicationDirPath().toStdString() + "/tmp.gm"));
    // The name is still set, but the temporary file behind it is gone once the data are loaded.
    EXPECT_FALSE(fs::exists(w.window->commands().datafilename));
}

TEST(DataImport, TableAddedToTheProject)
{
    Window w(true);
    // Counted before the import, so that the checks below do not depend on how much the example
    // holds.
    const std::size_t before = w.s().lines.size();
    const std::size_t points = w.s().allpoints.size();
    // Plan coordinates as the project's stations have them.
    w.choose(w.write("more.txt", "line x y g\n77 500000 6100500 1.5\n77 500010 6100500 1.7\n"
                                 "77 500020 6100500 2.1\n77 500030 6100500 1.9\n"));
    // The project has lines, so the import asks whether to add to them. Yes also means that the
    // question about saving does not come up.
    w.window.prompter.answers = {Prompter::Answer::Yes};
    kestrane::test::DialogWatch<TextImportDialog> watch(tagLineXYGravAndAccept);
    w.action("Exportfromtextexcel1")->trigger();
    EXPECT_EQ(watch.shown, 1);
    ASSERT_EQ(w.window.prompter.questions.size(), 1);
    EXPECT_EQ(w.window.prompter.questions[0], "Add data to existing project?");
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('\n').toStdString();
    // The four rows share the line name 77 and make one new line with four stations.
    EXPECT_EQ(w.s().lines.size(), before + 1);
    EXPECT_EQ(w.s().allpoints.size(), points + 4);
}

TEST(DataImport, ATableWithoutLinesAsksForADrawnLineAndSaysWhy)
{
    // A table without a line column opened in place of the project ("Add data" No): two
    // stations, too few for automatic lines, so "Line settings" has no line and cannot be left
    // before one is drawn; it says so.
    Window w(true);
    w.choose(w.write("plan.txt", "x y g\n500000 6100500 1.5\n500300 6100100 1.7\n"));
    // Not added; the project not saved.
    w.window.prompter.answers = {Prompter::Answer::No, Prompter::Answer::No};
    kestrane::test::DialogWatch<TextImportDialog> watch([](TextImportDialog &d) {
        d.chooseRole(1, QStringLiteral("X/Longitude"));
        d.chooseRole(2, QStringLiteral("Y/Latitude"));
        d.chooseRole(3, QStringLiteral("Grav"));
        QTest::mouseClick(d.okButton, Qt::LeftButton);
    });
    // Filled in by the callback, because the window can only be looked at while it is open.
    bool stayed = false, toldWhy = false;
    QString why;
    // The window has to stay open for the callback; the flag is put back after the trigger for the
    // tests that follow.
    kestrane::test::AutoAcceptLineLayout = false;
    kestrane::test::DialogWatch<LineSettingsWindow> layout([&](LineSettingsWindow &f) {
        // The first click comes before there is a line, and the window must refuse to close.
        QTest::mouseClick(f.interpretationButton, Qt::LeftButton);
        stayed = f.isVisible();
        toldWhy = f.drawLineFirstLabel->isVisible();
        why = f.drawLineFirstLabel->text();
        // The user draws the line, then leaves.
        f.drawingClick();
        // The pixels are worked out from plan coordinates through the axes, so the clicks hit the
        // same place whatever the size of the plan. The line runs 30 m east from the first
        // station.
        const QPoint a(f.plan->bottomAxis().calcPosValue(500000), f.plan->leftAxis().calcPosValue(6100500));
        const QPoint b(f.plan->bottomAxis().calcPosValue(500030), f.plan->leftAxis().calcPosValue(6100500));
        for (const auto &[at, button] : {std::pair {a, Qt::LeftButton}, std::pair {b, Qt::RightButton}}) {
            QTest::mousePress(f.plan, button, {}, at);
            QTest::mouseRelease(f.plan, button, {}, at);
        }
        // Now there is a line and the same button closes the window. If it did not, the trigger
        // below would not return.
        QTest::mouseClick(f.interpretationButton, Qt::LeftButton);
    });
    w.action("Exportfromtextexcel1")->trigger();
    kestrane::test::AutoAcceptLineLayout = true;
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(layout.shown, 1);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(toldWhy);
    EXPECT_TRUE(why.startsWith(QStringLiteral("Draw a line first"))) << why.toStdString();
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('\n').toStdString();
    EXPECT_EQ(w.s().allpoints.size(), 2u);
    // The one line is the one drawn by hand; the two stations gave none.
    EXPECT_EQ(w.s().lines.size(), 1u);
}

TEST(DataImport, XlsWorkbookOpensAsNewData)
{
    Window w(false);
    // A binary workbook written by xlwt (tests/data/text_import/survey_workbooks.py).
    w.choose(fs::path(KESTRANE_TEST_DATA) / "text_import" / "survey.xls");
    kestrane::test::DialogWatch<TextImportDialog> watch([](TextImportDialog &d) {
        QAbstractItemModel &grid = *d.grid->model();
        // The header is in grid row 2, as with a text table, and data columns begin at 1.
        EXPECT_EQ(grid.index(2, 1).data().toString(), "Line");
        EXPECT_EQ(grid.index(3, 6).data().toString(), QStringLiteral("Профиль 1"));
        EXPECT_EQ(grid.index(3, 5).data().toString(), "45426");
        // The first profile's rows: the header row and the second profile left out.
        d.grid->setCurrentIndex(grid.index(3, 1));
        QTest::mouseClick(d.startButton, Qt::LeftButton);
        d.grid->setCurrentIndex(grid.index(6, 1));
        QTest::mouseClick(d.endButton, Qt::LeftButton);
        d.chooseRole(1, QStringLiteral("line"));
        d.chooseRole(2, QStringLiteral("ProfPos"));
        d.chooseRole(3, QStringLiteral("Grav"));
        d.chooseRole(4, QStringLiteral("Mag"));
        QTest::mouseClick(d.okButton, Qt::LeftButton);
    });
    ASSERT_TRUE(w.action("Exportfromtextexcel1")->isEnabled());
    w.action("Exportfromtextexcel1")->trigger();
    EXPECT_EQ(watch.shown, 1);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('\n').toStdString();
    EXPECT_TRUE(w.window->state().dataloaded);
    ASSERT_EQ(w.s().allpoints.size(), 3u);
    std::vector<std::pair<double, double>> stations;
    for (const obs &p : w.s().allpoints)
        stations.emplace_back(p.position, p.mag);
    // Sorted by position, so that the check does not depend on the order in which the stations are
    // kept.
    std::sort(stations.begin(), stations.end());
    // Compared exactly, which works because these values have no rounding as doubles.
    EXPECT_EQ(stations, (std::vector<std::pair<double, double>> {{0, 50000}, {10, 50010.5}, {20, 49990}}));
}

TEST(DataImport, FormulaCellsOfAnXlsWorkbookBringTheirStations)
{
    Window w(false);
    // Written by LibreOffice (tests/data/text_import/formulas_workbook.sh): the eastings of the
    // second and third stations are =B2+20 and =B3+20.
    w.choose(fs::path(KESTRANE_TEST_DATA) / "text_import" / "formulas.xls");
    kestrane::test::DialogWatch<TextImportDialog> watch([](TextImportDialog &d) {
        QAbstractItemModel &grid = *d.grid->model();
        // Grid row 4 is row 3 of the sheet. Its =B2+20 gives 500000 + 20, and the row below adds
        // another 20 to that, so a formula that refers to a formula is covered as well.
        EXPECT_EQ(grid.index(4, 2).data().toString(), "500020");
        EXPECT_EQ(grid.index(5, 2).data().toString(), "500040");
        EXPECT_EQ(grid.index(4, 1).data().toString(), "L1");
        // Starts at the first station, below the header row.
        d.grid->setCurrentIndex(grid.index(3, 1));
        QTest::mouseClick(d.startButton, Qt::LeftButton);
        tagLineXYGravAndAccept(d);
    });
    w.action("Exportfromtextexcel1")->trigger();
    EXPECT_EQ(watch.shown, 1);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('\n').toStdString();
    ASSERT_EQ(w.s().allpoints.size(), 4u);
    std::vector<std::pair<double, double>> stations;
    for (const obs &p : w.s().allpoints)
        stations.emplace_back(p.x, p.grav);
    std::sort(stations.begin(), stations.end());
    // A formula cell read as empty or as 0 would lose its station or move it far from the others.
    EXPECT_EQ(stations, (std::vector<std::pair<double, double>> {
                            {500000, 1.5}, {500020, 1.7}, {500040, 2.1}, {500060, 1.9}}));
}

TEST(DataImport, APipeOrADeviceGivesAMessageAndTheWindowGoesOn)
{
    Window w(true);
    const std::size_t points = w.s().allpoints.size();
    const fs::path pipe = w.dir / "survey.csv";
    // Opening a pipe for reading waits until somebody opens it for writing, and here nobody does.
    // The command must look at the kind of file before it opens it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path xlsPipe = w.dir / "survey.xls";
    // A second pipe with a workbook's extension, since workbooks are read in another way than
    // text.
    ASSERT_EQ(::mkfifo(xlsPipe.c_str(), 0600), 0);
    const fs::path zero = w.dir / "zero.txt";
    // This device has no end, so reading it to the end would not finish. The link gives it the
    // name of a text table, and the error message shows that name, not the target.
    fs::create_symlink("/dev/zero", zero);
    {
        // Should a dialog open after all, it is closed at once, and the count below fails the test
        // instead of leaving it waiting. The inner block ends this watch before the accepting one
        // is set up.
        kestrane::test::DialogWatch<TextImportDialog> watch([](TextImportDialog &d) { d.reject(); });
        for (const fs::path &file : {pipe, xlsPipe, zero}) {
            // Cleared for each file, so that exactly one message is counted per attempt.
            w.window.prompter.errors.clear();
            w.choose(file);
            // A command still waiting after a second is let go by a writer opening the pipe, and
            // fails the test.
            const bool hung = kestrane::test::RunLettingWaitingPipesGo(
                [&] { w.action("Exportfromtextexcel1")->trigger(); }, {pipe, xlsPipe});
            EXPECT_FALSE(hung) << file;
            ASSERT_EQ(w.window.prompter.errors.size(), 1) << file;
            EXPECT_EQ(w.window.prompter.errors[0],
                      QString::fromStdString("Cannot read file \"" + file.string()
                                             + "\": it is a pipe, a device or a socket, not a file."));
        }
        EXPECT_EQ(watch.shown, 0);
    }
    EXPECT_TRUE(w.window.prompter.questions.isEmpty());
    EXPECT_EQ(w.s().allpoints.size(), points);
    // The window answers on: a table imports after them.
    w.window.prompter.errors.clear();
    // Answers the question about adding, which comes up now that the file can be read.
    w.window.prompter.answers = {Prompter::Answer::Yes};
    w.choose(w.write("more.txt", "line x y g\n77 500000 6100500 1.5\n77 500010 6100500 1.7\n"));
    kestrane::test::DialogWatch<TextImportDialog> accept(tagLineXYGravAndAccept);
    w.action("Exportfromtextexcel1")->trigger();
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('\n').toStdString();
    EXPECT_EQ(w.s().allpoints.size(), points + 2);
}

TEST(DataImport, ReplacingAChangedProjectAsksToSaveItFirst)
{
    Window w(true);
    // Found by its object name among the form's children. It is needed here to replace the save
    // dialog.
    auto &project = *w->findChild<ProjectCommands *>(QStringLiteral("ProjectCommands"));
    const fs::path saved = w.dir / "kept.gmp";
    int saveDialogs = 0;
    // Returns a fixed path in place of a real dialog and counts the calls, which tells a save from
    // an import that goes on without one.
    project.runSaveDialog = [&](const QString &) {
        ++saveDialogs;
        return QString::fromStdString(saved.string());
    };
    w.choose(w.write("new.txt", "0 5\n10 6\n20 7\n30 6.5\n"));
    // Serves all four imports below, for both files have a position in column 1 and gravity in
    // column 2.
    kestrane::test::DialogWatch<TextImportDialog> watch([](TextImportDialog &d) {
        d.chooseRole(1, QStringLiteral("ProfPos"));
        d.chooseRole(2, QStringLiteral("Grav"));
        QTest::mouseClick(d.okButton, Qt::LeftButton);
    });
    const QString title = w->windowTitle();
    const std::size_t points = w.s().allpoints.size();
    // Marks the project as changed and leaves 0.75 in one cell, by which an untouched model can be
    // recognised.
    const auto edit = [&] {
        w->state().modelchanged = true;
        w->views().blockSection->model().grids[0][0][0] = 0.75;
    };
    const QStringList asked = {"Add data to existing project?", "Save changes to project?"};

    // Not added, and Cancel to the save question: the changed project stays as it was.
    edit();
    // Cancel stops the whole import and not only the saving, so the stations, the model and the
    // window title must all be as before.
    w.window.prompter.answers = {Prompter::Answer::No, Prompter::Answer::Cancel};
    w.action("Exportfromtextexcel1")->trigger();
    EXPECT_EQ(w.window.prompter.questions, asked);
    EXPECT_EQ(w.s().allpoints.size(), points);
    EXPECT_EQ(w->views().blockSection->model().grids[0][0][0], 0.75);
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_EQ(saveDialogs, 0);

    // Yes: the project is saved, then the table replaces it.
    w.window.prompter.questions.clear();
    // No new edit is needed: the cancelled import left the project marked as changed.
    w.window.prompter.answers = {Prompter::Answer::No, Prompter::Answer::Yes};
    w.action("Exportfromtextexcel1")->trigger();
    EXPECT_EQ(w.window.prompter.questions, asked);
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_TRUE(fs::exists(saved));
    // The table's four rows are now the whole survey, and the title shows the name of the import's
    // own data file.
    EXPECT_EQ(w.s().allpoints.size(), 4u);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kestrane [tmp.gm]"));

    // No: replaced without saving.
    edit();
    w.window.prompter.questions.clear();
    w.window.prompter.answers = {Prompter::Answer::No, Prompter::Answer::No};
    w.choose(w.write("other.txt", "0 1\n5 2\n10 3\n"));
    w.action("Exportfromtextexcel1")->trigger();
    EXPECT_EQ(w.window.prompter.questions, asked);
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_EQ(w.s().allpoints.size(), 3u);

    // Added to the project: nothing is replaced, so nothing is asked beyond the adding.
    edit();
    w.window.prompter.questions.clear();
    w.window.prompter.answers = {Prompter::Answer::Yes};
    w.action("Exportfromtextexcel1")->trigger();
    EXPECT_EQ(w.window.prompter.questions, QStringList {"Add data to existing project?"});
    // One dialog for each of the four imports, the cancelled one included.
    EXPECT_EQ(watch.shown, 4);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('\n').toStdString();
}

TEST(DataImport, AFileWithoutATableSaysSoAndKeepsTheProject)
{
    Window w(true);
    const std::size_t points = w.s().allpoints.size();
    // Semicolons are not taken as separators here, so no row reads as numbers.
    const fs::path file = w.write("semicolons.csv", "Line;Dist;Grav\n1;0;5.5\n1;10;6.5\n");
    w.choose(file);
    // Not expected to run. It closes a dialog that opens by mistake, so that the test fails on the
    // count and does not hang.
    kestrane::test::DialogWatch<TextImportDialog> watch([](TextImportDialog &d) { d.accept(); });
    w.action("Exportfromtextexcel1")->trigger();
    EXPECT_EQ(watch.shown, 0);
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_TRUE(w.window.prompter.errors[0].contains("No table of numbers"));
    EXPECT_TRUE(w.window.prompter.errors[0].contains(QString::fromStdString(file.string())));
    // The file is found unusable before the question about adding, so the user is asked nothing.
    EXPECT_TRUE(w.window.prompter.questions.isEmpty());
    EXPECT_EQ(w.s().allpoints.size(), points);
}

TEST(DataImport, DamagedWorkbookOrCancelChangesNothing)
{
    Window w(true);
    const std::size_t points = w.s().allpoints.size();
    // Begins with the signature of a ZIP archive, which an .xlsx file is, but has no archive after
    // it.
    w.choose(w.write("cut.xlsx", std::string("PK\x03\x04", 4) + "truncated"));
    kestrane::test::DialogWatch<TextImportDialog> watch([](TextImportDialog &d) { d.reject(); });
    w.action("Exportfromtextexcel1")->trigger();
    EXPECT_EQ(watch.shown, 0);
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_TRUE(w.window.prompter.errors[0].contains("cut.xlsx"));
    // So is a binary workbook cut short.
    std::ifstream xls(fs::path(KESTRANE_TEST_DATA) / "text_import" / "survey.xls", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(xls)), std::istreambuf_iterator<char>());
    // The first 4096 bytes keep the start of a real workbook, so it is recognised as one and fails
    // only when it is read further.
    w.choose(w.write("cut.xls", bytes.substr(0, 4096)));
    w.action("Exportfromtextexcel1")->trigger();
    EXPECT_EQ(watch.shown, 0);
    ASSERT_EQ(w.window.prompter.errors.size(), 2);
    EXPECT_TRUE(w.window.prompter.errors[1].contains("cut.xls"));
    EXPECT_TRUE(w.window.prompter.errors[1].contains("not a readable .xls workbook"));
    // A cancelled dialog imports nothing.
    w.choose(w.write("fine.txt", "1 2\n3 4\n"));
    w.action("Exportfromtextexcel1")->trigger();
    // The count covers the whole test: the two damaged files opened no dialog and this one did.
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(w.s().allpoints.size(), points);
    EXPECT_EQ(w.window.prompter.errors.size(), 2);
}

TEST(DataImport, TwoColumnFileBecomesTheImportCurve)
{
    Window w(true);
    // Taken once and read again after each import, so importseries has to be looked up through d
    // and not kept in a pointer.
    ImportedData &d = importedData(w.form());
    w.choose(w.write("curve.dat", "distance value extra\n0 5 9\n10 6 9\nnote\n20 7.5 9\n"));
    w.action("Importdata1")->trigger();
    ASSERT_NE(d.importseries, nullptr);
    // The heading and the "note" line are skipped, and of the three columns only the first two are
    // used.
    EXPECT_EQ(d.importpoints, (arofcomplexM {{0, 5}, {10, 6}, {20, 7.5}}));
    ASSERT_EQ(d.importseries->count(), 3);
    EXPECT_EQ(d.importseries->vertAxis, plot::AxisSide::Right);
    EXPECT_EQ(d.importseries->title, "Import");
    // Index 2 is the last of the three points, which carries the file's name.
    EXPECT_EQ(d.importseries->label(2), "curve.dat");
    EXPECT_FALSE(d.importseries->DefaultText.isEmpty()); // the series menu's defaults
    // The colour the user gives the curve survives the next import.
    d.importseries->color = 0x00FF00;
    w.choose(w.write("second.dat", "1 2\n3 4\n"));
    w.action("Importdata1")->trigger();
    ASSERT_NE(d.importseries, nullptr);
    EXPECT_EQ(d.importseries->count(), 2);
    EXPECT_EQ(d.importseries->color, 0x00FF00);
    int imports = 0;
    // Counts how often the curve is in the graph. Once is right: a second import replaces the
    // curve and does not add another beside it.
    for (int i = 0; i < w->views().dataGraph->data().seriesCount(); ++i)
        imports += w->views().dataGraph->data().series(i) == d.importseries ? 1 : 0;
    EXPECT_EQ(imports, 1);
    // A file of one point keeps the curve there is.
    w.choose(w.write("one.dat", "1 2\n"));
    w.action("Importdata1")->trigger();
    EXPECT_EQ(d.importseries->count(), 2);
}

TEST(DataImport, Mod2dParametersOpenWindowsThatFollowTheCursorCell)
{
    Window w(true);
    Mod2dWriteInput in;
    // Four nodes across and three down make grids of three columns with two cells each. All twelve
    // values differ, so a swapped grid or a mixed-up cell would show.
    in.xnodes = {0, 100, 200, 300};
    in.znodes = {0, 50, 150};
    in.relief = {0, 10, 20, 0};
    in.hasgrav = in.hasmag = true;
    in.grids[0] = {{1, 2}, {3, 4}, {5, 6}};
    in.grids[1] = {{7, 8}, {9, 10}, {11, 12}};
    in.ranges = {complexM {0, 6}, complexM {7, 12}};
    // The file is made by the program's own writer, so this tests that what is written can be read
    // back.
    w.choose(w.write("two.mod2d", Mod2dText(in)));
    w.action("Importdata1")->trigger();
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());
    const std::vector<ImportedSectionWindow *> forms = ImportedSections(w.form());
    // One window per parameter, with gravity first. The checks below index both, so the count has
    // to hold.
    ASSERT_EQ(forms.size(), 2u);
    for (ImportedSectionWindow *f : forms) {
        EXPECT_EQ(f->windowTitle(), "two.mod2d");
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->TModelSection2d1->model().passive);
        EXPECT_EQ(f->TModelSection2d1->model().xnodes, in.xnodes);
    }
    EXPECT_EQ(forms[0]->TModelSection2d1->model().grids[0], in.grids[0]);
    // Each window is a section of its own, so the second parameter is in grids[0] there too.
    EXPECT_EQ(forms[1]->TModelSection2d1->model().grids[0], in.grids[1]);
    // The lower end of the colour scale comes from the range in the file, 7 to 12 for the second
    // parameter.
    EXPECT_EQ(forms[1]->TModelSection2d1->view().minvalue, 7);
    const QList<QAction *> bar = forms[0]->TModelSection2d1->colorbarmenu->actions();
    // Index 11 is read below, so the menu needs at least twelve entries.
    ASSERT_GT(bar.size(), 11);
    EXPECT_FALSE(bar[8]->isVisible()); // "Set half-space value"
    EXPECT_FALSE(bar[9]->isVisible()); // "Set cursor value"
    EXPECT_TRUE(bar[11]->isVisible()); // "Smooth mode"

    // The main section's cursor cell is outlined on both windows.
    std::vector<QImage> before;
    // Pictures are taken before and after the signal. The windows are not resized in between, so a
    // difference comes from the outline.
    for (ImportedSectionWindow *f : forms)
        before.push_back(f->TModelSection2d1->grab().toImage());
    // Sent by hand in place of moving the mouse over the main section; both windows must be
    // listening to it.
    Q_EMIT w->views().blockSection->cursorCell(60, 60, 40, 40, 200, 100);
    for (std::size_t i = 0; i < forms.size(); ++i)
        EXPECT_NE(forms[i]->TModelSection2d1->grab().toImage(), before[i]) << i;
}

TEST(DataImport, LayersOpenOneWindowPerKindAndRemoveWaitsForACalculation)
{
    Window w(true);
    alayers layers(2);
    for (std::size_t k = 0; k < layers.size(); ++k) {
        layer &l = layers[k];
        // The first boundary falls from 0 to 5 and the second from 10 to 15. boundaryfixed has one
        // flag for each of the two points.
        l.boundary = {{0, 10.0 * double(k)}, {500, 10.0 * double(k) + 5}};
        l.boundaryfixed.assign(2, false);
        l.nodecount = 2;
        // The same pair goes into each kind of parameter: 10 and 20 in the first layer, 20 and 40
        // in the second. That is where the scale limits of 10 and 40 below come from.
        for (auto &row : l.params)
            row = {10.0 * double(k + 1), 20.0 * double(k + 1)};
    }
    LayersFileContext c;
    c.programName = "kestrane";
    c.xnodes = {0, 250, 500};
    c.relief = {0, 2, 0};
    c.zbottom = 300;
    c.topoShift = -5;
    // Two kinds are switched on, and each gets a window, resistivity first.
    c.resistivity = true;
    c.velocity = true;
    w.choose(w.write("model.lay", LayersFileText(layers, c)));
    w.action("Importdata1")->trigger();
    std::vector<ImportedSectionWindow *> forms = ImportedSections(w.form());
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[0]->TModelSection2d1->view().scaletype, 1); // rho, logarithmic
    EXPECT_EQ(forms[0]->TModelSection2d1->view().minvalue, 10.0);
    EXPECT_EQ(forms[0]->TModelSection2d1->view().maxvalue, 40.0);
    EXPECT_EQ(forms[1]->TModelSection2d1->view().scaletype, 0);
    EXPECT_TRUE(forms[0]->TModelSection2d1->model().layered);
    // The file's topoShift shows up as an offset of the depth labels.
    EXPECT_EQ(forms[0]->TModelSection2d1->leftAxis().DisplayOffset, -5);

    // A curve too, then "Remove model/data" before any calculation: all of it stays.
    w.choose(w.write("curve.dat", "1 2\n3 4\n"));
    w.action("Importdata1")->trigger();
    ImportedData &d = importedData(w.form());
    ASSERT_NE(d.importseries, nullptr);
    // Set by hand, since "Remove model/data" looks at this flag: with false it leaves both the
    // windows and the curve alone.
    w->state().modelchanged = false;
    w.action("Removeimport1")->trigger();
    EXPECT_EQ(ImportedSections(w.form()).size(), 2u);
    EXPECT_NE(d.importseries, nullptr);
    w->state().modelchanged = true;
    // Removes the windows and the curve together. The pointers in forms must not be used after
    // this, so the windows are looked up anew.
    w.action("Removeimport1")->trigger();
    EXPECT_TRUE(ImportedSections(w.form()).empty());
    EXPECT_EQ(d.importseries, nullptr);
    // A file that is not a layers file opens nothing.
    w.choose(w.write("plain.lay", "1 2 3\n"));
    w.action("Importdata1")->trigger();
    EXPECT_TRUE(ImportedSections(w.form()).empty());
}

}  // namespace KESTRANE_UNITY_ID
