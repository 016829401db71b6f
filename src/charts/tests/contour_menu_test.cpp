// The contour section chart's menu, readouts, smooth picture and exports on the offscreen
// platform: where a right click opens the menu, what each command does to the chart, the band
// under the cursor, the smooth picture's colours against the palette, and the files written.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

#include "charts/contour/contour_setup_dialog.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/panel_preview.h"
#include "charts/raster/triangle_raster.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// 20 x 10 grid nodes 10 m by 5 m; the value rises from lo at x = 0 to hi at x = 190.
void makeRamp(TPseudoSection2d &c, double lo, double hi, int levels)
{
    ContourSection &s = c.section();
    s.showisolines = false;
    s.levelcount = levels;
    s.gridmode = true;
    s.gridx.clear();
    s.gridz.clear();
    for (int i = 0; i < 20; ++i)
        s.gridx.push_back(10.0 * i);
    for (int j = 0; j < 10; ++j)
        s.gridz.push_back(5.0 * j);
    // Indexed by column first and depth second: 20 columns of 10 values each. All values in a
    // column are equal, so the bands stand upright and any depth gives the same reading.
    s.gridvalues.assign(20, arofdoubleM(10, 0.0));
    for (int i = 0; i < 20; ++i)
        s.gridvalues[std::size_t(i)].assign(10, lo + (hi - lo) * i / 19.0);
    // The order matters: the grid has to be rebuilt before levels can be made from its range, the
    // picture needs the levels, and the pixel conversions used by the tests need the layout.
    c.Rebuild(true);
    c.MakeLevels();
    c.Redraw();
    c.relayout();
}

// The data x at which the ramp of makeRamp has value v.
double rampX(double v, double lo, double hi)
{
    // For example, 15 on a ramp from 0 to 40 lies at 15 / 40 * 190 = 71.25.
    return (v - lo) / (hi - lo) * 190.0;
}

QPoint pixelAt(TPseudoSection2d &c, double x, double z)
{
    return QPoint(int(std::lround(c.bottomAxis().valueToPixel(x))),
                  int(std::lround(c.leftAxis().valueToPixel(z))));
}

// A mouse move over the chart (never shown, so sent straight to it).
void moveTo(TPseudoSection2d &c, const QPoint &pos)
{
    // No button is held, so the chart takes this as plain hovering and not as part of a drag.
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(c.mapToGlobal(pos)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &e);
}

QPoint colourBarPoint(const TPseudoSection2d &c)
{
    // The bar stands to the right of the plot, so a point 15 pixels beyond the edge at half height
    // falls on it.
    const QRectF P = c.data().layout().plotRect;
    return QPoint(int(P.right()) + 15, int(P.center().y()));
}

// Each test gets a new chart of fixed size, a count of the settingsChanged signals and a list of
// the error texts. The handler for errors collects them, so a failure does not open a message
// window that would block the run.
class ContourMenu : public ::testing::Test {
protected:
    TPseudoSection2d c;
    int changes = 0;
    QStringList errors;

    void SetUp() override
    {
        c.resize(800, 400);
        QObject::connect(&c, &TPseudoSection2d::settingsChanged, [this] { ++changes; });
        c.showError = [this](const QString &t) { errors << t; };
    }

    // Relies on the menu's actions standing in the same order as the values of the enumeration.
    QAction *item(ContourMenuItem i) const { return c.popupmenu->actions().at(int(i)); }
};

TEST_F(ContourMenu, ARightClickOnTheColourBarOpensTheMenuOnThePictureItDoesNot)
{
    makeRamp(c, 0, 40, 3);
    const QRect picture = c.pictureRect();
    ASSERT_TRUE(picture.isValid());
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, picture.center());
    EXPECT_FALSE(c.popupmenu->isVisible());

    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, colourBarPoint(c));
    // A click on the bar also leaves its zone in the chart, here 2; the picture itself reports 0
    // in the readout test.
    EXPECT_EQ(c.zone, 2);
    ASSERT_TRUE(c.popupmenu->isVisible());
    // Nine items, the first four with the state's check marks, captions from the section texts.
    const QList<QAction *> items = c.popupmenu->actions();
    ASSERT_EQ(items.size(), 9);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Log data scale"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Smooth mode"));
    EXPECT_EQ(items[8]->text(), QStringLiteral("Default"));
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[3]->isChecked()); // the colour bar is shown
    EXPECT_EQ(c.previewchart, &c);
    // Hidden again, so that the next check cannot mistake this menu for a newly opened one.
    c.popupmenu->hide();

    // Shift with the right button is the settings click, not the menu.
    QTest::mouseClick(&c, Qt::RightButton, Qt::ShiftModifier, colourBarPoint(c));
    EXPECT_FALSE(c.popupmenu->isVisible());
    c.popupmenu->hide();

    // In Russian.
    c.LanguageIndex = 1;
    // The menu is opened again after the language change, and its captions must follow the new
    // language by then.
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, colourBarPoint(c));
    EXPECT_EQ(c.popupmenu->actions()[1]->text(), QStringLiteral("Гладкий режим"));
    c.popupmenu->hide();
}

