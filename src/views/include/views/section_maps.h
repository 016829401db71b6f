#pragma once
// Contoured model sections drawn as maps in Surfer: both panes of the gravity and magnetic
// sections window, or the main window's contour section. Each section goes over as a grid data
// file, a level file in its own levels and colours and the model's blanking outline; the Scripter
// program grids the data, draws a filled contour map with a colour scale in the section's colours
// and lays the outline over it as a white-filled base map. Only the program text is made here;
// the files beside it come from the section charts and the bridge.

#include <filesystem>
#include <string>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

// What a program takes from a section chart: its fill colours (one per band, the chart holds one
// more than it has levels), its line colours, its line-visible flags per level and whether it
// draws isolines. Colours as the charts hold them, red in the lowest byte.
struct SectionMapColours {
    arofintM fill;
    arofintM line;
    arofboolM lineshown;
    bool isolines = true;
};

// The grid of every section of one drawing.
struct SectionMapGrid {
    int columns = 0;
    int rows = 0;
    int zColumn = 3;
};

// The row factor of the sections window and of the main window.
inline constexpr int kSectionsWindowRowFactor = 100;
inline constexpr int kMainWindowRowFactor = 20;

// 5 × (X nodes − 2) columns and rowFactor × (Z nodes − 2) rows of the main window's mesh,
// z column 3.
SectionMapGrid SectionMapCounts(std::size_t xnodes, std::size_t znodes, int rowFactor);

// One section's files: full names as the program writes them.
struct SectionMapFiles {
    std::string data; // grid data ("tmp.dat")
    std::string level; // levels ("tmp.lvl")
    std::string blank; // blanking outline ("tmp.bln")
    std::string grid; // the grid Surfer writes ("tmp.grd")
};

// The main window's one-section program (`TMainForm.CreatePostMapSCR`): the contour map takes
// the window's caption as its name. CR LF line ends.
std::string PostMapProgram(const SectionMapGrid &grid, const SectionMapFiles &files,
                           const SectionMapColours &chart, const std::string &caption);

// The sections window's two-section program (`GravMagSectionsWindow.WriteSurferScript`): both
// sections grid into the same grid file, the second pair of maps lies below the first and both
// colour scales shrink to a quarter. CR LF line ends.
std::string SectionsProgram(const SectionMapGrid &grid, const SectionMapFiles &first,
                            const SectionMapColours &firstChart, const SectionMapFiles &second,
                            const SectionMapColours &secondChart);

// The programs written as the file `program` ("tmp.bas"); nothing runs them.
Expected<void> CreatePostMapSCR(const std::filesystem::path &program, const SectionMapGrid &grid,
                                const SectionMapFiles &files, const SectionMapColours &chart,
                                const std::string &caption);
Expected<void> WriteSurferScript(const std::filesystem::path &program, const SectionMapGrid &grid,
                                 const SectionMapFiles &first, const SectionMapColours &firstChart,
                                 const SectionMapFiles &second,
                                 const SectionMapColours &secondChart);

} // namespace kestrane
