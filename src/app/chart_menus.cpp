/*
 * Sets the given language index on each chart in the list, skipping null entries.
 */
#include "app/chart_menus.h"

#include "charts/plot/chart.h"

namespace kestrane {

void WireChartMenus(std::initializer_list<plot::Chart *> charts, int languageIndex)
{
    for (plot::Chart *c : charts) {
        if (c)
            c->LanguageIndex = languageIndex;
    }
}

} // namespace kestrane
