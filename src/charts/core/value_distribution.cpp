/*
 * Turns grid values into the data behind a histogram and a choice of isoline levels, and edits a
 * level list through values picked by the user. Both histogram builders pass over unusable cells
 * and scale themselves to the range of the rest. The isoline builder also scores each candidate
 * level by how sharply it separates neighbouring cells. In the editing half, NearestLevel ties a
 * picked value to a level, and the other functions keep to one pick per level on that basis.
 * RespaceLevels then moves the picked levels and spreads the others evenly between them. The
 * functions keep no state: levels and picks belong to the caller and are changed in place.
 */
#include "charts/core/value_distribution.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrane {

namespace {

// Both tests are needed before a value may enter a minimum, a sum or a bin index: a single NaN or
// infinity would spoil the range for all the others.
bool usable(double v)
{
    return std::isfinite(v) && isValid(v);
}

} // namespace

// --- the histogram -------------------------------------------------------------------------------

double ValueHistogram::binValue(int k) const
{
    // The bins are centred on evenly spaced values, so bin 0 stands for the minimum and the last
    // bin for the maximum. With 101 bins over 0 to 50, bin 20 would stand for 10.
    return minimum + double(k) / (kHistogramBins - 1) * (maximum - minimum);
}

// Works in two passes, since the bin of a value depends on the full range. The range takes in the
// limit lines as well as the data, so a line beyond the data still lies inside the histogram. The
// lines widen the range but are not counted.
ValueHistogram BuildHistogram(const arofdoubleM &values, double lower, double upper)
{
    ValueHistogram h;
    h.lowerShown = usable(lower);
    h.upperShown = usable(upper);
    bool any = false;
    const auto widen = [&](double v) {
        h.minimum = any ? std::min(h.minimum, v) : v;
        h.maximum = any ? std::max(h.maximum, v) : v;
        any = true;
    };
    if (h.lowerShown)
        widen(lower);
    if (h.upperShown)
        widen(upper);
    for (double v : values)
        if (usable(v))
            widen(v);
    const double span = h.maximum - h.minimum;
    for (double v : values) {
        if (!usable(v))
            continue;
        int bin = 0;
        // When all values are equal the span is 0 and the division would give NaN, so they all go
        // into bin 0.
        if (span > 0) {
            // Rounding to the nearest bin matches binValue. With 101 bins over 0 to 50, the value
            // 10.2 gives 20.4 and falls into bin 20.
            const double r = roundHalfEven((v - h.minimum) / span * (kHistogramBins - 1));
            bin = int(std::clamp(r, 0.0, double(kHistogramBins - 1)));
        }
        ++h.counts[std::size_t(bin)];
    }
    return h;
}

void LimitsFromLines(bool lowerShown, double lowerLine, bool upperShown, double upperLine,
                     double &lower, double &upper)
{
    // A hidden line borrows the position of the shown one, so the minimum and maximum below have
    // no effect on it. Two shown lines may have been dragged past each other: a lower line at 8
    // and an upper one at 3 give the limits 3 and 8. The limit of a hidden line is left as the
    // caller had it.
    const double a = lowerShown ? lowerLine : upperLine;
    const double b = upperShown ? upperLine : lowerLine;
    if (lowerShown)
        lower = std::min(a, b);
    if (upperShown)
        upper = std::max(a, b);
}

arofdoubleM GridValues(const ararofdoubleM &grid)
{
    arofdoubleM out;
    for (const arofdoubleM &column : grid)
        out.insert(out.end(), column.begin(), column.end());
    return out;
}

// --- isoline candidates --------------------------------------------------------------------------

