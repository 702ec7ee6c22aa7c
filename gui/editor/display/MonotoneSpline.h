#pragma once

// The monotone cubic interpolation the plot layers draw their curves with: Fritsch-Carlson
// slopes and cubic Hermite pieces. Between two points the curve stays within their values, a
// local extremum of the data gets a flat tangent, and beyond the first and last points the
// end pieces are extended.

// The slope at each of the n points (x strictly rising). With fewer than two points there are
// no slopes to compute and nothing is written.
void computeMonotoneSlopes (const double* x, const double* y, double* slopes, int n);

// The segment k (0 .. n - 2) holding lx, searched to the right from `start`: the last k with
// x[k] <= lx, or 0 when lx lies left of x[0]. With fewer than two points the result is 0.
int findSegment (const double* x, int n, double lx, int start);

// The curve's value at lx on segment k (limited to n - 2); 0 with fewer than two points.
double evaluateMonotoneSpline (const double* x, const double* y, const double* slopes, int n, int k, double lx);
