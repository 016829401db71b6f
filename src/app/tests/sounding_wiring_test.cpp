// The sounding engines in the window: the line switch hands them the active line's VES and MT
// stations and prepares the VES ones; the "Stations positions" dialog answers the readers.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/small_dialogs.h"
#include "app/sounding_wiring.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "engine/res_forward_invers.h"
#include "soundings/ui/layered_model_dialog.h"
#include "dialog_watch.h"
#include "interp/layered_soundings.h"
#include "charts/plot/chart.h"
#include "soundings/ui/sounding_plots.h"
#include "io/ui/data_projection_dialog.h"

#include <QTest>

using namespace kestrane;
using kestrane::test::DialogWatch;
using kestrane::test::TestMainWindow;

namespace KESTRANE_UNITY_ID {

// A station of Schlumberger readings (MN = 2) with its geometry made, as after a file read.
statp station(double position, const arofdoubleM &ab2)
{
    // The engine takes a pointer to a station array, so even a single station has to sit in an
    // array of one.
    starr one(1);
    one[0].position = position;
    for (const double a : ab2)
        one[0].readings.push_back(SymmetricReading(a, 2.0));
    // The engine fills in the geometry through the pointer, inside the array above. The array must
    // therefore outlive the engine's work, and the station is copied out only after
    // VESReadingGeometry has run.
    VESEngine geometry;
    geometry.setStations(&one);
    geometry.VESReadingGeometry();
    return one[0];
}

// Two lines get VES stations with different spacings, so the distances the engines report tell
// which line they were prepared for. The stations are put straight into the survey; only the
// switch in the combo box brings them to the engines.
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
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand. The index is set first so that a handler reading the box
        // sees the new line.
        Q_EMIT lines->activated(c.line);
        ASSERT_EQ(s.activeline, c.line);
        // Addresses are compared, not contents: the engines have to work on the line's own arrays,
        // so that what they compute ends up in the survey.
        EXPECT_EQ(engines.ves().stations(), &s.lines[std::size_t(c.line)].vesstations);
        EXPECT_EQ(engines.mt().stations(), &s.lines[std::size_t(c.line)].mtdata);
        EXPECT_EQ(engines.ves().distances(), c.distances);
    }
}

TEST(SoundingWiring, StationsDialogAnswersTheReaders)
{
    TestMainWindow window;
    StationPositionsWindow &dialog = window->dialogs().get<StationPositionsWindow>();
    ModalStationPositions positions(dialog);
    // The watch has to exist before confirm is called, because confirm returns only when the
    // dialog has been answered. Column 2 of the table holds the position and column 3 the tick for
    // using the station.
    DialogWatch<StationPositionsWindow> watch([](StationPositionsWindow &d) {
        d.stationTable->item(0, 2)->setText(QStringLiteral("12.5"));
        d.stationTable->item(1, 3)->setCheckState(Qt::Unchecked);
        d.accept();
    });
    // Both stations come back, the unticked one too, with its position unchanged and use set to
    // false. A caller therefore has to look at use and cannot rely on the size of the answer.
    const std::vector<StationPositionsDialog::Answer> a = positions.confirm({{"VES 1", 10.0}, {"VES 2", 20.0}});
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].position, 12.5);
    EXPECT_TRUE(a[0].use);
    EXPECT_EQ(a[1].position, 20.0);
    EXPECT_FALSE(a[1].use);
    // The dialog belongs to the window's dialogs and outlives the question, so its table can still
    // be read after accept. Column 1 shows the name given to confirm.
    EXPECT_EQ(dialog.stationTable->item(1, 1)->text(), QStringLiteral("VES 2"));
}

// The window in the layered mode with two VES stations and an MT station on its active line,
// inside the model's x range.
struct LayeredWindow {
    TestMainWindow window;
    // Points into the window's state, so it is valid only as long as the window member lives.
    survey *s = nullptr;

