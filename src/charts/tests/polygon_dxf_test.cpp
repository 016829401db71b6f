// The polygon chart's DXF drawing, read back by a third-party reader (python3-ezdxf), its output
// scales dialog, and the model box resize with its question.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

#include "charts/polygon/polygon_chart.h"
#include "charts/polygon/polygon_dxf.h"
#include "charts/settings_text.h"
#include "ezdxf_reader.h"

#pragma push_macro("slots")
#undef slots
#include "survey/polygon/polygon_topology.h"
#pragma pop_macro("slots")

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Goes round the outline from the corner with the smaller x and depth, without repeating it.
// Depths are positive downwards here, while the drawing has them as negative y.
arofcomplexM rect(double x0, double x1, double z0, double z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

// Appends a one-polygon body and sets its brush text in slot 1 and its colour in slot 4. The
// chart's shapes are not rebuilt, so a test that needs them calls RebuildShapes itself.
void addBody(TPolygonChart &c, const arofcomplexM &pts, const std::string &brush, int colour)
{
    PolygonSection &m = c.model();
    ASSERT_TRUE(AddPolygonFromPoints(pts, m.polymodel, m.nodelist, m.defaultprops));
    m.polymodel.back()[0].props[1] = brush;
    m.polymodel.back()[0].props[4] = colour;
}

// The brush is green, so a fill that took its colour from the brush and not from the polygon's
// colour slot would be noticed.
std::string brushText(plot::BrushStyle style)
{
    return BrushToStr(plot::Brush {0x00FF00, style}).toStdString();
}

TEST(PolygonDxf, LayersFillsLinesAndAxesReadBackByEzdxf)
{
    TPolygonChart c;
    c.resize(800, 400);
    c.NewModel({}, false, {0, 1000, 0, 200});
    addBody(c, rect(100, 300, 50, 150), brushText(plot::BrushStyle::Solid), 0x0000FF); // red
    addBody(c, rect(500, 700, 50, 150), brushText(plot::BrushStyle::Cross), 0x00FF00);
    addBody(c, rect(750, 900, 20, 60), "*", 0xFF0000); // no brush setting
    // Three points set this line apart from the rectangles when the polylines are read back.
    c.model().drawnlines.push_back(line {{{0, 10}, {500, 20}, {1000, 10}}, {}, "top", ""});
    c.RebuildShapes();
    c.ShowModelBox();

    QTemporaryDir dir;
    const QString file = dir.filePath("model.dxf");
    ASSERT_TRUE(c.ExportDXF(file.toStdString(), OutputScales {}));
    const QJsonObject doc = readBack(file);
    EXPECT_EQ(doc.value("errors").toInt(), 0);
    QStringList layers;
    for (const QJsonValue &v : doc.value("layers").toArray())
        layers << v.toString();
    for (const char *l : {"0", "polygons", "axises"})
        EXPECT_TRUE(layers.contains(l)) << l;

    // The frame on "0", closed, through the box corners.
    const auto frame = entities(doc, "LWPOLYLINE", "0");
    // The count is asserted because the checks below index the first entry.
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_TRUE(frame[0].value("closed").toBool());
    // Depth 200 becomes y = -200, since y grows upwards in a DXF drawing and depth grows
    // downwards.
    EXPECT_TRUE(hasPoint(frame[0], 0, -200));
    EXPECT_TRUE(hasPoint(frame[0], 1000, -200));

    // One fill, for the solid brush, in the polygon's colour; three outlines and the line.
    const auto fills = entities(doc, "HATCH", "polygons");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_TRUE(fills[0].value("solid").toBool());
    // The model keeps red in the lowest byte and the reader gives it in the highest, so 0x0000FF
    // comes back as 0xFF0000. The crossed brush and the "*" give no fill.
    EXPECT_EQ(fills[0].value("rgb").toInt(), 0xFF0000);
    const auto outlines = entities(doc, "LWPOLYLINE", "polygons");
    ASSERT_EQ(outlines.size(), 4u);
    // The node (100, 50) lies where the section shows it: 100 along, 50 below the surface.
    int withNode = 0;
    // The bool adds 0 or 1. The other bodies start at x = 500 and 750, so just one outline can
    // have this corner.
    for (const QJsonObject &o : outlines)
        withNode += hasPoint(o, 100, -50);
    EXPECT_EQ(withNode, 1);
    int drawnLine = 0;
    for (const QJsonObject &o : outlines)
        drawnLine += hasPoint(o, 500, -20) && o.value("points").toArray().size() == 3;
    EXPECT_EQ(drawnLine, 1);

    // Ticks and numeric labels on "axises": the bottom axis's below the frame's bottom.
    const auto texts = entities(doc, "TEXT", "axises");
    const auto ticks = entities(doc, "LINE", "axises");
    EXPECT_GE(texts.size(), 4u);
    // Labels and ticks come in pairs, so a tick without its number, or the reverse, changes one of
    // the counts.
    EXPECT_EQ(ticks.size(), texts.size());
    bool bottomTick = false;
    for (const QJsonObject &t : ticks)
        bottomTick = bottomTick || hasPoint(t, 500, -200);
    EXPECT_TRUE(bottomTick);
}

TEST(PolygonDxf, ScalesMultiplyAndAnUnwritableFileIsAnError)
{
    TPolygonChart c;
    c.resize(800, 400);
    c.NewModel({}, false, {0, 1000, 0, 200});
    // The clear brush must give an outline and no fill. The shapes are not rebuilt before the
    // export, so the outline comes from the model itself.
    addBody(c, rect(100, 300, 50, 150), brushText(plot::BrushStyle::Clear), 0);
    c.ShowModelBox();
    QTemporaryDir dir;
    const QString file = dir.filePath("scaled.dxf");
    // H = 2 stretches along the section, V = 3 stretches the depth, and S = 0.5 multiplies both.
    ASSERT_TRUE(c.ExportDXF(file.toStdString(), OutputScales {2, 3, 0.5}));
    const QJsonObject doc = readBack(file);
    EXPECT_TRUE(entities(doc, "HATCH", "polygons").empty());
    const auto outlines = entities(doc, "LWPOLYLINE", "polygons");
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_TRUE(hasPoint(outlines[0], 100, -75)); // 100 * 0.5 * 2, 50 * 0.5 * 3

    // The folders on the way don't exist and the export doesn't create them, so it has to report
    // failure.
    EXPECT_FALSE(c.ExportDXF(dir.filePath("missing/folder/x.dxf").toStdString(), OutputScales {}));
}

TEST(PolygonDxf, OutputScalesDialogRefusesValuesNotAboveZero)
{
    OutputScalesDialog d;
    EXPECT_EQ(d.windowTitle(), "Output scales");
    for (QLineEdit *e : {d.horizontalScaleEdit, d.verticalScaleEdit, d.metreScaleEdit})
        EXPECT_EQ(e->text(), "1");
    // One field is wrong in each refused row: zero, negative, not a number or blank. The accepted
    // row has a decimal comma, which must be read as 0.5.
    struct Case {
        QString h, v, s;
        bool accepted;
    } cases[] = {{"2", "3", "0,5", true}, {"0", "1", "1", false}, {"1", "-2", "1", false},
                 {"1", "1", "abc", false}, {"1", "1", "", false}};
    for (const Case &k : cases) {
        d.horizontalScaleEdit->setText(k.h);
        d.verticalScaleEdit->setText(k.v);
        d.metreScaleEdit->setText(k.s);
        // open returns at once, unlike exec, so accept can be called directly. A dialog that is
        // still visible afterwards has refused the values.
        d.open();
        d.accept();
        EXPECT_EQ(d.isVisible(), !k.accepted) << k.h.toStdString() << k.v.toStdString()
                                               << k.s.toStdString();
        // A refused dialog is still open; hiding it gives the next case the same start.
        d.hide();
    }
    OutputScales s;
    d.horizontalScaleEdit->setText("2");
    d.verticalScaleEdit->setText("3");
    d.metreScaleEdit->setText("0,5");
    ASSERT_TRUE(d.read(s));
    EXPECT_EQ(s.H, 2);
    EXPECT_EQ(s.V, 3);
    EXPECT_EQ(s.S, 0.5);
}

TEST(PolygonResize, QuestionOnlyWhenPolygonsStickOutAndNoAnswerKeepsEverything)
{
    // The narrower box 200 .. 800 by 30 deep cuts into both bodies. Yes gives a box that holds
    // them, here the old 0 .. 1000 by 200; No takes the wanted box although they stick out. No
    // answer returns false, as does a box equal to the present one, which raises no question.
    struct Case {
        const char *name;
        ModelBox wanted;
        ResizeAnswer answer;
        int asked;
        bool result;
        ModelBox box;
    } cases[] = {
        {"enlarge", {-100, 1200, 0, 300}, ResizeAnswer::None, 0, true, {-100, 1200, 0, 300}},
        {"shrink yes", {200, 800, 0, 30}, ResizeAnswer::Yes, 1, true, {0, 1000, 0, 200}},
        {"shrink no", {200, 800, 0, 30}, ResizeAnswer::No, 1, true, {200, 800, 0, 30}},
        {"no answer", {200, 800, 0, 30}, ResizeAnswer::None, 1, false, {0, 1000, 0, 200}},
        {"same box", {0, 1000, 0, 200}, ResizeAnswer::Yes, 0, false, {0, 1000, 0, 200}},
    };
    for (const Case &k : cases) {
        TPolygonChart c;
        c.resize(800, 400);
        c.NewModel({}, false, {0, 1000, 0, 200});
        addBody(c, rect(100, 300, 10, 40), brushText(plot::BrushStyle::Solid), 0);
        addBody(c, rect(600, 900, 50, 150), brushText(plot::BrushStyle::Solid), 0);
        // Copies from before the resize, against which the cases that return false are compared.
        const AllSpolygon polys = c.model().polymodel;
        const Tnodes nodes = c.model().nodelist;
        int asked = 0;
        const bool result = c.ResizeModelBox(
            0, k.wanted.xmin, k.wanted.xmax, k.wanted.zmin, k.wanted.zmax,
            [&](const QString &q) {
                EXPECT_EQ(q, "Cant normally insert polygons, change model size?");
                ++asked;
                // The answer is the case's own even where no question is expected; the counter
                // shows whether it was asked for.
                return k.answer;
            });
        EXPECT_EQ(result, k.result) << k.name;
        EXPECT_EQ(asked, k.asked) << k.name;
        const ModelBox box = c.model().box();
        EXPECT_EQ(box.xmin, k.box.xmin) << k.name;
        EXPECT_EQ(box.xmax, k.box.xmax) << k.name;
        EXPECT_EQ(box.zmax, k.box.zmax) << k.name;
        // The number of bodies stays the same whatever the answer, so a resize doesn't drop those
        // outside the new box.
        EXPECT_EQ(c.model().polymodel.size(), polys.size()) << k.name;
        if (!k.result) {
            EXPECT_EQ(c.model().polymodel, polys) << k.name;
            EXPECT_EQ(c.model().nodelist, nodes) << k.name;
        }
        // The axes show the box.
        EXPECT_EQ(c.bottomAxis().Minimum, box.xmin) << k.name;
        EXPECT_EQ(c.bottomAxis().Maximum, box.xmax) << k.name;
    }
}

}  // namespace KESTRANE_UNITY_ID
