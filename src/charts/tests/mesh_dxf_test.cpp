// The mesh section's DXF drawing read back by ezdxf: its layers in their order, the cells and
// their colours, the contour bands and isolines, the colour bar's level texts, the boreholes and
// the pattern table, and the drawing's orientation.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <set>

#include "charts/contour/pseudo_section.h"
#include "charts/section2d/mesh_dxf.h"
#include "ezdxf_reader.h"
#include "survey/mesh_model.h"

#pragma push_macro("slots")
#undef slots
#include "survey/list_routines.h"
#pragma pop_macro("slots")

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// 4 x 3 cells over 0 .. 100 m and 0 .. 20 m; cell (c, r) holds 0.1 c + 0.01 r.
struct Section {
    MeshModel mesh;
    ararofdoubleM grid;
    TPseudoSection2d contour;
    Section()
    {
        mesh.SetMesh({0, 25, 50, 75, 100}, {0, 5, 12, 20}, {}, 1.0);
        grid.assign(4, arofdoubleM(3));
        for (std::size_t c = 0; c < 4; ++c)
            for (std::size_t r = 0; r < 3; ++r)
                grid[c][r] = 0.1 * double(c) + 0.01 * double(r);
        contour.resize(800, 400);
        ContourSection &s = contour.section();
        s.gridmode = true;
        s.gridx = mesh.xnodes;
        s.gridz = mesh.znodes;
        s.gridvalues.assign(5, arofdoubleM(4));
        for (std::size_t i = 0; i < 5; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                s.gridvalues[i][j] = 0.07 * double(i) + 0.001 * double(j);
        contour.Rebuild(true);
        contour.MakeLevels();
        // Levels 0.05 apart from 0.
        s.levels = {0.0, 0.05, 0.1, 0.15, 0.2, 0.25};
        s.lineshown.assign(s.levels.size(), true);
        s.bandcolors = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080};
        s.linecolors.assign(s.levels.size(), 0);
        contour.Redraw();
    }
    MeshDxfInput input(const arcar *boreholes = nullptr)
    {
        MeshDxfInput in;
        in.mesh = &mesh;
        in.grid = &grid;
        // Cells coloured by value: red grows with it (0x00BBGGRR).
        in.valueColor = [](double v) { return int(std::lround(v * 500.0)) & 0xFF; };
        in.contours = &contour;
        in.boreholes = boreholes;
        return in;
    }
};

carotagedata column(double position, int kind, int layers, int firstCode)
{
    carotagedata b;
    b.kind = kind;
    b.position = position;
    b.bandleft = position - 2;
    b.bandright = position + 2;
    for (int k = 0; k < layers; ++k) {
        b.samples.push_back({double(k), 0.0});
        b.samples.push_back({double(k + 1), 0.0});
        for (int twice = 0; twice < 2; ++twice) {
            b.colors.push_back(0x010000 * (k + 1)); // blue grows with the layer
            b.patterns.push_back(firstCode + k);
        }
    }
    return b;
}

