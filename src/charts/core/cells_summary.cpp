/*
 * Evens out grids of cell values, indexed by column and then row, and derives value ranges and
 * histograms from them. Averaging happens in a transformed space, entered through ScaleUse::to and
 * left through ScaleUse::from. SummarizeBlocks changes the rows from firstRow onward, by
 * EdgeSmooth and then MergeRegions, while SmoothCells changes only the rows before it. Both reject
 * an unknown scale type first and return a new grid, leaving the source as it was.
 */
#include "charts/core/cells_summary.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "numerics/arrays.h"
#include "numerics/interpolation.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

constexpr const char *kBadScale =
    QT_TRANSLATE_NOOP("kestrane::Messages", "Unknown value scale %1.");

bool validScale(int scaletype)
{
    return scaletype >= 0 && scaletype <= 2;
}

// The logarithm has no value at or below 0: such cells are taken at the smallest positive value
// present, and a grid without one is compared linearly.
struct ScaleUse {
    int scaletype = 0;
    double precision = 1;
    double floor = 0;

    double to(double v) const
    {
        // Written as a negated test so that NaN also takes the floor.
        if (scaletype == 1 && !(v > 0))
            v = floor;
        return SummaryScale(v, scaletype, precision);
    }
    double from(double t) const { return SummaryScaleInv(t, scaletype, precision); }
};

ScaleUse scaleFor(int scaletype, double precision, const ararofdoubleM &grid,
                  std::initializer_list<double> extra)
{
    ScaleUse s {scaletype, precision > 0 ? precision : 1.0, 0};
    if (scaletype != 1)
        return s;
    // The extra values compete with the cells for the floor. With cells 0, 5 and 0.1 and no
    // smaller positive extra, the floor is 0.1 and the cell 0 is compared as log(0.1).
    double smallest = std::numeric_limits<double>::infinity();
    for (const arofdoubleM &col : grid)
        for (const double v : col)
            if (v > 0 && v < smallest)
                smallest = v;
    for (const double v : extra)
        if (v > 0 && v < smallest)
            smallest = v;
    if (!std::isfinite(smallest))
        s.scaletype = 0;
    s.floor = smallest;
    return s;
}

std::size_t rowsOf(const ararofdoubleM &g)
{
    // The first column stands for all of them: callers loop to this height in every column, so the
    // grid must be rectangular.
    return g.empty() ? 0 : g[0].size();
}

} // namespace

double SummaryScale(double v, int scaletype, double precision)
{
    switch (scaletype) {
    case 0:
        return v;
    case 1:
        return std::log(v);
    case 2:
        return PseudoLog(precision, v);
    default:
        return 0;
    }
}

double SummaryScaleInv(double t, int scaletype, double precision)
{
    switch (scaletype) {
    case 0:
        return t;
    case 1:
        return std::exp(t);
    case 2:
        return PseudoLogInv(precision, t);
    default:
        return 0;
    }
}

// Each pass replaces a cell by a weighted mean of itself and its neighbours. Neighbours that
// differ much count little, so small ripples fade while sharp steps largely stay.
void EdgeSmooth(ararofdoubleM &g, int passes, int firstRow, double percent)
{
    const int nc = int(g.size());
    const int nr = int(rowsOf(g));
    const int r0 = std::max(firstRow, 0);
    if (nc == 0 || nr == 0 || r0 >= nr || passes <= 0 || !(percent > 0))
        return;
    // Neighbours of (i, j): left, right, above (not above r0) and below, inside the grid.
    const auto forNeighbours = [&](int i, int j, auto &&f) {
        if (i > 0)
            f(i - 1, j);
        if (i < nc - 1)
            f(i + 1, j);
        if (j - 1 >= r0)
            f(i, j - 1);
        if (j < nr - 1)
            f(i, j + 1);
    };
    double count = 0, sum = 0, largest = 0;
    for (int i = 0; i < nc; ++i)
        for (int j = r0; j < nr; ++j)
            forNeighbours(i, j, [&](int a, int b) {
                const double d =
                    g[std::size_t(i)][std::size_t(j)] - g[std::size_t(a)][std::size_t(b)];
                count += 1;
                sum += d * d;
                largest = std::max(largest, d * d);
            });
    if (!(largest > 0) || count == 0 || !std::isfinite(sum))
        return;
    // The squared difference at which a neighbour gets half its greatest weight: a geometric mean
    // of the mean and the largest squared difference, weighted 10 to 1, scaled by percent.
    const double K =
        std::exp((10 * std::log(sum / count) + std::log(largest)) / 11) * percent / 100;
    if (!(K > 0) || !std::isfinite(K))
        return;
    // Each pass reads prev and writes g, so the order of visiting cells does not matter.
    ararofdoubleM prev = g;
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < nc; ++i)
            for (int j = r0; j < nr; ++j) {
                const double v = prev[std::size_t(i)][std::size_t(j)];
                double num = 0, den = 0;
                forNeighbours(i, j, [&](int a, int b) {
                    const double vk = prev[std::size_t(a)][std::size_t(b)];
                    // The weight runs from 2 for an equal neighbour towards 0 for a distant one.
                    // With K = 4, v = 10 and a single neighbour at 12, w is 1 and the cell becomes
                    // 22 / 2 = 11.
                    const double w = 2 * K / (K + (v - vk) * (v - vk));
                    num += v + w * vk;
                    den += 1 + w;
                });
                if (den > 0)
                    g[std::size_t(i)][std::size_t(j)] = num / den;
            }
        prev = g;
    }
}

