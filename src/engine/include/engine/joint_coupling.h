#pragma once
// Types and helpers of the structural coupling terms: the neighbour lists of the inversion
// blocks and the sparse columns of the linearised coupling values.

#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

// The neighbours of one block: the distinct blocks holding the right-hand (column + 1) and the
// lower (row + 1) neighbour of any of its cells, in the order its cells meet them. The block
// itself and fixed cells are never listed.
struct confrec {
    arofintM Right;
    arofintM Below;
};

// One entry of a sparse column: the coupling value's index and the derivative.
struct SparseEntry {
    int row = 0;
    double coefficient = 0.0;
    friend bool operator==(const SparseEntry &, const SparseEntry &) = default;
};
// A sparse column; a row index occurs at most once.
using amrec = std::vector<SparseEntry>;

// Adds coefficient to the entry of row, appending one when there is none. A coefficient of
// exactly 0 is not stored.
void AddToSparseColumn(amrec &column, int row, double coefficient);

// Index of the last point of the list whose x and z both lie within tolerance of p's; p is
// appended when none does. -1, nothing appended, when p's x is the missing value.
int FindOrAddPoint(arofcomplexM &pointList, complexM p, double tolerance);

} // namespace kestrane
