#include "interp/layered_soundings.h"

#include "soundings/layered_travel_times.h"
#include "soundings/tem_stations.h"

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

LayeredSoundings::~LayeredSoundings() = default;

void LayeredSoundings::SetLineData(LineRecordRef line) { m_line = line; }

void LayeredSoundings::SetTemData(const ProfileData &, bool timeDomain)
{
    m_timeDomain = timeDomain;
    if (m_temEngine)
        m_temEngine->setTimeDomain(timeDomain);
}

void LayeredSoundings::VESPrepareAll() { m_ves.VESPrepareAll(); }

JointTravelTimes *LayeredSoundings::travelTimes()
{
    tlinesd *l = m_line.get();
    if (!l)
        return nullptr;
    if (!m_times) {
        m_times = std::make_unique<LayeredTimeModel>();
        m_timesJoint = std::make_unique<LayeredTimesJoint>(*m_times);
    }
    m_times->setData(&l->srtdata);
    return m_timesJoint.get();
}

void LayeredSoundings::StartEMThreads()
{
    if (!m_temEngine) {
        m_temEngine = std::make_unique<TEMEngine>();
        m_temEngine->setTimeDomain(m_timeDomain);
    }
}

void LayeredSoundings::StopEMThreads()
{
    // The stations refer to the engine: they go first.
    m_temJoint.reset();
    m_tem.reset();
    m_temFor = nullptr;
    m_temEngine.reset();
}

JointTEM *LayeredSoundings::temStations()
{
    tlinesd *l = m_line.get();
    if (!l)
        return nullptr;
    StartEMThreads();
    // The stations hold the soundings by reference: made again when the line's record moved.
    if (!m_tem || m_temFor != &l->temdata) {
        m_tem = std::make_unique<TEMStations>(*m_temEngine, l->temdata);
        m_temJoint = std::make_unique<TEMStationsJoint>(*m_tem);
        m_temFor = &l->temdata;
    }
    return m_temJoint.get();
}

} // namespace kestrane
