#pragma once
// Sounding data a line carries besides its potential-field points: seismic refraction shots, TEM
// and FEM soundings, VES and MT stations. The sounding readers fill these records and the project
// file stores them; the engines keep their work data in their own structures, never here.

#include <array>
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
    arofdoubleM times;           // observed first-arrival times, one per receiver, s
    arofdoubleM calctimes;       // computed first-arrival times, one per receiver
    friend bool operator==(const aasource &, const aasource &) = default;
};
using adatasurv = std::vector<aasource>;

// ---- TEM / FEM soundings -------------------------------------------------------------------
// Units: metres, seconds, ohm·m. Time-domain signals in microvolts; frequency-domain amplitudes
// in the file's units and phases in degrees. A "time" is a period in seconds for frequency-domain
// data.

// Transmitter kinds (`txtype`, the absolute value of `txcode`).
inline constexpr int kTxVerticalDipole = 0;   // vertical magnetic dipole at the first point
inline constexpr int kTxElectricDipole = 1;   // unit horizontal electric dipole along point 2
inline constexpr int kTxGroundedLine = 2;     // wire AB between the two points
inline constexpr int kTxLoop = 3;             // closed loop along the polygon (first point repeated)
inline constexpr int kTxHorizontalDipole = 4; // unit horizontal magnetic dipole, axis point 2
// The signed code of a grounded line whose transmitter and receiver points change roles during
// the geometry preparation (reciprocity).
inline constexpr int kTxCodeExchanged = -2;

// Receiver kinds (`rxtype`).
inline constexpr int kRxElectric = 0;   // electric field at the midpoint, along point 1 -> point 2
inline constexpr int kRxLine = 1;       // line MN: the electric field integrated along it
inline constexpr int kRxLoop = 2;       // loop: vertical magnetic field integrated over its area
inline constexpr int kRxCoil = 3;       // point sensor of the vertical magnetic field
inline constexpr int kRxHorizontal = 4; // horizontal magnetic field at the midpoint

// Transmitter waveform kinds (`wavekind`).
inline constexpr int kWaveStep = 0;       // ideal step turn-off
inline constexpr int kWaveParametric = 1; // pulse given by length, pause and ramps
inline constexpr int kWaveTabulated = 2;  // waveform points read from the file

// One transmitter waveform. A new record is a parametric pulse whose length and pause are unset
// (negative: the engine takes such a pulse as an ideal step).
struct timerecord {
    int wavekind = kWaveParametric;
    double pulselen = -1.0; // s, from the start of the turn-on to the end of the turn-off
    double offtime = -1.0;  // s, pause between pulses
    int periods = 1;        // number of pulses
    int unipolar = 0;       // 0: successive pulses alternate in sign
    double rampon = 0.0;    // s
    double rampoff = 0.0;   // s
    arofcomplexM events;    // (time, amplitude) steps derived from the waveform by the engine
    arofcomplexM waveform;  // (time, relative current), time 0 at the start of the turn-off
    friend bool operator==(const timerecord &, const timerecord &) = default;
};

// One row of a receiver's file: the time, its sweep count, the gate window and the waveform used.
struct gaterecord {
    double time = 0.0;  // s
    double key = 0.0;   // sweep count (1.0 when the file has none)
    double width = 0.0; // s; 0 is an instantaneous sample
    int waveform = 0;   // index into the receiver's `pulses` (the file's 1-based number less one)
    friend bool operator==(const gaterecord &, const gaterecord &) = default;
};

// One receiver as read from a file. The engine's per-receiver work (geometry, time weights,
// responses) is kept apart, so a copied or stored receiver carries only what defines it.
struct ABCDMNOPrecords {
    std::vector<timerecord> pulses; // waveforms that this receiver's times use
    std::vector<gaterecord> gates;  // per file row
    bool dbdt = false;              // measures the time derivative of the magnetic field
    int rxtype = kRxElectric;
    arofcomplexM ownsource; // the receiver's own transmitter points; replace `txpoints` if present
    arofcomplexM rxpoints;  // two points, or a loop's four corners and the first again
    double scale = 1.0;     // data scale factor
    double rxnorm = 1.0;    // MN length (kind 1), loop area (kind 2), else 1
    double txnorm = 1.0;    // AB length (grounded line), loop area (loop), else 1
    friend bool operator==(const ABCDMNOPrecords &, const ABCDMNOPrecords &) = default;
};
using ABCDMNOParray = std::vector<ABCDMNOPrecords>;

// How the receivers' values make a station's data (`mode`).
inline constexpr int kModeSeparate = 0;
inline constexpr int kModeMagnitude = 1;
inline constexpr int kModeRatio = 2;
inline constexpr int kModeDifference = 3;

// The transmitter of a sounding with its receivers.
struct multireceiver {
    int mode = kModeSeparate;
    double dccomb = 0.0; // combined dc of the receivers (modes 1 and 2)
    ABCDMNOParray receivers;
    int txtype = kTxVerticalDipole;
    int txcode = 0;        // as read, signed
    arofcomplexM txpoints; // (x, y), m; see the transmitter kinds above
    double txheight = 0.0; // above ground, m
    double rxheight = 0.0; // above ground, m
    friend bool operator==(const multireceiver &, const multireceiver &) = default;
};

