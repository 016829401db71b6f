#include "survey/survey_lines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "numerics/interpolation.h"
#include "numerics/memory_budget.h"
#include "numerics/number_text.h"
#include "numerics/progress.h"
#include "numerics/statistics.h"
#include "survey/line_projection.h"
#include "survey/list_routines.h"
#include "survey/topography.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

constexpr double kLineNumberTolerance = 1e-5;
constexpr double kPositionTolerance = 1e-5;
constexpr double kHeightTolerance = 1e-5;
constexpr double kMeanFieldForAnomaly = 7000.0; // nT: below it the values are anomalies

// Round of a table code; a value beyond the integer range has no code and gives 0.
int roundCode(double v)
{
    const double r = roundHalfEven(v);
    return std::isfinite(r) && std::fabs(r) <= INT_MAX ? static_cast<int>(r) : 0;
}

bool validIndices(const arofintM &indices, std::size_t count)
{
    return std::all_of(indices.begin(), indices.end(),
                       [count](int i) { return i >= 0 && static_cast<std::size_t>(i) < count; });
}

// Whether a point (of `count`, every index valid) is named twice.
bool hasRepeatedIndex(const arofintM &indices, std::size_t count)
{
    std::vector<bool> seen(count, false);
    for (const int i : indices) {
        if (seen[static_cast<std::size_t>(i)])
            return true;
        seen[static_cast<std::size_t>(i)] = true;
    }
    return false;
}

const obs &pointAt(const survey &s, int i) { return s.allpoints[static_cast<std::size_t>(i)]; }

// Blocks of table rows the points are made from go back to the system at once: a large table
// would otherwise stay resident beside the points.
void releaseFreedHeap()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

// Line numbers of the table, ascending; rows without one join a new line after the survey's.
arofdoubleM collectLineNumbers(PointTable &table, std::size_t existingLines)
{
    arofdoubleM numbers;
    DistinctValueAdder add(numbers, kLineNumberTolerance);
    for (std::size_t j = 0; j < table.size(); ++j) {
        const PointTable::Row row = table[j];
        if (row[ptcol::line] == 0.0 && existingLines > 0)
            row[ptcol::line] = static_cast<double>(existingLines + 1);
        add.add(row[ptcol::line]);
    }
    sortarray(numbers);
    return numbers;
}

void sortRows(PointTable &table)
{
    const auto key = [&](std::size_t j) {
        const PointTable::ConstRow row = std::as_const(table)[j];
        return std::make_tuple(row[ptcol::line], row[ptcol::station], row[ptcol::position]);
    };
    // Files are mostly written line by line in order already.
    bool sorted = true;
    for (std::size_t j = 1; j < table.size() && sorted; ++j)
        sorted = !(key(j) < key(j - 1));
    if (sorted)
        return;
    std::vector<std::size_t> order(table.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    table.reorder(order);
}

struct FarthestPair {
    std::size_t first = 0;
    std::size_t second = 0;
    double distance = 0.0; // 0 also when there is no pair
};

double planDistance(complexM p, complexM q)
{
    const double dx = q.re - p.re, dy = q.im - p.im;
    return std::sqrt(dx * dx + dy * dy);
}

// farthestPair over hull corners that many rows share (a line whose rows sit at a few plan
// points): the answer of the pair-by-pair scan, found per pair of distinct points. For two
// points A and B the first pair in scan order starts at A's first row and ends at B's first
// row after it, or the other way round.
FarthestPair farthestOverRepeats(const arofcomplexM &pts, const std::vector<std::size_t> &candidates)
{
    std::vector<std::size_t> order = candidates;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(pts[a].re, pts[a].im) < std::tie(pts[b].re, pts[b].im);
    });
    std::vector<std::vector<std::size_t>> groups; // rows of one plan point, ascending
    for (const std::size_t i : order) {
        if (groups.empty() || pts[groups.back().front()].re != pts[i].re
            || pts[groups.back().front()].im != pts[i].im)
            groups.emplace_back();
        groups.back().push_back(i);
    }
    FarthestPair best;
    double bestDistance = -1.0;
    const auto consider = [&](std::size_t j, std::size_t k, double d) {
        if (d > bestDistance || (d == bestDistance && std::tie(j, k) < std::tie(best.first, best.second))) {
            bestDistance = d;
            best = {j, k, d};
        }
    };
    const auto firstAfter = [](const std::vector<std::size_t> &g, std::size_t j) {
        const auto it = std::upper_bound(g.begin(), g.end(), j);
        return it == g.end() ? std::optional<std::size_t>() : std::optional<std::size_t>(*it);
    };
    for (std::size_t a = 0; a < groups.size(); ++a) {
        if (groups[a].size() >= 2)
            consider(groups[a][0], groups[a][1], 0.0);
        for (std::size_t b = a + 1; b < groups.size(); ++b) {
            const double d = planDistance(pts[groups[a].front()], pts[groups[b].front()]);
            if (d < bestDistance)
                continue;
            if (const auto k = firstAfter(groups[b], groups[a].front()))
                consider(groups[a].front(), *k, d);
            if (const auto k = firstAfter(groups[a], groups[b].front()))
                consider(groups[b].front(), *k, d);
        }
    }
    return best;
}

