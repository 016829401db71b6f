#pragma once
// The "Topography" menu of the active line: import from a table, the editor, remove and restore,
// denoise and smooth (one dispatcher, TopographyOperation), the topography coefficient, the
// splined relief, the menu's opening, drawing the relief with the mouse on the section, and the
// bending of a section picture into the relief.
//
// A command that changes the heights rebuilds the line's surface, the stations' heights and the
// mesh relief, runs the forward problem and resets the polygon model to the frame over the new
// surface; a cancelled command changes nothing at all.

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

#include "numerics/arrays.h"

namespace kestrane {

class MeshModel;
class TMainForm;

// Modes of TopographyOperation.
enum TopographyMode {
    kTopoImport = 0,
    kTopoEdit = 1,
    kTopoRemove = 2,
    kTopoRestore = 3,
    kTopoDenoise = 5,
    kTopoSmooth = 6,
};

class TopographyCommands : public QObject
{
    Q_OBJECT

public:
    explicit TopographyCommands(TMainForm &w);

    // The open dialog of the import (empty: cancelled); tests replace it.
    std::function<QString()> chooseTableFile;

    // The dispatcher; false when nothing changed (no lines, a cancel, no altitudes).
    bool TopographyOperation(int mode);
    void opocoefficient1Click();  // "Topo coefficient"
    void Smoothtopography1Click(); // "Splined intermediate" turned: the relief anew
    void opography1Click();       // the "Topography" menu opens
    void Setbymouse1Click();      // "Set by mouse"
    // A boundary line was ended on the section: taken as the relief while "Set by mouse" waits.
    void TopoFromDrawnLine();

    arofcomplexM drawnline; // (position, height) of the drawn line
    bool fromdrawnline = false;
    bool setbymouse = false;

private:
    TMainForm &m_w;
};

TopographyCommands &topographyCommands(TMainForm &w);

// The picture bent into the mesh relief: left and right its horizontal section coordinates,
// bottom and top its vertical ones with top already raised by the relief range. Each pixel
// column moves down by the relief depth at its place, white above.
QImage inserttopography(const QImage &picture, const MeshModel &mesh, double left, double right,
                        double bottom, double top);

// The items of the "Topography" menu; called once when the commands exist.
void WireTopography(TMainForm &w);

} // namespace kestrane
