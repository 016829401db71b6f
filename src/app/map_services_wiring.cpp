/*
 * Fetches station elevations and the geomagnetic field from web services, and provides the dialogs
 * that choose a UTM zone and a place and year for the field. WireMapServices ties these to the
 * menu and the buttons, with one shared MapRequests that lets a single request run at a time
 * behind a progress dialog. Events are still handled during a request, so the commands check the
 * survey again before they write an answer into it. UTM zones are signed throughout: positive in
 * the north, negative in the south.
 */
#include "app/map_services_wiring.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/observation_dialog.h"
#include "app/prompter.h"
#include "app/status_bar.h"
#include "charts/translated_error.h"
#include "interp/main_window_state.h"
#include "io/ui/map_transport.h"
#include "numerics/ini_file.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

constexpr int kStagePanel = 7;

// Texts of the window commands below, marked in the context "kestrane::MapServices".
QString mtr(const char *text)
{
    // QT_TRANSLATE_NOOP at the callers only marks a text for extraction, and the lookup happens
    // here, so both must name the same context. Texts inside an Error use another context and go
    // through TranslatedError.
    return QCoreApplication::translate("kestrane::MapServices", text);
}

void showStatus(TMainForm &w, const QString &text)
{
    // Without a status bar the text is simply dropped.
    if (MainStatusBar *bar = w.views().statusBar)
        bar->setPanelText(kStagePanel, text);
}

// A failure in a message box and on the status bar; it never holds an address or a key.
void reportFailure(TMainForm &w, const Error &error)
{
    const QString text = TranslatedError(error);
    showStatus(w, text);
    w.prompter().error(text);
}

MapServiceSettings settingsOf(TMainForm &w)
{
    // Read again for each command instead of being kept, so a changed setting applies to the next
    // request.
    return ReadMapServiceSettings(w.settingsFile(), ProcessEnvironment());
}

// The active line's settings with room for the field entries.
arofdoubleM *activeLineSettings(survey &s)
{
    // An active line outside the list, such as a negative one, means that there is none; callers
    // must expect null.
    if (s.activeline < 0 || s.activeline >= static_cast<int>(s.lines.size()))
        return nullptr;
    arofdoubleM &settings = s.lines[static_cast<std::size_t>(s.activeline)].linesettings;
    // A shorter list is padded with missing values, so the kSet... indexes can be used without a
    // range check. The pointer returned leads into s.lines and should not be held across a request
    // or a dialog.
    if (settings.size() < static_cast<std::size_t>(kLineSettingsCount))
        settings.resize(kLineSettingsCount, kMissing);
    return &settings;
}

