/*
 * Stands in for the user in tests: each question takes its reply from the front of a queue the
 * test has filled, and is recorded so that the test can check it afterwards. A queue that has run
 * out gives no or Cancel rather than an error.
 */
#pragma once
// Scripted answers for the questions of the transformations.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "transforms/transform_questions.h"

namespace kestrane::testing {

class ScriptedQuestions : public TransformQuestions
{
public:
    std::deque<std::optional<std::string>> texts; // nullopt: Cancel
    std::deque<bool> answers;
    std::deque<YesNoCancel> choices; // empty: Cancel
    struct Asked {
        std::string caption, prompt, value;
    };
    // Recorded before the reply is looked up, so a cancelled input still leaves its entry here.
    std::vector<Asked> asked;
    // Both kinds of button question share this list, in the order they were asked.
    std::vector<std::string> questions;

    bool askYesNo(const std::string &text) override
    {
        questions.push_back(text);
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    YesNoCancel askYesNoCancel(const std::string &text) override
    {
        questions.push_back(text);
        if (choices.empty())
            return YesNoCancel::Cancel;
        const YesNoCancel a = choices.front();
        choices.pop_front();
        return a;
    }
    std::optional<std::string> inputText(const std::string &caption, const std::string &prompt,
                                         const std::string &value) override
    {
        asked.push_back({caption, prompt, value});
        if (texts.empty())
            return std::nullopt;
        auto t = texts.front();
        texts.pop_front();
        return t;
    }
};

} // namespace kestrane::testing
