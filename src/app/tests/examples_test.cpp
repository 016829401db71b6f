// The files of examples/: each small, each opening without a message, and each method's example
// giving back what it holds when its forward problem runs (they were computed by the program
// from the known models of src/app/examples/example_models.h).

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "app/borehole_wiring.h"
#include "app/graphics_map_wiring.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/small_dialogs.h"
#include "app/sounding_wiring.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "dialog_watch.h"
#include "examples/example_models.h"
#include "io/ui/data_projection_dialog.h"
#include "views/ui/graphics_map.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

using namespace kestrane;
using namespace kestrane::examples;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const fs::path kExamples = test::kExampleData.parent_path();

struct Window {
    test::TestMainWindow w;

    explicit Window(const char *file)
    {
        w->commands().arguments = [] { return QStringList(); };
        opened = w->commands().OpenData(QString::fromStdString((kExamples / file).string()));
    }
    bool opened = false;
    MainWindowState &state() const { return w->state(); }
    tlinesd &line(int i) const { return state().survdata.lines.at(std::size_t(i)); }
    QAction *action(const char *name) const { return w->views().menus->action(name); }
    QStringList said() const { return w.prompter.errors + w.prompter.warnings + w.prompter.informed; }
};

TEST(Examples, EveryExampleIsListedAndUnderOneMegabyte)
{
    const std::set<std::string> expected = {kDataFile, kArealFile, kProjectFile, kVesFile,
                                             kMtFile, kSrtFile, kTdfFile, kUsfFile,
                                             kBoreholeFile, kBackgroundFile, kBackgroundPicture};
    std::set<std::string> found;
    for (const fs::directory_entry &e : fs::directory_iterator(kExamples)) {
        found.insert(e.path().filename().string());
        EXPECT_LT(e.file_size(), 1024u * 1024u) << e.path();
    }
    EXPECT_EQ(found, expected);
}

TEST(Examples, TheDataFilesOpenAndComputeTheirField)
{
    for (const char *file : {kDataFile, kArealFile}) {
        Window w(file);
        ASSERT_TRUE(w.opened) << file << ": " << w.said().join("|").toStdString();
        w.action("SpeedButton6")->trigger();
        EXPECT_TRUE(w.said().isEmpty()) << file << ": " << w.said().join("|").toStdString();
        EXPECT_GT(w.w->views().calculatedGravity->count(), 0) << file;
    }
}

// The calculated values of the line's stations in the active method.
arofdoubleM calculated(const Window &w, int line)
{
    const survey &s = w.state().survdata;
    arofdoubleM out;
    for (const int i : w.line(line).pointindex) {
        const obs &o = s.allpoints.at(std::size_t(i));
        out.push_back(s.method == 1 ? o.magcalc : o.gravcalc);
    }
    return out;
}

TEST(Examples, TheProjectHoldsAMeshAndAPolygonModelThatComputeWhatItKept)
{
    Window w(kProjectFile);
    ASSERT_TRUE(w.opened) << w.said().join("|").toStdString();
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    ASSERT_EQ(w.state().survdata.lines.size(), 2u);

    // Line 1: the bodies' cells in its mesh, their field as the project kept it.
    ASSERT_EQ(w.state().survdata.activeline, 0);
    const MeshModel &mesh = w.state().mesh;
    // Every body has cells: the densest, the lightest and the most magnetic.
    double lowest = 0.0, highest = 0.0;
    for (const arofdoubleM &column : mesh.grids.at(0))
        for (const double v : column) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    ASSERT_EQ(w.state().survdata.method, 0);
    EXPECT_EQ(highest, 0.35);
    EXPECT_EQ(lowest, -0.25);
    double magnetic = 0.0;
    for (const arofdoubleM &column : w.line(0).cellvalues[1])
        for (const double v : column)
            magnetic = std::max(magnetic, v);
    EXPECT_EQ(magnetic, 150.0);
    const arofdoubleM kept = calculated(w, 0);
    w.action("SpeedButton6")->trigger();
    const arofdoubleM now = calculated(w, 0);
    ASSERT_EQ(now.size(), kept.size());
    for (std::size_t i = 0; i < now.size(); ++i)
        EXPECT_NEAR(now[i], kept[i], 1e-6 * (1.0 + std::fabs(kept[i]))) << i;

    // Line 2: one polygon a body besides the frame, with the bodies' densities.
    const AllSpolygon &polygons = w.line(1).polygons;
    ASSERT_EQ(polygons.size(), kBodies.size() + 1);
    for (std::size_t k = 0; k < kBodies.size(); ++k)
        EXPECT_EQ(PropToDouble(polygons[k + 1].at(0).props[kSlotDensity]).value(), kBodies[k].density);
    w.w->commands().selectLine(1, true);
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
}

