// libFuzzer target of the workbook reader (".xlsx": a zip package of XML parts): any bytes give
// the first sheet's table or a message naming the file, never a crash, a hang, a read out of
// bounds or an allocation beyond the reader's caps.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "io/text_import.h"

namespace {

const std::filesystem::path &inputFile()
{
    static const std::filesystem::path file = [] {
        const auto dir = std::filesystem::temp_directory_path()
            / ("kestrane_xlsx_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir / "input.xlsx";
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    {
        std::ofstream out(inputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    // The zip reader itself: the table import sends a binary workbook to the .xls reader, which
    // has a fuzz target of its own.
    const std::string name = inputFile().string();
    const auto cells = ReadXlsxFirstSheet(name);
    if (!cells) {
        if (cells.error().message.find(name) == std::string::npos)
            __builtin_trap();
        return 0;
    }
    // The table's rows are the sheet's rows, a column for each cell of the longest.
    const ImportTable table = TableOfCells(*cells);
    if (table.rows != *cells)
        __builtin_trap();
    for (const auto &row : table.rows)
        if (row.size() > table.roles.size())
            __builtin_trap();
    return 0;
}
