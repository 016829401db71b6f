/*
 * Computes the gravity and magnetic response of a polygon model at the points of a survey line,
 * either as field values written to the points or as one sensitivity row per polygon. PolygonField
 * turns the polygons into directed edges, makePlan turns these into kernel coefficients over
 * shared vertices, and runPlan spreads blocks of stations over the worker pool.
 * CalcForwardPolygons drives these steps and has to call checkNodes before geometry. The running
 * polygon number ties edges, properties and matrix rows together, and the order of the line points
 * ties results to points.
 */
#include "engine/polygon_field.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "forward_common.h"
#include "survey/polygon/polygon_geometry.h"
#include "numerics/worker_pool.h"

namespace kestrane {

namespace fk = forward_kernel;

namespace {

// Data per block. Every vertex's node terms of a block stay in the core's cache while the edges
// run over them: 16 lanes and two planes keep 600 vertices within 300 KB.
constexpr int kPolygonBlockData = 16;

// Does the edge between nodes of frame classes a and b lie on the frame's sides or bottom?
bool onFrameOutline(int a, int b)
{
    // The test compares frame classes as numbers, so it relies on the side classes being
    // consecutive from kFrameLeft to kFrameRight. Equal or neighbouring classes count as joined,
    // classes two or more apart do not. The two bottom corners are accepted separately, in both
    // directions, for a bottom edge with no node between them.
    const bool sides = a >= kFrameLeft && a <= kFrameRight && b >= kFrameLeft && b <= kFrameRight;
    return (sides && std::abs(a - b) <= 1) || (a == kFrameBottomLeft && b == kFrameBottomRight)
        || (a == kFrameBottomRight && b == kFrameBottomLeft);
}

// One edge of the evaluated geometry. Ends are vertex keys: node k is k, its image outside the
// frame is nodeCount + k. The sources are the nodes whose moves change the edge.
struct GeoEdge {
    int from, to;
    // Follows the order of forEachPolygon, which skips the frame; it indexes the plain-mode
    // properties and the matrix rows.
    int polygon; // running number
    int sourceA, sourceB;
};

// The edges of the (filtered) polygons and their extension quads, polygon by polygon.
struct Geometry {
    std::vector<GeoEdge> edges;
    // Counts the polygons a filter left without edges too, so that matrix mode still has a row for
    // each of them.
    int polygons = 0;
};

// Values that are not read stay 0, and makePlan leaves out the edges of a polygon whose value is
// 0.
struct Properties {
    double density = 0.0;
    double mx = 0.0; // plain-mode magnetisation, nT
    double mz = 0.0;
};

// Holds a reference to the model view, not a copy, so the view must outlive this object. A reach
// of 0 or less switches the extension beyond the frame off.
class PolygonField
{
public:
    PolygonField(const PolygonModelView &model, double reach, double verticalInfinity)
        : m_model(model), m_reach(reach), m_vertical(verticalInfinity)
    { }

    // geometry and vertex use node numbers as indices without a test of their own, so this has to
    // succeed first. The frame polygon is passed over because forEachPolygon does not hand it out
    // either.
    Expected<void> checkNodes() const
    {
        const int n = static_cast<int>(m_model.nodes.size());
        for (std::size_t g = 0; g < m_model.polygons.size(); ++g)
            for (std::size_t s = 0; s < m_model.polygons[g].size(); ++s) {
                if (isFramePolygon(static_cast<int>(g), static_cast<int>(s)))
                    continue;
                for (const int k : m_model.polygons[g][s].nodes)
                    if (k < 0 || k >= n)
                        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                          "A polygon of the model refers to node "
                                                          "%1, which does not exist."),
                                        {std::to_string(k)});
            }
        return {};
    }

