#include "survey/gm_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>


#include "numerics/data_file.h"
#include "numerics/file_replace.h"
#include "numerics/memory_budget.h"
#include "numerics/number_text.h"
#include "numerics/progress.h"
#include "survey/list_routines.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

constexpr const char *kNoValueColumn =
    QT_TRANSLATE_NOOP("kestrane::Messages", "The header line names no gravity or magnetic column.");
constexpr const char *kTooFewRows = QT_TRANSLATE_NOOP(
    "kestrane::Messages",
    "The file holds fewer than two data rows, or none with a gravity or magnetic value.");
constexpr const char *kReadStoppedText =
    QT_TRANSLATE_NOOP("kestrane::Messages", "Reading the data file was stopped.");
constexpr double kTopoTolerance = 1e-5;
// Rows between two looks at the interface while a file is read.
constexpr std::size_t kRowsPerPump = 8192;
// CR LF, so that the files read as lines in Windows tools as well.
constexpr std::string_view kEol = "\r\n";

bool contains(std::string_view text, std::string_view key)
{
    return text.find(key) != std::string_view::npos;
}

// True when the line has a lower-case letter other than the exponent's "e": every keyword the
// readers look for has one, a row of numbers has none, so most rows skip the keyword searches.
bool mayHoldKeyword(std::string_view line)
{
    for (const char c : line) {
        if (c >= 'a' && c <= 'z' && c != 'e')
            return true;
    }
    return false;
}

