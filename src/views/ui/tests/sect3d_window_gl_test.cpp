// The 3D viewer window on a real display: its "3D View" tab draws the curtains in palette
// colours, and a borehole without plan coordinates is named in the status bar.

#include <gtest/gtest.h>

#include <QImage>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>

#include "views/ui/chart3d.h"
#include "views/ui/sect3d_window.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// Pixels that are neither grey nor white: the palette colours of the curtains.
int colouredPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()})
                > 60)
                ++n;
        }
    return n;
}

TEST(Sect3dWindowGl, ViewTabDrawsTheRows)
{
    Sect3dState s;
    for (int k = 1; k <= 2; ++k) {
        fdata row;
        row.xnodes = {0, 500, 1000};
        row.znodes = {0, 100, 200};
        row.params = {{{1.0 * k, 2.0}, {3.0, 4.0 * k}}};
        row.polyline = {{0, 300.0 * k}, {1000, 300.0 * k + 200}};
        s.rows.push_back(row);
        s.PrepareLine(k);
        s.BuildLineMesh(k);
    }
    s.ComputeExtents();
    s.paramlog[0] = false;
    s.AutoColorLimits();

    Tsect3dfrm w(nullptr, s);
    carotagedata lost;
    lost.caption = "BH-7";
    lost.filename = "bh7.crt";
    lost.planx = kMissing;
    lost.plany = kMissing;
    lost.samples = {{0, 1}, {50, 2}};
    lost.shownsamples = lost.samples;
    w.viewerboreholes = {lost};
    w.FillLinesTable();
    w.resize(900, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Before the view is shown nothing was drawn in 3D.
    w.PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(w.Chart3->isVisible());
    QTest::qWait(100);
    const QImage before = w.Chart3->grabFramebuffer();
    EXPECT_GT(colouredPixels(before), 2000);
    // Hiding both rows takes the curtains away.
    for (int r = 0; r < 2; ++r)
        w.AdvStringGrid1->item(r, 6)->setCheckState(Qt::Unchecked);
    w.SpeedButton9->click(); // and the slice
    const QImage hidden = w.Chart3->grabFramebuffer();
    EXPECT_LT(colouredPixels(hidden), colouredPixels(before) / 10);
    EXPECT_TRUE(w.statusBar->currentMessage().startsWith(
        QStringLiteral("Boreholes without plan coordinates are not drawn: ")))
        << w.statusBar->currentMessage().toStdString();
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
