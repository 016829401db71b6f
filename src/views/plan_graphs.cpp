/*
 * Works out how values along map lines are drawn as coloured bands and holds the settings for it.
 * ComputeGraphRange takes the extents and then derives origin, limits and scale from the values;
 * BandPolygons uses origin and scale for the shapes, while BandTexCoord uses origin and limits to
 * place a value in the colour table. That table depends on the key colours and switches, so the
 * routines here that change those rebuild it. Numbers from a project record or from edited
 * settings must pass CheckPlanSettings before they replace the limits, because later divisions
 * need them to differ.
 */
#include "views/plan_graphs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "io/project_file.h"
#include "numerics/statistics.h"

namespace kestrane {

namespace {

constexpr std::array<int, kPlanKeys> kDefaultKeys = {0xFF0000, 0x008000, 0xFFFFFF,
                                                     0xFFFFFF, 0x00FFFF, 0x0000FF};

int channel(int color, int shift) { return (color >> shift) & 0xFF; }

bool finite(double v) { return std::isfinite(v); }

} // namespace

// Resets colours, switches and transparency; limits, scale and extents keep their values.
void setting::Init()
{
    keycolors = kDefaultKeys;
    keyswitches.fill(true);
    transparency = 0;
    BuildGraphPalette();
}

void setting::ComputeGraphRange(double screenWidth, double screenHeight)
{
    // Without a single point these start values remain and leave xmin above xmax, which GraphAxes
    // takes as nothing to show.
    xmin = 1e19;
    xmax = -1e19;
    ymin = 1e19;
    ymax = -1e19;
    for (const PlanLine &line : lines) {
        for (const PlanPoint &p : line) {
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
        }
    }
    ComputeGraphScale(screenWidth, screenHeight);
}

void setting::ComputeGraphScale(double screenWidth, double screenHeight)
{
    arofdoubleM values;
    for (const PlanLine &line : lines)
        for (const PlanPoint &p : line)
            values.push_back(p.value);
    // Without values there is nothing to centre on: the origin 0 with unit limits.
    double median = 0.0;
    double spread = 0.0;
    if (!values.empty()) {
        std::sort(values.begin(), values.end());
        // The lower middle value, so the origin starts from a measured value for an even count
        // too: of four sorted values it is the second.
        median = values[(values.size() - 1) / 2];
        arofdoubleM deviations;
        deviations.reserve(values.size());
        for (double v : values)
            deviations.push_back(std::fabs(v - median));
        spread = MeanValid(deviations);
        if (!finite(spread) || isMissing(spread))
            spread = 0.0;
    }
    if (spread > 0.0) {
        // The spread is rounded to one significant digit and the origin to a tenth of that decade.
        // Median 137 with spread 24 gives d = 1, unit 10 and fine 1, hence spread 20, origin 137
        // and limits 97 and 177. Since spread / unit is at least 1, the rounding cannot yield
        // zero.
        const double d = std::floor(std::log10(spread));
        const double unit = std::pow(10.0, d);
        const double fine = std::pow(10.0, d - 1.0);
        spread = roundHalfEven(spread / unit) * unit;
        origin = roundHalfEven(median / fine) * fine;
        maximum = origin + 2.0 * spread;
        minimum = origin - 2.0 * spread;
    } else {
        origin = median;
        maximum = origin + 1.0;
        minimum = origin - 1.0;
    }
    relorigin = (origin - minimum) / (maximum - minimum);
    // Makes the full value range one fortieth of the mean screen side: 1000 by 600 with limits 97
    // and 177 gives 800 / 40 / 80 = 0.25.
    scale = ((screenWidth + screenHeight) / 2.0) / 40.0 / std::fabs(minimum - maximum);
}

PlanGraphAxes setting::GraphAxes() const
{
    PlanGraphAxes a;
    if (!(xmin <= xmax && ymin <= ymax))
        return a;
    double f = xmax - xmin;
    double e = ymax - ymin;
    // A map without extent along one axis borrows the other extent: x from 0 to 100 at y = 50
    // gives left axis limits 40 and 60 and picture limits 20 and 80.
    if (f == 0.0)
        f = e;
    if (e == 0.0)
        e = f;
    // All stations at one place: a unit square around it.
    if (f == 0.0)
        f = e = 1.0;
    a.bottomMin = xmin - 0.1 * f;
    a.bottomMax = xmax + 0.1 * f;
    a.leftMin = ymin - 0.1 * e;
    a.leftMax = ymax + 0.1 * e;
    a.pictureX1 = xmin - 0.3 * f;
    a.pictureY1 = ymin - 0.3 * e;
    a.pictureX2 = xmax + 0.3 * f;
    a.pictureY2 = ymax + 0.3 * e;
    return a;
}

void setting::BuildGraphPalette() { colortable = kestrane::BuildGraphPalette(keycolors, keyswitches); }

int setting::valueColor(double v) const
{
    // The minimum falls on entry 0, the origin on 128 and the maximum on 256, which the clamp
    // brings down to 255. A value that is not finite takes entry 0.
    const double t = BandTexCoord(v, origin, minimum, maximum);
    const double texel = std::floor(t * 256.0);
    const int index = finite(texel) ? int(std::clamp(texel, 0.0, 255.0)) : 0;
    return colortable[std::size_t(index)];
}

void setting::toProject(ProjectPlanMap &m) const
{
    m.flags.assign(keyswitches.begin(), keyswitches.end());
    m.centrefraction = relorigin;
    m.centre = origin;
    m.amplitude = scale;
    m.xscale = hunits;
    m.yscale = vunits;
    m.colors.assign(keycolors.begin(), keycolors.end());
    m.style = transparency;
    m.low = minimum;
    m.high = maximum;
}

void setting::fromProject(const ProjectPlanMap &m)
{
    // A list of another length leaves the current switches, or below the current colours, as they
    // are.
    if (m.flags.size() == std::size_t(kPlanKeys))
        std::copy(m.flags.begin(), m.flags.end(), keyswitches.begin());
    if (m.colors.size() == std::size_t(kPlanKeys))
        for (int k = 0; k < kPlanKeys; ++k)
            keycolors[std::size_t(k)] = m.colors[std::size_t(k)] & 0xFFFFFF;
    transparency = std::clamp(m.style, 0, 100);
    if (finite(m.xscale) && m.xscale > 0)
        hunits = m.xscale;
    if (finite(m.yscale) && m.yscale > 0)
        vunits = m.yscale;
    // A record whose limits would divide by zero (an empty map's) keeps the working scale.
    PlanGraphSettings check = SettingsOf(*this);
    check.minimum = m.low;
    check.maximum = m.high;
    check.origin = m.centre;
    check.scale = m.amplitude;
    // The four numbers are taken together or not at all, and relorigin is computed from them, not
    // read from the record's centrefraction.
    if (CheckPlanSettings(check) == PlanSettingsField::None) {
        minimum = m.low;
        maximum = m.high;
        origin = m.centre;
        scale = m.amplitude;
        relorigin = (origin - minimum) / (maximum - minimum);
    }
    BuildGraphPalette();
}

// Blends linearly between neighbouring keys that are switched on; a key that is off is passed over
// and the blend spans its place. Entries outside the first and last active key stay 0, and with
// fewer than two active keys the whole table does.
arofintM BuildGraphPalette(const std::array<int, kPlanKeys> &colors,
                           const std::array<bool, kPlanKeys> &switches)
{
    arofintM table(kPlanTableSize, 0);
    int a = -1;
    for (int b = 0; b < kPlanKeys; ++b) {
        if (!switches[std::size_t(b)])
            continue;
        if (a >= 0) {
            const int fa = int(std::floor(256.0 * kPlanKeyPositions[std::size_t(a)]));
            const int fb = int(std::floor(256.0 * kPlanKeyPositions[std::size_t(b)]));
            // Two keys on one entry would divide by zero. Their span is skipped, but the later key
            // still starts the next span, which makes a sharp colour step.
            if (fa != fb) {
                const int ca = colors[std::size_t(a)];
                const int cb = colors[std::size_t(b)];
                for (int k = fa; k <= fb; ++k) {
                    int c = 0;
                    for (int shift : {0, 8, 16}) {
                        const double ea = channel(ca, shift);
                        const double eb = channel(cb, shift);
                        // Each channel is blended on its own: going from 0 to 255 over entries 0
                        // to 128, entry 64 gets 127.5, rounded to the even 128.
                        const double v = roundHalfEven(ea + (k - fa) * (eb - ea) / (fb - fa));
                        c |= (int(v) & 0xFF) << shift;
                    }
                    table[std::size_t(k)] = c;
                }
            }
        }
        a = b;
    }
    return table;
}

// Two straight pieces meet at 0.5 on the origin, so each half of the table may cover a different
// width of values. With minimum 0, origin 10 and maximum 50, the value 5 gives 0.25 and 30 gives
// 0.75. Values beyond the limits give results outside 0 … 1.
double BandTexCoord(double v, double origin, double minimum, double maximum)
{
    if (v > origin)
        return (v - origin) / (maximum - origin) * 0.5 + 0.5;
    return (v - minimum) / (origin - minimum) * 0.5;
}

arofcomplexM BandDirections(const PlanLine &line, double h, double u)
{
    const std::size_t n = line.size();
    arofcomplexM raw(n, complexM{0.0, 0.0});
    if (n < 2)
        return raw;
    complexM last{0.0, 0.0};
    for (std::size_t i = 0; i < n; ++i) {
        // Central difference inside the line, one-sided at its two ends.
        const std::size_t prev = i == 0 ? 0 : (i == n - 1 ? n - 2 : i - 1);
        const std::size_t next = i == 0 ? 1 : (i == n - 1 ? n - 1 : i + 1);
        const double a = (line[next].x - line[prev].x) * u;
        const double b = (line[next].y - line[prev].y) * h;
        const double l = std::sqrt(a * a + b * b);
        // Stations at the same place have no direction of their own and repeat the previous one;
        // at the start of the line that is zero.
        if (l > 0.0 && finite(l))
            last = complexM{a / l, b / l};
        raw[i] = last;
    }
    arofcomplexM smooth(n);
    for (std::size_t i = 0; i < n; ++i) {
        double sx = 0.0, sy = 0.0, sw = 0.0;
        const std::size_t first = i >= 4 ? i - 4 : 0;
        const std::size_t end = std::min(n - 1, i + 4);
        for (std::size_t j = first; j <= end; ++j) {
            // Weights fall from 1 at the station itself to 1/5 four stations away. The mean is not
            // brought back to unit length, so a direction gets shorter at a bend.
            const double w = 1.0 / (double(i > j ? i - j : j - i) + 1.0);
            sx += w * raw[j].re;
            sy += w * raw[j].im;
            sw += w;
        }
        smooth[i] = complexM{sx / sw, sy / sw};
    }
    return smooth;
}

std::vector<BandPolygon> BandPolygons(const PlanLine &line, double origin, double scale, double h,
                                      double u)
{
    std::vector<BandPolygon> out;
    const std::size_t n = line.size();
    if (n < 2)
        return out;
    const arofcomplexM dir = BandDirections(line, h, u);
    std::vector<BandVertex> pushed(n), track(n);
    for (std::size_t i = 0; i < n; ++i) {
        const PlanPoint &p = line[i];
        const double offset = (p.value - origin) * scale;
        pushed[i] = {p.x - offset * dir[i].im * h, p.y + offset * std::fabs(dir[i].re) * u, p.value};
        track[i] = {p.x, p.y, origin};
    }
    out.reserve(2 * n);
    for (std::size_t i = 1; i < n; ++i) {
        const double v0 = line[i - 1].value;
        const double v1 = line[i].value;
        // The segment reaches the origin value, so the band narrows to the point c on the track
        // and opens again. Values 10 and 30 with origin 15 give t = 0.25. If both values equal the
        // origin, t would divide by zero, and c stays at the first station.
        if (std::min(v0, v1) <= origin && origin <= std::max(v0, v1)) {
            BandVertex c = track[i - 1];
            if (v0 != v1) {
                const double t = (origin - v0) / (v1 - v0);
                c.x = line[i - 1].x + (line[i].x - line[i - 1].x) * t;
                c.y = line[i - 1].y + (line[i].y - line[i - 1].y) * t;
            }
            out.push_back({{pushed[i - 1], c, track[i - 1]}, false});
            out.push_back({{c, pushed[i], track[i]}, true});
        } else {
            out.push_back({{pushed[i - 1], pushed[i], track[i], track[i - 1]}, false});
        }
    }
    return out;
}

// Outlines the value edge and the track edge but not the sides between neighbouring polygons. The
// crossing point is vertex 1 of the first triangle and vertex 0 of the second, hence the two sets
// of pairs.
std::vector<std::array<int, 2>> BandOutline(const BandPolygon &polygon)
{
    const int last = int(polygon.v.size()) - 1;
    if (polygon.splitSecond)
        return {{0, 1}, {0, 2}};
    return {{0, 1}, {last, last - 1}};
}

std::optional<int> LineLabelAngle(double dx, double dy)
{
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0.0) || !finite(d))
        return std::nullopt;
    // dy = 0 gives 0 for either sign of dx, and dx = dy = 1 gives 135 - 90 = 45 degrees. The clamp
    // keeps a rounding error from handing acos an argument beyond 1.
    const double c = std::clamp(-dy / d, -1.0, 1.0);
    return int(roundHalfEven(std::acos(c) * 180.0 / std::numbers::pi)) - 90;
}

