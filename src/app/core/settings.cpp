#include "app/core/settings.h"

#include <algorithm>
#include <variant>

namespace kestrane {

namespace {

// One key of section "common" and the field it fills; the table's order is the write order.
struct CommonKey {
    std::string_view name;
    std::variant<std::string CommonSettings::*, int CommonSettings::*, bool CommonSettings::*,
                 double CommonSettings::*>
        field;
};

const CommonKey kCommonKeys[] = {
    {"LastPath", &CommonSettings::LastPath},
    {"alang", &CommonSettings::LanguageIndex},
    {"msolver", &CommonSettings::msolver},
    {"apikey", &CommonSettings::MapServiceKey},
    {"spath", &CommonSettings::ScripterPath},
    {"server", &CommonSettings::baseurl},
    {"FilterIndex", &CommonSettings::FilterIndex},
    {"DataType", &CommonSettings::DataType},
    {"DataPlotType", &CommonSettings::DataPlotType},
    {"graphicstype", &CommonSettings::graphicstype},
    {"ModelType", &CommonSettings::ModelType},
    {"ParameterType", &CommonSettings::ParameterType},
    {"minRMS", &CommonSettings::minRMS},
    {"useRms", &CommonSettings::useRms},
    {"RMSred", &CommonSettings::RMSred},
    {"UseRMSred", &CommonSettings::UseRMSred},
    {"IterNumb", &CommonSettings::IterNumb},
    {"UseIterNumb", &CommonSettings::UseIterNumb},
    {"minres0", &CommonSettings::minres0},
    {"maxres0", &CommonSettings::maxres0},
    {"minres1", &CommonSettings::minres1},
    {"maxres1", &CommonSettings::maxres1},
    {"robustweights", &CommonSettings::robustweights},
    {"startmodelasapriory", &CommonSettings::startmodelasapriory},
    {"correct", &CommonSettings::correct},
    {"InversionStyle", &CommonSettings::InversionStyle},
    {"SecondaryPotential", &CommonSettings::SecondaryPotential},
    {"DampingFac", &CommonSettings::DampingFac},
    {"es", &CommonSettings::es},
    {"alfa", &CommonSettings::alfa},
    {"FlatnessRatio", &CommonSettings::FlatnessRatio},
};

template <typename... F> struct Overload : F... {
    using F::operator()...;
};
template <typename... F> Overload(F...) -> Overload<F...>;

} // namespace

std::string DefaultServerAddress() { return KESTRANE_SERVER_URL; }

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
        for (const CommonKey &c : kCommonKeys)
            k.push_back(c.name);
        return k;
    }();
    return keys;
}

void ReadCommonSettings(const IniFile &ini, CommonSettings &s)
{
    for (const CommonKey &c : kCommonKeys) {
        std::visit(Overload{
                       [&](std::string CommonSettings::*f) {
                           s.*f = ini.readString(kCommonSection, c.name, s.*f);
                       },
                       [&](int CommonSettings::*f) {
                           s.*f = ini.readInteger(kCommonSection, c.name, s.*f);
                       },
                       [&](bool CommonSettings::*f) {
                           s.*f = ini.readBool(kCommonSection, c.name, s.*f);
                       },
                       [&](double CommonSettings::*f) {
                           s.*f = ini.readFloat(kCommonSection, c.name, s.*f);
                       },
                   },
                   c.field);
    }
}

int ReadLanguageIndex(const IniFile &ini, int current)
{
    return ini.readInteger(kCommonSection, "alang", current);
}

void ClampParameterLimits(CommonSettings &s)
{
    const auto clamp = [](double v, double low, double high) { return std::min(std::max(v, low), high); };
    s.minres0 = clamp(s.minres0, -8, 8);
    s.maxres0 = clamp(s.maxres0, -8, 8);
    s.minres1 = clamp(s.minres1, -10000, 10000);
    s.maxres1 = clamp(s.maxres1, -10000, 10000);
}

void WriteCommonSettings(IniFile &ini, const CommonSettings &s)
{
    for (const CommonKey &c : kCommonKeys) {
        std::visit(Overload{
                       [&](std::string CommonSettings::*f) {
                           ini.writeString(kCommonSection, c.name, s.*f);
                       },
                       [&](int CommonSettings::*f) {
                           ini.writeInteger(kCommonSection, c.name, s.*f);
                       },
                       [&](bool CommonSettings::*f) {
                           ini.writeBool(kCommonSection, c.name, s.*f);
                       },
                       [&](double CommonSettings::*f) {
                           ini.writeFloat(kCommonSection, c.name, s.*f);
                       },
                   },
                   c.field);
    }
}

NewsSettings ReadNewsSettings(const IniFile &ini)
{
    NewsSettings s;
    s.show = ini.readBool(kNewsSection, "show", s.show);
    s.date1 = ini.readInteger(kNewsSection, "date1", s.date1);
    s.number = ini.readInteger(kNewsSection, "number", s.number);
    return s;
}

void WriteNewsSettings(IniFile &ini, const NewsSettings &s)
{
    ini.writeBool(kNewsSection, "show", s.show);
    ini.writeInteger(kNewsSection, "date1", s.date1);
    ini.writeInteger(kNewsSection, "number", s.number);
}

MessagingSettings ReadMessagingSettings(const IniFile &ini)
{
    MessagingSettings s;
    s.name = ini.readString(kMessagingSection, "ed1", s.name);
    s.company = ini.readString(kMessagingSection, "ed2", s.company);
    s.email = ini.readString(kMessagingSection, "ed3", s.email);
    return s;
}

void WriteMessagingSettings(IniFile &ini, const MessagingSettings &s)
{
    ini.writeString(kMessagingSection, "ed1", s.name);
    ini.writeString(kMessagingSection, "ed2", s.company);
    ini.writeString(kMessagingSection, "ed3", s.email);
}

std::string RecentFilesSection(int instance)
{
    return instance <= 1 ? std::string("FileOpen") : "FileOpen" + std::to_string(instance);
}

std::string RecentFilesKey(int position) { return std::to_string(position); }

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