// Flood-fills cells of equal class that touch by side or corner and gives each region its plain
// mean. On return classes holds region ids, counted from 0 in scan order, with -1 in rows before
// firstRow. On entry it must have the shape of values.
void MergeRegions(std::vector<std::vector<long long>> &classes, int firstRow, ararofdoubleM &values)
{
    const int nc = int(values.size());
    const int nr = int(rowsOf(values));
    const int r0 = std::max(firstRow, 0);
    std::vector<std::vector<long long>> region(std::size_t(nc),
                                               std::vector<long long>(std::size_t(nr), -1));
    long long next = 0;
    std::deque<std::pair<int, int>> queue;
    std::vector<std::pair<int, int>> members;
    for (int i = 0; i < nc; ++i)
        for (int j = r0; j < nr; ++j) {
            if (region[std::size_t(i)][std::size_t(j)] >= 0)
                continue;
            const long long cls = classes[std::size_t(i)][std::size_t(j)];
            const long long id = next++;
            region[std::size_t(i)][std::size_t(j)] = id;
            queue.assign(1, {i, j});
            members.clear();
            double sum = 0;
            while (!queue.empty()) {
                const auto [a, b] = queue.front();
                queue.pop_front();
                members.emplace_back(a, b);
                sum += values[std::size_t(a)][std::size_t(b)];
                for (int da = -1; da <= 1; ++da)
                    for (int db = -1; db <= 1; ++db) {
                        const int x = a + da, y = b + db;
                        if ((da == 0 && db == 0) || x < 0 || x >= nc || y < r0 || y >= nr)
                            continue;
                        if (region[std::size_t(x)][std::size_t(y)] >= 0
                            || classes[std::size_t(x)][std::size_t(y)] != cls)
                            continue;
                        // Marked on entering the queue, not on leaving it, so that no cell is
                        // queued and summed twice.
                        region[std::size_t(x)][std::size_t(y)] = id;
                        queue.emplace_back(x, y);
                    }
            }
            const double mean = sum / double(members.size());
            for (const auto &[a, b] : members)
                values[std::size_t(a)][std::size_t(b)] = mean;
        }
    classes = std::move(region);
}

Expected<ararofdoubleM> SummarizeBlocks(int scaletype, const ararofdoubleM &source, int firstRow,
                                        double precision, double maximum, double minimum,
                                        int classes)
{
    if (!validScale(scaletype))
        return failWith(kBadScale, {std::to_string(scaletype)});
    const ScaleUse s = scaleFor(scaletype, precision, source, {maximum, minimum});
    const int n = std::max(classes, 1);
    const double w = std::fabs(s.to(maximum) - s.to(minimum)) / n;
    ararofdoubleM t = source;
    for (arofdoubleM &col : t)
        for (double &v : col)
            v = s.to(v);
    // More classes mean a smaller percent and less smoothing; from 100 classes on, EdgeSmooth
    // returns at once.
    EdgeSmooth(t, 50, firstRow, 100.0 - classes);
    // A range of no width (or none at all) puts every cell in one class.
    const bool classed = w > 0 && std::isfinite(w);
    std::vector<std::vector<long long>> cls(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        cls[i].resize(t[i].size());
        for (std::size_t j = 0; j < t[i].size(); ++j) {
            // Classes are bands centred on multiples of w, not counted from the minimum. For a
            // linear range of 0 to 10 and 5 classes, w is 2: 4.8 falls in class 2 and 5.2 in class
            // 3.
            const double c = classed ? roundHalfEven(t[i][j] / w) : 0.0;
            // The clamp keeps the value within long long, since converting a larger double is
            // undefined.
            cls[i][j] = std::isfinite(c) ? (long long)std::clamp(c, -9.0e18, 9.0e18) : 0;
        }
    }
    MergeRegions(cls, firstRow, t);
    ararofdoubleM result = source;
    const std::size_t r0 = std::size_t(std::max(firstRow, 0));
    for (std::size_t i = 0; i < t.size(); ++i)
        for (std::size_t j = r0; j < t[i].size(); ++j)
            result[i][j] = s.from(t[i][j]);
    return result;
}

