#pragma once
// The topography of a line from a text table of any layout: the table as the "Coordinates"
// dialog shows it (the line's stations beside the file's rows, row 0 the column roles), the
// assignment of altitudes to the station positions by those roles with the gaps interpolated,
// and the two smoothers of a line's heights (robust spline denoising and three-point smoothing).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

// One distinct station position of the line: its altitude, its position along the line and a
// position read from a file (kMissing until assigned).
struct arc2 {
    double altitude = kMissing;
    double position = 0.0;
    double newposition = kMissing;
    friend bool operator==(const arc2 &, const arc2 &) = default;
};
using arc2M = std::vector<arc2>;

// Role texts of the column headers; "X" is "oldX" and "newX" at once.
inline constexpr std::array<std::string_view, 7> croles = {"None", "oldX", "newX", "X",
                                                           "Alt",  "#Ind", "Ind"};

// The dialog's grid: cells[row][column]. Column 0 numbers the stations, column 1 holds their
// positions, column 2 numbers the file's rows, the file's words follow from column 3.
struct TopoGrid {
    std::vector<std::vector<std::string>> cells;
    int filerows = 0; // rows of file data shown (0 when the file gave at most two)
    int rows() const { return static_cast<int>(cells.size()); }
    int cols() const { return cells.empty() ? 0 : static_cast<int>(cells[0].size()); }
    std::string &at(int row, int col);
    const std::string &at(int row, int col) const;
    void resize(int rows, int cols);
};

// The grid of the station positions and a file's text: every line that holds a number (a line
// without any is tried again with its commas read as blanks) becomes a row of its words. A file
// of at most two such rows gives the station columns only. importmode heads column 1 "None"
// instead of "oldX". A table beyond 10 million cells is an error.
Expected<TopoGrid> ReadTopoTable(std::string_view text, const arofdoubleM &positions, bool importmode);
// The same from a file; a file that cannot be read or is larger than 64 MB is an error.
Expected<TopoGrid> ReadTopoTableFile(const std::string &file, const arofdoubleM &positions,
                                     bool importmode);

// Altitudes for the points from the grid's tagged columns: by matching positions within 1 %
// (the last matching row wins), by the file's own points in import mode (with only "newX" and
// at least three usable rows; `replaced` is then set), or by row order; the rest interpolated,
// linearly for three to five known points and by an Akima spline for six and more. False (the
// points as they were) without an "Alt" column or with fewer than three known altitudes.
bool InsertCoordinates(const TopoGrid &grid, arc2M &points, bool importmode, bool &replaced);

// Robust denoising of heights y at ascending positions x with weights w (all 1 when w is empty
// or not as long as x): 21 passes pulling each height a little towards the Akima spline of the
// other points. kMissing heights are skipped and kept; fewer than six valid heights, or all
// equal, are left as they are.
// `passes` is 21 for the program; tests look at single passes.
void DenoiseProfile(const arofdoubleM &x, const arofdoubleM &w, arofdoubleM &y, int passes = 21);

// Five passes of three-point smoothing with weight 1; three values or fewer stay.
arofdoubleM SmoothTopography(const arofdoubleM &y);

} // namespace kestrane
