// Structural coupling of the inverted model with a partner model on the same blocks: the
// cross-gradient (or correlation) values, their sparse linearisation, and the set-up of the
// seismic partner's first-arrival modeller.

#include "engine/joint_coupling.h"

#include <algorithm>
#include <cmath>

#include "engine/res_forward_invers.h"
#include "numerics/interpolation.h"

namespace kestrane {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Keeps the order of first sight. A block touching the same neighbour along several cells must
// list it once, or meanOver would weight it more than the others.
void appendOnce(arofintM &list, int n)
{
    if (std::find(list.begin(), list.end(), n) == list.end())
        list.push_back(n);
}

// The offset selects the parameter set: 0 for the inverted model, the block count for the partner.
// The fallback also avoids dividing by zero for a block at the edge.
double meanOver(const arofdoubleM &params, const arofintM &blocks, int offset, double fallback)
{
    if (blocks.empty())
        return fallback;
    double sum = 0.0;
    for (const int k : blocks)
        sum += params[at(k + offset)];
    return sum / static_cast<double>(blocks.size());
}

// The values of block b and the means over its right-hand and lower neighbours, in both
// parameter sets (the partner's at + nb); an empty list stands in the block's own value.
struct Stencil {
    // m and q must stay declared first: members are initialised in this order, and the means take
    // them as fallbacks.
    double m, q, mR, qR, mB, qB;
    Stencil(const arofdoubleM &params, const confrec &nbr, int b, int nb)
        : m(params[at(b)]),
          q(params[at(b + nb)]),
          mR(meanOver(params, nbr.Right, 0, m)),
          qR(meanOver(params, nbr.Right, nb, q)),
          mB(meanOver(params, nbr.Below, 0, m)),
          qB(meanOver(params, nbr.Below, nb, q))
    {
    }
};

// The sums of the correlation criterion over the included blocks.
struct Correlation {
    int n = 0;
    double meanM = 0.0, meanQ = 0.0;
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
};

// Two passes, since the deviations need the finished means. With no block included it returns
// zeros before dividing, and callers test n.
Correlation correlationSums(const arofdoubleM &params, const arofboolM &included, int nb)
{
    Correlation s;
    for (int b = 0; b < nb; ++b)
        if (included[at(b)]) {
            s.meanM += params[at(b)];
            s.meanQ += params[at(b + nb)];
            ++s.n;
        }
    if (s.n == 0)
        return s;
    s.meanM /= s.n;
    s.meanQ /= s.n;
    for (int b = 0; b < nb; ++b)
        if (included[at(b)]) {
            const double dm = params[at(b)] - s.meanM;
            const double dq = params[at(b + nb)] - s.meanQ;
            s.sxy += dq * dm;
            s.sxx += dm * dm;
            s.syy += dq * dq;
        }
    return s;
}

// One minus the absolute correlation: 0 for a perfect linear relation of either sign, 1 for none.
// For sxy = 3, sxx = 4, syy = 9, h is 6 and the result 0.5. When either set is nearly constant h
// vanishes, and 0 is returned instead of dividing by it.
double correlationCriterion(double sxy, double sxx, double syy)
{
    const double h = std::sqrt(sxx * syy);
    if (std::fabs(h) <= 1e-7)
        return 0.0;
    return 1.0 - std::fabs(sxy / h);
}

// A block takes part in the coupling unless one of its cells lies in the top offLayers rows.
arofboolM includedBlocks(const std::vector<points> &blockCells, int offLayers)
{
    // Rows count from 0 at the top, so offLayers = 2 drops every block with a cell in row 0 or 1,
    // even if the rest of it lies deeper.
    arofboolM included(blockCells.size(), true);
    for (std::size_t b = 0; b < blockCells.size(); ++b)
        for (const IntPoint &p : blockCells[b])
            if (p.y < offLayers) {
                included[b] = false;
                break;
            }
    return included;
}

// Fills point g of the modeller from a shot or receiver position; grows the list to hold it.
void fillPoint(std::vector<aelectr> &pts, int g, double x, double depth, double reliefDepth)
{
    // Growing the list may move its elements, so the reference below is taken only afterwards.
    if (at(g) >= pts.size())
        pts.resize(at(g + 1));
    aelectr &p = pts[at(g)];
    p.x = x;
    p.y = 0.0;
    // The sign of the given depth is dropped: depth -5 with relief depth 2 gives depth 5 and z =
    // 7.
    p.depth = std::fabs(depth);
    p.z = p.depth + reliefDepth;
}

} // namespace

