// libFuzzer target of the polygon block reader (".plg", and the block in a section file): any
// bytes give a model or a message, never a crash, a hang or a read out of bounds. A refused
// block leaves the model as it was; a model read is whole, and its own block reads again.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "io/polygon_block.h"
#include "survey/polygon/polygon_insert.h"

namespace {

constexpr kestrane::ModelBox kBox{0.0, 1000.0, 0.0, 100.0};

std::filesystem::path scratchFile(const char *name)
{
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::temp_directory_path()
            / ("kestrane_polygon_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir / name;
}

void put(const std::filesystem::path &file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const auto input = scratchFile("input.plg");
    put(input, bytes);

    // The questions answered as a user may: a shift from the input's first byte, and the box
    // widened when its second byte is odd.
    PolygonBlockQuestions questions;
    const std::string shift = size > 0 ? std::to_string(static_cast<int>(data[0]) - 128) : "0";
    questions.input = [&shift](const std::string &, const std::string &, const std::string &) {
        return shift;
    };
    questions.yesNo = [size, data](const std::string &) { return size > 1 && (data[1] & 1); };

    PolygonSection model;
    model.NewModel({}, false, kBox);
    const std::string before = PolygonBlockText(model);
    const Expected<void> read = LoadPolygons(model, input.string(), questions);
    if (!read) {
        if (read.error().message.empty() || PolygonBlockText(model) != before)
            __builtin_trap();
        return 0;
    }
    if (!CheckPolygonModel(model.nodelist, model.polymodel))
        __builtin_trap();
    // What was read is a block this program reads again.
    const auto again = scratchFile("again.plg");
    put(again, PolygonBlockText(model));
    PolygonSection second;
    second.NewModel({}, false, model.box());
    if (!LoadPolygons(second, again.string()))
        __builtin_trap();
    return 0;
}
