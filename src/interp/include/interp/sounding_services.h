#pragma once
// What the commands need of the sounding subsystem: the layered-model dialog, the sounding engines'
// current-line data and their plot windows.
#include <array>
#include <functional>
#include <string>

#include "numerics/expected.h"
#include "numerics/progress.h"
#include "soundings/layered_joint.h"
#include "survey/layers.h"
#include "survey/survey.h"

namespace kestrane {

class WorkerPool;
class SoundingEngines;
class MTStations;
class VESEngine;

// The method flags of the layered engine, in the engine's order.
enum LayeredMethod : int {
    kLayeredGravity = 0,
    kLayeredMagnetics = 1,
    kLayeredSeismic = 2, // seismic refraction first arrivals
    kLayeredTem = 3,
    kLayeredReserved = 4, // always off
    kLayeredMt = 5,
    kLayeredVes = 6,
};
inline constexpr int kLayeredMethodCount = 7;
using LayeredMethodFlags = std::array<bool, kLayeredMethodCount>;

// The sounding methods that have a plot window.
enum class SoundingPlot { Srt, Tem, Ves, Mt };

// A line record reached through its survey, so that the reference stays usable when the survey's
// line list grows; null when the index no longer names a line.
struct LineRecordRef {
    survey *owner = nullptr;
    int index = -1;

    tlinesd *get() const
    {
        if (!owner || index < 0 || static_cast<std::size_t>(index) >= owner->lines.size())
            return nullptr;
        return &owner->lines[static_cast<std::size_t>(index)];
    }
};

// What the layered forward needs of the main window at the moment it runs.
struct LayeredForwardContext {
    survey *data = nullptr;        // its active line's points get the calculated values
    double verticalInfinity = 0.1; // "Vertical infinity, %" / 100
    // The provider of missing magnetic field settings that the mesh forward asks too; false when
    // the user declines.
    std::function<bool(arofdoubleM &linesettings)> observationSettings;
    WorkerPool *pool = nullptr;    // null: the calling thread does the work
    std::function<void()> pump;    // called while the calling thread waits for the workers
    // The sounding engines of the active line; null: only gravity and magnetics.
    SoundingEngines *engines = nullptr;
};

// What the layered joint inversion needs besides: its settings, the window's feedback, the
// engine's InCalc and the program's stop request.
struct LayeredInversionContext : LayeredForwardContext {
    JointSettings settings;
    JointHooks hooks;
    bool *inCalc = nullptr;
    StopRequest *stop = nullptr;
    // Notes of the run (data left out), shown after it.
    std::function<void(const Error &)> warn;
};

// The layered-model dialog of the layered mode.
class LayeredModelDialog
{
public:
    virtual ~LayeredModelDialog() = default;
    // Takes a deep copy of the layers as the dialog's model.
    virtual void CopyLayers(const alayers &source) = 0;
    // The response of the dialog's model for the flagged methods, written into the calculated
    // values of the points and of the soundings. A refusal leaves them as they were.
    virtual Expected<void> ForwardAll(const LayeredMethodFlags &flags,
                                      const LayeredForwardContext &context) = 0;
    // "Run inversion" in the layered mode: the section's layered model inverted for the flagged
    // methods and left in the section.
    virtual Expected<void> JointInversion(const LayeredMethodFlags &flags,
                                          const LayeredInversionContext &context)
    {
        return {};
    }
    // A default start model from the main window's state, left as the dialog's model.
    virtual void InitFromMain() = 0;
    virtual void BuildStartModel() = 0;
    virtual const alayers &layers() const = 0;
    // The parameter kind its grid shows (0 density, 1 susceptibility, 2 velocity, 3 resistivity).
    virtual int ParameterKind() const { return 0; }
    virtual void SetParameterKind(int kind) { }
    // "Model constructor": the grid forgets which kind it shows, shows the model for one kind,
    // the dialog is shown modally, and the grid is read back into the model for a kind.
    virtual void ForgetShownKind() { }
    virtual void LayersToGrid(int kind) { }
    virtual void ShowModal() { }
    virtual void GridToLayers(int kind) { }
    // "Save to mesh": the model, for the active method's kind, into the section's current grid.
    virtual void SaveToMesh() { }
    // "Load from mesh": each layer's nodes of kinds 0 and 1 from the mesh cells inside it.
    virtual void LoadFromMesh() { }
    // The save command's grid choice: the point table of the layers and their blanking file.
    virtual Expected<void> SaveLayersGrid(const std::string &fileName) { return {}; }
    virtual Expected<void> SaveLayersBLN(const std::string &fileName) { return {}; }
    // "Export model to DXF" in the layered mode: asks for the output scales first; false when
    // they were not given.
    virtual Expected<bool> ExportLayersDXF(const std::string &fileName) { return false; }
};

// The sounding engines' current-line data and their plot windows.
class SoundingEngines
{
public:
    virtual ~SoundingEngines() = default;
    // The SRT, VES and MT engines work on the line's own arrays, so their edits reach the
    // record; the TEM engine keeps a copy and the time-domain setting.
    virtual void SetLineData(LineRecordRef line) { }
    virtual void SetTemData(const ProfileData &copy, bool timeDomain) { }
    // Prepares the VES stations again.
    virtual void VESPrepareAll() { }
    // The engines of the layered joint inversion over the active line; null where there is none.
    virtual VESEngine *vesEngine() { return nullptr; }
    virtual MTStations *mtStations() { return nullptr; }
    virtual JointTravelTimes *travelTimes() { return nullptr; }
    virtual JointTEM *temStations() { return nullptr; }
    virtual bool plotVisible(SoundingPlot plot) const { return false; }
    virtual void hidePlot(SoundingPlot plot) { }
    // "Show SRT plot", "Show TDEM data", "Show VES plot", "Show MT plot": redraws and shows.
    virtual void showPlot(SoundingPlot plot) { }
    // A shown plot redrawn where it is, after a calculation: it stays on top, in its place among
    // the other windows.
    virtual void redrawPlot(SoundingPlot plot) { }
    // The TDEM plot is shown and hides the curve of time channel `channel`: the joint inversion
    // gives its data no weight.
    virtual bool temChannelHidden(int channel) const { return false; }
};

} // namespace kestrane
