/*
 * Keeps a ground model as a stack of layers and translates it to and from the texts of an editable
 * grid. A layer's boundary is its top, so the bottom of layer i is stored in layer i + 1, the
 * first layer begins at the relief and the last has no bottom of its own. Parameter values sit on
 * evenly spaced nodes whose positions are derived from the mesh's X range and the number of
 * values. BuildStartModel creates the stack, LayersToGrid shows it, ValidateCell checks one typed
 * cell and GridToLayers reads the edited view back. ThicknessMode decides whether boundary numbers
 * mean layer thickness or depth below the relief, and it runs through the accessors, the grid
 * texts and the checks alike.
 */
#include "soundings/layered_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "soundings/layered_travel_times.h"

namespace kestrane {

namespace {

// The separator of a range text. A "-" would be lost in a negative bound when the text is split
// again.
constexpr std::string_view kRangeSeparator = "\xE2\x80\xA6"; // "…"

// Strips spaces and tabs only; a text of nothing else becomes empty.
std::string trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

std::string numberText(double v) { return LayerValueText(v); }

double parsed(const std::string &text) { return StrToValue(trimmed(text)); }

// The ranges of the kinds a grid cell may hold.
constexpr std::array<complexM, kShownLayerKinds> kKindRanges = {
    {{-9.0, 9.0}, {-10000.0, 10000.0}, {0.1, 9.0}, {0.001, 1e8}}};

// The steps by which the first boundary sinks under a rising relief.
constexpr double kPushStep = 0.01;

template <class T> T clampCount(T v, T low, T high) { return std::clamp(v, low, high); }

} // namespace

std::string LayerValueText(double v)
{
    // Missing and non-finite values leave first, so the rounding test and to_chars below see only
    // finite numbers.
    if (isMissing(v) || !std::isfinite(v))
        return ValueToStr(v, 0, true);
    // Whole numbers as they are; others with six significant digits, so that an inverted 0.081
    // does not show as 0.08 beside a layer of 0.08.
    if (std::fabs(v) < 1e15 && roundHalfEven(v) == v)
        return ValueToStr(v, 0, true);
    char buf[32];
    // Six significant digits turn 0.08123456 into 0.0812346. Even with sign and exponent that fits
    // easily into the 32 characters.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::string RangeText(double low, double high)
{
    const std::string a = numberText(low), b = numberText(high);
    // The texts are compared, not the values: two numbers that differ only beyond the sixth digit
    // show as one, not as a range with equal ends.
    if (a == b)
        return a;
    return a + " " + std::string(kRangeSeparator) + " " + b;
}

// Returns no value, one or two, in the order they stand in the text; the ends are not sorted.
// Callers that need the smaller or larger one must look for it.
arofdoubleM SplitRangeText(const std::string &text)
{
    arofdoubleM out;
    const auto keep = [&out](std::string_view part) {
        const double v = StrToValue(trimmed(part));
        if (!isMissing(v))
            out.push_back(v);
    };
    // The model's own separator is tried first. An end that cannot be read is dropped, so the
    // result may hold just one value.
    if (const auto at = text.find(kRangeSeparator); at != std::string::npos) {
        keep(std::string_view(text).substr(0, at));
        keep(std::string_view(text).substr(at + kRangeSeparator.size()));
        return out;
    }
    if (const double v = parsed(text); !isMissing(v))
        return {v};
    // "a-b" as typed by hand: the separating "-" follows a digit or a point, so a sign stays.
    const std::string t = trimmed(text);
    // Starting at 1 leaves a leading sign alone. In "-5--2" the "-" after the 5 splits the text
    // into -5 and -2, the second sign staying with its number.
    for (std::size_t i = 1; i < t.size(); ++i) {
        const char before = t[i - 1];
        if (t[i] == '-' && (std::isdigit(static_cast<unsigned char>(before)) || before == '.')) {
            const double a = StrToValue(t.substr(0, i)), b = StrToValue(t.substr(i + 1));
            if (!isMissing(a) && !isMissing(b))
                return {a, b};
        }
    }
    return out;
}

// For nodes at 0, 10 and 20, x = 5 gives {0, 1}, x = 10 gives {1, -1} because it lies on a node,
// and x = 25 gives {-1, -1}. Callers must test each index before using it.
std::pair<int, int> FindBracket(const arofcomplexM &points, double x)
{
    int left = -1, right = -1;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i].re < x && x < points[i + 1].re) {
            left = static_cast<int>(i);
            right = static_cast<int>(i) + 1;
        }
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].re == x)
            left = static_cast<int>(i);
    return {left, right};
}

