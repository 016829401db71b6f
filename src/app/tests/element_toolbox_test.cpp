// The element toolbox on the main window's block section: "Elements toolbox" opens it on the
// visible chart; polygons, lines and texts are added with the mouse, numbered per kind, take the
// look of the last element of their kind, are dragged by a point or as a whole, and follow the
// active line.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "app/element_toolbox.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/section2d/mesh_section.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

struct Window {
    kestrane::test::TestMainWindow w;
    ElementToolbox *box = nullptr;
    TTModelSection2d *chart = nullptr;
    QPoint origin;

    Window()
    {
        w->commands().arguments = [] { return QStringList(); };
        EXPECT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())))
            << w.prompter.errors.join("|").toStdString();
        chart = w->views().blockSection;
        chart->resize(800, 400);
        chart->relayout();
        origin = chart->data().layout().plotRect.center().toPoint() - QPoint(150, 60);
        w->views().menus->action("Elementstoolbox1")->trigger();
        box = &elementToolbox(*w.form);
    }
    ~Window() { box->hide(); }
    // A point of a grid of 20-pixel steps on the plot.
    QPoint at(int i, int j) const { return origin + QPoint(20 * i, 20 * j); }
    void click(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        QMouseEvent move(QEvent::MouseMove, p, chart->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        QTest::mousePress(chart, b, Qt::NoModifier, p);
        QTest::mouseRelease(chart, b, Qt::NoModifier, p);
    }
    void add(int kind, std::initializer_list<QPoint> points)
    {
        box->newkind = kind;
        box->addButton->click();
        const QPoint *last = std::data(points) + points.size() - 1;
        for (const QPoint &p : points)
            click(p, &p == last ? Qt::RightButton : Qt::LeftButton);
    }
    complexM value(QPoint p) const
    {
        return {chart->data().bottomAxis().pixelToValue(p.x()),
                chart->data().leftAxis().pixelToValue(p.y())};
    }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < box->elementCombo->count(); ++i)
            out << box->elementCombo->itemText(i);
        return out;
    }
};

TEST(ElementToolbox, TheCommandOpensTheToolboxOnTheVisibleChart)
{
    Window win;
    EXPECT_TRUE(win.box->isVisible());
    EXPECT_EQ(win.box->chart(), win.chart);
    EXPECT_EQ(win.w->commands().parts().annotations, win.box);
    EXPECT_EQ(win.box->mode(), 0);
    EXPECT_TRUE(win.box->noActionButton->isChecked());
    EXPECT_FALSE(win.box->lookButton->isVisible());
    // It follows the section type.
    win.w->views().menus->action("Contoursection1")->trigger();
    EXPECT_EQ(win.box->chart(), static_cast<plot::Chart *>(win.w->views().contourSection));
}

TEST(ElementToolbox, APolygonKeepsItsCornersWithoutTheClosingCopy)
{
    Window win;
    const int before = win.chart->data().seriesCount();
    const QPoint A = win.at(0, 0), B = win.at(6, 0), C = win.at(6, 5), D = win.at(0, 5);
    win.add(0, {A, B, C, D});
    ASSERT_EQ(win.box->elements().size(), 1u);
    const comments &e = win.box->elements()[0];
    EXPECT_EQ(e.kind, 0);
    ASSERT_EQ(e.points.size(), 4u);
    const QPoint corners[] = {A, B, C, D};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(e.points[std::size_t(i)].re, win.value(corners[i]).re, 1e-9) << i;
        EXPECT_NEAR(e.points[std::size_t(i)].im, win.value(corners[i]).im, 1e-9) << i;
    }
    ElementSeries *s = win.box->seriesOf(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count(), 4);
    EXPECT_TRUE(s->filledOutline);
    // The first polygon: black, cross-hatched.
    EXPECT_EQ(s->color, plot::kColorBlack);
    EXPECT_EQ(s->brush.style, plot::BrushStyle::Cross);
    EXPECT_EQ(s->brush.color, plot::kColorBlack);
    // The rubber series went; the toolbox edits the new element.
    EXPECT_EQ(win.box->rubber(), nullptr);
    EXPECT_EQ(win.chart->data().seriesCount(), before + 1);
    EXPECT_EQ(win.box->mode(), 2);
    EXPECT_TRUE(win.box->editButton->isChecked());
    EXPECT_TRUE(win.box->patternButton->isVisible());
}

