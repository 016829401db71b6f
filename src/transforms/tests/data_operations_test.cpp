// Observed-data operations on a small survey of two lines.

#include <gtest/gtest.h>

#include <cmath>

#include "numerics/statistics.h"
#include "scripted_questions.h"
#include "survey/survey_lines.h"
#include "transforms/data_operations.h"

using namespace kestrane;
using kestrane::testing::ScriptedQuestions;

namespace KESTRANE_UNITY_ID {

// Line 0 holds the first `n0` points, line 1 the rest; line 0 is active.
survey makeSurvey(const std::vector<double> &values, std::size_t n0, int method = kGravity)
{
    // The active line's points are copies, held apart from allpoints, so a test can tell which of
    // the two lists an operation changed. Each value goes into both methods' fields, and into the
    // read fields that a return to the original data takes it from. The calculated values 1000,
    // 1001 and so on lie far from the observed ones, so a copied one is recognised at once.
    survey s;
    s.method = method;
    s.lines.resize(2);
    for (tlinesd &l : s.lines)
        l.linesettings = NewLineSettings();
    for (std::size_t i = 0; i < values.size(); ++i) {
        obs p;
        p.position = static_cast<double>(i) * 10.0;
        p.grav = p.gravread = values[i];
        p.mag = p.magread = values[i];
        p.gravcalc = p.magcalc = 1000.0 + static_cast<double>(i);
        s.allpoints.push_back(p);
        s.lines[i < n0 ? 0 : 1].pointindex.push_back(static_cast<int>(i));
        if (i < n0)
            s.linepoints.push_back(p);
    }
    return s;
}

TEST(DataOperations, LineMeanAndAllLinesRobustMeanDifferOnAnOutlier)
{
    // The outlier 100 pulls the plain mean to 114 / 8 = 14.25, so the first point becomes -13.25
    // on the line path, while the robust mean used for all lines is a different number.
    const std::vector<double> v = {1, 2, 3, 100, 2, 3, 1, 2};
    survey line = makeSurvey(v, v.size());
    survey all = makeSurvey(v, v.size());
    ASSERT_TRUE(SubtractMedianValue(line, OperationScope::Line));
    ASSERT_TRUE(SubtractMedianValue(all, OperationScope::AllLines));
    const double mean = (1 + 2 + 3 + 100 + 2 + 3 + 1 + 2) / 8.0;
    const double robust = RobustMean(arofdoubleM(v.begin(), v.end()));
    // Without this the two scopes could swap their means and the checks below would still pass.
    EXPECT_NE(mean, robust);
    EXPECT_DOUBLE_EQ(line.linepoints[0].grav, 1 - mean);
    EXPECT_DOUBLE_EQ(all.linepoints[0].grav, 1 - robust);
    EXPECT_DOUBLE_EQ(all.allpoints[0].grav, 1 - robust);
    EXPECT_DOUBLE_EQ(line.allpoints[0].grav, 1.0); // a line operation leaves the list of all points
    EXPECT_EQ(line.lines[0].linesettings[kSetGravityLevel], 0.0);
}

// Runs four operations in turn, for gravity and for magnetics, over a line in which points 1 and 4
// are gradients. Those two must come out as they went in, while point 0 has to change, which shows
// that the operations did act.
TEST(DataOperations, GradientPointsKeepTheirValues)
{
    for (int method : {kGravity, kMagnetics}) {
        survey s = makeSurvey({1, 2, 3, 4, 5, 6}, 6, method);
        for (int i : {1, 4}) {
            s.linepoints[i].gravcomp = s.linepoints[i].magcomp = (i == 1 ? kCompGrz : kCompGrx);
            // Both lists get the component, since the line scope works on linepoints and the
            // all-lines scope reaches allpoints.
            s.allpoints[i] = s.linepoints[i];
        }
        // The incident field operation refuses to run while the intensity is unset.
        s.lines[0].linesettings[kSetFieldIntensity] = 50.0;
        ASSERT_TRUE(SubtractMedianValue(s, OperationScope::AllLines));
        ScriptedQuestions ask;
        ask.texts = {"1"};
        ASSERT_TRUE(SubtractUserValue(s, OperationScope::Line, ask));
        ASSERT_TRUE(BouguerFreeAir(s, OperationScope::AllLines, "2500"));
        ASSERT_TRUE(SubtractIncidentField(s, OperationScope::AllLines));
        auto value = [method](const obs &p) { return method == kMagnetics ? p.mag : p.grav; };
        EXPECT_EQ(value(s.linepoints[1]), 2.0);
        EXPECT_EQ(value(s.linepoints[4]), 5.0);
        EXPECT_EQ(value(s.allpoints[4]), 5.0);
        EXPECT_NE(value(s.linepoints[0]), 1.0);
    }
}

TEST(DataOperations, WindowHalfSizeBounds)
{
    struct Case {
        std::size_t count;
        const char *answer;
        bool accepted;
    };
    // For 40 points the prompt allows 3 to 13, so 10 passes and 2 fails. The same 10 is too large
    // for 30 points, text that is no number is refused, and two points are too few for a window
    // even at the smallest size.
    const Case cases[] = {{30, "10", false}, {40, "10", true}, {40, "2", false},
                          {40, "abc", false}, {2, "3", false}};
    for (const Case &c : cases) {
        std::vector<double> v(c.count);
        // The values cycle through 0 to 6, so windows are not constant and their means not
        // trivially equal to the point.
        for (std::size_t i = 0; i < c.count; ++i)
            v[i] = static_cast<double>(i % 7);
        survey s = makeSurvey(v, c.count);
        ScriptedQuestions ask;
        ask.texts = {c.answer};
        // A copy of the points, not a second handle on the list, so a refused answer can be shown
        // to have changed nothing.
        const adata before = s.linepoints.copy();
        EXPECT_EQ(SubtractMedianInWindow(s, ask), c.accepted) << c.count << " " << c.answer;
        if (!c.accepted) {
            EXPECT_EQ(s.linepoints, before);
        } else {
            EXPECT_EQ(ask.asked[0].caption, "Set window half size");
            EXPECT_EQ(ask.asked[0].prompt, "3..13");
            // The first value's window is cut at the start: values 0 .. 10.
            const arofdoubleM w(v.begin(), v.begin() + 11);
            // A half size of 10 would take 21 values in the middle of the line, but the first
            // point has none to its left and uses 11. Their plain mean is (21 + 6) / 11, about
            // 2.45; the subtracted value is halfway between that and the robust mean.
            EXPECT_DOUBLE_EQ(s.linepoints[0].grav, v[0] - (RobustMean(w) + MeanValid(w)) / 2.0);
        }
    }
}

TEST(DataOperations, BouguerAddsTheFreeAirAndSlabTerms)
{
    survey s = makeSurvey({10, 10, 10}, 2);
    // Elevation and height are set in both lists, because the line scope is checked on linepoints
    // and the all-lines scope on point 2 in allpoints.
    for (obs &p : s.allpoints) {
        p.z = 90.0;
        p.gravheight = 10.0;
    }
    for (obs &p : s.linepoints) {
        p.z = 90.0;
        p.gravheight = 10.0;
    }
    const adata before = s.linepoints.copy();
    // A density that is no number must be refused before a point is changed.
    EXPECT_FALSE(BouguerFreeAir(s, OperationScope::Line, "abc"));
    EXPECT_EQ(s.linepoints, before);
    ASSERT_TRUE(BouguerFreeAir(s, OperationScope::Line, kBouguerDefaultDensity));
    EXPECT_NEAR(s.linepoints[0].grav, 10.0 + 18.61, 1e-9);
    EXPECT_EQ(s.allpoints[2].grav, 10.0);
    ASSERT_TRUE(BouguerFreeAir(s, OperationScope::AllLines, "2500"));
    EXPECT_NEAR(s.allpoints[2].grav, 10.0 + 18.61, 1e-9);
    // Magnetic mode: nothing changes.
    s.method = kMagnetics;
    const adata mag = s.linepoints.copy();
    EXPECT_TRUE(BouguerFreeAir(s, OperationScope::Line, "2500"));
    EXPECT_EQ(s.linepoints, mag);
}

// Each point starts at 10 and loses 4 once, giving 6. If the active line were treated both as a
// list of its own and as part of the survey while the two share records, its points would end at
// 2.
TEST(DataOperations, AnAllLinesOperationChangesTheActiveLineOnce)
{
    // The active line's points as a list of their own, and as the survey's records.
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected line" : "list of its own");
        survey s = makeSurvey({10, 10, 10, 10}, 2);
        if (selected)
            SelectLine(0, s);
        ScriptedQuestions ask;
        ask.texts = {"4"};
        ASSERT_TRUE(SubtractUserValue(s, OperationScope::AllLines, ask));
        // With these points and a density of 0 the correction is expected to add nothing, so the
        // step checks the path without moving the value 6.
        ASSERT_TRUE(BouguerFreeAir(s, OperationScope::AllLines, "0"));
        for (const adata &list : {s.linepoints.copy(), s.allpoints})
            for (const obs &p : list)
                EXPECT_DOUBLE_EQ(p.grav, 6.0);
    }
}