IsolineHistogram BuildIsolineHistogram(const ararofdoubleM &grid, bool logarithmic)
{
    IsolineHistogram out;
    double a = 0, b = 0;
    bool any = false, positive = true;
    for (const arofdoubleM &column : grid)
        for (double v : column) {
            if (!usable(v))
                continue;
            a = any ? std::min(a, v) : v;
            b = any ? std::max(b, v) : v;
            any = true;
            positive = positive && v > 0;
        }
    if (!any)
        return out;
    // The logarithms of cells at or below 0 do not exist: such a grid is scored linearly.
    const bool lg = logarithmic && positive;
    out.logarithmic = lg;
    // Distances are measured on this scale, while the cells and levels themselves stay in plain
    // units.
    const auto t = [lg](double v) { return lg ? std::log(v) : v; };

    constexpr int n = kIsolineCandidates;
    arofdoubleM level(n);
    // Logarithmic levels have equal ratios: four of them from 1 to 1000 would be 1, 10, 100 and
    // 1000.
    for (int k = 0; k < n; ++k)
        level[std::size_t(k)] = lg
            ? std::exp(std::log(a) + (std::log(b) - std::log(a)) * k / (n - 1))
            : a + (b - a) * k / (n - 1);
    // The ends exactly at the extreme cells, so that both fall into a bin.
    level.front() = a;
    level.back() = b;

    // Histogram of the values between neighbouring candidates.
    arofdoubleM counts(n - 1, 0.0);
    for (const arofdoubleM &column : grid)
        for (double v : column) {
            if (!usable(v))
                continue;
            // Both ends of a bin are inclusive, so a value exactly on an inner level fits two
            // bins. Stopping at the first match counts it once, in the lower one.
            for (int k = 0; k < n - 1; ++k)
                if (level[std::size_t(k)] <= v && v <= level[std::size_t(k) + 1]) {
                    counts[std::size_t(k)] += 1;
                    break;
                }
        }
    const double topCount = *std::max_element(counts.begin(), counts.end());
    out.histogram.reserve(n - 1);
    for (int k = 0; k < n - 1; ++k) {
        const double lo = level[std::size_t(k)], hi = level[std::size_t(k) + 1];
        // The geometric mean is the middle on a logarithmic axis: between 10 and 1000 it is 100.
        const double centre = lg ? std::sqrt(lo * hi) : (lo + hi) / 2;
        out.histogram.emplace_back(centre, topCount > 0 ? counts[std::size_t(k)] / topCount : 0.0);
    }

    // Scores of sharp separation between neighbouring cells, both cells of a pair counting it.
    arofdoubleM score(n, 0.0);
    const int nc = int(grid.size());
    for (int i = 0; i < nc; ++i) {
        const arofdoubleM &col = grid[std::size_t(i)];
        for (int j = 0; j < int(col.size()); ++j) {
            const double u = col[std::size_t(j)];
            if (!usable(u))
                continue;
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    if (di == 0 && dj == 0)
                        continue;
                    const int ni = i + di, nj = j + dj;
                    // Columns may differ in length, so the row is checked against the neighbour's
                    // own column.
                    if (ni < 0 || ni >= nc || nj < 0 || nj >= int(grid[std::size_t(ni)].size()))
                        continue;
                    const double w = grid[std::size_t(ni)][std::size_t(nj)];
                    if (!usable(w) || w == u)
                        continue;
                    // Two different cells can still have logarithms that round to the same number.
                    // The check below keeps that zero out of the division.
                    const double e = std::abs(t(u) - t(w));
                    if (!(e > 0))
                        continue;
                    const double f = (t(u) + t(w)) / 2;
                    const double lo = std::min(u, w), hi = std::max(u, w);
                    for (int k = 0; k < n; ++k) {
                        const double L = level[std::size_t(k)];
                        if (L < lo || L > hi)
                            continue;
                        // The weight is 1 for a level midway between the two cells and falls to
                        // one half at either cell, times the squared difference. Linear cells 0
                        // and 4 give 16 to a level at 2 and 8 to a level at 0 or 4, so large jumps
                        // dominate the score.
                        score[std::size_t(k)] += (1 - std::abs(t(L) - f) / e) * e * e;
                    }
                }
        }
    }
    const double topScore = *std::max_element(score.begin(), score.end());
    out.scores.reserve(n);
    for (int k = 0; k < n; ++k)
        out.scores.emplace_back(level[std::size_t(k)],
                                topScore > 0 ? score[std::size_t(k)] / topScore : 0.0);
    return out;
}

