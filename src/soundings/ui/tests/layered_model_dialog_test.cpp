// The layered model's settings dialog driven as a user would (offscreen), and its DXF drawing read
// back by a third-party reader (python3-ezdxf).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include "charts/plot/chart.h"
#include "soundings/ui/layered_model_dialog.h"
#include "ezdxf_reader.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

arofdoubleM steps(double from, double to, double step)
{
    arofdoubleM out;
    for (double v = from; v <= to + 1e-9; v += step)
        out.push_back(v);
    return out;
}

// The dialog over a flat mesh 0..1000 m, 500 m deep, with a gravity-only line.
struct Scene {
    MeshModel mesh;
    LayeredMainFacts facts;
    LayeredModelSettingsDialog dialog;
    int pushes = 0;

    Scene()
    {
        mesh.SetMesh(steps(0, 1000, 50), steps(0, 500, 10), {}, 0.0);
        facts.densityLimits = {-1.0, 0.3};
        dialog.setMesh(&mesh);
        dialog.setFacts([this] { return facts; });
        dialog.onSectionChanged = [this] { ++pushes; };
        dialog.SetParameterKind(0);
        dialog.InitFromMain();
        dialog.BuildStartModel();
        dialog.LayersToGrid(0);
    }

    QString cell(int row, int column) const
    {
        return dialog.layerGrid->item(row, column)->text();
    }

