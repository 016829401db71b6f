/*
 * Connects the survey line window to the rest of the program by filling a set of callbacks with
 * the main window's dialogs, prompts, map requests and UTM zone. WireLineLayout hands these
 * callbacks to the window when it asks for it, then gives the window's dialog to the commands as
 * the line layout and wires the menu item that opens it.
 */
#include "app/line_layout_wiring.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QSpinBox>

#include <memory>

#include "app/dialog_hub.h"
#include "app/graphics_map_wiring.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/map_services_wiring.h"
#include "app/prompter.h"
#include "app/small_dialogs.h"
#include "charts/translated_error.h"
#include "interp/line_state.h"
#include "interp/main_window_state.h"
#include "io/ui/line_layout_window.h"
#include "io/ui/station_locations_dialog.h"

namespace kestrane {

LineSettingsWindow *LineLayoutWindow(TMainForm &w)
{
    return w.dialogs().find<LineSettingsWindow>();
}

void WireLineLayout(TMainForm &w)
{
    // Shared and captured by value in the map callback, so the requests object lives as long as
    // that callback and not just until this function returns.
    auto requests = std::make_shared<MapRequests>(&w);
    LineLayoutServices services;
    services.chooseBackground = [&w] {
        return QFileDialog::getOpenFileName(
            LineLayoutWindow(w), LineSettingsWindow::tr("Map"), {},
            LineSettingsWindow::tr("Pictures")
                + QStringLiteral(" (*.bmp *.png *.jpg *.jpeg *.svg *.sec *.dxf)"));
    };
    services.askRectangle = [&w](const QString &caption, const std::array<double, 4> &prefill) {
        return AskRectangle(w, prefill, caption);
    };
    // The kilometres mark is read after the question has closed, so it is the user's last setting.
    services.askUtmZone = [&w](int zone) -> std::optional<UtmChoice> {
        UtmZoneDialog &d = w.dialogs().get<UtmZoneDialog>();
        const int chosen = AskUtmZone(d, zone);
        return UtmChoice{chosen, d.kilometresCheck->isChecked()};
    };
    services.programZone = [&w] { return w.state().survdata.utmzone; };
    services.setProgramZone = [&w](int zone) { w.state().survdata.utmzone = zone; };
    services.fetchAerialMap = [&w, requests](const AerialRequest &r) {
        return FetchAerialPicture(w, *requests, r.width, r.height, r.zone, r.x1, r.y1, r.x2, r.y2);
    };
    // No value means a cancelled prompt; an empty text that was confirmed is passed on as an
    // answer.
    services.askText = [&w](const QString &caption, const QString &preset) -> std::optional<QString> {
        bool ok = false;
        const QString answer = w.prompter().inputText(caption, {}, preset, &ok);
        if (!ok)
            return std::nullopt;
        return answer;
    };
    // The dialog works on the caller's stations through a pointer. It is taken back after exec
    // because the dialog object stays in the hub while the stations belong to the caller.
    services.editStations = [&w](adata &stations) {
        StationLocationsDialog &d = w.dialogs().get<StationLocationsDialog>();
        d.setStations(&stations);
        d.exec();
        d.setStations(nullptr);
    };
    services.error = [&w](const QString &text) { w.prompter().error(text); };

    // The callbacks are moved into this request, so services holds nothing useful afterwards.
    LineSettingsWindow &window = w.dialogs().get<LineSettingsWindow>(std::move(services));
    MainWindowCommands &commands = w.commands();
    commands.parts().lineLayout = &window.dialog();
    w.views().menus->wire("Setsurveylines1", [&w, &commands] {
        const Expected<void> done = commands.lineStore().SetSurveyLines();
        if (!done)
            w.prompter().error(QCoreApplication::translate("kestrane::TMainForm",
                                                           done.error().message.c_str()));
    });
}

} // namespace kestrane