std::string lowerAscii(std::string_view text)
{
    std::string s(text);
    for (char &c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Lines of a text ended by LF, CR LF or a lone CR.
class LineReader
{
public:
    explicit LineReader(std::string_view text) : m_text(text)
    {
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF") // a UTF-8 byte-order mark
            m_text.remove_prefix(3);
    }

    // The number of the line next() gave last, 1 for the first line of the file.
    std::size_t lineNumber() const { return m_line; }
    double fraction() const
    {
        return m_text.empty() ? 1.0 : static_cast<double>(m_pos) / static_cast<double>(m_text.size());
    }

    bool next(std::string_view &line)
    {
        if (m_pos >= m_text.size())
            return false;
        ++m_line;
        const std::size_t end = m_text.find_first_of("\r\n", m_pos);
        if (end == std::string_view::npos) {
            line = m_text.substr(m_pos);
            m_pos = m_text.size();
            return true;
        }
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        if (m_text[end] == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n')
            ++m_pos;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 0;
};

// Field indices of the header's columns, -1 for a column the file does not have, and the number
// of recognised columns: a data row has at least that many fields.
struct Columns {
    int line = -1;
    int station = -1;
    int x = -1;
    int y = -1;
    int z = -1;
    int position = -1;
    int gravheight = -1;
    int magheight = -1;
    int grav = -1;
    int mag = -1;
    int gravweight = -1;
    int magweight = -1;
    int gravcomp = -1;
    int magcomp = -1;
    std::size_t recognised = 0;

    bool hasValueColumn() const { return grav >= 0 || mag >= 0; }
    // Profile files without positions measure along x.
    bool positionFromX() const { return x >= 0 && position < 0 && y < 0; }
};

bool isOneOf(std::string_view field, std::initializer_list<std::string_view> names)
{
    for (const auto n : names) {
        if (field == n)
            return true;
    }
    return false;
}

// Tests every field of a header against the rules, which call take(matches, column) once per
// column rule: a field that matches gives the column its index (a later field wins) and counts
// once for every rule it matches.
template <typename Rules> Columns matchHeaderFields(const std::string &loweredLine, Rules &&rules)
{
    Columns c;
    const arofstrM fields = ParseWordLine(loweredLine);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto take = [&](bool matches, int &column) {
            if (matches) {
                column = static_cast<int>(i);
                ++c.recognised;
            }
        };
        rules(std::string_view(fields[i]), c, take);
    }
    return c;
}

Columns parseGmHeader(std::string_view firstLine)
{
    const std::string lower = lowerAscii(firstLine);
    return matchHeaderFields(lower, [](std::string_view f, Columns &c, auto &&take) {
        take(contains(f, "prof") || f == "line", c.line);
        take(contains(f, "xpos") || f == "x", c.x);
        take(contains(f, "pick") || isOneOf(f, {"station", "number"}), c.station);
        take(contains(f, "ypos") || f == "y", c.y);
        take(contains(f, "zpos") || f == "z", c.z);
        take(contains(f, "gheight") || f == "galt", c.gravheight);
        take(contains(f, "mheight") || f == "malt", c.magheight);
        take(isOneOf(f, {"linepos", "pos", "prpos"}), c.position);
        take(isOneOf(f, {"mag", "mg"}), c.mag);
        take(isOneOf(f, {"grav", "gr"}), c.grav);
        take(isOneOf(f, {"grav_w", "gr_w"}), c.gravweight);
        take(isOneOf(f, {"mag_w", "mg_w"}), c.magweight);
        take(isOneOf(f, {"gcomp", "gcomponent"}), c.gravcomp);
        take(isOneOf(f, {"mcomp", "mcomponent"}), c.magcomp);
    });
}

// Geosoft headers mark units and comments with "/".
Columns parseXyzHeader(std::string_view firstLine)
{
    std::string lower = lowerAscii(firstLine);
    for (char &ch : lower) {
        if (ch == '/')
            ch = ' ';
    }
    return matchHeaderFields(lower, [](std::string_view f, Columns &c, auto &&take) {
        take(contains(f, "x()"), c.x);
        take(contains(f, "y()"), c.y);
        take(contains(f, "elevat"), c.z);
        take(contains(f, "progress") || contains(f, "distan"), c.position);
        take(contains(f, "grav"), c.grav);
        take(contains(f, "magn"), c.mag);
    });
}

// The current values of the ".gm" keyword rows; they apply to the station rows that follow.
struct KeywordDefaults {
    double gravheight = 0.0;
    double magheight = 0.0;
    double gravheighttype = 0.0;
    double magheighttype = 0.0;
    double gravbase = 1.0;
    double magbase = 1.0;
    double gravlevel = 0.0;
    double maglevel = 0.0;
    double gravcomp = 0.0;
    double magcomp = 0.0;
};

econrec settingsBlock(int entry, double value)
{
    econrec b;
    b.settings[static_cast<std::size_t>(entry)] = value;
    return b;
}

// True when the line holds a keyword.
bool applyKeywords(std::string_view line, KeywordDefaults &kw, std::vector<econrec> &blocks)
{
    if (!mayHoldKeyword(line))
        return false;
    bool found = false;
    if (contains(line, "geocoord")) {
        found = true;
        econrec b;
        b.pairs = ParseComplexLine(line, 0);
        blocks.push_back(std::move(b));
    }
    const struct {
        std::string_view key;
        int entry;
    } settingKeys[] = {{"inclin", kSetInclination},
                       {"declin", kSetDeclination},
                       {"field", kSetFieldIntensity},
                       {"azim", kSetAzimuth}};
    for (const auto &k : settingKeys) {
        if (contains(line, k.key)) {
            found = true;
            blocks.push_back(settingsBlock(k.entry, KeyValueInLine(line, k.key)));
        }
    }
    const struct {
        std::string_view key;
        double KeywordDefaults::*value;
    } valueKeys[] = {{"gheight", &KeywordDefaults::gravheight},
                     {"mheight", &KeywordDefaults::magheight},
                     {"gtypeh", &KeywordDefaults::gravheighttype},
                     {"mtypeh", &KeywordDefaults::magheighttype},
                     {"gbase", &KeywordDefaults::gravbase},
                     {"mbase", &KeywordDefaults::magbase}};
    for (const auto &k : valueKeys) {
        if (contains(line, k.key)) {
            found = true;
            kw.*k.value = KeyValueInLine(line, k.key);
        }
    }
    if (contains(line, "gborehole"))
        kw.gravlevel = KeyValueInLine(line, "gborehole");
    else if (contains(line, "glevel"))
        kw.gravlevel = KeyValueInLine(line, "glevel");
    if (contains(line, "mborehole"))
        kw.maglevel = KeyValueInLine(line, "mborehole");
    else if (contains(line, "mlevel"))
        kw.maglevel = KeyValueInLine(line, "mlevel");
    if (contains(line, "gcomp"))
        kw.gravcomp = KeyValueInLine(line, "gcomp");
    if (contains(line, "mcomp"))
        kw.magcomp = KeyValueInLine(line, "mcomp");
    return found || contains(line, "gborehole") || contains(line, "glevel")
        || contains(line, "mborehole") || contains(line, "mlevel") || contains(line, "gcomp");
}

bool blankLine(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool hasValue(PointTable::ConstRow row)
{
    return !isMissing(row[ptcol::grav]) || !isMissing(row[ptcol::mag]);
}

bool unboundNumber(double n) { return std::fabs(n - kUnboundLineNumber) < 0.01; }

// Binds the blocks still unbound to the line number of each station row. Blocks before
// m_first are bound. A line number that itself lies near the unbound marker leaves its blocks
// unbound (they take the next row's number); that number is remembered, not written into every
// such block per row, so many of those rows stay linear.
class BlockBinder
{
public:
    explicit BlockBinder(std::vector<econrec> &blocks) : m_blocks(blocks) {}

    void bind(double lineNumber)
    {
        m_pending = lineNumber;
        m_pendingEnd = m_blocks.size();
        if (unboundNumber(lineNumber))
            return;
        flush();
        m_first = m_blocks.size();
    }

    // Writes the last number into the blocks it reached; call once the rows are read.
    void flush()
    {
        for (std::size_t i = m_first; i < m_pendingEnd; ++i)
            m_blocks[i].linenumber = m_pending;
        m_first = m_pendingEnd;
    }

private:
    std::vector<econrec> &m_blocks;
    std::size_t m_first = 0;
    std::size_t m_pendingEnd = 0;
    double m_pending = kUnboundLineNumber;
};

using Fields = std::vector<std::string_view>;

double fieldValue(const Fields &fields, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size())
        return kMissing;
    return StrToValue(fields[static_cast<std::size_t>(index)], true, 0.0, 0.0);
}

// A row too short to be a station row that still looks like one (it starts with a number or
// "*"), not a comment: the values it lacks are values lost.
bool shortStationRow(const Fields &fields)
{
    return !fields.empty() && (fields.front() == "*" || !UnreadableField(fields.front()));
}

// The line number of a row: through CleanNumberText, whose text is the field itself when it holds
// only digits and points (the common case, read without a copy).
double lineNumberValue(std::string_view field)
{
    const bool plain = std::all_of(field.begin(), field.end(),
                                   [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.'; });
    if (plain)
        return StrToValue(field, true, 0, 0);
    return StrToValue(CleanNumberText(field), true, 0, 0);
}

// The columns every reader takes from the header, in table order. Returns how many of their
// fields could not be read.
std::size_t fillHeaderColumns(PointTable::Row row, const Columns &c, const Fields &fields)
{
    const std::pair<int, int> map[] = {
        {c.station, ptcol::station},       {c.x, ptcol::x},
        {c.y, ptcol::y},                   {c.z, ptcol::z},
        {c.position, ptcol::position},     {c.gravheight, ptcol::gravheight},
        {c.grav, ptcol::grav},             {c.mag, ptcol::mag},
        {c.gravweight, ptcol::gravweight}, {c.magweight, ptcol::magweight},
        {c.gravcomp, ptcol::gravcomp},     {c.magheight, ptcol::magheight},
        {c.magcomp, ptcol::magcomp},
    };
    std::size_t faults = 0;
    for (const auto &[index, column] : map) {
        if (index < 0)
            continue;
        const double v = fieldValue(fields, index);
        row[static_cast<std::size_t>(column)] = v;
        if (isMissing(v) && static_cast<std::size_t>(index) < fields.size()
            && UnreadableField(fields[static_cast<std::size_t>(index)]))
            ++faults;
    }
    if (c.positionFromX())
        row[ptcol::position] = row[ptcol::x];
    return faults;
}

// Defaults of the columns the header does not give.
void fillDefaults(PointTable::Row row, const Columns &c, const KeywordDefaults &kw)
{
    if (c.gravheight < 0)
        row[ptcol::gravheight] = kw.gravheight;
    if (c.gravweight < 0)
        row[ptcol::gravweight] = 1.0;
    if (c.magweight < 0)
        row[ptcol::magweight] = 1.0;
    if (c.gravcomp < 0)
        row[ptcol::gravcomp] = kw.gravcomp;
    if (c.magheight < 0)
        row[ptcol::magheight] = kw.magheight;
    if (c.magcomp < 0)
        row[ptcol::magcomp] = kw.magcomp;
    row[ptcol::gravlevel] = kw.gravlevel;
    row[ptcol::maglevel] = kw.maglevel;
    row[ptcol::gravheighttype] = kw.gravheighttype;
    row[ptcol::magheighttype] = kw.magheighttype;
    row[ptcol::gravbase] = kw.gravbase;
    row[ptcol::magbase] = kw.magbase;
}

// Coordinates and heights beyond these bounds are no survey on this planet; one such value would
// turn every computed value of its line into NaN, so the file is refused.
constexpr double kPlanBound = 1e8;   // |x|, |y|, |position| in metres
constexpr double kHeightBound = 1e5; // |z| and sensor heights in metres

struct BoundedColumn {
    int column;
    const char *name; // marked, so the window translates it inside the message
    double bound;
};

constexpr BoundedColumn kBoundedColumns[] = {
    {ptcol::x, QT_TRANSLATE_NOOP("kestrane::Messages", "x"), kPlanBound},
    {ptcol::y, QT_TRANSLATE_NOOP("kestrane::Messages", "y"), kPlanBound},
    {ptcol::position, QT_TRANSLATE_NOOP("kestrane::Messages", "position"), kPlanBound},
    {ptcol::z, QT_TRANSLATE_NOOP("kestrane::Messages", "elevation (z)"), kHeightBound},
    {ptcol::gravheight, QT_TRANSLATE_NOOP("kestrane::Messages", "gravity sensor height"),
     kHeightBound},
    {ptcol::magheight, QT_TRANSLATE_NOOP("kestrane::Messages", "magnetic sensor height"),
     kHeightBound},
};

// The shortest text that reads back as the value ("1e+308", not 309 digits).
std::string shortest(double v)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

Error outOfRange(std::size_t fileLine, const char *name, double value, double bound)
{
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "Line %1 of the file: the %2 %3 m lies outside the physical "
                                   "range of -%4 to %4 m."),
                 {std::to_string(fileLine), name, shortest(value), shortest(bound)}, kReadRejected);
}

// The first value of the row beyond its bound (the missing value is no value and passes); an
// Error with no message when every value is in range.
Error checkRowRange(PointTable::ConstRow row, std::size_t fileLine)
{
    for (const auto &b : kBoundedColumns) {
        const double v = row[static_cast<std::size_t>(b.column)];
        if (isValid(v) && !(std::fabs(v) <= b.bound))
            return outOfRange(fileLine, b.name, v, b.bound);
    }
    return {};
}

struct Topography {
    arofcomplexM profile;
    arpoi3d points;
};

// The topography section after a "topo" line. A topography point out of range refuses the file
// with its line in `error`.
Topography readTopographySection(const Columns &c, LineReader &rest, Error &error,
                                 std::string_view &errorLine)
{
    Topography t;
    DistinctPointAdder profile(t.profile, kTopoTolerance);
    TopoPointAdder plan(t.points);
    std::string_view line;
    const auto inRange = [&](std::initializer_list<std::pair<double, BoundedColumn>> values) {
        for (const auto &[v, b] : values) {
            if (isValid(v) && !(std::fabs(v) <= b.bound)) {
                error = outOfRange(rest.lineNumber(), b.name, v, b.bound);
                errorLine = line;
                return false;
            }
        }
        return true;
    };
    constexpr BoundedColumn position{0, QT_TRANSLATE_NOOP("kestrane::Messages", "topography position"),
                                     kPlanBound};
    constexpr BoundedColumn planX{0, QT_TRANSLATE_NOOP("kestrane::Messages", "topography x"),
                                  kPlanBound};
    constexpr BoundedColumn planY{0, QT_TRANSLATE_NOOP("kestrane::Messages", "topography y"),
                                  kPlanBound};
    constexpr BoundedColumn elevation{
        0, QT_TRANSLATE_NOOP("kestrane::Messages", "topography elevation"), kHeightBound};
    if (c.position >= 0 && c.z < 0 && c.y < 0) {
        while (rest.next(line)) {
            const arofdoubleM v = ParseDoubleLine(line);
            if (v.size() < 2)
                continue;
            if (!inRange({{v[0], position}, {v[1], elevation}}))
                return t;
            profile.add({v[0], v[1]});
        }
    } else if (c.x >= 0 && c.y >= 0 && c.position < 0 && c.z < 0) {
        while (rest.next(line)) {
            const arofdoubleM v = ParseDoubleLine(line);
            if (v.size() < 3)
                continue;
            if (!inRange({{v[0], planX}, {v[1], planY}, {v[2], elevation}}))
                return t;
            plan.add(v[0], v[1], v[2]);
        }
    }
    return t;
}

// Without a topography section, the stations' own elevations (a station without one adds
// nothing: the missing value is no elevation).
Topography stationTopography(const Columns &c, const PointTable &table)
{
    Topography t;
    DistinctPointAdder profile(t.profile, kTopoTolerance);
    TopoPointAdder plan(t.points);
    if (c.position >= 0 && c.z >= 0) {
        profile.reserve(table.size());
        for (const auto &row : table) {
            if (isValid(row[ptcol::z]))
                profile.add({row[ptcol::position], row[ptcol::z]});
        }
    } else if (c.z >= 0 && c.x >= 0 && c.y >= 0 && c.position < 0) {
        plan.reserve(table.size());
        for (const auto &row : table) {
            if (isValid(row[ptcol::z]))
                plan.add(row[ptcol::x], row[ptcol::y], row[ptcol::z]);
        }
    }
    return t;
}

// What one read collects before it is handed over.
struct ReadTable {
    PointTable rows;
    std::vector<econrec> blocks;
    bool nolinecolumn = false;
    Error error; // a refused row: the read ends with this message
    std::size_t errorLine = 0; // and the file line it names
    ReadFaults faults;
};

// The frame both layouts share: the header, the rows up to and including a line that contains
// "topo", the topography. The module state always takes the table; the survey takes the
// topography only when the read succeeds, so a refused file leaves a project as it was. A
// stopped read changes neither. releaseText is called once the text is no longer read, before
// the stations' topography is collected: a file's bytes need not stay beside it.
template <typename ReadLine, typename Finish>
Expected<void> readColumnText(std::string_view bytes, const std::function<void()> &releaseText,
                              survey &s, ModuleState &state, Progress &progress,
                              RejectedLine *where, Columns (*parseHeader)(std::string_view),
                              ReadLine &&readLine, Finish &&finishRows)
{
    const auto stopped = [&] { return progress.stopRequested(StopSource::Escape); };
    progress.stage(QT_TRANSLATE_NOOP("kestrane::Messages", "Reading the data file"));
    progress.fraction(0.0);

    LineReader lines(bytes);
    std::string_view line;
    const bool headerRead = lines.next(line);
    const Columns c = headerRead ? parseHeader(line) : Columns{};
    if (!c.hasValueColumn()) {
        state.pointtable.clear();
        state.geoblocks.clear();
        state.readfaults = {};
        state.nolinecolumn = false;
        if (where)
            *where = {1, headerRead ? std::string(line) : std::string(), Error(kNoValueColumn, kReadRejected)};
        return fail(kNoValueColumn, kReadRejected);
    }

    ReadTable t;
    // Each data row is a line of the text (ended by LF, CR LF or CR alone): a small file
    // reserves rows for its lines only.
    const auto ends = [&](char c) {
        return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), c));
    };
    t.rows.expectRows(std::max(ends('\n'), ends('\r')) + 1);
    bool topoSection = false;
    std::size_t sincePump = 0;
    RejectedLine firstBad;
    std::string_view badLine; // the line whose value is out of range
    while (lines.next(line)) {
        if (++sincePump == kRowsPerPump) {
            sincePump = 0;
            progress.fraction(lines.fraction());
            progress.pump();
            if (stopped())
                return fail(kReadStoppedText, kReadStopped);
        }
        const bool used = readLine(line, c, t, lines.lineNumber());
        if (!t.error.message.empty()) {
            badLine = line;
            t.errorLine = lines.lineNumber();
            break;
        }
        if (!used && firstBad.number == 0 && !blankLine(line))
            firstBad = {lines.lineNumber(), std::string(line), {}};
        if (mayHoldKeyword(line) && contains(line, "topo")) {
            topoSection = true;
            break;
        }
    }
    const std::size_t rowsEnd = lines.lineNumber();
    finishRows();
    Topography topo;
    if (t.error.message.empty() && topoSection) {
        topo = readTopographySection(c, lines, t.error, badLine);
        t.errorLine = lines.lineNumber();
    }
    if (t.error.message.empty()) {
        releaseText();
        if (!topoSection)
            topo = stationTopography(c, t.rows);
    }
    if (stopped())
        return fail(kReadStoppedText, kReadStopped);
    progress.fraction(1.0);

    if (!t.error.message.empty()) {
        // A refused file brings no rows.
        state.pointtable.clear();
        state.geoblocks.clear();
        state.readfaults = {};
        state.nolinecolumn = false;
        if (where)
            *where = {t.errorLine, std::string(badLine), t.error};
        return Unexpected(t.error);
    }
    // Rows none of which holds a value are no data either (a header followed by garbage).
    const bool enough = t.rows.size() >= 2
        && std::any_of(t.rows.begin(), t.rows.end(), [](PointTable::ConstRow r) { return hasValue(r); });
    state.pointtable = std::move(t.rows);
    state.geoblocks = std::move(t.blocks);
    // A refused file is told of by its refusal, not by its faults.
    state.readfaults = enough ? std::move(t.faults) : ReadFaults {};
    state.nolinecolumn = t.nolinecolumn;
    if (!enough) {
        if (where) {
            *where = firstBad.number != 0 ? firstBad : RejectedLine{rowsEnd + 1, {}, {}};
            where->reason = Error(kTooFewRows, kReadRejected);
        }
        return fail(kTooFewRows, kReadRejected);
    }
    s.profiletopo = std::move(topo.profile);
    s.topo3d = std::move(topo.points);
    return {};
}

