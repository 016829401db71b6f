#pragma once
// TEM and FEM sounding files. The TDF file holds one or more soundings, each with its transmitter,
// its receivers, the transmitter waveforms and the measured values per time (or frequency).
//
// A reader fills a fresh ProfileData and hands it over only when it read at least one station,
// so a file that is not a sounding file, or fails half-way, leaves the line's soundings as they
// were.

#include <string>
#include <string_view>

#include "numerics/expected.h"
#include "survey/soundings.h"

namespace kestrane {

// Points of the transmitter loop given as a "circle" in a TDF file: first and last equal.
inline constexpr int kCirclePolygonPoints = 11;

// Questions a TEM import asks the user; the window supplies the dialogs, tests script answers.
class TEMImportQuestions
{
public:
    virtual ~TEMImportQuestions() = default;
    // The "Data projection" dialog over the stations' plan points, in order: true on OK with
    // `linePositions` holding each point's position along the active line.
    virtual bool projectOntoLine(const arofcomplexM &planPoints, arofdoubleM &linePositions) = 0;
};

// What a TDF read gives besides the soundings.
struct TDFReadResult {
    bool read = false;       // at least one station; only then is the target replaced
    bool timedomain = true;  // false for a frequency-domain file
};

// Reads TDF text into `target`. The target is replaced only when a station was read. With
// `questions` null no projection is offered.
TDFReadResult ReadTDFText(std::string_view text, ProfileData &target, TEMImportQuestions *questions);
// The same from a file; a file that cannot be read fails with its name.
Expected<TDFReadResult> ReadTDFFile(const std::string &fileName, ProfileData &target,
                                    TEMImportQuestions *questions);

} // namespace kestrane