// "Bing topography": the stations' elevations from the map service.
void bingTopography(TMainForm &w, MapRequests &requests)
{
    survey &s = w.state().survdata;
    if (s.allpoints.empty())
        return;
    const MapServiceSettings settings = settingsOf(w);
    const MapServiceConfig config{settings.mapBase, w.common().MapServiceKey};
    // Easting goes into re and northing into im. The copy is both the question sent and the record
    // against which the stations are compared afterwards.
    arofcomplexM points;
    points.reserve(s.allpoints.size());
    for (const obs &p : s.allpoints)
        points.push_back({p.x, p.y});
    // Copied before the request, so a message about the zone names the one that was asked for.
    const int zone = s.utmzone;

    Elevations found;
    // run() returns only when the work is done, which is why the lambda may capture locals by
    // reference.
    const bool ran = requests.run(mtr(QT_TRANSLATE_NOOP("kestrane::MapServices", "Elevations from the map service")), settings.timeoutMs,
                                  [&](const WebGet &get, const MapRequests::Pause &pause) {
                                      found = FetchElevations(get, config, points, zone, pause);
                                  });
    // False means another request was already running and nothing was fetched.
    if (!ran)
        return;
    // A failure does not end the command by itself: elevations received before it are still
    // applied below. Only a cancelled request throws them away.
    if (found.failure) {
        reportFailure(w, *found.failure);
        if (found.cancelled)
            return;
    } else if (!found.asked) {
        reportFailure(w, Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                 "The stations' plan coordinates are not UTM "
                                                 "metres of zone %1: nothing was asked."),
                               {std::to_string(zone)}, 0));
        return;
    }
    // The progress dialog kept other commands out, but the stations are checked all the same:
    // elevations go only to the stations they were asked for.
    if (found.z.size() != s.allpoints.size())
        return;
    // Exact comparison is right here: the points were copied from these stations, so any
    // difference means that a station was moved or replaced.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (s.allpoints[i].x != points[i].re || s.allpoints[i].y != points[i].im)
            return;
    std::size_t changed = 0;
    // A missing elevation leaves the station as it was, and an equal one is not counted. With old
    // heights 10, 20, 30 and answers 12, missing, 30, only the first station changes and changed
    // is 1.
    for (std::size_t i = 0; i < found.z.size(); ++i)
        if (!isMissing(found.z[i]) && found.z[i] != s.allpoints[i].z) {
            s.allpoints[i].z = found.z[i];
            ++changed;
        }
    // With nothing changed the meshes and models below are kept. After a failure its message stays
    // on the status bar instead of being overwritten.
    if (changed == 0) {
        if (!found.failure)
            showStatus(w, mtr(QT_TRANSLATE_NOOP("kestrane::MapServices", "The map service changed no elevation.")));
        return;
    }
    // linepoints holds the active line's own copies of its stations, so the new heights must be
    // carried over. pointindex gives the place in allpoints: with index {4, 7}, linepoints[1]
    // takes its z from allpoints[7]. Negative or too large indexes are skipped.
    if (s.activeline >= 0 && s.activeline < static_cast<int>(s.lines.size())) {
        const arofintM &index = s.lines[static_cast<std::size_t>(s.activeline)].pointindex;
        for (std::size_t k = 0; k < s.linepoints.size() && k < index.size(); ++k)
            if (index[k] >= 0 && static_cast<std::size_t>(index[k]) < s.allpoints.size())
                s.linepoints[k].z = s.allpoints[static_cast<std::size_t>(index[k])].z;
    }
    // Meshes and polygon models are built anew over the new relief when a line is shown.
    for (tlinesd &line : s.lines) {
        // This is done for all lines, not just the active one, because the changed stations are
        // not traced back to their lines.
        line.geometrychanged = true;
        line.xnodes.clear();
        line.polygons.clear();
        line.nodes.clear();
        line.polygons3.clear();
        line.nodes3.clear();
    }
    // Comes after the clearing, so that the line is shown from the new heights and not from its
    // old mesh.
    w.commands().selectLine(s.activeline, false);
    showStatus(w, mtr(QT_TRANSLATE_NOOP("kestrane::MapServices", "Elevations of %1 stations changed.")).arg(changed));
}

