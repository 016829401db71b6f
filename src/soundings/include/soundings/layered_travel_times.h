#pragma once
// First-arrival times of the line's seismic picks on the layered model: shortest paths over a
// graph of nodes on the surface and on every layer boundary, each link a straight segment inside
// one layer timed by the layer's slowness, which varies laterally between evenly spaced slowness
// nodes and is constant in depth. With derivatives, every pick also gets the derivative of its
// time by every boundary node and every slowness node, divided by its time.
//
// Depths are those of the layered model: metres below the highest relief point. The relief, the
// layer boundaries and the shots' and receivers' depths (their depth below the surface plus the
// relief there) are all in that frame.
//
// The layered window fills `layers` (boundaries of layers 1 and deeper, slownesses of all) and
// `relief`, points the model at the line's gathers, and calls: after a change of the layout
// CollectSRTPoints and LayeredTravelTimes(rebuild); after a change of values SyncBoundaryNodes
// and LayeredTravelTimes without rebuild; SizeSRTDerivatives before an inversion.

#include <cstdint>
#include <memory>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/progress.h"
#include "numerics/sse_vector.h"
#include "survey/soundings.h"

namespace kestrane {

namespace raytr {

// One layer of the modeller; layer 0 lies under the surface, layer k ≥ 1 below boundary k.
struct layer {
    int nodecount = 0;  // slowness nodes
    int firstnode = 0;  // the first graph node of the layer's top boundary (the surface for 0)
    int lastnode = 0;   // its last graph node
    arofdoubleM slownesses; // per slowness node, the reciprocal of the velocity
    int boundaryoffset = 0; // this boundary's first and last number among the boundary parameters
    int boundarylast = 0;
    int slownessoffset = 0; // this layer's first and last number among the slowness parameters
    int slownesslast = 0;
    arofcomplexM boundary;  // top boundary (x, depth), k ≥ 1; the surface points for layer 0
};

} // namespace raytr

using alay = std::vector<raytr::layer>;

// Fine nodes inserted between two boundary nodes, plus one: every boundary interval is divided
// into this many steps.
inline constexpr int kBoundarySteps = 26;
// A shot or receiver deeper than this below the surface gets a node of its own.
inline constexpr double kBuriedDepth = 0.1;
// The least computed time of a pick.
inline constexpr double kLeastPickTime = 0.01;

// One graph node.
struct arnode {
    double x = 0.0;
    double z = 0.0;
    bool main = false; // lies at a boundary node of the model
    int index = 0;
    int listpos = 0;   // position in its boundary's node list
    int boundary = 0;  // 0 the surface
    bool buried = false; // a buried shot or receiver inside the surface list
};

// The modeller's working fields of one gather (the gather itself keeps only what was read).
struct SRTGatherWork {
    double shotz = 0.0;    // shot depth in the model frame
    int shotnode = -1;
    arofdoubleM recz;      // receiver depths in the model frame
    arofintM recnode;
    arofintM datumindex;   // running number of each pick over the line
    arofdoubleM offsets;   // straight shot-receiver distance, 1.0 where it would be 0
};

class WorkerPool;

// Gathers are searched side by side by at most this many workers.
inline constexpr int kLayeredTimesPoolLimit = 8;

class LayeredTimeModel
{
public:
    // threads: 0 for the processors of the machine; tests force a count. With fewer than two
    // workers the calling thread searches the gathers one after the other.
    explicit LayeredTimeModel(int threads = 0);
    ~LayeredTimeModel();
    LayeredTimeModel(const LayeredTimeModel &) = delete;
    LayeredTimeModel &operator=(const LayeredTimeModel &) = delete;
    LayeredTimeModel(LayeredTimeModel &&) noexcept;

    int workerCount() const;

    // The model: at least two layers; every boundary as many nodes as boundary 1.
    alay layers;
    // The surface as (x, depth below the highest point): the mesh's X nodes with their relief.
    arofcomplexM relief;
    // The layered window's "for Z": ticked, boundary parameters are depths; clear, thicknesses
    // (a boundary's derivatives then gather those of every deeper boundary).
    bool forZ = true;
    // The stop source the command listens to.
    StopSource stopSource = StopSource::RunButton;
    // Look at every candidate node and, in the feasibility test, at every boundary vertex one
    // by one, instead of passing by what cannot change the outcome: the same results, slower;
    // kept to check the faster search against.
    bool plainScan = false;

    // The line's gathers: read, and their computed times written. The caller keeps them alive.
    void setData(adatasurv *data) { m_data = data; }
    adatasurv *data() const { return m_data; }

    // The sorted distinct shot and receiver points, and every gather's working arrays sized.
    void CollectSRTPoints();
    // One derivative vector per boundary and slowness parameter, one entry per pick.
    void SizeSRTDerivatives();
    // The computed time of every pick and, with `derivs`, the derivative vectors. With
    // `rebuild` the graph is built and the picks attached first. Returns false when the stop
    // source asked to stop (between gathers); fails for a model it cannot take.
    Expected<bool> LayeredTravelTimes(bool rebuild, bool derivs, Progress &progress);
    // Main nodes to their boundary nodes' depths, the fine nodes between them linearly.
    void SyncBoundaryNodes();

