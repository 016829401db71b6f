/*
 * Sorts survey stations into straight lines by plan position alone and writes them into a line
 * layout. Near-duplicate stations are first set aside, then the rest are grouped in three ways: by
 * fit with one or the other axis weighted, and by corridor. The grouping with the lowest score
 * wins, the duplicates go back next to the stations that stand for them, and the lines are put in
 * order. Until that last mapping, group members are indices into the list without duplicates, not
 * station numbers. The groupings share a neighbour search and a final step that scores the groups
 * and drops those with fewer than three members.
 */
#include "survey/auto_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <unordered_map>

#include "numerics/dense_solvers.h"

namespace kestrane {

namespace {

constexpr double kDuplicateDistance2 = 0.1; // squared plan distance, m²
// Stretches the axis across the wanted lines before neighbours are sought. With y weighted, a
// station 10 m along x is at distance 10 and one 3 m away in y is at 15, so the one along the row
// counts as nearer.
constexpr double kWeight = 5.0;
constexpr double kOrientationRatio = 10.0;
constexpr double kFitBendLimit = 20.0;
constexpr double kCorridorBendLimit = 10.0;
constexpr double kSlopeChange = 0.01;
constexpr double kInterceptChange = 0.001;
// Makes the relative change 0 rather than 0/0 when the old and new coefficients are both zero.
constexpr double kDivisionGuard = 1e-14;
constexpr double kZeroSlope = 1e-10;
constexpr double kCorridorKeep = 5.0;
constexpr double kCorridorAdd = 3.0;
constexpr double kCorridorMerge = 5.0;
// Floor for the mean distance that sets the corridor widths. An exactly straight row would
// otherwise have a corridor of width 0, and the strict comparisons would refuse even its own
// stations. With 0.1 the keep limit is at least 0.5 and the add limit 0.3, in weighted units.
constexpr double kLeastMeanDistance = 0.1;
// Stands for "nothing found yet". Squared distances and scores must be below it to count.
constexpr double kNoDistance = 1e30;

double dist2(complexM a, complexM b)
{
    const double dx = a.re - b.re, dy = a.im - b.im;
    return dx * dx + dy * dy;
}

bool isNeighbour(const Neighbours &nb, int j)
{
    return nb[0] == j || nb[1] == j || nb[2] == j;
}

// Gauss-Jordan elimination of a 2 × 2 system with full pivoting (the last of equal pivots).
bool solve2(double a00, double a01, double a10, double a11, double r0, double r1, double &x0,
            double &x1)
{
    const double a[2][2] = {{a00, a01}, {a10, a11}};
    const double r[2] = {r0, r1};
    int p = 0, q = 0;
    double big = -1.0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (std::fabs(a[i][j]) >= big) {
                // Starting from -1 lets even an all-zero matrix set p and q, so the zero test
                // below decides that case.
                big = std::fabs(a[i][j]);
                p = i;
                q = j;
            }
    if (big == 0.0)
        return false;
    const int p2 = 1 - p, q2 = 1 - q;
    const double m = a[p2][q] / a[p][q];
    // For the points (0,1), (1,3), (2,5) the system is 3, 3, 3, 5 with right side 9, 13. The pivot
    // is 5, m is 0.6 and rest is 3 - 0.6 * 3 = 1.2, which gives intercept (9 - 0.6 * 13) / 1.2 = 1
    // and slope (13 - 3) / 5 = 2.
    const double rest = a[p2][q2] - m * a[p][q2];
    // Zero means the rows are proportional, as when the points share one abscissa: three points at
    // 2 give 3, 6, 6, 12 and rest = 3 - 0.5 * 6 = 0. A NaN input also ends here.
    if (rest == 0.0 || !std::isfinite(rest))
        return false;
    double x[2];
    x[q2] = (r[p2] - m * r[p]) / rest;
    x[q] = (r[p] - a[p][q2] * x[q2]) / a[p][q];
    x0 = x[0];
    x1 = x[1];
    return std::isfinite(x0) && std::isfinite(x1);
}

// Running sums of a group's weighted points (u, v), enough to fit its line in either orientation.
struct Sums {
    double n = 0, su = 0, sv = 0, suu = 0, svv = 0, suv = 0;
    // The initialisers run in declaration order, so umin must stay first. The inverted infinite
    // range makes the first point set both ends, and adding an empty Sums changes nothing.
    double umin = std::numeric_limits<double>::infinity(), umax = -umin, vmin = umin, vmax = -umin;

