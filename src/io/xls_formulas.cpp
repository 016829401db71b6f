#include "xls_formulas.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "numerics/codepage.h"

namespace kestrane {

namespace {

std::uint16_t u16(std::string_view s, std::size_t at)
{
    return std::uint16_t(static_cast<unsigned char>(s[at])
                         | (static_cast<unsigned char>(s[at + 1]) << 8));
}

std::uint32_t u32(std::string_view s, std::size_t at)
{
    return std::uint32_t(u16(s, at)) | (std::uint32_t(u16(s, at + 2)) << 16);
}

// --- the compound file ----------------------------------------------------------------------
//
// A header of 512 bytes, then sectors of 512 (or 4096) bytes chained by the allocation table
// (FAT), whose own sectors the header and the DIFAT sectors list. Streams below the cutoff
// (4096 bytes) live in 64-byte mini sectors inside the root entry's stream, chained by the mini
// FAT. Every chain is bounded by the number of sectors, so a loop in a damaged table ends.

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;

class CompoundFile
{
public:
    explicit CompoundFile(std::string_view bytes) : m_b(bytes) { }

    bool open()
    {
        if (m_b.size() < 512 || m_b.substr(0, 8) != std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
            return false;
        const unsigned shift = u16(m_b, 0x1E), miniShift = u16(m_b, 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return false;
        m_sector = std::size_t(1) << shift;
        m_mini = std::size_t(1) << miniShift;
        m_sectors = (m_b.size() - std::min(m_b.size(), m_sector) + m_sector - 1) / m_sector;
        m_cutoff = u32(m_b, 0x38);
        // The FAT's sectors: 109 in the header, the rest in the DIFAT chain.
        const std::uint32_t fatCount = u32(m_b, 0x2C);
        if (fatCount > m_sectors)
            return false;
        for (std::size_t k = 0; k < 109 && m_fat.size() < fatCount; ++k)
            m_fat.push_back(u32(m_b, 0x4C + 4 * k));
        std::uint32_t difat = u32(m_b, 0x44);
        const std::size_t perDifat = m_sector / 4 - 1;
        for (std::size_t hops = 0; m_fat.size() < fatCount; ++hops) {
            const std::string_view s = sector(difat);
            if (hops > m_sectors || s.size() < m_sector)
                return false;
            for (std::size_t k = 0; k < perDifat && m_fat.size() < fatCount; ++k)
                m_fat.push_back(u32(s, 4 * k));
            difat = u32(s, 4 * perDifat);
        }
        for (std::uint32_t f : m_fat)
            if (sector(f).size() < m_sector)
                return false;
        m_directory = chain(u32(m_b, 0x30), m_sectors * m_sector);
        if (!m_directory || m_directory->size() < 128)
            return false;
        m_miniFat = chain(u32(m_b, 0x3C), m_sectors * m_sector);
        return true;
    }

    // A stream of the root storage by name (ASCII, any letter case).
    std::optional<std::string> stream(std::string_view name) const
    {
        const std::string_view dir = *m_directory;
        const std::size_t entries = dir.size() / 128;
        // The root's children form a tree through their left and right siblings.
        std::vector<std::uint32_t> todo {u32(dir, 0x4C)};
        std::vector<bool> seen(entries, false);
        while (!todo.empty()) {
            const std::uint32_t id = todo.back();
            todo.pop_back();
            if (id >= entries || seen[id])
                continue;
            seen[id] = true;
            const std::string_view e = dir.substr(std::size_t(id) * 128, 128);
            todo.push_back(u32(e, 0x44));
            todo.push_back(u32(e, 0x48));
            if (e[0x42] == 2 && entryName(e, name))
                return contents(e, u32(dir, 0x74));
        }
        return std::nullopt;
    }

private:
    static bool entryName(std::string_view e, std::string_view name)
    {
        const std::size_t length = u16(e, 0x40);
        if (length != 2 * (name.size() + 1))
            return false;
        for (std::size_t k = 0; k < name.size(); ++k) {
            const std::uint16_t c = u16(e, 2 * k);
            if (c > 0x7F || std::tolower(int(c)) != std::tolower(static_cast<unsigned char>(name[k])))
                return false;
        }
        return true;
    }

    std::string_view sector(std::uint32_t n) const
    {
        if (n >= m_sectors)
            return {};
        const std::size_t at = (std::size_t(n) + 1) * m_sector;
        return m_b.substr(at, std::min(m_sector, m_b.size() - at));
    }

    std::uint32_t next(std::uint32_t n) const
    {
        const std::size_t perSector = m_sector / 4;
        const std::size_t k = n / perSector;
        if (k >= m_fat.size())
            return kNoStream;
        return u32(sector(m_fat[k]), 4 * (n % perSector));
    }

    // The bytes of a chain of sectors, at most `limit`; nothing for a chain that leaves the file
    // or loops.
    std::optional<std::string> chain(std::uint32_t first, std::size_t limit) const
    {
        std::string out;
        std::size_t hops = 0;
        for (std::uint32_t s = first; s != kEndOfChain && out.size() < limit; s = next(s)) {
            const std::string_view bytes = sector(s);
            if (bytes.empty() || ++hops > m_sectors)
                return std::nullopt;
            out.append(bytes);
        }
        return out;
    }

    std::optional<std::string> miniChain(std::uint32_t first, std::size_t size,
                                         std::uint32_t rootStart) const
    {
        if (!m_miniFat)
            return std::nullopt;
        const std::optional<std::string> container = chain(rootStart, m_sectors * m_sector);
        if (!container)
            return std::nullopt;
        const std::size_t miniSectors = container->size() / m_mini;
        const std::size_t entries = m_miniFat->size() / 4;
        std::string out;
        std::size_t hops = 0;
        for (std::uint32_t s = first; s != kEndOfChain && out.size() < size;) {
            if (s >= miniSectors || s >= entries || ++hops > miniSectors)
                return std::nullopt;
            out.append(*container, std::size_t(s) * m_mini, m_mini);
            s = u32(*m_miniFat, 4 * std::size_t(s));
        }
        if (out.size() < size)
            return std::nullopt;
        out.resize(size);
        return out;
    }

    std::optional<std::string> contents(std::string_view e, std::uint32_t rootStart) const
    {
        // Version 3 files keep the high half of the size undefined.
        const std::size_t size = u32(e, 0x78);
        const std::uint32_t first = u32(e, 0x74);
        if (size > m_b.size())
            return std::nullopt;
        if (size < m_cutoff)
            return miniChain(first, size, rootStart);
        std::optional<std::string> out = chain(first, size);
        if (!out || out->size() < size)
            return std::nullopt;
        out->resize(size);
        return out;
    }

    std::string_view m_b;
    std::size_t m_sector = 512, m_mini = 64, m_sectors = 0;
    std::uint32_t m_cutoff = 4096;
    std::vector<std::uint32_t> m_fat;
    std::optional<std::string> m_directory, m_miniFat;
};

// --- the BIFF records -----------------------------------------------------------------------

enum : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kArray = 0x0221,
    kTable = 0x0236,
    kString = 0x0207,
    kSharedFormula = 0x04BC,
    kBof = 0x0809,
};

struct Record {
    std::uint16_t id = 0;
    std::string_view body;
};

class Records
{
public:
    Records(std::string_view stream, std::size_t at) : m_s(stream), m_at(at) { }

