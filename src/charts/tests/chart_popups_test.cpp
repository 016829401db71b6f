// The chart's settings click and its menus, the rubber line, the axis hint, the zoom guard, the
// editors the menus open and the pictures of a chart's area; on the offscreen platform with
// events sent to charts that are never shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "charts/contour/pseudo_section.h"
#include "charts/plot/axis_editor.h"
#include "charts/plot/chart.h"
#include "charts/plot/series_editor.h"
#include "charts/plot/style_editors.h"
#include "charts/settings_text.h"
#include "file_dialog_typing.h"

using namespace kestrane;
using namespace kestrane::plot;

namespace KESTRANE_UNITY_ID {

// Closes every modal dialog that opens while it lives and remembers the object names; a
// handler may act on a dialog first (fill in a file dialog) and accept it.
class ModalWatcher {
public:
    // Polls from a timer because a modal dialog blocks its caller in a nested event loop, where
    // timers still fire. A test therefore creates the watcher before the call that opens the
    // dialog; afterwards that call returns by itself. The handler's result decides what follows:
    // true means it has dealt with the widget, false leaves the closing to the watcher.
    explicit ModalWatcher(std::function<bool(QWidget *)> handler = {}) : m_handler(std::move(handler))
    {
        m_timer.setInterval(5);
        // The lambda captures this, and the connection ends with m_timer, a member, so it can't
        // outlive the watcher. QTimer also makes the class non-copyable, which keeps the captured
        // pointer valid.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            // The name is noted on each tick that finds a modal widget, before the handler runs. A
            // dialog that a handler returning true leaves open is listed again 5 ms later, so
            // tests comparing the whole list also check that it closed at the first tick.
            seen << w->objectName();
            if (m_handler && m_handler(w))
                return;
            // reject() ends QDialog::exec() with a Rejected result, so the code that opened the
            // dialog sees a cancel. Other modal widgets have no such result and are closed.
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        });
        m_timer.start();
    }
    QStringList seen;

private:
    QTimer m_timer;
    std::function<bool(QWidget *)> m_handler;
};

// Axes without labels, 20 pixels per unit from -1 up: whole pixels fall on exact values.
void exactAxes(Chart &c)
{
    // Call this after resize(), because the ranges are derived from the axes' length in pixels.
    // The first relayout, with the labels already off, supplies the positions read below; the last
    // one applies the new ranges. An axis 300 pixels long gets 300 / 20 = 15 units, so it runs
    // from -1 to 14, and the value 3 lies 80 pixels from its start.
    for (Axis *a : {&c.bottomAxis(), &c.leftAxis()}) {
        a->Labels = false;
        a->gridPen.visible = false;
    }
    c.relayout();
    const Axis &b = c.bottomAxis();
    const Axis &l = c.leftAxis();
    c.bottomAxis().setMinMax(-1, -1 + (b.IEndPos() - b.IStartPos()) / 20.0);
    c.leftAxis().setMinMax(-1, -1 + (l.IEndPos() - l.IStartPos()) / 20.0);
    c.relayout();
}

// Uses the axes' present ranges and layout, so a point has to be computed again after a relayout
// or a zoom.
QPoint pixelOf(const Chart &c, double x, double y)
{
    const ChartData &d = c.data();
    return {d.bottomAxis().calcPosValue(x), d.leftAxis().calcPosValue(y)};
}

// Takes the centre of the band the last layout reserved for the left axis, so the chart must have
// been laid out first.
QPoint leftAxisPoint(const Chart &c)
{
    return c.data().layout().axisBands[std::size_t(AxisSide::Left)].center().toPoint();
}

// The event is built by hand because a drag needs the held button and the modifiers in the move
// itself, and QTest::mouseMove takes neither as an argument. sendEvent() delivers synchronously,
// so the effects can be checked on the next line.
void sendMove(QWidget *w, const QPoint &pos, Qt::MouseButtons buttons = {},
              Qt::KeyboardModifiers mods = {})
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton,
                  buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Keeps the order of the actions, which the tests rely on when they trigger an entry by its index:
// 0 is "Options" and 1 is "Default" in both the axis and the series menu.
QStringList captions(const QMenu *m)
{
    QStringList out;
    for (const QAction *a : m->actions())
        out << a->text();
    return out;
}

