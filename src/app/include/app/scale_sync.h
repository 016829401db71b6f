#pragma once
// Keeping the main window's charts and other plot windows aligned: zooms passed between the data
// graph, the visible section and the polygon chart ("Synchronized zoom"), the X:Z = 1:1 scale of
// the three section charts, the polygon chart's wheel zoom and zoom button, other windows matched
// to the visible section's scales, and the imported-section windows the main window keeps.

#include <QString>

#include <vector>

#include "charts/plot/scale_match.h"

namespace kestrane {

class ImportedSectionWindow;
class TMainForm;
struct MainWindowViews;

namespace plot {
class Chart;
} // namespace plot

// The visible section chart: the first of the block section, the contour section and the
// polygon chart that is not hidden; null when none is.
plot::Chart *VisibleSectionChart(const MainWindowViews &views);

// `other`'s window resized until its axes have the visible section's scales (samescale), or its
// bottom axis only (samescalex). Nothing without a visible section.
SameScaleSteps SameScaleAsSection(const MainWindowViews &views, plot::Chart &other);
SameScaleSteps SameScaleXAsSection(const MainWindowViews &views, plot::Chart &other);

// A new imported-section window over the main window, captioned `caption`; its Ctrl + mouse-up
// matches the visible section and it follows the block section's cursor cell. The caller fills
// its chart and outline and shows it.
ImportedSectionWindow *NewImportedSection(TMainForm &w, const QString &caption);
// The imported-section windows still open, oldest first.
std::vector<ImportedSectionWindow *> ImportedSections(TMainForm &w);
// Closes and frees every imported-section window (those the user closed are gone already).
void RemoveImportedSections(TMainForm &w);

// "X:Z=1:1 scale", the synchronised zooms, the polygon chart's wheel zoom and its zoom button
// "abcToolbarButton7" in the polygon tool window. After the polygon mode is wired.
void WireScaleSync(TMainForm &w);

} // namespace kestrane