TEST(ElementToolbox, TooFewPointsOrNoTextMakeNothing)
{
    Window win;
    const int before = win.chart->data().seriesCount();
    win.add(0, {win.at(0, 0), win.at(5, 5)}); // a polygon of two corners
    win.add(1, {win.at(0, 0)});               // a line of a right click
    win.w.prompter.inputs.clear();            // the text cancelled
    win.add(2, {win.at(3, 3)});
    EXPECT_TRUE(win.box->elements().empty());
    EXPECT_EQ(win.chart->data().seriesCount(), before);
    EXPECT_EQ(win.w.prompter.inputCalls.size(), 1);
    EXPECT_TRUE(win.w.prompter.inputCalls[0].startsWith(QStringLiteral("Input text|")));
}

TEST(ElementToolbox, ElementsAreNumberedPerKindAndTakeTheLookOfTheLastOfTheirKind)
{
    Window win;
    win.add(0, {win.at(0, 0), win.at(3, 0), win.at(3, 3)});
    win.box->seriesOf(0)->color = plot::kColorRed;
    win.box->seriesOf(0)->brush.style = plot::BrushStyle::BDiagonal;
    win.box->seriesOf(0)->linePen.width = 3;
    win.add(0, {win.at(5, 0), win.at(8, 0), win.at(8, 3)});
    win.add(1, {win.at(0, 5), win.at(4, 6)});
    win.w.prompter.inputs = {QStringLiteral("Fault")};
    win.add(2, {win.at(2, 8)});
    win.add(0, {win.at(10, 0), win.at(13, 0), win.at(13, 3), win.at(10, 3)});
    win.add(1, {win.at(6, 5), win.at(9, 6), win.at(11, 7)});
    EXPECT_EQ(win.entries(), (QStringList{"Poly 1", "Poly 2", "Line 1", "Text 1", "Poly 3",
                                          "Line 2"}));
    EXPECT_TRUE(win.box->elementCombo->isEnabled());

    const ElementSeries &second = *win.box->seriesOf(1);
    EXPECT_EQ(second.color, plot::kColorRed);
    EXPECT_EQ(second.brush.style, plot::BrushStyle::BDiagonal);
    EXPECT_EQ(second.linePen.width, 3);
    // The first line is black without pointers while it is not the active one.
    const ElementSeries &line = *win.box->seriesOf(2);
    EXPECT_EQ(line.color, plot::kColorBlack);
    EXPECT_EQ(line.count(), 2);
    EXPECT_EQ(win.box->elements()[5].points.size(), 3u);
    // The text: one point carrying its label.
    const comments &t = win.box->elements()[3];
    EXPECT_EQ(t.label, "Fault");
    ASSERT_EQ(win.box->seriesOf(3)->count(), 1);
    EXPECT_EQ(win.box->seriesOf(3)->label(0), QStringLiteral("Fault"));
    // The last element is active: a line shows "Line" and no pattern or text.
    EXPECT_EQ(win.box->active(), 5);
    EXPECT_TRUE(win.box->lookButton->isVisible());
    EXPECT_EQ(win.box->lookButton->text(), QStringLiteral("Line"));
    EXPECT_FALSE(win.box->patternButton->isVisible());

    // Removing the selected one renumbers the rest.
    win.box->elementCombo->setCurrentIndex(1);
    win.box->removeButton->click();
    EXPECT_EQ(win.entries(), (QStringList{"Poly 1", "Line 1", "Text 1", "Poly 2", "Line 2"}));
    // Hiding affects the elements present.
    win.box->visibilityButton->click();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(win.box->seriesOf(i)->active) << i;
    win.box->visibilityButton->click();
    win.box->removeAllButton->click();
    EXPECT_TRUE(win.box->elements().empty());
    EXPECT_EQ(win.box->mode(), 0);
}

