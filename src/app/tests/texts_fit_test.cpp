// Texts that fit, in English and in Russian: the input dialogs and the "Component" dialog are as
// wide as their titles, the "Stations positions" columns as wide as their texts, the status bar's
// hint is read whole, the counts after a load take the plural forms of the language ("121
// точка"), and the unread values of a data file name one file line in the singular.

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableWidget>

#include <memory>
#include <vector>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/open_messages.h"
#include "app/prompter.h"
#include "app/small_dialogs.h"
#include "app/startup.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/text_fit.h"
#include "dialog_watch.h"
#include "views/ui/graphics_map.h"

#pragma push_macro("slots")
#undef slots
#include "survey/survey.h"
#pragma pop_macro("slots")

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// The title bar's icon and three buttons take at least this much beside the text.
constexpr int kTitleBarButtons = 4 * 24;

struct Shown {
    QString title;
    int width = 0;
    int need = 0;
};

Shown shownInput(QInputDialog &d)
{
    return {d.windowTitle(), d.width(),
            QFontMetrics(d.font()).horizontalAdvance(d.windowTitle()) + kTitleBarButtons};
}

class TextsFit : public ::testing::TestWithParam<int>
{
protected:
    // The interface language of the test: 0 English, 1 Russian.
    std::unique_ptr<Translations> language = std::make_unique<Translations>(GetParam());
    QString tr(const char *context, const char *text) const
    {
        return QCoreApplication::translate(context, text);
    }
    // A main window in the test's language, with the settings file of the test.
    std::unique_ptr<TMainForm> window(const test::SettingsFileScope &settings) const
    {
        MainFormContext c;
        c.settingsFile = settings.file();
        c.LanguageIndex = GetParam();
        c.threads = 1;
        c.terminate = [] { };
        auto w = std::make_unique<TMainForm>(std::move(c));
        w->commands().arguments = [] { return QStringList(); };
        return w;
    }
};

TEST_P(TextsFit, InputDialogsAreAsWideAsTheirTitles)
{
    // "Smooth data" of a window asking through its own message boxes: the real dialog.
    test::SettingsFileScope settings;
    const std::unique_ptr<TMainForm> window = this->window(settings);
    TMainForm &w = *window;
    test::DialogWatch<QMessageBox> boxes([](QMessageBox &b) { b.accept(); });
    ASSERT_TRUE(w.commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    std::vector<Shown> seen;
    {
        test::DialogWatch<QInputDialog> input([&](QInputDialog &d) {
            seen.push_back(shownInput(d));
            d.reject();
        });
        w.views().menus->action("Denoisedata1")->trigger();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, tr("kestrane::Messages", "Set smoothing radius"));
    EXPECT_GE(seen[0].width, seen[0].need) << seen[0].title.toStdString();

    // The longest captions asked through the prompter.
    QWidget owner;
    MessageBoxPrompter prompter(&owner);
    for (const char *caption : {"Set smoothing radius", "Set horizontal shift,m"}) {
        const QString title = tr("kestrane::Messages", caption);
        Shown s;
        test::DialogWatch<QInputDialog> input([&](QInputDialog &d) {
            s = shownInput(d);
            d.reject();
        });
        bool ok = true;
        EXPECT_EQ(prompter.inputText(title, QStringLiteral(">0"), QStringLiteral("7"), &ok),
                  QStringLiteral("7"));
        EXPECT_FALSE(ok);
        EXPECT_EQ(s.title, title);
        EXPECT_GE(s.width, s.need) << caption;
    }
}

// The room Qt's style gives a window's title in its title bar, beside the icon and the buttons
// its flags ask for, and the width the title's text takes there (drawn bold).
struct TitleRoom {
    int label = 0;
    int text = 0;
};

TitleRoom titleRoom(const QWidget &window)
{
    QStyleOptionTitleBar o;
    o.initFrom(&window);
    o.text = window.windowTitle();
    o.titleBarFlags = window.windowFlags();
    o.titleBarState = int(window.windowState());
    o.subControls = QStyle::SC_All;
    o.icon = window.windowIcon();
    o.rect = QRect(0, 0, window.frameGeometry().width(),
                   window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &o, &window));
    QFont bold = window.font();
    bold.setBold(true);
    return {window.style()->subControlRect(QStyle::CC_TitleBar, &o, QStyle::SC_TitleBarLabel, &window).width(),
            QFontMetrics(bold).horizontalAdvance(window.windowTitle())};
}

