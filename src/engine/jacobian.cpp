// The linear algebra of an inversion step: scales that make data and parameters dimensionless,
// the Jacobian of the scaled data by the block parameters, the weighted residuals and gradient,
// and the product of the regularised normal matrix with a vector (on the engine's pool).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/res_forward_invers.h"
#include "forward_common.h"
#include "jacobian_kernel.h"
#include "normal_product.h"

namespace kestrane {

namespace {

// A negative int becomes a huge size_t, so a test such as at(i) < size() rejects negative indices
// along with those past the end.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Returns a reference to a shared empty list when no line is active, so callers must test the size
// before they index a setting.
const arofdoubleM &activeLineSettings(const survey &s)
{
    static const arofdoubleM none;
    if (s.activeline < 0 || at(s.activeline) >= s.lines.size())
        return none;
    return s.lines[at(s.activeline)].linesettings;
}

// Sum of squares of a single-precision column, accumulated in double.
double energy(const TFVector &v)
{
    double e = 0.0;
    const float *x = v.data();
    for (int k = 0; k < v.count(); ++k)
        e += static_cast<double>(x[k]) * x[k];
    return e;
}

// Exponent of the depth weighting by ResolutionPower 1 .. 4.
constexpr double kDepthPowers[] = {0.0, 0.5, 0.8, 1.0, 1.2};

} // namespace

// ---------------------------------------------------------------------------------------------
// Scales.

void ResForwardInvers::CalcScales(const survey &s, const ForwardMatrix &matrix)
{
    // For each dataset the data scale is half the inverse RMS of the observed values, and the
    // parameter scale relates the sensitivity energy to the data norm. BuildJacobian divides one
    // by the other when it balances two fields, so the scales must be set before its first
    // iteration.
    const arofdoubleM &settings = activeLineSettings(s);
    const int rows = static_cast<int>(Blocks.CellBlock.size());
    const int columns = rows > 0 ? static_cast<int>(Blocks.CellBlock[0].size()) : 0;
    // Cells of the blocks, without the infinitely extended edge cells.
    const auto counted = [&](int c, int r) {
        // CellBlock is indexed by row first and column second, and a negative entry marks a cell
        // that belongs to no block.
        if (Blocks.CellBlock[at(r)][at(c)] < 0)
            return false;
        return !(s.infinitenodes && (c == 0 || c == columns - 1 || r == rows - 1));
    };

    // One dataset's (data scale, parameter scale); false when its data norm is 0.
    const auto scalesOf = [&](int method, const ForwardMatrix &m, double &dataScale, double &paramScale) {
        int n = 0;
        double D = 0.0;
        for (const obs &p : s.linepoints) {
            if (!hasValue(p, method))
                continue;
            // The first derivative row ends the scan, so values from there on count neither in D
            // nor in n.
            if (p.rowkind == kDerivativeRow)
                break;
            double d = observedValue(p, method);
            // The level and the incident field are constant offsets. Left in, they would dominate
            // the norm and hide the size of the anomaly the blocks have to explain.
            if (componentOf(p, method) == 0) {
                if (method == kGravity && settings.size() > kSetGravityLevel && isValid(settings[kSetGravityLevel]))
                    d -= settings[kSetGravityLevel];
                if (method == kMagnetics && settings.size() > kSetAddIncidentField &&
                    isValid(settings[kSetAddIncidentField]) && roundHalfEven(settings[kSetAddIncidentField]) == 1.0)
                    d -= settings[kSetFieldIntensity];
            }
            D += d * d;
            ++n;
        }
        // This also covers a dataset without values: n is then 0, and the division D / n below is
        // not reached.
        if (std::sqrt(D) == 0.0)
            return false;

        // Sensitivity energy: per datum the summed sensitivity of the counted cells.
        const int data = std::min(n, m.dataCount());
        arofdoubleM c(at(data), 0.0);
        for (int col = 0; col < columns; ++col)
            for (int r = 0; r < rows; ++r) {
                // Matrix cells are numbered down each column: with 10 rows, column 2 and row 3
                // give cell 23.
                const int k = col * rows + r;
                if (k >= m.cellCount() || !counted(col, r))
                    continue;
                const auto row = m.row(k);
                for (int j = 0; j < data; ++j)
                    c[at(j)] += row[at(j)];
            }
        double E = 0.0;
        for (const double cm : c)
            E += cm * cm;

        // For example D = 100 over n = 4 values is an RMS of 5 and gives a data scale of 0.1. If
        // the summed sensitivities are 3, 4, 0 and 0, then E = 25 and the parameter scale is 5 /
        // (2 * 10) = 0.25.
        dataScale = 1.0 / (2.0 * std::sqrt(D / n));
        // Data that no block can change give no parameter scale; 1 keeps the mappings defined.
        paramScale = E > 0.0 ? std::sqrt(E) / (2.0 * std::sqrt(D)) : 1.0;
        return true;
    };

    const bool jointField = Run.JointMode && Run.JointKind == 0;
    // Without a usable norm for the active data both datasets fall back to unit scales, and the
    // partner's scales are not calculated at all.
    if (!scalesOf(s.method, matrix, Data.DataScales[0], Data.ParamScales[0])) {
        Data.DataScales = {1.0, 1.0};
        Data.ParamScales = {1.0, 1.0};
        Data.PseudoLogA = {1.0, 1.0};
        return;
    }
    Data.PseudoLogA[0] = 1.0;
    if (!jointField)
        return;
    // A partner without a data norm resets its own pair alone; the active method keeps the scales
    // just found.
    if (!scalesOf(Run.PartnerMethod, Coupling.PartnerMatrix, Data.DataScales[1], Data.ParamScales[1])) {
        Data.DataScales[1] = 1.0;
        Data.ParamScales[1] = 1.0;
    }
    Data.PseudoLogA[1] = 1.0;
}

// ---------------------------------------------------------------------------------------------
// The Jacobian.

void ResForwardInvers::BuildJacobian(const survey &s, const ForwardMatrix &matrix)
{
    // At iteration 0 this builds the columns, step scales and data weighting; later calls refresh
    // the seismic rows and the column scales. Columns 0 .. nb - 1 belong to the active method, nb
    // .. 2 nb - 1 to the partner in a joint run, and the level has column BlockParamCount. Rows
    // hold the active data first and the partner's from FirstDataCount on.
    const int nb = static_cast<int>(Blocks.BlockCells.size());
    const int rows = static_cast<int>(Blocks.CellBlock.size());
    const bool jointField = Run.JointMode && Run.JointKind == 0;
    const bool seismic = Run.JointMode && Run.JointKind == 1;
    const auto params = at(std::max(ParamCount, 0));
    // Calling front() needs a block with at least one cell, so empty blocks must be skipped before
    // this is used.
    const auto firstCell = [&](int b) { return Blocks.BlockCells[at(b)].front(); };

    if (Run.IterationNo == 0) {
        Data.JacColumns.assign(params, TSSEVector(Data.DataCount));
        Data.StepScales.assign(params, 1.0);
        Data.ColumnScales.SetLength(ParamCount);
        Data.ColumnScales.Clear();

        // The sensitivities of a block's cells add up into its column (in double, then stored).
        const int activeRows = std::min(matrix.dataCount(), Data.DataCount);
        // The row count is clipped to what is left behind the active data, so a larger partner
        // matrix cannot write past the end of a column.
        const int partnerRows = jointField ? std::min(Coupling.PartnerMatrix.dataCount(), Data.DataCount - Run.FirstDataCount) : 0;
        arofdoubleM sum(at(std::max(activeRows, partnerRows)));
        const auto addBlock = [&](int b, const ForwardMatrix &m, int count, int column, int firstRow) {
            if (at(column) >= params || count <= 0)
                return;
            // The buffer is shared by all blocks and both matrices, so the part in use has to be
            // zeroed before each block.
            std::fill(sum.begin(), sum.begin() + count, 0.0);
            for (const IntPoint &cell : Blocks.BlockCells[at(b)]) {
                const int k = cell.x * rows + cell.y;
                if (k >= m.cellCount())
                    continue;
                const double *row = m.row(k).data();
                for (int j = 0; j < count; ++j)
                    sum[at(j)] += row[j];
            }
            TSSEVector &jc = Data.JacColumns[at(column)];
            for (int j = 0; j < count; ++j)
                jc.SetValue(firstRow + j, static_cast<float>(sum[at(j)]));
        };
        for (int b = 0; b < nb; ++b) {
            // Both methods use the same blocks but separate parameters: block b fills column b in
            // the active rows and column nb + b in the partner rows. An active parameter therefore
            // gets no sensitivity to partner data here, nor the reverse.
            addBlock(b, matrix, activeRows, b, 0);
            if (jointField)
                addBlock(b, Coupling.PartnerMatrix, partnerRows, nb + b, Run.FirstDataCount);
        }

        // The level column: 1 where the level enters a row (gravity "Gz" stations). The active
        // method's derivative rows are differences, to which the forward adds no level.
        if (Run.LevelInverted && Run.BlockParamCount >= 0 && at(Run.BlockParamCount) < params) {
            TSSEVector &level = Data.JacColumns[at(Run.BlockParamCount)];
            if (Run.LevelDataset == 1 && s.method == kGravity) {
                // k counts every gravity value, including those that receive 0, because it must
                // stay equal to the datum's row in the Jacobian.
                int k = 0;
                for (const obs &p : s.linepoints)
                    if (hasValue(p, kGravity) && k < Data.DataCount) {
                        level.SetValue(k, p.gravcomp == kCompGz && p.rowkind != kDerivativeRow ? 1.0f : 0.0f);
                        ++k;
                    }
            } else if (Run.LevelDataset == 2) {
                // There is no test for derivative rows here, unlike the active case above: for the
                // partner, CalcForward adds the level to the "Gz" of those rows too, and the
                // column has to agree with the forward response.
                int k = Run.FirstDataCount;
                for (const obs &p : s.linepoints)
                    if (hasValue(p, kGravity) && k < Data.DataCount) {
                        level.SetValue(k, p.gravcomp == kCompGz ? 1.0f : 0.0f);
                        ++k;
                    }
            }
        }

        // Depth weighting, so deep blocks are not starved by their small sensitivities.
        const double zLast = Mesh.ZNodes.empty() ? 0.0 : Mesh.ZNodes.back();
        // An index outside the nodes yields the deepest node, so rMax + 1 may point past the last
        // row.
        const auto zNode = [&](int j) { return j >= 0 && at(j) < Mesh.ZNodes.size() ? Mesh.ZNodes[at(j)] : zLast; };
        const int power = std::clamp(Settings.options.ResolutionPower, 0, 4);
        for (int b = 0; b < nb && at(b) < params; ++b) {
            double w = 1.0;
            // A mesh whose last depth is 0 has no depth range to divide by, so its blocks keep the
            // weight 1.
            if (power > 0 && zLast != 0.0) {
                int rMin = rows, rMax = -1;
                for (const IntPoint &cell : Blocks.BlockCells[at(b)]) {
                    rMin = std::min(rMin, cell.y);
                    rMax = std::max(rMax, cell.y);
                }
                // The weight grows from 0 at the surface to about 1 at the mesh bottom, since
                // atanh(0.762) is close to 1. A block from 0 to 20 in a mesh 100 deep has zMid =
                // 10, and with ResolutionPower 3 its weight is atanh(0.0762), about 0.076. The
                // factor 0.762 also keeps the argument below 1, where atanh would become infinite.
                const double zMid = (zNode(rMin) + zNode(rMax + 1)) / 2.0;
                w = std::pow(std::atanh(0.762 * zMid / zLast), kDepthPowers[power]);
            }
            // The scale multiplies a column on both sides of the normal matrix, so its square root
            // is stored and w appears there once.
            Data.StepScales[at(b)] = std::sqrt(w);
            // A partner potential field shares the depth weight of the block, whereas seismic
            // columns start from 1.
            if (Run.JointMode && at(nb + b) < params)
                Data.StepScales[at(nb + b)] = jointField ? Data.StepScales[at(b)] : 1.0;
        }

        // Energy equalisation: every column gets the same weight in the normal matrix, a third
        // power root of its energy. A column without energy keeps its depth scale.
        arofdoubleM e(params, 1.0);
        // g is the energy in dimensionless units, e the raw energy. The joint balance below
        // compares g, because the raw energies of two methods have different units.
        arofdoubleM g(params, 0.0);
        const auto ratio = [&](int d) {
            const double q = Data.DataScales[at(d)] / Data.ParamScales[at(d)];
            return q * q;
        };
        // Seismic and level columns are not visited, so they keep e = 1 and the power below leaves
        // their scales as they are.
        for (int b = 0; b < nb && at(b) < params; ++b) {
            e[at(b)] = energy(Data.JacColumns[at(b)]);
            g[at(b)] = ratio(0) * e[at(b)];
            if (jointField && at(nb + b) < params) {
                e[at(nb + b)] = energy(Data.JacColumns[at(nb + b)]);
                g[at(nb + b)] = ratio(1) * e[at(nb + b)];
            }
        }
        // Energies of 1000 and 1 give factors of 0.1 and 1, so the scaled columns have energies of
        // 10 and 1: the spread shrinks but does not vanish. The test for 0 avoids an infinite
        // scale.
        for (std::size_t i = 0; i < params; ++i)
            if (e[i] != 0.0)
                Data.StepScales[i] *= std::pow(e[i], -1.0 / 3.0);

        // Joint balance of the two potential fields: the magnetic set is rescaled to the
        // gravity set's geometric mean energy.
        if (jointField && params >= at(2 * nb) && nb > 0) {
            const auto geometricMean = [&](int from) {
                // Summing logarithms instead of multiplying nb energies avoids overflow and
                // underflow on large meshes. Blocks without energy are skipped because their
                // logarithm does not exist.
                double sumLog = 0.0;
                for (int b = 0; b < nb; ++b)
                    if (g[at(from + b)] > 0.0)
                        sumLog += std::log(Data.StepScales[at(from + b)] * Data.StepScales[at(from + b)] * g[at(from + b)]);
                return std::exp(sumLog / nb);
            };
            const double ga = geometricMean(0);
            const double gb = geometricMean(nb);
            if (s.method == kGravity) {
                // The factor acts squared on an energy, so the fourth root moves it halfway on a
                // logarithmic scale. With ga = 16 and gb = 1, f is 2 and the partner's mean energy
                // rises from 1 to 4.
                const double f = std::pow(ga / gb, 0.25);
                for (int b = 0; b < nb; ++b)
                    Data.StepScales[at(nb + b)] *= f;
            } else {
                // Gravity is not the active method here, so the partner's columns stay fixed and
                // the active ones are rescaled.
                const double f = std::pow(gb / ga, 0.25);
                for (int b = 0; b < nb; ++b)
                    Data.StepScales[at(b)] *= f;
            }
        }
    }

    // The seismic rows follow the partner model at every call.
    if (seismic) {
        // The modeller must receive the current model before its Jacobian is calculated. That
        // Jacobian is indexed by block and then by arrival, so entry j fills column nb + j from
        // row FirstDataCount on.
        PrepareSeismicModel();
        FirstArrivalModeller &modeller = seismicModeller();
        modeller.CalcJacobian();
        for (int j = 0; j < nb && at(j) < modeller.Jacobian.size() && at(nb + j) < params; ++j) {
            const arofdoubleM &rowsOfBlock = modeller.Jacobian[at(j)];
            TSSEVector &column = Data.JacColumns[at(nb + j)];
            for (std::size_t k = 0; k < rowsOfBlock.size() && Run.FirstDataCount + static_cast<int>(k) < Data.DataCount; ++k)
                column.SetValue(Run.FirstDataCount + static_cast<int>(k), static_cast<float>(rowsOfBlock[k]));
        }
    }

    if (Run.IterationNo == 0) {
        // The potential-field columns are kept between iterations, so weighting them at each call
        // would compound: a weight of 0.5 would act as 0.25 the second time. The energies above
        // were taken before this step and are therefore unweighted.
        const int weights = std::min(Data.DataWeights.count(), Data.DataCount);
        for (TSSEVector &column : Data.JacColumns) {
            float *x = column.data();
            for (int k = 0; k < weights; ++k)
                x[k] *= Data.DataWeights.GetValue(k);
        }
    }

    // Column scales follow the current model through the parameter mapping's slope.
    if (Data.ColumnScales.count() != ParamCount) {
        // A changed parameter count discards the old scales; entries that the loops below do not
        // reach stay cleared.
        Data.ColumnScales.SetLength(ParamCount);
        Data.ColumnScales.Clear();
    }
    const auto cellValue = [](const ararofdoubleM &grid, IntPoint cell) {
        if (at(cell.x) < grid.size() && at(cell.y) < grid[at(cell.x)].size())
            return grid[at(cell.x)][at(cell.y)];
        return 0.0;
    };
    for (int b = 0; b < nb && at(b) < params; ++b) {
        if (Blocks.BlockCells[at(b)].empty())
            continue;
        // The value of the block's first cell stands for the whole block when the slope is taken.
        const IntPoint cell = firstCell(b);
        // Keeping the slope outside the stored columns lets the model change without rebuilding
        // them: CalcGradient and the normal products multiply by this scale whenever they use a
        // column.
        Data.ColumnScales.SetValue(b, static_cast<float>(ParamDerivative(0, cellValue(Mesh.CellValues, cell)) * Data.StepScales[at(b)]));
        if (!Run.JointMode || at(nb + b) >= params)
            continue;
        double slope = 1.0;
        // ParamDerivative takes the dataset's mapping by number: 0 for the active method, 1 for a
        // partner potential field and 2 for seismic slowness.
        if (jointField)
            slope = ParamDerivative(1, cellValue(Coupling.PartnerModel, cell));
        else if (seismic)
            slope = ParamDerivative(2, cellValue(seismicModeller().Slowness, cell));
        Data.ColumnScales.SetValue(nb + b, static_cast<float>(slope * Data.StepScales[at(nb + b)]));
    }
    // The level has no parameter mapping, so its slope is 1.
    if (Run.LevelInverted && Run.BlockParamCount >= 0 && Run.BlockParamCount < ParamCount)
        Data.ColumnScales.SetValue(Run.BlockParamCount, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Residuals and gradient.

void ResForwardInvers::CalcResiduals(const survey &s)
{
    // Row numbers must match those of BuildJacobian, so the stations are walked in the same order
    // with the same hasValue test. Rows that receive no datum stay 0.
    Data.Residuals.assign(at(std::max(Data.DataCount, 0)), 0.0);
    // Rows beyond the weight list count with weight 1.
    const auto weight = [&](int k) { return k < Data.DataWeights.count() ? static_cast<double>(Data.DataWeights.GetValue(k)) : 1.0; };
    int k = 0;
    for (const obs &p : s.linepoints)
        if (hasValue(p, s.method) && k < Data.DataCount) {
            // Observed minus calculated: a positive residual means that the model's scaled
            // response is too low.
            Data.Residuals[at(k)] = (DataScale(0, observedValue(p, s.method)) - DataScale(0, calculatedValue(p, s.method))) * weight(k);
            ++k;
        }
    if (Run.JointMode && Run.JointKind == 0) {
        // The partner's rows start at their fixed offset, wherever the active loop stopped.
        k = Run.FirstDataCount;
        const int method = Run.PartnerMethod;
        for (const obs &p : s.linepoints)
            if (hasValue(p, method) && k < Data.DataCount) {
                Data.Residuals[at(k)] = (DataScale(1, observedValue(p, method)) - DataScale(1, calculatedValue(p, method))) * weight(k);
                ++k;
            }
    } else if (Run.JointMode && Run.JointKind == 1 && Coupling.SeismicModeller) {
        k = Run.FirstDataCount;
        for (const source &src : Coupling.SeismicModeller->Asource)
            for (const receiver &rcv : src.receivers) {
                // This leaves the inner loop alone, but k no longer changes, so the receivers of
                // later sources stop here at once.
                if (k >= Data.DataCount)
                    break;
                const double w = weight(k);
                // The reference time cancels, leaving log(observed / time): 20 against 10 gives
                // about 0.69 whatever the reference. With weight 0 no logarithm is taken, so an
                // unusable time there cannot put a NaN into the residuals.
                if (w != 0.0)
                    Data.Residuals[at(k)] = (std::log(rcv.observed / rcv.reference) - std::log(rcv.time / rcv.reference)) * w;
                // Arrivals with weight 0 still occupy a row, so the counter advances for them as
                // well.
                ++k;
            }
    }
    // The single-precision copy is what CalcGradient multiplies with the columns; it has to follow
    // each change of Residuals.
    if (Data.ResidualVector.count() != Data.DataCount)
        Data.ResidualVector.SetLength(Data.DataCount);
    for (int j = 0; j < Data.DataCount; ++j)
        Data.ResidualVector.SetValue(j, static_cast<float>(Data.Residuals[at(j)]));
}

// Each entry is the column scale times the dot product of the column with the residuals. It
// therefore needs the columns and scales of BuildJacobian and the vector of CalcResiduals to be
// current.
void ResForwardInvers::CalcGradient()
{
    if (Data.GradientVector.count() != ParamCount)
        Data.GradientVector.SetLength(ParamCount);
    // StepRHS is cleared when its size changes; otherwise its contents survive this call.
    if (Data.StepRHS.count() != ParamCount) {
        Data.StepRHS.SetLength(ParamCount);
        Data.StepRHS.Clear();
    }
    for (int i = 0; i < ParamCount && at(i) < Data.JacColumns.size(); ++i)
        Data.GradientVector.SetValue(i, Data.ColumnScales.GetValue(i) * Data.JacColumns[at(i)].Dot(Data.ResidualVector));
}

// ---------------------------------------------------------------------------------------------
// The normal-matrix product.

void ResForwardInvers::JacRowTask(int worker, int i)
{
    // Every worker adds into a sum of its own, so tasks running at the same time do not write to
    // the same vector.
    Data.ThreadSums[at(worker)].AxpySSE(Data.JacColumns[at(i)], Data.JobInput.GetValue(i) * Data.ColumnScales.GetValue(i));
}

// The result replaces the input in JobInput and the data sum is read from ThreadSums[0]. All row
// tasks must be finished and the other workers' sums added into the first before any column task
// starts.
void ResForwardInvers::JacColTask(int i)
{
    Data.JobInput.SetValue(i, Data.ColumnScales.GetValue(i) * Data.JacColumns[at(i)].Dot(Data.ThreadSums[0]));
}

// Adds weight * S Ct C S v to r, where C is given by its sparse columns and S holds the step
// scales. Two parameters with coefficients 1 and -1 in one row, values 3 and 1 and unit scales
// give a row value of 2, so r changes by 2 * weight and -2 * weight. What r already holds is kept.
void ResForwardInvers::sparseNormalProduct(const std::vector<amrec> &columns, const TFVector &v, TFVector &r,
                                           double weight)
{
    const int n = std::min({static_cast<int>(columns.size()), v.count(), r.count()});
    // Step scales are used rather than column scales, so the slope of the parameter mapping does
    // not enter these terms.
    const auto scale = [&](int i) { return at(i) < Data.StepScales.size() ? Data.StepScales[at(i)] : 1.0; };
    int values = 0;
    for (int i = 0; i < n; ++i)
        for (const SparseEntry &e : columns[at(i)])
            values = std::max(values, e.row + 1);
    // No entry has a row of 0 or more, so there is nothing to add.
    if (values == 0)
        return;
    // The buffer is a member so that repeated products can reuse its memory.
    arofdoubleM &y = m_sparseY;
    y.assign(at(values), 0.0);
    for (int i = 0; i < n; ++i) {
        const double u = v.GetValue(i) * scale(i);
        for (const SparseEntry &e : columns[at(i)])
            if (e.row >= 0)
                y[at(e.row)] += e.coefficient * u;
    }
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (const SparseEntry &e : columns[at(i)])
            if (e.row >= 0)
                sum += e.coefficient * y[at(e.row)];
        if (sum != 0.0)
            r.SetValue(i, static_cast<float>(r.GetValue(i) + weight * sum * scale(i)));
    }
}

// Repeats the preparation for each product. Code that needs several products with unchanged
// columns can prepare once and call normalProducts directly.
void ResForwardInvers::NormalMatVec(const TSSEVector &v, TSSEVector &r, double factor)
{
    prepareNormalProducts();
    const TSSEVector *in = &v;
    TSSEVector *out = &r;
    normalProducts(&in, &out, &factor, 1, {});
}

namespace {

// Vectors of one pass over the columns; larger sets take several.
constexpr int kMaxPassVectors = 16;

// Columns per dot-product group of the widest kernels: the shares start on multiples.
constexpr int kShareAlignment = 16;

// The columns are summed in at most this many blocks, each into partial sums of its own that are
// added in block order: the pool only decides which worker sums which block, so a product (and the
// model of a run) is the same bit for bit on any number of workers. Several blocks per worker
// leave the others work to take over from a worker the system keeps waiting.
constexpr int kProductBlocks = 32;

} // namespace

// Must run before normalProducts, and again whenever the columns are reallocated or the parameter
// count changes, because the work area keeps raw pointers into the column data.
void ResForwardInvers::prepareNormalProducts()
{
    if (!m_products)
        m_products = std::make_unique<ProductWork>();
    ProductWork &w = *m_products;
    const int n = std::max(ParamCount, 0);
    w.params = n;
    // Length 0 marks missing or unequal columns and sends normalProducts to its column-by-column
    // path; the block kernels need a common length.
    w.length = 0;
    if (n > 0 && Data.JacColumns.size() >= at(n)) {
        w.length = Data.JacColumns[0].paddedLength();
        for (int i = 1; i < n && w.length > 0; ++i)
            if (Data.JacColumns[at(i)].paddedLength() != w.length)
                w.length = 0;
    }
    w.columns.resize(at(n));
    if (w.length > 0)
        for (int i = 0; i < n; ++i)
            w.columns[at(i)] = Data.JacColumns[at(i)].data();

    // Each worker keeps its blocks of the columns from product to product (in its own cache).
    // Small problems take fewer blocks, each of at least one group of the widest kernels.
    const int parts = std::clamp((n + kShareAlignment - 1) / kShareAlignment, 1, kProductBlocks);
    // Every bound starts as n, so the last block ends at n and takes whatever the rounding leaves
    // over.
    w.bounds.assign(at(parts + 1), n);
    for (int p = 0; p < parts; ++p) {
        const long long share = static_cast<long long>(n) * p / parts;
        // With n = 1000 there are 32 blocks: the shares 31, 62 and 93 round down to 16, 48 and 80,
        // and the last block runs from 960 to 1000. The 64-bit product keeps n * p from
        // overflowing.
        w.bounds[at(p)] = std::min(n, static_cast<int>(share / kShareAlignment * kShareAlignment));
    }
    w.bounds[0] = 0;
    w.weights.resize(at(n) * kMaxPassVectors);

    // Zero rows tell normalProducts that no prepared smoothness rows exist; with another norm it
    // calls SmoothnessMatVec instead.
    w.smooth.rows = 0;
    if (Smoothness.Smoothing && Settings.options.NormKind == 0)
        buildSmoothnessRows(Params, n, w.smooth);
}

// Sets each r[k] to S Jt J S v[k] plus the regularisation weighted by factors[k], and the coupling
// and layered terms where they are switched on. The results are written before the regularisation
// reads the inputs again, so no output may share storage with an input.
void ResForwardInvers::normalProducts(const TSSEVector *const *v, TSSEVector *const *r, const double *factors,
                                      int count, const std::function<void()> &pump)
{
    ProductWork &w = *m_products;
    const int n = ParamCount;
    for (int k = 0; k < count; ++k)
        if (r[k]->count() != n)
            r[k]->SetLength(n);
    // Checks that the prepared work still fits the current parameters. If not, the product part is
    // left at zero instead of being read from arrays of the wrong size.
    bool sized = n > 0 && n == w.params && Data.ColumnScales.count() >= n && Data.JacColumns.size() >= at(n);
    for (int k = 0; k < count; ++k)
        sized = sized && v[k]->count() >= n;
    const bool flatSmoothing = Smoothness.Smoothing && sized && w.smooth.rows == n;
    const bool sparseTerms = Run.JointMode || Run.PictureMode || Settings.options.LayeredTerm;
    // The regularisation joins the passes when nothing else must be added before it.
    const bool regulariseInPasses = sized && w.length > 0 && !sparseTerms && (!Smoothness.Smoothing || flatSmoothing);
    const jacobian_kernel::Kernels &kernels = jacobian_kernel::chosenKernels();
    constexpr int lanes = jacobian_kernel::kSmoothLanes;

    // The smoothness rows read the vectors first .. first + batch - 1 interleaved.
    const auto interleave = [&](int first, int batch, int begin, int end) {
        // Element i of a lane lies at i * lanes + lane within its group. Lanes without a vector
        // are filled with zeros, so no values from an earlier pass remain in the last group.
        for (int g0 = 0; g0 < batch; g0 += lanes) {
            float *x = w.interleaved.data() + at(g0 / lanes) * at(n) * lanes;
            for (int lane = 0; lane < lanes; ++lane) {
                const float *from = g0 + lane < batch ? v[first + g0 + lane]->data() : nullptr;
                for (int i = begin; i < end; ++i)
                    x[at(i) * lanes + at(lane)] = from ? from[i] : 0.0f;
            }
        }
    };
    // The regularisation of those vectors over the rows [begin, end).
    const auto regularise = [&](int first, int batch, int begin, int end) {
        if (Smoothness.Smoothing) {
            for (int g0 = 0; g0 < batch; g0 += lanes) {
                float *y[lanes] = {};
                double f[lanes] = {};
                for (int lane = 0; lane < lanes && g0 + lane < batch; ++lane) {
                    y[lane] = r[first + g0 + lane]->data();
                    f[lane] = factors[first + g0 + lane];
                }
                kernels.smooth(w.smooth.data(), w.interleaved.data() + at(g0 / lanes) * at(n) * lanes, y, f, begin,
                               end);
            }
            return;
        }
        // Without smoothing the regularisation is plain damping: factors[k] times the vector
        // itself.
        for (int k = first; k < first + batch; ++k) {
            const int last = std::min(end, v[k]->count());
            float *y = r[k]->data();
            const float *x = v[k]->data();
            for (int i = begin; i < last; ++i)
                y[i] = static_cast<float>(y[i] + factors[k] * x[i]);
        }
    };
    if (flatSmoothing)
        w.interleaved.resize(at(n) * kMaxPassVectors);

    if (sized && w.length > 0) {
        const int parts = static_cast<int>(w.bounds.size()) - 1;
        // runShares hands out workers x perWorker items; those beyond the blocks have no work.
        const int perWorker = hasWorkers() ? (parts + PoolSize() - 1) / PoolSize() : parts;
        for (int first = 0; first < count; first += kMaxPassVectors) {
            // For example 40 vectors take three passes of 16, 16 and 8.
            const int batch = std::min(count - first, kMaxPassVectors);
            // Vector k and block part use entry k * parts + part. Allocation is for a full pass,
            // so a later, larger batch finds enough room.
            if (w.partial.size() < at(batch * parts) || w.partial[0].paddedLength() != w.length)
                w.partial.assign(at(kMaxPassVectors * parts), TSSEVector(w.length));
            // Pass 1: each share of J S v into its own partial sums.
            m_pool.runShares(
                perWorker,
                [&](int part, int, int) {
                    // With 32 blocks and a pool of 5, perWorker is 7 and 35 items are handed out;
                    // items 32 to 34 end here.
                    if (part >= parts)
                        return;
                    const int begin = w.bounds[at(part)], end = w.bounds[at(part + 1)];
                    const float *a[kMaxPassVectors];
                    float *sums[kMaxPassVectors];
                    const float *scales = Data.ColumnScales.data();
                    for (int k = 0; k < batch; ++k) {
                        const float *x = v[first + k]->data();
                        float *weights = w.weights.data() + at(k) * at(n);
                        // Scaling into a strip per vector leaves the input untouched, and the
                        // shares write disjoint ranges of each strip.
                        for (int i = begin; i < end; ++i)
                            weights[i] = x[i] * scales[i];
                        a[k] = weights + begin;
                        TSSEVector &sum = w.partial[at(k * parts + part)];
                        // The partial sums still hold the previous pass or product and have to be
                        // emptied before they accumulate.
                        sum.Clear();
                        sums[k] = sum.data();
                    }
                    kernels.accumulate(sums, a, batch, w.columns.data() + begin, end - begin, w.length);
                    // Interleaving here and smoothing in pass 2 means the whole vectors are in
                    // place by then, so a smoothness row may read parameters outside its own
                    // share.
                    if (regulariseInPasses && Smoothness.Smoothing)
                        interleave(first, batch, begin, end);
                },
                pump);
            // Folds all blocks into block 0, which pass 2 reads. The fixed order matters because
            // floating-point addition depends on it.
            for (int k = 0; k < batch; ++k)
                for (int part = 1; part < parts; ++part)
                    w.partial[at(k * parts)].Add(w.partial[at(k * parts + part)]);
            // Pass 2: S Jt of the summed vectors over the same shares.
            for (int k = 0; k < batch; ++k) {
                // The shares fill the first n elements, so the padding behind them is set to zero
                // here.
                float *y = r[first + k]->data();
                std::fill(y + n, y + r[first + k]->paddedLength(), 0.0f);
            }
            m_pool.runShares(
                perWorker,
                [&](int part, int, int) {
                    if (part >= parts)
                        return;
                    const int begin = w.bounds[at(part)], end = w.bounds[at(part + 1)];
                    const float *sums[kMaxPassVectors];
                    float *out[kMaxPassVectors];
                    for (int k = 0; k < batch; ++k) {
                        sums[k] = w.partial[at(k * parts)].data();
                        // Each share writes its own range of the results, so no locking is needed.
                        out[k] = r[first + k]->data() + begin;
                    }
                    kernels.dots(out, sums, batch, w.columns.data() + begin, Data.ColumnScales.data() + begin,
                                 end - begin, w.length);
                    if (regulariseInPasses)
                        regularise(first, batch, begin, end);
                },
                pump);
        }
    } else {
        for (int k = 0; k < count; ++k) {
            TSSEVector &y = *r[k];
            y.Clear();
            // The cleared vector stands as the product when the sizes do not fit.
            if (!sized)
                continue;
            // Columns of unequal length: one column at a time.
            if (m_serialSum.count() != Data.DataCount)
                m_serialSum.SetLength(Data.DataCount);
            m_serialSum.Clear();
            for (int i = 0; i < n; ++i)
                m_serialSum.AxpySSE(Data.JacColumns[at(i)], v[k]->GetValue(i) * Data.ColumnScales.GetValue(i));
            for (int i = 0; i < n; ++i)
                y.SetValue(i, Data.ColumnScales.GetValue(i) * Data.JacColumns[at(i)].Dot(m_serialSum));
        }
    }
    if (regulariseInPasses)
        return;

    // Reached when the regularisation was not done within the passes; each term adds to the
    // product already in y.
    for (int k = 0; k < count; ++k) {
        const TSSEVector &x = *v[k];
        TSSEVector &y = *r[k];
        if (Run.JointMode || Run.PictureMode)
            sparseNormalProduct(Coupling.CouplingColumns, x, y, Settings.options.CouplingWeight);
        if (Settings.options.LayeredTerm)
            LayeredMatVec(x, y, Settings.options.LayeredWeight);
        if (!Smoothness.Smoothing)
            regularise(k, 1, 0, n);
        else if (!flatSmoothing)
            SmoothnessMatVec(Params, x, y, factors[k]);
    }
    if (flatSmoothing)
        for (int first = 0; first < count; first += kMaxPassVectors) {
            const int batch = std::min(count - first, kMaxPassVectors);
            // Pass 1 did not interleave in this case, so the whole vectors are interleaved before
            // any row is smoothed.
            interleave(first, batch, 0, n);
            regularise(first, batch, 0, n);
        }
}

} // namespace kestrane
