// The sounding engines in the window: the line switch hands them the active line's VES and MT
// stations and prepares the VES ones; the "Stations positions" dialog answers the readers.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QTableWidget>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/small_dialogs.h"
#include "app/sounding_wiring.h"
#include "app_test_util.h"
#include "charts/plot/series.h"
#include "engine/res_forward_invers.h"
#include "soundings/ui/layered_model_dialog.h"
#include "dialog_watch.h"
#include "interp/layered_soundings.h"

using namespace kestrane;
using kestrane::test::DialogWatch;
using kestrane::test::TestMainWindow;

namespace KESTRANE_UNITY_ID {

// A station of Schlumberger readings (MN = 2) with its geometry made, as after a file read.
statp station(double position, const arofdoubleM &ab2)
{
    starr one(1);
    one[0].position = position;
    for (const double a : ab2)
        one[0].readings.push_back(SymmetricReading(a, 2.0));
    VESEngine geometry;
    geometry.setStations(&one);
    geometry.VESReadingGeometry();
    return one[0];
}

TEST(SoundingWiring, LineSwitchMakesTheLinesStationsCurrent)
{
    TestMainWindow window;
    MainWindowCommands &commands = window->commands();
    commands.arguments = [] { return QStringList(); };
    ASSERT_TRUE(commands.OpenData(QString::fromStdString(test::kExampleData.string())));
    survey &s = window->state().survdata;
    ASSERT_GE(s.lines.size(), 2u);
    s.lines[0].vesstations = {station(0.0, {10.0, 30.0})};
    s.lines[1].vesstations = {station(0.0, {7.0, 50.0})};
    LayeredSoundings &engines = soundingEngines(*window.form);
    QComboBox *lines = window->views().menus->comboBox("ComboBox1");
    ASSERT_NE(lines, nullptr);

    const struct {
        int line;
        arofdoubleM distances;
    } cases[] = {{1, {6, 8, 49, 51}}, {0, {9, 11, 29, 31}}, {1, {6, 8, 49, 51}}};
    for (const auto &c : cases) {
        // The user's choice in "Active survey line".
        lines->setCurrentIndex(c.line);
        Q_EMIT lines->activated(c.line);
        ASSERT_EQ(s.activeline, c.line);
        EXPECT_EQ(engines.ves().stations(), &s.lines[std::size_t(c.line)].vesstations);
        EXPECT_EQ(engines.mt().stations(), &s.lines[std::size_t(c.line)].mtdata);
        EXPECT_EQ(engines.ves().distances(), c.distances);
    }
}

TEST(SoundingWiring, StationsDialogAnswersTheReaders)
{
    TestMainWindow window;
    Tstefrm &dialog = window->dialogs().get<Tstefrm>();
    TstefrmPositions positions(dialog);
    DialogWatch<Tstefrm> watch([](Tstefrm &d) {
        d.AdvStringGrid1->item(0, 2)->setText(QStringLiteral("12.5"));
        d.AdvStringGrid1->item(1, 3)->setCheckState(Qt::Unchecked);
        d.accept();
    });
    const std::vector<StationPositionsDialog::Answer> a = positions.confirm({{"VES 1", 10.0}, {"VES 2", 20.0}});
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].position, 12.5);
    EXPECT_TRUE(a[0].use);
    EXPECT_EQ(a[1].position, 20.0);
    EXPECT_FALSE(a[1].use);
    EXPECT_EQ(dialog.AdvStringGrid1->item(1, 1)->text(), QStringLiteral("VES 2"));
}

// The window in the layered mode with two VES stations and an MT station on its active line,
// inside the model's x range.
struct LayeredWindow {
    TestMainWindow window;
    survey *s = nullptr;

