/*
 * Implements a float vector whose storage is zero-filled, aligned and padded to whole groups of
 * four, with element-wise arithmetic, bit masks, reductions and extreme searches. Element-wise
 * methods hand a small lambda to apply, which overwrites the vector itself; sums and distances go
 * through reduce, and the searches use a plain scalar scan. m_count holds the requested length and
 * m_padded the allocated one, and both change with m_data. The loops cover the padding too, so its
 * contents take part in the results. Operands need at least as many padded elements as the
 * destination.
 */
#include "numerics/sse_vector.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

// The loops below are written for the compiler's vectoriser: each step takes one group of four
// elements (the padding makes the length a multiple of 4, so there is no scalar tail), loads the
// whole group before it stores, and so stays correct when an operand is the vector itself.

namespace kestrane {

namespace {

// Padding, loop steps and accumulator widths all rest on this group size; SetLength spells out the
// same 4 by hand.
constexpr std::size_t kGroup = 4;
// Stricter than the 16 bytes that aligned() promises to the compiler, so each buffer from
// SetLength meets that promise.
constexpr std::align_val_t kAlignment{64};

// This is an unchecked promise: a pointer that is not on a 16-byte boundary makes the behaviour
// undefined.
inline const float *aligned(const float *p)
{
    return static_cast<const float *>(__builtin_assume_aligned(p, 16));
}
inline float *aligned(float *p) { return static_cast<float *>(__builtin_assume_aligned(p, 16)); }

// d[i] := f(d[i], src[i]...) for none, one or two source arrays.
template <typename F, typename... Src> inline void apply(float *d, std::size_t n, F f, Src... src)
{
    d = aligned(d);
    // n must be a multiple of four, because the body handles a full group whatever remains.
    for (std::size_t i = 0; i < n; i += kGroup) {
        float r[kGroup];
#pragma GCC unroll 4
        // f gets the old destination value first, then one value per source. Scale therefore
        // passes a one-argument lambda and Add2 a three-argument one that ignores the first.
        for (std::size_t k = 0; k < kGroup; ++k)
            r[k] = f(d[i + k], aligned(src)[i + k]...);
#pragma GCC unroll 4
        for (std::size_t k = 0; k < kGroup; ++k)
            d[i + k] = r[k];
    }
}

// Sum of f(a[i], b[i]) in single precision: two four-wide accumulators over blocks of eight,
// a last group of four into the first, then the lanes folded.
template <typename F> inline float reduce(const float *a, const float *b, std::size_t n, F f)
{
    a = aligned(a);
    b = aligned(b);
    // Starting from zero makes an empty vector reduce to 0.
    float acc[2 * kGroup] = {};
    std::size_t i = 0;
    for (; i + 2 * kGroup <= n; i += 2 * kGroup) {
#pragma GCC unroll 8
        for (std::size_t k = 0; k < 2 * kGroup; ++k)
            acc[k] += f(a[i + k], b[i + k]);
    }
    // With n a multiple of four, what remains here is nothing or exactly one group: n = 12 takes
    // one block of eight, then elements 8 to 11.
    if (i < n) {
#pragma GCC unroll 4
        for (std::size_t k = 0; k < kGroup; ++k)
            acc[k] += f(a[i + k], b[i + k]);
    }
    float lane[kGroup];
    for (std::size_t k = 0; k < kGroup; ++k)
        lane[k] = acc[k] + acc[k + kGroup];
    // Float addition is not associative, so another folding order could change the last bits of
    // each sum.
    return (lane[0] + lane[2]) + (lane[1] + lane[3]);
}

inline std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }
inline float fromBits(std::uint32_t u) { return std::bit_cast<float>(u); }
// All ones is a NaN bit pattern, so a true mask is meant for the bitwise methods and not for
// arithmetic.
inline float mask(bool b) { return fromBits(b ? 0xFFFFFFFFu : 0u); }

} // namespace

TFVector::TFVector(int n)
{
    if (n != 0)
        SetLength(n);
}

// The assignment reads m_data and m_padded, so those fields must already hold their empty defaults
// here.
TFVector::TFVector(const TFVector &other)
{
    *this = other;
}

