// "Opacity vs parameter value" under the mouse: vertical drags clamped to 0 … 100 %, the Ctrl
// copy to the points after or before, a right click setting every point, Shift+right nothing,
// and the viewer's "Transparency" command opening it on the reset table.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "views/ui/opacity_editor.h"
#include "views/ui/sect3d_window.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// Owns a state of 20 points at values 0 to 190, each 50 % opaque, and an editor that works
// directly on that state. The destructor body deletes the editor, so it is gone before the state
// it refers to.
struct Editor {
    Sect3dState state;
    OpacityEditor *d = nullptr;
    int repaints = 0;
    Editor()
    {
        for (int i = 0; i < 20; ++i)
            state.opacitytable[std::size_t(i)] = {10.0 * i, 50.0};
        d = new OpacityEditor(nullptr, state, arofintM(20, 1), false);
        d->repaintViewer = [this] { ++repaints; };
        d->resize(600, 400);
        d->show();
    }
    ~Editor() { delete d; }
    // Drags point i to the pixel row of `level` % (which may lie outside the plot).
    void drag(int i, double level, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        OpacityPlot *plot = d->plot;
        const QPoint from = plot->pointPixel(i);
        const QRect r = plot->plotRect();
        // 0 % is the bottom row and 100 % is one plot height above it, so a level of 120 lies
        // above the plot and -5 below it.
        const QPoint to(from.x(), int(std::lround(r.bottom() - level / 100.0 * r.height())));
        QTest::mousePress(plot, Qt::LeftButton, mods, from);
        // Built by hand so that the move carries both the held left button and the modifiers.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), plot->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(plot, &move);
        QTest::mouseRelease(plot, Qt::LeftButton, mods, to);
    }
    double opacity(int i) const { return state.opacitytable[std::size_t(i)].im; }
};

TEST(OpacityEditor, DragsAreVerticalAndClamped)
{
    Editor e;
    e.drag(5, 120);
    EXPECT_DOUBLE_EQ(e.opacity(5), 100);
    EXPECT_DOUBLE_EQ(e.state.opacitytable[5].re, 50); // the value stays
    e.drag(5, -5);
    EXPECT_DOUBLE_EQ(e.opacity(5), 0);
    EXPECT_DOUBLE_EQ(e.opacity(4), 50);
    EXPECT_DOUBLE_EQ(e.opacity(6), 50);
    // One repaint for each drag, although a drag consists of a press, a move and a release.
    EXPECT_EQ(e.repaints, 2);
}

TEST(OpacityEditor, CtrlCopiesToTheNearerEnd)
{
    Editor e;
    e.drag(12, 80, Qt::ControlModifier);
    // Point 12 is nearer the last point, so 12 to 19 follow it; below, point 9 is nearer the
    // first, so 0 to 9 do. Changed points get a tolerance of 1 because a drag ends on a whole
    // pixel; the others must keep exactly 50.
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(e.opacity(i), i >= 12 ? 80 : 50, i >= 12 ? 1.0 : 0.0) << i;
    Editor f;
    f.drag(9, 20, Qt::ControlModifier);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(f.opacity(i), i <= 9 ? 20 : 50, i <= 9 ? 1.0 : 0.0) << i;
}

TEST(OpacityEditor, RightClickSetsEveryPointUnlessShift)
{
    Editor e;
    const QRect r = e.d->plot->plotRect();
    const QPoint at(r.center().x(), int(std::lround(r.bottom() - 0.4 * r.height())));
    // Shift is tried first, while each point still holds 50, so an unwanted change would show.
    QTest::mouseClick(e.d->plot, Qt::RightButton, Qt::ShiftModifier, at);
    for (int i = 0; i < 20; ++i)
        EXPECT_DOUBLE_EQ(e.opacity(i), 50);
    QTest::mouseClick(e.d->plot, Qt::RightButton, Qt::NoModifier, at);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(e.opacity(i), 40, 1.0);
}

TEST(OpacityEditor, TransparencyCommandResetsTheValuesAndKeepsTheOpacities)
{
    Sect3dState s;
    fdata row;
    row.xnodes = {0, 500, 1000};
    row.znodes = {0, 100};
    row.params = {{{1.0}, {5.0}}};
    row.polyline = {{0, 0}, {1000, 0}};
    s.rows.push_back(row);
    s.PrepareLine(1);
    s.BuildLineMesh(1);
    s.paramlog[0] = false;
    s.colorlimits[0] = {1, 20};
    s.opacitytable[3].im = 70;
    Sect3dWindow w(nullptr, s);
    int opened = 0;
    // Replacing runDialog lets the test inspect the editor without a modal dialog waiting for
    // input.
    w.runDialog = [&](QDialog &d) {
        auto *editor = qobject_cast<OpacityEditor *>(&d);
        EXPECT_NE(editor, nullptr);
        if (editor) {
            EXPECT_EQ(editor->histogram.size(), 20u);
            EXPECT_FALSE(editor->logarithmic);
        }
        ++opened;
        return int(QDialog::Accepted);
    };
    w.transparencyAction->trigger();
    EXPECT_EQ(opened, 1);
    // The limits 1 to 20 are spread evenly over 20 points, so point i gets the value 1 + i and
    // point 3 gets 4.
    EXPECT_DOUBLE_EQ(s.opacitytable[0].re, 1);
    EXPECT_DOUBLE_EQ(s.opacitytable[19].re, 20);
    EXPECT_DOUBLE_EQ(s.opacitytable[3].re, 4);
    EXPECT_DOUBLE_EQ(s.opacitytable[3].im, 70);
    // Equal limits: the editor still opens.
    s.colorlimits[0] = {3, 3};
    w.transparencyAction->trigger();
    EXPECT_EQ(opened, 2);
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
