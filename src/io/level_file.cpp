/*
 * Reads levels with their line and fill colours from two kinds of text file, and writes them in
 * the lvl form. The extension picks the kind; the text is cut into lines and passed to the reader
 * for that kind, which appends to parallel vectors, so index i means the same level in each.
 * Unusable lines do not end a reading: they are left out, and the result carries marks for a
 * cut-off file and for too many levels. The lvl reader depends on the column names and quoting
 * that the writer uses, so the two must change together.
 */
#include "io/level_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

#include "numerics/data_file.h"
#include "numerics/color_values.h"
#include "numerics/file_replace.h"
#include "numerics/number_text.h"

namespace kestrane {

// ParseLevelColor searches from the top, ignoring case. Keep the entries in step with
// kLevelColorNameCount: too many do not compile, but too few do and leave value-initialised
// entries at the end.
const std::array<LevelColorName, kLevelColorNameCount> LevelColorNames = {{
    {"Black", 0, 0, 0},
    {"90% Black", 25, 25, 25},
    {"80% Black", 51, 51, 51},
    {"70% Black", 77, 77, 77},
    {"60% Black", 102, 102, 102},
    {"50% Black", 128, 128, 128},
    {"40% Black", 153, 153, 153},
    {"30% Black", 179, 179, 179},
    {"20% Black", 204, 204, 204},
    {"10% Black", 230, 230, 230},
    {"White", 255, 255, 255},
    {"Blue", 0, 0, 255},
    {"Cyan", 0, 255, 255},
    {"Green", 0, 255, 0},
    {"Yellow", 255, 255, 0},
    {"Red", 255, 0, 0},
    {"Magenta", 255, 0, 255},
    {"Purple", 153, 0, 204},
    {"Orange", 255, 102, 0},
    {"Pink", 255, 153, 204},
    {"Dark Brown", 102, 51, 51},
    {"Powder Blue", 204, 204, 255},
    {"Pastel Blue", 153, 153, 255},
    {"Baby Blue", 102, 153, 255},
    {"Electric Blue", 102, 102, 255},
    {"Twilight Blue", 102, 102, 204},
    {"Navy Blue", 0, 51, 153},
    {"Deep Navy Blue", 0, 0, 102},
    {"Desert Blue", 51, 102, 153},
    {"Sky Blue", 0, 204, 255},
    {"Ice Blue", 153, 255, 255},
    {"Light BlueGreen", 153, 204, 204},
    {"Ocean Green", 102, 153, 153},
    {"Moss Green", 51, 102, 102},
    {"Dark Green", 0, 51, 51},
    {"Forest Green", 0, 102, 51},
    {"Grass Green", 0, 153, 51},
    {"Kentucky Green", 51, 153, 102},
    {"Light Green", 51, 204, 102},
    {"Spring Green", 51, 204, 51},
    {"Turquoise", 102, 255, 204},
    {"Sea Green", 51, 204, 153},
    {"Faded Green", 153, 204, 153},
    {"Ghost Green", 204, 255, 204},
    {"Mint Green", 153, 255, 153},
    {"Army Green", 102, 153, 102},
    {"Avocado Green", 102, 153, 51},
    {"Martian Green", 153, 204, 51},
    {"Dull Green", 153, 204, 102},
    {"Chartreuse", 153, 255, 0},
    {"Moon Green", 204, 255, 102},
    {"Murky Green", 51, 51, 0},
    {"Olive Drab", 102, 102, 51},
    {"Khaki", 153, 153, 102},
    {"Olive", 153, 153, 51},
    {"Banana Yellow", 204, 204, 51},
    {"Light Yellow", 255, 255, 102},
    {"Chalk", 255, 255, 153},
    {"Pale Yellow", 255, 255, 204},
    {"Brown", 153, 102, 51},
    {"Red Brown", 204, 102, 51},
    {"Gold", 204, 153, 51},
    {"Autumn Orange", 255, 102, 51},
    {"Light Orange", 255, 153, 51},
    {"Peach", 255, 153, 102},
    {"Deep Yellow", 255, 204, 0},
    {"Sand", 255, 204, 153},
    {"Walnut", 102, 51, 0},
    {"Ruby Red", 153, 0, 0},
    {"Brick Red", 204, 51, 0},
    {"Tropical Pink", 255, 102, 102},
    {"Soft Pink", 255, 153, 153},
    {"Faded Pink", 255, 204, 204},
    {"Crimson", 153, 51, 102},
    {"Regal Red", 204, 51, 102},
    {"Deep Rose", 204, 51, 153},
    {"Neon Red", 255, 0, 102},
    {"Deep Pink", 255, 102, 153},
    {"Hot Pink", 255, 51, 153},
    {"Dusty Rose", 204, 102, 153},
    {"Plum", 102, 0, 102},
    {"Deep Violet", 153, 0, 153},
    {"Light Violet", 255, 153, 255},
    {"Violet", 204, 102, 204},
    {"Dusty Plum", 153, 102, 153},
    {"Pale Purple", 204, 153, 204},
    {"Majestic Purple", 153, 51, 204},
    {"Neon Purple", 204, 51, 255},
    {"Light Purple", 204, 102, 255},
    {"Twilight Violet", 153, 102, 204},
    {"Easter Purple", 204, 153, 255},
    {"Deep Purple", 51, 0, 102},
    {"Grape", 102, 51, 153},
    {"Blue Violet", 153, 102, 255},
    {"Blue Purple", 153, 0, 255},
    {"Deep River", 102, 0, 204},
    {"Deep Azure", 102, 51, 255},
    {"Storm Blue", 51, 0, 153},
    {"Deep Blue", 51, 0, 204},
}};

namespace {

// readLvl finds columns by parts of these names in lower case: "fgcolor" occurs in FFGColor (word
// 5, counted from 0) but not in FBGColor. The order must match the words LevelFileText puts in a
// row.
constexpr const char *kHeader = "'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode";

// tolower is undefined for negative values, which bytes above 127 have where char is signed; hence
// the cast.
std::string lower(std::string_view s)
{
    std::string r(s);
    for (char &c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                  return std::tolower(static_cast<unsigned char>(x))
                         == std::tolower(static_cast<unsigned char>(y));
              });
}

// The quotes keep the three parts one word for levelWords: red 255, green 102, blue 0 gives "R255
// G102 B0", quotes included.
std::string rgbText(int color)
{
    const int c = ColorToRGB(color);
    return "\"R" + std::to_string(redOf(c)) + " G" + std::to_string(greenOf(c)) + " B"
           + std::to_string(blueOf(c)) + "\"";
}

// The lines of a text, without their ends (CR LF, LF or CR). `lastEnded` tells whether the last
// line had a line end.
std::vector<std::string_view> splitLines(std::string_view text, bool &lastEnded)
{
    // The views point into `text`, which must outlive them. Empty lines are kept, because readLvl
    // finds the column names by line position. An empty text gives no lines and leaves lastEnded
    // true.
    std::vector<std::string_view> lines;
    lastEnded = true;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            lastEnded = false;
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        // Without this step a CR LF would count as two line ends and add an empty line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

// Words of a level line: blanks and tabs separate them except inside double quotes, which are
// dropped. `openQuote` tells whether the line ended inside quotes.
std::vector<std::string> levelWords(std::string_view line, bool &openQuote)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // An empty pair of quotes thus yields an empty word, and the columns after it keep
            // their positions.
            inWord = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord)
                words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            word.clear();
            inWord = false;
            continue;
        }
        word += c;
        inWord = true;
    }
    if (inWord)
        words.push_back(std::move(word));
    openQuote = quoted;
    return words;
}

