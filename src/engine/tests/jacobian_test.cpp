/*
 * Checks the quantities an inversion step is built from: data and parameter scales, weighted
 * Jacobian columns with their step and column scales, residuals and the gradient. Expected values
 * are worked out in the tests from random sensitivities and small surveys. The calls build on
 * state kept in the engine: mesh, then BuildBlocks, CalcScales, BuildJacobian, CalcResiduals and
 * CalcGradient. Tests that leave out a step set its fields by hand. Run.IterationNo steers
 * BuildJacobian: at 0 it builds and weights the columns, while at 1 the tests expect the gravity
 * columns unchanged.
 */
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

// The magnetic value is set to kMissing, so the point counts as a gravity datum only.
obs gravityStation(double value, double calc = 0.0, int comp = kCompGz, int rowkind = 0)
{
    obs p;
    p.grav = value;
    p.gravcalc = calc;
    p.gravcomp = comp;
    p.mag = kMissing;
    p.rowkind = rowkind;
    return p;
}

obs magneticStation(double value, double calc = 0.0, int comp = kCompT)
{
    obs p;
    p.grav = kMissing;
    p.mag = value;
    p.magcalc = calc;
    p.magcomp = comp;
    return p;
}

survey oneLine(std::vector<obs> points, arofdoubleM settings = NewLineSettings())
{
    survey s;
    s.lines.resize(1);
    s.lines[0].linesettings = std::move(settings);
    s.linepoints = std::move(points);
    return s;
}

// Rows are cells and columns are data. The values lie between 0.1 and 1, so sums over cells cannot
// cancel to zero, and the fixed seed repeats the same matrix in every run.
ForwardMatrix randomMatrix(int cells, int data, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.1, 1.0);
    ForwardMatrix m;
    m.resize(cells, data);
    for (int k = 0; k < cells; ++k)
        for (int j = 0; j < data; ++j)
            m.row(k)[at(j)] = u(gen);
    return m;
}

// Sensitivity energy and data norm of the scales, written out.
double sensitivityEnergy(const ForwardMatrix &m, const std::vector<int> &cells, int data)
{
    // The cells are summed before squaring, so this is the energy of the response to a unit change
    // in all listed cells together, not the sum of the single cells' energies.
    double E = 0.0;
    for (int j = 0; j < data; ++j) {
        double c = 0.0;
        for (const int k : cells)
            c += m(k, j);
        E += c * c;
    }
    return E;
}

