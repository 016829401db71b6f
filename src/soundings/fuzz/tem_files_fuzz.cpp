// libFuzzer target of the TDF and USF readers: any bytes give soundings or nothing, never a crash,
// a hang or a read out of bounds; a read gives stations whose data arrays agree with the line's
// times and the stations' data rows, and a failed read leaves the target as it was.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "soundings/tem_files.h"

namespace {

class Projector : public kestrane::DataProjection
{
public:
    std::optional<kestrane::arofdoubleM> projectAndConfirm(const kestrane::ProjectionTable &table) override
    {
        // Every other call accepts, once in three with a table of the wrong size.
        ++m_calls;
        if (m_calls % 2 == 0)
            return std::nullopt;
        kestrane::arofdoubleM onLine;
        for (std::size_t i = 0; i + (m_calls % 3 == 0 ? 1 : 0) < table.size(); ++i)
            onLine.push_back(table[i][kestrane::kProjX] * 0.5);
        return onLine;
    }
    kestrane::complexM linePosToXY(double) const override { return {0.0, 0.0}; }

private:
    int m_calls = 0;
};

void check(const kestrane::ProfileData &target, const kestrane::ProfileData &before, bool read)
{
    using namespace kestrane;
    if (!read) {
        if (!(target == before))
            __builtin_trap();
        return;
    }
    if (target.stations.empty() || target.times.size() != target.timekeys.size())
        __builtin_trap();
    for (const StationData &s : target.stations)
        for (int c = 0; c < 2; ++c) {
            if (s.dobs[c].size() != static_cast<std::size_t>(DataRowCount(s.tx))
                || s.dweight[c].size() != s.dobs[c].size())
                __builtin_trap();
            for (std::size_t r2 = 0; r2 < s.dobs[c].size(); ++r2)
                if (s.dobs[c][r2].size() != target.times.size() || s.dweight[c][r2].size() != target.times.size())
                    __builtin_trap();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::string text(reinterpret_cast<const char *>(data), size);
    ProfileData previous;
    previous.times = {1.0};
    previous.timekeys = {1.0};
    {
        Projector projector;
        ProfileData target = previous;
        const TDFReadResult r = ReadTDFText(text, target, &projector);
        check(target, previous, r.read);
    }
    {
        Projector projector;
        ProfileData target = previous;
        const Expected<USFReadResult> r = ReadUSFTexts({text, text}, {"a", "b"}, target, &projector);
        check(target, previous, r && r->read);
    }
    return 0;
}