TEST_P(TextsFit, TheComponentDialogShowsItsWholeTitle)
{
    // Graphics map on a plan survey: the component is asked first.
    test::SettingsFileScope settings;
    const std::unique_ptr<TMainForm> window = this->window(settings);
    TMainForm &w = *window;
    ASSERT_TRUE(w.commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    QString title;
    TitleRoom room;
    int width = 0;
    QFont font;
    {
        test::DialogWatch<ComponentDialog> component([&](ComponentDialog &d) {
            title = d.windowTitle();
            room = titleRoom(d);
            font = d.font();
            width = d.width();
            d.accept();
        });
        w.views().menus->action("Graphicsmap1")->trigger();
        ASSERT_EQ(component.shown, 1);
    }
    EXPECT_EQ(title, tr("kestrane::ComponentDialog", "Component"));
    // Qt's own title bar leaves the label room for the text beside its buttons.
    EXPECT_GE(room.label, room.text) << title.toStdString();
    // A window manager's bar holds more (an icon, three buttons, a centred title): the dialog
    // is as wide as the program's windows are made for their titles.
    EXPECT_GE(width, TitleBarWidth(title, font)) << title.toStdString();
}

TEST_P(TextsFit, StationsPositionsColumnsShowTheirLongestTexts)
{
    QWidget owner;
    StationPositionsWindow d(&owner);
    const std::vector<StationPositionsWindow::Station> stations = {
        {QStringLiteral("VES 1"), 12.5},
        {QString::fromUtf8("Северный профиль, точка 117-бис"), -123456.78},
        {QStringLiteral("S3"), 98765432.25},
    };
    d.fill(stations);
    d.show();
    QTableWidget &t = *d.stationTable;
    const QFontMetrics cells(t.font());
    const QFontMetrics header(t.horizontalHeader()->font());
    int columns = 0;
    for (int c = 0; c < t.columnCount(); ++c) {
        int need = header.horizontalAdvance(t.horizontalHeaderItem(c)->text());
        for (int r = 0; r < t.rowCount(); ++r)
            need = std::max(need, cells.horizontalAdvance(t.item(r, c)->text()));
        EXPECT_GE(t.columnWidth(c), need) << "column " << c;
        columns += t.columnWidth(c);
    }
    // Every column in view at once.
    EXPECT_GE(t.viewport()->width(), columns);
    EXPECT_EQ(t.item(1, 1)->text(), stations[1].name);
}

TEST_P(TextsFit, TheStatusHintIsReadWholeAndTheCountsTakeTheirPluralForms)
{
    test::SettingsFileScope settings;
    test::ScriptedPrompter prompter;
    auto started = test::StartInLanguage(settings, prompter, GetParam());
    ASSERT_TRUE(started) << started.error().message;
    TMainForm &w = *started->window;
    w.commands().arguments = [] { return QStringList(); };
    w.setWindowState(Qt::WindowNoState);
    MainStatusBar &bar = *w.views().statusBar;
    const QString hint = bar.panelText(MainStatusBar::kHintPanel);
    EXPECT_EQ(hint, tr("kestrane::TMainForm", "Use right click on mainmenu for hints"));
    for (const int width : {1500, 1100}) {
        w.resize(width, 700);
        w.show();
        bar.layout()->activate();
        const QLabel *panel = qobject_cast<QLabel *>(bar.panel(MainStatusBar::kHintPanel));
        ASSERT_NE(panel, nullptr);
        EXPECT_GE(panel->contentsRect().width(), QFontMetrics(panel->font()).horizontalAdvance(hint))
            << width;
    }

    // The counts after a load, and the forms of the language.
    ASSERT_TRUE(w.commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    const QString counts = bar.panelText(7);
    const long long points = (long long)w.state().survdata.linepoints.size();
    EXPECT_TRUE(counts.startsWith(QString::number(points) + QLatin1Char(' '))) << counts.toStdString();
    struct Case {
        long long points, blocks;
        const char *english, *russian;
    };
    const Case cases[] = {
        {121, 400, "121 points,  400 blocks", "121 точка,  400 блоков"},
        {2, 1, "2 points,  1 blocks", "2 точки,  1 блок"},
        {5, 22, "5 points,  22 blocks", "5 точек,  22 блока"},
        {11, 111, "11 points,  111 blocks", "11 точек,  111 блоков"},
        {0, 0, "0 points,  0 blocks", "0 точек,  0 блоков"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountsText(c.points, c.blocks, CountedParts::Blocks),
                  QString::fromUtf8(GetParam() == 1 ? c.russian : c.english));
    EXPECT_EQ(CountsText(3, 21, CountedParts::Nodes),
              GetParam() == 1 ? QString::fromUtf8("3 точки,  21 узел") : QStringLiteral("3 points,  21 nodes"));
    EXPECT_EQ(CountsText(1, 4, CountedParts::Polygons),
              GetParam() == 1 ? QString::fromUtf8("1 точка,  4 полигона")
                              : QStringLiteral("1 points,  4 polygons"));
}

TEST_P(TextsFit, UnreadValuesNameOneFileLineInTheSingularAndMoreInThePlural)
{
    struct Case {
        std::size_t count;
        std::vector<std::size_t> lines;
        bool more;
        const char *english, *russian;
    };
    const Case cases[] = {
        {1, {12}, false, "1 (file line 12)", "1 (строка файла 12)"},
        {3, {12}, false, "3 (file line 12)", "3 (строка файла 12)"},
        {2, {12, 15}, false, "2 (file lines 12, 15)", "2 (строки файла 12, 15)"},
        {9, {3, 4, 5, 6, 7}, true, "9 (file lines 3, 4, 5, 6, 7, …)", "9 (строки файла 3, 4, 5, 6, 7, …)"},
    };
    for (const Case &c : cases) {
        ReadFaults faults;
        faults.count = c.count;
        faults.lines = c.lines;
        faults.morelines = c.more;
        const QString text = UnreadValuesText(QStringLiteral("a.gm"), faults);
        const QString head = GetParam() == 1 ? QString::fromUtf8("Значения файла a.gm, которые не удалось прочитать: ")
                                             : QStringLiteral("Values of the file a.gm that could not be read: ");
        EXPECT_TRUE(text.startsWith(head + QString::fromUtf8(GetParam() == 1 ? c.russian : c.english) + QStringLiteral(". ")))
            << text.toStdString();
    }
    EXPECT_TRUE(UnreadValuesText(QStringLiteral("a.gm"), ReadFaults {}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFit, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return i.param == 1 ? std::string("Russian") : std::string("English");
                         });

} // namespace KESTRANE_UNITY_ID
