/*
 * Reads a SEG-Y file into a small section of averaged cells and draws that section as a grey
 * raster. Both reading entries wrap their bytes in a Source and share readSection(), which walks
 * the traces twice: the first pass finds how many there are and how long the first one is, and the
 * second needs these numbers to place each sample in its cell. Memory for the cells is therefore
 * bounded however large the file is. Rendering works from the finished section alone and returns
 * an empty raster when that has fewer than two traces or samples.
 */
#include "io/segy_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "io/segy_layout.h"
#include "numerics/arrays.h"
#include "numerics/data_file.h"
#include "numerics/statistics.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

using segy::kBinaryFormat;
using segy::kBinarySamples;
using segy::kFirstTrace;
using segy::kSamplesField;
using segy::kTextHeader;
using segy::kTraceHeader;

// Where the bytes come from: a span in memory or a file read piece by piece.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Exactly n bytes from offset into dst; false when they are not there.
    virtual bool read(std::uint64_t offset, std::size_t n, std::uint8_t *dst) = 0;
};

// Views the caller's bytes without copying them, so they must outlive the source.
class SpanSource final : public Source {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) { }
    std::uint64_t size() const override { return m_bytes.size(); }
    bool read(std::uint64_t offset, std::size_t n, std::uint8_t *dst) override
    {
        // The offset is checked first, so the subtraction cannot wrap.
        if (offset > m_bytes.size() || n > m_bytes.size() - offset)
            return false;
        if (n > 0)
            std::memcpy(dst, m_bytes.data() + offset, n);
        return true;
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

// A file the user picked, opened through the one guard, read piece by piece where the section
// asks: a SEG-Y file may be far larger than the section taken from it.
class FileSource final : public Source {
public:
    // Only a reference is kept: the DataFile has to live as long as this source.
    explicit FileSource(const DataFile &file) : m_file(file) { }
    std::uint64_t size() const override { return m_file.size(); }
    bool read(std::uint64_t offset, std::size_t n, std::uint8_t *dst) override
    {
        if (offset > size() || n > size() - offset)
            return false;
        std::size_t got = 0;
        // pread may return fewer bytes than asked, so the rest is requested until n have come. The
        // offset is passed explicitly and the descriptor's own position is not used.
        while (got < n) {
            const ssize_t r = ::pread(m_file.descriptor(), dst + got, n - got, off_t(offset + got));
            // A signal interrupted the call before any data came; the same piece is asked for
            // again.
            if (r < 0 && errno == EINTR)
                continue;
            // Zero is the end of the file. It can come despite the size check if the file was
            // shortened meanwhile, and without this test the loop would not end.
            if (r <= 0)
                return false;
            got += std::size_t(r);
        }
        return true;
    }

private:
    const DataFile &m_file;
};

struct ByteOrder {
    bool big = false;
    std::uint16_t u16(const std::uint8_t *p) const
    {
        return big ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
    }
    std::int16_t i16(const std::uint8_t *p) const { return static_cast<std::int16_t>(u16(p)); }
    std::uint32_t u32(const std::uint8_t *p) const
    {
        // Built byte by byte, so neither alignment nor the host's order matters. Each byte is
        // widened before its shift, since a high byte shifted by 24 as an int would reach the sign
        // bit.
        const std::uint32_t le = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                 std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        return big ? SwapBytes32(le) : le;
    }
};

// Converting a double beyond the range of float is undefined, and IBM numbers reach about 7e75
// against 3.4e38 for a single. A NaN would pass through the clamp, which is why sampleAt() deals
// with it first.
float saturated(double v)
{
    constexpr double top = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -top, top));
}

// One sample as a float; a NaN of an IEEE file reads as 0, an infinity as the largest single.
float sampleAt(const std::uint8_t *p, int format, const ByteOrder &order)
{
    switch (format) {
    case segy::kFormatIbm:
        return IbmToIeee(order.u32(p));
    case segy::kFormatInt32:
        return static_cast<float>(static_cast<std::int32_t>(order.u32(p)));
    case segy::kFormatInt16:
        return static_cast<float>(order.i16(p));
    // IEEE floats are what remains here, because readSection() lets no other format through.
    default: {
        const std::uint32_t bits = order.u32(p);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isnan(f))
            return 0.0f;
        return saturated(f);
    }
    }
}

