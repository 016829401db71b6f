// Texts that fit: marks that would print over the ones before them are left out (on the picture
// as in the hit test), and a window keeps the width its title needs.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/text_fit.h"

using namespace kestrane;
using namespace kestrane::plot;

namespace KESTRANE_UNITY_ID {

TEST(TextFit, BoxesInTheWayOfEarlierOnesAreLeftOut)
{
    struct Case {
        const char *what;
        std::vector<QRectF> boxes;
        std::vector<bool> kept;
    };
    const Case cases[] = {
        {"apart", {{0, 0, 10, 5}, {20, 0, 10, 5}, {40, 0, 10, 5}}, {true, true, true}},
        {"touching edges do not overlap", {{0, 0, 10, 5}, {10, 0, 10, 5}}, {true, true}},
        {"every second of a dense row", {{0, 0, 10, 5}, {6, 0, 10, 5}, {12, 0, 10, 5}, {18, 0, 10, 5}},
         {true, false, true, false}},
        // The third meets only the second, which was left out: it is kept.
        {"left-out boxes do not block", {{0, 0, 10, 5}, {8, 0, 10, 5}, {16, 0, 10, 5}},
         {true, false, true}},
        {"a wide box against small ones", {{0, 0, 100, 5}, {50, 2, 5, 5}, {0, 20, 5, 5}},
         {true, false, true}},
        {"empty and unplaceable boxes", {{0, 0, 0, 0}, {qInf(), 0, 5, 5}, {0, 0, 5, 5}},
         {false, false, true}},
        {"far apart in both directions", {{-1e7, -1e7, 10, 10}, {1e7, 1e7, 10, 10}}, {true, true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeepNonOverlapping(c.boxes), c.kept) << c.what;
}

TEST(TextFit, DenseMarksAreThinnedOnThePictureAndInTheHitTest)
{
    Chart c;
    c.resize(400, 200);
    auto *s = c.data().addSeries<PointSeries>();
    for (int i = 0; i < 200; ++i)
        s->addXY(i, 0, QStringLiteral("St %1").arg(i + 1));
    s->marks.visible = true;
    s->marks.hideOverlapping = true;
    c.data().bottomAxis().setMinMax(-10, 210);
    c.data().leftAxis().setMinMax(-1, 1);
    c.relayout();
    const DrawContext ctx = c.data().drawContext(*s);
    const std::vector<Series::DrawnMark> shown = s->drawnMarks(ctx);
    // The first shows, the rest are thinned to marks that never touch.
    ASSERT_GT(shown.size(), 3u);
    ASSERT_LT(shown.size(), 100u);
    EXPECT_EQ(shown.front().point, 0);
    for (std::size_t k = 1; k < shown.size(); ++k)
        EXPECT_FALSE(shown[k].box.intersects(shown[k - 1].box)) << k;
    // A point whose mark is left out is not hit through another's place.
    EXPECT_EQ(s->marksHitTest(shown[1].box.center(), ctx), shown[1].point);

    // On the picture: along the marks' middle row the mark colour runs at most one mark wide,
    // never into one band.
    const QImage image = c.grab().toImage();
    const int y = int(shown.front().box.center().y());
    const QColor mark = toQColor(s->marks.color);
    const int widest = int(std::ceil(shown.front().box.width())) + 2;
    int run = 0, longest = 0, runs = 0;
    for (int x = 0; x < image.width(); ++x) {
        const bool inMark = image.pixelColor(x, y) == mark;
        if (inMark && run == 0)
            ++runs;
        run = inMark ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, widest);
    EXPECT_GE(runs, 3);

    // Without the option every mark is drawn.
    s->marks.hideOverlapping = false;
    EXPECT_EQ(s->drawnMarks(ctx).size(), 200u);
}

TEST(TextFit, AWindowIsAsWideAsItsTitleNeeds)
{
    for (const QString &title :
         {QStringLiteral("Set smoothing radius"), QStringLiteral("Set horizontal shift,m"),
          QString::fromUtf8("Задайте горизонтальный сдвиг, м")}) {
        QWidget w;
        w.setWindowTitle(title);
        w.resize(120, 80);
        FitWindowToTitle(w);
        // The text itself, and at least its title bar's icon and three buttons besides.
        EXPECT_GE(w.minimumWidth(), QFontMetrics(w.font()).horizontalAdvance(title) + 4 * 24)
            << title.toStdString();
    }
}

} // namespace KESTRANE_UNITY_ID