int LayerKindFallback(int selected, bool densityGrid, bool magneticGrid, bool srtloaded)
{
    int k = selected;
    if (k == kLayerDensity && !densityGrid)
        k = kLayerSusceptibility;
    else if (k == kLayerSusceptibility && !magneticGrid)
        k = kLayerDensity;
    else if (k == kLayerVelocity && !srtloaded)
        k = kLayerDensity;
    // The second test is needed because the first step may have landed on density without a grid:
    // velocity without its data goes to density, then on to susceptibility. With neither grid the
    // fallback also ends at susceptibility.
    if (k == kLayerDensity && !densityGrid)
        k = kLayerSusceptibility;
    return k;
}

// These values hold until InitFromMain replaces the first four kinds. The last two start at zero
// with limits of zero.
LayeredModel::LayeredModel()
{
    startValues = {0.0, 0.0, 0.3, 100.0, 0.0, 0.0};
    limits = {{{-1.0, 1.0}, {-50.0, 50.0}, {0.1, 3.0}, {1.0, 10000.0}, {0.0, 0.0}, {0.0, 0.0}}};
}

// The facts are asked for afresh on each call and not stored here; without a callback the defaults
// stand in.
LayeredMainFacts LayeredModel::currentFacts() const { return facts ? facts() : LayeredMainFacts {}; }

double LayeredModel::reliefAt(double x) const { return mesh ? mesh->ReliefDepthAt(x) : 0.0; }

double LayeredModel::firstX() const
{
    return mesh && !mesh->xnodes.empty() ? mesh->xnodes.front() : 0.0;
}

double LayeredModel::lastX() const
{
    return mesh && !mesh->xnodes.empty() ? mesh->xnodes.back() : 0.0;
}

