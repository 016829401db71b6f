/*
 * Provides singular value decomposition in the Extended type and Akima spline interpolation on top
 * of ALGLIB. The decomposition delegates to the golubReinsch template, with ExtendedTraits
 * supplying its limits and numeric tests. BuildAkimaSpline validates the table and turns an ALGLIB
 * exception into a failure result; the two evaluation functions then read the finished
 * interpolant.
 */
#include "numerics/svd_ext.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

#include <libalglib/ap.h>
#include <libalglib/interpolation.h>

#include "golub_reinsch.h"

namespace kestrane {

namespace {

struct ExtendedTraits {
    static constexpr int kMaxSweeps = 130;
    static constexpr bool kDivideByNorm = true;
    // The absolute value of the sum, as the filter design was tuned with; for the small
    // off-diagonal elements this test meets it decides as |e| + anorm == anorm would.
    static bool negligibleOffDiagonal(Extended e, Extended anorm) { return std::fabs(e + anorm) == anorm; }
    // Squares the operands directly, without the call to detail::pythag that Pythag makes.
    static Extended secondRotationNorm(Extended f, Extended h) { return std::sqrt(f * f + h * h); }
};

} // namespace

void SVDecomposeExt(araroffloatM &A, aroffloatM &W, araroffloatM &V)
{
    // Rows must have equal lengths. An empty A passes, since the predicate that reads A[0] is then
    // never called.
    assert(std::all_of(A.begin(), A.end(), [&](const auto &r) { return r.size() == A[0].size(); }));
    detail::golubReinsch<Extended, ExtendedTraits>(A, W, V);
}

Extended Pythag(Extended a, Extended b) { return detail::pythag(a, b); }

Extended TransferSign(Extended a, Extended b) { return detail::withSign(a, b); }

// If either operand is a NaN the comparison fails and b is returned.
Extended MaxExt(Extended a, Extended b) { return a > b ? a : b; }

// Defining the structure here keeps the ALGLIB type within this source file.
struct AkimaSpline::Impl {
    alglib::spline1dinterpolant spline;
};

Expected<AkimaSpline> BuildAkimaSpline(const arofdoubleM &x, const arofdoubleM &y, int count)
{
    // A negative count means all of x. The check below still applies, so y may not be shorter than
    // that.
    const std::size_t n = count < 0 ? x.size() : static_cast<std::size_t>(count);
    if (n > x.size() || n > y.size())
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The spline table has fewer points than asked for."));
    if (n < 2)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "A spline needs at least two points."));
    // Only the first n points are checked, because only those are passed on.
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The spline table holds a value that is not a number."));
    auto impl = std::make_shared<AkimaSpline::Impl>();
    try {
        alglib::real_1d_array ax, ay;
        ax.setcontent(static_cast<alglib::ae_int_t>(n), x.data());
        ay.setcontent(static_cast<alglib::ae_int_t>(n), y.data());
        alglib::spline1dbuildakima(ax, ay, static_cast<alglib::ae_int_t>(n), impl->spline);
    } catch (const alglib::ap_error &) {
        // The only input fault left after the checks above: two points with one x.
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The spline table holds two points with the same position."));
    }
    AkimaSpline s;
    s.m_impl = std::move(impl);
    return s;
}

double SplineInterpolation(const AkimaSpline &spline, double x)
{
    if (spline.empty())
        return 0.0;
    return alglib::spline1dcalc(spline.m_impl->spline, x);
}

double SplineTableDerivative(const AkimaSpline &spline, double x)
{
    if (spline.empty())
        return 0.0;
    // ALGLIB delivers the value and both derivatives together; only the first derivative is
    // returned.
    double s = 0, ds = 0, d2s = 0;
    alglib::spline1ddiff(spline.m_impl->spline, x, s, ds, d2s);
    return ds;
}

} // namespace kestrane
