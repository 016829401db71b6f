// The sounding engines in the window: the line switch hands them the active line's VES and MT
// stations and prepares the VES ones; the "Stations positions" dialog answers the readers.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableWidget>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/small_dialogs.h"
#include "app/sounding_wiring.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "interp/layered_soundings.h"

using namespace kestrane;
using kestrane::test::DialogWatch;
using kestrane::test::TestMainWindow;

namespace KESTRANE_UNITY_ID {

// A station of Schlumberger readings (MN = 2) with its geometry made, as after a file read.
statp station(double position, const arofdoubleM &ab2)
{
    starr one(1);
    one[0].position = position;
    for (const double a : ab2)
        one[0].readings.push_back(SymmetricReading(a, 2.0));
    VESEngine geometry;
    geometry.setStations(&one);
    geometry.VESReadingGeometry();
    return one[0];
}

TEST(SoundingWiring, LineSwitchMakesTheLinesStationsCurrent)
{
    TestMainWindow window;
    MainWindowCommands &commands = window->commands();
    commands.arguments = [] { return QStringList(); };
    ASSERT_TRUE(commands.OpenData(QString::fromStdString(test::kExampleData.string())));
    survey &s = window->state().survdata;
    ASSERT_GE(s.lines.size(), 2u);
    s.lines[0].vesstations = {station(0.0, {10.0, 30.0})};
    s.lines[1].vesstations = {station(0.0, {7.0, 50.0})};
    LayeredSoundings &engines = soundingEngines(*window.form);
    QComboBox *lines = window->views().menus->comboBox("ComboBox1");
    ASSERT_NE(lines, nullptr);

    const struct {
        int line;
        arofdoubleM distances;
    } cases[] = {{1, {6, 8, 49, 51}}, {0, {9, 11, 29, 31}}, {1, {6, 8, 49, 51}}};
    for (const auto &c : cases) {
        // The user's choice in "Active survey line".
        lines->setCurrentIndex(c.line);
        Q_EMIT lines->activated(c.line);
        ASSERT_EQ(s.activeline, c.line);
        EXPECT_EQ(engines.ves().stations(), &s.lines[std::size_t(c.line)].vesstations);
        EXPECT_EQ(engines.mt().stations(), &s.lines[std::size_t(c.line)].mtdata);
        EXPECT_EQ(engines.ves().distances(), c.distances);
    }
}

TEST(SoundingWiring, StationsDialogAnswersTheReaders)
{
    TestMainWindow window;
    Tstefrm &dialog = window->dialogs().get<Tstefrm>();
    TstefrmPositions positions(dialog);
    DialogWatch<Tstefrm> watch([](Tstefrm &d) {
        d.AdvStringGrid1->item(0, 2)->setText(QStringLiteral("12.5"));
        d.AdvStringGrid1->item(1, 3)->setCheckState(Qt::Unchecked);
        d.accept();
    });
    const std::vector<StationPositionsDialog::Answer> a = positions.confirm({{"VES 1", 10.0}, {"VES 2", 20.0}});
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].position, 12.5);
    EXPECT_TRUE(a[0].use);
    EXPECT_EQ(a[1].position, 20.0);
    EXPECT_FALSE(a[1].use);
    EXPECT_EQ(dialog.AdvStringGrid1->item(1, 1)->text(), QStringLiteral("VES 2"));
}

}  // namespace KESTRANE_UNITY_ID
