#pragma once
// Colour values as the palettes and charts store them: 32-bit integers with red in the low byte,
// then green, then blue (0x00BBGGRR). A negative value is a system colour (0xFF0000nn, nn the
// system colour index), resolved to RGB before colours are mixed.

#include <cstdint>

#include "numerics/arrays.h"

namespace kestrane {

constexpr int rgbColor(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr int redOf(int c) { return c & 0xFF; }
constexpr int greenOf(int c) { return (c >> 8) & 0xFF; }
constexpr int blueOf(int c) { return (c >> 16) & 0xFF; }

// A system colour resolved to RGB through the fixed default scheme (there is no desktop scheme
// to ask on every platform, and fixed values keep pictures and files the same everywhere);
// any other value is returned unchanged.
int ColorToRGB(int color);

// n + 1 colours from the key colours keys[0 .. m] (m = keys.size() - 1). When m < n, key interval
// i covers the output indices floor(n*i/m) .. floor(n*(i+1)/m), each channel interpolated
// linearly and rounded half to even; the index two intervals share gets key i + 1. When m >= n
// the first n + 1 keys are copied unchanged (system colours included). One key fills every
// entry with it; no key gives n + 1 black entries.
arofintM InterpolateColors(int n, const arofintM &keys);

} // namespace kestrane
