// The first sheet of an .xlsx workbook: a zip of XML parts read with minizip and a small pull
// reader of XML that knows just enough (elements, attributes, text, the five entities and
// character references, comments, CDATA, processing instructions) for the parts used here.

#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>
#include <memory>

#include "io/text_import.h"
#include "numerics/codepage.h"
#include "numerics/translatable.h"
#include "numerics/data_file.h"

namespace kestrane {

namespace {

// Caps: a workbook beyond them is refused rather than read without bound.
constexpr std::uint64_t kMaxFileBytes = 256u << 20;  // the workbook file
// Checked twice in Zip::part: against the size the zip header declares, and against the bytes
// actually inflated. It bounds one part, not the sum of the parts.
constexpr std::uint64_t kMaxPartBytes = 256u << 20; // one XML part, uncompressed
constexpr std::uint64_t kMaxEntries = 10000;        // entries of the zip
constexpr int kMaxRows = 1048576;                    // the format's own limits
constexpr int kMaxColumns = 16384;
// Counts cells with text. Cells that come out empty are dropped before counting, so a sheet full
// of formatted but empty cells does not reach this cap.
constexpr std::size_t kMaxCells = 20'000'000;
// stringItems gives the same false for this cap as for bad XML; its caller tells them apart by
// whether the list has reached this length.
constexpr std::size_t kMaxStrings = 10'000'000;

Error damaged(const std::string &file)
{
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "\"%1\" is not a readable .xlsx workbook."),
                 {file}, 0);
}

// A named constant because it serves twice: tooLarge() puts it into an error, and OpenDataFile
// takes it as the message for a file past its byte cap. Both cases then read the same to the user.
const char *const kWorkbookTooLarge =
    QT_TRANSLATE_NOOP("kestrane::Messages", "The workbook \"%1\" is too large to import.");

Error tooLarge(const std::string &file)
{
    return Error(kWorkbookTooLarge, {file}, 0);
}

// Zip::part returns nothing both for an entry it cannot deliver and for one past the cap; this
// flag marks the second case. One object is shared by the part reads of a workbook and is not
// reset, so it can be tested after several of them.
struct Failure {
    bool large = false;
};

// --- XML ---------------------------------------------------------------------------------------

struct XmlEvent {
    // Eof is the default, so an event returned before it was filled in ends the caller's loop.
    // XmlReader::fail() and the end of next() rely on this.
    enum Kind { Start, End, Text, Eof } kind = Eof;
    // A view into the document the reader was given, as are the attribute names below. The string
    // holding the XML must outlive the events; decoded text and attribute values are copies and do
    // not depend on it.
    std::string_view name; // local name, without a prefix
    bool empty = false;    // <a/>: an End follows at once
    std::string text;      // Text: decoded
    std::vector<std::pair<std::string_view, std::string>> attributes; // qualified names
};

std::string_view localName(std::string_view q)
{
    const std::size_t colon = q.find(':');
    return colon == std::string_view::npos ? q : q.substr(colon + 1);
}

// Text with its entities decoded; an unknown entity stays as written.
std::string decoded(std::string_view s)
{
    // One pass over the text, decoding each reference once: "&amp;lt;" becomes "&lt;" and is not
    // decoded again to "<".
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t semi = s.find(';', i);
        // A semicolon further than 12 characters away is taken as ordinary text and the ampersand
        // is kept. The longest plain form of a code point, "&#x10FFFF;", has its semicolon 9
        // characters on, so it fits.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += s[i];
            continue;
        }
        const std::string_view e = s.substr(i + 1, semi - i - 1);
        if (e == "amp") out += '&';
        else if (e == "lt") out += '<';
        else if (e == "gt") out += '>';
        else if (e == "quot") out += '"';
        else if (e == "apos") out += '\'';
        else if (e.size() > 1 && e[0] == '#') {
            unsigned long cp = 0;
            const bool hex = e[1] == 'x' || e[1] == 'X';
            // For "&#x41;" the reference is "#x41" and the digits are "41", read in base 16 as 65,
            // the letter A. For "&#65;" just the "#" is cut and base 10 is used.
            const std::string_view digits = e.substr(hex ? 2 : 1);
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), cp,
                                           hex ? 16 : 10);
            // The whole of the digits must be consumed. "&#12z;" or "&#x;" is no number and is
            // copied through unchanged, like an unknown entity.
            if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
                out += s.substr(i, semi - i + 1);
            } else if (cp < 0x110000) {
                // Unicode ends at 0x10FFFF. A well-formed number beyond it has no UTF-8 form and
                // adds nothing to the text.
                AppendUtf8(out, char32_t(cp));
            }
        } else {
            out += s.substr(i, semi - i + 1);
        }
        // Stops on the semicolon itself; the loop's own increment then steps past it.
        i = semi;
    }
    return out;
}

