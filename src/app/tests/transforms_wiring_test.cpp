// The field transformations reached from the main window: "ED" opens the Euler window, its
// "Calculate" works on the active line, the solutions stay with their line, the series follows
// the section shown, and the inversion "With derivatives" computes the derivatives of the line.

#include "transforms/ui/euler_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/section_presentation.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "engine/res_forward_invers.h"
#include "numerics/number_text.h"
#include "transforms/derivatives.h"
#include "transforms/euler.h"

using namespace kestrane;

namespace {

namespace fs = std::filesystem;

const fs::path kExample =
    fs::weakly_canonical(fs::path(KESTRANE_TEST_DATA) / ".." / ".." / "examples" / "two_lines.gm");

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

} // namespace