// Does not lay the chart out again; a test whose axes follow the data or which needs the legend
// calls relayout() afterwards. The visible pointers give each point some pixels of its own, even
// in a series of one point that has no line to draw.
LineSeries *addLine(Chart &c, std::initializer_list<std::pair<double, double>> points)
{
    auto *s = c.data().addSeries<LineSeries>();
    s->pointer.visible = true;
    for (const auto &[x, y] : points)
        s->addXY(x, y);
    return s;
}

// --- the settings click ------------------------------------------------------------------------

TEST(SettingsClick, OnlyShiftRightWithoutCtrlOrAltOpensTheAxisMenu)
{
    struct Case {
        Qt::KeyboardModifiers mods;
        bool menu;
    };
    const Case cases[] = {
        {Qt::ShiftModifier, true},
        {Qt::ShiftModifier | Qt::ControlModifier, false},
        {Qt::ShiftModifier | Qt::AltModifier, false},
        {Qt::NoModifier, false},
    };
    // A new chart for each case keeps the menu and the SettingsClick flag of one case from showing
    // up in the next.
    for (const Case &k : cases) {
        Chart c;
        c.resize(400, 300);
        exactAxes(c);
        QTest::mousePress(&c, Qt::RightButton, k.mods, leftAxisPoint(c));
        QTest::mouseRelease(&c, Qt::RightButton, k.mods, leftAxisPoint(c));
        EXPECT_EQ(c.popupMenu() != nullptr, k.menu) << int(k.mods);
        EXPECT_EQ(c.SettingsClick, k.menu);
        if (k.menu) {
            EXPECT_EQ(c.ClickedAxis, &c.leftAxis());
            EXPECT_EQ(c.popupMenu()->objectName(), "axisMenu");
            EXPECT_EQ(captions(c.popupMenu()), QStringList({"Options", "Default", "Fix range"}));
        }
    }
}

TEST(SettingsClick, OnTheLegendItDoesNothing)
{
    Chart c;
    c.resize(400, 300);
    auto *s = addLine(c, {{0, 1}, {1, 2}});
    s->title = QStringLiteral("curve");
    // The legend entry exists only as a result of the layout, so this has to come after the title
    // is set and before legendItems is read.
    c.relayout();
    ASSERT_EQ(c.data().layout().legendItems.size(), 1u);
    const QPoint item = c.data().layout().legendItems[0].rect.center().toPoint();
    // Records a dialog if one opens by mistake, and closes it so that the test can't hang in its
    // event loop.
    ModalWatcher watcher;
    QSignalSpy legend(&c, &Chart::legendClicked);
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, item);
    EXPECT_EQ(c.popupMenu(), nullptr);
    EXPECT_TRUE(watcher.seen.isEmpty());
    EXPECT_EQ(legend.count(), 0);
    // The series is still shown, so the click was not taken as a switch of the legend entry
    // either.
    EXPECT_TRUE(s->active);

    // A plain right click on the item opens the series editor.
    QTest::mouseClick(&c, Qt::RightButton, {}, item);
    EXPECT_EQ(watcher.seen, QStringList({"SeriesEditor"}));
}

TEST(SettingsClick, ShiftLeftOnTheLegendSwitchesEverySeries)
{
    Chart c;
    c.resize(400, 300);
    c.data().legend.checkBoxes = true;
    auto *a = addLine(c, {{0, 1}, {1, 2}});
    auto *b = addLine(c, {{0, 2}, {1, 3}});
    a->title = QStringLiteral("a");
    b->title = QStringLiteral("b");
    // One series starts hidden so that inverting can be told from hiding all: a goes from shown to
    // hidden while b goes from hidden to shown, although the click hits only the first entry.
    b->active = false;
    c.relayout();
    const QPoint item = c.data().layout().legendItems[0].rect.center().toPoint();
    QTest::mouseClick(&c, Qt::LeftButton, Qt::ShiftModifier, item);
    EXPECT_FALSE(a->active);
    EXPECT_TRUE(b->active);
}

