// libFuzzer target of the SRT and "vs" readers: any bytes give gathers or a message, never a
// crash, a hang or a read out of bounds; a read leaves gathers whose arrays agree in length, sorted
// by shot and within the mesh's range.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "soundings/srt_file.h"

namespace {

class Answers : public kestrane::SrtQuestions
{
public:
    Projection projectOntoLine(const kestrane::arofcomplexM &points, kestrane::arofdoubleM &onLine) override
    {
        // Every other call accepts, once with a table of the wrong size.
        ++m_calls;
        if (m_calls % 2 == 0)
            return Projection::Cancelled;
        onLine.clear();
        for (std::size_t i = 0; i + (m_calls % 3 == 0 ? 1 : 0) < points.size(); ++i)
            onLine.push_back(points[i].re - 1000.0);
        return Projection::Accepted;
    }
    std::optional<std::string> inputText(const std::string &, const std::string &) override
    {
        return std::string("1,5");
    }

private:
    int m_calls = 0;
};

void check(const kestrane::adatasurv &data, const kestrane::SrtRange &range)
{
    for (std::size_t i = 0; i < data.size(); ++i) {
        const kestrane::aasource &g = data[i];
        if (g.receiverx.size() != g.times.size() || g.receiverdepth.size() != g.times.size()
            || g.calctimes.size() != g.times.size() || g.times.empty())
            __builtin_trap();
        if (g.x < range.xmin || g.x > range.xmax)
            __builtin_trap();
        if (i > 0 && g.x < data[i - 1].x)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const SrtRange range{-50.0, 500.0, 40.0};
    Answers answers;
    adatasurv gathers;
    if (ReadSRTText(text, gathers, range, answers))
        check(gathers, range);
    adatasurv converted;
    if (ReadSRTText(VSToSRTText(text), converted, range, answers))
        check(converted, range);
    return 0;
}