    void add(complexM w)
    {
        n += 1;
        su += w.re;
        sv += w.im;
        suu += w.re * w.re;
        svv += w.im * w.im;
        suv += w.re * w.im;
        umin = std::min(umin, w.re);
        umax = std::max(umax, w.re);
        vmin = std::min(vmin, w.im);
        vmax = std::max(vmax, w.im);
    }
    // Combines two groups without visiting their points again, which is what keeps trial merges
    // cheap.
    void add(const Sums &o)
    {
        n += o.n;
        su += o.su;
        sv += o.sv;
        suu += o.suu;
        svv += o.svv;
        suv += o.suv;
        umin = std::min(umin, o.umin);
        umax = std::max(umax, o.umax);
        vmin = std::min(vmin, o.vmin);
        vmax = std::max(vmax, o.vmax);
    }
};

// The least-squares line in an orientation; false when the normal equations are singular.
bool fitSums(const Sums &s, int orientation, double &b, double &c)
{
    // Orientation 0 fits v = b + c * u, orientation 1 fits u = b + c * v. The product sum suv
    // serves both.
    const bool uAbscissa = orientation == 0;
    const double sa = uAbscissa ? s.su : s.sv, saa = uAbscissa ? s.suu : s.svv;
    const double so = uAbscissa ? s.sv : s.su;
    if (!solve2(s.n, sa, sa, saa, so, s.suv, b, c))
        return false;
    // Rounding noise around a level line would look like a large relative change: slopes of 1e-12
    // and -1e-12 differ by about twice their size. Snapped to zero, they compare as equal.
    if (std::fabs(c) < kZeroSlope)
        c = 0.0;
    return true;
}

// The sums must cover exactly the weighted points of the members, and the line must be refitted
// after either changes. A negative orientation means that the group has no line and cannot take in
// others.
struct FitGroup {
    arofintM members;
    Sums sums;
    GroupLine line;
};

// Resets the line first, so a group of one or two members, or one with a singular fit, ends up
// without a line instead of keeping an outdated one. Members and sums must both be up to date
// before the call.
void FitGroupLine(FitGroup &g, int mode)
{
    g.line = GroupLine{};
    if (g.members.size() <= 2)
        return;
    const double gx = g.sums.umax - g.sums.umin, gy = g.sums.vmax - g.sums.vmin;
    // The extents are weighted, so in plain metres mode 0 picks x of y when the y extent is at
    // least twice the x extent (10 * dx <= 5 * dy). Mode 1 picks it when the x extent is less than
    // twice the y extent (5 * dx < 10 * dy).
    const int orientation = mode == 0 ? (kOrientationRatio * gx <= gy ? 1 : 0)
                                      : (gx < kOrientationRatio * gy ? 1 : 0);
    double b = 0, c = 0;
    if (!fitSums(g.sums, orientation, b, c))
        return;
    g.line.orientation = orientation;
    g.line.b = b;
    g.line.c = c;
    g.line.meanOrdinate = (orientation == 0 ? g.sums.sv : g.sums.su) / g.sums.n;
}

// CanMergeGroups and CanJoinGroup: whether the added points leave the group's line nearly as it
// is; the score is the relative change of slope plus that of the intercept.
bool CanAddTo(const FitGroup &g, const Sums &added, double m, double &score)
{
    if (g.line.orientation < 0)
        return false;
    Sums s = added;
    // The pooled points are refitted in the group's own orientation; otherwise the old and new
    // coefficients would describe different equations and could not be compared.
    s.add(g.sums);
    double b = 0, c = 0;
    if (!fitSums(s, g.line.orientation, b, c))
        return false;
    const double rs = std::fabs(g.line.c - c) / (std::max(std::fabs(c), std::fabs(g.line.c)) + kDivisionGuard);
    const double rb = std::fabs(g.line.b - b) / (std::max(std::fabs(b), std::fabs(g.line.b)) + kDivisionGuard);
    score = rs + rb;
    // With m = 1, a slope going from 0.1 to 0.1005 changes by 0.005 and passes. An intercept going
    // from 20 to 20.03 changes by 0.0015 and fails, so the points would be refused. The score is
    // set either way and counts just when the result is true.
    return rs < kSlopeChange * m && rb < kInterceptChange * m;
}

bool CanMergeGroups(const FitGroup &j, const FitGroup &k, double &score)
{
    // Tightens the limits when a small group is added to a large one, whose line it can hardly
    // move: 3 stations added to 15 give sqrt(4 / 16) = 0.5. The other way round the factor is 2,
    // so swapping j and k can change the answer.
    const double m = std::sqrt((k.sums.n + 1.0) / (j.sums.n + 1.0));
    return CanAddTo(j, k.sums, m, score);
}

bool CanJoinGroup(const FitGroup &g, complexM w, double &score)
{
    Sums one;
    one.add(w);
    // For a group of 15 the limits are a quarter of the base values.
    return CanAddTo(g, one, std::sqrt(1.0 / (g.sums.n + 1.0)), score);
}

arofcomplexM pointsOf(const arofintM &members, const arofcomplexM &p)
{
    arofcomplexM out;
    out.reserve(members.size());
    for (const int i : members)
        out.push_back(p[std::size_t(i)]);
    return out;
}

// The farthest pair of a group's members, the one nearer to (0, 0) first.
arofcomplexM FarthestPair(const arofintM &members, const arofcomplexM &plan)
{
    // Below any squared distance, so coincident members still form a pair. The list must not be
    // empty; a single member is returned twice. The search compares all pairs, so its cost grows
    // with the square of the group size.
    double best = -1.0;
    complexM a = plan[std::size_t(members[0])], b = a;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const complexM pi = plan[std::size_t(members[i])];
        for (std::size_t j = i + 1; j < members.size(); ++j) {
            const complexM pj = plan[std::size_t(members[j])];
            const double d = dist2(pi, pj);
            if (d > best) {
                best = d;
                a = pi;
                b = pj;
            }
        }
    }
    if (dist2(a, {}) > dist2(b, {}))
        std::swap(a, b);
    return {a, b};
}

// Steps shared by all strategies: the score over the groups of three or more members (their
// mean distances from their own lines, per member, times the station count) and the output.
LineSet finishLineSet(const std::vector<arofintM> &groups, const std::vector<bool> &hasLine,
                      const arofcomplexM &scoreCoords, const arofcomplexM &plan)
{
    LineSet out;
    double sum = 0.0, counted = 0.0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].size() < 3)
            continue;
        double md = 0.0;
        // Fitted afresh by the extents of scoreCoords, so the score does not depend on the
        // orientation or weighting a strategy used. The mean is at least 0.1 for each group
        // counted.
        FitLineSVD(pointsOf(groups[g], scoreCoords), md);
        sum += md;
        counted += double(groups[g].size());
    }
    // Groups of 5 and 4 with mean distances 0.3 and 0.6, out of 20 stations, score 0.9 * 20 / 9 =
    // 2. Had the 9 been the whole survey the score would be 0.9, so stations left out of lines
    // make a grouping look worse.
    if (counted > 0)
        out.LineSetScore = sum * double(plan.size()) / counted;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].size() < 3 || !hasLine[g])
            continue;
        out.groups.push_back(groups[g]);
        // Added together with the group, so that index i means the same line in both lists. The
        // ends are in plan coordinates, not in those used for scoring.
        out.polylines.push_back(FarthestPair(groups[g], plan));
    }
    return out;
}

} // namespace

