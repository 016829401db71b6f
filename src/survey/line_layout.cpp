/*
 * Attaches stations to survey lines in plan and builds the outline of a band around a polyline. A
 * line gets its stations in one of two ways: by projecting the active stations on its polyline, or
 * from the order in which strokes collected them. The second way runs through dlgline and dlgindex
 * in the station records: each stroke writes them, and LineFromOrderedStations then turns them
 * into the line's point list and polyline. Polylines are matched to the survey's lines by index,
 * so the polyline list is grown before it is indexed.
 */
#include "survey/line_layout.h"

#include <algorithm>
#include <cmath>

#include "numerics/number_text.h"
#include "numerics/text_lines.h"
#include "survey/line_projection.h"

namespace kestrane {

namespace {

double length(complexM a, complexM b) { return std::hypot(b.re - a.re, b.im - a.im); }

// a moved along the direction from -> to by t of that segment's length.
complexM along(complexM from, complexM to, double t)
{
    return {from.re + t * (to.re - from.re), from.im + t * (to.im - from.im)};
}

// Lower case of a single-byte text: Latin letters, and the Cyrillic ones of Windows-1251.
std::string lowerCase(std::string_view text)
{
    std::string out(text);
    for (char &ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF))
            ch = static_cast<char>(c + 0x20);
        else if (c == 0xA8) // Ё
            ch = static_cast<char>(0xB8);
    }
    return out;
}

} // namespace

// Returns the number of text lines used, not of stations: a station named on two lines counts
// twice and keeps the later coordinates.
int LoadStationCoordinates(adata &stations, std::string_view text)
{
    std::vector<std::string> names;
    names.reserve(stations.size());
    for (const obs &o : stations)
        names.push_back(lowerCase(o.label.str()));
    int taken = 0;
    std::vector<std::string_view> words;
    for (const std::string_view line : TextLines(text)) {
        const std::string lower = lowerCase(line);
        ParseWordViews(lower, words);
        if (words.empty())
            continue;
        // The first station named by a word of the line.
        std::size_t station = stations.size(), nameWord = words.size();
        // The order of the stations decides, not that of the words. Of two stations with the same
        // name, only the first can receive coordinates.
        for (std::size_t i = 0; i < names.size() && station == stations.size(); ++i) {
            if (names[i].empty())
                continue;
            for (std::size_t w = 0; w < words.size(); ++w) {
                if (words[w] == names[i]) {
                    station = i;
                    nameWord = w;
                    break;
                }
            }
        }
        if (station == stations.size())
            continue;
        arofdoubleM numbers;
        // The word that matched the name is left out, so a numeric name is not read as a
        // coordinate: for station 12, the line "12 100.5 200" gives x = 100.5 and y = 200. Words
        // that are not numbers are passed over.
        for (std::size_t w = 0; w < words.size(); ++w) {
            if (w == nameWord)
                continue;
            const double v = StrToValue(words[w]);
            if (isValid(v))
                numbers.push_back(v);
        }
        if (numbers.size() < 2)
            continue;
        obs &o = stations[station];
        o.x = numbers[0];
        o.y = numbers[1];
        // With only two numbers the station keeps the z it had.
        if (numbers.size() > 2)
            o.z = numbers[2];
        ++taken;
    }
    return taken;
}

// With no polylines at all and no new line asked for, nothing changes. When only this line's
// polyline is empty, its point lists are still cleared.
void AssignStationsToLine(LineLayout &w, bool newLine)
{
    if (w.polylines.empty() && !newLine)
        return;
    survey &s = w.s;
    if (s.lines.empty() || newLine) {
        tlinesd &added = s.lines.emplace_back();
        added.linesettings = NewLineSettings();
        w.polylines.resize(s.lines.size());
    }
    // Polylines and lines can differ in number when the window was loaded unevenly; each line
    // gets a polyline slot.
    if (w.polylines.size() < s.lines.size())
        w.polylines.resize(s.lines.size());
    int line = newLine ? int(s.lines.size()) - 1 : std::max(0, w.activeLineIndex);
    if (line > int(s.lines.size()) - 1) {
        line = 0;
        w.activeLineIndex = 0;
    }
    tlinesd &l = s.lines[std::size_t(line)];
    l.pointindex.clear();
    l.linepositions.clear();
    const arofcomplexM &polyline = w.polylines[std::size_t(line)];
    if (polyline.empty())
        return;
    // Done for all stations first, so that inactive ones do not keep a foot point from an earlier
    // projection.
    for (obs &o : s.allpoints)
        o.footx = kMissing;
    for (std::size_t i = 0; i < s.allpoints.size(); ++i) {
        obs &o = s.allpoints[i];
        if (!o.active)
            continue;
        const PolylineProjection r = ProjectOnPolyline(polyline, {o.x, o.y});
        o.distance = r.distance;
        o.position = r.position;
        o.footx = r.foot.re;
        o.footy = r.foot.im;
        o.dlgline = line;
        // The order index is the station's place in allpoints here, so the line's order is survey
        // order, not order of position.
        o.dlgindex = int(i);
        l.pointindex.push_back(int(i));
        l.linepositions.push_back(o.position);
    }
    l.polyline = polyline;
}

