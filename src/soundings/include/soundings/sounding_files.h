#pragma once
// The VES and MT sounding text files: keyword lines ("pos", "xyz", "ab/2", "ab", "mn",
// "app.res"/"ro_a" for VES; "pos", "xyz", "per", "frq", "app.res"/"ro_a", "phas"/"phi" for MT), a
// keyword anywhere in its line, case ignored. Stations with plan coordinates are projected onto
// the active line through the "Data projection" dialog; the "Stations positions" dialog then lets
// the user move or leave out stations, and stations outside the mesh are dropped.
//
// Any bytes give stations or a message; the readers never allocate beyond what the text holds.

#include <string>
#include <string_view>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "soundings/mt_engine.h"
#include "soundings/ves_engine.h"
#include "survey/data_projection.h"
#include "survey/read_faults.h"
#include "survey/soundings.h"

namespace kestrane {

// Every word of the line after its first, each a number or the missing value.
arofdoubleM ParseKeywordValues(std::string_view line);

// The VES stations of a text, positions projected when every station has an "xyz" line and the
// projection is confirmed (`projection` may be null: no projection). `stations` is replaced. An
// apparent resistivity that is no number gives a reading at its spacing without an observed
// value (kMissing), so that every station's readings keep the file's spacings.
void ReadVESText(std::string_view text, starr &stations, DataProjection *projection);
// Reads the file into `stations`; when stations were read they become the engine's current
// stations and VESEngine::VESStationsSetup runs. A file that cannot be opened changes nothing.
Expected<void> ReadVESFile(const std::string &fileName, starr &stations, VESEngine &engine,
                           const StationRange &range, DataProjection *projection,
                           StationPositionsDialog &dialog);

// The MT stations of a text ("pos" and "xyz" in km), each with its values cut or padded to its
// periods, missing periods dropped, periods ascending. `stations` is replaced. The result names
// the stations whose resistivity or phase line was cut, or padded although given, by the file
// line of their "pos" line.
ReadFaults ReadMTText(std::string_view text, tmstations &stations, DataProjection *projection);
// Reads the file into `stations`, shows the station dialog and drops stations unchecked or
// outside the range. A file that cannot be opened changes nothing. On success, the one message
// that names the stations whose values were cut or padded, when there were any.
Expected<std::vector<Error>> ReadMTFile(const std::string &fileName, tmstations &stations,
                                        const StationRange &range, DataProjection *projection,
                                        StationPositionsDialog &dialog);

} // namespace kestrane
