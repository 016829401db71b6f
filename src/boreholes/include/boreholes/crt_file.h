#pragma once
// The borehole file ".crt": a header and one record per borehole, every value an 8-byte
// little-endian double (integers, flags and character codes too). Strings are their length and
// one Windows-1251 code per character; arrays their count and elements.
//
// The reader checks every count against the bytes left and parses into a temporary: a damaged
// file changes nothing. A file that does not begin with the version number is read as the older
// borehole list (three text lines per borehole naming a data file of depth-value rows).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "survey/boreholes.h"

namespace kestrane {

inline constexpr double kCrtVersion = 153.0;
inline constexpr int kCrtHeaderReserved = 100;
inline constexpr int kCrtRecordReserved = 95;

// The program's length unit, a setting: metres by default.
enum class LengthUnit { Metres, Kilometres };

// The unit flag a file is written with.
double CrtUnitFlag(LengthUnit unit);
// The factor lengths of a file with that unit flag are multiplied by on reading.
double CrtUnitFactor(double unitFlag, LengthUnit unit);

// What the writer looks up for a borehole without a plan point or an elevation.
struct CrtWriteContext {
    LengthUnit unit = LengthUnit::Metres;
    arofcomplexM relief; // the active line's profile relief (position, elevation); may be empty
    // The plan point (x, y) of a position on the active line; missing values when not given.
    std::function<complexM(double position)> linePosToXY;
};

// The bytes of a new file holding the boreholes. Empty captions become the formatted position,
// in the records too (the caller's array is changed).
std::string CrtFileBytes(arcar &boreholes, const CrtWriteContext &context);
// An existing file's bytes with the boreholes appended and the count raised. A damaged file, or
// one whose lengths are in the other unit, is refused.
Expected<std::string> AppendCrtBytes(std::string_view existing, arcar &boreholes,
                                     const CrtWriteContext &context);
// Writes (through a temporary file) a new file or, when `append`, adds to the existing one.
Expected<void> WriteCrtFile(const std::filesystem::path &file, arcar &boreholes,
                            const CrtWriteContext &context, bool append);

// A borehole file parsed as it stands: lengths unscaled, plan points unscaled.
struct CrtContents {
    double unitFlag = 1.0;
    arcar boreholes;
};
// Parses the bytes of a borehole file (beginning with the version); "damaged borehole file" for
// any count or value the bytes cannot hold.
Expected<CrtContents> ParseCrtBytes(std::string_view bytes);
// True when the bytes begin with the version number.
bool IsCrtBytes(std::string_view bytes);

// What reading for the sections needs besides the file.
struct CrtReadContext {
    LengthUnit unit = LengthUnit::Metres;
    // Reading for the main window's sections: columns get their layer steps.
    bool forSections = true;
    // The projection of the boreholes' plan points onto the active line: the line positions of
    // the points on OK, nothing when refused or cancelled. Not given: no projection.
    std::function<std::optional<arofdoubleM>(const arofcomplexM &points)> project;
    // The older list's data files: their bytes, nothing when the file does not exist.
    std::function<std::optional<std::string>(const std::string &path)> dataFile;
};

struct CrtReading {
    arcar boreholes;
    std::vector<Error> warnings; // what was read but changed (a logarithm of a non-positive value)
};

// Reads the bytes of a borehole file or of an older list, prepared for drawing.
Expected<CrtReading> ReadCrtBytes(std::string_view bytes, const CrtReadContext &context);
// The same from a file; the older list's data files are looked for as written, then with "\"
// read as "/" beside the list, then by their file name in the list's folder.
Expected<CrtReading> ReadCrtFile(const std::filesystem::path &file, CrtReadContext context);

// A borehole file, a data file its list names or another file of the borehole editors, read
// through the one guard: a pipe, a device, a folder or a file above 256 MB is refused at once.
Expected<std::string> ReadBoreholeFileBytes(const std::filesystem::path &file);

// The older borehole list read into boreholes (unit factor 1), prepared as the list does it.
CrtReading LoadBoreholeList(std::string_view text, const CrtReadContext &context);

// shownsamples, meanvalue, valuemin and valuemax of every borehole. A logarithm of a value that
// is not positive gives the missing value and a warning naming the borehole.
std::vector<Error> PrepareShownSamples(arcar &boreholes);

// Layer steps of bottoms b0 … b(n-1): the depths 0, b0, b0, b1, …, b(n-2), b(n-1).
arofdoubleM LayerStepDepths(const arofdoubleM &bottoms);
// A column (kinds 1, 2, 3) with twice as many samples as bottoms, or none, gets its samples as
// layer steps and its colours, patterns and labels one per sample.
void MakeLayerSteps(carotagedata &borehole);

} // namespace kestrane
