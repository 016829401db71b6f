// The field transformations reached from the main window: "ED" opens the Euler window, its
// "Calculate" works on the active line, the solutions stay with their line, the series follows
// the section shown, and the inversion "With derivatives" computes the derivatives of the line.

#include "transforms/ui/euler_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QMenu>
#include <QPicture>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

#include <filesystem>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/section_presentation.h"
#include "app/section_windows.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "engine/res_forward_invers.h"
#include "interp/main_window_state.h"
#include "survey/mesh_model.h"
#include "numerics/number_text.h"
#include "transforms/derivatives.h"
#include "transforms/euler.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

struct Window {
    kestrane::test::TestMainWindow window;
    MainWindowCommands *commands = nullptr;
    EulerWindow *euler = nullptr;

    Window() : commands(&window->commands())
    {
        commands->arguments = [] { return QStringList(); };
        euler = window->findChild<EulerWindow *>(QStringLiteral("abcToolWindow3"));
    }
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    bool open()
    {
        return commands->OpenData(QString::fromStdString(kExample.string()));
    }
};

TEST(TransformsWiring, EdOpensTheEulerWindowOnceDataAreLoaded)
{
    Window w;
    ASSERT_NE(w.euler, nullptr);
    QAction *ed = w.action("abcToolbarButton8");
    ASSERT_NE(ed, nullptr);
    // Without data it has nothing to work on.
    EXPECT_FALSE(ed->isEnabled());

    ASSERT_TRUE(w.open());
    EXPECT_TRUE(ed->isEnabled());
    ed->trigger();
    EXPECT_TRUE(w.euler->isVisible());
    const survey &s = w->state().survdata;
    const double spacing = MeanStationSpacing(s.linepoints, s.method);
    ASSERT_TRUE(isValid(spacing));
    EXPECT_EQ(w.euler->sizeEdit()->text().toStdString(), ValueToStr(10 * spacing, 0, true));
}

TEST(TransformsWiring, SolutionsStayWithTheirLine)
{
    Window w;
    ASSERT_TRUE(w.open());
    w.action("abcToolbarButton8")->trigger();
    w.euler->setRandomGenerator(std::mt19937_64(4));
    QTest::mouseClick(w.euler->calculateButton(), Qt::LeftButton);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty())
        << w.window.prompter.errors.join("|").toStdString();
    EXPECT_EQ(w->views().statusBar->panelText(7), QStringLiteral("Euler deconvolution complete "));
    // The derivatives of the active method are in the working copy and on the data graph.
    const DerivativeSlots where = SlotsOf(w->state().survdata.method);
    int held = 0;
    for (const obs &p : w->state().survdata.linepoints)
        held += isValid(p.deriv[std::size_t(where.vertical)]);
    EXPECT_GT(held, 5);
    EXPECT_EQ(w->views().horizontalDerivative->count(), held);
    EXPECT_EQ(w->views().verticalDerivative->count(), held);

    const ardec solutions = w->state().eulersolutions;
    ASSERT_FALSE(solutions.empty());
    plot::PointSeries &series = *w.euler->solutionSeries();
    const int shown = series.count();
    EXPECT_GT(shown, 0);

    // Another line: the series is cleared, that line has solutions of its own (none yet).
    w.commands->selectLine(1, true);
    ASSERT_EQ(w->state().survdata.activeline, 1);
    EXPECT_EQ(series.count(), 0);
    EXPECT_TRUE(w->state().eulersolutions.empty());
    // Back: the solutions are those of before, and "Repaint" shows them again.
    w.commands->selectLine(0, true);
    EXPECT_EQ(w->state().eulersolutions, solutions);
    QTest::mouseClick(w.euler->repaintButton(), Qt::LeftButton);
    EXPECT_EQ(series.count(), shown);

    // New data clear the series and the solutions.
    ASSERT_TRUE(w.open());
    EXPECT_EQ(series.count(), 0);
    EXPECT_TRUE(w->state().eulersolutions.empty());
}

TEST(TransformsWiring, SeriesFollowsTheSectionShown)
{
    Window w;
    ASSERT_TRUE(w.open());
    w->state().eulersolutions = {{500, 100, 1.0, 2.0}};
    w.euler->RepaintEuler();
    plot::PointSeries *series = w.euler->solutionSeries();
    EXPECT_GE(w->views().blockSection->data().indexOf(series), 0);
    w->views().sections->Contoursection1Click();
    plot::ChartData &contour = w->views().contourSection->data();
    EXPECT_EQ(contour.indexOf(series), contour.seriesCount() - 1);
    EXPECT_LT(w->views().blockSection->data().indexOf(series), 0);
    EXPECT_EQ(series->count(), 1);
    w->views().sections->Blocksection1Click();
    EXPECT_GE(w->views().blockSection->data().indexOf(series), 0);
}