// Takes over the buffer and leaves the source empty, so only one of the two destructors frees it.
TFVector::TFVector(TFVector &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_padded(std::exchange(other.m_padded, 0)),
      m_count(std::exchange(other.m_count, 0))
{
}

TFVector &TFVector::operator=(const TFVector &other)
{
    if (this == &other)
        return *this;
    // A buffer of the same padded size is reused without a new allocation.
    if (m_padded != other.m_padded || !m_data) {
        SetLength(other.m_padded);
    }
    // SetLength was given the padded size and stored it as the count, so the source's own count is
    // restored here.
    m_count = other.m_count;
    if (other.m_padded > 0)
        std::memcpy(m_data, other.m_data, other.size() * sizeof(float));
    return *this;
}

TFVector &TFVector::operator=(TFVector &&other) noexcept
{
    // Without this test a self-move would free the buffer before taking it.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_padded = std::exchange(other.m_padded, 0);
        m_count = std::exchange(other.m_count, 0);
    }
    return *this;
}

TFVector::~TFVector() { release(); }

// Clearing the fields makes a repeated call harmless. The delete has to pass the same alignment as
// the aligned new in SetLength.
void TFVector::release() noexcept
{
    if (m_data)
        ::operator delete[](m_data, kAlignment);
    m_data = nullptr;
    m_padded = 0;
    m_count = 0;
}

// Asking for the current length keeps the contents, whereas another length discards them and
// yields zeros, even from 5 to 6 where both pad to 8. Negative lengths count as 0, which frees the
// buffer.
void TFVector::SetLength(int n)
{
    if (n < 0)
        n = 0;
    if (m_data && n == m_count && n != 0)
        return;
    release();
    if (n == 0)
        return;
    // Rounds up to a multiple of four: 5 becomes 8 / 4 * 4 = 8, and 8 becomes 11 / 4 * 4 = 8.
    const int padded = (n + 3) / 4 * 4;
    // Left empty if this throws.
    m_data = static_cast<float *>(
        ::operator new[](static_cast<std::size_t>(padded) * sizeof(float), kAlignment));
    // The padding must be zeroed as well, because the reductions read it.
    std::memset(m_data, 0, static_cast<std::size_t>(padded) * sizeof(float));
    m_padded = padded;
    m_count = n;
}

// Copies the elements but, unlike operator=, not the source's count. An empty vector assigned from
// one of 5 elements ends with a count of 8, while equal padded sizes leave the count as it was.
void TFVector::Assign(const TFVector &source)
{
    if (m_padded != source.m_padded)
        SetLength(source.m_padded);
    if (m_padded > 0)
        std::memcpy(m_data, source.m_data, size() * sizeof(float));
}

// Zeroes the elements and keeps the length and the buffer.
void TFVector::Clear()
{
    if (m_padded > 0)
        std::memset(m_data, 0, size() * sizeof(float));
}

// A longer operand is accepted and its excess ignored; a shorter one would be read past its end.
// The check disappears when NDEBUG is defined.
#define KESTRANE_CHECK_OPERAND(v) assert((v).m_padded >= m_padded)

void TFVector::Add(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return x + y; }, v.m_data);
}

void TFVector::Sub(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return x - y; }, v.m_data);
}

void TFVector::Mul(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return x * y; }, v.m_data);
}

void TFVector::Divide(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return x / y; }, v.m_data);
}

// The result depends on v alone and replaces the old contents. Passing the vector itself takes the
// roots in place.
void TFVector::Sqrt(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float, float y) { return std::sqrt(y); }, v.m_data);
}

// A zero element gives infinity, and so does zero padding.
void TFVector::Reciprocal(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float, float y) { return 1.0f / y; }, v.m_data);
}

void TFVector::RSqrt(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float, float y) { return 1.0f / std::sqrt(y); }, v.m_data);
}

// When either value is a NaN the comparison is false, so the element of v is taken. Min behaves
// the same way.
void TFVector::Max(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return x > y ? x : y; }, v.m_data);
}

void TFVector::Min(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return x < y ? x : y; }, v.m_data);
}

// Combined with a comparison this selects elements: a true mask keeps the bits of the other value,
// a false one turns them into 0.
void TFVector::AndMask(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return fromBits(bits(x) & bits(y)); }, v.m_data);
}

