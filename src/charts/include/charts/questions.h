#pragma once
// The questions a chart window asks the user in the middle of a command. The program's Prompter
// answers them (message boxes, or a test's script).

#include <QString>

namespace kestrane {

class YesNoQuestions {
public:
    virtual ~YesNoQuestions() = default;
    // True for Yes.
    virtual bool askYesNo(const QString &text) = 0;
};

class TextQuestions {
public:
    virtual ~TextQuestions() = default;
    // One line of text, starting from `value`; *ok false when cancelled (`value` is returned).
    virtual QString inputText(const QString &caption, const QString &prompt, const QString &value,
                              bool *ok) = 0;
};

} // namespace kestrane
