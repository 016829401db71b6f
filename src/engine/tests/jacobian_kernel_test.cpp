// The normal product's kernels, each instruction set the processor runs. Each Jacobian result
// must be bit for bit what one vector gets from the plain arithmetic the set defines (lanes of
// its width, fused or separate multiply-add, its fold of the lanes), however many vectors share
// the pass and wherever the column count and length cut the register tiles; the plain arithmetic
// must agree with sums in double precision; and the smoothness rows must give every vector what
// the row's formula gives it alone, in plain double arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "../jacobian_kernel.h"
#include "../normal_product.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The fields after the kernels describe the arithmetic that the reference functions below must
// imitate. They have to match the kernels exactly, because another lane count, rounding or fold
// order can change the last bits of a float sum.
struct Available {
    const char *name;
    jacobian_kernel::Kernels kernels;
    bool runs;
    int lanes;
    bool fused;
    bool halving; // lanes folded in halves; otherwise (x0 + x1) + (x2 + x3)
};

std::vector<Available> available()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    // Sets the processor lacks stay in the list with runs false. The AVX2 entry needs the FMA flag
    // as well, since its arithmetic is declared as fused.
    return {{"base", jacobian_kernel::kernelsBase(), true, 4, false, false},
            {"avx2", jacobian_kernel::kernelsAvx2(),
             __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"), 8, true, true},
            {"avx512", jacobian_kernel::kernelsAvx512(),
             static_cast<bool>(__builtin_cpu_supports("avx512f")), 16, true, true}};
#else
    // With one lane the full registers cover the whole length, the halving loop starts at width 0
    // and does nothing, and lane[0] already holds the sum.
    return {{"base", jacobian_kernel::kernelsBase(), true, 1, false, true}};
#endif
}

float multiplyAdd(const Available &k, float a, float b, float c)
{
    // A fused multiply-add rounds once, after the addition. A separate multiply and add round
    // twice, which can change the last bit.
    if (k.fused)
        return std::fma(a, b, c);
    const float product = a * b;
    return product + c;
}

// u[j] with the columns added in order.
void accumulateOne(const Available &k, std::vector<float> &u, const std::vector<float> &a,
                   const std::vector<std::vector<float>> &columns)
{
    // Float addition is not associative, so the column order is part of the expected result. A
    // kernel may walk the elements in tiles, but every element has to take its columns in this
    // order.
    for (std::size_t j = 0; j < u.size(); ++j)
        for (std::size_t i = 0; i < columns.size(); ++i)
            u[j] = multiplyAdd(k, a[i], columns[i][j], u[j]);
}

// scale x (column . u): lane partials over the full registers, the set's fold, then the rest.
float dotOne(const Available &k, const std::vector<float> &column, const std::vector<float> &u,
             float scale)
{
    const int n = static_cast<int>(u.size());
    // Rounds the length down to whole registers. For n = 36 and 8 lanes the body is 32 and four
    // elements are left for the tail; for n = 4 and 8 lanes it is 0 and everything is tail.
    const int body = n / k.lanes * k.lanes;
    std::vector<float> lane(at(k.lanes), 0.0f);
    for (int j = 0; j < body; ++j)
        lane[at(j % k.lanes)] = multiplyAdd(k, column[at(j)], u[at(j)], lane[at(j % k.lanes)]);
    float t = 0.0f;
    // With 8 lanes, width 4 adds lanes 4 to 7 onto 0 to 3, width 2 adds lanes 2 and 3 onto 0 and
    // 1, and width 1 leaves the total in lane 0. The other branch reads exactly four lanes.
    if (k.halving) {
        for (int w = k.lanes / 2; w > 0; w /= 2)
            for (int i = 0; i < w; ++i)
                lane[at(i)] += lane[at(i + w)];
        t = lane[0];
    } else {
        t = (lane[0] + lane[1]) + (lane[2] + lane[3]);
    }
    // The tail joins after the fold, one element at a time. Adding it to the lanes first would
    // round differently.
    for (int j = body; j < n; ++j)
        t = multiplyAdd(k, column[at(j)], u[at(j)], t);
    return scale * t;
}

