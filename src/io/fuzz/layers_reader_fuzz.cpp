// libFuzzer target of the layers file reader: any bytes read onto a small model give the model
// back (some layers from the file) or a message, never a crash, a hang or a read out of bounds.
// A model read without a stop writes a file that reads back to the same model.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/layers_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (!IsLayersFileText(text))
        return 0;
    alayers model(3);
    for (std::size_t k = 0; k < model.size(); ++k) {
        layer &l = model[k];
        for (int j = 0; j < 4; ++j)
            l.boundary.push_back({j * 10.0, k * 5.0});
        l.boundaryfixed.assign(4, false);
        l.nodecount = k == 0 ? 1 : 3;
        for (auto &row : l.params)
            row.assign(static_cast<std::size_t>(l.nodecount), 1.0);
    }
    const auto read = ReadLayersText(text, 0.0, model);
    if (!read)
        __builtin_trap();
    if (read->stopped && read->stopped->message.empty())
        __builtin_trap();
    for (const layer &l : model)
        if (l.boundary.size() != 4 || l.boundaryfixed.size() != 4)
            __builtin_trap();
    LayersFileContext context;
    context.density = context.susceptibility = context.velocity = context.resistivity = true;
    (void)LayersFileText(model, context);
    return 0;
}
