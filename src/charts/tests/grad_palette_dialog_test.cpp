// The colour palette dialog on the offscreen platform: editing the key colours with the mouse
// and keys, the controls, the files, and the scale picture.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "charts/grad_palette_dialog.h"
#include "charts/plot/colors.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// The "Standard" palette on a 420-pixel scale: 4 pixels per percent, marks at x = 10, 90, 170,
// 250, 330 and 410.
struct Fixture : ::testing::Test {
    TGradPalette palette;
    GradPaletteDialog dialog;

    void SetUp() override
    {
        palette.SetDefault();
        dialog.Palette = &palette;
        dialog.LoadPalette();
        dialog.scaleView->resize(420, 50);
    }
    static int px(double percent) { return int(10 + 4 * percent); }
    void press(int x, Qt::KeyboardModifiers mods = {}, int y = 5)
    {
        QTest::mouseMove(dialog.scaleView, QPoint(x, y));
        QTest::mousePress(dialog.scaleView, Qt::LeftButton, mods, QPoint(x, y));
    }
    void release(int x, int y = 5) { QTest::mouseRelease(dialog.scaleView, Qt::LeftButton, {}, QPoint(x, y)); }
    void click(int x, Qt::KeyboardModifiers mods = {}, int y = 5)
    {
        press(x, mods, y);
        release(x, y);
    }
};

using PaletteDialog = Fixture;

TEST_F(PaletteDialog, CtrlClickAddsAndRemovesKeyColours)
{
    click(px(30), Qt::ControlModifier);
    ASSERT_EQ(palette.Colors.size(), 7u);
    EXPECT_EQ(dialog.SelectedTick, 2);
    EXPECT_DOUBLE_EQ(palette.Positions[2], 30);
    TGradPalette before;
    before.SetDefault();
    EXPECT_EQ(palette.Colors[2], ColorAtPosition(before, 30));

    click(px(40), Qt::ControlModifier); // on the mark at 40 %: removed
    ASSERT_EQ(palette.Colors.size(), 6u);
    EXPECT_EQ(palette.Positions, (arofdoubleM{0, 20, 30, 60, 80, 100}));

    click(px(0), Qt::ControlModifier); // the first and last marks stay
    click(px(100), Qt::ControlModifier);
    EXPECT_EQ(palette.Colors.size(), 6u);
    EXPECT_EQ(dialog.SelectedTick, 5);
}

TEST_F(PaletteDialog, DraggingMovesInnerMarksOnly)
{
    press(px(20));
    EXPECT_EQ(dialog.DraggedTick, 1);
    QTest::mouseMove(dialog.scaleView, QPoint(px(25), 5));
    EXPECT_DOUBLE_EQ(palette.Positions[1], 25);
    // Past its neighbour the mark changes places and stays the dragged one.
    QTest::mouseMove(dialog.scaleView, QPoint(px(45), 5));
    EXPECT_DOUBLE_EQ(palette.Positions[2], 45);
    EXPECT_EQ(dialog.DraggedTick, 2);
    EXPECT_EQ(palette.Colors[2], 16733989);
    release(px(45));
    EXPECT_EQ(dialog.DraggedTick, -1);

    press(px(0));
    EXPECT_EQ(dialog.DraggedTick, -1);
    QTest::mouseMove(dialog.scaleView, QPoint(px(10), 5));
    release(px(10));
    EXPECT_DOUBLE_EQ(palette.Positions[0], 0);
}

TEST_F(PaletteDialog, ClicksAwayFromMarksSelectNothing)
{
    click(px(60));
    EXPECT_EQ(dialog.SelectedTick, 3);
    click(px(20) + 5); // five pixels off: no mark
    EXPECT_EQ(dialog.SelectedTick, 3);
    click(px(20) + 4);
    EXPECT_EQ(dialog.SelectedTick, 1);
    click(px(80), {}, 20); // below the strip of marks
    EXPECT_EQ(dialog.SelectedTick, 1);
}

TEST_F(PaletteDialog, DeleteKeyAndColourTable)
{
    click(px(40));
    QTest::keyClick(&dialog, Qt::Key_Delete);
    EXPECT_EQ(palette.Positions, (arofdoubleM{0, 20, 60, 80, 100}));
    click(px(0));
    QTest::keyClick(&dialog, Qt::Key_Delete);
    EXPECT_EQ(palette.Colors.size(), 5u);

    click(px(60));
    dialog.pickColor(1, 3);
    EXPECT_EQ(palette.Colors[2], PickerColors()[19]);
    // Selecting a colour of the table moves the table's current cell to it.
    click(px(80));
    click(px(60));
    EXPECT_EQ(dialog.colorTable->currentRow(), 1);
    EXPECT_EQ(dialog.colorTable->currentColumn(), 3);
}

