#pragma once
// The layered model of a line: a stack of layers, each with a top boundary given by nodes across
// the line and, per parameter kind, a row of parameter nodes with fixed flags and limits.

#include <array>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

// Parameter kinds of a layer: 0 density, 1 magnetic susceptibility, 2 velocity, 3 resistivity;
// 4 and 5 are carried along.
inline constexpr int kLayerParamKinds = 6;

struct layer {
    // Parameter nodes across the line; 1 means one constant value placed at the middle of the
    // mesh X range, otherwise the nodes are spread evenly from the first to the last X node.
    int nodecount = 0;
    std::array<arofdoubleM, kLayerParamKinds> params{};     // node values per kind
    std::array<arofboolM, kLayerParamKinds> paramfixed{};   // fixed flag of each node per kind
    std::array<complexM, kLayerParamKinds> paramlimits{};   // (minimum, maximum) per kind
    arofcomplexM boundary;                                  // top boundary nodes (x, depth)
    arofboolM boundaryfixed;                                // one flag per boundary node
    // The thickness the start model gave the layer (m); the layered-model dialog's value.
    double nominalthickness = 0.0;
    complexM thicknesslimits;                               // thickness or depth (minimum, maximum)

    friend bool operator==(const layer &, const layer &) = default;
};

// Layer 0 is the top layer, whose top follows the relief.
using alayers = std::vector<layer>;

// Deep copy: the records hold their arrays by value, so an assignment copies every array.
inline void CopyLayers(const alayers &source, alayers &destination) { destination = source; }

} // namespace kestrane
