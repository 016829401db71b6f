#pragma once
// First-arrival times of seismic refraction picks on the inversion mesh, by the shortest path
// through a graph of nodes on the cell boundaries (corners and secondary nodes on every side),
// and the ray lengths of each pick in each inversion block (the Jacobian of ln t by the block's
// slowness). The engine fills the inputs of FirstArrivalModeller; this class computes.
//
// Shots are independent jobs on a WorkerPool of min(4, threads) workers; every worker owns one
// set of per-node slots (times, predecessors, queue positions, flags) on the one shared graph,
// so results do not depend on the number of workers.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/first_arrival_modeller.h"

namespace kestrane {

class WorkerPool;

// The time a node keeps when no path reaches it.
inline constexpr double kUnreachedTime = 1e19;

// The priority queue of one shot: a flat tournament of one or two item levels over the queue
// positions (the nodes in the order first queued). Lowering a time and taking the minimum touch
// at most a few times k items; of equal times the one met first wins.
class ArrivalTournament
{
public:
    struct Item {
        int index = 0;       // level 0: queue position; above: the item index one level down
        double value = 1e19; // the least time below it
        bool empty = true;
    };

    // Sizes the levels for n queue positions: c = 2 when sqrt(n) < 50, else 3; k = ceil(n^(1/c));
    // c - 1 levels, each ceil(items below / k) long. Every item starts empty at 1e19.
    void setup(int n);
    // The node at queue position `pos` now has time t.
    void lower(int pos, double t);
    // Takes the queue position of the least time (-1 when the queue is empty); that position is
    // done from now on, and its item is rebuilt from the positions not yet done.
    int popMin();

    int fanOut() const { return m_k; }
    // Items per level, level 0 first.
    std::vector<int> levelSizes() const;

private:
    int m_k = 1;
    std::vector<std::vector<Item>> m_levels;
    // The time of every queue position, 1e10 before it is queued and once it is done: the
    // rebuild of an item reads k neighbouring values, not k scattered nodes.
    std::vector<double> m_value;
};

class refrcl : public FirstArrivalModeller
{
public:
    // threads: 0 for the processors of the machine; tests force a count. The pool has
    // min(4, threads) workers, none below two.
    explicit refrcl(int threads = 0);
    ~refrcl() override;

    void CalcTimes(bool rebuildGraph) override;
    void CalcJacobian() override;

    // Served between shots when no workers exist (the window stays alive).
    std::function<void()> pump;

    // Nodes per horizontal and per vertical cell side, both corners included.
    int N1 = 10;
    int N2 = 10;

    // After CalcTimes: receivers that no path reaches (their time is kMissing) and the picks
    // counted over all shots.
    int UnreachedCount() const { return m_unreached; }
    int PickTotal() const { return m_pickTotal; }
    int NodeCount() const { return static_cast<int>(m_x.size()); }
    int WorkerCount() const;
    // The point code of each point after the graph build: -1 not attached, >= 0 the node it sits
    // on, <= -3 inside cell -code - 3 (cell number column x rows + row).
    const std::vector<int> &PointCodes() const { return m_pointCode; }

    // Builds the graph from the mesh and attaches the points (done by CalcTimes on rebuild).
    void BuildGraph();

private:
    struct Slots;

    void copySlowness();
    void runShots();
    void shotTimes(int shot, int worker);
    void markRegion(int shot, Slots &w) const;
    int cellOfPoint(int point) const; // -1 when the point sits on a node
    void addRayLengths(int shot, int pick, double time, int startNode, int receiverCell,
                       double receiverX, double receiverZ, Slots &w);
    int sharedCell(int a, int b) const;
    int blockOfCell(int cell) const;
    double dist(int a, int b) const;

    bool m_rays = false; // ray lengths are summed (CalcJacobian)
    int m_columns = 0;
    int m_rows = 0;
    int m_perimeter = 0;
    int m_unreached = 0;
    int m_pickTotal = 0;

    std::vector<double> m_x, m_z;                    // node positions
    std::vector<complexM> m_xz;                      // the same side by side, for the search
    std::vector<int> m_nodeCellStart;                // per node, into m_nodeCells
    std::vector<std::pair<int, int>> m_nodeCells;    // (cell, perimeter position)
    std::vector<int> m_cellNodes;                    // cells x perimeter
    std::vector<double> m_cellSlowness;              // per cell
    std::vector<std::uint8_t> m_cellActive;          // per cell
    std::vector<int> m_linkStart;                    // per perimeter position, into m_links
    std::vector<int> m_links;                        // linked perimeter positions
    std::vector<int> m_pointCode;
    std::vector<int> m_firstPick;                    // per shot

    std::unique_ptr<WorkerPool> m_pool;
    std::vector<std::unique_ptr<Slots>> m_slots;
};

} // namespace kestrane
