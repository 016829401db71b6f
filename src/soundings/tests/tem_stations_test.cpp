#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "soundings/tem_stations.h"
#include "tem_test_support.h"

using namespace kestrane;
using namespace kestrane::temtest;

namespace KESTRANE_UNITY_ID {

// A vertical magnetic dipole with coils at 40, 80 and 120 m.
multireceiver dipoleSounding(int mode, bool dbdt)
{
    timerecord step = InitTimeRecord();
    step.wavekind = kWaveStep;
    std::vector<ABCDMNOPrecords> rx;
    for (const double x : {40.0, 80.0, 120.0}) {
        ABCDMNOPrecords r = coil(x, 0.0, dbdt);
        r.pulses = {step};
        rx.push_back(r);
    }
    multireceiver tx = sounding(kTxVerticalDipole, {{0, 0}, {0, 0}}, rx);
    tx.mode = mode;
    return tx;
}

// One station at x with observed data present at every time (amplitudes only in the frequency
// domain).
StationData station(double x, const multireceiver &tx, int times, bool timedomain)
{
    StationData s;
    s.x = x;
    s.tx = tx;
    ResizeSoundingData(s, DataRowCount(tx), times);
    for (auto &row : s.dobs[1])
        row.assign(times, 1.0);
    if (!timedomain)
        for (auto &row : s.dobs[0])
            row.assign(times, 1.0);
    return s;
}

// Three layers across x 0 … 1000: resistivities per layer, boundaries flat at the given depths.
alayers threeLayers(const arofdoubleM &rho, double z1, double z2)
{
    alayers l(3);
    for (std::size_t i = 0; i < 3; ++i) {
        l[i].nodecount = 1;
        l[i].params[kResistivityKind] = {rho[i]};
    }
    l[0].boundary = {{0, 0}, {1000, 0}};
    l[1].boundary = {{0, z1}, {1000, z1}};
    l[2].boundary = {{0, z2}, {1000, z2}};
    return l;
}

struct JacobianCase {
    const char *name;
    bool timedomain;
    int mode;
    bool dbdt;
};

class TEMJacobianVsDifferences : public ::testing::TestWithParam<JacobianCase> {};

// The analytic Jacobian against central differences of the station forward: relative step 1e-4,
// agreement within 1e-3 of the largest derivative of the datum.
TEST_P(TEMJacobianVsDifferences, MatchesCentralDifferences)
{
    const JacobianCase c = GetParam();
    TEMEngine engine(1);
    engine.setTimeDomain(c.timedomain);
    ProfileData data;
    data.times = c.timedomain ? logTimes(2e-5, 2e-3, 6) : arofdoubleM{1e-1, 1e-2, 1e-3, 2e-4};
    const int nt = static_cast<int>(data.times.size());
    data.stations.push_back(station(500.0, dipoleSounding(c.mode, c.dbdt), nt, c.timedomain));
    TEMStations tem(engine, data);
    tem.relief = {{0, 0}, {1000, 0}};
    tem.emlayers = threeLayers({100.0, 10.0, 300.0}, 30.0, 80.0);
    tem.TEMStationSetup();
    tem.TEMStationModels();
    StationData &s = data.stations[0];
    ASSERT_EQ(s.rho.size(), 3u);
    ASSERT_EQ(s.thick.size(), 2u);
    EXPECT_DOUBLE_EQ(s.thick[0], 30.0);
    EXPECT_DOUBLE_EQ(s.thick[1], 50.0);

    auto jac = tem.TEMJacobian(0);
    ASSERT_TRUE(jac) << jac.error().message;
    // The Jacobian is in volts; the forward in microvolts.
    const double unit = c.timedomain ? 1e6 : 1.0;

    // The forward's values in the Jacobian's column order.
    const auto values = [&]() {
        EXPECT_TRUE(tem.TEMStationForward(s));
        arofdoubleM v;
        if (c.timedomain) {
            for (const auto &row : s.dcalc[1])
                v.insert(v.end(), row.begin(), row.end());
        } else {
            for (std::size_t g = 0; g < s.dcalc[0].size(); ++g) {
                v.insert(v.end(), s.dcalc[0][g].begin(), s.dcalc[0][g].end());
                v.insert(v.end(), s.dcalc[1][g].begin(), s.dcalc[1][g].end());
            }
        }
        return v;
    };
    ASSERT_EQ(values().size(), jac->drho[0].size());

    const auto check = [&](arofdoubleM &params, const ararofdoubleM &block, const char *kind) {
        for (std::size_t k = 0; k < params.size(); ++k) {
            const double p = params[k], h = 1e-4 * p;
            params[k] = p + h;
            const arofdoubleM up = values();
            params[k] = p - h;
            const arofdoubleM down = values();
            params[k] = p;
            double largest = 0.0;
            for (std::size_t col = 0; col < up.size(); ++col)
                largest = std::max(largest, std::fabs(block[k][col] * unit));
            ASSERT_GT(largest, 0.0) << kind << k;
            for (std::size_t col = 0; col < up.size(); ++col) {
                const double fd = (up[col] - down[col]) / (2.0 * h);
                const double an = block[k][col] * unit;
                EXPECT_NEAR(an, fd, 1e-3 * std::max(std::fabs(fd), largest * 1e-2))
                    << kind << " " << k << " column " << col;
            }
        }
    };
    check(s.rho, jac->drho, "rho");
    check(s.thick, jac->dthick, "thick");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TEMJacobianVsDifferences,
    ::testing::Values(JacobianCase{"td0", true, 0, true}, JacobianCase{"td0b", true, 0, false},
                      JacobianCase{"td1", true, 1, true}, JacobianCase{"td2", true, 2, true},
                      JacobianCase{"td3", true, 3, true}, JacobianCase{"td4", true, 4, false},
                      JacobianCase{"td6", true, 6, true}, JacobianCase{"fd0", false, 0, false},
                      JacobianCase{"fd7", false, 7, false}),
    [](const ::testing::TestParamInfo<JacobianCase> &i) { return std::string(i.param.name); });

// Three layers of one resistivity give the half-space's response, and the mode-0 data are the
// receivers' responses in microvolts.
TEST(TEMStations, EqualLayersGiveTheHalfSpace)
{
    TEMEngine engine(1);
    ProfileData data;
    data.times = logTimes(1e-5, 1e-3, 5);
    const multireceiver tx = dipoleSounding(0, true);
    data.stations.push_back(station(200.0, tx, 5, true));
    TEMStations tem(engine, data);
    tem.relief = {{0, 0}, {1000, 0}};
    tem.emlayers = threeLayers({50.0, 50.0, 50.0}, 20.0, 60.0);
    tem.TEMStationModels();
    ASSERT_TRUE(tem.TEMForwardAll());

    SoundingWork work = workFor(tx, data.times);
    ASSERT_TRUE(engine.TEMForwardSounding(tx, work, false, {50.0}, {}));
    const StationData &s = data.stations[0];
    ASSERT_TRUE(s.computed);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t t = 0; t < 5; ++t)
            EXPECT_NEAR(s.dcalc[1][r][t], work.receivers[r].resp[t].re * 1e6, 1e-6 * std::fabs(s.dcalc[1][r][t]));
    EXPECT_EQ(s.dlast, s.dcalc);
}

