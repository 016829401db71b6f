/*
 * Finds first-arrival times through a stack of layers by a shortest-path search over nodes on the
 * surface and the layer boundaries, and derives from the paths how receiver times depend on
 * boundary depths and slownesses. Shot and receiver positions are collected first, then turned
 * together with the layers into one numbered node graph, whose depth, slowness and block tables
 * are refreshed before searching. LayeredTravelTimes runs these steps in order; LayeredShotTimes
 * then searches one gather, and the predecessors it leaves are walked back from the receivers. The
 * graph tables stay fixed while searches run. Workers share the byte cache of segment states
 * through atomics, and each has its own Shot.
 */
#include "soundings/layered_travel_times.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <limits>
#include <numeric>

#include "numerics/interpolation.h"
#include "numerics/translatable.h"
#include "numerics/worker_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrane {

namespace {

// Time of a node that no path has reached. The search stops when the least time left is still this
// large.
constexpr double kUnreached = 1e19;
// Time of a segment in a layer that does not exist, such as the one above the surface. It exceeds
// kUnreached, so adding it to a time cannot improve even an unreached node.
constexpr double kNoLayer = 1e30;
// A vertex whose depth differs from the segment's by no more than this counts as lying on it, so
// the segment's own end nodes do not block it through rounding.
constexpr double kFlatTolerance = 1e-8;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Cache bytes: 0 not yet computed, 1 impossible, 2 + (side + 1) possible.
constexpr std::uint8_t kUnknown = 0;
constexpr std::uint8_t kImpossible = 1;

// How a tested boundary stands to the segment. Vertices of a Below boundary may not lie above the
// segment, those of an Above boundary may not lie below it, and those of the segment's Own
// boundary may lie on one side but not on both.
enum class Role { Below, Own, Above };

// Nodes per block of the candidate search.
constexpr int kSearchBlock = 16;
// Stretches of boundary vertices the feasibility test looks at one by one rather than halving.
constexpr int kShortStretch = 16;

} // namespace

// The state of one shot's search: per node its time, predecessor, last segment and flags, the
// node list in the order the search takes it, and a binary heap over the listed nodes not yet
// taken, keyed by (time, list position) so that of equal times the earlier listed one comes
// first.
struct LayeredTimeModel::Shot {
    // From the shot to the node along the best path so far; during a search it falls and does not
    // rise again.
    std::vector<double> time;
    // All three hold -1 for nothing yet. The shot is its own predecessor, which marks the start of
    // a path, and heapPos goes back to -1 when a node is taken from the heap.
    std::vector<int> pred, listpos, heapPos;
    std::vector<std::uint8_t> done, excluded;
    std::vector<std::uint8_t> closed; // done or excluded
    std::vector<int> list, heap;
    std::vector<int> fineOrder, surfOrder; // by distance of x from the shot, for nodes at the shot's x
    // Per block of candidates, at least the largest time of its nodes not yet taken (times only
    // fall, so an old value stays an upper bound); -inf when none is left to improve.
    std::vector<double> blockMax;
    // Blocks looked at while the current node is expanded; their blockMax is computed anew before
    // the next node is taken.
    std::vector<int> touched;

    // List positions are distinct, so this is a strict order without ties and the sequence of
    // nodes taken is reproducible. The search changes list positions by swapping, and has to
    // repair the heap when it does.
    bool less(int a, int b) const
    {
        const double ta = time[at(a)], tb = time[at(b)];
        return ta < tb || (ta == tb && listpos[at(a)] < listpos[at(b)]);
    }
    // The one way an entry is written into the heap, so that heapPos stays the inverse of heap.
    void place(std::size_t i, int node)
    {
        heap[i] = node;
        heapPos[at(node)] = static_cast<int>(i);
    }
    // Moves the entry at i towards the root. Earlier parents slide down into the gap and the node
    // is written once at the end; from i = 4 the first parent looked at is (4 - 1) / 2 = 1.
    void up(std::size_t i)
    {
        const int node = heap[i];
        while (i > 0) {
            const std::size_t parent = (i - 1) / 2;
            if (!less(node, heap[parent]))
                break;
            place(i, heap[parent]);
            i = parent;
        }
        place(i, node);
    }
    // The opposite of up, for an entry whose key has grown. The smaller of the two children rises
    // into the gap until neither comes before the node; the children of 1 are 3 and 4.
    void down(std::size_t i)
    {
        const int node = heap[i];
        const std::size_t n = heap.size();
        for (;;) {
            std::size_t c = 2 * i + 1;
            if (c >= n)
                break;
            if (c + 1 < n && less(heap[c + 1], heap[c]))
                ++c;
            if (!less(heap[c], node))
                break;
            place(i, heap[c]);
            i = c;
        }
        place(i, node);
    }
    void push(int node)
    {
        heap.push_back(node);
        up(heap.size() - 1);
    }
    // v reached from f (taken at time tf) by a segment of time t: listed on its first reach (so
    // the first of equal times keeps its place), improved when the segment makes it earlier.
    // The last segment of a path is found again from the nodes when it is needed.
    void relax(int v, bool listed, int f, double tf, double t)
    {
        // The node enters the heap with its old time, kUnreached, and list position. The
        // comparison below then lowers the time and restores the heap order.
        if (!listed) {
            listpos[at(v)] = static_cast<int>(list.size());
            list.push_back(v);
            push(v);
        }
        if (tf + t < time[at(v)]) {
            time[at(v)] = tf + t;
            pred[at(v)] = f;
            // The time has only fallen, so the entry can only need to rise.
            up(at(heapPos[at(v)]));
        }
    }
    int pop()
    {
        // The heap must not be empty. Once the last entry is removed there may be nothing left to
        // put at the root, when that entry was the top itself.
        const int top = heap.front();
        heapPos[at(top)] = -1;
        const int last = heap.back();
        heap.pop_back();
        if (!heap.empty()) {
            place(0, last);
            down(0);
        }
        return top;
    }
};

// ---------------------------------------------------------------------------------------------

LayeredTimeModel::LayeredTimeModel(int threads)
    : m_pool(std::make_unique<WorkerPool>(kLayeredTimesPoolLimit, threads))
{
}

// The destructor and the move constructor are defined here because the model owns Shot objects,
// and Shot is a complete type only from its definition above.
LayeredTimeModel::~LayeredTimeModel() = default;
LayeredTimeModel::LayeredTimeModel(LayeredTimeModel &&) noexcept = default;

int LayeredTimeModel::workerCount() const { return m_pool->size(); }

double LayeredTimeModel::reliefAt(double x) const { return InterpPoints(relief, x); }

// Position of a node within its boundary's list, or -1 on the surface. Surface nodes are numbered
// first and each deeper boundary adds m_fineCount more: with 10 surface nodes and 41 per boundary,
// node 55 has (55 - 10) % 41 = 4.
int LayeredTimeModel::fineIndex(int node) const
{
    return node < m_surfaceCount ? -1 : (node - m_surfaceCount) % m_fineCount;
}

// Predecessors from the last gather searched by worker 0; with several workers, which gather that
// is depends on how the work was shared out. Before the first search an empty static vector is
// returned, so the reference stays valid.
const std::vector<int> &LayeredTimeModel::lastPredecessors() const
{
    static const std::vector<int> none;
    return m_shots.empty() ? none : m_shots.front()->pred;
}

// The segment cache is counted at the size laid out by BuildLayerNodes, whether or not it is
// allocated at the moment.
std::size_t LayeredTimeModel::cacheBytes() const
{
    return m_cacheSize + m_cacheStart.capacity() * sizeof(std::size_t);
}

// The cache comes from calloc in LayeredTravelTimes, so it has to go back through free and not
// delete.
void LayeredTimeModel::CacheDeleter::operator()(std::uint8_t *p) const { std::free(p); }

// Gathers the distinct shot and receiver positions that will become surface nodes, and sizes the
// work arrays of each gather. Node numbers are not known yet: they stay -1 until PrepareSRTPicks,
// which needs the built graph.
void LayeredTimeModel::CollectSRTPoints()
{
    m_points.clear();
    m_gathers.clear();
    if (!m_data)
        return;
    const auto add = [&](double x, double depth) {
        // A missing position adds no point, but the receiver keeps its slot in the arrays, so
        // indices still match the gather's.
        if (isMissing(x))
            return;
        // Depths count as magnitudes, whichever sign they were given with; PrepareSRTPicks does
        // the same, so both arrive at the same place.
        depth = std::fabs(depth);
        // Points within 0.001 of an earlier one in both x and depth are dropped. A shot at x = 10
        // and a receiver at x = 10.0004, both at depth 0, share one point.
        for (const complexM &p : m_points)
            if (std::fabs(p.re - x) < 0.001 && std::fabs(p.im - depth) < 0.001)
                return;
        m_points.push_back({x, depth});
    };
    m_gathers.resize(m_data->size());
    for (std::size_t g = 0; g < m_data->size(); ++g) {
        aasource &s = (*m_data)[g];
        add(s.x, s.depth);
        const std::size_t n = s.receiverx.size();
        // The depth list may be shorter than the x list; receivers past its end are taken as being
        // at depth 0.
        for (std::size_t i = 0; i < n; ++i)
            add(s.receiverx[i], i < s.receiverdepth.size() ? s.receiverdepth[i] : 0.0);
        SRTGatherWork &w = m_gathers[g];
        w.recz.assign(n, 0.0);
        w.recnode.assign(n, -1);
        w.datumindex.assign(n, 0);
        w.offsets.assign(n, 1.0);
        // Times already there are kept; entries added by growing the list start as missing.
        s.calctimes.resize(n, kMissing);
    }
    std::stable_sort(m_points.begin(), m_points.end(), [](const complexM &a, const complexM &b) { return a.re < b.re; });
    // The old graph has no nodes for the new points, so the next LayeredTravelTimes must build it
    // again.
    m_built = false;
}

