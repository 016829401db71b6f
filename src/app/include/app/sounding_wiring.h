#pragma once
// The sounding engines of the layered mode joined to the main window: the line switch makes the
// active line's VES and MT stations the engines' current ones and prepares the VES stations; the
// sounding readers ask the "Stations positions" dialog through ModalStationPositions.

#include <QStringList>

#include <functional>

#include "interp/sounding_services.h"
#include "soundings/ves_engine.h"

namespace kestrane {

class TMainForm;
class StationPositionsWindow;
class LayeredSoundings;
class SoundingPlotWindow;

// "Stations positions" shown modally over the stations; its rows are read back whether it was
// closed with OK or not, as the dialog has no other way out.
class ModalStationPositions final : public StationPositionsDialog
{
public:
    explicit ModalStationPositions(StationPositionsWindow &dialog) : m_dialog(dialog) { }
    std::vector<Answer> confirm(const std::vector<Row> &rows) override;

private:
    StationPositionsWindow &m_dialog;
};

// The window's engines (made by WireSoundingEngines).
LayeredSoundings &soundingEngines(TMainForm &w);
// Its plot windows: "SRT plot", "TDEM plot", "VES plot", "MT plot".
SoundingPlotWindow *soundingPlot(TMainForm &w, SoundingPlot plot);

// The open dialog of the sounding load commands (given the filter and whether several files may
// be chosen, the chosen files); tests replace it.
void SetSoundingFileChooser(TMainForm &w, std::function<QStringList(const QString &filter, bool several)> choose);

// Called once when the main window has made its commands.
void WireSoundingEngines(TMainForm &w);

} // namespace kestrane
