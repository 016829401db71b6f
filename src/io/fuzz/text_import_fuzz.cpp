// libFuzzer target of the text-table import: any bytes give a table; the first byte chooses the
// columns' roles and units, the row range and step; writing the rows gives a data file's text or
// nothing, never a crash, a hang or a read out of bounds. The zone is changed only by a
// geographic conversion.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/text_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    if (size < 4)
        return 0;
    const std::uint8_t choice = data[0], step = data[1], start = data[2];
    const std::string_view text(reinterpret_cast<const char *>(data + 3), size - 3);
    ImportTable t = LoadTextTable(text);
    if (t.startrow != -1 && (t.startrow != 2 || t.endrow != t.gridRowCount() - 1))
        __builtin_trap();
    for (const auto &row : t.rows)
        if (row.size() < 2)
            __builtin_trap();
    const auto &roles = ImportRoleTexts();
    for (int j = 0; j < t.columnCount(); ++j) {
        const int role = (choice + j * 7) % kImportRoleCount;
        t.setRole(j, roles[std::size_t(role)]);
        const auto units = ImportUnitTexts(role);
        if (!units.empty())
            t.units[std::size_t(j)] = std::string(units[std::size_t((choice >> 4) + j) % units.size()]);
    }
    t.every = 1 + step % 20;
    if (start & 1)
        t.startrow = 2 + start / 2;
    int zone = 30;
    const auto out = ImportedDataText(t, 2, zone);
    if (zone != 30 && (zone == kZoneFromLongitude || zone == 0 || zone > 60 || zone < -60))
        __builtin_trap();
    if (out && out->find("\r\n") == std::string::npos)
        __builtin_trap();
    return 0;
}
