#pragma once
// "Send message ": the sender's name, company and e-mail address, and the message. "Send" closes
// it accepted; closing it any other way sends nothing. Made once, it keeps the message between
// uses.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrane {

class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MessageDialog(QWidget *mainWindow);

    QLineEdit *nameEdit = nullptr; // name
    QLineEdit *companyEdit = nullptr; // company
    QLineEdit *emailEdit = nullptr; // e-mail address
    QPlainTextEdit *messageText = nullptr; // the message, one line per line sent
    QPushButton *sendButton = nullptr;
};

} // namespace kestrane
