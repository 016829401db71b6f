// BiCGSTAB solvers against ALGLIB's dense direct solvers, their best-iterate and limit rules,
// the threaded products and the vector kernels.

#include <gtest/gtest.h>

#include <libalglib/linalg.h>
#include <libalglib/solvers.h>

#include <cmath>
#include <random>
#include <vector>

#include "numerics/worker_pool.h"
#include "transforms/bicgstab.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Fills row by row from a fixed seed, so a test sees the same system on each run. The diagonal
// term sets the conditioning: for 200 x 200 the random part has a norm near 2 * sqrt(200 / 3),
// about 16, so a diagonal of 30 keeps the matrix well away from singular, while 0 leaves it poorly
// conditioned. In a tall matrix only the first cols rows get the term.
ararofdoubleM randomMatrix(int rows, int cols, unsigned seed, double diagonal)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ararofdoubleM A(static_cast<std::size_t>(rows), arofdoubleM(static_cast<std::size_t>(cols)));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            A[i][j] = u(gen) + (i == j ? diagonal : 0.0);
    return A;
}

// Draws from the same sequence as randomMatrix, so callers pass a different seed; with the
// matrix's own seed the vector would repeat its leading entries, apart from the diagonal term.
arofdoubleM randomVector(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    arofdoubleM v(static_cast<std::size_t>(n));
    for (double &x : v)
        x = u(gen);
    return v;
}

// Needs at least one row, since the column count is read from A[0], and takes the rows to be
// equally long.
alglib::real_2d_array toAlglib(const ararofdoubleM &A)
{
    alglib::real_2d_array a;
    a.setlength(static_cast<alglib::ae_int_t>(A.size()), static_cast<alglib::ae_int_t>(A[0].size()));
    for (std::size_t i = 0; i < A.size(); ++i)
        for (std::size_t j = 0; j < A[0].size(); ++j)
            a[i][j] = A[i][j];
    return a;
}

alglib::real_1d_array toAlglib(const arofdoubleM &v)
{
    alglib::real_1d_array a;
    a.setcontent(static_cast<alglib::ae_int_t>(v.size()), v.data());
    return a;
}

// The reference answer for square systems. ALGLIB reports success by a positive info; the check is
// EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
arofdoubleM directSolve(const ararofdoubleM &A, const arofdoubleM &b)
{
    alglib::real_1d_array x;
    alglib::ae_int_t info = 0;
    alglib::densesolverreport rep;
    alglib::rmatrixsolve(toAlglib(A), static_cast<alglib::ae_int_t>(A.size()), toAlglib(b), info, rep, x);
    EXPECT_GT(info, 0);
    return arofdoubleM(x.getcontent(), x.getcontent() + x.length());
}

arofdoubleM leastSquares(const ararofdoubleM &A, const arofdoubleM &b)
{
    alglib::real_1d_array x;
    alglib::ae_int_t info = 0;
    alglib::densesolverlsreport rep;
    // The 0.0 is the threshold for small singular values; zero lets ALGLIB choose it.
    alglib::rmatrixsolvels(toAlglib(A), static_cast<alglib::ae_int_t>(A.size()),
                           static_cast<alglib::ae_int_t>(A[0].size()), toAlglib(b), 0.0, info, rep, x);
    EXPECT_GT(info, 0);
    return arofdoubleM(x.getcontent(), x.getcontent() + x.length());
}

// Gives |x - truth| / |truth|, not squared, unlike the two ratios below: a residual ratio of 1e-8
// corresponds to a relative residual of 1e-4. A zero truth would divide by zero, so the zero
// right-hand side test compares entries instead.
double relativeError(const arofdoubleM &x, const arofdoubleM &truth)
{
    double d = 0.0, t = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        d += (x[i] - truth[i]) * (x[i] - truth[i]);
        t += truth[i] * truth[i];
    }
    return std::sqrt(d / t);
}

// |b - A x|² / |b|², computed here.
double residualRatio(const ararofdoubleM &A, const arofdoubleM &b, const arofdoubleM &x)
{
    // Both sums are of squares, which is also how the solvers' stop limits are measured here: a
    // ratio of 1e-7 is a relative residual of about 3.2e-4.
    double r = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < A.size(); ++i) {
        double s = b[i];
        for (std::size_t j = 0; j < x.size(); ++j)
            s -= A[i][j] * x[j];
        r += s * s;
        bb += b[i] * b[i];
    }
    return r / bb;
}