// Moves one end of a-b sideways by d, to the right of the direction a to b when y points up: for
// (0,0)-(10,0) and d = 2 the start becomes (0,-2). A negative d gives the other side.
complexM OffsetPoint(complexM a, complexM b, bool atStart, double d)
{
    const complexM at = atStart ? a : b;
    const double len = length(a, b);
    if (len == 0.0)
        return at;
    const double ux = (b.re - a.re) / len, uy = (b.im - a.im) / len;
    return {at.re + d * uy, at.im - d * ux};
}

// Intersects the infinite lines p1-p2 and p3-p4. For the corner (0,0), (10,0), (10,10) offset by
// 1, the segments (0,-1)-(10,-1) and (11,0)-(11,10) give t = 1.1 and the point (11,-1).
complexM MiterPoint(complexM p1, complexM p2, complexM p3, complexM p4)
{
    const double d1x = p2.re - p1.re, d1y = p2.im - p1.im;
    const double d2x = p4.re - p3.re, d2y = p4.im - p3.im;
    const double cross = d1x * d2y - d1y * d2x;
    // Offset segments of a straight run are parallel only up to rounding; their "intersection"
    // would then lie anywhere along them.
    const double scale = std::hypot(d1x, d1y) * std::hypot(d2x, d2y);
    // Scaling by both lengths makes this a test on the sine of the angle, independent of
    // coordinate size. It also catches segments of zero length, before the division by cross.
    if (std::fabs(cross) <= 1e-12 * scale) {
        if (p2 == p3)
            return p2;
        if (p1 == p3)
            return p1;
        if (p2 == p4)
            return p2;
        return {(p2.re + p3.re) / 2, (p2.im + p3.im) / 2};
    }
    const double t = ((p3.re - p1.re) * d2y - (p3.im - p1.im) * d2x) / cross;
    return {p1.re + t * d1x, p1.im + t * d1y};
}

double SelectionBandHalfWidth(double plotDiagonal, double parameter)
{
    return plotDiagonal * parameter / 1000.0;
}

arofcomplexM BuildSelectionBand(const arofcomplexM &polyline, double halfWidth)
{
    if (polyline.size() < 2)
        return {};
    if (polyline.back() == polyline.front())
        return {polyline.front(), polyline.front()};
    // Repeated vertices go before the ends are extended, so that a repetition at either end
    // extends the band as far as without it.
    arofcomplexM v;
    v.reserve(polyline.size());
    for (const complexM &p : polyline) {
        if (v.empty() || !(p == v.back()))
            v.push_back(p);
    }
    // The ends differ, as checked above, so at least two vertices remain and v[1] and v[n - 2]
    // exist.
    const std::size_t n = v.size();
    // The negative factor moves the end outwards by a thousandth of its segment: (0,0)-(100,0)
    // then starts at (-0.1,0).
    v.front() = along(v[0], v[1], -0.001);
    v.back() = along(v[n - 1], v[n - 2], -0.001);

    arofcomplexM left, right;
    left.reserve(n);
    right.reserve(n);
    auto side = [&](double d, arofcomplexM &out) {
        out.push_back(OffsetPoint(v[0], v[1], true, d));
        for (std::size_t k = 1; k + 1 < n; ++k) {
            out.push_back(MiterPoint(OffsetPoint(v[k - 1], v[k], true, d),
                                     OffsetPoint(v[k - 1], v[k], false, d),
                                     OffsetPoint(v[k], v[k + 1], true, d),
                                     OffsetPoint(v[k], v[k + 1], false, d)));
        }
        out.push_back(OffsetPoint(v[n - 2], v[n - 1], false, d));
    };
    side(halfWidth, left);
    side(-halfWidth, right);
    // One side runs forwards and the other backwards, so the outline goes round the polyline.
    // Repeating the first point closes it: three vertices give seven points.
    arofcomplexM band = left;
    band.insert(band.end(), right.rbegin(), right.rend());
    band.push_back(left.front());
    return band;
}

