// Files a careless or hostile user may open: values that would turn a line's field into NaN are
// refused with the file line named, stations without an elevation leave no trace in the relief,
// and the index-based list routines give exactly the answers of the plain ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "numerics/progress.h"
#include "survey/gm_file.h"
#include "survey/line_projection.h"
#include "survey/list_routines.h"
#include "survey/survey_lines.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

std::string fixture(const std::string &name)
{
    return std::string(KESTRANE_TEST_DATA) + "/gm/" + name;
}

Expected<void> readFixture(const std::string &name, survey &s, ModuleState &st)
{
    const std::string path = fixture(name);
    const bool xyz = path.substr(path.size() - 4) == ".xyz";
    return xyz ? ReadAltDataFile(path, s, st) : ReadDataFile(path, s, st);
}

struct RangeCase {
    const char *file;
    const char *where; // the file line the message names
    const char *what;  // the value it names
};

TEST(DataFileRange, ValuesBeyondThePhysicalRangeRefuseTheFileNamingTheLine)
{
    const RangeCase cases[] = {
        {"out_of_range_x.gm", "Line 3 of the file", "the x 1e+308 m"},
        {"out_of_range_z.gm", "Line 4 of the file", "the elevation (z) 1e+15 m"},
        // The keyword row itself is no station: the first station it reaches is named.
        {"out_of_range_gheight.gm", "Line 4 of the file", "the gravity sensor height -1e+06 m"},
        {"out_of_range_mheight.gm", "Line 3 of the file", "the magnetic sensor height -2e+05 m"},
        {"out_of_range_topo.gm", "Line 7 of the file", "the topography elevation 1e+20 m"},
        {"out_of_range.xyz", "Line 4 of the file", "the x 2e+08 m"},
    };
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(c.file);
        survey s;
        s.profiletopo = {{1.0, 2.0}};
        s.topo3d = {{1.0, 2.0, 3.0, {}}};
        const survey before = s;
        ModuleState st;
        const auto r = readFixture(c.file, s, st);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, kReadRejected);
        EXPECT_NE(r.error().message.find(c.where), std::string::npos) << r.error().message;
        EXPECT_NE(r.error().message.find(c.what), std::string::npos) << r.error().message;
        EXPECT_TRUE(s == before); // the survey keeps its topography
        EXPECT_TRUE(st.pointtable.empty());
    }
}

TEST(DataFileRange, BoundsAreInclusiveAndTheMissingValueIsNoValue)
{
    survey s;
    ModuleState st;
    const auto r = readFixture("range_bounds_inclusive.gm", s, st);
    ASSERT_TRUE(r) << r.error().message;
    ASSERT_EQ(st.pointtable.size(), 3u);
    EXPECT_EQ(st.pointtable[1][ptcol::x], 1e8);
    EXPECT_EQ(st.pointtable[1][ptcol::y], -1e8);
    EXPECT_EQ(st.pointtable[1][ptcol::z], -1e5);
    EXPECT_TRUE(isMissing(st.pointtable[0][ptcol::z]));
    EXPECT_TRUE(isMissing(st.pointtable[2][ptcol::x]));
}

// The relief of the active line after the line is made active.
arofcomplexM reliefOf(survey &s, int line)
{
    s.activeline = line;
    CollectLineComponents(s);
    return s.relief;
}

bool finiteAndNotMissing(const arofcomplexM &points)
{
    for (const complexM &p : points) {
        if (!std::isfinite(p.re) || !std::isfinite(p.im) || isMissing(p.re) || isMissing(p.im))
            return false;
    }
    return true;
}

TEST(MissingElevation, ALineWhoseStationsLackElevationHasNoRelief)
{
    survey s;
    ModuleState st;
    ASSERT_TRUE(readFixture("line_without_elevation.gm", s, st));
    // Stations without an elevation add no topography point either.
    ASSERT_EQ(s.profiletopo.size(), 3u);
    EXPECT_TRUE(finiteAndNotMissing(s.profiletopo));
    BuildSurveyLines(kReplaceLines, s, st);
    ASSERT_EQ(s.lines.size(), 2u);

    const arofcomplexM first = reliefOf(s, 0);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2].im, 110.0);
    // The second line is flat at 0: no relief at all, so its model top is 0.
    EXPECT_TRUE(reliefOf(s, 1).empty());
    EXPECT_TRUE(s.lines[1].relief.empty());
    EXPECT_TRUE(finiteAndNotMissing(s.lines[0].relief));
}

TEST(MissingElevation, AFileWithoutAnyElevationMarksEveryStationAsHavingNone)
{
    survey s;
    ModuleState st;
    ASSERT_TRUE(readFixture("no_elevation_at_all.gm", s, st));
    EXPECT_TRUE(s.profiletopo.empty()); // not three points at the missing value
    BuildSurveyLines(kReplaceLines, s, st);
    ASSERT_EQ(s.lines.size(), 1u);
    for (const obs &p : s.allpoints)
        EXPECT_EQ(p.z, kNoElevation);
    EXPECT_TRUE(reliefOf(s, 0).empty());
}

