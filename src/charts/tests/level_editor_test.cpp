// The level editor, "Automatic" and the contour-section setup on the offscreen platform: edits in
// the table, clicks on its cells and header, level files, and the setup's "Apply" and "Settings"
// on a chart.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "charts/contour/contour_setup_dialog.h"
#include "charts/contour/level_editor.h"
#include "charts/contour/pseudo_section.h"
#include "numerics/color_values.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Drives the level editor and the contour setup dialog through their widgets and checks the arrays
// and chart settings behind them. The editor's public arrays are filled first and RefreshTable
// carries them into the table; edits and clicks there travel back into the arrays. Table row 0 is
// a clickable header, so level i sits in row i + 1. Modal dialogs are operated from a timer
// callback queued before the call that opens them. The setup tests start from a ramp chart whose
// values run from 0 to 40.
QString fixture(const char *name)
{
    return QString::fromUtf8(KESTRANE_TEST_DATA) + QStringLiteral("/levels/") + QString::fromLatin1(name);
}

class LevelEditor : public ::testing::Test {
protected:
    ContourLevelEditor e;
    TGradPalette fill, line;

    void SetUp() override
    {
        e.Levels = {1, 2, 3};
        // Three levels bound four bands, so there is one more fill colour than levels, while lines
        // and flags match the levels one to one. The red or green part numbers each entry, which
        // lets a test tell which index was used.
        e.FillColors = {rgbColor(1, 0, 0), rgbColor(2, 0, 0), rgbColor(3, 0, 0), rgbColor(4, 0, 0)};
        e.LineColors = {rgbColor(0, 1, 0), rgbColor(0, 2, 0), rgbColor(0, 3, 0)};
        e.LevelFlags = {true, true, true};
        e.FillPalette = &fill;
        e.LinePalette = &line;
        // The table is built from the arrays at this point; a test that assigns new levels later
        // has to refresh again.
        e.RefreshTable();
        e.resize(400, 400);
        e.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    }

    // Clicks two pixels inside the top or bottom edge of a cell, because the band column treats
    // its two halves differently. The event goes to the viewport, whose coordinates visualRect
    // uses.
    void click(int row, int column, Qt::MouseButton button, bool upper = true)
    {
        QTableWidget &t = *e.levelTable;
        const QRect r = t.visualRect(t.model()->index(row, column));
        const QPoint at(r.center().x(), upper ? r.top() + 2 : r.bottom() - 2);
        QTest::mouseClick(t.viewport(), button, Qt::NoModifier, at);
    }
};

TEST_F(LevelEditor, ALevelThatIsNoNumberIsRefused)
{
    QTableWidgetItem *item = e.levelTable->item(2, kLevelValue);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("2"));
    item->setText(QStringLiteral("two"));
    EXPECT_EQ(e.Levels[1], 2);
    EXPECT_EQ(item->text(), QStringLiteral("2"));
    // A refused edit restores the old text and does not count as a change.
    EXPECT_FALSE(e.LevelsChanged);
    item->setText(QStringLiteral("2,5")); // a decimal comma reads as a point
    EXPECT_EQ(e.Levels[1], 2.5);
    EXPECT_TRUE(e.LevelsChanged);
    // The other columns are not edited in place.
    EXPECT_FALSE(e.levelTable->item(2, kLevelNumber)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(e.levelTable->item(2, kLevelLine)->flags() & Qt::ItemIsEditable);
}

TEST_F(LevelEditor, TheFlagColumnAndItsHeader)
{
    e.levelTable->item(2, kLevelFlag)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(e.LevelFlags, (arofboolM{true, false, true}));
    // On the header the right button clears every flag and the left button sets every flag,
    // whatever the mix before.
    click(0, kLevelFlag, Qt::RightButton);
    EXPECT_EQ(e.LevelFlags, (arofboolM{false, false, false}));
    EXPECT_EQ(e.levelTable->item(1, kLevelFlag)->checkState(), Qt::Unchecked);
    click(0, kLevelFlag, Qt::LeftButton);
    EXPECT_EQ(e.LevelFlags, (arofboolM{true, true, true}));
}

