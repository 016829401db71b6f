#pragma once
// The sounding dataset commands of the main window without a window: loading the active line's
// TEM soundings and setting the weight of each dataset in the joint inversion. The open dialog,
// the input dialog, the messages and the projection and station dialogs come injected.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "numerics/expected.h"

namespace kestrane {

struct MainWindowState;
class SoundingEngines;
class DataProjection;
class StationPositionsDialog;
class SrtQuestions;

enum class SoundingDataset { Srt, Tdem, Ves, Mt };

// The open dialog's filter of "Load TDEM data" (the Qt form).
inline constexpr const char *kTemFilesFilter = "Tolmarin/USF files (*.tdf *.usf)";
// The open dialogs of the other load commands.
inline constexpr const char *kSrtFilesFilter = "SRT files (*.st *.vs *.txt);;All files (*)";
inline constexpr const char *kSoundingFilesFilter = "All files (*)";

struct SoundingCommandHooks {
    // The open dialog: the chosen files in order (several when `several`), none on Cancel.
    std::function<std::vector<std::string>(const std::string &filter, bool several)> chooseFiles;
    // An input dialog with a caption (untranslated), an empty prompt and the default text;
    // nullopt on Cancel.
    std::function<std::optional<std::string>(const std::string &caption, const std::string &defaultText)> inputText;
    std::function<void(const Error &)> error;
    // What a reader warns of while it reads on (stations far off the line, soundings left out);
    // unset: told as errors.
    std::function<void(const Error &)> warning;
    // What a load that succeeded could not take from its file (lines left out, values cut);
    // not given: told as an error.
    std::function<void(const Error &)> inform;
    SoundingEngines *engines = nullptr;           // the TEM data and the "TDEM plot"
    DataProjection *projection = nullptr;         // null: stations keep their file positions
    StationPositionsDialog *stations = nullptr;   // "Stations positions"; required for a load
    SrtQuestions *srtQuestions = nullptr;         // the SRT reader's questions; required for it
};

class SoundingDatasetCommands
{
public:
    SoundingDatasetCommands(MainWindowState &state, SoundingCommandHooks hooks);

    // "Load TDEM data": a TDF file (one) or USF files (every one chosen) read into the active
    // line, the import finished, the line's flags and the engines' data set and the plot shown.
    // Nothing while no data are loaded; files that give no soundings leave the line as it was.
    void LoadTDEMdata();
    // "Load SRT data": a "vs" gather file converted, any other read as SRT text, into the active
    // line; `srtloaded` follows the line's flag (also on Cancel) and the plot opens when set.
    void LoadSRTdata();
    // "Load VES data" and "Load MT data": the file read into the active line's stations; the
    // plot opens when the line has stations.
    void LoadVESdata();
    void LoadMTdata();
    // "Set weight of …": a number typed replaces the weight; Cancel or a word keeps it.
    void SetWeight(SoundingDataset dataset);

    static const char *weightCaption(SoundingDataset dataset);
    double &weight(SoundingDataset dataset);

private:
    void report(const Error &error) const;
    void warn(const Error &warning) const;
    void tell(const std::vector<Error> &notes) const;

    MainWindowState &m_state;
    SoundingCommandHooks m_hooks;
};

} // namespace kestrane
