#pragma once
// Statistics that skip the missing value, extreme-value searches with sign modes, and the two
// in-place sorts of double arrays.

#include "numerics/arrays.h"

namespace kestrane {

// The results of MaxValue / MinValue (and their 2-D forms) when no element qualifies. They are
// not missing values: callers compare against them to learn that nothing was found.
inline constexpr double kNothingLow = -1e20;
inline constexpr double kNothingHigh = 1e20;

// Number of valid elements.
int CountValid(const arofdoubleM &values);
// Sum of the valid elements; 0 when there is none.
double SumValid(const arofdoubleM &values);
// SumValid / CountValid; kMissing when no element is valid.
double MeanValid(const arofdoubleM &values);

// The value that survives repeated removal of the active element farthest from the mean of the
// active elements (the first in array order among equally far ones); the removal stops when one
// element is left or all active elements equal their mean, and that mean is the result. A robust
// "typical value": RobustMean([1, 2, 100]) = 2. kMissing when no element is valid.
double RobustMean(const arofdoubleM &values);

// Extreme values over the valid elements, by mode:
//   MaxValue  0: largest;              1: largest > 0;           2: most negative < 0
//   MinValue  0: smallest;             1: smallest > 0;          2: nearest to 0 of those < 0
// When nothing qualifies: MaxValue gives kNothingLow for modes 0 and 1 and kNothingHigh for
// mode 2; MinValue gives kNothingHigh for modes 0 and 2 and kNothingLow for mode 1. Any other
// mode gives 0.
double MaxValue(const arofdoubleM &values, int mode = 0);
double MinValue(const arofdoubleM &values, int mode = 0);
// The same rules over every element of every row.
double MaxValue2D(const ararofdoubleM &rows, int mode = 0);
double MinValue2D(const ararofdoubleM &rows, int mode = 0);

// Ascending, stable (equal neighbours are never exchanged).
void sortarray(arofdoubleM &values);
// Ascending: nothing to do when already strictly ascending, reversed when strictly descending,
// otherwise heap-sorted (not stable).
void SortAscending(arofdoubleM &values);

} // namespace kestrane