Unexpected<Error> failedRead(Error e)
{
    e.code = kReadFailed;
    return Unexpected(std::move(e));
}

// The look at a file's start that tells a text file from a binary one.
constexpr std::size_t kFirstBlock = std::size_t(1) << 16;

// The bytes of a data file the user picked, through the one guard: a pipe, a device or a folder
// is refused at once; so is a file whose open would need more memory than the budget, and a file
// whose first block holds a NUL byte, which no text file holds (rejected as the file's fault).
Expected<std::string> readFileBytes(const std::string &fileName, std::uint64_t budget)
{
    const std::uint64_t room = budget ? budget : ModelMemoryBudget();
    const std::uint64_t cap = room / kOpenBytesPerFileByte;
    const char *tooLarge =
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is too large to open.");
    Expected<DataFile> data = OpenDataFile(std::filesystem::path(fileName),
                                           std::numeric_limits<std::uintmax_t>::max(), tooLarge);
    if (!data)
        return failedRead(data.error());
    if (data->size() > cap)
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The file \"%1\" holds %2: opening it needs about %3 "
                                          "of memory, more than the %4 the program may use."),
                        {fileName, MemorySizeText(double(data->size())),
                         MemorySizeText(double(data->size()) * double(kOpenBytesPerFileByte)),
                         MemorySizeText(double(room))},
                        kReadFailed);
    const Expected<std::string> start = ReadDataFileStart(*data, fileName, kFirstBlock);
    if (!start)
        return failedRead(start.error());
    if (start->find('\0') != std::string::npos)
        return fail(kNotTextFile, kReadRejected);
    Expected<std::string> bytes = ReadDataFileBytes(*data, fileName, cap, tooLarge);
    if (!bytes)
        return failedRead(bytes.error());
    AdviseHugePages(bytes->data(), bytes->capacity());
    return bytes;
}

