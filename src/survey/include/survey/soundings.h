#pragma once
// Sounding data a line carries besides its potential-field points: seismic refraction shots, TEM
// soundings, VES and MT stations. The sounding module fills these records in; the survey only
// stores and copies them.

#include <string>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

// A seismic shot with its receivers.
struct aasource {
    double x = 0.0;              // shot position
    double z = 0.0;              // shot elevation; the first-arrival reader leaves it 0
    double depth = 0.0;          // shot depth below the surface
    arofdoubleM receiverx;       // receiver positions
    arofdoubleM receiverdepth;   // receiver depths below the surface
    arofdoubleM calctimes;       // computed first-arrival times, one per receiver
    friend bool operator==(const aasource &, const aasource &) = default;
};
using adatasurv = std::vector<aasource>;

// A TEM or FEM sounding.
struct StationData {
    double position = 0.0; // position along the line
    friend bool operator==(const StationData &, const StationData &) = default;
};
using arStationData = std::vector<StationData>;

// The TEM soundings of a line.
struct ProfileData {
    arofdoubleM times;       // times or frequencies of the soundings
    arStationData stations;
    friend bool operator==(const ProfileData &, const ProfileData &) = default;
};

// A VES station.
struct statp {
    double position = 0.0;
    std::string name;
    friend bool operator==(const statp &, const statp &) = default;
};
using starr = std::vector<statp>;

// An MT station.
struct tmstation {
    double position = 0.0;
    std::string name;
    friend bool operator==(const tmstation &, const tmstation &) = default;
};
using tmstations = std::vector<tmstation>;

} // namespace kestrane