// A grid of cells keeps the search local: rings of cells around the point are searched until no
// point outside them can be as near as the third one found, which gives the result of the search
// over all points.
std::vector<Neighbours> ThreeNearestNeighbours(const arofcomplexM &p)
{
    const std::size_t n = p.size();
    // Slots that find no neighbour keep index 0, so callers must cope with station 0, or the point
    // itself, turning up there.
    std::vector<Neighbours> out(n, Neighbours{0, 0, 0});
    if (n < 2)
        return out;
    double u0 = p[0].re, u1 = p[0].re, v0 = p[0].im, v1 = p[0].im;
    for (const complexM &q : p) {
        u0 = std::min(u0, q.re);
        u1 = std::max(u1, q.re);
        v0 = std::min(v0, q.im);
        v1 = std::max(v1, q.im);
    }
    const double eu = u1 - u0, ev = v1 - v0;
    // About one point per cell, and no more cells across a thin cloud than points.
    double h = std::sqrt(eu * ev / double(n));
    // 100 points over 200 by 50 m give cells of sqrt(10000 / 100) = 10 m. The same number on a row
    // 1000 m long and 0 m wide would give 0, and this bound makes it 1000 / 200 = 5 m.
    h = std::max(h, (eu + ev) / (2.0 * double(n)));
    // Reached when the points coincide or the product of the extents overflows.
    if (!(h > 0.0) || !std::isfinite(h))
        h = 1.0;
    const auto cellsAlong = [&](double e) {
        // For finite extents and an h from the bound above, e / h is at most about 2n. The cap
        // matters when h fell back to 1, where a huge extent would ask for too many cells.
        return std::size_t(std::min(e / h, double(4 * n + 4))) + 1;
    };
    const std::size_t nx = cellsAlong(eu), ny = cellsAlong(ev);
    auto cellOf = [&](double c, double origin, std::size_t count) {
        // The clamp puts points beyond the last cell, through the cap or rounding, into that cell
        // instead of indexing past the grid.
        const double f = std::floor((c - origin) / h);
        return std::size_t(std::clamp(f, 0.0, double(count - 1)));
    };
    std::vector<std::size_t> cellStart(nx * ny + 1, 0), order(n);
    std::vector<std::size_t> cellIndex(n);
    for (std::size_t i = 0; i < n; ++i) {
        cellIndex[i] = cellOf(p[i].im, v0, ny) * nx + cellOf(p[i].re, u0, nx);
        // Counting one place ahead makes the running sum below yield start positions: cells with
        // 2, 0 and 3 points give 0, 2, 0, 3 and then 0, 2, 2, 5. Cell c owns the entries of order
        // from cellStart[c] up to cellStart[c + 1].
        ++cellStart[cellIndex[i] + 1];
    }
    for (std::size_t c = 0; c < nx * ny; ++c)
        cellStart[c + 1] += cellStart[c];
    {
        // A copy that moves on as the cells fill, because cellStart itself is still needed for the
        // search.
        std::vector<std::size_t> fill(cellStart.begin(), cellStart.end() - 1);
        for (std::size_t i = 0; i < n; ++i) // ascending indices within each cell
            order[fill[cellIndex[i]]++] = i;
    }

    struct Candidate {
        double d;
        std::size_t j;
    };
    // Equal distances go to the lower index, so the result does not depend on the order in which
    // cells are visited.
    auto before = [](const Candidate &a, const Candidate &b) {
        return a.d < b.d || (a.d == b.d && a.j < b.j);
    };
    for (std::size_t i = 0; i < n; ++i) {
        std::array<Candidate, 3> best;
        best.fill({kNoDistance, std::numeric_limits<std::size_t>::max()});
        auto offer = [&](std::size_t j) {
            if (j == i)
                return;
            const Candidate c{dist2(p[i], p[j]), j};
            // Written as a negation so that a NaN distance is refused too.
            if (!(c.d < kNoDistance) || !before(c, best[2]))
                return;
            // Replaces the third best and moves the newcomer forward by at most two swaps, which
            // keeps the three sorted.
            best[2] = c;
            if (before(best[2], best[1]))
                std::swap(best[2], best[1]);
            if (before(best[1], best[0]))
                std::swap(best[1], best[0]);
        };
        const std::ptrdiff_t cx = std::ptrdiff_t(cellIndex[i] % nx);
        const std::ptrdiff_t cy = std::ptrdiff_t(cellIndex[i] / nx);
        // The ring at which the farthest side of the grid is reached; after it each cell has been
        // seen.
        const std::ptrdiff_t maxRing =
            std::max({cx, cy, std::ptrdiff_t(nx) - 1 - cx, std::ptrdiff_t(ny) - 1 - cy});
        for (std::ptrdiff_t r = 0; r <= maxRing; ++r) {
            for (std::ptrdiff_t y = cy - r; y <= cy + r; ++y) {
                if (y < 0 || y >= std::ptrdiff_t(ny))
                    continue;
                const bool edgeRow = y == cy - r || y == cy + r;
                // The top and bottom rows of a ring take each column, the rows between just the
                // two end columns, 2r apart. Inner cells belong to earlier rings and are not
                // offered again, which would enter a point twice.
                for (std::ptrdiff_t x = cx - r; x <= cx + r; x += (edgeRow ? 1 : 2 * r)) {
                    if (x >= 0 && x < std::ptrdiff_t(nx)) {
                        const std::size_t c = std::size_t(y) * nx + std::size_t(x);
                        for (std::size_t k = cellStart[c]; k < cellStart[c + 1]; ++k)
                            offer(order[k]);
                    }
                    if (r == 0)
                        break;
                }
            }
            if (best[2].d < kNoDistance) {
                // Nearest any point outside the searched block can be.
                const double gap = std::min(
                    {p[i].re - (u0 + double(cx - r) * h), u0 + double(cx + r + 1) * h - p[i].re,
                     p[i].im - (v0 + double(cy - r) * h), v0 + double(cy + r + 1) * h - p[i].im});
                // With 10 m cells and a point 3 m and 4 m into its own, ring 1 leaves a gap of
                // min(13, 17, 14, 16) = 13 m, so the search stops once the third squared distance
                // is below 169. The small margin and the strict comparison keep the search going
                // on a near tie, where a point outside could still win by its lower index.
                if (gap > 0 && best[2].d < gap * gap * (1.0 - 1e-9))
                    break;
            }
        }
        for (std::size_t s = 0; s < 3; ++s) {
            if (best[s].d < kNoDistance)
                out[i][s] = int(best[s].j);
        }
    }
    return out;
}

