// The mesh section's menus, keys, readout and dialogs on the offscreen platform: right clicks by
// zone, every menu item's effect on the model and the chart, the value prompts, the model keys,
// the readout texts, and the model setup, cell setup and cells summarization windows (modal
// windows answered by a timer and always closed).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <deque>
#include <functional>

#include "charts/grad_palette_dialog.h"
#include "charts/min_max_dialog.h"
#include "charts/plot/panel_preview.h"
#include "charts/plot/style_editors.h"
#include "charts/questions.h"
#include "charts/section2d/cell_dialogs.h"
#include "charts/section2d/mesh_chart_host.h"
#include "charts/section2d/mesh_section.h"
#include "charts/section2d/mesh_settings_text.h"
#include "charts/section2d/model_setup_dialog.h"
#include "charts/section_texts.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Hands the next modal window of type D to `f` (which must close it); polls every 10 ms.
template<typename D> void whenModal(std::function<void(D &)> f)
{
    auto *t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, f] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!d)
            return;
        t->stop();
        t->deleteLater();
        f(*d);
    });
    t->start();
}

// An n x n mesh of 10 m cells holding h, colour range 0..10 on a grey palette.
void setup(TTModelSection2d &c, int n, double h = 1)
{
    c.resize(600, 400);
    c.AllowZoom = false;
    c.palette.Colors = {0x000000, 0xFFFFFF};
    c.palette.Positions.clear();
    c.RebuildColorTable();
    arofdoubleM x, z;
    for (int i = 0; i <= n; ++i) {
        x.push_back(10.0 * i);
        z.push_back(10.0 * i);
    }
    c.SetMesh(x, z, {}, h);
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

QPoint colourBar(const TTModelSection2d &c)
{
    const QRectF P = c.data().layout().plotRect;
    return {int(P.right()) + c.bargap + c.barwidth / 2, int(P.center().y())};
}

void hover(TTModelSection2d &c, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(c.mapToGlobal(pos)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &e);
}

struct ScriptedText : TextQuestions {
    std::deque<QString> answers;
    QStringList asked;
    QString inputText(const QString &caption, const QString &prompt, const QString &value,
                      bool *ok) override
    {
        asked << caption + "|" + prompt + "|" + value;
        *ok = !answers.empty();
        if (answers.empty())
            return value;
        const QString s = answers.front();
        answers.pop_front();
        return s;
    }
};

struct TestHost : MeshChartHost {
    int method = 0;
    bool polygon = false;
    double pmin = 0, pmax = 0;
    int marginsLeft = -1, marginsRight = -1;
    bool polygonRange(double &lo, double &hi) const override
    {
        if (!polygon)
            return false;
        lo = pmin;
        hi = pmax;
        return true;
    }
    int activeMethod() const override { return method; }
    void modelMarginsApplied(int left, int right) override
    {
        marginsLeft = left;
        marginsRight = right;
    }
};

QAction *item(QMenu *m, int i)
{
    return m->actions().at(i);
}

void fillAll(TTModelSection2d &c, double v)
{
    for (auto &col : c.model().grids[0])
        col.assign(col.size(), v);
}

TEST(MeshSectionMenus, ARightClickOnTheColourBarPopsItsMenuOnlyOverAMeshOfTwoByTwo)
{
    TTModelSection2d one;
    one.resize(600, 400);
    one.SetMesh({0, 10}, {0, 10, 20, 30}, {}, 1);
    QTest::mouseClick(&one, Qt::RightButton, Qt::NoModifier, colourBar(one));
    EXPECT_FALSE(one.colorbarmenu->isVisible());

    TTModelSection2d c;
    setup(c, 3);
    c.LanguageIndex = 1;
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, colourBar(c));
    EXPECT_EQ(c.zone(), kZoneColorBar);
    ASSERT_TRUE(c.colorbarmenu->isVisible());
    EXPECT_EQ(item(c.colorbarmenu, 0)->text(), QStringLiteral("Настройки"));
    EXPECT_EQ(item(c.colorbarmenu, 1)->text(), QStringLiteral("Пределы"));
    EXPECT_EQ(item(c.colorbarmenu, 4)->text(), QStringLiteral("Автоматически"));
    EXPECT_EQ(item(c.colorbarmenu, 6)->text(), QStringLiteral("Логарифмическая шкала"));
    EXPECT_FALSE(item(c.colorbarmenu, 2)->isVisible());
    EXPECT_FALSE(item(c.colorbarmenu, 8)->isVisible());
    EXPECT_TRUE(item(c.colorbarmenu, 9)->isVisible());
    EXPECT_FALSE(item(c.colorbarmenu, 11)->isVisible());
    c.colorbarmenu->hide();

    // Left of the plot the rows' menu, below it the columns', above it the common one.
    const QRectF P = c.data().layout().plotRect;
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier,
                      QPoint(int(P.left()) - 5, int(P.center().y())));
    EXPECT_TRUE(c.zmenu->isVisible());
    c.zmenu->hide();
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier,
                      QPoint(int(P.center().x()), int(P.bottom()) + 8));
    EXPECT_TRUE(c.xmenu->isVisible());
    c.xmenu->hide();
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier,
                      QPoint(int(P.center().x()), int(P.top()) - 2));
    ASSERT_TRUE(c.commonmenu->isVisible());
    EXPECT_TRUE(item(c.commonmenu, 0)->isChecked()); // the mesh is shown
    EXPECT_FALSE(item(c.commonmenu, 4)->isChecked()); // no mouse zooming
    EXPECT_EQ(item(c.commonmenu, 4)->text(), QStringLiteral("Режим лупы CTRL+A"));
    c.commonmenu->hide();

    // Over the cells the cells menu, with "Edit mode" checked.
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, cellCentre(c, 1, 1));
    ASSERT_TRUE(c.cellmenu->isVisible());
    EXPECT_TRUE(item(c.cellmenu, 2)->isChecked());
    EXPECT_EQ(item(c.cellmenu, 0)->text(), QStringLiteral("Настройки ячейки"));
    c.cellmenu->hide();

    // A passive chart has no node menus and no cells menu.
    c.model().passive = true;
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier,
                      QPoint(int(P.left()) - 5, int(P.center().y())));
    EXPECT_FALSE(c.zmenu->isVisible());
    EXPECT_FALSE(c.ShowCellMenu(1, 1, QPoint()));
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, colourBar(c));
    EXPECT_TRUE(c.colorbarmenu->isVisible());
    c.colorbarmenu->hide();
}

