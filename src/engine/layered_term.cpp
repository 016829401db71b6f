// The layered term: favours horizontally layered models by rewarding strong positive
// correlation between the parameter columns of the mesh at small horizontal lags.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/res_forward_invers.h"

namespace kestrane {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double kLayeredDelta = 0.0001;

double layeredValue(double s12, double s11, double s22)
{
    const double h = std::sqrt(s11 * s22);
    return h <= 1e-7 ? 0.0 : 1.0 - s12 / h;
}

// The pairs of columns and the rows the term reads, from the block grid. A row of a pair is used
// only when both of its cells belong to blocks: a fixed cell has no parameter.
struct LayeredLayout {
    int rows = 0;
    int columns = 0;
    int topRows = 0;
    int lags = 0; // lags that leave at least one pair

    bool empty() const { return topRows >= rows || lags == 0; }
    int valuesPerSet() const
    {
        int n = 0;
        for (int lag = 1; lag <= lags; ++lag)
            n += columns - lag;
        return n;
    }
};

LayeredLayout layeredLayout(const ararofintM &cellBlock, int topRows, int window)
{
    LayeredLayout l;
    l.rows = static_cast<int>(cellBlock.size());
    l.columns = l.rows > 0 ? static_cast<int>(cellBlock[0].size()) : 0;
    l.topRows = std::max(topRows, 0);
    l.lags = std::clamp(window, 0, std::max(l.columns - 1, 0));
    return l;
}

// One parameter set's view of the grid: the parameter of a cell, read at offset + block.
struct ParameterGrid {
    const ararofintM &cellBlock;
    const arofdoubleM &params;
    int offset;

    int block(int r, int c) const { return cellBlock[at(r)][at(c)]; }
    double value(int r, int c) const { return params[at(offset + block(r, c))]; }
    bool usable(int r, int c) const
    {
        const int b = block(r, c);
        return b >= 0 && at(offset + b) < params.size();
    }
};

// The sums of one pair of columns j and j + lag about their common centre.
struct PairSums {
    double centre = 0.0;
    double s12 = 0.0, s11 = 0.0, s22 = 0.0;
};

// Mean of the set over every usable cell of the used rows; false when there is none.
bool globalMean(const ParameterGrid &g, const LayeredLayout &l, double &mean)
{
    double sum = 0.0;
    int n = 0;
    for (int r = l.topRows; r < l.rows; ++r)
        for (int c = 0; c < l.columns; ++c)
            if (g.usable(r, c)) {
                sum += g.value(r, c);
                ++n;
            }
    if (n == 0)
        return false;
    mean = sum / n;
    return true;
}

PairSums pairSums(const ParameterGrid &g, const LayeredLayout &l, int j, int lag, double mean)
{
    PairSums s;
    double columnSum = 0.0;
    int n = 0;
    for (int r = l.topRows; r < l.rows; ++r)
        if (g.usable(r, j) && g.usable(r, j + lag)) {
            columnSum += g.value(r, j);
            ++n;
        }
    if (n == 0)
        return s;
    // One centre for both columns: halfway between column j's mean and the global mean.
    s.centre = (columnSum / n + mean) / 2.0;
    for (int r = l.topRows; r < l.rows; ++r)
        if (g.usable(r, j) && g.usable(r, j + lag)) {
            const double a = g.value(r, j) - s.centre;
            const double b = g.value(r, j + lag) - s.centre;
            s.s12 += a * b;
            s.s11 += a * a;
            s.s22 += b * b;
        }
    return s;
}

// Where the parameter sets start: the active method's, then in a joint run the partner's.
std::vector<int> parameterSets(int partnerOffset)
{
    if (partnerOffset > 0)
        return {0, partnerOffset};
    return {0};
}

} // namespace

