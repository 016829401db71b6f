#pragma once
// Simplifications of a mesh model's values ("Cells summarization"): merging neighbouring cells of
// similar value into blocks of one value, and smoothing cells with their neighbours, both in the
// chart's value scale; with them the value statistics the mesh chart's commands need (the
// automatic colour range and the palette dialog's histogram). Headless: grids are [column][row].

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

// The value scale T of the operations: 0 linear, 1 natural logarithm, 2 pseudo-logarithm at
// `precision`, with its inverse.
double SummaryScale(double v, int scaletype, double precision);
double SummaryScaleInv(double t, int scaletype, double precision);

// "Blocks": the cells from `firstRow` down are edge-preserving smoothed (50 passes), classed by
// width |T(maximum) - T(minimum)| / classes and merged into 8-connected regions of one class,
// each holding the mean of its smoothed values. Rows above firstRow keep their values. A scale
// type other than 0, 1 or 2 is refused.
Expected<ararofdoubleM> SummarizeBlocks(int scaletype, const ararofdoubleM &source, int firstRow,
                                        double precision, double maximum, double minimum,
                                        int classes);

// "Smooth", one pass: every cell of a row above `firstRow` becomes the mean of itself and its
// side, upper and lower neighbours (in the value scale); other cells keep their values.
Expected<ararofdoubleM> SmoothCells(int firstRow, int scaletype, const ararofdoubleM &source,
                                    double precision);

// Edge-preserving smoothing in place of the rows from `firstRow` down; `percent` scales the edge
// constant (0 or below: nothing changes).
void EdgeSmooth(ararofdoubleM &grid, int passes, int firstRow, double percent);

// Labels the 8-connected regions of equal class from `firstRow` down (numbered from 0, column by
// column) into `classes` (-1 above firstRow) and gives each region's cells the mean of their
// values.
void MergeRegions(std::vector<std::vector<long long>> &classes, int firstRow,
                  ararofdoubleM &values);

// The automatic colour range of a grid: the 2 % and 98 % quantiles (the full range when they are
// equal); an empty range is widened tenfold in magnitude, and [-1, 1] when that does not help.
// Always ascending.
void AutomaticRange(const ararofdoubleM &grid, double &minimum, double &maximum);
// An empty range [v, v] widened as above.
void WidenEmptyRange(double &minimum, double &maximum);

// Counts of the grid's values in 50 equal bins of [lo, hi] (of their natural logarithms when
// `logarithmic`; values not above 0 are then skipped). Values outside fall into the end bins.
arofintM ValueHistogram50(const ararofdoubleM &grid, double lo, double hi, bool logarithmic);

} // namespace kestrane
