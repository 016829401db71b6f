// Editing the polygon chart with the mouse on the offscreen platform: a tool drawing a polygon,
// the quick value and the quick node dialog, and the "Body parameters" dialog opened by a double
// click: values, captions, "Apply to all", "As default" and the inversion limits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

#include "charts/min_max_dialog.h"
#include "charts/polygon/body_dialog.h"
#include "charts/polygon/node_dialog.h"
#include "charts/polygon/polygon_chart.h"

#pragma push_macro("slots")
#undef slots
#include "survey/polygon/polygon_topology.h"
#pragma pop_macro("slots")

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// The tests send mouse events to an unshown TPolygonChart at model coordinates, then read back its
// model, series and dialogs. Chart sets up the box and puts rectangles straight into the model,
// while moveTo and click go through pixelOf and so depend on the current axis ranges. A click that
// opens a modal dialog returns only after the dialog has closed, so an Answer must be alive before
// the click; its timer runs the test's function from within the dialog's event loop. Tools are
// chosen in view() and take effect through ResetTool.
constexpr ModelBox kBox {0.0, 1000.0, 0.0, 100.0};

// Hands every showing of a modal dialog of type D to the test's function, which must close it.
template<typename D> class Answer
{
public:
    // Polls every 10 ms instead of waiting for a signal, because the test's own code is stuck in
    // the click while the dialog is open. The lambda captures this, which is sound because the
    // timer is a member and stops with the object.
    explicit Answer(std::function<void(D &)> f) : m_f(std::move(f))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // If the function runs the event loop itself, the timer can fire again during the
            // call; without this flag the same dialog would be handled twice, one call nested in
            // the other.
            if (m_busy)
                return;
            // The list also holds hidden windows, such as a dialog that is kept after closing,
            // hence the visibility test.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (D *d = qobject_cast<D *>(w); d && d->isVisible() && d->isModal()) {
                    m_busy = true;
                    // A dialog left open is found again at the next timeout and counted again, so
                    // a count of 1 also tells that the function closed it.
                    ++shown;
                    m_f(*d);
                    m_busy = false;
                    // Leaves the loop at once: the function may have destroyed windows whose
                    // pointers are still in the copied list.
                    return;
                }
        });
        m_timer.start();
    }
    int shown = 0;

private:
    std::function<void(D &)> m_f;
    QTimer m_timer;
    bool m_busy = false;
};

// Rounding to whole pixels can put the event up to half a pixel from the requested point, so nodes
// drawn with the mouse can't be expected at exact model coordinates.
QPoint pixelOf(const TPolygonChart &c, double x, double z)
{
    return {int(std::lround(c.data().bottomAxis().valueToPixel(x))),
            int(std::lround(c.data().leftAxis().valueToPixel(z)))};
}

void moveTo(TPolygonChart &c, double x, double z)
{
    const QPoint pos = pixelOf(c, x, z);
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(c.mapToGlobal(pos)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &e);
}

// Moves first, as a real pointer would: QTest's press and release alone would not tell the chart
// that the mouse had travelled there.
void click(TPolygonChart &c, double x, double z, Qt::MouseButton b, Qt::KeyboardModifiers mods = {})
{
    moveTo(c, x, z);
    QTest::mouseClick(&c, b, mods, pixelOf(c, x, z));
}

struct Chart {
    TPolygonChart c;
    // No layout sizes the chart, so it is done by hand; the size and the axis ranges must both be
    // settled before pixelOf gives useful positions.
    Chart()
    {
        c.resize(800, 300);
        c.NewModel({}, false, kBox);
        c.AdjustScale();
    }
    // Adds a rectangle without the mouse and returns its index in polymodel. A new model already
    // holds one polygon at index 0, so the first body gets 1 and the second 2. If adding fails,
    // the test goes on with the index of the last polygon already there.
    int body(double x0, double x1, double z0, double z1)
    {
        PolygonSection &m = c.model();
        EXPECT_TRUE(AddPolygonFromPoints({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}, m.polymodel,
                                         m.nodelist, m.defaultprops));
        // The polygon went into the model behind the chart's back, so its shapes, its kept copy
        // and its undo state are brought up to date here.
        c.RebuildShapes();
        c.KeepCopy();
        c.SaveUndo();
        return int(m.polymodel.size()) - 1;
    }
    // Compares doubles exactly, which suits corners passed to body() as whole numbers. Gives the
    // first match, or -1 if there is none.
    int nodeAt(double x, double z) const
    {
        const Tnodes &n = c.model().nodelist;
        for (int k = 0; k < int(n.size()); ++k)
            if (n[std::size_t(k)].x == x && n[std::size_t(k)].z == z)
                return k;
        return -1;
    }
};

