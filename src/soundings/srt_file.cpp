/*
 * Turns shot-receiver travel-time picks from text into gathers, one per shot. ReadSRTText finds
 * the header, collects picks and an optional plan polyline, moves positions onto the active line
 * or shifts them with answers from SrtQuestions, drops picks outside the mesh, then sorts and
 * groups the rest. ReadSRTFile feeds it a file's bytes and condenses the line faults into one
 * warning. The VS path first rewrites its shot blocks as SRT text, so both formats pass the same
 * checks. The target is assigned only once nothing can fail any more.
 */
#include "soundings/srt_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

#include "numerics/number_text.h"
#include "numerics/translatable.h"
#include "sounding_text.h"

namespace kestrane {

namespace {

constexpr double kSamePosition = 1e-8;
// Reach of the lookup in the position table. It is wider than kSamePosition, so a pick whose own
// coordinate was merged into a neighbour still finds that neighbour.
constexpr double kTableMatch = 1e-7;

// One shot-receiver pair with its time. Both depths are stored as absolute values, whatever sign
// the file uses.
struct Pick {
    double sx, sz, rx, rz, t;
};

using soundingtext::lower;
using soundingtext::readBytes;
using soundingtext::splitLines;

bool contains(std::string_view word, std::string_view part) { return word.find(part) != std::string_view::npos; }

// The point at `fraction` (0 .. 1) of the polyline's length.
complexM pointAlong(const arofcomplexM &line, double fraction)
{
    double total = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i)
        total += std::hypot(line[i].re - line[i - 1].re, line[i].im - line[i - 1].im);
    double wanted = std::clamp(fraction, 0.0, 1.0) * total;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double seg = std::hypot(line[i].re - line[i - 1].re, line[i].im - line[i - 1].im);
        // Zero-length segments are passed over, which also keeps the division defined. For (0, 0),
        // (3, 4), (3, 10) and fraction 0.5 the total is 11 and wanted is 5.5; the first segment
        // uses up 5, and 0.5 of the second segment's 6 gives (3, 4.5).
        if (wanted <= seg && seg > 0.0) {
            const double f = wanted / seg;
            return {line[i - 1].re + f * (line[i].re - line[i - 1].re), line[i - 1].im + f * (line[i].im - line[i - 1].im)};
        }
        wanted -= seg;
    }
    // Reached when rounding leaves a tiny rest after the last segment, or when the line has no
    // length; the line must not be empty.
    return line.back();
}

} // namespace

