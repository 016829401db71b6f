#pragma once
// The "Observation settings" dialog without its window: completing a line's settings with
// defaults from the data and from earlier lines, the texts and marks the dialog shows, and
// writing them back into the line and its points.

#include <string>

#include "engine/sensitivity.h"
#include "numerics/expected.h"
#include "survey/survey.h"

namespace kestrane {

// What the dialog shows: texts as typed, marks, and the data-type choices.
struct ObservationFields {
    // "Magnetic survey".
    std::string inclination = "0";  // inclinationEdit, degrees
    std::string declination = "0";  // declinationEdit, degrees
    std::string azimuth = "0";      // azimuthEdit, degrees
    std::string intensity;          // intensityEdit, nT
    bool addIncidentField = true;   // addIncidentFieldCheck
    std::string magHeight;          // magHeightEdit
    bool magLevel = false;          // magLevelCheck: the height is a constant observation level
    int magType = 0;                // magTypeCombo: "T", "GrZ", "GrX", "Tx", "Tz"
    bool magTypeMulti = false;      // mixed codes: the box shows "multi" and is disabled
    std::string magBase;            // magBaseEdit
    bool hasMagnetic = false;       // magneticDataCheck, and the group enabled
    // "Gravity survey".
    std::string gravHeight;         // gravHeightEdit
    bool gravLevel = false;         // gravLevelCheck
    int gravType = 0;               // gravTypeCombo: "Gz", "Grz", "Grx"
    bool gravTypeMulti = false;
    std::string gravBase;           // gravBaseEdit
    std::string dcShift = "0";      // dcShiftEdit, mGal
    bool invertDC = false;          // invertDcCheck
    bool hasGravity = false;        // gravityDataCheck
    // Height boxes and level boxes usable (a surface line).
    bool heightsEnabled = true;
};

// Fills `f` from the line (completing its settings: lengthened to 18 entries, the add-incident
// flag and intensity from the survey's magnetic data, inclination, declination, intensity and
// azimuth from earlier lines or the plan end points, and empty settings of other lines made).
// The height texts of `f` are kept from the last showing when they are numbers.
void LoadLineSettings(survey &s, int line, ObservationFields &f);

// Writes `f` back into the line's settings and the active line's points (every point of the
// survey for the heights when copyToOthers). Heights, inclination, declination, intensity and
// azimuth must be numbers: otherwise nothing is written and the message names the field.
Expected<void> ApplyLineSettings(survey &s, int line, const ObservationFields &f,
                                 bool copyToOthers);

// The DC shift of a homogeneous section of `density` g/cm³ against the observed Gz data of the
// active line: RobustMean(observed) − RobustMean(matrix · density), the matrix being the active
// line's sensitivities. Missing without such data or without a matrix.
double BackgroundDcShift(const survey &s, const ForwardMatrix &matrix, double density);

} // namespace kestrane
