// The program's start on the offscreen platform: numbers in the C form, the language read before
// any window exists (Russian texts with alang=1), the pictures built in, the whole run from start
// to close through the event loop, and a start that fails.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImageReader>
#include <QLocale>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <stdexcept>

#include <sys/stat.h>

#include "app/main_form.h"
#include "app/startup.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/section2d/mesh_section.h"

using namespace kestrane;
using kestrane::test::ScriptedPrompter;
using kestrane::test::SettingsFileScope;

namespace KESTRANE_UNITY_ID {

std::string printed(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

TEST(StartupTest, NumbersUseThePointWhateverTheUsersLocale)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const QLocale savedQt;
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "the ru_RU.UTF-8 locale is not installed (locales-all)";
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ASSERT_EQ(printed(1.5), "1,5");

    UseCNumberFormat();
    EXPECT_EQ(printed(1.5), "1.5");
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), "1234.5");
    EXPECT_EQ(QLocale().toDouble("2.25"), 2.25);

    std::setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(savedQt);
}

TEST(StartupTest, PicturesAreBuiltIn)
{
    QImageReader splash(":/splash.jpg");
    EXPECT_EQ(splash.format(), "jpeg");
    const QImage picture = splash.read();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 400);
    EXPECT_FALSE(QImage(":/kestrane.png").isNull());
}

TEST(StartupTest, LanguageOneGivesRussianTextsFromTheFirstWindow)
{
    SettingsFileScope settings;
    ScriptedPrompter prompter;
    auto started = test::StartInLanguage(settings, prompter, 1);
    ASSERT_TRUE(started) << started.error().message;
    ASSERT_TRUE(started->translations->programTexts());
    TMainForm &w = *started->window;
    EXPECT_EQ(w.common().LanguageIndex, 1);
    EXPECT_EQ(w.windowTitle(), "Kestrane");
    EXPECT_EQ(w.views().statusBar->panelText(MainStatusBar::kHintPanel),
              QString::fromUtf8("Правый щелчок по пункту главного меню показывает подсказку"));
    EXPECT_EQ(w.views().blockSection->data().title.text, QString::fromUtf8("скоростной блок-разрез"));
    // Qt's own texts follow (the buttons of the message boxes).
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Отмена"));
    started->window.reset();
    started->translations.reset();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

// Runs the program on one thread with a main window that closes as soon as it is shown.
int runClosingAtOnce(ScriptedPrompter &prompter)
{
    StartOptions options;
    options.prompter = &prompter;
    options.threads = 1;
    kestrane::test::whenMainWindowShown([](TMainForm &w) { w.close(); });
    return RunKestrane(options);
}

TEST(StartupTest, NoSettingsFileStartsInEnglishAndTheRunWritesAFullFile)
{
    SettingsFileScope settings;
    ScriptedPrompter prompter;
    EXPECT_EQ(runClosingAtOnce(prompter), 0);
    EXPECT_TRUE(prompter.errors.isEmpty());
    const IniFile ini(settings.file());
    EXPECT_EQ(ini.keys("common").size(), CommonSettingsKeys().size());
    EXPECT_EQ(ini.readInteger("common", "alang", -1), 0);
}

// A FIFO at the settings path would hold the start until some program wrote into it: the run
// starts at once with the defaults, says at the close that it could not write the settings, and
// leaves the FIFO as it was.
TEST(StartupTest, AFifoAsTheSettingsFileStartsWithTheDefaults)
{
    SettingsFileScope settings;
    ASSERT_EQ(::mkfifo(settings.file().c_str(), 0600), 0);
    ScriptedPrompter prompter;
    StartOptions options;
    options.prompter = &prompter;
    options.threads = 1;
    double damping = 0;
    int language = -1;
    QString title;
    kestrane::test::whenMainWindowShown([&](TMainForm &w) {
        damping = w.state().inversion.DampingFac;
        language = w.common().LanguageIndex;
        title = w.views().blockSection->data().title.text;
        w.close();
    });
    EXPECT_EQ(RunKestrane(options), 0);
    EXPECT_EQ(damping, 0.1);
    EXPECT_EQ(language, 0);
    EXPECT_EQ(title, QStringLiteral("velocity block-section"));
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors[0].contains(QString::fromStdString(settings.file().string())))
        << prompter.errors[0].toStdString();
    EXPECT_TRUE(std::filesystem::is_fifo(settings.file()));
}

// A window closed while it is shown ends the program before its event loop starts; the thread
// must not stay marked as quitting, or every later local event loop (a download's) returns at once.
TEST(StartupTest, ClosingBeforeTheLoopLeavesLaterEventLoopsWorking)
{
    SettingsFileScope settings;
    ScriptedPrompter prompter;
    ASSERT_EQ(runClosingAtOnce(prompter), 0);
    QEventLoop loop;
    bool ran = false;
    QTimer::singleShot(0, &loop, [&] {
        ran = true;
        loop.quit();
    });
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_TRUE(ran);
}

TEST(StartupTest, AFailedStartExitsNonZeroWithItsReason)
{
    SettingsFileScope settings;
    ScriptedPrompter prompter;
    StartOptions options;
    options.splash = false;
    options.prompter = &prompter;
    options.createWindow = [](MainFormContext) -> std::unique_ptr<TMainForm> {
        throw std::runtime_error("no threads left");
    };
    EXPECT_NE(RunKestrane(options), 0);
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors[0].contains("no threads left"));
    EXPECT_FALSE(std::filesystem::exists(settings.file()));
}

}  // namespace KESTRANE_UNITY_ID