TEST(AxisMenu, FixRangeAndDefaultAct)
{
    Chart c;
    c.resize(400, 300);
    addLine(c, {{0, 0}, {10, 5}});
    c.relayout();
    // Must run before any edit, since it stores the texts that "Default" goes back to.
    StoreAxesDefaults(c.data());
    Axis &left = c.leftAxis();
    ASSERT_TRUE(left.Automatic);
    QSignalSpy done(&c, &Chart::axisMenuDone);

    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, leftAxisPoint(c));
    ASSERT_NE(c.popupMenu(), nullptr);
    // The range is read before the action runs. Fixing it should turn Automatic off and leave both
    // limits as the automatic scaling had set them.
    const double minimum = left.Minimum;
    const double maximum = left.Maximum;
    c.popupMenu()->actions()[2]->trigger(); // "Fix range"
    EXPECT_FALSE(left.Automatic);
    EXPECT_EQ(left.Minimum, minimum);
    EXPECT_EQ(left.Maximum, maximum);
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done[0][0].value<Axis *>(), &left);

    // An edit, then "Default": the axis text is the stored one again.
    left.Inverted = true;
    left.gridPen.color = kColorRed;
    left.TickLength = 9;
    // Makes sure the edits show in the axis text; otherwise the comparison after "Default" would
    // hold even if the action did nothing.
    ASSERT_NE(AxisToStr(left), left.DefaultText);
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, leftAxisPoint(c));
    ASSERT_NE(c.popupMenu(), nullptr);
    c.popupMenu()->actions()[1]->trigger();
    EXPECT_EQ(AxisToStr(left), left.DefaultText);
    EXPECT_FALSE(left.Inverted);
    EXPECT_EQ(done.count(), 2);
}

TEST(AxisMenu, OptionsOpensTheAxisEditorOfThatAxis)
{
    Chart c;
    c.resize(400, 300);
    exactAxes(c);
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, leftAxisPoint(c));
    ASSERT_NE(c.popupMenu(), nullptr);
    QString caption;
    // Returning false after reading the title lets the watcher reject the editor. Without that,
    // the trigger() below would not return.
    ModalWatcher watcher([&](QWidget *w) {
        caption = w->windowTitle();
        return false;
    });
    QSignalSpy done(&c, &Chart::axisMenuDone);
    c.popupMenu()->actions()[0]->trigger();
    EXPECT_EQ(watcher.seen, QStringList({"AxisEditor"}));
    EXPECT_EQ(caption, "Left axis edit");
    // The signal comes once even though the editor was cancelled, so a receiver can't take it as
    // proof of a change.
    EXPECT_EQ(done.count(), 1);

    // An axis of another chart gets no editor.
    Chart other;
    // The axis does not belong to the chart data passed in, so the call returns without a dialog
    // and the count stays at the one editor seen before.
    EditChartAxis(c.data(), other.leftAxis(), &c);
    EXPECT_EQ(watcher.seen.size(), 1);
}

TEST(SettingsClick, MenusReadRussianByTheLanguageIndex)
{
    Chart c;
    c.resize(400, 300);
    c.LanguageIndex = 1;
    auto *s = addLine(c, {{0, 0}, {5, 5}, {10, 10}});
    c.relayout();
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, leftAxisPoint(c));
    ASSERT_NE(c.popupMenu(), nullptr);
    EXPECT_EQ(captions(c.popupMenu()),
              QStringList({"Опции", "По умолчанию", "Фиксировать"}));
    // The axis menu was never dismissed; this click replaces it, and popupMenu() then gives the
    // series menu.
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, pixelOf(c, 5, 5));
    ASSERT_NE(c.popupMenu(), nullptr);
    EXPECT_EQ(c.ClickedSeries, s);
    EXPECT_EQ(captions(c.popupMenu()),
              QStringList({"Опции", "По умолчанию", "Сохранить", "в буфер"}));
}

TEST(SeriesMenu, OpensUnlessTheSeriesOrTheChartSaysNo)
{
    struct Case {
        const char *name;
        bool noSettings;
        bool menuOff;
        int group; // -1 no hook, 0 a hook that declines, 1 a hook that takes the series
        bool menu;
        bool hookCalled;
    };
    const Case cases[] = {
        {"plain", false, false, -1, true, false},
        {"NoSettings", true, false, -1, false, false},
        {"SeriesMenuOff", false, true, -1, false, false},
        {"group takes it", false, false, 1, false, true},
        {"group declines", false, false, 0, true, true},
    };
    for (const Case &k : cases) {
        Chart c;
        c.resize(400, 300);
        exactAxes(c);
        auto *s = addLine(c, {{0, 0}, {2, 2}, {4, 4}});
        s->NoSettings = k.noSettings;
        c.SeriesMenuOff = k.menuOff;
        bool called = false;
        // The hook is installed only for group 0 and 1. With -1 it stays empty, and the menu must
        // open without it.
        if (k.group >= 0) {
            c.OnSeriesGroupSettings = [&](Series &hit) {
                // Comparing addresses checks that the hook gets the clicked series itself, not
                // just that it was called.
                called = &hit == s;
                return k.group == 1;
            };
        }
        QSignalSpy after(&c, &Chart::afterMouseDown);
        QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, pixelOf(c, 2, 2));
        EXPECT_EQ(c.popupMenu() != nullptr, k.menu) << k.name;
        EXPECT_EQ(called, k.hookCalled) << k.name;
        // The clicked series is recorded in all five cases, also when no menu follows, so
        // ClickedSeries alone does not tell that a menu is open.
        EXPECT_EQ(c.ClickedSeries, s) << k.name;
        // A group's settings end the press.
        EXPECT_EQ(after.count(), k.group == 1 ? 0 : 1) << k.name;
        if (k.menu) {
            EXPECT_EQ(captions(c.popupMenu()),
                      QStringList({"Options", "Default", "Save", "to clipboard"}));
        }
    }
}

