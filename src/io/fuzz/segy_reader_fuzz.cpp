// libFuzzer target of the SEG-Y reader: any bytes give a section of at least two traces of two
// samples, at most 200 x 400 values, and a picture of the promised size, or a message; never a
// crash or a read out of bounds.

#include <cstddef>
#include <cstdint>
#include <span>

#include "io/segy_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const auto s = ReadSegySection(std::span<const std::uint8_t>(data, size));
    if (!s) {
        if (s.error().message.empty())
            __builtin_trap();
        return 0;
    }
    if (s->traces < 2 || s->samples < 2 || s->traces > kSegyMaxTraces || s->samples > kSegyMaxSamples
        || s->values.size() != std::size_t(s->traces) * std::size_t(s->samples))
        __builtin_trap();
    const GreyRaster r = RenderSegySection(*s);
    // Magnified by whole factors until (n - 1) m + n passes 200.
    if (r.width < s->traces || r.width + s->traces - 1 <= 200 || r.height < s->samples
        || r.height + s->samples - 1 <= 200)
        __builtin_trap();
    if (r.grey.size() != std::size_t(r.width) * std::size_t(r.height))
        __builtin_trap();
    return 0;
}