int ColorBarEntry(int k, int m)
{
    // Row 0 is the top and takes entry 256, the maximum's end. Row 50 of 100 gives 128.5, rounded
    // to the even 128, and so entry 128. m must not be 0.
    const int step = int(roundHalfEven(double(k) * 257.0 / double(m)));
    return std::min(256, std::max(256 - step, 0));
}

int ColorBarRows(const setting &s)
{
    const double m = std::fabs(s.maximum - s.minimum) * s.scale;
    // Fewer than one row (or a scale that is not a number) draws no bar.
    if (!finite(m) || m < 1.0 || m > 1e6)
        return 0;
    return int(roundHalfEven(m));
}

ColorBarTexts ColorBarTextsShown(int m, double textHeight)
{
    // Rows of each text from the bar's top: the maximum's top at 0, the minimum's at m, the
    // origin's at the middle less one text height.
    const double h = std::max(textHeight, 0.0);
    const double originTop = roundHalfEven(m / 2.0 - h);
    // Two texts are apart when one ends before the other starts. With 100 rows and h = 10 the
    // origin's text starts at 40 and all three fit; with 25 rows it would start at 2, inside the
    // maximum's text, and is left out.
    const auto apart = [h](double a, double b) { return a + h <= b || b + h <= a; };
    ColorBarTexts t;
    t.minimum = apart(0, m);
    // Below the maximum, never above the bar's top on a bar too short for it.
    t.origin = originTop >= h && (!t.minimum || apart(m, originTop));
    return t;
}

