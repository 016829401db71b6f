#include "numerics/worker_pool.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <system_error>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#if defined(__linux__)
#include <sched.h>
#endif

namespace kestrane {

namespace {

void enableFlushToZero()
{
#if defined(__x86_64__) || defined(_M_X64)
    _mm_setcsr(_mm_getcsr() | 0x8000);
#endif
}

void cpuRelax()
{
#if defined(__x86_64__) || defined(_M_X64)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// How long a waiting thread spins before it sleeps. Solver loops dispatch jobs back to back
// with a few microseconds of caller work between them; waking a sleeping thread costs tens of
// microseconds, spinning this long costs little when the pool then stays idle.
constexpr auto kSpinTime = std::chrono::microseconds(100);

// Spins until `ready()` or the spin time is over; yields after the first few rounds so that an
// oversubscribed machine still runs the threads that do the work.
template <typename Ready> bool spinUntil(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (int round = 0;; ++round) {
        if (ready())
            return true;
        if (round < 64) {
            cpuRelax();
        } else {
            // A yield on a busy machine can give the processor away for milliseconds: the clock
            // is read after every one, so a waiting caller starts pumping when the spin time is up.
            std::this_thread::yield();
            if (std::chrono::steady_clock::now() >= until)
                return ready();
        }
    }
}

constexpr std::uint32_t generationOf(std::uint64_t claim) { return static_cast<std::uint32_t>(claim >> 32); }
constexpr std::uint32_t chunkOf(std::uint64_t claim) { return static_cast<std::uint32_t>(claim); }

} // namespace

int WorkerPool::hardwareThreads()
{
#if defined(__linux__)
    // The processors this process may use (a container or taskset may allow fewer than exist).
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

WorkerPool::WorkerPool(int limit, int threads, Options options)
    : m_options(options)
{
    const int available = threads > 0 ? threads : hardwareThreads();
    m_size = std::max(1, std::min(limit, available));
    if (m_size < 2)
        return;
    m_threads.reserve(static_cast<std::size_t>(m_size));
    m_shares = std::make_unique<ShareClaim[]>(static_cast<std::size_t>(m_size));
    for (int i = 0; i < m_size; ++i) {
        try {
            m_threads.emplace_back([this, i] { workerLoop(i); });
        } catch (const std::system_error &) {
            break; // the system refuses more threads: work with those that started
        }
    }
    if (m_threads.size() < 2) {
        stopWorkers();
        m_threads.clear();
        m_size = 1;
    } else {
        m_size = static_cast<int>(m_threads.size());
    }
}

void WorkerPool::stopWorkers()
{
    m_stop.store(true, std::memory_order_seq_cst);
    {
        // Taking the lock orders the flag before any worker's check-then-sleep.
        std::lock_guard lock(m_mutex);
    }
    m_wake.notify_all();
    for (auto &t : m_threads)
        if (t.joinable())
            t.join();
}

WorkerPool::~WorkerPool()
{
    stopWorkers();
}

bool WorkerPool::jobDone() const
{
    return m_doneChunks.load(std::memory_order_acquire) >= m_chunkCount.load(std::memory_order_relaxed);
}

void WorkerPool::run(int n, const Job &job, const std::function<void()> &pump)
{
    if (n <= 0)
        return;
    int chunkSize = 1;
    int chunks = n;
    if (m_threads.empty()) {
        chunkSize = n;
        chunks = 1;
    } else if (2 * m_size < n) {
        chunkSize = n / m_size + (n % m_size != 0 ? 1 : 0);
        chunks = m_size;
    }
    dispatch(n, chunkSize, chunks, false, job, pump);
}

void WorkerPool::runShares(int perWorker, const Job &job, const std::function<void()> &pump)
{
    perWorker = std::max(perWorker, 1);
    if (m_threads.empty()) {
        dispatch(perWorker, 1, perWorker, 0, job, pump);
        return;
    }
    const int items = m_size * perWorker;
    dispatch(items, 1, items, perWorker, job, pump);
}

void WorkerPool::dispatch(int items, int chunkSize, int chunks, int perWorker, const Job &job,
                          const std::function<void()> &pump)
{
    [[maybe_unused]] const bool nested = m_running.exchange(true, std::memory_order_acq_rel);
    assert(!nested && "WorkerPool::run is not re-entrant");
    struct Running {
        std::atomic<bool> &flag;
        ~Running() { flag.store(false, std::memory_order_release); }
    } running{m_running};

    if (m_threads.empty()) {
        m_chunkCount.store(chunks, std::memory_order_relaxed);
        m_doneChunks.store(0, std::memory_order_relaxed);
        for (int first = 0; first < items; first += chunkSize) {
            job(first, std::min(items, first + chunkSize), 0);
            m_doneChunks.store(first / chunkSize + 1, std::memory_order_relaxed);
        }
        return;
    }

    // Every claim of the previous job has ended (its chunks are all done and its surplus claims
    // find their generation outdated), so the job may be rewritten. Generation 0 means "being
    // rewritten" to the workers and is never used for a job.
    if (++m_generation == 0)
        m_generation = 1;
    ++m_dispatched;
    // Release stores keep each field after the "being rewritten" mark, so a worker that reads a
    // new field also sees the mark when it checks the generation again.
    m_paramGeneration.store(0, std::memory_order_relaxed);
    m_job.store(&job, std::memory_order_release);
    m_items.store(items, std::memory_order_release);
    m_chunkSize.store(chunkSize, std::memory_order_release);
    m_chunkCount.store(chunks, std::memory_order_release);
    m_perWorker.store(perWorker, std::memory_order_release);
    m_doneChunks.store(0, std::memory_order_relaxed);
    m_failed.store(false, std::memory_order_relaxed);
    m_error = nullptr;
    m_paramGeneration.store(m_generation, std::memory_order_release);
    // The share claims restart only now: a late worker that draws from one of them either meets
    // the old generation (and finds its job gone) or the new one, whose job it can read.
    if (perWorker > 0)
        for (int w = 0; w < m_size; ++w)
            m_shares[static_cast<std::size_t>(w)].next.store(static_cast<std::uint64_t>(m_generation) << 32,
                                                               std::memory_order_release);
    m_claim.store(static_cast<std::uint64_t>(m_generation) << 32, std::memory_order_seq_cst);
    {
        std::lock_guard lock(m_mutex);
    }
    m_wake.notify_all();

    // Wait: spin a little (short jobs end here), then sleep, waking every millisecond or so to
    // pump when asked to.
    const auto done = [this] { return jobDone(); };
    if (!spinUntil(done)) {
        std::unique_lock lock(m_mutex);
        while (!done()) {
            if (!pump) {
                m_finished.wait(lock, done);
                break;
            }
            if (m_finished.wait_for(lock, std::chrono::milliseconds(1), done))
                break;
            lock.unlock();
            pump();
            lock.lock();
        }
    }

    if (m_failed.load(std::memory_order_acquire)) {
        std::exception_ptr error = m_error;
        m_error = nullptr;
        std::rethrow_exception(error);
    }
}

bool WorkerPool::snapshot(std::uint32_t generation, Snapshot &s) const
{
    if (m_paramGeneration.load(std::memory_order_acquire) != generation)
        return false;
    s.job = m_job.load(std::memory_order_acquire);
    s.items = m_items.load(std::memory_order_acquire);
    s.chunkSize = m_chunkSize.load(std::memory_order_acquire);
    s.chunks = m_chunkCount.load(std::memory_order_acquire);
    s.perWorker = m_perWorker.load(std::memory_order_acquire);
    return m_paramGeneration.load(std::memory_order_acquire) == generation;
}

bool WorkerPool::waitForJob(std::uint32_t seen)
{
    const auto ready = [&] {
        return m_stop.load(std::memory_order_acquire) ||
               generationOf(m_claim.load(std::memory_order_acquire)) != seen;
    };
    if (!spinUntil(ready)) {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, ready);
    }
    return !m_stop.load(std::memory_order_acquire);
}

void WorkerPool::runChunk(const Snapshot &s, int chunk, int worker)
{
    const long long first = static_cast<long long>(chunk) * s.chunkSize;
    if (first < s.items && !m_failed.load(std::memory_order_relaxed)) {
        const int begin = static_cast<int>(first);
        const int end = static_cast<int>(std::min<long long>(first + s.chunkSize, s.items));
        try {
            (*s.job)(begin, end, worker);
        } catch (...) {
            if (!m_failed.exchange(true, std::memory_order_acq_rel))
                m_error = std::current_exception();
        }
    }
    if (m_doneChunks.fetch_add(1, std::memory_order_acq_rel) + 1 == s.chunks) {
        {
            std::lock_guard lock(m_mutex);
        }
        m_finished.notify_all();
    }
}

void WorkerPool::workerLoop(int index)
{
    if (m_options.flushToZero)
        enableFlushToZero();
    std::uint32_t seen = 0;
    while (waitForJob(seen)) {
        for (;;) {
            // A job of shares draws a number here too (nobody uses it), so that a worker coming
            // late from the claims of the job before learns the new job.
            const std::uint64_t claim = m_claim.fetch_add(1, std::memory_order_acq_rel);
            const std::uint32_t generation = generationOf(claim);
            seen = generation;
            Snapshot s{};
            // A claim whose job has already been replaced, or beyond the last chunk, is surplus:
            // its job is complete, and this worker waits for the next one.
            if (!snapshot(generation, s))
                break;
            if (s.perWorker > 0) {
                runShares(index);
                break;
            }
            if (static_cast<int>(chunkOf(claim)) >= s.chunks)
                break;
            runChunk(s, static_cast<int>(chunkOf(claim)), index);
        }
    }
}

void WorkerPool::runShares(int index)
{
    // The worker's own share first, then the others' in turn. Each claim names its job by its
    // generation, as the chunk claims do.
    for (int k = 0; k < m_size; ++k) {
        const int owner = (index + k) % m_size;
        std::atomic<std::uint64_t> &next = m_shares[static_cast<std::size_t>(owner)].next;
        for (;;) {
            const std::uint64_t claim = next.fetch_add(1, std::memory_order_acq_rel);
            Snapshot s{};
            if (!snapshot(generationOf(claim), s) || s.perWorker <= 0)
                return;
            const int item = static_cast<int>(chunkOf(claim));
            if (item >= s.perWorker)
                break;
            runChunk(s, owner * s.perWorker + item, index);
        }
    }
}

} // namespace kestrane
