#include "soundings/sounding_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace kestrane {

namespace {

// Gauss-Legendre rules on [0, 1] as stored: seven decimals, the order-5 end nodes as they are.
constexpr std::array<std::array<double, 7>, 7> kGaussNodes = {{
    {0.5},
    {0.2113249, 0.7886751},
    {0.1127017, 0.5, 0.8872983},
    {0.0694318, 0.3300095, 0.6699905, 0.9305682},
    {0.04691, 0.2307653, 0.5, 0.7692347, 0.95309},
    {0.0337653, 0.1693953, 0.3806904, 0.6193096, 0.8306047, 0.9662347},
    {0.0254461, 0.1292344, 0.2970774, 0.5, 0.7029226, 0.8707656, 0.9745539},
}};
constexpr std::array<std::array<double, 7>, 7> kGaussWeights = {{
    {1.0},
    {0.5, 0.5},
    {0.2777778, 0.4444444, 0.2777778},
    {0.1739274, 0.3260726, 0.3260726, 0.1739274},
    {0.1184634, 0.2393143, 0.2844445, 0.2393143, 0.1184634},
    {0.0856622, 0.1803808, 0.233957, 0.233957, 0.1803808, 0.0856622},
    {0.0647425, 0.1398527, 0.190915, 0.2089796, 0.190915, 0.1398527, 0.0647425},
}};

bool inRule(int order, int i) { return order >= 1 && order <= 7 && i >= 0 && i < order; }

complexM sub(complexM a, complexM b) { return {a.re - b.re, a.im - b.im}; }
complexM add(complexM a, complexM b) { return {a.re + b.re, a.im + b.im}; }
complexM scaled(complexM a, double f) { return {a.re * f, a.im * f}; }
double length(complexM a) { return std::hypot(a.re, a.im); }

bool isWireOrLoop(int txtype) { return txtype == kTxGroundedLine || txtype == kTxLoop; }
bool isElectricSource(int txtype)
{
    return txtype == kTxElectricDipole || txtype == kTxGroundedLine || txtype == kTxLoop;
}
bool isKnownTx(int txtype) { return txtype >= kTxVerticalDipole && txtype <= kTxHorizontalDipole; }

// The transmitter and receiver points one receiver is prepared with: its own source in place of
// the sounding's transmitter, and for a reciprocal grounded line the two exchanged.
void effectivePoints(const multireceiver &tx, const ABCDMNOPrecords &rx, arofcomplexM &t, arofcomplexM &r)
{
    t = rx.ownsource.empty() ? tx.txpoints : rx.ownsource;
    r = rx.rxpoints;
    if (tx.txtype == kTxGroundedLine && tx.txcode == kTxCodeExchanged)
        std::swap(t, r);
}

// A segment frame: origin, rotation (cos, sin) of its axis, and whether it is rotated at all.
struct Frame {
    complexM origin;
    double c = 1.0;
    double s = 0.0;
    complexM local(complexM p) const
    {
        const complexM d = sub(p, origin);
        return {d.re * c + d.im * s, d.im * c - d.re * s};
    }
    complexM rotate(complexM d) const { return {d.re * c + d.im * s, d.im * c - d.re * s}; }
};

// Flags gathered per entry of the sounding's distindex.
struct Flags {
    arofboolM ex, ey, hx, hy, hz, tm, te;
    void grow(std::size_t n)
    {
        for (arofboolM *f : {&ex, &ey, &hx, &hy, &hz, &tm, &te})
            if (f->size() < n)
                f->resize(n, false);
    }
};

// Sets the receiver's field flags of one distance: electric receivers by the along/across parts
// of their direction, horizontal magnetic ones likewise, loops and coils the vertical field.
void setFieldFlags(Flags &f, std::size_t k, int rxtype, complexM dir)
{
    switch (rxtype) {
    case kRxElectric:
    case kRxLine:
        if (dir.re != 0.0)
            f.ex[k] = true;
        if (dir.im != 0.0)
            f.ey[k] = true;
        break;
    case kRxLoop:
    case kRxCoil:
        f.hz[k] = true;
        break;
    case kRxHorizontal:
        if (dir.re != 0.0)
            f.hx[k] = true;
        if (dir.im != 0.0)
            f.hy[k] = true;
        break;
    default:
        break;
    }
}

// Receiver integration points in one segment frame, with their count in each direction.
void integrationPoints(int rxtype, int rxgauss, const arofcomplexM &local, arofcomplexM &pts,
                       int &rows, int &cols)
{
    pts.clear();
    rows = cols = 0;
    if (rxtype == kRxLoop) {
        // A loop needs its four corners; fewer points give no area to integrate over.
        if (local.size() < 4)
            return;
        const complexM c0 = local[0], c1 = local[1], c2 = local[2], c3 = local[3];
        for (int j = 0; j < rxgauss; ++j) {
            const double s = GaussNode(rxgauss, j);
            const complexM p = add(c0, scaled(sub(c3, c0), s));
            const complexM q = add(c1, scaled(sub(c2, c1), s));
            for (int k = 0; k < rxgauss; ++k)
                pts.push_back(add(p, scaled(sub(q, p), GaussNode(rxgauss, k))));
        }
        rows = cols = rxgauss;
    } else if (local.size() >= 2) {
        for (int k = 0; k < rxgauss; ++k)
            pts.push_back(add(local[0], scaled(sub(local[1], local[0]), GaussNode(rxgauss, k))));
        rows = rxgauss;
        cols = 1;
    } else if (local.size() == 1) {
        pts.push_back(local[0]);
        rows = cols = 1;
    }
}

void prepareReceiver(const multireceiver &tx, int index, SoundingWork &work, EMFilterCache &cache,
                     Flags &flags)
{
    const ABCDMNOPrecords &rx = tx.receivers[static_cast<std::size_t>(index)];
    ReceiverWork &w = work.receivers[static_cast<std::size_t>(index)];
    static_cast<ReceiverGeometry &>(w) = ReceiverGeometry{};

    arofcomplexM tp, rp;
    effectivePoints(tx, rx, tp, rp);
    const int txtype = tx.txtype;
    const int rxtype = rx.rxtype;

    if (rxtype == kRxLoop && rp.size() >= 4)
        w.rxnorm = TriangleArea(rp[0], rp[1], rp[2]) + TriangleArea(rp[2], rp[3], rp[0]);
    else if (rxtype == kRxLine && rp.size() >= 2)
        w.rxnorm = length(sub(rp[1], rp[0]));
    if (rxtype < kRxCoil && isElectricSource(txtype))
        work.tmneeded = true;

    w.txgauss = isWireOrLoop(txtype) ? kTxGaussPoints : 1;
    w.rxgauss = (rxtype == kRxElectric || rxtype == kRxCoil || rxtype == kRxHorizontal) ? 1 : kRxGaussPoints;
    if (!isKnownTx(txtype))
        return;

    // The receiver's own direction, for the electric and horizontal magnetic kinds.
    const bool directed = rxtype == kRxElectric || rxtype == kRxLine || rxtype == kRxHorizontal;
    const double rxlen = rp.size() >= 2 ? length(sub(rp[1], rp[0])) : 0.0;
    // Electric and horizontal-magnetic receivers facing electric sources also take the offsets
    // from the segment ends.
    const bool ends = isElectricSource(txtype) && directed;
    const double dz = tx.txheight - tx.rxheight;

    for (std::size_t j = 0; j + 1 < tp.size(); ++j) {
        const complexM a = tp[j], b = tp[j + 1];
        Frame f;
        complexM e1, e2;
        double seglen = 1.0;
        if (isWireOrLoop(txtype)) {
            seglen = length(sub(b, a));
            // A vertex listed twice makes a segment of no length: it carries no current.
            if (seglen == 0.0)
                continue;
            f.origin = scaled(add(a, b), 0.5);
            e1 = sub(a, f.origin);
            e2 = sub(b, f.origin);
        } else if (txtype == kTxVerticalDipole) {
            f.origin = a;
            e1 = {0.0, 0.0};
            e2 = sub(b, a);
        } else {
            // A dipole of unit moment along the second point taken as a vector.
            const double len = length(b);
            if (len == 0.0)
                continue;
            f.origin = a;
            const complexM u = scaled(b, 1.0 / len);
            e1 = scaled(u, -0.5);
            e2 = scaled(u, 0.5);
        }
        if (txtype != kTxVerticalDipole) {
            const complexM axis = sub(e2, e1);
            const double len = length(axis);
            f.c = axis.re / len;
            f.s = axis.im / len;
        }
        const std::array<complexM, 2> segends = {f.rotate(e1), f.rotate(e2)};

        // Receiver points in the segment frame: all of them for lines, loops and coils, the two
        // that give the direction for the electric and horizontal magnetic kinds.
        arofcomplexM local;
        const std::size_t nlocal =
            (rxtype == kRxElectric || rxtype == kRxHorizontal) ? std::min<std::size_t>(rp.size(), 2) : rp.size();
        for (std::size_t k = 0; k < nlocal; ++k)
            local.push_back(f.local(rp[k]));
        complexM dir{0.0, 0.0};
        if (directed && local.size() >= 2 && rxlen > 0.0)
            dir = scaled(sub(local[1], local[0]), 1.0 / rxlen);

        arofcomplexM pts;
        integrationPoints(rxtype, w.rxgauss, local, pts, w.rxrows, w.rxcols);

        // A wire or loop side near the receiver is cut into pieces of five points each.
        int pieces = 1;
        if (isWireOrLoop(txtype)) {
            const double lo = std::min(segends[0].re, segends[1].re);
            const double hi = std::max(segends[0].re, segends[1].re);
            double nearest = std::numeric_limits<double>::infinity();
            for (const complexM &pt : pts) {
                const double beyond = std::max({0.0, lo - pt.re, pt.re - hi});
                nearest = std::min(nearest, std::hypot(std::hypot(beyond, pt.im), dz));
            }
            if (!pts.empty())
                pieces = TxSegmentPieces(txtype, seglen, nearest);
        }
        const std::size_t npoints = static_cast<std::size_t>(w.txgauss * pieces);

        const std::size_t seg = w.seglen.size();
        w.seglen.push_back(seglen);
        w.segpieces.push_back(pieces);
        w.segdir.push_back(dir);
        w.segends.push_back(segends);
        w.rxlocal.push_back(pts);
        w.segoffsets.emplace_back(npoints, arofcomplexM(pts.size()));
        w.segdist.emplace_back(npoints, arofintM(pts.size()));
        w.segslot.emplace_back(npoints, arofintM(pts.size()));
        w.txweights.emplace_back(npoints);

        for (std::size_t l = 0; l < npoints; ++l) {
            const int piece = static_cast<int>(l) / w.txgauss;
            const int k = static_cast<int>(l) % w.txgauss;
            // One piece gives the stored rule's points and weights exactly.
            const double node = (piece + GaussNode(w.txgauss, k)) / pieces;
            w.txweights[seg][l] = GaussWeight(w.txgauss, k) * (seglen / pieces);
            const complexM g = add(segends[0], scaled(sub(segends[1], segends[0]), node));
            for (std::size_t p = 0; p < pts.size(); ++p) {
                const complexM off = sub(pts[p], g);
                const int gi = cache.distances.add(length(off));
                const int slot = AddIndex(work.distindex, gi);
                flags.grow(work.distindex.size());
                flags.te[static_cast<std::size_t>(slot)] = true;
                setFieldFlags(flags, static_cast<std::size_t>(slot), rxtype, dir);
                w.segoffsets[seg][l][p] = off;
                w.segdist[seg][l][p] = gi;
                w.segslot[seg][l][p] = slot;
            }
        }

        for (int e = 0; e < 2; ++e) {
            w.endoffsets[e].emplace_back();
            w.enddist[e].emplace_back();
            w.endslot[e].emplace_back();
            if (!ends)
                continue;
            for (const complexM &pt : pts) {
                const complexM off = sub(pt, segends[static_cast<std::size_t>(e)]);
                const int gi = cache.distances.add(length(off));
                const int slot = AddIndex(work.distindex, gi);
                flags.grow(work.distindex.size());
                flags.tm[static_cast<std::size_t>(slot)] = true;
                setFieldFlags(flags, static_cast<std::size_t>(slot), rxtype, dir);
                w.endoffsets[e][seg].push_back(off);
                w.enddist[e][seg].push_back(gi);
                w.endslot[e][seg].push_back(slot);
            }
        }
    }

    w.rxweights.clear();
    for (int j = 0; j < w.rxrows; ++j)
        for (int k = 0; k < w.rxcols; ++k)
            w.rxweights.push_back(GaussWeight(w.rxrows, j) * GaussWeight(w.rxcols, k));
}

} // namespace

