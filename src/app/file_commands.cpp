/*
 * Finds and opens the PDF manual and hands the loaded data file to an outside program. The opener
 * and the viewer check are passed in as functions, so the same logic can run with the system's
 * versions or with substitutes. Failures are told through the prompter, and directory probes use
 * error codes, so a path that cannot be read counts as not found instead of throwing.
 */
#include "app/file_commands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <system_error>

#include "app/prompter.h"

#ifndef KESTRANE_DOC_DIR
#define KESTRANE_DOC_DIR ""
#endif
#ifndef KESTRANE_DOC_FROM_BIN
#define KESTRANE_DOC_FROM_BIN ""
#endif

namespace kestrane {

UrlOpener SystemUrlOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

// The configured directory wins when the manual is there, or when there is nothing to build a
// relative path from. Otherwise the path is joined and tidied as text, without a look at the disk:
// /opt/app/bin with ../share/doc gives /opt/app/share/doc.
std::filesystem::path InstalledDocDir(const std::filesystem::path &programDir)
{
    // The prefix the build was configured for; an installation moved elsewhere (cmake --install
    // --prefix …) keeps its documentation at the same place relative to the program.
    const std::filesystem::path configured(KESTRANE_DOC_DIR);
    std::error_code ec;
    if (programDir.empty() || std::string_view(KESTRANE_DOC_FROM_BIN).empty()
        || std::filesystem::is_regular_file(configured / kManualFileName, ec))
        return configured;
    return (programDir / KESTRANE_DOC_FROM_BIN).lexically_normal();
}

std::optional<std::filesystem::path> FindManual(const std::filesystem::path &docDir,
                                                const std::filesystem::path &programDir)
{
    for (const std::filesystem::path &dir : {docDir, programDir}) {
        // An empty directory would leave a bare file name, which would be looked up in the current
        // working directory.
        if (dir.empty())
            continue;
        const std::filesystem::path p = dir / kManualFileName;
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec))
            return p;
    }
    return std::nullopt;
}

// Says no only when the query finished and named no program or failed; a missing or slow tool
// counts as yes. The waits block the caller, for about seven seconds at worst.
ViewerCheck SystemPdfViewerCheck()
{
    return [] {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
        // Without the tool nothing can be told: the opening itself then decides.
        if (!query.waitForStarted(3000))
            return true;
        if (!query.waitForFinished(3000)) {
            query.kill();
            // Gives the killed process time to end before the QProcess object is destroyed.
            query.waitForFinished(1000);
            return true;
        }
        return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
            && !query.readAllStandardOutput().trimmed().isEmpty();
    };
}

// The viewer check may be an empty function, which skips it. When it says no, the opener is not
// called and the user is told the path instead.
void OpenManual(const std::filesystem::path &docDir, const std::filesystem::path &programDir,
                const UrlOpener &open, Prompter &prompter, const ViewerCheck &hasViewer)
{
    const auto manual = FindManual(docDir, programDir);
    if (!manual) {
        prompter.error(QCoreApplication::translate("kestrane::TMainForm",
                                                   "File not found - Kestrane_en.pdf"));
        return;
    }
    const QString file = QString::fromStdString(manual->string());
    // Opening a file no program takes fails out of sight: the user hears where the manual is.
    if ((hasViewer && !hasViewer()) || !open(QUrl::fromLocalFile(file)))
        prompter.inform(QCoreApplication::translate(
                            "kestrane::TMainForm",
                            "No program to show PDF files was found. The manual is the file\n%1")
                            .arg(QDir::toNativeSeparators(file)));
}

// True means that the opener accepted the file, not that it was edited. Without data or an
// existing file it returns false silently; a refused opening is also reported.
bool EditDataFile(bool dataloaded, const QString &datafilename, const UrlOpener &open,
                  Prompter &prompter)
{
    if (!dataloaded || datafilename.isEmpty() || !QFileInfo(datafilename).isFile())
        return false;
    if (!open(QUrl::fromLocalFile(datafilename))) {
        prompter.error(QCoreApplication::translate("kestrane::TMainForm",
                                                   "No text editor could be started for %1")
                           .arg(datafilename));
        return false;
    }
    return true;
}

} // namespace kestrane
