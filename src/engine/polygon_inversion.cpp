/*
 * Fits node positions and properties of a polygon model to a line's gravity and magnetic data by
 * repeated damped least-squares steps. run calls prepare once, then buildJacobian, buildSystem,
 * factorRange, beginIteration and searchFactor in each iteration, in that order, since later steps
 * use what earlier ones left in the members. The work is done on m_polys and m_nodes, and m_model
 * receives them only after a finished search. Each trial restarts from the model saved by
 * beginIteration; the last one leaves the accepted model and its response m_c for the next
 * iteration.
 */
#include "engine/polygon_inversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "engine/misfit.h"
#include "forward_common.h"
#include "numerics/dense_solvers.h"
#include "survey/polygon/polygon_geometry.h"
#include "survey/polygon/polygon_topology.h"
#include "numerics/spline.h"
#include "numerics/statistics.h"
#include "numerics/worker_pool.h"

namespace kestrane {

namespace {

// Properties enter the parameter vector divided by this.
constexpr double kPropertyScale = 20.0;
// Half the finite-difference step of node coordinates, m.
constexpr double kNodeStep = 0.01;
// Trials of the factor search and points of its spline.
constexpr int kFactorTrials = 10;
constexpr int kFactorSamples = 26;
// Solves per trial. Each one after the first repeats the step with the scales in D that checkStep
// has lowered.
constexpr int kSolveAttempts = 3;

// The index of such a parameter is a running polygon number; for the other kinds it is a node
// number.
bool isProperty(const PolygonParameter &p)
{
    return p.kind == PolygonParameter::Density || p.kind == PolygonParameter::Susceptibility;
}

// Twice the signed area of a ring in (x, depth); its sign is the ring's orientation.
int areaSign(const arofintM &list, const Tnodes &nodes)
{
    // The ring (0,0), (1,0), (1,1) sums to 0 + 1 + 0 = 1 and gives 1; the reverse order gives -1.
    // An empty ring or one without area gives 0, which nodeValid takes as no orientation to keep.
    double a = 0.0;
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        const tnode &p = nodes[static_cast<std::size_t>(list[i])];
        const tnode &q = nodes[static_cast<std::size_t>(list[(i + 1) % n])];
        a += p.x * q.z - q.x * p.z;
    }
    return a > 0 ? 1 : a < 0 ? -1 : 0;
}

Expected<double> readSlot(const Polygon &p, int k)
{
    return PropToDouble(p.props[static_cast<std::size_t>(k)]);
}

// Keeps the list free of duplicates, since an edge shared by two polygons is met more than once.
void append(arofintM &list, int v)
{
    if (std::find(list.begin(), list.end(), v) == list.end())
        list.push_back(v);
}

// The whole value as the slot keeps it: an integer when it fits.
PolyProp wholeProp(double v)
{
    // The bound keeps the rounded value within a 32-bit integer. Larger values stay floating
    // point, and so does a NaN, for which the comparison is false.
    if (std::fabs(v) < 2.0e9)
        return roundToInt(v);
    return v;
}

// Clears the run flags however the run ends.
class RunFlags
{
public:
    // Old stop requests are cleared first, so that one made before the run does not end it at
    // once.
    explicit RunFlags(PolygonInversionFlags &f) : m_f(f)
    {
        m_f.InCalc = true;
        m_f.stop.clear(StopSource::RunButton);
        m_f.stop.clear(StopSource::Escape);
    }
    // Runs on every return from run, errors included. A request by Escape is left standing here.
    ~RunFlags()
    {
        m_f.InCalc = false;
        m_f.stop.clear(StopSource::RunButton);
    }
    RunFlags(const RunFlags &) = delete;
    RunFlags &operator=(const RunFlags &) = delete;

private:
    PolygonInversionFlags &m_f;
};

} // namespace

// ---- the step of the scaled system ----------------------------------------------------------

