#pragma once
// The project file (".gmp", and ".zgmp" for the same bytes through zlib): a whole interpretation
// as one stream of little-endian doubles. ProjectFile is the file as a value: the codec fills it
// and writes it and never touches a window; the window collects its state into it before a save
// and applies it after an open.
//
// The value holds the version gates, the settings blocks at the front of the file, the survey
// with its points, topography and line records (everything interpreted on each line: meshes,
// polygon and layered models, comments, boreholes, soundings, model states, Euler solutions), the
// settings that close the file and the station labels.
//
// The settings texts of the charts, axes, series and palettes are opaque here: the window
// produces them and parses them. A block that an older file lacks is an empty optional, and the
// window keeps its own values for it; where the format names a default for older files, the
// reader sets that default instead.

#include <array>
#include <vector>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/inversion_settings.h"
#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/progress.h"
#include "survey/survey.h"
#include "transforms/euler_window_settings.h"

namespace kestrane {

// The version this program writes, and the oldest format, which has a reader of its own.
inline constexpr double kProjectFileVersion = 12365.0;
inline constexpr double kOldProjectFileVersion = 1234.0;

// Plan x is stored divided by this factor (and multiplied again by readers of version 12357 on).
// 1.0 keeps x bit for bit.
inline constexpr double kProjectCoordinateScale = 1.0;

// Error codes of the readers and the writer.
inline constexpr int kProjectCorrupt = -1;  // the file's own fault: corrupt or truncated
inline constexpr int kProjectIoFailed = -2; // the file could not be opened, read or written
inline constexpr int kProjectStopped = -3;  // Escape stopped the unpacking

// Block from version 12360, its settings texts: the chart, axis, series and palette texts that
// the window produces and parses.
struct ProjectChartTexts {
    std::array<std::string, 2> palettetexts; // density section, susceptibility section
    std::string meshMarkers;       // the mesh chart's marker series
    std::string meshSection;       // the mesh chart (flag true on parsing)
    std::string meshLeftAxis, meshBottomAxis;
    std::string contourSection;    // the contour chart PseudoSection2d3
    std::string contourLeftAxis, contourBottomAxis;
    std::string dataLeftAxis, dataBottomAxis; // the data graph PseudoSection2d1
    std::string polygonChart;      // PolygonChart1
    std::string polygonLeftAxis, polygonBottomAxis;
    // Series1 observed gravity, Series2 calculated gravity, Series3 observed magnetics,
    // lnsrsSeries4 calculated magnetics.
    std::array<std::string, 4> dataSeries;

    friend bool operator==(const ProjectChartTexts &, const ProjectChartTexts &) = default;
};

// Block from version 12362: the 3D viewer.
struct ProjectViewer3D {
    std::string palette;
    bool individualScales = false;
    double xfactor = 1.0, yfactor = 1.0, zfactor = 1.0;
    arofcomplexM colorlimits = arofcomplexM(4); // (min, max) per parameter
    bool MSuseext = true; // "Automatic color scale"
    bool drawBoreholes = false; // "Draw boreholes"
    int zoom = 20;
    double elevation = 0.0, rotation = 0.0;
    std::string leftAxis, depthAxis, bottomAxis;
    int cutKind = 1; // picture of the cutting-type button: 1 depth from the surface, 0 absolute
    std::string cutDepth = "0";

    friend bool operator==(const ProjectViewer3D &, const ProjectViewer3D &) = default;
};

// Block from version 12363: the plan map and its profile renderer.
struct ProjectPlanMap {
    arofboolM flags = arofboolM(6, true);
    double centrefraction = 0.0; // (centre - min) / (max - min)
    double centre = 0.0;
    double amplitude = 1.0;
    double xscale = 1.0, yscale = 1.0;
    // 0x00BBGGRR: blue, dark green, white, white, yellow, red.
    arofintM colors = {0xFF0000, 0x008000, 0xFFFFFF, 0xFFFFFF, 0x00FFFF, 0x0000FF};
    int style = 0;
    double low = 0.0, high = 0.0;
    std::string leftAxis, bottomAxis;
    int leftAxisValue = 0, bottomAxisValue = 0;

    friend bool operator==(const ProjectPlanMap &, const ProjectPlanMap &) = default;
};

// Closing settings from version 12348: the layered start model and the layered mode's menu checks.
struct ProjectLayeredChecks {
    double startThickness = 0.0;  // of the layered start model, m
    double thicknessFactor = 1.0; // of the layered start model
    bool InvertTDEMdata1 = false, InvertSRTdata1 = false, Invertboundaries1 = false;
    bool ransparent1 = false, Editmode1 = false, Drawlabels1 = false;

