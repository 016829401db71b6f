// libFuzzer target of the project reader: any bytes must give a project or a message, never a
// crash, a hang or unbounded memory; a project read once is written and read again unchanged.
// Bytes that are not a zlib stream are also read packed as a ".zgmp" holds them, which must read
// alike: the unpacking, which the reader drives, sees every input.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/project_file.h"
#include "project_container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const auto read = ReadProjectBytes(bytes);
    if (!LooksLikeZlib(bytes)) {
        const auto packed = DeflateProject(bytes);
        if (!packed)
            __builtin_trap();
        const auto unpacked = ReadProjectBytes(*packed);
        if (unpacked.has_value() != read.has_value())
            __builtin_trap();
        if (!read && unpacked.error().message != read.error().message)
            __builtin_trap();
        if (read && ProjectFileBytes(*unpacked) != ProjectFileBytes(*read))
            __builtin_trap();
    }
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