TEST(TransformsWiring, InversionWithDerivativesComputesThem)
{
    Window w;
    ASSERT_TRUE(w.open());
    for (obs &p : w->state().survdata.linepoints)
        p.deriv.fill(kMissing);
    const int method = w->state().survdata.method;
    w->state().inversion.IterNumb = 1;
    QAction *with = w.action("withderivatives1");
    ASSERT_NE(with, nullptr);
    with->setChecked(true);
    w.action("abcToolbarButton1")->trigger();
    EXPECT_TRUE(w.window.prompter.errors.isEmpty())
        << w.window.prompter.errors.join("|").toStdString();
    const DerivativeSlots where = SlotsOf(method);
    int held = 0;
    for (const obs &p : w->state().survdata.linepoints)
        held += isValid(p.deriv[std::size_t(where.horizontal)]);
    EXPECT_GT(held, 5);
}

QToolButton *fastButton(Window &w)
{
    auto *bar = w->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    return bar ? qobject_cast<QToolButton *>(bar->widgetForAction(w.action("SpeedButton24")))
               : nullptr;
}

TEST(TransformsWiring, TheFastTransformationButtonRunsTheCheckedKind)
{
    Window w;
    QAction *fast = w.action("SpeedButton24");
    EXPECT_FALSE(fast->isEnabled());
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(fast->isEnabled());
    MeshModel &mesh = w->state().mesh;
    ASSERT_FALSE(mesh.grids.empty());
    const ararofdoubleM start = mesh.grids[0];

    // A right click opens the menu and transforms nothing.
    QToolButton *button = fastButton(w);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::RightButton);
    QMenu *popup = w->views().menus->menu("PopupMenu4");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    popup->close();
    EXPECT_EQ(mesh.grids[0], start);

    // A left click: the probability transformation, then the forward problem.
    ASSERT_TRUE(w.action("Probabilityinversion1")->isChecked());
    if (!w->state().inversion.switches.limbasedoff)
        w.action("Limbasedinv1")->trigger(); // off: the plain version
    ASSERT_TRUE(w->state().inversion.switches.limbasedoff);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_NE(mesh.grids[0], start);
    const ararofdoubleM plain = mesh.grids[0];

    // Compact, chosen in the menu, gives another model.
    w.action("Compactprobabilityinversion1")->trigger();
    EXPECT_FALSE(w.action("Probabilityinversion1")->isChecked());
    fast->trigger();
    EXPECT_NE(mesh.grids[0], plain);

    // The limit-based version keeps the cells inside the limits.
    w.action("Limbasedinv1")->trigger();
    ASSERT_FALSE(w->state().inversion.switches.limbasedoff);
    fast->trigger();
    const InversionSettings &inv = w->state().inversion;
    for (const arofdoubleM &column : mesh.grids[0])
        for (double v : column) {
            EXPECT_GE(v, inv.minres0);
            EXPECT_LE(v, inv.maxres0);
        }

    // With the polygon chart shown the button is disabled, and a left click does nothing.
    const ararofdoubleM before = mesh.grids[0];
    w.action("SpeedButton9")->trigger();
    ASSERT_TRUE(w.commands->polygonChartVisible());
    EXPECT_FALSE(fast->isEnabled());
    fast->setEnabled(true);
    fast->trigger();
    EXPECT_EQ(mesh.grids[0], before);
    w.action("SpeedButton20")->trigger();
    EXPECT_TRUE(fast->isEnabled());
}

TEST(TransformsWiring, DownwardingFromTheMenuAndTheToolBar)
{
    Window w;
    ASSERT_TRUE(w.open());
    MeshModel &mesh = w->state().mesh;
    const ararofdoubleM start = mesh.grids[0];
    // Hidden in the menu, yet a project may check it.
    QAction *downwarding = w.action("Downwarding1");
    EXPECT_FALSE(downwarding->isVisible());
    downwarding->trigger();
    ASSERT_TRUE(downwarding->isChecked());
    w.action("SpeedButton24")->trigger();
    EXPECT_NE(mesh.grids[0], start);

    for (auto &column : mesh.grids[0])
        std::fill(column.begin(), column.end(), 0.0);
    const ararofdoubleM zero = mesh.grids[0];
    auto *bar = w->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    const QPoint end(bar->width() - 2, bar->height() / 2);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, end);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, end);
    EXPECT_NE(mesh.grids[0], zero);
}