TEST(ElementToolbox, APressNearACornerDragsItFartherTheWholePolygon)
{
    Window win;
    const QPoint A = win.at(0, 0), B = win.at(8, 0), C = win.at(8, 6);
    win.add(0, {A, B, C});
    ASSERT_EQ(win.box->mode(), 2);
    const complexM b0 = win.value(B), a0 = win.value(A);

    // 4 pixels inside from corner B: B follows the mouse.
    const QPoint near = B + QPoint(-4, 0);
    QTest::mousePress(win.chart, Qt::LeftButton, Qt::NoModifier, near);
    QTest::mouseMove(win.chart, near + QPoint(0, -20));
    QTest::mouseRelease(win.chart, Qt::LeftButton, Qt::NoModifier, near + QPoint(0, -20));
    const arofcomplexM &p = win.box->elements()[0].points;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[1].re, win.value(near).re, 1e-9);
    EXPECT_NEAR(p[1].im, win.value(near + QPoint(0, -20)).im, 1e-9);
    EXPECT_NEAR(p[0].re, a0.re, 1e-9);

    // 6 pixels from corner A along the edge AB: the whole polygon moves.
    const complexM a1 = win.value(A), b1 = {p[1].re, p[1].im};
    const QPoint far = A + QPoint(6, 0);
    QTest::mousePress(win.chart, Qt::LeftButton, Qt::NoModifier, far);
    QTest::mouseMove(win.chart, far + QPoint(20, 20));
    QTest::mouseRelease(win.chart, Qt::LeftButton, Qt::NoModifier, far + QPoint(20, 20));
    const complexM shift = {win.value(A + QPoint(20, 20)).re - a1.re,
                            win.value(A + QPoint(20, 20)).im - a1.im};
    EXPECT_NEAR(p[0].re, a1.re + shift.re, 1e-6);
    EXPECT_NEAR(p[0].im, a1.im + shift.im, 1e-6);
    EXPECT_NEAR(p[1].re, b1.re + shift.re, 1e-6);
    (void)b0;
    // Mode 0 gives the chart its own mouse handling back.
    win.box->noActionButton->click();
    EXPECT_EQ(win.box->mode(), 0);
    EXPECT_FALSE(win.box->seriesOf(0)->pointer.visible);
}

TEST(ElementToolbox, ALineSwitchThereAndBackRestoresTheElements)
{
    Window win;
    win.add(0, {win.at(0, 0), win.at(4, 0), win.at(4, 4)});
    win.box->seriesOf(0)->color = plot::kColorBlue;
    win.w.prompter.inputs = {QStringLiteral("Note")};
    win.add(2, {win.at(6, 6)});
    const allcoments before = [&] {
        win.box->StoreElements(-1);
        return win.box->elements();
    }();
    const int seriesBefore = win.chart->data().seriesCount();

    win.w->commands().selectLine(1, true);
    EXPECT_TRUE(win.box->elements().empty());
    win.w->commands().selectLine(0, true);
    ASSERT_EQ(win.box->elements().size(), 2u);
    win.box->StoreElements(-1);
    EXPECT_EQ(win.box->elements(), before);
    ASSERT_NE(win.box->seriesOf(0), nullptr);
    EXPECT_EQ(win.box->seriesOf(0)->color, plot::kColorBlue);
    EXPECT_EQ(win.box->seriesOf(1)->label(0), QStringLiteral("Note"));
    // Each element is drawn once.
    EXPECT_EQ(win.chart->data().seriesCount(), seriesBefore);
    // Opening the toolbox again draws them once too.
    win.w->views().menus->action("Elementstoolbox1")->trigger();
    EXPECT_EQ(win.chart->data().seriesCount(), seriesBefore);
}

}  // namespace KESTRANE_UNITY_ID
