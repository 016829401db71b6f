/*
 * Fills a matrix with the response of each mesh cell at each station, one row per cell and one
 * column per datum. The builder sizes the matrix, computes the edge coefficients that are the same
 * for all stations, turns stations into weighted evaluation lanes and gathers pointers to these in
 * a plan. Pool workers then draw tiles of cells and data from a shared counter and run the
 * selected vector kernel on them. Tiles cover disjoint entries, so workers share only atomic
 * counters. The matrix class supplies the aligned, padded rows that whole-vector writes depend on.
 */
#include "engine/sensitivity.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "forward_common.h"
#include "numerics/number_text.h"
#include "numerics/worker_pool.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestrane {

namespace fk = forward_kernel;

// Angles are in degrees. cx and sz are the direction factors alone; A and B are the same factors
// scaled by intensity * 1e-4. For inclination 90 and intensity 50000, sz = 1 and B = 5, while cx
// and A vanish up to rounding.
InducingField InducingField::fromAngles(double inclination, double declination, double intensity,
                                        double azimuth)
{
    constexpr double rad = 3.14159265358979323846 / 180.0;
    InducingField f;
    f.cx = std::cos(inclination * rad) * std::cos((azimuth - declination) * rad);
    f.sz = std::sin(inclination * rad);
    f.A = intensity * f.cx * 1e-4;
    f.B = intensity * f.sz * 1e-4;
    return f;
}

// ---- ForwardMatrix ----

void ForwardMatrix::FreeEntries::operator()(double *p) const
{
    // The storage comes from aligned_alloc, so it must go back through free, not delete.
    std::free(p);
}

ForwardMatrix::Entries ForwardMatrix::allocateEntries(std::size_t n)
{
    // Large matrices on 2 MB pages where the system allows it: the builder writes each row in
    // short pieces, and with 4 KB pages nearly every piece would miss the address cache.
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    const std::size_t bytes = n * sizeof(double);
    const std::size_t align = bytes >= kHuge ? kHuge : 64;
    // aligned_alloc wants a size that is a multiple of the alignment: 100 doubles are 800 bytes
    // and round up to 832 at alignment 64.
    const std::size_t rounded = (bytes + align - 1) / align * align;
    void *p = std::aligned_alloc(align, rounded);
    if (p == nullptr)
        throw std::bad_alloc();
#if defined(__linux__)
    // The call is only a hint and its result is ignored: if it is refused, the memory works with
    // ordinary pages.
    if (align == kHuge)
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return Entries(static_cast<double *>(p));
}

// Sets the shape but neither keeps nor clears values: entries are indeterminate after a new
// allocation and stale after reuse. Negative sizes count as zero. Storage only grows here, and if
// allocation throws, the old shape and values are still intact.
void ForwardMatrix::resize(int cells, int data)
{
    cells = std::max(cells, 0);
    data = std::max(data, 0);
    // Rows are padded to a multiple of 8 doubles (64 bytes), so each row starts on a 64-byte
    // boundary; 20 data give a pitch of 24.
    const int pitch = (data + 7) / 8 * 8;
    const std::size_t n = static_cast<std::size_t>(cells) * static_cast<std::size_t>(pitch);
    if (n > m_capacity) {
        m_values = allocateEntries(n);
        m_capacity = n;
    }
    m_cells = cells;
    m_data = data;
    m_pitch = pitch;
}

// Gives the memory back, unlike a resize to zero, which keeps the allocation for later use.
void ForwardMatrix::clear()
{
    m_values.reset();
    m_capacity = 0;
    m_cells = 0;
    m_data = 0;
    m_pitch = 0;
}

ForwardMatrix::ForwardMatrix(const ForwardMatrix &other)
{
    *this = other;
}

ForwardMatrix &ForwardMatrix::operator=(const ForwardMatrix &other)
{
    if (this == &other)
        return *this;
    // The pitch follows from the data count alone, so both matrices now have the same layout and
    // one block copy, padding included, is enough.
    resize(other.m_cells, other.m_data);
    const std::size_t n = static_cast<std::size_t>(m_cells) * static_cast<std::size_t>(m_pitch);
    if (n > 0)
        std::memcpy(m_values.get(), other.m_values.get(), n * sizeof(double));
    return *this;
}

