#pragma once
// The active line and the active method. The charts hold the model of the active line; every
// other line keeps its model state in its record. Switching stores the state of the line that is
// left into its record and loads the state of the line that becomes active, building a new mesh
// through the node maker when the line has none. The line selector, the "G" and "M" buttons and
// "Set survey lines" are built on it here; their controls belong to the main window.
//
// Grid slots of a line: slot 0 holds the density grid, slot 1 the susceptibility grid. The
// active slot is the active method's; the other slot is the other method's when the line has
// both methods' data and none when it has one. A line with neither keeps its grid in slot 0 and
// has no other slot.

#include "interp/forward_service.h"
#include "interp/main_window_state.h"
#include "numerics/expected.h"
#include "survey/mesh_constructor.h"

namespace kestrane {

struct GridSlots {
    int active = 0;
    int other = -1; // -1: none
};

GridSlots LineGridSlots(const tlinesd &line, int method);

// The method a line allows: a line without gravity data forces magnetics, then a line without
// magnetic data forces gravity; a line with neither keeps the method.
int LineMethod(const tlinesd &line, int method);

// Names of the five model buffers a line gets when it is first left.
inline constexpr int kModelBufferCount = 5;

// Above this many distinct positions the nodes are not put at the stations: the mesh gets
// kDenseLineXNodes evenly spaced X nodes.
inline constexpr std::size_t kMaxXNodesInPoints = 1001;
inline constexpr int kDenseLineXNodes = 1000;

class LineStateStore
{
public:
    LineStateStore(MainWindowState &state, MainWindowParts &parts, ForwardService &forward);

    // Makes line `index` active with `method` (-1: nothing happens). `store` first saves the
    // model state of the line that is left into its record; `newMesh` builds a new mesh even when
    // the line has one. An index outside the lines loads nothing but still refreshes the
    // controls for the active line. A line whose mesh would exceed kMaxMeshNodes on an axis
    // gets none: the message names the line and the cause, and the survey stays as it is.
    Expected<void> SwitchLineState(int index, bool store, int method, bool newMesh);

    // surfaceelevation of every point of the working copy from the mesh relief: the model top
    // minus the relief depth interpolated at the point's position (clamped to the end values).
    void ObsHeightsFromTopo();

    // The "Active survey line" selector chose `selected`; userChange is false for a switch the
    // program makes after loading, which does not store the left line's state. Runs "Forward
    // problem" unless line-switch calculations are suppressed, and returns its result.
    Expected<void> ActiveLineChanged(int selected, bool userChange);

    // "G" (kGravity) and "M" (kMagnetics). Nothing when the method is already active or either
    // button is disabled (the active line lacks that method's data).
    Expected<void> SwitchMethod(int method);

    // "Set survey lines" (plan data only): the shown model stored into its line, the line
    // layout (which makes line 0 active), the method buttons, the switch to the selected line
    // and the selector's captions.
    Expected<void> SetSurveyLines();

    // The active line's model state stored into its record now, without leaving the line and
    // without the recalculation of a switch (the geological editor takes its polygons from it).
    void StoreActiveLine();

    // The node maker of the mesh constructor; kept from one switch to the next.
    MeshConstructor &meshConstructor() { return m_maker; }

private:
    MainWindowView &view();
    // Steps of leaving the active line: its model buffers, its points back into the survey, the
    // value range of `method`, and with `store` its model state into its record.
    void leaveActiveLine(bool store, int method);
    void storeLine(tlinesd &line, GridSlots slots);
    Expected<void> buildMesh(int index, GridSlots slots);
    Expected<void> refuseMesh(const tlinesd &line, const std::string &cause);
    void loadMesh(int index, GridSlots slots);
    void loadCommon(tlinesd &line);
    void finish();
    void NewPolygonModel();

    MainWindowState &m_state;
    MainWindowParts &m_parts;
    ForwardService &m_forward;
    MainWindowView m_noView;
    MeshConstructor m_maker;
    HeadlessMeshConstructor m_headless;
};

} // namespace kestrane
