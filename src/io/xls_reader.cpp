// The first sheet of a binary Excel workbook (.xls): FreeXL reads the OLE2 container and the
// BIFF records, converts the texts to UTF-8 and runs nothing that the file holds. The cells
// are put in the form the .xlsx reader gives, so the import cannot tell the formats apart.
// FreeXL gives formula cells as empty: their stored results come from xls_formulas.cpp, and a
// workbook with a formula whose result cannot be read is refused with the cells named.
//
// FreeXL 1.0.6 is not safe on damaged files: some crash it, some make it read past its buffers,
// and a number shown as a far date keeps it counting days for seconds. So it runs in a child
// process of its own that sends the cells back through a pipe; a child that dies, sends
// nonsense or takes too long costs a message, never the program.

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "io/text_import.h"
#include "numerics/translatable.h"
#include "numerics/data_file.h"
#include "xls_formulas.h"

namespace kestrane {

namespace {

using Rows = std::vector<std::vector<std::string>>;

Error damaged(const std::string &file)
{
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages", "\"%1\" is not a readable .xls workbook."),
                 {file}, 0);
}

const char *const kTooLarge =
    QT_TRANSLATE_NOOP("kestrane::Messages", "The workbook \"%1\" is too large to import.");

Error tooLarge(const std::string &file)
{
    return Error(kTooLarge, {file}, 0);
}

struct Handle {
    const void *h = nullptr;
    Handle() = default;
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    // FreeXL asks for a close even after a failed open.
    ~Handle() { freexl_close(h); }
};

// Excel's own choice for numbers in its text: plain digits for the magnitudes a sheet shows
// that way, an exponent beyond them; always the fewest digits that read back as the value.
std::string numberText(double v)
{
    const double a = std::fabs(v);
    const auto format = a == 0.0 || (a >= 1e-4 && a < 1e16) ? std::chars_format::fixed
                                                            : std::chars_format::scientific;
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, format);
    return std::string(buffer, r.ptr);
}

// FreeXL turns a date cell's serial number into text by counting days from its epoch on a
// calendar whose every fourth year is a leap year (1900 included, as in Excel). The same
// calendar counted back gives the serial number exactly.
bool leap(long long y)
{
    return y % 4 == 0;
}

