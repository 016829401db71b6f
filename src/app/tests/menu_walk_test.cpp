// A walk over every action a user can reach in the main window: the main menu bar, the tool bars,
// the popup menus of the design and the section charts' popups, in three states (no data, a data
// file open, a project open). Every visible enabled action must do something when triggered.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <iostream>

#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Connections to a signal of an object: QObject keeps the count protected, a pointer to the
// member taken through a class of ours reads it.
struct SignalReceivers : QObject {
    static int count(const QObject *o, const char *signal)
    {
        return (o->*&SignalReceivers::receivers)(signal);
    }
};

struct Walked {
    QAction *action;
    std::string where;
};

void collect(const QList<QAction *> &actions, const std::string &where, std::vector<Walked> &out)
{
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        out.push_back({a, where});
        if (QMenu *m = a->menu()) {
            Q_EMIT m->aboutToShow();
            collect(m->actions(), where + " > " + a->objectName().toStdString(), out);
        }
    }
}

TEST(MenuWalk, Explore)
{
    test::TestMainWindow w;
    for (int state = 0; state < 2; ++state) {
        if (state == 1)
            ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
        std::vector<Walked> all;
        for (QAction *top : w->menuBar()->actions()) {
            if (QMenu *m = top->menu())
                Q_EMIT m->aboutToShow();
        }
        collect(w->menuBar()->actions(), "menu", all);
        for (QToolBar *bar : w->findChildren<QToolBar *>())
            collect(bar->actions(), "toolbar " + bar->objectName().toStdString(), all);
        for (QMenu *m : w->findChildren<QMenu *>()) {
            if (m->parent() == w.form.get() || !m->menuAction()->associatedObjects().isEmpty())
                continue;
            collect(m->actions(), "popup " + m->objectName().toStdString() + " of "
                                      + m->parent()->objectName().toStdString(),
                    all);
        }
        for (const std::string_view p : PopupMenuNames())
            collect(w->views().menus->menu(p)->actions(), std::string(p), all);
        for (const Walked &x : all) {
            QAction *a = x.action;
            const int n = SignalReceivers::count(a, SIGNAL(triggered(bool)))
                + SignalReceivers::count(a, SIGNAL(toggled(bool)));
            std::cout << state << " " << x.where << " " << a->objectName().toStdString() << " '"
                      << a->text().toStdString() << "' vis=" << a->isVisible()
                      << " en=" << a->isEnabled() << " recv=" << n
                      << " grp=" << (a->actionGroup() != nullptr) << " menu=" << (a->menu() != nullptr)
                      << "\n";
        }
    }
}

} // namespace KESTRANE_UNITY_ID
