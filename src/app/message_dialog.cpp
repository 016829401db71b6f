#include "app/message_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrane {

Tmsjfrm::Tmsjfrm(QWidget *mainWindow) : QDialog(mainWindow)
{
    setObjectName(QStringLiteral("msjfrm"));
    setWindowTitle(tr("Send message "));
    setModal(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    sendButton = new QPushButton(tr("Send"), this);
    sendButton->setObjectName(QStringLiteral("sendButton"));
    sendButton->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(tr("NAME"), Edit1);
    fields->addRow(tr("COMPANY"), Edit2);
    fields->addRow(tr("EMAIL"), Edit3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(tr("Messages not in English will be ignored"), this));
    layout->addWidget(Memo1, 1);
    layout->addWidget(sendButton, 0, Qt::AlignRight);
    resize(420, 360);

    connect(sendButton, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace kestrane