// Angle at m between the directions to a and b, folded to 0..90 degrees, so going straight on and
// turning straight back both read as 0. From (0,0) over (10,0) to (20,1) the angle is 174.3 and
// the bend 5.7.
double BendAngle(complexM a, complexM m, complexM b)
{
    const double ax = a.re - m.re, ay = a.im - m.im, bx = b.re - m.re, by = b.im - m.im;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // A point coinciding with m has no direction. The answer 90 is above both bend limits, so such
    // a point is refused.
    if (!(la > 0.0) || !(lb > 0.0))
        return 90.0;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const double cosine = std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0);
    const double d = std::acos(cosine) * 180.0 / std::numbers::pi;
    return std::min(d, 180.0 - d);
}

double LineDistance(complexM p, const GroupLine &line)
{
    const double r = line.orientation == 1 ? line.b + line.c * p.im - p.re
                                           : line.b + line.c * p.re - p.im;
    // Turns the gap along the ordinate into a perpendicular distance. For y = 0.75x and the point
    // (4, 8) the gap is 5 and the distance 5 / 1.25 = 4.
    return std::fabs(r) / std::sqrt(line.c * line.c + 1.0);
}

GroupLine FitLineSVD(const arofcomplexM &pts, double &meanDistance)
{
    GroupLine line;
    meanDistance = kLeastMeanDistance;
    if (pts.empty())
        return line;
    // A row running more north-south than east-west is fitted as x of y: a fit of y on x would
    // follow the stations' jitter across it and give an arbitrary line (the exact north-south
    // row, every x equal, is the extreme case).
    double x0 = pts.front().re, x1 = x0, y0 = pts.front().im, y1 = y0;
    for (const complexM &q : pts) {
        x0 = std::min(x0, q.re);
        x1 = std::max(x1, q.re);
        y0 = std::min(y0, q.im);
        y1 = std::max(y1, q.im);
    }
    line.orientation = x1 - x0 < y1 - y0 ? 1 : 0;
    double n = 0, sa = 0, saa = 0, so = 0, sao = 0;
    for (const complexM &q : pts) {
        const double a = line.orientation == 0 ? q.re : q.im;
        const double o = line.orientation == 0 ? q.im : q.re;
        n += 1;
        sa += a;
        saa += a * a;
        so += o;
        sao += a * o;
    }
    // The result is read without a check, so SolveSVD must return two values even for a singular
    // matrix, which a single point gives.
    const arofdoubleM x = SolveSVD({{n, sa}, {sa, saa}}, {so, sao});
    line.b = x[0];
    line.c = x[1];
    double sum = 0.0;
    for (const complexM &q : pts)
        sum += LineDistance(q, line);
    line.meanOrdinate = so / n;
    meanDistance = std::max(sum / n, kLeastMeanDistance);
    return line;
}

