/*
 * Reads and writes borehole files in two formats: a binary one made of 64-bit doubles, and a text
 * list naming a data file for each borehole. Writing runs from WriteCrtFile through CrtFileBytes
 * or AppendCrtBytes to writeRecord and ends in replacing the file. Reading runs from ReadCrtFile
 * to ReadCrtBytes, which goes by the first number to choose ParseCrtBytes or LoadBoreholeList.
 * Binary fields carry no tags, so writeRecord and readRecord must keep exactly the same order.
 * Both routes end with shownsamples, limits and means filled in, and report skipped data as
 * warnings.
 */
#include "boreholes/crt_file.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <limits>
#include <map>

#include "numerics/codepage.h"
#include "numerics/data_file.h"
#include "numerics/file_replace.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "numerics/statistics.h"
#include "numerics/text_lines.h"
#include "numerics/translatable.h"
#include "survey/read_faults.h"

namespace kestrane {

namespace {

// The fewest doubles a record can take (every string and array empty): counts no record can
// hold are refused before anything is allocated.
constexpr std::size_t kMinRecordDoubles = 123;

// The macro only marks the text for Qt's translation tools; the Error holds the untranslated
// string.
Error damaged() { return Error(QT_TRANSLATE_NOOP("kestrane::Messages", "Damaged borehole file.")); }

// Thrown by In when the bytes run out or a number does not suit its field, and caught in
// ParseCrtBytes. IsCrtBytes and AppendCrtBytes use In without a catch, each after a check that
// rules the throw out.
struct Damaged {};

// ---- writing ----

class Out {
public:
    // Holds a reference, so the string must outlive the writer. Numbers go after whatever the
    // string already contains, which AppendCrtBytes makes use of.
    explicit Out(std::string &bytes) : m_bytes(bytes) { }
    void d(double v)
    {
        // Low byte first on any machine, as In::d() expects: 1.0 becomes six zero bytes followed
        // by F0 and 3F.
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int k = 0; k < 8; ++k)
            m_bytes.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
    }
    void i(int v) { d(static_cast<double>(v)); }
    void s(const std::string &utf8)
    {
        // The count is of cp1251 bytes, and each byte then takes a whole double. A two-letter
        // Cyrillic word, four bytes in UTF-8, is written as the number 2 and two codes, 24 bytes
        // in all.
        const std::string bytes = utf8ToCp1251(utf8);
        d(static_cast<double>(bytes.size()));
        for (char c : bytes)
            d(static_cast<double>(static_cast<unsigned char>(c)));
    }
    void arI(const arofintM &a)
    {
        d(static_cast<double>(a.size()));
        for (int v : a)
            i(v);
    }
    void arD(const arofdoubleM &a)
    {
        d(static_cast<double>(a.size()));
        for (double v : a)
            d(v);
    }
    // The count is of points, not doubles, so three points take seven doubles.
    void arC(const arofcomplexM &a)
    {
        d(static_cast<double>(a.size()));
        for (const complexM &p : a) {
            d(p.re);
            d(p.im);
        }
    }
    void arS(const arofstrM &a)
    {
        d(static_cast<double>(a.size()));
        for (const auto &t : a)
            s(t);
    }

private:
    std::string &m_bytes;
};

// The order of these calls is the file format. A field added here also has to be read in
// readRecord at the same place and counted in kMinRecordDoubles.
void writeRecord(Out &o, carotagedata &b, const CrtWriteContext &context)
{
    // The caption is filled in on the caller's borehole, not on a copy, which is why the record is
    // not const.
    if (b.caption.empty())
        b.caption = ValueToStr(b.position, 0, true);
    o.s(b.caption);
    o.d(b.position);
    o.d(b.width);
    o.i(b.kind);
    o.i(b.norming);
    o.i(b.dataindex);
    o.i(b.logscale ? 1 : 0);
    o.s(b.filename);
    o.d(b.bandleft);
    o.d(b.bandright);
    // Kind 2 writes steps rebuilt from the bottoms with value 0, so the file agrees with the layer
    // table even if b.samples is empty or out of date.
    if (b.kind == 2) {
        arofcomplexM steps;
        for (double depth : LayerStepDepths(b.bottoms))
            steps.push_back({depth, 0.0});
        o.arC(steps);
    } else {
        o.arC(b.samples);
    }
    o.arI(b.colors);
    o.arI(b.patterns);
    o.arS(b.labels);
    o.d(b.valuemin);
    o.d(b.valuemax);
    o.i(b.color);
    o.d(b.meanvalue);
    o.arD(b.thicknesses);
    o.arD(b.bottoms);
    o.d(b.extravalue);
    // Placeholders that readRecord skips by the same count.
    for (int k = 0; k < kCrtRecordReserved; ++k)
        o.d(kMissing);
    // A planz that is set wins over the height interpolated from the relief at the borehole's
    // position.
    o.d(!isMissing(b.planz) ? b.planz : InterpPoints(context.relief, b.position));
    complexM xy{b.planx, b.plany};
    // One missing coordinate replaces both, so that x and y come from the same source. Without
    // linePosToXY both are written as missing.
    if (isMissing(xy.re) || isMissing(xy.im))
        xy = context.linePosToXY ? context.linePosToXY(b.position) : complexM{kMissing, kMissing};
    o.d(xy.re);
    o.d(xy.im);
    // readRecord drops this first angle and the 0 after it and takes the second angle. The last 0
    // is read back as the count of an empty array.
    o.d(b.angle);
    o.d(0.0);
    o.d(b.angle);
    o.d(0.0);
}

// ---- reading ----

class In {
public:
    // Keeps only a view, so the bytes must outlive the reader.
    explicit In(std::string_view bytes) : m_bytes(bytes) { }
    // Whole doubles still unread; up to seven odd bytes at the end do not count.
    std::size_t left() const { return (m_bytes.size() - m_pos) / 8; }
    double d()
    {
        if (left() < 1)
            throw Damaged{};
        std::uint64_t bits = 0;
        // The cast to unsigned char comes before widening, because a negative char would be
        // sign-extended and set all the higher bits.
        for (int k = 0; k < 8; ++k)
            bits |= std::uint64_t(static_cast<unsigned char>(m_bytes[m_pos + k])) << (8 * k);
        m_pos += 8;
        return std::bit_cast<double>(bits);
    }
    int i()
    {
        const double v = d();
        // Tested before rounding, since NaN and numbers beyond the int range have no int value;
        // 2.0e9 is just below the limit of 2147483647.
        if (!std::isfinite(v) || std::fabs(v) > 2.0e9)
            throw Damaged{};
        return roundToInt(v);
    }
    // A count of elements of `doubles` doubles each that the bytes left can hold.
    std::size_t count(std::size_t doubles)
    {
        // Tested against the bytes left after the count itself, before the caller allocates: with
        // 80 bytes left and two doubles per element the largest count accepted is 5. Values down
        // to -0.5 pass, as they round to 0.
        const double v = d();
        if (!std::isfinite(v) || v < -0.5)
            throw Damaged{};
        const double n = roundHalfEven(v);
        if (n > static_cast<double>(left() / doubles))
            throw Damaged{};
        return static_cast<std::size_t>(n);
    }
    std::string s()
    {
        const std::size_t n = count(1);
        std::string bytes(n, '\0');
        for (auto &c : bytes) {
            // Each character is a whole double on file but has to be a byte code, so numbers
            // outside 0 to 255 mean damage.
            const int code = i();
            if (code < 0 || code > 255)
                throw Damaged{};
            c = static_cast<char>(code);
        }
        return cp1251ToUtf8(bytes);
    }
    arofintM arI()
    {
        arofintM a(count(1));
        for (int &v : a)
            v = i();
        return a;
    }
    arofdoubleM arD()
    {
        arofdoubleM a(count(1));
        for (double &v : a)
            v = d();
        return a;
    }
    arofcomplexM arC()
    {
        // Asks for two doubles per point, so a count of 6 with only ten doubles left is refused
        // before the array is made.
        arofcomplexM a(count(2));
        for (complexM &p : a) {
            p.re = d();
            p.im = d();
        }
        return a;
    }
    arofstrM arS()
    {
        // One double per text is enough for this test because an empty text still has its length;
        // s() then checks each text's own characters.
        arofstrM a(count(1));
        for (auto &t : a)
            t = s();
        return a;
    }
    void skip(std::size_t doubles)
    {
        // left() subtracts unsigned numbers, so m_pos must never pass the end; the check has to
        // come before the step.
        if (left() < doubles)
            throw Damaged{};
        m_pos += 8 * doubles;
    }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// Mirrors writeRecord field by field. The reads stay separate statements because their order
// decides which number goes to which member.
carotagedata readRecord(In &in)
{
    carotagedata b;
    b.caption = in.s();
    b.position = in.d();
    b.width = in.d();
    b.kind = in.i();
    b.norming = in.i();
    b.dataindex = in.i();
    // Only the low seven bits count: 1 reads as true, 128 as false.
    b.logscale = (in.i() & 0x7F) != 0;
    b.filename = in.s();
    b.bandleft = in.d();
    b.bandright = in.d();
    b.samples = in.arC();
    b.colors = in.arI();
    b.patterns = in.arI();
    b.labels = in.arS();
    b.valuemin = in.d();
    b.valuemax = in.d();
    b.color = in.i();
    b.meanvalue = in.d();
    b.thicknesses = in.arD();
    b.bottoms = in.arD();
    b.extravalue = in.d();
    in.skip(kCrtRecordReserved);
    b.planz = in.d();
    b.planx = in.d();
    b.plany = in.d();
    (void)in.d();
    (void)in.d();
    const double angle = in.d();
    // A missing angle leaves the value that a new carotagedata starts with.
    if (!isMissing(angle))
        b.angle = angle;
    (void)in.arD();
    return b;
}

// Multiplying kMissing would turn it into an ordinary number that isMissing no longer recognizes.
double scaled(double v, double factor) { return isMissing(v) ? v : v * factor; }

Error logWarning(const carotagedata &b)
{
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "Borehole \"%1\": values that are not positive have no "
                                   "logarithm and are left out."),
                 {b.caption.empty() ? b.filename : b.caption}, 0);
}

