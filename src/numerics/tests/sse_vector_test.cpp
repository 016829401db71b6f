/*
 * Exercises a float vector whose storage is aligned to 16 bytes and padded with zeros to a
 * multiple of four. Much of the testing concerns that padding, because operations run over it too:
 * it pulls down means, can win a maximum and turns divisions into 0/0. Element-wise operations are
 * compared with scalar lambdas over the padded length, and reductions with sums gathered in
 * double. Small helpers build vectors from lists and read them back with their padding, so that a
 * stray write there shows up as well.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/sse_vector.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Sets only the listed elements; the padding keeps the zeros the constructor gave it, which the
// statistics tests rely on.
TSSEVector make(const std::vector<float> &values)
{
    TSSEVector v(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        v.SetValue(static_cast<int>(i), values[i]);
    return v;
}

// Copies the padded length, not the count: a vector of five elements comes back as eight floats,
// and expected lists must include the zeros.
std::vector<float> contents(const TFVector &v)
{
    return std::vector<float>(v.data(), v.data() + v.paddedLength());
}

// A mask of all ones is a NaN when read as a float and would not even equal itself, so masks are
// compared as integers.
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

TEST(SSEVector, StorageIsAlignedAndPadded)
{
    for (int n : {1, 3, 4, 5, 8, 9, 1000}) {
        TSSEVector v(n);
        EXPECT_EQ(v.count(), n);
        // Rounds up to whole groups of four: 5 gives 8/4*4 = 8, and 4 gives 7/4*4 = 4.
        EXPECT_EQ(v.paddedLength(), (n + 3) / 4 * 4);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % 16, 0u);
        // Positions from the count up to the padded length may be read through GetValue; they must
        // start at zero.
        for (int i = n; i < v.paddedLength(); ++i)
            EXPECT_EQ(v.GetValue(i), 0.0f);
    }
    TSSEVector empty;
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.paddedLength(), 0);
    EXPECT_EQ(empty.Sum(), 0.0f);
    empty.Add(empty); // nothing to do, nothing touched
    // No position exists in an empty vector, so -1 stands for none.
    EXPECT_EQ(empty.IndexOfMax(), -1);
    // A negative length behaves like zero and allocates no elements.
    TSSEVector negative(-3);
    EXPECT_EQ(negative.paddedLength(), 0);
}

TEST(SSEVector, SetLengthKeepsOrDiscards)
{
    auto v = make({1, 2, 3, 4, 5});
    v.SetLength(5); // same count, storage exists: kept
    EXPECT_EQ(v.GetValue(4), 5.0f);
    v.SetLength(6); // any other count: new zeroed storage
    EXPECT_EQ(v.count(), 6);
    // All eight positions are zero: neither the old values nor anything left in memory may show
    // through, in the padding either.
    EXPECT_EQ(contents(v), std::vector<float>(8, 0.0f));
    v.SetLength(0);
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_EQ(v.paddedLength(), 0);
}

TEST(SSEVector, AssignTakesThePaddedLength)
{
    const auto five = make({1, 2, 3, 4, 5});
    TSSEVector target;
    target.Assign(five);
    // The count becomes the source's padded length, 8, and the original 5 is not carried over.
    // Code that needs the exact count must copy the vector instead, as below.
    EXPECT_EQ(target.count(), 8);
    EXPECT_EQ(target.paddedLength(), 8);
    EXPECT_EQ(contents(target), contents(five));
    TSSEVector six(6); // same padded length: the count stays
    six.Assign(five);
    EXPECT_EQ(six.count(), 6);
    EXPECT_EQ(contents(six), contents(five));
    // A C++ copy is exact.
    const TSSEVector copy = five;
    EXPECT_EQ(copy.count(), 5);
    EXPECT_EQ(contents(copy), contents(five));
    TSSEVector moved = std::move(target);
    EXPECT_EQ(moved.paddedLength(), 8);
    // The storage has passed to the new vector, so the old one must no longer point to it.
    EXPECT_EQ(target.data(), nullptr);
    target.Clear(); // empty: no-op
    moved.Clear();
    EXPECT_EQ(moved.Sum(), 0.0f);
}

TEST(SSEVector, PaddingTakesPartInStatistics)
{
    const auto ones = make({1, 1, 1, 1, 1});
    // The divisor is the padded length: 5/8 = 0.625, not 1.
    EXPECT_EQ(ones.Mean(), 0.625f);
    EXPECT_EQ(ones.Sum(), 5.0f);
    const auto neg = make({-3, -1, -4, -1, -5});
    // Every element is negative, so the zeros of the padding win, and the position reported is 5,
    // the first one past the count.
    EXPECT_EQ(neg.MaxValue(), 0.0f);
    EXPECT_EQ(neg.IndexOfMax(), 5);
    EXPECT_EQ(neg.MinValue(), -5.0f);
    EXPECT_EQ(neg.IndexOfMin(), 4);
    EXPECT_EQ(neg.MaxAbs(), 5.0f);
    EXPECT_EQ(neg.MinAbs(), 0.0f);
    EXPECT_EQ(neg.SumAbs(), 14.0f);
    // 9 + 1 + 16 + 1 + 25 = 52; zeros add nothing to sums, so here the padding does no harm.
    EXPECT_EQ(neg.SumSquares(), 52.0f);
    // Ties go to the lowest position.
    const auto tie = make({2, 7, 7, -1, -1, 7, 0, 0});
    EXPECT_EQ(tie.IndexOfMax(), 1);
    EXPECT_EQ(tie.IndexOfMin(), 3);
    // The mean of nothing is 0/0.
    EXPECT_TRUE(std::isnan(TSSEVector().Mean()));
}

TEST(SSEVector, ElementWiseAgainstScalarLoops)
{
    // 37 elements: blocks of 8, a last group of 4 and a padding of 3.
    std::vector<float> av, bv;
    // a runs from -7 to 11 through negative values and zero, while b is never below 0.25. Square
    // roots of b are therefore real, and the only zero divisors are in the padding.
    for (int i = 0; i < 37; ++i) {
        av.push_back(0.5f * static_cast<float>(i) - 7.0f);
        bv.push_back(static_cast<float>((i * 7) % 11) + 0.25f);
    }
    const auto a = make(av), b = make(bv);
    const int n = a.paddedLength();
    struct Case {
        const char *name;
        // op applies the vector operation to self; ref gives the expected result for one position
        // from the values before the call. The lambdas capture nothing, which is what lets them
        // convert to plain function pointers.
        void (*op)(TSSEVector &, const TSSEVector &, const TSSEVector &);
        float (*ref)(float self, float x, float y);
    };
    const Case cases[] = {
        {"Add", [](TSSEVector &s, const TSSEVector &x, const TSSEVector &) { s.Add(x); },
         [](float s, float x, float) { return s + x; }},
        {"Sub", [](TSSEVector &s, const TSSEVector &x, const TSSEVector &) { s.Sub(x); },
         [](float s, float x, float) { return s - x; }},
        {"Mul", [](TSSEVector &s, const TSSEVector &x, const TSSEVector &) { s.Mul(x); },
         [](float s, float x, float) { return s * x; }},
        {"Sqrt", [](TSSEVector &s, const TSSEVector &, const TSSEVector &y) { s.Sqrt(y); },
         [](float, float, float y) { return std::sqrt(y); }},
        {"Max", [](TSSEVector &s, const TSSEVector &x, const TSSEVector &) { s.Max(x); },
         [](float s, float x, float) { return s > x ? s : x; }},
        {"Min", [](TSSEVector &s, const TSSEVector &x, const TSSEVector &) { s.Min(x); },
         [](float s, float x, float) { return s < x ? s : x; }},
        {"AddSquares",
         [](TSSEVector &s, const TSSEVector &x, const TSSEVector &) { s.AddSquares(x); },
         [](float s, float x, float) { return s + x * x; }},
        {"Scale", [](TSSEVector &s, const TSSEVector &, const TSSEVector &) { s.Scale(-1.5f); },
         [](float s, float, float) { return s * -1.5f; }},
        {"Add2", [](TSSEVector &s, const TSSEVector &x, const TSSEVector &y) { s.Add2(x, y); },
         [](float, float x, float y) { return x + y; }},
        {"Sub2Ex",
         [](TSSEVector &s, const TSSEVector &x, const TSSEVector &y) { s.Sub2Ex(x, y, 9.0); },
         [](float, float x, float y) { return x - y; }},
        {"Mul2", [](TSSEVector &s, const TSSEVector &x, const TSSEVector &y) { s.Mul2(x, y); },
         [](float, float x, float y) { return x * y; }},
        {"Divide2",
         [](TSSEVector &s, const TSSEVector &x, const TSSEVector &y) { s.Divide2(x, y); },
         [](float, float x, float y) { return x / y; }},
        {"Sqr", [](TSSEVector &s, const TSSEVector &x, const TSSEVector &) { s.Sqr(x); },
         [](float, float x, float) { return x * x; }},
        {"Max2", [](TSSEVector &s, const TSSEVector &x, const TSSEVector &y) { s.Max2(x, y); },
         [](float, float x, float y) { return x > y ? x : y; }},
        {"Min2", [](TSSEVector &s, const TSSEVector &x, const TSSEVector &y) { s.Min2(x, y); },
         [](float, float x, float y) { return x < y ? x : y; }},
        {"AddScalar",
         [](TSSEVector &s, const TSSEVector &, const TSSEVector &) { s.AddScalar(2.5f); },
         [](float s, float, float) { return s + 2.5f; }},
        {"LinComb",
         [](TSSEVector &s, const TSSEVector &x, const TSSEVector &y) { s.LinComb(x, y, 2, -3); },
         [](float, float x, float y) { return 2 * x + -3 * y; }},
        {"AddScaled",
         [](TSSEVector &s, const TSSEVector &x, const TSSEVector &) { s.AddScaled(x, 0.5f); },
         [](float s, float x, float) { return s + 0.5f * x; }},
        {"Lerp", [](TSSEVector &s, const TSSEVector &x, const TSSEVector &) { s.Lerp(x, 0.25f); },
         [](float s, float x, float) { return s + 0.25f * (x - s); }},
        {"Lerp2",
         [](TSSEVector &s, const TSSEVector &x, const TSSEVector &y) { s.Lerp2(x, y, 0.75f); },
         [](float, float x, float y) { return x + 0.75f * (y - x); }},
        {"AxpySSE",
         [](TSSEVector &s, const TSSEVector &x, const TSSEVector &) { s.AxpySSE(x, -2.0f); },
         [](float s, float x, float) { return s + -2.0f * x; }},
        {"ScaleSSE",
         [](TSSEVector &s, const TSSEVector &, const TSSEVector &) { s.ScaleSSE(3.0f); },
         [](float s, float, float) { return 3.0f * s; }},
    };
    for (const auto &c : cases) {
        // Working on a copy leaves b unchanged, so the reference can still read the starting
        // values of self from it after the operation.
        TSSEVector self = b; // self starts as b; the padding of self is zero
        c.op(self, a, b);
        // n is 40 for 37 elements, so the three padding positions are checked too.
        for (int i = 0; i < n; ++i) {
            const float want = c.ref(b.GetValue(i), a.GetValue(i), b.GetValue(i));
            // Divide2 gives 0/0 in the padding. A NaN equals nothing, so it needs its own check.
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(self.GetValue(i))) << c.name << ' ' << i;
            else
                EXPECT_FLOAT_EQ(self.GetValue(i), want) << c.name << ' ' << i;
        }
    }
}

TEST(SSEVector, OperandMayBeTheVectorItself)
{
    auto v = make({1, -2, 3, 4, 5, 6, 7, 8, 9});
    // Source and destination are the same storage, so each group must be read before it is
    // overwritten. Doubling gives 2, -4, 6 up to 18; mixing the vector with itself changes
    // nothing, and squaring turns the 6 at position 2 into 36.
    v.Add(v);
    EXPECT_EQ(v.GetValue(1), -4.0f);
    v.Lerp2(v, v, 0.5f);
    EXPECT_EQ(v.GetValue(8), 18.0f);
    v.Mul2(v, v);
    EXPECT_EQ(v.GetValue(2), 36.0f);
}

TEST(SSEVector, DivisionReciprocalsAndSpecialValues)
{
    const auto five = make({1, 2, 4, 8, -16});
    auto d = make({1, 1, 1, 1, 1});
    d.Divide(five);
    EXPECT_EQ(d.GetValue(4), -0.0625f);
    for (int i = 5; i < 8; ++i)
        EXPECT_TRUE(std::isnan(d.GetValue(i))); // the padding: 0/0
    TSSEVector r(5), q(5);
    r.Reciprocal(five);
    q.RSqrt(five);
    // The bound is relative: multiplying each estimate by the true value should give 1, whatever
    // the element's size.
    const float maxErr = 1.5f / 4096.0f; // the fast estimates' accuracy at least
    // Stops before the fifth element, -16, which has no real square root.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(r.GetValue(i) * five.GetValue(i), 1.0f, maxErr);
        EXPECT_NEAR(q.GetValue(i) * std::sqrt(five.GetValue(i)), 1.0f, maxErr);
    }
    // Position 5 is padding, so this is the reciprocal of zero.
    EXPECT_TRUE(std::isinf(r.GetValue(5)));
    EXPECT_TRUE(std::isnan(q.GetValue(4))); // square root of a negative number
    TSSEVector s(5);
    s.Sqrt(five);
    EXPECT_TRUE(std::isnan(s.GetValue(4)));
    EXPECT_EQ(s.GetValue(2), 2.0f);
}

TEST(SSEVector, MasksAndComparisons)
{
    const auto a = make({1, 2, 3, -0.0f});
    const auto b = make({2, 2, 1, 0.0f});
    struct Case {
        const char *name;
        // The comparisons are members of TFVector, so the pointer type names that class although
        // the object is a TSSEVector.
        void (TFVector::*op)(const TFVector &);
        std::vector<bool> set;
    };
    const Case cases[] = {
        {"GT", &TFVector::CmpGT, {false, false, true, false}},
        {"LT", &TFVector::CmpLT, {true, false, false, false}},
        {"EQ", &TFVector::CmpEQ, {false, true, false, true}}, // -0 = +0
        {"GE", &TFVector::CmpGE, {false, true, true, true}},
        {"LE", &TFVector::CmpLE, {true, true, false, true}},
    };
    for (const auto &c : cases) {
        // A comparison overwrites the vector with its mask, so each case starts from a fresh copy
        // of a.
        TSSEVector m = a;
        (m.*c.op)(b);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bitsOf(m.GetValue(i)), c.set[static_cast<std::size_t>(i)] ? 0xFFFFFFFFu : 0u)
                << c.name << ' ' << i;
    }
    // A mask selects: (a > b) and a keeps a where it is larger, 0 elsewhere.
    TSSEVector sel = a;
    // Only 3 > 1 holds, so the mask is set at position 2 alone, and the following AND brings back
    // just that 3.
    sel.CmpGT(b);
    sel.AndMask(a);
    EXPECT_EQ(contents(sel), (std::vector<float>{0, 0, 3, 0}));
    TSSEVector x = a;
    // Any bit pattern XORed with itself is zero, the sign bit of -0 included.
    x.XorMask(a);
    EXPECT_EQ(contents(x), (std::vector<float>{0, 0, 0, 0}));
    TSSEVector o = make({-0.0f, 0, 0, 0});
    o.OrMask(make({2, 0, 0, 0}));
    EXPECT_EQ(o.GetValue(0), -2.0f); // the sign bit joins in
}

TEST(SSEVector, Reductions)
{
    // The lengths cover a lone element, full groups of four, multiples of eight and leftovers: 37
    // is 4*8 + 4 + 1.
    for (int n : {1, 4, 5, 8, 12, 16, 37, 1001}) {
        TSSEVector a(n), b(n);
        double sum = 0, dot = 0, l1 = 0, sq = 0;
        for (int i = 0; i < n; ++i) {
            // x is a multiple of 0.5 within -3..3 and y a multiple of 0.25 up to 1.25. Such small
            // binary fractions add and multiply without rounding here, so the order in which a
            // reduction sums its groups cannot change the result.
            const float x = static_cast<float>((i % 13) - 6) * 0.5f;
            const float y = static_cast<float>((i % 5) + 1) * 0.25f;
            a.SetValue(i, x);
            b.SetValue(i, y);
            sum += x;
            dot += x * y;
            l1 += std::fabs(x - y);
            sq += (x - y) * (x - y);
        }
        // The padding adds |0 - 0| = 0 to the distances: exact references.
        EXPECT_FLOAT_EQ(a.Sum(), static_cast<float>(sum)) << n;
        EXPECT_FLOAT_EQ(a.Dot(b), static_cast<float>(dot)) << n;
        EXPECT_FLOAT_EQ(a.DistL1(b), static_cast<float>(l1)) << n;
        EXPECT_FLOAT_EQ(a.DistSqr(b), static_cast<float>(sq)) << n;
    }
}

TEST(SSEVector, FreeVectorEmptiesTheVariable)
{
    auto p = std::make_unique<TSSEVector>(10);
    // The function must take the pointer by reference: a unique_ptr cannot be copied, and the
    // caller's own variable has to end up null.
    FreeVector(p);
    EXPECT_EQ(p, nullptr);
    FreeVector(p); // an empty variable is left alone
    EXPECT_EQ(p, nullptr);
}

}  // namespace KESTRANE_UNITY_ID
