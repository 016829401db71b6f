// "Graphics map" from the main window: the menu item fills and shows the map, a click on a line's
// station makes it the active line, and the active line is marked on the map.
#include "app/graphics_map_wiring.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLayout>
#include <QTest>

#include <cmath>
#include <filesystem>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "charts/plot/chart.h"
#include "dialog_watch.h"
#include "interp/main_window_state.h"
#include "views/ui/graphics_map.h"
#include "views/ui/plan_graphs_view.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

TEST(GraphicsMapMenu, FillsTheMapAndAClickOnALineMakesItActive)
{
    test::TestMainWindow w;
    QAction *item = w->views().menus->action("Graphicsmap1");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    GraphicsMap *map = GraphicsMapWindow(*w.form);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->isVisible());

    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    const survey &s = w->state().survdata;
    ASSERT_EQ(s.lines.size(), 2u);
    ASSERT_EQ(s.activeline, 0);

    // The plan survey asks for the component: the example's gravity is all "Grav".
    QStringList offered;
    test::DialogWatch<ComponentDialog> watch([&](ComponentDialog &d) {
        for (int i = 0; i < d.componentCombo->count(); ++i)
            offered << d.componentCombo->itemText(i);
        d.accept();
    });
    item->trigger();
    EXPECT_EQ(offered, QStringList{s.method == kGravity ? "Grav" : "Mag"});
    ASSERT_TRUE(map->isVisible());
    const auto &series = map->graphs().lineSeries();
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(map->chart().data().title.text,
              s.method == kGravity ? QStringLiteral("Gravity data") : QStringLiteral("Magnetic data"));
    EXPECT_EQ(series[0]->color, plot::kColorRed); // the active line
    EXPECT_EQ(series[1]->color, plot::kColorBlack);

    // A click on a station of the second line.
    map->resize(900, 700);
    map->layout()->activate();
    plot::Chart &chart = map->chart();
    chart.relayout();
    const PlanPoint &p = map->graphs().data().lines[1][2];
    const QPoint at(int(std::lround(chart.bottomAxis().valueToPixel(p.x))),
                    int(std::lround(chart.leftAxis().valueToPixel(p.y))));
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(w->state().survdata.activeline, 1);
    EXPECT_EQ(series[1]->color, plot::kColorRed);
    EXPECT_EQ(series[0]->color, plot::kColorBlack);
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
