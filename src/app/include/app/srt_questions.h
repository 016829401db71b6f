#pragma once
// The questions of the SRT reader asked through the main window's Prompter. The "Data projection"
// dialog does not exist yet, so a projection is never possible here and the reader asks for the
// horizontal shift instead.

#include "soundings/srt_file.h"

namespace kestrane {

class Prompter;

class PrompterSrtQuestions final : public SrtQuestions
{
public:
    explicit PrompterSrtQuestions(Prompter &prompter) : m_prompter(prompter) { }

    Projection projectOntoLine(const arofcomplexM &planPoints, arofdoubleM &linePositions) override;
    std::optional<std::string> inputText(const std::string &caption, const std::string &defaultText) override;

private:
    Prompter &m_prompter;
};

} // namespace kestrane