TEST(SeriesMenu, SaveWritesTheDisplayedPointsAsText)
{
    QTemporaryDir dir;
    Chart c;
    c.resize(400, 300);
    exactAxes(c);
    auto *s = addLine(c, {{1, 2}, {2, 4}, {3, 8}});
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, pixelOf(c, 2, 4));
    ASSERT_NE(c.popupMenu(), nullptr);
    // The name typed without ".txt" gets it, in place of its own extension.
    const QString typed = dir.filePath("points.dat");
    // For the file dialog the handler types the name, accepts and returns true, so the watcher
    // does not reject it. Any other dialog is rejected, no file appears, and the message at the
    // open below lists what was seen.
    ModalWatcher watcher([&](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        if (!d)
            return false;
        EXPECT_TRUE(test::TypeFileName(*d, typed));
        // QFileDialog::accept() is protected, but it is a slot and can be invoked by name.
        QMetaObject::invokeMethod(d, "accept");
        return true;
    });
    QSignalSpy done(&c, &Chart::seriesMenuDone);
    c.popupMenu()->actions()[2]->trigger();
    QFile f(dir.filePath("points.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << watcher.seen.join(',').toStdString();
    // The file has a heading line, tabs between the columns and CR LF line ends. Numbers have 15
    // significant digits, a four-digit exponent and a leading space: 8 is written as "
    // 8.00000000000000E+0000".
    EXPECT_EQ(f.readAll(), QByteArray("X\tY\r\n"
                                      " 1.00000000000000E+0000\t 2.00000000000000E+0000\r\n"
                                      " 2.00000000000000E+0000\t 4.00000000000000E+0000\r\n"
                                      " 3.00000000000000E+0000\t 8.00000000000000E+0000\r\n"));
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done[0][0].value<Series *>(), s);
}

TEST(SeriesMenu, ToClipboardGivesDisplayedValues)
{
    Chart c;
    c.resize(400, 300);
    c.bottomAxis().DisplayFactor = 0.001; // metres shown as kilometres
    c.leftAxis().DisplayOffset = 10;
    auto *s = addLine(c, {{1000, 2}, {2500, 4.5}});
    c.relayout();
    // Empties the clipboard so that text left there earlier can't satisfy the check.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, pixelOf(c, 1000, 2));
    ASSERT_NE(c.popupMenu(), nullptr);
    EXPECT_EQ(c.ClickedSeries, s);
    c.popupMenu()->actions()[3]->trigger();
    // Unlike the saved file, the clipboard text has no heading and uses short numbers. The x
    // values are scaled, 2500 * 0.001 = 2.5, and the y values are shifted, 4.5 + 10 = 14.5.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\t12\r\n2.5\t14.5\r\n");
}

TEST(SeriesMenu, DefaultRestoresTheSeriesText)
{
    Chart c;
    c.resize(400, 300);
    exactAxes(c);
    auto *s = addLine(c, {{0, 0}, {2, 2}});
    // Stores the text while the series is unedited; the pen width of 1 expected at the end is part
    // of it.
    StoreDefaults(*s);
    s->color = kColorBlue;
    s->linePen.width = 3;
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, pixelOf(c, 2, 2));
    ASSERT_NE(c.popupMenu(), nullptr);
    c.popupMenu()->actions()[1]->trigger();
    EXPECT_EQ(SeriesToStr(s), s->DefaultText);
    EXPECT_EQ(s->linePen.width, 1);
}

