// The 3D viewer's print preview on a real display (the 3D view needs OpenGL): the picture of the
// view fills its place on the page and nothing of it runs past that place or off the page.

#include <gtest/gtest.h>

#include <QAction>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "charts/plot/panel_preview.h"
#include "dialog_watch.h"
#include "views/ui/chart3d.h"
#include "views/ui/sect3d_window.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Pixels of a strong colour: the palette colours of the curtains, not the page's white, the
// table's greys or its black text.
bool coloured(QRgb p)
{
    const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
    return hi - lo > 60;
}

TEST(FencePreviewScreen, ThePictureOfTheViewLiesInsideItsPlaceOnThePage)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    test::TestMainWindow w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    QRect place, page;
    QSize picture, shot;
    QImage drawn;
    test::DialogWatch<plot::ChartPreview> preview([&](plot::ChartPreview &d) {
        plot::PanelPreviewPage &p = d.page();
        QTest::qWait(50);
        // The page widget as the screen shows it, the page and what lies around it.
        drawn = p.grab().toImage();
        page = p.pageRect().toRect();
        for (const plot::PreviewPanel *panel : p.panels())
            if (panel->PanelNumber == 0) {
                place = panel->PagePlacement;
                picture = panel->Picture.size();
            }
        d.reject();
    });
    test::DialogWatch<Sect3dWindow> viewer([&](Sect3dWindow &d) {
        d.resize(1400, 900);
        d.tabs->setCurrentIndex(1);
        if (QTest::qWaitForWindowExposed(&d, 10000)) {
            QTest::qWait(100);
            shot = d.view3d->size();
            d.printButton->click(); // "Print preview"
        }
        d.reject();
    });
    w->views().menus->action("N3Dsections1")->trigger();
    ASSERT_EQ(preview.shown, 1);
    ASSERT_FALSE(drawn.isNull());
    ASSERT_TRUE(place.isValid());
    // The screen-sized picture of the view (larger than its place) is fitted to its place,
    // which lies on the page.
    EXPECT_GT(shot.width(), place.width());
    EXPECT_EQ(picture, place.size());
    EXPECT_TRUE(page.contains(place)) << place.bottom() << " " << page.bottom();
    // As drawn: the curtains' colours inside the place, none outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (coloured(drawn.pixel(x, y)))
                ++(place.adjusted(-1, -1, 1, 1).contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 500);
    EXPECT_EQ(outside, 0);
}

} // namespace KESTRANE_UNITY_ID
