// The value distribution of a section: the histogram and its limit lines, the scored isoline
// candidates, picking and re-spacing levels, and the information panel of the section pages.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>

#include "charts/core/value_distribution.h"
#include "charts/info_dialog.h"
#include "charts/plot/chart.h"
#include "charts/plot/chart_data.h"
#include "charts/plot/panel_preview.h"
#include "charts/plot/series.h"
#include "charts/value_dialogs.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// --- the histogram -------------------------------------------------------------------------------

TEST(ValueHistogram, BinsOfAKnownModel)
{
    // Range 0 … 78 puts value v at v / 2 bins: 1 → 0.5 and 3 → 1.5 round half to even.
    const arofdoubleM values {0, 1, 3, 78, 39, kMissing, 40};
    const ValueHistogram h = kestrane::BuildHistogram(values, kMissing, kMissing);
    EXPECT_EQ(h.minimum, 0);
    EXPECT_EQ(h.maximum, 78);
    EXPECT_FALSE(h.lowerShown);
    EXPECT_FALSE(h.upperShown);
    std::array<int, kHistogramBins> expected {};
    expected[0] = 2; // 0 and 1
    expected[2] = 1; // 3
    expected[20] = 1; // 39 → 19.5 → 20
    expected[20] += 1; // 40 → 20
    expected[39] = 1; // 78
    EXPECT_EQ(h.counts, expected);
    EXPECT_DOUBLE_EQ(h.binValue(39), 78);
    EXPECT_DOUBLE_EQ(h.binValue(13), 26);
}

TEST(ValueHistogram, LimitsWidenTheRangeAndShowTheirLines)
{
    struct Case {
        double lower, upper;
        double minimum, maximum;
        bool lowerShown, upperShown;
    };
    const Case cases[] = {
        {kMissing, kMissing, 1, 3, false, false},
        {kMissing, 10, 1, 10, false, true},
        {-4, kMissing, -4, 3, true, false},
        {2, 2.5, 1, 3, true, true}, // limits inside the values leave the range to the values
    };
    for (const Case &c : cases) {
        const ValueHistogram h = kestrane::BuildHistogram({1, 2, 3}, c.lower, c.upper);
        EXPECT_EQ(h.minimum, c.minimum) << c.lower << ' ' << c.upper;
        EXPECT_EQ(h.maximum, c.maximum) << c.lower << ' ' << c.upper;
        EXPECT_EQ(h.lowerShown, c.lowerShown);
        EXPECT_EQ(h.upperShown, c.upperShown);
    }
    // One value and no limits: an empty range, everything in bin 0.
    const ValueHistogram flat = kestrane::BuildHistogram({5, 5, 5}, kMissing, kMissing);
    EXPECT_EQ(flat.counts[0], 3);
    EXPECT_EQ(flat.minimum, flat.maximum);
}

TEST(ValueHistogram, LinesHandBackOrderedLimits)
{
    double lower = -1, upper = 1;
    // The lines dragged past each other still give lower < upper.
    LimitsFromLines(true, 5, true, 2, lower, upper);
    EXPECT_EQ(lower, 2);
    EXPECT_EQ(upper, 5);
    // A hidden line leaves its limit.
    lower = kMissing;
    upper = 1;
    LimitsFromLines(false, 0, true, 7, lower, upper);
    EXPECT_EQ(lower, kMissing);
    EXPECT_EQ(upper, 7);
}

TEST(HistogramDialog, DragsALimitLineAndHandsItBack)
{
    HistogramDialog d;
    d.values = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    d.lower = 2;
    d.upper = kMissing;
    d.BuildHistogram();
    d.show();
    QApplication::processEvents();
    d.chart->relayout();
    EXPECT_TRUE(d.lowerLineShown());
    EXPECT_FALSE(d.upperLineShown());
    EXPECT_EQ(d.binSeries->count(), kHistogramBins);
    EXPECT_EQ(d.chart->data().title.text, QStringLiteral("Model distribution"));
    // A negative count label shows no minus sign.
    EXPECT_EQ(d.chart->leftAxis().LabelFormatter(-2), QStringLiteral(" 2"));

    // Press on the line, move, release: the line follows the mouse.
    const plot::Axis &axis = d.chart->bottomAxis();
    const int y = int(d.chart->data().layout().plotRect.center().y());
    const QPoint from(axis.calcPosValue(2), y);
    const QPoint to(axis.calcPosValue(6), y);
    QTest::mousePress(d.chart, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), d.chart->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.chart, &move);
    QTest::mouseRelease(d.chart, Qt::LeftButton, {}, to);
    EXPECT_NEAR(d.lowerLineValue(), 6, 0.1);
    d.accept();
    EXPECT_NEAR(d.lower, 6, 0.1);
    EXPECT_EQ(d.upper, kMissing);
}

