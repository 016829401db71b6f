// The "Layered" menu's commands: the layers file saved and loaded through the menu items with the
// coordinate shift asked, and the layered picture's marks.

#include "app/model_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/project_commands.h"
#include "app/start_model_dialog.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "charts/section2d/mesh_section.h"
#include "io/layers_file.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "numerics/worker_pool.h"
#include "soundings/layered_gravmag.h"
#include "soundings/ui/layered_model_dialog.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

// Two layers over the mesh: a flat boundary at 20 m, densities 2.5 and 2.7.
alayers twoLayers(const arofdoubleM &xnodes)
{
    alayers m(2);
    for (std::size_t k = 0; k < 2; ++k) {
        for (double x : {xnodes.front(), xnodes.back()})
            m[k].boundary.push_back({x, k * 20.0});
        m[k].boundaryfixed.assign(2, false);
        m[k].nodecount = 2;
        m[k].params[0].assign(2, 2.5 + 0.2 * k);
        m[k].paramfixed[0].assign(2, false);
        m[k].paramlimits[0] = {2.0, 3.0};
    }
    return m;
}

struct Window {
    kestrane::test::TestMainWindow window;
    // The window's own scratch folder: ctest runs this fixture's tests side by side.
    fs::path dir = window.settings.dir() / "model_commands";
    Window()
    {
        fs::create_directories(dir);
        EXPECT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    }
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    alayers &layers() const { return window->state().mesh.layers; }
    void choose(const fs::path &file)
    {
        layersFileChooser(*window.form) = [file](bool) { return QString::fromStdString(file.string()); };
    }
};

TEST(LayeredCommands, SaveAndLoadLayersThroughTheMenuWithTheShiftAsked)
{
    Window w;
    const arofdoubleM &x = w->state().mesh.xnodes;
    ASSERT_GE(x.size(), 2u);
    w.layers() = twoLayers(x);
    const alayers saved = w.layers();

    // The name gets ".lay" whatever it was chosen with.
    w.choose(w.dir / "model.txt");
    ASSERT_TRUE(w.action("Savelayers1")->isEnabled());
    w.action("Savelayers1")->trigger();
    ASSERT_TRUE(fs::exists(w.dir / "model.lay"));
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());

    // Loaded back with no shift: the model as saved.
    for (layer &l : w.layers())
        l.params[0].assign(2, 9.0);
    w.choose(w.dir / "model.lay");
    w.window.prompter.inputs = {"0"};
    w.action("Loadlayers1")->trigger();
    EXPECT_EQ(w.window.prompter.inputCalls.size(), 1);
    EXPECT_TRUE(w.window.prompter.inputCalls.front().startsWith("Set coordinates shift"));
    EXPECT_EQ(w.layers()[1].params[0], saved[1].params[0]);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());

    // A shift that is not a number, or a cancelled question, changes nothing.
    for (layer &l : w.layers())
        l.params[0].assign(2, 9.0);
    const alayers before = w.layers();
    w.window.prompter.inputs = {"east"};
    w.action("Loadlayers1")->trigger();
    w.window.prompter.inputs.clear();
    w.action("Loadlayers1")->trigger();
    EXPECT_EQ(w.layers(), before);
}

TEST(LayeredCommands, ACutFileIsReportedAndAForeignOneIgnored)
{
    Window w;
    w.layers() = twoLayers(w->state().mesh.xnodes);
    const alayers before = w.layers();
    // A text file that is no layers file: not even the shift is asked.
    const fs::path foreign = w.dir / "notes.lay";
    std::ofstream(foreign, std::ios::binary) << "Some notes\r\nbound1\r\n";
    w.choose(foreign);
    w.action("Loadlayers1")->trigger();
    EXPECT_TRUE(w.window.prompter.inputCalls.isEmpty());
    EXPECT_EQ(w.layers(), before);

    const fs::path cut = w.dir / "cut.lay";
    std::ofstream(cut, std::ios::binary) << "DarvLayers data ver 1.0\r\nx\r\nunits: m\r\nNumLay: 2\r\n";
    w.choose(cut);
    w.window.prompter.inputs = {"0"};
    w.action("Loadlayers1")->trigger();
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_TRUE(w.window.prompter.errors.front().contains("line 5"));
    EXPECT_EQ(w.layers(), before);

    // Onto fewer than two layers: refused with a message.
    w.layers().resize(1);
    w.window.prompter.inputs = {"0"};
    w.action("Loadlayers1")->trigger();
    EXPECT_EQ(w.window.prompter.errors.size(), 2);
}

