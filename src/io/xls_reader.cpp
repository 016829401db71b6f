// The first sheet of a binary Excel workbook (.xls): FreeXL reads the OLE2 container and the
// BIFF records, converts the texts to UTF-8 and runs nothing that the file holds. The cells
// are put in the form the .xlsx reader gives, so the import cannot tell the formats apart.

#include <freexl.h>

#include <charconv>
#include <cmath>
#include <future>
#include <system_error>
#include <thread>

#include "io/text_import.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

using Rows = std::vector<std::vector<std::string>>;

Error damaged(const std::string &file)
{
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages", "\"%1\" is not a readable .xls workbook."),
                 {file}, 0);
}

Error tooLarge(const std::string &file)
{
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "The workbook \"%1\" is too large to import."),
                 {file}, 0);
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

Expected<Rows> readFirstSheet(const std::string &file, const XlsLimits &limits)
{
    Handle book;
    // A damaged file may give "no error" without a workbook.
    if (freexl_open(file.c_str(), &book.h) != FREEXL_OK || !book.h)
        return fail(damaged(file));
    unsigned int password = 0, sheets = 0, dateMode = 0;
    if (freexl_get_info(book.h, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK
        || freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK
        || freexl_get_info(book.h, FREEXL_BIFF_DATEMODE, &dateMode) != FREEXL_OK)
        return fail(damaged(file));
    if (password == FREEXL_BIFF_OBFUSCATED)
        return fail(Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                            "The workbook \"%1\" is protected by a password. "
                                            "Save it without one and import that file."),
                          {file}, 0));
    if (sheets == 0 || freexl_select_active_worksheet(book.h, 0) != FREEXL_OK)
        return fail(damaged(file));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(book.h, &rowCount, &columnCount) != FREEXL_OK)
        return fail(damaged(file));
    if (rowCount > unsigned(limits.rows) || columnCount > unsigned(limits.columns))
        return fail(tooLarge(file));
    const bool epoch1904 = dateMode == FREEXL_BIFF_DATEMODE_1904;
    Rows rows;
    std::size_t cells = 0, textBytes = 0;
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue v {};
            if (freexl_get_cell_value(book.h, r, c, &v) != FREEXL_OK)
                return fail(damaged(file));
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
                    const std::optional<double> serial
                        = serialNumber(v.type, v.value.text_value, epoch1904);
                    text = serial ? numberText(*serial) : std::string(v.value.text_value);
                }
                break;
            default:
                break;
            }
            if (text.empty())
                continue;
            textBytes += text.size();
            if (++cells > limits.cells || textBytes > limits.textBytes)
                return fail(tooLarge(file));
            if (rows.size() <= r)
                rows.resize(std::size_t(r) + 1);
            std::vector<std::string> &row = rows[r];
            if (row.size() <= c)
                row.resize(std::size_t(c) + 1);
            row[c] = std::move(text);
        }
    }
    return rows;
}

} // namespace

Expected<Rows> ReadXlsFirstSheet(const std::string &file, const XlsLimits &limits)
{
    std::promise<Expected<Rows>> promise;
    std::future<Expected<Rows>> result = promise.get_future();
    try {
        // The thread owns what it reads and where it puts it: given up on, it ends on its own.
        std::thread([promise = std::move(promise), file, limits]() mutable {
            promise.set_value(readFirstSheet(file, limits));
        }).detach();
    } catch (const std::system_error &) {
        // No thread to spare: read here, without the patience.
        return readFirstSheet(file, limits);
    }
    if (result.wait_for(limits.patience) != std::future_status::ready)
        return fail(Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                            "Reading the workbook \"%1\" takes too long. Save it "
                                            "as .xlsx and import that file."),
                          {file}, 0));
    return result.get();
}

} // namespace kestrane
