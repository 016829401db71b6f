/*
 * Checks how a current waveform becomes a list of step events and how the TEM engine turns gates
 * and waveforms into time weights for its responses. The waveform tests call BuildWaveformEvents
 * on a record and compare the points it writes. The engine tests put receivers into a central loop
 * and compare responses with closed forms, with other runs or by cache index. A work object holds
 * the times, responses and indices of one run, while the pulse cache stays in the engine, so cache
 * tests must keep to one engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "soundings/sounding_geometry.h"
#include "tem_test_support.h"

using namespace kestrane;
using namespace kestrane::temtest;

namespace KESTRANE_UNITY_ID {

timerecord pulse(int kind, double len, double off = -1.0, double rampoff = 0.0, double rampon = 0.0,
                 int periods = 1, int unipolar = 0)
{
    timerecord p = InitTimeRecord();
    p.wavekind = kind;
    p.pulselen = len;
    p.offtime = off;
    p.rampoff = rampoff;
    p.rampon = rampon;
    p.periods = periods;
    p.unipolar = unipolar;
    return p;
}

// The ASSERT on the size keeps the loop inside both lists, but it only leaves this helper, so the
// caller goes on with its next check.
void expectPoints(const arofcomplexM &got, const arofcomplexM &want, const char *what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].re, want[i].re, 1e-15) << what << " point " << i;
        EXPECT_NEAR(got[i].im, want[i].im, 1e-15) << what << " point " << i;
    }
}

// Time 0 is the start of the switch-off, so a pulse lies at negative times and a ramp-off ends at
// +r. An event of a pulse stands at the middle of a waveform segment, latest first, and holds the
// current before it minus the current after it. The box gives 1 at 0, 0 at -P/2 on the plateau and
// -1 at -P; a last entry with step 0 marks the pulse's start.
TEST(Waveform, EventsOfEachKind)
{
    struct Case {
        const char *what;
        timerecord in;
        int kind;
        arofcomplexM waveform, events;
    };
    // The ramped pulse starts at r - P = -9.4e-4, reaches full current at -7.4e-4 and ends at
    // 6e-5, so P includes both ramps. The ramp-off is cut into six steps of 1/6, the latest
    // centred at 11 r / 12 = 5.5e-5, and the ramp-on into two of -0.5.
    const double P = 1e-3, r = 6e-5, on = 2e-4;
    const Case cases[] = {
        {"ideal step", pulse(kWaveStep, 5e-3), kWaveStep, {{0, 1}}, {{0, 1}}},
        {"unset length", pulse(kWaveParametric, -1.0), kWaveStep, {{0, 1}}, {{0, 1}}},
        // A pulse of no length would switch on and off at once and give no signal at all.
        {"zero length", pulse(kWaveParametric, 0.0), kWaveStep, {{0, 1}}, {{0, 1}}},
        {"2e4 s pulse", pulse(kWaveParametric, 2e4), kWaveStep, {{0, 1}}, {{0, 1}}},
        {"box",
         pulse(kWaveParametric, P),
         kWaveParametric,
         {{-P, 0}, {-P, 1}, {0, 1}, {0, 0}},
         {{0, 1}, {-P / 2, 0}, {-P, -1}, {-P, 0}}},
        {"ramps",
         pulse(kWaveParametric, P, -1.0, r, on),
         kWaveParametric,
         {{r - P, 0},
          {r - P + on / 2, 0.5},
          {r - P + on, 1},
          {0, 1},
          {r / 6, 5.0 / 6},
          {2 * r / 6, 4.0 / 6},
          {3 * r / 6, 3.0 / 6},
          {4 * r / 6, 2.0 / 6},
          {5 * r / 6, 1.0 / 6},
          {r, 0}},
         {{11 * r / 12, 1.0 / 6},
          {9 * r / 12, 1.0 / 6},
          {7 * r / 12, 1.0 / 6},
          {5 * r / 12, 1.0 / 6},
          {3 * r / 12, 1.0 / 6},
          {r / 12, 1.0 / 6},
          {(r - P + on) / 2, 0},
          {r - P + 3 * on / 4, -0.5},
          {r - P + on / 4, -0.5},
          {r - P, 0}}},
    };
    for (const Case &c : cases) {
        timerecord p = c.in;
        BuildWaveformEvents(p);
        EXPECT_EQ(p.wavekind, c.kind) << c.what;
        expectPoints(p.waveform, c.waveform, c.what);
        expectPoints(p.events, c.events, c.what);
    }
    // A negative pause takes the pulse length.
    timerecord p = pulse(kWaveParametric, P, -5.0);
    BuildWaveformEvents(p);
    EXPECT_EQ(p.offtime, P);
}

// A pulse makes four events here, so pulse k begins at index 4k. One repetition takes P + off =
// 5e-3, which puts the second switch-off at -5e-3 and the third at -1e-2. With unipolar 0 the
// second pulse has both signs turned round.
TEST(Waveform, BipolarPulsesAlternate)
{
    const double P = 2e-3, off = 3e-3;
    for (const int unipolar : {0, 1}) {
        timerecord p = pulse(kWaveParametric, P, off, 0.0, 0.0, 3, unipolar);
        BuildWaveformEvents(p);
        ASSERT_EQ(p.events.size(), 12u);
        for (int k = 0; k < 3; ++k) {
            const double shift = -k * (P + off);
            const double sign = unipolar == 0 && k % 2 == 1 ? -1.0 : 1.0;
            const complexM *e = &p.events[static_cast<std::size_t>(4 * k)];
            EXPECT_NEAR(e[0].re, shift, 1e-15);
            EXPECT_EQ(e[0].im, sign);
            EXPECT_NEAR(e[2].re, shift - P, 1e-15);
            EXPECT_EQ(e[2].im, -sign);
            EXPECT_EQ(e[3].im, 0.0);
        }
    }
}

// Only kMissing in the mask drops a value; any other number, even the negative one, means keep.
// Expanding puts the compacted values back at the kept places in their order.
TEST(Masks, CompactAndExpand)
{
    const double M = kMissing;
    const arofdoubleM mask = {1.0, M, 3.0, M, -2.0};
    const arofdoubleM list = {10, 11, 12, 13, 14};
    EXPECT_EQ(CompactByMask(list, mask), (arofdoubleM{10, 12, 14}));
    EXPECT_EQ(ExpandByMask({10, 12, 14}, mask), (arofdoubleM{10, M, 12, M, 14}));
    const arofcomplexM c = ExpandComplexByMask({{1, 2}, {3, 4}, {5, 6}}, mask);
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[1], (complexM{M, M}));
    EXPECT_EQ(c[4], (complexM{5, 6}));
    // Too short a compacted list leaves the rest missing instead of reading past it.
    EXPECT_EQ(ExpandByMask({10}, mask), (arofdoubleM{10, M, M, M, M}));

    EXPECT_EQ(FindPeriod({0.1, 0.01, 0.001}, 0.01 + 5e-9), 1);
    EXPECT_EQ(FindPeriod({0.1, 0.01, 0.001}, 0.01 + 2e-8), -1);
    EXPECT_EQ(FindPeriod({}, 1.0), -1);

    const timerecord d = InitTimeRecord();
    EXPECT_EQ(d.wavekind, kWaveParametric);
    EXPECT_EQ(d.pulselen, -1.0);
    EXPECT_EQ(d.offtime, -1.0);
    EXPECT_EQ(d.periods, 1);
    timerecord src = pulse(kWaveTabulated, 1e-3);
    src.waveform = {{-1e-3, 0}, {0, 1}, {1e-5, 0}};
    timerecord copy = CopyTimeRecord(src);
    copy.waveform[1].im = 0.5;
    EXPECT_EQ(src.waveform[1].im, 1.0);
}

// The loop polygon and the closed forms take the same kA. The engine is given the resistivity 1 /
// kSigma = 100, where the closed forms take kSigma itself.
const double kA = 50.0, kSigma = 0.01;

multireceiver centralLoop(std::vector<ABCDMNOPrecords> receivers)
{
    return sounding(kTxLoop, polygonOfCircleArea(kA, 64), std::move(receivers));
}

// The third number of a gate is its window width. The receivers narrow and same share their
// entries and wide needs its own, so two times with two different windows make 2 · 2 = 4 entries,
// not 6.
TEST(TimeWeights, GateWindowsHaveTheirOwnCacheEntries)
{
    TEMEngine engine(1);
    ABCDMNOPrecords narrow = coil(0, 0, true), wide = coil(0, 0, true), same = coil(0, 0, true);
    const arofdoubleM times = {1e-4, 1e-3};
    for (const double t : times) {
        narrow.gates.push_back({t, 1.0, 0.0, 0});
        wide.gates.push_back({t, 1.0, 0.5 * t, 0});
        same.gates.push_back({t, 1.0, 0.0, 0});
    }
    const multireceiver tx = centralLoop({narrow, wide, same});
    SoundingWork work = workFor(tx, times);
    ASSERT_TRUE(engine.TEMForwardSounding(tx, work, false, {1.0 / kSigma}, {}));
    EXPECT_EQ(engine.cache().pulsecache.size(), 4u);
    EXPECT_NE(work.receivers[0].pulseindex, work.receivers[1].pulseindex);
    EXPECT_EQ(work.receivers[0].pulseindex, work.receivers[2].pulseindex);

    // The wide window averages the decay over [t − w/2, t + w/2].
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double t = times[i], w = 0.5 * t;
        double mean = 0.0;
        // A five-point Gauss rule scaled to the window: for t = 1e-4 it covers 7.5e-5 to 1.25e-4.
        // The weights carry no factor w, so the sum is a mean and not an integral.
        for (int q = 0; q < 5; ++q)
            mean += GaussWeight(5, q) * loopDHzDt(kA, kSigma, t - w / 2 + GaussNode(5, q) * w);
        // The division by kMu0 takes B to H, and the minus brings the engine's dB/dt to the sign
        // of loopDHzDt.
        const double narrowGot = -work.receivers[0].resp[i].re / kMu0;
        const double wideGot = -work.receivers[1].resp[i].re / kMu0;
        EXPECT_NEAR(wideGot / mean, 1.0, 2e-3) << t;
        EXPECT_GT(std::fabs(wideGot / narrowGot - 1.0), 1e-2) << t;
    }

    // A second run finds everything in the cache.
    SoundingWork again = workFor(tx, times);
    ASSERT_TRUE(engine.TEMForwardSounding(tx, again, false, {1.0 / kSigma}, {}));
    EXPECT_EQ(engine.cache().pulsecache.size(), 4u);
}

// A trapezoid pulse: dB/dt after the ramp against the superposition of closed forms over its
// linear pieces, m·(h(t − s1) − h(t − s0)) for a piece of slope m from s0 to s1.
TEST(TimeWeights, RampedPulseMatchesSuperposedClosedForms)
{
    const double P = 5e-3, off = 5e-3, r = 1e-4, on = 2e-5;
    TEMEngine engine(1);
    ABCDMNOPrecords db = coil(0, 0, true);
    db.pulses = {pulse(kWaveParametric, P, off, r, on)};
    const multireceiver tx = centralLoop({db});
    const arofdoubleM times = logTimes(2e-4, 2e-3, 6);
    SoundingWork work = workFor(tx, times);
    ASSERT_TRUE(engine.TEMForwardSounding(tx, work, false, {1.0 / kSigma}, {}));
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double t = times[i];
        const auto h = [&](double tau) { return loopHz(kA, kSigma, tau); };
        // The current rises from r - P = -4.9e-3 with slope 1 / on = 5e4 and falls from 0 to r
        // with slope -1 / r = -1e4. The plateau has slope 0 and adds nothing, which leaves the two
        // terms of ref.
        const double start = r - P;
        const double ref = (1.0 / on) * (h(t - (start + on)) - h(t - start)) - (1.0 / r) * (h(t - r) - h(t));
        const double got = -work.receivers[0].resp[i].re / kMu0;
        EXPECT_NEAR(got / ref, 1.0, 3e-3) << t << ": " << got << " vs " << ref;
    }
}

TEST(TimeWeights, ThreeBipolarPulsesAreShiftedSinglePulses)
{
    const double P = 2e-3, off = 2e-3, T = P + off;
    ABCDMNOPrecords three = coil(0, 0, true), one = coil(0, 0, true);
    three.pulses = {pulse(kWaveParametric, P, off, 0.0, 0.0, 3)};
    one.pulses = {pulse(kWaveParametric, P, off)};
    const arofdoubleM times = {1e-4, 5e-4, 1.5e-3};
    arofdoubleM shifted;
    // With the pulses outside and the times inside, index i + k * times.size() is sample i seen k
    // periods later, the age of the k-th earlier pulse at that time. T = 4e-3 stretches the list
    // to 9.5e-3.
    for (int k = 0; k < 3; ++k)
        for (const double t : times)
            shifted.push_back(t + k * T);

    TEMEngine engine(1);
    const multireceiver tx3 = centralLoop({three}), tx1 = centralLoop({one});
    SoundingWork w3 = workFor(tx3, times), w1 = workFor(tx1, shifted);
    ASSERT_TRUE(engine.TEMForwardSounding(tx3, w3, false, {100.0, 10.0}, {50.0}));
    ASSERT_TRUE(engine.TEMForwardSounding(tx1, w1, false, {100.0, 10.0}, {50.0}));
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double single = w1.receivers[0].resp[i].re;
        const double sum = single - w1.receivers[0].resp[i + times.size()].re + w1.receivers[0].resp[i + 2 * times.size()].re;
        // Both sides come from the same engine and share its quadrature errors, so the tolerance
        // can be far tighter than in the comparisons with closed forms.
        EXPECT_NEAR(w3.receivers[0].resp[i].re, sum, 1e-9 * std::fabs(single)) << times[i];
        // The second pulse's opposite sign shows: without it the sum would differ.
        const double unipolarSum = single + w1.receivers[0].resp[i + times.size()].re;
        EXPECT_GT(std::fabs(w3.receivers[0].resp[i].re - unipolarSum), 1e-6 * std::fabs(single));
    }
}

// A B-field sample inside the turn-off ramp: the part of the ramp that has passed, the field of
// the current still flowing and the turn-on long before.
TEST(TimeWeights, BFieldInsideTheRampKeepsTheFlowingCurrent)
{
    const double P = 1e-2, r = 2e-4, on = 1e-6;
    ABCDMNOPrecords b = coil(0, 0, false);
    b.pulses = {pulse(kWaveParametric, P, P, r, on)};
    const multireceiver tx = centralLoop({b});
    TEMEngine engine(1);
    const arofdoubleM times = {r / 4, r / 2, 3 * r / 4, 2 * r};
    SoundingWork work = workFor(tx, times);
    ASSERT_TRUE(engine.TEMForwardSounding(tx, work, false, {1.0 / kSigma}, {}));

    // The six-point rule over the ramp meets a decay that falls a hundredfold in the first
    // 0.1 ms; the error it leaves grows as the sample nears the ramp's end.
    const double tolerance[] = {3e-3, 5e-3, 1.5e-2, 1e-3};
    const double hdc = work.receivers[0].dc;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double t = times[i];
        // (1/r)·∫0..min(t, r) h(t − s) ds by a fine midpoint rule, plus I(t)·h_dc, less the
        // turn-on's step.
        const double end = std::min(t, r);
        const int n = 4000;
        double passed = 0.0;
        for (int k = 0; k < n; ++k) {
            // A step stands at its middle and weighs end / n / r, the share of the current
            // switched off in it. At t = r / 4 the weights add up to 1/4; the other 3/4 appear in
            // flowing.
            const double s = (k + 0.5) * end / n;
            passed += loopHz(kA, kSigma, t - s) * end / n / r;
        }
        const double flowing = t < r ? (1.0 - t / r) * hdc : 0.0;
        // The ramp-on of 1e-6 counts as one step at its middle, because about 1e-2 has passed
        // since then and its shape hardly matters.
        const double turnon = loopHz(kA, kSigma, t - (r - P + on / 2));
        const double ref = passed + flowing - turnon;
        const double got = work.receivers[0].resp[i].re / kMu0;
        EXPECT_NEAR(got / ref, 1.0, tolerance[i]) << t << ": " << got << " vs " << ref;
        if (t < r) {
            EXPECT_GT(flowing, 0.2 * passed) << "the current still flowing matters at " << t;
        }
    }
}

TEST(TimeWeights, TimesMatchGatesAndWaveforms)
{
    // Two waveforms chosen by the gates, keys telling equal times apart, a gate time written
    // with fewer digits than the line's time, and a waveform number the receiver lacks.
    ABCDMNOPrecords rx = coil(0, 0, true);
    rx.pulses = {pulse(kWaveStep, 0.0), pulse(kWaveParametric, 1e-3, 1e-3, 5e-5)};
    rx.gates = {{1e-4, 1.0, 0.0, 0}, {1e-4, 4.0, 0.0, 1}, {3.3333e-4, 1.0, 0.0, 1}, {1e-3, 1.0, 0.0, 7}};
    const multireceiver tx = centralLoop({rx});
    TEMEngine engine(1);
    SoundingWork work = workFor(tx, {1e-4, 1e-4, 1.0 / 3000.0, 1e-3, 5e-3});
    work.receivers[0].rkeys = {1.0, 4.0, 1.0, 1.0, 1.0};
    ASSERT_TRUE(engine.TEMForwardSounding(tx, work, false, {100.0}, {}));
    // Samples 0 and 1 share a time and are told apart by their keys 1 and 4. The time 1/3000 still
    // finds the gate at 3.3333e-4, a relative difference of about 1e-6. The gate asking for
    // waveform 7 falls back to 0, and so does 5e-3, which has no gate.
    EXPECT_EQ(work.receivers[0].pulsechoice, (arofintM{0, 1, 1, 0, 0}));
    EXPECT_NE(work.receivers[0].resp[0].re, work.receivers[0].resp[1].re);

    // Same number of times, other times: the weights are made again.
    SoundingWork moved = workFor(tx, {2e-4, 2e-4, 4e-4, 2e-3, 6e-3});
    moved.receivers[0].rkeys = {1.0, 4.0, 1.0, 1.0, 1.0};
    engine.PrepareSounding(tx, moved);
    const arofintM first = moved.receivers[0].pulseindex;
    moved.receivers[0].rtimes = {1e-4, 1e-4, 1.0 / 3000.0, 1e-3, 5e-3};
    engine.PrepareSounding(tx, moved);
    EXPECT_NE(moved.receivers[0].pulseindex, first);
    // The engine still holds the entries made for work, so equal times, keys and gates must lead
    // back to the same indices.
    EXPECT_EQ(moved.receivers[0].pulseindex, work.receivers[0].pulseindex);
}

}  // namespace KESTRANE_UNITY_ID