TEST(LayeredCommands, PictureMarksReachTheSection)
{
    Window w;
    TTModelSection2d &section = *w->views().blockSection;
    struct Case {
        const char *item;
        bool LayeredView::*field;
    };
    const Case cases[] = {{"Drawlabels1", &LayeredView::drawLabels},
                          {"ransparent1", &LayeredView::transparent},
                          {"Editmode1", &LayeredView::editMarks}};
    for (const Case &c : cases) {
        QAction *item = w.action(c.item);
        ASSERT_TRUE(item->isEnabled()) << c.item;
        const bool was = section.layeredview.*c.field;
        EXPECT_EQ(was, item->isChecked()) << c.item;
        item->trigger();
        EXPECT_EQ(section.layeredview.*c.field, !was) << c.item;
        EXPECT_EQ(item->isChecked(), !was) << c.item;
    }
    for (const char *toggle : {"Invertboundaries1", "InvertSRTdata1"}) {
        QAction *item = w.action(toggle);
        ASSERT_TRUE(item->isEnabled()) << toggle;
        const bool was = item->isChecked();
        item->trigger();
        EXPECT_EQ(item->isChecked(), !was) << toggle;
    }
}

TEST(StartModelDialog, SetOneDModelAppliesTheEditedLayerToEveryCell)
{
    Window w;
    QAction *item = w.action("Set1Dmodel1");
    ASSERT_TRUE(item->isEnabled());
    MeshModel &mesh = w->state().mesh;
    {
        kestrane::test::DialogWatch<StartModelDialog> watch([](StartModelDialog &d) {
            ASSERT_EQ(d.layerTable->rowCount(), 1);
            // A value outside the range is refused and its text comes back.
            const QString before = d.layerTable->item(0, 3)->text();
            d.layerTable->item(0, 3)->setText("50");
            EXPECT_EQ(d.layerTable->item(0, 3)->text(), before);
            // Two layers, the lower one at 2.6 without limits.
            d.layersSpin->setValue(2);
            ASSERT_EQ(d.layerTable->rowCount(), 2);
            d.layerTable->item(1, 4)->setText("x");
            EXPECT_EQ(d.layerTable->item(1, 5)->text(), "*");
            d.layerTable->item(1, 3)->setText("2.6");
            d.layerTable->item(0, 3)->setText("2.2");
            // Drawn into a picture: a repaint is not drawn while the window is not exposed yet.
            (void)d.picture->grab();
            EXPECT_EQ(d.picture->stepsDrawn, 2);
            QTest::mouseClick(d.applyButton, Qt::LeftButton);
        });
        item->trigger();
        EXPECT_EQ(watch.shown, 1);
    }
    const double boundary = (mesh.znodes.front() + mesh.znodes.back()) / 2.0;
    for (std::size_t r = 0; r + 1 < mesh.znodes.size(); ++r) {
        const double top = mesh.znodes[r], bottom = mesh.znodes[r + 1];
        if (bottom <= boundary) {
            EXPECT_NEAR(mesh.grids[0][0][r], 2.2, 1e-12) << r;
        } else if (top >= boundary) {
            EXPECT_NEAR(mesh.grids[0][0][r], 2.6, 1e-12) << r;
        }
    }
    EXPECT_EQ(mesh.limits[0].back(), (complexM {0.0, 0.0}));
}

// The layered-model dialog as the mode sees it: a start model of two layers, its parameter kind.
class FakeLayeredModel : public LayeredModelDialog
{
public:
    alayers model = alayers(2);
    int kind = 0;
    int starts = 0;
    void CopyLayers(const alayers &source) override { model = source; }
    Expected<void> ForwardAll(const LayeredMethodFlags &, const LayeredForwardContext &) override
    {
        return {};
    }
    void InitFromMain() override { }
    void BuildStartModel() override { ++starts; }
    const alayers &layers() const override { return model; }
    int ParameterKind() const override { return kind; }
    void SetParameterKind(int k) override { kind = k; }
};

