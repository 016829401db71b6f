#pragma once
// A stand-in of the plan-geometry projection dialog: plan points go to line positions by a given
// rule, the user's answer is scripted, and what it was shown is kept.

#include <functional>
#include <optional>

#include "interp/projection_services.h"

namespace kestrane::fixture {

class FakeProjectionDialog : public ProjectionDialog
{
public:
    // The line position of a plan point; a point with a missing coordinate cannot be projected.
    std::function<double(complexM)> position = [](complexM p) { return p.re; };
    bool accept = true; // the user's answer: OK or Cancel
    int shown = 0;
    arofcomplexM lastPoints;

    bool CanProject(const arofcomplexM &points) override
    {
        for (const complexM &p : points)
            if (isMissing(p.re) || isMissing(p.im))
                return false;
        return !points.empty();
    }
    std::optional<arofdoubleM> ProjectAndShow(const arofcomplexM &points) override
    {
        ++shown;
        lastPoints = points;
        if (!accept)
            return std::nullopt;
        arofdoubleM out;
        for (const complexM &p : points)
            out.push_back(position(p));
        return out;
    }
};

} // namespace kestrane::fixture