// Callers loop on next() until Eof and must then look at `bad`, since a broken document ends with
// the same event as a complete one. The reader does not match end tags to start tags; the
// consumers keep what nesting they need in flags of their own.
class XmlReader
{
public:
    explicit XmlReader(std::string_view doc) : m_s(doc) { }

    // The next event; a malformed document ends as Eof with `bad` set.
    XmlEvent next()
    {
        XmlEvent ev;
        // The second half of an empty element. "<v/>" gives Start and then, on the next call, End,
        // so consumers that act on the end of an element need no special case for it.
        if (m_pendingEnd) {
            m_pendingEnd = false;
            ev.kind = XmlEvent::End;
            ev.name = m_pendingName;
            return ev;
        }
        while (m_p < m_s.size()) {
            if (m_s[m_p] != '<') {
                const std::size_t lt = m_s.find('<', m_p);
                const std::size_t end = lt == std::string_view::npos ? m_s.size() : lt;
                // Text may arrive in several events, because a comment, a CDATA section or a
                // processing instruction splits it: "ab<!-- x -->cd" gives "ab" and "cd".
                // Consumers therefore append rather than assign.
                ev.kind = XmlEvent::Text;
                ev.text = decoded(m_s.substr(m_p, end - m_p));
                m_p = end;
                return ev;
            }
            // Comments and CDATA sections begin with "<!" too, so both must be tested before the
            // general "<!" case below, which would end at the first ">" and leave the rest to be
            // read as text.
            if (m_s.compare(m_p, 4, "<!--") == 0) {
                if (!skipPast("-->"))
                    break;
                continue;
            }
            if (m_s.compare(m_p, 9, "<![CDATA[") == 0) {
                const std::size_t end = m_s.find("]]>", m_p + 9);
                if (end == std::string_view::npos)
                    break;
                ev.kind = XmlEvent::Text;
                // Copied without decoding: inside CDATA an ampersand is an ordinary character, so
                // "&lt;" stays as it is.
                ev.text = std::string(m_s.substr(m_p + 9, end - m_p - 9));
                m_p = end + 3;
                return ev;
            }
            if (m_s.compare(m_p, 2, "<?") == 0) {
                if (!skipPast("?>"))
                    break;
                continue;
            }
            if (m_s.compare(m_p, 2, "<!") == 0) {
                if (!skipPast(">"))
                    break;
                continue;
            }
            return tag();
        }
        // A break above leaves the position on the construct that has no end, which is how an
        // unclosed CDATA section is recognised here. A document read to its end has no bytes left
        // and stays good. Moving to the end makes later calls return Eof as well.
        if (m_p < m_s.size())
            bad = true;
        m_p = m_s.size();
        return ev;
    }

    bool bad = false;

private:
    bool skipPast(std::string_view end)
    {
        const std::size_t e = m_s.find(end, m_p);
        if (e == std::string_view::npos) {
            bad = true;
            return false;
        }
        m_p = e + end.size();
        return true;
    }