// Makes one vector per model parameter with one entry per receiver of the whole data set. Boundary
// depths come first, layer by layer, then the slownesses; SlownessDerivatives relies on this by
// adding m_boundaryParams to its index.
void LayeredTimeModel::SizeSRTDerivatives()
{
    m_boundaryParams = 0;
    m_slownessParams = 0;
    for (std::size_t k = 0; k < layers.size(); ++k) {
        // The boundary of layer 0 is the surface, which is not a parameter.
        if (k >= 1)
            m_boundaryParams += static_cast<int>(layers[k].boundary.size());
        m_slownessParams += static_cast<int>(layers[k].slownesses.size());
    }
    m_picks = 0;
    if (m_data)
        for (const aasource &s : *m_data)
            m_picks += static_cast<int>(s.receiverx.size());
    m_derivs.clear();
    m_derivs.reserve(at(m_boundaryParams + m_slownessParams));
    for (int p = 0; p < m_boundaryParams + m_slownessParams; ++p)
        m_derivs.push_back(std::make_unique<TSSEVector>(m_picks));
}

// Rejects models the later steps could not index or divide by: they take a second layer, a first
// boundary with some width, equally long boundaries and a slowness in every layer for granted.
Expected<void> LayeredTimeModel::checkModel() const
{
    if (layers.size() < 2)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "layered SRT needs at least two layers"));
    const arofcomplexM &b1 = layers[1].boundary;
    bool ascending = b1.size() >= 2;
    // Equal neighbouring x are accepted. The negated comparison also turns away NaN, which a plain
    // less-than would let through.
    for (std::size_t i = 1; i < b1.size(); ++i)
        if (!(b1[i].re >= b1[i - 1].re))
            ascending = false;
    // The ascending flag is false for fewer than two nodes, so front and back are not read on an
    // empty boundary. The width has to be positive because slowness nodes are spread over it.
    if (!ascending || !(b1.back().re > b1.front().re))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The first layer boundary of the layered SRT model needs at least two "
                                      "nodes in ascending x."));
    for (std::size_t k = 2; k < layers.size(); ++k)
        if (layers[k].boundary.size() != b1.size())
            return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "Every layer boundary of the layered SRT model needs as many nodes as "
                                          "the first."));
    for (const raytr::layer &l : layers)
        if (l.slownesses.empty())
            return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "Every layer of the layered SRT model needs at least one velocity."));
    return {};
}

// Builds the node graph from the layers and the collected points. Nodes are numbered surface
// first, then boundary 1, 2 and so on, left to right within each; block numbers, cache rows and
// fineIndex all depend on this numbering. It has to run again when points, boundary x or the
// number of slownesses change, while changed depths need SyncBoundaryNodes alone.
void LayeredTimeModel::BuildLayerNodes()
{
    const int L = static_cast<int>(layers.size());
    const arofcomplexM &b1 = layers[1].boundary;
    const int b = static_cast<int>(b1.size()) - 1;
    const double xa = b1.front().re, xb = b1.back().re;
    // Neighbouring intervals share their end node, hence the one extra: 3 intervals cut into 4
    // steps would give 13 nodes.
    m_fineCount = kBoundarySteps * b + 1;
    m_mainX.resize(at(b + 1));
    for (int m = 0; m <= b; ++m)
        m_mainX[at(m)] = b1[at(m)].re;
    // Each boundary interval in equal steps; the main nodes sit exactly on the boundary nodes.
    m_fineX.resize(at(m_fineCount));
    for (int m = 0; m < b; ++m)
        for (int s = 0; s < kBoundarySteps; ++s)
            m_fineX[at(m * kBoundarySteps + s)] =
                m_mainX[at(m)] + (m_mainX[at(m + 1)] - m_mainX[at(m)]) * s / kBoundarySteps;
    // The loop stops one step short of the right end, which is set here to exactly the last
    // boundary x.
    m_fineX.back() = m_mainX.back();

    // The surface: relief points (when the relief is not flat) and the data points.
    arofcomplexM surf;
    m_reliefKept.clear();
    // A relief at one constant depth puts no bend into the surface, so its points are left out
    // both as nodes and as vertices for the feasibility test. An empty relief counts as flat.
    bool flat = true;
    for (const complexM &p : relief)
        if (p.im != relief.front().im)
            flat = false;
    if (!flat)
        for (const complexM &p : relief)
            if (xa <= p.re && p.re <= xb) {
                // Relief points outside the range of the first boundary are dropped. The kept ones
                // go into both lists: as surface nodes, and as the vertices SegmentFeasible holds
                // against a segment.
                surf.push_back(p);
                m_reliefKept.push_back(p);
            }
    for (const complexM &p : m_points) {
        // Compared by exact x, so data points at the same x but different depths share one surface
        // node, as does a data point standing on a relief point.
        const bool listed = std::any_of(surf.begin(), surf.end(), [&](const complexM &q) { return q.re == p.re; });
        if (!listed)
            surf.push_back({p.re, reliefAt(p.re)});
    }
    std::stable_sort(surf.begin(), surf.end(), [](const complexM &a, const complexM &c) { return a.re < c.re; });
    for (const complexM &p : m_points) {
        // Points deeper than kBuriedDepth get a node of their own below the surface; shallower
        // ones are represented by the surface node at their x.
        if (!(p.im > kBuriedDepth))
            continue;
        const auto it = std::find_if(surf.begin(), surf.end(), [&](const complexM &q) { return q.re == p.re; });
        if (it == surf.end())
            continue;
        // Taken as a copy, because the insertions below may move the vector's storage.
        const complexM top = *it;
        // The buried node is enclosed by two copies of the surface node. With the surface at 10
        // and a depth of 3 the list reads 10, 13, 10 at one x, and the surface line goes on from
        // the same depth as before.
        const auto pos = surf.insert(it + 1, complexM{p.re, top.im + p.im});
        surf.insert(pos + 1, top);
    }
    // Whatever layer 0 held as its boundary is replaced by the surface just assembled.
    layers[0].boundary = surf;
    m_surfaceCount = static_cast<int>(surf.size());

    arnodes.clear();
    arnodes.reserve(at(m_surfaceCount + (L - 1) * m_fineCount));
    for (int i = 0; i < m_surfaceCount; ++i) {
        arnode n;
        n.x = surf[at(i)].re;
        n.z = surf[at(i)].im;
        n.index = i;
        n.listpos = i;
        n.boundary = 0;
        // Recognised by the pattern made above: a node with neighbours at the same x on both
        // sides. The first and last nodes have one neighbour and cannot match.
        n.buried = i > 0 && i + 1 < m_surfaceCount && surf[at(i - 1)].re == n.x && surf[at(i + 1)].re == n.x;
        arnodes.push_back(n);
    }
    int boundaryOffset = 0, slownessOffset = 0;
    for (int k = 0; k < L; ++k) {
        raytr::layer &l = layers[at(k)];
        l.nodecount = static_cast<int>(l.slownesses.size());
        l.slownessoffset = slownessOffset;
        l.slownesslast = slownessOffset + l.nodecount - 1;
        slownessOffset += l.nodecount;
        if (k == 0) {
            l.firstnode = 0;
            l.lastnode = m_surfaceCount - 1;
            l.boundaryoffset = l.boundarylast = 0;
            continue;
        }
        // Position of the layer's depths among the boundary parameters. With 5 nodes per boundary,
        // layer 1 has 0 to 4 and layer 2 has 5 to 9.
        l.boundaryoffset = boundaryOffset;
        l.boundarylast = boundaryOffset + b;
        boundaryOffset += b + 1;
        l.firstnode = static_cast<int>(arnodes.size());
        for (int i = 0; i < m_fineCount; ++i) {
            arnode n;
            n.x = m_fineX[at(i)];
            n.z = InterpPoints(l.boundary, n.x);
            n.main = i % kBoundarySteps == 0;
            n.index = static_cast<int>(arnodes.size());
            n.listpos = i;
            n.boundary = k;
            arnodes.push_back(n);
        }
        l.lastnode = static_cast<int>(arnodes.size()) - 1;
    }

    // Slowness-node positions and the weight tables.
    m_nodePositions.assign(at(L), {});
    m_fineWeights.assign(at(L), {});
    // Finds the two slowness nodes around x and their linear weights. For nodes at 0, 10, 20 and x
    // = 14 these are nodes 1 and 2 with weights 0.6 and 0.4. Outside the nodes x is clamped, so x
    // = 25 gives the last node the full weight and slowness is constant beyond the ends. With
    // fewer than two nodes the default weights are returned.
    const auto weightsAt = [](const arofdoubleM &pos, double x) {
        Weights w;
        const int n = static_cast<int>(pos.size());
        if (n <= 1)
            return w;
        int l = n - 2;
        if (x <= pos[0])
            l = 0;
        else
            for (int j = 0; j + 1 < n; ++j)
                if (pos[at(j)] <= x && x <= pos[at(j + 1)]) {
                    l = j;
                    break;
                }
        w.left = l;
        w.right = l + 1;
        const double span = pos[at(l + 1)] - pos[at(l)];
        const double xc = std::clamp(x, pos[at(l)], pos[at(l + 1)]);
        // Two nodes at the same x would divide by zero; the left one then gets all the weight.
        w.wl = span > 0.0 ? std::fabs(pos[at(l + 1)] - xc) / span : 1.0;
        w.wr = span > 0.0 ? std::fabs(pos[at(l)] - xc) / span : 0.0;
        return w;
    };
    for (int k = 0; k < L; ++k) {
        const int n = layers[at(k)].nodecount;
        arofdoubleM &pos = m_nodePositions[at(k)];
        pos.resize(at(n));
        // Slowness nodes are spread evenly over the width of the first boundary: three of them
        // over 0 to 20 stand at 0, 10 and 20. A single one stands at the left end.
        for (int j = 0; j < n; ++j)
            pos[at(j)] = n == 1 ? xa : xa + (xb - xa) * j / (n - 1);
        m_fineWeights[at(k)].resize(at(m_fineCount));
        for (int i = 0; i < m_fineCount; ++i)
            m_fineWeights[at(k)][at(i)] = weightsAt(pos, m_fineX[at(i)]);
    }
    m_surfWeights.resize(at(m_surfaceCount));
    for (int i = 0; i < m_surfaceCount; ++i)
        m_surfWeights[at(i)] = weightsAt(m_nodePositions[0], arnodes[at(i)].x);

    // The partners a node can meet: its boundary and the ones above and below, which are
    // numbered one after the other.
    const int total = static_cast<int>(arnodes.size());
    m_rowFirst.assign(at(total), 0);
    m_rowLast.assign(at(total), 0);
    m_cacheStart.resize(at(total));
    m_cacheSize = 0;
    // Lays out one cache row per node, covering the nodes of its own boundary and of the two
    // beside it. With 10 surface nodes, 41 per boundary and 4 layers, a surface node's row is
    // nodes 0 to 50, or 51 bytes, and a node on boundary 2 has nodes 10 to 132, or 123 bytes. Rows
    // are mutual: if b is in a's row, a is in b's.
    for (int a = 0; a < total; ++a) {
        const int u = arnodes[at(a)].boundary;
        const int above = std::max(u - 1, 0), below = std::min(u + 1, L - 1);
        m_rowFirst[at(a)] = above == 0 ? 0 : layers[at(above)].firstnode;
        m_rowLast[at(a)] = below == 0 ? m_surfaceCount - 1 : layers[at(below)].lastnode;
        m_cacheStart[at(a)] = m_cacheSize;
        m_cacheSize += at(m_rowLast[at(a)] - m_rowFirst[at(a)] + 1);
    }
    // The old bytes were laid out for the old rows. LayeredTravelTimes allocates the new cache.
    m_cache.reset();
    // Flat copies of the coordinates for the inner loops. The depths are filled in by
    // SyncBoundaryNodes at the end.
    m_nx.resize(at(total));
    m_nz.resize(at(total));
    for (int a = 0; a < total; ++a)
        m_nx[at(a)] = arnodes[at(a)].x;
    m_mainFrom.resize(at(total));
    m_mainTo.resize(at(total));
    m_reliefFrom.resize(at(total));
    for (int a = 0; a < total; ++a) {
        const double x = m_nx[at(a)];
        // First main vertex at or right of x, and last one at or left of it. With vertices at 0,
        // 10, 20, x = 10 gives 1 and 1, while x = 14 gives 2 and 1. From of the left end and To of
        // the right end thus bracket the vertices a segment passes, and From > To means it passes
        // none.
        m_mainFrom[at(a)] = static_cast<int>(std::lower_bound(m_mainX.begin(), m_mainX.end(), x) - m_mainX.begin());
        m_mainTo[at(a)] = static_cast<int>(std::upper_bound(m_mainX.begin(), m_mainX.end(), x) - m_mainX.begin()) - 1;
        m_reliefFrom[at(a)] = static_cast<int>(
            std::lower_bound(m_reliefKept.begin(), m_reliefKept.end(), x,
                             [](const complexM &p, double v) { return p.re < v; }) -
            m_reliefKept.begin());
    }
    // Set before the call, since SyncBoundaryNodes returns at once when the graph is not built.
    m_built = true;
    SyncBoundaryNodes();
}

