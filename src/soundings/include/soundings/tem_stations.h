#pragma once
// TEM and FEM soundings as one dataset of the layered joint inversion: each station's 1D model
// taken from the layered section at its position, its computed data combined from the receivers
// by the sounding's mode, the numbering of its data as rows of the joint data vector, its
// Jacobian rows by the layer resistivities and thicknesses, and the threshold of the signed-log
// transform under which the inversion compares sign-changing signals.
//
// Depths are those of the layered model: metres below the highest relief point, the frame in
// which the relief and the layer boundaries are given.
//
// Units: the forward gives time-domain data in microvolts (as the files hold them), the Jacobian
// in volts; the inversion's sensitivities apply the factor 1e6 themselves.

#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "soundings/tem_engine.h"
#include "survey/layers.h"
#include "survey/soundings.h"

namespace kestrane {

// The parameter kind of a layer that holds its resistivities (ohm·m).
inline constexpr int kResistivityKind = 3;
// Added to the denominators of the ratio modes so that a zero response gives a finite datum.
inline constexpr double kRatioGuard = 1e-15;

// The masks of one station's data rows: in the time domain the signal rows themselves (missing
// where no datum), in the frequency domain 1.0 where the phase or the amplitude is present.
ararofdoubleM DataMask(bool timedomain, const ararofdoubleM &signal, const ararofdoubleM &amplitude);

// The derivatives of one station's data. Time domain: per output row g, the columns
// g·times + t; frequency domain: per output row g, the amplitude derivatives at
// g·2·times + t, then the phase derivatives (degrees) at g·2·times + times + t. Masked
// columns hold 0.
struct TEMJacobianResult {
    ararofdoubleM drho;   // [layer][column], N rows
    ararofdoubleM dthick; // [layer][column], N − 1 rows
    // Columns whose combination divides by a zero response: their derivative is 0, and the
    // inversion should not trust the datum.
    arofboolM flagged;
};

// Receiver 0's free-space field over the line's times (missing where not computed), for the
// frequency-domain mode 7.
struct FreeSpaceField {
    multireceiver geometry; // the transmitter record the field was computed for (mode ignored)
    arofcomplexM field;
};

// One transmitter's forward for the given masks: each receiver's response over the line's times
// (missing where masked; scaled by the receiver's `scale` in the time domain), and the index of
// every time of the last mask among the line's times. `work` keeps the sounding's geometry.
Expected<void> SoundingForward(TEMEngine &engine, const multireceiver &tx, const ararofdoubleM &masks,
                               const arofdoubleM &times, const arofdoubleM &timekeys, const arofdoubleM &rho,
                               const arofdoubleM &thick, SoundingWork &work, ararofcomplexM &results,
                               arofintM &timemap);

// One transmitter's derivatives combined by its mode (see TEMJacobianResult). `freeSpace` is
// receiver 0's free-space field over the line's times for the frequency-domain mode 7.
Expected<TEMJacobianResult> SoundingJacobian(TEMEngine &engine, const multireceiver &tx,
                                             const ararofdoubleM &masks, const arofdoubleM &times,
                                             const arofdoubleM &timekeys, const arofdoubleM &rho,
                                             const arofdoubleM &thick, SoundingWork &work,
                                             const arofcomplexM *freeSpace);

// The soundings of the active line as the joint inversion uses them. Holds the engine and the
// line's ProfileData by reference; the caller keeps both alive.
class TEMStations
{
public:
    TEMStations(TEMEngine &engine, ProfileData &data);

    // The layered model in use; the inversion assigns its current layers before it calls
    // TEMStationSetup, TEMDataIndex or TEMStationModels.
    alayers emlayers;
    // The model section's relief, (X node, depth below the highest point), the top of the first
    // layer; its first and last x are the model's x range when there are no layers.
    arofcomplexM relief;

    int temdatacount = 0;
    arofintM temrhooffset;   // per layer, its first resistivity node among the parameters
    arofintM temdepthoffset; // per layer but the last, the first boundary node of the layer below
    double temlogthreshold = 1.0;
    // The line-time index of each time of the last mask of the last forward.
    arofintM timemap;

    ProfileData &data() { return m_data; }
    TEMEngine &engine() { return m_engine; }

    // Offsets, and every station's boundary and parameter nodes with their weights.
    void TEMStationSetup();
    // Every station's `dindex` and `temdatacount`; then SignedLogThreshold.
    void TEMDataIndex();
    // Every station's `rho` and `thick` from `emlayers`. A thickness that the boundaries make
    // negative (crossing boundaries) becomes 0 and leaves a warning.
    void TEMStationModels();
    // TEMStationForward for every station in order; stops at the first failure.
    Expected<void> TEMForwardAll();
    // A station's `dcalc`, `dlast`, `computed` and, for modes 1 and 2, its `dccomb`. A station
    // without `rho` is left as it is.
    Expected<void> TEMStationForward(StationData &station);
    // The derivatives of station `index`'s data by its layer resistivities and thicknesses, in
    // volts in the time domain.
    Expected<TEMJacobianResult> TEMJacobian(int index);
    // The signed-log threshold from the time-domain signals; unchanged in the frequency domain,
    // and when the data give no pair of values of equal sign.
    void SignedLogThreshold();
    // Removes the stations outside the model's x range; the rest keep their order.
    void ClipStationsToModel();

    // Messages left by TEMStationModels (crossing boundaries); taking them empties the list.
    std::vector<Error> takeWarnings();
    // Forgets the free-space fields (a new run, or other times).
    void resetFreeSpace() { m_freeSpace.clear(); }

private:
    Expected<const arofcomplexM *> freeSpaceFor(const StationData &station, SoundingWork &work);
    SoundingWork &workFor(const StationData &station);

    TEMEngine &m_engine;
    ProfileData &m_data;
    std::vector<FreeSpaceField> m_freeSpace;
    arofdoubleM m_freeSpaceTimes; // the line's times the cached fields were computed over
    std::vector<SoundingWork> m_work; // per station
    std::vector<Error> m_warnings;
};

} // namespace kestrane
