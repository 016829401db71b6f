#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "soundings/sounding_geometry.h"
#include "tem_test_support.h"

using namespace kestrane;
using namespace kestrane::temtest;

namespace KESTRANE_UNITY_ID {

cd at(const SoundingWork &w, std::size_t rx, std::size_t i)
{
    const complexM v = w.receivers[rx].resp[i];
    return {v.re, v.im};
}

// A vertical magnetic dipole and a coil 100 m away on a half-space, against the closed form.
TEST(TEMForward, DipoleOverHalfSpaceMatchesClosedForm)
{
    const double sigma = 0.01, r = 100.0;
    TEMEngine engine(1);
    engine.setTimeDomain(false);
    const multireceiver tx = sounding(kTxVerticalDipole, {{0, 0}, {0, 0}}, {coil(r, 0)});
    const arofdoubleM freqs = {10.0, 1e3, 1e4};
    arofdoubleM periods;
    for (const double f : freqs)
        periods.push_back(1.0 / f);
    SoundingWork work = workFor(tx, periods);
    ASSERT_TRUE(engine.TEMForwardSounding(tx, work, false, {1.0 / sigma}, {}));

    // The worked value at 10 Hz pins the closed form's own signs.
    const cd ref10 = dipoleHz(sigma, 10.0, r);
    EXPECT_NEAR(ref10.real(), -7.9587391e-8, 1e-14);
    EXPECT_NEAR(ref10.imag(), -1.4656359e-10, 1e-16);

    const double totalTolerance[] = {1e-3, 1e-3, 3e-3};
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const cd ref = dipoleHz(sigma, freqs[i], r);
        const cd got = at(work, 0, i);
        EXPECT_LE(std::abs(got - ref), totalTolerance[i] * std::abs(ref)) << freqs[i] << " Hz: " << got << " vs " << ref;
        const cd primary = -1.0 / (4.0 * kPi * r * r * r);
        const cd secondary = ref - primary;
        EXPECT_LE(std::abs((got - primary) - secondary), 1e-2 * std::abs(secondary)) << freqs[i] << " Hz";
    }
}

// A loop of 50 m radius (a 128-gon of the same area) on a half-space with a coil at its centre:
// the step-off B-field and dB/dt against the closed forms.
TEST(TEMForward, CentralLoopStepOffMatchesClosedForms)
{
    const double a = 50.0, sigma = 0.01;
    TEMEngine engine(1);
    timerecord step = InitTimeRecord();
    step.wavekind = kWaveStep;
    ABCDMNOPrecords b = coil(0, 0, false), db = coil(0, 0, true);
    b.pulses = db.pulses = {step};
    const multireceiver tx = sounding(kTxLoop, polygonOfCircleArea(a, 128), {b, db});
    const arofdoubleM times = logTimes(1e-5, 1e-2, 13);
    SoundingWork work = workFor(tx, times);
    ASSERT_TRUE(engine.TEMForwardSounding(tx, work, false, {1.0 / sigma}, {}));

    // The worked values at 0.1 ms pin the closed forms.
    EXPECT_NEAR(loopHz(a, sigma, 1e-4), 6.40491e-5, 1e-10);
    EXPECT_NEAR(loopDHzDt(a, sigma, 1e-4), -0.939392, 1e-6);

    double worstB = 0.0, worstDB = 0.0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double t = times[i];
        const double hz = work.receivers[0].resp[i].re / kMu0;
        const double dhz = -work.receivers[1].resp[i].re / kMu0;
        const double eb = std::fabs(hz / loopHz(a, sigma, t) - 1.0);
        const double edb = std::fabs(dhz / loopDHzDt(a, sigma, t) - 1.0);
        worstB = std::max(worstB, eb);
        worstDB = std::max(worstDB, edb);
        // Measured: B within 2e-4 everywhere; dB/dt within 6e-4 from 18 µs on, 1.2e-3 at 10 µs.
        EXPECT_LT(eb, 1e-3) << "B at " << t << " s: " << hz << " vs " << loopHz(a, sigma, t);
        EXPECT_LT(edb, t < 1.5e-5 ? 1.5e-3 : 1e-3) << "dB/dt at " << t << " s: " << dhz << " vs " << loopDHzDt(a, sigma, t);
        EXPECT_EQ(work.receivers[0].resp[i].im, 0.0);
    }
    // The direct-current field at the centre: Biot–Savart of the polygon, close to 1/(2a).
    EXPECT_NEAR(work.receivers[0].dc, 1.0 / (2.0 * a), 2e-3 / (2.0 * a));
    RecordProperty("worst_b", std::to_string(worstB));
    RecordProperty("worst_dbdt", std::to_string(worstDB));
}

