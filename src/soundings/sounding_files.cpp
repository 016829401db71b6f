/*
 * Reads VES and MT soundings from text into station lists. Lines are lowercased and recognised by
 * keywords found anywhere in them; a "pos" line marks a station and the value lines around it
 * supply its data. The text readers clear the list, fill it, and then replace the positions by
 * projected ones if plan coordinates were given and confirmed. The file readers load the bytes,
 * call the text readers and pass the stations on for position and range handling, so a file that
 * cannot be read leaves the caller's list untouched.
 */
#include "soundings/sounding_files.h"

#include <algorithm>
#include <cmath>

#include "numerics/number_text.h"
#include "numerics/statistics.h"
#include "numerics/translatable.h"
#include "sounding_text.h"

namespace kestrane {

namespace {

using soundingtext::lower;
using soundingtext::splitLines;

bool contains(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

// The projected line positions when the table has a row per station and the user confirms.
std::optional<arofdoubleM> projected(const ProjectionTable &table, std::size_t stations, DataProjection *projection)
{
    // Rows and stations are paired by index alone, so a differing count makes the table unusable
    // and the positions from the "pos" lines stand.
    if (!projection || table.empty() || table.size() != stations)
        return std::nullopt;
    std::optional<arofdoubleM> positions = projection->projectAndConfirm(table);
    if (positions && positions->size() != stations)
        return std::nullopt;
    return positions;
}

ar3a planRow(double x, double y)
{
    ar3a row{};
    row[kProjX] = x;
    row[kProjY] = y;
    return row;
}

// The VES reader's lists, kept from station to station.
struct VESLists {
    arofdoubleM ab2;
    arofdoubleM mn;
    arofdoubleM rho;

    // AB/2 and resistivity are paired by index, so their counts must agree, and a station needs at
    // least two readings.
    bool complete() const { return ab2.size() == rho.size() && rho.size() >= 2; }

    vesdata readings() const
    {
        arofdoubleM spacing = mn;
        // Spacings that do not match the resistivities in number cannot be paired with them, so
        // all are discarded and one common value, a third of MinValue(ab2), serves every reading.
        if (spacing.size() != rho.size())
            spacing.clear();
        if (spacing.empty())
            spacing.assign(rho.size(), MinValue(ab2) / 3.0);
        // A value that is no number stays a reading without an observed value at its own
        // spacing: dropped, it would let the later readings take its place in the station's
        // order, which the plot and the comparison of stations go by. The inversion leaves it
        // out of its data.
        vesdata out;
        for (std::size_t j = 0; j < rho.size(); ++j)
            out.push_back(SymmetricReading(ab2[j], spacing[j], rho[j]));
        return out;
    }
};

void fitToPeriods(arofdoubleM &values, std::size_t n) { values.resize(n, kMissing); }

} // namespace

// Skips the first word, whatever it is, and makes one entry of each later word, so values keep
// their column: "ro_a 12 x 30" gives three entries, with 30 still third. The keyword must
// therefore be a single word.
arofdoubleM ParseKeywordValues(std::string_view line)
{
    std::vector<std::string_view> words;
    ParseWordViews(line, words);
    arofdoubleM out;
    if (words.size() > 1)
        out.reserve(words.size() - 1);
    for (std::size_t i = 1; i < words.size(); ++i)
        out.push_back(StrToValue(words[i]));
    return out;
}

// A station's readings are stored only when the next "pos" line arrives or the text ends, since
// its lists follow its own "pos" line. The lists are not cleared in between, so stations with the
// same spacings need to give them once.
void ReadVESText(std::string_view text, starr &stations, DataProjection *projection)
{
    stations.clear();
    ProjectionTable table;
    VESLists lists;
    const std::vector<std::string_view> lines = splitLines(text);
    bool lastWasPos = false;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::string l = lower(lines[li]);
        const arofdoubleM numbers = ParseDoubleLine(l);
        if (contains(l, "xyz") && numbers.size() >= 2)
            table.push_back(planRow(numbers[0], numbers[1]));
        // Reset on each line, so after the loop it tells whether the very last line was a "pos"
        // line.
        lastWasPos = contains(l, "pos") && !numbers.empty();
        if (lastWasPos) {
            if (stations.empty()) {
                stations.push_back(statp{});
                stations.back().position = numbers[0];
            } else if (lists.complete()) {
                stations.back().readings = lists.readings();
                // A "pos" line that ends the text only closes the station before it; opening
                // another would leave one without readings.
                if (li + 1 < lines.size()) {
                    stations.push_back(statp{});
                    stations.back().position = numbers[0];
                }
            }
        }
        if (contains(l, "mn"))
            lists.mn = numbers;
        // "ab/2" must be tested first because it also contains "ab". A plain "ab" line holds full
        // spacings and is halved: 200 becomes 100.
        if (contains(l, "ab/2")) {
            lists.ab2 = numbers;
        } else if (contains(l, "ab")) {
            lists.ab2 = numbers;
            for (double &v : lists.ab2)
                v /= 2.0;
        }
        if (contains(l, "app.res") || contains(l, "ro_a"))
            lists.rho = ParseKeywordValues(l);
    }
    // Stores the last station, unless a closing "pos" line has already done so in the loop.
    if (!lastWasPos && !stations.empty() && lists.complete())
        stations.back().readings = lists.readings();

