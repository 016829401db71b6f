#pragma once
// Answers a modal dialog of the tests: while the watcher lives, every new showing of a dialog of
// type D is handed to the test's function (which must close it). Found among the visible windows
// by type, whatever other window the application has open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kestrane::test {

// A test before may have asked the application to quit while no loop ran (a settings reset
// ends the program), which makes every later modal loop return at once; one short run of the
// application's own loop clears that. Timers that are due fire in that run, and the exit that
// ends it ends every loop running then: make a watch before a window whose timers (the command
// line's file) may come due meanwhile.
inline void ClearPendingQuit()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

template<typename D> class DialogWatch
{
public:
    explicit DialogWatch(std::function<void(D &)> onShow) : m_onShow(std::move(onShow))
    {
        ClearPendingQuit();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    int shown = 0;

private:
    void poll()
    {
        if (m_busy)
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            D *d = qobject_cast<D *>(w);
            if (!d || !d->isVisible())
                continue;
            m_busy = true;
            ++shown;
            m_onShow(*d);
            // An assertion that failed in the function leaves the dialog open: closed, the test
            // reports its failure instead of waiting for ctest's time-out.
            if (::testing::Test::HasFatalFailure() && d->isVisible())
                if (auto *dialog = qobject_cast<QDialog *>(d))
                    dialog->reject();
            m_busy = false;
            return;
        }
    }
    std::function<void(D &)> m_onShow;
    QTimer m_timer;
    bool m_busy = false;
};

} // namespace kestrane::test
