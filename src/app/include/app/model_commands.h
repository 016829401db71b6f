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
// Where "Export model to DXF" asks for its file; tests replace it.
using DxfFileChooser = std::function<QString()>;
DxfFileChooser &dxfFileChooser(TMainForm &w);

// "Export model to DXF": the polygon chart's drawing when it is shown, else the layered model's
// in the layered mode, else the mesh model's.
void ExporttoDXF1Click(TMainForm &w);

// The layered display of the mesh section on or off; off with `restore` brings back the section
// type shown before it came on.
void SetLayeredView(TMainForm &w, bool on, bool restore);
// "Arbitrary layered mode" and "Mesh mode". The layered mode needs the layered-model dialog: its
// button does nothing (and is disabled) without one.
void LayeredModeClick(TMainForm &w);
void MeshModeClick(TMainForm &w);
// The items that need the layered-model dialog, enabled when the window has one.
void UpdateLayeredCommands(TMainForm &w);
// New data or a project: the layered view off (the section stays as it is) and the mesh mode's
// button the pressed one.
void LeaveLayeredViewAfterLoad(TMainForm &w);

// "Model constructor" (also "Mesh constructor" in the layered mode): the layered-model dialog
// edits the section's layered model, which takes the result however the dialog was closed.
// Nothing before the first forward calculation, outside the layered mode or while the polygon
// chart is shown.
void ModelConstructorClick(TMainForm &w);
// "Save to mesh" and "Load from mesh": the layered model into the mesh cells, and its values from
// them.
void SaveLayersToMesh(TMainForm &w);
void LoadLayersFromMesh(TMainForm &w);

// "Save layers" and "Load layers" on the mesh section's layered model.
void SaveLayers(TMainForm &w);
void LoadLayers(TMainForm &w);

// Called once when the main window has made its commands. With `dialogAtFirstVisit` a line shown
// for the first time asks for its mesh in the mesh constructor dialog (the program's own start);
// otherwise its mesh comes from the default settings without a window.
void WireModelCommands(TMainForm &w, bool dialogAtFirstVisit);

} // namespace kestrane
