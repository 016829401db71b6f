// The main menu under the mouse and the keyboard on the offscreen platform: option items clicked
// in place with the menu staying open, ordinary items closing it, right clicks showing hints in
// "Help info" and changing nothing, and the Alt key leaving the focus where it is.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QTest>
#include <QWindow>

#include "app/help_window.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/menu_hints.h"
#include "app/startup.h"
#include "app/status_bar.h"
#include "app_test_util.h"

using namespace kestrane;
using kestrane::test::ScriptedPrompter;
using kestrane::test::SettingsFileScope;

namespace KESTRANE_UNITY_ID {

struct Window : test::TestMainWindow {
    MainMenus &menus() const { return *form->views().menus; }
    HelpWindow *help() const { return form->dialogs().find<HelpWindow>(); }
};

// Opens a submenu on its own, as it shows when its parent item is hovered.
QMenu *open(const Window &w, std::string_view name)
{
    QMenu *menu = w.menus().menu(name);
    EXPECT_NE(menu, nullptr) << name;
    menu->popup(QPoint(40, 40));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    return menu;
}

QPoint at(const QMenu *menu, const QAction *item)
{
    return menu->actionGeometry(const_cast<QAction *>(item)).center();
}

TEST(MenuClicks, MedianIsCheckedInPlaceAndTheMenuStaysOpen)
{
    Window w;
    QMenu *smoothness = open(w, "referencemodel1");
    QAction *median = w.menus().action("Median1");
    QAction *start = w.menus().action("Startmodel1");
    ASSERT_TRUE(median->isChecked());
    ASSERT_FALSE(w->state().inversion.startmodelasapriory);

    QTest::mouseClick(smoothness, Qt::LeftButton, {}, at(smoothness, start));
    EXPECT_TRUE(start->isChecked());
    EXPECT_FALSE(median->isChecked());
    EXPECT_TRUE(w->state().inversion.startmodelasapriory);
    EXPECT_TRUE(smoothness->isVisible());

    QTest::mouseClick(smoothness, Qt::LeftButton, {}, at(smoothness, median));
    EXPECT_TRUE(median->isChecked());
    EXPECT_FALSE(start->isChecked());
    EXPECT_FALSE(w->state().inversion.startmodelasapriory);
    EXPECT_TRUE(smoothness->isVisible());
    smoothness->close();
}

// A left-button event with the given time stamp (ms), as the platform would deliver it.
void sendMouse(QWidget *to, QEvent::Type type, QPoint pos, quint64 time)
{
    const Qt::MouseButtons down =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, pos, to->mapToGlobal(pos), Qt::LeftButton, down, Qt::NoModifier);
    e.setTimestamp(time);
    QCoreApplication::sendEvent(to, &e);
}

TEST(MenuClicks, DoubleClickOnAnOptionTogglesItOnce)
{
    Window w;
    QMenu *smoothness = open(w, "referencemodel1");
    QAction *diagonal = w.menus().action("Diagonalfilter1");
    ASSERT_FALSE(diagonal->isChecked());
    const QPoint pos = at(smoothness, diagonal);
    const quint64 apart = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 50;

    // As the platform delivers a double click: press, release, press, double click, release.
    quint64 t = 1000;
    sendMouse(smoothness, QEvent::MouseButtonPress, pos, t);
    sendMouse(smoothness, QEvent::MouseButtonRelease, pos, t + 60);
    sendMouse(smoothness, QEvent::MouseButtonPress, pos, t + 120);
    sendMouse(smoothness, QEvent::MouseButtonDblClick, pos, t + 120);
    sendMouse(smoothness, QEvent::MouseButtonRelease, pos, t + 180);
    EXPECT_TRUE(diagonal->isChecked());
    EXPECT_TRUE(smoothness->isVisible());

    // The double click alone, as some sources send it.
    t += apart;
    sendMouse(smoothness, QEvent::MouseButtonDblClick, pos, t);
    sendMouse(smoothness, QEvent::MouseButtonRelease, pos, t + 60);
    EXPECT_FALSE(diagonal->isChecked());

    // Clicks apart are clicks of their own.
    for (const bool checked : {true, false}) {
        t += apart;
        sendMouse(smoothness, QEvent::MouseButtonPress, pos, t);
        sendMouse(smoothness, QEvent::MouseButtonRelease, pos, t + 60);
        EXPECT_EQ(diagonal->isChecked(), checked);
    }
    EXPECT_TRUE(smoothness->isVisible());
    smoothness->close();
}

