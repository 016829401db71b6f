#pragma once
// Dense BiCGSTAB solvers for systems held as rows: the square system A x = b and the normal
// equations AᵀA x = Aᵀb of a rectangular one, each on the calling thread and with its matrix
// products shared out over a worker pool. Every solver starts from x = 0, keeps the iterate with
// the smallest residual ratio |r|²/|rhs|² (an earlier one wins a tie) and returns it together with
// the reason it stopped, so a caller can tell a converged solve from an exhausted or broken one.
// A breakdown (a zero or non-finite ρ, α denominator, (t, t) or ω) ends the iteration before the
// non-finite numbers reach the iterate.

#include <functional>
#include <string>

#include "numerics/arrays.h"

namespace kestrane {

class WorkerPool;

// Vector kernels on doubles, correct for any n >= 0 (n = 0: no effect, dot 0). They walk from
// the end towards the start in blocks of four with two paired accumulators, then the n mod 4
// leading elements from the highest down, so their rounding does not depend on the machine.
double VecDotSSE(const double *a, const double *b, int n);
void VecAxpySSE(double *a, const double *b, int n, double s); // a += b·s
void VecMulScaledSSE(double *a, const double *b, int n, double s); // a := a·(b·s)
void VecMulSSE(double *a, const double *b, int n); // a := a·b

enum class BiCGStabStop {
    ZeroRhs, // the right-hand side (or Aᵀb) is zero: the zero vector, no product formed
    Converged, // a stop test of the solver fired
    Breakdown, // a zero or non-finite scalar of the recurrence
    Limit, // the iteration limit was reached
};

struct BiCGStabResult {
    arofdoubleM x; // the best iterate (n entries)
    BiCGStabStop stop = BiCGStabStop::Limit;
    int iterations = 0; // finished iterations
    double ratio = 1e30; // residual ratio of the returned iterate (1e30: none better than 0)
    // The threaded solvers: some step's ω was zero up to rounding, (t, s) within 1e-10 of |t||s|
    // (t = A s orthogonal to s, as for a system that is singular to rounding).
    bool omegaVanished = false;
    bool converged() const
    {
        return stop == BiCGStabStop::Converged || stop == BiCGStabStop::ZeroRhs;
    }
};

// The question the normal-equation solvers ask one iteration before their limit; true (Yes)
// doubles the limit. Absent: the answer is No.
using LimitQuestion = std::function<bool(const std::string &text)>;
// Serves interface events between iterations; may be empty.
using SolverPump = std::function<void()>;

// Most workers a threaded solve uses.
inline constexpr int kBiCGStabMaxWorkers = 20;

// A x = b, A square (n rows of n). Stops when |r|²/n < 1e-16.
BiCGStabResult BiCGStabSquare(const ararofdoubleM &A, const arofdoubleM &b, int limit,
                              const SolverPump &pump = {});
// AᵀA x = Aᵀb, A of m rows of n. Stops when the ratio < ratioStop.
BiCGStabResult BiCGStabNormal(const ararofdoubleM &A, const arofdoubleM &b, int limit,
                              const LimitQuestion &ask = {}, const SolverPump &pump = {},
                              double ratioStop = 1e-8);

// The threaded twins. pool: the workers to use; null makes a pool of min(20, processors) for
// this solve alone. Without workers (one processor) the calling thread runs the same iteration
// and products, so the result is the same bit for bit on any number of workers and on every run.
// Not re-entrant per pool.
// ratioStop 0 means the solver's own (1e-7; the single-thread twin's own when it stands in).
// Square: stops when the ratio < ratioStop or |r|²/n < 1e-16.
BiCGStabResult BiCGStabSquareThreaded(const ararofdoubleM &A, const arofdoubleM &b, int limit,
                                      WorkerPool *pool = nullptr, const SolverPump &pump = {},
                                      double ratioStop = 0.0);
// Normal: stops when the ratio < ratioStop or |r|²/n < 1e-36.
BiCGStabResult BiCGStabNormalThreaded(const ararofdoubleM &A, const arofdoubleM &b, int limit,
                                      const LimitQuestion &ask = {}, WorkerPool *pool = nullptr,
                                      const SolverPump &pump = {}, double ratioStop = 0.0);

// The products of the threaded solvers, open for tests: y := A x, and AᵀA x computed as the
// row product followed by the transposed product, whose rows are summed in blocks fixed by the
// row count (not by the workers) and added in block order. Each call returns a new array.
arofdoubleM ParallelMatVec(const ararofdoubleM &A, const arofdoubleM &x, WorkerPool &pool,
                           const SolverPump &pump = {});
arofdoubleM ParallelNormalMatVec(const ararofdoubleM &A, const arofdoubleM &x, WorkerPool &pool,
                                 const SolverPump &pump = {});

// The text of the limit question for a residual ratio; the two normal-equation solvers word it
// with and without a comma.
std::string LimitQuestionText(double ratio, bool threaded);

} // namespace kestrane
