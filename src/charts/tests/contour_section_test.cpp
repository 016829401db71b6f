// The contour section chart on the offscreen platform: the grabbed picture of a ramp shows each
// band's colour at the band's centre; the range input dialog and its pair rule.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "charts/contour/pseudo_section.h"
#include "charts/min_max_dialog.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

QColor fromBgr(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(ContourSection, ARampShowsTheBandColoursAtTheBandCentres)
{
    TPseudoSection2d c;
    c.resize(800, 400);
    ContourSection &s = c.section();
    s.showisolines = false;
    s.levelcount = 4;
    // 20 x 10 nodes, the value rising from 0 to 100 along x.
    s.gridmode = true;
    for (int i = 0; i < 20; ++i)
        s.gridx.push_back(10.0 * i);
    for (int j = 0; j < 10; ++j)
        s.gridz.push_back(5.0 * j);
    s.gridvalues.assign(20, arofdoubleM(10, 0.0));
    for (int i = 0; i < 20; ++i)
        s.gridvalues[std::size_t(i)].assign(10, 100.0 * i / 19.0);
    c.Rebuild(true);
    c.MakeLevels();
    ASSERT_EQ(s.levels, (arofdoubleM{20, 40, 60, 80}));
    ASSERT_EQ(s.bandcolors.size(), 5u);
    c.Redraw();
    const QImage shot = c.grab().toImage();
    c.relayout();
    const QRect picture = c.pictureRect();
    ASSERT_TRUE(picture.isValid());
    const int y = picture.center().y();
    for (int band = 0; band < 5; ++band) {
        const double value = 10.0 + 20.0 * band; // its centre
        const double x = value / 100.0 * 190.0;  // along the ramp
        const int px = int(std::lround(c.bottomAxis().valueToPixel(c.displayX(x))));
        ASSERT_TRUE(picture.contains(px, y)) << band;
        EXPECT_TRUE(near(shot.pixelColor(px, y), fromBgr(s.bandcolors[std::size_t(band)]), 2))
            << "band " << band << " at " << px << ": " << shot.pixelColor(px, y).name().toStdString()
            << " wanted " << fromBgr(s.bandcolors[std::size_t(band)]).name().toStdString();
    }
    // Neighbouring bands differ: the test sees the bands, not one fill.
    EXPECT_NE(s.bandcolors[0], s.bandcolors[4]);
}

TEST(MinMaxDialog, ThePairRule)
{
    MinMaxRequest real;
    real.caption = QStringLiteral("Colorbar range");
    real.lowBound = -10;
    real.highBound = 10;
    struct Case {
        const char *min, *max;
        bool result;
        double wantMin, wantMax;
    };
    const Case cases[] = {
        {"-2", "3", true, -2, 3},
        {"4", "3", false, -1, 1},  // min > max: both kept
        {"-1", "1", false, -1, 1}, // nothing new
        {"abc", "5", true, -1, 5}, // a field that does not parse is not taken
        {"-20", "1", false, -1, 1}, // outside the bounds
    };
    for (const Case &c : cases) {
        double mx = 1, mn = -1;
        EXPECT_EQ(AcceptMinMax(real, c.min, c.max, mx, mn), c.result) << c.min << " " << c.max;
        EXPECT_EQ(mn, c.wantMin) << c.min;
        EXPECT_EQ(mx, c.wantMax) << c.max;
    }
    MinMaxRequest integer;
    integer.kind = 0;
    double mx = 10, mn = 0;
    EXPECT_TRUE(AcceptMinMax(integer, "2.5", "7.5", mx, mn));
    EXPECT_EQ(mn, 2); // rounded half to even
    EXPECT_EQ(mx, 8);
}

TEST(MinMaxDialog, RefusesTextThatIsNoNumber)
{
    MinMaxRequest r;
    r.caption = QStringLiteral("Colorbar range");
    MinMaxDialog d(r, 5, -5);
    d.show();
    d.minEdit()->setText(QStringLiteral("one"));
    d.accept();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    d.minEdit()->setText(QStringLiteral("-3"));
    d.accept();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

}  // namespace KESTRANE_UNITY_ID
