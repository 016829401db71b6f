#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "survey/gm_file.h"
#include "survey/survey_lines.h"

using namespace kestrane;

namespace {

struct Row {
    double line;
    double x = kMissing;
    double y = kMissing;
    double position = kMissing;
    double grav = 1.0;
    double mag = kMissing;
    double z = kMissing;
    double gravheight = 0.0;
    double magheight = 0.0;
    double gravcomp = 0;
    double magcomp = 0;
};

// A point table row as the data file reader leaves it.
arofdoubleM tableRow(const Row &r)
{
    arofdoubleM row(kPointTableColumns, kMissing);
    row[ptcol::line] = r.line;
    row[ptcol::x] = r.x;
    row[ptcol::y] = r.y;
    row[ptcol::z] = r.z;
    row[ptcol::position] = r.position;
    row[ptcol::grav] = r.grav;
    row[ptcol::mag] = r.mag;
    row[ptcol::gravheight] = r.gravheight;
    row[ptcol::magheight] = r.magheight;
    row[ptcol::gravweight] = row[ptcol::magweight] = 1.0;
    row[ptcol::gravcomp] = r.gravcomp;
    row[ptcol::magcomp] = r.magcomp;
    row[ptcol::gravheighttype] = row[ptcol::magheighttype] = 0.0;
    row[ptcol::gravbase] = row[ptcol::magbase] = 1.0;
    return row;
}

ModuleState tableOf(const std::vector<Row> &rows)
{
    ModuleState st;
    for (const auto &r : rows)
        st.pointtable.push_back(tableRow(r));
    return st;
}

survey built(const std::vector<Row> &rows, int mode = kReplaceLines, survey s = {})
{
    ModuleState st = tableOf(rows);
    BuildSurveyLines(mode, s, st);
    return s;
}

arofdoubleM positionsOf(const adata &points)
{
    arofdoubleM p;
    for (const auto &o : points)
        p.push_back(o.position);
    return p;
}

class RecordingView : public SurveyLinesView
{
public:
    arofstrM lineItems;
    int lineIndex = -1;
    bool lineShown = false;
    arofstrM componentItems;
    int componentIndex = -1;
    bool componentShown = false;
    bool grav = false, mag = false;
    int method = -1, plots = 0, clears = 0;

    void setLineSelector(const arofstrM &items, int index, bool shown) override
    {
        lineItems = items, lineIndex = index, lineShown = shown;
    }
    void hideComponentSelector() override { componentShown = false; }
    void showComponentSelector(const arofstrM &items, int index) override
    {
        componentItems = items, componentIndex = index, componentShown = true;
    }
    void setMethodButtons(bool g, bool m, int active) override
    {
        grav = g, mag = m, method = active;
    }
    void clearAnnotations() override { ++clears; }
    void plotGraphs() override { ++plots; }
};

// A layout window that answers as scripted and records what it was asked.
class ScriptedDialog : public LineLayoutDialog
{
public:
    bool answer = true;
    std::vector<std::string> calls;
    survey copy;
    std::function<void(survey &)> edit;

    void load(const survey &s, int activeLine) override
    {
        calls.push_back("load " + std::to_string(activeLine));
        copy = s;
    }
    void createLinesAuto() override { calls.emplace_back("auto"); }
    bool exec() override
    {
        calls.emplace_back("exec");
        if (edit)
            edit(copy);
        return answer;
    }
    void restore() override { calls.emplace_back("restore"); }
    void gotoInterpretationMode() override { calls.emplace_back("goto"); }
    survey takeSurvey() override
    {
        calls.emplace_back("take");
        return copy;
    }
};

} // namespace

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

TEST(BuildSurveyLines, SingleRowLineAfterAPlanLineHasAZeroLengthPolyline)
{
    survey s = built({{1, 0, 0}, {1, 100, 0}, {2, 40, 70}});
    ASSERT_TRUE(s.areal);
    EXPECT_EQ(s.lines[1].polyline, (arofcomplexM{{40, 70}, {40, 70}}));
    ModuleState st;
    SetupSurveyLines(s, st, true, false);
    SelectLine(1, s);
    EXPECT_EQ(s.linepoints.at(0).position, 0);
    EXPECT_EQ(s.positions, arofdoubleM{0});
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
    EXPECT_EQ(s.heights, (arofdoubleM{0, 0.00005, 3}));
    EXPECT_EQ(s.lines[0].sensorkind, 2);

    // A line of a single position: a sensor at height 0 counts as below.
    s = built({{1, 0, kMissing, 5, 1}, {1, 0, kMissing, 5, 2}});
    SelectLine(0, s);
    EXPECT_TRUE(s.linepoints[0].gravbelow);
    EXPECT_FALSE(s.allpoints[0].gravbelow) << "only the working copy changes";
    EXPECT_EQ(s.lines[0].sensorkind, 2) << "the magnetic flags stay false";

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
    EXPECT_EQ(t.lines[0].gravorder, (arofintM{0, 1, 3, 2}));
    EXPECT_EQ(t.lines[0].magorder, (arofintM{0, 1, 2, 3}));
}

