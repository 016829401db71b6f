#pragma once
// The MT engine: apparent resistivities and phases of a magnetotelluric station over a
// horizontally layered earth (the layer impedance recursion), their exact derivatives by the
// layer resistivities and thicknesses, and the stations of the active line tied to the layered
// model (each station's 1D model and the section nodes that bracket it).
//
// Units: seconds, metres, ohm·m, degrees.

#include <functional>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "soundings/ves_engine.h" // StationRange
#include "survey/layers.h"
#include "survey/soundings.h"

namespace kestrane {

// −8π²·10⁻⁷: ω·μ0 = 8π²·10⁻⁷/T.
inline constexpr double kMTConstant = -7.895683520871488e-6;

// The computed apparent resistivities and phases of the station's periods from its model
// (`model.rho`, `model.thick`). A period that is missing or not positive, or a model that is
// empty or not positive, gives missing values.
void MTForward(tmstation &station);

// The derivatives at one period of the apparent resistivity and of the phase by ρ0 … ρN (the
// first N + 1 entries) and h0 … h(N−1) (the next N). False, with zeros, when the period or the
// model cannot be computed.
bool MTPeriodSensitivity(const arofdoubleM &rho, const arofdoubleM &h, double period, arofdoubleM &drhoa,
                         arofdoubleM &dphase);

// The derivatives of a station's computed data: rows per resistivity (N + 1) and per thickness
// (N); 2·P columns, the apparent resistivities of the P periods, then their phases.
struct MTDerivatives {
    ararofdoubleM drho;
    ararofdoubleM dthick;
};
// All periods as one matrix of (N + 1) + N rows by 2·P columns.
ararofdoubleM MTStationSensitivityMatrix(const tmstation &station);
MTDerivatives MTSensitivity(const tmstation &station);

// Removes the stations outside the range; the others keep their order.
void DropMTStationsOutside(tmstations &stations, const StationRange &range);

// The active line's MT stations (the line record's own array, reached through a source the
// owner sets) in the layered mode.
class MTStations
{
public:
    void setStationSource(std::function<tmstations *()> source) { m_source = std::move(source); }
    void setStations(tmstations *stations)
    {
        m_source = [stations] { return stations; };
    }
    tmstations *stations() const { return m_source ? m_source() : nullptr; }

    void MTForwardAll();
    // Every current station's 1D model from the layered model and its relief (x, depth).
    void MTStationModels(const alayers &layers, const arofcomplexM &relief);
    // Every current station's brackets and weights, and the two first-index tables.
    void MTStationWeights(const alayers &layers);
    arofintM mtrhooffset;   // per layer, its first resistivity node among all layers'
    arofintM mtdepthoffset; // per internal boundary, its first node among those boundaries'

    // Messages of crossing boundaries; taking them empties the list.
    std::vector<Error> takeWarnings();

private:
    std::function<tmstations *()> m_source;
    std::vector<Error> m_warnings;
};

} // namespace kestrane
