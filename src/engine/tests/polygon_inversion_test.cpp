/*
 * Tests the polygon inversion by computing the field of a known model, taking it as the observed
 * data, disturbing the model and checking what the inversion makes of it. Model builds the
 * polygons, stations and observe build the line, and Rig supplies the pool, solver and progress
 * that a run needs. Some tests go through InvertPolygons as a whole; others drive a
 * PolygonInversion by hand, where prepare has to come before the Jacobian, the system or a step
 * check. The step solver is also tested alone on random systems. Expected numbers rest on a box
 * 200 wide and 60 deep whose frame occupies group 0 and nodes 0 to 3.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/misfit.h"
#include "engine/polygon_field.h"
#include "engine/polygon_inversion.h"
#include "forward_test_util.h"
#include "numerics/dense_solvers.h"
#include "numerics/ldlt.h"
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_geometry.h"
#include "survey/polygon/polygon_topology.h"
#include "numerics/worker_pool.h"
#include "test_progress.h"

using namespace kestrane;
using kestrane::fixture::CaseName;
using kestrane::fixture::magneticSettings;

namespace KESTRANE_UNITY_ID {

// ---- models -----------------------------------------------------------------------------------

struct Model {
    Tnodes nodes;
    AllSpolygon polys {SPolygon {}};
    ModelBox box {0.0, 200.0, 0.0, 60.0};

    // Puts the frame into group 0 and its four corners into nodes 0 to 3. The fixed indices in
    // layered() and the group numbers passed to slot() depend on this being done before any body
    // is added.
    Model() { CreateModelFrame(nodes, polys[0], {}, box, false); }

    PolygonModelView view() const { return {polys, nodes, box, 0.0}; }

    // A new body over the points (x, depth), oriented as the editor orients it; its first node
    // index is returned.
    int body(const arofcomplexM &pts, double density, double kappa = 0.0)
    {
        const int first = static_cast<int>(nodes.size());
        EXPECT_TRUE(AddPolygonFromPoints(pts, polys, nodes, PolygonDefaults {}));
        Polygon &p = polys.back().back();
        // Slot 12 holds the density and slot 13 the susceptibility. The limit tests further down
        // also use slots 24 and 25 (lower and upper density limit) and 26 (lower susceptibility
        // limit).
        p.props[12] = density;
        p.props[13] = kappa;
        return first;
    }
    // Refers to the body added last, so a test has to change its slots before it adds another one.
    Polygon &lastPolygon() { return polys.back().back(); }
    // The node at (x, z).
    int at(double x, double z) const
    {
        // Coordinates are compared exactly, which works while the nodes still have the values they
        // were built with. Look a node up before moving it.
        for (std::size_t k = 0; k < nodes.size(); ++k)
            if (nodes[k].x == x && nodes[k].z == z)
                return static_cast<int>(k);
        ADD_FAILURE() << "no node at " << x << ", " << z;
        return -1;
    }
};

arofcomplexM rectangle(double x1, double x2, double z1, double z2)
{
    // Depth grows downwards, so with z1 < z2 the corners run from the upper left over the upper
    // right and lower right to the lower left.
    return {{x1, z1}, {x2, z1}, {x2, z2}, {x1, z2}};
}

// ---- lines ------------------------------------------------------------------------------------

// Stations every `step` m along the box at the model top, carrying the methods asked for.
survey stations(bool gravity, bool magnetics, double step = 10.0)
{
    std::vector<obs> pts;
    // Both ends are included: the default step of 10 gives 21 stations, a step of 5 gives 41.
    for (double x = 0.0; x <= 200.0; x += step) {
        obs p;
        p.position = x;
        // The 0.0 is only a valid placeholder that observe() overwrites. kMissing takes the method
        // off the line, and observe() leaves it missing.
        p.grav = gravity ? 0.0 : kMissing;
        p.mag = magnetics ? 0.0 : kMissing;
        pts.push_back(p);
    }
    return kestrane::fixture::lineSurvey(kGravity, std::move(pts), magneticSettings());
}

// The observed values become the field of the model (noise-free data).
void observe(survey &s, const Model &m)
{
    WorkerPool pool(4, 1);
    ararofdoubleM unused;
    NullProgress quiet;
    // A fatal assertion returns from the function it stands in, which is why observe() returns
    // void and hands its result back through the survey.
    ASSERT_TRUE(CalcForwardPolygons(s, m.view(), unused, {}, pool, quiet));
    for (obs &p : s.linepoints) {
        if (isValid(p.grav))
            p.grav = p.gravcalc;
        if (isValid(p.mag))
            p.mag = p.magcalc;
    }
}

// ---- the run's surroundings -------------------------------------------------------------------

struct Rig {
    WorkerPool pool {8, 2};
    LdlSolver solver {4};
    kestrane::fixture::TestProgress progress; // its stop request is the program's
    bool inCalc = false;
    // Built from the members above it. Members are initialised in the order of their declaration,
    // so ctx has to stay last.
    PolygonInversionContext ctx {pool, solver, progress, {inCalc, progress.stop}, {}, {}};
};

// Releases the same kinds of parameter as entry k of the command table, so that the tests follow
// the table instead of repeating its flags.
PolygonInversionSettings command(int k, int iterations)
{
    PolygonInversionSettings s;
    s.zNodes = kPolygonInversionCommands[static_cast<std::size_t>(k)].zNodes;
    s.parameters = kPolygonInversionCommands[static_cast<std::size_t>(k)].parameters;
    s.xNodes = kPolygonInversionCommands[static_cast<std::size_t>(k)].xNodes;
    s.IterNumb = iterations;
    return s;
}
// Positions in kPolygonInversionCommands. They must follow any reordering of that table; entry 4
// has no name here.
constexpr int kPar = 0, kZ = 1, kX = 2, kZX = 3, kPZX = 5;

double slot(const Model &m, int group, int k)
{
    // A slot can hold different types, an int or a double among them, so it is read through
    // PropToDouble. The slot must hold a number, because the result is dereferenced unchecked.
    // Only the first polygon of the group is read.
    return *PropToDouble(
        m.polys[static_cast<std::size_t>(group)][0].props[static_cast<std::size_t>(k)]);
}

// Every node inside the box, every ring simple, and no edge of one sub-polygon crossing an edge
// of another (frame included).
std::string invalidity(const Model &m)
{
    // Returns a description of the first problem found, or an empty string for a valid model.
    // Nodes exactly on the border of the box count as inside, as the side and bottom nodes of the
    // frame need.
    for (std::size_t k = 0; k < m.nodes.size(); ++k) {
        const tnode &n = m.nodes[k];
        if (n.x < m.box.xmin || n.x > m.box.xmax || n.z < m.box.zmin || n.z > m.box.zmax)
            return "node " + std::to_string(k) + " outside the frame";
    }
    std::vector<std::pair<complexM, complexM>> edges;
    std::vector<int> owner;
    int ring = 0;
    for (std::size_t g = 0; g < m.polys.size(); ++g)
        for (std::size_t s = 0; s < m.polys[g].size(); ++s, ++ring) {
            const arofintM &list = m.polys[g][s].nodes;
            // The frame is exempt from the test for a simple ring because its list closes and then
            // runs back over its corners, as in 0 4 1 6 2 5 3 0 3 2 1. edgeRangeLast is told about
            // the frame for the same reason.
            const bool frame = g == 0 && s == 0;
            if (!frame && !IsSimplePolygon(NodesToPoints(list, m.nodes)))
                return "ring " + std::to_string(ring) + " not simple";
            forEachRangeEdge(list, edgeRangeLast(list, frame), [&](int, int a, int b) {
                edges.push_back({{m.nodes[a].x, m.nodes[a].z}, {m.nodes[b].x, m.nodes[b].z}});
                owner.push_back(ring);
            });
        }
    // Compares each pair of edges once. Pairs within one ring are skipped, since neighbouring
    // edges meet at their common node; for bodies and layers the ring test above already covers
    // them.
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size(); ++j)
            if (owner[i] != owner[j]
                && SegmentsIntersect(edges[i].first, edges[i].second, edges[j].first,
                                     edges[j].second))
                return "edges of rings " + std::to_string(owner[i]) + " and "
                    + std::to_string(owner[j]) + " cross";
    return {};
}

// A run that checks the model after every iteration.
struct ValidRun {
    Expected<PolygonInversionResult> result = PolygonInversionResult {};
    // One entry for each update that left an invalid model, so an invalid state in the middle of a
    // run is noticed even when the final model is valid.
    std::vector<std::string> problems;
};
ValidRun runValid(survey &s, Model &m, int cmd, int iterations)
{
    Rig rig;
    ValidRun run;
    // The callback reads m itself, which the run has already updated when it calls. It refers to
    // locals of this function and is only used while InvertPolygons is running.
    rig.ctx.feedback.modelUpdated = [&](int) {
        if (const std::string e = invalidity(m); !e.empty())
            run.problems.push_back(e);
    };
    run.result =
        InvertPolygons(s, {m.polys, m.nodes, m.box, 0.0}, command(cmd, iterations), rig.ctx);
    return run;
}

// ---- recovery of known models -----------------------------------------------------------------

struct PropertyCase {
    std::string name;
    bool magnetic;
    // truth produces the data, start is the value the run begins with, and tolerance is the
    // allowed distance from truth at the end.
    double truth, start, tolerance;
    int style;
};

class RecoversProperty : public ::testing::TestWithParam<PropertyCase>
{ };

TEST_P(RecoversProperty, OfAFixedRectangleWithinFiveIterations)
{
    const PropertyCase &c = GetParam();
    const int slotK = c.magnetic ? 13 : 12;
    Model m;
    // The body first gets its true value, so that observe() records the field of the truth; the
    // starting value is written afterwards. In the other order the data would already fit the
    // start and nothing would be recovered.
    m.body(rectangle(80, 120, 10, 30), c.magnetic ? 0.0 : c.truth, c.magnetic ? c.truth : 0.0);
    survey s = stations(!c.magnetic, c.magnetic);
    observe(s, m);
    m.lastPolygon().props[static_cast<std::size_t>(slotK)] = c.start;
    const Tnodes before = m.nodes;

    Rig rig;
    int updates = 0;
    // Keeps the number handed to the callback instead of counting calls, so the 5 expected below
    // is the number reported with the last update.
    rig.ctx.feedback.modelUpdated = [&](int k) { updates = k; };
    PolygonInversionSettings set = command(kPar, 5);
    set.InversionStyle = c.style;
    const auto r = InvertPolygons(s, {m.polys, m.nodes, m.box, 0.0}, set, rig.ctx);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->end, PolygonInversionEnd::Done);
    EXPECT_EQ(updates, 5);
    // Group 0 is the frame, so the only body is group 1.
    EXPECT_NEAR(slot(m, 1, slotK), c.truth, c.tolerance);
    for (std::size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(m.nodes[k].x, before[k].x);
        EXPECT_EQ(m.nodes[k].z, before[k].z);
    }
    // The line's calculated values are those of the final model.
    for (const obs &p : s.linepoints)
        EXPECT_NEAR(c.magnetic ? p.magcalc : p.gravcalc, c.magnetic ? p.mag : p.grav,
                    1e-3 * std::fabs(c.magnetic ? p.mag : p.grav) + 1e-9);
}

// The tolerances follow the size of the values: 1e-3 on 0.3 and 0.1 on 30 are both about a third
// of a percent.
const PropertyCase kPropertyCases[] = {
    {"density", false, 0.3, 0.1, 1e-3, 0},
    {"susceptibility", true, 30.0, 10.0, 0.1, 0},
    {"density held near the last step", false, 0.3, 0.1, 1e-3, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, RecoversProperty, ::testing::ValuesIn(kPropertyCases), CaseName());

TEST(PolygonInversion, ZNodesRecoverTheDepthOfTheLowerNodesAndKeepTheModelValid)
{
    Model m;
    m.body(rectangle(80, 120, 10, 30), 0.5);
    // A second body beside it, which the nodes must not cross.
    m.body(rectangle(125, 150, 5, 15), 0.2);
    survey s = stations(true, false, 5.0);
    observe(s, m);
    // The indices are taken while the nodes are still at their true depth of 30. The next lines
    // lift them to 25, and a lookup at 30 would then fail.
    const int lowerLeft = m.at(80, 30), lowerRight = m.at(120, 30);
    m.nodes[lowerLeft].z = 25;
    m.nodes[lowerRight].z = 25;
    // With the upper corners held, only the two lower ones of this body are left to explain the
    // data.
    for (const int k : {m.at(80, 10), m.at(120, 10)})
        m.nodes[k].fixed = true;
    for (tnode &n : m.nodes)
        if (n.z == 5 || n.z == 15)
            n.fixed = true; // the second body is known
    // Copied after the start model is complete, so the comparison below measures what the run
    // changed and not the changes made above.
    const Tnodes before = m.nodes;

    const ValidRun run = runValid(s, m, kZ, 8);
    ASSERT_TRUE(run.result) << run.result.error().message;
    EXPECT_EQ(run.result->iterations, 8);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(run.problems.empty()) << run.problems.front();
    EXPECT_NEAR(m.nodes[lowerLeft].z, 30.0, 0.5);
    EXPECT_NEAR(m.nodes[lowerRight].z, 30.0, 0.5);
    for (std::size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(m.nodes[k].x, before[k].x) << k; // z nodes only
        if (before[k].fixed) {
            EXPECT_EQ(m.nodes[k].z, before[k].z) << k;
        }
    }
}

// ---- limits -----------------------------------------------------------------------------------

struct LimitCase {
    std::string name;
    // The truth lies outside the limits 2.0 to 2.5 and the start inside them, so the data pull the
    // density towards a limit and expected is the limit it should rest on.
    double truth, start;
    double expected;
};

class DensityLimits : public ::testing::TestWithParam<LimitCase>
{ };

TEST_P(DensityLimits, AreNeverLeft)
{
    const LimitCase &c = GetParam();
    Model m;
    m.body(rectangle(80, 120, 10, 30), c.truth);
    survey s = stations(true, false);
    observe(s, m);
    // Written after observe(), so the data still belong to the density outside the limits. The
    // limits themselves follow in slots 24 and 25.
    m.lastPolygon().props[12] = c.start;
    m.lastPolygon().props[24] = 2.0;
    m.lastPolygon().props[25] = 2.5;

    Rig rig;
    std::vector<double> seen;
    // Records the density after each iteration, so that a value leaving the limits on the way is
    // caught even if the last one is back inside.
    rig.ctx.feedback.modelUpdated = [&](int) { seen.push_back(slot(m, 1, 12)); };
    const auto r = InvertPolygons(s, {m.polys, m.nodes, m.box, 0.0}, command(kPar, 3), rig.ctx);
    ASSERT_TRUE(r) << r.error().message;
    ASSERT_EQ(seen.size(), 3u);
    for (const double v : seen) {
        EXPECT_GE(v, 2.0);
        EXPECT_LE(v, 2.5);
    }
    EXPECT_NEAR(seen.back(), c.expected, 1e-9);
}

const LimitCase kLimitCases[] = {
    {"above the upper limit", 4.0, 2.2, 2.5},
    {"below the lower limit", 0.5, 2.2, 2.0},
};
INSTANTIATE_TEST_SUITE_P(Cases, DensityLimits, ::testing::ValuesIn(kLimitCases), CaseName());

// With a polygon limit of the susceptibility the value is kept whole. Only the limits that are
// set bound it: an unset upper limit (-123456789) must not pull it down.
TEST(PolygonInversion, SusceptibilityWithAPolygonLimitIsAWholeNumberWithinTheSetLimits)
{
    Model m;
    // The data call for 30.4, which is no whole number, so a final value of exactly 30 shows that
    // the result was rounded.
    m.body(rectangle(80, 120, 10, 30), 0.0, 30.4);
    survey s = stations(false, true);
    observe(s, m);
    m.lastPolygon().props[13] = 10.0;
    // Only the lower limit is set. At 5.2 it is below both the start of 10 and the truth, so it
    // brings in the whole-number rule without bounding the result.
    m.lastPolygon().props[26] = 5.2;

    Rig rig;
    const auto r = InvertPolygons(s, {m.polys, m.nodes, m.box, 0.0}, command(kPar, 3), rig.ctx);
    ASSERT_TRUE(r) << r.error().message;
    const double v = slot(m, 1, 13);
    EXPECT_EQ(v, std::round(v));
    EXPECT_EQ(v, 30.0);
    // The slot has to hold the int type itself; a double of 30.0 would pass the two comparisons
    // above but not this one.
    EXPECT_TRUE(std::holds_alternative<int>(m.lastPolygon().props[13]));
}

// ---- parameters -------------------------------------------------------------------------------

// The frame with a layer along its lower part: nodes on the left side (4), the right side (5)
// and the bottom (6), and a free node (7) inside; the frame lists the side and bottom nodes in
// its forward part.
Model layered()
{
    Model m;
    const auto add = [&](double x, double z, int frameclass) {
        tnode n;
        n.x = x;
        n.z = z;
        n.frameclass = frameclass;
        m.nodes.push_back(n);
    };
    // The order of these calls fixes the indices 4 to 7 that the node lists below and the
    // numbering cases use.
    add(0, 40, kFrameLeft);
    add(200, 40, kFrameRight);
    add(100, 60, kFrameBottom);
    add(100, 45, kFrameFree);
    // The forward part goes down the left side (0 4 1), along the bottom (1 6 2), up the right
    // side (2 5 3) and back to 0. The return part 3 2 1 names the corners only.
    m.polys[0][0].nodes = {0, 4, 1, 6, 2, 5, 3, 0, 3, 2, 1};
    Polygon layer;
    layer.props = PolygonDefaults::standardSlots();
    layer.props[12] = 0.4;
    // The upper boundary runs 4 7 5 from side to side, and the ring closes along the frame over 2,
    // 6 and 1. Moving a side or bottom node therefore changes the layer and the frame together.
    layer.nodes = {4, 7, 5, 2, 6, 1};
    // The layer goes into group 0 beside the frame, with which it shares nodes, and not into a
    // group of its own.
    m.polys[0].push_back(layer);
    // The lists were written by hand, so the classes of the group are worked out again once both
    // rings are in place.
    RecomputeGroupClasses(0, m.polys, m.nodes);
    return m;
}

struct NumberingCase {
    std::string name;
    int command;
    int fixedNode; // -1: none
    // Expected node indices in ascending order, since the test collects them by walking through
    // the nodes.
    arofintM zNodes, xNodes;
};

class Numbering : public ::testing::TestWithParam<NumberingCase>
{ };

TEST_P(Numbering, FollowsTheFrameClassesAndTheFixedFlag)
{
    const NumberingCase &c = GetParam();
    Model m = layered();
    if (c.fixedNode >= 0)
        m.nodes[static_cast<std::size_t>(c.fixedNode)].fixed = true;
    survey s = stations(true, false);
    Rig rig;
    PolygonInversion inv(s, {m.polys, m.nodes, m.box, 0.0}, command(c.command, 1), rig.ctx);
    // Numbering is complete after prepare(), so no field has to be calculated and the line can
    // keep its zero data.
    ASSERT_TRUE(inv.prepare());
    arofintM z, x;
    for (std::size_t k = 0; k < inv.workingNodes().size(); ++k) {
        // A negative index means that the node is not a parameter in that direction. A free node
        // can have both a zindex and an xindex.
        if (inv.workingNodes()[k].zindex >= 0)
            z.push_back(static_cast<int>(k));
        if (inv.workingNodes()[k].xindex >= 0)
            x.push_back(static_cast<int>(k));
    }
    EXPECT_EQ(z, c.zNodes);
    EXPECT_EQ(x, c.xNodes);
    // z first, then x, then the properties: one density per polygon but the frame.
    int expectedZ = 0;
    // For pzx, nodes 4, 5 and 7 get z indices 0, 1 and 2, nodes 6 and 7 get x indices 3 and 4, and
    // the layer's density follows as the sixth parameter.
    for (const int k : c.zNodes)
        EXPECT_EQ(inv.workingNodes()[k].zindex, expectedZ++);
    for (const int k : c.xNodes)
        EXPECT_EQ(inv.workingNodes()[k].xindex, expectedZ++);
    const bool properties =
        kPolygonInversionCommands[static_cast<std::size_t>(c.command)].parameters;
    // A single property is expected because the line carries gravity only; the susceptibility adds
    // no parameter here.
    EXPECT_EQ(inv.parameters().size(), c.zNodes.size() + c.xNodes.size() + (properties ? 1u : 0u));
}

// Side nodes may move only in z, bottom nodes only in x and free nodes in both. The corners 0 to 3
// appear in no list, and a fixed node drops out of both.
const NumberingCase kNumberingCases[] = {
    {"z moves side and free nodes", kZ, -1, {4, 5, 7}, {}},
    {"x moves bottom and free nodes", kX, -1, {}, {6, 7}},
    {"zx with a fixed free node", kZX, 7, {4, 5}, {6}},
    {"pzx", kPZX, -1, {4, 5, 7}, {6, 7}},
    {"par moves no node", kPar, -1, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Cases, Numbering, ::testing::ValuesIn(kNumberingCases), CaseName());

TEST(PolygonInversion, SideNodesMoveAlongTheirSide)
{
    Model truth = layered();
    // Each z parameter of the layer gets a true depth other than the start, so the data ask all
    // three nodes to move.
    truth.nodes[4].z = 35;
    truth.nodes[5].z = 42;
    truth.nodes[7].z = 48;
    survey s = stations(true, false);
    observe(s, truth);
    Model m = layered();
    const ValidRun run = runValid(s, m, kZX, 3);
    ASSERT_TRUE(run.result) << run.result.error().message;
    EXPECT_TRUE(run.problems.empty()) << run.problems.front();
    // The coordinate across the border must stay exactly on it; even a tiny drift would take the
    // node off the frame.
    EXPECT_EQ(m.nodes[4].x, 0.0);
    EXPECT_EQ(m.nodes[5].x, 200.0);
    EXPECT_EQ(m.nodes[6].z, 60.0);
    // Three iterations are not asked to recover the true depths, only to show that the side nodes
    // really moved.
    EXPECT_NE(m.nodes[4].z, 40.0);
    EXPECT_NE(m.nodes[5].z, 40.0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.nodes[k], layered().nodes[k]) << k;
}

// ---- the Jacobian -----------------------------------------------------------------------------

// The partial fields of each polygon at a node add up to the derivative of the whole field.
TEST(PolygonInversion, NodeRowsAreTheDerivativesOfTheWholeField)
{
    Model m;
    m.body(rectangle(80, 120, 10, 30), 0.5, 20.0);
    // A body sharing the node (120, 30) would join the group; a separate one beside it.
    m.body(rectangle(130, 150, 20, 40), -0.3, 5.0);
    survey s = stations(true, true);
    Rig rig;
    PolygonInversion inv(s, {m.polys, m.nodes, m.box, 0.0}, command(kPZX, 1), rig.ctx);
    ASSERT_TRUE(inv.prepare());
    ASSERT_TRUE(inv.buildJacobian());

    // Returns the gravity of all stations followed by their magnetics, the layout of a Jacobian
    // row, so both can be compared entry by entry. It works on a copy of the survey and leaves the
    // one used by the inversion untouched.
    const auto field = [&](const Model &model) {
        survey t = s;
        WorkerPool pool(4, 1);
        ararofdoubleM unused;
        NullProgress quiet;
        EXPECT_TRUE(CalcForwardPolygons(t, model.view(), unused, {}, pool, quiet));
        arofdoubleM r;
        for (const obs &p : t.linepoints)
            r.push_back(p.gravcalc);
        for (const obs &p : t.linepoints)
            r.push_back(p.magcalc);
        return r;
    };
    int checked = 0;
    for (std::size_t i = 0; i < inv.parameters().size(); ++i) {
        const PolygonParameter &par = inv.parameters()[i];
        // Two copies of the model are moved by h in opposite directions, so the quotient below is
        // a central difference, whose error falls with the square of h.
        Model lo = m, hi = m;
        double h = 0.0;
        if (par.kind == PolygonParameter::NodeZ || par.kind == PolygonParameter::NodeX) {
            h = 1e-3;
            // A pointer to the member selects z or x once, and both copies are then shifted
            // through it.
            double tnode::*c = par.kind == PolygonParameter::NodeZ ? &tnode::z : &tnode::x;
            lo.nodes[static_cast<std::size_t>(par.index)].*c -= h;
            hi.nodes[static_cast<std::size_t>(par.index)].*c += h;
        } else {
            // One unit of the parameter is 1/20 of the property.
            h = 1.0;
            const int k = par.kind == PolygonParameter::Density ? 12 : 13;
            // The index of a property parameter does not count the frame. Each body here forms its
            // own group, so parameter index 0 belongs to group 1.
            Polygon &pl = lo.polys[static_cast<std::size_t>(par.index + 1)][0];
            Polygon &ph = hi.polys[static_cast<std::size_t>(par.index + 1)][0];
            // With h = 1 the first density of 0.5 becomes 0.45 and 0.55, and the difference of the
            // fields is divided by 2, in parameter units. The large shift costs no accuracy for
            // the density, in which gravity is linear.
            pl.props[static_cast<std::size_t>(k)] =
                *PropToDouble(pl.props[static_cast<std::size_t>(k)]) - h / 20;
            ph.props[static_cast<std::size_t>(k)] =
                *PropToDouble(ph.props[static_cast<std::size_t>(k)]) + h / 20;
        }
        const arofdoubleM a = field(lo), b = field(hi);
        const arofdoubleM &row = inv.jacobian()[i];
        ASSERT_EQ(row.size(), a.size());
        // The tolerance is relative to the largest entry of the row, because entries close to zero
        // have no useful relative error of their own.
        double scale = 0.0;
        for (std::size_t k = 0; k < row.size(); ++k)
            scale = std::max(scale, std::fabs(row[k]));
        // A row of zeros would be compared with a tolerance of zero and could pass without showing
        // any sensitivity.
        ASSERT_GT(scale, 0.0) << i;
        for (std::size_t k = 0; k < row.size(); ++k)
            EXPECT_NEAR(row[k], (b[k] - a[k]) / (2 * h), 1e-4 * scale) << i << " " << k;
        ++checked;
    }
    // Two rectangles give 8 nodes with a z and an x each, then two densities and two
    // susceptibilities. The count shows that no kind of parameter was passed over.
    EXPECT_EQ(checked, 8 + 8 + 2 + 2);
}

// ---- the step of large systems ----------------------------------------------------------------

// A system as the run builds it: N = J Jᵀ of a random J, scales of node rows (t = 1) and of
// property rows (t = sqrt(s)), N's diagonal spread over decades so that s and t differ widely.
PolygonSystem randomSystem(int n, int data, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ararofdoubleM J(static_cast<std::size_t>(n), arofdoubleM(static_cast<std::size_t>(data)));
    for (int i = 0; i < n; ++i)
        for (double &v : J[static_cast<std::size_t>(i)])
            v = u(gen) * std::pow(10.0, (i % 7) - 3);
    PolygonSystem sys;
    const auto un = static_cast<std::size_t>(n);
    sys.N.assign(un, arofdoubleM(un));
    sys.g.resize(un);
    sys.s.resize(un);
    sys.t.resize(un);
    for (std::size_t i = 0; i < un; ++i) {
        for (std::size_t j = 0; j < un; ++j)
            sys.N[i][j] = DotD(J[i], J[j]);
        // The right-hand side grows with its row, so that no equation is negligible beside the
        // others.
        sys.g[i] = u(gen) * std::sqrt(sys.N[i][i]);
        sys.s[i] = 1.0 / std::sqrt(sys.N[i][i]);
        // Even rows take the scale of nodes and odd rows that of properties. Entry (i, j) is
        // scaled by s[i] * t[j], which differs from s[j] * t[i], and that makes the scaled matrix
        // unsymmetric.
        sys.t[i] = i % 2 == 0 ? 1.0 : std::sqrt(sys.s[i]);
    }
    return sys;
}

double maxAbs(const arofdoubleM &v)
{
    double m = 0.0;
    for (const double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

TEST(SolvePolygonStep, LdlPathGivesTheStepOfTheSvdPath)
{
    const int n = 40;
    // With 40 parameters and 25 data, N has a rank of at most 25. Only the lambda on the diagonal
    // makes the system uniquely solvable.
    const PolygonSystem sys = randomSystem(n, 25, 7);
    arofdoubleM D(n), shift(n);
    for (int i = 0; i < n; ++i) {
        // Every fifth parameter is damped to 0.2 and the shift cycles through 0, 0.01 and 0.02, so
        // that both terms take part in the comparison of the two paths.
        D[static_cast<std::size_t>(i)] = i % 5 == 0 ? 0.2 : 1.0;
        shift[static_cast<std::size_t>(i)] = 0.01 * (i % 3);
    }
    LdlSolver solver(1);
    for (const double lambda : {0.01, 1.0}) {
        const auto svd = SolvePolygonStep(sys, lambda, D, shift, solver);
        // The closing 0 lowers the size limit of the SVD path, so this small system goes through
        // LDLᵀ. The call above keeps the default limit and uses the SVD.
        const auto ldl = SolvePolygonStep(sys, lambda, D, shift, solver, 0);
        ASSERT_TRUE(svd && ldl);
        const double scale = maxAbs(*svd);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR((*ldl)[static_cast<std::size_t>(i)], (*svd)[static_cast<std::size_t>(i)],
                        1e-9 * scale);

        // The scaled system is not symmetric: handing it to LDLᵀ as it stands, which reads only
        // its upper triangle, gives another step.
        ararofdoubleM A(n, arofdoubleM(n));
        arofdoubleM b(n);
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
            for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
                A[i][j] = sys.N[i][j] * sys.s[i] * sys.t[j] * D[i] * D[j];
            // Lambda is added after scaling and damping, so neither of them changes its weight.
            A[i][i] += lambda;
            b[i] = sys.g[i] * sys.s[i] * D[i] - shift[i];
        }
        const auto naive = solver.LDLSolve(A, b);
        ASSERT_TRUE(naive);
        double diff = 0.0;
        // The solution is in scaled units. Multiplying by D and t turns it into a step that can be
        // compared with the SVD result.
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
            diff = std::max(diff, std::fabs((*naive)[i] * D[i] * sys.t[i] - (*svd)[i]));
        // Makes sure that this system can tell the two treatments apart; on a nearly symmetric one
        // the agreement above would prove little.
        EXPECT_GT(diff, 1e-3 * scale);
    }
}

// More than 1001 parameters: 501 bodies with a density and a susceptibility each. The first
// step of the run's system through LDLᵀ solves the scaled system that the SVD path solves.
TEST(SolvePolygonStep, AboveTheSvdLimitTheFirstStepSolvesTheScaledSystem)
{
    Model m;
    for (int i = 0; i < 501; ++i) {
        // Squares of side 2 stand 3.8 apart, 50 to a row, with rows 5 apart. The gaps keep them
        // from sharing nodes, and the last one (i = 500) reaches from 55 to 57 in depth, still
        // above the bottom at 60.
        const double x = 5.0 + (i % 50) * 3.8, z = 5.0 + (i / 50) * 5.0;
        m.body(rectangle(x, x + 2.0, z, z + 2.0), 0.1 + 0.001 * i, 1.0 + 0.01 * i);
    }
    survey s = stations(true, true, 10.0);
    for (std::size_t k = 0; k < s.linepoints.size(); ++k) {
        // The data need not belong to any model: the test looks at the solution of the equations,
        // not at the fit.
        s.linepoints[k].grav = 0.05 * std::sin(0.3 * k);
        s.linepoints[k].mag = 20.0 * std::cos(0.2 * k);
    }
    Rig rig;
    PolygonInversion inv(s, {m.polys, m.nodes, m.box, 0.0}, command(kPar, 1), rig.ctx);
    ASSERT_TRUE(inv.prepare());
    ASSERT_TRUE(inv.buildJacobian());
    ASSERT_TRUE(inv.buildSystem());
    const PolygonSystem &sys = inv.system();
    const int n = sys.size();
    // 501 bodies with two properties each give 1002 parameters, one more than the SVD path takes.
    ASSERT_EQ(n, 1002);
    const auto range = inv.factorRange();
    ASSERT_TRUE(range);
    const double lambda = range->first;
    // A damping of 1 throughout and an empty shift leave the plain scaled system, so the residual
    // below needs neither term.
    const arofdoubleM D(static_cast<std::size_t>(n), 1.0);
    const auto step = SolvePolygonStep(sys, lambda, D, {}, rig.solver);
    ASSERT_TRUE(step);

    // y = step / t must satisfy (N_ij s_i t_j + lambda) y = g s, whose solution is unique
    // (lambda > 0): the step of the SVD path.
    double worst = 0.0, scale = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        // Sums the residual of row i, starting from minus the right-hand side. Dividing by t[j]
        // takes each step back to the scaled unknown y.
        double r = -sys.g[i] * sys.s[i];
        for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
            r += sys.N[i][j] * sys.s[i] * sys.t[j] * (*step)[j] / sys.t[j];
        r += lambda * (*step)[i] / sys.t[i];
        worst = std::max(worst, std::fabs(r));
        scale = std::max(scale, std::fabs(sys.g[i] * sys.s[i]));
    }
    EXPECT_LT(worst, 1e-9 * scale);
}

// ---- node steps -------------------------------------------------------------------------------

struct StepProbe {
    Model m;
    survey s = stations(true, false);
    Rig rig;
    // Optional because the inversion can only be built once the test has added its bodies and set
    // its fixed flags. Such changes must come before start().
    std::optional<PolygonInversion> inv;

    void start(int cmd)
    {
        inv.emplace(s, PolygonModelRef {m.polys, m.nodes, m.box, 0.0}, command(cmd, 1), rig.ctx);
        ASSERT_TRUE(inv->prepare());
        // checkStep is called as it is within an iteration, so the iteration has to be opened
        // first.
        inv->beginIteration();
    }
    // checkStep with delta on the named parameters, every other entry 0.
    arofdoubleM check(const std::vector<std::pair<int, double>> &moves, bool &cut)
    {
        // D goes in with 1 for each parameter, meaning an uncut step, and comes back with the
        // fraction checkStep allowed.
        arofdoubleM delta(inv->parameters().size(), 0.0), D(delta.size(), 1.0);
        for (const auto &[index, value] : moves)
            delta[static_cast<std::size_t>(index)] = value;
        cut = inv->checkStep(delta, D);
        return D;
    }
    // Reads the inversion's working nodes, where checkStep puts the moved positions, and not the
    // nodes of the model m.
    const tnode &node(int k) const { return inv->workingNodes()[static_cast<std::size_t>(k)]; }
};

TEST(CheckStep, ANodeStopsBeforeTheFractionAtWhichItsEdgeWouldCrossAnotherBody)
{
    StepProbe p;
    p.m.body(rectangle(60, 90, 10, 30), 0.3);
    p.m.body(rectangle(100, 130, 10, 30), 0.3);
    const int tr = p.m.at(90, 10), br = p.m.at(90, 30);
    // Holds everything except the right side of the first body, which leaves exactly two x
    // parameters, one for each corner.
    for (tnode &n : p.m.nodes)
        if (n.x != 90)
            n.fixed = true;
    p.start(kX);
    ASSERT_EQ(p.inv->parameters().size(), 2u);
    bool cut = false;
    // The whole step would take the side from 90 to 120, into the other body. At 0.4 of it the
    // side would be at 102, already past 100.
    const arofdoubleM D = p.check({{0, 30.0}, {1, 30.0}}, cut);
    EXPECT_TRUE(cut);
    // 90 + 0.3 * 30 = 99 is the last position left of the other body's side at 100.
    EXPECT_DOUBLE_EQ(p.node(tr).x, 99.0);
    EXPECT_DOUBLE_EQ(p.node(br).x, 99.0);
    EXPECT_DOUBLE_EQ(D[0], 0.3);
    EXPECT_DOUBLE_EQ(D[1], 0.3);
}

TEST(CheckStep, AFreeStepIsTakenWholeAndCutsNothing)
{
    StepProbe p;
    p.m.body(rectangle(60, 90, 10, 30), 0.3);
    p.start(kZ);
    // Starts as true so that the expectation below shows checkStep clearing it.
    bool cut = true;
    const int bl = p.m.at(60, 30);
    const int index = p.node(bl).zindex;
    ASSERT_GE(index, 0);
    const arofdoubleM D = p.check({{index, 5.0}}, cut);
    EXPECT_FALSE(cut);
    EXPECT_DOUBLE_EQ(p.node(bl).z, 35.0);
    EXPECT_EQ(D, arofdoubleM(D.size(), 1.0));
}

TEST(CheckStep, ANodeThatFailsAtTheFirstFractionStaysWhereItWas)
{
    StepProbe p;
    p.m.body(rectangle(60, 90, 10, 30), 0.3);
    // A node already below the bottom of the frame fails at once.
    const int bl = p.m.at(60, 30);
    // The box ends at 60. The whole step of -5 would bring the node back to 56, but a tenth of it
    // only reaches 60.5, still outside, so the search ends before any valid position is found.
    p.m.nodes[bl].z = 61.0;
    p.start(kZ);
    const int index = p.node(bl).zindex;
    ASSERT_GE(index, 0);
    bool cut = false;
    const arofdoubleM D = p.check({{index, -5.0}}, cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(p.node(bl).z, 61.0);
    // The damping becomes a tiny positive number and not zero, although the node has not moved at
    // all.
    EXPECT_DOUBLE_EQ(D[static_cast<std::size_t>(index)], 1e-9);
}

// A triangle whose corner would pass its opposite side turns inside out without any crossing
// edge; its field would change sign. The corner stops before the side.
TEST(CheckStep, ARingIsNeverTurnedInsideOut)
{
    StepProbe p;
    p.m.body({{100, 10}, {110, 30}, {90, 30}}, 0.3);
    const int apex = p.m.at(100, 10);
    // Holds the base, so the apex is the first z parameter and its damping is D[0]. The whole step
    // would take it from 10 to 50, well past the base at 30.
    for (tnode &n : p.m.nodes)
        if (n.z == 30)
            n.fixed = true;
    p.start(kZ);
    const int index = p.node(apex).zindex;
    ASSERT_EQ(index, 0);
    bool cut = false;
    const arofdoubleM D = p.check({{index, 40.0}}, cut);
    EXPECT_TRUE(cut);
    EXPECT_DOUBLE_EQ(p.node(apex).z, 26.0); // 10 + 0.4 * 40; at 0.5 the corner is on the side
    EXPECT_DOUBLE_EQ(D[0], 0.4);
}

TEST(CheckStep, PropertiesOutsideTheirLimitsAreDampedByFive)
{
    StepProbe p;
    p.m.body(rectangle(60, 90, 10, 30), 2.2);
    p.m.lastPolygon().props[24] = 2.0;
    p.m.lastPolygon().props[25] = 2.5;
    p.start(kPar);
    bool cut = false;
    // A property parameter counts twentieths, so a step of 20 * 0.2 = 4 adds 0.2 to the density.
    // Each check starts again from 2.2, because checkStep does not store the new property.
    EXPECT_DOUBLE_EQ(p.check({{0, 20 * 0.2}}, cut)[0], 1.0); // 2.4
    EXPECT_FALSE(cut);
    // 2.2 + 0.4 passes the upper limit of 2.5. A property is not moved back through fractions as a
    // node is; its damping goes straight to 0.2.
    EXPECT_DOUBLE_EQ(p.check({{0, 20 * 0.4}}, cut)[0], 0.2); // 2.6
    EXPECT_TRUE(cut);
    EXPECT_DOUBLE_EQ(p.check({{0, -20 * 0.3}}, cut)[0], 0.2); // 1.9
    EXPECT_TRUE(cut);
}

// ---- run control ------------------------------------------------------------------------------

struct ControlRun {
    Model m;
    survey s = stations(true, false);
    Rig rig;
    std::vector<std::string> stages;
    std::vector<int> gauges;
    std::vector<Model> updates;
    int pumps = 0;

    ControlRun()
    {
        // The truth is needed only until observe() has written the data. The run then starts from
        // the same rectangle with a density of 0.1 instead of 0.3.
        Model truth;
        truth.body(rectangle(80, 120, 10, 30), 0.3);
        observe(s, truth);
        m.body(rectangle(80, 120, 10, 30), 0.1);
        // The callbacks refer to members of this object, so a ControlRun must not be copied or
        // moved after construction. Tests may replace a callback, and the list it filled then
        // stays empty.
        rig.progress.onStage = [&](const std::string &t) { stages.push_back(t); };
        rig.progress.onFraction = [&](double f) { gauges.push_back(roundToInt(100.0 * f)); };
        // Stores a full copy of the model at each update, which later serves as the expected state
        // when a run is broken off.
        rig.ctx.feedback.modelUpdated = [&](int) { updates.push_back(m); };
    }
    Expected<PolygonInversionResult> run(int cmd, int iterations)
    {
        return InvertPolygons(s, {m.polys, m.nodes, m.box, 0.0}, command(cmd, iterations), rig.ctx);
    }
};

TEST(PolygonInversionRun, ReportsStagesGaugeAndMisfitPerIteration)
{
    ControlRun c;
    std::vector<std::string> misfits;
    c.rig.ctx.feedback.showMisfit = [&](const std::string &t) { misfits.push_back(t); };
    const auto r = c.run(kPar, 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->iterations, 2);
    // The text of the line's final calculated values; a gravity-only line has no magnetic part.
    ASSERT_EQ(misfits.size(), 2u);
    EXPECT_EQ(misfits.back(), RMSText(c.s));
    // The first iteration does not yet reach the final fit, so the two texts differ; equal ones
    // would mean the text was not renewed.
    EXPECT_NE(misfits.front(), misfits.back());
    EXPECT_EQ(misfits.back().substr(misfits.back().size() - 2), "/*");
    // The gauge starts at 0, reaches 50 and 100 after the two iterations and is set back to 0 at
    // the end.
    EXPECT_EQ(c.gauges, (std::vector<int> {0, 50, 100, 0}));
    const std::vector<std::string> one = {kPolygonStageJacobian, kPolygonStageSystem,
                                          kPolygonStageFactor, kPolygonStageUpdate};
    std::vector<std::string> expected = one;
    expected.insert(expected.end(), one.begin(), one.end());
    expected.push_back(kPolygonStageDone);
    EXPECT_EQ(c.stages, expected);
    EXPECT_FALSE(c.rig.inCalc);
}

TEST(PolygonInversionRun, OneIterationMakesExactlyOneModelUpdate)
{
    ControlRun c;
    const auto r = c.run(kPar, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(c.updates.size(), 1u);
    EXPECT_EQ(r->end, PolygonInversionEnd::Done);
}

TEST(PolygonInversionRun, RunButtonStopEndsTheRunAfterTheModelUpdate)
{
    ControlRun c;
    c.rig.ctx.feedback.modelUpdated = [&](int) {
        // The request arrives during the first of five updates. That iteration still counts as
        // finished, so the run reports 1.
        c.rig.progress.stop.request(StopSource::RunButton);
    };
    const auto r = c.run(kPar, 5);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->iterations, 1);
    EXPECT_EQ(r->end, PolygonInversionEnd::Stopped);
    // The run has to use up the request; if it stayed pending it would also stop the next run.
    EXPECT_FALSE(c.rig.progress.stop.requested(StopSource::RunButton));
    EXPECT_FALSE(c.rig.inCalc);
}

struct EscapeCase {
    std::string name;
    int iteration; // the Escape key is pressed during the factor search of this iteration
};

class EscapeDuringTheFactorSearch : public ::testing::TestWithParam<EscapeCase>
{ };

TEST_P(EscapeDuringTheFactorSearch, LeavesTheModelOfTheLastFinishedIteration)
{
    ControlRun c;
    // Both copies are taken before the run, which changes the model and the calculated values of
    // the line in place.
    const Model start = c.m;
    const survey before = c.s;
    int factorStages = 0, pumpsInSearch = 0;
    c.rig.progress.onStage = [&](const std::string &t) {
        if (t == kPolygonStageFactor)
            ++factorStages;
    };
    c.rig.progress.onPump = [&] {
        // Pumps are counted only once the factor stage of the chosen iteration has begun, so the
        // key comes in the middle of the search. The comparison with 4 makes the request only
        // once.
        if (factorStages == GetParam().iteration && ++pumpsInSearch == 4)
            c.rig.progress.stop.request(StopSource::Escape);
    };
    const auto r = c.run(kPar, 3);
    ASSERT_TRUE(r) << r.error().message;
    // Escape is an ordinary end of the run and not an error, which is why the result must hold a
    // value.
    EXPECT_EQ(r->end, PolygonInversionEnd::Escaped);
    EXPECT_EQ(r->iterations, GetParam().iteration - 1);
    // In the first iteration no update has happened and updates is empty, so the start model is
    // the reference. In the second it is the copy made after the first.
    const Model &expected = GetParam().iteration == 1 ? start : c.updates.back();
    EXPECT_EQ(c.m.polys, expected.polys);
    EXPECT_EQ(c.m.nodes, expected.nodes);
    EXPECT_FALSE(c.rig.inCalc);
    if (GetParam().iteration == 1) {
        // The calculated values are those of the unchanged model.
        survey fresh = before;
        WorkerPool pool(4, 1);
        ararofdoubleM unused;
        NullProgress quiet;
        ASSERT_TRUE(CalcForwardPolygons(fresh, start.view(), unused, {}, pool, quiet));
        // Compared exactly and not within a tolerance: the same model must give the same values,
        // although the pool here is set up differently from the run's.
        for (std::size_t k = 0; k < fresh.linepoints.size(); ++k)
            EXPECT_EQ(c.s.linepoints[k].gravcalc, fresh.linepoints[k].gravcalc);
    }
}

const EscapeCase kEscapeCases[] = {{"first iteration", 1}, {"second iteration", 2}};
INSTANTIATE_TEST_SUITE_P(Cases, EscapeDuringTheFactorSearch, ::testing::ValuesIn(kEscapeCases),
                         CaseName());

TEST(PolygonInversionRun, NothingToInvertChangesNothing)
{
    ControlRun c;
    // The command kX releases no properties, so with each node fixed the list of parameters is
    // empty.
    for (tnode &n : c.m.nodes)
        n.fixed = true;
    const Model start = c.m;
    const auto r = c.run(kX, 3);
    ASSERT_TRUE(r);
    // Having no parameters counts as a normal result with its own end value; it is not reported as
    // an error.
    EXPECT_EQ(r->end, PolygonInversionEnd::NothingToInvert);
    EXPECT_EQ(r->iterations, 0);
    EXPECT_EQ(c.m.nodes, start.nodes);
    EXPECT_TRUE(c.updates.empty());
}

TEST(PolygonInversionRun, DataThatDoNotDependOnTheParametersStopWithAMessage)
{
    ControlRun c;
    const Model start = c.m;
    PolygonInversionSettings set = command(kZ, 3);
    // The line carries gravity only, so hiding it leaves parameters but no data that respond to
    // them. Unlike an empty parameter list, this ends in an error.
    set.gravityShown = false; // nothing left to fit
    const auto r = InvertPolygons(c.s, {c.m.polys, c.m.nodes, c.m.box, 0.0}, set, c.rig.ctx);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, kPolygonNoSensitivity);
    EXPECT_EQ(c.m.nodes, start.nodes);
    EXPECT_FALSE(c.rig.inCalc);
    // No stop request may remain after the error either, or the next run would end early.
    EXPECT_FALSE(c.rig.progress.stop.requested(StopSource::RunButton));
}

TEST(PolygonInversionRun, RefusedFieldSettingsEndTheRunWithTheirMessage)
{
    ControlRun c;
    c.s = stations(false, true);
    // Magnetic values need the field settings of the line. With missing values in their place the
    // run has to give up before its first model update.
    c.s.lines[0].linesettings.assign(4, kMissing);
    const auto r = c.run(kPar, 2);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().message.empty());
    // The flag has to be cleared on the error path as well, or the program would go on believing
    // that a calculation is running.
    EXPECT_FALSE(c.rig.inCalc);
    EXPECT_TRUE(c.updates.empty());
}

}  // namespace KESTRANE_UNITY_ID