// Rounds a number of a text line to an int, clamped into the int range.
int roundedInt(double v)
{
    // In::i() throws on such numbers, but a text line is read as far as it goes: NaN and infinity
    // give 0, and 3e9 gives 2000000000.
    if (!std::isfinite(v))
        return 0;
    if (std::fabs(v) > 2.0e9)
        return v < 0 ? -2000000000 : 2000000000;
    return roundToInt(v);
}

// Any read error counts as not found, a file over the size limit included, so the caller can try
// the next place.
std::optional<std::string> foundBytes(const std::filesystem::path &file)
{
    Expected<std::string> bytes = ReadBoreholeFileBytes(file);
    return bytes ? std::optional<std::string>(std::move(*bytes)) : std::nullopt;
}

} // namespace

// The limit of 256 MiB also holds for the data files of a list, which are read through foundBytes.
Expected<std::string> ReadBoreholeFileBytes(const std::filesystem::path &file)
{
    return ReadTextFileBytes(
        file, 256u << 20,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is too large for a borehole file."));
}

// The number stored in the header for the unit; CrtUnitFactor is its counterpart on reading.
double CrtUnitFlag(LengthUnit unit) { return unit == LengthUnit::Kilometres ? 1000.0 : 1.0; }

// Multiplier from the file's lengths to the wanted unit. A flag of 1 wanted in kilometres turns
// 250 into 0.25; any other flag wanted in a unit other than kilometres turns 0.25 into 250. A
// missing flag means no conversion.
double CrtUnitFactor(double unitFlag, LengthUnit unit)
{
    if (isMissing(unitFlag))
        return 1.0;
    if (unit == LengthUnit::Kilometres)
        return unitFlag == 1.0 ? 0.001 : 1.0;
    return unitFlag == 1.0 ? 1.0 : 1000.0;
}

// Top and bottom of each layer in turn, the first top being 0: bottoms {3, 4, 9} give 0, 3, 3, 4,
// 4, 9. The result has twice as many entries as there are layers.
arofdoubleM LayerStepDepths(const arofdoubleM &bottoms)
{
    arofdoubleM depths;
    depths.reserve(2 * bottoms.size());
    for (std::size_t j = 0; j < bottoms.size(); ++j) {
        depths.push_back(j == 0 ? 0.0 : bottoms[j - 1]);
        depths.push_back(bottoms[j]);
    }
    return depths;
}

// Brings the layers of kinds 1 to 3 into the section form: two samples per layer at the depths of
// the bottoms, with the old sample values kept by index.
void MakeLayerSteps(carotagedata &b)
{
    if (b.kind < 1 || b.kind > 3)
        return;
    // Any other sample count means that the samples are not these layers' steps, and rebuilding
    // would lose them.
    if (!(b.samples.size() == 2 * b.bottoms.size() || b.samples.empty()))
        return;
    const arofdoubleM depths = LayerStepDepths(b.bottoms);
    arofcomplexM steps(depths.size());
    for (std::size_t k = 0; k < steps.size(); ++k)
        steps[k] = {depths[k], k < b.samples.size() ? b.samples[k].im : 0.0};
    b.samples = std::move(steps);
    const std::size_t n = b.samples.size();
    auto perSample = [n](auto &a, auto blank) {
        // An array already as long as the samples is taken as per sample, so a second run changes
        // nothing. Otherwise sample k takes the entry of layer k / 2, {4, 7} becoming {4, 4, 7,
        // 7}, and layers without an entry get the blank.
        if (a.size() == n)
            return;
        std::remove_reference_t<decltype(a)> out(n, blank);
        for (std::size_t k = 0; k < n; ++k)
            if (k / 2 < a.size())
                out[k] = a[k / 2];
        a = std::move(out);
    };
    perSample(b.colors, 0);
    perSample(b.patterns, 0);
    perSample(b.labels, std::string());
}

// Works on a copy, so b.samples keeps the raw values. The order matters: logarithm, then the mean
// of the result, then its subtraction, then the limits, which therefore describe the values as
// shown.
std::vector<Error> PrepareShownSamples(arcar &boreholes)
{
    std::vector<Error> warnings;
    for (carotagedata &b : boreholes) {
        b.shownsamples = b.samples;
        // Reversed limits, so the first valid sample replaces both. A borehole without valid
        // samples keeps a minimum above its maximum.
        b.valuemin = 1e19;
        b.valuemax = -1e19;
        bool nonPositive = false;
        if (b.logscale) {
            for (complexM &p : b.shownsamples) {
                if (isMissing(p.im))
                    continue;
                if (p.im > 0.0) {
                    p.im = std::log(p.im);
                } else {
                    // Marked missing rather than removed, so shownsamples keeps the same length
                    // and indexes as samples.
                    p.im = kMissing;
                    nonPositive = true;
                }
            }
        }
        if (nonPositive)
            warnings.push_back(logWarning(b));
        arofdoubleM values;
        values.reserve(b.shownsamples.size());
        for (const complexM &p : b.shownsamples)
            values.push_back(p.im);
        b.meanvalue = RobustMean(values);
        // Each borehole loses its own mean here, for norming 1 and 2 alike, whereas
        // LoadBoreholeList shifts to the mean of a group. meanvalue itself keeps the mean from
        // before the subtraction.
        if ((b.norming == 1 || b.norming == 2) && !isMissing(b.meanvalue))
            for (complexM &p : b.shownsamples)
                if (!isMissing(p.im))
                    p.im -= b.meanvalue;
        for (const complexM &p : b.shownsamples) {
            if (isMissing(p.im))
                continue;
            b.valuemin = std::min(b.valuemin, p.im);
            b.valuemax = std::max(b.valuemax, p.im);
        }
    }
    return warnings;
}

// The layout is version, reserved numbers, unit flag, record count, records. Empty captions in
// `boreholes` get filled in on the way.
std::string CrtFileBytes(arcar &boreholes, const CrtWriteContext &context)
{
    std::string bytes;
    // Only an estimate of 200 doubles per borehole to save reallocations; longer records still
    // fit, as the string grows.
    bytes.reserve((kCrtHeaderReserved + 3 + boreholes.size() * 200) * 8);
    Out o(bytes);
    o.d(kCrtVersion);
    for (int k = 0; k < kCrtHeaderReserved; ++k)
        o.d(kMissing);
    o.d(CrtUnitFlag(context.unit));
    o.d(static_cast<double>(boreholes.size()));
    for (carotagedata &b : boreholes)
        writeRecord(o, b, context);
    return bytes;
}

// The old records are copied byte for byte rather than written anew, which preserves the reserved
// numbers that readRecord skips. Nothing is returned but an error unless the whole existing file
// parses.
Expected<std::string> AppendCrtBytes(std::string_view existing, arcar &boreholes,
                                     const CrtWriteContext &context)
{
    const auto old = ParseCrtBytes(existing);
    if (!old)
        return fail(old.error());
    // The new records would be read with the old file's unit factor.
    if (CrtUnitFactor(old->unitFlag, context.unit) != 1.0)
        return fail(Error(QT_TRANSLATE_NOOP(
            "kestrane::Messages",
            "The borehole file holds lengths in other units: the boreholes were not added.")));
    // Records after the parsed ones (never written by us) would be counted as boreholes: the
    // new records go right after the last counted one.
    std::size_t end = 8 * (kCrtHeaderReserved + 3);
    {
        // A second walk over the records, just to measure them. It cannot throw, since
        // ParseCrtBytes has already read the same bytes.
        In records(existing);
        records.skip(kCrtHeaderReserved + 3);
        const std::size_t before = records.left();
        for (std::size_t k = 0; k < old->boreholes.size(); ++k)
            (void)readRecord(records);
        end += 8 * (before - records.left());
    }
    std::string bytes(existing.substr(0, end));
    std::string count;
    // Encodes the new total into exactly eight bytes, which then overwrite the old count; that
    // count sits behind the version, the reserved numbers and the unit flag.
    Out(count).d(static_cast<double>(old->boreholes.size() + boreholes.size()));
    bytes.replace(8 * (kCrtHeaderReserved + 2), 8, count);
    Out o(bytes);
    for (carotagedata &b : boreholes)
        writeRecord(o, b, context);
    return bytes;
}

// All bytes are made in memory before the file is touched, so a failed read or append leaves it as
// it was. With `append`, a file that cannot be read is an error, not a reason to start a new one.
Expected<void> WriteCrtFile(const std::filesystem::path &file, arcar &boreholes,
                            const CrtWriteContext &context, bool append)
{
    std::string bytes;
    if (append) {
        const auto existing = ReadBoreholeFileBytes(file);
        if (!existing)
            return fail(existing.error());
        auto appended = AppendCrtBytes(*existing, boreholes, context);
        if (!appended)
            return fail(appended.error());
        bytes = std::move(*appended);
    } else {
        bytes = CrtFileBytes(boreholes, context);
    }
    return ReplaceFileContents(file, bytes);
}

bool IsCrtBytes(std::string_view bytes)
{
    // With fewer than eight bytes In::d() would throw, and nothing here catches it.
    if (bytes.size() < 8)
        return false;
    In in(bytes);
    return in.d() == kCrtVersion;
}

// Values come back in the file's own units and without shownsamples; ReadCrtBytes adds both steps.
// Bytes after the last counted record are ignored.
Expected<CrtContents> ParseCrtBytes(std::string_view bytes)
{
    try {
        In in(bytes);
        if (in.d() != kCrtVersion)
            return fail(damaged());
        in.skip(kCrtHeaderReserved);
        CrtContents out;
        out.unitFlag = in.d();
        // count() refuses more records than the remaining bytes could hold, so a damaged count
        // cannot cause a huge allocation.
        out.boreholes.resize(in.count(kMinRecordDoubles));
        for (carotagedata &b : out.boreholes)
            b = readRecord(in);
        return out;
    } catch (const Damaged &) {
        return fail(damaged());
    }
}

Expected<CrtReading> ReadCrtBytes(std::string_view bytes, const CrtReadContext &context)
{
    if (!IsCrtBytes(bytes))
        return LoadBoreholeList(bytes, context);
    auto parsed = ParseCrtBytes(bytes);
    if (!parsed)
        return fail(parsed.error());
    // Taken from the header once and applied to all the boreholes of the file.
    const double factor = CrtUnitFactor(parsed->unitFlag, context.unit);
    CrtReading out;
    out.boreholes = std::move(parsed->boreholes);
    arofcomplexM points;
    for (carotagedata &b : out.boreholes) {
        b.planz = scaled(b.planz, factor);
        b.planx = scaled(b.planx, factor);
        b.plany = scaled(b.plany, factor);
        // Each borehole adds a point, even one with missing coordinates, so that point k stays
        // borehole k.
        points.push_back({b.planx, b.plany});
    }
    if (!points.empty() && context.project) {
        const auto positions = context.project(points);
        // Without exactly one position per borehole the stored positions stay. Projected ones are
        // already in the wanted unit, so they are divided by the factor to cancel the
        // multiplication below: with factor 0.001, 3.5 is held as 3500 and becomes 3.5 again.
        if (positions && positions->size() == out.boreholes.size())
            for (std::size_t k = 0; k < positions->size(); ++k)
                out.boreholes[k].position = (*positions)[k] / factor;
    }
    for (carotagedata &b : out.boreholes) {
        b.position *= factor;
        for (double &v : b.bottoms)
            v *= factor;
        for (double &v : b.thicknesses)
            v *= factor;
        for (complexM &p : b.samples)
            p.re *= factor;
        if (context.forSections)
            MakeLayerSteps(b);
    }
    // Has to come last, because it copies the samples; before the scaling and MakeLayerSteps it
    // would copy old depths.
    out.warnings = PrepareShownSamples(out.boreholes);
    return out;
}

// The list has three lines per borehole: data file, caption, numbers. Lengths are taken as
// written, with no unit factor. A data file that is not found costs only its own borehole and
// gives a warning, not an error.
CrtReading LoadBoreholeList(std::string_view bytes, const CrtReadContext &context)
{
    const std::string text = cp1251ToUtf8(bytes);
    const auto lines = TextLines(text);
    CrtReading out;
    std::vector<std::string> missing; // the first data files not found, as the list names them
    std::size_t missingCount = 0;
    // Steps by three also when an entry is skipped, so the following groups stay aligned.
    for (std::size_t k = 0; k < lines.size(); k += 3) {
        const std::string path(lines[k]);
        const auto data = context.dataFile ? context.dataFile(path) : std::nullopt;
        if (!data) {
            // A blank line where a path belongs names no file (the end of a list).
            if (path.find_first_not_of(" \t") == std::string::npos)
                continue;
            // The list of names is capped, while missingCount goes on counting; the final warning
            // uses both.
            if (missing.size() < ReadFaults::kLinesKept)
                missing.push_back(path);
            ++missingCount;
            continue;
        }
        carotagedata b;
        b.filename = path;
        b.planx = b.plany = b.planz = 0.0;
        if (k + 1 < lines.size())
            b.caption = std::string(lines[k + 1]);
        const arofdoubleM n = k + 2 < lines.size() ? ParseDoubleLine(lines[k + 2]) : arofdoubleM{};
        // Numbers go by place and absent ones read as 0: a third line "12.5 3" gives position
        // 12.5, width 3 and kind 0.
        auto at = [&n](std::size_t i) { return i < n.size() ? n[i] : 0.0; };
        b.position = at(0);
        b.width = at(1);
        b.kind = roundedInt(at(2));
        b.norming = roundedInt(at(3));
        b.dataindex = roundedInt(at(4));
        b.color = roundedInt(at(5));
        b.logscale = roundedInt(at(6)) != 0;

        b.valuemin = 1e19;
        b.valuemax = -1e19;
        // Color and pattern carry over from row to row: a row without them takes the last ones
        // given, and -1 stands until a row gives one.
        int color = -1;
        int pattern = -1;
        bool nonPositive = false;
        const std::string rows = cp1251ToUtf8(*data);
        for (std::string_view line : TextLines(rows)) {
            const arofdoubleM nums = ParseDoubleLine(line);
            // Blank lines, headings and other rows with fewer than two numbers give no sample.
            if (nums.size() < 2)
                continue;
            double value = nums[1];
            const arofstrM words = ParseWordLine(line);
            std::string label;
            // A last word that is no number is the row's label. Underscores stand for blanks,
            // since a blank would split the word: "sand_clay" becomes "sand clay".
            if (!words.empty() && isMissing(StrToValue(words.back()))) {
                label = words.back();
                for (char &c : label)
                    if (c == '_')
                        c = ' ';
            }
            // Taken before the logarithm, so these are raw limits; the block after the loop
            // converts them.
            b.valuemin = std::min(b.valuemin, value);
            b.valuemax = std::max(b.valuemax, value);
            if (b.logscale) {
                if (value > 0.0) {
                    value = std::log(value);
                } else {
                    value = kMissing;
                    nonPositive = true;
                }
            }
            b.samples.push_back({nums[0], value});
            b.labels.push_back(std::move(label));
            if (nums.size() >= 3)
                color = roundedInt(nums[2]);
            if (nums.size() >= 4)
                pattern = roundedInt(nums[3]);
            b.colors.push_back(color);
            b.patterns.push_back(pattern);
        }
        if (b.logscale) {
            // The raw limits' logarithms; limits that have none come from the valid samples.
            if (b.valuemin > 0.0 && b.valuemax > 0.0 && b.valuemax < 1e19) {
                // Raw limits of 1 and 100, for example, become 0 and about 4.61.
                b.valuemin = std::log(b.valuemin);
                b.valuemax = std::log(b.valuemax);
            } else {
                // Back to the reversed start, so the raw limits take no part in the new search.
                b.valuemin = 1e19;
                b.valuemax = -1e19;
                for (const complexM &p : b.samples)
                    if (!isMissing(p.im)) {
                        b.valuemin = std::min(b.valuemin, p.im);
                        b.valuemax = std::max(b.valuemax, p.im);
                    }
            }
        }
        if (nonPositive)
            out.warnings.push_back(logWarning(b));
        out.boreholes.push_back(std::move(b));
    }
    for (carotagedata &b : out.boreholes) {
        arofdoubleM values;
        for (const complexM &p : b.samples)
            values.push_back(p.im);
        // Computed after the logarithm, from the same values that the shift below is applied to.
        b.meanvalue = RobustMean(values);
    }
    std::map<int, std::pair<double, int>> sums; // per data index: sum and count of the means
    for (const carotagedata &b : out.boreholes)
        if (!isMissing(b.meanvalue)) {
            // The map creates a zero sum and count for a new data index. Boreholes of any norming
            // take part in the group's average.
            auto &[sum, count] = sums[b.dataindex];
            sum += b.meanvalue;
            ++count;
        }
    // Moves each normed borehole so that its mean becomes its group's average: means 2 and 6
    // average 4, so the first is raised by 2 and the second lowered by 2. It needs a loop of its
    // own because the sums must be complete first.
    for (carotagedata &b : out.boreholes) {
        if ((b.norming != 1 && b.norming != 2) || isMissing(b.meanvalue))
            continue;
        // The count is at least 1 here, because this borehole's own mean was added to the same
        // entry.
        const auto &[sum, count] = sums[b.dataindex];
        const double shift = b.meanvalue - sum / count;
        b.valuemin -= shift;
        b.valuemax -= shift;
        for (complexM &p : b.samples)
            if (!isMissing(p.im))
                p.im -= shift;
    }
    // A plain copy is enough: logarithm and shift are already in the samples themselves, unlike in
    // the binary route.
    for (carotagedata &b : out.boreholes)
        b.shownsamples = b.samples;
    if (missingCount > 0)
        out.warnings.emplace_back(
            QT_TRANSLATE_NOOP("kestrane::Messages",
                              "Data files named in the borehole list that were not found: %1 (%2). "
                              "Their boreholes were left out."),
            std::vector<std::string>{std::to_string(missingCount),
                                     FaultPlacesText(missing, missingCount > missing.size())},
            0);
    return out;
}

// The context is taken by value because a default dataFile may be set in it. A dataFile supplied
// by the caller is used alone, without the folder search below.
Expected<CrtReading> ReadCrtFile(const std::filesystem::path &file, CrtReadContext context)
{
    const auto bytes = ReadBoreholeFileBytes(file);
    if (!bytes)
        return fail(bytes.error());
    if (!context.dataFile) {
        const std::filesystem::path folder = file.parent_path();
        // Tries the path as written, then relative to the list's folder, then its bare file name
        // in that folder. For a list in "work", the entry "logs\a.dat" is finally looked for as
        // "work/logs/a.dat" and "work/a.dat".
        context.dataFile = [folder](const std::string &path) -> std::optional<std::string> {
            if (path.empty())
                return std::nullopt;
            if (auto b = foundBytes(path))
                return b;
            // Backslashes separate folders only on Windows; elsewhere the whole entry would count
            // as one file name.
            std::string slashed = path;
            for (char &c : slashed)
                if (c == '\\')
                    c = '/';
            std::filesystem::path p(slashed);
            if (p.is_relative())
                if (auto b = foundBytes(folder / p))
                    return b;
            if (p.has_filename())
                return foundBytes(folder / p.filename());
            return std::nullopt;
        };
    }
    return ReadCrtBytes(*bytes, context);
}

} // namespace kestrane
