// A file of another length opened over what was on show (a data file, a project in the mesh
// mode, a project in the polygonal mode on its second line), by File › Open and from the command
// line: right after the mesh constructor's Apply (or the project's load), with no forward problem
// asked for, the data graph's stations stand over the section's and the section's bottom axis
// spans the new line.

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

// What is on show before the open: a data file (the two-line example or the areal one), or the
// example project on its second line in the mesh or the polygonal mode; ZoomedAfterPolygons: the
// polygonal mode left for the mesh mode, and the data graph zoomed with the section following.
enum class Before { DataFile, ArealFile, MeshProject, PolygonProject, ZoomedAfterPolygons };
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

// The share of the plot's columns that the model picture covers: on the white plot, a column
// whose middle pixel is not white (cells, or the grey mesh lines between them).
double coveredShare(plot::Chart &chart)
{
    const QImage picture = chart.grab().toImage();
    const QRect plot = chart.data().layout().plotRect.toRect();
    int covered = 0;
    for (int x = plot.left(); x <= plot.right(); ++x)
        covered += QColor(picture.pixel(x, plot.center().y())) != QColor(Qt::white) ? 1 : 0;
    return double(covered) / plot.width();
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
    // The areal example: four rows of 21 stations, 0 to 1000 m; "Line settings" is answered
    // with Interpretation (the tests' default), then the mesh constructor with Apply. The
    // project's lines run from 0 to 2000 m and bring their meshes.
    const char *areal = "areal_grid.gm";
    const char *project = "two_lines_models.gmp";
    struct Case {
        Before before;
        OpenBy by;
        const char *opened;
        const char *name;
    };
    const Case cases[] = {
        {Before::DataFile, OpenBy::FileOpen, areal, "data file, File > Open"},
        {Before::DataFile, OpenBy::CommandLine, areal, "data file, command line"},
        {Before::MeshProject, OpenBy::FileOpen, areal, "mesh project, File > Open"},
        {Before::MeshProject, OpenBy::CommandLine, areal, "mesh project, command line"},
        {Before::PolygonProject, OpenBy::FileOpen, areal, "polygon project, File > Open"},
        {Before::PolygonProject, OpenBy::CommandLine, areal, "polygon project, command line"},
        {Before::ZoomedAfterPolygons, OpenBy::FileOpen, areal, "zoomed after polygons, File > Open"},
        {Before::ArealFile, OpenBy::FileOpen, project, "areal file, project by File > Open"},
        {Before::ArealFile, OpenBy::CommandLine, project, "areal file, project by command line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        const bool fromProject = c.before != Before::DataFile && c.before != Before::ArealFile;
        const char *before = fromProject ? project
            : c.before == Before::ArealFile ? areal
                                            : "two_lines.gm";
        ASSERT_TRUE(w.form().commands().OpenData(QString::fromStdString((kExamples / before).string())));
        if (fromProject)
            test::ChooseLine(w.views(), 1);
        if (c.before == Before::PolygonProject || c.before == Before::ZoomedAfterPolygons) {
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
        const bool toAreal = c.opened == areal;
        const double lengthBefore = toAreal ? 2000.0 : 1000.0;
        const double length = toAreal ? 1000.0 : 2000.0;
        ASSERT_EQ(stationExtent(w.form().state().survdata), std::make_pair(0.0, lengthBefore));

        EXPECT_EQ(openOver(w, kExamples / c.opened, c.by), toAreal ? 1 : 0);
        const survey &s = w.form().state().survdata;
        ASSERT_EQ(s.lines.size(), toAreal ? 4u : 2u);
        ASSERT_EQ(s.activeline, 0);
        const auto [first, last] = stationExtent(s);
        ASSERT_EQ(first, 0.0);
        ASSERT_EQ(last, length);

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
        EXPECT_GT(coveredShare(section), 0.98);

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
