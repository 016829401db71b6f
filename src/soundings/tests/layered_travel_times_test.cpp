#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "soundings/layered_travel_times.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

constexpr double kPi = std::numbers::pi;

// A gather: shot at sx (depth below the surface sz), receivers at the surface.
aasource gather(double sx, const arofdoubleM &rx, double sz = 0.0, arofdoubleM rz = {})
{
    aasource s;
    s.x = sx;
    s.depth = sz;
    s.receiverx = rx;
    s.receiverdepth = rz.empty() ? arofdoubleM(rx.size(), 0.0) : rz;
    s.times.assign(rx.size(), 1.0);
    s.calctimes.assign(rx.size(), kMissing);
    return s;
}

arofdoubleM spread(double first, double step, int n)
{
    arofdoubleM v;
    for (int i = 0; i < n; ++i)
        v.push_back(first + step * i);
    return v;
}

// A boundary from xa to xb in `intervals` equal steps at depth z(x).
template <typename Z> arofcomplexM boundary(double xa, double xb, int intervals, Z z)
{
    arofcomplexM b;
    for (int i = 0; i <= intervals; ++i) {
        const double x = xa + (xb - xa) * i / intervals;
        b.push_back({x, z(x)});
    }
    return b;
}

// Flat layers under a flat surface: depths of boundaries 1 … and slownesses per layer.
LayeredTimeModel flatModel(const arofdoubleM &depths, const arofdoubleM &slowness, double xa, double xb, int intervals,
                           int threads = 0)
{
    LayeredTimeModel m(threads);
    m.layers.resize(slowness.size());
    for (std::size_t k = 0; k < slowness.size(); ++k)
        m.layers[k].slownesses = {slowness[k]};
    for (std::size_t k = 1; k < slowness.size(); ++k) {
        const double z = depths[k - 1];
        m.layers[k].boundary = boundary(xa, xb, intervals, [z](double) { return z; });
    }
    m.relief = {{xa, 0.0}, {xb, 0.0}};
    return m;
}

double worstRelativeError(const adatasurv &data, auto closedForm)
{
    double worst = 0.0;
    for (const aasource &g : data)
        for (std::size_t i = 0; i < g.receiverx.size(); ++i) {
            const double t = closedForm(g, std::fabs(g.receiverx[i] - g.x));
            worst = std::max(worst, std::fabs(g.calctimes[i] - t) / t);
        }
    return worst;
}

void computeTimes(LayeredTimeModel &m, adatasurv &data)
{
    m.setData(&data);
    m.CollectSRTPoints();
    NullProgress progress;
    auto r = m.LayeredTravelTimes(true, false, progress);
    EXPECT_TRUE(r && *r);
}

// Two flat layers: the direct wave up to the crossover distance, the head wave beyond it; the
// error falls as the boundary nodes get closer.
TEST(LayeredTravelTimes, FlatTwoLayersMatchClosedForm)
{
    const double v1 = 1.0, v2 = 3.0, h = 20.0; // m/ms, m
    const double crossover = 2.0 * h * std::sqrt((v2 + v1) / (v2 - v1));
    const auto closed = [&](const aasource &, double x) {
        return std::min(x / v1, x / v2 + 2.0 * h * std::sqrt(1.0 / (v1 * v1) - 1.0 / (v2 * v2)));
    };
    double errors[2];
    int i = 0;
    for (const int intervals : {4, 16}) {
        LayeredTimeModel m = flatModel({h}, {1.0 / v1, 1.0 / v2}, -10.0, 250.0, intervals);
        adatasurv data = {gather(0.0, spread(10.0, 10.0, 24)), gather(240.0, spread(0.0, 10.0, 24))};
        computeTimes(m, data);
        // Both sides of the crossover are present.
        EXPECT_LT(10.0, crossover);
        EXPECT_GT(240.0, crossover);
        errors[i++] = worstRelativeError(data, closed);
    }
    EXPECT_LT(errors[1], 1e-3);
    EXPECT_LT(errors[1], errors[0]);
}

