// The mesh inversion run: set-up from the caller's settings and model, then iterations of
// linearisation, a search of the smoothing factor on a logarithmic grid (one step solve and one
// forward calculation per trial factor), acceptance of the best model and the stop tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/mesh_forward.h"
#include "engine/res_forward_invers.h"
#include "forward_common.h"
#include "inner_progress.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// A negative index wraps to a huge value in the cast, so the bounds tests of the form at(i) <
// size() in this file also turn negative cell indices away.
std::size_t at(int i)
{
    return static_cast<std::size_t>(i);
}

// The objective of a step that is thrown away: never chosen while another trial is lower.
constexpr double kRejected = 1e19;

const char *const kNoContext = QT_TRANSLATE_NOOP(
    "kestrane::Messages", "The inversion engine has no survey or sensitivity matrix to work on.");
const char *const kTooFewData = QT_TRANSLATE_NOOP(
    "kestrane::Messages", "The inversion needs at least two observed values of the active method.");
const char *const kNoFreeCell =
    QT_TRANSLATE_NOOP("kestrane::Messages",
                      "The inversion has no free cell to change: every cell of the mesh is fixed.");
const char *const kOutOfRange = QT_TRANSLATE_NOOP(
    "kestrane::Messages",
    "During inversion, parameters went out of range. Change range for better RMS");

// Counts rows of linepoints, whatever their kind: once appendDerivativeRows has run, the
// derivative rows that carry a value of the method are in the count too.
int dataOf(const survey &s, int method)
{
    int n = 0;
    for (const obs &p : s.linepoints)
        n += hasValue(p, method) ? 1 : 0;
    return n;
}

// An empty step gives 0 instead of a division by zero. SmoothingFactorObjective uses the mean to
// recognise a step that has blown up.
double MeanAbs(const arofdoubleM &a)
{
    if (a.empty())
        return 0.0;
    double sum = 0.0;
    for (const double v : a)
        sum += std::fabs(v);
    return sum / static_cast<double>(a.size());
}

// The flag is only raised here and in ClampHigh, not cleared, so one flag can gather the result of
// a whole loop over blocks. ApplyStep clears it before each trial.
double ClampLow(double low, double v, bool &outOfRange)
{
    if (v < low)
        outOfRange = true;
    return std::max(low, v);
}

// Callers apply this after ClampLow, so the high limit wins when narrowed limits cross: with low 4
// and high 3, a value of 3.5 is first raised to 4 and then cut to 3.
double ClampHigh(double high, double v, bool &outOfRange)
{
    if (v > high)
        outOfRange = true;
    return std::min(high, v);
}

double sumOfSquares(const arofdoubleM &v)
{
    double sum = 0.0;
    for (const double x : v)
        sum += x * x;
    return sum;
}

// The locals of one run and its nested steps.
class InversionRun
{
public:
    // Both ctx.data and ctx.forward are dereferenced here, so they must be set before a run is
    // constructed; RunInversion tests them first. Members are initialised in the order of their
    // declaration, which has to keep ctx ahead of s and fwd.
    InversionRun(ResForwardInvers &engine, MeshModel &model, Progress &outer)
        : e(engine), ctx(engine.Context), s(*ctx.data), mesh(model), fwd(*ctx.forward),
          progress(outer), inner(outer)
    { }

    Expected<void> run();

private:
    ResForwardInvers &e;
    InversionContext &ctx;
    survey &s;
    MeshModel &mesh;
    MeshForwardState &fwd;
    Progress &progress;
    // The forward calculations' sensitivity matrices: their texts and pumps, not their fractions
    // (the gauge follows the iterations).
    InnerProgress inner;

    // The run's own copy of the active method. setUp points s.method at the partner for a while
    // and restores it from this copy.
    int method = kGravity;
    int nb = 0; // blocks
    bool derivativeRows = false;
    bool limitWeighting = false;
    double previousObjective = kMissing;
    // Entries 0 to nb - 1 belong to the active method's blocks and nb to 2 * nb - 1 to the
    // partner's in a joint run. An inverted level sits after them, at Run.BlockParamCount.
    arofdoubleM x; // the step of the current trial
    ararofdoubleM startCells, startPartner; // the model at the start of the iteration's search
    arofdoubleM noSettings; // stands in for the settings of a survey without its line
    std::optional<Error> error; // why the run ended early; none when it did not

    // The reference is meant for writing as well: setUp fills in a missing level through it, and
    // ApplyStep restores the saved settings and moves the level. Without an active line those
    // writes land in noSettings.
    arofdoubleM &settings()
    {
        arofdoubleM *line = activeLineSettings(s);
        return line ? *line : noSettings;
    }
    // JointKind alone does not tell whether a run is joint: setUp may clear JointMode and leave
    // JointKind at 0 or 1, so both have to be tested.
    bool jointField() const { return e.Run.JointMode && e.Run.JointKind == 0; }
    bool jointSeismic() const { return e.Run.JointMode && e.Run.JointKind == 1; }
    // The second press of "Run inversion" asked to stop.
    bool stopRequested() const { return progress.stopRequested(StopSource::RunButton); }
    bool stopped() const { return stopRequested() || error.has_value(); }
    void status(const std::string &text) const { progress.stage(text); }
    // Records the first failure; the run then ends at its next stop test.
    bool check(const Expected<void> &done)
    {
        // A later failure still returns false, but it does not replace the error already recorded,
        // so the caller of the run gets the one that came first.
        if (!done && !error)
            error = done.error();
        return static_cast<bool>(done);
    }
    std::pair<double, double> limitsOf(int m) const
    {
        const InversionSettings &limits = e.Settings;
        return m == kMagnetics ? std::pair {limits.minres1, limits.maxres1}
                               : std::pair {limits.minres0, limits.maxres0};
    }
    // The active method's limits narrowed by the cell's own pair when both its members are set.
    std::pair<double, double> cellLimits(IntPoint cell) const
    {
        auto [low, high] = limitsOf(method);
        const auto &limits = e.Mesh.CellLimits;
        if (at(cell.x) < limits.size() && at(cell.y) < limits[at(cell.x)].size()) {
            const complexM pair = limits[at(cell.x)][at(cell.y)];
            // A zero at either end marks the whole pair as unset. With method limits 1 to 3, a
            // pair of 2 and 5 gives 2 to 3, while a pair of 0 and 2.5 leaves 1 to 3.
            if (pair.re != 0.0 && pair.im != 0.0) {
                low = std::max(low, pair.re);
                high = std::min(high, pair.im);
            }
        }
        return {low, high};
    }
    // There is no bounds test here, unlike in setBlock and partnerAt, so the cell must lie inside
    // the grid. The callers pass the first cell of a block together with the mesh's own grid.
    static double &cellOf(ararofdoubleM &grid, IntPoint cell)
    {
        return grid[at(cell.x)][at(cell.y)];
    }
    static void setBlock(ararofdoubleM &grid, const points &cells, double v)
    {
        for (const IntPoint &c : cells)
            if (at(c.x) < grid.size() && at(c.y) < grid[at(c.x)].size())
                grid[at(c.x)][at(c.y)] = v;
    }
    // A cell that the partner grid does not cover reads as 0, in the same way as setBlock skips
    // such a cell when writing.
    double partnerAt(IntPoint cell) const
    {
        const auto &model = e.Coupling.PartnerModel;
        if (at(cell.x) < model.size() && at(cell.y) < model[at(cell.x)].size())
            return model[at(cell.x)][at(cell.y)];
        return 0.0;
    }