// True only if the whole text is one integer that fits: "12x", an empty text and an overflowing
// number fail. from_chars accepts no leading plus, so that is removed first.
bool parseInteger(std::string_view s, long long &v)
{
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool blankLine(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Index of the first header word containing `key`, or `fallback`.
std::size_t columnOf(const arofstrM &header, std::string_view key, std::size_t fallback)
{
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i].find(key) != std::string::npos)
            return i;
    }
    return fallback;
}

// The first line is not examined, the second names the columns, the rest are rows. A row goes into
// all four vectors or into none, which keeps their indexes aligned.
void readLvl(const std::vector<std::string_view> &lines, bool lastEnded, LevelFileReading &r)
{
    if (lines.size() < 2) {
        // Not even the column line: nothing of the file was written.
        r.truncated = true;
        return;
    }
    const arofstrM header = ParseWordLine(lower(lines[1]));
    const std::size_t fillColumn = columnOf(header, "fgcolor", 5);
    const std::size_t lineColumn = columnOf(header, "lcolor", 2);
    const std::size_t styleColumn = columnOf(header, "lstyle", 3);
    // A row must reach the farther colour column and at least the flag in word 1. In the kHeader
    // order that is max(5, 2, 1) + 1 = 6 words. The style column is left out, since the flag can
    // stand in for it.
    const std::size_t needed = std::max({fillColumn, lineColumn, std::size_t(1)}) + 1;
    LevelSet &s = r.set;
    for (std::size_t k = 2; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        if (blankLine(line))
            continue;
        bool openQuote = false;
        const std::vector<std::string> w = levelWords(line, openQuote);
        // Only a last line without a line end can count as cut off, and only with an open quote or
        // missing words; a complete row there is still read.
        if (k + 1 == lines.size() && !lastEnded && (openQuote || w.size() < needed)) {
            r.truncated = true;
            break;
        }
        if (s.levels.size() >= std::size_t(kMaxFileLevels)) {
            r.tooMany = true;
            break;
        }
        // w[0] exists, because the line holds more than blanks and even an empty pair of quotes
        // makes a word.
        const double level = StrToValue(w[0]);
        long long flagWord = 0;
        // skippedLines counts rows whose level or flag is not a number; rows that fail the next
        // test, on length or colours, are passed over uncounted.
        if (isMissing(level) || w.size() < 2 || !parseInteger(w[1], flagWord)) {
            ++r.skippedLines;
            continue;
        }
        int fill = 0, lineColor = 0;
        if (w.size() < needed || !ParseLevelColor(w[fillColumn], fill)
            || !ParseLevelColor(w[lineColumn], lineColor))
            continue;
        // The style outranks the flag: LevelFileText writes flag 0 on all rows but the first, so
        // going by the flag would hide levels that are shown.
        const bool shown = styleColumn < w.size() ? !equalNoCase(w[styleColumn], "Invisible")
                                                  : flagWord != 0;
        s.levels.push_back(level);
        s.flags.push_back(shown);
        s.lineColors.push_back(lineColor);
        s.fillColors.push_back(fill);
    }
}

