#pragma once
// One pool class serves every pool of worker threads of the program (engine, LDLT, first
// arrivals, BiCGSTAB, TEM). Work is handed out in numbered chunks through an atomic counter;
// workers write disjoint results and take no locks while they work. With fewer than two threads
// there are no workers and the caller does the work itself.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrane {

struct WorkerPoolOptions {
    // Denormals flushed to zero in the workers (x86-64 only): the engine's kernels lose nothing
    // measurable by it and denormal arithmetic is very slow.
    bool flushToZero = false;
};

class WorkerPool
{
public:
    using Options = WorkerPoolOptions;

    // Items [begin, end) of a job, run by worker `worker` (0 when the caller runs it alone).
    using Job = std::function<void(int begin, int end, int worker)>;

    // The number of processors this process may run on (at least 1).
    static int hardwareThreads();

    // size = min(limit, threads), threads = hardwareThreads() unless a positive override is given
    // (tests force sizes). Workers exist only when size >= 2. When the system refuses to start
    // that many threads, the pool works with those that started (none if fewer than two).
    explicit WorkerPool(int limit, int threads = 0, Options options = {});
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    int size() const { return m_size; }
    bool hasWorkers() const { return !m_threads.empty(); }

    // Runs `job` over items [0, n) and returns when every item is done. Without workers the
    // caller runs job(0, n, 0). With workers: for n > 2 * size the items form `size` chunks of
    // ceil(n / size) items, otherwise one chunk per item; each chunk runs exactly once. While it
    // waits the caller calls `pump` (when set) every millisecond or so, so a window stays alive
    // and may request a stop that the caller tests after run() returns.
    // One job at a time: run() must not be called again (from `pump` or another thread) before
    // it returns. An exception thrown by the job is rethrown here once every chunk has ended; the
    // chunks not yet started when it was thrown are skipped.
    void run(int n, const Job &job, const std::function<void()> &pump = {});

    // Runs job over the items [0, size() x perWorker), one call per item: job(item, item + 1,
    // worker), and returns when all are done. Worker w owns the items w x perWorker ..
    // (w + 1) x perWorker - 1 and runs them first, in order, so a job that ties each item to the
    // same data every time finds it in the worker's own cache. A worker done with its own items
    // takes the items of the others that nobody has started, so one thread the system keeps
    // waiting does not hold the job up. Every item runs exactly once. Without workers the caller
    // runs the items in order as worker 0. Waiting, pumping, exceptions and re-entry as for run().
    void runShares(int perWorker, const Job &job, const std::function<void()> &pump = {});

    // Chunks of the current job and how many of them are finished; readable from any thread
    // (progress display) while a job runs.
    int chunkCount() const { return m_chunkCount.load(std::memory_order_relaxed); }
    int doneChunks() const { return m_doneChunks.load(std::memory_order_relaxed); }

    // Jobs handed to the workers so far (not those the caller ran alone): what a caller that
    // keeps small work on its own thread can be checked by. Read on the calling side.
    std::uint64_t dispatched() const { return m_dispatched; }

private:
    struct Snapshot {
        const Job *job;
        int items;
        int chunkSize;
        int chunks;
        int perWorker; // a job of shares: items per worker; 0 for a job of claimed chunks
    };

    void dispatch(int items, int chunkSize, int chunks, int perWorker, const Job &job,
                  const std::function<void()> &pump);
    void workerLoop(int index);
    void runShares(int index);
    void stopWorkers();
    bool waitForJob(std::uint32_t seen);
    bool snapshot(std::uint32_t generation, Snapshot &s) const;
    void runChunk(const Snapshot &s, int chunk, int worker);
    bool jobDone() const;

    int m_size = 1;
    Options m_options;
    std::vector<std::thread> m_threads;

    // Claims: generation of the current job in the high half, next chunk in the low half, so a
    // worker that draws a number also learns which job it belongs to and never carries a number
    // of one job into the next.
    std::atomic<std::uint64_t> m_claim{0};
    std::uint32_t m_generation = 0; // caller side only
    std::uint64_t m_dispatched = 0; // caller side only

    // The current job, published before its generation; m_paramGeneration is 0 while the caller
    // rewrites them (a sequence lock: workers re-check it after reading).
    std::atomic<std::uint32_t> m_paramGeneration{0};
    std::atomic<const Job *> m_job{nullptr};
    std::atomic<int> m_items{0};
    std::atomic<int> m_chunkSize{1};
    std::atomic<int> m_chunkCount{0};
    std::atomic<int> m_perWorker{0};
    // Per worker, for a job of shares: the generation in the high half and the next of the
    // worker's own items in the low half, on a cache line of its own.
    struct alignas(64) ShareClaim {
        std::atomic<std::uint64_t> next{0};
    };
    std::unique_ptr<ShareClaim[]> m_shares;

    std::atomic<int> m_doneChunks{0};
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_error; // written by the one worker that sets m_failed
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};

    std::mutex m_mutex;                 // only for sleeping, never on the claim path
    std::condition_variable m_wake;     // idle workers sleep here
    std::condition_variable m_finished; // the caller sleeps here
};

} // namespace kestrane
