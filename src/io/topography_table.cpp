/*
 * Builds a grid of text cells from a topography table, transfers its heights to survey points, and
 * smooths height profiles. ReadTopoTable puts station numbers and positions on the left and the
 * numeric lines of the text on the right, with role names in row 0. InsertCoordinates finds its
 * columns by those names alone and does nothing without an "Alt" header, which the reader does not
 * write, so roles must be set between the two calls. Gaps in the heights are then interpolated.
 * DenoiseProfile and SmoothTopography work on plain height arrays and share only the spline
 * helpers with the rest.
 */
#include "io/topography_table.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "numerics/data_file.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "numerics/spline.h"
#include "numerics/svd_ext.h"
#include "numerics/text_lines.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

// Bounds both the words read and the padded rectangle, because one long line widens every row of
// the grid.
constexpr std::size_t kMaxCells = 10'000'000;

bool holdsNumber(std::string_view line)
{
    return !ParseDoubleLine(line).empty();
}

// The last matching column wins, whichever role it matches: with "oldX" in column 1 and "X" in
// column 4, a search for both gives 4. No match gives -1, which cellValue accepts and answers with
// kMissing.
int roleColumn(const TopoGrid &g, std::initializer_list<std::string_view> roles)
{
    int found = -1;
    for (int c = 0; c < g.cols(); ++c)
        for (std::string_view r : roles)
            if (g.at(0, c) == r)
                found = c;
    return found;
}

// The checked way to read a number: a cell outside the grid and a value that is not finite both
// come back as kMissing, so callers test for one thing only.
double cellValue(const TopoGrid &g, int row, int col)
{
    if (col < 0 || row < 0 || row >= g.rows() || col >= g.cols())
        return kMissing;
    const double v = StrToValue(g.at(row, col));
    return std::isfinite(v) ? v : kMissing;
}

// Points sorted by x with equal x merged into their mean height: the Akima spline needs
// distinct nodes.
void mergeEqual(arofdoubleM &x, arofdoubleM &y)
{
    // Sorting indexes instead of values keeps each x with its y. No x may be NaN, as the
    // comparison would then not be a valid ordering.
    std::vector<std::size_t> order(x.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    arofdoubleM mx, my;
    std::vector<int> count;
    for (std::size_t k : order) {
        // Only exactly equal x are merged. For x 2, 1, 2 and y 10, 5, 20 the sums are 5 and 30
        // with counts 1 and 2, which gives x 1, 2 and y 5, 15.
        if (!mx.empty() && mx.back() == x[k]) {
            my.back() += y[k];
            ++count.back();
        } else {
            mx.push_back(x[k]);
            my.push_back(y[k]);
            count.push_back(1);
        }
    }
    for (std::size_t k = 0; k < my.size(); ++k)
        my[k] /= count[k];
    x = std::move(mx);
    y = std::move(my);
}

// The Akima spline through the points at u; a single distinct point gives its height.
double akimaAt(arofdoubleM x, arofdoubleM y, double u)
{
    // The arguments are copies, so sorting and merging here leave the caller's arrays as they
    // were.
    mergeEqual(x, y);
    if (x.empty())
        return kMissing;
    if (x.size() == 1)
        return y[0];
    const Expected<AkimaSpline> s = BuildAkimaSpline(x, y);
    return s ? SplineInterpolation(*s, u) : kMissing;
}

} // namespace