double GaussNode(int order, int i)
{
    return inRule(order, i) ? kGaussNodes[static_cast<std::size_t>(order - 1)][static_cast<std::size_t>(i)] : 0.0;
}

double GaussWeight(int order, int i)
{
    return inRule(order, i) ? kGaussWeights[static_cast<std::size_t>(order - 1)][static_cast<std::size_t>(i)] : 0.0;
}

int TxSegmentPieces(int txtype, double seglen, double distance)
{
    if (!(seglen > kTxPieceToDistance * distance))
        return 1; // far enough, or a length that is not a number
    // A loop side at half its length, up to rounding of the receiver's place.
    if (txtype == kTxLoop && distance >= kLoopSideKeptFrom * seglen * (1.0 - 1e-9))
        return 1;
    const double pieces = std::ceil(seglen / (kTxPieceToDistance * distance));
    return pieces < kMaxTxPieces ? static_cast<int>(pieces) : kMaxTxPieces;
}

namespace {

bool sameDistance(double d, double x)
{
    return 100.0 * std::fabs(d - x) / std::max({std::fabs(x), d, 1e-20}) < 1e-11;
}

} // namespace

int AddDistance(arofdoubleM &list, double x)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (sameDistance(list[i], x))
            return static_cast<int>(i);
    list.push_back(x);
    return static_cast<int>(list.size() - 1);
}

