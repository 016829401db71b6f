// The 3D viewer window without its OpenGL view: the lines table's edits, pastes and row removal,
// the plan, the slice and factor controls, the legend drag, the histograms of the palette
// and opacity dialogs, the aerial map, the slice copied to the maps, and the data files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <optional>

#include "boreholes/crt_file.h"
#include "charts/contour/pseudo_section.h"
#include "charts/grad_palette_dialog.h"
#include "charts/plot/chart.h"
#include "charts/plot/colors.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "curtain_rows.h"
#include "text_recorder.h"
#include "views/ui/chart3d.h"
#include "views/ui/graphics_map.h"
#include "views/ui/sect3d_window.h"
#include "views/ui/slice_dialog.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

using test::addCurtains;

struct Viewer {
    Sect3dState state;
    Sect3dWindow window {nullptr, state};
    bool areal = false;
    explicit Viewer(int rows)
    {
        addCurtains(state, rows);
        window.arealData = [this] { return areal; };
        window.FillLinesTable();
    }
    QString cell(int row, int column) const
    {
        return window.linesTable->item(row - 1, column)->text();
    }
    // Edits a cell through the table's editor, as typing and Enter do.
    void type(int row, int column, const QString &text)
    {
        QTableWidget *t = window.linesTable;
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        t->setFocus();
        t->setCurrentCell(row - 1, column);
        t->editItem(t->item(row - 1, column));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits by a queued call
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void paste(int row, int column, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        QTableWidget *t = window.linesTable;
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        t->setFocus();
        t->setCurrentCell(row - 1, column);
        window.Paste();
    }
};

TEST(Sect3dWindow, TableAndPlanShowTheRows)
{
    Viewer v(2);
    EXPECT_EQ(v.window.windowTitle(), QStringLiteral("3D sections viewer"));
    ASSERT_EQ(v.window.linesTable->rowCount(), 2);
    EXPECT_EQ(v.cell(2, 1), QStringLiteral("Line2"));
    EXPECT_EQ(v.cell(2, 3), QStringLiteral("200"));
    EXPECT_EQ(v.cell(2, 4), QStringLiteral("1000"));
    EXPECT_EQ(v.window.linesTable->item(0, 6)->checkState(), Qt::Checked);
    // The hidden buttons stay hidden.
    v.window.show();
    EXPECT_FALSE(v.window.addRowButton->isVisible());
    EXPECT_FALSE(v.window.removeRowButton->isVisible());
    // "Save data", the aerial map and the Surfer slices are built.
    EXPECT_TRUE(v.window.saveDataButton->isEnabled());
    EXPECT_TRUE(v.window.mapButton->isEnabled());
    EXPECT_TRUE(v.window.surferButton->isEnabled());
    EXPECT_FALSE(v.window.videoAction->isEnabled());

    // Selecting a cell highlights its row on the plan; the last point of each polyline breaks it.
    v.window.linesTable->setCurrentCell(1, 2);
    const auto &pts = v.window.linesPlan->points;
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0].color, 0);
    EXPECT_EQ(pts[1].color, LinesPlanView::kNone);
    EXPECT_EQ(pts[2].color, 255);
    EXPECT_DOUBLE_EQ(pts[2].y, 200);

    // Unchecking the box hides the row.
    v.window.linesTable->item(0, 6)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(v.state.rows[1].visible);
}

// Plan coordinates in UTM metres: the end-point cells show their whole numbers, as read back
// from the texts the table draws, after filling and after an edit that lengthens one.
TEST(Sect3dWindow, EndPointCellsShowTheirWholeText)
{
    Viewer v(2);
    for (std::size_t r = 1; r <= 2; ++r)
        v.state.rows[r].polyline = {{500123.0, 6100400.0 + 1000 * r}, {502345.0, 6101400.0 + 1000 * r}};
    v.window.FillLinesTable();
    v.window.resize(1200, 700);
    v.window.show();
    QTableWidget *t = v.window.linesTable;
    const auto expectWhole = [&] {
        QCoreApplication::processEvents();
        test::TextRecorder drawn(t->viewport()->size());
        t->viewport()->render(&drawn);
        for (int row = 1; row <= t->rowCount(); ++row)
            for (int column = 2; column <= 5; ++column) {
                const QString text = v.cell(row, column);
                SCOPED_TRACE(text.toStdString());
                EXPECT_GE(text.size(), 6);
                EXPECT_TRUE(drawn.texts().contains(text)); // not cut to "61014…"
            }
    };
    expectWhole();
    v.type(1, 5, QStringLiteral("61014000.25"));
    EXPECT_DOUBLE_EQ(v.state.rows[1].polyline.back().im, 61014000.25);
    expectWhole();
    v.paste(2, 2, QStringLiteral("5001230000\t61024000"));
    EXPECT_EQ(v.cell(2, 2), QStringLiteral("5001230000"));
    expectWhole();
}

TEST(Sect3dWindow, EndPointEdits)
{
    Viewer v(2);
    v.window.show();
    // Profile data: an edited number moves the end point and the curtain.
    v.type(1, 4, QStringLiteral("1500"));
    EXPECT_DOUBLE_EQ(v.state.rows[1].polyline.back().re, 1500);
    EXPECT_EQ(v.cell(1, 4), QStringLiteral("1500"));
    EXPECT_DOUBLE_EQ(v.state.xmax, 1500);
    // A word is refused and the cell keeps its text.
    v.type(1, 5, QStringLiteral("north"));
    EXPECT_DOUBLE_EQ(v.state.rows[1].polyline.back().im, 100);
    EXPECT_EQ(v.cell(1, 5), QStringLiteral("100"));

    // Areal data: an edit is refused and keeps its text, a paste is accepted.
    v.areal = true;
    v.type(2, 2, QStringLiteral("-50"));
    EXPECT_DOUBLE_EQ(v.state.rows[2].polyline.front().re, 0);
    EXPECT_EQ(v.cell(2, 2), QStringLiteral("0"));
    v.paste(2, 2, QStringLiteral("-50\t25"));
    EXPECT_DOUBLE_EQ(v.state.rows[2].polyline.front().re, -50);
    EXPECT_DOUBLE_EQ(v.state.rows[2].polyline.front().im, 25);
    EXPECT_EQ(v.cell(2, 3), QStringLiteral("25"));
}