// |Aᵀb - AᵀA x|² / |Aᵀb|², computed here.
double normalRatio(const ararofdoubleM &A, const arofdoubleM &b, const arofdoubleM &x)
{
    // AᵀA is not formed: each row gives one entry of A x, which is then spread over the columns,
    // so a single pass over the rows yields both Aᵀb and AᵀA x.
    const std::size_t n = x.size();
    arofdoubleM atb(n, 0.0), ataX(n, 0.0);
    for (std::size_t i = 0; i < A.size(); ++i) {
        double ax = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            ax += A[i][j] * x[j];
        for (std::size_t j = 0; j < n; ++j) {
            atb[j] += A[i][j] * b[i];
            ataX[j] += A[i][j] * ax;
        }
    }
    double r = 0.0, t = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        r += (atb[j] - ataX[j]) * (atb[j] - ataX[j]);
        t += atb[j] * atb[j];
    }
    return r / t;
}

// Checks each solver by its distance from the direct solution and the threaded one also by its own
// stop rule, then shows that a tighter limit closes the gap between them.
TEST(BiCGStab, SquareSolversMatchTheDirectSolve)
{
    const ararofdoubleM A = randomMatrix(200, 200, 7, 30.0);
    const arofdoubleM b = randomVector(200, 8);
    const arofdoubleM truth = directSolve(A, b);
    const BiCGStabResult single = BiCGStabSquare(A, b, 500);
    EXPECT_TRUE(single.converged());
    EXPECT_LT(relativeError(single.x, truth), 1e-8);
    // The threaded solver stops at a residual ratio of 1e-7: its answer is as good as that.
    WorkerPool pool(kBiCGStabMaxWorkers, 4);
    const BiCGStabResult threaded = BiCGStabSquareThreaded(A, b, 500, &pool);
    EXPECT_TRUE(threaded.converged());
    EXPECT_LT(residualRatio(A, b, threaded.x), 1e-7);
    EXPECT_LT(relativeError(threaded.x, truth), 1e-3);
    // The last argument replaces the stop ratio. At 1e-20 the relative residual is about 1e-10,
    // which leaves room for the 1e-8 asked of the solution on this well-conditioned matrix.
    EXPECT_LT(relativeError(BiCGStabSquareThreaded(A, b, 500, &pool, {}, 1e-20).x, truth), 1e-8);
}

// With 300 equations for 100 unknowns the residual b - A x does not vanish, so convergence is
// judged on the normal equations, whose residual does go to zero at the least-squares solution.
TEST(BiCGStab, NormalSolversMatchTheLeastSquaresSolve)
{
    const ararofdoubleM A = randomMatrix(300, 100, 11, 5.0);
    const arofdoubleM b = randomVector(300, 12);
    const arofdoubleM truth = leastSquares(A, b);
    WorkerPool pool(kBiCGStabMaxWorkers, 4);
    struct Run {
        BiCGStabResult r;
        double stop;
    };
    // The two solvers are held to different ratios, 1e-8 and 1e-7; storing the limit beside the
    // result lets one loop check both.
    for (const Run &run : {Run {BiCGStabNormal(A, b, 500), 1e-8},
                           Run {BiCGStabNormalThreaded(A, b, 500, {}, &pool), 1e-7}}) {
        EXPECT_TRUE(run.r.converged());
        EXPECT_LT(normalRatio(A, b, run.r.x), run.stop);
        EXPECT_LT(relativeError(run.r.x, truth), 1e-3);
    }
    // Held to a tighter stop test both reach the least-squares solution closely.
    EXPECT_LT(relativeError(BiCGStabNormal(A, b, 500, {}, {}, 1e-24).x, truth), 1e-8);
    EXPECT_LT(relativeError(BiCGStabNormalThreaded(A, b, 500, {}, &pool, {}, 1e-24).x, truth), 1e-8);
}

