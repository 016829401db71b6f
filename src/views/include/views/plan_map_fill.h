#pragma once
// What the main window's "Graphics map" command hands the plan map, without a window: the
// component choice, each line's usable stations of the active method, and the point sets of the
// gridded backgrounds.

#include <optional>
#include <string>
#include <vector>

#include "views/plan_graphs.h"

namespace kestrane {

struct survey;

// One entry of the "Component" dialog.
struct PlanMapComponent {
    int code = 0;
    std::string name; // "Grav", "gZGrav", … by the active method
    friend bool operator==(const PlanMapComponent &, const PlanMapComponent &) = default;
};

// The dialog is asked for surveys with plan coordinates and more than two points.
bool PlanMapAsksComponent(const survey &s);
// The components in use for the active method, ascending by code.
std::vector<PlanMapComponent> PlanMapComponents(const survey &s);
// The name of a component code of a method; empty for a code without one.
std::string PlanMapComponentName(int method, int code);

// Fills the lists and names: per line (sorted by SortAllLines first) the stations of the active
// method with a value, the sensor not below the surface and, with a filter, that component; a
// line left with fewer than two stations is dropped. Names are the line numbers. Returns the
// survey line of each map line.
arofintM FillPlanMap(setting &map, survey &s, std::optional<int> component);

// Point sets of the gridded backgrounds: 0 topography (every point's elevation), 1 gravity,
// 2 magnetics (the points with a value of that method).
PlanLine GridBackgroundPoints(const survey &s, int kind);

} // namespace kestrane
