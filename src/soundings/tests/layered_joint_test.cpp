// The layered joint inversion: the bounded transform's identities, the parameter list and data
// vector in the inversion's order and with its weights, every Jacobian column against central differences of
// the computed data (gravity, magnetics, MT, VES, and SRT and TEM doubles with known linear
// responses), the iteration's smoothing-factor search, references, stop, and the recovery of a
// known model.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "../station_nodes.h"
#include "forward_test_util.h"
#include "layered_test_support.h"
#include "numerics/interpolation.h"
#include "soundings/layered_gravmag.h"
#include "soundings/layered_joint.h"
#include "soundings/layered_model.h"
#include "soundings/layered_travel_times.h"
#include "soundings/mt_engine.h"
#include "soundings/sounding_files.h"
#include "soundings/srt_file.h"
#include "soundings/tem_files.h"
#include "soundings/tem_stations.h"
#include "soundings/ves_engine.h"
#include "tem_test_support.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

using fixture::steps;

// ln(time) of every pick linear in the boundary values (of the model's mode) and the slownesses.
class LinearTimes final : public JointTravelTimes
{
public:
    struct Pick {
        double t0 = 0, distance = 0, observed = 0;
        // Times() walks as many entries as the model has boundary values and slownesses, so each
        // list must be at least that long.
        std::vector<double> cb, cs; // per boundary node, per slowness node
    };
    std::vector<Pick> picks;
    // Indexed by vector and then by pick, with the boundary vectors before the slowness vectors.
    // derivative() hands out pointers into these rows, which the next run with derivatives
    // replaces.
    std::vector<std::vector<float>> derivs;
    arofdoubleM computed;

    void SetModel(const alayers &layers, const arofcomplexM &relief, bool thicknessMode) override
    {
        m_bv.clear();
        m_s.clear();
        // Starting at 1 leaves out the relief, which is not a parameter.
        for (std::size_t k = 1; k < layers.size(); ++k)
            for (std::size_t j = 0; j < layers[k].boundary.size(); ++j) {
                const complexM b = layers[k].boundary[j];
                // A boundary value is a thickness or a depth below the relief. At the scene's node
                // 1 the boundaries lie at 87 and 234 m: thickness mode stores 87 and 234 - 87 =
                // 147, depth mode 87 and 234.
                const double above = k == 1 || !thicknessMode ? InterpPoints(relief, b.re)
                                                              : layers[k - 1].boundary[j].im;
                m_bv.push_back(b.im - above);
            }
        for (const layer &l : layers)
            for (double v : l.params[kLayerVelocity])
                m_s.push_back(1.0 / v);
    }
    int pickCount() const override { return static_cast<int>(picks.size()); }
    double observedTime(int p) const override { return picks[std::size_t(p)].observed; }
    double distance(int p) const override { return picks[std::size_t(p)].distance; }
    double computedTime(int p) const override { return computed[std::size_t(p)]; }
    Expected<bool> Times(bool, bool withDerivs, Progress &) override
    {
        computed.assign(picks.size(), 0.0);
        for (std::size_t p = 0; p < picks.size(); ++p) {
            double e = picks[p].t0;
            for (std::size_t i = 0; i < m_bv.size(); ++i)
                e += picks[p].cb[i] * m_bv[i];
            for (std::size_t i = 0; i < m_s.size(); ++i)
                e += picks[p].cs[i] * m_s[i];
            // Taking the exponential at the end makes ln(time) exactly linear in the model, so its
            // derivatives are the coefficients themselves, whatever the model. An error in a joint
            // column then comes from the chain rule around this double.
            computed[p] = std::exp(e);
        }
        if (withDerivs) {
            // The table is rebuilt to the current model's size on each run that asks for
            // derivatives, which is why SizeDerivatives() has nothing to do.
            derivs.assign(m_bv.size() + m_s.size(), std::vector<float>(picks.size(), 0.0f));
            for (std::size_t p = 0; p < picks.size(); ++p) {
                for (std::size_t i = 0; i < m_bv.size(); ++i)
                    derivs[i][p] = static_cast<float>(picks[p].cb[i]);
                for (std::size_t i = 0; i < m_s.size(); ++i)
                    derivs[m_bv.size() + i][p] = static_cast<float>(picks[p].cs[i]);
            }
        }
        return true;
    }
    void SizeDerivatives() override { }
    // Both counts come from the last SetModel() call and are 0 before it.
    int boundaryVectors() const override { return static_cast<int>(m_bv.size()); }
    int slownessVectors() const override { return static_cast<int>(m_s.size()); }
    const float *derivative(int v) const override
    {
        // Until a run with derivatives has filled the table, and for an index beyond its end, the
        // answer is a null pointer.
        return std::size_t(v) < derivs.size() ? derivs[std::size_t(v)].data() : nullptr;
    }

private:
    std::vector<double> m_bv, m_s;
};

// Data linear in the station's layer resistivities and thicknesses: in the time domain microvolts
// with the Jacobian in volts; in the frequency domain amplitudes and phases (the second set at
// half the slopes), numbered second set first as the engine does.
class LinearTem final : public JointTEM
{
public:
    ProfileData pd;
    // Outer index by layer or by boundary between layers, inner index by time. Their lengths must
    // match the station's resistivities and thicknesses, because TEMForwardAll() takes its loop
    // limits from those.
    std::vector<std::vector<double>> a, b; // [layer][time], [boundary][time] per microvolt
    // Shifts some computed values below zero, so the signed logarithm is exercised on both sides.
    // At x = 0 of the scene's model the sum for the second time is 33, which gives -7.
    double offset = -40.0;
    bool td = true;
    double jacobianSign = 1.0; // -1: the Jacobian points uphill

    void SetModel(const alayers &layers, const arofcomplexM &relief) override
    {
        // Copies are kept because TEMForwardAll() runs later. The brackets and weights of the
        // stations' neighbouring nodes are refreshed here as well, since they depend on the
        // layers.
        m_layers = layers;
        m_relief = relief;
        for (StationData &s : pd.stations)
            stationnodes::layerBracketsAt(layers, s.x, s.node1, s.node2, s.wnode1, s.wnode2,
                                          s.layernodes, s.layerweights);
    }
    void TEMDataIndex() override
    {
        // One running row number covers both sets. The second set is numbered first through all
        // stations, so the joint inversion has to sort the rows itself in the frequency domain.
        // Missing readings keep -1.
        int row = 0;
        for (StationData &s : pd.stations) {
            s.dindex[0] = {arofintM(pd.times.size(), -1)};
            s.dindex[1] = {arofintM(pd.times.size(), -1)};
            for (std::size_t t = 0; t < pd.times.size(); ++t)
                if (!isMissing(s.dobs[1][0][t]))
                    s.dindex[1][0][t] = row++;
        }
        if (!td)
            for (StationData &s : pd.stations)
                for (std::size_t t = 0; t < pd.times.size(); ++t)
                    if (!isMissing(s.dobs[0][0][t]))
                        s.dindex[0][0][t] = row++;
    }
    void SignedLogThreshold() override { }
    Expected<void> TEMForwardAll() override
    {
        for (StationData &s : pd.stations) {
            stationnodes::layerModelAt(m_layers, m_relief, s.x, s.rho, s.thick);
            s.dcalc[0] = {arofdoubleM(pd.times.size(), 0.0)};
            s.dcalc[1] = {arofdoubleM(pd.times.size(), 0.0)};
            for (std::size_t t = 0; t < pd.times.size(); ++t) {
                double v = 0.0;
                for (std::size_t L = 0; L < s.rho.size(); ++L)
                    v += a[L][t] * s.rho[L];
                for (std::size_t r = 0; r < s.thick.size(); ++r)
                    v += b[r][t] * s.thick[r];
                // The slopes must stay in step with TEMJacobian(): full for the time domain and
                // for the first set, half for the second set in the frequency domain.
                s.dcalc[1][0][t] = td ? offset + v : offset + 0.5 * v;
                s.dcalc[0][0][t] = 300.0 + v;
            }
        }
        return {};
    }
    Expected<TEMJacobianResult> TEMJacobian(int) override
    {
        TEMJacobianResult r;
        const std::size_t n = pd.times.size();
        // One row per layer or boundary. In the frequency domain a row has 2n columns, the first
        // set's times and then the second's.
        r.drho.assign(a.size(), arofdoubleM(td ? n : 2 * n, 0.0));
        r.dthick.assign(b.size(), arofdoubleM(td ? n : 2 * n, 0.0));
        const auto fill = [&](const std::vector<std::vector<double>> &slopes, ararofdoubleM &rows) {
            for (std::size_t L = 0; L < slopes.size(); ++L)
                for (std::size_t t = 0; t < n; ++t) {
                    if (td) {
                        // The data are in microvolts and the Jacobian in volts, so a slope of 0.4
                        // is handed over as 4e-7. The caller has to undo this factor before the
                        // columns can match the differences.
                        rows[L][t] = jacobianSign * slopes[L][t] / 1e6;
                    } else {
                        rows[L][t] = jacobianSign * slopes[L][t];
                        rows[L][n + t] = jacobianSign * 0.5 * slopes[L][t];
                    }
                }
        };
        fill(a, r.drho);
        fill(b, r.dthick);
        return r;
    }
    ProfileData &data() override { return pd; }
    bool timeDomain() const override { return td; }
    // Threshold of the signed logarithm. JointData.WeightsKindsAndLeftOutData uses the same 2.0
    // for its expected value.
    double threshold() const override { return 2.0; }

private:
    alayers m_layers;
    arofcomplexM m_relief;
};