    Expected<void> refusal() const;
    bool setUp();
    void appendDerivativeRows();
    void fillDataWeights();
    bool iterate();
    void factorBounds(double &low, double &high) const;
    void acceptModel(double objective);
    void endRun();

    std::pair<double, double> SearchSmoothingFactor(int trials, double lnHigh, double lnLow);
    // The steps of the trial factors exp(lnFactorOf(i)), i = 0 .. trials - 1, solved side by
    // side.
    template<typename LnFactorOf>
    std::vector<arofdoubleM> SolveTrialSteps(int trials, const LnFactorOf &lnFactorOf);
    // The step system's right-hand side for a trial factor.
    void StepRhs(double trialFactor, TSSEVector &rhs) const;
    // The objective of the trial at lnFactor; its step is solved here unless given.
    double SmoothingFactorObjective(double lnFactor, const arofdoubleM *solved = nullptr);
    // x := the step of TrialFactor (with the limit weights' second pass when it is needed).
    void SolveTrialStep();
    double ApplyStep(double factor, double b);
    bool AdaptLimWeights();
};

// Runs before setUp and changes nothing, so a refused run has nothing to undo and does not go
// through endRun.
Expected<void> InversionRun::refusal() const
{
    // CalcMisfit divides by the number of rows less one, so a single observed value would leave it
    // with a zero divisor.
    if (dataOf(s, s.method) < 2)
        return fail(kTooFewData);
    // The block style forms regions of all cells, fixed ones included; the others only of free
    // cells.
    bool freeCell = false;
    for (std::size_t c = 0; c < e.Mesh.CellValues.size() && !freeCell; ++c)
        for (std::size_t r = 0; r < e.Mesh.CellValues[c].size() && !freeCell; ++r) {
            // FixedCells may be smaller than the mesh or empty; a cell it does not cover counts as
            // free.
            const bool fixed =
                c < e.Mesh.FixedCells.size() && r < e.Mesh.FixedCells[c].size() && e.Mesh.FixedCells[c][r];
            freeCell = e.Settings.InversionStyle == 3 || !fixed;
        }
    if (!freeCell)
        return fail(kNoFreeCell);
    return {};
}

// Turns derivatives into data: each row with a usable derivative is copied, the derivative takes
// the place of the observed value and the copy is marked kDerivativeRow. The copies go behind the
// original rows, which is what lets endRun cut them off again in one piece.
void InversionRun::appendDerivativeRows()
{
    const auto hasDerivatives = [&](int m) {
        // Derivatives are read from slot 0 for gravity and slot 2 for magnetics. A derivative of
        // exactly 0 does not count as present, so a survey whose slots are all zero gets them
        // calculated by the callback, if there is one.
        const std::size_t slot = m == kGravity ? 0 : 2;
        for (const obs &p : s.linepoints)
            if (hasValue(p, m) && p.deriv[slot] != 0.0 && isValid(p.deriv[slot]))
                return true;
        return false;
    };
    // Flipping the lowest bit turns one method of the pair into the other and back again.
    const int partner = method ^ 1;
    if (ctx.calcderiv11) {
        if (!hasDerivatives(method))
            ctx.calcderiv11(method);
        if (jointField() && !hasDerivatives(partner))
            ctx.calcderiv11(partner);
    }

    // The bound is taken before the loop starts to append; testing the live size would make the
    // loop process its own copies as well.
    const std::size_t before = s.linepoints.size();
    for (std::size_t i = 0; i < before; ++i) {
        // A copy and not a reference, because push_back may move the elements of linepoints to new
        // storage.
        obs row = s.linepoints[i];
        const double g = row.deriv[0];
        const double m = row.deriv[2];
        if (jointField()) {
            if (!isValid(row.deriv[0]) && !isValid(row.deriv[3]))
                continue;
            // Each field of the copy is judged by itself: it needs both a valid derivative and a
            // valid observed value, otherwise it is marked missing and the row gives that method
            // no datum.
            row.grav = isValid(g) && isValid(row.grav) ? g : kMissing;
            row.mag = isValid(m) && isValid(row.mag) ? m : kMissing;
        } else if (method == kGravity) {
            if (!isValid(g) || !isValid(row.grav))
                continue;
            row.grav = g;
            // The other field is blanked so that the copied row does not count a second time as an
            // ordinary observation of that method.
            row.mag = kMissing;
        } else {
            if (!isValid(m) || !isValid(row.mag))
                continue;
            row.mag = m;
            row.grav = kMissing;
        }
        row.rowkind = kDerivativeRow;
        s.linepoints.push_back(std::move(row));
    }
    // The sensitivity matrix has to match the rows of the survey, and rows were just added, so the
    // next forward calculation must rebuild it.
    fwd.matrixdirty = true;
}

