/*
 * Converts text to numbers and numbers to text, for single values, whole lines and axis labels.
 * Reading goes through one grammar: replaceFirstComma admits a decimal comma, then parseNumber
 * checks the syntax and lets from_chars compute the value. StrToValue answers kMissing for text it
 * rejects, while the line parsers split with forEachField and drop such fields. Writing rests
 * mostly on fixed, with to_chars where the text must read back exactly. The functions share no
 * state and can be called in any order.
 */
#include "numerics/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace kestrane {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number syntax shared by StrToValue and the line parsers. `text` has had its first comma
// replaced already. Returns nothing when the text is not a number.
std::optional<double> parseNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return std::nullopt;

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
        if (i == text.size())
            return std::nullopt; // a lone sign
    }

    const std::size_t intBegin = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const std::string_view intDigits = text.substr(intBegin, i - intBegin);

    std::string_view fracDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::size_t fracBegin = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        fracDigits = text.substr(fracBegin, i - fracBegin);
    }

    std::string_view expDigits;
    bool expNegative = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        const std::size_t expBegin = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        expDigits = text.substr(expBegin, i - expBegin);
        // An exponent mark needs digits: "1e" and "1e+" are rejected, not read as 1.
        if (expDigits.empty())
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt; // something follows, even a blank

    // This comes after the syntax checks, so "." and "e5" read as 0 while "abc" has already been
    // rejected.
    if (intDigits.empty() && fracDigits.empty())
        return negative ? -0.0 : 0.0; // a mantissa without digits reads as 0

    // Rebuild a canonical form for from_chars, which takes neither "+" nor a bare "." mantissa.
    std::string canon;
    canon.reserve(text.size() + 4);
    if (negative)
        canon.push_back('-');
    canon.append(intDigits.empty() ? std::string_view("0") : intDigits);
    if (!fracDigits.empty()) {
        canon.push_back('.');
        canon.append(fracDigits);
    }
    if (!expDigits.empty()) {
        canon.push_back('e');
        if (expNegative)
            canon.push_back('-');
        canon.append(expDigits);
    }
    double v = 0.0;
    const auto res = std::from_chars(canon.data(), canon.data() + canon.size(), v);
    // from_chars leaves v untouched when out of range, so the result is chosen here: "1e-400"
    // gives 0 and "1e400" gives nothing.
    if (res.ec == std::errc::result_out_of_range) {
        if (expNegative)
            return negative ? -0.0 : 0.0; // underflow
        return std::nullopt;              // overflow: not a usable number
    }
    if (res.ec != std::errc() || res.ptr != canon.data() + canon.size())
        return std::nullopt;
    return v;
}

// Just one comma is turned into a point: "1,5" becomes "1.5", while "1,2,3" becomes "1.2,3", which
// parseNumber then rejects.
std::string replaceFirstComma(std::string_view text)
{
    std::string s(text);
    if (const auto p = s.find(','); p != std::string::npos)
        s[p] = '.';
    return s;
}

// Calls f with a view of each field after the first skip ones. A run of blanks and tabs counts as
// one separator, so f never gets an empty field; the views point into line and live no longer than
// its characters.
template <typename F> void forEachField(std::string_view line, int skip, F &&f)
{
    std::size_t i = 0;
    int index = 0;
    const auto isSep = [](char c) { return c == ' ' || c == '\t'; };
    while (i < line.size()) {
        while (i < line.size() && isSep(line[i]))
            ++i;
        if (i == line.size())
            break;
        const std::size_t b = i;
        while (i < line.size() && !isSep(line[i]))
            ++i;
        if (index++ >= skip)
            f(line.substr(b, i - b));
    }
}

