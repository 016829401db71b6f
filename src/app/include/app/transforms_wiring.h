#pragma once
// The field transformations in the main window: the "Euler deconvolution" tool window behind the
// tool bar's "ED", its solution series cleared on a line change and after new data and moved to
// the section shown, the field derivatives the mesh inversion "With derivatives" asks for, the
// equivalent layer with derivatives, the reduction to the pole and the transformations into the
// model section.

namespace kestrane {

class EulerWindow;
class TMainForm;

// Called once when the main window has made its commands; returns the Euler window (a child of
// the main window).
EulerWindow *WireTransforms(TMainForm &w);

// "Reduce to pole", "Equialent layer", "Downward continuation" ("Standard", "Normed") and the
// fast-transformation button: a left click runs the kind checked in its menu, a right click opens
// the menu, a double click on the tool bar runs "Downwarding". Called by WireTransforms.
void WireFieldTransformations(TMainForm &w);

} // namespace kestrane
