// The sounding plots, the borehole editor and the geological editor as a user meets them in the
// main window, with the fixtures of tests/data: every point of a plot inside its plot area with
// the value printed above the highest one, the TEM stations far off the example line named, the
// borehole editor's section drawn at the size it takes, and the geological editor telling why
// "Get from layered mode" brought nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetricsF>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <string>

#include "app/borehole_wiring.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/small_dialogs.h"
#include "app/sounding_wiring.h"
#include "app_test_util.h"
#include "boreholes/ui/borehole_editor.h"
#include "boreholes/ui/geological_editor.h"
#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"
#include "io/ui/data_projection_dialog.h"
#include "soundings/ui/sounding_plots.h"

using namespace kestrane;
using kestrane::test::DialogWatch;
using kestrane::test::TestMainWindow;

namespace KESTRANE_UNITY_ID {

// The example data open in the layered mode, a sounding file ready for the load items.
struct LayeredExample {
    TestMainWindow window;
    std::string file;
    // The review of the station positions: as read, or every station moved into the model.
    DialogWatch<StationPositionsWindow> review{[](StationPositionsWindow &d) { d.accept(); }};

    LayeredExample()
    {
        MainWindowCommands &commands = window->commands();
        commands.arguments = [] { return QStringList(); };
        EXPECT_TRUE(commands.OpenData(QString::fromStdString(test::kExampleData.string())));
        window->views().menus->action("SpeedButton21")->trigger();
        SetSoundingFileChooser(*window.form, [this](const QString &, bool) {
            return QStringList{QString::fromStdString(file)};
        });
    }
    void load(const char *item, const char *fixture)
    {
        file = std::string(KESTRANE_TEST_DATA) + "/" + fixture;
        window->views().menus->action(item)->trigger();
    }
    void trigger(const char *item) { window->views().menus->action(item)->trigger(); }
    SoundingPlotWindow &plot(SoundingPlot p) { return *soundingPlot(*window.form, p); }
};

// Every observed and computed point of the plot, with its marker, inside the plot area; the
// value printed above the highest point under the top frame. Returns the points checked.
int expectAllPointsInside(SoundingPlotWindow &w)
{
    plot::Chart &chart = *w.chart;
    const QImage img = chart.grab().toImage();
    const QRectF plot = chart.data().layout().plotRect;
    int points = 0;
    double top = 1e300;
    const plot::LineSeries *topSeries = nullptr;
    for (const multigraph *set : {&w.observed, &w.computed})
        for (const plot::LineSeries *s : set->curves) {
            if (!s->active)
                continue;
            for (int i = 0; i < s->count(); ++i) {
                if (isMissing(s->yValue(i)))
                    continue; // a break in the line
                const QPointF px(chart.bottomAxis().valueToPixel(s->xValue(i)),
                                 chart.leftAxis().valueToPixel(s->yValue(i)));
                const int r = s->pointer.visible ? s->pointer.vertSize : 0;
                EXPECT_TRUE(plot.contains(px)) << s->xValue(i) << " " << s->yValue(i);
                EXPECT_GE(px.y() - r, plot.top()) << s->yValue(i);
                EXPECT_LE(px.y() + r, plot.bottom()) << s->yValue(i);
                if (px.y() < top) {
                    top = px.y();
                    topSeries = s;
                }
                ++points;
            }
        }
    if (topSeries) {
        const QFontMetricsF fm(plot::toQFont(topSeries->marks.font));
        EXPECT_GE(top - fm.height() - 2, plot.top());
    }
    // Drawn: the plot area holds ink of the curves.
    int ink = 0;
    for (int y = int(plot.top()) + 1; y < int(plot.bottom()); ++y)
        for (int x = int(plot.left()) + 1; x < int(plot.right()); ++x) {
            const QColor c = img.pixelColor(x, y);
            ink += std::max({c.red(), c.green(), c.blue()}) < 90 ? 1 : 0;
        }
    EXPECT_GT(ink, 0);
    return points;
}

TEST(SoundingPlotPictures, MTAndVESFixturesInsideTheirPlots)
{
    LayeredExample e;
    e.load("LoadMTdata1", "soundings_text/two_stations.mt");
    e.load("LoadVESdata1", "soundings_text/two_stations.ves");
    e.trigger("SpeedButton6"); // the computed curves
    EXPECT_TRUE(e.window.prompter.errors.isEmpty()) << e.window.prompter.errors.join('|').toStdString();
    SoundingPlotWindow &mt = e.plot(SoundingPlot::Mt);
    ASSERT_TRUE(mt.isVisible());
    mt.DrawData();
    EXPECT_GE(expectAllPointsInside(mt), 8);
    // The phases ("f"): another axis, the same rule.
    QTest::mouseClick(mt.phaseButton, Qt::LeftButton);
    ASSERT_TRUE(mt.showsPhase());
    EXPECT_GE(expectAllPointsInside(mt), 8);
    SoundingPlotWindow &ves = e.plot(SoundingPlot::Ves);
    ASSERT_TRUE(ves.isVisible());
    ves.DrawData();
    EXPECT_GE(expectAllPointsInside(ves), 4);
}

// The TEM fixtures on the example line, whose plan coordinates are UTM metres far from the
// fixtures' (100, 5): the stations keep their positions as read and are named in a warning (the
// import goes on: nothing failed).
TEST(SoundingPlotPictures, TEMFixturesInsideThePlotAndFarStationsNamed)
{
    struct Case {
        const char *fixture;
        QStringList named;
    };
    const Case cases[] = {{"usf/two_soundings.usf", {"S1"}}, {"tdf/central_loop.tdf", {"Station 1", "Station 2"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        LayeredExample e;
        e.load("LoadTDEMdata1", c.fixture);
        EXPECT_TRUE(e.window.prompter.errors.isEmpty()) << e.window.prompter.errors.join('|').toStdString();
        ASSERT_EQ(e.window.prompter.warnings.size(), 1) << e.window.prompter.warnings.join('|').toStdString();
        const QString message = e.window.prompter.warnings.front();
        EXPECT_TRUE(message.contains(QStringLiteral("far off the active line"))) << message.toStdString();
        for (const QString &name : c.named)
            EXPECT_TRUE(message.contains(name)) << message.toStdString();
        e.trigger("SpeedButton6");
        SoundingPlotWindow &tem = e.plot(SoundingPlot::Tem);
        ASSERT_TRUE(tem.isVisible());
        tem.DrawData();
        EXPECT_GE(expectAllPointsInside(tem), 4);
    }
}

// The SRT gathers of the "vs" fixture shifted to 500 m, after a joint run: the computed line
// stays inside the plot with its values readable.
TEST(SoundingPlotPictures, SRTAfterAJointRunInsideThePlot)
{
    LayeredExample e;
    e.window.prompter.inputs = {QStringLiteral("500")}; // "Set horizontal shift,m"
    e.load("LoadSRTdata1", "srt/two_shots.vs");
    ASSERT_TRUE(e.window->state().srtloaded);
    e.trigger("abcToolbarButton1");
    EXPECT_TRUE(e.window.prompter.errors.isEmpty()) << e.window.prompter.errors.join('|').toStdString();
    SoundingPlotWindow &srt = e.plot(SoundingPlot::Srt);
    ASSERT_TRUE(srt.isVisible());
    EXPECT_TRUE(srt.windowTitle().startsWith(QStringLiteral("SRT plot ")));
    srt.DrawData();
    int computed = 0;
    for (const plot::LineSeries *s : srt.computed.curves)
        computed += s->count();
    EXPECT_GE(computed, 4);
    EXPECT_GE(expectAllPointsInside(srt), 8);
}

// "Create/Edit borehole data": the section under the boreholes is drawn for the editor at the
// size it takes there, not the main section's picture stretched.
TEST(SoundingPlotPictures, BoreholeEditorDrawsTheSectionAtItsOwnSize)
{
    TestMainWindow window;
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    const MeshModel &mesh = window->state().mesh;
    carotagedata column;
    column.kind = 2;
    column.position = (mesh.xnodes.front() + mesh.xnodes.back()) / 2;
    column.width = 1;
    column.samples = {{0, 0}, {300, 0}};
    column.colors = {0x0000FF, 0x0000FF};
    column.patterns = {0, 0};
    column.labels = {"clay", "clay"};
    window->state().shownboreholes = {column};
    QSize drawn, area;
    SetBoreholeEditorRunner(*window.form, [&](BoreholeEditor &ed) {
        ed.resize(1300, 800);
        ed.show();
        QTest::qWait(30);
        plot::Chart &c = *ed.chart;
        c.relayout();
        const plot::ImageItem &bg = *ed.background();
        area = QSize(std::abs(c.bottomAxis().calcPosValue(bg.x2) - c.bottomAxis().calcPosValue(bg.x1)),
                     std::abs(c.leftAxis().calcPosValue(bg.y2) - c.leftAxis().calcPosValue(bg.y1)));
        drawn = bg.image.size();
        ed.hide();
    });
    plot::Chart &section = *window->views().blockSection;
    section.relayout();
    const double limits[] = {section.bottomAxis().Minimum, section.bottomAxis().Maximum,
                             section.leftAxis().Minimum, section.leftAxis().Maximum};
    window->views().menus->action("Createboreholedata1")->trigger();
    ASSERT_TRUE(area.isValid());
    EXPECT_EQ(drawn, area);
    // The main section keeps its own scales.
    section.relayout();
    EXPECT_DOUBLE_EQ(section.bottomAxis().Minimum, limits[0]);
    EXPECT_DOUBLE_EQ(section.bottomAxis().Maximum, limits[1]);
    EXPECT_DOUBLE_EQ(section.leftAxis().Minimum, limits[2]);
    EXPECT_DOUBLE_EQ(section.leftAxis().Maximum, limits[3]);
}

TEST(SoundingPlotPictures, GetFromLayeredModeTellsWhyNothingCame)
{
    TestMainWindow window;
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    window->views().menus->action("Geologicaleditor1")->trigger();
    GeologicalEditorWindow &ed = geologicalEditor(*window.form);
    const std::size_t before = ed.chart().model().polymodel.size();
    ed.layeredAction->trigger();
    EXPECT_EQ(ed.chart().model().polymodel.size(), before);
    EXPECT_EQ(window.prompter.informed,
              QStringList{QStringLiteral("The active line has no polygons of the layered mode.")});
    ed.close();
}

} // namespace KESTRANE_UNITY_ID