TEST(SettingsClick, OnTheTitleOpensTheTitleEditor)
{
    Chart c;
    c.resize(400, 300);
    c.data().title.text = QStringLiteral("Section");
    c.relayout();
    const QPoint title = c.data().layout().titleRect.center().toPoint();
    // An empty rectangle would put the clicks at a spot that has nothing to do with the title.
    ASSERT_FALSE(c.data().layout().titleRect.isEmpty());
    ModalWatcher watcher;
    QTest::mouseClick(&c, Qt::LeftButton, {}, title);
    EXPECT_TRUE(watcher.seen.isEmpty());
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, title);
    EXPECT_EQ(watcher.seen, QStringList({"TitleEditor"}));
}

// --- hit testing -------------------------------------------------------------------------------

TEST(HitTesting, TopSeriesFirstTriesSeriesOnlyWhenAClickMeansSomething)
{
    Chart c;
    c.resize(400, 300);
    exactAxes(c);
    c.TopSeriesFirst = true;
    auto *s = addLine(c, {{0, 0}, {2, 2}, {4, 4}});
    // With zooming off, a left press on the plot has no zoom to start, which leaves the press with
    // nothing to do.
    c.AllowZoom = false;
    // Without a receiver a plain press passes through to the plot area…
    ChartPart part = ChartPart::None;
    // Listening to mousePressed does not count as a receiver of series clicks: the first press is
    // still reported as the plot area.
    QObject::connect(&c, &Chart::mousePressed, [&](ChartMouseEvent *e) { part = e->part; });
    QTest::mouseClick(&c, Qt::LeftButton, {}, pixelOf(c, 2, 2));
    EXPECT_EQ(part, ChartPart::PlotArea);
    // …a settings click still finds the series…
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, pixelOf(c, 2, 2));
    EXPECT_EQ(part, ChartPart::Series);
    // …and so does any press once someone listens to series clicks.
    Series *clicked = nullptr;
    // Connecting this signal itself changes the hit testing of the presses that follow, so it must
    // come after the plot area case above.
    QObject::connect(&c, &Chart::seriesClicked, [&](ChartMouseEvent *e) { clicked = e->series; });
    QTest::mouseClick(&c, Qt::LeftButton, {}, pixelOf(c, 2, 2));
    EXPECT_EQ(part, ChartPart::Series);
    EXPECT_EQ(clicked, s);
}

TEST(HitTesting, AClickOnAMarkReportsTheSeriesWithoutAPoint)
{
    Chart c;
    c.resize(400, 300);
    exactAxes(c);
    auto *s = addLine(c, {{3, 3}});
    s->marks.visible = true;
    s->marks.arrowLength = 20;
    c.relayout();
    QFontMetricsF fm(toQFont(s->marks.font));
    // The mark stands above its point: 20 pixels of arrow, then half the text height, plus one
    // pixel, reaches the middle of the text. With a font 14 pixels high that is 20 + 7 + 1 = 28
    // pixels up.
    const QPoint mark = pixelOf(c, 3, 3) - QPoint(0, 20 + int(fm.height() / 2) + 1);
    // Starts at a valid index, so the -999 checked below can only have come from the event.
    int index = 0;
    ChartPart part = ChartPart::None;
    QObject::connect(&c, &Chart::seriesClicked, [&](ChartMouseEvent *e) {
        index = e->valueIndex;
        part = e->part;
    });
    QTest::mouseClick(&c, Qt::LeftButton, {}, mark);
    EXPECT_EQ(part, ChartPart::SeriesMarks);
    EXPECT_EQ(index, -999);
    EXPECT_FALSE(c.isZooming());
}

// --- rubber line -------------------------------------------------------------------------------

