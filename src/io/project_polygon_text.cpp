#include "project_polygon_text.h"

namespace kestrane {

// The property text codec is the polygon block file's; until it is here the slots are not kept.
std::string PolygonPropsText(const aaa &) { return {}; }

void ApplyPolygonPropsText(aaa &slots, const std::string &) { slots = PolygonDefaults::standardSlots(); }

} // namespace kestrane