// A file refused before its text was parsed. A binary one is the file's own fault, told as a
// file without a header is: the table and the blocks empty, `where` naming no line.
Unexpected<Error> refusedRead(const Error &error, ModuleState &state, RejectedLine *where)
{
    if (error.code == kReadRejected) {
        state.pointtable.clear();
        state.geoblocks.clear();
        state.readfaults = {};
        state.nolinecolumn = false;
        if (where)
            *where = {0, {}, error};
    }
    return Unexpected(error);
}

// Written through the one atomic-write helper, so a failed write leaves the old file as it was.
Expected<void> writeFileReplacing(const std::string &fileName, std::string_view bytes)
{
    if (!ReplaceFileContents(std::filesystem::path(fileName), bytes))
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write the file \"%1\"."),
                        {fileName});
    return {};
}

// The ".gm" layout; releaseText as for readColumnText.
Expected<void> readGmText(std::string_view bytes, const std::function<void()> &releaseText,
                          survey &s, ModuleState &state, Progress &progress, RejectedLine *where)
{
    KeywordDefaults kw;
    std::optional<BlockBinder> binder; // over the table's blocks, made with the first row
    Fields fields;
    return readColumnText(bytes, releaseText, s, state, progress, where, parseGmHeader,
                          [&](std::string_view line, const Columns &c, ReadTable &t,
                              std::size_t fileLine) {
        if (!binder)
            binder.emplace(t.blocks);
        const bool keywords = applyKeywords(line, kw, t.blocks);
        // A coordinate row is never a station: a file with five or more coordinate pairs on a
        // line would otherwise gain a station of no line and lose the coordinates.
        if (mayHoldKeyword(line) && contains(line, "geocoord"))
            return true;
        ParseWordViews(line, fields);
        if (fields.size() < c.recognised) {
            if (!keywords && shortStationRow(fields))
                t.faults.note(fileLine, c.recognised - fields.size());
            return keywords;
        }
        const PointTable::Row row = t.rows.appendRow();
        std::size_t faults = 0;
        if (c.line >= 0) {
            const auto index = static_cast<std::size_t>(c.line);
            row[ptcol::line] = index < fields.size() ? lineNumberValue(fields[index]) : kMissing;
            if (isMissing(row[ptcol::line]) && index < fields.size() && UnreadableField(fields[index]))
                ++faults;
        } else {
            row[ptcol::line] = 0.0;
            t.nolinecolumn = true;
        }
        // Blocks still unbound take this row's line.
        binder->bind(row[ptcol::line]);
        faults += fillHeaderColumns(row, c, fields);
        t.faults.note(fileLine, faults);
        fillDefaults(row, c, kw);
        t.error = checkRowRange(row, fileLine);
        return keywords || hasValue(row);
    },
                          [&] {
        if (binder)
            binder->flush();
    });
}

