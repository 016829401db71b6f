/*
 * Builds the 3D view of several section lines: an upright mesh for each line, a slice through them
 * at one level, the colour scale with its legend, the exports and the project file. Row 0 holds
 * the slice and the rows from 1 on hold sections; z grows downward in memory. A section passes
 * through PrepareLine, which sets its surface, and BuildLineMesh, which fills its vertices.
 * BuildSlice cuts those vertex columns and triangulates the hits, so it has to follow the meshes,
 * and ComputeExtents and AutoColorLimits read the same vertices. LoadProject runs this whole
 * sequence.
 */
#include "views/sect3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "io/map_services.h"
#include "io/model_text.h"
#include "numerics/codepage.h"
#include "numerics/file_replace.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "numerics/text_lines.h"
#include "survey/line_projection.h"
#include "survey/mesh_model.h"

namespace kestrane {

namespace {

// The low start lies above the high one, so the first value compared replaces both.
// AutoColorLimits recognises limits that were never set by a low end above 1e9.
constexpr double kUnsetLow = 1e10;
constexpr double kUnsetHigh = -1e10;

std::string Crlf(std::string line)
{
    line += "\r\n";
    return line;
}

// A file name as XML character data: a name with & or < keeps the file well-formed.
std::string XmlEscaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The file-name part of a stored path, whichever separator the writing system used.
std::string FileNamePart(std::string_view path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The error_code overload makes a path that cannot be examined count as no file instead of
// throwing.
bool IsFile(const std::filesystem::path &p)
{
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// A plan point's key for the slice's "one point per plan position" rule (exact equality; -0 and
// +0 are the same position).
struct PlanKey {
    double x, y;
    bool operator==(const PlanKey &o) const { return x == o.x && y == o.y; }
};
struct PlanKeyHash {
    std::size_t operator()(const PlanKey &k) const
    {
        std::uint64_t a, b;
        // Adding 0.0 turns -0 into +0. The two compare equal but differ in their bits, so without
        // this step equal keys could hash differently and one plan position could be taken twice.
        const double x = k.x + 0.0, y = k.y + 0.0;
        std::memcpy(&a, &x, sizeof a);
        std::memcpy(&b, &y, sizeof b);
        return std::hash<std::uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};

// The circle through three points and whether p lies in it (on the circle counts as inside). A
// degenerate triangle has no circle and every point counts as inside it.
bool CircumCircle(double px, double py, const p3d &p1, const p3d &p2, const p3d &p3, double &xc,
                  double &yc, double &r2, bool &found)
{
    // The centre is where the perpendicular bisectors of edges 1-2 and 2-3 meet. A horizontal edge
    // has a vertical bisector without a finite slope, so two branches take xc straight from that
    // edge's middle. For (0,0), (2,0), (0,2) the first one applies: m2 = 1, xc = 1, yc = 1 and r2
    // = 2.
    constexpr double eps = 1e-9;
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
    found = false;
    if ((std::fabs(y1 - y2) < eps && std::fabs(y2 - y3) < eps)
        || (std::fabs(x1 - x2) < eps && std::fabs(x2 - x3) < eps))
        return true;
    if (std::fabs(y2 - y1) < eps) {
        const double m2 = -(x3 - x2) / (y3 - y2);
        xc = (x1 + x2) / 2.0;
        yc = m2 * (xc - (x2 + x3) / 2.0) + (y2 + y3) / 2.0;
    } else if (std::fabs(y3 - y2) < eps) {
        const double m1 = -(x2 - x1) / (y2 - y1);
        xc = (x2 + x3) / 2.0;
        yc = m1 * (xc - (x1 + x2) / 2.0) + (y1 + y2) / 2.0;
    } else {
        const double m1 = -(x2 - x1) / (y2 - y1);
        const double m2 = -(x3 - x2) / (y3 - y2);
        const double mx1 = (x1 + x2) / 2.0, my1 = (y1 + y2) / 2.0;
        const double mx2 = (x2 + x3) / 2.0, my2 = (y2 + y3) / 2.0;
        if (m1 != m2) {
            xc = (m1 * mx1 - m2 * mx2 + my2 - my1) / (m1 - m2);
            yc = m1 * (xc - mx1) + my1;
        } else {
            // Equal slopes mean three points on one slanted line, whose bisectors do not meet; the
            // mean of the points serves as the centre, so the result stays finite.
            xc = (x1 + x2 + x3) / 3.0;
            yc = (y1 + y2 + y3) / 3.0;
        }
    }
    r2 = (x2 - xc) * (x2 - xc) + (y2 - yc) * (y2 - yc);
    found = true;
    return (px - xc) * (px - xc) + (py - yc) * (py - yc) <= r2;
}

// Triangles along the hull whose circles reached a corner of the super triangle went with it,
// leaving dents in the outline. Every dent (a left turn of the boundary, which runs the same way
// round as the triangles) is closed by the triangle over it, unless another boundary point lies
// in that triangle, until the outline is convex.
void FillHullPockets(std::vector<std::array<int, 3>> &tris, const arp3d &pts)
{
    // Entry 0 of tris is a placeholder, so a size below 2 means there is no triangle.
    if (tris.size() < 2)
        return;
    const auto cross = [&pts](int a, int b, int c) {
        const p3d &A = pts[std::size_t(a)], &B = pts[std::size_t(b)], &C = pts[std::size_t(c)];
        return (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
    };
    // All triangles turn one way (the super triangle's); a flat one tells nothing.
    double sense = 0.0;
    for (std::size_t k = 1; k < tris.size() && sense == 0.0; ++k) {
        const double c = cross(tris[k][0], tris[k][1], tris[k][2]);
        sense = c < 0 ? -1.0 : c > 0 ? 1.0 : 0.0;
    }
    if (sense == 0.0)
        return;
    const auto key = [](int a, int b) {
        return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
    };
    std::unordered_set<std::uint64_t> directed;
    for (std::size_t k = 1; k < tris.size(); ++k)
        for (int e = 0; e < 3; ++e)
            directed.insert(key(tris[k][std::size_t(e)], tris[k][std::size_t((e + 1) % 3)]));
    // A directed edge whose reverse is missing has a triangle on one side only and belongs to the
    // outline. The map leads from each outline point to the one after it.
    std::unordered_map<int, int> next;
    for (std::size_t k = 1; k < tris.size(); ++k)
        for (int e = 0; e < 3; ++e) {
            const int a = tris[k][std::size_t(e)], b = tris[k][std::size_t((e + 1) % 3)];
            if (directed.count(key(b, a)) == 0 && !next.emplace(a, b).second)
                return; // a boundary that touches itself: left as it is
        }
    bool changed = true;
    while (changed && next.size() > 3) {
        changed = false;
        // For three consecutive outline points a, b, c, a turn against the common sense marks a
        // dent at b. Closing it takes b out of the outline, so each successful pass shortens the
        // map and the loop must end. The scan then starts afresh, because an entry was erased and
        // the neighbours have changed.
        for (auto it = next.begin(); it != next.end(); ++it) {
            const int a = it->first, b = it->second;
            const auto bc = next.find(b);
            if (bc == next.end())
                return;
            const int c = bc->second;
            if (c == a || cross(a, b, c) * sense >= 0.0)
                continue;
            // The dent's triangle, oriented like the others.
            const std::array<int, 3> t = sense * cross(a, c, b) > 0 ? std::array<int, 3> {a, c, b}
                                                                    : std::array<int, 3> {a, b, c};
            bool blocked = false;
            for (const auto &[v, w] : next) {
                (void)w;
                if (v == a || v == b || v == c)
                    continue;
                const double d1 = cross(t[0], t[1], v) * sense, d2 = cross(t[1], t[2], v) * sense,
                             d3 = cross(t[2], t[0], v) * sense;
                // Strictly inside only: a point lying on an edge of the new triangle does not
                // block it.
                if (d1 > 0 && d2 > 0 && d3 > 0) {
                    blocked = true;
                    break;
                }
            }
            if (blocked)
                continue;
            tris.push_back(t);
            it->second = c;
            next.erase(bc);
            changed = true;
            break;
        }
    }
}

std::string RealText(double v) { return ExtendedToStr(static_cast<long double>(v)); }

// Takes a line index counted from 0 and reports it counted from 1.
Error DamagedProjectLine(std::size_t index)
{
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "The 3D viewer project file is damaged at line %1: the rows "
                                   "stay as they were."),
                 {std::to_string(index + 1)}, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Placement and curtains.

complexM PointAlongLine(const arofcomplexM &polyline, double t)
{
    return PolylinePointAt(polyline, t);
}

// Gives the drawn z of model depth d under surface value a. It relies on the row's lowestsurface,
// which PrepareLine or LoadModelFile must have set; a row without Z nodes counts as ending at 0.
double RowReliefZ(const fdata &row, double a, double d)
{
    const double zlast = row.znodes.empty() ? 0.0 : row.znodes.back();
    return ReliefFollowingDepth(d, a, row.lowestsurface, zlast, row.topocoef);
}

// The same placement with a coefficient of 0 in place of the row's own topocoef.
double RowReliefZFlat(const fdata &row, double a, double d)
{
    const double zlast = row.znodes.empty() ? 0.0 : row.znodes.back();
    return ReliefFollowingDepth(d, a, row.lowestsurface, zlast, 0.0);
}

// The first point at an X wins, so a relief built through this function has distinct X values.
// Equality is exact.
void AddReliefPoint(arofcomplexM &relief, complexM p)
{
    for (const complexM &q : relief)
        if (q.re == p.re)
            return;
    relief.push_back(p);
}

// Parameter 0 starts on a logarithmic scale and the other three on a linear one. The colour limits
// start unset, so AutoColorLimits takes them from the data when it first finds some.
Sect3dState::Sect3dState()
    : paramlog {true, false, false, false},
      colorlimits(4, complexM {kUnsetLow, kUnsetHigh}),
      opacitytable(20, complexM {0.0, 100.0})
{
    Clear();
    palette.assign(kPaletteStripSize, 0);
}

// Row 0 survives as an empty row because the slice code addresses rows[0] directly.
void Sect3dState::Clear()
{
    rows.assign(1, fdata {});
    triangles.clear();
}

// Sets the surface that BuildSectionMesh needs, as that gives up on a row whose surfacez does not
// match its X nodes. A row without a polyline is laid along y = 0 at its own X values, and a
// relief of fewer than two points gives a surface at 0. lowestsurface is the largest surfacez
// because z grows downward.
void Sect3dState::PrepareLine(int r)
{
    if (r < 0 || std::size_t(r) >= rows.size())
        return;
    fdata &row = rows[std::size_t(r)];
    if (row.rowkind == 0) {
        row.ownplan = 0;
        if (row.polyline.empty() && !row.xnodes.empty())
            row.polyline = {{row.xnodes.front(), 0.0}, {row.xnodes.back(), 0.0}};
        row.surfacez.assign(row.xnodes.size(), 0.0);
        if (row.relief.size() >= 2)
            for (std::size_t i = 0; i < row.xnodes.size(); ++i)
                row.surfacez[i] = InterpPoints(row.relief, row.xnodes[i]);
        row.lowestsurface = row.surfacez.empty()
                                ? 0.0
                                : *std::max_element(row.surfacez.begin(), row.surfacez.end());
    }
    // With -1 the row stays out of a slice asked for with lowestParam 0 until BuildSectionMesh
    // sets the real index.
    row.topparam = -1;
}

// Row 0 is refused: its faces come from BuildSlice.
void Sect3dState::BuildLineMesh(int r)
{
    if (r < 1 || std::size_t(r) >= rows.size())
        return;
    if (rows[std::size_t(r)].rowkind == 0)
        BuildSectionMesh(r);
}

// The vertex at X node i and Z node k goes to index i * nz + k, so each column is stored from top
// to bottom before the next. BuildSlice depends on this order, since it finds a column by its run
// of equal x and y. Where the data cannot give a mesh, vertices, corners and faces end up empty
// and ComputeExtents passes the row over.
void Sect3dState::BuildSectionMesh(int r)
{
    fdata &row = rows[std::size_t(r)];
    row.faces.clear();
    const auto noMesh = [&row] {
        row.vertices.clear();
        row.corners.clear();
    };
    const std::size_t m = std::size_t(std::max(activeparam, 0));
    if (row.params.size() < m + 1 || row.params[m].empty()) {
        noMesh();
        return;
    }
    row.topparam = int(row.params.size()) - 1;
    rows[0].topparam = std::max(rows[0].topparam, row.topparam);
    if (row.topparam < activeparam) {
        noMesh();
        return;
    }
    const ararofdoubleM &grid = row.params[m];
    const std::size_t nx = row.xnodes.size(), nz = row.znodes.size();
    // A mesh needs a length along the line, two Z nodes and cells in every column; a row whose
    // lists disagree shows nothing rather than reading outside them.
    bool usable = nx >= 2 && nz >= 2 && row.xnodes[nx - 1] != row.xnodes[0]
                  && row.surfacez.size() == nx && row.polyline.size() >= 2;
    for (const arofdoubleM &column : grid)
        usable = usable && !column.empty();
    if (!usable) {
        noMesh();
        return;
    }
    const bool logarithmic = m < paramlog.size() && paramlog[m];
    const std::size_t lastCol = grid.size() - 1;
    const std::size_t rowCount = grid[0].size();
    // The clamps let a node on the model's edge use the nearest cell for neighbours it lacks: the
    // node at the first X and first Z averages cell (0, 0) four times. Every column is known to be
    // non-empty here, so the subtraction for last cannot wrap round.
    const auto cell = [&](std::ptrdiff_t c, std::ptrdiff_t q) {
        const std::size_t cc = std::size_t(std::clamp<std::ptrdiff_t>(c, 0, std::ptrdiff_t(lastCol)));
        const std::size_t last = std::min(rowCount, grid[cc].size()) - 1;
        const std::size_t qq = std::size_t(std::clamp<std::ptrdiff_t>(q, 0, std::ptrdiff_t(last)));
        return grid[cc][qq];
    };

    row.vertices.assign(nx * nz, p3d {});
    row.faces.assign((nx - 1) * (nz - 1), arofintM(4, 0));
    row.corners.assign(4, p3d {});
    const double x0 = row.xnodes[0], span = row.xnodes[nx - 1] - row.xnodes[0];
    for (std::size_t i = 0; i < nx; ++i) {
        // The parameter runs from 0 at the first X node to 1 at the last: with X nodes from 0 to
        // 200, the node at 50 gets 0.25. span is not zero, as checked above.
        const complexM plan = PointAlongLine(row.polyline, (row.xnodes[i] - x0) / span);
        const double a = row.surfacez[i];
        const double ztop = RowReliefZ(row, a, row.znodes[0]);
        for (std::size_t k = 0; k < nz; ++k) {
            p3d &v = row.vertices[i * nz + k];
            v.x = plan.re;
            v.y = plan.im;
            v.z = RowReliefZ(row, a, row.znodes[k]);
            v.ztop = ztop;
            const auto ii = std::ptrdiff_t(i), kk = std::ptrdiff_t(k);
            const double c[4] = {cell(ii - 1, kk - 1), cell(ii, kk - 1), cell(ii, kk),
                                 cell(ii - 1, kk)};
            // The geometric mean needs positive cells: density contrasts are not, and then the
            // node takes the plain mean like a linear scale.
            const bool positive = c[0] > 0 && c[1] > 0 && c[2] > 0 && c[3] > 0;
            // Cells of 10, 10, 1000 and 1000 give 100 here and 505 in the plain mean.
            if (logarithmic && positive)
                v.value = std::exp((std::log(c[0]) + std::log(c[1]) + std::log(c[2])
                                    + std::log(c[3]))
                                   / 4.0);
            else
                v.value = (c[0] + c[1] + c[2] + c[3]) / 4.0;
        }
    }
    // The corners run round the mesh: first column's top, last column's top, last column's bottom,
    // first column's bottom.
    row.corners[0] = row.vertices[0];
    row.corners[1] = row.vertices[(nx - 1) * nz];
    row.corners[2] = row.vertices[(nx - 1) * nz + nz - 1];
    row.corners[3] = row.vertices[nz - 1];
    for (std::size_t c = 0; c + 1 < nx; ++c)
        for (std::size_t q = 0; q + 1 < nz; ++q) {
            // With 3 X nodes and 3 Z nodes, the cell in column 1, row 0 has j = 3 and jn = 6, so
            // the face 3, 6, 7, 4 goes to index 2.
            const int j = int(c * nz + q), jn = int((c + 1) * nz + q);
            row.faces[c * (nz - 1) + q] = {j, jn, jn + 1, j + 1};
        }
}

// Plan limits come from the polylines and z limits from the vertices of the rows from 1 on, hidden
// rows included. If no row has a mesh, the low limits stay above the high ones.
void Sect3dState::ComputeExtents()
{
    xmin = ymin = zmin = 1e19;
    xmax = ymax = zmax = -1e19;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const fdata &row = rows[r];
        if (row.vertices.empty())
            continue;
        for (const complexM &p : row.polyline) {
            xmin = std::min(xmin, p.re);
            xmax = std::max(xmax, p.re);
            ymin = std::min(ymin, p.im);
            ymax = std::max(ymax, p.im);
        }
        for (const p3d &v : row.vertices) {
            zmin = std::min(zmin, v.z);
            zmax = std::max(zmax, v.z);
        }
    }
    // Lines running nearly along one axis would leave a box with hardly any width. If x spans less
    // than 5 % of y, it grows by 10 % of the y span on both sides: x = 100 with y from 0 to 1000
    // becomes 0 to 200. The 1e-7 avoids a division by zero.
    if (std::fabs(xmin - xmax) / (std::fabs(ymin - ymax) + 1e-7) < 0.05 && ymin != ymax) {
        const double grow = 0.1 * std::fabs(ymin - ymax);
        xmin -= grow;
        xmax += grow;
    }
    if (std::fabs(ymin - ymax) / (std::fabs(xmin - xmax) + 1e-7) < 0.05 && xmin != xmax) {
        const double grow = 0.1 * std::fabs(xmin - xmax);
        ymin -= grow;
        ymax += grow;
    }
}

// Meshes come first because the slice cuts their vertices. The slice's result can be dropped: with
// an empty base file nothing is written, so no error can arise.
void Sect3dState::RebuildAll()
{
    for (std::size_t r = 1; r < rows.size(); ++r)
        BuildLineMesh(int(r));
    (void)BuildSlice(0, {}, slice);
}

// ---------------------------------------------------------------------------------------------
// The slice.

Expected<bool> Sect3dState::BuildSlice(int lowestParam, const std::filesystem::path &baseFile,
                                       const SliceRequest &request)
{
    // Collects one point per vertex column that crosses the level and joins these points into
    // triangles. The result is true when the slice has faces, false when there is nothing to show,
    // and an error only when an output file cannot be written.
    if (rows.empty())
        rows.resize(1);
    fdata &slc = rows[0];
    slc.visible = request.visible;
    if (!request.visible)
        return false;
    if (isMissing(request.number) || !std::isfinite(request.number))
        return false;
    // z grows downward, so a depth below the surface is used as given and an elevation changes its
    // sign: elevation -50 gives d = 50.
    const double d = request.fromSurface ? request.number : -request.number;
    // Entry 0 is a placeholder, because Triangulate counts its points from 1. It also replaces the
    // x and y of these corners by the box of the points; only their z lasts.
    slc.vertices.assign(1, p3d {});
    slc.corners = {p3d {0, 0, d}, p3d {100, 0, d}, p3d {100, 100, d}, p3d {0, 100, d}};

    std::unordered_set<PlanKey, PlanKeyHash> taken;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const fdata &row = rows[r];
        if (row.topparam < lowestParam || !row.visible)
            continue;
        const arp3d &v = row.vertices;
        std::size_t s = 0;
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            // A new plan position starts a new column, and s remembers its top vertex, from which
            // depths below the surface are measured.
            if (v[i].x != v[i + 1].x || v[i].y != v[i + 1].y) {
                s = i + 1;
                continue;
            }
            const double top = request.fromSurface ? v[s].z : 0.0;
            const double z1 = v[i].z - top, z2 = v[i + 1].z - top;
            // The interval leaves out its upper end, so a level lying on a node gives one point:
            // with nodes at 0, 10 and 20 and d = 10, only the segment from 0 to 10 matches.
            if (!(z1 < d && d <= z2))
                continue;
            // Where lines cross, the point of the earlier row stays; two points at one place would
            // only give flat triangles between them.
            if (!taken.insert(PlanKey {v[i].x, v[i].y}).second)
                continue;
            p3d p;
            p.x = v[i].x;
            p.y = v[i].y;
            p.z = request.fromSurface ? d + v[s].z : d;
            // With z1 = 10, z2 = 20, values 100 and 200, and d = 12, the point gets 120.
            p.value = LinInterp(d, z1, z2, v[i].value, v[i + 1].value);
            slc.vertices.push_back(p);
        }
    }
    const int n = int(slc.vertices.size()) - 1;
    // Fewer than five points make no slice: the points remain in the row, but without faces, and
    // no file is written.
    if (n < 5) {
        slc.faces.clear();
        return false;
    }
    // Makes room for the super triangle's three corners at n + 1 … n + 3, behind the points 1 … n.
    slc.vertices.resize(std::size_t(n) + 4);
    const int count = Triangulate(n);
    // The super triangle's corners served the triangulation only.
    slc.vertices.resize(std::size_t(n) + 1);
    if (count <= 2) {
        slc.faces.clear();
        return false;
    }
    slc.faces.assign(std::size_t(count), arofintM {});
    // Faces are stored from 0 and triangles from 1, but the vertex numbers inside them are kept,
    // since slc.vertices still has its placeholder at 0.
    for (int k = 1; k <= count; ++k) {
        const auto &t = triangles[std::size_t(k)];
        slc.faces[std::size_t(k - 1)] = {t[0], t[1], t[2]};
    }
    if (!baseFile.empty()) {
        const auto with = [&baseFile](const char *ext) {
            std::filesystem::path p = baseFile;
            return p.replace_extension(ext);
        };
        // The files are written one after another and a failure ends the call, so files written
        // before it stay in place.
        if (auto w = ReplaceFileContents(with(".dat1"), SliceLevelText(slc.vertices)); !w)
            return fail(w.error());
        if (auto w = ReplaceFileContents(with(".dat2"), SliceValueText(slc.vertices)); !w)
            return fail(w.error());
        if (auto w = ReplaceFileContents(with(".bln"), SliceOutlineText(SliceBoundary(count)));
            !w)
            return fail(w.error());
    }
    return true;
}

// Adds the points from left to right. Triangles whose circle holds the new point are removed, and
// every edge round the resulting hole is joined to the point. Points are entries 1 … n of
// rows[0].vertices, the triangles are stored from index 1 as well, and the return value is their
// number, or 0 for fewer than three points.
int Sect3dState::Triangulate(int n)
{
    if (n <= 2)
        return 0;
    arp3d &pts = rows[0].vertices;
    if (pts.size() < std::size_t(n) + 4)
        pts.resize(std::size_t(n) + 4);

    struct Slot {
        std::array<int, 3> v {};
        bool known = false;
        double xc = 0.0, yc = 0.0, r2 = 0.0;
    };
    // Bowyer-Watson keeps about 2n triangles alive; the table grows as it needs, so a large
    // slice keeps every point.
    std::vector<Slot> slots(std::size_t(2 * n + 8));
    // The complete flags apart from the slots: each point scans them all, and a byte per slot
    // keeps that scan in the cache.
    std::vector<std::uint8_t> complete(slots.size(), 0);
    std::vector<std::array<int, 2>> edges;
    edges.reserve(64);

    double bxmin = pts[1].x, bxmax = pts[1].x, bymin = pts[1].y, bymax = pts[1].y;
    for (int i = 2; i <= n; ++i) {
        bxmin = std::min(bxmin, pts[std::size_t(i)].x);
        bxmax = std::max(bxmax, pts[std::size_t(i)].x);
        bymin = std::min(bymin, pts[std::size_t(i)].y);
        bymax = std::max(bymax, pts[std::size_t(i)].y);
    }
    fdata &slc = rows[0];
    if (slc.corners.size() == 4) {
        slc.corners[0].x = bxmin, slc.corners[0].y = bymin;
        slc.corners[1].x = bxmax, slc.corners[1].y = bymin;
        slc.corners[2].x = bxmax, slc.corners[2].y = bymax;
        slc.corners[3].x = bxmin, slc.corners[3].y = bymax;
    }

    // Only the visiting order is sorted; the points keep their places, because triangles refer to
    // them by index. Strictly rising x is used as it stands and strictly falling x is reversed;
    // other input, equal x included, is sorted.
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[std::size_t(i)] = i + 1;
    bool ascending = true, descending = true;
    for (int i = 1; i < n; ++i) {
        const double a = pts[std::size_t(i)].x, b = pts[std::size_t(i + 1)].x;
        ascending = ascending && a < b;
        descending = descending && a > b;
    }
    if (descending)
        std::reverse(order.begin(), order.end());
    else if (!ascending)
        std::stable_sort(order.begin(), order.end(),
                         [&pts](int a, int b) { return pts[std::size_t(a)].x < pts[std::size_t(b)].x; });

    // The super triangle must lie far outside the points: one only twice the box leaves its
    // corners inside the circles of triangles along the hull, and those triangles are lost when
    // the corners go. A hundred times the larger side loses few (and keeps a narrow strip of
    // points away from a flat super triangle); FillHullPockets closes the rest.
    const double dmax = std::max(bxmax - bxmin, bymax - bymin);
    const double xm = (bxmin + bxmax) / 2.0, ym = (bymin + bymax) / 2.0;
    pts[std::size_t(n) + 1].x = xm - 100 * dmax, pts[std::size_t(n) + 1].y = ym - dmax;
    pts[std::size_t(n) + 2].x = xm, pts[std::size_t(n) + 2].y = ym + 100 * dmax;
    pts[std::size_t(n) + 3].x = xm + 100 * dmax, pts[std::size_t(n) + 3].y = ym - dmax;
    slots[1] = Slot {{n + 1, n + 2, n + 3}};
    std::size_t count = 1;

    for (const int ip : order) {
        const double px = pts[std::size_t(ip)].x, py = pts[std::size_t(ip)].y;
        edges.clear();
        for (std::size_t j = 1; j <= count;) {
            if (complete[j]) {
                ++j;
                continue;
            }
            Slot &t = slots[j];
            bool inside;
            if (t.known) {
                inside = (px - t.xc) * (px - t.xc) + (py - t.yc) * (py - t.yc) <= t.r2;
            } else {
                double xc = 0, yc = 0, r2 = 0;
                bool found = false;
                inside = CircumCircle(px, py, pts[std::size_t(t.v[0])], pts[std::size_t(t.v[1])],
                                      pts[std::size_t(t.v[2])], xc, yc, r2, found);
                if (found) {
                    t.known = true;
                    t.xc = xc, t.yc = yc, t.r2 = r2;
                }
            }
            // The circle ends to the left of the new point and later points lie no further left,
            // so none of them can fall inside it. This shortcut is valid only while points arrive
            // by rising x.
            if (t.known && t.xc + std::sqrt(t.r2) < px) {
                complete[j] = 1;
                ++j;
                continue;
            }
            if (inside) {
                edges.push_back({t.v[0], t.v[1]});
                edges.push_back({t.v[1], t.v[2]});
                edges.push_back({t.v[2], t.v[0]});
                // The last triangle moves into the gap and j stays, so the moved one is tested
                // next. Its circle is not copied along and has to be computed again.
                t.v = slots[count].v;
                complete[j] = complete[count];
                t.known = false;
                --count;
                continue;
            }
            ++j;
        }
        // Neighbouring triangles run along their common edge in opposite directions. Such a pair
        // lies inside the hole and is struck out, which leaves the rim: removing 1-2-3 and 1-3-4
        // cancels 3-1 against 1-3 and leaves 1-2, 2-3, 3-4 and 4-1.
        for (std::size_t j = 0; j + 1 < edges.size(); ++j) {
            if (edges[j][0] < 0)
                continue;
            for (std::size_t k = j + 1; k < edges.size(); ++k)
                if (edges[j][0] == edges[k][1] && edges[j][1] == edges[k][0]) {
                    edges[j] = {-1, -1};
                    edges[k] = {-1, -1};
                    break;
                }
        }
        for (const auto &e : edges) {
            if (e[0] < 0)
                continue;
            ++count;
            // Grown before the write below, since slot 0 is unused and the last index equals
            // count; both tables must keep the same length.
            if (count >= slots.size()) {
                slots.resize(slots.size() * 2);
                complete.resize(slots.size(), 0);
            }
            slots[count] = Slot {{e[0], e[1], ip}};
            complete[count] = 0;
        }
    }

    // A corner number above n belongs to the super triangle. The last slot fills the gap, so j
    // advances only past a triangle that stays.
    for (std::size_t j = 1; j <= count;) {
        const auto &v = slots[j].v;
        if (v[0] > n || v[1] > n || v[2] > n) {
            slots[j] = slots[count];
            --count;
            continue;
        }
        ++j;
    }
    triangles.assign(count + 1, std::array<int, 3> {0, 0, 0});
    for (std::size_t j = 1; j <= count; ++j)
        triangles[j] = slots[j].v;
    FillHullPockets(triangles, pts);
    // FillHullPockets may have added triangles, so the number comes from the list and not from
    // count.
    return int(triangles.size()) - 1;
}

// An edge used by one triangle only lies on the outline, and such edges are chained end to end.
// Triangles 1-2-3 and 1-3-4 share edge 1-3, and the walk gives 1, 2, 3, 4, 1: a closed ring
// repeats its first point. If no unused edge continues the chain, the ring stays open, and a
// separate second loop is not followed.
arofcomplexM SliceBoundaryOf(const std::vector<std::array<int, 3>> &triangles, int count,
                             const arp3d &points)
{
    const auto key = [](int a, int b) {
        return (std::uint64_t(std::uint32_t(std::min(a, b))) << 32) | std::uint32_t(std::max(a, b));
    };
    std::unordered_map<std::uint64_t, int> uses;
    const int last = std::min(count, int(triangles.size()) - 1);
    for (int k = 1; k <= last; ++k) {
        const auto &t = triangles[std::size_t(k)];
        ++uses[key(t[0], t[1])];
        ++uses[key(t[1], t[2])];
        ++uses[key(t[0], t[2])];
    }
    std::vector<std::array<int, 2>> boundary;
    // The passes list edges 0-1 of all triangles, then edges 1-2, then edges 0-2. The walk starts
    // at the first entry, so this order fixes the ring's starting point and direction.
    for (int pass = 0; pass < 3; ++pass)
        for (int k = 1; k <= last; ++k) {
            const auto &t = triangles[std::size_t(k)];
            const int a = pass == 1 ? t[1] : t[0];
            const int b = pass == 0 ? t[1] : t[2];
            if (uses[key(a, b)] == 1)
                boundary.push_back({a, b});
        }
    arofcomplexM ring;
    if (boundary.empty())
        return ring;
    std::vector<bool> used(boundary.size(), false);
    std::vector<int> walk {boundary[0][0], boundary[0][1]};
    used[0] = true;
    while (walk.back() != walk.front()) {
        bool found = false;
        for (std::size_t e = 0; e < boundary.size(); ++e) {
            if (used[e])
                continue;
            if (boundary[e][0] == walk.back() || boundary[e][1] == walk.back()) {
                used[e] = true;
                walk.push_back(boundary[e][0] == walk.back() ? boundary[e][1] : boundary[e][0]);
                found = true;
                break;
            }
        }
        if (!found)
            break;
    }
    for (int i : walk)
        if (i >= 0 && std::size_t(i) < points.size())
            ring.push_back({points[std::size_t(i)].x, points[std::size_t(i)].y});
    return ring;
}

arofcomplexM Sect3dState::SliceBoundary(int count) const
{
    return SliceBoundaryOf(triangles, count, rows[0].vertices);
}

std::string SliceLevelText(const arp3d &points)
{
    std::string out;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const p3d &p = points[i];
        // Depth becomes elevation. For a slice at z = 50 the first line gets -50.05 and the others
        // -50.
        double e = -p.z;
        // Surfer refuses a grid of one constant column: the first point is nudged off the level.
        if (i == 1)
            e = p.z == 0.0 ? -0.001 : -1.001 * p.z;
        out += Crlf(RealText(p.x) + ' ' + RealText(p.y) + ' ' + RealText(e));
    }
    return out;
}

// Unlike SliceLevelText, this keeps the first point's exact level and adds the value as a fourth
// column.
std::string XYPlaneText(const arp3d &slicePoints)
{
    std::string out = Crlf("x   y    z    par");
    // Entry 0 holds no point.
    for (std::size_t i = 1; i < slicePoints.size(); ++i) {
        const p3d &p = slicePoints[i];
        out += Crlf(RealText(p.x) + ' ' + RealText(p.y) + ' ' + RealText(-p.z) + ' '
                    + RealText(p.value));
    }
    return out;
}

MapTextureCut CutMapTexture(int width, int height, complexM first, complexM second, double xmin,
                            double xmax, double ymin, double ymax)
{
    // Finds the part of a picture that falls within the given extents. first must hold the western
    // x, since xl and xr are taken without swapping, while the two y values may come in either
    // order. Without an overlap, or with an empty picture, the cut keeps its default values.
    MapTextureCut cut;
    const double spanX = std::abs(second.re - first.re);
    const double yLow = std::min(first.im, second.im), yHigh0 = std::max(first.im, second.im);
    const double spanY = yHigh0 - yLow;
    if (width <= 0 || height <= 0 || !(spanX > 0.0) || !(spanY > 0.0))
        return cut;
    const double xl = std::max(first.re, xmin), xr = std::min(second.re, xmax);
    const double yl = std::max(yLow, ymin), yh = std::min(yHigh0, ymax);
    if (!(xr > xl) || !(yh > yl))
        return cut;
    const auto pixel = [](double v, int size) { return std::clamp(int(std::lround(v)), 0, size); };
    // A picture 1000 wide over x from 0 to 100, cut to 25 … 75, gives left 250 and right 750. With
    // height 500 over y from 0 to 100, cut to 20 … 90, top is 50 and bottom 400.
    cut.left = pixel(width * (xl - first.re) / spanX, width);
    cut.right = pixel(width * (1.0 - (second.re - xr) / spanX), width);
    // Rows run from the north edge down.
    cut.top = pixel(height * (yHigh0 - yh) / spanY, height);
    cut.bottom = pixel(height * (1.0 - (yl - yLow) / spanY), height);
    cut.corners = {{xl, yh}, {xr, yh}, {xr, yl}, {xl, yl}};
    return cut;
}

KmlLatLonBox SliceKmlBox(int zone, complexM low, complexM high, double unitFactor)
{
    // Only two corners are converted, the low one as south-west and the high one as north-east;
    // the other two corners of the area do not enter the box.
    const GeoPoint sw = UtmToGeo(zone, low.re * unitFactor, low.im * unitFactor);
    const GeoPoint ne = UtmToGeo(zone, high.re * unitFactor, high.im * unitFactor);
    return {ne.latitude, sw.latitude, ne.longitude, sw.longitude};
}

std::string SliceKmlText(const std::string &pngName, const KmlLatLonBox &box)
{
    const auto number = [](double v) { return ValueToStr(v, 8, true); };
    std::string out;
    for (const std::string &line :
         {std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)"),
          std::string(R"(<kml xmlns="http://www.opengis.net/kml/2.2">)"),
          std::string("  <Folder>"),
          std::string("    <name>Ground Overlays</name>"),
          std::string("    <description>Examples of ground overlays</description>"),
          std::string("    <GroundOverlay>"),
          std::string("      <name>Overlay on terrain</name>"),
          std::string("      <description>Exported from darv software</description>"),
          std::string("      <Icon>"),
          "<href>" + XmlEscaped(pngName) + "</href>",
          std::string("      </Icon>"),
          std::string("<altitudeMode>clampToGround</altitudeMode>"),
          std::string("      <LatLonBox>"),
          "        <north>" + number(box.north) + "</north>",
          "        <south>" + number(box.south) + "</south>",
          "        <east>" + number(box.east) + "</east>",
          "        <west>" + number(box.west) + "</west>",
          std::string("      </LatLonBox>"),
          std::string("    </GroundOverlay>"),
          std::string("  </Folder>"),
          std::string("</kml>")})
        out += Crlf(line);
    return out;
}

// The first column is the row's index, so a hidden row leaves a gap in the numbering. z is written
// as elevation.
std::string VoxlerGridText(const std::vector<fdata> &rows)
{
    std::string out = Crlf("slice  x   y    z    par");
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (!rows[r].visible)
            continue;
        for (const p3d &p : rows[r].vertices)
            out += Crlf(std::to_string(r) + ' ' + RealText(p.x) + ' ' + RealText(p.y) + ' '
                        + RealText(-p.z) + ' ' + RealText(p.value));
    }
    return out;
}

std::string SliceValueText(const arp3d &points)
{
    std::string out;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const p3d &p = points[i];
        // The small shift serves the same end as the one in SliceLevelText: a slice with one value
        // throughout would otherwise give a constant column.
        const double v = i == 1 ? p.value + 1e-5 : p.value;
        out += Crlf(RealText(p.x) + ' ' + RealText(p.y) + ' ' + RealText(v));
    }
    return out;
}

