/*
 * Checks the misfit measures CalcRMS and RMSText on a shared table, then how EngineFeedback turns
 * engine events into gauge positions, texts and redraws. The expected misfits are 100 times the
 * mean over the counted points of weight x |observed - calculated| / (magnitude + 1e-6). In the
 * feedback tests a view made of lambdas writes to a FeedbackLog, and the test calls the engine's
 * event methods itself in the order of a run, so no inversion is needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_feedback.h"
#include "engine/misfit.h"
#include "engine/res_forward_invers.h"
#include "forward_test_util.h"

using namespace kestrane;
using kestrane::fixture::CaseName;
using kestrane::fixture::lineSurvey;

namespace KESTRANE_UNITY_ID {

struct Reading {
    double observed;
    double calculated;
    double weight = 1.0;
    int rowkind = 0;
};

// Points carrying one method's readings; the other method is missing.
std::vector<obs> points(int method, const std::vector<Reading> &readings)
{
    std::vector<obs> out;
    for (const Reading &r : readings) {
        obs p;
        // Both are set missing first, so the method assigned below is the only one in which the
        // point counts.
        p.grav = p.mag = kMissing;
        (method == kGravity ? p.grav : p.mag) = r.observed;
        (method == kGravity ? p.gravcalc : p.magcalc) = r.calculated;
        (method == kGravity ? p.gravweight : p.magweight) = r.weight;
        p.rowkind = r.rowkind;
        out.push_back(p);
    }
    return out;
}

// Line settings adding the incident field T0 to calculated magnetics (entry 9 = flag).
arofdoubleM addingField(double t0, double flag = 1.0)
{
    arofdoubleM s(kLineSettingsFullCount, kMissing);
    s[kSetFieldIntensity] = t0;
    s[kSetAddIncidentField] = flag;
    return s;
}

struct RmsCase {
    const char *name;
    int method;
    std::vector<Reading> readings;
    arofdoubleM settings;
    double calcRms; // CalcRMS; kMissing when nothing counts
    double tolerance;
    // Gravity stands before the slash and magnetics after it, each in percent, or a star when no
    // point of that method counts.
    std::string text; // RMSText
};

// The sum is divided by the number of points, not by the sum of weights: terms 3 x 0.5 and 0 give
// 100 x 1.5 / 2 = 75. With T0 = 50000 taken off, 50010 and 50000 become 10 and 0, hence 100 %.
const RmsCase kRmsCases[] = {
    {"exact fit gives 0", kGravity, {{1.5, 1.5}, {-2.0, -2.0}, {0.0, 0.0}}, {}, 0.0, 0.0, "0/*"},
    // 100 * 0.5 / (0.5 + 1e-6) against exactly 100.
    {"observed 0 calculated half",
     kGravity,
     {{0.0, 0.5}},
     {},
     100.0 * 0.5 / (0.5 + 1e-6),
     1e-12,
     "100/*"},
    {"weights scale the terms",
     kGravity,
     {{2.0, 1.0, 3.0}, {4.0, 4.0, 1.0}},
     {},
     100.0 * (3.0 * 1.0 / (2.0 + 1e-6)) / 2.0,
     1e-9,
     "75/*"},
    // Without the incident field taken off the misfit would be 0.02 %.
    {"T0 taken off the magnetic denominator",
     kMagnetics,
     {{50010.0, 50000.0}},
     addingField(50000),
     100.0 * 10.0 / (10.0 + 1e-6),
     1e-9,
     "*/100"},
    {"flag 1.4 rounds to 1",
     kMagnetics,
     {{50010.0, 50000.0}},
     addingField(50000, 1.4),
     100.0 * 10.0 / (10.0 + 1e-6),
     1e-9,
     "*/100"},
    {"flag 0 keeps the whole field",
     kMagnetics,
     {{50010.0, 50000.0}},
     addingField(50000, 0.0),
     100.0 * 10.0 / (50010.0 + 1e-6),
     1e-12,
     "*/0.02"},
    {"T0 never enters gravity",
     kGravity,
     {{10.0, 5.0}},
     addingField(50000),
     100.0 * 5.0 / (10.0 + 1e-6),
     1e-9,
     "50/*"},
    // A derivative row ends CalcRMS's walk; RMSText counts every row: (0 + 100 + 100) / 3.
    {"derivative rows",
     kGravity,
     {{1.0, 1.0}, {1.0, 0.0, 1.0, kDerivativeRow}, {1.0, 0.0}},
     {},
     0.0,
     0.0,
     "66.7/*"},
    // The missing value counts by its magnitude: -123456789 is missing as well.
    {"no counted point", kGravity, {{kMissing, 1.0}, {-kMissing, 2.0}}, {}, kMissing, 0.0, "*/*"},
    {"no points at all", kMagnetics, {}, {}, kMissing, 0.0, "*/*"},
};

class Misfit : public ::testing::TestWithParam<RmsCase>
{ };

