/*
 * Moves parts of a model between mesh grids and plain text: a selection of cells, a 1D log
 * averaged over columns, and a node table for Geosoft. Selections are stored relative to their
 * upper-left corner, so a copied block can be put down at another corner. Logs go out as centre,
 * value, top and bottom, come back as LogRow entries, and are averaged onto the mesh rows by
 * overlap. The Geosoft table first turns cell values into node values, because its lines follow
 * the nodes. Input that does not fit is mostly skipped without an error.
 */
#include <algorithm>
#include <cmath>

#include "io/model_text.h"
#include "model_text_common.h"
#include "numerics/number_text.h"
#include "numerics/text_lines.h"
#include "survey/line_projection.h"

namespace kestrane {

namespace {

// The smallest column and row index of any selected cell; (0, 0) without one.
bool selectionCorner(const ararofboolM &selected, std::size_t &c0, std::size_t &r0)
{
    bool any = false;
    c0 = r0 = 0;
    for (std::size_t c = 0; c < selected.size(); ++c)
        for (std::size_t r = 0; r < selected[c].size(); ++r)
            if (selected[c][r]) {
                // Column and row are minimised separately, so the corner itself need not be
                // selected: cells (3, 5) and (4, 4) give (3, 4).
                c0 = any ? std::min(c0, c) : c;
                r0 = any ? std::min(r0, r) : r;
                any = true;
            }
    return any;
}

} // namespace

std::string SelectionText(const ararofdoubleM &grid, const ararofboolM &selected)
{
    std::size_t c0 = 0, r0 = 0;
    // An empty text means nothing was selected, so there is no corner to measure from.
    if (!selectionCorner(selected, c0, r0))
        return {};
    std::string out;
    for (std::size_t c = 0; c < selected.size() && c < grid.size(); ++c)
        for (std::size_t r = 0; r < selected[c].size() && r < grid[c].size(); ++r)
            if (selected[c][r])
                out += std::to_string(c - c0) + ' ' + std::to_string(r - r0) + ' '
                    + ExpText(grid[c][r]) + " \r\n";
    return out;
}

void LoadSelectionText(std::string_view text, ararofdoubleM &grid, const ararofboolM &selected)
{
    std::size_t c0 = 0, r0 = 0;
    // The result is ignored on purpose of the fallback: without a selection the block is placed
    // from cell (0, 0). The selection supplies only the corner, so cells outside it are
    // overwritten too.
    selectionCorner(selected, c0, r0);
    for (std::string_view line : TextLines(text)) {
        const arofdoubleM numbers = ParseDoubleLine(line);
        if (numbers.size() < 3)
            continue;
        const double c = double(c0) + roundHalfEven(numbers[0]);
        const double r = double(r0) + roundHalfEven(numbers[1]);
        // The range is tested on doubles before the conversion to an index, since converting a
        // negative or huge number would be undefined. The negated form also rejects NaN.
        if (!(c >= 0 && c < double(grid.size())))
            continue;
        arofdoubleM &column = grid[std::size_t(c)];
        if (!(r >= 0 && r < double(column.size())))
            continue;
        column[std::size_t(r)] = numbers[2];
    }
}

int ColumnOfDistance(const arofdoubleM &xnodes, double x)
{
    if (isMissing(x))
        return -1;
    // Columns include their left node but not their right one, so a shared node belongs to the
    // column on its right, and the very last node gives -1 like a point off the line.
    for (std::size_t i = 0; i + 1 < xnodes.size(); ++i)
        if (xnodes[i] <= x && x < xnodes[i + 1])
            return int(i);
    return -1;
}

std::string Extract1DLogText(const ararofdoubleM &grid, const arofdoubleM &znodes, int i0, int i1)
{
    // The two columns may come in either order; both ends are included in the average.
    const int a = std::min(i0, i1), b = std::max(i0, i1);
    if (a < 0 || std::size_t(b) >= grid.size() || znodes.size() < 2)
        return {};
    std::string out;
    for (std::size_t k = 0; k + 1 < znodes.size(); ++k) {
        double sum = 0.0;
        int n = 0;
        // A column too short to have this row is left out of the divisor as well, so it does not
        // pull the mean down. With no column left, the row is still written, with a missing value.
        for (int c = a; c <= b; ++c)
            if (k < grid[std::size_t(c)].size()) {
                sum += grid[std::size_t(c)][k];
                ++n;
            }
        const double v = n ? sum / n : kMissing;
        out += ExpText((znodes[k] + znodes[k + 1]) / 2.0) + ' ' + ExpText(v) + ' '
            + ExpText(znodes[k]) + ' ' + ExpText(znodes[k + 1]) + "\r\n";
    }
    return out;
}

std::vector<LogRow> ReadLogRows(std::string_view text)
{
    std::vector<LogRow> rows;
    for (std::string_view line : TextLines(text)) {
        const arofdoubleM numbers = ParseDoubleLine(line);
        // Exactly four numbers mark a row, as written by Extract1DLogText; headings and other
        // lines drop out. The first number, the centre depth, is not kept because top and bottom
        // define the row.
        if (numbers.size() != 4)
            continue;
        rows.push_back({numbers[1], numbers[2], numbers[3]});
    }
    if (!rows.empty())
        rows.back().bottom = 1e19;
    return rows;
}

void Load1DLog(const std::vector<LogRow> &log, ararofdoubleM &grid, const arofdoubleM &znodes,
               int i, int j)
{
    // Unlike Extract1DLogText, the columns must come in ascending order; a reversed or outside
    // range changes nothing.
    if (i < 0 || j < i || std::size_t(j) >= grid.size())
        return;
    for (int c = i; c <= j; ++c) {
        arofdoubleM &column = grid[std::size_t(c)];
        for (std::size_t k = 0; k + 1 < znodes.size() && k < column.size(); ++k) {
            const double zk = znodes[k], zk1 = znodes[k + 1];
            // Every log row's share of the mesh row counts once, by its overlap.
            double n = 0.0, w = 0.0;
            for (const LogRow &l : log) {
                // Zero cannot enter a harmonic mean, as it would divide by zero, so it is treated
                // like a missing value.
                if (l.value == 0.0 || isMissing(l.value))
                    continue;
                const double overlap = std::min(l.bottom, zk1) - std::max(l.top, zk);
                if (!(overlap > 0.0))
                    continue;
                w += overlap;
                n += overlap / l.value;
            }
            // This is the thickness-weighted harmonic mean. A mesh row from 0 to 10 with value 2
            // down to 4 and value 3 below gives 10 / (4 / 2 + 6 / 3) = 2.5. A cell without
            // overlap, or whose terms cancel out, keeps its old value.
            if (w != 0.0 && n != 0.0 && std::isfinite(w / n))
                column[k] = w / n;
        }
    }
}

ararofdoubleM NodeValuesOfCells(const ararofdoubleM &cells, std::size_t xCount, std::size_t zCount)
{
    ararofdoubleM out(xCount, arofdoubleM(zCount, 0.0));
    if (cells.empty() || cells[0].empty())
        return out;
    // The row limit comes from the first column, so the cells are expected to form a rectangle.
    const std::ptrdiff_t lastC = std::ptrdiff_t(cells.size()) - 1;
    const std::ptrdiff_t lastR = std::ptrdiff_t(cells[0].size()) - 1;
    const auto clampTo = [](std::ptrdiff_t v, std::ptrdiff_t hi) {
        return std::size_t(std::clamp<std::ptrdiff_t>(v, 0, hi));
    };
    for (std::size_t i = 0; i < xCount; ++i)
        for (std::size_t j = 0; j < zCount; ++j) {
            double sum = 0.0;
            for (std::ptrdiff_t dc : {-1, 0})
                for (std::ptrdiff_t dr : {-1, 0}) {
                    // Each node averages the four cells that meet at it. At an edge the clamping
                    // repeats the border cell, so a corner node simply takes its corner cell,
                    // counted four times.
                    const arofdoubleM &column = cells[clampTo(std::ptrdiff_t(i) + dc, lastC)];
                    const std::size_t r = clampTo(std::ptrdiff_t(j) + dr, lastR);
                    sum += r < column.size() ? column[r] : 0.0;
                }
            out[i][j] = sum / 4.0;
        }
    return out;
}

std::string GeosoftDatText(const GeosoftInput &in)
{
    const std::size_t xCount = std::min(in.xnodes.size(), in.nodeZ.size());
    std::size_t zCount = in.nodeZ.empty() ? 0 : in.nodeZ[0].size();
    // The shortest node column sets the depth count, so each line has the same number of fields as
    // the header.
    for (std::size_t i = 0; i < xCount; ++i)
        zCount = std::min(zCount, in.nodeZ[i].size());
    std::string out = "profile\tX\tY\tPicket\t";
    for (std::size_t j = 1; j <= zCount; ++j)
        out += "Z" + std::to_string(j) + '\t';
    const std::string value = in.magnetics ? "Mag" : "Grav";
    for (std::size_t j = 1; j <= zCount; ++j)
        out += value + std::to_string(j) + '\t';
    out += "\r\n";
    const ararofdoubleM values = NodeValuesOfCells(in.cells, xCount, zCount);
    const double first = xCount ? in.xnodes.front() : 0.0;
    const double span = xCount ? in.xnodes[xCount - 1] - first : 0.0;
    for (std::size_t i = 0; i < xCount; ++i) {
        out += in.lineName + '\t';
        // The node's share of the line length picks the point along the plan polyline. Without a
        // polyline, or on a line of zero length where the share would divide by zero, zeros keep
        // the later fields in place.
        if (in.geocoords.size() >= 2 && span != 0.0) {
            const complexM p = PolylinePointAt(in.geocoords, (in.xnodes[i] - first) / span);
            out += ExpText(p.re) + '\t' + ExpText(p.im) + '\t';
        } else {
            out += "0\t0\t";
        }
        out += ExpText(in.xnodes[i]) + '\t';
        // Depth is turned into elevation by the sign: a node at 10 with an offset of 2 is written
        // as -12.
        for (std::size_t j = 0; j < zCount; ++j)
            out += ExpText(-(in.nodeZ[i][j] + in.displayOffset)) + '\t';
        for (std::size_t j = 0; j < zCount; ++j)
            out += ExpText(values[i][j]) + '\t';
        out += "\r\n";
    }
    return out;
}

} // namespace kestrane
