// Plan geometry of the line layout: rebuilding a line from the chosen stations, the selection
// band, the projection table of soundings and boreholes and the way back from a line position to
// plan coordinates.

#include <gtest/gtest.h>

#include <cmath>

#include "survey/data_projection.h"
#include "survey/line_layout.h"
#include "survey/line_projection.h"
#include "survey/polygon/polygon_geometry.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

obs station(double x, double y, bool active = true)
{
    obs o;
    o.x = x;
    o.y = y;
    o.active = active;
    return o;
}

ar3a row(double x, double y)
{
    ar3a r{};
    r[kProjX] = x;
    r[kProjY] = y;
    return r;
}

TEST(ProjectionTable, PositionsAlongTheActiveLine)
{
    struct Case {
        const char *what;
        arofcomplexM polyline;
        complexM p;
        double position;
        complexM foot;
    };
    const arofcomplexM straight{{0, 0}, {200, 0}, {400, 0}};
    const arofcomplexM twoVertices{{1000, 1000}, {1000, 1300}};
    const arofcomplexM bent{{0, 0}, {100, 0}, {100, 100}};
    const Case cases[] = {
        {"50 m before the first vertex", straight, {-50, 0}, -50, {-50, 0}},
        {"50 m beyond the last vertex", straight, {450, 0}, 450, {450, 0}},
        {"two vertices, before the start", twoVertices, {1010, 900}, -100, {1000, 900}},
        {"two vertices, past the end", twoVertices, {990, 1500}, 500, {1000, 1500}},
        {"outer wedge of a bend: the vertex", bent, {150, -50}, 100, {100, 0}},
        {"foot on the first vertex", straight, {0, 20}, 0, {0, 0}},
        {"3e-6 along the line snaps to 0", straight, {3e-6, 5}, 0, {3e-6, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProjectionTable t{row(c.p.re, c.p.im)};
        t[0][kProjFree2] = 7;
        t[0][kProjFree6] = 8;
        ProjectPoints(t, c.polyline);
        EXPECT_NEAR(t[0][kProjPosition], c.position, 1e-9);
        EXPECT_NEAR(t[0][kProjFootX], c.foot.re, 1e-9);
        EXPECT_NEAR(t[0][kProjFootY], c.foot.im, 1e-9);
        EXPECT_NEAR(t[0][kProjDistance], std::hypot(c.p.re - c.foot.re, c.p.im - c.foot.im), 1e-9);
        EXPECT_EQ(t[0][kProjFree2], 7); // the caller's columns stay
        EXPECT_EQ(t[0][kProjFree6], 8);
    }
    // The snap belongs to the table only: the stations keep the small position.
    EXPECT_NEAR(ProjectOnPolyline(straight, {3e-6, 5}).position, 3e-6, 1e-10);
    // The first vertex's foot is reached with the forward sign.
    const SegmentProjection first = ProjectOnSegment({0, 0}, {200, 0}, {0, 20}, 0, true, 3);
    EXPECT_EQ(first.sign, 1);
    // Just above 1e-5 the position stays.
    ProjectionTable edge{row(2e-5, 1)};
    ProjectPoints(edge, straight);
    EXPECT_NEAR(edge[0][kProjPosition], 2e-5, 1e-10);
}

TEST(ProjectionTable, WhenItCanBeProjected)
{
    const arofcomplexM line{{0, 0}, {1000, 0}};
    struct Case {
        const char *what;
        arofcomplexM polyline;
        ProjectionTable table;
        bool can;
    };
    const Case cases[] = {
        {"points near the line", line, {row(100, 50), row(600, -20)}, true},
        {"one point", line, {row(100, 50)}, false},
        {"coincident points", line, {row(100, 50), row(100, 50)}, false},
        {"a missing X", line, {row(kMissing, 50), row(600, -20)}, false},
        {"a missing Y", line, {row(100, kMissing), row(600, -20)}, false},
        {"a one-vertex line", {{0, 0}}, {row(100, 50), row(600, -20)}, false},
        {"no line", {}, {row(100, 50), row(600, -20)}, false},
        // The mean distance from the line's centre (500, 0) is exactly ten line lengths.
        {"ten line lengths away", line, {row(500, 10000), row(500, -10000)}, true},
        {"beyond ten line lengths", line, {row(500, 10001), row(500, -10001)}, false},
        {"another zone", line, {row(500000, 7130000), row(500100, 7130000)}, false},
        {"one X shared, Y differs", line, {row(100, 5), row(100, 9)}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanProject(c.table, c.polyline), c.can) << c.what;
}

TEST(PolylinePointAt, FractionsOfThePolylineLength)
{
    // Lengths 300 and 400: the bend lies at 3/7.
    const arofcomplexM bent{{0, 0}, {300, 0}, {300, 400}};
    struct Case {
        double fraction;
        complexM expected;
    };
    const Case cases[] = {
        {0, {0, 0}},        {1, {300, 400}},     {3.0 / 7.0, {300, 0}}, {0.5, {300, 50}},
        {-0.1, {-70, 0}},   {1.1, {300, 470}},
    };
    for (const Case &c : cases) {
        const complexM p = PolylinePointAt(bent, c.fraction);
        EXPECT_NEAR(p.re, c.expected.re, 1e-6) << c.fraction;
        EXPECT_NEAR(p.im, c.expected.im, 1e-6) << c.fraction;
    }
    EXPECT_EQ(PolylinePointAt({{5, 5}}, 0.5), (complexM{kMissing, kMissing}));
    EXPECT_EQ(PolylinePointAt({}, 0.5), (complexM{kMissing, kMissing}));
    // A repeated last vertex: extrapolation follows the last segment that has a direction.
    const complexM beyond = PolylinePointAt({{0, 0}, {100, 0}, {100, 0}}, 1.5);
    EXPECT_NEAR(beyond.re, 150, 1e-9);
    EXPECT_NEAR(beyond.im, 0, 1e-9);
    EXPECT_EQ(PolylinePointAt({{7, 7}, {7, 7}}, 0.3), (complexM{7, 7}));
}

TEST(LinePosToXY, MeshRangeMapsOntoThePolyline)
{
    const arofcomplexM line{{1000, 2000}, {1300, 2000}, {1300, 2400}}; // 700 m long
    const double x0 = -50, xn = 650;                                   // the mesh's X nodes
    const complexM start = LinePosToXY(line, x0, xn, x0);
    EXPECT_NEAR(start.re, 1000, 1e-9);
    EXPECT_NEAR(start.im, 2000, 1e-9);
    const complexM end = LinePosToXY(line, x0, xn, xn);
    EXPECT_NEAR(end.re, 1300, 1e-9);
    EXPECT_NEAR(end.im, 2400, 1e-9);
    // 10 % of the X range beyond the last node: 10 % of 700 m on along the last segment.
    const complexM beyond = LinePosToXY(line, x0, xn, xn + 0.1 * (xn - x0));
    EXPECT_NEAR(beyond.re, 1300, 1e-9);
    EXPECT_NEAR(beyond.im, 2470, 1e-9);
    EXPECT_EQ(LinePosToXY({{0, 0}}, x0, xn, 10), (complexM{kMissing, kMissing}));
    EXPECT_EQ(LinePosToXY(line, 5, 5, 5), (complexM{kMissing, kMissing}));
}

TEST(AssignStationsToLine, RebuildsTheActiveLineInStationOrder)
{
    LineLayout w;
    w.s.areal = true;
    // Listed against the direction of the line: the list keeps the station order.
    w.s.allpoints = {station(300, 5), station(-50, 0), station(100, -2, false), station(150, -50),
                     station(50, 1)};
    w.s.lines.resize(2);
    w.s.lines[0].pointindex = {4};
    w.s.lines[0].linepositions = {1};
    w.polylines = {{{0, 0}, {100, 0}, {100, 100}}, {{0, 0}, {10, 0}}};
    w.activeLineIndex = 0;
    AssignStationsToLine(w, false);
    const tlinesd &l = w.s.lines[0];
    EXPECT_EQ(l.pointindex, (arofintM{0, 1, 3, 4}));
    ASSERT_EQ(l.linepositions.size(), 4u);
    // (300, 5) lies beside the last segment's extension: foot (100, 5), 5 m past the bend.
    EXPECT_NEAR(l.linepositions[0], 105, 1e-9);
    EXPECT_NEAR(l.linepositions[1], -50, 1e-9);
    // The outer wedge of the bend: the corner vertex's running length, in the list and the
    // station alike.
    EXPECT_NEAR(l.linepositions[2], 100, 1e-9);
    EXPECT_NEAR(w.s.allpoints[3].position, 100, 1e-9);
    EXPECT_EQ(w.s.allpoints[3].footx, 100);
    EXPECT_EQ(w.s.allpoints[3].footy, 0);
    for (std::size_t k = 0; k < l.pointindex.size(); ++k) {
        const obs &o = w.s.allpoints[std::size_t(l.pointindex[k])];
        EXPECT_EQ(l.linepositions[k], o.position);
        EXPECT_EQ(o.dlgline, 0);
        EXPECT_EQ(o.dlgindex, l.pointindex[k]);
    }
    EXPECT_EQ(w.s.allpoints[2].footx, kMissing); // not active
    EXPECT_EQ(l.polyline, w.polylines[0]);
}

TEST(AssignStationsToLine, NewLinesAndTheActiveIndex)
{
    LineLayout w;
    w.s.allpoints = {station(0, 0), station(10, 1)};
    // No polyline and no new line: nothing happens.
    AssignStationsToLine(w, false);
    EXPECT_TRUE(w.s.lines.empty());
    // A new line is appended empty, with an empty polyline beside it.
    AssignStationsToLine(w, true);
    ASSERT_EQ(w.s.lines.size(), 1u);
    ASSERT_EQ(w.polylines.size(), 1u);
    EXPECT_TRUE(w.s.lines[0].pointindex.empty());
    EXPECT_EQ(w.s.lines[0].linesettings.size(), NewLineSettings().size());
    AssignStationsToLine(w, true);
    EXPECT_EQ(w.s.lines.size(), 2u);
    EXPECT_EQ(w.polylines.size(), 2u);
    // An active index beyond the last line falls back to the first line.
    w.polylines[0] = {{0, 0}, {100, 0}};
    w.activeLineIndex = 5;
    AssignStationsToLine(w, false);
    EXPECT_EQ(w.activeLineIndex, 0);
    EXPECT_EQ(w.s.lines[0].pointindex, (arofintM{0, 1}));
    // A one-vertex polyline puts every station on the vertex at position 0.
    w.polylines[1] = {{5, 5}};
    w.activeLineIndex = 1;
    AssignStationsToLine(w, false);
    EXPECT_EQ(w.s.lines[1].linepositions, (arofdoubleM{0, 0}));
    EXPECT_EQ(w.s.allpoints[1].footx, 5);
    // An empty polyline empties the line's lists.
    w.polylines[1].clear();
    AssignStationsToLine(w, false);
    EXPECT_TRUE(w.s.lines[1].pointindex.empty());
    EXPECT_TRUE(w.s.lines[1].linepositions.empty());
}

TEST(SelectionBand, ShapeAndWidth)
{
    // 800 × 600 plot: a 1000 m diagonal; parameter 15 gives 15 m on either side.
    const double w = SelectionBandHalfWidth(std::hypot(800.0, 600.0), 15);
    EXPECT_DOUBLE_EQ(w, 15);
    const arofcomplexM bent{{0, 0}, {100, 0}, {100, 100}};
    const arofcomplexM band = BuildSelectionBand(bent, w);
    ASSERT_EQ(band.size(), 2 * bent.size() + 1);
    EXPECT_EQ(band.front(), band.back());
    // Positive offsets lie right of the direction of travel; the ends reach 0.001 of the end
    // segments beyond the line; the inner corner is mitred.
    EXPECT_NEAR(band[0].re, -0.1, 1e-9);
    EXPECT_NEAR(band[0].im, -15, 1e-9);
    EXPECT_NEAR(band[1].re, 115, 1e-9);
    EXPECT_NEAR(band[1].im, -15, 1e-9);
    EXPECT_NEAR(band[2].re, 115, 1e-9);
    EXPECT_NEAR(band[2].im, 100.1, 1e-9);
    EXPECT_NEAR(band[4].re, 85, 1e-9); // the right side's corner, walked backwards
    EXPECT_NEAR(band[4].im, 15, 1e-9);
    struct Probe {
        complexM p;
        bool inside;
    };
    const Probe probes[] = {
        {{50, 14}, true},   {{50, -14}, true},  {{50, 16}, false}, {{110, 50}, true},
        {{120, 50}, false}, {{-1, 0}, false},   {{100, 100.05}, true}, {{50, 0}, true},
    };
    for (const Probe &pr : probes)
        EXPECT_EQ(PointInPolygon(pr.p, band, VertexRule::HalfOpen), pr.inside)
            << pr.p.re << ", " << pr.p.im;
}

TEST(SelectionBand, RepeatedAndClosedPolylines)
{
    const arofcomplexM plain{{0, 0}, {100, 20}, {200, 0}, {260, 90}};
    const arofcomplexM repeated{{0, 0}, {0, 0}, {100, 20}, {100, 20}, {200, 0}, {260, 90}, {260, 90}};
    EXPECT_EQ(BuildSelectionBand(repeated, 12), BuildSelectionBand(plain, 12));
    // A straight run through a vertex: the offsets meet there.
    const arofcomplexM straight = BuildSelectionBand({{0, 0}, {50, 0}, {100, 0}}, 5);
    EXPECT_NEAR(straight[1].re, 50, 1e-9);
    EXPECT_NEAR(straight[1].im, -5, 1e-9);
    // A closed polyline encloses nothing.
    const arofcomplexM closed = BuildSelectionBand({{0, 0}, {100, 0}, {100, 100}, {0, 0}}, 30);
    ASSERT_EQ(closed.size(), 2u);
    for (const complexM p : {complexM{50, 10}, complexM{0, 0}, complexM{90, 50}})
        EXPECT_FALSE(PointInPolygon(p, closed, VertexRule::HalfOpen));
    EXPECT_TRUE(BuildSelectionBand({{1, 1}}, 5).empty());
    EXPECT_TRUE(BuildSelectionBand({}, 5).empty());
}

TEST(PointInPolygon, VertexRules)
{
    const arofcomplexM square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        complexM p;
        bool outsideRule, halfOpenRule;
    };
    const Case cases[] = {
        {{5, 5}, true, true},
        {{15, 5}, false, false},
        // On the lower-left vertex: outside by the vertex rule, inside by the half-open spans
        // (its y starts the left edge's span and the right edge lies to its right).
        {{0, 0}, false, true},
        // On the top edge: the half-open spans leave it out under both rules.
        {{5, 10}, false, false},
        {{5, 0}, true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PointInPolygon(c.p, square), c.outsideRule) << c.p.re << ", " << c.p.im;
        EXPECT_EQ(PointInPolygon(c.p, square, VertexRule::HalfOpen), c.halfOpenRule)
            << c.p.re << ", " << c.p.im;
    }
}

TEST(MiterPoint, ParallelSegments)
{
    EXPECT_EQ(MiterPoint({0, 0}, {5, 0}, {5, 0}, {9, 0}), (complexM{5, 0}));
    EXPECT_EQ(MiterPoint({0, 0}, {5, 0}, {0, 0}, {9, 0}), (complexM{0, 0}));
    EXPECT_EQ(MiterPoint({0, 0}, {5, 0}, {1, 0}, {5, 0}), (complexM{5, 0}));
    EXPECT_EQ(MiterPoint({0, 0}, {4, 0}, {6, 0}, {9, 0}), (complexM{5, 0}));
    EXPECT_EQ(MiterPoint({0, 0}, {4, 4}, {10, 0}, {10, 2}), (complexM{10, 10}));
    EXPECT_EQ(OffsetPoint({3, 3}, {3, 3}, true, 10), (complexM{3, 3}));
    EXPECT_EQ(OffsetPoint({0, 0}, {0, 10}, false, 2), (complexM{2, 10}));
}

TEST(LoadStationCoordinates, WholeWordsWithoutRegardToCase)
{
    adata st(4);
    const char *names[] = {"p1", "P12", "101", ""};
    for (std::size_t i = 0; i < st.size(); ++i) {
        st[i].label = std::string(names[i]);
        st[i].x = st[i].y = st[i].z = -1;
    }
    struct Case {
        const char *text;
        int taken;
        std::size_t station;
        double x, y, z;
    };
    const Case cases[] = {
        // The line meant for P12 is not taken by p1, and the name is not a number.
        {"p12 5123.5 7130.0 104.2", 1, 1, 5123.5, 7130.0, 104.2},
        {"101 5000 6000", 1, 2, 5000, 6000, -1},
        {"5000\t6000\tP1", 1, 0, 5000, 6000, -1},
        {"P1 1,5 2,5 3,5 9", 1, 0, 1.5, 2.5, 3.5},
        {"station p1: 10 20", 0, 0, -1, -1, -1}, // "p1:" is another word
        {"p12 5123.5", 0, 1, -1, -1, -1},        // one number changes nothing
        {"p12 east north", 0, 1, -1, -1, -1},
        {"p3 10 20", 0, 0, -1, -1, -1},
    };
    for (const Case &c : cases) {
        adata s = st;
        EXPECT_EQ(LoadStationCoordinates(s, c.text), c.taken) << c.text;
        EXPECT_EQ(s[c.station].x, c.x) << c.text;
        EXPECT_EQ(s[c.station].y, c.y) << c.text;
        EXPECT_EQ(s[c.station].z, c.z) << c.text;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (i != c.station) {
                EXPECT_EQ(s[i].x, -1) << c.text << " station " << i;
            }
        }
    }
    // Several lines, CR LF ends; Cyrillic names in Windows-1251 match across case.
    adata s = st;
    s[3].label = std::string("\xcf\xca"); // "ПК"
    EXPECT_EQ(LoadStationCoordinates(s, "P1 1 2\r\n\r\n\xef\xea 7 8 9\r\n101 3 4"), 3);
    EXPECT_EQ(s[0].x, 1);
    EXPECT_EQ(s[2].y, 4);
    EXPECT_EQ(s[3].z, 9);
}

TEST(StrokeOrder, StrokesAppendTheirStationsInSweepOrderOnce)
{
    LineLayout w;
    w.s.lines.resize(1);
    w.polylines.resize(1);
    for (int i = 0; i < 6; ++i) {
        obs o;
        o.x = 10.0 * i;
        w.s.allpoints.push_back(o);
    }
    ResetStationOrder(w.s.allpoints);
    // A stroke westward over stations 4, 5 and 3 (collected out of order), then one eastward
    // over 1 and 4 again: 4 leaves its place and goes to the end.
    arofintM collected{4, 5, 3};
    OrderStrokeStations(w.s.allpoints, collected, {55, 0}, {25, 0}, 0);
    EXPECT_TRUE(collected.empty());
    collected = {4, 1};
    OrderStrokeStations(w.s.allpoints, collected, {5, 0}, {45, 0}, 0);
    const arofintM order = LineFromOrderedStations(w, 0, true);
    EXPECT_EQ(order, (arofintM{5, 3, 1, 4}));
    EXPECT_EQ(w.polylines[0], (arofcomplexM{{50, 0}, {30, 0}, {10, 0}, {40, 0}}));
    EXPECT_EQ(w.s.lines[0].pointindex, order);
    EXPECT_EQ(w.s.lines[0].polyline, w.polylines[0]);
    for (std::size_t i = 0; i < w.s.allpoints.size(); ++i)
        EXPECT_EQ(w.s.allpoints[i].active, i == 1 || i == 3 || i == 4 || i == 5) << i;
    // Start and end only.
    LineFromOrderedStations(w, 0, false);
    EXPECT_EQ(w.polylines[0], (arofcomplexM{{50, 0}, {40, 0}}));
}

}  // namespace KESTRANE_UNITY_ID