// Station models follow the layers: log-linear resistivity between the nodes, thicknesses from
// the relief and the boundaries; crossing boundaries give 0 and a warning.
TEST(TEMStations, StationModelsAndCrossingBoundaries)
{
    TEMEngine engine(1);
    ProfileData data;
    data.times = {1e-4};
    data.stations.push_back(station(250.0, dipoleSounding(0, true), 1, true));
    data.stations.push_back(station(900.0, dipoleSounding(0, true), 1, true));
    TEMStations tem(engine, data);
    tem.relief = {{0, 5}, {1000, 15}};
    alayers l(3);
    l[0].params[kResistivityKind] = {10.0, 1000.0}; // nodes at 0 and 1000
    l[1].params[kResistivityKind] = {20.0};
    l[2].params[kResistivityKind] = {30.0};
    l[1].boundary = {{0, 40}, {500, 40}, {1000, 40}};
    l[2].boundary = {{0, 100}, {1000, 20}};
    tem.emlayers = l;
    tem.TEMStationModels();
    const StationData &a = data.stations[0];
    EXPECT_NEAR(a.rho[0], std::sqrt(std::sqrt(10.0 * 10.0 * 10.0 * 1000.0)), 1e-9); // 10^(1 + 2·0.25)
    EXPECT_DOUBLE_EQ(a.rho[1], 20.0);
    EXPECT_NEAR(a.thick[0], 40.0 - 7.5, 1e-12);
    EXPECT_NEAR(a.thick[1], 80.0 - 40.0, 1e-12);
    const StationData &b = data.stations[1];
    EXPECT_EQ(b.thick[1], 0.0); // boundary 2 at 28 lies above boundary 1 at 40
    const auto warnings = tem.takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("cross"), std::string::npos);
    EXPECT_TRUE(tem.takeWarnings().empty());
}

