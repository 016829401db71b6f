// The layered model: its start model over a mesh, the boundary accessors in both modes, the layer
// grid's texts and checks, the exchange of values with the mesh cells, and its point table and
// blanking file read back.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "soundings/layered_model.h"
#include "soundings/layered_travel_times.h"
#include "survey/polygon/polygon_geometry.h"
#include "layered_test_support.h"

using namespace kestrane;
using kestrane::fixture::steps;

namespace KESTRANE_UNITY_ID {

// A flat mesh 0..1000 m along the line, Z nodes every 10 m down to `deepest`.
struct Scene {
    MeshModel mesh;
    LayeredModel model;
    LayeredMainFacts facts;

    explicit Scene(double deepest = 500.0, double dz = 10.0)
    {
        mesh.SetMesh(steps(0, 1000, 50), steps(0, deepest, dz), {}, 0.0);
        model.mesh = &mesh;
        facts.densityLimits = {-1.0, 0.3};
        model.facts = [this] { return facts; };
    }
    // Boundary z of layer i at node j.
    double z(int i, int j) const { return model.layers[std::size_t(i)].boundary[std::size_t(j)].im; }
};

TEST(LayeredModel, StartModelFromTheMesh)
{
    Scene s;
    s.model.InitFromMain();
    EXPECT_DOUBLE_EQ(s.model.startThickness, 50.0);
    EXPECT_EQ(s.model.limits[0], (complexM {-1.0, 0.3}));
    s.model.layerCount = 4;
    s.model.BuildStartModel();
    ASSERT_EQ(s.model.layers.size(), 4u);
    const double depths[] = {50.0, 175.0, 487.5};
    for (int i = 1; i <= 3; ++i)
        for (int j = 0; j < 19; ++j)
            EXPECT_NEAR(s.z(i, j), depths[i - 1], 1e-9) << i << " " << j;
    for (int i = 0; i < 4; ++i) {
        const layer &l = s.model.layers[std::size_t(i)];
        EXPECT_EQ(l.boundary.size(), 19u);
        EXPECT_EQ(l.nodecount, i == 0 ? 5 : 3);
        for (double v : l.params[kLayerVelocity])
            EXPECT_NEAR(v, 0.3 * (i + 1), 1e-12);
        EXPECT_EQ(l.paramlimits[0], (complexM {-1.0, 0.3}));
    }
    EXPECT_DOUBLE_EQ(s.model.layers[2].nominalthickness, 312.5);
    // Depth mode: limits around the running depth.
    EXPECT_EQ(s.model.layers[1].thicknesslimits, (complexM {87.5, 350.0}));
    // The node spacing reaches both mesh ends.
    EXPECT_DOUBLE_EQ(s.model.layers[1].boundary.front().re, 0.0);
    EXPECT_DOUBLE_EQ(s.model.layers[1].boundary.back().re, 1000.0);
}

TEST(LayeredModel, FirstBoundarySinksUnderAValleyBetweenItsNodes)
{
    Scene s;
    // X nodes every 10 m; the surface dips 40 m between the first two boundary nodes.
    s.mesh.SetMesh(steps(0, 1000, 10), steps(0, 500, 10), {}, 0.0);
    for (std::size_t j = 0; j < s.mesh.xnodes.size(); ++j) {
        const double x = s.mesh.xnodes[j];
        s.mesh.relief[j] = x > 5 && x < 50 ? 40.0 * std::sin(M_PI * (x - 5) / 45.0) : 0.0;
    }
    s.model.InitFromMain();
    s.model.BuildStartModel();
    const arofcomplexM &b = s.model.layers[1].boundary;
    double thinnest = 1e9;
    for (std::size_t j = 0; j < s.mesh.xnodes.size(); ++j) {
        const double x = s.mesh.xnodes[j];
        const double h = InterpPoints(b, x) - s.mesh.relief[j];
        EXPECT_GE(h, 50.0 - 1e-9) << x;
        thinnest = std::min(thinnest, h);
    }
    // It sank in small steps, no further than needed.
    EXPECT_LT(thinnest, 50.0 + 0.02);
    EXPECT_GT(b[0].im, 50.0);
    EXPECT_NEAR(b[5].im, 50.0, 1e-9);
    // The deeper boundary keeps its thickness below the sunk one.
    EXPECT_NEAR(s.z(2, 0) - b[0].im, 125.0, 1e-9);

    // Brackets: between two nodes, on a node, outside.
    const arofcomplexM pts = {{0, 0}, {10, 0}, {20, 0}};
    EXPECT_EQ(FindBracket(pts, 15), std::make_pair(1, 2));
    EXPECT_EQ(FindBracket(pts, 10), std::make_pair(1, -1));
    EXPECT_EQ(FindBracket(pts, 25), std::make_pair(-1, -1));
}

TEST(LayeredModel, BoundaryValuesInThicknessAndDepthMode)
{
    for (const bool thickness : {true, false}) {
        Scene s;
        s.model.InitFromMain();
        s.model.layerCount = 4;
        s.model.ThicknessMode = thickness;
        s.model.BuildStartModel();
        s.model.SetBoundaryValue(0, 3, 80.0);
        EXPECT_NEAR(s.model.GetBoundaryValue(0, 3), 80.0, 1e-9);
        EXPECT_NEAR(s.z(1, 3), 80.0, 1e-9);
        // Thickness mode carries the deeper boundaries along; depth mode leaves them.
        EXPECT_NEAR(s.z(2, 3), thickness ? 205.0 : 175.0, 1e-9) << thickness;
        EXPECT_NEAR(s.z(3, 3), thickness ? 517.5 : 487.5, 1e-9) << thickness;
        EXPECT_NEAR(s.z(2, 4), 175.0, 1e-9);
        s.model.SetBoundaryValue(2, 3, 600.0);
        EXPECT_NEAR(s.model.GetBoundaryValue(2, 3), 600.0, 1e-9);
        EXPECT_EQ(s.model.BoundaryBase(3), 0.0);
        // The travel-time modeller counts depths when the model does not count thicknesses.
        LayeredTimeModel times(1);
        s.model.HandThicknessMode(times);
        EXPECT_EQ(times.forZ, !thickness);
    }
}

TEST(LayeredModel, RangeTextsKeepTheirSigns)
{
    EXPECT_EQ(SplitRangeText(RangeText(-0.3, 0.2)), (arofdoubleM {-0.3, 0.2}));
    EXPECT_EQ(SplitRangeText(RangeText(-5, -2)), (arofdoubleM {-5, -2}));
    EXPECT_EQ(RangeText(0.5, 0.5), "0.5");
    EXPECT_EQ(SplitRangeText("-0.4"), (arofdoubleM {-0.4}));
    EXPECT_EQ(SplitRangeText("0.1-0.5"), (arofdoubleM {0.1, 0.5}));
    EXPECT_EQ(SplitRangeText("-0.3--0.1"), (arofdoubleM {-0.3, -0.1}));
    EXPECT_TRUE(SplitRangeText("*").empty());
}

TEST(LayeredModel, GridShowsEditsAndChecksCells)
{
    Scene s;
    s.model.InitFromMain();
    s.model.BuildStartModel();
    // A mixed layer shows its range; one number sets every node.
    s.model.layers[0].params[0] = {-0.3, 0.0, 0.2, 0.1, 0.0};
    LayerGridView v = s.model.LayersToGrid(0);
    ASSERT_EQ(v.rows.size(), 3u);
    EXPECT_EQ(SplitRangeText(v.rows[0][1]), (arofdoubleM {-0.3, 0.2}));
    EXPECT_EQ(v.rows[1][1], "0");
    EXPECT_EQ(v.rows[2][4], "*");
    EXPECT_EQ(v.headers[4], "Z");
    // A range read back changes nothing.
    s.model.GridToLayers(0, v);
    EXPECT_EQ(s.model.layers[0].params[0], (arofdoubleM {-0.3, 0.0, 0.2, 0.1, 0.0}));

    // Density 12 is out of range; 0.5 widens the maximum from 0.3.
    EXPECT_FALSE(s.model.ValidateCell(0, v, 1, 1, "12"));
    EXPECT_FALSE(s.model.ValidateCell(0, v, 1, 1, "abc"));
    EXPECT_TRUE(s.model.ValidateCell(0, v, 1, 1, "0.5"));
    EXPECT_EQ(v.rows[1][3], "0.5");
    v.rows[1][1] = "0.5";
    // A minimum above the smallest value of the layer, a maximum below the largest.
    EXPECT_FALSE(s.model.ValidateCell(0, v, 2, 0, "-0.2"));
    EXPECT_TRUE(s.model.ValidateCell(0, v, 2, 0, "-0.4"));
    EXPECT_FALSE(s.model.ValidateCell(0, v, 3, 0, "0.1"));
    s.model.GridToLayers(0, v);
    for (double d : s.model.layers[1].params[0])
        EXPECT_EQ(d, 0.5);
    EXPECT_EQ(s.model.layers[1].paramlimits[0], (complexM {-1.0, 0.5}));

    // Depth mode: a depth above the layer above, or below the bottom, is refused; the half-space
    // has none.
    EXPECT_FALSE(s.model.ValidateCell(0, v, 4, 1, "40"));
    EXPECT_FALSE(s.model.ValidateCell(0, v, 4, 1, "600"));
    EXPECT_FALSE(s.model.ValidateCell(0, v, 4, 2, "300"));
    EXPECT_TRUE(s.model.ValidateCell(0, v, 4, 1, "300"));
    EXPECT_EQ(v.rows[1][6], "350");
    EXPECT_TRUE(s.model.ValidateCell(0, v, 4, 1, "400"));
    EXPECT_EQ(v.rows[1][6], "400");
    v.rows[1][4] = "400";
    EXPECT_FALSE(s.model.ValidateCell(0, v, 5, 1, "450"));
    EXPECT_FALSE(s.model.ValidateCell(0, v, 6, 1, "390"));
    s.model.GridToLayers(0, v);
    EXPECT_NEAR(s.z(2, 7), 400.0, 1e-9);
    EXPECT_NEAR(s.z(1, 7), 50.0, 1e-9);
}

TEST(LayeredModel, GridTextsTellValuesApart)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{0.081, "0.081"}, {0.08, "0.08"},     {-0.13, "-0.13"},      {0.055, "0.055"},
                 {487.5, "487.5"}, {100.0, "100"},     {123.456789, "123.457"}, {1e8, "100000000"},
                 {-2.0, "-2"},     {0.000123, "0.000123"}, {kMissing, "*"}};
    for (const auto &c : cases)
        EXPECT_EQ(LayerValueText(c.value), c.text) << c.text;
}

