#pragma once
// One pool class serves every pool of worker threads of the program (engine, LDLT, first
// arrivals, BiCGSTAB, TEM). Work is handed out in numbered chunks through an atomic counter;
// workers write disjoint results and take no locks while they work. With fewer than two threads
// there are no workers and the caller does the work itself.

#include <atomic>
#include <condition_variable>
#include <functional>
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

    // The number of threads the hardware offers (at least 1).
    static int hardwareThreads();

    // size = min(limit, threads), threads = hardwareThreads() unless a positive override is given
    // (tests force sizes). Workers exist only when size >= 2.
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
    void run(int n, const Job &job, const std::function<void()> &pump = {});

    // Chunks of the current job and how many of them are finished; readable from any thread
    // (progress display) while a job runs.
    int chunkCount() const { return m_chunkCount.load(std::memory_order_relaxed); }
    int doneChunks() const { return m_doneChunks.load(std::memory_order_relaxed); }

private:
    void workerLoop(int index);

    int m_size = 1;
    Options m_options;
    std::vector<std::thread> m_threads;

    std::mutex m_mutex;
    std::condition_variable m_wake;     // workers wait here between jobs
    std::condition_variable m_finished; // the caller waits here for the end of a job
    const Job *m_job = nullptr;
    int m_items = 0;
    int m_chunkSize = 1;
    unsigned m_generation = 0; // one per dispatch: a worker joins each job at most once
    bool m_open = false;       // workers may still join the current job
    int m_active = 0;          // workers inside the current job
    bool m_stop = false;

    std::atomic<int> m_chunkCount{0};
    std::atomic<int> m_nextChunk{0};
    std::atomic<int> m_doneChunks{0};
};

} // namespace kestrane
