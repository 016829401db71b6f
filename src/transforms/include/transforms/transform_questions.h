#pragma once
// Questions a transformation asks while it runs (a height, a radius, whether to go on). The main
// window answers them with its input and confirmation boxes; tests script the answers.

#include <optional>
#include <string>
#include <vector>

#include "numerics/expected.h" // formatMessage

namespace kestrane {

enum class YesNoCancel { Yes, No, Cancel };

class TransformQuestions
{
public:
    virtual ~TransformQuestions() = default;
    // True for Yes.
    virtual bool askYesNo(const std::string &text) = 0;
    // A confirmation box with Yes, No and Cancel; closing it counts as Cancel.
    virtual YesNoCancel askYesNoCancel(const std::string &text) = 0;
    // The same for a question made of a marked pattern and its arguments (%1, %2 …), which a
    // window translates before the arguments go in; by default the English text.
    virtual YesNoCancel askYesNoCancelWith(const std::string &pattern,
                                           const std::vector<std::string> &args)
    {
        return askYesNoCancel(formatMessage(pattern, args));
    }
    // One line of text starting from `value`; nothing when the user cancels.
    virtual std::optional<std::string>
    inputText(const std::string &caption, const std::string &prompt, const std::string &value) = 0;
};

} // namespace kestrane