// Two layers (100 ohm·m, 40 m, over 10 ohm·m) under the same central loop, against a direct
// quadrature of the Hankel integral inverted from the Laplace domain
// (scripts/tem_two_layer_reference.py, output committed).
TEST(TEMForward, CentralLoopOverTwoLayersMatchesQuadrature)
{
    std::ifstream in(std::string(KESTRANE_TEST_DATA) + "/tem_two_layer_reference.csv");
    ASSERT_TRUE(in) << "reference table missing";
    std::string line;
    std::getline(in, line); // header
    arofdoubleM times, hz, dhz;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string field;
        double v[3];
        for (double &x : v) {
            ASSERT_TRUE(std::getline(row, field, ','));
            ASSERT_EQ(std::from_chars(field.data(), field.data() + field.size(), x).ec, std::errc{}) << field;
        }
        times.push_back(v[0]);
        hz.push_back(v[1]);
        dhz.push_back(v[2]);
    }
    ASSERT_GE(times.size(), 5u);

    TEMEngine engine(1);
    const multireceiver tx = sounding(kTxLoop, polygonOfCircleArea(50.0, 128), {coil(0, 0, false), coil(0, 0, true)});
    SoundingWork work = workFor(tx, times);
    ASSERT_TRUE(engine.TEMForwardSounding(tx, work, false, {100.0, 10.0}, {40.0}));
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double b = work.receivers[0].resp[i].re / kMu0;
        const double db = -work.receivers[1].resp[i].re / kMu0;
        // Measured: B within 2e-4; dB/dt within 5e-4 from 40 µs on and 1.4e-3 at 10 µs, as over the
        // half-space.
        EXPECT_NEAR(b / hz[i], 1.0, 1e-3) << "B at " << times[i] << " s: " << b << " vs " << hz[i];
        EXPECT_NEAR(db / dhz[i], 1.0, times[i] < 1.5e-5 ? 2e-3 : 1e-3)
            << "dB/dt at " << times[i] << " s: " << db << " vs " << dhz[i];
    }
}

// The field of a unit current entering the half-space at a and leaving it at b, at p on the
// surface (direct current): E = ρ/(2π)·[(p − a)/|p − a|³ − (p − b)/|p − b|³].
complexM pointSourcesE(double rho, complexM a, complexM b, complexM p)
{
    const auto term = [&](complexM s) {
        const double dx = p.re - s.re, dy = p.im - s.im;
        const double r3 = std::pow(dx * dx + dy * dy, 1.5);
        return complexM{dx / r3, dy / r3};
    };
    const complexM ta = term(a), tb = term(b);
    const double f = rho / (2.0 * kPi);
    return {f * (ta.re - tb.re), f * (ta.im - tb.im)};
}

double potential(double rho, complexM a, complexM b, complexM p)
{
    const double ra = std::hypot(p.re - a.re, p.im - a.im), rb = std::hypot(p.re - b.re, p.im - b.im);
    return rho / (2.0 * kPi) * (1.0 / ra - 1.0 / rb);
}

