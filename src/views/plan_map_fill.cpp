/*
 * Fills a plan map with the values of a survey's lines and lists the field components that can be
 * chosen for it. PlanMapComponents offers the codes the survey uses, and the chosen code then
 * filters the points in FillPlanMap. The survey's method decides whether a point's gravity or
 * magnetic fields are read.
 */
#include "views/plan_map_fill.h"

#include <algorithm>
#include <array>

#include "numerics/number_text.h"
#include "survey/survey.h"
#include "survey/survey_lines.h"

namespace kestrane {

namespace {

// The index is the component code, so the order of both lists carries meaning.
constexpr std::array<const char *, 3> kGravityNames = {"Grav", "gZGrav", "gXGrav"};
constexpr std::array<const char *, 5> kMagneticNames = {"Mag", "gZMag", "gXMag", "Tx", "Tz"};

} // namespace

bool PlanMapAsksComponent(const survey &s) { return s.areal && s.allpoints.size() > 2; }

std::string PlanMapComponentName(int method, int code)
{
    if (code < 0)
        return {};
    if (method == kGravity)
        return std::size_t(code) < kGravityNames.size() ? kGravityNames[std::size_t(code)] : "";
    return std::size_t(code) < kMagneticNames.size() ? kMagneticNames[std::size_t(code)] : "";
}

// Codes without a name are dropped, so a caller gets only entries it can show.
std::vector<PlanMapComponent> PlanMapComponents(const survey &s)
{
    ModuleState used;
    CollectUsedComponents(s, used);
    arofintM codes = s.method == kGravity ? used.gravcomponents : used.magcomponents;
    std::sort(codes.begin(), codes.end());
    std::vector<PlanMapComponent> out;
    for (int code : codes) {
        std::string name = PlanMapComponentName(s.method, code);
        if (!name.empty())
            out.push_back({code, std::move(name)});
    }
    return out;
}

arofintM FillPlanMap(setting &map, survey &s, std::optional<int> component)
{
    arofintM sources;
    map.lines.clear();
    map.names.clear();
    // The loop below walks gravorder and magorder, so the lines are sorted before it.
    SortAllLines(s);
    const bool gravity = s.method == kGravity;
    for (std::size_t l = 0; l < s.lines.size(); ++l) {
        const tlinesd &line = s.lines[l];
        PlanLine points;
        const arofintM &order = gravity ? line.gravorder : line.magorder;
        // Two steps lead to a point: the order list gives a place in pointindex, and that entry
        // gives the index in allpoints. If either is out of range, the point is skipped.
        for (int place : order) {
            if (place < 0 || std::size_t(place) >= line.pointindex.size())
                continue;
            const int index = line.pointindex[std::size_t(place)];
            if (index < 0 || std::size_t(index) >= s.allpoints.size())
                continue;
            const obs &p = s.allpoints[std::size_t(index)];
            const double value = gravity ? p.grav : p.mag;
            const bool below = gravity ? p.gravbelow : p.magbelow;
            const int code = gravity ? p.gravcomp : p.magcomp;
            if (isMissing(value) || below || (component && code != *component))
                continue;
            points.push_back({p.x, p.y, value});
        }
        if (points.size() < 2)
            continue;
        map.lines.push_back(std::move(points));
        map.names.push_back(ValueToStr(line.linenumber, 0, true));
        sources.push_back(int(l));
    }
    return sources;
}

PlanLine GridBackgroundPoints(const survey &s, int kind)
{
    PlanLine out;
    out.reserve(s.allpoints.size());
    for (const obs &p : s.allpoints) {
        const double v = kind == 0 ? p.z : (kind == 1 ? p.grav : p.mag);
        if (kind != 0 && isMissing(v))
            continue;
        out.push_back({p.x, p.y, v});
    }
    return out;
}

} // namespace kestrane
