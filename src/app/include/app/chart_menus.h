#pragma once
// The main window's charts (the data graph and the model sections) show their settings-click
// menus and the axis hint in the interface language.

#include <initializer_list>

namespace kestrane {

namespace plot {
class Chart;
}

void WireChartMenus(std::initializer_list<plot::Chart *> charts, int languageIndex);

} // namespace kestrane
