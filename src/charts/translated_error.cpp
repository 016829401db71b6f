#include "charts/translated_error.h"

#include <QCoreApplication>

namespace kestrane {

QString TranslatedError(const Error &error)
{
    const QString text = QCoreApplication::translate(kMessagesContext, error.source().c_str());
    if (error.pattern.empty())
        return text;
    // The same substitution that made the English message: an argument holding "%1" stays.
    return QString::fromStdString(formatMessage(text.toStdString(), error.args));
}

} // namespace kestrane
