/*
 * Solves dense linear systems by the stabilised biconjugate gradient iteration: A x = b directly,
 * or the normal equations AᵀA x = Aᵀb. The solver entry points check the dimensions, wrap the
 * matrix product in a lambda and pass it to one of two loops: singleThread sums in long double,
 * threaded uses the double kernels and a worker pool. Both loops start from x = 0, offer iterates
 * to a Best and leave through finish, so a solve that breaks down or reaches its limit still
 * returns the best x offered. PoolProducts splits the products by rows and keeps its partial sums
 * between calls.
 */
#include "transforms/bicgstab.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numerics/number_text.h"
#include "numerics/worker_pool.h"

namespace kestrane {

// ---- kernels ---------------------------------------------------------------------------------

double VecDotSSE(const double *a, const double *b, int n)
{
    if (n <= 0)
        return 0.0;
    // The n % 4 leftover elements are taken from the front, and the blocks of four run down from
    // the end. With n = 10, head is 2: blocks start at 6 and 2, then elements 1 and 0 are added
    // singly.
    const int head = n % 4;
#if defined(__SSE2__)
    __m128d upper = _mm_setzero_pd();
    __m128d lower = _mm_setzero_pd();
    for (int i = n - 4; i >= head; i -= 4) {
        upper = _mm_add_pd(upper, _mm_mul_pd(_mm_loadu_pd(a + i + 2), _mm_loadu_pd(b + i + 2)));
        lower = _mm_add_pd(lower, _mm_mul_pd(_mm_loadu_pd(a + i), _mm_loadu_pd(b + i)));
    }
    double u[2];
    double l[2];
    _mm_storeu_pd(u, upper);
    _mm_storeu_pd(l, lower);
#else
    // Four separate sums stand for the lanes of the two SSE registers, so both branches collect
    // the same terms in the same order.
    double u[2] = {0.0, 0.0};
    double l[2] = {0.0, 0.0};
    for (int i = n - 4; i >= head; i -= 4) {
        u[0] += a[i + 2] * b[i + 2];
        u[1] += a[i + 3] * b[i + 3];
        l[0] += a[i] * b[i];
        l[1] += a[i + 1] * b[i + 1];
    }
#endif
    for (int i = head - 1; i >= 0; --i)
        u[0] += a[i] * b[i];
    // The sums of offsets 0 and 2 are joined first, then those of 1 and 3. Floating-point addition
    // is not associative, so another grouping could change the last bits.
    return (u[0] + l[0]) + (u[1] + l[1]);
}

// Adds s·b to a in place, in the block order of VecDotSSE. Each element depends only on its own
// pair, so a and b may be the same array but must not overlap with a shift.
void VecAxpySSE(double *a, const double *b, int n, double s)
{
    if (n <= 0)
        return;
    const int head = n % 4;
#if defined(__SSE2__)
    const __m128d sv = _mm_set1_pd(s);
    for (int i = n - 4; i >= head; i -= 4) {
        _mm_storeu_pd(a + i + 2,
                      _mm_add_pd(_mm_loadu_pd(a + i + 2), _mm_mul_pd(_mm_loadu_pd(b + i + 2), sv)));
        _mm_storeu_pd(a + i, _mm_add_pd(_mm_loadu_pd(a + i), _mm_mul_pd(_mm_loadu_pd(b + i), sv)));
    }
#else
    for (int i = n - 4; i >= head; i -= 4)
        for (int k = 0; k < 4; ++k)
            a[i + k] += b[i + k] * s;
#endif
    for (int i = head - 1; i >= 0; --i)
        a[i] += b[i] * s;
}

// b[i] * s is formed before it meets a[i], which fixes the rounding and the point where an
// overflow would appear. With n of zero or less, a is unchanged.
void VecMulScaledSSE(double *a, const double *b, int n, double s)
{
    for (int i = n - 1; i >= 0; --i)
        a[i] *= b[i] * s;
}

void VecMulSSE(double *a, const double *b, int n)
{
    for (int i = n - 1; i >= 0; --i)
        a[i] *= b[i];
}

// The two solvers' texts differ only in what joins the halves: a space for the threaded one, a
// comma and a space for the other.
std::string LimitQuestionText(double ratio, bool threaded)
{
    return "Desired accuracy level have not achieved " + ValueToStr(ratio, 0, true)
        + (threaded ? " continue calculation? " : ", continue calculation? ");
}

namespace {

using Vec = arofdoubleM;

// ---- plain vector routines of the single-thread solvers (extended-precision sums) ----------

double dot(const Vec &a, const Vec &b)
{
    // Where long double is wider than double, products and sum keep the extra digits and are
    // rounded once on return. The length comes from a, so b must be at least as long.
    long double s = 0.0L;
    for (std::size_t i = 0; i < a.size(); ++i)
        s += static_cast<long double>(a[i]) * b[i];
    return static_cast<double>(s);
}

bool finite(double v)
{
    return std::isfinite(v);
}

Vec rowProduct(const ararofdoubleM &A, const Vec &x)
{
    // The result has one entry per row, while the column count comes from x. Longer rows have
    // their tail ignored; shorter ones would be read past their end, which is why the solvers call
    // rowsFit first.
    Vec y(A.size());
    for (std::size_t r = 0; r < A.size(); ++r) {
        long double s = 0.0L;
        const Vec &row = A[r];
        for (std::size_t i = 0; i < x.size(); ++i)
            s += static_cast<long double>(row[i]) * x[i];
        y[r] = static_cast<double>(s);
    }
    return y;
}

// Aᵀy over n unknowns.
Vec transposedProduct(const ararofdoubleM &A, const Vec &y, std::size_t n)
{
    // Spreads each row over n running sums instead of walking down columns, so A is read in
    // storage order. The sums become double only when copied out.
    std::vector<long double> s(n, 0.0L);
    for (std::size_t r = 0; r < A.size(); ++r) {
        const Vec &row = A[r];
        const long double f = y[r];
        for (std::size_t i = 0; i < n; ++i)
            s[i] += f * row[i];
    }
    return Vec(s.begin(), s.end());
}

// ω is zero up to rounding when (t, s) is below this fraction of |t||s|.
constexpr double kVanishingCosine = 1e-10;

struct Best {
    Vec x;
    // Any ordinary ratio is below 1e30, so the first such iterate replaces the starting vector. If
    // none is, x stays the zero vector that the solver stored beforehand.
    double ratio = 1e30;
    bool omegaVanished = false;
    void offer(const Vec &candidate, double r)
    {
        if (r < ratio) { // strictly: an earlier iterate wins a tie, NaN never wins
            x = candidate;
            ratio = r;
        }
    }
};

// Moves x out of best, so best must not be used afterwards; callers return the result at once.
BiCGStabResult finish(Best &best, BiCGStabStop stop, int iterations)
{
    BiCGStabResult out;
    out.x = std::move(best.x);
    out.stop = stop;
    out.iterations = iterations;
    out.ratio = best.ratio;
    out.omegaVanished = best.omegaVanished;
    return out;
}

bool rowsFit(const ararofdoubleM &A, std::size_t n)
{
    // Rows may be longer than n, since the products read just the first n columns. An empty A
    // passes, so the row count needs its own check.
    return std::all_of(A.begin(), A.end(), [n](const Vec &r) { return r.size() >= n; });
}

// The single-thread iteration. product(v) returns the system's matrix times v.
template<typename Product>
BiCGStabResult singleThread(const Vec &rhs, int limit, Product product, bool normal,
                            const LimitQuestion &ask, const SolverPump &pump, double ratioStop)
{
    // The system size is that of rhs, and product must map n values to n values. An x of zeros is
    // stored before the first exit, so early returns also carry a vector of the right length.
    const std::size_t n = rhs.size();
    Best best;
    best.x.assign(n, 0.0);
    const double beta0 = dot(rhs, rhs);
    if (beta0 == 0.0 || n == 0)
        return finish(best, BiCGStabStop::ZeroRhs, 0);
    if (!finite(beta0))
        return finish(best, BiCGStabStop::Breakdown, 0);

    // rhat stays fixed at the starting residual, which is rhs because x starts at zero. With p and
    // v zero and the three scalars at 1, the first pass yields p = r without a special case.
    Vec x(n, 0.0), r = rhs, rhat = rhs, p(n, 0.0), v(n, 0.0), s(n), rnew(n);
    double rhoOld = 1.0, alpha = 1.0, omega = 1.0;
    int count = 0;
    while (count < limit) {
        const double rho = dot(rhat, r);
        // rhoOld and omega are divisors in beta, and a zero rho would make alpha zero and stall
        // the iteration.
        if (rhoOld == 0.0 || omega == 0.0 || rho == 0.0 || !finite(rho))
            return finish(best, BiCGStabStop::Breakdown, count);
        const double beta = (rho / rhoOld) * (alpha / omega);
        for (std::size_t i = 0; i < n; ++i)
            p[i] = r[i] + beta * (p[i] - omega * v[i]);
        v = product(p);
        const double rv = dot(rhat, v);
        if (rv == 0.0 || !finite(rv))
            return finish(best, BiCGStabStop::Breakdown, count);
        alpha = rho / rv;
        for (std::size_t i = 0; i < n; ++i)
            s[i] = r[i] - alpha * v[i];
        const Vec t = product(s);
        const double tt = dot(t, t);
        if (tt == 0.0 || !finite(tt)) {
            // s = 0 means the half step solved the system exactly.
            const double ss = dot(s, s);
            // The current residual is s, so x needs only the alpha part of the update. The omega
            // part would need a division by tt, which is zero here.
            if (ss == 0.0) {
                for (std::size_t i = 0; i < n; ++i)
                    x[i] += alpha * p[i];
                best.offer(x, 0.0);
                return finish(best, BiCGStabStop::Converged, count + 1);
            }
            return finish(best, BiCGStabStop::Breakdown, count);
        }
        omega = dot(t, s) / tt;
        if (!finite(omega))
            return finish(best, BiCGStabStop::Breakdown, count);
        for (std::size_t i = 0; i < n; ++i) {
            rnew[i] = s[i] - omega * t[i];
            x[i] += alpha * p[i] + omega * s[i];
        }
        const double rr = dot(rnew, rnew);
        const double ratio = rr / beta0;
        // Offered before the exit tests, so this iterate counts whichever way the loop ends. The
        // residual may rise again later, hence the best one is kept and not the last.
        best.offer(x, ratio);
        ++count;
        // Both ratios compare squared norms: a ratioStop of 1e-8 means the residual norm fell
        // below 1e-4 of the right side's. When normal is false, ratioStop is ignored and the mean
        // squared residual must drop below 1e-16.
        if (normal ? ratio < ratioStop : rr / static_cast<double>(n) < 1e-16)
            return finish(best, BiCGStabStop::Converged, count);
        // With omega zero, x still gained its alpha part and has been offered, but the next beta
        // would divide by zero.
        if (omega == 0.0)
            return finish(best, BiCGStabStop::Breakdown, count);
        // rnew receives the old residual as scratch space and is fully overwritten in the next
        // pass.
        std::swap(r, rnew);
        rhoOld = rho;
        if (pump)
            pump();
        // Asked one step before the limit, so a yes extends the run without restarting it. With
        // limit 100 the question comes after iteration 99; a yes makes the limit 200, and the next
        // question comes after 199.
        if (normal && count == limit - 1 && ask && ask(LimitQuestionText(ratio, false)))
            limit *= 2;
    }
    return finish(best, BiCGStabStop::Limit, count);
}

// ---- the products on the pool ----------------------------------------------------------------

// Rows of the transposed products are summed in at most this many blocks, each into a partial
// vector of its own, and the partial vectors are added in block order: the pool only decides
// which worker sums which block, so a solve gives the same numbers on any number of workers.
constexpr int kTransposedBlocks = 32;

// Holds references to A, the pool and the pump, so these must outlive it. The partial vectors are
// reused between calls, so one object must not run two transposed products at the same time.
struct PoolProducts {
    const ararofdoubleM &A;
    std::size_t n;
    WorkerPool &pool;
    const SolverPump &pump;
    std::vector<Vec> partial; // one per block of the transposed product

