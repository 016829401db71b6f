#pragma once
// TEM and FEM sounding files. The TDF file holds one or more soundings, each with its transmitter,
// its receivers, the transmitter waveforms and the measured values per time (or frequency).
//
// A reader fills a fresh ProfileData and hands it over only when it read at least one station,
// so a file that is not a sounding file, or fails half-way, leaves the line's soundings as they
// were.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/expected.h"
#include "soundings/ves_engine.h"
#include "survey/data_projection.h"
#include "survey/layers.h"
#include "survey/soundings.h"

namespace kestrane {

// Points of the transmitter loop given as a "circle" in a TDF file: first and last equal.
inline constexpr int kCirclePolygonPoints = 11;

// What a TDF read gives besides the soundings.
struct TDFReadResult {
    bool read = false;           // at least one station; only then is the target replaced
    bool timedomain = true;      // false for a frequency-domain file
    std::vector<Error> warnings; // soundings refused
};

// Reads TDF text into `target`. The target is replaced only when a station was read. When every
// station gave a plan point, `projection` (null: none) may put them on the active line.
TDFReadResult ReadTDFText(std::string_view text, ProfileData &target, DataProjection *projection);
// The same from a file; a file that cannot be read fails with its name.
Expected<TDFReadResult> ReadTDFFile(const std::string &fileName, ProfileData &target,
                                    DataProjection *projection);

// USF plan positions are projected onto the line in kilometres: the line position the projection
// gives is multiplied by this (TDF positions are taken as they come).
inline constexpr double kUsfProjectionScale = 1000.0;

// What a USF read gives besides the soundings.
struct USFReadResult {
    bool read = false;           // at least one station; only then is the target replaced
    std::vector<Error> warnings; // soundings refused or read with an assumed unit
};

// Reads every USF file in order into `target`. A file that cannot be read or holds no soundings
// fails with its name, and the target keeps what it held.
Expected<USFReadResult> ReadUSFFiles(const std::vector<std::string> &fileNames, ProfileData &target,
                                     DataProjection *projection);
// The same over texts already read; `names` name them in messages.
Expected<USFReadResult> ReadUSFTexts(const std::vector<std::string> &texts, const std::vector<std::string> &names,
                                     ProfileData &target, DataProjection *projection);

// The stations whose plan points lie far off the projection's active line (RowsFarOffLine; the
// table's column 2 holds each row's station index), named in one warning: the projection would
// put them somewhere on the line, and without it they keep the positions they were read with.
std::optional<Error> StationsFarOffLine(const ProjectionTable &table, const arStationData &stations,
                                        const DataProjection *projection);

// The model's horizontal extent for the end of an import: the layered model's first boundary, or
// the mesh's first and last X node when there are no layers.
struct TEMImportRange {
    alayers emlayers;
    double meshFirstX = 0.0;
    double meshLastX = 0.0;
};

struct TEMImportSummary {
    int temdatacount = 0;
    double temlogthreshold = 1.0; // kept as given in the frequency domain
};

// The end of every TEM import: positions along the plan track when the stations do not lie on
// one plan y, the user's review of the positions (a cleared box drops the station), the stations
// outside the model dropped, stations and times put in order with their data, the receivers'
// norms and the data numbering of the joint inversion.
TEMImportSummary FinishTEMImport(ProfileData &data, bool timedomain, const TEMImportRange &range,
                                 StationPositionsDialog &review, double temlogthreshold = 1.0);

} // namespace kestrane