// Row and column must lie inside the grid; nothing is checked here. cellValue is the reader for
// positions that may fall outside.
std::string &TopoGrid::at(int row, int col)
{
    return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

const std::string &TopoGrid::at(int row, int col) const
{
    return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

// Cells inside the new size keep their text and added ones are empty. ReadTopoTable relies on this
// when it enlarges a grid that already holds the stations.
void TopoGrid::resize(int rows, int cols)
{
    cells.resize(static_cast<std::size_t>(rows));
    for (auto &r : cells)
        r.resize(static_cast<std::size_t>(cols));
}

// Row 0 holds the headers. Columns 0 and 1 hold station numbers and positions, column 2 numbers
// the rows of the file, and its words start at column 3. Stations and file rows are only set side
// by side here; matching them is left to InsertCoordinates.
Expected<TopoGrid> ReadTopoTable(std::string_view text, const arofdoubleM &positions, bool importmode)
{
    TopoGrid g;
    const int stations = static_cast<int>(positions.size());
    g.resize(stations + 1, 3);
    g.at(0, 0) = "#Ind";
    g.at(0, 1) = importmode ? "None" : "oldX";
    for (int k = 1; k <= stations; ++k) {
        g.at(k, 0) = std::to_string(k);
        g.at(k, 1) = ValueToStr(positions[static_cast<std::size_t>(k - 1)], 0, true);
    }

    std::vector<arofstrM> rows;
    std::size_t widest = 0;
    std::size_t words = 0;
    for (std::string_view line : TextLines(text)) {
        arofstrM fields;
        // Commas become spaces only if the line yields no number as it stands. A line without
        // numbers in either form, such as a heading, is dropped and does not count as a row.
        if (holdsNumber(line)) {
            fields = ParseWordLine(line);
        } else {
            std::string spaced(line);
            std::replace(spaced.begin(), spaced.end(), ',', ' ');
            if (!holdsNumber(spaced))
                continue;
            fields = ParseWordLine(spaced);
        }
        widest = std::max(widest, fields.size());
        words += fields.size();
        // Checked before the line is stored. The second product is the size of the final rectangle
        // including the three leading columns: with 997 words in the widest line, row 10 000 still
        // fits and row 10 001 is refused.
        if (words > kMaxCells || (rows.size() + 1) * (widest + 3) > kMaxCells)
            return Unexpected<Error>(Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                             "The table is too large: more than %1 cells."),
                                           {std::to_string(kMaxCells)}, 0));
        rows.push_back(std::move(fields));
    }
    if (rows.empty())
        return g;
    const int fileRows = static_cast<int>(rows.size());
    // The longer side sets the height and the shorter one stays blank below its end. Five stations
    // and eight file rows of up to four words give 9 rows by 7 columns.
    g.resize(std::max(fileRows + 1, g.rows()), 3 + static_cast<int>(widest));
    // One or two numeric rows are not taken over: the grid has grown, but the added cells stay
    // blank and filerows is not set.
    if (fileRows <= 2)
        return g;
    g.filerows = fileRows;
    g.at(0, 2) = "Ind";
    // "None" matches no role, so a file column is ignored until its header is changed.
    for (int c = 3; c < g.cols(); ++c)
        g.at(0, c) = "None";
    for (int r = 1; r <= fileRows; ++r) {
        g.at(r, 2) = std::to_string(r);
        const arofstrM &f = rows[static_cast<std::size_t>(r - 1)];
        for (std::size_t c = 0; c < f.size(); ++c)
            g.at(r, 3 + static_cast<int>(c)) = f[c];
    }
    return g;
}