Unexpected<Error> endsInside(int trace, int samples)
{
    return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The SEG-Y file ends inside trace %1, which declares %2 "
                                      "samples."),
                    {std::to_string(trace), std::to_string(samples)});
}

Expected<SegySection> readSection(Source &src)
{
    const std::uint64_t size = src.size();
    std::uint8_t binary[400];
    if (size < kFirstTrace || !src.read(kTextHeader, sizeof binary, binary))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The file is too short for a SEG-Y file: it ends inside "
                                      "its headers."));
    // Field offsets count from the start of the file, while this buffer starts at kTextHeader.
    const std::uint8_t *fmtBytes = binary + (kBinaryFormat - kTextHeader);
    const std::uint16_t formatLittle = std::uint16_t(fmtBytes[1] << 8 | fmtBytes[0]);
    ByteOrder order;
    // The format code serves to tell the byte order. A big-endian 5 is stored as 00 05 and reads
    // as 1280 in little-endian, outside 1 to 8, so the file is taken as big-endian. A stored 0
    // also lands there and is refused below as format 0.
    order.big = formatLittle < 1 || formatLittle > 8;
    const int format = order.i16(fmtBytes);
    if (format != segy::kFormatIbm && format != segy::kFormatInt32 && format != segy::kFormatInt16
        && format != segy::kFormatIeee)
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The SEG-Y sample format %1 cannot be read; formats 1 "
                                          "(IBM float), 2, 3 (integers) and 5 (IEEE float) can."),
                        {std::to_string(format)});
    // Used for traces whose own header gives no sample count; a negative number counts as none.
    const int binarySamples = std::max<int>(order.i16(binary + (kBinarySamples - kTextHeader)), 0);
    const std::uint64_t bytesPerSample = format == segy::kFormatInt16 ? 2 : 4;

    // The walk over the traces; `visit` gets the position and the sample count of each trace
    // that has samples. A remainder too short for a trace header and a sample is left alone.
    std::uint8_t header[kTraceHeader];
    // Both passes use this one walk, so they agree on which traces count and on how long each is.
    const auto walk = [&](auto &&visit) -> Expected<void> {
        std::uint64_t pos = kFirstTrace;
        int index = 0;
        while (pos + kTraceHeader < size) {
            if (!src.read(pos, kTraceHeader, header))
                return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The SEG-Y file cannot be read."));
            // Traces without samples are counted too, so the number in an error message is the
            // trace's place in the file.
            ++index;
            int n = order.u16(header + kSamplesField);
            if (n == 0)
                n = binarySamples;
            const std::uint64_t data = std::uint64_t(n) * bytesPerSample;
            // The loop condition guarantees that the header fits, so the subtraction cannot wrap.
            if (data > size - pos - kTraceHeader)
                return endsInside(index, n);
            if (n > 0 && !visit(pos, n))
                return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The SEG-Y file cannot be read."));
            // Even a trace without samples moves the position on by its header, so the walk always
            // ends.
            pos += kTraceHeader + data;
        }
        return {};
    };

    // First the counts.
    long long traces = 0;
    int samples = 0;
    if (auto counted = walk([&](std::uint64_t, int n) {
            // The first trace that has samples sets the section's length; the second pass fits the
            // others to it.
            if (traces == 0)
                samples = n;
            ++traces;
            return true;
        });
        !counted)
        return fail(counted.error());
    // Two traces and two samples are the least that rendering can interpolate between.
    if (traces < 2)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The SEG-Y file holds fewer than two traces with samples."));
    if (samples < 2)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The first trace of the SEG-Y file holds fewer than two "
                                      "samples."));

    // Then the values, averaged into at most 200 x 400 cells as they come.
    SegySection s;
    s.fileTraces = static_cast<int>(std::min<long long>(traces, std::numeric_limits<int>::max()));
    s.fileSamples = samples;
    s.bigEndian = order.big;
    s.format = format;
    s.traces = static_cast<int>(std::min<long long>(traces, kSegyMaxTraces));
    s.samples = std::min(samples, kSegyMaxSamples);
    const std::size_t cells = std::size_t(s.traces) * std::size_t(s.samples);
    std::vector<double> sums(cells, 0.0);
    std::vector<std::uint64_t> counts(cells, 0);
    std::vector<std::uint8_t> buffer;
    std::vector<int> cellOfSample(static_cast<std::size_t>(samples));
    // Spreads the samples evenly over the cells. With 1000 samples in 400 cells, samples 0 to 2 go
    // to cell 0, 3 and 4 to cell 1, and 999 to cell 399. There are never more cells than samples,
    // so no cell is skipped.
    for (int j = 0; j < samples; ++j)
        cellOfSample[std::size_t(j)] = static_cast<int>(std::int64_t(j) * s.samples / samples);
    long long trace = 0;
    if (auto read = walk([&](std::uint64_t pos, int n) {
            // Should the file change between the passes and show more traces than were counted,
            // the extra ones are passed over; otherwise the column would run past the last cell.
            if (trace >= traces)
                return true;
            // The product comes before the division: of 500 traces in 200 columns, trace 499 gives
            // 99800 / 500 = 199.
            const std::size_t column = static_cast<std::size_t>(trace * s.traces / traces);
            ++trace;
            // A trace longer than the first is cut to its length, and a shorter one is filled up
            // with its own last value: 1, 2, 3 in a section of five samples counts as 1, 2, 3, 3,
            // 3.
            const int kept = std::min(n, samples);
            buffer.resize(std::size_t(kept) * bytesPerSample);
            if (!src.read(pos + kTraceHeader, buffer.size(), buffer.data()))
                return false;
            double last = 0.0;
            for (int j = 0; j < samples; ++j) {
                if (j < kept)
                    last = sampleAt(buffer.data() + std::size_t(j) * bytesPerSample, format, order);
                const std::size_t cell = column * std::size_t(s.samples) +
                                         std::size_t(cellOfSample[std::size_t(j)]);
                sums[cell] += last;
                ++counts[cell];
            }
            return true;
        });
        !read)
        return fail(read.error());
    s.values.resize(cells);
    for (std::size_t c = 0; c < cells; ++c)
        s.values[c] = counts[c] > 0 ? sums[c] / double(counts[c]) : 0.0;
    return s;
}

