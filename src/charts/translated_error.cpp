#include "charts/translated_error.h"

#include <QCoreApplication>

namespace kestrane {

QString TranslatedError(const Error &error)
{
    const QString text = QCoreApplication::translate(kMessagesContext, error.source().c_str());
    if (error.pattern.empty())
        return text;
    // An argument that is itself a marked message of no arguments (the cause of a failure handed
    // on under a file name) is translated too; file names and numbers find no entry and stay.
    std::vector<std::string> args;
    args.reserve(error.args.size());
    for (const std::string &arg : error.args)
        args.push_back(QCoreApplication::translate(kMessagesContext, arg.c_str()).toStdString());
    // The same substitution that made the English message: an argument holding "%1" stays.
    return QString::fromStdString(formatMessage(text.toStdString(), args));
}

} // namespace kestrane