// Contributions to the same row are merged, because one block can be both a right-hand and a lower
// neighbour of another and then adds two terms to that row. Terms that cancel leave an entry of
// zero.
void AddToSparseColumn(amrec &column, int row, double coefficient)
{
    if (coefficient == 0.0)
        return;
    for (SparseEntry &e : column)
        if (e.row == row) {
            e.coefficient += coefficient;
            return;
        }
    column.push_back({row, coefficient});
}

// Returns the index of a point whose two coordinates each differ by less than the tolerance, or
// appends p. With 0.001, x = 10 and 10.0005 share a point, 10 and 10.002 do not. Only a missing re
// gives -1; im is not tested. The search runs from the newest point back, and a match keeps the
// stored position.
int FindOrAddPoint(arofcomplexM &pointList, complexM p, double tolerance)
{
    if (isMissing(p.re))
        return -1;
    for (int i = static_cast<int>(pointList.size()) - 1; i >= 0; --i) {
        const complexM &q = pointList[at(i)];
        if (std::fabs(q.re - p.re) < tolerance && std::fabs(q.im - p.im) < tolerance)
            return i;
    }
    pointList.push_back(p);
    return static_cast<int>(pointList.size()) - 1;
}

// ---------------------------------------------------------------------------------------------

void ResForwardInvers::BuildBlockNeighbours()
{
    // CellBlock is indexed by row, then column, with -1 for a cell that belongs to no block. Each
    // cell looks only right and down, and cells of the same block are skipped, so just the block's
    // outer edges count.
    const int nb = static_cast<int>(Blocks.BlockCells.size());
    const int rows = static_cast<int>(Blocks.CellBlock.size());
    auto &neighbours = Coupling.BlockNeighbours;
    neighbours.assign(at(nb), {});
    for (int b = 0; b < nb; ++b)
        for (const IntPoint &cell : Blocks.BlockCells[at(b)]) {
            const int x = cell.x;
            const int z = cell.y;
            if (z + 1 < rows) {
                const int n = Blocks.CellBlock[at(z + 1)][at(x)];
                if (n != b && n != -1)
                    appendOnce(neighbours[at(b)].Below, n);
            }
            if (x + 1 < static_cast<int>(Blocks.CellBlock[at(z)].size())) {
                const int n = Blocks.CellBlock[at(z)][at(x + 1)];
                if (n != b && n != -1)
                    appendOnce(neighbours[at(b)].Right, n);
            }
        }
}

void ResForwardInvers::CouplingValues(const arofdoubleM &params, arofdoubleM &t) const
{
    // The first nb entries of params are the inverted model, the next nb the partner. The
    // criterion decides the length of t: one value for the correlation, one per block for the
    // cross-gradient, where excluded blocks keep 0.
    const int nb = static_cast<int>(Blocks.BlockCells.size());
    const arofboolM included = includedBlocks(Blocks.BlockCells, Settings.options.OffLayers);

    if (Settings.switches.GCcriteria1) {
        t.assign(1, 0.0);
        // Without an included block there is no correlation to measure.
        const Correlation s = correlationSums(params, included, nb);
        if (s.n > 0)
            t[0] = correlationCriterion(s.sxy, s.sxx, s.syy);
        return;
    }

    t.assign(at(nb), 0.0);
    const auto &neighbours = Coupling.BlockNeighbours;
    // The second bound leaves the values at 0 for blocks without a neighbour entry, so
    // BuildBlockNeighbours has to run first for the coupling to act.
    for (int b = 0; b < nb && at(b) < neighbours.size(); ++b) {
        if (!included[at(b)])
            continue;
        const Stencil s(params, neighbours[at(b)], b, nb);
        t[at(b)] = s.m * (s.qB - s.qR) + (s.q - s.qB) * s.mR + (s.qR - s.q) * s.mB;
    }
}

