#pragma once
// What the 3D fence viewer shows, without a window: one row per line model standing as a curtain
// on its plan polyline, the horizontal slice through the curtains (row 0), the colour scale, and
// the viewer's project file. The window and the 3D drawing hold one Sect3dState and draw it.
//
// Coordinates are metres: x easting, y northing of the plan polylines, z positive downwards
// (minus the elevation).

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "survey/layers.h"
#include "survey/polygon/polygon_model.h"

namespace kestrane {

// One mesh vertex of the scene.
struct p3d {
    double x = 0.0, y = 0.0, z = 0.0;
    double ztop = 0.0; // z of the top node of the vertex's mesh column (curtain vertices)
    double value = 0.0; // the active parameter at the vertex
};
using arp3d = std::vector<p3d>;

// One face of the drawn scene.
struct ele {
    arofintM indices;
    arofdoubleM normal; // three elements, unit length
};

// One sounding of a row of kind 1. Only reserved: nothing creates such rows.
struct soundrec {
    double position = 0.0, x = 0.0, y = 0.0, elevation = 0.0;
    ararofdoubleM values; // [parameter][layer]
    arofdoubleM tops;
};

// One row of the viewer: row 0 is the slice, the others are line models.
struct fdata {
    bool visible = true;
    int rowkind = 0; // 0 a model section on a cell mesh; 1 (soundings) is only reserved
    std::string modelfile; // empty for rows filled from the main window
    arofcomplexM polyline; // plan (x, y); at least two points once the row is prepared
    int ownplan = 0; // kind 1 only
    Tnodes nodes; // the line's polygon model as received
    AllSpolygon polygons;
    alayers layers; // the line's layered model
    std::vector<arofintM> faces; // quadrilaterals of a curtain, triangles of the slice
    arp3d vertices; // row 0: the slice points from index 1 (index 0 a placeholder)
    arp3d corners;
    int topparam = -1; // highest parameter index the row holds; -1 before it is built
    double topocoef = 0.0;
    double lowestsurface = 0.0; // the largest surfacez
    std::vector<ararofdoubleM> params; // [parameter][column][row]: 0 density, 1 magnetisation
    arofdoubleM xnodes; // positions along the line, ascending
    arofdoubleM znodes; // depths below the surface, first 0, ascending
    arofdoubleM surfacez; // z of the surface at each X node
    arofcomplexM relief; // (position along the line, z of the surface)
    std::vector<soundrec> soundings;
    // The survey line whose model the row copies; -1 for rows read from model files, whose
    // polylines therefore never go back into a line.
    int surveyline = -1;
};

// How the slice is cut: the number typed as the depth, and whether it is a depth below the
// surface ("Depth from surface") or a level read on the Z axis ("Absolute depth").
struct SliceRequest {
    bool visible = true; // the "XY plane visibility" button
    double number = 0.0; // kMissing when the typed text is not a number
    bool fromSurface = true;
};

// One element of the colour legend, in the 3D chart's pixels.
struct LegendItem {
    enum Kind { Line, Frame, Text };
    Kind kind = Line;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // a line, or the frame's corners; Text: x1, y1 its place
    int color = 0; // 0x00BBGGRR
    std::string text;
};

// The view of the 3D chart that the project file keeps.
struct ViewAngles {
    int zoom = 100;
    int rotation = 0; // degrees
    int elevation = 0; // degrees
};

inline constexpr int kPaletteStripSize = 512;

// Plan point at a fraction t of a polyline's length: 0 the first point, 1 the last, linear beyond
// both ends; the first point for a polyline of no length.
complexM PointAlongLine(const arofcomplexM &polyline, double t);

// A row's node z at depth d below a surface of z a, following the relief as the mesh model does;
// the flat form takes the topography coefficient as 0.
double RowReliefZ(const fdata &row, double a, double d);
double RowReliefZFlat(const fdata &row, double a, double d);

// Appends p unless the list already holds a point at exactly its position.
void AddReliefPoint(arofcomplexM &relief, complexM p);

// Rounds tick values for display, in place.
void RoundTickValues(arofdoubleM &values, double tolerance);

// The outline of a slice triangulation (1-based triangle list, entry 0 unused) as a ring of
// (x, y) points of `points`, the first repeated at the end when the ring closes.
arofcomplexM SliceBoundaryOf(const std::vector<std::array<int, 3>> &triangles, int count,
                             const arp3d &points);

// The three Surfer base files of a slice: ".dat1" (x, y, elevation), ".dat2" (x, y, value) and
// ".bln" (the outline), CR LF line ends.
std::string SliceLevelText(const arp3d &points);
std::string SliceValueText(const arp3d &points);
std::string SliceOutlineText(const arofcomplexM &outline);

// The viewer's data tables ("Save data"), CR LF line ends, numbers in the 23-character form:
// "XY plane": the slice points proper (x, y, elevation, value) after "x   y    z    par";
// "Voxler 3d grid": every vertex of every visible line row (from row 1) after its row number.
std::string XYPlaneText(const arp3d &slicePoints);
std::string VoxlerGridText(const std::vector<fdata> &rows);

// The part of the aerial picture that lies inside the 3D extent, for the ground texture. The
// picture (width x height pixels, its first row at the north edge) spans the plan from `first`
// (left, top) to `second` (right, bottom); the extent is the 3D chart's X and Y ranges. The cut
// is (left, top, right, bottom) in pixels; `corners` the texture's plan corners in the order
// (x-left, y-high), (x-right, y-high), (x-right, y-low), (x-left, y-low). Empty when nothing of
// the picture lies inside the extent.
struct MapTextureCut {
    int left = 0, top = 0, right = 0, bottom = 0;
    arofcomplexM corners;
    bool empty() const { return right <= left || bottom <= top || corners.empty(); }
};
MapTextureCut CutMapTexture(int width, int height, complexM first, complexM second, double xmin,
                            double xmax, double ymin, double ymax);

// The geographic box of a ground overlay between the plan corners `low` (smallest x and y) and
// `high` (largest x and y) of a signed UTM zone; the plan coordinates are multiplied by
// `unitFactor` (1000 for kilometres) first.
struct KmlLatLonBox {
    double north = 0.0, south = 0.0, east = 0.0, west = 0.0;
};
KmlLatLonBox SliceKmlBox(int zone, complexM low, complexM high, double unitFactor);
// The KML file of a ground overlay of the picture `pngName` (a name without folder) over `box`,
// CR LF line ends.
std::string SliceKmlText(const std::string &pngName, const KmlLatLonBox &box);

// A viewer project file as read: nothing is applied before the whole text is understood.
struct Sect3dProject {
    int activeparam = 0;
    ViewAngles angles;
    struct Row {
        std::string path; // UTF-8
        arofdoubleM numbers; // the polyline line's numbers, x1 y1 x2 y2 …
    };
    std::vector<Row> rows;
};

// The text of a project file, or a message when it is not one (too short, line 4 without three
// numbers, a count that is not a number, fewer lines than the count asks for).
Expected<Sect3dProject> ParseSect3dProject(std::string_view text);

class Sect3dState {
public:
    Sect3dState();

