/*
 * Answers SRT questions through the prompter: a text request is passed on with its caption
 * translated, while projection onto a line is reported as not possible.
 */
#include "app/srt_questions.h"

#include <QCoreApplication>

#include "app/prompter.h"
#include "numerics/translatable.h"

namespace kestrane {

SrtQuestions::Projection PrompterSrtQuestions::projectOntoLine(const arofcomplexM &, arofdoubleM &)
{
    return Projection::NotPossible;
}

std::optional<std::string> PrompterSrtQuestions::inputText(const std::string &caption,
                                                           const std::string &defaultText)
{
    bool ok = false;
    const QString answer = m_prompter.inputText(QCoreApplication::translate(kMessagesContext, caption.c_str()),
                                                QString(), QString::fromStdString(defaultText), &ok);
    // Cancelling is kept apart from confirming an empty text, which comes back as an empty string.
    if (!ok)
        return std::nullopt;
    return answer.toStdString();
}

} // namespace kestrane