    Vec matVec(const Vec &x)
    {
        Vec y(A.size());
        const int cols = static_cast<int>(n);
        // Each row writes its own y entry, so workers need no lock. The lambda captures locals by
        // reference, so the rows must be finished when run returns.
        pool.run(
            static_cast<int>(A.size()),
            [&](int begin, int end, int) {
                for (int row = begin; row < end; ++row)
                    y[static_cast<std::size_t>(row)] =
                        VecDotSSE(A[static_cast<std::size_t>(row)].data(), x.data(), cols);
            },
            pump);
        return y;
    }

    // Aᵀy: Σ over the rows of y[row]·A[row].
    Vec transposed(const Vec &y)
    {
        const int rows = static_cast<int>(A.size());
        const int blocks = std::clamp(rows, 1, kTransposedBlocks);
        // Rounded up so that the blocks cover all rows. With 100 rows there are 32 blocks of 4:
        // blocks 0 to 24 do the work, and for 25 to 31 last is not above first, so their sums stay
        // zero.
        const int chunk = (rows + blocks - 1) / blocks;
        partial.resize(static_cast<std::size_t>(blocks));
        for (Vec &p : partial)
            p.assign(n, 0.0);
        const int cols = static_cast<int>(n);
        pool.run(
            blocks,
            [&](int begin, int end, int) {
                for (int block = begin; block < end; ++block) {
                    Vec &acc = partial[static_cast<std::size_t>(block)];
                    const int first = block * chunk;
                    const int last = std::min(first + chunk, rows);
                    for (int row = first; row < last; ++row)
                        VecAxpySSE(acc.data(), A[static_cast<std::size_t>(row)].data(), cols,
                                   y[static_cast<std::size_t>(row)]);
                }
            },
            pump);
        for (std::size_t w = 1; w < partial.size(); ++w)
            for (std::size_t i = 0; i < n; ++i)
                partial[0][i] += partial[w][i];
        return partial[0]; // a copy: never shares storage with the pool's sums
    }