// Replaces each cell before firstRow by the mean of itself and its side neighbours in scale space.
// On the logarithmic scale this is a geometric mean: 1 and 100 give 10. Row firstRow is not
// changed but still feeds the row before it.
Expected<ararofdoubleM> SmoothCells(int firstRow, int scaletype, const ararofdoubleM &source,
                                    double precision)
{
    if (!validScale(scaletype))
        return failWith(kBadScale, {std::to_string(scaletype)});
    const ScaleUse s = scaleFor(scaletype, precision, source, {});
    ararofdoubleM t = source;
    for (arofdoubleM &col : t)
        for (double &v : col)
            v = s.to(v);
    ararofdoubleM result = source;
    const int nc = int(t.size());
    const int nr = int(rowsOf(t));
    for (int i = 0; i < nc; ++i)
        for (int j = 0; j < std::min(firstRow, nr); ++j) {
            double sum = t[std::size_t(i)][std::size_t(j)];
            int count = 1;
            const auto add = [&](int a, int b) {
                if (a >= 0 && a < nc && b >= 0 && b < nr) {
                    sum += t[std::size_t(a)][std::size_t(b)];
                    ++count;
                }
            };
            add(i - 1, j);
            add(i + 1, j);
            add(i, j - 1);
            add(i, j + 1);
            result[std::size_t(i)][std::size_t(j)] = s.from(sum / count);
        }
    return result;
}

// Opens a range whose ends are equal: 5 and 5 become 0.5 and 50, -5 and -5 become -50 and -0.5,
// and 0 and 0 become -1 and 1.
void WidenEmptyRange(double &minimum, double &maximum)
{
    if (minimum != maximum)
        return;
    maximum *= 10;
    minimum /= 10;
    if (minimum == maximum) {
        minimum = -1;
        maximum = 1;
    }
    // Negative values widen the other way round.
    if (minimum > maximum)
        std::swap(minimum, maximum);
}

// Leaves out about 2 % of the finite values at each end, so that a few outliers do not stretch the
// range. Without a finite value both arguments stay as they were.
void AutomaticRange(const ararofdoubleM &grid, double &minimum, double &maximum)
{
    arofdoubleM all;
    for (const arofdoubleM &col : grid)
        for (const double v : col)
            if (std::isfinite(v))
                all.push_back(v);
    if (all.empty())
        return;
    std::sort(all.begin(), all.end());
    const std::size_t n = all.size();
    // With 100 values k is 2 and the range runs from all[2] to all[97]; with 20 values k is 0 and
    // nothing is cut.
    const auto k = std::size_t(roundHalfEven(0.02 * double(n)));
    double lo = all[std::min(k, n - 1)];
    double hi = all[n - 1 - std::min(k, n - 1)];
    if (lo == hi || lo > hi) {
        lo = all.front();
        hi = all.back();
    }
    WidenEmptyRange(lo, hi);
    minimum = lo;
    maximum = hi;
}

// Values outside lo to hi are counted in the end bins, not dropped. A logarithmic request falls
// back to linear bins when either limit is not positive; otherwise it skips cells at or below 0.
arofintM ValueHistogram50(const ararofdoubleM &grid, double lo, double hi, bool logarithmic)
{
    arofintM bins(50, 0);
    if (logarithmic && !(lo > 0 && hi > 0))
        logarithmic = false;
    const double a = logarithmic ? std::log(lo) : lo;
    const double b = logarithmic ? std::log(hi) : hi;
    for (const arofdoubleM &col : grid)
        for (const double v : col) {
            if (logarithmic && !(v > 0))
                continue;
            if (!std::isfinite(v))
                continue;
            const double w = logarithmic ? std::log(v) : v;
            // Rounding centres bin k on lo plus k fiftieths of the range. For 0 to 50 on the
            // linear scale, 0.4 goes to bin 0 and 0.6 to bin 1, while 49.6 rounds to 50 and is
            // clamped to 49.
            double k = b != a ? roundHalfEven((w - a) * 50 / (b - a)) : 0.0;
            k = std::clamp(k, 0.0, 49.0);
            ++bins[std::size_t(k)];
        }
    return bins;
}

} // namespace kestrane
