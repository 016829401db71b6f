// Downwarding of the field of a buried cylinder: the smoothing, the two normings, the sections and
// the cells on meshes that do not match the stations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/sensitivity.h"
#include "numerics/progress.h"
#include "numerics/worker_pool.h"
#include "survey/mesh_model.h"
#include "transforms/downwarding.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

constexpr double kSourceX = 100.0;
constexpr double kSourceDepth = 25.0;

// Gravity stations every 4 m over 200 m at depth `depth` below the model top (0).
adata cylinderStations(double depth = 0.0)
{
    adata points;
    for (int i = 0; i <= 50; ++i) {
        obs p;
        p.position = 4.0 * i;
        p.gravheight = -depth;
        const double dx = p.position - kSourceX, dz = kSourceDepth - depth;
        p.grav = 100.0 * dz / (dx * dx + dz * dz);
        p.mag = kMissing;
        points.push_back(p);
    }
    return points;
}

MeshModel flatMesh(int xcount, int zcount, double zstep)
{
    MeshModel m;
    m.xnodes.clear();
    m.znodes.clear();
    for (int i = 0; i < xcount; ++i)
        m.xnodes.push_back(200.0 * i / (xcount - 1));
    for (int j = 0; j < zcount; ++j)
        m.znodes.push_back(zstep * j);
    m.reliefon = false;
    m.reliefmax = 0.0;
    return m;
}

struct StageLog final : Progress {
    std::vector<std::string> texts;
    void stage(std::string_view text) override { texts.emplace_back(text); }
};

TEST(Downwarding, Smooth7KeepsLinesAndShortTails)
{
    struct Case {
        const char *name;
        arofdoubleM in; // comes back unchanged
    };
    arofdoubleM line;
    for (int k = 0; k < 12; ++k)
        line.push_back(3.0 - 0.5 * k);
    arofdoubleM leading = {0.0, 0.0, 1, 2, 3, 4, 5, 6, 7, 8};
    const Case cases[] = {
        {"linear data, ends included", line},
        {"zeros before the first value stay", leading},
        {"six values after the zeros", {0.0, 0.0, 5, -1, 4, 2, 0, 3}},
        {"all zero", {0.0, 0.0, 0.0}},
    };
    for (const Case &c : cases) {
        arofdoubleM y = c.in;
        Smooth7(y);
        ASSERT_EQ(y.size(), c.in.size()) << c.name;
        for (std::size_t k = 0; k < y.size(); ++k)
            EXPECT_NEAR(y[k], c.in[k], 1e-12) << c.name << " at " << k;
    }
    // A spike is spread by the inner weights 7, 6, 3, 2 over 29.
    arofdoubleM spike(13, 1.0);
    spike[6] = 8.0;
    Smooth7(spike);
    EXPECT_NEAR(spike[6], 1 + 7.0 * 7 / 29, 1e-12);
    EXPECT_NEAR(spike[5], 1 + 7.0 * 6 / 29, 1e-12);
    EXPECT_NEAR(spike[3], 1 + 7.0 * 2 / 29, 1e-12);
}

TEST(Downwarding, StandardAndNormedAgreeWhereTheLevelMeetsTheStations)
{
    // Stations 0.1 m below the top, the first level at the top: the mean distance D is 0.
    const adata points = cylinderStations(0.1);
    const MeshModel mesh = flatMesh(51, 6, 10.0);
    const arofdoubleM standard = DownwardLevel(points, kGravity, mesh, 0, true);
    const arofdoubleM normed = DownwardLevel(points, kGravity, mesh, 0, false);
    ASSERT_EQ(standard.size(), points.size() + 40);
    EXPECT_EQ(standard, normed);
    // Deeper the normed values shrink against the standard ones.
    const arofdoubleM deepStandard = DownwardLevel(points, kGravity, mesh, 4, true);
    const arofdoubleM deepNormed = DownwardLevel(points, kGravity, mesh, 4, false);
    double s = 0, n = 0;
    for (std::size_t k = 0; k < deepStandard.size(); ++k) {
        s += std::fabs(deepStandard[k]);
        n += std::fabs(deepNormed[k]);
    }
    EXPECT_LT(n, s);
}

