#pragma once
// The program's settings in the settings file: section "common" of the main window, the sections
// of the online services and of the recent-files list, and the names of the sections the chart
// components keep (their contents are the charts' business).
//
// Every reader or writer opens the file, handles its keys and closes it (an IniFile on the stack
// and save()), so a later reader sees what an earlier writer wrote in the same run.

#include <string>
#include <string_view>
#include <vector>

#include "app/core/settings_file.h"
#include "engine/inversion_settings.h"
#include "numerics/ini_file.h"

namespace kestrane {

inline constexpr std::string_view kCommonSection = "common";

// The addresses of the authors' two servers, fixed when the program is built: the first (HTTP)
// is the default of "server", the second (HTTPS) the other choice of the "Server" menu.
std::string DefaultServerAddress();
std::string SecondServerAddress();

// Section "common": the main window's own fields, each with its value at creation. The section
// also carries the inversion settings (minRMS … FlatnessRatio, msolver), which are the window
// state's InversionSettings: the readers and writers take both values.
struct CommonSettings {
    std::string LastPath; // "LastPath": the last file chosen in the open dialog
    int LanguageIndex = 0; // "alang": 0 English, 1 Russian
    std::string MapServiceKey; // "apikey": an access key; none is built in, never log it
    std::string ScripterPath; // "spath": the Surfer Scripter program
    std::string baseurl = DefaultServerAddress(); // "server": base address of the online services
    int FilterIndex = 1; // the open dialog's filter: 1 data and project files, 2 Geosoft
    int DataType = 0;
    int DataPlotType = 0;
    int graphicstype = 0;
    int ModelType = 0; // 0 contour section, 1 block section
    int ParameterType = 0;
    bool operator==(const CommonSettings &) const = default;
};

// The defaults with the deployment's map-service key (KESTRANE_MAP_SERVICE_KEY), if it has one.
CommonSettings DefaultCommonSettings(const EnvLookup &env);

// Keys of section "common" in the order they are written.
const std::vector<std::string_view> &CommonSettingsKeys();

// Reads every key of section "common" into the window's settings and the inversion settings; a
// key that is missing or does not convert keeps the value held, and so does an integer outside
// the values its setting takes (IterNumb 1 to kMaxIterNumb, alang 0 or 1 ...) and a float that
// is not a finite number.
void ReadCommonSettings(const IniFile &ini, CommonSettings &s, InversionSettings &inversion);
// Only "alang", which the start-up reads before anything else.
int ReadLanguageIndex(const IniFile &ini, int current = 0);
// The parameter limits of a start: density into [-8, 8], susceptibility into [-10000, 10000];
// a pair whose lower limit is not below its upper one takes the default pair. Values entered
// during a run are used unclamped and written back as they are.
void ClampParameterLimits(InversionSettings &s);
// Writes every key of section "common" in the order of CommonSettingsKeys().
void WriteCommonSettings(IniFile &ini, const CommonSettings &s, const InversionSettings &inversion);

// Section "news": the online news.
inline constexpr std::string_view kNewsSection = "news";
struct NewsSettings {
    bool show = true; // "show": fetch and show the news at start
    int date1 = 0; // "date1": day count of the last fetch, year·365 + month·30 + day
    int number = 0; // "number": number of the last news text shown

    bool operator==(const NewsSettings &) const = default;
};
NewsSettings ReadNewsSettings(const IniFile &ini);
void WriteNewsSettings(IniFile &ini, const NewsSettings &s);
// "show" alone: the main window's NewsEnabled.
bool ReadNewsFlag(const IniFile &ini);
void WriteNewsFlag(IniFile &ini, bool NewsEnabled);

// Section "messaging": the sender of a message to the authors.
inline constexpr std::string_view kMessagingSection = "messaging";
struct MessagingSettings {
    std::string name; // "ed1"
    std::string company; // "ed2"
    std::string email = "@"; // "ed3"

    bool operator==(const MessagingSettings &) const = default;
};
MessagingSettings ReadMessagingSettings(const IniFile &ini);
void WriteMessagingSettings(IniFile &ini, const MessagingSettings &s);

// The recent-files list: section "FileOpen" for the first list of the program, "FileOpen2",
// "FileOpen3" … for later ones; keys "1" (the most recent) to the list's length, each a full file
// name or empty.
inline constexpr int kRecentFilesCount = 5;
std::string RecentFilesSection(int instance); // instance from 1
std::string RecentFilesKey(int position); // position from 1

// Sections of the chart components: a settings name, "_" and a suffix; the block section's
// settings name is its section name.
inline constexpr std::string_view kBlockSectionSettings = "\\Software\\Kestrane\\ModelSection";
inline constexpr std::string_view kDataGraphColorBarSettings = "Kestrane_ps"; // "_colorbar"
inline constexpr std::string_view kModelPaletteTextsSettings = "Kestrane_allaxises"; // "_difparams"
inline constexpr std::string_view kModelAxesSettings = "ms_axi"; // "_axes"
inline constexpr std::string_view kStationSeriesSettings = "Kestrane_stser"; // "_serie"
inline constexpr std::string_view kElectrodeSeriesSettings = "Kestrane_elec"; // "_serie"
inline constexpr std::string_view kGridSeriesSettings = "Kestrane_mgrdser"; // "_serie"
inline constexpr std::string_view kImportedSeriesSettings = "Kestrane_impser"; // "_serie"
std::string ChartSectionName(std::string_view settingsName, std::string_view suffix);
// Every chart section the main window reads or writes.
std::vector<std::string> ChartSections();

} // namespace kestrane
