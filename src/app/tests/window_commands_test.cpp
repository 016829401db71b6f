// The main window's command pieces on the offscreen platform: the recent-files menu, the
// inversion progress plot and the key decisions.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTextEdit>

#include "app/file_commands.h"
#include "app/key_commands.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/progress_plot.h"
#include "app/recent_files_menu.h"
#include "app_test_util.h"
#include "charts/plot/chart.h"
#include "charts/plot/rich_text.h"
#include "charts/plot/series.h"

using namespace kestrane;
using kestrane::test::ScriptedPrompter;
using kestrane::test::SettingsFileScope;

namespace KESTRANE_UNITY_ID {

// Makes a small file and returns its path as a string. The unnamed stream is destroyed at the end
// of its statement, so the file is written and closed before the path is handed back. An existing
// file is overwritten, and the folder must already be there, since a failed open is not reported.
std::string touch(const std::filesystem::path &p)
{
    std::ofstream(p) << "x\n";
    return p.string();
}

// Reads the texts in the order of items(), as the menu holds them: a file name with "&" comes back
// with "&&", so expected lists must double it too.
QStringList captions(const TFileMenuOpens &recent)
{
    QStringList out;
    for (QAction *a : recent.items())
        out << a->text();
    return out;
}

TEST(RecentFilesMenu, ItemsFollowTheListAndOpenTheirFile)
{
    SettingsFileScope settings;
    QMenu recentMenu;
    // Added before the recent files, so the later checks can tell that they are inserted ahead of
    // it and that a rebuild leaves it in place.
    QAction *fixed = recentMenu.addAction(QStringLiteral("fixed")); // an item of the design
    TFileMenuOpens recent(settings.file());
    recent.SetMenus(&recentMenu);
    ASSERT_TRUE(recent.SetNumbers(5));
    QString chosen;
    recent.SetOnAction([&](const QString &f) { chosen = f; });

    // The files must exist on disk, because a rebuild drops the entry of a file that is gone. a.gm
    // is added first and "b & c.gm" second, and the list shows the newest first: b, then a.
    const auto a = QString::fromStdString(touch(settings.dir() / "a.gm"));
    const auto b = QString::fromStdString(touch(settings.dir() / "b & c.gm"));
    ASSERT_TRUE(recent.AddFile(a));
    ASSERT_TRUE(recent.AddFile(b));
    ASSERT_EQ(recent.items().size(), 2u);
    // "&" is shown as it stands, not taken as a mnemonic.
    EXPECT_EQ(captions(recent), (QStringList {QString(b).replace("&", "&&"), a}));
    EXPECT_EQ(recent.items()[0]->objectName(), QStringLiteral("FileOpen1"));
    EXPECT_EQ(recent.items()[1]->objectName(), QStringLiteral("FileOpen2"));
    // Inserted from MenuIndex 0, before the design's item.
    EXPECT_EQ(recentMenu.actions().size(), 3);
    EXPECT_EQ(recentMenu.actions().back(), fixed);

    // The handler runs inside trigger(), so chosen is set by the next line. It must get the real
    // path with its single "&", not the caption with the doubled one.
    recent.items()[0]->trigger();
    EXPECT_EQ(chosen, b);

    // Re-adding keeps the order; a deleted file leaves the menu, and no item is there twice.
    ASSERT_TRUE(recent.AddFile(a));
    EXPECT_EQ(captions(recent), (QStringList {QString(b).replace("&", "&&"), a}));
    // Deleting the file alone is not what updates the menu here; RebuildMenu() is called to look
    // at the disk again. After it the menu holds a.gm and the fixed item, two actions in all.
    std::filesystem::remove(b.toStdString());
    recent.RebuildMenu();
    EXPECT_EQ(captions(recent), (QStringList {a}));
    EXPECT_EQ(recentMenu.actions().size(), 2);
    // The item keeps its key's number.
    EXPECT_EQ(recent.items()[0]->objectName(), QStringLiteral("FileOpen2"));

    // A second program start shows the same list.
    QMenu again;
    // The first object is still alive here, so the list can only come from what it has already
    // written to the settings file, not from anything saved on destruction.
    TFileMenuOpens restarted(settings.file());
    restarted.SetMenus(&again);
    ASSERT_TRUE(restarted.SetNumbers(5));
    EXPECT_EQ(captions(restarted), (QStringList {a}));
}

TEST(ProgressPlot, SixSeriesWithGreekTitlesOnALogarithmicAxis)
{
    ProgressPlotWindow form;
    ASSERT_EQ(form.chart->data().seriesCount(), InversionProgressPlot::kSeriesCount);
    EXPECT_TRUE(form.chart->leftAxis().Logarithmic);
    EXPECT_TRUE(form.chart->leftAxis().RoundedLimits);
    // The titles are rich text, so they are reduced to plain text before comparing. The lambda is
    // called on the spot, which lets the finished list be const.
    const QStringList plain = [&] {
        QStringList out;
        for (plot::LineSeries *s : form.series)
            out << plot::RichText(s->title, plot::Font {}).plainText();
        return out;
    }();
    // The order matters as much as the names: the feed below addresses the series by the same
    // indices, so 0 is εd1, 1 is εm1 and 4 is CG.
    EXPECT_EQ(plain, (QStringList {QString::fromUtf8("εd1"), QString::fromUtf8("εm1"),
                                   QString::fromUtf8("εd2"), QString::fromUtf8("εm2"),
                                   QStringLiteral("CG"), QStringLiteral("LT")}));

    // The engine's feed: a single-field run has data and smoothness terms only.
    InversionProgressPlot &feed = form.feed();
    feed.bottomMin = 1;
    feed.bottomMax = 10;
    // Each point is an x, y pair. yValue(1) below counts from zero and so reads the second point,
    // {2, 2.0}. Series 2 to 5 get no points and must stay empty.
    feed.series[0] = {{1, 5.0}, {2, 2.0}};
    feed.series[1] = {{1, 0.5}, {2, 0.7}};
    feed.inLegend = {true, true, false, false, false, false};
    feed.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.series[0]->count(), 2);
    EXPECT_EQ(form.series[0]->yValue(1), 2.0);
    EXPECT_EQ(form.series[2]->count(), 0);
    EXPECT_TRUE(form.series[1]->showInLegend);
    EXPECT_FALSE(form.series[4]->showInLegend);
    // The axis end comes from bottomMax, not from the data, whose last x is 2.
    EXPECT_EQ(form.chart->bottomAxis().Maximum, 10);
    // The next run clears and refills.
    feed.series[0] = {{1, 3.0}};
    // One point replaces the earlier two. A count of 3 here would mean that repaint() appends to
    // the old points instead of replacing them.
    feed.repaint();
    EXPECT_EQ(form.series[0]->count(), 1);
    const QImage picture = form.chart->grab().toImage();
    EXPECT_FALSE(picture.isNull());
}