// The ".xyz" layout.
Expected<void> readXyzText(std::string_view bytes, const std::function<void()> &releaseText,
                           survey &s, ModuleState &state, Progress &progress, RejectedLine *where)
{
    const KeywordDefaults kw; // the layout has no keyword rows
    double lineNumber = 0.0;
    Fields fields;
    return readColumnText(bytes, releaseText, s, state, progress, where, parseXyzHeader,
                          [&](std::string_view line, const Columns &c, ReadTable &t,
                              std::size_t fileLine) {
        const bool lineRow = contains(line, "line");
        if (lineRow) {
            const arofdoubleM numbers = ParseDoubleLine(line);
            if (!numbers.empty())
                lineNumber = numbers.back();
        }
        ParseWordViews(line, fields);
        if (fields.size() < c.recognised) {
            if (!lineRow && shortStationRow(fields))
                t.faults.note(fileLine, c.recognised - fields.size());
            return lineRow;
        }
        const PointTable::Row row = t.rows.appendRow();
        row[ptcol::line] = lineNumber;
        t.faults.note(fileLine, fillHeaderColumns(row, c, fields));
        fillDefaults(row, c, kw);
        // A row without values is dropped again, unless it is the only one.
        const bool noValue = !hasValue(row);
        if (!noValue || t.rows.size() == 1)
            t.error = checkRowRange(row, fileLine);
        else
            t.rows.pop_back();
        return lineRow || !noValue;
    },
                          [] {});
}

