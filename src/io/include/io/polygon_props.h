#pragma once
// The text of a polygon's 30 property slots, one word per slot, as polygon files and project
// files store it. The text is in the files' code page (Windows-1251): texts of the slots are
// converted from and to UTF-8 here, and byte 166 stands for the blanks of the caption (slot 7),
// so the line always holds 30 words.

#include <string>
#include <string_view>

#include "survey/polygon/polygon_model.h"

namespace kestrane {

// Byte 166 ("¦" in Windows-1251): a blank inside a slot's word.
inline constexpr char kPropBlank = '\xA6';

// The slots 0 to lastIndex (at most 29), each followed by one blank: a number in the program's
// number form with 2 decimals and relative precision ("*" for the missing value), an integer in
// plain decimal (slot 8 always), a text as it stands; a slot that holds nothing usable "*".
std::string PropsToStr(const aaa &slots, int lastIndex = kPolyPropCount - 1);

// Reads a property line into slots 0 to lastIndex (at most 29), which first take the defaults.
// A word "*" leaves its slot at the default. Words 0, 4 and 8 are integers (one that is not a
// whole number leaves the slot at the default), 10 to 14 numbers (text that is no number reads as
// the missing value), 1 to 3 texts, 7 the caption (byte 166 read as a blank), and from word 20 on
// numbers again, "*" there reading as the missing value. Slots 5, 6, 9 and 15 to 19 keep the
// defaults.
void StrToProps(aaa &slots, int lastIndex, std::string_view line, const aaa &defaults);

} // namespace kestrane