// Carries the layers' current boundary depths over to the nodes, leaving x, numbering and weights
// alone, so a change of depths needs no rebuilding. The segment states depend on these depths,
// which is why the cache is emptied for each run.
void LayeredTimeModel::SyncBoundaryNodes()
{
    if (!m_built)
        return;
    const int b = (m_fineCount - 1) / kBoundarySteps;
    for (std::size_t k = 1; k < layers.size(); ++k) {
        const raytr::layer &l = layers[k];
        // A boundary with another number of nodes does not fit this graph and is left alone;
        // LayeredTravelTimes notices the mismatch and rebuilds before it calls here.
        if (static_cast<int>(l.boundary.size()) != b + 1)
            continue;
        for (int m = 0; m < b; ++m) {
            const double z0 = l.boundary[at(m)].im, z1 = l.boundary[at(m + 1)].im;
            // At s = 0 this gives the boundary depth exactly, so main nodes carry the vertex
            // depths that prepareBlocks later reads from them.
            for (int s = 0; s < kBoundarySteps; ++s)
                arnodes[at(l.firstnode + m * kBoundarySteps + s)].z = z0 + (z1 - z0) * s / kBoundarySteps;
        }
        arnodes[at(l.lastnode)].z = l.boundary[at(b)].im;
    }
    for (std::size_t a = 0; a < arnodes.size() && a < m_nz.size(); ++a)
        m_nz[a] = arnodes[a].z;
}

// Ties shots and receivers to surface nodes and numbers the receivers. It needs the nodes of
// BuildLayerNodes and has to follow each rebuild, because node numbers may have changed.
void LayeredTimeModel::PrepareSRTPicks()
{
    int datum = 0;
    const auto nearest = [&](double x, double z) {
        int best = 0;
        double bestd = std::numeric_limits<double>::infinity();
        for (int i = 0; i < m_surfaceCount; ++i) {
            const double dx = arnodes[at(i)].x - x, dz = arnodes[at(i)].z - z;
            const double d = std::sqrt(dx * dx + dz * dz);
            // Among equally near nodes the first one wins, so of the two surface copies around a
            // buried node the left one is used.
            if (d < bestd) {
                bestd = d;
                best = i;
            }
        }
        return best;
    };
    for (std::size_t g = 0; g < m_data->size(); ++g) {
        const aasource &s = (*m_data)[g];
        SRTGatherWork &w = m_gathers[g];
        w.shotz = std::fabs(s.depth) + reliefAt(s.x);
        w.shotnode = nearest(s.x, w.shotz);
        const std::size_t n = s.receiverx.size();
        for (std::size_t i = 0; i < n; ++i) {
            const double rx = s.receiverx[i];
            w.recz[i] = std::fabs(i < s.receiverdepth.size() ? s.receiverdepth[i] : 0.0) + reliefAt(rx);
            w.recnode[i] = nearest(rx, w.recz[i]);
            const double d = std::hypot(rx - s.x, w.recz[i] - w.shotz);
            // The largest offset sets the radius of the search, so a receiver right at the shot
            // counts as 1 rather than 0.
            w.offsets[i] = d == 0.0 ? 1.0 : d;
            // Numbered through all gathers: 3 receivers and then 2 get 0 to 2 and 3 to 4. The
            // numbers are distinct, so workers store derivatives of different receivers in
            // different entries.
            w.datumindex[i] = datum++;
        }
    }
}

// Tabulates per node the slowness and its running integral over x, so the mean slowness between
// two nodes becomes one difference and one division. With slowness 0.5 at x = 0 and 0.3 at x = 10,
// x = 5 has slowness 0.4 and integral 5 * (0.5 + 0.4) / 2 = 2.25, and x = 10 has 4.0; the mean
// from 5 to 10 is 1.75 / 5 = 0.35. It must run again when slownesses change.
void LayeredTimeModel::prepareSlowness()
{
    const int L = static_cast<int>(layers.size());
    const auto table = [&](int k, const Weights &w, double x, double &slow, double &integral) {
        const arofdoubleM &S = layers[at(k)].slownesses;
        const arofdoubleM &pos = m_nodePositions[at(k)];
        if (S.size() == 1) {
            slow = S[0];
            integral = S[0] * (x - pos[0]);
            return;
        }
        // The integral from the first node up to the left node of x's interval.
        double c = 0.0;
        for (int j = 0; j < w.left; ++j)
            c += (pos[at(j + 1)] - pos[at(j)]) * (S[at(j)] + S[at(j + 1)]) / 2.0;
        const double sl = S[at(w.left)], sr = S[at(w.right)];
        slow = w.wl * sl + w.wr * sr;
        // Left of the first node the integral is negative, which keeps differences between two
        // positions right across that node.
        if (x < pos.front()) {
            integral = S.front() * (x - pos.front());
        } else if (x > pos.back()) {
            // Right of the last node the sum up to its left neighbour, the whole last interval and
            // a stretch of constant slowness are added together.
            integral = c + (pos[at(w.right)] - pos[at(w.left)]) * (sl + sr) / 2.0 + S.back() * (x - pos.back());
        } else {
            integral = c + (x - pos[at(w.left)]) * (sl + slow) / 2.0;
        }
    };
    m_fineSlow.assign(at(L), arofdoubleM(at(m_fineCount)));
    m_fineIntegral.assign(at(L), arofdoubleM(at(m_fineCount)));
    for (int k = 0; k < L; ++k)
        for (int i = 0; i < m_fineCount; ++i)
            table(k, m_fineWeights[at(k)][at(i)], m_fineX[at(i)], m_fineSlow[at(k)][at(i)],
                  m_fineIntegral[at(k)][at(i)]);
    m_surfSlow.resize(at(m_surfaceCount));
    m_surfIntegral.resize(at(m_surfaceCount));
    for (int i = 0; i < m_surfaceCount; ++i)
        table(0, m_surfWeights[at(i)], arnodes[at(i)].x, m_surfSlow[at(i)], m_surfIntegral[at(i)]);
}