// The pair (j < k, in list order) with the largest distance, the first such pair in the scan
// order of j, then k. Such a pair joins two corners of the convex hull, so a large list is
// scanned only over the points that sit on hull corners.
FarthestPair farthestPair(const arofcomplexM &pts)
{
    const std::size_t n = pts.size();
    std::vector<std::size_t> candidates(n);
    std::iota(candidates.begin(), candidates.end(), 0);
    const bool finite = std::all_of(pts.begin(), pts.end(), [](complexM p) {
        return std::isfinite(p.re) && std::isfinite(p.im);
    });
    if (n > 64 && finite) {
        std::vector<std::size_t> order = candidates;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return std::tie(pts[a].re, pts[a].im) < std::tie(pts[b].re, pts[b].im);
        });
        const auto cross = [&](std::size_t o, std::size_t a, std::size_t b) {
            return (pts[a].re - pts[o].re) * (pts[b].im - pts[o].im)
                   - (pts[a].im - pts[o].im) * (pts[b].re - pts[o].re);
        };
        std::vector<std::size_t> hull;
        for (int pass = 0; pass < 2; ++pass) {
            const std::size_t base = hull.size();
            for (const std::size_t i : order) {
                while (hull.size() >= base + 2 && cross(hull[hull.size() - 2], hull.back(), i) <= 0)
                    hull.pop_back();
                hull.push_back(i);
            }
            std::reverse(order.begin(), order.end());
        }
        std::vector<std::pair<double, double>> corners;
        for (const std::size_t h : hull)
            corners.emplace_back(pts[h].re, pts[h].im);
        std::sort(corners.begin(), corners.end());
        const auto onHull = [&](std::size_t i) {
            return std::binary_search(corners.begin(), corners.end(),
                                      std::make_pair(pts[i].re, pts[i].im));
        };
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [&](std::size_t i) { return !onHull(i); }),
                         candidates.end());
        if (candidates.size() > 64)
            return farthestOverRepeats(pts, candidates);
    }
    FarthestPair best;
    double bestDistance = -1.0;
    for (std::size_t a = 0; a < candidates.size(); ++a) {
        for (std::size_t b = a + 1; b < candidates.size(); ++b) {
            const complexM p = pts[candidates[a]], q = pts[candidates[b]];
            const double dx = q.re - p.re, dy = q.im - p.im;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > bestDistance) {
                bestDistance = d;
                best = {candidates[a], candidates[b], d};
            }
        }
    }
    return best;
}

// The rows of each line number (exactly equal), as index ranges of the table sorted by line.
std::vector<std::pair<std::size_t, std::size_t>> lineRowRanges(const PointTable &table,
                                                               const arofdoubleM &numbers)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges(numbers.size());
    std::size_t j = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        while (j < table.size() && table[j][ptcol::line] < numbers[i])
            ++j;
        const std::size_t first = j;
        while (j < table.size() && table[j][ptcol::line] == numbers[i])
            ++j;
        ranges[i] = {first, j};
    }
    return ranges;
}

