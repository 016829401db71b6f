// The "Line settings" window offscreen with synthesized mouse, wheel and key events on a plan of
// three rows of stations: drawing, band selection, the brush, the stroke selectors, leaving for
// the interpretation, and the backgrounds.

#include <gtest/gtest.h>

// The survey's headers before Qt's, whose "slots" keyword clashes with their names.
#include "survey/line_layout.h"
#include "survey/survey.h"
#include "boreholes/section_file.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <fstream>
#include <functional>

#include "charts/plot/axis.h"
#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "charts/plot/colors.h"
#include "charts/plot/style.h"
#include "io/ui/line_layout_window.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

constexpr int kColumns = 5;
constexpr double kSpacing = 50.0;

// Three rows (y = 0, 50, 100) of five stations 50 m apart; row r, column c is station 5r + c.
survey grid()
{
    survey s;
    s.areal = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Each value tells where a station is: elevation and `mag` grow by row, `grav` by
            // column, and the label s03 is row 0, column 3.
            obs o;
            o.x = kSpacing * c;
            o.y = kSpacing * r;
            o.z = 100.0 + r;
            o.grav = 1.0 + c;
            o.mag = 10.0 * r;
            o.label = "s" + std::to_string(r) + std::to_string(c);
            s.allpoints.push_back(o);
        }
    return s;
}

// A shown window with the mouse, wheel and key events the tests send to its plan. Positions are
// given in plan coordinates and turned into pixels through the current axes, so the tests do not
// depend on margins or scale.
struct Window {
    explicit Window(const survey &s = grid())
    {
        w.resize(900, 700);
        w.load(s, 0);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Brings the axes up to date with the window's size; `at` reads pixels from them, and
        // every click depends on it.
        w.plan->relayout();
    }
    QPoint at(double x, double y) const
    {
        return {w.plan->bottomAxis().calcPosValue(x), w.plan->leftAxis().calcPosValue(y)};
    }
    QPoint station(int i) const
    {
        // Reads the station's present coordinates, so a station moved by a test is still hit.
        const obs &o = w.layout().s.allpoints[std::size_t(i)];
        return at(o.x, o.y);
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = {})
    {
        // `button` is the one that changed and `held` those down after the event: a press has the
        // button in both, a move has none in `button`, and a release has none in `held`. sendEvent
        // returns after the window has handled the event, so the state can be checked right away.
        QMouseEvent e(type, QPointF(pos), w.plan->mapToGlobal(QPointF(pos)), button, held, mods);
        QApplication::sendEvent(w.plan, &e);
    }
    void click(QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        mouse(QEvent::MouseButtonPress, pos, button, button, mods);
        mouse(QEvent::MouseButtonRelease, pos, button, Qt::NoButton, mods);
    }
    // A press at `from`, moves through `through` with the left button held, the release at the
    // last point.
    void stroke(const std::vector<QPoint> &points)
    {
        // Needs at least one point. The release comes at the last point, where the last move
        // already was.
        mouse(QEvent::MouseButtonPress, points.front(), Qt::LeftButton, Qt::LeftButton);
        for (std::size_t i = 1; i < points.size(); ++i)
            mouse(QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, points.back(), Qt::LeftButton);
    }
    void wheel(int steps)
    {
        for (int i = 0; i < std::abs(steps); ++i) {
            // One event per notch, 120 units each as for a common mouse wheel; the sign of `steps`
            // gives the direction. The position is the plan's centre.
            const QPointF p(w.plan->width() / 2.0, w.plan->height() / 2.0);
            QWheelEvent e(p, w.plan->mapToGlobal(p), QPoint(), QPoint(0, steps > 0 ? 120 : -120),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w.plan, &e);
        }
    }
    void key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = {})
    {
        // Sent to the plan directly, so the keyboard focus does not matter.
        QKeyEvent e(type, key, mods);
        QApplication::sendEvent(w.plan, &e);
    }
    // The reference points into the layout and becomes invalid when lines are added or removed.
    const tlinesd &line(int i) const { return w.layout().s.lines[std::size_t(i)]; }

    LineSettingsWindow w;
};

// The station numbers of one row, as a line lists them: row(1) is 5, 6, 7, 8, 9.
arofintM row(int r)
{
    arofintM out;
    for (int c = 0; c < kColumns; ++c)
        out.push_back(kColumns * r + c);
    return out;
}