// Prepares what lets the search skip work without changing its result: the depth range of each
// block of candidates, the least and largest vertex depth over stretches of each boundary, and a
// lower bound on each layer's slowness. It reads m_nz, so SyncBoundaryNodes has to come first.
void LayeredTimeModel::prepareBlocks()
{
    const int L = static_cast<int>(layers.size());
    // Rounded up, so 20 surface nodes make a block of 16 and one of 4. Each boundary starts a
    // block of its own, and no block spans two boundaries.
    m_surfaceBlocks = (m_surfaceCount + kSearchBlock - 1) / kSearchBlock;
    m_fineBlocks = (m_fineCount + kSearchBlock - 1) / kSearchBlock;
    const int blocks = m_surfaceBlocks + (L - 1) * m_fineBlocks;
    m_blockZ0.assign(at(blocks), std::numeric_limits<double>::infinity());
    m_blockZ1.assign(at(blocks), -std::numeric_limits<double>::infinity());
    for (int n = 0; n < static_cast<int>(arnodes.size()); ++n) {
        const int blk = n < m_surfaceCount
                            ? n / kSearchBlock
                            : m_surfaceBlocks + (arnodes[at(n)].boundary - 1) * m_fineBlocks + fineIndex(n) / kSearchBlock;
        m_blockZ0[at(blk)] = std::min(m_blockZ0[at(blk)], m_nz[at(n)]);
        m_blockZ1[at(blk)] = std::max(m_blockZ1[at(blk)], m_nz[at(n)]);
    }
    // A segment's time is its length times the mean of the layer's slowness over its x range,
    // taken as a difference of two running integrals; the mean is never below the least node
    // slowness but for the rounding of those integrals, which is bounded here generously.
    double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin;
    for (const double x : m_nx) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
    }
    const int mains = static_cast<int>(m_mainX.size());
    // Tables of stretches whose length is a power of two: the row for level j holds, at m, the
    // least or largest depth of the 2^j vertices from m on. With 5 vertices there are rows for
    // lengths 1, 2 and 4, the last one filled at m = 0 and 1. Layer 0 has none, as the surface is
    // tested against the relief points.
    m_mainLeast.assign(at(L), {});
    m_mainMost.assign(at(L), {});
    for (int k = 1; k < L; ++k) {
        arofdoubleM &lo = m_mainLeast[at(k)], &hi = m_mainMost[at(k)];
        lo.resize(at(mains));
        for (int m = 0; m < mains; ++m)
            lo[at(m)] = m_nz[at(layers[at(k)].firstnode + m * kBoundarySteps)];
        hi = lo;
        // Each row comes from the one before, a stretch of 2w being two neighbouring stretches of
        // w.
        for (int w = 1, level = 0; 2 * w <= mains; w *= 2, ++level) {
            const std::size_t prev = at(level * mains), next = at((level + 1) * mains);
            lo.resize(next + at(mains));
            hi.resize(next + at(mains));
            for (int m = 0; m + 2 * w <= mains; ++m) {
                lo[next + at(m)] = std::min(lo[prev + at(m)], lo[prev + at(m + w)]);
                hi[next + at(m)] = std::max(hi[prev + at(m)], hi[prev + at(m + w)]);
            }
        }
    }
    m_slowFloor.assign(at(L), 0.0);
    m_slowSlack.assign(at(L), 0.0);
    for (int k = 0; k < L; ++k) {
        const arofdoubleM &S = layers[at(k)].slownesses;
        const arofdoubleM &pos = m_nodePositions[at(k)];
        double least = std::numeric_limits<double>::infinity(), largest = 0.0;
        for (const double v : S) {
            least = std::min(least, v);
            largest = std::max(largest, std::fabs(v));
        }
        const double span = (std::max(xmax, pos.back()) - std::min(xmin, pos.front())) + (pos.back() - pos.front());
        const double delta = (static_cast<double>(S.size()) + 16.0) * 64.0 * std::numeric_limits<double>::epsilon() *
                             largest * span;
        m_slowFloor[at(k)] = least;
        // A mean is the difference of two integrals, each with its own rounding, hence twice the
        // bound.
        m_slowSlack[at(k)] = 2.0 * delta;
    }
}

// ---------------------------------------------------------------------------------------------
// Segments.

int LayeredTimeModel::SegmentFeasible(int a, int b) const
{
    const arnode &A = arnodes[at(a)], &B = arnodes[at(b)];
    const int L = static_cast<int>(layers.size());
    const double xmax = std::max(A.x, B.x);
    // The nodes at the left and right end (either one when they are equal): where their x
    // falls among the vertices is kept per node.
    const int nmin = B.x < A.x ? b : a, nmax = A.x < B.x ? b : a;
    const bool vertical = A.x == B.x;
    double zv = 0.0;
    // With both ends at one x the depth cannot be interpolated, and the depth of an end that is
    // not buried stands for the whole step. For two nodes on the surface the early 0 means side
    // −1, the layer above it, whose time is kNoLayer.
    if (vertical) {
        if (!A.buried)
            zv = A.z;
        else if (!B.buried)
            zv = B.z;
        else
            return 0; // a vertical step between two buried points is not tested
    }
    const auto segDepth = [&](double x) { return vertical ? zv : A.z + (B.z - A.z) * (x - A.x) / (B.x - A.x); };

    // The side on which the own boundary's vertices lie: +1 below the segment, -1 above, 0 while
    // those seen are within the tolerance.
    int ownSign = 0;
    const auto test = [&](int k, Role role) {
        const auto check = [&](double vx, double vz) {
            const double d = vz - segDepth(vx);
            // A surface vertex deeper than the segment would put the segment in the air there,
            // which is refused in any role.
            if (k == 0 && d > kFlatTolerance)
                return false;
            switch (role) {
            case Role::Below:
                return !(d < -kFlatTolerance);
            case Role::Above:
                return !(d > kFlatTolerance);
            case Role::Own: {
                // A vertex on the segment fits either side. The first one clearly off it fixes the
                // side that the rest must share.
                const int s = d > kFlatTolerance ? 1 : (d < -kFlatTolerance ? -1 : 0);
                if (s == 0)
                    return true;
                if (ownSign == 0)
                    ownSign = s;
                return s == ownSign;
            }
            }
            return true;
        };
        // The surface is held against the kept relief points. When the relief is flat there are
        // none, so the test passes and ownSign stays 0.
        if (k == 0) {
            const auto first = m_reliefKept.begin() + m_reliefFrom[at(nmin)];
            for (auto it = first; it != m_reliefKept.end() && it->re <= xmax; ++it)
                if (!check(it->re, it->im))
                    return false;
            return true;
        }
        const int first = layers[at(k)].firstnode;
        const auto m0 = m_mainX.begin() + m_mainFrom[at(nmin)];
        // Whether any vertex from i0 to i1 lies below the segment by more than the tolerance
        // (d > 0), and whether any lies above it (d < 0): each vertex's d computed as check
        // computes it, two at a time.
        const double *vz = m_mainLeast[at(k)].data(), *vx = m_mainX.data();
        const auto sides = [&](int i0, int i1, bool &below, bool &above) {
            below = above = false;
            int m = i0;
#if defined(__SSE2__)
            // Vertical steps need the fixed depth and take the scalar loop, which also handles the
            // vertex left over from an odd count.
            if (!vertical) {
                const __m128d az = _mm_set1_pd(A.z), ax = _mm_set1_pd(A.x), dz = _mm_set1_pd(B.z - A.z),
                              dx = _mm_set1_pd(B.x - A.x), tol = _mm_set1_pd(kFlatTolerance),
                              ntol = _mm_set1_pd(-kFlatTolerance);
                __m128d up = _mm_setzero_pd(), down = _mm_setzero_pd();
                for (; m + 1 <= i1; m += 2) {
                    const __m128d depth =
                        _mm_add_pd(az, _mm_div_pd(_mm_mul_pd(dz, _mm_sub_pd(_mm_loadu_pd(vx + m), ax)), dx));
                    const __m128d d = _mm_sub_pd(_mm_loadu_pd(vz + m), depth);
                    down = _mm_or_pd(down, _mm_cmpgt_pd(d, tol));
                    up = _mm_or_pd(up, _mm_cmplt_pd(d, ntol));
                }
                below = _mm_movemask_pd(down) != 0;
                above = _mm_movemask_pd(up) != 0;
            }
#endif
            for (; m <= i1; ++m) {
                const double d = vz[m] - segDepth(vx[m]);
                below = below || d > kFlatTolerance;
                above = above || d < -kFlatTolerance;
            }
        };
        if (!plainScan && role == Role::Own) {
            // The segment is possible unless vertices lie on both sides, and then runs on the
            // side they lie on.
            bool below = false, above = false;
            sides(m_mainFrom[at(nmin)], m_mainTo[at(nmax)], below, above);
            if (below && above)
                return false;
            ownSign = below ? 1 : (above ? -1 : 0);
            return true;
        }
        if (!plainScan && role != Role::Own) {
            // The computed segment depth is monotone in x, so over a stretch of vertices it lies
            // between its values at the stretch's ends, and the rounded differences to the
            // stretch's least and largest vertex depth bound every vertex's: a stretch whose
            // bound passes needs no vertex looked at; the others are halved down to short
            // stretches, whose vertices are looked at.
            const int mains = static_cast<int>(m_mainX.size());
            const arofdoubleM &lo = m_mainLeast[at(k)], &hi = m_mainMost[at(k)];
            const auto passes = [&](auto &self, int i0, int i1) -> bool {
                if (i1 - i0 < kShortStretch) {
                    bool below = false, above = false;
                    sides(i0, i1, below, above);
                    return role == Role::Below ? !above : !below;
                }
                // Finds the longest power of two that fits; two such stretches, one from each end,
                // cover the whole range, and their overlap does no harm to a minimum or maximum.
                // For 20 vertices the level is 4, with 16 from i0 on and 16 ending at i1.
                int level = 0;
                while ((2 << level) <= i1 - i0 + 1)
                    ++level;
                const std::size_t row = at(level * mains), other = at(i1 - (1 << level) + 1);
                const double s0 = segDepth(m_mainX[at(i0)]), s1 = segDepth(m_mainX[at(i1)]);
                // For a boundary below, the worst case is its shallowest vertex against the
                // deepest point of the segment. If even that is within the tolerance, the stretch
                // passes.
                if (role == Role::Below &&
                    !(std::min(lo[row + at(i0)], lo[row + other]) - std::max(s0, s1) < -kFlatTolerance))
                    return true;
                // The mirror case: the deepest vertex of the boundary above against the shallowest
                // point of the segment.
                if (role == Role::Above &&
                    !(std::max(hi[row + at(i0)], hi[row + other]) - std::min(s0, s1) > kFlatTolerance))
                    return true;
                const int mid = (i0 + i1) / 2;
                return self(self, i0, mid) && self(self, mid + 1, i1);
            };
            const int i0 = m_mainFrom[at(nmin)], i1 = m_mainTo[at(nmax)];
            // A segment that passes no vertex cannot be blocked by this boundary.
            return i0 > i1 || passes(passes, i0, i1);
        }
        // The plain form of the same test, one vertex after the other.
        for (auto it = m0; it != m_mainX.end() && *it <= xmax; ++it) {
            const int m = static_cast<int>(it - m_mainX.begin());
            if (!check(*it, arnodes[at(first + m * kBoundarySteps)].z))
                return false;
        }
        return true;
    };

    // Along one boundary the segment may run in the layer above or below it, so both neighbouring
    // boundaries are limits. The Own test is the one that sets ownSign.
    if (A.boundary == B.boundary) {
        const int u = A.boundary;
        if (u + 1 <= L - 1 && !test(u + 1, Role::Below))
            return -1;
        if (!test(u, Role::Own))
            return -1;
        if (u >= 1 && !test(u - 1, Role::Above))
            return -1;
        // Vertices below the segment mean that it runs above its boundary, as when it spans a
        // trough, and so lies in the layer above, which is side −1.
        return ownSign > 0 ? 0 : (ownSign < 0 ? 2 : 1); // side −1, 0, +1 as 0, 1, 2
    }
    // Between two boundaries the segment stays inside the layer between them, whichever end it
    // is met from.
    const int p = std::min(A.boundary, B.boundary), q = std::max(A.boundary, B.boundary);
    if (!test(q, Role::Below) || !test(p, Role::Above))
        return -1;
    return 1;
}

