#include "app/help_window.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kestrane {

Thlpfrm::Thlpfrm(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("hlpfrm"));
    setWindowTitle(tr("Help info"));
    setAttribute(Qt::WA_ShowWithoutActivating);

    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    RichEdit1->setFont(font);
    QPalette p = RichEdit1->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::blue);
    RichEdit1->setPalette(p);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);

    resize(420, 140);
    if (mainWindow) {
        QRect r = rect();
        r.moveCenter(mainWindow->geometry().center());
        move(r.topLeft());
    }
}

void Thlpfrm::showHint(const QString &line)
{
    RichEdit1->setPlainText(line);
    if (isHidden())
        show();
    raise();
}

bool Thlpfrm::event(QEvent *e)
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

QString Thlpfrm::text() const
{
    return RichEdit1->toPlainText();
}

} // namespace kestrane