TEST(Sect3dWindow, PasteRestoresWordsAndNeverGrowsTheTable)
{
    Viewer v(2);
    v.window.show();
    // A word restores the formatted coordinate; cells beyond the table are dropped.
    v.paste(2, 4, QStringLiteral("east\t300\t7\t8\n1\t2\n3\t4"));
    EXPECT_EQ(v.cell(2, 4), QStringLiteral("1000"));
    EXPECT_DOUBLE_EQ(v.state.rows[2].polyline.back().re, 1000);
    EXPECT_DOUBLE_EQ(v.state.rows[2].polyline.back().im, 300);
    EXPECT_EQ(v.window.linesTable->rowCount(), 2);
    EXPECT_EQ(v.window.linesTable->columnCount(), 7);
    EXPECT_EQ(v.window.linesTable->item(1, 6)->checkState(), Qt::Checked);
    // Ctrl+C and Ctrl+V are the window's: a copied block of end points pasted a row lower.
    QTableWidget *t = v.window.linesTable;
    t->setFocus();
    t->clearSelection();
    t->setRangeSelected(QTableWidgetSelectionRange(0, 2, 0, 3), true);
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0\t100"));
    t->setCurrentCell(1, 2, QItemSelectionModel::NoUpdate);
    QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(v.state.rows[2].polyline.front().im, 100);
    EXPECT_EQ(v.cell(2, 3), QStringLiteral("100"));
    // Nothing pasted into the name columns.
    v.paste(1, 1, QStringLiteral("x"));
    EXPECT_EQ(v.cell(1, 1), QStringLiteral("Line1"));
}

TEST(Sect3dWindow, RemovingRows)
{
    {
        // Only rows 0 and 1: nothing.
        Viewer v(1);
        v.window.linesTable->setCurrentCell(0, 2);
        v.window.RemoveRowClick();
        EXPECT_EQ(v.state.rows.size(), 2u);
    }
    Viewer v(4);
    // Row 1 stays.
    v.window.linesTable->setCurrentCell(0, 2);
    v.window.RemoveRowClick();
    EXPECT_EQ(v.state.rows.size(), 5u);
    // A middle row: the later rows keep their own data.
    v.window.linesTable->setCurrentCell(1, 2);
    v.window.RemoveRowClick();
    ASSERT_EQ(v.state.rows.size(), 4u);
    EXPECT_EQ(v.state.rows[2].surveyline, 2);
    EXPECT_DOUBLE_EQ(v.state.rows[2].polyline.front().im, 300);
    EXPECT_DOUBLE_EQ(v.state.rows[3].params[0][0][0], 4);
    EXPECT_EQ(v.window.linesTable->rowCount(), 3);
    EXPECT_EQ(v.cell(2, 3), QStringLiteral("300"));
    // Adding a row appends an empty one numbered after the last.
    v.window.AddRowClick();
    EXPECT_EQ(v.state.rows.size(), 5u);
    EXPECT_EQ(v.cell(4, 0), QStringLiteral("4"));
}

TEST(Sect3dWindow, SliceAndFactorControls)
{
    Viewer v(2);
    v.window.show();
    struct Case {
        const char *text;
        bool down;
        const char *expected;
    } spins[] = {{"10", true, "12"},
                 {"12", false, "10"},
                 {"0", true, "0"},
                 {"0", false, "0"},
                 {"deep", true, "deep"}};
    for (const Case &c : spins) {
        v.window.depthEdit->setText(QString::fromLatin1(c.text));
        (c.down ? v.window.SpinDown : v.window.SpinUp)->click();
        EXPECT_EQ(v.window.depthEdit->text(), QString::fromLatin1(c.expected)) << c.text;
    }
    // The slice at 50 m below the surface cuts both curtains.
    v.window.depthEdit->setText(QStringLiteral("50"));
    v.window.SpinDown->click();
    v.window.SpinUp->click();
    EXPECT_DOUBLE_EQ(v.state.slice.number, 50);
    EXPECT_GT(v.state.rows[0].vertices.size(), 1u);
    // Hiding the slice hides its controls.
    v.window.sliceButton->click();
    EXPECT_FALSE(v.state.rows[0].visible);
    EXPECT_TRUE(v.window.depthEdit->isHidden());
    EXPECT_TRUE(v.window.depthSpin->isHidden());
    v.window.sliceButton->click();
    EXPECT_FALSE(v.window.depthEdit->isHidden());

    // Individual scales: track bars enabled, 0 → 0.1, 100 → 10, 50 → 1 and "1:1:1".
    EXPECT_FALSE(v.window.TrackBars[0]->isEnabled());
    v.window.scalesButton->click();
    EXPECT_TRUE(v.state.userfactors);
    EXPECT_TRUE(v.window.TrackBars[0]->isEnabled());
    v.window.TrackBars[0]->setValue(0);
    v.window.TrackBars[2]->setValue(100);
    EXPECT_DOUBLE_EQ(v.state.xfactor, 0.1);
    EXPECT_DOUBLE_EQ(v.state.zfactor, 10);
    EXPECT_EQ(v.window.scalesEdit->text(), QStringLiteral("0.1:1:10"));
    v.window.TrackBars[0]->setValue(50);
    v.window.TrackBars[2]->setValue(50);
    EXPECT_EQ(v.window.scalesEdit->text(), QStringLiteral("1:1:1"));
    EXPECT_DOUBLE_EQ(TrackBarFactor(50), 1);
    // Typed factors: ":" as a blank, at least 0.01.
    v.window.scalesEdit->setText(QStringLiteral("2:0:5"));
    v.window.FactorsEdited();
    EXPECT_DOUBLE_EQ(v.state.xfactor, 2);
    EXPECT_DOUBLE_EQ(v.state.yfactor, 0.01);
    EXPECT_DOUBLE_EQ(v.state.zfactor, 5);
}