TEST(LayeredMode, TheModeNeedsTheLayeredDialogAndRestoresTheSectionType)
{
    kestrane::test::TestMainWindow window;
    MainMenus &menus = *window->views().menus;
    QAction *mode = menus.action("SpeedButton21");
    // The window makes its layered-model dialog; without one the mode cannot be reached.
    EXPECT_TRUE(mode->isEnabled());
    window->commands().parts().layeredModel = nullptr;
    UpdateLayeredCommands(*window.form);
    EXPECT_FALSE(mode->isEnabled());

    FakeLayeredModel dialog;
    window->commands().parts().layeredModel = &dialog;
    UpdateLayeredCommands(*window.form);
    ASSERT_TRUE(mode->isEnabled());
    // Before any survey: nothing.
    mode->trigger();
    EXPECT_FALSE(window->state().mesh.layered);
    EXPECT_FALSE(mode->isChecked());

    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    menus.action("Contoursection1")->trigger();
    ASSERT_EQ(window->common().ModelType, 0);
    mode->trigger();
    EXPECT_TRUE(mode->isChecked());
    EXPECT_TRUE(window->state().mesh.layered);
    EXPECT_TRUE(window->state().mesh.passive);
    EXPECT_EQ(window->common().ModelType, 1);
    EXPECT_TRUE(window->views().blockSection->smoothmode);
    EXPECT_EQ(dialog.starts, 1);
    EXPECT_EQ(window->state().mesh.layers.size(), 2u);
    EXPECT_TRUE(menus.menu("Layered1")->menuAction()->isVisible());
    EXPECT_FALSE(menus.menu("Model1")->isEnabled());

    // Back to the mesh mode: the contour section again.
    MeshModeClick(*window.form);
    EXPECT_FALSE(window->state().mesh.layered);
    EXPECT_FALSE(mode->isChecked());
    EXPECT_EQ(window->common().ModelType, 0);
    EXPECT_FALSE(menus.menu("Layered1")->menuAction()->isVisible());
    EXPECT_TRUE(menus.menu("Model1")->isEnabled());
    window->commands().parts().layeredModel = nullptr;
}

TEST(LayeredMode, ForwardProblemComputesTheLayersGravityAndMagnetics)
{
    // The window's own layered-model dialog.
    kestrane::test::TestMainWindow window;
    ASSERT_NE(dynamic_cast<LayeredModelSettingsDialog *>(window->commands().parts().layeredModel),
              nullptr);
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    MainMenus &menus = *window->views().menus;
    menus.action("SpeedButton21")->trigger();
    MeshModel &mesh = window->state().mesh;
    ASSERT_TRUE(mesh.layered);
    ASSERT_GE(mesh.layers.size(), 2u);
    for (double &v : mesh.layers[1].params[0])
        v = 0.4;
    for (double &v : mesh.layers[1].params[1])
        v = 20.0;

    menus.action("SpeedButton6")->trigger();
    EXPECT_TRUE(window.prompter.errors.isEmpty()) << window.prompter.errors.join("|").toStdString();

    // The same layers through the response routine itself.
    survey expected = window->state().survdata;
    LayeredModel model;
    model.mesh = &mesh;
    model.layers = mesh.layers;
    WorkerPool pool(1);
    ASSERT_TRUE(GravMagForward(model, expected, -1, -1, pool));
    int gravity = 0, magnetics = 0;
    const LinePoints &points = window->state().survdata.linepoints;
    ASSERT_EQ(points.size(), expected.linepoints.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].gravcalc, expected.linepoints[i].gravcalc) << i;
        EXPECT_EQ(points[i].magcalc, expected.linepoints[i].magcalc) << i;
        gravity += isValid(points[i].grav) && points[i].gravcalc != 0.0;
        magnetics += isValid(points[i].mag) && points[i].magcalc != 0.0;
    }
    EXPECT_GT(gravity, 0);
    EXPECT_GT(magnetics, 0);
}

TEST(LayeredMode, MagneticsOnALineWithoutGravityShowsSusceptibility)
{
    kestrane::test::TestMainWindow window;
    FakeLayeredModel dialog;
    window->commands().parts().layeredModel = &dialog;
    UpdateLayeredCommands(*window.form);
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    survey &s = window->state().survdata;
    s.method = 1;
    s.lines[std::size_t(s.activeline)].hasgrav = false;
    SetLayeredView(*window.form, true, true);
    EXPECT_EQ(dialog.kind, 1);
    SetLayeredView(*window.form, false, true);
    window->commands().parts().layeredModel = nullptr;
}

