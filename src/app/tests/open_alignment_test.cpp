// A file of another length opened over what was on show (a data file, a project in the mesh
// mode, a project in the polygonal mode on its second line), by File › Open and from the command
// line: right after the mesh constructor's Apply, with no forward problem asked for, the data
// graph's stations stand over the section's and the section's bottom axis spans the new line.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/mesh_constructor_dialog.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#pragma pop_macro("slots")
#undef slots

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const fs::path kExamples = test::kExampleData.parent_path();

// ZoomedAfterPolygons: the project's polygonal mode left for the mesh mode, and the data graph
// zoomed with the section following.
enum class Before { DataFile, MeshProject, PolygonProject, ZoomedAfterPolygons };
enum class OpenBy { FileOpen, CommandLine };

// The window as a user has it: shown, the mesh constructor shown for a line without a mesh and
// answered with Apply.
struct Window {
    test::TestMainWindow window;
    int applied = 0;
    test::DialogWatch<MeshConstructorWindow> apply {[this](MeshConstructorWindow &d) {
        ++applied;
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
    }};
    Window()
    {
        form().commands().arguments = [] { return QStringList(); };
        form().commands().parts().meshConstructor = &form().dialogs().get<MeshConstructorWindow>();
        form().resize(1200, 900);
        form().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form()));
    }
    TMainForm &form() const { return *window.form; }
    const MainWindowViews &views() const { return form().views(); }
    QAction *action(std::string_view name) const { return views().menus->action(name); }
};

// The share of the plot's columns that the model picture colours (a column counts when one of a
// few rows about the middle is coloured: a grey mesh line may cross one of them).
double colouredShare(plot::Chart &chart)
{
    const QImage picture = chart.grab().toImage();
    const QRect plot = chart.data().layout().plotRect.toRect();
    int coloured = 0;
    for (int x = plot.left(); x <= plot.right(); ++x) {
        bool any = false;
        for (int dy = -6; dy <= 6; dy += 3)
            any = any || QColor(picture.pixel(x, plot.center().y() + dy)).hsvSaturation() >= 80;
        coloured += any ? 1 : 0;
    }
    return double(coloured) / plot.width();
}

// The first and the last station of the active line.
std::pair<double, double> stationExtent(const survey &s)
{
    double first = 1e300, last = -1e300;
    for (const obs &p : s.linepoints) {
        first = std::min(first, p.position);
        last = std::max(last, p.position);
    }
    return {first, last};
}

// Opens `file` as `by` says, declining the save offer; the number of Applies on the way.
int openOver(Window &w, const fs::path &file, OpenBy by)
{
    const QString name = QString::fromStdString(file.string());
    const int before = w.applied;
    for (int i = 0; i < 3; ++i)
        w.window.prompter.answers.push_back(Prompter::Answer::No);
    if (by == OpenBy::FileOpen) {
        w.form().commands().chooseOpenFile = [name] { return name; };
        w.action("Openfile1")->trigger();
    } else {
        w.form().commands().arguments = [name] { return QStringList {name}; };
        w.form().commands().openCommandLineFile();
    }
    QApplication::processEvents();
    return w.applied - before;
}

