// libFuzzer target of the information table's ".tbl" files: any bytes must read as some table,
// and a table read must be written and read back unchanged.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "charts/info_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto rows = kestrane::TableFromText(text);
    if (kestrane::TableFromText(kestrane::TableToText(rows)) != rows)
        std::abort();
    return 0;
}
