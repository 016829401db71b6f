#include "app/core/settings.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace kestrane {

namespace {

// One key of a section and the field it fills; a table's order is the write order. A table names
// only the field types its record has, so no access path exists for a type the record lacks.
template<typename S, typename... T> struct Key {
    std::string_view name;
    std::variant<T S::*...> field;
};

// Typed access chosen by the field's type.
std::string readValue(const IniFile &ini, std::string_view sec, std::string_view key,
                      const std::string &def)
{
    return ini.readString(sec, key, def);
}
int readValue(const IniFile &ini, std::string_view sec, std::string_view key, int def)
{
    return ini.readInteger(sec, key, def);
}
bool readValue(const IniFile &ini, std::string_view sec, std::string_view key, bool def)
{
    return ini.readBool(sec, key, def);
}
double readValue(const IniFile &ini, std::string_view sec, std::string_view key, double def)
{
    return ini.readFloat(sec, key, def);
}
void writeValue(IniFile &ini, std::string_view sec, std::string_view key, const std::string &v)
{
    ini.writeString(sec, key, v);
}
void writeValue(IniFile &ini, std::string_view sec, std::string_view key, int v)
{
    ini.writeInteger(sec, key, v);
}
void writeValue(IniFile &ini, std::string_view sec, std::string_view key, bool v)
{
    ini.writeBool(sec, key, v);
}
void writeValue(IniFile &ini, std::string_view sec, std::string_view key, double v)
{
    ini.writeFloat(sec, key, v);
}

// The integers of the settings file that something counts with or chooses by, and the values
// each may take. A value outside reads as the key's default: a hand-edited "IterNumb" of two
// thousand million would overflow the inversion's step count. Keys that only store a choice
// the program makes again at start still get a bound, so no stored integer reaches code
// unchecked.
struct IntRange {
    std::string_view key;
    int low, high;
};

const IntRange kIntRanges[] = {
    {"alang", 0, 1},
    {"msolver", 0, 1},
    {"FilterIndex", 1, 2},
    // Stored kinds the program keeps for the file's sake and does not count with.
    {"DataType", 0, 255},
    {"graphicstype", 0, 255},
    {"ParameterType", 0, 255},
    {"DataPlotType", 0, 1},
    {"ModelType", 0, 1},
    {"IterNumb", 1, kMaxIterNumb},
    {"InversionStyle", 0, 4},
    // Day count year * 365 + month * 30 + day and the news number.
    {"date1", 0, 10'000'000},
    {"number", 0, 1'000'000'000},
};

const IntRange *intRange(std::string_view key)
{
    for (const IntRange &r : kIntRanges)
        if (r.key == key)
            return &r;
    return nullptr;
}

// Typed access with the checks of the settings file: an integer outside its range and a float
// that is not a finite number read as the default.
template<typename T>
T readChecked(const IniFile &ini, std::string_view sec, std::string_view key, const T &def)
{
    const T v = readValue(ini, sec, key, def);
    if constexpr (std::is_same_v<T, int>) {
        if (const IntRange *r = intRange(key); r && (v < r->low || v > r->high))
            return def;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!std::isfinite(v))
            return def;
    }
    return v;
}

template<typename S, typename... T, std::size_t N>
void readKeys(const IniFile &ini, std::string_view section, const Key<S, T...> (&keys)[N], S &s)
{
    for (const Key<S, T...> &k : keys)
        std::visit([&](auto f) { s.*f = readChecked(ini, section, k.name, s.*f); }, k.field);
}

template<typename S, typename... T, std::size_t N>
void writeKeys(IniFile &ini, std::string_view section, const Key<S, T...> (&keys)[N],
               const S &s)
{
    for (const Key<S, T...> &k : keys)
        std::visit([&](auto f) { writeValue(ini, section, k.name, s.*f); }, k.field);
}

// Section "common" holds the window's own values and the inversion settings, in one key order.
struct CommonKey {
    std::string_view name;
    std::variant<std::string CommonSettings::*, int CommonSettings::*, bool CommonSettings::*,
                 double CommonSettings::*, int InversionSettings::*, bool InversionSettings::*,
                 double InversionSettings::*>
        field;
};

// The field a key names, in whichever of the two values holds it.
template<typename C, typename I> struct CommonTarget {
    C &common;
    I &inversion;
    template<typename T> auto &operator()(T CommonSettings::*f) const { return common.*f; }
    template<typename T> auto &operator()(T InversionSettings::*f) const { return inversion.*f; }
};

const CommonKey kCommonKeys[] = {
    {"LastPath", &CommonSettings::LastPath},
    {"alang", &CommonSettings::LanguageIndex},
    {"msolver", &InversionSettings::msolver},
    {"apikey", &CommonSettings::MapServiceKey},
    {"spath", &CommonSettings::ScripterPath},
    {"server", &CommonSettings::baseurl},
    {"FilterIndex", &CommonSettings::FilterIndex},
    {"DataType", &CommonSettings::DataType},
    {"DataPlotType", &CommonSettings::DataPlotType},
    {"graphicstype", &CommonSettings::graphicstype},
    {"ModelType", &CommonSettings::ModelType},
    {"ParameterType", &CommonSettings::ParameterType},
    {"minRMS", &InversionSettings::minRMS},
    {"useRms", &InversionSettings::useRms},
    {"RMSred", &InversionSettings::RMSred},
    {"UseRMSred", &InversionSettings::UseRMSred},
    {"IterNumb", &InversionSettings::IterNumb},
    {"UseIterNumb", &InversionSettings::UseIterNumb},
    {"minres0", &InversionSettings::minres0},
    {"maxres0", &InversionSettings::maxres0},
    {"minres1", &InversionSettings::minres1},
    {"maxres1", &InversionSettings::maxres1},
    {"robustweights", &InversionSettings::robustweights},
    {"startmodelasapriory", &InversionSettings::startmodelasapriory},
    {"correct", &InversionSettings::correct},
    {"InversionStyle", &InversionSettings::InversionStyle},
    {"SecondaryPotential", &InversionSettings::SecondaryPotential},
    {"DampingFac", &InversionSettings::DampingFac},
    {"es", &InversionSettings::es},
    {"alfa", &InversionSettings::alfa},
    {"FlatnessRatio", &InversionSettings::FlatnessRatio},
};

const Key<NewsSettings, bool, int> kNewsKeys[] = {
    {"show", &NewsSettings::show},
    {"date1", &NewsSettings::date1},
    {"number", &NewsSettings::number},
};

const Key<MessagingSettings, std::string> kMessagingKeys[] = {
    {"ed1", &MessagingSettings::name},
    {"ed2", &MessagingSettings::company},
    {"ed3", &MessagingSettings::email},
};

} // namespace

