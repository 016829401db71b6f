#include "views/slice_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numerics/number_text.h"
#include "views/surfer_bridge.h"

namespace kestrane {

SliceDepthRange SetSliceDepthRange(const std::vector<fdata> &rows, bool fromSurface)
{
    SliceDepthRange r;
    if (fromSurface) {
        r.smallest = 0.0;
        for (std::size_t k = 1; k < rows.size(); ++k) {
            const fdata &row = rows[k];
            for (const arofintM &face : row.faces)
                for (const int v : face)
                    if (v >= 0 && std::size_t(v) < row.vertices.size()) {
                        const p3d &p = row.vertices[std::size_t(v)];
                        r.largest = std::max(r.largest, std::abs(p.z - p.ztop));
                    }
        }
        return r;
    }
    double zmin = 1e19, zmax = -1e19;
    for (std::size_t k = 1; k < rows.size(); ++k)
        for (const p3d &p : rows[k].vertices) {
            zmin = std::min(zmin, p.z);
            zmax = std::max(zmax, p.z);
        }
    if (zmin <= zmax) {
        r.smallest = -zmax;
        r.largest = -zmin;
    }
    return r;
}

arofdoubleM ProposedSliceDepths(const SliceDepthRange &range, int n)
{
    arofdoubleM d;
    for (int i = 0; i < n; ++i)
        d.push_back(range.smallest + (range.largest - range.smallest) * (i + 1) / (n + 1));
    return d;
}

arofdoubleM AcceptedSliceDepths(const std::vector<std::string> &cells, const SliceDepthRange &range)
{
    arofdoubleM d;
    for (const std::string &c : cells) {
        const double v = StrToValue(c);
        if (isValid(v) && v >= range.smallest && v <= range.largest)
            d.push_back(v);
    }
    return d;
}

void OrderSliceDepths(arofdoubleM &depths, bool fromSurface, bool fence)
{
    if (fromSurface == fence)
        std::reverse(depths.begin(), depths.end());
}

arofdoubleM SliceLevelValues(double minimum, double maximum, bool logarithmic, bool stepped,
                             int steps, bool *linearFallback)
{
    const int n = stepped ? std::max(0, steps - 1) : 100;
    const bool logs = logarithmic && minimum > 0.0 && maximum > 0.0;
    if (linearFallback)
        *linearFallback = logarithmic && !logs;
    arofdoubleM v {-10000000.0};
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / double(n + 1);
        v.push_back(logs ? std::exp(std::log(minimum) + t * (std::log(maximum) - std::log(minimum)))
                         : minimum + t * (maximum - minimum));
    }
    return v;
}

std::string SliceLevelFileText(const arofdoubleM &levels, const arofintM &colors, bool stepped)
{
    std::vector<SurferLevel> l;
    for (std::size_t j = 0; j < levels.size(); ++j)
        l.push_back({levels[j], 0u,
                     j < colors.size() ? std::uint32_t(colors[j]) & 0xFFFFFFu : 0u, stepped});
    LevelFileChoices c;
    c.format = [](double v) { return ValueToStr(v, 1, true); };
    return LevelFileText(l, c);
}

} // namespace kestrane