// Cached front of SegmentFeasible, returning kImpossible or 2, 3, 4 for the sides −1, 0, +1. A
// newly computed value is stored in the rows of both nodes, so the search finds it from either
// end.
int LayeredTimeModel::SegmentState(int a, int b)
{
    const int lo = std::min(a, b), hi = std::max(a, b);
    // Pairs outside each other's rows have no byte and are computed on each call.
    if (b < m_rowFirst[at(a)] || b > m_rowLast[at(a)] || a < m_rowFirst[at(b)] || a > m_rowLast[at(b)]) {
        const int r = SegmentFeasible(lo, hi);
        return r < 0 ? kImpossible : 2 + r;
    }
    // Workers of other gathers may fill the same bytes: they write the same value.
    std::atomic_ref<std::uint8_t> c(m_cache.get()[m_cacheStart[at(a)] + at(b - m_rowFirst[at(a)])]);
    // Relaxed order is enough, since a byte stands alone and announces no other data.
    std::uint8_t v = c.load(std::memory_order_relaxed);
    if (v == kUnknown) {
        const int r = SegmentFeasible(lo, hi);
        v = static_cast<std::uint8_t>(r < 0 ? kImpossible : 2 + r);
        c.store(v, std::memory_order_relaxed);
        std::atomic_ref<std::uint8_t>(m_cache.get()[m_cacheStart[at(b)] + at(a - m_rowFirst[at(b)])])
            .store(v, std::memory_order_relaxed);
    }
    return v;
}

// Time over a given length in layer k: length times the mean slowness between the two x. With the
// integrals 2.25 at x = 5 and 4.0 at x = 10, a length of 13 takes 13 * 1.75 / 5 = 4.55. Results
// are held at 0 or more, because the search relies on a path not getting earlier by getting
// longer.
double LayeredTimeModel::layerTime(int a, int b, int k, double length) const
{
    if (k < 0 || k >= static_cast<int>(layers.size()))
        return kNoLayer;
    const raytr::layer &l = layers[at(k)];
    if (l.slownesses.size() == 1)
        return std::max(0.0, length * l.slownesses[0]);
    const auto values = [&](int node, double &slow, double &integral) {
        // Surface nodes have values for layer 0 alone, the one layer they border.
        if (node < m_surfaceCount) {
            slow = m_surfSlow[at(node)];
            integral = m_surfIntegral[at(node)];
        } else {
            const int i = fineIndex(node);
            slow = m_fineSlow[at(k)][at(i)];
            integral = m_fineIntegral[at(k)][at(i)];
        }
    };
    double sa, ia, sb, ib;
    values(a, sa, ia);
    const double xa = arnodes[at(a)].x, xb = arnodes[at(b)].x;
    // The difference quotient would be 0 / 0 here, so the slowness at that x is used.
    if (xa == xb)
        return std::max(0.0, length * sa);
    values(b, sb, ib);
    return std::max(0.0, length * (ib - ia) / (xb - xa));
}

// Time of a segment together with the layer it runs in, given its state, which must not be
// kImpossible.
double LayeredTimeModel::SegmentTime(int a, int b, int state, double length, int &layerOut) const
{
    const arnode &A = arnodes[at(a)], &B = arnodes[at(b)];
    if (A.boundary != B.boundary) {
        layerOut = std::min(A.boundary, B.boundary);
        return layerTime(a, b, layerOut, length);
    }
    const int u = A.boundary;
    const int side = state - 3; // −1, 0, +1
    if (side < 0) {
        layerOut = u - 1;
        return layerTime(a, b, layerOut, length);
    }
    if (side > 0) {
        layerOut = u;
        return layerTime(a, b, layerOut, length);
    }
    // A segment lying on its boundary may use either layer and takes the faster, the lower one at
    // equal times. On the surface the upper time is kNoLayer, so layer 0 is chosen.
    const double above = layerTime(a, b, u - 1, length), below = layerTime(a, b, u, length);
    layerOut = above < below ? u - 1 : u;
    return std::min(above, below);
}

// Adds to acc how a segment's time changes with the slowness of each node of layer k. The time is
// linear in them, so derivatives times slownesses give the time back: with nodes at 0 and 10, a
// segment of length 13 from x = 5 to 10 gives 3.25 and 9.75, and 0.5 * 3.25 + 0.3 * 9.75 = 4.55,
// as in layerTime.
void LayeredTimeModel::SlownessDerivatives(int a, int b, int k, double length, std::vector<double> &acc) const
{
    const raytr::layer &l = layers[at(k)];
    const std::size_t base = at(m_boundaryParams + l.slownessoffset);
    if (l.slownesses.size() == 1) {
        acc[base] += length;
        return;
    }
    const auto weights = [&](int node) -> const Weights & {
        return node < m_surfaceCount ? m_surfWeights[at(node)] : m_fineWeights[at(k)][at(fineIndex(node))];
    };
    const arnode *u = &arnodes[at(a)], *v = &arnodes[at(b)];
    const Weights *wu = &weights(a), *wv = &weights(b);
    // A vertical segment depends on the slowness at its x alone, shared out by the weights.
    if (u->x == v->x) {
        acc[base + at(wu->left)] += length * wu->wl;
        acc[base + at(wu->right)] += length * wu->wr;
        return;
    }
    // The pieces are summed from left to right, while a path may run either way.
    if (u->x > v->x) {
        std::swap(u, v);
        std::swap(wu, wv);
    }
    const arofdoubleM &pos = m_nodePositions[at(k)];
    const double scale = length / (v->x - u->x);
    // The trapezoid pieces between u, the slowness nodes strictly between, and v.
    double x0 = u->x;
    int l0 = wu->left, r0 = wu->right;
    double wl0 = wu->wl, wr0 = wu->wr;
    for (std::size_t j = 0; j < pos.size(); ++j) {
        if (!(pos[j] > u->x && pos[j] < v->x))
            continue;
        // Half of a piece's share goes to each of its ends. The left end is u, split between two
        // nodes by its weights, or the slowness node where the previous piece stopped.
        const double f = scale * (pos[j] - x0) / 2.0;
        acc[base + at(l0)] += f * wl0;
        acc[base + at(r0)] += f * wr0;
        acc[base + j] += f;
        x0 = pos[j];
        l0 = r0 = static_cast<int>(j);
        wl0 = 1.0;
        wr0 = 0.0;
    }
    const double f = scale * (v->x - x0) / 2.0;
    acc[base + at(l0)] += f * wl0;
    acc[base + at(r0)] += f * wr0;
    acc[base + at(wv->left)] += f * wv->wl;
    acc[base + at(wv->right)] += f * wv->wr;
}

// Adds how a segment's time changes when its ends move in depth, with the mean slowness held
// fixed. For a time of 4.55, a length of 13 and a depth difference of 12, g is 0.35 * 12 / 13 =
// 0.323. A node a quarter of the way between two boundary vertices passes 0.242 to the left and
// 0.081 to the right one.
void LayeredTimeModel::BoundaryDerivatives(int a, int b, double time, double length, std::vector<double> &acc) const
{
    // A segment without length has no direction and would divide by zero.
    if (!(length > 0.0))
        return;
    const int b1 = (m_fineCount - 1) / kBoundarySteps;
    const auto endpoint = [&](int e, int o) {
        const arnode &E = arnodes[at(e)], &O = arnodes[at(o)];
        // The depths of surface nodes are not parameters.
        if (E.boundary < 1)
            return;
        const int i = fineIndex(e);
        int m = i / kBoundarySteps;
        double lambda = static_cast<double>(i - m * kBoundarySteps) / kBoundarySteps;
        // The last node starts no interval of its own; it is treated as the right end of the last
        // one, so m + 1 stays within the boundary.
        if (m >= b1) {
            m = b1 - 1;
            lambda = 1.0;
        }
        const double g = time / length * (E.z - O.z) / length;
        const std::size_t base = at(layers[at(E.boundary)].boundaryoffset);
        acc[base + at(m)] += (1.0 - lambda) * g;
        acc[base + at(m + 1)] += lambda * g;
    };
    endpoint(a, b);
    endpoint(b, a);
}