// A line drawn along the middle row with three clicks, closed by the right button.
void drawMiddleRow(Window &f)
{
    // A failed ASSERT leaves just this helper, not the test that called it.
    f.w.drawingClick();
    ASSERT_TRUE(f.w.drawing());
    // Each click misses its station by a pixel or two, so the vertices match the stations only if
    // snapping works. The right click both adds the third vertex and ends the line.
    f.click(f.station(5) + QPoint(2, 1));
    f.click(f.station(7) + QPoint(-1, 2));
    f.click(f.station(9) + QPoint(1, -2), Qt::RightButton);
    ASSERT_FALSE(f.w.drawing());
}

TEST(LineLayoutWindow, ADrawnLineTakesItsRowByTheBand)
{
    Window f;
    drawMiddleRow(f);
    const arofcomplexM &p = f.w.layout().polylines.back();
    ASSERT_EQ(p.size(), 3u);
    // "Cursor to near point": every vertex is a station.
    EXPECT_EQ(p[0], (complexM{0.0, 50.0}));
    EXPECT_EQ(p[1], (complexM{100.0, 50.0}));
    EXPECT_EQ(p[2], (complexM{200.0, 50.0}));
    // The drawn polyline and the one stored in the line are separate copies and must agree once
    // the drawing has ended.
    EXPECT_EQ(f.line(0).polyline, p);

    f.w.selectButton->click();
    EXPECT_EQ(f.line(0).pointindex, row(1));
    const arofdoubleM &pos = f.line(0).linepositions;
    ASSERT_EQ(pos.size(), std::size_t(kColumns));
    // Positions must rise along the line; with the first vertex at station 5 and the last at
    // station 9 they run from 0 to 200.
    for (std::size_t i = 1; i < pos.size(); ++i)
        EXPECT_GT(pos[i], pos[i - 1]);
    EXPECT_DOUBLE_EQ(pos.front(), 0.0);
    EXPECT_DOUBLE_EQ(pos.back(), 200.0);
}

TEST(LineLayoutWindow, WithoutSnappingAVertexLiesUnderTheMouse)
{
    Window f;
    // With snapping off the test uses points halfway between stations in both directions, where a
    // snap would move the vertex by 25 m.
    f.w.nearPointAction->setChecked(false);
    f.w.drawingClick();
    const QPoint off = f.at(25.0, 75.0);
    f.click(off);
    f.click(f.at(175.0, 75.0), Qt::RightButton);
    const arofcomplexM &p = f.w.layout().polylines.back();
    ASSERT_EQ(p.size(), 2u);
    // A click lands on a whole pixel, so the coordinate is met to about a pixel's worth of metres.
    EXPECT_NEAR(p[0].re, 25.0, 2.0);
    EXPECT_NEAR(p[0].im, 75.0, 2.0);
}

// Lines list stations by number here, not by place: station 1 projects to 50 m, between station 5
// at 0 and station 7 at 100, yet it comes first.
TEST(LineLayoutWindow, AClickTogglesAStationAndTheLineFollows)
{
    Window f;
    drawMiddleRow(f);
    f.w.selectButton->click();
    // Station 1 (lower row) joins, station 6 leaves.
    f.click(f.station(1));
    f.click(f.station(6));
    EXPECT_EQ(f.line(0).pointindex, (arofintM{1, 5, 7, 8, 9}));
}

// The middle vertex is pulled from station 7 to the upper row. During the move the stored polyline
// keeps its old vertex; the release writes the new one to the layout and to the line together.
TEST(LineLayoutWindow, ADraggedVertexMovesWhenTheDragEnds)
{
    Window f;
    drawMiddleRow(f);
    const QPoint from = f.station(7);
    const QPoint to = f.at(100.0, 100.0);
    f.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    f.mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(f.w.layout().polylines[0][1], (complexM{100.0, 50.0}));
    f.mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton);
    EXPECT_NEAR(f.w.layout().polylines[0][1].im, 100.0, 2.0);
    EXPECT_EQ(f.line(0).polyline, f.w.layout().polylines[0]);
}