// --- isoline candidates --------------------------------------------------------------------------

TEST(IsolineHistogram, UniformGridScoresNothing)
{
    const ararofdoubleM grid(4, arofdoubleM(3, 2.5));
    const IsolineHistogram h = BuildIsolineHistogram(grid, false);
    ASSERT_EQ(h.scores.size(), std::size_t(kIsolineCandidates));
    ASSERT_EQ(h.histogram.size(), std::size_t(kIsolineCandidates - 1));
    for (const auto &[level, score] : h.scores) {
        EXPECT_EQ(level, 2.5);
        EXPECT_EQ(score, 0);
    }
    EXPECT_EQ(h.histogram.front().second, 1); // every cell in the first bin
}

TEST(IsolineHistogram, StepGridPeaksMidway)
{
    // Left two columns 0, right two 10: every differing pair has e = 10 and f = 5.
    ararofdoubleM grid(4, arofdoubleM(5, 0.0));
    grid[2].assign(5, 10.0);
    grid[3].assign(5, 10.0);
    const IsolineHistogram h = BuildIsolineHistogram(grid, false);
    ASSERT_EQ(h.scores.size(), 50u);
    // Midway (5) lies between candidates 24 and 25, which share the peak.
    EXPECT_DOUBLE_EQ(h.scores[24].second, 1);
    EXPECT_DOUBLE_EQ(h.scores[25].second, 1);
    const double peak = 1 - std::abs(10.0 * 24 / 49 - 5) / 10;
    for (int k = 0; k < 50; ++k) {
        const double L = 10.0 * k / 49;
        EXPECT_NEAR(h.scores[std::size_t(k)].second, (1 - std::abs(L - 5) / 10) / peak, 1e-12) << k;
    }
    // Half the cells in the first bin, half in the last.
    EXPECT_EQ(h.histogram.front().second, 1);
    EXPECT_EQ(h.histogram.back().second, 1);
    EXPECT_EQ(h.histogram[20].second, 0);
    EXPECT_DOUBLE_EQ(h.histogram.front().first, 5.0 / 49);
}

TEST(IsolineHistogram, LogarithmicScaleNeedsCellsAboveZero)
{
    ararofdoubleM grid {{1, 100}, {10, 1000}};
    IsolineHistogram h = BuildIsolineHistogram(grid, true);
    EXPECT_TRUE(h.logarithmic);
    EXPECT_NEAR(h.scores[0].first, 1, 1e-12);
    EXPECT_NEAR(h.scores[49].first, 1000, 1e-9);
    // Geometric spacing: candidate 49/3 ≈ the middle of the decades.
    EXPECT_NEAR(std::log(h.scores[1].first), std::log(1000.0) / 49, 1e-12);
    // A cell at 0 has no logarithm: the candidates are spread linearly and nothing is NaN.
    grid[0][0] = 0;
    h = BuildIsolineHistogram(grid, true);
    EXPECT_FALSE(h.logarithmic);
    EXPECT_DOUBLE_EQ(h.scores[1].first, 1000.0 / 49);
    for (const auto &[level, score] : h.scores)
        EXPECT_TRUE(std::isfinite(score));
}

// --- level editing -------------------------------------------------------------------------------

arofdoubleM twentyLevels()
{
    arofdoubleM l;
    for (int i = 0; i < 20; ++i)
        l.push_back(i);
    return l;
}

TEST(IsolineLevels, PickingNearOneLevelKeepsTheSecond)
{
    const arofdoubleM levels = twentyLevels();
    arofdoubleM picked;
    PickValue(picked, levels, 5.2, false);
    PickValue(picked, levels, 4.9, false);
    EXPECT_EQ(picked, (arofdoubleM {4.9}));
    PickValue(picked, levels, 7.1, false);
    EXPECT_EQ(picked, (arofdoubleM {4.9, 7.1}));
    // Logarithmic distances: 50 is nearer to 100 than to 10.
    EXPECT_EQ(NearestLevel({1, 10, 100, 1000}, 50, true), 2);
    EXPECT_EQ(NearestLevel({1, 10, 100, 1000}, 50, false), 1);
    EXPECT_EQ(NearestLevel({1, 10, 100, 1000}, 40, true), 2);
    EXPECT_EQ(NearestLevel({1, 10, 100, 1000}, 40, false), 1);
    // Equal distances: the first.
    EXPECT_EQ(NearestLevel({0, 2}, 1, false), 0);
}