// A line needs four numbers, read as level, red, green and blue; shorter ones are passed over.
// Line colour and visibility are not read from this kind, so each level gets line colour 0 and is
// shown.
void readClr(const std::vector<std::string_view> &lines, LevelFileReading &r)
{
    LevelSet &s = r.set;
    // Clamping comes before the cast, so 254.6 gives 255, 300 gives 255 and -4 gives 0.
    const auto component = [](double v) { return int(std::clamp(roundHalfEven(v), 0.0, 255.0)); };
    for (const std::string_view line : lines) {
        const arofdoubleM n = ParseDoubleLine(line);
        if (n.size() < 4)
            continue;
        if (s.levels.size() >= std::size_t(kMaxFileLevels)) {
            r.tooMany = true;
            break;
        }
        s.levels.push_back(n[0]);
        s.fillColors.push_back(rgbColor(component(n[1]), component(n[2]), component(n[3])));
        s.lineColors.push_back(0);
        s.flags.push_back(true);
    }
}

} // namespace

// Part of the extension is enough, in upper or lower case: ".LVL" and ".lvl2" are both Lvl.
LevelFileKind LevelFileKindOf(const std::filesystem::path &file)
{
    const std::string ext = lower(file.extension().string());
    if (ext.find("lvl") != std::string::npos)
        return LevelFileKind::Lvl;
    if (ext.find("clr") != std::string::npos)
        return LevelFileKind::Clr;
    return LevelFileKind::Unknown;
}