TEST(DataFileStop, EscapeStopsTheReadLeavingStateAndSurveyAlone)
{
    std::string text = "line prpos grav\n";
    for (int i = 0; i < 30000; ++i)
        text += std::to_string(1 + i / 1000) + " " + std::to_string(i) + " 1.5\n";
    survey s;
    s.profiletopo = {{1.0, 2.0}};
    ModuleState st;
    st.pointtable = {arofdoubleM(kPointTableColumns, 7.0)};
    const survey surveyBefore = s;
    const PointTable tableBefore = st.pointtable;

    StopRequest stop;
    stop.request(StopSource::Escape);
    NullProgress progress(&stop);
    const auto r = ReadDataText(text, s, st, progress);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, kReadStopped);
    EXPECT_TRUE(s == surveyBefore);
    EXPECT_EQ(st.pointtable, tableBefore);

    // The run button's stop is not the open's.
    StopRequest runButton;
    runButton.request(StopSource::RunButton);
    NullProgress other(&runButton);
    ASSERT_TRUE(ReadDataText(text, s, st, other));
    EXPECT_EQ(st.pointtable.size(), 30000u);
}

TEST(DataFileStop, EscapeStopsTheLineBuilding)
{
    survey s;
    ModuleState st;
    ASSERT_TRUE(readFixture("line_without_elevation.gm", s, st));
    StopRequest stop;
    stop.request(StopSource::Escape);
    NullProgress progress(&stop);
    EXPECT_FALSE(BuildSurveyLines(kReplaceLines, s, st, false, progress));
    NullProgress none;
    EXPECT_TRUE(BuildSurveyLines(kReplaceLines, s, st, false, none));
    EXPECT_EQ(s.lines.size(), 2u);
}

TEST(DataFileBlocks, ARowNearTheUnboundMarkerLeavesItsBlocksToTheNextRow)
{
    // Line numbers within 0.01 of the marker leave blocks unbound; the last such number stays.
    const std::string text = "line prpos grav\ninclin=60\n-999.185 0 1\n-999.185 10 2\n"
                             "declin=5\n7 0 1\n7 10 2\nazim=30\n-999.186 0 1\n";
    survey s;
    ModuleState st;
    ASSERT_TRUE(ReadDataText(text, s, st));
    ASSERT_EQ(st.geoblocks.size(), 3u);
    EXPECT_EQ(st.geoblocks[0].linenumber, 7.0);
    EXPECT_EQ(st.geoblocks[1].linenumber, 7.0);
    EXPECT_EQ(st.geoblocks[2].linenumber, -999.186);
}

// The index-based adders against the plain list routines on values that cluster, repeat and
// straddle the tolerance.
TEST(ListIndexes, AddersGiveThePlainRoutinesAnswers)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 400);
    for (const double tolerance : {1e-5, 0.1, 3.0}) {
        arofdoubleM plain, indexed;
        arofintM plainInts, indexedInts;
        arpoi3d plainTopo, indexedTopo;
        DistinctValueAdder values(indexed, tolerance);
        UniqueIntAdder ints(indexedInts);
        TopoPointAdder topo(indexedTopo);
        for (int k = 0; k < 3000; ++k) {
            const double v = pick(rng) * tolerance * 0.37 - 50.0 * tolerance;
            const double value = k % 97 == 0 ? kMissing : v;
            AddDistinctValue(plain, value, tolerance);
            values.add(value);
            const int code = pick(rng) - 200;
            AddUniqueInt(plainInts, code);
            ints.add(code);
            // Many points on few x values (north-south lines), some within 1e-5 of another.
            const double x = (pick(rng) % 5) * 10.0 + (k % 7 == 0 ? 4e-6 : 0.0);
            const double y = pick(rng) * 1e-5 * 0.6;
            AddTopoPoint(plainTopo, x, y, k);
            topo.add(x, y, k);
        }
        EXPECT_EQ(indexed, plain) << tolerance;
        EXPECT_EQ(indexedTopo, plainTopo) << tolerance;
        EXPECT_EQ(indexedInts, plainInts);

        arofdoubleM sorted = plain;
        std::sort(sorted.begin(), sorted.end());
        if (tolerance >= 1e-5) {
            for (int k = -60; k < 60; ++k) {
                const double probe = k * 0.7e-5 + sorted[sorted.size() / 2];
                EXPECT_EQ(IndexOfValueSorted(sorted, probe), IndexOfValue(sorted, probe)) << probe;
            }
        }
    }
}