// Offsets, bracketing nodes and weights; coincident boundary nodes give (1, 0), stations beyond
// the ends take the end interval.
TEST(TEMStations, SetupOffsetsNodesAndWeights)
{
    TEMEngine engine(1);
    ProfileData data;
    for (const double x : {250.0, 600.0, 1000.0, 1200.0}) {
        StationData s;
        s.x = x;
        data.stations.push_back(s);
    }
    TEMStations tem(engine, data);
    alayers l(3);
    l[0].params[kResistivityKind] = {1, 1, 1};    // nodes at 0, 500, 1000
    l[1].params[kResistivityKind] = {1};
    l[2].params[kResistivityKind] = {1, 1};       // nodes at 0, 1000
    l[1].boundary = {{0, 10}, {500, 10}, {1000, 10}, {1000, 10}};
    l[2].boundary = {{0, 20}, {1000, 20}};
    tem.emlayers = l;
    tem.TEMStationSetup();
    EXPECT_EQ(tem.temrhooffset, (arofintM{0, 3, 4}));
    EXPECT_EQ(tem.temdepthoffset, (arofintM{6, 10}));

    const StationData &s0 = data.stations[0];
    EXPECT_EQ(s0.node1, 0);
    EXPECT_EQ(s0.node2, 1);
    EXPECT_DOUBLE_EQ(s0.wnode1, 0.5);
    EXPECT_DOUBLE_EQ(s0.wnode2, 0.5);
    EXPECT_EQ(s0.layernodes[0].x, 0);
    EXPECT_EQ(s0.layernodes[0].y, 1);
    EXPECT_EQ(s0.layernodes[1].x, 0);
    EXPECT_EQ(s0.layernodes[1].y, 0);
    EXPECT_DOUBLE_EQ(s0.layerweights[1].re, 1.0);
    EXPECT_DOUBLE_EQ(s0.layerweights[1].im, 0.0);
    EXPECT_DOUBLE_EQ(s0.layerweights[2].re, 0.75);
    EXPECT_DOUBLE_EQ(s0.layerweights[2].im, 0.25);
    const StationData &s1 = data.stations[1];
    EXPECT_EQ(s1.node1, 1);
    EXPECT_NEAR(s1.wnode1, 0.8, 1e-12);
    EXPECT_NEAR(s1.wnode2, 0.2, 1e-12);
    // At x = 1000 the first bracketing pair is (1, 2); the coincident pair is never divided by.
    const StationData &s2 = data.stations[2];
    EXPECT_EQ(s2.node1, 1);
    EXPECT_DOUBLE_EQ(s2.wnode2, 1.0);
    const StationData &s3 = data.stations[3];
    EXPECT_TRUE(std::isfinite(s3.wnode1) && std::isfinite(s3.wnode2));
    EXPECT_DOUBLE_EQ(s3.wnode1 + s3.wnode2, 1.0);
}