Expected<arofdoubleM> SolvePolygonStep(const PolygonSystem &sys, double lambda,
                                       const arofdoubleM &D, const arofdoubleM &shift,
                                       LdlSolver &solver, int svdLimit)
{
    const int n = sys.size();
    const auto un = static_cast<std::size_t>(n);
    if (sys.N.size() != un || sys.s.size() != un || sys.t.size() != un || D.size() != un
        || (!shift.empty() && shift.size() != un))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The inversion system and its scales differ in size."));
    // In the scaled system s and D go with the equations, t and D with the unknowns. The shift is
    // subtracted as it is, without scales.
    arofdoubleM b(un);
    for (std::size_t i = 0; i < un; ++i)
        b[i] = sys.g[i] * sys.s[i] * D[i] - (shift.empty() ? 0.0 : shift[i]);

    arofdoubleM y;
    // The scaled matrix is not symmetric in general, because s belongs to the row and t to the
    // column. The SVD takes it as it is, while the other branch has to make it symmetric first;
    // both solve the same system.
    if (n <= svdLimit) {
        ararofdoubleM A(un, arofdoubleM(un));
        for (std::size_t i = 0; i < un; ++i) {
            for (std::size_t j = 0; j < un; ++j)
                A[i][j] = sys.N[i][j] * sys.s[i] * sys.t[j] * D[i] * D[j];
            A[i][i] += lambda;
        }
        y = SolveSVD(A, b);
    } else {
        // With P = diag(sqrt(s / t)) and R = diag(sqrt(s t) D) the scaled matrix is
        // P (R N R + lambda I) P^-1: the bracket is symmetric, and its solution for P^-1 b,
        // multiplied by P, is the solution of the scaled system.
        arofdoubleM r(un), p(un), h(un);
        // The roots and the division by p need s and t above 0. buildSystem ensures this by using
        // 1 where a diagonal element is nearly 0.
        for (std::size_t i = 0; i < un; ++i) {
            r[i] = std::sqrt(sys.s[i] * sys.t[i]) * D[i];
            p[i] = std::sqrt(sys.s[i] / sys.t[i]);
            h[i] = b[i] / p[i];
        }
        ararofdoubleM M(un, arofdoubleM(un, 0.0));
        // Only the upper triangle is filled and the lower one stays 0, so the solver must work
        // from the upper one alone.
        for (std::size_t i = 0; i < un; ++i) {
            for (std::size_t j = i; j < un; ++j)
                M[i][j] = sys.N[i][j] * r[i] * r[j];
            M[i][i] += lambda;
        }
        auto z = solver.LDLSolve(M, h);
        if (!z)
            return Unexpected(z.error());
        y.resize(un);
        // As the SVD path: an unknown whose right-hand side is exactly 0 is 0.
        for (std::size_t i = 0; i < un; ++i)
            y[i] = b[i] == 0.0 ? 0.0 : p[i] * (*z)[i];
    }
    // Turns the scaled unknowns into parameter steps, so D acts on the step twice. For one unknown
    // with N, s, t and lambda all 1 and g = 2, D = 1 gives 2 / 2 = 1, while D = 0.5 gives 0.5 /
    // 1.25 = 0.4 = 0.4 × 1 before D and 0.8 × 0.5 in full.
    for (std::size_t i = 0; i < un; ++i)
        y[i] *= D[i] * sys.t[i];
    return y;
}

// ---- the run ----------------------------------------------------------------------------------

PolygonInversion::PolygonInversion(survey &s, PolygonModelRef model,
                                   const PolygonInversionSettings &settings,
                                   PolygonInversionContext &context)
    : m_s(s), m_model(model), m_settings(settings), m_ctx(context)
{
}

// Shows the working copies, not m_model, so that shifted nodes and trial properties reach the
// forward calculation.
PolygonModelView PolygonInversion::view() const
{
    return {m_polys, m_nodes, m_model.box, m_model.modelTop};
}

// The result goes to gravcalc and magcalc of the line points and replaces what was there. With a
// filter these hold only a part of the field, so response() has to be read before the next call.
Expected<void> PolygonInversion::forward(int nodeFilter, int polygonFilter)
{
    ararofdoubleM unused;
    return CalcForwardPolygons(m_s, view(), unused, {nodeFilter, polygonFilter, false, kGravity},
                               m_ctx.pool, m_ctx.progress, m_ctx.field);
}

// Takes the values in the order of m_data, so element k belongs to m_d[k] and m_w[k].
arofdoubleM PolygonInversion::response() const
{
    arofdoubleM r(m_data.size());
    for (std::size_t k = 0; k < m_data.size(); ++k) {
        const obs &p = m_s.linepoints[static_cast<std::size_t>(m_data[k].point)];
        r[k] = m_data[k].method == kMagnetics ? p.magcalc : p.gravcalc;
    }
    return r;
}

void PolygonInversion::status(const char *text) const
{
    m_ctx.progress.stage(text);
}

// Escape ends the run inside an iteration and drops the unfinished step. The run button is asked
// for only after a step has been accepted.
bool PolygonInversion::escaped() const
{
    return m_ctx.progress.stopRequested(StopSource::Escape);
}

// Needed because the node differences of the Jacobian and every trial overwrite the calculated
// values in the points.
void PolygonInversion::keepCalculated()
{
    m_acceptedCalc.resize(m_s.linepoints.size());
    for (std::size_t i = 0; i < m_s.linepoints.size(); ++i)
        m_acceptedCalc[i] = {m_s.linepoints[i].gravcalc, m_s.linepoints[i].magcalc};
}

// If nothing has been kept yet the sizes differ, and the points stay as they are.
void PolygonInversion::restoreCalculated()
{
    if (m_acceptedCalc.size() != m_s.linepoints.size())
        return;
    for (std::size_t i = 0; i < m_s.linepoints.size(); ++i) {
        m_s.linepoints[i].gravcalc = m_acceptedCalc[i][0];
        m_s.linepoints[i].magcalc = m_acceptedCalc[i][1];
    }
}