TEST(Sect3dWindow, ParameterAndColourLimits)
{
    Viewer v(2);
    v.window.parameterCombo->addItems({QStringLiteral("Gravity"), QStringLiteral("Magnetic")});
    v.window.ParameterChanged(1);
    EXPECT_EQ(v.state.activeparam, 1);
    EXPECT_DOUBLE_EQ(v.state.colorlimits[1].re, 10);
    EXPECT_DOUBLE_EQ(v.state.colorlimits[1].im, 20);
    // Typed limits while the automatic scale is off.
    v.window.MSuseext->click();
    EXPECT_TRUE(v.window.MSextmin->isEnabled());
    v.window.MSextmax->setText(QStringLiteral("50"));
    v.window.LimitEdited(true);
    EXPECT_DOUBLE_EQ(v.state.colorlimits[1].im, 50);
    v.window.MSuseext->click();
    EXPECT_FALSE(v.window.MSextmin->isEnabled());
    EXPECT_DOUBLE_EQ(v.state.colorlimits[1].im, 20);
}

TEST(Sect3dWindow, HistogramsPutOutsideValuesInTheEndBins)
{
    Sect3dState s;
    addCurtains(s, 1);
    s.colorlimits[0] = {1.2, 1.8}; // the values 1 and 2 lie outside
    const arofintM palette = PaletteHistogram(s, 50);
    const arofintM opacity = OpacityHistogram(s);
    ASSERT_EQ(palette.size(), 50u);
    ASSERT_EQ(opacity.size(), 20u);
    int total = 0;
    for (int c : palette)
        total += c;
    EXPECT_EQ(total, int(s.rows[1].vertices.size()));
    EXPECT_GT(palette.front(), 0);
    EXPECT_GT(palette.back(), 0);
    EXPECT_GT(opacity.front(), 0);
    EXPECT_GT(opacity.back(), 0);
    // A logarithmic parameter is binned by logarithms; opacity values evenly in the logarithm.
    s.paramlog[0] = true;
    s.colorlimits[0] = {1, 100};
    ResetOpacityValues(s);
    EXPECT_NEAR(s.opacitytable[0].re, 1, 1e-12);
    EXPECT_NEAR(s.opacitytable[19].re, 100, 1e-9);
    EXPECT_NEAR(s.opacitytable[19 / 2].re * s.opacitytable[19 - 19 / 2].re, 100, 1e-9);
    EXPECT_DOUBLE_EQ(s.opacitytable[5].im, 100);
    // Equal limits: every value in one bin, nothing lost.
    s.paramlog[0] = false;
    s.colorlimits[0] = {1.5, 1.5};
    const arofintM flat = PaletteHistogram(s, 50);
    EXPECT_EQ(flat[0], int(s.rows[1].vertices.size()));
}

TEST(Sect3dWindow, PaletteDialogOpensWithItsHistogram)
{
    Viewer v(2);
    v.state.colorlimits[0] = {3, 3};
    v.state.paramlog[0] = true;
    int opened = 0;
    v.window.runDialog = [&](QDialog &d) {
        auto *palette = qobject_cast<GradPaletteDialog *>(&d);
        EXPECT_NE(palette, nullptr);
        if (palette) {
            EXPECT_EQ(palette->PaletteHistogram.size(), 50u);
            EXPECT_TRUE(palette->valueAxisChart->bottomAxis().Logarithmic);
        }
        ++opened;
        return int(QDialog::Accepted);
    };
    v.window.paletteButton->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(v.state.palettestrip.size(), std::size_t(kPaletteStripSize));
}