constexpr int kNodes = 4; // boundary nodes

struct Scene {
    MeshModel mesh;
    LayeredModel model;
    survey s;
    starr vesStations;
    tmstations mtStations;
    VESEngine ves;
    MTStations mt;
    LinearTimes times;
    LinearTem tem;
    // Declared last, so the model it refers to and the engines it is pointed at are built before
    // it and destroyed after it.
    LayeredJoint joint {model};

    explicit Scene(bool thickness, int paramNodes = 3, int stations = 3)
    {
        mesh.SetMesh(steps(0, 1000, 100), steps(0, 600, 50), {}, 0.0);
        mesh.layers.clear();
        model.mesh = &mesh;
        model.ThicknessMode = thickness;
        const double tops[] = {0, 80, 220};
        const double dens[] = {0.1, 0.25, 0.4};
        const double kappa[] = {5, 20, 40};
        const double vel[] = {0.8, 1.6, 2.5};
        const double res[] = {100, 10, 300};
        model.layers.assign(3, layer {});
        for (int i = 0; i < 3; ++i) {
            layer &l = model.layers[std::size_t(i)];
            // Boundaries slope to the right: 80, 87, 94 and 101 m for the first, 220, 234, 248 and
            // 262 m for the second. Depths and thicknesses thus differ from node to node, and a
            // mix-up of nodes shows.
            for (int j = 0; j < kNodes; ++j)
                l.boundary.push_back(
                    {1000.0 * j / (kNodes - 1), i == 0 ? 0.0 : tops[i] + 7.0 * j * i});
            l.boundaryfixed.assign(kNodes, false);
            l.nodecount = paramNodes;
            for (int j = 0; j < paramNodes; ++j) {
                // Values rise by a tenth of the first one per node, so layer 0 has resistivities
                // 100, 110 and 120. With a single node the layer is uniform.
                const double f = 1.0 + 0.1 * j;
                l.params[0].push_back(dens[i] * f);
                l.params[1].push_back(kappa[i] * f);
                l.params[kLayerVelocity].push_back(vel[i] * f);
                l.params[kLayerResistivity].push_back(res[i] * f);
            }
            for (int k = 0; k < kLayerParamKinds; ++k)
                l.paramfixed[std::size_t(k)].assign(std::size_t(paramNodes), false);
            // These ranges must enclose the starting values, also after the tests have multiplied
            // them by 1.3 or 1.5, because the bounded scale is built on them.
            l.paramlimits[0] = {-2.0, 2.0};
            l.paramlimits[1] = {-500.0, 500.0};
            l.paramlimits[kLayerVelocity] = {0.1, 6.0};
            l.paramlimits[kLayerResistivity] = {1.0, 10000.0};
            l.thicknesslimits = {1.0, 2000.0};
        }
        // Two copies of the layers matter. A full JointInversion() starts from the mesh's copy and
        // leaves its result there, while direct calls such as BuildParameters() read the model's
        // copy. Tests that alter one have to choose the right one.
        mesh.layers = model.layers;

        std::vector<obs> points;
        for (double x = 0; x <= 1000; x += 50)
            points.push_back(fixture::point(x, 1.0 + 0.001 * x, 30.0 - 0.01 * x));
        s = fixture::lineSurvey(kGravity, points, fixture::magneticSettings());
        joint.data = &s;

        for (int i = 0; i < stations; ++i) {
            // Three stations come out at 113, 513 and 913 m, off the boundary nodes and off the
            // parameter nodes. The maximum keeps a single station from dividing by zero.
            const double x = 100.0 + 800.0 * i / std::max(1, stations - 1) + 13.0;
            statp st;
            st.position = x;
            st.name = "V" + std::to_string(i);
            for (double ab2 : {3.0, 10.0, 30.0, 100.0, 300.0, 1000.0})
                st.readings.push_back(SymmetricReading(ab2, ab2 / 10.0, 50.0));
            vesStations.push_back(st);
            tmstation m;
            m.position = x + 20.0;
            m.name = "M" + std::to_string(i);
            m.periods = {0.001, 0.01, 0.1, 1.0, 10.0};
            m.rhoobs.assign(5, 40.0);
            m.phaseobs.assign(5, 45.0);
            mtStations.push_back(m);
        }
        // The engine works on the scene's own list, so computed values and data rows appear in
        // vesStations. The geometry and preparation calls follow once the list is complete.
        ves.setStations(&vesStations);
        ves.VESReadingGeometry();
        ves.VESPrepareAll();
        mt.setStations(&mtStations);
        joint.ves = &ves;
        joint.mt = &mt;

        // Three shots of four receivers; one receiver at its shot.
        const int B = 2 * kNodes, S = 9;
        // Eight boundary coefficients serve two boundaries of four nodes, and nine slowness
        // coefficients three layers of three parameter nodes. A scene with more parameter nodes
        // would read past the nine, so it must not use these travel times.
        for (int p = 0; p < 12; ++p) {
            LinearTimes::Pick k;
            k.t0 = -1.0 + 0.05 * p;
            // Pick 5 has no distance, hence no apparent slowness. It is there to be left out of
            // the data vector, which leaves 11 of the 12.
            k.distance = p == 5 ? 0.0 : 50.0 + 20.0 * p;
            k.observed = 0.2 + 0.01 * p;
            // The patterns repeat with different periods and have no zero, so each parameter
            // influences each pick and neighbouring columns differ.
            for (int i = 0; i < B; ++i)
                k.cb.push_back(0.0004 * ((p + i) % 5) + 0.0001);
            for (int i = 0; i < S; ++i)
                k.cs.push_back(0.05 * ((p * 3 + i) % 4) + 0.02);
            times.picks.push_back(k);
        }
        joint.srt = &times;

        tem.pd.times = {1e-4, 3e-4, 1e-3, 3e-3};
        for (double x : {150.0, 480.0, 870.0}) {
            StationData st;
            st.x = x;
            ResizeSoundingData(st, 1, 4);
            // The second set contains a negative value for the signed logarithm. The first set,
            // which counts in the frequency domain only, has a gap, so a station gives 4 data in
            // one domain and 3 + 4 = 7 in the other.
            st.dobs[1] = {{120.0, -30.0, 8.0, 2.0}};
            st.dobs[0] = {{400.0, 350.0, kMissing, 310.0}};
            tem.pd.stations.push_back(st);
        }
        // One row for each of the three layers and, below, one for each of the two boundaries,
        // with a column per time.
        tem.a = {{0.4, 0.2, -0.1, 0.01}, {1.5, -0.8, 0.5, 0.2}, {0.02, 0.1, 0.05, 0.03}};
        tem.b = {{0.3, -0.2, 0.1, 0.05}, {-0.1, 0.05, 0.2, 0.01}};
        joint.tem = &tem;
    }

    void prepare(const JointFlags &flags)
    {
        // The scales enter the data and the parameters of gravity and magnetics, so they are found
        // before either list is built. The computed values need the rows and the applied model,
        // and the columns need the number of parameters and data, so they come last.
        if (flags[kJointGravity] || flags[kJointMagnetics]) {
            ASSERT_TRUE(joint.ScaleGravMag());
        }
        ASSERT_TRUE(joint.BuildDataVector(flags));
        joint.BuildParameters(flags);
        joint.ApplyParameters();
        ASSERT_TRUE(joint.UpdateComputed(flags));
        joint.AllocateColumns();
    }
};

constexpr JointFlags kNone {};
JointFlags only(std::initializer_list<int> methods)
{
    JointFlags f {};
    for (int m : methods)
        f[std::size_t(m)] = true;
    return f;
}

// --- the bounded transform ---------------------------------------------------------------