Expected<ReadFaults> ReadSRTText(std::string_view text, adatasurv &target, const SrtRange &range,
                                 SrtQuestions &questions)
{
    const std::vector<std::string_view> lines = splitLines(text);
    std::size_t row = 0;
    while (row < lines.size()) {
        const std::string l = lower(lines[row]);
        if (contains(l, "sx") && contains(l, "rx"))
            break;
        ++row;
    }
    // Covers both cases: row equals the line count when no header was found, and is the last index
    // when nothing follows it.
    if (row + 1 >= lines.size())
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The SRT file has no header line naming the sx and rx columns, or no rows after it."));

    // Columns.
    const std::string header = lower(lines[row]);
    const arofstrM words = ParseWordLine(header);
    // Names match as substrings: "sx sz rx ft" gives columns 0, 1, 2 and 3 and leaves rz at -1. If
    // several words match a position or depth name the last one wins, while time keeps its first
    // match.
    int sxCol = -1, rxCol = -1, szCol = -1, rzCol = -1, tCol = -1;
    for (int i = 0; i < static_cast<int>(words.size()); ++i) {
        const std::string &w = words[static_cast<std::size_t>(i)];
        if (contains(w, "sx"))
            sxCol = i;
        if (contains(w, "rx"))
            rxCol = i;
        if (contains(w, "sz"))
            szCol = i;
        if (contains(w, "rz"))
            rzCol = i;
        if (tCol < 0 && (contains(w, "fb") || contains(w, "ftb") || contains(w, "ft") || contains(w, "t0") || contains(w, "obs")))
            tCol = i;
    }
    if (sxCol < 0 || rxCol < 0 || tCol < 0)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The SRT file's header names no shot position, receiver position or time column."));
    // A row needs more fields than this index. Depth columns are checked apart because the header
    // may lack them.
    const std::size_t required = static_cast<std::size_t>(std::max({sxCol, rxCol, tCol}));

    std::vector<Pick> picks;
    arofcomplexM plan;
    std::vector<std::string_view> fields;
    // Lines that are no pick, no plan row and not blank: one fault each, by file line.
    ReadFaults unread;
    const auto unreadable = [&] { unread.note(row + 1, 1); };
    for (++row; row < lines.size(); ++row) {
        // The fields are views into this lowered copy, so they are valid only within the same pass
        // of the loop.
        const std::string l = lower(lines[row]);
        ParseWordViews(l, fields);
        if (contains(l, "geocoord") || contains(l, "gcoord")) {
            arofdoubleM numbers;
            for (std::string_view f : fields)
                if (const double v = StrToValue(f); !isMissing(v))
                    numbers.push_back(v);
            // A later plan row replaces an earlier one. Words were dropped above, so "geocoord 0 0
            // 100 50" gives the points (0, 0) and (100, 50); an odd last number is ignored.
            plan.clear();
            for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
                plan.push_back({numbers[i], numbers[i + 1]});
            continue;
        }
        if (fields.empty())
            continue;
        if (fields.size() <= required) {
            unreadable();
            continue;
        }
        // A row too short for a depth column of the header is a bad row like any other.
        const auto depth = [&](int col, double &out) {
            if (col < 0) {
                out = 0.0;
                return true;
            }
            if (static_cast<std::size_t>(col) >= fields.size())
                return false;
            out = std::abs(StrToValue(fields[static_cast<std::size_t>(col)]));
            return true;
        };
        // A column holding no number ("*", the missing value, aside) makes the line unreadable;
        // a pick that reads but is refused below is no fault of the file.
        const auto holdsNoNumber = [&](int col) {
            return col >= 0 && static_cast<std::size_t>(col) < fields.size()
                   && UnreadableField(fields[static_cast<std::size_t>(col)]);
        };
        Pick p{};
        p.rx = StrToValue(fields[static_cast<std::size_t>(rxCol)]);
        p.sx = StrToValue(fields[static_cast<std::size_t>(sxCol)]);
        p.t = StrToValue(fields[static_cast<std::size_t>(tCol)]);
        const int read[] = {sxCol, rxCol, tCol, szCol, rzCol};
        if (!depth(szCol, p.sz) || !depth(rzCol, p.rz)
            || std::any_of(std::begin(read), std::end(read), holdsNoNumber)) {
            unreadable();
            continue;
        }
        // Only x is compared: a pair with equal x is dropped even when the depths differ.
        if (isMissing(p.rx) || isMissing(p.sx) || p.rx == p.sx)
            continue;
        if (isMissing(p.t) || !(p.t > 0.0))
            continue;
        if (p.sz > range.maxDepth || p.rz > range.maxDepth)
            continue;
        picks.push_back(p);
    }

    // Distinct positions, ascending.
    // (Sorted first, so a long file costs n log n, not n squared.)
    arofdoubleM all;
    for (const Pick &p : picks) {
        all.push_back(p.sx);
        all.push_back(p.rx);
    }
    std::sort(all.begin(), all.end());
    // Each value is compared with the last one kept, which needs the ascending order: 10,
    // 10.000000001 and 12 leave 10 and 12.
    arofdoubleM positions;
    for (const double v : all)
        if (positions.empty() || std::abs(v - positions.back()) >= kSamePosition)
            positions.push_back(v);

    // Onto the active line through the plan polyline, else a shift along the line.
    bool offered = false;
    // Positions are spread over the polyline in proportion: with positions from 0 to 100 and a
    // polyline 200 long, position 50 lands 100 along it. A single distinct position has no span
    // and goes to the start.
    if (plan.size() >= 2 && !positions.empty()) {
        const double p0 = positions.front();
        const double span = positions.back() - p0;
        arofcomplexM points;
        for (const double p : positions)
            points.push_back(pointAlong(plan, span > 0.0 ? (p - p0) / span : 0.0));
        arofdoubleM onLine;
        const auto answer = questions.projectOntoLine(points, onLine);
        // Any answer but NotPossible counts as an offer, accepted or not, so a user who declines
        // the projection is not asked for a shift as well.
        offered = answer != SrtQuestions::Projection::NotPossible;
        if (answer == SrtQuestions::Projection::Accepted && onLine.size() == positions.size()) {
            const auto project = [&](double v) {
                // The first entry within reach (entries are ascending).
                const auto it = std::lower_bound(positions.begin(), positions.end(), v - kTableMatch);
                if (it != positions.end() && std::abs(*it - v) < kTableMatch)
                    return onLine[static_cast<std::size_t>(it - positions.begin())];
                return onLine.front();
            };
            for (Pick &p : picks) {
                p.sx = project(p.sx);
                p.rx = project(p.rx);
            }
        }
    }
    if (!offered && !picks.empty()) {
        const std::optional<std::string> answer =
            questions.inputText(QT_TRANSLATE_NOOP("kestrane::Messages", "Set horizontal shift,m"), "0");
        // A cancelled question shifts by zero; an answer that is no number reads as the missing
        // value and leaves the picks alone too.
        const double shift = answer ? StrToValue(*answer) : 0.0;
        if (!isMissing(shift))
            for (Pick &p : picks) {
                p.sx += shift;
                p.rx += shift;
            }
    }

    // Has to follow the projection or shift, because the range is tested against the moved
    // coordinates. The negated form also removes NaN.
    std::erase_if(picks, [&](const Pick &p) {
        return !(p.sx >= range.xmin && p.sx <= range.xmax && p.rx >= range.xmin && p.rx <= range.xmax);
    });
    if (picks.size() < 3)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The SRT file has fewer than three picks within the mesh."));
    // Brings the picks of one shot together, which the grouping below relies on. Picks equal in
    // the four keys keep their file order, and none is removed.
    std::stable_sort(picks.begin(), picks.end(), [](const Pick &a, const Pick &b) {
        return std::tie(a.sx, a.sz, a.rx, a.rz) < std::tie(b.sx, b.sz, b.rx, b.rz);
    });

    adatasurv gathers;
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const Pick &p = picks[i];
        // A gather starts when shot x or depth changes, compared exactly: picks at shot x 0, 0 and
        // 20 with equal depth make two gathers.
        if (i == 0 || p.sx != picks[i - 1].sx || p.sz != picks[i - 1].sz) {
            aasource g;
            g.x = p.sx;
            g.depth = p.sz;
            gathers.push_back(std::move(g));
        }
        aasource &g = gathers.back();
        g.receiverx.push_back(p.rx);
        g.receiverdepth.push_back(p.rz);
        g.times.push_back(p.t);
        g.calctimes.push_back(kMissing);
    }
    target = std::move(gathers);
    return unread;
}

