// The probability transformations on a small mesh whose sensitivities are those of 2D masses at
// the cell centres, with anomalies made by known models.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/sensitivity.h"
#include "numerics/progress.h"
#include "numerics/worker_pool.h"
#include "transforms/probability.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Checks the probability inversions, the anomaly they start from and the blending of borders
// against answers known beforehand. The inversion tests build one sensitivity matrix, multiply
// chosen cell values by it to get an anomaly, and pass both in a ProbabilityInput that holds the
// matrix by pointer. Most of them follow the passes through the onPass callback, which receives
// the pass number, the correlation q and the residual r. Cells are numbered column by column with
// depth running fastest, so the matrix, the known models and the expected values must all use
// column × kRows + row.
constexpr int kColumns = 20, kRows = 10, kData = 41;

ForwardMatrix massMatrix()
{
    ForwardMatrix G;
    G.resize(kColumns * kRows, kData);
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            // Cells are 10 wide and 10 high, and stations lie every 5 from 0 to 200. Cell 73
            // (column 7, row 3) has its centre at x 75, depth 35. The shallowest centre is at
            // depth 5, so the divisor below cannot be zero even at a station right above a cell.
            const double xc = 10.0 * i + 5, zc = 10.0 * j + 5;
            auto row = G.row(i * kRows + j);
            for (int t = 0; t < kData; ++t) {
                const double dx = 5.0 * t - xc;
                row[std::size_t(t)] = 100.0 * zc / (dx * dx + zc * zc);
            }
        }
    return G;
}

// Sums the matrix rows of the listed cells, each scaled by its value. Cells left out count as
// zero, and a cell listed twice adds up.
arofdoubleM responseOf(const ForwardMatrix &G, const std::vector<std::pair<int, double>> &cells)
{
    arofdoubleM d(kData, 0.0);
    for (auto [cell, value] : cells)
        for (int t = 0; t < kData; ++t)
            d[std::size_t(t)] += G(cell, t) * value;
    return d;
}

double norm(const arofdoubleM &v)
{
    double s = 0.0;
    for (double x : v)
        s += x * x;
    return std::sqrt(s);
}

struct StageLog final : Progress {
    std::vector<std::string> texts;
    // The text is copied into a string because a view need not outlive the call.
    void stage(std::string_view text) override { texts.emplace_back(text); }
};

constexpr int kDense = 7 * kRows + 3; // X cell 7, Z cell 3

TEST(Probability, OneDenseCellIsFoundAndTheResidualNeverGrows)
{
    const ForwardMatrix G = massMatrix();
    ProbabilityWindow window;
    for (int t = 0; t < kData; ++t) {
        window.x.push_back(5.0 * t);
        window.depth.push_back(0.0);
    }
    // Nodes are cell edges, so there is one more of them than cells in each direction.
    for (int i = 0; i <= kColumns; ++i)
        window.xnodes.push_back(10.0 * i);
    for (int j = 0; j <= kRows; ++j)
        window.znodes.push_back(10.0 * j);

    for (const bool windowed : {false, true}) {
        ProbabilityInput in;
        in.matrix = &G;
        in.anomaly = responseOf(G, {{kDense, 1.0}});
        in.columns = kColumns;
        in.rows = kRows;
        in.window = windowed ? &window : nullptr;
        // Starts at the norm of the data, so pass 0 is held to the same bound as the later ones.
        // The small factor in the check lets equal norms differ by rounding.
        double last = norm(in.anomaly);
        int passes = 0;
        in.onPass = [&](int pass, const arofdoubleM &q, const arofdoubleM &r) {
            if (pass == 0) {
                // The anomaly is exactly this cell's own matrix row, so its normalised correlation
                // with that row is 1.
                EXPECT_NEAR(q[kDense], 1.0, 1e-12) << windowed;
            }
            const double now = norm(r);
            EXPECT_LE(now, last * (1 + 1e-12)) << "pass " << pass << " windowed " << windowed;
            last = now;
            ++passes;
        };
        StageLog log;
        const ararofdoubleM M = ProbabilityInversion(in, false, &log);
        EXPECT_EQ(passes, kProbabilityPasses);
        EXPECT_LT(last, 0.2 * norm(in.anomaly)) << windowed;
        ASSERT_EQ(M.size(), std::size_t(kColumns));
        ASSERT_EQ(M[0].size(), std::size_t(kRows));
        ASSERT_EQ(log.texts.size(), std::size_t(kProbabilityPasses));
        // This literal depends on the number of passes: 2.9% is about one part in 35. A change of
        // kProbabilityPasses may need a new text here.
        EXPECT_EQ(log.texts.front(), "Transformation 2.9%");
        EXPECT_EQ(log.texts.back(), "Transformation 100%");
    }
}

