#include "numerics/ldlt.h"

#include "numerics/dense_solvers.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Row i of the factorisation, the same arithmetic on every path:
//   u_ik = A_ki - sum_{t<k} u_it L_kt   for k < i   (u_ik = L_ik D_k, kept in A_ik meanwhile)
//   L_ij = u_ij / D_j and D_i = A_ii - sum_j u_ij L_ij, j from i-1 down to 0
// Row i needs every earlier row finished. Rows are factorised in panels of consecutive rows: a
// panel takes the columns of finished rows as they become available, reading each finished
// row once for all its rows, and then finishes its own rows in order. On the pool the panels go
// to the workers in order and a counter of finished rows hands rows from one worker to the next;
// since the sums of an entry do not depend on which thread computes it or when, the result is
// the same whatever the number of workers, except that rows from serialRows() on sum their long
// products in pairs of doubles instead of in extended precision.

namespace kestrane {

namespace {

constexpr int kPanelRows = 16; // rows of a panel: each finished row is read once for all of them
constexpr int kGroup = 4;      // rows of one pass of the inner kernels

// Σ_{t<len} x[t] y[t] in extended precision, t ascending: one row, and four rows at once (four
// independent chains keep the floating-point unit busy; the sums are the same).
Extended extendedSum(const double *x, const double *y, int len)
{
    Extended s = 0.0L;
    for (int t = 0; t < len; ++t)
        s += static_cast<Extended>(x[t]) * y[t];
    return s;
}

void extendedSums4(const double *const *x, const double *y, int len, Extended *out)
{
    const double *x0 = x[0], *x1 = x[1], *x2 = x[2], *x3 = x[3];
    Extended s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
    for (int t = 0; t < len; ++t) {
        const Extended yt = y[t];
        s0 += x0[t] * yt;
        s1 += x1[t] * yt;
        s2 += x2[t] * yt;
        s3 += x3[t] * yt;
    }
    out[0] = s0;
    out[1] = s1;
    out[2] = s2;
    out[3] = s3;
}

double pairedSum(const double *x, const double *y, int len)
{
    const auto n = static_cast<std::size_t>(len);
    return DotD(std::span<const double>(x, n), std::span<const double>(y, n));
}

// The same sums in pairs of doubles (len >= 4), in the order of DotD, for four rows at once:
// blocks of four from the end, elements (t+2, t+3) into the first pair, (t, t+1) into the
// second; the len mod 4 leading elements one at a time from the highest down into the first
// lane of the first pair; the result is (first.0 + second.0) + (first.1 + second.1).
void pairedSums4(const double *const *x, const double *y, int len, double *out)
{
#if defined(__SSE2__)
    const double *x0 = x[0], *x1 = x[1], *x2 = x[2], *x3 = x[3];
    __m128d f0 = _mm_setzero_pd(), f1 = _mm_setzero_pd(), f2 = _mm_setzero_pd(), f3 = _mm_setzero_pd();
    __m128d s0 = _mm_setzero_pd(), s1 = _mm_setzero_pd(), s2 = _mm_setzero_pd(), s3 = _mm_setzero_pd();
    int j = len;
    while (j >= 4) {
        j -= 4;
        const __m128d yHigh = _mm_loadu_pd(y + j + 2);
        const __m128d yLow = _mm_loadu_pd(y + j);
        f0 = _mm_add_pd(f0, _mm_mul_pd(_mm_loadu_pd(x0 + j + 2), yHigh));
        s0 = _mm_add_pd(s0, _mm_mul_pd(_mm_loadu_pd(x0 + j), yLow));
        f1 = _mm_add_pd(f1, _mm_mul_pd(_mm_loadu_pd(x1 + j + 2), yHigh));
        s1 = _mm_add_pd(s1, _mm_mul_pd(_mm_loadu_pd(x1 + j), yLow));
        f2 = _mm_add_pd(f2, _mm_mul_pd(_mm_loadu_pd(x2 + j + 2), yHigh));
        s2 = _mm_add_pd(s2, _mm_mul_pd(_mm_loadu_pd(x2 + j), yLow));
        f3 = _mm_add_pd(f3, _mm_mul_pd(_mm_loadu_pd(x3 + j + 2), yHigh));
        s3 = _mm_add_pd(s3, _mm_mul_pd(_mm_loadu_pd(x3 + j), yLow));
    }
    const __m128d first[4] = {f0, f1, f2, f3};
    const __m128d second[4] = {s0, s1, s2, s3};
    for (int r = 0; r < 4; ++r) {
        double f[2];
        double s[2];
        _mm_storeu_pd(f, first[r]);
        _mm_storeu_pd(s, second[r]);
        for (int t = j - 1; t >= 0; --t)
            f[0] += x[r][t] * y[t];
        out[r] = (f[0] + s[0]) + (f[1] + s[1]);
    }
#else
    for (int r = 0; r < 4; ++r)
        out[r] = pairedSum(x[r], y, len);
#endif
}

struct Factorization {
    std::vector<double *> rows;
    double *inverseDiagonal = nullptr;
    int n = 0;
    int firstPaired = 0;            // rows from here on sum long products in pairs of doubles
    std::atomic<int> finished{0};   // rows 0 .. finished-1 are final (published by release)
    std::atomic<int> nextPanel{0};  // next panel of the pooled rows to hand out
};

// u_ik for column k (row k final) and rows [i0, i1), all of them below k.
void computeColumn(Factorization &f, int k, int i0, int i1)
{
    // Panels never straddle firstPaired; sums of fewer than four terms stay in extended precision.
    const bool paired = i0 >= f.firstPaired && k >= 4;
    const double *rowK = f.rows[static_cast<std::size_t>(k)];
    double **rows = f.rows.data();
    int i = i0;
    for (; i + kGroup <= i1; i += kGroup) {
        if (paired) {
            double s[kGroup];
            pairedSums4(rows + i, rowK, k, s);
            for (int r = 0; r < kGroup; ++r)
                rows[i + r][k] = rowK[i + r] - s[r];
        } else {
            Extended s[kGroup];
            extendedSums4(rows + i, rowK, k, s);
            for (int r = 0; r < kGroup; ++r)
                rows[i + r][k] = static_cast<double>(rowK[i + r] - s[r]);
        }
    }
    for (; i < i1; ++i) {
        if (paired)
            rows[i][k] = rowK[i] - pairedSum(rows[i], rowK, k);
        else
            rows[i][k] = static_cast<double>(rowK[i] - extendedSum(rows[i], rowK, k));
    }
}

// Turns row i's u into L and sets its inverse pivot; every u_ik, k < i, is known.
void finishRow(Factorization &f, int i)
{
    double *a = f.rows[static_cast<std::size_t>(i)];
    const double *inv = f.inverseDiagonal;
    Extended e = a[i];
    for (int j = i - 1; j >= 0; --j) {
        const double u = a[j];
        const double l = u * inv[j];
        a[j] = l;
        e -= static_cast<Extended>(u) * l;
    }
    f.inverseDiagonal[i] = (a[i] != 0.0 && e != 0.0L) ? static_cast<double>(1.0L / e) : 0.0;
}

void cpuRelax()
{
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Waits until more than k rows are final and returns how many are.
int waitForRows(const Factorization &f, int k)
{
    for (int round = 0;; ++round) {
        const int ready = f.finished.load(std::memory_order_acquire);
        if (ready > k)
            return ready;
        if (round < 32)
            cpuRelax();
        else
            std::this_thread::yield();
    }
}

// Factorises rows [g0, g1); rows before g0 are final or become final meanwhile (other panels).
void factorPanel(Factorization &f, int g0, int g1)
{
    int k = 0;
    while (k < g0) {
        const int ready = std::min(waitForRows(f, k), g0);
        for (; k < ready; ++k)
            computeColumn(f, k, g0, g1);
    }
    // Each row is handed on as soon as it is final, so the next panels go on while this one
    // finishes its other rows.
    for (int r = g0; r < g1; ++r) {
        finishRow(f, r);
        f.finished.store(r + 1, std::memory_order_release);
        if (r + 1 < g1)
            computeColumn(f, r, r + 1, g1);
    }
}

// What each worker runs: panels of the pooled rows in order until none is left.
void factorPooledRows(Factorization &f)
{
    const int pooled = f.n - f.firstPaired;
    const int panels = (pooled + kPanelRows - 1) / kPanelRows;
    for (;;) {
        const int p = f.nextPanel.fetch_add(1, std::memory_order_relaxed);
        if (p >= panels)
            return;
        const int g0 = f.firstPaired + p * kPanelRows;
        factorPanel(f, g0, std::min(f.n, g0 + kPanelRows));
    }
}

bool isSquare(const ararofdoubleM &A, std::size_t n)
{
    if (A.size() != n)
        return false;
    return std::all_of(A.begin(), A.end(), [n](const arofdoubleM &row) { return row.size() == n; });
}

} // namespace

LdlSolver::LdlSolver(int threads)
    : m_pool(kMaxWorkers, threads)
{
}

int LdlSolver::serialRows(int n, int workers)
{
    if (n <= kSerialLimit || workers < 2)
        return n;
    const int q = (n - 1 - 30) / workers;
    return n - q * workers;
}

Expected<arofdoubleM> LdlSolver::factorize(ararofdoubleM &A)
{
    const std::size_t size = A.size();
    if (!isSquare(A, size))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The matrix of the linear system is not square."));
    const int n = static_cast<int>(size);
    arofdoubleM inverseDiagonal(size, 0.0);
    if (n == 0)
        return inverseDiagonal;

    Factorization f;
    f.n = n;
    f.rows.reserve(size);
    for (auto &row : A)
        f.rows.push_back(row.data());
    f.inverseDiagonal = inverseDiagonal.data();
    f.firstPaired = serialRows(n, workerCount());

    for (int g0 = 0; g0 < f.firstPaired; g0 += kPanelRows)
        factorPanel(f, g0, std::min(f.firstPaired, g0 + kPanelRows));
    if (f.firstPaired < n) {
        f.finished.store(f.firstPaired, std::memory_order_relaxed);
        m_pool.run(m_pool.size(), [&f](int, int, int) { factorPooledRows(f); });
    }
    return inverseDiagonal;
}

Expected<arofdoubleM> LdlSolver::LDLSolve(ararofdoubleM &A, const arofdoubleM &b)
{
    if (!isSquare(A, b.size()))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The matrix of the linear system is not square or does not "
                                      "match its right-hand side."));
    auto inverseDiagonal = factorize(A);
    if (!inverseDiagonal)
        return inverseDiagonal;
    return LdlSubstitute(A, *inverseDiagonal, b);
}

