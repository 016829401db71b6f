/*
 * Turns the property slots of a polygon into one line of blank-separated words and back. A slot is
 * found again only by the position of its word, so the writer must give every slot a word, with
 * "*" where there is no value. The reader lays down the defaults first and then overwrites them
 * with the words it can use. Text is UTF-8 in the slots and CP1251 in the line.
 */
#include "io/polygon_props.h"

#include <algorithm>
#include <charconv>

#include "numerics/codepage.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// A word of the line: no blank, tab or line break may survive inside it.
std::string oneWord(std::string_view utf8)
{
    std::string s = utf8ToCp1251(utf8);
    for (char &c : s)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            c = kPropBlank;
    return s;
}

std::string slotText(const PolyProp &p, int slot)
{
    // Slot 8 is written as a whole number whatever type it holds, because the reader accepts
    // nothing else there.
    if (slot == 8) {
        const auto v = PropToInt(p);
        return v ? std::to_string(*v) : std::string("*");
    }
    if (const int *i = std::get_if<int>(&p))
        return std::to_string(*i);
    if (const double *d = std::get_if<double>(&p))
        return ValueToStr(*d, 2, true);
    const std::string &text = std::get<std::string>(p);
    // An empty word would vanish between two blanks and shift all later slots, so a mark takes its
    // place.
    if (text.empty())
        return slot == 7 ? std::string(1, kPropBlank) : std::string("*");
    return oneWord(text);
}

bool wholeNumber(std::string_view w, int &out)
{
    // std::from_chars accepts no leading plus sign.
    if (!w.empty() && w.front() == '+')
        w.remove_prefix(1);
    if (w.empty())
        return false;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    // The whole word must be used up: "12.5" stops at the point and is refused. A number too large
    // for int fails by its error code.
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

} // namespace

std::string PropsToStr(const aaa &slots, int lastIndex)
{
    const int last = std::min(lastIndex, kPolyPropCount - 1);
    std::string text;
    for (int k = 0; k <= last; ++k) {
        text += slotText(slots[static_cast<std::size_t>(k)], k);
        text += ' ';
    }
    return text;
}

void StrToProps(aaa &slots, int lastIndex, std::string_view line, const aaa &defaults)
{
    const int last = std::min(lastIndex, kPolyPropCount - 1);
    // Slots after `last` stay as they were. Slots 5, 6, 9 and 15 to 19 get their default here, and
    // no word changes them.
    for (int k = 0; k <= last; ++k)
        slots[static_cast<std::size_t>(k)] = defaults[static_cast<std::size_t>(k)];
    const arofstrM words = ParseWordLine(line);
    const int count = static_cast<int>(words.size());
    const auto word = [&](int k) -> const std::string & { return words[static_cast<std::size_t>(k)]; };
    const auto present = [&](int k) { return k <= last && k < count && word(k) != "*"; };

    for (int k : {0, 4, 8}) {
        int v = 0;
        if (present(k) && wholeNumber(word(k), v))
            slots[static_cast<std::size_t>(k)] = v;
    }
    // A value that is no number reads as "*" does: the writer writes a missing value so, and
    // anything else would not read back as written.
    for (int k = 10; k <= 14; ++k)
        if (present(k))
            if (const double v = StrToValue(word(k)); !isMissing(v))
                slots[static_cast<std::size_t>(k)] = v;
    for (int k = 1; k <= 3; ++k)
        if (present(k))
            slots[static_cast<std::size_t>(k)] = cp1251ToUtf8(word(k));
    if (present(7)) {
        std::string caption = word(7);
        std::replace(caption.begin(), caption.end(), kPropBlank, ' ');
        slots[7] = cp1251ToUtf8(caption);
    }
    // No test for "*" here: what StrToValue returns replaces the default, even a missing value.
    for (int k = 20; k < count && k <= last; ++k)
        slots[static_cast<std::size_t>(k)] = StrToValue(word(k));
}

} // namespace kestrane