// Prepares the run in an order that later steps depend on: rows before matrices, blocks before
// scales, the parameter count before the vectors sized by it, and a forward calculation before the
// weights. It returns false when a calculation fails; the error is then recorded and run() goes
// straight to endRun.
bool InversionRun::setUp()
{
    InversionRunState &run = e.Run;
    const InversionSwitches &sw = e.Settings.switches;
    method = s.method;

    // 1 - 5: what this run inverts.
    const arofdoubleM &ls = settings();
    // The level is inverted unless the setting rounds to 1; a missing setting or a short settings
    // line also means no. For example 0.4 rounds to 0 and inverts the level, while 0.7 rounds to 1
    // and holds it.
    run.LevelInverted = ls.size() >= kLineSettingsFullCount && isValid(ls[kSetInvertGravityLevel])
        && roundHalfEven(ls[kSetInvertGravityLevel]) != 1.0;
    e.Smoothness.RobustActive = false;
    e.Smoothness.Smoothing = e.Settings.InversionStyle != 2 && e.Settings.InversionStyle != 3;
    if (e.Settings.InversionStyle == 4)
        run.NormEpsilon = e.Settings.options.NormKind == 2 ? 0.01 : 0.001;
    else if (e.Settings.InversionStyle == 1 && e.Settings.options.NormKind == 2)
        run.NormEpsilon = 0.1;
    else
        run.NormEpsilon = 0.01;
    run.PseudoLogNorm = sw.Lognorm1;
    // The number of opening iterations that search 10 trial factors instead of 6, see iterate.
    run.FirstIterations = sw.Lognorm1 || !sw.limbasedoff ? 3 : 1;

    run.JointKind = -1;
    run.JointMode = sw.Invert1 || sw.Seismicdata2;
    if (sw.Invert1)
        run.JointKind = 0;
    // When both switches are on the seismic kind wins, because it is assigned last. Picture mode
    // below overrides either one by clearing JointMode.
    if (sw.Seismicdata2)
        run.JointKind = 1;
    run.PictureMode = sw.BGimage1;
    if (sw.BGimage1)
        run.JointMode = false;
    if (run.JointMode && run.JointKind == 0) {
        // The partner grid must cover the mesh cell for cell.
        bool partnerFits =
            !e.Coupling.PartnerModel.empty() && e.Coupling.PartnerModel.size() >= e.Mesh.CellValues.size();
        // The size test above comes first so that indexing PartnerModel by c stays in range. If
        // the grid is too small, or either method has no data, the run goes on as a single-method
        // inversion without raising an error.
        for (std::size_t c = 0; partnerFits && c < e.Mesh.CellValues.size(); ++c)
            partnerFits = e.Coupling.PartnerModel[c].size() >= e.Mesh.CellValues[c].size();
        if (!partnerFits || dataOf(s, kGravity) == 0 || dataOf(s, kMagnetics) == 0)
            run.JointMode = false;
    }

    // 6: derivative rows, and a sensitivity matrix that holds every row.
    derivativeRows = sw.withderivatives1 && s.components == arofintM {0};
    if (derivativeRows)
        appendDerivativeRows();
    if (!check(CalcForwardMesh(s, fwd, mesh, e.pool(), inner, ctx.forwardOptions)))
        return false;

    // 7: the partner field's own matrix.
    if (jointField()) {
        // PrepareForwardMatrix builds into fwd for whatever method the survey names. So the active
        // matrix is set aside, the survey is switched to the partner, and the result is moved to
        // Coupling. Method, matrix and dirty flag are all restored before the result is checked,
        // so a failed build leaves them as they were.
        ForwardMatrix saved;
        std::swap(saved, fwd.forwardmatrix);
        const bool savedDirty = fwd.matrixdirty;
        run.PartnerMethod = method ^ 1;
        s.method = run.PartnerMethod;
        const Expected<void> built =
            PrepareForwardMatrix(s, fwd, mesh, e.pool(), inner, ctx.forwardOptions);
        s.method = method;
        e.Coupling.PartnerMatrix = std::move(fwd.forwardmatrix);
        fwd.forwardmatrix = std::move(saved);
        fwd.matrixdirty = savedDirty;
        if (!check(built))
            return false;
    } else if (jointSeismic()) {
        e.Coupling.PartnerModel.clear();
    }

    // 8 - 13: blocks, links and scales.
    previousObjective = kMissing;
    // Counted after the derivative rows were appended, so they are part of the data vector. The
    // partner's data are added further down.
    e.Data.DataCount = dataOf(s, method);
    if (!e.Blocks.GroupingGiven) {
        e.Blocks.CellsGrouping.clear();
        // Without a grouping from the caller, each row of cells gets an entry of its own: 4 depth
        // nodes bound 3 rows and give entries for rows 0, 1 and 2. Writing r + 1 < size keeps an
        // empty node list from wrapping below zero.
        for (std::size_t r = 0; r + 1 < e.Mesh.ZNodes.size(); ++r)
            e.Blocks.CellsGrouping.push_back({1, static_cast<int>(r)});
    }
    e.BuildBlocks(true);
    nb = static_cast<int>(e.Blocks.BlockCells.size());
    const int rows = static_cast<int>(e.Blocks.CellBlock.size());
    const int columns = rows > 0 ? static_cast<int>(e.Blocks.CellBlock[0].size()) : 0;
    // Marks the blocks that touch the first column, the last column or the bottom row. The top row
    // does not count: in a mesh of 5 columns and 3 rows, cell (2, 2) marks its block and cell (2,
    // 0) does not.
    e.Blocks.BorderBlock.assign(at(nb), false);
    if (s.infinitenodes)
        for (int b = 0; b < nb; ++b)
            for (const IntPoint &c : e.Blocks.BlockCells[at(b)])
                if (c.x == 0 || c.x == columns - 1 || c.y == rows - 1)
                    e.Blocks.BorderBlock[at(b)] = true;
    if (e.Smoothness.Smoothing) {
        status(QT_TRANSLATE_NOOP("kestrane::Messages", "Constructing flatness filter"));
        e.BuildSmoothness();
        status(QT_TRANSLATE_NOOP("kestrane::Messages", "Flatness filter done"));
        e.SetBoundaries();
    } else {
        // No links: the smoothness gradient of a run without the term is zero.
        e.Smoothness.NeighbourLinks.clear();
    }
    e.CalcScales(s, fwd.forwardmatrix);

    // 14 - 17: parameters.
    limitWeighting = !sw.limbasedoff;
    if (limitWeighting && jointSeismic())
        e.SetupSlownessBounds();
    // The partner adds as many parameters as the active method has. BlockParamCount is taken after
    // this doubling and before a level is added, so it is also the index of the level: 40
    // parameters become 80, the level gets index 80 and ParamCount ends at 81.
    if (run.JointMode)
        e.ParamCount *= 2;
    run.LevelDataset = 0;
    run.BlockParamCount = e.ParamCount;
    if (run.LevelInverted) {
        arofdoubleM &line = settings();
        // LevelDataset tells ApplyStep which data scale converts the level's step: 1 when gravity
        // is the active method, 2 when it is the partner of a joint field run. An inversion of
        // magnetics without gravity gets no level parameter.
        if (method == kGravity) {
            ++e.ParamCount;
            run.LevelDataset = 1;
        } else if (jointField()) {
            ++e.ParamCount;
            run.LevelDataset = 2;
        }
        // ApplyStep adds its steps to this value, so a missing level needs a real number to start
        // from.
        if (run.LevelDataset != 0 && isMissing(line[kSetGravityLevel]))
            line[kSetGravityLevel] = 0.0;
    }
    if (run.JointMode || run.PictureMode)
        e.BuildBlockNeighbours();
    if (jointSeismic() && s.activeline >= 0 && at(s.activeline) < s.lines.size())
        e.SetupSeismicModeller(s.lines[at(s.activeline)].srtdata);

    // 18 - 25: the first forward calculation, weights, Jacobian and start parameters.
    e.InCalc = true;
    if (!check(e.CalcForward(mesh, true, inner)))
        return false;
    if (run.JointMode) {
        // Keeps the count of the active method's data before the partner's are added behind them;
        // the weights and CalcMisfit follow the same order.
        run.FirstDataCount = e.Data.DataCount;
        if (jointField())
            e.Data.DataCount += dataOf(s, run.PartnerMethod);
        else if (e.Coupling.SeismicModeller)
            e.Data.DataCount += e.Coupling.SeismicModeller->PickCount();
    }
    // A count beyond any run (a value set by hand) must not overflow the gauge's step count.
    e.GaugeSteps = 2 * std::clamp(e.Settings.IterNumb, 0, kMaxIterNumb);
    x.assign(at(e.ParamCount), 0.0);
    run.IterationNo = 0;
    // Has to follow both the final DataCount and the forward calculation, since the weights of
    // seismic picks depend on calculated travel times.
    fillDataWeights();
    e.BuildJacobian(s, fwd.forwardmatrix);
    const auto [low, high] = limitsOf(method);
    e.UniformBlocks(low, high);
    e.CellsToParams();
    e.PrevParams = e.Params;
    // The start model is the first reference. It stays the reference through the iterations when
    // startmodelasapriory is set; otherwise iterate replaces it each time.
    e.Smoothness.Reference = e.Params;
    if (e.PoolSize() > 1)
        e.Data.ThreadSums.assign(at(e.PoolSize()), TSSEVector(e.Data.DataCount));
    // The records of an earlier run are dropped only once everything above has succeeded, so a
    // failed set-up leaves them in place.
    if (ctx.iterations) {
        ctx.iterations->lists[0].clear();
        ctx.iterations->lists[1].clear();
    }
    return true;
}

