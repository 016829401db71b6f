/*
 * Shows one hint at a time in a small read-only tool window; each new hint replaces the last.
 */
#include "app/help_window.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kestrane {

HelpWindow::HelpWindow(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("hlpfrm"));
    setWindowTitle(tr("Help info"));
    // Showing a hint leaves keyboard focus where it was.
    setAttribute(Qt::WA_ShowWithoutActivating);

    hintText = new QPlainTextEdit(this);
    hintText->setObjectName(QStringLiteral("RichEdit1"));
    hintText->setReadOnly(true);
    hintText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    hintText->setFont(font);
    QPalette p = hintText->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::blue);
    hintText->setPalette(p);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hintText);

    resize(420, 140);
    if (mainWindow) {
        QRect r = rect();
        // For a main window at (0, 0) sized 1000 x 800 the centre is (499, 399), giving a top left
        // of (290, 330).
        r.moveCenter(mainWindow->geometry().center());
        move(r.topLeft());
    }
}

void HelpWindow::showHint(const QString &line)
{
    hintText->setPlainText(line);
    // An already visible window skips show() but is still raised.
    if (isHidden())
        show();
    raise();
}

QString HelpWindow::text() const
{
    return hintText->toPlainText();
}

} // namespace kestrane
