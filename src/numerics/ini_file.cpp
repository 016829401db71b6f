/*
 * Keeps an INI file as its lines, each with its bytes and its own ending, and edits single lines,
 * so whatever a change does not touch is written back as it was. Names and values enter as UTF-8
 * and are compared and stored as Windows-1251. Look-ups scan the lines anew through classify(). A
 * write or deletion goes through remember(), which applies it to the lines in memory and queues
 * it. reload() and save() read the file again and replay that queue over it; save() replaces the
 * file only when the resulting bytes differ, and empties the queue once it has succeeded.
 */
#include "numerics/ini_file.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "numerics/codepage.h"
#include "numerics/file_replace.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// A carriage return is not a blank here, so trim() leaves one that parse() did not take off as
// part of the ending.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The result is a view into the same characters, so it must not outlive them. Text of blanks alone
// gives an empty view.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Lower case of a Windows-1251 byte: ASCII and the Cyrillic letters of the code page.
constexpr std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> t {};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c + 32);
    // The main block of capitals lies 32 below its small letters, as in ASCII: 0xC0 becomes 0xE0
    // and 0xDF becomes 0xFF.
    for (int c = 0xC0; c <= 0xDF; ++c) // А..Я
        t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c + 32);
    // Capitals outside the main block and their small letters.
    constexpr std::array<std::array<int, 2>, 14> pairs {{{0x80, 0x90},
                                                         {0x81, 0x83},
                                                         {0x8A, 0x9A},
                                                         {0x8C, 0x9C},
                                                         {0x8D, 0x9D},
                                                         {0x8E, 0x9E},
                                                         {0x8F, 0x9F},
                                                         {0xA1, 0xA2},
                                                         {0xA3, 0xBC},
                                                         {0xA5, 0xB4},
                                                         {0xA8, 0xB8},
                                                         {0xAA, 0xBA},
                                                         {0xAF, 0xBF},
                                                         {0xB2, 0xB3}}};
    // These pairs have no common distance (0x80 to 0x90 is 16, 0x81 to 0x83 is 2), so each is
    // listed. Only the capital's entry changes; the small letter already maps to itself.
    for (const auto &p : pairs)
        t[static_cast<std::size_t>(p[0])] = static_cast<unsigned char>(p[1]);
    t[0xBD] = 0xBE; // Ѕ
    return t;
}
constexpr auto kFold = makeFoldTable();