// Unreadable lines do not fail the load: they come back as one warning with their count and line
// numbers. An empty list means there were none.
Expected<std::vector<Error>> ReadSRTFile(const std::string &fileName, adatasurv &target,
                                         const SrtRange &range, SrtQuestions &questions)
{
    const Expected<std::string> text = readBytes(fileName);
    if (!text)
        return fail(text.error());
    const Expected<ReadFaults> unread = ReadSRTText(*text, target, range, questions);
    if (!unread)
        return fail(unread.error());
    std::vector<Error> warnings;
    if (unread->count > 0)
        warnings.emplace_back(
            unread->oneLine()
                ? QT_TRANSLATE_NOOP("kestrane::Messages",
                                    "Lines of the file %1 that could not be read: %2 (file line "
                                    "%3). A line without a number in each column of the header "
                                    "is left out.")
                : QT_TRANSLATE_NOOP("kestrane::Messages",
                                    "Lines of the file %1 that could not be read: %2 (file lines "
                                    "%3). A line without a number in each column of the header "
                                    "is left out."),
            std::vector<std::string>{fileName, std::to_string(unread->count), unread->linesText()},
            0);
    return warnings;
}

// Flattens shot blocks into one SRT row per receiver. A shot line "10 2 1.5" followed by "20 0.01"
// and "30 0.02" yields two rows with sx 10 and sz -1.5. There is no rz column, so ReadSRTText sets
// the receiver depths to zero.
std::string VSToSRTText(std::string_view text)
{
    const std::vector<std::string_view> lines = splitLines(text);
    std::ostringstream out;
    out.precision(14);
    out << std::scientific;
    out << "sx sz rx ft\n";
    std::vector<std::string_view> fields;
    const auto numbers = [&](std::string_view line) {
        arofdoubleM v;
        ParseWordViews(line, fields);
        // Every field counts; one that is no number reads as the missing value.
        for (std::string_view f : fields)
            v.push_back(StrToValue(f));
        return v;
    };
    std::size_t row = 2; // two title lines
    while (row < lines.size()) {
        const arofdoubleM shot = numbers(lines[row++]);
        if (shot.size() < 3)
            continue;
        const double sx = shot[0];
        const double sz = isMissing(shot[2]) ? 0.0 : shot[2];
        // The count read as a whole number; never more receiver lines than the file has left.
        const double count = std::clamp(roundHalfEven(shot[1]), 0.0, static_cast<double>(lines.size() - row));
        // Here row is already past the shot line. With 10 lines, row at 3 and a stated count of
        // 50, the clamp gives 7 and end is 10.
        const std::size_t end = row + static_cast<std::size_t>(count);
        for (; row < end; ++row) {
            const arofdoubleM r = numbers(lines[row]);
            // A receiver line too short to use still takes up one of the counted lines.
            if (r.size() < 2)
                continue;
            out << sx << ' ' << -std::abs(sz) << ' ' << r[0] << ' ' << r[1] << '\n';
        }
    }
    return out.str();
}

// The converted text has no plan row, so no projection is offered and, given usable picks, the
// shift question is asked.
Expected<std::vector<Error>> ConvertVSFile(const std::string &fileName, adatasurv &target,
                                           const SrtRange &range, SrtQuestions &questions)
{
    const Expected<std::string> text = readBytes(fileName);
    if (!text)
        return fail(text.error());
    // The converted text holds numbers only: none of its lines is unreadable.
    const Expected<ReadFaults> read = ReadSRTText(VSToSRTText(*text), target, range, questions);
    if (!read)
        return fail(read.error());
    return std::vector<Error>{};
}

// Only the extension counts, and folders are stripped first so that a dot in a folder name is not
// mistaken for it. Upper case matches, and so does a longer extension such as "vs2".
bool IsVSFileName(std::string_view fileName)
{
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    return dot != std::string_view::npos && contains(lower(base.substr(dot + 1)), "vs");
}

} // namespace kestrane