TEST(BiCGStab, ZeroRightHandSideGivesZeroWithoutIterating)
{
    const ararofdoubleM A = randomMatrix(20, 20, 1, 5.0);
    const arofdoubleM b(20, 0.0);
    // Aᵀb = 0 for a b orthogonal to every column: a 2 x 1 system.
    const ararofdoubleM tall = {{1.0}, {-1.0}};
    // Here Aᵀb = 1 * 1 + (-1) * 1 = 0 although |b|² = 2, so a solver that looked at b alone would
    // start to iterate.
    const arofdoubleM bt = {1.0, 1.0};
    WorkerPool pool(kBiCGStabMaxWorkers, 3);
    for (const BiCGStabResult &r :
         {BiCGStabSquare(A, b, 50), BiCGStabSquareThreaded(A, b, 50, &pool), BiCGStabNormal(A, b, 50),
          BiCGStabNormalThreaded(A, b, 50, {}, &pool), BiCGStabNormal(tall, bt, 50)}) {
        // The stop reason, the count and the vector are checked together: zeros alone could also
        // be a start vector returned after a failure.
        EXPECT_EQ(r.stop, BiCGStabStop::ZeroRhs);
        EXPECT_EQ(r.iterations, 0);
        for (double v : r.x)
            EXPECT_EQ(v, 0.0);
    }
}

TEST(BiCGStab, ATooSmallLimitReturnsTheBestIterate)
{
    // Ill-conditioned: no convergence in a few steps.
    ararofdoubleM A = randomMatrix(60, 60, 3, 0.0);
    const arofdoubleM b = randomVector(60, 4);
    // Larger than the first ratio can reasonably be, so that limit 1 passes and sets the mark for
    // the later limits.
    double previous = 1e30;
    for (int limit = 1; limit <= 8; ++limit) {
        const BiCGStabResult r = BiCGStabSquare(A, b, limit);
        // Converging early would make the comparison between limits meaningless, hence ASSERT
        // rather than EXPECT.
        ASSERT_EQ(r.stop, BiCGStabStop::Limit);
        // The reported ratio is that of the returned vector, and it never grows with the limit.
        EXPECT_NEAR(r.ratio, residualRatio(A, b, r.x), 1e-9 * std::max(1.0, r.ratio));
        // The residual of BiCGSTAB can rise from one step to the next, so this holds only because
        // the solver returns the best iterate it met and not the last one.
        EXPECT_LE(r.ratio, previous);
        previous = r.ratio;
    }
}

// The first answer is yes and moves the limit from 5 to 10; the second is no, so the run ends at
// 10. A run without a question ends at 5.
TEST(BiCGStab, YesAtTheLimitQuestionRunsToTwiceTheLimit)
{
    const ararofdoubleM A = randomMatrix(80, 60, 5, 0.0);
    const arofdoubleM b = randomVector(80, 6);
    WorkerPool pool(kBiCGStabMaxWorkers, 3);
    for (bool threaded : {false, true}) {
        int asked = 0;
        std::string text;
        const LimitQuestion yesOnce = [&](const std::string &t) {
            text = t;
            // Counts every call and agrees to the first alone; a yes each time would keep
            // extending the run.
            return ++asked == 1;
        };
        const BiCGStabResult r = threaded ? BiCGStabNormalThreaded(A, b, 5, yesOnce, &pool)
                                          : BiCGStabNormal(A, b, 5, yesOnce);
        EXPECT_EQ(r.stop, BiCGStabStop::Limit);
        EXPECT_EQ(r.iterations, 10);
        EXPECT_EQ(asked, 2); // again one iteration before the new limit
        // rfind with start 0 can match only at the beginning, so this tests the prefix. The next
        // check expects the words about continuing from the unthreaded solver and not from the
        // threaded one.
        EXPECT_EQ(text.rfind("Desired accuracy level have not achieved ", 0), 0u);
        EXPECT_EQ(text.find(", continue") != std::string::npos, !threaded);
        const BiCGStabResult no = threaded ? BiCGStabNormalThreaded(A, b, 5, {}, &pool)
                                           : BiCGStabNormal(A, b, 5);
        EXPECT_EQ(no.iterations, 5);
    }
}

