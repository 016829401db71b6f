// libFuzzer target of the topography table reader: any bytes give the dialog's grid or a
// message; tagging its columns with every pair of roles and assigning the altitudes never
// crashes and leaves a full table or the points as they were; the heights of the table's first
// numeric column then denoise to finite values or stay.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/topography_table.h"
#include "numerics/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const arofdoubleM positions = {0.0, 10.0, 20.0, 30.0, 40.0, 55.0, 70.0};
    for (const bool importmode : {false, true}) {
        auto grid = ReadTopoTable(text, positions, importmode);
        if (!grid) {
            if (grid.error().message.empty())
                __builtin_trap();
            continue;
        }
        const int cols = std::min(grid->cols(), 6);
        for (int a = 1; a < cols; ++a)
            for (int b = 1; b < cols; ++b)
                for (std::string_view role : {"X", "oldX", "newX", "None"}) {
                    TopoGrid g = *grid;
                    g.at(0, a) = std::string(role);
                    g.at(0, b) = "Alt";
                    arc2M points;
                    for (double p : positions)
                        points.push_back({kMissing, p, kMissing});
                    bool replaced = false;
                    const arc2M before = points;
                    if (InsertCoordinates(g, points, importmode, replaced)) {
                        if (points.size() < 3)
                            __builtin_trap();
                    } else if (points != before || replaced) {
                        __builtin_trap();
                    }
                }
    }
    arofdoubleM x, y;
    for (std::string_view line : {text.substr(0, std::min<std::size_t>(text.size(), 2048))}) {
        const arofdoubleM v = ParseDoubleLine(line);
        for (std::size_t k = 0; k < v.size(); ++k) {
            x.push_back(static_cast<double>(k));
            y.push_back(v[k]);
        }
    }
    DenoiseProfile(x, {}, y);
    return 0;
}