// Merges two masked selections when at most one of them is nonzero in each position.
void TFVector::OrMask(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return fromBits(bits(x) | bits(y)); }, v.m_data);
}

void TFVector::XorMask(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return fromBits(bits(x) ^ bits(y)); }, v.m_data);
}

// Replaces the vector with masks, so the compared values are lost. For 3 against 2 the element
// becomes all ones; a comparison with a NaN gives zero.
void TFVector::CmpGT(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return mask(x > y); }, v.m_data);
}

void TFVector::CmpLT(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return mask(x < y); }, v.m_data);
}

void TFVector::CmpEQ(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return mask(x == y); }, v.m_data);
}

void TFVector::CmpGE(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return mask(x >= y); }, v.m_data);
}

void TFVector::CmpLE(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return mask(x <= y); }, v.m_data);
}

// Accumulates over calls: adding several component vectors to a cleared one and then calling Sqrt
// on itself gives the lengths.
void TFVector::AddSquares(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float x, float y) { return x + y * y; }, v.m_data);
}

void TFVector::Scale(float s)
{
    apply(m_data, size(), [s](float x) { return x * s; });
}

void TFVector::Add2(const TFVector &a, const TFVector &b)
{
    KESTRANE_CHECK_OPERAND(a);
    KESTRANE_CHECK_OPERAND(b);
    apply(m_data, size(), [](float, float x, float y) { return x + y; }, a.m_data, b.m_data);
}

void TFVector::Sub2(const TFVector &a, const TFVector &b)
{
    KESTRANE_CHECK_OPERAND(a);
    KESTRANE_CHECK_OPERAND(b);
    apply(m_data, size(), [](float, float x, float y) { return x - y; }, a.m_data, b.m_data);
}

void TFVector::Mul2(const TFVector &a, const TFVector &b)
{
    KESTRANE_CHECK_OPERAND(a);
    KESTRANE_CHECK_OPERAND(b);
    apply(m_data, size(), [](float, float x, float y) { return x * y; }, a.m_data, b.m_data);
}

void TFVector::Divide2(const TFVector &a, const TFVector &b)
{
    KESTRANE_CHECK_OPERAND(a);
    KESTRANE_CHECK_OPERAND(b);
    apply(m_data, size(), [](float, float x, float y) { return x / y; }, a.m_data, b.m_data);
}

void TFVector::Sqr(const TFVector &v)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [](float, float y) { return y * y; }, v.m_data);
}

void TFVector::Max2(const TFVector &a, const TFVector &b)
{
    KESTRANE_CHECK_OPERAND(a);
    KESTRANE_CHECK_OPERAND(b);
    apply(m_data, size(), [](float, float x, float y) { return x > y ? x : y; },
          a.m_data, b.m_data);
}

void TFVector::Min2(const TFVector &a, const TFVector &b)
{
    KESTRANE_CHECK_OPERAND(a);
    KESTRANE_CHECK_OPERAND(b);
    apply(m_data, size(), [](float, float x, float y) { return x < y ? x : y; },
          a.m_data, b.m_data);
}

// The padding receives s too: five zeros plus 1 give a Sum of 8, and a Mean of 8 / 8 = 1.
void TFVector::AddScalar(float s)
{
    apply(m_data, size(), [s](float x) { return x + s; });
}

void TFVector::LinComb(const TFVector &a, const TFVector &b, float s, float t)
{
    KESTRANE_CHECK_OPERAND(a);
    KESTRANE_CHECK_OPERAND(b);
    apply(m_data, size(), [s, t](float, float x, float y) { return s * x + t * y; },
          a.m_data, b.m_data);
}

void TFVector::AddScaled(const TFVector &v, float s)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [s](float x, float y) { return x + s * y; }, v.m_data);
}

// s = 0 keeps the current values and s = 1 moves to v; from 2 towards 6 with s = 0.25 gives 3.
// Values outside 0 to 1 extrapolate.
void TFVector::Lerp(const TFVector &v, float s)
{
    KESTRANE_CHECK_OPERAND(v);
    apply(m_data, size(), [s](float x, float y) { return x + s * (y - x); }, v.m_data);
}

