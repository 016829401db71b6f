#pragma once
// The mesh (cell) inversion engine: its settings, its state, its events and its worker pool. The
// main window creates one engine and keeps it for its lifetime, copies its settings and the
// active line's mesh into the fields before each run, and learns of progress through the events.
// The run itself (blocks, smoothness, driver, scales and Jacobian, transforms, coupling) is built
// on this object by the parts of the engine that own those steps.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/first_arrival_modeller.h"
#include "engine/joint_coupling.h"
#include "engine/param_transforms.h"
#include "engine/picture_filter.h"
#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/sse_vector.h"
#include "numerics/worker_pool.h"
#include "survey/soundings.h"

namespace kestrane {

class ResForwardInvers;

// A notification whose sender is the engine.
using NotifyEvent = std::function<void(ResForwardInvers &sender)>;

// One smoothness link between neighbouring blocks, held in NeighbourLinks[owner].
struct NeighbourLink {
    int owner = 0;     // the parameter the link belongs to
    int other = 0;     // the neighbour's parameter
    int direction = 0; // 1 .. 8
    double w = 0.0;    // weight
    double lw = 0.0;   // linearised weight
};

// Options of the inversion that belong to the program rather than to one run: the main window's
// menus and the project file read and write them here.
struct InversionOptions {
    int NormKind = 0;                // smoothness norm: 0 "L1", 1 "L2", 2 "L0"
    int ResolutionPower = 3;         // depth resolution: 0 "Native", 1 "x 1", 2 "x 2", 3 "x 4", 4 "x 8"
    bool RobustSmoothing = false;    // "Robust"
    double sharpness = 0.1;          // weight of the focusing term
    double CouplingWeight = 1.0;     // "Pushing factor"
    int OffLayers = 0;               // top mesh rows left out of the coupling terms
    bool LayeredTerm = false;
    double LayeredWeight = 10.0;
    int LayeredTopRows = 3;
    int LayeredWindow = 2;
    complexM PartnerRange{kMissing, kMissing}; // (min, max) of the partner model, "MinMax range"
    int FocusedFilterSource = 0;     // 0 "Own", 1 "Other", 2 "Load"; changes no result
};

// Check marks and values of the main window that a run reads; the main window copies them in
// before each run.
struct InversionSwitches {
    bool Lognorm1 = false;         // "PseudoLog norm"
    bool Limbasedinv1 = false;     // "Lim based inv"
    bool withderivatives1 = false; // "With derivatives"
    bool Invert1 = false;          // "Invert"
    bool Seismicdata2 = false;     // "Seismic data"
    bool BGimage1 = false;         // "BG image"
    bool Displayprocess1 = false;  // "Display process"
    bool Median1 = true;           // "Median" reference model
    bool N01 = false;              // zero reference model
    bool Previous1 = false;        // "Previous" reference model
    bool Diagonalfilter1 = false;  // "Diagonal filter"
    bool GCcriteria1 = false;      // "CC criteria"
    double gradientsMultiplier = 100.0;
    bool aprioriBoundaries = false;
};

// State that a run sets up at its start and works with; kept between runs.
struct InversionRunState {
    double NormEpsilon = 0.0;
    bool PseudoLogNorm = true;  // pseudo-logarithmic parameters of datasets 0 and 1
    bool JointMode = false;
    int JointKind = -1;         // -1 none, 0 the other potential field, 1 seismic first arrivals
    int PartnerMethod = 0;
    bool PictureMode = false;
    bool LevelInverted = false;
    int LevelDataset = 0;
    int FirstIterations = 0;
    bool RobustActive = false;
    bool OutOfRange = false;
    bool DrawProcess = false;
    int IterationNo = 0;
    double TrialFactor = 0.0;
    arofdoubleM IterStartParams;
    arofdoubleM SavedLineSettings;
    int FirstDataCount = 0;
    int PartnerOffset = 0;
    int BlockParamCount = 0;
    arofboolM BorderBlock;     // per block
    arofdoubleM LimWeights;    // per parameter
    ararofdoubleM RobustWeights; // nine arrays of ParamCount values
};

// Work data of the optional terms, kept between runs.
struct InversionTermData {
    // The partner model on the mesh cells [column][row]: the other potential field's values, or
    // for the seismic partner ln(slowness). The main window fills it before a run.
    ararofdoubleM PartnerModel;
    std::vector<confrec> BlockNeighbours; // per block; rebuilt at the start of a coupled run
    std::vector<amrec> CouplingColumns;   // per parameter of the coupled sets; every iteration
    std::vector<picrec> PictureWeights;   // per block; rebuilt on every run in picture mode
    BoundedTransform SlownessBounds;      // the seismic partner's limits ("Lim based inv")
};

// Work of the engine's pool besides the sensitivity matrix.
enum class PoolJobKind {
    // Item i adds (JobInput[i] x ColumnScales[i]) x JacColumns[i] to the worker's ThreadSums.
    JacobianRowProducts = 5,
    // Item i: JobInput[i] := ColumnScales[i] x (JacColumns[i] . ThreadSums[0]).
    JacobianColumnProducts = 6,
};

class ResForwardInvers
{
public:
    static constexpr int kMaxPoolSize = 20;

