#include "numerics/statistics.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace kestrane {

int CountValid(const arofdoubleM &values)
{
    return static_cast<int>(std::count_if(values.begin(), values.end(), isValid));
}

double SumValid(const arofdoubleM &values)
{
    double s = 0.0;
    for (double v : values)
        if (isValid(v))
            s += v;
    return s;
}

double MeanValid(const arofdoubleM &values)
{
    const int n = CountValid(values);
    return n == 0 ? kMissing : SumValid(values) / n;
}

double RobustMean(const arofdoubleM &values)
{
    // The element farthest from the mean of a set is always its smallest or its largest, so the
    // survivors are a contiguous run of the values in sorted order. Sorting (value, index) keeps
    // the whole removal O(n log n) instead of a rescan of every element per removal, which
    // matters for the reference model of a mesh with tens of thousands of cells.
    struct Item {
        double v;
        std::size_t index;
    };
    std::vector<Item> items;
    items.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        if (isValid(values[i]))
            items.push_back({values[i], i});
    if (items.empty())
        return kMissing;
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.v < b.v || (a.v == b.v && a.index < b.index);
    });

    // Active run [lo, hi). The top group (equal largest values) is removed lowest index first
    // (ties go to the first in array order), which is its front: topSkip counts those removed.
    std::size_t lo = 0, hi = items.size();
    auto groupStart = [&](std::size_t end) {
        std::size_t s = end - 1;
        while (s > lo && items[s - 1].v == items[end - 1].v)
            --s;
        return s;
    };
    std::size_t topStart = groupStart(hi), topSkip = 0;
    // A running sum in extended precision stands in for re-summing the survivors each time.
    Extended sum = 0;
    for (const Item &it : items)
        sum += it.v;

    for (;;) {
        const std::size_t count = hi - lo;
        const double mean = static_cast<double>(sum / static_cast<Extended>(count));
        const double vmin = items[lo].v, vmax = items[hi - 1].v;
        if (count <= 1 || (vmin == mean && vmax == mean))
            return mean;
        const double dLow = mean - vmin, dHigh = vmax - mean;
        bool removeLow;
        if (dLow != dHigh)
            removeLow = dLow > dHigh;
        else
            removeLow = items[lo].index < items[topStart + topSkip].index;
        if (removeLow) {
            sum -= items[lo].v;
            ++lo;
            if (topStart < lo) { // the low end reached the top group
                topStart = lo;
                topSkip = 0;
            }
        } else {
            // Every active element of the top group has the same value, so the run simply
            // shrinks at its end while the front of the group is what counts as removed.
            sum -= vmax;
            --hi;
            ++topSkip;
            if (hi == topStart && hi > lo) { // the top group is used up
                topStart = groupStart(hi);
                topSkip = 0;
            }
        }
    }
}

namespace {

// One pass over the valid elements keeping the qualifying extreme. `better(v, r)` says v replaces
// the running result r; `qualifies(v)` filters by sign.
template <typename Rows, typename Qualifies, typename Better>
double extreme(const Rows &rows, double nothing, Qualifies qualifies, Better better)
{
    bool found = false;
    double r = nothing;
    for (const auto &row : rows)
        for (double v : row) {
            if (!isValid(v) || !qualifies(v))
                continue;
            if (!found || better(v, r)) {
                r = v;
                found = true;
            }
        }
    return r;
}

template <typename Rows> double maxValue(const Rows &rows, int mode)
{
    const auto gt = [](double a, double b) { return a > b; };
    const auto lt = [](double a, double b) { return a < b; };
    switch (mode) {
    case 0:
        return extreme(rows, kNothingLow, [](double) { return true; }, gt);
    case 1:
        return extreme(rows, kNothingLow, [](double v) { return v > 0; }, gt);
    case 2:
        return extreme(rows, kNothingHigh, [](double v) { return v < 0; }, lt);
    default:
        return 0.0;
    }
}

template <typename Rows> double minValue(const Rows &rows, int mode)
{
    const auto gt = [](double a, double b) { return a > b; };
    const auto lt = [](double a, double b) { return a < b; };
    switch (mode) {
    case 0:
        return extreme(rows, kNothingHigh, [](double) { return true; }, lt);
    case 1:
        return extreme(rows, kNothingLow, [](double v) { return v > 0; }, lt);
    case 2:
        return extreme(rows, kNothingHigh, [](double v) { return v < 0; }, gt);
    default:
        return 0.0;
    }
}

// A one-row view so the 1-D forms share the 2-D loop.
struct OneRow {
    const arofdoubleM &row;
    const arofdoubleM *begin() const { return &row; }
    const arofdoubleM *end() const { return &row + 1; }
};

} // namespace

double MaxValue(const arofdoubleM &values, int mode) { return maxValue(OneRow{values}, mode); }
double MinValue(const arofdoubleM &values, int mode) { return minValue(OneRow{values}, mode); }
double MaxValue2D(const ararofdoubleM &rows, int mode) { return maxValue(rows, mode); }
double MinValue2D(const ararofdoubleM &rows, int mode) { return minValue(rows, mode); }

void sortarray(arofdoubleM &values)
{
    // The result of a bubble sort that swaps only strictly greater neighbours, in O(n log n).
    std::stable_sort(values.begin(), values.end());
}

void SortAscending(arofdoubleM &values)
{
    const auto strictly = [&](auto cmp) {
        for (std::size_t i = 1; i < values.size(); ++i)
            if (!cmp(values[i - 1], values[i]))
                return false;
        return true;
    };
    if (strictly(std::less<double>()))
        return;
    if (strictly(std::greater<double>())) {
        std::reverse(values.begin(), values.end());
        return;
    }
    std::make_heap(values.begin(), values.end());
    std::sort_heap(values.begin(), values.end());
}

} // namespace kestrane
