/*
 * Checks the step from points to stations along a line and back again. One routine projects a
 * point on a single segment, another finds the foot point on a whole polyline, and a third stores
 * the result in a survey's active stations. The last test goes the other way, from a fraction of
 * the line's length to a point. Expected values are worked out by hand and compared within 1e-9 or
 * exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "survey/line_projection.h"

using namespace kestrane;

TEST(ProjectOnPolyline, StationsAlongAndBesideTheLine)
{
    struct Case {
        const char *what;
        arofcomplexM polyline;
        complexM p;
        double position, distance;
        complexM foot;
    };
    const arofcomplexM straight{{0, 0}, {100, 0}};
    const arofcomplexM bent{{0, 0}, {100, 0}, {100, 100}};
    // Positions count along the line from its first vertex and go negative before it, while
    // distances carry no sign. For {90, 40} the foot is {100, 40} on the second leg, so the
    // position is 100 + 40 = 140 and the distance 10.
    const Case cases[] = {
        {"beside the line", straight, {30, 5}, 30, 5, {30, 0}},
        {"before the first vertex", straight, {-50, 0}, -50, 0, {-50, 0}},
        {"beyond the last vertex", straight, {150, -3}, 150, 3, {150, 0}},
        {"on the first vertex", straight, {0, 0}, 0, 0, {0, 0}},
        {"on the bend", bent, {100, 0}, 100, 0, {100, 0}},
        {"second segment", bent, {90, 40}, 140, 10, {100, 40}},
        // Outside both segments' boxes at the outer corner: the corner vertex.
        {"outer corner", bent, {110, -10}, 100, std::hypot(10, 10), {100, 0}},
        {"before a bent line", bent, {-20, 1}, -20, 1, {-20, 0}},
        {"one vertex", {{5, 5}}, {8, 9}, 0, 5, {5, 5}},
        // A repeated vertex makes a segment without direction; it is passed over.
        {"repeated vertex", {{0, 0}, {50, 0}, {50, 0}, {100, 0}}, {75, 2}, 75, 2, {75, 0}},
    };
    for (const auto &c : cases) {
        const PolylineProjection r = ProjectOnPolyline(c.polyline, c.p);
        EXPECT_TRUE(r.projected) << c.what;
        EXPECT_NEAR(r.position, c.position, 1e-9) << c.what;
        EXPECT_NEAR(r.distance, c.distance, 1e-9) << c.what;
        EXPECT_NEAR(r.foot.re, c.foot.re, 1e-9) << c.what;
        EXPECT_NEAR(r.foot.im, c.foot.im, 1e-9) << c.what;
    }
    // Without vertices the position is 0, which is also the valid position of the first vertex, so
    // callers have to look at projected to tell them apart.
    const PolylineProjection none = ProjectOnPolyline({}, {1, 1});
    EXPECT_FALSE(none.projected);
    EXPECT_EQ(none.position, 0);
}

TEST(ProjectOnSegment, ExtendsOnlyTheEndSegments)
{
    // An inner segment of a longer line does not take a point beyond its ends.
    const SegmentProjection inner = ProjectOnSegment({0, 0}, {10, 0}, {20, 1}, 1, false, 4);
    // The foot would lie at x = 20, ten beyond the end. The segment answers with the sentinel and
    // not with the distance to its nearer end.
    EXPECT_EQ(inner.distance, kNoSegmentDistance);
    // The first segment of a longer line reaches backwards only.
    const SegmentProjection first = ProjectOnSegment({0, 0}, {10, 0}, {-5, 1}, 0, true, 3);
    EXPECT_DOUBLE_EQ(first.distance, 1);
    EXPECT_EQ(first.sign, -1);
    // Five beyond the end of the same segment the perpendicular distance would again be 1, yet the
    // forward side stays closed.
    EXPECT_EQ(ProjectOnSegment({0, 0}, {10, 0}, {15, 1}, 0, true, 3).distance, kNoSegmentDistance);
    // A diagonal first segment: backwards only when both coordinates are behind.
    const SegmentProjection diag = ProjectOnSegment({0, 0}, {10, 10}, {-3, -3}, 0, true, 2);
    EXPECT_EQ(diag.sign, -1);
    EXPECT_NEAR(diag.distance, 0, 1e-9);
}

TEST(ProjectStations, ActiveStationsOfPlanData)
{
    survey s;
    s.areal = true;
    tlinesd line;
    // The line runs up the y axis, so a station's position equals its y and its distance equals
    // its x of 2.
    line.polyline = {{0, 0}, {0, 100}};
    s.lines = {line};
    for (const double y : {10.0, 50.0, 90.0}) {
        obs o;
        o.x = 2;
        o.y = y;
        o.active = y != 50.0;
        o.position = -1;
        s.allpoints.push_back(o);
    }
    ProjectStations(s, 0);
    EXPECT_DOUBLE_EQ(s.allpoints[0].position, 10);
    EXPECT_DOUBLE_EQ(s.allpoints[0].distance, 2);
    EXPECT_EQ(s.allpoints[0].footx, 0);
    EXPECT_EQ(s.allpoints[2].dlgindex, 2);
    EXPECT_EQ(s.allpoints[2].dlgline, 0);
    EXPECT_EQ(s.allpoints[1].footx, kMissing) << "inactive stations lose their foot point";
    EXPECT_EQ(s.allpoints[1].position, -1) << "and keep their position";

    s.areal = false;
    // A projection would write 10 again, so the 7 shows whether the station was touched.
    s.allpoints[0].position = 7;
    ProjectStations(s, 0);
    EXPECT_EQ(s.allpoints[0].position, 7) << "profile data are not projected";
}

TEST(PolylinePointAt, FractionsOfTheCumulativeLength)
{
    struct Case {
        const char *what;
        arofcomplexM polyline;
        double fraction;
        complexM expected;
    };
    // 300 m and 100 m: the bend lies at 0.75.
    const arofcomplexM bent{{0, 0}, {300, 0}, {300, 100}};
    // The bent line is 400 m long: 0.875 is 350 m, 50 m up the second leg, and 1.25 is 100 m past
    // the end in the direction of the last leg. Where a line starts or ends on a repeated vertex,
    // the direction has to come from the nearest segment that has a length. A single vertex gives
    // a missing point, but two equal vertices give that vertex.
    const Case cases[] = {
        {"start", bent, 0.0, {0, 0}},
        {"end", bent, 1.0, {300, 100}},
        {"on the first leg", bent, 0.5, {200, 0}},
        {"at the bend", bent, 0.75, {300, 0}},
        {"on the second leg", bent, 0.875, {300, 50}},
        {"before the line", bent, -0.25, {-100, 0}},
        {"beyond the line", bent, 1.25, {300, 200}},
        {"a repeated vertex", {{0, 0}, {0, 0}, {10, 0}, {10, 0}}, 0.3, {3, 0}},
        {"beyond, ending on a repeated vertex", {{0, 0}, {10, 0}, {10, 0}}, 2.0, {20, 0}},
        {"before, starting on a repeated vertex", {{0, 0}, {0, 0}, {10, 0}}, -1.0, {-10, 0}},
        {"one vertex", {{5, 7}}, 0.5, {kMissing, kMissing}},
        {"no length", {{5, 7}, {5, 7}}, 0.5, {5, 7}},
        {"empty", {}, 0.5, {kMissing, kMissing}},
    };
    for (const Case &c : cases) {
        const complexM p = PolylinePointAt(c.polyline, c.fraction);
        EXPECT_NEAR(p.re, c.expected.re, 1e-9) << c.what;
        EXPECT_NEAR(p.im, c.expected.im, 1e-9) << c.what;
    }
}