TEST(Probability, CompactCubesTheCorrelationAndKeepsItsSign)
{
    const ForwardMatrix G = massMatrix();
    ProbabilityInput in;
    in.matrix = &G;
    // The second mass is negative so that correlations of both signs occur.
    in.anomaly = responseOf(G, {{kDense, 1.0}, {15 * kRows + 2, -1.5}});
    in.columns = kColumns;
    in.rows = kRows;
    arofdoubleM plain, compact;
    in.onPass = [&](int pass, const arofdoubleM &q, const arofdoubleM &) {
        // Only pass 0 is compared, since both runs then still correlate the same data. Later
        // residuals depend on the model each run has built.
        if (pass == 0)
            plain = q;
    };
    ProbabilityInversion(in, false);
    in.onPass = [&](int pass, const arofdoubleM &q, const arofdoubleM &) {
        if (pass == 0)
            compact = q;
    };
    ProbabilityInversion(in, true);
    bool negative = false, positive = false;
    for (std::size_t s = 0; s < plain.size(); ++s) {
        // An odd power keeps the sign: -0.5 becomes -0.125, where a square would give 0.25.
        EXPECT_DOUBLE_EQ(compact[s], plain[s] * plain[s] * plain[s]);
        negative = negative || plain[s] < 0;
        positive = positive || plain[s] > 0;
    }
    // Without both signs present the check of the sign would prove nothing.
    EXPECT_TRUE(negative && positive);
}

TEST(Probability, WorkersGiveTheSerialResult)
{
    const ForwardMatrix G = massMatrix();
    ProbabilityInput in;
    in.matrix = &G;
    in.anomaly = responseOf(G, {{kDense, 1.0}, {3 * kRows + 8, 0.5}});
    in.columns = kColumns;
    in.rows = kRows;
    in.infiniteBorders = true;
    WorkerPool pool(4, 4);
    // Compared with no tolerance, so sharing the work must not change even the rounding of a sum.
    EXPECT_EQ(ProbabilityInversion(in, false), ProbabilityInversion(in, false, nullptr, &pool));
    EXPECT_EQ(ProbabilityInversionLim(in, false, {}, -1, 2),
              ProbabilityInversionLim(in, false, {}, -1, 2, nullptr, &pool));
}

