/*
 * Turns a table of text cells into the text of a data file. LoadTextTable splits a text into rows,
 * TableOfCells gives its columns empty roles, and setRole names what a column holds and its unit.
 * ImportedDataText then finds the column of each role, writes a line of keywords and has a
 * RowWriter add a line for each selected row that can be used. The UTM zone runs through all of
 * this by reference: the first geographic position fixes it and the later ones are projected into
 * the same zone.
 */
#include "io/text_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <span>

#include "numerics/number_text.h"
#include "numerics/text_lines.h"
#include "numerics/translatable.h"
#include "numerics/data_file.h"

namespace kestrane {

namespace {

// The place in this list is the role's number: ImportRoleOf returns it and the kRole constants
// index by it, so the order must agree with them.
constexpr std::array<std::string_view, kImportRoleCount> kRoles = {
    "None", "ProfPos", "X/Longitude", "Y/Latitude", "Z", "Grav", "Mag",
    "line", "g_height", "m_height", "mcomp", "gcomp", "m_elev"};

// The factor to the data file's unit is digits × 10^exponent, kept decimal so that a decimal
// reading scales to the decimal result (see scaled()); the angle units are converted instead.
struct Unit {
    std::string_view text;
    int digits = 1;
    int exponent = 0;
};

// A foot is taken as 0.305 m, as the table has always done.
constexpr Unit kLengthUnits[] = {{"m"}, {"km", 1, 3}, {"ft", 305, -3}};
// Radian and degree keep the factor 1 here because RowWriter::plan recognises them by their text
// and projects them.
constexpr Unit kPlanUnits[] = {{"m"}, {"km", 1, 3}, {"ft", 305, -3}, {"radian"}, {"degree"}};
constexpr Unit kGravUnits[] = {{"mGal"}, {"uGal", 1, -3}};
constexpr Unit kMagUnits[] = {{"nTl"}};
constexpr Unit kNoUnit[] = {{"none"}};
constexpr Unit kMetre[] = {{"m"}};

// The first unit of a list is the one setRole chooses. "None" and the -1 of an unknown role give
// an empty list.
std::span<const Unit> unitsOf(int role)
{
    switch (role) {
    case kRoleProfPos:
    case kRoleZ:
        return kLengthUnits;
    case kRoleX:
    case kRoleY:
        return kPlanUnits;
    case kRoleGrav:
        return kGravUnits;
    case kRoleMag:
        return kMagUnits;
    case kRoleLine:
    case kRoleMComp:
    case kRoleGComp:
        return kNoUnit;
    case kRoleGHeight:
    case kRoleMHeight:
    case kRoleMElev:
        return kMetre;
    default:
        return {};
    }
}

std::string lowered(std::string_view s)
{
    std::string out(s);
    // The character goes in as unsigned char, since std::tolower is undefined for negative values
    // other than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// An empty cell is missing without being parsed. Callers that must tell an empty cell from one
// with unreadable text look at the cell as well.
double numberOf(std::string_view cell)
{
    cell = trimmed(cell);
    return cell.empty() ? kMissing : StrToValue(cell);
}

// `v` times the unit's factor, worked on v's shortest decimal digits: the binary product of
// 38.2 and 0.001 is 0.038200000000000005, while the reading meant 0.0382. The decimal product
// is exact; the double nearest to it is the result.
double scaled(double v, const Unit &unit)
{
    // The missing mark must come back unchanged to be recognised later, and infinities and NaN
    // have no digits to work on.
    if (isMissing(v) || !std::isfinite(v) || (unit.digits == 1 && unit.exponent == 0))
        return v;
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as v: 38.2 becomes
    // "3.82e+01", from which the digits "382" are kept.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    const std::string_view text(buffer, std::size_t(r.ptr - buffer)); // "-d.ddde-07"
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    // from_chars does not accept a leading plus sign.
    std::string_view exponentText = text.substr(e + 1);
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // Moves the decimal point behind the last digit: 3.82e+01 becomes 382 with exponent 1 - 2 =
    // -1.
    exponent -= int(digits.size()) - 1;
    // The digits times the factor's digits, by hand: 17 digits times 305 overflow 64 bits.
    int carry = 0;
    // From the last digit to the first. For 38.2 ft: 2 * 305 = 610 leaves 0 and carries 61, 8 *
    // 305 + 61 = 2501 leaves 1 and carries 250, 3 * 305 + 250 = 1165 leaves 5 and carries 116.
    // With the carry in front this is "116510", and the exponent -1 - 3 gives 11.651.
    for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
        const int p = (*d - '0') * unit.digits + carry;
        *d = char('0' + p % 10);
        carry = p / 10;
    }
    if (carry > 0)
        digits.insert(0, std::to_string(carry));
    const std::string product = (v < 0 ? "-" : "") + digits + "e"
        + std::to_string(exponent + unit.exponent);
    double out = 0.0;
    // This is the one rounding to binary. A product outside the range of a double is reported as
    // an error and falls back to plain multiplication.
    const auto parsed = std::from_chars(product.data(), product.data() + product.size(), out);
    if (parsed.ec != std::errc())
        return v * unit.digits * std::pow(10.0, unit.exponent);
    return out;
}

std::string commasToBlanks(std::string_view line)
{
    std::string s(line);
    std::replace(s.begin(), s.end(), ',', ' ');
    return s;
}

// A comma-separated line: every comma ends a field, so an empty field stays an empty cell and
// the fields after it keep their columns.
arofstrM commaFields(std::string_view word)
{
    // "a,,c" gives three fields with an empty one in the middle, and "a," gives two. At the last
    // field the position is npos, so substr takes all that is left.
    arofstrM fields;
    for (;;) {
        const std::size_t comma = word.find(',');
        fields.emplace_back(word.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        word.remove_prefix(comma + 1);
    }
}

} // namespace

const std::array<std::string_view, kImportRoleCount> &ImportRoleTexts()
{
    return kRoles;
}

std::vector<std::string_view> ImportUnitTexts(int role)
{
    std::vector<std::string_view> out;
    for (const Unit &u : unitsOf(role))
        out.push_back(u.text);
    return out;
}

// The text must match exactly, case included; -1 means no such role.
int ImportRoleOf(std::string_view text)
{
    for (std::size_t i = 0; i < kRoles.size(); ++i)
        if (kRoles[i] == text)
            return int(i);
    return -1;
}

// The data start at grid row 2. A row or column out of range, or a row shorter than the table,
// reads as an empty cell, so callers need no checks. The view points into `rows` and ends with
// them.
std::string_view ImportTable::cell(int gridRow, int column) const
{
    const int i = gridRow - 2;
    if (i < 0 || i >= int(rows.size()) || column < 0 || column >= int(rows[std::size_t(i)].size()))
        return {};
    return rows[std::size_t(i)][std::size_t(column)];
}

// Choosing a role also resets the unit to the role's first one, so a different unit has to be set
// after the role. Other columns with the same role are left alone.
void ImportTable::setRole(int column, std::string_view role)
{
    if (column < 0 || column >= columnCount())
        return;
    roles[std::size_t(column)] = std::string(role);
    const std::vector<std::string_view> u = ImportUnitTexts(ImportRoleOf(role));
    units[std::size_t(column)] = u.empty() ? std::string() : std::string(u.front());
}

// The table is as wide as its longest row; shorter rows are not filled up, as cell() covers them.
// The selection can be set only after the rows are in place, because its end comes from
// gridRowCount().
ImportTable TableOfCells(std::vector<std::vector<std::string>> rows)
{
    ImportTable t;
    std::size_t columns = 0;
    for (const auto &r : rows)
        columns = std::max(columns, r.size());
    t.roles.assign(columns, std::string(kRoles[kRoleNone]));
    t.units.assign(columns, std::string());
    t.rows = std::move(rows);
    if (!t.rows.empty()) {
        t.startrow = 2;
        t.endrow = t.gridRowCount() - 1;
    }
    return t;
}

ImportTable LoadTextTable(std::string_view text)
{
    const std::vector<std::string_view> lines = TextLines(text);
    // Nothing is loaded from a file without a single number in it.
    const bool anyNumbers = std::any_of(lines.begin(), lines.end(), [](std::string_view line) {
        return !ParseDoubleLine(line).empty() || !ParseDoubleLine(commasToBlanks(line)).empty();
    });
    if (!anyNumbers)
        return {};
    std::vector<std::vector<std::string>> rows;
    for (std::string_view line : lines) {
        arofstrM words = ParseWordLine(line);
        // Commas separate fields only in a line without blanks. In "102,5 3" the comma stays part
        // of the cell, as it may be a decimal comma.
        if (words.size() == 1)
            words = commaFields(words.front());
        // Blank lines and single words hold no table row. A heading of several words does stay as
        // a row; it falls out later if its cells cannot be read.
        if (words.size() < 2)
            continue;
        rows.push_back(std::move(words));
    }
    return TableOfCells(std::move(rows));
}

Expected<ImportTable> LoadTextFileTable(const std::string &file)
{
    // A table beyond this is not a survey's; the grid could not show it either.
    constexpr std::uintmax_t kMaxBytes = 256u << 20;
    const Expected<std::string> bytes = ReadTextFileBytes(
        file, kMaxBytes,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The table \"%1\" is too large to import."));
    if (!bytes)
        return fail(bytes.error());
    ImportTable table = LoadTextTable(*bytes);
    // An empty grid would leave the user guessing (a file separated by semicolons, one column).
    if (table.rows.empty())
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "No table of numbers was found in \"%1\": the columns "
                                          "must be separated by blanks, tabs or commas."),
                        {file});
    return table;
}

