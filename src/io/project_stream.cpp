/*
 * Turns project values into a flat run of little-endian doubles and back. The writer appends to
 * one buffer, and an array goes out as its count followed by its elements, so nested arrays come
 * from the same calls applied row by row. The stream carries no tags or types, so a reader has to
 * call the matching methods in the order the values were written. On reading, bytes come through
 * have(), which draws on the source when there is one, and a container is sized only after
 * checkedCount() has found room for its elements.
 */
#include "project_stream.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "numerics/codepage.h"

namespace kestrane {

namespace {

constexpr bool kLittleHost = std::endian::native == std::endian::little;

// Shifting the integer image instead of copying memory gives the same bytes on any host: 1.0 is
// 0x3FF0000000000000, so six zero bytes go out, then F0 and 3F.
void putDouble(char *out, double v)
{
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k)
        out[k] = static_cast<char>((u >> (8 * k)) & 0xff);
}

double getDouble(const char *in)
{
    std::uint64_t u = 0;
    // Runs from the last byte down, because the last one is the most significant. The cast to an
    // unsigned byte keeps a negative char from spreading its sign over the bits already gathered.
    for (int k = 7; k >= 0; --k)
        u = (u << 8) | static_cast<std::uint8_t>(in[k]);
    return std::bit_cast<double>(u);
}

// Doubles and pairs of doubles are copied as one block of bytes.
void putBlock(std::string &out, const double *v, std::size_t n)
{
    // The old end is kept as an offset, not a pointer, since the resize may move the buffer.
    const std::size_t at = out.size();
    out.resize(at + 8 * n);
    if constexpr (kLittleHost) {
        // An empty array may hand over a null pointer, which memcpy does not allow even for zero
        // bytes.
        if (n > 0)
            std::memcpy(out.data() + at, v, 8 * n);
    } else {
        for (std::size_t k = 0; k < n; ++k)
            putDouble(out.data() + at + 8 * k, v[k]);
    }
}

void getBlock(const char *in, double *v, std::size_t n)
{
    if constexpr (kLittleHost) {
        if (n > 0)
            std::memcpy(v, in, 8 * n);
    } else {
        for (std::size_t k = 0; k < n; ++k)
            v[k] = getDouble(in + 8 * k);
    }
}

// Both arC methods view an array of n pairs as 2n doubles; padding would shift each value after
// the first pair.
static_assert(sizeof(complexM) == 16, "a pair is two doubles without padding");

// Values of the Boolean and character-code places are stored in a byte: the whole number is cut
// to its low eight bits, as a byte variable keeps them.
std::uint8_t lowByte(double whole)
{
    // Written as a negated "less than" so that a NaN is refused too. The bound lies just under
    // 2^63, which keeps the cast to a 64-bit integer defined.
    if (!(std::fabs(whole) < 9.2e18))
        throw ProjectCorrupt{};
    // 257 becomes 1, -1 becomes 255 and 256 becomes 0, so b() reads a stored 256 as false.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(whole) & 0xff);
}

} // namespace

// ---- writing ----

void ProjectWriter::d(double v)
{
    char buf[8];
    putDouble(buf, v);
    m_bytes.append(buf, 8);
}

// The count is that of the converted bytes, not of the UTF-8 ones: a Cyrillic letter of two UTF-8
// bytes counts as one and takes one double.
void ProjectWriter::s(std::string_view utf8)
{
    const std::string bytes = utf8ToCp1251(utf8);
    d(static_cast<double>(bytes.size()));
    // Without the unsigned cast, codes above 127 would be written as negative numbers where char
    // is signed.
    for (const char c : bytes)
        d(static_cast<double>(static_cast<std::uint8_t>(c)));
}

void ProjectWriter::reserved(int n)
{
    for (int k = 0; k < n; ++k)
        d(kMissing);
}

void ProjectWriter::emptyStrings(int n)
{
    for (int k = 0; k < n; ++k)
        s({});
}

void ProjectWriter::arD(const arofdoubleM &v)
{
    d(static_cast<double>(v.size()));
    putBlock(m_bytes, v.data(), v.size());
}

void ProjectWriter::arC(const arofcomplexM &v)
{
    d(static_cast<double>(v.size()));
    putBlock(m_bytes, reinterpret_cast<const double *>(v.data()), 2 * v.size());
}

void ProjectWriter::arI(const arofintM &v)
{
    d(static_cast<double>(v.size()));
    for (const int x : v)
        i(x);
}

void ProjectWriter::arB(const arofboolM &v)
{
    d(static_cast<double>(v.size()));
    for (const bool x : v)
        d(x ? 1.0 : 0.0);
}

void ProjectWriter::arS(const arofstrM &v)
{
    d(static_cast<double>(v.size()));
    for (const auto &x : v)
        s(x);
}

// Each row carries its own count, so rows may differ in length.
void ProjectWriter::ararD(const ararofdoubleM &v)
{
    d(static_cast<double>(v.size()));
    for (const auto &x : v)
        arD(x);
}

void ProjectWriter::ararC(const ararofcomplexM &v)
{
    d(static_cast<double>(v.size()));
    for (const auto &x : v)
        arC(x);
}

void ProjectWriter::ararB(const ararofboolM &v)
{
    d(static_cast<double>(v.size()));
    for (const auto &x : v)
        arB(x);
}

void ProjectWriter::pts(const points &v)
{
    d(static_cast<double>(v.size()));
    for (const auto &x : v) {
        i(x.x);
        i(x.y);
    }
}

