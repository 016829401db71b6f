// The mesh section's mouse on the offscreen platform: QTest presses, moves and releases reach the
// editor, and the model, the picture (probed at cell centres, off the selection dots) and the
// signals show the effect. Palette black -> white over 0..10, so a value's grey is known.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "charts/questions.h"
#include "charts/section2d/mesh_section.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

int greyOf(double v)
{
    const double k = roundHalfEven(1023 * std::clamp(v, 0.0, 10.0) / 10.0);
    return int(roundHalfEven(255 * k / 1023));
}

// A 4 x 3 mesh of 10 m cells holding the half-space value h, colour range 0..10, mouse zooming
// off so the mouse edits.
void setup(TTModelSection2d &c, double h)
{
    c.resize(600, 400);
    c.AllowZoom = false;
    c.palette.Colors = {0x000000, 0xFFFFFF};
    c.palette.Positions.clear();
    c.RebuildColorTable();
    c.SetMesh({0, 10, 20, 30, 40}, {0, 10, 20, 30}, {}, h);
    c.SetRange(1, 10, 0);
}

QPoint screen(const TTModelSection2d &c, double x, double z)
{
    return {int(std::floor(c.data().bottomAxis().valueToPixel(x) + 0.5)),
            int(std::floor(c.data().leftAxis().valueToPixel(z) + 0.5))};
}

QPoint cellCentre(const TTModelSection2d &c, int i, int j)
{
    return screen(c, 10.0 * i + 5, 10.0 * j + 5);
}

// The picture's colour at a cell centre, one row off the selection dots' rows.
QColor centreColour(const TTModelSection2d &c, int i, int j)
{
    const int x = c.XToPixel(10.0 * i + 5);
    int y = c.ZToPixel(10.0 * j + 5);
    if (y % 4 == 1)
        ++y;
    return c.picture().pixelColor(x, y);
}

void hover(TTModelSection2d &c, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(c.mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&c, &e);
}

struct ScriptedText : TextQuestions {
    std::deque<QString> answers;
    QStringList asked;
    QString inputText(const QString &caption, const QString &, const QString &value, bool *ok) override
    {
        asked << caption + "|" + value;
        *ok = !answers.empty();
        if (answers.empty())
            return value;
        const QString s = answers.front();
        answers.pop_front();
        return s;
    }
};

TEST(MeshSectionEditing, CtrlLeftDragMovesTheSelectionAndOneUndoTakesItBack)
{
    TTModelSection2d c;
    setup(c, 2);
    MeshModel &m = c.model();
    m.grids[0][1][1] = 8;
    m.selected[1][1] = true;
    m.SaveUndo();
    c.view().editmode = kModeRect;
    c.Redraw();
    ASSERT_EQ(centreColour(c, 1, 1).red(), greyOf(8));

    QTest::mousePress(&c, Qt::LeftButton, Qt::ControlModifier, cellCentre(c, 1, 1));
    EXPECT_EQ(c.view().editmode, kModeMove);
    QTest::mouseMove(&c, cellCentre(c, 2, 1));
    QTest::mouseMove(&c, cellCentre(c, 3, 2));
    // While dragged the block floats over the model; the half-space shows where it was.
    EXPECT_EQ(m.CellValue(3, 2), 8);
    EXPECT_EQ(centreColour(c, 1, 1), QColor(greyOf(2), greyOf(2), greyOf(2)));
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, cellCentre(c, 3, 2));

    EXPECT_EQ(c.view().editmode, kModeRect);
    ASSERT_EQ(m.grids.size(), 1u);
    EXPECT_EQ(m.grids[0][3][2], 8);
    EXPECT_EQ(m.grids[0][1][1], 2);
    EXPECT_EQ(centreColour(c, 3, 2).red(), greyOf(8));
    EXPECT_EQ(centreColour(c, 1, 1), QColor(greyOf(2), greyOf(2), greyOf(2)));

    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.grids[0][1][1], 8);
    EXPECT_EQ(m.grids[0][3][2], 2);
    EXPECT_TRUE(m.selected[1][1]);
    EXPECT_EQ(centreColour(c, 1, 1).red(), greyOf(8));
    EXPECT_EQ(centreColour(c, 3, 2), QColor(greyOf(2), greyOf(2), greyOf(2)));
}