// "Get" of "Mag data": the field at the point into the active line's settings.
bool queryGeomagneticField(TMainForm &w, MapRequests &requests, MagDataDialog &dialog)
{
    // The result tells the dialog whether to close. False keeps it open, for a refused entry or a
    // request already running; true closes it, also after a failure that was reported.
    const double latitude = DegreesOfText(dialog.latitudeEdit->text().toStdString());
    const double longitude = DegreesOfText(dialog.longitudeEdit->text().toStdString());
    // Puts the cursor on the faulty entry with its text selected, ready to be typed over, and
    // returns false for the caller to pass on.
    const auto refuse = [&](QLineEdit *edit, const char *text) {
        edit->setFocus();
        edit->selectAll();
        w.prompter().error(mtr(text));
        return false;
    };
    // The limits themselves are allowed: 90 and -90 pass, 90.5 is refused.
    if (isMissing(latitude) || std::abs(latitude) > 90)
        return refuse(dialog.latitudeEdit, QT_TRANSLATE_NOOP("kestrane::MapServices",
                                                      "The latitude must be degrees from -90 to 90."));
    if (isMissing(longitude) || std::abs(longitude) > 180)
        return refuse(dialog.longitudeEdit,
                      QT_TRANSLATE_NOOP("kestrane::MapServices",
                                        "The longitude must be degrees from -180 to 180."));
    survey &s = w.state().survdata;
    // Tested before anything is sent, since the answer would have nowhere to go.
    if (!activeLineSettings(s)) {
        w.prompter().error(mtr(QT_TRANSLATE_NOOP("kestrane::MapServices", "There is no active survey line.")));
        return true;
    }
    const MapServiceSettings settings = settingsOf(w);
    // The address is checked before the key is joined to it, and only the checked form is used
    // from here on.
    const Expected<std::string> base = CheckServiceBase(settings.geomagBase);
    if (!base) {
        reportFailure(w, base.error());
        return true;
    }
    if (settings.geomagKey.empty()) {
        w.prompter().error(mtr(QT_TRANSLATE_NOOP("kestrane::MapServices", "The geomagnetic calculator needs an access key: set \"geomagkey\" "
                              "in section [mapservices] of the settings file. Nothing was sent.")));
        return true;
    }
    const std::string url =
        GeomagRequestUrl({*base, settings.geomagKey}, latitude, longitude, dialog.yearSpin->value());
    WebReply reply;
    if (!requests.run(mtr(QT_TRANSLATE_NOOP("kestrane::MapServices", "Geomagnetic field")), settings.timeoutMs,
                      [&](const WebGet &get, const MapRequests::Pause &) {
                          // The reply outlives the call because run() waits for it; the body is
                          // limited to kXmlBodyLimit.
                          reply = get(url, kXmlBodyLimit);
                      }))
        return false;
    if (!reply.ok) {
        // The message gets the host only, not the request's full address.
        reportFailure(w, ReplyFailure(reply, ServiceHost(*base)));
        return true;
    }
    const GeomagField field = GeomagFieldOfAnswer(reply.body);
    // An answer is refused only if all three values are missing; one or two are enough to go on.
    if (isMissing(field.declination) && isMissing(field.inclination) && isMissing(field.intensity)) {
        reportFailure(w, Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                 "The answer of %1 holds no field values."),
                               {ServiceHost(*base)}, 0));
        return true;
    }
    // The line may have changed while the answer was awaited: its settings are looked up again.
    arofdoubleM *lineSettings = activeLineSettings(s);
    if (!lineSettings)
        return true;
    // A value missing from the answer leaves the line's earlier setting in place.
    if (!isMissing(field.declination))
        (*lineSettings)[kSetDeclination] = field.declination;
    if (!isMissing(field.inclination))
        (*lineSettings)[kSetInclination] = field.inclination;
    if (!isMissing(field.intensity))
        (*lineSettings)[kSetFieldIntensity] = field.intensity;
    showStatus(w, mtr(QT_TRANSLATE_NOOP("kestrane::MapServices", "The geomagnetic field was read.")));
    return true;
}

// The observation settings' "Takes actual magnetic parameters from website".
void magneticParametersFromWebsite(TMainForm &w, ObservationSettingsWindow &setup,
                                   MagDataDialog &mag)
{
    survey &s = w.state().survdata;
    // The spin box's range bounds the year: with 1950 to 2030, a clock showing 2035 gives 2030.
    const int year = std::clamp(QDate::currentDate().year(), mag.yearSpin->minimum(),
                                mag.yearSpin->maximum());
    mag.yearSpin->setValue(year);
    double sx = 0, sy = 0;
    std::size_t n = 0;
    // The dialog is offered the middle of the line, the mean of the points with usable
    // coordinates. Eastings of 500000 and 500200 give 500100.
    for (const obs &p : s.linepoints)
        if (std::isfinite(p.x) && std::isfinite(p.y) && !isMissing(p.x) && !isMissing(p.y)) {
            sx += p.x;
            sy += p.y;
            ++n;
        }
    // With no usable point there is no mean, and the dialog keeps the place it showed before.
    if (n > 0) {
        const GeoPoint g = UtmToGeo(s.utmzone, sx / static_cast<double>(n),
                                    sy / static_cast<double>(n));
        // A conversion that gives no believable place is dropped for the same reason: the entries
        // stay as they are.
        if (PlausibleDegrees(g) && std::abs(g.latitude) <= 90) {
            mag.latitudeEdit->setText(QString::fromStdString(ValueToStr(g.latitude, 5)));
            mag.longitudeEdit->setText(QString::fromStdString(ValueToStr(g.longitude, 5)));
        }
    }
    // The "Get" button does the work while this call waits, writing the field into the active
    // line's settings.
    mag.exec();
    // Looked up only now, after the dialog, when the settings may have been filled or the line
    // changed. If the user closes it without asking, the line's existing values are shown.
    const arofdoubleM *settings = activeLineSettings(s);
    if (!settings)
        return;
    // A missing value does not blank the field; its present text stays.
    const auto show = [](QLineEdit *edit, double v) {
        if (!isMissing(v))
            edit->setText(QString::fromStdString(ValueToStr(v, 1, true)));
    };
    show(setup.inclinationEdit, (*settings)[kSetInclination]);
    show(setup.declinationEdit, (*settings)[kSetDeclination]);
    show(setup.intensityEdit, (*settings)[kSetFieldIntensity]);
}

} // namespace

