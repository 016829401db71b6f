// The "Topography" menu on the example data: every item from its menu entry, the heights of the
// stations, the line's surface and the mesh relief after it, and a cancel that changes nothing,
// the polygons included.

// The survey's headers before Qt's, whose "slots" keyword clashes with their names.
#include "survey/mesh_model.h"
#include "survey/survey.h"

#include "app/topography_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "app/boundary_mode.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"
#include "io/ui/topography_dialogs.h"
#include "numerics/interpolation.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// Each test builds its own window with the example data open, so changes made by one test can't
// reach another. The load is checked with EXPECT, which reports a failure but lets the test run
// on, so tests that depend on the data check for themselves that stations exist. The accessors are
// const yet hand out mutable references into the form: what a test changes through them is the
// application's live state.
struct Window {
    kestrane::test::TestMainWindow window;
    Window()
    {
        EXPECT_TRUE(window->commands().OpenData(
            QString::fromStdString(kestrane::test::kExampleData.string())));
    }
    TMainForm &form() const { return *window.form; }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    survey &s() const { return window->state().survdata; }
    const MeshModel &mesh() const { return window->views().blockSection->model(); }
    TPolygonChart &polygons() const { return *window->views().polygonChart; }
    TopographyCommands &topo() const { return topographyCommands(form()); }
    // The stream is a temporary, so it is flushed and closed at the end of its statement and the
    // file is complete before the path is returned. Binary mode keeps "\n" as one byte on each
    // platform.
    fs::path write(const char *name, const std::string &text) const
    {
        const fs::path p = window.settings.dir() / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Heights of the active line's stations, in their order.
    arofdoubleM heights() const
    {
        arofdoubleM z;
        for (const obs &p : s().linepoints)
            z.push_back(p.z);
        return z;
    }
    // The surface the mesh follows at its X nodes, as elevations.
    arofdoubleM meshSurface() const
    {
        // The mesh keeps its relief as depths below the highest point, so the elevation is the
        // maximum minus the depth: with a maximum of 100, depths 0, 10, 0 give back 100, 90, 100.
        arofdoubleM out;
        for (double r : mesh().relief)
            out.push_back(mesh().reliefmax - r);
        return out;
    }
    // A polygon group beside the frame, which a reset to the frame would take away.
    void addPolygonGroup() const
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The example starts
        // with one group, so there are two afterwards; the import test then expects 1 and the
        // cancel test 2.
        auto &model = polygons().model().polymodel;
        ASSERT_FALSE(model.empty());
        model.push_back(model.front());
    }
    std::size_t polygonGroups() const { return polygons().model().polymodel.size(); }
};

// Several observations may share a station, so each position is compared with the last one kept:
// 0, 0, 10, 10, 20 gives 0, 10, 20. Only neighbours are merged, so the points must come in order
// along the line, or a position could appear twice.
arofdoubleM distinctPositions(const survey &s)
{
    arofdoubleM out;
    for (const obs &p : s.linepoints)
        if (out.empty() || std::fabs(p.position - out.back()) > 1e-5)
            out.push_back(p.position);
    return out;
}

// Remove keeps the heights it replaces and restore puts those back. After two removes in a row the
// kept heights are themselves zeros, which is why the last restore can't bring the original
// surface back.
TEST(TopographyCommands, RemoveThenRestoreGivesTheHeightsBackASecondRemoveGivesZero)
{
    Window w;
    const arofdoubleM original = w.heights();
    ASSERT_FALSE(original.empty());
    // The example must have some relief to begin with; on a flat line the checks below would hold
    // even if the commands did nothing.
    ASSERT_GT(w.mesh().reliefdepth, 0.0);
    w.action("Removetopography1")->trigger();
    for (double z : w.heights())
        EXPECT_EQ(z, 0.0);
    EXPECT_EQ(w.mesh().reliefdepth, 0.0); // a flat mesh
    w.action("Restoretopography1")->trigger();
    EXPECT_EQ(w.heights(), original);
    EXPECT_GT(w.mesh().reliefdepth, 0.0);

    w.action("Removetopography1")->trigger();
    w.action("Removetopography1")->trigger();
    w.action("Restoretopography1")->trigger();
    for (double z : w.heights())
        EXPECT_EQ(z, 0.0);
}

