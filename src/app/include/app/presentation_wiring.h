#pragma once
// The main window's steps for its data graph and model sections: creation, the chart settings
// read at start and written at close, and the event wiring of the data graph.

#include <QWidget>

#include <functional>
#include <initializer_list>

#include "numerics/ini_file.h"

namespace kestrane {

class MainMenus;
class Prompter;
struct CommonSettings;
struct MainWindowData;
struct MainWindowState;
struct MainWindowViews;

// What the presentation steps work on: the program state, the settings of section "common", the
// window's data and views (the presentation objects are put into the views) and its prompter.
struct PresentationContext {
    MainWindowState &state;
    CommonSettings &common;
    MainWindowData &data;
    MainWindowViews &views;
    Prompter &prompter;
    QWidget &window; // parent of the presentation objects
};

// A pane that shows one of the section charts put into it at a time.
QWidget *MakeSectionPane(QWidget *parent);
void AddToSectionPane(QWidget *pane, std::initializer_list<QWidget *> charts);

// Creates the window's DataGraphs and SectionPresentation (into w.views) and sets up the contour section as the
// window wants it (depth shown positive, grid points hidden, 30 levels without isolines).
// relayoutSplit re-applies the split pane's shares after the graph layout turned it.
void CreatePresentation(const PresentationContext &w, std::function<void()> relayoutSplit);
// InitCharts' part: default palettes, the palette texts per method and from the settings file,
// the contour section's axes, the series settings, the axes reset.
void InitPresentationCharts(const PresentationContext &w, const IniFile &ini);
// Settings read at creation: the block section's display settings and the data graph's colour
// bar.
void LoadPresentationSettings(const PresentationContext &w, const IniFile &ini);
// The graph's event wiring for the window's plot type and the active method's palette text.
void SetPlotEvents(const PresentationContext &w);
// After the active line, its points or its model changed: the curves and the section again.
void RefreshPresentation(const PresentationContext &w);
// The active method becomes `method` (kGravity, kMagnetics): the outgoing method keeps its
// palette and range, the incoming one's are applied, then everything is drawn again.
void SwitchMethod(const PresentationContext &w, int method);
// Settings written at close (the active method's palette stored first).
void SavePresentationSettings(const PresentationContext &w, IniFile &ini);

} // namespace kestrane
