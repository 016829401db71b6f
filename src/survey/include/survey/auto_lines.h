#pragma once
// "Create lines auto": survey lines from a cloud of plan stations without drawing. Three
// strategies group the stations into straight rows, each scored by how tightly its groups follow
// straight lines (lower is better); the best one gives one two-vertex line per group.
//
// Strategies A and B grow groups over mutual nearest neighbours with one plan direction weighted
// by 5 (A: y, for east-west lines; B: x, for north-south lines) and merge groups whose fitted
// lines agree; strategy C grows corridors around least-squares lines.

#include <array>
#include <vector>

#include "numerics/arrays.h"
#include "survey/line_layout.h"

namespace kestrane {

inline constexpr double kAutoLineNoScore = 1e30;

// A line fitted to a group: ordinate = b + c · abscissa. Orientation 0: the ordinate is the
// second coordinate (y as a function of x); 1: the first (x as a function of y); -1: no line.
struct GroupLine {
    int orientation = -1;
    double b = 0.0;
    double c = 0.0;
    double meanOrdinate = 0.0;
};

// The three nearest neighbours of every point: slot by slot the point (not itself, not in an
// earlier slot) with the smallest squared distance, strictly nearer replacing, so the first of
// equally near ones; a slot that finds no point nearer than 1e30 holds point 0.
using Neighbours = std::array<int, 3>;
std::vector<Neighbours> ThreeNearestNeighbours(const arofcomplexM &p);

// Angle in degrees between a − m and b − m, folded so that points in line on either side of m
// give 0 and a right angle 90. A vector without length gives 90.
double BendAngle(complexM a, complexM m, complexM b);
// Distance of p from the line.
double LineDistance(complexM p, const GroupLine &line);
// The least-squares line of the points by the singular value decomposition, orientation 1 (x as
// a function of y) when the points spread less in x than in y; `meanDistance` gets the mean
// LineDistance, at least 0.1.
GroupLine FitLineSVD(const arofcomplexM &pts, double &meanDistance);

// The result of one strategy, in working indices.
struct LineSet {
    std::vector<arofintM> groups;        // three or more members each
    std::vector<arofcomplexM> polylines; // per group its farthest pair, nearer to (0, 0) first
    double LineSetScore = kAutoLineNoScore;
};

// Strategies A (mode 0: y weighted, east-west lines) and B (mode 1: x weighted).
LineSet GroupStationsByFit(const arofcomplexM &working, int mode);
// Strategy C.
LineSet GroupStationsByCorridor(const arofcomplexM &working);

// Which strategy wins: 0 A, 1 B, 2 C; B on ties, then C.
int ChooseLineSet(double a, double b, double c);

// The whole command's result in station indices.
struct AutoLines {
    std::vector<arofintM> groups; // each representative followed by the stations it stands for
    std::vector<arofcomplexM> polylines;
    int strategy = 1;
    double scores[3] = {kAutoLineNoScore, kAutoLineNoScore, kAutoLineNoScore};
};

// Stations closer than sqrt(0.1) m to an earlier one count as that one while grouping. The lines
// come east-west first (a line is east-west when its vertices differ more in x than in y), from
// south to north by their second vertex, then north-south ones from west to east.
AutoLines FindAutoLines(const arofcomplexM &stations);

// The command on the line layout: every line and polyline is replaced by the lines found, named
// "1", "2", …; each line is rebuilt from exactly its group's stations (AssignStationsToLine), so
// afterwards the last line is the active one and its stations the active stations.
void CreateLinesAuto(LineLayout &w);

} // namespace kestrane