// Returns the first field at fault in a fixed order. NaN has to be caught before the equality
// tests, because it equals nothing and would pass them.
PlanSettingsField CheckPlanSettings(const PlanGraphSettings &s)
{
    const auto bad = [](double v) { return isMissing(v) || !finite(v); };
    if (bad(s.minimum))
        return PlanSettingsField::Minimum;
    if (bad(s.maximum))
        return PlanSettingsField::Maximum;
    if (bad(s.origin))
        return PlanSettingsField::Origin;
    if (bad(s.scale) || s.scale <= 0.0)
        return PlanSettingsField::Scale;
    // The texture coordinate divides by (maximum - origin) and (origin - minimum).
    if (s.maximum == s.minimum || s.maximum == s.origin)
        return PlanSettingsField::Maximum;
    if (s.minimum == s.origin)
        return PlanSettingsField::Minimum;
    return PlanSettingsField::None;
}

PlanGraphSettings SettingsOf(const setting &s)
{
    PlanGraphSettings g;
    g.keycolors = s.keycolors;
    g.keyswitches = s.keyswitches;
    g.transparency = s.transparency;
    g.minimum = s.minimum;
    g.maximum = s.maximum;
    g.origin = s.origin;
    g.scale = s.scale;
    return g;
}

// Colours, switches and transparency apply in every case; limits, origin and scale change only if
// all four pass the check.
void ApplySettings(setting &s, const PlanGraphSettings &edited)
{
    s.keycolors = edited.keycolors;
    s.keyswitches = edited.keyswitches;
    s.transparency = std::clamp(edited.transparency, 0, 100);
    if (CheckPlanSettings(edited) == PlanSettingsField::None) {
        s.minimum = edited.minimum;
        s.maximum = edited.maximum;
        s.origin = edited.origin;
        s.scale = edited.scale;
        s.relorigin = (s.origin - s.minimum) / (s.maximum - s.minimum);
    }
    s.BuildGraphPalette();
}

} // namespace kestrane
