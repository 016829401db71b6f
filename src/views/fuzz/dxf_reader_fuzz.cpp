// libFuzzer target of the DXF background reader: any bytes give a drawing or a message, without a
// crash, a hang or a read out of bounds, and a drawing's lists agree with each other.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "views/dxf_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const Expected<DxfDrawing> d = ReadDxfText(text);
    if (!d)
        return 0;
    if (d->closed.size() != d->polylines.size() || d->empty())
        __builtin_trap();
    std::size_t vertices = 0;
    for (const arofcomplexM &p : d->polylines)
        vertices += p.size();
    if (vertices + d->arcs.size() + d->texts.size() > kDxfEntityLimit)
        __builtin_trap();
    return 0;
}