// --- level editing -------------------------------------------------------------------------------

int NearestLevel(const arofdoubleM &levels, double v, bool logarithmic)
{
    // The result stays -1 for an empty list and for a NaN value, whose distances never compare as
    // smaller. On a tie the earlier level wins.
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double l = levels[i];
        // The scale can change the answer: between levels 10 and 100 the value 40 is nearer to 10
        // linearly, but nearer to 100 by logarithm.
        const double d =
            logarithmic && v > 0 && l > 0 ? std::abs(std::log(v) - std::log(l)) : std::abs(v - l);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

// Keeps at most one pick per level. With levels 10, 20 and 30 and a pick at 11, a new value of 12
// replaces it, while 19 belongs to the level 20 and is added.
void PickValue(arofdoubleM &picked, const arofdoubleM &levels, double v, bool logarithmic)
{
    const int level = NearestLevel(levels, v, logarithmic);
    if (level < 0)
        return;
    for (double &p : picked)
        if (NearestLevel(levels, p, logarithmic) == level) {
            p = v;
            return;
        }
    picked.push_back(v);
}

int PickedNear(const std::vector<int> &pixels, int x)
{
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const int d = std::abs(pixels[i] - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    // A hit means at most 2 pixels away. Among equally near picks the first one is returned.
    return best >= 0 && bestDistance < 3 ? best : -1;
}

// Also tidies `picked`: afterwards it runs parallel to the returned indices, ascending by level
// and without duplicates. With levels 1, 2, 3 and picks 2.9, 1.1, 3.2, the indices are 0 and 2 and
// the picks 1.1 and 2.9.
std::vector<int> SelectedLevels(arofdoubleM &picked, const arofdoubleM &levels, bool logarithmic)
{
    std::vector<std::pair<int, double>> pairs;
    for (double p : picked) {
        const int level = NearestLevel(levels, p, logarithmic);
        if (level >= 0)
            pairs.emplace_back(level, p);
    }
    // The sort must be stable, because the loop below keeps the first value of each level, and
    // that has to be the one picked first.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<int> indices;
    picked.clear();
    for (const auto &[level, value] : pairs) {
        if (!indices.empty() && indices.back() == level)
            continue;
        indices.push_back(level);
        picked.push_back(value);
    }
    return indices;
}

void RespaceLevels(arofdoubleM &levels, arofdoubleM &picked, bool logarithmic)
{
    if (picked.empty() || levels.empty())
        return;
    const std::vector<int> selected = SelectedLevels(picked, levels, logarithmic);
    // Relies on SelectedLevels having put `picked` in the same order as its result.
    for (std::size_t k = 0; k < selected.size(); ++k)
        levels[std::size_t(selected[k])] = picked[k];
    // Stretches between anchors: the first level, the selected ones, the last level.
    std::vector<int> anchors {0};
    for (int s : selected)
        if (s != anchors.back())
            anchors.push_back(s);
    const int last = int(levels.size()) - 1;
    if (anchors.back() != last)
        anchors.push_back(last);
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
        const int a = anchors[k], b = anchors[k + 1];
        const double la = levels[std::size_t(a)], lb = levels[std::size_t(b)];
        const bool lg = logarithmic && la > 0 && lb > 0;
        for (int i = a + 1; i < b; ++i) {
            // Levels strictly between two anchors are placed by index, whatever their old values.
            // From 0, 1, 2, 3, 4 with a pick at 2.4 the linear result is 0, 1.2, 2.4, 3.2, 4.
            const double s = double(i - a) / (b - a);
            levels[std::size_t(i)] = lg ? std::exp(std::log(la) + (std::log(lb) - std::log(la)) * s)
                                        : la + (lb - la) * s;
        }
    }
}

} // namespace kestrane