TEST_P(Misfit, BothMeasures)
{
    const RmsCase &c = GetParam();
    const survey s = lineSurvey(c.method, points(c.method, c.readings), c.settings);
    // kMissing is a marker, not a quantity, so it is compared exactly instead of within a
    // tolerance.
    if (c.calcRms == kMissing)
        EXPECT_EQ(CalcRMS(s), kMissing);
    else
        EXPECT_NEAR(CalcRMS(s), c.calcRms, c.tolerance);
    EXPECT_EQ(RMSText(s), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, Misfit, ::testing::ValuesIn(kRmsCases), CaseName {});

TEST(Misfit, TextOfBothMethodsAndMissingShownAsStar)
{
    std::vector<obs> pts = points(kGravity, {{2.0, 1.0}});
    std::vector<obs> mag = points(kMagnetics, {{100.0, 75.0}});
    pts.insert(pts.end(), mag.begin(), mag.end());
    // CalcRMS follows the survey's method and sees only the magnetic 25 / 100, while the text
    // covers both methods: 1 / 2 gives 50 and 25 / 100 gives 25.
    survey s = lineSurvey(kMagnetics, pts, {});
    EXPECT_EQ(RMSText(s), "50/25");
    EXPECT_NEAR(CalcRMS(s), 100.0 * 25.0 / (100.0 + 1e-6), 1e-9);
    EXPECT_EQ(RMSValueText(CalcRMS(s)), "25.00"); // one decimal, relative: one more from 1 up
    EXPECT_EQ(RMSValueText(kMissing), "*");
}

TEST(Misfit, WithoutActiveLineNoIncidentFieldIsTakenOff)
{
    survey s = lineSurvey(kMagnetics, points(kMagnetics, {{50010.0, 50000.0}}), addingField(50000));
    // The line still holds T0 and the flag, but with no active line they must not be used: the
    // denominator stays at 50010 and the misfit at about 0.02.
    s.activeline = -1;
    EXPECT_EQ(IncidentFieldOffset(s), 0.0);
    EXPECT_NEAR(CalcRMS(s), 100.0 * 10.0 / (50010.0 + 1e-6), 1e-12);
}

// ---- engine feedback ----

struct FeedbackLog {
    std::vector<int> gauge;
    std::vector<std::string> misfit;
    int messages = 0, graphs = 0, redraws = 0;
};

EngineFeedbackView logView(FeedbackLog &log, bool redrawsModel = true)
{
    EngineFeedbackView v;
    // The lambdas hold the log by reference, so it must outlive the view and the feedback using
    // it. gaugePosition is not set here; a test that needs it adds its own.
    v.setGauge = [&log](int p) { log.gauge.push_back(p); };
    v.setMisfitText = [&log](const std::string &t) { log.misfit.push_back(t); };
    v.processMessages = [&log] { ++log.messages; };
    v.plotGraphs = [&log] { ++log.graphs; };
    v.redrawModel = [&log] { ++log.redraws; };
    v.redrawsModel = [redrawsModel] { return redrawsModel; };
    return v;
}

TEST(EngineFeedback, GaugeAdvancesFivePerStepForTenIterationsAndStopsAt100)
{
    const survey s;
    FeedbackLog log;
    EngineFeedback feedback(s, logView(log));
    ResForwardInvers engine(1);
    NullProgress quiet;
    feedback.bind(engine);
    engine.GaugeSteps = 20; // twice the iteration limit of 10
    // Five steps more than the scale: the gauge must stop at 100 while the accumulator runs on
    // past it.
    for (int step = 0; step < 25; ++step)
        engine.DoAfterCalcStep(quiet);
    ASSERT_EQ(log.gauge.size(), 20u);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(log.gauge[static_cast<std::size_t>(k)], 5 * (k + 1));
    EXPECT_EQ(log.messages, 20); // only when the gauge moved
    EXPECT_GT(feedback.accumulator(), 100.0);
}

TEST(EngineFeedback, GaugeMovesOnlyForwardPastTheWindowsPosition)
{
    const survey s;
    FeedbackLog log;
    EngineFeedbackView v = logView(log);
    v.gaugePosition = [] { return 40; }; // another run left the gauge at 40
    EngineFeedback feedback(s, v);
    ResForwardInvers engine(1);
    // One step is 100 / 3, so the sums are 33.3 and 66.7. The first, shown as 33, is below 40 and
    // is dropped; the second is set as 67.
    engine.GaugeSteps = 3;
    feedback.InvAfterCalcStep(engine); // 33: behind the gauge
    feedback.InvAfterCalcStep(engine); // 67
    EXPECT_EQ(log.gauge, std::vector<int> {67});
    // With zero steps, 100 / GaugeSteps has no meaning, so the call must leave the gauge where it
    // is.
    engine.GaugeSteps = 0;
    feedback.InvAfterCalcStep(engine); // no scale: nothing
    EXPECT_EQ(log.gauge, std::vector<int> {67});
}

TEST(EngineFeedback, EndOfRunShowsTheFinalMisfitNotTheStar)
{
    survey s = lineSurvey(kGravity, points(kGravity, {{2.0, 1.0}, {4.0, 4.0}}), {});
    FeedbackLog log;
    EngineFeedback feedback(s, logView(log, false));
    ResForwardInvers engine(1);
    NullProgress quiet;
    feedback.bind(engine);
    engine.GaugeSteps = 4;
    engine.DoAfterCalcStep(quiet);
    // The engine ends a run with OnAfterCalc, then OnRefreshModel.
    engine.DoAfterCalc();
    engine.DoRefreshModel();
    // One step of 100 / 4 = 25, then 100 for the end of the run and 0 to reset the gauge; the
    // accumulator returns to 0 as well.
    EXPECT_EQ(log.gauge, (std::vector<int> {25, 100, 0}));
    EXPECT_EQ(feedback.accumulator(), 0.0);
    // The terms 1 / (2 + 1e-6) and 0 are averaged over two points, about 25 %; the fraction is
    // written here with both parts halved.
    EXPECT_NEAR(engine.RMS, 100.0 * 0.5 / (1.0 + 0.5e-6) / 2.0, 1e-9);
    ASSERT_EQ(log.misfit.size(), 2u);
    EXPECT_EQ(log.misfit[0], "*");
    EXPECT_EQ(log.misfit[1], RMSValueText(engine.RMS));
    EXPECT_EQ(log.graphs, 1);
    EXPECT_EQ(log.redraws, 0); // the window said the section is not to be redrawn
}

}  // namespace KESTRANE_UNITY_ID