    static bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Reads the tag at m_p, which must be on "<". It works on a local position and moves m_p once
    // the tag has been read whole; the failures go through fail() instead.
    XmlEvent tag()
    {
        XmlEvent ev;
        std::size_t p = m_p + 1;
        const bool closing = p < m_s.size() && m_s[p] == '/';
        if (closing)
            ++p;
        const std::size_t nameStart = p;
        // A slash ends the name too, so "<c/>" is named "c" and the slash is left for the "/>"
        // test below.
        while (p < m_s.size() && !space(m_s[p]) && m_s[p] != '>' && m_s[p] != '/')
            ++p;
        ev.name = localName(m_s.substr(nameStart, p - nameStart));
        ev.kind = closing ? XmlEvent::End : XmlEvent::Start;
        for (;;) {
            while (p < m_s.size() && space(m_s[p]))
                ++p;
            if (p >= m_s.size()) {
                return fail();
            }
            if (m_s[p] == '>') {
                ++p;
                break;
            }
            if (m_s[p] == '/' && p + 1 < m_s.size() && m_s[p + 1] == '>') {
                ev.empty = true;
                p += 2;
                break;
            }
            const std::size_t an = p;
            while (p < m_s.size() && !space(m_s[p]) && m_s[p] != '=' && m_s[p] != '>')
                ++p;
            const std::string_view attr = m_s.substr(an, p - an);
            while (p < m_s.size() && space(m_s[p]))
                ++p;
            // An attribute without a value is not XML, so the document is refused here instead of
            // guessing where the tag ends.
            if (p >= m_s.size() || m_s[p] != '=')
                return fail();
            ++p;
            while (p < m_s.size() && space(m_s[p]))
                ++p;
            if (p >= m_s.size() || (m_s[p] != '"' && m_s[p] != '\''))
                return fail();
            const char quote = m_s[p++];
            // The search is for the quote that opened the value. The other kind of quote, and a
            // ">", may stand inside it without ending the value or the tag.
            const std::size_t close = m_s.find(quote, p);
            if (close == std::string_view::npos)
                return fail();
            ev.attributes.emplace_back(attr, decoded(m_s.substr(p, close - p)));
            p = close + 1;
        }
        m_p = p;
        // Only a start tag is given a second event. A closing tag is already an End and must not
        // produce another.
        if (ev.empty && !closing) {
            m_pendingEnd = true;
            m_pendingName = ev.name;
        }
        return ev;
    }

    // Returns a default event, which is Eof, and jumps to the end so that reading cannot resume in
    // the middle of a broken tag. `bad` is then the one sign that the document was cut short.
    XmlEvent fail()
    {
        bad = true;
        m_p = m_s.size();
        return {};
    }

    std::string_view m_s;
    std::size_t m_p = 0;
    bool m_pendingEnd = false;
    std::string_view m_pendingName;
};

// The result points into the event. It is good until the loop fetches the next event into the same
// variable, so a value needed longer has to be copied, as sheetCells does with the cell type.
const std::string *attribute(const XmlEvent &ev, std::string_view qualified)
{
    for (const auto &[name, value] : ev.attributes)
        if (name == qualified)
            return &value;
    return nullptr;
}

// An attribute by its local name whatever its prefix (r:id, or another prefix of the same
// namespace).
const std::string *prefixedAttribute(const XmlEvent &ev, std::string_view local)
{
    // The colon is required, so an unprefixed attribute of the same name is passed over: in <sheet
    // id="7" r:id="rId1"> the result is "rId1".
    for (const auto &[name, value] : ev.attributes)
        if (name.find(':') != std::string_view::npos && localName(name) == local)
            return &value;
    return nullptr;
}

// --- zip ---------------------------------------------------------------------------------------

struct ZipCloser {
    void operator()(void *z) const { unzClose(z); }
};

// The zip reader's file functions over an open data file: it reads this file and no other, and
// never beyond the cap, whatever the file's size became after it was opened.
struct ZipSource {
    // Borrowed from the DataFile; close() below leaves it open, so the DataFile must outlive the
    // reading.
    int fd = -1;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    bool failed = false;