MapServiceSettings ReadMapServiceSettings(const std::filesystem::path &file, const EnvLookup &env)
{
    MapServiceSettings s;
    const IniFile ini(file);
    // Each value passes itself as the fallback, so the order of strength is built-in default, then
    // settings file, then environment.
    s.mapBase = ini.readString(kMapServicesSection, "mapserver", s.mapBase);
    s.geomagBase = ini.readString(kMapServicesSection, "geomagserver", s.geomagBase);
    s.geomagKey = ini.readString(kMapServicesSection, "geomagkey", s.geomagKey);
    const auto override = [&](std::string_view name, std::string &value) {
        // An empty lookup function switches the environment off, and a variable set to nothing
        // counts as not set: it cannot erase a value from the file.
        if (env)
            if (const std::optional<std::string> v = env(name); v && !v->empty())
                value = *v;
    };
    override("KESTRANE_MAP_SERVICE_BASE", s.mapBase);
    override("KESTRANE_GEOMAG_BASE", s.geomagBase);
    override("KESTRANE_GEOMAG_KEY", s.geomagKey);
    return s;
}

// Shows a progress dialog and calls work with a fetch function and a pause function, both obeying
// the Cancel button. True means that work was run, not that it succeeded; the caller learns that
// from what work stored.
bool MapRequests::run(const QString &label, int timeoutMs,
                      const std::function<void(const WebGet &, const Pause &)> &work)
{
    // Events are handled while a request waits, so a second command could arrive here; it is
    // turned away without calling its work.
    if (m_busy)
        return false;
    m_busy = true;
    // The cancel flag is shared by successive requests; without the reset, one cancelled request
    // would stop all later ones.
    m_cancel->reset();
    {
        // A range of 0 to 0 makes the bar show activity without a percentage.
        QProgressDialog progress(label, mtr(QT_TRANSLATE_NOOP("kestrane::MapServices", "Cancel")), 0,
                                 0, m_owner);
        progress.setObjectName(QStringLiteral("mapServiceProgress"));
        // Blocks input to the other windows, so the user cannot start commands that change the
        // survey meanwhile.
        progress.setWindowModality(Qt::ApplicationModal);
        // Qt would otherwise wait some seconds before showing the dialog.
        progress.setMinimumDuration(0);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        // The lambdas hold their own shared pointer, so the flag stays alive for as long as one of
        // them does.
        const std::shared_ptr<HttpCancel> cancel = m_cancel;
        QObject::connect(&progress, &QProgressDialog::canceled, [cancel] { cancel->cancel(); });
        progress.show();

        HttpTransportSettings transport;
        transport.timeoutMs = timeoutMs;
        // Both the transport and the fetch function get the flag that the Cancel button sets.
        const WebGet get = MakeWebGet(MakeEventLoopHttpTransport(transport, m_cancel), m_cancel);
        // A short wait between tries, during which Cancel still works.
        const Pause pause = [cancel](int attempt) {
            // Returning false tells the caller to give up trying.
            if (cancel->cancelled())
                return false;
            QEventLoop loop;
            // The wait grows by 50 ms with each attempt up to 300: the first is 50 ms, the third
            // 150, the sixth and later 300. The local event loop keeps the dialog alive meanwhile.
            // Only the timer ends it, so a cancel is noticed when the wait is over.
            QTimer::singleShot(std::min(50 * attempt, 300), &loop, &QEventLoop::quit);
            loop.exec();
            return !cancel->cancelled();
        };
        work(get, pause);
    }
    // Cleared after the block above has destroyed the dialog, so two progress dialogs cannot
    // overlap.
    m_busy = false;
    return true;
}