int AddIndex(arofintM &list, int x)
{
    const auto it = std::find(list.begin(), list.end(), x);
    if (it != list.end())
        return static_cast<int>(it - list.begin());
    list.push_back(x);
    return static_cast<int>(list.size() - 1);
}

int DistanceList::add(double r)
{
    // Every entry that can match lies within 2e-13·max(|r|, 1e-20) of r; of those the first
    // listed wins, as in a scan of the list.
    // A distance that is not a number (or infinite) matches nothing, as in the scan, and stays
    // out of the ordered index, whose order it would break.
    if (!std::isfinite(r)) {
        m_values.push_back(r);
        return static_cast<int>(m_values.size() - 1);
    }
    const double band = 2e-13 * std::max(std::fabs(r), 1e-20);
    int found = -1;
    for (auto it = m_order.lower_bound(r - band); it != m_order.end() && it->first <= r + band; ++it)
        if (sameDistance(it->first, r) && (found < 0 || it->second < found))
            found = it->second;
    if (found >= 0)
        return found;
    const int index = static_cast<int>(m_values.size());
    m_values.push_back(r);
    m_order.emplace(r, index);
    return index;
}

void SoundingNormalisation(multireceiver &tx)
{
    const arofcomplexM &t = tx.txpoints;
    double txnorm = 1.0;
    if (tx.txtype == kTxLoop && t.size() >= 3) {
        txnorm = 0.0;
        for (std::size_t a = 1; a + 1 < t.size(); ++a)
            txnorm += TriangleArea(t[0], t[a], t[a + 1]);
    } else if (tx.txtype == kTxGroundedLine && t.size() >= 2) {
        txnorm = length(sub(t[1], t[0]));
    }
    for (ABCDMNOPrecords &rx : tx.receivers) {
        rx.txnorm = txnorm;
        const arofcomplexM &r = rx.rxpoints;
        rx.rxnorm = 1.0;
        if (rx.rxtype == kRxLoop && r.size() >= 4)
            rx.rxnorm = TriangleArea(r[0], r[1], r[2]) + TriangleArea(r[2], r[3], r[0]);
        else if (rx.rxtype == kRxLine && r.size() >= 2)
            rx.rxnorm = length(sub(r[1], r[0]));
    }
}

