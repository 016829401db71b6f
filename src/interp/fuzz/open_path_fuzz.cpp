// libFuzzer target of the whole open path: bytes become a data file and a project, each of which
// is opened, its lines built or read, each line made active (its mesh built, or installed as the
// project stores it) and its forward problem run. Any input must end in lines with finite
// calculated values or in a message: never a crash, a hang, a matrix beyond the budget or a
// "successful" forward with a value that is not a number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "interp/line_state.h"
#include "interp/open_data.h"

namespace {

// Well below the fuzzer's memory limit: a larger matrix is refused as too large.
constexpr std::uint64_t kMatrixBudget = std::uint64_t(256) << 20;

const std::filesystem::path &scratchFolder()
{
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::temp_directory_path()
            / ("kestrane_open_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Opens the bytes as a file of that name and makes each of its lines active in turn.
void openAndVisitLines(const std::uint8_t *data, std::size_t size, const char *name)
{
    using namespace kestrane;
    const std::filesystem::path file = scratchFolder() / name;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }

    MainWindowState state;
    state.memoryBudget = kMatrixBudget;
    std::string datafile;
    const Expected<bool> opened = OpenDataFile(file.string(), state, datafile);
    if (!opened || !*opened)
        return;

    MainWindowParts parts;
    ForwardService forward(state, parts);
    LineStateStore lines(state, parts, forward);
    const int count = static_cast<int>(state.survdata.lines.size());
    for (int k = 0; k < count; ++k) {
        const Expected<void> done = lines.ActiveLineChanged(k, k > 0);
        if (!done)
            continue; // a message, the survey kept
        if (state.forward.forwardmatrix.cellCount() > 0
            && kestrane::ForwardMatrixBytes(state.forward.forwardmatrix.cellCount(),
                                            state.forward.forwardmatrix.dataCount())
                > kMatrixBudget)
            __builtin_trap();
        const int method = state.survdata.method;
        for (const obs &p : state.survdata.linepoints) {
            const double observed = method == kMagnetics ? p.mag : p.grav;
            const double calc = method == kMagnetics ? p.magcalc : p.gravcalc;
            if (!isMissing(observed) && !state.mesh.xnodes.empty() && !std::isfinite(calc))
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The same bytes as both kinds: each reader refuses the other's files at once.
    openAndVisitLines(data, size, "input.gm");
    openAndVisitLines(data, size, "input.gmp");
    return 0;
}