TEST(JointBoundedTransform, EndsIdentityAndDerivative)
{
    struct Case {
        bool log;
        double lo, hi;
    };
    // The first range is linear; the second is given by its logarithms, as Init() takes the limits
    // on the scale that its flag names. Note the order of the arguments: upper limit before lower.
    for (const Case c : {Case {false, -2.0, 3.0}, Case {true, std::log(2.0), std::log(5000.0)}}) {
        JointBoundedTransform t;
        t.Init(c.log, c.hi, c.lo);
        const auto x = [&](double y) { return c.log ? std::exp(y) : y; };
        // Linear ranges map to -0.5..0.5 whatever their width. Logarithmic ones keep their width:
        // ln 5000 - ln 2 = 7.824, so the ends map to ±3.912.
        const double half = c.log ? (c.hi - c.lo) / 2 : 0.5;
        EXPECT_NEAR(t.Forward(x(c.lo)), -half, 1e-12);
        EXPECT_NEAR(t.Forward(x(c.hi)), half, 1e-12);
        EXPECT_NEAR(t.Inverse(-half), x(c.lo), 1e-9 * std::fabs(x(c.lo)) + 1e-12);
        EXPECT_NEAR(t.Inverse(half), x(c.hi), 1e-9 * std::fabs(x(c.hi)) + 1e-12);
        // Far out the inverse tends to just beyond the range.
        const double mid = (c.lo + c.hi) / 2, over = (c.hi - c.lo) / (2 * 0.98);
        // For the range -2..3 the middle is 0.5 and the reach 5/1.96 = 2.551, so the limit is
        // about 3.051. The limits themselves therefore stay at finite transformed values, where
        // the forward transform can be evaluated.
        EXPECT_NEAR(t.Inverse(1e6), x(mid + over), 1e-9 * std::fabs(x(mid + over)));
        for (double f : {0.1, 0.35, 0.5, 0.8}) {
            const double v = x(c.lo + f * (c.hi - c.lo));
            EXPECT_NEAR(t.Inverse(t.Forward(v)), v, 1e-12 * std::max(1.0, std::fabs(v)));
            const double tt = t.Forward(v), h = 1e-6;
            // Derivative() takes the plain value but returns the slope of the inverse, plain value
            // by transformed value. That is the factor by which a column is multiplied.
            const double numeric = (t.Inverse(tt + h) - t.Inverse(tt - h)) / (2 * h);
            EXPECT_NEAR(t.Derivative(v), numeric, 1e-6 * std::fabs(numeric));
        }
    }
}

// --- parameters and data -----------------------------------------------------------------

TEST(JointParameters, OrderRangesLinksAndFixedNodes)
{
    Scene sc(false);
    sc.model.layers[1].paramfixed[0][1] = true;
    sc.model.layers[2].boundaryfixed[2] = true;
    sc.joint.settings.invertBoundaries = true;
    sc.joint.BuildParameters(only({kJointGravity, kJointMagnetics, kJointSrt, kJointVes}));
    const auto &p = sc.joint.pars;
    // Three layers of three nodes for two properties make 18. The boundary group follows with two
    // boundaries of four nodes, then nine slownesses and nine resistivities, 44 in total.
    EXPECT_EQ(sc.joint.firstBoundary, 18);
    EXPECT_EQ(sc.joint.firstVelocity, 18 + 2 * kNodes);
    EXPECT_EQ(sc.joint.firstResistivity, 18 + 2 * kNodes + 9);
    ASSERT_EQ(p.size(), std::size_t(18 + 2 * kNodes + 18));
    const int kinds[] = {0, 1, 2, 3, 4};
    const int starts[] = {0, 9, 18, 26, 35};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(p[std::size_t(starts[k])].kind, kinds[k]);
    EXPECT_EQ(p[4].free, 0); // layer 1, node 1 of the densities
    EXPECT_EQ(p[std::size_t(18 + kNodes + 2)].free, 0); // second boundary, node 2
    EXPECT_EQ(p[3].layer, 1);
    EXPECT_EQ(p[3].node, 0);
    // Links join neighbouring nodes of one layer. Node 0 of layer 1 has index 3 and is linked to 4
    // but not to 2, which belongs to the layer above; the node in the middle has two links,
    // although it is fixed.
    ASSERT_EQ(p[3].links.size(), 1u);
    EXPECT_EQ(p[3].links[0].index, 4);
    ASSERT_EQ(p[4].links.size(), 2u);
    // Transformed values: density × scale, ln of the boundary value, ln slowness, ln resistivity.
    EXPECT_NEAR(p[1].value, 0.11, 1e-12);
    EXPECT_NEAR(p[18].value, std::log(80.0), 1e-12);
    EXPECT_NEAR(p[26].value, std::log(1 / 0.8), 1e-12);
    EXPECT_NEAR(p[35].value, std::log(100.0), 1e-12);
    // Depth mode: the boundary may not pass the mesh bottom.
    EXPECT_NEAR(p[18].max, std::log(600.0), 1e-12);

    // One node: no link.
    Scene one(true, 1);
    // Boundaries are not inverted here and VES needs resistivities only, leaving one parameter per
    // layer. The starts of empty groups fall together with the next group, here at 0.
    one.joint.BuildParameters(only({kJointVes}));
    ASSERT_EQ(one.joint.pars.size(), 3u);
    for (const par &q : one.joint.pars)
        EXPECT_TRUE(q.links.empty());
    EXPECT_EQ(one.joint.firstBoundary, 0);
    EXPECT_EQ(one.joint.firstResistivity, 0);
}

TEST(JointParameters, ApplyGivesTheModelBackInBothScales)
{
    for (bool lim : {false, true})
        for (bool thickness : {false, true}) {
            Scene sc(thickness);
            sc.joint.settings.limBased = lim;
            sc.joint.settings.invertBoundaries = true;
            // A scale other than 1 shows whether ApplyParameters() takes out again what
            // BuildParameters() put in.
            sc.joint.gravParamScale = 3.0;
            const alayers before = sc.model.layers;
            sc.joint.BuildParameters(only({kJointGravity, kJointMagnetics, kJointSrt, kJointMt}));
            if (lim)
                for (const par &q : sc.joint.pars) {
                    // On the bounded scale the lower end is -0.5 for density and susceptibility,
                    // which are linear, and minus half the logarithmic width for the other kinds.
                    EXPECT_NEAR(q.min, q.kind < 2 ? -0.5 : -(q.transform.hi - q.transform.lo) / 2,
                                1e-9);
                }
            sc.joint.ApplyParameters();
            for (std::size_t i = 0; i < before.size(); ++i) {
                for (int k : {0, 1, 2, 3})
                    for (std::size_t j = 0; j < before[i].params[std::size_t(k)].size(); ++j)
                        EXPECT_NEAR(sc.model.layers[i].params[std::size_t(k)][j],
                                    before[i].params[std::size_t(k)][j],
                                    1e-9 * std::fabs(before[i].params[std::size_t(k)][j]) + 1e-12);
                for (std::size_t j = 0; j < before[i].boundary.size(); ++j)
                    EXPECT_NEAR(sc.model.layers[i].boundary[j].im, before[i].boundary[j].im, 1e-9);
            }
        }
}

TEST(JointData, ScaleGravMagGivesUnitScaleForTwoMilligalsAndKeepsTheNodes)
{
    Scene sc(false);
    sc.s.lines[0].linesettings[kSetGravityLevel] = 5.0;
    for (std::size_t i = 0; i < sc.s.linepoints.size(); ++i) {
        // Observations alternate between 3 and 7, so after the level of 5 is removed each residual
        // has size 2, the size that corresponds to a data scale of 1. Without magnetic data that
        // scale stays at 1.
        sc.s.linepoints[i].grav = 5.0 + (i % 2 ? 2.0 : -2.0);
        sc.s.linepoints[i].mag = kMissing;
    }
    const alayers before = sc.model.layers;
    ASSERT_TRUE(sc.joint.ScaleGravMag());
    EXPECT_NEAR(sc.joint.gravDataScale, 1.0, 1e-12);
    EXPECT_GT(sc.joint.gravParamScale, 0.0);
    EXPECT_EQ(sc.joint.magDataScale, 1.0);
    EXPECT_EQ(sc.model.layers, before);
}