void TFVector::Lerp2(const TFVector &a, const TFVector &b, float s)
{
    KESTRANE_CHECK_OPERAND(a);
    KESTRANE_CHECK_OPERAND(b);
    apply(m_data, size(), [s](float, float x, float y) { return x + s * (y - x); },
          a.m_data, b.m_data);
}

// The one-operand reductions pass their own data twice, and the lambda ignores the second value.
float TFVector::Sum() const
{
    return reduce(m_data, m_data, size(), [](float x, float) { return x; });
}

float TFVector::SumAbs() const
{
    return reduce(m_data, m_data, size(), [](float x, float) { return std::fabs(x); });
}

float TFVector::SumSquares() const
{
    return reduce(m_data, m_data, size(), [](float x, float) { return x * x; });
}

float TFVector::Dot(const TFVector &v) const
{
    KESTRANE_CHECK_OPERAND(v);
    return reduce(m_data, v.m_data, size(), [](float x, float y) { return x * y; });
}

float TFVector::DistL1(const TFVector &v) const
{
    KESTRANE_CHECK_OPERAND(v);
    return reduce(m_data, v.m_data, size(), [](float x, float y) { return std::fabs(x - y); });
}

// This is the squared distance; no root is taken.
float TFVector::DistSqr(const TFVector &v) const
{
    KESTRANE_CHECK_OPERAND(v);
    return reduce(m_data, v.m_data, size(), [](float x, float y) { return (x - y) * (x - y); });
}

// The divisor is the padded length, matching the elements that Sum covers. An empty vector gives 0
// / 0, a NaN.
float TFVector::Mean() const
{
    return Sum() / static_cast<float>(m_padded);
}

namespace {

// Position of the element that wins under `better` against the running value, starting from
// element 0 and replacing only on a strict win, so the lowest position wins a tie.
template <typename Key, typename Better>
int extremeIndex(const float *d, std::size_t n, Key key, Better better)
{
    if (n == 0)
        return -1;
    std::size_t best = 0;
    // A NaN in element 0 stays the winner, because no comparison against it succeeds; a NaN
    // further on never wins.
    float r = key(d[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const float x = key(d[i]);
        if (better(x, r)) {
            r = x;
            best = i;
        }
    }
    return static_cast<int>(best);
}

// The extreme value itself; 0 for an empty vector.
template <typename Key, typename Better>
float extremeValue(const float *d, std::size_t n, Key key, Better better)
{
    const int i = extremeIndex(d, n, key, better);
    return i < 0 ? 0.0f : key(d[i]);
}

const auto kPlain = [](float x) { return x; };
const auto kAbs = [](float x) { return std::fabs(x); };
const auto kLarger = [](float x, float r) { return x > r; };
const auto kSmaller = [](float x, float r) { return x < r; };

} // namespace

float TFVector::MaxValue() const { return extremeValue(m_data, size(), kPlain, kLarger); }
// The key is applied to the returned value too, so this is a magnitude: -3 and 2 give 3, where
// MaxValue gives 2.
float TFVector::MaxAbs() const { return extremeValue(m_data, size(), kAbs, kLarger); }
int TFVector::IndexOfMax() const { return extremeIndex(m_data, size(), kPlain, kLarger); }
float TFVector::MinValue() const { return extremeValue(m_data, size(), kPlain, kSmaller); }
float TFVector::MinAbs() const { return extremeValue(m_data, size(), kAbs, kSmaller); }
int TFVector::IndexOfMin() const { return extremeIndex(m_data, size(), kPlain, kSmaller); }

// Same arithmetic as AddScaled, reached through the accessors instead of the fields.
void TSSEVector::AxpySSE(const TFVector &v, float a)
{
    assert(v.paddedLength() >= paddedLength());
    apply(data(), static_cast<std::size_t>(paddedLength()),
          [a](float x, float y) { return x + a * y; }, v.data());
}

void TSSEVector::ScaleSSE(float a)
{
    apply(data(), static_cast<std::size_t>(paddedLength()), [a](float x) { return a * x; });
}

// Takes the owning pointer by reference, so the caller's pointer is null afterwards and a second
// call does nothing.
void FreeVector(std::unique_ptr<TSSEVector> &v)
{
    if (v) {
        v->SetLength(0);
        v.reset();
    }
}

} // namespace kestrane
