#pragma once
// A polygon's property slots as the project file keeps them: one line of text per sub-polygon.
// Reading applies the text over the standard slots, so an empty text leaves the defaults.

#include <string>

#include "survey/polygon/polygon_model.h"

namespace kestrane {

std::string PolygonPropsText(const aaa &slots);
void ApplyPolygonPropsText(aaa &slots, const std::string &text);

} // namespace kestrane
