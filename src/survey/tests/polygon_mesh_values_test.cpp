#include <gtest/gtest.h>

#include "survey/polygon/polygon_mesh_values.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A polygon model whose frame is listed by four corner nodes and whose polygons are rectangles of
// their own nodes: the transfers only ask which ring holds a point.
struct Model {
    Tnodes nodes;
    AllSpolygon polys;

    explicit Model(PolyProp frameValue, double width = 30, double depth = 30)
    {
        polys.push_back({rect(0, 0, width, depth, frameValue)});
    }
    Polygon rect(double x0, double z0, double x1, double z1, PolyProp value)
    {
        Polygon p;
        for (const complexM c : {complexM {x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}) {
            tnode n;
            n.x = c.re;
            n.z = c.im;
            p.nodes.push_back(int(nodes.size()));
            nodes.push_back(n);
        }
        p.props[kSlotDensity] = value;
        p.props[kSlotSusceptibility] = 0.0;
        return p;
    }
    void add(double x0, double z0, double x1, double z1, PolyProp value)
    {
        polys.push_back({rect(x0, z0, x1, z1, value)});
    }
};

MeshModel flatMesh(const arofdoubleM &x, const arofdoubleM &z, double fill)
{
    MeshModel m;
    m.SetMesh(x, z, {}, 0.0);
    for (auto &column : m.grids[0])
        for (double &v : column)
            v = fill;
    return m;
}

double slot(const Polygon &p, int s)
{
    return *PropToDouble(p.props[std::size_t(s)]);
}

TEST(PolygonMeshValues, FiveSamplesInTheirOrder)
{
    const MeshModel mesh = flatMesh({0, 30, 60}, {0, 30}, 0);
    const auto s = CellSamples(mesh, 1, 0);
    const complexM expected[] = {{40, 10}, {50, 10}, {40, 20}, {50, 20}, {45, 15}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(s[std::size_t(k)].re, expected[k].re, 1e-9) << k;
        EXPECT_NEAR(s[std::size_t(k)].im, expected[k].im, 1e-9) << k;
    }
}

TEST(PolygonMeshValues, FrameOnlyGivesEveryCellTheFrameValue)
{
    MeshModel mesh = flatMesh({0, 10, 20, 30}, {0, 10, 30}, 7);
    const Model m(2.5);
    ASSERT_TRUE(PolygonsToMesh(m.polys, m.nodes, 0, mesh));
    for (const auto &column : mesh.grids[0])
        for (double v : column)
            EXPECT_DOUBLE_EQ(v, 2.5);
}

TEST(PolygonMeshValues, ASplitCellTakesTheMeanOfItsSamplesNotTheLargerShare)
{
    // One cell 30 x 30; the left polygon holds samples 1 and 3, the right one (most of the area)
    // samples 2, 4 and 5.
    MeshModel mesh = flatMesh({0, 30}, {0, 30}, 0);
    Model m(0.0);
    m.add(0, 0, 12, 30, 1.0);
    m.add(12, 0, 30, 30, 4.0);
    ASSERT_TRUE(PolygonsToMesh(m.polys, m.nodes, 0, mesh));
    EXPECT_DOUBLE_EQ(mesh.grids[0][0][0], (1 + 4 + 1 + 4 + 4) / 5.0);
}

TEST(PolygonMeshValues, TheActiveMethodsSlotAndTextValues)
{
    MeshModel mesh = flatMesh({0, 30}, {0, 30}, 0);
    Model m(std::string("0.5"));
    m.add(0, 0, 12, 30, std::string("not a number")); // counts as the frame
    ASSERT_TRUE(PolygonsToMesh(m.polys, m.nodes, 0, mesh));
    EXPECT_DOUBLE_EQ(mesh.grids[0][0][0], 0.5);

    m.polys[1][0].props[kSlotSusceptibility] = 10.0;
    ASSERT_TRUE(PolygonsToMesh(m.polys, m.nodes, 1, mesh));
    EXPECT_DOUBLE_EQ(mesh.grids[0][0][0], (10 + 0 + 10 + 0 + 0) / 5.0);

    // Nothing is a number: the cell keeps its value.
    m.polys[0][0].props[kSlotDensity] = std::string("x");
    mesh.grids[0][0][0] = 9;
    ASSERT_TRUE(PolygonsToMesh(m.polys, m.nodes, 0, mesh));
    EXPECT_DOUBLE_EQ(mesh.grids[0][0][0], 9);
}

TEST(PolygonMeshValues, NoCellsOrNoFrameChangeNothing)
{
    MeshModel empty;
    const Model m(1.0);
    EXPECT_FALSE(PolygonsToMesh(m.polys, m.nodes, 0, empty));
    MeshModel mesh = flatMesh({0, 30}, {0, 30}, 3);
    EXPECT_FALSE(PolygonsToMesh({}, {}, 0, mesh));
    EXPECT_DOUBLE_EQ(mesh.grids[0][0][0], 3);
}

TEST(PolygonMeshValues, PolygonsTakeTheMeanOfTheirSamplesATinyOneGetsOne)
{
    // Two columns: 2 on the left, 6 on the right.
    MeshModel mesh = flatMesh({0, 30, 60}, {0, 30}, 0);
    mesh.grids[0][0][0] = 2;
    mesh.grids[0][1][0] = 6;
    Model m(99.0, 60, 30);
    m.add(0, 0, 30, 30, 0.0); // the whole left cell: all its five samples
    m.add(1, 1, 1.5, 1.5, 0.0); // between the samples of every cell
    MeshToPolygons(m.polys, m.nodes, 0, mesh);
    EXPECT_DOUBLE_EQ(slot(m.polys[1][0], kSlotDensity), 2);
    EXPECT_DOUBLE_EQ(slot(m.polys[1][0], 11), 5);
    EXPECT_DOUBLE_EQ(slot(m.polys[2][0], kSlotDensity), 1);
    EXPECT_DOUBLE_EQ(slot(m.polys[2][0], 11), 0);
    EXPECT_DOUBLE_EQ(slot(m.polys[0][0], kSlotDensity), 6); // the frame: the right cell
    EXPECT_DOUBLE_EQ(slot(m.polys[0][0], 11), 5);
}

}  // namespace KESTRANE_UNITY_ID