// Writes one weight per datum in the order in which CalcMisfit walks the data: the rows of the
// active method, then the partner's rows or the seismic receivers. The two walks must stay in
// step, because a weight is found by its running index alone.
void InversionRun::fillDataWeights()
{
    e.Data.DataWeights.SetLength(e.Data.DataCount);
    e.Data.DataWeights.Clear();
    int k = 0;
    const auto put = [&](double w) {
        // The index advances even when a weight no longer fits, so surplus weights are dropped and
        // nothing is written past the end.
        if (k < e.Data.DataCount)
            e.Data.DataWeights.SetValue(k, static_cast<float>(w));
        ++k;
    };
    for (const obs &p : s.linepoints)
        if (hasValue(p, method)) {
            const int comp = componentOf(p, method);
            const bool gradient = comp == kCompGrz || comp == kCompGrx;
            put(weightOf(p, method) * (gradient ? e.Settings.switches.gradientsMultiplier : 1.0));
        }
    if (jointField()) {
        for (const obs &p : s.linepoints)
            if (hasValue(p, e.Run.PartnerMethod))
                put(weightOf(p, e.Run.PartnerMethod));
    } else if (jointSeismic() && e.Coupling.SeismicModeller) {
        // A pick that no ray reaches (its time is missing) is left out of the data: its log
        // residual would swamp every other one. The user learns how many there are.
        int unreached = 0;
        for (const source &src : e.Coupling.SeismicModeller->Asource)
            for (const receiver &rcv : src.receivers) {
                const bool picked =
                    isValid(rcv.observed) && rcv.observed > 0.0 && rcv.point != src.point;
                const bool reached = isValid(rcv.time) && rcv.time > 0.0;
                unreached += picked && !reached ? 1 : 0;
                // A pick left out still gets an entry, with weight 0. Skipping it would shift the
                // weights of all receivers after it.
                put(picked && reached ? e.Settings.wsrt : 0.0);
            }
        if (unreached > 0 && e.showNotice)
            e.showNotice(Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                 "%1 first-arrival picks are reached by no ray and are left out of the inversion."),
                               {std::to_string(unreached)}, 0));
    }
}

// Derives the search range from the squared norms of the scaled Jacobian columns: half the
// smallest positive one and three times the largest, widened to take in DampingFac / 2 and
// DampingFac. With DampingFac 0.1 and norms from 0.002 to 4 the range is 0.001 to 12. If all
// columns are zero it is 0.05 to 0.1. A positive DampingFac keeps both ends positive, which the
// logarithms in iterate need.
void InversionRun::factorBounds(double &low, double &high) const
{
    low = 1e30;
    high = -1e30;
    for (int i = 0; i < e.Run.BlockParamCount && at(i) < e.Data.JacColumns.size(); ++i) {
        const double c = e.Data.ColumnScales.GetValue(i);
        const double q = c * c * static_cast<double>(e.Data.JacColumns[at(i)].Dot(e.Data.JacColumns[at(i)]));
        if (q > 0.0)
            low = std::min(low, q);
        high = std::max(high, q);
    }
    low = std::min(e.Settings.DampingFac / 2.0, std::max(low / 2.0, 1e-7));
    high = std::max(e.Settings.DampingFac, 3.0 * high);
}