// Does at least one iteration, even if IterNumb is 0 or negative. An error or Escape keeps the
// iterations already accepted, in the model as well as in the calculated values.
Expected<PolygonInversionResult> PolygonInversion::run()
{
    RunFlags flags(m_ctx.flags);
    const PolygonInversionFeedback &fb = m_ctx.feedback;
    Progress &progress = m_ctx.progress;
    progress.fraction(0.0);
    PolygonInversionResult result;
    // Every early end leaves the line's calculated values to the caller's model.
    const auto end = [&](PolygonInversionEnd how) {
        restoreCalculated();
        result.end = how;
        return result;
    };
    const auto failed = [&](const Error &e) -> Expected<PolygonInversionResult> {
        restoreCalculated();
        return Unexpected(e);
    };

    if (auto ok = prepare(); !ok)
        return failed(ok.error());
    const int iterations = std::max(1, m_settings.IterNumb);
    for (;;) {
        status(kPolygonStageJacobian);
        if (auto ok = buildJacobian(); !ok)
            return failed(ok.error());
        if (escaped())
            return end(PolygonInversionEnd::Escaped);

        status(kPolygonStageSystem);
        // The points may now hold partial fields from the Jacobian. The residuals are therefore
        // taken from m_c, which still belongs to the current model.
        if (!buildSystem())
            return end(PolygonInversionEnd::NothingToInvert);
        const auto range = factorRange();
        if (!range)
            return failed(range.error());

        beginIteration();
        status(kPolygonStageFactor);
        const auto searched = searchFactor(range->first, range->second);
        if (!searched)
            return failed(searched.error());
        // The start of this iteration becomes the earlier model of the next one. This has to wait
        // for the end of the search, because trial uses the difference between the two vectors.
        m_mprev = m_mk;

        status(kPolygonStageUpdate);
        // Tested before anything is handed over: after a search that was broken off, m_polys and
        // m_nodes may hold any of the trials.
        if (!*searched || escaped())
            return end(PolygonInversionEnd::Escaped);

        // Model and kept values are replaced together, so that a later early end restores values
        // that fit the model.
        m_model.polygons = m_polys;
        m_model.nodes = m_nodes;
        keepCalculated();
        ++result.iterations;
        if (fb.modelUpdated)
            fb.modelUpdated(result.iterations);
        progress.pump();
        progress.fraction(static_cast<double>(result.iterations) / iterations);
        if (fb.showMisfit)
            fb.showMisfit(RMSText(m_s));

        const bool done = result.iterations >= iterations;
        // If the run button is pressed during the last iteration, the end still counts as Done.
        if (done || progress.stopRequested(StopSource::RunButton)) {
            status(kPolygonStageDone);
            progress.fraction(0.0);
            result.end = done ? PolygonInversionEnd::Done : PolygonInversionEnd::Stopped;
            return result;
        }
    }
}

// ---- start ------------------------------------------------------------------------------------

