// The main window's data graph and model section on the offscreen platform: weight edits with the
// mouse on a plotted point, the point menu, the pick radius on the wheel, the curves' layout, and
// the palette and range each method keeps through method and section switches.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "app/data_graphs.h"
#include "app/main_form.h"
#include "app/presentation_wiring.h"
#include "app/section_presentation.h"
#include "app/startup.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "charts/section2d/mesh_settings_text.h"

using namespace kestrane;
using kestrane::test::ScriptedPrompter;
using kestrane::test::SettingsFileScope;

namespace KESTRANE_UNITY_ID {

// Each test drives a real main window, built fresh for it, with synthetic mouse events and direct
// calls to menu actions and handlers, then reads the results back from the survey data, the axes
// and the chart series. makeLine supplies the survey and plots it. It has to run before pixelOf or
// click, because both work out screen positions from the curve as it is currently plotted.
class PresentationTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the window goes first, while the prompter it was
    // given by raw pointer and the settings scope still exist. Keep w declared last.
    SettingsFileScope settings;
    ScriptedPrompter prompter;
    std::unique_ptr<TMainForm> w;

    // Also called by hand in the restart test, so it must be able to build a second window after
    // the first one has been reset.
    void SetUp() override
    {
        MainFormContext c;
        c.settingsFile = StartSettingsFile(StartOptions {});
        c.prompter = &prompter;
        c.threads = 1;
        c.saveProject = [] { return true; };
        c.terminate = [] {};
        w = std::make_unique<TMainForm>(std::move(c));
        w->resize(1200, 900);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    // Five gravity stations 10 m apart along a surface line, all weights 1.
    void makeLine(int sensorkind = 0)
    {
        survey &s = w->state().survdata;
        // Replacing the whole list gives a line with empty order lists, and linepoints is cleared
        // below. A second makeLine in the same test would otherwise append to the first line's
        // stations.
        s.lines.assign(1, tlinesd {});
        s.lines[0].sensorkind = sensorkind;
        s.activeline = 0;
        s.method = kGravity;
        s.linepoints.clear();
        // Positions run 0, 10, 20, 30, 40 with gravity 1, 3, 5, 7, 9, and the calculated curve
        // lies 0.5 higher. Station 2 is therefore x = 20, value 5, which the cursor test reads
        // back.
        for (int i = 0; i < 5; ++i) {
            obs p;
            p.position = 10.0 * i;
            p.grav = 1.0 + 2.0 * i;
            p.gravcalc = p.grav + 0.5;
            // With no magnetic reading at any station, the magnetic curve comes out empty even
            // though magorder lists all five.
            p.mag = kMissing;
            p.gravbelow = sensorkind == 1;
            s.linepoints.push_back(p);
            s.lines[0].gravorder.push_back(i);
            s.lines[0].magorder.push_back(i);
        }
        // The data graph takes its distance range from the section's bottom axis, so these limits
        // are set before PlotGraphs runs.
        w->views().blockSection->bottomAxis().setMinMax(-10, 50);
        w->views().blockSection->leftAxis().setMinMax(-100, 0);
        w->views().graphs->PlotGraphs();
    }

    // The screen position of observed gravity point k as plotted now.
    QPoint pixelOf(int k) const
    {
        // k indexes the plotted series, not linepoints. The two agree only while no station has a
        // missing gravity value; once one is removed, the series is shorter.
        const plot::LineSeries &s = *w->views().observedGravity;
        const plot::DrawContext ctx = w->views().dataGraph->data().drawContext(s);
        return QPoint(int(std::lround(ctx.horiz.valueToPixel(s.xValue(k)))),
                      int(std::lround(ctx.vert.valueToPixel(s.yValue(k)))));
    }

    double weight(int k) const { return w->state().survdata.linepoints[std::size_t(k)].gravweight; }

    void click(int k, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        QTest::mouseClick(w->views().dataGraph, button, modifiers, pixelOf(k));
    }

    // The sign of steps gives the direction and its size the number of separate events. Each
    // carries an angle of 120, one notch of an ordinary wheel in Qt. Zero sends nothing. sendEvent
    // returns after delivery, so the effect can be checked at once.
    void wheel(int steps, Qt::KeyboardModifiers modifiers)
    {
        const QPointF at = w->views().dataGraph->data().layout().plotRect.center();
        for (int i = 0; i < std::abs(steps); ++i) {
            QWheelEvent e(at, w->views().dataGraph->mapToGlobal(at), QPoint(),
                          QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(w->views().dataGraph, &e);
        }
    }
};

TEST_F(PresentationTest, CurvesAreBuiltForTheActiveLine)
{
    makeLine();
    EXPECT_EQ(w->views().observedGravity->count(), 5);
    EXPECT_EQ(w->views().calculatedGravity->count(), 5);
    EXPECT_EQ(w->views().observedMagnetics->count(), 0);
    EXPECT_TRUE(w->views().observedGravity->showInLegend);
    EXPECT_FALSE(w->views().observedMagnetics->showInLegend);
    EXPECT_EQ(w->views().graphs->layout(), GraphLayout::Surface);
    EXPECT_EQ(w->views().split->orientation(), Qt::Vertical);
    EXPECT_EQ(w->views().dataGraph->bottomAxis().Minimum, -10);
    EXPECT_EQ(w->views().dataGraph->bottomAxis().Maximum, 50);
}

TEST_F(PresentationTest, BoreholeSensorsTurnTheGraphBesideTheSection)
{
    makeLine(1);
    EXPECT_EQ(w->views().graphs->layout(), GraphLayout::Borehole);
    EXPECT_EQ(w->views().split->orientation(), Qt::Horizontal);
    EXPECT_TRUE(w->views().observedGravity->ErrorGatesAcross);
    // A surface line turns it back.
    makeLine(0);
    EXPECT_EQ(w->views().graphs->layout(), GraphLayout::Surface);
    EXPECT_EQ(w->views().split->orientation(), Qt::Vertical);
    EXPECT_FALSE(w->views().observedGravity->ErrorGatesAcross);
}

TEST_F(PresentationTest, AltClicksEditTheWeightOfThePointUnderTheMouse)
{
    makeLine();
    // Each Alt left click divides the weight by 1.05, so five take it from 1 to about 0.7835.
    // click recomputes the pixel each time, so a redraw between clicks cannot make it miss the
    // point.
    for (int i = 0; i < 5; ++i)
        click(2, Qt::LeftButton, Qt::AltModifier);
    EXPECT_NEAR(weight(2), std::pow(1.05, -5), 1e-12);
    EXPECT_EQ(weight(1), 1.0); // out of the pick radius
    EXPECT_EQ(weight(3), 1.0);
    // The error bar shows the new weight.
    const plot::ValueList *high = w->views().observedGravity->valueList("StdError", 1);
    ASSERT_NE(high, nullptr);
    EXPECT_GT(high->values[2], w->views().observedGravity->yValue(2));
    // Five clicks undo the five above; the other three push against the upper limit. Stopping at
    // the limit is what makes the exact comparison with 1.0 below hold in spite of rounding.
    for (int i = 0; i < 8; ++i) {
        click(2, Qt::RightButton, Qt::AltModifier);
        EXPECT_LE(weight(2), 1.0);
    }
    EXPECT_EQ(weight(2), 1.0);
    // Without the modifier a left click edits nothing.
    click(2, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(weight(2), 1.0);
}

TEST_F(PresentationTest, BadAndGoodPointFromThePointMenu)
{
    makeLine();
    // A plain right click stores the station in pickedPoint and opens the menu. The actions
    // triggered below work on that stored index, so it has to survive hiding the menu.
    click(3, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(w->views().graphs->pickedPoint, 3);
    EXPECT_TRUE(w->views().graphs->pointMenu->isVisible());
    w->views().graphs->pointMenu->hide();
    w->views().graphs->Add1->trigger();
    EXPECT_EQ(weight(3), 0.0);
    EXPECT_EQ(weight(2), 1.0);
    w->views().graphs->Goodpoint1->trigger();
    EXPECT_EQ(weight(3), 1.0);
    // Removing marks the gravity value as missing and keeps the entry in linepoints, so index 3
    // can still be read while the curve drops to four points.
    w->views().graphs->Removepoint1->trigger();
    EXPECT_TRUE(isMissing(w->state().survdata.linepoints[3].grav));
    EXPECT_EQ(w->views().observedGravity->count(), 4);
}

TEST_F(PresentationTest, ThePickRadiusStaysWithinItsLimits)
{
    makeLine();
    const int start = w->views().graphs->pickRadius;
    wheel(3, Qt::AltModifier);
    EXPECT_EQ(w->views().graphs->pickRadius, start + 3);
    wheel(3, Qt::NoModifier); // the plain wheel zooms or scrolls, not this
    EXPECT_EQ(w->views().graphs->pickRadius, start + 3);
    // 200 notches are meant to be more than the whole range, so the radius must stop exactly at
    // the limit. The way down uses Ctrl+Shift, which changes the radius just as Alt does.
    wheel(200, Qt::AltModifier);
    EXPECT_EQ(w->views().graphs->pickRadius, kPickRadiusMax);
    wheel(-200, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->views().graphs->pickRadius, kPickRadiusMin);
}

TEST_F(PresentationTest, EachMethodKeepsItsPaletteAndRangeThroughSwitches)
{
    // Both rounds share one window, so the contour round starts from the palettes and ranges the
    // block round left behind.
    for (const bool contour : {false, true}) {
        SCOPED_TRACE(contour ? "contour section" : "block section");
        TTModelSection2d &block = *w->views().blockSection;
        survey &s = w->state().survdata;
        s.method = kGravity;
        if (contour)
            w->views().sections->Contoursection1Click();
        else
            w->views().sections->Blocksection1Click();
        EXPECT_EQ(w->common().ModelType, contour ? 0 : 1);
        EXPECT_EQ(w->views().contourSection->isHidden(), !contour);
        EXPECT_EQ(block.isHidden(), contour);
        block.view().minvalue = -3;
        block.view().maxvalue = 4;
        // While contours are shown the range is also held by the contour section, so both copies
        // get the same limits before the switch.
        if (contour) {
            w->views().contourSection->section().usermin = -3;
            w->views().contourSection->section().usermax = 4;
        }
        // A gravity palette of its own: two key colours.
        block.palette.Colors = {0x0000FF, 0xFF0000};
        block.palette.Positions = {0, 100};
        if (contour) {
            // The contour section shows the palette with one step per band.
            block.palette.Steps = w->views().contourSection->section().levelcount + 1;
            w->views().contourSection->setPalette(block.palette);
        }
        // Taken after the last palette change, including the step count, since the text is
        // compared again once gravity returns.
        const std::string gravityText = MeshSettingsToStr(block).toStdString();

        // Switching stores the range of the method being left, minimum in re and maximum in im,
        // then loads that of the new method into the block view.
        SwitchMethod(w->presentation(), kMagnetics);
        EXPECT_EQ(s.method, kMagnetics);
        EXPECT_EQ(s.valuerange[kGravity].re, -3);
        EXPECT_EQ(s.valuerange[kGravity].im, 4);
        EXPECT_NE(MeshSettingsToStr(block).toStdString(), gravityText);
        EXPECT_EQ(block.view().minvalue, s.valuerange[kMagnetics].re);

        SwitchMethod(w->presentation(), kGravity);
        EXPECT_EQ(MeshSettingsToStr(block).toStdString(), gravityText);
        EXPECT_EQ(block.view().minvalue, -3);
        EXPECT_EQ(block.view().maxvalue, 4);
    }
}

TEST_F(PresentationTest, TheContourSectionShowsAreaWeightedNodeValues)
{
    TTModelSection2d &block = *w->views().blockSection;
    MeshModel &mesh = block.model();
    // Four distances and three depths bound 3 columns by 2 rows of cells, hence a zero-based
    // lastcol of 2 and lastrow of 1.
    mesh.SetMesh({0, 100, 200, 300}, {0, 50, 100}, {}, 0);
    ASSERT_EQ(mesh.lastcol, 2);
    ASSERT_EQ(mesh.lastrow, 1);
    ASSERT_FALSE(mesh.grids.empty());
    // Values change only from column to column. Cells have equal area, so a node between the first
    // two columns averages to (1 + 2) / 2 = 1.5, while the outer nodes touch one column and keep 1
    // or 3.
    mesh.grids[0] = {{1, 1}, {2, 2}, {3, 3}};
    w->data().surveyready = true;
    w->data().smoothpasses = 0;
    // Smoothing is off at first so that the node values can be compared exactly.
    w->views().sections->smoothContours = false;
    w->views().sections->Contoursection1Click();
    ASSERT_EQ(w->common().ModelType, 0);
    const ContourSection &s = w->views().contourSection->section();
    ASSERT_TRUE(s.gridmode);
    ASSERT_EQ(s.gridvalues.size(), 4u);
    EXPECT_EQ(s.gridvalues[0], (arofdoubleM{1, 1, 1}));
    EXPECT_EQ(s.gridvalues[1], (arofdoubleM{1.5, 1.5, 1.5}));
    EXPECT_EQ(s.gridvalues[3], (arofdoubleM{3, 3, 3}));
    // Nodes sit on the cell corners: 4 across by 3 down.
    EXPECT_EQ(s.pointcount(), 12);
    EXPECT_GT(s.trianglecount(), 0);
    EXPECT_EQ(w->views().contourSection->data().title.text, SectionTitle(kGravity));

    // The smoothing passes reach the node values.
    w->views().sections->smoothContours = true;
    w->data().smoothpasses = 2;
    w->views().sections->RedrawModel();
    // Smoothing draws the end columns towards their neighbours, so the lowest value rises and the
    // highest falls. s is a reference, so it shows the redrawn values.
    EXPECT_GT(s.gridvalues[0][0], 1.0);
    EXPECT_LT(s.gridvalues[3][0], 3.0);

    // Back to blocks: the contour section goes, the block section shows the cells.
    w->views().sections->Blocksection1Click();
    EXPECT_EQ(w->common().ModelType, 1);
    EXPECT_FALSE(block.isHidden());
    EXPECT_TRUE(w->views().contourSection->isHidden());
}

TEST_F(PresentationTest, TheContourSectionsMenuOpensOutsideThePicture)
{
    TTModelSection2d &block = *w->views().blockSection;
    MeshModel &mesh = block.model();
    mesh.SetMesh({0, 100, 200, 300}, {0, 50, 100}, {}, 0);
    mesh.grids[0] = {{1, 1}, {2, 2}, {3, 3}};
    w->data().surveyready = true;
    w->views().sections->Contoursection1Click();
    TPseudoSection2d &contour = *w->views().contourSection;
    ASSERT_TRUE(contour.isVisible());
    // Brings the layout up to date before the plot and picture rectangles are read from it for the
    // click positions.
    contour.relayout();
    const QRectF plot = contour.data().layout().plotRect;
    const QRect picture = contour.pictureRect();
    ASSERT_TRUE(picture.isValid());
    int changes = 0;
    QObject::connect(&contour, &TPseudoSection2d::settingsChanged, [&changes] { ++changes; });

    QTest::mouseClick(&contour, Qt::RightButton, Qt::NoModifier, picture.center());
    EXPECT_FALSE(contour.popupmenu->isVisible());
    QTest::mouseClick(&contour, Qt::RightButton, Qt::NoModifier,
                      QPoint(int(plot.right()) + 15, int(plot.center().y())));
    ASSERT_TRUE(contour.popupmenu->isVisible());
    // The menu item's enum value is used as its index in the action list, so the two orders must
    // match.
    QAction *colorBar = contour.popupmenu->actions().at(int(ContourMenuItem::ColorBar));
    EXPECT_TRUE(colorBar->isChecked());
    colorBar->trigger();
    contour.popupmenu->hide();
    EXPECT_FALSE(contour.section().showcolorbar);
    EXPECT_EQ(changes, 1);

    // A failed export reaches the window's prompter.
    QTemporaryDir dir;
    // A plain file stands where the export path needs a directory, so "plain/points" cannot be
    // created and the export has to fail.
    QFile blocker(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Replaces the file dialog, which would otherwise wait for a user.
    contour.askSaveFileName = [&dir](const QString &, const QString &) {
        return dir.filePath(QStringLiteral("plain/points"));
    };
    contour.PopupMenuClick(int(ContourMenuItem::SaveXyz));
    EXPECT_EQ(prompter.errors.size(), 1);
}

TEST_F(PresentationTest, EachMethodsPaletteComesBackAfterARestart)
{
    TTModelSection2d &block = *w->views().blockSection;
    block.palette.Colors = {0x00FF00, 0x0000FF, 0xFF0000};
    block.palette.Positions = {0, 30, 100};
    const std::string gravityText = MeshSettingsToStr(block).toStdString();
    SwitchMethod(w->presentation(), kMagnetics);
    block.palette.Colors = {0x808080, 0x000000};
    block.palette.Positions = {0, 100};
    const std::string magneticText = MeshSettingsToStr(block).toStdString();
    // The window closes while magnetics is active, so the magnetic palette must be saved on
    // closing, without a method switch to store it. The old window is destroyed before SetUp
    // builds its successor.
    ASSERT_TRUE(w->close());
    w.reset();

    SetUp();
    // The new window starts on gravity although the old one closed on magnetics; only the palettes
    // carry over.
    EXPECT_EQ(w->state().survdata.method, kGravity);
    EXPECT_EQ(MeshSettingsToStr(*w->views().blockSection).toStdString(), gravityText);
    SwitchMethod(w->presentation(), kMagnetics);
    EXPECT_EQ(MeshSettingsToStr(*w->views().blockSection).toStdString(), magneticText);
}

TEST_F(PresentationTest, TheCursorReadsThePointUnderIt)
{
    makeLine();
    const QPoint at = pixelOf(2);
    QTest::mouseMove(w->views().dataGraph, at);
    // Position, gravity and magnetic axis values under the mouse.
    const QStringList readout = w->views().statusBar->panelText(1).split(QLatin1Char(' '));
    ASSERT_EQ(readout.size(), 3) << w->views().statusBar->panelText(1).toStdString();
    EXPECT_EQ(readout[0], QStringLiteral("20"));
    // The mouse sits on a whole pixel, so the axis value under it can differ slightly from 5 and
    // only the first digit is checked. getmt below reports the station's own value, which is
    // exact.
    EXPECT_TRUE(readout[1].startsWith(QLatin1Char('5'))) << readout[1].toStdString();
    EXPECT_EQ(w->views().graphs->getmt(at), QStringLiteral("X= 20 Val= 5"));
    // Near the graph's corner no station is within reach, so the hint text is empty.
    EXPECT_TRUE(w->views().graphs->getmt(QPoint(2, 2)).isEmpty());
}

}  // namespace KESTRANE_UNITY_ID
