#pragma once
// The Operations menu in the main window: the corrections of the observed data of the line and
// of all lines, "Subtract fields from height" through an equivalent layer and "Smooth data".

namespace kestrane {

class TMainForm;

// Called once when the main window has made its commands.
void WireOperations(TMainForm &w);

} // namespace kestrane