    friend bool operator==(const ProjectLayeredChecks &, const ProjectLayeredChecks &) = default;
};

// The closing settings that are not inversion settings: the "Layered media" table, values of the
// window and menu checks. The window applies them without running the items' handlers.
struct ProjectClosing {
    std::optional<ProjectLayeredChecks> layered; // 12348
    int layerSubnodes = 0;                        // boundary subnodes of "Layered media"
    std::vector<std::array<double, 9>> layerstructure;
    bool spareflag = false; // values of the window that nothing else reads
    double spare1 = 0.0, spare2 = 0.0;
    double polybackground = 0.0;  // background value of the polygon model
    complexM meshrange{};         // default colour range of the mesh section
    complexM planpoint{};         // plan point last projected by the 1D-model writer
    int engineMode = 0;           // the inversion engine's mode number
    std::array<int, 2> spareints{8, 4};
    double engineEs = 0.01;       // the engine's copy of the focusing threshold
    bool Realtopocoordinates1 = false, Smoothtopography1 = false, Extendednodes1 = false;
    bool Smoothcontours1 = false, Startmodel1 = false;
    bool spareflag2 = false;
    bool Normedsensitivity1 = false; // "Resolution"
    arofstrM prjinfo;                // project information texts

    friend bool operator==(const ProjectClosing &, const ProjectClosing &) = default;
};

struct ProjectFile {
    // "Vertical infinity, %" / 100: from 12359; older files 1.0 (the program itself starts with
    // 0.1).
    double vertinfinity = 1.0;

    // The program's inversion settings, read and written in place. The file holds the gradients
    // multiplier (from 12359; older files 100), "Robust", "CC criteria", "Diagonal filter", "Lim
    // based inv" (stored negated) and the layered term (block 12360), the coupling's pushing
    // factor, "Off-layers num", "Seismic data" and "Invert" (block 12351) and sharpness (from
    // 12353). The reader starts from the settings it is given, so that what an older file lacks
    // stays as the program had it.
    InversionSettings inversion;

    std::optional<ProjectChartTexts> charts;  // 12360
    std::optional<EulerWindowSettings> euler; // 12360: the Euler deconvolution window
    // Menu checks of the fast transformations, from the 12360 block. Older files: "Probability
    // inversion" checked and "Compact" cleared; "Compact" is cleared whenever "Probability
    // inversion" is checked. "Downwarding" of an older file stays as it is.
    bool Probabilityinversion1 = true;
    bool Compactprobabilityinversion1 = false;
    std::optional<bool> Downwarding1;

    // 12361: the mesh chart's observation-point series. Whether or not the file holds it, the
    // window then shows the series' point markers and makes the series active.
    std::optional<std::string> pointSeries;
    std::optional<ProjectViewer3D> viewer3d; // 12362
    std::optional<ProjectPlanMap> planmap;   // 12363
    // 12351: the velocity grid of the seismic partner model of the cross-gradient coupling.
    std::optional<ararofdoubleM> velmodel;

    // The stored fields of the survey: infinitenodes, utmzone (30 before 12354), areal,
    // positions, heights, profiletopo, savedgrid, valuerange, topotriangles, allpoints, topo3d.
    // The active line always reads as 0. A point keeps x, y, z, extra, gravgroup, maggroup,
    // position, the below-surface flags, sensor heights, observed and as-read values, line number,
    // active flag, weights, component codes, gradient bases, height types and the derivative
    // slots (missing before 12355) and, from 12365, its label; its other fields start fresh.
    // Each line keeps what the file stores of it; the MT and VES weights of the last line record
    // and the joint-inversion weights and stop rules of the closing settings go to `inversion`.
    survey survdata;

    ProjectClosing closing;

    friend bool operator==(const ProjectFile &, const ProjectFile &) = default;
};

// The plain stream of a project. In calculated-data mode the observed values of the points are
// replaced by the calculated ones (missing where the point has no observed value) and the as-read
// values by the calculated ones.
std::string ProjectFileBytes(const ProjectFile &project, bool calculated = false);

// Reads a project from its bytes: zlib-compressed when they begin with a zlib header, plain
// otherwise, whatever the file is called. Version 1234 goes to the oldest format's reader; a
// higher whole version is read as the current layout, each gated block only when the version
// reaches its gate (a version above the current one as the current one). A version that is no
// whole number or lies below 1234 (a file of zeros), a file that ends early, holds an impossible
// count or stores a mesh that MeshSizeCause refuses is refused as corrupt; nothing half-read is
// returned. A compressed stream is refused as soon as its first bytes show a version that cannot
// be; `progress` shows its unpacking, and Escape stops it (kProjectStopped). `inversion` is the
// program's present inversion settings: the result's settings are those with the file's values
// over them.
Expected<ProjectFile> ReadProjectBytes(std::string_view bytes,
                                       const InversionSettings &inversion = {},
                                       Progress *progress = nullptr);
// The file is read through the one guard: a pipe, a device or a folder fails at once, and so
// does a file larger than `memoryBudget` bytes (0: ModelMemoryBudget()).
Expected<ProjectFile> ReadProjectFile(const std::string &fileName,
                                      const InversionSettings &inversion = {},
                                      Progress *progress = nullptr,
                                      std::uint64_t memoryBudget = 0);

// Writes the project. `zipped`: the name's extension becomes ".zgmp" and the stream is
// compressed at zlib's highest level. The file is written beside the target and renamed over
// it, so a failed save leaves an existing file as it was. Returns the name written.
Expected<std::string> WriteProjectFile(const std::string &fileName, const ProjectFile &project,
                                       bool calculated = false, bool zipped = false);

} // namespace kestrane
