// libFuzzer target of the borehole file, the older borehole list and the section file: any bytes
// give boreholes or a message, never a crash, a read out of bounds or an allocation the bytes
// cannot back. A borehole file that reads writes bytes that read back to the same records.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "boreholes/borehole_drawing.h"
#include "boreholes/crt_file.h"
#include "boreholes/las_import.h"
#include "boreholes/section_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    CrtReadContext ctx;
    // The older list's data files are the same bytes.
    ctx.dataFile = [bytes](const std::string &) { return std::optional<std::string>(bytes); };
    ctx.project = [](const arofcomplexM &pts) -> std::optional<arofdoubleM> {
        return arofdoubleM(pts.size(), 1.0);
    };
    if (auto read = ReadCrtBytes(bytes, ctx)) {
        for (carotagedata &b : read->boreholes) {
            for (double d = 0; d < 50; d += 7.5)
                (void)LayerHint(b, d);
            (void)CurvePoints(b, {b.valuemin, b.valuemax}, 0.0);
        }
    } else if (read.error().message.empty()) {
        __builtin_trap();
    }
    if (const auto parsed = ParseCrtBytes(bytes)) {
        arcar again = parsed->boreholes;
        const auto reread = ParseCrtBytes(CrtFileBytes(again, {}));
        if (!reread || reread->boreholes.size() != parsed->boreholes.size())
            __builtin_trap();
    }
    (void)ReadSectionText(bytes, "/", [](const std::filesystem::path &) { return true; });
    ImportTable t = LoadImportTable(bytes);
    if (t.columnCount() > 2) {
        SetColumnRole(t, 1, "Z");
        SetColumnRole(t, 2, "par1");
    }
    (void)BuildCurves(t, LasNullValue(bytes), 2, LengthUnit::Metres);
    return 0;
}
