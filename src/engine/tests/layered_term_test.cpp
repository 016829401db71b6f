#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/res_forward_invers.h"
#include "test_mesh.h"

using namespace kestrane;
using kestrane::fixture::setMesh;

namespace KESTRANE_UNITY_ID {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

arofdoubleM randomVector(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    arofdoubleM v(at(n));
    for (double &x : v)
        x = u(gen);
    return v;
}

void layeredMesh(ResForwardInvers &e, int columns, int rows, int topRows, int window)
{
    setMesh(e, columns, rows);
    e.BuildBlocks(true);
    e.Settings.options.LayeredTerm = true;
    e.Settings.options.LayeredTopRows = topRows;
    e.Settings.options.LayeredWindow = window;
}

// The term written out for one set on single-cell blocks: 1 - correlation of columns j and
// j + lag about a given centre, over the rows where both cells are free.
double pairValue(const ResForwardInvers &e, const arofdoubleM &p, int offset, int j, int lag, double centre)
{
    double s12 = 0.0, s11 = 0.0, s22 = 0.0;
    for (int r = e.Settings.options.LayeredTopRows; r < static_cast<int>(e.Blocks.CellBlock.size()); ++r) {
        const int ba = e.Blocks.CellBlock[at(r)][at(j)], bb = e.Blocks.CellBlock[at(r)][at(j + lag)];
        if (ba < 0 || bb < 0)
            continue;
        const double a = p[at(offset + ba)] - centre, b = p[at(offset + bb)] - centre;
        s12 += a * b;
        s11 += a * a;
        s22 += b * b;
    }
    const double h = std::sqrt(s11 * s22);
    return h <= 1e-7 ? 0.0 : 1.0 - s12 / h;
}

double pairCentre(const ResForwardInvers &e, const arofdoubleM &p, int offset, int j, int lag)
{
    const int rows = static_cast<int>(e.Blocks.CellBlock.size());
    const int columns = static_cast<int>(e.Blocks.CellBlock[0].size());
    double all = 0.0, column = 0.0;
    int nAll = 0, nColumn = 0;
    for (int r = e.Settings.options.LayeredTopRows; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int b = e.Blocks.CellBlock[at(r)][at(c)];
            if (b < 0)
                continue;
            all += p[at(offset + b)];
            ++nAll;
            if (c == j && e.Blocks.CellBlock[at(r)][at(j + lag)] >= 0) {
                column += p[at(offset + b)];
                ++nColumn;
            }
        }
    return (column / nColumn + all / nAll) / 2.0;
}

TEST(LayeredTerm, NumberOfValues)
{
    struct Case {
        int columns, rows, topRows, window;
        std::size_t values;
    } cases[] = {
        {3, 4, 1, 2, 3}, // two pairs at lag 1, one at lag 2
        {3, 4, 1, 4, 3}, // lags 3 and 4 leave no pair
        {5, 4, 0, 1, 4}, // every row used
        {5, 4, 4, 2, 0}, // no row left below the top rows: no term
        {1, 4, 0, 2, 0}, // one column: no pair
    };
    for (const Case &c : cases) {
        ResForwardInvers e(1);
        layeredMesh(e, c.columns, c.rows, c.topRows, c.window);
        arofdoubleM values;
        e.LayeredValues(randomVector(e.ParamCount, 1), values);
        EXPECT_EQ(values.size(), c.values) << c.columns << " x " << c.rows << " top " << c.topRows;
        e.BuildLayeredColumns(randomVector(e.ParamCount, 1));
        for (const auto &column : e.Layered.LayeredColumns)
            for (const SparseEntry &entry : column)
                EXPECT_LT(at(entry.row), c.values);
    }
}

TEST(LayeredTerm, ValuesOfIdenticalAndFlatColumns)
{
    ResForwardInvers e(1);
    layeredMesh(e, 4, 5, 1, 2);
    // Columns 0 and 1 carry the same profile.
    arofdoubleM p(at(e.ParamCount));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            p[at(e.Blocks.CellBlock[at(r)][at(c)])] = c < 2 ? std::sin(r) : std::cos(3.0 * r + c);
    arofdoubleM values;
    e.LayeredValues(p, values);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_NEAR(values[0], 0.0, 1e-15);
    for (const double v : values) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 2.0);
    }
    // A constant model sits at every centre: 0, not a division by zero.
    e.LayeredValues(arofdoubleM(at(e.ParamCount), 0.7), values);
    for (const double v : values)
        EXPECT_EQ(v, 0.0);
    // Opposite profiles about the centre (every column mean 0 over the used rows 1 to 4) are
    // perfectly anticorrelated.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            p[at(e.Blocks.CellBlock[at(r)][at(c)])] = (c % 2 == 0 ? 1.0 : -1.0) * (r - 2.5);
    e.LayeredValues(p, values);
    EXPECT_NEAR(values[0], 2.0, 1e-12);
}

