#pragma once
// The field transformations in the main window: the "Euler deconvolution" tool window behind the
// tool bar's "ED", its solution series cleared on a line change and after new data and moved to
// the section shown, and the field derivatives the mesh inversion "With derivatives" asks for.

namespace kestrane {

class EulerWindow;
class TMainForm;

// Called once when the main window has made its commands; returns the Euler window (a child of
// the main window).
EulerWindow *WireTransforms(TMainForm &w);

} // namespace kestrane