TEST(Sect3dWindow, LegendDragNeedsBothCoordinates)
{
    std::array<int, 4> rect {10, 60, 10, 200};
    EXPECT_TRUE(InsideLegend(rect, {20, 50}));
    EXPECT_FALSE(InsideLegend(rect, {10, 50})); // on the edge
    EXPECT_FALSE(MoveLegend(rect, {5, 0}));
    EXPECT_FALSE(MoveLegend(rect, {0, 5}));
    EXPECT_EQ(rect, (std::array<int, 4> {10, 60, 10, 200}));
    EXPECT_TRUE(MoveLegend(rect, {5, -3}));
    EXPECT_EQ(rect, (std::array<int, 4> {15, 65, 7, 197}));

    // Through the chart's mouse: a horizontal right drag from inside the legend pans instead.
    Viewer v(2);
    QWidget *chart = v.window.view3d;
    const auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), chart->mapToGlobal(QPointF(p)), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(chart, &e);
    };
    send(QEvent::MouseButtonPress, {20, 50}, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(v.window.legendDrag());
    send(QEvent::MouseMove, {30, 50}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(v.state.legendrect, (std::array<int, 4> {10, 60, 10, 200}));
    EXPECT_DOUBLE_EQ(v.window.view3d->camera().panX, 10);
    send(QEvent::MouseMove, {35, 54}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(v.state.legendrect, (std::array<int, 4> {15, 65, 14, 204}));
    send(QEvent::MouseButtonRelease, {35, 54}, Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(v.window.legendDrag());

    // The wheel: a tenth of the opening zoom per notch (the chart's 2 of its opening 20).
    const double zoom = v.window.view3d->camera().zoom;
    QWheelEvent up(QPointF(100, 100), chart->mapToGlobal(QPointF(100, 100)), {}, {0, 120},
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &up);
    EXPECT_DOUBLE_EQ(v.window.view3d->camera().zoom, zoom + 10);
    QWheelEvent down(QPointF(100, 100), chart->mapToGlobal(QPointF(100, 100)), {}, {0, -240},
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &down);
    EXPECT_DOUBLE_EQ(v.window.view3d->camera().zoom, zoom - 10);

    // A left drag turns the view: a sixth of the chart's width is a sixth of half a turn.
    chart->resize(900, 600);
    const double turn = v.window.view3d->camera().rotation;
    send(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {375, 300}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, {450, 300}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {450, 300}, Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(v.window.view3d->camera().rotation, turn + 30);
    EXPECT_DOUBLE_EQ(v.window.view3d->camera().zoom, zoom - 10);
}

TEST(Sect3dWindow, RotationTimerTurnsByFourDegrees)
{
    Viewer v(1);
    v.window.rotateAction->trigger();
    EXPECT_TRUE(v.window.rotationTimer->isActive());
    EXPECT_EQ(v.window.rotationTimer->interval(), 100);
    v.window.view3d->camera().rotation = 354;
    v.window.RotationTick();
    EXPECT_DOUBLE_EQ(v.window.view3d->camera().rotation, 358);
    v.window.RotationTick();
    EXPECT_DOUBLE_EQ(v.window.view3d->camera().rotation, 0);
    v.window.rotateAction->trigger();
    EXPECT_FALSE(v.window.rotationTimer->isActive());
}

TEST(Sect3dWindow, ServicesAndModelForm)
{
    Viewer v(2);
    int multi = 0;
    v.window.multiSections = [&] { ++multi; };
    v.window.multiSectionsButton->click();
    EXPECT_EQ(multi, 1);
    v.window.polygonsButton->click();
    EXPECT_TRUE(v.window.polygonsButton->isChecked());
    EXPECT_FALSE(v.window.meshButton->isChecked());
    // The 3D options dialog applies its values.
    v.window.runDialog = [](QDialog &d) {
        const auto spins = d.findChildren<QAbstractSpinBox *>();
        EXPECT_EQ(spins.size(), 4);
        if (!spins.isEmpty())
            static_cast<QDoubleSpinBox *>(spins[1])->setValue(30);
        return int(QDialog::Accepted);
    };
    v.window.options3dAction->trigger();
    EXPECT_DOUBLE_EQ(v.window.view3d->camera().rotation, 30);
}

TEST(Sect3dWindow, BoreholeFileReplacesTheViewerBoreholes)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("wells.crt")).toStdString();
    carotagedata b;
    b.kind = 0;
    b.caption = "W-1";
    b.planx = 100;
    b.plany = 200;
    b.planz = 5;
    b.samples = {{0, 1}, {20, 2}};
    arcar written {b, b};
    ASSERT_TRUE(WriteCrtFile(file, written, CrtWriteContext {}, false));

    Viewer v(1);
    v.window.viewerboreholes = {b};
    QStringList errors;
    QString chosen;
    v.window.chooseBoreholeFile = [&] { return chosen; };
    v.window.showError = [&](const QString &text) { errors << text; };
    v.window.boreholesButton->click(); // cancelled
    EXPECT_EQ(v.window.viewerboreholes.size(), 1u);
    chosen = QString::fromStdString(file);
    v.window.boreholesButton->click();
    ASSERT_EQ(v.window.viewerboreholes.size(), 2u);
    EXPECT_DOUBLE_EQ(v.window.viewerboreholes[1].planx, 100);
    EXPECT_TRUE(errors.isEmpty());
    // A file that cannot be read: reported, the boreholes stay.
    chosen = dir.filePath(QStringLiteral("gone.crt"));
    v.window.boreholesButton->click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(v.window.viewerboreholes.size(), 2u);
    // A file of text that holds no borehole: named, and the boreholes stay.
    chosen = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("shopping list\nmilk\n");
    }
    v.window.boreholesButton->click();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].contains(QStringLiteral("notes.txt"))) << errors[1].toStdString();
    EXPECT_EQ(v.window.viewerboreholes.size(), 2u);
    EXPECT_TRUE(v.window.drawBoreholesCheck->isChecked());
}

TEST(Sect3dWindow, OpenDataReadsAProjectFile)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("fence.prj"));
    {
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\r\n\r\n1\r\n150 30 20\r\n0\r\nmissing.mod2d\r\n0 0 100 0\r\n");
    }
    Viewer v(3);
    QStringList errors;
    QString chosen;
    v.window.chooseProjectFile = [&] { return chosen; };
    v.window.showError = [&](const QString &text) { errors << text; };
    v.window.openDataButton->click(); // cancelled
    EXPECT_EQ(v.state.rows.size(), 4u);
    chosen = project;
    v.window.openDataButton->click();
    // Rows from row 2 on are replaced: the missing model is named, no row added.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("missing.mod2d"))) << errors[0].toStdString();
    EXPECT_EQ(v.state.rows.size(), 2u);
    EXPECT_EQ(v.window.linesTable->rowCount(), 1);
    EXPECT_EQ(v.state.activeparam, 0);
    EXPECT_DOUBLE_EQ(v.window.view3d->camera().zoom, 150);
    EXPECT_DOUBLE_EQ(v.window.view3d->camera().rotation, 30);
    EXPECT_DOUBLE_EQ(v.window.view3d->camera().elevation, 20);
    // A file that is not a project: reported, the rows stay.
    const QString text = dir.filePath(QStringLiteral("notes.prj"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello");
    }
    chosen = text;
    v.window.openDataButton->click();
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(v.state.rows.size(), 2u);
}


