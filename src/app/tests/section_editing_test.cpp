// The block section of the main window edits with the mouse as it opens: a click paints the
// cursor value into the cell under it, Ctrl+Z takes it back, an inserted mesh line marks the
// sensitivity matrix stale. The window forwards the model keys, shows the cursor readout, and
// runs "Model smooth/raster" and the section's setup with the contour section beside it.

#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/section2d/cell_dialogs.h"
#include "charts/section2d/mesh_section.h"
#include "charts/section2d/model_setup_dialog.h"
#include "dialog_watch.h"
#include "numerics/number_text.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// Drives the block section through a shown main window with synthetic mouse and key events, then
// reads the effect from the mesh, the view state and the status bar. The SectionEditing fixture
// opens the example file before a test body runs. pixelOf turns model coordinates into widget
// pixels, and moveOver sends a bare mouse move, which sets the cell under the cursor that later
// keys act on. The tests hold references into the live mesh, so a change is visible as soon as the
// event call returns.
const std::filesystem::path &kExample = kestrane::test::kExampleData;

// Rounds to the nearest pixel, halves upwards: 12.5 gives 13. The axes must already be laid out,
// so the section has to be shown first.
QPoint pixelOf(const TTModelSection2d &s, double x, double z)
{
    return {int(std::floor(s.data().bottomAxis().valueToPixel(x) + 0.5)),
            int(std::floor(s.data().leftAxis().valueToPixel(z) + 0.5))};
}

// The main window shown on the example data file.
class SectionEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before show(), so the window gets an empty list in place of the test program's own
        // command line.
        w->commands().arguments = [] { return QStringList(); };
        w->show();
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on a
        // loaded mesh; the collected prompter errors go into the message.
        ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())))
            << w.prompter.errors.join("|").toStdString();
    }
    kestrane::test::TestMainWindow w;
};

TEST_F(SectionEditing, TheBlockSectionEditsWithTheMouse)
{
    TTModelSection2d &section = *w->views().blockSection;
    ASSERT_TRUE(section.isVisible());
    MeshModel &mesh = section.model();
    ASSERT_GE(mesh.lastcol, 2);
    ASSERT_GE(mesh.lastrow, 2);

    const double x = (mesh.xnodes[1] + mesh.xnodes[2]) / 2;
    // NodeZ is asked per column and row because a horizontal line need not have one depth; the
    // mean of the four corners gives the middle of cell (1, 1).
    const double z = (mesh.NodeZ(1, 1) + mesh.NodeZ(1, 2) + mesh.NodeZ(2, 1) + mesh.NodeZ(2, 2)) / 4;
    const double before = mesh.grids[0][1][1];
    // The painted value must differ from the old one, or the click would prove nothing: a cell at
    // 0.25 is painted 0.5, any other 0.25.
    const double painted = before == 0.25 ? 0.5 : 0.25;
    section.view().cursorvalue = painted;
    QTest::mouseClick(&section, Qt::LeftButton, Qt::NoModifier, pixelOf(section, x, z));
    EXPECT_EQ(mesh.grids[0][1][1], painted);
    QTest::keyClick(w.form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mesh.grids[0][1][1], before);

    // A vertical line put through a horizontal one changes the geometry the matrix was built for.
    w->state().forward.matrixdirty = false;
    section.view().editmode = kModeAddLine;
    const std::size_t columns = mesh.xnodes.size();
    // The middle of the line between rows 0 and 1, within column 1: a click there adds one X node,
    // hence one more column.
    const double lineZ = (mesh.NodeZ(1, 1) + mesh.NodeZ(2, 1)) / 2;
    QTest::mouseClick(&section, Qt::LeftButton, Qt::NoModifier, pixelOf(section, x, lineZ));
    EXPECT_EQ(mesh.xnodes.size(), columns + 1);
    EXPECT_TRUE(w->state().forward.matrixdirty);
}

// sendEvent delivers the move before it returns, without touching the real cursor, so callers can
// read the view and the status bar on the next line.
void moveOver(TTModelSection2d &s, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(s.mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&s, &e);
}

TEST_F(SectionEditing, TheWindowForwardsTheModelKeysAndShowsTheReadout)
{
    TTModelSection2d &section = *w->views().blockSection;
    ASSERT_TRUE(section.isVisible());
    MeshModel &mesh = section.model();
    const double x = (mesh.xnodes[1] + mesh.xnodes[2]) / 2;
    const double z = (mesh.NodeZ(1, 1) + mesh.NodeZ(1, 2) + mesh.NodeZ(2, 1) + mesh.NodeZ(2, 2)) / 4;
    moveOver(section, pixelOf(section, x, z));
    ASSERT_EQ(section.view().cursorcol, 1);
    ASSERT_EQ(section.view().cursorrow, 1);

    // The readout on panels 1, 3 and 4: position with the cell, the value in g/cm^3, the mode.
    MainStatusBar &bar = *w->views().statusBar;
    // The readout counts cells from 1 while cursorcol and cursorrow count from 0, so cell (1, 1)
    // reads as 2 and 2.
    EXPECT_TRUE(bar.panelText(1).endsWith(QStringLiteral(" cellX:2 cellZ:2"))) << bar.panelText(1).toStdString();
    EXPECT_TRUE(bar.panelText(3).endsWith(QStringLiteral(" g/cm^3"))) << bar.panelText(3).toStdString();
    EXPECT_EQ(bar.panelText(4), QStringLiteral("Editing"));

    // Delete writes the half-space value, F fixes the cell; a text field keeps its keys.
    mesh.grids[0][1][1] = mesh.halfspace + 0.5;
    const double cursor = section.view().cursorvalue;
    QTest::keyClick(w.form.get(), Qt::Key_Delete);
    EXPECT_EQ(mesh.grids[0][1][1], mesh.halfspace);
    EXPECT_EQ(section.view().cursorvalue, cursor);
    const bool fixed = mesh.fixedcells[1][1];
    QTest::keyClick(w.form.get(), Qt::Key_F);
    EXPECT_EQ(mesh.fixedcells[1][1], !fixed);
    QTest::keyClick(w.form.get(), Qt::Key_F);
    EXPECT_EQ(mesh.fixedcells[1][1], fixed);
}

