#include "engine/res_forward_invers.h"

#include <algorithm>

#include "jacobian_kernel.h"
#include "normal_product.h"

namespace kestrane {

ResForwardInvers::ResForwardInvers(int threads)
    : m_pool(kMaxPoolSize, threads, {.flushToZero = true})
{
}

// The pool is the last member, so it is stopped and joined before the modeller and the vectors
// the workers read are freed.
ResForwardInvers::~ResForwardInvers() = default;

void ResForwardInvers::DoAfterCalcStep()
{
    if (OnAfterCalcStep)
        OnAfterCalcStep(*this);
    if (pumpMessages)
        pumpMessages();
}

void ResForwardInvers::DoAfterCalc()
{
    if (OnAfterCalc)
        OnAfterCalc(*this);
}

void ResForwardInvers::DoRefreshModel()
{
    if (OnRefreshModel)
        OnRefreshModel(*this);
}

Expected<void> ResForwardInvers::DispatchPoolTask(PoolJobKind kind, int n)
{
    if (n <= 0)
        return {};
    const auto items = static_cast<std::size_t>(n);
    if (JobInput.count() < n || ColumnScales.count() < n || JacColumns.size() < items)
        return fail("The Jacobian product has fewer vectors than parameters.");
    // The products read every column over the padded length of the vector they run on.
    int shortestColumn = JacColumns[0].paddedLength();
    int longestColumn = shortestColumn;
    for (std::size_t i = 1; i < items; ++i) {
        shortestColumn = std::min(shortestColumn, JacColumns[i].paddedLength());
        longestColumn = std::max(longestColumn, JacColumns[i].paddedLength());
    }
    const std::size_t sums = m_pool.hasWorkers() ? static_cast<std::size_t>(m_pool.size()) : 1;

    // Columns of one length go through the grouped kernels, four columns per pass over the
    // data-space vector; the items and the order in which each element receives them are those
    // of JacRowTask and JacColTask.
    const bool grouped = shortestColumn == longestColumn;
    if (grouped)
        prepareColumnProducts(kind, n);
    const jacobian_kernel::Kernels &kernels = jacobian_kernel::chosenKernels();

    WorkerPool::Job job;
    switch (kind) {
    case PoolJobKind::JacobianRowProducts:
        if (ThreadSums.size() < sums)
            return fail("The Jacobian product has no partial sum for every worker.");
        for (std::size_t w = 0; w < sums; ++w)
            if (ThreadSums[w].paddedLength() > shortestColumn)
                return fail("The Jacobian columns are shorter than the partial sums.");
        if (grouped)
            job = [this, &kernels](int begin, int end, int worker) {
                float *sum = ThreadSums[static_cast<std::size_t>(worker)].data();
                const float *a = m_columnWeights.data() + begin;
                kernels.accumulate(&sum, &a, 1, m_columnData.data() + begin, end - begin,
                                   ThreadSums[static_cast<std::size_t>(worker)].paddedLength());
            };
        else
            job = [this](int begin, int end, int worker) {
                for (int i = begin; i < end; ++i)
                    JacRowTask(worker, i);
            };
        break;
    case PoolJobKind::JacobianColumnProducts:
        if (ThreadSums.empty() || ThreadSums[0].paddedLength() < longestColumn)
            return fail("The Jacobian columns are longer than the summed vector.");
        if (grouped)
            job = [this, &kernels, longestColumn](int begin, int end, int) {
                float *out = JobInput.data() + begin;
                const float *sum = ThreadSums[0].data();
                kernels.dots(&out, &sum, 1, m_columnData.data() + begin, ColumnScales.data() + begin, end - begin,
                             longestColumn);
            };
        else
            job = [this](int begin, int end, int) {
                for (int i = begin; i < end; ++i)
                    JacColTask(i);
            };
        break;
    default:
        return fail("Unknown job of the inversion pool.");
    }
    m_pool.run(n, job, pumpMessages);
    return {};
}

void ResForwardInvers::prepareColumnProducts(PoolJobKind kind, int n)
{
    const auto items = static_cast<std::size_t>(n);
    m_columnData.resize(items);
    for (std::size_t i = 0; i < items; ++i)
        m_columnData[i] = JacColumns[i].data();
    if (kind != PoolJobKind::JacobianRowProducts)
        return;
    m_columnWeights.resize(items);
    for (int i = 0; i < n; ++i)
        m_columnWeights[static_cast<std::size_t>(i)] = JobInput.GetValue(i) * ColumnScales.GetValue(i);
}

} // namespace kestrane