// Three flat layers: the deepest head wave x/v3 + 2h1·√(1/v1² − 1/v3²) + 2h2·√(1/v2² − 1/v3²)
// wins at long offsets.
TEST(LayeredTravelTimes, FlatThreeLayersMatchClosedForm)
{
    const double v1 = 1.0, v2 = 2.0, v3 = 4.0, h1 = 10.0, h2 = 15.0;
    const auto head = [](double x, double vb, double term) { return x / vb + term; };
    const double t2 = 2.0 * h1 * std::sqrt(1.0 / (v1 * v1) - 1.0 / (v2 * v2));
    const double t3 = 2.0 * h1 * std::sqrt(1.0 / (v1 * v1) - 1.0 / (v3 * v3)) +
                      2.0 * h2 * std::sqrt(1.0 / (v2 * v2) - 1.0 / (v3 * v3));
    const auto closed = [&](const aasource &, double x) {
        return std::min({x / v1, head(x, v2, t2), head(x, v3, t3)});
    };
    LayeredTimeModel m = flatModel({h1, h1 + h2}, {1.0 / v1, 1.0 / v2, 1.0 / v3}, 0.0, 300.0, 20);
    adatasurv data = {gather(0.0, spread(5.0, 10.0, 30))};
    computeTimes(m, data);
    EXPECT_LT(worstRelativeError(data, closed), 1e-3);
    // The far receivers see the deepest head wave.
    EXPECT_LT(head(295.0, v3, t3), head(295.0, v2, t2));
}

// A dipping interface: t = x·sin(ic ± β)/v1 + 2·hs·cos(ic)/v1, down-dip with +, up-dip with −,
// hs the perpendicular depth under the shot.
TEST(LayeredTravelTimes, DippingInterfaceUpAndDownDip)
{
    const double v1 = 1.0, v2 = 3.0, beta = 5.0 * kPi / 180.0, z0 = 15.0;
    const double ic = std::asin(v1 / v2);
    const auto depth = [&](double x) { return z0 + x * std::tan(beta); };
    const auto closed = [&](const aasource &g, double x) {
        const double hs = depth(g.x) * std::cos(beta);
        const bool downDip = g.receiverx.back() > g.x;
        const double refracted =
            x * std::sin(ic + (downDip ? beta : -beta)) / v1 + 2.0 * hs * std::cos(ic) / v1;
        return std::min(x / v1, refracted);
    };
    double errors[2];
    int i = 0;
    for (const int intervals : {4, 20}) {
        LayeredTimeModel m;
        m.layers.resize(2);
        m.layers[0].slownesses = {1.0 / v1};
        m.layers[1].slownesses = {1.0 / v2};
        m.layers[1].boundary = boundary(-10.0, 250.0, intervals, depth);
        m.relief = {{-10.0, 0.0}, {250.0, 0.0}};
        adatasurv data = {gather(0.0, spread(10.0, 10.0, 24)), gather(240.0, spread(0.0, 10.0, 24))};
        computeTimes(m, data);
        errors[i++] = worstRelativeError(data, closed);
    }
    EXPECT_LT(errors[1], 1e-3);
    EXPECT_LE(errors[1], errors[0]);
}

// Three layers with lateral slowness changes and bent boundaries over a bent relief, a buried
// shot and shots at both ends.
LayeredTimeModel derivativeModel(int threads = 0)
{
    LayeredTimeModel m(threads);
    m.layers.resize(3);
    m.layers[0].slownesses = {1.0, 0.8, 0.9};
    m.layers[1].slownesses = {0.5, 0.45};
    m.layers[2].slownesses = {0.25, 0.3, 0.22, 0.27};
    m.layers[1].boundary = boundary(0.0, 200.0, 5, [](double x) { return 12.0 + 3.0 * std::sin(x / 40.0); });
    m.layers[2].boundary = boundary(0.0, 200.0, 5, [](double x) { return 30.0 + 0.04 * x + 2.0 * std::cos(x / 25.0); });
    m.relief = {{0.0, 0.0}, {50.0, 1.0}, {100.0, 0.5}, {150.0, 2.0}, {200.0, 0.0}};
    return m;
}