TEST(MenuClicks, EnterOnAnOptionTogglesItInPlace)
{
    Window w;
    QMenu *resolution = open(w, "Normedsensitivity1");
    QAction *lognorm = w.menus().action("Lognorm1");
    ASSERT_TRUE(lognorm->isChecked());
    resolution->setActiveAction(lognorm);
    QTest::keyClick(resolution, Qt::Key_Return);
    EXPECT_FALSE(lognorm->isChecked());
    EXPECT_TRUE(resolution->isVisible());
    resolution->close();
}

TEST(MenuClicks, AnOrdinaryItemRunsAndClosesTheMenu)
{
    Window w;
    QMenu *inversion = open(w, "Util1");
    QAction *display = w.menus().action("Displayprocess1");
    ASSERT_FALSE(display->isChecked());
    QTest::mouseClick(inversion, Qt::LeftButton, {}, at(inversion, display));
    EXPECT_TRUE(display->isChecked());
    EXPECT_FALSE(inversion->isVisible());
}

TEST(MenuClicks, WithoutTrackingOptionItemsCloseTheMenu)
{
    Window w;
    w.menus().tracker().TrackEnabled = false;
    QMenu *smoothness = open(w, "referencemodel1");
    QAction *robust = w.menus().action("Diagonalfilter1");
    QTest::mouseClick(smoothness, Qt::LeftButton, {}, at(smoothness, robust));
    EXPECT_TRUE(robust->isChecked());
    EXPECT_FALSE(smoothness->isVisible());
}

TEST(MenuClicks, DisabledOptionItemsDoNothing)
{
    Window w;
    QMenu *model = open(w, "Model1");
    QAction *scale = w.menus().action("XZscale1");
    // Its command exists: disabled here as a state rule would disable it.
    scale->setEnabled(false);
    QTest::mouseClick(model, Qt::LeftButton, {}, at(model, scale));
    EXPECT_FALSE(scale->isChecked());
    EXPECT_TRUE(model->isVisible());
    model->close();
}

TEST(MenuHints, RightClickShowsTheHintAndChangesNothing)
{
    Window w;
    EXPECT_EQ(w.help(), nullptr); // made when first needed
    QMenu *smoothness = open(w, "referencemodel1");
    QAction *median = w.menus().action("Median1");
    QAction *start = w.menus().action("Startmodel1");

    QTest::mouseClick(smoothness, Qt::RightButton, {}, at(smoothness, start));
    ASSERT_NE(w.help(), nullptr);
    EXPECT_TRUE(w.help()->isVisible());
    EXPECT_EQ(w.help()->windowTitle(), "Help info");
    EXPECT_EQ(w.help()->text(), NormaliseHint(start->whatsThis()));
    EXPECT_FALSE(w.help()->text().isEmpty());
    EXPECT_TRUE(w.help()->hintText->isReadOnly());
    EXPECT_TRUE(w.help()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Nothing ran: the reference model and its setting are as they were, the menu is open.
    EXPECT_TRUE(median->isChecked());
    EXPECT_FALSE(start->isChecked());
    EXPECT_FALSE(w->state().inversion.startmodelasapriory);
    EXPECT_TRUE(smoothness->isVisible());

    // A hint with separators reads as one line.
    median->setWhatsThis(QStringLiteral("Median|of the cells!!  reference"));
    QTest::mouseClick(smoothness, Qt::RightButton, {}, at(smoothness, median));
    EXPECT_EQ(w.help()->text(), "Median of the cells reference");
    EXPECT_TRUE(median->isChecked());
    smoothness->close();
}

TEST(MenuHints, DisabledItemsAndMenuTitlesExplainThemselves)
{
    Window w;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
    QMenu *norm = open(w, "Norm1");
    QAction *l0 = w.menus().action("L01");
    QTest::mouseClick(norm, Qt::RightButton, {}, at(norm, l0));
    ASSERT_NE(w.help(), nullptr);
    EXPECT_EQ(w.help()->text(), NormaliseHint(l0->whatsThis()));
    EXPECT_FALSE(l0->isChecked());
    norm->close();

    // The item that opens a submenu: its own hint.
    QMenu *inversion = open(w, "Util1");
    QAction *smoothness = w.menus().action("referencemodel1");
    QTest::mouseClick(inversion, Qt::RightButton, {}, at(inversion, smoothness));
    EXPECT_EQ(w.help()->text(), NormaliseHint(smoothness->whatsThis()));
    inversion->close();

    // A title of the menu bar: its hint, and its menu does not open.
    QMenuBar *bar = w->menuBar();
    QAction *help = w.menus().action("Help1");
    QTest::mouseClick(bar, Qt::RightButton, {}, bar->actionGeometry(help).center());
    EXPECT_EQ(w.help()->text(), NormaliseHint(help->whatsThis()));
    EXPECT_FALSE(w.menus().menu("Help1")->isVisible());
}

TEST(MenuHints, HelpInfoIsShownWhereTheUserLeftIt)
{
    Window w;
    QAction *reset = w.menus().action("ERRORDefaultsettings1");
    w->ShowMenuHint(reset);
    ASSERT_NE(w.help(), nullptr);
    EXPECT_EQ(w.help()->text(), "Reset all settings and rerun software as it was first time.");
    w.help()->setGeometry(30, 40, 300, 90);
    w.help()->hide();
    w->ShowMenuHint(w.menus().action("Bingmapsaipkey1"));
    EXPECT_TRUE(w.help()->isVisible());
    EXPECT_EQ(w.help()->geometry(), QRect(30, 40, 300, 90));
    EXPECT_EQ(w.help()->text(),
              "If bing maps doesn't appear, use your own bing api key here to get maps from "
              "server.");
}

TEST(MenuHints, AnItemWithoutHintShowsNothing)
{
    Window w;
    w->ShowMenuHint(w.menus().action("Removepoint1"));
    w->ShowMenuHint(nullptr);
    EXPECT_EQ(w.help(), nullptr);
}

// Alt pressed and released alone on `focus`, as the platform delivers it.
void tapAlt(QWidget *focus)
{
    QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(focus, Qt::Key_Alt, Qt::NoModifier);
}

// A style under which Alt alone does move the focus into the menu bar.
class AltNavigatingStyle
{
public:
    AltNavigatingStyle() : m_saved(QApplication::style()->name())
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    }
    ~AltNavigatingStyle() { QApplication::setStyle(m_saved); }

private:
    QString m_saved;
};