// Values far beyond a survey's (line numbers may be anything) and across the magnitude where the
// index changes its kind.
TEST(ListIndexes, DistinctValuesOfAnyMagnitude)
{
    const double tolerance = 1e-5;
    const double border = 1099511627776.0 * 16.0 * tolerance;
    arofdoubleM plain, indexed;
    DistinctValueAdder values(indexed, tolerance);
    for (int k = -300; k < 300; ++k) {
        for (const double base : {border, -border, 1e20, 5e300}) {
            const double v = base + k * 0.37e-5 * std::max(1.0, base * 1e-16);
            AddDistinctValue(plain, v, tolerance);
            values.add(v);
        }
    }
    EXPECT_EQ(indexed, plain);
}

// The polyline a line of these plan rows gets, by scanning every pair as the rule reads.
arofcomplexM farthestByScan(const std::vector<complexM> &pts)
{
    std::size_t bj = 0, bk = 0;
    double best = -1.0;
    for (std::size_t j = 0; j < pts.size(); ++j) {
        for (std::size_t k = j + 1; k < pts.size(); ++k) {
            const double dx = pts[k].re - pts[j].re, dy = pts[k].im - pts[j].im;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > best) {
                best = d;
                bj = j;
                bk = k;
            }
        }
    }
    complexM a = pts[bj], b = pts[bk];
    const double dx = b.re - a.re, dy = b.im - a.im;
    if ((std::fabs(dx) > std::fabs(dy) && dx < 0) || (std::fabs(dy) > std::fabs(dx) && dy < 0))
        std::swap(a, b);
    return {a, b};
}

survey builtFromPlanRows(const std::vector<complexM> &pts)
{
    ModuleState st;
    for (const complexM p : pts) {
        arofdoubleM row(kPointTableColumns, kMissing);
        row[ptcol::line] = 1;
        row[ptcol::x] = p.re;
        row[ptcol::y] = p.im;
        row[ptcol::grav] = 1.0;
        st.pointtable.push_back(row);
    }
    survey s;
    BuildSurveyLines(kReplaceLines, s, st);
    return s;
}

TEST(PlanLines, RowsRepeatingAFewPlanPointsGiveTheScannedEnds)
{
    std::mt19937 rng(3);
    const complexM corners[] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}, {5, 5}, {10, 10}};
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<complexM> pts;
        const int n = 65 + trial * 17;
        for (int i = 0; i < n; ++i)
            pts.push_back(corners[rng() % (trial % 2 ? 6 : 3)]);
        const survey s = builtFromPlanRows(pts);
        ASSERT_EQ(s.lines.size(), 1u);
        EXPECT_EQ(s.lines[0].polyline, farthestByScan(pts)) << trial;
    }
}

TEST(PlanLines, ALargeLineAtTwoPlanPointsIsBuilt)
{
    // Rows that share two plan points are grouped, not scanned pair by pair.
    std::vector<complexM> pts;
    for (int i = 0; i < 20000; ++i)
        pts.push_back(i % 2 ? complexM{100, 3} : complexM{-50, 7});
    const survey s = builtFromPlanRows(pts);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].polyline, (arofcomplexM{{-50, 7}, {100, 3}}));
}

// A plan survey of three crossing lines with a station of no line.
survey planSurvey()
{
    survey s;
    s.areal = true;
    const double coords[][2] = {{0, 0},  {10, 1}, {20, -1}, {5, 5},  {5, 15},
                                {6, 25}, {30, 3}, {40, 8},  {50, 50}, {7, 7}};
    for (const auto &c : coords) {
        obs o;
        o.x = c[0];
        o.y = c[1];
        o.footy = -1.0;
        s.allpoints.push_back(o);
    }
    s.lines.resize(3);
    s.lines[0].polyline = {{0, 0}, {20, 0}};
    s.lines[0].pointindex = {0, 1, 2};
    s.lines[1].polyline = {{5, 0}, {5, 30}};
    s.lines[1].pointindex = {3, 4, 5};
    s.lines[2].polyline = {{30, 0}, {40, 10}, {60, 10}};
    s.lines[2].pointindex = {6, 7};
    // Point 9 is on no line.
    return s;
}

TEST(LineProjection, OnePassGivesWhatProjectingLineByLineGives)
{
    survey byLine = planSurvey();
    for (int i = static_cast<int>(byLine.lines.size()) - 1; i >= 0; --i) {
        MarkLineActive(byLine, i);
        ProjectStations(byLine, i);
    }
    ProjectStations(byLine, 0);

    survey onePass = planSurvey();
    ProjectEveryLine(onePass);
    EXPECT_TRUE(onePass.allpoints == byLine.allpoints);
    EXPECT_TRUE(isMissing(onePass.allpoints[4].footx));
    EXPECT_FALSE(isMissing(onePass.allpoints[1].footx));
    EXPECT_EQ(onePass.allpoints[4].dlgline, 1);
    EXPECT_TRUE(onePass.allpoints[0].active);
    EXPECT_FALSE(onePass.allpoints[6].active);
}

}  // namespace KESTRANE_UNITY_ID
