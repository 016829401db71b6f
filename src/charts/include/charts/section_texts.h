#pragma once
// The section charts' own bilingual table of captions, prompts and messages: pairs of an English
// text at an even index and its Russian text right after it. A text is read at its pair's even
// index plus the interface language (0 English, 1 Russian). Texts are kept exactly, blanks and
// "&&" (one "&" in a menu caption) included.

#include <QString>

#include <array>

namespace kestrane {

inline constexpr int kSectionTextCount = 140;

extern const std::array<const char *, kSectionTextCount> SectionTexts;

// SectionTexts[base + languageIndex] as a QString; a language other than 0 or 1 reads English,
// and an index outside the table gives an empty text.
QString SectionText(int base, int languageIndex);

} // namespace kestrane