// Mixes both scopes on purpose, so that the active line and allpoints drift apart before the
// return; afterwards both have to equal the read values, whatever was subtracted or copied in
// between.
TEST(DataOperations, ReturnToOriginalDataAfterAnySequence)
{
    survey s = makeSurvey({5, 6, 7, 8, 9}, 3);
    s.lines[0].linesettings[kSetFieldIntensity] = 20.0;
    ScriptedQuestions ask;
    ask.texts = {"2", "3"};
    SubtractMedianValue(s, OperationScope::Line);
    SubtractUserValue(s, OperationScope::AllLines, ask);
    BouguerFreeAir(s, OperationScope::AllLines, "2000");
    CalculatedToObserved(s, OperationScope::Line);
    ASSERT_TRUE(ReturnToOriginalData(s, OperationScope::AllLines));
    for (const adata &list : {s.linepoints.copy(), s.allpoints})
        for (const obs &p : list)
            EXPECT_EQ(p.grav, p.gravread);
}

TEST(DataOperations, IncidentFieldAndCalculatedToObserved)
{
    survey s = makeSurvey({100, 200, 300, 400}, 2, kMagnetics);
    // Refusal is the expected result while the intensity is unset; the value 50 set next turns 200
    // into 150.
    EXPECT_FALSE(SubtractIncidentField(s, OperationScope::Line)); // T0 unset
    s.lines[0].linesettings[kSetFieldIntensity] = 50.0;
    s.lines[0].linesettings[kSetAddIncidentField] = 1.0;
    ASSERT_TRUE(SubtractIncidentField(s, OperationScope::Line));
    EXPECT_EQ(s.linepoints[1].mag, 150.0);
    // The line scope changed linepoints alone, so the record in allpoints still holds 200.
    EXPECT_EQ(s.allpoints[1].mag, 200.0);
    EXPECT_EQ(s.lines[0].linesettings[kSetAddIncidentField], 0.0);
    // An empty result means that no line had to keep values: each point has a calculated one, 1003
    // for point 3 and 1001 for point 1.
    EXPECT_TRUE(CalculatedToObserved(s, OperationScope::AllLines).empty());
    EXPECT_EQ(s.allpoints[3].mag, 1003.0);
    EXPECT_EQ(s.linepoints[1].mag, 1001.0);
}

