#pragma once
// What the mesh chart's menus and readout need of the window that shows it: the polygon chart's
// value range, the active method, the layered model's parameter kind and the contour section's
// margins. A chart without a host (a standalone chart) works without them.

namespace kestrane {

class MeshChartHost
{
public:
    virtual ~MeshChartHost() = default;
    // The polygon chart is shown: the smallest and largest property of the active method over
    // its sub-polygons (the model frame excluded); false when it is hidden or holds none.
    virtual bool polygonRange(double &minimum, double &maximum) const { return false; }
    // 0 gravity, 1 magnetics.
    virtual int activeMethod() const { return 0; }
    // The parameter kind of the layered model that the active method shows.
    virtual int layeredKind() const { return 0; }
    // The chart's left and right margins were applied: the contour section takes them too.
    virtual void modelMarginsApplied(int left, int right) { }
};

} // namespace kestrane