TEST(Probability, TheLimitBasedVersionStaysInsideItsLimits)
{
    const ForwardMatrix G = massMatrix();
    ProbabilityInput in;
    in.matrix = &G;
    // Far more mass than the limits allow in one cell.
    in.anomaly = responseOf(G, {{kDense, 20.0}});
    in.columns = kColumns;
    in.rows = kRows;
    ararofdoubleM start(kColumns, arofdoubleM(kRows, 0.0));
    // Both start values lie outside the limits, one on each side: 50 is cut to 3 and -50 to -0.5.
    start[0][0] = 50.0;
    start[19][9] = -50.0;
    const double lo = -0.5, hi = 3.0;
    // No norm is negative, so -1 makes the checks below fail if the callback is never called.
    double first = -1, last = -1;
    in.onPass = [&](int pass, const arofdoubleM &, const arofdoubleM &r) {
        if (pass == 0)
            first = norm(r);
        last = norm(r);
    };
    const ararofdoubleM p = ProbabilityInversionLim(in, false, start, lo, hi);
    for (const arofdoubleM &column : p)
        for (double v : column) {
            EXPECT_GE(v, lo);
            EXPECT_LE(v, hi);
        }
    // Pass 0 starts from the clamped model: its residual is that of the clamped start.
    arofdoubleM clampedResidual = in.anomaly;
    // Cells 0 and 199 are the two clamped ones. The other start values are 0, which lies within
    // the limits and adds nothing.
    for (int t = 0; t < kData; ++t)
        clampedResidual[std::size_t(t)] -= G(0, t) * hi + G(kColumns * kRows - 1, t) * lo;
    EXPECT_NEAR(first, norm(clampedResidual), 1e-9 * norm(clampedResidual));
    EXPECT_LT(last, first);
}

TEST(Probability, TheAnomalyLeavesTheLineLevelsOut)
{
    struct Case {
        const char *name;
        int method;
        double setting2, setting8, setting9;
        int settingsCount;
        double value, anomaly;
    };
    const Case cases[] = {
        {"incident field added", kMagnetics, 50000, kMissing, 1, kLineSettingsCount, 50100, 100},
        {"incident field not added", kMagnetics, 50000, kMissing, 0, kLineSettingsCount, 50100,
         50100},
        {"gravity level", kGravity, kMissing, 2.5, kMissing, kLineSettingsCount, 3.0, 0.5},
        {"short gravity settings", kGravity, kMissing, 2.5, kMissing, 8, 3.0, 3.0},
    };
    for (const Case &c : cases) {
        survey s;
        s.method = c.method;
        tlinesd line;
        line.linesettings = arofdoubleM(std::size_t(c.settingsCount), kMissing);
        line.linesettings[kSetFieldIntensity] = c.setting2;
        // The short case has 8 entries, indices 0 to 7, so these two writes would run past its
        // end. Its gravity value then stays 3.0, while the full settings give 3.0 - 2.5 = 0.5.
        if (c.settingsCount > kSetAddIncidentField) {
            line.linesettings[kSetGravityLevel] = c.setting8;
            line.linesettings[kSetAddIncidentField] = c.setting9;
        }
        s.lines.push_back(line);
        obs p;
        (c.method == kMagnetics ? p.mag : p.grav) = c.value;
        (c.method == kMagnetics ? p.grav : p.mag) = kMissing;
        s.linepoints = {p, p};
        // The second point has no reading of either kind and must be left out, hence the single
        // value expected below.
        s.linepoints[1].grav = s.linepoints[1].mag = kMissing;
        const arofdoubleM d = ProbabilityAnomaly(s);
        ASSERT_EQ(d.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(d[0], c.anomaly) << c.name;
    }
}

TEST(Probability, BordersAreBlendedWithTheirInnerNeighbours)
{
    ararofdoubleM q(4, arofdoubleM(3, 0.0));
    q[1][1] = 10.0;
    q[0][0] = 5.0;
    BlendBorders(q);
    EXPECT_DOUBLE_EQ(q[0][1], 9.0);  // left column from its right neighbour
    // The top corner blends sideways only; taking the inner cell diagonally below would give 9.5.
    EXPECT_DOUBLE_EQ(q[0][0], 0.5);  // 9 × 0 + 5, over 10
    EXPECT_DOUBLE_EQ(q[1][2], 9.0);  // bottom row from the cell above
    // The value must come from the inner cell itself: blending from the already blended bottom
    // cell, 9, would give 8.1.
    EXPECT_DOUBLE_EQ(q[0][2], 9.0);  // bottom corner from the inner cell diagonally above
    EXPECT_DOUBLE_EQ(q[1][1], 10.0); // inner cells stay
}

}  // namespace KESTRANE_UNITY_ID
