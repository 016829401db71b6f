// The smoothness term of the mesh inversion: links between neighbouring blocks with their
// weights, the weight function of each inversion style, the reference model, the term's value,
// gradient and operator, and the robust re-weighting.

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/res_forward_invers.h"
#include "normal_product.h"
#include "numerics/interpolation.h"
#include "numerics/statistics.h"

namespace kestrane {

namespace {

// Keeps an inversion's model smooth by linking mesh blocks to their neighbours and comparing each
// block, taken relative to the reference model, with the blocks it is linked to. BuildSmoothness
// must run first, because the value, gradient, operator and robust weights all walk the link lists
// it fills. SmoothnessGradient also writes the linearised factor lw into the links, and
// SmoothnessMatVec reads it, so the gradient belongs before the products for the same model.
// CalcRobustWeights fills the factors that robustWeight hands to the other three. In joint mode a
// partner's parameters, starting at partnerOffset, go through the same links.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Four directions can be built (up, left and two diagonals), and the reversed ones get numbers of
// their own under norm kind 2, which makes eight. The per-direction arrays and the clamps on
// link.direction rely on this bound.
constexpr int kMaxDirections = 8;

// Sums over the links of one block, per direction (index 1 .. 8; index 0 unused).
struct DirectionSums {
    std::array<double, kMaxDirections + 1> w{};     // sum of the weights
    std::array<double, kMaxDirections + 1> cross{}; // sum of weight x neighbour value
};

// Mean of a block's side value and its neighbour's facing side value in picture mode; a missing
// value is left out, and 1.0 stands when both are missing.
double pictureLinkWeight(double own, double facing)
{
    const bool hasOwn = isValid(own);
    const bool hasFacing = isValid(facing);
    if (hasOwn && hasFacing)
        return (own + facing) / 2.0;
    if (hasOwn)
        return own;
    if (hasFacing)
        return facing;
    return 1.0;
}

// An index outside the array reads as 0, so a reference model that is empty or shorter than the
// parameters acts as zero for the missing entries.
double valueAt(const arofdoubleM &v, int i) { return i >= 0 && at(i) < v.size() ? v[at(i)] : 0.0; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Helpers shared by the term's value, gradient and operator.

int ResForwardInvers::partnerOffset() const
{
    // 0 doubles as "no partner": callers test p > 0 before they touch a partner entry, so an
    // offset that is unset or negative must end up as 0 here.
    return Run.JointMode && Run.PartnerOffset > 0 ? Run.PartnerOffset : 0;
}

// True only for a block the modeller lists as not crossed. An index beyond the list, another joint
// kind or an absent modeller gives false, so such a block is treated as an ordinary one.
bool ResForwardInvers::seismicUncovered(int k) const
{
    if (Run.JointKind != 1 || !Coupling.SeismicModeller)
        return false;
    const arofboolM &crossed = Coupling.SeismicModeller->BlockCrossed;
    return k >= 0 && at(k) < crossed.size() && !crossed[at(k)];
}

// Factor for the row of parameter i in direction d; index 0 is the single row of norm kind 0.
// Anything not covered by the stored arrays falls back to 1, which leaves the row as it is.
double ResForwardInvers::robustWeight(int d, int i) const
{
    if (!Smoothness.RobustActive)
        return 1.0;
    const auto &rw = Smoothness.RobustWeights;
    if (d < 0 || at(d) >= rw.size() || i < 0 || at(i) >= rw[at(d)].size())
        return 1.0;
    return rw[at(d)][at(i)];
}

// Gives 2, or 4 with diagonals, and doubles it under norm kind 2, where a link and its reverse
// count as separate directions. It must agree with the direction shift BuildSmoothness uses for
// reverse links.
int ResForwardInvers::smoothDirections() const
{
    const int b = Settings.switches.Diagonalfilter1 ? 4 : 2;
    return Settings.options.NormKind == 2 ? 2 * b : b;
}

// Both style formulas are even in the difference, so swapping x and y gives the same weight.
double ResForwardInvers::SmoothWeight(double x, double y) const
{
    return weightOfDifference(smoothScale(y) - smoothScale(x));
}

double ResForwardInvers::smoothScale(double v) const
{
    // Parameters are pseudo-logarithmic already under the pseudo-log norm; otherwise the pair is
    // compared on the pseudo-logarithmic scale.
    return Run.PseudoLogNorm ? v : PseudoLog(Data.PseudoLogA[0], v);
}

// Style 4 gives T / (T + d²): with T = 0.01 a difference of 0.1 weighs 0.01 / 0.02 = 0.5. Style 1
// gives atan(|d|) / |d|, about 0.785 at d = 1, with the limit 1 put in by hand at d = 0. Other
// styles weigh every difference 1. The order of the arguments of std::max matters: a NaN as the
// second one loses to 0.001, while as the first one it would be returned.
double ResForwardInvers::weightOfDifference(double d) const
{
    double w = 1.0;
    if (Settings.InversionStyle == 4) {
        w = Settings.FocusThreshold() / (Settings.FocusThreshold() + d * d);
    } else if (Settings.InversionStyle == 1) {
        const double a = std::fabs(d);
        w = a == 0.0 ? 1.0 : std::atan(a) / a;
    }
    // A NaN weight (0/0 with a zero threshold) also ends at the floor.
    return std::max(0.001, w);
}

// Converts the block values once, so the loops over the links need only subtractions. The shift is
// added before the conversion, which lets the gradient probe the weight's slope in terms of the
// parameter itself.
void ResForwardInvers::smoothScales(const arofdoubleM &m, int nb, double shift, arofdoubleM &scaled) const
{
    scaled.resize(at(nb));
    forItems(nb, [&](int begin, int end) {
        for (int j = begin; j < end; ++j)
            scaled[at(j)] = smoothScale(shift == 0.0 ? m[at(j)] : m[at(j)] + shift);
    });
}

// The job gets half-open ranges that may run side by side, so it may write only to entries
// belonging to its own items. An empty range of items never reaches the pool.
void ResForwardInvers::forItems(int n, const std::function<void(int begin, int end)> &job) const
{
    if (n > 0)
        m_pool.run(n, [&job](int begin, int end, int) { job(begin, end); });
}

// A link between a border block and an ordinary one is four times as strong; two blocks of the
// same sort get 1. Indices outside the list count as ordinary.
double ResForwardInvers::BorderWeight(int i, int j) const
{
    const arofboolM &border = Blocks.BorderBlock;
    const bool bi = i >= 0 && at(i) < border.size() && border[at(i)];
    const bool bj = j >= 0 && at(j) < border.size() && border[at(j)];
    return bi == bj ? 1.0 : 4.0;
}

// ---------------------------------------------------------------------------------------------

void ResForwardInvers::BuildSmoothness()
{
    // Picture weights are rebuilt before any link is made, because the links copy them. The two
    // corners may be given in any order, so they are sorted into a minimum and a maximum first.
    if (Run.PictureMode) {
        if (Picture.Image.valid()) {
            const complexM a = Picture.Corner1;
            const complexM b = Picture.Corner2;
            BuildPictureWeights(Picture.Image, {std::min(a.re, b.re), std::min(a.im, b.im)},
                                {std::max(a.re, b.re), std::max(a.im, b.im)});
        } else {
            Run.PictureMode = false;
        }
    }
    const int nb = static_cast<int>(Blocks.BlockCells.size());
    // Without a picture record for every block the mode is switched off, and the links below take
    // their geometric weights instead.
    const bool picture = Run.PictureMode && Picture.PictureWeights.size() >= at(nb);
    if (!picture)
        Run.PictureMode = false;

    // The settings dialog gives positive ratios; any other value is taken as 1.
    const double ratio = Settings.FlatnessRatio > 0.0 ? Settings.FlatnessRatio : 1.0;
    // The ratio is split evenly between the two directions so that their product stays 1: a ratio
    // of 4 gives 2 for vertical links and 0.5 for horizontal ones.
    const double vertical = std::sqrt(ratio);
    const double horizontal = 1.0 / std::sqrt(ratio);

    Smoothness.NeighbourLinks.assign(at(nb), {});
    const double zLast = Mesh.ZNodes.empty() ? 0.0 : Mesh.ZNodes.back();
    // An index past the last node gives the last depth, so asking for the node below the bottom
    // row stays within the array.
    const auto zNode = [&](int j) { return at(j) < Mesh.ZNodes.size() ? Mesh.ZNodes[at(j)] : zLast; };
    const int rows = static_cast<int>(Blocks.CellBlock.size());
    const int columns = rows > 0 ? static_cast<int>(Blocks.CellBlock[0].size()) : 0;
    const auto blockAt = [&](int r, int c) {
        return r >= 0 && r < rows && c >= 0 && c < columns ? Blocks.CellBlock[at(r)][at(c)] : -1;
    };
    // Cells hold block numbers, while the link lists are indexed by slot; a number without an
    // entry in the table stands for itself.
    const auto slot = [&](int q) { return q >= 0 && at(q) < Blocks.BlockSlot.size() ? Blocks.BlockSlot[at(q)] : q; };

    for (int i = 0; i < nb; ++i) {
        const points &cells = Blocks.BlockCells[at(i)];
        if (cells.empty())
            continue;
        // The first and last cells are taken as the block's upper left and lower right corners, so
        // the order of the cells in the list matters.
        const int c1 = cells.front().x, r1 = cells.front().y;
        const int c2 = cells.back().x, r2 = cells.back().y;
        const double zMid = (zNode(r1) + zNode(r2 + 1)) / 2.0;
        // Links grow stronger with depth when alfa is positive: with alfa = 0.5, a block centred
        // at half the mesh depth gets 1 + 0.5 x 0.5 = 1.25. A mesh with no depth uses 1 to avoid
        // dividing by zero.
        const double depthFactor = zLast != 0.0 ? 1.0 + Settings.alfa * zMid / zLast : 1.0;
        auto &links = Smoothness.NeighbourLinks[at(i)];

        // Upward (direction 1) and leftward (direction 2) links: a neighbour along k cells of the
        // edge gets k / (edge length) of the edge's weight.
        const auto edge = [&](int direction, int first, int last, auto neighbourCell, auto ownCell, double base) {
            int previous = -1;
            // Example with base 1, depth factor 1 and no border: on an edge of four cells, three
            // touching block A and one touching block B, share is 0.25, so A's link grows to 0.75
            // and B's stays at 0.25.
            const double share = base / static_cast<double>(last - first + 1) * depthFactor;
            for (int k = first; k <= last; ++k) {
                const int q = neighbourCell(k);
                const bool own = ownCell(k) >= 0;
                // A new link starts when the neighbour changes. Cells with no block on either side
                // add nothing and leave previous alone, so the same neighbour after such a gap
                // continues its old link.
                if (q != previous && q >= 0 && own) {
                    const int other = slot(q);
                    double w = share * BorderWeight(i, other);
                    // The picture's side values replace the geometric weight completely: edge
                    // share, depth and border factors are dropped. For the same reason the branch
                    // below does not add to a picture link for further cells.
                    if (picture) {
                        const picrec &mine = Picture.PictureWeights[at(i)];
                        const picrec &theirs = Picture.PictureWeights[at(other)];
                        w = direction == 1 ? pictureLinkWeight(mine.upper, theirs.lower)
                                           : pictureLinkWeight(mine.left, theirs.right);
                    }
                    links.push_back({i, other, direction, w, 1.0});
                    previous = q;
                } else if (q >= 0 && own && !picture && !links.empty()) {
                    // Reaching this branch means q equals previous, so the last link in the list
                    // is the one to that neighbour.
                    NeighbourLink &last = links.back();
                    last.w += share * BorderWeight(i, last.other);
                }
            }
        };
        if (r1 > 0)
            edge(1, c1, c2, [&](int c) { return blockAt(r1 - 1, c); }, [&](int c) { return blockAt(r1, c); },
                 vertical);
        if (c1 > 0)
            edge(2, r1, r2, [&](int r) { return blockAt(r, c1 - 1); }, [&](int r) { return blockAt(r, c1); },
                 horizontal);

        // Only the two upper corners are linked here; the lower ones arise when the links are
        // reversed. Picture records are read for the four sides only, so picture mode has no
        // diagonals.
        if (Settings.switches.Diagonalfilter1 && !picture && r1 > 0) {
            const auto diagonal = [&](int direction, int q) {
                if (q < 0)
                    return;
                const int other = slot(q);
                // A diagonal link has a fixed base of 0.25, independent of the flatness ratio and
                // of the block's size.
                links.push_back({i, other, direction, 0.25 * depthFactor * BorderWeight(i, other), 1.0});
            };
            if (c1 > 0)
                diagonal(3, blockAt(r1 - 1, c1 - 1));
            if (c2 < columns - 1)
                diagonal(4, blockAt(r1 - 1, c2 + 1));
        }
    }

    // Reverse links. Only the links a block built itself are reversed, so a link to a block of
    // higher number (possible with the block style's regions) is not mirrored twice.
    const int shift = Settings.options.NormKind == 2 ? (Settings.switches.Diagonalfilter1 ? 4 : 2) : 0;
    // The counts are taken before any reversing, since the loop below appends to the same lists;
    // with live sizes, mirrored links would be mirrored back.
    std::vector<std::size_t> own(at(nb));
    for (int i = 0; i < nb; ++i)
        own[at(i)] = Smoothness.NeighbourLinks[at(i)].size();
    for (int i = 0; i < nb; ++i)
        for (std::size_t k = 0; k < own[at(i)]; ++k) {
            const NeighbourLink link = Smoothness.NeighbourLinks[at(i)][k];
            if (link.other < 0 || link.other >= nb)
                continue;
            // The reverse link keeps the same weight, depth factor included, so both blocks see
            // the pair equally strongly. Under norm kind 2 with diagonals, direction 1 comes back
            // as 5 and 4 as 8; without diagonals 1 becomes 3 and 2 becomes 4. For other norms the
            // direction is unchanged, so up and down are summed together.
            Smoothness.NeighbourLinks[at(link.other)].push_back({link.other, i, link.direction + shift, link.w, 1.0});
        }
}

void ResForwardInvers::SetBoundaries()
{
    if (Settings.switches.aprioriBoundaries)
        ApplyBoundaries();
}

// Later switches override earlier ones: N01 wins over Previous1, which wins over Median1, and with
// none set the stored reference is returned. The result is only returned; storing it is up to the
// caller.
arofdoubleM ResForwardInvers::ReferenceModel() const
{
    const int nb = static_cast<int>(Blocks.BlockCells.size());
    const auto count = at(std::max(ParamCount, 0));
    arofdoubleM m0 = Smoothness.Reference;
    if (Settings.switches.Median1) {
        m0.assign(count, 0.0);
        // Stops at the end of Params and yields 0 for an empty range, so RobustMean never receives
        // an empty array.
        const auto take = [&](int from, int to) {
            arofdoubleM part;
            for (int i = from; i < to && at(i) < Params.size(); ++i)
                part.push_back(Params[at(i)]);
            return part.empty() ? 0.0 : RobustMean(part);
        };
        const double blocks = take(0, nb);
        for (int i = 0; i < nb && at(i) < count; ++i)
            m0[at(i)] = blocks;
        if (Run.JointMode) {
            // The partner gets a mean of its own, because its values are a different set of
            // parameters from the blocks' values.
            const double partner = take(nb, 2 * nb);
            for (std::size_t i = at(nb); i < count; ++i)
                m0[i] = partner;
        }
    }
    if (Settings.switches.Previous1)
        m0 = PrevParams;
    if (Settings.switches.N01) {
        m0 = PrevParams;
        m0.resize(std::max(m0.size(), count), 0.0);
        for (int i = 0; i < nb && at(i) < m0.size(); ++i)
            m0[at(i)] = ToParam(0, 0.0);
        // Only joint kind 0 resets the partner's entries; for other kinds they keep the previous
        // parameters copied above.
        if (Run.JointMode && Run.JointKind == 0)
            for (int i = nb; i < 2 * nb && at(i) < m0.size(); ++i)
                m0[at(i)] = ToParam(1, 0.0);
    }
    return m0;
}

// ---------------------------------------------------------------------------------------------
// Value, gradient and operator. W_ij = w_ij x SmoothWeight(m_i, m_j) from the block values; the
// partner's rows use the same weights with the partner's values in the differences.

namespace {

// The rows of the term at block i (and its partner entry), before robust weighting: the L1 form
// e, and per direction d the direction's form with the sums of W and of the plain weights w.
struct SmoothRows {
    // When all b directions of a block carry weight, the entries of ed add up to e, because
    // epsilon and focusing are split evenly over the directions.
    double e = 0.0, q = 0.0;
    std::array<double, kMaxDirections + 1> ed{}, qd{}; // 0 where the direction has no weight
    std::array<double, kMaxDirections + 1> weighted{}, plain{};
};

// m: the parameters, scaled: the blocks' values on the weights' scale; p: where the partner's
// start (0: none); uncovered: a seismic block no ray crosses, whose partner rows are doubled and
// have no epsilon and focusing terms.
SmoothRows smoothRows(const ResForwardInvers &engine, const arofdoubleM &m, const arofdoubleM &scaled, int i,
                      int p, bool uncovered, int b)
{
    const arofdoubleM &m0 = engine.Smoothness.Reference;
    const double eps = engine.Run.NormEpsilon;
    const double sigma = engine.Settings.options.sharpness;
    const auto u = [&](int k) { return m[at(k)] - valueAt(m0, k); };
    // Measures how close the block is to its reference: 1 when equal, falling towards the floor as
    // they part. It then pulls the block to the reference with strength sigma, so small departures
    // are held and large ones are let go.
    const double focus = engine.Settings.InversionStyle == 4 ? engine.SmoothWeight(valueAt(m0, i), m[at(i)]) : 0.0;

    SmoothRows rows;
    DirectionSums own, theirs;
    double sumW = 0.0, cross = 0.0, crossPartner = 0.0;
    for (const NeighbourLink &link : engine.Smoothness.NeighbourLinks[at(i)]) {
        const int j = link.other;
        // The weight comes from the blocks' full values, while the differences it multiplies are
        // taken relative to the reference.
        const double W = link.w * engine.weightOfDifference(scaled[at(j)] - scaled[at(i)]);
        const int d = std::clamp(link.direction, 0, kMaxDirections);
        sumW += W;
        cross += W * u(j);
        own.w[at(d)] += W;
        own.cross[at(d)] += W * u(j);
        rows.plain[at(d)] += link.w;
        if (p > 0) {
            crossPartner += W * u(p + j);
            theirs.cross[at(d)] += W * u(p + j);
        }
    }
    rows.weighted = own.w;
    // Example: one neighbour with W = 0.5, epsilon 0.01, no focusing, u(i) = 2 and u(j) = 1 give
    // 0.51 x 2 - 0.5 = 0.52. Epsilon keeps a small pull to the reference even where all neighbours
    // agree.
    rows.e = (sumW + eps + sigma * focus) * u(i) - cross;
    if (p > 0)
        rows.q = uncovered ? (sumW * u(p + i) - crossPartner) * 2.0
                           : (sumW + eps + sigma * focus) * u(p + i) - crossPartner;
    for (int d = 1; d <= b; ++d) {
        const double w = own.w[at(d)];
        // At the edge of the mesh a block has no link in some directions. Without this skip such a
        // direction would still yield a row made of epsilon and focusing alone.
        if (w == 0.0)
            continue;
        rows.ed[at(d)] = (w + eps / b + sigma * focus / b) * u(i) - own.cross[at(d)];
        if (p > 0)
            rows.qd[at(d)] = uncovered ? (w * u(p + i) - theirs.cross[at(d)]) * 2.0
                                       : (w + eps / b + sigma * focus / b) * u(p + i) - theirs.cross[at(d)];
    }
    return rows;
}

} // namespace

// Norm kind 0 sums the absolute values of one row per block; the others sum the squares of one row
// per block and direction. Blocks go into M and the partner's entries into P. A model shorter than
// the link lists gives an empty result.
SmoothnessValue ResForwardInvers::SmoothnessNorm(const arofdoubleM &m) const
{
    const int nb = static_cast<int>(Smoothness.NeighbourLinks.size());
    if (m.size() < at(nb))
        return {};
    const int p = partnerOffset();
    const bool partner = p > 0 && m.size() >= at(p + nb);
    const int b = smoothDirections();
    arofdoubleM scaled;
    smoothScales(m, nb, 0.0, scaled);

    // The blocks' terms side by side, then added in the order of blocks and directions (a term
    // left out adds 0, which changes no sum of non-negative terms).
    const int first = Settings.options.NormKind == 0 ? 0 : 1;
    const int last = Settings.options.NormKind == 0 ? 0 : b;
    const int terms = last - first + 1;
    arofdoubleM model(at(nb) * at(terms), 0.0), partnerTerms(partner ? model.size() : 0, 0.0);
    // Each block writes only its own stretch of the arrays, and the adding is done afterwards on
    // one thread, so the rounding does not depend on how the pool splits the work.
    forItems(nb, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const SmoothRows rows = smoothRows(*this, m, scaled, i, partner ? p : 0, partner && seismicUncovered(i), b);
            double *own = model.data() + at(i) * at(terms);
            double *theirs = partner ? partnerTerms.data() + at(i) * at(terms) : nullptr;
            if (Settings.options.NormKind == 0) {
                own[0] = std::fabs(rows.e * robustWeight(0, i));
                if (partner)
                    theirs[0] = std::fabs(rows.q * robustWeight(0, p + i));
                continue;
            }
            for (int d = 1; d <= b; ++d) {
                if (rows.weighted[at(d)] == 0.0)
                    continue;
                const double e = rows.ed[at(d)] * robustWeight(d, i);
                own[d - 1] = e * e;
                if (partner) {
                    const double q = rows.qd[at(d)] * robustWeight(d, p + i);
                    theirs[d - 1] = q * q;
                }
            }
        }
    });
    SmoothnessValue result;
    for (const double t : model)
        result.M += t;
    for (const double t : partnerTerms)
        result.P += t;
    return result;
}

// Besides filling g, this refreshes lw in every link, which later operator products depend on. g
// is cleared before m is read, so the two must be separate arrays.
void ResForwardInvers::SmoothnessGradient(const arofdoubleM &m, arofdoubleM &g)
{
    g.assign(at(std::max(ParamCount, static_cast<int>(m.size()))), 0.0);
    const int nb = static_cast<int>(Smoothness.NeighbourLinks.size());
    if (m.size() < at(nb))
        return;
    const int p = partnerOffset();
    const bool partner = p > 0 && m.size() >= at(p + nb);
    const arofdoubleM &m0 = Smoothness.Reference;
    const double eps = Run.NormEpsilon;
    const auto u = [&](int k) { return m[at(k)] - valueAt(m0, k); };
    const auto scale = [&](int k) { return at(k) < Data.StepScales.size() ? Data.StepScales[at(k)] : 1.0; };

    // Linearised weights: the weight plus its slope along the neighbour's value times the pair's
    // difference, so the operator follows the weight's change with the model.
    const bool linearise = Settings.InversionStyle == 1 || Settings.InversionStyle == 4;
    arofdoubleM scaled, above, below;
    smoothScales(m, nb, 0.0, scaled);
    if (linearise) {
        smoothScales(m, nb, 1e-4, above);
        smoothScales(m, nb, -1e-4, below);
    }
    forItems(nb, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            for (NeighbourLink &link : Smoothness.NeighbourLinks[at(i)]) {
                const int j = link.other;
                if (!linearise) {
                    link.lw = 1.0;
                    continue;
                }
                const double si = scaled[at(i)];
                // The slope is a central difference: the neighbour's value is moved by 1e-4 up and
                // down, hence the division by 2e-4. Where u(i) equals u(j) the second part
                // vanishes and lw is the plain weight.
                link.lw = weightOfDifference(scaled[at(j)] - si) +
                          (weightOfDifference(above[at(j)] - si) - weightOfDifference(below[at(j)] - si)) / 2e-4 *
                              (u(i) - u(j));
            }
    });

