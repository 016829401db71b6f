// "Create lines auto" on synthetic surveys whose rows are known.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "survey/auto_lines.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A small fixed generator, so that the survey is the same with every standard library.
struct Lcg {
    std::uint64_t state;
    double uniform() // [0, 1)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) * (1.0 / 9007199254740992.0);
    }
    double jitter(double amplitude) { return (2 * uniform() - 1) * amplitude; }
};

struct Synthetic {
    arofcomplexM stations;
    std::vector<int> row;       // 0..2 east-west rows from south to north, 3 the north-south row
    std::vector<int> duplicate; // the station a near-duplicate repeats, or -1
};

// Three east-west rows (y 1000, 1200, 1400; x 0 … 1000 every 25 m) and, east of them, one
// north-south row (x 1300; y 900 … 1500), with ±1 m jitter, shuffled; every seventh station is
// measured twice 0.2 m apart.
Synthetic makeSurvey(std::uint64_t seed)
{
    Lcg rng{seed};
    struct Raw {
        complexM p;
        int row;
    };
    std::vector<Raw> raw;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i <= 40; ++i)
            raw.push_back({{5000 + 25.0 * i + rng.jitter(1), 7000 + 1000 + 200.0 * r + rng.jitter(1)}, r});
    for (int i = 0; i <= 24; ++i)
        raw.push_back({{5000 + 1300 + rng.jitter(1), 7000 + 900 + 25.0 * i + rng.jitter(1)}, 3});
    for (std::size_t i = raw.size() - 1; i > 0; --i)
        std::swap(raw[i], raw[std::size_t(rng.uniform() * double(i + 1))]);
    Synthetic s;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        s.stations.push_back(raw[i].p);
        s.row.push_back(raw[i].row);
        s.duplicate.push_back(-1);
    }
    for (std::size_t i = 0; i < raw.size(); i += 7) {
        s.stations.push_back({raw[i].p.re + 0.12, raw[i].p.im - 0.16});
        s.row.push_back(raw[i].row);
        s.duplicate.push_back(int(i));
    }
    return s;
}

double dist2(complexM a, complexM b)
{
    return (a.re - b.re) * (a.re - b.re) + (a.im - b.im) * (a.im - b.im);
}

TEST(AutoLines, ThreeEastWestRowsAndOneNorthSouthRow)
{
    for (const std::uint64_t seed : {1ull, 2ull, 3ull}) {
        SCOPED_TRACE(seed);
        const Synthetic sv = makeSurvey(seed);
        const AutoLines found = FindAutoLines(sv.stations);
        ASSERT_EQ(found.groups.size(), 4u);
        ASSERT_EQ(found.polylines.size(), 4u);
        for (std::size_t line = 0; line < 4; ++line) {
            SCOPED_TRACE(line);
            const arofintM &g = found.groups[line];
            // East-west lines from south to north, then the north-south one; each holds exactly
            // its row.
            std::set<int> expected;
            for (std::size_t i = 0; i < sv.stations.size(); ++i)
                if (sv.row[i] == int(line))
                    expected.insert(int(i));
            EXPECT_EQ(std::set<int>(g.begin(), g.end()), expected);
            EXPECT_EQ(g.size(), expected.size());
            // Each duplicate right after its representative.
            for (std::size_t k = 0; k < g.size(); ++k) {
                const int rep = sv.duplicate[std::size_t(g[k])];
                if (rep >= 0) {
                    ASSERT_GT(k, 0u);
                    EXPECT_EQ(g[k - 1], rep);
                }
            }
            // Two vertices: the farthest pair of the group's stations, nearer to (0, 0) first.
            const arofcomplexM &pl = found.polylines[line];
            ASSERT_EQ(pl.size(), 2u);
            double farthest = 0;
            for (const int a : g)
                for (const int b : g)
                    if (sv.duplicate[std::size_t(a)] < 0 && sv.duplicate[std::size_t(b)] < 0)
                        farthest = std::max(farthest, dist2(sv.stations[std::size_t(a)],
                                                            sv.stations[std::size_t(b)]));
            EXPECT_DOUBLE_EQ(dist2(pl[0], pl[1]), farthest);
            for (const complexM v : pl)
                EXPECT_TRUE(std::any_of(g.begin(), g.end(), [&](int i) {
                    return sv.stations[std::size_t(i)] == v;
                }));
            EXPECT_LE(dist2(pl[0], {}), dist2(pl[1], {}));
        }
    }
}

