/*
 * Computes first-arrival travel times from shots to receivers as shortest paths through a mesh of
 * cells, and the ray lengths per block that form the Jacobian. BuildGraph puts nodes on the cell
 * sides, links them across each cell and ties every usable point to a node or a cell. For each
 * shot, shotTimes marks a region around the shot-receiver pairs, searches it in order of rising
 * time with ArrivalTournament as the queue, and reads off the receivers. Shots may run in
 * parallel: the graph is only read then, and each worker has its own Slots. CalcTimes and
 * CalcJacobian first copy the slowness, so a new model needs no new graph.
 */
#include "soundings/first_arrivals.h"

#include <algorithm>
#include <cmath>

#include "numerics/worker_pool.h"
#include "survey/mesh_model.h"

namespace kestrane {

namespace {

constexpr int kMaxWorkers = 4;
constexpr double kQueueCeiling = 1e10; // a value at or above it is no candidate
// An item whose best value is above this after a rescan counts as empty, which the ceiling left on
// finished positions satisfies.
constexpr double kEmptyAbove = 1e9;
// Larger than the 1e19 at which sharedCell starts its minimum, so an inactive cell is never chosen
// there.
constexpr double kInactiveSlowness = 1e20;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The smallest k with k^c >= n: the integer ceiling of the c-th root, free of rounding.
int ceilRoot(int n, int c)
{
    // The floating-point root is only a first guess, corrected both ways with whole numbers. For n
    // = 3000 and c = 3 the guess is 14; 14³ = 2744 is too small, so the result is 15.
    int k = std::max(1, static_cast<int>(std::floor(std::pow(static_cast<double>(n), 1.0 / c))));
    const auto power = [c](long long v) {
        // The product is formed in long long because a power just above n may not fit an int.
        long long p = 1;
        for (int i = 0; i < c; ++i)
            p *= v;
        return p;
    };
    while (k > 1 && power(k - 1) >= n)
        --k;
    while (power(k) < n)
        ++k;
    return k;
}

// Search area of one shot-receiver pair: centred midway between the two, with a radius slightly
// over half their distance.
struct Circle {
    double cx, cz, rho;
    double ux, uz; // unit direction of the extended segment (0, 0 for a point)
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The queue.

void ArrivalTournament::setup(int n)
{
    m_levels.clear();
    m_value.assign(static_cast<std::size_t>(std::max(0, n)), kQueueCeiling);
    if (n <= 0) {
        m_k = 1;
        return;
    }
    // Two stages below 2500 positions, three from there on. For n = 10000, m_k is 22 (21³ = 9261
    // is too small) and the levels hold 455 and 21 items, so a pop looks at some 65 entries
    // instead of 10000.
    const int c = std::sqrt(static_cast<double>(n)) < 50.0 ? 2 : 3;
    m_k = ceilRoot(n, c);
    int below = n;
    for (int l = 0; l < c - 1; ++l) {
        // Rounded up, so the last item may cover fewer than m_k entries; popMin clips its scans
        // for that reason.
        const int items = (below + m_k - 1) / m_k;
        m_levels.emplace_back(at(items));
        below = items;
    }
}

std::vector<int> ArrivalTournament::levelSizes() const
{
    std::vector<int> sizes;
    for (const auto &level : m_levels)
        sizes.push_back(static_cast<int>(level.size()));
    return sizes;
}

// Enters a position or improves its time. The new value must be below the position's present one:
// the items above are only ever lowered here, so a raised value would leave them outdated.
void ArrivalTournament::lower(int pos, double t)
{
    if (m_levels.empty() || pos < 0 || at(pos) >= m_value.size())
        return;
    m_value[at(pos)] = t;
    // Position q belongs to item q / m_k of the lowest level, and the same division leads from
    // each level to the next. With m_k = 22, position 500 is under item 22, whose parent is item
    // 1.
    int index = pos / m_k;
    Item &base = m_levels[0][at(index)];
    if (!(t < base.value))
        return;
    base.value = t;
    base.index = pos;
    base.empty = false;
    for (std::size_t l = 1; l < m_levels.size(); ++l) {
        const int parent = index / m_k;
        Item &p = m_levels[l][at(parent)];
        // A parent that already holds something as early keeps it, and then nothing further up can
        // change either.
        if (!(p.value > t))
            break;
        p.value = t;
        // Above the lowest level, index names the winning item one level down, not a queue
        // position; popMin follows these links.
        p.index = index;
        p.empty = false;
        index = parent;
    }
}

// Removes the position with the smallest value and returns it, or −1 when nothing is queued. It
// picks the best top item, follows the index links down, then recomputes only the items on that
// one path.
int ArrivalTournament::popMin()
{
    if (m_levels.empty())
        return -1;
    const auto &top = m_levels.back();
    int best = -1;
    double bestValue = kQueueCeiling;
    for (std::size_t i = 0; i < top.size(); ++i)
        if (!top[i].empty && top[i].value < bestValue) {
            bestValue = top[i].value;
            best = static_cast<int>(i);
        }
    if (best < 0)
        return -1;
    // Down to the queue position; remember the path.
    int index = best;
    for (std::size_t l = m_levels.size() - 1; l > 0; --l)
        index = m_levels[l][at(index)].index;
    const int pos = m_levels[0][at(index)].index;

    // The position's item from the other positions not yet done.
    m_value[at(pos)] = kQueueCeiling;
    {
        // The removed position now holds the ceiling and cannot win this scan. If the others in
        // its group are finished or not yet reached, the item ends up empty.
        Item &item = m_levels[0][at(index)];
        item.value = kQueueCeiling;
        const int from = index * m_k;
        const int to = std::min<int>(from + m_k, static_cast<int>(m_value.size()));
        for (int q = from; q < to; ++q)
            if (m_value[at(q)] < item.value) {
                item.value = m_value[at(q)];
                item.index = q;
            }
        item.empty = item.value > kEmptyAbove;
    }
    // Each parent from its children.
    for (std::size_t l = 1; l < m_levels.size(); ++l) {
        // This has to go from the bottom up, since each parent reads the child just recomputed.
        // Skipping it would leave the removed position as the winner higher up.
        const int parent = index / m_k;
        Item &p = m_levels[l][at(parent)];
        p.value = kQueueCeiling;
        const auto &children = m_levels[l - 1];
        const int from = parent * m_k;
        const int to = std::min<int>(from + m_k, static_cast<int>(children.size()));
        for (int c = from; c < to; ++c)
            if (!children[at(c)].empty && children[at(c)].value < p.value) {
                p.value = children[at(c)].value;
                p.index = c;
            }
        p.empty = p.value > kEmptyAbove;
        index = parent;
    }
    return pos;
}

// ---------------------------------------------------------------------------------------------
// Per-worker state.

struct refrcl::Slots {
    // Best time so far per node: kUnreachedTime before the search gets there, −1 outside the
    // region.
    std::vector<double> time;
    // The node before this one on the way from the shot; −1 where a path starts.
    std::vector<int> pred;
    // The node's place in the tournament, or −1 before it is first reached. The array queue holds
    // the reverse mapping.
    std::vector<int> qpos;
    std::vector<std::uint8_t> region;
    std::vector<std::uint8_t> done;
    std::vector<int> queue;
    ArrivalTournament tournament;
    std::vector<std::uint8_t> touched; // per block
    std::vector<Circle> circles;