TEST_F(PaletteDialog, ControlsAndClosing)
{
    EXPECT_TRUE(dialog.continuousCheck->isChecked()); // continuous
    EXPECT_FALSE(dialog.stepsSpin->isVisibleTo(&dialog));
    dialog.presetCombo->setCurrentIndex(2);
    EXPECT_EQ(palette.Colors, (arofintM{0xFFFFFF, 0x000000}));

    dialog.continuousCheck->setChecked(false);
    EXPECT_TRUE(palette.Stepped);
    EXPECT_TRUE(dialog.stepsSpin->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.stepsLabel->isVisibleTo(&dialog));
    dialog.stepsSpin->setValue(5);
    EXPECT_EQ(palette.Steps, 5);

    palette.Stepped = false;
    palette.Steps = 16;
    dialog.done(QDialog::Accepted); // closing writes the controls back
    EXPECT_TRUE(palette.Stepped);
    EXPECT_EQ(palette.Steps, 5);
}

TEST(PaletteDialogShow, SteppedControlsOnlyWhenAllowed)
{
    TGradPalette palette;
    palette.SetDefault();
    palette.SteppedAllowed = false;
    GradPaletteDialog dialog;
    dialog.Palette = &palette;
    dialog.LoadPalette();
    dialog.SelectedTick = 3;
    dialog.show();
    EXPECT_FALSE(dialog.continuousCheck->isVisible());
    EXPECT_FALSE(dialog.stepsSpin->isVisible());
    EXPECT_EQ(dialog.SelectedTick, 0);
    dialog.close();
}

TEST_F(PaletteDialog, FilesThroughTheDialog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString name = dir.filePath("mine.txt");
    ASSERT_TRUE(dialog.saveFile(name));
    EXPECT_TRUE(name.endsWith("mine.csf"));
    palette.SetPredefined(0);
    ASSERT_TRUE(dialog.openFile(name));
    TGradPalette standard;
    standard.SetDefault();
    EXPECT_EQ(palette.Colors, standard.Colors);
    EXPECT_FALSE(dialog.openFile(dir.filePath("none.csf")));
}

TEST(PaletteScale, Picture)
{
    TGradPalette palette;
    palette.SetDefault();
    QImage img(420, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    arofintM histogram(20, 5);
    histogram[10] = 25;
    {
        QPainter p(&img);
        DrawPaletteScale(p, 420, 50, palette, 2, histogram);
    }
    // Column x shows colour x - 10 of 401 evenly spaced ones; the frame covers x = 10 and 409.
    const arofintM colours = PaletteColors(400, palette.Colors, palette.Positions);
    EXPECT_EQ(img.pixelColor(11, 40), plot::toQColor(colours[1]));
    EXPECT_EQ(img.pixelColor(210, 40), plot::toQColor(colours[200]));
    EXPECT_EQ(img.pixelColor(408, 40), plot::toQColor(colours[398]));
    EXPECT_EQ(img.pixelColor(10, 40), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(409, 40), QColor(Qt::black));
    // Marks: silver inside, the selected one outlined red.
    EXPECT_EQ(img.pixelColor(170, 4), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(img.pixelColor(170 - 4, 1), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(90 - 4, 1), QColor(Qt::gray));
    // The histogram's peak is drawn half the height above the bottom.
    const int peakX = roundToInt(400 * 10.5 / 20 + 10);
    EXPECT_EQ(img.pixelColor(peakX, 50 - 2 - 25), QColor(0xC0, 0xC0, 0xC0));

    // Stepped with four steps: four colour bands across the scale.
    palette.Stepped = true;
    palette.Steps = 4;
    img.fill(Qt::white);
    {
        QPainter p(&img);
        DrawPaletteScale(p, 420, 50, palette, 0, {});
    }
    int bands = 0;
    QColor last;
    for (int x = 11; x <= 408; ++x) {
        const QColor c = img.pixelColor(x, 30);
        if (c != last)
            ++bands;
        last = c;
    }
    EXPECT_EQ(bands, 4);

    // Equal histogram counts and a scale narrower than its margins draw without fault.
    QImage small(15, 20, QImage::Format_RGB32);
    QPainter p(&small);
    DrawPaletteScale(p, 15, 20, palette, 0, arofintM(12, 3));
}

}  // namespace KESTRANE_UNITY_ID