TEST(JointData, WeightsKindsAndLeftOutData)
{
    Scene sc(false);
    sc.mtStations[1].phaseobs[2] = kMissing;
    sc.mtStations[2].rhoobs[0] = -3.0; // no logarithm: left out
    sc.vesStations[0].readings[1].rhoobs = kMissing;
    ASSERT_TRUE(sc.joint.BuildDataVector(only({kJointMt})));
    // Three stations, five periods and two quantities make 30 data. One missing phase and one
    // resistivity without a logarithm leave 28.
    const int n = 3 * 5 * 2 - 2;
    ASSERT_EQ(sc.joint.nmt, n);
    ASSERT_EQ(int(sc.joint.datavector.size()), n);
    for (const jointdatum &d : sc.joint.datavector) {
        // A method's weights are divided by its number of data, so that a method with many
        // readings does not outweigh the others. Phases carry π/180 in addition, which turns
        // degrees into radians.
        const double want = d.kind == kDatumMtRho ? 1.0 / n : std::numbers::pi / 180.0 / n;
        EXPECT_NEAR(d.weight, want, 1e-15);
        EXPECT_EQ(d.baseweight, d.weight);
    }
    EXPECT_EQ(sc.mtStations[2].rhoindex[0], -1);
    EXPECT_EQ(sc.mtStations[1].phaseindex[2], -1);
    EXPECT_EQ(sc.mtStations[0].rhoindex[0], 0);
    // Within a station the resistivities of all periods precede the phases, so the first phase of
    // a complete station with five periods is row 5.
    EXPECT_EQ(sc.mtStations[0].phaseindex[0], 5);
    const std::vector<Error> warnings = sc.joint.takeWarnings();
    // The warning counts the value that could not be used, the -3, and not the reading that was
    // missing from the beginning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("1 data"), std::string::npos);

    Scene all(false);
    all.vesStations[0].readings[1].rhoobs = kMissing;
    const JointFlags flags = only({kJointGravity, kJointSrt, kJointTem, kJointVes, kJointMt});
    ASSERT_TRUE(all.joint.BuildDataVector(flags));
    EXPECT_EQ(all.vesStations[0].readings[1].datarow, -1);
    // Only the gravity flag is set, yet the section holds both potential-field methods: 2 · 21
    // rows.
    EXPECT_EQ(all.joint.ngm, 42); // gravity and magnetics of 21 points
    EXPECT_EQ(all.joint.nsrt, 11); // the receiver at its shot is left out
    EXPECT_EQ(all.joint.ntem, 12);
    EXPECT_EQ(all.joint.nves, 17);
    // Sections in the order gravity and magnetics, SRT, TEM, VES, MT.
    EXPECT_EQ(all.joint.srtStart, 42);
    // Each start is the previous one plus the count of its section: 42 + 11 = 53, 53 + 12 = 65 and
    // 65 + 17 = 82.
    EXPECT_EQ(all.joint.temStart, 53);
    EXPECT_EQ(all.joint.vesStart, 65);
    EXPECT_EQ(all.joint.mtStart, 82);
    EXPECT_EQ(all.joint.datavector[53].kind, kDatumTemTime);
    EXPECT_NEAR(all.joint.datavector[42].weight, 1.0 / 11, 1e-15);
    // Travel times enter as the logarithm of the apparent slowness, time over distance:
    // ln(0.2/50), about -5.52.
    EXPECT_NEAR(all.joint.datavector[42].obstrans, std::log(0.2 / 50.0), 1e-12);
    EXPECT_NEAR(all.joint.datavector[54].obstrans, PseudoLog(2.0, -30.0), 1e-12);
    // The left-out second reading uses no row. The first one is at 65, so the third follows
    // directly at 66.
    EXPECT_EQ(all.vesStations[0].readings[2].datarow, 66);
    EXPECT_EQ(all.joint.takeWarnings().size(), 1u);

    // Frequency domain: the first set's data (logarithms) before the second's, whatever order
    // the engine numbered them in.
    Scene fd(false);
    fd.tem.td = false;
    ASSERT_TRUE(fd.joint.BuildDataVector(only({kJointTem})));
    ASSERT_EQ(fd.joint.ntem, 21);
    for (int e = 0; e < 21; ++e)
        EXPECT_EQ(fd.joint.datavector[std::size_t(e)].kind,
                  e < 9 ? kDatumTemFirst : kDatumTemSecond);
    // The joint inversion rewrites the engine's indices to its own order. Three stations with
    // three valid values each fill rows 0 to 8, so the second set begins at 9. Its values enter
    // untransformed.
    EXPECT_EQ(fd.tem.pd.stations[0].dindex[0][0][0], 0);
    EXPECT_EQ(fd.tem.pd.stations[0].dindex[0][0][2], -1);
    EXPECT_EQ(fd.tem.pd.stations[0].dindex[1][0][0], 9);
    EXPECT_NEAR(fd.joint.datavector[0].obstrans, std::log(400.0), 1e-12);
    EXPECT_EQ(fd.joint.datavector[9].obstrans, 120.0);

    // A time channel hidden in the TDEM plot gives its data no weight.
    Scene hidden(false);
    hidden.joint.hooks.temChannelHidden = [](int channel) { return channel == 1; };
    ASSERT_TRUE(hidden.joint.BuildDataVector(only({kJointTem})));
    ASSERT_EQ(hidden.joint.ntem, 12);
    for (int e = 0; e < 12; ++e) {
        const jointdatum &d = hidden.joint.datavector[std::size_t(e)];
        // Hidden data keep their rows and still count among the 12, so the weights of the visible
        // ones do not rise.
        EXPECT_EQ(d.weight, d.reading == 1 ? 0.0 : 1.0 / 12) << e;
    }
}

// --- the Jacobian ------------------------------------------------------------------------

struct JacobianCase {
    const char *name;
    JointFlags flags;
};

// The central difference of every datum's transformed computed value in parameter `i`; empty
// when a forward fails.
std::vector<double> centralDifferences(LayeredJoint &joint, const JointFlags &flags, std::size_t i,
                                       double h)
{
    // The step is taken on the parameter's transformed scale, the one the Jacobian columns refer
    // to. Each side needs ApplyParameters() before UpdateComputed(), or the data would still
    // belong to the previous model.
    par &p = joint.pars[i];
    const double v = p.value;
    std::vector<double> plus, minus;
    p.value = v + h;
    joint.ApplyParameters();
    const bool up = bool(joint.UpdateComputed(flags));
    for (const jointdatum &d : joint.datavector)
        plus.push_back(d.calctrans);
    p.value = v - h;
    joint.ApplyParameters();
    const bool down = bool(joint.UpdateComputed(flags));
    for (const jointdatum &d : joint.datavector)
        minus.push_back(d.calctrans);
    // The parameter and the model are put back, but the computed data are not: they belong to the
    // lower step until the next update. Callers therefore compute the sensitivities before they
    // come here.
    p.value = v;
    joint.ApplyParameters();
    EXPECT_TRUE(up && down) << "parameter " << i;
    // An empty list fails the size check in the calling test, which ends it before anything is
    // indexed.
    if (!up || !down)
        return {};
    std::vector<double> fd(plus.size());
    for (std::size_t d = 0; d < fd.size(); ++d)
        fd[d] = (plus[d] - minus[d]) / (2 * h);
    return fd;
}

void checkColumns(bool thickness, bool lim, bool boundaries, const JacobianCase &c,
                  bool temFrequency = false)
{
    SCOPED_TRACE(std::string(c.name) + (thickness ? " thickness" : " depth") + (lim ? " lim" : "")
                 + (boundaries ? " boundaries" : "") + (temFrequency ? " frequency" : ""));
    Scene sc(thickness);
    // The domain decides how many rows the TEM data have and which transform they use, so it is
    // set before the data vector is built.
    sc.tem.td = !temFrequency;
    // One fixed node each among the resistivities, densities and boundaries gives columns that
    // must be exactly zero, next to free neighbours that must not be disturbed. The mesh's copy of
    // the layers follows so that both agree.
    sc.model.layers[1].paramfixed[kLayerResistivity][0] = true;
    sc.model.layers[0].paramfixed[0][2] = true;
    sc.model.layers[2].boundaryfixed[1] = true;
    sc.mesh.layers = sc.model.layers;
    sc.joint.settings.limBased = lim;
    sc.joint.settings.invertBoundaries = boundaries;
    sc.prepare(c.flags);
    // An ASSERT that fails inside prepare() leaves only prepare(). Without this check the test
    // would go on with columns that were not allocated.
    if (::testing::Test::HasFatalFailure())
        return;
    const Expected<bool> done = sc.joint.CalcSensitivities(c.flags);
    ASSERT_TRUE(done);
    // Two questions are asked of the result: whether the call succeeded, and whether it ran to its
    // end.
    ASSERT_TRUE(*done);
    auto &pars = sc.joint.pars;
    const std::size_t nd = sc.joint.datavector.size();
    ASSERT_GT(nd, 0u);
    if (!boundaries) {
        for (const par &p : pars)
            EXPECT_NE(p.kind, kParBoundary);
    }
    const double h = 1e-3;
    for (std::size_t i = 0; i < pars.size(); ++i) {
        const float *col = sc.joint.columns[i]->data();
        if (!pars[i].free) {
            for (std::size_t d = 0; d < nd; ++d)
                EXPECT_EQ(col[d], 0.0f) << "fixed parameter " << i;
            continue;
        }
        const std::vector<double> fd = centralDifferences(sc.joint, c.flags, i, h);
        ASSERT_EQ(fd.size(), nd);
        double scale = 0.0;
        for (std::size_t d = 0; d < nd; ++d)
            scale = std::max(scale, std::fabs(fd[d]));
        // The tolerance follows the largest entry of the column. Columns are stored as float and
        // the differences carry an error of their own, so small entries cannot be held to their
        // own size.
        for (std::size_t d = 0; d < nd; ++d)
            EXPECT_NEAR(col[d], fd[d], 1e-4 * scale + 1e-9)
                << "parameter " << i << " kind " << pars[i].kind << " datum " << d << " kind "
                << sc.joint.datavector[d].kind;
    }
}

TEST(JointSensitivities, ColumnsAgreeWithCentralDifferences)
{
    const JacobianCase cases[] = {
        {"gravity and magnetics", only({kJointGravity, kJointMagnetics})},
        {"MT and VES", only({kJointMt, kJointVes})},
        {"SRT and TEM", only({kJointSrt, kJointTem})},
    };
    // Twelve runs cover both boundary modes and both parameter scales for three pairs of methods.
    // The calls after the loop add runs without boundary parameters and the frequency domain.
    for (const JacobianCase &c : cases)
        for (bool thickness : {false, true})
            for (bool lim : {false, true})
                checkColumns(thickness, lim, true, c);
    checkColumns(false, false, false, cases[0]);
    checkColumns(true, false, false, cases[1]);
    for (bool thickness : {false, true})
        checkColumns(thickness, true, true, cases[2], true);
}