    if (const std::optional<arofdoubleM> positions = projected(table, stations.size(), projection))
        for (std::size_t i = 0; i < stations.size(); ++i)
            stations[i].position = (*positions)[i];
}

Expected<void> ReadVESFile(const std::string &fileName, starr &stations, VESEngine &engine,
                           const StationRange &range, DataProjection *projection,
                           StationPositionsDialog &dialog)
{
    const Expected<std::string> text = soundingtext::readBytes(fileName);
    if (!text)
        return fail(text.error());
    ReadVESText(*text, stations, projection);
    // A text without stations is no error: the engine is not touched and the caller finds an empty
    // list.
    if (stations.empty())
        return {};
    // The engine is given the address of the caller's list, so that list has to stay alive while
    // the engine uses it.
    if (engine.stations() != &stations)
        engine.setStations(&stations);
    engine.VESStationsSetup(range, dialog);
    return {};
}

// Collects the raw lists of each station first, then fits them to the periods, drops missing
// periods and sorts. The result names the stations whose counts did not fit, by file line.
ReadFaults ReadMTText(std::string_view text, tmstations &stations, DataProjection *projection)
{
    stations.clear();
    ProjectionTable table;
    // Runs parallel to stations, counted from 1.
    std::vector<std::size_t> posLines; // the file line that starts each station
    const std::vector<std::string_view> lines = splitLines(text);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::string l = lower(lines[li]);
        const arofdoubleM numbers = ParseDoubleLine(l);
        if (contains(l, "pos") && !numbers.empty()) {
            stations.push_back(tmstation{});
            // Positions and plan coordinates take the same factor, so projected positions can
            // replace these directly: 2.5 is stored as 2500.
            stations.back().position = numbers[0] * 1000.0;
            posLines.push_back(li + 1);
        }
        if (contains(l, "xyz") && numbers.size() >= 2)
            table.push_back(planRow(numbers[0] * 1000.0, numbers[1] * 1000.0));
        // Value lines before the first "pos" line belong to no station and are skipped; "xyz"
        // lines are taken above this test and may stand anywhere.
        if (stations.empty())
            continue;
        tmstation &s = stations.back();
        if (contains(l, "per"))
            s.periods = ParseKeywordValues(l);
        // Frequencies are stored as periods, 0.01 becoming 100, and replace any periods the
        // station already had.
        if (contains(l, "frq")) {
            s.periods = ParseKeywordValues(l);
            // A zero frequency has no period: it is dropped like a value that is no number.
            for (double &v : s.periods)
                v = isMissing(v) || v == 0.0 ? kMissing : 1.0 / v;
        }
        if (contains(l, "app.res") || contains(l, "ro_a"))
            s.rhoobs = ParseKeywordValues(l);
        if (contains(l, "phas") || contains(l, "phi"))
            s.phaseobs = ParseKeywordValues(l);
    }