// With kZoneFromLongitude in `utmzone` the zone follows from the position, otherwise the given one
// is used even if the point lies outside it. On return `utmzone` holds the zone used, negative
// south of the equator, ready to be passed in for the next point.
complexM GeoToUtm(double latitude, double longitude, int &utmzone)
{
    // Brings longitudes from 180 up back into range: 190 becomes 370 - 360 - 180 = -170.
    const double lon = (longitude + 180.0) - 360.0 * std::trunc((longitude + 180.0) / 360.0) - 180.0;
    // Zones are 6 degrees wide and count from 1 at -180: longitude 10 gives floor(190 / 6) + 1 =
    // 32.
    int zone = int(std::floor((lon + 180.0) / 6.0)) + 1;
    // The standard UTM exceptions off and in Norway: at latitude 60, longitude 5 would fall in
    // zone 31 but belongs to 32. The block below does the same for Svalbard, where zones 32, 34
    // and 36 are not used.
    if (latitude >= 56.0 && latitude < 64.0 && lon >= 3.0 && lon < 12.0)
        zone = 32;
    if (latitude >= 72.0 && latitude < 84.0) {
        if (lon >= 0.0 && lon < 9.0)
            zone = 31;
        else if (lon >= 9.0 && lon < 21.0)
            zone = 33;
        else if (lon >= 21.0 && lon < 33.0)
            zone = 35;
        else if (lon >= 33.0 && lon < 42.0)
            zone = 37;
    }
    // The sign only records the hemisphere of an earlier point, so it is dropped here.
    if (utmzone != kZoneFromLongitude)
        zone = std::abs(utmzone);

    constexpr double a = 6378137.0;
    constexpr double e2 = 0.00669438;
    constexpr double ep2 = 0.006739496752268451;
    constexpr double k0 = 0.9996;
    constexpr double rad = std::numbers::pi / 180.0;
    const double phi = latitude * rad;
    // The zone's central meridian: zone 32 gives 6 * 32 - 183 = 9 degrees. A below is the distance
    // from it in radians, shortened by the cosine of the latitude.
    const double lambda0 = (6.0 * zone - 183.0) * rad;
    const double s = std::sin(phi);
    const double N = a / std::sqrt(1.0 - e2 * s * s);
    const double T = std::tan(phi) * std::tan(phi);
    const double C = ep2 * std::cos(phi) * std::cos(phi);
    const double A = std::cos(phi) * (lon * rad - lambda0);
    const double M = a * (0.9983242984503243783 * phi - 0.002514607064228144045 * std::sin(2 * phi)
                          + 2.6390466021299826e-6 * std::sin(4 * phi)
                          - 3.4180461016968582e-9 * std::sin(6 * phi));
    const double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
    // On the central meridian A is 0 and the easting is exactly 500000, which keeps points west of
    // it positive.
    const double easting =
        k0 * N * (A + (1 - T + C) * A3 / 6 + (5 - 18 * T + T * T + 72 * C - 0.39089081163157014982) * A5 / 120)
        + 500000.0;
    double northing =
        k0 * (M + N * std::tan(phi) * (A2 / 2 + (5 - T + 9 * C + 4 * C * C) * A4 / 24
                                       + (61 - 58 * T + T * T + 600 * C - 2.2240339282485887835) * A6 / 720));
    // Northings south of the equator are negative up to here; the offset makes them positive.
    if (latitude < 0.0)
        northing += 10000000.0;
    utmzone = latitude < 0.0 ? -zone : zone;
    return {easting, northing};
}

