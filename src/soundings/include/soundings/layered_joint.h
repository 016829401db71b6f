#pragma once
// The joint inversion of the layered model: gravity, magnetics, seismic first arrivals, TEM, MT
// and VES inverted together for one layered section. Each method is compared on a scale of its
// own (the data vector's transformed values) and weighted by its method weight over its number of
// data; the free parameters are the layer values and, on request, the boundaries, on logarithmic
// or bounded scales. An iteration linearises every method (finite differences of the layered
// gravity and magnetic response, the engines' own derivatives for the soundings), forms weighted
// normal equations with a banded roughness term, and searches the smoothing factor on a
// logarithmic grid.
//
// Runs on the calling (GUI) thread; the caller's hooks pump its events and show the stages, and
// the shared stop request (run button) ends a run at the next test.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/progress.h"
#include "numerics/sse_vector.h"
#include "soundings/tem_stations.h"
#include "survey/layers.h"
#include "survey/survey.h"

namespace kestrane {

struct StationRows; // the data rows of one station's derivatives, in the source file

class LayeredModel;
class LayeredTimeModel;
class MTStations;
class VESEngine;
class WorkerPool;

// The method flags in the engine's order: gravity, magnetics, SRT, TEM, reserved, MT, VES.
using JointFlags = std::array<bool, 7>;
inline constexpr int kJointGravity = 0, kJointMagnetics = 1, kJointSrt = 2, kJointTem = 3,
                     kJointMt = 5, kJointVes = 6;

// Parameter kinds of the joint inversion.
inline constexpr int kParDensity = 0, kParSusceptibility = 1, kParBoundary = 2, kParVelocity = 3,
                     kParResistivity = 4;

// Datum kinds of the joint data vector.
inline constexpr int kDatumGravity = 0, kDatumMagnetics = 1, kDatumSrt = 2, kDatumTemTime = 5,
                     kDatumTemFirst = 6, kDatumTemSecond = 7, kDatumMtRho = 9, kDatumVes = 10,
                     kDatumMtPhase = 11;

// The bounded transform of the joint inversion's limit-based scale: a tanh map of [lo, hi] (of
// the logarithm when logarithmic) whose ends sit at ±c of its range. Not the transform of the
// Euler solver.
struct JointBoundedTransform {
    bool logarithmic = false;
    double k = 1.0;
    double hi = 1.0;
    double lo = 0.0;
    double c = 0.98;