std::string SliceOutlineText(const arofcomplexM &outline)
{
    // The header holds the point count and the blanking flag; with 0 Surfer blanks the area
    // outside the outline, so the grid remains where the slice has points.
    std::string out = Crlf(std::to_string(outline.size()) + ", 0");
    for (const complexM &p : outline)
        out += Crlf(RealText(p.re) + ' ' + RealText(p.im));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Colour scale.

void Sect3dState::BuildPaletteStrip(const arofintM &colors, bool stepped, int steps)
{
    // The colours and step settings are kept beside the strip, because ValueToColor and
    // DrawLegendAt work from them.
    palette = colors;
    paletteStepped = stepped;
    paletteSteps = steps;
    palettestrip.resize(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const auto c = std::uint32_t(palette[i]);
        // Swaps the lowest and the third byte and makes the entry opaque: 0x0000FF becomes
        // 0xFFFF0000.
        palettestrip[i] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
}

// Gives a value's place between the active parameter's colour limits, logarithmic only if the
// parameter is marked so and both limits are positive. Limits 1 and 1000 put 10 at one third. A
// value outside the limits gives a result outside 0 … 1, which the callers that look up colours
// clamp; equal limits and NaN give 0.
double Sect3dState::ScaleFraction(double v) const
{
    const std::size_t m = std::size_t(std::clamp(activeparam, 0, int(colorlimits.size()) - 1));
    const double lo = colorlimits[m].re, hi = colorlimits[m].im;
    const bool logarithmic = m < paramlog.size() && paramlog[m] && lo > 0.0 && hi > 0.0;
    double f;
    if (logarithmic) {
        if (!(v > 0.0))
            return 0.0;
        const double den = std::log(hi) - std::log(lo);
        f = den != 0.0 ? (std::log(v) - std::log(lo)) / den : 0.0;
    } else {
        f = hi != lo ? (v - lo) / (hi - lo) : 0.0;
    }
    return std::isnan(f) ? 0.0 : f;
}

// The fraction is held between 0.01 and 0.99, so lookups keep off the strip's two ends. The second
// coordinate is the same for all values.
std::array<double, 2> Sect3dState::ValueToTexCoord(double v) const
{
    return {std::clamp(ScaleFraction(v), 0.01, 0.99), 1.0};
}

int Sect3dState::ValueToColor(double v) const
{
    if (palette.empty())
        return 0;
    const double last = double(palette.size() - 1);
    // Rounds to the nearest entry, so each end colour covers only half as wide a range as the
    // colours between.
    const int i = roundToInt(std::clamp(ScaleFraction(v) * last, 0.0, last));
    return palette[std::size_t(i)];
}

// Sets the active parameter's limits from the vertices of the rows from 1 on, hidden ones
// included. Limits that are already set are kept unless automaticColors is on. Without vertices
// the unset pair is stored again, so the next call searches anew.
void Sect3dState::AutoColorLimits()
{
    const std::size_t m = std::size_t(std::clamp(activeparam, 0, int(colorlimits.size()) - 1));
    double lo = colorlimits[m].re, hi = colorlimits[m].im;
    if (automaticColors || lo > 1e9) {
        lo = kUnsetLow;
        hi = kUnsetHigh;
        for (std::size_t r = 1; r < rows.size(); ++r)
            for (const p3d &v : rows[r].vertices) {
                lo = std::min(lo, v.value);
                hi = std::max(hi, v.value);
            }
    }
    if (lo == hi) {
        // Halving and doubling keeps lo below hi for negative values too.
        const double v = lo;
        // A single value of 10 becomes 5 … 20 and -10 becomes -20 … -5. For 0 both products are 0,
        // and the limits are moved to -5 and 5 instead.
        lo = std::min(v / 2.0, v * 2.0);
        hi = std::max(v / 2.0, v * 2.0);
        if (lo == hi) {
            lo -= 5.0;
            hi += 5.0;
        }
    }
    colorlimits[m] = {lo, hi};
}

// Shortens tick values for their labels as far as the tick spacing allows. Gaps are measured on
// the unrounded copy, so rounding one tick does not change the allowance of the next.
void RoundTickValues(arofdoubleM &values, double tolerance)
{
    const std::size_t n = values.size();
    if (n < 2)
        return;
    const arofdoubleM original = values;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = i + 1 < n ? std::fabs(original[i + 1] - original[i])
                                   : std::fabs(original[i] - original[i - 1]);
        const double v = original[i];
        // The coarsest power of ten comes first, and the first result within the allowance wins.
        // For 127.3 with a gap of 50 and tolerance 0.1, an error below 5 is allowed: 0 and 100 are
        // too far off, 130 is taken. If no power fits, the value stays.
        for (int e = 10; e >= -10; --e) {
            const double scale = std::pow(10.0, std::abs(e));
            const double r = e >= 0 ? roundHalfEven(v / scale) * scale
                                    : roundHalfEven(v * scale) / scale;
            if (std::fabs(r - v) < a * tolerance) {
                values[i] = r + 0.0;
                break;
            }
        }
    }
    // A tick whose rounded value is under 5 % of the spacing, with a tick of opposite sign two
    // places on, is meant to read as zero: rounded values -1, 30, 60 at spacings near 30 become 0,
    // 30, 60.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (!(values[i - 1] * values[i + 1] < 0.0))
            continue;
        const double m = std::min(std::fabs(original[i] - original[i - 1]),
                                  std::fabs(original[i + 1] - original[i]));
        if (m != 0.0 && std::fabs(values[i - 1]) / m < 0.05)
            values[i - 1] = 0.0;
    }
}