    // The checks here are EXPECT and not ASSERT, because the ASSERT macros return from the
    // function and cannot be used in a constructor. A failed step is reported, but the constructor
    // goes on.
    LayeredWindow()
    {
        MainWindowCommands &commands = window->commands();
        commands.arguments = [] { return QStringList(); };
        EXPECT_TRUE(commands.OpenData(QString::fromStdString(test::kExampleData.string())));
        window->views().menus->action("SpeedButton21")->trigger();
        s = &window->state().survdata;
        const MeshModel &mesh = window->state().mesh;
        EXPECT_TRUE(mesh.layered);
        // Positions are taken as fractions of the model's width, so they stay inside whatever
        // range the example has. On a model from 0 to 1000 the VES stations would stand at 300 and
        // 700 and the MT station at 500.
        const double x0 = mesh.xnodes.front(), x1 = mesh.xnodes.back();
        tlinesd &line = s->lines[std::size_t(s->activeline)];
        // Both stations have the same five spacings. The VES plot test counts on this: it expects
        // five curves, one for each spacing, with two points each, one for each station.
        line.vesstations = {station(x0 + 0.3 * (x1 - x0), {5, 15, 50, 150, 500}),
                            station(x0 + 0.7 * (x1 - x0), {5, 15, 50, 150, 500})};
        tmstation mt;
        mt.position = 0.5 * (x0 + x1);
        // Resistivities and phases need one value for each period, hence the three in both assign
        // calls. A constant apparent resistivity with a phase of 45 degrees is the response of a
        // uniform half-space.
        mt.periods = {0.01, 0.1, 1.0};
        mt.rhoobs.assign(3, 30.0);
        mt.phaseobs.assign(3, 45.0);
        line.mtdata = {mt};
        // The stations were written into the line directly, with no load or line switch to prepare
        // them, so the engines have to be told here, after the last change to the line.
        soundingEngines(*window.form).VESPrepareAll();
    }

    // VES only: the observed curves are hidden, VES is inverted, MT is not.
    void invertVesOnly()
    {
        MainMenus &menus = *window->views().menus;
        window->views().observedGravity->active = false;
        window->views().observedMagnetics->active = false;
        QAction *invertVes = menus.action("InvertVESdata1");
        EXPECT_TRUE(invertVes->isEnabled());
        // Triggering a checkable item flips its tick, so it is triggered only when the tick is not
        // yet as wanted. An unconditional trigger would switch VES off if it were already on.
        if (!invertVes->isChecked())
            invertVes->trigger();
        EXPECT_TRUE(invertVes->isChecked());
        if (QAction *mt = menus.action("InvertMTdata1"); mt->isChecked())
            mt->trigger();
    }
};

// Runs the forward problem alone and looks at the results in the survey itself: each VES reading
// must have a positive resistivity, and the MT station one value for each of its three periods.
TEST(LayeredSoundingsInTheWindow, ForwardProblemComputesTheSoundings)
{
    LayeredWindow w;
    w.window->views().menus->action("SpeedButton6")->trigger();
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join("|").toStdString();
    const tlinesd &line = w.s->lines[std::size_t(w.s->activeline)];
    for (const statp &st : line.vesstations)
        for (const vesreading &r : st.readings)
            EXPECT_TRUE(isValid(r.rhocalc) && r.rhocalc > 0.0);
    // The size is asserted before the elements are read, so that a calculation that filled nothing
    // stops the test and does not index an empty array.
    ASSERT_EQ(line.mtdata[0].rhocalc.size(), 3u);
    EXPECT_TRUE(isValid(line.mtdata[0].rhocalc[0]));
    EXPECT_TRUE(isValid(line.mtdata[0].phasecalc[2]));
}