TEST_F(ContourMenu, ATriggeredItemRunsItsCommandAndTellsTheChange)
{
    makeRamp(c, 0, 40, 3);
    // Triggers the menu's own action, so the link from the item to its command is tested too,
    // unlike in the tests that call PopupMenuClick() directly.
    item(ContourMenuItem::ColorBar)->trigger();
    EXPECT_FALSE(c.section().showcolorbar);
    EXPECT_EQ(changes, 1);
    item(ContourMenuItem::GridPoints)->trigger();
    EXPECT_EQ(c.gridpointseries->active, false);
    EXPECT_FALSE(c.section().gridpointsvisible);
    item(ContourMenuItem::GridPoints)->trigger();
    EXPECT_TRUE(c.gridpointseries->active);
    // One point for each grid node, 20 times 10.
    EXPECT_EQ(c.gridpointseries->count(), 200);
    EXPECT_EQ(changes, 3);
}

TEST_F(ContourMenu, LogDataScaleNeedsAMinimumAboveZero)
{
    makeRamp(c, 0, 40, 3);
    const arofdoubleM before = c.section().levels;
    c.PopupMenuClick(int(ContourMenuItem::LogScale));
    // The ramp starts at 0, which has no logarithm, so the command leaves the scale and the levels
    // as they were. The change is signalled all the same.
    EXPECT_FALSE(c.section().logscale);
    EXPECT_EQ(c.section().levels, before);
    EXPECT_EQ(changes, 1);

    makeRamp(c, 1, 1000, 2);
    c.PopupMenuClick(int(ContourMenuItem::LogScale));
    EXPECT_TRUE(c.section().logscale);
    // The two levels cut the range into three equal steps of the logarithm: the cube root of 1000
    // is 10, which gives 10 and 100.
    EXPECT_EQ(c.section().levels, (arofdoubleM{10, 100})); // evenly in ln between 1 and 1000
    c.PopupMenuClick(int(ContourMenuItem::LogScale));
    EXPECT_FALSE(c.section().logscale);
}

TEST_F(ContourMenu, TheCursorReadsTheBandOrTheLevelUnderIt)
{
    makeRamp(c, 0, 40, 3);
    // Three levels divide 0 to 40 into four equal parts. The texts expected below depend on these
    // numbers.
    ASSERT_EQ(c.section().levels, (arofdoubleM{10, 20, 30}));
    (void)c.grab(); // the chart's own paint keeps the picture the readout looks at
    struct Case {
        double value;
        const char *text;
    };
    // Between two levels the text names both; below the first and above the last there is only one
    // to name.
    const Case cases[] = {{15, "10 - 20"}, {25, "20 - 30"}, {5, "<10"}, {35, ">30"}};
    for (const Case &k : cases) {
        moveTo(c, pixelAt(c, rampX(k.value, 0, 40), 20));
        EXPECT_EQ(c.valuetext, QString::fromLatin1(k.text)) << k.value;
        EXPECT_EQ(c.zone, 0);
    }
    // Over a drawn isoline its level, when the line's colour is no band's.
    c.section().showisolines = true;
    // Magenta occurs in no band, so a pixel of this colour can belong only to an isoline.
    c.section().linepalette.Colors = {0xFF00FF, 0xFF00FF};
    c.MakeLevels();
    c.Redraw();
    const QImage shot = c.grab().toImage();
    const int y = pixelAt(c, 0, 20).y();
    int lineX = -1;
    // The scan runs from the left and stops at the first hit. The values rise with x, so this is
    // the line of the lowest level, 10.
    for (int x = 0; x < shot.width() && lineX < 0; ++x) {
        if (shot.pixelColor(x, y) == QColor(0xFF, 0x00, 0xFF))
            lineX = x;
    }
    ASSERT_GE(lineX, 0);
    moveTo(c, QPoint(lineX, y));
    EXPECT_EQ(c.valuetext, QStringLiteral("10"));
    moveTo(c, pixelAt(c, rampX(15, 0, 40), 20));
    EXPECT_EQ(c.valuetext, QStringLiteral("10 - 20"));

    // The position: metres along and depth.
    moveTo(c, pixelAt(c, 100, 20));
    const QStringList xy = c.cursortext.split(QLatin1Char(' '));
    ASSERT_EQ(xy.size(), 2);
    // The cursor stands on whole pixels, so the value read back may differ a little from the one
    // aimed at.
    EXPECT_NEAR(xy[0].toDouble(), 100, 1);
    EXPECT_NEAR(xy[1].toDouble(), 20, 1);
}

