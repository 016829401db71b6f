// A mesh inversion coupled with seismic picks through the mesh first-arrival modeller: the
// engine's run with the modeller the window installs.

#include <gtest/gtest.h>

#include <cmath>

#include "inversion_scene.h"
#include "soundings/first_arrivals.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

// Gravity data and seismic picks are made from a known ground and inverted together, and the
// velocities found must explain the picks clearly better than the starting profile does. Observed,
// starting and final times all come from timesOn on the same mesh, so logMisfit compares like with
// like. The shots need their geometry before the first call of timesOn, and the engine needs its
// modeller factory before the run.
constexpr int kColumns = 30;
constexpr int kRows = 12;

// Times of the picks of `data` on a slowness grid of the scene's mesh.
std::vector<double> timesOn(Scene &sc, const adatasurv &data, const ararofdoubleM &slowness)
{
    refrcl m(1);
    // z and relief are handed over by address, so they must live until CalcTimes has run. The zero
    // relief makes the surface flat.
    arofdoubleM z = sc.mesh.znodes;
    arofdoubleM relief(sc.mesh.xnodes.size(), 0.0);
    m.XNodes = sc.mesh.xnodes;
    m.ZNodes = &z;
    m.Relief = &relief;
    m.Slowness = slowness;
    for (const aasource &shot : data) {
        source src;
        m.Points.push_back({shot.x, 0.0, shot.depth, shot.depth});
        src.point = static_cast<int>(m.Points.size()) - 1;
        for (std::size_t j = 0; j < shot.receiverx.size(); ++j) {
            m.Points.push_back({shot.receiverx[j], 0.0, shot.receiverdepth[j], shot.receiverdepth[j]});
            receiver r;
            r.point = static_cast<int>(m.Points.size()) - 1;
            src.receivers.push_back(r);
        }
        m.Asource.push_back(src);
    }
    m.CalcTimes(true);
    std::vector<double> t;
    for (const source &src : m.Asource)
        for (const receiver &r : src.receivers)
            t.push_back(r.time);
    return t;
}

// Root mean square of the log ratios, so a relative error weighs the same on short and long times:
// computed times twice too long throughout give ln 2, about 0.69. Both lists need the same order,
// positive times and at least one entry.
double logMisfit(const std::vector<double> &observed, const std::vector<double> &computed)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < observed.size(); ++k)
        sum += std::pow(std::log(observed[k]) - std::log(computed[k]), 2);
    return std::sqrt(sum / static_cast<double>(observed.size()));
}

TEST(SeismicCoupling, ACoupledRunLowersTheSeismicMisfit)
{
    Scene sc(kColumns, kRows, 10.0, 10.0, 31, 0.0, 10.0, true, false);
    ararofdoubleM density = gridOf(kColumns, kRows, 0.0);
    for (int c = 13; c < 17; ++c)
        for (int r = 3; r < 6; ++r)
            density[idx(c)][idx(r)] = 0.5;
    sc.synthesise(kGravity, density);

    // Two velocities: 0.5 down to 30 m, 2.5 below; shots along the surface.
    ararofdoubleM truth = gridOf(kColumns, kRows, 0.0);
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            truth[idx(c)][idx(r)] = 1.0 / (r < 3 ? 0.5 : 2.5);
    adatasurv &data = sc.s.lines[0].srtdata;
    for (const double x : {0.0, 150.0, 300.0}) {
        aasource shot;
        shot.x = x;
        for (double rx = 10.0; rx < 300.0; rx += 20.0) {
            // Receivers stand at 10, 30, ... 290, so only the shot at 150 meets one. That pick has
            // no offset, and a zero time has no finite logarithm. It leaves 15 + 14 + 15 = 44
            // picks.
            if (rx == x)
                continue;
            shot.receiverx.push_back(rx);
            shot.receiverdepth.push_back(0.0);
        }
        data.push_back(shot);
    }
    const std::vector<double> observed = timesOn(sc, data, truth);
    // timesOn returns the times shot by shot and receiver by receiver, so one running index hands
    // them back in the same nesting.
    std::size_t k = 0;
    for (aasource &shot : data)
        for (std::size_t j = 0; j < shot.receiverx.size(); ++j)
            shot.times.push_back(observed[k++]);
    sc.s.lines[0].hassrt = true;

    // The start: the engine's default velocity profile, 0.2 at the top to 2.0 at the bottom.
    ararofdoubleM start = gridOf(kColumns, kRows, 0.0);
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            start[idx(c)][idx(r)] = 1.0 / (0.2 + 1.8 * r / (kRows - 1));
    const double before = logMisfit(observed, timesOn(sc, data, start));

    ResForwardInvers &e = *sc.engine;
    e.Coupling.CreateSeismicModeller = [] { return std::make_unique<refrcl>(1); };
    ararofdoubleM velocities;
    e.Context.velmodel = &velocities;
    sc.settings.switches.Seismicdata2 = true;
    sc.settings.IterNumb = 4;
    ASSERT_TRUE(sc.run());
    ASSERT_NE(dynamic_cast<refrcl *>(e.Coupling.SeismicModeller.get()), nullptr);
    ASSERT_EQ(velocities.size(), idx(kColumns));

    ararofdoubleM slowness = velocities;
    for (auto &column : slowness)
        for (double &v : column)
            v = 1.0 / v;
    const double after = logMisfit(observed, timesOn(sc, data, slowness));
    // The misfit has to fall by more than 30 %, so a run that barely moves the velocities fails.
    EXPECT_LT(after, 0.7 * before) << before << " -> " << after;
}

}  // namespace KESTRANE_UNITY_ID