// The observed data are those of a uniform ground, which the start model does not reproduce, so
// two iterations have a clear misfit to reduce. The misfit is measured here from the readings,
// independently of the number the inversion reports.
TEST(LayeredSoundingsInTheWindow, RunInversionFitsTheVESData)
{
    LayeredWindow w;
    MainMenus &menus = *w.window->views().menus;
    w.invertVesOnly();
    w.window->state().inversion.IterNumb = 2;
    tlinesd &line = w.s->lines[std::size_t(w.s->activeline)];
    // Observed apparent resistivities of a half-space of 30 ohm·m.
    for (statp &st : line.vesstations)
        for (vesreading &r : st.readings)
            r.rhoobs = 30.0;
    MeshModel &mesh = w.window->state().mesh;
    // A copy, because the inversion changes the layers inside the mesh and mesh is a reference to
    // it.
    const alayers start = mesh.layers;
    double misfitBefore = 0.0;
    // The forward problem has to run first: without it the readings hold no computed values of the
    // start model to compare with.
    menus.action("SpeedButton6")->trigger();
    // The sum of squared logarithms of computed over observed. A value of 30 adds nothing, while
    // 60 and 15 both add ln(2) squared, about 0.48, so being too high or too low by the same
    // factor counts the same.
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
    // Asking for half the misfit, and not just a lower one, keeps a tiny change from passing as a
    // successful inversion.
    EXPECT_LT(misfitAfter, misfitBefore / 2);
    // The commands hold the dialog through a more general type, so a cast is needed to reach
    // joint(). The cast gives null if another kind of object is set, which the assertion below
    // catches.
    auto *dialog =
        dynamic_cast<LayeredModelSettingsDialog *>(w.window->commands().parts().layeredModel);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->joint().iteration, 2);
    // Shows that VES data took part in the joint run, so the better fit comes from them.
    EXPECT_GT(dialog->joint().nves, 0);
}


// Observed VES data that the model fits exactly: no iteration can lower the misfit, so the first
// gives its start model back, the run ends, and the window says so after the run.
TEST(LayeredSoundingsInTheWindow, RunInversionOnDataTheModelFitsSaysTheMisfitCannotFall)
{
    LayeredWindow w;
    MainMenus &menus = *w.window->views().menus;
    w.invertVesOnly();
    // Smoothness-constrained: the misfit is the data's alone.
    w.window->state().inversion.InversionStyle = 0;
    // Three iterations are allowed but the dialog must report 1 at the end, which shows that the
    // run stopped by itself and did not use up its count.
    w.window->state().inversion.IterNumb = 3;
    // The order matters: the forward problem fills rhocalc, the loop then copies it into rhoobs,
    // and the inversion starts with residuals of exactly zero. The layers must not change between
    // these steps.
    menus.action("SpeedButton6")->trigger();
    tlinesd &line = w.s->lines[std::size_t(w.s->activeline)];
    for (statp &st : line.vesstations)
        for (vesreading &r : st.readings)
            r.rhoobs = r.rhocalc;
    MeshModel &mesh = w.window->state().mesh;
    const alayers start = mesh.layers;

    menus.action("abcToolbarButton1")->trigger();
    ASSERT_EQ(w.window.prompter.errors.size(), 1) << w.window.prompter.errors.join("|").toStdString();
    EXPECT_EQ(w.window.prompter.errors[0], QStringLiteral("No further decrease of misfit"));
    auto *dialog =
        dynamic_cast<LayeredModelSettingsDialog *>(w.window->commands().parts().layeredModel);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->joint().iteration, 1);
    EXPECT_FALSE(w.window->commands().parts().engine->InCalc);
    // The resistivities are compared with a relative tolerance, so that rounding on the way back
    // to the start model is allowed: for 100 ohm·m the difference may be 1e-10.
    for (std::size_t i = 0; i < start.size(); ++i)
        for (std::size_t j = 0; j < start[i].params[kLayerResistivity].size(); ++j)
            EXPECT_NEAR(mesh.layers[i].params[kLayerResistivity][j],
                        start[i].params[kLayerResistivity][j],
                        1e-12 * start[i].params[kLayerResistivity][j]);
}

