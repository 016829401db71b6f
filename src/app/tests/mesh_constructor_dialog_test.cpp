// "Mesh constructor": the dialog's typing bounds, its refusal to close without two nodes on an
// axis, its preview, and the menu command and the first visit of a line that show it.

#include "app/mesh_constructor_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <functional>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "dialog_watch.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

// Stations every 10 m from 0 to 100 at the surface, padded by one spacing: the node maker's
// defaults (X in points, Z not in points, first layer 3.333 m).
MeshConstructor surfaceLine()
{
    MeshConstructor m;
    for (int k = -1; k <= 11; ++k)
        m.positions.push_back(k * 10.0);
    m.depths = {0.0};
    m.DefaultSettings();
    return m;
}

// The whole text put in at once, as a paste does (typing takes each text on the way).
void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->insert(text);
}

// Runs `handle` on the dialog while `maker` is shown in it; the handler must close it.
bool runDialog(MeshConstructorWindow &d, MeshConstructor &maker, bool zEnabled,
               std::function<void(MeshConstructorWindow &)> handle)
{
    kestrane::test::DialogWatch<MeshConstructorWindow> watch(std::move(handle));
    const bool applied = d.exec(maker, zEnabled);
    EXPECT_EQ(watch.shown, 1);
    return applied;
}

TEST(MeshConstructorDialog, TypingOutsideTheBoundsKeepsTheSetting)
{
    MeshConstructorWindow d(nullptr);
    MeshConstructor maker = surfaceLine();
    const double height = maker.meshsettings[kMsFirstLayer];
    const double factor = maker.meshsettings[kMsFactor];
    ASSERT_TRUE(runDialog(d, maker, true, [&](MeshConstructorWindow &dlg) {
        EXPECT_FALSE(dlg.zInPointsCheck->isChecked());
        // The texts as shown read back to the settings the dialog holds.
        const double shownHeight = dlg.maker.meshsettings[kMsFirstLayer];
        const double shownFactor = dlg.maker.meshsettings[kMsFactor];
        for (const char *typed : {"0.005", "2000", "abc"}) {
            retype(dlg.zFirstEdit, typed);
            EXPECT_EQ(dlg.maker.meshsettings[kMsFirstLayer], shownHeight) << typed;
        }
        retype(dlg.zSecondEdit, "3.5");
        EXPECT_EQ(dlg.maker.meshsettings[kMsFactor], shownFactor);
        // Typed key by key, each text on the way counts: "20" is taken before "200" is not.
        dlg.zFirstEdit->selectAll();
        QTest::keyClicks(dlg.zFirstEdit, "200");
        EXPECT_EQ(dlg.maker.meshsettings[kMsFirstLayer], 200.0);
        retype(dlg.zFirstEdit, "7");
        EXPECT_EQ(dlg.maker.meshsettings[kMsFirstLayer], 7.0);
        retype(dlg.zSecondEdit, "1.5");
        EXPECT_EQ(dlg.maker.meshsettings[kMsFactor], 1.5);
        // A node count below two is not offered.
        dlg.zNodesSpin->setValue(1);
        EXPECT_EQ(dlg.zNodesSpin->value(), 2);
        dlg.xNodesSpin->setValue(1);
        EXPECT_EQ(dlg.xNodesSpin->value(), 2);
        dlg.zNodesSpin->setValue(4);
        EXPECT_TRUE(dlg.zMaxLabel->text().startsWith("Zmax="));
        QTest::mouseClick(dlg.applyButton, Qt::LeftButton);
    }));
    EXPECT_NE(height, 7.0);
    EXPECT_NE(factor, 1.5);
    // 0, 7, 17.5, 33.25: each interval the factor times the one above.
    EXPECT_EQ(maker.meshsettings[kMsFirstLayer], 7.0);
    ASSERT_EQ(maker.znodes.size(), 4u);
    EXPECT_DOUBLE_EQ(maker.znodes[3], 33.25);
    EXPECT_EQ(maker.xnodes.size(), 13u);
}