// Plan lines: each runs between its two farthest rows. False when no line so far has any plan
// extent: the data are then taken as profile data. The table is sorted by line number.
bool layOutPlanLines(const PointTable &table, const arofdoubleM &numbers,
                     std::vector<tlinesd> &made)
{
    double largest = 0.0;
    const auto ranges = lineRowRanges(table, numbers);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        arofcomplexM pts;
        pts.reserve(ranges[i].second - ranges[i].first);
        for (std::size_t j = ranges[i].first; j < ranges[i].second; ++j)
            pts.push_back({table[j][ptcol::x], table[j][ptcol::y]});
        const FarthestPair pair = farthestPair(pts);
        largest = std::max(largest, pair.distance);
        if (largest == 0.0)
            return false;
        tlinesd &line = made[i];
        // A line of one row (after lines with extent) runs from that row to itself.
        complexM a = pts.empty() ? complexM{} : pts[pair.first];
        complexM b = pts.empty() ? complexM{} : pts[pair.second];
        const double dx = b.re - a.re, dy = b.im - a.im;
        if ((std::fabs(dx) > std::fabs(dy) && dx < 0) || (std::fabs(dy) > std::fabs(dx) && dy < 0))
            std::swap(a, b);
        line.polyline = {a, b};
        line.name = ValueToStr(numbers[i], 0, true);
        line.linesettings = NewLineSettings();
        line.geocoords = line.polyline;
    }
    return true;
}

void applyGeoBlocks(const ModuleState &state, const arofdoubleM &numbers, std::size_t firstNew,
                    bool addIncidentField, survey &s)
{
    for (const econrec &block : state.geoblocks) {
        if (std::fabs(block.linenumber - kUnboundLineNumber) < 0.001)
            continue;
        const int i = IndexOfValueSorted(numbers, block.linenumber);
        if (i < 0)
            continue;
        tlinesd &line = s.lines[firstNew + static_cast<std::size_t>(i)];
        if (line.linesettings.empty()) {
            line.linesettings = NewLineSettings();
            if (addIncidentField)
                line.linesettings[kSetAddIncidentField] = 1.0;
        }
        if (!block.pairs.empty())
            line.geocoords = block.pairs;
        const std::size_t n = std::min(block.settings.size(), line.linesettings.size());
        for (std::size_t k = 0; k < n; ++k) {
            if (isValid(block.settings[k]))
                line.linesettings[k] = block.settings[k];
        }
    }
}

// Elevations for a table without any: from the plan topography or the profile topography.
void fillElevations(PointTable &table, bool areal, survey &s)
{
    if (table.hasColumn(ptcol::z))
        return;
    const auto fill = [&table](auto elevation) {
        for (std::size_t j = 0; j < table.size(); ++j) {
            const PointTable::Row row = table[j];
            row[ptcol::z] = elevation(row);
        }
    };
    const auto none = [](PointTable::Row) { return kNoElevation; };
    if (areal) {
        if (s.topo3d.size() >= 4) {
            BuildTopoTriangles(s);
            const TopoLocator topo(s);
            fill([&topo](PointTable::Row row) { return topo.elevation(row[ptcol::x], row[ptcol::y]); });
        } else if (s.topo3d.empty()) {
            fill(none);
        }
        return;
    }
    if (s.profiletopo.size() >= 3) {
        const std::size_t along = table.hasColumn(ptcol::position) ? ptcol::position : ptcol::x;
        fill([&](PointTable::Row row) { return InterpPoints(s.profiletopo, row[along]); });
    } else if (s.profiletopo.empty()) {
        fill(none);
    }
}

// The point of a table row; every field the row does not give keeps its value of a new point.
void fillPoint(obs &o, PointTable::ConstRow row)
{
    o.x = row[ptcol::x];
    o.y = row[ptcol::y];
    o.z = row[ptcol::z];
    o.position = row[ptcol::position];
    o.gravheight = row[ptcol::gravheight];
    o.magheight = row[ptcol::magheight];
    o.gravheighttype = roundCode(row[ptcol::gravheighttype]);
    o.magheighttype = roundCode(row[ptcol::magheighttype]);
    o.gravcomp = roundCode(row[ptcol::gravcomp]);
    o.magcomp = roundCode(row[ptcol::magcomp]);
    o.gravbase = roundHalfEven(row[ptcol::gravbase]);
    o.magbase = roundHalfEven(row[ptcol::magbase]);
    o.gravweight = row[ptcol::gravweight];
    o.magweight = row[ptcol::magweight];
    o.grav = o.gravread = row[ptcol::grav];
    o.mag = o.magread = row[ptcol::mag];
    o.linenumber = row[ptcol::line];
    o.gravbelow = !(o.gravheight >= 0);
    o.magbelow = !(o.magheight >= 0);
}

