#pragma once
// The encoding of the project file: every value is one or more little-endian doubles. The writer
// appends to a growing buffer; the reader walks a byte range, or the bytes a source gives as it
// needs them, checks every count against the bytes left before it sizes anything, and throws
// ProjectCorrupt at the first value that cannot be what the format says (the public readers turn
// that into an error).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numerics/arrays.h"

namespace kestrane {

struct ProjectCorrupt {};

// Gives a reader its bytes piece by piece (the unpacking of a compressed project), so that no
// more of the stream is made than the fields take.
class ProjectSource {
public:
    virtual ~ProjectSource() = default;
    // Appends the next bytes to `out`, `want` of them or more while the stream has them; false
    // when nothing more comes (the stream's end, or a failure the source keeps).
    virtual bool more(std::string &out, std::size_t want) = 0;
    // The most bytes the stream may hold: a count that needs more is refused without asking.
    virtual std::size_t limit() const = 0;
};

class ProjectWriter {
public:
    void d(double v);
    void i(int v) { d(static_cast<double>(v)); }
    // Booleans are bytes in the format: the top bit is cleared before the byte is written.
    void b(bool v) { d(static_cast<double>(static_cast<std::uint8_t>(v) & 0x7f)); }
    void p(complexM v)
    {
        d(v.re);
        d(v.im);
    }
    // UTF-8 text, written as Windows-1251 bytes; a character without a byte becomes '?'.
    void s(std::string_view utf8);
    void reserved(int n);
    void emptyStrings(int n);

    void arD(const arofdoubleM &v);
    void arC(const arofcomplexM &v);
    void arI(const arofintM &v);
    void arB(const arofboolM &v); // elements as their raw byte value, without the mask
    void arS(const arofstrM &v);
    void ararD(const ararofdoubleM &v);
    void ararC(const ararofcomplexM &v);
    void ararB(const ararofboolM &v);
    void pts(const points &v);

    const std::string &bytes() const { return m_bytes; }
    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

class ProjectReader {
public:
    // `rounding`: integers, Booleans, counts and character codes are rounded to the nearest
    // whole number (the oldest format) instead of truncated.
    explicit ProjectReader(std::string_view bytes, bool rounding = false)
        : m_bytes(bytes), m_rounding(rounding) {}
    // Takes its bytes from `source` as the values need them.
    explicit ProjectReader(ProjectSource &source) : m_source(&source) {}

    // Whole values rounded from here on (the oldest format, whose version has been read).
    void roundWholes() { m_rounding = true; }

    double d();
    int i();
    bool b();
    complexM p();
    std::string s(); // Windows-1251 bytes to UTF-8
    void skip(int doubles);
    void skipStrings(int n);

    // A count of elements that take at least `minBytes` bytes each in the file: refused when it
    // is not a number, negative, or more than the bytes left can hold.
    std::size_t count(std::size_t minBytes);
    // A count stored as its value less one (-1 for none); below -1 is refused.
    std::size_t countLessOne(std::size_t minBytes);
    // The same, rounded to the nearest whole number whatever the mode.
    std::size_t roundedCount(std::size_t minBytes);

    arofdoubleM arD();
    arofcomplexM arC();
    arofintM arI();
    arofboolM arB();
    arofstrM arS();
    ararofdoubleM ararD();
    ararofcomplexM ararC();
    ararofboolM ararB();
    points pts();

    // True when no byte follows the last one read.
    bool atEnd() { return !have(1); }
    std::size_t position() const { return m_pos; }

private:
    std::size_t left() const { return m_bytes.size() - m_pos; }
    // True when `n` bytes follow the last one read; a source is asked for what is missing.
    bool have(std::size_t n);
    double whole(double v) const; // truncated or rounded by the mode
    std::size_t checkedCount(double whole, std::size_t minBytes);

    std::string_view m_bytes;
    std::size_t m_pos = 0;
    bool m_rounding = false;
    ProjectSource *m_source = nullptr;
    std::string m_taken; // what the source gave; m_bytes views it
};

} // namespace kestrane