TEST(RubberLine, CtrlDragLabelsTheDistanceAndVanishesOnRelease)
{
    Chart c;
    c.resize(400, 300);
    exactAxes(c);
    c.RubberLineOn = true;
    struct Case {
        double x, y;
        const char *label;
    };
    // The label is the distance in axis units. At 20 pixels per unit the drag to (3, 4) covers 60
    // by 80 pixels, 100 along the line, hence 5; the drag to (1, 1) gives the square root of 2,
    // shown as 1.414.
    const Case cases[] = {{3, 4, "5"}, {1, 1, "1.414"}, {0, 2.5, "2.5"}};
    for (const Case &k : cases) {
        const QPoint start = pixelOf(c, 0, 0);
        QTest::mousePress(&c, Qt::LeftButton, Qt::ControlModifier, start);
        EXPECT_EQ(c.RubberStartX, start.x());
        EXPECT_FALSE(c.isZooming());
        LineSeries *r = c.rubberSeries();
        ASSERT_NE(r, nullptr);
        // These flags keep the helper series out of the hit testing, the automatic ranges and the
        // legend, so that it doesn't disturb the chart it is drawn over.
        EXPECT_TRUE(r->NoClick && r->NoAutoX && r->NoAutoY && !r->showInLegend);
        sendMove(&c, pixelOf(c, k.x, k.y), Qt::LeftButton, Qt::ControlModifier);
        ASSERT_EQ(r->count(), 2);
        EXPECT_EQ(r->label(1), k.label);
        QTest::mouseRelease(&c, Qt::LeftButton, Qt::ControlModifier, pixelOf(c, k.x, k.y));
        // Release empties the series but leaves it in the chart for the next drag, and a
        // RubberStartX of -1 marks that no line is being drawn.
        EXPECT_EQ(r->count(), 0);
        EXPECT_EQ(c.RubberStartX, -1);
        EXPECT_FALSE(c.isZoomed());
    }
    EXPECT_EQ(c.data().seriesCount(), 1); // one rubber series, reused

    // Without RubberLineOn the same drag zooms.
    c.RubberLineOn = false;
    QTest::mousePress(&c, Qt::LeftButton, Qt::ControlModifier, pixelOf(c, 0, 5));
    EXPECT_TRUE(c.isZooming());
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::ControlModifier, pixelOf(c, 5, 0));
    EXPECT_TRUE(c.isZoomed());
}

TEST(RubberLine, TheLineIsDrawnWhileHeld)
{
    Chart c;
    c.resize(400, 300);
    exactAxes(c);
    c.RubberLineOn = true;
    QTest::mousePress(&c, Qt::LeftButton, Qt::ControlModifier, pixelOf(c, 0, 0));
    sendMove(&c, pixelOf(c, 8, 0), Qt::LeftButton, Qt::ControlModifier);
    // The "not" pen turns the white plot black under the line.
    const QImage held = c.grab().toImage();
    // The value 4 is halfway along the horizontal line from 0 to 8, and exactAxes puts it on a
    // whole pixel, so no rounding can miss the line.
    EXPECT_EQ(held.pixelColor(pixelOf(c, 4, 0)), QColor(Qt::black));
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::ControlModifier, pixelOf(c, 8, 0));
    const QImage after = c.grab().toImage();
    EXPECT_EQ(after.pixelColor(pixelOf(c, 4, 0)), QColor(Qt::white));
}

// --- zoom guard --------------------------------------------------------------------------------

TEST(ZoomGuard, DragsBelowFivePercentOfTheUnzoomedSpanAreDropped)
{
    Chart c;
    c.resize(700, 500);
    exactAxes(c);
    c.ZoomGuard = true;
    const QRectF plot = c.data().layout().plotRect;
    // Drags right and down from 10 pixels inside the plot's corner, over the given shares of its
    // width and height. The plot rectangle is measured once, before the first zoom.
    const auto drag = [&](double wShare, double hShare) {
        const QPoint a = plot.topLeft().toPoint() + QPoint(10, 10);
        const QPoint b = a + QPoint(int(plot.width() * wShare), int(plot.height() * hShare));
        QTest::mousePress(&c, Qt::LeftButton, {}, a);
        QTest::mouseMove(&c, b);
        QTest::mouseRelease(&c, Qt::LeftButton, {}, b);
    };
    // A 4 % drag must be longer than the general pixel minimum. If it were not, that limit could
    // drop the drag and the test would say nothing about the guard.
    ASSERT_GE(plot.width() * 0.04, c.MinimumZoomPixels);
    const double width = c.bottomAxis().Maximum - c.bottomAxis().Minimum;
    // One side below the limit is enough to drop the zoom: here the width, in the next drag the
    // height.
    drag(0.04, 0.5);
    EXPECT_FALSE(c.isZoomed());
    drag(0.5, 0.04);
    EXPECT_FALSE(c.isZoomed());
    drag(0.10, 0.5);
    EXPECT_TRUE(c.isZoomed());
    // The tolerance allows for the drag being cut to whole pixels.
    EXPECT_NEAR(c.bottomAxis().Maximum - c.bottomAxis().Minimum, 0.10 * width, 0.01 * width);
    // The next zoom is measured against the unzoomed view: 60 % of a 10 % view is 6 %…
    drag(0.6, 0.6);
    EXPECT_NEAR(c.bottomAxis().Maximum - c.bottomAxis().Minimum, 0.06 * width, 0.01 * width);
    // …and 40 % of that would be 2.4 %.
    const double before = c.bottomAxis().Maximum - c.bottomAxis().Minimum;
    // The width decides here, 0.4 * 0.06 = 0.024. The height is still well above the limit: 0.5 *
    // 0.6 * 0.6 = 0.18 of the unzoomed span.
    drag(0.4, 0.6);
    EXPECT_DOUBLE_EQ(c.bottomAxis().Maximum - c.bottomAxis().Minimum, before);

    // Without the guard the small drag zooms.
    c.undoZoom();
    c.ZoomGuard = false;
    drag(0.04, 0.5);
    EXPECT_TRUE(c.isZoomed());
}

