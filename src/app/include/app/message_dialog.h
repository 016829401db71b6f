#pragma once
// "Send message ": the sender's name, company and e-mail address, and the message. "Send" closes
// it accepted; closing it any other way sends nothing. Made once, it keeps the message between
// uses.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrane {

class Tmsjfrm : public QDialog
{
    Q_OBJECT

public:
    explicit Tmsjfrm(QWidget *mainWindow);

    QLineEdit *Edit1 = nullptr; // name
    QLineEdit *Edit2 = nullptr; // company
    QLineEdit *Edit3 = nullptr; // e-mail address
    QPlainTextEdit *Memo1 = nullptr; // the message, one line per line sent
    QPushButton *sendButton = nullptr;
};

} // namespace kestrane
