/*
 * Checks how table rows become lines ready for display. SetupSurveyLines projects stations,
 * selects a line and refreshes the view, FillComponentList derives the component, position and
 * relief lists, and SelectLine fills linepoints. Small surveys come from built(), while the file
 * tests go through linesFromFile. ScriptedDialog works on its own copy of the survey, so its edits
 * reach the tested one only through takeSurvey().
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../survey/tests/point_table_fixture.h"
#include "interp/line_setup.h"
#include "survey/gm_file.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

// Setters overwrite, so a test sees the last state sent, while plots and clears count calls. An
// index or method of -1 means that nothing was set yet.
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
    // Only the flag changes; items and index of the last showing remain, so componentShown has to
    // be checked first.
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
    // Filled by load, changed by edit and handed back by takeSurvey.
    survey copy;
    std::function<void(survey &)> edit;

    void load(const survey &s, int activeLine) override
    {
        // The index becomes part of the entry, so "load 1" also proves which line was active.
        calls.push_back("load " + std::to_string(activeLine));
        copy = s;
    }
    void createLinesAuto() override { calls.emplace_back("auto"); }
    bool exec() override
    {
        calls.emplace_back("exec");
        // The edit is applied whatever answer says, so a cancelled window can hold changes too.
        if (edit)
            edit(copy);
        return answer;
    }
    // Only logged: copy keeps its edits. Lines that are back at their stored state after a cancel
    // were therefore restored by the tested code.
    void restore() override { calls.emplace_back("restore"); }
    void gotoInterpretationMode() override { calls.emplace_back("goto"); }
    survey takeSurvey() override
    {
        calls.emplace_back("take");
        return copy;
    }
};

TEST(SetupSurveyLines, SingleRowLineAfterAPlanLineHasAZeroLengthPolyline)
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

TEST(FillComponentList, ComponentsSelectorPositionsAndRelief)
{
    // The last column holds components 3, 0 and 3, which become the sorted list 0, 3. The second
    // row also lacks an elevation, so relief keeps two points.
    survey s = built({{1, 0, kMissing, 0, 1, 5, 100, 0, 0, 0, 3},
                      {1, 0, kMissing, 0.05, 1, 6, kNoElevation, 0, 0, 0, 0},
                      {1, 0, kMissing, 10, 1, 7, 110, 0, 0, 0, 3}});
    s.method = kMagnetics;
    // Component 4 does not occur in the rows, so the selection has to fall back to 0.
    s.component = 4;
    RecordingView view;
    FillComponentList(s, &view);
    EXPECT_EQ(s.components, (arofintM{0, 3}));
    EXPECT_EQ(s.component, 0);
    EXPECT_TRUE(view.componentShown);
    EXPECT_EQ(view.componentItems, (arofstrM{"T", "Tx"}));
    EXPECT_EQ(view.componentIndex, 0);
    // Stations at 0 and 0.05 share one entry. The remaining 0 and 10 are then extended by their
    // spacing of 10 on both sides, to -10 and 20.
    EXPECT_EQ(s.positions, (arofdoubleM{-10, 0, 10, 20}));
    EXPECT_EQ(s.relief, (arofcomplexM{{0, 100}, {10, 110}}));
    EXPECT_EQ(s.lines[0].relief, s.relief);

    s.method = kGravity;
    FillComponentList(s, &view);
    EXPECT_EQ(s.components, arofintM{0});
    // The flag was true after the first call, so false proves that the selector was hidden and not
    // just left alone.
    EXPECT_FALSE(view.componentShown);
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
    // A line is listed by its name if it has one, otherwise by its number.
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
    // The count is still 1 from the first call, so an empty survey draws nothing.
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
    // The rows came as 0, 100, 40; linepoints holds them in position order.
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
        // The flag is used up by the automatic layout, so a later setup does not repeat it.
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
        // There is no "take": the window's copy is dropped, and the call ends without drawing
        // graphs.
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

// The load road of the main window: read, build, set up, sort.
survey linesFromFile(const std::string &name)
{
    survey s;
    ModuleState st;
    const auto read = ReadDataFile(std::string(KESTRANE_TEST_DATA) + "/gm/" + name, s, st);
    // A function that returns a value cannot use ASSERT, so a failed read is only noted and an
    // unbuilt survey returned. The callers therefore assert its shape before they index into it.
    EXPECT_TRUE(read) << name;
    if (read && !st.pointtable.empty()) {
        // Setup needs the lines that the build makes. Sorting comes last because setup can still
        // change positions, as it does when it projects plan stations.
        BuildSurveyLines(kReplaceLines, s, st);
        SetupSurveyLines(s, st, true, false);
        SortAllLines(s);
    }
    return s;
}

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
    // Values travel with their stations: sorted by position the stations run 2, 3, 1, so 1.2 of
    // station 1 comes last.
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
    // By the plane, 15.3 means x + y = 53, and the 20 below means x + y = 100.
    EXPECT_NEAR(s.linepoints[1].z, 15.3, 1e-9);
    EXPECT_NEAR(s.linepoints[2].z, 20, 1e-9);
    SelectLine(1, s);
    EXPECT_NEAR(s.linepoints[1].z, 30, 1e-9);
    EXPECT_EQ(s.linepoints[1].position, 100);
}

}  // namespace KESTRANE_UNITY_ID