// The distinct positions, extended by one mean spacing at both ends, and 0 with the distinct
// depths of sensors below the surface.
void positionsAndHeights(const LinePoints &points, double positionTolerance, survey &s)
{
    s.positions.clear();
    DistinctValueAdder positions(s.positions, positionTolerance);
    positions.reserve(points.size());
    for (const obs &p : points)
        positions.add(p.position);
    s.heights = {0.0};
    DistinctValueAdder heights(s.heights, kHeightTolerance);
    for (const obs &p : points) {
        if (p.gravbelow && isValid(p.grav))
            heights.add(std::fabs(p.gravheight));
    }
    for (const obs &p : points) {
        if (p.magbelow && isValid(p.mag))
            heights.add(std::fabs(p.magheight));
    }
    sortarray(s.positions);
    sortarray(s.heights);
    const std::size_t n = s.positions.size();
    if (n > 1) {
        const double first = s.positions.front(), last = s.positions.back();
        const double step = (last - first) / static_cast<double>(n - 1);
        s.positions.push_back(last + step);
        s.positions.push_back(first - step);
        sortarray(s.positions);
    }
}

void updateBelowFlag(bool &below, double height, double value, bool singlePosition)
{
    if (!isValid(value))
        return;
    // A height between -0.0001 and 0 leaves the flag as it is.
    if (height < -0.0001 || (height == 0 && singlePosition))
        below = true;
    else if (height > 0)
        below = false;
}

std::string componentText(int method, int code)
{
    const auto inRange = [code](const auto &texts) {
        return code >= 0 && static_cast<std::size_t>(code) < texts.size();
    };
    if (method == kGravity && inRange(kGravityComponentTexts))
        return std::string(kGravityComponentTexts[static_cast<std::size_t>(code)]);
    if (method != kGravity && inRange(kMagneticComponentTexts))
        return std::string(kMagneticComponentTexts[static_cast<std::size_t>(code)]);
    return std::to_string(code);
}

} // namespace

void MarkLineActive(survey &s, int line)
{
    for (obs &p : s.allpoints)
        p.active = false;
    for (const int i : s.lines[static_cast<std::size_t>(line)].pointindex)
        s.allpoints[static_cast<std::size_t>(i)].active = true;
}

void PolylinesToGeocoords(survey &s)
{
    for (tlinesd &line : s.lines) {
        if (line.polyline.size() > 1)
            line.geocoords = line.polyline;
    }
}

std::string LineCaption(const tlinesd &line)
{
    return line.name.empty() ? ValueToStr(line.linenumber, 0, true) : line.name;
}

void BuildSurveyLines(int mode, survey &s, ModuleState &state, bool addIncidentField)
{
    NullProgress none;
    BuildSurveyLines(mode, s, state, addIncidentField, none);
}