    // The opaque pointer is this ZipSource, and it is handed back as the stream. The path minizip
    // passes is ignored, so no other file can be opened through these functions.
    static voidpf open(voidpf opaque, const void *, int) { return opaque; }
    static uLong read(voidpf, voidpf stream, void *buffer, uLong size)
    {
        auto &s = *static_cast<ZipSource *>(stream);
        // Returning 0 at the end also protects the subtraction below: past this test the position
        // is less than the size, so the unsigned difference cannot wrap.
        if (s.position >= std::min<std::uint64_t>(s.size, kMaxFileBytes))
            return 0;
        const std::uint64_t n = std::min<std::uint64_t>(size, s.size - s.position);
        for (;;) {
            // pread takes the position kept here and leaves the descriptor's own offset alone. A
            // signal that interrupts it is no error, so the read is repeated.
            const ssize_t got = ::pread(s.fd, buffer, std::size_t(n), off_t(s.position));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                // A failed read returns 0, just like the end of the file. This flag is what lets
                // error() report the difference to minizip, and it stays set.
                s.failed = true;
                return 0;
            }
            s.position += std::uint64_t(got);
            return uLong(got);
        }
    }
    static uLong write(voidpf, voidpf, const void *, uLong) { return 0; }
    static ZPOS64_T tell(voidpf, voidpf stream) { return static_cast<ZipSource *>(stream)->position; }
    static long seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
    {
        auto &s = *static_cast<ZipSource *>(stream);
        const std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0
            : origin == ZLIB_FILEFUNC_SEEK_CUR                      ? s.position
                                                                    : s.size;
        // No range check is needed: a position past the end is accepted, and the next read there
        // returns 0 bytes.
        s.position = base + offset;
        return 0;
    }
    static int close(voidpf, voidpf) { return 0; }
    static int error(voidpf, voidpf stream) { return static_cast<ZipSource *>(stream)->failed; }
};

// minizip holds the address of m_source from the constructor on, so a Zip has to stay where it was
// built; a moved one would leave that pointer aimed at the old object. open() must be true before
// part() or entries() is called.
class Zip
{
public:
    explicit Zip(const DataFile &file) : m_source {file.descriptor(), file.size()}
    {
        zlib_filefunc64_def functions {};
        functions.zopen64_file = &ZipSource::open;
        functions.zread_file = &ZipSource::read;
        functions.zwrite_file = &ZipSource::write;
        functions.ztell64_file = &ZipSource::tell;
        functions.zseek64_file = &ZipSource::seek;
        functions.zclose_file = &ZipSource::close;
        functions.zerror_file = &ZipSource::error;
        functions.opaque = &m_source;
        m_z.reset(unzOpen2_64("", &functions));
    }
    bool open() const { return m_z != nullptr; }