    if (const std::optional<arofdoubleM> positions = projected(table, stations.size(), projection))
        for (std::size_t i = 0; i < stations.size(); ++i)
            stations[i].position = (*positions)[i];

    // A line of values longer than the periods loses its last values; a shorter one, unless it
    // is absent (a station without phases), leaves its last periods without one.
    const auto unfitting = [](const arofdoubleM &values, std::size_t periods) {
        // With 4 periods, 5 or 3 values do not fit, while 4 or none do.
        return values.size() > periods || (!values.empty() && values.size() < periods);
    };
    ReadFaults unfit;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        tmstation &s = stations[i];
        // Compared before missing periods are dropped, because the values were written against the
        // full line. A station is noted once even if both lists fail.
        if (unfitting(s.rhoobs, s.periods.size()) || unfitting(s.phaseobs, s.periods.size()))
            unfit.note(posLines[i], 1);
        // After this all three lists have one length, which the indexing by p below relies on.
        fitToPeriods(s.rhoobs, s.periods.size());
        fitToPeriods(s.phaseobs, s.periods.size());
        // Keeps a period and its two values together through filtering and sorting. Periods 10,
        // missing, 0.1 with resistivities 50, 60, 70 become 0.1, 10 with 70, 50.
        struct Row {
            double period, rho, phase;
        };
        std::vector<Row> rows;
        rows.reserve(s.periods.size());
        for (std::size_t p = 0; p < s.periods.size(); ++p)
            if (!isMissing(s.periods[p]))
                rows.push_back({s.periods[p], s.rhoobs[p], s.phaseobs[p]});
        // Stable: equal periods keep their order, as the neighbour exchange of the file's
        // convention leaves them.
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.period < b.period; });
        s.periods.clear();
        s.rhoobs.clear();
        s.phaseobs.clear();
        for (const Row &r : rows) {
            s.periods.push_back(r.period);
            s.rhoobs.push_back(r.rho);
            s.phaseobs.push_back(r.phase);
        }
        // Sized last, to the periods that remain, so calculated and observed values share their
        // indices.
        s.rhocalc.assign(s.periods.size(), kMissing);
        s.phasecalc.assign(s.periods.size(), kMissing);
    }
    return unfit;
}

// An unreadable file is the only failure returned here; mismatched counts come back as a warning
// beside the stations that were read.
Expected<std::vector<Error>> ReadMTFile(const std::string &fileName, tmstations &stations,
                                        const StationRange &range, DataProjection *projection,
                                        StationPositionsDialog &dialog)
{
    const Expected<std::string> text = soundingtext::readBytes(fileName);
    if (!text)
        return fail(text.error());
    const ReadFaults unfit = ReadMTText(*text, stations, projection);
    std::vector<Error> warnings;
    // Two complete sentences, for one line and for several, so that each can be translated whole;
    // %1 to %3 take the file name, the station count and the line list in that order.
    if (unfit.count > 0)
        warnings.emplace_back(
            unfit.oneLine()
                ? QT_TRANSLATE_NOOP("kestrane::Messages",
                                    "Stations of the file %1 whose resistivities or phases do "
                                    "not match their periods in number: %2 (station at file line "
                                    "%3). Values beyond a station's last period are left out; "
                                    "periods beyond its last value have none.")
                : QT_TRANSLATE_NOOP("kestrane::Messages",
                                    "Stations of the file %1 whose resistivities or phases do "
                                    "not match their periods in number: %2 (stations at file "
                                    "lines %3). Values beyond a station's last period are left "
                                    "out; periods beyond its last value have none."),
            std::vector<std::string>{fileName, std::to_string(unfit.count), unfit.linesText()},
            0);
    // The warnings are returned on this path too, and the dialog is not involved when there is
    // nothing to place.
    if (stations.empty())
        return warnings;
    // Positions are settled before the range is applied, so stations are kept or dropped by the
    // position they end up with.
    ApplyStationPositions(stations, dialog);
    DropMTStationsOutside(stations, range);
    return warnings;
}

} // namespace kestrane
