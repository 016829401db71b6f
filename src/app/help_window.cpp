#include "app/help_window.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kestrane {

HelpWindow::HelpWindow(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("hlpfrm"));
    setWindowTitle(tr("Help info"));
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
        r.moveCenter(mainWindow->geometry().center());
        move(r.topLeft());
    }
}

void HelpWindow::showHint(const QString &line)
{
    hintText->setPlainText(line);
    if (isHidden())
        show();
    raise();
}

bool HelpWindow::event(QEvent *e)
{
    // While an application-modal dialog blocks the window it gives up staying on top, so that it
    // never covers the dialog (it could not be closed while the dialog is open).
    if (e->type() == QEvent::WindowBlocked || e->type() == QEvent::WindowUnblocked) {
        const bool onTop = e->type() == QEvent::WindowUnblocked;
        if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
            const bool shown = isVisible();
            setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
            if (shown)
                show();
        }
    }
    return QWidget::event(e);
}

QString HelpWindow::text() const
{
    return hintText->toPlainText();
}

} // namespace kestrane