// Equality without regard to case, for names already in Windows-1251. One byte is one letter
// there, so unequal lengths settle it and a table look-up per byte is enough; UTF-8 text must be
// converted first.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would index
        // outside the table.
        if (kFold[static_cast<unsigned char>(a[i])] != kFold[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

// Names in the order met, each once as the look-up tells names apart.
class NameList
{
public:
    // The spelling met first is kept: after "Color", a later "COLOR" is dropped. The scan is
    // linear, so the cost grows with the square of the number of distinct names.
    void add(std::string_view name)
    {
        for (const auto &r : m_raw) {
            if (sameName(r, name))
                return;
        }
        m_raw.emplace_back(name);
    }
    std::vector<std::string> utf8() const
    {
        std::vector<std::string> out;
        for (const auto &r : m_raw)
            out.push_back(cp1251ToUtf8(r));
        return out;
    }

private:
    std::vector<std::string> m_raw;
};

// What a line of the file is.
struct LineKind {
    enum { Other, Section, Key } kind = Other;
    std::string_view name; // section or key, trimmed
    std::string_view value; // trimmed
};

// Other covers blank lines, lines starting with a semicolon and lines that fit neither form;
// look-ups pass over them and they stay in the file. A semicolon later in a line is plain text, so
// "a=1;2" has the value "1;2".
LineKind classify(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';')
        return {};
    if (t.front() == '[') {
        // The last bracket closes the name, so "[a]b]" is the section "a]b", and text after that
        // bracket is ignored. A line with no closing bracket may still be a key: "[a=1" is the key
        // "[a".
        const auto close = t.rfind(']');
        if (close != std::string_view::npos)
            return {LineKind::Section, trim(t.substr(1, close - 1)), {}};
    }
    // The first equals sign divides the line, so a value may contain more of them: "a=b=c" is the
    // key "a" with the value "b=c".
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return {};
    const std::string_view key = trim(t.substr(0, eq));
    if (key.empty())
        return {};
    return {LineKind::Key, key, trim(t.substr(eq + 1))};
}

std::string errnoText(int err)
{
    return std::generic_category().message(err);
}

// The file's bytes; nothing for a missing file; an error text when it exists but cannot be read.
std::optional<std::string> readBytes(const std::filesystem::path &path, std::string &error)
{
    error.clear();
    // Without O_NONBLOCK a FIFO at the path would hold the open until a writer came; with it the
    // open returns and the check below refuses what is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only a path that does not exist counts as a missing file and leaves the error empty.
        // Callers tell the two empty results apart by that text, so any other failure must fill
        // it.
        if (errno != ENOENT)
            error = errnoText(errno);
        return std::nullopt;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? errnoText(EISDIR) : "not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal may interrupt the read before any byte has come; that is no failure, and the
        // read is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The text is taken before the close, which may itself change errno.
            error = errnoText(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// Each CR or LF becomes one space, so the length stays the same and a CR LF pair gives two spaces.
std::string noLineBreaks(std::string s)
{
    for (char &c : s) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return s;
}

} // namespace

// At most 15 significant digits without trailing zeros, plain for decimal exponents -5 to 14 and
// with an E outside them: 0.00001 stays "0.00001", 1e15 gives "1E15". A double that needs 16 or 17
// digits does not come back exactly: 0.1 + 0.2 gives "0.3".
std::string FloatToGeneralText(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // Negative zero equals 0.0 too, so it is written without a sign.
    if (value == 0.0)
        return "0";

    // d.dddddddddddddde±x, correctly rounded to 15 significant digits.
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e = sci.find('e');
    std::string digits;
    for (const char c : sci.substr(0, e)) {
        if (c != '.')
            digits.push_back(c);
    }
    // At least one digit must stay, since the branches below take the first digit for granted.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    std::string_view expText = sci.substr(e + 1);
    // to_chars writes a plus sign before a positive exponent and from_chars does not accept one.
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    std::string out = value < 0 ? "-" : "";
    if (exponent < -5 || exponent >= 15) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent >= 0) {
        // The point goes after exponent + 1 digits. For 1234.5 the digits are 12345 and the
        // exponent 3, which gives "1234" and ".5"; for 1500 the digits are 15, and two zeros are
        // appended.
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        out += digits.substr(0, intDigits);
        if (digits.size() < intDigits)
            out.append(intDigits - digits.size(), '0');
        if (digits.size() > intDigits)
            out += "." + digits.substr(intDigits);
    } else {
        // For 0.00012 the digits are 12 and the exponent -4, so three zeros stand between the
        // point and the digits.
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return out;
}

IniFile::IniFile(std::filesystem::path path) : m_path(std::move(path))
{
    reload();
}

// Joining bytes and eol of all lines gives back the input exactly, which save() relies on to see
// that nothing changed. "a=1\r\nb=2" gives "a=1" with CR LF and "b=2" with an empty ending; a
// final line feed adds no empty line after it.
std::vector<IniFile::Line> IniFile::parse(std::string_view bytes)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto nl = bytes.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back({std::string(bytes.substr(start)), {}});
            break;
        }
        std::size_t end = nl;
        std::string eol = "\n";
        if (end > start && bytes[end - 1] == '\r') {
            --end;
            eol = "\r\n";
        }
        lines.push_back({std::string(bytes.substr(start, end - start)), std::move(eol)});
        start = nl + 1;
    }
    return lines;
}

void IniFile::reload()
{
    std::string error; // an unreadable file reads as an empty one; save() refuses to replace it
    const auto bytes = readBytes(m_path, error);
    m_lines = bytes ? parse(*bytes) : std::vector<Line> {};
    // Changes not yet saved are laid over the fresh lines in the order they were made, so a reload
    // does not lose them.
    for (const Change &c : m_pending)
        apply(c);
}

std::string IniFile::text() const
{
    std::string out;
    for (const Line &l : m_lines) {
        out += l.bytes;
        out += l.eol;
    }
    return out;
}