// A single node goes to the middle of the line, which also avoids dividing by n - 1 = 0. Five
// nodes over 0 to 100 stand at 0, 25, 50, 75 and 100.
arofdoubleM LayeredModel::evenX(int n) const
{
    const double x0 = firstX(), x1 = lastX();
    if (n <= 1)
        return {(x0 + x1) / 2.0};
    arofdoubleM xs(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        xs[std::size_t(j)] = x0 + (x1 - x0) * j / (n - 1);
    // The last node on the last X node exactly, so that every X node finds its bracket.
    xs.back() = x1;
    return xs;
}

// Node positions are not stored with the values. Changing the number of values or the mesh's X
// range moves the nodes, so values must be resampled when their count changes.
arofdoubleM LayeredModel::ParameterNodeX(int n) const { return evenX(n); }

arofcomplexM LayeredModel::ReliefPoints() const
{
    arofcomplexM out;
    if (!mesh)
        return out;
    // A relief that does not match the X nodes is ignored as a whole and the surface taken as flat
    // at zero.
    const bool fits = mesh->relief.size() == mesh->xnodes.size();
    for (std::size_t j = 0; j < mesh->xnodes.size(); ++j)
        out.push_back({mesh->xnodes[j], fits ? mesh->relief[j] : 0.0});
    return out;
}

// The layer index and kind are not checked here, so the caller must pass valid ones. A layer
// without values counts as zero.
double LayeredModel::ParameterAt(int i, int kind, double x) const
{
    const arofdoubleM &values = layers[std::size_t(i)].params[std::size_t(kind)];
    if (values.empty())
        return 0.0;
    return InterpTable(ParameterNodeX(static_cast<int>(values.size())), values, x);
}

// The ring runs along the top from left to right and back along the bottom from right to left, and
// its first point is not repeated. A closure must therefore return its points from right to left.
// Without one, the last layer yields only its top line.
arofcomplexM LayeredModel::LayerOutline(
    int i, const std::function<arofcomplexM(const arofcomplexM &)> &closure) const
{
    const arofcomplexM top = i == 0 ? ReliefPoints() : layers[std::size_t(i)].boundary;
    arofcomplexM out = top;
    if (std::size_t(i) + 1 < layers.size()) {
        const arofcomplexM &next = layers[std::size_t(i) + 1].boundary;
        out.insert(out.end(), next.rbegin(), next.rend());
    } else if (closure) {
        const arofcomplexM tail = closure(top);
        out.insert(out.end(), tail.begin(), tail.end());
    }
    return out;
}

arofcomplexM LayeredModel::DeepClosure(const arofcomplexM &top) const
{
    const double bottom = mesh ? mesh->zbottom : 0.0;
    arofcomplexM out(top.rbegin(), top.rend());
    // The closure lies at least 10 below the mesh and at least 100 below the top. With a mesh
    // bottom of 200, a node at 30 closes at 210 and one at 150 closes at 250.
    for (complexM &p : out)
        p.im = std::max(bottom + 10.0, p.im + 100.0);
    return out;
}

// This copies the mode once, inverted, so it has to be called again after ThicknessMode changes.
void LayeredModel::HandThicknessMode(LayeredTimeModel &times) const { times.forZ = !ThicknessMode; }

// --- start model ------------------------------------------------------------------------------

void LayeredModel::InitFromMain()
{
    // Resets the settings for a new start model only: existing layers stay as they are, and so do
    // the node counts. BuildStartModel applies the settings.
    const LayeredMainFacts f = currentFacts();
    limits[0] = f.densityLimits;
    limits[1] = f.susceptibilityLimits;
    startValues[0] = 0.0;
    startValues[1] = 0.0;
    startValues[2] = 0.3;
    startValues[3] = 100.0;
    limits[2] = {0.1, 3.0};
    limits[3] = {1.0, 10000.0};
    layerCount = 3;
    // A mesh without depth would give layers of no thickness: the setting stays then.
    if (mesh && !mesh->znodes.empty() && mesh->znodes.back() > 0.0)
        startThickness = 0.1 * mesh->znodes.back();
    // With a deepest Z node of 100 the start thickness is 10, and this factor makes the three
    // layers nominally 10, 25 and 62.5 thick.
    thicknessFactor = 2.5;
}

// Replaces the whole stack. The first pass creates the layers with every boundary at depth zero;
// the second sets the depths from the top down, as each boundary is measured from the one above.
void LayeredModel::BuildStartModel()
{
    if (!mesh || mesh->xnodes.size() < 2) {
        // A line without a mesh has no X range to lay layers over.
        layers.clear();
        return;
    }
    const LayeredMainFacts f = currentFacts();
    // The limits are taken again because the facts may have changed since InitFromMain; the start
    // values are kept as set.
    limits[0] = f.densityLimits;
    limits[1] = f.susceptibilityLimits;
    const int n = clampCount(layerCount, kMinLayers, kMaxLayers);
    const int nb = clampCount(geometryNodes, kMinGeometryNodes, kMaxGeometryNodes);
    const arofdoubleM bx = evenX(nb);
    layers.assign(std::size_t(n), layer {});
    for (int i = 0; i < n; ++i) {
        layer &l = layers[std::size_t(i)];
        l.boundary.clear();
        for (double x : bx)
            l.boundary.push_back({x, 0.0});
        l.boundaryfixed.assign(bx.size(), false);
        const int m = i == 0 ? clampCount(firstLayerNodes, 1, kMaxFirstLayerNodes)
                             : clampCount(otherLayerNodes, 1, kMaxOtherLayerNodes);
        for (int k = 0; k < kLayerParamKinds; ++k) {
            l.paramlimits[std::size_t(k)] = limits[std::size_t(k)];
            // Only velocity grows with depth: a start value of 0.3 gives 0.3, 0.6, 0.9 down the
            // layers.
            const double v = k == kLayerVelocity ? (i + 1) * startValues[std::size_t(k)]
                                                 : startValues[std::size_t(k)];
            l.params[std::size_t(k)].assign(std::size_t(m), v);
            l.paramfixed[std::size_t(k)].assign(std::size_t(m), false);
        }
        l.nodecount = m;
    }

    double s = startThickness, depth = 0.0;
    for (int i = 0; i < n; ++i) {
        // The last layer has no lower boundary to place, but still gets its nominal thickness and
        // limits below.
        if (i + 1 < n) {
            for (int node = 0; node < nb; ++node)
                SetLayerThickness(i, node, s);
            if (i == 0) {
                // Where the relief rises between two boundary nodes, the interpolated boundary
                // would cut into the first layer: its bracketing nodes sink until it does not.
                arofcomplexM &b = layers[1].boundary;
                for (std::size_t j = 0; j < mesh->xnodes.size(); ++j) {
                    const double x = mesh->xnodes[j];
                    const double r = reliefAt(x);
                    const auto [left, right] = FindBracket(b, x);
                    if (left < 0 && right < 0)
                        continue; // no node to push: the next X node
                    // With the relief at 5, the boundary at 12 and s = 10, the first layer is 7
                    // thick and 3 is lacking, about 300 steps. This runs before the second layer
                    // is placed, so deeper boundaries stack on the sunken one.
                    const double deficit = s - (InterpPoints(b, x) - r);
                    // Written as a negation so that NaN is skipped too; an infinite deficit would
                    // give a loop with no end.
                    if (!(deficit > 0.0) || !std::isfinite(deficit))
                        continue;
                    // Every step sinks the boundary at x by one step; a few more for rounding.
                    const double steps = std::ceil(deficit / kPushStep) + 3.0;
                    for (double k = 0; k < steps && InterpPoints(b, x) - r < s; k += 1.0) {
                        if (left >= 0)
                            b[std::size_t(left)].im += kPushStep;
                        // The second test keeps one node from sinking twice in a step.
                        if (right >= 0 && right != left)
                            b[std::size_t(right)].im += kPushStep;
                    }
                }
            }
        }
        depth += s;
        layer &l = layers[std::size_t(i)];
        l.nominalthickness = s;
        const double t = ThicknessMode ? s : depth;
        // The limits follow the mode. For layers of 10 and 25 the second gets 12.5 to 50 as a
        // thickness, or 17.5 to 70 as a depth of 35. They use the nominal size, not the boundary
        // after sinking.
        l.thicknesslimits = {t / 2.0, 2.0 * t};
        s *= thicknessFactor;
    }
}

// --- boundary accessors -----------------------------------------------------------------------

double LayeredModel::GetBoundaryValue(int row, int node) const
{
    // Row i has its lower boundary in layer i + 1, so the last row has none and reads as zero,
    // like a node out of range.
    if (row < 0 || std::size_t(row) + 1 >= layers.size())
        return 0.0;
    const arofcomplexM &next = layers[std::size_t(row) + 1].boundary;
    if (node < 0 || std::size_t(node) >= next.size())
        return 0.0;
    const double r = reliefAt(layers[1].boundary[std::size_t(node)].re);
    const double below = next[std::size_t(node)].im;
    if (!ThicknessMode)
        return below - r;
    // With the relief at 5 and boundaries at 15 and 40, row 1 reads 25 as a thickness and 35 as a
    // depth. Both boundaries must have the same nodes, since one index serves both.
    const double above = row == 0 ? r : layers[std::size_t(row)].boundary[std::size_t(node)].im;
    return below - above;
}

void LayeredModel::SetBoundaryValue(int row, int node, double value)
{
    if (row < 0 || std::size_t(row) + 1 >= layers.size())
        return;
    // Every boundary from this row down is checked before anything moves, so a missing node cannot
    // leave the stack half shifted.
    for (std::size_t i = std::size_t(row); i < layers.size(); ++i)
        if (node < 0 || std::size_t(node) >= layers[i].boundary.size())
            return;
    // As a depth, only this boundary moves, so the layers above and below it change thickness.
    if (!ThicknessMode) {
        const double r = reliefAt(layers[1].boundary[std::size_t(node)].re);
        layers[std::size_t(row) + 1].boundary[std::size_t(node)].im = r + value;
        return;
    }
    const double delta = value - GetBoundaryValue(row, node);
    // As a thickness, everything below moves along and the deeper layers keep theirs. With the
    // relief at 5 and boundaries at 15 and 40, changing row 0 from 10 to 12 gives 17 and 42.
    for (std::size_t i = std::size_t(row) + 1; i < layers.size(); ++i)
        layers[i].boundary[std::size_t(node)].im += delta;
}

// Adding this to a shown depth gives the node's absolute depth. Thicknesses have no such base,
// hence zero.
double LayeredModel::BoundaryBase(int node) const
{
    if (ThicknessMode || layers.size() < 2 || node < 0
        || std::size_t(node) >= layers[1].boundary.size())
        return 0.0;
    return reliefAt(layers[1].boundary[std::size_t(node)].re);
}

// Places one boundary and leaves those below it where they are, unlike SetBoundaryValue in
// thickness mode. To build a stack, call it for the rows from the top down.
void LayeredModel::SetLayerThickness(int row, int node, double h)
{
    if (row < 0 || std::size_t(row) + 1 >= layers.size())
        return;
    arofcomplexM &next = layers[std::size_t(row) + 1].boundary;
    if (node < 0 || std::size_t(node) >= next.size())
        return;
    double above = 0.0;
    if (row == 0) {
        above = reliefAt(layers[1].boundary[std::size_t(node)].re);
    } else {
        const arofcomplexM &top = layers[std::size_t(row)].boundary;
        if (std::size_t(node) >= top.size())
            return;
        above = top[std::size_t(node)].im;
    }
    next[std::size_t(node)].im = above + h;
}

// --- the layer grid ---------------------------------------------------------------------------

LayerGridView LayeredModel::LayersToGrid(int kind)
{
    kind = std::clamp(kind, 0, kShownLayerKinds - 1);
    ShownParameterKind = kind;
    // The settings take over the counts of the actual model, read from the second layer because
    // the first layer's own boundary is not used. With fewer than two layers they stay as set.
    if (layers.size() >= 2) {
        geometryNodes = static_cast<int>(layers[1].boundary.size());
        firstLayerNodes = layers[0].nodecount;
        otherLayerNodes = layers[1].nodecount;
        layerCount = static_cast<int>(layers.size());
    }
    return gridTexts(kind);
}

// Changes nothing in the model, so GridToLayers can produce the same texts again and tell which
// ones were edited.
LayerGridView LayeredModel::gridTexts(int kind) const
{
    LayerGridView v;
    v.forZ = !ThicknessMode;
    v.headers = {"N", "par", "Pmin", "Pmax", ThicknessMode ? "H" : "Z",
                 ThicknessMode ? "Hmin" : "Zmin", ThicknessMode ? "Hmax" : "Zmax"};
    v.startThickness = numberText(startThickness);
    v.factor = numberText(thicknessFactor);
    v.startValue = numberText(startValues[std::size_t(kind)]);
    v.layerCount = layerCount;
    v.geometryNodes = geometryNodes;
    v.firstLayerNodes = firstLayerNodes;
    v.otherLayerNodes = otherLayerNodes;
    if (layers.size() >= 2) {
        v.geometryNodes = static_cast<int>(layers[1].boundary.size());
        v.firstLayerNodes = layers[0].nodecount;
        v.otherLayerNodes = layers[1].nodecount;
        v.layerCount = static_cast<int>(layers.size());
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const layer &l = layers[i];
        LayerGridRow row;
        row[0] = std::to_string(i + 1);
        const arofdoubleM &values = l.params[std::size_t(kind)];
        // An empty list has no smallest or largest value to read, so its cell stays blank.
        if (!values.empty()) {
            const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
            row[1] = RangeText(*lo, *hi);
        }
        row[2] = numberText(l.paramlimits[std::size_t(kind)].re);
        row[3] = numberText(l.paramlimits[std::size_t(kind)].im);
        if (i + 1 < layers.size()) {
            double lo = 0.0, hi = 0.0;
            const int nodes = static_cast<int>(layers[i + 1].boundary.size());
            for (int node = 0; node < nodes; ++node) {
                const double b = GetBoundaryValue(static_cast<int>(i), node);
                lo = node == 0 ? b : std::min(lo, b);
                hi = node == 0 ? b : std::max(hi, b);
            }
            row[4] = RangeText(lo, hi);
            row[5] = numberText(l.thicknesslimits.re);
            row[6] = numberText(l.thicknesslimits.im);
        } else {
            // The last layer has no bottom, and GridToLayers does not read these three cells for
            // it.
            row[4] = row[5] = row[6] = "*";
        }
        v.rows.push_back(row);
    }
    return v;
}

void LayeredModel::GridToLayers(int kind, const LayerGridView &view)
{
    kind = std::clamp(kind, 0, kShownLayerKinds - 1);
    // A text that still reads as the model shows it was not edited: the model keeps its full
    // value (an inverted 0.08123456 must not become the 0.0812346 its cell shows). Only an
    // edited text is read back.
    const LayerGridView shown = gridTexts(kind);
    // Unchanged and unreadable texts both come back as missing, which the code below takes as
    // "leave the model alone".
    const auto edited = [](const std::string &text, const std::string &before) {
        return trimmed(text) == before ? kMissing : parsed(text);
    };
    if (const double v = edited(view.startThickness, shown.startThickness); !isMissing(v))
        startThickness = v;
    if (const double v = edited(view.factor, shown.factor); !isMissing(v))
        thicknessFactor = v;
    if (const double v = edited(view.startValue, shown.startValue); !isMissing(v))
        startValues[std::size_t(kind)] = v;
    layerCount = clampCount(view.layerCount, kMinLayers, kMaxLayers);
    geometryNodes = clampCount(view.geometryNodes, kMinGeometryNodes, kMaxGeometryNodes);
    firstLayerNodes = clampCount(view.firstLayerNodes, 1, kMaxFirstLayerNodes);
    otherLayerNodes = clampCount(view.otherLayerNodes, 1, kMaxOtherLayerNodes);
    // Without layers only the settings are taken over; BuildStartModel will use them.
    if (layers.empty())
        return;

    const auto cell = [&](std::size_t i, int c) {
        // Layers beyond the rows of the view are left unedited.
        if (i >= view.rows.size())
            return kMissing;
        const std::string &text = view.rows[i][std::size_t(c)];
        return i < shown.rows.size() ? edited(text, shown.rows[i][std::size_t(c)]) : parsed(text);
    };
    const arofdoubleM bx = evenX(geometryNodes);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layer &l = layers[i];
        const int m = i == 0 ? firstLayerNodes : otherLayerNodes;
        const arofdoubleM newX = ParameterNodeX(m);
        for (int k = 0; k < kLayerParamKinds; ++k) {
            arofdoubleM &values = l.params[std::size_t(k)];
            // A changed count needs new values at new positions: on a line from 0 to 100, three
            // nodes at 0, 50 and 100 become five at 0, 25, 50, 75 and 100, read from the old
            // table. An empty list gets the start value.
            if (static_cast<int>(values.size()) != m) {
                arofdoubleM resampled(std::size_t(m), startValues[std::size_t(k)]);
                if (!values.empty()) {
                    const arofdoubleM oldX = ParameterNodeX(static_cast<int>(values.size()));
                    for (int j = 0; j < m; ++j)
                        resampled[std::size_t(j)] = InterpTable(oldX, values, newX[std::size_t(j)]);
                }
                values = std::move(resampled);
            }
            // Flags are kept by index, not by position, and added nodes start free.
            l.paramfixed[std::size_t(k)].resize(std::size_t(m), false);
        }
        l.nodecount = m;
        // One typed number levels the whole layer. It comes after the resampling so that the new
        // nodes get it as well.
        if (const double v = cell(i, 1); !isMissing(v))
            std::fill(l.params[std::size_t(kind)].begin(), l.params[std::size_t(kind)].end(), v);
        // The top layer's own nodes are never used; resampled too, so every layer keeps the
        // same node count.
        bool same = l.boundary.size() == bx.size();
        // Exact comparison works because evenX repeats the same sums for the same count and range.
        // It also notices a mesh whose X range has changed while the count has not.
        for (std::size_t j = 0; same && j < bx.size(); ++j)
            same = l.boundary[j].re == bx[j];
        if (!same) {
            arofcomplexM resampled;
            for (double x : bx)
                resampled.push_back({x, InterpPoints(l.boundary, x)});
            l.boundary = std::move(resampled);
        }
        l.boundaryfixed.resize(bx.size(), false);
        if (const double v = cell(i, 2); !isMissing(v))
            l.paramlimits[std::size_t(kind)].re = v;
        if (const double v = cell(i, 3); !isMissing(v))
            l.paramlimits[std::size_t(kind)].im = v;
    }
    // A second loop, because SetBoundaryValue refuses a node that any deeper layer lacks: all
    // boundaries must have their new node count first.
    for (std::size_t i = 0; i + 1 < layers.size(); ++i) {
        if (const double v = cell(i, 4); !isMissing(v))
            for (int node = 0; node < static_cast<int>(bx.size()); ++node)
                SetBoundaryValue(static_cast<int>(i), node, v);
        if (const double v = cell(i, 5); !isMissing(v))
            layers[i].thicknesslimits.re = v;
        if (const double v = cell(i, 6); !isMissing(v))
            layers[i].thicknesslimits.im = v;
    }

    const std::size_t wanted = std::size_t(layerCount);
    // The count changes last, after the edits to the existing rows. Layers are cut from the
    // bottom, and the new last one then has no lower boundary.
    if (wanted < layers.size()) {
        layers.resize(wanted);
    } else if (wanted > layers.size()) {
        // Appended layers copy the last one and are spread below it, each as thick as the
        // nominal thickness it copied.
        layer copy = layers.back();
        // Appended layers start with all nodes free, even where the copied layer had some fixed.
        for (arofboolM &flags : copy.paramfixed)
            std::fill(flags.begin(), flags.end(), false);
        std::fill(copy.boundaryfixed.begin(), copy.boundaryfixed.end(), false);
        double h = copy.nominalthickness;
        // The negated test also catches NaN. A thickness of zero would put the added boundaries on
        // top of each other.
        if (!(h > 0.0))
            h = startThickness > 0.0 ? startThickness : 1.0;
        // Each shift is measured from the copied layer: with its top at 40 and h = 25, the added
        // tops lie at 65 and 90.
        for (std::size_t k = 1; layers.size() < wanted; ++k) {
            layer added = copy;
            for (complexM &p : added.boundary)
                p.im += h * double(k);
            layers.push_back(std::move(added));
        }
    }
}