TEST(KeyCommands, WindowKeys)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        KeyContext context;
        KeyCommand command;
    };
    // section and text differ only in the first flag, which turns Space from Forward into None
    // while Escape still gives Stop. The third flag, set only in polygons, is what lets Ctrl+F,
    // Ctrl+D and Ctrl+S edit nodes: with all three flags false, Ctrl+F gives None.
    const KeyContext section {false, true, false};
    const KeyContext text {true, true, false};
    const KeyContext polygons {false, false, true};
    const Case cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, section, KeyCommand::Stop},
        {Qt::Key_Escape, Qt::NoModifier, text, KeyCommand::Stop},
        {Qt::Key_Space, Qt::NoModifier, section, KeyCommand::Forward},
        {Qt::Key_Space, Qt::NoModifier, text, KeyCommand::None},
        {Qt::Key_Left, Qt::NoModifier, section, KeyCommand::SectionKey},
        {Qt::Key_F, Qt::ControlModifier, polygons, KeyCommand::AddNode},
        {Qt::Key_D, Qt::ControlModifier, polygons, KeyCommand::DeleteNode},
        {Qt::Key_S, Qt::ControlModifier, polygons, KeyCommand::MoveNode},
        {Qt::Key_S, Qt::NoModifier, polygons, KeyCommand::None},
        {Qt::Key_F, Qt::ControlModifier, KeyContext {false, false, false}, KeyCommand::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyDownCommand(c.key, c.mods, c.context), c.command) << c.key;

    // The last argument switches the shortcuts off: Ctrl+Z is Undo with false and None with true.
    // Without Ctrl the same key is None as well.
    EXPECT_EQ(ShortcutCommandFor(Qt::Key_A, Qt::ControlModifier, false),
              ShortcutCommand::ToggleZoom);
    EXPECT_EQ(ShortcutCommandFor(Qt::Key_R, Qt::ControlModifier, false), ShortcutCommand::Repaint);
    EXPECT_EQ(ShortcutCommandFor(Qt::Key_Z, Qt::ControlModifier, false), ShortcutCommand::Undo);
    EXPECT_EQ(ShortcutCommandFor(Qt::Key_Z, Qt::NoModifier, false), ShortcutCommand::None);
    EXPECT_EQ(ShortcutCommandFor(Qt::Key_Z, Qt::ControlModifier, true), ShortcutCommand::None);
}