    // Read access for the inversion and the tests.
    const std::vector<std::unique_ptr<TSSEVector>> &derivatives() const { return m_derivs; }
    int boundaryParameterCount() const { return m_boundaryParams; }
    int slownessParameterCount() const { return m_slownessParams; }
    int pickCount() const { return m_picks; }
    const std::vector<SRTGatherWork> &gathers() const { return m_gathers; }
    const std::vector<arnode> &nodes() const { return arnodes; }
    int surfaceNodeCount() const { return m_surfaceCount; }
    const arofcomplexM &srtPoints() const { return m_points; }
    // Bytes held by the segment cache after the last computation.
    std::size_t cacheBytes() const;
    // Per node, its predecessor on the paths of the last gather the calling thread searched
    // (every gather with one thread); -1 where no path reached.
    const std::vector<int> &lastPredecessors() const;

private:
    struct Shot;

    Expected<void> checkModel() const;
    void BuildLayerNodes();
    void PrepareSRTPicks();
    void prepareSlowness();
    void prepareBlocks();
    bool LayeredShotTimes(int gather, Shot &s);
    int SegmentState(int a, int b);
    int SegmentFeasible(int a, int b) const;
    double SegmentTime(int a, int b, int state, double length, int &layerOut) const;
    double layerTime(int a, int b, int layerIndex, double length) const;
    void SlownessDerivatives(int a, int b, int layerIndex, double length, std::vector<double> &acc) const;
    void BoundaryDerivatives(int a, int b, double time, double length, std::vector<double> &acc) const;
    double reliefAt(double x) const;
    int fineIndex(int node) const; // -1 for surface nodes

    adatasurv *m_data = nullptr;
    arofcomplexM m_points; // distinct (x, depth below the surface), sorted by x
    std::vector<SRTGatherWork> m_gathers;

    std::vector<arnode> arnodes;
    int m_surfaceCount = 0;
    int m_fineCount = 0;          // nodes per boundary
    arofdoubleM m_fineX;          // the fine x list
    arofcomplexM m_reliefKept;    // relief points standing for the surface in the tests
    arofdoubleM m_mainX;          // the x of boundary 1's nodes
    bool m_built = false;

    // Slowness of each layer per node x, and its integral from the first slowness node: the
    // time of a segment is its length times the mean slowness over its x range.
    std::vector<arofdoubleM> m_fineSlow, m_fineIntegral; // [layer][fine index]
    arofdoubleM m_surfSlow, m_surfIntegral;              // layer 0, per surface node
    // Per layer and node x, the slowness interval and weights (surface nodes: layer 0 only).
    struct Weights {
        int left = 0, right = 0;
        double wl = 1.0, wr = 0.0;
    };
    std::vector<std::vector<Weights>> m_fineWeights; // [layer][fine index]
    std::vector<Weights> m_surfWeights;
    std::vector<arofdoubleM> m_nodePositions; // [layer][slowness node] x

    // Segment cache: per node, one byte per node of its own boundary and of the boundaries
    // above and below (0 unknown, 1 impossible, 2 + side for a possible segment), each pair
    // written in both nodes' rows so that a search reads its candidates' bytes in a run; in one
    // zeroed block whose untouched pages cost nothing. A dense [node][difference] table of
    // records would take hundreds of megabytes on models users build.
    struct CacheDeleter {
        void operator()(std::uint8_t *p) const;
    };
    std::unique_ptr<std::uint8_t[], CacheDeleter> m_cache;
    std::vector<std::size_t> m_cacheStart; // per node, the first byte of its row
    std::size_t m_cacheSize = 0;
    arofintM m_rowFirst, m_rowLast; // per node, the first and last node its row covers
    arofdoubleM m_nx, m_nz; // node positions side by side for the search
    // Per node, where its x falls among the boundary nodes' x and the kept relief points: the
    // first at or right of it, and for the boundary nodes also the last at or left of it.
    arofintM m_mainFrom, m_mainTo, m_reliefFrom;

    // Runs of kSearchBlock neighbouring nodes of one boundary list, with their depth range, and
    // per layer the least slowness less what the rounding of its running integral can take
    // off a segment's mean slowness per metre of horizontal extent: a candidate block whose
    // nodes cannot be reached sooner at that slowness than they already are is passed by.
    int m_surfaceBlocks = 0, m_fineBlocks = 0; // blocks of the surface list and of one boundary
    arofdoubleM m_blockZ0, m_blockZ1;
    arofdoubleM m_slowFloor, m_slowSlack; // [layer]
    // Per boundary, the least and largest depth of its model nodes over every run of 2^j of
    // them (level j at j × the node count): a stretch of the boundary far enough from a
    // segment passes its test as a whole.
    std::vector<arofdoubleM> m_mainLeast, m_mainMost;

    int m_boundaryParams = 0;
    int m_slownessParams = 0;
    int m_picks = 0;
    std::vector<std::unique_ptr<TSSEVector>> m_derivs;

    std::vector<std::unique_ptr<Shot>> m_shots; // per worker
    std::unique_ptr<WorkerPool> m_pool;
};

} // namespace kestrane
