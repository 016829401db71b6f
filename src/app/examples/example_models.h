#pragma once
// The known models behind the example files of examples/: the bodies under the two example
// lines (the ones scripts/make_example_data.py computes the data of two_lines.gm from) and the
// layered earth under line 1 whose soundings the example sounding files hold. The example maker
// and the tests over examples/ share them, so the examples stay consistent with what the program
// computes.

#include <array>

#include "survey/layers.h"
#include "survey/mesh_model.h"

namespace kestrane::examples {

// A horizontal cylinder across both lines: its axis position on line 1 and on line 2 (m), the
// axis elevation (m), the radius (m), the density contrast (g/cm3) and the susceptibility
// (1e-4 CGS).
struct Body {
    std::array<double, 2> position;
    double elevation;
    double radius;
    double density;
    double susceptibility;
};

inline constexpr std::array<Body, 3> kBodies = {{
    {{300.0, 320.0}, 100.0, 25.0, 0.10, 150.0},
    {{800.0, 860.0}, -60.0, 110.0, 0.35, 40.0},
    {{1450.0, 1400.0}, -200.0, 160.0, -0.25, 0.0},
}};

// The layered earth under line 1: layer tops at these depths below the surface (m), and per
// layer the resistivity (ohm m), the P-wave velocity and the density (g/cm3). The velocity is in
// km/s: metres per millisecond, so that the first arrivals come out in milliseconds, the unit of
// the seismic files.
inline constexpr std::array<double, 2> kLayerTops = {40.0, 140.0};
inline constexpr std::array<double, 3> kResistivity = {30.0, 300.0, 3000.0};
inline constexpr std::array<double, 3> kVelocity = {0.6, 1.8, 4.2};
inline constexpr std::array<double, 3> kDensity = {2.0, 2.4, 2.67};

// The layered earth on a line's mesh: each layer's top follows the surface at its depth, each
// parameter one value across the line.
inline alayers LayeredEarth(const MeshModel &mesh)
{
    constexpr int kBoundaryNodes = 41;
    alayers layers(kResistivity.size());
    for (std::size_t k = 0; k < layers.size(); ++k) {
        layer &l = layers[k];
        l.nodecount = 1;
        const double values[kLayerParamKinds] = {kDensity[k], 0.0, kVelocity[k], kResistivity[k], 0.0, 0.0};
        for (std::size_t kind = 0; kind < std::size_t(kLayerParamKinds); ++kind) {
            l.params[kind] = {values[kind]};
            l.paramfixed[kind] = {false};
            l.paramlimits[kind] = {values[kind] / 10.0, values[kind] * 10.0 + 1.0};
        }
        const double below = k == 0 ? 0.0 : kLayerTops[k - 1];
        for (int n = 0; n < kBoundaryNodes; ++n) {
            const double x = mesh.xmin + (mesh.xmax - mesh.xmin) * n / (kBoundaryNodes - 1);
            l.boundary.push_back({x, mesh.ReliefDepthAt(x) + below});
            l.boundaryfixed.push_back(false);
        }
        l.nominalthickness = k + 1 < layers.size() ? kLayerTops[k] - below : 0.0;
        l.thicknesslimits = {1.0, 1000.0};
    }
    return layers;
}

// The example files, in examples/.
inline constexpr const char *kDataFile = "two_lines.gm";
inline constexpr const char *kArealFile = "areal_grid.gm";
inline constexpr const char *kProjectFile = "two_lines_models.gmp";
inline constexpr const char *kVesFile = "line1.ves";
inline constexpr const char *kMtFile = "line1.mt";
inline constexpr const char *kSrtFile = "line1.st";
inline constexpr const char *kTdfFile = "line1_central_loop.tdf";
inline constexpr const char *kUsfFile = "line1_central_loop.usf";
inline constexpr const char *kBoreholeFile = "line1_boreholes.crt";
inline constexpr const char *kBackgroundFile = "plan_background.sec";
inline constexpr const char *kBackgroundPicture = "plan_background.png";

} // namespace kestrane::examples
