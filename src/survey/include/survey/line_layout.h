#pragma once
// The plan geometry of the line layout window without the window: its copy of the survey, the
// polylines drawn for its lines and the active line; rebuilding a line from the stations chosen
// for it, and the selection band around a line inside which stations can be taken into it.

#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "survey/survey.h"

namespace kestrane {

struct LineLayout {
    survey s;                           // the window's copy: stations and lines
    std::vector<arofcomplexM> polylines; // the polyline drawn for each line
    int activeLineIndex = 0;            // the "Active line index" spin edit's value − 1
};

// Rebuilds the active line from the active stations, or (newLine) appends an empty line and
// rebuilds that one. Nothing without polylines unless newLine. An active index beyond the last
// line becomes 0. The line's lists are emptied; when its polyline has a vertex every station's
// foot x becomes kMissing and every active station, in station-array order, is listed, projected
// on the polyline (ProjectOnPolyline) and its position listed; the line record then takes a copy
// of the polyline.
void AssignStationsToLine(LineLayout &w, bool newLine);

// `at` (a when atStart, else b) moved by d across the direction a → b: d·(u.y, −u.x) with u the
// unit direction, so positive d lies to the right of it. `at` itself when a = b.
complexM OffsetPoint(complexM a, complexM b, bool atStart, double d);
// Where the lines p1p2 and p3p4 meet. For parallel lines: p2 when p2 = p3 (the segments run on),
// p1 when p1 = p3, p2 when p2 = p4, else the midpoint of p2 and p3.
complexM MiterPoint(complexM p1, complexM p2, complexM p3, complexM p4);

// The band's half-width: the plot diagonal (of the plan's current axis ranges) × parameter / 1000.
double SelectionBandHalfWidth(double plotDiagonal, double parameter);

// The closed band around a polyline: both offset sides (mitred at inner vertices) reaching 0.001
// of the end segments beyond the ends, the left one forward and the right one back, then the first
// point again (2n + 1 points for n distinct consecutive vertices). Empty for fewer than two
// vertices; two copies of the first vertex (enclosing nothing) for a closed polyline. Repeated
// consecutive vertices are dropped first. Test stations against it with PointInPolygon and
// VertexRule::HalfOpen.
arofcomplexM BuildSelectionBand(const arofcomplexM &polyline, double halfWidth);

// Lines drawn by strokes of the mouse over the stations keep each station's line and place in
// the stroke order in its dlgline and dlgindex (-1: none). ResetStationOrder sets all to -1.
void ResetStationOrder(adata &stations);
// The foot of p on the straight line through start and end, measured along it from a point
// 1,000,000 m before start, so that every station near the stroke gets a positive value.
double PositionAlongDirection(complexM p, complexM start, complexM end);
// The stations collected by a stroke from start to end join the line's order: sorted along the
// stroke, taken out of any order they had, the line's remaining stations renumbered 0, 1, … by
// their old order, and the collected ones appended in turn. Afterwards `collected` is empty.
void OrderStrokeStations(adata &stations, arofintM &collected, complexM start, complexM end,
                         int line);
// The line's stations in their stroke order become its station list and, with everyStation,
// its polyline one vertex per station, else the first and the last one; exactly these stations
// are active afterwards. The line record takes a copy of the polyline. Returns the list.
arofintM LineFromOrderedStations(LineLayout &w, int line, bool everyStation);

// Coordinates of stations from the lines of a text file: a line belongs to the first station whose
// name is one of its blank- or tab-separated words, compared without regard to case (Latin and
// Cyrillic letters in the file's single-byte code page); the line's other words that read as
// numbers give X and Y, and Z when there is a third. A line with fewer than two such numbers, or
// naming no station, changes nothing. Returns the number of lines taken.
int LoadStationCoordinates(adata &stations, std::string_view text);

} // namespace kestrane
