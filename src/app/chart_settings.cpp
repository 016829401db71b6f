/*
 * Saves a chart's four axes as text in an ini section derived from the chart's name, and restores
 * them through the same table of sides and keys.
 */
#include "app/chart_settings.h"

#include <array>
#include <utility>

#include "app/core/settings.h"
#include "charts/settings_text.h"

namespace kestrane {

namespace {

// Stored files depend on these keys: after renaming one, axes saved under the old key are no
// longer found.
constexpr std::array<std::pair<plot::AxisSide, std::string_view>, 4> kAxisKeys = {{
    {plot::AxisSide::Left, "left"},
    {plot::AxisSide::Right, "right"},
    {plot::AxisSide::Top, "top"},
    {plot::AxisSide::Bottom, "bottom"},
}};

} // namespace

void SaveAxes(IniFile &ini, const plot::ChartData &chart, std::string_view name)
{
    const std::string section = ChartSectionName(name, "axes");
    for (const auto &[side, key] : kAxisKeys)
        ini.writeString(section, key, AxisToStr(chart.axis(side)).toStdString());
}

void LoadAxes(const IniFile &ini, plot::ChartData &chart, std::string_view name)
{
    const std::string section = ChartSectionName(name, "axes");
    for (const auto &[side, key] : kAxisKeys) {
        plot::Axis &axis = chart.axis(side);
        // A text that stops at a bad item keeps what it applied before it; nothing to report.
        (void)StrToAxis(axis, QString::fromStdString(ini.readString(section, key)), false);
        // Set after the text is applied, so the axis ends up automatic whatever the text said.
        axis.setAutomatic(true);
    }
}

} // namespace kestrane