int monthDays(long long y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Days from 1900-01-01 to the date on that calendar (y ≥ 1900).
long long daysFrom1900(long long y, int m, int d)
{
    long long days = 365 * (y - 1900) + ((y - 1) / 4 - 1899 / 4);
    for (int k = 1; k < m; ++k)
        days += monthDays(y, k);
    return days + d - 1;
}

// Reads an unsigned number of 1 … `width` digits (0: any up to 9) at `p`; false when absent.
bool digits(std::string_view s, std::size_t &p, std::size_t width, long long &out)
{
    const std::size_t limit = width ? width : 9;
    std::size_t e = p;
    while (e < s.size() && e - p < limit && s[e] >= '0' && s[e] <= '9')
        ++e;
    if (e == p || (width && e - p != width))
        return false;
    std::from_chars(s.data() + p, s.data() + e, out);
    p = e;
    return true;
}

bool expect(std::string_view s, std::size_t &p, char c)
{
    if (p >= s.size() || s[p] != c)
        return false;
    ++p;
    return true;
}

// "HH:MM:SS" at p as a fraction of a day.
std::optional<double> timeOfDay(std::string_view s, std::size_t &p)
{
    long long h = 0, mi = 0, sec = 0;
    if (!digits(s, p, 2, h) || !expect(s, p, ':') || !digits(s, p, 2, mi) || !expect(s, p, ':')
        || !digits(s, p, 2, sec) || h > 24 || mi > 59 || sec > 59)
        return std::nullopt;
    return double(h * 3600 + mi * 60 + sec) / 86400.0;
}

// The serial number of FreeXL's text of a date ("YYYY-MM-DD"), a date and time
// ("YYYY-MM-DD HH:MM:SS") or a time ("HH:MM:SS", the day is not kept). Nothing when the text
// is none of these.
std::optional<double> serialNumber(unsigned char type, std::string_view text, bool epoch1904)
{
    std::size_t p = 0;
    double serial = 0.0;
    if (type == FREEXL_CELL_DATE || type == FREEXL_CELL_DATETIME) {
        long long y = 0, m = 0, d = 0;
        if (!digits(text, p, 0, y) || !expect(text, p, '-') || !digits(text, p, 2, m)
            || !expect(text, p, '-') || !digits(text, p, 2, d))
            return std::nullopt;
        const long long firstYear = epoch1904 ? 1904 : 1900;
        if (y < firstYear || m < 1 || m > 12 || d < 1 || d > monthDays(y, int(m)))
            return std::nullopt;
        // Serial 1 is 1900-01-01, or 1904-01-02 in the 1904 system.
        const long long epoch = epoch1904 ? daysFrom1900(1904, 1, 2) : 0;
        const long long days = daysFrom1900(y, int(m), int(d)) - epoch;
        if (days < 0)
            return std::nullopt;
        serial = double(days + 1);
        if (type == FREEXL_CELL_DATETIME) {
            if (!expect(text, p, ' '))
                return std::nullopt;
            const std::optional<double> t = timeOfDay(text, p);
            if (!t)
                return std::nullopt;
            serial += *t;
        }
    } else {
        const std::optional<double> t = timeOfDay(text, p);
        if (!t)
            return std::nullopt;
        serial = *t;
    }
    if (p != text.size())
        return std::nullopt;
    return serial;
}

// The outcome of a read, the last byte the child sends.
enum class Outcome : unsigned char { Ok, Damaged, Password, TooLarge, UnreadableFormulas };

using CellSink = std::function<void(unsigned row, unsigned column, std::string text)>;
using CellMark = std::function<void(unsigned row, unsigned column)>;

// The first sheet's non-empty cells in row order, each to `sink`; formula cells whose result
// cannot be read to `unreadable`. `file` is the name the library opens, `bytes` the file's.
Outcome readCells(const std::string &file, std::string_view bytes, const XlsLimits &limits,
                  const CellSink &sink, const CellMark &unreadable)
{
    Handle book;
    unsigned int password = 0, sheets = 0, dateMode = 0;
    // A damaged file may give "no error" without a workbook.
    if (freexl_open(file.c_str(), &book.h) != FREEXL_OK || !book.h
        || freexl_get_info(book.h, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK
        || freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK
        || freexl_get_info(book.h, FREEXL_BIFF_DATEMODE, &dateMode) != FREEXL_OK)
        return Outcome::Damaged;
    if (password == FREEXL_BIFF_OBFUSCATED)
        return Outcome::Password;
    if (sheets == 0 || freexl_select_active_worksheet(book.h, 0) != FREEXL_OK)
        return Outcome::Damaged;
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(book.h, &rowCount, &columnCount) != FREEXL_OK)
        return Outcome::Damaged;
    if (rowCount > unsigned(limits.rows) || columnCount > unsigned(limits.columns))
        return Outcome::TooLarge;
    const char *sheetName = nullptr;
    if (freexl_get_worksheet_name(book.h, 0, &sheetName) != FREEXL_OK)
        return Outcome::Damaged;
    // What the library does not give: a workbook whose formulas cannot be looked at is not read,
    // for its formula cells would arrive empty without a word.
    std::optional<std::vector<XlsFormulaCell>> formulaCells =
        XlsFormulaResults(bytes, sheetName ? sheetName : "");
    if (!formulaCells)
        return Outcome::Damaged;
    std::map<std::pair<unsigned, unsigned>, const XlsFormulaCell *> formulas;
    for (const XlsFormulaCell &f : *formulaCells)
        formulas.emplace(std::pair<unsigned, unsigned>(f.row, f.column), &f);
    const bool epoch1904 = dateMode == FREEXL_BIFF_DATEMODE_1904;
    std::size_t cells = 0, textBytes = 0;
    bool unreadableFormulas = false;
    // A cell's text to `sink`, the library's text or else the formula's stored result; false
    // past a cap.
    const auto send = [&](unsigned r, unsigned c, std::string text) {
        if (const auto f = formulas.find({r, c}); f != formulas.end()) {
            const XlsFormulaCell &formula = *f->second;
            formulas.erase(f);
            if (text.empty() && formula.kind == XlsFormulaCell::Number) {
                text = numberText(formula.number);
            } else if (text.empty() && formula.kind == XlsFormulaCell::Text) {
                text = formula.text;
            } else if (text.empty()) {
                // Counted as a cell: the names go to the parent too.
                if (++cells > limits.cells)
                    return false;
                unreadableFormulas = true;
                unreadable(r, c);
            }
        }
        if (text.empty())
            return true;
        textBytes += text.size();
        if (++cells > limits.cells || textBytes > limits.textBytes)
            return false;
        sink(r, c, std::move(text));
        return true;
    };
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue v {};
            if (freexl_get_cell_value(book.h, r, c, &v) != FREEXL_OK)
                return Outcome::Damaged;
            std::string text;
            switch (v.type) {
            case FREEXL_CELL_INT:
                text = std::to_string(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                if (v.value.text_value)
                    text = v.value.text_value;
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (v.value.text_value) {
                    const std::optional<double> serial =
                        serialNumber(v.type, v.value.text_value, epoch1904);
                    text = serial ? numberText(*serial) : std::string(v.value.text_value);
                }
                break;
            default:
                break;
            }
            if (!send(r, c, std::move(text)))
                return Outcome::TooLarge;
        }
    }
    // Formula cells beyond the dimensions the sheet declares.
    while (!formulas.empty()) {
        const auto [r, c] = formulas.begin()->first;
        if (r >= unsigned(limits.rows) || c >= unsigned(limits.columns) || !send(r, c, {}))
            return Outcome::TooLarge;
    }
    return unreadableFormulas ? Outcome::UnreadableFormulas : Outcome::Ok;
}

