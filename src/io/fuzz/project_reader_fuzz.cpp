// libFuzzer target of the project reader: any bytes must give a project or a message, never a
// crash, a hang or unbounded memory; a project read once is written and read again unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const auto read = ReadProjectBytes(bytes);
    if (!read) {
        if (read.error().code != kProjectCorrupt || read.error().message.empty())
            __builtin_trap();
        return 0;
    }
    // The second write must repeat the first byte for byte.
    const std::string first = ProjectFileBytes(*read);
    const auto again = ReadProjectBytes(first);
    if (!again)
        __builtin_trap();
    if (ProjectFileBytes(*again) != first)
        __builtin_trap();
    if (again->survdata.activeline != 0)
        __builtin_trap();
    return 0;
}