// What an inversion leaves: values and boundaries with every digit in use.
void invertedValues(LayeredModel &m)
{
    const double values[] = {0.081, -0.13, 0.055};
    for (std::size_t i = 0; i < m.layers.size(); ++i) {
        layer &l = m.layers[i];
        for (int k = 0; k < kLayerParamKinds; ++k)
            for (std::size_t j = 0; j < l.params[std::size_t(k)].size(); ++j)
                l.params[std::size_t(k)][j] =
                    k == 0 ? values[i % 3] : 0.1 + 1.0 / double(3 + k + 7 * i + j);
        // The second layer varies along the line.
        if (i == 1)
            l.params[0][1] = -0.1234567;
        for (std::size_t j = 0; i > 0 && j < l.boundary.size(); ++j)
            l.boundary[j].im += 0.0371 * double(j) + 1.0 / 7.0;
        l.paramlimits[0] = {-0.3333333333, 0.4142135623};
        l.thicknesslimits = {l.thicknesslimits.re * 1.0123456789,
                             l.thicknesslimits.im / 0.987654321};
    }
    m.startThickness = 48.7312345;
    m.thicknessFactor = 2.5123;
}

TEST(LayeredModel, GridReadBackUneditedKeepsEveryValueBitForBit)
{
    for (const bool thickness : {false, true})
        for (int kind = 0; kind < kShownLayerKinds; ++kind) {
            SCOPED_TRACE(std::string(thickness ? "thickness" : "depth") + " mode, kind "
                         + std::to_string(kind));
            Scene s;
            s.model.InitFromMain();
            s.model.BuildStartModel();
            s.model.ThicknessMode = thickness;
            invertedValues(s.model);
            const alayers before = s.model.layers;
            const double start = s.model.startThickness, factor = s.model.thicknessFactor;
            const double startValue = s.model.startValues[std::size_t(kind)];
            const LayerGridView v = s.model.LayersToGrid(kind);
            s.model.GridToLayers(kind, v);
            EXPECT_EQ(s.model.layers, before);
            EXPECT_EQ(s.model.startThickness, start);
            EXPECT_EQ(s.model.thicknessFactor, factor);
            EXPECT_EQ(s.model.startValues[std::size_t(kind)], startValue);
            // Read back once more, as a second press of OK would.
            s.model.GridToLayers(kind, s.model.LayersToGrid(kind));
            EXPECT_EQ(s.model.layers, before);
        }
}