namespace {

// The numbers of one coordinate text after ':' and the first two '.' became blanks.
arofdoubleM geoParts(std::string_view text)
{
    std::string s(text);
    int dots = 0;
    for (char &c : s) {
        if (c == ':')
            c = ' ';
        else if (c == '.' && dots < 2) {
            c = ' ';
            ++dots;
        }
    }
    return ParseDoubleLine(s);
}

// Degrees, minutes and seconds; the sign is the text's, so "-0 30 0" lies west or south.
double fromDms(const arofdoubleM &p, std::string_view text)
{
    const bool negative = trimmed(text).starts_with('-');
    const double sign = negative ? -1.0 : 1.0;
    // The parsed degrees may carry the sign already, so their absolute value is taken and the sign
    // applied to the whole sum: "-10.30.36" gives -(10 + 0.5 + 0.01) = -10.51. p must hold three
    // numbers, which ParseGeoPair checks.
    return sign * (std::fabs(p[0]) + p[1] / 60.0 + p[2] / 3600.0);
}

} // namespace

// Plain numbers are tried first, then degrees, minutes and seconds. Both texts must have the same
// form; otherwise the result is a missing pair and `utmzone` stays as it was.
complexM ParseGeoPair(std::string_view latitude, std::string_view longitude, int &utmzone)
{
    const double lat = numberOf(latitude), lon = numberOf(longitude);
    if (!isMissing(lat) && !isMissing(lon))
        return GeoToUtm(lat, lon, utmzone);
    const arofdoubleM la = geoParts(latitude), lo = geoParts(longitude);
    if (la.size() == 1 && lo.size() == 1)
        return GeoToUtm(la[0], lo[0], utmzone);
    if (la.size() == 3 && lo.size() == 3)
        return GeoToUtm(fromDms(la, latitude), fromDms(lo, longitude), utmzone);
    return {kMissing, kMissing};
}

