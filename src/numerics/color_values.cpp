/*
 * Resolves colour values to plain RGB and builds colour ramps. A negative value is taken as a
 * system colour and looked up in a fixed table, while others pass through. The ramp resolves its
 * key colours this way before it blends their channels.
 */
#include "numerics/color_values.h"

#include <array>
#include <cstddef>

namespace kestrane {

int ColorToRGB(int color)
{
    if (color >= 0)
        return color;
    // The classic desktop defaults, by system colour index (scroll bar, background, captions,
    // menu, window, frame, texts, borders, work space, highlight, button face and shades, grey
    // text, info tips, hot light, caption gradients, menu highlight and bar).
    static constexpr std::array<int, 31> kDefaults = {
        rgbColor(200, 200, 200), rgbColor(0, 0, 0),       rgbColor(153, 180, 209),
        rgbColor(191, 205, 219), rgbColor(240, 240, 240), rgbColor(255, 255, 255),
        rgbColor(100, 100, 100), rgbColor(0, 0, 0),       rgbColor(0, 0, 0),
        rgbColor(0, 0, 0),       rgbColor(180, 180, 180), rgbColor(244, 247, 252),
        rgbColor(171, 171, 171), rgbColor(0, 120, 215),   rgbColor(255, 255, 255),
        rgbColor(240, 240, 240), rgbColor(160, 160, 160), rgbColor(109, 109, 109),
        rgbColor(0, 0, 0),       rgbColor(0, 0, 0),       rgbColor(255, 255, 255),
        rgbColor(105, 105, 105), rgbColor(227, 227, 227), rgbColor(0, 0, 0),
        rgbColor(255, 255, 225), rgbColor(0, 0, 0),       rgbColor(0, 102, 204),
        rgbColor(185, 209, 234), rgbColor(215, 228, 242), rgbColor(51, 153, 255),
        rgbColor(240, 240, 240)};
    // The low byte selects the entry, so 0x80000005 gives index 5, which is white. Indexes from 31
    // up give 0.
    const auto index = static_cast<std::size_t>(color & 0xFF);
    return index < kDefaults.size() ? kDefaults[index] : 0;
}

// Returns n + 1 colours, with the keys spread evenly from slot 0 to slot n.
arofintM InterpolateColors(int n, const arofintM &keys)
{
    if (n < 0)
        return {};
    const auto count = static_cast<std::size_t>(n) + 1;
    if (keys.empty())
        return arofintM(count, 0);
    const int m = static_cast<int>(keys.size()) - 1;
    // Enough keys for every slot: the first n + 1 are returned as they are.
    if (m >= n)
        return arofintM(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count));
    // A single key fills all slots; this also keeps m from being zero in the divisions below.
    if (m == 0)
        return arofintM(count, ColorToRGB(keys[0]));

    arofintM r(count, 0);
    const auto mix = [](int c0, int c1, double t) {
        return roundToInt(c0 + t * (c1 - c0));
    };
    // Segment i covers slots a to b, both included. With n = 5 and three keys the segments are 0
    // to 2 and 2 to 5; slot 2 is written twice, with the middle key both times.
    for (int i = 0; i < m; ++i) {
        const int c0 = ColorToRGB(keys[static_cast<std::size_t>(i)]);
        const int c1 = ColorToRGB(keys[static_cast<std::size_t>(i) + 1]);
        // Integer floor of n*i/m: both are non-negative.
        const int a = static_cast<int>(static_cast<long long>(n) * i / m);
        const int b = static_cast<int>(static_cast<long long>(n) * (i + 1) / m);
        for (int j = a; j <= b; ++j) {
            const double t = b == a ? 1.0 : static_cast<double>(j - a) / (b - a);
            r[static_cast<std::size_t>(j)] =
                rgbColor(mix(redOf(c0), redOf(c1), t), mix(greenOf(c0), greenOf(c1), t),
                         mix(blueOf(c0), blueOf(c1), t));
        }
    }
    return r;
}

} // namespace kestrane
