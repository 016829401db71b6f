#pragma once
// The layers file ".lay": a line's layered model as text, written and read. The reader does not
// rebuild the model: it keeps the model's layers and node counts and resamples the file's
// boundaries and parameter rows onto them, so a file can be loaded onto a model with other node
// positions and a shifted origin along the line.
//
// Layout (CR LF line ends): the header "DarvLayers data ver 1.0", the program name, "units: m",
// "NumLay: N", "MinMaxX: …", then per layer "boundK", the boundary's X and depth rows ("MinMax: "
// thickness limits from the second layer on), and the parameter rows "rho ", "grav ", "mag ",
// "vel ", each followed by its "MinMax: " limits.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "survey/layers.h"

namespace kestrane {

// What the writer takes besides the layers: the mesh chart's nodes and relief, and what the line
// has loaded (which parameter rows are written).
struct LayersFileContext {
    std::string programName;   // the executable's file name without its folder
    arofdoubleM xnodes;        // the mesh's X nodes: the surface boundary's positions
    arofdoubleM relief;        // per X node: depth of the surface below the highest point
    double zbottom = 0.0;      // the chart's bottom depth
    double topoShift = 0.0;    // display offset of the chart's depth axis
    arofcomplexM geocoords;    // the line's geographic coordinates
    bool resistivity = false;  // TEM soundings are loaded for the line
    bool density = false;      // the line has gravity data
    bool susceptibility = false; // the line has magnetic data
    bool velocity = false;     // seismic refraction data are loaded
};

// The bytes of a layers file.
std::string LayersFileText(const alayers &layers, const LayersFileContext &context);
Expected<void> SaveLayersFile(const std::filesystem::path &file, const alayers &layers,
                              const LayersFileContext &context);
// The chosen name with the extension ".lay" in place of any other.
std::filesystem::path LayersFileName(std::filesystem::path chosen);

// True when the first line, lower-cased, contains "darvlay"; any other file is ignored.
bool IsLayersFileText(std::string_view text);

struct LayersFileReading {
    int fileLayerCount = 0; // "NumLay:" of the file
    // The model's counts the layered-model dialog takes over: node count of the first layer (P)
    // and of the second (Q), and the second layer's boundary node count (K).
    int firstNodeCount = 0;
    int nodeCount = 0;
    int boundaryNodeCount = 0;
    int layersRead = 0;          // layers of the model that took the file's values
    std::optional<Error> stopped; // the file ended early or was damaged: why, where
};

// Reads a layers file's text onto the model, the shift added to every X of the file. A model of
// fewer than two layers is refused (nothing changes). A file that ends early or is damaged stops
// the reading: the layers read before it keep the file's values, the others their own, and
// `stopped` says where.
Expected<LayersFileReading> ReadLayersText(std::string_view text, double shift, alayers &model);

// A layers file read for display beside the model (the imported-section windows): the layers as
// the file gives them, in metres. The parameter kinds here are the reader's own, numbered by the
// keyword of their row: 0 "rho", 1 "eta", 2 "mag", 3 "grav", 4 "vel" or "vp", 5 "vs"; they index
// `names` and the layers' `params` of this reading only.
struct ImportedLayers {
    alayers layers;
    double topoShift = 0.0;
    double bottom = 0.0;
    std::array<std::string, kLayerParamKinds> names; // empty for a kind the file lacks
};
// Nothing for a text without the layers tag or with fewer than three numbers on its fifth line
// (a fifth line of three numbers has no topo shift: it is 0). Lengths of a file whose third line
// holds "km" are multiplied by 1000.
std::optional<ImportedLayers> ReadImportLayers(std::string_view text);

// The file's bytes; fails only when the file cannot be read.
Expected<std::string> ReadLayersFileBytes(const std::filesystem::path &file);

} // namespace kestrane