    const int b = smoothDirections();
    if (Settings.options.NormKind == 0) {
        // Each block writes only g at i and at p + i here, so the loop can be shared among
        // threads.
        forItems(nb, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const SmoothRows rows = smoothRows(*this, m, scaled, i, partner ? p : 0, partner && seismicUncovered(i), b);
                g[at(i)] = rows.e * robustWeight(0, i) / scale(i);
                if (partner)
                    g[at(p + i)] = rows.q * robustWeight(0, p + i) / scale(p + i);
            }
        });
        return;
    }
    // This loop stays on one thread because every block also subtracts from its neighbours'
    // entries of g, which parallel ranges would overwrite for each other.
    for (int i = 0; i < nb; ++i) {
        const bool uncovered = partner && seismicUncovered(i);
        const SmoothRows rows = smoothRows(*this, m, scaled, i, partner ? p : 0, uncovered, b);
        // The transposed step: each row value goes back to the block and its neighbours with the
        // plain link weights.
        for (int d = 1; d <= b; ++d) {
            const double plain = rows.plain[at(d)];
            if (rows.weighted[at(d)] == 0.0 || plain == 0.0)
                continue;
            const double t = rows.ed[at(d)] * robustWeight(d, i);
            for (const NeighbourLink &link : Smoothness.NeighbourLinks[at(i)])
                if (link.direction == d)
                    g[at(link.other)] -= link.w * t;
            // Example with one link of weight 0.5, epsilon 0 and t = 2: the neighbour receives -1
            // and the block +1, so the step adds nothing to the total.
            g[at(i)] += (plain + eps / b) * t;
            if (!partner)
                continue;
            const double q = rows.qd[at(d)] * robustWeight(d, p + i);
            // The row value of an uncovered block is doubled already; doubling its way back as
            // well makes its share of the gradient four times that of a single row pair.
            const double doubling = uncovered ? 2.0 : 1.0;
            for (const NeighbourLink &link : Smoothness.NeighbourLinks[at(i)])
                if (link.direction == d)
                    g[at(p + link.other)] -= doubling * link.w * q;
            g[at(p + i)] += (uncovered ? plain * 2.0 : plain + eps / b) * q;
        }
    }
}