// Puts a cell into the table, widening it as needed.
void place(Rows &rows, unsigned r, unsigned c, std::string text)
{
    if (rows.size() <= r)
        rows.resize(std::size_t(r) + 1);
    std::vector<std::string> &row = rows[r];
    if (row.size() <= c)
        row.resize(std::size_t(c) + 1);
    row[c] = std::move(text);
}

// "B3, B4": the first cells of a list, with "…" for the rest.
std::string cellNames(const std::vector<std::pair<unsigned, unsigned>> &cells)
{
    constexpr std::size_t kShown = 10;
    std::string out;
    for (std::size_t k = 0; k < cells.size() && k < kShown; ++k) {
        if (k > 0)
            out += ", ";
        out += XlsCellName(cells[k].first, cells[k].second);
    }
    if (cells.size() > kShown)
        out += ", …";
    return out;
}

Expected<Rows> resultOf(Outcome outcome, Rows rows,
                        const std::vector<std::pair<unsigned, unsigned>> &unreadable,
                        const std::string &file)
{
    switch (outcome) {
    case Outcome::Ok:
        return rows;
    case Outcome::UnreadableFormulas:
        return fail(Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                            "The workbook \"%1\" does not hold the results of "
                                            "the formulas in cells %2 in a form that can be read. "
                                            "Save it as .xlsx and import that file."),
                          {file, cellNames(unreadable)}, 0));
    case Outcome::Password:
        return fail(Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                            "The workbook \"%1\" is protected by a password. "
                                            "Save it without one and import that file."),
                          {file}, 0));
    case Outcome::TooLarge:
        return fail(tooLarge(file));
    case Outcome::Damaged:
        break;
    }
    return fail(damaged(file));
}

// --- the child and its message ------------------------------------------------------------------
//
// The message: each cell as its row, column and length (32-bit, little-endian) and its bytes;
// a formula cell whose result cannot be read as 0xFFFFFFFE, its row and its column; then a row
// of 0xFFFFFFFF and the outcome's byte, the last byte of all.

constexpr std::uint32_t kEndMark = 0xFFFFFFFFu;
constexpr std::uint32_t kUnreadableMark = 0xFFFFFFFEu;

void putWord(std::string &out, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out += char((v >> (8 * k)) & 0xFF);
}

std::uint32_t wordAt(std::string_view s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(s[at + std::size_t(k)]);
    return v;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

} // namespace

// Present when a sanitizer runtime is linked in (test and fuzz builds).
extern "C" void __sanitizer_set_death_callback(void (*)()) __attribute__((weak));

