#pragma once
// Private interface between the field builders (mesh matrix, polygon field) and their vector
// kernels. Each instruction set has its own translation unit compiled with its own flags; this
// header is plain data so that no inline library code compiled for a wider instruction set can
// leak into the rest of the program.

namespace kestrane::forward_kernel {

// The widest vector (AVX-512: 8 doubles). Every block of stations is a multiple of it.
inline constexpr int kMaxLanes = 8;

// Station-independent coefficients of one edge from (X1, Z1) to (X2, Z2), the value (density or
// magnetisation) included. d is the signed angle the edge subtends at the station, L the
// difference of the log squared distances of its ends (edge_term.h).
struct EdgeGravity {
    double q;  // nx * X1 + nz * Z1: the distance term p = q - nx * xs - nz * zs
    double nx; // unit normal
    double nz;
    double a;  // 2 G nz: coefficient of the angle difference
    double b;  // G nx: coefficient of the log-distance difference
};
struct EdgeMagnetic {
    double u1, u2; // cx part: J (nx th + nz L) = u1 d + u2 L
    double v1, v2; // sz part: J (nz th - nx L) = v1 d + v2 L
};

// A block of consecutive data and its evaluation lanes: lanes [0, planeLanes) hold the first
// evaluation of each datum, lanes [planeLanes, 2 planeLanes) the second (gradients) when
// twoPlanes. Unused lanes repeat a real station with weight 0.
struct Block {
    int firstDatum;
    int dataCount;
    int laneOffset; // into the lane arrays
    int planeLanes; // multiple of kMaxLanes
    bool twoPlanes;
};

// Per lane: station x and z (offsets and lift applied); gravity: weight in wx; magnetics:
// weight * cx factor in wx, weight * sz factor in wz.
struct LaneData {
    const double *x;
    const double *z;
    const double *wx;
    const double *wz;
};

struct Plan {
    bool magnetic;
    int columns;
    int rows;
    const double *x;     // columns + 1
    const double *depth; // (columns + 1) * (rows + 1)
    const EdgeGravity *topGravity;   // edges (c, r)-(c + 1, r): columns * (rows + 1), gravity only
    const EdgeMagnetic *topMagnetic; // the same, magnetics only
    double gravityConstant;             // G of the vertical edges (gravity)
    double fieldA;                      // A of the inducing field (vertical edges, magnetics)
    LaneData lanes;
    double *matrix;    // 64-byte aligned
    int pitch;         // entries from one row to the next, a multiple of kMaxLanes
    bool streamStores; // non-temporal stores (large matrices)
};

// Doubles of scratch space one call needs for a block of `planeLanes` (times two planes).
inline long scratchDoubles(const Plan &plan, int planeLanes)
{
    const long lanes = 2L * planeLanes;
    const long nodes = plan.rows + 1;
    return lanes * (4 * nodes + 2 * nodes + 4 * plan.rows) + kMaxLanes * 2;
}

// The field of polygon edges at the lanes of one block. Edges come in groups, each the edges of
// one output row (a polygon of the sensitivity matrix, or every polygon in one row for a plain
// field); group g writes rows[g][firstDatum .. firstDatum + dataCount).
struct PolygonPlan {
    bool magnetic;
    int vertexCount;
    const double *vx; // vertex positions: nodes and their extension images
    const double *vz;
    const int *edgeFrom; // vertex indices of each edge
    const int *edgeTo;
    const EdgeGravity *gravityEdges;   // per edge, gravity only
    const EdgeMagnetic *magneticEdges; // per edge, magnetics only
    int groups;
    const int *groupStart; // groups + 1 entries: the edges of group g are [start[g], start[g+1])
    double *const *rows;   // output row of each group
    LaneData lanes;
};

inline long polygonScratchDoubles(const PolygonPlan &plan, int planeLanes)
{
    const long lanes = 2L * planeLanes;
    return lanes * 2 * plan.vertexCount + lanes + kMaxLanes * 2;
}

// One function of each kind per instruction set (nullptr when not built; the base kernels are
// SSE2 on x86-64 and plain doubles elsewhere).
// Cells [begin, end) of one block of the mesh matrix.
using CellsFn = void (*)(const Plan &, const Block &, int begin, int end, double *scratch);
// Every edge group of a polygon plan for one block.
using PolygonFn = void (*)(const PolygonPlan &, const Block &, double *scratch);

struct Kernels {
    CellsFn cells;
    PolygonFn polygons;
};

Kernels kernelsBase();
Kernels kernelsAvx2();   // {nullptr, nullptr} when not built
Kernels kernelsAvx512(); // {nullptr, nullptr} when not built

} // namespace kestrane::forward_kernel
