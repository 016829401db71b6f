/*
 * Tests the inversion engine's defaults, pool size, event calls, job dispatch and teardown. The
 * job tests share one path: randomProducts makes small integer data, load copies it into the
 * engine's vectors, and DispatchPoolTask runs one job kind over a number of items. Row products
 * leave their result spread over ThreadSums, one partial sum per pool slot, while column products
 * write theirs into JobInput. Vectors must therefore be loaded, with matching lengths, before a
 * dispatch, and loaded again once a job or a test has changed them.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "test_progress.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Jacobian columns, input, scales and partial sums of small integers: every float product and
// sum below is exact, so a lost or repeated item changes the result.
struct Products {
    std::vector<std::vector<int>> columns; // [parameter][datum]
    std::vector<int> input;
    std::vector<int> scales;
};

// The fixed seed repeats the same data on each run. A term is at most 3 * 2 * 3 = 18 in size, so
// even 1003 items stay within 18054, far below 2^24, up to which a float holds every integer. The
// order in which workers add their items therefore cannot change a sum.
Products randomProducts(int params, int data, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> small(-3, 3);
    Products p;
    p.columns.assign(static_cast<std::size_t>(params), std::vector<int>(static_cast<std::size_t>(data)));
    for (auto &c : p.columns)
        for (auto &v : c)
            v = small(gen);
    for (int i = 0; i < params; ++i) {
        p.input.push_back(small(gen));
        // Scales run 1, 2, 1, 2, so a job that skips the scale or takes a neighbour's gives a
        // different sum.
        p.scales.push_back(1 + (i % 2));
    }
    return p;
}

// Replaces all the vectors a product job uses, so a spoiled or overwritten engine is usable again
// afterwards. `data` must not exceed the length of the columns in `p`, which are read up to it.
void load(ResForwardInvers &e, const Products &p, int data)
{
    const int params = static_cast<int>(p.columns.size());
    e.ParamCount = params;
    e.Data.DataCount = data;
    e.Data.JacColumns.assign(static_cast<std::size_t>(params), TSSEVector(data));
    e.Data.JobInput.SetLength(params);
    e.Data.ColumnScales.SetLength(params);
    for (int i = 0; i < params; ++i) {
        for (int d = 0; d < data; ++d)
            e.Data.JacColumns[static_cast<std::size_t>(i)].SetValue(d, static_cast<float>(p.columns[i][d]));
        e.Data.JobInput.SetValue(i, static_cast<float>(p.input[i]));
        e.Data.ColumnScales.SetValue(i, static_cast<float>(p.scales[i]));
    }
    // One partial sum per pool slot, also for an engine of size 1 that has no workers.
    e.Data.ThreadSums.assign(static_cast<std::size_t>(e.PoolSize()), TSSEVector(data));
}

class FirstArrivalProbe : public FirstArrivalModeller
{
public:
    // Keeps a reference, so the counter has to outlive the engine that owns the probe.
    explicit FirstArrivalProbe(int &freed) : m_freed(freed) {}
    ~FirstArrivalProbe() override { ++m_freed; }

private:
    int &m_freed;
};

TEST(ResForwardInvers, ConstructionDefaults)
{
    ResForwardInvers e(2);
    EXPECT_EQ(e.Settings.options.PartnerRange, (complexM{kMissing, kMissing}));
    EXPECT_EQ(e.Settings.msolver, 0);
    EXPECT_FALSE(e.InCalc);
    EXPECT_TRUE(e.Blocks.GroupingGiven);
    EXPECT_EQ(e.Settings.FocusThreshold(), 0.01);
    EXPECT_EQ(e.Settings.alfa, 0.5);
    EXPECT_EQ(e.ParamCount, 0);
    EXPECT_EQ(e.Data.DataCount, 0);
    EXPECT_EQ(e.Settings.options.NormKind, 0);
    EXPECT_EQ(e.Settings.options.ResolutionPower, 3);
    EXPECT_FALSE(e.Settings.options.RobustSmoothing);
    EXPECT_EQ(e.Settings.options.sharpness, 0.1);
    EXPECT_EQ(e.Settings.options.CouplingWeight, 1.0);
    EXPECT_EQ(e.Settings.options.OffLayers, 0);
    EXPECT_FALSE(e.Settings.options.LayeredTerm);
    EXPECT_EQ(e.Settings.options.LayeredWeight, 10.0);
    EXPECT_EQ(e.Settings.options.LayeredTopRows, 3);
    EXPECT_EQ(e.Settings.options.LayeredWindow, 2);
    EXPECT_EQ(e.Settings.options.FocusedFilterSource, 0);
    EXPECT_EQ(e.Settings.switches.gradientsMultiplier, 100.0);
    EXPECT_EQ(e.Coupling.SeismicModeller, nullptr);
}

TEST(ResForwardInvers, PoolSizeIsMinOfTwentyAndProcessors)
{
    struct Case {
        int processors, size;
        bool workers;
    } cases[] = {{1, 1, false}, {2, 2, true}, {8, 8, true}, {20, 20, true}, {32, 20, true}};
    // 32 processors are capped at 20. One processor still gives a pool size of 1, but no workers.
    for (const auto &c : cases) {
        ResForwardInvers e(c.processors);
        EXPECT_EQ(e.PoolSize(), c.size) << c.processors;
        EXPECT_EQ(e.hasWorkers(), c.workers) << c.processors;
    }
}

TEST(ResForwardInvers, EventsFireWithTheEngineAsSenderAndUnassignedAreSkipped)
{
    ResForwardInvers e(1);
    NullProgress quiet;
    e.DoAfterCalcStep(quiet); // nothing assigned: nothing happens
    e.DoAfterCalc();
    e.DoRefreshModel();

    std::string log;
    // Comparing addresses shows that the handler receives the engine itself and not a copy.
    e.OnAfterCalcStep = [&](ResForwardInvers &s) { log += &s == &e ? "step " : "?"; };
    e.OnAfterCalc = [&](ResForwardInvers &s) { log += &s == &e ? "calc " : "?"; };
    e.OnRefreshModel = [&](ResForwardInvers &s) {
        s.RMS = 4.5; // the handler's duty: store the misfit
        log += "refresh ";
    };
    kestrane::fixture::TestProgress progress;
    progress.onPump = [&] { log += "pump "; };
    // The step event calls its handler first and pumps the progress after it, hence "step pump".
    // The other two events take no progress and add no pump to the log.
    e.DoAfterCalcStep(progress);
    e.DoRefreshModel();
    e.DoAfterCalc();
    EXPECT_EQ(log, "step pump refresh calc ");
    EXPECT_EQ(e.RMS, 4.5);
}

// Jacobian row products (kind 5) and column products (kind 6) against a direct sum, for every
// pool size and the item counts that make chunks of one item, of several, and empty chunks.
class ResForwardInversJobs : public ::testing::TestWithParam<int> {};

TEST_P(ResForwardInversJobs, ProductsTakeEveryItemExactlyOnce)
{
    const int threads = GetParam();
    ResForwardInvers e(threads);
    NullProgress quiet;
    const int p = e.PoolSize();
    const int data = 37;
    // With a pool of 4 the counts are 1, 8, 9 and 1003: fewer items than slots, an even share, one
    // item over, and long chunks.
    for (const int n : {1, 2 * p, 2 * p + 1, 1003}) {
        const Products prod = randomProducts(n, data, 100u + static_cast<unsigned>(n));
        load(e, prod, data);

        ASSERT_TRUE(e.DispatchPoolTask(PoolJobKind::JacobianRowProducts, n, quiet).has_value());
        // Which slot took which item is left open; only the total over all partial sums is
        // compared.
        std::vector<float> total(static_cast<std::size_t>(data), 0.0f);
        for (const auto &s : e.Data.ThreadSums)
            for (int d = 0; d < data; ++d)
                total[static_cast<std::size_t>(d)] += s.GetValue(d);
        for (int d = 0; d < data; ++d) {
            long expected = 0;
            for (int i = 0; i < n; ++i)
                expected += static_cast<long>(prod.input[i]) * prod.scales[i] * prod.columns[i][d];
            ASSERT_EQ(total[static_cast<std::size_t>(d)], static_cast<float>(expected)) << "n=" << n << " datum " << d;
        }
        // The padding of the partial sums stays zero.
        for (const auto &s : e.Data.ThreadSums)
            for (int d = data; d < s.paddedLength(); ++d)
                ASSERT_EQ(s.GetValue(d), 0.0f);

        // Column products against the summed vector (held in the first partial sum).
        for (int d = 0; d < data; ++d)
            e.Data.ThreadSums[0].SetValue(d, total[static_cast<std::size_t>(d)] / 64.0f);
        // This job overwrites JobInput with its results, so the original inputs survive only in
        // `prod` and the next count needs a fresh load. Dividing by 64, a power of two, kept the
        // summed vector exact in single precision.
        ASSERT_TRUE(e.DispatchPoolTask(PoolJobKind::JacobianColumnProducts, n, quiet).has_value());
        for (int i = 0; i < n; ++i) {
            double dot = 0.0;
            for (int d = 0; d < data; ++d)
                dot += prod.columns[i][d] * (total[static_cast<std::size_t>(d)] / 64.0);
            // The added 1 keeps the tolerance at 1e-4 when the dot product is zero.
            ASSERT_NEAR(e.Data.JobInput.GetValue(i), prod.scales[i] * dot, 1e-4 * (1.0 + std::abs(dot))) << "n=" << n << " item " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PoolSizes, ResForwardInversJobs, ::testing::Values(1, 2, 4, 20));

TEST(ResForwardInvers, WorkersFlushDenormalsTheCallingThreadDoesNot)
{
    for (const int threads : {1, 2}) {
        ResForwardInvers e(threads);
        NullProgress quiet;
        // The ones only give the vectors their size of one item and one datum; the scale stays 1,
        // the other two are replaced below.
        Products prod{{{1}}, {1}, {1}};
        load(e, prod, 1);
        // 1e-20 is itself a normal float, so only the product can be flushed. Without flushing,
        // 1e-40 is still above the smallest denormal, about 1.4e-45, and stays positive.
        e.Data.JobInput.SetValue(0, 1e-20f);
        e.Data.JacColumns[0].SetValue(0, 1e-20f); // the product, 1e-40, is denormal in single precision
        ASSERT_TRUE(e.DispatchPoolTask(PoolJobKind::JacobianRowProducts, 1, quiet).has_value());
#if defined(__x86_64__)
        // With one thread the calling thread does the product itself. With two, the single item
        // may land in either partial sum, so both are added before the check.
        if (threads == 1)
            EXPECT_GT(e.Data.ThreadSums[0].GetValue(0), 0.0f);
        else
            EXPECT_EQ(e.Data.ThreadSums[0].GetValue(0) + e.Data.ThreadSums[1].GetValue(0), 0.0f);
#endif
    }
}

TEST(ResForwardInvers, DispatchPumpsMessagesAndAStopRequestIsSeenAfterwards)
{
    ResForwardInvers e(2);
    const int data = 1 << 22; // a few milliseconds of work per item, even with wide vectors
    e.ParamCount = 4;
    e.Data.JacColumns.assign(4, TSSEVector(data));
    e.Data.JobInput.SetLength(4);
    e.Data.ColumnScales.SetLength(4);
    for (int i = 0; i < 4; ++i) {
        e.Data.JobInput.SetValue(i, 1.0f);
        e.Data.ColumnScales.SetValue(i, 1.0f);
    }
    e.Data.ThreadSums.assign(2, TSSEVector(data));
    int pumps = 0;
    kestrane::fixture::TestProgress progress;
    progress.onPump = [&] {
        ++pumps;
        progress.stop.request(StopSource::RunButton); // the second press of "Run inversion"
    };
    // A job may finish before the caller has pumped, so it is repeated up to 20 times until one
    // pump is seen. The dispatch has to succeed even though the pump asks for a stop: the request
    // stays pending for the caller to test.
    for (int round = 0; round < 20 && pumps == 0; ++round)
        ASSERT_TRUE(e.DispatchPoolTask(PoolJobKind::JacobianRowProducts, 4, progress).has_value());
    EXPECT_GE(pumps, 1);
    EXPECT_TRUE(progress.stopRequested(StopSource::RunButton));
}

TEST(ResForwardInvers, RefusesJobsWhoseVectorsDoNotFit)
{
    ResForwardInvers e(4);
    NullProgress quiet;
    const Products prod = randomProducts(10, 8, 3);
    load(e, prod, 8);

    struct Case {
        const char *name;
        // Damages one vector of an otherwise fitting load, so a refusal can be traced to that
        // vector alone.
        std::function<void(ResForwardInvers &)> spoil;
        PoolJobKind kind;
    } cases[] = {
        {"too few columns", [](ResForwardInvers &x) { x.Data.JacColumns.resize(9); }, PoolJobKind::JacobianRowProducts},
        {"short input", [](ResForwardInvers &x) { x.Data.JobInput.SetLength(9); }, PoolJobKind::JacobianColumnProducts},
        {"short scales", [](ResForwardInvers &x) { x.Data.ColumnScales.SetLength(3); }, PoolJobKind::JacobianRowProducts},
        {"no sum per worker", [](ResForwardInvers &x) { x.Data.ThreadSums.resize(1); }, PoolJobKind::JacobianRowProducts},
        {"sums longer than a column", [](ResForwardInvers &x) { x.Data.ThreadSums[2].SetLength(12); }, PoolJobKind::JacobianRowProducts},
        {"no summed vector", [](ResForwardInvers &x) { x.Data.ThreadSums.clear(); }, PoolJobKind::JacobianColumnProducts},
        {"a column longer than the sum", [](ResForwardInvers &x) { x.Data.JacColumns[4].SetLength(20); }, PoolJobKind::JacobianColumnProducts},
    };
    for (const auto &c : cases) {
        // Undoes the damage of the previous case.
        load(e, prod, 8);
        c.spoil(e);
        // The copy takes in the padding too. Column products write to JobInput, so finding it
        // unchanged shows that the refusal came before any result was stored.
        const std::vector<float> before(e.Data.JobInput.data(), e.Data.JobInput.data() + e.Data.JobInput.paddedLength());
        const auto r = e.DispatchPoolTask(c.kind, 10, quiet);
        EXPECT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(std::vector<float>(e.Data.JobInput.data(), e.Data.JobInput.data() + e.Data.JobInput.paddedLength()), before) << c.name;
    }
    // The engine still carries the last case's oversized column here, yet a job of zero items
    // succeeds.
    EXPECT_TRUE(e.DispatchPoolTask(PoolJobKind::JacobianRowProducts, 0, quiet).has_value()); // nothing to do
}

TEST(ResForwardInvers, CreatedAndDestroyedRepeatedlyEndsItsWorkersAndFreesTheModeller)
{
    int freed = 0;
    for (int i = 0; i < 100; ++i) {
        // Runs through the pool sizes 1 to 20 five times.
        ResForwardInvers e(1 + i % 20);
        NullProgress quiet;
        e.Coupling.SeismicModeller = std::make_unique<FirstArrivalProbe>(freed);
        if (i % 3 == 0) { // some engines never run a job, others do
            const Products prod = randomProducts(5, 4, static_cast<unsigned>(i));
            load(e, prod, 4);
            ASSERT_TRUE(e.DispatchPoolTask(PoolJobKind::JacobianRowProducts, 5, quiet).has_value());
        }
    }
    // Each engine owned one probe and was destroyed at the end of its round, so the count reaches
    // 100 only if none was leaked.
    EXPECT_EQ(freed, 100);
}

}  // namespace KESTRANE_UNITY_ID