// Rows over the signals of all stations; missing values get −1 and no row.
TEST(TEMStations, DataIndexSkipsMissingValues)
{
    for (const bool td : {true, false}) {
        TEMEngine engine(1);
        engine.setTimeDomain(td);
        ProfileData data;
        data.times = {1e-4, 2e-4, 3e-4};
        data.stations.push_back(station(0, dipoleSounding(0, true), 3, td));
        data.stations.push_back(station(10, dipoleSounding(1, true), 3, td));
        data.stations[0].dobs[1][1][2] = kMissing;
        data.stations[1].dobs[1][0][0] = kMissing;
        if (!td)
            data.stations[0].dobs[0][2][1] = kMissing;
        TEMStations tem(engine, data);
        tem.TEMDataIndex();
        const int signals = 9 - 1 + 3 - 1;
        EXPECT_EQ(tem.temdatacount, td ? signals : signals + 8 + 3) << td;
        const auto &i0 = data.stations[0].dindex;
        EXPECT_EQ(i0[1][0], (arofintM{0, 1, 2}));
        EXPECT_EQ(i0[1][1], (arofintM{3, 4, -1}));
        EXPECT_EQ(data.stations[1].dindex[1][0], (arofintM{-1, 8, 9}));
        if (td) {
            EXPECT_EQ(i0[0][0], (arofintM{-1, -1, -1}));
        } else {
            // The amplitudes follow all phases.
            EXPECT_EQ(i0[0][0][0], signals);
            EXPECT_EQ(i0[0][2][1], -1);
        }
    }
}

// Stations outside the second layer's boundary range go; the rest keep their order. Without
// layers the relief's range counts.
TEST(TEMStations, ClipKeepsOrder)
{
    TEMEngine engine(1);
    ProfileData data;
    for (const double x : {-5.0, 30.0, 10.0, 100.0, 101.0, 0.0}) {
        StationData s;
        s.x = x;
        s.name = std::to_string(static_cast<int>(x));
        data.stations.push_back(s);
    }
    ProfileData copy = data;
    TEMStations tem(engine, data);
    tem.emlayers = threeLayers({1, 1, 1}, 10, 20);
    tem.emlayers[1].boundary = {{0, 10}, {100, 10}};
    tem.ClipStationsToModel();
    std::vector<std::string> names;
    for (const StationData &s : data.stations)
        names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"30", "10", "100", "0"}));

    TEMStations bare(engine, copy);
    bare.relief = {{-10, 0}, {50, 0}};
    bare.ClipStationsToModel();
    EXPECT_EQ(copy.stations.size(), 4u);
}

// A decay of one sign: the threshold doubles from smallest/5 until the sum of the pseudo-log
// steps falls under 95 % of its first value; data without a same-sign pair keep the threshold.
TEST(TEMStations, SignedLogThreshold)
{
    TEMEngine engine(1);
    ProfileData data;
    data.times = {1, 2, 3, 4, 5};
    StationData s = station(0, dipoleSounding(0, true), 5, true);
    s.dobs[1][0] = {1000.0, 100.0, 10.0, 1.0, 0.1};
    s.dobs[1][1] = {kMissing, kMissing, kMissing, kMissing, kMissing};
    s.dobs[1][2] = {-50.0, -5.0, -0.5, 1e-9, -0.05};
    data.stations.push_back(s);
    TEMStations tem(engine, data);
    tem.SignedLogThreshold();
    EXPECT_DOUBLE_EQ(tem.temlogthreshold, 0.16);

    ProfileData alternating;
    alternating.times = {1, 2, 3};
    StationData a = station(0, dipoleSounding(0, true), 3, true);
    for (auto &row : a.dobs[1])
        row = {1.0, -1.0, 1.0};
    alternating.stations.push_back(a);
    TEMStations alt(engine, alternating);
    alt.temlogthreshold = 7.0;
    alt.SignedLogThreshold();
    EXPECT_EQ(alt.temlogthreshold, 7.0);

    engine.setTimeDomain(false);
    tem.temlogthreshold = 3.0;
    tem.SignedLogThreshold();
    EXPECT_EQ(tem.temlogthreshold, 3.0);
}

