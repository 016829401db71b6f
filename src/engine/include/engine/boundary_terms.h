#pragma once
// Geometry of the a priori boundaries term: where boundary polylines cross the box of an
// inversion block, how much each of the block's smoothness links is weakened by it, and the
// per-neighbour geometric mean of those factors.

#include <array>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

// One neighbour of a block in the boundaries term: the sum of the logarithms of its contact
// factors and the number of contacts.
struct LogFactorEntry {
    int neighbour = -1;
    double logSum = 0.0;
    int contacts = 0;
};
using afi1 = std::vector<LogFactorEntry>;

// Adds ln(factor) and one contact to the neighbour's entry, appending one when there is none;
// neighbour -1 (a fixed cell) is ignored. A factor of 0 (a boundary through the very corner the
// factor is measured from) counts as the smallest positive number, so the geometric mean stays
// finite and all but zero.
void AddLogFactor(afi1 &list, int neighbour, double factor);

// The intersection of the straight lines a-b and c-d (determinant formula); a when they are
// parallel.
complexM LineIntersection(complexM a, complexM b, complexM c, complexM d);

// Proper crossing of the segments a-b and c-d: segments sharing an end point exactly do not
// cross.
bool SegmentsCross(complexM a, complexM b, complexM c, complexM d);

// Factors of a block's links to its eight neighbours, 1.0 where no boundary separates them.
struct BoundaryFactors {
    double right = 1.0, left = 1.0, lower = 1.0, upper = 1.0;
    double upperLeft = 1.0, upperRight = 1.0, lowerRight = 1.0, lowerLeft = 1.0;
};

// The factors of a block whose box has the corners E (upper left), F (upper right), G (lower
// right) and H (lower left), for the given boundary polylines. A direct neighbour's factor comes
// from the two sides running towards the shared side, each by the relative distance of its
// nearest crossing from the shared side's corner: ((a + b) / 2)^4 when both are crossed, a^2
// when one is. A diagonal neighbour's is ((a + b) / 2)^4 of the two sides meeting at the corner
// when both are crossed, and never more than the two direct neighbours beside that corner.
BoundaryFactors BoxBoundaryFactors(const std::array<complexM, 4> &efgh,
                                   const std::vector<arofcomplexM> &lines);

} // namespace kestrane