void ResForwardInvers::CouplingRows(const arofdoubleM &params)
{
    const int nb = static_cast<int>(Blocks.BlockCells.size());
    const arofboolM included = includedBlocks(Blocks.BlockCells, Settings.options.OffLayers);
    auto &columns = Coupling.CouplingColumns;
    // One column per parameter, the partner's after the inverted model's; rows match the entries
    // of t from CouplingValues. Clearing first matters because the entries below are added to what
    // a column holds.
    columns.assign(at(2 * nb), {});

    if (Settings.switches.GCcriteria1) {
        const Correlation s = correlationSums(params, included, nb);
        if (s.n == 0)
            return;
        constexpr double delta = 1e-4;
        // With n = 4 the mean moves by 2.5e-5, so the perturbed block's deviation changes by
        // 7.5e-5 rather than by the full step.
        const double shift = delta / s.n;
        for (int b = 0; b < nb; ++b) {
            if (!included[at(b)])
                continue;
            const double x = params[at(b)];
            const double y = params[at(b + nb)];
            // Sums without block b's own term; a perturbation replaces only that term and moves
            // the mean by delta / n.
            const double a = s.sxy - (y - s.meanQ) * (x - s.meanM);
            const double bx = s.sxx - (x - s.meanM) * (x - s.meanM);
            const double cy = s.syy - (y - s.meanQ) * (y - s.meanQ);
            double own[2];
            double partner[2];
            // Index 0 is the step up and 1 the step down, for the central difference taken below.
            // One parameter moves at a time, so the other set's deviation stays as it was.
            for (int k = 0; k < 2; ++k) {
                const double sign = k == 0 ? 1.0 : -1.0;
                const double dm = (x + sign * delta) - (s.meanM + sign * shift);
                own[k] = correlationCriterion(a + (y - s.meanQ) * dm, bx + dm * dm,
                                              cy + (y - s.meanQ) * (y - s.meanQ));
                const double dq = (y + sign * delta) - (s.meanQ + sign * shift);
                partner[k] = correlationCriterion(a + dq * (x - s.meanM),
                                                  bx + (x - s.meanM) * (x - s.meanM), cy + dq * dq);
            }
            // Row 0, as the correlation criterion has a single value.
            AddToSparseColumn(columns[at(b)], 0, (own[0] - own[1]) / (2.0 * delta));
            AddToSparseColumn(columns[at(b + nb)], 0, (partner[0] - partner[1]) / (2.0 * delta));
        }
        return;
    }

    const auto &neighbours = Coupling.BlockNeighbours;
    for (int b = 0; b < nb && at(b) < neighbours.size(); ++b) {
        if (!included[at(b)])
            continue;
        const confrec &nbr = neighbours[at(b)];
        const Stencil s(params, nbr, b, nb);
        // Either count may be 0, but it then divides nothing, because the loop over its list does
        // not run.
        const double nR = static_cast<double>(nbr.Right.size());
        const double nB = static_cast<double>(nbr.Below.size());
        // An empty list's stand-in (m or q) is a constant: it adds no derivative.
        AddToSparseColumn(columns[at(b)], b, s.qB - s.qR);
        // The derivative by the mean mR is q - qB, shared equally among the blocks averaged: with
        // q = 4, qB = 1 and two neighbours each gets 1.5. Neighbours get their share even if they
        // are themselves excluded; only block b is tested.
        for (const int k : nbr.Right)
            AddToSparseColumn(columns[at(k)], b, (s.q - s.qB) / nR);
        for (const int k : nbr.Below)
            AddToSparseColumn(columns[at(k)], b, (s.qR - s.q) / nB);
        AddToSparseColumn(columns[at(b + nb)], b, s.mR - s.mB);
        for (const int k : nbr.Right)
            AddToSparseColumn(columns[at(k + nb)], b, (s.mB - s.m) / nR);
        for (const int k : nbr.Below)
            AddToSparseColumn(columns[at(k + nb)], b, (s.m - s.mR) / nB);
    }
}