TEST(MeshSectionMenus, ThePlotHintFollowsOnlyTheMenusOwnHints)
{
    TTModelSection2d c;
    setup(c, 3);
    hover(c, cellCentre(c, 1, 1));
    EXPECT_EQ(c.toolTip(), QString());
    hover(c, colourBar(c));
    EXPECT_EQ(c.toolTip(), QStringLiteral("Use right-click for colorbar options"));
    hover(c, cellCentre(c, 1, 1));
    EXPECT_EQ(c.toolTip(), QStringLiteral("Use right-click for cells options"));
    const QRectF P = c.data().layout().plotRect;
    hover(c, QPoint(int(P.left()) - 5, int(P.center().y())));
    EXPECT_EQ(c.toolTip(), QStringLiteral("Use right-click for vertical mesh options"));
    c.setToolTip(QStringLiteral("something else"));
    hover(c, cellCentre(c, 1, 1));
    EXPECT_EQ(c.toolTip(), QStringLiteral("something else"));
}

TEST(MeshSectionMenus, CellsMenuItems)
{
    TTModelSection2d c;
    setup(c, 3, 2);
    MeshModel &m = c.model();
    hover(c, cellCentre(c, 1, 1));
    m.grids[0][1][1] = 7;
    c.DrawCursorCell(1, 1);
    m.fixedcells[0][0] = true;
    m.selected[2][2] = true;
    m.limits[0][1] = {1, 3};

    item(c.cellmenu, 1)->trigger(); // "Cell to cursor value"
    EXPECT_EQ(c.view().cursorvalue, 7);

    item(c.selectionmenu, 1)->trigger();
    EXPECT_EQ(c.view().editmode, kModeRect);
    item(c.selectionmenu, 3)->trigger();
    EXPECT_EQ(c.view().editmode, kModeWand);
    item(c.meshmenu, 2)->trigger();
    EXPECT_EQ(c.view().editmode, kModeResizeLine);
    EXPECT_EQ(c.readoutmode, QStringLiteral("Resize col/row"));
    item(c.cellmenu, 2)->trigger();
    EXPECT_EQ(c.view().editmode, kModeEdit);

    item(c.selectionmenu, 5)->trigger(); // "Remove selection"
    EXPECT_FALSE(m.selected[2][2]);

    m.SaveUndo();
    item(c.cellmenu, 8)->trigger(); // "Clear parameters": values only, undoable
    EXPECT_EQ(m.grids[0][1][1], 2);
    EXPECT_TRUE(m.fixedcells[0][0]);
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.grids[0][1][1], 7);
    m.grids[0][1][1] = 7;
    m.selected[2][2] = true;
    item(c.cellmenu, 7)->trigger(); // "Clear model": flags and limits too
    EXPECT_EQ(m.grids[0][1][1], 2);
    EXPECT_FALSE(m.fixedcells[0][0]);
    EXPECT_FALSE(m.selected[2][2]);
    EXPECT_EQ(m.limits[0][1].re, 0);
    EXPECT_EQ(m.limits[0][1].im, 0);
}

