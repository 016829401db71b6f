// Random edit sequences on a layered model, as the polygon chart's tools issue them: every edit
// either keeps the model valid or leaves it byte-identical.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <sstream>

#include "polygon_test_util.h"

using namespace kestrane;
using namespace kestrane::polytest;

namespace KESTRANE_UNITY_ID {

// The order must match kOpNames, and kOpCount must stay last because it sizes the name table and
// the tallies and bounds the random draw. A new operation also needs a case in Editor::apply;
// without one it falls to the default, is refused each time and fails the success count at the end
// of the test.
enum Op {
    kAddPolygon,
    kAddSubPolygon,
    kDivide,
    kInsert,
    kJoin,
    kDeleteNode,
    kDeleteSub,
    kUncoupleNode,
    kUncoupleSub,
    kMoveNode,
    kOpCount
};
const char *const kOpNames[kOpCount] = {"AddPolygonFromPoints", "AddSubPolygonByLine",
                                        "DividePolygon",        "InsertNodeOnEdge",
                                        "JoinNodes",            "DeleteNode",
                                        "DeleteSubPolygon",     "UncoupleNode",
                                        "UncoupleSubPolygon",   "move node + CheckGroupGeometry"};

constexpr double kWidth = 100, kDepth = 60;

// Draws the arguments of each edit from its own generator. The seed is the sequence number, so
// with the same standard library a failing sequence can be replayed by its number alone.
class Editor {
public:
    explicit Editor(unsigned seed) : m_rng(seed) {}

    // One random edit; returns whether the model changed, and has reported any broken rule.
    bool step(Model &m, Op op)
    {
        const std::string before = modelBytes(m);
        const bool changed = apply(m, op);
        // Only a refusal is compared with the snapshot; a model that did change is checked by the
        // caller through checkInvariants.
        if (!changed) {
            EXPECT_EQ(modelBytes(m), before) << kOpNames[op] << " failed but changed the model";
        }
        return changed;
    }

private:
    std::mt19937 m_rng;
    const AffinePixelConversion m_px; // 1 px = 1 m
    const PolygonDefaults m_defaults;

    double uniform(double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(m_rng); }
    // Gives 0 to n - 1, so n must be at least 1. Callers rule out empty lists first.
    int pick(int n) { return std::uniform_int_distribution<>(0, n - 1)(m_rng); }
    // The limits are strict, so a point exactly on the frame's border counts as outside.
    bool inBox(complexM p) const { return p.re > 0 && p.re < kWidth && p.im > 0 && p.im < kDepth; }

    // The result holds the group in x and the sub-polygon in y. Without the frame there may be
    // nothing left to pick, and the caller must then test for a negative x before using it as an
    // index.
    IntPoint pickSub(const Model &m, bool withFrame)
    {
        points all;
        for (int g = 0; g < static_cast<int>(m.polys.size()); ++g)
            for (int s = 0; s < static_cast<int>(m.polys[g].size()); ++s)
                if (withFrame || !isFramePolygon(g, s))
                    all.push_back({g, s});
        return all.empty() ? IntPoint{-1, -1} : all[pick(static_cast<int>(all.size()))];
    }

    // The chart accepts drawn points one by one; a line it refuses never reaches the kernel.
    bool drawable(const Model &m, const arofcomplexM &pts, bool closed, int from)
    {
        // Tries each prefix from the given length on, as if the points arrived one at a time. A
        // new polygon starts at 1; a line starts at 2 because its first point is an existing node.
        // Four points of a closed ring give the prefixes 1, 2, 3 and 4 and then the closing check,
        // five calls in all.
        for (std::size_t n = from; n <= pts.size(); ++n)
            if (!CheckNewPolylinePoint(arofcomplexM(pts.begin(), pts.begin() + n), m.polys, m.nodes,
                                       false))
                return false;
        return !closed || CheckNewPolylinePoint(pts, m.polys, m.nodes, true);
    }

