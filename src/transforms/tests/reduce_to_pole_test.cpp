// The reduction to the pole against the analytic field of a line dipole: the field of an oblique
// magnetisation, reduced, is the field of the same source magnetised vertically.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/worker_pool.h"
#include "scripted_questions.h"
#include "transforms/bicgstab.h"
#include "transforms/derivatives.h"
#include "transforms/reduce_to_pole.h"

using namespace kestrane;
using kestrane::testing::ScriptedQuestions;

namespace KESTRANE_UNITY_ID {

constexpr double kSourceX = 300.0;
constexpr double kSourceDepth = 40.0;
constexpr double kStrength = 1e6;

double dipoleField(double x, double inclination, double declination, double azimuth)
{
    arofdoubleM ls = NewLineSettings();
    ls[kSetInclination] = inclination;
    ls[kSetDeclination] = declination;
    ls[kSetAzimuth] = azimuth;
    const MagneticDirection dir = *setmagneticvec(ls);
    return kStrength * afunc({kSourceX, kSourceDepth}, kCompT, 1.0, kMagnetics, dir, 0.0, x);
}

// Stations every 2 m over 600 m on flat ground.
survey dipoleLine(double inclination, double declination, double azimuth)
{
    survey s;
    s.method = kMagnetics;
    tlinesd line;
    line.linesettings = NewLineSettings();
    line.linesettings[kSetInclination] = inclination;
    line.linesettings[kSetDeclination] = declination;
    line.linesettings[kSetAzimuth] = azimuth;
    s.lines.push_back(line);
    for (int i = 0; i <= 300; ++i) {
        obs p;
        p.position = 2.0 * i;
        p.grav = kMissing;
        p.mag = dipoleField(p.position, inclination, declination, azimuth);
        s.linepoints.push_back(p);
    }
    return s;
}

double peakOf(const survey &s)
{
    double peak = 0.0;
    for (const obs &p : s.linepoints)
        peak = std::max(peak, std::fabs(dipoleField(p.position, 90, 0, 0)));
    return peak;
}

TEST(ReduceToPole, AnObliqueDipoleBecomesTheVerticalOne)
{
    survey s = dipoleLine(60, 10, 30);
    // A vertical-gradient reading takes part in the fit but keeps its value.
    obs gradient = s.linepoints[10];
    gradient.position += 1.0;
    gradient.magcomp = kCompGrz;
    gradient.mag = 0.25;
    s.linepoints.insert(s.linepoints.begin() + 11, gradient);

    ScriptedQuestions ask;
    ask.texts = {std::string("12"), std::string("20")};
    ask.choices = {YesNoCancel::Yes, YesNoCancel::No};
    WorkerPool pool(4, 4);
    const Expected<bool> done = ReduceToPole(s, 0.0, ask, nullptr, &pool);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_TRUE(*done);
    // The default depth is three station spacings; the second question starts at the last depth.
    ASSERT_EQ(ask.asked.size(), 2u);
    EXPECT_EQ(ask.asked[0].caption, "Set equivalent layer depth, m");
    EXPECT_EQ(ask.asked[0].value, "6");
    EXPECT_EQ(ask.asked[1].value, "12");
    EXPECT_EQ(ask.questions[0].rfind("Approximate misfit is ", 0), 0u);

    const double peak = peakOf(s);
    double worst = 0.0;
    for (const obs &p : s.linepoints) {
        if (p.magcomp == kCompGrz) {
            EXPECT_EQ(p.mag, 0.25);
            continue;
        }
        if (p.position >= 150 && p.position <= 450)
            worst = std::max(worst, std::fabs(p.mag - dipoleField(p.position, 90, 0, 0)));
        EXPECT_TRUE(isMissing(p.deriv[kSlotMagneticDx]));
        EXPECT_TRUE(isMissing(p.deriv[kSlotMagneticDz]));
    }
    EXPECT_LT(worst, 0.03 * peak);
    const arofdoubleM &ls = s.lines[0].linesettings;
    EXPECT_EQ(ls[kSetInclination], 90.0);
    EXPECT_EQ(ls[kSetDeclination], 0.0);
    EXPECT_EQ(ls[kSetAzimuth], 0.0);
}

// The derivatives, the trial layer and the final solve give the same reduced field on one, two,
// four and eight workers, bit for bit.
TEST(ReduceToPole, EveryWorkerCountGivesTheSameField)
{
    std::vector<arofdoubleM> fields;
    for (int workers : {1, 2, 4, 8}) {
        survey s = dipoleLine(60, 10, 30);
        ScriptedQuestions ask;
        ask.texts = {std::string("12")};
        ask.choices = {YesNoCancel::No};
        WorkerPool pool(kBiCGStabMaxWorkers, workers);
        const Expected<bool> done = ReduceToPole(s, 0.0, ask, nullptr, &pool);
        ASSERT_TRUE(done && *done) << workers;
        arofdoubleM field;
        for (const obs &p : s.linepoints)
            field.push_back(p.mag);
        fields.push_back(field);
    }
    for (std::size_t k = 1; k < fields.size(); ++k)
        EXPECT_EQ(fields[k], fields[0]) << k;
}

// With the profile along the field at an inclination of exactly 45° every source's field at its
// own station vanishes to rounding and the trial system is singular: its solve does not reduce
// the residual, and the question says the depth gives no stable fit instead of showing a misfit
// of billions. At 44° and 46° the question shows the misfit of the derivatives, a few nT.
TEST(ReduceToPole, TheMisfitQuestionSaysWhenTheDepthGivesNoStableFit)
{
    struct Case {
        double inclination;
        const char *depth;
        bool stable;
    } cases[] = {{44, "6", true},  {45, "6", false}, {45, "12", false},
                 {46, "6", true},  {44, "12", true}, {46, "12", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inclination << "°, depth " << c.depth);
        survey s = dipoleLine(c.inclination, 0, 0);
        const survey before = s;
        ScriptedQuestions ask;
        ask.texts = {std::string(c.depth)};
        ask.choices = {YesNoCancel::Cancel};
        WorkerPool pool(kBiCGStabMaxWorkers, 4);
        const Expected<bool> done = ReduceToPole(s, 0.0, ask, nullptr, &pool);
        ASSERT_TRUE(done);
        EXPECT_FALSE(*done);
        ASSERT_EQ(ask.questions.size(), 1u);
        const std::string &q = ask.questions[0];
        if (c.stable) {
            const std::string head = "Approximate misfit is ", tail = ", try another depth?";
            ASSERT_EQ(q.rfind(head, 0), 0u) << q;
            ASSERT_GT(q.size(), head.size() + tail.size());
            EXPECT_EQ(q.substr(q.size() - tail.size()), tail);
            double misfit = 0.0;
            const std::string number = q.substr(head.size(), q.size() - head.size() - tail.size());
            ASSERT_EQ(std::from_chars(number.data(), number.data() + number.size(), misfit).ec,
                      std::errc {})
                << q;
            EXPECT_LT(misfit, 10.0) << q;
        } else {
            EXPECT_EQ(q, "The depth " + std::string(c.depth)
                             + " m gives no stable fit, try another depth?");
        }
        // Cancel leaves the data as they were.
        for (std::size_t i = 0; i < s.linepoints.size(); ++i)
            EXPECT_EQ(s.linepoints[i].mag, before.linepoints[i].mag);
    }
}

TEST(ReduceToPole, AVerticalFieldComesBackAsItWas)
{
    survey s = dipoleLine(90, 0, 0);
    const survey before = s;
    ScriptedQuestions ask;
    ask.texts = {std::string("6")};
    ask.choices = {YesNoCancel::No};
    const Expected<bool> done = ReduceToPole(s, 0.0, ask);
    ASSERT_TRUE(done && *done);
    const double peak = peakOf(s);
    double sum = 0.0;
    for (std::size_t i = 0; i < s.linepoints.size(); ++i) {
        const double e = s.linepoints[i].mag - before.linepoints[i].mag;
        sum += e * e;
    }
    EXPECT_LT(std::sqrt(sum / double(s.linepoints.size())), 0.01 * peak);
}

TEST(ReduceToPole, CancelAtTheMisfitQuestionChangesNothing)
{
    survey s = dipoleLine(60, 10, 30);
    for (obs &p : s.linepoints)
        p.deriv[kSlotEquivalentLayer] = 7.0;
    const survey before = s;
    ScriptedQuestions ask;
    ask.texts = {std::string("6")};
    ask.choices = {YesNoCancel::Cancel};
    const Expected<bool> done = ReduceToPole(s, 0.0, ask);
    ASSERT_TRUE(done);
    EXPECT_FALSE(*done);
    EXPECT_EQ(s.lines[0].linesettings, before.lines[0].linesettings);
    for (std::size_t i = 0; i < s.linepoints.size(); ++i) {
        EXPECT_EQ(s.linepoints[i].mag, before.linepoints[i].mag);
        EXPECT_EQ(s.linepoints[i].deriv[kSlotEquivalentLayer], 7.0);
    }
}

TEST(ReduceToPole, RefusesWhatItCannotFit)
{
    struct Case {
        const char *name;
        void (*spoil)(survey &);
        std::string answer;
    };
    const Case cases[] = {
        {"sensor below the surface", [](survey &s) { s.linepoints[200].magbelow = true; }, "6"},
        {"three stations", [](survey &s) { s.linepoints.resize(3); }, "6"},
        {"depth not a number", [](survey &) {}, "deep"},
        {"no field direction", [](survey &s) { s.lines[0].linesettings = NewLineSettings(); }, "6"},
    };
    for (const Case &c : cases) {
        survey s = dipoleLine(60, 10, 30);
        c.spoil(s);
        const adata before = s.linepoints.copy();
        ScriptedQuestions ask;
        ask.texts = {c.answer};
        ask.choices = {YesNoCancel::No};
        const Expected<bool> done = findallderXY(s, 0.0, ask);
        EXPECT_FALSE(done) << c.name;
        for (std::size_t i = 0; i < s.linepoints.size(); ++i)
            EXPECT_EQ(s.linepoints[i].mag, before[i].mag) << c.name;
    }
}

TEST(ReduceToPole, TheGravityLayerReproducesTheGravityData)
{
    // A horizontal cylinder at depth 30 under x = 200; the layer is fitted to gravity values,
    // heights and derivatives, and its field left in the slot.
    survey s;
    s.method = kGravity;
    s.lines.emplace_back();
    for (int i = 0; i <= 200; ++i) {
        obs p;
        p.position = 2.0 * i;
        const double dx = p.position - 200.0, dz = 30.0;
        p.grav = 50.0 * dz / (dx * dx + dz * dz);
        p.mag = kMissing;
        s.linepoints.push_back(p);
    }
    ScriptedQuestions ask;
    ask.texts = {std::string("6")};
    ask.choices = {YesNoCancel::No};
    const Expected<bool> done = findallderXY(s, 0.0, ask);
    ASSERT_TRUE(done && *done);
    double peak = 0.0, worst = 0.0;
    for (const obs &p : s.linepoints) {
        peak = std::max(peak, std::fabs(p.grav));
        if (p.position >= 100 && p.position <= 300)
            worst = std::max(worst, std::fabs(p.deriv[kSlotEquivalentLayer] - p.grav));
        EXPECT_EQ(p.deriv[kSlotMagneticDx], 0.0); // the magnetic slots are not touched
    }
    EXPECT_LT(worst, 0.03 * peak);
}

TEST(ReduceToPole, ClearDerivativesEmptiesEverySlot)
{
    survey s = dipoleLine(60, 10, 30);
    s.allpoints = s.linepoints.copy();
    calcderiv11(s.linepoints, kMagnetics, 0.0);
    ClearDerivatives(s);
    for (const adata &list : {s.linepoints.copy(), s.allpoints})
        for (const obs &p : list)
            for (double v : p.deriv)
                EXPECT_TRUE(isMissing(v));
}

TEST(ReduceToPole, NearbySourcesAreOneAndTheLayerReachesBeyondTheEnds)
{
    // Stations at 10, 10.04 (same depth) and 20, 30; the second is dropped.
    const std::vector<LayerSource> sources =
        FinalLayerSources({20.0, 10.0, 10.04, 30.0}, {1.0, 2.0, 2.03, 3.0});
    ASSERT_EQ(sources.size(), 3u + 40u);
    for (std::size_t k = 1; k < sources.size(); ++k)
        EXPECT_LT(sources[k - 1].x, sources[k].x);
    EXPECT_EQ(sources[20].x, 10.0);
    EXPECT_EQ(sources[20].depth, 2.0);
    // Beyond the last station: steps of 10, 12, 14.4 … at its depth.
    EXPECT_DOUBLE_EQ(sources[23].x, 40.0);
    EXPECT_DOUBLE_EQ(sources[24].x, 52.0);
    EXPECT_DOUBLE_EQ(sources[25].x, 66.4);
    EXPECT_EQ(sources[24].depth, 3.0);
    EXPECT_DOUBLE_EQ(sources[19].x, 0.0);
    EXPECT_EQ(sources[0].depth, 2.0);
}

}  // namespace KESTRANE_UNITY_ID