// --- axis hint ---------------------------------------------------------------------------------

TEST(AxisHint, ShownAtMostTenTimes)
{
    Chart c;
    c.resize(400, 300);
    exactAxes(c);
    const QPoint axis = leftAxisPoint(c);
    const QPoint inside = pixelOf(c, 3, 3);
    const QString hint = QStringLiteral("[Shift+RightClick] axis settings");
    // Each pass enters the axis and leaves it again, because entering is what counts. The eleventh
    // gets no text, but the hand cursor and MouseOverAxis still respond.
    for (int pass = 1; pass <= 11; ++pass) {
        sendMove(&c, axis);
        EXPECT_TRUE(c.MouseOverAxis);
        EXPECT_EQ(c.cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(c.toolTip(), pass <= 10 ? hint : QString()) << pass;
        sendMove(&c, inside);
        EXPECT_FALSE(c.MouseOverAxis);
        EXPECT_TRUE(c.toolTip().isEmpty());
        EXPECT_NE(c.cursor().shape(), Qt::PointingHandCursor);
    }
    // The counter stops at the limit and does not go on to 11.
    EXPECT_EQ(c.AxisHintCount, 10);

    Chart ru;
    ru.resize(400, 300);
    exactAxes(ru);
    ru.LanguageIndex = 1;
    sendMove(&ru, leftAxisPoint(ru));
    EXPECT_EQ(ru.toolTip(), QStringLiteral("[Shift+правая кнопка] настройка оси"));
    // Moving along the axis does not count again.
    sendMove(&ru, leftAxisPoint(ru) + QPoint(0, 5));
    EXPECT_EQ(ru.AxisHintCount, 1);
}

// --- pictures ----------------------------------------------------------------------------------

TEST(AreaBitmap, CutsTheRectangleBetweenTheAxisValues)
{
    Chart c;
    c.resize(400, 300);
    exactAxes(c);
    auto *map = c.data().addSeries<MapSeries>();
    MapSeries::Shape sh;
    sh.color = kColorRed;
    sh.pen.visible = false;
    sh.points = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    map->shapes.push_back(sh);
    map->NoAutoX = map->NoAutoY = true;
    map->showInLegend = false; // a legend would narrow the plot
    // The second set swaps both pairs of limits and must give the same picture. Either way 4 units
    // at 20 pixels each make 80 by 80 pixels.
    for (const auto &[x1, x2, y1, y2] : {std::array<double, 4>{2, 6, 2, 6}, {6, 2, 6, 2}}) {
        const QImage img = c.GetAreaBitmap(x1, x2, y1, y2);
        ASSERT_EQ(img.size(), QSize(80, 80));
        EXPECT_EQ(img.pixelColor(40, 40), QColor(Qt::red));
        // A pixel close to the corner is already red, so the cut starts at the square's edge and
        // not several pixels outside it.
        EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::red));
    }
    // The widget's own layout is untouched.
    EXPECT_EQ(c.data().layout().chartRect, QRectF(c.rect()));
}

// --- editors -----------------------------------------------------------------------------------