    LayeredWindow()
    {
        MainWindowCommands &commands = window->commands();
        commands.arguments = [] { return QStringList(); };
        EXPECT_TRUE(commands.OpenData(QString::fromStdString(test::kExampleData.string())));
        window->views().menus->action("SpeedButton21")->trigger();
        s = &window->state().survdata;
        const MeshModel &mesh = window->state().mesh;
        EXPECT_TRUE(mesh.layered);
        const double x0 = mesh.xnodes.front(), x1 = mesh.xnodes.back();
        tlinesd &line = s->lines[std::size_t(s->activeline)];
        line.vesstations = {station(x0 + 0.3 * (x1 - x0), {5, 15, 50, 150, 500}),
                            station(x0 + 0.7 * (x1 - x0), {5, 15, 50, 150, 500})};
        tmstation mt;
        mt.position = 0.5 * (x0 + x1);
        mt.periods = {0.01, 0.1, 1.0};
        mt.rhoobs.assign(3, 30.0);
        mt.phaseobs.assign(3, 45.0);
        line.mtdata = {mt};
        soundingEngines(*window.form).VESPrepareAll();
    }
};

TEST(LayeredSoundingsInTheWindow, ForwardProblemComputesTheSoundings)
{
    LayeredWindow w;
    w.window->views().menus->action("SpeedButton6")->trigger();
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join("|").toStdString();
    const tlinesd &line = w.s->lines[std::size_t(w.s->activeline)];
    for (const statp &st : line.vesstations)
        for (const vesreading &r : st.readings)
            EXPECT_TRUE(isValid(r.rhocalc) && r.rhocalc > 0.0);
    ASSERT_EQ(line.mtdata[0].rhocalc.size(), 3u);
    EXPECT_TRUE(isValid(line.mtdata[0].rhocalc[0]));
    EXPECT_TRUE(isValid(line.mtdata[0].phasecalc[2]));
}

TEST(LayeredSoundingsInTheWindow, RunInversionFitsTheVESData)
{
    LayeredWindow w;
    MainMenus &menus = *w.window->views().menus;
    // VES only: the observed curves are hidden, MT is not inverted.
    w.window->views().observedGravity->active = false;
    w.window->views().observedMagnetics->active = false;
    QAction *invertVes = menus.action("InvertVESdata1");
    ASSERT_TRUE(invertVes->isEnabled());
    if (!invertVes->isChecked())
        invertVes->trigger();
    ASSERT_TRUE(invertVes->isChecked());
    if (QAction *mt = menus.action("InvertMTdata1"); mt->isChecked())
        mt->trigger();
    w.window->state().inversion.IterNumb = 2;
    tlinesd &line = w.s->lines[std::size_t(w.s->activeline)];
    // Observed apparent resistivities of a half-space of 30 ohm·m.
    for (statp &st : line.vesstations)
        for (vesreading &r : st.readings)
            r.rhoobs = 30.0;
    MeshModel &mesh = w.window->state().mesh;
    const alayers start = mesh.layers;
    double misfitBefore = 0.0;
    menus.action("SpeedButton6")->trigger();
    for (const statp &st : line.vesstations)
        for (const vesreading &r : st.readings)
            misfitBefore += std::pow(std::log(r.rhocalc / 30.0), 2);

    menus.action("abcToolbarButton1")->trigger();
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join("|").toStdString();
    EXPECT_FALSE(w.window->commands().parts().engine->InCalc);
    EXPECT_NE(mesh.layers, start);
    // The run ends with a forward calculation of the inverted model: the fit is better.
    double misfitAfter = 0.0;
    for (const statp &st : line.vesstations)
        for (const vesreading &r : st.readings)
            misfitAfter += std::pow(std::log(r.rhocalc / 30.0), 2);
    EXPECT_LT(misfitAfter, misfitBefore / 2);
    auto *dialog = dynamic_cast<Tkmpvset *>(w.window->commands().parts().layeredModel);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->joint().iteration, 2);
    EXPECT_GT(dialog->joint().nves, 0);
}

}  // namespace KESTRANE_UNITY_ID