// "Calculated->Observed" takes each calculated value; a point without one keeps its observed
// value, and the lines that kept values are told with how many of their values they kept.
TEST(DataOperations, CalculatedToObservedKeepsWhatItHasNoCalculatedValueFor)
{
    struct Case {
        const char *name;
        OperationScope scope;
        std::vector<int> uncalculated; // points whose calculated value is missing
        std::vector<int> unobserved; // points whose observed value is missing
        std::vector<KeptObservations> kept;
    };
    // Points 0-2 form line 0 (active), points 3-5 line 1.
    const Case cases[] = {
        {"all lines, line 1 never calculated", OperationScope::AllLines, {3, 4, 5}, {}, {{1, 3, 3}}},
        {"all lines, every value calculated", OperationScope::AllLines, {}, {}, {}},
        {"all lines, in part on each line", OperationScope::AllLines, {1, 5}, {}, {{0, 1, 3}, {1, 1, 3}}},
        // A point without an observed value keeps nothing: with a calculated value it gets one.
        {"all lines, a point without an observation", OperationScope::AllLines, {4, 5}, {4, 0},
         {{1, 1, 2}}},
        {"line, never calculated", OperationScope::Line, {0, 1, 2}, {}, {{0, 3, 3}}},
        {"line, the other line uncalculated", OperationScope::Line, {3, 4, 5}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> read = {1, 2, 3, 4, 5, 6};
        survey s = makeSurvey(read, 3);
        // Takes a pointer to member, so one helper clears either field; the first three points
        // also exist in linepoints and must be cleared there too.
        const auto set = [&s](int i, auto field) {
            s.allpoints[std::size_t(i)].*field = kMissing;
            if (i < 3)
                s.linepoints[std::size_t(i)].*field = kMissing;
        };
        for (int i : c.uncalculated)
            set(i, &obs::gravcalc);
        for (int i : c.unobserved)
            set(i, &obs::grav);
        const survey before = s;
        EXPECT_EQ(CalculatedToObserved(s, c.scope), c.kept);
        const bool allLines = c.scope == OperationScope::AllLines;
        for (int i = 0; i < 6; ++i) {
            const std::size_t k = std::size_t(i);
            const obs &was = before.allpoints[k];
            const bool inScope = allLines || i < 3;
            // The rule in one line: in scope, a calculated value wins; otherwise the observed
            // value stays, even if it is missing.
            const double expected = inScope && !isMissing(was.gravcalc) ? was.gravcalc : was.grav;
            if (i < 3) {
                EXPECT_EQ(s.linepoints[k].grav, expected) << i;
            }
            // For the line scope the records of points 0 to 2 are not compared, since the result
            // is held in linepoints; points 3 to 5 must be unchanged then.
            if (i >= 3 || allLines) {
                EXPECT_EQ(s.allpoints[k].grav, expected) << i;
            }
            EXPECT_EQ(s.allpoints[k].gravread, read[k]);
        }
    }
}

TEST(DataOperations, UserValueOffersTheRobustMeanAndCancelTakesIt)
{
    survey s = makeSurvey({1, 2, 100, 2, 3}, 5);
    ScriptedQuestions ask;
    // An empty answer stands for cancel, which here does not abort: the offered robust mean 2 is
    // subtracted and 1 becomes -1. Text that is no number, tried afterwards, does refuse the
    // operation.
    ask.texts = {std::nullopt};
    ASSERT_TRUE(SubtractUserValue(s, OperationScope::Line, ask));
    EXPECT_EQ(ask.asked[0].caption, "Set substrated value");
    EXPECT_EQ(ask.asked[0].value, "2");
    EXPECT_EQ(s.linepoints[0].grav, -1.0);
    ask.texts = {"x"};
    const adata before = s.linepoints.copy();
    EXPECT_FALSE(SubtractUserValue(s, OperationScope::AllLines, ask));
    // asked keeps growing over both calls, so the second question is at index 1; its caption
    // differs from that of the line scope.
    EXPECT_EQ(ask.asked[1].caption, "Set subtracted value");
    EXPECT_EQ(s.linepoints, before);
}

}  // namespace KESTRANE_UNITY_ID