Expected<void> PolygonInversion::prepare()
{
    m_polys = m_model.polygons;
    m_nodes = m_model.nodes;
    const int nodeCount = static_cast<int>(m_nodes.size());
    // Includes the frame polygon, which checkNodes passes over, because the lists built below
    // index m_links with its nodes too.
    for (const SPolygon &group : m_polys)
        for (const Polygon &poly : group)
            for (const int k : poly.nodes)
                if (k < 0 || k >= nodeCount)
                    return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                      "A polygon of the model refers to node %1, "
                                                      "which does not exist."),
                                    {std::to_string(k)});

    // Data: the shown gravity, then the shown magnetics; one weight per method from the robust
    // spread of its values.
    m_data.clear();
    m_d.clear();
    m_w.clear();
    bool lineHas[2] = {false, false};
    // Taking one method after the other puts the data of each into one unbroken stretch, which
    // buildJacobian needs when it copies the sensitivity rows.
    for (const int method : {kGravity, kMagnetics}) {
        arofdoubleM values;
        for (const obs &p : m_s.linepoints)
            if (hasValue(p, method))
                values.push_back(method == kMagnetics ? p.mag : p.grav);
        lineHas[method] = !values.empty();
        const bool shown =
            method == kMagnetics ? m_settings.magneticsShown : m_settings.gravityShown;
        if (!shown || values.empty())
            continue;
        const double centre = RobustMean(values);
        arofdoubleM spread(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            spread[i] = std::fabs(values[i] - centre);
        const double sp = RobustMean(spread);
        // The inverse spread brings both methods to a comparable size: a spread of 50 gives the
        // weight 0.02. Values without spread get 1, which avoids a division by zero.
        const double weight = sp == 0.0 ? 1.0 : 1.0 / sp;
        for (std::size_t i = 0; i < m_s.linepoints.size(); ++i)
            if (hasValue(m_s.linepoints[i], method)) {
                m_data.push_back({static_cast<int>(i), method});
                m_d.push_back(method == kMagnetics ? m_s.linepoints[i].mag
                                                   : m_s.linepoints[i].grav);
                m_w.push_back(weight);
            }
    }

    // Polygons by running number, and the lists of every node.
    m_polygonAt.clear();
    m_areaSign.clear();
    m_links.assign(m_nodes.size(), {});
    for (std::size_t g = 0; g < m_polys.size(); ++g)
        for (std::size_t s = 0; s < m_polys[g].size(); ++s) {
            const arofintM &list = m_polys[g][s].nodes;
            const bool frame = isFramePolygon(static_cast<int>(g), static_cast<int>(s));
            if (!frame) {
                // Same order as forEachPolygon in the field calculation, and the frame is skipped
                // there too. A position in this list can therefore serve as polygon filter and as
                // matrix row.
                m_polygonAt.push_back({static_cast<int>(g), static_cast<int>(s)});
                // The orientation at the start of the run; nodeValid refuses moves that reverse
                // it.
                m_areaSign.push_back(areaSign(list, m_nodes));
            }
            const std::size_t n = list.size();
            for (std::size_t k = 0; k < n; ++k) {
                const int a = list[k], b = list[(k + 1) % n];
                // The link is entered at both ends. A node repeated in a row is passed over, as it
                // would become its own neighbour.
                if (a != b) {
                    append(m_links[a].neighbours, b);
                    append(m_links[b].neighbours, a);
                }
                NodeLinks &l = m_links[a];
                const IntPoint pair {static_cast<int>(g), static_cast<int>(s)};
                // A node that occurs twice in a ring gets the polygon only once. pairs includes
                // the frame while polygons does not, because no area sign is kept for the frame.
                if (std::find(l.pairs.begin(), l.pairs.end(), pair) == l.pairs.end()) {
                    l.pairs.push_back(pair);
                    if (!frame)
                        l.polygons.push_back(static_cast<int>(m_polygonAt.size()) - 1);
                }
            }
        }

    const bool nodesInverted = m_settings.zNodes || m_settings.xNodes;
    // Only nodeValid uses the outline and the groups, and it is called for moving nodes only.
    if (nodesInverted) {
        m_outline = BuildFrameOutline(m_polys, m_nodes);
        for (int k = 0; k < nodeCount; ++k) {
            int group = -1;
            if (FindGroupOfNode(k, m_polys, m_nodes, group))
                m_links[k].group = group;
        }
    }

    // Puts the field of the starting model into the points, from where m_c is read at the end.
    if (auto ok = forward(-1, -1); !ok)
        return ok;

    // Numbering: z, then x of the free nodes (the four corners never), then the properties.
    m_params.clear();
    m_moving.clear();
    // -1 marks a coordinate that is not inverted. Saved and restored copies of the nodes carry
    // these indices along.
    for (tnode &n : m_nodes)
        n.zindex = n.xindex = -1;
    // A node on the left or right side may slide only in z and one on the bottom only in x, so
    // neither leaves its side of the frame. Nodes of the remaining frame classes stay where they
    // are.
    const auto freeFor = [&](int k, bool z) {
        const tnode &n = m_nodes[k];
        if (k < 4 || n.fixed)
            return false;
        const int c = n.frameclass;
        return z ? (c == kFrameFree || c == kFrameLeft || c == kFrameRight)
                 : (c == kFrameFree || c == kFrameBottom);
    };
    if (m_settings.zNodes)
        for (int k = 0; k < nodeCount; ++k)
            if (freeFor(k, true)) {
                m_nodes[k].zindex = static_cast<int>(m_params.size());
                m_params.push_back({PolygonParameter::NodeZ, k});
            }
    if (m_settings.xNodes)
        for (int k = 0; k < nodeCount; ++k)
            if (freeFor(k, false)) {
                m_nodes[k].xindex = static_cast<int>(m_params.size());
                m_params.push_back({PolygonParameter::NodeX, k});
            }
    // A node with both coordinates free is listed once, so moveNodes changes both before it checks
    // the new position.
    for (int k = 0; k < nodeCount; ++k)
        if (m_nodes[k].zindex >= 0 || m_nodes[k].xindex >= 0)
            m_moving.push_back(k);
    m_densityBlock = m_settings.parameters && lineHas[kGravity] && m_settings.gravityShown;
    m_susceptibilityBlock =
        m_settings.parameters && lineHas[kMagnetics] && m_settings.magneticsShown;
    const int polygons = static_cast<int>(m_polygonAt.size());
    if (m_densityBlock)
        for (int p = 0; p < polygons; ++p)
            m_params.push_back({PolygonParameter::Density, p});
    if (m_susceptibilityBlock)
        for (int p = 0; p < polygons; ++p)
            m_params.push_back({PolygonParameter::Susceptibility, p});
    if (auto ok = readLimits(); !ok)
        return ok;

    m_c = response();
    keepCalculated();
    m_firstIteration = true;
    return {};
}

