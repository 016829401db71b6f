/*
 * Keeps a layered start model, with a top, a value and optional limits per layer, and turns it
 * into cell values for the mesh. Configure sets the parameter range that the later steps clamp to
 * or test against, so it has to run before PrepareFromMesh, which gathers row statistics and
 * resets the model to one layer. The editing methods answer false and leave the model as it was
 * when they refuse an input. The four layer lists share one index, so layers are added to and
 * removed from all of them together. ApplyStartModel samples the layers on the mesh rows and
 * writes the result into grids, cell limits and the inversion range.
 */
#include "interp/start_model.h"

#include <algorithm>
#include <cmath>

#include "numerics/number_text.h"

namespace kestrane {

namespace {

constexpr double kMinStep = 0.01; // tops at least this far apart

// A missing entry in layermins or layermaxs means the layer has no limit on that side.
bool hasLimit(double v) { return !isMissing(v); }

// A number of the text, or nothing.
std::optional<double> number(std::string_view text)
{
    const double v = StrToValue(text);
    if (isMissing(v))
        return std::nullopt;
    return v;
}

} // namespace

void StartModel::Configure(int method)
{
    // The range is not applied to layers that already exist; it takes effect in the next
    // preparation or edit.
    if (method == 1) {
        parmin = -10000.0;
        parmax = 10000.0;
        defaultWidth = 100.0;
    } else {
        parmin = -10.0;
        parmax = 10.0;
        defaultWidth = 1.0;
    }
}

arofdoubleM StartModel::thicknesses() const
{
    // There is one thickness fewer than layers, because the last layer has no lower boundary.
    // Writing the test as i + 1 < size also keeps an empty list from wrapping below zero.
    arofdoubleM h;
    for (std::size_t i = 0; i + 1 < layertops.size(); ++i)
        h.push_back(layertops[i + 1] - layertops[i]);
    return h;
}

void StartModel::PrepareFromMesh(const arofdoubleM &meshZnodes, const ararofdoubleM &grid)
{
    znodes = meshZnodes;
    // N nodes bound N - 1 rows; fewer than two nodes give no rows, and the averages below then
    // avoid a division by zero.
    const std::size_t rows = znodes.size() >= 2 ? znodes.size() - 1 : 0;
    rowmean.assign(rows, 0.0);
    rowmin.assign(rows, 0.0);
    rowmax.assign(rows, 0.0);
    lowband.assign(rows, 0.0);
    upband.assign(rows, 0.0);
    const auto clamp = [this](double v) { return std::clamp(v, parmin, parmax); };
    double width = 0.0;
    for (std::size_t r = 0; r < rows; ++r) {
        // The extreme start values lose to the first real cell, and n tells whether there was one.
        // Columns may be shorter than the mesh, so each row counts the cells it really has.
        double sum = 0.0, lo = 1e300, hi = -1e300;
        int n = 0;
        for (const arofdoubleM &column : grid)
            if (r < column.size()) {
                sum += column[r];
                lo = std::min(lo, column[r]);
                hi = std::max(hi, column[r]);
                ++n;
            }
        // A row without cells takes 0 clamped to the range, and its minimum and maximum then
        // collapse onto that mean.
        const double m = n > 0 ? clamp(sum / n) : clamp(0.0);
        rowmean[r] = m;
        rowmin[r] = n > 0 ? clamp(lo) : m;
        rowmax[r] = n > 0 ? clamp(hi) : m;
        double dev = 0.0;
        for (const arofdoubleM &column : grid)
            if (r < column.size())
                dev += std::fabs(column[r] - m);
        // Mean absolute deviation from the clamped mean. Cells 1, 2 and 3 have mean 2 and
        // deviation (1 + 0 + 1) / 3 = 0.67.
        dev = n > 0 ? dev / n : 0.0;
        lowband[r] = std::max(m - dev, parmin);
        upband[r] = std::min(m + dev, parmax);
        // Both halves of the band are averaged because the range may cut one of them. With a range
        // of -10 to 10, a mean of 9 and a deviation of 3, the band is 6 to 10 and the row adds (3
        // + 1) / 2 = 2.
        width += (std::fabs(m - lowband[r]) + std::fabs(m - upband[r])) / 2.0;
    }
    // Mean of the row means: a thin row weighs as much as a thick one.
    overallMean = 0.0;
    for (double m : rowmean)
        overallMean += m;
    overallMean = rows > 0 ? overallMean / static_cast<double>(rows) : 0.0;
    width = rows > 0 ? width / static_cast<double>(rows) : 0.0;
    // The width as the field shows it (1 decimal, relative), so that the number read is the one
    // seen.
    limitWidth = width < 1e-7 ? defaultWidth : StrToValue(ValueToStr(width, 1, true));

    // Earlier layers are discarded here. The single layer starts at depth 0, and its limits stay
    // missing unless giveLimits is set.
    layertops = {0.0};
    layervalues = {overallMean};
    layermins = {kMissing};
    layermaxs = {kMissing};
    if (giveLimits) {
        layermins[0] = std::max(overallMean - limitWidth, parmin);
        layermaxs[0] = std::min(overallMean + limitWidth, parmax);
    }
}

bool StartModel::SetTop(int k, std::string_view text)
{
    // The first top is fixed, so k starts at 1.
    if (k < 1 || k >= count())
        return false;
    const auto z = number(text);
    const auto i = static_cast<std::size_t>(k);
    // The new top must keep more than kMinStep to both neighbours. With tops 0, 5 and 10, the
    // middle one may move between 0.01 and 9.99, both ends excluded. The negated comparison also
    // refuses a NaN.
    if (!z || !(*z > layertops[i - 1] + kMinStep))
        return false;
    if (k + 1 < count() && !(*z < layertops[i + 1] - kMinStep))
        return false;
    layertops[i] = *z;
    return true;
}

bool StartModel::SetThickness(int k, std::string_view text)
{
    // The last layer has no thickness to set.
    if (k < 0 || k + 1 >= count())
        return false;
    const double h = StrToValue(text, true, 0.01, 10000.0);
    if (isMissing(h))
        return false;
    // The tops are summed again from the first one down, so deeper layers shift and keep their own
    // thickness. Tops 0, 5, 10 with a first thickness of 2 become 0, 2, 7.
    arofdoubleM thick = thicknesses();
    thick[static_cast<std::size_t>(k)] = h;
    for (std::size_t i = 0; i < thick.size(); ++i)
        layertops[i + 1] = layertops[i] + thick[i];
    return true;
}

bool StartModel::SetValue(int k, std::string_view text)
{
    if (k < 0 || k >= count())
        return false;
    const auto v = number(text);
    if (!v || *v < parmin || *v > parmax)
        return false;
    const auto i = static_cast<std::size_t>(k);
    layervalues[i] = *v;
    // A value outside its limits pushes the nearer limit along instead of being refused, so min <=
    // value <= max still holds. With limits 1 to 3, a value of 4 moves the maximum to 4 and leaves
    // the minimum at 1.
    if (hasLimit(layermins[i]) && layermins[i] > *v)
        layermins[i] = *v;
    if (hasLimit(layermaxs[i]) && layermaxs[i] < *v)
        layermaxs[i] = *v;
    return true;
}

bool StartModel::SetMin(int k, std::string_view text)
{
    if (k < 0 || k >= count())
        return false;
    const auto i = static_cast<std::size_t>(k);
    const auto v = number(text);
    // Text that gives no number clears both limits, not just this one, and counts as a successful
    // edit.
    if (!v) {
        layermins[i] = layermaxs[i] = kMissing;
        return true;
    }
    // The minimum may equal the layer's value but not exceed it; unlike SetValue, this never moves
    // the other number.
    if (*v < parmin || *v > std::min(layervalues[i], parmax))
        return false;
    layermins[i] = *v;
    return true;
}

bool StartModel::SetMax(int k, std::string_view text)
{
    if (k < 0 || k >= count())
        return false;
    const auto i = static_cast<std::size_t>(k);
    const auto v = number(text);
    // As in SetMin, clearing one limit clears the pair.
    if (!v) {
        layermins[i] = layermaxs[i] = kMissing;
        return true;
    }
    if (*v < std::max(layervalues[i], parmin) || *v > parmax)
        return false;
    layermaxs[i] = *v;
    return true;
}

void StartModel::SetLayerCount(int n, int k)
{
    // Requests for one layer or fewer are ignored, so this method never shrinks the model below
    // two layers.
    if (n <= 1 || count() == 0)
        return;
    // Each turn splits layer k and puts the new layer directly below it with the same value. As k
    // stays put, repeated splits halve the same layer: tops 0, 8 with k = 0 and n = 4 become 0, 4,
    // 8 and then 0, 2, 4, 8.
    while (n > count()) {
        const int at = std::clamp(k, 0, count() - 1);
        const auto i = static_cast<std::size_t>(at);
        const double value = layervalues[i];
        layervalues.insert(layervalues.begin() + at + 1, value);
        layermins.insert(layermins.begin() + at + 1, layermins[i]);
        layermaxs.insert(layermaxs.begin() + at + 1, layermaxs[i]);
        // With a known width, the new layer gets fresh limits around its value in place of the
        // copied ones.
        if (giveLimits && !isMissing(limitWidth)) {
            layermins[i + 1] = std::max(value - limitWidth, parmin);
            layermaxs[i + 1] = std::min(value + limitWidth, parmax);
        }
        // layertops gets its new entry last, so until then it still describes the old stack, which
        // the choice of the new top relies on.
        const double lastZ = znodes.empty() ? 0.0 : znodes.back();
        const int newCount = count() + 1;
        double top = 0.0;
        if (newCount == 2) {
            // The first split goes to the middle of the mesh: nodes from 0 to 20 give a top at 10.
            top = znodes.empty() ? 1.0 : (znodes.front() + znodes.back()) / 2.0;
        } else if (at + 1 == newCount - 1) {
            // The new layer becomes the deepest. If the mesh ends at or above the last top, step
            // down by the greatest thickness: tops 0 and 8 over a mesh ending at 8 give 16.
            if (lastZ <= layertops.back()) {
                const arofdoubleM h = thicknesses();
                top = layertops.back() + (h.empty() ? 1.0 : *std::max_element(h.begin(), h.end()));
            } else {
                // Otherwise halve the room down to the last node: a last top of 10 and a last node
                // of 20 give 15.
                top = (layertops[i] + lastZ) / 2.0;
            }
        } else {
            top = (layertops[i] + layertops[i + 1]) / 2.0;
        }
        // A mesh whose last node is the first layer's top gives no room below: a step down.
        if (!(top > layertops[i]))
            top = layertops[i] + 1.0;
        layertops.insert(layertops.begin() + at + 1, top);
        k = at;
    }
    while (n < count()) {
        // Clamped again on each turn, as k may come from the caller or from a removal that
        // shortened the lists.
        const int at = std::clamp(k, 0, count() - 1);
        const auto i = static_cast<std::size_t>(at);
        layervalues.erase(layervalues.begin() + at);
        layermins.erase(layermins.begin() + at);
        layermaxs.erase(layermaxs.begin() + at);
        // The layer below takes over the removed layer's range; the last one's goes to the
        // layer above.
        layertops.erase(layertops.begin() + (i + 1 < layertops.size() ? at + 1 : at));
        // Further removals continue at the same index, taking the layer that moved up into it, or
        // the new last one.
        k = std::min(at, count() - 1);
    }
}

int StartModel::LayerAtDepth(double z) const
{
    // A depth equal to a top belongs to the layer starting there: with tops 0, 5 and 10, depth 5
    // gives layer 1. Depths above the first top give layer 0, as does an empty model, so callers
    // must check for layers before indexing.
    int found = 0;
    for (int i = 0; i < count(); ++i)
        if (layertops[static_cast<std::size_t>(i)] <= z)
            found = i;
    return found;
}

bool StartModel::DragValue(Curve curve, int k, double v)
{
    if (k < 0 || k >= count())
        return false;
    const auto i = static_cast<std::size_t>(k);
    // The allowed interval depends on the curve: a value moves between its limits, a limit between
    // the value and the end of the range. A missing limit cannot be dragged into being.
    double low = parmin, high = parmax;
    double *target = &layervalues[i];
    switch (curve) {
    case Curve::Value:
        if (hasLimit(layermins[i]))
            low = layermins[i];
        if (hasLimit(layermaxs[i]))
            high = layermaxs[i];
        break;
    case Curve::Min:
        if (!hasLimit(layermins[i]))
            return false;
        high = layervalues[i];
        target = &layermins[i];
        break;
    case Curve::Max:
        if (!hasLimit(layermaxs[i]))
            return false;
        low = layervalues[i];
        target = &layermaxs[i];
        break;
    }
    // Both ends are excluded, so a dragged point never lands on its neighbour, and a NaN is
    // refused.
    if (!(v > low && v < high))
        return false;
    *target = v;
    return true;
}

bool StartModel::DragTop(int k, double z, double bottom)
{
    if (k < 1 || k >= count())
        return false;
    const auto i = static_cast<std::size_t>(k);
    // The last layer has no top below it, so the caller's bottom bounds the drag.
    const double below = k + 1 < count() ? layertops[i + 1] : bottom;
    if (!(z > layertops[i - 1] && z < below))
        return false;
    layertops[i] = z;
    return true;
}

StartModel::Output StartModel::ModelToMeshLayers(const arofdoubleM &meshZnodes) const
{
    Output out;
    if (count() == 0)
        return out;
    for (std::size_t r = 0; r + 1 < meshZnodes.size(); ++r) {
        const double z0 = meshZnodes[r], z1 = meshZnodes[r + 1];
        double sum = 0.0, lo = 1e300, hi = -1e300;
        int withoutMin = 0;
        for (int j = 1; j <= 3; ++j) {
            // Three samples, at a quarter, half and three quarters of the row, stand for the whole
            // cell. For a row from 0 to 4, tops 0 and 2.5 and values 1 and 4, the samples at 1, 2
            // and 3 read 1, 1 and 4, which average to 2.
            const auto i = static_cast<std::size_t>(LayerAtDepth(z0 + (z1 - z0) * j / 4.0));
            sum += layervalues[i];
            if (hasLimit(layermins[i]))
                lo = std::min(lo, layermins[i]);
            else
                ++withoutMin;
            if (hasLimit(layermaxs[i]))
                hi = std::max(hi, layermaxs[i]);
        }
        double value = sum / 3.0;
        complexM pair {0.0, 0.0};
        // The cell takes the widest limits among its samples, unless two or more lack a minimum.
        // The test lo <= hi keeps the 1e300 start values out when no limit was found; a pair of
        // zeros then stands for no limits.
        if (withoutMin < 2 && lo <= hi)
            pair = {lo, hi};
        if (pair.re != 0.0 && pair.im != 0.0) {
            value = std::clamp(value, pair.re, pair.im);
            out.overall.re = std::min(out.overall.re, pair.re);
            out.overall.im = std::max(out.overall.im, pair.im);
        }
        out.values.push_back(value);
        out.limits.push_back(pair);
    }
    return out;
}

namespace {

// Values are clamped to the cell bounds of the method: a start value the mesh cannot hold would
// be stored as it is and drawn and inverted from outside its range.
void writeColumns(const StartModel::Output &out, const complexM &bounds, ararofdoubleM &grid,
                  ararofcomplexM &limits)
{
    // The limits must match the grid's shape before they are written by the same indices.
    if (limits.size() != grid.size())
        limits.resize(grid.size());
    for (std::size_t c = 0; c < grid.size(); ++c) {
        if (limits[c].size() != grid[c].size())
            limits[c].resize(grid[c].size(), complexM {0.0, 0.0});
        // Cells below the last model row keep their values and limits.
        for (std::size_t r = 0; r < grid[c].size() && r < out.values.size(); ++r) {
            grid[c][r] = std::min(std::max(out.values[r], bounds.re), bounds.im);
            limits[c][r] = out.limits[r];
        }
    }
}

} // namespace

void ApplyStartModel(MainWindowState &state, const StartModel &model, int method, bool allLines)
{
    MeshModel &mesh = state.mesh;
    complexM overall {1e30, -1e30};
    const auto take = [&overall](const StartModel::Output &out) {
        overall.re = std::min(overall.re, out.overall.re);
        overall.im = std::max(overall.im, out.overall.im);
    };
    const complexM bounds = mesh.valuelimits.of(method).bounds;
    // The active line is written through the mesh, so the loop over the lines skips it. Each other
    // line is sampled on its own znodes, as its rows may lie at other depths.
    const StartModel::Output active = model.ModelToMeshLayers(mesh.znodes);
    take(active);
    if (!mesh.grids.empty())
        writeColumns(active, bounds, mesh.grids[0], mesh.limits);

    survey &s = state.survdata;
    const std::size_t slot = method == 1 ? 1 : 0;
    if (allLines)
        for (std::size_t l = 0; l < s.lines.size(); ++l) {
            tlinesd &line = s.lines[l];
            if (static_cast<int>(l) == s.activeline || line.cellvalues[slot].empty())
                continue;
            const StartModel::Output out = model.ModelToMeshLayers(line.znodes);
            take(out);
            writeColumns(out, bounds, line.cellvalues[slot], line.celllimits[slot]);
        }
    // The starting 1e30 is still there if no smaller limit was taken, and the inversion range then
    // stays as it is. Otherwise it is only widened, never narrowed, so that it covers the new
    // limits.
    if (overall.re < 1e20) {
        InversionSettings &inv = state.inversion;
        double &lo = method == 1 ? inv.minres1 : inv.minres0;
        double &hi = method == 1 ? inv.maxres1 : inv.maxres0;
        lo = std::min(lo, overall.re);
        hi = std::max(hi, overall.im);
    }
    // One undo step for the whole apply.
    mesh.SaveUndo();
}

} // namespace kestrane
