#pragma once
// Dense symmetric systems A x = b by A = L D Lᵀ (L unit lower triangular, D diagonal), then
// forward and backward substitution. Small systems are factorised on the calling thread; larger
// ones by the solver's worker pool, which lives as long as its owner (the main window).

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/worker_pool.h"

namespace kestrane {

class LdlSolver
{
public:
    // At most this many workers.
    static constexpr int kMaxWorkers = 20;
    // Systems of up to this many equations never wake the pool.
    static constexpr int kSerialLimit = 500;

    // A pool of min(20, threads) workers, threads = the processors available unless a positive
    // override is given; with fewer than two every solve runs on the calling thread.
    explicit LdlSolver(int threads = 0);

    int workerCount() const { return m_pool.hasWorkers() ? m_pool.size() : 0; }

    // Solves A x = b. A holds n rows of n values; only its diagonal and upper triangle are read.
    // The strictly lower triangle receives L, the diagonal and upper triangle keep the input.
    // A zero pivot (zero diagonal entry or zero D) gets a zero inverse, so its unknown comes only
    // from the later rows' back substitution. Fails when A is not n x n for n = b.size().
    // One solve at a time per solver.
    Expected<arofdoubleM> LDLSolve(ararofdoubleM &A, const arofdoubleM &b);

    // The factorisation alone: L into A's strictly lower triangle as above; returns 1/D_i for
    // every row (0 for a zero pivot).
    Expected<arofdoubleM> factorize(ararofdoubleM &A);

    // Rows factorised on the calling thread before the workers take over, for n equations and
    // `workers` workers: n when the pool stays idle, else at least 31 rows such that the other
    // rows form whole blocks of `workers` rows. Those rows use the serial arithmetic (extended-
    // precision sums); the others sum their long products in pairs of doubles.
    static int serialRows(int n, int workers);

private:
    WorkerPool m_pool;
};

// Forward and backward substitution with a factorised matrix (L in the strictly lower triangle
// of A) and the inverse pivots from LdlSolver::factorize. Fails when the sizes differ.
Expected<arofdoubleM> LdlSubstitute(const ararofdoubleM &A, const arofdoubleM &inverseDiagonal, const arofdoubleM &b);

} // namespace kestrane
