/*
 * Checks the section viewer's model by building small states by hand and comparing meshes,
 * colours, files and messages with numbers worked out in advance. Most cases go through a
 * Sect3dState: rows[0] holds the horizontal slice, and the rows after it hold vertical curtains.
 * AddLine fills a curtain row, then prepares and meshes it, and BuildSlice cuts the vertices of
 * those curtains at one level and triangulates the result into rows[0], so curtains have to exist
 * before a slice is asked for. Depths grow downward throughout, so ground above zero has a
 * negative z. File tests write to a ScratchDir and compare raw bytes, line ends included.
 */
#include "views/sect3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "io/model_text.h"
#include "numerics/number_text.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// Owns one temporary folder for the length of a test: the constructor creates it and the
// destructor deletes it with its contents, also when an ASSERT leaves the test early. Declare it
// before anything that needs the folder on disk.
class ScratchDir {
public:
    ScratchDir()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string, and it is copied to m_path only after the call has filled in the real name.
        std::string pattern = (fs::temp_directory_path() / "sect3d_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no scratch folder");
        m_path = pattern;
    }
    ~ScratchDir()
    {
        // The error_code overload reports a failed removal through ec instead of throwing a
        // filesystem error, which would end the program if it escaped a destructor.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path &path() const { return m_path; }

private:
    fs::path m_path;
};