TEST(LayeredModel, AnEditedCellTakesTheTypedNumberAndNoOtherChanges)
{
    Scene s;
    s.model.InitFromMain();
    s.model.BuildStartModel();
    invertedValues(s.model);
    const alayers before = s.model.layers;
    LayerGridView v = s.model.LayersToGrid(0);
    EXPECT_EQ(v.rows[0][1], "0.081");
    EXPECT_EQ(v.rows[2][1], "0.055");
    v.rows[2][1] = "0.06";      // the value typed over the shown one
    v.rows[0][3] = "0.5";       // a limit
    v.rows[1][4] = "  250.25 "; // a depth, with blanks around it
    s.model.GridToLayers(0, v);
    alayers expected = before;
    std::fill(expected[2].params[0].begin(), expected[2].params[0].end(), 0.06);
    expected[0].paramlimits[0].im = 0.5;
    // Depth mode under a flat relief at depth 0: the depth is the boundary's z.
    for (complexM &node : expected[2].boundary)
        node.im = 250.25;
    EXPECT_EQ(s.model.layers, expected);
}

TEST(LayeredModel, NodeCountsAndLayerCountFromTheGrid)
{
    Scene s;
    s.model.InitFromMain();
    s.model.BuildStartModel();
    s.model.layers[0].params[0] = {0.0, 0.1, 0.2, 0.3, 0.4};
    LayerGridView v = s.model.LayersToGrid(0);
    // Two nodes in the first layer: the old values resampled at the mesh ends.
    v.firstLayerNodes = 2;
    v.geometryNodes = 7;
    v.layerCount = 4;
    s.model.GridToLayers(0, v);
    ASSERT_EQ(s.model.layers.size(), 4u);
    EXPECT_EQ(s.model.layers[0].nodecount, 2);
    ASSERT_EQ(s.model.layers[0].params[0].size(), 2u);
    EXPECT_NEAR(s.model.layers[0].params[0][0], 0.0, 1e-12);
    EXPECT_NEAR(s.model.layers[0].params[0][1], 0.4, 1e-12);
    EXPECT_EQ(s.model.layers[0].paramfixed[3].size(), 2u);
    for (const layer &l : s.model.layers)
        EXPECT_EQ(l.boundary.size(), 7u);
    // The appended layer lies its nominal thickness below the old last boundary.
    EXPECT_NEAR(s.z(3, 2) - s.z(2, 2), s.model.layers[2].nominalthickness, 1e-9);
    EXPECT_EQ(s.model.layers[3].params[kLayerVelocity], s.model.layers[2].params[kLayerVelocity]);
    // Fewer layers drop the deepest.
    v = s.model.LayersToGrid(0);
    v.layerCount = 2;
    s.model.GridToLayers(0, v);
    EXPECT_EQ(s.model.layers.size(), 2u);

    // Build with two first-layer nodes puts them at the mesh ends.
    s.model.BuildStartModel();
    EXPECT_EQ(s.model.ParameterNodeX(s.model.layers[0].nodecount), (arofdoubleM {0.0, 1000.0}));
    EXPECT_EQ(s.model.ParameterNodeX(1), (arofdoubleM {500.0}));
}