bool BuildSurveyLines(int mode, survey &s, ModuleState &state, bool addIncidentField,
                      Progress &progress)
{
    const auto stopped = [&](double done) {
        progress.fraction(done);
        progress.pump();
        return progress.stopRequested(StopSource::Escape);
    };
    progress.stage(QT_TRANSLATE_NOOP("kestrane::Messages", "Building survey lines"));
    if (stopped(0.0))
        return false;
    PointTable &table = state.pointtable;
    const bool replace = mode == kReplaceLines;
    bool areal = table.hasColumn(ptcol::y);
    arofdoubleM numbers;
    std::vector<tlinesd> made;
    for (;;) {
        if (!replace && !s.allpoints.empty() && areal != s.areal) {
            state.autolines = false; // plan data and profile data do not mix
            return true;
        }
        numbers = collectLineNumbers(table, s.lines.size());
        if (stopped(0.2))
            return false;
        sortRows(table);
        if (stopped(0.5))
            return false;
        made.assign(numbers.size(), tlinesd{});
        for (std::size_t i = 0; i < numbers.size(); ++i)
            made[i].linenumber = numbers[i];
        if (areal && !layOutPlanLines(table, numbers, made)) {
            areal = false; // every row so far at one plan point: a profile
            continue;
        }
        break;
    }

    if (replace)
        s.activeline = 0;
    state.autolines = s.lines.empty() && state.nolinecolumn && areal && replace;
    if (replace || s.allpoints.empty())
        s.areal = areal;
    if (replace)
        s.lines.clear();
    const std::size_t firstNew = s.lines.size();
    for (auto &line : made)
        s.lines.push_back(std::move(line));

    applyGeoBlocks(state, numbers, firstNew, addIncidentField, s);
    fillElevations(table, areal, s);
    if (stopped(0.7))
        return false;

    if (replace)
        s.allpoints.clear();
    const std::size_t d = s.allpoints.size();
    s.allpoints.reserve(d + table.size());
    AdviseHugePages(s.allpoints.data(), s.allpoints.capacity() * sizeof(obs));
    for (std::size_t j = 0; j < table.size(); ++j) {
        const double number = table[j][ptcol::line];
        const auto it = std::lower_bound(numbers.begin(), numbers.end(), number);
        if (it != numbers.end() && *it == number) {
            const auto i = static_cast<std::size_t>(it - numbers.begin());
            s.lines[firstNew + i].pointindex.push_back(static_cast<int>(d + j));
        }
        fillPoint(s.allpoints.emplace_back(), std::as_const(table)[j]);
        if (table.releaseRowsBefore(j + 1))
            releaseFreedHeap();
    }
    table.clear();
    releaseFreedHeap();

    s.maxz = -1e19;
    for (const obs &p : s.allpoints)
        s.maxz = std::max(s.maxz, p.z);

    if (!replace) {
        s.activeline = static_cast<int>(s.lines.size()) - 1;
        return true;
    }
    // MeanValid of the magnetic values, without a copy of them.
    double magSum = 0.0;
    int magCount = 0;
    for (const obs &p : s.allpoints) {
        if (isValid(p.mag)) {
            magSum += p.mag;
            ++magCount;
        }
    }
    const double mean = magCount == 0 ? kMissing : magSum / magCount;
    if (isValid(mean) && std::fabs(mean) < kMeanFieldForAnomaly && !s.lines.empty()) {
        // Anomalies: the incident field is not added to the calculated values unless set.
        arofdoubleM &settings = s.lines.front().linesettings;
        if (settings.empty())
            settings = NewLineSettings();
        if (settings.size() > kSetAddIncidentField && isMissing(settings[kSetAddIncidentField]))
            settings[kSetAddIncidentField] = 0.0;
    }
    progress.fraction(1.0);
    return true;
}