// The threaded solvers sum in blocks fixed by the system and run the same iteration without
// workers: one, two, four and eight workers give the same solution bit for bit.
TEST(BiCGStab, EveryWorkerCountGivesTheSameResult)
{
    // 257 rows and 101 columns are not divisible by 2, 4 or 8, so the work cannot split evenly
    // among the workers.
    const ararofdoubleM A = randomMatrix(257, 101, 9, 3.0);
    const arofdoubleM b = randomVector(257, 10);
    const ararofdoubleM S = randomMatrix(90, 90, 9, 10.0);
    const arofdoubleM bs = randomVector(90, 10);
    std::vector<BiCGStabResult> normal, square;
    for (int workers : {1, 2, 4, 8}) {
        WorkerPool pool(kBiCGStabMaxWorkers, workers);
        normal.push_back(BiCGStabNormalThreaded(A, b, 100, {}, &pool));
        square.push_back(BiCGStabSquareThreaded(S, bs, 100, &pool));
    }
    // Equality between runs would also hold for equally wrong answers, so the one-worker results
    // are first checked against the systems themselves.
    EXPECT_LT(normalRatio(A, b, normal[0].x), 1e-6);
    EXPECT_LT(residualRatio(S, bs, square[0].x), 1e-6);
    for (std::size_t k = 1; k < normal.size(); ++k) {
        // The vectors are compared without a tolerance: a sum whose grouping followed the worker
        // count would differ in the last bits and fail here.
        EXPECT_EQ(normal[k].x, normal[0].x) << k;
        EXPECT_EQ(normal[k].iterations, normal[0].iterations) << k;
        EXPECT_EQ(square[k].x, square[0].x) << k;
        EXPECT_EQ(square[k].iterations, square[0].iterations) << k;
    }
}

TEST(BiCGStab, AFixedWorkerCountIsReproducible)
{
    const ararofdoubleM A = randomMatrix(257, 101, 13, 4.0);
    const arofdoubleM b = randomVector(257, 14);
    // One pool serves all six runs, so state left behind by a run would show up in the next; five
    // workers also share 257 rows unevenly.
    WorkerPool pool(kBiCGStabMaxWorkers, 5);
    const BiCGStabResult first = BiCGStabNormalThreaded(A, b, 60, {}, &pool);
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(BiCGStabNormalThreaded(A, b, 60, {}, &pool).x, first.x);
}

TEST(BiCGStab, SmallSystemsAndFewerRowsThanWorkers)
{
    WorkerPool pool(kBiCGStabMaxWorkers, 8);
    struct Case {
        int rows, cols;
    };
    // With 8 workers and at most 7 rows, some workers have no row of their own. The diagonal of 4
    // keeps each case solvable: in the 3 x 3 system a diagonal entry is at least 3 and the other
    // two in its row add up to at most 2 in size.
    for (const Case c : {Case {1, 1}, Case {3, 3}, Case {5, 3}, Case {7, 2}}) {
        const ararofdoubleM A = randomMatrix(c.rows, c.cols, 21, 4.0);
        const arofdoubleM b = randomVector(c.rows, 22);
        if (c.rows == c.cols) {
            const arofdoubleM truth = directSolve(A, b);
            EXPECT_LT(relativeError(BiCGStabSquareThreaded(A, b, 50, &pool, {}, 1e-24).x, truth),
                      1e-6);
            EXPECT_LT(relativeError(BiCGStabSquare(A, b, 50).x, truth), 1e-6);
        }
        // Square cases run through here as well; their least-squares solution is the ordinary one,
        // so the normal solvers are tested on them too.
        const arofdoubleM ls = leastSquares(A, b);
        EXPECT_LT(relativeError(BiCGStabNormalThreaded(A, b, 50, {}, &pool, {}, 1e-24).x, ls), 1e-6)
            << c.rows << "x" << c.cols;
        EXPECT_LT(relativeError(BiCGStabNormal(A, b, 50, {}, {}, 1e-24).x, ls), 1e-6);
    }
}