TEST(MeshSectionMenus, NodeMenus)
{
    TTModelSection2d c;
    setup(c, 4);
    ScriptedText q;
    c.setQuestions(&q);
    MeshModel &m = c.model();

    // "Set maximum" of the rows: a bottom not below the last-but-one node is asked again.
    q.answers = {QStringLiteral("30"), QStringLiteral("abc"), QStringLiteral("55")};
    item(c.zmenu, 0)->trigger();
    EXPECT_EQ(q.asked.size(), 3);
    EXPECT_EQ(q.asked[0], SectionText(62, 0) + "|" + SectionText(64, 0) + "30|40");
    EXPECT_EQ(m.znodes.back(), 55);
    EXPECT_EQ(m.zbottom, 55);
    // Cancel leaves it.
    q.asked.clear();
    item(c.zmenu, 0)->trigger();
    EXPECT_EQ(m.znodes.back(), 55);

    item(c.zmenu, 5)->trigger(); // "Thin mesh"
    EXPECT_EQ(m.znodes.size(), 9u);
    item(c.zmenu, 4)->trigger(); // "Thick mesh"
    EXPECT_LT(m.znodes.size(), 9u);
    item(c.zmenu, 2)->trigger(); // "Redivide": evenly between the ends
    const double step = m.znodes[1] - m.znodes[0];
    for (std::size_t j = 1; j < m.znodes.size(); ++j)
        EXPECT_NEAR(m.znodes[j] - m.znodes[j - 1], step, 1e-9);

    m.SetXNodes({0, 5, 30, 40});
    m.fixedx.assign(4, false);
    item(c.xmenu, 0)->trigger(); // "Redivide"
    EXPECT_NEAR(m.xnodes[1], 40.0 / 3, 1e-9);
    item(c.xmenu, 3)->trigger(); // "Thin mesh"
    EXPECT_EQ(m.xnodes.size(), 7u);
    item(c.xmenu, 2)->trigger(); // "Thick mesh"
    EXPECT_LT(m.xnodes.size(), 7u);
}

TEST(MeshSectionMenus, AutomaticRange)
{
    TTModelSection2d c;
    setup(c, 3);
    int changes = 0, told = 0;
    QObject::connect(&c, &TTModelSection2d::afterChangeCB, [&] { ++changes; });
    QObject::connect(&c, &TTModelSection2d::colorBarMenu, [&](int i) { told += i == 4; });
    struct Case {
        double value, lo, hi;
    } cases[] = {{2.5, 0.25, 25}, {0, -1, 1}, {-2.5, -25, -0.25}};
    for (const Case &k : cases) {
        fillAll(c, k.value);
        item(c.colorbarmenu, 4)->trigger();
        EXPECT_DOUBLE_EQ(c.view().minvalue, k.lo) << k.value;
        EXPECT_DOUBLE_EQ(c.view().maxvalue, k.hi) << k.value;
    }
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(told, 3);
    // An owner's call fires no colour-bar event.
    c.ColorBarMenuClick(4, true);
    EXPECT_EQ(told, 3);

    // 100 cells: the 3rd smallest and the 3rd largest.
    TTModelSection2d d;
    setup(d, 10);
    for (int n = 0; n < 100; ++n)
        d.model().grids[0][std::size_t(n / 10)][std::size_t(n % 10)] = (n * 37) % 100 + 1;
    item(d.colorbarmenu, 4)->trigger();
    EXPECT_EQ(d.view().minvalue, 3);
    EXPECT_EQ(d.view().maxvalue, 98);

    // With the polygon chart shown, its range.
    TestHost host;
    host.polygon = true;
    host.pmin = -0.3;
    host.pmax = 0.4;
    d.setHost(&host);
    item(d.colorbarmenu, 4)->trigger();
    EXPECT_EQ(d.view().minvalue, -0.3);
    EXPECT_EQ(d.view().maxvalue, 0.4);
}