// Judges one typed text against the other cells of the view. The model stays unchanged and the
// text itself is not stored; an accepted value or boundary may only widen the limit cells beside
// it.
bool LayeredModel::ValidateCell(int kind, LayerGridView &view, int column, int row,
                                const std::string &text) const
{
    const int n = static_cast<int>(view.rows.size());
    if (row < 0 || row >= n)
        return false;
    kind = std::clamp(kind, 0, kShownLayerKinds - 1);
    const bool last = row == n - 1;
    const double v = parsed(text);
    if (isMissing(v))
        return false;
    LayerGridRow &cells = view.rows[std::size_t(row)];
    const auto split = [&view, n](int r, int c) {
        return r >= 0 && r < n ? SplitRangeText(view.rows[std::size_t(r)][std::size_t(c)])
                               : arofdoubleM {};
    };
    // Limits only move outwards: with 0.1 and 3 shown, a value of 5 raises the upper one to 5,
    // while 2 changes neither. A limit that cannot be read is left alone.
    const auto widen = [&cells, v](int c, bool lower) {
        const double current = parsed(cells[std::size_t(c)]);
        if (!isMissing(current) && (lower ? v < current : v > current))
            cells[std::size_t(c)] = numberText(v);
    };
    const complexM range = kKindRanges[std::size_t(kind)];
    const bool inRange = v >= range.re && v <= range.im;
    switch (column) {
    case 4: {
        if (last)
            return false;
        // Depths must keep the order of the layers. With "10 … 15" above, "40 … 45" below and the
        // mesh bottom at 200, only 15 to 40 is accepted. A thickness needs no such test, as the
        // deeper boundaries move with it.
        if (!ThicknessMode) {
            double low = 0.0;
            if (row > 0) {
                const arofdoubleM above = split(row - 1, 4);
                if (!above.empty() && above.size() <= 2)
                    low = std::max(0.0, *std::max_element(above.begin(), above.end()));
            }
            double high = mesh ? mesh->zbottom : kMissing;
            for (double b : split(row + 1, 4))
                high = std::min(high, b);
            if (v < low || v > high)
                return false;
        }
        // The limits are widened only after the checks, so a refused value leaves the view as it
        // was.
        widen(5, true);
        widen(6, false);
        return true;
    }
    case 5: {
        const arofdoubleM shown = split(row, 4);
        return !last && (shown.empty() || v <= *std::max_element(shown.begin(), shown.end()));
    }
    case 6: {
        const arofdoubleM shown = split(row, 4);
        return !last && (shown.empty() || v >= *std::min_element(shown.begin(), shown.end()));
    }
    case 1:
        if (!inRange)
            return false;
        widen(2, true);
        widen(3, false);
        return true;
    // The lower limit may not exceed the smallest value shown: for "2 … 5" a limit of 2 passes and
    // 3 is refused. With no readable value only the range of the kind counts.
    case 2: {
        const arofdoubleM shown = split(row, 1);
        return inRange && (shown.empty() || v <= *std::min_element(shown.begin(), shown.end()));
    }
    // The mirrored rule: for "2 … 5" the upper limit must be at least 5.
    case 3: {
        const arofdoubleM shown = split(row, 1);
        return inRange && (shown.empty() || v >= *std::max_element(shown.begin(), shown.end()));
    }
    // The layer number and unknown columns cannot be edited.
    default:
        return false;
    }
}

} // namespace kestrane