TEST(TopographyCommands, ImportedTableBecomesTheSurfaceAndTheMeshRelief)
{
    Window w;
    const arofdoubleM positions = distinctPositions(w.s());
    ASSERT_GE(positions.size(), 6u);
    // A V-shaped surface given at every second station, in a table with a header line.
    std::string text = "distance;elevation\n";
    // The height is 300 at the middle station and drops by 0.2 for each metre away from it, so 100
    // m to either side it is 280.
    const auto surface = [&](double x) { return 300 - 0.2 * std::fabs(x - positions[positions.size() / 2]); };
    for (std::size_t k = 0; k < positions.size(); k += 2)
        text += std::to_string(positions[k]) + " " + std::to_string(surface(positions[k])) + "\n";
    const fs::path file = w.write("topo.txt", text);
    // Replaces the file dialog, which would otherwise wait for a user. The lambda holds a
    // reference to the local path, so it must not be called once the test has ended.
    w.topo().chooseTableFile = [&] { return QString::fromStdString(file.string()); };
    w.addPolygonGroup();
    int shown = 0;
    {
        kestrane::test::DialogWatch<TopographyCoordinatesDialog> watch(
            [&](TopographyCoordinatesDialog &d) {
                ++shown;
                d.setRole(3, QStringLiteral("X"));
                d.setRole(4, QStringLiteral("Alt"));
                QTest::mouseClick(d.insertButton, Qt::LeftButton);
            });
        w.action("Importtopography2")->trigger();
    }
    EXPECT_EQ(shown, 1);
    for (const obs &p : w.s().linepoints) {
        // Finds which distinct station the observation belongs to, with the same tolerance that
        // merged the positions. Only even stations were written to the table, so only their
        // heights are compared; the tolerance of 1e-4 leaves room for the six decimals that
        // std::to_string writes.
        const auto k = static_cast<std::size_t>(
            std::find_if(positions.begin(), positions.end(), [&](double x) { return std::fabs(x - p.position) < 1e-5; })
            - positions.begin());
        if (k % 2 == 0) {
            EXPECT_NEAR(p.z, surface(p.position), 1e-4) << p.position;
        }
    }
    // The mesh follows the stations' new surface at its X nodes.
    arofcomplexM relief;
    // Collects one pair of position and height for each distinct station, taking the first
    // observation found there, so the interpolation below gets no repeated positions.
    for (double x : positions) {
        for (const obs &p : w.s().linepoints)
            if (std::fabs(p.position - x) < 1e-5) {
                relief.push_back({x, p.z});
                break;
            }
    }
    const arofdoubleM got = w.meshSurface();
    for (std::size_t i = 0; i < w.mesh().xnodes.size(); ++i)
        EXPECT_NEAR(got[i], InterpPoints(relief, w.mesh().xnodes[i]), 1e-6) << i;
    EXPECT_EQ(w.polygonGroups(), 1u); // the polygons went with the old surface
}

// Three ways to back out are tried: rejecting the import dialog, choosing no file, and rejecting
// the editor. The state is compared exactly, without a tolerance, because nothing may have been
// recalculated either.
TEST(TopographyCommands, CancelledImportOrEditorChangesNothing)
{
    Window w;
    const fs::path file = w.write("topo.txt", "0 1\n10 2\n20 3\n");
    w.topo().chooseTableFile = [&] { return QString::fromStdString(file.string()); };
    w.addPolygonGroup();
    const arofdoubleM heights = w.heights();
    const arofdoubleM relief = w.mesh().relief;
    {
        kestrane::test::DialogWatch<TopographyCoordinatesDialog> watch(
            [](TopographyCoordinatesDialog &d) { d.reject(); });
        w.action("Importtopography2")->trigger();
        // The open dialog cancelled.
        w.topo().chooseTableFile = [] { return QString(); };
        w.action("Importtopography2")->trigger();
    }
    {
        kestrane::test::DialogWatch<TopographyEditor> watch([](TopographyEditor &d) {
            // A height is typed before the cancel, so the test shows that edits stay in the table
            // until the dialog is accepted.
            d.table->item(0, 2)->setText(QStringLiteral("999"));
            d.reject();
        });
        w.action("Edittopography1")->trigger();
    }
    EXPECT_EQ(w.heights(), heights);
    EXPECT_EQ(w.mesh().relief, relief);
    EXPECT_EQ(w.polygonGroups(), 2u);
}

