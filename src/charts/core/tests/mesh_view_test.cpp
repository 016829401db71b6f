#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include "charts/core/mesh_view.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

layer flatLayer(double depth, arofdoubleM density, arofcomplexM boundary = {})
{
    layer l;
    l.params[0] = std::move(density);
    l.boundary = boundary.empty() ? arofcomplexM{{0, depth}, {20, depth}} : std::move(boundary);
    return l;
}

// --- installing a mesh -------------------------------------------------------------------

TEST(MeshView, SetMeshResetsGridsMasksLimitsAndUndo)
{
    MeshModel m;
    MeshView view(m);
    m.SetMesh({0, 10, 20}, {0, 5, 10}, {}, 2);
    EXPECT_DOUBLE_EQ(m.halfspace, 2);
    EXPECT_DOUBLE_EQ(view.minvalue, -8);
    EXPECT_DOUBLE_EQ(view.maxvalue, 10); // 12 clamped to the value limit
    m.PushGrid();
    double v = 5;
    m.SetCellValue(0, 0, v);
    m.selected[1][1] = true;
    m.fixedcells[0][1] = true;
    m.limits[1][0] = {1, 3};
    m.fixedx[1] = true;
    view.editmode = 4;
    view.cursorcol = 1;
    view.freeoutline.push_back({3, 4});
    m.SaveUndo();
    view.minvalue = -3;

    m.SetMesh({0, 10, 20, 30}, {0, 5}, {}, 0);
    EXPECT_DOUBLE_EQ(m.halfspace, 2); // 0 keeps the present half-space value
    EXPECT_DOUBLE_EQ(view.cursorvalue, 2);
    EXPECT_DOUBLE_EQ(view.minvalue, -3); // a later mesh keeps the colour range
    ASSERT_EQ(m.grids.size(), 1u);
    EXPECT_EQ(m.gridorder, (arofintM{0}));
    EXPECT_EQ(m.curgrid, 0);
    EXPECT_EQ(m.grids[0], ararofdoubleM(3, arofdoubleM(1, 2.0)));
    EXPECT_EQ(m.selected, ararofboolM(3, arofboolM(1, false)));
    EXPECT_EQ(m.fixedcells, ararofboolM(3, arofboolM(1, false)));
    EXPECT_EQ(m.limits, ararofcomplexM(3, arofcomplexM(1, complexM{})));
    EXPECT_EQ(m.fixedx, arofboolM(4, false));
    EXPECT_EQ(m.fixedz, arofboolM(2, false));
    EXPECT_TRUE(view.freeoutline.empty());
    EXPECT_EQ(view.editmode, 1);
    EXPECT_EQ(view.cursorcol, -1);
    EXPECT_EQ(m.undobuf.filled(), 1);
    EXPECT_FALSE(m.Undo());
}

// --- colour range ------------------------------------------------------------------------

struct RangeCase {
    int scaletype;
    int mode;
    double max, min;
    double expectMin, expectMax;
};

void PrintTo(const RangeCase &c, std::ostream *os)
{
    *os << "scale" << c.scaletype << "_mode" << c.mode << "_" << c.max << "_" << c.min;
}

class RangeTable : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeTable, ClampsOrIgnores)
{
    const RangeCase c = GetParam();
    MeshModel m;
    MeshView v(m);
    m.valuelimits.table[0].bounds = {-10, 10};
    m.halfspace = 3;
    v.minvalue = -1;
    v.maxvalue = 1;
    v.scaletype = c.scaletype;
    v.SetRange(c.mode, c.max, c.min);
    EXPECT_DOUBLE_EQ(v.minvalue, c.expectMin);
    EXPECT_DOUBLE_EQ(v.maxvalue, c.expectMax);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RangeTable,
    ::testing::Values(RangeCase{0, 1, 20, 15, -10, 10},   // both clamp to the top: whole range
                      RangeCase{0, 1, -15, -20, -10, 10}, // both clamp to the bottom
                      RangeCase{0, 1, 3, 5, -1, 1},       // not ascending: ignored
                      RangeCase{0, 1, 10, 10, -1, 1},     // empty: ignored
                      RangeCase{0, 1, 8, -30, -10, 8},
                      RangeCase{1, 1, 5, 0, -1, 1},       // logarithmic needs a positive minimum
                      RangeCase{1, 1, 5, 0.5, 0.5, 5},
                      RangeCase{0, 0, 0, 0, -7, 10},      // around the half-space value 3
                      RangeCase{0, 2, 5, 1, -1, 1}));     // unknown mode

TEST(MeshView, PseudoLogPrecisionFromTheRange)
{
    MeshModel m;
    MeshView v(m);
    v.minvalue = -2000;
    v.maxvalue = 500;
    v.CalcPseudoLogPrecision();
    EXPECT_DOUBLE_EQ(v.logprecision, 10);
    v.minvalue = 0;
    v.maxvalue = 0.05;
    v.CalcPseudoLogPrecision();
    EXPECT_DOUBLE_EQ(v.logprecision, 1e-4);
}

// --- layered-model handles ---------------------------------------------------------------

// One pixel per metre in both directions.
const PixelMap kUnitPixels{[](double x) { return x; }, [](double z) { return z; }};

// Mesh 0..20 by 0..10 without relief. Layer 0 has one label at (10, 4); layer 1 has its boundary
// through (13, 8) and a label at (10, 9), midway down to zbottom = 10.
MeshModel pickMesh()
{
    MeshModel m;
    m.SetMesh({0, 10, 20}, {0, 5, 10}, {}, 0);
    m.layers = {flatLayer(0, {1}), flatLayer(8, {2}, {{0, 8}, {13, 8}, {20, 8}})};
    return m;
}

struct PickCase {
    double px, py;
    bool found;
    LayerHandle handle;
};

void PrintTo(const PickCase &c, std::ostream *os) { *os << "px" << c.px << "_py" << c.py; }

class PickTable : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickTable, BoundaryNodesBeforeLabels)
{
    const PickCase c = GetParam();
    MeshModel m = pickMesh();
    const MeshView v(m);
    LayerHandle h{-1, -1, -1};
    EXPECT_EQ(v.PickLayerNode(c.px, c.py, 0, kUnitPixels, h), c.found);
    if (c.found) {
        EXPECT_EQ(h.kind, c.handle.kind);
        EXPECT_EQ(h.layer, c.handle.layer);
        EXPECT_EQ(h.node, c.handle.node);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, PickTable,
    ::testing::Values(PickCase{13, 5, true, {0, 1, 1}},  // 3 px from a boundary node
                      PickCase{13, 4, true, {1, 0, 0}},  // 4 px from it, 3 px beside a label
                      PickCase{0, 11, true, {0, 1, 0}},
                      PickCase{10, 12.5, true, {1, 1, 0}}, // below the last label
                      PickCase{30, 30, false, {}},
                      PickCase{0, 4, false, {}}));        // 4 px from a node, 5 from a label

TEST(MeshLayers, TopLayerBoundaryIsNoHandle)
{
    MeshModel m = pickMesh();
    const MeshView v(m);
    LayerHandle h;
    // Right on the top layer's boundary node (0, 0), far from every label.
    EXPECT_FALSE(v.PickLayerNode(0, 0, 0, kUnitPixels, h));
}

}  // namespace KESTRANE_UNITY_ID
