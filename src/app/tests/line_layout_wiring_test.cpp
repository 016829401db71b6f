// "Line settings" from the main window: opening plan data without lines finds them and shows the
// window, "Set survey lines" shows it again and a cancel leaves the lines as they were, and the
// rectangle dialog takes only numbers.
#include "app/line_layout_wiring.h"

// The survey's headers before Qt's, whose "slots" keyword clashes with their names.
#include "survey/line_layout.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/small_dialogs.h"
#include "app_test_util.h"
#include "charts/plot/series.h"
#include "dialog_watch.h"
#include "interp/main_window_state.h"
#include "app/map_services_wiring.h"
#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"
#include "io/map_services.h"
#include "io/ui/line_layout_window.h"
#include "loopback_server.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// The weak form does not fail on a missing path, so an absent example shows up as a failed
// OpenData in a test and not as an exception while the program starts.
const fs::path kAreal =
    fs::weakly_canonical(fs::path(KESTRANE_TEST_DATA) / ".." / ".." / "examples" / "areal_grid.gm");

// Lets the window's own tests answer it.
struct ManualLayout {
    // Has to be made before the step that shows the window. Opening an areal file shows it too, so
    // its place before or after OpenData decides who answers that first showing.
    ManualLayout() { test::AutoAcceptLineLayout = false; }
    // Sets true whatever was there before, so two of these must not be nested: the end of the
    // inner one would turn the automatic answer on for the outer.
    ~ManualLayout() { test::AutoAcceptLineLayout = true; }
};

// The open shows the window by itself, and the watch accepts what was found. The same four lines
// must then be in the survey, in the line selector and, for the active one, in the data graph.
TEST(LineLayoutWiring, OpeningAnArealFileFindsTheLinesAndShowsThem)
{
    test::TestMainWindow w;
    ASSERT_TRUE(w->views().menus->action("Setsurveylines1")->isEnabled());
    ManualLayout manual;
    std::size_t shownLines = 0;
    test::DialogWatch<LineSettingsWindow> watch([&](LineSettingsWindow &d) {
        // Read while the window is up, to tell the lines it offered from those the survey holds
        // after it was accepted.
        shownLines = d.layout().s.lines.size();
        d.interpretationButton->click();
    });
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kAreal.string())));
    EXPECT_EQ(watch.shown, 1);
    // Four east-west rows of 21 stations.
    EXPECT_EQ(shownLines, 4u);
    const survey &s = w->state().survdata;
    ASSERT_EQ(s.lines.size(), 4u);
    for (const tlinesd &line : s.lines)
        EXPECT_EQ(line.pointindex.size(), 21u);
    EXPECT_EQ(s.activeline, 0);
    const QComboBox *selector = w->views().menus->comboBox("ComboBox1");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->count(), 4);
    EXPECT_EQ(selector->currentIndex(), 0);
    // The graph holds the active line only: 21 stations, not the 84 of all four rows.
    EXPECT_EQ(w->views().observedGravity->count(), 21);
}

TEST(LineLayoutWiring, ACancelledLayoutLeavesTheLinesAsTheyWere)
{
    test::TestMainWindow w;
    // Still answered by the test helper, as the manual mode begins only below; this gives the
    // accepted lines that the cancel has to keep.
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kAreal.string())));
    // A copy, because the state's survey is the very object the window could change.
    const survey before = w->state().survdata;
    ASSERT_EQ(before.lines.size(), 4u);

    ManualLayout manual;
    test::DialogWatch<LineSettingsWindow> watch([](LineSettingsWindow &d) {
        // Every kind of change, then Cancel.
        d.invertLine();
        d.selectButton->click();
        d.layout().s.allpoints[0].active = !d.layout().s.allpoints[0].active;
        d.removeButton->click();
        d.reject();
    });
    w->views().menus->action("Setsurveylines1")->trigger();
    EXPECT_EQ(watch.shown, 1);
    const survey &after = w->state().survdata;
    // Fatal, since the loop below indexes both lists by the old count.
    ASSERT_EQ(after.lines.size(), before.lines.size());
    for (std::size_t i = 0; i < before.lines.size(); ++i) {
        EXPECT_EQ(after.lines[i].pointindex, before.lines[i].pointindex) << i;
        EXPECT_EQ(after.lines[i].linepositions, before.lines[i].linepositions) << i;
        EXPECT_EQ(after.lines[i].polyline, before.lines[i].polyline) << i;
        EXPECT_EQ(after.lines[i].name, before.lines[i].name) << i;
    }
    EXPECT_EQ(after.activeline, before.activeline);
}