adatasurv derivativeData()
{
    return {gather(5.0, spread(15.0, 12.0, 15)), gather(100.0, spread(4.0, 16.0, 12), 6.0),
            gather(195.0, spread(5.0, 14.0, 13))};
}

struct ParamRef {
    bool boundaryParam;
    int layer;
    int node;
};

// Derivatives × tcalc against central differences of the times (no rebuild), boundary
// parameters as depths ("for Z" ticked) and as thicknesses (cleared).
TEST(LayeredTravelTimes, DerivativesMatchFiniteDifferences)
{
    for (const bool forZ : {true, false}) {
        LayeredTimeModel m = derivativeModel();
        m.forZ = forZ;
        adatasurv data = derivativeData();
        m.setData(&data);
        m.CollectSRTPoints();
        NullProgress progress;
        ASSERT_TRUE(m.LayeredTravelTimes(true, true, progress));
        ASSERT_EQ(m.boundaryParameterCount(), 12);
        ASSERT_EQ(m.slownessParameterCount(), 9);
        ASSERT_EQ(m.pickCount(), 40);
        std::vector<arofdoubleM> analytic;
        arofdoubleM tcalc;
        for (const aasource &g : data)
            tcalc.insert(tcalc.end(), g.calctimes.begin(), g.calctimes.end());
        for (const auto &v : m.derivatives()) {
            arofdoubleM col(40);
            for (int i = 0; i < 40; ++i)
                col[static_cast<std::size_t>(i)] = v->GetValue(i) * tcalc[static_cast<std::size_t>(i)];
            analytic.push_back(col);
        }

        const auto times = [&]() {
            EXPECT_TRUE(m.LayeredTravelTimes(false, false, progress));
            arofdoubleM t;
            for (const aasource &g : data)
                t.insert(t.end(), g.calctimes.begin(), g.calctimes.end());
            return t;
        };
        std::vector<ParamRef> params;
        for (int k = 1; k < 3; ++k)
            for (int j = 0; j < 6; ++j)
                params.push_back({true, k, j});
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < static_cast<int>(m.layers[static_cast<std::size_t>(k)].slownesses.size()); ++j)
                params.push_back({false, k, j});
        ASSERT_EQ(params.size(), analytic.size());

        int nonzero = 0;
        double worstRel = 0.0;
        for (std::size_t p = 0; p < params.size(); ++p) {
            const ParamRef r = params[p];
            const auto shift = [&](double d) {
                if (r.boundaryParam) {
                    // As thicknesses, the boundary moves together with every boundary under it.
                    const int last = forZ ? r.layer : 2;
                    for (int k = r.layer; k <= last; ++k)
                        m.layers[static_cast<std::size_t>(k)].boundary[static_cast<std::size_t>(r.node)].im += d;
                } else {
                    m.layers[static_cast<std::size_t>(r.layer)].slownesses[static_cast<std::size_t>(r.node)] += d;
                }
            };
            const double h = r.boundaryParam ? 1e-3 : 1e-4 * m.layers[static_cast<std::size_t>(r.layer)].slownesses[static_cast<std::size_t>(r.node)];
            shift(h);
            const arofdoubleM up = times();
            shift(-2.0 * h);
            const arofdoubleM down = times();
            shift(h);
            double largest = 0.0;
            for (const double v : analytic[p])
                largest = std::max(largest, std::fabs(v));
            for (std::size_t i = 0; i < up.size(); ++i) {
                const double fd = (up[i] - down[i]) / (2.0 * h);
                worstRel = std::max(worstRel, std::fabs(analytic[p][i] - fd) / std::max(std::fabs(fd), 1e-2 * largest));
                EXPECT_NEAR(analytic[p][i], fd, 1e-3 * std::max(std::fabs(fd), 1e-2 * largest))
                    << "forZ " << forZ << " parameter " << p << " pick " << i;
                if (analytic[p][i] != 0.0)
                    ++nonzero;
            }
        }
        EXPECT_GT(nonzero, 100);
        EXPECT_LT(worstRel, 1e-3);
    }
}

