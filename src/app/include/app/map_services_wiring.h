#pragma once
// The online map, elevation and geomagnetic services in the window: "Bing topography", the "Mag
// data" dialog reached from the observation settings, and the "UTM zone" dialog. Requests run in
// a local event loop under a modal progress dialog whose Cancel stops them; the window keeps
// repainting and no other command runs meanwhile. A failed request changes nothing and says why.

#include <QDialog>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/settings_file.h"
#include "io/map_services.h"
#include "io/ui/http_transport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QSpinBox;

namespace kestrane {

class TMainForm;

// Addresses and the geomagnetic key, section "mapservices" of the settings file; the
// environment variables below override the file. The map key is "apikey" of section "common".
// No key is built into the program.
inline constexpr std::string_view kMapServicesSection = "mapservices";
struct MapServiceSettings {
    std::string mapBase = "https://dev.virtualearth.net"; // "mapserver", KESTRANE_MAP_SERVICE_BASE
    std::string geomagBase = "https://www.ngdc.noaa.gov"; // "geomagserver", KESTRANE_GEOMAG_BASE
    std::string geomagKey;                                // "geomagkey", KESTRANE_GEOMAG_KEY
    int timeoutMs = 15000; // a request without any transfer for this long fails
};
MapServiceSettings ReadMapServiceSettings(const std::filesystem::path &file, const EnvLookup &env);

// Runs the requests of one command at a time under a modal progress dialog with Cancel.
class MapRequests
{
public:
    explicit MapRequests(QWidget *owner) : m_owner(owner) { }

    using Pause = std::function<bool(int attempt)>;
    // False, and nothing runs, while another command's requests run.
    bool run(const QString &label, int timeoutMs,
             const std::function<void(const WebGet &, const Pause &)> &work);
    bool busy() const { return m_busy; }

private:
    QWidget *m_owner;
    std::shared_ptr<HttpCancel> m_cancel = std::make_shared<HttpCancel>();
    bool m_busy = false;
};

// The country list of the "UTM zone" dialog: item 0 "Not available", then each country with the
// one zone it is given (negative in the southern hemisphere).
const std::vector<std::pair<const char *, int>> &UtmCountryZones();

// The world map of the "UTM zone" dialog: zones 0.5 … 60.5 across, latitudes -90 … 90 up. A
// right click reports the point in those units; no other click does anything.
class UtmZoneMap : public QWidget
{
    Q_OBJECT

public:
    explicit UtmZoneMap(QWidget *parent = nullptr);
    // Widget position ↔ (zone axis, latitude).
    QPointF axisValues(QPointF pixel) const;
    QPointF pixelOf(double zoneAxis, double latitude) const;

Q_SIGNALS:
    void rightClicked(double zoneAxis, double latitude);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRectF plotArea() const;
};

// "UTM zone": the signed zone typed, picked by country or by a right click on the map. It has
// no OK button: however it is closed, the caller reads zoneSpin.
class UtmZoneDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UtmZoneDialog(QWidget *parent);

    // The zone of a map point: x rounded half to even, kept in 1 … 60, negative below the
    // equator.
    static int ZoneOfMapPoint(double zoneAxis, double latitude);
    void onCountryChosen(int index);
    void onZoneMapPressed(double zoneAxis, double latitude);

    QSpinBox *zoneSpin;
    QComboBox *countryCombo;
    QCheckBox *kilometresCheck; // "km/m units": hidden, never set here
    UtmZoneMap *zoneMap;
};

// The caller's part: `zone` into the dialog, the dialog shown, its zone back.
int AskUtmZone(UtmZoneDialog &dialog, int zone);

// "Mag data": latitude, longitude and year for the geomagnetic calculator.
class MagDataDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MagDataDialog(QWidget *parent);

    // "Get": runs the query; the dialog closes when it was sent and answered, or when the
    // answer was a failure already reported. Bad coordinates keep it open.
    void onGetClicked();
    // The query (set by the window): true when the dialog may close.
    std::function<bool()> QueryGeomagneticField;

    QLineEdit *latitudeEdit; // "Lattitude"
    QLineEdit *longitudeEdit; // "Longitude"
    QSpinBox *yearSpin; // "Year"
    QPushButton *getButton;
};

// Wires "Bing topography", the observation settings' geomagnetic button and the dialogs. Called
// once, after the observation settings are wired.
void WireMapServices(TMainForm &w);

} // namespace kestrane