ForwardMatrix::ForwardMatrix(ForwardMatrix &&other) noexcept
{
    *this = std::move(other);
}

ForwardMatrix &ForwardMatrix::operator=(ForwardMatrix &&other) noexcept
{
    if (this == &other)
        return *this;
    m_values = std::move(other.m_values);
    // The source's capacity must drop to zero with its pointer; otherwise a later resize of the
    // source would take the null storage for usable memory.
    m_capacity = std::exchange(other.m_capacity, 0);
    m_cells = std::exchange(other.m_cells, 0);
    m_data = std::exchange(other.m_data, 0);
    m_pitch = std::exchange(other.m_pitch, 0);
    return *this;
}

// Compares bit patterns rather than numbers: 0.0 and -0.0 differ, while identical NaNs match.
// Padding is left out because it carries no data.
bool ForwardMatrix::operator==(const ForwardMatrix &other) const
{
    if (m_cells != other.m_cells || m_data != other.m_data)
        return false;
    for (int k = 0; k < m_cells; ++k)
        if (m_data > 0 && std::memcmp(row(k).data(), other.row(k).data(), sizeof(double) * m_data) != 0)
            return false;
    return true;
}

// ---- kernel selection ----

namespace {

// Both features are checked because the four-lane kernels also use fused multiply-add
// instructions.
bool cpuHasAvx2()
{
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

bool cpuHasAvx512()
{
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
}

// Returns null pointers when the processor lacks the instruction set or its kernels were not
// built, and also for Automatic, which callers resolve themselves.
fk::Kernels kernelFor(ForwardKernel kernel)
{
    switch (kernel) {
    case ForwardKernel::Base:
        return fk::kernelsBase();
    case ForwardKernel::Avx2:
        return cpuHasAvx2() ? fk::kernelsAvx2() : fk::Kernels{nullptr, nullptr};
    case ForwardKernel::Avx512:
        return cpuHasAvx512() ? fk::kernelsAvx512() : fk::Kernels{nullptr, nullptr};
    case ForwardKernel::Automatic:
        break;
    }
    return {nullptr, nullptr};
}

// Data per block. 16 writes each matrix row in 128-byte pieces (two whole cache lines) and keeps
// a block's node and edge terms near the core (about 64 KB for a 50-row mesh); 8 and 32 measured
// no faster.
constexpr int kBlockData = 16;

// One weighted evaluation point; a datum is the sum of its one or two evaluations times their
// weights.
struct Evaluation {
    double x, z, w;
};

} // namespace

// A requested kernel that cannot run is not an error: the choice falls to the widest one that can,
// and finally to the baseline.
fk::Kernels fk::selectKernels(ForwardKernel kernel)
{
    if (Kernels k = kernelFor(kernel); k.cells != nullptr)
        return k;
    for (const ForwardKernel wide : {ForwardKernel::Avx512, ForwardKernel::Avx2})
        if (Kernels k = kernelFor(wide); k.cells != nullptr)
            return k;
    return kernelsBase();
}

// Lays the stations out in blocks of blockData lanes, each block holding one plane of evaluation
// points or two. Gradients become central differences, expressed purely through point offsets and
// weights, so the kernels need no special case for them.
fk::Lanes fk::BuildLanes(std::span<const ForwardStation> stations, bool magnetic,
                         const InducingField &field, int blockData)
{
    Lanes lanes;
    const int data = static_cast<int>(stations.size());
    std::vector<Evaluation> first(static_cast<std::size_t>(blockData));
    std::vector<Evaluation> second(first.size());
    std::vector<double> fx(first.size()), fz(first.size());
    for (int j0 = 0; j0 < data; j0 += blockData) {
        const int n = std::min(blockData, data - j0);
        // The offset is read before this block's lanes are appended, so it marks where they start.
        Block block{j0, n, static_cast<int>(lanes.x.size()), blockData, false};
        // With 20 data in blocks of 16, the second block has n = 4 and its lanes 4 to 15 all
        // repeat station 19.
        for (int s = 0; s < blockData; ++s) {
            // Lanes past the data repeat a real station with weight 0.
            const ForwardStation &st = stations[static_cast<std::size_t>(j0 + std::min(s, n - 1))];
            int comp = st.comp;
            double h = 0.0;
            if (comp == 1 || comp == 2)
                h = 0.01;
            if (st.derivativeRow) {
                comp = 2;
                h = 0.1;
            }
            first[s] = {st.x, st.depth, 1.0};
            second[s] = first[s];
            second[s].w = 0.0;
            // For h = 0.01 the two points lie 0.005 either side of the station with weights 100
            // and -100, so their weighted sum is the difference quotient over h.
            if (h != 0.0) {
                if (s < n)
                    block.twoPlanes = true;
                if (comp == 2) {
                    first[s].x += h / 2;
                    second[s].x -= h / 2;
                } else {
                    first[s].z += h / 2;
                    second[s].z -= h / 2;
                }
                first[s].w = 1.0 / h;
                second[s].w = -1.0 / h;
            }
            // Both points shift by the same amount, so the spacing of a difference pair stays h.
            first[s].z -= 0.001;
            second[s].z -= 0.001;
            if (s >= n) {
                first[s].w = 0.0;
                second[s].w = 0.0;
            }
            // Gravity has one factor, 1. The magnetic parts follow the stored code, not the one
            // a derivative row implies.
            fx[s] = 1.0;
            fz[s] = 0.0;
            if (magnetic) {
                fx[s] = st.comp == 4 ? 0.0 : field.cx;
                fz[s] = st.comp == 3 ? 0.0 : field.sz;
            }
        }
        // One gradient datum gives the whole block a second plane; plain data in that block have
        // weight 0 there and are unaffected.
        for (int plane = 0; plane < (block.twoPlanes ? 2 : 1); ++plane) {
            for (int s = 0; s < blockData; ++s) {
                const Evaluation &e = plane == 0 ? first[s] : second[s];
                lanes.x.push_back(e.x);
                lanes.z.push_back(e.z);
                lanes.wx.push_back(e.w * fx[s]);
                lanes.wz.push_back(e.w * fz[s]);
            }
        }
        lanes.blocks.push_back(block);
    }
    return lanes;
}

bool forwardKernelAvailable(ForwardKernel kernel)
{
    if (kernel == ForwardKernel::Automatic)
        return true;
    return kernelFor(kernel).cells != nullptr;
}

std::string ForwardMatrixProgressText(double done, double total)
{
    const double percent = total > 0 ? 100.0 * done / total : 100.0;
    return "Forward matrix calculation " + ValueToStr(percent, 0, true) + " %";
}

// Throws if the depth table does not fit the mesh. An empty mesh or station list leaves an empty
// matrix and still resets the progress display.
void BuildForwardMatrix(ForwardMatrix &matrix, const ForwardMesh &mesh,
                        std::span<const ForwardStation> stations, int method,
                        const InducingField &field, WorkerPool &pool, Progress &progress,
                        const ForwardMatrixOptions &options)
{
    const int columns = mesh.columns();
    const int rows = mesh.rows();
    // Depths are held per node, so 3 columns by 2 rows need 4 * 3 = 12 values.
    if (columns > 0 && rows > 0
        && mesh.depth.size() != static_cast<std::size_t>(columns + 1) * static_cast<std::size_t>(rows + 1))
        throw std::invalid_argument("BuildForwardMatrix: node-depth table does not match the nodes");

    const int cells = columns * rows;
    const int data = static_cast<int>(stations.size());
    matrix.resize(cells, data);
    // The stage ends with its text cleared and the gauge at rest.
    const auto finish = [&progress] {
        progress.stage("");
        progress.fraction(0.0);
    };
    if (cells == 0 || data == 0) {
        finish();
        return;
    }
    const bool magnetic = method == kMagnetics;
    const int nodes = rows + 1;

    // Edges from node (c, r) to (c + 1, r): their coefficients do not depend on the station.
    std::vector<fk::EdgeGravity> topGravity;
    std::vector<fk::EdgeMagnetic> topMagnetic;
    if (magnetic)
        topMagnetic.resize(static_cast<std::size_t>(columns) * nodes);
    else
        topGravity.resize(static_cast<std::size_t>(columns) * nodes);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < nodes; ++r) {
            const double x1 = mesh.x[c];
            const double x2 = mesh.x[c + 1];
            // Depths run down one node column before the next, so neighbouring columns lie rows +
            // 1 entries apart.
            const double z1 = mesh.depth[static_cast<std::size_t>(c) * nodes + r];
            const double z2 = mesh.depth[static_cast<std::size_t>(c + 1) * nodes + r];
            const std::size_t e = static_cast<std::size_t>(c) * nodes + r;
            if (magnetic)
                topMagnetic[e] = fk::magneticEdge(x1, z1, x2, z2, field.A, field.B);
            else
                topGravity[e] = fk::gravityEdge(x1, z1, x2, z2);
        }
    }

    const fk::Lanes lanes = fk::BuildLanes(stations, magnetic, field, kBlockData);
    const std::vector<fk::Block> &blocks = lanes.blocks;

    // The plan holds raw pointers only; the edge tables, lanes, mesh and matrix must stay alive
    // and unresized until the pool run ends.
    fk::Plan plan{};
    plan.magnetic = magnetic;
    plan.columns = columns;
    plan.rows = rows;
    plan.x = mesh.x.data();
    plan.depth = mesh.depth.data();
    plan.topGravity = topGravity.data();
    plan.topMagnetic = topMagnetic.data();
    plan.gravityConstant = kGravityConstant;
    plan.fieldA = field.A;
    plan.lanes = lanes.data();
    plan.matrix = matrix.data();
    plan.pitch = matrix.pitch();
    // Past the caches the matrix goes straight to memory: stores that bypass the cache save
    // reading every line before it is overwritten.
    plan.streamStores = static_cast<double>(cells) * matrix.pitch() * sizeof(double) > 8.0 * (1 << 20);

    const fk::CellsFn kernel = fk::selectKernels(options.kernel).cells;
    const long scratchSize = fk::scratchDoubles(plan, kBlockData);
    const double total = static_cast<double>(cells) * static_cast<double>(blocks.size());
    std::atomic<long> done{0};
    long reported = -1;
    std::string shown;
    // Updates plain variables, so it must not run on several threads at once. Comparing the text
    // limits display updates to changes in the shown percentage.
    const auto report = [&] {
        const long now = done.load(std::memory_order_relaxed);
        if (now == reported)
            return;
        reported = now;
        std::string text = ForwardMatrixProgressText(static_cast<double>(now), total);
        if (text != shown) {
            shown = std::move(text);
            progress.stage(shown);
            progress.fraction(static_cast<double>(now) / total);
        }
    };
    // Without workers the tile loop reports its own progress; otherwise that is left to the second
    // callback of the pool run.
    const bool callerWorks = !pool.hasWorkers();

    // Tiles of whole columns times one block of data, handed out through a counter so that a
    // worker slowed by other load takes fewer of them. A tile recomputes the node terms of its
    // first column, so the columns are split only as far as needed for about eight tiles per
    // worker.
    const int blockCount = static_cast<int>(blocks.size());
    // With a pool size of 8 and 10 blocks this gives 7 column groups and 70 tiles; with 100
    // blocks, one group is enough.
    const int groups = std::clamp((8 * pool.size() + blockCount - 1) / blockCount, 1, columns);
    const int tiles = groups * blockCount;
    std::atomic<int> nextTile{0};
    pool.run(
        pool.size(),
        [&](int, int, int) {
            fk::FlushToZeroScope ftz;
            std::vector<double> scratch(static_cast<std::size_t>(scratchSize));
            // Relaxed order is enough, since fetch_add alone guarantees that no tile is handed out
            // twice.
            for (int t = nextTile.fetch_add(1, std::memory_order_relaxed); t < tiles;
                 t = nextTile.fetch_add(1, std::memory_order_relaxed)) {
                const int group = t / blockCount;
                // Each group ends where the next begins, so no column is lost or doubled: 10
                // columns in 3 groups split at 0, 3, 6 and 10. The long product avoids int
                // overflow where long is wider.
                const int begin = static_cast<int>(static_cast<long>(columns) * group / groups) * rows;
                const int end = static_cast<int>(static_cast<long>(columns) * (group + 1) / groups) * rows;
                kernel(plan, blocks[static_cast<std::size_t>(t % blockCount)], begin, end, scratch.data());
                done.fetch_add(end - begin, std::memory_order_relaxed);
                if (callerWorks)
                    report();
            }
        },
        [&] {
            report();
            progress.pump();
        });

    finish();
}

} // namespace kestrane