TEST(PolygonEditing, FourLeftClicksAndARightClickDrawASquare)
{
    Chart t;
    t.c.view().tool = ToolAddPolygon;
    t.c.ResetTool();
    QSignalSpy changed(&t.c, &TPolygonChart::changeModel);
    const int stamp = t.c.model().undostamp();
    click(t.c, 100, 20, Qt::LeftButton);
    click(t.c, 300, 20, Qt::LeftButton);
    click(t.c, 300, 60, Qt::LeftButton);
    click(t.c, 100, 60, Qt::LeftButton);
    // Until the right click the points live in drawseries alone, so no change of the model is
    // signalled.
    EXPECT_EQ(t.c.drawseries->count(), 4);
    EXPECT_EQ(changed.count(), 0);
    // This point lies on the closing edge from (100, 60) to (100, 20), so it does not alter the
    // outline.
    click(t.c, 100, 40, Qt::RightButton);
    ASSERT_EQ(t.c.model().polymodel.size(), 2u);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(t.c.model().undostamp(), stamp + 1);
    EXPECT_EQ(t.c.drawseries->count(), 0);
    // One shape against two polygons: polygon 0 of the new model has no shape.
    EXPECT_EQ(t.c.shapeseries->shapes.size(), 1u);
    // One undo step takes it away.
    EXPECT_TRUE(t.c.Undo());
    EXPECT_EQ(t.c.model().polymodel.size(), 1u);
}

TEST(PolygonEditing, ToolCursorsFollowTheEdges)
{
    Chart t;
    t.body(100, 300, 20, 60);
    t.c.view().tool = ToolAddSubPolygon;
    t.c.ResetTool();
    // A corner also lies on two edges, so this shows that a node wins over an edge.
    moveTo(t.c, 300, 20); // on a corner
    EXPECT_EQ(t.c.cursor().shape(), Qt::PointingHandCursor);
    moveTo(t.c, 200, 20); // on an edge
    EXPECT_EQ(t.c.cursor().shape(), Qt::CrossCursor);
    moveTo(t.c, 600, 80);
    EXPECT_EQ(t.c.cursor().shape(), Qt::ArrowCursor);
}

TEST(PolygonEditing, CtrlRightOnANodeOpensTheNodeDialogWhichRefusesText)
{
    Chart t;
    t.body(100, 300, 20, 60);
    const int n = t.nodeAt(300, 60);
    ASSERT_GE(n, 0);
    const tnode before = t.c.model().nodelist[std::size_t(n)];
    bool refused = false;
    QString shownX;
    {
        // The inner scope ends this Answer before the second is made; otherwise both timers would
        // look for the next NodeDialog and this function could reject it.
        Answer<NodeDialog> answer([&](NodeDialog &d) {
            shownX = d.xEdit()->text();
            d.xEdit()->setText(QStringLiteral("abc"));
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("abcPicBtn3")),
                              Qt::LeftButton);
            // Read before reject(), which hides the dialog and its label with it.
            refused = d.isVisible() && d.messageLabel()->isVisible();
            d.reject();
        });
        click(t.c, 300, 60, Qt::RightButton, Qt::ControlModifier);
        EXPECT_EQ(answer.shown, 1);
    }
    EXPECT_EQ(shownX, QStringLiteral("300"));
    EXPECT_TRUE(refused);
    EXPECT_EQ(t.c.model().nodelist[std::size_t(n)], before);
    EXPECT_EQ(t.c.drawseries->count(), 0);

    // A number is taken, through the depth axis's display offset and factor.
    t.c.leftAxis().DisplayOffset = 5;
    t.c.leftAxis().DisplayFactor = 2;
    Answer<NodeDialog> second([&](NodeDialog &d) {
        // The text is (z + offset) * factor: (60 + 5) * 2 = 130.
        EXPECT_EQ(d.zEdit()->text(), QStringLiteral("130"));
        // The way back is 150 / 2 - 5 = 70, the depth checked below.
        d.zEdit()->setText(QStringLiteral("150"));
        d.fixedBox()->setChecked(true);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("abcPicBtn3")), Qt::LeftButton);
    });
    click(t.c, 300, 60, Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(second.shown, 1);
    // Looked up by index, since the node is no longer at the position nodeAt was given.
    EXPECT_EQ(t.c.model().nodelist[std::size_t(n)].z, 70);
    EXPECT_TRUE(t.c.model().nodelist[std::size_t(n)].fixed);
}

