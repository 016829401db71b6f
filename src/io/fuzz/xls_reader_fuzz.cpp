// libFuzzer target of the .xls reader: any bytes give the first sheet's cells or a message
// naming the file, never a crash, a hang or a read out of bounds; the cells keep the caps and
// hold no empty cell at a row's end. The library's own faults stay in the reader's child
// process. FreeXL reads from a path: the bytes go to an in-memory file.

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "io/text_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    static const int fd = memfd_create("xls_reader_fuzz", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        __builtin_trap();
    XlsLimits limits;
    limits.rows = 64;
    limits.columns = 16;
    limits.cells = 256;
    limits.textBytes = 4096;
    // A sound workbook of this size reads in milliseconds; a far date is given up on.
    limits.patience = std::chrono::milliseconds(200);
    const auto cells = ReadXlsFirstSheet(path, limits);
    if (!cells) {
        if (cells.error().message.find(path) == std::string::npos)
            __builtin_trap();
        return 0;
    }
    if (cells->size() > std::size_t(limits.rows))
        __builtin_trap();
    std::size_t count = 0, bytes = 0;
    for (const auto &row : *cells) {
        if (row.size() > std::size_t(limits.columns) || (!row.empty() && row.back().empty()))
            __builtin_trap();
        for (const std::string &cell : row) {
            count += !cell.empty();
            bytes += cell.size();
        }
    }
    if (count > limits.cells || bytes > limits.textBytes)
        __builtin_trap();
    return 0;
}
