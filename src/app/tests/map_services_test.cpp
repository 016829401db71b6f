// The online map, elevation and geomagnetic services in the main window, against a loopback
// server started by each test (its address given through the environment, as a deployment
// would): "Bing topography", the observation settings' geomagnetic button with "Mag data", and
// the "UTM zone" dialog. Nothing reaches another address.

#include "app/map_services_wiring.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/observation_dialog.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "loopback_server.h"
#include "numerics/number_text.h"

using namespace kestrane;
using kestrane::test::DialogWatch;
using kestrane::test::LogCapture;
using kestrane::test::LoopbackRequest;
using kestrane::test::LoopbackResponse;
using kestrane::test::LoopbackServer;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;
// These characters need no escaping in a URL, so a key that leaked into a log or message would
// stand there letter for letter, and the contains() checks below would find it.
constexpr const char *kMapKey = "MapKey_0123456789~Secret";
constexpr const char *kGeomagKey = "Gm4gK";

// An environment variable for the life of the scope.
class EnvScope
{
public:
    // The variable changes for the whole process, so a test must create this scope before the code
    // that reads it. The destructor removes the variable; it does not bring back an earlier value.
    EnvScope(const char *name, const QByteArray &value) : m_name(name) { qputenv(name, value); }
    ~EnvScope() { qunsetenv(m_name); }

private:
    // Just the pointer is kept, so the name must outlive the scope; the tests pass string
    // literals.
    const char *m_name;
};

// The example's first line cut to its first `stations` stations.
fs::path smallSurvey(const fs::path &dir, int stations)
{
    std::ifstream in(kExample);
    const fs::path out = dir / "small.gm";
    std::ofstream o(out);
    std::string line;
    int kept = 0;
    while (std::getline(in, line)) {
        // A station line is recognised by a digit as its first character. Lines that start
        // otherwise, and empty ones, are copied without being counted.
        const bool station = !line.empty() && (line[0] >= '0' && line[0] <= '9');
        // The count goes up for station lines alone, because && skips the increment for others.
        // With stations = 3 the first three see 0, 1 and 2 and are copied; the fourth sees 3 and
        // ends the loop, which also drops everything after it.
        if (station && kept++ >= stations)
            break;
        o << line << '\n';
    }
    // The stream is flushed and closed as the function returns, so the caller can open the file at
    // once.
    return out;
}

// Counts the coordinate pairs in the comma-separated "points" value. Three pairs are six numbers
// with five commas, and (5 + 1) / 2 = 3; an empty value gives (0 + 1) / 2 = 0 in integer division.
std::size_t pairsIn(const LoopbackRequest &r)
{
    const QByteArray points = r.queryValue("points");
    return static_cast<std::size_t>(points.count(',') + 1) / 2;
}

