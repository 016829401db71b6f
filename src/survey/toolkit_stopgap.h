#pragma once
// Table interpolation and statistics the mesh needs, kept private to this module until the
// numeric toolkit offers them; then these calls switch to it and this header goes.

#include <cmath>
#include <cstddef>

#include "numerics/arrays.h"

namespace kestrane::stopgap {

inline double LinInterp(double x, double x1, double x2, double y1, double y2)
{
    if (x1 == x2)
        return y1;
    return y1 + (x - x1) / (x2 - x1) * (y2 - y1);
}

// Piecewise-linear in an ascending table, clamped to the end values.
inline double InterpTable(const arofdoubleM &xs, const arofdoubleM &ys, double x)
{
    const std::size_t n = xs.size();
    if (n == 0)
        return 0.0;
    if (x <= xs[0])
        return ys[0];
    for (std::size_t i = 1; i < n; ++i) {
        if (x <= xs[i])
            return LinInterp(x, xs[i - 1], xs[i], ys[i - 1], ys[i]);
    }
    return ys[n - 1];
}

// InterpTable for ascending queries, the search index carried from one query to the next.
inline arofdoubleM InterpTableMany(const arofdoubleM &queries, const arofdoubleM &xs,
                                   const arofdoubleM &ys)
{
    arofdoubleM out(queries.size(), 0.0);
    const std::size_t n = xs.size();
    if (n == 0)
        return out;
    std::size_t i = 0;
    for (std::size_t q = 0; q < queries.size(); ++q) {
        const double x = queries[q];
        while (i < n && x > xs[i])
            ++i;
        if (i == 0)
            out[q] = ys[0];
        else if (i == n)
            out[q] = ys[n - 1];
        else
            out[q] = LinInterp(x, xs[i - 1], xs[i], ys[i - 1], ys[i]);
    }
    return out;
}

// InterpTable over (x, y) points; 0 for an empty list.
inline double InterpPoints(const arofcomplexM &pts, double x)
{
    const std::size_t n = pts.size();
    if (n == 0)
        return 0.0;
    if (x <= pts[0].re)
        return pts[0].im;
    for (std::size_t i = 1; i < n; ++i) {
        if (x <= pts[i].re)
            return LinInterp(x, pts[i - 1].re, pts[i].re, pts[i - 1].im, pts[i].im);
    }
    return pts[n - 1].im;
}

// Largest valid element; -1e20 when there is none.
inline double MaxValue(const arofdoubleM &a)
{
    double m = -1e20;
    for (double v : a) {
        if (isValid(v) && v > m)
            m = v;
    }
    return m;
}

// The valid element that survives repeated removal of the element farthest from the mean of
// those left (the first among equally far ones); kMissing when none is valid.
inline double RobustMean(const arofdoubleM &a)
{
    arofdoubleM act;
    for (double v : a) {
        if (isValid(v))
            act.push_back(v);
    }
    if (act.empty())
        return kMissing;
    for (;;) {
        double sum = 0.0;
        for (double v : act)
            sum += v;
        const double mean = sum / static_cast<double>(act.size());
        if (act.size() <= 1)
            return mean;
        std::size_t far = 0;
        double farDist = -1.0;
        bool allEqual = true;
        for (std::size_t i = 0; i < act.size(); ++i) {
            const double d = std::fabs(act[i] - mean);
            if (act[i] != mean)
                allEqual = false;
            if (d > farDist) {
                farDist = d;
                far = i;
            }
        }
        if (allEqual)
            return mean;
        act.erase(act.begin() + static_cast<std::ptrdiff_t>(far));
    }
}

} // namespace kestrane::stopgap