TEST(LayeredModel, CellsTakeTheLayersAndGiveThemBack)
{
    Scene s(200.0, 10.0);
    s.model.InitFromMain();
    s.model.layerCount = 2;
    s.model.startThickness = 55.0; // the boundary halves the cells from 50 to 60 m
    s.model.BuildStartModel();
    for (double &v : s.model.layers[0].params[0])
        v = 0.2;
    for (double &v : s.model.layers[1].params[0])
        v = 0.6;
    s.mesh.layers = s.model.layers;
    s.model.SaveToMesh();
    const ararofdoubleM &grid = s.mesh.grids[0];
    EXPECT_NEAR(grid[3][2], 0.2, 1e-12);
    EXPECT_NEAR(grid[3][5], 0.4, 1e-12); // half and half
    EXPECT_NEAR(grid[3][10], 0.6, 1e-12);

    // Below the closure of the last layer (100 m under its top) nothing reaches a cell.
    Scene deep(400.0, 10.0);
    deep.model.InitFromMain();
    deep.model.layerCount = 2;
    deep.model.startThickness = 50.0;
    deep.model.BuildStartModel();
    // The closure lies 100 m under the last top, or 10 m under the model bottom when that is
    // deeper: a bottom read before the mesh grew leaves the deepest cells outside every layer.
    deep.mesh.zbottom = 100.0;
    deep.model.SaveToMesh();
    EXPECT_EQ(deep.mesh.grids[0][0][30], kMissing);
    EXPECT_EQ(deep.mesh.grids[0][0][10], 0.0);

    // Back from the cells: each layer gets its own value again; the magnetic nodes of a
    // gravity-only line become 0, and a node no sample reaches keeps its value.
    for (layer &l : s.mesh.layers) {
        std::fill(l.params[0].begin(), l.params[0].end(), 0.0);
        std::fill(l.params[1].begin(), l.params[1].end(), 7.0);
    }
    s.model.layers.clear();
    s.model.LoadFromMesh();
    ASSERT_EQ(s.mesh.layers.size(), 2u);
    for (double v : s.mesh.layers[0].params[0])
        EXPECT_NEAR(v, 0.2, 0.03);
    for (double v : s.mesh.layers[1].params[0])
        EXPECT_NEAR(v, 0.6, 0.03);
    for (const layer &l : s.mesh.layers)
        for (double v : l.params[1])
            EXPECT_EQ(v, 0.0);
    EXPECT_EQ(s.model.layers, s.mesh.layers);

    // A layer that lies above the mesh top gets no sample: it keeps its values.
    for (complexM &p : s.mesh.layers[1].boundary)
        p.im = 0.0;
    s.mesh.layers[0].params[0].assign(5, 3.0);
    s.model.LoadFromMesh();
    for (double v : s.mesh.layers[0].params[0])
        EXPECT_EQ(v, 3.0);

    // A sample on an outline vertex is outside.
    const arofcomplexM outline = s.model.LayerOutline(
        1, [&](const arofcomplexM &top) { return s.model.DeepClosure(top); });
    EXPECT_FALSE(PointInPolygon(outline[2], outline));
}