namespace {

struct Column {
    // -1 means that no column has the role.
    int index = -1; // data column
    // -1 means that the column's unit text is none of the role's units; scaledTo then leaves
    // values unscaled.
    int unit = -1;  // index in the role's units
};

// Builds the output line of one grid row at a time; the same object serves all rows and line()
// clears what the last row left. The table, the columns and the zone are held by reference and
// must outlive it.
class RowWriter
{
public:
    RowWriter(const ImportTable &t, const std::array<Column, kImportRoleCount> &c, int &zone)
        : m_t(t), m_c(c), m_zone(zone)
    { }

    bool has(int role) const { return m_c[std::size_t(role)].index >= 0; }
    // Reads the row set by line(). A role without a column has index -1, for which the table
    // returns an empty cell.
    std::string_view cellOf(int role) const
    {
        return trimmed(m_t.cell(m_row, m_c[std::size_t(role)].index));
    }
    // A value of the role's column in the data file's unit.
    double scaledTo(int role, double v) const
    {
        const auto units = unitsOf(role);
        const int u = m_c[std::size_t(role)].unit;
        return u >= 0 && u < int(units.size()) ? scaled(v, units[std::size_t(u)]) : v;
    }

    // The row's line of the data file; nothing when the row is skipped or holds fewer than two
    // numbers.
    std::optional<std::string> line(int gridRow)
    {
        // The values below must be written in the order of the keywords in importedText, and a
        // role with a column must write something even when its cell is empty, or the later values
        // would slip under the wrong keyword.
        m_row = gridRow;
        m_out.clear();
        m_numbers = 0;
        if (has(kRoleLine)) {
            const std::string_view c = cellOf(kRoleLine);
            text(c.empty() ? std::string_view("*") : c);
        }
        if (has(kRoleProfPos)) {
            const double v = numberOf(cellOf(kRoleProfPos));
            // Text that is no number, such as a repeated heading, drops the row unless X and Y can
            // still place it. An empty cell is kept as a missing position.
            if (isMissing(v) && !cellOf(kRoleProfPos).empty() && !has(kRoleX))
                return std::nullopt;
            number(scaledTo(kRoleProfPos, v));
        }
        if (has(kRoleX) && !plan())
            return std::nullopt;
        if (has(kRoleZ)) {
            const double v = numberOf(cellOf(kRoleZ));
            number(scaledTo(kRoleZ, v));
        }
        if (has(kRoleGrav) && !field(kRoleGrav, kRoleMag))
            return std::nullopt;
        if (has(kRoleMag) && !field(kRoleMag, kRoleGrav))
            return std::nullopt;
        if (has(kRoleGHeight)) {
            const std::string_view c = cellOf(kRoleGHeight);
            const double v = numberOf(c);
            // An empty cell is a missing height, but unreadable text drops the row.
            if (!c.empty() && isMissing(v))
                return std::nullopt;
            number(v);
        }
        if ((has(kRoleMHeight) || has(kRoleMElev)) && !mheight())
            return std::nullopt;
        if (has(kRoleMComp))
            component(cellOf(kRoleMComp), true);
        if (has(kRoleGComp))
            component(cellOf(kRoleGComp), false);
        // Counts the values that read as numbers, the line name and component codes included, so a
        // row of missing marks is not written.
        if (m_numbers < 2)
            return std::nullopt;
        return m_out;
    }

private:
    void text(std::string_view s)
    {
        if (!isMissing(StrToValue(s)))
            ++m_numbers;
        m_out.append(s);
        m_out += ' ';
    }
    void number(double v)
    {
        if (!isMissing(v))
            ++m_numbers;
        // Every digit the table gave: the data file reads back the value imported.
        m_out += ValueToExactStr(v);
        m_out += ' ';
    }