std::string fixed(double v, int decimals)
{
    // The count may be derived from a tiny value: 2e-80 with 3 relative decimals asks for 83 and
    // gets 60. Negative counts become 0.
    decimals = std::clamp(decimals, 0, 60);
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (n < 0)
        return {};
    if (static_cast<std::size_t>(n) < sizeof buf)
        return std::string(buf, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%.*f", decimals, v);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// Below 1 the count grows with the leading zeros, which keeps decimals + 1 significant digits:
// 0.0034 with 2 gives 2 + ceil(2.47) = 5, hence "0.00340". Zero, infinities and NaN must leave
// early, since their logarithm has no int value.
int relativeDecimals(double value, int decimals)
{
    const double a = std::fabs(value);
    if (a >= 1.0 || a == 0.0 || !std::isfinite(a))
        return decimals + 1;
    return decimals + static_cast<int>(std::ceil(-std::log10(a)));
}

// Converting a NaN or an out-of-range double to int is undefined, so both are dealt with before
// the cast. NaN goes first because it fails both limit comparisons.
int clampToInt(double v)
{
    if (std::isnan(v))
        return 0;
    v = roundHalfEven(v);
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace

// Equal bounds switch the range check off, and a bound of 0 is not tested on its own side: with 0
// and 10, "-5" is accepted and "11" gives kMissing. With inclusive set, the bounds themselves are
// accepted.
double StrToValue(std::string_view text, bool inclusive, double minimum, double maximum)
{
    const auto v = parseNumber(replaceFirstComma(text));
    if (!v)
        return kMissing;
    if (minimum == maximum)
        return *v;
    if (minimum != 0.0 && (inclusive ? *v < minimum : *v <= minimum))
        return kMissing;
    if (maximum != 0.0 && (inclusive ? *v > maximum : *v >= maximum))
        return kMissing;
    return *v;
}

std::string ValueToStr(double value, int decimals, bool relative)
{
    if (isMissing(value))
        return "*";
    // 2^63: beyond it a double cannot be rounded to a 64-bit integer.
    constexpr double kInt64Limit = 9223372036854775808.0;
    // Whole values ignore decimals and relative: 5.0 prints as "5". The magnitude test must
    // precede the cast to a 64-bit integer, which is undefined beyond that range.
    if (std::isfinite(value) && std::fabs(value) < kInt64Limit && roundHalfEven(value) == value) {
        const auto i = static_cast<long long>(value);
        return std::to_string(i);
    }
    return ValueToStrFixed(value, decimals, relative);
}

// Unlike ValueToStr, this keeps the decimals of whole values, so 5 with 2 decimals is "5.00", and
// has no "*" for a missing value.
std::string ValueToStrFixed(double value, int decimals, bool relative)
{
    const int d = relative ? relativeDecimals(value, decimals) : decimals;
    return fixed(value, d);
}

std::string ValueToExactStr(double value)
{
    if (isMissing(value))
        return "*";
    // Fixed point over the range readings come in (no "5e+05" for a coordinate), the
    // exponent form beyond it; both the shortest that round-trip.
    const double a = std::fabs(value);
    const bool fixedPoint = a == 0.0 || (a >= 1e-5 && a < 1e15);
    // The longest fixed text has 24 characters: a sign, "0.", four zeros and 17 digits. The
    // exponent form needs no more, so the conversion cannot run out of room.
    char buf[64];
    const auto r = fixedPoint
        ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
        : std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string IntArrayToStr(const arofintM &a, std::string_view prefix)
{
    std::string s(prefix);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i > 0)
            s.push_back(' ');
        s += std::to_string(a[i]);
    }
    return s;
}

std::string DoubleArrayToStr(const arofdoubleM &a, std::string_view prefix, int decimals,
                             bool relative)
{
    std::string s(prefix);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i > 0)
            s.push_back(' ');
        // A missing element is written as "*", so it keeps its place in the list.
        s += ValueToStr(a[i], decimals, relative);
    }
    return s;
}

std::string ComplexArrayToStr(const arofcomplexM &a, std::string_view prefix, int decimals,
                              bool relative)
{
    return DoubleArrayToStr(ComplexToDoubles(a), prefix, decimals, relative);
}

arofstrM ParseWordLine(std::string_view line, int skip)
{
    arofstrM r;
    forEachField(line, skip, [&](std::string_view f) { r.emplace_back(f); });
    return r;
}

// The views refer to line's own characters, so line must outlive fields. Clearing first lets a
// caller reuse one vector for many lines.
void ParseWordViews(std::string_view line, std::vector<std::string_view> &fields)
{
    fields.clear();
    forEachField(line, 0, [&](std::string_view f) { fields.push_back(f); });
}

// Unreadable fields leave no gap: "1 x 3" gives two values, so a position in the result need not
// match a column of the line.
arofdoubleM ParseDoubleLine(std::string_view line, int skip)
{
    arofdoubleM r;
    forEachField(line, skip, [&](std::string_view f) {
        const std::string s = replaceFirstComma(f);
        // parseNumber would read a lone point as 0; here it counts as no value.
        if (s == ".")
            return;
        if (const auto v = parseNumber(s))
            r.push_back(*v);
    });
    return r;
}

// Fields are read as doubles and then rounded and clamped, so "2.7" gives 3 and "1e12" gives the
// largest int.
arofintM ParseIntLine(std::string_view line, int skip)
{
    arofintM r;
    forEachField(line, skip, [&](std::string_view f) {
        const std::string s = replaceFirstComma(f);
        if (const auto v = parseNumber(s))
            r.push_back(clampToInt(*v));
    });
    return r;
}

// skip counts text fields, not complex values, and unreadable fields are already gone when the
// doubles are converted.
arofcomplexM ParseComplexLine(std::string_view line, int skip)
{
    return DoublesToComplex(ParseDoubleLine(line, skip));
}