TEST(MeshSectionEditing, AddModeClickOnAHorizontalLineInsertsAVerticalOne)
{
    TTModelSection2d c;
    setup(c, 0);
    MeshModel &m = c.model();
    for (int j = 0; j < 3; ++j)
        m.grids[0][1][std::size_t(j)] = 3 + j;
    c.view().editmode = kModeAddLine;
    c.Redraw();
    const QPoint click = screen(c, 17, 10); // on Z node 1, inside column 1
    const int lineX = c.XToPixel(c.PixelToX(click.x()));
    const QColor before = c.picture().pixelColor(lineX, c.ZToPixel(5));

    // Hovering there shows the north-south arrows of a horizontal line.
    hover(c, click);
    EXPECT_EQ(c.cursor().shape(), Qt::SizeVerCursor);

    QSignalSpy changed(&c, &TTModelSection2d::changingGrid);
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, click);
    ASSERT_EQ(m.xnodes.size(), 6u);
    EXPECT_EQ(m.xnodes[2], c.PixelToX(click.x())); // through the click point
    EXPECT_NEAR(m.xnodes[2], 17, 0.2);
    EXPECT_EQ(m.grids[0][1], m.grids[0][2]);
    EXPECT_EQ(m.grids[0][2], (arofdoubleM{3, 4, 5}));
    EXPECT_GE(changed.count(), 1);
    // The new line is drawn in the mesh colour where the column's colour was.
    const QColor after = c.picture().pixelColor(c.XToPixel(m.xnodes[2]), c.ZToPixel(5));
    EXPECT_NE(after, before);
    EXPECT_EQ(after, QColor(128, 128, 128));
}

TEST(MeshSectionEditing, RightClickInThePlotAsksForTheCellsMenu)
{
    TTModelSection2d c;
    setup(c, 1);
    c.view().cursorvalue = 7;
    QSignalSpy menu(&c, &TTModelSection2d::cellsMenuRequested);
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, cellCentre(c, 2, 1));
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].toInt(), 2);
    EXPECT_EQ(menu[0][1].toInt(), 1);
    EXPECT_EQ(menu[0][2].toPoint(), c.mapToGlobal(cellCentre(c, 2, 1)));
    EXPECT_EQ(c.model().grids[0][2][1], 1); // nothing written

    // A left click paints the cursor value; the cursor is the editing cross.
    hover(c, cellCentre(c, 0, 2));
    EXPECT_EQ(c.cursor().shape(), Qt::CrossCursor);
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, cellCentre(c, 0, 2));
    EXPECT_EQ(c.model().grids[0][0][2], 7);
    EXPECT_EQ(menu.count(), 1);

    // Below the plot a right click asks for the zone's menu.
    QSignalSpy zoneMenu(&c, &TTModelSection2d::zoneMenuRequested);
    const QRectF P = c.data().layout().plotRect;
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, QPoint(int(P.center().x()), int(P.bottom()) + 8));
    ASSERT_EQ(zoneMenu.count(), 1);
    EXPECT_EQ(zoneMenu[0][0].toInt(), kZoneBelow);
}

TEST(MeshSectionEditing, SetParameterGoesThroughTheQuestions)
{
    TTModelSection2d c;
    setup(c, 0);
    MeshModel &m = c.model();
    alayers ls(2);
    ls[0].boundary = {{0, 0}, {40, 0}};
    ls[1].boundary = {{0, 10}, {40, 10}};
    ls[0].params[0] = {1.5};
    ls[1].params[0] = {2.0};
    m.layers = ls;
    m.layered = true;
    c.layeredview.editMarks = true;
    c.SetSmoothMode(true);
    ScriptedText questions;
    questions.answers = {QStringLiteral("abc"), QStringLiteral("2.5")};
    c.setQuestions(&questions);

    // Layer 1's label stands midway between its top (10 m) and the mesh bottom (30 m).
    const QPoint label = screen(c, 20, 20);
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, label);
    EXPECT_EQ(m.layers[1].params[0][0], 2.0); // "abc" is not a number
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, label);
    EXPECT_EQ(m.layers[1].params[0][0], 2.5);
    EXPECT_EQ(questions.asked, (QStringList{"Set parameter|2", "Set parameter|2"}));
}