// A shot 5 m deep gets a node of its own between two copies of its surface node; one 0.05 m
// deep sits on the surface node. A flat relief gives surface nodes at the data points only.
TEST(LayeredTravelTimes, BuriedShotsAndSurfaceNodes)
{
    LayeredTimeModel m = flatModel({20.0}, {1.0, 0.5}, 0.0, 100.0, 4);
    adatasurv data = {gather(30.0, {10.0, 50.0, 70.0}, 5.0), gather(60.0, {10.0, 50.0}, 0.05)};
    computeTimes(m, data);
    ASSERT_EQ(m.surfaceNodeCount(), 7); // 10, 30, (30, 5), 30, 50, 60, 70
    const auto &nodes = m.nodes();
    EXPECT_EQ(nodes[1].x, 30.0);
    EXPECT_EQ(nodes[2].x, 30.0);
    EXPECT_EQ(nodes[2].z, 5.0);
    EXPECT_TRUE(nodes[2].buried);
    EXPECT_EQ(nodes[3].z, 0.0);
    EXPECT_FALSE(nodes[1].buried);
    EXPECT_EQ(m.gathers()[0].shotnode, 2);
    EXPECT_EQ(m.gathers()[1].shotnode, 5);
    EXPECT_NEAR(m.gathers()[1].shotz, 0.05, 1e-15);
    // The buried shot: the receiver at 10 m, straight through layer 0.
    EXPECT_NEAR(data[0].calctimes[0], std::hypot(20.0, 5.0), 1e-9);
    EXPECT_EQ(m.gathers()[1].datumindex, (arofintM{3, 4}));

    // With a relief that is not flat its points inside the model join the surface.
    LayeredTimeModel bent = flatModel({20.0}, {1.0, 0.5}, 0.0, 100.0, 4);
    bent.relief = {{-20.0, 0.0}, {40.0, 2.0}, {80.0, 1.0}, {120.0, 0.0}};
    adatasurv data2 = {gather(30.0, {10.0, 50.0})};
    computeTimes(bent, data2);
    EXPECT_EQ(bent.surfaceNodeCount(), 5); // 10, 30, 40, 50, 80
    EXPECT_NEAR(bent.gathers()[0].recz[1], 2.0 - 0.25, 1e-12);
}

// Picks faster than 0.01 get 0.01.
TEST(LayeredTravelTimes, LeastPickTime)
{
    LayeredTimeModel m = flatModel({20.0}, {1e-5, 1e-5}, 0.0, 100.0, 2);
    adatasurv data = {gather(30.0, {30.5, 40.0})};
    computeTimes(m, data);
    EXPECT_EQ(data[0].calctimes[0], kLeastPickTime);
    EXPECT_EQ(data[0].calctimes[1], kLeastPickTime);
}

// Models the modeller cannot take are refused with a message; a stop between gathers ends the
// computation.
TEST(LayeredTravelTimes, RefusedModelsAndStop)
{
    adatasurv data = {gather(0.0, {10.0, 20.0}), gather(20.0, {0.0, 10.0})};
    NullProgress progress;
    LayeredTimeModel single;
    single.layers.resize(1);
    single.layers[0].slownesses = {1.0};
    single.setData(&data);
    auto r = single.LayeredTravelTimes(true, false, progress);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "layered SRT needs at least two layers");

    LayeredTimeModel uneven = flatModel({10.0, 20.0}, {1.0, 0.5, 0.3}, 0.0, 100.0, 4);
    uneven.layers[2].boundary.pop_back();
    uneven.setData(&data);
    EXPECT_FALSE(uneven.LayeredTravelTimes(true, true, progress));

    // One thread: the gathers one after the other, the window served after each.
    LayeredTimeModel m = flatModel({10.0}, {1.0, 0.5}, 0.0, 100.0, 4, 1);
    m.setData(&data);
    m.CollectSRTPoints();
    StopRequest stop;
    struct StopAfterFirst : Progress {
        using Progress::Progress;
        StopRequest *request = nullptr;
        int pumps = 0;
        void pump() override
        {
            if (++pumps == 1)
                request->request(StopSource::RunButton);
        }
    } stopping(&stop);
    stopping.request = &stop;
    data[1].calctimes = {kMissing, kMissing};
    auto s = m.LayeredTravelTimes(true, false, stopping);
    ASSERT_TRUE(s);
    EXPECT_FALSE(*s);
    EXPECT_EQ(stopping.pumps, 1);
    EXPECT_NE(data[0].calctimes[0], kMissing);
    EXPECT_EQ(data[1].calctimes[0], kMissing);
}