// A layered-model dialog that logs what the commands ask of it; "shown" edits its model as a
// user would.
class LoggingLayeredModel : public FakeLayeredModel
{
public:
    QStringList calls;
    void CopyLayers(const alayers &source) override
    {
        calls << "CopyLayers";
        FakeLayeredModel::CopyLayers(source);
    }
    void SetParameterKind(int k) override
    {
        calls << QStringLiteral("SetParameterKind %1").arg(k);
        FakeLayeredModel::SetParameterKind(k);
    }
    void ForgetShownKind() override { calls << "ForgetShownKind"; }
    void LayersToGrid(int k) override { calls << QStringLiteral("LayersToGrid %1").arg(k); }
    void ShowModal() override
    {
        calls << "ShowModal";
        for (layer &l : model)
            l.params[0].assign(2, 2.9);
    }
    void GridToLayers(int k) override { calls << QStringLiteral("GridToLayers %1").arg(k); }
    void SaveToMesh() override { calls << "SaveToMesh"; }
    void LoadFromMesh() override
    {
        calls << "LoadFromMesh";
        for (layer &l : model)
            l.params[0].assign(2, 1.5);
    }
};

// The element toolbox as the layered mode moves it.
class FakeToolbox : public AnnotationToolbox
{
public:
    allcoments list;
    std::vector<SectionChart> attached;
    allcoments &elements() override { return list; }
    bool visible() const override { return true; }
    void AttachChart(SectionChart chart) override { attached.push_back(chart); }
};

constexpr const char *kDialogItems[] = {"SpeedButton21", "Modelconstructor1", "Savetomesh1",
                                        "Loadfrommesh1"};

TEST(LayeredMode, TheDialogsCommandsAreEnabledOnlyWithTheDialog)
{
    kestrane::test::TestMainWindow window;
    MainMenus &menus = *window->views().menus;
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    const auto openLayeredMenu = [&] { Q_EMIT menus.menu("Layered1")->aboutToShow(); };
    // Without the window's own dialog.
    window->commands().parts().layeredModel = nullptr;
    UpdateLayeredCommands(*window.form);
    openLayeredMenu();
    for (const char *item : kDialogItems)
        EXPECT_FALSE(menus.action(item)->isEnabled()) << item;
    // The items that do not need it stay live.
    for (const char *item : {"Savelayers1", "Loadlayers1", "Drawlabels1"})
        EXPECT_TRUE(menus.action(item)->isEnabled()) << item;

    LoggingLayeredModel dialog;
    window->commands().parts().layeredModel = &dialog;
    openLayeredMenu();
    for (const char *item : {"Modelconstructor1", "Savetomesh1", "Loadfrommesh1"})
        EXPECT_TRUE(menus.action(item)->isEnabled()) << item;
    UpdateLayeredCommands(*window.form);
    EXPECT_TRUE(menus.action("SpeedButton21")->isEnabled());

    window->commands().parts().layeredModel = nullptr;
    UpdateLayeredCommands(*window.form);
    for (const char *item : kDialogItems)
        EXPECT_FALSE(menus.action(item)->isEnabled()) << item;
}

TEST(LayeredMode, TheModeLeavesTheOtherModesToolsAndMovesTheToolbox)
{
    kestrane::test::TestMainWindow window;
    LoggingLayeredModel dialog;
    FakeToolbox toolbox;
    window->commands().parts().layeredModel = &dialog;
    window->commands().parts().annotations = &toolbox;
    UpdateLayeredCommands(*window.form);
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    window->data().boundmode = true;
    toolbox.attached.clear();
    // Not while an inversion runs on the section's model.
    window->setInversionRunning(true);
    window->views().menus->action("SpeedButton21")->trigger();
    EXPECT_FALSE(window->state().mesh.layered);
    EXPECT_FALSE(window->views().menus->action("SpeedButton21")->isChecked());
    window->setInversionRunning(false);
    window->views().menus->action("SpeedButton21")->trigger();
    ASSERT_TRUE(window->state().mesh.layered);
    EXPECT_FALSE(window->data().boundmode);
    // The forward problem ran.
    EXPECT_TRUE(window->state().modelchanged);
    ASSERT_EQ(toolbox.attached.size(), 1u);
    EXPECT_EQ(toolbox.attached.front(), SectionChart::Mesh);
    window->commands().parts().annotations = nullptr;
    window->commands().parts().layeredModel = nullptr;
}

