/*
 * Checks how table rows become a survey's lines and how one line is then selected, edited and
 * stored. Short literal rows turn into a survey through built, or into a ModuleState through
 * tableOf where a test has to set or read that state around BuildSurveyLines. SelectLine then lays
 * a line out by position and makes linepoints refer to the records in allpoints, so edits reach
 * the survey directly. Once the list has become separate copies, StoreCurrentLine is what carries
 * edits back, which is why the later tests compare addresses as well as values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "point_table_fixture.h"
#include "survey/gm_file.h"
#include "survey/survey_lines.h"

using namespace kestrane;
using namespace kestrane::fixture;

TEST(BuildSurveyLines, RowsGroupIntoLinesInNumberOrder)
{
    const survey s = built({{2, 0, kMissing, 0}, {1, 0, kMissing, 0}, {2, 10, kMissing, 10}});
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].linenumber, 1);
    EXPECT_EQ(s.lines[1].linenumber, 2);
    EXPECT_EQ(s.lines[0].pointindex, (arofintM{0}));
    EXPECT_EQ(s.lines[1].pointindex, (arofintM{1, 2}));
    EXPECT_FALSE(s.areal);
    EXPECT_TRUE(s.lines[0].name.empty()) << "profile lines get only their number";
    EXPECT_EQ(s.allpoints.size(), 3u);
    EXPECT_EQ(s.allpoints[2].position, 10);
    EXPECT_EQ(s.activeline, 0);
}

TEST(BuildSurveyLines, PointsTakeTheirColumns)
{
    // The literal reads line, x, y, position, grav, mag, z, the gravity and magnetic heights, then
    // the two components. Height -2 gives gravbelow and height 3 leaves magbelow false, so the
    // sign of the height decides the flag.
    const survey s = built({{1, 3, kMissing, 7, 1.5, 42, 100, -2, 3, 1, 4}});
    const obs &o = s.allpoints.at(0);
    EXPECT_EQ(o.x, 3);
    EXPECT_EQ(o.position, 7);
    EXPECT_EQ(o.grav, 1.5);
    EXPECT_EQ(o.gravread, 1.5);
    EXPECT_EQ(o.mag, 42);
    EXPECT_EQ(o.z, 100);
    EXPECT_TRUE(o.gravbelow);
    EXPECT_FALSE(o.magbelow);
    EXPECT_EQ(o.gravcomp, 1);
    EXPECT_EQ(o.magcomp, 4);
    EXPECT_EQ(o.linenumber, 1);
    EXPECT_EQ(s.maxz, 100);
}

TEST(BuildSurveyLines, RowsWithoutLineJoinANewLineWhenAdded)
{
    survey s = built({{1, 0}, {2, 0}, {3, 0}});
    s = built({{0, 5, kMissing, 5}, {0, 6, kMissing, 6}}, kAddLines, s);
    ASSERT_EQ(s.lines.size(), 4u);
    EXPECT_EQ(s.lines[3].linenumber, 4);
    EXPECT_EQ(s.lines[3].pointindex, (arofintM{3, 4}));
    EXPECT_EQ(s.activeline, 3);
    EXPECT_EQ(s.allpoints.size(), 5u);
}

TEST(BuildSurveyLines, PlanAndProfileDataDoNotMix)
{
    survey s = built({{1, 0, kMissing, 0}, {1, 10, kMissing, 10}});
    // These rows have a y and the survey's rows have none, so the add is refused as a whole: lines
    // and points keep their counts, and the autolines flag set beforehand is cleared.
    ModuleState st = tableOf({{1, 0, 0}, {1, 5, 5}});
    st.autolines = true;
    BuildSurveyLines(kAddLines, s, st);
    EXPECT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.allpoints.size(), 2u);
    EXPECT_FALSE(st.autolines);
}

TEST(BuildSurveyLines, MagneticMeanDecidesTheIncidentFieldEntry)
{
    struct Case {
        double mean;
        bool settingsMade;
    };
    for (const Case c : {Case{120, true}, Case{50000, false}, Case{-6999, true}}) {
        const survey s = built({{1, 0, kMissing, 0, 1, c.mean - 10},
                                {1, 1, kMissing, 1, 1, c.mean + 10},
                                {2, 0, kMissing, 0, 1, kMissing}});
        if (c.settingsMade) {
            ASSERT_EQ(s.lines[0].linesettings.size(), 15u) << c.mean;
            EXPECT_EQ(s.lines[0].linesettings[kSetAddIncidentField], 0) << c.mean;
        } else {
            EXPECT_TRUE(s.lines[0].linesettings.empty()) << c.mean;
        }
        EXPECT_TRUE(s.lines[1].linesettings.empty());
    }
    // An entry already set stays.
    ModuleState st = tableOf({{1, 0, kMissing, 0, 1, 120}});
    econrec block;
    block.linenumber = 1;
    st.geoblocks = {block};
    survey s;
    BuildSurveyLines(kReplaceLines, s, st, true);
    EXPECT_EQ(s.lines[0].linesettings[kSetAddIncidentField], 1);
}

TEST(BuildSurveyLines, ProfileElevationsFromTheProfileTopography)
{
    struct Case {
        arofcomplexM topo;
        double z; // of the point at position 5
    };
    // Position 5 lies halfway between 100 and 120, hence 110. Two topography points are too few
    // and give kMissing, which differs from the kNoElevation of a survey with no topography at
    // all. The row's x of 50 lies outside the profile, so reading at x by mistake would show.
    const Case cases[] = {
        {{{0, 100}, {10, 120}, {20, 110}}, 110},
        {{{0, 100}, {10, 120}}, kMissing},
        {{}, kNoElevation},
    };
    for (const auto &c : cases) {
        survey s;
        s.profiletopo = c.topo;
        s = built({{1, 50, kMissing, 5}}, kReplaceLines, s);
        EXPECT_EQ(s.allpoints[0].z, c.z);
    }
    // Without positions the topography is read at x.
    survey s;
    // At x = 15 the height is halfway between 120 and 110, hence 115. The survey is passed on to
    // the next build too, so its topography is still there when the row's own elevation of 33 has
    // to win.
    s.profiletopo = {{0, 100}, {10, 120}, {20, 110}};
    s = built({{1, 15, kMissing, kMissing}}, kReplaceLines, s);
    EXPECT_EQ(s.allpoints[0].z, 115);
    // Rows with elevations keep them.
    s = built({{1, 15, kMissing, 5, 1, kMissing, 33}}, kReplaceLines, s);
    EXPECT_EQ(s.allpoints[0].z, 33);
}

TEST(BuildSurveyLines, PlanLinesRunBetweenTheirFarthestRows)
{
    const survey s = built({{1, 100, 0}, {1, 0, 1}, {1, 50, 0}, {2, 10, 300}, {2, 12, 100},
                            {2, 11, 200}});
    ASSERT_TRUE(s.areal);
    ASSERT_EQ(s.lines.size(), 2u);
    // Towards increasing x when the line runs mostly along x, increasing y otherwise.
    EXPECT_EQ(s.lines[0].polyline, (arofcomplexM{{0, 1}, {100, 0}}));
    EXPECT_EQ(s.lines[1].polyline, (arofcomplexM{{12, 100}, {10, 300}}));
    EXPECT_EQ(s.lines[1].name, "2");
    EXPECT_EQ(s.lines[1].geocoords, s.lines[1].polyline);
    EXPECT_EQ(s.lines[1].linesettings, NewLineSettings());
    EXPECT_EQ(s.allpoints[0].z, kNoElevation) << "no topography at all";
}

TEST(BuildSurveyLines, FarthestPairOfManyRowsIsTheFirstOfTheLongest)
{
    // A lattice of 400 rows: both diagonals are longest, the one from the first row wins.
    std::vector<Row> rows;
    for (int i = 0; i < 20; ++i)
        for (int k = 0; k < 20; ++k)
            rows.push_back({1, i * 5.0, k * 5.0});
    // The diagonals (0, 0) to (95, 95) and (0, 95) to (95, 0) are equally long. The first row is
    // (0, 0), so a search that let a later equal pair replace the earlier one would fail here.
    const survey s = built(rows);
    EXPECT_EQ(s.lines[0].polyline, (arofcomplexM{{0, 0}, {95, 95}}));
}

TEST(BuildSurveyLines, PlanRowsAtOnePointAreAProfile)
{
    const survey s = built({{1, 5, 5, 0}, {1, 5, 5, 10}, {2, 7, 9, 0}});
    EXPECT_FALSE(s.areal);
    EXPECT_TRUE(s.lines[0].polyline.empty());
    EXPECT_TRUE(s.lines[1].name.empty());
}

TEST(BuildSurveyLines, GeographicBlocksSetTheirLines)
{
    ModuleState st = tableOf({{1, 0, 0}, {1, 10, 0}, {2, 0, 10}, {2, 10, 10}});
    econrec coords, inclination, unknown, unbound;
    coords.linenumber = 2;
    coords.pairs = {{37.1, 55.1}, {37.2, 55.2}};
    inclination.linenumber = 2;
    inclination.settings[kSetInclination] = 60;
    unknown.linenumber = 7;
    unknown.settings[kSetInclination] = 10;
    unbound.settings[kSetInclination] = 20;
    st.geoblocks = {coords, inclination, unknown, unbound};
    survey s;
    BuildSurveyLines(kReplaceLines, s, st);
    EXPECT_EQ(s.lines[1].geocoords, coords.pairs);
    EXPECT_EQ(s.lines[1].linesettings[kSetInclination], 60);
    EXPECT_EQ(s.lines[0].linesettings[kSetInclination], kMissing);
    EXPECT_EQ(s.lines[0].geocoords, s.lines[0].polyline);
}

TEST(BuildSurveyLines, AutomaticLinesForAFreshPlanFileWithoutLineColumn)
{
    ModuleState st = tableOf({{0, 0, 0}, {0, 10, 0}});
    st.nolinecolumn = true;
    survey s;
    BuildSurveyLines(kReplaceLines, s, st);
    EXPECT_TRUE(st.autolines);
    // The first build has used up the table, so this one adds no rows. It still has to clear the
    // flag, which belongs only to a fresh plan file.
    BuildSurveyLines(kAddLines, s, st);
    EXPECT_FALSE(st.autolines);
}

TEST(SelectLine, WorkingCopyPositionsAndFlags)
{
    survey s =
        built({{1, 0, kMissing, 20, 1.2}, {1, 0, kMissing, 0, 1.0}, {1, 0, kMissing, 10, 1.1}});
    SelectLine(0, s);
    EXPECT_EQ(positionsOf(s.linepoints), (arofdoubleM{0, 10, 20}));
    EXPECT_EQ(s.linepoints[2].grav, 1.2);
    EXPECT_EQ(s.linepoints[2].index, 2);
    // The positions get one extra step of 10 at each end, so 0 to 20 becomes -10 to 30.
    EXPECT_EQ(s.positions, (arofdoubleM{-10, 0, 10, 20, 30}));
    EXPECT_EQ(s.heights, arofdoubleM{0});
    EXPECT_TRUE(s.lines[0].hasgrav);
    EXPECT_FALSE(s.lines[0].hasmag);
    EXPECT_EQ(s.lines[0].sensorkind, 0);

    // Sensors below the surface give heights and a mixed sensor kind.
    s = built({{1, 0, kMissing, 0, 1, 5, kMissing, -0.00005, -3},
               {1, 0, kMissing, 10, 1, 5, kMissing, 2, 0}});
    SelectLine(0, s);
    EXPECT_TRUE(s.linepoints[0].gravbelow) << "-0.00005 keeps the flag it was built with";
    EXPECT_TRUE(s.linepoints[0].magbelow);
    EXPECT_FALSE(s.linepoints[1].gravbelow);
    // Only depths below the surface are listed, as absolute values beside 0: 0.00005 from gravity
    // and 3 from magnetics. The gravity sensor at height 2 is above and adds nothing.
    EXPECT_EQ(s.heights, (arofdoubleM{0, 0.00005, 3}));
    EXPECT_EQ(s.lines[0].sensorkind, 2);

    // A line of a single position: a sensor at height 0 counts as below.
    s = built({{1, 0, kMissing, 5, 1}, {1, 0, kMissing, 5, 2}});
    SelectLine(0, s);
    EXPECT_TRUE(s.linepoints[0].gravbelow);
    EXPECT_TRUE(s.allpoints[0].gravbelow) << "the line's points are the survey's records";
    EXPECT_EQ(s.lines[0].sensorkind, 2) << "the magnetic flags stay false";

    // With one line in the survey, 5 and -1 are both out of range, and such a call must leave the
    // whole survey as it was.
    const survey before = s;
    SelectLine(5, s);
    SelectLine(-1, s);
    EXPECT_EQ(s, before);
}

TEST(SortLinePoints, BelowFlagThenComponentThenPosition)
{
    const survey s = built({{1, 0, kMissing, 30, 1, 1, kMissing, 0, 0, 1},
                            {1, 0, kMissing, 20, 1, 1, kMissing, -5, 0, 0},
                            {1, 0, kMissing, 10, 1, 1, kMissing, 0, 0, 1},
                            {1, 0, kMissing, 0, 1, 1, kMissing, 0, 0, 0}});
    // The rows are built in position order: 0 above with component 0, 10 above with component
    // 1, 20 below, 30 above with component 1.
    EXPECT_TRUE(s.lines[0].gravorder.empty());
    survey t = s;
    SortLinePoints(0, t);
    // The order holds places in the line, not positions. Place 2 is below the surface and goes
    // last despite component 0; the others go by component, then position, giving 0, 1, 3, 2. The
    // magnetic keys differ only in position, so that order stays plain.
    EXPECT_EQ(t.lines[0].gravorder, (arofintM{0, 1, 3, 2}));
    EXPECT_EQ(t.lines[0].magorder, (arofintM{0, 1, 2, 3}));
}


// Lines that arrive in order skip the sorts: the orders are those of a plain stable sort
// whether the points come in order, reversed, or with ties of position and of whole keys.
TEST(SortLinePoints, OrdersOfAPlainStableSortInOrderOrNot)
{
    struct Station {
        double position, gravgroup, gravheight;
        int gravcomp;
    };
    struct Case {
        const char *name;
        std::vector<Station> stations;
    };
    // In "groups" the places with group 0 come first, giving 1, 3, 0, 2. In "heights at one
    // position" the heights 3, 1, 2 break the tie of position and give 1, 2, 0.
    const Case cases[] = {
        {"in order", {{0, 0, 1, 0}, {10, 0, 1, 0}, {10, 0, 1, 0}, {20, 0, 2, 0}}},
        {"reversed", {{30, 0, 1, 0}, {20, 0, 1, 0}, {10, 0, 1, 0}, {0, 0, 1, 0}}},
        {"groups", {{0, 1, 1, 0}, {10, 0, 1, 0}, {20, 1, 1, 0}, {30, 0, 1, 0}}},
        {"heights at one position", {{5, 0, 3, 0}, {5, 0, 1, 0}, {5, 0, 2, 0}}},
        {"components", {{0, 0, 1, 1}, {10, 0, 1, 0}, {20, 0, 1, 1}}},
    };
    for (const Case &c : cases) {
        survey s;
        s.lines.resize(1);
        for (const Station &st : c.stations) {
            obs p;
            p.position = st.position;
            p.gravgroup = st.gravgroup;
            p.gravheight = st.gravheight;
            p.gravcomp = st.gravcomp;
            p.grav = 1.0;
            s.lines[0].pointindex.push_back(static_cast<int>(s.allpoints.size()));
            s.allpoints.push_back(p);
        }
        // The stations' places after laying the line out: by position, ties as they came.
        arofintM byPosition(s.allpoints.size());
        std::iota(byPosition.begin(), byPosition.end(), 0);
        std::stable_sort(byPosition.begin(), byPosition.end(), [&](int a, int b) {
            return s.allpoints[std::size_t(a)].position < s.allpoints[std::size_t(b)].position;
        });
        // The key takes a place in the laid-out line and goes through byPosition to the record,
        // because gravorder counts places too. It must be evaluated before SelectLine, which
        // reorders pointindex and can change the below flags.
        const auto key = [&](int place) {
            const obs &p = s.allpoints[std::size_t(byPosition[std::size_t(place)])];
            return std::make_tuple(p.gravbelow, p.gravcomp, p.gravgroup, p.position,
                                   std::fabs(p.gravheight));
        };
        arofintM expected(s.allpoints.size());
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return key(a) < key(b); });

        SelectLine(0, s);
        EXPECT_EQ(s.lines[0].pointindex, byPosition) << c.name;
        for (std::size_t k = 0; k < s.linepoints.size(); ++k)
            EXPECT_EQ(s.linepoints[k].position,
                      s.allpoints[std::size_t(byPosition[k])].position) << c.name;
        EXPECT_EQ(s.lines[0].gravorder, expected) << c.name;
    }
}

TEST(CheckLineChanged, MarksAChangeOnceAndRefreshesTheCopies)
{
    survey s = built({{1, 0, kMissing, 0}, {1, 0, kMissing, 10}});
    // The mesh settings are only filler to see whether the check drops them: a changed line loses
    // them, an unchanged one keeps all three.
    s.lines[0].meshsettings = {1, 2, 3};
    CheckLineChanged(0, s);
    EXPECT_TRUE(s.lines[0].geometrychanged);
    EXPECT_TRUE(s.lines[0].meshsettings.empty());
    EXPECT_EQ(s.lines[0].savedpointindex, s.lines[0].pointindex);

    // The flag is reset by hand so that the next check shows its own verdict. The saved copies now
    // match the line, so it must stay false until the polyline is altered.
    s.lines[0].geometrychanged = false;
    s.lines[0].meshsettings = {1, 2, 3};
    CheckAllLinesChanged(s);
    EXPECT_FALSE(s.lines[0].geometrychanged);
    EXPECT_EQ(s.lines[0].meshsettings.size(), 3u);

    s.lines[0].polyline = {{0, 0}, {1, 1}};
    CheckLineChanged(0, s);
    EXPECT_TRUE(s.lines[0].geometrychanged);
    EXPECT_EQ(s.lines[0].savedpolyline, s.lines[0].polyline);
}

TEST(StoreCurrentLine, WorkingCopyGoesBackToItsPoints)
{
    survey s = built({{1, 0, kMissing, 0}, {1, 0, kMissing, 10}, {2, 0, kMissing, 0}});
    // After the swap point 1 has position 0 and point 0 has position 10, so place and point number
    // no longer agree. Storing by place instead of through pointindex would put the 9 into the
    // wrong record.
    std::swap(s.allpoints[0].position, s.allpoints[1].position);
    SelectLine(0, s);
    s.linepoints[0].grav = 9; // position 0: point 1
    StoreCurrentLine(s);
    EXPECT_EQ(s.allpoints[1].grav, 9);
    EXPECT_EQ(s.allpoints[0].grav, 1);
    s.linepoints.pop_back();
    s.linepoints[0].grav = 8;
    StoreCurrentLine(s);
    EXPECT_EQ(s.allpoints[1].grav, 9) << "a working copy of another length is not stored";
}

TEST(LinePoints, TheActiveLineIsTheSurveysRecordsInPositionOrder)
{
    survey s = built({{1, 0, kMissing, 10}, {2, 0, kMissing, 0}, {1, 0, kMissing, 0}});
    SelectLine(0, s);
    const arofintM &index = s.lines[0].pointindex;
    ASSERT_EQ(s.linepoints.size(), 2u);
    EXPECT_EQ(positionsOf(s.linepoints), (arofdoubleM{0, 10}));
    // Equal addresses prove that the list refers to the survey's records; equal values would also
    // pass with copies.
    for (std::size_t k = 0; k < index.size(); ++k)
        EXPECT_EQ(&s.linepoints[k], &s.allpoints[std::size_t(index[k])]);

    // An edit is in the survey at once; storing the line changes nothing more.
    s.linepoints[1].grav = 7;
    const adata edited = s.allpoints;
    StoreCurrentLine(s);
    EXPECT_EQ(s.allpoints, edited);
    EXPECT_EQ(s.allpoints[std::size_t(index[1])].grav, 7);

    // Rows added at the end are the line's own; taking them away leaves the view.
    obs row = s.linepoints[0];
    row.rowkind = kDerivativeRow;
    s.linepoints.push_back(row);
    EXPECT_EQ(s.allpoints.size(), 3u);
    EXPECT_EQ(s.linepoints.back().rowkind, kDerivativeRow);
    const auto first = std::find_if(s.linepoints.begin(), s.linepoints.end(),
                                    [](const obs &p) { return p.rowkind == kDerivativeRow; });
    EXPECT_EQ(first - s.linepoints.begin(), 2);
    // Only the appended row goes, so the two places of the line still refer to the survey.
    // Removing one of the line's own rows would turn the list into copies.
    s.linepoints.erase(first, s.linepoints.end());
    EXPECT_EQ(&s.linepoints[1], &s.allpoints[std::size_t(index[1])]);
}

TEST(LinePoints, ACopiedSurveyHasItsOwnLine)
{
    survey s = built({{1, 0, kMissing, 0}, {1, 0, kMissing, 10}});
    SelectLine(0, s);
    // The copy's linepoints must refer to the copy's own allpoints. If they still pointed at the
    // original, the edit below would change s and miss copy. Assignment and move have to rebind in
    // the same way.
    survey copy = s;
    copy.linepoints[0].grav = 5;
    EXPECT_EQ(copy.allpoints[0].grav, 5);
    EXPECT_EQ(s.allpoints[0].grav, 1) << "the original keeps its records";
    EXPECT_EQ(s.linepoints[0].grav, 1);

    survey assigned;
    assigned = copy;
    survey moved = std::move(copy);
    moved.linepoints[1].grav = 6;
    EXPECT_EQ(moved.allpoints[1].grav, 6);
    assigned.linepoints[1].grav = 4;
    EXPECT_EQ(assigned.allpoints[1].grav, 4);
    EXPECT_EQ(moved.allpoints[1].grav, 6);
    EXPECT_NE(assigned, moved);
}

TEST(LinePoints, ChangingTheListMakesItAListOfItsOwn)
{
    struct Case {
        const char *name;
        std::function<void(LinePoints &)> change;
        std::size_t size;
    };
    // Each change alters the line's own three rows, unlike rows appended and taken away again, so
    // the list can no longer mirror pointindex and must detach from the survey.
    const std::vector<Case> cases = {
        {"pop", [](LinePoints &l) { l.pop_back(); }, 2},
        {"resize", [](LinePoints &l) { l.resize(1); }, 1},
        {"insert", [](LinePoints &l) { l.insert(l.begin() + 1, obs{}); }, 4},
        {"erase", [](LinePoints &l) { l.erase(l.begin()); }, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        survey s = built({{1, 0, kMissing, 0}, {1, 0, kMissing, 10}, {1, 0, kMissing, 20}});
        SelectLine(0, s);
        c.change(s.linepoints);
        ASSERT_EQ(s.linepoints.size(), c.size);
        s.linepoints[0].grav = 3;
        EXPECT_EQ(s.allpoints[0].grav, 1) << "a list of its own is a separate copy";
    }
}

TEST(LinePoints, ALineNamingAPointTwiceGetsCopies)
{
    survey s = built({{1, 0, kMissing, 0}, {1, 0, kMissing, 10}});
    // With point 0 named twice, references would make an edit at one place show at the other, so
    // the list holds copies. The index of the second entry is 1, its place, not the point number
    // 0.
    s.lines[0].pointindex = {0, 0, 1};
    SelectLine(0, s);
    ASSERT_EQ(s.linepoints.size(), 3u);
    s.linepoints[0].grav = 2;
    s.linepoints[1].grav = 3;
    EXPECT_EQ(s.linepoints[0].grav, 2) << "two places are two points";
    EXPECT_EQ(s.linepoints[1].index, 1);
    // Places are written back in order, so both go to point 0 and the later value 3 replaces the
    // 2.
    StoreCurrentLine(s);
    EXPECT_EQ(s.allpoints[0].grav, 3);
}

TEST(CollectUsedComponents, ComponentsOfPointsWithValues)
{
    survey s = built({{1, 0, kMissing, 0, 1, 5, kMissing, 0, 0, 1, 3},
                      {1, 0, kMissing, 1, kMissing, kMissing, kMissing, 0, 0, 2, 4}});
    SelectLine(0, s);
    ModuleState st;
    CollectUsedComponents(s, st);
    EXPECT_EQ(st.gravcomponents, arofintM{1});
    EXPECT_EQ(st.magcomponents, arofintM{3});
    // With false, points without values count too, which adds 2 and 4 from the second row. The
    // lists already hold 1 and 3 from the first call, and these must not appear twice.
    CollectUsedComponents(s, st, false);
    EXPECT_EQ(st.gravcomponents, (arofintM{1, 2}));
    EXPECT_EQ(st.magcomponents, (arofintM{3, 4}));
}