TEST(BiCGStab, SuccessiveNormalProductsAreIndependent)
{
    const ararofdoubleM A = randomMatrix(40, 12, 31, 2.0);
    const arofdoubleM p = randomVector(12, 32), s = randomVector(12, 33);
    WorkerPool pool(kBiCGStabMaxWorkers, 4);
    const arofdoubleM v = ParallelNormalMatVec(A, p, pool);
    // Taken before the second product: if the function handed out storage that it reuses, v would
    // change and no longer equal this copy.
    const arofdoubleM keep = v;
    const arofdoubleM t = ParallelNormalMatVec(A, s, pool);
    EXPECT_EQ(v, keep);
    // Guards the check above, which would prove nothing if both products had the same values.
    EXPECT_NE(v, t);
    // AᵀA p computed here.
    for (std::size_t j = 0; j < 12; ++j) {
        double sum = 0.0;
        for (std::size_t i = 0; i < A.size(); ++i) {
            double row = 0.0;
            for (std::size_t k = 0; k < 12; ++k)
                row += A[i][k] * p[k];
            sum += A[i][j] * row;
        }
        // The tolerance is relative for sums above 1 and absolute below, so an entry near zero
        // does not demand impossible accuracy.
        EXPECT_NEAR(v[j], sum, 1e-10 * std::max(1.0, std::fabs(sum)));
    }
}

TEST(BiCGStab, SingularOrNonFiniteInputIsABreakdownNotANumberReportedAsSuccess)
{
    ararofdoubleM A = randomMatrix(10, 10, 41, 5.0);
    // One NaN is enough: it enters row 3 of the first product with A and from there the dot
    // products, where comparisons with it are false.
    A[3][4] = std::nan("");
    const arofdoubleM b = randomVector(10, 42);
    // With A = 0 the products vanish while b does not, so the step lengths have zero denominators.
    // The zero matrix goes to the square solvers only, because for the normal equations it makes
    // Aᵀb zero, the case tested earlier.
    const ararofdoubleM zero(10, arofdoubleM(10, 0.0));
    WorkerPool pool(kBiCGStabMaxWorkers, 3);
    for (const BiCGStabResult &r :
         {BiCGStabSquare(A, b, 50), BiCGStabSquareThreaded(A, b, 50, &pool), BiCGStabNormal(A, b, 50),
          BiCGStabNormalThreaded(A, b, 50, {}, &pool), BiCGStabSquare(zero, b, 50),
          BiCGStabSquareThreaded(zero, b, 50, &pool)}) {
        EXPECT_FALSE(r.converged());
        // Failure must still leave a usable vector, so the entries have to be finite even where
        // the iteration met a NaN.
        for (double v : r.x)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(BiCGStab, KernelsAreCorrectForAnyLength)
{
    // Lengths 0 to 11 reach the empty call and the odd remainders that kernels working on several
    // elements at a time must finish singly: 11 is two groups of four and three left over.
    for (int n = 0; n <= 11; ++n) {
        // One element more than n is allocated, as a sentinel against writing past the end. The
        // seeds run from 50 to 61 and from 70 to 81, so the two vectors do not coincide.
        const arofdoubleM a = randomVector(n + 1, 50 + n), b = randomVector(n + 1, 70 + n);
        double dot = 0.0;
        for (int i = 0; i < n; ++i)
            dot += a[i] * b[i];
        // A kernel may add the products in another order than this loop, which changes the
        // rounding; hence a tolerance and not equality.
        EXPECT_NEAR(VecDotSSE(a.data(), b.data(), n), dot, 1e-14);
        arofdoubleM axpy = a, mulScaled = a, mul = a;
        VecAxpySSE(axpy.data(), b.data(), n, 2.5);
        VecMulScaledSSE(mulScaled.data(), b.data(), n, 2.5);
        VecMulSSE(mul.data(), b.data(), n);
        for (int i = 0; i <= n; ++i) {
            const bool in = i < n; // the element past n stays as it was
            EXPECT_DOUBLE_EQ(axpy[i], in ? a[i] + b[i] * 2.5 : a[i]);
            EXPECT_DOUBLE_EQ(mulScaled[i], in ? a[i] * (b[i] * 2.5) : a[i]);
            EXPECT_DOUBLE_EQ(mul[i], in ? a[i] * b[i] : a[i]);
        }
    }
}

}  // namespace KESTRANE_UNITY_ID