TEST(TopographyCommands, EditorTakesTypedAltitudes)
{
    Window w;
    const arofdoubleM positions = distinctPositions(w.s());
    {
        kestrane::test::DialogWatch<TopographyEditor> watch([](TopographyEditor &d) {
            EXPECT_EQ(d.table->horizontalHeaderItem(1)->text(), QStringLiteral("Position, m"));
            d.table->item(0, 2)->setText(QStringLiteral("250"));
            d.table->item(1, 2)->setText(QStringLiteral("not a height")); // refused
            QTest::mouseClick(d.okButton, Qt::LeftButton);
        });
        w.action("Edittopography1")->trigger();
    }
    // All observations at the first station must take the typed height, not just the first of
    // them.
    for (const obs &p : w.s().linepoints) {
        if (std::fabs(p.position - positions[0]) < 1e-5) {
            EXPECT_EQ(p.z, 250.0);
        }
    }
    EXPECT_EQ(w.meshSurface().front(), 250.0);
}

TEST(TopographyCommands, SmoothAndDenoiseChangeTheSurfaceFromTheirItems)
{
    Window w;
    // A spike at one station, for both to work on.
    {
        kestrane::test::DialogWatch<TopographyEditor> watch([](TopographyEditor &d) {
            const int mid = d.table->rowCount() / 2;
            const double h = d.altitudes()[std::size_t(mid)];
            d.table->item(mid, 2)->setText(QString::number(h + 40));
            QTest::mouseClick(d.okButton, Qt::LeftButton);
        });
        w.action("Edittopography1")->trigger();
    }
    const arofdoubleM spiky = w.heights();
    // Highest minus lowest height; it needs a non-empty list, as it dereferences the iterators.
    // The spike of 40 should dominate it, so flattening the spike makes it smaller: 100, 140, 100
    // has a spread of 40, and 100, 110, 100 one of 10.
    const auto spread = [](const arofdoubleM &z) {
        return *std::max_element(z.begin(), z.end()) - *std::min_element(z.begin(), z.end());
    };
    w.action("Smoothtopography2")->trigger(); // "Denoise topography" (hidden)
    const arofdoubleM denoised = w.heights();
    EXPECT_NE(denoised, spiky);
    EXPECT_LT(spread(denoised), spread(spiky));
    w.action("Smoothtopography3")->trigger();
    EXPECT_LT(spread(w.heights()), spread(denoised));
}

// The question names the range 0..5, yet 7 is accepted and stored both in the mesh and in the
// active line. Text that is no number leaves the 7 in place.
TEST(TopographyCommands, TopoCoefficientTakesAnyNumber)
{
    Window w;
    w.window.prompter.inputs = {QStringLiteral("7")};
    w.action("opocoefficient1")->trigger();
    EXPECT_EQ(w.mesh().topocoef, 7.0);
    EXPECT_EQ(w.s().lines[std::size_t(w.s().activeline)].topocoefficient, 7.0);
    ASSERT_FALSE(w.window.prompter.inputCalls.isEmpty());
    EXPECT_TRUE(w.window.prompter.inputCalls.back().startsWith(QStringLiteral("Set topo coefficient|0..5|")));
    w.window.prompter.inputs = {QStringLiteral("abc")};
    w.action("opocoefficient1")->trigger();
    EXPECT_EQ(w.mesh().topocoef, 7.0);
    // The menu's opening shows the coefficient.
    Q_EMIT w.form().views().menus->menu("opography1")->aboutToShow();
    EXPECT_EQ(w.action("opocoefficient1")->text(), QStringLiteral(" Topo coefficient 7"));
    // This item is enabled for areal surveys only. Its state and the text above are refreshed by
    // the menu's aboutToShow signal, emitted by hand so that no popup has to open.
    EXPECT_EQ(w.action("Importtopography1")->isEnabled(), w.s().areal);
}