const std::vector<std::pair<const char *, int>> &UtmCountryZones()
{
    // The position matters: UtmZoneDialog fills its list in this order and uses the chosen index
    // to look up the zone here. The first entry must remain the "Not available" one. A negative
    // number is a southern zone, as in Angola's -33, and the numbers must fit the spin box's -60
    // to 60.
    static const std::vector<std::pair<const char *, int>> zones = {
        {"Not available", 30},
        {"Albania", 34}, {"Algeria", 31}, {"Andorra", 31}, {"Angola", -33}, {"Argentina", -21},
        {"Armenia", 38}, {"Australia", -55}, {"Austria", 33}, {"Azerbaijan", 39}, {"Bahamas", 18},
        {"Bahrain", 39}, {"Bangladesh", 46}, {"Barbados", 21}, {"Belarus", 35}, {"Belgium", 31},
        {"Belize", 16}, {"Benin", 31}, {"Bermuda", 20}, {"Bhutan", 45}, {"Bolivia", -19},
        {"Bosnia and Herzegovina", 34}, {"Botswana", -35}, {"Brazil", -23}, {"Brunei", 50},
        {"Bulgaria", 34}, {"Burkina Faso", 30}, {"Burundi", -35}, {"Cambodia", 48},
        {"Cameroon", 32}, {"Canada", 18}, {"Central African Republic", 34}, {"Chad", 33},
        {"Chile", -19}, {"China", 50}, {"Colombia", 18}, {"Costa Rica", 16}, {"Cote dIvoire", 30},
        {"Croatia", 33}, {"Cuba", 17}, {"Cyprus", 36}, {"Czech Republic", 33},
        {"Democratic Republic of the Congo", -33}, {"Denmark", 33}, {"Dominica", 20},
        {"Dominican Republic", 19}, {"Ecuador", -17}, {"Egypt", 36}, {"El Salvador", 16},
        {"Equatorial Guinea", 32}, {"Eritrea", 37}, {"Estonia", 35}, {"Ethiopia", 37},
        {"Faroe Islands", 29}, {"Finland", 35}, {"France", 31}, {"Gabon", 32}, {"Georgia", 38},
        {"Germany", 33}, {"Ghana", 30}, {"Gibraltar", 30}, {"Greece", 34}, {"Greenland", 22},
        {"Grenada", 20}, {"Guatemala", 15}, {"Guinea", 28}, {"Guyana", 21}, {"Haiti", 18},
        {"Honduras", 16}, {"Hong Kong", -31}, {"Hungary", 34}, {"Iceland", 27}, {"India", 43},
        {"Indonesia", -48}, {"Iran", 39}, {"Iraq", 38}, {"Ireland", 29}, {"Israel", 36},
        {"Italy", 33}, {"Jamaica", 18}, {"Japan", 54}, {"Jordan", 36}, {"Kazakhstan", 42},
        {"Kenya", -37}, {"Kosovo", 34}, {"Kuwait", 38}, {"Kyrgyzstan", 43}, {"Laos", 48},
        {"Latvia", 35}, {"Lebanon", 36}, {"Liberia", 29}, {"Libya", 33}, {"Liechtenstein", 32},
        {"Lithuania", 35}, {"Luxembourg", 32}, {"Macedonia", 34}, {"Madagascar", -38},
        {"Malawi", -36}, {"Malaysia", 47}, {"Maldives", 43}, {"Mali", 29}, {"Malta", 33},
        {"Mauritania", 28}, {"Mauritius", -40}, {"Mexico", 14}, {"Moldova", 35}, {"Monaco", 32},
        {"Mongolia", 48}, {"Montenegro", 34}, {"Morocco", 29}, {"Mozambique", -36},
        {"Namibia", -33}, {"Nepal", 45}, {"Netherlands", 31}, {"New Zealand", -60},
        {"Nicaragua", 16}, {"Niger", 31}, {"Nigeria", 32}, {"Norfolk Island", -58},
        {"Norway", 32}, {"Oman", 40}, {"Pakistan", 43}, {"Panama", 17}, {"Paraguay", -21},
        {"Peru", -18}, {"Philippines", 51}, {"Poland", 34}, {"Portugal", 29}, {"Puerto Rico", 19},
        {"Qatar", 39}, {"Republic of Congo", -33}, {"Romania", 35}, {"Russia", 37},
        {"Rwanda", -36}, {"Samoa", -2}, {"Saudi Arabia", 38}, {"Senegal", 28}, {"Serbia", 34},
        {"Singapore", 48}, {"Slovakia", 33}, {"Slovenia", 33}, {"South Africa", -35},
        {"South Korea", 52}, {"South Sudan", 36}, {"Spain", 30}, {"Sri Lanka", 44}, {"Sudan", 36},
        {"Sweden", 34}, {"Switzerland", 32}, {"Syria", 37}, {"Taiwan", 51}, {"Tajikistan", 42},
        {"Tanzania", -37}, {"Thailand", 47}, {"Togo", 31}, {"Trinidad and Tobago", 20},
        {"Tunisia", 32}, {"Turkey", 36}, {"Turkmenistan", 40}, {"Uganda", 36}, {"Ukraine", 36},
        {"United Arab Emirates", 40}, {"United Kingdom", 30}, {"United States", 18},
        {"Uruguay", -21}, {"Uzbekistan", 42}, {"Venezuela", 19}, {"Vietnam", 48}, {"Yemen", 38},
        {"Zambia", -35}, {"Zimbabwe", -36},
    };
    return zones;
}

