#pragma once
// The mesh model as a SEG-Y file for seismic software: one trace per vertical column of the
// model (the first X node, every cell centre, the last X node), sampled downwards from depth 0
// at a chosen step, each sample holding the value of the cell it falls in (0 above the relief
// and below the mesh). The file is little-endian throughout, samples are IEEE singles (format 5).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "numerics/expected.h"

namespace kestrane {

class MeshModel;

// What the export reads of the model section: the mesh with its relief, the value grid
// ([column][row]) and the section's vertical display offset (the depth of a node is its chart
// depth minus this offset).
struct SegyModelInput {
    const MeshModel *mesh = nullptr;
    const std::vector<std::vector<double>> *grid = nullptr;
    double displayOffset = 0.0;
};

// Trace positions: x0, the cell centres, x(N-1).
std::vector<double> SegyTracePositions(const std::vector<double> &xnodes);

// The whole file. A step that is not a positive number, a model without cells, or more than
// 32767 samples or traces (16-bit fields) are refused with a message.
Expected<std::vector<std::uint8_t>> SegyModelBytes(const SegyModelInput &in, double step);

// Writes the file (replaced whole).
Expected<void> WriteSegy(const std::filesystem::path &file, const SegyModelInput &in, double step);

} // namespace kestrane
