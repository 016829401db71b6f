// libFuzzer target of the VES and MT sounding readers: any bytes give stations or nothing, never
// a crash, a hang or a read out of bounds; the VES set-up then prepares what was read, and every
// station kept lies in the mesh's range with a finite, positive geometric factor per reading.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "soundings/sounding_files.h"

namespace {

using namespace kestrane;

class Projection : public DataProjection
{
public:
    std::optional<arofdoubleM> projectAndConfirm(const ProjectionTable &table) override
    {
        // Every other call confirms, once with a list of the wrong length.
        ++m_calls;
        if (m_calls % 2 == 0)
            return std::nullopt;
        arofdoubleM out;
        for (std::size_t i = 0; i + (m_calls % 3 == 0 ? 1 : 0) < table.size(); ++i)
            out.push_back(table[i][kProjX] / 100.0);
        return out;
    }
    complexM linePosToXY(double) const override { return {}; }

private:
    int m_calls = 0;
};

class Positions : public StationPositionsDialog
{
public:
    std::vector<Answer> confirm(const std::vector<Row> &rows) override
    {
        std::vector<Answer> out(rows.size() > 1 ? rows.size() - 1 : 0);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = {i % 3 == 0 ? kMissing : rows[i].position + 1.0, i % 4 != 1};
        return out;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static VESEngine engine; // the filter is designed once
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const StationRange range{-1000.0, 1000.0};
    Projection projection;
    Positions positions;

    starr ves;
    ReadVESText(text, ves, &projection);
    engine.setStations(&ves);
    engine.VESStationsSetup(range, positions);
    for (const statp &s : ves) {
        if (!(range.x0 <= s.position && s.position <= range.xlast))
            __builtin_trap();
        for (const vesreading &r : s.readings)
            if (!std::isfinite(r.k) || r.k <= 0.0 || isMissing(r.ab2))
                __builtin_trap();
    }
    engine.takeWarnings();

    tmstations mt;
    ReadMTText(text, mt, &projection);
    for (const tmstation &s : mt)
        if (s.rhoobs.size() != s.periods.size() || s.phaseobs.size() != s.periods.size()
            || s.rhocalc.size() != s.periods.size())
            __builtin_trap();
    return 0;
}
