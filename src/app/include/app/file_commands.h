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

// Whether the system has a program that shows PDF files; true when it cannot tell.
using ViewerCheck = std::function<bool()>;
// Asks the desktop's file associations (xdg-mime) for the program of "application/pdf".
ViewerCheck SystemPdfViewerCheck();

// "Manual": opens the manual found; "File not found - Kestrane_en.pdf" when there is none. When
// the system has no program for PDF files, or the one it has cannot be started, a message says
// where the manual is, so that the user can open it otherwise.
void OpenManual(const std::filesystem::path &docDir, const std::filesystem::path &programDir,
                const UrlOpener &open, Prompter &prompter, const ViewerCheck &hasViewer = {});

// "Edit file": only when data were loaded from a file that still exists; opens it in the system's
// text editor. True when the editor was asked to open it.
bool EditDataFile(bool dataloaded, const QString &datafilename, const UrlOpener &open,
                  Prompter &prompter);

// The installed documentation folder of this build: the configured one, else the one beside the
// program's folder as an installation under another prefix places it.
std::filesystem::path InstalledDocDir(const std::filesystem::path &programDir = {});

} // namespace kestrane
