#pragma once
// The edge term of the 2D field, written once over a small vector type V and shared by the mesh
// cell kernel and the polygon kernel. Included only by the instruction-set translation units
// (through the kernel headers), which define V; everything here has internal linkage.
//
// The line integral along an edge from node 1 to node 2 seen from a station is, with p the
// station's signed distance from the edge line, th = -2 (signed angle the edge subtends) and
// L = 2 ln(r2 / r1):
//   gravity    -G p (nz th - nx L)
//   magnetics  J ((nx th + nz L) cx + (nz th - nx L) sz),  J = nx Mx + nz Mz
// Both depend on the station only through p, the angle difference d of the two node angles
// atan2(z, x) (folded into (-pi, pi]) and the difference L of the node log squared distances.
// So the node terms are computed once per node and station and every edge at the node reuses
// them; reversing an edge flips the sign of its term, and a zero-length edge gives exactly zero.
//
// V provides Reg, W (lanes), set1, zero, load, store, stream, fence, add, sub, mul, fmadd(a, b,
// c) = a b + c, fnmadd(a, b, c) = c - a b, max, wrap (fold into (-pi, pi]), log and atan2(y, x).
//
// A station on a node has r = 0 there, and ln r² would be -inf: every edge at that node would
// give 0 · inf = NaN although the gravity term p L vanishes in the limit (p ≤ r, r ln r → 0).
// The squared distance is therefore taken as at least kNodeDistance²: the gravity terms of the
// edges through the station become (rounding error) · finite = 0, the limit; the magnetic
// terms, whose per-cell field at its own corner has no finite limit, stay finite, and their
// singular parts cancel between neighbouring cells of one value, as the field itself does.

#include <cstdint>

#include "sensitivity_kernel.h"

namespace kestrane::forward_kernel {
namespace {

// Scratch space starts on a cache line.
inline double *alignTo64(double *p)
{
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<double *>((a + 63) & ~std::uintptr_t(63));
}

// One block's lanes as a kernel walks them: E lanes in NV vectors (PV to a plane), of which the
// first outVectors hold the block's data, and its lane arrays.
struct BlockLanes {
    int E, NV, PV, outVectors;
    const double *lx, *lz, *lwx, *lwz;
};
inline BlockLanes blockLanes(const LaneData &l, const Block &b, int W)
{
    const int E = b.planeLanes * (b.twoPlanes ? 2 : 1);
    return {E,
            E / W,
            b.planeLanes / W,
            (b.dataCount + W - 1) / W,
            l.x + b.laneOffset,
            l.z + b.laneOffset,
            l.wx + b.laneOffset,
            l.wz + b.laneOffset};
}

// 1 µm: far below any mesh or station spacing, far above the smallest double.
inline constexpr double kNodeDistanceSquared = 1e-12;

// Angle and log squared distance of the node (x, z) seen from `vectors` vectors of lanes.
template<class V>
inline void nodeTerms(double x, double z, const double *laneX, const double *laneZ, int vectors,
                      double *th, double *ln)
{
    constexpr int W = V::W;
    const typename V::Reg X = V::set1(x);
    const typename V::Reg D = V::set1(z);
    const typename V::Reg floor = V::set1(kNodeDistanceSquared);
    for (int v = 0; v < vectors; ++v) {
        const typename V::Reg dx = V::sub(X, V::load(laneX + v * W));
        const typename V::Reg dz = V::sub(D, V::load(laneZ + v * W));
        V::store(th + v * W, V::atan2(dz, dx));
        V::store(ln + v * W, V::log(V::max(V::fmadd(dx, dx, V::mul(dz, dz)), floor)));
    }
}

// d: the signed angle from node 1 to node 2.
template<class V> inline typename V::Reg angleDifference(typename V::Reg th1, typename V::Reg th2)
{
    return V::wrap(V::sub(th2, th1));
}

// L: the log-distance difference from node 1 to node 2.
template<class V> inline typename V::Reg logDifference(typename V::Reg ln1, typename V::Reg ln2)
{
    return V::sub(ln2, ln1);
}

// An edge's gravity coefficients broadcast over the lanes.
template<class V> struct GravityEdge {
    typename V::Reg q, nx, nz, a, b;
    explicit GravityEdge(const EdgeGravity &e)
        : q(V::set1(e.q)), nx(V::set1(e.nx)), nz(V::set1(e.nz)), a(V::set1(e.a)), b(V::set1(e.b))
    { }
    // p (b L + a d) with p = q - nx xs - nz zs.
    typename V::Reg term(typename V::Reg d, typename V::Reg L, typename V::Reg xs,
                         typename V::Reg zs) const
    {
        const typename V::Reg p = V::fnmadd(nx, xs, V::fnmadd(nz, zs, q));
        return V::mul(p, V::fmadd(b, L, V::mul(a, d)));
    }
};

// An edge's magnetic coefficients broadcast over the lanes.
template<class V> struct MagneticEdge {
    typename V::Reg u1, u2, v1, v2;
    explicit MagneticEdge(const EdgeMagnetic &e)
        : u1(V::set1(e.u1)), u2(V::set1(e.u2)), v1(V::set1(e.v1)), v2(V::set1(e.v2))
    { }
    typename V::Reg cxPart(typename V::Reg d, typename V::Reg L) const
    {
        return V::fmadd(u2, L, V::mul(u1, d));
    }
    typename V::Reg szPart(typename V::Reg d, typename V::Reg L) const
    {
        return V::fmadd(v2, L, V::mul(v1, d));
    }
};

} // namespace
} // namespace kestrane::forward_kernel
