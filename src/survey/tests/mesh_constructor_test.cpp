/*
 * Checks how a mesh's node lines are derived from settings, station positions and sensor depths.
 * The settings are one vector of numbers indexed by slot; DefaultSettings fills it from the
 * positions and depths, and BuildXNodes and BuildZNodes turn it into node lists. The helpers below
 * those steps, which solve the growth factor of the layers and even out irregular gaps, are tested
 * on their own first. The last tests cover the limits on nodes per axis and on memory, where an
 * axis that is too long yields an empty list and a cause in words.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "survey/mesh_constructor.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Depth reached by n layers that start at h and grow by q, the independent check on SolveFactor.
// Adding term by term also works at q = 1, where the closed formula would divide by zero. With h =
// 5, q = 1.2 and n = 3 it gives 5 + 6 + 7.2 = 18.2.
double layerSum(double h, double q, int n)
{
    double s = 0;
    for (int k = 0; k < n; ++k)
        s += h * std::pow(q, k);
    return s;
}

// The size assertion returns from this helper before the loop could index past the shorter list.
// It does not end the calling test, which runs on after it.
void expectNodes(const arofdoubleM &got, const arofdoubleM &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(got[k], want[k], 1e-9) << "node " << k;
}

// Slots that are not listed stay 0, which leaves the switches among them off. The index is not
// checked, so it must be below kMeshSettingsCount.
arofdoubleM settings(std::initializer_list<std::pair<int, double>> slots)
{
    arofdoubleM s(kMeshSettingsCount, 0.0);
    for (auto [k, v] : slots)
        s[static_cast<std::size_t>(k)] = v;
    return s;
}

// --- thickness factor ---------------------------------------------------------------------

TEST(SolveFactor, ReducesTheFirstLayerUntilAFactorExists)
{
    double h = 10;
    // Fifteen layers of 10 already reach 150 at factor 1, so h shrinks until the uniform sum falls
    // below 50: 6.667 gives 100, 4.444 gives 66.7 and 2.963 gives 44.4. From there a factor above
    // 1 closes the gap. The reduced h comes back through the reference.
    const double q = SolveFactor(h, 15, 50);
    EXPECT_NEAR(h, 10 / 3.375, 1e-12); // divided by 1.5 three times
    EXPECT_NEAR(h, 2.963, 5e-4);
    EXPECT_NEAR(q, 1.0166, 5e-5);
    EXPECT_NEAR(layerSum(h, q, 15), 50, 1e-9); // the layers reach the total depth
}

TEST(SolveFactor, CappedAtTwo)
{
    double h = 1;
    // Fifteen doubling layers starting at 1 reach 2^15 - 1 = 32767, far short of 1e6. At the cap
    // the layers therefore do not reach the total, and h is left as it was.
    EXPECT_DOUBLE_EQ(SolveFactor(h, 15, 1e6), 2);
    EXPECT_DOUBLE_EQ(h, 1);
    h = 1e-300; // Newton overflows on its way up
    EXPECT_DOUBLE_EQ(SolveFactor(h, 15, 1e300), 2);
}

struct DegenerateCase {
    double h;
    int n;
    double total;
};

void PrintTo(const DegenerateCase &c, std::ostream *os)
{
    *os << "h" << c.h << "_n" << c.n << "_T" << c.total;
}

// Inputs for which no growth factor makes sense: a total or first layer that is not positive, or a
// single layer, whose thickness does not depend on the factor. The answer is factor 1 with h
// untouched.
class SolveFactorDegenerate : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(SolveFactorDegenerate, EndsWithUniformLayers)
{
    const DegenerateCase c = GetParam();
    double h = c.h;
    EXPECT_DOUBLE_EQ(SolveFactor(h, c.n, c.total), 1);
    EXPECT_DOUBLE_EQ(h, c.h);
}

INSTANTIATE_TEST_SUITE_P(Inputs, SolveFactorDegenerate,
                         ::testing::Values(DegenerateCase{5, 15, 0}, DegenerateCase{5, 15, -20},
                                           DegenerateCase{0, 15, 50}, DegenerateCase{-1, 15, 50},
                                           DegenerateCase{5, 1, 50}));

TEST(SolveFactor, NotANumberEnds)
{
    // Ordered comparisons with NaN are false, so an iteration that waits for one to hold could run
    // on forever. Either argument as NaN has to end with factor 1.
    double h = std::nan("");
    EXPECT_DOUBLE_EQ(SolveFactor(h, 15, 50), 1);
    h = 5;
    EXPECT_DOUBLE_EQ(SolveFactor(h, 15, std::nan("")), 1);
}

// --- regularising ------------------------------------------------------------------------

TEST(RegularizeNodes, GapsSplitByTheRobustMean)
{
    // Gaps are rounded to whole multiples of the mean and laid end to end. Here 3 against 10
    // rounds to zero parts and vanishes, so the nodes behind it move back and the line ends at 30
    // instead of 33.
    expectNodes(RegularizeNodes({0, 10, 20, 23, 33}), {0, 10, 20, 30});
    expectNodes(RegularizeNodes({0, 10, 20, 30, 40}), {0, 10, 20, 30, 40});
    // Gaps 10, 10, 25 (2.5 rounds to 2), 10: the wide gap becomes two of 12.5.
    expectNodes(RegularizeNodes({0, 10, 20, 45, 55}), {0, 10, 20, 32.5, 45, 55});
    // With fewer than two nodes there is no gap to average, and the list comes back unchanged.
    expectNodes(RegularizeNodes({7}), {7});
    expectNodes(RegularizeNodes({}), {});
}

// --- X and Z nodes ------------------------------------------------------------------------

struct XCase {
    // Also becomes part of the generated test's name, so it must be unique and hold nothing but
    // letters, digits and underscores.
    const char *name;
    arofdoubleM settings;
    arofdoubleM positions;
    arofdoubleM expected;
};

void PrintTo(const XCase &c, std::ostream *os) { *os << c.name; }

class BuildX : public ::testing::TestWithParam<XCase> {};

TEST_P(BuildX, FromSettings)
{
    const XCase c = GetParam();
    MeshConstructor mc;
    mc.meshsettings = c.settings;
    mc.positions = c.positions;
    // Reads the settings and positions assigned above, so both must be in place before the call.
    mc.BuildXNodes();
    expectNodes(mc.xnodes, c.expected);
}

// With the in-points switch on, the positions are sorted, missing ones dropped and near-equal ones
// merged, as 10.000004 is into 10. With it off they are ignored: five nodes from -50 to 50 are 25
// apart. A count of one gives the minimum alone, where a step of width / (count - 1) would divide
// by zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildX,
    ::testing::Values(
        XCase{"InPoints", settings({{kMsXInPoints, 1}}), {0, 10, 20, 30, 40}, {0, 10, 20, 30, 40}},
        XCase{"InPointsRegular", settings({{kMsXInPoints, 1}, {kMsXRegular, 1}}), {0, 10, 20, 30, 40},
              {0, 10, 20, 30, 40}},
        XCase{"RegularDropsShortGap", settings({{kMsXInPoints, 1}, {kMsXRegular, 1}}),
              {0, 10, 20, 23, 33}, {0, 10, 20, 30}},
        XCase{"InPointsIrregular", settings({{kMsXInPoints, 1}}), {0, 10, 20, 23, 33},
              {0, 10, 20, 23, 33}},
        XCase{"InPointsDistinctSortedValid", settings({{kMsXInPoints, 1}}),
              {20, 0, 10, 10.000004, kMissing, 20}, {0, 10, 20}},
        XCase{"Even", settings({{kMsXMin, -50}, {kMsXMax, 50}, {kMsXCount, 5}}), {1, 2, 3},
              {-50, -25, 0, 25, 50}},
        XCase{"OneNode", settings({{kMsXMin, 3}, {kMsXMax, 9}, {kMsXCount, 1}}), {}, {3}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BuildZ, GrowingLayers)
{
    MeshConstructor mc;
    // The count is of nodes, not layers: four nodes enclose the three layers 5, 6 and 7.2.
    mc.meshsettings = settings({{kMsFirstLayer, 5}, {kMsFactor, 1.2}, {kMsZCount, 4}});
    mc.BuildZNodes();
    expectNodes(mc.znodes, {0, 5, 11, 18.2});
    mc.meshsettings[kMsZCount] = 1; // at least two nodes
    mc.BuildZNodes();
    expectNodes(mc.znodes, {0, 5});
}

TEST(BuildZ, AtSensorDepthsAndTheMaximum)
{
    MeshConstructor mc;
    mc.depths = {0, 3, 7};
    // The minimum of 99 has no effect here, as the nodes start at the shallowest sensor. The
    // maximum of 20 adds one node below the deepest.
    mc.meshsettings = settings({{kMsZInPoints, 1}, {kMsZMin, 99}, {kMsZMax, 20}});
    mc.BuildZNodes();
    expectNodes(mc.znodes, {0, 3, 7, 20});
    mc.meshsettings[kMsZMax] = 7.000001; // within the tolerance of the deepest sensor
    mc.BuildZNodes();
    expectNodes(mc.znodes, {0, 3, 7});
    // Regular: gaps 3, 4, 13 have the robust mean 4 (13 goes first, then 3): 1, 1, 3 parts.
    mc.meshsettings[kMsZMax] = 20;
    mc.meshsettings[kMsZRegular] = 1;
    mc.BuildZNodes();
    // The gaps divided by 4 are 0.75, 1 and 3.25, which round to 1, 1 and 3. The last gap becomes
    // three layers of 13 / 3, so the sensor depths remain nodes.
    expectNodes(mc.znodes, {0, 3, 7, 7 + 13.0 / 3, 7 + 26.0 / 3, 20});
}

// --- defaults ----------------------------------------------------------------------------

TEST(MeshDefaults, StationsEveryTenMetres)
{
    // Stations 0..100 every 10 m at the surface, padded by one spacing: -10..110, 13 entries.
    MeshConstructor mc;
    for (int k = -1; k <= 11; ++k)
        mc.positions.push_back(10.0 * k);
    mc.depths = {0};
    // Derives the slots from positions and depths, so both are filled first.
    mc.DefaultSettings();
    const arofdoubleM &s = mc.meshsettings;
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kMeshSettingsCount));
    EXPECT_EQ(s[kMsXInPoints], 1);
    EXPECT_EQ(s[kMsXMin], -10);
    EXPECT_EQ(s[kMsXMax], 110);
    // Counts the intervals between the 13 entries. The in-points switch is on, so the mesh built
    // below still has 13 X nodes.
    EXPECT_EQ(s[kMsXCount], 12);
    EXPECT_EQ(s[kMsZInPoints], 0);
    // Fifteen layers of 5 would reach 75, beyond the 60 wanted; 5 / 1.5 gives 50, which leaves
    // room for growth.
    EXPECT_NEAR(s[kMsFirstLayer], 10.0 / 3, 1e-12); // 5 reduced once
    EXPECT_NEAR(s[kMsFactor], 1.0255, 5e-5);
    EXPECT_EQ(s[kMsZCount], 15);
    EXPECT_EQ(s[kMsZRegular], 0);
    for (int k = 12; k < kMeshSettingsCount; ++k)
        EXPECT_EQ(s[static_cast<std::size_t>(k)], 0);
    EXPECT_TRUE(mc.XInPointsAllowed());

    mc.BuildXNodes();
    EXPECT_EQ(mc.xnodes.size(), 13u);
    mc.BuildZNodes();
    ASSERT_EQ(mc.znodes.size(), 15u);
    EXPECT_NEAR(mc.znodes[1], 10.0 / 3, 1e-12);
    // The factor was solved for 15 layers down to half the line's length (60 m); the 15 nodes
    // hold 14 of them.
    EXPECT_NEAR(mc.znodes.back(), layerSum(s[kMsFirstLayer], s[kMsFactor], 14), 1e-9);
    EXPECT_NEAR(mc.znodes.back() + s[kMsFirstLayer] * std::pow(s[kMsFactor], 14), 60, 1e-9);
}

struct SingleStationCase {
    arofdoubleM depths;
    // Expected distance from the station to either edge of the model.
    double half;
};

void PrintTo(const SingleStationCase &c, std::ostream *os)
{
    *os << c.depths.size() << "depths_half" << c.half;
}

class SingleStation : public ::testing::TestWithParam<SingleStationCase> {};

// One station has no line length to scale the mesh by, so the width comes from the depths. Depths
// of {0, 6, 20} give 3 on either side, half of the 6; a lone 0 or no depths at all give 50.
TEST_P(SingleStation, EdgesFromTheShallowestSensorAndAnEnd)
{
    const SingleStationCase c = GetParam();
    MeshConstructor mc;
    mc.positions = {250};
    mc.depths = c.depths;
    mc.DefaultSettings();
    const arofdoubleM &s = mc.meshsettings;
    EXPECT_EQ(s[kMsXInPoints], 0);
    EXPECT_DOUBLE_EQ(s[kMsXMin], 250 - c.half);
    EXPECT_DOUBLE_EQ(s[kMsXMax], 250 + c.half);
    EXPECT_EQ(s[kMsXCount], 10);
    // The model width stands for the line: the layers reach half of it.
    EXPECT_GT(s[kMsFirstLayer], 0);
    EXPECT_GE(s[kMsFactor], 1);
    EXPECT_NEAR(layerSum(s[kMsFirstLayer], s[kMsFactor], 15), c.half, 1e-6 * c.half);
    mc.BuildXNodes();
    expectNodes({mc.xnodes.front(), mc.xnodes.back()}, {250 - c.half, 250 + c.half});
}

INSTANTIATE_TEST_SUITE_P(Depths, SingleStation,
                         ::testing::Values(SingleStationCase{{0}, 50},
                                           SingleStationCase{{0, 6, 20}, 3},
                                           SingleStationCase{{}, 50}));

TEST(MeshDefaults, NoStationsStillEnds)
{
    MeshConstructor mc;
    mc.DefaultSettings();
    EXPECT_EQ(mc.meshsettings.size(), static_cast<std::size_t>(kMeshSettingsCount));
    // The same left edge as for a single station at 0 without sensor depths.
    EXPECT_DOUBLE_EQ(mc.meshsettings[kMsXMin], -50);
}

TEST(MeshDefaults, SensorsBelowTheSurfaceSetZInPoints)
{
    MeshConstructor mc;
    mc.positions = {0, 10, 20, 30, 40, 50};
    mc.depths = {0, 12, 30};
    mc.DefaultSettings();
    const arofdoubleM &s = mc.meshsettings;
    // The sensor depths themselves become the layering: minimum, maximum and count are those of
    // the three depths.
    EXPECT_EQ(s[kMsZInPoints], 1);
    EXPECT_EQ(s[kMsZMin], 0);
    EXPECT_EQ(s[kMsZMax], 30);
    EXPECT_EQ(s[kMsZCount], 3);
    EXPECT_EQ(s[kMsZRegular], 1);
    EXPECT_FALSE(mc.XInPointsAllowed());
}

TEST(MeshDefaults, LayeringOfTheNearestEarlierLine)
{
    const std::vector<arofdoubleM> lines = {
        settings({{kMsFirstLayer, 4}, {kMsFactor, 1.1}, {kMsZCount, 20}}),
        settings({{kMsFirstLayer, 7}, {kMsFactor, 1.3}, {kMsZCount, 9}}),
        {}, // the active line: no settings yet
    };
    MeshConstructor mc;
    mc.positions = {0, 10, 20, 30, 40};
    mc.depths = {0};
    mc.DefaultSettings(2, [&](int k) -> const arofdoubleM & { return lines[static_cast<std::size_t>(k)]; });
    EXPECT_EQ(mc.meshsettings[kMsFirstLayer], 7);
    EXPECT_EQ(mc.meshsettings[kMsFactor], 1.3);
    EXPECT_EQ(mc.meshsettings[kMsZCount], 9);
    EXPECT_EQ(mc.meshsettings[kMsXCount], 4); // the rest stays the line's own
}

TEST(MeshDefaults, PresentSettingsAreKept)
{
    MeshConstructor mc;
    mc.positions = {0, 10, 20, 30, 40};
    mc.meshsettings = settings({{kMsXCount, 33}});
    mc.DefaultSettings();
    // Defaults would have put 4 here for these five positions, so the 33 shows that a filled
    // vector is left alone.
    EXPECT_EQ(mc.meshsettings[kMsXCount], 33);
}

TEST(RegularizeNodes, AListBeyondTheNodeLimitIsCountedNotBuilt)
{
    // The 1 m mean gap splits the last gap into one node per metre.
    const arofdoubleM wild {0, 1, 2, 3, 1e9};
    // The last gap holds 1e9 - 3 parts and the first three gaps one each; one more node closes the
    // line.
    EXPECT_EQ(RegularizedNodeCount(wild), 1e9 + 1 - 3 + 3);
    // A refused list looks the same as the result for empty input, so the count is what tells the
    // two apart.
    EXPECT_TRUE(RegularizeNodes(wild).empty());
    // Three gaps of 1 and one of 4996 parts make 4999 intervals, hence exactly 5000 nodes. One
    // metre more is refused below.
    const arofdoubleM justFits {0, 1, 2, 3, kMaxMeshNodes - 1};
    EXPECT_EQ(RegularizedNodeCount(justFits), kMaxMeshNodes);
    EXPECT_EQ(RegularizeNodes(justFits).size(), static_cast<std::size_t>(kMaxMeshNodes));
    EXPECT_TRUE(RegularizeNodes({0, 1, 2, 3, kMaxMeshNodes}).empty());
}

// One rule for built and stored meshes: each axis within the node limit, and the cells' arrays
// within the memory a model may take.
TEST(MeshSizeCause, AxesAndMemoryAreBounded)
{
    // This is 1073741824 bytes, which the cause prints as 1.1 GB because it counts in units of
    // 10^9.
    const std::uint64_t gb = std::uint64_t(1) << 30;
    const double exact = MeshArrayBytes(1001, 1001);
    // 1001 nodes bound 1000 cells on each axis. An axis with one node or none has no cells, so 0
    // by 0 must not turn into (-1) * (-1) = 1 cell.
    EXPECT_EQ(exact, 1000.0 * 1000.0 * kMeshCellBytes);
    EXPECT_EQ(MeshArrayBytes(1, 5000), 0.0);
    EXPECT_EQ(MeshArrayBytes(0, 0), 0.0);
    struct Case {
        double x, z;
        std::uint64_t budget;
        const char *cause; // a part of the cause; null: the mesh fits
    };
    // A budget of 0 sets no memory limit here, so those rows test the node limit alone. A NaN
    // count must be reported as too many. A budget equal to the need still fits, and one byte less
    // does not.
    const Case cases[] = {
        {2, 2, 1 << 20, nullptr},
        {kMaxMeshNodes, 2, 0, nullptr},
        {2, kMaxMeshNodes, 0, nullptr},
        {kMaxMeshNodes + 1, 2, 0, "its 5001 X and 2 Z nodes exceed the 5000 a mesh axis may have"},
        {2, kMaxMeshNodes + 1, 0, "its 2 X and 5001 Z nodes exceed the 5000"},
        {20000, 20000, 0, "its 20000 X and 20000 Z nodes"},
        {std::nan(""), 2, 0, "exceed the 5000"},
        {5000, 5000, gb, "its cells would need 3.0 GB, more than the 1.1 GB a model may take"},
        {5000, 5000, 4 * gb, nullptr},
        {1001, 1001, static_cast<std::uint64_t>(exact), nullptr},
        {1001, 1001, static_cast<std::uint64_t>(exact) - 1, "its cells would need"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " x " + std::to_string(c.z));
        const std::string cause = MeshSizeCause(c.x, c.z, c.budget);
        if (!c.cause)
            EXPECT_EQ(cause, "");
        else
            EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
    }
}

TEST(MeshConstructor, NodeCountsFromSettingsAreBoundedAndExplained)
{
    MeshConstructor m;
    m.positions = {0, 10, 20, 30};
    m.depths = {0};
    m.meshsettings.assign(kMeshSettingsCount, 0.0);
    m.meshsettings[kMsXMin] = 0;
    m.meshsettings[kMsXMax] = 30;
    // A count like this must be refused before memory is reserved, since 1e12 doubles would take 8
    // TB.
    m.meshsettings[kMsXCount] = 1e12;
    m.meshsettings[kMsZCount] = 4;
    m.meshsettings[kMsFirstLayer] = 1;
    m.meshsettings[kMsFactor] = 1;
    m.BuildXNodes();
    m.BuildZNodes();
    // Each axis is judged on its own: X is refused and left empty while the four Z nodes are
    // built.
    EXPECT_TRUE(m.xnodes.empty());
    EXPECT_EQ(m.znodes.size(), 4u);
    EXPECT_NE(m.NodeLimitCause().find("1000000000000 X nodes"), std::string::npos)
        << m.NodeLimitCause();
    // The cause clears without a rebuild, so it follows the current settings and not the node
    // lists.
    m.meshsettings[kMsXCount] = 5;
    EXPECT_EQ(m.NodeLimitCause(), "");
    m.meshsettings[kMsZCount] = 1e7;
    EXPECT_NE(m.NodeLimitCause().find("Z nodes"), std::string::npos);
}

}  // namespace KESTRANE_UNITY_ID
