#pragma once
// Texts that fit: windows as wide as their title needs.

#include <QLineEdit>
#include <QString>

class QFont;
class QWidget;

namespace kestrane {

// The width a title bar needs to show `title` whole in `font`: the text with room for the
// window's icon and its buttons.
int TitleBarWidth(const QString &title, const QFont &font);

// Keeps `window` at least as wide as its title needs, within its screen.
void FitWindowToTitle(QWidget &window);

// QInputDialog::getText in a dialog as wide as its caption needs. Cancelled: `text` comes back
// and `ok` is false.
QString GetFittedText(QWidget *parent, const QString &caption, const QString &label,
                      QLineEdit::EchoMode mode, const QString &text, bool *ok);

} // namespace kestrane
