/*
 * Stores axis and series settings as text in an ini file and reads them back. Sections are the
 * caller's name plus a suffix, so "main" gives "main_axes" and "main_serie". Axes have one key per
 * side, while a series is keyed by its type name, so series of one type saved under the same name
 * share an entry.
 */
#include "charts/plot/chart_settings.h"

#include <array>
#include <string>
#include <utility>

#include "charts/settings_text.h"

namespace kestrane {

namespace {

constexpr std::array<std::pair<plot::AxisSide, std::string_view>, 4> kAxisKeys = {{
    {plot::AxisSide::Left, "left"},
    {plot::AxisSide::Right, "right"},
    {plot::AxisSide::Top, "top"},
    {plot::AxisSide::Bottom, "bottom"},
}};

std::string sectionOf(std::string_view name, std::string_view suffix)
{
    return std::string(name) + "_" + std::string(suffix);
}

std::string seriesKey(const plot::Series &series)
{
    return "ser_" + series.typeName().toStdString();
}

} // namespace

void SaveAxes(IniFile &ini, const plot::ChartData &chart, std::string_view name)
{
    const std::string section = sectionOf(name, "axes");
    for (const auto &[side, key] : kAxisKeys)
        ini.writeString(section, key, AxisToStr(chart.axis(side)).toStdString());
}

void LoadAxes(const IniFile &ini, plot::ChartData &chart, std::string_view name)
{
    const std::string section = sectionOf(name, "axes");
    for (const auto &[side, key] : kAxisKeys) {
        plot::Axis &axis = chart.axis(side);
        // A text that stops at a bad item keeps what it applied before it; nothing to report.
        (void)StrToAxis(axis, QString::fromStdString(ini.readString(section, key)), false);
        // Comes after the text is applied, so a loaded axis ends up automatic whatever its text
        // says.
        axis.setAutomatic(true);
    }
}

void SaveSeriesSettings(IniFile &ini, std::string_view name, const plot::Series &series)
{
    ini.writeString(sectionOf(name, "serie"), seriesKey(series), SeriesToStr(&series).toStdString());
}

// An empty text leaves the series as it is, whereas LoadAxes passes its text on even when empty.
void LoadSeriesSettings(const IniFile &ini, std::string_view name, plot::Series &series)
{
    const std::string text = ini.readString(sectionOf(name, "serie"), seriesKey(series));
    if (!text.empty())
        (void)StrToSeries(&series, QString::fromStdString(text));
}

} // namespace kestrane