    // Sets the defaults and starts the pool: min(20, threads) workers with denormals flushed to
    // zero, threads = the processors available unless a positive override is given. With fewer
    // than two there are no workers and every job runs on the calling thread.
    explicit ResForwardInvers(int threads = 0);
    // Stops and joins the pool, then frees the first-arrival modeller.
    ~ResForwardInvers();
    ResForwardInvers(const ResForwardInvers &) = delete;
    ResForwardInvers &operator=(const ResForwardInvers &) = delete;

    // Fields, in their order. "Set by the main window" marks what it writes before each run.
    int DataCount = 0;             // data rows of the run
    TSSEVector DataWeights;        // DataCount
    NotifyEvent OnAfterCalcStep;   // twice per iteration, then window messages are processed
    NotifyEvent OnAfterCalc;       // once when a run ends
    NotifyEvent OnRefreshModel;    // after each accepted model; its handler stores RMS
    bool Smoothing = false;
    TSSEVector GradientVector;     // ParamCount
    TSSEVector StepRHS;            // ParamCount
    TSSEVector ResidualVector;     // DataCount
    double ReliefDepth = 0.0;      // set by the main window
    std::array<double, 2> DataScales{};  // per dataset (0 active method, 1 partner field)
    std::array<double, 2> ParamScales{};
    std::array<double, 2> PseudoLogA{};
    bool GroupingGiven = true;
    int InversionStyle = 0;        // set by the main window: 0 smoothness, 1 Occam, 2 Marquardt, 3 blocks, 4 focused
    int ParamCount = 0;
    double LastMisfit = 0.0;
    double RMS = 0.0;              // relative misfit in percent of the current model
    arofdoubleM SmoothGradient;    // ParamCount
    arofdoubleM Params;            // ParamCount
    std::vector<TSSEVector> JacColumns; // ParamCount columns of DataCount
    arofdoubleM XNodes;            // set by the main window
    arofdoubleM ZNodes;            // set by the main window
    arofdoubleM Relief;            // set by the main window
    ararofdoubleM CellValues;      // [column][row]; set by the main window, rewritten by trials
    ararofboolM FixedCells;        // [column][row]; set by the main window
    int GaugeSteps = 0;
    bool InCalc = false;
    ararofcomplexM CellLimits;     // [column][row] (min, max); set by the main window
    double minRMS = 0.0;           // set by the main window
    bool useRms = false;           // set by the main window
    double RMSred = 0.0;           // set by the main window
    bool UseRMSred = false;        // set by the main window
    int IterNumb = 0;              // set by the main window
    bool UseIterNumb = false;      // set by the main window
    arofdoubleM PrevParams;
    double DampingFac = 0.0;       // set by the main window
    arofdoubleM StepScales;        // ParamCount
    double FlatnessRatio = 0.0;    // set by the main window
    std::atomic<bool> StopCalc{false}; // set by the main window's second "Run inversion"
    points CellsGrouping;          // per mesh row (merge factor, group); set by the main window
    ararofintM CellBlock;          // [row][column], -1 for a fixed cell
    std::vector<points> BlockCells;
    arofintM ActiveBlocks;
    arofintM BlockSlot;
    TSSEVector ColumnScales;       // ParamCount
    std::vector<std::vector<NeighbourLink>> NeighbourLinks; // per parameter
    double FocusThreshold = 0.01;  // set by the main window (es² / 10)
    double alfa = 0.5;             // set by the main window
    arofdoubleM Reference;         // ParamCount
    bool startmodelasapriory = false; // set by the main window
    double TopoCoefficient = 0.0;  // set by the main window
    arofdoubleM Residuals;         // DataCount
    arofdoubleM CouplingTerm;
    arofdoubleM CouplingGradient;
    arofdoubleM LayeredTermValues;
    arofdoubleM LayeredTermGradient;

    // Handed over by the main window and kept; no calculation reads them.
    bool robustweights = false;
    double es = 0.0;
    int msolver = 0;               // 0 CG, 1 Seidel

    // Program-wide options, the switches a run reads, the run state and the terms' work data.
    InversionOptions Options;
    InversionSwitches Switches;
    InversionRunState Run;
    InversionTermData Terms;

    // Pool work vectors: the input of the row products and output of the column products, and
    // one partial sum per worker (one when there are no workers).
    TSSEVector JobInput;
    std::vector<TSSEVector> ThreadSums;