void ResForwardInvers::CouplingTransposeProduct(const arofdoubleM &t, arofdoubleM &g) const
{
    // Uses the columns left by the last CouplingRows, so t must come from the same criterion and
    // block count; the row indices are not checked against its length. Each sum is multiplied by
    // the parameter's step scale, or by 1 where none is stored.
    const auto &columns = Coupling.CouplingColumns;
    g.assign(columns.size(), 0.0);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        double sum = 0.0;
        for (const SparseEntry &e : columns[k])
            sum += e.coefficient * t[at(e.row)];
        g[k] = (k < Data.StepScales.size() ? Data.StepScales[k] : 1.0) * sum;
    }
}

// ---------------------------------------------------------------------------------------------
// The seismic partner.

FirstArrivalModeller &ResForwardInvers::seismicModeller()
{
    // Created on first use and then kept. The factory has priority; the standard modeller stands
    // in when no factory is set or it returns null.
    if (!Coupling.SeismicModeller)
        Coupling.SeismicModeller = Coupling.CreateSeismicModeller ? Coupling.CreateSeismicModeller() : nullptr;
    if (!Coupling.SeismicModeller)
        Coupling.SeismicModeller = std::make_unique<FirstArrivalModeller>();
    return *Coupling.SeismicModeller;
}

void ResForwardInvers::SetupSeismicModeller(const adatasurv &data)
{
    FirstArrivalModeller &m = seismicModeller();

    m.XNodes = Mesh.XNodes;
    // The depth nodes and the relief are passed by address: the modeller sees later changes to
    // them, and the mesh must outlive its use.
    m.ZNodes = &Mesh.ZNodes;
    m.Relief = &Mesh.Relief;
    m.ReliefDepth = Mesh.ReliefDepth;
    m.TopoCoefficient = Mesh.TopoCoefficient;
    m.CellBlock = Blocks.CellBlock;
    m.ActiveBlocks = Blocks.ActiveBlocks;
    m.BlockCells = Blocks.BlockCells;
    m.BlockCount = static_cast<int>(Blocks.BlockCells.size());

    // One entry per shot to start with; fillPoint extends the list as receivers add positions.
    m.Points.assign(data.size(), {});
    m.Asource.assign(data.size(), {});
    // The relief is used only with one value per horizontal node; otherwise the surface counts as
    // flat at 0.
    const bool hasRelief = Mesh.Relief.size() == Mesh.XNodes.size() && !Mesh.XNodes.empty();
    const auto reliefAt = [&](double x) { return hasRelief ? InterpTable(Mesh.XNodes, Mesh.Relief, x) : 0.0; };

    arofcomplexM positions; // (x, depth as the data give it) of every point so far
    for (std::size_t i = 0; i < data.size(); ++i) {
        const aasource &shot = data[i];
        source &src = m.Asource[i];
        // A shot or receiver without a position (x missing) gets no point; its receivers then
        // have no distance.
        const int g = FindOrAddPoint(positions, {shot.x, shot.depth}, 0.001);
        // Shots and receivers at the same position share one point. They are matched on the signed
        // depth, so depths 2 and -2 at one x give two points, although fillPoint assigns both the
        // same z.
        if (g >= 0)
            fillPoint(m.Points, g, shot.x, shot.depth, reliefAt(shot.x));
        src.point = g;
        const std::size_t count = shot.receiverx.size();
        src.receivers.assign(count, {});
        for (std::size_t j = 0; j < count; ++j) {
            const double rx = shot.receiverx[j];
            const double rdepth = j < shot.receiverdepth.size() ? shot.receiverdepth[j] : 0.0;
            const int h = FindOrAddPoint(positions, {rx, rdepth}, 0.001);
            receiver &rcv = src.receivers[j];
            rcv.point = h;
            if (h < 0) {
                rcv.distance = kMissing;
                continue;
            }
            rcv.observed = j < shot.times.size() ? shot.times[j] : kMissing;
            fillPoint(m.Points, h, rx, rdepth, reliefAt(rx));
            // Must follow fillPoint, which sets the z read here. Without a shot point the distance
            // is missing, though the receiver keeps its own point and observed time.
            rcv.distance = g < 0 ? kMissing : std::hypot(rx - shot.x, m.Points[at(h)].z - shot.z);
        }
    }
}