// Combines the range of the settings with the polygon's own limits, and the narrower bound wins: 0
// to 100 with slots of 20 and 300 gives 20 to 100. A slot whose size is kUnsetLimitSlot sets no
// limit.
Expected<void> PolygonInversion::readLimits()
{
    const int polygons = static_cast<int>(m_polygonAt.size());
    m_densityLimits.assign(static_cast<std::size_t>(polygons), {});
    m_susceptibilityLimits.assign(static_cast<std::size_t>(polygons), {});
    for (int p = 0; p < polygons; ++p) {
        const IntPoint at = m_polygonAt[static_cast<std::size_t>(p)];
        const Polygon &poly = m_polys[at.x][at.y];
        for (const bool density : {true, false}) {
            if (density ? !m_densityBlock : !m_susceptibilityBlock)
                continue;
            const int slot = density ? kSlotDensity : kSlotSusceptibility;
            // Read here only to find out whether the property is a number, because propertyValue
            // has no way to report an error later.
            if (auto v = readSlot(poly, slot); !v)
                return Unexpected(v.error());
            Limits lim;
            lim.low = density ? m_settings.minres0 : m_settings.minres1;
            lim.high = density ? m_settings.maxres0 : m_settings.maxres1;
            const auto lowSlot = readSlot(poly, density ? kSlotDensityLow : kSlotSusceptibilityLow);
            const auto highSlot =
                readSlot(poly, density ? kSlotDensityHigh : kSlotSusceptibilityHigh);
            if (!lowSlot)
                return Unexpected(lowSlot.error());
            if (!highSlot)
                return Unexpected(highSlot.error());
            lim.lowSet = std::fabs(*lowSlot) != kUnsetLimitSlot;
            lim.highSet = std::fabs(*highSlot) != kUnsetLimitSlot;
            if (lim.lowSet)
                lim.low = std::max(lim.low, *lowSlot);
            if (lim.highSet)
                lim.high = std::min(lim.high, *highSlot);
            // A susceptibility with a limit of its own is kept as a whole number by applyStep, and
            // its limits are rounded in the same way; 2.5 becomes 2.
            if (!density && (lim.lowSet || lim.highSet)) {
                lim.whole = true;
                lim.lowWhole = lim.lowSet ? roundHalfEven(*lowSlot) : 0.0;
                lim.highWhole = lim.highSet ? roundHalfEven(*highSlot) : 0.0;
            }
            (density ? m_densityLimits : m_susceptibilityLimits)[static_cast<std::size_t>(p)] = lim;
        }
    }
    return {};
}

// ---- Jacobian and system ----------------------------------------------------------------------

Expected<void> PolygonInversion::buildJacobian()
{
    const std::size_t nd = m_d.size();
    // One row per parameter and one column per datum, so that buildSystem can form its sums as dot
    // products of rows. The zeros matter because the node part adds to them.
    m_J.assign(m_params.size(), arofdoubleM(nd, 0.0));

    // Node coordinates: central differences of the partial field of each polygon at each of its
    // nodes; a node of several polygons collects the share of each.
    if (!m_moving.empty()) {
        // Moves one coordinate to either side and adds the slope to its row: responses of 3.00 and
        // 3.04 give 0.04 / 0.02 = 2 per metre. The coordinate is put back on every way out, also
        // after an error. Constant offsets in the calculated values cancel in the difference.
        const auto difference = [&](int p, int node, double tnode::*coord,
                                    int row) -> Expected<void> {
            double &v = m_nodes[static_cast<std::size_t>(node)].*coord;
            const double v0 = v;
            v = v0 - kNodeStep;
            if (auto ok = forward(node, p); !ok) {
                v = v0;
                return ok;
            }
            const arofdoubleM r1 = response();
            v = v0 + kNodeStep;
            auto ok = forward(node, p);
            v = v0;
            if (!ok)
                return ok;
            const arofdoubleM r2 = response();
            arofdoubleM &J = m_J[static_cast<std::size_t>(row)];
            for (std::size_t k = 0; k < nd; ++k)
                J[k] += (r2[k] - r1[k]) / (2.0 * kNodeStep);
            return {};
        };
        for (int p = 0; p < static_cast<int>(m_polygonAt.size()); ++p) {
            const IntPoint at = m_polygonAt[static_cast<std::size_t>(p)];
            const arofintM list = m_polys[at.x][at.y].nodes;
            for (const int u : list) {
                const tnode &n = m_nodes[static_cast<std::size_t>(u)];
                if (n.zindex >= 0)
                    if (auto ok = difference(p, u, &tnode::z, n.zindex); !ok)
                        return ok;
                if (n.xindex >= 0)
                    if (auto ok = difference(p, u, &tnode::x, n.xindex); !ok)
                        return ok;
            }
        }
    }

    // Properties: the sensitivity rows of the field, per unit of the parameter.
    for (const bool density : {true, false}) {
        if (density ? !m_densityBlock : !m_susceptibilityBlock)
            continue;
        const int method = density ? kGravity : kMagnetics;
        ararofdoubleM M;
        if (auto ok =
                CalcForwardPolygons(m_s, view(), M, {-1, -1, true, method}, m_ctx.pool,
                                    m_ctx.progress, m_ctx.field);
            !ok)
            return ok;
        // The matrix has a column for each point with a value for this method, in line order, and
        // first is where the data of that method begin. After 40 gravity data, magnetic column 0
        // belongs to datum 40.
        std::size_t first = 0;
        while (first < nd && m_data[first].method != method)
            ++first;
        for (std::size_t i = 0; i < m_params.size(); ++i) {
            const PolygonParameter &par = m_params[i];
            if (par.kind
                != (density ? PolygonParameter::Density : PolygonParameter::Susceptibility))
                continue;
            const arofdoubleM &row = M[static_cast<std::size_t>(par.index)];
            // Matches the division of the step in applyStep. A sensitivity of 2 becomes 0.1 here;
            // a step of 20 then changes the property by 1 and the response by 20 × 0.1 = 2.
            for (std::size_t j = 0; j < row.size() && first + j < nd; ++j)
                m_J[i][first + j] = row[j] / kPropertyScale;
        }
    }
    return {};
}

