/*
 * Reads time-domain or frequency-domain soundings from line-oriented text into ProfileData.
 * ReadTDFText walks the text with one forward cursor: a format line, a station count, then per
 * station its name, position, transmitter and receivers with their waveforms and data blocks. A
 * block has no stated length, so the line that ends it may open the next receiver or station and
 * is then handed on. Times are pooled over the stations, so the data tables are brought to one
 * common width at the end. The target is replaced only when at least one station was kept.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "numerics/number_text.h"
#include "numerics/translatable.h"
#include "soundings/tem_files.h"
#include "sounding_text.h"

namespace kestrane {

namespace {

using soundingtext::lower;

bool has(const std::string &lowered, std::string_view word)
{
    return lowered.find(word) != std::string::npos;
}

// The numbers of a line and the format's defaults for those that are absent.
struct Numbers {
    arofdoubleM v;
    explicit Numbers(std::string_view line) : v(ParseDoubleLine(line)) {}
    double at(std::size_t i, double fallback = 0.0) const { return i < v.size() ? v[i] : fallback; }
    std::size_t size() const { return v.size(); }
    // A count or code: the number to the nearest whole one, kept within a sane int range so that
    // absurd values cannot overflow the conversion.
    int code(std::size_t i, int fallback = 0) const
    {
        if (i >= v.size() || !std::isfinite(v[i]))
            return fallback;
        return roundToInt(std::clamp(v[i], -1e9, 1e9));
    }
};

// Line cursor over the file.
class Lines
{
public:
    explicit Lines(std::string_view text) : m_lines(soundingtext::splitLines(text)) {}
    bool atEnd() const { return m_next >= m_lines.size(); }
    // The next line; past the end an empty one, so short files take the defaults.
    std::string_view next() { return atEnd() ? std::string_view() : m_lines[m_next++]; }

private:
    // Views into the caller's text, which must outlive this object and the lines taken from it.
    std::vector<std::string_view> m_lines;
    std::size_t m_next = 0;
};

bool sameValue(double a, double b)
{
    // Relative tolerance of 0.1 percent: 1 and 1.0005 are one value, 1 and 1.002 are two. The
    // 1e-30 floor lets two zeros compare equal instead of dividing zero by zero.
    const double scale = std::max({std::fabs(a), std::fabs(b), 1e-30});
    return std::fabs(a - b) / scale < 0.001;
}

// Index of (time, key) among the line's times, added when new.
int timeIndex(ProfileData &data, double time, double key)
{
    for (std::size_t i = 0; i < data.times.size(); ++i)
        if (sameValue(data.times[i], time) && sameValue(data.timekeys[i], key))
            return static_cast<int>(i);
    // New entries go to the end, so indices already used in station tables stay valid; the two
    // arrays grow together.
    data.times.push_back(time);
    data.timekeys.push_back(key);
    return static_cast<int>(data.times.size()) - 1;
}

// AB (or MN) given by its length along x, or by its length and direction cosines.
std::optional<arofcomplexM> lineByLength(const std::string &lowered, const Numbers &n, complexM origin)
{
    if (has(lowered, "length")) {
        // A length of 100 about an origin at x = 20 runs from -30 to 70.
        const double half = n.at(0) / 2.0;
        return arofcomplexM{{origin.re - half, origin.im}, {origin.re + half, origin.im}};
    }
    // Length 100 with cosines 0.6 and 0.8 about (0, 0) gives the ends (-30, -40) and (30, 40).
    if (has(lowered, "len_dircos")) {
        const double len = n.at(0), c1 = n.at(1), c2 = n.at(2);
        return arofcomplexM{{origin.re - len * c1 / 2.0, origin.im - len * c2 / 2.0},
                            {origin.re + len * c1 / 2.0, origin.im + len * c2 / 2.0}};
    }
    return std::nullopt;
}

// Closed outline of five points centred on the origin, counterclockwise for positive sides.
arofcomplexM rectangle(complexM origin, double a, double b)
{
    return {{origin.re - a / 2.0, origin.im - b / 2.0},
            {origin.re + a / 2.0, origin.im - b / 2.0},
            {origin.re + a / 2.0, origin.im + b / 2.0},
            {origin.re - a / 2.0, origin.im + b / 2.0},
            {origin.re - a / 2.0, origin.im - b / 2.0}};
}

// Steps evenly in x, not in angle, over the upper half from left to right and back over the lower.
// Two ends, n points on each half and the closing point make 2n + 3 points, hence n. With r = 10
// and n = 4 the upper x values are -7.5, -2.5, 2.5 and 7.5. That order is clockwise, so the final
// reversal gives the same sense as rectangle().
arofcomplexM circlePolygon(complexM centre, double r)
{
    constexpr int n = (kCirclePolygonPoints - 3) / 2;
    arofcomplexM p;
    p.push_back({-r, 0.0});
    for (int k = 0; k < n; ++k) {
        const double x = -r + 2.0 * r * (k + 0.5) / n;
        // Rounding could make the difference slightly negative, and the root NaN, without the max.
        p.push_back({x, std::sqrt(std::max(r * r - x * x, 0.0))});
    }
    p.push_back({r, 0.0});
    for (int k = 0; k < n; ++k) {
        const double x = r - 2.0 * r * (k + 0.5) / n;
        p.push_back({x, -std::sqrt(std::max(r * r - x * x, 0.0))});
    }
    for (complexM &q : p) {
        q.re += centre.re;
        q.im += centre.im;
    }
    p.push_back(p.front());
    std::reverse(p.begin(), p.end());
    return p;
}

arofcomplexM pairs(const Numbers &n)
{
    arofcomplexM p;
    for (std::size_t i = 0; i + 1 < n.size(); i += 2)
        p.push_back({n.v[i], n.v[i + 1]});
    return p;
}

// The comparison is exact: an outline whose last point repeats the first is left as it is, and an
// empty one stays empty.
void closePolygon(arofcomplexM &p)
{
    if (!p.empty() && !(p.back().re == p.front().re && p.back().im == p.front().im))
        p.push_back(p.front());
}

// Turns the transmitter's geometry line into points by type. Keywords in the line choose the form,
// absent numbers count as zero, and an unknown type gives no points.
arofcomplexM transmitterPoints(int txtype, std::string_view line, complexM origin)
{
    const std::string lowered = lower(line);
    const Numbers n(line);
    switch (txtype) {
    case kTxVerticalDipole:
        return {origin, origin};
    case kTxElectricDipole:
        // With four numbers the second pair is used, and the origin line takes the place of the
        // first.
        if (n.size() >= 4)
            return {origin, {n.at(2), n.at(3)}};
        return {origin, {n.at(0), n.at(1)}};
    case kTxGroundedLine:
        if (auto ab = lineByLength(lowered, n, origin))
            return *ab;
        return {{n.at(0), n.at(1)}, {n.at(2), n.at(3)}};
    case kTxLoop: {
        if (has(lowered, "circle"))
            return circlePolygon(origin, n.at(0));
        // A single side length makes a square, since the second defaults to the first. Without a
        // keyword the line is taken as a list of corners and closed.
        if (has(lowered, "side"))
            return rectangle(origin, n.at(0), n.at(1, n.at(0)));
        arofcomplexM p = pairs(n);
        closePolygon(p);
        return p;
    }
    case kTxHorizontalDipole:
        return {origin, {n.at(0), n.at(1)}};
    default:
        return {};
    }
}

// Receiver counterpart of transmitterPoints. For the electric, coil and horizontal types the count
// of numbers decides between explicit coordinates and the origin line.
arofcomplexM receiverPoints(int rxtype, std::string_view line, complexM origin)
{
    const std::string lowered = lower(line);
    const Numbers n(line);
    switch (rxtype) {
    case kRxElectric:
        if (n.size() == 4)
            return {{n.at(0), n.at(1)}, {n.at(2), n.at(3)}};
        return {origin, {n.at(0), n.at(1)}};
    case kRxLine:
        if (auto mn = lineByLength(lowered, n, origin))
            return *mn;
        return {{n.at(0), n.at(1)}, {n.at(2), n.at(3)}};
    case kRxLoop: {
        if (has(lowered, "side"))
            return rectangle(origin, n.at(0), n.at(1, n.at(0)));
        arofcomplexM p = pairs(n);
        // Exactly four points result: further pairs are cut off and a short list is filled up with
        // default points.
        p.resize(4);
        return p;
    }
    case kRxCoil:
        if (n.size() == 2)
            return {{n.at(0), n.at(1)}, {n.at(0), n.at(1)}};
        return {origin, origin};
    case kRxHorizontal:
        if (n.size() == 4)
            return {{n.at(0), n.at(1)}, {n.at(2), n.at(3)}};
        if (n.size() == 2)
            return {origin, {n.at(0), n.at(1)}};
        return {origin, {1.0, 0.0}};
    default:
        return {};
    }
}

// Column positions of a data block's head line; -1 where the head has none.
struct Columns {
    int signal = -1, weight = -1, sweep = -1, window = -1;
    int phase = -1, amplitude = -1, phaseWeight = -1, amplitudeWeight = -1;
    double signalFactor = 1.0; // file value ÷ factor = microvolts
    double timeFactor = 1.0;   // file value ÷ factor = seconds
    bool frequencyInHz = false;
    // A data line must have exactly this many fields to belong to the block.
    std::size_t words = 0;
};

Columns headColumns(std::string_view line, bool timedomain)
{
    Columns c;
    const arofstrM words = ParseWordLine(line);
    c.words = words.size();
    auto first = [&](auto &&test) {
        for (std::size_t i = 0; i < words.size(); ++i)
            if (test(lower(words[i])))
                return static_cast<int>(i);
        return -1;
    };
    if (timedomain) {
        c.signal = first([](const std::string &w) { return has(w, "u("); });
        c.weight = first([](const std::string &w) { return has(w, "weig"); });
        c.sweep = first([](const std::string &w) { return has(w, "swee"); });
        c.window = first([](const std::string &w) { return has(w, "window"); });
    } else {
        // The letter w marks a weight column. Without excluding it, a phase weight placed first
        // would be taken for the phase itself.
        c.phase = first([](const std::string &w) { return has(w, "phas") && !has(w, "w"); });
        c.amplitude = first([](const std::string &w) { return has(w, "mod") && !has(w, "w"); });
        c.phaseWeight = first([](const std::string &w) { return has(w, "phas") && has(w, "w"); });
        c.amplitudeWeight = first([](const std::string &w) { return has(w, "mod") && has(w, "w"); });
        // A plain weight column serves the amplitude; storeDataLine also uses it for the phase
        // when that has no weight of its own.
        if (c.amplitudeWeight < 0)
            c.amplitudeWeight = first([](const std::string &w) { return has(w, "weig") && !has(w, "mod"); });
        // The engine takes periods: a column headed as a frequency is turned into one.
        if (words.size() > 1) {
            const std::string second = lower(words[1]);
            c.frequencyInHz = has(second, "freq") || has(second, "hz");
        }
    }
    // Units are sought in the whole head line, in this order. Values are later divided by the
    // factor: 2 under "u(mv)" becomes 2 / 0.001 = 2000 microvolts, and 5 under "msec" becomes
    // 0.005 seconds. Without a known unit both factors stay 1.
    const std::string head = lower(line);
    if (has(head, "nv"))
        c.signalFactor = 1000.0;
    else if (has(head, "mv"))
        c.signalFactor = 0.001;
    else if (has(head, "uv") || has(head, "mkv"))
        c.signalFactor = 1.0;
    else if (has(head, "(v"))
        c.signalFactor = 1e-6;
    if (has(head, "msec"))
        c.timeFactor = 1000.0;
    else if (has(head, "usec"))
        c.timeFactor = 1e6;
    return c;
}

double column(const arofdoubleM &values, int index, double fallback)
{
    return index >= 0 && static_cast<std::size_t>(index) < values.size() ? values[static_cast<std::size_t>(index)]
                                                                           : fallback;
}

// Stores one data line of receiver row `row`; a line without a usable time is left out.
void storeDataLine(ProfileData &data, StationData &station, ABCDMNOPrecords &rx, int row, const Columns &c,
                   const arofdoubleM &values, bool timedomain)
{
    // The row exists already, because ReadTDFText sizes the station before the first data line.
    // Column indices come from a head with as many words as there are values, so they are in
    // range.
    const int rows = static_cast<int>(station.dobs[1].size());
    const double second = values[1];
    if (isMissing(second) || !std::isfinite(second))
        return; // a time that is not a number would add a bogus time
    if (timedomain) {
        const double s = c.sweep >= 0 ? values[static_cast<std::size_t>(c.sweep)] : 1.0;
        const double t = second / c.timeFactor;
        const int index = timeIndex(data, t, s);
        // timeIndex may have added a time, so the tables have to be widened before the writes at
        // that index.
        ResizeSoundingData(station, rows, static_cast<int>(data.times.size()));
        const double w = c.window >= 0 ? values[static_cast<std::size_t>(c.window)] : 0.0;
        // Sweeps count from 1 and the stored number from 0: sweep 3 gives 2. A sweep at or below 1
        // gives 0, as does a head without a sweep column.
        const int wave = std::isfinite(s) ? roundToInt(std::clamp(s - 1.0, 0.0, 1e9)) : 0;
        rx.gates.push_back({t, s, w, wave});
        const auto r = static_cast<std::size_t>(row), i = static_cast<std::size_t>(index);
        station.dweight[1][r][i] = column(values, c.weight, 1.0);
        if (c.signal >= 0) {
            const double u = values[static_cast<std::size_t>(c.signal)];
            station.dobs[1][r][i] = isMissing(u) ? kMissing : u / c.signalFactor;
        }
        return;
    }
    double period = second;
    if (c.frequencyInHz) {
        if (second == 0.0)
            return; // no period for a zero frequency
        // A frequency of 50 is stored as the period 0.02.
        period = 1.0 / second;
    }
    const int index = timeIndex(data, period, 1.0);
    ResizeSoundingData(station, rows, static_cast<int>(data.times.size()));
    const auto r = static_cast<std::size_t>(row), i = static_cast<std::size_t>(index);
    // Slot 1 holds the phase and slot 0 the amplitude; the time-domain branch above puts its
    // signal in slot 1.
    if (c.phase >= 0)
        station.dobs[1][r][i] = values[static_cast<std::size_t>(c.phase)];
    if (c.amplitude >= 0)
        station.dobs[0][r][i] = values[static_cast<std::size_t>(c.amplitude)];
    if (c.amplitudeWeight >= 0)
        station.dweight[0][r][i] = values[static_cast<std::size_t>(c.amplitudeWeight)];
    if (c.phaseWeight >= 0)
        station.dweight[1][r][i] = values[static_cast<std::size_t>(c.phaseWeight)];
    else if (c.amplitudeWeight >= 0)
        station.dweight[1][r][i] = values[static_cast<std::size_t>(c.amplitudeWeight)];
}

// Reads a count, then two lines per waveform: the kind and its values. Both are consumed for an
// unknown kind too, which keeps the cursor in step with the file. The count is only an upper
// bound, as the loop also ends with the text.
void readWaveforms(Lines &lines, std::vector<timerecord> &pulses)
{
    const int count = Numbers(lines.next()).code(0);
    for (int k = 0; k < count && !lines.atEnd(); ++k) {
        timerecord wave;
        wave.wavekind = Numbers(lines.next()).code(0);
        const std::string_view valuesLine = lines.next();
        const Numbers n(valuesLine);
        if (wave.wavekind == kWaveParametric) {
            // Without numbers the record keeps its initial pulse length. The off time defaults to
            // the pulse length and both ramps to zero, so a line with just 20 gives 20, 20, 0 and
            // 0.
            if (n.size() > 0)
                wave.pulselen = n.at(0);
            wave.offtime = n.at(1, wave.pulselen);
            wave.rampoff = n.at(2);
            wave.rampon = n.at(3);
        } else if (wave.wavekind == kWaveTabulated) {
            wave.waveform = pairs(n);
        }
        pulses.push_back(std::move(wave));
    }
}

} // namespace

TDFReadResult ReadTDFText(std::string_view text, ProfileData &target, DataProjection *projector)
{
    TDFReadResult result;
    Lines lines(text);
    const std::string first = lower(lines.next());
    // Text without this word in its first line is not taken as this format: the default result is
    // returned and the target stays as it was.
    if (!has(first, "tem3"))
        return result;
    const bool timedomain = !has(first, "freq");
    const bool bfield = has(first, "bfield");

    ProfileData data;
    data.loaded = true;
    ProjectionTable projection;

    const int stationCount = Numbers(lines.next()).code(0);
    // Holds a title line that ended a data block; the next pass uses it as the station's name line
    // before the cursor moves on.
    std::optional<std::string_view> pendingName;
    for (int st = 0; st < stationCount; ++st) {
        if (!pendingName && lines.atEnd())
            break;
        const std::string_view nameLine = pendingName ? *pendingName : lines.next();
        pendingName.reset();

        StationData station;
        const std::size_t projectionBefore = projection.size();
        // A single word is the name itself. Otherwise the first word is dropped and the others are
        // joined, each followed by a space: "Title Site 5" gives "Site 5 ".
        const arofstrM words = ParseWordLine(nameLine);
        if (words.size() == 1)
            station.name = words[0];
        else
            for (std::size_t i = 1; i < words.size(); ++i)
                station.name += words[i] + " ";

        std::string_view line = lines.next();
        if (has(lower(line), "extra"))
            line = lines.next();
        {
            const Numbers n(line);
            station.x = station.planx = n.at(0);
            station.plany = n.at(1);
            station.z = n.at(2);
            // A station without two coordinates gets no row, which makes the counts differ and
            // rules out the projection further down. The third entry is the index the station gets
            // if it is kept.
            if (n.size() >= 2)
                projection.push_back(ar3a{n.at(0), n.at(1), double(data.stations.size()), 0, 0, 0, 0, 0});
        }

        multireceiver &tx = station.tx;
        tx.txcode = Numbers(lines.next()).code(0);
        tx.txtype = std::abs(tx.txcode);
        {
            const Numbers n(lines.next());
            const complexM origin{n.at(0), n.at(1)};
            tx.txheight = n.at(2);
            tx.txpoints = transmitterPoints(tx.txtype, lines.next(), origin);
        }

        const Numbers rxCount(lines.next());
        const int receivers = std::max(rxCount.code(0), 0);
        tx.mode = rxCount.code(1);
        // Data rows depend on the mode: one for a magnitude or ratio, two for a difference, else
        // one per receiver. Receivers beyond that number bring geometry but no data block.
        const int rows = tx.mode == kModeMagnitude || tx.mode == kModeRatio ? 1
                         : tx.mode == kModeDifference                    ? 2
                                                                         : receivers;

        std::optional<std::string_view> pendingReceiver;
        for (int j = 0; j < receivers; ++j) {
            if (!pendingReceiver && lines.atEnd())
                break;
            ABCDMNOPrecords rx;
            std::string_view firstLine = pendingReceiver ? *pendingReceiver : lines.next();
            pendingReceiver.reset();
            std::string_view kindLine;
            // Such a receiver brings its own source outline on this line, closed here for a loop.
            // A "typesource" line may follow and is skipped.
            if (has(lower(firstLine), "extended")) {
                rx.ownsource = pairs(Numbers(firstLine));
                if (tx.txtype == kTxLoop && !rx.ownsource.empty())
                    rx.ownsource.push_back(rx.ownsource.front());
                kindLine = lines.next();
                if (has(lower(kindLine), "typesource"))
                    kindLine = lines.next();
            } else {
                kindLine = lines.next();
            }
            rx.rxtype = Numbers(kindLine).code(0);
            rx.dbdt = rx.rxtype > 1 && !bfield;
            const Numbers o(lines.next());
            const complexM origin{o.at(0), o.at(1)};
            tx.rxheight = o.at(2);
            rx.rxpoints = receiverPoints(rx.rxtype, lines.next(), origin);

            // For these receivers no waveform or data lines are consumed; they take over the first
            // receiver's pulses and gates.
            if (j >= rows) {
                if (!tx.receivers.empty()) {
                    rx.pulses = tx.receivers.front().pulses;
                    rx.gates = tx.receivers.front().gates;
                }
                tx.receivers.push_back(std::move(rx));
                continue;
            }
            readWaveforms(lines, rx.pulses);
            lines.next(); // a line the file carries and nothing reads
            const Columns columns = headColumns(lines.next(), timedomain);
            // Rows grow with the receivers actually read: a count in the file allocates nothing.
            ResizeSoundingData(station, std::max(static_cast<int>(station.dobs[1].size()), j + 1),
                               static_cast<int>(data.times.size()));
            std::vector<std::string_view> fields;
            // The block ends at a receiver or title line, which is handed on, or at a line whose
            // field count differs from the head's, such as a blank one, which is dropped.
            while (!lines.atEnd()) {
                const std::string_view dataLine = lines.next();
                const std::string lowered = lower(dataLine);
                if (has(lowered, "receiver") || has(lowered, "extended")) {
                    pendingReceiver = dataLine;
                    break;
                }
                if (has(lowered, "title")) {
                    pendingName = dataLine;
                    break;
                }
                ParseWordViews(dataLine, fields);
                if (fields.size() != columns.words || fields.size() < 2)
                    break;
                arofdoubleM values(fields.size());
                for (std::size_t k = 0; k < fields.size(); ++k)
                    values[k] = StrToValue(fields[k]);
                storeDataLine(data, station, rx, j, columns, values, timedomain);
            }
            tx.receivers.push_back(std::move(rx));
            if (pendingName)
                break; // the next station starts here
        }
        // The engine computes no magnetic field of an electric dipole: such a sounding would
        // compare its data with zeros.
        const bool magneticReceiver = std::any_of(tx.receivers.begin(), tx.receivers.end(), [](const ABCDMNOPrecords &r) {
            return r.rxtype == kRxLoop || r.rxtype == kRxCoil;
        });
        if (tx.txtype == kTxElectricDipole && magneticReceiver) {
            result.warnings.emplace_back(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                           "The sounding \"%1\" was left out: an electric dipole "
                                                           "cannot be computed with a loop or coil receiver."),
                                         std::vector<std::string>{station.name}, 0);
            // Takes back the row added for this station, so that rows and stations stay in step.
            projection.resize(projectionBefore);
            continue;
        }
        data.stations.push_back(std::move(station));
    }

    // Earlier stations were sized before later ones added their times: if the first read 20 and
    // the second added 5, both get 25 columns here.
    for (StationData &s : data.stations) {
        ResizeSoundingData(s, DataRowCount(s.tx), static_cast<int>(data.times.size()));
        s.computed = false;
    }

    if (data.stations.empty())
        return result;

    if (std::optional<Error> far = StationsFarOffLine(projection, data.stations, projector))
        result.warnings.push_back(std::move(*far));
    // Positions change only when there is one row per station and the answer has as many entries.
    // The plan coordinates are then cleared, since x has become the position on the line.
    if (projector && projection.size() == data.stations.size()) {
        const std::optional<arofdoubleM> onLine = projector->projectAndConfirm(projection);
        if (onLine && onLine->size() == data.stations.size())
            for (std::size_t i = 0; i < onLine->size(); ++i) {
                data.stations[i].x = (*onLine)[i];
                data.stations[i].planx = 0.0;
                data.stations[i].plany = 0.0;
            }
    }

    target = std::move(data);
    result.read = true;
    result.timedomain = timedomain;
    return result;
}

// Fails only when the bytes cannot be read. Text of another format is no error here, so the caller
// has to look at the read flag of the result.
Expected<TDFReadResult> ReadTDFFile(const std::string &fileName, ProfileData &target, DataProjection *projection)
{
    Expected<std::string> text = soundingtext::readBytes(fileName);
    if (!text)
        return fail(text.error());
    return ReadTDFText(*text, target, projection);
}

} // namespace kestrane
