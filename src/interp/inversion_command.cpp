#include "interp/inversion_command.h"

namespace kestrane {

RunInversionCommand::RunInversionCommand(bool &inCalc, std::atomic<bool> &stopCalc,
                                         RunInversionHooks hooks)
    : m_inCalc(inCalc), m_stopCalc(stopCalc), m_hooks(std::move(hooks))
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
            m_stopCalc = true;
            return {};
        }
        if (m_hooks.popupPolygonMenu)
            m_hooks.popupPolygonMenu();
        return m_hooks.forward ? m_hooks.forward() : Expected<void> {};
    }

    if (m_inCalc) {
        if (m_stopCalc) {
            // Already stopping: unlock now, without a calculation.
            setLocked(false);
            return {};
        }
        // A press while the run lasts only asks it to stop; the interface stays locked until the
        // run's own frame below restores it and calculates, which the engine's next stop test
        // allows at once. Unlocking here would let a new file or new settings replace what the
        // engine is still working on.
        m_stopCalc = true;
        return {};
    }

    setLocked(true);
    Expected<void> result;
    struct Restore {
        RunInversionCommand &c;
        ~Restore()
        {
            c.m_inCalc = false;
            c.m_stopCalc = false;
            c.setLocked(false);
            if (c.m_hooks.saveUndo)
                c.m_hooks.saveUndo();
        }
    };
    {
        Restore restore {*this};
        if (m_hooks.prepare)
            m_hooks.prepare();
        m_stopCalc = false;
        if (m_hooks.run)
            result = m_hooks.run();
    }
    const Expected<void> forward = m_hooks.forward ? m_hooks.forward() : Expected<void> {};
    if (!result)
        return result;
    return forward;
}

Expected<void> RunMeshInversion(ResForwardInvers &engine, const MeshModel &mesh,
                                const MeshInversionSettings &settings, points &cellgroups,
                                bool &cellgrouping, bool run)
{
    if (mesh.grids.empty() || mesh.grids[0].empty())
        return {};
    const auto rows = mesh.grids[0][0].size();
    if (!(cellgrouping && cellgroups.size() == rows)) {
        cellgrouping = true;
        cellgroups.clear();
        for (std::size_t i = 0; i < rows; ++i)
            cellgroups.push_back({1, int(i)});
    }
    engine.CellsGrouping = cellgroups;
    engine.GroupingGiven = true;

    engine.FocusThreshold = settings.es * settings.es / 10.0;
    engine.es = settings.es;
    engine.alfa = settings.alfa;
    engine.minRMS = settings.minRMS;
    engine.useRms = settings.useRms;
    engine.RMSred = settings.RMSred;
    engine.UseRMSred = settings.UseRMSred;
    engine.IterNumb = settings.IterNumb;
    engine.UseIterNumb = settings.UseIterNumb;
    engine.robustweights = settings.robustweights;
    engine.startmodelasapriory = settings.startmodelasapriory;
    engine.InversionStyle = settings.InversionStyle;
    engine.DampingFac = settings.DampingFac;
    engine.FlatnessRatio = settings.FlatnessRatio;

    engine.CellLimits = mesh.limits;
    engine.CellValues = mesh.grids[0];
    engine.FixedCells = mesh.fixedcells;
    engine.Terms.PartnerModel = mesh.secondgrid;
    engine.XNodes = mesh.xnodes;
    engine.Relief = mesh.relief;
    engine.ZNodes = mesh.znodes;
    engine.ReliefDepth = mesh.reliefdepth;
    engine.TopoCoefficient = mesh.topocoef;

    if (run)
        return engine.RunInversion();
    return {};
}

} // namespace kestrane
