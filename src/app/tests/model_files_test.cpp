// The model exchange commands through their menu items: MOD2D and MOD1D files, the focused
// filter's reference model, selections and 1D logs with the distance dialog, the Geosoft table,
// the polygon files and MOD1D files as boreholes.

#include "app/model_files.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/borehole_wiring.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/small_dialogs.h"
#include "app_test_util.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/polygon/polygon_dxf.h"
#include "charts/contour/pseudo_section.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"
#include "io/model_text.h"
#include "numerics/number_text.h"
#include "numerics/text_lines.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

// Binary mode brings the bytes back as they are on disk. A file that cannot be opened gives an
// empty string and no failure here, which is why the tests check that an output file exists before
// reading it.
std::string readFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fixture each test builds for itself: a main window with the example data open, plus the
// answers for its file dialogs. `dir` is initialised from `window.settings`, so it must stay
// declared after `window`.
struct Window {
    kestrane::test::TestMainWindow window;
    // The window's own scratch folder: ctest runs this fixture's tests side by side.
    fs::path dir = window.settings.dir() / "model_files";
    Window()
    {
        // Leftovers of an earlier run have to go, because several tests assert that a command did
        // not write a file.
        fs::remove_all(dir);
        fs::create_directories(dir);
        EXPECT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    }
    // `w->` reaches the form, while `w.` reaches the fixture's own helpers such as `mesh()` and
    // `choose()`.
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    MeshModel &mesh() const { return window->state().mesh; }
    // The next file dialog gives this file with this filter.
    void choose(const fs::path &file, int filter = 0)
    {
        // The answer is captured by value because the dialog function runs later, when a menu item
        // is triggered. It stays installed until the next `choose`, so one call can serve several
        // commands in a row.
        modelFileDialog(*window.form) = [file, filter](const QString &, bool) {
            return ModelFileChoice {QString::fromStdString(file.string()), filter};
        };
    }
    // Gives the first grid a known pattern: 1 more per column and 0.25 more per row. With base 2,
    // column 3, row 2 the value is 2 + 3 + 0.5 = 5.5. Neighbouring cells differ, so shifted or
    // swapped indices show up in a comparison. The mesh must already have a grid.
    void fill(double base)
    {
        for (std::size_t c = 0; c < mesh().grids[0].size(); ++c)
            for (std::size_t r = 0; r < mesh().grids[0][c].size(); ++r)
                mesh().grids[0][c][r] = base + double(c) + 0.25 * double(r);
    }
    void write(const fs::path &file, const std::string &text) const
    {
        // The temporary stream closes at the end of this statement, so the text is fully on disk
        // before a menu command reads the file.
        std::ofstream(file, std::ios::binary) << text;
    }
};

TEST(ModelFiles, Mod2dSavedAndLoadedThroughTheMenu)
{
    Window w;
    ASSERT_FALSE(w.mesh().grids.empty());
    w.fill(2.0);
    // A copy, not a reference: the grid itself is overwritten below before the file is loaded.
    const ararofdoubleM saved = w.mesh().grids[0];
    // The name ends in .txt on purpose. Filter 1 makes the command write line.mod2d instead.
    w.choose(w.dir / "line.txt", 1);
    ASSERT_TRUE(w.action("SaveMOD2Dfile1")->isEnabled());
    w.action("SaveMOD2Dfile1")->trigger();
    const fs::path file = w.dir / "line.mod2d";
    ASSERT_TRUE(fs::exists(file));
    Mod2dReading r;
    ASSERT_TRUE(loadmodeltextformat(readFile(file), r));
    EXPECT_EQ(r.xnodes.size(), w.mesh().xnodes.size());
    ASSERT_GE(r.paramCount, 1);
    EXPECT_EQ(r.names[0], "grav");

    // Into the same mesh: the model comes back.
    w.fill(-7.0);
    // The fill with base -7 put every cell 9 below its saved value, so a load that did nothing
    // could not pass the comparison.
    w.choose(file, 1);
    w.action("LoadMOD2Dfile1")->trigger();
    for (std::size_t c = 0; c < saved.size(); ++c)
        for (std::size_t k = 0; k < saved[c].size(); ++k)
            EXPECT_NEAR(w.mesh().grids[0][c][k], saved[c][k], 1e-12);
    // A file whose extension does not match its filter is ignored.
    w.fill(-7.0);
    w.choose(w.dir / "line.mod1d", 1);
    w.action("LoadMOD2Dfile1")->trigger();
    // Cell [0][0] holds exactly the base of the fill, so -7 means the grid was not touched. The
    // refusal is silent: no error is recorded either.
    EXPECT_EQ(w.mesh().grids[0][0][0], -7.0);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());
}