// A calculated value stands where the forward problem gives one: at a station that carries an
// observed value of the method. Elsewhere, and where no calculation reached the station, the
// file holds the missing value.
double calculatedOrMissing(double observed, double calculated)
{
    return isValid(observed) ? calculated : kMissing;
}

} // namespace

double KeyValueInLine(std::string_view line, std::string_view key)
{
    std::string text(line);
    for (char &c : text) {
        if (c == '=' || c == ':')
            c = ' ';
    }
    const arofstrM fields = ParseWordLine(text);
    double value = kMissing;
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        if (contains(fields[i], key))
            value = StrToValue(fields[i + 1], true, 0.0, 0.0);
    }
    return value;
}

std::string CleanNumberText(std::string_view text)
{
    const bool keepMinus = isValid(StrToValue(text));
    std::string out;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || c == '.' || (c == '-' && keepMinus))
            out.push_back(c);
    }
    return out;
}

Expected<void> ReadDataText(std::string_view bytes, survey &s, ModuleState &state,
                            RejectedLine *where)
{
    NullProgress none;
    return ReadDataText(bytes, s, state, none, where);
}

Expected<void> ReadDataText(std::string_view bytes, survey &s, ModuleState &state,
                            Progress &progress, RejectedLine *where)
{
    return readGmText(bytes, [] {}, s, state, progress, where);
}

