#pragma once
// The main window's model buffers ("Buffer": "Model 1" .. "Model 5" and "Open"), its two
// secondary section windows ("Gravity&&Magnetic sections", "View iterations") and "Create shaded
// map". The buffers' store and restore are interp's; this is their window side: the name asked,
// the "Working with buffer" question, the panes filled.

#include <QImage>

namespace kestrane {

class TMainForm;

// Wires the items and the "Buffer" menu's captions and check marks.
void WireBufferCommands(TMainForm &w);

// Opening "Buffer": the active line's five slots (made when missing), each item captioned with
// its slot's name and checked when the slot holds a model. Nothing without lines.
void UpdateBufferMenu(TMainForm &w);

// "Model 1" .. "Model 5" (slot 0..4): an empty slot is filled at once; for a filled one the
// question "Working with buffer" chooses "To buffer" or "From buffer"; no answer does nothing.
void ModelBufferClick(TMainForm &w, int slot);

// "Open": slots 1 to 4 that hold a model go into the panes of the four-pane window in order, with
// one colour range; the window is shown when two or more were drawn. The number drawn.
int Drawbuff(TMainForm &w);

// "Gravity&&Magnetic sections": both methods' models of the active line in the sections window.
// Nothing unless the line has points of both methods.
void GravityMagneticSections(TMainForm &w);

// "View iterations": the four-pane window in its iterations mode, shown modally.
void ViewIterations(TMainForm &w);

// "Create shaded map": the shaded-relief picture of the active method's model laid under the
// visible section as its background picture. The picture, or a null image when nothing was done
// (no model, or neither the block nor the contour section is shown).
QImage CreateShadedMap(TMainForm &w);

} // namespace kestrane
