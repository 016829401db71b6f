#include "app/prompter.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "charts/text_fit.h"

namespace kestrane {

namespace {

const QString kTitle = QStringLiteral("Kestrane");

// Texts are shown as they stand: a message box left to itself guesses rich text, and a file name
// or a server's text could then format (or hide) what is said.
QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton byDefault = QMessageBox::NoButton)
{
    QMessageBox box(icon, kTitle, text, buttons, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setTextFormat(Qt::PlainText);
    if (byDefault != QMessageBox::NoButton)
        box.setDefaultButton(byDefault);
    box.exec();
    // Closed without a button (no escape button): none, which every caller takes as "no".
    return box.standardButton(box.clickedButton());
}

} // namespace

Prompter::Answer MessageBoxPrompter::askYesNoCancel(const QString &text)
{
    const auto b = show(m_parent, QMessageBox::Question, text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (b == QMessageBox::Yes)
        return Answer::Yes;
    if (b == QMessageBox::No)
        return Answer::No;
    return Answer::Cancel;
}

bool MessageBoxPrompter::askYesNo(const QString &text)
{
    return show(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No)
        == QMessageBox::Yes;
}

void MessageBoxPrompter::inform(const QString &text)
{
    show(m_parent, QMessageBox::Information, text, QMessageBox::Ok);
}

void MessageBoxPrompter::warn(const QString &text)
{
    show(m_parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

void MessageBoxPrompter::error(const QString &text)
{
    show(m_parent, QMessageBox::Critical, text, QMessageBox::Ok);
}

QString MessageBoxPrompter::inputSecret(const QString &caption, const QString &label,
                                        const QString &text)
{
    // As wide as the caption, which the title bar would otherwise cut.
    return GetFittedText(m_parent, caption, label, QLineEdit::Password, text, nullptr);
}

QString MessageBoxPrompter::inputText(const QString &caption, const QString &prompt,
                                      const QString &value, bool *ok)
{
    return GetFittedText(m_parent, caption, prompt, QLineEdit::Normal, value, ok);
}

int MessageBoxPrompter::askChoice(const QString &caption, const QString &text,
                                  const QStringList &buttons)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, m_parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> made;
    for (const QString &b : buttons)
        made << box.addButton(b, QMessageBox::AcceptRole);
    // Escape and the title bar's close button answer nothing.
    QAbstractButton *none = box.addButton(QMessageBox::Cancel);
    none->hide();
    box.setEscapeButton(none);
    box.exec();
    return int(made.indexOf(box.clickedButton()));
}

} // namespace kestrane