    // Fits the arrays to a new graph. Between shots shotTimes only refills them, so the search
    // allocates nothing for them.
    void size(std::size_t nodes, std::size_t blocks)
    {
        time.assign(nodes, kUnreachedTime);
        pred.assign(nodes, -1);
        qpos.assign(nodes, -1);
        region.assign(nodes, 0);
        done.assign(nodes, 0);
        queue.assign(nodes, -1);
        touched.assign(blocks, 0);
    }
};

refrcl::refrcl(int threads)
{
    m_pool = std::make_unique<WorkerPool>(kMaxWorkers, threads, WorkerPoolOptions{true});
    // The pool passes worker numbers from 0 to size − 1, which index m_slots directly. Without
    // workers, the calling thread uses set 0.
    const int sets = std::max(1, m_pool->hasWorkers() ? m_pool->size() : 1);
    for (int i = 0; i < sets; ++i)
        m_slots.push_back(std::make_unique<Slots>());
}

refrcl::~refrcl() = default;

// 0 means that the shots run on the calling thread.
int refrcl::WorkerCount() const { return m_pool->hasWorkers() ? m_pool->size() : 0; }

double refrcl::dist(int a, int b) const
{
    // Not std::hypot: this is the inner loop, and lengths of metres cannot overflow.
    const double dx = m_x[at(a)] - m_x[at(b)];
    const double dz = m_z[at(a)] - m_z[at(b)];
    return std::sqrt(dx * dx + dz * dz);
}

// Cells are numbered down each column: with 10 rows, cell 37 is column 3, row 7. CellBlock is
// indexed by row first, the other way round from Slowness. The result is −1 for a cell that
// belongs to no valid block.
int refrcl::blockOfCell(int cell) const
{
    if (m_rows <= 0)
        return -1;
    const int column = cell / m_rows;
    const int row = cell % m_rows;
    if (at(row) >= CellBlock.size() || at(column) >= CellBlock[at(row)].size())
        return -1;
    const int b = CellBlock[at(row)][at(column)];
    return b >= 0 && b < BlockCount ? b : -1;
}

// ---------------------------------------------------------------------------------------------
// The graph.

void refrcl::BuildGraph()
{
    // N1 and N2 count the nodes on a horizontal and a vertical cell side, corners included, so 2
    // means corners only.
    N1 = std::max(2, N1);
    N2 = std::max(2, N2);
    const arofdoubleM noZ;
    const arofdoubleM &Z = ZNodes ? *ZNodes : noZ;
    const arofdoubleM &X = XNodes;
    m_columns = X.size() >= 2 ? static_cast<int>(X.size()) - 1 : 0;
    m_rows = Z.size() >= 2 ? static_cast<int>(Z.size()) - 1 : 0;
    // A grid without extent in one direction has no cells at all; the loops below then build an
    // empty graph.
    if (m_columns == 0 || m_rows == 0)
        m_columns = m_rows = 0;
    const int C = m_columns;
    const int R = m_rows;
    // The corners belong to two sides but count once: N1 = 4 and N2 = 3 give 10 perimeter nodes.
    const int P = 2 * N1 + 2 * N2 - 4;
    m_perimeter = P;

    const bool hasRelief = Relief && Relief->size() == X.size();
    const double zlast = Z.empty() ? 0.0 : Z.back();
    const auto corner = [&](int i, int j) {
        const double s = hasRelief ? (*Relief)[at(i)] : 0.0;
        return ReliefFollowingDepth(Z[at(j)], s, ReliefDepth, zlast, TopoCoefficient);
    };

    // Nodes: vertical grid lines, then the secondary nodes of the horizontal ones.
    const int B = R * (N2 - 1) + 1;
    // Each vertical line holds B nodes, corners included; the horizontal lines add only the nodes
    // between corners. With 2 columns, 3 rows, N1 = 4 and N2 = 3, B is 7 and the total 3·7 + 2·2·4
    // = 37.
    const int nodes = C > 0 ? (C + 1) * B + C * (N1 - 2) * (R + 1) : 0;
    m_x.assign(at(nodes), 0.0);
    m_z.assign(at(nodes), 0.0);
    for (int i = 0; C > 0 && i <= C; ++i) {
        for (int j = 0; j < R; ++j) {
            const double z0 = corner(i, j);
            const double z1 = corner(i, j + 1);
            // Stops short of the lower corner, which is the first node of the next cell down; the
            // last corner of the line is set after the loop.
            for (int m = 0; m <= N2 - 2; ++m) {
                const int n = i * B + j * (N2 - 1) + m;
                m_x[at(n)] = X[at(i)];
                m_z[at(n)] = z0 + (z1 - z0) * m / (N2 - 1);
            }
        }
        const int n = i * B + R * (N2 - 1);
        m_x[at(n)] = X[at(i)];
        m_z[at(n)] = corner(i, R);
    }
    // Valid for m from 1 to N1 − 2 only. The corners of a horizontal side are nodes of the
    // vertical lines and come from vnode.
    const auto hnode = [&](int i, int m, int j) { return (C + 1) * B + (R + 1) * (i * (N1 - 2) + m - 1) + j; };
    const auto vnode = [&](int i, int j, int m) { return i * B + j * (N2 - 1) + m; };
    for (int i = 0; i < C; ++i)
        for (int m = 1; m <= N1 - 2; ++m)
            for (int j = 0; j <= R; ++j) {
                const int n = hnode(i, m, j);
                m_x[at(n)] = X[at(i)] + (X[at(i + 1)] - X[at(i)]) * m / (N1 - 1);
                const double z0 = corner(i, j);
                m_z[at(n)] = z0 + (corner(i + 1, j) - z0) * m / (N1 - 1);
            }

    // Perimeter template: the side pair of each position, then the links.
    std::vector<std::pair<int, int>> sides(at(P));
    // Positions run once around the cell from corner (i, j): side 0 on line j, side 1 on line i +
    // 1, side 2 on line j + 1, side 3 on line i. Inner nodes carry their side twice, corners both
    // of theirs. With N1 = 4 and N2 = 3 the corners are positions 0, 3, 5 and 8.
    for (int p = 0; p < P; ++p) {
        if (p == 0)
            sides[at(p)] = {0, 3};
        else if (p < N1 - 1)
            sides[at(p)] = {0, 0};
        else if (p == N1 - 1)
            sides[at(p)] = {0, 1};
        else if (p < N1 + N2 - 2)
            sides[at(p)] = {1, 1};
        else if (p == N1 + N2 - 2)
            sides[at(p)] = {1, 2};
        else if (p < 2 * N1 + N2 - 3)
            sides[at(p)] = {2, 2};
        else if (p == 2 * N1 + N2 - 3)
            sides[at(p)] = {2, 3};
        else
            sides[at(p)] = {3, 3};
    }
    // The links of position p are m_links from m_linkStart[p] up to, but not including,
    // m_linkStart[p + 1]. One template serves all cells.
    m_linkStart.assign(at(P + 1), 0);
    m_links.clear();
    for (int p = 0; p < P; ++p) {
        m_linkStart[at(p)] = static_cast<int>(m_links.size());
        for (int q = 0; q < P; ++q) {
            if (q == p)
                continue;
            const auto [a0, a1] = sides[at(p)];
            const auto [b0, b1] = sides[at(q)];
            const bool neighbours = (p + 1) % P == q || (q + 1) % P == p;
            // Positions link when their side pairs differ in both entries, which gives the rays
            // across the cell, or when they are neighbours on one side. With N1 = 4, positions 0
            // and 2 both lie on side 0 and get no direct link; the path between them goes through
            // position 1.
            if ((a0 != b0 && a1 != b1) || (neighbours && (a0 == b0 || a1 == b1)))
                m_links.push_back(q);
        }
    }
    m_linkStart[at(P)] = static_cast<int>(m_links.size());

    // Cells and their perimeter nodes.
    const int cells = C * R;
    m_cellNodes.assign(at(cells) * at(P), 0);
    for (int i = 0; i < C; ++i)
        for (int j = 0; j < R; ++j) {
            int *list = &m_cellNodes[at(i * R + j) * at(P)];
            // The order must match the side pairs above, because the links refer to positions.
            // Sides 2 and 3 are walked backwards, so their node numbers fall as p rises.
            for (int p = 0; p < P; ++p) {
                int n;
                if (p == 0)
                    n = vnode(i, j, 0);
                else if (p < N1 - 1)
                    n = hnode(i, p, j);
                else if (p == N1 - 1)
                    n = vnode(i + 1, j, 0);
                else if (p < N1 + N2 - 2)
                    n = vnode(i + 1, j, p - (N1 - 1));
                else if (p == N1 + N2 - 2)
                    n = vnode(i + 1, j + 1, 0);
                else if (p < 2 * N1 + N2 - 3)
                    n = hnode(i, N1 - 2 - (p - (N1 + N2 - 1)), j + 1);
                else if (p == 2 * N1 + N2 - 3)
                    n = vnode(i, j + 1, 0);
                else
                    n = vnode(i, j, N2 - 2 - (p - (2 * N1 + N2 - 2)));
                list[p] = n;
            }
        }
    // Every node lists the (cell, position) pairs that hold it.
    m_nodeCellStart.assign(at(nodes + 1), 0);
    // Counts go one slot further up, so that the running sum below turns them into start offsets:
    // the entries of node n end where those of n + 1 begin.
    for (int c = 0; c < cells; ++c)
        for (int p = 0; p < P; ++p)
            ++m_nodeCellStart[at(m_cellNodes[at(c) * at(P) + at(p)] + 1)];
    for (int n = 0; n < nodes; ++n)
        m_nodeCellStart[at(n + 1)] += m_nodeCellStart[at(n)];
    m_nodeCells.assign(at(m_nodeCellStart[at(nodes)]), {0, 0});
    {
        // A copy of the offsets serves as write cursors, leaving m_nodeCellStart intact.
        std::vector<int> fill(m_nodeCellStart.begin(), m_nodeCellStart.end() - 1);
        for (int c = 0; c < cells; ++c)
            for (int p = 0; p < P; ++p) {
                const int n = m_cellNodes[at(c) * at(P) + at(p)];
                m_nodeCells[at(fill[at(n)]++)] = {c, p};
            }
    }

    // Points: on a node, or inside a cell.
    m_pointCode.assign(Points.size(), -1);
    std::vector<std::uint8_t> moved(at(nodes), 0);
    for (std::size_t k = 0; k < Points.size() && nodes > 0; ++k) {
        const aelectr &pt = Points[k];
        // A point without finite coordinates keeps code −1, and shotTimes reports its times as
        // missing.
        if (!std::isfinite(pt.x) || !std::isfinite(pt.z))
            continue;
        int nearest = 0;
        double best = 1e300;
        for (int n = 0; n < nodes; ++n) {
            const double dx = m_x[at(n)] - pt.x;
            const double dz = m_z[at(n)] - pt.z;
            const double d2 = dx * dx + dz * dz;
            if (d2 <= best) { // the later node wins a tie
                best = d2;
                nearest = n;
            }
        }
        best = std::sqrt(best);
        int code = -1;
        // Points this close to a node, or practically at the surface, are identified with the
        // nearest node.
        if (best < 0.1 || pt.depth < 0.01) {
            code = nearest;
        } else {
            // A node of a vertical grid line near the point takes it.
            const int column = static_cast<int>(std::lower_bound(X.begin(), X.end(), m_x[at(nearest)]) - X.begin());
            bool onLine = false;
            for (int i = std::max(0, column - 1); i <= std::min(C, column); ++i)
                onLine = onLine || std::abs(m_x[at(nearest)] - X[at(i)]) < 0.05;
            if (onLine) {
                code = nearest;
            } else {
                for (int i = 0; i < C && code == -1; ++i) {
                    if (!(X[at(i)] < pt.x && pt.x < X[at(i + 1)]))
                        continue;
                    for (int j = 0; j < R; ++j) {
                        const double qx[4] = {X[at(i)], X[at(i + 1)], X[at(i + 1)], X[at(i)]};
                        const double qz[4] = {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)};
                        bool nearCorner = false;
                        bool inside = false;
                        for (int a = 0, b = 3; a < 4; b = a++) {
                            nearCorner = nearCorner || std::hypot(qx[a] - pt.x, qz[a] - pt.z) < 1e-10;
                            // Even-odd test: each cell side that crosses the point's depth to the
                            // right of the point flips the result. The first condition also keeps
                            // the divisor from being zero. A general quadrilateral is needed
                            // because relief can tilt the cell's upper and lower sides.
                            if ((qz[a] > pt.z) != (qz[b] > pt.z)
                                && pt.x < (qx[b] - qx[a]) * (pt.z - qz[a]) / (qz[b] - qz[a]) + qx[a])
                                inside = !inside;
                        }
                        if (inside && !nearCorner) {
                            // Cells are coded from −3 downwards, clear of the −1 for an unusable
                            // point: cell 0 is −3, cell 7 is −10.
                            code = -(i * R + j) - 3;
                            break;
                        }
                    }
                }
                // A point outside the grid, on a grid line or at a cell corner falls back to the
                // nearest node.
                if (code == -1)
                    code = nearest;
            }
        }
        m_pointCode[k] = code;
        // The node moves onto the point, so its time is the point's own time and needs no extra
        // leg.
        if (code >= 0) {
            m_x[at(code)] = pt.x;
            m_z[at(code)] = pt.z;
            moved[at(code)] = 1;
        }
    }