// Works on the current Params, so the links' lw values belong to that model afterwards.
void ResForwardInvers::PrepareSmoothGradient()
{
    Smoothness.SmoothGradient.assign(at(std::max(ParamCount, 0)), 0.0);
    SmoothnessGradient(Params, Smoothness.SmoothGradient);
}

// Lays out the norm kind 0 operator as a sparse table of one row per parameter. The model's rows
// use the stored lw, so SmoothnessGradient has to have run for m. When the norm or the sizes do
// not fit, rows.rows stays 0, which the caller takes as nothing to add.
void ResForwardInvers::buildSmoothnessRows(const arofdoubleM &m, int n, SmoothnessRows &rows) const
{
    rows.rows = 0;
    const int nb = static_cast<int>(Smoothness.NeighbourLinks.size());
    if (Settings.options.NormKind != 0 || m.size() < at(nb) || n < nb || n <= 0)
        return;
    const int p = partnerOffset();
    // Requiring p >= nb keeps the partner's rows apart from the blocks' rows, since the loop below
    // assigns every k < nb to the model.
    const bool partner = p >= nb && m.size() >= at(p + nb) && n >= p + nb;
    const arofdoubleM &m0 = Smoothness.Reference;
    const double eps = Run.NormEpsilon;
    const double sigma = Settings.options.sharpness;

    rows.rows = n;
    rows.kind.assign(at(n), SmoothnessRows::None);
    // Row k's entries lie in other and weight from first[k] up to, but not including, first[k +
    // 1]; hence one element more than there are rows.
    rows.first.assign(at(n) + 1, 0);
    rows.other.clear();
    rows.weight.clear();
    rows.diag.assign(at(n), 0.0);
    rows.robust.assign(at(n), 1.0);
    rows.scale.resize(at(n));
    for (int k = 0; k < n; ++k)
        rows.scale[at(k)] = at(k) < Data.StepScales.size() ? Data.StepScales[at(k)] : 1.0;
    // The focusing weights depend only on m and m0.
    const auto focus = [&](int i) { return Settings.InversionStyle == 4 ? SmoothWeight(valueAt(m0, i), m[at(i)]) : 0.0; };
    arofdoubleM scaled;
    if (partner)
        smoothScales(m, nb, 0.0, scaled);

    // Rows must be visited in ascending order, because first[k + 1] records how many entries have
    // been appended so far. A parameter that is neither a block nor a partner entry gets an empty
    // row of kind None.
    for (int k = 0; k < n; ++k) {
        if (k < nb) {
            double sum = 0.0;
            for (const NeighbourLink &link : Smoothness.NeighbourLinks[at(k)]) {
                const double wl = link.w * link.lw;
                sum += wl;
                rows.other.push_back(link.other);
                rows.weight.push_back(wl);
            }
            rows.kind[at(k)] = SmoothnessRows::Model;
            rows.diag[at(k)] = sum + eps + sigma * focus(k);
            rows.robust[at(k)] = robustWeight(0, k);
        } else if (partner && k >= p && k < p + nb) {
            // The partner's rows weigh its differences by the model's values.
            const int i = k - p;
            double sum = 0.0;
            for (const NeighbourLink &link : Smoothness.NeighbourLinks[at(i)]) {
                // The partner's weights depend on the blocks and not on the partner's own values,
                // so they are recomputed without the linearised slope.
                const double W = link.w * weightOfDifference(scaled[at(link.other)] - scaled[at(i)]);
                sum += W;
                rows.other.push_back(p + link.other);
                rows.weight.push_back(W);
            }
            const bool uncovered = seismicUncovered(i);
            rows.kind[at(k)] = uncovered ? SmoothnessRows::PartnerUncovered : SmoothnessRows::Partner;
            // An uncovered block keeps only the links' sum on the diagonal, matching its row in
            // smoothRows, which has no epsilon or focusing.
            rows.diag[at(k)] = uncovered ? sum : sum + eps + sigma * focus(i);
            rows.robust[at(k)] = robustWeight(0, k);
        }
        rows.first[at(k) + 1] = static_cast<int>(rows.other.size());
    }
}

