#pragma once
// What the commands of the field transformations share in the main window: the window's boxes
// answering a transformation's questions, the stage panel showing its progress, and the lock of
// the menus and tool bars while it runs.

#include <QCoreApplication>
#include <QMenuBar>
#include <QString>
#include <QToolBar>

#include <optional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/main_window_views.h"
#include "app/prompter.h"
#include "app/status_bar.h"
#include "charts/translated_error.h"
#include "numerics/progress.h"
#include "numerics/translatable.h"
#include "transforms/transform_questions.h"

namespace kestrane {

inline constexpr int kStagePanel = 7;

inline QString translated(const std::string &text)
{
    return QCoreApplication::translate(kMessagesContext, text.c_str());
}

// The main window's input and confirmation boxes answer the transformations' questions.
class WindowQuestions final : public TransformQuestions
{
public:
    explicit WindowQuestions(Prompter &prompter) : m_prompter(prompter) { }
    bool askYesNo(const std::string &text) override
    {
        return m_prompter.askYesNo(translated(text));
    }
    YesNoCancel askYesNoCancel(const std::string &text) override
    {
        return choice(m_prompter.askYesNoCancel(translated(text)));
    }
    // The pattern is translated before its arguments go in.
    YesNoCancel askYesNoCancelWith(const std::string &pattern,
                                   const std::vector<std::string> &args) override
    {
        return choice(m_prompter.askYesNoCancel(TranslatedError(Error(pattern, args, 0))));
    }
    std::optional<std::string> inputText(const std::string &caption, const std::string &prompt,
                                         const std::string &value) override
    {
        bool ok = false;
        const QString answer = m_prompter.inputText(translated(caption), translated(prompt),
                                                    QString::fromStdString(value), &ok);
        if (!ok)
            return std::nullopt;
        return answer.trimmed().toStdString();
    }

private:
    static YesNoCancel choice(Prompter::Answer answer)
    {
        switch (answer) {
        case Prompter::Answer::Yes:
            return YesNoCancel::Yes;
        case Prompter::Answer::No:
            return YesNoCancel::No;
        default:
            return YesNoCancel::Cancel;
        }
    }
    Prompter &m_prompter;
};

// The status bar's stage panel shows how far a solve is; events are served meanwhile.
class StageProgress final : public Progress
{
public:
    explicit StageProgress(TMainForm &w) : m_w(w) { }
    void stage(std::string_view text) override
    {
        m_w.views().statusBar->setPanelText(kStagePanel,
                                            QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    void pump() override { m_w.progress().pump(); }

private:
    TMainForm &m_w;
};

// While a solve runs the window's menus and tool bars are locked: the solvers are not
// re-entrant and the data they work on must not change under them.
class SolveLock
{
public:
    explicit SolveLock(TMainForm &w) : m_w(w)
    {
        lock(m_w.menuBar(), true);
        for (QToolBar *bar : m_w.findChildren<QToolBar *>())
            lock(bar, true);
        s_running = true;
    }
    ~SolveLock()
    {
        for (auto it = m_locked.rbegin(); it != m_locked.rend(); ++it)
            (*it)->setEnabled(true);
        s_running = false;
    }
    SolveLock(const SolveLock &) = delete;
    SolveLock &operator=(const SolveLock &) = delete;
    static bool running() { return s_running; }

private:
    void lock(QWidget *widget, bool /*on*/)
    {
        if (widget && widget->isEnabled()) {
            widget->setEnabled(false);
            m_locked.push_back(widget);
        }
    }
    TMainForm &m_w;
    std::vector<QWidget *> m_locked;
    static inline bool s_running = false;
};

} // namespace kestrane
