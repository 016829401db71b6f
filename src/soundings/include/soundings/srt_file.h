#pragma once
// Seismic first-arrival picks: the SRT text file (one pick a row under a header that names the
// shot, receiver, depth and time columns) and the older "vs" gather file, which is converted to
// SRT text in memory and read the same way. The picks become the line's shot gathers.
//
// The reader asks two questions on the way; they go through SrtQuestions so that the window
// supplies the dialogs and tests script the answers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/expected.h"
#include "survey/read_faults.h"
#include "survey/soundings.h"

namespace kestrane {

class SrtQuestions
{
public:
    enum class Projection { NotPossible, Cancelled, Accepted };
    virtual ~SrtQuestions() = default;
    // The "Data projection" dialog over plan points of the distinct positions, in order: on
    // Accepted `linePositions` gets each point's position along the active line. NotPossible
    // when the dialog cannot project the table (no line geometry).
    virtual Projection projectOntoLine(const arofcomplexM &planPoints, arofdoubleM &linePositions) = 0;
    // An input dialog; nullopt on Cancel.
    virtual std::optional<std::string> inputText(const std::string &caption, const std::string &defaultText) = 0;
};

// The mesh's extent: picks outside [xmin, xmax] are dropped, depths beyond maxDepth rejected.
struct SrtRange {
    double xmin = 0.0;
    double xmax = 0.0;
    double maxDepth = 0.0; // last Z node minus the first
};

// Reads SRT text. On success `target` is replaced by the gathers and the result holds the lines
// left out because they could not be read (too short for the header's columns, or a word where a
// number belongs); on failure `target` is left as it was and the error says why (no header, a
// required column missing, fewer than three picks).
Expected<ReadFaults> ReadSRTText(std::string_view text, adatasurv &target, const SrtRange &range,
                                 SrtQuestions &questions);
// The same from a file; a file that cannot be read fails with its name. On success, the one
// message that counts and names the lines left out, when there were any.
Expected<std::vector<Error>> ReadSRTFile(const std::string &fileName, adatasurv &target,
                                         const SrtRange &range, SrtQuestions &questions);

// The SRT text of a "vs" gather file's text ("sx sz rx ft" and one row per receiver).
std::string VSToSRTText(std::string_view text);
// Converts a "vs" gather file in memory and reads the result as SRT text; no file is written.
Expected<std::vector<Error>> ConvertVSFile(const std::string &fileName, adatasurv &target,
                                           const SrtRange &range, SrtQuestions &questions);
// A file whose extension, lower-cased, contains "vs" is a "vs" gather file.
bool IsVSFileName(std::string_view fileName);

} // namespace kestrane