TEST(AutoLines, CommandReplacesTheLinesAndNamesThem)
{
    const Synthetic sv = makeSurvey(5);
    LineLayout w;
    w.s.areal = true;
    for (const complexM p : sv.stations) {
        obs o;
        o.x = p.re;
        o.y = p.im;
        w.s.allpoints.push_back(o);
    }
    w.s.lines.resize(7);
    w.s.lines[0].name = "old";
    w.polylines.assign(7, arofcomplexM{{0, 0}, {1, 1}});
    CreateLinesAuto(w);
    ASSERT_EQ(w.s.lines.size(), 4u);
    ASSERT_EQ(w.polylines.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const tlinesd &l = w.s.lines[i];
        EXPECT_EQ(l.name, std::to_string(i + 1));
        EXPECT_EQ(l.polyline, w.polylines[i]);
        // The line is rebuilt from its stations in station order, positions beside them.
        EXPECT_TRUE(std::is_sorted(l.pointindex.begin(), l.pointindex.end()));
        ASSERT_EQ(l.linepositions.size(), l.pointindex.size());
        for (const int p : l.pointindex)
            EXPECT_EQ(sv.row[std::size_t(p)], int(i));
        // Positions run from about 0 at the first vertex to about the line length.
        const double length = std::sqrt(dist2(l.polyline[0], l.polyline[1]));
        for (const double pos : l.linepositions) {
            EXPECT_GT(pos, -1.0);
            EXPECT_LT(pos, length + 1.0);
        }
    }
    EXPECT_EQ(w.activeLineIndex, 3);
}

TEST(AutoLines, TooFewStationsMakeNoLine)
{
    for (const arofcomplexM &stations :
         {arofcomplexM{}, arofcomplexM{{0, 0}}, arofcomplexM{{0, 0}, {10, 0}},
          // Three stations of which one is a near-duplicate.
          arofcomplexM{{0, 0}, {10, 0}, {10.1, 0.1}}}) {
        const AutoLines found = FindAutoLines(stations);
        EXPECT_TRUE(found.groups.empty()) << stations.size();
        EXPECT_EQ(found.strategy, 1);
        for (const double score : found.scores)
            EXPECT_EQ(score, kAutoLineNoScore);
    }
    LineLayout w;
    w.s.lines.resize(2);
    w.polylines.resize(2);
    w.s.allpoints.resize(2);
    CreateLinesAuto(w);
    EXPECT_TRUE(w.s.lines.empty());
    EXPECT_TRUE(w.polylines.empty());
    // Three stations in a row are a line.
    EXPECT_EQ(FindAutoLines({{0, 0}, {10, 0}, {20, 0}}).groups.size(), 1u);
}