void PrepareGeometry(const multireceiver &tx, SoundingWork &work, EMFilterCache &cache, bool timedomain)
{
    const int nrx = static_cast<int>(tx.receivers.size());
    work.receivers.resize(tx.receivers.size());
    work.distindex.clear();
    work.tmneeded = false;
    const int known = cache.distances.size();

    Flags flags;
    for (int i = 0; i < nrx; ++i)
        prepareReceiver(tx, i, work, cache, flags);
    flags.grow(work.distindex.size());
    work.needex = flags.ex;
    work.needey = flags.ey;
    work.needhx = flags.hx;
    work.needhy = flags.hy;
    work.needhz = flags.hz;
    work.needtm = flags.tm;
    work.needte = flags.te;

    // Filters for the distances this sounding met first.
    if (cache.distances.size() > known) {
        const arofdoubleM &all = cache.distances.values();
        const arofdoubleM fresh(all.begin() + known, all.end());
        ararofdoubleM w0, w1;
        DesignHankelFilter(cache.design, timedomain, 0, kHankelAbscissae, kHankelBasis, kHankelLower,
                           kHankelUpper, fresh, cache.lambdas, w0);
        DesignHankelFilter(cache.design, timedomain, 1, kHankelAbscissae, kHankelBasis, kHankelLower,
                           kHankelUpper, fresh, cache.lambdas, w1);
        cache.j0weights.insert(cache.j0weights.end(), w0.begin(), w0.end());
        cache.j1weights.insert(cache.j1weights.end(), w1.begin(), w1.end());
    } else if (cache.lambdas.empty()) {
        const aroffloatM x = LogSpacedPoints(kHankelAbscissae, kHankelLower, kHankelUpper);
        cache.lambdas.assign(x.begin(), x.end());
    }

    for (int i = 0; i < nrx; ++i)
        PrepareLoopFilter(tx, i, work, cache);
    work.allloopfilter = std::all_of(work.receivers.begin(), work.receivers.end(),
                                     [](const ReceiverWork &r) { return r.useloopfilter; });
    work.anyloopfilter = std::any_of(work.receivers.begin(), work.receivers.end(),
                                     [](const ReceiverWork &r) { return r.useloopfilter; });
}

