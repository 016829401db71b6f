#pragma once
// The mesh (cell) inversion engine: its settings, its terms, its events and its worker pool. The
// main window creates one engine and keeps it for its lifetime, hands each run its settings and
// the active line's mesh model, and learns of progress through the events and the run's
// Progress. The run itself (blocks, smoothness, driver, scales and Jacobian, transforms,
// coupling) is built on this object by the parts of the engine that own those steps.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bicgstab.h"
#include "engine/first_arrival_modeller.h"
#include "engine/inversion_context.h"
#include "engine/inversion_settings.h"
#include "engine/inversion_terms.h"
#include "engine/joint_coupling.h"
#include "engine/param_transforms.h"
#include "engine/picture_filter.h"
#include "engine/sensitivity.h"
#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/progress.h"
#include "numerics/sse_vector.h"
#include "numerics/worker_pool.h"
#include "survey/mesh_model.h"
#include "survey/soundings.h"
#include "survey/survey.h"

namespace kestrane {

class ResForwardInvers;
struct SmoothnessRows;

// A notification whose sender is the engine.
using NotifyEvent = std::function<void(ResForwardInvers &sender)>;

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
    bool OutOfRange = false;
    bool DrawProcess = false;
    int IterationNo = 0;
    double TrialFactor = 0.0;
    arofdoubleM IterStartParams;
    arofdoubleM SavedLineSettings;
    int FirstDataCount = 0;
    int PartnerOffset = 0;
    int BlockParamCount = 0;
    arofdoubleM LimWeights;    // per parameter
};

// The smoothness term of a parameter vector: the model part and the partner part.
struct SmoothnessValue {
    double M = 0.0;
    double P = 0.0;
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

    // The run's settings: assigned by RunInversion at the start of every run and only read by
    // it. Before the first run they hold the engine's own starting values (see
    // StartingSettings), which the terms' own calculations read when called alone.
    InversionSettings Settings;
    // No stop test, style 0, depth smoothing 0.5 and a focusing threshold (es² / 10) of 0.01;
    // every other setting zero or false, the limits, weights, switches and options at their
    // defaults.
    static InversionSettings StartingSettings();

    NotifyEvent OnAfterCalcStep;   // twice per iteration, then the run's progress is pumped
    NotifyEvent OnAfterCalc;       // once when a run ends
    NotifyEvent OnRefreshModel;    // after each accepted model; its handler stores RMS
    bool InCalc = false;           // a run is in progress
    int GaugeSteps = 0;            // 2 x IterNumb: the OnAfterCalcStep calls that fill the gauge
    double RMS = 0.0;              // relative misfit in percent of the current model
    double LastMisfit = 0.0;       // objective of the model accepted by the last iteration

    // The inversion parameters: one transformed value per block, then the partner's values in a
    // joint run, then the gravity level when it is inverted.
    int ParamCount = 0;
    arofdoubleM Params;
    arofdoubleM PrevParams;        // before the last accepted update ("Previous" reference)

    // The terms of the objective and what they work on.
    InversionMesh Mesh;
    InversionBlocks Blocks;
    SmoothnessTerm Smoothness;
    StructuralCoupling Coupling;
    LayeredTerm Layered;
    PictureTerm Picture;
    BoundaryTerm Boundaries;
    DataTerm Data;
    InversionRunState Run;

    // The main window's state that the forward response and the run read and write; the main
    // window sets it when it creates the engine.
    InversionContext Context;

    // Shows a message to the user (the run goes on); headless callers may leave it empty.
    std::function<void(const std::string &)> showMessage;
    // The same for a message made from a pattern and its arguments.
    std::function<void(const Error &)> showNotice;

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
    // Coupling.BlockNeighbours from the blocks' cells.
    void BuildBlockNeighbours();
    // Coupling values of params (block parameters, then the partner's at + block count): one
    // cross-gradient per block, or with "CC criteria" one correlation value.
    void CouplingValues(const arofdoubleM &params, arofdoubleM &t) const;
    // Coupling.CouplingColumns: the derivatives of the coupling values at params, one sparse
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
    // Picture.PictureWeights from the section picture placed with pixel corners p1 (smallest x, z)
    // and p2 (largest x, z); switches Run.PictureMode off when the picture gives no usable
    // contrast.
    void BuildPictureWeights(const SectionPicture &picture, complexM p1, complexM p2);

