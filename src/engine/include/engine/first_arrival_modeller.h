#pragma once
// The first-arrival modeller on the inversion mesh, as the engine sees it: the data the engine
// hands it before a time computation (mesh, blocks, shot and receiver points, sources, slowness
// model) and the times it hands back. The sounding layer supplies the modeller that computes;
// the engine owns it and fills these fields.

#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

// One shot or receiver position of the modeller.
struct aelectr {
    double x = 0.0;
    double y = 0.0;     // not used by the mesh modeller; always 0
    double z = 0.0;     // depth below the model top: depth below the surface + relief depth
    double depth = 0.0; // depth below the surface
};

// One receiver of a source.
struct receiver {
    int point = -1;        // index into the point list; -1 when the position is unknown
    double distance = 0.0; // straight distance to the shot; kMissing without a shot or point
    double time = 0.0;     // computed first-arrival time
    double observed = kMissing; // observed first-arrival time (the pick)
    double reference = 1.0;     // times are divided by it before their logarithm is taken
};

// One shot with its receivers.
struct source {
    int point = -1; // index into the point list; -1 when the position is unknown
    std::vector<receiver> receivers;
};

class FirstArrivalModeller
{
public:
    virtual ~FirstArrivalModeller() = default;

    // The mesh. X nodes are the modeller's own copy; Z nodes and relief are the engine's arrays,
    // read through these pointers, so a new mesh handed to the engine reaches the modeller too.
    arofdoubleM XNodes;
    const arofdoubleM *ZNodes = nullptr;
    const arofdoubleM *Relief = nullptr;
    // How node depths follow the relief (the mesh's own rule): the largest relief depth and the
    // topography coefficient; 0 puts every node at relief + Z node.
    double ReliefDepth = 0.0;
    double TopoCoefficient = 0.0;
    // The inversion blocks: block of each cell [row][column] (-1 fixed), the active blocks, the
    // (column, row) cells of each block and their number.
    ararofintM CellBlock;
    arofintM ActiveBlocks;
    std::vector<points> BlockCells;
    int BlockCount = 0;

    std::vector<aelectr> Points; // shot and receiver positions
    std::vector<source> Asource; // one per shot of the line

    // Cell slowness [column][row], written before every time computation.
    ararofdoubleM Slowness;

    // Per block: rays of the last time computation cross it. Empty: every block counts as
    // crossed.
    arofboolM BlockCrossed;
    // After CalcJacobian: d ln(time of pick k) / d (slowness parameter of block j) as
    // Jacobian[j][k], picks counted source by source, receiver by receiver.
    std::vector<arofdoubleM> Jacobian;
    // Fills Jacobian for the current slowness model. The engine's stand-in computes nothing.
    virtual void CalcJacobian() {}
    // Computes the time of every receiver of every source on the current slowness model, first
    // rebuilding the node graph from the mesh when rebuildGraph is set. The engine's stand-in
    // computes nothing.
    virtual void CalcTimes(bool rebuildGraph) { (void)rebuildGraph; }

    // The number of picks: the receivers of all sources.
    int PickCount() const
    {
        std::size_t n = 0;
        for (const source &s : Asource)
            n += s.receivers.size();
        return static_cast<int>(n);
    }
};

} // namespace kestrane
