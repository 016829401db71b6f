#pragma once
// The sounding engines of the layered mode as the line switch meets them: the VES engine and the
// MT stations work on the active line's own arrays, and the VES stations of a line that becomes
// active are prepared again (the distance cache belongs to one line). The plot windows are the
// windows' side: a subclass adds them.

#include "interp/sounding_services.h"
#include "soundings/mt_engine.h"
#include "soundings/ves_engine.h"

namespace kestrane {

class LayeredSoundings : public SoundingEngines
{
public:
    LayeredSoundings();

    void SetLineData(LineRecordRef line) override;
    void VESPrepareAll() override;

    VESEngine &ves() { return m_ves; }
    MTStations &mt() { return m_mt; }
    LineRecordRef line() const { return m_line; }

private:
    LineRecordRef m_line;
    VESEngine m_ves;
    MTStations m_mt;
};

} // namespace kestrane