    // Both filters take -1 for no filter. nodeFilter keeps the edges that move with that node.
    // That is enough for the difference between two positions of the node, since the other edges
    // would add the same amount to both fields and cancel.
    Geometry geometry(int nodeFilter, int polygonFilter) const
    {
        Geometry geo;
        const int count = static_cast<int>(m_model.nodes.size());
        const auto passes = [&](int a, int b) {
            return nodeFilter == -1 || nodeFilter == a || nodeFilter == b;
        };
        // An edge from a node to itself, as a node listed twice in a row gives, has no length and
        // is dropped here.
        const auto add = [&](int from, int to, int polygon, int a, int b) {
            if (from != to && passes(a, b))
                geo.edges.push_back({from, to, polygon, a, b});
        };
        int running = -1;
        forEachPolygon([&](const Polygon &poly) {
            // Counted before the filter is tested, so a polygon has the same number with and
            // without a filter.
            ++running;
            if (polygonFilter != -1 && polygonFilter != running)
                return;
            const arofintM &list = poly.nodes;
            const int n = static_cast<int>(list.size());
            for (int i = 0; i < n; ++i) {
                const int b = list[i], c = list[(i + 1) % n];
                add(b, c, running, b, c);
            }
            if (m_reach <= 0)
                return;
            // The quad (c, b, b', c') runs its frame edge backwards, so the pair continues the
            // polygon beyond the frame; b' and c' move with b and c.
            for (int i = 0; i < n; ++i) {
                const int b = list[i], c = list[(i + 1) % n];
                if (!onFrameOutline(m_model.nodes[b].frameclass, m_model.nodes[c].frameclass))
                    continue;
                // With 10 nodes and a frame edge from 3 to 7 these edges are 7-3, 3-13, 13-17 and
                // 17-7. The first cancels the polygon's own 3-7, which leaves the detour 3-13-17-7
                // outside the frame. Each of the two side edges depends on one node only, so a
                // filter on node 3 leaves out 17-7.
                add(c, b, running, c, b);
                add(b, count + b, running, b, b);
                add(count + b, count + c, running, b, c);
                add(count + c, c, running, c, c);
            }
        });
        geo.polygons = running + 1;
        return geo;
    }

    // Position of a vertex key.
    complexM vertex(int key) const
    {
        const int count = static_cast<int>(m_model.nodes.size());
        // An image is worked out from the present position of its node at each call, so it follows
        // the node when that moves.
        const tnode &n = m_model.nodes[static_cast<std::size_t>(key < count ? key : key - count)];
        const complexM p {n.x, n.z};
        return key < count ? p : FrameOutward(p, n.frameclass, m_reach, m_reach * m_vertical);
    }

    // Calls f(polygon) for every polygon but the frame, in group then sub-polygon order.
    template<typename F> void forEachPolygon(F &&f) const
    {
        for (std::size_t g = 0; g < m_model.polygons.size(); ++g)
            for (std::size_t s = 0; s < m_model.polygons[g].size(); ++s)
                if (!isFramePolygon(static_cast<int>(g), static_cast<int>(s)))
                    f(m_model.polygons[g][s]);
    }

private:
    const PolygonModelView &m_model;
    double m_reach;
    double m_vertical;
};

// Edge coefficients, vertices and output rows of one method, ready for the kernel.
struct MethodPlan {
    std::vector<double> vx, vz;
    std::vector<int> from, to;
    std::vector<fk::EdgeGravity> gravity;
    std::vector<fk::EdgeMagnetic> magnetic;
    // The edges of group g run from groupStart[g] up to, but not including, groupStart[g + 1]. Two
    // polygons with 4 and 3 edges give 0, 4, 7.
    std::vector<int> groupStart {0};
    std::vector<double *> rows;
};

// Plain mode: one group in `plainRow`, each edge scaled by its polygon's value (edges of
// polygons without one are left out). Matrix mode: one group per polygon, unit values.
MethodPlan makePlan(const PolygonField &field, const Geometry &geo, bool magnetic,
                    const InducingField &induced, const std::vector<Properties> *plain,
                    double *plainRow, ararofdoubleM *matrix)
{
    MethodPlan plan;
    std::vector<int> index;
    // Maps a vertex key to its place in vx and vz and adds the vertex at its first use, so edges
    // that meet in a node share one vertex. The index grows on demand because image keys lie
    // beyond the node count.
    const auto vertexIndex = [&](int key) {
        if (key >= static_cast<int>(index.size()))
            index.resize(static_cast<std::size_t>(key) + 1, -1);
        int &i = index[static_cast<std::size_t>(key)];
        if (i < 0) {
            const complexM p = field.vertex(key);
            i = static_cast<int>(plan.vx.size());
            plan.vx.push_back(p.re);
            plan.vz.push_back(p.im);
        }
        return i;
    };
    int group = -1;
    for (const GeoEdge &e : geo.edges) {
        // Unit values for matrix mode: density 1, and the magnetisation that a susceptibility of 1
        // gives in readProperties. A matrix row times the polygon's property is therefore its
        // response without remanence.
        double density = 1.0, mx = induced.A, mz = induced.B;
        if (plain) {
            const Properties &pr = (*plain)[static_cast<std::size_t>(e.polygon)];
            density = pr.density;
            mx = pr.mx;
            mz = pr.mz;
            if (magnetic ? (mx == 0.0 && mz == 0.0) : density == 0.0)
                continue;
        } else if (e.polygon != group) {
            // A new polygon number closes the group before it, which works because geometry
            // delivers the edges polygon by polygon. A polygon without edges gets no group, and
            // its matrix row keeps its zeros.
            if (group >= 0)
                plan.groupStart.push_back(static_cast<int>(plan.from.size()));
            group = e.polygon;
            plan.rows.push_back((*matrix)[static_cast<std::size_t>(group)].data());
        }
        const int a = vertexIndex(e.from), b = vertexIndex(e.to);
        plan.from.push_back(a);
        plan.to.push_back(b);
        const double x1 = plan.vx[a], z1 = plan.vz[a], x2 = plan.vx[b], z2 = plan.vz[b];
        if (magnetic)
            plan.magnetic.push_back(fk::magneticEdge(x1, z1, x2, z2, mx, mz));
        else
            plan.gravity.push_back(fk::gravityEdge(x1, z1, x2, z2, density));
    }
    if (plain && !plan.from.empty())
        plan.rows.push_back(plainRow);
    // Closes the last group. If no edge was kept, rows is empty and runPlan returns at once.
    if (!plan.rows.empty())
        plan.groupStart.push_back(static_cast<int>(plan.from.size()));
    return plan;
}