void ResForwardInvers::LayeredValues(const arofdoubleM &params, arofdoubleM &values) const
{
    values.clear();
    const LayeredLayout l = layeredLayout(Blocks.CellBlock, Settings.options.LayeredTopRows, Settings.options.LayeredWindow);
    if (l.empty())
        return;
    for (const int offset : parameterSets(partnerOffset())) {
        const ParameterGrid g{Blocks.CellBlock, params, offset};
        double mean = 0.0;
        if (!globalMean(g, l, mean)) {
            // No cell of the used rows has a parameter: the term has nothing to measure.
            values.clear();
            return;
        }
        for (int lag = 1; lag <= l.lags; ++lag)
            for (int j = 0; j + lag < l.columns; ++j) {
                const PairSums s = pairSums(g, l, j, lag, mean);
                values.push_back(layeredValue(s.s12, s.s11, s.s22));
            }
    }
}

void ResForwardInvers::BuildLayeredColumns(const arofdoubleM &params)
{
    auto &columns = Layered.LayeredColumns;
    const int nb = static_cast<int>(Blocks.BlockCells.size());
    const int p = partnerOffset();
    columns.assign(at(p > 0 ? p + nb : nb), {});
    const LayeredLayout l = layeredLayout(Blocks.CellBlock, Settings.options.LayeredTopRows, Settings.options.LayeredWindow);
    if (l.empty())
        return;

    int index = 0; // value index, running on across lags and sets
    for (const int offset : parameterSets(p)) {
        const ParameterGrid g{Blocks.CellBlock, params, offset};
        double mean = 0.0;
        if (!globalMean(g, l, mean)) {
            columns.assign(columns.size(), {});
            return;
        }
        for (int lag = 1; lag <= l.lags; ++lag)
            for (int j = 0; j + lag < l.columns; ++j, ++index) {
                const PairSums s = pairSums(g, l, j, lag, mean);
                const double c = s.centre;
                for (int r = l.topRows; r < l.rows; ++r) {
                    if (!g.usable(r, j) || !g.usable(r, j + lag))
                        continue;
                    const int blockA = g.block(r, j);
                    const int blockB = g.block(r, j + lag);
                    const double a = g.value(r, j);
                    const double b = g.value(r, j + lag);
                    // The sums without this row; the row comes back with the perturbed cell (and
                    // its partner cell too when one block holds both), the centre unchanged.
                    const double s12 = s.s12 - (a - c) * (b - c);
                    const double s11 = s.s11 - (a - c) * (a - c);
                    const double s22 = s.s22 - (b - c) * (b - c);
                    for (const int cellBlock : {blockA, blockB}) {
                        double perturbed[2];
                        for (int k = 0; k < 2; ++k) {
                            const double delta = k == 0 ? kLayeredDelta : -kLayeredDelta;
                            const double a2 = (blockA == cellBlock ? a + delta : a) - c;
                            const double b2 = (blockB == cellBlock ? b + delta : b) - c;
                            perturbed[k] = layeredValue(s12 + a2 * b2, s11 + a2 * a2, s22 + b2 * b2);
                        }
                        const int column = offset + cellBlock;
                        if (at(column) < columns.size())
                            AddToSparseColumn(columns[at(column)], index,
                                              (perturbed[0] - perturbed[1]) / (2.0 * kLayeredDelta));
                    }
                }
            }
    }
}

void ResForwardInvers::LayeredGradient(const arofdoubleM &values, arofdoubleM &gradient) const
{
    const auto &columns = Layered.LayeredColumns;
    gradient.assign(columns.size(), 0.0);
    for (std::size_t n = 0; n < columns.size(); ++n) {
        double sum = 0.0;
        for (const SparseEntry &e : columns[n])
            if (at(e.row) < values.size())
                sum += e.coefficient * values[at(e.row)];
        gradient[n] = sum * (n < Data.StepScales.size() ? Data.StepScales[n] : 1.0);
    }
}

void ResForwardInvers::LayeredMatVec(const TFVector &x, TFVector &r, double weight)
{
    sparseNormalProduct(Layered.LayeredColumns, x, r, weight);
}

} // namespace kestrane