    // The entry's bytes; nothing when it is not there; a failure when it cannot be read or
    // passes the cap.
    std::optional<std::string> part(std::string name, Failure &failure)
    {
        // Entries in a zip are named without a leading slash, while package paths may carry one.
        // The name is taken by value so that it can be cut here.
        if (!name.empty() && name.front() == '/')
            name.erase(0, 1);
        // Zero leaves the comparison of case to minizip's default for the platform, which on Unix
        // is case-sensitive.
        if (unzLocateFile(m_z.get(), name.c_str(), 0) != UNZ_OK)
            return std::nullopt;
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(m_z.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return std::nullopt;
        // Tested before the reserve below, which would otherwise ask for as much memory as the
        // header claims.
        if (info.uncompressed_size > kMaxPartBytes) {
            failure.large = true;
            return std::nullopt;
        }
        if (unzOpenCurrentFile(m_z.get()) != UNZ_OK)
            return std::nullopt;
        std::string out;
        out.reserve(std::size_t(info.uncompressed_size));
        char buffer[65536];
        for (;;) {
            const int n = unzReadCurrentFile(m_z.get(), buffer, sizeof buffer);
            if (n < 0) {
                unzCloseCurrentFile(m_z.get());
                return std::nullopt;
            }
            if (n == 0)
                break;
            // The size in the header is not trusted.
            if (out.size() + std::size_t(n) > kMaxPartBytes) {
                unzCloseCurrentFile(m_z.get());
                failure.large = true;
                return std::nullopt;
            }
            // The caps above hold the string at or below kMaxPartBytes even when the declared size
            // was smaller than what inflates.
            out.append(buffer, std::size_t(n));
        }
        // A bad checksum shows here.
        if (unzCloseCurrentFile(m_z.get()) != UNZ_OK)
            return std::nullopt;
        return out;
    }

    std::uint64_t entries()
    {
        unz_global_info64 g {};
        return unzGetGlobalInfo64(m_z.get(), &g) == UNZ_OK ? g.number_entry : 0;
    }

private:
    // Declared before m_z and so destroyed after it: unzClose still calls the file functions with
    // this object.
    ZipSource m_source;
    std::unique_ptr<void, ZipCloser> m_z;
};

// --- workbook parts ----------------------------------------------------------------------------

// A path of the package from a relationship's target, relative to the part's folder.
std::string resolved(std::string_view folder, std::string_view target)
{
    // A leading slash means the target counts from the package root, so the folder is left out.
    // Otherwise folder "xl" with target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml",
    // and "../a.xml" gives "a.xml".
    if (!target.empty() && target.front() == '/')
        return std::string(target.substr(1));
    std::vector<std::string> parts;
    auto push = [&parts](std::string_view path) {
        std::size_t s = 0;
        // The bound is inclusive so that the last piece is handled as well; the step after it
        // takes s one past the size and ends the loop. An empty path yields one empty piece, which
        // is skipped.
        while (s <= path.size()) {
            std::size_t e = path.find('/', s);
            if (e == std::string_view::npos)
                e = path.size();
            const std::string_view piece = path.substr(s, e - s);
            if (piece == "..") {
                // With nothing left to remove, ".." is ignored, so the path cannot climb above the
                // package root.
                if (!parts.empty())
                    parts.pop_back();
            } else if (!piece.empty() && piece != ".") {
                parts.emplace_back(piece);
            }
            s = e + 1;
        }
    };
    push(folder);
    push(target);
    std::string out;
    for (const std::string &p : parts) {
        if (!out.empty())
            out += '/';
        out += p;
    }
    return out;
}

// The relationships of a part: id → target.
std::map<std::string, std::string> relationships(std::string_view xml)
{
    std::map<std::string, std::string> out;
    XmlReader r(xml);
    for (XmlEvent ev = r.next(); ev.kind != XmlEvent::Eof; ev = r.next()) {
        if (ev.kind != XmlEvent::Start || ev.name != "Relationship")
            continue;
        const std::string *id = attribute(ev, "Id");
        const std::string *target = attribute(ev, "Target");
        // Entries without an id or a target are skipped. emplace keeps the first target when an id
        // occurs twice.
        if (id && target)
            out.emplace(*id, *target);
    }
    return out;
}

// The first sheet's relationship id and the package's main part folder.
std::optional<std::string> firstSheetId(std::string_view workbook)
{
    XmlReader r(workbook);
    // Takes the first <sheet> in document order that has a prefixed id. The id names a
    // relationship, not a file; the caller looks it up in the workbook's own relationships.
    for (XmlEvent ev = r.next(); ev.kind != XmlEvent::Eof; ev = r.next())
        if (ev.kind == XmlEvent::Start && ev.name == "sheet")
            if (const std::string *id = prefixedAttribute(ev, "id"))
                return *id;
    return std::nullopt;
}

// The texts of a string item (<si> or <is>): the <t> elements, phonetic runs left out.
bool stringItems(std::string_view xml, std::vector<std::string> &out)
{
    // Formatted text is split into runs, each with its own <t>, and the pieces are joined:
    // <si><r><t>ab</t></r><r><t>cd</t></r></si> gives "abcd". Text outside a <t>, such as line
    // breaks between elements, is ignored.
    XmlReader r(xml);
    std::string current;
    bool inItem = false, inT = false;
    int phonetic = 0;
    for (XmlEvent ev = r.next(); ev.kind != XmlEvent::Eof; ev = r.next()) {
        if (ev.kind == XmlEvent::Start) {
            if (ev.name == "si") {
                inItem = true;
                current.clear();
            } else if (ev.name == "rPh") {
                ++phonetic;
            } else if (ev.name == "t" && inItem && phonetic == 0) {
                inT = true;
            }
        } else if (ev.kind == XmlEvent::End) {
            if (ev.name == "si" && inItem) {
                if (out.size() >= kMaxStrings)
                    return false;
                // An item without text is stored too. Cells refer to items by position, so leaving
                // one out would shift the texts of the cells that point past it.
                out.push_back(current);
                inItem = false;
            } else if (ev.name == "rPh") {
                // Held at zero so that a stray end tag, which the reader does not reject, cannot
                // make the count negative and hide the texts that follow.
                phonetic = std::max(0, phonetic - 1);
            } else if (ev.name == "t") {
                inT = false;
            }
        } else if (ev.kind == XmlEvent::Text && inT) {
            current += ev.text;
        }
    }
    return !r.bad;
}

// The column and row (0-based) of a reference such as "AB12"; false when it is none.
bool cellReference(std::string_view ref, int &column, int &row)
{
    std::size_t i = 0;
    long c = 0;
    // Letters count in base 26 from A = 1, so "AB12" gives 1 * 26 + 2 = 28, column 27, and row 11.
    // The last column, "XFD", gives 16384 and passes. The bound in the condition stops a long run
    // of letters before the number can overflow.
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c <= kMaxColumns) {
        c = c * 26 + (ref[i] - 'A' + 1);
        ++i;
    }
    if (i == 0 || c > kMaxColumns)
        return false;
    long r = 0;
    const auto res = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
    // The digits must reach the end of the reference. from_chars accepts a minus sign, so "A-5" is
    // refused by the lower bound, as is row 0. The outputs are written after the tests and keep
    // their old values on failure.
    if (res.ec != std::errc() || res.ptr != ref.data() + ref.size() || r < 1 || r > kMaxRows)
        return false;
    column = int(c - 1);
    row = int(r - 1);
    return true;
}