// Line 1 in the layered mode with the example's layered earth.
struct LayeredExample : Window {
    LayeredExample() : Window(kDataFile)
    {
        action("SpeedButton21")->trigger();
        EXPECT_TRUE(state().mesh.layered);
        state().mesh.layers = LayeredEarth(state().mesh);
    }
    void load(const char *item, const char *file)
    {
        const fs::path path = kExamples / file;
        SetSoundingFileChooser(*w.form, [path](const QString &, bool) {
            return QStringList {QString::fromStdString(path.string())};
        });
        test::DialogWatch<StationPositionsWindow> review(
            [](StationPositionsWindow &d) { d.accept(); });
        test::DialogWatch<DataProjectionDialog> projection(
            [](DataProjectionDialog &d) { d.reject(); });
        action(item)->trigger();
    }
};

double relative(double a, double b)
{
    return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), 1e-30});
}

TEST(Examples, TheSoundingsOfLine1AreTheLayeredEarthsResponse)
{
    LayeredExample w;
    tlinesd &line = w.line(0);
    w.load("LoadVESdata1", kVesFile);
    w.load("LoadMTdata1", kMtFile);
    w.load("LoadSRTdata1", kSrtFile);
    w.load("LoadTDEMdata1", kTdfFile);
    ASSERT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    ASSERT_EQ(line.vesstations.size(), 3u);
    ASSERT_EQ(line.mtdata.size(), 2u);
    ASSERT_GE(line.srtdata.size(), 4u);
    ASSERT_EQ(line.temdata.stations.size(), 3u);

    w.action("SpeedButton6")->trigger();
    ASSERT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    // The files hold the responses to four or more significant digits.
    for (const statp &st : line.vesstations)
        for (const vesreading &r : st.readings)
            EXPECT_LT(relative(r.rhocalc, r.rhoobs), 1e-3) << "VES at " << st.position;
    for (const tmstation &st : line.mtdata)
        for (std::size_t k = 0; k < st.periods.size(); ++k) {
            EXPECT_LT(relative(st.rhocalc[k], st.rhoobs[k]), 1e-3) << "MT at " << st.position;
            EXPECT_LT(relative(st.phasecalc[k], st.phaseobs[k]), 1e-3) << "MT at " << st.position;
        }
    std::size_t picks = 0;
    for (const aasource &g : line.srtdata)
        for (std::size_t r = 0; r < g.times.size(); ++r, ++picks)
            EXPECT_LT(relative(g.calctimes[r], g.times[r]), 1e-3) << "shot at " << g.x;
    EXPECT_GE(picks, 100u);
    const auto temFits = [&](const char *what) {
        for (const StationData &st : line.temdata.stations)
            for (std::size_t t = 0; t < line.temdata.times.size(); ++t) {
                const double observed = st.dobs[1].at(0).at(t);
                if (!isMissing(observed)) {
                    EXPECT_LT(relative(st.dcalc[1].at(0).at(t), observed), 1e-3) << what << " " << st.name;
                }
            }
    };
    temFits("TDF");

    w.load("LoadTDEMdata1", kUsfFile);
    ASSERT_EQ(line.temdata.stations.size(), 2u);
    w.action("SpeedButton6")->trigger();
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    temFits("USF");
}

TEST(Examples, TheBoreholesAndThePlanBackgroundLoad)
{
    Window w(kDataFile);
    const fs::path holes = kExamples / kBoreholeFile;
    boreholeFileChooser(*w.w.form) = [holes] { return QString::fromStdString(holes.string()); };
    w.action("Loadboreholedata1")->trigger();
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    const arcar &shown = w.state().shownboreholes;
    ASSERT_EQ(shown.size(), 4u);
    for (const carotagedata &b : shown) {
        EXPECT_TRUE(b.position == 800.0 || b.position == 1450.0) << b.position;
        EXPECT_FALSE(b.samples.empty());
    }

    test::DialogWatch<ComponentDialog> component([](ComponentDialog &d) { d.accept(); });
    w.action("Graphicsmap1")->trigger();
    GraphicsMap *map = GraphicsMapWindow(*w.w.form);
    ASSERT_NE(map, nullptr);
    map->LoadBackgroundFile(QString::fromStdString((kExamples / kBackgroundFile).string()));
    EXPECT_TRUE(w.said().isEmpty()) << w.said().join("|").toStdString();
    ASSERT_NE(map->backgroundImage(), nullptr);
    EXPECT_FALSE(map->backgroundImage()->image.isNull());
}

} // namespace KESTRANE_UNITY_ID