    // Types a text into a cell through the grid's editor and commits it with Enter.
    void edit(int row, int column, const QString &text)
    {
        QTableWidget *grid = dialog.layerGrid;
        grid->setCurrentCell(row, column);
        grid->editItem(grid->item(row, column));
        auto *editor = grid->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid commits and closes the editor through queued calls; the closed editor goes
        // now, so that the next edit finds its own.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST(LayeredModelDialog, GridEditsAreCheckedAppliedAndPushed)
{
    Scene s;
    s.dialog.show();
    QTableWidget *grid = s.dialog.layerGrid;
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(s.cell(0, 4), "Z");
    EXPECT_EQ(s.cell(3, 4), "*");
    EXPECT_EQ(s.cell(1, 3), "0.3");

    // Density 12 is refused: the cell and the model stay.
    s.edit(2, 1, "12");
    EXPECT_EQ(s.cell(2, 1), "0");
    EXPECT_EQ(s.pushes, 0);
    // 0.5 widens the maximum and reaches the section at once.
    s.edit(2, 1, "0.5");
    EXPECT_EQ(s.cell(2, 1), "0.5");
    EXPECT_EQ(s.cell(2, 3), "0.5");
    EXPECT_EQ(s.pushes, 1);
    ASSERT_EQ(s.mesh.layers.size(), 3u);
    for (double v : s.mesh.layers[1].params[0])
        EXPECT_EQ(v, 0.5);
    EXPECT_EQ(s.mesh.layers[1].paramlimits[0].im, 0.5);

    // Depth mode: a depth above the layer above is refused.
    s.edit(2, 4, "30");
    EXPECT_EQ(s.cell(2, 4), "175");
    s.edit(2, 4, "300");
    EXPECT_NEAR(s.mesh.layers[2].boundary[4].im, 300.0, 1e-9);

    // A mixed layer shows its range, signs kept, and keeps its nodes when read back.
    s.dialog.model().layers[0].params[0] = {-0.3, 0.0, 0.2, 0.1, 0.0};
    s.dialog.LayersToGrid(0);
    EXPECT_EQ(SplitRangeText(s.cell(1, 1).toStdString()), (arofdoubleM {-0.3, 0.2}));
    s.dialog.GridToLayers(0);
    EXPECT_EQ(s.dialog.layers()[0].params[0], (arofdoubleM {-0.3, 0.0, 0.2, 0.1, 0.0}));

    // "for Z" off: thicknesses; H of the first layer moves the deeper boundaries along.
    s.dialog.depthsCheck->click();
    EXPECT_TRUE(s.dialog.model().ThicknessMode);
    EXPECT_EQ(s.cell(0, 4), "H");
    s.edit(1, 4, "60");
    EXPECT_NEAR(s.mesh.layers[1].boundary[4].im, 60.0, 1e-9);
    EXPECT_NEAR(s.mesh.layers[2].boundary[4].im, 310.0, 1e-9);
}

TEST(LayeredModelDialog, SelectorFallsBackAndKeepsTheEdits)
{
    Scene s;
    s.dialog.show();
    s.edit(1, 1, "0.2");
    // No seismic data: "Velocity" gives "Gravity", with the edit kept.
    s.dialog.kindCombo->setCurrentIndex(2);
    EXPECT_EQ(s.dialog.kindCombo->currentIndex(), 0);
    EXPECT_EQ(s.cell(1, 1), "0.2");
    EXPECT_EQ(s.dialog.layers()[0].params[0].front(), 0.2);
    // With seismic data the velocities are shown: 0.3 in the first layer, 0.9 in the third.
    s.facts.srtloaded = true;
    s.dialog.kindCombo->setCurrentIndex(2);
    EXPECT_EQ(s.cell(1, 1), "0.3");
    EXPECT_EQ(s.cell(3, 1), "0.9");
    // No magnetic data: "Magnetic" gives "Gravity".
    s.dialog.kindCombo->setCurrentIndex(1);
    EXPECT_EQ(s.dialog.kindCombo->currentIndex(), 0);
}

TEST(LayeredModelDialog, BuildAndLayerCountFromTheSettings)
{
    Scene s;
    s.dialog.show();
    s.dialog.firstLayerNodesSpin->setValue(2);
    s.dialog.buildButton->click();
    EXPECT_EQ(s.pushes, 1);
    ASSERT_EQ(s.mesh.layers.size(), 3u);
    EXPECT_EQ(s.mesh.layers[0].nodecount, 2);
    EXPECT_EQ(s.dialog.model().ParameterNodeX(2), (arofdoubleM {0.0, 1000.0}));

    s.dialog.layersSpin->setValue(4);
    s.dialog.GridToLayers(0);
    ASSERT_EQ(s.dialog.layers().size(), 4u);
    EXPECT_GT(s.dialog.layers()[3].boundary[3].im, s.dialog.layers()[2].boundary[3].im);
}

int countOf(const QJsonObject &doc, const QString &type, const QString &layer)
{
    int n = 0;
    for (const QJsonValue &v : doc.value("entities").toArray())
        n += v.toObject().value("type").toString() == type
            && v.toObject().value("layer").toString() == layer;
    return n;
}

TEST(LayeredModelDialog, DxfDrawingReadBackByEzdxf)
{
    Scene s;
    plot::Chart section;
    section.resize(800, 400);
    section.leftAxis().setMinMax(0, 600);
    section.bottomAxis().setMinMax(0, 1000);
    QTemporaryDir dir;

    for (const bool labels : {false, true}) {
        const QString file = dir.filePath(labels ? "labels.dxf" : "plain.dxf");
        ASSERT_TRUE(ExportLayersDXF(s.dialog.model(), file.toStdString(), OutputScales {}, section,
                                    labels, 0));
        const QJsonObject doc = readBack(file);
        EXPECT_EQ(doc.value("errors").toInt(), 0);
        QStringList layers;
        for (const QJsonValue &v : doc.value("layers").toArray())
            layers << v.toString();
        for (const char *l : {"0", "labels", "axises"})
            EXPECT_TRUE(layers.contains(l)) << l;
        EXPECT_EQ(countOf(doc, "LWPOLYLINE", "0"), 3);
        // Five nodes in the first layer, three in the others.
        EXPECT_EQ(countOf(doc, "TEXT", "labels"), labels ? 11 : 0);
        EXPECT_GT(countOf(doc, "TEXT", "axises"), 2);
        // The second boundary's node at 500 m lies 175 m down, as on the section.
        bool found = false;
        for (const QJsonValue &v : doc.value("entities").toArray())
            for (const QJsonValue &p : v.toObject().value("points").toArray())
                found = found
                    || (std::fabs(p.toArray()[0].toDouble() - 500.0) < 1e-9
                        && std::fabs(p.toArray()[1].toDouble() + 175.0) < 1e-9);
        EXPECT_TRUE(found);
    }
    // A scale that is not a number draws nothing.
    const QString bad = dir.filePath("bad.dxf");
    EXPECT_FALSE(ExportLayersDXF(s.dialog.model(), bad.toStdString(), OutputScales {kMissing, 1, 1},
                                 section, false, 0));
    EXPECT_FALSE(QFile::exists(bad));
}

TEST(LayeredModelDialog, ForwardWritesTheLayersFieldAndGathersTheShownCurvesData)
{
    Scene sc;
    for (double &v : sc.dialog.model().layers[0].params[0])
        v = 0.3;
    survey s;
    s.lines.resize(1);
    s.activeline = 0;
    s.lines[0].linesettings.assign(kLineSettingsFullCount, kMissing);
    for (double x : {100.0, 500.0, 900.0}) {
        obs p;
        p.position = x;
        p.grav = 1.0;
        p.mag = x == 500.0 ? 2.0 : kMissing;
        s.linepoints.push_back(p);
    }
    // The line's field is not set: the provider is asked, and a refusal writes nothing.
    int asked = 0;
    LayeredForwardContext context;
    context.data = &s;
    context.observationSettings = [&asked](arofdoubleM &) { return ++asked, false; };
    LayeredMethodFlags flags {};
    flags[kLayeredGravity] = flags[kLayeredMagnetics] = true;
    EXPECT_FALSE(sc.dialog.ForwardAll(flags, context));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s.linepoints[1].gravcalc, kMissing);

    context.observationSettings = [](arofdoubleM &ls) {
        ls[kSetInclination] = 60;
        ls[kSetDeclination] = 0;
        ls[kSetFieldIntensity] = 50000;
        ls[kSetAzimuth] = 0;
        return true;
    };
    ASSERT_TRUE(sc.dialog.ForwardAll(flags, context));
    EXPECT_EQ(sc.dialog.droppedParts(), 0);
    // A 0.3 g/cm3 layer under the middle of the line: a positive anomaly, largest in the middle.
    EXPECT_GT(s.linepoints[1].gravcalc, s.linepoints[0].gravcalc);
    EXPECT_GT(s.linepoints[0].gravcalc, 0.0);

    EXPECT_EQ(sc.dialog.GravMagDataMethods(s), (arofintM {0, 0, 0, 1}));
    sc.facts.gravityCurveShown = false;
    EXPECT_EQ(sc.dialog.GravMagDataMethods(s), (arofintM {1}));
    EXPECT_EQ(sc.dialog.GatherGravMagData(s, 1), (arofdoubleM {2.0}));
}

}  // namespace KESTRANE_UNITY_ID