    // --- smoothness ----------------------------------------------------------------------
    // NeighbourLinks of the blocks (and, in picture mode, the picture weights from
    // Picture.Image; picture mode ends when there is no picture). Needs the blocks and their
    // BorderBlock flags.
    void BuildSmoothness();
    // Weight of a pair of block values by InversionStyle: focusing T / (T + d^2), Occam
    // atan|d| / |d|, 1 otherwise; never below 0.001.
    double SmoothWeight(double x, double y) const;
    // SmoothWeight(x, y) = weightOfDifference(smoothScale(y) - smoothScale(x)): the value on the
    // weights' scale (pseudo-logarithmic unless the parameters are) and the weight of a
    // difference there.
    double smoothScale(double v) const;
    double weightOfDifference(double d) const;
    // 4 for a link between a border block and an interior block, else 1.
    double BorderWeight(int i, int j) const;
    // The reference model m0 chosen by the "Median", "Previous" or zero-reference item; the
    // current Reference when none is ticked.
    arofdoubleM ReferenceModel() const;
    // The smoothness term of m about Reference: model part M and partner part P.
    SmoothnessValue SmoothnessNorm(const arofdoubleM &m) const;
    // The linearised link weights at m, then g := the term's gradient (ParamCount entries).
    void SmoothnessGradient(const arofdoubleM &m, arofdoubleM &g);
    // SmoothGradient := SmoothnessGradient(Params).
    void PrepareSmoothGradient();
    // r += factor x (the smoothness operator at m) x v, with the linearised weights of the last
    // SmoothnessGradient.
    void SmoothnessMatVec(const arofdoubleM &m, const TFVector &v, TFVector &r, double factor);
    // Smoothness.RobustWeights at m, each array normalised to mean 1 over its blocks (and over the
    // partner's entries apart).
    void CalcRobustWeights(const arofdoubleM &m);
    // ApplyBoundaries when the a priori boundaries are switched on.
    void SetBoundaries();

    // --- picture coupling and a priori boundaries ---------------------------------------
    // One value per block: the cross-gradient of the parameters with the picture's grey
    // levels; 0 for blocks in the top OffLayers rows or without a grey level.
    void PictureCouplingValues(const arofdoubleM &params, arofdoubleM &values) const;
    // Coupling.CouplingColumns: the derivatives of the picture values, one column per block.
    void BuildPictureColumns(const arofdoubleM &params);
    // Weakens the smoothness links across the a priori boundaries (Boundaries.Lines).
    void ApplyBoundaries();

    // --- layered term --------------------------------------------------------------------
    // 1 - correlation of the parameter columns at lags 1 .. LayeredWindow below the top
    // LayeredTopRows rows, per lag and column pair, the partner's set after the active one's in
    // a joint run. Rows of a pair where either cell is fixed are left out; no values when no
    // row is used.
    void LayeredValues(const arofdoubleM &params, arofdoubleM &values) const;
    // Layered.LayeredColumns at params (central differences per cell); params are not changed.
    void BuildLayeredColumns(const arofdoubleM &params);
    // gradient[n] := StepScales[n] x (column n . values).
    void LayeredGradient(const arofdoubleM &values, arofdoubleM &gradient) const;
    // r += weight x S Ct C S x over Layered.LayeredColumns.
    void LayeredMatVec(const TFVector &x, TFVector &r, double weight);