TEST(MeshSectionMenus, SetRangeThroughTheRangeDialog)
{
    TTModelSection2d c;
    setup(c, 3);
    // A minimum above the maximum keeps the old range.
    whenModal<MinMaxDialog>([](MinMaxDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Colorbar range"));
        d.minEdit()->setText(QStringLiteral("3"));
        d.maxEdit()->setText(QStringLiteral("2"));
        d.accept();
    });
    item(c.colorbarmenu, 1)->trigger();
    EXPECT_EQ(c.view().minvalue, 0);
    EXPECT_EQ(c.view().maxvalue, 10);

    // 11 lies beyond the gravity bounds (-10..10): refused in the dialog, which stays open.
    whenModal<MinMaxDialog>([](MinMaxDialog &d) {
        d.maxEdit()->setText(QStringLiteral("11"));
        d.accept();
        EXPECT_TRUE(d.isVisible());
        d.maxEdit()->setText(QStringLiteral("8"));
        d.minEdit()->setText(QStringLiteral("-2"));
        d.accept();
        EXPECT_FALSE(d.isVisible());
    });
    item(c.colorbarmenu, 1)->trigger();
    EXPECT_EQ(c.view().minvalue, -2);
    EXPECT_EQ(c.view().maxvalue, 8);
}

TEST(MeshSectionMenus, ColourBarTogglesAndPrompts)
{
    TTModelSection2d c;
    setup(c, 3);
    ScriptedText q;
    c.setQuestions(&q);

    // The program's limits are never above 0: linear <-> pseudo-logarithmic.
    item(c.colorbarmenu, 6)->trigger();
    EXPECT_EQ(c.view().scaletype, 2);
    item(c.colorbarmenu, 6)->trigger();
    EXPECT_EQ(c.view().scaletype, 0);

    item(c.colorbarmenu, 10)->trigger();
    EXPECT_TRUE(c.histcolors);
    item(c.colorbarmenu, 10)->trigger();
    EXPECT_FALSE(c.histcolors);
    EXPECT_EQ(c.palette.ColorTable.size(), std::size_t(c.colorcount + 1));

    item(c.colorbarmenu, 11)->trigger();
    EXPECT_TRUE(c.smoothmode);
    item(c.colorbarmenu, 11)->trigger();
    EXPECT_FALSE(c.smoothmode);

    // "Set cursor value": asked again until the value lies in the colour range.
    q.answers = {QStringLiteral("abc"), QStringLiteral("10"), QStringLiteral("4.5")};
    item(c.colorbarmenu, 9)->trigger();
    EXPECT_EQ(q.asked.size(), 3);
    EXPECT_EQ(c.view().cursorvalue, 4.5);

    // "Set half-space value" within the gravity bounds; undoable.
    q.asked.clear();
    q.answers = {QStringLiteral("12"), QStringLiteral("3")};
    item(c.colorbarmenu, 8)->trigger();
    EXPECT_EQ(q.asked.size(), 2);
    EXPECT_EQ(c.model().halfspace, 3);
    EXPECT_EQ(c.model().grids[0][0][0], 3);

    // "Set maximum": above the minimum.
    q.answers = {QStringLiteral("-1"), QStringLiteral("6")};
    item(c.colorbarmenu, 2)->trigger();
    EXPECT_EQ(c.view().maxvalue, 6);
}

TEST(MeshSectionMenus, CommonMenuToggles)
{
    TTModelSection2d c;
    setup(c, 3);
    item(c.commonmenu, 0)->trigger();
    EXPECT_FALSE(c.showmesh);
    item(c.commonmenu, 1)->trigger();
    EXPECT_TRUE(c.showborders);
    item(c.commonmenu, 3)->trigger();
    EXPECT_FALSE(c.showcolorbar);
    item(c.commonmenu, 4)->trigger();
    EXPECT_TRUE(c.AllowZoom);
    EXPECT_TRUE(c.AllowPanning);
    item(c.commonmenu, 4)->trigger();
    EXPECT_FALSE(c.AllowZoom);
    EXPECT_FALSE(c.AllowPanning);

    bool previewed = false;
    whenModal<plot::ChartPreview>([&](plot::ChartPreview &p) {
        previewed = true;
        p.reject();
    });
    item(c.commonmenu, 5)->trigger();
    EXPECT_TRUE(previewed);
}