TEST(TopographyCommands, SplinedIntermediateSplinesTheRelief)
{
    Window w;
    const arofdoubleM linear = w.mesh().relief;
    w.action("Smoothtopography1")->trigger();
    EXPECT_TRUE(w.action("Smoothtopography1")->isChecked());
    EXPECT_TRUE(w.mesh().splinedrelief);
    w.action("Smoothtopography1")->trigger();
    EXPECT_FALSE(w.mesh().splinedrelief);
    // Exact equality: switching the spline off has to give the original relief again, not one
    // derived from the splined values.
    EXPECT_EQ(w.mesh().relief, linear);
}

// The menu item starts the same drawing mode that makes boundaries, with setbymouse marking the
// line as topography. Ending the line opens the editor with the proposed heights, and both flags
// must be cleared even though the editor is cancelled.
TEST(TopographyCommands, ADrawnLineProposesHeightsFromItsDepths)
{
    Window w;
    const arofdoubleM positions = distinctPositions(w.s());
    ASSERT_GE(positions.size(), 3u);
    w.action("Setbymouse1")->trigger();
    BoundaryMode &bm = boundaryMode(w.form());
    ASSERT_TRUE(bm.drawing());
    auto &boundaries = w.form().data().boundseries;
    // Counted after drawing has begun, so the number already includes the line in progress; hence
    // one fewer at the end. That line is gone from the list after addNewBoundary, so its pointer
    // must not be used from then on.
    const std::size_t before = boundaries.size();
    plot::LineSeries *line = boundaries.back();
    // Drawn right to left; the depths left to right are 10, 30, 20.
    line->addXY(positions[2], 20);
    // The points are added at the third, first and second stations, so the proposal comes out
    // right only if they are put in order of position.
    line->addXY(positions[0], 10);
    line->addXY(positions[1], 30);
    arofdoubleM proposed;
    {
        kestrane::test::DialogWatch<TopographyEditor> watch([&](TopographyEditor &d) {
            proposed = d.altitudes();
            d.reject();
        });
        bm.addNewBoundary(); // the right click that ends the line
    }
    ASSERT_GE(proposed.size(), 3u);
    // Heights are measured up from the deepest point of the line, here 30: 30 - 10 = 20, 30 - 30 =
    // 0 and 30 - 20 = 10.
    EXPECT_EQ(proposed[0], 20);
    EXPECT_EQ(proposed[1], 0);
    EXPECT_EQ(proposed[2], 10);
    EXPECT_EQ(boundaries.size(), before - 1); // the drawn line is no boundary
    EXPECT_FALSE(w.form().data().boundmode);
    EXPECT_FALSE(w.topo().setbymouse);
}

TEST(TopographyCommands, BentPictureIsWhiteAboveTheRelief)
{
    MeshModel mesh;
    // Surface heights 100, 90, 100 at the three X nodes; the relief is the depth below the
    // highest, so 0, 10, 0.
    mesh.SetMesh({0, 50, 100}, {0, 10, 20}, {{0, 100}, {50, 90}, {100, 100}}, 0.0);
    ASSERT_EQ(mesh.relief, (arofdoubleM{0, 10, 0}));
    QImage red(100, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The picture covered depths 0 to 40; its lower corner went down by the relief range.
    const QImage bent = inserttopography(red, mesh, 0, 100, 0, 50);
    // One pixel is one metre both ways: 40 rows of picture plus 10 for the relief range make 50.
    // Each column moves down by the relief at its position, interpolated between nodes. At x = 50
    // it moves 10, so rows 0 to 9 are white; at x = 25 it moves 5; at x = 0 it stays, leaving rows
    // 40 to 49 white.
    ASSERT_EQ(bent.height(), 50);
    EXPECT_EQ(bent.width(), 100);
    EXPECT_EQ(bent.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(bent.pixel(50, 5), QColor(Qt::white).rgb()); // above the relief at 10 m
    EXPECT_EQ(bent.pixel(50, 12), QColor(Qt::red).rgb());
    EXPECT_EQ(bent.pixel(0, 45), QColor(Qt::white).rgb()); // below the unshifted column
    EXPECT_EQ(bent.pixel(25, 2), QColor(Qt::white).rgb()); // 5 m down at a quarter
    EXPECT_EQ(bent.pixel(25, 7), QColor(Qt::red).rgb());
}

}  // namespace KESTRANE_UNITY_ID
