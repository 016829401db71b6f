#pragma once
// Chart settings in the settings file, under the owner's name:
// - the four axes in section <name>_axes, keys "left", "right", "top" and "bottom", each an axis
//   settings text;
// - a series in section <name>_serie, key "ser_" + the series' type name, the series settings
//   text.

#include <string_view>

#include "charts/plot/chart_data.h"
#include "numerics/ini_file.h"

namespace kestrane {

void SaveAxes(IniFile &ini, const plot::ChartData &chart, std::string_view name);
// Applies the stored texts without placement (a missing key reads as an empty text, which
// changes nothing), then sets each axis to automatic range.
void LoadAxes(const IniFile &ini, plot::ChartData &chart, std::string_view name);

void SaveSeriesSettings(IniFile &ini, std::string_view name, const plot::Series &series);
// A stored text of another series kind is not applied.
void LoadSeriesSettings(const IniFile &ini, std::string_view name, plot::Series &series);

} // namespace kestrane