// Returns false if no parameter is free, which run reports as NothingToInvert.
bool PolygonInversion::buildSystem()
{
    const std::size_t n = m_params.size(), nd = m_d.size();
    if (n == 0)
        return false;
    PolygonSystem &sys = m_system;
    // Rows weighted by w; N = J Jᵀ and g = J (w (d - c)) of the weighted rows.
    ararofdoubleM Jw = m_J;
    for (arofdoubleM &row : Jw)
        for (std::size_t k = 0; k < nd; ++k)
            row[k] *= m_w[k];
    arofdoubleM wr(nd);
    for (std::size_t k = 0; k < nd; ++k)
        wr[k] = (m_d[k] - m_c[k]) * m_w[k];
    sys.N.assign(n, arofdoubleM(n, 0.0));
    sys.g.assign(n, 0.0);
    // Items pair a long upper-triangle row with a short one, so that the chunks of the pool
    // carry equal work.
    m_ctx.pool.run(
        static_cast<int>(n),
        [&](int begin, int end, int) {
            for (int item = begin; item < end; ++item) {
                // For n = 5 the items 0 to 4 become the rows 0, 4, 1, 3, 2, so each row is taken
                // once. An item writes only its own row of N and its own element of g, so the
                // workers need no lock.
                const std::size_t i = static_cast<std::size_t>(
                    item % 2 == 0 ? item / 2 : static_cast<int>(n) - 1 - item / 2);
                const std::span<const double> ri(Jw[i]);
                for (std::size_t j = i; j < n; ++j)
                    sys.N[i][j] = DotD(ri, Jw[j]);
                sys.g[i] = DotD(ri, wr);
            }
        },
        [this] { m_ctx.progress.pump(); });
    // Mirrors the upper triangle once all rows are finished; the SVD path of SolvePolygonStep
    // reads the full matrix.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j)
            sys.N[i][j] = sys.N[j][i];

    sys.s.resize(n);
    sys.t.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A diagonal element of 4 gives s = 0.5, and t is then about 0.71 for a property and 1 for
        // a node coordinate. An element near 0 means that the data hardly respond to the
        // parameter, and the scale 1 avoids a huge or infinite factor.
        sys.s[i] = sys.N[i][i] <= 1e-9 ? 1.0 : 1.0 / std::sqrt(sys.N[i][i]);
        sys.t[i] = isProperty(m_params[i]) ? std::sqrt(sys.s[i]) : 1.0;
    }
    return true;
}

