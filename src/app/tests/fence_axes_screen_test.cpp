// The 3D viewer's axis labels on a real display (the 3D view needs OpenGL), on the example data:
// seen from the front with the X axis fixed to a part of the lines (3D options › Axes settings ›
// X-Axis, Automatic off), no label runs off the picture: the screen shows every drawn label whole,
// and nothing is drawn at the picture's edges.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "views/ui/axis3d_editor.h"
#include "views/ui/chart3d.h"
#include "views/ui/sect3d_window.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

bool dark(QRgb p)
{
    return qGray(p) < 128;
}

// Dark pixels (text, axis lines) in the picture's outermost `band` columns and rows.
int darkAtTheEdges(const QImage &img, int band)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((x < band || y < band || x >= img.width() - band || y >= img.height() - band)
                && dark(img.pixel(x, y)))
                ++n;
    return n;
}

// Dark pixels of the picture outside `boxes` and outside the plot's box `plot`, where only the
// labels draw dark pixels.
int darkOutside(const QImage &img, const std::vector<QRect> &boxes, const QRect &plot)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (!dark(img.pixel(x, y)) || plot.contains(x, y))
                continue;
            if (std::none_of(boxes.begin(), boxes.end(),
                             [&](const QRect &b) { return b.contains(x, y); }))
                ++n;
        }
    return n;
}

TEST(FenceAxesScreen, FixedXLimitsSeenFromTheFrontLeaveNoLabelCut)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    test::TestMainWindow w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    struct Shot {
        QImage picture;
        std::vector<AxisLabel> labels;
        QRect plot, legend;
    };
    std::vector<Shot> shots; // automatic X axis, then fixed
    test::DialogWatch<Sect3dWindow> viewer([&](Sect3dWindow &d) {
        d.resize(1400, 900);
        d.tabs->setCurrentIndex(1);
        if (!QTest::qWaitForWindowExposed(&d, 10000)) {
            d.reject();
            return;
        }
        Chart3d &chart = *d.view3d;
        chart.camera().rotation = 0.0; // the front view
        chart.camera().elevation = 0.0;
        const auto shoot = [&] {
            QTest::qWait(50);
            Shot s;
            s.picture = chart.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
            s.labels = chart.labels();
            const Projection3d proj = chart.projection();
            const Chart3dAxes &a = chart.axes();
            // The box's front face on the screen: its corners as the view projects them.
            QRect plot;
            for (const double x : {a.bottom.minimum, a.bottom.maximum})
                for (const double z : {a.left.minimum, a.left.maximum}) {
                    const WindowPoint q = proj.project(ChartVertex(a, x, a.depth.minimum, z));
                    plot |= QRect(int(q.x) - 1, int(q.y) - 1, 3, 3);
                }
            s.plot = plot;
            s.legend = chart.legendBox();
            shots.push_back(std::move(s));
        };
        shoot();
        d.runDialog = [](QDialog &dialog) {
            auto &editor = dynamic_cast<Axis3dEditor &>(dialog);
            editor.automaticBox->setChecked(false);
            editor.minimumEdit->setText(QStringLiteral("500500"));
            editor.maximumEdit->setText(QStringLiteral("501500"));
            editor.accept();
            return editor.result();
        };
        d.xAxisAction->trigger();
        shoot();
        d.reject();
    });
    w->views().menus->action("N3Dsections1")->trigger();
    ASSERT_EQ(viewer.shown, 1);
    ASSERT_EQ(shots.size(), 2u);
    for (std::size_t k = 0; k < shots.size(); ++k) {
        SCOPED_TRACE(k == 0 ? "automatic X axis" : "X axis 500500 to 501500");
        const Shot &s = shots[k];
        ASSERT_FALSE(s.picture.isNull());
        ASSERT_FALSE(s.labels.empty());
        std::vector<QRect> boxes {s.legend.adjusted(-1, -1, 1, 1)};
        QStringList texts;
        for (const AxisLabel &l : s.labels) {
            texts << l.text;
            EXPECT_TRUE(s.picture.rect().contains(l.box)) << l.text.toStdString();
            boxes.push_back(l.box);
        }
        // The bottom axis' ticks of the range shown, whole.
        const QString first = k == 0 ? QStringLiteral("500000") : QStringLiteral("500600");
        EXPECT_TRUE(texts.contains(first)) << texts.join(' ').toStdString();
        // On the screen: nothing dark at the edges, where a cut label would lie, and outside the
        // box no dark pixel but those of the labels drawn (and of the legend at the top left).
        EXPECT_EQ(darkAtTheEdges(s.picture, 2), 0);
        EXPECT_EQ(darkOutside(s.picture, boxes, s.plot), 0);
    }
}

} // namespace KESTRANE_UNITY_ID