std::string DefaultServerAddress()
{
    return KESTRANE_SERVER_URL;
}

std::string SecondServerAddress()
{
    return KESTRANE_SERVER2_URL;
}

CommonSettings DefaultCommonSettings(const EnvLookup &env)
{
    CommonSettings s;
    if (const auto key = env("KESTRANE_MAP_SERVICE_KEY"))
        s.MapServiceKey = *key;
    return s;
}

const std::vector<std::string_view> &CommonSettingsKeys()
{
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> k;
        for (const auto &c : kCommonKeys)
            k.push_back(c.name);
        return k;
    }();
    return keys;
}

void ReadCommonSettings(const IniFile &ini, CommonSettings &s, InversionSettings &inversion)
{
    const CommonTarget<CommonSettings, InversionSettings> target{s, inversion};
    for (const CommonKey &k : kCommonKeys)
        std::visit(
            [&](auto f) {
                auto &field = target(f);
                field = readChecked(ini, kCommonSection, k.name, field);
            },
            k.field);
}

int ReadLanguageIndex(const IniFile &ini, int current)
{
    return readChecked(ini, kCommonSection, "alang", current);
}

void ClampParameterLimits(InversionSettings &s)
{
    const auto clamp = [](double v, double low, double high) {
        return std::min(std::max(v, low), high);
    };
    s.minres0 = clamp(s.minres0, -8, 8);
    s.maxres0 = clamp(s.maxres0, -8, 8);
    s.minres1 = clamp(s.minres1, -10000, 10000);
    s.maxres1 = clamp(s.maxres1, -10000, 10000);
    // A lower limit not below its upper limit leaves no value to invert for: both take their
    // defaults.
    const InversionSettings defaults;
    if (!(s.minres0 < s.maxres0)) {
        s.minres0 = defaults.minres0;
        s.maxres0 = defaults.maxres0;
    }
    if (!(s.minres1 < s.maxres1)) {
        s.minres1 = defaults.minres1;
        s.maxres1 = defaults.maxres1;
    }
}

void WriteCommonSettings(IniFile &ini, const CommonSettings &s, const InversionSettings &inversion)
{
    const CommonTarget<const CommonSettings, const InversionSettings> target{s, inversion};
    for (const CommonKey &k : kCommonKeys)
        std::visit([&](auto f) { writeValue(ini, kCommonSection, k.name, target(f)); }, k.field);
}

NewsSettings ReadNewsSettings(const IniFile &ini)
{
    NewsSettings s;
    readKeys(ini, kNewsSection, kNewsKeys, s);
    return s;
}

void WriteNewsSettings(IniFile &ini, const NewsSettings &s)
{
    writeKeys(ini, kNewsSection, kNewsKeys, s);
}

bool ReadNewsFlag(const IniFile &ini)
{
    return ReadNewsSettings(ini).show;
}

void WriteNewsFlag(IniFile &ini, bool NewsEnabled)
{
    ini.writeBool(kNewsSection, "show", NewsEnabled);
}

MessagingSettings ReadMessagingSettings(const IniFile &ini)
{
    MessagingSettings s;
    readKeys(ini, kMessagingSection, kMessagingKeys, s);
    return s;
}

void WriteMessagingSettings(IniFile &ini, const MessagingSettings &s)
{
    writeKeys(ini, kMessagingSection, kMessagingKeys, s);
}

std::string RecentFilesSection(int instance)
{
    return instance <= 1 ? std::string("FileOpen") : "FileOpen" + std::to_string(instance);
}

std::string RecentFilesKey(int position)
{
    return std::to_string(position);
}

std::string ChartSectionName(std::string_view settingsName, std::string_view suffix)
{
    return std::string(settingsName) + "_" + std::string(suffix);
}

std::vector<std::string> ChartSections()
{
    return {
        std::string(kBlockSectionSettings),
        ChartSectionName(kDataGraphColorBarSettings, "colorbar"),
        ChartSectionName(kModelPaletteTextsSettings, "difparams"),
        ChartSectionName(kModelAxesSettings, "axes"),
        ChartSectionName(kStationSeriesSettings, "serie"),
        ChartSectionName(kElectrodeSeriesSettings, "serie"),
        ChartSectionName(kGridSeriesSettings, "serie"),
        ChartSectionName(kImportedSeriesSettings, "serie"),
    };
}

} // namespace kestrane