// The smallest whole m >= 1 with (n - 1) m + n > 200.
int magnification(int n)
{
    // Needs n of at least 2, as n - 1 divides below. For n = 50 the result is 150 / 49 + 1 = 4,
    // and 49 * 4 + 50 = 246 passes 200, where 3 would give only 197.
    if (n >= 200)
        return 1;
    return (200 - n) / (n - 1) + 1;
}

} // namespace

// 0x11223344 becomes 0x44332211.
std::uint32_t SwapBytes32(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

std::uint16_t SwapBytes16(std::uint16_t v)
{
    // The shifts are done in int, so the cast has to drop what lies above 16 bits: 0x1234 becomes
    // 0x3412.
    return std::uint16_t((v >> 8) | (v << 8));
}

// An IBM single has a sign bit, a 7-bit power of 16 offset by 64, and a 24-bit fraction.
// 0x42640000 has exponent 2 and fraction 6553600, and 6553600 * 2^(8 - 24) = 100.
float IbmToIeee(std::uint32_t ibm)
{
    const std::uint32_t fraction = ibm & 0x00FFFFFFu;
    // A zero fraction is zero whatever the sign and exponent say.
    if (fraction == 0)
        return 0.0f;
    const int exponent = static_cast<int>((ibm >> 24) & 0x7Fu) - 64;
    // 0.fraction (24 bits) x 16^exponent.
    double v = std::ldexp(static_cast<double>(fraction), 4 * exponent - 24);
    if (ibm & 0x80000000u)
        v = -v;
    return saturated(v);
}

Expected<SegySection> ReadSegySection(std::span<const std::uint8_t> bytes)
{
    SpanSource src(bytes);
    return readSection(src);
}

Expected<SegySection> ReadSegySectionFile(const std::filesystem::path &file)
{
    // Any size: the reader takes only the traces and samples the section keeps.
    const Expected<DataFile> data = OpenDataFile(
        file, std::numeric_limits<std::uintmax_t>::max(),
        QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot read file \"%1\"."));
    if (!data)
        return fail(data.error());
    // The source refers to the opened file, so `data` must stay in scope until the section is
    // read.
    FileSource src(*data);
    return readSection(src);
}