TEST_F(SectionEditing, TheReadoutIsOfOneMousePositionAndEmptyOffTheCells)
{
    TTModelSection2d &section = *w->views().blockSection;
    ASSERT_TRUE(section.isVisible());
    const MeshModel &mesh = section.model();
    ASSERT_GE(mesh.lastcol, 2);
    ASSERT_GE(mesh.lastrow, 2);
    MainStatusBar &bar = *w->views().statusBar;
    const QRectF P = section.data().layout().plotRect;
    // Middle of cell (i, j), with i the column and j the row, both from 0; it needs nodes i + 1
    // and j + 1, which the last cell still has.
    const auto centre = [&](int i, int j) {
        const double x = (mesh.xnodes[std::size_t(i)] + mesh.xnodes[std::size_t(i) + 1]) / 2;
        const double z = (mesh.NodeZ(i, j) + mesh.NodeZ(i, j + 1) + mesh.NodeZ(i + 1, j)
                          + mesh.NodeZ(i + 1, j + 1)) / 4;
        return pixelOf(section, x, z);
    };
    const int last = mesh.lastcol;
    // Cells and places off the cells alternate, so text left from the position before would fail
    // the next case. The last column is probed in row 2, which is why lastrow must be at least 2.
    const struct {
        const char *where;
        QPoint at;
        int column, row; // -1: no cell there
    } cases[] = {
        {"the last column", centre(last, 2), last, 2},
        {"the colour bar", QPoint(int(P.right()) + section.bargap + section.barwidth / 2,
                                  int(P.center().y())), -1, -1},
        {"a cell of the first column", centre(0, 1), 0, 1},
        {"the left axis", QPoint(int(P.left()) - 15, int(P.center().y())), -1, -1},
        {"a middle cell", centre(1, 1), 1, 1},
    };
    for (const auto &k : cases) {
        moveOver(section, k.at);
        if (k.column < 0) {
            for (int panel : {1, 3, 4})
                EXPECT_TRUE(bar.panelText(panel).isEmpty())
                    << k.where << ", panel " << panel << ": " << bar.panelText(panel).toStdString();
            continue;
        }
        // "X:x Z:z cellX:c cellZ:r": x lies in column c, and panel 3 holds that cell's value.
        const QStringList parts = bar.panelText(1).split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 4) << k.where << ": " << bar.panelText(1).toStdString();
        const double x = parts[0].mid(2).toDouble();
        EXPECT_GE(x, mesh.xnodes[std::size_t(k.column)] - 1) << k.where;
        EXPECT_LE(x, mesh.xnodes[std::size_t(k.column) + 1] + 1) << k.where;
        EXPECT_EQ(parts[2], QStringLiteral("cellX:%1").arg(k.column + 1)) << k.where;
        EXPECT_EQ(parts[3], QStringLiteral("cellZ:%1").arg(k.row + 1)) << k.where;
        EXPECT_EQ(bar.panelText(3),
                  QString::fromStdString(ValueToStr(mesh.CellValue(k.column, k.row), 1, true))
                      + QStringLiteral(" g/cm^3"))
            << k.where;
        EXPECT_EQ(bar.panelText(4), QStringLiteral("Editing")) << k.where;
    }
}

TEST_F(SectionEditing, ModelSmoothRasterAppliesThePreviewAsOneUndoStep)
{
    QAction *item = w->views().menus->action("Cellssummarzation1");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->property(kWiredProperty).toBool());
    TTModelSection2d &section = *w->views().blockSection;
    MeshModel &mesh = section.model();
    ASSERT_GE(mesh.lastrow, 1);
    mesh.SaveUndo();
    const ararofdoubleM before = mesh.grids[0];
    mesh.grids[0][1][0] = before[1][0] + 1.0; // a spike to smooth
    // The spiked model becomes an undo state of its own, so that the single Undo below must land
    // on the spike and not on the model before it.
    mesh.SaveUndo();

    kestrane::test::DialogWatch<CellsSummarizationDialog> watch([](CellsSummarizationDialog &d) {
        EXPECT_EQ(d.operation->currentIndex(), 1); // "Smooth"
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
        d.accept();
    });
    item->trigger();
    EXPECT_EQ(watch.shown, 1);
    EXPECT_LT(mesh.grids[0][1][0], before[1][0] + 1.0);
    ASSERT_TRUE(mesh.Undo());
    EXPECT_EQ(mesh.grids[0][1][0], before[1][0] + 1.0);
}

TEST_F(SectionEditing, SetupApplyGivesTheContourSectionTheMargins)
{
    TTModelSection2d &section = *w->views().blockSection;
    kestrane::test::DialogWatch<ModelSetupDialog> watch([](ModelSetupDialog &d) {
        d.leftEdit->setValue(40);
        QTest::mouseClick(d.applyButton, Qt::LeftButton);
        // The dialog is rejected after Apply, so the margin checked below shows that applied
        // values survive closing without OK.
        d.reject();
    });
    // The item is taken by position, so a new entry ahead of it in commonmenu would make this
    // trigger another one.
    section.commonmenu->actions().at(2)->trigger(); // "Setup"
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(section.data().MarginLeft, 40);
    EXPECT_EQ(w->views().contourSection->data().MarginLeft, 40);
}

}  // namespace KESTRANE_UNITY_ID