// Reads a table written by "Save data": its lines (CR LF ends checked) split into words.
std::vector<QStringList> tableOf(const QString &file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    std::vector<QStringList> lines;
    for (const QByteArray &l : bytes.split('\n'))
        if (!l.isEmpty())
            lines.push_back(QString::fromLatin1(l.trimmed()).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return lines;
}

TEST(Sect3dWindow, SaveDataWritesTheProjectTheSlicePointsAndTheCurtains)
{
    QTemporaryDir dir;
    Viewer v(3);
    // A slice of three points after the unused entry 0.
    v.state.rows[0].vertices = {{}, {1, 2, 125.5, 0, 7}, {3, 4, -5, 0, 8}, {5, 6, 0, 0, 9}};
    v.state.rows[2].visible = false;
    QStringList errors;
    v.window.showError = [&](const QString &text) { errors << text; };
    QString answer;
    int answerType = 0;
    QString preset;
    v.window.chooseDataFile = [&](const QString &p, int &type) {
        preset = p;
        type = answerType;
        return answer;
    };
    v.window.saveDataButton->click(); // cancelled: nothing written
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    answer = dir.filePath(QStringLiteral("slice.txt"));
    answerType = Sect3dWindow::kDataXYPlane;
    v.window.saveDataButton->click();
    const auto plane = tableOf(dir.filePath(QStringLiteral("slice.dat")));
    ASSERT_EQ(plane.size(), 4u);
    EXPECT_EQ(plane[0], QStringList({"x", "y", "z", "par"}));
    EXPECT_EQ(plane[1], QStringList({"1.00000000000000E+0000", "2.00000000000000E+0000",
                                     "-1.25500000000000E+0002", "7.00000000000000E+0000"}));
    EXPECT_EQ(plane[2][2].toDouble(), 5.0);
    EXPECT_EQ(plane[3][3].toDouble(), 9.0);

    // The curtains: every vertex of the visible rows after its row number; row 2 hidden.
    answer = dir.filePath(QStringLiteral("voxler"));
    answerType = Sect3dWindow::kDataVoxler;
    v.window.saveDataButton->click();
    EXPECT_EQ(preset, dir.filePath(QStringLiteral("slice.dat"))); // the last name offered
    const auto voxler = tableOf(dir.filePath(QStringLiteral("voxler.dat")));
    ASSERT_EQ(voxler.size(), 1 + v.state.rows[1].vertices.size() + v.state.rows[3].vertices.size());
    EXPECT_EQ(voxler[0], QStringList({"slice", "x", "y", "z", "par"}));
    EXPECT_EQ(voxler[1][0], QStringLiteral("1"));
    EXPECT_EQ(voxler.back()[0], QStringLiteral("3"));
    const p3d &last = v.state.rows[3].vertices.back();
    EXPECT_NEAR(voxler.back()[3].toDouble(), -last.z, 1e-9 * (1 + std::abs(last.z)));
    for (const QStringList &l : voxler)
        EXPECT_NE(l[0], QStringLiteral("2"));

    // The project file opens again.
    answer = dir.filePath(QStringLiteral("fence.prj"));
    answerType = Sect3dWindow::kDataProject;
    v.window.saveDataButton->click();
    Sect3dState back;
    EXPECT_TRUE(back.LoadProject(dir.filePath(QStringLiteral("fence.prj")).toStdString(),
                                 [](const Error &) {}));

    // A folder that does not exist: reported.
    answer = dir.filePath(QStringLiteral("none/slice.dat"));
    answerType = Sect3dWindow::kDataXYPlane;
    v.window.saveDataButton->click();
    EXPECT_EQ(errors.size(), 1);
}


std::string fileText(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

TEST(Sect3dWindow, SurferSlicesWriteTheScripterProgramAndItsFiles)
{
    QTemporaryDir dir;
    Viewer v(3);
    v.window.cuttingTypeButton->setChecked(true); // depths from the surface: 0 … 100
    if (!v.window.sliceButton->isChecked())
        v.window.sliceButton->click();
    const bool shown = v.state.rows[0].visible;
    QStringList proposed, errors, messages;
    QString title;
    std::vector<QString> typed = {QStringLiteral("25"), QStringLiteral("500"), QStringLiteral("75")};
    v.window.runDialog = [&](QDialog &d) {
        auto *s = qobject_cast<SliceDialog *>(&d);
        if (!s)
            return d.exec();
        title = s->windowTitle();
        proposed.clear();
        for (int i = 0; i < s->depthTable->rowCount(); ++i) {
            proposed << s->depthTable->item(i, 1)->text();
            if (std::size_t(i) < typed.size())
                s->depthTable->item(i, 1)->setText(typed[std::size_t(i)]);
        }
        s->fenceCheck->setChecked(false); // separate maps
        s->xGridSpin->setValue(60);
        QTest::mouseClick(s->buildButton, Qt::LeftButton);
        return s->result();
    };
    QString folder = dir.path();
    QString preset;
    v.window.chooseHandOverFolder = [&](const QString &p) {
        preset = p;
        return folder;
    };
    v.window.showError = [&](const QString &t) { errors << t; };
    v.window.showMessage = [&](const QString &t) { messages << t; };
    ASSERT_TRUE(v.window.surferButton->isEnabled());
    v.window.surferButton->click();

    EXPECT_EQ(title, QStringLiteral("Depths from surface"));
    EXPECT_EQ(proposed, (QStringList {QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75")}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Surfer is not available on this system")));
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(dir.path())));
    // 500 lies outside the range and is dropped; separate maps from the surface keep the order.
    const std::string program = fileText(dir.filePath(QStringLiteral("tmp.bas")));
    ASSERT_EQ(program.rfind("Sub Main\r\n", 0), 0u);
    EXPECT_NE(program.find("dim mm(2) As Object\r\n"), std::string::npos);
    EXPECT_NE(program.find("NumCols:=60,NumRows:=100,"), std::string::npos);
    EXPECT_LT(program.find("map.Name=\"Slice 25\""), program.find("map.Name=\"Slice 75\""));
    EXPECT_NE(program.find("For i = 0 To 1\r\n"), std::string::npos);
    for (const char *f : {"data0.dat1", "data0.dat2", "data0.bln", "data1.dat2", "cont.lvl"})
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(f)))) << f;
    EXPECT_EQ(fileText(dir.filePath(QStringLiteral("cont.lvl"))).rfind("LVL2\r\n", 0), 0u);
    EXPECT_EQ(v.window.depthEdit->text(), QStringLiteral("75"));
    EXPECT_EQ(v.state.rows[0].visible, shown);

    // The XY plane hidden: no slice, no program, and the user is told.
    QFile::remove(dir.filePath(QStringLiteral("tmp.bas")));
    v.window.sliceButton->click();
    ASSERT_FALSE(v.window.sliceButton->isChecked());
    const bool hidden = v.state.rows[0].visible;
    v.window.surferButton->click();
    EXPECT_EQ(preset, dir.path()); // the last folder offered again
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("No slice could be built"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("tmp.bas"))));
    EXPECT_EQ(v.state.rows[0].visible, hidden);

    // Never the program's own folder.
    folder = QCoreApplication::applicationDirPath();
    v.window.surferButton->click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(messages.size(), 2);
}

