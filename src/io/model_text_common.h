#pragma once
// What the model exchange texts share inside the module: the number form, lower-cased lines and
// the message of a damaged line.

#include <string>
#include <string_view>
#include <vector>

#include "numerics/expected.h"

namespace kestrane {

// The 23-character exponent form of a double.
std::string ExpText(double v);
std::string LowerLine(std::string_view line);
std::vector<std::string> LowerLines(std::string_view text);
// The file is damaged at the line of this 0-based index.
Error DamagedModelLine(std::size_t index);

} // namespace kestrane
