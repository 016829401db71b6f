#pragma once
// The 3D fence viewer's scene without a window: the 3D chart's three axes and their layout with
// equal scales, the camera and the projection to window pixels, and everything the chart draws
// from a Sect3dState (curtain meshes, the slice, polygon and layer views, the aerial picture's
// quadrilateral, boreholes as polylines and textured cylinders) as plain vertex lists that the
// OpenGL widget only uploads.
//
// Chart space: a scene point (x, y, z) sits at the chart pixel P = (bottom axis pixel of x, left
// axis pixel of z, depth axis pixel of y); OpenGL receives the vertex (P1, -P2, -P3), so window
// x grows to the right, window y downwards and the depth into the screen.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "boreholes/borehole_drawing.h"
#include "survey/boreholes.h"
#include "views/sect3d.h"

namespace kestrane {

// One axis of the 3D chart: its value range laid out between two pixels.
struct Axis3d {
    double minimum = 0.0, maximum = 1.0;
    double startPixel = 0.0, endPixel = 100.0; // pixel of the start (minimum unless inverted)
    bool inverted = false; // the maximum at the start pixel
    bool logarithmic = false;
    // The range follows the viewer's extents; off, the user's limits stay.
    bool automatic = true;
    double range() const; // |maximum − minimum|
    double length() const; // |endPixel − startPixel|
    double ValueToPixel(double v) const;
    double PixelToValue(double p) const;
    // The pack's minimum-maximum setter: reversed limits are swapped.
    void SetMinMax(double a, double b);
};

// The factors (fx, fy, fz) of the bottom, depth and left axes for equal scales.
using EqualScaleFactors = std::function<std::array<double, 3>()>;

struct PlotRect {
    double left = 0.0, top = 0.0, width = 0.0, height = 0.0;
};

// The 3D chart's axes. The equal-scale switch and its factor source belong to this chart only.
struct Chart3dAxes {
    Axis3d bottom; // x
    Axis3d left; // z, downwards: its minimum (the highest level) at the top
    Axis3d depth; // y, from the front (pixel 0) into the screen
    PlotRect plot;
    int depthPixels = 0;
    bool equalScale = false;
    EqualScaleFactors factors; // none: each factor 1
    // Margins of the plot rectangle inside the widget for the axis labels.
    int marginLeft = 70, marginRight = 30, marginTop = 30, marginBottom = 50;
};

// Lays the axes out for a widget of w × h pixels. Without equal scales the plot rectangle is the
// widget less its margins, the depth a third of the plot width. With them the depth axis is
// min(30000, round(range(D)·fy·|len B| / max(range(B)·fx, 1e-10))) pixels, the vertical axis
// round(range(L)·fz·W / max(range(B)·fx, 1e-10)) pixels laid out from the plot rectangle's left
// edge, and the plot rectangle's top and bottom follow the vertical axis.
void LayoutChart3d(Chart3dAxes &axes, int w, int h);

// (1 / xfactor, 1 / yfactor, 1 / zfactor) of the viewer's axis stretch.
std::array<double, 3> AxisFactorCallback(const Sect3dState &state);
// Installs the factor source while `userfactors` is set, removes it otherwise, and sets the
// ranges of the automatic axes from the viewer's extents. The hook reads the state when called.
void ApplyAxisScales(const Sect3dState &state, Chart3dAxes &axes);

// A column-major 4 × 4 matrix, as OpenGL takes it.
struct Mat4 {
    std::array<double, 16> m {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double &at(int row, int col) { return m[std::size_t(col * 4 + row)]; }
    double at(int row, int col) const { return m[std::size_t(col * 4 + row)]; }
    std::array<double, 4> apply(const std::array<double, 4> &v) const;
    friend Mat4 operator*(const Mat4 &a, const Mat4 &b);
    static Mat4 translation(double x, double y, double z);
    static Mat4 scaling(double s);
    static Mat4 rotationX(double degrees);
    static Mat4 rotationY(double degrees);
    static Mat4 ortho(double l, double r, double b, double t, double n, double f);
    static Mat4 frustum(double l, double r, double b, double t, double n, double f);
};

// The camera: zoom in percent, rotation about the vertical axis and elevation about the
// horizontal one in degrees, pan in pixels, perspective in percent (0: parallel projection).
struct Camera3d {
    double zoom = 100.0;
    double rotation = 0.0;
    double elevation = 0.0;
    double panX = 0.0, panY = 0.0;
    double perspective = 0.0;
};

// A point in window pixels with its window depth (0 near … 1 far).
struct WindowPoint {
    double x = 0.0, y = 0.0, depth = 0.0;
};

// The model-view-projection of a chart laid out for a w × h window. The camera turns and scales
// about the centre of the box; at zero angles, zoom 100 and no perspective a chart pixel P lands
// on window pixel (P1, P2).
struct Projection3d {
    Mat4 mvp;
    Mat4 model; // the turn and zoom alone, for the normals
    int width = 1, height = 1;
    static Projection3d Make(const Chart3dAxes &axes, const Camera3d &camera, int w, int h);
    WindowPoint project(const std::array<double, 3> &glVertex) const;
    // The direction n in eye space (for lighting), not normalised.
    std::array<double, 3> turn(const std::array<double, 3> &n) const;
};

using Vec3 = std::array<double, 3>;

// The OpenGL vertex of a scene point.
Vec3 ChartVertex(const Chart3dAxes &axes, double x, double y, double z);

// n = (p0 − p1) × (p2 − p1) normalised; zero for a degenerate face.
Vec3 FaceNormal(const Vec3 &p0, const Vec3 &p1, const Vec3 &p2);
// Windings of window points (y downwards), as the scene turns its normals to the viewer.
bool FaceIsCounterClockwise(const std::vector<WindowPoint> &q);
bool OutlineIsCounterClockwise(const std::vector<WindowPoint> &q);
// Face indices ascending by window depth, equal depths in list order.
std::vector<int> SortFacesByDepth(const std::vector<double> &depths);

// Triangles (index triples into the outline) covering a simple polygon, by ear clipping; either
// winding; repeated and collinear points are allowed.
std::vector<std::array<int, 3>> TriangulatePolygon(const std::vector<std::array<double, 2>> &pts);

// One vertex of the OpenGL lists: position, normal, texture coordinate (s of the palette
// strip, or (s, t) of a picture) and opacity.
struct GlVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 1;
    float s = 0, t = 0;
    float alpha = 1;
};

// A polyline drawn with a pen.
struct GlLine {
    std::vector<GlVertex> points;
    int color = 0; // Windows colour 0x00BBGGRR
    float width = 1;
    bool loop = false;
};

// A textured cylinder of a column borehole: triangles with picture coordinates.
struct GlColumn {
    int borehole = -1;
    std::vector<GlVertex> triangles;
};

// How the line rows are drawn: the "Mesh model", "Polygonal model" or "Layered model" view.
struct SceneView {
    enum Mode { Mesh, Polygons, Layers };
};

struct BoreholeOptions {
    bool draw = true; // the "Draw boreholes" box
    bool verticalLogarithmic = false; // the vertical axis is logarithmic
};

// One face of the scene lists: three or four global vertex indices and its unit normal. (Row
// faces of more corners are split into a fan of triangles when the lists are built.)
struct SceneFace {
    std::array<int, 4> indices {};
    int count = 0;
    Vec3 normal {};
};

// Everything one frame draws.
struct Scene3d {
    bool transparent = false; // some opacity below 90 %: blending, no depth writes
    // Palette-textured faces. The mesh view lists each face's corners once, in list order, and
    // draws them through `indices` (three a triangle, in drawing order); the other views list
    // plain triangles and leave `indices` empty.
    std::vector<GlVertex> triangles;
    std::vector<std::uint32_t> indices;
    std::vector<int> faceOfTriangle; // scene face of each drawn triangle (mesh view)
    std::vector<GlLine> lines; // polygon frames and logging curves
    std::vector<GlColumn> columns; // borehole cylinders
    std::array<Vec3, 4> mapQuad {}; // the aerial picture's corners
    bool hasMap = false;
    // The scene lists of the mesh view.
    std::vector<p3d> scenevertices; // x, y, z: the OpenGL vertex; value
    std::vector<SceneFace> scenefaces;
    std::vector<Vec3> facecentres;
    std::vector<int> faceorder; // drawing order of scenefaces
    std::vector<std::string> skippedBoreholes; // without plan coordinates
    // Working lists of the mesh view, kept with the scene so that frames reuse their storage.
    struct Prepared {
        double wx, wy; // window position
        float x, y, z, s, alpha;
    };
    struct Scratch {
        std::vector<Prepared> vertices; // one per scene vertex, read in drawing order
        std::vector<std::pair<double, int>> keyed;
        std::vector<std::uint32_t> first; // each face's first corner in `triangles`
    } scratch;
};

// Rows drawn: visible, built for the active parameter, with corners.
bool RowIsDrawable(const Sect3dState &state, std::size_t row);

// The scene lists over every drawable row (the mesh view's share of the scene).
void BuildSceneLists(const Sect3dState &state, const Chart3dAxes &axes, Scene3d &scene);

// The whole frame: rows in the chosen view, the slice, the aerial picture's quadrilateral when
// mapCorners has four points, and the boreholes.
Scene3d BuildScene(const Sect3dState &state, const Chart3dAxes &axes, const Projection3d &proj,
                   SceneView::Mode mode, const arcar *boreholes, const BoreholeOptions &bopts,
                   const arofcomplexM &mapCorners = {});
// The same into a scene kept from the previous frame: its lists keep their storage, so a frame
// of many faces does not fault in fresh memory.
void BuildScene(const Sect3dState &state, const Chart3dAxes &axes, const Projection3d &proj,
                SceneView::Mode mode, const arcar *boreholes, const BoreholeOptions &bopts,
                const arofcomplexM &mapCorners, Scene3d &scene);

// The quadrilateral the aerial picture is drawn on: the plan corners at the box floor.
std::array<Vec3, 4> MapPictureQuad(const Chart3dAxes &axes, const arofcomplexM &corners);

// Boreholes --------------------------------------------------------------------------------

// The value limits of borehole i: norming 2 its own, otherwise shared with every borehole of the
// same data index and kind.
DrawLimits BoreholeLimits3d(const arcar &boreholes, std::size_t i);

// Head and bottom end of a borehole in scene coordinates; false without plan x and y.
struct BoreholeEnds {
    double x = 0, y = 0, headz = 0, bottomz = 0;
};
bool BoreholeEndsOf(const carotagedata &b, bool verticalLogarithmic, BoreholeEnds &ends);

// One painted band of a column picture: rows [top, bottom) of a picture H rows high.
struct ColumnBand {
    int layer = 0;
    int top = 0, bottom = 0;
    int color = 0; // Windows colour
    int pattern = -1; // kind 2: the layer's pattern; −1 a solid fill
};
// The bands of a column picture of height H; pattern 1 (clear) layers give no band.
std::vector<ColumnBand> ColumnBands(const carotagedata &b, const DrawLimits &limits,
                                    const Sect3dState &state, int H);

// The 15-sided cylinder of a column with radius r about its chart axis; texture s runs round,
// t from the head (0) to the bottom (1); pictureWidth scales s.
std::vector<GlVertex> ColumnCylinder(const Vec3 &headChart, const Vec3 &bottomChart, double r,
                                     int pictureWidth);

} // namespace kestrane