TEST(ModelFiles, ModelAndMeshReplaceTheLinesMesh)
{
    Window w;
    Mod2dWriteInput in;
    // Four X nodes and three Z nodes bound 3 columns of 2 cells, which is the shape of the grids
    // below. The relief has one value per X node.
    in.xnodes = {0, 0.2, 0.4, 0.6};
    in.znodes = {0, 0.05, 0.15};
    in.relief = {0, 0.01, 0.02, 0};
    in.topocoef = 0.5;
    in.hasgrav = in.hasmag = true;
    in.grids[0] = {{1, 2}, {3, 4}, {5, 6}};
    in.grids[1] = {{7, 8}, {9, 10}, {11, 12}};
    std::string text = Mod2dText(in);
    // The new unit makes the loader scale lengths by 1000, so 0.2 is expected as 200 and 0.05 as
    // 50. If the writer stopped producing "units: m", `find` would return npos and `replace` would
    // throw, failing the test here.
    text.replace(text.find("units: m"), 8, "units: km");
    w.write(w.dir / "new.mod2d", text);
    // Filter 2 takes the nodes from the file along with the values, where filter 1 loads values
    // into the mesh already there.
    w.choose(w.dir / "new.mod2d", 2);
    w.action("LoadMOD2Dfile1")->trigger();
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());
    EXPECT_EQ(w.mesh().xnodes, (arofdoubleM {0, 200, 400, 600}));
    EXPECT_EQ(w.mesh().znodes, (arofdoubleM {0, 50, 150}));
    EXPECT_EQ(w.mesh().topocoef, 0.5);
    // The file carries two parameters but the mesh's first grid receives one, picked by the survey
    // method: the first for method 0, the second otherwise.
    const int method = w->state().survdata.method;
    EXPECT_EQ(w.mesh().grids[0], method == 0 ? in.grids[0] : in.grids[1]);

    // A file without a usable mesh is refused with a message; the mesh stays.
    w.write(w.dir / "bad.mod2d", "x_grid:\n3 2 1\nz_grid:\n0 1\ntopo_grid:\n0 0 0\n");
    // The X nodes of this file run downwards, 3 2 1.
    w.choose(w.dir / "bad.mod2d", 2);
    w.action("LoadMOD2Dfile1")->trigger();
    EXPECT_EQ(w.window.prompter.errors.size(), 1);
    // Four is the node count loaded from new.mod2d above, so the refused file has replaced
    // nothing.
    EXPECT_EQ(w.mesh().xnodes.size(), 4u);
    // A damaged line is named.
    w.write(w.dir / "cut.mod2d", "paramnumb: 1\nparamname 4 : grav\n");
    // The second line names parameter 4 although the first declares only one. Line numbers in the
    // message count from 1.
    w.choose(w.dir / "cut.mod2d", 1);
    w.action("LoadMOD2Dfile1")->trigger();
    ASSERT_EQ(w.window.prompter.errors.size(), 2);
    EXPECT_TRUE(w.window.prompter.errors.back().contains("line 2"));
}

