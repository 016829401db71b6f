// The layered benchmarks' section: a 1,900 m line of 38 × 20 cells under a gently rolling relief,
// and a 4-layer start model of 5 parameter nodes with the given number of boundary nodes.
#pragma once

#include <cmath>

#include "soundings/layered_model.h"

namespace kestrane::bench {

inline void MakeLayeredBenchModel(MeshModel &mesh, LayeredModel &model, int geometryNodes)
{
    arofdoubleM x, z;
    for (int i = 0; i <= 38; ++i)
        x.push_back(50.0 * i);
    for (int j = 0; j <= 20; ++j)
        z.push_back(25.0 * j);
    arofcomplexM relief;
    for (int i = 0; i <= 38; ++i)
        relief.push_back({50.0 * i, 300.0 + 20.0 * std::sin(i / 4.0)});
    mesh.SetMesh(x, z, relief, 0.0);
    model.mesh = &mesh;
    model.layerCount = 4;
    model.geometryNodes = geometryNodes;
    model.firstLayerNodes = 5;
    model.otherLayerNodes = 5;
    model.startThickness = 40.0;
    model.BuildStartModel();
}

} // namespace kestrane::bench
