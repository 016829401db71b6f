// Two terms that let knowledge other than the potential fields shape the mesh inversion: the
// picture coupling (cross-gradient of the parameters with the background picture's grey levels)
// and the a priori boundaries (smoothness links across a drawn boundary are weakened).

#include "engine/boundary_terms.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/res_forward_invers.h"
#include "survey/polygon/polygon_geometry.h"

namespace kestrane {

namespace {

// Converts the int indices used throughout to the containers' unsigned index type; a negative
// value would wrap to a huge index, so range checks must come before the call.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

double distance(complexM a, complexM b) { return std::hypot(a.re - b.re, a.im - b.im); }

// The picture term's stencil of one block: mean grey levels and parameters of its lower and
// right-hand neighbours that have a grey level, the block's own standing in for an empty set.
struct PictureStencil {
    // The block's own grey level and parameter. The neighbour fields below double as running sums
    // while the means are formed, so they have to start at zero.
    double g = 0.0, p = 0.0;
    double d = 0.0, mL = 0.0; // below
    double e = 0.0, mR = 0.0; // right
    int j = 0, k = 0;         // neighbours below and to the right with a grey level
};

// Blocks that take part in the picture term: no cell in the top offLayers rows and a known grey.
bool pictureTermBlock(const points &cells, const picrec *weights, int offLayers)
{
    if (weights == nullptr || !isValid(weights->grey))
        return false;
    // One cell above the limit excludes the whole block: with offLayers = 2, a block reaching from
    // row 1 to row 4 takes no part. With offLayers = 0 no row is excluded.
    return std::none_of(cells.begin(), cells.end(), [&](const IntPoint &c) { return c.y < offLayers; });
}

} // namespace

// ---------------------------------------------------------------------------------------------

void AddLogFactor(afi1 &list, int neighbour, double factor)
{
    if (neighbour == -1)
        return;
    // A crossing exactly at a corner gives the factor 0. The clamp turns its logarithm into about
    // -708 instead of minus infinity, so the sum stays finite.
    const double logFactor = std::log(std::max(factor, std::numeric_limits<double>::min()));
    for (LogFactorEntry &e : list)
        if (e.neighbour == neighbour) {
            // Sum and count together allow a geometric mean later: contacts of 0.25 and 1 give
            // exp((ln 0.25 + 0) / 2) = 0.5.
            e.logSum += logFactor;
            ++e.contacts;
            return;
        }
    list.push_back({neighbour, logFactor, 1});
}

// Intersects the infinite lines through a-b and c-d, not the segments, so a caller that needs a
// point on both must test SegmentsCross first. For a = (0, 0), b = (2, 0), c = (1, -1), d = (1, 1)
// the denominator is 4, ab is 0 and cd is 2, which gives (1, 0).
complexM LineIntersection(complexM a, complexM b, complexM c, complexM d)
{
    const double denominator = (a.re - b.re) * (c.im - d.im) - (a.im - b.im) * (c.re - d.re);
    // Parallel lines or a segment of zero length have no single intersection; returning a makes
    // the caller measure 0 from the start corner and a full side length from the end corner.
    if (denominator == 0.0)
        return a;
    const double ab = a.re * b.im - a.im * b.re;
    const double cd = c.re * d.im - c.im * d.re;
    return {(ab * (c.re - d.re) - (a.re - b.re) * cd) / denominator,
            (ab * (c.im - d.im) - (a.im - b.im) * cd) / denominator};
}

bool SegmentsCross(complexM a, complexM b, complexM c, complexM d) { return SegmentsIntersect(a, b, c, d); }

// Gives one factor per side and corner neighbour, 1 meaning an unweakened link and values near 0 a
// nearly cut one. A vertical line through an upright box, a quarter of the width from its left
// side, cuts sides 0 and 2: left becomes 0.25^4 = 0.0039, right 0.75^4 = 0.32, upper and lower
// stay 1. The link nearest the line is thus weakened most.
BoundaryFactors BoxBoundaryFactors(const std::array<complexM, 4> &efgh, const std::vector<arofcomplexM> &lines)
{
    // Sides 0 = E-F (upper), 1 = F-G (right), 2 = G-H (lower), 3 = H-E (left); per side the
    // relative distance of the nearest crossing from its start corner and from its end corner.
    std::array<bool, 4> crossed{};
    std::array<double, 4> fromStart{1.0, 1.0, 1.0, 1.0};
    std::array<double, 4> fromEnd{1.0, 1.0, 1.0, 1.0};
    for (int s = 0; s < 4; ++s) {
        const complexM a = efgh[at(s)];
        const complexM b = efgh[at((s + 1) % 4)];
        const double length = distance(a, b);
        // A collapsed side has no relative distances; skipping it avoids a division by zero and
        // leaves it uncrossed.
        if (length == 0.0)
            continue;
        for (const arofcomplexM &line : lines)
            for (std::size_t k = 1; k < line.size(); ++k) {
                if (!SegmentsCross(a, b, line[k - 1], line[k]))
                    continue;
                crossed[at(s)] = true;
                const complexM p = LineIntersection(a, b, line[k - 1], line[k]);
                // The two minima are kept independently, so with several crossings the one nearest
                // the start corner and the one nearest the end corner may belong to different
                // lines.
                fromStart[at(s)] = std::min(fromStart[at(s)], distance(p, a) / length);
                fromEnd[at(s)] = std::min(fromEnd[at(s)], distance(p, b) / length);
            }
    }
    const auto fourth = [](double a, double b) { return std::pow((a + b) / 2.0, 4); };
    // Both sides crossed means the boundary may run right through the box, which weakens more than
    // a line entering by one side: distances of 0.5 give 0.0625 for two sides but 0.25 for one.
    const auto direct = [&](int sa, double da, int sb, double db) {
        if (crossed[at(sa)] && crossed[at(sb)])
            return fourth(da, db);
        if (crossed[at(sa)])
            return da * da;
        if (crossed[at(sb)])
            return db * db;
        return 1.0;
    };
    // A corner is cut off only when both sides meeting there are crossed; a single crossed side
    // acts on the diagonal link through the minimum with the direct factors.
    const auto corner = [&](int sa, double da, int sb, double db) {
        return crossed[at(sa)] && crossed[at(sb)] ? fourth(da, db) : 1.0;
    };

    BoundaryFactors f;
    // Sides run round the box, so opposite sides point in opposite directions: the right-hand
    // corners are the end of side 0 and the start of side 2. Swapping start and end here would
    // weaken the wrong neighbour.
    f.right = direct(0, fromEnd[0], 2, fromStart[2]);
    f.left = direct(0, fromStart[0], 2, fromEnd[2]);
    f.lower = direct(1, fromEnd[1], 3, fromStart[3]);
    f.upper = direct(1, fromStart[1], 3, fromEnd[3]);
    f.upperLeft = std::min({corner(0, fromStart[0], 3, fromEnd[3]), f.upper, f.left});
    f.upperRight = std::min({corner(0, fromEnd[0], 1, fromStart[1]), f.upper, f.right});
    f.lowerRight = std::min({corner(1, fromEnd[1], 2, fromStart[2]), f.lower, f.right});
    f.lowerLeft = std::min({corner(2, fromEnd[2], 3, fromStart[3]), f.lower, f.left});
    return f;
}

// ---------------------------------------------------------------------------------------------
// The picture coupling term.

namespace {

PictureStencil pictureStencil(const arofdoubleM &params, const confrec &nbr, const std::vector<picrec> &weights,
                              int i)
{
    PictureStencil s;
    s.g = weights[at(i)].grey;
    s.p = params[at(i)];
    const auto known = [&](int n) { return n >= 0 && at(n) < weights.size() && isValid(weights[at(n)].grey); };
    // Mean grey level and parameter of the listed neighbours that have a grey level; the block's
    // own stand in when none has.
    const auto average = [&](const arofintM &list, double &grey, double &param, int &count) {
        for (const int n : list)
            if (known(n)) {
                grey += weights[at(n)].grey;
                param += params[at(n)];
                ++count;
            }
        if (count > 0) {
            grey /= count;
            param /= count;
        } else {
            // Standing in the block's own values makes both forward differences in this direction
            // zero, so a missing neighbour adds no false gradient.
            grey = s.g;
            param = s.p;
        }
    };
    average(nbr.Below, s.d, s.mL, s.j);
    average(nbr.Right, s.e, s.mR, s.k);
    return s;
}

} // namespace

// The value is the cross product of the parameter and grey gradients: it vanishes where they are
// parallel or one of them is zero. Blocks that take no part keep the value 0, so the result still
// has one entry per block.
void ResForwardInvers::PictureCouplingValues(const arofdoubleM &params, arofdoubleM &values) const
{
    const int nb = static_cast<int>(Blocks.BlockCells.size());
    values.assign(at(nb), 0.0);
    const auto &weights = Picture.PictureWeights;
    const auto &neighbours = Coupling.BlockNeighbours;
    for (int i = 0; i < nb && at(i) < neighbours.size() && at(i) < params.size(); ++i) {
        const picrec *own = at(i) < weights.size() ? &weights[at(i)] : nullptr;
        if (!pictureTermBlock(Blocks.BlockCells[at(i)], own, Settings.options.OffLayers))
            continue;
        // Forward differences m_x = mR - p, m_z = mL - p, g_x = e - g, g_z = d - g:
        // value = m_z g_x - m_x g_z.
        const PictureStencil s = pictureStencil(params, neighbours[at(i)], weights, i);
        // The product multiplied out, with p g cancelled. For p = 2, mR = 3, mL = 5, g = 10, e =
        // 20 and d = 10 it gives -20 + 0 + 50 = 30, the same as m_z g_x - m_x g_z = 3 · 10 - 1 ·
        // 0.
        values[at(i)] = s.p * (s.d - s.e) + s.mR * (s.g - s.d) + s.mL * (s.e - s.g);
    }
}

// Stores the coefficients of the value formula by parameter: column n holds, at row i, the weight
// with which parameter n enters the value of block i. The coefficients come from grey levels
// alone.
void ResForwardInvers::BuildPictureColumns(const arofdoubleM &params)
{
    const int nb = static_cast<int>(Blocks.BlockCells.size());
    auto &columns = Coupling.CouplingColumns;
    columns.assign(at(nb), {});
    const auto &weights = Picture.PictureWeights;
    const auto &neighbours = Coupling.BlockNeighbours;
    const auto known = [&](int n) { return n >= 0 && at(n) < weights.size() && isValid(weights[at(n)].grey); };
    for (int i = 0; i < nb && at(i) < neighbours.size() && at(i) < params.size(); ++i) {
        const picrec *own = at(i) < weights.size() ? &weights[at(i)] : nullptr;
        if (!pictureTermBlock(Blocks.BlockCells[at(i)], own, Settings.options.OffLayers))
            continue;
        const confrec &nbr = neighbours[at(i)];
        const PictureStencil s = pictureStencil(params, nbr, weights, i);
        AddToSparseColumn(columns[at(i)], i, s.d - s.e);
        // The mean mR spreads its coefficient evenly, so each of k known neighbours receives 1/k
        // of it. The filter has to match the one used for the means, or the shares would not add
        // up.
        for (const int n : nbr.Right)
            if (known(n) && n < nb)
                AddToSparseColumn(columns[at(n)], i, (s.g - s.d) / std::max(s.k, 1));
        for (const int n : nbr.Below)
            if (known(n) && n < nb)
                AddToSparseColumn(columns[at(n)], i, (s.e - s.g) / std::max(s.j, 1));
    }
}

// ---------------------------------------------------------------------------------------------
// The a priori boundaries term.

void ResForwardInvers::ApplyBoundaries()
{
    // A line needs two points to form a segment that can cross anything.
    std::vector<arofcomplexM> lines;
    for (const arofcomplexM &line : Boundaries.Lines)
        if (line.size() >= 2)
            lines.push_back(line);
    if (lines.empty())
        return;

    const int nb = static_cast<int>(Blocks.BlockCells.size());
    const int rows = static_cast<int>(Blocks.CellBlock.size());
    const int columns = rows > 0 ? static_cast<int>(Blocks.CellBlock[0].size()) : 0;
    // A grid has one more node line than cells in each direction; with fewer nodes the box corners
    // below would be read out of range, so the weights are left as they are.
    if (Mesh.XNodes.size() < at(columns + 1) || Mesh.ZNodes.size() < at(rows + 1))
        return;
    const auto blockAt = [&](int r, int c) {
        return r >= 0 && r < rows && c >= 0 && c < columns ? Blocks.CellBlock[at(r)][at(c)] : -1;
    };

    std::vector<afi1> lists(at(nb));
    for (int i = 0; i < nb; ++i) {
        const points &cells = Blocks.BlockCells[at(i)];
        if (cells.empty())
            continue;
        // The block is represented by the bounding rectangle of its cells, in cell indices, both
        // ends inclusive.
        int c0 = cells[0].x, c1 = cells[0].x, r0 = cells[0].y, r1 = cells[0].y;
        for (const IntPoint &p : cells) {
            c0 = std::min(c0, p.x);
            c1 = std::max(c1, p.x);
            r0 = std::min(r0, p.y);
            r1 = std::max(r1, p.y);
        }
        // The box is slightly enlarged so that a line drawn exactly along the edge between two
        // blocks falls inside both boxes and cuts their sides close to the shared edge, giving a
        // factor near 0.
        constexpr double pad = 0.0001;
        const double xl = Mesh.XNodes[at(c0)] - pad;
        const double xr = Mesh.XNodes[at(c1 + 1)] + pad;
        const std::array<complexM, 4> box = {
            complexM{xl, NodeZ(c0, Mesh.ZNodes[at(r0)]) - pad},
            complexM{xr, NodeZ(c1 + 1, Mesh.ZNodes[at(r0)]) - pad},
            complexM{xr, NodeZ(c1 + 1, Mesh.ZNodes[at(r1 + 1)]) + pad},
            complexM{xl, NodeZ(c0, Mesh.ZNodes[at(r1 + 1)]) + pad},
        };
        const BoundaryFactors f = BoxBoundaryFactors(box, lines);

        afi1 &list = lists[at(i)];
        // The side's factor is entered once per cell along it, so a neighbour reached over several
        // cells or from more than one side is averaged by its number of contacts.
        if (c1 + 1 < columns)
            for (int r = r0; r <= r1; ++r)
                AddLogFactor(list, blockAt(r, c1 + 1), f.right);
        if (c0 > 0)
            for (int r = r0; r <= r1; ++r)
                AddLogFactor(list, blockAt(r, c0 - 1), f.left);
        if (r1 + 1 < rows)
            for (int c = c0; c <= c1; ++c)
                AddLogFactor(list, blockAt(r1 + 1, c), f.lower);
        if (r0 > 0)
            for (int c = c0; c <= c1; ++c)
                AddLogFactor(list, blockAt(r0 - 1, c), f.upper);
        // blockAt gives -1 outside the mesh, which AddLogFactor ignores.
        AddLogFactor(list, blockAt(r0 - 1, c0 - 1), f.upperLeft);
        AddLogFactor(list, blockAt(r0 - 1, c1 + 1), f.upperRight);
        AddLogFactor(list, blockAt(r1 + 1, c1 + 1), f.lowerRight);
        AddLogFactor(list, blockAt(r1 + 1, c0 - 1), f.lowerLeft);
    }

    // Geometric mean over the contacts.
    struct NeighbourFactor {
        int neighbour;
        double factor;
    };
    std::vector<std::vector<NeighbourFactor>> factors(at(nb));
    for (int i = 0; i < nb; ++i)
        for (const LogFactorEntry &e : lists[at(i)])
            factors[at(i)].push_back({e.neighbour, std::exp(e.logSum / e.contacts)});
    // The two views of a link agree on the smaller factor.
    for (int i = 0; i < nb; ++i)
        for (NeighbourFactor &e : factors[at(i)]) {
            if (e.neighbour < 0 || e.neighbour >= nb)
                continue;
            for (NeighbourFactor &back : factors[at(e.neighbour)])
                if (back.neighbour == i) {
                    // Writing both entries keeps the link symmetric: 0.3 seen from one block and
                    // 0.8 from the other become 0.3 in both. Meeting the pair again from the other
                    // block changes nothing.
                    e.factor = back.factor = std::min(e.factor, back.factor);
                    break;
                }
        }
    for (int i = 0; i < nb && at(i) < Smoothness.NeighbourLinks.size(); ++i)
        for (NeighbourLink &link : Smoothness.NeighbourLinks[at(i)])
            for (const NeighbourFactor &e : factors[at(i)])
                if (e.neighbour == link.other) {
                    // The weight is scaled in place, so a second call on the same links would
                    // weaken them again. Links without a contact factor keep their weight.
                    link.w *= e.factor;
                    break;
                }
}

} // namespace kestrane