// ---------------------------------------------------------------------------------------------
// The search.

bool LayeredTimeModel::LayeredShotTimes(int gather, Shot &s)
{
    const aasource &src = (*m_data)[at(gather)];
    const SRTGatherWork &w = m_gathers[at(gather)];
    const int N = static_cast<int>(arnodes.size());
    const int L = static_cast<int>(layers.size());
    const double sx = src.x;
    if (w.shotnode < 0)
        return false;

    double xlo = sx, xhi = sx, maxOffset = 0.0;
    for (std::size_t i = 0; i < src.receiverx.size(); ++i) {
        xlo = std::min(xlo, src.receiverx[i]);
        xhi = std::max(xhi, src.receiverx[i]);
        maxOffset = std::max(maxOffset, w.offsets[i]);
    }
    // Nodes farther from the shot than 1.1 times the largest offset, or outside the x range of
    // shot and receivers, take no part. With the shot at 0 and the last receiver at 100 that
    // leaves x from 0 to 100 and a distance of up to 110.
    const double reach = 1.1 * maxOffset;

    s.time.assign(at(N), kUnreached);
    s.pred.assign(at(N), -1);
    s.listpos.assign(at(N), -1);
    s.heapPos.assign(at(N), -1);
    s.done.assign(at(N), 0);
    s.excluded.assign(at(N), 0);
    s.list.clear();
    s.heap.clear();
    for (int n = 0; n < N; ++n) {
        const arnode &a = arnodes[at(n)];
        const double dx = a.x - sx, dz = a.z - w.shotz;
        s.excluded[at(n)] = std::sqrt(dx * dx + dz * dz) > reach || a.x < xlo || a.x > xhi;
    }
    s.closed = s.excluded;
    // A block with no node in range keeps minus infinity and is passed by at the first glance.
    s.blockMax.assign(m_blockZ0.size(), -std::numeric_limits<double>::infinity());
    for (int n = 0; n < N; ++n)
        if (!s.excluded[at(n)]) {
            const int blk = n < m_surfaceCount ? n / kSearchBlock
                                               : m_surfaceBlocks + (arnodes[at(n)].boundary - 1) * m_fineBlocks +
                                                     fineIndex(n) / kSearchBlock;
            s.blockMax[at(blk)] = kUnreached;
        }
    // Nearest to the shot first; equal distances in node order.
    const auto byDistance = [&](std::vector<int> &order, int count, auto xOf) {
        order.resize(at(count));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int p, int q) { return std::fabs(xOf(p) - sx) < std::fabs(xOf(q) - sx); });
    };
    byDistance(s.fineOrder, m_fineCount, [&](int i) { return m_fineX[at(i)]; });
    byDistance(s.surfOrder, m_surfaceCount, [&](int i) { return arnodes[at(i)].x; });


    // The shot is listed but not put on the heap, as it is taken at once.
    const int shot = w.shotnode;
    s.time[at(shot)] = 0.0;
    s.pred[at(shot)] = shot;
    s.listpos[at(shot)] = 0;
    s.list.push_back(shot);

    int f = shot;
    // c is the list position of the node just taken; positions up to c hold taken nodes in the
    // order they were taken.
    for (std::size_t c = 0;;) {
        s.done[at(f)] = 1;
        s.closed[at(f)] = 1;
        const arnode &F = arnodes[at(f)];
        const double tf = s.time[at(f)];
        const double fx = F.x, fz = F.z;
        // Paths move away from the shot: a node right of it looks rightwards and one left of it
        // leftwards. At the shot's own x both directions are open.
        const int side = F.x > sx ? 1 : (F.x < sx ? -1 : 0);
        int laststep = 0;
        // How f was reached: 1 from a higher boundary, -1 from a deeper one, 0 along its own or at
        // the shot.
        if (s.pred[at(f)] != f) {
            const int bp = arnodes[at(s.pred[at(f)])].boundary;
            laststep = bp < F.boundary ? 1 : (bp > F.boundary ? -1 : 0);
        }

        // The plain relaxation, used for nodes at the shot's x and for plainScan; the block scan
        // below makes the same decisions in the same order.
        const auto relax = [&](int v) {
            if (v == f || s.excluded[at(v)] || s.done[at(v)])
                return;
            const bool listed = s.listpos[at(v)] >= 0;
            const double tv = s.time[at(v)];
            // Times are not negative, so a node already as early as f cannot gain from it.
            if (listed && tv <= tf)
                return;
            const double dx = m_nx[at(v)] - fx, dz = m_nz[at(v)] - fz;
            const double length = std::sqrt(dx * dx + dz * dz);
            // The segment's time does not depend on whether it is possible (only the layer it
            // runs in, between two boundaries, or the faster of the two along one): a segment
            // that could not improve v is passed by before the feasibility is looked up.
            const int bv = arnodes[at(v)].boundary;
            const double least = bv != F.boundary ? layerTime(f, v, std::min(bv, F.boundary), length)
                                                  : std::min(layerTime(f, v, bv - 1, length), layerTime(f, v, bv, length));
            if (!(tf + least < tv))
                return;
            const int state = SegmentState(f, v);
            if (state == kImpossible)
                return;
            int layerIndex = -1;
            const double t = SegmentTime(f, v, state, length, layerIndex);
            s.relax(v, listed, f, tf, t);
        };
        const int u = F.boundary;
        // A block of candidates on boundary k, all at least dx from f horizontally, is passed by
        // when even the least slowness of the layers a segment to it may run in cannot bring any
        // of its nodes below its largest time: none of them would have been touched.
        const auto passBy = [&](int k, int blk, double dx) {
            if (plainScan)
                return false;
            const double bound = s.blockMax[at(blk)];
            // No open node of the block is later than f, so nothing from f can improve one. This
            // also covers blocks marked minus infinity.
            if (bound <= tf)
                return true;
            if (!(dx > 0.0))
                return false;
            // The rounding of the integrals is divided by dx when a mean is formed, so the bound
            // weakens for near blocks. If it is not above 0 it proves nothing, and the block is
            // looked at.
            const auto floor = [&](int l) { return m_slowFloor[at(l)] - m_slowSlack[at(l)] / dx; };
            const double slow = k != u ? floor(std::min(k, u)) : (u >= 1 ? std::min(floor(u - 1), floor(u)) : floor(u));
            if (!(slow > 0.0))
                return false;
            const double z0 = m_blockZ0[at(blk)], z1 = m_blockZ1[at(blk)];
            const double dz = fz < z0 ? z0 - fz : (fz > z1 ? fz - z1 : 0.0);
            // Shortest possible distance to the block at the least slowness, shaved a little for
            // rounding. With tf = 2, dx = 30, dz = 40 and slowness 0.2 the earliest arrival is 2 +
            // 50 * 0.2 = 12, so a block whose largest time is 11 is passed by.
            return tf + std::sqrt(dx * dx + dz * dz) * slow * (1.0 - 1e-12) >= bound;
        };
        const auto touch = [&](int blk) {
            if (s.touched.empty() || s.touched.back() != blk)
                s.touched.push_back(blk);
        };
        // List positions i of one boundary list with x values xs, away from the shot.
        const auto rightwards = [&](int k, const double *xs, int count, int blockBase, int i, auto block, auto each) {
            while (i < count && xs[i] <= xhi) {
                const int blk = blockBase + i / kSearchBlock;
                // The first block may be entered midway: from i = 20 it runs to 32. As x ascends,
                // xs[i] is the nearest of the nodes still to come, which is what passBy needs.
                const int bend = std::min(count, (i / kSearchBlock + 1) * kSearchBlock);
                if (passBy(k, blk, xs[i] - fx)) {
                    i = bend;
                    continue;
                }
                touch(blk);
                block(i, bend);
                for (; i < bend && xs[i] <= xhi; ++i)
                    each(i);
            }
        };
        // Leftwards, nodes of equal x in list order.
        const auto leftwards = [&](int k, const double *xs, int blockBase, int j, auto block, auto each) {
            while (j >= 0 && xs[j] >= xlo) {
                const int blk = blockBase + j / kSearchBlock;
                const int bstart = (j / kSearchBlock) * kSearchBlock;
                if (passBy(k, blk, fx - xs[j])) {
                    j = bstart - 1;
                    continue;
                }
                touch(blk);
                block(bstart, j + 1);
                while (j >= bstart && xs[j] >= xlo) {
                    int g0 = j;
                    // Nodes sharing an x are visited in ascending order, and the group may reach
                    // back into the previous block.
                    while (g0 > 0 && xs[g0 - 1] == xs[j])
                        --g0;
                    for (int i = g0; i <= j; ++i)
                        each(i);
                    j = g0 - 1;
                }
            }
        };

        // The layer a segment from f to boundary k runs in, with what layerTime needs of it.
        struct Lane {
            int layer = -1;
            bool valid = false, single = false;
            double s0 = 0.0, sa = 0.0, ia = 0.0;
            const double *integral = nullptr; // per list position of boundary k
        };
        const auto lane = [&](int l, int k) {
            Lane ln;
            ln.layer = l;
            ln.valid = l >= 0 && l < L;
            if (!ln.valid)
                return ln;
            const arofdoubleM &S = layers[at(l)].slownesses;
            ln.single = S.size() == 1;
            ln.s0 = S[0];
            if (f < m_surfaceCount) {
                ln.sa = m_surfSlow[at(f)];
                ln.ia = m_surfIntegral[at(f)];
            } else {
                ln.sa = m_fineSlow[at(l)][at(fineIndex(f))];
                ln.ia = m_fineIntegral[at(l)][at(fineIndex(f))];
            }
            ln.integral = k == 0 ? m_surfIntegral.data() : m_fineIntegral[at(l)].data();
            return ln;
        };
        // layerTime(f, v, layer, length), written out.
        const auto laneTime = [&](const Lane &ln, int i, double xv, double length) {
            if (!ln.valid)
                return kNoLayer;
            if (ln.single)
                return std::max(0.0, length * ln.s0);
            if (fx == xv)
                return std::max(0.0, length * ln.sa);
            return std::max(0.0, length * (ln.integral[i] - ln.ia) / (xv - fx));
        };
        std::uint8_t *const cache = m_cache.get();
        const std::size_t rowStart = m_cacheStart[at(f)];
        const int rowFirst = m_rowFirst[at(f)];
        // f's row was last read when f was taken for the previous gather: ask for it early.
        for (std::size_t b = rowStart, e = rowStart + at(m_rowLast[at(f)] - rowFirst + 1); b < e; b += 64)
            __builtin_prefetch(cache + b);
        // The candidates of a block first get, without branching, their segment times and
        // whether f could improve them; then those that could are relaxed one by one in the
        // search's order. The same comparisons as the relaxation above, each time computed once.
        struct Pending {
            int b0 = 0, b1 = 0;
            double tA[kSearchBlock], tB[kSearchBlock], length[kSearchBlock];
            bool pass[kSearchBlock];
        } pend;
        const auto times = [&](int k, int first, const Lane &A, const Lane &B, int i, double &tA, double &tB,
                               double &length) {
            const int v = first + i;
            const double xv = m_nx[at(v)];
            const double dx = xv - fx, dz = m_nz[at(v)] - fz;
            length = std::sqrt(dx * dx + dz * dz);
            tA = laneTime(A, i, xv, length);
            tB = k == u ? laneTime(B, i, xv, length) : 0.0;
        };
        const auto improves = [&](int k, int v, double tA, double tB) {
            const double least = k == u ? std::min(tA, tB) : tA;
            const double tv = s.time[at(v)];
            return !s.closed[at(v)] && !(s.listpos[at(v)] >= 0 && tv <= tf) && tf + least < tv;
        };
        // laneTime over a block, the lane's kind settled once.
        const auto laneTimes = [&](const Lane &ln, const double *xv, const double *integral, int n, double *out) {
            if (!ln.valid) {
                std::fill(out, out + n, kNoLayer);
                return;
            }
            if (ln.single) {
                for (int j = 0; j < n; ++j)
                    out[j] = std::max(0.0, pend.length[j] * ln.s0);
                return;
            }
            int j = 0;
#if defined(__SSE2__)
            // Two at a time: the same operations, each correctly rounded, so the same values.
            const __m128d zero = _mm_setzero_pd(), vfx = _mm_set1_pd(fx), vsa = _mm_set1_pd(ln.sa),
                          via = _mm_set1_pd(ln.ia);
            for (; j + 2 <= n; j += 2) {
                const __m128d x = _mm_loadu_pd(xv + j), len = _mm_loadu_pd(pend.length + j);
                const __m128d mean = _mm_div_pd(_mm_mul_pd(len, _mm_sub_pd(_mm_loadu_pd(integral + j), via)),
                                                _mm_sub_pd(x, vfx));
                const __m128d vertical = _mm_cmpeq_pd(x, vfx);
                // Where x equals fx the quotient is 0 / 0 or worse; the mask drops it and takes
                // the vertical time instead.
                const __m128d t = _mm_or_pd(_mm_and_pd(vertical, _mm_mul_pd(len, vsa)), _mm_andnot_pd(vertical, mean));
                // max(t, 0) gives 0 for anything not above 0, as std::max(0.0, t) does.
                _mm_storeu_pd(out + j, _mm_max_pd(t, zero));
            }
#endif
            for (; j < n; ++j)
                out[j] = fx == xv[j] ? std::max(0.0, pend.length[j] * ln.sa)
                                     : std::max(0.0, pend.length[j] * (integral[j] - ln.ia) / (xv[j] - fx));
        };
        const auto prepare = [&](int k, int first, const Lane &A, const Lane &B, int b0, int b1) {
            pend.b0 = b0;
            pend.b1 = b1;
            const int n = b1 - b0;
            const double *xv = m_nx.data() + first + b0, *zv = m_nz.data() + first + b0;
            int j = 0;
#if defined(__SSE2__)
            const __m128d vfx = _mm_set1_pd(fx), vfz = _mm_set1_pd(fz);
            for (; j + 2 <= n; j += 2) {
                const __m128d dx = _mm_sub_pd(_mm_loadu_pd(xv + j), vfx), dz = _mm_sub_pd(_mm_loadu_pd(zv + j), vfz);
                _mm_storeu_pd(pend.length + j, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dz, dz))));
            }
