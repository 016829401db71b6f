#pragma once
// An Error in the language of the installed translators. Charts is the lowest layer that may use
// Qt and every window target links it, so the windows of each module translate the errors of the
// headless code the same way.

#include <QString>

#include "numerics/expected.h"

namespace kestrane {

// The error's pattern (or its message, when it has none) translated in the context of the
// headless messages (kMessagesContext), with the error's arguments put in its %1, %2 … (an
// argument that is a marked message is translated as well); a text without a translation stays
// English.
QString TranslatedError(const Error &error);

} // namespace kestrane