TEST(PolygonEditing, CtrlLeftSetsTheCursorValueOnlyWithinItsRange)
{
    Chart t;
    const int g = t.body(100, 300, 20, 60);
    // The value 5 lies outside 0 to 3, so the first click must change nothing; 2.5 lies inside and
    // is written.
    PolygonEditor::CursorValue value {5.0, 0.0, 3.0};
    // Captures by reference, so the second click sees the value assigned between the clicks.
    t.c.editor().quickValue = [&] { return value; };
    t.c.editor().activeMethod = [] { return 0; };
    QSignalSpy changed(&t.c, &TPolygonChart::changeModel);
    const aaa kept = t.c.model().polymodel[std::size_t(g)][0].props;
    click(t.c, 200, 40, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(t.c.model().polymodel[std::size_t(g)][0].props, kept);
    EXPECT_EQ(changed.count(), 0);
    value.value = 2.5;
    click(t.c, 200, 40, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(PropToDouble(t.c.model().polymodel[std::size_t(g)][0].props[12]).value(), 2.5);
    EXPECT_EQ(changed.count(), 1);
}

TEST(PolygonEditing, DoubleClickOpensTheBodyDialogWhichApplies)
{
    Chart t;
    const int g = t.body(100, 300, 20, 60);
    QSignalSpy changed(&t.c, &TPolygonChart::changeModel);
    Answer<BodyDialog> answer([&](BodyDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Body parameters"));
        // A decimal comma is accepted too: "2,2" is stored as 2.2.
        d.densityEdit()->setText(QStringLiteral("2,2"));
        d.captionText()->setText(QStringLiteral("granite"));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Button4")), Qt::LeftButton);
    });
    moveTo(t.c, 200, 40);
    QTest::mouseDClick(&t.c, Qt::LeftButton, {}, pixelOf(t.c, 200, 40));
    ASSERT_EQ(answer.shown, 1);
    const aaa &p = t.c.model().polymodel[std::size_t(g)][0].props;
    EXPECT_EQ(PropToDouble(p[12]).value(), 2.2);
    EXPECT_EQ(PropToText(p[7]), "granite");
    EXPECT_GE(changed.count(), 1);
    // Closing only hides the dialog; the chart still holds it.
    ASSERT_NE(t.c.bodyDialog(), nullptr);
    EXPECT_FALSE(t.c.bodyDialog()->isVisible());
}

TEST(PolygonEditing, BodyDialogValuesCaptionsAndDefaults)
{
    Chart t;
    const int g1 = t.body(100, 300, 20, 60);
    const int g2 = t.body(400, 500, 20, 60);
    PolygonSection &m = t.c.model();
    m.polymodel[std::size_t(g1)][0].props[12] = 2.4;
    m.polymodel[std::size_t(g1)][0].props[8] = 2;
    BodyDialog d(&t.c);
    // setBody chooses the polygon, and LoadBody then fills the fields from its slots.
    d.setBody(&t.c, t.c.FindShape(g1, 0), g1, 0);
    d.LoadBody();
    EXPECT_EQ(d.densityEdit()->text(), QStringLiteral("2.400"));
    EXPECT_EQ(d.captionKind()->currentIndex(), 2);

    // Text that is no number keeps the slot and says so.
    d.densityEdit()->setText(QStringLiteral("heavy"));
    d.Apply();
    EXPECT_EQ(PropToDouble(m.polymodel[std::size_t(g1)][0].props[12]).value(), 2.4);
    // This dialog is never shown, so isVisible() would be false for all its children; isHidden()
    // tells whether the label itself was hidden.
    EXPECT_FALSE(d.messageLabel()->isHidden());
    EXPECT_TRUE(d.messageLabel()->text().contains(QStringLiteral("heavy")));

    // "Apply to all" with only the caption box: the other polygon takes slot 8 and nothing else.
    const aaa other = m.polymodel[std::size_t(g2)][0].props;
    // The density's own "Apply to all" box stays unchecked, so 2.6 must reach the edited polygon
    // alone.
    d.densityEdit()->setText(QStringLiteral("2.6"));
    d.captionKind()->setCurrentIndex(4);
    d.applyToAll(5)->setChecked(true);
    d.Apply();
    const aaa &now = m.polymodel[std::size_t(g2)][0].props;
    EXPECT_EQ(PropToInt(now[8]).value(), 4);
    // Starts at 1 because slot 0 differs from polygon to polygon, as the last check on the new
    // polygon shows.
    for (std::size_t k = 1; k < now.size(); ++k) {
        if (k != 8) {
            EXPECT_EQ(now[k], other[k]) << "slot " << k;
        }
    }
    EXPECT_EQ(PropToDouble(m.polymodel[std::size_t(g1)][0].props[12]).value(), 2.6);

    // "As default": the next polygon is a copy of the edited one's slots but slot 0.
    d.AsDefault();
    t.c.view().tool = ToolAddPolygon;
    t.c.ResetTool();
    click(t.c, 600, 20, Qt::LeftButton);
    click(t.c, 700, 20, Qt::LeftButton);
    click(t.c, 700, 60, Qt::LeftButton);
    click(t.c, 600, 60, Qt::RightButton);
    // Polygon 0, the two bodies and the one just drawn, which is therefore at index 3.
    ASSERT_EQ(m.polymodel.size(), 4u);
    // References are taken after the drawing, since adding a polygon may move the elements of
    // polymodel.
    const aaa &edited = m.polymodel[std::size_t(g1)][0].props;
    const aaa &fresh = m.polymodel[3][0].props;
    for (std::size_t k = 1; k < fresh.size(); ++k)
        EXPECT_EQ(fresh[k], edited[k]) << "slot " << k;
    EXPECT_NE(fresh[0], edited[0]);

    // In the geological editor the physical fields are hidden; the caption text still applies.
    t.c.view().showcaptions = false;
    // Loading again makes the dialog take up the changed view flag and hide the fields.
    d.LoadBody();
    EXPECT_TRUE(d.densityEdit()->isHidden());
    EXPECT_TRUE(d.susceptibilityEdit()->isHidden());
    d.captionText()->setText(QStringLiteral("basalt"));
    d.Apply();
    EXPECT_EQ(PropToText(m.polymodel[std::size_t(g1)][0].props[7]), "basalt");
}

TEST(PolygonEditing, BodyDialogLimitsByRightClick)
{
    Chart t;
    const int g = t.body(100, 300, 20, 60);
    PolygonSection &m = t.c.model();
    m.polymodel[std::size_t(g)][0].props[12] = 2.5;
    BodyDialog d(&t.c);
    d.setBody(&t.c, t.c.FindShape(g, 0), g, 0);
    d.LoadBody();
    // A copy of all slots, the reference for both refused attempts below.
    const aaa before = m.polymodel[std::size_t(g)][0].props;

    // Only an upper limit: the unset lower limit shows "*", the range check fails, nothing kept.
    QString shownMin;
    {
        Answer<MinMaxDialog> answer([&](MinMaxDialog &mm) {
            shownMin = mm.minEdit()->text();
            mm.maxEdit()->setText(QStringLiteral("3"));
            mm.accept();
        });
        QTest::mouseClick(d.densityEdit(), Qt::RightButton);
        EXPECT_EQ(answer.shown, 1);
    }
    EXPECT_EQ(shownMin, QStringLiteral("*"));
    EXPECT_EQ(m.polymodel[std::size_t(g)][0].props, before);

    // Both limits around the density are stored; an unset one as the integer marker.
    {
        // The density of 2.5 lies between 2 and 3, so the range check passes.
        Answer<MinMaxDialog> answer([&](MinMaxDialog &mm) {
            mm.minEdit()->setText(QStringLiteral("2"));
            mm.maxEdit()->setText(QStringLiteral("3"));
            mm.accept();
        });
        QTest::mouseClick(d.densityEdit(), Qt::RightButton);
    }
    // Apply is not called: accepting the limits dialog writes slots 24 and 25 straight into the
    // model.
    EXPECT_EQ(PropToDouble(m.polymodel[std::size_t(g)][0].props[24]).value(), 2.0);
    EXPECT_EQ(PropToDouble(m.polymodel[std::size_t(g)][0].props[25]).value(), 3.0);
    {
        Answer<MinMaxDialog> answer([&](MinMaxDialog &mm) {
            mm.minEdit()->setText(QStringLiteral("*"));
            mm.maxEdit()->setText(QStringLiteral("*"));
            mm.accept();
        });
        d.susceptibilityEdit()->setText(QStringLiteral("10"));
        QTest::mouseClick(d.susceptibilityEdit(), Qt::RightButton);
    }
    // A missing lower limit never passes the range check: the susceptibility limits stay.
    EXPECT_EQ(m.polymodel[std::size_t(g)][0].props[26], before[26]);
}

TEST(PolygonEditing, TheAxisMenuMovesTheBox)
{
    Chart t;
    t.c.bottomAxis().setMinMax(-100, 1200);
    // Emitted by hand in place of the menu. The chart has handled it when the emit returns, and
    // the box grows beyond its first 0 to 1000.
    Q_EMIT t.c.axisMenuDone(&t.c.bottomAxis());
    EXPECT_EQ(t.c.model().xmin, -100);
    EXPECT_EQ(t.c.model().xmax, 1200);
}

TEST(PolygonEditing, AnEditUnderWayKeepsTheSeriesMenuAwayAndAToolChangeDropsIt)
{
    Chart t;
    t.body(100, 300, 20, 60);
    t.c.view().tool = ToolAddPolygon;
    t.c.ResetTool();
    const std::size_t nodes = t.c.model().nodelist.size();
    click(t.c, 500, 20, Qt::LeftButton);
    moveTo(t.c, 600, 20);
    // Press and release are sent apart so that SeriesMenuOff can be read while the button is down.
    // The release must follow, since QTest remembers held buttons across tests.
    QTest::mousePress(&t.c, Qt::LeftButton, {}, pixelOf(t.c, 600, 20));
    EXPECT_TRUE(t.c.SeriesMenuOff);
    QTest::mouseRelease(&t.c, Qt::LeftButton, {}, pixelOf(t.c, 600, 20));
    EXPECT_FALSE(t.c.SeriesMenuOff);
    // One point from the click at 500 and one from the press at 600.
    EXPECT_EQ(t.c.drawseries->count(), 2);
    t.c.view().tool = ToolMoveNode;
    t.c.ResetTool();
    EXPECT_EQ(t.c.drawseries->count(), 0);
    EXPECT_EQ(t.c.rubberseries->count(), 0);
    // The dropped points were never nodes of the model, so its node count is that from before the
    // drawing.
    EXPECT_EQ(t.c.model().nodelist.size(), nodes);
    EXPECT_FALSE(t.c.view().editpending);
}

TEST(PolygonEditing, TheRemanenceWindowOpensCentredAndClosesWithTheDialog)
{
    Chart t;
    const int g = t.body(100, 300, 20, 60);
    BodyDialog d(&t.c);
    d.setBody(&t.c, t.c.FindShape(g, 0), g, 0);
    d.LoadBody();
    // Shown without blocking, so no Answer is needed; the remanence window is placed relative to
    // this dialog's position.
    d.show();
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    QWidget *w = d.remanenceWindow();
    ASSERT_TRUE(w->isVisible());
    // Compares centres, allowing one pixel for odd widths halved to whole positions.
    EXPECT_NEAR(w->x() + w->width() / 2.0, d.x() + d.width() / 2.0, 1.0);
    d.intensityEdit()->setText(QStringLiteral("500"));
    d.inclinationEdit()->setText(QStringLiteral("60"));
    // Apply on the dialog also takes the fields of the open remanence window: 500 into slot 23 and
    // 60 into slot 21.
    d.Apply();
    EXPECT_EQ(PropToDouble(t.c.model().polymodel[std::size_t(g)][0].props[23]).value(), 500);
    EXPECT_EQ(PropToDouble(t.c.model().polymodel[std::size_t(g)][0].props[21]).value(), 60);
    d.close();
    EXPECT_FALSE(w->isVisible());
}

}  // namespace KESTRANE_UNITY_ID