// A grounded wire at a very low frequency: electric fields and line voltages of the two
// electrodes' currents, the vertical field of the wire by Biot–Savart, and the horizontal field
// of the currents in the ground. The wire lies in the surface, so its own field there is
// vertical; an electrode's ground currents with a vertical feed wire would give I/(2πr) around
// it, half of it from the feed, so without the feed they give I/(4πr).
TEST(TEMForward, GroundedWireAtDirectCurrent)
{
    const double rho = 100.0;
    const complexM A{-50.0, 0.0}, B{50.0, 0.0};
    const std::vector<ABCDMNOPrecords> rx = {
        receiver(kRxElectric, {{149.5, 0.0}, {150.5, 0.0}}),  // inline, along the wire
        receiver(kRxElectric, {{30.0, 79.5}, {30.0, 80.5}}),  // across the wire
        receiver(kRxElectric, {{29.5, 80.0}, {30.5, 80.0}}),  // along the wire, off its line
        receiver(kRxLine, {{120.0, 60.0}, {180.0, 60.0}}),   // a line MN: its voltage
        coil(20.0, 70.0),                                     // vertical field
        receiver(kRxHorizontal, {{-10.0, 90.0}, {-9.0, 90.0}}), // horizontal field along x
        receiver(kRxHorizontal, {{60.0, -120.5}, {60.0, -119.5}}), // and along y
    };
    const multireceiver tx = sounding(kTxGroundedLine, {A, B}, rx);
    TEMEngine engine(1);
    engine.setTimeDomain(false);
    SoundingWork work = workFor(tx, {1e4});
    ASSERT_TRUE(engine.TEMForwardSounding(tx, work, false, {rho}, {}));

    const auto expectRe = [&](std::size_t i, double ref, double tolerance, const char *what) {
        const cd got = at(work, i, 0);
        EXPECT_LE(std::fabs(got.real() - ref), tolerance * std::fabs(ref)) << what << ": " << got << " vs " << ref;
        EXPECT_LE(std::fabs(got.imag()), 1e-3 * std::fabs(ref)) << what;
    };
    // The electrodes' fields come from ∫ρλ·J1(λr) dλ = ρ/r², whose kernel does not decay: the
    // 100-point filter meets it within 0.3–1.5e-3 (measured 1.1e-3 and 1.6e-3 below).
    expectRe(0, pointSourcesE(rho, A, B, {150.0, 0.0}).re, 2.5e-3, "inline Ex");
    expectRe(1, pointSourcesE(rho, A, B, {30.0, 80.0}).im, 2.5e-3, "Ey");
    expectRe(2, pointSourcesE(rho, A, B, {30.0, 80.0}).re, 2.5e-3, "Ex");
    expectRe(3, potential(rho, A, B, {120.0, 60.0}) - potential(rho, A, B, {180.0, 60.0}), 2.5e-3, "MN voltage");

    // Biot–Savart of the wire along x at the point (20, 70).
    const double y0 = 70.0, xp = 20.0;
    const double bs = 1.0 / (4.0 * kPi * y0) *
                      ((B.re - xp) / std::hypot(B.re - xp, y0) - (A.re - xp) / std::hypot(A.re - xp, y0));
    expectRe(4, bs, 1e-3, "Hz");

    // Around a source electrode the ground currents circle clockwise seen from above, around
    // the sink counter-clockwise: H = I/(4πr)·(∓φ̂).
    const auto groundH = [&](complexM p) {
        const auto around = [&](complexM e, double sign) {
            const double dx = p.re - e.re, dy = p.im - e.im, r2 = dx * dx + dy * dy;
            return complexM{sign * -dy / (4.0 * kPi * r2), sign * dx / (4.0 * kPi * r2)};
        };
        const complexM ha = around(A, -1.0), hb = around(B, 1.0);
        return complexM{ha.re + hb.re, ha.im + hb.im};
    };
    expectRe(5, groundH({-9.5, 90.0}).re, 1e-3, "Hx");
    expectRe(6, groundH({60.0, -120.0}).im, 1e-3, "Hy");
}

// The same straight wire given as `pieces` segments of equal length.
arofcomplexM wireOf(complexM a, complexM b, int pieces)
{
    arofcomplexM p;
    for (int i = 0; i <= pieces; ++i) {
        const double f = static_cast<double>(i) / pieces;
        p.push_back({a.re + f * (b.re - a.re), a.im + f * (b.im - a.im)});
    }
    return p;
}

