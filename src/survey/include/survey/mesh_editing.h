#pragma once
// Edits of a mesh model's cells that the editing tools of the mesh chart are made of: finding the
// cell under a model position, writing cells, selecting regions (magic wand, free-form outline,
// rectangle, ellipse), lifting the selected cells and placing them elsewhere, and merging the grid
// stack back into the model grid. Plain operations on the model's arrays: no pixels, no colours;
// where the colour scale matters (the wand's tolerance) the caller passes the difference in.
//
// Every operation that changes cells returns the cells whose shown value or flags changed, each
// once, so a picture can redraw just those.

#include <functional>
#include <vector>

#include "numerics/arrays.h"
#include "survey/mesh_model.h"

namespace kestrane {

struct MeshCell {
    int col = -1;
    int row = -1;
    friend bool operator==(const MeshCell &, const MeshCell &) = default;
};
using MeshCells = std::vector<MeshCell>;

// A cell lifted by a selection move: where it was and the value it held.
struct MovedCell {
    int col = 0;
    int row = 0;
    double value = 0.0;
    friend bool operator==(const MovedCell &, const MovedCell &) = default;
};
using MovedCells = std::vector<MovedCell>;

// Kinds of a cell write: the given value, or the shown value raised or lowered by a percentage.
inline constexpr int kWriteValue = 0;
inline constexpr int kWriteRaise = 1;
inline constexpr int kWriteLower = 2;

// Region modes of SelectRegion. A negative mode (and kSelectWandAdd) adds to the selection; the
// others replace it.
inline constexpr int kSelectWand = 0;
inline constexpr int kSelectFree = 3;
inline constexpr int kSelectRect = 4;
inline constexpr int kSelectEllipse = 5;
inline constexpr int kSelectWandAdd = 6;

// Difference of two values in percent of the colour range, as the chart's colour scale sees it.
using ValueDifferenceFn = std::function<double(double a, double b)>;

// True when (col, row) is a cell of the mesh and the model has a grid.
bool InMesh(const MeshModel &m, int col, int row);

// The cell that holds the model position (x, chart depth z): the first column whose X nodes
// enclose x, then the first row whose two node lines, interpolated at x across that column,
// enclose z. Nothing for a mesh of fewer than two columns.
bool CellAt(const MeshModel &m, double x, double z, int &col, int &row);

// One cell write on the current grid. kWriteValue writes `value` (limited in place, so the
// caller's value keeps the limit); kWriteRaise and kWriteLower change the cell's shown value w
// by percent * w / 100. True when the cell's value changed.
bool WriteCell(MeshModel &m, int col, int row, int kind, double percent, double &value);

// The cell write on every selected cell, column by column.
MeshCells ApplyToSelection(MeshModel &m, int kind, double percent, double &value);

// Selects the region grown from or spanned at the seed cell; nothing unless the seed lies in the
// mesh.
// - kSelectWand / kSelectWandAdd: the cells 4-connected to the seed through cells that equal the
//   seed's value or differ from it by less than `tolerance` percent (`difference`).
// - kSelectFree: the cells whose centres lie inside or on the polygon through the centres of the
//   outline's cells (x the column, y the row).
// - kSelectRect: the cells of the rectangle spanned by `first` and `second`, both included.
// - kSelectEllipse: the cells whose centres lie in the ellipse inscribed in that rectangle.
// Cells of the region become selected; with a replacing mode every other cell is unselected.
MeshCells SelectRegion(MeshModel &m, MeshCell seed, MeshCell first, MeshCell second,
                       const points &outline, double tolerance, int mode,
                       const ValueDifferenceFn &difference);

// Lifts the selected cells (column by column) with their values in the current grid. With `cut`
// they are left holding the half-space value; with `push` a new grid is stacked for the moved
// cells to float in.
MeshCells CopySelection(MeshModel &m, MovedCells &moved, bool cut, bool push);

// Places the lifted cells shifted by second - first: selected cells outside the new place are
// cleared to the half-space value and unselected, lifted cells that land inside the mesh are
// selected and take their values. The lifted cells stay as they were, so each move is relative to
// where they were lifted from.
MeshCells MoveSelection(MeshModel &m, const MovedCells &moved, MeshCell first, MeshCell second);

// Appends p to a free-form outline unless it repeats the last point.
bool AddOutlinePoint(points &outline, IntPoint p);

// Unselects every selected cell.
MeshCells RemoveSelectionFlags(MeshModel &m);

// Every cell of the model grid takes the value it shows; the stack is cut back to the model grid.
void FlattenGrids(MeshModel &m);

} // namespace kestrane