TEST(OpenAlignment, AFileOfAnotherLengthShowsGraphAndSectionInLineRightAfterApply)
{
    struct Case {
        Before before;
        OpenBy by;
        const char *name;
    };
    const Case cases[] = {
        {Before::DataFile, OpenBy::FileOpen, "data file, File > Open"},
        {Before::DataFile, OpenBy::CommandLine, "data file, command line"},
        {Before::MeshProject, OpenBy::FileOpen, "mesh project, File > Open"},
        {Before::MeshProject, OpenBy::CommandLine, "mesh project, command line"},
        {Before::PolygonProject, OpenBy::FileOpen, "polygon project, File > Open"},
        {Before::PolygonProject, OpenBy::CommandLine, "polygon project, command line"},
        {Before::ZoomedAfterPolygons, OpenBy::FileOpen, "zoomed after polygons, File > Open"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        const bool project = c.before != Before::DataFile;
        ASSERT_TRUE(w.form().commands().OpenData(QString::fromStdString(
            (kExamples / (project ? "two_lines_models.gmp" : "two_lines.gm")).string())));
        if (project)
            test::ChooseLine(w.views(), 1);
        if (c.before != Before::DataFile && c.before != Before::MeshProject) {
            w.action("SpeedButton9")->trigger();
            ASSERT_TRUE(w.views().polygonChart->isVisible());
        }
        if (c.before == Before::ZoomedAfterPolygons) {
            w.action("SpeedButton20")->trigger();
            ASSERT_TRUE(w.views().blockSection->isVisible());
            test::DragZoom(*w.views().dataGraph);
            ASSERT_TRUE(w.views().blockSection->isZoomed());
        }
        QApplication::processEvents();
        // The line on show before runs from 0 to 2000 m.
        ASSERT_EQ(stationExtent(w.form().state().survdata), std::make_pair(0.0, 2000.0));

        // The areal example: "Line settings" answered with Interpretation (the tests' default),
        // then the mesh constructor with Apply.
        EXPECT_EQ(openOver(w, kExamples / "areal_grid.gm", c.by), 1);
        ASSERT_EQ(w.form().state().survdata.lines.size(), 4u);
        ASSERT_EQ(w.form().state().survdata.activeline, 0);
        // The first row of the grid: 21 stations from 0 to 1000 m.
        const auto [first, last] = stationExtent(w.form().state().survdata);
        ASSERT_EQ(first, 0.0);
        ASSERT_EQ(last, 1000.0);

        plot::Chart &section = test::ShownSection(w.views());
        plot::Chart &graph = *w.views().dataGraph;
        EXPECT_EQ(&section, static_cast<plot::Chart *>(w.views().blockSection));
        // In the pictures: the tick marks of the first and the last station over each other.
        for (const double x : {first, last}) {
            const int graphX = test::BottomTickColumn(graph, x);
            const int sectionX = test::BottomTickColumn(section, x);
            ASSERT_GE(graphX, 0) << "no tick at " << x << " m on the graph";
            ASSERT_GE(sectionX, 0) << "no tick at " << x << " m on the section";
            EXPECT_LE(std::abs(graphX - sectionX), 1) << x << " m: " << graphX << " over " << sectionX;
            // And by the scale maps that paint them.
            EXPECT_NEAR(test::WindowColumn(graph, x), test::WindowColumn(section, x), 1.0) << x << " m";
        }
        // The bottom axes span the new line's mesh, which the model picture fills.
        const MeshModel &mesh = w.form().state().mesh;
        ASSERT_FALSE(mesh.xnodes.empty());
        const plot::Axis &sx = section.bottomAxis();
        const plot::Axis &gx = graph.bottomAxis();
        const double perPixel = (last - first) / std::fabs(sx.IEndPos() - sx.IStartPos());
        EXPECT_NEAR(std::min(sx.Minimum, sx.Maximum), mesh.xnodes.front(), perPixel);
        EXPECT_NEAR(std::max(sx.Minimum, sx.Maximum), mesh.xnodes.back(), perPixel);
        EXPECT_NEAR(gx.Minimum, sx.Minimum, perPixel);
        EXPECT_NEAR(gx.Maximum, sx.Maximum, perPixel);
        // (Mesh lines a pixel wide stay grey.)
        EXPECT_GT(colouredShare(section), 0.85);

        // Forward problem keeps both where they are.
        const double sMin = sx.Minimum, sMax = sx.Maximum;
        w.action("SpeedButton6")->trigger();
        section.grab();
        graph.grab();
        EXPECT_DOUBLE_EQ(sx.Minimum, sMin);
        EXPECT_DOUBLE_EQ(sx.Maximum, sMax);
        for (const double x : {first, last})
            EXPECT_NEAR(test::WindowColumn(graph, x), test::WindowColumn(section, x), 1.0) << x << " m";
    }
}

} // namespace KESTRANE_UNITY_ID