// Binary mode keeps the CR LF pairs that the expected texts spell out. A file that cannot be
// opened comes back as an empty string, so a missing output shows up as a failed comparison.
std::string ReadBytes(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content, so a loop can reuse one file name. The stream closes on return,
// and the file is then ready for the code under test to read.
void WriteBytes(const fs::path &p, const std::string &bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A line row filled as the main window fills it, prepared and built for parameter 0.
int AddLine(Sect3dState &s, arofdoubleM x, arofdoubleM z, ararofdoubleM grid,
            arofcomplexM polyline, arofcomplexM relief = {}, double topocoef = 0.0)
{
    fdata row;
    row.xnodes = std::move(x);
    row.znodes = std::move(z);
    // The grid becomes parameter 0, indexed [column][row] with one cell between neighbouring
    // nodes: 3 X nodes and 3 Z nodes need 2 columns of 2 cells.
    row.params = {std::move(grid)};
    row.polyline = std::move(polyline);
    row.relief = std::move(relief);
    row.topocoef = topocoef;
    s.rows.push_back(row);
    // The index is returned rather than a reference, because a later push_back may move the rows.
    const int k = int(s.rows.size()) - 1;
    // Preparation comes before meshing. It belongs to the row, whereas BuildLineMesh depends on
    // the active parameter too and may be called again when that changes.
    s.PrepareLine(k);
    s.BuildLineMesh(k);
    return k;
}

// ---------------------------------------------------------------------------------------------
// Placement.

TEST(Sect3dPlacement, PointAlongLineTable)
{
    // The parameter t is a fraction of the line's whole length, and it is not clamped to the range
    // 0 to 1.
    struct Case {
        const char *what;
        arofcomplexM line;
        double t;
        complexM expected;
    };
    // On the bent line the segments measure 30 and 40, so t = 0.5 means 35 along: 30 to the bend
    // and 5 up the second leg, giving (30, 5). Outside the ends the line is continued straight, so
    // -0.2 of (100, 50) is (-20, -10). A segment or line without length must not cause a division
    // by zero.
    const Case cases[] = {
        {"start", {{0, 0}, {100, 0}}, 0.0, {0, 0}},
        {"end", {{0, 0}, {100, 0}}, 1.0, {100, 0}},
        {"20 % beyond the end", {{0, 0}, {100, 0}}, 1.2, {120, 0}},
        {"20 % before the start", {{0, 0}, {100, 50}}, -0.2, {-20, -10}},
        {"zero-length middle segment, before it", {{0, 0}, {50, 0}, {50, 0}, {100, 0}}, 0.25, {25, 0}},
        {"zero-length middle segment, at it", {{0, 0}, {50, 0}, {50, 0}, {100, 0}}, 0.5, {50, 0}},
        {"zero-length middle segment, after it", {{0, 0}, {50, 0}, {50, 0}, {100, 0}}, 0.75, {75, 0}},
        {"bent line", {{0, 0}, {30, 0}, {30, 40}}, 0.5, {30, 5}},
        {"no length at all", {{5, 7}, {5, 7}}, 0.5, {5, 7}},
    };
    for (const Case &c : cases) {
        const complexM p = PointAlongLine(c.line, c.t);
        EXPECT_NEAR(p.re, c.expected.re, 1e-9) << c.what;
        EXPECT_NEAR(p.im, c.expected.im, 1e-9) << c.what;
    }
}

// At the bottom node, z = 100, the coefficient decides what the surface does to the depth. With 0
// the local surface is added, -60 + 100 = 40. With 1 the row's lowest surface is used instead, -20
// + 100 = 80, whatever the local surface is.
TEST(Sect3dPlacement, ReliefZFollowsTheMeshModelsRule)
{
    fdata row;
    row.znodes = {0, 100};
    row.lowestsurface = -20; // the lowest surface point
    row.topocoef = 0;
    EXPECT_DOUBLE_EQ(RowReliefZ(row, -60, 100), 40); // the surface shape carried down
    row.topocoef = 1;
    EXPECT_DOUBLE_EQ(RowReliefZ(row, -60, 100), 80); // flat bottom at ref + zlast
    EXPECT_DOUBLE_EQ(RowReliefZ(row, -20, 100), 80);
    // The coefficient is still 1 here, yet the flat variant gives -60 + 100 = 40: it does not take
    // topocoef into account.
    EXPECT_DOUBLE_EQ(RowReliefZFlat(row, -60, 100), 40);
}

// ---------------------------------------------------------------------------------------------
// Curtains.

// Cells [column][row]: column 0 holds 1 over 2, column 1 holds 3 over 4.
const ararofdoubleM kTwoByTwo = {{1, 2}, {3, 4}};

// Ties together the numbering that the other tests lean on: nodes are stored column by column from
// the top down, cells become quads in the same order, and a node's value is the mean of the cells
// around it.
TEST(Sect3dCurtain, NodeValuesVerticesAndFaces)
{
    Sect3dState s;
    // The logarithmic setting is on by default and would give a geometric mean: the centre would
    // be the fourth root of 24, about 2.21, instead of 2.5.
    s.paramlog[0] = false;
    // A diagonal plan line of length 100 for X nodes 0 … 20.
    const int k = AddLine(s, {0, 10, 20}, {0, 10, 20}, kTwoByTwo, {{100, 200}, {160, 280}});
    const fdata &r = s.rows[std::size_t(k)];
    ASSERT_EQ(r.vertices.size(), 9u);
    ASSERT_EQ(r.faces.size(), 4u);
    EXPECT_EQ(r.topparam, 0);
    struct Node {
        int i, kz;
        double value;
    };
    // At a border the missing neighbours are replaced by the nearest cell, so the divisor stays
    // four. The top middle node is (1 + 1 + 3 + 3) / 4 = 2.
    const Node nodes[] = {
        {0, 0, 1.0}, // corner: its one cell
        {2, 2, 4.0}, // the opposite corner
        {1, 1, 2.5}, // centre: the mean of four
        {1, 0, 2.0}, // top edge: cells 1 and 3, each twice
        {0, 1, 1.5}, // left edge: cells 1 and 2
    };
    for (const Node &n : nodes)
        EXPECT_DOUBLE_EQ(r.vertices[std::size_t(n.i * 3 + n.kz)].value, n.value)
            << n.i << "," << n.kz;
    // Vertices stand on the plan line, at the depths of the Z nodes (no relief).
    for (int i = 0; i < 3; ++i)
        for (int kz = 0; kz < 3; ++kz) {
            // The 20 units of X nodes are stretched over the plan length of 100, from (100, 200)
            // to (160, 280). The middle node at X = 10 therefore stands at (130, 240).
            const p3d &v = r.vertices[std::size_t(i * 3 + kz)];
            EXPECT_NEAR(v.x, 100 + 30 * i, 1e-9);
            EXPECT_NEAR(v.y, 200 + 40 * i, 1e-9);
            EXPECT_DOUBLE_EQ(v.z, 10.0 * kz);
            EXPECT_DOUBLE_EQ(v.ztop, 0.0);
        }
    // A quad runs from its upper left node to the upper right, lower right and lower left. With
    // three nodes in a column, cell (0, 0) joins nodes 0, 3, 4 and 1.
    EXPECT_EQ(r.faces[0], (arofintM {0, 3, 4, 1}));
    // The last cell, column 1 and row 1, starts at node 1 * 3 + 1 = 4.
    EXPECT_EQ(r.faces[3], (arofintM {4, 7, 8, 5}));
    // The corners frame the whole curtain: the second lies at the end of the line, and the third
    // and fourth are at the bottom.
    ASSERT_EQ(r.corners.size(), 4u);
    EXPECT_NEAR(r.corners[1].x, 160, 1e-9);
    EXPECT_DOUBLE_EQ(r.corners[2].z, 20);
    EXPECT_DOUBLE_EQ(r.corners[3].z, 20);
}

// With the logarithmic setting a node takes the geometric mean of its cells, but one cell that is
// zero or negative switches that node to the plain mean.
TEST(Sect3dCurtain, GeometricMeanAndItsFallback)
{
    struct Case {
        const char *what;
        ararofdoubleM grid;
        double centre;
    };
    // The four decades multiply to 10 to the power 6, and the fourth root is 10 to the power 1.5,
    // about 31.6. The other two grids sum to 8, so their plain mean is 2.
    const Case cases[] = {
        {"decades", {{1, 1000}, {10, 100}}, std::pow(10.0, 1.5)},
        // A density contrast has no logarithm: the plain mean instead of NaN.
        {"a negative cell", {{-1, 2}, {3, 4}}, 2.0},
        {"a zero cell", {{0, 2}, {3, 3}}, 2.0},
    };
    for (const Case &c : cases) {
        Sect3dState s;
        // The cases count on the default being logarithmic, so a changed default stops the test
        // here instead of giving puzzling means below.
        ASSERT_TRUE(s.paramlog[0]);
        const int k = AddLine(s, {0, 10, 20}, {0, 10, 20}, c.grid, {{0, 0}, {20, 0}});
        // Vertex 4 is the centre node, 1 * 3 + 1, the one that touches all four cells.
        EXPECT_NEAR(s.rows[std::size_t(k)].vertices[4].value, c.centre, 1e-9) << c.what;
    }
}

// Meshes the same grid and relief with coefficient 0 and then 1, so the difference between the
// bottoms comes from topocoef alone.
TEST(Sect3dCurtain, ReliefAndTopographyCoefficient)
{
    const arofcomplexM relief = {{0, -50}, {20, -30}};
    Sect3dState s;
    const int k0 = AddLine(s, {0, 10, 20}, {0, 10, 20}, kTwoByTwo, {{0, 0}, {20, 0}}, relief, 0);
    const int k1 = AddLine(s, {0, 10, 20}, {0, 10, 20}, kTwoByTwo, {{0, 0}, {20, 0}}, relief, 1);
    // The references are taken after both rows are in place and are no longer used when the third
    // row is added, since growing the row list may move its elements.
    const fdata &shape = s.rows[std::size_t(k0)];
    // Relief is interpolated at the X nodes: halfway between -50 and -30 the surface is -40.
    EXPECT_EQ(shape.surfacez, (arofdoubleM {-50, -40, -30}));
    // Lowest means deepest, which is the largest value when depths grow downward: -30 and not -50.
    EXPECT_DOUBLE_EQ(shape.lowestsurface, -30);
    EXPECT_DOUBLE_EQ(shape.vertices[2].z, -30); // -50 + 20
    EXPECT_DOUBLE_EQ(shape.vertices[2].ztop, -50);
    const fdata &flat = s.rows[std::size_t(k1)];
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(flat.vertices[std::size_t(i * 3 + 2)].z, -10) << i; // -30 + 20
    // A single relief point gives a flat top at 0.
    const int k2 = AddLine(s, {0, 10, 20}, {0, 10, 20}, kTwoByTwo, {{0, 0}, {20, 0}}, {{5, -40}});
    EXPECT_EQ(s.rows[std::size_t(k2)].surfacez, (arofdoubleM {0, 0, 0}));
}

// The row is meshed for parameter 0 first, so this also proves that a rebuild throws the old mesh
// away and does not leave stale values on show.
TEST(Sect3dCurtain, RowWithoutGridForTheActiveParameterHasNoMesh)
{
    Sect3dState s;
    const int k = AddLine(s, {0, 10, 20}, {0, 10, 20}, kTwoByTwo, {{0, 0}, {20, 0}});
    s.activeparam = 1;
    s.BuildLineMesh(k);
    EXPECT_TRUE(s.rows[std::size_t(k)].vertices.empty());
    EXPECT_TRUE(s.rows[std::size_t(k)].faces.empty());
}

// A line along y = 0 has no width in Y. The extents must still span a range there, 100 to either
// side, because a box of zero width cannot be used for scaling.
TEST(Sect3dExtents, EastWestLineWidensY)
{
    Sect3dState s;
    AddLine(s, {0, 10, 20}, {0, 10, 20}, kTwoByTwo, {{0, 0}, {1000, 0}});
    s.ComputeExtents();
    EXPECT_DOUBLE_EQ(s.xmin, 0);
    EXPECT_DOUBLE_EQ(s.xmax, 1000);
    EXPECT_DOUBLE_EQ(s.ymin, -100);
    EXPECT_DOUBLE_EQ(s.ymax, 100);
    EXPECT_DOUBLE_EQ(s.zmin, 0);
    EXPECT_DOUBLE_EQ(s.zmax, 20);
}

// ---------------------------------------------------------------------------------------------
// Slice.

// One row of columns standing at the given plan points, each from z = 0 (value 0) to z = 100
// (value 10).
void AddPillars(Sect3dState &s, const arofcomplexM &points)
{
    // These rows skip AddLine and have no grid or nodes, only finished vertices. That lets a slice
    // test place its points freely in plan.
    fdata row;
    row.topparam = 0;
    for (const complexM &p : points) {
        // The members are x, y, z, surface z and value, from the top of the column down. Between
        // the two nodes the value grows linearly, so a cut at z = 50 finds 5.
        row.vertices.push_back({p.re, p.im, 0.0, 0.0, 0.0});
        row.vertices.push_back({p.re, p.im, 100.0, 0.0, 10.0});
    }
    s.rows.push_back(row);
}

// A level of z = 50 typed as it is read on the Z axis.
const SliceRequest kLevel50 {true, -50.0, false};

// Having nothing to cut is a normal outcome and not an error. BuildSlice succeeds with the value
// false, leaves the slice row without faces and writes no point file.
TEST(Sect3dSlice, TooFewCollinearOrMissedPointsGiveNoSlice)
{
    ScratchDir dir;
    struct Case {
        const char *what;
        arofcomplexM points;
        SliceRequest request;
    };
    // The request holds visibility, the level, and whether the level is a depth below the surface.
    // An absolute level is read as an elevation, so 10 means z = -10, above columns that begin at
    // 0. Four points are too few even though they span a square; the usable cases have five.
    const Case cases[] = {
        {"four points", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, kLevel50},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, kLevel50},
        {"above every top", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, {true, 10.0, false}},
        {"depth 0 below the surface", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, {true, 0.0, true}},
        {"plane hidden", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, {false, -50.0, false}},
        {"depth not a number", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, {true, kMissing, false}},
    };
    for (const Case &c : cases) {
        Sect3dState s;
        AddPillars(s, c.points);
        const Expected<bool> built = s.BuildSlice(0, dir.path() / "slice.dat", c.request);
        ASSERT_TRUE(built) << c.what;
        EXPECT_FALSE(*built) << c.what;
        EXPECT_TRUE(s.rows[0].faces.empty()) << c.what;
        // The visibility asked for is stored even when no slice results, so the row's state agrees
        // with the request.
        EXPECT_EQ(s.rows[0].visible, c.request.visible) << c.what;
        EXPECT_FALSE(fs::exists(dir.path() / "slice.dat1")) << c.what;
    }
}

// The smallest set that gives a slice: the centre splits the square into four triangles, in line
// with 2 * 5 - 2 - 4 = 4 for five points with four of them on the hull.
TEST(Sect3dSlice, SquareCornersAndCentre)
{
    Sect3dState s;
    AddPillars(s, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}});
    // The same plan point twice counts once.
    AddPillars(s, {{5, 5}});
    const Expected<bool> built = s.BuildSlice(0, {}, kLevel50);
    ASSERT_TRUE(built);
    EXPECT_TRUE(*built);
    // Five distinct points occupy vertices 1 to 5. Entry 0 is not a slice point, which is why the
    // loops over slice vertices start at 1.
    ASSERT_EQ(s.rows[0].vertices.size(), 6u);
    EXPECT_EQ(s.rows[0].faces.size(), 4u);
    for (std::size_t i = 1; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(s.rows[0].vertices[i].z, 50);
        EXPECT_DOUBLE_EQ(s.rows[0].vertices[i].value, 5);
    }
    const arofcomplexM outline = s.SliceBoundary(4);
    // The outline is closed by repeating its first point, so four corners give five entries, and
    // the inner point is not among them.
    ASSERT_EQ(outline.size(), 5u);
    EXPECT_EQ(outline.front().re, outline.back().re);
    EXPECT_EQ(outline.front().im, outline.back().im);
    // A set is compared because the outline may start at any corner and run either way round.
    std::set<std::pair<double, double>> corners;
    for (const complexM &p : outline)
        corners.insert({p.re, p.im});
    EXPECT_EQ(corners, (std::set<std::pair<double, double>> {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_DOUBLE_EQ(s.rows[0].corners[2].x, 10);
    EXPECT_DOUBLE_EQ(s.rows[0].corners[2].z, 50);
}

// Counts the corners of the convex hull by the monotone chain method, independently of the code
// under test. The slice tests use it for the exact triangle count, 2n - 2 - h for n points with h
// on the hull. The points are taken by value because they get sorted, and there must be at least
// one.
int HullSize(std::vector<complexM> p)
{
    std::sort(p.begin(), p.end(),
              [](complexM a, complexM b) { return a.re < b.re || (a.re == b.re && a.im < b.im); });
    // Positive when the path from o over a to b turns left. Zero means the three are in line, and
    // the loops below drop the middle point then too.
    const auto cross = [](complexM o, complexM a, complexM b) {
        return (a.re - o.re) * (b.im - o.im) - (a.im - o.im) * (b.re - o.re);
    };
    // Lower and upper chains share this buffer, and together they never need more than two entries
    // for a point.
    std::vector<complexM> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The upper chain runs back from the point before the last, since the last already ends the
    // lower chain. The bound t keeps the lower chain from being popped. For a square with its
    // centre, k is 3 after the first pass and 5 after this one.
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The second pass ends on the starting point again, so that duplicate is taken off: 5 entries
    // mean 4 corners.
    return int(k) - 1;
}

// A fixed seed makes a run repeatable with a given standard library. The distribution may yield
// other numbers with another library, so tests must compute their expectations from the points
// returned.
arofcomplexM RandomPoints(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    arofcomplexM pts(std::size_t(n), complexM {});
    for (complexM &p : pts)
        p = {u(gen), u(gen)};
    return pts;
}

// Two properties together pin the result: the triangle count that fills the hull, and no point
// inside the circumcircle of a triangle it does not belong to.
TEST(Sect3dSlice, RandomPointsGiveADelaunayTriangulation)
{
    const arofcomplexM pts = RandomPoints(200, 12345);
    Sect3dState s;
    AddPillars(s, pts);
    ASSERT_TRUE(*s.BuildSlice(0, {}, kLevel50));
    const arp3d &v = s.rows[0].vertices;
    const int count = int(s.rows[0].faces.size());
    EXPECT_EQ(count, 2 * 200 - 2 - HullSize(pts));
    for (const arofintM &f : s.rows[0].faces) {
        const p3d &a = v[std::size_t(f[0])], &b = v[std::size_t(f[1])], &c = v[std::size_t(f[2])];
        // In-circle determinant, signed by the triangle's orientation.
        const double orient = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        for (std::size_t i = 1; i < v.size(); ++i) {
            // A triangle's own corners lie on its circle and prove nothing, so they are skipped.
            if (int(i) == f[0] || int(i) == f[1] || int(i) == f[2])
                continue;
            const double ax = a.x - v[i].x, ay = a.y - v[i].y, bx = b.x - v[i].x,
                         by = b.y - v[i].y, cx = c.x - v[i].x, cy = c.y - v[i].y;
            const double det = (ax * ax + ay * ay) * (bx * cy - cx * by)
                               - (bx * bx + by * by) * (ax * cy - cx * ay)
                               + (cx * cx + cy * cy) * (ax * by - bx * ay);
            // The determinant is positive for an inner point if the triangle runs
            // counterclockwise, and the sign factor makes that hold for clockwise ones too. The
            // small allowance covers rounding for points on or next to the circle.
            EXPECT_LE(det * (orient > 0 ? 1 : -1), 1e-6) << "point " << i << " in a circle";
        }
    }
}

// Checks that every input point survives at a size where a fixed table would overflow. A correct
// number of triangles alone does not show which points they use.
TEST(Sect3dSlice, LargeSliceKeepsEveryPoint)
{
    // About 40,000 triangles: beyond a fixed table of 16,000.
    const int n = 20000;
    const arofcomplexM pts = RandomPoints(n, 777);
    Sect3dState s;
    AddPillars(s, pts);
    ASSERT_TRUE(*s.BuildSlice(0, {}, kLevel50));
    EXPECT_EQ(int(s.rows[0].faces.size()), 2 * n - 2 - HullSize(pts));
    // Faces refer to vertices from 1 upward, hence the extra entry, and the count below starts
    // after entry 0.
    std::vector<bool> used(std::size_t(n) + 1, false);
    for (const arofintM &f : s.rows[0].faces)
        for (int i : f)
            used[std::size_t(i)] = true;
    EXPECT_EQ(std::count(used.begin() + 1, used.end(), true), n);
}

// Elevation 125.5 is z = -125.5, which is 174.5 below the surface at -300 and so inside both
// curtains. The grids are constant along each line, so the values cut are exactly 2 and 3.
TEST(Sect3dSlice, SurferFilesOfTwoLines)
{
    // Two lines of three X nodes each on a surface at elevation 300, cut at elevation 125.5.
    Sect3dState s;
    s.paramlog[0] = false;
    const ararofdoubleM a = {{2, 2, 2, 2}, {2, 2, 2, 2}};
    const ararofdoubleM b = {{3, 3, 3, 3}, {3, 3, 3, 3}};
    const arofdoubleM z = {0, 100, 200, 300, 400};
    AddLine(s, {0, 100, 200}, z, a, {{0, 0}, {200, 0}}, {{0, -300}, {200, -300}});
    AddLine(s, {0, 100, 200}, z, b, {{0, 100}, {240, 100}}, {{0, -300}, {200, -300}});
    ScratchDir dir;
    const Expected<bool> built = s.BuildSlice(0, dir.path() / "cut.grd", {true, 125.5, false});
    ASSERT_TRUE(built);
    ASSERT_TRUE(*built);
    // This file lists plan x, plan y and elevation, line by line. The first record is expected
    // slightly above the rest, 125.5 * 1.001 = 125.6255. The second line stretches 200 units of X
    // nodes over 240 in plan, which puts its middle node at 120.
    EXPECT_EQ(ReadBytes(dir.path() / "cut.dat1"),
              " 0.00000000000000E+0000  0.00000000000000E+0000  1.25625500000000E+0002\r\n"
              " 1.00000000000000E+0002  0.00000000000000E+0000  1.25500000000000E+0002\r\n"
              " 2.00000000000000E+0002  0.00000000000000E+0000  1.25500000000000E+0002\r\n"
              " 0.00000000000000E+0000  1.00000000000000E+0002  1.25500000000000E+0002\r\n"
              " 1.20000000000000E+0002  1.00000000000000E+0002  1.25500000000000E+0002\r\n"
              " 2.40000000000000E+0002  1.00000000000000E+0002  1.25500000000000E+0002\r\n");
    // The same points in the same order, now with the parameter value. Here too the first record
    // is nudged, to 2.00001.
    EXPECT_EQ(ReadBytes(dir.path() / "cut.dat2"),
              " 0.00000000000000E+0000  0.00000000000000E+0000  2.00001000000000E+0000\r\n"
              " 1.00000000000000E+0002  0.00000000000000E+0000  2.00000000000000E+0000\r\n"
              " 2.00000000000000E+0002  0.00000000000000E+0000  2.00000000000000E+0000\r\n"
              " 0.00000000000000E+0000  1.00000000000000E+0002  3.00000000000000E+0000\r\n"
              " 1.20000000000000E+0002  1.00000000000000E+0002  3.00000000000000E+0000\r\n"
              " 2.40000000000000E+0002  1.00000000000000E+0002  3.00000000000000E+0000\r\n");
    // The outline: up the west end, along the northern line, back along the southern one.
    EXPECT_EQ(ReadBytes(dir.path() / "cut.bln"),
              "7, 0\r\n"
              " 0.00000000000000E+0000  0.00000000000000E+0000\r\n"
              " 0.00000000000000E+0000  1.00000000000000E+0002\r\n"
              " 1.20000000000000E+0002  1.00000000000000E+0002\r\n"
              " 2.40000000000000E+0002  1.00000000000000E+0002\r\n"
              " 2.00000000000000E+0002  0.00000000000000E+0000\r\n"
              " 1.00000000000000E+0002  0.00000000000000E+0000\r\n"
              " 0.00000000000000E+0000  0.00000000000000E+0000\r\n");
}

// With the last flag set the level is a positive depth counted from the local surface, so the
// slice follows the slope instead of lying flat.
TEST(Sect3dSlice, DepthBelowTheSurfaceFollowsTheRelief)
{
    // Surfaces sloping from elevation 300 to 100; the cells grow with depth (column values 0, 10,
    // 20, 30 from the top), so a node between cell rows k-1 and k holds 10 k - 5.
    Sect3dState s;
    s.paramlog[0] = false;
    const ararofdoubleM grid = {{0, 10, 20, 30}, {0, 10, 20, 30}};
    const arofdoubleM z = {0, 100, 200, 300, 400};
    AddLine(s, {0, 100, 200}, z, grid, {{0, 0}, {200, 0}}, {{0, -300}, {200, -100}});
    AddLine(s, {0, 100, 200}, z, grid, {{0, 100}, {200, 150}}, {{0, -300}, {200, -100}});
    // Depth 150 falls between the nodes at 100 and 200, which hold 5 and 15.
    ASSERT_TRUE(*s.BuildSlice(0, {}, {true, 150.0, true}));
    const arp3d &v = s.rows[0].vertices;
    ASSERT_EQ(v.size(), 7u);
    const double surface[] = {-300, -200, -100};
    for (std::size_t i = 1; i < 7; ++i) {
        // The points come line by line with three nodes in each, so the remainder selects the
        // surface at that node: z is -150, -50 and 50 along either line.
        EXPECT_DOUBLE_EQ(v[i].z, surface[(i - 1) % 3] + 150) << i;
        EXPECT_DOUBLE_EQ(v[i].value, 10) << i; // halfway between 5 and 15
    }
}

// ---------------------------------------------------------------------------------------------
// Colour scale.

Sect3dState WithRamp()
{
    Sect3dState s;
    arofintM table(kPaletteStripSize);
    // Each palette entry equals its own index, so a colour returned by the code can be read
    // directly as a position in the strip.
    for (int i = 0; i < kPaletteStripSize; ++i)
        table[std::size_t(i)] = i;
    s.BuildPaletteStrip(table, false, 16);
    s.paramlog[0] = false;
    // Limits are kept as a pair with the low end in re and the high end in im.
    s.colorlimits[0] = {1, 11};
    return s;
}

// Texture coordinates run from 0.01 to 0.99, keeping both ends of the scale a little inside the
// strip. A value above the upper limit, 20 against 11, is held at the last colour.
TEST(Sect3dColors, ScaleEnds)
{
    const Sect3dState s = WithRamp();
    EXPECT_DOUBLE_EQ(s.ValueToTexCoord(1)[0], 0.01);
    EXPECT_DOUBLE_EQ(s.ValueToTexCoord(1)[1], 1.0);
    EXPECT_EQ(s.ValueToColor(1), 0);
    EXPECT_DOUBLE_EQ(s.ValueToTexCoord(20)[0], 0.99);
    EXPECT_EQ(s.ValueToColor(20), kPaletteStripSize - 1);
    EXPECT_EQ(s.ValueToColor(6), 256); // round(0.5 * 511) = 256 (255.5 to even)
    ASSERT_EQ(s.palettestrip.size(), std::size_t(kPaletteStripSize));
    EXPECT_EQ(s.palettestrip[1], 0xFF010000u); // 0x00BBGGRR red 1 as an ARGB pixel
}

// On a scale from 1 to 100 the value 10 sits at log 10 / log 100 = 0.5.
TEST(Sect3dColors, LogarithmicScale)
{
    Sect3dState s = WithRamp();
    s.paramlog[0] = true;
    s.colorlimits[0] = {1, 100};
    EXPECT_NEAR(s.ScaleFraction(10), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(s.ScaleFraction(-5), 0.0); // no logarithm: the start of the scale
    EXPECT_DOUBLE_EQ(s.ScaleFraction(0), 0.0);
    s.colorlimits[0] = {-1, 1}; // limits without logarithms: taken as linear
    EXPECT_DOUBLE_EQ(s.ScaleFraction(0), 0.5);
}

// A grid with one single value would give a scale of zero width, so the limits are spread around
// it: 3 becomes 1.5 to 6, and zero, which cannot be widened by a factor, becomes -5 to 5.
TEST(Sect3dColors, AutomaticLimits)
{
    struct Case {
        const char *what;
        double value;
        double lo, hi;
    };
    const Case cases[] = {
        {"all 3", 3, 1.5, 6},
        {"all 0", 0, -5, 5},
        {"all -3", -3, -6, -1.5},
    };
    // For a negative value the halved and doubled limits trade places, -6 before -1.5, so that low
    // stays below high.
    for (const Case &c : cases) {
        Sect3dState s;
        s.paramlog[0] = false;
        AddLine(s, {0, 10, 20}, {0, 10, 20}, {{c.value, c.value}, {c.value, c.value}},
                {{0, 0}, {20, 0}});
        s.AutoColorLimits();
        EXPECT_DOUBLE_EQ(s.colorlimits[0].re, c.lo) << c.what;
        EXPECT_DOUBLE_EQ(s.colorlimits[0].im, c.hi) << c.what;
    }
    // Without curtain values the limits stay inverted, low above high, and callers can meet this
    // pair when there are no lines.
    Sect3dState none;
    none.AutoColorLimits();
    EXPECT_DOUBLE_EQ(none.colorlimits[0].re, 1e10);
    EXPECT_DOUBLE_EQ(none.colorlimits[0].im, -1e10);
}

// The number of ticks depends on the height of the bar: reaching down to 200 leaves room for seven
// labels, reaching to 49 only for two.
TEST(Sect3dColors, LegendTickCounts)
{
    struct Case {
        int bottom;
        int ticks;
    };
    for (const Case c : {Case {200, 7}, Case {49, 2}}) {
        Sect3dState s = WithRamp();
        s.rows.emplace_back();
        s.colorlimits[0] = {0, 1};
        const std::vector<LegendItem> items = s.DrawLegendAt(10, 10, c.bottom, 13);
        const auto texts = std::count_if(items.begin(), items.end(), [](const LegendItem &i) {
            return i.kind == LegendItem::Text;
        });
        EXPECT_EQ(texts, c.ticks) << c.bottom;
        // The bar's top line shows the highest colour, its bottom line the lowest.
        EXPECT_EQ(items.front().color, kPaletteStripSize - 1);
        EXPECT_EQ(items.front().y1, 10 + 13);
        // The bar's lines come first in the list, one for each pixel row from the top down. Index
        // bottom - 10 is therefore its lowest line, 190 when the bottom is 200.
        EXPECT_EQ(items[std::size_t(c.bottom - 10)].color, 0);
    }
    Sect3dState empty = WithRamp();
    EXPECT_TRUE(empty.DrawLegendAt(10, 10, 200, 13).empty()); // no line row
}

// Snaps ticks to multiples of the step, so 0.0999 with a step of 0.1 becomes 0.1 while values
// already on a multiple stay put.
TEST(Sect3dColors, RoundTickValues)
{
    arofdoubleM a {0.0999, 0.5, 1.0};
    RoundTickValues(a, 0.1);
    EXPECT_DOUBLE_EQ(a[0], 0.1);
    EXPECT_DOUBLE_EQ(a[1], 0.5);
    EXPECT_DOUBLE_EQ(a[2], 1.0);
    // A first tick just below zero rounds to zero, and its label must not carry a minus sign.
    arofdoubleM b {-0.001, 0.5, 1.0};
    RoundTickValues(b, 0.1);
    EXPECT_EQ(AxisLabelText(b, 0, 1.0), "0");
}

// ---------------------------------------------------------------------------------------------
// Model files.

// A MOD2D text of 3 X nodes and 2 Z nodes with the given parameter names (one or two grids).
std::string ModelText(const std::vector<std::string> &names, const std::string &units = "m")
{
    Mod2dWriteInput in;
    in.xnodes = {0, 1, 2};
    in.znodes = {0, 1};
    in.relief = {-1, -1, -1.5};
    in.topocoef = 0.5;
    in.hasgrav = true;
    in.hasmag = names.size() > 1;
    // Two columns of one cell each, to fit 3 X nodes and 2 Z nodes. The two grids hold different
    // numbers so that a test can tell which one landed where.
    in.grids[0] = {{1}, {2}};
    in.grids[1] = {{7}, {8}};
    std::string text = Mod2dText(in);
    // A search text that is not found leaves the model unchanged without a warning, so these
    // patterns must keep matching what Mod2dText writes.
    const auto replace = [&text](const std::string &from, const std::string &to) {
        const std::size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    };
    // Only the unit's name changes and the numbers stay as they are. A file marked km therefore
    // holds 2 where the loader has to deliver 2000.
    replace("units: m", "units: " + units);
    replace("paramname 1 : grav", "paramname 1 : " + names[0]);
    if (names.size() > 1)
        replace("paramname 2 : mag", "paramname 2 : " + names[1]);
    return text;
}

// Lengths are converted to metres on loading, the relief included, while grid values and the
// topography coefficient are taken over unscaled.
TEST(Sect3dModelFile, KilometresGravityAndMagnetics)
{
    ScratchDir dir;
    const fs::path file = dir.path() / "km.mod2d";
    WriteBytes(file, ModelText({"grav", "mag"}, "km"));
    fdata row;
    const Expected<bool> read = Sect3dState::LoadModelFile(file, row);
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_TRUE(*read);
    EXPECT_EQ(row.xnodes, (arofdoubleM {0, 1000, 2000}));
    EXPECT_EQ(row.znodes, (arofdoubleM {0, 1000}));
    ASSERT_EQ(row.params.size(), 2u);
    EXPECT_EQ(row.params[0], (ararofdoubleM {{1}, {2}}));
    EXPECT_EQ(row.params[1], (ararofdoubleM {{7}, {8}}));
    // A model has no place in plan yet, so it gets a straight line along the x axis as long as its
    // X nodes.
    EXPECT_EQ(row.polyline.size(), 2u);
    EXPECT_DOUBLE_EQ(row.polyline[1].re, 2000);
    EXPECT_DOUBLE_EQ(row.surfacez[2], -1500);
    // The deepest of -1000, -1000 and -1500 is -1000, again the largest value.
    EXPECT_DOUBLE_EQ(row.lowestsurface, -1000);
    EXPECT_DOUBLE_EQ(row.topocoef, 0.5);
    EXPECT_EQ(row.modelfile, file.string());
    EXPECT_TRUE(row.visible);
}

// The slot goes by name and not by position in the file: gravity belongs in params[0] and
// magnetics in params[1]. With magnetics alone, slot 0 exists but is empty.
TEST(Sect3dModelFile, ParameterSlots)
{
    struct Case {
        const char *what;
        std::vector<std::string> names;
        bool accepted;
        ararofdoubleM slot0, slot1;
    };
    const Case cases[] = {
        {"grav alone", {"grav"}, true, {{1}, {2}}, {}},
        {"mag alone", {"mag"}, true, {}, {{1}, {2}}},
        // The second grid does not overwrite the magnetisation of a "mag" first.
        {"mag then grav", {"mag", "grav"}, true, {}, {{1}, {2}}},
        {"another name", {"rho"}, false, {}, {}},
    };
    ScratchDir dir;
    for (const Case &c : cases) {
        const fs::path file = dir.path() / "m.mod2d";
        WriteBytes(file, ModelText(c.names));
        fdata row;
        // A marker that shows whether a refused file has touched the row.
        row.modelfile = "before";
        const Expected<bool> read = Sect3dState::LoadModelFile(file, row);
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(*read, c.accepted) << c.what;
        // An unknown parameter name is a successful read with the value false, unlike a damaged
        // file, and the row keeps its former content.
        if (!c.accepted) {
            EXPECT_EQ(row.modelfile, "before") << c.what;
            EXPECT_TRUE(row.params.empty()) << c.what;
            continue;
        }
        ASSERT_GE(row.params.size(), 1u) << c.what;
        EXPECT_EQ(row.params[0], c.slot0) << c.what;
        if (c.slot1.empty())
            EXPECT_EQ(row.params.size(), 1u) << c.what;
        else
            EXPECT_EQ(row.params[1], c.slot1) << c.what;
    }
}

// A damaged file yields an error rather than the value false, and nothing from its readable first
// part, such as the X nodes, may reach the row.
TEST(Sect3dModelFile, DamagedFileIsAnError)
{
    ScratchDir dir;
    const fs::path file = dir.path() / "bad.mod2d";
    std::string text = ModelText({"grav"});
    text.resize(text.find("paramvalues") + 40); // the grid cut short
    WriteBytes(file, text);
    fdata row;
    EXPECT_FALSE(Sect3dState::LoadModelFile(file, row));
    EXPECT_TRUE(row.xnodes.empty());
}

// Two relief points at one position would leave an interval of zero width for the interpolation,
// so the later one is dropped.
TEST(Sect3dModelFile, ReliefKeepsTheFirstPointOfAPosition)
{
    arofcomplexM relief;
    AddReliefPoint(relief, {0, -5});
    AddReliefPoint(relief, {10, -6});
    AddReliefPoint(relief, {10, -7});
    ASSERT_EQ(relief.size(), 2u);
    EXPECT_DOUBLE_EQ(relief[1].im, -6);
}

// ---------------------------------------------------------------------------------------------
// Project file.

// A viewer holding row 1 from the main window along (0, 0) … (1000, 0).
Sect3dState ViewerWithOneLine()
{
    Sect3dState s;
    const int k = AddLine(s, {0, 500, 1000}, {0, 100}, {{1}, {2}}, {{0, 0}, {1000, 0}});
    // Ties the row to a survey line of the main window. Rows that come from a project carry -1
    // instead.
    s.rows[std::size_t(k)].surveyline = 0;
    return s;
}

// Holds just what a project stores about an added row, the model path and the place in plan. Grid
// and mesh are absent until LoadProject reads the model again.
fdata ModelRow(const fs::path &file, arofcomplexM polyline)
{
    fdata row;
    row.modelfile = file.string();
    row.polyline = std::move(polyline);
    return row;
}

// Saves a viewer, loads the file into a fresh one and compares. Only rows from index 2 on travel
// through the project; rows 0 and 1 have to be there already, as ViewerWithOneLine provides them.
TEST(Sect3dProject, RoundTrips)
{
    ScratchDir dir;
    const fs::path model = dir.path() / "a.mod2d";
    WriteBytes(model, ModelText({"grav"}));
    struct Case {
        const char *what;
        std::vector<fdata> added;
        int rowsAfter;
        std::vector<std::string> messages;
        std::vector<bool> visible;
    };
    // An added row whose two ends both fall on those of row 1, here within 0.05, comes back hidden
    // because the curtains would coincide. One shared end is not enough. A row without a path is
    // reported through the callback and left out, and the rows after it still load.
    const Case cases[] = {
        {"rows 0 and 1 only", {}, 2, {}, {}},
        {"an empty added row", {fdata {}}, 2, {"File not found "}, {}},
        {"a model row", {ModelRow(model, {{0, 100}, {2, 300}})}, 3, {}, {true}},
        {"on row 1 at both ends", {ModelRow(model, {{0.05, 0}, {1000, 0.05}})}, 3, {}, {false}},
        {"on row 1 at one end", {ModelRow(model, {{0.05, 0}, {500, 500}})}, 3, {}, {true}},
        {"empty and model rows",
         {fdata {}, ModelRow(model, {{0, 100}, {2, 300}})},
         3,
         {"File not found "},
         {true}},
    };
    for (const Case &c : cases) {
        Sect3dState s = ViewerWithOneLine();
        s.angles = {120, 35, 20};
        for (const fdata &r : c.added)
            s.rows.push_back(r);
        const fs::path prj = dir.path() / "view.prj";
        ASSERT_TRUE(s.SaveProject(prj)) << c.what;
        const std::string written = ReadBytes(prj);

        Sect3dState back = ViewerWithOneLine();
        std::vector<std::string> messages;
        const Expected<void> loaded =
            back.LoadProject(prj, [&](const Error &e) { messages.push_back(e.message); });
        ASSERT_TRUE(loaded) << c.what << ": " << loaded.error().message;
        EXPECT_EQ(messages, c.messages) << c.what;
        ASSERT_EQ(int(back.rows.size()), c.rowsAfter) << c.what;
        EXPECT_EQ(back.angles.zoom, 120);
        EXPECT_EQ(back.angles.elevation, 20);
        for (std::size_t i = 0; i < c.visible.size(); ++i) {
            const fdata &row = back.rows[2 + i];
            EXPECT_EQ(row.visible, c.visible[i]) << c.what;
            EXPECT_EQ(row.surveyline, -1) << c.what;
            EXPECT_EQ(row.modelfile, model.string()) << c.what;
            // Loading also meshes the row, so it can be drawn without a further call.
            EXPECT_FALSE(row.vertices.empty()) << c.what;
        }
        // A second save must reproduce the file byte for byte. Cases with a message are exempt,
        // since the dropped row is missing from the second text.
        if (c.messages.empty()) {
            ASSERT_TRUE(back.SaveProject(prj));
            EXPECT_EQ(ReadBytes(prj), written) << c.what;
        }
    }
}

// The fifth line is the index of the last added row, not a count: -1 for none, 1 for two. Each
// added row then takes two lines, path and end points, and an empty row leaves both blank.
TEST(Sect3dProject, TextLayout)
{
    Sect3dState s = ViewerWithOneLine();
    s.angles = {100, -30, 15};
    EXPECT_EQ(s.ProjectText(), "\r\n\r\n0\r\n100 -30 15\r\n-1\r\n");
    // One decimal below 1 as well: 0.25 is written 0.2 (halves to even).
    s.rows.push_back(ModelRow("/m/a.mod2d", {{0, 0.25}, {12345.678, -7}}));
    s.rows.emplace_back();
    EXPECT_EQ(s.ProjectText(), "\r\n\r\n0\r\n100 -30 15\r\n1\r\n/m/a.mod2d\r\n0 0.2 12345.7 -7\r\n"
                               "\r\n\r\n");
}

// A stored path that no longer exists is looked up by its bare file name in the project's own
// folder. The path has backslashes, so the name must be split off at those as well.
TEST(Sect3dProject, PathMovedBesideTheProject)
{
    ScratchDir dir;
    WriteBytes(dir.path() / "moved.mod2d", ModelText({"grav"}));
    const fs::path prj = dir.path() / "p.prj";
    WriteBytes(prj, "\r\n\r\n0\r\n100 0 0\r\n0\r\nC:\\old\\place\\moved.mod2d\r\n0 0 10 10\r\n");
    Sect3dState s = ViewerWithOneLine();
    std::vector<std::string> messages;
    ASSERT_TRUE(s.LoadProject(prj, [&](const Error &e) { messages.push_back(e.message); }));
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(s.rows.size(), 3u);
    EXPECT_EQ(s.rows[2].modelfile, (dir.path() / "moved.mod2d").string());
    // The placement comes from the project and replaces the default line that loading the model
    // gives.
    EXPECT_EQ(s.rows[2].polyline, (arofcomplexM {{0, 0}, {10, 10}}));
}

// The project is read as a whole before anything is replaced: a fault in a late line must leave
// the earlier added rows as they were. The truncated case begins with a model that does load, and
// even that one must not appear.
TEST(Sect3dProject, MalformedFilesLeaveTheRows)
{
    ScratchDir dir;
    WriteBytes(dir.path() / "a.mod2d", ModelText({"grav"}));
    const std::string path = (dir.path() / "a.mod2d").string();
    const std::string cases[] = {
        "",
        "\r\n\r\n0\r\n",
        "\r\n\r\n0\r\n100 30\r\n-1\r\n", // line 4 short of three numbers
        "\r\n\r\n0\r\n100 30 20\r\nmany\r\n",
        "\r\n\r\n0\r\n100 30 20\r\n1\r\n" + path + "\r\n0 0 1 1\r\n" + path + "\r\n", // truncated
        "\r\n\r\n0\r\n100 30 20\r\n2000000000\r\n",
    };
    for (const std::string &text : cases) {
        const fs::path prj = dir.path() / "bad.prj";
        WriteBytes(prj, text);
        Sect3dState s = ViewerWithOneLine();
        s.rows.push_back(ModelRow("kept", {{1, 2}, {3, 4}}));
        int messages = 0;
        const Expected<void> loaded = s.LoadProject(prj, [&](const Error &) { ++messages; });
        ASSERT_FALSE(loaded) << text;
        EXPECT_NE(loaded.error().message.find("3D viewer project file is damaged"),
                  std::string::npos);
        // Damage is reported once, by the returned error. The callback is for single rows that
        // cannot be loaded.
        EXPECT_EQ(messages, 0);
        ASSERT_EQ(s.rows.size(), 3u);
        EXPECT_EQ(s.rows[2].modelfile, "kept");
    }
}

// Row 0 is reserved for the slice and must outlive Clear, because other code addresses it by
// index. Rebuilding with no curtains has to be harmless.
TEST(Sect3dState, ClearKeepsAnEmptySliceRow)
{
    Sect3dState s = ViewerWithOneLine();
    s.Clear();
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_TRUE(s.rows[0].visible);
    s.RebuildAll();
    EXPECT_TRUE(s.rows[0].faces.empty());
}

// The aerial picture spans the plan from (0, 400) to (1000, 0) in 500 x 200 pixels.
TEST(MapTexture, CutToTheExtentInsideThePicture)
{
    // An extent wholly inside: cut on all four sides, corners on the extent.
    MapTextureCut c = CutMapTexture(500, 200, {0, 400}, {1000, 0}, 100, 900, 50, 300);
    // A pixel covers 2 m both ways, 1000 / 500 and 400 / 200. The west side at 100 thus gives
    // column 50, and pixel rows count from the north edge.
    EXPECT_EQ(c.left, 50);
    EXPECT_EQ(c.right, 450);
    EXPECT_EQ(c.top, 50); // 100 m below the north edge
    EXPECT_EQ(c.bottom, 175); // 50 m above the south edge
    ASSERT_EQ(c.corners.size(), 4u);
    // Corners go clockwise from the north-west, in plan coordinates.
    EXPECT_EQ(c.corners[0], (complexM {100, 300}));
    EXPECT_EQ(c.corners[1], (complexM {900, 300}));
    EXPECT_EQ(c.corners[2], (complexM {900, 50}));
    EXPECT_EQ(c.corners[3], (complexM {100, 50}));
    EXPECT_FALSE(c.empty());

    // An extent larger than the picture keeps it whole, corners on the picture's edges.
    c = CutMapTexture(500, 200, {0, 400}, {1000, 0}, -100, 2000, -50, 800);
    EXPECT_EQ((std::array {c.left, c.top, c.right, c.bottom}), (std::array {0, 0, 500, 200}));
    EXPECT_EQ(c.corners[0], (complexM {0, 400}));
    EXPECT_EQ(c.corners[2], (complexM {1000, 0}));

    // Nothing in common, or a picture of no extent: no texture.
    EXPECT_TRUE(CutMapTexture(500, 200, {0, 400}, {1000, 0}, 2000, 3000, 0, 100).empty());
    // The two picture corners share x = 0, so a pixel would have no width and the scale no finite
    // value.
    EXPECT_TRUE(CutMapTexture(500, 200, {0, 400}, {0, 0}, 0, 100, 0, 100).empty());
    EXPECT_TRUE(CutMapTexture(0, 0, {0, 400}, {1000, 0}, 0, 100, 0, 100).empty());
}

// Converts a slice's corners in UTM to a box in degrees, then checks the text that places an image
// on it.
TEST(SliceKml, BoxAndText)
{
    for (const int zone : {33, -33}) {
        // A negative zone stands for the southern hemisphere, where northings count from
        // 10,000,000 at the equator. 7,500,000 therefore lies 2,500 km south of it.
        const double north = zone > 0 ? 5500000.0 : 7500000.0;
        const KmlLatLonBox b = SliceKmlBox(zone, {480000, north}, {520000, north + 30000}, 1.0);
        EXPECT_GT(b.east, b.west) << zone;
        EXPECT_GT(b.north, b.south) << zone;
        EXPECT_EQ(b.north > 0, zone > 0);
        // Zone 33's central meridian is 15 E: the box straddles it.
        EXPECT_LT(b.west, 15.0);
        EXPECT_GT(b.east, 15.0);
        // Kilometres with the factor give the same box.
        const KmlLatLonBox k =
            SliceKmlBox(zone, {480, north / 1000}, {520, north / 1000 + 30}, 1000.0);
        EXPECT_DOUBLE_EQ(k.north, b.north);
        EXPECT_DOUBLE_EQ(k.west, b.west);
    }
    const std::string text = SliceKmlText("a&b.png", {45.5, -12.25, 15.125, 14.0});
    std::vector<std::string> lines;
    // Splits at CR LF and requires one after each line, the last included, so a bare line feed or
    // an unfinished end fails the test.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], R"(<?xml version="1.0" encoding="UTF-8"?>)");
    EXPECT_EQ(lines[1], R"(<kml xmlns="http://www.opengis.net/kml/2.2">)");
    // An ampersand in the file name has to be escaped, or the document would not be well-formed
    // XML.
    EXPECT_EQ(lines[9], "<href>a&amp;b.png</href>");
    EXPECT_EQ(lines[13], "        <north>" + ValueToStr(45.5, 8, true) + "</north>");
    EXPECT_EQ(lines[14], "        <south>" + ValueToStr(-12.25, 8, true) + "</south>");
    EXPECT_EQ(lines[20], "</kml>");
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