    void Init(bool isLogarithmic, double upper, double lower);
    double Forward(double x) const;
    double Inverse(double t) const;
    // dx/dt at x.
    double Derivative(double x) const;
};

struct JointLink {
    int index = 0;
    double weight = 1.0;
};

// A free parameter: a parameter node or a boundary node.
struct par {
    int kind = 0;
    int free = 1;
    int layer = 0; // for boundaries, the layer whose lower boundary it is
    int node = 0;
    double min = 0.0, max = 0.0; // transformed scale
    double stepmin = 0.0, stepmax = 0.0; // per-iteration limits of a boundary in depth mode
    double value = 0.0;
    double saved = 0.0;
    double reference = 0.0;
    double weight = 1.0;
    std::vector<JointLink> links;
    JointBoundedTransform transform;
};

// A datum of the joint data vector.
struct jointdatum {
    double observed = 0.0;
    double computed = 0.0;
    double weight = 0.0;
    double baseweight = 0.0;
    double obstrans = 0.0;
    double calctrans = 0.0;
    int kind = 0;
    int station = 0;
    int reading = 0;
};

// --- the engines the joint inversion calls -----------------------------------------------

// The layered first-arrival times. One pick per receiver of every shot, shots in order.
class JointTravelTimes
{
public:
    virtual ~JointTravelTimes() = default;
    // The current model: boundaries of the layers below the first, each layer's slownesses
    // (1 / its velocity nodes), the relief (x, depth) and the boundary mode.
    virtual void SetModel(const alayers &layers, const arofcomplexM &relief,
                          bool thicknessMode) = 0;
    virtual int pickCount() const = 0;
    // Observed time of a pick (missing when absent) and the straight shot-receiver distance
    // with shot and receiver at the relief.
    virtual double observedTime(int pick) const = 0;
    virtual double distance(int pick) const = 0;
    virtual double computedTime(int pick) const = 0;
    // Times of every pick; with derivs also the derivative vectors. False when stopped.
    virtual Expected<bool> Times(bool rebuild, bool derivs, Progress &progress) = 0;
    // Sizes the derivative vectors (once per run).
    virtual void SizeDerivatives() = 0;
    // Derivative vectors: one per internal boundary node (boundary by boundary, node by node),
    // then one per velocity node (layer by layer); each holds per pick d ln(time) by the
    // boundary value (thickness or depth by the mode) or by the node's slowness.
    virtual int boundaryVectors() const = 0;
    virtual int slownessVectors() const = 0;
    virtual const float *derivative(int vector) const = 0;
};

// The TEM or FEM soundings of the line. Data index tables are those of StationData::dindex.
class JointTEM
{
public:
    virtual ~JointTEM() = default;
    virtual void SetModel(const alayers &layers, const arofcomplexM &relief) = 0;
    // Numbers the data (every station's dindex) and sets the signed-log threshold.
    virtual void TEMDataIndex() = 0;
    virtual void SignedLogThreshold() = 0;
    // Station models from the layered model, their brackets, then the forward of all stations.
    virtual Expected<void> TEMForwardAll() = 0;
    // Derivatives by layer resistivities and thicknesses: columns c·n + t (time domain) or
    // c·2n + s·n + t (frequency domain, data set s), n the line's times; time-domain values in
    // volts (the data are in microvolts).
    virtual Expected<TEMJacobianResult> TEMJacobian(int station) = 0;
    virtual ProfileData &data() = 0;
    virtual bool timeDomain() const = 0;
    virtual double threshold() const = 0;
};

// Adapters of the program's engines.
class LayeredTimesJoint final : public JointTravelTimes
{
public:
    explicit LayeredTimesJoint(LayeredTimeModel &engine) : m_engine(engine) { }
    void SetModel(const alayers &layers, const arofcomplexM &relief, bool thicknessMode) override;
    int pickCount() const override;
    double observedTime(int pick) const override;
    double distance(int pick) const override;
    double computedTime(int pick) const override;
    Expected<bool> Times(bool rebuild, bool derivs, Progress &progress) override;
    void SizeDerivatives() override;
    int boundaryVectors() const override;
    int slownessVectors() const override;
    const float *derivative(int vector) const override;

private:
    const aasource *pickAt(int pick, std::size_t &receiver) const;
    LayeredTimeModel &m_engine;
    arofcomplexM m_relief;
};

class TEMStationsJoint final : public JointTEM
{
public:
    explicit TEMStationsJoint(TEMStations &stations) : m_stations(stations) { }
    void SetModel(const alayers &layers, const arofcomplexM &relief) override;
    void TEMDataIndex() override { m_stations.TEMDataIndex(); }
    void SignedLogThreshold() override { m_stations.SignedLogThreshold(); }
    Expected<void> TEMForwardAll() override;
    Expected<TEMJacobianResult> TEMJacobian(int station) override
    {
        return m_stations.TEMJacobian(station);
    }
    ProfileData &data() override { return m_stations.data(); }
    bool timeDomain() const override { return m_stations.engine().timeDomain(); }
    double threshold() const override { return m_stations.temlogthreshold; }

private:
    TEMStations &m_stations;
};

// --- the inversion ---------------------------------------------------------------------------

struct JointSettings {
    int IterNumb = 1;
    int InversionStyle = 0; // 0 smoothness constrained, else with the model term
    double DampingFac = 0.1;
    bool Median = false; // "Median" reference
    bool ZeroReference = false;
    bool StartModel = false; // "Start model" reference
    bool Previous = false; // "Previous" reference
    bool limBased = false; // "Lim based inv"
    bool invertBoundaries = false; // "Invert boundaries"
    double wsrt = 1.0, wtdem = 1.0, wves = 1.0, wmt = 1.0;
};

struct JointHooks {
    std::function<void(std::string_view)> stage; // stage text (status panel 7)
    std::function<void(int percent)> gauge; // status gauge
    std::function<void()> pump; // serves the window's events
    // After every iteration (the section already holds the model): redraw the model, the
    // graphs and plot windows, the misfit text, an undo snapshot.
    std::function<void()> showIteration;
    // The section received a copy of the working model.
    std::function<void()> sectionChanged;
    // The TDEM plot is shown and hides the curve of this time channel.
    std::function<bool(int channel)> temChannelHidden;
};

class LayeredJoint
{
public:
    explicit LayeredJoint(LayeredModel &model);
    ~LayeredJoint();