    bool plan()
    {
        const std::string_view xc = cellOf(kRoleX), yc = cellOf(kRoleY);
        const auto units = unitsOf(kRoleX);
        // An unmatched unit, -1, is taken as the first one, metres. The unit of X serves for Y
        // too, since importedText refuses columns whose units differ.
        const std::string_view unit = units[std::size_t(std::max(m_c[kRoleX].unit, 0))].text;
        const double xv = numberOf(xc), yv = numberOf(yc);
        complexM p {kMissing, kMissing};
        if (unit == "degree") {
            // The cells go in as text because they may hold degrees, minutes and seconds. Latitude
            // comes first, so Y stands before X.
            p = ParseGeoPair(yc, xc, m_zone);
        } else if (!isMissing(xv) && !isMissing(yv)) {
            if (unit == "radian") {
                constexpr double deg = 180.0 / std::numbers::pi;
                p = GeoToUtm(yv * deg, xv * deg, m_zone);
            } else {
                p = {scaledTo(kRoleX, xv), scaledTo(kRoleY, yv)};
            }
        }
        // A missing position in plan is accepted if a profile position column exists; the two
        // missing marks are then written in its place.
        if ((isMissing(p.re) || isMissing(p.im)) && !has(kRoleProfPos))
            return false;
        number(p.re);
        number(p.im);
        return true;
    }

