#pragma once
// The gravity/magnetic data text files: the program's own ".gm" file (read and written) and the
// Geosoft-style column file ".xyz" (read). A reader fills the point table and the geographic
// blocks of the module state and the survey's topography; building lines from the table is the
// line builder's work.
//
// ".gm" layout: a header line of column keywords; keyword rows ("inclin=60", "gheight 2", ...)
// that apply to the station rows after them; one row per station; and after a line containing
// "topo", optionally, topography points.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numerics/expected.h"
#include "numerics/translatable.h"
#include "numerics/progress.h"
#include "survey/survey.h"

namespace kestrane {

// Error codes of the readers. kReadRejected is the file's own fault (no gravity or magnetic
// column, fewer than two data rows, no row with a value, a value out of range): the open command
// shows its "cannot read data" message.
inline constexpr int kReadRejected = -1;
inline constexpr int kReadFailed = -2; // the file could not be opened or read
inline constexpr int kReadStopped = -3; // the user stopped the read (Escape)

// Where a rejected file goes wrong, counted from 1: the header when it names no value column (an
// empty file: line 1 with no text), else the first line that is neither a keyword row nor a
// station row with a gravity or magnetic value, or the row with a value out of range; one past
// the last line when every line was usable but too few. The reason is the reader's own message.
// Bytes of memory an open of a data file holds at its peak for each byte of the file
// (bench_open_data: a 32 MB file, 290 MB).
inline constexpr std::uint64_t kOpenBytesPerFileByte = 9;

// The reason a binary file is refused with.
inline constexpr const char *kNotTextFile = QT_TRANSLATE_NOOP(
    "kestrane::Messages", "The file holds NUL bytes, which no text file holds: it is not a data file.");

struct RejectedLine {
    std::size_t number = 0;
    std::string text;
    Error reason;
};

// Reads a ".gm" file into state.pointtable, state.geoblocks, state.nolinecolumn and the survey's
// profiletopo and topo3d. The table and the blocks are replaced; the survey changes only when the
// read succeeds. A coordinate or height beyond the physical range (|x|, |y|, position 1e8 m;
// elevation and sensor heights 1e5 m) refuses the file (kReadRejected) naming the file line. A
// refused file empties the table and the blocks and, when `where` is given, says where and why.
// The progress hears the stage and fraction; Escape stops the read (kReadStopped) with the
// module state and the survey untouched.
// The file is read through the one guard: a pipe, a device or a folder fails at once
// (kReadFailed), so does a file whose open would need more than `memoryBudget` bytes (0:
// ModelMemoryBudget()) at kOpenBytesPerFileByte, naming its size; a file whose first 64 KB hold
// a NUL byte is rejected as no data file (kReadRejected, the reason kNotTextFile, no line).
Expected<void> ReadDataFile(const std::string &fileName, survey &s, ModuleState &state,
                            RejectedLine *where = nullptr);
Expected<void> ReadDataFile(const std::string &fileName, survey &s, ModuleState &state,
                            Progress &progress, RejectedLine *where = nullptr,
                            std::uint64_t memoryBudget = 0);
// The same for the file's bytes (Windows-1251 or ASCII; LF, CR LF or CR line ends).
Expected<void> ReadDataText(std::string_view bytes, survey &s, ModuleState &state,
                            RejectedLine *where = nullptr);
Expected<void> ReadDataText(std::string_view bytes, survey &s, ModuleState &state,
                            Progress &progress, RejectedLine *where = nullptr);

// The ".xyz" layout; it has no keyword rows, so the geographic blocks stay empty.
Expected<void> ReadAltDataFile(const std::string &fileName, survey &s, ModuleState &state,
                               RejectedLine *where = nullptr);
Expected<void> ReadAltDataFile(const std::string &fileName, survey &s, ModuleState &state,
                               Progress &progress, RejectedLine *where = nullptr,
                               std::uint64_t memoryBudget = 0);
Expected<void> ReadAltDataText(std::string_view bytes, survey &s, ModuleState &state,
                               RejectedLine *where = nullptr);
Expected<void> ReadAltDataText(std::string_view bytes, survey &s, ModuleState &state,
                               Progress &progress, RejectedLine *where = nullptr);

// Writes the survey's lines as a ".gm" file: the observed values when observed is true, else the
// calculated ones ("*" at a station that no calculation gave a value: no observed value of the
// method, or a line never calculated). An existing file is replaced only once the new one is
// complete.
Expected<void> WriteObsDataFile(const std::string &fileName, const survey &s, bool observed);
// The bytes WriteObsDataFile writes.
std::string ObsDataText(const survey &s, bool observed);

// Every "=" and ":" becomes a blank; of the fields that contain key (case-sensitive) and are not
// the last, the last one gives the result: StrToValue of the field after it. kMissing when none.
double KeyValueInLine(std::string_view line, std::string_view key);

// Keeps only "0".."9", "." and "-"; when the text is not a number as it stands the minus signs
// go as well: "L-5" gives "5", "-5" stays "-5", "1e3" gives "13". Line-number fields of stored
// files are read through it, so its quirks stay.
std::string CleanNumberText(std::string_view text);

} // namespace kestrane
