// libFuzzer target of the MOD2D and MOD1D readers and the 1D log and selection readers: any bytes
// give a reading or a message, and whatever is read builds onto a small mesh without a crash, a
// hang or a read out of bounds; the mesh keeps its shape.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/model_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    MeshModel mesh;
    mesh.SetMesh({0, 10, 20, 30, 40}, {0, 5, 10, 20}, {}, 0.0);
    mesh.secondgrid = mesh.grids[0];
    const auto shapeKept = [&mesh] {
        if (mesh.grids.empty() || mesh.grids[0].size() != 4 || mesh.secondgrid.size() != 4)
            __builtin_trap();
        for (const arofdoubleM &c : mesh.grids[0])
            if (c.size() != 3)
                __builtin_trap();
        for (const arofdoubleM &c : mesh.secondgrid)
            if (c.size() != 3)
                __builtin_trap();
    };

    Mod2dReading r;
    if (const auto read = loadmodeltextformat(text, r)) {
        ConvertModelUnits(r);
        if (r.names.size() != std::size_t(r.paramCount) || r.grids.size() != r.names.size())
            __builtin_trap();
        (void)Load12dModel(r, mesh, 0);
        (void)Load12dModel(r, mesh, 1);
        for (int k = 0; k < r.paramCount; ++k)
            (void)FocusGridFromModel(r, k, mesh);
        (void)CheckModelMesh(r);
        shapeKept();
    } else if (read.error().message.empty()) {
        __builtin_trap();
    }

    if (const auto file = ReadMod1dText(text)) {
        (void)Load1dModel1(*file, mesh, 0, true);
        (void)Load1dModel1(*file, mesh, 1, true);
        std::vector<std::array<double, 3>> rows;
        for (int kind : Mod1dKindsPresent(*file))
            (void)Mod1dBoreholes(*file, kind, rows, "fuzz.mod1d");
        shapeKept();
    }

    Load1DLog(ReadLogRows(text), mesh.grids[0], mesh.znodes, 0, 3);
    LoadSelectionText(text, mesh.grids[0], mesh.selected);
    shapeKept();
    return 0;
}