Expected<void> ReadAltDataText(std::string_view bytes, survey &s, ModuleState &state,
                               RejectedLine *where)
{
    NullProgress none;
    return ReadAltDataText(bytes, s, state, none, where);
}

Expected<void> ReadAltDataText(std::string_view bytes, survey &s, ModuleState &state,
                               Progress &progress, RejectedLine *where)
{
    return readXyzText(bytes, [] {}, s, state, progress, where);
}

Expected<void> ReadDataFile(const std::string &fileName, survey &s, ModuleState &state,
                            RejectedLine *where)
{
    NullProgress none;
    return ReadDataFile(fileName, s, state, none, where);
}

Expected<void> ReadDataFile(const std::string &fileName, survey &s, ModuleState &state,
                            Progress &progress, RejectedLine *where, std::uint64_t memoryBudget)
{
    auto bytes = readFileBytes(fileName, memoryBudget);
    if (!bytes)
        return refusedRead(bytes.error(), state, where);
    return readGmText(*bytes, [&bytes] { std::string().swap(*bytes); }, s, state, progress, where);
}

Expected<void> ReadAltDataFile(const std::string &fileName, survey &s, ModuleState &state,
                               RejectedLine *where)
{
    NullProgress none;
    return ReadAltDataFile(fileName, s, state, none, where);
}

