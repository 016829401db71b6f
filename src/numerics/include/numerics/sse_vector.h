#pragma once
// Single-precision vectors for the inner loops of the engines (Jacobian columns, data- and
// parameter-space work vectors, iterative solvers).
//
// Storage suits four-wide SIMD arithmetic: the elements start on a 64-byte boundary and their
// number is padded to a multiple of 4 with zeros. Every operation runs over the whole padded
// length: the padding takes part in sums, means, extreme values and positions, and element-wise
// operations write it too. An operand must have at least the padded length of the vector the
// operation is called on (checked only in debug builds). Sums are accumulated in single
// precision. Division by zero and square roots of negative numbers give the IEEE special
// values, never an error.
//
// TFVector holds the storage and the operations; TX87Vector and TSSEVector add nothing to it
// but the two solver steps of TSSEVector. Only TSSEVector is created.

#include <cstddef>
#include <memory>

namespace kestrane {

class TFVector
{
public:
    TFVector(const TFVector &other);            // an exact copy: same count, same padding
    TFVector(TFVector &&other) noexcept;
    TFVector &operator=(const TFVector &other); // likewise exact; Assign is the program's copy
    TFVector &operator=(TFVector &&other) noexcept;
    ~TFVector();

    int count() const { return m_count; }
    int paddedLength() const { return m_padded; }
    float *data() { return m_data; }
    const float *data() const { return m_data; }

    // No range check: valid positions are 0 .. paddedLength() - 1.
    float GetValue(int i) const { return m_data[i]; }
    void SetValue(int i, float value) { m_data[i] = value; }

    // Keeps the contents when storage exists and n equals the count (n != 0); otherwise the
    // contents are discarded: n = 0 empties the vector, n > 0 gives new storage of zeros.
    // When the storage cannot be allocated the vector is left empty and std::bad_alloc
    // propagates. A negative n counts as 0.
    void SetLength(int n);
    // Copies every padded element of source, padding included. When the padded lengths
    // differ, SetLength(source's padded length) first, so the count becomes that padded length.
    void Assign(const TFVector &source);
    // Every padded element := 0.
    void Clear();

    // Element-wise, self[i] := ...
    void Add(const TFVector &v);             // self + v
    void Sub(const TFVector &v);             // self - v
    void Mul(const TFVector &v);             // self * v
    void Divide(const TFVector &v);          // self / v (a padding of zeros becomes 0/0 = NaN)
    void Sqrt(const TFVector &v);            // sqrt(v)
    void Reciprocal(const TFVector &v);      // 1 / v     } computed fully, so at least as
    void RSqrt(const TFVector &v);           // 1 / sqrt(v) } accurate as a fast estimate
    void Max(const TFVector &v);             // self > v ? self : v
    void Min(const TFVector &v);             // self < v ? self : v
    void AndMask(const TFVector &v);         // bitwise and of the 32-bit patterns
    void OrMask(const TFVector &v);          // bitwise or
    void XorMask(const TFVector &v);         // bitwise exclusive or
    void CmpGT(const TFVector &v);           // all 32 bits set when self > v, else all clear
    void CmpLT(const TFVector &v);           // mask of self < v
    void CmpEQ(const TFVector &v);           // mask of self = v
    void CmpGE(const TFVector &v);           // mask of self >= v
    void CmpLE(const TFVector &v);           // mask of self <= v
    void AddSquares(const TFVector &v);      // self + v^2
    void Scale(float s);                     // self * s
    void Add2(const TFVector &a, const TFVector &b);    // a + b
    void Sub2(const TFVector &a, const TFVector &b);    // a - b
    void Mul2(const TFVector &a, const TFVector &b);    // a * b
    void Divide2(const TFVector &a, const TFVector &b); // a / b
    void Sqr(const TFVector &v);                        // v^2
    void Max2(const TFVector &a, const TFVector &b);    // a > b ? a : b
    void Min2(const TFVector &a, const TFVector &b);    // a < b ? a : b
    void AddScalar(float s);                                            // self + s
    void LinComb(const TFVector &a, const TFVector &b, float s, float t); // s a + t b
    void AddScaled(const TFVector &v, float s);                         // self + s v
    void Lerp(const TFVector &v, float s);                      // self + s (v - self)
    void Lerp2(const TFVector &a, const TFVector &b, float s); // a + s (b - a)

    // The forms with one further ignored argument.
    void Add2Ex(const TFVector &a, const TFVector &b, double) { Add2(a, b); }
    void Sub2Ex(const TFVector &a, const TFVector &b, double) { Sub2(a, b); }
    void Mul2Ex(const TFVector &a, const TFVector &b, double) { Mul2(a, b); }
    void Divide2Ex(const TFVector &a, const TFVector &b, double) { Divide2(a, b); }
    void Max2Ex(const TFVector &a, const TFVector &b, double) { Max2(a, b); }
    void Min2Ex(const TFVector &a, const TFVector &b, double) { Min2(a, b); }

    // Reductions over the padded length.
    float Sum() const;
    float SumAbs() const;
    float SumSquares() const;
    float Dot(const TFVector &v) const;
    float DistL1(const TFVector &v) const;  // sum |self - v|
    float DistSqr(const TFVector &v) const; // sum (self - v)^2
    // Sum divided by the padded length (5 ones give 5/8); NaN for an empty vector.
    float Mean() const;

    // Extreme values and their positions (from 0; the lowest position wins a tie). The padding
    // takes part: five negative elements have the maximum 0 at position 5. An empty vector
    // gives 0 and position -1.
    float MaxValue() const;
    float MaxAbs() const;
    int IndexOfMax() const;
    float MinValue() const;
    float MinAbs() const;
    int IndexOfMin() const;

protected:
    TFVector() = default;
    explicit TFVector(int n);

private:
    void release() noexcept;
    std::size_t size() const { return static_cast<std::size_t>(m_padded); }

    float *m_data = nullptr;
    int m_padded = 0;
    int m_count = 0;
};

class TX87Vector : public TFVector
{
protected:
    TX87Vector() = default;
    explicit TX87Vector(int n) : TFVector(n) {}
};

class TSSEVector final : public TX87Vector
{
public:
    TSSEVector() = default;
    explicit TSSEVector(int n) : TX87Vector(n) {}

    // self[i] += a * v[i], the solvers' innermost step; allocation-free.
    void AxpySSE(const TFVector &v, float a);
    // self[i] *= a.
    void ScaleSSE(float a);
};

// Empties and frees the vector a variable holds, leaving the variable empty.
void FreeVector(std::unique_ptr<TSSEVector> &v);

} // namespace kestrane
