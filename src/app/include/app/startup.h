#pragma once
// The program's start: numbers in the C form, the interface language read from the settings file
// and its translators installed before any window exists, the application's title, the splash
// picture while the main window is built, the main window, and the event loop.
//
// There is no check of the program's own folder name: file names are Unicode here, so any folder
// the program can be started from is one it can work in.

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/settings_file.h"
#include "app/main_form.h"
#include "numerics/expected.h"

#include <QSplashScreen>

class QTranslator;

namespace kestrane {

struct StartOptions {
    EnvLookup env = ProcessEnvironment();
    std::filesystem::path executable; // empty: the running program's own file
    bool splash = true;
    Prompter *prompter = nullptr; // start failures and the main window's questions
    int threads = 0;
    std::function<bool()> saveProject;
    // The news at start (the program sets it; a start made by a test stays off the network).
    bool newsAtStart = false;
    // The mesh constructor dialog at a line's first visit (the program sets it).
    bool meshDialogAtFirstVisit = false;
    // Makes the main window; empty: TMainForm itself.
    std::function<std::unique_ptr<TMainForm>(MainFormContext)> createWindow;
};

// "." as the decimal separator for the whole process, whatever the user's locale: the C library
// (which the application object set from the environment), C++ streams and Qt's default locale.
void UseCNumberFormat();

// The settings file of this run (KESTRANE_SETTINGS, beside the program, or the user's folder).
std::filesystem::path StartSettingsFile(const StartOptions &options);

// The program's and Qt's own Russian texts for language 1 (English, the source texts, for any
// other); the translators are removed when this is destroyed.
class Translations
{
public:
    explicit Translations(int languageIndex);
    ~Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    // The program's own texts were installed.
    bool programTexts() const { return m_program; }

private:
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    bool m_program = false;
};

// The start up to the event loop; destroyed in reverse order (the window before its texts).
struct StartedProgram {
    std::unique_ptr<Translations> translations;
    std::unique_ptr<QSplashScreen> splash;
    std::unique_ptr<TMainForm> window;
};

// Everything before the event loop; needs the application object. A failure is the reason the
// program cannot start.
Expected<StartedProgram> StartKestrane(const StartOptions &options);

// The whole program: start, show, run the event loop. The exit code is non-zero when the start
// failed (the reason is shown first).
int RunKestrane(const StartOptions &options);

} // namespace kestrane