    LayeredModel &model;
    survey *data = nullptr; // its active line's points
    WorkerPool *pool = nullptr; // null: the calling thread
    double verticalInfinity = 0.1;
    std::function<bool(arofdoubleM &linesettings)> observationSettings;
    VESEngine *ves = nullptr;
    MTStations *mt = nullptr;
    JointTravelTimes *srt = nullptr;
    JointTEM *tem = nullptr;
    JointSettings settings;
    JointHooks hooks;
    bool *inCalc = nullptr; // the engine's InCalc
    StopRequest *stop = nullptr; // StopCalc: its run-button request

    // --- parameters, data, forward -------------------------------------------------------
    std::vector<par> pars;
    std::vector<jointdatum> datavector;
    int firstBoundary = 0, firstVelocity = 0, firstResistivity = 0;
    int ngm = 0, nsrt = 0, ntem = 0, nves = 0, nmt = 0;
    int srtStart = 0, temStart = 0, vesStart = 0, mtStart = 0;
    double gravParamScale = 1.0, magParamScale = 1.0, gravDataScale = 1.0, magDataScale = 1.0;
    double temThreshold = 1.0;

    Expected<void> ForwardAll(const JointFlags &flags, bool rebuild);
    Expected<void> GravMagForward(int layer, int node, const std::vector<int> &alsoNodes = {});
    Expected<bool> ForwardSRT(bool derivs, bool rebuild);
    Expected<void> ForwardTEM();
    void ForwardMT();
    void ForwardVES();
    Expected<void> ScaleGravMag();
    Expected<void> BuildDataVector(const JointFlags &flags);
    void BuildParameters(const JointFlags &flags);
    void ApplyParameters();
    Expected<void> UpdateComputed(const JointFlags &flags);
    // Messages of the last data vector (left-out data) and of the engines; taking empties.
    std::vector<Error> takeWarnings();

    // --- sensitivities -----------------------------------------------------------------------
    // One column per parameter, each of the data vector's length.
    std::vector<std::unique_ptr<TSSEVector>> columns;
    void AllocateColumns();
    // False when stopped.
    Expected<bool> CalcSensitivities(const JointFlags &flags);

    // --- the iteration -------------------------------------------------------------------------
    int iteration = 0;
    Expected<void> JointInversion(const JointFlags &flags);
    void RoughnessMatrix();
    void WeightedResiduals();
    void NormalEquations();
    void GroupMeanReference();
    void ReferenceRoughness();
    double OptimizeSmoothing(int n, double upper, double lower, double &best);
    double SmoothingTrial(double x);
    double TrialUpdate(double step);
    // After a factor search whose best trial did not lower the misfit below `before` (the one the
    // last iteration ended with): TrialUpdate with steps ½, ¼ and ⅛ along the same dx, and the
    // first that lowers it is kept; when none does, the iteration's start model is restored and
    // 0 returned.
    double ShorterStep(double before);
    double JointMisfit() const;
    // The stage texts of the factor search, in order, of the last search.
    std::vector<std::string> searchStages;
    // Misfits of the run: the start's and after every iteration.
    std::vector<double> misfits;
    // Per iteration, the step taken along its dx: 1 as the factor search left it, ½, ¼ or ⅛
    // when the search's best trial raised the misfit, 0 when no step lowered it (the run ended
    // there with "No further decrease of misfit").
    std::vector<double> steps;

    const std::vector<double> &roughness() const { return m_R; }

private:
    bool stopped() const;
    void setStage(const std::string &text);
    void pump();
    Expected<void> Setup(const JointFlags &flags);
    void StepLimits();
    void Release();
    double chain(const par &p, double modelValue) const;
    void stationColumns(const JointFlags &flags, int method);
    void carryStationRows(const StationModel &m, const arofdoubleM &rho, const ararofdoubleM &drho,
                          ararofdoubleM dthick, const StationRows &rows);
    int resistivityIndex(int layer, int node) const;
    int boundaryIndex(int row, int node) const;

    JointFlags m_flags {};
    std::vector<Error> m_warnings;
    std::vector<int> m_srtPick; // pick of each SRT datum
    std::vector<double> m_srtDistance; // its distance
    struct TemRow {
        int station, set, r, t;
    };
    std::vector<TemRow> m_temRows; // per TEM datum
    std::vector<std::vector<int>> m_resIndex, m_bndIndex; // [layer][node] → parameter, −1 none

    // Run state.
    std::unique_ptr<TSSEVector> m_w, m_r;
    std::vector<double> m_g;
    std::vector<std::vector<float>> m_N;
    std::vector<double> m_dx;
    std::vector<double> m_R; // N_par × N_par, row-major
    std::vector<double> m_Rm;
};

} // namespace kestrane