namespace {

// The child's whole life: read, send, end without running the parent's exit handlers.
[[noreturn]] void childReads(int fd, const DataFile &data, const std::string &file,
                             const XlsLimits &limits)
{
    // A crash ends the child quietly instead of in the parent's handlers (a sanitizer's or a
    // fuzzer's, which would report the parent's input), and what the library or a sanitizer
    // says about a damaged file goes nowhere.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::signal(sig, SIG_DFL);
    // Nor does a crash leave a core file of the user's data behind.
    const rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0)
        ::dup2(null, STDERR_FILENO);
    std::string out;
    bool sent = true;
    const auto flush = [&] {
        if (out.size() >= (1u << 16)) {
            sent = sent && writeAll(fd, out);
            out.clear();
        }
    };
    const Expected<std::string> bytes = ReadDataFileBytes(data, file, limits.fileBytes, kTooLarge);
    const Outcome outcome = !bytes ? Outcome::TooLarge
        : readCells(data.path(file), *bytes, limits,
                    [&](unsigned r, unsigned c, std::string text) {
                        putWord(out, r);
                        putWord(out, c);
                        putWord(out, std::uint32_t(text.size()));
                        out += text;
                        flush();
                    },
                    [&](unsigned r, unsigned c) {
                        putWord(out, kUnreadableMark);
                        putWord(out, r);
                        putWord(out, c);
                        flush();
                    });
    putWord(out, kEndMark);
    out += char(outcome);
    sent = sent && writeAll(fd, out);
    ::_exit(sent ? 0 : 1);
}

// The table from the child's message; nothing when the message is not whole and well formed.
std::optional<Expected<Rows>> decoded(std::string_view m, const XlsLimits &limits,
                                      const std::string &file)
{
    Rows rows;
    std::vector<std::pair<unsigned, unsigned>> unreadable;
    std::size_t at = 0;
    while (at + 4 <= m.size()) {
        const std::uint32_t r = wordAt(m, at);
        if (r == kEndMark) {
            const auto outcome = static_cast<unsigned char>(m[at + 4]);
            if (at + 5 != m.size() || outcome > 4
                || (outcome == 4) != !unreadable.empty())
                return std::nullopt;
            return resultOf(Outcome(outcome), std::move(rows), unreadable, file);
        }
        if (at + 12 > m.size())
            return std::nullopt;
        if (r == kUnreadableMark) {
            unreadable.emplace_back(wordAt(m, at + 4), wordAt(m, at + 8));
            at += 12;
            continue;
        }
        const std::uint32_t c = wordAt(m, at + 4), n = wordAt(m, at + 8);
        at += 12;
        if (r >= std::uint32_t(limits.rows) || c >= std::uint32_t(limits.columns)
            || n > m.size() - at)
            return std::nullopt;
        place(rows, r, c, std::string(m.substr(at, n)));
        at += n;
    }
    return std::nullopt;
}

} // namespace

Expected<Rows> ReadXlsFirstSheet(const std::string &file, const XlsLimits &limits)
{
    // Opened here: the child reads this file, never a pipe or a device that would keep it (and
    // the window) waiting.
    const Expected<DataFile> data = OpenDataFile(file, limits.fileBytes, kTooLarge);
    if (!data)
        return fail(data.error());
    int fds[2] = {-1, -1};
    const pid_t child = ::pipe2(fds, O_CLOEXEC) == 0 ? ::fork() : -1;
    if (child == 0) {
        ::close(fds[0]);
        childReads(fds[1], *data, file, limits);
    }
    if (child < 0) {
        // Reading here would put the program in the library's hands: better not at all.
        if (fds[0] >= 0 && fds[1] >= 0) {
            ::close(fds[0]);
            ::close(fds[1]);
        }
        return fail(Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                            "The workbook \"%1\" cannot be read now: no process "
                                            "could be started for it."),
                          {file}, 0));
    }
    ::close(fds[1]);
    // What a message within the caps can take: the texts and 12 bytes a cell, and the end.
    const std::size_t cap = limits.textBytes + 12 * limits.cells + 5;
    const auto deadline = std::chrono::steady_clock::now() + limits.patience;
    std::string message;
    enum { Reading, Ended, Broken, Late, Large } state = Reading;
    char buffer[1 << 16];
    while (state == Reading) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p {fds[0], POLLIN, 0};
        const int ready =
            left.count() > 0 ? ::poll(&p, 1, int(std::min<long long>(left.count(), 1 << 30))) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            state = ready == 0 ? Late : Broken;
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            state = n == 0 ? Ended : Broken;
        else if (message.size() + std::size_t(n) > cap)
            state = Large;
        else
            message.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    if (state != Ended)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (state == Late)
        return fail(Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                            "Reading the workbook \"%1\" takes too long. Save it "
                                            "as .xlsx and import that file."),
                          {file}, 0));
    if (state == Large)
        return fail(tooLarge(file));
    // A child that died half-way left no end mark.
    if (state == Ended) {
        if (std::optional<Expected<Rows>> result = decoded(message, limits, file))
            return std::move(*result);
    }
    return fail(damaged(file));
}

} // namespace kestrane
