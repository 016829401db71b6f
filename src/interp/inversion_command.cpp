#include "interp/inversion_command.h"

#include <utility>

namespace kestrane {

RunInversionCommand::RunInversionCommand(bool &inCalc, StopRequest &stop, RunInversionHooks hooks)
    : m_inCalc(inCalc), m_stop(stop), m_hooks(std::move(hooks))
{
}

void RunInversionCommand::setLocked(bool on)
{
    m_locked = on;
    if (m_hooks.setLocked)
        m_hooks.setLocked(on);
}

Expected<void> RunInversionCommand::press()
{
    if (m_hooks.dataLoaded && !m_hooks.dataLoaded())
        return {};

    if (m_hooks.polygonChartVisible && m_hooks.polygonChartVisible()) {
        if (m_inCalc) {
            // The polygon inversion runs inside its menu's command, whose frame calculates when
            // it returns.
            m_stop.request(StopSource::RunButton);
            return {};
        }
        if (m_hooks.popupPolygonMenu)
            m_hooks.popupPolygonMenu();
        return m_hooks.forward ? m_hooks.forward() : Expected<void> {};
    }

    if (m_inCalc) {
        if (m_stop.requested(StopSource::RunButton)) {
            // Already stopping: unlock now, without a calculation.
            setLocked(false);
            return {};
        }
        // A press while the run lasts only asks it to stop; the interface stays locked until the
        // run's own frame below restores it and calculates, which the engine's next stop test
        // allows at once. Unlocking here would let a new file or new settings replace what the
        // engine is still working on.
        m_stop.request(StopSource::RunButton);
        return {};
    }

    setLocked(true);
    Expected<void> result;
    struct Restore {
        RunInversionCommand &c;
        ~Restore()
        {
            c.m_inCalc = false;
            c.m_stop.clear(StopSource::RunButton);
            c.setLocked(false);
            if (c.m_hooks.saveUndo)
                c.m_hooks.saveUndo();
        }
    };
    {
        Restore restore {*this};
        if (m_hooks.prepare)
            m_hooks.prepare();
        m_stop.clear(StopSource::RunButton);
        if (m_hooks.run)
            result = m_hooks.run();
    }
    const Expected<void> forward = m_hooks.forward ? m_hooks.forward() : Expected<void> {};
    if (!result)
        return result;
    return forward;
}

} // namespace kestrane