TEST_F(LevelEditor, ARightClickOnAColourCellPicksThatColour)
{
    std::vector<int> asked;
    // Replaces the colour picker, so no dialog opens, and records the colour each click starts
    // from.
    e.chooseColor = [&](int initial) -> std::optional<int> {
        asked.push_back(initial);
        return rgbColor(9, 9, 9);
    };
    click(2, kLevelBands, Qt::RightButton, true);  // level 2, upper half: the band below it
    click(2, kLevelBands, Qt::RightButton, false); // lower half: the band above it
    click(3, kLevelLine, Qt::RightButton);
    click(3, kLevelLine, Qt::LeftButton); // the left button picks nothing
    // In row 2 the upper half addresses fill colour 1 and the lower half fill colour 2; row 3
    // addresses line colour 2. The left click adds no fourth entry.
    EXPECT_EQ(asked, (std::vector<int>{rgbColor(2, 0, 0), rgbColor(3, 0, 0), rgbColor(0, 3, 0)}));
    EXPECT_EQ(e.FillColors[1], rgbColor(9, 9, 9));
    EXPECT_EQ(e.FillColors[2], rgbColor(9, 9, 9));
    EXPECT_EQ(e.LineColors[2], rgbColor(9, 9, 9));
    EXPECT_EQ(e.FillColors[0], rgbColor(1, 0, 0));
    // Hints over the colour columns.
    EXPECT_EQ(e.levelTable->item(0, kLevelBands)->toolTip(),
              QStringLiteral("Use right click for palette setup"));
    EXPECT_EQ(e.levelTable->item(1, kLevelLine)->toolTip(),
              QStringLiteral("Use right click to set specific color"));
}

TEST_F(LevelEditor, AutomaticSpreadsTheLevels)
{
    e.Levels = {0, 0, 0, 0, 0};
    e.RefreshTable();
    bool seen = false;
    // The click below does not return until the dialog closes, so the callback is queued first and
    // runs in the dialog's own event loop. The seen flag catches the case where no dialog came up.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<AutomaticLevelsDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        seen = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Automatic"));
        d->minEdit->setText(QStringLiteral("x"));
        d->maxEdit->setText(QStringLiteral("100"));
        EXPECT_FALSE(d->apply()); // refused: the dialog stays
        d->minEdit->setText(QStringLiteral("-100"));
        EXPECT_TRUE(d->apply());
    });
    click(0, kLevelValue, Qt::RightButton);
    EXPECT_TRUE(seen);
    // Both limits are levels themselves: five levels leave four gaps of 200 / 4 = 50.
    EXPECT_EQ(e.Levels, (arofdoubleM{-100, -50, 0, 50, 100}));
    EXPECT_TRUE(e.LevelsChanged);
    EXPECT_EQ(e.levelTable->item(1, kLevelValue)->text(), QStringLiteral("-100"));
}

