#pragma once
// The cell kernel of the mesh matrix, written once over a small vector type V (edge_term.h) and
// included by each instruction-set translation unit (which defines V first). Everything here has
// internal linkage and uses no library templates: code compiled for a wide instruction set must
// not be shared with the rest of the program through the linker.
//
// Each edge is shared by two cells, so per station the node terms are computed once per node,
// the edge terms once per edge, and a cell adds its four edges: top(r) + right(r) - top(r + 1) -
// left(r), the bottom and left edges run backwards.
//
// Vectors run over stations (lanes), so every lane goes through the same instructions whatever
// the split of cells between workers: the pooled and single-thread matrices agree bit for bit.

#include "edge_term.h"
#include "sensitivity_kernel.h"

namespace kestrane::forward_kernel {
namespace {

template <class V, bool Magnetic>
void cellsImpl(const Plan &p, const Block &b, int begin, int end, double *scratch)
{
    using R = typename V::Reg;
    constexpr int W = V::W;
    const int rows = p.rows;
    const int nodes = rows + 1;
    // Whole output vectors: a row's padding up to the pitch belongs to the row, and the lanes
    // past the block's data have weight 0.
    const auto [E, NV, PV, outVectors, lx, lz, lwx, lwz] = blockLanes(p.lanes, b, W);

    double *s = alignTo64(scratch);
    const auto take = [&s](int n) {
        double *p = s;
        s += n;
        return p;
    };
    double *thPrev = take(nodes * E);
    double *lnPrev = take(nodes * E);
    double *thCur = take(nodes * E);
    double *lnCur = take(nodes * E);
    double *top1 = take(nodes * E);
    double *top2 = take(nodes * E);
    double *side1Prev = take(rows * E);
    double *side2Prev = take(rows * E);
    double *side1Cur = take(rows * E);
    double *side2Cur = take(rows * E);

    const R G = V::set1(p.gravityConstant);
    const R minus2A = V::set1(-2.0 * p.fieldA);
    const R minusA = V::set1(-p.fieldA);

    const int c0 = begin / rows;
    const int c1 = (end - 1) / rows;
    for (int i = c0; i <= c1 + 1; ++i) {
        const R X = V::set1(p.x[i]);
        const double *di = p.depth + static_cast<long>(i) * nodes;

        for (int r = 0; r < nodes; ++r)
            nodeTerms<V>(p.x[i], di[r], lx, lz, NV, thCur + r * E, lnCur + r * E);

        // Edges from node (i, r) down to (i, r + 1): the vertical case of the edge term, nz = 0,
        // nx = 1 and p = X - xs, so gravity reduces to G (X - xs) L and magnetics (J = A) to
        // -2 A d and -A L. A zero-length edge still gives zero: d = L = 0.
        for (int r = 0; r < rows; ++r) {
            const double *th0 = thCur + r * E;
            const double *ln0 = lnCur + r * E;
            double *o1 = side1Cur + r * E;
            double *o2 = side2Cur + r * E;
            for (int v = 0; v < NV; ++v) {
                const R L = logDifference<V>(V::load(ln0 + v * W), V::load(ln0 + E + v * W));
                if constexpr (Magnetic) {
                    const R d = angleDifference<V>(V::load(th0 + v * W), V::load(th0 + E + v * W));
                    V::store(o1 + v * W, V::mul(minus2A, d));
                    V::store(o2 + v * W, V::mul(minusA, L));
                } else {
                    const R dx = V::sub(X, V::load(lx + v * W));
                    V::store(o1 + v * W, V::mul(V::mul(G, dx), L));
                }
            }
        }

        if (i > c0) {
            const int c = i - 1;

            // Edges from node (c, r) to (c + 1, r).
            for (int r = 0; r < nodes; ++r) {
                const double *thL = thPrev + r * E;
                const double *lnL = lnPrev + r * E;
                const double *thR = thCur + r * E;
                const double *lnR = lnCur + r * E;
                double *o1 = top1 + r * E;
                double *o2 = top2 + r * E;
                if constexpr (Magnetic) {
                    const MagneticEdge<V> e(p.topMagnetic[static_cast<long>(c) * nodes + r]);
                    for (int v = 0; v < NV; ++v) {
                        const R d = angleDifference<V>(V::load(thL + v * W), V::load(thR + v * W));
                        const R L = logDifference<V>(V::load(lnL + v * W), V::load(lnR + v * W));
                        V::store(o1 + v * W, e.cxPart(d, L));
                        V::store(o2 + v * W, e.szPart(d, L));
                    }
                } else {
                    const GravityEdge<V> e(p.topGravity[static_cast<long>(c) * nodes + r]);
                    for (int v = 0; v < NV; ++v) {
                        const R d = angleDifference<V>(V::load(thL + v * W), V::load(thR + v * W));
                        const R L = logDifference<V>(V::load(lnL + v * W), V::load(lnR + v * W));
                        V::store(o1 + v * W,
                                 e.term(d, L, V::load(lx + v * W), V::load(lz + v * W)));
                    }
                }
            }

            // Cells of column c within [begin, end).
            const int r0 = c == c0 ? begin - c * rows : 0;
            const int r1 = c == c1 ? end - c * rows : rows;
            for (int r = r0; r < r1; ++r) {
                double *out = p.matrix + (static_cast<long>(c) * rows + r) * p.pitch + b.firstDatum;
                const int o = r * E;
                for (int v = 0; v < outVectors; ++v) {
                    R value = V::zero();
                    for (int plane = 0; plane < (b.twoPlanes ? 2 : 1); ++plane) {
                        const int at = o + (v + plane * PV) * W;
                        const R t1 = V::sub(V::sub(V::add(V::load(top1 + at), V::load(side1Cur + at)),
                                                   V::load(top1 + at + E)),
                                            V::load(side1Prev + at));
                        const int lane = (v + plane * PV) * W;
                        R part;
                        if constexpr (Magnetic) {
                            const R t2 = V::sub(V::sub(V::add(V::load(top2 + at), V::load(side2Cur + at)),
                                                       V::load(top2 + at + E)),
                                                V::load(side2Prev + at));
                            part = V::fmadd(V::load(lwz + lane), t2, V::mul(V::load(lwx + lane), t1));
                        } else {
                            part = V::mul(V::load(lwx + lane), t1);
                        }
                        value = plane == 0 ? part : V::add(value, part);
                    }
                    if (p.streamStores)
                        V::stream(out + v * W, value);
                    else
                        V::store(out + v * W, value);
                }
            }
        }

        double *t = thPrev;
        thPrev = thCur;
        thCur = t;
        t = lnPrev;
        lnPrev = lnCur;
        lnCur = t;
        t = side1Prev;
        side1Prev = side1Cur;
        side1Cur = t;
        t = side2Prev;
        side2Prev = side2Cur;
        side2Cur = t;
    }
    if (p.streamStores)
        V::fence(); // streamed stores are visible before the caller reports the tile done
}

template <class V> void cellsFor(const Plan &p, const Block &b, int begin, int end, double *scratch)
{
    if (p.magnetic)
        cellsImpl<V, true>(p, b, begin, end, scratch);
    else
        cellsImpl<V, false>(p, b, begin, end, scratch);
}

} // namespace
} // namespace kestrane::forward_kernel
