/*
 * Connects the map window with the survey, the aerial picture service and the main window's line
 * selection. The menu command may ask for a component, fills the map from the survey and marks the
 * active line. Line choices go from the map to the main commands, and changes of the active line
 * come back as a new mark. The window is created during wiring with its services, and later calls
 * look it up in the dialog hub.
 */
#include "app/graphics_map_wiring.h"

#include <QCheckBox>
#include <cmath>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/map_services_wiring.h"
#include "app/prompter.h"
#include "app/small_dialogs.h"
#include "charts/translated_error.h"
#include "interp/main_window_state.h"
#include "io/ui/map_transport.h"
#include "numerics/number_text.h"
#include "views/ui/graphics_map.h"

namespace kestrane {

namespace {

QString gtr(const char *text) { return QCoreApplication::translate("kestrane::GraphicsMap", text); }

// "Graphics map": the component chosen, every line's usable stations, the map shown.
void graphicsMapClick(TMainForm &w, GraphicsMap &map)
{
    survey &s = w.state().survdata;
    // Stays empty when the survey needs no choice or offers no components; FillPlanMap gets it in
    // either case.
    std::optional<int> filter;
    if (PlanMapAsksComponent(s)) {
        const std::vector<PlanMapComponent> components = PlanMapComponents(s);
        if (!components.empty()) {
            ComponentDialog d(&w);
            for (const PlanMapComponent &c : components)
                d.componentCombo->addItem(QString::fromStdString(c.name));
            d.componentCombo->setCurrentIndex(0);
            d.exec();
            // The dialog's result is not looked at, so closing it takes the entry selected at that
            // moment, the first one by default. The range test covers the index -1 of an empty
            // selection.
            const int chosen = d.componentCombo->currentIndex();
            if (chosen >= 0 && std::size_t(chosen) < components.size())
                filter = components[std::size_t(chosen)].code;
        }
    }
    setting lines;
    const arofintM sources = FillPlanMap(lines, s, filter);
    map.fill(lines, sources, s.method == kGravity);
    // The mark comes after the fill, when the map already holds the lines it refers to.
    map.MarkLineOnMap(s.activeline);
}

} // namespace

// Gets one aerial picture for the given rectangle and zone; the 3D section window uses it too.
// When the request could not run, the result is a null image.
QImage FetchAerialPicture(TMainForm &w, MapRequests &requests, int width, int height, int zone, double x1,
                   double y1, double x2, double y2)
{
    // Read again for each picture, so changed settings take effect without a restart.
    const MapServiceSettings settings =
        ReadMapServiceSettings(w.settingsFile(), ProcessEnvironment());
    const MapServiceConfig config{settings.mapBase, w.common().MapServiceKey};
    AerialMap map;
    // The callback writes into the local map by reference, so the run has to be over before the
    // map is read below.
    const bool ran = requests.run(gtr(QT_TRANSLATE_NOOP("kestrane::GraphicsMap", "Aerial map")),
                                  settings.timeoutMs,
                                  [&](const WebGet &get, const MapRequests::Pause &) {
                                      map = FetchAerialMap(get, config, width, height, zone, x1,
                                                           y1, x2, y2);
                                  });
    if (!ran)
        return {};
    // A cancelled request is the user's own doing and gives no error message.
    if (map.failure && !map.cancelled)
        w.prompter().error(TranslatedError(*map.failure));
    return AerialPicture(map);
}

GraphicsMap *GraphicsMapWindow(TMainForm &w) { return w.dialogs().find<GraphicsMap>(); }

void WireGraphicsMap(TMainForm &w)
{
    // Shared with the aerial callback, which outlives this function.
    auto requests = std::make_shared<MapRequests>(&w);
    GraphicsMapServices services;
    services.chooseBackground = [&w] {
        return QFileDialog::getOpenFileName(GraphicsMapWindow(w), gtr(QT_TRANSLATE_NOOP("kestrane::GraphicsMap", "Load map as background")), {},
                                            gtr(QT_TRANSLATE_NOOP("kestrane::GraphicsMap", "Pictures")) + QStringLiteral(" (*.bmp *.svg *.sec *.dxf)"));
    };
    services.askRectangle = [&w](const std::array<double, 4> &prefill) {
        return AskRectangle(w, prefill);
    };
    services.askZone = [&w](int zone) {
        UtmZoneDialog &d = w.dialogs().get<UtmZoneDialog>();
        const int chosen = AskUtmZone(d, zone);
        return std::make_pair(chosen, d.kilometresCheck->isChecked());
    };
    services.zone = [&w] { return w.state().survdata.utmzone; };
    services.setZone = [&w](int zone) { w.state().survdata.utmzone = zone; };
    services.fetchAerial = [&w, requests](int width, int height, int zone, double x1, double y1,
                                          double x2, double y2) {
        return FetchAerialPicture(w, *requests, width, height, zone, x1, y1, x2, y2);
    };
    services.gridPoints = [&w](int kind) { return GridBackgroundPoints(w.state().survdata, kind); };
    services.error = [&w](const QString &text) { w.prompter().error(text); };

    // The services are moved into the window, so the local object must not be used after this.
    GraphicsMap &map = w.dialogs().get<GraphicsMap>(std::move(services));
    QObject::connect(&map, &GraphicsMap::lineChosen, &w, [&w](int line) {
        // The index comes from the map, which may have been filled before the survey changed, so
        // it is checked against the present lines.
        if (line >= 0 && std::size_t(line) < w.state().survdata.lines.size())
            w.commands().selectLine(line, true);
    });
    // The map is the context object, so Qt drops this connection when the map is destroyed and the
    // captured reference is not used after that.
    QObject::connect(&w.commands(), &MainWindowCommands::activeLineChanged, &map,
                     [&w, &map] { map.MarkLineOnMap(w.state().survdata.activeline); });
    w.views().menus->wire("Graphicsmap1", [&w, &map] { graphicsMapClick(w, map); });
}

} // namespace kestrane