// Returns the legend as a list of lines, a frame and texts, in the order they are added. Nothing
// is returned while there is only the slice row. Bar and ticks start h below top, where h is the
// text height, taken as positive.
std::vector<LegendItem> Sect3dState::DrawLegendAt(int x, int top, int bottom, int h) const
{
    std::vector<LegendItem> out;
    const int L = bottom - top + 1;
    if (rows.size() < 2 || L < 2)
        return out;
    h = std::max(std::abs(h), 1);
    const int N = int(palette.size());
    for (int c = 0; c < L; ++c) {
        // The bar's top line takes the last palette entry and its bottom line entry 0. L is at
        // least 2 here, so L - 1 can divide.
        const int entry = (N - 1) - roundToInt(double(c) * (N - 1) / (L - 1));
        const int color = N > 0 ? palette[std::size_t(std::clamp(entry, 0, N - 1))] : 0;
        out.push_back({LegendItem::Line, x, top + h + c, x + 15, top + h + c, color, {}});
    }
    out.push_back({LegendItem::Frame, x, top + h, x + 16, top + h + L, 0, {}});

    // About one tick per two text heights, between 2 and 15: L = 200 with h = 12 gives 8. At least
    // two are needed because k - 1 is a divisor.
    const int k = std::min(15, std::max(2, roundToInt(double(L) / (2.0 * h))));
    const std::size_t m = std::size_t(std::clamp(activeparam, 0, int(colorlimits.size()) - 1));
    const double lo = colorlimits[m].re, hi = colorlimits[m].im;
    const bool logarithmic = m < paramlog.size() && paramlog[m] && lo > 0.0 && hi > 0.0;
    arofdoubleM ticks;
    if (paletteStepped) {
        ticks = MakeTickValues(L, paletteSteps, h, lo, hi, logarithmic);
    } else {
        for (int i = 0; i < k; ++i) {
            const double q = double(i) / (k - 1);
            // Ticks are evenly spaced on the scale in use: from 1 to 100, three logarithmic ticks
            // are 1, 10 and 100.
            ticks.push_back(logarithmic ? lo * std::pow(hi / lo, q) : lo + (hi - lo) * q);
        }
    }
    // Only the labels are rounded. The marks are placed by the exact values, so they stay evenly
    // spread.
    arofdoubleM rounded = ticks;
    RoundTickValues(rounded, 0.1);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const double f = ScaleFraction(ticks[i]);
        // A fraction of 1 lands on the bar's first line at top + h, and 0 on its last, L - 1
        // lower. The text starts half a text height higher, which centres it on the mark.
        const int y = top + roundToInt((L - 1) + h - f * (L - 1));
        out.push_back({LegendItem::Line, x + 15, y, x + 18, y, 0, {}});
        const int ty = top + roundToInt((L - 1) + h - f * (L - 1) - h / 2.0);
        out.push_back({LegendItem::Text, x + 20, ty, x + 20, ty, 0,
                       AxisLabelText(rounded, int(i), 1.0)});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Model files and the project file.

Expected<bool> Sect3dState::LoadModelFile(const std::filesystem::path &file, fdata &row)
{
    // Reads a model file into a fresh row and moves it into the caller's row only at the end, so a
    // failed reading leaves that row as it was. The result is false for a readable file whose
    // first grid is named neither grav nor mag; reading and mesh problems come back as errors.
    const Expected<std::string> bytes = ReadModelTextBytes(file);
    if (!bytes)
        return fail(bytes.error());
    Mod2dReading r;
    if (auto read = loadmodeltextformat(*bytes, r); !read)
        return fail(read.error());
    ConvertModelUnits(r);
    const std::string first = r.names.empty() ? std::string() : r.names[0];
    const bool grav = first == "grav", mag = first == "mag";
    if (!grav && !mag)
        return false;
    if (auto checked = CheckModelMesh(r); !checked)
        return fail(checked.error());

    fdata next;
    // With "mag" first the file's magnetisation is its first grid; a second grid only becomes
    // the magnetisation after a gravity grid.
    if (grav) {
        // Index 0 is density and index 1 magnetisation. A file that starts with mag leaves index 0
        // empty, so BuildSectionMesh shows nothing for it while parameter 0 is active.
        next.params.resize(r.grids.size() >= 2 ? 2 : 1);
        if (!r.grids.empty())
            next.params[0] = r.grids[0];
        if (r.grids.size() >= 2)
            next.params[1] = r.grids[1];
    } else {
        next.params.resize(2);
        if (!r.grids.empty())
            next.params[1] = r.grids[0];
    }
    next.xnodes = r.xnodes;
    next.znodes = r.znodes;
    next.topparam = 1;
    next.polyline = r.geocoords;
    next.topocoef = r.topocoef;
    // One relief point per X node, shifted by topoShift; a node beyond the end of the relief list
    // counts as 0 before the shift.
    for (std::size_t i = 0; i < r.xnodes.size(); ++i)
        AddReliefPoint(next.relief,
                       {r.xnodes[i], r.topoShift + (i < r.relief.size() ? r.relief[i] : 0.0)});
    next.visible = true;
    next.rowkind = 0;
    if (next.polyline.empty())
        next.polyline = {{r.xnodes.front(), 0.0}, {r.xnodes.back(), 0.0}};
    next.surfacez.resize(next.xnodes.size());
    for (std::size_t i = 0; i < next.xnodes.size(); ++i)
        next.surfacez[i] = InterpPoints(next.relief, next.xnodes[i]);
    // The largest value is the lowest surface, as z grows downward. The list must not be empty
    // here, nor the X nodes above.
    next.lowestsurface = *std::max_element(next.surfacez.begin(), next.surfacez.end());
    next.modelfile = file.string();
    row = std::move(next);
    return true;
}

// Rows 0 and 1 are left out: the slice is computed again, and row 1 is the line that LoadProject
// keeps in place. After two blank lines come the active parameter, the view angles and the row
// count, then two lines per row: the model file's path in code page 1251 and the polyline's
// numbers.
std::string Sect3dState::ProjectText() const
{
    std::string out = "\r\n\r\n";
    out += Crlf(std::to_string(activeparam));
    out += Crlf(std::to_string(angles.zoom) + ' ' + std::to_string(angles.rotation) + ' '
                + std::to_string(angles.elevation));
    // The format stores the last row's index counted from 0. Two stored rows mean four rows in all
    // and give 1, and no stored rows gives a negative number; ParseSect3dProject adds the one
    // back.
    out += Crlf(std::to_string(int(rows.size()) - 3));
    for (std::size_t r = 2; r < rows.size(); ++r) {
        out += Crlf(utf8ToCp1251(rows[r].modelfile));
        std::string line;
        for (const double v : ComplexToDoubles(rows[r].polyline)) {
            if (!line.empty())
                line += ' ';
            line += ValueToStr(v, 0, true);
        }
        out += Crlf(std::move(line));
    }
    return out;
}

Expected<void> Sect3dState::SaveProject(const std::filesystem::path &file) const
{
    return ReplaceFileContents(file, ProjectText());
}

// Checks the whole text before returning anything, so a damaged project never comes back in part.
// Line indexes count from 0: 2 is the parameter, 3 the angles, 4 the count, and pairs of lines for
// the rows follow.
Expected<Sect3dProject> ParseSect3dProject(std::string_view text)
{
    const std::vector<std::string_view> lines = TextLines(text);
    Sect3dProject p;
    if (lines.size() < 5)
        return fail(DamagedProjectLine(lines.size()));
    const arofintM param = ParseIntLine(lines[2]);
    p.activeparam = param.empty() ? 0 : param[0];
    const arofdoubleM view = ParseDoubleLine(lines[3]);
    const auto angle = [](double v) {
        // The bound keeps the number within the range of int, and NaN fails the comparison, so
        // both cases give 0.
        return std::fabs(v) < 2e9 ? roundToInt(v) : 0;
    };
    if (view.size() < 3)
        return fail(DamagedProjectLine(3));
    p.angles = {angle(view[0]), angle(view[1]), angle(view[2])};
    const arofdoubleM count = ParseDoubleLine(lines[4]);
    // A count of NaN fails this test too, as it does not equal itself.
    if (count.empty() || count[0] != std::floor(count[0]))
        return fail(DamagedProjectLine(4));
    // Two lines per row must follow; a count beyond them is a truncated file.
    const double available = double(lines.size() - 5) / 2.0;
    if (count[0] + 1 > available)
        return fail(DamagedProjectLine(lines.size()));
    // The count has been held against the lines present, so the conversion cannot overflow. With 9
    // lines, 4 follow the header, so a stored count of 1 just fits and gives two rows; a negative
    // count gives none.
    const long rowsStored = count[0] >= 0 ? long(count[0]) + 1 : 0;
    for (long k = 0; k < rowsStored; ++k) {
        const std::size_t at = 5 + std::size_t(2 * k);
        p.rows.push_back({cp1251ToUtf8(lines[at]), ParseDoubleLine(lines[at + 1])});
    }
    return p;
}

// Replaces the rows from 2 on by those of a project file; row 1 stays. Nothing in the state
// changes until the text has been read and parsed in full. After that, a row whose model fails to
// load is reported through message, if one is given, and skipped, and the others still load.
Expected<void> Sect3dState::LoadProject(const std::filesystem::path &file,
                                        const std::function<void(const Error &)> &message)
{
    const Expected<std::string> bytes = ReadModelTextBytes(file);
    if (!bytes)
        return fail(bytes.error());
    const Expected<Sect3dProject> project = ParseSect3dProject(*bytes);
    if (!project)
        return fail(project.error());

    angles = project->angles;
    if (rows.size() > 2)
        rows.resize(2);
    const std::filesystem::path folder = file.parent_path();
    for (const Sect3dProject::Row &stored : project->rows) {
        std::filesystem::path path(stored.path);
        const std::string name = FileNamePart(stored.path);
        // A path that no longer leads to a file is tried again by its bare name beside the project
        // file, so a project moved together with its models still opens.
        if (!IsFile(path))
            path = folder / name;
        fdata row;
        // Stays false if no file is found, which leads to the message below rather than to an
        // error.
        Expected<bool> loaded = false;
        if (IsFile(path) && !name.empty())
            loaded = LoadModelFile(path, row);
        if (!loaded) {
            if (message)
                message(loaded.error());
            continue;
        }
        if (!*loaded) {
            if (message)
                message(Error(QT_TRANSLATE_NOOP("kestrane::Messages", "File not found %1"),
                              {name}, 0));
            continue;
        }
        rows.push_back(std::move(row));
        const int k = int(rows.size()) - 1;
        // Runs once the row is in the list, because it works by index. The reference to the new
        // row is taken after push_back, which may have moved the rows.
        PrepareLine(k);
        fdata &added = rows.back();
        // A polyline needs two points; a shorter line keeps the model file's.
        const arofcomplexM plan = DoublesToComplex(stored.numbers);
        if (plan.size() >= 2)
            added.polyline = plan;
        // A row standing exactly on row 1 would hide inside it: it comes back hidden.
        if (rows.size() > 2 && !rows[1].polyline.empty()) {
            const arofcomplexM &base = rows[1].polyline;
            const auto near = [](complexM a, complexM b) {
                return std::hypot(a.re - b.re, a.im - b.im) < 0.1;
            };
            if (near(added.polyline.front(), base.front())
                && near(added.polyline.back(), base.back()))
                added.visible = false;
        }
    }
    // The active parameter is set before the rebuild, because the meshes take their values from
    // it. Extents and colour limits come last, since they read the finished vertices.
    activeparam = 0;
    RebuildAll();
    ComputeExtents();
    AutoColorLimits();
    return {};
}

} // namespace kestrane