// The value of the first matching key in the first section of that name, still in Windows-1251.
// "key=" gives an empty string, while nothing is returned when the section or key is absent.
std::optional<std::string> IniFile::rawValue(std::string_view section, std::string_view key) const
{
    const std::string sec = utf8ToCp1251(section);
    const std::string k = utf8ToCp1251(key);
    bool inSection = false;
    for (const Line &l : m_lines) {
        const LineKind lk = classify(l.bytes);
        if (lk.kind == LineKind::Section) {
            if (inSection)
                return std::nullopt; // only the first section of a name counts
            inSection = sameName(lk.name, sec);
        } else if (inSection && lk.kind == LineKind::Key && sameName(lk.name, k)) {
            // A stray carriage return inside a line is no part of a value: it reads as the blank
            // a write would make of it, and blanks at the ends are not part of the value.
            std::string v = noLineBreaks(std::string(lk.value));
            const auto first = v.find_first_not_of(" \t");
            if (first == std::string::npos)
                return std::string();
            return v.substr(first, v.find_last_not_of(" \t") - first + 1);
        }
    }
    return std::nullopt;
}

// The default stands in for an absent key only; a key with an empty value reads as an empty
// string.
std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const
{
    const auto v = rawValue(section, key);
    return v ? cp1251ToUtf8(*v) : std::string(def);
}

// The whole value must be one decimal integer that fits an int; "12abc", "1.5", an empty value or
// 3000000000 give the default.
int IniFile::readInteger(std::string_view section, std::string_view key, int def) const
{
    const auto v = rawValue(section, key);
    if (!v)
        return def;
    std::string_view t = *v;
    // from_chars accepts a minus sign but no plus. The plus is left on "+-5", so that text is
    // refused and not read as -5.
    if (t.size() > 1 && t.front() == '+' && t[1] != '-')
        t.remove_prefix(1);
    long long n = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), n);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size())
        return def;
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(n);
}

// Any integer other than 0 is true. Text that is no integer, such as "yes", gives the default,
// which passes through readInteger() as 1 or 0.
bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(std::string_view section, std::string_view key, double def) const
{
    const auto v = rawValue(section, key);
    if (!v)
        return def;
    // One field that reads as a number; blanks inside make it no number.
    if (ParseWordLine(*v).size() != 1)
        return def;
    const arofdoubleM numbers = ParseDoubleLine(*v);
    return numbers.size() == 1 ? numbers.front() : def;
}

bool IniFile::sectionExists(std::string_view section) const
{
    const std::string sec = utf8ToCp1251(section);
    for (const Line &l : m_lines) {
        const LineKind lk = classify(l.bytes);
        if (lk.kind == LineKind::Section && sameName(lk.name, sec))
            return true;
    }
    return false;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const
{
    return rawValue(section, key).has_value();
}

std::vector<std::string> IniFile::sections() const
{
    NameList names;
    for (const Line &l : m_lines) {
        if (const LineKind lk = classify(l.bytes); lk.kind == LineKind::Section)
            names.add(lk.name);
    }
    return names.utf8();
}

std::vector<std::string> IniFile::keys(std::string_view section) const
{
    const std::string sec = utf8ToCp1251(section);
    NameList names;
    bool inSection = false;
    for (const Line &l : m_lines) {
        const LineKind lk = classify(l.bytes);
        if (lk.kind == LineKind::Section) {
            // Stops at the next header, so the keys listed come from the same section that
            // rawValue() searches.
            if (inSection)
                break;
            inSection = sameName(lk.name, sec);
        } else if (inSection && lk.kind == LineKind::Key) {
            names.add(lk.name);
        }
    }
    return names.utf8();
}

// The half-open range of lines from the header up to the next header or the end of the file; begin
// equals the line count when there is none. For the lines [A], x=1, [B], y=2 it gives {0, 2} for
// A, {2, 4} for B and {4, 4} for C. The name must already be in Windows-1251.
std::pair<std::size_t, std::size_t> IniFile::findSection(std::string_view section) const
{
    std::size_t begin = m_lines.size();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const LineKind lk = classify(m_lines[i].bytes);
        if (lk.kind != LineKind::Section)
            continue;
        if (begin < m_lines.size())
            return {begin, i};
        if (sameName(lk.name, section))
            begin = i;
    }
    return {begin, m_lines.size()};
}

