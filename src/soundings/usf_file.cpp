/*
 * Reads transient electromagnetic soundings from USF text into a ProfileData. ReadUSFFiles loads
 * the bytes, and ReadUSFTexts runs a single UsfReader over the texts in turn, so stations, times
 * and plan coordinates pile up in one shared set. For each sounding, read() collects keyword
 * values into a UsfHeader up to the column head, then readSounding() turns the rows into pulses,
 * gates and observed values. The time list can grow with each row, so ReadUSFTexts resizes every
 * station at the end, after the last text. The caller's target changes only once all that has
 * succeeded and there is at least one station.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "numerics/number_text.h"
#include "numerics/translatable.h"
#include "soundings/tem_files.h"
#include "sounding_text.h"

namespace kestrane {

namespace {

using soundingtext::lower;

// A plain substring test: the text must already be in lower case, and a keyword is also found
// inside a longer one, which keywordLine has to allow for.
bool has(const std::string &lowered, std::string_view word) { return lowered.find(word) != std::string::npos; }

bool isSet(double v) { return !isMissing(v); }

// The header values of a sounding (or of one data line); unset values are missing.
struct UsfHeader {
    double azimuth = kMissing;
    double a = kMissing, b = kMissing; // loop sides
    double a2 = kMissing, b2 = kMissing;
    double coil = kMissing;            // receiver area
    double coilx = kMissing, coily = kMissing;
    double frequency = kMissing;
    double x = kMissing, y = kMissing, z = kMissing;
    double points = kMissing;
    double lengthUnits = kMissing;
    // Multiplier that brings a value to microvolts. Missing means no voltage_units line was met;
    // readSounding then warns and takes volts.
    double voltageFactor = kMissing;
    double ramp = kMissing;
    double current = kMissing;
    // Highest corner number accepted. While it is missing, keywordLine ignores corner lines, so
    // the count has to come before the corners.
    double cornerCount = kMissing;
    // The corners given, by their number: a count or a number in the file allocates nothing.
    std::vector<std::pair<double, complexM>> corners;

    // Puts the corners in order of their number, so lines given as 3, 1, 2 still trace the outline
    // 1, 2, 3. The result is open; readSounding repeats the first corner to close it.
    arofcomplexM cornerPolygon() const
    {
        std::vector<std::pair<double, complexM>> sorted = corners;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &p, const auto &q) { return p.first < q.first; });
        arofcomplexM polygon;
        for (const auto &c : sorted)
            polygon.push_back(c.second);
        return polygon;
    }
};

// Tells readSounding which divisions are still to be done: a value per square metre is divided by
// the current, a value per ampere by the coil area. Units that are already both, such as "uv/am2",
// set neither mark.
struct UnitMarks {
    bool perSquareMetre = false;
    bool perAmpere = false;
};

struct VoltageUnit {
    const char *word;
    double factor;
    bool perSquareMetre;
    bool perAmpere;
};
// Words are in lower case because keywordLine lowers the line before it looks for an exact match
// here.
constexpr VoltageUnit kVoltageUnits[] = {
    {"v/m2", 1e6, true, false},     {"v/am2", 1e6, false, false},    {"v/a", 1e6, false, true},
    {"v/amp", 1e6, false, true},    {"mv/m2", 1000.0, true, false},  {"mv/am2", 1000.0, false, false},
    {"mv/a", 1000.0, false, true},  {"uv/m2", 1.0, true, false},     {"uv/am2", 1.0, false, false},
    {"uv/a", 1.0, false, true},     {"nv/m2", 0.001, true, false},   {"nv/am2", 0.001, false, false},
    {"nv/a", 0.001, false, true},
};
// A value in volts: the factor of a word the table does not know.
constexpr double kVolts = 1e6;

// Reads a keyword line into `h`; true when a keyword matched.
bool keywordLine(std::string_view line, UsfHeader &h, UnitMarks &marks)
{
    std::string l = lower(line);
    // These marks become blanks so that a value glued to punctuation stands as a word of its own;
    // the unit and length words are then looked up at index 1.
    for (char &c : l)
        if (c == ':' || c == ',' || c == '(' || c == ')')
            c = ' ';
    const arofdoubleM n = ParseDoubleLine(l);
    // The i-th number of the line, or missing. A keyword with too few numbers therefore clears the
    // fields it leaves out instead of keeping older values.
    const auto m = [&](std::size_t i) { return i < n.size() ? n[i] : kMissing; };
    const arofstrM words = ParseWordLine(l);
    bool matched = false;
    if (has(l, "azimuth")) {
        h.azimuth = m(0);
        matched = true;
    }
    if (has(l, "loop_size")) {
        h.a = m(0);
        h.b = m(1);
        matched = true;
    }
    if (has(l, "tx_electrode")) {
        h.a = m(0);
        h.b = m(1);
        h.a2 = m(2);
        h.b2 = m(3);
        matched = true;
    }
    if (has(l, "coil_size")) {
        h.coil = m(0);
        matched = true;
    }
    if (has(l, "coil_location")) {
        h.coilx = m(0);
        h.coily = m(1);
        matched = true;
    }
    if (has(l, "frequency")) {
        h.frequency = m(0);
        matched = true;
    }
    // "coil_location" also contains "location"; without the second test a coil position would
    // overwrite the station position.
    if (has(l, "location") && !has(l, "coil")) {
        h.x = m(0);
        h.y = m(1);
        h.z = m(2);
        matched = true;
    }
    if (has(l, "points")) {
        h.points = m(0);
        matched = true;
    }
    if (has(l, "length_units")) {
        h.lengthUnits = words.size() > 1 && words[1] == "m" ? 0.0 : 1.0;
        matched = true;
    }
    if (has(l, "voltage_units")) {
        // Volts are assumed first, so a unit word that is not in the table still leaves a usable
        // factor.
        h.voltageFactor = kVolts;
        const std::string word = words.size() > 1 ? words[1] : std::string();
        for (const VoltageUnit &u : kVoltageUnits)
            if (word == u.word) {
                h.voltageFactor = u.factor;
                marks.perSquareMetre = u.perSquareMetre;
                marks.perAmpere = u.perAmpere;
            }
        matched = true;
    }
    if (has(l, "ramp_time")) {
        h.ramp = m(0);
        matched = true;
    }
    if (has(l, "current")) {
        h.current = m(0);
        matched = true;
    }
    // Tested before "tx_corner" because that word is part of this one. A smaller count drops the
    // corners above it: going from 4 to 3 removes corner 4.
    if (has(l, "no_tx_corner")) {
        h.cornerCount = m(0);
        std::erase_if(h.corners, [&](const auto &c) { return !(c.first <= h.cornerCount); });
        matched = true;
    } else if (has(l, "tx_corner")) {
        // A line without a number gives 0, which the range test below turns away.
        const double k = isSet(m(0)) ? roundHalfEven(m(0)) : 0.0;
        if (isSet(h.cornerCount) && k >= 1 && k <= h.cornerCount) {
            // A corner number given twice keeps the later point, so each number stays unique in
            // the list.
            std::erase_if(h.corners, [&](const auto &c) { return c.first == k; });
            h.corners.push_back({k, {m(1), m(2)}});
        }
        matched = true;
    }
    return matched;
}

// A value given among the rows must equal the sounding's exactly. If the sounding itself lacks
// that value, a row that has one does not match.
bool sameOrUnset(double line, double sounding) { return !isSet(line) || line == sounding; }

// Compares relative to the larger magnitude: 100 and 100.005 are the same, 100 and 100.02 are not.
// The 1e-30 floor avoids 0/0, so two zeros count as equal.
bool sameValue(double a, double b)
{
    return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), 1e-30}) < 0.0001;
}

// Finds the slot of a time and pulse key, or appends one. Both lists grow together and never
// shrink, so an index handed out earlier stays valid. The same time under another pulse gets a
// slot of its own.
int timeIndex(ProfileData &data, double time, double key)
{
    for (std::size_t i = 0; i < data.times.size(); ++i)
        if (sameValue(data.times[i], time) && sameValue(data.timekeys[i], key))
            return static_cast<int>(i);
    data.times.push_back(time);
    data.timekeys.push_back(key);
    return static_cast<int>(data.times.size()) - 1;
}

// Decides the receiver in readSounding: Coincident receives with the transmitter loop, Fixed and
// Segmented use the coil location when it is given, and Central stays at the origin. GroundedWire
// and Unknown never get that far.
enum class Config { Unknown, Fixed, Central, Coincident, GroundedWire, Segmented };

bool isArrayLine(const std::string &l)
{
    return has(l, "array") && (has(l, "loop") || (has(l, "grounded") && has(l, "wire")));
}

// The last head word containing `part`, -1 when none.
int lastColumn(const arofstrM &words, std::string_view part)
{
    int found = -1;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (has(words[i], part))
            found = static_cast<int>(i);
    return found;
}

// Holds what several texts build up together; read() is called once per text, and the results are
// taken out after the last one.
class UsfReader
{
public:
    ProfileData data;
    // At most one entry per station, added only when both plan coordinates are known. The third
    // value is the station's index.
    ProjectionTable projection;
    std::vector<Error> warnings;
    // Runs on across texts and serves as the position of a station without an x: 0, 1, 2 and so
    // on.
    int stationNumber = 0;

    // False when the text has no "soundings" line.
    bool read(std::string_view text, const std::string &name)
    {
        const std::vector<std::string_view> lines = soundingtext::splitLines(text);
        std::size_t i = 0;
        while (i < lines.size() && !has(lower(lines[i]), "soundings"))
            ++i;
        if (i == lines.size())
            return false;
        // Each pass handles one sounding, with a fresh header so that nothing carries over from
        // the one before. A text that ends before an array line or a column head just ends the
        // loop.
        while (i < lines.size()) {
            UsfHeader snd;
            UnitMarks marks;
            while (i < lines.size() && !isArrayLine(lower(lines[i]))) {
                if (lines[i].find('/') != std::string_view::npos)
                    keywordLine(lines[i], snd, marks);
                ++i;
            }
            if (i == lines.size())
                break;
            const std::string arrayLine = lower(lines[i++]);
            Config config = Config::Unknown;
            // The tests are not exclusive and the last match wins, so a line naming both "fixed"
            // and "segmented" gives Segmented.
            if (has(arrayLine, "fixed"))
                config = Config::Fixed;
            if (has(arrayLine, "central"))
                config = Config::Central;
            if (has(arrayLine, "coincident"))
                config = Config::Coincident;
            if (has(arrayLine, "grounded") && has(arrayLine, "wire"))
                config = Config::GroundedWire;
            if (has(arrayLine, "segmented"))
                config = Config::Segmented;

            StationData st;
            std::optional<arofstrM> head;
            while (i < lines.size()) {
                const std::string l = lower(lines[i]);
                // The column head is the first line naming both a time and a voltage. The index
                // moves past it, so the rows start at the next line.
                if (has(l, "time") && has(l, "voltage")) {
                    std::string h = l;
                    std::replace(h.begin(), h.end(), ',', ' ');
                    head = ParseWordLine(h);
                    ++i;
                    break;
                }
                if (lines[i].find('/') != std::string_view::npos)
                    keywordLine(lines[i], snd, marks);
                if (has(l, "sounding_name")) {
                    // Split from the original line, not the lowered one, to keep the name's
                    // capitals. Only the last word is kept.
                    const arofstrM words = ParseWordLine(lines[i]);
                    if (!words.empty())
                        st.name = words.back();
                }
                ++i;
            }
            if (!head)
                break;
            // The engine has no receiver for a grounded wire, and would compute zeros.
            if (config == Config::GroundedWire || config == Config::Unknown) {
                warnings.emplace_back(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                        "The grounded-wire sounding \"%1\" in \"%2\" was left out: "
                                                        "only loop soundings can be computed."),
                                      std::vector<std::string>{st.name, name}, 0);
                // Moves on to the next array line, so that the rows of the skipped sounding are
                // not searched for header keywords.
                while (i < lines.size() && !has(lower(lines[i]), "array"))
                    ++i;
                continue;
            }
            // The index is passed by reference and comes back at the first line the rows did not
            // use.
            readSounding(lines, i, *head, snd, marks, config, std::move(st), name);
        }
        return true;
    }

private:
    // Builds one station: transmitter and receiver first, then a gate and a value per accepted
    // row. The station is added even when no row was accepted.
    void readSounding(const std::vector<std::string_view> &lines, std::size_t &i, const arofstrM &head,
                      const UsfHeader &snd, const UnitMarks &marks, Config config, StationData st,
                      const std::string &name)
    {
        // A column that is not in the head gets -1, which the col lambda below turns into a
        // missing value.
        const int maskCol = lastColumn(head, "mask"), errorCol = lastColumn(head, "error"),
                  voltCol = lastColumn(head, "volt"), timeCol = lastColumn(head, "time"),
                  widthCol = lastColumn(head, "width");
        const double a = isSet(snd.a) ? snd.a : 0.0;
        const double b = isSet(snd.b) ? snd.b : 0.0;
        // Centred on the origin and closed by repeating the first corner: sides 40 and 20 run from
        // (-20, -10) round to (-20, -10) again.
        const arofcomplexM rectangle{{-a / 2, -b / 2}, {a / 2, -b / 2}, {a / 2, b / 2}, {-a / 2, b / 2}, {-a / 2, -b / 2}};
        st.tx.txcode = st.tx.txtype = kTxLoop;
        st.tx.txpoints = rectangle;
        if (config == Config::Segmented) {
            st.tx.txpoints = snd.cornerPolygon();
            // The outline must be closed like the rectangle; front() needs at least one corner,
            // hence the test.
            if (!st.tx.txpoints.empty())
                st.tx.txpoints.push_back(st.tx.txpoints.front());
        }
        ABCDMNOPrecords rx;
        rx.dbdt = true;
        if (config == Config::Coincident) {
            rx.rxtype = kRxLoop;
            rx.rxpoints = rectangle;
        } else {
            rx.rxtype = kRxCoil;
            // The origin is the centre of the rectangle, so a central receiver needs no
            // coordinates.
            complexM sensor{0.0, 0.0};
            if ((config == Config::Fixed || config == Config::Segmented) && isSet(snd.coilx) && isSet(snd.coily))
                sensor = {snd.coilx, snd.coily};
            // Both ends are the same point: the coil is treated as having a position but no
            // extent.
            rx.rxpoints = {sensor, sensor};
        }
        timerecord tpl;
        tpl.wavekind = kWaveParametric;
        if (isSet(snd.ramp))
            tpl.rampoff = snd.ramp;
        // On and off times are each a quarter of the period: 25 Hz gives 1 / (4 * 25) = 0.01 s. A
        // zero frequency would divide by zero and is treated like a missing one.
        if (isSet(snd.frequency) && snd.frequency != 0.0)
            tpl.pulselen = tpl.offtime = 1.0 / (4.0 * snd.frequency);
        st.x = isSet(snd.x) ? snd.x : stationNumber;
        st.z = isSet(snd.z) ? snd.z : 0.0;
        if (isSet(snd.x) && isSet(snd.y)) {
            st.planx = snd.x;
            st.plany = snd.y;
            // The current station count is the index this station will get, since it is appended
            // at the end of this method.
            projection.push_back(ar3a{snd.x, snd.y, double(data.stations.size()), 0, 0, 0, 0, 0});
        }
        ++stationNumber;
        ResizeSoundingData(st, 1, static_cast<int>(data.times.size()));

        if (!isSet(snd.voltageFactor))
            warnings.emplace_back(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                    "The sounding \"%1\" in \"%2\" names no voltage units: its values "
                                                    "were read as volts."),
                                  std::vector<std::string>{st.name, name}, 0);

        // Lives outside the loop: a keyword line among the rows applies to all rows after it until
        // another line changes the value.
        UsfHeader perLine;
        UnitMarks lineMarks;
        int count = 0;
        std::vector<std::string_view> words;
        while (i < lines.size()) {
            const std::string l = lower(lines[i]);
            if (has(l, "array"))
                break;
            // Stopping at the announced number of points leaves the next sounding's header lines
            // for read() to collect.
            if (isSet(snd.points) && count >= snd.points)
                break;
            const std::string_view line = lines[i++];
            if (keywordLine(line, perLine, lineMarks))
                continue;
            // Fewer than three numbers is not a data row, so blank lines and text are passed over
            // without being counted.
            if (ParseDoubleLine(line).size() < 3)
                continue;
            // Counted before the filters below, so a masked row still uses up one of the points:
            // with 3 points and one masked row, two are kept.
            ++count;
            // The columns are the line's words: a value that is no number ("*") is missing in
            // its own column, and the values after it stay in theirs.
            ParseWordViews(line, words);
            const auto col = [&](int c) {
                return c >= 0 && static_cast<std::size_t>(c) < words.size()
                    ? StrToValue(words[static_cast<std::size_t>(c)])
                    : kMissing;
            };
            if (maskCol >= 0 && col(maskCol) == 0.0)
                continue;
            // Rows measured with another loop, coil or azimuth than the sounding's are left out,
            // as a station holds a single geometry.
            if (!sameOrUnset(perLine.azimuth, snd.azimuth) || !sameOrUnset(perLine.a, snd.a)
                || !sameOrUnset(perLine.b, snd.b) || !sameOrUnset(perLine.coil, snd.coil)
                || !sameOrUnset(perLine.coilx, snd.coilx) || !sameOrUnset(perLine.coily, snd.coily))
                continue;
            const double time = col(timeCol);
            if (!isSet(time))
                continue; // a time that is not a number would add a bogus time
            // A frequency given among the rows switches to the header values given there; whatever
            // those lack falls back to the sounding's.
            const UsfHeader &eff = isSet(perLine.frequency) ? perLine : snd;
            const double coil = isSet(eff.coil) ? eff.coil : snd.coil;
            double factor = isSet(eff.voltageFactor) ? eff.voltageFactor : snd.voltageFactor;
            if (!isSet(factor))
                factor = kVolts;
            double ramp = isSet(eff.ramp) ? eff.ramp : snd.ramp;
            if (!isSet(ramp))
                ramp = 0.0;
            ABCDMNOPrecords &r = rx;
            const bool hasFrequency = isSet(eff.frequency) && eff.frequency != 0.0;
            const double quarter = hasFrequency ? 1.0 / (4.0 * eff.frequency) : tpl.pulselen;
            // A new pulse starts at the first row and whenever the quarter period changes. Rows at
            // 25 Hz and then 6.25 Hz give 0.01 s and 0.04 s, hence pulses 1 and 2. Only the latest
            // pulse is compared, so returning to 25 Hz adds a third.
            if (r.pulses.empty() || std::fabs(quarter - tpl.pulselen) > 1e-10) {
                if (hasFrequency) {
                    tpl.pulselen = tpl.offtime = quarter;
                    tpl.rampoff = ramp;
                }
                r.pulses.push_back(tpl);
            }
            // The key counts pulses from 1, while the gate below stores the pulse index from 0.
            const double key = static_cast<double>(r.pulses.size());
            const int index = timeIndex(data, time, key);
            // timeIndex may just have added a time; without this resize the writes at t would run
            // past the station's arrays.
            ResizeSoundingData(st, 1, static_cast<int>(data.times.size()));
            const double width = col(widthCol);
            r.gates.push_back({time, key, isSet(width) ? width : 0.0, static_cast<int>(r.pulses.size()) - 1});
            const auto t = static_cast<std::size_t>(index);
            if (errorCol >= 0 && isSet(col(errorCol)))
                st.dweight[1][0][t] = std::max(1.0 - col(errorCol) / 100.0, 0.0);
            const double volt = col(voltCol);
            if (!isSet(volt))
                continue;
            // For example, 3 in "mv/m2" becomes 3000, and with a current of 10 it is stored as
            // 300. A missing or zero current or coil area skips its division.
            double value = volt * factor;
            const double current = isSet(eff.current) ? eff.current : snd.current;
            if (marks.perSquareMetre && isSet(current) && current != 0.0)
                value /= current;
            // A coincident loop has no separate coil, so there is no coil area to divide by.
            if (marks.perAmpere && config != Config::Coincident && isSet(coil) && coil != 0.0)
                value /= coil;
            st.dobs[1][0][t] = value;
        }
        // Moved only after the loop, since the rows add their pulses and gates to this receiver.
        st.tx.receivers = {std::move(rx)};
        data.stations.push_back(std::move(st));
    }
};

} // namespace

// The first text without a soundings line fails the whole call, and the target stays as it was.
Expected<USFReadResult> ReadUSFTexts(const std::vector<std::string> &texts, const std::vector<std::string> &names,
                                     ProfileData &target, DataProjection *projector)
{
    UsfReader reader;
    reader.data.loaded = true;
    for (std::size_t f = 0; f < texts.size(); ++f) {
        const std::string name = f < names.size() ? names[f] : std::string();
        if (!reader.read(texts[f], name))
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" holds no soundings."), {name});
    }
    USFReadResult result;
    result.warnings = std::move(reader.warnings);
    ProfileData &data = reader.data;
    for (StationData &s : data.stations) {
        // A station is only as long as the time list was when it was read. If the first saw 20
        // times and a later one added 5, all are brought to 25 here.
        ResizeSoundingData(s, 1, static_cast<int>(data.times.size()));
        s.computed = false;
    }
    // Texts that yield no station are not an error: the warnings go back, and the target is left
    // alone.
    if (data.stations.empty())
        return result;
    if (std::optional<Error> far = StationsFarOffLine(reader.projection, data.stations, projector))
        result.warnings.push_back(std::move(*far));
    // The sizes are equal only when every station gave both coordinates. If some did not, no
    // station is projected, so positions from two different scales are never mixed along the line.
    if (projector && reader.projection.size() == data.stations.size()) {
        const std::optional<arofdoubleM> onLine = projector->projectAndConfirm(reader.projection);
        if (onLine && onLine->size() == data.stations.size())
            for (std::size_t i = 0; i < onLine->size(); ++i) {
                // The distance along the line replaces the plan position, so the plan coordinates
                // are cleared. Without a projection result the stations keep the x they were read
                // with.
                data.stations[i].x = kUsfProjectionScale * (*onLine)[i];
                data.stations[i].planx = 0.0;
                data.stations[i].plany = 0.0;
            }
    }
    target = std::move(data);
    result.read = true;
    return result;
}

// All files are read before any is parsed, so one unreadable file fails the call with nothing
// changed. The file names also serve as the names in the messages.
Expected<USFReadResult> ReadUSFFiles(const std::vector<std::string> &fileNames, ProfileData &target,
                                     DataProjection *projection)
{
    std::vector<std::string> texts;
    for (const std::string &name : fileNames) {
        Expected<std::string> text = soundingtext::readBytes(name);
        if (!text)
            return fail(text.error());
        texts.push_back(std::move(*text));
    }
    return ReadUSFTexts(texts, fileNames, target, projection);
}

} // namespace kestrane
