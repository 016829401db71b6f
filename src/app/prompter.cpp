#include "app/prompter.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace kestrane {

namespace {

const QString kTitle = QStringLiteral("Kestrane");

} // namespace

Prompter::Answer MessageBoxPrompter::askYesNoCancel(const QString &text)
{
    const auto b = QMessageBox::question(m_parent, kTitle, text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                         QMessageBox::Yes);
    if (b == QMessageBox::Yes)
        return Answer::Yes;
    if (b == QMessageBox::No)
        return Answer::No;
    return Answer::Cancel;
}

bool MessageBoxPrompter::askYesNo(const QString &text)
{
    return QMessageBox::question(m_parent, kTitle, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

void MessageBoxPrompter::inform(const QString &text)
{
    QMessageBox::information(m_parent, kTitle, text);
}

void MessageBoxPrompter::error(const QString &text)
{
    QMessageBox::critical(m_parent, kTitle, text);
}

QString MessageBoxPrompter::inputSecret(const QString &caption, const QString &label,
                                        const QString &text)
{
    bool ok = false;
    const QString s =
        QInputDialog::getText(m_parent, caption, label, QLineEdit::Password, text, &ok);
    return ok ? s : text;
}

} // namespace kestrane