#endif
            for (; j < n; ++j) {
                const double dx = xv[j] - fx, dz = zv[j] - fz;
                pend.length[j] = std::sqrt(dx * dx + dz * dz);
            }
            // The integral pointer is null for a layer that does not exist, and is then not
            // offset; laneTimes does not read it in that case.
            laneTimes(A, xv, A.valid ? A.integral + b0 : nullptr, n, pend.tA);
            if (k == u)
                laneTimes(B, xv, B.valid ? B.integral + b0 : nullptr, n, pend.tB);
            else
                std::fill(pend.tB, pend.tB + n, 0.0);
            j = 0;
#if defined(__SSE2__)
            // Segment times are never below 0, so a node f can improve is one whose time lies
            // above f's: what improves asks of listed nodes beside the time follows.
            const __m128d vtf = _mm_set1_pd(tf);
            const double *tv = s.time.data() + first + b0;
            const std::uint8_t *closed = s.closed.data() + first + b0;
            for (; j + 2 <= n; j += 2) {
                const __m128d tA = _mm_loadu_pd(pend.tA + j);
                const __m128d least = k == u ? _mm_min_pd(_mm_loadu_pd(pend.tB + j), tA) : tA;
                const int gain = _mm_movemask_pd(_mm_cmplt_pd(_mm_add_pd(vtf, least), _mm_loadu_pd(tv + j)));
                pend.pass[j] = (gain & 1) != 0 && !closed[j];
                pend.pass[j + 1] = (gain & 2) != 0 && !closed[j + 1];
            }
#endif
            for (; j < n; ++j)
                pend.pass[j] = improves(k, first + b0 + j, pend.tA[j], pend.tB[j]);
        };
        // Relaxes one candidate from the prepared block. The stored pass flag still holds when its
        // turn comes, since relaxing one node leaves the times of the others alone.
        const auto scan = [&](int k, int first, const Lane &A, const Lane &B, int i) {
            const int v = first + i;
            double tA, tB, length;
            if (i >= pend.b0 && i < pend.b1) {
                const int j = i - pend.b0;
                if (!pend.pass[j])
                    return;
                tA = pend.tA[j];
                tB = pend.tB[j];
                length = pend.length[j];
            } else {
                // Reached for a node outside the prepared block, as when a group of equal x
                // reaches into the block before; its times are computed on the spot.
                if (s.closed[at(v)])
                    return;
                times(k, first, A, B, i, tA, tB, length);
                if (!improves(k, v, tA, tB))
                    return;
            }
            const bool listed = s.listpos[at(v)] >= 0;
            const bool same = k == u;
            int state = std::atomic_ref<std::uint8_t>(cache[rowStart + at(v - rowFirst)]).load(std::memory_order_relaxed);
            // The byte is read directly first, and the full lookup is made only when it has not
            // been computed.
            if (state == kUnknown)
                state = SegmentState(f, v);
            if (state == kImpossible)
                return;
            // Side −1 keeps the time of the layer above, or of the layer between two boundaries;
            // the other sides are handled below.
            double t = tA;
            if (same) {
                const int sideOf = state - 3;
                if (sideOf > 0)
                    t = tB;
                else if (sideOf == 0)
                    t = std::min(tA, tB);
            }
            s.relax(v, listed, f, tf, t);
        };

        // Offers the nodes of boundary k to f in a fixed order, which decides the list positions
        // and so which of two equal times is taken first.
        const auto visit = [&](int k) {
            const int first = k == 0 ? 0 : layers[at(k)].firstnode;
            const int count = k == 0 ? m_surfaceCount : m_fineCount;
            const double *xs = k == 0 ? m_nx.data() : m_fineX.data();
            const int blockBase = k == 0 ? 0 : m_surfaceBlocks + (k - 1) * m_fineBlocks;
            // At the shot's x the nodes are taken nearest first on both sides, without blocks. The
            // old block bounds are left standing, which is allowed because they remain upper
            // bounds.
            if (side == 0) {
                for (const int i : k == 0 ? s.surfOrder : s.fineOrder)
                    relax(first + i);
                return;
            }
            const auto go = [&](auto block, auto each) {
                // Both starting points include the nodes at f's own x, so vertical steps are tried
                // as well.
                if (side > 0)
                    rightwards(k, xs, count, blockBase, static_cast<int>(std::lower_bound(xs, xs + count, fx) - xs),
                               block, each);
                else
                    leftwards(k, xs, blockBase, static_cast<int>(std::upper_bound(xs, xs + count, fx) - xs) - 1, block,
                              each);
            };
            if (plainScan) {
                go([](int, int) {}, [&](int i) { relax(first + i); });
                return;
            }
            const Lane A = lane(k == u ? u - 1 : std::min(k, u), k);
            const Lane B = k == u ? lane(u, k) : Lane{};
            // Emptied so that results for another boundary are not taken for this one.
            pend.b0 = pend.b1 = 0;
            go([&](int b0, int b1) { prepare(k, first, A, B, b0, b1); }, [&](int i) { scan(k, first, A, B, i); });
        };
        s.touched.clear();
        // The own boundary comes first, then the one above, then the one below. A path that has
        // just come down does not go straight back up, nor the reverse; it has to run along the
        // boundary first.
        visit(u);
        if (u > 0 && laststep != 1)
            visit(u - 1);
        if (u < L - 1 && laststep != -1)
            visit(u + 1);
        // The blocks looked at get their bound anew: the times their nodes have now.
        for (const int blk : s.touched) {
            int b0, b1;
            if (blk < m_surfaceBlocks) {
                b0 = blk * kSearchBlock;
                b1 = std::min(m_surfaceCount, b0 + kSearchBlock);
            } else {
                // Turns the block number back into its boundary and nodes, the inverse of the
                // numbering in prepareBlocks.
                const int k = (blk - m_surfaceBlocks) / m_fineBlocks + 1;
                b0 = layers[at(k)].firstnode + (blk - m_surfaceBlocks) % m_fineBlocks * kSearchBlock;
                b1 = std::min(layers[at(k)].lastnode + 1, b0 + kSearchBlock);
            }
            double bound = -std::numeric_limits<double>::infinity();
            for (int n = b0; n < b1; ++n)
                if (!s.closed[at(n)])
                    bound = std::max(bound, s.time[at(n)]);
            s.blockMax[at(blk)] = bound;
        }

        // The next entry: the listed node of least time not yet taken, swapped into the next
        // list place. Nodes no path reaches change nothing, so the search ends before them.
        if (s.heap.empty())
            break;
        const int next = s.heap.front();
        if (s.time[at(next)] >= kUnreached)
            break;
        s.pop();
        ++c;
        const int moved = s.list[c];
        // The taken node and the one at list position c change places. With the list S, A, B, C
        // and C taken at c = 1 it becomes S, C, B, A.
        if (moved != next) {
            const int p = s.listpos[at(next)];
            s.list[at(p)] = moved;
            s.listpos[at(moved)] = p;
            s.list[c] = next;
            s.listpos[at(next)] = static_cast<int>(c);
            // A later list position makes the moved node's key larger, so it may have to sink in
            // the heap.
            s.down(at(s.heapPos[at(moved)]));
        }
        f = next;
    }
    return true;
}

