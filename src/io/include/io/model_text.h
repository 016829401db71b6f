#pragma once
// The model exchange texts of the mesh model: MOD2D (the mesh of one line with a grid per
// parameter), MOD1D (soundings sampled along the line), cell selections (".sel"), 1D logs and the
// Geosoft column table. Writers give the file's bytes (numbers in the 23-character exponent form,
// CR LF line ends); readers take the bytes and never change a model they refuse: a malformed file
// stops with a message naming its line.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "survey/boreholes.h"
#include "survey/list_routines.h"
#include "survey/mesh_model.h"

namespace kestrane {

// ---------------------------------------------------------------------------------------------
// Shared routines.

// Resamples a column of cells (values[i] fills depth tops[i] down to tops[i + 1], the last cell
// without end) onto the target cells between consecutive `nodes`: each target cell gets the
// thickness-weighted mean of the parts of the column it holds; the parts below the last target
// cell go to the deepest cell that received a part. A target cell that holds no part (above the
// column's first depth, or of no thickness) takes the value of the column's cell at its top
// (the first cell above the column). Depths within 1e-5 count as equal, and a node that equals a
// top takes the top's depth exactly (in `nodes` too).
arofdoubleM ResampleCellColumn(const arofdoubleM &values, const arofdoubleM &tops,
                               arofdoubleM &nodes);

// The chosen name with `extension` (".mod2d", ".mod1d", ".sel", ".txt", ".dat") in place of any.
std::filesystem::path WithExtension(std::filesystem::path chosen, std::string_view extension);

// The file's bytes, refusing folders and files far beyond any model text.
Expected<std::string> ReadModelTextBytes(const std::filesystem::path &file);

// ---------------------------------------------------------------------------------------------
// MOD2D.

struct Mod2dWriteInput {
    arofcomplexM geocoords; // written when it holds at least two pairs
    double topocoef = 1.0;
    arofdoubleM xnodes, znodes;
    arofdoubleM relief; // per X node
    double topoShift = 0.0; // display offset of the depth axis
    bool hasgrav = false, hasmag = false;
    // Per method (0 gravity, 1 magnetics): cell grid [column][row], cell limits, colour range.
    std::array<ararofdoubleM, 2> grids {};
    std::array<ararofcomplexM, 2> limits {};
    std::array<complexM, 2> ranges {};
};

std::string Mod2dText(const Mod2dWriteInput &in);

// What a MOD2D file holds; the fields without a default in the file keep what the caller put in.
struct Mod2dReading {
    std::string units = "m";
    int paramCount = 1;
    arofstrM names;
    arofboolM islog;
    arofcomplexM ranges;
    arofcomplexM geocoords;
    double topocoef = 0.0;
    arofcomplexM cutting;
    double topoShift = 0.0;
    arofdoubleM xnodes, znodes, relief;
    std::vector<ararofdoubleM> grids; // per parameter [column][row]; empty when not in the file
};

// Reads the text into `r` (which keeps its values when the text is refused). A parameter number
// outside the count, a keyword line without its numbers, grid lines fewer or shorter than the
// mesh, or a count beyond what the file could hold stop the reading with the line's number.
Expected<void> loadmodeltextformat(std::string_view text, Mod2dReading &r);

// Lengths of a file in "km" multiplied by 1000; other units are metres.
void ConvertModelUnits(Mod2dReading &r);

// The file's grid of parameter `index` built onto the mesh's columns and cells (file columns
// resampled in depth, then interpolated between column centres, the end columns repeated).
// Empty when the file has no usable grid for the parameter.
ararofdoubleM ModelGridOnMesh(const Mod2dReading &r, int index, const arofdoubleM &meshX,
                              const arofdoubleM &meshZ);

// The gravity parameter (the last whose name holds "grav") and the magnetic one ("mag"); -1 for
// none.
int LastParameterNamed(const Mod2dReading &r, std::string_view part);

// Into the mesh: the gravity and magnetic grids of the file go to the current grid and the
// second-method grid by the active method. False (the mesh unchanged) without a gravity grid.
bool Load12dModel(const Mod2dReading &r, MeshModel &mesh, int method);

// For the focused filter: parameter `chosen` (the logarithm when its name holds "ro" or "rho")
// on the mesh, over a copy of the current grid. Nothing when the parameter has no grid.
std::optional<ararofdoubleM> FocusGridFromModel(const Mod2dReading &r, int chosen,
                                                const MeshModel &mesh);

// Checks the file's mesh before it replaces a model's: ascending X and Z nodes (at least two of
// each), a relief per X node and full grids.
Expected<void> CheckModelMesh(const Mod2dReading &r);

// ---------------------------------------------------------------------------------------------
// MOD1D.

inline constexpr int kMaxSoundings = 1000;

// "Number of 1D models": a whole number 1 … kMaxSoundings, else nothing.
std::optional<int> SoundingCount(std::string_view answer);

struct Mod1dWriteInput {
    std::string programName;
    arofdoubleM xnodes, znodes, relief;
    bool hasgrav = false, hasmag = false;
    ararofdoubleM grav, mag; // [column][row]; an empty grid gives zeros
    // The plan point of a position along the line; (kMissing, kMissing) or unset: none.
    std::function<complexM(double)> planPoint;
};

std::string Mod1dText(const Mod1dWriteInput &in, int count);

// One sounding of a MOD1D file as read.
struct Mod1dSounding {
    double position = kMissing;
    arofdoubleM thick;
    std::vector<std::pair<std::string, arofdoubleM>> params; // key ("grav", "ro" …), values
    std::optional<std::array<double, 3>> xyz; // numbers of the "_xyz" line
    bool xyzHasZ = false;
    const arofdoubleM *param(std::string_view key) const;
};

struct Mod1dFile {
    double unit = 1.0; // 1000 after a "units … km" line before "sounding_number"
    bool hasSoundings = false; // a "sounding_number" line exists
    std::vector<Mod1dSounding> soundings;
};

// Reads the soundings; a sounding line of a known keyword without numbers, or a count of
// thicknesses beyond the file, stops the reading with the line's number.
Expected<Mod1dFile> ReadMod1dText(std::string_view text);

// Builds the soundings into the mesh's current and second-method grids by the active method;
// false when nothing was built. `lineHasMag`: the active line has magnetic data.
bool Load1dModel1(const Mod1dFile &file, MeshModel &mesh, int method, bool lineHasMag);

// Parameter kinds of the borehole reader in their order, with the captions of the chooser.
struct Mod1dKind {
    const char *caption;
    std::vector<std::string_view> keys; // the "par_" keys that give it
};
const std::vector<Mod1dKind> &Mod1dKinds();
// The kinds present (indices into Mod1dKinds) in file order of the kinds.
std::vector<int> Mod1dKindsPresent(const Mod1dFile &file);

// One borehole per sounding of kind `kind` (an index into Mod1dKinds) with a position and one
// thickness fewer than values; `planRows` get the soundings' "_xyz" rows (x, y, z or kMissing).
arcar Mod1dBoreholes(const Mod1dFile &file, int kind, std::vector<std::array<double, 3>> &planRows,
                     const std::string &fileName);
// Fills the display samples, the layer boundaries and the value range of a borehole.
void FinishMod1dBorehole(carotagedata &b);

// ---------------------------------------------------------------------------------------------
// Selections and 1D logs.

// The selected cells relative to the selection's upper left corner; empty without a selected cell.
std::string SelectionText(const ararofdoubleM &grid, const ararofboolM &selected);
// Puts a selection file's values at the current selection's corner (column 0, row 0 without one).
void LoadSelectionText(std::string_view text, ararofdoubleM &grid, const ararofboolM &selected);

// The column i with xnodes[i] <= x < xnodes[i + 1]; -1 outside the mesh.
int ColumnOfDistance(const arofdoubleM &xnodes, double x);

// The rows' mean over columns min(i0, i1) … max(i0, i1) with each row's depths.
std::string Extract1DLogText(const ararofdoubleM &grid, const arofdoubleM &znodes, int i0, int i1);

struct LogRow {
    double value = 0.0, top = 0.0, bottom = 0.0;
};
// Rows of exactly four numbers; the last row continues downward (bottom 1e19).
std::vector<LogRow> ReadLogRows(std::string_view text);
// The log built into columns i … j: each cell the thickness-weighted harmonic mean of the log
// over the cell (log rows of value 0 left out); cells the log does not reach keep their value.
void Load1DLog(const std::vector<LogRow> &log, ararofdoubleM &grid, const arofdoubleM &znodes,
               int i, int j);

// ---------------------------------------------------------------------------------------------
// Geosoft column table.

struct GeosoftInput {
    std::string lineName;
    bool magnetics = false; // the value columns are "Mag" (else "Grav")
    arofdoubleM xnodes;
    ararofdoubleM nodeZ; // [X node][Z node] chart depth of the node following the relief
    double displayOffset = 0.0; // of the depth axis
    ararofdoubleM cells; // current grid [column][row]
    arofcomplexM geocoords; // the line's geographic polyline
};

// The mean of the up to four cells touching each node, indices clamped: [X node][Z node].
ararofdoubleM NodeValuesOfCells(const ararofdoubleM &cells, std::size_t xCount, std::size_t zCount);
std::string GeosoftDatText(const GeosoftInput &in);

} // namespace kestrane