    // Gravity or magnetics: a cell without a number is missing; the row is kept then only when
    // the other field has a column.
    bool field(int role, int other)
    {
        const double v = numberOf(cellOf(role));
        if (isMissing(v) && !has(other))
            return false;
        number(scaledTo(role, v));
        return true;
    }

    bool mheight()
    {
        // One empty cell among the mapped columns makes the height missing and keeps the row, even
        // if the other column has a value.
        const bool anyEmpty = (has(kRoleMHeight) && cellOf(kRoleMHeight).empty())
            || (has(kRoleMElev) && cellOf(kRoleMElev).empty());
        if (anyEmpty) {
            number(kMissing);
            return true;
        }
        // A height column wins over an elevation column. Without a ground elevation, the sensor's
        // value is used as it is.
        double v = kMissing;
        if (has(kRoleMHeight)) {
            v = numberOf(cellOf(kRoleMHeight));
        } else if (!has(kRoleZ)) {
            v = numberOf(cellOf(kRoleMElev));
        } else {
            // The sensor's elevation less the ground's, both in metres.
            const double elev = numberOf(cellOf(kRoleMElev)), z = numberOf(cellOf(kRoleZ));
            // The ground may be given in another unit: 0.1 km scales to 100 m, so an elevation of
            // 102 gives a height of 2. If either number is missing the height stays missing and
            // the row is dropped.
            if (!isMissing(elev) && !isMissing(z))
                v = std::fabs(elev - scaledTo(kRoleZ, z));
        }
        if (isMissing(v))
            return false;
        number(v);
        return true;
    }

    // Brings a component cell to its code. Numbers are rounded, so "2.5" becomes 2, known names
    // are translated without regard to case, and an empty cell counts as 0. Anything else is
    // written in lower case as it stands.
    void component(std::string_view cell, bool magnetic)
    {
        const std::string c = lowered(cell);
        if (c.empty()) {
            text("0");
            return;
        }
        const double v = StrToValue(c);
        const int highest = magnetic ? 3 : 1;
        if (!isMissing(v) && std::fabs(v) < 1e9) {
            const double r = roundHalfEven(v);
            if (r >= 0 && r <= highest) {
                text(std::to_string(int(r)));
                return;
            }
        }
        if (magnetic) {
            if (c == "t")
                return text("0");
            if (c == "tx" || c == "x")
                return text("3");
            if (c == "tz" || c == "z")
                return text("4");
        } else if (c == "g") {
            return text("0");
        }
        if (c == "grz" || c == "gr")
            return text("1");
        text(c);
    }