// Dense derivative matrix [value][parameter] of the term's columns.
std::vector<arofdoubleM> denseLayered(const ResForwardInvers &e, std::size_t values)
{
    const int n = static_cast<int>(e.Layered.LayeredColumns.size());
    std::vector<arofdoubleM> dense(values, arofdoubleM(at(n), 0.0));
    for (int k = 0; k < n; ++k)
        for (const SparseEntry &entry : e.Layered.LayeredColumns[at(k)])
            dense[at(entry.row)][at(k)] = entry.coefficient;
    return dense;
}

TEST(LayeredTerm, ColumnsMatchFiniteDifferencesAboutAFixedCentre)
{
    // The columns hold the centres constant; so does this reference. A fixed cell and blocks of
    // two rows included.
    ResForwardInvers e(1);
    setMesh(e, 5, 5);
    e.Blocks.CellsGrouping = {{1, 0}, {1, 1}, {1, 1}, {1, 3}, {1, 4}};
    e.Mesh.FixedCells[3][3] = true;
    e.BuildBlocks(true);
    e.Settings.options.LayeredTopRows = 1;
    e.Settings.options.LayeredWindow = 2;
    const int n = e.ParamCount;
    const arofdoubleM p = randomVector(n, 3);
    const arofdoubleM before = p;
    arofdoubleM values;
    e.LayeredValues(p, values);
    e.BuildLayeredColumns(p);
    EXPECT_EQ(p, before);
    ASSERT_EQ(e.Layered.LayeredColumns.size(), at(n));
    const auto dense = denseLayered(e, values.size());

    std::size_t t = 0;
    for (int lag = 1; lag <= 2; ++lag)
        for (int j = 0; j + lag < 5; ++j, ++t) {
            const double c = pairCentre(e, p, 0, j, lag);
            EXPECT_NEAR(values[t], pairValue(e, p, 0, j, lag, c), 1e-14);
            for (int k = 0; k < n; ++k) {
                arofdoubleM plus = p, minus = p;
                plus[at(k)] += 1e-6;
                minus[at(k)] -= 1e-6;
                const double numeric = (pairValue(e, plus, 0, j, lag, c) - pairValue(e, minus, 0, j, lag, c)) / 2e-6;
                EXPECT_NEAR(dense[t][at(k)], numeric, 1e-7) << "value " << t << " parameter " << k;
            }
        }
}

TEST(LayeredTerm, BlockHoldingBothCellsOfARowCountsEachCell)
{
    // Row 2's cells of columns 0 and 1 form one block: in the pair of those columns it receives
    // one contribution per cell, each with both cells moved, so twice the pair's derivative; in
    // pairs where it holds one cell of the row, one contribution.
    ResForwardInvers e(1);
    setMesh(e, 4, 4);
    e.Blocks.CellsGrouping = {{1, 0}, {1, 1}, {2, 2}, {1, 3}};
    e.BuildBlocks(true);
    e.Settings.options.LayeredTopRows = 1;
    e.Settings.options.LayeredWindow = 2;
    const int shared = e.Blocks.CellBlock[2][0];
    ASSERT_EQ(e.Blocks.CellBlock[2][1], shared);
    const arofdoubleM p = randomVector(e.ParamCount, 4);
    arofdoubleM values;
    e.LayeredValues(p, values);
    e.BuildLayeredColumns(p);
    const auto dense = denseLayered(e, values.size());
    std::size_t t = 0;
    for (int lag = 1; lag <= 2; ++lag)
        for (int j = 0; j + lag < 4; ++j, ++t) {
            const double c = pairCentre(e, p, 0, j, lag);
            arofdoubleM plus = p, minus = p;
            plus[at(shared)] += 1e-6;
            minus[at(shared)] -= 1e-6;
            const double numeric = (pairValue(e, plus, 0, j, lag, c) - pairValue(e, minus, 0, j, lag, c)) / 2e-6;
            const double times = lag == 1 && j == 0 ? 2.0 : 1.0;
            EXPECT_NEAR(dense[t][at(shared)], times * numeric, 1e-7) << "lag " << lag << " column " << j;
        }
}