    // --- scales, Jacobian, normal products and the step solver --------------------------
    // DataScales, ParamScales and PseudoLogA of the active dataset (and of the partner field in
    // a joint run) from the active line's stations, their settings and the sensitivity
    // matrices (matrix: the active method's; Coupling.PartnerMatrix the partner's).
    void CalcScales(const survey &s, const ForwardMatrix &matrix);
    // JacColumns, StepScales and ColumnScales. The first call of a run (Run.IterationNo = 0)
    // sums the sensitivities over the blocks and weights the columns; later calls refresh the
    // seismic rows and ColumnScales.
    void BuildJacobian(const survey &s, const ForwardMatrix &matrix);
    // Residuals and ResidualVector: weighted scaled residuals in the Jacobian's row order.
    void CalcResiduals(const survey &s);
    // GradientVector[i] := ColumnScales[i] x (JacColumns[i] . ResidualVector).
    void CalcGradient();
    // r := the regularised normal matrix times v: S Jt J S v (S = ColumnScales) + the coupling
    // and layered shares + factor x the smoothness operator (or factor x v without smoothing).
    // Runs on the pool when it has workers. One product is short: nothing is pumped.
    void NormalMatVec(const TSSEVector &v, TSSEVector &r, double factor);
    // Pool jobs 5 and 6 for item i.
    void JacRowTask(int worker, int i);
    void JacColTask(int i);
    // x := the step of the normal system for TrialFactor with right-hand side b (BiCGSTAB,
    // single-precision vectors, double scalars): at least 31 steps unless a residual is not a
    // number, at most maxSteps, and the iterate of the smallest relative residual is returned.
    // The progress is pumped when the solve ends and while the pool works; a stop request of
    // the run button ends the solve with its best iterate.
    void SolveBiCGStab(double tolerance, int maxSteps, arofdoubleM &x, const TSSEVector &b,
                       Progress &progress);
    // x[k] := the step of the normal system for factors[k] with right-hand side b[k], for
    // k = 0 .. count - 1: the systems solved side by side, each with the steps and numbers that
    // SolveBiCGStab gives it alone, their products sharing the passes over the Jacobian. The
    // progress is pumped as each solve ends and while the pool works; a stop request of the run
    // button ends the solves still running with their best iterates.
    void SolveBiCGStabs(double tolerance, int maxSteps, const double *factors,
                        const TSSEVector *const *b, arofdoubleM *const *x, int count,
                        Progress &progress);
    // Frees the step solver's vectors and the single-thread product's vector.
    void FreeSolverVectors();

    // --- forward response of the inverted datasets and the run ---------------------------
    // The calculated values of Mesh.CellValues at the stations of Context: grid 0 of `mesh`
    // holds the cell values for one mesh forward calculation of the active method and gets its
    // own values back. During a run (InCalc) a joint run also computes the partner field from
    // Coupling.PartnerMatrix and Coupling.PartnerModel, or the first-arrival times of the
    // partner velocity model (the modeller rebuilding its node graph when rebuildGraph is set).
    // A sensitivity matrix built on the way reports its stage text through `progress`. Fails
    // when the mesh forward calculation fails or the partner matrix does not fit the stations.
    Expected<void> CalcForward(MeshModel &mesh, bool rebuildGraph, Progress &progress);
    // The mesh inversion of the active line's observed data on Context with `settings`, which
    // become Settings, and the model of `mesh`: its nodes, relief, cell values (grid 0), fixed
    // cells, cell limits and partner grid are copied into the engine, the cells grouped as the
    // settings' cellgroups say when cellgrouping is set (one block per cell otherwise). Iterates
    // until a stop test ends it, writing each accepted model into the mesh (and its undo ring)
    // and announcing it by the events. `progress` gets the stage texts and is pumped between
    // steps; a stop request of the run button ends the run at the next stop test with the last
    // accepted model. Nothing happens without a cell-value grid. Refused, changing nothing,
    // without two observed values of the active method or a free cell to invert; a failing
    // forward calculation ends the run with its message, and so does an allocation that fails
    // (LineTooLargeError), as a stop ends it.
    Expected<void> RunInversion(const InversionSettings &settings, MeshModel &mesh,
                                Progress &progress);
    // The objective of the current model: the data misfit, plus the coupling and layered terms,
    // plus with `regularised` half the damping factor times the mean smoothness norm.
    double CalcMisfit(bool regularised);

