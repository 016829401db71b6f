#pragma once
// The sounding engines of the layered mode as the line switch meets them: the VES engine and the
// MT stations work on the active line's own arrays, and the VES stations of a line that becomes
// active are prepared again (the distance cache belongs to one line). The plot windows are the
// windows' side: a subclass adds them.

#include "interp/sounding_services.h"
#include <memory>

#include "soundings/mt_engine.h"
#include "soundings/ves_engine.h"

namespace kestrane {

class LayeredTimeModel;
class TEMEngine;
class TEMStations;

class LayeredSoundings : public SoundingEngines
{
public:
    LayeredSoundings();
    ~LayeredSoundings() override;

    void SetLineData(LineRecordRef line) override;
    void SetTemData(const ProfileData &copy, bool timeDomain) override;
    void VESPrepareAll() override;
    VESEngine *vesEngine() override { return &m_ves; }
    MTStations *mtStations() override { return &m_mt; }
    // The travel-time and TEM engines are made at their first use (each starts its workers),
    // over the active line's gathers and soundings.
    JointTravelTimes *travelTimes() override;
    JointTEM *temStations() override;

    // The TEM engine's worker pool, min(10, processors) workers, lives from StartEMThreads to
    // StopEMThreads (the TDEM plot window's life); a joint inversion without it starts it.
    void StartEMThreads();
    void StopEMThreads();
    bool emThreadsRunning() const { return m_temEngine != nullptr; }

    VESEngine &ves() { return m_ves; }
    MTStations &mt() { return m_mt; }
    LineRecordRef line() const { return m_line; }

private:
    LineRecordRef m_line;
    VESEngine m_ves;
    MTStations m_mt;
    bool m_timeDomain = true;
    std::unique_ptr<LayeredTimeModel> m_times;
    std::unique_ptr<JointTravelTimes> m_timesJoint;
    std::unique_ptr<TEMEngine> m_temEngine;
    std::unique_ptr<TEMStations> m_tem;
    std::unique_ptr<JointTEM> m_temJoint;
    const ProfileData *m_temFor = nullptr; // the soundings m_tem was made over
};

} // namespace kestrane