// One iteration; false when a stop test ends the run.
bool InversionRun::iterate()
{
    InversionRunState &run = e.Run;
    const InversionOptions &opt = e.Settings.options;
    const bool display = e.Settings.switches.Displayprocess1 && ctx.progressPlot;

    ++run.IterationNo;
    // The first iteration uses the Jacobian that setUp built from the start model.
    if (run.IterationNo > 1)
        e.BuildJacobian(s, fwd.forwardmatrix);
    const std::string iteration = std::to_string(run.IterationNo);
    status("Iteration " + iteration);
    if (stopped())
        return false;
    e.CalcResiduals(s);
    e.CellsToParams();
    if (stopped())
        return false;

    run.PartnerOffset = 0;
    // Each term follows the same pattern: its values at the current parameters, its derivative
    // rows, then the product of the two as a gradient. Joint and picture modes can share the
    // Coupling arrays because setUp clears JointMode whenever picture mode is on.
    if (run.JointMode) {
        run.PartnerOffset = nb;
        e.CouplingValues(e.Params, e.Coupling.CouplingTerm);
        e.CouplingRows(e.Params);
        e.CouplingTransposeProduct(e.Coupling.CouplingTerm, e.Coupling.CouplingGradient);
    }
    if (opt.LayeredTerm) {
        e.LayeredValues(e.Params, e.Layered.LayeredTermValues);
        e.BuildLayeredColumns(e.Params);
        e.LayeredGradient(e.Layered.LayeredTermValues, e.Layered.LayeredTermGradient);
    }
    if (run.PictureMode) {
        e.PictureCouplingValues(e.Params, e.Coupling.CouplingTerm);
        e.BuildPictureColumns(e.Params);
        e.CouplingTransposeProduct(e.Coupling.CouplingTerm, e.Coupling.CouplingGradient);
    }
    e.CalcGradient();
    if (e.Smoothness.Smoothing && !e.Settings.startmodelasapriory)
        e.Smoothness.Reference = e.ReferenceModel();

    double low = 0.0, high = 0.0;
    factorBounds(low, high);
    // Taken before any trial changes the grids. ApplyStep and AdaptLimWeights go back to these
    // copies, so trials do not build on one another.
    startCells = e.Mesh.CellValues;
    startPartner = e.Coupling.PartnerModel;
    status("Smoothing factor optimize Iter " + iteration + " RMS "
           + ValueToStr(previousObjective, 1, true));
    if (stopped())
        return false;

    // Runs after CalcGradient, since it corrects the gradient in place. A term's gradient may be
    // shorter than the parameter list; the parameters beyond its end stay unchanged.
    const auto subtract = [&](const arofdoubleM &gradient, double weight) {
        for (int j = 0; j < e.ParamCount && at(j) < gradient.size(); ++j)
            e.Data.GradientVector.SetValue(
                j, static_cast<float>(e.Data.GradientVector.GetValue(j) - gradient[at(j)] * weight));
    };
    if (run.JointMode || run.PictureMode)
        subtract(e.Coupling.CouplingGradient, opt.CouplingWeight);
    if (opt.LayeredTerm)
        subtract(e.Layered.LayeredTermGradient, opt.LayeredWeight);

    InversionProgressPlot *plot = ctx.progressPlot;
    if (run.IterationNo == 1 && display) {
        for (arofcomplexM &series : plot->series)
            series.clear();
        plot->bottomMin = 1.0;
        plot->bottomMax = e.Settings.IterNumb;
        if (plot->show)
            plot->show();
    }
    // Parameters and line settings are saved together because a trial changes both: the settings
    // hold the level, which ApplyStep would otherwise add to again with each trial.
    run.IterStartParams = e.Params;
    run.SavedLineSettings = settings();

    const int trials = run.IterationNo <= run.FirstIterations ? 10 : 6;
    // The search evaluates its chosen factor last, so on return the engine's cells, settings and
    // calculated values belong to that factor. This is why the factor itself is not needed here.
    const auto [objective, lnFactor] = SearchSmoothingFactor(trials, std::log(high), std::log(low));
    (void)lnFactor;
    if (stopped())
        return false;
    if (display) {
        if (run.IterationNo == 1)
            for (int i = 0; i < InversionProgressPlot::kSeriesCount; ++i)
                plot->inLegend[at(i)] = !plot->series[at(i)].empty();
        if (plot->repaint)
            plot->repaint();
    }
    if (stopped())
        return false;

    // Kept as the model before this step; the engine's Params already hold the parameters of the
    // chosen trial.
    e.PrevParams = run.IterStartParams;
    e.DoAfterCalcStep(progress);
    if (stopped())
        return false;
    e.DoAfterCalcStep(progress);
    previousObjective = objective;
    if (stopped())
        return false;
    // A misfit that is no number says the model went wrong: it is not taken, the run stops.
    if (!std::isfinite(objective)) {
        error = Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                        "The inversion gives a misfit that is not a number; it "
                                        "stops with the model of the previous iteration."));
        return false;
    }

    // Only from here on does the caller's mesh change. Each return above leaves mesh.grids[0] at
    // the last accepted model, although the engine's own cells may already hold a trial.
    acceptModel(objective);
    e.LastMisfit = objective;
    status("Done... Iter " + iteration + " RMS " + ValueToStr(e.LastMisfit, 1, true));
    e.DoRefreshModel();
    mesh.SaveUndo();

    // Written as a negated comparison so that an RMS that is not a number ends the run too.
    if (e.Settings.useRms && !(e.RMS >= e.Settings.minRMS))
        return false;
    // Tested after the iteration has been accepted, so a limit of 0 still runs one iteration, as 1
    // does. With both tests switched off, the run goes on until it is stopped or fails.
    if (e.Settings.UseIterNumb && run.IterationNo >= e.Settings.IterNumb)
        return false;
    return true;
}

// Copies the engine's model to the caller's mesh and, while the mesh is shown, to the iteration
// records. The partner is handed on in its own form: as the second grid for a field, or as
// velocities for seismic data.
void InversionRun::acceptModel(double objective)
{
    if (mesh.grids.empty())
        mesh.grids.emplace_back();
    mesh.grids[0] = e.Mesh.CellValues;
    alliter *records = ctx.meshShown ? ctx.iterations : nullptr;
    if (records)
        records->lists[0].push_back({mesh.grids[0], objective});
    if (jointField()) {
        mesh.secondgrid = e.Coupling.PartnerModel;
        if (records)
            records->lists[1].push_back({e.Coupling.PartnerModel, objective});
    } else if (jointSeismic()) {
        // The conversion works on a copy. The engine's PartnerModel has to stay in parameter
        // units, because the next iteration adds its steps to it.
        ararofdoubleM velocities = e.Coupling.PartnerModel;
        for (arofdoubleM &column : velocities)
            for (double &v : column)
                v = 1.0 / e.FromParam(2, v);
        if (ctx.drawVelocityModel)
            ctx.drawVelocityModel(velocities);
        if (records)
            records->lists[1].push_back({velocities, objective});
        // The grid is moved out here, so drawing and recording, which still read it, have to come
        // before.
        if (ctx.velmodel)
            *ctx.velmodel = std::move(velocities);
        if (ctx.redrawSeismicData)
            ctx.redrawSeismicData();
    }
}

// Reached on each way out of a run that was not refused, whether it finished, stopped, failed or
// ran out of memory. It therefore must not assume that setUp got to its end.
void InversionRun::endRun()
{
    InversionRunState &run = e.Run;
    if (ctx.iterations) {
        ctx.iterations->method = method;
        if (ctx.meshShown)
            ctx.iterations->jointKind = run.JointMode ? run.JointKind : -1;
    }
    if (derivativeRows) {
        // Relies on the derivative rows forming the tail of linepoints: everything from the first
        // one on is erased. If there are none, the range is empty and nothing goes.
        const auto first = std::find_if(s.linepoints.begin(), s.linepoints.end(),
                                        [](const obs &p) { return p.rowkind == kDerivativeRow; });
        s.linepoints.erase(first, s.linepoints.end());
        fwd.matrixdirty = true;
    }
    e.DoAfterCalc();
    e.DoRefreshModel();
    e.InCalc = false;
    status("");

    e.FreeSolverVectors();
    e.Data.FreeRunVectors();
    // Reported after the status text was cleared, so the message remains visible. ApplyStep resets
    // the flag for each trial, so it describes the model applied last and not every trial of the
    // search.
    if (run.OutOfRange) {
        status(kOutOfRange);
        run.OutOfRange = false;
    }
}