TEST(MeshSectionMenus, ModelKeys)
{
    TTModelSection2d c;
    setup(c, 3, 1);
    MeshModel &m = c.model();
    hover(c, cellCentre(c, 1, 1));
    ASSERT_EQ(c.view().cursorcol, 1);
    c.view().cursorvalue = 6;

    // Delete on an unselected cursor cell: the half-space value; the cursor value stays.
    m.grids[0][1][1] = 4;
    EXPECT_TRUE(c.ChartKeyDown(Qt::Key_Delete));
    EXPECT_EQ(m.grids[0][1][1], 1);
    EXPECT_EQ(c.view().cursorvalue, 6);

    // Insert on a selected cursor cell: every selected cell.
    m.selected[1][1] = m.selected[0][2] = true;
    c.ChartKeyDown(Qt::Key_Insert);
    EXPECT_EQ(m.grids[0][1][1], 6);
    EXPECT_EQ(m.grids[0][0][2], 6);
    EXPECT_EQ(m.grids[0][2][2], 1);

    c.ChartKeyDown(Qt::Key_F);
    EXPECT_TRUE(m.fixedcells[1][1]);
    c.ChartKeyDown(Qt::Key_F);
    EXPECT_FALSE(m.fixedcells[1][1]);

    c.ChartKeyDown(Qt::Key_V);
    EXPECT_FALSE(m.selected[0][2]);
    c.ChartKeyDown(Qt::Key_S);
    EXPECT_TRUE(m.selected[1][1]);

    c.ChartKeyDown(Qt::Key_Right);
    EXPECT_EQ(c.view().cursorcol, 2);
    c.ChartKeyDown(Qt::Key_Right); // already in the last column
    EXPECT_EQ(c.view().cursorcol, 2);
    c.ChartKeyDown(Qt::Key_Down);
    EXPECT_EQ(c.view().cursorrow, 2);
    c.ChartKeyDown(Qt::Key_Left);
    EXPECT_EQ(c.view().cursorcol, 1);

    // X: the magic wand from the cursor cell, added to the selection.
    m.selected[0][0] = true;
    c.ChartKeyDown(Qt::Key_X);
    EXPECT_TRUE(m.selected[0][0]);
    EXPECT_TRUE(m.selected[2][2]);

    // Z: the cell's value becomes the cursor value.
    m.grids[0][1][2] = 3.5;
    c.ChartKeyDown(Qt::Key_Z);
    EXPECT_EQ(c.view().cursorvalue, 3.5);

    // Up and Down over the colour bar scale the cursor value, within the colour range.
    hover(c, colourBar(c));
    c.view().cursorvalue = 9.5;
    c.ChartKeyDown(Qt::Key_Up);
    EXPECT_EQ(c.view().cursorvalue, 10);
    c.ChartKeyDown(Qt::Key_Down);
    EXPECT_NEAR(c.view().cursorvalue, 10 / 1.1, 1e-12);

    // A passive chart takes no keys.
    m.passive = true;
    EXPECT_FALSE(c.ChartKeyDown(Qt::Key_F));
}

TEST(MeshSectionMenus, ReadoutTexts)
{
    TTModelSection2d c;
    setup(c, 3, 2.5);
    c.leftAxis().DisplayFactor = -1;
    TestHost host;
    c.setHost(&host);
    MeshModel &m = c.model();
    m.fixedcells[1][2] = true;
    m.limits[1][2] = {1, 3};
    hover(c, cellCentre(c, 1, 2));
    const QStringList parts = c.readoutpos.split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 4) << c.readoutpos.toStdString();
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("X:")));
    EXPECT_NEAR(parts[0].mid(2).toDouble(), 15, 1.0);
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("Z:")));
    EXPECT_NEAR(parts[1].mid(2).toDouble(), -25, 1.0); // through the display factor
    EXPECT_EQ(parts[2], QStringLiteral("cellX:2"));
    EXPECT_EQ(parts[3], QStringLiteral("cellZ:3"));
    EXPECT_EQ(c.readoutvalue, QStringLiteral("2.50 g/cm^3, fix (1, 3)"));
    EXPECT_EQ(c.readoutmode, QStringLiteral("Editing"));

    host.method = 1;
    m.fixedcells[1][2] = false;
    m.limits[1][2] = {0, 0};
    hover(c, cellCentre(c, 1, 2));
    EXPECT_EQ(c.readoutvalue, QStringLiteral("2.50 SGS 10^(-4)"));
}

