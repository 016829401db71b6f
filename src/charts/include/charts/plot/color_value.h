#pragma once
// Colours of the chart layer are kept the way the program stores them in settings texts, palettes
// and project files: 32-bit values with red in the low byte (0x00BBGGRR). Negative values name
// system colours (window, button face …), resolved to fixed RGB values before they are drawn or
// interpolated. Two markers stand outside that range: "none" (a point so coloured is not drawn
// and breaks its line) and "default" (take the colour of the owner, e.g. the series colour).
// This header needs no Qt; plot/colors.h adds the conversions to Qt colours. The channel
// helpers (rgbColor, redOf …) and the resolution of system colours (ColorToRGB) are the numeric
// toolkit's.

#include "numerics/color_values.h"

namespace kestrane::plot {

inline constexpr int kColorNone = 0x1FFFFFFF;
inline constexpr int kColorDefault = 0x20000000;

inline constexpr int kColorBlack = 0x000000;
inline constexpr int kColorWhite = 0xFFFFFF;
inline constexpr int kColorRed = 0x0000FF;
inline constexpr int kColorGreen = 0x008000;
inline constexpr int kColorBlue = 0xFF0000;
inline constexpr int kColorYellow = 0x00FFFF;
inline constexpr int kColorGray = 0x808080;
inline constexpr int kColorSilver = 0xC0C0C0;

// System colour codes: 0xFF000000 | index, as a signed 32-bit value.
inline constexpr int systemColor(int index) { return static_cast<int>(0xFF000000u | unsigned(index)); }
inline constexpr int kColorWindow = systemColor(5);
inline constexpr int kColorWindowText = systemColor(8);
inline constexpr int kColorBtnFace = systemColor(15);

} // namespace kestrane::plot