// Compares the representation, so +0 and -0 count as different although == calls them equal.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(JacobianKernels, EveryVectorGetsItsOwnArithmeticBitForBit)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // The lengths are chosen around the register widths: 256 fills registers of 16 lanes exactly,
    // 260 leaves four elements over at 8 and 16 lanes, and 264 leaves eight over at 16 lanes only.
    // All are multiples of 4, so the four-lane set has no tail here.
    struct Case {
        int count, n, vectors;
    } cases[] = {
        {1, 4, 1},   {3, 20, 2},   {4, 36, 3},   {7, 260, 4},  {9, 36, 5},
        {17, 52, 11}, {33, 256, 7}, {40, 20, 16}, {70, 264, 6},
    };
    for (const Available &k : available()) {
        if (!k.runs || k.kernels.accumulate == nullptr)
            continue;
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << k.name << " columns " << c.count << " length " << c.n
                                              << " vectors " << c.vectors);
            std::vector<std::vector<float>> columns(at(c.count), std::vector<float>(at(c.n)));
            std::vector<const float *> columnData;
            for (auto &column : columns) {
                for (float &x : column)
                    x = u(gen);
                columnData.push_back(column.data());
            }
            std::vector<float> scale(at(c.count));
            for (float &s : scale)
                s = 1.0f + u(gen);
            std::vector<std::vector<float>> a(at(c.vectors), std::vector<float>(at(c.count)));
            std::vector<std::vector<float>> sums(at(c.vectors), std::vector<float>(at(c.n)));
            for (int v = 0; v < c.vectors; ++v) {
                for (float &x : a[at(v)])
                    x = u(gen);
                for (float &x : sums[at(v)])
                    x = u(gen);
            }
            // The first pass adds to what the sums already hold, so the reference starts from the
            // same random values.
            std::vector<std::vector<float>> expected = sums;
            std::vector<const float *> aData;
            std::vector<float *> sumData;
            for (int v = 0; v < c.vectors; ++v) {
                accumulateOne(k, expected[at(v)], a[at(v)], columns);
                aData.push_back(a[at(v)].data());
                sumData.push_back(sums[at(v)].data());
            }

            k.kernels.accumulate(sumData.data(), aData.data(), c.vectors, columnData.data(), c.count, c.n);
            for (int v = 0; v < c.vectors; ++v)
                for (int j = 0; j < c.n; ++j)
                    ASSERT_TRUE(sameBits(sums[at(v)][at(j)], expected[at(v)][at(j)]))
                        << "first pass, vector " << v << " element " << j;

            // The second pass has to overwrite its output. The fill of -1 would show up in the
            // result if a kernel added to it instead.
            std::vector<std::vector<float>> out(at(c.vectors), std::vector<float>(at(c.count), -1.0f));
            std::vector<float *> outData;
            std::vector<const float *> inData;
            for (int v = 0; v < c.vectors; ++v) {
                outData.push_back(out[at(v)].data());
                // The sums have just been found equal to the reference bit for bit, so a mismatch
                // from here on belongs to the second pass.
                inData.push_back(sums[at(v)].data());
            }
            k.kernels.dots(outData.data(), inData.data(), c.vectors, columnData.data(), scale.data(), c.count,
                           c.n);
            for (int v = 0; v < c.vectors; ++v)
                for (int i = 0; i < c.count; ++i)
                    ASSERT_TRUE(sameBits(out[at(v)][at(i)], dotOne(k, columns[at(i)], sums[at(v)], scale[at(i)])))
                        << "second pass, vector " << v << " column " << i;
        }
    }
}

// Tests the reference functions themselves and calls no kernel, which is why sets the processor
// cannot run are included. Without it, a kernel and its reference could agree bit for bit on a
// wrong formula.
TEST(JacobianKernels, TheArithmeticAgreesWithDoubleSums)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const int count = 9, n = 260;
    std::vector<std::vector<float>> columns(at(count), std::vector<float>(at(n)));
    for (auto &column : columns)
        for (float &x : column)
            x = u(gen);
    std::vector<float> a(at(count)), sum(at(n));
    for (float &x : a)
        x = u(gen);
    for (float &x : sum)
        x = u(gen);
    for (const Available &k : available()) {
        SCOPED_TRACE(k.name);
        std::vector<float> s = sum;
        accumulateOne(k, s, a, columns);
        for (int j = 0; j < n; ++j) {
            double e = sum[at(j)];
            for (int i = 0; i < count; ++i)
                e += static_cast<double>(a[at(i)]) * columns[at(i)][at(j)];
            // The tolerance grows with the number of terms added: 9 columns allow 9e-5 here, and
            // the 260 elements of the dot product below allow 2.6e-3.
            ASSERT_NEAR(s[at(j)], e, 1e-5 * count) << j;
        }
        for (int i = 0; i < count; ++i) {
            double dot = 0.0;
            // Uses the float sums s, not the double ones, so rounding from the first pass is not
            // charged to the dot product.
            for (int j = 0; j < n; ++j)
                dot += static_cast<double>(columns[at(i)][at(j)]) * s[at(j)];
            ASSERT_NEAR(dotOne(k, columns[at(i)], s, 1.5f), 1.5 * dot, 1e-5 * n) << i;
        }
    }
}