// A 1 km grounded wire and a coil beside it, after a step-off: B and dB/dt from 10 µs to 10 ms
// against the same wire given as 400 segments of 2.5 m, each far nearer to its five points than
// to the coil. Five points on the whole wire were 33 % (B) and 90 % (dB/dt) off at 100 m.
TEST(TEMForward, GroundedWireBesideItsWireMatchesAFineSubdivision)
{
    struct Case {
        double x, y; // the coil; the wire runs from (-500, 0) to (500, 0)
        double rho;
    } cases[] = {
        {0.0, 10.0, 100.0}, {0.0, 50.0, 100.0}, {0.0, 100.0, 100.0}, {0.0, 500.0, 100.0},
        {0.0, 100.0, 10.0}, {0.0, 500.0, 10.0}, {450.0, 50.0, 100.0}, {530.0, 20.0, 100.0},
    };
    const complexM A{-500.0, 0.0}, B{500.0, 0.0};
    const arofdoubleM times = logTimes(1e-5, 1e-2, 10);
    timerecord step = InitTimeRecord();
    step.wavekind = kWaveStep;
    TEMEngine engine(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "coil at (" << c.x << ", " << c.y << "), " << c.rho << " ohm·m");
        ABCDMNOPrecords b = coil(c.x, c.y, false), db = coil(c.x, c.y, true);
        b.pulses = db.pulses = {step};
        const multireceiver wire = sounding(kTxGroundedLine, {A, B}, {b, db});
        const multireceiver fine = sounding(kTxGroundedLine, wireOf(A, B, 400), {b, db});
        SoundingWork got = workFor(wire, times), ref = workFor(fine, times);
        ASSERT_TRUE(engine.TEMForwardSounding(wire, got, false, {c.rho}, {}));
        ASSERT_TRUE(engine.TEMForwardSounding(fine, ref, false, {c.rho}, {}));
        for (std::size_t rx = 0; rx < 2; ++rx)
            for (std::size_t i = 0; i < times.size(); ++i) {
                const double g = got.receivers[rx].resp[i].re, r = ref.receivers[rx].resp[i].re;
                EXPECT_LE(std::fabs(g / r - 1.0), 1e-3)
                    << (rx == 0 ? "B" : "dB/dt") << " at " << times[i] << " s: " << g << " vs " << r;
            }
    }
}

// Transmitter sides far enough from the receiver keep the five Gauss points of the stored rule,
// with today's points and weights: central loops (square, 128-gon), a wire seen from beyond three
// quarters of its length, and the dipoles. Nearer sides are cut into pieces of five points.
TEST(TEMForward, SidesFarFromTheReceiverKeepTheFivePointRule)
{
    struct Case {
        const char *name;
        int txtype;
        arofcomplexM txpoints;
        ABCDMNOPrecords rx;
        int pieces; // of every side
    } cases[] = {
        {"square loop, coil at the centre", kTxLoop,
         {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}, {-50, -50}}, coil(0, 0), 1},
        {"128-gon, coil at the centre", kTxLoop, polygonOfCircleArea(50.0, 128), coil(0, 0), 1},
        {"wire, coil at 0.8 of its length", kTxGroundedLine, {{-500, 0}, {500, 0}}, coil(0, 800), 1},
        {"wire, line at 0.8 of its length", kTxGroundedLine, {{-500, 0}, {500, 0}},
         receiver(kRxLine, {{-100, 800}, {100, 800}}), 1},
        {"wire, coil at 100 m", kTxGroundedLine, {{-500, 0}, {500, 0}}, coil(0, 100), 8},
        {"wire, coil at 10 m", kTxGroundedLine, {{-500, 0}, {500, 0}}, coil(0, 10), 75},
        {"wire, coil on it", kTxGroundedLine, {{-500, 0}, {500, 0}}, coil(0, 0), kMaxTxPieces},
        {"square loop, coil 5 m inside a side", kTxLoop,
         {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}, {-50, -50}}, coil(45, 0), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const multireceiver tx = sounding(c.txtype, c.txpoints, {c.rx});
        EMFilterCache cache;
        SoundingWork work;
        PrepareGeometry(tx, work, cache, true);
        const ReceiverWork &w = work.receivers[0];
        ASSERT_FALSE(w.seglen.empty());
        for (std::size_t seg = 0; seg < w.seglen.size(); ++seg) {
            const int pieces = w.segpieces[seg];
            if (c.pieces > 0) {
                EXPECT_EQ(pieces, c.pieces) << "side " << seg;
            }
            ASSERT_EQ(w.txweights[seg].size(), static_cast<std::size_t>(5 * pieces));
            double length = 0.0;
            for (double v : w.txweights[seg])
                length += v;
            EXPECT_NEAR(length, w.seglen[seg], 1e-6 * w.seglen[seg]);
            if (pieces != 1)
                continue;
            // The stored rule itself, bit for bit.
            for (int l = 0; l < 5; ++l) {
                EXPECT_EQ(w.txweights[seg][static_cast<std::size_t>(l)], GaussWeight(5, l) * w.seglen[seg]);
                const std::array<complexM, 2> &e = w.segends[seg];
                const double g = GaussNode(5, l);
                const complexM point{e[0].re + (e[1].re - e[0].re) * g, e[0].im + (e[1].im - e[0].im) * g};
                const complexM off = w.segoffsets[seg][static_cast<std::size_t>(l)][0];
                EXPECT_EQ(off.re, w.rxlocal[seg][0].re - point.re);
                EXPECT_EQ(off.im, w.rxlocal[seg][0].im - point.im);
            }
        }
        if (c.pieces == 0) {
            // Only the side the coil is near is cut.
            EXPECT_EQ(std::count(w.segpieces.begin(), w.segpieces.end(), 1), 3);
        }
    }
}