void PrepareLoopFilter(const multireceiver &tx, int index, SoundingWork &work, EMFilterCache &cache)
{
    const ABCDMNOPrecords &rx = tx.receivers[static_cast<std::size_t>(index)];
    ReceiverWork &w = work.receivers[static_cast<std::size_t>(index)];
    w.useloopfilter = isWireOrLoop(tx.txtype) && (rx.rxtype == kRxLoop || rx.rxtype == kRxCoil);
    if (!w.useloopfilter) {
        w.loopfilter = -1;
        return;
    }

    loopoptfilt key;
    key.txtype = tx.txtype;
    key.rxtype = rx.rxtype;
    effectivePoints(tx, rx, key.txpoints, key.rxpoints);
    key.dz = tx.txheight - tx.rxheight;
    for (std::size_t i = 0; i < cache.loopfilters.size(); ++i) {
        const loopoptfilt &f = cache.loopfilters[i];
        if (f.dz == key.dz && f.txtype == key.txtype && f.rxtype == key.rxtype &&
            f.txpoints == key.txpoints && f.rxpoints == key.rxpoints) {
            w.loopfilter = static_cast<int>(i);
            return;
        }
    }

    // W(λ) = rxnorm/2π · Σ weights · seglen · (y′/r) · w1(r, λ) over segments, transmitter Gauss
    // points and receiver points; the static part is the same sum of Biot–Savart terms.
    const std::size_t nl = cache.lambdas.size();
    key.weights.assign(nl, 0.0);
    const double d2 = key.dz * key.dz;
    double stat = 0.0;
    for (std::size_t seg = 0; seg < w.seglen.size(); ++seg)
        for (std::size_t m = 0; m < w.segoffsets[seg].size(); ++m) {
            const double gm = w.txweights[seg][m];
            const arofcomplexM &offs = w.segoffsets[seg][m];
            for (std::size_t p = 0; p < offs.size(); ++p) {
                const double r = length(offs[p]);
                // A point on the wire itself has no defined field; it adds nothing.
                if (r == 0.0)
                    continue;
                const double y = offs[p].im;
                const double g = w.rxweights[p] * gm;
                const arofdoubleM &w1 =
                    cache.j1weights[static_cast<std::size_t>(w.segdist[seg][m][p])];
                const double f = g * y / r;
                for (std::size_t i = 0; i < nl && i < w1.size(); ++i)
                    key.weights[i] += f * w1[i];
                stat += g * y / std::pow(d2 + r * r, 1.5) / 2.0;
            }
        }
    const double norm = w.rxnorm / (2.0 * std::numbers::pi);
    for (double &v : key.weights)
        v *= norm;
    key.staticpart = norm * stat;
    cache.loopfilters.push_back(std::move(key));
    w.loopfilter = static_cast<int>(cache.loopfilters.size() - 1);
}

} // namespace kestrane