// The program's travel-time engine behind its adapter: picks in gather order, the boundary
// vectors before the slowness vectors. Paths may switch between the two differences, so the
// tolerance is looser than for the linear doubles.
TEST(JointSensitivities, TravelTimeEngineColumnsAgreeWithDifferences)
{
    for (bool thickness : {false, true}) {
        SCOPED_TRACE(thickness ? "thickness" : "depth");
        Scene sc(thickness);
        LayeredTimeModel engine(1);
        LayeredTimesJoint adapter(engine);
        adatasurv gathers(2);
        // Two shots at the ends of the line with nine receivers each between them give the 18
        // picks expected below, and no receiver lies at its shot.
        gathers[0].x = 0.0;
        gathers[1].x = 1000.0;
        for (aasource &g : gathers)
            for (int r = 1; r <= 9; ++r) {
                g.receiverx.push_back(100.0 * r);
                g.receiverdepth.push_back(0.0);
                g.times.push_back(0.3);
                g.calctimes.push_back(0.0);
            }
        engine.setData(&gathers);
        sc.joint.srt = &adapter;
        sc.joint.settings.invertBoundaries = true;
        const JointFlags flags = only({kJointSrt});
        // A forward run comes first because the data vector reads its picks through the adapter
        // from the engine. Afterwards SizeDerivatives() makes room for the sensitivities; the
        // linear double needs no such call.
        ASSERT_TRUE(sc.joint.ForwardAll(flags, true));
        sc.prepare(flags);
        adapter.SizeDerivatives();
        ASSERT_EQ(sc.joint.nsrt, 18);
        EXPECT_GT(gathers[1].calctimes[0], 0.0);
        const Expected<bool> done = sc.joint.CalcSensitivities(flags);
        ASSERT_TRUE(done && *done);
        auto &pars = sc.joint.pars;
        const double h = 1e-4;
        int checked = 0;
        for (std::size_t i = 0; i < pars.size(); ++i) {
            const std::vector<double> fd = centralDifferences(sc.joint, flags, i, h);
            ASSERT_EQ(fd.size(), sc.joint.datavector.size());
            const float *col = sc.joint.columns[i]->data();
            double scale = 0.0;
            for (std::size_t d = 0; d < fd.size(); ++d)
                scale = std::max(scale, std::fabs(fd[d]));
            for (std::size_t d = 0; d < fd.size(); ++d)
                EXPECT_NEAR(col[d], fd[d], 0.02 * scale + 1e-7)
                    << "parameter " << i << " kind " << pars[i].kind << " pick " << d;
            checked += scale > 0.0;
        }
        // Columns whose differences are all zero agree trivially. This count makes sure that
        // enough parameters influence the times for the comparison to mean something.
        EXPECT_GT(checked, 6);
    }
}

// The program's TEM stations behind their adapter: the data rows of the engine's index, the
// forward's data in microvolts, the Jacobian's volts and its columns c·n + t.
TEST(JointSensitivities, TemEngineColumnsAgreeWithDifferences)
{
    for (bool thickness : {false, true}) {
        SCOPED_TRACE(thickness ? "thickness" : "depth");
        Scene sc(thickness);
        TEMEngine engine(1);
        ProfileData data;
        data.times = temtest::logTimes(1e-5, 1e-3, 4);
        timerecord step = InitTimeRecord();
        step.wavekind = kWaveStep;
        std::vector<ABCDMNOPrecords> rx;
        for (const double x : {40.0, 90.0}) {
            ABCDMNOPrecords r = temtest::coil(x, 0.0, true);
            r.pulses = {step};
            rx.push_back(r);
        }
        const multireceiver tx = temtest::sounding(kTxVerticalDipole, {{0, 0}, {0, 0}}, rx);
        for (const double x : {260.0, 610.0}) {
            StationData st;
            st.x = x;
            st.tx = tx;
            // A sounding has one data row per receiver component, so the sizes are taken from the
            // transmitter's description and not written down here. Two receivers and four times
            // give eight values per station.
            ResizeSoundingData(st, DataRowCount(tx), 4);
            for (auto &row : st.dobs[1])
                row.assign(4, 0.5);
            data.stations.push_back(st);
        }
        data.stations[1].dobs[1][0][2] = kMissing;
        TEMStations stations(engine, data);
        TEMStationsJoint adapter(stations);
        sc.joint.tem = &adapter;
        sc.joint.settings.invertBoundaries = true;
        const JointFlags flags = only({kJointTem});
        sc.prepare(flags);
        // Two stations of eight values make 16, less the one set to missing.
        ASSERT_EQ(sc.joint.ntem, 15);
        for (int e = 0; e < 15; ++e)
            EXPECT_NE(sc.joint.datavector[std::size_t(e)].computed, 0.0);
        // The last row belongs to the last time of the second receiver at the second station. That
        // ties the order of rows, by station, receiver and time, to the engine's own table.
        EXPECT_EQ(sc.joint.datavector[14].computed, data.stations[1].dcalc[1][1][3]);
        const Expected<bool> done = sc.joint.CalcSensitivities(flags);
        ASSERT_TRUE(done && *done);
        auto &pars = sc.joint.pars;
        const double h = 1e-4;
        int checked = 0;
        for (std::size_t i = 0; i < pars.size(); ++i) {
            const std::vector<double> fd = centralDifferences(sc.joint, flags, i, h);
            ASSERT_EQ(fd.size(), sc.joint.datavector.size());
            const float *col = sc.joint.columns[i]->data();
            double scale = 0.0;
            for (std::size_t d = 0; d < fd.size(); ++d)
                scale = std::max(scale, std::fabs(fd[d]));
            for (std::size_t d = 0; d < fd.size(); ++d)
                EXPECT_NEAR(col[d], fd[d], 2e-3 * scale + 1e-9)
                    << "parameter " << i << " kind " << pars[i].kind << " datum " << d;
            checked += scale > 0.0;
        }
        EXPECT_GT(checked, 6);
    }
}