// The limit is 64 MiB, tested on the file before any parsing. A read error is passed on unchanged.
Expected<TopoGrid> ReadTopoTableFile(const std::string &file, const arofdoubleM &positions, bool importmode)
{
    Expected<std::string> bytes = ReadTextFileBytes(
        file, 64u << 20,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is too large for a topography table."));
    if (!bytes)
        return Unexpected<Error>(bytes.error());
    return ReadTopoTable(*bytes, positions, importmode);
}

// Rows are paired with points by old position, or turned into new points on import, or else paired
// by order. All work is done on a copy, so a false result leaves points untouched; replaced tells
// whether the points now come from the table.
bool InsertCoordinates(const TopoGrid &g, arc2M &points, bool importmode, bool &replaced)
{
    // "X" serves both searches, so a single such column is the key for matching and the source of
    // new positions.
    const int oldCol = roleColumn(g, {"oldX", "X"});
    const int newCol = roleColumn(g, {"newX", "X"});
    const int altCol = roleColumn(g, {"Alt"});
    replaced = false;
    if (altCol < 0)
        return false;
    arc2M work = points;
    // New positions from an earlier call are dropped, so that only points served by this table
    // carry one.
    for (arc2 &p : work)
        p.newposition = kMissing;
    const int lastRow = g.rows() - 1;

    if (oldCol >= 0 && newCol >= 0) {
        for (arc2 &p : work)
            for (int r = 1; r <= lastRow; ++r) {
                const double f = cellValue(g, r, oldCol);
                if (isMissing(f))
                    continue;
                const double x = p.position;
                // The tolerance is relative, just under 1 % of the larger value: 101 matches 100
                // (1/101), 101.1 does not. The floor of 0.01 avoids dividing by zero and lets
                // values within 0.0001 match near zero. The loop goes on after a match, so the
                // last matching row wins.
                if (std::fabs(f - x) / std::max({std::fabs(f), std::fabs(x), 0.01}) >= 0.01)
                    continue;
                if (const double a = cellValue(g, r, altCol); !isMissing(a))
                    p.altitude = a;
                // Column 1 holds the stations' own positions, which are not new ones even if its
                // header says so.
                if (newCol != 1)
                    if (const double n = cellValue(g, r, newCol); !isMissing(n))
                        p.newposition = n;
            }
    } else if (newCol >= 0 && oldCol < 0 && importmode) {
        arc2M fresh;
        for (int r = 1; r <= lastRow; ++r) {
            const double n = cellValue(g, r, newCol);
            const double a = cellValue(g, r, altCol);
            if (!isMissing(n) && !isMissing(a))
                fresh.push_back({a, n, n});
        }
        // Rows lacking a position or a height were skipped; fewer than three complete ones cannot
        // replace the points.
        if (fresh.size() < 3)
            return false;
        work = std::move(fresh);
        replaced = true;
    } else {
        // Point k takes row k + 1, up to the end of the shorter side: ten points and four file
        // rows serve points 0 to 3. With no points the bound is -1 and the loop does not run.
        const int last = std::min(static_cast<int>(work.size()) - 1, g.filerows - 1);
        for (int k = 0; k <= last; ++k) {
            arc2 &p = work[static_cast<std::size_t>(k)];
            if (const double a = cellValue(g, k + 1, altCol); !isMissing(a))
                p.altitude = a;
            if (newCol >= 0 && newCol != 1)
                if (const double n = cellValue(g, k + 1, newCol); !isMissing(n))
                    p.newposition = n;
        }
    }

    // Heights the points had before count as known too, so a point without a matching row keeps
    // its height and supports its neighbours.
    arofdoubleM kx, ky;
    for (const arc2 &p : work)
        if (!isMissing(p.altitude)) {
            kx.push_back(p.position);
            ky.push_back(p.altitude);
        }
    if (kx.size() < 3) {
        replaced = false;
        return false;
    }
    // The choice counts points before merging. Six points at one x therefore take the spline
    // branch and merge into a single node, whose height is then used directly.
    if (kx.size() <= 5) {
        // The linear table wants ascending positions.
        mergeEqual(kx, ky);
        for (arc2 &p : work)
            if (isMissing(p.altitude))
                p.altitude = InterpTable(kx, ky, p.position);
    } else {
        mergeEqual(kx, ky);
        Expected<AkimaSpline> s = BuildAkimaSpline(kx, ky);
        for (arc2 &p : work)
            if (isMissing(p.altitude))
                p.altitude = kx.size() == 1 ? ky[0] : (s ? SplineInterpolation(*s, p.position) : kMissing);
    }
    points = std::move(work);
    return true;
}

// Changes y in place. Each pass moves a height towards the value its neighbours predict and leaves
// invalid points alone. Weights apply only if w is as long as x. The profile should ascend in x,
// as neighbours are taken in array order and the end slots are placed outward on that basis.
void DenoiseProfile(const arofdoubleM &x, const arofdoubleM &w, arofdoubleM &y, int passes)
{
    const std::size_t count = std::min(x.size(), y.size());
    const bool weighted = w.size() == x.size();
    double range = 0.0;
    std::vector<std::size_t> at;
    arofdoubleM X, Y, W, r, p, fresh, sx, sy;
    for (int pass = 0; pass < passes; ++pass) {
        at.clear();
        // Maps the packed slots back to places in y, so gaps are closed for the computation and
        // survive the write-back.
        for (std::size_t k = 0; k < count; ++k)
            if (!isMissing(y[k]) && std::isfinite(y[k]) && std::isfinite(x[k]))
                at.push_back(k);
        const std::size_t n = at.size();
        if (n < 6)
            return;
        // Slots 0 and n + 1 are the end slots; 1 … n the valid points.
        X.assign(n + 2, 0.0);
        Y.assign(n + 2, 0.0);
        W.assign(n + 2, 1.0);
        for (std::size_t i = 1; i <= n; ++i) {
            X[i] = x[at[i - 1]];
            Y[i] = y[at[i - 1]];
            W[i] = weighted ? w[at[i - 1]] : 1.0;
        }
        // The range of the first pass scales all passes, so the reliabilities stay comparable
        // while the profile flattens.
        if (pass == 0) {
            const auto [lo, hi] = std::minmax_element(Y.begin() + 1, Y.begin() + static_cast<long>(n) + 1);
            range = *hi - *lo;
            // Equal heights leave nothing to denoise (every reliability would be 0).
            if (range == 0.0)
                return;
        }
        // The end slots lie half the sum of the nearest gap and the mean gap outside. For x 0, 2,
        // 4, 6, 8, 20 the mean gap is 4, so they fall at -3 and 28.
        const double s = std::fabs(X[n] - X[1]) / static_cast<double>(n - 1);
        X[0] = X[1] - (std::fabs(X[2] - X[1]) + s) / 2;
        X[n + 1] = X[n] + (std::fabs(X[n] - X[n - 1]) + s) / 2;
        const auto span = [&](std::size_t from, std::size_t to) {
            return std::pair(arofdoubleM(X.begin() + static_cast<long>(from), X.begin() + static_cast<long>(to) + 1),
                             arofdoubleM(Y.begin() + static_cast<long>(from), Y.begin() + static_cast<long>(to) + 1));
        };
        {
            // The end height blends two extrapolations 3 to 1, with and without the outermost
            // point, which limits the pull of a bad end point. The right end below uses slot 0 as
            // a node, so this step must come first.
            auto [ax, ay] = span(1, n);
            auto [bx, by] = span(2, n);
            Y[0] = (3 * akimaAt(ax, ay, X[0]) + akimaAt(bx, by, X[0])) / 4;
        }
        {
            auto [ax, ay] = span(0, n);
            auto [bx, by] = span(0, n - 1);
            Y[n + 1] = (3 * akimaAt(ax, ay, X[n + 1]) + akimaAt(bx, by, X[n + 1])) / 4;
        }
        // Leave-one-out: the Akima spline's value on an interval depends on the three nodes on
        // either side only, so a window of the nodes around i gives the whole spline's value.
        r.assign(n + 2, 0.0);
        p.assign(n + 2, 0.0);
        const std::size_t last = n + 1;
        for (std::size_t i = 1; i <= n; ++i) {
            const std::size_t from = i >= 4 ? i - 4 : 0;
            const std::size_t to = std::min(last, i + 4);
            sx.clear();
            sy.clear();
            for (std::size_t k = from; k <= to; ++k)
                if (k != i) {
                    sx.push_back(X[k]);
                    sy.push_back(Y[k]);
                }
            p[i] = akimaAt(sx, sy, X[i]);
            // The closer the prediction, the higher the reliability: with range 10, a deviation of
            // 0.099 gives 100 and an exact hit 1000. The 0.001 keeps the divisor above zero.
            r[i] = 10 * std::sqrt(range / (std::fabs(Y[i] - p[i]) + 0.001));
        }
        fresh.assign(n + 2, 0.0);
        for (std::size_t i = 1; i <= n; ++i) {
            // The point counts ten times as much as its prediction: height 10 and prediction 21
            // give (1000 + 210) / 110 = 11 at reliability 100 and weight 1, before the neighbours.
            double num = r[i] * W[i] * Y[i] + r[i] * W[i] * p[i] / 10;
            double den = r[i] * W[i] + r[i] * W[i] / 10;
            if (i > 1) {
                // Neighbours add at most 0.01 each, so they matter mainly where the point's own
                // weight is zero. The bounds on i keep the invented end slots out of this sum.
                const double c = std::min(r[i - 1] * W[i - 1] / r[i], 0.01);
                num += c * Y[i - 1];
                den += c;
            }
            if (i < n) {
                const double c = std::min(r[i + 1] * W[i + 1] / r[i], 0.01);
                num += c * Y[i + 1];
                den += c;
            }
            // The divisor is zero if the point and its neighbours all have zero weight; the height
            // then stays.
            fresh[i] = den != 0.0 ? num / den : Y[i];
        }
        for (std::size_t i = 1; i <= n; ++i)
            y[at[i - 1]] = std::isfinite(fresh[i]) ? fresh[i] : Y[i];
    }
}

// Five passes, each over the result of the one before; the input is not changed.
arofdoubleM SmoothTopography(const arofdoubleM &y)
{
    arofdoubleM out = y;
    for (int pass = 0; pass < 5; ++pass)
        out = Smooth3(out, 1);
    return out;
}

} // namespace kestrane
