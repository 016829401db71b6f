#pragma once
// A priori boundaries: polylines drawn on the model section where geological boundaries are
// known, which the mesh inversion does not smooth across while the boundary mode is on. "Set
// boundaries" shows the boundary tool window "abcToolWindow1" with the mode switch, "Add new
// boundary", "Remove all  boundaries", and saving and loading ".bnd" files. A boundary is drawn
// by clicks on the visible section (a right click adds the last node and ends it); on the contour
// section Ctrl+click offers the traced isoline as the boundary. Outside the mode Ctrl+click on
// the contour section copies the traced isoline to the clipboard.
//
// The boundaries and the rubber line (`isoseries`) are series of the section chart that shows
// them; the window keeps their addresses (MainWindowData).

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "numerics/arrays.h"

class QAction;
class QToolBar;

namespace kestrane {

class TMainForm;

namespace plot {
class Chart;
class LineSeries;
struct ChartMouseEvent;
} // namespace plot

// The look of a new boundary: 1 x 1 markers at the nodes, black, active, outside the automatic
// axis ranges.
void SetDefaultBoundaryLook(plot::LineSeries &series);

// The boundaries the inversion takes: the (x, z) nodes of every series of two nodes or more, in
// order.
std::vector<arofcomplexM> BoundaryPoints(const std::vector<plot::LineSeries *> &boundaries);

// The clipboard text of a traced isoline: per point x, -(z + offset), the level and, when plan
// points are given (one per point), plan X and Y; TAB between, CR LF after each line.
QString IsolineClipboardText(const arofcomplexM &points, const arofcomplexM &plan, double level,
                             double offset);

class BoundaryMode : public QObject
{
    Q_OBJECT

public:
    explicit BoundaryMode(TMainForm &w);

    QToolBar *toolWindow = nullptr; // "abcToolWindow1"
    QAction *modeButton = nullptr;   // "abcToolbarButton2": checked while the mode is on
    QAction *addButton = nullptr;    // "abcToolbarButton3": checked while a boundary is drawn
    QAction *removeButton = nullptr; // "abcToolbarButton4"
    QAction *saveButton = nullptr;   // "abcToolbarButton5"
    QAction *loadButton = nullptr;   // "abcToolbarButton6"
    // The isoline traced by Ctrl+click on the contour section while it is shown; null otherwise.
    plot::LineSeries *isotrace = nullptr;

    // The file dialogs (empty: cancelled); tests replace them.
    std::function<QString()> chooseSaveFile;
    std::function<QString()> chooseOpenFile;
    // After a boundary being drawn was ended (its series is the last boundary).
    std::function<void()> onBoundaryEnded;

    void Setboundaries1Click(); // "Set boundaries"
    void toggleMode();          // the mode switch
    // Starts a boundary, or ends the one being drawn.
    void addNewBoundary();
    void removeAllBoundaries();
    void saveBoundaries();
    void loadBoundaries();
    // In the mode: the boundaries and the rubber line on the visible section chart.
    void ShowBoundaries();
    // The polygonal or layered mode leaves the boundary mode (the boundaries stay as they are).
    void leaveMode();

    // The visible model section: the block section, or the contour section.
    plot::Chart &visibleSection() const;
    bool drawing() const;

private:
    void setDrawing(bool on);
    void syncBlockSection();
    void contourPressed(plot::ChartMouseEvent *e);
    void contourMoved();
    void blockClicked(double x, double z, bool rightButton);
    void rubberTo(double x, double z);
    // The traced isoline shown on the contour section; false (nothing shown) for fewer than two
    // points.
    bool showTrace(const arofcomplexM &line, double level);
    void freeTrace();
    void copyIsoline(const arofcomplexM &line, double level);
    void removeSeries(plot::LineSeries *s);
    void placeOn(plot::Chart &chart, plot::LineSeries *s);

    TMainForm &m_w;
};

BoundaryMode &boundaryMode(TMainForm &w);
// Called once when the main window has made its commands.
void WireBoundaries(TMainForm &w);
// The polygonal and the layered mode leave the boundary mode.
void LeaveBoundaryMode(TMainForm &w);

} // namespace kestrane