// Adds factor times the operator's product with v to r, so the caller must set r beforehand. Norm
// kind 0 is a single pass over sparse rows; the other norms apply each direction's row and then
// its transpose with the plain weights.
void ResForwardInvers::SmoothnessMatVec(const arofdoubleM &m, const TFVector &v, TFVector &r, double factor)
{
    const int n = std::min(v.count(), r.count());
    if (Settings.options.NormKind == 0) {
        SmoothnessRows rows;
        buildSmoothnessRows(m, n, rows);
        if (rows.rows == 0)
            return;
        // The operator's kernel reads its vectors interleaved, this one in the first lane.
        constexpr int lanes = jacobian_kernel::kSmoothLanes;
        // Element i of v goes to position i x lanes; the other lanes stay zero, and their output
        // pointers are null with factor 0.
        std::vector<float> x(at(n) * lanes, 0.0f);
        for (int i = 0; i < n; ++i)
            x[at(i) * lanes] = v.GetValue(i);
        float *y[lanes] = {r.data()};
        double factors[lanes] = {factor};
        jacobian_kernel::chosenKernels().smooth(rows.data(), x.data(), y, factors, 0, n);
        return;
    }
    const int nb = static_cast<int>(Smoothness.NeighbourLinks.size());
    if (m.size() < at(nb) || n < nb)
        return;
    const int p = partnerOffset();
    const bool partner = p > 0 && m.size() >= at(p + nb) && n >= p + nb;
    const arofdoubleM &m0 = Smoothness.Reference;
    const double eps = Run.NormEpsilon;
    const double sigma = Settings.options.sharpness;

    // The work arrays are members, so their memory is reused between products. Two products on the
    // same object at the same time would therefore spoil each other.
    arofdoubleM &u = m_smoothU;
    u.assign(at(n), 0.0);
    for (int k = 0; k < n; ++k)
        u[at(k)] = (at(k) < Data.StepScales.size() ? Data.StepScales[at(k)] : 1.0) * v.GetValue(k);

    // The focusing weights depend only on m and m0: once per product.
    arofdoubleM &focus = m_smoothF;
    focus.assign(at(nb), 0.0);
    if (Settings.InversionStyle == 4)
        for (int i = 0; i < nb; ++i)
            focus[at(i)] = SmoothWeight(valueAt(m0, i), m[at(i)]);

    arofdoubleM &t = m_smoothT;
    t.assign(at(n), 0.0);
    const int b = smoothDirections();
    for (int i = 0; i < nb; ++i) {
        // lin uses the linearised weights for the model's row, weighted the recomputed ones for
        // the partner's row, and plain the bare link weights for the transposed step.
        DirectionSums lin, weighted;
        std::array<double, kMaxDirections + 1> plain{};
        for (const NeighbourLink &link : Smoothness.NeighbourLinks[at(i)]) {
            const int d = std::clamp(link.direction, 0, kMaxDirections);
            const double wl = link.w * link.lw;
            lin.w[at(d)] += wl;
            lin.cross[at(d)] += wl * u[at(link.other)];
            plain[at(d)] += link.w;
            if (partner) {
                const double W = link.w * SmoothWeight(m[at(i)], m[at(link.other)]);
                weighted.w[at(d)] += W;
                weighted.cross[at(d)] += W * u[at(p + link.other)];
            }
        }
        const bool uncovered = partner && seismicUncovered(i);
        for (int d = 1; d <= b; ++d) {
            const double wl = lin.w[at(d)];
            const double s = ((wl != 0.0 ? (wl + eps / b + sigma * focus[at(i)] / b) * u[at(i)] : 0.0) -
                              lin.cross[at(d)]) *
                             robustWeight(d, i);
            if (plain[at(d)] != 0.0) {
                // The way back collects in t and not in r, so u stays fixed for all blocks and the
                // sums are kept in double precision until the end.
                for (const NeighbourLink &link : Smoothness.NeighbourLinks[at(i)])
                    if (link.direction == d)
                        t[at(link.other)] -= link.w * s;
                t[at(i)] += (plain[at(d)] + eps / b) * s;
            }
            if (!partner)
                continue;
            const double W = weighted.w[at(d)];
            double q = 0.0;
            if (uncovered)
                q = (W * u[at(p + i)] - weighted.cross[at(d)]) * 2.0;
            else
                q = (W != 0.0 ? (W + eps / b + sigma * focus[at(i)] / b) * u[at(p + i)] : 0.0) -
                    weighted.cross[at(d)];
            q *= robustWeight(d, p + i);
            if (plain[at(d)] != 0.0) {
                const double doubling = uncovered ? 2.0 : 1.0;
                for (const NeighbourLink &link : Smoothness.NeighbourLinks[at(i)])
                    if (link.direction == d)
                        t[at(p + link.other)] -= doubling * link.w * q;
                t[at(p + i)] += (uncovered ? plain[at(d)] * 2.0 : plain[at(d)] + eps / b) * q;
            }
        }
    }
    for (int k = 0; k < n; ++k)
        if (t[at(k)] != 0.0)
            r.SetValue(k, static_cast<float>(r.GetValue(k) + factor * t[at(k)]));
}