// ---- reading ----

bool ProjectReader::have(std::size_t n)
{
    if (left() >= n)
        return true;
    // The limit is compared by subtraction, after n is known not to exceed it, so that a huge n
    // cannot wrap the sum round.
    if (!m_source || n > m_source->limit() || m_pos > m_source->limit() - n)
        return false;
    // What was taken is never dropped from the front, so m_pos stays an offset from the start of
    // the stream.
    while (left() < n) {
        const bool came = m_source->more(m_taken, n - left());
        m_bytes = m_taken; // the buffer may have moved, and may have grown even on a refusal
        if (!came)
            break;
    }
    return left() >= n;
}

double ProjectReader::d()
{
    if (!have(8))
        throw ProjectCorrupt{};
    const double v = getDouble(m_bytes.data() + m_pos);
    m_pos += 8;
    return v;
}

// 2.7 gives 2 when truncating and 3 when rounding; 2.5 gives 2 either way, as halves go to the
// even number.
double ProjectReader::whole(double v) const
{
    if (!std::isfinite(v))
        throw ProjectCorrupt{};
    return m_rounding ? roundHalfEven(v) : std::trunc(v);
}

int ProjectReader::i()
{
    const double w = whole(d());
    // The range is checked while the value is still a double, because converting one outside int
    // is undefined.
    if (w < std::numeric_limits<int>::min() || w > std::numeric_limits<int>::max())
        throw ProjectCorrupt{};
    return static_cast<int>(w);
}

bool ProjectReader::b()
{
    return lowByte(whole(d())) != 0;
}

complexM ProjectReader::p()
{
    complexM v;
    // Separate statements fix the order of the two reads to that of the writer.
    v.re = d();
    v.im = d();
    return v;
}

std::string ProjectReader::s()
{
    const std::size_t n = count(8);
    std::string bytes(n, '\0');
    for (std::size_t k = 0; k < n; ++k)
        bytes[k] = static_cast<char>(lowByte(whole(d())));
    return cp1251ToUtf8(bytes);
}

// Goes through d() and does not just move the position, so a source is asked for the bytes and a
// short stream throws.
void ProjectReader::skip(int doubles)
{
    for (int k = 0; k < doubles; ++k)
        (void)d();
}

void ProjectReader::skipStrings(int n)
{
    for (int k = 0; k < n; ++k)
        (void)s();
}

// Expects a finite whole number, which the callers make sure of: a NaN would pass both
// comparisons.
std::size_t ProjectReader::checkedCount(double w, std::size_t minBytes)
{
    // No stream of ours is as long as SIZE_MAX: a count beyond it is refused before it is
    // multiplied.
    if (w < 0 || w > static_cast<double>(SIZE_MAX / 2 / minBytes))
        throw ProjectCorrupt{};
    const auto n = static_cast<std::size_t>(w);
    // Nothing is consumed here; the elements are only known to be present, which bounds the
    // allocation that follows by the real length of the stream.
    if (!have(n * minBytes))
        throw ProjectCorrupt{};
    return n;
}

std::size_t ProjectReader::count(std::size_t minBytes)
{
    const double v = d();
    return checkedCount(whole(v), minBytes);
}

std::size_t ProjectReader::countLessOne(std::size_t minBytes)
{
    const double w = whole(d());
    if (w < -1.0)
        throw ProjectCorrupt{};
    // A stored 4 means five elements, and -1 means none.
    return checkedCount(w + 1.0, minBytes);
}

std::size_t ProjectReader::roundedCount(std::size_t minBytes)
{
    const double v = d();
    // whole() is bypassed to round in either mode, so its test for finite values is repeated here.
    if (!std::isfinite(v))
        throw ProjectCorrupt{};
    return checkedCount(roundHalfEven(v), minBytes);
}

arofdoubleM ProjectReader::arD()
{
    const std::size_t n = count(8);
    arofdoubleM v(n);
    // count() has already brought in all 8n bytes. The pointer is taken only after it, since
    // fetching may move the buffer.
    getBlock(m_bytes.data() + m_pos, v.data(), n);
    m_pos += 8 * n;
    return v;
}

arofcomplexM ProjectReader::arC()
{
    const std::size_t n = count(16);
    arofcomplexM v(n);
    getBlock(m_bytes.data() + m_pos, reinterpret_cast<double *>(v.data()), 2 * n);
    m_pos += 16 * n;
    return v;
}

arofintM ProjectReader::arI()
{
    arofintM v(count(8));
    for (int &x : v)
        x = i();
    return v;
}

arofboolM ProjectReader::arB()
{
    arofboolM v(count(8));
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = b();
    return v;
}

arofstrM ProjectReader::arS()
{
    // Eight bytes is the least a string takes, its count alone; the nested arrays use the same
    // minimum for a row.
    arofstrM v(count(8));
    for (auto &x : v)
        x = s();
    return v;
}

ararofdoubleM ProjectReader::ararD()
{
    ararofdoubleM v(count(8));
    for (auto &x : v)
        x = arD();
    return v;
}

ararofcomplexM ProjectReader::ararC()
{
    ararofcomplexM v(count(8));
    for (auto &x : v)
        x = arC();
    return v;
}

ararofboolM ProjectReader::ararB()
{
    ararofboolM v(count(8));
    for (auto &x : v)
        x = arB();
    return v;
}

points ProjectReader::pts()
{
    points v(count(16));
    for (auto &x : v) {
        x.x = i();
        x.y = i();
    }
    return v;
}

} // namespace kestrane
