#pragma once
// The model commands of the main window built on the mesh constructor and the layered model:
// "Mesh constructor", the mesh constructor dialog at a line's first visit, and the layered mode.

#include <QString>

#include <functional>

namespace kestrane {

class TMainForm;

// Where "Save layers" and "Load layers" ask for a file: the chosen name, empty when cancelled.
// Tests replace it.
using LayersFileChooser = std::function<QString(bool save)>;
LayersFileChooser &layersFileChooser(TMainForm &w);

// The layered display of the mesh section on or off; off with `restore` brings back the section
// type shown before it came on.
void SetLayeredView(TMainForm &w, bool on, bool restore);
// "Arbitrary layered mode" and "Mesh mode". The layered mode needs the layered-model dialog: its
// button does nothing (and is disabled) without one.
void LayeredModeClick(TMainForm &w);
void MeshModeClick(TMainForm &w);
// The items that need the layered-model dialog, enabled when the window has one.
void UpdateLayeredCommands(TMainForm &w);

// "Save layers" and "Load layers" on the mesh section's layered model.
void SaveLayers(TMainForm &w);
void LoadLayers(TMainForm &w);

// Called once when the main window has made its commands. With `dialogAtFirstVisit` a line shown
// for the first time asks for its mesh in the mesh constructor dialog (the program's own start);
// otherwise its mesh comes from the default settings without a window.
void WireModelCommands(TMainForm &w, bool dialogAtFirstVisit);

} // namespace kestrane