    // The first-arrival modeller of joint runs with seismic data, created on first use by
    // CreateSeismicModeller (the sounding layer's modeller); without a factory the engine keeps
    // a modeller that only holds the data it is given.
    std::unique_ptr<FirstArrivalModeller> SeismicModeller;
    std::function<std::unique_ptr<FirstArrivalModeller>()> CreateSeismicModeller;

    // Processes pending window messages; the GUI sets it, headless callers leave it empty.
    std::function<void()> pumpMessages;
    // Shows a message to the user (the run goes on); headless callers may leave it empty.
    std::function<void(const std::string &)> showMessage;

    // --- value <-> parameter mappings ----------------------------------------------------
    // Datasets: 0 the active method's cell values, 1 the partner potential field's, 2 the
    // seismic partner's cell slowness. Pure functions of the scales and PseudoLogNorm.
    double ToParam(int dataset, double value) const;
    double FromParam(int dataset, double parameter) const;
    // d value / d parameter at the given value, times the data scale for datasets 0 and 1.
    double ParamDerivative(int dataset, double value) const;
    // datum x DataScales[dataset]; datasets 0 and 1.
    double DataScale(int dataset, double datum) const;
    // SlownessBounds from PartnerRange (a velocity range): ln-scaled slowness 1/vmax .. 1/vmin,
    // 0.125 .. 100 where a velocity limit is unset.
    void SetupSlownessBounds();
    // Depth of the flat depth z along X node xNode on the engine's copy of the mesh, following
    // the relief.
    double NodeZ(int xNode, double z) const;

    // --- inversion blocks ----------------------------------------------------------------
    // CellBlock, BlockCells, ActiveBlocks, BlockSlot and ParamCount from the cells grouping
    // (or, for InversionStyle 3, from regions of equal value). excludeFixed keeps fixed cells
    // out of the blocks.
    void BuildBlocks(bool excludeFixed);
    // The block style's blocks: connected regions of cells whose values agree to 0.01 (cells
    // meeting at a side), numbered in the order met column by column from the top. A cell
    // holding the missing value belongs to no block.
    void BlocksFromPicture();
    // Each block's cells get the mean of their values, limited to low .. high (the active
    // method's limits); with startmodelasapriory the reference model is taken from them.
    void UniformBlocks(double low, double high);
    // Params from the cell values (and the partner model in joint mode); the level stays 0.
    void CellsToParams();

    // --- joint coupling ------------------------------------------------------------------
    // Terms.BlockNeighbours from BlockCells and CellBlock.
    void BuildBlockNeighbours();
    // Coupling values of params (block parameters, then the partner's at + block count): one
    // cross-gradient per block, or with "CC criteria" one correlation value.
    void CouplingValues(const arofdoubleM &params, arofdoubleM &t) const;
    // Terms.CouplingColumns: the derivatives of the coupling values at params, one sparse
    // column per parameter of the two sets.
    void CouplingRows(const arofdoubleM &params);
    // g[k] := StepScales[k] x (column k . t), one entry per column; a column beyond StepScales
    // is unscaled.
    void CouplingTransposeProduct(const arofdoubleM &t, arofdoubleM &g) const;
    // Creates the first-arrival modeller when missing and gives it the mesh, the blocks and the
    // shots and receivers of the line's seismic data.
    void SetupSeismicModeller(const adatasurv &data);
    // Gives the modeller the partner's slowness model (a default velocity profile when the
    // partner model is empty), limited to PartnerRange; only with seismic coupling.
    void PrepareSeismicModel();
    // Copies the modeller's computed times into the seismic data; only with seismic coupling.
    void StoreSeismicTimes(adatasurv &data) const;

    // --- picture filter ------------------------------------------------------------------
    // Terms.PictureWeights from the section picture placed with pixel corners p1 (smallest x, z)
    // and p2 (largest x, z); switches Run.PictureMode off when the picture gives no usable
    // contrast.
    void BuildPictureWeights(const SectionPicture &picture, complexM p1, complexM p2);

    // Fire the events; an unassigned event is skipped. DoAfterCalcStep then processes pending
    // window messages.
    void DoAfterCalcStep();
    void DoAfterCalc();
    void DoRefreshModel();

    // min(20, processors); workers exist only when it is 2 or more.
    int PoolSize() const { return m_pool.size(); }
    bool hasWorkers() const { return m_pool.hasWorkers(); }
    // The pool, for the sensitivity-matrix cells; DoneChunks of a running job is
    // pool().doneChunks().
    WorkerPool &pool() { return m_pool; }

    // Runs job `kind` over items 0 .. n-1 and returns when all are done, processing window
    // messages meanwhile. Without workers the calling thread runs the items as worker 0. Fails,
    // running nothing, when the vectors the job reads or writes are missing or too short.
    Expected<void> DispatchPoolTask(PoolJobKind kind, int n);

private:
    // The first-arrival modeller, created when missing.
    FirstArrivalModeller &seismicModeller();

    WorkerPool m_pool; // last: stopped before anything else is freed
};

} // namespace kestrane