// --- the world map ------------------------------------------------------------------------

namespace {
// The axes: a margin of half a zone and five degrees around the picture.
constexpr double kZoneMin = 0.0, kZoneMax = 61.0, kLatMin = -95.0, kLatMax = 95.0;
// Room under the plot for two lines of text, each 13 pixels high: the zone numbers from 1 to 14
// pixels below it and the axis title from 14 to 27.
constexpr int kAxisHeight = 28;
} // namespace

UtmZoneMap::UtmZoneMap(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    setToolTip(tr("Use right click on picture to select zone."));
    setMinimumSize(480, 280);
}

QRectF UtmZoneMap::plotArea() const
{
    // A minimum size of 480 by 280 leaves a plot of 472 by 244. The lower bound of 1 keeps
    // axisValues from dividing by zero in a tiny widget.
    return QRectF(4, 4, std::max(width() - 8, 1), std::max(height() - 8 - kAxisHeight, 1));
}

QPointF UtmZoneMap::axisValues(QPointF pixel) const
{
    // The inverse of pixelOf; both must change together. Pixels grow downwards and latitude
    // upwards, hence the subtraction from kLatMax. In a widget of 480 by 280, pixel (240, 126) is
    // the plot's middle: zone 30.5, latitude 0. Points outside the plot give values beyond the
    // axes.
    const QRectF a = plotArea();
    return {kZoneMin + (pixel.x() - a.left()) / a.width() * (kZoneMax - kZoneMin),
            kLatMax - (pixel.y() - a.top()) / a.height() * (kLatMax - kLatMin)};
}

QPointF UtmZoneMap::pixelOf(double zoneAxis, double latitude) const
{
    const QRectF a = plotArea();
    return {a.left() + (zoneAxis - kZoneMin) / (kZoneMax - kZoneMin) * a.width(),
            a.top() + (kLatMax - latitude) / (kLatMax - kLatMin) * a.height()};
}

