#include "interp/layered_soundings.h"

namespace kestrane {

LayeredSoundings::LayeredSoundings()
{
    // Resolved at each use through the survey, so a grown line list leaves no stale pointer.
    m_ves.setStationSource([this]() -> starr * {
        tlinesd *l = m_line.get();
        return l ? &l->vesstations : nullptr;
    });
    m_mt.setStationSource([this]() -> tmstations * {
        tlinesd *l = m_line.get();
        return l ? &l->mtdata : nullptr;
    });
}

void LayeredSoundings::SetLineData(LineRecordRef line) { m_line = line; }

void LayeredSoundings::VESPrepareAll() { m_ves.VESPrepareAll(); }

} // namespace kestrane