// Grows groups from seeds, merges those whose lines agree, lets leftover stations join, then sorts
// and scores. Mode 0 weights y and so favours rows along x; mode 1 weights x and favours rows
// along y. The fits run on weighted coordinates, the bend tests and the score on unweighted ones.
LineSet GroupStationsByFit(const arofcomplexM &working, int mode)
{
    const std::size_t n = working.size();
    if (n == 0)
        return {};
    double xmin = 1e100, ymin = 1e100;
    for (const complexM &q : working) {
        xmin = std::min(xmin, q.re);
        ymin = std::min(ymin, q.im);
    }
    arofcomplexM shifted(n), weighted(n);
    for (std::size_t i = 0; i < n; ++i) {
        shifted[i] = {working[i].re - xmin, working[i].im - ymin};
        weighted[i] = mode == 0 ? complexM{shifted[i].re, kWeight * shifted[i].im}
                                : complexM{kWeight * shifted[i].re, shifted[i].im};
    }
    const std::vector<Neighbours> nb = ThreeNearestNeighbours(weighted);

    // Region growing over mutual neighbours that keep the group straight.
    std::vector<FitGroup> groups;
    std::vector<char> visited(n, 0);
    std::vector<int> pred(n, -1);
    for (std::size_t s = 0; s < n; ++s) {
        if (visited[s])
            continue;
        FitGroup g;
        g.members.push_back(int(s));
        visited[s] = 1;
        pred[s] = -1;
        int reference = -1000;
        // The list grows while it is walked, so stations added here have their own neighbours
        // tried later. Hence the index: an iterator would not survive the push_back.
        for (std::size_t idx = 0; idx < g.members.size(); ++idx) {
            const int m = g.members[idx];
            for (int slot = 0; slot < 3; ++slot) {
                const int nn = nb[std::size_t(m)][std::size_t(slot)];
                if (!isNeighbour(nb[std::size_t(nn)], m) || visited[std::size_t(nn)])
                    continue;
                // Set before the bend test, so a refused station holds a stale value. It is
                // overwritten when the station is reached again or becomes a seed, before it is
                // read.
                pred[std::size_t(nn)] = m;
                // The seed has no predecessor to give a direction. Its first accepted neighbour
                // sets one, and later ones must lie within 20 degrees of that line on either side,
                // so the group can grow both ways from the seed.
                if (pred[std::size_t(m)] == -1) {
                    if (reference == -1000)
                        reference = nn;
                    else if (BendAngle(shifted[std::size_t(nn)], shifted[std::size_t(m)],
                                       shifted[std::size_t(reference)]) > kFitBendLimit)
                        continue;
                } else if (!(BendAngle(shifted[std::size_t(nn)], shifted[std::size_t(m)],
                                       shifted[std::size_t(pred[std::size_t(m)])]) <= kFitBendLimit)) {
                    // A refused neighbour stays unvisited, so another member or a later seed can
                    // still take it.
                    continue;
                }
                g.members.push_back(nn);
                visited[std::size_t(nn)] = 1;
            }
        }
        for (const int i : g.members)
            g.sums.add(weighted[std::size_t(i)]);
        groups.push_back(std::move(g));
    }
    for (FitGroup &g : groups)
        FitGroupLine(g, mode);

    // Merging, repeated until a whole pass merges nothing. A pass that restarts after a merge
    // finds every pair of unchanged groups as it left them, so only pairs with the changed group
    // are tried again before the pass continues at that group: the same merges, in the same
    // order, as passes from the first group.
    auto mergeInto = [&](std::size_t j, std::size_t k) {
        // Needs j < k: the erase then leaves index j and this reference valid. The refit comes
        // last because it reads the enlarged members and sums.
        FitGroup &gj = groups[j];
        gj.members.insert(gj.members.end(), groups[k].members.begin(), groups[k].members.end());
        gj.sums.add(groups[k].sums);
        groups.erase(groups.begin() + std::ptrdiff_t(k));
        FitGroupLine(groups[j], mode);
    };
    std::size_t j = 0;
    while (j < groups.size()) {
        std::size_t found = 0;
        bool any = false;
        // Just the receiving group needs a line, so a group of one or two stations can still be
        // absorbed as k.
        if (groups[j].line.orientation >= 0) {
            double best = kNoDistance;
            for (std::size_t k = j + 1; k < groups.size(); ++k) {
                double score = 0;
                if (CanMergeGroups(groups[j], groups[k], score) && score < best) {
                    best = score;
                    found = k;
                    any = true;
                    // No score can be lower than 0, so the search may stop.
                    if (score == 0.0)
                        break;
                }
            }
        }
        if (!any) {
            ++j;
            continue;
        }
        mergeInto(j, found);
        std::size_t changed = j;
        for (bool again = true; again;) {
            again = false;
            // The grown group may now suit an earlier one that refused it before. The first that
            // accepts takes it, not the best, and the check starts over from group 0. Each merge
            // removes a group, so this ends.
            for (std::size_t e = 0; e < changed; ++e) {
                double score = 0;
                if (CanMergeGroups(groups[e], groups[changed], score)) {
                    mergeInto(e, changed);
                    changed = e;
                    again = true;
                    break;
                }
            }
        }
        j = changed;
    }

    // Stations left in groups of one or two join the group whose line they change least.
    std::fill(visited.begin(), visited.end(), 0);
    for (const FitGroup &g : groups)
        if (g.members.size() >= 3)
            for (const int i : g.members)
                visited[std::size_t(i)] = 1;
    for (std::size_t s = 0; s < n; ++s) {
        if (visited[s])
            continue;
        double best = kNoDistance;
        std::size_t target = 0;
        bool any = false;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            double score = 0;
            if (CanJoinGroup(groups[g], weighted[s], score) && score < best) {
                best = score;
                target = g;
                any = true;
            }
        }
        if (any) {
            FitGroup &g = groups[target];
            // The station also stays listed in its old group. That group has no line, cannot grow
            // here, and is dropped in the end for having fewer than three members.
            g.members.push_back(int(s));
            g.sums.add(weighted[s]);
            // Refitted at once, so the next leftover station is tested against the new line and
            // the result depends on station order.
            FitGroupLine(g, mode);
        }
    }

    // Groups without a line come first, then the y of x lines by rising mean ordinate, then the x
    // of y lines likewise.
    std::stable_sort(groups.begin(), groups.end(), [](const FitGroup &a, const FitGroup &b) {
        return a.line.orientation < b.line.orientation
               || (a.line.orientation == b.line.orientation
                   && a.line.meanOrdinate < b.line.meanOrdinate);
    });
    std::vector<arofintM> members;
    std::vector<bool> hasLine;
    for (FitGroup &g : groups) {
        members.push_back(std::move(g.members));
        hasLine.push_back(g.line.orientation >= 0);
    }
    return finishLineSet(members, hasLine, shifted, working);
}