// Each method's reader on a file with a reading missing in the middle, then the joint data
// vector: every other datum stays paired with the spacing, period, time or receiver it was
// read at.
TEST(JointData, AMissingReadingKeepsEveryOtherAtItsOwnSpacing)
{
    using Row = std::array<double, 3>;
    {
        SCOPED_TRACE("VES");
        Scene sc(false);
        starr stations;
        ReadVESText("pos 213\nab/2 3 10 30 100 300\nmn 1 1 1 10 10\napp.res 50 55 x 70 90\n"
                    "pos 513\napp.res 51 56 61 71 91\n",
                    stations, nullptr);
        VESEngine ves;
        ves.setStations(&stations);
        ves.VESReadingGeometry();
        ves.VESPrepareAll();
        sc.joint.ves = &ves;
        ASSERT_TRUE(sc.joint.BuildDataVector(only({kJointVes})));
        std::vector<Row> got;
        for (const jointdatum &d : sc.joint.datavector)
            got.push_back({double(d.station),
                           stations[std::size_t(d.station)].readings[std::size_t(d.reading)].ab2,
                           d.observed});
        const std::vector<Row> expected = {{0, 3, 50},   {0, 10, 55},  {0, 100, 70},
                                           {0, 300, 90}, {1, 3, 51},   {1, 10, 56},
                                           {1, 30, 61},  {1, 100, 71}, {1, 300, 91}};
        EXPECT_EQ(got, expected);
        // The reader keeps the spacing whose value is missing and gives it no data row. The later
        // readings therefore hold their places: 70 still belongs to 100 m, not to 30 m.
        ASSERT_EQ(stations[0].readings.size(), 5u);
        EXPECT_EQ(stations[0].readings[2].ab2, 30.0);
        EXPECT_EQ(stations[0].readings[2].datarow, -1);
    }
    {
        SCOPED_TRACE("MT");
        Scene sc(false);
        tmstations stations;
        ReadMTText("pos 0.213\nper 0.001 0.01 0.1 1 10\napp.res 40 x 42 43 44\n"
                   "phas 45 46 x 48 49\n",
                   stations, nullptr);
        MTStations mt;
        mt.setStations(&stations);
        sc.joint.mt = &mt;
        ASSERT_TRUE(sc.joint.BuildDataVector(only({kJointMt})));
        std::vector<Row> got;
        for (const jointdatum &d : sc.joint.datavector)
            got.push_back({double(d.kind),
                           stations[std::size_t(d.station)].periods[std::size_t(d.reading)],
                           d.observed});
        // The gaps differ: the resistivities lack 0.01 s and the phases 0.1 s. A shift within
        // either list would pair a value with the wrong period.
        const std::vector<Row> expected = {
            {kDatumMtRho, 0.001, 40},   {kDatumMtRho, 0.1, 42},   {kDatumMtRho, 1, 43},
            {kDatumMtRho, 10, 44},      {kDatumMtPhase, 0.001, 45}, {kDatumMtPhase, 0.01, 46},
            {kDatumMtPhase, 1, 48},     {kDatumMtPhase, 10, 49}};
        EXPECT_EQ(got, expected);
    }
    {
        SCOPED_TRACE("TEM");
        Scene sc(false);
        // Two central-loop soundings; the first misses its 0.1 ms reading.
        const std::string sounding = "3\n{x} 5 0\nside 50\n1 0\nreceiver 1\n3\n{x} 5 0\n{x} 5\n1\n0\n"
                                     "0\ndata\ngate time(msec) u(mv) weight\n";
        const auto at = [&](const char *x) {
            std::string s = sounding;
            // Replaces each {x} with the station's position. The loop ends because the inserted
            // text does not contain the mark itself.
            for (std::size_t p; (p = s.find("{x}")) != std::string::npos;)
                s.replace(p, 3, x);
            return s;
        };
        const std::string text = "TEM3 time domain\n2\ntitle A\n100 5 2\n" + at("100")
            + "1 0.01 0.5 1\n2 0.1 x 1\n3 1.0 0.001 1\ntitle B\n200 5 2\n" + at("200")
            + "1 0.01 0.4 1\n2 0.1 0.04 1\n";
        ProfileData data;
        const TDFReadResult read = ReadTDFText(text, data, nullptr);
        ASSERT_TRUE(read.read);
        struct KeepAll final : StationPositionsDialog {
            // The import may ask for the positions to be confirmed. An empty answer leaves them as
            // they were read.
            std::vector<Answer> confirm(const std::vector<Row> &) override { return {}; }
        } keep;
        TEMImportRange range;
        range.meshFirstX = 0;
        range.meshLastX = 1000;
        FinishTEMImport(data, true, range, keep);
        TEMEngine engine(1);
        engine.setTimeDomain(true);
        TEMStations stations(engine, data);
        TEMStationsJoint adapter(stations);
        sc.joint.tem = &adapter;
        ASSERT_TRUE(sc.joint.BuildDataVector(only({kJointTem})));
        std::vector<Row> got;
        for (const jointdatum &d : sc.joint.datavector)
            got.push_back({data.stations[std::size_t(d.station)].x,
                           data.times[std::size_t(d.reading)], d.observed});
        // Gate times go from milliseconds to seconds and voltages from millivolts to microvolts:
        // 0.5 at 0.01 ms becomes 500 at 1e-5 s. The second sounding has no gate at 1 ms and the
        // first lost the one at 0.1 ms.
        const std::vector<Row> expected = {
            {100, 1e-5, 500}, {100, 1e-3, 1}, {200, 1e-5, 400}, {200, 1e-4, 40}};
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(isMissing(data.stations[0].dobs[1][0][1]));
    }
    {
        SCOPED_TRACE("SRT");
        Scene sc(false);
        struct NoQuestions final : SrtQuestions {
            Projection projectOntoLine(const arofcomplexM &, arofdoubleM &) override
            {
                // The file's positions already lie on the line and need no dialog, so both
                // questions are answered with a refusal.
                return Projection::NotPossible;
            }
            std::optional<std::string> inputText(const std::string &, const std::string &) override
            {
                return std::nullopt;
            }
        } none;
        adatasurv shots;
        ASSERT_TRUE(ReadSRTText("sx rx ft\n0 100 10\n0 200 x\n0 300 30\n1000 900 12\n1000 800 22\n",
                                shots, {0, 1000, 600}, none));
        ASSERT_EQ(shots.size(), 2u);
        EXPECT_EQ(shots[0].receiverx, (arofdoubleM {100, 300}));
        EXPECT_EQ(shots[0].times, (arofdoubleM {10, 30}));
        // The second shot is written with its receivers in falling order, and the reader sorts
        // them. The times have to move along with them: 22 stays with 800 m and 12 with 900 m. The
        // reading without a value is dropped, unlike in VES.
        EXPECT_EQ(shots[1].receiverx, (arofdoubleM {800, 900}));
        EXPECT_EQ(shots[1].times, (arofdoubleM {22, 12}));
        LayeredTimeModel engine(1);
        engine.setData(&shots);
        LayeredTimesJoint adapter(engine);
        sc.joint.srt = &adapter;
        const JointFlags flags = only({kJointSrt});
        ASSERT_TRUE(sc.joint.ForwardAll(flags, true));
        ASSERT_TRUE(sc.joint.BuildDataVector(flags));
        // Apparent slownesses: each time over its own shot-receiver distance.
        const double expected[] = {10.0 / 100, 30.0 / 300, 22.0 / 200, 12.0 / 100};
        // The distance is measured from each pick's own shot. For the receiver at 800 m it is 1000
        // - 800 = 200 m, hence 22/200.
        ASSERT_EQ(sc.joint.datavector.size(), std::size(expected));
        for (std::size_t i = 0; i < std::size(expected); ++i)
            EXPECT_DOUBLE_EQ(sc.joint.datavector[i].observed, expected[i]) << i;
    }
}

// --- the iteration -----------------------------------------------------------------------

TEST(JointInversion, MedianReferenceIsTheRunsMean)
{
    Scene sc(false);
    sc.joint.pars.resize(4);
    const double values[] = {1, 2, 3, 7};
    for (int i = 0; i < 4; ++i) {
        // A change of kind starts a new group. The first three values average to 2 and the single
        // one keeps its own 7; one mean over all four would be 3.25.
        sc.joint.pars[std::size_t(i)].kind = i < 3 ? 0 : 4;
        sc.joint.pars[std::size_t(i)].value = values[i];
    }
    sc.joint.GroupMeanReference();
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(sc.joint.pars[std::size_t(i)].reference, 2.0);
    EXPECT_DOUBLE_EQ(sc.joint.pars[3].reference, 7.0);
}

TEST(JointInversion, RoughnessIsBandedAndSymmetric)
{
    Scene sc(false, 5);
    sc.joint.BuildParameters(only({kJointGravity}));
    sc.joint.RoughnessMatrix();
    const std::size_t n = sc.joint.pars.size();
    const auto &R = sc.joint.roughness();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            EXPECT_EQ(R[i * n + j], R[j * n + i]);
            // The comparison is written with sums because the indices are unsigned: i - j would
            // wrap around when j is the larger one. Entries more than four places off the diagonal
            // must be exactly zero.
            if (i > j + 4 || j > i + 4) {
                EXPECT_EQ(R[i * n + j], 0.0);
            }
        }
    // An end node: D = [1.1, −1]; its column's square.
    EXPECT_NEAR(R[0], 1.1 * 1.1 + 1.0, 1e-12);
}

// Observed data from the scene's model itself with a shift, so the run has work to do.
void observeModel(Scene &sc, const JointFlags &flags)
{
    // The forward run uses the current model and its results become the observations of gravity,
    // VES and MT. The model then fits them exactly, so a test that wants work for the inversion
    // alters the mesh's layers afterwards. Magnetic data are removed.
    ASSERT_TRUE(sc.joint.ForwardAll(flags, true));
    for (obs &p : sc.s.linepoints) {
        p.grav = p.gravcalc;
        p.mag = kMissing;
    }
    for (statp &s : sc.vesStations)
        for (vesreading &r : s.readings)
            r.rhoobs = r.rhocalc;
    for (tmstation &m : sc.mtStations) {
        m.rhoobs = m.rhocalc;
        m.phaseobs = m.phasecalc;
    }
}

TEST(JointInversion, OneIterationForZeroAndOneAndTheStageTexts)
{
    for (int iterations : {0, 1}) {
        Scene sc(false, 2, 2);
        const JointFlags flags = only({kJointVes});
        observeModel(sc, flags);
        for (layer &l : sc.mesh.layers)
            for (double &r : l.params[kLayerResistivity])
                r *= 1.3;
        bool inCalc = false;
        StopRequest stop;
        sc.joint.inCalc = &inCalc;
        sc.joint.stop = &stop;
        sc.joint.settings.IterNumb = iterations;
        std::vector<std::string> stages;
        sc.joint.hooks.stage = [&](std::string_view t) { stages.emplace_back(t); };
        ASSERT_TRUE(sc.joint.JointInversion(flags));
        EXPECT_EQ(sc.joint.iteration, 1);
        EXPECT_FALSE(inCalc);
        // The first iteration tries eight smoothing factors, so each stage adds 100/8 = 12.5 %. A
        // setting of 0 iterations still runs one.
        const std::vector<std::string> want = {
            "Smoothing factor optimize Iter 1 12.5%", "Smoothing factor optimize Iter 1 25%",
            "Smoothing factor optimize Iter 1 37.5%", "Smoothing factor optimize Iter 1 50%",
            "Smoothing factor optimize Iter 1 62.5%", "Smoothing factor optimize Iter 1 75%",
            "Smoothing factor optimize Iter 1 87.5%", "Smoothing factor optimize Iter 1 100%"};
        EXPECT_EQ(sc.joint.searchStages, want);
        EXPECT_NE(std::find(stages.begin(), stages.end(), "Sensitivity calculation...... Iter 1"),
                  stages.end());
        EXPECT_EQ(stages.back(), "");
    }
    Scene sc(false, 2, 2);
    const JointFlags flags = only({kJointVes});
    observeModel(sc, flags);
    for (layer &l : sc.mesh.layers)
        for (double &r : l.params[kLayerResistivity])
            r *= 1.3;
    sc.joint.settings.IterNumb = 2;
    ASSERT_TRUE(sc.joint.JointInversion(flags));
    EXPECT_EQ(sc.joint.iteration, 2);
    // Only the latest iteration's stages are kept: six entries and not fourteen. With six trials
    // the first one reads 100/6 = 16.7 %.
    EXPECT_EQ(sc.joint.searchStages.size(), 6u);
    EXPECT_EQ(sc.joint.searchStages.front(), "Smoothing factor optimize Iter 2 16.7%");
}