TEST(AutoLines, ChoiceOfStrategyOnTies)
{
    struct Case {
        double a, b, c;
        int chosen;
    };
    const Case cases[] = {
        {1, 1, 1, 1}, {2, 1, 1, 1}, {1, 2, 1, 2}, {1, 2, 2, 0},
        {3, 2, 1, 2}, {1, 1, 2, 1}, {1e30, 1e30, 1e30, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseLineSet(c.a, c.b, c.c), c.chosen) << c.a << " " << c.b << " " << c.c;
}

TEST(AutoLines, NeighbourSearchMatchesTheSearchOverAllPoints)
{
    // A lattice with many equal distances, a thin row, clusters and single far points.
    Lcg rng{11};
    arofcomplexM p;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 9; ++j)
            p.push_back({10.0 * i, 10.0 * j});
    for (int i = 0; i < 60; ++i)
        p.push_back({500 + 3.0 * i, 5 + rng.jitter(0.01)});
    for (int i = 0; i < 80; ++i)
        p.push_back({rng.uniform() * 2000 - 700, rng.uniform() * 40 - 300});
    p.push_back({1e5, 1e5});
    p.push_back({1e5, 1e5}); // an exact repeat
    p.push_back({-3e4, 20});
    const std::vector<Neighbours> fast = ThreeNearestNeighbours(p);
    ASSERT_EQ(fast.size(), p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        Neighbours slow{0, 0, 0};
        for (int s = 0; s < 3; ++s) {
            double best = 1e30;
            for (std::size_t j = 0; j < p.size(); ++j) {
                if (j == i || std::find(slow.begin(), slow.begin() + s, int(j)) != slow.begin() + s)
                    continue;
                const double d = dist2(p[i], p[j]);
                if (d < best) {
                    best = d;
                    slow[std::size_t(s)] = int(j);
                }
            }
        }
        EXPECT_EQ(fast[i], slow) << i;
    }
    // Fewer than four points: the slots without a candidate keep point 0.
    const std::vector<Neighbours> few = ThreeNearestNeighbours({{0, 0}, {5, 0}, {1, 0}});
    EXPECT_EQ(few[0], (Neighbours{2, 1, 0}));
    EXPECT_EQ(few[2], (Neighbours{0, 1, 0}));
}

TEST(AutoLines, SharedRoutines)
{
    EXPECT_NEAR(BendAngle({10, 0}, {0, 0}, {-10, 0}), 0, 1e-9);
    EXPECT_NEAR(BendAngle({10, 0}, {0, 0}, {10, 1}), std::atan(0.1) * 180 / M_PI, 1e-9);
    EXPECT_NEAR(BendAngle({10, 0}, {0, 0}, {0, 7}), 90, 1e-9);
    EXPECT_NEAR(BendAngle({10, 0}, {0, 0}, {-10, -10}), 45, 1e-9);
    GroupLine l{0, 2, 0.5, 0};
    EXPECT_NEAR(LineDistance({0, 7}, l), 5 / std::sqrt(1.25), 1e-12);
    l.orientation = 1;
    EXPECT_NEAR(LineDistance({7, 0}, l), 5 / std::sqrt(1.25), 1e-12);
    double md = 0;
    // All x equal: x as a function of y.
    const GroupLine vertical = FitLineSVD({{5, 0}, {5, 10}, {5, 30}}, md);
    EXPECT_EQ(vertical.orientation, 1);
    EXPECT_NEAR(vertical.b, 5, 1e-9);
    EXPECT_NEAR(vertical.c, 0, 1e-9);
    EXPECT_DOUBLE_EQ(md, 0.1); // at least 0.1
    // Wider in x than in y: y of x.
    const GroupLine sloped = FitLineSVD({{0, 1}, {2, 2}, {4, 4}, {6, 5}}, md);
    EXPECT_EQ(sloped.orientation, 0);
    EXPECT_NEAR(sloped.c, 0.7, 1e-9);
    EXPECT_NEAR(sloped.b, 0.9, 1e-9);
    // Steeper than 45 degrees: x of y, so that a north-south row is fitted along itself.
    const GroupLine steep = FitLineSVD({{0, 1}, {1, 2}, {2, 4}, {3, 5}}, md);
    EXPECT_EQ(steep.orientation, 1);
    EXPECT_NEAR(steep.c, 0.7, 1e-9);
    EXPECT_NEAR(steep.b, -0.6, 1e-9);
    EXPECT_GT(md, 0.1);
}

}  // namespace KESTRANE_UNITY_ID