TEST(FillComponentList, ComponentsSelectorPositionsAndRelief)
{
    survey s = built({{1, 0, kMissing, 0, 1, 5, 100, 0, 0, 0, 3},
                      {1, 0, kMissing, 0.05, 1, 6, kNoElevation, 0, 0, 0, 0},
                      {1, 0, kMissing, 10, 1, 7, 110, 0, 0, 0, 3}});
    s.method = kMagnetics;
    s.component = 4;
    RecordingView view;
    FillComponentList(s, &view);
    EXPECT_EQ(s.components, (arofintM{0, 3}));
    EXPECT_EQ(s.component, 0);
    EXPECT_TRUE(view.componentShown);
    EXPECT_EQ(view.componentItems, (arofstrM{"T", "Tx"}));
    EXPECT_EQ(view.componentIndex, 0);
    EXPECT_EQ(s.positions, (arofdoubleM{-10, 0, 10, 20}));
    EXPECT_EQ(s.relief, (arofcomplexM{{0, 100}, {10, 110}}));
    EXPECT_EQ(s.lines[0].relief, s.relief);

    s.method = kGravity;
    FillComponentList(s, &view);
    EXPECT_EQ(s.components, arofintM{0});
    EXPECT_FALSE(view.componentShown);
}

TEST(CheckLineChanged, MarksAChangeOnceAndRefreshesTheCopies)
{
    survey s = built({{1, 0, kMissing, 0}, {1, 0, kMissing, 10}});
    s.lines[0].meshsettings = {1, 2, 3};
    CheckLineChanged(0, s);
    EXPECT_TRUE(s.lines[0].geometrychanged);
    EXPECT_TRUE(s.lines[0].meshsettings.empty());
    EXPECT_EQ(s.lines[0].savedpointindex, s.lines[0].pointindex);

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

TEST(CollectUsedComponents, ComponentsOfPointsWithValues)
{
    survey s = built({{1, 0, kMissing, 0, 1, 5, kMissing, 0, 0, 1, 3},
                      {1, 0, kMissing, 1, kMissing, kMissing, kMissing, 0, 0, 2, 4}});
    SelectLine(0, s);
    ModuleState st;
    CollectUsedComponents(s, st);
    EXPECT_EQ(st.gravcomponents, arofintM{1});
    EXPECT_EQ(st.magcomponents, arofintM{3});
    CollectUsedComponents(s, st, false);
    EXPECT_EQ(st.gravcomponents, (arofintM{1, 2}));
    EXPECT_EQ(st.magcomponents, (arofintM{3, 4}));
}

TEST(SetupSurveyLines, ProfileLinesSelectTheFirstAndRefreshTheView)
{
    survey s = built({{1, 0, kMissing, 0}, {2, 0, kMissing, 0, kMissing, 50}});
    s = built({{7, 0, kMissing, 0, 1}}, kAddLines, s);
    s.lines[1].name = "North";
    ModuleState st;
    RecordingView view;
    SetupSurveyLines(s, st, true, false, &view);
    EXPECT_EQ(s.activeline, 0);
    EXPECT_EQ(view.lineItems, (arofstrM{"1", "North", "7"}));
    EXPECT_EQ(view.lineIndex, 0);
    EXPECT_TRUE(view.lineShown);
    EXPECT_EQ(view.plots, 1);
    EXPECT_EQ(view.clears, 1);
    EXPECT_TRUE(view.grav);
    EXPECT_FALSE(view.mag);
    EXPECT_EQ(s.linepoints.size(), 1u);
    EXPECT_TRUE(s.lines[2].geometrychanged) << "the first change test of a new line";

    survey empty;
    SetupSurveyLines(empty, st, true, false, &view);
    EXPECT_EQ(view.plots, 1);
}

TEST(SetupSurveyLines, PlanStationsAreProjectedOnTheirLines)
{
    survey s = built({{1, 0, 0}, {1, 100, 0}, {1, 40, 5}, {2, 0, 50}, {2, 0, 150}});
    s.lines[1].annotations.resize(2);
    ModuleState st;
    SetupSurveyLines(s, st, true, false);
    EXPECT_EQ(s.allpoints[2].position, 40);
    EXPECT_EQ(s.allpoints[2].distance, 5);
    EXPECT_EQ(s.allpoints[4].position, 100);
    EXPECT_TRUE(s.lines[1].annotations.empty());
    EXPECT_EQ(positionsOf(s.linepoints), (arofdoubleM{0, 40, 100}));
    EXPECT_EQ(s.allpoints[3].footx, kMissing) << "only the active line keeps foot points";
}

TEST(SetupSurveyLines, TheLayoutWindowRoad)
{
    const survey base = built({{1, 0, 0}, {1, 100, 0}, {2, 0, 50}, {2, 0, 150}});

    // OK: the window's lines come back and the stations are projected on them.
    {
        survey s = base;
        ModuleState st;
        st.autolines = true;
        ScriptedDialog dialog;
        dialog.edit = [](survey &c) { c.lines[0].polyline = {{0, 10}, {100, 10}}; };
        SetupSurveyLines(s, st, true, false, nullptr, &dialog);
        EXPECT_EQ(dialog.calls, (std::vector<std::string>{"load 0", "auto", "exec", "take"}));
        EXPECT_FALSE(st.autolines);
        EXPECT_EQ(s.lines[0].polyline, (arofcomplexM{{0, 10}, {100, 10}}));
        EXPECT_EQ(s.lines[0].geocoords, s.lines[0].polyline);
        EXPECT_EQ(s.linepoints[0].distance, 10);
    }
    // Cancelled after loading: "Goto Interpretation mode", then as after OK.
    {
        survey s = base;
        ModuleState st;
        ScriptedDialog dialog;
        dialog.answer = false;
        SetupSurveyLines(s, st, true, false, nullptr, &dialog);
        EXPECT_EQ(dialog.calls, (std::vector<std::string>{"load 0", "exec", "goto", "take"}));
        EXPECT_EQ(s.linepoints.size(), 2u);
    }
    // Cancelled from the menu: the lines go back to their stored copies.
    {
        survey s = base;
        s.activeline = 1;
        s.lines[1].savedpointindex = {3};
        s.lines[1].savedpolyline = {{0, 0}, {5, 5}};
        ModuleState st;
        ScriptedDialog dialog;
        dialog.answer = false;
        RecordingView view;
        SetupSurveyLines(s, st, true, true, &view, &dialog);
        EXPECT_EQ(dialog.calls, (std::vector<std::string>{"load 1", "exec", "restore"}));
        EXPECT_EQ(s.lines[1].pointindex, arofintM{3});
        EXPECT_EQ(s.lines[1].geocoords, s.lines[1].savedpolyline);
        EXPECT_EQ(s.activeline, 1);
        EXPECT_EQ(view.plots, 0);
    }
    // Without showing: the active line only.
    {
        survey s = base;
        s.activeline = 1;
        ModuleState st;
        ScriptedDialog dialog;
        RecordingView view;
        SetupSurveyLines(s, st, false, false, &view, &dialog);
        EXPECT_TRUE(dialog.calls.empty());
        EXPECT_EQ(s.activeline, 1);
        EXPECT_EQ(s.linepoints.size(), 2u);
        EXPECT_EQ(view.lineIndex, 1);
        EXPECT_EQ(view.plots, 0);
    }
}

namespace {

// The load road of the main window: read, build, set up, sort.
survey linesFromFile(const std::string &name)
{
    survey s;
    ModuleState st;
    const auto read = ReadDataFile(std::string(KESTRANE_TEST_DATA) + "/gm/" + name, s, st);
    EXPECT_TRUE(read) << name;
    if (read && !st.pointtable.empty()) {
        BuildSurveyLines(kReplaceLines, s, st);
        SetupSurveyLines(s, st, true, false);
        SortAllLines(s);
    }
    return s;
}

} // namespace

TEST(SurveyLinesFromFile, ProfileFileSelectsLineTwoInPositionOrder)
{
    survey s = linesFromFile("lines_by_station.gm");
    ASSERT_EQ(s.lines.size(), 2u);
    // Rows are sorted by line and station: line 2's stations 1, 2, 3 lie at 20, 0 and 10.
    EXPECT_EQ(s.lines[1].pointindex.size(), 3u);
    SelectLine(1, s);
    EXPECT_EQ(positionsOf(s.linepoints), (arofdoubleM{0, 10, 20}));
    arofdoubleM grav, mag;
    for (const auto &p : s.linepoints)
        grav.push_back(p.grav), mag.push_back(p.mag);
    EXPECT_EQ(grav, (arofdoubleM{1.1, 1.3, 1.2}));
    EXPECT_EQ(mag, (arofdoubleM{101, 103, 105}));
    EXPECT_EQ(s.heights, (arofdoubleM{0, 5}));
    EXPECT_EQ(s.lines[1].sensorkind, 2);
    EXPECT_EQ(s.lines[1].linesettings[kSetInclination], 70);
    EXPECT_EQ(s.lines[1].linesettings[kSetDeclination], 3);
    EXPECT_EQ(s.lines[0].linesettings[kSetAddIncidentField], 0) << "anomalies of about 100 nT";
    EXPECT_EQ(s.linepoints[0].z, kNoElevation);
}

TEST(SurveyLinesFromFile, PlanFileTakesElevationsFromItsTopography)
{
    survey s = linesFromFile("plan_lines.gm");
    ASSERT_TRUE(s.areal);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[1].polyline, (arofcomplexM{{0, 100}, {0, 200}}));
    EXPECT_EQ(s.topotriangles.size(), 2u);
    // The topography is the plane z = 10 + x / 10 + y / 10.
    EXPECT_EQ(positionsOf(s.linepoints), (arofdoubleM{0, 50, 100}));
    EXPECT_NEAR(s.linepoints[1].z, 15.3, 1e-9);
    EXPECT_NEAR(s.linepoints[2].z, 20, 1e-9);
    SelectLine(1, s);
    EXPECT_NEAR(s.linepoints[1].z, 30, 1e-9);
    EXPECT_EQ(s.linepoints[1].position, 100);
}
