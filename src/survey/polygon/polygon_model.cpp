/*
 * Converts polygon properties, each an int, a double or a text, into the type a caller needs, and
 * builds the default set of slots. The conversions form a chain: PropToInt takes a stored int
 * directly and sends the rest through PropToDouble, which parses texts. Errors travel up the chain
 * as Expected values.
 */
#include "survey/polygon/polygon_model.h"

#include <cmath>
#include <limits>

#include "numerics/number_text.h"

namespace kestrane {

namespace {

Expected<double> textToNumber(const std::string &text)
{
    // StrToValue reads an empty mantissa as 0; an empty or blank slot is no number.
    if (text.find_first_not_of(' ') == std::string::npos)
        return failWith(
            QT_TRANSLATE_NOOP("kestrane::Messages", "The polygon property \"%1\" is not a number"),
            {text});
    // StrToValue reports failure through the missing marker, so a text that parses to that marker
    // is refused as well.
    const double v = StrToValue(text);
    if (isMissing(v))
        return failWith(
            QT_TRANSLATE_NOOP("kestrane::Messages", "The polygon property \"%1\" is not a number"),
            {text});
    return v;
}

} // namespace

Expected<double> PropToDouble(const PolyProp &p)
{
    if (const int *i = std::get_if<int>(&p))
        return static_cast<double>(*i);
    if (const double *d = std::get_if<double>(&p))
        return *d;
    return textToNumber(std::get<std::string>(p));
}

Expected<int> PropToInt(const PolyProp &p)
{
    if (const int *i = std::get_if<int>(&p))
        return *i;
    const auto v = PropToDouble(p);
    if (!v)
        return Unexpected(v.error());
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range test must come
    // before the cast, because casting a double outside the int range is undefined; infinities and
    // NaN stop at isfinite.
    const double r = roundHalfEven(*v);
    if (!std::isfinite(r) || r < std::numeric_limits<int>::min()
        || r > std::numeric_limits<int>::max())
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The polygon property %1 is out of the integer range"),
                        {PropToText(p)});
    return static_cast<int>(r);
}

std::string PropToText(const PolyProp &p)
{
    if (const int *i = std::get_if<int>(&p))
        return std::to_string(*i);
    if (const double *d = std::get_if<double>(&p))
        return ValueToStr(*d, 6, true);
    return std::get<std::string>(p);
}

// Every slot from 0 to 29 gets a value here. Slot 0 is the id that the topology code reads with
// PropToInt, and -1 is also what DividePolygon gives to new halves.
aaa PolygonDefaults::standardSlots()
{
    aaa s;
    s[0] = -1;
    // Settings texts of the chart layer: brush "colour#style", pen
    // "colour&smalldots&endstyle&visible&style&mode&width", gradient
    // "balance$direction$radialx$middle$end$radialy$start$visible".
    s[1] = std::string("12632257#0");
    s[2] = std::string("8421504&0&0&1&0&4&1");
    s[3] = std::string("50$0$0$65535$16711680$0$255$0");
    s[4] = 0;
    s[5] = std::string("*");
    s[6] = std::string("*");
    s[7] = std::string(" ");
    s[8] = 3;
    s[9] = std::string("*");
    for (int k = 10; k <= 13; ++k)
        s[k] = 0.0;
    for (int k = 14; k <= 19; ++k)
        s[k] = std::string("*");
    for (int k = 20; k <= 23; ++k)
        s[k] = 0.0;
    for (int k = 24; k <= 29; ++k)
        s[k] = -kMissing;
    return s;
}

} // namespace kestrane
