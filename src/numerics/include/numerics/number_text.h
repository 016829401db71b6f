#pragma once
// Numbers to text and back, the same way in every dialog field, text file and chart label: a
// decimal comma is accepted, the missing value reads and prints one way ("*" out, kMissing in),
// and every line-oriented file is split into fields by one rule. Independent of the C locale.

#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

// Parses a number: the first "," reads as "."; optional leading blanks, a sign, a mantissa that
// may be empty ("." and "e5" read as 0) and an exponent; nothing may follow. Text that is not a
// number, or fails the bounds, gives kMissing. Equal bounds disable the range test; a bound of 0
// is no bound on its side; inclusive chooses <= over <.
double StrToValue(std::string_view text, bool inclusive = false, double minimum = 0.0,
                  double maximum = 0.0);

// "*" for the missing value; whole numbers without decimals; otherwise fixed point with
// `decimals` digits, or, when relative, one more digit from magnitude 1 up and enough below 1 to
// keep the first significant digits.
std::string ValueToStr(double value, int decimals, bool relative = false);
// The variant without the first two rules: the missing value and whole numbers are written in
// fixed point like any other value (with relative, 0 gets decimals + 1).
std::string ValueToStrFixed(double value, int decimals, bool relative = false);
// "*" for the missing value; otherwise the shortest text that StrToValue reads back as exactly
// this value, in fixed point from 1e-5 to 1e15 ("0.0382", "500000", "6100000.25") and in the
// exponent form beyond ("1.2e-07"): for files whose readings must not be rounded.
std::string ValueToExactStr(double value);

// prefix + elements separated by one blank; an empty array gives the prefix alone.
std::string IntArrayToStr(const arofintM &a, std::string_view prefix);
std::string DoubleArrayToStr(const arofdoubleM &a, std::string_view prefix, int decimals,
                             bool relative = false);
std::string ComplexArrayToStr(const arofcomplexM &a, std::string_view prefix, int decimals,
                              bool relative = false);

// Fields are maximal runs of characters other than blank and tab; the first `skip` fields are
// left out whatever they hold.
arofstrM ParseWordLine(std::string_view line, int skip = 0);
// The same fields as views into line, into a list the caller reuses (readers of many rows).
void ParseWordViews(std::string_view line, std::vector<std::string_view> &fields);
// Fields that are not numbers (and a lone ".") are left out.
arofdoubleM ParseDoubleLine(std::string_view line, int skip = 0);
// As ParseDoubleLine, rounded half to even; a lone "." gives 0 here.
arofintM ParseIntLine(std::string_view line, int skip = 0);
// ParseDoubleLine, then consecutive numbers paired; an odd last number is dropped.
arofcomplexM ParseComplexLine(std::string_view line, int skip = 0);

// Label of tick values[index] of a colour scale shown multiplied by scale, with just enough
// decimals to tell it from its neighbours.
std::string AxisLabelText(const arofdoubleM &values, int index, double scale);

// Tick values on a colour bar of `length` pixels divided into `divisions` parts, spaced so that
// labels of labelSize pixels do not overlap. Log bars need positive limits.
arofdoubleM MakeTickValues(int length, int divisions, int labelSize, double lower, double upper,
                           bool logarithmic);

// The 23-character scientific form of text files written for other programs: a sign or a
// blank, one digit, a point, 14 digits, "E", a sign and four exponent digits
// (" 2.00000000000000E+0001"). Infinities and NaN give " +Inf", " -Inf" and " Nan".
std::string ExtendedToStr(long double v);

} // namespace kestrane
