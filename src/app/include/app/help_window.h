#pragma once
// "Help info": a small tool window that stays on top (below modal dialogs while they are open, see
// stay_on_top.h) and shows the hint of the menu item the user right-clicked, as one line of
// read-only plain text.

#include <QWidget>

class QPlainTextEdit;

namespace kestrane {

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    // Centred on the main window, not shown.
    explicit HelpWindow(QWidget *mainWindow);

    QPlainTextEdit *hintText = nullptr;

    // Replaces the text by `line`; a hidden window is shown where it was, at its size, without
    // taking the focus (an open menu stays open).
    void showHint(const QString &line);
    QString text() const;
};

} // namespace kestrane