// Receivers with different periods: each is computed at its own, none keeps a zero.
TEST(TEMForward, FrequencyDomainUsesEveryReceiversPeriods)
{
    TEMEngine engine(1);
    engine.setTimeDomain(false);
    const multireceiver both = sounding(kTxVerticalDipole, {{0, 0}, {0, 0}}, {coil(80, 0), coil(0, 150)});
    SoundingWork work = workFor(both, {});
    work.receivers[0].rtimes = {1e-2, 1e-3};
    work.receivers[1].rtimes = {1e-4, 1e-3, 1e-1};
    ASSERT_TRUE(engine.TEMForwardSounding(both, work, false, {50.0, 5.0}, {30.0}));
    EXPECT_EQ(engine.freqlist().size(), 4u);

    for (std::size_t r = 0; r < 2; ++r) {
        const multireceiver alone = sounding(kTxVerticalDipole, {{0, 0}, {0, 0}}, {both.receivers[r]});
        SoundingWork single = workFor(alone, work.receivers[r].rtimes);
        ASSERT_TRUE(engine.TEMForwardSounding(alone, single, false, {50.0, 5.0}, {30.0}));
        for (std::size_t i = 0; i < single.receivers[0].resp.size(); ++i) {
            const cd got = at(work, r, i), ref = at(single, 0, i);
            EXPECT_NE(got, cd(0.0, 0.0)) << r << " " << i;
            EXPECT_LE(std::abs(got - ref), 1e-14 * std::abs(ref)) << "receiver " << r << " period " << i;
        }
    }
}

TEST(TEMForward, ReceiverAboveTransmitterStaysFinite)
{
    // A coil 30 m above a dipole and a horizontal-field sensor: the direct term would grow as
    // e^(30λ) up to λ = 5000 with the signed height difference.
    TEMEngine engine(1);
    engine.setTimeDomain(false);
    multireceiver up = sounding(kTxVerticalDipole, {{0, 0}, {0, 0}},
                                {coil(40, 0), receiver(kRxHorizontal, {{40, 0}, {41, 0}})});
    up.txheight = 10.0;
    up.rxheight = 40.0;
    SoundingWork work = workFor(up, {1e-2, 1e-4});
    ASSERT_TRUE(engine.TEMForwardSounding(up, work, false, {100.0}, {}));
    for (const ReceiverWork &w : work.receivers)
        for (const complexM &v : w.resp)
            EXPECT_TRUE(std::isfinite(v.re) && std::isfinite(v.im) && (v.re != 0.0 || v.im != 0.0));

    // The vertical field does not change when source and sensor exchange heights.
    multireceiver down = up;
    std::swap(down.txheight, down.rxheight);
    SoundingWork swapped = workFor(down, {1e-2, 1e-4});
    ASSERT_TRUE(engine.TEMForwardSounding(down, swapped, false, {100.0}, {}));
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_LE(std::abs(at(work, 0, i) - at(swapped, 0, i)), 1e-12 * std::abs(at(swapped, 0, i)));

    // A grounded wire with electric and magnetic sensors 30 m above it: the direct term enters
    // the electric field's sums.
    multireceiver wire = sounding(kTxGroundedLine, {{-100, 0}, {100, 0}},
                                  {receiver(kRxElectric, {{150, 40}, {151, 40}}),
                                   receiver(kRxHorizontal, {{150, 40}, {150, 41}})});
    wire.txheight = 5.0;
    wire.rxheight = 35.0;
    SoundingWork ww = workFor(wire, {1e-3, 1e-1});
    ASSERT_TRUE(engine.TEMForwardSounding(wire, ww, true, {100.0, 10.0}, {60.0}));
    for (const ReceiverWork &w : ww.receivers) {
        for (const complexM &v : w.resp)
            EXPECT_TRUE(std::isfinite(v.re) && std::isfinite(v.im) && (v.re != 0.0 || v.im != 0.0));
        for (const auto &block : w.dresp)
            for (const auto &row : block)
                for (const complexM &v : row)
                    EXPECT_TRUE(std::isfinite(v.re) && std::isfinite(v.im));
    }

    // A loop with an airborne coil above its plane, in the time domain, with derivatives.
    multireceiver loop = sounding(kTxLoop, polygonOfCircleArea(20.0, 16), {coil(0, 0, true)});
    loop.txheight = 5.0;
    loop.rxheight = 35.0;
    TEMEngine td(1);
    SoundingWork lw = workFor(loop, {1e-5, 1e-3});
    ASSERT_TRUE(td.TEMForwardSounding(loop, lw, true, {30.0, 300.0}, {50.0}));
    for (const complexM &v : lw.receivers[0].resp)
        EXPECT_TRUE(std::isfinite(v.re));
    for (const auto &block : lw.receivers[0].dresp)
        for (const auto &row : block)
            for (const complexM &v : row)
                EXPECT_TRUE(std::isfinite(v.re));
}