// Rates each row by how far it is from smooth and gives rough rows less weight. The differences
// are taken from m itself, without subtracting the reference.
void ResForwardInvers::CalcRobustWeights(const arofdoubleM &m)
{
    const int count = std::max(ParamCount, static_cast<int>(m.size()));
    auto &rw = Smoothness.RobustWeights;
    // The small negative value marks an entry as unset; a real entry is an absolute value and so
    // never negative.
    rw.assign(kMaxDirections + 1, arofdoubleM(at(count), -1e-9));
    const int nb = static_cast<int>(Smoothness.NeighbourLinks.size());
    if (m.size() < at(nb))
        return;
    const int p = partnerOffset();
    const bool partner = p > 0 && m.size() >= at(p + nb);

    for (int i = 0; i < nb; ++i) {
        DirectionSums own, theirs;
        for (const NeighbourLink &link : Smoothness.NeighbourLinks[at(i)]) {
            const int j = link.other;
            const double W = link.w * SmoothWeight(m[at(i)], m[at(j)]);
            // Under norm kind 0 all links are summed in slot 0, the one robustWeight is asked for
            // in that norm.
            const int d = Settings.options.NormKind == 0 ? 0 : std::clamp(link.direction, 0, kMaxDirections);
            own.w[at(d)] += W;
            own.cross[at(d)] += W * m[at(j)];
            if (partner)
                theirs.cross[at(d)] += W * m[at(p + j)];
        }
        const bool uncovered = partner && seismicUncovered(i);
        const int first = Settings.options.NormKind == 0 ? 0 : 1;
        const int last = Settings.options.NormKind == 0 ? 0 : smoothDirections();
        for (int d = first; d <= last; ++d) {
            rw[at(d)][at(i)] = std::fabs(own.w[at(d)] * m[at(i)] - own.cross[at(d)]);
            // An uncovered block's partner entry stays unset, so normalise turns it into 0 unless
            // the whole range is reset to 1.
            if (partner && !uncovered)
                rw[at(d)][at(p + i)] = std::fabs(own.w[at(d)] * m[at(p + i)] - theirs.cross[at(d)]);
        }
    }

    // Each array's blocks, and its partner entries apart: 1 / (|u| + T), then square roots
    // scaled to mean 1; unset (negative) entries end at 0.
    const double threshold = Settings.FocusThreshold();
    const auto normalise = [&](arofdoubleM &a, int from, int to) {
        to = std::min(to, static_cast<int>(a.size()));
        if (from >= to)
            return;
        double sum = 0.0;
        for (int k = from; k < to; ++k)
            if (a[at(k)] >= 0.0)
                sum += a[at(k)];
        // With no roughness in the range, or no entry set at all as in unused directions, every
        // entry becomes 1; equal entries then normalise to a weight of exactly or very nearly 1.
        if (sum == 0.0)
            for (int k = from; k < to; ++k)
                a[at(k)] = 1.0;
        double roots = 0.0;
        int n = 0;
        for (int k = from; k < to; ++k)
            if (a[at(k)] >= 0.0) {
                // Example with T = 1 and roughness 0 and 3: the roots are 1 and 0.5, their sum
                // 1.5, and scaling by 2 / 1.5 gives 1.33 and 0.67, with mean 1. In a squared row
                // the root becomes 1 / (|u| + T) again, so large differences count roughly
                // linearly and not quadratically.
                a[at(k)] = std::sqrt(1.0 / (std::fabs(a[at(k)]) + threshold));
                roots += a[at(k)];
                ++n;
            }
        for (int k = from; k < to; ++k)
            a[at(k)] = a[at(k)] >= 0.0 && roots > 0.0 ? a[at(k)] * n / roots : 0.0;
    };
    // Blocks and partner entries are scaled apart, so a rougher partner does not shift the mean
    // weight of the blocks.
    for (arofdoubleM &a : rw) {
        normalise(a, 0, nb);
        if (partner)
            normalise(a, p, p + nb);
    }
}

} // namespace kestrane