TEST_F(ContourMenu, SmoothPictureColoursFollowThePalette)
{
    makeRamp(c, 0, 100, 5);
    ContourSection &s = c.section();
    // The range is narrower than the data, so the ramp has values below 20 and above 80 that no
    // palette position covers.
    s.userrange = true;
    s.usermin = 20;
    s.usermax = 80;
    c.Rebuild(true);
    c.MakeLevels();
    ASSERT_EQ(s.minvalue, 20);
    ASSERT_EQ(s.maxvalue, 80);
    c.PopupMenuClick(int(ContourMenuItem::SmoothMode));
    ASSERT_TRUE(s.smoothmode);
    const QImage &image = c.imagetool->image;
    ASSERT_FALSE(image.isNull());
    const plot::Axis &h = c.bottomAxis();
    const plot::Axis &v = c.leftAxis();
    // The smooth picture has one image pixel for each screen pixel of its area, so it is compared
    // with the size on the screen.
    EXPECT_EQ(image.size(), c.imagetool->pixelSize(h, v));
    const arofintM &colors = c.smoothColors();
    ASSERT_EQ(colors.size(), 1024u);
    // The ramp changes only along x, so one row stands for the whole picture.
    const int row = image.height() / 2;
    const auto pixelAtValue = [&](double value) {
        const int col = int(c.imagetool->valueToColumn(rampX(value, 0, 100), h));
        return image.pixel(col, row);
    };
    // Outside the range: the colours at 1 % and 99 % of the palette.
    EXPECT_EQ(pixelAtValue(3), raster::opaquePixel(colors[10]));
    // The 1024 colours are indexed by the fraction of the palette: 1 % is 10.24, so entry 10, and
    // 99 % is 1013.76, so entry 1013.
    EXPECT_EQ(pixelAtValue(97), raster::opaquePixel(colors[1013]));
    // Inside: the palette colour of the value at the pixel's centre, within one texel.
    int probed = 0;
    for (int col = 0; col < image.width(); col += 3) {
        const double x = c.imagetool->columnToValue(col + 0.5, h);
        const double value = x / 190.0 * 100.0;
        // Keeps away from the ends of the range. Between 25 and 75 the index runs from 85 to 938,
        // so its neighbours on both sides exist.
        if (value < 25 || value > 75)
            continue;
        // The value's place in the range, scaled to the palette: 50 is halfway between 20 and 80
        // and gives 512.
        const int k = int(std::floor((value - 20) / 60 * 1024));
        const QRgb got = image.pixel(col, row);
        bool near = false;
        for (int d = -1; d <= 1; ++d)
            near = near || got == raster::opaquePixel(colors[std::size_t(k + d)]);
        EXPECT_TRUE(near) << "column " << col << " value " << value;
        ++probed;
    }
    // Makes sure that the loop really compared pixels; otherwise it would pass with every column
    // skipped.
    EXPECT_GT(probed, 50);
    // The colour bar shows the continuous scale; back to bands, the picture is vector again.
    c.PopupMenuClick(int(ContourMenuItem::SmoothMode));
    EXPECT_FALSE(s.smoothmode);
    // The two modes exclude each other: the pixel image is cleared when the vector picture comes
    // back.
    EXPECT_TRUE(c.imagetool->image.isNull());
    EXPECT_FALSE(c.imagetool->picture.isNull());
}