// The decimals come from the distance to the nearer neighbour, so that adjacent labels differ. For
// 0.1, 0.15, 0.2 at scale 1 the distance is 0.05, its logarithm -1.3 rounds down to -2, and two
// decimals give "0.15". An index outside the array gives an empty label.
std::string AxisLabelText(const arofdoubleM &values, int index, double scale)
{
    const auto n = static_cast<int>(values.size());
    if (index < 0 || index >= n)
        return {};
    if (values[index] == 0.0)
        return "0";
    const double s = values[index] * scale;
    int d = 0;
    if (n > 1) {
        double diff;
        if (index == 0)
            diff = std::fabs(s - values[1] * scale);
        else if (index == n - 1)
            diff = std::fabs(s - values[n - 2] * scale);
        else
            diff = std::min(std::fabs(s - values[index + 1] * scale),
                            std::fabs(s - values[index - 1] * scale));
        // Equal neighbours give a distance of 0, whose logarithm is infinite; d then stays 0.
        if (diff > 0.0 && std::log10(diff) < 0.0)
            d = static_cast<int>(-std::floor(std::log10(diff)));
    } else {
        // A zero value was answered above, so this logarithm is finite.
        const double l = std::log10(std::fabs(values[0]));
        if (l < 0.0)
            d = static_cast<int>(-std::floor(l));
        d = std::min(d, 5);
    }

    std::string label = fixed(s, d);
    if (label.size() > 7) {
        // Exponent form with d + 1 significant digits and an exponent of at least one digit.
        char buf[128];
        std::snprintf(buf, sizeof buf, "%.*E", std::clamp(d, 0, 40), s);
        std::string e(buf);
        const auto ePos = e.find('E');
        std::string mant = e.substr(0, ePos);
        std::string exp = e.substr(ePos + 1);
        std::string sign;
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
            if (exp[0] == '-')
                sign = "-";
            exp.erase(0, 1);
        }
        // Leading zeros go but one digit stays: "1E+07" is rebuilt as "1^7", with a plus sign
        // dropped and a minus kept.
        while (exp.size() > 1 && exp[0] == '0')
            exp.erase(0, 1);
        std::string expo = mant + "^" + sign + exp;
        // snprintf takes its decimal separator from the C locale, which may be a comma.
        std::replace(expo.begin(), expo.end(), ',', '.');
        if (expo.size() >= label.size())
            label = expo;
        return label;
    }
    // Without the test for a point, "100" would lose its zeros and become "1". At most two zeros
    // are removed.
    if (label.find('.') != std::string::npos) {
        for (int k = 0; k < 2 && !label.empty() && label.back() == '0'; ++k)
            label.pop_back();
    }
    return label;
}

arofdoubleM MakeTickValues(int length, int divisions, int labelSize, double lower, double upper,
                           bool logarithmic)
{
    arofdoubleM r;
    const int n = divisions;
    if (length <= 0 || n <= 0)
        return r;
    const int step = std::max(1, clampToInt(2.0 * std::abs(labelSize) * (n - 1) / length));
    int last;
    // When the step exceeds the room, last makes the offset 0, and one tick remains at k = 0.
    if (step > n - 2)
        last = n - 1;
    else
        last = ((n - 2) / step) * step;
    const int offset = clampToInt(std::abs(n - 1 - last) / 2.0);
    for (int k = offset; static_cast<int>(r.size()) < n; k += step) {
        // The first tick is exempt from the limit: with one division n - 2 is -1, and the result
        // would otherwise be empty.
        if (k != offset && k > n - 2)
            break;
        const double f = static_cast<double>(k + 1) / n;
        // Equal fractions become equal ratios, so both limits must be positive: a third of the way
        // from 1 to 1000 is 10.
        if (logarithmic) {
            const double a = std::log10(lower);
            const double b = std::log10(upper);
            r.push_back(std::pow(10.0, a + f * (b - a)));
        } else {
            r.push_back(lower + f * (upper - lower));
        }
    }
    return r;
}

// Finite values get a fixed layout so that columns line up: a sign or blank, 14 decimals and at
// least four exponent digits. 1.5 becomes " 1.50000000000000E+0000".
std::string ExtendedToStr(long double v)
{
    // NaN fails both comparisons and so ends up as " Nan".
    if (!std::isfinite(v))
        return v > 0 ? " +Inf" : (v < 0 ? " -Inf" : " Nan");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", std::fabs(v));
    std::string s(buf);
    const auto e = s.find('e');
    // The exponent is read back as a number because the C library may write just two digits for
    // it.
    const int exponent = std::atoi(s.c_str() + e + 1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return std::string(v < 0 ? "-" : " ") + s.substr(0, e) + exp;
}

} // namespace kestrane