// Scores each factor of the grid, picks the lowest score and evaluates that factor once more. The
// repeat is needed because the engine still holds the trial evaluated last, the one with the
// smallest factor.
std::pair<double, double> InversionRun::SearchSmoothingFactor(int trials, double lnHigh,
                                                              double lnLow)
{
    // Index 0 is the low end and trials - 1 the high end, so at least two trials are needed. From
    // 0.001 to 12, ten trials place each factor about 2.8 times above the one before; six trials
    // make that about 6.5.
    const auto lnFactorOf = [&](int i) { return lnLow + (lnHigh - lnLow) * i / (trials - 1); };
    // The trials' step systems depend on no trial's outcome unless the robust weights, the limit
    // weights or the seismic partner's ray coverage follow the model evaluated last: then they
    // are solved one after the other, otherwise all side by side first.
    const bool sideBySide = !e.Settings.options.RobustSmoothing && !limitWeighting && !jointSeismic();
    std::vector<arofdoubleM> steps;
    if (sideBySide)
        steps = SolveTrialSteps(trials, lnFactorOf);
    arofdoubleM score(at(trials), 0.0);
    for (int i = trials - 1; i >= 0; --i)
        score[at(i)] = std::log(
            SmoothingFactorObjective(lnFactorOf(i), sideBySide ? &steps[at(i)] : nullptr));

    // The lowest score; a tie keeps the smaller factor.
    int chosen = 0;
    // The scores are logarithms, so a rejected trial scores about 43.7 and still lies below this
    // start value. If all trials are rejected, index 0 is chosen. A score that is not a number
    // compares false and is passed over.
    double best = kRejected;
    for (int i = 0; i < trials; ++i)
        if (score[at(i)] < best) {
            best = score[at(i)];
            chosen = i;
        }

    const double lnFactor = lnFactorOf(chosen);
    // Drawing is switched on for the repeated evaluation alone, so the plot gets points for the
    // chosen model and none for the trials.
    e.Run.DrawProcess = e.Settings.switches.Displayprocess1;
    // A step solved side by side is the one a solve of its own would give: it is not solved
    // again, but messages are pumped as after that solve.
    const arofdoubleM *solved = nullptr;
    if (sideBySide) {
        solved = &steps[at(chosen)];
        if (!stopped())
            progress.pump();
    }
    const double objective = SmoothingFactorObjective(lnFactor, solved);
    e.Run.DrawProcess = false;
    if (!stopRequested())
        progress.pump();
    return {objective, lnFactor};
}

template<typename LnFactorOf>
std::vector<arofdoubleM> InversionRun::SolveTrialSteps(int trials, const LnFactorOf &lnFactorOf)
{
    std::vector<arofdoubleM> steps(at(trials));
    // The steps returned here are empty. SmoothingFactorObjective tests for a stop before it
    // touches the step it is given.
    if (stopped())
        return steps;
    InversionRunState &run = e.Run;
    // What every trial's solve starts from.
    e.Smoothness.RobustActive = false;
    e.Params = run.IterStartParams;
    e.PrepareSmoothGradient();
    std::vector<double> factors;
    // Sized before the loop and not grown in it, because b keeps pointers to its elements, just as
    // x does to those of steps.
    std::vector<TSSEVector> rhs(at(trials));
    std::vector<const TSSEVector *> b;
    std::vector<arofdoubleM *> x;
    // In the order the trials are evaluated.
    for (int i = trials - 1; i >= 0; --i) {
        factors.push_back(std::exp(lnFactorOf(i)));
        StepRhs(factors.back(), rhs[at(i)]);
        b.push_back(&rhs[at(i)]);
        x.push_back(&steps[at(i)]);
    }
    // The first two arguments match those of the single solve in SolveTrialStep; both routes have
    // to give the same step for a factor.
    e.SolveBiCGStabs(1e-7, 60, factors.data(), b.data(), x.data(), trials, progress);
    return steps;
}

// Each entry is the data gradient times its limit weight, less the smoothness gradient times half
// of DampingFac times the trial factor. With DampingFac 0.1, factor 2, gradient 3, smoothness
// gradient 4 and weight 1 this gives 3 - 0.4 = 2.6. PrepareSmoothGradient must have run for the
// current parameters, and LimWeights must be sized when limit weighting is on.
void InversionRun::StepRhs(double trialFactor, TSSEVector &rhs) const
{
    const InversionRunState &run = e.Run;
    const double smoothing = 0.5 * e.Settings.DampingFac * trialFactor;
    const bool smoothRhs = e.Settings.InversionStyle != 0 && e.Smoothness.Smoothing;
    if (rhs.count() != e.ParamCount)
        rhs.SetLength(e.ParamCount);
    for (int i = 0; i < e.ParamCount; ++i) {
        const double g = e.Data.GradientVector.GetValue(i);
        const double limit = limitWeighting ? run.LimWeights[at(i)] : 1.0;
        const double value = smoothRhs ? limit * g - e.Smoothness.SmoothGradient[at(i)] * smoothing : limit * g;
        rhs.SetValue(i, static_cast<float>(value));
    }
}

double InversionRun::SmoothingFactorObjective(double lnFactor, const arofdoubleM *solved)
{
    InversionRunState &run = e.Run;
    if (stopped())
        return kRejected;
    run.TrialFactor = std::exp(lnFactor);
    if (solved) {
        // Solved side by side: the engine as the solve left it.
        x = *solved;
        e.Params = run.IterStartParams;
    } else {
        SolveTrialStep();
    }

    // Such a step is thrown away before it reaches the mesh, which also saves the forward
    // calculation.
    if (MeanAbs(x) > 1000.0)
        return kRejected;
    const double result = ApplyStep(run.TrialFactor, 1.0);
    e.Smoothness.RobustActive = false;
    return result;
}

void InversionRun::SolveTrialStep()
{
    InversionRunState &run = e.Run;
    // The weights start again at 1 for each trial, so the first pass is an unweighted solve and
    // one trial's weights do not carry over to the next.
    if (limitWeighting)
        run.LimWeights.assign(at(e.ParamCount), 1.0);
    e.Smoothness.RobustActive = false;
    if (e.Settings.options.RobustSmoothing) {
        // Must come before Params is reset in the loop: at this point Params still describe the
        // model evaluated last, and the robust weights are meant to follow it.
        e.CalcRobustWeights(e.Params);
        e.Smoothness.RobustActive = true;
    }
    // At most two solves: one with unit weights and, if a parameter left its limits, one with
    // lowered weights. What still lies outside after the second is clamped by ApplyStep.
    for (int pass = 0; pass < 2; ++pass) {
        e.Params = run.IterStartParams;
        e.PrepareSmoothGradient();
        StepRhs(run.TrialFactor, e.Data.StepRHS);
        x.assign(at(e.ParamCount), 0.0);
        e.SolveBiCGStab(1e-7, 60, x, e.Data.StepRHS, progress);
        if (!limitWeighting)
            break;
        // With limit weights the system is solved for a weighted unknown; multiplying by the
        // weights turns the solution back into a step of the parameters.
        for (int i = 0; i < e.ParamCount; ++i)
            x[at(i)] *= run.LimWeights[at(i)];
        if (!AdaptLimWeights())
            break;
    }
}

