/*
 * Tests the travel-time modeller against closed-form times, and its Jacobian against the times
 * themselves. Scene builds a rectangular mesh with one block per cell, adds shots and receivers as
 * points, and hands everything to a refrcl; CalcTimes or CalcJacobian then writes the times back
 * into the receivers. Jacobian columns count picks through the shots in order and, within a shot,
 * through its receivers, so the loops here must keep that order. ArrivalTournament, a queue that
 * yields the position with the smallest time, is tested alone first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "soundings/first_arrivals.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// The argument must not be negative: −1 would become a huge index. The queue test therefore
// asserts that a popped position is at least 0 before using it.
std::size_t idx(int i) { return static_cast<std::size_t>(i); }

// A flat mesh of `columns` x `rows` cells of the given sizes, one block per cell, and a velocity
// that depends on the cell centre's depth.
struct Scene {
    // Held apart so a moved scene keeps the addresses the modeller reads.
    std::unique_ptr<arofdoubleM> zNodes = std::make_unique<arofdoubleM>();
    std::unique_ptr<arofdoubleM> relief = std::make_unique<arofdoubleM>();
    // Declared last and so destroyed first: the modeller holds raw pointers to the two arrays
    // above, which must outlive it.
    std::unique_ptr<refrcl> m;

    Scene(int columns, double dx, int rows, double dz, const std::function<double(double)> &velocity,
          int threads = 1)
    {
        m = std::make_unique<refrcl>(threads);
        for (int i = 0; i <= columns; ++i)
            m->XNodes.push_back(i * dx);
        for (int j = 0; j <= rows; ++j)
            zNodes->push_back(j * dz);
        relief->assign(idx(columns + 1), 0.0);
        m->ZNodes = zNodes.get();
        m->Relief = relief.get();
        // CellBlock is indexed [row][column], but Slowness below is [column][row]; swapping them
        // goes out of range on a mesh that isn't square.
        m->CellBlock.assign(idx(rows), arofintM(idx(columns), 0));
        // Blocks are numbered down the columns. With 10 rows, block 57 is column 5, row 7; the
        // tests invert this with b / rows and b % rows.
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                m->CellBlock[idx(j)][idx(i)] = i * rows + j;
        m->BlockCount = columns * rows;
        m->Slowness.assign(idx(columns), arofdoubleM(idx(rows), 0.0));
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j)
                m->Slowness[idx(i)][idx(j)] = 1.0 / velocity((j + 0.5) * dz);
    }

    int point(double x, double depth)
    {
        // Places are not merged: a position used twice gets two indices. A shot's point is added
        // before its receivers, so point 0 is the first shot and point 1 its first receiver.
        m->Points.push_back({x, 0.0, depth, depth});
        return static_cast<int>(m->Points.size()) - 1;
    }

    // A shot with receivers at the given (x, depth) positions.
    void shot(double x, double depth, const std::vector<std::pair<double, double>> &receivers)
    {
        source s;
        s.point = point(x, depth);
        for (const auto &[rx, rz] : receivers) {
            receiver r;
            r.point = point(rx, rz);
            s.receivers.push_back(r);
        }
        m->Asource.push_back(s);
    }
};

double distance(const refrcl &m, const source &s, const receiver &r)
{
    const aelectr &a = m.Points[idx(s.point)];
    const aelectr &b = m.Points[idx(r.point)];
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(ArrivalTournament, LevelsFollowTheRegionSize)
{
    // The fan-out k is the rounded-up root of n, and each level is the one below divided by k,
    // rounded up. For 2000, √2000 gives 45 and one level of 45. For 3000, the cube root gives 15,
    // then 3000/15 = 200 and 200/15 gives 14.
    struct Case {
        int n, k;
        std::vector<int> levels;
    } cases[] = {{2000, 45, {45}}, {3000, 15, {200, 14}}, {1, 1, {1}}, {2500, 14, {179, 13}}};
    for (const Case &c : cases) {
        ArrivalTournament t;
        t.setup(c.n);
        EXPECT_EQ(t.fanOut(), c.k) << c.n;
        EXPECT_EQ(t.levelSizes(), c.levels) << c.n;
    }
}

TEST(ArrivalTournament, YieldsTimesInOrderAndEqualTimesByQueuePosition)
{
    for (const int n : {7, 2000, 3000}) {
        std::mt19937 rng(n);
        std::uniform_int_distribution<int> pick(0, 50);
        std::vector<double> time(idx(n));
        ArrivalTournament t;
        t.setup(n);
        for (int i = 0; i < n; ++i) {
            time[idx(i)] = pick(rng) + 100.0; // many equal times
            t.lower(i, time[idx(i)]);
        }
        // Lowering keeps the order: a later lower of an earlier position wins.
        for (int i = 0; i < n; i += 5) {
            // Times start between 100 and 150, so subtracting 60 puts every fifth position ahead
            // of all the others.
            time[idx(i)] -= 60.0;
            t.lower(i, time[idx(i)]);
        }
        double last = -1.0;
        int lastPos = -1;
        for (int k = 0; k < n; ++k) {
            const int pos = t.popMin();
            ASSERT_GE(pos, 0);
            ASSERT_GE(time[idx(pos)], last);
            // Times that never fall, with positions rising strictly among equals, also rule out a
            // position being popped twice; n pops thus return all n positions.
            if (time[idx(pos)] == last) {
                EXPECT_GT(pos, lastPos);
            }
            last = time[idx(pos)];
            lastPos = pos;
        }
        EXPECT_EQ(t.popMin(), -1);
    }
}

TEST(FirstArrivals, HomogeneousHalfSpaceGivesStraightRays)
{
    // Surface receivers along the line and a borehole fan: every direction from 0 to 90 degrees.
    Scene s(40, 5.0, 20, 5.0, [](double) { return 2.0; });
    std::vector<std::pair<double, double>> receivers;
    for (double x = 5.0; x < 200.0; x += 7.5)
        receivers.push_back({x, 0.0});
    for (double z = 3.0; z < 100.0; z += 6.1)
        receivers.push_back({101.3, z});
    s.shot(0.0, 0.0, receivers);
    s.shot(97.0, 12.7, receivers); // a buried shot inside a cell
    s.m->CalcTimes(true);
    EXPECT_EQ(s.m->UnreachedCount(), 0);
    double worst = 0.0;
    for (const source &src : s.m->Asource)
        for (const receiver &r : src.receivers) {
            // No receiver coincides with a shot, so truth is above zero and can serve as divisor.
            const double truth = distance(*s.m, src, r) / 2.0;
            ASSERT_FALSE(isMissing(r.time));
            // The graph's directions are discrete: the time is never below the straight ray and
            // lies within 0.5 % above it.
            EXPECT_GE(r.time, truth * (1.0 - 1e-12));
            worst = std::max(worst, (r.time - truth) / truth);
        }
    EXPECT_LT(worst, 0.005);
}

TEST(FirstArrivals, TwoLayersGiveTheHeadWaveBeyondTheCrossover)
{
    const double v1 = 1.0, v2 = 3.0, h = 10.0;
    Scene s(60, 4.0, 20, 2.5, [&](double z) { return z < h ? v1 : v2; });
    std::vector<std::pair<double, double>> receivers;
    for (double x = 8.0; x <= 236.0; x += 12.0)
        receivers.push_back({x, 0.0});
    s.shot(0.0, 0.0, receivers);
    s.m->CalcTimes(true);
    // With these values the delay is 20·√(8/9) ≈ 18.86 and the crossover 20·√2 ≈ 28.28. At x = 32
    // the head wave needs 10.67 + 18.86 = 29.52 against 32 for the direct wave.
    const double delay = 2.0 * h * std::sqrt(1.0 / (v1 * v1) - 1.0 / (v2 * v2));
    const double crossover = 2.0 * h * std::sqrt((v2 + v1) / (v2 - v1));
    int beyond = 0;
    for (const receiver &r : s.m->Asource[0].receivers) {
        const double x = s.m->Points[idx(r.point)].x;
        const double truth = std::min(x / v1, x / v2 + delay);
        EXPECT_NEAR(r.time, truth, 0.01 * truth) << x;
        // Counts receivers past the crossover, so the test can't pass on direct waves alone.
        beyond += x > crossover ? 1 : 0;
    }
    EXPECT_GT(beyond, 10);
}

TEST(FirstArrivals, LinearGradientGivesTheCircularRayTime)
{
    const double v0 = 1.0, g = 0.05;
    Scene s(40, 4.0, 60, 1.0, [&](double z) { return v0 + g * z; });
    std::vector<std::pair<double, double>> receivers;
    for (double x = 15.0; x <= 120.0; x += 15.0) // the deepest ray turns at 43 m
        receivers.push_back({x, 0.0});
    s.shot(0.0, 0.0, receivers);
    s.m->CalcTimes(true);
    for (const receiver &r : s.m->Asource[0].receivers) {
        const double x = s.m->Points[idx(r.point)].x;
        // At x = 120 this is acosh(19)/0.05 ≈ 72.7, well below the 120 of a path along the surface
        // at v0. The mesh holds the gradient in steps, one velocity per row.
        const double truth = std::acosh(1.0 + g * g * x * x / (2.0 * v0 * v0)) / g;
        EXPECT_NEAR(r.time, truth, 0.01 * truth) << x;
    }
}

// A layered model with a buried shot and receivers at the surface and in a borehole.
Scene jacobianScene(int threads)
{
    Scene s(20, 5.0, 10, 4.0, [](double z) { return 1.0 + 0.1 * z; }, threads);
    // The fixed seed gives each call the same model whatever the thread count; the tests that
    // compare two scenes depend on it.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> jitter(0.8, 1.25);
    for (auto &column : s.m->Slowness)
        for (double &v : column)
            v *= jitter(rng);
    std::vector<std::pair<double, double>> receivers;
    for (double x = 3.0; x < 100.0; x += 8.0)
        receivers.push_back({x, 0.0});
    receivers.push_back({52.5, 17.0});
    for (double shot : {0.0, 31.0, 77.7, 100.0})
        s.shot(shot, shot == 31.0 ? 6.3 : 0.0, receivers);
    return s;
}

TEST(FirstArrivals, JacobianHoldsTheRayLengthsOverTheTime)
{
    Scene s = jacobianScene(1);
    s.m->CalcJacobian();
    // A reference, not a copy: the check further down reads it after more CalcTimes calls and
    // relies on those leaving the Jacobian alone.
    const auto &J = s.m->Jacobian;
    ASSERT_EQ(J.size(), idx(s.m->BlockCount));
    const int rows = 10;
    int pick = 0;
    for (const source &src : s.m->Asource)
        for (const receiver &r : src.receivers) {
            // Counted before the skip below, so a pick left out still takes up its column.
            const int i = pick++;
            if (r.time == 0.0 || isMissing(r.time))
                continue;
            // Sum of length x slowness over the blocks is the time itself.
            double sum = 0.0;
            // An entry is ray length over time, so multiplying by slowness and summing gives t/t =
            // 1.
            for (int b = 0; b < s.m->BlockCount; ++b)
                sum += J[idx(b)][idx(i)] * s.m->Slowness[idx(b / rows)][idx(b % rows)];
            EXPECT_NEAR(sum, 1.0, 1e-9) << i;
        }

    // Fermat: a small slowness change of one block changes each time by J * t * ds.
    const ararofdoubleM base = s.m->Slowness;
    // Saved because the perturbed runs overwrite the receivers' times.
    std::vector<double> t0;
    for (const source &src : s.m->Asource)
        for (const receiver &r : src.receivers)
            t0.push_back(r.time);
    for (const int b : {0, 23, 57, 101, 144}) {
        const double ds = 1e-6 * base[idx(b / rows)][idx(b % rows)];
        s.m->Slowness[idx(b / rows)][idx(b % rows)] = base[idx(b / rows)][idx(b % rows)] + ds;
        s.m->CalcTimes(false);
        std::vector<double> up;
        for (const source &src : s.m->Asource)
            for (const receiver &r : src.receivers)
                up.push_back(r.time);
        s.m->Slowness[idx(b / rows)][idx(b % rows)] = base[idx(b / rows)][idx(b % rows)] - ds;
        s.m->CalcTimes(false);
        int k = 0;
        for (const source &src : s.m->Asource)
            for (const receiver &r : src.receivers) {
                // Central difference: the times at +ds were kept in up, and r.time now holds those
                // at −ds. The quotient is the ray length in the block, which is J·t.
                const double dt = (up[idx(k)] - r.time) / (2.0 * ds);
                EXPECT_NEAR(dt, J[idx(b)][idx(k)] * t0[idx(k)], 1e-6 * t0[idx(k)]) << b << " " << k;
                ++k;
            }
        s.m->Slowness = base;
    }
}

TEST(FirstArrivals, AFixedCellAddsNothingWhileRaysCrossIt)
{
    Scene free = jacobianScene(1);
    Scene fixed = jacobianScene(1);
    // The top cell of column 4: surface rays of the first shot cross it.
    fixed.m->CellBlock[0][4] = -1;
    free.m->CalcJacobian();
    fixed.m->CalcJacobian();
    const int cell = 4 * 10;
    // Guards against an empty test: some ray of the free scene must cross the cell, or zeros in
    // the fixed one would mean nothing.
    bool crossed = false;
    int pick = 0;
    for (std::size_t s = 0; s < free.m->Asource.size(); ++s)
        for (std::size_t r = 0; r < free.m->Asource[s].receivers.size(); ++r, ++pick) {
            EXPECT_EQ(fixed.m->Asource[s].receivers[r].time, free.m->Asource[s].receivers[r].time);
            crossed = crossed || free.m->Jacobian[idx(cell)][idx(pick)] > 0.0;
            EXPECT_EQ(fixed.m->Jacobian[idx(cell)][idx(pick)], 0.0);
            for (int b = 0; b < free.m->BlockCount; ++b)
                if (b != cell) {
                    EXPECT_EQ(fixed.m->Jacobian[idx(b)][idx(pick)], free.m->Jacobian[idx(b)][idx(pick)]);
                }
        }
    EXPECT_TRUE(crossed);
    EXPECT_TRUE(free.m->BlockCrossed[idx(cell)]);
    EXPECT_FALSE(fixed.m->BlockCrossed[idx(cell)]);
}

TEST(FirstArrivals, AnyWorkerCountGivesBitIdenticalResults)
{
    Scene one = jacobianScene(1);
    Scene four = jacobianScene(4);
    EXPECT_EQ(one.m->WorkerCount(), 0);
    EXPECT_EQ(four.m->WorkerCount(), 4);
    int pumps = 0;
    one.m->pump = [&pumps] { ++pumps; };
    one.m->CalcJacobian();
    four.m->CalcJacobian();
    EXPECT_EQ(pumps, 4); // once before each shot
    for (std::size_t s = 0; s < one.m->Asource.size(); ++s)
        for (std::size_t r = 0; r < one.m->Asource[s].receivers.size(); ++r)
            EXPECT_EQ(one.m->Asource[s].receivers[r].time, four.m->Asource[s].receivers[r].time);
    // Compared exactly, without tolerance, so even a different order of summation between workers
    // would show.
    EXPECT_EQ(one.m->Jacobian, four.m->Jacobian);
    EXPECT_EQ(one.m->BlockCrossed, four.m->BlockCrossed);
}

TEST(FirstArrivals, ShotAndReceiverMayChangePlaces)
{
    Scene s(20, 5.0, 10, 4.0, [](double z) { return 1.0 + 0.2 * z; });
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(0.7, 1.4);
    for (auto &column : s.m->Slowness)
        for (double &v : column)
            v *= jitter(rng);
    // These serve as shots and as receivers in the same order, so receiver b of shot a and
    // receiver a of shot b are the same path reversed.
    const std::vector<std::pair<double, double>> places = {{0.0, 0.0}, {37.0, 0.0}, {61.2, 13.9}, {100.0, 0.0}, {22.2, 30.1}};
    for (const auto &[x, z] : places)
        s.shot(x, z, places);
    s.m->CalcTimes(true);
    for (std::size_t a = 0; a < places.size(); ++a)
        for (std::size_t b = 0; b < places.size(); ++b) {
            const double ab = s.m->Asource[a].receivers[b].time;
            const double ba = s.m->Asource[b].receivers[a].time;
            // The tolerance is relative above a time of 1 and absolute below it, which also covers
            // the zero times where a place meets itself.
            EXPECT_NEAR(ab, ba, 1e-9 * std::max(1.0, ab)) << a << " " << b;
        }
    EXPECT_EQ(s.m->Asource[2].receivers[2].time, 0.0);
}

TEST(FirstArrivals, SurfacePointsMoveTheirNodeAndShareOneGraph)
{
    Scene s(10, 10.0, 5, 10.0, [](double) { return 1.0; });
    s.shot(33.3, 0.0, {{71.7, 0.0}, {55.0, 25.0}});
    s.shot(33.3, 0.0, {{12.1, 0.0}}); // a second shot at the same place
    s.m->CalcTimes(true);
    const auto &codes = s.m->PointCodes();
    EXPECT_GE(codes[0], 0); // surface points sit on nodes
    EXPECT_GE(codes[1], 0);
    EXPECT_LE(codes[2], -3); // the buried one inside cell (5, 2)
    // A buried point is coded as −3 − cell, with cells numbered down the columns: x = 55 and depth
    // 25 give 5·5 + 2 = 27, hence −30.
    EXPECT_EQ(-codes[2] - 3, 5 * 5 + 2);
    // At velocity 1 the time equals the distance, 38.4. Had the points been rounded to the regular
    // nodes at 30 and 70, it would be 40.
    EXPECT_DOUBLE_EQ(s.m->Asource[0].receivers[0].time, 71.7 - 33.3);
    EXPECT_DOUBLE_EQ(s.m->Asource[1].receivers[0].time, 33.3 - 12.1);
}

TEST(FirstArrivals, ReceiversNoPathReachesAreLeftOutAndCounted)
{
    // Cells of zero height carry no rays.
    Scene s(10, 10.0, 1, 0.0, [](double) { return 1.0; });
    s.shot(0.0, 0.0, {{30.0, 0.0}, {60.0, 0.0}});
    s.m->CalcJacobian();
    for (const receiver &r : s.m->Asource[0].receivers)
        EXPECT_TRUE(isMissing(r.time));
    EXPECT_EQ(s.m->UnreachedCount(), 2);
    for (const auto &row : s.m->Jacobian)
        for (double v : row)
            EXPECT_EQ(v, 0.0);
}

TEST(FirstArrivals, AnEmptyMeshComputesNothing)
{
    // No nodes, cells or slownesses are set. Both calculations must return without indexing into
    // them, and the receiver must read as missing.
    refrcl m(1);
    m.Points.push_back({});
    source src;
    src.point = 0;
    src.receivers.push_back({});
    m.Asource.push_back(src);
    m.CalcTimes(true);
    m.CalcJacobian();
    EXPECT_TRUE(isMissing(m.Asource[0].receivers[0].time));
}

}  // namespace KESTRANE_UNITY_ID