// Brings the graph and tables up to date, searches all gathers and stores the receiver times, with
// derivatives if asked for. Returns true when finished, false when stopped on request, and an
// error for a model that checkModel refuses. A stopped run leaves the results of the gathers
// already searched in place.
Expected<bool> LayeredTimeModel::LayeredTravelTimes(bool rebuild, bool derivs, Progress &progress)
{
    if (!m_data)
        return true;
    if (auto ok = checkModel(); !ok)
        return fail(ok.error());
    // Data that has changed in its number of gathers or receivers is collected again, which clears
    // m_built and so leads to a rebuild below.
    if (m_gathers.size() != m_data->size())
        CollectSRTPoints();
    for (std::size_t g = 0; g < m_data->size(); ++g)
        if (m_gathers[g].recz.size() != (*m_data)[g].receiverx.size()) {
            CollectSRTPoints();
            break;
        }
    // A layout that no longer matches the graph is built again, whatever the caller said.
    bool layoutChanged = !m_built || layers.size() != m_nodePositions.size();
    if (!layoutChanged)
        for (std::size_t k = 0; k < layers.size(); ++k)
            if (m_nodePositions[k].size() != layers[k].slownesses.size() ||
                (k >= 1 && static_cast<int>(layers[k].boundary.size()) != (m_fineCount - 1) / kBoundarySteps + 1))
                layoutChanged = true;
    if (rebuild || layoutChanged) {
        BuildLayerNodes();
        PrepareSRTPicks();
        SyncBoundaryNodes();
    } else {
        SyncBoundaryNodes();
    }
    // Both read the node tables settled above, and prepareBlocks needs the current depths, so they
    // come after the synchronisation.
    prepareSlowness();
    prepareBlocks();

    const int L = static_cast<int>(layers.size());
    // The number of vertices per boundary; in BoundaryDerivatives the same name stands for the
    // number of intervals, one less.
    const int b1 = (m_fineCount - 1) / kBoundarySteps + 1;
    if (derivs) {
        int picks = 0;
        for (const aasource &s : *m_data)
            picks += static_cast<int>(s.receiverx.size());
        int bp = 0, sp = 0;
        for (std::size_t k = 0; k < layers.size(); ++k) {
            if (k >= 1)
                bp += static_cast<int>(layers[k].boundary.size());
            sp += static_cast<int>(layers[k].slownesses.size());
        }
        if (picks != m_picks || bp != m_boundaryParams || sp != m_slownessParams ||
            static_cast<int>(m_derivs.size()) != bp + sp)
            SizeSRTDerivatives();
        for (auto &v : m_derivs)
            v->Clear();
    }

    // The cache starts empty on every call; pages the search never touches are never made.
    m_cache.reset(static_cast<std::uint8_t *>(std::calloc(m_cacheSize, 1)));
    if (!m_cache)
        throw std::bad_alloc();
    const std::size_t nparams = derivs ? at(m_boundaryParams + m_slownessParams) : 0;
    const int workers = std::max(1, m_pool->size());
    // The search states are kept from call to call, which reuses their storage and keeps the
    // predecessors that lastPredecessors returns.
    while (m_shots.size() < at(workers))
        m_shots.push_back(std::make_unique<Shot>());
    std::vector<std::vector<double>> accs(at(workers), std::vector<double>(nparams));
    std::vector<std::vector<std::pair<int, int>>> paths(at(workers));

    // Searches one gather and writes its results. It touches its worker's own buffers, the times
    // of its own gather and the derivative entries of its own receivers, so gathers can run side
    // by side without a lock.
    const auto oneGather = [&](int g, int worker) {
        Shot &shot = *m_shots[at(worker)];
        std::vector<double> &acc = accs[at(worker)];
        std::vector<std::pair<int, int>> &path = paths[at(worker)];
        aasource &src = (*m_data)[at(g)];
        const SRTGatherWork &w = m_gathers[at(g)];
        const bool searched = LayeredShotTimes(g, shot);
        for (std::size_t i = 0; i < src.receiverx.size(); ++i) {
            const int node = w.recnode[i];
            const bool reached = searched && node >= 0 && shot.time[at(node)] < kUnreached;
            // A receiver that no path reaches has no computed time.
            src.calctimes[i] = reached ? std::max(shot.time[at(node)], kLeastPickTime) : kMissing;
            if (!derivs || !reached)
                continue;
            path.clear();
            // Follows the predecessors from receiver to shot, with the number of nodes as a limit
            // on the steps. A receiver at the shot's own node gives an empty path and derivatives
            // of 0.
            for (int v = node, guard = 0; v != w.shotnode && guard < static_cast<int>(arnodes.size()); ++guard) {
                path.emplace_back(shot.pred[at(v)], v);
                v = shot.pred[at(v)];
            }
            // Summed in double along the path from the shot, stored once in single precision.
            std::fill(acc.begin(), acc.end(), 0.0);
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                // Each segment's length, time and layer as the search computed them.
                const int a = it->first, v = it->second;
                // Taken as end minus start, as in the search, so length and time come out the
                // same.
                const double dx = m_nx[at(v)] - m_nx[at(a)], dz = m_nz[at(v)] - m_nz[at(a)];
                const double length = std::sqrt(dx * dx + dz * dz);
                int k = -1;
                const double segtime = SegmentTime(a, v, SegmentState(a, v), length, k);
                if (k >= 0 && k < L)
                    SlownessDerivatives(a, v, k, length, acc);
                BoundaryDerivatives(a, v, segtime, length, acc);
            }
            // With thicknesses a boundary moves together with everything under it.
            if (!forZ)
                for (int k = L - 2; k >= 1; --k)
                    for (int j = 0; j < b1; ++j)
                        acc[at(layers[at(k)].boundaryoffset + j)] += acc[at(layers[at(k + 1)].boundaryoffset + j)];
            const double t = src.calctimes[i];
            const int datum = w.datumindex[i];
            // Stored relative to the receiver's time: 3.25 at a time of 4.55 becomes about 0.714.
            for (std::size_t p = 0; p < acc.size(); ++p)
                m_derivs[p]->SetValue(datum, static_cast<float>(acc[p] / t));
        }
    };

    const int gathers = static_cast<int>(m_data->size());
    // Without workers the gathers run here one after another, and the window is served and a stop
    // looked for after each of them.
    if (!m_pool->hasWorkers()) {
        for (int g = 0; g < gathers; ++g) {
            oneGather(g, 0);
            progress.pump();
            if (progress.stopRequested(stopSource))
                return false;
        }
        return true;
    }
    // Gathers are independent: each worker searches with its own node state; the segment cache
    // is shared, and what it holds for a pair does not depend on who computed it first, so the
    // times do not depend on the number of workers. The window is served while they work.
    // Gathers differ in cost: a worker done with its own takes those of the others not yet begun.
    std::atomic<bool> stopped{false};
    // Rounded up, so 10 gathers for 4 workers make shares of 3. That is room for 12, which is why
    // the loop is cut off at the number of gathers.
    const int perWorker = (gathers + m_pool->size() - 1) / m_pool->size();
    m_pool->runShares(
        perWorker,
        [&](int begin, int end, int worker) {
            for (int g = begin; g < std::min(end, gathers); ++g) {
                // The flag passes a stop on to the other workers, which leave before their next
                // gather; one already begun is finished.
                if (stopped.load(std::memory_order_relaxed) || progress.stopRequested(stopSource)) {
                    stopped.store(true, std::memory_order_relaxed);
                    return;
                }
                oneGather(g, worker);
            }
        },
        [&]() { progress.pump(); });
    progress.pump();
    return !(stopped.load() || progress.stopRequested(stopSource));
}

} // namespace kestrane
