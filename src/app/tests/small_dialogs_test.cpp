// The small dialogs of the main window: "Infinite borders" and "Project information" from their
// menu items, and the live preview rule of "Set minmax values".

#include "app/small_dialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "numerics/number_text.h"

using namespace kestrane;

namespace {

namespace fs = std::filesystem;

const fs::path kExample =
    fs::weakly_canonical(fs::path(KESTRANE_TEST_DATA) / ".." / ".." / "examples" / "two_lines.gm");

// Runs `handle` on the dialog of type D that `item` opens.
template<typename D> void run(QAction *item, std::function<void(D &)> handle)
{
    kestrane::test::DialogWatch<D> watch(std::move(handle));
    item->trigger();
    EXPECT_EQ(watch.shown, 1);
}

struct Window {
    kestrane::test::TestMainWindow window;
    Window() { EXPECT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string()))); }
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    double entry17() const
    {
        const survey &s = window->state().survdata;
        return s.lines[std::size_t(s.activeline)].linesettings[kSetHorizontalInfinity];
    }
};

TEST(SmallDialogs, InfiniteNodesAppliedHoweverClosed)
{
    Window w;
    struct Case {
        const char *horizontal;
        int percent;
        bool mode;
        bool close; // Close button, else the window's close (reject)
        double stored;
        const char *caption;
    };
    const Case cases[] = {
        {"*", 25, true, true, kMissing, "Infinite borders, auto"},
        {"abc", 30, true, false, kMissing, "Infinite borders, auto"},
        {"2500", 10, true, true, 2500, "Infinite borders, 2500"},
        {"2500", 10, false, false, 2500, "Infinite borders"},
    };
    for (const Case &c : cases) {
        run<Tinffrm>(w.action("Infiniteborders1"), [&](Tinffrm &d) {
            d.Edit1->setText(QString::fromLatin1(c.horizontal));
            d.SpinEdit1->setValue(c.percent);
            d.CheckBox1->setChecked(c.mode);
            if (c.close)
                QTest::mouseClick(d.Button1, Qt::LeftButton);
            else
                d.reject();
        });
        EXPECT_EQ(w.entry17(), c.stored) << c.horizontal;
        EXPECT_EQ(w->state().vertinfinity, c.percent / 100.0);
        EXPECT_EQ(w->state().survdata.infinitenodes, c.mode);
        emit w->views().menus->menu("Model1")->aboutToShow();
        EXPECT_EQ(w.action("Infiniteborders1")->isChecked(), c.mode);
        EXPECT_EQ(w.action("Infiniteborders1")->text(), QString::fromLatin1(c.caption));
    }
    // The next opening shows the stored values: the mode off shows "*".
    w->state().survdata.infinitenodes = true;
    run<Tinffrm>(w.action("Infiniteborders1"), [](Tinffrm &d) {
        EXPECT_EQ(d.SpinEdit1->value(), 10);
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("2500"));
        EXPECT_TRUE(d.CheckBox1->isChecked());
        d.accept();
    });
}

TEST(SmallDialogs, ProjectInformationKeptAndTypingMirrored)
{
    Window w;
    w->data().prjinfo[0] = QStringLiteral("Old company");
    Tprjinf &d = w->dialogs().get<Tprjinf>();
    QList<QString> mirrored;
    d.onMirror = [&](int column, int row, const QString &t) {
        mirrored << QStringLiteral("%1,%2:%3").arg(column).arg(row).arg(t);
    };
    run<Tprjinf>(w.action("Projectinformation1"), [](Tprjinf &dialog) {
        EXPECT_EQ(dialog.Edit[0]->text(), QStringLiteral("Old company"));
        dialog.Edit[0]->clear();
        QTest::keyClicks(dialog.Edit[0], QStringLiteral("Ab"));
        QTest::keyClicks(dialog.Edit[4], QStringLiteral("May"));
        QTest::keyClicks(dialog.Edit[9], QStringLiteral("x")); // not mirrored
        dialog.reject();
    });
    EXPECT_EQ(w->data().prjinfo[0], QStringLiteral("Ab"));
    EXPECT_EQ(w->data().prjinfo[4], QStringLiteral("May"));
    EXPECT_EQ(w->data().prjinfo[9], QStringLiteral("x"));
    EXPECT_EQ(mirrored, (QList<QString>{"0,0:A", "0,0:Ab", "1,3:M", "1,3:Ma", "1,3:May"}));
}

TEST(SmallDialogs, MinMaxPreviewOnlyForOrderedNumbers)
{
    Tmmfrm d(nullptr);
    int calls = 0;
    d.OnValuesChange = [&](Tmmfrm &) { ++calls; };
    struct Case {
        const char *low, *high;
        int calls;
    };
    for (const Case &c : {Case{"5", "3", 0}, Case{"3", "5", 1}, Case{"3", "", 0},
                          Case{"3", "3", 1}, Case{"abc", "3", 0}}) {
        calls = 0;
        d.Edit3->setText(QString::fromLatin1(c.low));
        d.Edit1->setText(QString::fromLatin1(c.high));
        EXPECT_EQ(calls, 0); // set by the program: no preview
        d.valuesTyped();
        EXPECT_EQ(calls, c.calls) << c.low << " " << c.high;
    }
    EXPECT_EQ(d.lowvalue, StrToValue("abc"));
}

} // namespace