// A mouse event with the buttons and keys held, as the platform would send it (QTest's moves
// carry no keys).
void send(TTModelSection2d &c, QEvent::Type type, QPoint pos, Qt::MouseButton button,
          Qt::MouseButtons held, Qt::KeyboardModifiers keys)
{
    QMouseEvent e(type, QPointF(pos), QPointF(c.mapToGlobal(pos)), button, held, keys);
    QApplication::sendEvent(&c, &e);
}

// A press at `from`, moves through `path` and the release at its last point, all with `button`
// and `keys` held.
void drag(TTModelSection2d &c, Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint from,
          const std::vector<QPoint> &path)
{
    send(c, QEvent::MouseButtonPress, from, button, button, keys);
    QPoint last = from;
    for (const QPoint &p : path) {
        send(c, QEvent::MouseMove, p, Qt::NoButton, button, keys);
        last = p;
    }
    send(c, QEvent::MouseButtonRelease, last, button, Qt::NoButton, keys);
}

std::set<std::pair<int, int>> selectedCells(const MeshModel &m)
{
    std::set<std::pair<int, int>> s;
    for (int i = 0; i <= m.lastcol; ++i)
        for (int j = 0; j <= m.lastrow; ++j)
            if (m.selected[std::size_t(i)][std::size_t(j)])
                s.insert({i, j});
    return s;
}

// Every selection gesture of the cells menu's modes, pressed, dragged and released as Qt events.
TEST(MeshSectionEditing, SelectionGesturesThroughQtEvents)
{
    using Cells = std::set<std::pair<int, int>>;
    struct Case {
        const char *name;
        int mode;
        Qt::KeyboardModifiers keys;
        std::pair<int, int> from, to;
        Cells before, after;
    };
    const Case cases[] = {
        {"rectangle", kModeRect, Qt::NoModifier, {0, 0}, {2, 1}, {{3, 2}},
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        // With Shift the rectangle adds to what was selected.
        {"rectangle with Shift", kModeRect, Qt::ShiftModifier, {0, 0}, {1, 0}, {{3, 2}},
         {{0, 0}, {1, 0}, {3, 2}}},
        // The ellipse inscribed in the whole 4 x 3 mesh leaves its corner cells out.
        {"ellipse", kModeEllipse, Qt::NoModifier, {0, 0}, {3, 2}, {},
         {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}}},
        // A free-form drag down column 0 and across the bottom row: the cells along the outline.
        {"free form", kModeFreeSelect, Qt::NoModifier, {0, 0}, {2, 2}, {},
         {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}}},
    };
    for (const Case &k : cases) {
        TTModelSection2d c;
        setup(c, 0);
        MeshModel &m = c.model();
        for (const auto &[i, j] : k.before)
            m.selected[std::size_t(i)][std::size_t(j)] = true;
        c.view().editmode = k.mode;
        c.Redraw();
        std::vector<QPoint> path = {cellCentre(c, k.to.first, k.to.second)};
        if (k.mode == kModeFreeSelect) // down the first column, then along the last row
            path.insert(path.begin(), cellCentre(c, k.from.first, k.to.second));
        drag(c, Qt::LeftButton, k.keys, cellCentre(c, k.from.first, k.from.second), path);
        EXPECT_EQ(selectedCells(m), k.after) << k.name;
        EXPECT_EQ(c.view().editmode, k.mode) << k.name;
        EXPECT_FALSE(c.editor().busy) << k.name;
        // Selecting changes no value.
        for (int i = 0; i <= m.lastcol; ++i)
            for (int j = 0; j <= m.lastrow; ++j)
                EXPECT_EQ(m.grids[0][std::size_t(i)][std::size_t(j)], 0) << k.name;
    }
}

TEST(MeshSectionEditing, MagicWandClickSelectsTheConnectedBody)
{
    TTModelSection2d c;
    setup(c, 0);
    MeshModel &m = c.model();
    // A body of 5 in the left two columns' top rows, and one cell of 5 apart from it.
    for (auto [i, j] : {std::pair{0, 0}, {1, 0}, {0, 1}, {3, 2}})
        m.grids[0][std::size_t(i)][std::size_t(j)] = 5;
    m.grids[0][1][1] = 5.4; // 4 % of the range away: joins at the tolerance of 10
    c.view().editmode = kModeWand;
    c.Redraw();
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, cellCentre(c, 0, 0));
    EXPECT_EQ(selectedCells(m), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // A click elsewhere replaces the selection.
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, cellCentre(c, 3, 2));
    EXPECT_EQ(selectedCells(m), (std::set<std::pair<int, int>>{{3, 2}}));
}