// Builds the trial model from the iteration's start, runs the forward calculation on it and
// returns its misfit. The model stays in the engine afterwards, which SearchSmoothingFactor relies
// on for its last evaluation. The argument b scales the whole step; the caller here passes 1.
double InversionRun::ApplyStep(double /*factor*/, double b)
{
    InversionRunState &run = e.Run;
    if (stopped())
        return kRejected;
    e.Mesh.CellValues = startCells;
    run.OutOfRange = false;
    settings() = run.SavedLineSettings;
    if (run.JointMode)
        e.Coupling.PartnerModel = startPartner;

    for (int i = 0; i < nb; ++i) {
        const points &cells = e.Blocks.BlockCells[at(i)];
        const IntPoint first = cells.front();
        // The step is added in parameter units and the result converted back, while the limits are
        // applied in the cell's own units. The first cell stands for the whole block, and the
        // block then gets one common value.
        double v = e.FromParam(
            0, e.ToParam(0, cellOf(e.Mesh.CellValues, first)) + e.Data.StepScales[at(i)] * x[at(i)] * b);
        const auto [low, high] = cellLimits(first);
        v = ClampHigh(high, ClampLow(low, v, run.OutOfRange), run.OutOfRange);
        setBlock(e.Mesh.CellValues, cells, v);
    }
    if (jointField()) {
        const auto [low, high] = limitsOf(run.PartnerMethod);
        for (int k = 0; k < nb; ++k) {
            const int i = nb + k;
            const points &cells = e.Blocks.BlockCells[at(k)];
            double v = e.FromParam(
                1, e.ToParam(1, partnerAt(cells.front())) + b * x[at(i)] * e.Data.StepScales[at(i)]);
            v = ClampHigh(high, ClampLow(low, v, run.OutOfRange), run.OutOfRange);
            setBlock(e.Coupling.PartnerModel, cells, v);
        }
    } else if (jointSeismic()) {
        for (int k = 0; k < nb; ++k) {
            const int i = nb + k;
            const points &cells = e.Blocks.BlockCells[at(k)];
            // The seismic partner grid holds parameters and not velocities, so the step is added
            // directly, with no conversion or clamp.
            setBlock(e.Coupling.PartnerModel, cells,
                     b * x[at(i)] * e.Data.StepScales[at(i)] + partnerAt(cells.front()));
        }
    }
    if (run.LevelInverted && run.BlockParamCount < e.ParamCount) {
        arofdoubleM &line = settings();
        // The level is the one parameter behind the blocks. Its step is in scaled data units, so
        // it is divided by the data scale of the gravity data, which is entry 0 or 1 depending on
        // the active method.
        const double step = x[at(run.BlockParamCount)] * b;
        if (run.LevelDataset == 1 && method == kGravity)
            line[kSetGravityLevel] += step / e.Data.DataScales[0];
        else if (run.LevelDataset == 2 && method == kMagnetics)
            line[kSetGravityLevel] += step / e.Data.DataScales[1];
    }

    if (!check(e.CalcForward(mesh, false, inner)))
        return kRejected;

    // The reference is swapped only for this trial's misfit and put back below, so that later
    // trials and the next solve see the iteration's own reference.
    const arofdoubleM kept = e.Smoothness.Reference;
    // Reads the parameters back from the cells, so the misfit is taken for the clamped model and
    // not for the raw step.
    e.CellsToParams();
    double result = 0.0;
    if (e.Settings.InversionStyle != 0 && e.Smoothness.Smoothing) {
        if (!e.Settings.startmodelasapriory)
            e.Smoothness.Reference = e.ReferenceModel();
        // Takes precedence over both choices above: the trial is then compared with the model at
        // the start of the iteration.
        if (e.Settings.switches.Previous1)
            e.Smoothness.Reference = run.IterStartParams;
        result = e.CalcMisfit(true);
    } else {
        result = e.CalcMisfit(false);
    }
    e.Smoothness.Reference = kept;
    return result;
}

// Checks where the unclamped step would take each parameter and lowers the weight of those that
// leave their limits. It returns true when at least one weight was lowered, which tells
// SolveTrialStep to solve again.
bool InversionRun::AdaptLimWeights()
{
    InversionRunState &run = e.Run;
    if (stopped())
        return false;
    // The grids still hold the previous trial's model, while the step just solved counts from the
    // iteration's start.
    e.Mesh.CellValues = startCells;
    e.Coupling.PartnerModel = startPartner;

    bool outside = false;
    // Lowers the weight of parameter i by how far its step overshoots the limit it leaves
    // (everything in parameter units): d to the limit, e to the unclipped value.
    const auto lower = [&](int i, double d, double ev) {
        // The factor is (2 * d / ev + 1) / 3. A step of 2 where the limit is 0.5 away gives (0.5 +
        // 1) / 3 = 0.5. A start already at the limit gives 1/3, so one call takes at most two
        // thirds off a weight. The floor of 1e-7 avoids a division by zero.
        run.LimWeights[at(i)] = (2.0 * d / std::max(ev, 1e-7) + 1.0) * run.LimWeights[at(i)] / 3.0;
        outside = true;
    };
    const auto adapt = [&](int i, int dataset, double v, double low, double high) {
        const double start = run.IterStartParams[at(i)];
        const double ev = std::fabs(e.ToParam(dataset, v) - start);
        if (v < low)
            lower(i, std::fabs(e.ToParam(dataset, low) - start), ev);
        else if (v > high)
            lower(i, std::fabs(e.ToParam(dataset, high) - start), ev);
    };
    for (int i = 0; i < nb; ++i) {
        const IntPoint first = e.Blocks.BlockCells[at(i)].front();
        // The same update as in ApplyStep for a full step, but without the clamp, since the size
        // of the overshoot is what counts here.
        const double v = e.FromParam(
            0, e.ToParam(0, cellOf(e.Mesh.CellValues, first)) + e.Data.StepScales[at(i)] * x[at(i)]);
        const auto [low, high] = cellLimits(first);
        adapt(i, 0, v, low, high);
    }
    if (jointField()) {
        const auto [low, high] = limitsOf(run.PartnerMethod);
        for (int k = 0; k < nb; ++k) {
            const int i = nb + k;
            const IntPoint first = e.Blocks.BlockCells[at(k)].front();
            const double v =
                e.FromParam(1, e.ToParam(1, partnerAt(first)) + x[at(i)] * e.Data.StepScales[at(i)]);
            adapt(i, 1, v, low, high);
        }
    } else if (jointSeismic()) {
        // Velocities against the partner range, measured in ln(slowness). An unset end of the
        // range is no limit: taken as a velocity of 123456789 it would make every velocity "too
        // low" and raise the weight by the distance to that number, blowing the step up.
        const double vmin = e.Settings.options.PartnerRange.re;
        const double vmax = e.Settings.options.PartnerRange.im;
        for (int k = 0; k < nb; ++k) {
            const int i = nb + k;
            const IntPoint first = e.Blocks.BlockCells[at(k)].front();
            const double v = 1.0
                / BoundedFromParam(e.Coupling.SlownessBounds,
                                   x[at(i)] * e.Data.StepScales[at(i)] + partnerAt(first));
            const double start = run.IterStartParams[at(i)];
            const double ev = std::fabs(std::log(1.0 / v) - start);
            if (isValid(vmin) && v < vmin)
                lower(i, std::fabs(std::log(1.0 / vmin) - start), ev);
            else if (isValid(vmax) && v > vmax)
                lower(i, std::fabs(std::log(1.0 / vmax) - start), ev);
        }
    }
    return outside;
}