GreyRaster RenderSegySection(const SegySection &s)
{
    GreyRaster r;
    const int T = s.traces;
    const int N = s.samples;
    if (T < 2 || N < 2 || s.values.size() < std::size_t(T) * std::size_t(N))
        return r;

    // The display range leaves out the 2 % darkest and the 2 % lightest values.
    arofdoubleM sorted(s.values.begin(), s.values.begin() + std::ptrdiff_t(T) * N);
    SortAscending(sorted);
    const std::size_t C = sorted.size();
    // Of 80000 values, k is 1600 and the range runs from sorted[1600] to sorted[78399]. With few
    // values k rounds to 0 and the full range is used.
    const std::size_t k = static_cast<std::size_t>(roundHalfEven(0.02 * double(C)));
    const double lo = sorted[k];
    const double hi = sorted[C - 1 - k];

    const int mx = magnification(T);
    const int mz = magnification(N);
    // Neighbouring traces lie mx pixels apart, with the last one on the last column: 50 traces at
    // magnification 4 make 197 columns.
    r.width = (T - 1) * mx + 1;
    r.height = (N - 1) * mz + 1;
    r.grey.assign(std::size_t(r.width) * std::size_t(r.height), 0);
    for (int i = 0; i + 1 < T; ++i) {
        // An interval leaves its far edge to the next one, and the last interval draws its own, so
        // each pixel is computed once.
        const int aEnd = i + 2 == T ? mx : mx - 1;
        for (int j = 0; j + 1 < N; ++j) {
            const int bEnd = j + 2 == N ? mz : mz - 1;
            const double s00 = s.value(i, j), s01 = s.value(i, j + 1);
            const double s10 = s.value(i + 1, j), s11 = s.value(i + 1, j + 1);
            for (int a = 0; a <= aEnd; ++a) {
                const double u = double(a) / mx;
                for (int b = 0; b <= bEnd; ++b) {
                    const double w = double(b) / mz;
                    // Linear along both axes: u runs from trace i to i + 1 and w from sample j to
                    // j + 1, so at u = w = 0 the pixel is the cell's own value.
                    const double v = (1 - u) * ((1 - w) * s00 + w * s01) + u * ((1 - w) * s10 + w * s11);
                    int g = 0;
                    // A flat section stays at grey 0, which avoids dividing by zero. With lo = -2
                    // and hi = 2, a value of 1 gives 191.25 and so 191; values outside the range
                    // are clamped to black or white.
                    if (hi != lo)
                        g = static_cast<int>(std::clamp(roundHalfEven(255.0 * (v - lo) / (hi - lo)), 0.0, 255.0));
                    // Traces run across the raster and samples down it, and the pixels are stored
                    // row by row.
                    const std::size_t column = std::size_t(i) * std::size_t(mx) + std::size_t(a);
                    const std::size_t row = std::size_t(j) * std::size_t(mz) + std::size_t(b);
                    r.grey[row * std::size_t(r.width) + column] = static_cast<std::uint8_t>(g);
                }
            }
        }
    }
    return r;
}

Expected<GreyRaster> SegyToBitmap(const std::filesystem::path &file)
{
    auto section = ReadSegySectionFile(file);
    if (!section)
        return fail(section.error());
    return RenderSegySection(*section);
}

} // namespace kestrane