// Gathers searched side by side give the same times and derivatives as one thread.
TEST(LayeredTravelTimes, WorkersGiveTheSameResults)
{
    adatasurv one = derivativeData(), four = derivativeData();
    LayeredTimeModel a = derivativeModel(1), b = derivativeModel(4);
    ASSERT_EQ(a.workerCount(), 1);
    ASSERT_EQ(b.workerCount(), 4);
    NullProgress progress;
    a.setData(&one);
    b.setData(&four);
    a.CollectSRTPoints();
    b.CollectSRTPoints();
    ASSERT_TRUE(a.LayeredTravelTimes(true, true, progress));
    ASSERT_TRUE(b.LayeredTravelTimes(true, true, progress));
    EXPECT_EQ(one, four);
    ASSERT_EQ(a.derivatives().size(), b.derivatives().size());
    for (std::size_t p = 0; p < a.derivatives().size(); ++p)
        for (int i = 0; i < a.pickCount(); ++i)
            ASSERT_EQ(a.derivatives()[p]->GetValue(i), b.derivatives()[p]->GetValue(i)) << p << " " << i;
}

// A random layered model: bent boundaries (some flat, some touching the one above), velocities
// drawn from a few values, a flat or bent relief, shots at the surface and buried. Node
// spacings, flat depths and slownesses are whole or halves, so that segments along flat
// boundaries and different paths often take exactly equal times. A symmetric scene mirrors
// all of it about the middle with a shot there.
struct Scene {
    alay layers;
    arofcomplexM relief;
    adatasurv data;
};

Scene randomScene(unsigned seed, bool symmetric)
{
    std::mt19937 rng(seed);
    const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const int count = 2 + pick(3), intervals = 4 + 2 * pick(4);
    const double xa = 0.0, xb = kBoundarySteps * intervals, mid = xb / 2;
    const auto at = [&](double fraction) { return std::round(xb * fraction); };
    const double slows[] = {1.0, 0.5, 0.5, 0.25};
    const bool oneVelocity = pick(4) == 0;
    Scene sc;
    sc.layers.resize(static_cast<std::size_t>(count));
    double base = 0.0;
    for (int k = 0; k < count; ++k) {
        raytr::layer &l = sc.layers[static_cast<std::size_t>(k)];
        const int nodes = 1 + pick(4);
        for (int j = 0; j < nodes; ++j) {
            const int mirror = symmetric ? std::min(j, nodes - 1 - j) : j;
            l.slownesses.push_back(oneVelocity ? 0.5 : slows[(pick(4) + (symmetric ? mirror : 0)) % 4]);
        }
        if (symmetric)
            for (int j = 0; j < nodes / 2; ++j)
                l.slownesses[static_cast<std::size_t>(nodes - 1 - j)] = l.slownesses[static_cast<std::size_t>(j)];
        if (k == 0)
            continue;
        const bool touching = k >= 2 && pick(5) == 0;
        base += touching ? 0.0 : 3.0 + pick(10);
        const double amp = pick(2) == 0 ? 0.0 : uniform(0.5, 3.0), phase = uniform(0.0, 6.0);
        l.boundary = boundary(xa, xb, intervals, [&](double x) {
            return base + (symmetric ? amp * std::cos((x - mid) / 17.0) : amp * std::sin(x / 17.0 + phase));
        });
        if (touching)
            l.boundary = sc.layers[static_cast<std::size_t>(k - 1)].boundary;
    }
    if (pick(2) == 0) {
        sc.relief = {{xa, 0.0}, {xb, 0.0}};
    } else {
        for (double x = xa; x <= xb; x += 10.0)
            sc.relief.push_back({x, symmetric ? 1.0 - std::cos((x - mid) / 20.0) : 1.0 + std::sin(x / 15.0)});
    }
    if (symmetric) {
        sc.data = {gather(mid, {0.0, at(0.15), at(0.3), at(0.4), xb - at(0.4), xb - at(0.3), xb - at(0.15), xb}),
                   gather(mid, {at(0.1), at(0.25), xb - at(0.25), xb - at(0.1)}, 4.0)};
    } else {
        arofdoubleM left, right, all;
        for (int r = 1; r <= 6; ++r) {
            left.push_back(at(0.15 * r));
            right.push_back(xb - at(0.15 * r));
        }
        for (int r = 0; r <= 5; ++r)
            all.push_back(at(0.2 * r));
        sc.data = {gather(at(uniform(0.0, 0.1)), left), gather(at(uniform(0.4, 0.6)), all, 3.0),
                   gather(xb - at(uniform(0.0, 0.1)), right)};
    }
    return sc;
}