TEST(MeshConstructorDialog, OneXNodeCannotCloseAndThePreviewDrawsEveryCell)
{
    MeshConstructorWindow d(nullptr);
    MeshConstructor maker;
    maker.positions = {50.0};
    maker.depths = {0.0};
    maker.DefaultSettings();
    maker.meshsettings[kMsXInPoints] = 1.0; // one station: one X node
    const bool applied = runDialog(d, maker, false, [](MeshConstructorWindow &dlg) {
        QTest::mouseClick(dlg.applyButton, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(dlg.refusal->text().isEmpty());
        dlg.reject();
        EXPECT_TRUE(dlg.isVisible()); // not even cancelled
        // Nodes spread between the edges instead: the dialog may close.
        dlg.xInPointsCheck->click();
        EXPECT_FALSE(dlg.xInPointsCheck->isChecked());
        dlg.xNodesSpin->setValue(6);
        dlg.zNodesSpin->setValue(5);
        dlg.pages->setCurrentIndex(1);
        // Drawn into a picture: a repaint is not drawn while the window is not exposed yet.
        (void)dlg.preview->grab();
        EXPECT_EQ(dlg.preview->cellsDrawn, 5 * 4);
        dlg.reject();
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_FALSE(applied);
    EXPECT_EQ(maker.xnodes.size(), 6u);
    // Z in points is off and stays off without sensors below the surface.
    EXPECT_EQ(maker.meshsettings[kMsZInPoints], 0.0);
}

struct Window {
    kestrane::test::TestMainWindow window;
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    tlinesd &line() const
    {
        survey &s = window->state().survdata;
        return s.lines[std::size_t(s.activeline)];
    }
};

TEST(MeshConstructorDialog, TheMenuCommandAppliesTheNodesAndEmptiesTheLinesModels)
{
    Window w;
    QAction *item = w.action("Newmodel2");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    ASSERT_TRUE(w->state().modelchanged);
    const arofdoubleM xnodes = w->state().mesh.xnodes;
    w->state().mesh.layers.assign(2, layer {});
    w.line().layers.assign(2, layer {});
    w.line().polygons3.assign(1, SPolygon {});

    // Cancel: the mesh stays, the field is calculated again.
    w->state().modelchanged = false;
    {
        kestrane::test::DialogWatch<MeshConstructorWindow> watch(
            [](MeshConstructorWindow &d) { d.reject(); });
        w->state().modelchanged = true;
        w->state().forward.forwardmatrix.clear();
        item->trigger();
        EXPECT_EQ(watch.shown, 1);
    }
    EXPECT_EQ(w->state().mesh.xnodes, xnodes);
    EXPECT_EQ(w.line().layers.size(), 2u);
    EXPECT_FALSE(w->state().forward.forwardmatrix.empty());

    {
        kestrane::test::DialogWatch<MeshConstructorWindow> watch([](MeshConstructorWindow &d) {
            if (d.xInPointsCheck->isChecked())
                d.xInPointsCheck->click();
            d.xNodesSpin->setValue(7);
            QTest::mouseClick(d.applyButton, Qt::LeftButton);
        });
        item->trigger();
        EXPECT_EQ(watch.shown, 1);
    }
    EXPECT_EQ(w->state().mesh.xnodes.size(), 7u);
    EXPECT_EQ(w.line().xnodes, w->state().mesh.xnodes);
    EXPECT_TRUE(w.line().layers.empty());
    EXPECT_TRUE(w->state().mesh.layers.empty());
    EXPECT_TRUE(w.line().polygons3.empty());
    for (bool fixed : w->state().mesh.fixedx)
        EXPECT_FALSE(fixed);
}

TEST(MeshConstructorDialog, ANewLinesFirstVisitShowsTheDialog)
{
    Window w;
    w->commands().parts().meshConstructor = &w->dialogs().get<MeshConstructorWindow>();
    int shown = 0;
    {
        kestrane::test::DialogWatch<MeshConstructorWindow> watch([&](MeshConstructorWindow &d) {
            ++shown;
            QTest::mouseClick(d.applyButton, Qt::LeftButton);
        });
        ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    }
    EXPECT_GE(shown, 1);
    EXPECT_FALSE(w->state().mesh.xnodes.empty());
}

}  // namespace KESTRANE_UNITY_ID