// n curtains as addCurtains, laid out from the plan point (x0, y0) and `unit` plan units a metre
// (0.001: kilometres).
void addCurtainsAt(Sect3dState &s, int n, double x0, double y0, double unit)
{
    addCurtains(s, n);
    for (int k = 1; k <= n; ++k) {
        s.rows[std::size_t(k)].polyline = {{x0, y0 + 100.0 * k * unit},
                                           {x0 + 1000.0 * unit, y0 + 100.0 * k * unit}};
        s.PrepareLine(k);
        s.BuildLineMesh(k);
    }
    s.ComputeExtents();
    s.AutoColorLimits();
}

// The window shown with its slice at 50 m below the surface.
void showWithSlice(Viewer &v)
{
    v.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.window));
    v.window.DrawLinesPlan(-1);
    if (!v.window.sliceButton->isChecked())
        v.window.sliceButton->click();
    v.window.depthEdit->setText(QStringLiteral("50"));
    v.window.RebuildSlice();
}

// The picture of the fetch: four quadrants of their own colours.
QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x < w / 2 ? 255 : 0, y < h / 2 ? 255 : 0, 7));
    return image;
}

TEST(Sect3dWindow, AerialMapOnThePlanAndAsGroundTexture)
{
    Viewer v(3);
    v.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.window));
    v.window.DrawLinesPlan(-1);
    int programZone = 32, asked = 0;
    bool km = false;
    v.window.zone = [&] { return programZone; };
    v.window.setZone = [&](int z) { programZone = z; };
    v.window.askZone = [&](int z) {
        asked = z;
        return std::make_pair(-33, km);
    };
    struct Fetch {
        int width = 0, height = 0, zone = 0;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    } fetched;
    v.window.fetchAerial = [&](int w, int h, int z, double x1, double y1, double x2, double y2) {
        fetched = {w, h, z, x1, y1, x2, y2};
        return quadrants(w, h);
    };
    // The 3D extent wholly inside the plotted plan: the texture is cut on all four sides.
    LinesPlanView &plan = *v.window.linesPlan;
    const QRectF area = plan.plotArea();
    const QPointF nw = plan.toPlan(area.topLeft()), se = plan.toPlan(area.bottomRight());
    Chart3dAxes &axes = v.window.view3d->axes();
    axes.bottom.SetMinMax(nw.x() + 0.25 * (se.x() - nw.x()), nw.x() + 0.75 * (se.x() - nw.x()));
    axes.depth.SetMinMax(se.y() + 0.25 * (nw.y() - se.y()), se.y() + 0.75 * (nw.y() - se.y()));
    QTest::mouseClick(v.window.mapButton, Qt::LeftButton);

    EXPECT_EQ(asked, 32);
    EXPECT_EQ(programZone, -33);
    EXPECT_EQ(fetched.zone, -33);
    EXPECT_EQ(fetched.width, qRound(area.width()));
    EXPECT_EQ(fetched.height, qRound(area.height()));
    EXPECT_NEAR(fetched.x1, nw.x(), 1e-6);
    EXPECT_NEAR(fetched.y1, nw.y(), 1e-6);
    EXPECT_NEAR(fetched.x2, se.x(), 1e-6);
    EXPECT_NEAR(fetched.y2, se.y(), 1e-6);
    EXPECT_TRUE(plan.map.active);
    EXPECT_FALSE(plan.map.image.isNull());
    const QImage &texture = v.window.mapPicture();
    ASSERT_FALSE(texture.isNull());
    EXPECT_NEAR(texture.width(), fetched.width / 2, 1);
    EXPECT_NEAR(texture.height(), fetched.height / 2, 1);
    // The centre of the picture lies at the centre of the texture: all four quadrants remain.
    EXPECT_EQ(texture.pixel(0, 0), qRgb(255, 255, 7));
    EXPECT_EQ(texture.pixel(texture.width() - 1, texture.height() - 1), qRgb(0, 0, 7));
    ASSERT_EQ(v.window.mapCorners().size(), 4u);
    EXPECT_NEAR(v.window.mapCorners()[0].re, axes.bottom.minimum, 1e-9);
    EXPECT_NEAR(v.window.mapCorners()[0].im, axes.depth.maximum, 1e-9);
    EXPECT_NEAR(v.window.mapCorners()[2].re, axes.bottom.maximum, 1e-9);
    EXPECT_NEAR(v.window.mapCorners()[2].im, axes.depth.minimum, 1e-9);

    // Kilometres: the corners go to the service in metres. An extent larger than the plot keeps
    // the whole picture.
    km = true;
    axes.bottom.SetMinMax(nw.x() - 1e5, se.x() + 1e5);
    axes.depth.SetMinMax(se.y() - 1e5, nw.y() + 1e5);
    QTest::mouseClick(v.window.mapButton, Qt::LeftButton);
    EXPECT_NEAR(fetched.x2, se.x() * 1000, 1e-3);
    EXPECT_EQ(v.window.mapPicture().size(), QSize(fetched.width, fetched.height));

    // Any other button removes the map.
    QTest::mouseClick(v.window.mapButton, Qt::RightButton);
    EXPECT_FALSE(plan.map.active);
    EXPECT_TRUE(v.window.mapPicture().isNull());
    EXPECT_TRUE(v.window.mapCorners().empty());
}