Expected<void> InversionRun::run()
{
    if (auto refused = refusal(); !refused)
        return refused;
    try {
        if (setUp())
            while (iterate()) { }
    } catch (const std::bad_alloc &) {
        // The run's arrays grow with the line's stations and cells: the line is too large. The
        // run ends as a stop ends it, with the last accepted model; its arrays go first, so the
        // ending has memory to work with.
        e.FreeSolverVectors();
        e.Data.FreeRunVectors();
        int stations = 0;
        // Derivative rows are copies of stations and would inflate the number reported to the
        // user.
        for (const obs &p : s.linepoints)
            stations += hasValue(p, method) && p.rowkind != kDerivativeRow ? 1 : 0;
        // A list of n nodes bounds n - 1 cells, and fewer than two nodes bound none. The count is
        // 64 bits wide so that the product of columns and rows does not overflow an int.
        const auto cellsAlong = [](const arofdoubleM &nodes) {
            return nodes.size() >= 2 ? static_cast<std::int64_t>(nodes.size()) - 1 : 0;
        };
        error = LineTooLargeError(stations, cellsAlong(mesh.xnodes) * cellsAlong(mesh.znodes));
    }
    // Comes before the error is returned, so a failed run also removes its derivative rows, clears
    // InCalc and releases its vectors.
    endRun();
    if (error)
        return Unexpected(*error);
    return {};
}

} // namespace

Expected<void> ResForwardInvers::RunInversion(const InversionSettings &settings, MeshModel &mesh,
                                              Progress &progress)
{
    if (!Context.data || !Context.forward)
        return fail(kNoContext);
    // A mesh without cells is no error: the call succeeds and leaves the engine's settings and
    // model as they were.
    if (mesh.grids.empty() || mesh.grids[0].empty())
        return {};

    // The hand-over: the settings and the model the run starts from.
    Settings = settings;
    // The hand-over has to be complete before run.run(), because refusal already reads the
    // engine's settings and cells and setUp reads the partner grid and the grouping.
    Mesh.Take(mesh);
    Coupling.PartnerModel = mesh.secondgrid;
    Blocks.CellsGrouping = settings.cellgroups;
    Blocks.GroupingGiven = settings.cellgrouping;

    InversionRun run(*this, mesh, progress);
    return run.run();
}

// Returns the objective that the factor search compares: a data term, plus the weighted mean
// squares of the coupling and layered terms, plus the smoothness norm when asked for. It reads the
// calculated values and Params as they stand, so the forward calculation and CellsToParams must
// come first.
double ResForwardInvers::CalcMisfit(bool regularised)
{
    static const survey none;
    const survey &s = Context.data ? *Context.data : none;
    InversionProgressPlot *plot = Run.DrawProcess ? Context.progressPlot : nullptr;
    const auto draw = [&](int series, double value) {
        if (plot)
            plot->series[at(series)].push_back({static_cast<double>(Run.IterationNo), value});
    };
    const auto weight = [&](int k) {
        return k < Data.DataWeights.count() ? static_cast<double>(Data.DataWeights.GetValue(k)) : 1.0;
    };

    // Runs on through the partner's data without a reset, since it is also the index into
    // DataWeights.
    int row = 0;
    double S = 0.0;
    for (const obs &p : s.linepoints)
        if (hasValue(p, s.method)) {
            const double r = (DataScale(0, observedValue(p, s.method))
                              - DataScale(0, calculatedValue(p, s.method)))
                * weight(row);
            S += r * r;
            ++row;
        }
    draw(0, S / (row - 1));

    if (Run.JointMode && (Run.JointKind == 0 || (Run.JointKind == 1 && Coupling.SeismicModeller))) {
        double T = 0.0;
        int k = 0;
        if (Run.JointKind == 0) {
            const int partner = Run.PartnerMethod;
            for (const obs &p : s.linepoints)
                if (hasValue(p, partner)) {
                    const double r = (DataScale(1, observedValue(p, partner))
                                      - DataScale(1, calculatedValue(p, partner)))
                        * weight(row);
                    T += r * r;
                    ++row;
                    ++k;
                }
        } else {
            for (const source &src : Coupling.SeismicModeller->Asource)
                for (const receiver &rcv : src.receivers) {
                    const double w = weight(row);
                    // A weight of 0 marks a receiver without a usable pick or time, whose
                    // logarithm must not be taken. It still advances both counters, so it keeps
                    // its place among the weights.
                    if (w != 0.0) {
                        const double d = rcv.reference;
                        // The reference d cancels in the difference, leaving the logarithm of
                        // observed over calculated time: 12 against 10 gives ln 1.2, about 0.18.
                        const double r = (std::log(rcv.observed / d) - std::log(rcv.time / d)) * w;
                        T += r * r;
                    }
                    ++row;
                    ++k;
                }
        }
        draw(2, T / k);
        S += T;
    }
    const double m = row - 1;
    // Equal to S / sqrt(m * ParamCount). With 101 rows, 25 parameters and S = 50, m is 100 and the
    // result is 2 * 50 / 100 = 1.
    double result = std::sqrt(m / ParamCount) * S / m;

    const double blocks = static_cast<double>(Blocks.BlockCells.size());
    arofdoubleM values;
    if (Run.JointMode || Run.PictureMode) {
        if (Run.JointMode)
            CouplingValues(Params, values);
        else
            PictureCouplingValues(Params, values);
        const double sum = sumOfSquares(values);
        if (!values.empty())
            result += sum * Settings.options.CouplingWeight / static_cast<double>(values.size());
        draw(4, sum / blocks);
    }
    if (Settings.options.LayeredTerm) {
        LayeredValues(Params, values);
        const double sum = sumOfSquares(values);
        // No used rows give no values and no term.
        if (!values.empty())
            result += sum * Settings.options.LayeredWeight / static_cast<double>(values.size());
        draw(5, sum / blocks);
    }
    if (regularised) {
        const SmoothnessValue norm = SmoothnessNorm(Params);
        // Uses half of DampingFac, as StepRhs does, but leaves the trial factor out. All trials
        // are thus measured with the same objective and their scores can be compared.
        result += (norm.M + norm.P) / ParamCount * 0.5 * Settings.DampingFac;
        draw(1, norm.M / blocks);
        // Points are added only for a term in use. A series still empty after the first iteration
        // is left out of the legend by iterate.
        if (norm.P != 0.0)
            draw(3, norm.P / blocks);
    }
    return result;
}

} // namespace kestrane