    // Applies A and then Aᵀ, so AᵀA is never formed or stored.
    Vec normalMatVec(const Vec &x) { return transposed(matVec(x)); }
};

double plainDot(const Vec &a, const Vec &b)
{
    return VecDotSSE(a.data(), b.data(), static_cast<int>(a.size()));
}

template<typename Product>
BiCGStabResult threaded(const Vec &rhs, int limit, Product product, bool normal,
                        const LimitQuestion &ask, const SolverPump &pump, double ratioStop)
{
    // The same method as singleThread in a rearranged order: p starts as rhs, beta is computed at
    // the end of a pass, and r doubles as s between the two half steps.
    const std::size_t n = rhs.size();
    Best best;
    best.x.assign(n, 0.0);
    const double beta0 = plainDot(rhs, rhs);
    if (beta0 == 0.0 || n == 0)
        return finish(best, BiCGStabStop::ZeroRhs, 0);
    if (!finite(beta0))
        return finish(best, BiCGStabStop::Breakdown, 0);

    Vec x(n, 0.0), r = rhs, rhat = rhs, p = rhs;
    int count = 0;
    while (count < limit) {
        const Vec v = product(p);
        const double rho = plainDot(r, rhat);
        const double rv = plainDot(v, rhat);
        if (rho == 0.0 || rv == 0.0 || !finite(rho) || !finite(rv))
            return finish(best, BiCGStabStop::Breakdown, count);
        const double alpha = rho / rv;
        for (std::size_t i = 0; i < n; ++i)
            r[i] -= alpha * v[i]; // r holds s now
        const Vec t = product(r);
        const double tt = plainDot(t, t);
        if (tt == 0.0 || !finite(tt)) {
            if (plainDot(r, r) == 0.0) {
                for (std::size_t i = 0; i < n; ++i)
                    x[i] += alpha * p[i];
                best.offer(x, 0.0);
                return finish(best, BiCGStabStop::Converged, count + 1);
            }
            return finish(best, BiCGStabStop::Breakdown, count);
        }
        // r still holds s here, so ts is (t, s). The cosine test below must also come before r is
        // reduced.
        const double ts = plainDot(t, r);
        const double omega = ts / tt;
        if (omega == 0.0 || !finite(omega))
            return finish(best, BiCGStabStop::Breakdown, count);
        // Only sets a flag for the caller; the iteration goes on, since omega is not exactly zero.
        if (std::fabs(ts) <= kVanishingCosine * std::sqrt(tt * plainDot(r, r)))
            best.omegaVanished = true;
        // x must take its omega part before r is reduced, because it needs the s still stored in
        // r.
        for (std::size_t i = 0; i < n; ++i) {
            x[i] += alpha * p[i] + omega * r[i];
            r[i] -= omega * t[i];
        }
        const double rr = plainDot(r, r);
        // Equals (new rho / old rho) · (alpha / omega). The old v and the new r are both needed
        // for the next p.
        const double beta = alpha * (plainDot(r, rhat) / rho) / omega;
        for (std::size_t i = 0; i < n; ++i)
            p[i] = beta * (p[i] - omega * v[i]) + r[i];
        const double ratio = rr / beta0;
        best.offer(x, ratio);
        ++count;
        // Either test ends the solve. The absolute floor is far lower for the normal equations, so
        // there the relative test usually decides.
        if (ratio < ratioStop || rr / static_cast<double>(n) < (normal ? 1e-36 : 1e-16))
            return finish(best, BiCGStabStop::Converged, count);
        // Checked after the offer and the convergence test, so an unusable beta discards only the
        // next direction, not the iterate just found.
        if (!finite(beta))
            return finish(best, BiCGStabStop::Breakdown, count);
        if (pump && count % 10 == 0)
            pump();
        if (normal && count == limit - 1 && ask && ask(LimitQuestionText(ratio, true)))
            limit *= 2;
    }
    return finish(best, BiCGStabStop::Limit, count);
}

std::size_t columnsOf(const ararofdoubleM &A)
{
    // Takes the first row as the measure; rowsFit then makes sure that no other row is shorter.
    return A.empty() ? 0 : A.front().size();
}

} // namespace

BiCGStabResult BiCGStabSquare(const ararofdoubleM &A, const arofdoubleM &b, int limit,
                              const SolverPump &pump)
{
    // A mismatch is reported as a breakdown after 0 iterations, with zeros for x and the ratio
    // still at its initial 1e30.
    if (A.size() != b.size() || !rowsFit(A, b.size())) {
        Best none;
        none.x.assign(b.size(), 0.0);
        return finish(none, BiCGStabStop::Breakdown, 0);
    }
    return singleThread(
        b, limit, [&](const Vec &v) { return rowProduct(A, v); }, false, {}, pump, 0.0);
}

BiCGStabResult BiCGStabNormal(const ararofdoubleM &A, const arofdoubleM &b, int limit,
                              const LimitQuestion &ask, const SolverPump &pump, double ratioStop)
{
    const std::size_t n = columnsOf(A);
    if (A.size() != b.size() || !rowsFit(A, n)) {
        Best none;
        none.x.assign(n, 0.0);
        return finish(none, BiCGStabStop::Breakdown, 0);
    }
    // From here on the residual is that of the normal equations, so the ratio is measured against
    // |Aᵀb|² and not |b|².
    const Vec rhs = transposedProduct(A, b, n);
    return singleThread(
        rhs, limit, [&](const Vec &v) { return transposedProduct(A, rowProduct(A, v), n); }, true,
        ask, pump, ratioStop);
}

arofdoubleM ParallelMatVec(const ararofdoubleM &A, const arofdoubleM &x, WorkerPool &pool,
                           const SolverPump &pump)
{
    // The column count is taken from x and not checked here: each row of A must have at least
    // x.size() elements.
    PoolProducts products {A, x.size(), pool, pump, {}};
    return products.matVec(x);
}

arofdoubleM ParallelNormalMatVec(const ararofdoubleM &A, const arofdoubleM &x, WorkerPool &pool,
                                 const SolverPump &pump)
{
    PoolProducts products {A, x.size(), pool, pump, {}};
    return products.normalMatVec(x);
}

BiCGStabResult BiCGStabSquareThreaded(const ararofdoubleM &A, const arofdoubleM &b, int limit,
                                      WorkerPool *pool, const SolverPump &pump, double ratioStop)
{
    // The single-thread solver repeats this test and builds the breakdown result, so a mismatch
    // has one form for both.
    if (A.size() != b.size() || !rowsFit(A, b.size()))
        return BiCGStabSquare(A, b, limit, pump);
    // A pool is created only if the caller gave none, and lives until return. It is declared
    // before products, which refers to it.
    std::unique_ptr<WorkerPool> own;
    if (!pool) {
        own = std::make_unique<WorkerPool>(kBiCGStabMaxWorkers);
        pool = own.get();
    }
    // Without workers the pool runs the products on the calling thread, in the same blocks: the
    // result does not depend on the number of processors.
    PoolProducts products {A, b.size(), *pool, pump, {}};
    // A ratioStop that is not positive selects 1e-7, a residual norm of about 3.2e-4 of the right
    // side's.
    return threaded(
        b, limit, [&](const Vec &v) { return products.matVec(v); }, false, {}, pump,
        ratioStop > 0.0 ? ratioStop : 1e-7);
}

BiCGStabResult BiCGStabNormalThreaded(const ararofdoubleM &A, const arofdoubleM &b, int limit,
                                      const LimitQuestion &ask, WorkerPool *pool,
                                      const SolverPump &pump, double ratioStop)
{
    const std::size_t n = columnsOf(A);
    if (A.size() != b.size() || !rowsFit(A, n))
        return BiCGStabNormal(A, b, limit, ask, pump, ratioStop > 0.0 ? ratioStop : 1e-8);
    std::unique_ptr<WorkerPool> own;
    if (!pool) {
        own = std::make_unique<WorkerPool>(kBiCGStabMaxWorkers);
        pool = own.get();
    }
    PoolProducts products {A, n, *pool, pump, {}};
    // Formed with the same blocks as the products in the loop, so the right side is also
    // independent of the worker count.
    const Vec rhs = products.transposed(b);
    return threaded(
        rhs, limit, [&](const Vec &v) { return products.normalMatVec(v); }, true, ask, pump,
        ratioStop > 0.0 ? ratioStop : 1e-7);
}

} // namespace kestrane
