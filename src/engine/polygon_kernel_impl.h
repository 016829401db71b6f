#pragma once
// The polygon kernel, written once over a small vector type V (edge_term.h) and included by each
// instruction-set translation unit (which defines V first); internal linkage only, as for the
// cell kernel.
//
// Per block of stations the node terms of every vertex are computed once; then each group of
// edges (one polygon, or all of them) sums its edge terms lane by lane in registers and writes
// its row. Every lane goes through the same instructions whatever the split of blocks between
// workers, so pooled and single-thread results agree bit for bit.

#include "edge_term.h"
#include "sensitivity_kernel.h"

namespace kestrane::forward_kernel {
namespace {

template<class V, bool Magnetic>
void polygonImpl(const PolygonPlan &p, const Block &b, double *scratch)
{
    using R = typename V::Reg;
    constexpr int W = V::W;
    const int planes = b.twoPlanes ? 2 : 1;
    const auto [E, NV, PV, outVectors, lx, lz, lwx, lwz] = blockLanes(p.lanes, b, W);

    double *th = alignTo64(scratch);
    double *ln = th + static_cast<long>(p.vertexCount) * E;
    double *out = ln + static_cast<long>(p.vertexCount) * E;

    for (int k = 0; k < p.vertexCount; ++k)
        nodeTerms<V>(p.vx[k], p.vz[k], lx, lz, NV, th + static_cast<long>(k) * E,
                     ln + static_cast<long>(k) * E);

    for (int g = 0; g < p.groups; ++g) {
        const int e0 = p.groupStart[g];
        const int e1 = p.groupStart[g + 1];
        for (int v = 0; v < outVectors; ++v) {
            R value = V::zero();
            for (int plane = 0; plane < planes; ++plane) {
                const int lane = (v + plane * PV) * W;
                const R xs = V::load(lx + lane);
                const R zs = V::load(lz + lane);
                R acc1 = V::zero();
                R acc2 = V::zero();
                for (int e = e0; e < e1; ++e) {
                    const long from = static_cast<long>(p.edgeFrom[e]) * E + lane;
                    const long to = static_cast<long>(p.edgeTo[e]) * E + lane;
                    const R d = angleDifference<V>(V::load(th + from), V::load(th + to));
                    const R L = logDifference<V>(V::load(ln + from), V::load(ln + to));
                    if constexpr (Magnetic) {
                        const MagneticEdge<V> c(p.magneticEdges[e]);
                        acc1 = V::add(acc1, c.cxPart(d, L));
                        acc2 = V::add(acc2, c.szPart(d, L));
                    } else {
                        const GravityEdge<V> c(p.gravityEdges[e]);
                        acc1 = V::add(acc1, c.term(d, L, xs, zs));
                    }
                }
                R part;
                if constexpr (Magnetic)
                    part = V::fmadd(V::load(lwz + lane), acc2, V::mul(V::load(lwx + lane), acc1));
                else
                    part = V::mul(V::load(lwx + lane), acc1);
                value = plane == 0 ? part : V::add(value, part);
            }
            V::store(out + v * W, value);
        }
        double *row = p.rows[g] + b.firstDatum;
        for (int s = 0; s < b.dataCount; ++s)
            row[s] = out[s];
    }
}

template<class V> void polygonsFor(const PolygonPlan &p, const Block &b, double *scratch)
{
    if (p.magnetic)
        polygonImpl<V, true>(p, b, scratch);
    else
        polygonImpl<V, false>(p, b, scratch);
}

} // namespace
} // namespace kestrane::forward_kernel
