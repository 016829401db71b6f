/*
 * Turns cell values into values at the mesh nodes and smooths a grid by repeated averaging. Both
 * work on grids indexed by column first, then row. Node values are area-weighted means of the
 * adjoining cells, and the smoothing replaces each value by the mean of itself and its four
 * neighbours, optionally on logarithms.
 */
#include "interp/section_values.h"

#include <algorithm>
#include <cmath>

namespace kestrane {

ararofdoubleM ContourNodeValues(const arofdoubleM &x, const arofdoubleM &z,
                                const ararofdoubleM &cells)
{
    if (x.size() < 2 || z.size() < 2)
        return {};
    const int nx = static_cast<int>(x.size()) - 1; // columns
    const int nz = static_cast<int>(z.size()) - 1; // rows
    // Returns false outside the mesh or where the cell array is too short, so such cells drop out
    // of the average.
    const auto cell = [&](int i, int j, double &v) {
        if (i < 0 || j < 0 || i >= nx || j >= nz || std::size_t(i) >= cells.size()
            || std::size_t(j) >= cells[std::size_t(i)].size())
            return false;
        v = cells[std::size_t(i)][std::size_t(j)];
        return true;
    };
    ararofdoubleM nodes(std::size_t(nx) + 1, arofdoubleM(std::size_t(nz) + 1, 0.0));
    for (int i = 0; i <= nx; ++i) {
        for (int j = 0; j <= nz; ++j) {
            double sum = 0, area = 0, plain = 0;
            int count = 0;
            // An inner node touches four cells, a border node two and a corner node one.
            for (const auto &[ci, cj] : {std::pair{i, j}, std::pair{i - 1, j - 1}, std::pair{i, j - 1},
                                        std::pair{i - 1, j}}) {
                double v = 0;
                if (!cell(ci, cj, v))
                    continue;
                // Areas of 1 and 3 with values 10 and 20 give (10 + 60) / 4 = 17.5.
                const double a = (x[std::size_t(ci) + 1] - x[std::size_t(ci)])
                                 * (z[std::size_t(cj) + 1] - z[std::size_t(cj)]);
                sum += a * v;
                area += a;
                plain += v;
                ++count;
            }
            double &node = nodes[std::size_t(i)][std::size_t(j)];
            // Coincident nodes can make the total area zero; the unweighted mean then stands in,
            // or the missing value if no cell adjoins.
            if (area != 0 && std::isfinite(sum / area))
                node = sum / area;
            else
                node = count > 0 ? plain / count : kMissing;
        }
    }
    return nodes;
}

ararofdoubleM ASmoothArray(const ararofdoubleM &grid, bool logarithmic, int passes)
{
    ararofdoubleM r = grid;
    if (logarithmic) {
        // Averaging logarithms yields a geometric mean, which needs positive values.
        for (auto &col : r)
            for (double &v : col)
                v = std::log(v);
    }
    if (!r.empty() && !r[0].empty()) {
        const int lastCol = static_cast<int>(r.size()) - 1;
        const int lastRow = static_cast<int>(r[0].size()) - 1;
        for (int pass = 0; pass < passes; ++pass) {
            // Each pass reads from a copy, so values already replaced in this pass do not affect
            // their neighbours.
            const ararofdoubleM w = r;
            const auto at = [&](int i, int j) {
                // Past the edge the nearest value is repeated, so a corner counts itself three
                // times out of five.
                const auto &col = w[std::size_t(std::clamp(i, 0, lastCol))];
                const int jj = std::clamp(j, 0, std::min(lastRow, static_cast<int>(col.size()) - 1));
                return col[std::size_t(jj)];
            };
            for (int i = 0; i <= lastCol; ++i) {
                for (int j = 0; j < static_cast<int>(r[std::size_t(i)].size()); ++j)
                    r[std::size_t(i)][std::size_t(j)] =
                        (at(i, j - 1) + at(i, j) + at(i, j + 1) + at(i - 1, j) + at(i + 1, j)) / 5;
            }
        }
    }
    if (logarithmic) {
        for (auto &col : r)
            for (double &v : col)
                v = std::exp(v);
    }
    return r;
}

} // namespace kestrane