// The colour distance of two pixels.
int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
        + std::abs(qBlue(a) - qBlue(b));
}

TEST(Sect3dWindow, CopySliceToTheMapsAndRemoveIt)
{
    Viewer v(3);
    showWithSlice(v);
    GraphicsMap graphics;
    bool graphicsShown = false;
    v.window.graphicsMap = [&] { return graphicsShown ? &graphics : nullptr; };
    LinesPlanView &plan = *v.window.linesPlan;
    // The popup's states follow the XY plane and the overlay.
    v.window.optionsButton->click();
    v.window.optionsMenu->hide();
    EXPECT_TRUE(v.window.copySliceAction->isEnabled());
    EXPECT_FALSE(v.window.removeSliceAction->isEnabled());

    v.window.copySliceAction->trigger();
    ASSERT_TRUE(plan.slice.active);
    EXPECT_EQ(plan.slice.transparency, 0); // no aerial map under it
    EXPECT_TRUE(v.window.removeSliceAction->isEnabled());
    // The plan box of the slice points: x 0 … 1000, y 100 … 300; its north-west pixel first.
    EXPECT_EQ(v.window.sliceLow(), (complexM {0, 100}));
    EXPECT_EQ(v.window.sliceHigh(), (complexM {1000, 300}));
    EXPECT_DOUBLE_EQ(plan.slice.x1, 0);
    EXPECT_DOUBLE_EQ(plan.slice.y1, 300);
    // Values grow to the north: the picture's top row has the colour of the northern values.
    const ContourSection &contour = v.window.sliceContour().section();
    double south = 1e300, north = -1e300;
    for (std::size_t i = 1; i < v.state.rows[0].vertices.size(); ++i) {
        const p3d &p = v.state.rows[0].vertices[i];
        if (p.y == 100 && p.x == 500)
            south = p.value;
        if (p.y == 300 && p.x == 500)
            north = p.value;
    }
    ASSERT_LT(south, north);
    const QImage &picture = plan.slice.image;
    const QRgb top = picture.pixel(picture.width() / 2, 2);
    const QRgb bottom = picture.pixel(picture.width() / 2, picture.height() - 3);
    const QRgb northColour = 0xFF000000u | plot::toQColor(contour.LevelColor(north)).rgb();
    const QRgb southColour = 0xFF000000u | plot::toQColor(contour.LevelColor(south)).rgb();
    EXPECT_LT(colourDistance(top, northColour), colourDistance(top, southColour));
    EXPECT_LT(colourDistance(bottom, southColour), colourDistance(bottom, northColour));
    EXPECT_EQ(graphics.slicePicture(), nullptr); // the map window was not shown
    // The plan shows the picture in its place: y 150 lies three quarters of the way south.
    const QImage shown = plan.grab().toImage();
    const QPoint at = plan.toPixel(500, 150).toPoint();
    EXPECT_LT(colourDistance(shown.pixel(at), picture.pixel(500, 750)), 40);
    EXPECT_GT(colourDistance(shown.pixel(at), qRgb(255, 255, 255)), 40);

    // With the aerial map shown and the "Graphics map" open: 60 % transparent, and onto the map.
    v.window.fetchAerial = [](int w, int h, int, double, double, double, double) {
        return quadrants(w, h);
    };
    QTest::mouseClick(v.window.mapButton, Qt::LeftButton);
    graphics.show();
    graphicsShown = true;
    v.window.copySliceAction->trigger();
    EXPECT_EQ(plan.slice.transparency, 60);
    plot::ImageItem *item = graphics.slicePicture();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->active);
    EXPECT_EQ(item->image.size(), picture.size());
    ASSERT_EQ(graphics.sliceCorners()->count(), 2);
    EXPECT_DOUBLE_EQ(graphics.sliceCorners()->xValue(0), 0);
    EXPECT_DOUBLE_EQ(graphics.sliceCorners()->yValue(0), 100);
    EXPECT_DOUBLE_EQ(graphics.sliceCorners()->xValue(1), 1000);
    EXPECT_DOUBLE_EQ(graphics.sliceCorners()->yValue(1), 300);
    // The south-west pixel first there.
    EXPECT_EQ(item->image.pixel(500, 0), plan.slice.image.pixel(500, 999));
    // The picture under everything else on the map.
    EXPECT_EQ(graphics.chart().data().image(0), item);

    // "Remove slice": off the plan, the copy on the map stays.
    v.window.removeSliceAction->trigger();
    EXPECT_FALSE(plan.slice.active);
    EXPECT_FALSE(v.window.removeSliceAction->isEnabled());
    EXPECT_TRUE(item->active);

    // The XY plane hidden: the item is disabled and nothing is copied.
    v.window.sliceButton->click();
    EXPECT_FALSE(v.window.copySliceAction->isEnabled());
    v.window.copySliceAction->trigger();
    v.window.CopySliceToMap();
    EXPECT_FALSE(plan.slice.active);

    // A depth below every curtain: too few points, the overlay stays off.
    v.window.sliceButton->click();
    v.window.depthEdit->setText(QStringLiteral("5000"));
    v.window.copySliceAction->trigger();
    EXPECT_FALSE(plan.slice.active);
    EXPECT_FALSE(v.window.removeSliceAction->isEnabled());
}