TEST(KeyCommands, TextFields)
{
    QLineEdit edit;
    QSpinBox spin;
    QComboBox fixedCombo, editableCombo;
    // A combo box counts as a text field only once it can be typed into, which is why the
    // untouched fixedCombo is expected to give false. In the same way a read-only text edit does
    // not count, and a null widget is answered with false.
    editableCombo.setEditable(true);
    QTextEdit readOnly;
    readOnly.setReadOnly(true);
    EXPECT_TRUE(IsTextField(&edit));
    EXPECT_TRUE(IsTextField(&spin));
    EXPECT_TRUE(IsTextField(&editableCombo));
    EXPECT_FALSE(IsTextField(&fixedCombo));
    EXPECT_FALSE(IsTextField(&readOnly));
    EXPECT_FALSE(IsTextField(nullptr));
}

TEST(FileCommands, ManualFromTheDocumentationFolderThenBesideTheProgram)
{
    SettingsFileScope scratch;
    const auto doc = scratch.dir() / "doc";
    const auto bin = scratch.dir() / "bin";
    std::filesystem::create_directories(doc);
    std::filesystem::create_directories(bin);
    ScriptedPrompter prompter;
    QList<QUrl> opened;
    // Stands in for the desktop: it records the address and reports success, so no real viewer
    // starts during the test.
    const UrlOpener open = [&](const QUrl &u) {
        opened << u;
        return true;
    };

    // Neither folder holds the manual yet, so the opener must not be called and the user gets an
    // error naming the file.
    OpenManual(doc, bin, open, prompter);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(prompter.errors, (QStringList {QStringLiteral("File not found - Kestrane_en.pdf")}));

    touch(bin / kManualFileName);
    EXPECT_EQ(FindManual(doc, bin), bin / kManualFileName);
    // Now both folders hold a copy, and the one in the documentation folder must win. The single
    // opened address also confirms that the first call opened nothing.
    touch(doc / kManualFileName);
    OpenManual(doc, bin, open, prompter);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), (doc / kManualFileName).string());
}

TEST(FileCommands, WithoutAPdfViewerTheManualIsNamedByItsPath)
{
    SettingsFileScope scratch;
    const auto doc = scratch.dir() / "doc";
    std::filesystem::create_directories(doc);
    touch(doc / kManualFileName);
    struct Case {
        const char *what;
        bool viewer, starts;
        bool told;
    };
    // told is true whenever the manual does not get shown, either because the check finds no
    // viewer or because the opener returns false.
    const Case cases[] = {
        {"a viewer that opens it", true, true, false},
        {"no program for PDF files", false, true, true},
        {"a program that cannot be started", true, false, true},
    };
    for (const Case &c : cases) {
        ScriptedPrompter prompter;
        int opened = 0;
        OpenManual(
            doc, {},
            [&](const QUrl &) {
                ++opened;
                return c.starts;
            },
            prompter, [&] { return c.viewer; });
        // The manual was found, so the failure to show it is told as information with its path,
        // not as an error.
        EXPECT_TRUE(prompter.errors.isEmpty()) << c.what;
        ASSERT_EQ(prompter.informed.size(), c.told ? 1 : 0) << c.what;
        if (c.told) {
            EXPECT_TRUE(prompter.informed[0].contains(
                QDir::toNativeSeparators(QString::fromStdString((doc / kManualFileName).string()))))
                << c.what;
            EXPECT_TRUE(prompter.informed[0].startsWith(QStringLiteral("No program to show PDF files")))
                << c.what;
        }
        // The viewer check comes before the opener: without a viewer the opener is not tried at
        // all, while a viewer that fails to start has still been tried once.
        EXPECT_EQ(opened, c.viewer ? 1 : 0) << c.what;
    }
}