TEST(IsolineLevels, RemovingNeedsLessThanThreePixels)
{
    EXPECT_EQ(PickedNear({100, 200}, 103), -1);
    EXPECT_EQ(PickedNear({100, 200}, 97), -1);
    EXPECT_EQ(PickedNear({100, 200}, 102), 0);
    EXPECT_EQ(PickedNear({100, 200}, 199), 1);
    EXPECT_EQ(PickedNear({100, 104}, 102), 0); // equal distances: the first
    EXPECT_EQ(PickedNear({}, 0), -1);
}

TEST(IsolineLevels, ThreePicksOnTwentyLevelsRespace)
{
    arofdoubleM levels = twentyLevels();
    arofdoubleM picked {13.7, 4.6, 10.2}; // nearest levels 14, 5, 10
    arofdoubleM copy = picked;
    EXPECT_EQ(SelectedLevels(copy, levels, false), (std::vector<int> {5, 10, 14}));
    EXPECT_EQ(copy, (arofdoubleM {4.6, 10.2, 13.7}));

    RespaceLevels(levels, picked, false);
    arofdoubleM expected(20);
    const auto spread = [&](int a, int b, double la, double lb) {
        for (int i = a; i <= b; ++i)
            expected[std::size_t(i)] = la + (lb - la) * (i - a) / (b - a);
    };
    spread(0, 5, 0, 4.6);
    spread(5, 10, 4.6, 10.2);
    spread(10, 14, 10.2, 13.7);
    spread(14, 19, 13.7, 19);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(levels[std::size_t(i)], expected[std::size_t(i)], 1e-12) << i;
    EXPECT_EQ(levels[5], 4.6);
    EXPECT_EQ(levels[10], 10.2);
    EXPECT_EQ(levels[14], 13.7);
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(levels[19], 19);

    // Geometrically with the logarithmic flag; the ends stay.
    arofdoubleM logLevels {1, 10, 100, 1000};
    arofdoubleM logPicked {50};
    RespaceLevels(logLevels, logPicked, true);
    EXPECT_EQ(logLevels[2], 50);
    EXPECT_NEAR(logLevels[1], std::sqrt(50.0), 1e-12);
    EXPECT_EQ(logLevels[3], 1000);

    // Nothing without picks.
    arofdoubleM untouched = twentyLevels();
    arofdoubleM none;
    RespaceLevels(untouched, none, false);
    EXPECT_EQ(untouched, twentyLevels());
}