enum class SheetResult { Ok, Damaged, TooLarge };

// Start tags set flags, text is gathered under them, and the cell is converted at its end tag,
// when type and value are both known. `rows` may be partly filled when the result is not Ok, and
// the caller then drops it.
SheetResult sheetCells(std::string_view xml, const std::vector<std::string> &shared,
                       std::vector<std::vector<std::string>> &rows)
{
    XmlReader r(xml);
    // Starting at -1 makes the first row without a number row 1, and marks that no row has been
    // opened yet.
    int rowIndex = -1, nextColumn = 0;
    std::size_t cells = 0;
    // The cell being read.
    bool inCell = false, inValue = false, inInline = false, inT = false;
    std::string type, value, inlineText;
    int column = 0;
    // Needs rowIndex and column to be valid, which the checks at the start tags ensure. An empty
    // text creates neither row nor cell; the gaps are filled by the resize when a later cell lies
    // beyond them. A repeated reference overwrites the earlier text and counts again.
    const auto place = [&](std::string text) -> SheetResult {
        if (text.empty())
            return SheetResult::Ok;
        if (++cells > kMaxCells)
            return SheetResult::TooLarge;
        if (rows.size() <= std::size_t(rowIndex))
            rows.resize(std::size_t(rowIndex) + 1);
        std::vector<std::string> &row = rows[std::size_t(rowIndex)];
        if (row.size() <= std::size_t(column))
            row.resize(std::size_t(column) + 1);
        row[std::size_t(column)] = std::move(text);
        return SheetResult::Ok;
    };
    for (XmlEvent ev = r.next(); ev.kind != XmlEvent::Eof; ev = r.next()) {
        if (ev.kind == XmlEvent::Start) {
            if (ev.name == "row") {
                // The number a row takes when it has no "r" attribute, counted from 1: after
                // rowIndex 4, which is row 5, it is 6.
                int n = rowIndex + 2;
                if (const std::string *rr = attribute(ev, "r")) {
                    const auto res = std::from_chars(rr->data(), rr->data() + rr->size(), n);
                    if (res.ec != std::errc() || n < 1)
                        return SheetResult::Damaged;
                }
                // Rows must ascend. A repeated or earlier number is refused, so one row's cells
                // cannot be mixed into another's. Skipped numbers are fine and become empty rows
                // once a later cell is placed.
                if (n > kMaxRows || n - 1 <= rowIndex)
                    return SheetResult::Damaged;
                rowIndex = n - 1;
                nextColumn = 0;
            } else if (ev.name == "c") {
                // A cell outside a row would leave rowIndex at -1, which place() would turn into a
                // huge index.
                if (rowIndex < 0)
                    return SheetResult::Damaged;
                // Without a reference the cell follows the one before it. With one, the reference
                // sets the column and its row part must agree with the open row: "B3" is accepted
                // in row 3 alone.
                column = nextColumn;
                if (const std::string *ref = attribute(ev, "r")) {
                    int refRow = 0;
                    if (!cellReference(*ref, column, refRow) || refRow != rowIndex)
                        return SheetResult::Damaged;
                }
                // Matters for cells without a reference: after one in "XFD" the next column would
                // be 16384, one past the last.
                if (column >= kMaxColumns)
                    return SheetResult::Damaged;
                nextColumn = column + 1;
                const std::string *t = attribute(ev, "t");
                type = t ? *t : std::string("n");
                // Cleared at the start so that a cell with no value of its own does not inherit
                // the text of the previous one.
                value.clear();
                inlineText.clear();
                inCell = true;
            } else if (inCell && ev.name == "v") {
                inValue = true;
            } else if (inCell && ev.name == "is") {
                inInline = true;
            } else if (inInline && ev.name == "t") {
                inT = true;
            }
        } else if (ev.kind == XmlEvent::End) {
            if (ev.name == "v") {
                inValue = false;
            } else if (ev.name == "t") {
                inT = false;
            } else if (ev.name == "is") {
                inInline = false;
            } else if (ev.name == "c" && inCell) {
                inCell = false;
                std::string text;
                if (type == "s") {
                    std::size_t k = 0;
                    const auto res = std::from_chars(value.data(), value.data() + value.size(), k);
                    // A missing number fails as well, since from_chars finds no digits. With no
                    // shared strings loaded the list is empty and no index is in range.
                    if (res.ec != std::errc() || k >= shared.size())
                        return SheetResult::Damaged;
                    text = shared[k];
                } else if (type == "inlineStr") {
                    text = inlineText;
                } else if (type == "b") {
                    text = value == "1" ? "TRUE" : "FALSE";
                } else {
                    // Numbers, formula strings and error values as the file stores them.
                    text = value;
                }
                if (const SheetResult res = place(std::move(text)); res != SheetResult::Ok)
                    return res;
            }
        } else if (ev.kind == XmlEvent::Text) {
            if (inValue)
                value += ev.text;
            else if (inT)
                inlineText += ev.text;
        }
    }
    // Checked after the loop, because malformed XML ends it like a normal end; cells read up to
    // that point do not make the sheet good.
    return r.bad ? SheetResult::Damaged : SheetResult::Ok;
}

