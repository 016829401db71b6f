/*
 * Runs products of scaled Jacobian columns with vectors on a worker pool, and holds the starting
 * settings, the mesh copy and the notification hooks around them. DispatchPoolTask checks the
 * vector sizes, chooses between grouped kernels and one-column tasks, then hands index ranges to
 * the pool. Row products read JobInput and leave one partial sum per worker in ThreadSums; column
 * products read only ThreadSums[0] and deliver into JobInput. Partial sums of the other workers
 * must therefore be merged into the first between the two calls.
 */
#include "engine/res_forward_invers.h"

#include <algorithm>
#include <cmath>

#include "jacobian_kernel.h"
#include "normal_product.h"

namespace kestrane {

ResForwardInvers::ResForwardInvers(int threads)
    : Settings(StartingSettings()), m_pool(kMaxPoolSize, threads, {.flushToZero = true})
{
}

InversionSettings ResForwardInvers::StartingSettings()
{
    InversionSettings s;
    s.minRMS = 0.0;
    s.RMSred = 0.0;
    s.IterNumb = 0;
    s.UseIterNumb = false;
    s.InversionStyle = 0;
    s.DampingFac = 0.0;
    // es² / 10 is exactly 0.01 for this es.
    s.es = std::sqrt(0.1);
    s.alfa = 0.5;
    s.FlatnessRatio = 0.0;
    s.robustweights = false;
    s.correct = false;
    return s;
}

void InversionMesh::Take(const MeshModel &mesh)
{
    CellLimits = mesh.limits;
    // Only the first grid is taken; a mesh without grids leaves the values empty instead of
    // indexing past the end.
    CellValues = mesh.grids.empty() ? ararofdoubleM {} : mesh.grids[0];
    FixedCells = mesh.fixedcells;
    XNodes = mesh.xnodes;
    Relief = mesh.relief;
    ZNodes = mesh.znodes;
    ReliefDepth = mesh.reliefdepth;
    TopoCoefficient = mesh.topocoef;
}

// JobInput is left alone here. With the scales and columns gone, DispatchPoolTask refuses any
// positive n until they are filled again.
void DataTerm::FreeRunVectors()
{
    ThreadSums.clear();
    JacColumns.clear();
    ColumnScales.SetLength(0);
    GradientVector.SetLength(0);
    StepRHS.SetLength(0);
    DataWeights.SetLength(0);
    ResidualVector.SetLength(0);
}

// The pool is the last member, so it is stopped and joined before the modeller and the vectors
// the workers read are freed.
ResForwardInvers::~ResForwardInvers() = default;

void ResForwardInvers::DoAfterCalcStep(Progress &progress)
{
    if (OnAfterCalcStep)
        OnAfterCalcStep(*this);
    // Pumped even when no handler is set, and after the handler when there is one.
    progress.pump();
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

Expected<void> ResForwardInvers::DispatchPoolTask(PoolJobKind kind, int n, Progress &progress)
{
    if (n <= 0)
        return {};
    const auto items = static_cast<std::size_t>(n);
    // Passing this with n at least 1 also guarantees that JacColumns[0] below exists.
    if (Data.JobInput.count() < n || Data.ColumnScales.count() < n || Data.JacColumns.size() < items)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The Jacobian product has fewer vectors than parameters."));
    // The products read every column over the padded length of the vector they run on.
    int shortestColumn = Data.JacColumns[0].paddedLength();
    int longestColumn = shortestColumn;
    for (std::size_t i = 1; i < items; ++i) {
        shortestColumn = std::min(shortestColumn, Data.JacColumns[i].paddedLength());
        longestColumn = std::max(longestColumn, Data.JacColumns[i].paddedLength());
    }
    // Without workers the job uses a single sum, so one entry in ThreadSums is enough.
    const std::size_t sums = m_pool.hasWorkers() ? static_cast<std::size_t>(m_pool.size()) : 1;

    // Columns of one length go through the grouped kernels, four columns per pass over the
    // data-space vector; the items and the order in which each element receives them are those
    // of JacRowTask and JacColTask.
    const bool grouped = shortestColumn == longestColumn;
    // Columns of 64 and 64 elements are grouped; 64 and 80 go one by one, because a kernel call
    // takes a single length for all its columns.
    if (grouped)
        prepareColumnProducts(kind, n);
    const jacobian_kernel::Kernels &kernels = jacobian_kernel::chosenKernels();

    WorkerPool::Job job;
    switch (kind) {
    case PoolJobKind::JacobianRowProducts:
        if (Data.ThreadSums.size() < sums)
            return fail(QT_TRANSLATE_NOOP(
                "kestrane::Messages", "The Jacobian product has no partial sum for every worker."));
        // The sum's length drives the loop over each column, so the shortest column must cover it:
        // sums of 64 pass with columns of 64 and 80, sums of 80 do not.
        for (std::size_t w = 0; w < sums; ++w)
            if (Data.ThreadSums[w].paddedLength() > shortestColumn)
                return fail(
                    QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The Jacobian columns are shorter than the partial sums."));
        if (grouped)
            job = [this, &kernels](int begin, int end, int worker) {
                // Each worker adds into its own sum, so no locking is needed. The sums are not
                // cleared in this function.
                float *sum = Data.ThreadSums[static_cast<std::size_t>(worker)].data();
                const float *a = m_columnWeights.data() + begin;
                kernels.accumulate(&sum, &a, 1, m_columnData.data() + begin, end - begin,
                                   Data.ThreadSums[static_cast<std::size_t>(worker)].paddedLength());
            };
        else
            job = [this](int begin, int end, int worker) {
                for (int i = begin; i < end; ++i)
                    JacRowTask(worker, i);
            };
        break;
    case PoolJobKind::JacobianColumnProducts:
        // Here the column length drives the loop, so the limit is reversed: a sum of 64 is refused
        // when the longest column has 80.
        if (Data.ThreadSums.empty() || Data.ThreadSums[0].paddedLength() < longestColumn)
            return fail(QT_TRANSLATE_NOOP(
                "kestrane::Messages", "The Jacobian columns are longer than the summed vector."));
        if (grouped)
            job = [this, &kernels, longestColumn](int begin, int end, int) {
                // Ranges given to different workers must not overlap, since each writes its
                // results straight into JobInput from begin on.
                float *out = Data.JobInput.data() + begin;
                const float *sum = Data.ThreadSums[0].data();
                kernels.dots(&out, &sum, 1, m_columnData.data() + begin, Data.ColumnScales.data() + begin, end - begin,
                             longestColumn);
            };
        else
            job = [this](int begin, int end, int) {
                for (int i = begin; i < end; ++i)
                    JacColTask(i);
            };
        break;
    default:
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "Unknown job of the inversion pool."));
    }
    // The job is a local object, so run must not return while a worker can still call it.
    m_pool.run(n, job, [&progress] { progress.pump(); });
    return {};
}

void ResForwardInvers::prepareColumnProducts(PoolJobKind kind, int n)
{
    const auto items = static_cast<std::size_t>(n);
    m_columnData.resize(items);
    // These are borrowed pointers, valid only while the columns keep their storage, hence the
    // rebuild on each grouped dispatch.
    for (std::size_t i = 0; i < items; ++i)
        m_columnData[i] = Data.JacColumns[i].data();
    // Column products pass ColumnScales directly to the kernel and need no combined weights.
    if (kind != PoolJobKind::JacobianRowProducts)
        return;
    m_columnWeights.resize(items);
    // Input and scale are folded into one factor before the workers start: 3 with a scale of 0.5
    // gives 1.5.
    for (int i = 0; i < n; ++i)
        m_columnWeights[static_cast<std::size_t>(i)] = Data.JobInput.GetValue(i) * Data.ColumnScales.GetValue(i);
}

} // namespace kestrane
