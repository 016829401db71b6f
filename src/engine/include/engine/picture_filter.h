#pragma once
// The section picture as the inversion reads it, the per-block weights it yields, and the two
// small outline helpers of the pixel scan.

#include <cstdint>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

// A picture of the model section: width x height pixels, row by row, pixel row 0 first; each
// pixel 0x00BBGGRR (red in the low byte). The caller places it in model coordinates; pixel row 0
// lies at the smallest z. The GUI converts its image to this form.
struct SectionPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool valid() const
    {
        return width > 0 && height > 0 &&
               pixels.size() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    std::uint32_t pixel(int column, int row) const
    {
        return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(column)];
    }
};

// The picture's verdict on one block: the side values (small where the picture shows a strong
// contrast along that side, up to 10 where it shows none; the upper side is the side of smaller
// z) and the block's grey level scaled to -1 .. 1. kMissing where the picture says nothing.
struct picrec {
    double left = kMissing;
    double right = kMissing;
    double upper = kMissing;
    double lower = kMissing;
    double grey = kMissing;
};

// Even-odd test of (x, z) against the closed outline of (x, z) vertices; true at once when a
// vertex lies within 1e-10 of the point in both coordinates.
bool InsidePolygon(const arofcomplexM &outline, double x, double z);
// The outline (x1, z1), (x2, z1), (x2, z2), (x1, z2).
arofcomplexM MakeRectangle(double x1, double x2, double z1, double z2);

} // namespace kestrane