TEST(MeshDxf, LayersCellsContoursAndColourBarReadBackByEzdxf)
{
    QTemporaryDir dir;
    Section s;
    const QString file = dir.filePath(QStringLiteral("mesh.dxf"));
    ASSERT_TRUE(ExportMeshDXF(file.toStdString(), s.input(), OutputScales {}));
    const QJsonObject doc = readBack(file);
    EXPECT_EQ(doc.value("errors").toInt(), 0);
    QStringList order;
    // ezdxf's audit adds its own "Defpoints" layer.
    for (const QJsonValue &v : doc.value("order").toArray())
        if (v.toString() != QStringLiteral("Defpoints"))
            order << v.toString();
    EXPECT_EQ(order, (QStringList {"boreholes", "0", "mesh", "contours", "isolines", "cutting",
                                   "colorbar"}));
    for (const char *type : {"LWPOLYLINE", "HATCH", "LINE", "TEXT"})
        EXPECT_TRUE(entities(doc, type, "cutting").empty()) << type;

    // (nx - 1)(nz - 1) closed cells on "mesh", as many fills of the cells' colours on "0".
    const auto cells = entities(doc, "LWPOLYLINE", "mesh");
    ASSERT_EQ(cells.size(), 12u);
    for (const QJsonObject &e : cells)
        EXPECT_TRUE(e.value("closed").toBool());
    const auto fills = entities(doc, "HATCH", "0");
    ASSERT_EQ(fills.size(), 12u);
    std::multiset<int> colours, expected;
    for (const QJsonObject &e : fills) {
        EXPECT_TRUE(e.value("solid").toBool());
        colours.insert(e.value("rgb").toInt());
    }
    for (const arofdoubleM &col : s.grid)
        for (double v : col)
            expected.insert((int(std::lround(v * 500.0)) & 0xFF) << 16);
    EXPECT_EQ(colours, expected);

    // Scales 1: x = 100 m at drawing X = 100; the deeper nodes lower (depth 20 m at Y = -20).
    bool right = false, deep = false;
    for (const QJsonObject &e : cells) {
        right = right || hasPoint(e, 100, 0);
        deep = deep || hasPoint(e, 0, -20);
        EXPECT_FALSE(hasPoint(e, 0, 20));
    }
    EXPECT_TRUE(right);
    EXPECT_TRUE(deep);

    // The bands and the isolines of the contour chart, drawn as geometry.
    EXPECT_FALSE(entities(doc, "HATCH", "contours").empty());
    EXPECT_FALSE(entities(doc, "LWPOLYLINE", "isolines").empty());
    for (const QJsonObject &e : entities(doc, "HATCH", "contours"))
        for (const QJsonValue &p : e.value("points").toArray()) {
            EXPECT_GE(p.toArray()[0].toDouble(), -1e-6);
            EXPECT_LE(p.toArray()[0].toDouble(), 100 + 1e-6);
            EXPECT_LE(p.toArray()[1].toDouble(), 1e-6);
        }

    // The colour bar: a band per fill colour, the level texts 0 and 0.25.
    EXPECT_EQ(entities(doc, "HATCH", "colorbar").size(), 7u);
    QStringList texts;
    for (const QJsonObject &e : entities(doc, "TEXT", "colorbar"))
        texts << e.value("text").toString();
    EXPECT_TRUE(texts.contains("0")) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains("0.25")) << texts.join(' ').toStdString();
}

TEST(MeshDxf, BoreholesAtTheBoundsAndTheNinthPatternSolid)
{
    QTemporaryDir dir;
    Section s;
    // Nine layers of nine codes: codes 10 .. 17 fill the table, so 10 (style 0) and 18 (not in
    // it) are solid, 11 is clear and the others hatched by lines.
    arcar boreholes = {column(0, 2, 9, 10), column(100, 2, 1, 10), column(100.5, 2, 1, 10),
                       column(50, 0, 1, 10)};
    const QString file = dir.filePath(QStringLiteral("holes.dxf"));
    ASSERT_TRUE(ExportMeshDXF(file.toStdString(), s.input(&boreholes), OutputScales {}));
    const QJsonObject doc = readBack(file);
    EXPECT_EQ(doc.value("errors").toInt(), 0);
    // Outlines: nine layers at x = 0 and one at x = 100; none beyond the mesh, no curve.
    const auto outlines = entities(doc, "LWPOLYLINE", "boreholes");
    EXPECT_EQ(outlines.size(), 10u);
    const auto solid = entities(doc, "HATCH", "boreholes");
    ASSERT_EQ(solid.size(), 3u);
    std::set<int> colours;
    for (const QJsonObject &e : solid)
        colours.insert(e.value("rgb").toInt());
    // Layer 1 (code 10) in both boreholes and layer 9 (code 18).
    EXPECT_EQ(colours, (std::set<int> {0x000001, 0x000009}));
    EXPECT_FALSE(entities(doc, "LINE", "boreholes").empty());
}

TEST(MeshDxf, TablesLabelsAndRefusedScales)
{
    arofintM table;
    for (int code : {5, 7, 5, 9})
        AddUniqueInt(table, code);
    EXPECT_EQ(table, (arofintM {5, 7, 9}));
    EXPECT_EQ(IndexOfInt(table, 9), 2);
    EXPECT_EQ(IndexOfInt(table, 4), 0);
    struct Case {
        double value, spacing;
        const char *text;
    } cases[] = {{0.0, 0.05, "0"}, {0.25, 0.05, "0.25"}, {150, 50, "150"}, {0.3, 0.1, "0.3"},
                 {-0.004, 0.002, "-0.004"}, {2.5, 0.0, "2"}};
    for (const Case &c : cases)
        EXPECT_EQ(LevelLabel(c.value, c.spacing), c.text) << c.value;

    QTemporaryDir dir;
    Section s;
    const QString file = dir.filePath(QStringLiteral("refused.dxf"));
    EXPECT_FALSE(ExportMeshDXF(file.toStdString(), s.input(), OutputScales {kMissing, 1, 1}));
    EXPECT_FALSE(ExportMeshDXF(file.toStdString(), s.input(), OutputScales {1, 0, 1}));
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace KESTRANE_UNITY_ID