// Runs the kernel over the blocks of stations; the groups' rows receive the data of each block.
void runPlan(const MethodPlan &m, bool magnetic, std::span<const ForwardStation> stations,
             const InducingField &induced, WorkerPool &pool, Progress &progress,
             const PolygonFieldOptions &options)
{
    if (m.rows.empty() || stations.empty())
        return;
    // The block size given here must equal the one used for the scratch size below.
    const fk::Lanes lanes = fk::BuildLanes(stations, magnetic, induced, kPolygonBlockData);
    // The plan only borrows the arrays of m and lanes, so these must stay alive and unchanged
    // until the pool has finished.
    fk::PolygonPlan plan {};
    plan.magnetic = magnetic;
    plan.vertexCount = static_cast<int>(m.vx.size());
    plan.vx = m.vx.data();
    plan.vz = m.vz.data();
    plan.edgeFrom = m.from.data();
    plan.edgeTo = m.to.data();
    plan.gravityEdges = m.gravity.data();
    plan.magneticEdges = m.magnetic.data();
    plan.groups = static_cast<int>(m.rows.size());
    plan.groupStart = m.groupStart.data();
    plan.rows = m.rows.data();
    plan.lanes = lanes.data();

    const fk::PolygonFn kernel = fk::selectKernels(options.kernel).polygons;
    const long scratchSize = fk::polygonScratchDoubles(plan, kPolygonBlockData);
    const int blocks = static_cast<int>(lanes.blocks.size());
    // Blocks through a counter, so that a worker slowed by other load takes fewer of them.
    std::atomic<int> next {0};
    // The pool gets one item per worker and the item range is ignored; each call draws block
    // numbers until they run out. The counter hands out every number once and guards no other
    // data, so relaxed order is enough.
    pool.run(
        pool.size(),
        [&](int, int, int) {
            // Set up once per worker, not per block: tiny denormal numbers are flushed to zero
            // because they can slow arithmetic down, and the scratch is not shared between
            // threads.
            fk::FlushToZeroScope ftz;
            std::vector<double> scratch(static_cast<std::size_t>(scratchSize));
            for (int t = next.fetch_add(1, std::memory_order_relaxed); t < blocks;
                 t = next.fetch_add(1, std::memory_order_relaxed))
                kernel(plan, lanes.blocks[static_cast<std::size_t>(t)], scratch.data());
        },
        [&progress] { progress.pump(); });
}

// Station k is the k-th point of the line that has a value for the method. Both the write-back to
// the points and the Jacobian of the inversion match results to points by this order.
std::vector<ForwardStation> stationsOf(const LinePoints &points, int method, double modelTop)
{
    std::vector<ForwardStation> stations;
    for (const obs &p : points)
        if (hasValue(p, method))
            // The ground is the point's own elevation (the mesh uses its relief there).
            stations.push_back({p.position, sensorDepth(p, method, modelTop, p.z),
                                method == kMagnetics ? p.magcomp : p.gravcomp, false});
    return stations;
}

Expected<double> slot(const Polygon &p, int k)
{
    return PropToDouble(p.props[static_cast<std::size_t>(k)]);
}

// Density and magnetisation of every polygon for plain mode, read only where needed.
Expected<std::vector<Properties>> readProperties(const PolygonField &field, bool gravity,
                                                 bool magnetics, const InducingField &induced,
                                                 double azimuth)
{
    constexpr double rad = 3.14159265358979323846 / 180.0;
    std::vector<Properties> props;
    std::optional<Error> error;
    field.forEachPolygon([&](const Polygon &poly) {
        Properties pr;
        // Keeps the first error and makes the later reads do nothing, because forEachPolygon
        // cannot be left early.
        const auto read = [&](int k, double &v) {
            if (error)
                return;
            if (const auto x = slot(poly, k))
                v = *x;
            else
                error = x.error();
        };
        if (gravity)
            read(kSlotDensity, pr.density);
        if (magnetics) {
            double kappa = 0, R = 0, Ir = 0, Dr = 0;
            read(kSlotSusceptibility, kappa);
            read(kSlotRemanentIntensity, R);
            pr.mx = induced.A * kappa;
            pr.mz = induced.B * kappa;
            // The direction slots are read only when there is remanence, so unreadable entries
            // there cause no error otherwise. The horizontal part is projected on the profile:
            // inclination 0 with a declination equal to the azimuth adds all of R to mx,
            // inclination 90 adds all of R to mz.
            if (R != 0.0) {
                read(kSlotRemanentInclination, Ir);
                read(kSlotRemanentDeclination, Dr);
                pr.mx += R * std::cos(Ir * rad) * std::cos((azimuth - Dr) * rad);
                pr.mz += R * std::sin(Ir * rad);
            }
        }
        props.push_back(pr);
    });
    if (error)
        return Unexpected(*error);
    return props;
}

} // namespace

