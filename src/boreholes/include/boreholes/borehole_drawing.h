#pragma once
// What the sections' borehole drawing computes without a chart: the band of each borehole, the
// value limits it is drawn against, a curve's points, which layer a depth falls in, the palette
// index of a value and a lithological layer's hint. The charts paint with these.

#include <optional>
#include <string>
#include <vector>

#include "numerics/arrays.h"
#include "survey/boreholes.h"

namespace kestrane {

// Positions between the limits a and b (either order, inclusive) are drawn.
bool BoreholeInView(const carotagedata &b, double a, double limitB);
// bandleft and bandright: the position ± range · width / 100.
void SetBoreholeBand(carotagedata &b, double range);

struct DrawLimits {
    double lo = 0.0, hi = 0.0;
};
// norming 2: the borehole's own limits; 0 and 1: widened by those of every other handled
// borehole of the same kind and data index.
DrawLimits BoreholeLimits(const arcar &boreholes, std::size_t index,
                           const std::vector<bool> &handled);

// (v − lo) / (hi − lo); one half (the band's centre) when the limits are equal or not finite.
double LimitFraction(double v, const DrawLimits &limits);

// A curve's points (position along the section, vertical value) over the relief depth at its
// position. With an angle (not 0, not missing) the curve turns about its head and three closing
// points follow (the axis at the last and at the first depth, then the first point). Samples
// without a value are left out.
arofcomplexM CurvePoints(const carotagedata &b, const DrawLimits &limits, double relief);

// The first sample interval k with depth(k) <= d <= depth(k + 1); -1 when none holds d.
int SampleInterval(const arofcomplexM &samples, double depth);
// The shown value at depth d inside interval k, linearly interpolated.
double IntervalValue(const arofcomplexM &samples, int k, double depth);
// A per-sample integer (colour, pattern) at depth d inside interval k, interpolated and rounded.
int IntervalCode(const arofintM &codes, const arofcomplexM &samples, int k, double depth);

// round((hi − v) · steps / |hi − lo|) clamped to [0, tableSize − 1]; the middle entry when the
// limits are equal.
int PaletteIndex(double v, const DrawLimits &limits, int steps, int tableSize);

// The hint of a lithological column at the depth below its top: "label H = thickness" when the
// depth lies in another layer than the one last hinted (the borehole's hintlayer moves there);
// nothing within the same layer, outside the samples, without a label or for other kinds.
std::optional<std::string> LayerHint(carotagedata &b, double depth);

// A Windows colour (0x00BBGGRR) as red, green, blue.
struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb WindowsColor(int color);

} // namespace kestrane
