#pragma once
// The single-precision vector of the engine's Jacobian and work vectors: storage for four-wide
// arithmetic (a multiple of 4 elements, the padding zero after SetLength). Every engine field
// that the inversion keeps in single precision has this type.
//
// A small stand-in with the toolkit vector's names and semantics for what the engine uses;
// when the toolkit's TSSEVector is available, this becomes `using SingleVector = TSSEVector;`.

#include <vector>

namespace kestrane {

class SingleVector
{
public:
    SingleVector() = default;
    explicit SingleVector(int n) { SetLength(n); }

    int count() const { return m_count; }
    int paddedLength() const { return static_cast<int>(m_data.size()); }
    float *data() { return m_data.data(); }
    const float *data() const { return m_data.data(); }

    float GetValue(int i) const { return m_data[static_cast<std::size_t>(i)]; }
    void SetValue(int i, float value) { m_data[static_cast<std::size_t>(i)] = value; }

    // Keeps the contents when n is the current count of an existing vector; otherwise discards
    // them: the padding is zero, the other elements are undefined until written (here zero).
    void SetLength(int n)
    {
        if (n == m_count && n != 0 && !m_data.empty())
            return;
        m_count = n > 0 ? n : 0;
        m_data.assign(static_cast<std::size_t>((m_count + 3) / 4 * 4), 0.0f);
    }
    void Clear() { m_data.assign(m_data.size(), 0.0f); }

    // Σ self[i] v[i] over the padded length, in single precision; v at least as long.
    float Dot(const SingleVector &v) const
    {
        float lanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const float *a = m_data.data();
        const float *b = v.m_data.data();
        for (std::size_t i = 0; i < m_data.size(); i += 4)
            for (std::size_t l = 0; l < 4; ++l)
                lanes[l] += a[i + l] * b[i + l];
        return (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
    }
    // self[i] += a v[i] over the padded length; v at least as long.
    void AxpySSE(const SingleVector &v, float a)
    {
        float *s = m_data.data();
        const float *x = v.m_data.data();
        for (std::size_t i = 0; i < m_data.size(); ++i)
            s[i] += a * x[i];
    }

private:
    std::vector<float> m_data; // padded length, a multiple of 4
    int m_count = 0;
};

} // namespace kestrane
