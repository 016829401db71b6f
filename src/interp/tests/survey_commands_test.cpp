// "Create synthetic survey" and "Import 3D topography" without their windows: the stations of a
// synthetic line, the markers of its methods, and which topography files change the survey.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interp/data_curves.h"
#include "interp/survey_commands.h"
#include "survey/topography.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

TEST(SyntheticSurvey, StationsAreEvenlySpacedOnOneNewLine)
{
    MainWindowState state;
    // The flag and the point table are filled beforehand so that the checks at the end can see
    // them reset.
    state.dataloaded = true;
    state.readerstate.pointtable = {{1.0}};
    SyntheticSurveyInput in;
    in.minimum = 0;
    in.maximum = 300;
    // Both ends carry a station, so the spacing is 300 / (3 - 1) = 150.
    in.points = 3;
    ASSERT_TRUE(MakeSyntheticSurvey(in, state));
    const survey &s = state.survdata;
    ASSERT_EQ(s.allpoints.size(), 3u);
    const double expected[] = {0, 150, 300};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.allpoints[i].position, expected[i]);
        // The input names no method here, so this also fixes that gravity and magnetics are both
        // on by default.
        EXPECT_EQ(s.allpoints[i].grav, kSyntheticStation);
        EXPECT_EQ(s.allpoints[i].mag, kSyntheticStation);
    }
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].pointindex, (arofintM {0, 1, 2}));
    EXPECT_TRUE(s.lines[0].geometrychanged);
    // The new line is laid along the x axis, from the minimum to the maximum position.
    EXPECT_EQ(s.lines[0].geocoords, (arofcomplexM {{0, 0}, {300, 0}}));
    EXPECT_EQ(s.activeline, 0);
    EXPECT_FALSE(s.areal);
    // A synthetic survey does not count as loaded data, even if measured data was there before.
    EXPECT_FALSE(state.dataloaded);
    EXPECT_TRUE(state.readerstate.pointtable.empty());
}

TEST(SyntheticSurvey, OnlyTheChosenMethodsArePresent)
{
    struct Case {
        bool gravity, magnetics;
        bool made;
    } cases[] = {{false, true, true}, {true, false, true}, {false, false, false}};
    for (const Case &c : cases) {
        MainWindowState state;
        // Two old lines make a refused request visible: with neither method chosen the call
        // returns false and both lines must still be there.
        state.survdata.lines.resize(2);
        SyntheticSurveyInput in;
        in.gravity = c.gravity;
        in.magnetics = c.magnetics;
        ASSERT_EQ(MakeSyntheticSurvey(in, state), c.made);
        if (!c.made) {
            EXPECT_EQ(state.survdata.lines.size(), 2u); // nothing happened
            continue;
        }
        const survey &s = state.survdata;
        // Number and range are left at their defaults here, which give 299 stations with the last
        // one at 300.
        ASSERT_EQ(s.allpoints.size(), 299u);
        EXPECT_EQ(s.allpoints.back().position, 300.0);
        for (const obs &p : s.allpoints) {
            // A method that was not chosen gets the missing marker in every station, which keeps
            // it distinct from a station still waiting for a computed value.
            EXPECT_EQ(p.grav, c.gravity ? kSyntheticStation : kMissing);
            EXPECT_EQ(p.mag, c.magnetics ? kSyntheticStation : kMissing);
        }
        EXPECT_EQ(s.lines[0].hasgrav, c.gravity);
        EXPECT_EQ(s.lines[0].hasmag, c.magnetics);
    }
}

// Four stations at x = 5, 15, 25 and 35 inside the 50 x 10 rectangle of planePoints. Their z of -1
// is far from that plane, and the lines carry nodes, so an import that changes either one shows.
survey arealSurvey()
{
    survey s;
    s.areal = true;
    for (int i = 0; i < 4; ++i) {
        obs p;
        p.x = 10.0 * i + 5;
        p.y = 5;
        p.z = -1;
        s.allpoints.push_back(p);
    }
    s.lines.resize(2);
    for (tlinesd &line : s.lines) {
        line.xnodes = {0, 1, 2};
        line.nodes.resize(3);
        line.nodes2.resize(2);
    }
    return s;
}

// A plane z = 100 + x / 10 over the survey: every station's elevation follows it.
std::string planePoints(int count)
{
    // The first four points are the corners and the fifth is the centre, at z = 100 + 25 / 10 =
    // 102.5. A count above 5 would read past the array.
    const double corners[][2] = {{0, 0}, {50, 0}, {50, 10}, {0, 10}, {25, 5}};
    // The heading line holds no numbers and must be skipped by the reader; the lines after it end
    // in CR LF, so both kinds of line end are covered.
    std::string text = "x y z\n";
    for (int i = 0; i < count; ++i)
        text += std::to_string(corners[i][0]) + " " + std::to_string(corners[i][1]) + " "
            + std::to_string(100 + corners[i][0] / 10) + "\r\n";
    return text;
}