// Cells written empty at a row's end are not part of the table.
void tidy(std::vector<std::vector<std::string>> &rows)
{
    // Empty cells before the last text of a row stay, for they hold the later ones in their
    // columns.
    for (auto &row : rows)
        while (!row.empty() && row.back().empty())
            row.pop_back();
}

} // namespace

Expected<std::vector<std::vector<std::string>>> ReadXlsxFirstSheet(const std::string &file)
{
    // Declared before the Zip below, so the descriptor that the Zip reads from is released after
    // it.
    const Expected<DataFile> data = OpenDataFile(file, kMaxFileBytes, kWorkbookTooLarge);
    if (!data)
        return fail(data.error());
    Zip zip(*data);
    if (!zip.open())
        return fail(damaged(file));
    // Checked before a part is looked up, since a lookup may walk through the entries one after
    // another.
    if (zip.entries() > kMaxEntries)
        return fail(tooLarge(file));
    Failure failure;
    const auto need = [&](const std::string &name) -> std::optional<std::string> {
        return zip.part(name, failure);
    };
    // The main part through the package's relationships, "xl/workbook.xml" when they are absent.
    std::string workbookPath = "xl/workbook.xml";
    if (const auto root = need("_rels/.rels")) {
        XmlReader r(*root);
        for (XmlEvent ev = r.next(); ev.kind != XmlEvent::Eof; ev = r.next()) {
            if (ev.kind != XmlEvent::Start || ev.name != "Relationship")
                continue;
            const std::string *type = attribute(ev, "Type");
            const std::string *target = attribute(ev, "Target");
            // Just the end of the type is compared, because the strict and transitional forms of
            // the format put different namespaces in front of it.
            if (type && target && type->ends_with("/officeDocument")) {
                workbookPath = resolved("", *target);
                break;
            }
        }
    }
    // An oversized relationships part also comes back as nothing. Without this test it would pass
    // for an absent one and the default path would be used.
    if (failure.large)
        return fail(tooLarge(file));
    const std::optional<std::string> workbook = need(workbookPath);
    if (!workbook)
        return fail(failure.large ? tooLarge(file) : damaged(file));
    // "xl/workbook.xml" gives the folder "xl" and the relationships path
    // "xl/_rels/workbook.xml.rels". A main part at the root has no slash, an empty folder and
    // "_rels/" in front of its name.
    const std::size_t slash = workbookPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : workbookPath.substr(0, slash);
    const std::string relsPath = (folder.empty() ? std::string() : folder + "/") + "_rels/"
        + workbookPath.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
    const std::optional<std::string> rels = need(relsPath);
    const std::optional<std::string> id = firstSheetId(*workbook);
    if (!rels || !id)
        return fail(failure.large ? tooLarge(file) : damaged(file));
    // Used when the relationships name no shared strings. With an empty folder the path starts
    // with a slash, which Zip::part removes.
    std::string sharedPath = folder + "/sharedStrings.xml";
    const std::map<std::string, std::string> targets = relationships(*rels);
    const auto sheetTarget = targets.find(*id);
    if (sheetTarget == targets.end())
        return fail(damaged(file));
    {
        // A second walk over the same part, since relationships() keeps ids and targets but not
        // the types needed here. There is no break, so the last matching entry counts.
        XmlReader r(*rels);
        for (XmlEvent ev = r.next(); ev.kind != XmlEvent::Eof; ev = r.next()) {
            if (ev.kind != XmlEvent::Start || ev.name != "Relationship")
                continue;
            const std::string *type = attribute(ev, "Type");
            const std::string *target = attribute(ev, "Target");
            if (type && target && type->ends_with("/sharedStrings"))
                sharedPath = resolved(folder, *target);
        }
    }
    std::vector<std::string> shared;
    // A workbook may do without this part, for instance when it holds numbers alone. If a cell
    // does refer to a shared string, sheetCells finds its index out of range and reports damage.
    if (const auto strings = need(sharedPath)) {
        if (!stringItems(*strings, shared))
            return fail(shared.size() >= kMaxStrings ? tooLarge(file) : damaged(file));
    } else if (failure.large) {
        return fail(tooLarge(file));
    }
    const std::optional<std::string> sheet = need(resolved(folder, sheetTarget->second));
    if (!sheet)
        return fail(failure.large ? tooLarge(file) : damaged(file));
    std::vector<std::vector<std::string>> rows;
    switch (sheetCells(*sheet, shared, rows)) {
    case SheetResult::Ok:
        break;
    case SheetResult::TooLarge:
        return fail(tooLarge(file));
    case SheetResult::Damaged:
        return fail(damaged(file));
    }
    tidy(rows);
    return rows;
}