struct Outcome {
    adatasurv data;
    std::vector<std::vector<float>> derivatives;
    std::vector<std::vector<int>> predecessors; // per gather
};

// Times, derivatives (a rebuild, then a trial of changed values) and each gather's
// predecessors, with every candidate looked at or with the blocks that cannot gain passed by.
Outcome outcome(const Scene &sc, bool plain)
{
    Outcome o;
    o.data = sc.data;
    LayeredTimeModel m(1);
    m.layers = sc.layers;
    m.relief = sc.relief;
    m.plainScan = plain;
    m.setData(&o.data);
    m.CollectSRTPoints();
    NullProgress progress;
    const auto r = m.LayeredTravelTimes(true, true, progress);
    EXPECT_TRUE(r && *r);
    for (raytr::layer &l : m.layers) {
        for (double &v : l.slownesses)
            v *= 1.1;
        for (complexM &p : l.boundary)
            p.im += 0.5;
    }
    m.SyncBoundaryNodes();
    const auto trial = m.LayeredTravelTimes(false, true, progress);
    EXPECT_TRUE(trial && *trial);
    for (const auto &d : m.derivatives()) {
        o.derivatives.emplace_back();
        for (int i = 0; i < m.pickCount(); ++i)
            o.derivatives.back().push_back(d->GetValue(i));
    }
    for (const aasource &g : sc.data) {
        adatasurv one = {g};
        m.setData(&one);
        m.CollectSRTPoints();
        const auto single = m.LayeredTravelTimes(true, false, progress);
        EXPECT_TRUE(single && *single);
        o.predecessors.push_back(m.lastPredecessors());
    }
    return o;
}

// Passing by the candidates that cannot gain changes no time, no predecessor and no derivative,
// equal times included: against the search that looks at every candidate.
TEST(LayeredTravelTimes, PassingByChangesNothing)
{
    for (unsigned seed = 1; seed <= 10; ++seed)
        for (const bool symmetric : {false, true}) {
            const Scene sc = randomScene(seed, symmetric);
            const Outcome plain = outcome(sc, true), fast = outcome(sc, false);
            SCOPED_TRACE(testing::Message() << "seed " << seed << (symmetric ? " symmetric" : ""));
            EXPECT_EQ(fast.data, plain.data);
            EXPECT_EQ(fast.derivatives, plain.derivatives);
            EXPECT_EQ(fast.predecessors, plain.predecessors);
            ASSERT_FALSE(plain.predecessors.empty());
            EXPECT_GT(std::count_if(plain.predecessors[0].begin(), plain.predecessors[0].end(), [](int p) { return p >= 0; }),
                      1);
        }
}

}  // namespace KESTRANE_UNITY_ID
