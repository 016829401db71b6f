#pragma once
// Questions and messages of the windows go through a Prompter, so tests script the answers and
// nothing blocks on a message box that no one can click.

#include <QString>
#include <QStringList>

#include "charts/questions.h"

class QWidget;

namespace kestrane {

// It also answers the chart windows' questions (the print preview's keep-size question, the
// mesh chart's "Set parameter").
class Prompter : public YesNoQuestions, public TextQuestions
{
public:
    enum class Answer { Yes, No, Cancel };

    ~Prompter() override = default;

    virtual Answer askYesNoCancel(const QString &text) = 0;
    bool askYesNo(const QString &text) override = 0;
    virtual void inform(const QString &text) = 0;
    // Something the user should check, while the command went on (a warning, not a failure).
    virtual void warn(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // One line of secret text (an access key), shown masked; `text` is returned unchanged when
    // the user cancels.
    virtual QString inputSecret(const QString &caption, const QString &label,
                                const QString &text) = 0;
    QString inputText(const QString &caption, const QString &prompt, const QString &value,
                      bool *ok) override = 0;
    // A question answered by one of `buttons` (their captions): the index of the button chosen,
    // -1 when the question was closed without one.
    virtual int askChoice(const QString &caption, const QString &text,
                          const QStringList &buttons) = 0;
};

// The answers from message boxes and input dialogs over `parent`.
class MessageBoxPrompter final : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget *parent) : m_parent(parent) { }

    Answer askYesNoCancel(const QString &text) override;
    bool askYesNo(const QString &text) override;
    void inform(const QString &text) override;
    void warn(const QString &text) override;
    void error(const QString &text) override;
    QString inputSecret(const QString &caption, const QString &label, const QString &text) override;
    QString inputText(const QString &caption, const QString &prompt, const QString &value,
                      bool *ok) override;
    int askChoice(const QString &caption, const QString &text, const QStringList &buttons) override;

private:
    QWidget *m_parent;
};

} // namespace kestrane