void UtmZoneMap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Static, so the picture is loaded once and reused by later repaints.
    static QSvgRenderer world(QStringLiteral(":/world_map.svg"));
    // A zone is centred on its number and reaches half a unit to each side, so zones 1 to 60 fill
    // the axis from 0.5 to 60.5.
    const QRectF picture(pixelOf(0.5, 90), pixelOf(60.5, -90));
    p.save();
    p.setClipRect(picture);
    world.render(&p, picture);
    p.restore();
    p.setPen(QPen(QColor(80, 80, 80, 120), 1));
    // The lines lie on zone borders, not centres: 0.5, 6.5 and so on to 60.5, enclosing six zones
    // each.
    for (int zone = 0; zone <= 60; zone += 6) {
        const double x = pixelOf(zone + 0.5, 0).x();
        p.drawLine(QPointF(x, picture.top()), QPointF(x, picture.bottom()));
    }
    // The equator, where the sign of a picked zone changes.
    p.drawLine(QPointF(picture.left(), pixelOf(0, 0).y()), QPointF(picture.right(), pixelOf(0, 0).y()));
    p.setPen(Qt::black);
    const QRectF a = plotArea();
    // Numbers stand under the zones' centres: 1, 7, 13 and so on up to 55.
    for (int zone = 1; zone <= 60; zone += 6) {
        const double x = pixelOf(zone, 0).x();
        p.drawText(QRectF(x - 15, a.bottom() + 1, 30, 13), Qt::AlignCenter, QString::number(zone));
    }
    p.drawText(QRectF(a.left(), a.bottom() + 14, a.width(), 13), Qt::AlignCenter, tr("zone"));
}

void UtmZoneMap::mousePressEvent(QMouseEvent *event)
{
    // Only the right button acts; nothing zooms or pans.
    event->accept();
    if (event->button() != Qt::RightButton)
        return;
    // The raw axis values are sent on; rounding to a zone is left to ZoneOfMapPoint.
    const QPointF v = axisValues(event->position());
    Q_EMIT rightClicked(v.x(), v.y());
}

// --- "UTM zone" ----------------------------------------------------------------------------

UtmZoneDialog::UtmZoneDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tutmfrm"));
    setWindowTitle(tr("UTM zone"));
    zoneSpin = new QSpinBox(this);
    zoneSpin->setObjectName(QStringLiteral("SpinEdit1"));
    // The range has to run through 0 to join both hemispheres, although 0 is no zone; AskUtmZone
    // deals with it.
    zoneSpin->setRange(-60, 60);
    zoneSpin->setValue(30);
    zoneSpin->setToolTip(
        tr("positive for northern semisphere\nnegative for southern semisphere"));
    countryCombo = new QComboBox(this);
    countryCombo->setObjectName(QStringLiteral("ComboBox1"));
    countryCombo->setToolTip(tr("Find UTM zone by country"));
    countryCombo->addItem(tr("Not available"));
    // Starts at 1 because the translated first item was added above, which keeps list and table
    // indexes equal.
    for (std::size_t i = 1; i < UtmCountryZones().size(); ++i)
        countryCombo->addItem(QString::fromLatin1(UtmCountryZones()[i].first));
    kilometresCheck = new QCheckBox(tr("km/m units"), this);
    kilometresCheck->setObjectName(QStringLiteral("CheckBox1"));
    kilometresCheck->setChecked(false);
    kilometresCheck->setVisible(false);
    zoneMap = new UtmZoneMap(this);

    auto *top = new QHBoxLayout;
    top->addWidget(zoneSpin);
    top->addWidget(countryCombo, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(zoneMap, 1);
    layout->addWidget(kilometresCheck);

    // activated comes only from the user's choice, and also when the same country is chosen again,
    // which restores its zone after the spin box was changed.
    connect(countryCombo, &QComboBox::activated, this, &UtmZoneDialog::onCountryChosen);
    connect(zoneMap, &UtmZoneMap::rightClicked, this, &UtmZoneDialog::onZoneMapPressed);
}

int UtmZoneDialog::ZoneOfMapPoint(double zoneAxis, double latitude)
{
    // Converting a double too large for an int is undefined, so the value is limited before the
    // cast.
    const double x = std::clamp(zoneAxis, -1e6, 1e6);
    // A click in the margin goes to the nearest zone: -0.3 becomes 1 and 60.8 becomes 60. A click
    // at 17.4 and latitude -10 gives -17; latitude 0 counts as north.
    const int zone = std::clamp(static_cast<int>(roundHalfEven(x)), 1, 60);
    return latitude < 0 ? -zone : zone;
}

