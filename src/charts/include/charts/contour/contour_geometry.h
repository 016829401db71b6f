#pragma once
// The geometry of the contour picture, free of any drawing: the filled band polygons of every
// triangle with smoothed band borders, the traced and smoothed isolines, and the isoline through
// a point. Everything works in picture units: the display extent of the field's points spread
// over kPictureUnits in both directions (row 0 at the smallest depth), so the chart can stretch
// one vector picture over any rectangle. Band borders and isolines are the same quadratic Bézier
// curves through the crossings of a level with the triangle edges, so fills and lines agree and
// neighbouring triangles meet without gaps.

#include <vector>

#include "numerics/arrays.h"
#include "charts/core/contour_section.h"

namespace kestrane {

inline constexpr double kPictureUnits = 1000000.0;

// Display extent of the points and its scale to picture units.
struct ContourMapping {
    double pxmin = 0.0, pxmax = 0.0;
    double pzmin = 0.0, pzmax = 0.0;
    double sx = 0.0, sz = 0.0; // picture units per display unit

    // The extent of the points' display coordinates (x, z); invalid when either extent is empty.
    static ContourMapping of(const std::vector<dVertex3d> &vertices);
    bool valid() const { return sx > 0.0 && sz > 0.0; }
    complexM toPicture(double x, double z) const { return {(x - pxmin) * sx, (z - pzmin) * sz}; }
    complexM toDisplay(complexM p) const { return {pxmin + p.re / sx, pzmin + p.im / sz}; }
};

// A filled part of one triangle: the band index (0 below levels[0] … n above the last level),
// its colour and its outline in whole picture units.
struct ContourPolygon {
    int triangle = 0;
    int band = 0;
    int color = 0;
    points outline;
};

// A drawn isoline: the smoothed polyline of one traced line of a level.
struct ContourLine {
    int level = 0;
    int color = 0;
    bool closed = false;
    points samples;
};

// A line traced through the mesh: the crossings of the level with the edges, in order. A closed
// line ends with the crossing it began at.
struct TracedLine {
    std::vector<complexM> pts;
    bool closed = false;
};

// The 12 points of the border of `level` inside triangle t (picture units), from the crossing on
// the first edge of the crossed pair to the one on the second; false when the level does not
// cross the triangle.
bool LevelCurve(const ContourSection &s, const std::vector<complexM> &pix, int t, double level,
                std::vector<complexM> &curve);

// Appends the band polygons of triangle t. pix holds the picture position of every vertex.
void FillTriangleBands(const ContourSection &s, const std::vector<complexM> &pix, int t,
                       std::vector<ContourPolygon> &out);

// Every line of `level`: first the open ones (starting on hull edges), then the closed ones.
// Uses and clears the triangles' crossed marks.
std::vector<TracedLine> TraceLevel(ContourSection &s, const std::vector<complexM> &pix,
                                   double level);

// The smoothed form of a traced line with `samples` samples per Bézier segment (11, or 3 for a
// coarse trace): an open line runs straight from its first point to the first midpoint and from
// the last midpoint to its last point; a closed line runs round without a corner at its start.
std::vector<complexM> SmoothPolyline(const std::vector<complexM> &pts, bool closed, int samples);

struct ContourGeometry {
    std::vector<ContourPolygon> polygons;
    std::vector<ContourLine> lines;
};

// The whole picture: band polygons of every triangle (when fillBands), then the isolines of every
// shown level (when isolines). The points' display coordinates must be current.
ContourGeometry BuildContourGeometry(ContourSection &s, const ContourMapping &map,
                                     bool fillBands, bool isolines);

// The value at display point (x, z) on the plane of the first triangle holding it, and the
// smoothed isoline of that value passing nearest to it (display coordinates). False, level and
// line untouched, when no triangle holds the point.
bool TraceIsolineAt(ContourSection &s, const ContourMapping &map, double x, double z,
                    int samples, double &level, std::vector<complexM> &line);

} // namespace kestrane
