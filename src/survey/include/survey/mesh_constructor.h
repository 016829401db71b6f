#pragma once
// The node maker of the mesh constructor: a line's fifteen mesh settings turned into the X and Z
// nodes of its cell mesh, and the defaults a line gets at its first use. The dialog owns one,
// shows the settings and previews the nodes; the line switch uses it without a window.

#include <cstdint>
#include <functional>
#include <string>

#include "numerics/arrays.h"

namespace kestrane {

// Slots of meshsettings. Flags are stored as 0.0 or 1.0, counts as whole numbers.
inline constexpr int kMeshSettingsCount = 15;
enum MeshSettingSlot : int {
    kMsXInPoints = 0,  // X nodes at the station positions
    kMsXMin = 1,       // left edge of the model (m)
    kMsXMax = 2,       // right edge of the model (m)
    kMsXCount = 3,     // number of X nodes
    kMsXRegular = 4,   // regularise the X nodes
    kMsZInPoints = 5,  // Z nodes at the sensor depths
    kMsZMin = 6,       // Z minimum (with kMsZInPoints)
    kMsZMax = 7,       // Z maximum (with kMsZInPoints)
    kMsFirstLayer = 8, // first-layer height (without kMsZInPoints)
    kMsFactor = 9,     // ratio of a layer's thickness to the one above it
    kMsZCount = 10,    // number of Z nodes
    kMsZRegular = 11,  // regularise the Z nodes
};

// Nodes a hair apart count as one.
inline constexpr double kNodeTolerance = 0.00001;

// The most nodes a mesh axis may have: the node-count field's own maximum, far beyond any real
// survey. A build that would give more (a wild sensor height, two sensors a millimetre apart
// made regular, a count from a damaged file) gives no nodes at all.
inline constexpr double kMaxMeshNodes = 5000;

// What one cell of a mesh costs while its line is active: the model's grid and limits and those
// of the partner grid, the first undo snapshot, the line record's two grids and two limit
// grids, and the two masks (bits). The sensitivity matrix has a budget check of its own.
inline constexpr double kMeshCellBytes =
    2 * (sizeof(double) + sizeof(complexM)) + (sizeof(double) + sizeof(complexM))
    + 2 * (sizeof(double) + sizeof(complexM)) + 1;

// The bytes a mesh of these node counts takes by kMeshCellBytes.
double MeshArrayBytes(double xNodes, double zNodes);

// Why a mesh of these node counts cannot be held, empty when it can: an axis over
// kMaxMeshNodes, or arrays beyond `budget` (0: ModelMemoryBudget()). The one rule for meshes
// built by the constructor and meshes read from a file.
std::string MeshSizeCause(double xNodes, double zNodes, std::uint64_t budget = 0);

// The thickness factor q for which n layers, the first h thick and each the one above times q,
// reach the total depth T; capped at 2. While no factor of at least 1 exists h is divided by
// 1.5, so h may come back smaller. Without a positive h and T (or with fewer than two layers)
// there is nothing to solve: the factor is then 1 and h stays.
double SolveFactor(double &h, int n, double T);

// A sorted node list made regular: each gap is split into round(gap / m) equal parts, m the
// robust mean of the gaps; gaps that round to 0 vanish, so the last node may move. A list that
// would have more than kMaxMeshNodes nodes comes back empty.
arofdoubleM RegularizeNodes(const arofdoubleM &nodes);
// The number of nodes RegularizeNodes would make, counted without making them.
double RegularizedNodeCount(const arofdoubleM &nodes);

class MeshConstructor
{
public:
    arofdoubleM meshsettings; // the line's mesh settings (empty: none yet)
    arofdoubleM positions;    // sorted distinct station positions, padded at both ends
    arofdoubleM depths;       // sorted distinct sensor depths below the surface, 0 first
    arofdoubleM xnodes;
    arofdoubleM znodes;

    // Fills meshsettings with defaults when it is empty. lineSettings(k) gives the mesh settings
    // of line k; lines activeLine down to 0 are searched for the first that has settings, whose
    // first-layer height, factor and Z node count are taken over.
    void DefaultSettings(int activeLine = -1,
                         const std::function<const arofdoubleM &(int line)> &lineSettings = {});
    // The X "In points" choice is offered only when no sensor lies below the surface.
    bool XInPointsAllowed() const { return depths.size() == 1; }

    // Build the node lists; a list over kMaxMeshNodes is left empty.
    void BuildXNodes();
    void BuildZNodes();

    // The node counts the present settings give, before the limit; and, when either exceeds
    // kMaxMeshNodes or the mesh would not fit MeshSizeCause's memory, why (empty when it fits).
    double XNodeCount() const;
    double ZNodeCount() const;
    std::string NodeLimitCause() const;

private:
    double slot(int k) const;
    bool flag(int k) const;
};

} // namespace kestrane