// Grows a chain from each unvisited station, fits a line, drops members far from it, takes in
// stations close to it, and finally merges groups from the largest down. Growth ignores visited,
// so one station can end up in several groups.
LineSet GroupStationsByCorridor(const arofcomplexM &working)
{
    const std::size_t n = working.size();
    if (n == 0)
        return {};
    double xmin = 1e100, ymin = 1e100;
    for (const complexM &q : working) {
        xmin = std::min(xmin, q.re);
        ymin = std::min(ymin, q.im);
    }
    arofcomplexM shifted(n), weighted(n);
    for (std::size_t i = 0; i < n; ++i) {
        shifted[i] = {working[i].re - (xmin - 0.1), working[i].im - (ymin - 0.1)};
        weighted[i] = {shifted[i].re, kWeight * shifted[i].im};
    }
    const std::vector<Neighbours> nb = ThreeNearestNeighbours(weighted);

    std::vector<arofintM> groups;
    std::vector<char> visited(n, 0);
    // Which group a station was last put in (its number + 1), so that "appended once" is one test.
    std::vector<std::size_t> stamp(n, 0);
    // Raised for each new group or merge, which makes the old stamps invalid without clearing the
    // array.
    std::size_t stampOf = 0;
    for (std::size_t K = 0; K < n; ++K) {
        if (visited[K])
            continue;
        ++stampOf;
        arofintM g{int(K)};
        visited[K] = 1;
        stamp[K] = stampOf;
        auto append = [&](int i) {
            if (stamp[std::size_t(i)] != stampOf) {
                stamp[std::size_t(i)] = stampOf;
                g.push_back(i);
            }
        };
        for (std::size_t idx = 0; idx < g.size(); ++idx) {
            const Neighbours &m = nb[std::size_t(g[idx])];
            // The nearest neighbour joins without an angle test. For the seed it becomes g[1],
            // which fixes the direction the test below uses.
            append(m[0]);
            for (int slot = 1; slot < 3; ++slot) {
                // The angle is taken at the seed in weighted coordinates. If g[1] lies straight
                // along x, a station 10 m along and 0.3 m across is at 8.5 degrees and passes; 0.4
                // m across is 11.3 degrees and fails. The seed itself yields 90 and is refused.
                if (g.size() >= 2
                    && BendAngle(weighted[std::size_t(g[1])], weighted[K],
                                 weighted[std::size_t(m[std::size_t(slot)])])
                           < kCorridorBendLimit)
                    append(m[std::size_t(slot)]);
            }
        }
        double md = 0;
        const GroupLine line = FitLineSVD(pointsOf(g, weighted), md);
        // Runs backwards so that an erase does not shift members still to be tested. The line and
        // md stay those of the untrimmed group.
        for (std::size_t idx = g.size(); idx-- > 0;) {
            const std::size_t i = std::size_t(g[idx]);
            if (LineDistance(weighted[i], line) < kCorridorKeep * md) {
                visited[i] = 1;
            } else {
                stamp[i] = 0;
                g.erase(g.begin() + std::ptrdiff_t(idx));
            }
        }
        // Stations before K are already visited, as seeds or as members of earlier groups. A later
        // one joins even if another group holds it, and is then no longer used as a seed.
        for (std::size_t s = K + 1; s < n; ++s) {
            if (LineDistance(weighted[s], line) < kCorridorAdd * md) {
                append(int(s));
                visited[s] = 1;
            }
        }
        groups.push_back(std::move(g));
    }

    // Large groups come first, so they absorb the smaller ones. The list is not sorted again as
    // groups grow.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const arofintM &a, const arofintM &b) { return a.size() > b.size(); });

    for (std::size_t j = 0; j < groups.size(); ++j) {
        for (bool again = true; again;) {
            again = false;
            double md = 0;
            const GroupLine line = FitLineSVD(pointsOf(groups[j], weighted), md);
            for (std::size_t k = groups.size(); k-- > j + 1;) {
                double sum = 0.0;
                for (const int i : groups[k])
                    sum += LineDistance(weighted[std::size_t(i)], line);
                // The empty test must precede the division. A group joins when its mean distance
                // from the line is at most five times that line's own mean, so at least 0.5
                // weighted units.
                if (groups[k].empty() || sum / double(groups[k].size()) > kCorridorMerge * md)
                    continue;
                // Groups can share stations, so the members of j are stamped first and just the
                // new ones from k are appended.
                ++stampOf;
                for (const int i : groups[j])
                    stamp[std::size_t(i)] = stampOf;
                for (const int i : groups[k]) {
                    if (stamp[std::size_t(i)] != stampOf) {
                        stamp[std::size_t(i)] = stampOf;
                        groups[j].push_back(i);
                    }
                }
                groups.erase(groups.begin() + std::ptrdiff_t(k));
                again = true;
                // The line and md no longer describe the enlarged group, so they are computed
                // again before the next candidate is tried.
                break;
            }
        }
    }
    return finishLineSet(groups, std::vector<bool>(groups.size(), true), shifted, working);
}