TEST(JointInversion, StopDuringTheSearchLeavesTheLastTrialInTheSection)
{
    Scene sc(false, 2, 2);
    const JointFlags flags = only({kJointVes});
    observeModel(sc, flags);
    for (layer &l : sc.mesh.layers)
        for (double &r : l.params[kLayerResistivity])
            r *= 1.3;
    const alayers start = sc.mesh.layers;
    bool inCalc = false;
    StopRequest stop;
    sc.joint.inCalc = &inCalc;
    sc.joint.stop = &stop;
    sc.joint.settings.IterNumb = 5;
    int trials = 0;
    sc.joint.hooks.stage = [&](std::string_view t) {
        // Other stage texts do not count, because the increment is reached only for a text that
        // begins with the search's word. The request thus comes while the second trial is
        // announced.
        if (t.starts_with("Smoothing") && ++trials == 2)
            stop.request(StopSource::RunButton);
    };
    alayers lastTrial;
    ASSERT_TRUE(sc.joint.JointInversion(flags));
    EXPECT_FALSE(inCalc);
    // The run uses the request up, so the next one does not stop at once. It also ends as a
    // success, with the mesh showing the same layers as the working model.
    EXPECT_FALSE(stop.requested(StopSource::RunButton));
    EXPECT_EQ(sc.joint.iteration, 1);
    EXPECT_EQ(sc.mesh.layers, sc.model.layers);
    EXPECT_NE(sc.mesh.layers, start);
}

TEST(JointInversion, AnExactFitKeepsEveryTrialFinite)
{
    // Every trial's misfit is 0: the search compares the logarithm of the least positive double.
    // Nothing is lower than 0, so the first iteration gives its start back and the run ends.
    Scene sc(false, 2, 2);
    const JointFlags flags = only({kJointVes});
    observeModel(sc, flags);
    const alayers start = sc.mesh.layers;
    sc.joint.settings.IterNumb = 2;
    ASSERT_TRUE(sc.joint.JointInversion(flags));
    EXPECT_EQ(sc.joint.iteration, 1);
    // A single step of length 0 records that the iteration was given up. The list of misfits then
    // holds just the starting value.
    EXPECT_EQ(sc.joint.steps, std::vector<double> {0.0});
    ASSERT_EQ(sc.joint.misfits.size(), 1u);
    for (double m : sc.joint.misfits)
        EXPECT_EQ(m, 0.0);
    const std::vector<Error> notes = sc.joint.takeWarnings();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].message, "No further decrease of misfit");
    // No step: the model comes back through its logarithms.
    for (std::size_t i = 0; i < start.size(); ++i)
        for (std::size_t j = 0; j < start[i].params[kLayerResistivity].size(); ++j)
            EXPECT_NEAR(sc.mesh.layers[i].params[kLayerResistivity][j],
                        start[i].params[kLayerResistivity][j],
                        1e-12 * start[i].params[kLayerResistivity][j]);
}

TEST(JointInversion, DepthModeBoundariesMoveAtMostAThirdPerIteration)
{
    Scene sc(false, 2, 4);
    const JointFlags flags = only({kJointVes, kJointMt});
    observeModel(sc, flags);
    // The start boundaries far from the truth: the step limits bind.
    for (std::size_t i = 1; i < sc.mesh.layers.size(); ++i)
        for (complexM &b : sc.mesh.layers[i].boundary)
            b.im *= i == 1 ? 0.4 : 2.2;
    // At node 0 the start boundaries are 80 · 0.4 = 32 m and 220 · 2.2 = 484 m deep. The copy is
    // needed because the limits below refer to the positions before the iteration.
    const alayers start = sc.mesh.layers;
    sc.joint.settings.invertBoundaries = true;
    sc.joint.settings.IterNumb = 1;
    ASSERT_TRUE(sc.joint.JointInversion(flags));
    bool moved = false;
    for (std::size_t i = 1; i < start.size(); ++i)
        for (std::size_t k = 0; k < start[i].boundary.size(); ++k) {
            const double z = start[i].boundary[k].im, now = sc.mesh.layers[i].boundary[k].im;
            const double up = i == 1 ? 0.0 : start[i - 1].boundary[k].im;
            const double low = i + 1 < start.size() ? start[i + 1].boundary[k].im : 600.0;
            // A boundary may cover a third of the distance to its neighbour. From 32 m the first
            // may reach 32 - 32/3 = 21.3 or 32 + 452/3 = 182.7. Two neighbours approaching each
            // other still keep a third of their gap, so they cannot cross.
            EXPECT_GE(now, z - (z - up) / 3 - 1e-9) << i << " " << k;
            EXPECT_LE(now, z + (low - z) / 3 + 1e-9) << i << " " << k;
            moved = moved || std::fabs(now - z) > 1e-6;
        }
    EXPECT_TRUE(moved);
}

TEST(JointInversion, NoFreeParameterEndsWithAMessage)
{
    Scene sc(false, 2, 2);
    for (layer &l : sc.mesh.layers)
        l.paramfixed[kLayerResistivity].assign(2, true);
    // With VES alone and fixed boundaries the resistivities are the only parameters, and all of
    // them were just fixed. The running flag has to be cleared on this early way out too.
    bool inCalc = false;
    sc.joint.inCalc = &inCalc;
    const Expected<void> r = sc.joint.JointInversion(only({kJointVes}));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("no free parameter"), std::string::npos);
    EXPECT_FALSE(inCalc);
}

TEST(JointInversion, RecoversAKnownModel)
{
    Scene sc(false, 2, 10);
    // Gravity needs a contrast to see: the truth has a denser middle.
    const JointFlags flags = only({kJointGravity, kJointMt, kJointVes});
    for (obs &p : sc.s.linepoints)
        p.mag = kMissing;
    observeModel(sc, flags);
    const alayers truth = sc.model.layers;
    for (std::size_t i = 0; i < sc.mesh.layers.size(); ++i) {
        layer &l = sc.mesh.layers[i];
        for (double &r : l.params[kLayerResistivity])
            r *= 1.3;
        for (double &d : l.params[0])
            d *= 1.3;
    }
    // Fixed after the change by 1.3, so these two nodes hold a wrong value that the run must
    // neither correct nor touch. The other nodes have to fit the data around them.
    sc.mesh.layers[2].paramfixed[kLayerResistivity][1] = true;
    sc.mesh.layers[0].paramfixed[0][0] = true;
    const alayers start = sc.mesh.layers;
    sc.joint.settings.IterNumb = 5;
    ASSERT_TRUE(sc.joint.JointInversion(flags));
    // The starting misfit and one for each of the five iterations.
    ASSERT_EQ(sc.joint.misfits.size(), 6u);
    EXPECT_LT(sc.joint.misfits.back(), sc.joint.misfits.front() / 3);
    for (std::size_t i = 0; i < truth.size(); ++i)
        for (std::size_t j = 0; j < truth[i].params[kLayerResistivity].size(); ++j) {
            const double t = truth[i].params[kLayerResistivity][j];
            const double s0 = start[i].params[kLayerResistivity][j];
            const double now = sc.mesh.layers[i].params[kLayerResistivity][j];
            if (start[i].paramfixed[kLayerResistivity][j]) {
                EXPECT_DOUBLE_EQ(now, s0);
                continue;
            }
            // Distances are compared as logarithms, the scale on which resistivity is inverted. A
            // truth of 10 started at 13 begins with |ln 1.3| = 0.262 and must end with less.
            EXPECT_LT(std::fabs(std::log(now / t)), std::fabs(std::log(s0 / t)))
                << "layer " << i << " node " << j;
        }
    EXPECT_DOUBLE_EQ(sc.mesh.layers[0].params[0][0], start[0].params[0][0]);
}


// --- rising iterations ---------------------------------------------------------------------

