// The "Layered" menu's commands: the layers file saved and loaded through the menu items with the
// coordinate shift asked, and the layered picture's marks.

#include "app/model_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/start_model_dialog.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "charts/section2d/mesh_section.h"
#include "io/layers_file.h"

using namespace kestrane;

namespace {

namespace fs = std::filesystem;

const fs::path kExample =
    fs::weakly_canonical(fs::path(KESTRANE_TEST_DATA) / ".." / ".." / "examples" / "two_lines.gm");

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
    fs::path dir = fs::path(testing::TempDir()) / "model_commands";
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

} // namespace

namespace {

TEST(StartModelDialog, SetOneDModelAppliesTheEditedLayerToEveryCell)
{
    Window w;
    QAction *item = w.action("Set1Dmodel1");
    ASSERT_TRUE(item->isEnabled());
    MeshModel &mesh = w->state().mesh;
    {
        kestrane::test::DialogWatch<Tconstrfrm> watch([](Tconstrfrm &d) {
            ASSERT_EQ(d.AdvStringGrid1->rowCount(), 1);
            // A value outside the range is refused and its text comes back.
            const QString before = d.AdvStringGrid1->item(0, 3)->text();
            d.AdvStringGrid1->item(0, 3)->setText("50");
            EXPECT_EQ(d.AdvStringGrid1->item(0, 3)->text(), before);
            // Two layers, the lower one at 2.6 without limits.
            d.SpinEdit1->setValue(2);
            ASSERT_EQ(d.AdvStringGrid1->rowCount(), 2);
            d.AdvStringGrid1->item(1, 4)->setText("x");
            EXPECT_EQ(d.AdvStringGrid1->item(1, 5)->text(), "*");
            d.AdvStringGrid1->item(1, 3)->setText("2.6");
            d.AdvStringGrid1->item(0, 3)->setText("2.2");
            // Drawn into a picture: a repaint is not drawn while the window is not exposed yet.
            (void)d.Chart1->grab();
            EXPECT_EQ(d.Chart1->stepsDrawn, 2);
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        });
        item->trigger();
        EXPECT_EQ(watch.shown, 1);
    }
    const double boundary = (mesh.znodes.front() + mesh.znodes.back()) / 2.0;
    for (std::size_t r = 0; r + 1 < mesh.znodes.size(); ++r) {
        const double top = mesh.znodes[r], bottom = mesh.znodes[r + 1];
        if (bottom <= boundary)
            EXPECT_NEAR(mesh.grids[0][0][r], 2.2, 1e-12) << r;
        else if (top >= boundary)
            EXPECT_NEAR(mesh.grids[0][0][r], 2.6, 1e-12) << r;
    }
    EXPECT_EQ(mesh.limits[0].back(), (complexM {0.0, 0.0}));
}

} // namespace

namespace {

// The layered-model dialog as the mode sees it: a start model of two layers, its parameter kind.
class FakeLayeredModel : public LayeredModelDialog
{
public:
    alayers model = alayers(2);
    int kind = 0;
    int starts = 0;
    void CopyLayers(const alayers &source) override { model = source; }
    void ForwardAll(const LayeredMethodFlags &) override { }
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
    // Without the layered-model dialog the mode cannot be reached.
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

} // namespace
