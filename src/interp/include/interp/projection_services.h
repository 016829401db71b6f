#pragma once
// What the commands need of the plan-geometry projection dialog: whether plan points can be
// projected onto the active line, and the projection shown to the user, who accepts it or not.

#include <optional>

#include "numerics/arrays.h"

namespace kestrane {

class ProjectionDialog
{
public:
    virtual ~ProjectionDialog() = default;
    // The points (missing coordinates allowed) can be projected onto the active line.
    virtual bool CanProject(const arofcomplexM &points) = 0;
    // Projects the points, shows them on the line modally and gives their line positions on OK;
    // nothing when the user cancels.
    virtual std::optional<arofdoubleM> ProjectAndShow(const arofcomplexM &points) = 0;
};

} // namespace kestrane