// Builds a reply from a body and a status; other fields, such as holdMs, keep their defaults until
// a test sets them.
LoopbackResponse answer(QByteArray body, int status = 200)
{
    LoopbackResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// An elevation service: the n-th point of every batch gets 1000 + n.
LoopbackResponse elevations(const LoopbackRequest &r)
{
    QByteArray body = "<Response><Elevations>";
    // The numbering starts again with each request, so the values a test expects depend on how the
    // stations were split into batches.
    for (std::size_t i = 0; i < pairsIn(r); ++i)
        body += "<int>" + QByteArray::number(1000 + static_cast<int>(i)) + "</int>";
    return answer(body + "</Elevations></Response>");
}

// Wraps the test main window with shortcuts to its menu actions, survey and status text. data()
// returns a reference to the live survey, so a test that wants to compare before and after must
// take a copy first.
struct Window {
    kestrane::test::TestMainWindow window;
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    survey &data() const { return window->state().survdata; }
    QString status() const { return window->views().statusBar->panelText(7); }
    bool open(const fs::path &file) const
    {
        return window->commands().OpenData(QString::fromStdString(file.string()));
    }
};

TEST(BingTopography, StationsTakeTheServiceElevationsAndLinesAreRebuilt)
{
    // The server is declared before the window and so is destroyed after it; the window has
    // somewhere to send requests for its whole life.
    LoopbackServer server(elevations);
    const EnvScope base("KESTRANE_MAP_SERVICE_BASE", server.url().toUtf8());
    // The deployment's key, as the window finds it when it is made.
    const EnvScope key("KESTRANE_MAP_SERVICE_KEY", kMapKey);
    // Capturing starts before the window exists, so that anything logged while it reads its key is
    // checked as well.
    LogCapture log;
    Window w;
    ASSERT_EQ(w->common().MapServiceKey, kMapKey);
    ASSERT_TRUE(w.open(kExample));
    survey &s = w.data();
    ASSERT_GE(s.lines.size(), 2u);
    const std::size_t points = s.allpoints.size();
    // Picks a line that is not the active one; the check for at least two lines above makes index
    // 1 valid.
    const int other = s.activeline == 0 ? 1 : 0;

    QAction *item = w.action("Bingtopography1");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();

    EXPECT_TRUE(w.window.prompter.errors.isEmpty())
        << w.window.prompter.errors.join("|").toStdString();
    // The stations go out in batches of 50, the last one possibly shorter, hence the division
    // rounded up: 120 stations would give 169 / 50 = 3 requests.
    ASSERT_EQ(server.requests().size(), (points + 49) / 50);
    // The fake service restarts at 1000 for each batch, so station 57, the eighth of the second
    // batch, must get 1000 + 7. A batch written back at the wrong offset would show here.
    for (std::size_t i = 0; i < points; ++i)
        EXPECT_EQ(s.allpoints[i].z, 1000.0 + double(i % 50)) << i;
    // The working copy follows its stations.
    const tlinesd &active = s.lines[std::size_t(s.activeline)];
    // linepoints runs parallel to the active line's pointindex: entry k is a copy of station
    // pointindex[k], and its elevation has to be updated together with the station's.
    for (std::size_t k = 0; k < s.linepoints.size(); ++k)
        EXPECT_EQ(s.linepoints[k].z, s.allpoints[std::size_t(active.pointindex[k])].z);
    // The line not shown gets its mesh and polygons anew when it is shown.
    EXPECT_TRUE(s.lines[std::size_t(other)].geometrychanged);
    EXPECT_TRUE(s.lines[std::size_t(other)].xnodes.empty());
    EXPECT_TRUE(s.lines[std::size_t(other)].nodes.empty());
    // The key went only as the key= value, over the loopback, and nowhere else.
    for (const LoopbackRequest &r : server.requests()) {
        EXPECT_TRUE(r.target.startsWith("/REST/v1/Elevation/List?points="));
        EXPECT_EQ(r.queryValue("key"), kMapKey);
        EXPECT_EQ(r.header("user-agent"), "kestrane");
    }
    EXPECT_FALSE(log.text().contains(kMapKey));
    EXPECT_FALSE(w.status().contains(kMapKey));
    EXPECT_TRUE(w.status().contains(QString::number(points))) << w.status().toStdString();
}

TEST(BingTopography, ADeadServerChangesNothingAndSaysSo)
{
    Window w;
    // The variable is set after the window is made, so the test passes only if the service address
    // is read when the command runs, unlike the key, which the window reads at its creation.
    const EnvScope base(
        "KESTRANE_MAP_SERVICE_BASE",
        QStringLiteral("http://127.0.0.1:%1").arg(LoopbackServer::closedPort()).toUtf8());
    ASSERT_TRUE(w.open(smallSurvey(w.window.settings.dir(), 3)));
    w->common().MapServiceKey = kMapKey;
    // A full copy, since data() refers to the survey that the command would alter. The comparison
    // afterwards covers whatever the survey's operator== compares, not just the elevations.
    const survey before = w.data();
    w.action("Bingtopography1")->trigger();
    EXPECT_TRUE(w.data() == before);
    // The count is asserted, not merely expected, because the next lines index the first message.
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_TRUE(w.window.prompter.errors[0].contains("127.0.0.1"));
    EXPECT_FALSE(w.window.prompter.errors[0].contains(kMapKey));
}

TEST(BingTopography, TenTriesPerBatchThenTheStationsKeepTheirElevations)
{
    LoopbackServer server([](const LoopbackRequest &) { return answer("busy", 503); });
    const EnvScope base("KESTRANE_MAP_SERVICE_BASE", server.url().toUtf8());
    Window w;
    ASSERT_TRUE(w.open(smallSurvey(w.window.settings.dir(), 3)));
    w->common().MapServiceKey = kMapKey;
    const survey before = w.data();
    w.action("Bingtopography1")->trigger();
    // Three stations fit in one batch of 50, so all ten requests are tries of that same batch.
    EXPECT_EQ(server.requests().size(), 10u);
    EXPECT_TRUE(w.data() == before);
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_TRUE(w.window.prompter.errors[0].contains("503"));
}

TEST(BingTopography, WithoutAKeyNothingIsSent)
{
    // A working server is used on purpose: an empty request list then shows that nothing was sent,
    // which a failed connection would not prove.
    LoopbackServer server(elevations);
    const EnvScope base("KESTRANE_MAP_SERVICE_BASE", server.url().toUtf8());
    Window w;
    ASSERT_TRUE(w.open(smallSurvey(w.window.settings.dir(), 3)));
    // Cleared after the window has read its settings, so a key found there cannot let the command
    // go ahead.
    w->common().MapServiceKey.clear();
    const survey before = w.data();
    w.action("Bingtopography1")->trigger();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(w.data() == before);
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_TRUE(w.window.prompter.errors[0].contains("apikey"));
}

TEST(BingTopography, CancelStopsTheRequestsAndKeepsTheStations)
{
    LoopbackServer server([](const LoopbackRequest &r) {
        LoopbackResponse held = elevations(r);
        // The long hold keeps the request open while the timer below looks for the dialog; with a
        // quick answer the command could finish before Cancel is pressed.
        held.holdMs = 10000;
        return held;
    });
    const EnvScope base("KESTRANE_MAP_SERVICE_BASE", server.url().toUtf8());
    Window w;
    ASSERT_TRUE(w.open(smallSurvey(w.window.settings.dir(), 3)));
    w->common().MapServiceKey = kMapKey;
    const survey before = w.data();
    // The user presses the progress dialog's Cancel while the server holds the request.
    int pressed = 0;
    // trigger() returns when the command is over, so the click has to come from a timer that fires
    // in the event loop running meanwhile. It must therefore be started before the trigger.
    QTimer press;
    press.setInterval(50);
    QObject::connect(&press, &QTimer::timeout, [&] {
        // The click waits until the dialog is visible and the server has received a request, so it
        // interrupts a request under way and not the preparation. The pressed counter keeps later
        // ticks from clicking again.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<QProgressDialog *>(top); progress
                && progress->isVisible() && pressed == 0 && !server.requests().empty())
                if (auto *button = progress->findChild<QPushButton *>()) {
                    ++pressed;
                    QTest::mouseClick(button, Qt::LeftButton);
                }
    });
    press.start();
    w.action("Bingtopography1")->trigger();
    press.stop();
    EXPECT_EQ(pressed, 1);
    // One request in total means that the cancelled one was not tried again, although failures
    // with a status are.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(w.data() == before);
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_TRUE(w.window.prompter.errors[0].contains("cancelled"));
}

