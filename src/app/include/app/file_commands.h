#pragma once
// The Help menu's manual and the File menu's "Edit file": both hand a file to the system's program
// for its kind (through QDesktopServices in the program, a stand-in in tests).

#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>

namespace kestrane {

class Prompter;

inline constexpr const char *kManualFileName = "Kestrane_en.pdf";

// Opens a URL with the system's program for it; false when none could be started.
using UrlOpener = std::function<bool(const QUrl &)>;
UrlOpener SystemUrlOpener();

// The manual: in the installed documentation folder, else beside the program.
std::optional<std::filesystem::path> FindManual(const std::filesystem::path &docDir,
                                                const std::filesystem::path &programDir);

// "Manual": opens the manual found; "File not found - Kestrane_en.pdf" when there is none. A
// system without a program for the file says nothing, as for any other failure of the viewer.
void OpenManual(const std::filesystem::path &docDir, const std::filesystem::path &programDir,
                const UrlOpener &open, Prompter &prompter);

// "Edit file": only when data were loaded from a file that still exists; opens it in the system's
// text editor. True when the editor was asked to open it.
bool EditDataFile(bool dataloaded, const QString &datafilename, const UrlOpener &open,
                  Prompter &prompter);

// The installed documentation folder of this build: the configured one, else the one beside the
// program's folder as an installation under another prefix places it.
std::filesystem::path InstalledDocDir(const std::filesystem::path &programDir = {});

} // namespace kestrane
