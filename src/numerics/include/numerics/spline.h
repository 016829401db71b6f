#pragma once
// The cubic interpolating spline of Forsythe, Malcolm and Moler (SPLINE / SEVAL), and a
// three-point smoother.

#include "numerics/arrays.h"

namespace kestrane {

// Coefficients of the spline through (x[i], y[i]), x strictly ascending: on [x[i], x[i+1]] the
// spline is y[i] + b[i] t + c[i] t^2 + d[i] t^3 with t = u - x[i]. b, c, d get the length of x.
// Fewer than two points: the arrays are only sized (zeros). Two points: the straight line.
// Three points: one parabola through them. Four and more: the end third derivatives match those
// of the cubics through the first four and the last four points.
void SplineCoeffs(const arofdoubleM &x, const arofdoubleM &y, arofdoubleM &b, arofdoubleM &c,
                  arofdoubleM &d);

// The spline at u. Below x[0] the first interval's polynomial is used, beyond the last point
// the polynomial with the last point's coefficients. The interval found last is remembered
// (one-based, as `interval`) and tried first, so evaluation at ascending points costs a constant
// step; the form without `interval` keeps it per thread. Empty tables give 0.
double SplineEval(const arofdoubleM &x, const arofdoubleM &y, const arofdoubleM &b,
                  const arofdoubleM &c, const arofdoubleM &d, double u, int &interval);
double SplineEval(const arofdoubleM &x, const arofdoubleM &y, const arofdoubleM &b,
                  const arofdoubleM &c, const arofdoubleM &d, double u);

// SplineCoeffs followed by SplineEval.
double SplineValue(const arofdoubleM &x, const arofdoubleM &y, double u);

// Weighted three-point smoothing with integer weight w on the centre:
// r[i] = (w v[i] + v[i-1] + v[i+1]) / (w + 2), the ends (w v[0] + v[1]) / (w + 1) and likewise.
// Three values or fewer are returned as they are.
arofdoubleM Smooth3(const arofdoubleM &values, int w);

} // namespace kestrane