TEST(Scales, DataAndParameterScalesOfTheActiveMethod)
{
    struct Case {
        const char *name;
        bool infinite;
        bool fixedCorner;
    } cases[] = {{"plain", false, false}, {"infinite borders", true, false}, {"fixed cell", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResForwardInvers e(1);
        setMesh(e, 4, 3);
        if (c.fixedCorner)
            e.Mesh.FixedCells[1][0] = true;
        e.BuildBlocks(true);
        arofdoubleM settings = NewLineSettings();
        settings[kSetGravityLevel] = 2.0;
        // Three gravity stations count (a gradient one is not levelled), a magnetic-only point
        // does not, and nothing after the first derivative row.
        survey s = oneLine({gravityStation(5.0), magneticStation(7.0), gravityStation(-1.0),
                            gravityStation(4.0, 0.0, kCompGrz), gravityStation(9.0, 0.0, kCompGz, kDerivativeRow),
                            gravityStation(100.0)},
                           settings);
        s.infinitenodes = c.infinite;
        // Five columns, one for each gravity point; the magnetic-only point takes none. The energy
        // below uses the first three, up to the derivative row.
        const ForwardMatrix m = randomMatrix(12, 5, 1);
        e.CalcScales(s, m);

        std::vector<int> cells;
        for (int col = 0; col < 4; ++col)
            for (int r = 0; r < 3; ++r) {
                // Infinite borders leave out the two outer columns and the bottom row, so only
                // cells 3, 4, 6 and 7 of the twelve remain.
                if (c.infinite && (col == 0 || col == 3 || r == 2))
                    continue;
                if (c.fixedCorner && col == 1 && r == 0)
                    continue;
                cells.push_back(col * 3 + r);
            }
        const double E = sensitivityEnergy(m, cells, 3);
        // The level of 2 comes off the Gz values only: 5 - 2 = 3 and -1 - 2 = -3, while the
        // gradient value 4 stays as it is. That makes D = 34.
        const double D = 3.0 * 3.0 + 3.0 * 3.0 + 4.0 * 4.0;
        EXPECT_DOUBLE_EQ(e.Data.ParamScales[0], std::sqrt(E) / (2.0 * std::sqrt(D)));
        // The data scale takes the mean square, D / 3, where the parameter scale above takes the
        // plain sum D.
        EXPECT_DOUBLE_EQ(e.Data.DataScales[0], 1.0 / (2.0 * std::sqrt(D / 3.0)));
        EXPECT_EQ(e.Data.PseudoLogA[0], 1.0);
    }
}

TEST(Scales, MagneticsIncidentFieldAndZeroData)
{
    ResForwardInvers e(1);
    setMesh(e, 2, 2);
    e.BuildBlocks(true);
    const ForwardMatrix m = randomMatrix(4, 2, 2);
    arofdoubleM settings = NewLineSettings();
    settings[kSetFieldIntensity] = 50000.0;
    settings[kSetAddIncidentField] = 1.0;
    survey s = oneLine({magneticStation(50010.0), magneticStation(-20.0, 0.0, kCompTx)}, settings);
    s.method = kMagnetics;
    e.CalcScales(s, m);
    // The incident field of 50000 is taken off the total-field value only, leaving 10, while the
    // Tx value stays at -20. The mean square is (100 + 400) / 2 = 250.
    EXPECT_DOUBLE_EQ(e.Data.DataScales[0], 1.0 / (2.0 * std::sqrt((100.0 + 400.0) / 2.0)));

    // Data that are all zero (after the level) give scales of 1, for the partner set too.
    e.Run.JointMode = true;
    e.Run.JointKind = 0;
    // Zeros are put in first so that the ones expected below must have been written by CalcScales.
    e.Data.ParamScales = {0.0, 0.0};
    e.CalcScales(oneLine({magneticStation(50000.0)}, settings), m);
    EXPECT_EQ(e.Data.DataScales, (std::array<double, 2>{1.0, 1.0}));
    EXPECT_EQ(e.Data.ParamScales, (std::array<double, 2>{1.0, 1.0}));
    EXPECT_EQ(e.Data.PseudoLogA, (std::array<double, 2>{1.0, 1.0}));
}

TEST(Scales, PartnerFieldInAJointRun)
{
    ResForwardInvers e(1);
    setMesh(e, 2, 2);
    e.BuildBlocks(true);
    e.Run.JointMode = true;
    e.Run.JointKind = 0;
    e.Run.PartnerMethod = kMagnetics;
    // One point carries both fields, so it counts for the active method and for the partner. The
    // partner's data are 12 and -5, giving 144 + 25; the last point has no magnetic value and adds
    // nothing.
    obs both = gravityStation(3.0);
    both.mag = 12.0;
    const survey s = oneLine({both, magneticStation(-5.0), gravityStation(4.0)});
    // The two matrices have different seeds, so taking the active one for the partner's scale
    // would give a different result.
    const ForwardMatrix active = randomMatrix(4, 2, 3);
    e.Coupling.PartnerMatrix = randomMatrix(4, 2, 4);
    e.CalcScales(s, active);
    const double E = sensitivityEnergy(e.Coupling.PartnerMatrix, {0, 1, 2, 3}, 2);
    const double D = 144.0 + 25.0;
    EXPECT_DOUBLE_EQ(e.Data.ParamScales[1], std::sqrt(E) / (2.0 * std::sqrt(D)));
    EXPECT_DOUBLE_EQ(e.Data.DataScales[1], 1.0 / (2.0 * std::sqrt(D / 2.0)));
}

// ---------------------------------------------------------------------------------------------

// 3 x 2 cells: row 0 merges columns 0 and 1 (block 0) and keeps column 2 (block 1); row 1 has
// three blocks (2, 3, 4). Four gravity data, weights 1, 2, 0.5, 1.
struct JacobianScene {
    ResForwardInvers e{1};
    survey s;
    ForwardMatrix m;
    std::vector<std::vector<int>> cellsOf; // sensitivity rows (cells) of each block
};

// Fills the scene through a reference because ASSERT_EQ can only be used in a function that
// returns void.
void jacobianScene(JacobianScene &j)
{
    ResForwardInvers &e = j.e;
    setMesh(e, 3, 2, 10.0, 10.0, 0.2);
    // The first number is how many neighbouring columns are merged. A width of 2 over three
    // columns gives one pair and a single cell left over, and a width of 1 gives three blocks,
    // five in total.
    e.Blocks.CellsGrouping = {{2, 0}, {1, 1}};
    e.BuildBlocks(true);
    ASSERT_EQ(e.ParamCount, 5);
    j.cellsOf = {{0, 2}, {4}, {1}, {3}, {5}}; // cell = column x 2 + row
    j.m = randomMatrix(6, 4, 5);
    j.s = oneLine({gravityStation(1.0, 0.5), gravityStation(2.0, 2.5, kCompGrz), gravityStation(-1.0, 0.0),
                   gravityStation(0.5, 0.25, kCompGz, kDerivativeRow)});
    e.Data.DataCount = 4;
    e.Data.DataWeights.SetLength(4);
    const float w[] = {1.0f, 2.0f, 0.5f, 1.0f};
    for (int k = 0; k < 4; ++k)
        e.Data.DataWeights.SetValue(k, w[k]);
    e.Run.PseudoLogNorm = true;
    // This setting goes with a depth exponent of 1, the one depthScale below has built in. Another
    // value here would need another formula there.
    e.Settings.options.ResolutionPower = 3;
    e.CalcScales(j.s, j.m);
    e.Run.IterationNo = 0;
}

double depthScale(const ResForwardInvers &e, int rMin, int rMax)
{
    // The depth weight uses the middle of the block as a fraction of the deepest node. For row 1
    // of two 10 m rows that is 15 / 20, so the argument is 0.762 x 0.75 = 0.5715 and the result
    // about 0.81. The argument stays below 0.762 inside the mesh, where atanh is finite.
    const double zLast = e.Mesh.ZNodes.back();
    return std::sqrt(std::atanh(0.762 * (e.Mesh.ZNodes[at(rMin)] + e.Mesh.ZNodes[at(rMax + 1)]) / 2.0 / zLast));
}

TEST(Jacobian, ColumnsSumTheBlocksCellsAndCarryTheWeights)
{
    JacobianScene j;
    jacobianScene(j);
    ResForwardInvers &e = j.e;
    e.BuildJacobian(j.s, j.m);
    ASSERT_EQ(e.Data.JacColumns.size(), 5u);
    const double w[] = {1.0, 2.0, 0.5, 1.0};
    for (int b = 0; b < 5; ++b) {
        double energy = 0.0;
        for (int k = 0; k < 4; ++k) {
            double sum = 0.0;
            for (const int cell : j.cellsOf[at(b)])
                sum += j.m(cell, k);
            // The energy is taken from the sums before the data weights are applied, while the
            // stored column includes them.
            energy += sum * sum;
            EXPECT_NEAR(e.Data.JacColumns[at(b)].GetValue(k), sum * w[k], 1e-6) << b << ", " << k;
        }
        const int row = b < 2 ? 0 : 1;
        const double scale = depthScale(e, row, row) * std::pow(energy, -1.0 / 3.0);
        EXPECT_NEAR(e.Data.StepScales[at(b)], scale, 1e-6 * scale) << b;
        // The block's first cell stands for the whole block when its value is read; x is the
        // column and y the row.
        const IntPoint first = e.Blocks.BlockCells[at(b)][0];
        const double expected = e.ParamDerivative(0, e.Mesh.CellValues[at(first.x)][at(first.y)]) * e.Data.StepScales[at(b)];
        EXPECT_NEAR(e.Data.ColumnScales.GetValue(b), expected, 1e-6 * expected) << b;
    }

    // Later calls leave the columns as they are (no second weighting) and follow the model in
    // the column scales.
    const TSSEVector column = e.Data.JacColumns[2];
    // From here the call counts as a later iteration, so the stored columns must survive it
    // unchanged.
    e.Run.IterationNo = 1;
    // Column 0, row 1 is cell 1, the only cell of block 2, so that block's column scale has to
    // follow the new value.
    e.Mesh.CellValues[0][1] = 0.9;
    e.BuildJacobian(j.s, j.m);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(e.Data.JacColumns[2].GetValue(k), column.GetValue(k));
    EXPECT_NEAR(e.Data.ColumnScales.GetValue(2), e.ParamDerivative(0, 0.9) * e.Data.StepScales[2], 1e-6);
}

TEST(Jacobian, DepthWeightingAndEmptyColumns)
{
    struct Case {
        int power;
        double exponent;
    } cases[] = {{0, 0.0}, {1, 0.5}, {2, 0.8}, {3, 1.0}, {4, 1.2}};
    // Each power maps to an exponent on the depth weight, and power 0 switches the weighting off.
    for (const Case &c : cases) {
        JacobianScene j;
        jacobianScene(j);
        ResForwardInvers &e = j.e;
        e.Settings.options.ResolutionPower = c.power;
        // Block 4's only cell (5) has no sensitivity: its depth scale stands alone.
        for (int k = 0; k < 4; ++k)
            j.m.row(5)[at(k)] = 0.0;
        e.BuildJacobian(j.s, j.m);
        // Block 4 lies in row 1, with its middle at 15 m of 20 m. With zero energy the factor
        // energy^(-1/3) would be infinite, so the expected step scale is the root of the depth
        // weight alone.
        const double w = c.power == 0 ? 1.0 : std::pow(std::atanh(0.762 * 15.0 / 20.0), c.exponent);
        EXPECT_NEAR(e.Data.StepScales[4], std::sqrt(w), 1e-12) << c.power;
    }
}

TEST(Jacobian, LevelColumn)
{
    JacobianScene j;
    jacobianScene(j);
    ResForwardInvers &e = j.e;
    // The level is one more parameter after the five blocks, at index 5. ParamCount includes it,
    // BlockParamCount does not.
    e.ParamCount = 6;
    e.Run.BlockParamCount = 5;
    e.Run.LevelInverted = true;
    e.Run.LevelDataset = 1;
    e.BuildJacobian(j.s, j.m);
    // Gz rows take the level (times their weights); the gradient and the derivative row do not.
    const float expected[] = {1.0f, 0.0f, 0.5f, 0.0f};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(e.Data.JacColumns[5].GetValue(k), expected[k]) << k;
    // The level column gets neither depth weighting nor a model derivative, so both of its scales
    // are 1.
    EXPECT_EQ(e.Data.ColumnScales.GetValue(5), 1.0f);
    EXPECT_EQ(e.Data.StepScales[5], 1.0);
}

TEST(Jacobian, JointBalanceRescalesTheMagneticSet)
{
    // Each method takes a turn as the active one, because the magnetic set is the one rescaled
    // whether its parameters come first or second.
    for (const int method : {kGravity, kMagnetics}) {
        SCOPED_TRACE(method);
        ResForwardInvers e(1);
        setMesh(e, 2, 2, 10.0, 10.0, 0.1);
        e.BuildBlocks(true);
        const int nb = e.ParamCount;
        // Two stations of each method; the partner's rows follow the active ones.
        obs a = gravityStation(1.0), b = gravityStation(2.0);
        a.mag = 30.0;
        b.mag = -10.0;
        survey s = oneLine({a, b});
        s.method = method;
        const ForwardMatrix active = randomMatrix(4, 2, 7);
        e.Coupling.PartnerMatrix = randomMatrix(4, 2, 8);
        for (int k = 0; k < 4; ++k)
            for (int d = 0; d < 2; ++d)
                e.Coupling.PartnerMatrix.row(k)[at(d)] *= 100.0;
        e.Coupling.PartnerModel = e.Mesh.CellValues;
        e.Run.PseudoLogNorm = false;
        e.Run.JointMode = true;
        e.Run.JointKind = 0;
        // Flipping the lowest bit turns one method into the other, which relies on their two codes
        // differing in that bit alone.
        e.Run.PartnerMethod = method ^ 1;
        e.Run.PartnerOffset = nb;
        e.Run.FirstDataCount = 2;
        e.Data.DataCount = 4;
        e.Data.DataWeights.SetLength(4);
        for (int k = 0; k < 4; ++k)
            e.Data.DataWeights.SetValue(k, 1.0f);
        e.CalcScales(s, active);
        // Doubled only after CalcScales has run: the active parameters take indices 0 to nb - 1
        // and the partner's follow from nb.
        e.ParamCount = 2 * nb;
        e.Run.IterationNo = 0;
        e.BuildJacobian(s, active);

        // The scales before the balance, and the balance factor, written out.
        std::vector<double> scale(at(2 * nb)), g(at(2 * nb));
        for (int i = 0; i < 2 * nb; ++i) {
            double energy = 0.0;
            // All data weights are 1 in this test, so the energy of the stored columns equals the
            // unweighted one.
            for (int k = 0; k < 4; ++k)
                energy += static_cast<double>(e.Data.JacColumns[at(i)].GetValue(k)) * e.Data.JacColumns[at(i)].GetValue(k);
            const int d = i < nb ? 0 : 1;
            // Multiplying by the squared ratio of data scale to parameter scale puts the energies
            // of both methods in comparable units.
            g[at(i)] = std::pow(e.Data.DataScales[at(d)] / e.Data.ParamScales[at(d)], 2) * energy;
            const int row = e.Blocks.BlockCells[at(i % nb)][0].y;
            scale[at(i)] = depthScale(e, row, row) * std::pow(energy, -1.0 / 3.0);
        }
        // Geometric mean of the squared step scale times the scaled energy over one set of nb
        // parameters, taken through logarithms.
        const auto geometric = [&](int from) {
            double sum = 0.0;
            for (int b = 0; b < nb; ++b)
                sum += std::log(scale[at(from + b)] * scale[at(from + b)] * g[at(from + b)]);
            return std::exp(sum / nb);
        };
        const double ga = geometric(0), gb = geometric(nb);
        for (int i = 0; i < 2 * nb; ++i) {
            double expected = scale[at(i)];
            // The fourth root closes half the gap on a logarithmic scale. With ga = 16 and gb = 1
            // the factor is 2, the squared scales grow by 4, and gb becomes 4, the geometric mean
            // of the two.
            if (method == kGravity && i >= nb)
                expected *= std::pow(ga / gb, 0.25);
            if (method == kMagnetics && i < nb)
                expected *= std::pow(gb / ga, 0.25);
            EXPECT_NEAR(e.Data.StepScales[at(i)], expected, 1e-5 * expected) << i;
        }
        // Equal means would make the factor 1, and the test could not tell a balanced run from an
        // unbalanced one.
        EXPECT_NE(ga, gb);
    }
}

TEST(Jacobian, SeismicRowsFollowTheModellerAtEveryCall)
{
    // Stands in for the travel-time modeller. Its first derivative grows with the number of calls,
    // so columns left over from an earlier call can be told from fresh ones.
    class Modeller : public FirstArrivalModeller
    {
    public:
        int calls = 0;
        void CalcJacobian() override
        {
            ++calls;
            Jacobian.assign(static_cast<std::size_t>(BlockCount), arofdoubleM{0.5 * calls, -1.0});
        }
    };
    ResForwardInvers e(1);
    setMesh(e, 2, 1, 10.0, 10.0, 0.1);
    e.BuildBlocks(true);
    const int nb = e.ParamCount;
    auto owned = std::make_unique<Modeller>();
    // Ownership moves to the engine below. This raw pointer stays usable only while the engine
    // keeps the modeller.
    Modeller *modeller = owned.get();
    e.Coupling.SeismicModeller = std::move(owned);
    modeller->BlockCount = nb;
    e.Run.JointMode = true;
    e.Run.JointKind = 1;
    // Data row 0 is the gravity value; rows 1 and 2 are the two travel times, with weights 2 and
    // 0.
    e.Run.FirstDataCount = 1;
    e.Data.DataCount = 3;
    e.Data.DataWeights.SetLength(3);
    e.Data.DataWeights.SetValue(0, 1.0f);
    e.Data.DataWeights.SetValue(1, 2.0f);
    e.Data.DataWeights.SetValue(2, 0.0f);
    e.Data.ParamScales = {1.0, 1.0};
    e.Data.DataScales = {1.0, 1.0};
    e.Data.PseudoLogA = {1.0, 1.0};
    e.ParamCount = 2 * nb;
    const survey s = oneLine({gravityStation(1.0)});
    const ForwardMatrix m = randomMatrix(2, 1, 9);
    e.Run.IterationNo = 0;
    e.BuildJacobian(s, m);
    // First call: weighted with the rest.
    EXPECT_FLOAT_EQ(e.Data.JacColumns[at(nb)].GetValue(1), 1.0f);
    EXPECT_FLOAT_EQ(e.Data.JacColumns[at(nb)].GetValue(2), 0.0f);
    EXPECT_EQ(e.Data.StepScales[at(nb)], 1.0);
    // The partner's column scale is the slowness itself (the default profile's top row: 1/0.2).
    EXPECT_NEAR(e.Data.ColumnScales.GetValue(nb), 5.0, 1e-5);
    e.Run.IterationNo = 1;
    e.BuildJacobian(s, m);
    EXPECT_EQ(modeller->calls, 2);
    // On the second call the modeller gives 0.5 x 2 = 1.0 and -1.0, and both are expected without
    // the weights. Row 2 shows it: with its weight of 0 it would be zero again.
    EXPECT_FLOAT_EQ(e.Data.JacColumns[at(nb)].GetValue(1), 1.0f);
    EXPECT_FLOAT_EQ(e.Data.JacColumns[at(nb)].GetValue(2), -1.0f);
}

TEST(Jacobian, ResidualsAndGradient)
{
    JacobianScene j;
    jacobianScene(j);
    ResForwardInvers &e = j.e;
    e.BuildJacobian(j.s, j.m);
    e.CalcResiduals(j.s);
    ASSERT_EQ(e.Data.Residuals.size(), 4u);
    const double w[] = {1.0, 2.0, 0.5, 1.0};
    for (int k = 0; k < 4; ++k) {
        const obs &p = j.s.linepoints[at(k)];
        // Observed and computed values are each put through the data scaling before the difference
        // is taken, and the weight is applied last.
        const double r = (e.DataScale(0, p.grav) - e.DataScale(0, p.gravcalc)) * w[k];
        EXPECT_DOUBLE_EQ(e.Data.Residuals[at(k)], r);
        EXPECT_FLOAT_EQ(e.Data.ResidualVector.GetValue(k), static_cast<float>(r));
    }
    e.ParamCount = 5;
    e.CalcGradient();
    ASSERT_EQ(e.Data.GradientVector.count(), 5);
    ASSERT_EQ(e.Data.StepRHS.count(), 5);
    for (int i = 0; i < 5; ++i) {
        // The gradient is the product of the transposed Jacobian and the residuals, with each
        // entry multiplied by its column scale. The data weights enter twice, through the column
        // and through the residual.
        double dot = 0.0;
        for (int k = 0; k < 4; ++k)
            dot += static_cast<double>(e.Data.JacColumns[at(i)].GetValue(k)) * e.Data.Residuals[at(k)];
        const double expected = e.Data.ColumnScales.GetValue(i) * dot;
        EXPECT_NEAR(e.Data.GradientVector.GetValue(i), expected, 1e-5 * std::max(1.0, std::fabs(expected)));
        // CalcGradient also has to leave the right-hand side of the step at full length and filled
        // with zeros.
        EXPECT_EQ(e.Data.StepRHS.GetValue(i), 0.0f);
    }
}

TEST(Jacobian, SeismicResiduals)
{
    ResForwardInvers e(1);
    auto modeller = std::make_unique<FirstArrivalModeller>();
    modeller->Asource.resize(1);
    // The second receiver has kMissing in the place where the first has its observed time of 4.0,
    // and its weight below is 0.
    modeller->Asource[0].receivers = {{0, 1.0, 2.0, 4.0, 0.5}, {1, 1.0, 3.0, kMissing, 1.0}};
    e.Coupling.SeismicModeller = std::move(modeller);
    e.Run.JointMode = true;
    e.Run.JointKind = 1;
    e.Run.FirstDataCount = 1;
    e.Data.DataScales = {1.0, 1.0};
    e.Data.DataCount = 3;
    e.Data.DataWeights.SetLength(3);
    e.Data.DataWeights.SetValue(0, 1.0f);
    e.Data.DataWeights.SetValue(1, 3.0f);
    e.Data.DataWeights.SetValue(2, 0.0f); // no observed time
    e.CalcResiduals(oneLine({gravityStation(2.0, 1.0)}));
    EXPECT_DOUBLE_EQ(e.Data.Residuals[0], 1.0);
    // Travel times are compared by their logarithms. The common divisor 0.5 cancels, leaving log(4
    // / 2) x 3, about 2.08.
    EXPECT_DOUBLE_EQ(e.Data.Residuals[1], (std::log(4.0 / 0.5) - std::log(2.0 / 0.5)) * 3.0);
    // The missing time must give exactly zero, so the placeholder value does not reach the
    // residual.
    EXPECT_EQ(e.Data.Residuals[2], 0.0);
}

}  // namespace KESTRANE_UNITY_ID
