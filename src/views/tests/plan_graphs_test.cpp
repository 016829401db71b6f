#include "views/plan_graphs.h"
#include "views/plan_map_fill.h"

#include <gtest/gtest.h>

#include <cmath>

#include "io/project_file.h"
#include "survey/survey.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

setting withValues(const std::vector<arofdoubleM> &lines)
{
    setting s;
    for (const arofdoubleM &values : lines) {
        PlanLine line;
        for (std::size_t i = 0; i < values.size(); ++i)
            line.push_back({double(i), 0.0, values[i]});
        s.lines.push_back(line);
    }
    return s;
}

// Screen 1000 x 600: scale = 800 / 40 / (max - min) = 20 / (max - min).
struct ScaleCase {
    const char *what;
    std::vector<arofdoubleM> values;
    double origin, minimum, maximum;
};

TEST(PlanGraphScale, TableOfValueSets)
{
    const ScaleCase cases[] = {
        // median 5, mean deviation 20/9 -> spread 2.
        {"values 1..9", {{1, 2, 3, 4, 5}, {6, 7, 8, 9}}, 5, 1, 9},
        {"one value", {{7}}, 7, 6, 8},
        {"spread 0", {{3, 3}, {3}}, 3, 2, 4},
        // median -20, mean deviation 20/3 = 6.67 -> 7.
        {"negative values", {{-30, -20, -10}}, -20, -34, -6},
        // median (index 0) 0, mean deviation 2.5: halves go to even, 2.
        {"half to even", {{0, 5}}, 0, -4, 4},
        // median 0.123 (index 1), mean deviation 0.191 -> 0.2; the origin to 0.01.
        {"small values", {{0.0, 0.123, 0.573}}, 0.12, -0.28, 0.52},
        {"no values", {}, 0, -1, 1},
    };
    for (const ScaleCase &c : cases) {
        setting s = withValues(c.values);
        s.ComputeGraphRange(1000, 600);
        EXPECT_NEAR(s.origin, c.origin, 1e-12) << c.what;
        EXPECT_NEAR(s.minimum, c.minimum, 1e-12) << c.what;
        EXPECT_NEAR(s.maximum, c.maximum, 1e-12) << c.what;
        EXPECT_NEAR(s.scale, 20.0 / (c.maximum - c.minimum), 1e-9) << c.what;
        EXPECT_NEAR(s.relorigin, (c.origin - c.minimum) / (c.maximum - c.minimum), 1e-12)
            << c.what;
    }
}

TEST(PlanGraphScale, NoLinesGiveDefaultAxesAndNoBands)
{
    setting s;
    s.ComputeGraphRange(1000, 600);
    const PlanGraphAxes a = s.GraphAxes();
    EXPECT_LT(a.bottomMin, a.bottomMax);
    EXPECT_LT(a.leftMin, a.leftMax);
    EXPECT_TRUE(BandPolygons({}, s.origin, s.scale, 1, 1).empty());
}

TEST(PlanGraphScale, AxesTakeTenAndThirtyPercentMargins)
{
    setting s;
    s.lines = {{{100, 0, 1}, {300, 50, 2}}};
    s.ComputeGraphRange(1000, 600);
    const PlanGraphAxes a = s.GraphAxes();
    EXPECT_DOUBLE_EQ(a.bottomMin, 80);
    EXPECT_DOUBLE_EQ(a.bottomMax, 320);
    EXPECT_DOUBLE_EQ(a.leftMin, -5);
    EXPECT_DOUBLE_EQ(a.leftMax, 55);
    EXPECT_DOUBLE_EQ(a.pictureX1, 40);
    EXPECT_DOUBLE_EQ(a.pictureY2, 65);
    // A line along x alone takes the x span for y too.
    s.lines = {{{0, 10, 1}, {100, 10, 2}}};
    s.ComputeGraphRange(1000, 600);
    EXPECT_DOUBLE_EQ(s.GraphAxes().leftMin, 0);
    EXPECT_DOUBLE_EQ(s.GraphAxes().leftMax, 20);
}

int rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

TEST(PlanGraphPalette, KeysRampBetweenSwitchedOnNeighbours)
{
    setting s; // blue, green, white, white, yellow, red
    const arofintM &t = s.colortable;
    ASSERT_EQ(t.size(), 257u);
    EXPECT_EQ(t[0], rgb(0, 0, 255));
    EXPECT_EQ(t[64], rgb(0, 128, 0));
    EXPECT_EQ(t[128], rgb(255, 255, 255));
    EXPECT_EQ(t[192], rgb(255, 255, 0));
    EXPECT_EQ(t[256], rgb(255, 0, 0));
    // Halfway from blue to green: (0, 64, 127.5 -> 128 even).
    EXPECT_EQ(t[32], rgb(0, 64, 128));

    // Keys 0 and 5 alone: one ramp.
    const arofintM one = BuildGraphPalette(s.keycolors, {true, false, false, false, false, true});
    EXPECT_EQ(one[0], rgb(0, 0, 255));
    EXPECT_EQ(one[256], rgb(255, 0, 0));
    // 128 / 256 of the way: 127.5 -> 128 red, 127.5 -> 128 blue.
    EXPECT_EQ(one[128], rgb(128, 0, 128));
    EXPECT_EQ(one[1], rgb(1, 0, 254)); // 0.996 -> 1, 254.004 -> 254

    // Key 0 off: black up to the first switched-on key.
    const arofintM head = BuildGraphPalette(s.keycolors, {false, true, true, true, true, true});
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(head[std::size_t(k)], 0) << k;
    EXPECT_EQ(head[64], rgb(0, 128, 0));
}

TEST(PlanGraphPalette, TexCoordPutsOriginInTheMiddle)
{
    EXPECT_DOUBLE_EQ(BandTexCoord(0, 0, -4, 2), 0.5);
    EXPECT_DOUBLE_EQ(BandTexCoord(2, 0, -4, 2), 1.0);
    EXPECT_DOUBLE_EQ(BandTexCoord(-4, 0, -4, 2), 0.0);
    EXPECT_DOUBLE_EQ(BandTexCoord(1, 0, -4, 2), 0.75);
    setting s;
    s.origin = 0, s.minimum = -4, s.maximum = 4;
    EXPECT_EQ(s.valueColor(100), s.colortable[255]); // beyond the limits: the end colours
    EXPECT_EQ(s.valueColor(-100), s.colortable[0]);
}

TEST(PlanGraphBands, AllAboveTheOriginGiveQuadrilaterals)
{
    const PlanLine line = {{0, 0, 1}, {10, 0, 2}, {20, 0, 3}};
    const auto polys = BandPolygons(line, 0.0, 1.0, 1.0, 1.0);
    ASSERT_EQ(polys.size(), 2u);
    for (const BandPolygon &p : polys)
        EXPECT_EQ(p.v.size(), 4u);
    // Along +x the direction is (1, 0): the band is pushed up by the value.
    EXPECT_DOUBLE_EQ(polys[0].v[0].y, 1.0);
    EXPECT_DOUBLE_EQ(polys[0].v[1].y, 2.0);
    EXPECT_DOUBLE_EQ(polys[0].v[2].y, 0.0);
    EXPECT_DOUBLE_EQ(polys[0].v[2].value, 0.0);
}