TEST(LineLayoutWindow, TheBrushPaintsAndReleasingAltRebuildsTheLine)
{
    Window f;
    drawMiddleRow(f);
    f.w.selectButton->click();
    ASSERT_EQ(f.line(0).pointindex, row(1));

    // Alt switches the brush on while it is held. The plan's presses then paint stations instead
    // of toggling or editing them.
    f.key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    ASSERT_TRUE(f.w.brushOn());
    // The radius: fifty steps either way stay within 5 … 150 pixels.
    f.wheel(-50);
    EXPECT_EQ(f.w.brushRadius(), 5);
    f.wheel(50);
    f.wheel(50);
    f.wheel(50);
    EXPECT_EQ(f.w.brushRadius(), 150);
    // One notch is one pixel: 150 - 140 = 10, small enough to leave the neighbours alone.
    f.wheel(-140);
    EXPECT_EQ(f.w.brushRadius(), 10);

    // A left press on station 12 (upper row) takes it, but no station 50 m away.
    f.mouse(QEvent::MouseButtonPress, f.station(12), Qt::LeftButton, Qt::LeftButton,
            Qt::AltModifier);
    f.mouse(QEvent::MouseButtonRelease, f.station(12), Qt::LeftButton, Qt::NoButton,
            Qt::AltModifier);
    // Painting changes the stations' active flags; the line's own list is compared after Alt is
    // released, which rebuilds it from them.
    EXPECT_TRUE(f.w.layout().s.allpoints[12].active);
    EXPECT_FALSE(f.w.layout().s.allpoints[11].active);
    // A right press gives station 5 back.
    f.mouse(QEvent::MouseButtonPress, f.station(5), Qt::RightButton, Qt::RightButton,
            Qt::AltModifier);
    f.mouse(QEvent::MouseButtonRelease, f.station(5), Qt::RightButton, Qt::NoButton,
            Qt::AltModifier);
    f.key(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_FALSE(f.w.brushOn());
    // Station 12 has joined from the upper row and station 5 has left.
    EXPECT_EQ(f.line(0).pointindex, (arofintM{6, 7, 8, 9, 12}));
}

TEST(LineLayoutWindow, CtrlShiftIsTheBrushToo)
{
    Window f;
    f.key(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(f.w.brushOn());
    // Ctrl is still down at this release: letting go of one of the two keys is enough to end the
    // brush.
    f.key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_FALSE(f.w.brushOn());
}

// Both selectors collect the stations a stroke passes over. One makes a vertex of each station,
// the other keeps just the two ends as a straight line. The way back over stations 11 and 12 must
// not list them twice.
TEST(LineLayoutWindow, StrokesBuildTheLineFromTheSweptStations)
{
    struct Case {
        LineSettingsWindow::Selector mode;
        std::size_t vertices; // 0: one per station
    };
    for (const Case c :
         {Case {LineSettingsWindow::CursorP2P, 0}, Case {LineSettingsWindow::CursorSE, 2}}) {
        Window f;
        // For the second case the first selector is already on, so the test also covers changing
        // from one to the other.
        f.w.SelectorP2P->trigger();
        if (c.mode == LineSettingsWindow::CursorSE)
            f.w.SelectorSE->trigger();
        ASSERT_EQ(f.w.selectorMode(), c.mode);
        // A stroke selector turns the brush on by itself, with no key held.
        ASSERT_TRUE(f.w.brushOn());
        f.w.drawingClick();
        // Along the upper row from right to left, then back over two of them.
        std::vector<QPoint> sweep;
        for (int i = 14; i >= 10; --i)
            sweep.push_back(f.station(i));
        sweep.push_back(f.station(11));
        sweep.push_back(f.station(12));
        f.stroke(sweep);

        const arofintM &listed = f.line(0).pointindex;
        // Sorted on a copy, because this check is about which stations were taken; their order has
        // a test of its own.
        std::vector<int> sorted(listed.begin(), listed.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, row(2)) << "each swept station once";
        const arofcomplexM &p = f.w.layout().polylines[0];
        // In the first mode the expected number follows the list: five stations, five vertices. In
        // the second it is two.
        const std::size_t expected = c.vertices ? c.vertices : listed.size();
        ASSERT_EQ(p.size(), expected);
        const obs &first = f.w.layout().s.allpoints[std::size_t(listed.front())];
        const obs &last = f.w.layout().s.allpoints[std::size_t(listed.back())];
        // In both modes the polyline starts at the first listed station and ends at the last, so
        // line and list run the same way.
        EXPECT_EQ(p.front(), (complexM{first.x, first.y}));
        EXPECT_EQ(p.back(), (complexM{last.x, last.y}));
        if (c.mode == LineSettingsWindow::CursorP2P)
            for (std::size_t i = 0; i < listed.size(); ++i) {
                const obs &o = f.w.layout().s.allpoints[std::size_t(listed[i])];
                EXPECT_EQ(p[i], (complexM{o.x, o.y}));
            }
        EXPECT_EQ(f.line(0).polyline, p);
    }
}

// Drawn from right to left, the list keeps the order of the stroke, 14, 13, 12, and is not sorted
// by number.
TEST(LineLayoutWindow, AStrokeInSweepOrder)
{
    Window f;
    f.w.SelectorP2P->trigger();
    f.w.drawingClick();
    f.stroke({f.station(14), f.station(13), f.station(12)});
    EXPECT_EQ(f.line(0).pointindex, (arofintM{14, 13, 12}));
    EXPECT_EQ(f.w.layout().polylines[0],
              (arofcomplexM{{200.0, 100.0}, {150.0, 100.0}, {100.0, 100.0}}));
}

// The pointer moves at most two pixels from the press, which counts as a shaky click. Nothing is
// taken although it lies on a station.
TEST(LineLayoutWindow, AStrokeUnderThreePixelsChangesNothing)
{
    Window f;
    f.w.SelectorP2P->trigger();
    f.w.drawingClick();
    const QPoint p = f.station(7);
    f.stroke({p, p + QPoint(1, 1), p + QPoint(2, 0)});
    EXPECT_TRUE(f.line(0).pointindex.empty());
    EXPECT_TRUE(f.w.layout().polylines[0].empty());
}

TEST(LineLayoutWindow, LinesWithoutStationsGoAndTheRestAreNumbered)
{
    survey s = grid();
    s.lines.resize(4);
    for (tlinesd &l : s.lines)
        l.linenumber = 17;
    s.lines[0].polyline = {{0, 0}, {200, 0}};
    s.lines[1].polyline = {{0, 50}, {200, 50}};
    s.lines[1].pointindex = row(1);
    s.lines[2].polyline = {{0, 100}, {200, 100}};
    s.lines[3].polyline = {{0, 100}, {200, 100}};
    s.lines[3].pointindex = row(2);
    Window f(s);
    f.w.SetActiveLine(3);
    f.w.interpretationButton->click();
    EXPECT_EQ(f.w.result(), QDialog::Accepted);
    const survey out = f.w.takeSurvey();
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(out.lines[0].pointindex, row(1));
    EXPECT_EQ(out.lines[1].pointindex, row(2));
    EXPECT_EQ(out.lines[0].linenumber, 1.0);
    EXPECT_EQ(out.lines[1].linenumber, 2.0);
    // The drawn polylines shrink together with the lines, as the two lists go by the same index.
    EXPECT_EQ(f.w.layout().polylines.size(), 2u);
}

// The rule that drops lines without stations spares the last one, so a survey leaves with at least
// one line. Two vertices are enough for the window to close; stations are not required.
TEST(LineLayoutWindow, ASingleEmptyLineStaysAndTheWindowCloses)
{
    survey s = grid();
    s.lines.resize(1);
    s.lines[0].polyline = {{0, 75}, {200, 75}};
    Window f(s);
    // No station is left active, so none can be gathered into the line on the way out.
    for (obs &o : f.w.layout().s.allpoints)
        o.active = false;
    f.w.interpretationButton->click();
    EXPECT_EQ(f.w.result(), QDialog::Accepted);
    EXPECT_FALSE(f.w.isVisible());
    EXPECT_EQ(f.w.takeSurvey().lines.size(), 1u);
}

// A window closes by several routes, each of which must meet the same check: the button, the close
// event, Escape and accept(). The later steps show that one drawn vertex is enough to lift the
// refusal.
TEST(LineLayoutWindow, ALineWithoutVertexKeepsTheWindowOpenAndItSaysWhy)
{
    // A table imported without a line column: one line, no point drawn.
    survey s = grid();
    s.lines.resize(1);
    Window f(s);
    QLabel &why = *f.w.drawLineFirstLabel;
    EXPECT_FALSE(why.isVisible());
    struct Way {
        const char *name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"Interpretation", [&] { QTest::mouseClick(f.w.interpretationButton, Qt::LeftButton); }},
        {"the close box or Alt+F4", [&] { EXPECT_FALSE(f.w.close()); }},
        {"Escape", [&] { QTest::keyClick(&f.w, Qt::Key_Escape); }},
        {"OK", [&] { f.w.accept(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // Loading again hides the message, so each way has to bring it up by itself.
        f.w.load(s, 0);
        ASSERT_FALSE(why.isVisible());
        way.leave();
        EXPECT_TRUE(f.w.isVisible());
        // The reason, whole and in the window.
        EXPECT_TRUE(why.isVisible());
        EXPECT_TRUE(why.text().startsWith(QStringLiteral("Draw a line first"))) << why.text().toStdString();
        // The label's corner is mapped to the window first, since its own geometry is relative to
        // its parent.
        EXPECT_TRUE(f.w.rect().contains(QRect(why.mapTo(&f.w, QPoint(0, 0)), why.size())));
        // The label must be as tall as its wrapped text needs, or the end of the message would be
        // cut off.
        EXPECT_GE(why.height(), why.heightForWidth(why.width()));
    }
    // Without any line (too few stations for automatic lines) "Interpretation" tells the same.
    f.w.load(grid(), 0);
    QTest::mouseClick(f.w.interpretationButton, Qt::LeftButton);
    EXPECT_TRUE(f.w.isVisible());
    EXPECT_TRUE(why.isVisible());
    f.w.load(s, 0);

    // A drawn vertex lets it go: the drawing goes into the line there is, and the reason goes.
    f.w.drawingClick();
    ASSERT_TRUE(f.w.drawing());
    // Still one polyline: drawing fills the empty line already there instead of adding a second.
    ASSERT_EQ(f.w.layout().polylines.size(), 1u);
    f.click(f.station(0));
    EXPECT_FALSE(why.isVisible());
    f.click(f.station(4), Qt::RightButton);
    // Leaving by reject(), one of the routes that would have been held back without a vertex.
    f.w.reject();
    EXPECT_FALSE(f.w.isVisible());
}

// The window does not stay without a line: after all are removed there is one empty line, and
// drawing has already begun. The active stations, narrowed to the middle row by the selection, are
// all switched on again.
TEST(LineLayoutWindow, RemovingAllLinesStartsANewOneWithEveryStation)
{
    Window f;
    drawMiddleRow(f);
    f.w.selectButton->click();
    f.w.removeAllButton->click();
    EXPECT_TRUE(f.w.drawing());
    ASSERT_EQ(f.w.layout().polylines.size(), 1u);
    EXPECT_TRUE(f.w.layout().polylines[0].empty());
    ASSERT_EQ(f.w.layout().s.lines.size(), 1u);
    for (const obs &o : f.w.layout().s.allpoints)
        EXPECT_TRUE(o.active);
    // Commands that change lines wait while a line is drawn.
    f.w.removeButton->click();
    EXPECT_EQ(f.w.layout().s.lines.size(), 1u);
}

// Removing the last line leaves an empty one in its place and starts drawing, as removing all
// lines does. The three vertices drawn before are gone, while the number of lines stays at one.
TEST(LineLayoutWindow, RemovingTheOnlyLineStartsDrawing)
{
    Window f;
    drawMiddleRow(f);
    f.w.removeButton->click();
    EXPECT_TRUE(f.w.drawing());
    EXPECT_EQ(f.w.layout().s.lines.size(), 1u);
    EXPECT_TRUE(f.w.layout().polylines[0].empty());
}

TEST(LineLayoutWindow, TypedCoordinatesEndTheLineAndACancelChangesNothing)
{
    Window f;
    // Empty at first, which stands for a cancelled question. The stub captures it by reference, so
    // setting it later changes the next reply.
    std::optional<std::array<double, 4>> answer;
    QString caption;
    f.w.services.askRectangle = [&](const QString &c, const std::array<double, 4> &) {
        caption = c;
        return answer;
    };
    f.w.drawingClick();
    f.w.setLineCoordinates();
    EXPECT_EQ(caption, QStringLiteral("Line coordinates"));
    // After the cancel the drawing goes on and the line is still empty.
    EXPECT_TRUE(f.w.drawing());
    EXPECT_TRUE(f.w.layout().polylines[0].empty());
    // Two corners as x, y, x, y: the line runs from (0, 100) to (200, 100), and typing it also
    // ends the drawing.
    answer = std::array<double, 4>{0.0, 100.0, 200.0, 100.0};
    f.w.setLineCoordinates();
    EXPECT_FALSE(f.w.drawing());
    EXPECT_EQ(f.line(0).polyline, (arofcomplexM{{0, 100}, {200, 100}}));
}

// The stations' positions are measured from the new start: on a line of 200 m station 9 goes from
// 200 to 0 and station 5 from 0 to 200.
TEST(LineLayoutWindow, InvertingTheLineReversesItsStations)
{
    Window f;
    drawMiddleRow(f);
    f.w.selectButton->click();
    f.w.invertLine();
    EXPECT_EQ(f.w.layout().polylines[0].front(), (complexM{200.0, 50.0}));
    EXPECT_DOUBLE_EQ(f.w.layout().s.allpoints[9].position, 0.0);
    EXPECT_DOUBLE_EQ(f.w.layout().s.allpoints[5].position, 200.0);
}

// A right click ends a line while one is drawn; otherwise, on a station, it asks for its
// coordinates. The text is taken as a whole or not at all.
TEST(LineLayoutWindow, ARightClickOnAStationEditsItsCoordinates)
{
    Window f;
    QString asked;
    QString answer = QStringLiteral("10 20");
    f.w.services.askText = [&](const QString &caption, const QString &) {
        asked = caption;
        return std::optional<QString>(answer);
    };
    f.click(f.station(3), Qt::RightButton);
    EXPECT_EQ(asked, QStringLiteral("Set XYZ coordinates for s03"));
    // Two numbers change nothing, not even X, so the next click still finds the station in its old
    // place.
    EXPECT_EQ(f.w.layout().s.allpoints[3].x, 150.0) << "fewer than three numbers";
    answer = QStringLiteral("151 1 7");
    f.click(f.station(3), Qt::RightButton);
    const obs &o = f.w.layout().s.allpoints[3];
    EXPECT_EQ(o.x, 151.0);
    EXPECT_EQ(o.y, 1.0);
    EXPECT_EQ(o.z, 7.0);
}

// No line is drawn first: the three rows are found from the stations' places, in order from the
// lowest. The last line made becomes the active one.
TEST(LineLayoutWindow, AutomaticLinesFollowTheRows)
{
    Window f;
    f.w.createLinesAuto();
    ASSERT_EQ(f.w.layout().s.lines.size(), 3u);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(f.line(r).pointindex, row(r));
    // The spin box counts from 1, while the list of lines counts from 0.
    EXPECT_EQ(f.w.activeLineSpin->value(), 3);
}

TEST(LineLayoutWindow, TheSpinEditChoosesTheActiveLine)
{
    survey s = grid();
    s.lines.resize(2);
    s.lines[0].polyline = {{0, 0}, {200, 0}};
    s.lines[0].pointindex = row(0);
    s.lines[1].polyline = {{0, 100}, {200, 100}};
    s.lines[1].pointindex = row(2);
    s.lines[1].name = "north";
    Window f(s);
    f.w.activeLineSpin->setValue(2);
    // Choosing a line makes exactly its stations active: those from number 10 on are the upper
    // row.
    for (std::size_t i = 0; i < f.w.layout().s.allpoints.size(); ++i)
        EXPECT_EQ(f.w.layout().s.allpoints[i].active, i >= 10) << i;
    EXPECT_EQ(f.w.lineNameEdit->text(), QStringLiteral("north"));
    // Past the lines it stays on the last one.
    f.w.activeLineSpin->setValue(5);
    EXPECT_EQ(f.w.activeLineSpin->value(), 2);
}

// The table's service may change the stations it is given, and the change must arrive in the
// layout. All 15 stations of the 3 by 5 grid are passed, not just those of the active line.
TEST(LineLayoutWindow, TheStationTableGetsEveryStationActive)
{
    Window f;
    std::size_t edited = 0;
    f.w.services.editStations = [&](adata &stations) {
        edited = stations.size();
        for (const obs &o : stations)
            EXPECT_TRUE(o.active);
        stations[0].x = -25.0;
    };
    f.w.tableButton->click();
    EXPECT_EQ(edited, 15u);
    EXPECT_EQ(f.w.layout().s.allpoints[0].x, -25.0);
}

// --- Backgrounds ---------------------------------------------------------------------------

TEST(LineLayoutWindow, ASectionFileFindsItsMovedPictureAndNeedsFourNumbers)
{
    // The section file names a picture and then its two corners. The path written in it does not
    // exist, so the picture has to be found by its file name in the section file's own folder.
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("plan.png"))));
    const auto write = [&](const std::string &name, const std::string &text) {
        // The stream is a temporary and is closed at the end of the statement, so the file is
        // complete before it is loaded. Binary mode keeps the line ends as written.
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
        return QString::fromStdString(folder + "/" + name);
    };
    Window f;
    // The picture named at a folder it is no longer in.
    f.w.LoadMapBackgroundFile(write("three.sec", "/gone/plan.png\r\n0 0 200\r\n"));
    // Three numbers are too few and five too many; either way no background is made.
    EXPECT_EQ(f.w.background(), nullptr);
    f.w.LoadMapBackgroundFile(write("five.sec", "/gone/plan.png\r\n0 0 200 100 5\r\n"));
    EXPECT_EQ(f.w.background(), nullptr);
    f.w.LoadMapBackgroundFile(write("moved.sec", "/gone/plan.png\r\n-10 110 210 -10\r\n"));
    ASSERT_NE(f.w.background(), nullptr);
    EXPECT_TRUE(f.w.background()->active);
    EXPECT_EQ(f.w.background()->image.size(), QSize(8, 4));
    // The numbers are x1, y1, x2, y2: -10 110 210 -10 puts the first corner at (-10, 110) and the
    // second at (210, -10).
    EXPECT_EQ(f.w.background()->x1, -10.0);
    EXPECT_EQ(f.w.background()->y2, -10.0);

    // A right click on either background button hides it; the next background shows it.
    QTest::mouseClick(f.w.mapButton, Qt::RightButton);
    // Hiding keeps the background object and just clears its flag.
    EXPECT_FALSE(f.w.background()->active);
    f.w.LoadMapBackgroundFile(dir.filePath(QStringLiteral("moved.sec")));
    EXPECT_TRUE(f.w.background()->active);
    QTest::mouseClick(f.w.aerialButton, Qt::RightButton);
    EXPECT_FALSE(f.w.background()->active);
}

// The map's extent shows which stations went into it. Each map has to leave out those without its
// value, and the gravity map also those whose component differs.
TEST(LineLayoutWindow, ValueMapsTakeOnlyTheirStations)
{
    survey s = grid();
    // Gravity on the two lower rows only, their last stations gradients; no elevation on the
    // lowest row.
    for (obs &o : s.allpoints) {
        if (o.y > 60)
            o.grav = kMissing;
        if (o.y < 10)
            o.z = kMissing;
    }
    // Stations 4 and 9 end the two lower rows at x = 200, so without them the gravity map stops at
    // 150.
    s.allpoints[4].gravcomp = kCompGz + 1;
    s.allpoints[9].gravcomp = kCompGz + 1;
    Window f(s);
    // The corners may be stored in either order, so the span is compared as lowest and highest.
    const auto span = [&f](bool x) {
        const plot::ImageItem &b = *f.w.background();
        return x ? std::make_pair(std::min(b.x1, b.x2), std::max(b.x1, b.x2))
                 : std::make_pair(std::min(b.y1, b.y2), std::max(b.y1, b.y2));
    };
    f.w.MapFromValues(1);
    ASSERT_NE(f.w.background(), nullptr);
    EXPECT_TRUE(f.w.background()->active);
    EXPECT_FALSE(f.w.background()->image.isNull() && f.w.background()->picture.isNull());
    // Gravity is there for y = 0 and 50 but not 100, and X runs to the fourth station.
    EXPECT_EQ(span(true), std::make_pair(0.0, 150.0));
    EXPECT_EQ(span(false), std::make_pair(0.0, 50.0));
    // Elevation is missing on the lowest row alone, and the component plays no part: X runs to 200
    // and Y from 50 to 100.
    f.w.MapFromValues(0);
    EXPECT_EQ(span(true), std::make_pair(0.0, 200.0));
    EXPECT_EQ(span(false), std::make_pair(50.0, 100.0));
}

// The zone answer also says that the plan is in kilometres. The request is then made in metres,
// 1000 times the axis values, while the picture is placed in the plan's own units.
TEST(LineLayoutWindow, TheAerialPictureFillsTheVisiblePlan)
{
    Window f;
    AerialRequest asked;
    int zone = 31;
    f.w.services.programZone = [&] { return zone; };
    f.w.services.setProgramZone = [&](int z) { zone = z; };
    f.w.services.askUtmZone = [](int) { return std::optional<UtmChoice>(UtmChoice{33, true}); };
    f.w.services.fetchAerialMap = [&](const AerialRequest &r) {
        asked = r;
        // The stub returns exactly the size asked, so the size found in the background shows that
        // it was stored unscaled.
        QImage image(r.width, r.height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return image;
    };
    QTest::mouseClick(f.w.aerialButton, Qt::LeftButton);
    EXPECT_EQ(zone, 33);
    ASSERT_NE(f.w.background(), nullptr);
    const QRectF plot = f.w.plan->data().layout().plotRect;
    // Whole pixels are asked for a plot whose sides may be fractions, hence the tolerance.
    EXPECT_NEAR(asked.width, plot.width(), 1.5);
    EXPECT_NEAR(asked.height, plot.height(), 1.5);
    const plot::Axis &h = f.w.plan->bottomAxis();
    EXPECT_NEAR(asked.x1, 1000.0 * h.pixelToValue(plot.left()), 1e-6);
    EXPECT_NEAR(asked.x2, 1000.0 * h.pixelToValue(plot.right()), 1e-6);
    EXPECT_EQ(f.w.background()->image.size(), QSize(asked.width, asked.height));
    // Back in plan units: the picture's corner times 1000 is the corner that was asked.
    EXPECT_NEAR(f.w.background()->x1 * 1000.0, asked.x1, 1e-6);
}

}  // namespace KESTRANE_UNITY_ID

namespace KESTRANE_UNITY_ID {

// Works on the drawn pixels: it scans the strip above the stations row by row and measures
// unbroken runs in the labels' background colour. Two labels that touched or overlapped would join
// into a run wider than one label.
TEST(LineLayoutWindow, DenseStationLabelsAreThinnedIntoReadableOnes)
{
    // One row of 300 stations 2 m apart, each labelled: far more labels than room.
    survey s;
    s.areal = true;
    for (int i = 0; i < 300; ++i) {
        obs o;
        o.x = 2.0 * i;
        o.y = 0.0;
        o.z = 100.0;
        o.grav = 1.0;
        o.label = "ST" + std::to_string(1000 + i);
        s.allpoints.push_back(o);
    }
    Window w(s);
    plot::Chart &chart = *w.w.plan;
    const plot::Series &labels = *w.w.stationSeries;
    ASSERT_TRUE(labels.marks.visible);

    // Along the labels' row the label background never runs wider than one label (every label
    // is as long as "ST1000"), and several labels show.
    const QImage image = chart.grab().toImage();
    const QFontMetricsF fm(plot::toQFont(labels.marks.font));
    // All labels have six characters like this one; the 4 pixels allow for the space around the
    // text.
    const double labelWidth = fm.horizontalAdvance(QStringLiteral("ST1000")) + 4;
    const QColor back = plot::toQColor(labels.marks.color);
    const int stationRow = w.at(0.0, 0.0).y();
    int shown = 0, longest = 0;
    // The 40 pixel rows just above the stations, where their labels stand.
    for (int y = stationRow - 40; y < stationRow; ++y) {
        int run = 0, runs = 0;
        for (int x = 0; x < image.width(); ++x) {
            const bool inLabel = image.pixelColor(x, y) == back;
            // Counts a run at its first pixel, so it has to come before `run` is updated on the
            // next line.
            runs += inLabel && run == 0;
            run = inLabel ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        shown = std::max(shown, runs);
    }
    EXPECT_GE(shown, 3);
    // Rounded up, with two pixels to spare for the edges.
    EXPECT_LE(longest, int(std::ceil(labelWidth)) + 2);
}

} // namespace KESTRANE_UNITY_ID