// Works on the layout window directly, with a small survey of its own: three stations at x = 0, 10
// and 20, loaded without opening a file.
TEST(LineLayoutWiring, LineCoordinatesMustBeNumbers)
{
    test::TestMainWindow w;
    LineSettingsWindow *layout = LineLayoutWindow(*w.form);
    ASSERT_NE(layout, nullptr);
    survey s;
    s.areal = true;
    for (int i = 0; i < 3; ++i) {
        obs o;
        o.x = 10.0 * i;
        s.allpoints.push_back(o);
    }
    layout->load(s, 0);
    // Starts the drawing of a line, the state in which its coordinates are entered; the check
    // after it makes sure of that.
    layout->drawingClick();
    ASSERT_TRUE(layout->drawing());

    int step = 0;
    QString caption;
    // One watch answers both showings: the first gets "west" and OK, the second, which comes
    // because of that text, is cancelled. Cancelling is also what lets setLineCoordinates return.
    test::DialogWatch<RectangleDialog> watch([&](RectangleDialog &d) {
        caption = d.windowTitle();
        ++step;
        if (step == 1) {
            EXPECT_EQ(d.leftEdit->text(), QStringLiteral("0"));
            d.leftEdit->setText(QStringLiteral("west"));
            d.accept();
        } else {
            d.reject();
        }
    });
    layout->setLineCoordinates();
    EXPECT_EQ(caption, QStringLiteral("Line coordinates"));
    // The text that is no number is refused and the dialog shown again; its cancel changes
    // nothing.
    EXPECT_EQ(watch.shown, 2);
    EXPECT_TRUE(layout->drawing());
    // The line being drawn is the last polyline, and neither the refused text nor the cancel has
    // given it a point.
    EXPECT_TRUE(layout->layout().polylines.back().empty());
    // The dialog comes from the hub and is shared, so the caption it was lent for the line must be
    // gone again for its other users.
    EXPECT_EQ(w->dialogs().get<RectangleDialog>().windowTitle(), QStringLiteral("Set rectangle"));
}

// The online map on the loopback: every picture request gets a green PNG, the area asked for lies
// inside the box its metadata give.
TEST(LineLayoutWiring, TheAerialPictureFromTheServiceFillsTheVisiblePlan)
{
    using test::LoopbackRequest;
    using test::LoopbackResponse;
    const int zone = 31;
    // Two opposite corners of a square of 11 km, from 505000 to 516000 east and 6195000 to 6206000
    // north, turned into the degrees that the metadata give.
    const GeoPoint sw = UtmToGeo(zone, 505000, 6195000);
    const GeoPoint ne = UtmToGeo(zone, 516000, 6206000);
    QImage green(900, 600, QImage::Format_RGB32);
    green.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    green.save(&buffer, "PNG");
    // Fixed notation with nine decimals, about a tenth of a millimetre on the ground. The default
    // of six significant digits would shift the box by metres.
    const auto num = [](double v) { return QByteArray::number(v, 'f', 9); };
    // Tells the requests apart by their target; what matches no branch is answered with the box.
    // The handler refers to png and the corners above, so they have to outlive the server.
    test::LoopbackServer server([&](const LoopbackRequest &r) {
        LoopbackResponse a;
        const QByteArray t = r.target;
        if (t.startsWith("/REST/v1/Locations/"))
            a.body = "<Response><Name>Test area</Name></Response>";
        else if (t.startsWith("/REST/V1/Imagery/Metadata/Aerial/"))
            a.body = "<VintageStart/>";
        else if (t.contains("fmt=png"))
            a.body = png;
        else
            a.body = "<SouthLatitude>" + num(sw.latitude) + "</SouthLatitude><WestLongitude>"
                     + num(sw.longitude) + "</WestLongitude><NorthLatitude>" + num(ne.latitude)
                     + "</NorthLatitude><EastLongitude>" + num(ne.longitude)
                     + "</EastLongitude><Zoom>15</Zoom>";
        return a;
    });
    // Set before the window exists, so nothing in it can have looked up another address first.
    qputenv("KESTRANE_MAP_SERVICE_BASE", server.url().toUtf8());
    test::TestMainWindow w;
    w->common().MapServiceKey = "test-key";
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kAreal.string())));

    ManualLayout manual;
    bool filled = false;
    // In place before the button is pressed, because the request for the picture asks for the zone
    // while the line settings are still open.
    test::DialogWatch<UtmZoneDialog> zoneWatch([&](UtmZoneDialog &d) {
        d.zoneSpin->setValue(zone);
        d.accept();
    });
    test::DialogWatch<LineSettingsWindow> watch([&](LineSettingsWindow &d) {
        QTest::mouseClick(d.aerialButton, Qt::LeftButton);
        const plot::ImageItem *bg = d.background();
        if (bg && bg->active && !bg->image.isNull()) {
            plot::Chart &c = *d.plan;
            const QRectF plot = c.data().layout().plotRect;
            // Each edge of the picture, in survey coordinates, must meet the plot's edge on the
            // axes, with y1 at the top and y2 at the bottom. A picture placed by the service's
            // larger box would fail here.
            filled = std::abs(bg->x1 - c.bottomAxis().pixelToValue(plot.left())) < 1e-6
                     && std::abs(bg->x2 - c.bottomAxis().pixelToValue(plot.right())) < 1e-6
                     && std::abs(bg->y1 - c.leftAxis().pixelToValue(plot.top())) < 1e-6
                     && std::abs(bg->y2 - c.leftAxis().pixelToValue(plot.bottom())) < 1e-6;
            // Its one colour is the service's.
            filled = filled && bg->image.pixelColor(bg->image.width() / 2, bg->image.height() / 2)
                                   == QColor(Qt::green);
        }
        // Outside the condition, so the window is closed even if no picture came, and the test
        // fails on its checks instead of waiting.
        d.interpretationButton->click();
    });
    w->views().menus->action("Setsurveylines1")->trigger();
    // The environment belongs to the whole process; tests that run later must not be sent to a
    // server that is gone.
    qunsetenv("KESTRANE_MAP_SERVICE_BASE");
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(zoneWatch.shown, 1);
    EXPECT_EQ(w->state().survdata.utmzone, zone);
    EXPECT_FALSE(server.requests().empty());
    EXPECT_TRUE(w.prompter.errors.isEmpty()) << w.prompter.errors.join("|").toStdString();
    EXPECT_TRUE(filled);
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
