/*
 * Lays out a modal form with name, company and email fields, a message box and one button. It
 * sends nothing itself: the button accepts the dialog, so the code that runs it learns of the
 * click from the dialog's result.
 */
#include "app/message_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrane {

MessageDialog::MessageDialog(QWidget *mainWindow) : QDialog(mainWindow)
{
    setObjectName(QStringLiteral("msjfrm"));
    setWindowTitle(tr("Send message "));
    setModal(true);

    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("Edit1"));
    companyEdit = new QLineEdit(this);
    companyEdit->setObjectName(QStringLiteral("Edit2"));
    emailEdit = new QLineEdit(this);
    emailEdit->setObjectName(QStringLiteral("Edit3"));
    messageText = new QPlainTextEdit(this);
    messageText->setObjectName(QStringLiteral("Memo1"));
    sendButton = new QPushButton(tr("Send"), this);
    sendButton->setObjectName(QStringLiteral("sendButton"));
    // With auto-default off and no default button set, Enter in a line edit does not press Send
    // and close a half-filled form.
    sendButton->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(tr("NAME"), nameEdit);
    fields->addRow(tr("COMPANY"), companyEdit);
    fields->addRow(tr("EMAIL"), emailEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(tr("Messages not in English will be ignored"), this));
    // Stretch 1 hands the message box the extra height when the dialog is made taller.
    layout->addWidget(messageText, 1);
    layout->addWidget(sendButton, 0, Qt::AlignRight);
    resize(420, 360);

    connect(sendButton, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace kestrane