TEST(MenuKeys, AltAloneLeavesTheFocusWhereItWas)
{
    AltNavigatingStyle style;
    ASSERT_TRUE(QApplication::style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation));

    // The same keys move the focus into an ordinary menu bar.
    {
        QMainWindow plain;
        plain.menuBar()->setNativeMenuBar(false);
        plain.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
        auto *edit = new QLineEdit(&plain);
        plain.setCentralWidget(edit);
        plain.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&plain));
        edit->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        tapAlt(edit);
        ASSERT_EQ(QApplication::focusWidget(), plain.menuBar());
    }

    Window w;
    auto *edit = new QLineEdit(w->views().statusBar);
    w->views().statusBar->addWidget(edit);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    tapAlt(edit);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(w->menuBar()->activeAction(), nullptr);
    // Twice, in case the first only armed it.
    tapAlt(edit);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST(MenuHints, HelpInfoStaysBelowAnApplicationModalDialog)
{
    Window w;
    w->show();
    w->ShowMenuHint(w.menus().action("Median1"));
    HelpWindow *help = w.help();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    ASSERT_TRUE(help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    QDialog dialog(w.form.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QCoreApplication::processEvents();
    // Blocked by the dialog, it is left as it was: still there and still staying on top (the
    // window system puts the dialog over it; the stacking test sees that under a window manager),
    // and the dialog keeps its own flags.
    ASSERT_NE(help->windowHandle(), nullptr);
    EXPECT_TRUE(help->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(help->isVisible());
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_FALSE(dialog.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    dialog.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(help->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(help->isVisible());
}

// A caption as a message names it reads as Qt shows the item: accelerator marks gone ("&&" is one
// "&"), no blanks around it; a tool button's hint by its first line.
TEST(MenuHints, ACaptionAsAMessageNamesIt)
{
    for (const char *caption :
         {"Bouguer&&Free Air", "&Open file", "Subtract user(med) value ", "Add to project"}) {
        QAction item(QString::fromUtf8(caption));
        EXPECT_EQ(PlainCaption(item.text()), item.iconText()) << caption;
    }
    EXPECT_EQ(PlainCaption(QStringLiteral("UnDo Left click\nReDo Right click")),
              QStringLiteral("UnDo Left click"));
    EXPECT_EQ(PlainCaption(QStringLiteral("Add new boundary.\nUse left mouse button to add "
                                          "boundary node.")),
              QStringLiteral("Add new boundary."));
}

}  // namespace KESTRANE_UNITY_ID