TEST(MeshSectionMenus, TheReadoutIsOfTheCellUnderTheMouseAndNoneOffTheCells)
{
    TTModelSection2d c;
    setup(c, 3);
    TestHost host;
    c.setHost(&host);
    MeshModel &m = c.model();
    // Every cell holds its own value, so a value names its cell: column i, row j -> 2 + i + 3j.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.grids[0][std::size_t(i)][std::size_t(j)] = 2 + i + 3 * j;
    const QRectF P = c.data().layout().plotRect;
    const struct {
        const char *where;
        QPoint at;
        int column, row; // -1: no cell there
    } cases[] = {
        {"the last column", cellCentre(c, 2, 1), 2, 1},
        {"the colour bar", colourBar(c), -1, -1},
        {"a cell again", cellCentre(c, 0, 2), 0, 2},
        {"the left axis", QPoint(int(P.left()) - 10, int(P.center().y())), -1, -1},
        {"the first row", cellCentre(c, 1, 0), 1, 0},
        {"the bottom axis", QPoint(int(P.center().x()), int(P.bottom()) + 10), -1, -1},
        {"above the plot", QPoint(int(P.center().x()), int(P.top()) - 3), -1, -1},
    };
    for (const auto &k : cases) {
        hover(c, k.at);
        if (k.column < 0) {
            EXPECT_TRUE(c.readoutpos.isEmpty()) << k.where << ": " << c.readoutpos.toStdString();
            EXPECT_TRUE(c.readoutvalue.isEmpty()) << k.where << ": " << c.readoutvalue.toStdString();
            EXPECT_TRUE(c.readoutmode.isEmpty()) << k.where << ": " << c.readoutmode.toStdString();
            continue;
        }
        // The position lies in the cell the readout names, and the value is that cell's.
        const QStringList parts = c.readoutpos.split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 4) << k.where << ": " << c.readoutpos.toStdString();
        const double x = parts[0].mid(2).toDouble(), z = parts[1].mid(2).toDouble();
        EXPECT_GE(x, 10.0 * k.column) << k.where;
        EXPECT_LE(x, 10.0 * k.column + 10) << k.where;
        EXPECT_GE(z, 10.0 * k.row) << k.where;
        EXPECT_LE(z, 10.0 * k.row + 10) << k.where;
        EXPECT_EQ(parts[2], QStringLiteral("cellX:%1").arg(k.column + 1)) << k.where;
        EXPECT_EQ(parts[3], QStringLiteral("cellZ:%1").arg(k.row + 1)) << k.where;
        EXPECT_EQ(c.readoutvalue,
                  QStringLiteral("%1 g/cm^3").arg(2 + k.column + 3 * k.row)) << k.where;
        EXPECT_EQ(c.readoutmode, QStringLiteral("Editing")) << k.where;
    }
    // The cursor cell stays where the mouse left the cells, for the keys.
    EXPECT_EQ(c.view().cursorcol, 1);
    EXPECT_EQ(c.view().cursorrow, 0);
}

TEST(MeshSectionMenus, MirroredCursorCellOnAPassiveChart)
{
    TTModelSection2d c;
    setup(c, 3);
    c.showmesh = false;
    c.Redraw();
    const QImage before = c.picture();
    c.ShowCursorCell(20, 20, 10, 10, 20, 10); // not passive: nothing
    EXPECT_EQ(c.picture(), before);
    c.model().passive = true;
    c.ShowCursorCell(20, 20, 10, 10, 20, 10);
    const int x = c.XToPixel(10), y = c.ZToPixel(15);
    EXPECT_EQ(c.picture().pixelColor(x, y), QColor(Qt::black));
    // The next call puts the old pixels back.
    c.ShowCursorCell(30, 30, 20, 20, 30, 20);
    EXPECT_EQ(c.picture().pixelColor(x, y), before.pixelColor(x, y));
}