    // Active cells: a cell of zero height carries no rays.
    m_cellActive.assign(at(cells), 1);
    for (int i = 0; i < C; ++i)
        for (int j = 0; j < R; ++j)
            if (corner(i, j) == corner(i, j + 1) && corner(i + 1, j) == corner(i + 1, j + 1))
                m_cellActive[at(i * R + j)] = 0;
    m_cellSlowness.assign(at(cells), 0.0);
    // The search reads coordinates from these pairs, x in re and z in im. They must be copied
    // after the points have moved their nodes.
    m_xz.resize(at(nodes));
    for (int n = 0; n < nodes; ++n)
        m_xz[at(n)] = {m_x[at(n)], m_z[at(n)]};

    // Pick numbers.
    m_firstPick.assign(Asource.size(), 0);
    int total = 0;
    for (std::size_t s = 0; s < Asource.size(); ++s) {
        // Picks are numbered through all shots: with 3, 2 and 4 receivers the shots start at 0, 3
        // and 5, and the total is 9. Shots running in parallel therefore write to different picks.
        m_firstPick[s] = total;
        total += static_cast<int>(Asource[s].receivers.size());
    }
    m_pickTotal = total;

    for (auto &slots : m_slots)
        slots->size(at(nodes), at(std::max(0, BlockCount)));
}

void refrcl::copySlowness()
{
    for (int i = 0; i < m_columns; ++i)
        for (int j = 0; j < m_rows; ++j) {
            // A cell that the Slowness table does not cover gets 0.
            double s = 0.0;
            if (at(i) < Slowness.size() && at(j) < Slowness[at(i)].size())
                s = Slowness[at(i)][at(j)];
            m_cellSlowness[at(i * m_rows + j)] = s;
        }
}

int refrcl::cellOfPoint(int point) const
{
    if (point < 0 || at(point) >= m_pointCode.size())
        return -1;
    const int code = m_pointCode[at(point)];
    // Undoes the coding of BuildGraph, so −10 gives cell 7. Points tied to a node, and unusable
    // ones, give −1.
    return code <= -3 ? -code - 3 : -1;
}

// ---------------------------------------------------------------------------------------------
// One shot.

void refrcl::markRegion(int shot, Slots &w) const
{
    const source &src = Asource[at(shot)];
    const int P = m_perimeter;
    const auto flagCell = [&](int cell) {
        for (int p = 0; p < P; ++p)
            w.region[at(m_cellNodes[at(cell) * at(P) + at(p)])] = 1;
    };
    const auto flagPoint = [&](int point) {
        if (point < 0 || at(point) >= m_pointCode.size())
            return;
        const int code = m_pointCode[at(point)];
        if (code >= 0)
            w.region[at(code)] = 1;
        else if (code <= -3)
            flagCell(-code - 3);
    };
    // The shot and the receivers are flagged whatever the circles say, so that the search has a
    // place to start and places to end. shotTimes has checked the shot's point index before this
    // call.
    flagPoint(src.point);
    const aelectr &S = Points[at(src.point)];
    w.circles.clear();
    for (const receiver &r : src.receivers) {
        if (r.point < 0 || at(r.point) >= Points.size())
            continue;
        flagPoint(r.point);
        const aelectr &Rc = Points[at(r.point)];
        const double len = std::hypot(S.x - Rc.x, S.z - Rc.z);
        Circle c{};
        c.cx = 0.5 * (S.x + Rc.x);
        c.cz = 0.5 * (S.z + Rc.z);
        // For a shot at 0 and a receiver at 100 the centre is 50 and the radius 51.25, so both
        // ends lie a little inside.
        c.rho = 1.025 * len / 2.0;
        c.ux = len > 0.0 ? (S.x - Rc.x) / len : 0.0;
        c.uz = len > 0.0 ? (S.z - Rc.z) / len : 0.0;
        w.circles.push_back(c);
    }
    // Largest first, so a circle needs comparing only with those already kept.
    std::stable_sort(w.circles.begin(), w.circles.end(),
                     [](const Circle &a, const Circle &b) { return a.rho > b.rho; });
    std::vector<Circle> active;
    for (const Circle &c : w.circles) {
        // Coverage is judged by the four outermost points along the axes. With the shot at 0 and
        // receivers at 100 and 60, the second circle spans −0.75 to 60.75, inside the first one's
        // −1.25 to 101.25, and is dropped.
        const double ex[4] = {c.cx - c.rho, c.cx + c.rho, c.cx, c.cx};
        const double ez[4] = {c.cz, c.cz, c.cz - c.rho, c.cz + c.rho};
        bool covered = false;
        for (const Circle &a : active) {
            bool all = true;
            for (int e = 0; e < 4 && all; ++e)
                all = std::hypot(ex[e] - a.cx, ez[e] - a.cz) <= a.rho;
            if (all) {
                covered = true;
                break;
            }
        }
        if (!covered)
            active.push_back(c);
    }
    if (active.empty())
        return;
    // The common bounding box spares most distant nodes the test against each circle.
    double x0 = 1e300, x1 = -1e300, z0 = 1e300, z1 = -1e300;
    for (const Circle &c : active) {
        x0 = std::min(x0, c.cx - c.rho);
        x1 = std::max(x1, c.cx + c.rho);
        z0 = std::min(z0, c.cz - c.rho);
        z1 = std::max(z1, c.cz + c.rho);
    }
    const std::size_t nodes = m_x.size();
    for (std::size_t n = 0; n < nodes; ++n) {
        const double x = m_x[n];
        const double z = m_z[n];
        if (w.region[n] || x < x0 || x > x1 || z < z0 || z > z1)
            continue;
        for (const Circle &c : active) {
            const double dx = x - c.cx;
            const double dz = z - c.cz;
            const double d = std::sqrt(dx * dx + dz * dz);
            if (d > c.rho)
                continue;
            // Distance from the line through shot and receiver, by the cross product with the unit
            // direction; it is 0 when the two coincide.
            const double fromLine = std::abs(dx * c.uz - dz * c.ux);
            // Cuts off the two caps of the circle farthest from the line. With a radius of 51.25
            // the limit is 41: a node 45 straight below the centre is left out, one equally far
            // but only 40 off the line stays in.
            if (d <= 0.8 * c.rho || fromLine <= 0.8 * c.rho) {
                w.region[n] = 1;
                break;
            }
        }
    }
}

// The cell a ray between two nodes is charged to. Nodes on a common side may share two cells, and
// the one with the lower slowness wins, as it does in the search, where the earlier candidate
// stays. Returns −1 when no active cell holds both.
int refrcl::sharedCell(int a, int b) const
{
    int chosen = -1;
    double least = 1e19;
    for (int u = m_nodeCellStart[at(a)]; u < m_nodeCellStart[at(a + 1)]; ++u) {
        const int cell = m_nodeCells[at(u)].first;
        bool shared = false;
        for (int v = m_nodeCellStart[at(b)]; v < m_nodeCellStart[at(b + 1)] && !shared; ++v)
            shared = m_nodeCells[at(v)].first == cell;
        if (!shared)
            continue;
        const double s = m_cellActive[at(cell)] ? m_cellSlowness[at(cell)] : kInactiveSlowness;
        if (s < least) {
            least = s;
            chosen = cell;
        }
    }
    return chosen;
}

// Follows the pred links from the receiver's end back to the shot and adds each stretch to the
// block of its cell. Points inside a cell need an additional first or last leg, as they are not
// nodes themselves.
void refrcl::addRayLengths(int shot, int pick, double time, int startNode, int receiverCell,
                           double receiverX, double receiverZ, Slots &w)
{
    // Each length enters divided by the pick's time (the engine inverts log times); a time of 0
    // leaves the lengths as they are. Dividing here touches only the ray's own entries, not a
    // whole column of the Jacobian.
    const auto add = [&](int cell, double length) {
        const int b = cell >= 0 ? blockOfCell(cell) : -1;
        if (b < 0 || at(b) >= Jacobian.size() || at(pick) >= Jacobian[at(b)].size())
            return;
        // Added rather than set, since a ray can cross several cells of one block. A length of 5
        // on a pick of time 0.02 enters as 250.
        Jacobian[at(b)][at(pick)] += time != 0.0 ? length / time : length;
        w.touched[at(b)] = 1;
    };
    if (receiverCell >= 0)
        add(receiverCell, std::hypot(m_x[at(startNode)] - receiverX, m_z[at(startNode)] - receiverZ));
    int node = startNode;
    // The bound ends the walk after as many steps as there are nodes, more than a path without
    // repeats can have.
    for (std::size_t guard = 0; guard < m_x.size(); ++guard) {
        const int prev = w.pred[at(node)];
        if (prev < 0)
            break;
        add(sharedCell(node, prev), dist(node, prev));
        node = prev;
    }
    const int shotCell = cellOfPoint(Asource[at(shot)].point);
    if (shotCell >= 0) {
        // The walk has ended at the node where the ray left the shot's cell; this is the stretch
        // between that node and the shot.
        const aelectr &S = Points[at(Asource[at(shot)].point)];
        add(shotCell, std::hypot(m_x[at(node)] - S.x, m_z[at(node)] - S.z));
    }
}

// Runs one shot from start to end, writing only its own receivers, its own picks and the slots of
// the given worker.
void refrcl::shotTimes(int shot, int worker)
{
    Slots &w = *m_slots[at(worker)];
    source &src = Asource[at(shot)];
    const auto unreachAll = [&] {
        for (receiver &r : src.receivers)
            r.time = kMissing;
    };
    if (src.point < 0 || at(src.point) >= Points.size() || m_x.empty()
        || at(src.point) >= m_pointCode.size() || m_pointCode[at(src.point)] == -1) {
        unreachAll();
        return;
    }
    const std::size_t nodes = m_x.size();
    std::fill(w.time.begin(), w.time.end(), kUnreachedTime);
    std::fill(w.pred.begin(), w.pred.end(), -1);
    std::fill(w.qpos.begin(), w.qpos.end(), -1);
    std::fill(w.region.begin(), w.region.end(), 0);
    std::fill(w.done.begin(), w.done.end(), 0);

    markRegion(shot, w);
    // A node outside the region gets a time below every other, so the search's one test "the
    // neighbour's time exceeds the current one" leaves out both those nodes and the done ones
    // (whose times never exceed the current node's).
    int flagged = 0;
    for (std::size_t n = 0; n < nodes; ++n) {
        flagged += w.region[n];
        if (!w.region[n])
            w.time[n] = -1.0;
    }
    // Only flagged nodes are ever queued, each at one position, so this capacity cannot be
    // exceeded.
    w.tournament.setup(flagged);

    int queued = 0;
    const auto enqueue = [&](int node, double t, int from) {
        // A position is given on first reach and kept, so a later improvement lowers the same
        // entry instead of adding a second one.
        if (w.qpos[at(node)] < 0) {
            w.qpos[at(node)] = queued;
            w.queue[at(queued)] = node;
            ++queued;
        }
        w.tournament.lower(w.qpos[at(node)], t);
        w.time[at(node)] = t;
        w.pred[at(node)] = from;
    };

    const aelectr &S = Points[at(src.point)];
    const int shotCode = m_pointCode[at(src.point)];
    const int P = m_perimeter;
    if (shotCode >= 0) {
        enqueue(shotCode, 0.0, -1);
    } else {
        // A shot inside a cell seeds the whole perimeter with straight-ray times: a node 3 away at
        // slowness 0.002 starts at 0.006. Their pred stays −1, which is where addRayLengths stops.
        const int cell = -shotCode - 3;
        const double s = m_cellSlowness[at(cell)];
        for (int p = 0; p < P; ++p) {
            const int n = m_cellNodes[at(cell) * at(P) + at(p)];
            if (!w.region[at(n)])
                continue;
            const double t = std::hypot(m_x[at(n)] - S.x, m_z[at(n)] - S.z) * s;
            if (t < w.time[at(n)])
                enqueue(n, t, -1);
        }
    }

    // The search.
    for (std::size_t processed = 0; processed < nodes; ++processed) {
        const int pos = w.tournament.popMin();
        if (pos < 0)
            break;
        const int u = w.queue[at(pos)];
        w.done[at(u)] = 1;
        const double tu = w.time[at(u)];
        const double xu = m_x[at(u)];
        const double zu = m_z[at(u)];
        for (int k = m_nodeCellStart[at(u)]; k < m_nodeCellStart[at(u + 1)]; ++k) {
            const auto [cell, position] = m_nodeCells[at(k)];
            if (!m_cellActive[at(cell)])
                continue;
            const double s = m_cellSlowness[at(cell)];
            const int *list = &m_cellNodes[at(cell) * at(P)];
            // Only the links of this node's position in the cell are tried; list turns the linked
            // positions into nodes.
            for (int l = m_linkStart[at(position)]; l < m_linkStart[at(position + 1)]; ++l) {
                const int v = list[m_links[at(l)]];
                const double tv = w.time[at(v)];
                if (!(tv > tu))
                    continue;
                const double dx = m_xz[at(v)].re - xu;
                const double dz = m_xz[at(v)].im - zu;
                const double cand = tu + std::sqrt(dx * dx + dz * dz) * s;
                if (cand < tv)
                    enqueue(v, cand, u);
            }
        }
    }

    // Receivers.
    int pick = m_firstPick[at(shot)];
    for (receiver &r : src.receivers) {
        // The number advances for skipped receivers too, keeping the picks in step with
        // m_firstPick.
        const int i = pick++;
        if (r.point < 0 || at(r.point) >= m_pointCode.size() || m_pointCode[at(r.point)] == -1) {
            r.time = kMissing;
            continue;
        }
        const int code = m_pointCode[at(r.point)];
        const aelectr &Rc = Points[at(r.point)];
        // Start of the ray for addRayLengths: the receiver's own node, or the perimeter node
        // chosen below.
        int from = code;
        int cell = -1;
        double t;
        if (code >= 0) {
            t = w.region[at(code)] ? w.time[at(code)] : kUnreachedTime;
        } else {
            // The perimeter node through which the receiver is reached first. (The nearest
            // node is not it: a ray from the far side would be made to detour.)
            cell = -code - 3;
            const double s = m_cellSlowness[at(cell)];
            t = kUnreachedTime;
            for (int p = 0; p < P; ++p) {
                const int n = m_cellNodes[at(cell) * at(P) + at(p)];
                // Nodes the search never reached still hold kUnreachedTime and cannot carry the
                // ray.
                if (!w.region[at(n)] || !(w.time[at(n)] < kUnreachedTime))
                    continue;
                const double arrival = w.time[at(n)] + std::hypot(m_x[at(n)] - Rc.x, m_z[at(n)] - Rc.z) * s;
                if (arrival < t) {
                    t = arrival;
                    from = n;
                }
            }
        }
        // A receiver no path reaches is left out of the data rather than kept at a huge time.
        if (!(t < kUnreachedTime)) {
            r.time = kMissing;
            continue;
        }
        r.time = t;
        if (m_rays)
            addRayLengths(shot, i, t, from, cell, Rc.x, Rc.z, w);
    }
}

void refrcl::runShots()
{
    // The calling thread returns from here only when every shot is done. Ten shots on four workers
    // go out in chunks of 3, 3, 3 and 1; the caller meanwhile waits and runs pump, or without
    // workers runs it before each shot.
    const int shots = static_cast<int>(Asource.size());
    if (m_pool->hasWorkers()) {
        // Every shot runs whole on one worker with that worker's slots.
        m_pool->run(
            shots,
            [this](int begin, int end, int worker) {
                for (int s = begin; s < end; ++s)
                    shotTimes(s, worker);
            },
            pump);
    } else {
        for (int s = 0; s < shots; ++s) {
            if (pump)
                pump();
            shotTimes(s, 0);
        }
    }
    // Counted after the run, on one thread, so the workers share no counter.
    m_unreached = 0;
    for (const source &src : Asource)
        for (const receiver &r : src.receivers)
            m_unreached += isMissing(r.time) ? 1 : 0;
}

void refrcl::CalcTimes(bool rebuildGraph)
{
    // Only changed numbers of points or shots are noticed here. After moving points, altering the
    // mesh or changing the receivers of a shot, the caller has to ask for the rebuild.
    if (rebuildGraph || m_pointCode.size() != Points.size() || m_firstPick.size() != Asource.size())
        BuildGraph();
    copySlowness();
    runShots();
}

// Repeats the full forward run with ray tracing switched on, so the receiver times are renewed as
// well. Rows are blocks, columns are picks.
void refrcl::CalcJacobian()
{
    if (m_pointCode.size() != Points.size() || m_firstPick.size() != Asource.size())
        BuildGraph();
    const int blocks = std::max(0, BlockCount);
    // Starts from zero because the ray lengths are accumulated. The width comes from BuildGraph,
    // which therefore has to run first.
    Jacobian.assign(at(blocks), arofdoubleM(at(m_pickTotal), 0.0));
    for (auto &slots : m_slots)
        slots->touched.assign(at(blocks), 0);
    m_rays = true;
    copySlowness();
    runShots();
    m_rays = false;
    // Each worker marked crossed blocks in its own slots, so that no flag is written by two
    // threads; they are merged once all have finished.
    BlockCrossed.assign(at(blocks), false);
    for (const auto &slots : m_slots)
        for (int b = 0; b < blocks; ++b)
            if (slots->touched[at(b)])
                BlockCrossed[at(b)] = true;
}

} // namespace kestrane