TEST(PlanGraphBands, AStraddlingSegmentSplitsAtTheInterpolatedCrossing)
{
    const PlanLine line = {{0, 0, -1}, {10, 0, 3}};
    const auto polys = BandPolygons(line, 0.0, 1.0, 1.0, 1.0);
    ASSERT_EQ(polys.size(), 2u);
    ASSERT_EQ(polys[0].v.size(), 3u);
    ASSERT_EQ(polys[1].v.size(), 3u);
    EXPECT_FALSE(polys[0].splitSecond);
    EXPECT_TRUE(polys[1].splitSecond);
    // t = 1/4: the crossing at x = 2.5 on the track, shared exactly by both triangles.
    EXPECT_EQ(polys[0].v[1].x, 2.5);
    EXPECT_EQ(polys[0].v[1].y, 0.0);
    EXPECT_EQ(polys[1].v[0].x, polys[0].v[1].x);
    EXPECT_EQ(polys[1].v[0].y, polys[0].v[1].y);
    EXPECT_EQ(polys[1].v[0].value, 0.0);
    EXPECT_DOUBLE_EQ(polys[0].v[0].y, -1.0); // pushed below the track
    EXPECT_DOUBLE_EQ(polys[1].v[1].y, 3.0);
    // Outlines: the pushed edge, then the track edge.
    EXPECT_EQ(BandOutline(polys[0]), (std::vector<std::array<int, 2>>{{0, 1}, {2, 1}}));
    EXPECT_EQ(BandOutline(polys[1]), (std::vector<std::array<int, 2>>{{0, 1}, {0, 2}}));
}

TEST(PlanGraphBands, EqualValuesOnTheOriginSplitAtThePreviousStation)
{
    const PlanLine line = {{0, 0, 0}, {10, 0, 0}};
    const auto polys = BandPolygons(line, 0.0, 1.0, 1.0, 1.0);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0].v[1].x, 0.0);
    EXPECT_EQ(polys[1].v[0].x, 0.0);
}

TEST(PlanGraphBands, StationsAtOnePlaceKeepADefinedDirection)
{
    // Stations 0..2 at one place: no direction at the start, then the x direction.
    const PlanLine start = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {10, 0, 1}, {20, 0, 1}};
    const arofcomplexM d = BandDirections(start, 1.0, 1.0);
    for (const complexM &c : d) {
        EXPECT_TRUE(std::isfinite(c.re) && std::isfinite(c.im));
        EXPECT_GT(c.re, 0.0); // smoothing gives the start a share of its neighbours'
    }
    // A station whose neighbours coincide takes the last direction found before it.
    const PlanLine middle = {{0, 0, 1}, {0, 10, 1}, {5, 5, 1}, {0, 10, 1}, {0, 20, 1}};
    const arofcomplexM m = BandDirections(middle, 1.0, 1.0);
    for (const complexM &c : m)
        EXPECT_TRUE(std::isfinite(c.re) && std::isfinite(c.im));
    // Two stations at one position: the polygons are finite.
    const PlanLine twin = {{0, 0, 1}, {0, 0, 2}};
    for (const BandPolygon &p : BandPolygons(twin, 0.0, 1.0, 1.0, 1.0))
        for (const BandVertex &v : p.v)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST(PlanGraphBands, SmoothingWeighsNeighboursByDistance)
{
    // A right angle at station 2 of five: station 0 sees weights 1, 1/2, 1/3, 1/4, 1/5.
    const PlanLine line = {{0, 0, 1}, {10, 0, 1}, {20, 0, 1}, {20, 10, 1}, {20, 20, 1}};
    const arofcomplexM d = BandDirections(line, 1.0, 1.0);
    const double s = std::sqrt(0.5);
    // Raw directions: (1,0) (1,0) (s,s) (0,1) (0,1).
    const double w[5] = {1, 0.5, 1.0 / 3, 0.25, 0.2};
    const double sum = w[0] + w[1] + w[2] + w[3] + w[4];
    EXPECT_NEAR(d[0].re, (w[0] + w[1] + w[2] * s) / sum, 1e-12);
    EXPECT_NEAR(d[0].im, (w[2] * s + w[3] + w[4]) / sum, 1e-12);
}