TEST(MeshSectionMenus, ModelSetupDialog)
{
    TTModelSection2d c;
    setup(c, 3);
    TestHost host;
    c.setHost(&host);
    c.selectinverted = false;
    c.selectcolor = plot::kColorRed;

    // "Inverted" and a left margin of 40, applied; the contour section takes the margins.
    whenModal<ModelSetupDialog>([](ModelSetupDialog &d) {
        EXPECT_EQ(d.selectColor->color(), plot::kColorRed);
        QTest::mouseClick(d.invertedButton, Qt::LeftButton);
        d.leftEdit->setValue(40);
        d.contrastEdit->setValue(500); // confined to 200
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible()); // "Apply" keeps the dialog open
        QTest::mouseClick(d.cancelButton, Qt::LeftButton);
    });
    item(c.colorbarmenu, 0)->trigger();
    EXPECT_TRUE(c.selectinverted);
    EXPECT_EQ(c.selectcolor, plot::kColorWhite);
    EXPECT_EQ(c.data().MarginLeft, 40);
    EXPECT_EQ(c.contrastpct, 200);
    EXPECT_EQ(host.marginsLeft, 40);
    EXPECT_EQ(host.marginsRight, c.data().MarginRight);

    // Loading again shows "Inverted" (white); "Default" applies the handed-over text at once.
    TTModelSection2d fresh;
    c.palettetext = MeshSettingsToStr(fresh);
    c.histcolors = true;
    whenModal<ModelSetupDialog>([&c](ModelSetupDialog &d) {
        EXPECT_EQ(d.selectColor->color(), plot::kColorWhite);
        QTest::mouseClick(d.defaultButton, Qt::LeftButton);
        EXPECT_EQ(c.data().MarginLeft, 35);
        EXPECT_EQ(d.leftEdit->value(), 35);
        d.reject();
    });
    item(c.commonmenu, 2)->trigger();
    EXPECT_FALSE(c.histcolors);
}

TEST(MeshSectionMenus, PaletteHistogramOfTheSetup)
{
    TTModelSection2d c;
    setup(c, 3);
    fillAll(c, 5);
    c.model().grids[0][0][0] = 0;
    c.model().grids[0][2][2] = 10;
    ModelSetupDialog &s = c.setupDialog();
    s.LoadFromChart(c);
    bool shown = false;
    whenModal<GradPaletteDialog>([&](GradPaletteDialog &g) {
        shown = true;
        EXPECT_EQ(g.Palette, &c.palette);
        EXPECT_EQ(g.PaletteHistogram.size(), 50u);
        g.reject();
    });
    QTest::mouseClick(s.paletteButton, Qt::LeftButton);
    ASSERT_TRUE(shown);
    const arofintM &h = s.lastHistogram();
    EXPECT_EQ(h[0], 1);
    EXPECT_EQ(h[25], 7);
    EXPECT_EQ(h[49], 1);
}

TEST(MeshSectionMenus, CellSetupDialog)
{
    TTModelSection2d c;
    setup(c, 3, 2.5);
    MeshModel &m = c.model();
    hover(c, cellCentre(c, 1, 1));

    // "Apply" without changes keeps the value and no limits.
    whenModal<CellSetupDialog>([](CellSetupDialog &d) {
        EXPECT_EQ(d.valueEdit->text(), QStringLiteral("2.50"));
        EXPECT_EQ(d.minEdit->text(), QStringLiteral("*"));
        EXPECT_EQ(d.maxEdit->text(), QStringLiteral("*"));
        EXPECT_FALSE(d.valueSelected->isEnabled());
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
    });
    hover(c, cellCentre(c, 1, 1)); // a redraw put the cursor back on the first cell
    item(c.cellmenu, 0)->trigger();
    EXPECT_EQ(m.grids[0][1][1], 2.5);
    EXPECT_EQ(m.limits[1][1].re, 0);
    EXPECT_EQ(m.limits[1][1].im, 0);

    // A minimum above the maximum: fixed flag and value, not the limits.
    whenModal<CellSetupDialog>([](CellSetupDialog &d) {
        d.valueEdit->setText(QStringLiteral("4"));
        d.fixedBox->setChecked(true);
        d.minEdit->setText(QStringLiteral("5"));
        d.maxEdit->setText(QStringLiteral("1"));
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
    });
    hover(c, cellCentre(c, 1, 1)); // a redraw put the cursor back on the first cell
    item(c.cellmenu, 0)->trigger();
    EXPECT_EQ(m.grids[0][1][1], 4);
    EXPECT_TRUE(m.fixedcells[1][1]);
    EXPECT_EQ(m.limits[1][1].re, 0);
    EXPECT_EQ(m.limits[1][1].im, 0);
    // Each dialog's change is an undo step.
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.grids[0][1][1], 2.5);
    ASSERT_TRUE(m.Redo());

    // Text that is no number is refused: nothing written, the dialog stays until Cancel.
    whenModal<CellSetupDialog>([](CellSetupDialog &d) {
        d.valueEdit->setText(QStringLiteral("abc"));
        d.fixedBox->setChecked(false);
        d.minEdit->setText(QStringLiteral("1"));
        d.maxEdit->setText(QStringLiteral("9"));
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.valueEdit->styleSheet().isEmpty());
        QTest::mouseClick(d.cancelButton, Qt::LeftButton);
    });
    hover(c, cellCentre(c, 1, 1));
    item(c.cellmenu, 0)->trigger();
    EXPECT_EQ(m.grids[0][1][1], 4);
    EXPECT_TRUE(m.fixedcells[1][1]);
    EXPECT_EQ(m.limits[1][1].re, 0);

    // A selection with "Value" ticked: every selected cell whose text differs.
    m.selected[0][0] = m.selected[1][1] = m.selected[2][0] = true;
    m.grids[0][2][0] = 7;
    CellSetupDialog &d = c.cellDialog();
    d.Section = &c;
    d.CellColumn = 1;
    d.CellRow = 1;
    d.LoadCell();
    EXPECT_TRUE(d.valueSelected->isChecked());
    d.valueEdit->setText(QStringLiteral("7"));
    d.fixedSelected->setChecked(false);
    d.minEdit->setText(QStringLiteral("0.5"));
    d.maxEdit->setText(QStringLiteral("8"));
    ASSERT_TRUE(d.ApplySettings());
    EXPECT_EQ(m.grids[0][0][0], 7);
    EXPECT_EQ(m.grids[0][1][1], 7);
    EXPECT_EQ(m.grids[0][2][0], 7);
    EXPECT_EQ(m.grids[0][0][1], 2.5);
    EXPECT_TRUE(m.fixedcells[1][1]); // its box was not ticked
    EXPECT_EQ(m.limits[0][0].re, 0.5);
    EXPECT_EQ(m.limits[2][0].im, 8);
}

