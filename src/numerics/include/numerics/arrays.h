#pragma once
// The array types every interface of the program passes, the missing-value convention and the
// small array routines built on them. Arrays have value semantics: where two owners must see one
// array, they hold a reference to it.

#include <cstdint>
#include <string>
#include <vector>

namespace kestrane {

using Extended = long double;

// A complex number; the same pair serves as a 2-D point (re = x or position, im = y, z or value).
struct complexM {
    double re = 0.0;
    double im = 0.0;
    friend bool operator==(const complexM &, const complexM &) = default;
};

// A pair of integers, e.g. a (group, sub-polygon) index or a (merge factor, group) pair.
struct IntPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const IntPoint &, const IntPoint &) = default;
};

using arofdoubleM = std::vector<double>;
using ararofdoubleM = std::vector<arofdoubleM>;
using arararofdoubleM = std::vector<ararofdoubleM>;
using arofintM = std::vector<int>;
using ararofintM = std::vector<arofintM>;
using arofboolM = std::vector<bool>;
using ararofboolM = std::vector<arofboolM>;
using arofcomplexM = std::vector<complexM>;
using ararofcomplexM = std::vector<arofcomplexM>;
using arararofcomplexM = std::vector<ararofcomplexM>;
using aroffloatM = std::vector<Extended>;
using araroffloatM = std::vector<aroffloatM>;
using arofstrM = std::vector<std::string>;
using points = std::vector<IntPoint>;

// The one marker of a missing, unset or invalid value. Compared exactly, never with a tolerance.
inline constexpr double kMissing = 123456789.0;
// The marker InsertInt treats as "no value".
inline constexpr int kNoInt = 123456;

constexpr bool isMissing(double v) { return v == kMissing; }
constexpr bool isValid(double v) { return v != kMissing; }

// Round to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4), as every "Round" of the
// program does. Independent of the floating-point rounding mode.
double roundHalfEven(double v);
// roundHalfEven as an int; the value must lie within the int range.
int roundToInt(double v);
// roundHalfEven as a 64-bit int; the value must lie within its range.
std::int64_t roundToInt64(double v);

// Copy family: with value semantics a copy is an assignment; the names remain for readers of the
// algorithms that ask for an independent array.
inline arofdoubleM CopyDoubleArray(const arofdoubleM &a) { return a; }
inline arofintM CopyIntArray(const arofintM &a) { return a; }
inline arofboolM CopyBoolArray(const arofboolM &a) { return a; }
inline arofcomplexM CopyComplexArray(const arofcomplexM &a) { return a; }
inline arofstrM CopyStrArray(const arofstrM &a) { return a; }
inline aroffloatM CopyFloatArray(const aroffloatM &a) { return a; }
inline ararofdoubleM CopyDouble2D(const ararofdoubleM &a) { return a; }
inline ararofintM CopyInt2D(const ararofintM &a) { return a; }
inline ararofboolM CopyBool2D(const ararofboolM &a) { return a; }
inline ararofcomplexM CopyComplex2D(const ararofcomplexM &a) { return a; }
inline araroffloatM CopyFloat2D(const araroffloatM &a) { return a; }
inline arararofdoubleM CopyDouble3D(const arararofdoubleM &a) { return a; }

// Fill family: in place, length unchanged.
void FillDouble(arofdoubleM &a, double v);
void FillDouble2D(ararofdoubleM &a, double v);
void FillDouble3D(arararofdoubleM &a, double v);
void FillInt(arofintM &a, int v);
void FillInt2D(ararofintM &a, int v);
void FillBool(arofboolM &a, bool v);
void FillComplex(arofcomplexM &a, complexM v);

// Returns a copy one element longer. An index past the end appends. The value kNoInt leaves the
// slot with what the shift left there (a duplicate of the element at the index, 0 when appending).
arofintM InsertInt(const arofintM &src, int index, int value);
// Returns a copy one element longer; index in [0, size]. The missing value asks for a duplicate of
// the element at the index (0.0 when appending).
arofdoubleM InsertDouble(const arofdoubleM &src, int index, double value);

// Delete family: returns a copy one element shorter; an index past the end drops the last element.
// The source must not be empty.
arofdoubleM DeleteDouble(const arofdoubleM &src, int index);
arofintM DeleteInt(const arofintM &src, int index);
arofboolM DeleteBool(const arofboolM &src, int index);
arofcomplexM DeleteComplex(const arofcomplexM &src, int index);

void SwapDouble(double &a, double &b);
void SwapInt(int &a, int &b);
void SwapComplex(complexM &a, complexM &b);

// Element-wise natural logarithm (elements must be positive) and exponential.
arofdoubleM LnArray(const arofdoubleM &a);
ararofdoubleM LnArray2D(const ararofdoubleM &a);
arofdoubleM ExpArray(const arofdoubleM &a);
ararofdoubleM ExpArray2D(const ararofdoubleM &a);

// n values -> floor(n/2) pairs (an odd last value is dropped), and back.
arofcomplexM DoublesToComplex(const arofdoubleM &a);
arofdoubleM ComplexToDoubles(const arofcomplexM &a);

} // namespace kestrane