// Carries out one change on m_lines. It must depend on nothing but the lines and the change, as
// reload() and save() run it again over newly read content.
void IniFile::apply(const Change &c)
{
    // The line ending of the file: the first line's, CR LF for a new file.
    const std::string eol = !m_lines.empty() && !m_lines.front().eol.empty() ? m_lines.front().eol
                                                                             : std::string("\r\n");

    if (c.op == Op::EraseSection) {
        // Erasing removes every section of the name, where a write or a key deletion touches the
        // first alone. Each round takes out at least a header, so the loop ends. Comments and
        // blank lines before the next header go too.
        for (auto r = findSection(c.section); r.first < m_lines.size(); r = findSection(c.section))
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(r.first),
                          m_lines.begin() + static_cast<std::ptrdiff_t>(r.second));
        return;
    }

    const auto [begin, end] = findSection(c.section);
    const bool found = begin < m_lines.size();
    std::size_t lastContent = begin; // the header, or the last non-blank line of the section
    if (found) {
        for (std::size_t i = begin + 1; i < end; ++i) {
            const LineKind lk = classify(m_lines[i].bytes);
            if (lk.kind == LineKind::Key && sameName(lk.name, c.key)) {
                if (c.op == Op::DeleteKey) {
                    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
                } else if (lk.value != c.value) {
                    m_lines[i].bytes = std::string(lk.name) + "=" + c.value;
                }
                return;
            }
            if (!trim(m_lines[i].bytes).empty())
                lastContent = i;
        }
    }
    // Deleting a key that is not there must end here, before the code below that adds the line.
    if (c.op == Op::DeleteKey)
        return;

    // The last line of a file may have no ending, and a line added after it would run into it:
    // "x=1" and "y=2" would become "x=1y=2".
    const auto terminateLast = [&](std::size_t i) {
        if (i < m_lines.size() && m_lines[i].eol.empty())
            m_lines[i].eol = eol;
    };
    Line keyLine {c.key + "=" + c.value, eol};
    if (found) {
        terminateLast(lastContent);
        // Going in after the last non-blank line keeps the blank lines that part this section from
        // the next below the new key. In [A], x=1, blank, [B], a new key of A lands between x=1
        // and the blank.
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(lastContent) + 1,
                       std::move(keyLine));
        return;
    }
    if (!m_lines.empty()) {
        terminateLast(m_lines.size() - 1);
        if (!trim(m_lines.back().bytes).empty())
            m_lines.push_back({{}, eol}); // a blank line between sections
    }
    m_lines.push_back({"[" + c.section + "]", eol});
    m_lines.push_back(std::move(keyLine));
}

void IniFile::remember(Change c)
{
    // Applied before it is queued, because queuing moves the strings out of c.
    apply(c);
    m_pending.push_back(std::move(c));
}

// A line break inside the value would start a new line in the file, which could then read as
// another key or section, so breaks become spaces.
void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    remember(
        {Op::Write, utf8ToCp1251(section), utf8ToCp1251(key), noLineBreaks(utf8ToCp1251(value))});
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

void IniFile::writeFloat(std::string_view section, std::string_view key, double value)
{
    writeString(section, key, FloatToGeneralText(value));
}

void IniFile::deleteKey(std::string_view section, std::string_view key)
{
    remember({Op::DeleteKey, utf8ToCp1251(section), utf8ToCp1251(key), {}});
}

void IniFile::eraseSection(std::string_view section)
{
    remember({Op::EraseSection, utf8ToCp1251(section), {}, {}});
}

Expected<void> IniFile::save()
{
    if (m_pending.empty())
        return {};
    std::string error;
    // The file is read again and not taken from memory, so edits another program made since the
    // last read survive unless a queued change touches the same entry.
    const auto bytes = readBytes(m_path, error);
    if (!error.empty()) // what cannot be read must not be replaced by our part of it
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Unable to write to %1: %2"),
                        {m_path.string(), error});
    m_lines = bytes ? parse(*bytes) : std::vector<Line> {};
    for (const Change &c : m_pending)
        apply(c);
    const std::string out = text();
    // No write when the content would be the same, and no empty file is created where there was
    // none.
    if (bytes ? out == *bytes : out.empty()) {
        m_pending.clear();
        return {};
    }
    // The settings hold the user's own service keys: a new file is the owner's alone.
    if (auto written = ReplaceFileContents(m_path, out, true, 0600); !written)
        return written;
    // Reached only after a successful replacement; the failing returns above keep the queue, so a
    // later save() tries the same changes again.
    m_pending.clear();
    return {};
}

} // namespace kestrane
