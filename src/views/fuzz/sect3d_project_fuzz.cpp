// libFuzzer target of the 3D viewer's project reader: any bytes give a project or a message,
// without a crash, a hang or a read out of bounds; a project read is written back and read again
// with the same rows.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "views/sect3d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const Expected<Sect3dProject> p = ParseSect3dProject(text);
    if (!p)
        return 0;
    Sect3dState state;
    state.rows.resize(2);
    state.angles = p->angles;
    for (const Sect3dProject::Row &r : p->rows) {
        fdata row;
        row.modelfile = r.path;
        row.polyline = DoublesToComplex(r.numbers);
        state.rows.push_back(row);
    }
    const Expected<Sect3dProject> again = ParseSect3dProject(state.ProjectText());
    if (!again || again->rows.size() != p->rows.size())
        __builtin_trap();
    return 0;
}
