#pragma once
// A section of a value field over scattered points or a regular grid: its points and its triangle
// mesh. The contour section's levels, colours and settings text build on it (charts/core's
// ContourSection); other code uses one without a window to triangulate points (the survey's
// topography).
//
// The field is either scattered points, which Rebuild triangulates (Delaunay), or a regular grid
// of node values on X nodes and Z nodes that follow a relief (gridmode), which Rebuild splits
// into two triangles per cell. Indices are 0-based everywhere: vertices[0] is the first point and
// triangles[0] the first triangle.
//
// Typical use: clearPoints(), AddPoint for every point (or fill the grid fields and set
// gridmode), Rebuild(true). Callers that change only values call Rebuild(false).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/progress.h"

namespace kestrane {

// One point of the field.
struct dVertex3d {
    double x = 0.0; // horizontal position in display coordinates (the chart may map ox onto a
                    // logarithmic axis); what the triangulation uses
    double z = 0.0; // vertical position in display coordinates
    double value = 0.0;
    bool flag = false; // the caller's mark; in grid mode true for nodes on the grid's border
    double ox = 0.0;   // horizontal position in data units (metres along the line)
    double oz = 0.0;   // vertical position in data units (depth, down positive)
    std::string text;  // the value as a label: ValueToStr(value, 0, relative)
};

inline constexpr int kNoNeighbour = -1;
inline constexpr std::uint8_t kNoEdge = 255;

// One triangle of the mesh. Edge 0 joins c[0] and c[1], edge 1 joins c[1] and c[2], edge 2
// joins c[2] and c[0].
struct dTriangle {
    std::array<int, 3> c{}; // corners: indices into vertices
    std::array<int, 3> t{kNoNeighbour, kNoNeighbour, kNoNeighbour}; // triangle across each edge
    std::array<std::uint8_t, 3> e{kNoEdge, kNoEdge, kNoEdge};     // that edge's number there
    std::array<std::uint8_t, 3> h{}; // 1: the edge lies on the outer boundary
    std::array<bool, 3> s{};         // edge already crossed by the isoline being traced
};

// The field's extent in display coordinates, set by every full rebuild.
struct SectionExtent {
    double xmin = 0.0;
    double xmax = 0.0;
    double zmin = 0.0;
    double zmax = 0.0;
};

// Grids with more nodes than this lose Z nodes from the bottom.
inline constexpr long kMaxGridNodes = 40000;
inline constexpr std::string_view kLargeGridWarning = "Very large nodes number!";
class ScatteredSection
{
public:
    ScatteredSection() = default;
    virtual ~ScatteredSection() = default;
    ScatteredSection(const ScatteredSection &) = default;
    ScatteredSection &operator=(const ScatteredSection &) = default;

    // The field.
    std::vector<dVertex3d> vertices;
    std::vector<dTriangle> triangles;

    // Grid inputs.
    bool gridmode = false;
    arofdoubleM gridx;
    arofdoubleM gridz;       // top first, before the relief is applied
    arofdoubleM gridrelief;  // per X node: depth of the surface below the highest point
    ararofdoubleM gridvalues; // [X node][Z node]
    double topocoef = 0.0;
    bool extendbottom = false; // the last Z node row lies flat at the bottom

    // Value range of the field: of the node values in grid mode, of the points less 2 % at each end
    // otherwise.
    double datamin = 0.0;
    double datamax = 0.0;

    // Triangulate in data proportions instead of mapping the vertical range onto the horizontal
    // one (the 3-D viewer's choice).
    bool rawtriangulation = false;

    SectionExtent extent;

    // Receives "Very large nodes number!" once per grid size that had to be reduced.
    std::function<void(std::string_view message)> onWarning;

    int pointcount() const { return static_cast<int>(vertices.size()); }
    int trianglecount() const { return static_cast<int>(triangles.size()); }
    // Empties the point list; the triangles go with the next rebuild.
    void clearPoints() { vertices.clear(); }
    // Appends one point (x and ox = x, z and oz = z). Nothing is rebuilt.
    void AddPoint(bool flag, double x, double z, double value);
    // Corner k (0..2) of triangle t: a 0-based index into vertices.
    int corner(int t, int k) const
    {
        return triangles[static_cast<std::size_t>(t)].c[static_cast<std::size_t>(k)];
    }

    // full: the mesh and the value range; otherwise only what depends on the values. A large
    // triangulation reports its progress.
    void Rebuild(bool full);
    void Rebuild(bool full, Progress &progress);
    // Grid mode of Rebuild, on copies of the inputs.
    void BuildRegularGrid(const arofdoubleM &X, const arofdoubleM &Z, bool full,
                          const ararofdoubleM &V, const arofdoubleM &relief);
    // Triangulates the first n points (full) and sets the value range; returns the triangle
    // count (0 without full).
    int Triangulate(int n, bool full);
    int Triangulate(int n, bool full, Progress &progress);
    // Neighbours, neighbour edge numbers and hull flags of triangles 0..count-1.
    void BuildAdjacency(int count);
    // datamin and datamax: of the node values in grid mode (missing values skipped); of the
    // points otherwise, leaving out 2 % of the values at each end.
    void DataRange();

protected:
    // The values changed (a rebuild): the display's value range follows; `widening` spreads a
    // range of one value (points 100, grid 10).
    virtual void valuesChanged(double widening) { }

private:
    bool trianglesFitPoints() const;

    long m_warnedNodes = 0; // node count of the last grid that was reported too large
    std::size_t m_lastGridNodes = 0;
};

// The circle through (x1, z1), (x2, z2), (x3, z3) and whether (xp, zp) lies in it (on the circle
// counts). Corners on one horizontal or one vertical line have no circle: the point counts as
// inside and r2 is kMissing (xc, zc untouched).
bool CircumCircle(double xp, double zp, double x1, double z1, double x2, double z2, double x3,
                  double z3, double &xc, double &zc, double &r2);

} // namespace kestrane