// --- the geomagnetic field -----------------------------------------------------------------

const QByteArray kFieldAnswer =
    "<maggridresult>\n<result>\n<declination units=\"Degree\">-12.8</declination>\n"
    "<inclination units=\"Degree\">71.2</inclination>\n</result></maggridresult>";

TEST(MagData, TheObservationSettingsButtonPrefillsAndShowsTheAnswer)
{
    LoopbackServer server([](const LoopbackRequest &) { return answer(kFieldAnswer); });
    const EnvScope base("KESTRANE_GEOMAG_BASE", server.url().toUtf8());
    const EnvScope key("KESTRANE_GEOMAG_KEY", kGeomagKey);
    LogCapture log;
    Window w;
    ASSERT_TRUE(w.open(kExample));
    w.action("SpeedButton3")->trigger(); // magnetics
    survey &s = w.data();
    // The expected position is worked out independently: the mean of the active line's stations in
    // UTM coordinates, converted to geographic ones with the survey's zone.
    double mx = 0, my = 0;
    for (const obs &p : s.linepoints) {
        mx += p.x;
        my += p.y;
    }
    mx /= double(s.linepoints.size());
    my /= double(s.linepoints.size());
    const GeoPoint centre = UtmToGeo(s.utmzone, mx, my);

    QString latitude, inclination, declination, intensity;
    int year = 0;
    // Both watchers must exist before the menu action is triggered, as the dialogs open one inside
    // the other: the settings callback clicks the geomagnetic button, and this callback runs
    // during that click. The values are copied out for checking once both are closed.
    DialogWatch<MagDataDialog> mag([&](MagDataDialog &d) {
        latitude = d.latitudeEdit->text();
        year = d.yearSpin->value();
        QTest::mouseClick(d.getButton, Qt::LeftButton);
    });
    DialogWatch<ObservationSettingsWindow> setup([&](ObservationSettingsWindow &d) {
        EXPECT_TRUE(d.geomagneticButton->isEnabled());
        EXPECT_EQ(d.geomagneticButton->toolTip(),
                  "Takes  actual  magnetic parameters  from website");
        QTest::mouseClick(d.geomagneticButton, Qt::LeftButton);
        // Read after the click has returned, when the inner dialog has finished and its answer has
        // been put into these fields.
        inclination = d.inclinationEdit->text();
        declination = d.declinationEdit->text();
        intensity = d.intensityEdit->text();
        QTest::mouseClick(d.cancelButton, Qt::LeftButton);
    });
    w.action("Linefieldsettings1")->trigger();
    ASSERT_EQ(setup.shown, 1);
    ASSERT_EQ(mag.shown, 1);
    EXPECT_EQ(latitude.toStdString(), ValueToStr(centre.latitude, 5));
    EXPECT_EQ(year, std::clamp(QDate::currentDate().year(), 1950, 2030));
    // As the dialog shows numbers.
    EXPECT_EQ(inclination.toStdString(), ValueToStr(71.2, 1, true));
    EXPECT_EQ(declination.toStdString(), ValueToStr(-12.8, 1, true));
    EXPECT_EQ(intensity, "56000"); // the answer had none: the line keeps its own
    // The settings window was closed with Cancel, yet the line must hold the new angles: the
    // answer goes straight into the line's settings and does not wait for the window to be
    // accepted.
    const arofdoubleM &settings = s.lines[std::size_t(s.activeline)].linesettings;
    EXPECT_EQ(settings[kSetInclination], 71.2);
    EXPECT_EQ(settings[kSetDeclination], -12.8);
    EXPECT_EQ(settings[kSetFieldIntensity], 56000);

    ASSERT_EQ(server.requests().size(), 1u);
    const LoopbackRequest r = server.requests()[0];
    EXPECT_TRUE(r.target.startsWith("/geomag-web/calculators/calculateIgrfwmm?lat1="));
    EXPECT_EQ(r.queryValue("key"), kGeomagKey);
    EXPECT_EQ(r.queryValue("model"), "WMM");
    EXPECT_FALSE(log.text().contains(kGeomagKey));
    EXPECT_FALSE(w.status().contains(kGeomagKey));
}

