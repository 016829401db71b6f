#pragma once
// Contoured model sections drawn in Surfer: "Draw in surfer" of the gravity and magnetic sections
// window (both panes) and "Draw model in Surfer" of the main window (its contour section). Each
// command writes the sections' grid data, level files and the model's blanking outline with the
// Scripter program into a hand-over folder and says where; Surfer does not run on this system,
// so nothing is started.

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

namespace kestrane {

class TMainForm;
class GravMagSectionsWindow;

// Asks for the hand-over folder with the last one as preset; empty: cancelled. Tests replace it.
using SurferFolderChooser = std::function<QString(const QString &preset)>;
SurferFolderChooser &surferFolderChooser(TMainForm &w);

// The hand-over folder of one drawing: the user's choice, checked by the bridge (an existing
// folder, not the program's own) and offered again next time. Nothing when cancelled; a refused
// folder is said to the user.
std::optional<std::filesystem::path> ChooseSurferFolder(TMainForm &w);

// Both panes of the sections window ("tmp.dat"/"tmp.lvl" and "tmp1.dat"/"tmp1.lvl", one
// "tmp.bln") with the two-section program.
void DrawSectionsInSurfer(TMainForm &w, GravMagSectionsWindow &window);
// The main window's contour section with the one-section program; nothing unless the contour
// section is shown.
void DrawInSurfer(TMainForm &w);
// "Draw model in Surfer": shows the contour section for the drawing and the view it found
// afterwards (the contour section stays when neither the block nor the smooth section was on).
void DrawmodelinSurfer1Click(TMainForm &w);

// Wires "Draw model in Surfer".
void WireSurferSections(TMainForm &w);

} // namespace kestrane