// The system's check for a PDF program reads the desktop's answer for "application/pdf" from
// xdg-mime. Here xdg-mime is a script of the test on a PATH of the test's own: a program named,
// none named, a failing query, and no xdg-mime at all (nothing can be told: the opening decides).
TEST(FileCommands, PdfViewerCheckReadsTheDesktopsAnswer)
{
    SettingsFileScope scratch;
    const std::filesystem::path bin = scratch.dir() / "bin";
    std::filesystem::create_directories(bin);
    // PATH belongs to the whole process, so it is put back at the end for the tests that follow.
    // The checks in the loop are EXPECTs, which do not leave the function early and skip that
    // step.
    const QByteArray pathBefore = qgetenv("PATH");
    // PATH holds only the test's folder, so an xdg-mime installed on the machine cannot answer.
    // The scripts still run, as they name /bin/sh by its full path and use only shell built-ins.
    qputenv("PATH", QByteArray::fromStdString(bin.string()));
    struct Case {
        const char *what;
        const char *script; // the body of xdg-mime; null: there is none
        bool viewer;
    };
    const Case cases[] = {
        {"a program for PDF files", "echo org.gnome.Evince.desktop", true},
        {"no program for PDF files", "exit 0", false},
        {"the query fails", "echo 'xdg-mime: no method available' >&2; exit 3", false},
        {"no xdg-mime", nullptr, true},
    };
    const std::filesystem::path tool = bin / "xdg-mime";
    for (const Case &c : cases) {
        // Removed on every round, so the case with a null script really finds no tool, and each
        // new script starts as a fresh file that is not yet executable.
        std::filesystem::remove(tool);
        if (c.script) {
            // Written whole, then made executable: the check must not start a half-written file.
            std::ofstream(tool) << "#!/bin/sh\n"
                                << "[ \"$*\" = 'query default application/pdf' ] || exit 9\n"
                                << c.script << "\n";
            std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
        }
        EXPECT_EQ(SystemPdfViewerCheck()(), c.viewer) << c.what;
    }
    qputenv("PATH", pathBefore);
}

TEST(FileCommands, HelpManualSaysWhereTheManualIsWhenNothingShowsIt)
{
    test::TestMainWindow w;
    MainWindowCommands &commands = w->commands();
    int opened = 0;
    // Both hooks are replaced before the menu item is triggered, so the result does not depend on
    // the programs installed on the machine.
    commands.openUrl = [&](const QUrl &) {
        ++opened;
        return true;
    };
    commands.pdfViewer = [] { return false; };
    QAction *manual = w->views().menus->action("Context1");
    ASSERT_NE(manual, nullptr);
    ASSERT_TRUE(manual->isEnabled());
    manual->trigger();
    EXPECT_EQ(opened, 0);
    // A manual that cannot be found is reported through errors instead, so those are printed when
    // this count is wrong.
    ASSERT_EQ(w.prompter.informed.size(), 1) << w.prompter.errors.join("|").toStdString();
    EXPECT_TRUE(w.prompter.informed[0].contains(QStringLiteral("Kestrane_en.pdf")));
}

TEST(FileCommands, EditFileOnlyForAnExistingDataFile)
{
    SettingsFileScope scratch;
    ScriptedPrompter prompter;
    bool editorStarts = true;
    int calls = 0;
    const UrlOpener open = [&](const QUrl &) {
        ++calls;
        return editorStarts;
    };
    const QString data = QString::fromStdString(touch(scratch.dir() / "a.gm"));
    // Three refusals follow: the flag is false although the file exists, the name is empty, and
    // the path has an "x" added that makes it a file not on disk. None may reach the opener.
    EXPECT_FALSE(EditDataFile(false, data, open, prompter)); // a project was opened, no data file
    EXPECT_FALSE(EditDataFile(true, QString(), open, prompter));
    EXPECT_FALSE(EditDataFile(true, data + "x", open, prompter));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(EditDataFile(true, data, open, prompter));
    editorStarts = false;
    EXPECT_FALSE(EditDataFile(true, data, open, prompter));
    EXPECT_EQ(calls, 2);
    // The prompter is not cleared between the calls, so this count covers all five: only the
    // editor that failed to start gave an error, and the three refusals gave none.
    EXPECT_EQ(prompter.errors.size(), 1);
}

}  // namespace KESTRANE_UNITY_ID
