#include "project_polygon_text.h"

#include "io/polygon_props.h"
#include "numerics/codepage.h"

namespace kestrane {

// The property line is in the files' code page already; the stream's strings are UTF-8 and are
// converted on writing, so the line passes through UTF-8 here and comes back byte for byte.
std::string PolygonPropsText(const aaa &slots) { return cp1251ToUtf8(PropsToStr(slots)); }

// The text goes over the standard slots: an empty text leaves all of them, a word "*" its one.
void ApplyPolygonPropsText(aaa &slots, const std::string &text)
{
    StrToProps(slots, kPolyPropCount - 1, utf8ToCp1251(text), PolygonDefaults::standardSlots());
}

} // namespace kestrane
