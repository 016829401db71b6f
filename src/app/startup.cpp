#include "app/startup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSplashScreen>
#include <QTranslator>

#include <clocale>
#include <cstdio>
#include <exception>

#include "charts/translated_error.h"

namespace kestrane {

namespace {

// The message boxes' Cancel button is in the program's own Russian texts too, for systems without
// qtbase_ru; the marker keeps it in the translation file when lupdate runs.
[[maybe_unused]] constexpr const char *kQtCancel = QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel");

} // namespace

void UseCNumberFormat()
{
    // C++ streams keep the classic locale unless someone changes it; the program never does.
    std::setlocale(LC_NUMERIC, "C");
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(c);
}

std::filesystem::path StartSettingsFile(const StartOptions &options)
{
    std::filesystem::path exe = options.executable;
    if (exe.empty())
        exe = QCoreApplication::applicationFilePath().toStdString();
    return SettingsFilePath(exe, options.env);
}

Translations::Translations(int languageIndex)
{
    if (languageIndex != 1)
        return;
    auto add = [this](const QString &name, const QString &folder) {
        auto t = std::make_unique<QTranslator>();
        if (!t->load(name, folder))
            return false;
        QCoreApplication::installTranslator(t.get());
        m_translators.push_back(std::move(t));
        return true;
    };
    m_program = add(QStringLiteral("kestrane_ru"), QStringLiteral(":/i18n"));
    if (!m_program)
        std::fputs("kestrane: the Russian texts are missing from this build\n", stderr);
    // Qt's own texts (standard buttons, file dialogs); missing ones leave those in English.
    add(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

Translations::~Translations()
{
    for (const auto &t : m_translators)
        QCoreApplication::removeTranslator(t.get());
}

Expected<StartedProgram> StartKestrane(const StartOptions &options)
{
    StartedProgram p;
    try {
        UseCNumberFormat();
        const std::filesystem::path settings = StartSettingsFile(options);
        const int language = ReadLanguageIndex(IniFile(settings), 0);
        p.translations = std::make_unique<Translations>(language);
        QCoreApplication::setApplicationName(QStringLiteral("Kestrane"));
        QGuiApplication::setDesktopFileName(QStringLiteral("kestrane"));
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/kestrane.png")));

        if (options.splash) {
            p.splash = std::make_unique<QSplashScreen>(QPixmap(QStringLiteral(":/splash.jpg")));
            p.splash->show();
            QCoreApplication::processEvents();
        }

        MainFormContext context;
        context.settingsFile = settings;
        context.LanguageIndex = language;
        context.env = options.env;
        context.prompter = options.prompter;
        context.saveProject = options.saveProject;
        context.threads = options.threads;
        context.newsAtStart = options.newsAtStart;
        context.meshDialogAtFirstVisit = options.meshDialogAtFirstVisit;
        p.window = options.createWindow ? options.createWindow(std::move(context))
                                        : std::make_unique<TMainForm>(std::move(context));
        if (!p.window)
            return fail(
                QT_TRANSLATE_NOOP("kestrane::Messages", "the main window could not be created"));
    } catch (const std::exception &e) {
        return fail(e.what());
    }
    return p;
}

int RunKestrane(const StartOptions &options)
{
    auto started = StartKestrane(options);
    if (!started) {
        const QString text =
            QCoreApplication::translate("kestrane::Startup", "Kestrane could not start: %1")
                .arg(TranslatedError(started.error()));
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (options.prompter) {
            options.prompter->error(text);
        } else {
            MessageBoxPrompter(nullptr).error(text);
        }
        return 1;
    }
    StartedProgram &p = *started;
    // Closing the main window ends the program, even while the splash still waits for it. The
    // event loop is told to end only while it runs: exit() before exec() would leave the thread
    // marked as quitting, and every later local event loop (a network request's) would return at
    // once.
    bool closed = false, looping = false;
    QObject::connect(p.window.get(), &TMainForm::closed, [&] {
        closed = true;
        if (p.splash)
            p.splash->close();
        if (looping)
            QCoreApplication::exit(0);
    });
    p.window->show();
    if (p.splash)
        p.splash->finish(p.window.get());
    if (closed)
        return 0;
    looping = true;
    return QCoreApplication::exec();
}

} // namespace kestrane