    // Returns true exactly when the model is meant to have changed. A case that gives up early
    // must do so before it touches the model, or undo what it did, because step compares the bytes
    // after each false.
    bool apply(Model &m, Op op)
    {
        switch (op) {
        case kAddPolygon: {
            const int n = 3 + pick(3);
            // About one draw in twenty hands over just two points and bypasses drawable, so the
            // kernel itself has to answer for too short a ring.
            if (pick(20) == 0)
                return AddPolygonFromPoints({{10, 30}, {20, 30}}, m.polys, m.nodes, m_defaults);
            const complexM c{uniform(5, kWidth - 5), uniform(5, kDepth - 5)};
            const double r = uniform(1, 6);
            arofdoubleM angles(n);
            for (double &a : angles)
                a = uniform(0, 6.283185307179586);
            // Sorted angles take the points round the circle in order, so the ring does not cross
            // itself. The circle may still leave the frame: a centre at x = 5 with radius 6 can
            // give x = -1, which the box test below turns away.
            std::sort(angles.begin(), angles.end());
            arofcomplexM pts;
            for (double a : angles)
                pts.push_back({c.re + r * std::cos(a), c.im + r * std::sin(a)});
            if (!std::all_of(pts.begin(), pts.end(), [&](complexM p) { return inBox(p); })
                || !drawable(m, pts, true, 1))
                return false;
            return AddPolygonFromPoints(pts, m.polys, m.nodes, m_defaults);
        }
        case kAddSubPolygon: {
            const int g = pick(static_cast<int>(m.polys.size()));
            // Candidates for the ends of the line are nodes of class 0 or 1. Class 2 marks a node
            // the group surrounds, such as the centre of four squares, and no line along the
            // outside can start there.
            arofintM boundary;
            for (int s = 0; s < static_cast<int>(m.polys[g].size()); ++s)
                for (int k = 0; k <= edgeRangeLast(m.polys, g, s); ++k)
                    if (m.nodes[m.polys[g][s].nodes[k]].topoclass < 2)
                        IndexOfOrAppend(boundary, m.polys[g][s].nodes[k]);
            if (boundary.size() < 2)
                return false;
            // Both ends are drawn independently and may be the same node; the line then returns to
            // its start.
            const int a = boundary[pick(static_cast<int>(boundary.size()))];
            const int b = boundary[pick(static_cast<int>(boundary.size()))];
            const complexM pa{m.nodes[a].x, m.nodes[a].z}, pb{m.nodes[b].x, m.nodes[b].z};
            arofcomplexM pts{pa};
            const int inner = 1 + pick(2);
            for (int i = 1; i <= inner; ++i) {
                // Spaces the inner points evenly before the random shift: one point sits at t =
                // 1/2, two sit at 1/3 and 2/3. Each then moves by up to 8 in either coordinate.
                const double t = double(i) / (inner + 1);
                pts.push_back({pa.re + t * (pb.re - pa.re) + uniform(-8, 8),
                               pa.im + t * (pb.im - pa.im) + uniform(-8, 8)});
            }
            pts.push_back(pb);
            // The two ends are left out of the box test because they are existing nodes and may
            // lie on the frame's border, which inBox rejects.
            if (!std::all_of(pts.begin() + 1, pts.end() - 1, [&](complexM p) { return inBox(p); })
                || !drawable(m, pts, false, 2))
                return false;
            // When one side of the line is refused, the other side (the reverse flag).
            if (AddSubPolygonByLine(a, b, g, false, m.nodes, m.polys, pts, m_defaults))
                return true;
            // If the second call succeeds, step never compares the bytes left by the first
            // refusal, so the model is checked here, between the two calls.
            EXPECT_EQ(checkInvariants(m), "");
            return AddSubPolygonByLine(a, b, g, true, m.nodes, m.polys, pts, m_defaults);
        }
        case kDivide: {
            const IntPoint gs = pickSub(m, false);
            if (gs.x < 0)
                return false;
            const arofintM &l = m.polys[gs.x][gs.y].nodes;
            // The node numbers are copied out here, since l refers to a list that DividePolygon
            // may change.
            const int a = l[pick(static_cast<int>(l.size()))],
                      b = l[pick(static_cast<int>(l.size()))];
            int id = 0;
            const auto r = DividePolygon(a, b, gs.x, m.polys, m.nodes, id);
            // Two outcomes are kept apart: an error in r fails the test, while a false inside it
            // is an ordinary refusal.
            EXPECT_TRUE(r.has_value());
            return r && *r;
        }
        case kInsert: {
            const IntPoint gs = pickSub(m, true);
            const arofintM &l = m.polys[gs.x][gs.y].nodes;
            const int c = edgeRangeLast(m.polys, gs.x, gs.y);
            // Edge k runs from l[k] to the next node, and the last edge closes back to l[0]. With
            // c = 3 there are four edges, and k = 3 gives l[3] to l[0]. For the frame, c stops at
            // the forward part of its list, so no edge is drawn from the way back.
            const int k = pick(c + 1);
            const int a = l[k], b = k < c ? l[k + 1] : l[0];
            const tnode &na = m.nodes[a], &nb = m.nodes[b];
            complexM p{na.x + 0.5 * (nb.x - na.x), na.z + 0.5 * (nb.z - na.z)};
            if (pick(10) == 0)
                p = {na.x + 5e-5, na.z}; // too close to an end: refused
            else {
                // Keeps away from the ends but usually lands beside the edge. For an edge from (0,
                // 0) to (100, 0), t = 0.25 gives x between 24.7 and 25.3 and z between -0.3 and
                // 0.3.
                const double t = uniform(0.1, 0.9);
                p = {na.x + t * (nb.x - na.x) + uniform(-0.3, 0.3),
                     na.z + t * (nb.z - na.z) + uniform(-0.3, 0.3)};
            }
            return InsertNodeOnEdge(a, b, gs.x, p, m.polys, m.nodes, 1, 1, m_px);
        }
        case kJoin: {
            // Nodes that lie on one another (left by uncoupling); the dragged node is free.
            std::vector<std::pair<int, int>> pairs;
            // Pairs are ordered, and only the dragged node a must be free; b may belong to the
            // frame. The coordinates are compared exactly, so nodes that merely lie close together
            // do not qualify.
            for (int a = 0; a < static_cast<int>(m.nodes.size()); ++a)
                for (int b = 0; b < static_cast<int>(m.nodes.size()); ++b)
                    if (a != b && m.nodes[a].x == m.nodes[b].x && m.nodes[a].z == m.nodes[b].z
                        && m.nodes[a].frameclass == 0
                        && !listHolds(m.polys[0][0].nodes, a))
                        pairs.emplace_back(a, b);
            int a = pick(static_cast<int>(m.nodes.size())), b = a; // a = b is refused
            if (!pairs.empty() && pick(8) != 0)
                std::tie(a, b) = pairs[pick(static_cast<int>(pairs.size()))];
            int ga = -1, gb = -1;
            FindGroupOfNode(a, m.polys, m.nodes, ga);
            FindGroupOfNode(b, m.polys, m.nodes, gb);
            return JoinNodes(a, b, ga, gb, m.polys, m.nodes);
        }
        case kDeleteNode: {
            // Drawn from all nodes, the frame's corners included, so that DeleteNode decides for
            // itself what can go.
            const int n = pick(static_cast<int>(m.nodes.size()));
            int g = -1;
            FindGroupOfNode(n, m.polys, m.nodes, g);
            return DeleteNode(n, g, m.polys, m.nodes);
        }
        case kDeleteSub: {
            // One draw in fifteen aims at the frame on purpose. The test of gs.x keeps the {-1,
            // -1} of an empty pick away from the kernel, which takes the sub-polygon first and the
            // group second.
            const IntPoint gs = pick(15) == 0 ? IntPoint{0, 0} : pickSub(m, false);
            return gs.x >= 0 && DeleteSubPolygon(gs.y, gs.x, m.polys, m.nodes);
        }
        case kUncoupleNode: {
            const int n = pick(static_cast<int>(m.nodes.size()));
            int g = -1;
            FindGroupOfNode(n, m.polys, m.nodes, g);
            return UncoupleNode(n, g, m.polys, m.nodes);
        }
        case kUncoupleSub: {
            const IntPoint gs = pick(15) == 0 ? IntPoint{0, 0} : pickSub(m, false);
            return gs.x >= 0 && UncoupleSubPolygon(gs.y, gs.x, m.polys, m.nodes);
        }
        case kMoveNode: {
            // A drag: the chart moves the node, asks CheckGroupGeometry and restores on refusal.
            const int n = pick(static_cast<int>(m.nodes.size()));
            if (m.nodes[n].frameclass != 0 || listHolds(m.polys[0][0].nodes, n))
                return false;
            // The whole node is kept and put back, not shifted back: adding and then subtracting
            // an offset can leave a rounding difference, and step would report that as a changed
            // model.
            const tnode kept = m.nodes[n];
            m.nodes[n].x += uniform(-4, 4);
            m.nodes[n].z += uniform(-4, 4);
            int g = -1;
            FindGroupOfNode(n, m.polys, m.nodes, g);
            if (inBox({m.nodes[n].x, m.nodes[n].z})
                && CheckGroupGeometry({n}, g, m.polys, false, 0, m.nodes))
                return true;
            m.nodes[n] = kept;
            return false;
        }
        default:
            return false;
        }
    }

