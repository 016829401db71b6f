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
    for (QChar &c : line)
        if (!c.isPrint())
            c = QLatin1Char('?');
    if (line.size() > kShown)
        line = line.left(kShown) + QStringLiteral("…");
    return line;
}

} // namespace

QString OpenFailureText(const QString &fileName, const Error &error, const RejectedLine &where)
{
    const QString file = QDir::toNativeSeparators(fileName);
    const QString message = TranslatedError(error);
    if (error.code != kReadRejected || where.number == 0)
        return message + QLatin1Char('\n') + file;
    const QString line = shownLine(where.text);
    const QString place = line.trimmed().isEmpty()
        ? QCoreApplication::translate("kestrane::OpenMessages", "%1, line %2").arg(file).arg(where.number)
        : QCoreApplication::translate("kestrane::OpenMessages", "%1, line %2: %3").arg(file).arg(where.number).arg(line);
    return message + QLatin1Char('\n') + place;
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