    // The next record; nothing at the stream's end or at a record cut short.
    std::optional<Record> next()
    {
        if (m_at + 4 > m_s.size())
            return std::nullopt;
        const std::uint16_t id = u16(m_s, m_at), length = u16(m_s, m_at + 2);
        if (m_at + 4 + length > m_s.size())
            return std::nullopt;
        const Record r {id, m_s.substr(m_at + 4, length)};
        m_at += 4 + std::size_t(length);
        return r;
    }
    // The next record without moving on.
    std::optional<Record> peek() const
    {
        Records copy = *this;
        return copy.next();
    }

private:
    std::string_view m_s;
    std::size_t m_at;
};

// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8Of(const std::vector<std::uint16_t> &units)
{
    std::string out;
    for (std::size_t k = 0; k < units.size(); ++k) {
        const std::uint32_t c = units[k];
        if (c >= 0xD800 && c < 0xDC00 && k + 1 < units.size() && units[k + 1] >= 0xDC00
            && units[k + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (units[k + 1] - 0xDC00));
            ++k;
        } else if (c >= 0xD800 && c < 0xE000) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

// BIFF8 characters: one byte each (the low byte of UTF-16) or two, by the flag byte before them.
// Takes up to `count` characters from `body` at `at`; moves `at` past them.
void takeChars(std::string_view body, std::size_t &at, bool wide, std::size_t &count,
               std::vector<std::uint16_t> &units)
{
    const std::size_t width = wide ? 2 : 1;
    const std::size_t fit = std::min(count, (body.size() - std::min(at, body.size())) / width);
    for (std::size_t k = 0; k < fit; ++k)
        units.push_back(wide ? u16(body, at + 2 * k)
                             : static_cast<unsigned char>(body[at + k]));
    at += fit * width;
    count -= fit;
}

// 8-bit text of BIFF5 in the workbook's code page: ASCII, or Windows-1251 when the workbook says
// so; nothing for other code pages.
std::optional<std::string> byteText(std::string_view bytes, unsigned codePage)
{
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return std::string(bytes);
    if (codePage == 1251)
        return cp1251ToUtf8(bytes);
    return std::nullopt;
}

// A text at the start of `body`: its character count (`countBytes` bytes), then in BIFF8 a flag
// byte and characters of one or two bytes, continued in CONTINUE records from `records` when a
// long text does not fit; in BIFF5 bytes in the code page.
std::optional<std::string> biffText(std::string_view body, std::size_t countBytes, bool biff8,
                                    unsigned codePage, Records *records)
{
    if (body.size() < countBytes + (biff8 ? 1 : 0))
        return std::nullopt;
    std::size_t count = countBytes == 1 ? static_cast<unsigned char>(body[0]) : u16(body, 0);
    if (!biff8) {
        if (body.size() < countBytes + count)
            return std::nullopt;
        return byteText(body.substr(countBytes, count), codePage);
    }
    std::vector<std::uint16_t> units;
    std::size_t at = countBytes + 1;
    takeChars(body, at, body[countBytes] & 1, count, units);
    while (count > 0) {
        const std::optional<Record> more = records ? records->peek() : std::nullopt;
        if (!more || more->id != kContinue || more->body.empty())
            return std::nullopt;
        records->next();
        at = 1;
        const std::size_t before = count;
        takeChars(more->body, at, more->body[0] & 1, count, units);
        if (count == before)
            return std::nullopt;
    }
    return utf8Of(units);
}

const char *errorText(unsigned char code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return nullptr;
    }
}

// The result of one FORMULA record, the STRING record of a text result taken from `records`.
XlsFormulaCell formulaCell(const Record &formula, Records &records, bool biff8, unsigned codePage)
{
    const std::string_view b = formula.body;
    XlsFormulaCell cell;
    cell.row = u16(b, 0);
    cell.column = u16(b, 2);
    const bool special = static_cast<unsigned char>(b[12]) == 0xFF
        && static_cast<unsigned char>(b[13]) == 0xFF;
    if (!special) {
        double v = 0.0;
        std::memcpy(&v, b.data() + 6, sizeof v); // little-endian, as the machine
        if (std::isfinite(v)) {
            cell.kind = XlsFormulaCell::Number;
            cell.number = v;
        }
        return cell;
    }
    switch (static_cast<unsigned char>(b[6])) {
    case 0: {
        // The text follows in a STRING record, after the shared or array formula's own record.
        std::optional<Record> r = records.peek();
        while (r && (r->id == kSharedFormula || r->id == kArray || r->id == kTable
                     || r->id == kContinue)) {
            records.next();
            r = records.peek();
        }
        if (!r || r->id != kString)
            return cell;
        records.next();
        if (std::optional<std::string> text = biffText(r->body, 2, biff8, codePage, &records)) {
            cell.kind = XlsFormulaCell::Text;
            cell.text = std::move(*text);
        }
        return cell;
    }
    case 1:
        // As the .xlsx reader gives a boolean.
        if (static_cast<unsigned char>(b[8]) <= 1) {
            cell.kind = XlsFormulaCell::Text;
            cell.text = b[8] ? "TRUE" : "FALSE";
        }
        return cell;
    case 2:
        if (const char *text = errorText(static_cast<unsigned char>(b[8]))) {
            cell.kind = XlsFormulaCell::Text;
            cell.text = text;
        }
        return cell;
    case 3:
        cell.kind = XlsFormulaCell::Text; // an empty text
        return cell;
    default:
        return cell;
    }
}

// The sheet's name in a BOUNDSHEET record; nothing when it cannot be read.
std::optional<std::string> sheetName(std::string_view body, bool biff8, unsigned codePage)
{
    if (body.size() < 6)
        return std::nullopt;
    return biffText(body.substr(6), 1, biff8, codePage, nullptr);
}

} // namespace

std::optional<std::vector<XlsFormulaCell>> XlsFormulaResults(std::string_view file,
                                                             std::string_view wanted)
{
    CompoundFile cf(file);
    if (!cf.open())
        return std::nullopt;
    std::optional<std::string> stream = cf.stream("Workbook");
    if (!stream)
        stream = cf.stream("Book");
    if (!stream)
        return std::nullopt;

    // The workbook globals: the version, the code page and the sheets.
    Records globals(*stream, 0);
    const std::optional<Record> bof = globals.next();
    if (!bof || bof->id != kBof || bof->body.size() < 4)
        return std::nullopt;
    const std::uint16_t version = u16(bof->body, 0);
    if (version != 0x0600 && version != 0x0500)
        return std::nullopt;
    const bool biff8 = version == 0x0600;
    unsigned codePage = 0;
    std::optional<std::uint32_t> first, named;
    for (std::optional<Record> r = globals.next(); r && r->id != kEof; r = globals.next()) {
        if (r->id == kCodePage && r->body.size() >= 2)
            codePage = u16(r->body, 0);
        if (r->id != kBoundSheet || r->body.size() < 6)
            continue;
        const std::uint32_t at = u32(r->body, 0);
        if (!first)
            first = at;
        if (!named && sheetName(r->body, biff8, codePage) == wanted)
            named = at;
    }
    const std::optional<std::uint32_t> sheet = named ? named : first;
    if (!sheet)
        return std::nullopt;

    Records records(*stream, *sheet);
    const std::optional<Record> sheetBof = records.next();
    if (!sheetBof || sheetBof->id != kBof)
        return std::nullopt;
    std::vector<XlsFormulaCell> cells;
    // A chart on the sheet is a substream of its own, BOF to EOF.
    int depth = 1;
    for (std::optional<Record> r = records.next(); r; r = records.next()) {
        if (r->id == kBof) {
            ++depth;
        } else if (r->id == kEof) {
            if (--depth == 0)
                return cells;
        } else if (r->id == kFormula && depth == 1) {
            if (r->body.size() < 20)
                return std::nullopt;
            cells.push_back(formulaCell(*r, records, biff8, codePage));
        }
    }
    // No end of the sheet.
    return std::nullopt;
}

std::string XlsCellName(unsigned row, unsigned column)
{
    std::string letters;
    for (unsigned c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

} // namespace kestrane