TEST(LayeredMode, ModelConstructorEditsTheSectionsLayersHoweverTheDialogCloses)
{
    kestrane::test::TestMainWindow window;
    MainMenus &menus = *window->views().menus;
    LoggingLayeredModel dialog;
    dialog.model.clear(); // a dialog without a model of its own yet
    window->commands().parts().layeredModel = &dialog;
    UpdateLayeredCommands(*window.form);
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    QAction *constructor = menus.action("Modelconstructor1");

    // Outside the layered mode: nothing.
    constructor->trigger();
    EXPECT_TRUE(dialog.calls.isEmpty());

    window->state().survdata.method = 1;
    window->state().survdata.lines[std::size_t(window->state().survdata.activeline)].hasgrav = true;
    MeshModel &mesh = window->state().mesh;
    mesh.layers = twoLayers(mesh.xnodes);
    menus.action("SpeedButton21")->trigger();
    ASSERT_TRUE(mesh.layered);
    ASSERT_TRUE(window->state().modelchanged);
    ASSERT_EQ(mesh.layers.size(), 2u); // the section's model is kept, not rebuilt
    dialog.model.clear();
    dialog.calls.clear();
    constructor->trigger();
    const QStringList expected = {"CopyLayers",     "ForgetShownKind", "SetParameterKind 1",
                                  "LayersToGrid 1", "ShowModal",       "GridToLayers 1"};
    EXPECT_EQ(dialog.calls, expected);
    // The section took the dialog's edits (a copy, not the dialog's own array).
    ASSERT_EQ(mesh.layers.size(), 2u);
    EXPECT_EQ(mesh.layers[1].params[0], arofdoubleM(2, 2.9));
    EXPECT_EQ(mesh.layers[1].boundary, twoLayers(mesh.xnodes)[1].boundary);

    // A dialog that has a model keeps its kind; "Mesh constructor" in the layered mode is the
    // model constructor.
    dialog.calls.clear();
    menus.action("Newmodel2")->trigger();
    EXPECT_EQ(dialog.calls.value(2), "LayersToGrid 1");
    EXPECT_FALSE(dialog.calls.contains("SetParameterKind 1"));

    // "Load from mesh" gives the section the dialog's values from the mesh; "Save to mesh" asks
    // the dialog to write the cells.
    dialog.calls.clear();
    menus.action("Loadfrommesh1")->trigger();
    EXPECT_EQ(dialog.calls, (QStringList {"CopyLayers", "LoadFromMesh"}));
    EXPECT_EQ(mesh.layers[0].params[0], arofdoubleM(2, 1.5));
    dialog.calls.clear();
    menus.action("Savetomesh1")->trigger();
    EXPECT_EQ(dialog.calls, QStringList {"SaveToMesh"});
    window->commands().parts().layeredModel = nullptr;
}