QByteArray bytesOfFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The answer for `args` of xmllint of the Debian package libxml2-utils (not another one that
// comes first on PATH), or nothing when it did not run.
std::optional<QString> xmllint(const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/xmllint"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput())
        + QString::fromUtf8(p.readAllStandardError());
}

double xpathNumber(const QString &kml, const char *element)
{
    const auto out = xmllint(
        {QStringLiteral("--xpath"),
         QStringLiteral("string(//*[local-name()='%1'])").arg(QLatin1String(element)), kml});
    return out ? out->trimmed().toDouble() : std::nan("");
}

TEST(Sect3dWindow, KmlGroundOverlayOfTheSlice)
{
    QTemporaryDir dir;
    for (const int zone : {33, -33}) {
        // Kilometres with the km box of the zone dialog checked: the corners are scaled as the
        // map's are.
        for (const bool km : {false, true}) {
            Viewer v(0);
            const double unit = km ? 0.001 : 1.0;
            addCurtainsAt(v.state, 3, 480000 * unit, (zone > 0 ? 5500000 : 7500000) * unit, unit);
            v.window.FillLinesTable();
            showWithSlice(v);
            v.window.zone = [&] { return zone; };
            v.window.askZone = [&](int z) { return std::make_pair(z, km); };
            v.window.fetchAerial = [](int w, int h, int, double, double, double, double) {
                return quadrants(w, h);
            };
            QStringList messages, errors;
            v.window.showMessage = [&](const QString &t) { messages << t; };
            v.window.showError = [&](const QString &t) { errors << t; };
            const QString base = dir.filePath(QStringLiteral("slice%1%2").arg(zone).arg(km));
            v.window.chooseDataFile = [&](const QString &, int &type) {
                type = Sect3dWindow::kDataKml;
                return base + QStringLiteral(".txt");
            };
            // No slice on the map: said, nothing written.
            v.window.saveDataButton->click();
            ASSERT_EQ(messages, QStringList {QStringLiteral("Copy the slice to the map first")});
            EXPECT_FALSE(QFile::exists(base + QStringLiteral(".kml")));
            EXPECT_FALSE(QFile::exists(base + QStringLiteral(".png")));

            QTest::mouseClick(v.window.mapButton, Qt::LeftButton); // the km factor
            v.window.copySliceAction->trigger();
            ASSERT_TRUE(v.window.linesPlan->slice.active);
            v.window.saveDataButton->click();
            EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
            EXPECT_EQ(messages.size(), 1);
            const QString kml = base + QStringLiteral(".kml");
            const QByteArray text = bytesOfFile(kml);
            ASSERT_FALSE(text.isEmpty());
            EXPECT_EQ(text.count('\n'), 21);
            EXPECT_EQ(text.count("\r\n"), 21);
            EXPECT_TRUE(text.contains(
                QStringLiteral("<href>slice%1%2.png</href>").arg(zone).arg(km).toUtf8()));

            // The PNG: 1000 x 1000, 16 bits a sample, RGB (IHDR after the signature).
            const QByteArray png = bytesOfFile(base + QStringLiteral(".png"));
            ASSERT_GE(png.size(), 33);
            EXPECT_EQ(png.mid(12, 4), QByteArray("IHDR"));
            const auto be32 = [&](int at) {
                return (quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16)
                    | (quint32(quint8(png[at + 2])) << 8) | quint32(quint8(png[at + 3]));
            };
            EXPECT_EQ(be32(16), 1000u);
            EXPECT_EQ(be32(20), 1000u);
            EXPECT_EQ(int(png[24]), 16); // bit depth
            EXPECT_EQ(int(png[25]), 2); // colour type RGB
            // North at the top: the image's top row is the overlay's first row.
            const QImage read(base + QStringLiteral(".png"));
            ASSERT_EQ(read.size(), QSize(1000, 1000));
            const QImage &overlay = v.window.linesPlan->slice.image;
            EXPECT_LT(colourDistance(read.pixel(500, 2), overlay.pixel(500, 2)), 6);
            EXPECT_LT(colourDistance(read.pixel(500, 997), overlay.pixel(500, 997)), 6);

            // The box as a KML reader sees it.
            int exitCode = -1;
            const auto checked = xmllint({QStringLiteral("--noout"), kml}, &exitCode);
            ASSERT_TRUE(checked) << "xmllint (Debian package libxml2-utils) did not run";
            EXPECT_EQ(exitCode, 0) << checked->toStdString();
            const double east = xpathNumber(kml, "east"), west = xpathNumber(kml, "west");
            const double north = xpathNumber(kml, "north"), south = xpathNumber(kml, "south");
            EXPECT_GT(east, west) << zone << km;
            EXPECT_GT(north, south) << zone << km;
            EXPECT_EQ(north > 0, zone > 0);
            // Zone 33 lies between 12 and 18 degrees east.
            EXPECT_GT(west, 12.0);
            EXPECT_LT(east, 18.0);
        }
    }
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