// The lowest score wins, and ties favour 1, then 2: scores 2, 2, 3 give 1, and 1.5, 2, 1.5 give 2.
// Strategy 0 must beat both others outright, and is also the fallback if comparisons with NaN
// fail.
int ChooseLineSet(double a, double b, double c)
{
    if (b <= a && b <= c)
        return 1;
    if (c <= a && c <= b)
        return 2;
    return 0;
}

AutoLines FindAutoLines(const arofcomplexM &stations)
{
    const std::size_t n = stations.size();
    // Near-duplicates: a later station within sqrt(0.1) m of a station that is no duplicate
    // itself stands for that one (the last such station before it). Cells of that size make the
    // search local.
    std::vector<int> representative(n, -1);
    {
        // With cells about 0.316 m wide, two stations closer than the limit are at most one cell
        // apart on each axis, so the 3 × 3 block around a station is enough.
        const double h = std::sqrt(kDuplicateDistance2);
        auto key = [&](long long cx, long long cy) {
            // Different cells may share a key. That costs extra comparisons but no wrong matches,
            // since the distance test still decides.
            return (std::uint64_t(cx) * 0x9E3779B97F4A7C15ull) ^ std::uint64_t(cy);
        };
        auto cellOf = [&](double c) { return (long long)std::floor(c / h); };
        std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells;
        cells.reserve(n);
        bool finite = true;
        for (const complexM &q : stations)
            finite = finite && std::isfinite(q.re) && std::isfinite(q.im)
                     && std::fabs(q.re) < 1e15 && std::fabs(q.im) < 1e15;
        // Within 1e15 the cell numbers fit a long long. Other input takes the pairwise path, which
        // needs no cells and applies the same rule.
        if (finite) {
            for (std::size_t i = 0; i < n; ++i)
                cells[key(cellOf(stations[i].re), cellOf(stations[i].im))].push_back(i);
            for (std::size_t i = 0; i < n; ++i) {
                // Duplicates claim no others, so chains do not spread: at x = 0, 0.3 and 0.5 the
                // second belongs to the first, and the third stands for itself although it is near
                // the second.
                if (representative[i] >= 0)
                    continue;
                const long long cx = cellOf(stations[i].re), cy = cellOf(stations[i].im);
                for (long long dy = -1; dy <= 1; ++dy)
                    for (long long dx = -1; dx <= 1; ++dx) {
                        const auto it = cells.find(key(cx + dx, cy + dy));
                        if (it == cells.end())
                            continue;
                        for (const std::size_t j : it->second)
                            if (j > i && dist2(stations[i], stations[j]) < kDuplicateDistance2)
                                representative[j] = int(i);
                    }
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                if (representative[i] >= 0)
                    continue;
                for (std::size_t j = i + 1; j < n; ++j)
                    if (dist2(stations[i], stations[j]) < kDuplicateDistance2)
                        representative[j] = int(i);
            }
        }
    }
    arofcomplexM working;
    std::vector<int> stationOf;
    for (std::size_t i = 0; i < n; ++i) {
        if (representative[i] < 0) {
            working.push_back(stations[i]);
            // Entry w of working is station stationOf[w]; the two lists must grow together.
            stationOf.push_back(int(i));
        }
    }

    const LineSet sets[3] = {GroupStationsByFit(working, 0), GroupStationsByFit(working, 1),
                             GroupStationsByCorridor(working)};
    AutoLines out;
    for (int k = 0; k < 3; ++k)
        out.scores[k] = sets[k].LineSetScore;
    out.strategy = ChooseLineSet(out.scores[0], out.scores[1], out.scores[2]);
    const LineSet &chosen = sets[out.strategy];

    // Duplicates in station order, each inserted right after its representative: the later
    // ones come first.
    std::vector<arofintM> duplicatesOf(n);
    for (std::size_t j = n; j-- > 0;)
        if (representative[j] >= 0)
            duplicatesOf[std::size_t(representative[j])].push_back(int(j));
    for (const arofintM &g : chosen.groups) {
        arofintM line;
        for (const int w : g) {
            const int st = stationOf[std::size_t(w)];
            line.push_back(st);
            // Station 4 with duplicates 5 and 9 becomes 4, 9, 5 in the line.
            const arofintM &d = duplicatesOf[std::size_t(st)];
            line.insert(line.end(), d.begin(), d.end());
        }
        out.groups.push_back(std::move(line));
    }
    out.polylines = chosen.polylines;

    // East-west lines first, south to north by the second vertex, then north-south ones from
    // west to east.
    std::vector<std::size_t> order(out.groups.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto northSouth = [&](std::size_t i) {
        const arofcomplexM &p = out.polylines[i];
        // Equal extents count as north-south, because the comparison is strict and negated.
        return !(std::fabs(p[0].re - p[1].re) > std::fabs(p[0].im - p[1].im));
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool nsA = northSouth(a), nsB = northSouth(b);
        if (nsA != nsB)
            return !nsA;
        return nsA ? out.polylines[a][1].re < out.polylines[b][1].re
                   : out.polylines[a][1].im < out.polylines[b][1].im;
    });
    // The copy carries over the scores and the strategy. Groups and polylines are then permuted
    // alike, so they still match by index.
    AutoLines sorted = out;
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.groups[i] = out.groups[order[i]];
        sorted.polylines[i] = out.polylines[order[i]];
    }
    return sorted;
}

// Replaces the layout's polylines and lines with the lines found. Stations are copied in the order
// of allpoints, so the station numbers in the groups index that list directly.
void CreateLinesAuto(LineLayout &w)
{
    arofcomplexM stations;
    stations.reserve(w.s.allpoints.size());
    for (const obs &o : w.s.allpoints)
        stations.push_back({o.x, o.y});
    const AutoLines found = FindAutoLines(stations);
    w.polylines = found.polylines;
    w.s.lines.assign(found.groups.size(), tlinesd{});
    for (tlinesd &l : w.s.lines)
        l.linesettings = NewLineSettings();
    for (std::size_t i = 0; i < found.groups.size(); ++i) {
        // AssignStationsToLine gets its input through the layout: the active line index and the
        // active flags of the stations. Both must be set before the call, and the flags cleared
        // first, or the stations of the previous line would still be selected.
        w.activeLineIndex = int(i);
        for (obs &o : w.s.allpoints)
            o.active = false;
        for (const int st : found.groups[i])
            w.s.allpoints[std::size_t(st)].active = true;
        w.s.lines[i].name = std::to_string(i + 1);
        AssignStationsToLine(w, false);
    }
}

} // namespace kestrane