TEST(MagData, BadCoordinatesSendNothingAndAFailureChangesNothing)
{
    // Captured by reference, so that the test can change the status of the next answer without
    // starting another server.
    int status = 200;
    LoopbackServer server([&](const LoopbackRequest &) { return answer(kFieldAnswer, status); });
    const EnvScope base("KESTRANE_GEOMAG_BASE", server.url().toUtf8());
    const EnvScope key("KESTRANE_GEOMAG_KEY", kGeomagKey);
    Window w;
    ASSERT_TRUE(w.open(kExample));
    survey &s = w.data();
    MagDataDialog &d = w->dialogs().get<MagDataDialog>();
    const arofdoubleM before = s.lines[std::size_t(s.activeline)].linesettings;

    // "abc": refused, nothing sent, the dialog stays.
    d.latitudeEdit->setText(QStringLiteral("abc"));
    // The longitude is valid, which leaves the latitude as the one reason for the refusal.
    d.longitudeEdit->setText(QStringLiteral("37 30"));
    d.show();
    QTest::mouseClick(d.getButton, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(w.window.prompter.errors.size(), 1);

    // A refusal by the service: a message naming the status, the settings as they were.
    status = 403;
    d.latitudeEdit->setText(QStringLiteral("-0 30"));
    QTest::mouseClick(d.getButton, Qt::LeftButton);
    ASSERT_EQ(server.requests().size(), 1u);
    // Degrees and minutes become decimal degrees: "37 30" is 37 + 30 / 60 = 37.5. In "-0 30" the
    // sign must be taken from the text, because a degree value of zero cannot carry it; the result
    // is -0.5, not 0.5.
    EXPECT_EQ(StrToValue(server.requests()[0].queryValue("lat1").toStdString()), -0.5);
    EXPECT_EQ(StrToValue(server.requests()[0].queryValue("lon1").toStdString()), 37.5);
    EXPECT_EQ(s.lines[std::size_t(s.activeline)].linesettings, before);
    ASSERT_EQ(w.window.prompter.errors.size(), 2);
    EXPECT_TRUE(w.window.prompter.errors[1].contains("403"));
    d.hide();
}

TEST(MagData, WithoutAKeyNothingIsSent)
{
    LoopbackServer server([](const LoopbackRequest &) { return answer(kFieldAnswer); });
    const EnvScope base("KESTRANE_GEOMAG_BASE", server.url().toUtf8());
    Window w;
    ASSERT_TRUE(w.open(kExample));
    MagDataDialog &d = w->dialogs().get<MagDataDialog>();
    d.latitudeEdit->setText(QStringLiteral("55"));
    d.longitudeEdit->setText(QStringLiteral("37"));
    // Calls the button's handler directly, so the dialog need not be shown. Both coordinates are
    // valid, and the missing key is what stops the request.
    d.onGetClicked();
    EXPECT_TRUE(server.requests().empty());
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_TRUE(w.window.prompter.errors[0].contains("geomagkey"));
}

TEST(MapServiceSettings, TheFileNamesTheServicesAndTheEnvironmentOverridesIt)
{
    kestrane::test::SettingsFileScope scope;
    // With an empty lookup function and a settings file not yet written by the test, this reads
    // the built-in defaults.
    MapServiceSettings s = ReadMapServiceSettings(scope.file(), {});
    EXPECT_TRUE(s.geomagKey.empty()); // no key is built in
    EXPECT_TRUE(s.mapBase.starts_with("https://"));
    EXPECT_TRUE(s.geomagBase.starts_with("https://"));
    scope.write("[mapservices]\r\nmapserver=https://maps.example\r\n"
                "geomagserver=https://field.example\r\ngeomagkey=abc12\r\n");
    s = ReadMapServiceSettings(scope.file(), {});
    EXPECT_EQ(s.mapBase, "https://maps.example");
    EXPECT_EQ(s.geomagBase, "https://field.example");
    EXPECT_EQ(s.geomagKey, "abc12");
    // The lookup stands in for the environment. A value it returns wins over the file, and nullopt
    // lets the file's value through, as the unchanged geomagnetic server below shows.
    s = ReadMapServiceSettings(scope.file(), [](std::string_view name) -> std::optional<std::string> {
        if (name == "KESTRANE_GEOMAG_KEY")
            return "zz999";
        if (name == "KESTRANE_MAP_SERVICE_BASE")
            return "https://other.example";
        return std::nullopt;
    });
    EXPECT_EQ(s.geomagKey, "zz999");
    EXPECT_EQ(s.mapBase, "https://other.example");
    EXPECT_EQ(s.geomagBase, "https://field.example");
}

// --- "UTM zone" ----------------------------------------------------------------------------

TEST(UtmZoneDialog, RightClicksOnTheMapChooseTheZone)
{
    Window w;
    UtmZoneDialog &d = w->dialogs().get<UtmZoneDialog>();
    // 10 pixels a zone and 2 a degree: the points below fall on whole pixels.
    d.zoneMap->resize(618, 416);
    struct Case {
        double x, y;
        Qt::MouseButton button;
        int zone;
    };
    // x is the position on the zone axis and y the latitude. The nearest zone is expected, with
    // halves going to the even one, so 33.5 and 34.5 both give 34, while 0.2 is raised from 0 to
    // 1. Latitude 0 counts as north and a negative one makes the zone negative. The order matters:
    // the left click in the last row must leave the -20 of the row before.
    const Case cases[] = {
        {0.2, 10, Qt::RightButton, 1},    {0.7, 10, Qt::RightButton, 1},
        {33.5, 10, Qt::RightButton, 34},  {34.5, 10, Qt::RightButton, 34},
        {60.4, 10, Qt::RightButton, 60},  {20, 0, Qt::RightButton, 20},
        {20, -0.5, Qt::RightButton, -20}, {45, 30, Qt::LeftButton, -20},
    };
    for (const Case &c : cases) {
        const QPointF at = d.zoneMap->pixelOf(c.x, c.y);
        // Makes sure the conversion to whole pixels moves nothing; otherwise a click meant for
        // exactly half a zone could land on either side of it.
        ASSERT_EQ(at, at.toPoint()) << c.x;
        QTest::mouseClick(d.zoneMap, c.button, {}, at.toPoint());
        EXPECT_EQ(d.zoneSpin->value(), c.zone) << c.x << " " << c.y;
    }
}

TEST(UtmZoneDialog, CountriesGiveTheirZoneAndNotAvailableKeepsIt)
{
    Window w;
    UtmZoneDialog &d = w->dialogs().get<UtmZoneDialog>();
    ASSERT_EQ(d.countryCombo->count(), 171);
    EXPECT_EQ(d.countryCombo->itemText(0), "Not available");
    EXPECT_FALSE(d.kilometresCheck->isChecked());
    EXPECT_EQ(d.zoneSpin->value(), 30);
    const auto choose = [&](const QString &name) {
        // A failed assertion in here leaves the lambda but not the test, so the checks after the
        // call still run.
        const int index = d.countryCombo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        // The user moves to the item with the keyboard.
        if (index > 0) {
            // Qt emits activated for a key press but not for setCurrentIndex. The selection is
            // therefore put on the neighbour first and the last step made with a key, down from
            // above or, for the first item, up from item 1.
            d.countryCombo->setCurrentIndex(index - 1);
            QTest::keyClick(d.countryCombo, Qt::Key_Down);
        } else {
            d.countryCombo->setCurrentIndex(1);
            QTest::keyClick(d.countryCombo, Qt::Key_Up);
        }
        ASSERT_EQ(d.countryCombo->currentIndex(), index);
    };
    choose("New Zealand");
    // A negative number is a zone of the southern hemisphere.
    EXPECT_EQ(d.zoneSpin->value(), -60);
    choose("Samoa");
    EXPECT_EQ(d.zoneSpin->value(), -2);
    choose("Not available");
    // Samoa's zone stays, even though the selection was moved through item 1 on the way: a change
    // made by the program must not set the zone either.
    EXPECT_EQ(d.zoneSpin->value(), -2);
    choose("Russia");
    EXPECT_EQ(d.zoneSpin->value(), 37);

    // The caller's zone goes in and the chosen one comes back, however the dialog is closed.
    DialogWatch<UtmZoneDialog> watch([](UtmZoneDialog &dialog) {
        EXPECT_EQ(dialog.zoneSpin->value(), -37);
        dialog.zoneMap->resize(618, 416);
        QTest::mouseClick(dialog.zoneMap, Qt::RightButton, {},
                          dialog.zoneMap->pixelOf(12, 40).toPoint());
        dialog.reject();
    });
    // The call returns when the dialog closes, so the watcher is set up beforehand. The click at
    // zone 12, latitude 40 north, gives a positive 12 that replaces -37, and reject() does not
    // undo it.
    EXPECT_EQ(AskUtmZone(d, -37), 12);
    EXPECT_EQ(watch.shown, 1);
}

TEST(UtmZoneDialog, TheMapShowsLandAndSea)
{
    Window w;
    UtmZoneDialog &d = w->dialogs().get<UtmZoneDialog>();
    d.zoneMap->resize(618, 416);
    // grab() renders the widget into a pixmap without the dialog being shown.
    const QImage picture = d.zoneMap->grab().toImage();
    if (qEnvironmentVariableIsSet("KESTRANE_SAVE_MAP"))
        picture.save(qEnvironmentVariable("KESTRANE_SAVE_MAP"));
    // Zone axis of a longitude: (lon + 180) / 6 + 0.5.
    const auto colourAt = [&](double lon, double lat) {
        // The half puts whole numbers on the central meridians: longitude 21 gives 201 / 6 + 0.5 =
        // 34, the middle of zone 34.
        return QColor(picture.pixel(d.zoneMap->pixelOf((lon + 180) / 6 + 0.5, lat).toPoint()));
    };
    const QColor land(0xd8, 0xcf, 0xa8), sea(0xcf, 0xe3, 0xf3);
    EXPECT_EQ(colourAt(20, 5), land);     // central Africa
    EXPECT_EQ(colourAt(-60, -10), land);  // Brazil
    EXPECT_EQ(colourAt(100, 60), land);   // Siberia
    EXPECT_EQ(colourAt(-150, 5), sea);    // the Pacific
    EXPECT_EQ(colourAt(-30, 30), sea);    // the Atlantic
    EXPECT_EQ(colourAt(80, -20), sea);    // the Indian Ocean
}

}  // namespace KESTRANE_UNITY_ID