TEST(TEMForward, UncomputableReceiversAreRefused)
{
    struct Case {
        int txtype;
        ABCDMNOPrecords rx;
        const char *receiver;
        const char *says;
    };
    const Case cases[] = {
        {kTxElectricDipole, coil(50, 0), "Receiver 2", "electric dipole"},
        {kTxElectricDipole, receiver(kRxLoop, {{40, -5}, {50, -5}, {50, 5}, {40, 5}, {40, -5}}), "Receiver 2",
         "loop or coil"},
        {kTxHorizontalDipole, receiver(kRxElectric, {{50, 0}, {51, 0}}), "Receiver 2", "no electric field"},
        {kTxHorizontalDipole, receiver(kRxLine, {{50, 0}, {60, 0}}), "Receiver 2", "no electric field"},
        {7, coil(50, 0), "Receiver 1", "transmitter kind 7"},
        {kTxVerticalDipole, receiver(9, {{50, 0}, {51, 0}}), "Receiver 2", "receiver kind 9"},
    };
    TEMEngine engine(1);
    for (const Case &c : cases) {
        // The first receiver, a horizontal-field sensor, is computable with every known source.
        const multireceiver tx =
            sounding(c.txtype, {{0, 0}, {1, 0}}, {receiver(kRxHorizontal, {{20, 20}, {21, 20}}), c.rx});
        const auto supported = SoundingSupported(tx);
        ASSERT_FALSE(supported);
        EXPECT_NE(supported.error().message.find(c.receiver), std::string::npos) << supported.error().message;
        EXPECT_NE(supported.error().message.find(c.says), std::string::npos) << supported.error().message;
        SoundingWork work = workFor(tx, {1e-3});
        const auto run = engine.TEMForwardSounding(tx, work, false, {100.0}, {});
        ASSERT_FALSE(run);
        EXPECT_EQ(run.error().message, supported.error().message);
    }
    // Every kind the formulas cover is accepted.
    for (const int t : {kTxVerticalDipole, kTxGroundedLine, kTxLoop})
        for (int r = kRxElectric; r <= kRxHorizontal; ++r)
            EXPECT_TRUE(ReceiverComputable(t, r)) << t << " " << r;
    EXPECT_TRUE(ReceiverComputable(kTxElectricDipole, kRxHorizontal));
    EXPECT_TRUE(ReceiverComputable(kTxHorizontalDipole, kRxCoil));
}

TEST(TEMForward, BadModelsAreRefused)
{
    TEMEngine engine(1);
    const multireceiver tx = sounding(kTxVerticalDipole, {{0, 0}, {0, 0}}, {coil(50, 0)});
    struct Case {
        arofdoubleM rho, thick;
        double txheight;
        bool timedomain;
        arofdoubleM times;
    };
    const Case cases[] = {
        {{}, {}, 0.0, true, {1e-3}},
        {{100.0, 0.0}, {10.0}, 0.0, true, {1e-3}},
        {{100.0, -5.0}, {10.0}, 0.0, true, {1e-3}},
        {{100.0, NAN}, {10.0}, 0.0, true, {1e-3}},
        {{100.0, 10.0}, {}, 0.0, true, {1e-3}},
        {{100.0, 10.0}, {-1.0}, 0.0, true, {1e-3}},
        {{100.0}, {}, -3.0, true, {1e-3}},
        {{100.0}, {}, 0.0, false, {0.0}},
        {{100.0}, {}, 0.0, false, {-1e-3}},
    };
    for (const Case &c : cases) {
        multireceiver t = tx;
        t.txheight = c.txheight;
        engine.setTimeDomain(c.timedomain);
        SoundingWork work = workFor(t, c.times);
        EXPECT_FALSE(engine.TEMForwardSounding(t, work, false, c.rho, c.thick));
    }
}