TEST(TopographyImport, FiveArealPointsReplaceTheTopographyAndEveryElevation)
{
    survey s = arealSurvey();
    const survey before = s;
    // Four points are counted but not applied: an areal import needs five, and below that the
    // survey stays exactly as it was.
    const TopographyImport four = ImportTopography(planePoints(4), s);
    EXPECT_EQ(four.arealPoints, 4);
    EXPECT_FALSE(four.applied);
    EXPECT_TRUE(s == before);

    // A pair of numbers is no areal point; a point within 1e-5 of another counts once.
    const std::string text = planePoints(4) + "1 2\n" + "0.000001 0.000001 7\n";
    // The near duplicate has z = 7 instead of 100, so points are matched by x and y alone. Were it
    // or the pair counted, the total would reach five and the import would go through.
    const TopographyImport again = ImportTopography(text, s);
    EXPECT_EQ(again.arealPoints, 4);
    EXPECT_TRUE(s == before);

    const TopographyImport five = ImportTopography(planePoints(5), s);
    EXPECT_EQ(five.arealPoints, 5);
    ASSERT_TRUE(five.applied);
    EXPECT_EQ(s.topo3d.size(), 5u);
    EXPECT_FALSE(s.topotriangles.empty());
    for (const obs &p : s.allpoints)
        EXPECT_NEAR(p.z, 100 + p.x / 10, 1e-9) << p.x;
    // Areal topography concerns each line, not just the active one: all are flagged as changed and
    // lose their old nodes.
    for (const tlinesd &line : s.lines) {
        EXPECT_TRUE(line.geometrychanged);
        EXPECT_TRUE(line.xnodes.empty());
        EXPECT_TRUE(line.nodes.empty());
        EXPECT_TRUE(line.nodes2.empty());
    }
}

TEST(TopographyImport, ThreeProfilePairsBecomeTheActiveLinesRelief)
{
    survey s;
    s.areal = false;
    for (double position : {0.0, 50.0, 100.0}) {
        obs p;
        p.position = position;
        s.allpoints.push_back(p);
    }
    s.lines.resize(2);
    s.lines[0].pointindex = {0, 1, 2};
    // Both lines get the same nodes, so that clearing them on the active line can be told from
    // clearing them everywhere.
    s.lines[1].xnodes = {1, 2};
    s.lines[0].xnodes = {1, 2};
    s.activeline = 0;
    s.linepoints = s.allpoints;
    const survey before = s;

    // Two distinct pairs (the third repeats the first within 1e-5); three numbers are no pair.
    const TopographyImport two = ImportTopography("0 10\n100 20\n0.000001 10.000001\n5 6 7\n", s);
    // Two pairs are one short of the three that a profile needs, so nothing is changed.
    EXPECT_EQ(two.profilePairs, 2);
    EXPECT_FALSE(two.applied);
    EXPECT_TRUE(s == before);

    // Given out of order; the ends are clamped.
    const TopographyImport three = ImportTopography("80 20\n-10 10\n40 30\n", s);
    EXPECT_EQ(three.profilePairs, 3);
    ASSERT_TRUE(three.applied);
    // The pairs are stored sorted by position, which the interpolation between neighbours relies
    // on.
    EXPECT_EQ(s.profiletopo, (arofcomplexM {{-10, 10}, {40, 30}, {80, 20}}));
    // Position 0 lies 10 past the pair at -10 on a stretch of 50 that rises by 20, giving 14.
    // Position 50 lies 10 past 40 on a stretch of 40 that falls by 10, giving 27.5. Position 100
    // is beyond the last pair and takes its elevation, 20, with no extrapolation.
    EXPECT_NEAR(s.allpoints[0].z, 10 + 20 * 10.0 / 50, 1e-12);
    EXPECT_NEAR(s.allpoints[1].z, 30 - 10 * 10.0 / 40, 1e-12);
    EXPECT_NEAR(s.allpoints[2].z, 20, 1e-12);
    EXPECT_TRUE(s.lines[0].geometrychanged);
    EXPECT_TRUE(s.lines[0].xnodes.empty());
    EXPECT_FALSE(s.lines[1].geometrychanged); // only the active line
    EXPECT_EQ(s.lines[1].xnodes, (arofdoubleM {1, 2}));
}

}  // namespace KESTRANE_UNITY_ID