TEST(IsolinesDialog, ClicksPickRemoveRespaceAndRestore)
{
    IsolinesDialog d;
    ararofdoubleM grid(4, arofdoubleM(5, 0.0));
    grid[2].assign(5, 19.0);
    grid[3].assign(5, 19.0);
    d.fill(twentyLevels(), false, grid);
    d.show();
    QApplication::processEvents();
    d.chart->relayout();
    EXPECT_EQ(d.levelLines->count(), 20);
    EXPECT_EQ(d.scoreSeries->count(), 50);
    EXPECT_EQ(d.histogramSeries->count(), 49);
    EXPECT_TRUE(d.picked.empty());
    EXPECT_EQ(d.savedLevels, twentyLevels());

    const int y = int(d.chart->data().layout().plotRect.center().y());
    // Two left clicks near level 5 keep the second; one near level 12.
    QTest::mouseClick(d.chart, Qt::LeftButton, {}, QPoint(d.valuePixel(5.3), y));
    QTest::mouseClick(d.chart, Qt::LeftButton, {}, QPoint(d.valuePixel(4.8), y));
    QTest::mouseClick(d.chart, Qt::LeftButton, {}, QPoint(d.valuePixel(12.2), y));
    ASSERT_EQ(d.picked.size(), 2u);
    EXPECT_NEAR(d.picked[0], 4.8, 0.1);
    EXPECT_EQ(d.pickedLines->count(), 2);
    // A right click 3 pixels off removes nothing, 2 pixels off removes the line.
    const int at = d.valuePixel(d.picked[1]);
    QTest::mouseClick(d.chart, Qt::RightButton, {}, QPoint(at + 3, y));
    EXPECT_EQ(d.picked.size(), 2u);
    QTest::mouseClick(d.chart, Qt::RightButton, {}, QPoint(at - 2, y));
    ASSERT_EQ(d.picked.size(), 1u);

    // "Equidistance between lines" moves level 5 to the pick; "Remove all isolines" undoes it.
    d.equidistanceAction->trigger();
    EXPECT_NEAR(d.levels[5], d.picked[0], 1e-12);
    EXPECT_NEAR(d.levels[1], d.picked[0] / 5, 1e-12);
    EXPECT_EQ(d.levelLines->xValue(5), d.levels[5]);
    d.removeAllAction->trigger();
    EXPECT_EQ(d.levels, twentyLevels());
    EXPECT_TRUE(d.picked.empty());
    d.applyAction->trigger();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// --- the information panel and the section pages -------------------------------------------------

TEST(InformationPanel, FourEqualRowsFillANinetyPixelPanel)
{
    EXPECT_EQ(ScaledSizes({30, 30, 30, 30}, 91, 3), (std::vector<int> {20, 20, 20, 20}));
    EXPECT_EQ(ScaledSizes({250, 250}, 401, 2), (std::vector<int> {198, 198}));
    EXPECT_EQ(ScaledSizes({10, 30}, 8, 3), (std::vector<int> {3, 3})); // never below 3

    InfoDialog d;
    plot::PreviewPanel panel;
    panel.PagePlacement = QRect(10, 20, 400, 90);
    d.PaintInfoPanel(panel);
    EXPECT_EQ(d.paintedRowHeights, (std::vector<int> {20, 20, 20, 20}));
    EXPECT_EQ(panel.Picture.size(), QSize(400, 90));
    // White is transparent: an empty table leaves little but its grid lines.
    const auto opaque = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qAlpha(img.pixel(x, y)) != 0;
        return n;
    };
    const int empty = opaque(panel.Picture);
    EXPECT_EQ(qAlpha(panel.Picture.pixel(100, 10)), 0);
    d.setCellText(0, 0, QStringLiteral("Project"));
    d.setMisfitLine(QStringLiteral("2.5"));
    EXPECT_EQ(d.cellText(1, 2), QStringLiteral("RMS error = 2.5%"));
    d.PaintInfoPanel(panel);
    EXPECT_GT(opaque(panel.Picture), empty + 50);
    // The dialog's own table keeps its sizes.
    EXPECT_EQ(d.table->rowHeight(0), 30);
    EXPECT_EQ(d.table->columnWidth(0), 250);
}

TEST(InformationPanel, TableFilesRoundTrip)
{
    QTemporaryDir dir;
    InfoDialog a;
    a.setCellText(0, 0, QStringLiteral("Объект"));
    a.setCellText(1, 0, QStringLiteral("tab\there, back\\slash"));
    a.setCellText(0, 3, QStringLiteral("two\nlines\r"));
    a.setCellText(1, 3, QStringLiteral("ends in \\"));
    a.chooseSaveFile = [&] { return dir.filePath(QStringLiteral("info.txt")); };
    a.saveButton->click();
    const QString file = dir.filePath(QStringLiteral("info.tbl")); // the extension is forced
    ASSERT_TRUE(QFile::exists(file));

    InfoDialog b;
    b.chooseOpenFile = [&] { return file; };
    b.loadButton->click();
    EXPECT_EQ(b.tableTexts(), a.tableTexts());

    // Text that no table of ours wrote reads as some table, which then writes and reads back
    // unchanged.
    for (const char *odd : {"a\\", "\\q\tx\r\ny", "\r\n\n\t", "mid\rline\n\n"}) {
        const auto rows = TableFromText(QString::fromUtf8(odd));
        EXPECT_EQ(TableFromText(TableToText(rows)), rows) << odd;
    }

    // A missing file is reported and leaves the table.
    QStringList errors;
    b.showError = [&](const QString &t) { errors << t; };
    b.chooseOpenFile = [&] { return dir.filePath(QStringLiteral("gone.tbl")); };
    b.loadButton->click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(b.tableTexts(), a.tableTexts());
}

