#pragma once
// The inversion settings of the program: one value, kept by the main window's state, shown and
// edited by the menus and the setup dialogs, read and written by the settings file and the project
// files, and handed to each run. A run reads it and never writes it.

#include <cstddef>

#include "numerics/arrays.h"

namespace kestrane {

// Options of the inversion that belong to the program rather than to one run.
struct InversionOptions {
    int NormKind = 0;                // smoothness norm: 0 "L1", 1 "L2", 2 "L0"
    int ResolutionPower = 3;         // depth resolution: 0 "Native", 1 "x 1", 2 "x 2", 3 "x 4", 4 "x 8"
    bool RobustSmoothing = false;    // "Robust"
    double sharpness = 0.1;          // weight of the focusing term
    double CouplingWeight = 1.0;     // "Pushing factor"
    int OffLayers = 0;               // top mesh rows left out of the coupling terms
    bool LayeredTerm = false;
    double LayeredWeight = 10.0;
    int LayeredTopRows = 3;
    int LayeredWindow = 2;
    complexM PartnerRange{kMissing, kMissing}; // (min, max) of the partner model, "MinMax range"
    int FocusedFilterSource = 0;     // 0 "Own", 1 "Other", 2 "Load"; changes no result
    int focusref = 0;                // the focusing reference handed to the engine (2: a loaded grid)

    friend bool operator==(const InversionOptions &, const InversionOptions &) = default;
};

// The check marks of the inversion menus.
struct InversionSwitches {
    bool Lognorm1 = false;         // "PseudoLog norm"
    // Limit-based inversion is off: the one flag of it, read by the runs and the probability
    // transforms; the "Lim based inv" mark shows its negation.
    bool limbasedoff = true;
    bool withderivatives1 = false; // "With derivatives"
    bool Invert1 = false;          // "Invert"
    bool Seismicdata2 = false;     // "Seismic data"
    bool BGimage1 = false;         // "BG image"
    bool Displayprocess1 = false;  // "Display process"
    bool Median1 = true;           // "Median" reference model
    bool N01 = false;              // zero reference model
    bool Previous1 = false;        // "Previous" reference model
    bool Diagonalfilter1 = false;  // "Diagonal filter"
    bool GCcriteria1 = false;      // "CC criteria"
    double gradientsMultiplier = 100.0;
    bool aprioriBoundaries = false;

    friend bool operator==(const InversionSwitches &, const InversionSwitches &) = default;
};

// More iterations than a run could ever make; the settings file reads a larger count as the
// default, and the inversion treats one as this.
inline constexpr int kMaxIterNumb = 100000;

struct InversionSettings {
    // Stop tests.
    double minRMS = 0.1; // target misfit, %
    bool useRms = false; // stop at minRMS
    double RMSred = 1.0; // minimal misfit reduction
    bool UseRMSred = false; // stop when the reduction is below RMSred
    int IterNumb = 10; // maximal number of iterations
    bool UseIterNumb = true; // stop after IterNumb iterations

    // Parameter limits of gravity (density, g/cm³) and magnetics (susceptibility, 10⁻⁴ CGS).
    double minres0 = -5.0, maxres0 = 5.0;
    double minres1 = -100.0, maxres1 = 100.0;

    // Regularisation.
    int InversionStyle = 1; // 0 smoothness constrained, 1 Occam, 2 Marquardt, 3 blocks, 4 focused
    double DampingFac = 0.1; // smoothing factor
    double es = 0.01; // focusing threshold
    double alfa = 0.0; // depth smoothing
    double FlatnessRatio = 0.5; // horizontal to vertical smoothness
    bool robustweights = true; // robust data weighting
    bool startmodelasapriory = false; // the reference model is the start model
    bool correct = true;
    bool SecondaryPotential = false;
    int msolver = 0; // 0 CG, 1 Seidel

    // Cells merged into inversion blocks: one (cells merged horizontally, group) pair per mesh
    // row, top row first; used when cellgrouping is set and it has one entry per row.
    bool cellgrouping = false;
    points cellgroups;

    // Weights of the datasets of a joint inversion.
    double wsrt = 1.0; // seismic first arrivals
    double wtdem = 1.0; // TEM soundings
    double wves = 1.0; // VES soundings
    double wmt = 1.0; // MT soundings

    InversionSwitches switches;
    InversionOptions options;

    friend bool operator==(const InversionSettings &, const InversionSettings &) = default;

    // The focusing term's threshold: es² / 10.
    double FocusThreshold() const { return es * es / 10.0; }

    // Makes the cell grouping fit a mesh of `rows` rows before a run: unless cellgrouping is set
    // and cellgroups has one entry per row, cellgroups becomes the ungrouped table, (1, row) for
    // every row, and cellgrouping is set.
    void FitCellGroups(std::size_t rows)
    {
        if (cellgrouping && cellgroups.size() == rows)
            return;
        cellgrouping = true;
        cellgroups.clear();
        for (std::size_t i = 0; i < rows; ++i)
            cellgroups.push_back({1, static_cast<int>(i)});
    }
};

} // namespace kestrane