TEST_F(LevelEditor, LevelFilesLoadAndSave)
{
    QString note;
    // The result has two layers: the outer one fails when the file cannot be read, the inner bool
    // is false when the file's kind is not loaded.
    auto loaded = e.LoadLevels(fixture("two_hidden.lvl"), &note);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded);
    EXPECT_TRUE(note.isEmpty());
    EXPECT_EQ(e.Levels, (arofdoubleM{10, 20}));
    EXPECT_EQ(e.LevelFlags, (arofboolM{true, false}));
    EXPECT_EQ(e.LevelCount, 2);
    EXPECT_EQ(e.levelTable->rowCount(), 3);
    // The palettes take the colours, evenly spaced.
    EXPECT_EQ(fill.Colors, e.FillColors);
    // Three fill colours lie 50 apart, while the two line colours take just the ends.
    EXPECT_EQ(fill.Positions, (arofdoubleM{0, 50, 100}));
    EXPECT_EQ(line.Colors, e.LineColors);
    EXPECT_EQ(line.Positions, (arofdoubleM{0, 100}));

    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("copy.txt"));
    // SaveLevels changes the name passed in, replacing the extension, so the file is opened below
    // under the corrected name.
    ASSERT_TRUE(e.SaveLevels(name));
    EXPECT_TRUE(name.endsWith(QStringLiteral("copy.lvl")));
    QFile a(name), b(fixture("two_hidden.lvl"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    // A ".lev" file is not read; a damaged file is read as far as it goes and says so.
    loaded = e.LoadLevels(dir.filePath(QStringLiteral("some.lev")), &note);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(*loaded);
    EXPECT_EQ(e.Levels, (arofdoubleM{10, 20}));
    QFile cut(dir.filePath(QStringLiteral("cut.lvl")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The comparison above read this file to its end, so it is rewound before being copied.
    b.seek(0);
    cut.write(b.readAll().chopped(30));
    cut.close();
    loaded = e.LoadLevels(cut.fileName(), &note);
    ASSERT_TRUE(loaded);
    // Losing the last 30 bytes damages the second level, and the first one still loads.
    EXPECT_EQ(e.Levels, (arofdoubleM{10}));
    EXPECT_FALSE(note.isEmpty());
    // A file that cannot be read is an error and changes nothing.
    loaded = e.LoadLevels(dir.filePath(QStringLiteral("missing.lvl")), &note);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(e.Levels, (arofdoubleM{10}));
}

TEST_F(LevelEditor, TheHistogramOfTheDataOverTheLevels)
{
    e.Levels = {0, 10, 20};
    e.HistogramValues = {-1, 1, 1, 15};
    const arofintM h = e.histogram();
    ASSERT_EQ(h.size(), 20u);
    // Twenty bins of width 2 cover -10 to 30, so bin k starts at -10 + 2k: -1 falls in bin 4, both
    // 1s in bin 5 and 15 in bin 12.
    EXPECT_EQ(h[4], 1);  // -2..0
    EXPECT_EQ(h[5], 2);  // 0..2
    EXPECT_EQ(h[12], 1); // 14..16
}

// A chart with a ramp 0..40 along x on a 20 x 10 grid.
void makeRamp(TPseudoSection2d &c)
{
    ContourSection &s = c.section();
    s.showisolines = false;
    s.levelcount = 3;
    s.gridmode = true;
    for (int i = 0; i < 20; ++i)
        s.gridx.push_back(10.0 * i);
    for (int j = 0; j < 10; ++j)
        s.gridz.push_back(5.0 * j);
    // Values are indexed by x first, then z. Each column is constant, from 0 at i = 0 to 40 at i =
    // 19.
    s.gridvalues.assign(20, arofdoubleM(10, 0.0));
    for (int i = 0; i < 20; ++i)
        s.gridvalues[std::size_t(i)].assign(10, 40.0 * i / 19.0);
    c.Rebuild(true);
    c.MakeLevels();
    c.Redraw();
}

TEST(ContourSetup, ApplyWritesTheControlsIntoTheChart)
{
    TPseudoSection2d c;
    c.resize(800, 400);
    makeRamp(c);
    ContourSetupDialog d;
    d.ShowSection(c);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Contour-section setup"));
    EXPECT_EQ(d.PSLevNum->value(), 3);
    EXPECT_EQ(d.PSLeftval->value(), 35);
    EXPECT_EQ(d.PSExtMax->text(), QStringLiteral("40"));
    EXPECT_FALSE(d.PSExtMin->isEnabled());

    d.PSLevNum->setValue(7);
    d.PSLeftval->setValue(50);
    d.PSLinesVisible->setChecked(true);
    d.applyClicked();
    EXPECT_EQ(c.section().levelcount, 7);
    EXPECT_EQ(c.section().levels.size(), 7u);
    EXPECT_TRUE(c.section().showisolines);
    EXPECT_EQ(c.data().MarginLeft, 50);
    EXPECT_EQ(c.section().margins.left, 50);

    // User limits: a limit that is no number is refused and nothing written.
    d.PSuseExternal->setChecked(true);
    d.PSExtMin->setText(QStringLiteral("low"));
    d.PSLevNum->setValue(4);
    // The limits are checked before anything is written, so the valid new count of 4 is held back
    // too.
    EXPECT_FALSE(d.ApplyToSection());
    EXPECT_EQ(c.section().levelcount, 7);
    EXPECT_FALSE(d.PSExtMin->styleSheet().isEmpty());
    d.PSExtMin->setText(QStringLiteral("10"));
    d.PSExtMax->setText(QStringLiteral("30"));
    EXPECT_TRUE(d.ApplyToSection());
    EXPECT_EQ(c.section().minvalue, 10);
    EXPECT_EQ(c.section().maxvalue, 30);
    // User limits are not levels themselves: four levels split 10 to 30 into five steps of 4,
    // unlike the editor's "Automatic", which includes both ends.
    EXPECT_EQ(c.section().levels, (arofdoubleM{14, 18, 22, 26}));
}

TEST(ContourSetup, SettingsHandsTheLevelsToTheEditorAndBack)
{
    TPseudoSection2d c;
    c.resize(800, 400);
    makeRamp(c);
    ContourSetupDialog d;
    d.ShowSection(c);
    d.PSLevNum->setValue(4);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *e = qobject_cast<ContourLevelEditor *>(QApplication::activeModalWidget());
        if (!e)
            return;
        seen = true;
        EXPECT_EQ(e->Levels.size(), 4u); // the new count took effect first
        // One value for each of the 20 x 10 grid nodes.
        EXPECT_EQ(e->HistogramValues.size(), 200u);
        ASSERT_NE(e->FillPalette, nullptr);
        // Takes the level index from 0, not the table row.
        e->setLevelText(0, QStringLiteral("-7"));
        e->accept();
    });
    d.settingsClicked();
    ASSERT_TRUE(seen);
    const ContourSection &s = c.section();
    // Accepting the editor switches on fixed levels and user limits; the edited lowest level
    // becomes the lower limit, so a later "Apply" agrees with it.
    EXPECT_TRUE(d.fixedCheck->isChecked());
    EXPECT_TRUE(d.PSuseExternal->isChecked());
    EXPECT_EQ(d.PSExtMin->text(), QStringLiteral("-7"));
    EXPECT_EQ(s.levels.size(), 4u);
    EXPECT_EQ(s.levels[0], -7);
    EXPECT_TRUE(s.fixedlevels);
    // "Apply" keeps the edited levels.
    d.applyClicked();
    EXPECT_EQ(c.section().levels[0], -7);
    EXPECT_EQ(c.section().minvalue, -7);
}

}  // namespace KESTRANE_UNITY_ID