namespace {

// The stations carrying the line's index with an order index, by their order index.
arofintM stationsInLineOrder(const adata &stations, int line)
{
    arofintM out;
    for (std::size_t i = 0; i < stations.size(); ++i)
        if (stations[i].dlgline == line && stations[i].dlgindex >= 0)
            out.push_back(int(i));
    // Stable, so stations with equal order indices stay in survey order.
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        return stations[std::size_t(a)].dlgindex < stations[std::size_t(b)].dlgindex;
    });
    return out;
}

} // namespace

void ResetStationOrder(adata &stations)
{
    for (obs &o : stations) {
        o.dlgline = -1;
        o.dlgindex = -1;
    }
}

// The projection on the direction plus 1e6: from (0,0) towards (10,0), the point (3,4) gives
// 1000003. A stroke of zero length gives every point the same value, which leaves the collected
// order as it was under the stable sort.
double PositionAlongDirection(complexM p, complexM start, complexM end)
{
    const double dx = end.re - start.re, dy = end.im - start.im;
    const double length = std::hypot(dx, dy);
    if (length == 0.0)
        return 1e6;
    return ((p.re - start.re) * dx + (p.im - start.im) * dy) / length + 1e6;
}

// Collected stations go to the end of the line in stroke order, even those already on it. If the
// line holds A, B, C and the stroke collects B and D, the result is A, C, B, D, numbered from 0.
void OrderStrokeStations(adata &stations, arofintM &collected, complexM start, complexM end,
                         int line)
{
    const auto along = [&](int i) {
        const obs &o = stations[std::size_t(i)];
        return PositionAlongDirection({o.x, o.y}, start, end);
    };
    std::stable_sort(collected.begin(), collected.end(),
                     [&](int a, int b) { return along(a) < along(b); });
    // They must be released before the kept stations are listed, or a station already on the line
    // would be numbered among those too.
    for (const int i : collected) {
        stations[std::size_t(i)].dlgline = -1;
        stations[std::size_t(i)].dlgindex = -1;
    }
    // The line's other stations close ranks, keeping their order.
    const arofintM kept = stationsInLineOrder(stations, line);
    int next = 0;
    for (const int i : kept)
        stations[std::size_t(i)].dlgindex = next++;
    for (const int i : collected) {
        stations[std::size_t(i)].dlgline = line;
        stations[std::size_t(i)].dlgindex = next++;
    }
    collected.clear();
}

// For a line index out of range only the ordered list is returned, and nothing is changed.
arofintM LineFromOrderedStations(LineLayout &w, int line, bool everyStation)
{
    adata &stations = w.s.allpoints;
    const arofintM ordered = stationsInLineOrder(stations, line);
    if (line < 0 || std::size_t(line) >= w.s.lines.size())
        return ordered;
    if (w.polylines.size() < w.s.lines.size())
        w.polylines.resize(w.s.lines.size());
    // Taken after the resize, which could invalidate the reference.
    arofcomplexM &polyline = w.polylines[std::size_t(line)];
    polyline.clear();
    const auto vertex = [&](int i) {
        const obs &o = stations[std::size_t(i)];
        return complexM{o.x, o.y};
    };
    if (everyStation) {
        for (const int i : ordered)
            polyline.push_back(vertex(i));
    } else if (!ordered.empty()) {
        // A single station gives two equal vertices, for which BuildSelectionBand returns just
        // those two points.
        polyline.push_back(vertex(ordered.front()));
        polyline.push_back(vertex(ordered.back()));
    }
    tlinesd &l = w.s.lines[std::size_t(line)];
    l.pointindex = ordered;
    l.polyline = polyline;
    // Stations of other lines are switched off too, so the active flags mark exactly this line's
    // stations.
    for (obs &o : stations)
        o.active = false;
    for (const int i : ordered)
        stations[std::size_t(i)].active = true;
    return ordered;
}

} // namespace kestrane