TEST(SoundingPlotsInTheWindow, ShowVESPlotAndDoubleClickAfterALayerEdit)
{
    LayeredWindow w;
    MainMenus &menus = *w.window->views().menus;
    QAction *show = menus.action("ShowVESplot1");
    ASSERT_TRUE(show->isEnabled());
    // station() passes only spacings, so the observed resistivities are set here to give the
    // observed curves values to draw.
    for (statp &st : w.s->lines[std::size_t(w.s->activeline)].vesstations)
        for (vesreading &r : st.readings)
            r.rhoobs = 30.0;
    menus.action("SpeedButton6")->trigger();
    ASSERT_TRUE(isValid(w.s->lines[std::size_t(w.s->activeline)].vesstations[0].readings[0].rhocalc));
    show->trigger();
    SoundingPlotWindow *plot = soundingPlot(*w.window.form, SoundingPlot::Ves);
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->isVisible());
    EXPECT_TRUE(plot->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // One curve for each of the five spacings; the computed curve below has two points, one for
    // each station.
    ASSERT_EQ(plot->observed.curves.size(), 5u);
    EXPECT_EQ(plot->computed.curves[0]->count(), 2);
    EXPECT_TRUE(plot->windowTitle().startsWith(QStringLiteral("VES plot ")));
    // The plot lines up with the section.
    plot::Chart &section = *w.window->views().blockSection;
    // The same axis minimum together with the same left margin puts the left edge of both plots at
    // the same x and the same distance from the window's edge. Either one alone would not line
    // them up.
    EXPECT_EQ(plot->chart->bottomAxis().Minimum, section.bottomAxis().Minimum);
    EXPECT_EQ(plot->chart->data().MarginLeft, section.data().MarginLeft);

    // The user's choice of curves, then a layer edit of the resistivities and the double click.
    plot->observed.curves[4]->active = plot->computed.curves[4]->active = false;
    // Kept before the layers change, as the refill after the double click replaces the value in
    // the curve.
    const double before = plot->computed.curves[0]->yValue(0);
    // Apparent resistivity is proportional to the resistivities of the ground when all of them
    // change by the same factor. Multiplying every layer by 4 must therefore multiply each
    // computed value by 4, say from 12 to 48, which gives an exact expectation without knowing the
    // model.
    for (layer &l : w.window->state().mesh.layers)
        for (double &v : l.params[3])
            v *= 4.0;
    // The click position is taken from the layout, so the layout has to be brought up to date
    // first. The point lies two pixels inside the corner of the plot area.
    plot->chart->relayout();
    const QPoint inside = plot->chart->data().layout().plotRect.topLeft().toPoint() + QPoint(2, 2);
    QTest::mouseDClick(plot->chart, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(plot->chart, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join("|").toStdString();
    const tlinesd &line = w.s->lines[std::size_t(w.s->activeline)];
    const double after = plot->computed.curves[0]->yValue(0);
    EXPECT_NEAR(after, before * 4.0, before * 1e-6);
    // Exact equality is right here: the curve shows the value stored in the reading, with no
    // arithmetic in between. Together with the check above it shows that both the survey and the
    // plot were renewed.
    EXPECT_EQ(after, line.vesstations[0].readings[0].rhocalc);
    // Recomputing refills the curves but must leave alone which of them the user has hidden.
    EXPECT_FALSE(plot->observed.curves[4]->active);
    EXPECT_FALSE(plot->computed.curves[4]->active);

    // The mouse over the chart reads out in panel 1.
    QTest::mouseMove(plot->chart, plot->chart->data().layout().plotRect.center().toPoint());
    EXPECT_FALSE(w.window->views().statusBar->panelText(1).isEmpty());
}

// No data are opened here. The items stay enabled all the same, and triggering one must leave its
// plot hidden; the plot window itself exists already and can be asked.
TEST(SoundingPlotsInTheWindow, ShowCommandsWaitForTheirData)
{
    TestMainWindow window;
    MainMenus &menus = *window->views().menus;
    for (const auto &[name, plot] : {std::pair{"ShowSRTplot1", SoundingPlot::Srt}, std::pair{"ShowTDEMdata1", SoundingPlot::Tem},
                                     std::pair{"ShowVESplot1", SoundingPlot::Ves}, std::pair{"ShowMTplot1", SoundingPlot::Mt}}) {
        QAction *a = menus.action(name);
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        EXPECT_FALSE(soundingPlot(*window.form, plot)->isVisible()) << name;
    }
}

TEST(SoundingPlotsInTheWindow, HiddenTDEMChannelGetsNoWeightWhileThePlotIsShown)
{
    LayeredWindow w;
    tlinesd &line = w.s->lines[std::size_t(w.s->activeline)];
    // The TEM data are put in by hand, so the flags that a load would set have to be set as well:
    // two on the line here and tdemloaded in the window's state below.
    line.hastem = true;
    line.temflag = true;
    // Three times make three channels, and so three curves and three legend items. The station
    // needs one observed value for each time.
    line.temdata.times = {1e-4, 1e-3, 1e-2};
    StationData st;
    st.x = line.vesstations[0].position;
    st.dobs[1] = {{1.0, 0.1, 0.01}};
    line.temdata.stations = {st};
    w.window->state().tdemloaded = true;
    SoundingEngines *engines = w.window->commands().parts().soundings;
    ASSERT_NE(engines, nullptr);
    w.window->views().menus->action("ShowTDEMdata1")->trigger();
    SoundingPlotWindow *plot = soundingPlot(*w.window.form, SoundingPlot::Tem);
    ASSERT_TRUE(plot->isVisible());
    ASSERT_EQ(plot->observed.curves.size(), 3u);
    // Unticking channel 2 in the legend.
    plot->chart->relayout();
    // A reference into the chart's layout, which holds the boxes as last laid out. It is read
    // right after relayout and before anything can rearrange the legend.
    const auto &items = plot->chart->data().layout().legendItems;
    ASSERT_EQ(items.size(), 3u);
    QTest::mouseClick(plot->chart, Qt::LeftButton, {}, items[1].checkBox.center().toPoint());
    // The legend click also hides the computed curve. Channels are numbered from 0, so the second
    // legend item is channel 1, and its neighbour 0 must keep its weight.
    EXPECT_FALSE(plot->computed.curves[1]->active);
    EXPECT_FALSE(engines->temChannelHidden(0));
    EXPECT_TRUE(engines->temChannelHidden(1));
    // With the plot hidden every channel counts.
    engines->hidePlot(SoundingPlot::Tem);
    EXPECT_FALSE(engines->temChannelHidden(1));
    // The TDEM window keeps the TEM workers running.
    EXPECT_TRUE(soundingEngines(*w.window.form).emThreadsRunning());
}

TEST(SoundingCommandsInTheWindow, LoadTDEMDataReadsATDFFileAndShowsThePlot)
{
    LayeredWindow w;
    const MeshModel &mesh = w.window->state().mesh;
    const double x0 = mesh.xnodes.front(), x1 = mesh.xnodes.back();
    QString filter;
    // The chooser stands in for the file dialog: it keeps the filter it was offered for a later
    // check and returns the fixture's path.
    SetSoundingFileChooser(*w.window.form, [&filter](const QString &f, bool) {
        filter = f;
        return QStringList{QString::fromStdString(std::string(KESTRANE_TEST_DATA) + "/tdf/central_loop.tdf")};
    });
    // The plan points are not projected; the review puts the stations into the model.
    DialogWatch<DataProjectionDialog> projection([](DataProjectionDialog &d) { d.reject(); });
    DialogWatch<StationPositionsWindow> review([&](StationPositionsWindow &d) {
        // The first station is put at 60 % of the model's width and the second at 20 %, so their
        // order along the line is the reverse of their order in the file. That makes the sorting
        // visible in the check at the end.
        d.stationTable->item(0, 2)->setText(QString::number(x0 + 0.6 * (x1 - x0)));
        d.stationTable->item(1, 2)->setText(QString::number(x0 + 0.2 * (x1 - x0)));
        d.accept();
    });
    QAction *load = w.window->views().menus->action("LoadTDEMdata1");
    ASSERT_TRUE(load->isEnabled());
    load->trigger();
    // The fixture's plan points lie far from the example line's: the user is warned so, once.
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join("|").toStdString();
    // Asserted before front() is called, which needs a list that is not empty.
    ASSERT_EQ(w.window.prompter.warnings.size(), 1) << w.window.prompter.warnings.join("|").toStdString();
    EXPECT_TRUE(w.window.prompter.warnings.front().contains(QStringLiteral("Station 1, Station 2")));
    EXPECT_EQ(review.shown, 1);
    EXPECT_TRUE(filter.contains(QStringLiteral("*.tdf")));
    const tlinesd &line = w.s->lines[std::size_t(w.s->activeline)];
    EXPECT_TRUE(line.hastem);
    EXPECT_TRUE(line.temflag);
    EXPECT_TRUE(w.window->state().tdemloaded);
    ASSERT_EQ(line.temdata.stations.size(), 2u);
    // Sorted by the reviewed positions: the second station first.
    EXPECT_EQ(line.temdata.stations[0].name, "Station 2 ");
    EXPECT_TRUE(soundingPlot(*w.window.form, SoundingPlot::Tem)->isVisible());
}

// Covers four answers to the weight question: text that is no number, a number with a decimal
// comma, a cancelled box, and a number with a decimal point.
TEST(SoundingCommandsInTheWindow, WeightItemsTakeNumbersOnly)
{
    TestMainWindow window;
    QAction *item = window->views().menus->action("SetweightofTDEM1");
    ASSERT_TRUE(item->isEnabled());
    // The entry is refused with one error message, and the weight stays at 1.
    window.prompter.inputs = {QStringLiteral("heavy")};
    item->trigger();
    EXPECT_EQ(window->state().inversion.wtdem, 1.0);
    EXPECT_EQ(window.prompter.errors.size(), 1);
    // A comma is accepted as the decimal sign, so this gives 2.5.
    window.prompter.inputs = {QStringLiteral("2,5")};
    item->trigger();
    EXPECT_EQ(window->state().inversion.wtdem, 2.5);
    // The recorded question ends in 1, the weight in force when this box was opened.
    EXPECT_EQ(window.prompter.inputCalls.last(), QStringLiteral("Set weight for TDEM data||1"));
    // Cancel keeps it.
    item->trigger();
    EXPECT_EQ(window->state().inversion.wtdem, 2.5);
    window.prompter.inputs = {QStringLiteral("0.5")};
    window->views().menus->action("SetweightofMT1")->trigger();
    EXPECT_EQ(window->state().inversion.wmt, 0.5);
}

TEST(SoundingCommandsInTheWindow, LoadVESMTAndSRTItems)
{
    LayeredWindow w;
    const MeshModel &mesh = w.window->state().mesh;
    const double mid = 0.5 * (mesh.xnodes.front() + mesh.xnodes.back());
    tlinesd &line = w.s->lines[std::size_t(w.s->activeline)];
    std::string file;
    // The chooser reads file through a reference, so each load below is steered by assigning file
    // first. An empty path gives an empty list, which is how a cancelled dialog looks to the
    // command.
    SetSoundingFileChooser(*w.window.form, [&file](const QString &, bool several) {
        EXPECT_FALSE(several);
        return file.empty() ? QStringList() : QStringList{QString::fromStdString(file)};
    });
    DialogWatch<DataProjectionDialog> projection([](DataProjectionDialog &d) { d.reject(); });
    // Every station of the review is put in the middle of the model.
    DialogWatch<StationPositionsWindow> review([&](StationPositionsWindow &d) {
        for (int r = 0; r < d.stationTable->rowCount(); ++r)
            if (QTableWidgetItem *cell = d.stationTable->item(r, 2))
                cell->setText(QString::number(mid + r));
        d.accept();
    });
    MainMenus &menus = *w.window->views().menus;
    const std::string dir = std::string(KESTRANE_TEST_DATA) + "/soundings_text/";
    file = dir + "two_stations.ves";
    menus.action("LoadVESdata1")->trigger();
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join("|").toStdString();
    EXPECT_FALSE(line.vesstations.empty());
    EXPECT_TRUE(soundingPlot(*w.window.form, SoundingPlot::Ves)->isVisible());
    file = dir + "two_stations.mt";
    // Emptied because the fixture window already has an MT station; otherwise the check after the
    // load would pass even if nothing had been read.
    line.mtdata.clear();
    menus.action("LoadMTdata1")->trigger();
    EXPECT_FALSE(line.mtdata.empty());
    // Its second station's resistivities and phases do not match its periods: one message.
    ASSERT_EQ(w.window.prompter.informed.size(), 1);
    EXPECT_TRUE(w.window.prompter.informed[0].contains(
        QStringLiteral("whose resistivities or phases do not match their periods in number: 1 "
                       "(station at file line 6)")))
        << w.window.prompter.informed[0].toStdString();
    EXPECT_TRUE(soundingPlot(*w.window.form, SoundingPlot::Mt)->isVisible());

    // Cancelling the SRT dialog still takes the line's flag and opens the plot for its data.
    line.srtdata.resize(1);
    line.srtdata[0].x = mid;
    line.srtdata[0].receiverx = {mid + 10, mid + 20};
    line.srtdata[0].receiverdepth = {0, 0};
    line.srtdata[0].times = {0.01, 0.02};
    line.srtdata[0].calctimes = {0, 0};
    line.hassrt = true;
    // Reset so that the check below can pass only if the load command itself sets the flag,
    // although its file dialog is cancelled.
    w.window->state().srtloaded = false;
    file.clear();
    menus.action("LoadSRTdata1")->trigger();
    EXPECT_TRUE(w.window->state().srtloaded);
    EXPECT_TRUE(soundingPlot(*w.window.form, SoundingPlot::Srt)->isVisible());

    // Opening a submenu ticks its load item while the line has the dataset.
    for (const auto &[submenu, item, loaded] : {std::tuple{"Seismicdata1", "LoadSRTdata1", true},
                                                std::tuple{"DEMdata1", "LoadTDEMdata1", false},
                                                std::tuple{"VESdata1", "LoadVESdata1", true},
                                                std::tuple{"MTdata1", "LoadMTdata1", true}}) {
        // The tick is first put in the wrong state, so the check passes only if opening the
        // submenu corrects it. Sending aboutToShow does this without popping up a real menu.
        menus.action(item)->setChecked(!loaded);
        Q_EMIT menus.menu(submenu)->aboutToShow();
        EXPECT_EQ(menus.action(item)->isChecked(), loaded) << item;
    }
}

// The forward problem of the layered mode with the SRT plot open serves events while it traces
// the first arrivals. Space pressed then, the opening of a file, a switch of the line: none of
// them starts inside it (a second forward problem there would run the engines' worker pool inside
// itself); once it has ended they run again.
TEST(SoundingPlotsInTheWindow, CommandsWaitForTheForwardProblemThatServesEvents)
{
    LayeredWindow w;
    SetSoundingFileChooser(*w.window.form, [](const QString &, bool) {
        return QStringList {QStringLiteral(KESTRANE_TEST_DATA "/srt/two_shots.vs")};
    });
    w.window.prompter.inputs = {QStringLiteral("500")}; // the picks' shift onto the line
    w.window->views().menus->action("LoadSRTdata1")->trigger();
    ASSERT_TRUE(soundingPlot(*w.window.form, SoundingPlot::Srt)->isVisible());
    MainWindowCommands &commands = w.window->commands();
    const QString title = w.window->windowTitle();
    // A second file beside the example. Had it been opened, the window title compared below would
    // be expected to change.
    const QString other = QString::fromStdString(
        (test::kExampleData.parent_path() / "areal_grid.gm").string());

    // Each starts with the value that the checks below reject, so the test also fails if the
    // timer's function is not run during the calculation.
    bool inside = false, opened = true;
    int lineInside = -1;
    // The function below captures local variables by reference. Tying the timer to this object
    // cancels a call still pending when the test ends; being declared after those variables, the
    // object is destroyed before them.
    QObject context;
    // Fires at the first events the forward problem serves.
    QTimer::singleShot(0, &context, [&] {
        // Recorded first, before the three attempts, to prove that they are made during the
        // calculation and not after it.
        inside = w.window->CalculationRunning();
        QTest::keyClick(w.window.form.get(), Qt::Key_Space);
        opened = commands.OpenData(other);
        commands.selectLine(1, true);
        lineInside = w.s->activeline;
    });
    // This press starts the outer forward problem and returns when it has ended, so the recorded
    // values can be checked right after it.
    QTest::keyClick(w.window.form.get(), Qt::Key_Space);
    EXPECT_TRUE(inside) << "the forward problem served no events";
    EXPECT_FALSE(opened);
    EXPECT_EQ(lineInside, 0);
    EXPECT_EQ(w.window->windowTitle(), title);
    EXPECT_FALSE(w.window->CalculationRunning());
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('|').toStdString();

    // Afterwards they run.
    commands.selectLine(1, true);
    EXPECT_EQ(w.s->activeline, 1);
}

}  // namespace KESTRANE_UNITY_ID

namespace KESTRANE_UNITY_ID {

TEST(SoundingPlotsInTheWindow, TheSRTAndVESPlotsOpenOnTheMainWindowAndAgainWhereLeft)
{
    LayeredWindow w;
    TMainForm &main = *w.window.form;
    // The window is taken out of any maximized state so that the geometry set next applies. It
    // fills the available screen, which leaves room for the plots inside its frame.
    main.setWindowState(Qt::WindowNoState);
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main.show();
    tlinesd &line = w.s->lines[std::size_t(w.s->activeline)];
    const double mid = 0.5 * (w.window->state().mesh.xnodes.front() + w.window->state().mesh.xnodes.back());
    line.srtdata.resize(1);
    line.srtdata[0].x = mid;
    line.srtdata[0].receiverx = {mid + 10, mid + 20};
    line.srtdata[0].receiverdepth = {0, 0};
    line.srtdata[0].times = {0.01, 0.02};
    line.srtdata[0].calctimes = {0, 0};
    line.hassrt = true;
    w.window->state().srtloaded = true;
    MainMenus &menus = *w.window->views().menus;
    for (const auto &[item, plot] : {std::pair {"ShowSRTplot1", SoundingPlot::Srt},
                                     std::pair {"ShowVESplot1", SoundingPlot::Ves}}) {
        menus.action(item)->trigger();
        SoundingPlotWindow *p = soundingPlot(main, plot);
        ASSERT_TRUE(p && p->isVisible()) << item;
        const QRect m = main.frameGeometry(), t = p->frameGeometry();
        EXPECT_TRUE(m.contains(t)) << item;
        // One pixel is allowed because centres are whole numbers: when the two sizes differ by an
        // odd number, exact centring is impossible.
        EXPECT_LE(std::abs(t.center().x() - m.center().x()), 1) << item;
        EXPECT_LE(std::abs(t.center().y() - m.center().y()), 1) << item;

        // A place well away from the centre, so that a plot opened again at its default position
        // would be noticed. Both move and pos count from the window's frame, so they can be
        // compared directly.
        const QPoint left = m.topLeft() + QPoint(25, 60);
        p->move(left);
        p->close();
        menus.action(item)->trigger();
        EXPECT_TRUE(p->isVisible()) << item;
        EXPECT_EQ(p->pos(), left) << item;
        // Closed before the next item, so that each plot is tested without the other one on
        // screen.
        p->close();
    }
}

}  // namespace KESTRANE_UNITY_ID