    // Fire the events; an unassigned event is skipped. DoAfterCalcStep then pumps `progress`.
    void DoAfterCalcStep(Progress &progress);
    void DoAfterCalc();
    void DoRefreshModel();

    // min(20, processors); workers exist only when it is 2 or more.
    int PoolSize() const { return m_pool.size(); }
    bool hasWorkers() const { return m_pool.hasWorkers(); }
    // The pool, for the sensitivity-matrix cells; DoneChunks of a running job is
    // pool().doneChunks().
    WorkerPool &pool() { return m_pool; }

    // Runs job `kind` over items 0 .. n-1 and returns when all are done, pumping `progress`
    // meanwhile. Without workers the calling thread runs the items as worker 0. Fails, running
    // nothing, when the vectors the job reads or writes are missing or too short.
    Expected<void> DispatchPoolTask(PoolJobKind kind, int n, Progress &progress);

private:
    // The first-arrival modeller, created when missing.
    FirstArrivalModeller &seismicModeller();

    // Partner parameters start here (0: no partner set in this run).
    int partnerOffset() const;
    // Block k of a seismic run whose partner cell is crossed by no ray.
    bool seismicUncovered(int k) const;
    // Robust weight of entry i of array d (1 while robust weighting is off).
    double robustWeight(int d, int i) const;
    // Number of smoothness directions b.
    int smoothDirections() const;
    // scaled := smoothScale(m[j] + shift) for the blocks j < nb, so that a weight costs no
    // logarithm.
    void smoothScales(const arofdoubleM &m, int nb, double shift, arofdoubleM &scaled) const;
    // job(begin, end) over parts of the items [0, n), side by side on the pool.
    void forItems(int n, const std::function<void(int begin, int end)> &job) const;
    // r += weight x S Ct C S v over sparse columns.
    void sparseNormalProduct(const std::vector<amrec> &columns, const TFVector &v, TFVector &r, double weight);

    // The column pointers (and for the row products the column weights) of the grouped product
    // kernels, for items 0 .. n - 1.
    void prepareColumnProducts(PoolJobKind kind, int n);

    // Normal-matrix products of several vectors at once. prepareNormalProducts takes what stays
    // fixed while a step is solved (the columns, each worker's share of them, the smoothness
    // operator at Params); normalProducts(v, r, factors, count, pump) then sets r[k] := the
    // normal matrix for factors[k] times v[k], each r[k] as NormalMatVec gives it, calling pump
    // (when set) while the pool works.
    struct ProductWork;
    void prepareNormalProducts();
    void normalProducts(const TSSEVector *const *v, TSSEVector *const *r, const double *factors,
                        int count, const std::function<void()> &pump);
    // The L1 smoothness operator at m for vectors of n elements (no rows in the other norms).
    void buildSmoothnessRows(const arofdoubleM &m, int n, SmoothnessRows &rows) const;

    // Work vectors of the products and the step solver, kept between calls of a run.
    arofdoubleM m_smoothU, m_smoothT, m_smoothF, m_sparseY;
    TSSEVector m_serialSum; // DataCount: the single-thread normal product
    std::vector<const float *> m_columnData; // JacColumns[i].data()
    std::vector<float> m_columnWeights;      // JobInput[i] x ColumnScales[i]
    std::vector<BiCGStabWork> m_solvers; // one per system solved side by side
    std::unique_ptr<ProductWork> m_products;

    // Last: stopped before anything else is freed. Mutable: the calculations that only read the
    // engine spread their loops over it too.
    mutable WorkerPool m_pool;
};

} // namespace kestrane
