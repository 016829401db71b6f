/*
 * Composes the translated texts for data files that could not be opened, were read with gaps, or
 * were not found. The functions only return strings; showing them is left to the caller. File and
 * folder names are given with the platform's own separators.
 */
#include "app/open_messages.h"

#include "charts/translated_error.h"

#include <QCoreApplication>
#include <QDir>

#pragma push_macro("slots")
#undef slots
#include "survey/gm_file.h"
#pragma pop_macro("slots")

namespace kestrane {

namespace {

// A line of a binary file may hold anything: it is shown short and printable.
QString shownLine(const std::string &text)
{
    constexpr int kShown = 60;
    QString line = QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
    // Control characters, tabs included, become question marks, so the quoted line cannot break
    // the layout of the message.
    for (QChar &c : line)
        if (!c.isPrint())
            c = QLatin1Char('?');
    // A line of 75 characters is shown as its first 60 followed by the ellipsis.
    if (line.size() > kShown)
        line = line.left(kShown) + QStringLiteral("…");
    return line;
}

} // namespace

// Up to three parts, each on its own line: the error, the reader's reason and the place. Line
// number 0 means that no line is known, so only the file is named.
QString OpenFailureText(const QString &fileName, const Error &error, const RejectedLine &where)
{
    const QString file = QDir::toNativeSeparators(fileName);
    QString message = TranslatedError(error);
    // The reader's reason (a value out of range, no usable line …) on its own line.
    if (error.code == kReadRejected && !where.reason.message.empty())
        message += QLatin1Char('\n') + TranslatedError(where.reason);
    if (error.code != kReadRejected || where.number == 0)
        return message + QLatin1Char('\n') + file;
    const QString line = shownLine(where.text);
    // A line with nothing but blanks is not quoted, and the text ends after its number.
    const QString place = line.trimmed().isEmpty()
        ? QCoreApplication::translate("kestrane::OpenMessages", "%1, line %2").arg(file).arg(where.number)
        : QCoreApplication::translate("kestrane::OpenMessages", "%1, line %2: %3").arg(file).arg(where.number).arg(line);
    return message + QLatin1Char('\n') + place;
}

QString UnreadValuesText(const QString &fileName, const ReadFaults &faults)
{
    // An empty string tells the caller that there is nothing to report.
    if (faults.count == 0)
        return {};
    const QString where = QString::fromStdString(faults.linesText());
    const QString place = faults.oneLine()
        ? QCoreApplication::translate("kestrane::OpenMessages", "file line %1").arg(where)
        : QCoreApplication::translate("kestrane::OpenMessages", "file lines %1").arg(where);
    // All three values go into one arg call, so a percent sign and digit inside a file name are
    // not taken for a placeholder.
    return QCoreApplication::translate(
               "kestrane::OpenMessages",
               "Values of the file %1 that could not be read: %2 (%3). A value that is not a "
               "number is read as missing; a row with too few values is left out.")
        .arg(QDir::toNativeSeparators(fileName), QString::number(faults.count), place);
}

QString FileNotFoundText(const QString &fileName)
{
    return QCoreApplication::translate("kestrane::OpenMessages", "File not found: %1").arg(QDir::toNativeSeparators(fileName));
}

QString FolderNotFileText(const QString &folder)
{
    return QCoreApplication::translate("kestrane::OpenMessages", "%1 is a folder, not a data file.").arg(QDir::toNativeSeparators(folder));
}

} // namespace kestrane