TEST(LayeredTerm, JointRunDoublesTheTerm)
{
    ResForwardInvers e(1);
    layeredMesh(e, 4, 4, 1, 2);
    const int nb = e.ParamCount;
    e.Run.JointMode = true;
    e.Run.PartnerOffset = nb;
    e.ParamCount = 2 * nb;
    arofdoubleM p = randomVector(2 * nb, 5);
    arofdoubleM values;
    e.LayeredValues(p, values);
    ASSERT_EQ(values.size(), 10u);
    // The partner's values depend only on the partner's parameters.
    arofdoubleM q = p;
    for (int i = 0; i < nb; ++i)
        q[at(i)] = 0.3 * i;
    arofdoubleM other;
    e.LayeredValues(q, other);
    for (std::size_t t = 5; t < 10; ++t)
        EXPECT_EQ(values[t], other[t]);
    EXPECT_NE(values[0], other[0]);
    e.BuildLayeredColumns(p);
    ASSERT_EQ(e.Layered.LayeredColumns.size(), at(2 * nb));
    for (int k = 0; k < 2 * nb; ++k)
        for (const SparseEntry &entry : e.Layered.LayeredColumns[at(k)])
            EXPECT_EQ(entry.row >= 5, k >= nb);
}

TEST(LayeredTerm, FixedCellsHaveNoParameter)
{
    // Every cell of column 2 below the top row is fixed: its pairs have no rows and the value 0;
    // reading a parameter for it would index -1.
    ResForwardInvers e(1);
    setMesh(e, 4, 4);
    for (int r = 1; r < 4; ++r)
        e.Mesh.FixedCells[2][at(r)] = true;
    e.BuildBlocks(true);
    e.Settings.options.LayeredTopRows = 1;
    e.Settings.options.LayeredWindow = 1;
    const arofdoubleM p = randomVector(e.ParamCount, 7);
    arofdoubleM values;
    e.LayeredValues(p, values);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(values[2], 0.0);
    EXPECT_NE(values[0], 0.0);
    e.BuildLayeredColumns(p);

    // Every used cell fixed: no term at all.
    for (auto &column : e.Mesh.FixedCells)
        for (std::size_t r = 1; r < column.size(); ++r)
            column[r] = true;
    e.BuildBlocks(true);
    e.LayeredValues(randomVector(e.ParamCount, 7), values);
    EXPECT_TRUE(values.empty());
    e.BuildLayeredColumns(randomVector(e.ParamCount, 7));
    for (const auto &column : e.Layered.LayeredColumns)
        EXPECT_TRUE(column.empty());
}

TEST(LayeredTerm, GradientAndNormalShare)
{
    ResForwardInvers e(1);
    layeredMesh(e, 4, 4, 1, 2);
    const int n = e.ParamCount;
    const arofdoubleM p = randomVector(n, 9);
    e.Data.StepScales = randomVector(n, 10);
    for (double &s : e.Data.StepScales)
        s = 1.0 + std::fabs(s);
    arofdoubleM values, gradient;
    e.LayeredValues(p, values);
    e.BuildLayeredColumns(p);
    e.LayeredGradient(values, gradient);
    ASSERT_EQ(gradient.size(), at(n));
    std::vector<arofdoubleM> C(values.size(), arofdoubleM(at(n), 0.0));
    for (int k = 0; k < n; ++k)
        for (const SparseEntry &entry : e.Layered.LayeredColumns[at(k)])
            C[at(entry.row)][at(k)] = entry.coefficient;
    for (int k = 0; k < n; ++k) {
        double g = 0.0;
        for (std::size_t t = 0; t < values.size(); ++t)
            g += C[t][at(k)] * values[t];
        EXPECT_NEAR(gradient[at(k)], g * e.Data.StepScales[at(k)], 1e-12);
    }
    // r += w S Ct C S x, onto what r held.
    const arofdoubleM x = randomVector(n, 11);
    TSSEVector xv(n), r(n);
    for (int k = 0; k < n; ++k) {
        xv.SetValue(k, static_cast<float>(x[at(k)]));
        r.SetValue(k, 1.0f);
    }
    e.LayeredMatVec(xv, r, 10.0);
    for (int k = 0; k < n; ++k) {
        double expected = 0.0;
        for (std::size_t t = 0; t < values.size(); ++t) {
            double y = 0.0;
            for (int i = 0; i < n; ++i)
                y += C[t][at(i)] * xv.GetValue(i) * e.Data.StepScales[at(i)];
            expected += C[t][at(k)] * y;
        }
        expected = 1.0 + 10.0 * expected * e.Data.StepScales[at(k)];
        EXPECT_NEAR(r.GetValue(k), expected, 1e-5 * std::max(1.0, std::fabs(expected)));
    }
}

}  // namespace KESTRANE_UNITY_ID
