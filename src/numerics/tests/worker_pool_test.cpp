#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "numerics/worker_pool.h"

using namespace kestrane;

class WorkerPoolSizes : public ::testing::TestWithParam<int> {};

TEST_P(WorkerPoolSizes, EveryItemExactlyOnce)
{
    const int p = GetParam();
    WorkerPool pool(20, p);
    EXPECT_EQ(pool.size(), p);
    EXPECT_EQ(pool.hasWorkers(), p >= 2);
    for (const int n : {1, 2 * p, 2 * p + 1, 100003}) {
        std::vector<std::atomic<int>> hits(static_cast<std::size_t>(n));
        std::atomic<int> badWorker{0};
        pool.run(n, [&](int begin, int end, int worker) {
            if (worker < 0 || worker >= std::max(1, p))
                badWorker.fetch_add(1);
            for (int i = begin; i < end; ++i)
                hits[static_cast<std::size_t>(i)].fetch_add(1, std::memory_order_relaxed);
        });
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(hits[static_cast<std::size_t>(i)].load(), 1) << "n=" << n << " item " << i;
        EXPECT_EQ(badWorker.load(), 0);
        EXPECT_EQ(pool.doneChunks(), pool.chunkCount());
    }
    // Four jobs went to the workers, or none when the caller ran them alone.
    EXPECT_EQ(pool.dispatched(), p >= 2 ? 4u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorkerPoolSizes, ::testing::Values(1, 2, 4, 20));

TEST(WorkerPool, ChunksFollowPoolSize)
{
    // 41 items on 20 workers: chunks of ceil(41/20) = 3, the last six chunks empty.
    WorkerPool pool(20, 20);
    std::vector<std::atomic<int>> chunkLen(20);
    pool.run(41, [&](int begin, int end, int) { chunkLen[static_cast<std::size_t>(begin / 3)] = end - begin; });
    EXPECT_EQ(pool.chunkCount(), 20);
    int total = 0;
    for (auto &c : chunkLen)
        total += c.load();
    EXPECT_EQ(total, 41);
    EXPECT_EQ(chunkLen[13].load(), 2);

    // Up to 2 * size items: one item per chunk.
    int calls = 0;
    std::atomic<int> atomicCalls{0};
    pool.run(40, [&](int begin, int end, int) {
        EXPECT_EQ(end - begin, 1);
        atomicCalls.fetch_add(1);
    });
    calls = atomicCalls.load();
    EXPECT_EQ(calls, 40);
}

// Back-to-back small jobs: each job counts into its own slot, so a chunk lost, run twice, or run
// under the next job (a worker carrying a chunk number across jobs) shows in some slot.
class WorkerPoolDispatches : public ::testing::TestWithParam<int> {};

TEST_P(WorkerPoolDispatches, TenThousandSmallJobsLoseNothing)
{
    WorkerPool pool(20, GetParam());
    const int jobs = 10000;
    std::vector<std::atomic<int>> counted(jobs);
    for (int d = 0; d < jobs; ++d) {
        const int n = 1 + d % (2 * pool.size() + 3);
        pool.run(n, [&counted, d](int begin, int end, int) {
            counted[static_cast<std::size_t>(d)].fetch_add(end - begin, std::memory_order_relaxed);
        });
        ASSERT_EQ(counted[static_cast<std::size_t>(d)].load(), n) << "job " << d;
    }
    for (int d = 0; d < jobs; ++d)
        ASSERT_EQ(counted[static_cast<std::size_t>(d)].load(), 1 + d % (2 * pool.size() + 3)) << "job " << d;
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorkerPoolDispatches, ::testing::Values(2, 4, 20));

// Jobs of shares: every item runs exactly once per job, as item..item + 1, also between jobs
// handed out by claims (late claims of one meet the next job of shares). With nobody kept
// waiting, a worker runs its own items on its own thread; all items of the job follow in order
// on the caller's thread without workers.
class WorkerPoolShares : public ::testing::TestWithParam<int> {};

TEST_P(WorkerPoolShares, EveryItemOnceAndTheOwnersItemsInOrder)
{
    const int p = GetParam();
    WorkerPool pool(20, p);
    const auto caller = std::this_thread::get_id();
    for (int job = 0; job < 2000; ++job) {
        const int perWorker = 1 + job % 4;
        const int items = pool.size() * perWorker;
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(items));
        std::vector<int> order; // without workers: the items as they came
        std::atomic<int> wrong{0};
        pool.runShares(perWorker, [&](int begin, int end, int worker) {
            if (end != begin + 1 || begin < 0 || begin >= items || worker < 0 || worker >= pool.size()) {
                wrong.fetch_add(1);
                return;
            }
            runs[static_cast<std::size_t>(begin)].fetch_add(1);
            const bool onCaller = std::this_thread::get_id() == caller;
            if (!pool.hasWorkers())
                order.push_back(begin);
            if (onCaller != !pool.hasWorkers())
                wrong.fetch_add(1);
        });
        ASSERT_EQ(wrong.load(), 0) << "job " << job;
        for (int i = 0; i < items; ++i)
            ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "job " << job << " item " << i;
        if (!pool.hasWorkers()) {
            for (int i = 0; i < items; ++i)
                ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
        }
        EXPECT_EQ(pool.doneChunks(), pool.chunkCount());
        if (job % 3 == 0) {
            std::atomic<int> n{0};
            pool.run(1 + job % (2 * pool.size() + 5), [&](int b, int e, int) { n.fetch_add(e - b); });
            ASSERT_EQ(n.load(), 1 + job % (2 * pool.size() + 5));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorkerPoolShares, ::testing::Values(1, 2, 4, 20));

TEST(WorkerPool, AWorkerKeptWaitingLeavesItsShareToTheOthers)
{
    // The first item of worker 0's share waits until every other item has run: only if the
    // others take over the rest of that share does the job end.
    WorkerPool pool(20, 4);
    const int perWorker = 3;
    const int items = pool.size() * perWorker;
    std::atomic<int> done{0};
    pool.runShares(perWorker, [&](int item, int, int) {
        if (item == 0)
            while (done.load() < items - 1)
                std::this_thread::yield();
        done.fetch_add(1);
    });
    EXPECT_EQ(done.load(), items);
}

TEST(WorkerPool, ExceptionOfAJobOfSharesReachesTheCaller)
{
    for (const int p : {1, 4}) {
        WorkerPool pool(20, p);
        EXPECT_THROW(pool.runShares(2, [&](int item, int, int) {
            if (item == 2 * pool.size() - 1)
                throw std::runtime_error("last item");
        }),
                     std::runtime_error);
        std::atomic<int> after{0};
        pool.runShares(2, [&](int begin, int end, int) { after.fetch_add(end - begin); });
        EXPECT_EQ(after.load(), 2 * pool.size()) << p;
    }
}

TEST(WorkerPool, ExceptionOfAJobReachesTheCallerAndThePoolGoesOn)
{
    for (const int p : {1, 4}) {
        WorkerPool pool(20, p);
        std::atomic<int> ran{0};
        EXPECT_THROW(pool.run(100, [&](int begin, int end, int) {
            ran.fetch_add(end - begin);
            if (begin <= 50 && 50 < end)
                throw std::runtime_error("item 50");
        }),
                     std::runtime_error);
        EXPECT_GE(ran.load(), 1);
        std::atomic<int> after{0};
        pool.run(100, [&](int begin, int end, int) { after.fetch_add(end - begin); });
        EXPECT_EQ(after.load(), 100) << p;
    }
}

TEST(WorkerPool, PumpIsCalledWhileWaitingAndItsStopIsSeen)
{
    WorkerPool pool(20, 2);
    std::atomic<bool> stop{false};
    std::atomic<int> pumps{0};
    pool.run(
        4,
        [&](int, int, int) {
            // Each item lasts until the caller has pumped a few times.
            while (pumps.load() < 3)
                std::this_thread::yield();
        },
        [&] {
            pumps.fetch_add(1);
            stop = true;
        });
    EXPECT_GE(pumps.load(), 3);
    EXPECT_TRUE(stop.load());
}

TEST(WorkerPool, CreateAndDestroyRepeatedly)
{
    for (int i = 0; i < 100; ++i) {
        WorkerPool pool(20, 1 + i % 6);
        if (i % 2 == 0) {
            std::atomic<int> n{0};
            pool.run(7, [&](int b, int e, int) { n += e - b; });
            ASSERT_EQ(n.load(), 7);
        }
    }
}

TEST(WorkerPool, FlushToZeroInWorkers)
{
    WorkerPool pool(20, 2, {.flushToZero = true});
    std::atomic<int> zeroed{0};
    pool.run(2, [&](int, int, int) {
        volatile float tiny = 1e-30f;
        volatile float r = tiny * 1e-10f; // a denormal result without flush-to-zero
        if (r == 0.0f)
            zeroed.fetch_add(1);
    });
#if defined(__x86_64__)
    EXPECT_EQ(zeroed.load(), 2);
#endif
}