// Everything a forward run gives, for comparing runs bit for bit.
struct Outputs {
    std::vector<double> values;
    void add(const SoundingWork &w)
    {
        for (const ReceiverWork &r : w.receivers) {
            for (const complexM &v : r.resp)
                values.insert(values.end(), {v.re, v.im});
            values.push_back(r.dc);
            for (const auto &block : r.dresp)
                for (const auto &row : block)
                    for (const complexM &v : row)
                        values.insert(values.end(), {v.re, v.im});
            for (const auto &d : r.ddc)
                values.insert(values.end(), d.begin(), d.end());
        }
    }
};

Outputs runAll(int threads)
{
    Outputs out;
    const arofdoubleM rho = {80.0, 8.0, 400.0, 30.0}, thick = {15.0, 40.0, 120.0};
    {
        TEMEngine engine(threads);
        EXPECT_EQ(engine.poolSize(), std::min(threads, 10));
        multireceiver loop = sounding(kTxLoop, polygonOfCircleArea(40.0, 24),
                                      {coil(0, 0, true), coil(10, 5, false),
                                       receiver(kRxElectric, {{60, 0}, {60.6, 0.8}}),
                                       receiver(kRxHorizontal, {{0, 70}, {0, 71}}, true)});
        loop.rxheight = 0.5;
        SoundingWork w = workFor(loop, logTimes(1e-5, 1e-2, 20));
        EXPECT_TRUE(engine.TEMForwardSounding(loop, w, true, rho, thick));
        out.add(w);
    }
    {
        TEMEngine engine(threads);
        engine.setTimeDomain(false);
        const multireceiver wire = sounding(kTxGroundedLine, {{-200, 0}, {200, 0}},
                                            {receiver(kRxLine, {{300, 100}, {400, 100}}), coil(0, 300),
                                             receiver(kRxHorizontal, {{50, 250}, {50, 251}})});
        SoundingWork w = workFor(wire, {1e-3, 1e-1, 10.0});
        EXPECT_TRUE(engine.TEMForwardSounding(wire, w, true, rho, thick));
        out.add(w);
    }
    return out;
}

