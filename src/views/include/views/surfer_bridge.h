#pragma once
// What every hand-over to Surfer shares: the level file ("LVL2"), the blanking file and the mesh
// model's outline written into it, colours as Scripter text, the 13-line frame and the grid
// statement of a Scripter program, and the hand-over folder. Surfer itself (its Scripter and its
// automation server) does not run on this system: the commands write the files and the Scripter
// program and say where; nothing written here is ever executed by the program.
//
// The grid export of the mesh model ("Grid file [*.dat]") lives here too: it writes the node
// table, the blanking file and the level file with the choices of that export.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

class MeshModel;

// Colours as the section charts hold them: red in the lowest byte, green, then blue.
// "RGB(r,g,b)", each channel 0 … 255 without padding.
std::string SurferRGB(std::uint32_t colour);
// "\"Rr Gg Bb\"" (with the double quotes) as the level file writes a colour.
std::string SurferLevelColor(std::uint32_t colour);

// One level of a level file as its writer holds it.
struct SurferLevel {
    double value = 0.0;
    std::uint32_t linecolor = 0;
    std::uint32_t fillcolor = 0;
    bool linevisible = true; // for writers whose style follows the level
};

// The per-writer choices of the level file.
struct LevelFileChoices {
    std::function<std::string(double)> format; // empty: the default real format
    bool firstFlagOnly = true;                 // "1" on the first level, else "0" on all
    enum class Style { PerLevel, AllSolid, AllInvisible } style = Style::PerLevel;
    enum class Tail { A, B } tail = Tail::A;
};

// The whole level file, CR LF line ends.
std::string LevelFileText(const std::vector<SurferLevel> &levels, const LevelFileChoices &choices);

// A blanking file of the points in the given order: "n,1", then "x z" per line in the default
// real format, CR LF line ends.
std::string BlankingFileText(const arofcomplexM &points);

// The mesh model's outline (x, z up positive): the relief from the first X node to the last, the
// base back to the first, then the bounding box and a copy of the first point: 2 (n + 1) + 6
// points for n + 1 X nodes. Empty for a mesh of fewer than two X nodes.
arofcomplexM ModelOutline(const MeshModel &mesh);

// The outline as `TMainForm.WriteBlankingFile` writes it: middle copies of the first point moved
// 1e-7 lower, the points from the last to the first, each z less `zOffset` (the display offset
// under "Absolute coordinates", else 0).
std::string WriteBlankingFileText(const arofcomplexM &outline, double zOffset);

// The 13 lines every Scripter program starts with.
const std::vector<std::string> &ScripterFrame();
// The frame, the body and "End Sub", CR LF line ends.
std::string ScripterProgram(const std::vector<std::string> &body);
// A text put between double quotes in a Scripter statement: quotes doubled, line breaks and other
// control characters dropped, so a file or folder name can never end the string or the statement.
std::string ScripterString(std::string_view text);
// The one-line grid statement of a Scripter program (file names as given, quoted safely).
std::string GridStatement(const std::string &dataFile, const std::string &gridFile, int zColumn,
                          int columns, int rows);

// The hand-over folder: a folder the user picked, existing, and not the program's own folder.
// The fixed file names go inside; `name` must be a plain file name.
Expected<std::filesystem::path> HandOverFile(const std::filesystem::path &folder,
                                             const std::filesystem::path &programFolder,
                                             std::string_view name);

// What the grid export takes from the main window.
struct GridExportInput {
    const MeshModel *mesh = nullptr;
    const ararofdoubleM *density = nullptr; // cell grid [column][row], null: none
    const ararofdoubleM *magnetisation = nullptr;
    arofcomplexM polyline;   // the line's plan polyline
    bool hasRelief = false;  // the line has relief points
    bool absolute = false;   // "Absolute coordinates" checked
    double displayOffset = 0.0; // the mesh section's left axis display offset
    std::vector<SurferLevel> levels; // the contour section's levels
    bool showisolines = true;
};

// The node table's text ("Xpr   Z " …), CR LF line ends.
std::string GridExportText(const GridExportInput &in);
// The level file's name of a grid file: model.dat → modellin.lvl.
std::filesystem::path GridLevelFileName(const std::filesystem::path &gridFile);
// `TMainForm.ExportGrid`: the node table under `gridFile`, its ".bln" when the line has relief
// and its level file. Files already written stay when a later one fails.
Expected<void> ExportGrid(const std::filesystem::path &gridFile, const GridExportInput &in);

} // namespace kestrane