TEST_F(ContourMenu, ThePictureIsSavedAsSvgAndThePointsAsXyz)
{
    makeRamp(c, 0, 40, 3);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString asked;
    // Takes the place of the file dialog, records what was asked and answers with a name ending in
    // .emf, to see how the chart deals with that ending.
    c.askSaveFileName = [&](const QString &caption, const QString &filter) {
        asked = caption + QLatin1Char('|') + filter;
        return dir.filePath(QStringLiteral("section.emf"));
    };
    c.PopupMenuClick(int(ContourMenuItem::SavePicture));
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Save picture|"))) << asked.toStdString();
    const QString svg = dir.filePath(QStringLiteral("section.svg"));
    // The picture is written as SVG with the ending changed to match, and nothing is left under
    // the name that was given.
    ASSERT_TRUE(QFile::exists(svg));
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("section.emf"))));

    c.PopupMenuClick(int(ContourMenuItem::SaveXyz));
    QFile xyz(dir.filePath(QStringLiteral("section.dat")));
    ASSERT_TRUE(xyz.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = xyz.readAll().split('\n');
    // Lines end in CR LF; splitting at the line feed leaves the carriage return on each.
    EXPECT_EQ(lines.front(), QByteArray("X Y  Z\r"));
    EXPECT_EQ(lines.size(), 202); // header, 200 nodes, the empty rest after the last line end
    EXPECT_TRUE(errors.isEmpty());

    // A cancelled dialog writes nothing; a file that cannot be written is reported.
    c.askSaveFileName = [](const QString &, const QString &) { return QString(); };
    c.PopupMenuClick(int(ContourMenuItem::SaveXyz));
    EXPECT_TRUE(errors.isEmpty());
    // A plain file takes the place where the path below needs a folder, so the file cannot be
    // created there.
    QFile blocker(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    c.askSaveFileName = [&](const QString &, const QString &) {
        return dir.filePath(QStringLiteral("plain/section"));
    };
    c.PopupMenuClick(int(ContourMenuItem::SaveXyz));
    EXPECT_EQ(errors.size(), 1);
    // Four commands ran, one for the picture and three for the points. The cancelled one and the
    // failed one are signalled as well.
    EXPECT_EQ(changes, 4);
}

TEST_F(ContourMenu, SetupAndPrintPreviewOpenTheirWindows)
{
    makeRamp(c, 0, 40, 3);
    ContourSetupDialog *setup = nullptr;
    // The command below does not return until its window closes, so the closing has to be queued
    // beforehand; the timer fires inside the window's own event loop.
    QTimer::singleShot(0, [&] {
        setup = qobject_cast<ContourSetupDialog *>(QApplication::activeModalWidget());
        if (setup)
            setup->reject();
    });
    c.PopupMenuClick(int(ContourMenuItem::Setup));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->PSLevNum->value(), 3);
    EXPECT_EQ(&c.setupDialog(), setup); // kept for the next time

    plot::ChartPreview *preview = nullptr;
    // Margins of -1 cannot be mistaken for the expected zeros if the timer's function never
    // reaches the preview.
    plot::PanelMargins margins{-1, -1, -1, -1};
    bool proportional = false;
    QTimer::singleShot(0, [&] {
        preview = qobject_cast<plot::ChartPreview *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        // Margins and proportion are copied while the window is open. Afterwards the pointer is
        // only compared with null and never followed.
        margins = preview->page().panel(0).margins;
        proportional = preview->page().panel(0).PrintProportional;
        preview->reject();
    });
    c.PopupMenuClick(int(ContourMenuItem::PrintPreview));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(margins, (plot::PanelMargins{0, 0, 0, 0}));
    EXPECT_TRUE(proportional);
    EXPECT_EQ(changes, 2);
}

TEST_F(ContourMenu, DefaultAppliesTheStoredSettings)
{
    makeRamp(c, 0, 40, 3);
    c.PopupMenuClick(int(ContourMenuItem::Default)); // nothing stored: nothing changes
    EXPECT_TRUE(c.section().showcolorbar);
    c.section().showcolorbar = false;
    c.section().levelcount = 7;
    // The settings are taken as text while the bar is off and seven levels are set. Both are then
    // changed back, so only the command can bring them in again.
    c.defaultsettings = c.SettingsToStr();
    c.section().showcolorbar = true;
    c.section().levelcount = 3;
    c.PopupMenuClick(int(ContourMenuItem::Default));
    EXPECT_FALSE(c.section().showcolorbar);
    // The new count has to reach the levels themselves, so they are made again and not just the
    // setting changed.
    EXPECT_EQ(c.section().levels.size(), 7u);
    // Two commands, two signals, including the first one, which had nothing to apply.
    EXPECT_EQ(changes, 2);
}

TEST(ContourSectionExports, TheLevelFileOfTheChart)
{
    TPseudoSection2d c;
    c.resize(600, 300);
    makeRamp(c, 0, 40, 3);
    c.section().lineshown = {true, false, true};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("levels.lvl"));
    ASSERT_TRUE(c.SaveLevels(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Two lines before the levels, one for each of the three levels, and the empty rest after the
    // last line end.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[2].startsWith(" 1.00000000000000E+0001 1 "));
    // The second level is the one switched off in lineshown, and it keeps its line in the file.
    EXPECT_TRUE(lines[3].contains("\"Invisible\""));
    EXPECT_TRUE(lines[4].startsWith(" 3.00000000000000E+0001 0 "));
}

}  // namespace KESTRANE_UNITY_ID