TEST(ModelFiles, Mod1dAsksTheNumberOfModels)
{
    Window w;
    w.choose(w.dir / "soundings", 0);
    // Far too large a count: the command reports an error and writes no file. The chosen file name
    // stays in place for the second attempt.
    w.window.prompter.inputs = {"123456789"};
    w.action("SaveMOD2Dfile1")->trigger();
    EXPECT_FALSE(fs::exists(w.dir / "soundings.mod1d"));
    EXPECT_EQ(w.window.prompter.errors.size(), 1);
    w.window.prompter.inputs = {"3"};
    w.action("SaveMOD2Dfile1")->trigger();
    ASSERT_TRUE(fs::exists(w.dir / "soundings.mod1d"));
    EXPECT_TRUE(w.window.prompter.inputCalls.back().startsWith("Number of 1D models||5"));
    const Expected<Mod1dFile> file = ReadMod1dText(readFile(w.dir / "soundings.mod1d"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->soundings.size(), 3u);

    // Read back into the mesh through the first filter.
    w.fill(1.0);
    w.choose(w.dir / "soundings.mod1d", 0);
    w.action("LoadMOD2Dfile1")->trigger();
    // The single error is still the one from the refused count, so loading added none.
    EXPECT_TRUE(w.window.prompter.errors.size() == 1);
    for (const arofdoubleM &column : w.mesh().grids[0])
        for (double v : column)
            EXPECT_TRUE(std::isfinite(v));
}

TEST(ModelFiles, FocusedFilterLoadsTheChosenParameter)
{
    Window w;
    const fs::path file = w.dir / "ref.mod2d";
    const arofdoubleM &x = w.mesh().xnodes;
    const arofdoubleM &z = w.mesh().znodes;
    // One cell reaching 1 beyond the mesh on both sides and below it, with one value per
    // parameter: 100, 2 and 3. Each mesh cell therefore falls inside it.
    std::string text = "paramnumb: 3\nparamname 1 : ro\nparamname 2 : grav\nparamname 3 : mag\n"
                       "x_grid:\n"
        + ValueToStr(x.front() - 1, 3) + " " + ValueToStr(x.back() + 1, 3) + "\nz_grid:\n0 "
        + ValueToStr(z.back() + 1, 3)
        + "\nparamvalues 1 :\n100\nparamvalues 2 :\n2\nparamvalues 3 :\n3\n";
    w.write(file, text);
    w.choose(file);
    kestrane::test::DialogWatch<ParameterPicker> watch([](ParameterPicker &d) {
        EXPECT_EQ(d.windowTitle(), "Parameters");
        EXPECT_EQ(d.parameterCombo->count(), 3);
        EXPECT_EQ(d.parameterCombo->itemText(0), "ro");
        // Closing the picker without choosing still loads a parameter: the first, ro. Its value
        // 100 is expected as a natural logarithm, about 4.605.
        d.close();
    });
    w.action("Load1")->trigger();
    EXPECT_EQ(watch.shown, 1);
    const MainWindowState &st = w->state();
    ASSERT_EQ(st.focusgrid.size(), w.mesh().grids[0].size());
    EXPECT_DOUBLE_EQ(st.focusgrid[0][0], std::log(100.0));
    EXPECT_EQ(st.inversion.InversionStyle, 4);
    EXPECT_EQ(st.inversion.options.focusref, 2);
    EXPECT_EQ(st.inversion.options.FocusedFilterSource, 2);
    EXPECT_TRUE(w.action("Load1")->isChecked());

    // Cancelled: only the source changes.
    MainWindowState &s = w->state();
    s.inversion.InversionStyle = 1;
    s.inversion.options.FocusedFilterSource = 0;
    // An empty path stands for a cancelled file dialog.
    w.choose(fs::path());
    w.action("Load1")->trigger();
    EXPECT_EQ(s.inversion.InversionStyle, 1);
    EXPECT_EQ(s.inversion.options.FocusedFilterSource, 2);
}

TEST(ModelFiles, SelectionMovesToTheCurrentSelection)
{
    Window w;
    w.fill(10.0);
    MeshModel &m = w.mesh();
    ASSERT_GE(m.grids[0].size(), 8u);
    ASSERT_GE(m.grids[0][0].size(), 4u);
    for (arofboolM &column : m.selected)
        std::fill(column.begin(), column.end(), false);
    m.selected[5][2] = m.selected[6][3] = true;
    // With base 10 these are 10 + 5 + 0.5 = 15.5 and 10 + 6 + 0.75 = 16.75, kept for comparison
    // after the load.
    const double a = m.grids[0][5][2], b = m.grids[0][6][3];
    w.choose(w.dir / "block");
    w.action("Saveselection1")->trigger();
    ASSERT_TRUE(fs::exists(w.dir / "block.sel"));

    for (arofboolM &column : m.selected)
        std::fill(column.begin(), column.end(), false);
    // This one cell marks where the block goes. Its corner moves from [5][2] to [1][0], so the
    // second cell, one column and one row further, lands on [2][1].
    m.selected[1][0] = true;
    w.choose(w.dir / "block.sel");
    w.action("Loadselection1")->trigger();
    EXPECT_EQ(m.grids[0][1][0], a);
    EXPECT_EQ(m.grids[0][2][1], b);

    // Without a selected cell nothing is written.
    m.selected[1][0] = false;
    w.choose(w.dir / "empty");
    w.action("Saveselection1")->trigger();
    EXPECT_FALSE(fs::exists(w.dir / "empty.sel"));
}

TEST(ModelFiles, LogExtractedAndLoadedWithTheDistanceDialog)
{
    Window w;
    w.fill(3.0);
    MeshModel &m = w.mesh();
    ASSERT_GE(m.xnodes.size(), 4u);
    const auto centreOf = [&m](std::size_t c) {
        return QString::fromStdString(ValueToStr((m.xnodes[c] + m.xnodes[c + 1]) / 2, 3));
    };
    const arofdoubleM column1 = m.grids[0][1];
    // Equal limits at the centre of column 1 select that column alone. The dialog handler below
    // captures both strings by reference, so changing them later steers its second showing.
    QString low = centreOf(1), high = centreOf(1);
    // The band goes on the section shown.
    plot::Chart &section = w->commands().chartVisible(SectionChart::Mesh)
                               ? static_cast<plot::Chart &>(*w->views().blockSection)
                               : static_cast<plot::Chart &>(*w->views().contourSection);
    const int seriesBefore = section.data().seriesCount();
    int bandTransparency = -1;
    kestrane::test::DialogWatch<MinMaxValuesDialog> watch([&](MinMaxValuesDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Set min/max distanse, m");
        // The band is an extra series that exists only while the dialog is open. The count is back
        // to its old value afterwards.
        EXPECT_EQ(section.data().seriesCount(), seriesBefore + 1);
        d.minimumEdit->clear();
        // Typed key by key as a user would: QLineEdit emits textEdited for keystrokes but not for
        // setText.
        QTest::keyClicks(d.minimumEdit, low);
        d.maximumEdit->clear();
        QTest::keyClicks(d.maximumEdit, high);
        if (auto *band = dynamic_cast<plot::MapSeries *>(
                section.data().series(section.data().seriesCount() - 1))) {
            bandTransparency = band->transparency;
            // The band has already moved to the typed maximum while the dialog is still open.
            EXPECT_DOUBLE_EQ(band->shapes[0].points[1].re, StrToValue(high.toStdString()));
        }
        d.accept();
    });
    w.choose(w.dir / "log");
    w.action("SaveZprofile1")->trigger();
    // The starting value -1 would remain if the last series were not a MapSeries, so this also
    // proves that the band was found.
    EXPECT_EQ(bandTransparency, 50);
    EXPECT_EQ(section.data().seriesCount(), seriesBefore);
    ASSERT_TRUE(fs::exists(w.dir / "log.txt"));

    // Into columns 2 and 3: both take column 1; the load leaves an undo snapshot.
    low = centreOf(2);
    high = centreOf(3);
    m.SaveUndo();
    const int stamp = m.undobuf.currentStamp();
    w.choose(w.dir / "log.txt");
    w.action("LoadZprofile1")->trigger();
    EXPECT_EQ(watch.shown, 2);
    for (std::size_t r = 0; r < column1.size(); ++r) {
        EXPECT_NEAR(m.grids[0][2][r], column1[r], 1e-12);
        EXPECT_NEAR(m.grids[0][3][r], column1[r], 1e-12);
    }
    // Column 4 lies beyond the upper limit and keeps its own value, 7 against 4 in column 1.
    EXPECT_NE(m.grids[0][4][0], column1[0]);
    EXPECT_EQ(m.undobuf.currentStamp(), stamp + 1);
    // Spoils the live cell, so that after undo and redo the right value can only come from the
    // stored snapshot.
    m.grids[0][2][0] = -99;
    ASSERT_TRUE(m.Undo());
    ASSERT_TRUE(m.Redo());
    EXPECT_NEAR(m.grids[0][2][0], column1[0], 1e-12);
}

TEST(ModelFiles, GeosoftTableOfTheMesh)
{
    Window w;
    w.fill(0.0);
    w.choose(w.dir / "table");
    w.window.prompter.inputs = {"P1"};
    w.action("Exportmodeltogeosoft1")->trigger();
    ASSERT_TRUE(fs::exists(w.dir / "table.dat"));
    EXPECT_TRUE(w.window.prompter.inputCalls.front().startsWith("Line name|"));
    const std::string text = readFile(w.dir / "table.dat");
    const std::vector<std::string_view> lines = TextLines(text);
    EXPECT_EQ(lines.size(), w.mesh().xnodes.size() + 1);
    EXPECT_EQ(lines[0].substr(0, 20), "profile\tX\tY\tPicket\tZ");
    EXPECT_EQ(ParseWordLine(lines[1])[0], "P1");
    // A cancelled name writes nothing.
    w.choose(w.dir / "none");
    // The only prepared answer, "P1", was used by the first export, so this prompt counts as
    // cancelled.
    w.action("Exportmodeltogeosoft1")->trigger();
    EXPECT_FALSE(fs::exists(w.dir / "none.dat"));
}

TEST(ModelFiles, PolygonFilesAndTheCadDrawing)
{
    Window w;
    TPolygonChart &pc = *w->views().polygonChart;
    w.action("SpeedButton9")->trigger(); // the polygonal mode makes the model
    ASSERT_FALSE(pc.model().polymodel.empty());
    w.choose(w.dir / "model");
    w.action("Savepolygons1")->trigger();
    ASSERT_TRUE(fs::exists(w.dir / "model.plg"));
    const auto nodes = pc.model().nodelist.size();
    // Emptied so that the node count can only come back from the file.
    pc.model().nodelist.clear();
    pc.model().polymodel.clear();
    w.choose(w.dir / "model.plg");
    w.action("Loadpolygons1")->trigger();
    EXPECT_EQ(pc.model().nodelist.size(), nodes);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());

    kestrane::test::DialogWatch<OutputScalesDialog> watch(
        [](OutputScalesDialog &d) { d.accept(); });
    w.choose(w.dir / "drawing");
    w.action("ExporttoCAD1")->trigger();
    EXPECT_EQ(watch.shown, 1);
    EXPECT_TRUE(fs::exists(w.dir / "drawing.dxf"));
}

TEST(ModelFiles, Mod1dFileAsBoreholes)
{
    Window w;
    const fs::path file = w.dir / "holes.mod1d";
    // Each sounding has two ro values but one thickness, the lowest layer having none.
    w.write(file,
            "sounding_number: 2\nsounding_1_title: 1\nsounding_1_line_pos: 100\n"
            "par_ro: 10 100\npar_thick: 5\nsounding_2_title: 2\n"
            "sounding_2_line_pos: 300\npar_ro: 20 200\npar_thick: 8\n");
    boreholeFileChooser(*w.window.form) = [file] { return QString::fromStdString(file.string()); };
    // Refreshes the menu's item states, on which the enabled check below depends.
    w->commands().ApplyMenuStates("Options1");
    ASSERT_TRUE(w.action("Loadboreholedata1")->isEnabled());
    w.action("Loadboreholedata1")->trigger();
    const arcar &holes = w->state().shownboreholes;
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(holes[1].position, 300.0);
    EXPECT_TRUE(holes[0].logscale);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());
}

}  // namespace KESTRANE_UNITY_ID
