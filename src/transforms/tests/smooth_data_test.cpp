// Smoothing by radial basis functions: exact reproduction at the fitting shift, the thinning
// rule, points of other components, the radius loop and Cancel.

#include <gtest/gtest.h>

#include <cmath>

#include "numerics/ldlt.h"
#include "scripted_questions.h"
#include "transforms/smooth_data.h"

using namespace kestrane;
using kestrane::testing::ScriptedQuestions;

namespace KESTRANE_UNITY_ID {

double signal(double x) { return 10.0 + 3.0 * std::sin(x / 40.0) + ((static_cast<int>(x) / 10) % 2 ? 0.4 : -0.4); }

// One active line of `n` stations 10 m apart; station 7 is a gradient reading.
survey makeLine(int n)
{
    survey s;
    s.method = kGravity;
    s.lines.resize(1);
    for (int i = 0; i < n; ++i) {
        obs p;
        p.position = 10.0 * i;
        p.grav = p.gravread = signal(p.position);
        p.gravcalc = -1.0;
        if (i == 7) {
            p.gravcomp = kCompGrx;
            p.grav = 0.125;
        }
        s.allpoints.push_back(p);
        s.linepoints.push_back(p);
        s.lines[0].pointindex.push_back(i);
    }
    return s;
}

TEST(SmoothData, RadiusOfTheFitReproducesTheData)
{
    survey s = makeLine(40);
    LdlSolver solver(1);
    ScriptedQuestions ask;
    ask.texts = {"0.6"};
    ask.answers = {false};
    const Expected<bool> r = SmoothData(s, 0, ask, solver);
    ASSERT_TRUE(r);
    ASSERT_TRUE(*r);
    EXPECT_EQ(ask.asked[0].caption, "Set smoothing radius");
    EXPECT_EQ(ask.asked[0].prompt, ">0");
    EXPECT_EQ(ask.asked[0].value, "10"); // 390 m over 39 spacings of 40 positions
    EXPECT_EQ(ask.questions[0], "Would you like to recalculate with another radius");
    for (int i = 0; i < 40; ++i) {
        if (i == 7)
            continue;
        const double want = signal(10.0 * i);
        EXPECT_NEAR(s.linepoints[i].grav, want, 1e-6 * std::fabs(want)) << i;
        EXPECT_EQ(s.allpoints[i].grav, s.linepoints[i].grav);
        EXPECT_EQ(s.linepoints[i].gravcalc, -1.0); // the calculated values come back
    }
    EXPECT_EQ(s.linepoints[7].grav, 0.125);
}

TEST(SmoothData, ThinningStep)
{
    EXPECT_EQ(SmoothingThinningStep(3000), 2);
    EXPECT_EQ(SmoothingThinningStep(2999), 1);
    EXPECT_EQ(SmoothingThinningStep(5000), 2); // 2.5 rounds to even
    EXPECT_EQ(SmoothingThinningStep(7000), 4);
    EXPECT_EQ(SmoothingThinningStep(10), 1);
}

TEST(SmoothData, ALargerRadiusSmoothsAndOnlyTheLastOneIsTaken)
{
    survey s = makeLine(40);
    LdlSolver solver(1);
    ScriptedQuestions ask;
    ask.texts = {"abc", "60", "0.6"};
    ask.answers = {true, false};
    int shown = 0;
    std::vector<double> trial;
    SmoothDataHooks hooks;
    hooks.showTrial = [&] {
        if (++shown == 1)
            for (const obs &p : s.linepoints)
                trial.push_back(p.gravcalc);
    };
    ASSERT_TRUE(*SmoothData(s, 0, ask, solver, hooks));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(ask.asked[1].value, "*");
    EXPECT_EQ(ask.asked[2].value, "60");
    // The 60 m trial is smoother: its largest jump between neighbours is smaller.
    auto roughness = [](const std::vector<double> &v) {
        double r = 0.0;
        for (std::size_t i = 9; i + 1 < v.size(); ++i)
            r = std::max(r, std::fabs(v[i + 1] - v[i]));
        return r;
    };
    std::vector<double> data;
    for (int i = 0; i < 40; ++i)
        data.push_back(signal(10.0 * i));
    EXPECT_LT(roughness(trial), roughness(data));
    EXPECT_EQ(trial[7], -1.0); // the gradient point's calculated value is left alone
    EXPECT_NEAR(s.linepoints[20].grav, signal(200.0), 1e-6 * signal(200.0));
}

TEST(SmoothData, CancelAndTooFewCentresChangeNothing)
{
    survey s = makeLine(40);
    const survey before = s;
    LdlSolver solver(1);
    ScriptedQuestions cancel;
    ASSERT_TRUE(SmoothData(s, 0, cancel, solver));
    EXPECT_EQ(s, before);

    survey few = makeLine(5); // five centres are too few
    const survey fewBefore = few;
    ScriptedQuestions ask;
    ask.texts = {"1"};
    EXPECT_FALSE(*SmoothData(few, 0, ask, solver));
    EXPECT_TRUE(ask.asked.empty());
    EXPECT_EQ(few, fewBefore);

    // Every line of profile data: nothing happens without plan coordinates.
    EXPECT_FALSE(*SmoothData(s, -1, ask, solver));
}

}  // namespace KESTRANE_UNITY_ID