// Names are tried first, as some hold digits themselves ("90% Black"). Otherwise the first three
// groups of digits count, whatever stands between them: "R255 G102 B0" and "255,102,0" give the
// same colour. `color` is written only on success.
bool ParseLevelColor(std::string_view word, int &color)
{
    for (const LevelColorName &n : LevelColorNames) {
        if (equalNoCase(word, n.name)) {
            color = rgbColor(n.red, n.green, n.blue);
            return true;
        }
    }
    std::array<int, 3> rgb{};
    std::size_t found = 0;
    std::size_t i = 0;
    while (i < word.size() && found < 3) {
        if (!std::isdigit(static_cast<unsigned char>(word[i]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < word.size() && std::isdigit(static_cast<unsigned char>(word[j])))
            ++j;
        long long v = 0;
        if (!parseInteger(word.substr(i, j - i), v) || v > 255)
            return false;
        rgb[found++] = int(v);
        i = j;
    }
    // An unlisted name ends here: "Blue 3" has one group of digits, not three.
    if (found < 3)
        return false;
    color = rgbColor(rgb[0], rgb[1], rgb[2]);
    return true;
}

// Vectors shorter than `levels` are made up with shown, line colour 0 and fill colour 0. Surplus
// entries, such as the extra fill that ParseLevelFile appends, are not written.
std::string LevelFileText(const LevelSet &set)
{
    std::string out = "LVL2\r\n";
    out += kHeader;
    out += "\r\n";
    for (std::size_t i = 0; i < set.levels.size(); ++i) {
        const bool shown = i < set.flags.size() ? set.flags[i] : true;
        const int line = i < set.lineColors.size() ? set.lineColors[i] : 0;
        const int fill = i < set.fillColors.size() ? set.fillColors[i] : 0;
        out += ExtendedToStr(set.levels[i]);
        out += i == 0 ? " 1 " : " 0 ";
        out += rgbText(line);
        out += shown ? " \"Solid\" 0 " : " \"Invisible\" 0 ";
        out += rgbText(fill);
        out += " \"Black\" \"Solid\" 1 1 1\r\n";
    }
    return out;
}

Expected<void> SaveLevelFile(const std::filesystem::path &file, const LevelSet &set)
{
    return ReplaceFileContents(file, LevelFileText(set));
}

LevelFileReading ParseLevelFile(std::string_view text, LevelFileKind kind)
{
    LevelFileReading r;
    if (kind == LevelFileKind::Unknown)
        return r;
    bool lastEnded = true;
    const std::vector<std::string_view> lines = splitLines(text, lastEnded);
    if (kind == LevelFileKind::Lvl)
        readLvl(lines, lastEnded, r);
    else
        readClr(lines, r);
    // The last fill is repeated, so three levels with fills a, b, c end up with a, b, c, c. The
    // test is needed because back() on an empty vector is undefined.
    if (!r.set.fillColors.empty())
        r.set.fillColors.push_back(r.set.fillColors.back());
    return r;
}

// The name settles the kind first, so a file of unknown extension is not opened and gives a
// default reading, not an error. Errors come from reading the bytes; trouble in the content shows
// in the reading's marks.
Expected<LevelFileReading> ReadLevelFile(const std::filesystem::path &file)
{
    const LevelFileKind kind = LevelFileKindOf(file);
    if (kind == LevelFileKind::Unknown)
        return LevelFileReading{};
    // A level file of the largest level count is some hundred kilobytes.
    const Expected<std::string> text = ReadTextFileBytes(
        file, 16u << 20,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is too large for a level file."));
    if (!text)
        return fail(text.error());
    return ParseLevelFile(*text, kind);
}

} // namespace kestrane