    static bool listHolds(const arofintM &l, int k)
    {
        return std::find(l.begin(), l.end(), k) != l.end();
    }
};

// Serves the failure message only; the assertion that streams it does not evaluate it while the
// model is valid.
std::string describe(const Model &m)
{
    std::ostringstream o;
    for (int k = 0; k < static_cast<int>(m.nodes.size()); ++k)
        o << "node " << k << " (" << m.nodes[k].x << ", " << m.nodes[k].z << ") class "
          << m.nodes[k].topoclass << " frame " << m.nodes[k].frameclass << "\n";
    for (int g = 0; g < static_cast<int>(m.polys.size()); ++g)
        for (int s = 0; s < static_cast<int>(m.polys[g].size()); ++s) {
            o << "group " << g << " sub " << s << ":";
            for (int k : m.polys[g][s].nodes)
                o << " " << k;
            o << "\n";
        }
    return o.str();
}

TEST(PolygonEditProperty, RandomEditSequencesKeepTheModelValid)
{
    const Model start = layeredModel();
    // Checked first, so that a fault in the starting model is not blamed on the first edit.
    ASSERT_EQ(checkInvariants(start), "");
    std::array<int, kOpCount> succeeded{}, refused{};
    for (unsigned seq = 0; seq < 1000; ++seq) {
        Editor editor(seq);
        // Each sequence restarts from the same model, so its history of at most 12 edits is enough
        // to explain a failure.
        Model m = start;
        std::string history;
        // The operations come from a second generator with another seed. The order of operations
        // therefore does not shift when an edit draws more or fewer random numbers for its
        // arguments.
        std::mt19937 opRng(seq * 7919u + 1u);
        for (int step = 0; step < 12; ++step) {
            const Op op = static_cast<Op>(std::uniform_int_distribution<>(0, kOpCount - 1)(opRng));
            const bool changed = editor.step(m, op);
            // Counts any step that returned false as refused, whether the kernel or a check in
            // apply turned it down.
            ++(changed ? succeeded : refused)[op];
            history += std::string(kOpNames[op]) + (changed ? " done\n" : " refused\n");
            const std::string broken = checkInvariants(m);
            ASSERT_EQ(broken, "") << "sequence " << seq << ", step " << step << ": " << kOpNames[op]
                                  << "\n" << history << describe(m);
            // The EXPECT checks inside step do not stop the test by themselves. Ending it here
            // names the step that failed and keeps later edits from running on a damaged model.
            if (testing::Test::HasFailure())
                FAIL() << "sequence " << seq << ", step " << step << ": " << kOpNames[op];
        }
    }
    // Each kind of edit both happened and was refused at least once: the sequences exercise
    // the paths that change the model as well as the refusals.
    for (int op = 0; op < kOpCount; ++op) {
        // With 12000 steps over ten operations, each is drawn about 1200 times, so a zero here
        // points to an edit that hardly ever works or is never refused, not to bad luck.
        EXPECT_GT(succeeded[op], 0) << kOpNames[op];
        EXPECT_GT(refused[op], 0) << kOpNames[op];
    }
}

}  // namespace KESTRANE_UNITY_ID
