#include "numerics/worker_pool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace kestrane {

namespace {
void enableFlushToZero()
{
#if defined(__x86_64__) || defined(_M_X64)
    _mm_setcsr(_mm_getcsr() | 0x8000);
#endif
}
} // namespace

int WorkerPool::hardwareThreads()
{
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
    for (int i = 0; i < m_size; ++i)
        m_threads.emplace_back([this, i] { workerLoop(i); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto &t : m_threads)
        t.join();
}

void WorkerPool::run(int n, const Job &job, const std::function<void()> &pump)
{
    if (n <= 0)
        return;
    if (m_threads.empty()) {
        m_chunkCount.store(1, std::memory_order_relaxed);
        m_doneChunks.store(0, std::memory_order_relaxed);
        job(0, n, 0);
        m_doneChunks.store(1, std::memory_order_relaxed);
        return;
    }

    std::unique_lock lock(m_mutex);
    if (2 * m_size < n) {
        m_chunkSize = (n + m_size - 1) / m_size;
        m_chunkCount.store(m_size, std::memory_order_relaxed);
    } else {
        m_chunkSize = 1;
        m_chunkCount.store(n, std::memory_order_relaxed);
    }
    m_job = &job;
    m_items = n;
    m_nextChunk.store(0, std::memory_order_relaxed);
    m_doneChunks.store(0, std::memory_order_relaxed);
    ++m_generation;
    m_open = true;
    lock.unlock();
    m_wake.notify_all();

    lock.lock();
    const int chunks = m_chunkCount.load(std::memory_order_relaxed);
    const auto finished = [&] {
        return m_doneChunks.load(std::memory_order_acquire) >= chunks;
    };
    while (!finished()) {
        if (pump) {
            lock.unlock();
            pump();
            lock.lock();
            m_finished.wait_for(lock, std::chrono::milliseconds(1), finished);
        } else {
            m_finished.wait(lock, finished);
        }
    }
    // Close the job and wait until no worker is inside it any more, so that no worker can carry
    // a chunk number of this job into the next one.
    m_open = false;
    m_finished.wait(lock, [&] { return m_active == 0; });
    m_job = nullptr;
}

void WorkerPool::workerLoop(int index)
{
    if (m_options.flushToZero)
        enableFlushToZero();
    unsigned seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || (m_open && m_generation != seen); });
        if (m_stop)
            return;
        seen = m_generation;
        ++m_active;
        const Job &job = *m_job;
        const int items = m_items;
        const int chunkSize = m_chunkSize;
        const int chunks = m_chunkCount.load(std::memory_order_relaxed);
        lock.unlock();

        bool lastDone = false;
        for (;;) {
            const int a = m_nextChunk.fetch_add(1, std::memory_order_relaxed);
            if (a >= chunks)
                break;
            const int begin = a * chunkSize;
            const int end = std::min(begin + chunkSize, items);
            if (begin < end)
                job(begin, end, index);
            if (m_doneChunks.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks)
                lastDone = true;
        }

        lock.lock();
        --m_active;
        if (lastDone || m_active == 0)
            m_finished.notify_all();
    }
}

} // namespace kestrane