// A station whose model was never taken keeps its computed data; modes the layered inversion
// cannot compute are refused.
TEST(TEMStations, SkippedStationsAndRefusedModes)
{
    TEMEngine engine(1);
    ProfileData data;
    data.times = {1e-4, 1e-3};
    StationData s = station(0, dipoleSounding(0, true), 2, true);
    s.dcalc[1][0] = {5.0, 6.0};
    data.stations.push_back(s);
    TEMStations tem(engine, data);
    ASSERT_TRUE(tem.TEMForwardAll());
    EXPECT_EQ(data.stations[0].dcalc[1][0], (arofdoubleM{5.0, 6.0}));
    EXPECT_FALSE(data.stations[0].computed);

    engine.setTimeDomain(false);
    for (const int mode : {5, 9}) {
        data.stations[0].tx.mode = mode;
        data.stations[0].rho = {100.0};
        data.stations[0].thick = {};
        const auto r = tem.TEMStationForward(data.stations[0]);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().message.find(std::to_string(mode)), std::string::npos);
        EXPECT_FALSE(tem.TEMJacobian(0));
    }
    EXPECT_FALSE(tem.TEMJacobian(3));
}

// Mode 2 with a zero response of receiver 1: the forward divides by 1e-15, the derivative is 0
// and its columns are flagged.
TEST(TEMStations, RatioOverZeroIsFlagged)
{
    TEMEngine engine(1);
    ProfileData data;
    data.times = {1e-4, 1e-3};
    multireceiver tx = dipoleSounding(kModeRatio, true);
    tx.receivers[1].scale = 0.0;
    data.stations.push_back(station(0, tx, 2, true));
    TEMStations tem(engine, data);
    data.stations[0].rho = {100.0, 10.0};
    data.stations[0].thick = {20.0};
    ASSERT_TRUE(tem.TEMStationForward(data.stations[0]));
    const double a = data.stations[0].dcalc[1][0][0];
    EXPECT_TRUE(std::isfinite(a));
    EXPECT_GT(std::fabs(a), 1e6);
    auto jac = tem.TEMJacobian(0);
    ASSERT_TRUE(jac);
    for (std::size_t col = 0; col < 2; ++col) {
        EXPECT_TRUE(jac->flagged[col]);
        EXPECT_EQ(jac->drho[0][col], 0.0);
        EXPECT_EQ(jac->dthick[0][col], 0.0);
    }
}

// The frequency-domain mode 7's free-space field belongs to each station's geometry: two
// stations with different offsets in one run give each its own normalised field.
TEST(TEMStations, FreeSpaceFieldPerStation)
{
    TEMEngine engine(1);
    engine.setTimeDomain(false);
    ProfileData data;
    data.times = {1e-2, 1e-3};
    multireceiver near = dipoleSounding(7, false), far = near;
    far.receivers[0].rxpoints = {{300, 0}, {300, 0}};
    data.stations.push_back(station(0, near, 2, false));
    data.stations.push_back(station(0, far, 2, false));
    data.stations[1].dobs[0][0][1] = kMissing; // the amplitudes are left as they were
    const auto observed = data.stations[1].dobs;
    TEMStations tem(engine, data);
    for (StationData &s : data.stations) {
        s.rho = {100.0};
        s.thick = {};
    }
    ASSERT_TRUE(tem.TEMForwardAll());
    EXPECT_EQ(data.stations[1].dobs, observed);

    // The far station alone, with a fresh state, gives the same numbers.
    ProfileData alone;
    alone.times = data.times;
    alone.stations.push_back(data.stations[1]);
    TEMStations single(engine, alone);
    ASSERT_TRUE(single.TEMForwardAll());
    EXPECT_EQ(alone.stations[0].dcalc, data.stations[1].dcalc);
    EXPECT_NE(data.stations[0].dcalc[0][0][0], data.stations[1].dcalc[0][0][0]);
    // Far from the source the secondary field dominates: |F/F0 − 1| is not small.
    EXPECT_GT(data.stations[1].dcalc[0][0][0], 0.0);
}

}  // namespace KESTRANE_UNITY_ID
