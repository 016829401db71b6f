// libFuzzer target of the reader of stored formula results in binary workbooks: any bytes give
// the formula cells of a sheet or nothing, never a crash, a hang, a read out of bounds or more
// cells than the bytes could hold. It runs in the .xls reader's child process, where a crash
// would not show: this target calls it in the fuzzer's own process.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xls_formulas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // The fixtures' first sheet by name, and a name no sheet has.
    for (std::string_view sheet : {"Survey", ""}) {
        const auto cells = XlsFormulaResults(bytes, sheet);
        if (!cells)
            continue;
        // A FORMULA record takes 24 bytes at least.
        if (cells->size() > size / 24)
            __builtin_trap();
        for (const XlsFormulaCell &c : *cells)
            if (c.kind != XlsFormulaCell::Text && !c.text.empty())
                __builtin_trap();
    }
    return 0;
}