Expected<arofdoubleM> LdlSubstitute(const ararofdoubleM &A, const arofdoubleM &inverseDiagonal,
                                    const arofdoubleM &b)
{
    const std::size_t n = b.size();
    if (!isSquare(A, n) || inverseDiagonal.size() != n)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The factorised matrix does not match the right-hand side."));
    // L y = b, row by row.
    arofdoubleM y(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double *row = A[i].data();
        Extended s = b[i];
        for (std::size_t t = 0; t < i; ++t)
            s -= static_cast<Extended>(row[t]) * y[t];
        y[i] = static_cast<double>(s);
    }
    // D Lᵀ x = y, from the last unknown up: each x_j, once known, goes into the sums of the
    // earlier unknowns through row j of L, which keeps the reads contiguous.
    arofdoubleM x(n);
    std::vector<Extended> later(n, 0.0L); // Σ_{j>i} L_ji x_j so far
    for (std::size_t j = n; j-- > 0;) {
        x[j] = static_cast<double>(static_cast<Extended>(y[j]) * inverseDiagonal[j] - later[j]);
        const double *row = A[j].data();
        const Extended xj = x[j];
        for (std::size_t i = 0; i < j; ++i)
            later[i] += row[i] * xj;
    }
    return x;
}

} // namespace kestrane