TEST(TransformsWiring, DownwardContinuationFillsBothPanes)
{
    Window w;
    ASSERT_TRUE(w.open());
    QAction *standard = w.action("Standart1");
    ASSERT_TRUE(standard->isEnabled());
    standard->trigger();
    auto *window = w->findChild<GravMagSectionsWindow *>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    for (TPseudoSection2d *pane : {window->gravityPane, window->magneticPane}) {
        const ContourSection &c = pane->section();
        EXPECT_TRUE(c.gridmode);
        ASSERT_FALSE(c.gridvalues.empty());
        EXPECT_EQ(c.gridvalues.size(), c.gridx.size());
        EXPECT_EQ(c.gridvalues[0].size(), w->state().mesh.znodes.size());
        EXPECT_TRUE(pane->imagetool->active);
    }
    EXPECT_EQ(window->gravityPane->data().title.text, "Downwarded gravity sources intensity");
    EXPECT_EQ(window->magneticPane->data().title.text, "Downwarded magnetic sources intensity");
    // The stage text is cleared: the counts of the line are shown again.
    EXPECT_TRUE(w->views().statusBar->panelText(7).endsWith(QStringLiteral(" blocks")))
        << w->views().statusBar->panelText(7).toStdString();

    // Opened first by this command, the window's tool bar works: its pane becomes the model's
    // background.
    EXPECT_TRUE(window->surferAction->isEnabled());
    TTModelSection2d &block = *w->views().blockSection;
    block.overlaytool->picture = QPicture();
    window->backgroundAction->trigger();
    const TPseudoSection2d &shown = w->state().survdata.method == kMagnetics
                                        ? *window->magneticPane
                                        : *window->gravityPane;
    ASSERT_GT(shown.imagetool->picture.size(), 0u);
    EXPECT_EQ(QByteArray(block.overlaytool->picture.data(), qsizetype(block.overlaytool->picture.size())),
              QByteArray(shown.imagetool->picture.data(), qsizetype(shown.imagetool->picture.size())));
}

TEST(TransformsWiring, ReduceToPoleAsksAndMakesTheFieldVertical)
{
    Window w;
    ASSERT_TRUE(w.open());
    w.action("SpeedButton3")->trigger(); // magnetics
    survey &s = w->state().survdata;
    ASSERT_EQ(s.method, kMagnetics);
    const adata before = s.linepoints.copy();
    w.window.prompter.inputs = {QStringLiteral("60")};
    w.window.prompter.answers = {Prompter::Answer::No};
    w.action("Reducetopole1")->trigger();
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('\n').toStdString();
    ASSERT_EQ(w.window.prompter.inputCalls.size(), 1);
    EXPECT_TRUE(w.window.prompter.inputCalls[0].startsWith("Set equivalent layer depth, m| > 0|"));
    const arofdoubleM &ls = s.lines[std::size_t(s.activeline)].linesettings;
    EXPECT_EQ(ls[kSetInclination], 90.0);
    EXPECT_EQ(ls[kSetDeclination], 0.0);
    bool changed = false;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed = changed || (isValid(before[i].mag) && s.linepoints[i].mag != before[i].mag);
    EXPECT_TRUE(changed);

    // Cancel at the misfit question: nothing changes.
    const adata reduced = s.linepoints.copy();
    w.window.prompter.inputs = {QStringLiteral("60")};
    w.window.prompter.answers = {Prompter::Answer::Cancel};
    w.action("Equialentlayer1")->trigger();
    for (std::size_t i = 0; i < reduced.size(); ++i)
        EXPECT_EQ(s.linepoints[i].mag, reduced[i].mag);
}

// The misfit question of the layer depth along a field inclined by 44°, 45° and 46° (profile
// azimuth = declination, flat line): at 45° the trial system is singular to rounding and the
// question says the depth gives no stable fit, in the window's language.
TEST(TransformsWiring, ReduceToPoleSaysWhenTheDepthGivesNoStableFit)
{
    // "Reduce to pole" on the magnetics of a flat line, 20 m deep; Cancel at the question.
    const auto askedAt = [](double inclination) {
        Window w;
        EXPECT_TRUE(w.open());
        w.action("SpeedButton3")->trigger(); // magnetics
        survey &s = w->state().survdata;
        arofdoubleM &ls = s.lines[std::size_t(s.activeline)].linesettings;
        ls[kSetInclination] = inclination;
        ls[kSetDeclination] = 0.0;
        ls[kSetAzimuth] = 0.0;
        for (obs &p : s.linepoints) {
            p.surfaceelevation = 0.0;
            p.magheight = 0.0;
            p.magheighttype = 0;
        }
        w.window.prompter.inputs = {QStringLiteral("20")};
        w.window.prompter.answers = {Prompter::Answer::Cancel};
        w.action("Reducetopole1")->trigger();
        return w.window.prompter.questions;
    };
    for (const double inclination : {44.0, 45.0, 46.0}) {
        SCOPED_TRACE(inclination);
        const QStringList questions = askedAt(inclination);
        ASSERT_EQ(questions.size(), 1);
        if (inclination == 45.0) {
            EXPECT_EQ(questions[0],
                      QStringLiteral("The depth 20 m gives no stable fit, try another depth?"));
        } else {
            EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Approximate misfit is ")))
                << questions[0].toStdString();
        }
    }
    // In Russian the pattern is translated and the depth put in.
    QTranslator russian;
    ASSERT_TRUE(russian.load(QStringLiteral("kestrane_ru"), QStringLiteral(":/i18n")));
    QCoreApplication::installTranslator(&russian);
    const QStringList questions = askedAt(45.0);
    QCoreApplication::removeTranslator(&russian);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              QString::fromUtf8("Глубина 20 м не даёт устойчивого подбора, попробовать другую глубину?"));
}

}  // namespace KESTRANE_UNITY_ID