TEST(InformationPanel, ClosingWhileEditingKeepsTheText)
{
    InfoDialog d;
    d.show();
    QApplication::processEvents();
    QTableWidget &t = *d.table;
    t.setCurrentCell(1, 0);
    t.editItem(t.item(1, 0));
    QApplication::processEvents();
    auto *editor = t.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    d.accept();
    EXPECT_EQ(d.cellText(0, 1), QStringLiteral("typed"));
}

TEST(SectionPages, LayoutsOfBothKeysRoundTripThroughTheSettingsFile)
{
    QTemporaryDir dir;
    const std::filesystem::path ini = dir.filePath(QStringLiteral("kestrane.in")).toStdString();
    plot::ChartData data, model;
    InfoDialog d;
    for (const SectionPageLayout *layout : {&SectionPageStacked(), &SectionPageSideBySide()}) {
        // First use: the page in its default layout; the user moves the model chart.
        IniFile file(ini);
        d.layouts = &file;
        std::vector<std::pair<int, plot::PanelMargins>> seen;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<plot::ChartPreview *>(w); p && p->isVisible()) {
                    EXPECT_EQ(p->windowTitle(), QStringLiteral("Print preview"));
                    for (int i = 0; i < p->page().panelCount(); ++i)
                        seen.emplace_back(p->page().panel(i).PanelNumber,
                                          p->page().panel(i).margins);
                    p->page().panel(1).margins = {7, 40, 9, 11};
                    p->reject();
                }
        });
        if (layout == &SectionPageStacked())
            d.PreviewSection(nullptr, data, QSize(600, 300), model, QSize(600, 300));
        else
            d.PreviewSideBySide(nullptr, data, QSize(600, 300), model, QSize(600, 300));
        ASSERT_EQ(seen.size(), 4u) << layout->key;
        const int numbers[] = {kInfoDataChartPanel, kInfoModelChartPanel, kInfoTablePanel,
                               kInfoLogoPanel};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(seen[std::size_t(i)].first, numbers[i]);
            EXPECT_EQ(seen[std::size_t(i)].second, layout->margins[std::size_t(i)])
                << layout->key << i;
        }
        const IniFile written(ini);
        EXPECT_EQ(written.readInteger(std::string(layout->key) + "5", "left", -1), 7);

        // The next preview of that key starts from the kept layout.
        IniFile again(ini);
        d.layouts = &again;
        seen.clear();
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<plot::ChartPreview *>(w); p && p->isVisible()) {
                    for (int i = 0; i < p->page().panelCount(); ++i)
                        seen.emplace_back(p->page().panel(i).PanelNumber,
                                          p->page().panel(i).margins);
                    p->reject();
                }
        });
        if (layout == &SectionPageStacked())
            d.PreviewSection(nullptr, data, QSize(600, 300), model, QSize(600, 300));
        else
            d.PreviewSideBySide(nullptr, data, QSize(600, 300), model, QSize(600, 300));
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[1].second, (plot::PanelMargins {7, 40, 9, 11}));
        EXPECT_EQ(seen[0].second, layout->margins[0]);
        d.layouts = nullptr;
    }
    // The two keys do not share their layouts: the stacked page's data chart kept its own.
    const IniFile file(ini);
    EXPECT_EQ(file.readInteger("sectdata10", "bottom", -1), 55);
    EXPECT_EQ(file.readInteger("sectdata30", "right", -1), 50);
}

TEST(SectionPages, TheInformationPanelEditsAndPaintsTheTable)
{
    plot::ChartData data, model;
    InfoDialog d;
    bool edited = false;
    QImage painted;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<plot::ChartPreview *>(w); p && p->isVisible()) {
                plot::PreviewPanel &info = p->page().panel(2);
                ASSERT_EQ(info.PanelKind, plot::kPanelTable);
                ASSERT_TRUE(info.OnTableEdit);
                // The edit action shows the dialog modally; what is typed there shows on the page.
                QTimer::singleShot(0, [&] {
                    edited = d.isVisible();
                    d.setCellText(0, 0, QStringLiteral("Area 51"));
                    d.accept();
                });
                info.OnTableEdit(info);
                (void)p->page().pagePicture();
                painted = info.Picture;
                p->reject();
            }
    });
    d.PreviewSection(nullptr, data, QSize(600, 300), model, QSize(600, 300));
    EXPECT_TRUE(edited);
    EXPECT_EQ(d.cellText(0, 0), QStringLiteral("Area 51"));
    EXPECT_FALSE(painted.isNull());
}

} // namespace KESTRANE_UNITY_ID