void ResForwardInvers::PrepareSeismicModel()
{
    if (Run.JointKind != 1)
        return;
    auto &partner = Coupling.PartnerModel;
    if (partner.empty()) {
        // The default velocity profile: 0.2 at the top row to 2.0 at the bottom row. A column of
        // one row has no depth to grade over and takes the top value.
        partner.resize(Mesh.CellValues.size());
        for (std::size_t c = 0; c < Mesh.CellValues.size(); ++c) {
            const std::size_t rows = Mesh.CellValues[c].size();
            partner[c].resize(rows);
            const double last = rows > 1 ? static_cast<double>(rows - 1) : 0.0;
            for (std::size_t j = 0; j < rows; ++j) {
                // With five rows the middle one (j = 2) gets 0.2 + 1.8 x 2 / 4 = 1.1. The partner
                // model is stored as transformed slowness, hence the reciprocal.
                const double v = last > 0.0 ? 0.2 + 1.8 * static_cast<double>(j) / last : 0.2;
                partner[c][j] = ToParam(2, 1.0 / v);
            }
        }
    }
    // The range is in velocity and the values are slownesses, so the bounds swap: a minimum of 0.5
    // caps the slowness at 2, a maximum of 4 keeps it at 0.25 or more. A missing bound is not
    // applied.
    const double vmin = Settings.options.PartnerRange.re;
    const double vmax = Settings.options.PartnerRange.im;
    auto &slowness = seismicModeller().Slowness;
    slowness.resize(partner.size());
    for (std::size_t c = 0; c < partner.size(); ++c) {
        slowness[c].resize(partner[c].size());
        for (std::size_t j = 0; j < partner[c].size(); ++j) {
            double s = FromParam(2, partner[c][j]);
            if (isValid(vmin))
                s = std::min(s, 1.0 / vmin);
            if (isValid(vmax))
                s = std::max(s, 1.0 / vmax);
            slowness[c][j] = s;
            // The limited value is written back, so that the partner model and the modeller's
            // slowness describe the same medium.
            partner[c][j] = ToParam(2, s);
        }
    }
}

void ResForwardInvers::StoreSeismicTimes(adatasurv &data) const
{
    if (Run.JointKind != 1 || !Coupling.SeismicModeller)
        return;
    const auto &sources = Coupling.SeismicModeller->Asource;
    for (std::size_t i = 0; i < data.size(); ++i) {
        aasource &shot = data[i];
        const std::size_t count = shot.receiverx.size();
        // Times from an earlier run are wiped before copying, so none can pass for a current one.
        shot.calctimes.assign(count, kMissing);
        // Shots or receivers the modeller does not know (data changed since its set-up) keep
        // the missing value.
        if (i >= sources.size())
            continue;
        const auto &receivers = sources[i].receivers;
        for (std::size_t j = 0; j < count && j < receivers.size(); ++j)
            shot.calctimes[j] = receivers[j].time;
    }
}

} // namespace kestrane