// One TEM or FEM sounding.
struct StationData {
    int node1 = 0; // boundary nodes of the layered model's second layer bracketing x
    int node2 = 0;
    double wnode1 = 0.0; // their interpolation weights
    double wnode2 = 0.0;
    std::vector<IntPoint> layernodes; // per layer, the parameter nodes bracketing x
    arofcomplexM layerweights;        // per layer, their weights
    bool computed = false;            // dcalc holds a forward result
    std::string name;
    double x = 0.0; // position along the line, m
    double z = 0.0; // elevation, m
    multireceiver tx;
    double planx = 0.0;
    double plany = 0.0;
    arofdoubleM rho;   // per layer, ohm·m
    arofdoubleM thick; // per layer but the last, m
    // [component][data row][time]: component 0 the frequency-domain amplitude (all missing in the
    // time domain), component 1 the time-domain signal or the frequency-domain phase.
    std::array<ararofdoubleM, 2> dobs{};
    std::array<ararofdoubleM, 2> dcalc{};
    std::array<ararofdoubleM, 2> dlast{};
    std::array<ararofdoubleM, 2> dweight{};
    std::array<ararofintM, 2> dindex{}; // row in the joint data vector, -1 for none
    friend bool operator==(const StationData &, const StationData &) = default;
};
using arStationData = std::vector<StationData>;

// The TEM or FEM soundings of a line.
struct ProfileData {
    arofdoubleM times;    // distinct times (periods) of the line; the data columns follow them
    arofdoubleM timework; // sized at import; carried only
    arofdoubleM timekeys; // sweep count of each time
    bool loaded = false;  // a reader read at least one station
    arStationData stations;
    friend bool operator==(const ProfileData &, const ProfileData &) = default;
};

// Number of data rows of a sounding: one for the magnitude and ratio modes, two for the
// difference mode, else one per receiver.
int DataRowCount(const multireceiver &tx);

// Gives the observed, computed and weight data of a station `rows` rows of `times` columns,
// keeping what is there: new observed and computed slots are missing, new weights 1.0. Readers
// call it as a line's time list grows, so the arrays are never wider than the line's times.
void ResizeSoundingData(StationData &station, int rows, int times);

// ---- VES and MT ----------------------------------------------------------------------------

// Work data of a VES or MT station in the layered forward and inversion, rebuilt before each
// use: the station's 1D model (ohm·m per layer, top first; m per layer but the last), the
// boundary nodes of the second layer bracketing the station and, per layer, the bracketing
// parameter nodes, each with their interpolation weights.
struct StationModel {
    arofdoubleM rho;
    arofdoubleM thick;
    int node1 = 0, node2 = 0;
    double wnode1 = 0.0, wnode2 = 0.0;
    std::vector<IntPoint> layernodes;
    arofcomplexM layerweights;
    friend bool operator==(const StationModel &, const StationModel &) = default;
};

// One VES reading: the electrode distances (1e30 for an absent electrode), the geometric factor
// and the apparent resistivities; the engine works from these, not from electrode positions.
struct vesreading {
    double AM = 0.0, AN = 0.0, BM = 0.0, BN = 0.0; // m
    double ab2 = 0.0;                              // AB/2, m
    std::array<int, 4> cacheindex{-1, -1, -1, -1}; // AM, AN, BM, BN in the distance cache
    double k = 0.0;                                // geometric factor
    double rhoobs = kMissing;                      // observed apparent resistivity, ohm·m
    double rhocalc = kMissing;                     // computed apparent resistivity, ohm·m
    double weight = 1.0;
    double mn = 0.0;                               // MN, m
    // Electrode positions from the sounding centre (A = −AB/2, B = AB/2, M = −MN/2, N = MN/2),
    // kMissing when unset. Only the reading geometry after a file read uses them; the project
    // file keeps the distances instead.
    double A = kMissing, B = kMissing, M = kMissing, N = kMissing;
    int datarow = -1; // row in the joint data vector, −1 for none
    friend bool operator==(const vesreading &, const vesreading &) = default;
};
using vesdata = std::vector<vesreading>;

// A VES station.
struct statp {
    double position = 0.0;
    std::string name;
    vesdata readings;
    StationModel model;
    friend bool operator==(const statp &, const statp &) = default;
};
using starr = std::vector<statp>;

// An MT station.
struct tmstation {
    double position = 0.0;
    std::string name;
    arofdoubleM periods;   // s
    arofdoubleM rhoobs;    // observed apparent resistivities per period, ohm·m; kMissing: none
    arofdoubleM phaseobs;  // observed phases per period, degrees; kMissing: none
    arofdoubleM rhocalc;   // computed apparent resistivities per period
    arofdoubleM phasecalc; // computed phases per period, degrees
    StationModel model;
    // Per period the rows of the apparent resistivity and the phase in the joint data vector
    // (−1 for none).
    arofintM rhoindex;
    arofintM phaseindex;
    friend bool operator==(const tmstation &, const tmstation &) = default;
};
using tmstations = std::vector<tmstation>;

} // namespace kestrane