TEST(MeshSectionMenus, CellsSummarizationDialog)
{
    TTModelSection2d c;
    setup(c, 4, 2);
    CellsSummarizationDialog f;
    EXPECT_EQ(f.layerEdit->value(), 20);
    EXPECT_EQ(f.factorEdit->value(), 20);
    // All equal: nothing to summarize, the preview shows the model unchanged.
    f.SetSection(c);
    EXPECT_EQ(f.preview->model().grids[0], c.model().grids[0]);
    EXPECT_EQ(f.operation->currentIndex(), 1);
    EXPECT_EQ(f.layerEdit->value(), 4);

    // A spike in the top row: "Smooth" spreads it over the rows above the end layer.
    c.model().grids[0][2][0] = 9;
    f.SetSection(c);
    EXPECT_LT(f.preview->model().grids[0][2][0], 9);
    EXPECT_GT(f.preview->model().grids[0][1][0], 2);
    EXPECT_EQ(c.model().grids[0][2][0], 9); // the source keeps its values until applied

    // "Blocks" resets the layer to 0; "Smooth" back to the number of rows.
    f.operation->setCurrentIndex(0);
    EXPECT_EQ(f.layerEdit->value(), 0);
    EXPECT_EQ(f.factorLabel->text(), QStringLiteral("Contrast factor%"));
    f.operation->setCurrentIndex(1);
    EXPECT_EQ(f.layerEdit->value(), 4);
    EXPECT_EQ(f.layerLabel->text(), QStringLiteral("End layer"));

    QTest::mouseClick(f.applyButton, Qt::LeftButton);
    EXPECT_EQ(c.model().grids[0], f.preview->model().grids[0]);
    // The preview's menus do nothing.
    EXPECT_FALSE(f.preview->ShowZoneMenu(QPoint()));
}

TEST(MeshSectionMenus, SetupFontEditsTheColourBarFont)
{
    TTModelSection2d c;
    setup(c, 3);
    ModelSetupDialog &s = c.setupDialog();
    s.LoadFromChart(c);
    const int size = c.colorbarfont.size;
    whenModal<plot::FontEditor>([size](plot::FontEditor &e) {
        QSpinBox *spin = e.findChild<QSpinBox *>();
        ASSERT_NE(spin, nullptr);
        spin->setValue(size + 3);
        e.accept();
    });
    QTest::mouseClick(s.fontButton, Qt::LeftButton);
    EXPECT_EQ(c.colorbarfont.size, size + 3);
}

}  // namespace KESTRANE_UNITY_ID
