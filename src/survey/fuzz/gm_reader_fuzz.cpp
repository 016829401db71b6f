// libFuzzer target of the data-file readers: any bytes must give a result or a message, never a
// crash, a hang or unbounded memory.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "survey/gm_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    survey s;
    ModuleState state;
    const auto gm = ReadDataText(bytes, s, state);
    if (!gm && gm.error().code != kReadRejected)
        __builtin_trap(); // text input has no I/O failure to report
    if (gm && state.pointtable.size() < 2)
        __builtin_trap();
    // A table the reader accepts holds coordinates and heights within the physical range only.
    const auto outOfRange = [](double v, double bound) {
        return isValid(v) && !(v >= -bound && v <= bound);
    };
    for (const auto &row : state.pointtable) {
        if (row.size() != static_cast<std::size_t>(kPointTableColumns))
            __builtin_trap();
        if (gm && (outOfRange(row[ptcol::x], 1e8) || outOfRange(row[ptcol::y], 1e8)
                   || outOfRange(row[ptcol::position], 1e8) || outOfRange(row[ptcol::z], 1e5)
                   || outOfRange(row[ptcol::gravheight], 1e5)
                   || outOfRange(row[ptcol::magheight], 1e5)))
            __builtin_trap();
    }

    survey alt;
    ModuleState altState;
    (void)ReadAltDataText(bytes, alt, altState);
    if (!altState.geoblocks.empty())
        __builtin_trap();
    return 0;
}