Expected<std::pair<double, double>> PolygonInversion::factorRange() const
{
    double lo = 1e10, hi = -1e10;
    // These are the diagonal elements of the scaled system before lambda is added and with D = 1,
    // so the search covers factors of their size.
    for (int i = 0; i < m_system.size(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double v = m_system.N[k][k] * m_system.s[k] * m_system.t[k];
        if (v > 0) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // hi is still negative if no element was above 0, that is, if no datum responds to any
    // parameter.
    if (hi <= 0)
        return fail(kPolygonNoSensitivity);
    // The range spans at least a factor of 100: elements from 0.5 to 2 give 0.02 to 2. Very small
    // elements count as 1e-7, unless hi / 100 is smaller still.
    lo = std::min(hi / 100.0, std::max(1e-7, lo));
    return std::pair {lo, hi};
}

// ---- factor search and trials -----------------------------------------------------------------

arofdoubleM PolygonInversion::parameterVector() const
{
    arofdoubleM m(m_params.size());
    for (std::size_t i = 0; i < m_params.size(); ++i) {
        const PolygonParameter &p = m_params[i];
        switch (p.kind) {
        case PolygonParameter::NodeZ:
            m[i] = m_nodes[static_cast<std::size_t>(p.index)].z;
            break;
        case PolygonParameter::NodeX:
            m[i] = m_nodes[static_cast<std::size_t>(p.index)].x;
            break;
        default:
            m[i] = propertyValue(p) / kPropertyScale;
        }
    }
    return m;
}

// For property parameters only, since p.index is used as a polygon number.
double PolygonInversion::propertyValue(const PolygonParameter &p) const
{
    const IntPoint at = m_polygonAt[static_cast<std::size_t>(p.index)];
    const int slot = p.kind == PolygonParameter::Density ? kSlotDensity : kSlotSusceptibility;
    // Read and checked by prepare(); the run writes only numbers.
    return readSlot(m_polys[at.x][at.y], slot).value_or(0.0);
}

PolygonInversion::Limits PolygonInversion::limits(const PolygonParameter &p) const
{
    const auto k = static_cast<std::size_t>(p.index);
    return p.kind == PolygonParameter::Density ? m_densityLimits[k] : m_susceptibilityLimits[k];
}

// Saves the state to which every trial of this iteration returns, so it has to run before the
// first of them.
void PolygonInversion::beginIteration()
{
    m_startPolys = m_polys;
    m_startNodes = m_nodes;
    m_mk = parameterVector();
    // There is no earlier model in the first iteration. Equal vectors make the shift in trial 0.
    if (m_firstIteration)
        m_mprev = m_mk;
    m_firstIteration = false;
}

void PolygonInversion::restoreIterationStart()
{
    m_polys = m_startPolys;
    m_nodes = m_startNodes;
}

// Solves for one lambda, repeats the solve with lower scales while the step breaks a limit, then
// applies the step and returns its objective. The model, m_c and the points are left in the state
// of this trial.
Expected<double> PolygonInversion::trial(double lambda)
{
    const std::size_t n = m_params.size();
    arofdoubleM D(n, 1.0);
    arofdoubleM shift;
    // Works against a change made in the iteration before: a parameter that rose by 4 lowers its
    // right-hand side by 1 at lambda 0.5.
    if (m_settings.InversionStyle != 0) {
        shift.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            shift[i] = lambda / 2.0 * (m_mk[i] - m_mprev[i]);
    }
    arofdoubleM delta;
    for (int attempt = 1;; ++attempt) {
        auto step = SolvePolygonStep(m_system, lambda, D, shift, m_ctx.solver);
        if (!step)
            return Unexpected(step.error());
        delta = std::move(*step);
        restoreIterationStart();
        // D keeps its reductions from one attempt to the next, so a property out of range twice
        // has D = 1/25 in the third solve. The third step is used even if it still breaks a limit,
        // because applyStep stops the nodes and clamps the properties.
        if (!checkStep(delta, D) || attempt == kSolveAttempts)
            break;
    }
    // Undoes the node moves made by the check, so that applyStep starts from the saved model.
    restoreIterationStart();
    return applyStep(delta, lambda);
}

Expected<bool> PolygonInversion::searchFactor(double lo, double hi)
{
    const double a = std::log(lo), b = std::log(hi);
    arofdoubleM x(kFactorTrials), q(kFactorTrials);
    // Goes from the largest factor, with the strongest damping, down to the smallest.
    for (int i = kFactorTrials - 1; i >= 0; --i) {
        const auto k = static_cast<std::size_t>(i);
        // Evenly spaced in the logarithm. For 0.02 to 2, neighbouring factors differ by the ninth
        // root of 100, about 1.67.
        x[k] = a + (b - a) * i / (kFactorTrials - 1);
        m_ctx.progress.pump();
        if (escaped())
            return false;
        const auto objective = trial(std::exp(x[k]));
        if (!objective)
            return Unexpected(objective.error());
        // A perfect fit gives 0; its logarithm is kept finite for the spline.
        q[k] = std::log(std::max(*objective, DBL_MIN));
    }
    // The factor is taken from a spline through the smoothed logarithms, not from the best single
    // trial, so it can lie between two trials.
    const arofdoubleM smooth = Smooth3(q, 2);
    arofdoubleM cb, cc, cd;
    SplineCoeffs(x, smooth, cb, cc, cd);
    double best = 1e19, bestX = a;
    int interval = 1;
    for (int j = 0; j < kFactorSamples; ++j) {
        const double y = a + (b - a) * j / (kFactorSamples - 1);
        const double v = SplineEval(x, smooth, cb, cc, cd, y, interval);
        // Equal values keep the smaller factor, since the samples run upwards.
        if (v < best) {
            best = v;
            bestX = y;
        }
    }
    if (escaped())
        return false;
    // The loop ended with the trial at the smallest factor. Running the chosen one again puts its
    // model and response into the members that run hands over; the objective itself is no longer
    // needed.
    if (const auto objective = trial(std::exp(bestX)); !objective)
        return Unexpected(objective.error());
    return true;
}

// ---- check and apply --------------------------------------------------------------------------

bool PolygonInversion::nodeValid(int node) const
{
    const NodeLinks &l = m_links[static_cast<std::size_t>(node)];
    // Judges the node where it is now in m_nodes, with its neighbours at their present places,
    // which may already have moved in the same pass.
    if (!CheckNodeInFrame(node, l.neighbours, l.pairs, m_nodes, m_polys, l.group, m_outline))
        return false;
    // A ring turned inside out crosses no edge (a triangle whose corner passes its opposite
    // side), yet its field changes sign.
    for (const int p : l.polygons) {
        const int start = m_areaSign[static_cast<std::size_t>(p)];
        const IntPoint at = m_polygonAt[static_cast<std::size_t>(p)];
        // A ring that had no area at the start has no orientation to lose and passes.
        if (start != 0 && areaSign(m_polys[at.x][at.y].nodes, m_nodes) != start)
            return false;
    }
    return true;
}

// Moves all nodes together through the fractions of their steps, measured from the saved start. A
// node that fails the check returns to its last valid place and stays there while the others go
// on. Returns whether a node was stopped.
bool PolygonInversion::moveNodes(const arofdoubleM &delta, arofdoubleM *D)
{
    struct Walk {
        bool done = false;
        complexM last;
        int lastFraction = 0;
    };
    std::vector<Walk> walk(m_moving.size());
    for (std::size_t i = 0; i < m_moving.size(); ++i) {
        const tnode &s = m_startNodes[static_cast<std::size_t>(m_moving[i])];
        walk[i].last = {s.x, s.z};
    }
    bool cut = false;
    for (std::size_t f = 0; f < kFractions.size(); ++f) {
        for (std::size_t i = 0; i < m_moving.size(); ++i) {
            Walk &w = walk[i];
            if (w.done)
                continue;
            const auto k = static_cast<std::size_t>(m_moving[i]);
            const tnode &s = m_startNodes[k];
            tnode &n = m_nodes[k];
            if (n.zindex >= 0)
                n.z = s.z + kFractions[f] * delta[static_cast<std::size_t>(n.zindex)];
            if (n.xindex >= 0)
                n.x = s.x + kFractions[f] * delta[static_cast<std::size_t>(n.xindex)];
            if (nodeValid(m_moving[i])) {
                w.last = {n.x, n.z};
                w.lastFraction = static_cast<int>(f);
                continue;
            }
            w.done = true;
            cut = true;
            // Both coordinates go back, even if only one of them caused the failure, because the
            // position was checked as a whole.
            n.x = w.last.re;
            n.z = w.last.im;
            // applyStep passes no D, as it only needs the moves. Otherwise the scale falls to the
            // fraction reached, so a last valid fraction of 0.5 would halve it. A node that passed
            // no fraction uses the first one.
            if (D) {
                const double keep = kFractions[static_cast<std::size_t>(w.lastFraction)];
                if (n.zindex >= 0)
                    (*D)[static_cast<std::size_t>(n.zindex)] *= keep;
                if (n.xindex >= 0)
                    (*D)[static_cast<std::size_t>(n.xindex)] *= keep;
            }
        }
    }
    return cut;
}

// Returns true if a node was stopped or a property would leave its range, so that trial solves
// again. The nodes are left moved, while the properties are only tested.
bool PolygonInversion::checkStep(const arofdoubleM &delta, arofdoubleM &D)
{
    bool reduced = moveNodes(delta, &D);
    for (std::size_t i = 0; i < m_params.size(); ++i) {
        if (!isProperty(m_params[i]))
            continue;
        const Limits lim = limits(m_params[i]);
        const double v = propertyValue(m_params[i]) + delta[i] / kPropertyScale;
        if (v > lim.high || v < lim.low) {
            // For a single unknown, the next step shrinks by a factor of up to 25, most strongly
            // where lambda dominates the diagonal.
            D[i] /= 5.0;
            reduced = true;
        }
    }
    return reduced;
}

Expected<double> PolygonInversion::applyStep(const arofdoubleM &delta, double lambda)
{
    // The walk is repeated with the final step, so nodes also stop at their last valid place when
    // the attempts have run out.
    moveNodes(delta, nullptr);
    for (std::size_t i = 0; i < m_params.size(); ++i) {
        const PolygonParameter &p = m_params[i];
        if (!isProperty(p))
            continue;
        const Limits lim = limits(p);
        double v = propertyValue(p) + delta[i] / kPropertyScale;
        // Still needed after checkStep, as the last attempt may go beyond a limit. If low lies
        // above high, high wins.
        v = std::min(std::max(v, lim.low), lim.high);
        const IntPoint at = m_polygonAt[static_cast<std::size_t>(p.index)];
        PolyProp &slot =
            m_polys[at.x][at.y]
                .props[p.kind == PolygonParameter::Density ? kSlotDensity : kSlotSusceptibility];
        if (lim.whole) {
            // Rounds to the even neighbour, so 12.5 becomes 12 and 13.5 becomes 14. lowWhole and
            // highWhole count only where their flags are set, since they are 0 otherwise.
            v = roundHalfEven(v);
            if (lim.lowSet)
                v = std::max(v, lim.lowWhole);
            if (lim.highSet)
                v = std::min(v, lim.highWhole);
            slot = wholeProp(v);
        } else {
            slot = v;
        }
    }

    // Runs without filters, because the objective needs the field of the whole model and not a
    // part of it.
    if (auto ok = forward(-1, -1); !ok)
        return Unexpected(ok.error());
    m_c = response();
    double objective = 0.0;
    for (std::size_t k = 0; k < m_d.size(); ++k) {
        // The weights turn both methods into multiples of their own spread, so their squares can
        // be added.
        const double r = (m_c[k] - m_d[k]) * m_w[k];
        objective += r * r;
    }
    if (m_settings.InversionStyle != 0) {
        const arofdoubleM m = parameterVector();
        double sum = 0.0;
        for (std::size_t i = 0; i < m.size(); ++i)
            sum += (m[i] - m_mk[i]) * (m[i] - m_mk[i]);
        // Penalises the distance from the start of the iteration, measured on the values as
        // applied, after stops and clamping. Changes of 1 and 2 at lambda 0.5 add 0.25 × 5 = 1.25.
        objective += lambda / 2.0 * sum;
    }
    return objective;
}

} // namespace kestrane