TEST(MeshSectionEditing, CtrlRightDragCopiesTheSelection)
{
    TTModelSection2d c;
    setup(c, 2);
    MeshModel &m = c.model();
    m.grids[0][1][1] = 8;
    m.selected[1][1] = true;
    m.SaveUndo();
    c.Redraw();
    drag(c, Qt::RightButton, Qt::ControlModifier, cellCentre(c, 1, 1),
         {cellCentre(c, 2, 1), cellCentre(c, 2, 2)});
    EXPECT_EQ(c.view().editmode, kModeEdit);
    ASSERT_EQ(m.grids.size(), 1u);
    EXPECT_EQ(m.grids[0][1][1], 8); // the original stays
    EXPECT_EQ(m.grids[0][2][2], 8);
    EXPECT_EQ(selectedCells(m), (std::set<std::pair<int, int>>{{2, 2}}));
    EXPECT_EQ(centreColour(c, 1, 1).red(), greyOf(8));
    EXPECT_EQ(centreColour(c, 2, 2).red(), greyOf(8));
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.grids[0][2][2], 2);
    EXPECT_EQ(centreColour(c, 2, 2).red(), greyOf(2));
}

TEST(MeshSectionEditing, ShiftClicksRaiseAndLowerTheCell)
{
    TTModelSection2d c;
    setup(c, 1);
    MeshModel &m = c.model();
    QTest::mouseClick(&c, Qt::LeftButton, Qt::ShiftModifier, cellCentre(c, 1, 1));
    EXPECT_DOUBLE_EQ(m.grids[0][1][1], 1.21); // at the press and the move it makes at once
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, cellCentre(c, 2, 1));
    EXPECT_DOUBLE_EQ(m.grids[0][2][1], 0.81);
    // Each click is one undo step.
    ASSERT_TRUE(m.Undo());
    EXPECT_DOUBLE_EQ(m.grids[0][2][1], 1);
    EXPECT_DOUBLE_EQ(m.grids[0][1][1], 1.21);
}

TEST(MeshSectionEditing, NodeLinesAreDraggedAndRemovedWithTheMouse)
{
    TTModelSection2d c;
    setup(c, 0);
    MeshModel &m = c.model();
    m.SaveUndo();
    QSignalSpy grid(&c, &TTModelSection2d::changingGrid);

    // Mode 9: X node 2 dragged from 20 m to about 24 m; the picture follows.
    c.view().editmode = kModeResizeLine;
    c.Redraw();
    const QPoint onLine = screen(c, 20, 15);
    hover(c, onLine);
    EXPECT_EQ(c.cursor().shape(), Qt::SplitHCursor);
    drag(c, Qt::LeftButton, Qt::NoModifier, onLine, {screen(c, 22, 15), screen(c, 24, 15)});
    EXPECT_NEAR(m.xnodes[2], 24, 0.2);
    EXPECT_GE(grid.count(), 1);
    EXPECT_EQ(c.picture().pixelColor(c.XToPixel(m.xnodes[2]), c.ZToPixel(15)), QColor(128, 128, 128));
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.xnodes[2], 20);

    // Mode 8: a click on Z node 1 removes the line.
    c.view().editmode = kModeRemoveLine;
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, screen(c, 15, 10));
    EXPECT_EQ(m.znodes, (arofdoubleM{0, 20, 30}));
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.znodes, (arofdoubleM{0, 10, 20, 30}));
}

// The smooth section is edited too: after the click its picture is what a chart rendering the
// painted model from scratch shows.
TEST(MeshSectionEditing, ASmoothSectionShowsThePaintedCell)
{
    TTModelSection2d c;
    setup(c, 0);
    c.SetSmoothMode(true);
    const QImage before = c.picture();
    c.view().cursorvalue = 10;
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, cellCentre(c, 1, 1));
    ASSERT_EQ(c.model().grids[0][1][1], 10);

    TTModelSection2d fresh;
    setup(fresh, 0);
    fresh.model().grids[0][1][1] = 10;
    fresh.SetSmoothMode(true);
    EXPECT_NE(c.picture(), before);
    EXPECT_EQ(c.picture(), fresh.picture());
}

}  // namespace KESTRANE_UNITY_ID