TEST(LayeredModel, PointTableAndBlankingFileReadBack)
{
    Scene s(100.0, 20.0);
    s.model.InitFromMain();
    s.model.layerCount = 3;
    s.model.startThickness = 20.0;
    s.model.thicknessFactor = 1.0;
    s.model.BuildStartModel();
    for (double &v : s.model.layers[1].params[0])
        v = -0.25;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrane_layers";
    std::filesystem::create_directories(dir);
    LayersExportFrame frame {5.0, 0.0, 150.0};
    ASSERT_TRUE(s.model.SaveLayersGrid(dir / "model.dat", frame));
    ASSERT_TRUE(s.model.SaveLayersBLN(dir / "model.bln", frame));

    std::ifstream table(dir / "model.dat", std::ios::binary);
    std::string line;
    std::getline(table, line);
    EXPECT_EQ(line, "X   Z grav \r");
    int rows = 0, second = 0;
    while (std::getline(table, line)) {
        ++rows;
        std::istringstream fields(line);
        double x, z, g;
        ASSERT_TRUE(fields >> x >> z >> g) << line;
        std::string more;
        EXPECT_FALSE(fields >> more) << line;
        EXPECT_EQ(line.size(), 3u * 24u + 1u) << line; // three 23-character fields, blanks, CR
        const double depth = -z - 5.0;
        if (depth > 20.0 + 1e-9 && depth < 40.0 - 1e-9) {
            EXPECT_EQ(g, -0.25);
            ++second;
        }
        if (depth < 20.0 - 1e-9) {
            EXPECT_EQ(g, 0.0);
        }
    }
    EXPECT_GT(second, 0);
    EXPECT_GT(rows, 100);

    std::ifstream bln(dir / "model.bln", std::ios::binary);
    std::vector<std::vector<std::pair<double, double>>> polylines;
    while (std::getline(bln, line)) {
        const int count = std::stoi(line);
        auto &pts = polylines.emplace_back();
        for (int k = 0; k < count; ++k) {
            ASSERT_TRUE(std::getline(bln, line));
            const auto comma = line.find(',');
            ASSERT_NE(comma, std::string::npos);
            pts.emplace_back(StrToValue(line.substr(0, comma)),
                             StrToValue(line.substr(comma + 1, line.size() - comma - 2)));
        }
    }
    ASSERT_EQ(polylines.size(), 3u);
    for (const auto &pts : polylines)
        EXPECT_EQ(pts.front(), pts.back());
    // The first starts on the surface; the last reaches the axis maximum.
    EXPECT_EQ(polylines[0].front(), std::make_pair(0.0, -5.0));
    const auto &last = polylines[2];
    EXPECT_EQ(last[last.size() - 2], std::make_pair(0.0, -155.0));
    EXPECT_EQ(last[last.size() - 3], std::make_pair(1000.0, -155.0));
    std::filesystem::remove_all(dir);
}

}  // namespace KESTRANE_UNITY_ID