Expected<ImportTable> LoadSpreadsheetTable(const std::string &file)
{
    // The content decides where it is known: a workbook saved under the other extension reads.
    char head[8] = {};
    {
        // Not a pipe or a device: the read below would wait, or the reader never end.
        const Expected<DataFile> data = OpenDataFile(file, kMaxFileBytes, kWorkbookTooLarge);
        // The open file lives in this inner scope and is released before the chosen reader opens
        // the file again by name.
        if (!data)
            return fail(data.error());
        // Bytes that cannot be read stay zero from the initialisation, so a short or unreadable
        // file matches neither signature and the extension decides.
        while (::pread(data->descriptor(), head, sizeof head, 0) < 0 && errno == EINTR) { }
    }
    const std::string_view magic(head, sizeof head);
    bool binary = magic == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The extension counts when neither signature is found. A file named ".xls" that starts with
    // "PK" goes to the .xlsx reader, and one with the binary signature goes to the .xls reader
    // whatever its name.
    if (!binary && !magic.starts_with("PK")) {
        const std::size_t dot = file.rfind('.');
        std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which the bytes of a UTF-8 name can be as plain char.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        binary = ext == ".xls";
    }
    auto rows = binary ? ReadXlsFirstSheet(file) : ReadXlsxFirstSheet(file);
    if (!rows)
        return fail(rows.error());
    return TableOfCells(std::move(*rows));
}

} // namespace kestrane
