#pragma once
// Chart settings in the settings file: the four axes of a chart in section <name>_axes, keys
// "left", "right", "top" and "bottom", each an axis settings text.

#include <string_view>

#include "charts/plot/chart_data.h"
#include "numerics/ini_file.h"

namespace kestrane {

void SaveAxes(IniFile &ini, const plot::ChartData &chart, std::string_view name);
// Applies the stored texts (a missing key changes nothing) without placement, then sets each
// axis to automatic range.
void LoadAxes(const IniFile &ini, plot::ChartData &chart, std::string_view name);

} // namespace kestrane