TEST(LayeredMode, ModelConstructorOkKeepsAnInvertedModelBitForBit)
{
    kestrane::test::TestMainWindow window;
    MainMenus &menus = *window->views().menus;
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    MeshModel &mesh = window->state().mesh;
    menus.action("SpeedButton21")->trigger();
    ASSERT_EQ(mesh.layers.size(), 3u);
    // The values an inversion leaves, and boundaries that are no round numbers.
    const double densities[] = {0.081, -0.13, 0.055};
    for (std::size_t i = 0; i < mesh.layers.size(); ++i) {
        layer &l = mesh.layers[i];
        std::fill(l.params[0].begin(), l.params[0].end(), densities[i]);
        l.paramlimits[0] = {-0.3333333333, 0.4142135623};
        for (std::size_t j = 0; i > 0 && j < l.boundary.size(); ++j)
            l.boundary[j].im += 0.0371 * double(j) + 1.0 / 7.0;
    }
    const alayers inverted = mesh.layers;

    {
        QStringList shown;
        test::DialogWatch<LayeredModelSettingsDialog> watch([&](LayeredModelSettingsDialog &d) {
            EXPECT_EQ(d.ParameterKind(), 0);
            for (int row = 1; row <= 3; ++row)
                shown << d.layerGrid->item(row, 1)->text();
            auto *box = d.findChild<QDialogButtonBox *>();
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        menus.action("Modelconstructor1")->trigger();
        ASSERT_EQ(watch.shown, 1);
        // The grid tells the layers apart, and OK without an edit changes no bit of them.
        EXPECT_EQ(shown, (QStringList {"0.081", "-0.13", "0.055"}));
        EXPECT_EQ(mesh.layers, inverted);
    }

    // A typed value is taken as typed; the other layers keep theirs.
    test::DialogWatch<LayeredModelSettingsDialog> edit([&](LayeredModelSettingsDialog &d) {
        EXPECT_TRUE(d.validateCell(1, 3, "0.06"));
        EXPECT_EQ(d.layerGrid->item(3, 1)->text(), "0.06");
        d.accept();
    });
    menus.action("Modelconstructor1")->trigger();
    ASSERT_EQ(edit.shown, 1);
    alayers expected = inverted;
    std::fill(expected[2].params[0].begin(), expected[2].params[0].end(), 0.06);
    EXPECT_EQ(mesh.layers, expected);
}

TEST(LayeredMode, OpeningDataLeavesTheLayeredView)
{
    kestrane::test::TestMainWindow window;
    MainMenus &menus = *window->views().menus;
    FakeLayeredModel dialog;
    window->commands().parts().layeredModel = &dialog;
    UpdateLayeredCommands(*window.form);
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    menus.action("SpeedButton21")->trigger();
    ASSERT_TRUE(window->state().mesh.layered);
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    EXPECT_FALSE(window->state().mesh.layered);
    EXPECT_FALSE(window->state().mesh.passive);
    EXPECT_FALSE(menus.action("SpeedButton21")->isChecked());
    EXPECT_TRUE(menus.action("SpeedButton20")->isChecked());
    EXPECT_FALSE(menus.menu("Layered1")->menuAction()->isVisible());
    EXPECT_TRUE(menus.menu("Model1")->isEnabled());
    // Once more into the mode: it works again after the load.
    menus.action("SpeedButton21")->trigger();
    EXPECT_TRUE(window->state().mesh.layered);
    window->commands().parts().layeredModel = nullptr;
}

// Three layers with tops 0, 10 and 20 and values 2.0, 2.5 and 2.2 in the open dialog, over a
// mesh 40 m deep without row bands.
void threeLayers(StartModelDialog &d)
{
    d.model.znodes = {0.0, 40.0};
    for (arofdoubleM *rows : {&d.model.rowmean, &d.model.rowmin, &d.model.rowmax,
                              &d.model.lowband, &d.model.upband})
        rows->clear();
    d.model.layertops = {0.0, 10.0, 20.0};
    d.model.layervalues = {2.0, 2.5, 2.2};
    d.model.layermins = {1.0, 1.5, 1.2};
    d.model.layermaxs = {3.0, 3.5, 3.2};
    d.ModelToGrid();
}

void sendMouse(QWidget *w, QEvent::Type type, const QPointF &at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST(StartModelDialog, ABoundaryIsDraggedOnThePictureButNotPastTheNextTop)
{
    Window w;
    kestrane::test::DialogWatch<StartModelDialog> watch([](StartModelDialog &d) {
        threeLayers(d);
        StartModelPicture *chart = d.picture;
        ASSERT_GT(chart->height(), 100);
        // The step onto layer 1 at depth 10, pressed 2 pixels off it; hovering it shows the
        // north-south cursor, a value's step the west-east one, elsewhere the arrow.
        const QPointF step = (chart->toPixel(2.0, 10.0) + chart->toPixel(2.5, 10.0)) / 2.0;
        {
            QMouseEvent hover(QEvent::MouseMove, step, chart->mapToGlobal(step), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(chart, &hover);
            EXPECT_EQ(chart->cursor().shape(), Qt::SizeVerCursor);
            const QPointF side = chart->toPixel(2.5, 15.0);
            QMouseEvent onValue(QEvent::MouseMove, side, chart->mapToGlobal(side), Qt::NoButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(chart, &onValue);
            EXPECT_EQ(chart->cursor().shape(), Qt::SizeHorCursor);
            const QPointF away = side + QPointF(10, 0);
            QMouseEvent off(QEvent::MouseMove, away, chart->mapToGlobal(away), Qt::NoButton,
                            Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(chart, &off);
            EXPECT_EQ(chart->cursor().shape(), Qt::ArrowCursor);
        }
        sendMouse(chart, QEvent::MouseButtonPress, step + QPointF(0, 2));
        sendMouse(chart, QEvent::MouseMove, chart->toPixel(2.2, 15.0));
        const double dragged = d.model.layertops[1];
        EXPECT_NEAR(dragged, 15.0, 0.3);
        EXPECT_EQ(d.layerTable->item(1, 1)->text().toStdString(),
                  ValueToStr(dragged, 1, true));
        // Past the next top (20): ignored, the boundary stays where it was.
        sendMouse(chart, QEvent::MouseMove, chart->toPixel(2.2, 25.0));
        EXPECT_EQ(d.model.layertops[1], dragged);
        EXPECT_EQ(d.model.layertops[2], 20.0);
        sendMouse(chart, QEvent::MouseButtonRelease, chart->toPixel(2.2, 25.0));
        // A press 5 pixels away from every step drags nothing.
        const QPointF value = chart->toPixel(2.5, 17.0);
        sendMouse(chart, QEvent::MouseButtonPress, value + QPointF(-5, 0));
        sendMouse(chart, QEvent::MouseMove, chart->toPixel(2.0, 17.0));
        sendMouse(chart, QEvent::MouseButtonRelease, chart->toPixel(2.0, 17.0));
        EXPECT_EQ(d.model.layervalues[1], 2.5);
        // On the value's step: the value follows within its limits.
        sendMouse(chart, QEvent::MouseButtonPress, value + QPointF(2, 0));
        sendMouse(chart, QEvent::MouseMove, chart->toPixel(2.8, 17.0));
        sendMouse(chart, QEvent::MouseButtonRelease, chart->toPixel(2.8, 17.0));
        EXPECT_NEAR(d.model.layervalues[1], 2.8, 0.05);
        d.reject();
    });
    w.action("Set1Dmodel1")->trigger();
    EXPECT_EQ(watch.shown, 1);
}

TEST(StartModelDialog, CtrlVPastesIntoTheGridsColumnOnly)
{
    Window w;
    kestrane::test::DialogWatch<StartModelDialog> watch([](StartModelDialog &d) {
        threeLayers(d);
        QTableWidget *grid = d.layerTable;
        // Tops moved down past the present next top: taken, as the paste moves that one too.
        grid->setCurrentCell(1, 1);
        QGuiApplication::clipboard()->setText("25\t9\r\n35\t9\r\n45\r\n");
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.model.layertops, (arofdoubleM {0.0, 25.0, 35.0}));
        EXPECT_EQ(grid->rowCount(), 3); // the third line has no row
        EXPECT_EQ(d.model.layervalues, (arofdoubleM {2.0, 2.5, 2.2})); // the next column stays
        // Values: a refused one (outside the range) keeps its text; the others are taken.
        grid->setCurrentCell(0, 3);
        QGuiApplication::clipboard()->setText("2.1\n50\n2.3\n");
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.model.layervalues, (arofdoubleM {2.1, 2.5, 2.3}));
        EXPECT_EQ(grid->item(1, 3)->text().toStdString(), ValueToStr(2.5, 1, true));
        // Ctrl+V in the limit width field is the field's own paste.
        QGuiApplication::clipboard()->setText("0.5");
        d.limitWidthEdit->clear();
        QTest::keyClick(d.limitWidthEdit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.limitWidthEdit->text(), "0.5");
        EXPECT_EQ(d.model.layervalues, (arofdoubleM {2.1, 2.5, 2.3}));
        d.reject();
    });
    w.action("Set1Dmodel1")->trigger();
    EXPECT_EQ(watch.shown, 1);
}

// The smooth section the layered view switches to draws the section's own layered model: the
// switch keeps it and the dialog builds no start model over it.
TEST(LayeredMode, TheSmoothSectionKeepsTheSectionsLayers)
{
    kestrane::test::TestMainWindow window;
    MainMenus &menus = *window->views().menus;
    FakeLayeredModel dialog;
    window->commands().parts().layeredModel = &dialog;
    UpdateLayeredCommands(*window.form);
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    MeshModel &mesh = window->state().mesh;
    dialog.starts = 0; // the line's first showing took the dialog's start model
    for (const char *from : {"Contoursection1", "Blocksection1"}) {
        menus.action(from)->trigger();
        mesh.layers = twoLayers(mesh.xnodes);
        const alayers before = mesh.layers;
        menus.action("SpeedButton21")->trigger();
        ASSERT_TRUE(mesh.layered) << from;
        EXPECT_TRUE(window->views().blockSection->smoothmode);
        EXPECT_EQ(mesh.layers, before) << from;
        EXPECT_EQ(dialog.starts, 0) << from;
        SetLayeredView(*window.form, false, true);
        menus.action("SpeedButton21")->setChecked(false);
        EXPECT_EQ(mesh.layers, before) << from;
    }
    window->commands().parts().layeredModel = nullptr;
}

std::string fileText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LayeredMode, TheWindowsDialogBuildsEditsConvertsAndExports)
{
    kestrane::test::TestMainWindow window;
    MainMenus &menus = *window->views().menus;
    ASSERT_NE(dynamic_cast<LayeredModelSettingsDialog *>(window->commands().parts().layeredModel),
              nullptr);
    ASSERT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    ASSERT_EQ(window->state().survdata.method, 0);
    MeshModel &mesh = window->state().mesh;
    menus.action("SpeedButton21")->trigger();
    ASSERT_TRUE(mesh.layered);
    ASSERT_EQ(mesh.layers.size(), 3u); // the start model of the window's dialog
    // The first layer is at least the start thickness thick under every X node.
    for (std::size_t j = 0; j < mesh.xnodes.size(); ++j)
        EXPECT_GE(InterpPoints(mesh.layers[1].boundary, mesh.xnodes[j]) - mesh.relief[j],
                  0.1 * mesh.znodes.back() - 1e-9);

    // "Model constructor": an accepted cell reaches the section at once; more layers on closing.
    test::DialogWatch<LayeredModelSettingsDialog> watch([&](LayeredModelSettingsDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Settings");
        EXPECT_FALSE(d.validateCell(1, 1, "12"));
        EXPECT_TRUE(d.validateCell(1, 1, "0.25"));
        for (double v : mesh.layers[0].params[0])
            EXPECT_EQ(v, 0.25);
        d.layersSpin->setValue(4);
        d.accept();
    });
    menus.action("Modelconstructor1")->trigger();
    EXPECT_EQ(watch.shown, 1);
    ASSERT_EQ(mesh.layers.size(), 4u);

    // "Save to mesh" puts the first layer's density into the top cells; "Load from mesh" takes
    // it back.
    menus.action("Savetomesh1")->trigger();
    const ararofdoubleM &grid = mesh.grids[std::size_t(mesh.curgrid)];
    EXPECT_NEAR(grid[0][0], 0.25, 1e-12);
    for (layer &l : mesh.layers)
        std::fill(l.params[0].begin(), l.params[0].end(), 0.0);
    menus.action("Loadfrommesh1")->trigger();
    for (double v : mesh.layers[0].params[0])
        EXPECT_GT(v, 0.1);

    // The save command's grid choice: the point table and the blanking file beside it.
    const fs::path dir = fs::temp_directory_path() / ("kestrane_layered_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto &project = *window->findChild<ProjectCommands *>(QStringLiteral("ProjectCommands"));
    project.runSaveDialog = [&](const QString &) {
        project.saveType = ProjectCommands::kSaveGrid;
        return QString::fromStdString((dir / "layers.txt").string());
    };
    menus.action("Savefile1")->trigger();
    EXPECT_EQ(fileText(dir / "layers.dat").rfind("X   Z grav ", 0), 0u);
    EXPECT_FALSE(fileText(dir / "layers.bln").empty());

    // "Export model to DXF" in the layered mode, after the output scales.
    dxfFileChooser(*window.form) = [&] { return QString::fromStdString((dir / "model").string()); };
    test::DialogWatch<OutputScalesDialog> scales([](OutputScalesDialog &d) { d.accept(); });
    Q_EMIT menus.menu("ImportExport1")->aboutToShow();
    ASSERT_TRUE(menus.action("ExporttoDXF1")->isEnabled());
    menus.action("ExporttoDXF1")->trigger();
    EXPECT_EQ(scales.shown, 1);
    EXPECT_NE(fileText(dir / "model.dxf").find("axises"), std::string::npos);

    // The mesh mode draws the mesh model's DXF.
    MeshModeClick(*window.form);
    Q_EMIT menus.menu("ImportExport1")->aboutToShow();
    EXPECT_TRUE(menus.action("ExporttoDXF1")->isEnabled());
    fs::remove_all(dir);
}

}  // namespace KESTRANE_UNITY_ID