TEST(TEMForward, PoolSizeDoesNotChangeABit)
{
    const Outputs one = runAll(1), four = runAll(4), ten = runAll(10);
    ASSERT_EQ(one.values.size(), four.values.size());
    ASSERT_EQ(one.values.size(), ten.values.size());
    EXPECT_EQ(std::memcmp(one.values.data(), four.values.data(), one.values.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(one.values.data(), ten.values.data(), one.values.size() * sizeof(double)), 0);
    // Not all zeros.
    EXPECT_GT(std::count_if(one.values.begin(), one.values.end(), [](double v) { return v != 0.0; }), 300);
}

// Derivatives of a whole forward run against five-point differences of the run itself.
void checkForwardDerivatives(TEMEngine &engine, const multireceiver &tx, const arofdoubleM &times,
                             const arofdoubleM &rho, const arofdoubleM &thick)
{
    SoundingWork work = workFor(tx, times);
    ASSERT_TRUE(engine.TEMForwardSounding(tx, work, true, rho, thick));
    const auto run = [&](const arofdoubleM &r, const arofdoubleM &h) {
        SoundingWork w = workFor(tx, times);
        EXPECT_TRUE(engine.TEMForwardSounding(tx, w, false, r, h));
        return w;
    };
    for (int kind = 0; kind < 2; ++kind) {
        const std::size_t count = kind == 0 ? rho.size() : thick.size();
        for (std::size_t k = 0; k < count; ++k) {
            arofdoubleM r = rho, h = thick;
            double &p = kind == 0 ? r[k] : h[k];
            const double p0 = p, step = 1e-3 * p0;
            std::vector<SoundingWork> runs;
            for (const double f : {-2.0, -1.0, 1.0, 2.0}) {
                p = p0 + f * step;
                runs.push_back(run(r, h));
            }
            for (std::size_t rx = 0; rx < tx.receivers.size(); ++rx) {
                double scale = 0.0;
                for (std::size_t i = 0; i < times.size(); ++i)
                    scale = std::max(scale, std::abs(at(work, rx, i)) / p0);
                for (std::size_t i = 0; i < times.size(); ++i) {
                    const cd fd = (-at(runs[3], rx, i) + 8.0 * at(runs[2], rx, i) - 8.0 * at(runs[1], rx, i) +
                                   at(runs[0], rx, i)) / (12.0 * step);
                    const complexM d = work.receivers[rx].dresp[static_cast<std::size_t>(kind)][k][i];
                    EXPECT_LE(std::abs(cd(d.re, d.im) - fd), 1e-6 * std::abs(fd) + 1e-9 * scale)
                        << (kind == 0 ? "rho " : "thickness ") << k << ", receiver " << rx << ", time " << i
                        << ": " << cd(d.re, d.im) << " vs " << fd;
                }
            }
        }
    }
}

TEST(TEMForward, TimeDomainDerivativesMatchDifferences)
{
    TEMEngine engine(1);
    timerecord box = InitTimeRecord();
    box.pulselen = 4e-3;
    box.rampoff = 2e-5;
    ABCDMNOPrecords b = coil(0, 0, false), db = coil(15, 0, true);
    b.pulses = db.pulses = {box};
    const multireceiver tx = sounding(kTxLoop, polygonOfCircleArea(50.0, 16),
                                      {b, db, receiver(kRxElectric, {{90, 0}, {90, 1}}, true)});
    checkForwardDerivatives(engine, tx, logTimes(3e-5, 3e-3, 8), {100.0, 10.0, 300.0}, {30.0, 80.0});
}

TEST(TEMForward, FrequencyDomainDerivativesMatchDifferences)
{
    TEMEngine engine(1);
    engine.setTimeDomain(false);
    const multireceiver tx = sounding(kTxGroundedLine, {{-100, 0}, {100, 0}},
                                      {receiver(kRxElectric, {{250, 50}, {251, 51}}),
                                       receiver(kRxLine, {{100, 200}, {180, 200}}), coil(0, 120),
                                       receiver(kRxHorizontal, {{150, 90}, {151, 90}})});
    checkForwardDerivatives(engine, tx, {1e-3, 1e-1, 10.0}, {100.0, 10.0, 300.0}, {30.0, 80.0});
    const multireceiver dipole = sounding(kTxVerticalDipole, {{0, 0}, {0, 0}},
                                          {coil(60, 0), receiver(kRxElectric, {{0, 80}, {1, 80}}),
                                           receiver(kRxHorizontal, {{70, 20}, {71, 21}})});
    checkForwardDerivatives(engine, dipole, {1e-3, 1e-1}, {100.0, 10.0, 300.0}, {30.0, 80.0});
}

TEST(HankelTransform, FoldedLoopFiltersSkipTheDistanceSums)
{
    TEMEngine engine(1);
    const arofcomplexM loop = polygonOfCircleArea(30.0, 12);
    for (const bool withElectric : {false, true}) {
        std::vector<ABCDMNOPrecords> rx = {coil(0, 0, true), coil(5, 5, false)};
        if (withElectric)
            rx.push_back(receiver(kRxElectric, {{60, 0}, {60, 1}}));
        const multireceiver tx = sounding(kTxLoop, loop, rx);
        SoundingWork work = workFor(tx, {1e-4});
        engine.PrepareSounding(tx, work);
        EXPECT_EQ(work.allloopfilter, !withElectric);
        EMSlots slots;
        std::vector<EMSlots> drho, dthick;
        engine.HankelTransform(true, tx, work, {{100.0, 0.0}, {10.0, 0.0}}, drho, dthick, slots, {40.0}, 1e4);
        double distanceSums = 0.0;
        for (int s = 0; s < 6; ++s)
            for (const complexM &v : slots[static_cast<std::size_t>(s)])
                distanceSums += std::hypot(v.re, v.im);
        EXPECT_EQ(distanceSums > 0.0, withElectric);
        ASSERT_EQ(drho.size(), 2u);
        ASSERT_EQ(dthick.size(), 1u);
        for (std::size_t r = 0; r < 2; ++r) {
            EXPECT_GT(std::hypot(slots[6][r].re, slots[6][r].im), 0.0);
            EXPECT_GT(std::hypot(dthick[0][6][r].re, dthick[0][6][r].im), 0.0);
            // The field is the folded filter's slot.
            const complexM f = engine.ReceiverField(tx, work, static_cast<int>(r), slots);
            EXPECT_EQ(f, slots[6][r]);
        }
    }
}

}  // namespace KESTRANE_UNITY_ID