// Matrix mode fills only the matrix, plain mode only the calculated values of the points. Errors
// are returned before either is written.
Expected<void> CalcForwardPolygons(survey &s, const PolygonModelView &model, ararofdoubleM &matrix,
                                   const PolygonFieldRequest &request, WorkerPool &pool,
                                   Progress &progress, const PolygonFieldOptions &options)
{
    if (s.linepoints.empty())
        return {};

    arofdoubleM none;
    arofdoubleM *settings = activeLineSettings(s);
    const arofdoubleM &ls = settings ? *settings : none;

    const double reach =
        s.infinitenodes ? horizontalInfinity(ls, model.box.xmax - model.box.xmin) : 0.0;
    const PolygonField field(model, reach, options.verticalInfinity);
    if (auto ok = field.checkNodes(); !ok)
        return ok;

    bool hasGravity = false, hasMagnetics = false;
    for (const obs &p : s.linepoints) {
        hasGravity = hasGravity || hasValue(p, kGravity);
        hasMagnetics = hasMagnetics || hasValue(p, kMagnetics);
    }
    InducingField induced;
    if (hasMagnetics) {
        const auto f = lineInducingField(settings, options.observationSettings);
        if (!f)
            return Unexpected(f.error());
        induced = *f;
    }

    const Geometry geo = field.geometry(request.nodeFilter, request.polygonFilter);

    if (request.matrixMode) {
        const int method = request.method == kMagnetics ? kMagnetics : kGravity;
        const std::vector<ForwardStation> stations =
            stationsOf(s.linepoints, method, model.modelTop);
        // The columns are the points with a value for the method, not all points of the line.
        ararofdoubleM result(static_cast<std::size_t>(geo.polygons),
                             arofdoubleM(stations.size(), 0.0));
        const MethodPlan plan =
            makePlan(field, geo, method == kMagnetics, induced, nullptr, nullptr, &result);
        runPlan(plan, method == kMagnetics, stations, induced, pool, progress, options);
        matrix = std::move(result);
        return {};
    }

    const auto props = readProperties(field, hasGravity, hasMagnetics, induced,
                                      hasMagnetics ? ls[kSetAzimuth] : 0.0);
    if (!props)
        return Unexpected(props.error());

    // Indexed by method, so kGravity and kMagnetics have to be 0 and 1.
    std::vector<double> calc[2];
    for (const int method : {kGravity, kMagnetics}) {
        if (method == kGravity ? !hasGravity : !hasMagnetics)
            continue;
        const bool magnetic = method == kMagnetics;
        const std::vector<ForwardStation> stations =
            stationsOf(s.linepoints, method, model.modelTop);
        calc[method].assign(stations.size(), 0.0);
        const MethodPlan plan =
            makePlan(field, geo, magnetic, induced, &*props, calc[method].data(), nullptr);
        runPlan(plan, magnetic, stations, induced, pool, progress, options);
    }

    const bool addField = addsIncidentField(ls);
    const bool addLevel = hasGravityLevel(ls);
    // One read position per method, advanced under the same hasValue test that stationsOf uses. If
    // only the first and third points have gravity, the third takes element 1.
    std::size_t j[2] = {0, 0};
    for (obs &p : s.linepoints) {
        p.gravcalc = 0.0;
        p.magcalc = 0.0;
        if (hasValue(p, kGravity)) {
            p.gravcalc = calc[kGravity][j[kGravity]++];
            // The constant level belongs to the vertical component only. In the same way the field
            // intensity below goes only to components that are not gradients, since a constant has
            // no gradient.
            if (addLevel && p.gravcomp == kCompGz)
                p.gravcalc += ls[kSetGravityLevel];
        }
        if (hasValue(p, kMagnetics)) {
            p.magcalc = calc[kMagnetics][j[kMagnetics]++];
            if (addField && IsNotGradient(p.magcomp))
                p.magcalc += ls[kSetFieldIntensity];
        }
    }
    return {};
}

} // namespace kestrane