Expected<void> ReadAltDataFile(const std::string &fileName, survey &s, ModuleState &state,
                               Progress &progress, RejectedLine *where,
                               std::uint64_t memoryBudget)
{
    auto bytes = readFileBytes(fileName, memoryBudget);
    if (!bytes)
        return refusedRead(bytes.error(), state, where);
    return readXyzText(*bytes, [&bytes] { std::string().swap(*bytes); }, s, state, progress,
                       where);
}

std::string ObsDataText(const survey &s, bool observed)
{
    std::string out = "line prpos xpos ypos z grav mag gheight mheight gcomp mcomp";
    out += kEol;
    for (const tlinesd &ln : s.lines) {
        std::vector<const obs *> points;
        for (const int index : ln.pointindex) {
            if (index >= 0 && static_cast<std::size_t>(index) < s.allpoints.size())
                points.push_back(&s.allpoints[static_cast<std::size_t>(index)]);
        }
        // The blocks bind to the station rows after them: without stations of its own, a line's
        // coordinates and settings would go to the next line.
        if (points.empty())
            continue;
        if (ln.geocoords.size() > 1) {
            out += DoubleArrayToStr(ComplexToDoubles(ln.geocoords), "geocoord ", 1, true);
            out += kEol;
        }
        if (!ln.linesettings.empty()) {
            const auto setting = [&](int i) {
                const auto k = static_cast<std::size_t>(i);
                return k < ln.linesettings.size() ? ln.linesettings[k] : kMissing;
            };
            const std::pair<std::string_view, int> rows[] = {{"inclination ", kSetInclination},
                                                             {"declination ", kSetDeclination},
                                                             {"azimuth ", kSetAzimuth},
                                                             {"field ", kSetFieldIntensity}};
            for (const auto &[label, entry] : rows) {
                out += label;
                out += ValueToStr(setting(entry), 1, true);
                out += kEol;
            }
        }
        for (const obs *p : points) {
            const double values[] = {ln.linenumber, p->position, p->x, p->y, p->z};
            for (const double v : values) {
                out += ValueToStr(v, 0, true);
                out += ' ';
            }
            const double grav = observed ? p->grav : calculatedOrMissing(p->grav, p->gravcalc);
            const double mag = observed ? p->mag : calculatedOrMissing(p->mag, p->magcalc);
            out += ValueToStr(grav, 3, true);
            out += ' ';
            out += ValueToStr(mag, 2, true);
            out += ' ';
            out += ValueToStr(p->gravheight, 0, true);
            out += ' ';
            out += ValueToStr(p->magheight, 0, true);
            out += ' ';
            out += std::to_string(p->gravcomp);
            out += ' ';
            out += std::to_string(p->magcomp);
            out += kEol;
        }
    }
    return out;
}

Expected<void> WriteObsDataFile(const std::string &fileName, const survey &s, bool observed)
{
    return writeFileReplacing(fileName, ObsDataText(s, observed));
}

} // namespace kestrane
