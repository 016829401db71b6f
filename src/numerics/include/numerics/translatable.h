#pragma once
// Marks a text of the headless code for translation without linking Qt: lupdate reads the marker
// in the source, the macro leaves the literal as it is. Qt's own definition is the same, so the
// order of includes does not matter. Every message of the headless modules uses the one context
// kMessagesContext, through which the windows translate an Error (see charts/translated_error.h).
//
//     return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "Error in data file!"));
//     return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot open the file \"%1\"."),
//                     {fileName});

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace kestrane {

// The translation context of every message marked in the headless modules.
inline constexpr const char *kMessagesContext = "kestrane::Messages";

} // namespace kestrane
