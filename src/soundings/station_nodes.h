#pragma once
// What the sounding stations of the layered mode share: the 1D model of a station taken from the
// layered section at its position, and the section's nodes that bracket the station with their
// interpolation weights (the inversion carries station derivatives back onto the nodes by them).

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/interpolation.h"
#include "survey/layers.h"
#include "survey/soundings.h"

namespace kestrane::stationnodes {

// The parameter kind of a layer that holds its resistivities (ohm·m).
inline constexpr int kResistivity = 3;

inline const arofdoubleM &resistivities(const layer &l) { return l.params[kResistivity]; }

// The layer's parameter-node positions: evenly between a and b.
inline double nodePosition(double a, double b, int l, int n) { return n > 1 ? a + (b - a) * l / (n - 1) : a; }

// The bracketing pair (j, j + 1) of x among the ascending positions pos(0 … n−1) with weights;
// clamped to the ends, and (1, 0) for coincident nodes or a single one.
template <typename Pos> void bracket(int n, Pos pos, double x, int &j1, int &j2, double &w1, double &w2)
{
    if (n <= 1) {
        j1 = j2 = 0;
        w1 = 1.0;
        w2 = 0.0;
        return;
    }
    int j = n - 2;
    if (x <= pos(0))
        j = 0;
    else
        for (int k = 0; k + 1 < n; ++k)
            if (pos(k) <= x && x <= pos(k + 1)) {
                j = k;
                break;
            }
    j1 = j;
    j2 = j + 1;
    const double span = std::fabs(pos(j) - pos(j + 1));
    if (span == 0.0) {
        w1 = 1.0;
        w2 = 0.0;
        return;
    }
    const double xc = std::clamp(x, std::min(pos(j), pos(j + 1)), std::max(pos(j), pos(j + 1)));
    w1 = std::fabs(pos(j + 1) - xc) / span;
    w2 = std::fabs(pos(j) - xc) / span;
}

// The x range of the layered model: the second layer's first and last boundary node.
inline bool modelRange(const alayers &layers, double &a, double &b)
{
    if (layers.size() < 2 || layers[1].boundary.empty())
        return false;
    a = layers[1].boundary.front().re;
    b = layers[1].boundary.back().re;
    return true;
}

// The 1D model at x: per layer the resistivity interpolated linearly in its logarithm between
// the layer's nodes (constant beyond the end nodes), per layer but the last the distance from
// its top (the relief for the first) to the next layer's top. Boundaries that cross give a
// negative thickness, taken as 0; the return value says whether that happened.
inline bool layerModelAt(const alayers &layers, const arofcomplexM &relief, double x, arofdoubleM &rho,
                         arofdoubleM &thick)
{
    const std::size_t nl = layers.size();
    double a = 0.0, b = 0.0;
    modelRange(layers, a, b);
    rho.assign(nl, 0.0);
    thick.assign(nl > 0 ? nl - 1 : 0, 0.0);
    for (std::size_t i = 0; i < nl; ++i) {
        const arofdoubleM &r = resistivities(layers[i]);
        arofcomplexM logs(r.size());
        for (std::size_t l = 0; l < r.size(); ++l)
            logs[l] = {nodePosition(a, b, static_cast<int>(l), static_cast<int>(r.size())), std::log(r[l])};
        rho[i] = r.empty() ? 0.0 : std::exp(InterpPoints(logs, x));
    }
    bool crossed = false;
    for (std::size_t i = 0; i + 1 < nl; ++i) {
        const double top = i == 0 ? InterpPoints(relief, x) : InterpPoints(layers[i].boundary, x);
        const double bottom = InterpPoints(layers[i + 1].boundary, x);
        double h = bottom - top;
        if (h < 0.0) {
            crossed = true;
            h = 0.0;
        }
        thick[i] = h;
    }
    return crossed;
}

// The boundary nodes of the second layer that bracket x, and per layer the bracketing
// resistivity nodes, with their weights; (0, 0) with weights (1, 0) where there is no pair.
inline void layerBracketsAt(const alayers &layers, double x, int &node1, int &node2, double &wnode1,
                            double &wnode2, std::vector<IntPoint> &layernodes, arofcomplexM &layerweights)
{
    const std::size_t nl = layers.size();
    double a = 0.0, b = 0.0;
    if (modelRange(layers, a, b)) {
        const arofcomplexM &bd = layers[1].boundary;
        bracket(static_cast<int>(bd.size()), [&](int j) { return bd[static_cast<std::size_t>(j)].re; }, x, node1,
                node2, wnode1, wnode2);
    } else {
        node1 = node2 = 0;
        wnode1 = 1.0;
        wnode2 = 0.0;
    }
    layernodes.assign(nl, IntPoint{});
    layerweights.assign(nl, complexM{1.0, 0.0});
    for (std::size_t i = 0; i < nl; ++i) {
        const int n = static_cast<int>(resistivities(layers[i]).size());
        bracket(n, [&](int l) { return nodePosition(a, b, l, n); }, x, layernodes[i].x, layernodes[i].y,
                layerweights[i].re, layerweights[i].im);
    }
}

// Every station's model at its position; whether boundaries crossed somewhere.
template <typename Stations>
bool stationModels(const alayers &layers, const arofcomplexM &relief, Stations &stations)
{
    bool crossed = false;
    for (auto &s : stations)
        crossed = layerModelAt(layers, relief, s.position, s.model.rho, s.model.thick) || crossed;
    return crossed;
}

// Every station's brackets and weights.
template <typename Stations> void stationBrackets(const alayers &layers, Stations &stations)
{
    for (auto &s : stations) {
        StationModel &m = s.model;
        layerBracketsAt(layers, s.position, m.node1, m.node2, m.wnode1, m.wnode2, m.layernodes, m.layerweights);
    }
}

// The first-index tables of the VES and MT stations: per layer its first resistivity node in a
// numbering of all layers' nodes; per internal boundary (the tops of layers 1 …) its first node
// in a numbering of those boundaries' nodes.
inline void nodeOffsets(const alayers &layers, arofintM &param, arofintM &boundary)
{
    const std::size_t nl = layers.size();
    param.assign(nl, 0);
    boundary.assign(nl > 0 ? nl - 1 : 0, 0);
    int total = 0;
    for (std::size_t i = 0; i < nl; ++i) {
        param[i] = total;
        total += static_cast<int>(resistivities(layers[i]).size());
    }
    int nodes = 0;
    for (std::size_t i = 1; i < nl; ++i) {
        boundary[i - 1] = nodes;
        nodes += static_cast<int>(layers[i].boundary.size());
    }
}

} // namespace kestrane::stationnodes