void SelectLine(int index, survey &s)
{
    if (index < 0 || static_cast<std::size_t>(index) >= s.lines.size())
        return;
    tlinesd &line = s.lines[static_cast<std::size_t>(index)];
    if (line.pointindex.empty() || !validIndices(line.pointindex, s.allpoints.size()))
        return;
    s.activeline = index;
    if (s.areal) {
        MarkLineActive(s, index);
        ProjectStations(s, index);
    }
    const bool inPositionOrder = [&] {
        for (std::size_t k = 0; k < line.pointindex.size(); ++k) {
            const double p = pointAt(s, line.pointindex[k]).position;
            if (std::isnan(p) || (k > 0 && p < pointAt(s, line.pointindex[k - 1]).position))
                return false;
        }
        return true;
    }();
    if (!inPositionOrder) {
        // Sorted on a contiguous copy of the keys: a large line would otherwise read a whole
        // point record for every comparison.
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(line.pointindex.size());
        for (const int i : line.pointindex)
            keyed.emplace_back(pointAt(s, i).position, i);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (std::size_t k = 0; k < keyed.size(); ++k)
            line.pointindex[k] = keyed[k].second;
    }
    // The line's points are the survey's records; a line naming one point twice gets copies,
    // so that the two places stay two points.
    if (hasRepeatedIndex(line.pointindex, s.allpoints.size())) {
        adata points;
        points.reserve(line.pointindex.size());
        for (const int i : line.pointindex)
            points.push_back(pointAt(s, i));
        s.linepoints = std::move(points);
    } else {
        s.linepoints.view(s.allpoints, line.pointindex);
    }
    for (std::size_t k = 0; k < s.linepoints.size(); ++k)
        s.linepoints[k].index = static_cast<int>(k);
    positionsAndHeights(s.linepoints, kPositionTolerance, s);

    const bool singlePosition = s.positions.size() <= 1;
    bool anyBelow = false, anyAbove = false;
    for (obs &p : s.linepoints) {
        updateBelowFlag(p.gravbelow, p.gravheight, p.grav, singlePosition);
        updateBelowFlag(p.magbelow, p.magheight, p.mag, singlePosition);
        for (const bool below : {p.gravbelow, p.magbelow}) {
            anyBelow = anyBelow || below;
            anyAbove = anyAbove || !below;
        }
    }
    line.sensorkind = anyBelow && anyAbove ? 2 : (anyBelow ? 1 : 0);

    SortLinePoints(index, s);
    line.hasgrav = std::any_of(line.pointindex.begin(), line.pointindex.end(),
                               [&](int i) { return isValid(pointAt(s, i).grav); });
    line.hasmag = std::any_of(line.pointindex.begin(), line.pointindex.end(),
                              [&](int i) { return isValid(pointAt(s, i).mag); });
}

void SortLinePoints(int index, survey &s)
{
    if (index < 0 || static_cast<std::size_t>(index) >= s.lines.size())
        return;
    tlinesd &line = s.lines[static_cast<std::size_t>(index)];
    if (!validIndices(line.pointindex, s.allpoints.size()))
        return;
    const auto order = [&](auto key) {
        // Points mostly come in order already (by position, one curve after the other): then
        // the order is the places as they are, found without a copy of the keys.
        bool inOrder = true;
        for (std::size_t k = 0; k < line.pointindex.size() && inOrder; ++k) {
            const obs &p = pointAt(s, line.pointindex[k]);
            inOrder = !std::isnan(p.position) && !std::isnan(p.gravgroup)
                      && !std::isnan(p.maggroup) && !std::isnan(p.gravheight)
                      && !std::isnan(p.magheight)
                      && (k == 0 || !(key(p) < key(pointAt(s, line.pointindex[k - 1]))));
        }
        if (inOrder) {
            arofintM o(line.pointindex.size());
            std::iota(o.begin(), o.end(), 0);
            return o;
        }
        // Else the keys are taken once into a contiguous list and sorted with their places.
        using Key = decltype(key(std::declval<const obs &>()));
        std::vector<std::pair<Key, int>> keyed;
        keyed.reserve(line.pointindex.size());
        for (std::size_t k = 0; k < line.pointindex.size(); ++k)
            keyed.emplace_back(key(pointAt(s, line.pointindex[k])), static_cast<int>(k));
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        arofintM o(keyed.size());
        for (std::size_t k = 0; k < keyed.size(); ++k)
            o[k] = keyed[k].second;
        return o;
    };
    // Each run of equal (below, component, group) is one curve of the data plots.
    line.gravorder = order([](const obs &p) {
        return std::make_tuple(p.gravbelow, p.gravcomp, p.gravgroup, p.position,
                               std::fabs(p.gravheight));
    });
    line.magorder = order([](const obs &p) {
        return std::make_tuple(p.magbelow, p.magcomp, p.maggroup, p.position,
                               std::fabs(p.magheight));
    });
}

void SortAllLines(survey &s)
{
    for (std::size_t i = 0; i < s.lines.size(); ++i)
        SortLinePoints(static_cast<int>(i), s);
}

