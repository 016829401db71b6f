#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "engine/res_forward_invers.h"
#include "numerics/color_values.h"
#include "numerics/interpolation.h"
#include "test_mesh.h"

using namespace kestrane;
using kestrane::fixture::setMesh;

namespace KESTRANE_UNITY_ID {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The link of block `owner` to `other` with the given direction; fails the test when missing.
const NeighbourLink *findLink(const ResForwardInvers &e, int owner, int other, int direction)
{
    for (const NeighbourLink &l : e.Smoothness.NeighbourLinks[at(owner)])
        if (l.other == other && l.direction == direction)
            return &l;
    return nullptr;
}

arofdoubleM randomVector(int n, unsigned seed, double lo = -1.0, double hi = 1.0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    arofdoubleM v(at(n));
    for (double &x : v)
        x = u(gen);
    return v;
}

TSSEVector toVector(const arofdoubleM &v)
{
    TSSEVector s(static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i)
        s.SetValue(static_cast<int>(i), static_cast<float>(v[i]));
    return s;
}

// A 5 x 4 mesh of single-cell blocks with a few merged and fixed cells, smoothness links built.
// In a joint run the parameter vector holds the partner's set after the blocks.
struct SmoothScene {
    int nb = 0;
};

SmoothScene buildScene(ResForwardInvers &e, bool joint, int normKind, bool diagonal)
{
    setMesh(e, 5, 4);
    e.Blocks.CellsGrouping = {{1, 0}, {2, 1}, {1, 2}, {1, 3}};
    e.Mesh.FixedCells[4][3] = true;
    e.BuildBlocks(true);
    const int nb = e.ParamCount;
    e.Settings.options.NormKind = normKind;
    e.Settings.switches.Diagonalfilter1 = diagonal;
    e.Settings.FlatnessRatio = 0.5;
    e.Settings.alfa = 0.5;
    e.Blocks.BorderBlock.assign(at(nb), false);
    e.Blocks.BorderBlock[0] = true;
    e.BuildSmoothness();
    e.Run.NormEpsilon = 0.01;
    e.Run.PseudoLogNorm = true;
    if (joint) {
        e.Run.JointMode = true;
        e.Run.PartnerOffset = nb;
        e.ParamCount = 2 * nb;
    }
    e.Smoothness.Reference = randomVector(e.ParamCount, 7);
    e.Data.StepScales = randomVector(e.ParamCount, 8, 0.5, 2.0);
    return {nb};
}

double halfNorm(const ResForwardInvers &e, const arofdoubleM &m)
{
    const SmoothnessValue v = e.SmoothnessNorm(m);
    return 0.5 * (v.M + v.P);
}

TEST(Smoothness, LinkWeightsFollowFlatnessDepthAndBorders)
{
    // A 3 x 3 mesh of 10 m cells; the middle block (4) has its upper neighbour 1 and its left
    // neighbour 3. Its depth factor is 1 + alfa x 15 / 30.
    struct Case {
        const char *name;
        double flatness, alfa;
        bool borderNeighbours; // blocks 1 and 3 are border blocks, block 4 is not
        double up, left;
    } cases[] = {
        {"F = 1, no depth growth", 1.0, 0.0, false, 1.0, 1.0},
        {"F = 0.25", 0.25, 0.0, false, 0.5, 2.0},
        {"depth growth", 1.0, 0.5, false, 1.25, 1.25},
        {"border against interior", 1.0, 0.0, true, 4.0, 4.0},
        {"everything", 0.25, 0.5, true, 0.5 * 1.25 * 4, 2.0 * 1.25 * 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResForwardInvers e(1);
        setMesh(e, 3, 3);
        e.BuildBlocks(true);
        e.Settings.FlatnessRatio = c.flatness;
        e.Settings.alfa = c.alfa;
        e.Blocks.BorderBlock.assign(9, false);
        if (c.borderNeighbours)
            e.Blocks.BorderBlock[1] = e.Blocks.BorderBlock[3] = true;
        e.BuildSmoothness();
        const NeighbourLink *up = findLink(e, 4, 1, 1);
        const NeighbourLink *left = findLink(e, 4, 3, 2);
        ASSERT_TRUE(up && left);
        EXPECT_DOUBLE_EQ(up->w, c.up);
        EXPECT_DOUBLE_EQ(left->w, c.left);
        // The reverse links carry the same weights.
        EXPECT_DOUBLE_EQ(findLink(e, 1, 4, 1)->w, c.up);
        EXPECT_DOUBLE_EQ(findLink(e, 3, 4, 2)->w, c.left);
    }
}

TEST(Smoothness, DeepBlocksWeighUpToHalfAgainAtDefaultAlfa)
{
    // One column of 100 rows of 1 m: the bottom block's middle lies at 99.5 of 100 m.
    ResForwardInvers e(1);
    setMesh(e, 1, 100, 10.0, 1.0);
    e.BuildBlocks(true);
    e.Settings.FlatnessRatio = 1.0;
    e.Blocks.BorderBlock.assign(100, false);
    e.BuildSmoothness();
    EXPECT_DOUBLE_EQ(findLink(e, 99, 98, 1)->w, 1.0 + 0.5 * 99.5 / 100.0);
    EXPECT_DOUBLE_EQ(findLink(e, 1, 0, 1)->w, 1.0 + 0.5 * 1.5 / 100.0);
}

TEST(Smoothness, PartialContactSplitsTheEdge)
{
    // Row 0 merges three columns (blocks 0: columns 0-2, 1: column 3), row 1 merges four (block
    // 2): block 2 touches block 0 along 3 of its 4 columns and block 1 along 1.
    ResForwardInvers e(1);
    setMesh(e, 4, 2);
    e.Blocks.CellsGrouping = {{3, 0}, {4, 1}};
    e.Settings.alfa = 0.0;
    e.Settings.FlatnessRatio = 1.0;
    e.BuildBlocks(true);
    ASSERT_EQ(e.ParamCount, 3);
    e.Blocks.BorderBlock.assign(3, false);
    e.BuildSmoothness();
    ASSERT_EQ(e.Smoothness.NeighbourLinks[2].size(), 2u);
    EXPECT_DOUBLE_EQ(findLink(e, 2, 0, 1)->w, 0.75);
    EXPECT_DOUBLE_EQ(findLink(e, 2, 1, 1)->w, 0.25);
    EXPECT_DOUBLE_EQ(findLink(e, 0, 2, 1)->w, 0.75);
    EXPECT_DOUBLE_EQ(findLink(e, 1, 2, 1)->w, 0.25);
    // Block 1's left neighbour is block 0, along its one row.
    EXPECT_DOUBLE_EQ(findLink(e, 1, 0, 2)->w, 1.0);
}

TEST(Smoothness, DirectionsOfReverseAndDiagonalLinks)
{
    struct Case {
        int normKind;
        bool diagonal;
        std::vector<int> directions; // of the middle block of a 3 x 3 mesh, sorted
    } cases[] = {
        {0, false, {1, 1, 2, 2}},
        {1, true, {1, 1, 2, 2, 3, 3, 4, 4}},
        {2, false, {1, 2, 3, 4}},
        {2, true, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        ResForwardInvers e(1);
        setMesh(e, 3, 3);
        e.BuildBlocks(true);
        e.Settings.FlatnessRatio = 1.0;
        e.Settings.options.NormKind = c.normKind;
        e.Settings.switches.Diagonalfilter1 = c.diagonal;
        e.Blocks.BorderBlock.assign(9, false);
        e.BuildSmoothness();
        std::vector<int> d;
        for (const NeighbourLink &l : e.Smoothness.NeighbourLinks[4])
            d.push_back(l.direction);
        std::sort(d.begin(), d.end());
        EXPECT_EQ(d, c.directions) << "norm " << c.normKind << " diagonal " << c.diagonal;
        if (c.diagonal) {
            EXPECT_DOUBLE_EQ(findLink(e, 4, 0, 3)->w, 0.25 * (1 + 0.5 * 15 / 30));
        }
    }
}

TEST(Smoothness, PictureModeTakesTheLinkWeightsFromThePicture)
{
    // 4 x 3 blocks of 6 x 10 m under a 24 x 30 pixel picture with a vertical edge between block
    // columns 1 and 2: the links across the edge get the strongest contrast's 0.001.
    ResForwardInvers e(1);
    setMesh(e, 4, 3, 6.0, 10.0);
    e.BuildBlocks(true);
    e.Blocks.BorderBlock.assign(12, false);
    e.Run.PictureMode = true;
    SectionPicture &p = e.Picture.Image;
    p.width = 24;
    p.height = 30;
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 24; ++c) {
            const int g = c < 12 ? 0 : 255;
            p.pixels.push_back(static_cast<std::uint32_t>(rgbColor(g, g, g)));
        }
    e.Picture.Corner1 = {24.0, 0.0}; // corners in any order
    e.Picture.Corner2 = {0.0, 30.0};
    e.Settings.switches.Diagonalfilter1 = true; // no diagonal links in picture mode
    e.BuildSmoothness();
    ASSERT_TRUE(e.Run.PictureMode);
    EXPECT_NEAR(findLink(e, 6, 5, 2)->w, 0.001, 1e-9); // row 1, across the edge
    EXPECT_DOUBLE_EQ(findLink(e, 5, 4, 2)->w, 10.0);
    EXPECT_DOUBLE_EQ(findLink(e, 5, 1, 1)->w, 10.0);
    for (const auto &links : e.Smoothness.NeighbourLinks)
        for (const NeighbourLink &l : links)
            EXPECT_LE(l.direction, 2);

    // Without a picture the run goes on without picture mode.
    ResForwardInvers plain(1);
    setMesh(plain, 4, 3, 6.0, 10.0);
    plain.BuildBlocks(true);
    plain.Run.PictureMode = true;
    plain.Settings.FlatnessRatio = 1.0;
    plain.BuildSmoothness();
    EXPECT_FALSE(plain.Run.PictureMode);
    EXPECT_DOUBLE_EQ(findLink(plain, 6, 5, 2)->w, 1.0 + 0.5 * 15 / 30);
}

TEST(Smoothness, SmoothWeightByStyle)
{
    ResForwardInvers e(1);
    e.Run.PseudoLogNorm = true;
    e.Settings.es = std::sqrt(0.1); // a focusing threshold es² / 10 of 0.01
    struct Case {
        int style;
        double x, y, expected;
    } cases[] = {
        {0, 0.0, 5.0, 1.0},
        {2, 1.0, -3.0, 1.0},
        {1, 0.0, 1.0, std::numbers::pi / 4},
        {1, 2.0, 2.0, 1.0},
        {1, 0.0, 1e6, 0.001}, // floor
        {4, 0.0, 0.1, 0.5},
        {4, 3.0, 3.0, 1.0},
        {4, 0.0, 100.0, 0.001},
    };
    for (const Case &c : cases) {
        e.Settings.InversionStyle = c.style;
        EXPECT_DOUBLE_EQ(e.SmoothWeight(c.x, c.y), c.expected) << "style " << c.style << " " << c.x << ", " << c.y;
    }
    // Without the pseudo-log norm the pair is compared on the pseudo-logarithmic scale.
    e.Run.PseudoLogNorm = false;
    e.Data.PseudoLogA = {1.0, 1.0};
    e.Settings.InversionStyle = 4;
    const double d = PseudoLog(1.0, 9.0) - PseudoLog(1.0, -9.0);
    EXPECT_DOUBLE_EQ(e.SmoothWeight(-9.0, 9.0), std::max(0.001, 0.01 / (0.01 + d * d)));
    // A zero threshold gives 0/0 for equal values: the floor, not NaN.
    e.Settings.es = 0.0;
    EXPECT_EQ(e.SmoothWeight(2.0, 2.0), 0.001);
}

TEST(Smoothness, GradientIsHalfTheNormsGradientForSquaredNorms)
{
    // Style 0 (plain weights), no robust weights: the L2 and L0 gradients are exactly half the
    // gradient of the term, partner rows and seismic blocks without rays included.
    struct Case {
        const char *name;
        int normKind;
        bool diagonal;
        int jointKind; // -1 none, 0 potential field, 1 seismic with uncovered blocks
    } cases[] = {
        {"L2", 1, false, -1},
        {"L2 diagonal", 1, true, -1},
        {"L0 diagonal", 2, true, -1},
        {"L2 joint", 1, false, 0},
        {"L0 seismic", 2, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResForwardInvers e(1);
        const SmoothScene scene = buildScene(e, c.jointKind >= 0, c.normKind, c.diagonal);
        e.Run.JointKind = c.jointKind;
        if (c.jointKind == 1) {
            e.Coupling.SeismicModeller = std::make_unique<FirstArrivalModeller>();
            e.Coupling.SeismicModeller->BlockCrossed.assign(at(scene.nb), true);
            e.Coupling.SeismicModeller->BlockCrossed[2] = e.Coupling.SeismicModeller->BlockCrossed[7] = false;
        }
        const arofdoubleM m = randomVector(e.ParamCount, 11);
        arofdoubleM g;
        e.SmoothnessGradient(m, g);
        ASSERT_EQ(g.size(), m.size());
        const double delta = 1e-6;
        for (std::size_t k = 0; k < m.size(); ++k) {
            arofdoubleM plus = m, minus = m;
            plus[k] += delta;
            minus[k] -= delta;
            const double numeric = (halfNorm(e, plus) - halfNorm(e, minus)) / (2 * delta);
            EXPECT_NEAR(g[k], numeric, 1e-7 * std::max(1.0, std::fabs(numeric))) << "parameter " << k;
        }
        if (c.jointKind >= 0) {
            EXPECT_GT(e.SmoothnessNorm(m).P, 0.0);
        }
    }
}

TEST(Smoothness, OperatorAppliedToTheModelGivesTheGradient)
{
    // Style 0 and the operator's own scaling: SmoothnessMatVec(m, (m - m0) / S) = gradient, for
    // the L1 form (whose "norm" sums |e| and is not this operator's energy) as for L2 and L0.
    for (const int normKind : {0, 1, 2}) {
        SCOPED_TRACE(normKind);
        ResForwardInvers e(1);
        buildScene(e, true, normKind, true);
        e.Run.JointKind = 0;
        const arofdoubleM m = randomVector(e.ParamCount, 21);
        arofdoubleM g;
        e.SmoothnessGradient(m, g);
        arofdoubleM v(m.size());
        for (std::size_t k = 0; k < m.size(); ++k)
            v[k] = (m[k] - e.Smoothness.Reference[k]) / e.Data.StepScales[k];
        TSSEVector r(e.ParamCount);
        e.SmoothnessMatVec(m, toVector(v), r, 1.0);
        for (int k = 0; k < e.ParamCount; ++k)
            EXPECT_NEAR(r.GetValue(k), g[at(k)], 1e-5 * std::max(1.0, std::fabs(g[at(k)]))) << k;
    }
}

TEST(Smoothness, OperatorIsSymmetricPositiveSemidefinite)
{
    for (const int normKind : {0, 1, 2}) {
        SCOPED_TRACE(normKind);
        ResForwardInvers e(1);
        buildScene(e, false, normKind, true);
        e.Data.StepScales.assign(at(e.ParamCount), 1.0);
        const arofdoubleM m = randomVector(e.ParamCount, 31);
        arofdoubleM g;
        e.SmoothnessGradient(m, g);
        const int n = e.ParamCount;
        std::vector<arofdoubleM> A(at(n), arofdoubleM(at(n)));
        double largest = 0.0;
        for (int j = 0; j < n; ++j) {
            TSSEVector unit(n), column(n);
            unit.SetValue(j, 1.0f);
            e.SmoothnessMatVec(m, unit, column, 1.0);
            for (int i = 0; i < n; ++i) {
                A[at(i)][at(j)] = column.GetValue(i);
                largest = std::max(largest, std::fabs(A[at(i)][at(j)]));
            }
        }
        ASSERT_GT(largest, 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j)
                EXPECT_NEAR(A[at(i)][at(j)], A[at(j)][at(i)], 1e-6 * largest) << i << ", " << j;
        // Cholesky of A + a tiny shift succeeds only when A has no negative eigenvalue.
        const double shift = 1e-6 * largest;
        for (int k = 0; k < n; ++k) {
            A[at(k)][at(k)] += shift;
            for (int p = 0; p < k; ++p)
                A[at(k)][at(k)] -= A[at(k)][at(p)] * A[at(k)][at(p)];
            ASSERT_GT(A[at(k)][at(k)], 0.0) << "pivot " << k;
            A[at(k)][at(k)] = std::sqrt(A[at(k)][at(k)]);
            for (int i = k + 1; i < n; ++i) {
                for (int p = 0; p < k; ++p)
                    A[at(i)][at(k)] -= A[at(i)][at(p)] * A[at(k)][at(p)];
                A[at(i)][at(k)] /= A[at(k)][at(k)];
            }
        }
    }
}

TEST(Smoothness, L1NormSumsTheAbsoluteRowValues)
{
    // Two blocks side by side, one link each way of weight 1: e_0 = (1 + eps)(u0) - u1.
    ResForwardInvers e(1);
    kestrane::fixture::setLinkedMesh(e, 2, 1);
    e.Run.NormEpsilon = 0.5;
    e.Smoothness.Reference = {0.0, 1.0};
    const arofdoubleM m = {2.0, 0.0};
    // u = (2, -1): e0 = 1.5 x 2 + 1 = 4, e1 = 1.5 x (-1) - 2 = -3.5.
    EXPECT_DOUBLE_EQ(e.SmoothnessNorm(m).M, 7.5);
    e.Settings.options.NormKind = 1; // directions 1 and 2 (b = 2): only direction 2 has links
    // e = (1 + 0.25) u_i - u_j: 2.5 + 1 = 3.5 and -1.25 - 2 = -3.25.
    EXPECT_DOUBLE_EQ(e.SmoothnessNorm(m).M, 3.5 * 3.5 + 3.25 * 3.25);
}

TEST(Smoothness, RobustWeightsHaveMeanOne)
{
    ResForwardInvers e(1);
    buildScene(e, true, 1, false);
    e.Run.JointKind = 0;
    const arofdoubleM m = randomVector(e.ParamCount, 41);
    e.CalcRobustWeights(m);
    const auto &rw = e.Smoothness.RobustWeights;
    ASSERT_EQ(rw.size(), 9u);
    const int nb = e.Run.PartnerOffset;
    for (int d = 0; d < 9; ++d) {
        double blocks = 0.0, partner = 0.0;
        for (int i = 0; i < nb; ++i) {
            blocks += rw[at(d)][at(i)];
            partner += rw[at(d)][at(nb + i)];
        }
        EXPECT_NEAR(blocks / nb, 1.0, 1e-12) << d;
        EXPECT_NEAR(partner / nb, 1.0, 1e-12) << d;
    }
    // A larger local difference gets a smaller weight.
    const auto rough = [&](int i) {
        double s = 0.0, c = 0.0;
        for (const NeighbourLink &l : e.Smoothness.NeighbourLinks[at(i)])
            if (l.direction == 1) {
                s += l.w;
                c += l.w * m[at(l.other)];
            }
        return std::fabs(s * m[at(i)] - c);
    };
    int lo = 0, hi = 0;
    for (int i = 0; i < nb; ++i) {
        if (rough(i) < rough(lo))
            lo = i;
        if (rough(i) > rough(hi))
            hi = i;
    }
    EXPECT_GT(rw[1][at(lo)], rw[1][at(hi)]);

    // A constant model has nothing to weigh: every weight is 1.
    e.CalcRobustWeights(arofdoubleM(at(e.ParamCount), 0.3));
    for (int i = 0; i < nb; ++i)
        EXPECT_DOUBLE_EQ(e.Smoothness.RobustWeights[0][at(i)], 1.0);
}

TEST(Smoothness, RobustWeightsEnterTheTerm)
{
    ResForwardInvers e(1);
    buildScene(e, false, 0, false);
    const arofdoubleM m = randomVector(e.ParamCount, 51);
    const double plain = e.SmoothnessNorm(m).M;
    e.CalcRobustWeights(m);
    e.Smoothness.RobustActive = true;
    const double robust = e.SmoothnessNorm(m).M;
    EXPECT_NE(plain, robust);
    e.Smoothness.RobustWeights[0].assign(at(e.ParamCount), 1.0);
    EXPECT_DOUBLE_EQ(e.SmoothnessNorm(m).M, plain);
}

TEST(Smoothness, ReferenceModel)
{
    ResForwardInvers e(1);
    setMesh(e, 3, 1);
    e.BuildBlocks(true);
    e.Data.ParamScales = {2.0, 1.0};
    e.Data.PseudoLogA = {1.0, 1.0};
    e.Run.PseudoLogNorm = false;
    e.Params = {1.0, 2.0, 100.0};
    e.PrevParams = {5.0, 6.0, 7.0};
    e.Smoothness.Reference = {9.0, 9.0, 9.0};
    e.ParamCount = 3;

    e.Settings.switches = {};
    e.Settings.switches.Median1 = true;
    EXPECT_EQ(e.ReferenceModel(), (arofdoubleM{2.0, 2.0, 2.0})); // robust mean of 1, 2, 100
    e.Settings.switches.Median1 = false;
    e.Settings.switches.Previous1 = true;
    EXPECT_EQ(e.ReferenceModel(), e.PrevParams);
    e.Settings.switches.Previous1 = false;
    e.Settings.switches.N01 = true;
    EXPECT_EQ(e.ReferenceModel(), (arofdoubleM{0.0, 0.0, 0.0}));
    e.Settings.switches.N01 = false;
    EXPECT_EQ(e.ReferenceModel(), e.Smoothness.Reference);

    // Joint: the partner's half gets its own robust mean.
    e.Run.JointMode = true;
    e.Run.JointKind = 0;
    e.ParamCount = 6;
    e.Params = {1.0, 2.0, 100.0, -1.0, -1.0, -1.0};
    e.Settings.switches.Median1 = true;
    EXPECT_EQ(e.ReferenceModel(), (arofdoubleM{2.0, 2.0, 2.0, -1.0, -1.0, -1.0}));
}

}  // namespace KESTRANE_UNITY_ID