TEST(JacobianKernels, SmoothnessRowsGiveEveryVectorItsOwnFormula)
{
    // 40 rows of every kind with up to five links, eight interleaved vectors of which two lanes
    // are left out, rows 3 .. 37 only.
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int n = 40;
    // Links are stored row after row: those of row k sit at positions first[k] up to, but not
    // including, first[k + 1] of other and weight. The array first therefore has one entry more
    // than there are rows.
    SmoothnessRows rows;
    rows.rows = n;
    rows.first.push_back(0);
    for (int k = 0; k < n; ++k) {
        rows.kind.push_back(static_cast<unsigned char>(k % 4));
        // Row k gets k % 6 links, so rows 0, 6, 12 and so on have none. Row 5 gets five, to rows
        // 35, 8, 21, 34 and 7.
        for (int l = 0; l < k % 6; ++l) {
            rows.other.push_back(static_cast<int>((k * 7 + l * 13) % n));
            rows.weight.push_back(u(gen));
        }
        rows.first.push_back(static_cast<int>(rows.other.size()));
        rows.diag.push_back(2.0 + u(gen));
        // Stays between 0.5 and 1.5, away from zero, because the formula divides by it.
        rows.scale.push_back(1.0 + 0.5 * u(gen));
        rows.robust.push_back(1.0 + 0.3 * u(gen));
    }
    constexpr int lanes = jacobian_kernel::kSmoothLanes;
    std::vector<std::vector<float>> v(lanes, std::vector<float>(at(n)));
    std::vector<float> x(at(n) * lanes);
    // The kernel reads the vectors interleaved, with element j of vector g at j * lanes + g. The
    // plain copy in v serves the reference formula.
    for (int g = 0; g < lanes; ++g)
        for (int j = 0; j < n; ++j)
            x[at(j) * lanes + at(g)] = v[at(g)][at(j)] = static_cast<float>(u(gen));
    double factors[lanes];
    for (double &f : factors)
        f = 0.5 + u(gen);
    std::vector<std::vector<float>> start(lanes, std::vector<float>(at(n)));
    for (auto &r : start)
        for (float &y : r)
            y = static_cast<float>(u(gen));

    // The formula, one vector at a time.
    const auto expected = [&](int g, int k) {
        // Each operation stands alone and in a fixed order because the result is compared bit for
        // bit; regrouping the products could change the last bit.
        const double s = rows.scale[at(k)];
        double cross = 0.0;
        for (int l = rows.first[at(k)]; l < rows.first[at(k) + 1]; ++l) {
            const int j = rows.other[at(l)];
            const double uj = rows.scale[at(j)] * v[at(g)][at(j)];
            const double term = rows.weight[at(l)] * uj;
            cross += term;
        }
        const double uk = s * v[at(g)][at(k)];
        const double dk = rows.diag[at(k)] * uk;
        const double q = dk - cross;
        double add = 0.0;
        // Model rows multiply by the factor before the robust weight, the other kinds after it.
        // The two orders are equal on paper but may round differently.
        if (rows.kind[at(k)] == SmoothnessRows::Model) {
            const double ratio = q / s;
            const double scaled = factors[g] * ratio;
            add = scaled * rows.robust[at(k)];
        } else {
            const double doubled = rows.kind[at(k)] == SmoothnessRows::PartnerUncovered ? q * 2.0 : q;
            const double ratio = doubled / s;
            const double weighted = ratio * rows.robust[at(k)];
            add = factors[g] * weighted;
        }
        // The sum is formed in double and rounded to float once, at the end.
        return static_cast<float>(start[at(g)][at(k)] + add);
    };

    for (const Available &k : available()) {
        if (!k.runs || k.kernels.smooth == nullptr)
            continue;
        SCOPED_TRACE(k.name);
        std::vector<std::vector<float>> r = start;
        float *out[lanes];
        // A null output pointer marks a lane to be left out. Its values still occupy their places
        // in x, so the interleaving does not change.
        for (int g = 0; g < lanes; ++g)
            out[g] = g == 2 || g == 5 ? nullptr : r[at(g)].data();
        // The end of the range is exclusive, so rows 3 to 36 are updated. Their links may point
        // outside it, as row 4 does to row 1, so x has to hold all 40 rows.
        k.kernels.smooth(rows.data(), x.data(), out, factors, 3, 37);
        for (int g = 0; g < lanes; ++g)
            for (int row = 0; row < n; ++row) {
                // Whatever the kernel must not touch has to keep its starting bits: lanes left
                // out, rows outside the range and rows of kind None.
                const bool applies = out[g] && row >= 3 && row < 37 && rows.kind[at(row)] != SmoothnessRows::None;
                ASSERT_TRUE(sameBits(r[at(g)][at(row)], applies ? expected(g, row) : start[at(g)][at(row)]))
                    << "vector " << g << " row " << row;
            }
    }
}

}  // namespace KESTRANE_UNITY_ID
