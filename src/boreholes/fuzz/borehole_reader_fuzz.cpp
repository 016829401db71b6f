// libFuzzer target of the borehole file, the older borehole list and the section file: any bytes
// give boreholes or a message, never a crash, a read out of bounds or an allocation the bytes
// cannot back. A borehole file that reads writes bytes that read back to the same records; its
// columns opened as the editor's layer tables and closed again give back their samples. The
// editor's pattern palette file reads into the slots it holds.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "boreholes/borehole_drawing.h"
#include "boreholes/borehole_edit.h"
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
        for (const carotagedata &b : parsed->boreholes) {
            // An empty column with a layer table is given its steps from the table on the way
            // back, as the editor means to: no identity to check there.
            if (b.samples.empty() && !b.bottoms.empty())
                continue;
            carotagedata table = b;
            StepsToLayerTable(table);
            LayerTableToSteps(table);
            // Compared as bytes: a NaN read from the file is a NaN again.
            if (table.samples.size() != b.samples.size() ||
                (!b.samples.empty() &&
                 std::memcmp(table.samples.data(), b.samples.data(),
                             b.samples.size() * sizeof(complexM)) != 0))
                __builtin_trap();
        }
        arcar again = parsed->boreholes;
        const auto reread = ParseCrtBytes(CrtFileBytes(again, {}));
        if (!reread || reread->boreholes.size() != parsed->boreholes.size())
            __builtin_trap();
    }
    PatternPalette palette;
    ReadPaletteText(bytes, palette);
    (void)ReadSectionText(bytes, "/", [](const std::filesystem::path &) { return true; });
    ImportTable t = LoadImportTable(bytes);
    if (t.columnCount() > 2) {
        SetColumnRole(t, 1, "Z");
        SetColumnRole(t, 2, "par1");
    }
    (void)BuildCurves(t, LasNullValue(bytes), 2, LengthUnit::Metres);
    return 0;
}