    std::vector<fdata> rows; // row 0 always exists
    int activeparam = 0;
    arofboolM paramlog;
    arofcomplexM colorlimits; // per parameter (minimum, maximum); (1e10, -1e10) not yet set
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0, zmin = 0.0, zmax = 0.0;
    bool userfactors = false;
    double xfactor = 1.0, yfactor = 1.0, zfactor = 1.0;
    // Slice triangles from entry 1 (entry 0 holds none); grows with the slice.
    std::vector<std::array<int, 3>> triangles;
    // The palette's colour table (kPaletteStripSize colours) and whether it is stepped.
    arofintM palette;
    bool paletteStepped = false;
    int paletteSteps = 16;
    std::vector<std::uint32_t> palettestrip; // 0xAARRGGBB pixels, one per colour
    std::array<int, 4> legendrect {10, 60, 10, 200}; // left, right, top, bottom
    arofcomplexM opacitytable; // (value, opacity %)
    ViewAngles angles;
    SliceRequest slice; // what RebuildAll cuts with
    bool automaticColors = false; // the "Automatic color scale" box

    // Drops every row but an empty slice row.
    void Clear();

    void PrepareLine(int row);
    void BuildLineMesh(int row);
    void BuildSectionMesh(int row);
    void ComputeExtents();
    void RebuildAll();

    // True when row 0 received a triangulated slice; with a base file name the three Surfer
    // files are written beside it (an error when they cannot be).
    Expected<bool> BuildSlice(int lowestParam, const std::filesystem::path &baseFile,
                              const SliceRequest &request);
    // Delaunay triangulation of row 0's points 1 … n into `triangles`; the triangle count. Row
    // 0's vertices n + 1 … n + 3 must exist (the super triangle's corners are put there).
    int Triangulate(int n);
    arofcomplexM SliceBoundary(int count) const;

    // The colour table (GetColors(511) of the palette: 512 colours) and the strip made of it.
    void BuildPaletteStrip(const arofintM &colors, bool stepped, int steps);
    // Fraction of v on the active parameter's scale, unclamped.
    double ScaleFraction(double v) const;
    std::array<double, 2> ValueToTexCoord(double v) const;
    int ValueToColor(double v) const;
    // Recomputes the active parameter's limits when automatic or never set.
    void AutoColorLimits();
    // The legend with its left edge at x between top and bottom, for text height h; empty while
    // the viewer has no line row.
    std::vector<LegendItem> DrawLegendAt(int x, int top, int bottom, int h) const;
    std::vector<LegendItem> DrawLegend(int h) const
    {
        return DrawLegendAt(legendrect[0], legendrect[2], legendrect[3], h);
    }

    // Fills `row` from a MOD2D file. False (the row untouched) when its first parameter is
    // neither "grav" nor "mag"; an error when the file cannot be read.
    static Expected<bool> LoadModelFile(const std::filesystem::path &file, fdata &row);

    std::string ProjectText() const;
    Expected<void> SaveProject(const std::filesystem::path &file) const;
    // Replaces the rows from row 2 on with the project's model files. `message` receives
    // "File not found " + name for each row whose file is missing or refused, and the reader's
    // message for a damaged one. On an error (a file that is not a project) the rows stay.
    Expected<void> LoadProject(const std::filesystem::path &file,
                               const std::function<void(const Error &)> &message);
};

} // namespace kestrane