void UtmZoneDialog::onCountryChosen(int index)
{
    const auto &zones = UtmCountryZones();
    // "Not available" leaves the spin box alone, so the zone listed with it is not applied.
    if (index <= 0 || index >= static_cast<int>(zones.size()))
        return;
    zoneSpin->setValue(zones[static_cast<std::size_t>(index)].second);
}

void UtmZoneDialog::onZoneMapPressed(double zoneAxis, double latitude)
{
    zoneSpin->setValue(ZoneOfMapPoint(zoneAxis, latitude));
}

int AskUtmZone(UtmZoneDialog &dialog, int zone)
{
    // The spin box limits what it is given, so a zone beyond 60 either way is shown as the nearest
    // limit.
    dialog.zoneSpin->setValue(zone);
    // The result of exec() is not used: the dialog has no OK or Cancel button, and closing it
    // takes the zone shown.
    dialog.exec();
    // Zone 0 does not exist: a typed 0 keeps the zone the caller had.
    const int chosen = dialog.zoneSpin->value();
    return chosen == 0 ? zone : chosen;
}

// --- "Mag data" ----------------------------------------------------------------------------

MagDataDialog::MagDataDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tmagfrm"));
    setWindowTitle(tr("Mag data"));
    latitudeEdit = new QLineEdit(QStringLiteral("0"), this);
    latitudeEdit->setObjectName(QStringLiteral("Edit1"));
    longitudeEdit = new QLineEdit(QStringLiteral("0"), this);
    longitudeEdit->setObjectName(QStringLiteral("Edit2"));
    yearSpin = new QSpinBox(this);
    yearSpin->setObjectName(QStringLiteral("SpinEdit1"));
    // magneticParametersFromWebsite takes its limits for the current year from this range.
    yearSpin->setRange(1950, 2030);
    yearSpin->setValue(2019);
    getButton = new QPushButton(tr("Get"), this);
    getButton->setObjectName(QStringLiteral("BitBtn1"));
    auto *form = new QFormLayout(this);
    form->addRow(tr("Lattitude"), latitudeEdit);
    form->addRow(tr("Longitude"), longitudeEdit);
    form->addRow(tr("Year"), yearSpin);
    form->addRow(getButton);
    connect(getButton, &QPushButton::clicked, this, &MagDataDialog::onGetClicked);
}

void MagDataDialog::onGetClicked()
{
    // With no query set, "Get" just closes the dialog; otherwise the dialog closes only if the
    // query returns true.
    if (!QueryGeomagneticField || QueryGeomagneticField())
        accept();
}

// --- wiring --------------------------------------------------------------------------------

void WireMapServices(TMainForm &w)
{
    // Both lambdas below hold this pointer. They thus share one busy flag, so an elevation request
    // and a field request cannot overlap, and the object lives as long as either lambda.
    auto requests = std::make_shared<MapRequests>(&w);
    // The menus must already exist, so this runs after CreateMenus.
    w.views().menus->wire("Bingtopography1", [&w, requests] { bingTopography(w, *requests); });

    MagDataDialog &mag = w.dialogs().get<MagDataDialog>();
    // The dialog is captured by reference in its own callback and in the button's handler below,
    // so it must live as long as they do.
    mag.QueryGeomagneticField = [&w, requests, &mag] {
        return queryGeomagneticField(w, *requests, mag);
    };
    // The "UTM zone" dialog is made now, so its callers find it.
    w.dialogs().get<UtmZoneDialog>();

    // The button is connected only if the settings window already exists at this moment; nothing
    // here catches up later.
    if (ObservationSettingsWindow *setup = w.dialogs().find<ObservationSettingsWindow>()) {
        setup->geomagneticButton->setEnabled(true);
        setup->geomagneticButton->setToolTip(mtr(QT_TRANSLATE_NOOP(
            "kestrane::MapServices", "Takes  actual  magnetic parameters  from website")));
        // The window is the connection's context, so the handler is dropped when the window is
        // destroyed and its captured pointer is not used afterwards.
        QObject::connect(setup->geomagneticButton, &QPushButton::clicked, setup,
                         [&w, setup, &mag] { magneticParametersFromWebsite(w, *setup, mag); });
    }
}

} // namespace kestrane