    const ImportTable &m_t;
    const std::array<Column, kImportRoleCount> &m_c;
    // Refers to the zone of ImportedDataText, so the zone found by one row applies to the
    // following rows and reaches the caller.
    int &m_zone;
    int m_row = 0;
    std::string m_out;
    int m_numbers = 0;
};

std::optional<std::string> importedText(const ImportTable &t, int currentRow, int &zone)
{
    std::array<Column, kImportRoleCount> c {};
    for (int j = 0; j < t.columnCount(); ++j) {
        const int role = ImportRoleOf(t.roles[std::size_t(j)]);
        // Skips "None" and also the -1 of an unknown role, which must not be used as an index.
        if (role <= kRoleNone)
            continue;
        Column &col = c[std::size_t(role)];
        // If two columns have the same role, the later one is used.
        col.index = j;
        col.unit = -1;
        const auto units = unitsOf(role);
        for (std::size_t u = 0; u < units.size(); ++u)
            if (units[u].text == t.units[std::size_t(j)])
                col.unit = int(u);
    }
    const bool x = c[kRoleX].index >= 0, y = c[kRoleY].index >= 0;
    // X or Y alone gives no position, so both are ignored. This has to come before the check for a
    // position column below, which then refuses the table if there is no profile position either.
    if (x != y)
        c[kRoleX] = c[kRoleY] = Column {};
    else if (x && c[kRoleX].unit != c[kRoleY].unit)
        return std::nullopt;
    // Without gravity or magnetics there is nothing to import.
    if (c[kRoleGrav].index < 0 && c[kRoleMag].index < 0)
        return std::nullopt;
    if (c[kRoleProfPos].index < 0 && c[kRoleX].index < 0)
        return std::nullopt;

    std::string out;
    const auto keyword = [&](int role, std::string_view word) {
        if (c[std::size_t(role)].index >= 0) {
            out += word;
            out += ' ';
        }
    };
    keyword(kRoleLine, "line");
    keyword(kRoleProfPos, "prpos");
    keyword(kRoleX, "x");
    keyword(kRoleY, "y");
    keyword(kRoleZ, "z");
    keyword(kRoleGrav, "grav");
    keyword(kRoleMag, "mag");
    keyword(kRoleGHeight, "gheight");
    // Either column leads to the same single value from mheight(), hence one keyword for the two.
    if (c[kRoleMHeight].index >= 0 || c[kRoleMElev].index >= 0)
        out += "mheight ";
    keyword(kRoleMComp, "mcomp");
    keyword(kRoleGComp, "gcomp");
    out += "\r\n";

    const int last = t.gridRowCount() - 1;
    // -1 stands for an unset bound: the start is then the current row and the end the last row.
    // Both are held to the data rows, and an empty range gives no text.
    int start = t.startrow == -1 ? currentRow : t.startrow;
    int end = t.endrow == -1 ? last : t.endrow;
    start = std::max(start, 2);
    end = std::min(end, last);
    if (end < start)
        return std::nullopt;
    // At least 1, because the loop divides by it.
    const int every = std::clamp(t.every, 1, 20);
    RowWriter w(t, c, zone);
    // k counts from the first selected row and includes rows that are dropped: with `every` 3 and
    // start 2, rows 2, 5 and 8 are tried. If none can be used, the keyword line alone is returned.
    for (int row = start, k = 0; row <= end; ++row, ++k) {
        if (k % every != 0)
            continue;
        if (const std::optional<std::string> line = w.line(row)) {
            out += *line;
            out += "\r\n";
        }
    }
    return out;
}

} // namespace

std::optional<std::string> ImportedDataText(const ImportTable &table, int currentRow, int &utmzone)
{
    const int kept = utmzone;
    // Each import looks for its zone afresh. If no position was projected, the marker is still
    // there afterwards and the caller gets the old zone back.
    utmzone = kZoneFromLongitude;
    std::optional<std::string> out = importedText(table, currentRow, utmzone);
    if (utmzone == kZoneFromLongitude)
        utmzone = kept;
    return out;
}

bool IsSpreadsheetName(std::string_view file)
{
    const std::size_t dot = file.rfind('.');
    const std::size_t slash = file.find_last_of("/\\");
    // The last dot must belong to the file name and not to a folder: "a.xls/data" has no
    // extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return false;
    const std::string ext = lowered(file.substr(dot));
    return ext == ".xls" || ext == ".xlsx";
}

} // namespace kestrane
