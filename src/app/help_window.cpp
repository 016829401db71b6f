#include "app/help_window.h"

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

QString Thlpfrm::text() const
{
    return RichEdit1->toPlainText();
}

} // namespace kestrane