TEST(SeriesEditor, ErrorGatesBoxOnlyForSeriesWithGateValues)
{
    LineSeries plain;
    SeriesEditor a(plain);
    EXPECT_EQ(a.windowTitle(), "Graphic editor");
    EXPECT_EQ(a.findChild<QCheckBox *>("errorGates"), nullptr);

    LineSeries gated;
    // With these two lists the editor offers the error gates box; the plain series above has
    // neither and gets none.
    gated.addValueList("StdError");
    gated.addValueList("StdError");
    int repaints = 0;
    SeriesEditor b(gated);
    b.changed = [&] { ++repaints; };
    auto *box = b.findChild<QCheckBox *>("errorGates");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(gated.ErrorGates);
    // One click calls the callback once, and the flag is already set on the series without the
    // editor being accepted.
    EXPECT_EQ(repaints, 1);

    // The pointer page acts on the series' pointer at once.
    auto *style = b.findChild<QComboBox *>("pointerStyle");
    ASSERT_NE(style, nullptr);
    // The enum value serves as the index, so the box has to list the styles in the order of
    // PointerStyle. The pen, gradient and brush editors below are used in the same way.
    style->setCurrentIndex(int(PointerStyle::Diamond));
    EXPECT_EQ(gated.pointer.style, PointerStyle::Diamond);
    auto *width = b.findChild<QSpinBox *>("pointerWidth");
    width->setValue(7);
    EXPECT_EQ(gated.pointer.horizSize, 7);
}

TEST(StyleEditors, GiveBackTheEditedValue)
{
    Pen pen;
    PenEditor pe(pen);
    pe.findChild<QComboBox *>("style")->setCurrentIndex(int(PenStyle::Dot));
    pe.findChild<QSpinBox *>("width")->setValue(4);
    pe.findChild<ColorButton *>("color")->setColor(kColorBlue);
    pe.findChild<QCheckBox *>("visible")->setChecked(false);
    const Pen edited = pe.value();
    EXPECT_EQ(edited.style, PenStyle::Dot);
    EXPECT_EQ(edited.width, 4);
    EXPECT_EQ(edited.color, kColorBlue);
    EXPECT_FALSE(edited.visible);
    // No control was set for the mode, so value() has to carry it over from the pen passed in.
    EXPECT_EQ(edited.mode, pen.mode);
    EXPECT_EQ(pen, Pen{}) << "the value edited is a copy";

    Gradient g;
    // Having no middle colour is expressed by kColorNone: the box starts unchecked, and an
    // untouched editor must give back an equal gradient.
    g.midColor = kColorNone;
    GradientEditor ge(g);
    EXPECT_FALSE(ge.findChild<QCheckBox *>("useMiddle")->isChecked());
    EXPECT_EQ(ge.value(), g);
    ge.findChild<QCheckBox *>("useMiddle")->setChecked(true);
    ge.findChild<ColorButton *>("middleColor")->setColor(kColorRed);
    ge.findChild<QComboBox *>("direction")->setCurrentIndex(int(GradientDirection::Radial));
    EXPECT_EQ(ge.value().midColor, kColorRed);
    EXPECT_EQ(ge.value().direction, GradientDirection::Radial);

    Font f;
    FontEditor fe(f);
    fe.findChild<QSpinBox *>("size")->setValue(14);
    fe.findChild<QCheckBox *>("bold")->setChecked(true);
    // A name of blanks counts as empty.
    fe.findChild<QLineEdit *>("name")->setText("  ");
    EXPECT_EQ(fe.value().size, 14);
    EXPECT_TRUE(fe.value().bold);
    EXPECT_EQ(fe.value().name, f.name) << "an empty name keeps the font's";

    Brush br;
    BrushEditor be(br);
    be.findChild<QComboBox *>("style")->setCurrentIndex(int(BrushStyle::Cross));
    EXPECT_EQ(be.value().style, BrushStyle::Cross);
}

// --- the contour chart's message ---------------------------------------------------------------

TEST(SectionTexts, TheContourChartWarnsInItsLanguage)
{
    for (const int language : {0, 1}) {
        TPseudoSection2d c;
        // Set before Rebuild(), during which the warning text is chosen.
        c.LanguageIndex = language;
        QSignalSpy warned(&c, &TPseudoSection2d::warning);
        ScatteredSection &s = c.section();
        s.gridmode = true;
        // 201 positions by 200 depths make 40,200 nodes, enough to bring up the warning.
        for (int j = 0; j < 201; ++j)
            s.gridx.push_back(j * 10.0);
        for (int k = 0; k < 200; ++k)
            s.gridz.push_back(k * 2.0);
        // One row for each entry of gridx, with one value for each entry of gridz; these sizes
        // have to be changed together with the loops above.
        s.gridvalues.assign(201, arofdoubleM(200, 1.0));
        c.Rebuild(true);
        ASSERT_EQ(warned.count(), 1);
        EXPECT_EQ(warned[0][0].toString(),
                  language == 1 ? QStringLiteral("Очень много узлов!")
                                : QStringLiteral("Very large nodes number!"));
    }
}

}  // namespace KESTRANE_UNITY_ID
