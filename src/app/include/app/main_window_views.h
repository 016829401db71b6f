#pragma once
// What the main window's helpers reach of it, without the window itself: its components (the
// views) and the data the window keeps beside the program state and the settings. The window owns
// both and hands its helpers narrow references.

#include <QString>

#include <array>
#include <memory>
#include <vector>

#include "numerics/arrays.h"

class QMainWindow;
class QSplitter;

namespace kestrane {

class DataGraphs;
class MainMenus;
class MainStatusBar;
class SectionPresentation;
class TPolygonChart;
class TPseudoSection2d;
class TTModelSection2d;

namespace plot {
class ImageItem;
class LineSeries;
class PointSeries;
} // namespace plot

// The window's components. Each keeps its designer name as its objectName where tests or the
// settings file need it (given here in quotes).
struct MainWindowViews {
    QMainWindow *window = nullptr;          // parent of the dialogs; carries the caption
    QSplitter *split = nullptr;             // "abcBiSplit1": the data graph above the section
    TPseudoSection2d *dataGraph = nullptr;  // "PseudoSection2d1"
    plot::LineSeries *observedGravity = nullptr;      // "Series1"
    plot::LineSeries *calculatedGravity = nullptr;    // "Series2"
    plot::LineSeries *observedMagnetics = nullptr;    // "Series3"
    plot::LineSeries *calculatedMagnetics = nullptr;  // "lnsrsSeries4"
    plot::LineSeries *horizontalDerivative = nullptr; // "Series4"
    plot::LineSeries *verticalDerivative = nullptr;   // "Series5"
    TTModelSection2d *blockSection = nullptr;  // "TModelSection2d1": blocks, smooth, the mesh
    TPseudoSection2d *contourSection = nullptr; // "PseudoSection2d3": the section as contours
    TPolygonChart *polygonChart = nullptr;      // "PolygonChart1": the polygon model, hidden
                                                // until the polygonal view shows it
    plot::PointSeries *stationPoints = nullptr; // the observation points on the block section
    MainStatusBar *statusBar = nullptr;         // "StatusBar1"
    MainMenus *menus = nullptr;                 // the main menu, the tool bar, the popup menus
    DataGraphs *graphs = nullptr;               // the data graph's curves and mouse handling
    SectionPresentation *sections = nullptr;    // section types, palettes and ranges per method
};

// The layers table that project files carry: nine values per layer and the boundary subnodes.
struct LayerStructure {
    std::vector<std::array<double, 9>> layers;
    int subnodes = 0;
};

// What the window keeps beside the program state and the settings of section "common".
struct MainWindowData {
    bool NewsEnabled = true; // "Show news"
    int smoothpasses = 3;
    LayerStructure layerstructure;
    std::vector<QString> prjinfo;
    double polybackground = 0.0;
    std::array<QString, 4> palettetexts; // per method, then their start-up copies
    std::array<int, 2> reservedints {8, 4};
    arofintM redramp, blueramp; // white to red and white to blue, 101 colours each
    // The rubber line of a boundary being drawn: a series of the section chart that shows the
    // boundaries (the block section at first).
    plot::LineSeries *isoseries = nullptr;
    std::vector<plot::LineSeries *> boundseries; // a priori boundaries on the section
    bool surveyready = false;
    bool boundmode = false;
    // The polygon chart's background picture and its two corners (the chart owns both); made by
    // the first polygon view, freed when new data are loaded.
    plot::ImageItem *bgimagetool = nullptr;
    plot::PointSeries *bgcornerseries = nullptr;

    MainWindowData();
    ~MainWindowData();
    MainWindowData(const MainWindowData &) = delete;
    MainWindowData &operator=(const MainWindowData &) = delete;
};

} // namespace kestrane