// A Jacobian that points uphill: every trial and every shorter step along it raises the misfit,
// so the first iteration gives up, its start model comes back and the run ends with a message.
TEST(JointInversion, AnIterationThatCannotLowerTheMisfitRestoresItsStartAndEnds)
{
    Scene sc(false, 2, 2);
    const JointFlags flags = only({kJointTem});
    // Only the Jacobian is turned around; the forward stays right. The inversion is thus led the
    // wrong way and can notice it only from the misfits it computes.
    sc.tem.jacobianSign = -1.0;
    for (StationData &st : sc.tem.pd.stations)
        st.dobs[1] = {{150.0, -10.0, 20.0, 5.0}};
    const alayers start = sc.mesh.layers;
    bool inCalc = false;
    StopRequest stop;
    sc.joint.inCalc = &inCalc;
    sc.joint.stop = &stop;
    std::vector<std::string> stages;
    sc.joint.hooks.stage = [&](std::string_view t) { stages.emplace_back(t); };
    int shown = 0;
    sc.joint.hooks.showIteration = [&] { ++shown; };
    sc.joint.settings.IterNumb = 5;
    ASSERT_TRUE(sc.joint.JointInversion(flags));
    EXPECT_EQ(sc.joint.iteration, 1);
    EXPECT_EQ(sc.joint.steps, std::vector<double> {0.0});
    ASSERT_EQ(sc.joint.misfits.size(), 1u);
    // The start model, back through its parameters' transforms.
    for (std::size_t i = 0; i < start.size(); ++i) {
        for (std::size_t j = 0; j < start[i].params[kLayerResistivity].size(); ++j)
            EXPECT_NEAR(sc.mesh.layers[i].params[kLayerResistivity][j],
                        start[i].params[kLayerResistivity][j],
                        1e-12 * start[i].params[kLayerResistivity][j]);
        for (std::size_t k = 0; k < start[i].boundary.size(); ++k)
            EXPECT_NEAR(sc.mesh.layers[i].boundary[k].im, start[i].boundary[k].im, 1e-9);
    }
    // An iteration that was given up is not shown as a result.
    EXPECT_EQ(shown, 0);
    // The computed data are the start model's again.
    double phi = 0.0;
    for (const jointdatum &d : sc.joint.datavector) {
        const double r = (d.obstrans - d.calctrans) * d.weight;
        phi += r * r;
    }
    // Exact equality is meant. The computed data must come from the restored model, and the sum of
    // squared weighted residuals must be formed in the same order as in the inversion.
    EXPECT_EQ(phi, sc.joint.misfits[0]);
    const std::vector<Error> notes = sc.joint.takeWarnings();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].message, "No further decrease of misfit");
    EXPECT_FALSE(inCalc);
    EXPECT_EQ(stages.back(), "");
}

// The program's TEM engine on five central-loop soundings (50 m square loop, dB/dt coil at its
// centre, 16 gates from 10 µs to 10 ms) over the scene's three layers of 100, 10 and 300 ohm·m;
// observed data are the true model's with 3 % Gaussian noise.
struct TemScene {
    Scene sc;
    TEMEngine engine {1};
    ProfileData data;
    // These two work on the engine and the data declared above them, so they are declared later
    // and are destroyed first.
    std::unique_ptr<TEMStations> stations;
    std::unique_ptr<TEMStationsJoint> adapter;

    TemScene(int nodes, unsigned seed) : sc(false, nodes, 2)
    {
        data.times = temtest::logTimes(1e-5, 1e-2, 16);
        timerecord step = InitTimeRecord();
        step.wavekind = kWaveStep;
        ABCDMNOPrecords coil = temtest::coil(0.0, 0.0, true);
        coil.pulses = {step};
        const multireceiver tx = temtest::sounding(
            kTxLoop, {{-25, -25}, {25, -25}, {25, 25}, {-25, 25}, {-25, -25}}, {coil});
        for (const double x : {120.0, 300.0, 500.0, 700.0, 880.0}) {
            StationData st;
            st.x = x;
            st.tx = tx;
            ResizeSoundingData(st, DataRowCount(tx), static_cast<int>(data.times.size()));
            // Placeholders that are not missing, so each gate counts as a datum before the noisy
            // observations replace them.
            for (auto &row : st.dobs[1])
                row.assign(data.times.size(), 1.0);
            data.stations.push_back(st);
        }
        stations = std::make_unique<TEMStations>(engine, data);
        adapter = std::make_unique<TEMStationsJoint>(*stations);
        sc.joint.tem = adapter.get();
        sc.joint.settings.invertBoundaries = true;
        // This runs on the unchanged scene, so the computed data are those of the true model. A
        // constructor cannot hold an ASSERT, therefore a failure is thrown.
        if (!sc.joint.ForwardAll(flags(), true))
            throw std::runtime_error("the true model's forward failed");
        // Box–Muller from the generator's own numbers, the same on every library.
        std::mt19937 rng(seed);
        // Adding one half keeps the result strictly between 0 and 1: the generator gives 0 to 2^32
        // - 1 and the divisor is 2^32. A 0 would make the logarithm below infinite.
        const auto uniform = [&] { return (static_cast<double>(rng()) + 0.5) / 4294967296.0; };
        for (StationData &st : data.stations)
            for (std::size_t r = 0; r < st.dobs[1].size(); ++r)
                for (std::size_t i = 0; i < st.dobs[1][r].size(); ++i) {
                    const double u1 = uniform(), u2 = uniform();
                    const double noise = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
                    // The noise is relative to each value, so late small voltages are disturbed as
                    // much in proportion as early large ones. A draw of +1 raises a value by 3 %.
                    st.dobs[1][r][i] = st.dcalc[1][r][i] * (1.0 + 0.03 * noise);
                }
    }
    static JointFlags flags() { return only({kJointTem}); }
    // A start deeper and more resistive than the truth: boundaries and resistivities x 1.5.
    void deepStart()
    {
        // Boundaries 1 and 2 move from 80 and 220 m to 120 and 330 m at node 0, and the deepest
        // node reaches 393 m, still above the mesh bottom at 600 m. The observations stay those of
        // the true model.
        for (std::size_t i = 1; i < sc.mesh.layers.size(); ++i)
            for (complexM &b : sc.mesh.layers[i].boundary)
                b.im *= 1.5;
        for (layer &l : sc.mesh.layers)
            for (double &r : l.params[kLayerResistivity])
                r *= 1.5;
    }
};


// The program's defaults (Occam style, "Median" reference) from the deep start. With one
// resistivity node a layer every iteration lowers the misfit: the run is the factor search's,
// step for step, and ends at the model that search gave before shorter steps were added
// (recorded bit for bit: resistivities of the three layers, then the depths of the two
// boundaries at their four nodes).
TEST(JointInversion, RunsWhoseMisfitFallsKeepTheSearchsModelBitForBit)
{
    TemScene t(1, 1);
    t.deepStart();
    t.sc.joint.settings.InversionStyle = 1;
    t.sc.joint.settings.Median = true;
    t.sc.joint.settings.IterNumb = 12;
    ASSERT_TRUE(t.sc.joint.JointInversion(TemScene::flags()));
    // Twelve steps of exactly 1 mean that the best trial of the search was taken whole in each
    // iteration, without a shortened step.
    EXPECT_EQ(t.sc.joint.steps, std::vector<double>(12, 1.0));
    // Hexadecimal literals state each double exactly, with no decimal rounding in between. The
    // first is about 110.4, the resistivity of the top layer. A change in the order of
    // floating-point operations is enough to break the equality.
    const double recorded[] = {
        0x1.b9b9cd017e0dbp+6, 0x1.b0416377d9314p+3, 0x1.d96a714fd5d56p+8,
        0x1.3f2536f9e3212p+6, 0x1.4279803872155p+6, 0x1.47912119cb315p+6,
        0x1.4b14c5b5611c7p+6, 0x1.32efcb9606842p+8, 0x1.33b361247551ap+8,
        0x1.34dbba8fe2f8ap+8, 0x1.35a3d8bbe557ap+8};
    // Collected in the order of the recorded list: three resistivities, then four depths for each
    // of the two boundaries, 11 values in all.
    std::vector<double> model;
    for (const layer &l : t.sc.mesh.layers)
        for (double r : l.params[kLayerResistivity])
            model.push_back(r);
    for (std::size_t i = 1; i < t.sc.mesh.layers.size(); ++i)
        for (const complexM &b : t.sc.mesh.layers[i].boundary)
            model.push_back(b.im);
    EXPECT_EQ(model, std::vector<double>(std::begin(recorded), std::end(recorded)));
    EXPECT_EQ(t.sc.joint.misfits.back(), 5.2301347257568708e-05);
    EXPECT_TRUE(t.sc.joint.takeWarnings().empty());
}

// With two resistivity nodes a layer the factor search's best trial raises the misfit near the
// noise floor (its runs end 0.4 % to 0.8 % above the least misfit they passed). Shorter steps take
// their place: no iteration raises the misfit, and each run ends no higher than the least misfit
// the search alone reached (recorded per noise seed).
TEST(JointInversion, ShorterStepsKeepTheMisfitFromRising)
{
    struct Case {
        unsigned seed;
        double searchLeast;
    } cases[] = {{1, 1.6577662639141187e-05},
                 {2, 1.5172665008906327e-05},
                 {3, 1.5823276213614925e-05},
                 {4, 1.3645792296178523e-05}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "seed " << c.seed);
        TemScene t(2, c.seed);
        t.deepStart();
        t.sc.joint.settings.InversionStyle = 1;
        t.sc.joint.settings.Median = true;
        t.sc.joint.settings.IterNumb = 12;
        ASSERT_TRUE(t.sc.joint.JointInversion(TemScene::flags()));
        const std::vector<double> &m = t.sc.joint.misfits;
        // At least one iteration must have succeeded, otherwise the loop over successive misfits
        // would have nothing to compare.
        ASSERT_GE(m.size(), 2u);
        for (std::size_t k = 1; k < m.size(); ++k)
            EXPECT_LT(m[k], m[k - 1]) << "iteration " << k;
        // The bound belongs to this seed's noise and to these settings. A change to the noise
        // generator, the gates or the starting model makes the recorded figures meaningless.
        EXPECT_LE(m.back(), c.searchLeast);
        // Some iteration needed a shorter step.
        EXPECT_TRUE(std::any_of(t.sc.joint.steps.begin(), t.sc.joint.steps.end(),
                                [](double s) { return s < 1.0; }));
    }
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
