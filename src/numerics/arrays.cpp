/*
 * Basic operations on numeric arrays: rounding with ties to even, filling, inserting, deleting,
 * swapping, logarithms, exponentials and conversion between complex arrays and flat doubles.
 * Filling and swapping change their arguments in place, while inserting, deleting and converting
 * leave the source alone and return a new array. The versions for nested arrays go through the
 * one-dimensional ones row by row, so rows may differ in length.
 */
#include "numerics/arrays.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace kestrane {

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has the odd floor -3 and so
// gives -2. NaN and infinities come back unchanged.
double roundHalfEven(double v)
{
    if (!std::isfinite(v))
        return v;
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff < 0.5)
        return f;
    if (diff > 0.5)
        return f + 1.0;
    // Exactly half: pick the even neighbour.
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

// The rounded value must fit the target type, since casting NaN or an out-of-range double to an
// integer is undefined.
int roundToInt(double v) { return static_cast<int>(roundHalfEven(v)); }

std::int64_t roundToInt64(double v) { return static_cast<std::int64_t>(roundHalfEven(v)); }

void FillDouble(arofdoubleM &a, double v) { std::fill(a.begin(), a.end(), v); }

void FillDouble2D(ararofdoubleM &a, double v)
{
    for (auto &row : a)
        FillDouble(row, v);
}

void FillDouble3D(arararofdoubleM &a, double v)
{
    for (auto &plane : a)
        FillDouble2D(plane, v);
}

void FillInt(arofintM &a, int v) { std::fill(a.begin(), a.end(), v); }

void FillInt2D(ararofintM &a, int v)
{
    for (auto &row : a)
        FillInt(row, v);
}

void FillBool(arofboolM &a, bool v) { std::fill(a.begin(), a.end(), v); }

void FillComplex(arofcomplexM &a, complexM v) { std::fill(a.begin(), a.end(), v); }

// An index past the end appends. The value kNoInt means that none is given: the new slot then
// repeats the element that was at index, or stays 0 at the end. With {5, 7} and index 1, value 9
// gives {5, 9, 7} and kNoInt gives {5, 7, 7}.
arofintM InsertInt(const arofintM &src, int index, int value)
{
    assert(index >= 0);
    const auto n = static_cast<int>(src.size());
    index = std::min(index, n);
    arofintM r(src.size() + 1, 0);
    std::copy(src.begin(), src.begin() + index, r.begin());
    std::copy(src.begin() + index, src.end(), r.begin() + index + 1);
    if (value != kNoInt)
        r[index] = value;
    else if (index < n)
        r[index] = src[index];
    return r;
}

arofdoubleM InsertDouble(const arofdoubleM &src, int index, double value)
{
    const auto n = static_cast<int>(src.size());
    assert(index >= 0 && index <= n);
    // Keeps the iterators below within src when asserts are compiled out.
    index = std::clamp(index, 0, n);
    arofdoubleM r(src.size() + 1, 0.0);
    std::copy(src.begin(), src.begin() + index, r.begin());
    std::copy(src.begin() + index, src.end(), r.begin() + index + 1);
    if (!isMissing(value))
        r[index] = value;
    else if (index < n)
        r[index] = src[index];
    return r;
}

namespace {
// Works on a copy; an index past the last element removes the last one.
template <typename V> V deleteAt(const V &src, int index)
{
    assert(!src.empty() && index >= 0);
    V r = src;
    if (r.empty())
        return r;
    const auto last = static_cast<int>(r.size()) - 1;
    r.erase(r.begin() + std::clamp(index, 0, last));
    return r;
}
} // namespace

arofdoubleM DeleteDouble(const arofdoubleM &src, int index) { return deleteAt(src, index); }
arofintM DeleteInt(const arofintM &src, int index) { return deleteAt(src, index); }
arofboolM DeleteBool(const arofboolM &src, int index) { return deleteAt(src, index); }
arofcomplexM DeleteComplex(const arofcomplexM &src, int index) { return deleteAt(src, index); }

void SwapDouble(double &a, double &b) { std::swap(a, b); }
void SwapInt(int &a, int &b) { std::swap(a, b); }
void SwapComplex(complexM &a, complexM &b) { std::swap(a, b); }

arofdoubleM LnArray(const arofdoubleM &a)
{
    arofdoubleM r(a.size());
    std::transform(a.begin(), a.end(), r.begin(), [](double v) { return std::log(v); });
    return r;
}

ararofdoubleM LnArray2D(const ararofdoubleM &a)
{
    ararofdoubleM r;
    r.reserve(a.size());
    for (const auto &row : a)
        r.push_back(LnArray(row));
    return r;
}

arofdoubleM ExpArray(const arofdoubleM &a)
{
    arofdoubleM r(a.size());
    std::transform(a.begin(), a.end(), r.begin(), [](double v) { return std::exp(v); });
    return r;
}

ararofdoubleM ExpArray2D(const ararofdoubleM &a)
{
    ararofdoubleM r;
    r.reserve(a.size());
    for (const auto &row : a)
        r.push_back(ExpArray(row));
    return r;
}

// Doubles are taken in pairs, real part first. An odd last one is dropped, so five doubles give
// two complex numbers.
arofcomplexM DoublesToComplex(const arofdoubleM &a)
{
    arofcomplexM r(a.size() / 2);
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = {a[2 * i], a[2 * i + 1]};
    return r;
}

arofdoubleM ComplexToDoubles(const arofcomplexM &a)
{
    arofdoubleM r;
    r.reserve(2 * a.size());
    for (const auto &c : a) {
        r.push_back(c.re);
        r.push_back(c.im);
    }
    return r;
}

} // namespace kestrane