TEST(PlanGraphLabels, AngleFollowsTheLastSegment)
{
    struct Case {
        double dx, dy;
        std::optional<int> angle;
    } cases[] = {
        {-10, 0, 0},      // the line ends running right: the label is level
        {0, 10, 90},      // the line ends running up on screen
        {0, -10, -90},
        {-10, -10, -45},
        {0, 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LineLabelAngle(c.dx, c.dy), c.angle) << c.dx << " " << c.dy;
}

TEST(PlanGraphColourBar, RowsAndEntries)
{
    EXPECT_EQ(ColorBarEntry(0, 100), 256);
    EXPECT_EQ(ColorBarEntry(100, 100), 0);
    EXPECT_EQ(ColorBarEntry(50, 100), 128); // 128.5 -> 128
    setting s;
    s.minimum = -1, s.maximum = 1, s.scale = 0.2; // 0.4 of a row
    EXPECT_EQ(ColorBarRows(s), 0);
    s.scale = 50;
    EXPECT_EQ(ColorBarRows(s), 100);
}

TEST(PlanGraphColourBar, TextsInTheWayOfEarlierOnesAreLeftOut)
{
    struct Case {
        int rows;
        double height;
        bool minimum, origin;
    };
    const Case cases[] = {
        {100, 10, true, true}, // room for all three
        {0, 10, false, false}, // no bar: the maximum alone
        {5, 10, false, false}, // the minimum would print over the maximum
        {10, 10, true, false}, // the ends just apart; the origin (from -5) over the maximum
        {30, 10, true, false}, // the origin from 5 to 15, over the maximum (0 to 10)
        {40, 10, true, true},  // the origin from 10 to 20, the ends 0 to 10 and 40 to 50
        {38, 10, true, false},
        {21, 0, true, true},   // texts of no height never meet
    };
    for (const Case &c : cases) {
        const ColorBarTexts t = ColorBarTextsShown(c.rows, c.height);
        EXPECT_TRUE(t.maximum) << c.rows;
        EXPECT_EQ(t.minimum, c.minimum) << c.rows;
        EXPECT_EQ(t.origin, c.origin) << c.rows;
    }
}

TEST(PlanGraphSettings, RefusesLimitsThatDivideByZero)
{
    struct Case {
        double minimum, maximum, origin, scale;
        PlanSettingsField field;
    } cases[] = {
        {-1, 1, 0, 1, PlanSettingsField::None},
        {kMissing, 1, 0, 1, PlanSettingsField::Minimum},
        {-1, kMissing, 0, 1, PlanSettingsField::Maximum},
        {-1, 1, kMissing, 1, PlanSettingsField::Origin},
        {-1, 1, 0, kMissing, PlanSettingsField::Scale},
        {-1, 1, 0, 0, PlanSettingsField::Scale},
        {-1, 0, 0, 1, PlanSettingsField::Maximum},
        {0, 1, 0, 1, PlanSettingsField::Minimum},
        {1, 1, 0, 1, PlanSettingsField::Maximum},
    };
    for (const Case &c : cases) {
        PlanGraphSettings g;
        g.minimum = c.minimum, g.maximum = c.maximum, g.origin = c.origin, g.scale = c.scale;
        EXPECT_EQ(CheckPlanSettings(g), c.field) << c.minimum << " " << c.maximum;
    }
    setting s;
    PlanGraphSettings bad = SettingsOf(s);
    bad.maximum = bad.origin;
    bad.transparency = 250;
    bad.keyswitches[0] = false;
    ApplySettings(s, bad);
    EXPECT_EQ(s.maximum, 1.0); // refused: the limits stay
    EXPECT_EQ(s.transparency, 100);
    EXPECT_EQ(s.colortable[0], 0); // the switches apply
}

TEST(PlanGraphSettings, ProjectRecordRoundTrip)
{
    setting s;
    s.keycolors[2] = 0x123456;
    s.keyswitches[4] = false;
    s.transparency = 40;
    s.origin = 5, s.minimum = 1, s.maximum = 9, s.scale = 2.5, s.relorigin = 0.5;
    s.BuildGraphPalette();
    ProjectPlanMap m;
    s.toProject(m);
    EXPECT_EQ(m.style, 40);
    EXPECT_EQ(m.low, 1.0);
    EXPECT_EQ(m.high, 9.0);
    EXPECT_EQ(m.colors[2], 0x123456);
    setting back;
    back.fromProject(m);
    EXPECT_EQ(back.keycolors, s.keycolors);
    EXPECT_EQ(back.keyswitches, s.keyswitches);
    EXPECT_EQ(back.transparency, 40);
    EXPECT_EQ(back.maximum, 9.0);
    EXPECT_EQ(back.colortable, s.colortable);
    // The record of a project without a map (limits 0, 0) keeps the working scale.
    setting fresh;
    fresh.fromProject(ProjectPlanMap{});
    EXPECT_EQ(fresh.maximum, 1.0);
    EXPECT_EQ(fresh.minimum, -1.0);
}

// --- the map's content ------------------------------------------------------------------------

obs station(double x, double y, double grav, int comp = kCompGz, bool below = false)
{
    obs p;
    p.x = x, p.y = y, p.position = x, p.grav = grav, p.mag = kMissing, p.gravcomp = comp;
    p.gravbelow = below;
    p.z = 100 + x;
    return p;
}

survey twoLines()
{
    survey s;
    s.areal = true;
    s.method = kGravity;
    s.allpoints = {station(0, 0, 1), station(10, 0, 2, kCompGrx), station(20, 0, 3),
                   station(0, 50, 4, kCompGz, true), station(10, 50, kMissing),
                   station(20, 50, 6, kCompGrx), station(30, 50, 7)};
    tlinesd a, b;
    a.linenumber = 1, a.pointindex = {2, 0, 1}, a.hasgrav = true;
    b.linenumber = 2.5, b.pointindex = {3, 4, 5, 6}, b.hasgrav = true;
    s.lines = {a, b};
    return s;
}

TEST(PlanMapFill, FilterTable)
{
    struct Case {
        const char *what;
        std::optional<int> component;
        std::vector<std::size_t> sizes;
        arofstrM names;
        arofintM sources;
    } cases[] = {
        // Line 2: the sensor below the surface and the missing value are left out.
        {"no filter", std::nullopt, {3, 2}, {"1", "2.5"}, {0, 1}},
        // Line 1 keeps two Gz points; line 2 keeps one and is dropped.
        {"Gz", kCompGz, {2}, {"1"}, {0}},
        {"gXGrav", kCompGrx, {}, {}, {}},
    };
    for (const Case &c : cases) {
        survey s = twoLines();
        setting map;
        EXPECT_EQ(FillPlanMap(map, s, c.component), c.sources) << c.what;
        ASSERT_EQ(map.lines.size(), c.sizes.size()) << c.what;
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(map.lines[i].size(), c.sizes[i]) << c.what;
        EXPECT_EQ(map.names, c.names) << c.what;
    }
    // Stations enter in the line's sorted order: by component, then along the line.
    survey s = twoLines();
    setting map;
    FillPlanMap(map, s, std::nullopt);
    EXPECT_EQ(map.lines[0][0], (PlanPoint{0, 0, 1}));
    EXPECT_EQ(map.lines[0][1], (PlanPoint{20, 0, 3}));
    EXPECT_EQ(map.lines[0][2], (PlanPoint{10, 0, 2}));
}

TEST(PlanMapFill, ComponentDialogListsTheCodesInUse)
{
    survey s = twoLines();
    EXPECT_TRUE(PlanMapAsksComponent(s));
    EXPECT_EQ(PlanMapComponents(s),
              (std::vector<PlanMapComponent>{{kCompGz, "Grav"}, {kCompGrx, "gXGrav"}}));
    s.areal = false;
    EXPECT_FALSE(PlanMapAsksComponent(s));
    EXPECT_EQ(PlanMapComponentName(kMagnetics, 4), "Tz");
    EXPECT_EQ(PlanMapComponentName(kMagnetics, 0), "Mag");
}

TEST(PlanMapFill, GridBackgroundPointSets)
{
    const survey s = twoLines();
    EXPECT_EQ(GridBackgroundPoints(s, 0).size(), 7u);
    EXPECT_EQ(GridBackgroundPoints(s, 0)[1].value, 110.0);
    EXPECT_EQ(GridBackgroundPoints(s, 1).size(), 6u);
    EXPECT_TRUE(GridBackgroundPoints(s, 2).empty());
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