void CollectLineComponents(survey &s)
{
    SelectLine(s.activeline, s);

    arofintM components;
    UniqueIntAdder addComponent(components);
    for (const obs &p : s.linepoints)
        addComponent.add(s.method == kGravity ? p.gravcomp : p.magcomp);
    std::sort(components.begin(), components.end());
    s.components = components;
    if (!components.empty() && FindInt(components, s.component) < 0)
        s.component = components.front();
    positionsAndHeights(s.linepoints, 0.1, s);

    // A station without an elevation (none known, or the missing value of a "*" in the file)
    // adds nothing: a line without any has no relief and its model top is flat at 0.
    arofcomplexM relief;
    DistinctPointAdder addRelief(relief, kPositionTolerance);
    for (const obs &p : s.linepoints) {
        if (std::fabs(p.z - kNoElevation) >= 1e-11 && isValid(p.z))
            addRelief.add({p.position, p.z});
    }
    std::stable_sort(relief.begin(), relief.end(),
                     [](complexM a, complexM b) { return a.re < b.re; });
    s.relief = relief;
    if (s.activeline >= 0 && static_cast<std::size_t>(s.activeline) < s.lines.size())
        s.lines[static_cast<std::size_t>(s.activeline)].relief = relief;
}

arofstrM ComponentTexts(const survey &s)
{
    arofstrM items;
    for (const int c : s.components)
        items.push_back(componentText(s.method, c));
    return items;
}

void CheckLineChanged(int index, survey &s)
{
    if (index < 0 || static_cast<std::size_t>(index) >= s.lines.size())
        return;
    tlinesd &line = s.lines[static_cast<std::size_t>(index)];
    if (!line.geometrychanged
        && (line.linepositions != line.savedlinepositions || line.polyline != line.savedpolyline
            || line.pointindex != line.savedpointindex)) {
        line.geometrychanged = true;
        line.meshsettings.clear(); // the mesh must be built again
    }
    line.savedlinepositions = line.linepositions;
    line.savedpolyline = line.polyline;
    line.savedpointindex = line.pointindex;
}

void CheckAllLinesChanged(survey &s)
{
    for (std::size_t i = 0; i < s.lines.size(); ++i)
        CheckLineChanged(static_cast<int>(i), s);
}

namespace {

// The active line when its points can go back to the survey's records or come from them: one
// point to each of its indices.
const tlinesd *storableActiveLine(const survey &s)
{
    if (s.activeline < 0 || static_cast<std::size_t>(s.activeline) >= s.lines.size())
        return nullptr;
    const tlinesd &line = s.lines[static_cast<std::size_t>(s.activeline)];
    if (line.pointindex.size() != s.linepoints.size()
        || !validIndices(line.pointindex, s.allpoints.size()))
        return nullptr;
    return &line;
}

} // namespace

void StoreCurrentLine(survey &s)
{
    const tlinesd *line = storableActiveLine(s);
    if (!line || s.linepoints.isViewOf(s.allpoints, line->pointindex))
        return;
    // Written from a copy: the line's points may be survey records that this overwrites.
    const adata points = s.linepoints.copy();
    for (std::size_t i = 0; i < line->pointindex.size(); ++i)
        s.allpoints[static_cast<std::size_t>(line->pointindex[i])] = points[i];
}

void ReloadCurrentLine(survey &s)
{
    const tlinesd *line = storableActiveLine(s);
    if (!line || s.linepoints.isViewOf(s.allpoints, line->pointindex))
        return;
    for (std::size_t k = 0; k < line->pointindex.size(); ++k)
        s.linepoints[k] = s.allpoints[static_cast<std::size_t>(line->pointindex[k])];
}

void CollectUsedComponents(const survey &s, ModuleState &state, bool dataLoaded)
{
    state.gravcomponents.clear();
    state.magcomponents.clear();
    const bool anyMag = std::any_of(s.lines.begin(), s.lines.end(),
                                    [](const tlinesd &l) { return l.hasmag; });
    const bool anyGrav = std::any_of(s.lines.begin(), s.lines.end(),
                                     [](const tlinesd &l) { return l.hasgrav; });
    UniqueIntAdder magComponents(state.magcomponents);
    UniqueIntAdder gravComponents(state.gravcomponents);
    for (const obs &p : s.allpoints) {
        if (anyMag && (!dataLoaded || isValid(p.mag)))
            magComponents.add(p.magcomp);
        if (anyGrav && (!dataLoaded || isValid(p.grav)))
            gravComponents.add(p.gravcomp);
    }
}

} // namespace kestrane