TEST(Downwarding, TheSectionPeaksOverTheSource)
{
    const adata points = cylinderStations();
    const MeshModel mesh = flatMesh(51, 8, 10.0);
    StageLog log;
    WorkerPool pool(3, 3);
    const DownwardSection section = DownwardContinuation(points, kGravity, mesh, true, &log, &pool);
    ASSERT_EQ(section.grid.size(), points.size());
    ASSERT_EQ(section.positions.size(), points.size());
    ASSERT_EQ(section.grid[0].size(), 8u);
    // Down to the source (levels at 10, 20 and 30 m) each level peaks over it; below it the
    // continuation breaks up.
    for (int l = 1; l <= 3; ++l) {
        std::size_t best = 0;
        for (std::size_t a = 0; a < section.grid.size(); ++a)
            if (section.grid[a][std::size_t(l)] > section.grid[best][std::size_t(l)])
                best = a;
        EXPECT_NEAR(section.positions[best], kSourceX, 8.0) << "level " << l;
    }
    // Over the source the intensity is largest at the levels next to its depth.
    const arofdoubleM &over = section.grid[25];
    ASSERT_EQ(section.positions[25], kSourceX);
    const auto strongest = std::max_element(over.begin(), over.end()) - over.begin();
    EXPECT_TRUE(strongest == 2 || strongest == 3) << strongest;
    // The last level's text is 7/8 of the way, never 100.
    ASSERT_FALSE(log.texts.empty());
    EXPECT_EQ(log.texts.back(), "Calculating gravity 87.5%");
    // The same levels without workers.
    const DownwardSection serial = DownwardContinuation(points, kGravity, mesh, true);
    EXPECT_EQ(serial.grid, section.grid);
}

TEST(Downwarding, CellsOnAMeshDenserThanTheStations)
{
    survey s;
    s.method = kGravity;
    s.lines.emplace_back();
    s.lines[0].linesettings = NewLineSettings();
    s.linepoints = cylinderStations();
    struct Case {
        const char *name;
        int xnodes;
    };
    const Case cases[] = {{"three X nodes per station", 3 * 51}, {"fewer X nodes", 20}};
    for (const Case &c : cases) {
        const MeshModel mesh = flatMesh(c.xnodes, 6, 10.0);
        const int columns = c.xnodes - 1, rows = 5;
        ForwardMatrix G;
        G.resize(columns * rows, int(s.linepoints.size()));
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j) {
                const double xc = (mesh.xnodes[std::size_t(i)] + mesh.xnodes[std::size_t(i + 1)]) / 2;
                const double zc = 10.0 * j + 5;
                auto row = G.row(i * rows + j);
                for (std::size_t t = 0; t < s.linepoints.size(); ++t) {
                    const double dx = s.linepoints[t].position - xc;
                    row[t] = zc / (dx * dx + zc * zc);
                }
            }
        const std::optional<ararofdoubleM> cells = DownwardingCells(s, mesh, G);
        ASSERT_TRUE(cells) << c.name;
        ASSERT_EQ(cells->size(), std::size_t(columns)) << c.name;
        for (const arofdoubleM &column : *cells) {
            ASSERT_EQ(column.size(), std::size_t(rows));
            for (double v : column)
                EXPECT_TRUE(std::isfinite(v)) << c.name;
        }
    }
}

TEST(Downwarding, TooFewStationsGiveNothing)
{
    adata points = cylinderStations();
    points.resize(5);
    const MeshModel mesh = flatMesh(11, 4, 10.0);
    EXPECT_TRUE(DownwardLevel(points, kGravity, mesh, 1, true).empty());
    EXPECT_TRUE(DownwardContinuation(points, kGravity, mesh, true).grid.empty());
}

}  // namespace KESTRANE_UNITY_ID
