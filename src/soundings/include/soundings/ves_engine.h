#pragma once
// The VES engine: apparent resistivities of four-electrode readings over a horizontally layered
// earth and their derivatives by the layer resistivities and thicknesses. The potential of a
// point source is the zero-order Hankel transform of the layers' resistivity transform; the
// engine evaluates it with a filter it designs itself (a Gaussian basis fitted at 90 abscissae
// through an SVD pseudo-inverse) and keeps one filter row per distinct electrode distance of the
// line.
//
// The engine also holds the active line's VES stations (the line record's own array, reached
// through a source the owner sets) and ties them to the layered model: each station's 1D model
// and the section nodes that bracket it.
//
// Units: metres, ohm·m.

#include <functional>
#include <string>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "survey/layers.h"
#include "survey/soundings.h"

namespace kestrane {

inline constexpr int kVESAbscissae = 90;
// A distance at or beyond this marks an absent electrode; its distances are set to kVESAbsent.
inline constexpr double kVESAbsentLimit = 1e10;
inline constexpr double kVESAbsent = 1e30;
// The position the station dialog gives an unchecked station: outside every mesh.
inline constexpr double kStationUnused = 1e19;
// tanh(x) is taken as ±1 beyond this argument so that the recursion never overflows.
inline constexpr double kTanhClamp = 40.0;

// The basis function u·e^(−u²), u = λ/λj, and its zero-order Hankel transform
// ∫0..∞ basis(λ)·J0(λr) dλ = λj·e^(−r²λj²/4)/2.
Extended VESBasisKernel(Extended lambdaj, Extended lambda);
Extended VESBasisTransform(Extended r, Extended lambdaj);
// The pseudo-inverse of a square matrix by SVD; singular values below 1e-12 of the largest are
// dropped. Empty for an empty matrix.
araroffloatM PseudoInverse(const araroffloatM &m);

// A reading of an array symmetric about the sounding centre: A = −AB/2, B = AB/2, M = −MN/2,
// N = MN/2, the observed value as given, nothing computed yet.
vesreading SymmetricReading(double ab2, double mn, double rhoobs = kMissing);

// tanh with the ±40 clamp.
double ClampedTanh(double x);
// The resistivity transform T0(λ) of the layers (ρ0 … ρL top first, h0 … h(L−1)).
double ResistivityTransform(const arofdoubleM &rho, const arofdoubleM &h, double lambda);
// Column i of the (2L + 1) × 90 kernel-derivative matrix: ∂(T0 − ρ0)/∂ρj in rows 0 … L,
// ∂T0/∂hj in rows L + 1 … 2L, at λ.
void VESKernelDerivatives(const arofdoubleM &rho, const arofdoubleM &h, int i, double lambda,
                          ararofdoubleM &matrix);
// Σ a_i·b_i over the length of b.
double DotProduct(const arofdoubleM &a, const arofdoubleM &b);
// The first index whose value equals x exactly, −1 when none.
int IndexOfExact(const arofdoubleM &list, double x);

// The derivatives of a station's computed apparent resistivities: one row per resistivity
// (L + 1) and per thickness (L), one column per reading.
struct VESDerivatives {
    ararofdoubleM drho;
    ararofdoubleM dthick;
};

// The mesh's x range: stations outside [x0, xlast] are dropped.
struct StationRange {
    double x0 = 0.0;
    double xlast = 0.0;
};

// "Stations positions": one row per station with its number, name, position and a "use" box.
// The readers show it after a file is read and take back each row's position (kMissing when the
// cell is not a number) and box.
class StationPositionsDialog
{
public:
    struct Row {
        std::string name;
        double position = 0.0;
    };
    struct Answer {
        double position = kMissing;
        bool use = true;
    };
    virtual ~StationPositionsDialog() = default;
    virtual std::vector<Answer> confirm(const std::vector<Row> &rows) = 0;
};

// Shows the dialog over the stations and applies its answers: a position that is a number
// replaces the station's, an unchecked station moves to kStationUnused.
template <typename Stations> void ApplyStationPositions(Stations &stations, StationPositionsDialog &dialog)
{
    std::vector<StationPositionsDialog::Row> rows;
    rows.reserve(stations.size());
    for (const auto &s : stations)
        rows.push_back({s.name, s.position});
    const std::vector<StationPositionsDialog::Answer> answers = dialog.confirm(rows);
    for (std::size_t i = 0; i < stations.size() && i < answers.size(); ++i) {
        if (!isMissing(answers[i].position))
            stations[i].position = answers[i].position;
        if (!answers[i].use)
            stations[i].position = kStationUnused;
    }
}

class VESEngine
{
public:
    VESEngine() = default;
    VESEngine(const VESEngine &) = delete;
    VESEngine &operator=(const VESEngine &) = delete;

    // The current stations: the array the source gives at each use (null: none). The owner points
    // it at the active line's record.
    void setStationSource(std::function<starr *()> source) { m_source = std::move(source); }
    void setStations(starr *stations)
    {
        m_source = [stations] { return stations; };
    }
    starr *stations() const { return m_source ? m_source() : nullptr; }

    // The abscissae λ0 … λ89 (1e-8 … 1e3 1/m, log-spaced) and the filter matrix, made on first use.
    const aroffloatM &abscissae();
    const araroffloatM &filter();
    void VESDesignFilter();
    // The 90 weights w_i(r): Σ w_i·K(λi) ≈ ∫0..∞ K(λ)·J0(λr) dλ.
    arofdoubleM VESFilterRow(double r);

    // The distance cache and its filter rows.
    const arofdoubleM &distances() const { return m_distances; }
    const ararofdoubleM &filterRows() const { return m_rows; }
    void clearCache();

    // Distances, geometric factors and reading order of every current station from the
    // electrode positions. A reading without a finite, non-zero geometric factor (MN = 0, an
    // electrode on another) is dropped with a warning naming its station and AB/2.
    void VESReadingGeometry();
    // The cache indices of a station's readings (designs the filter on first use).
    void VESPrepareStation(statp &station);
    // Empties the cache and prepares every current station.
    void VESPrepareAll();
    // The computed apparent resistivity of every reading of the station for the 1D model (also
    // stored in the readings); missing for a model without layers, with a resistivity that is
    // not positive or a negative thickness. Stale cache indices are repaired first.
    arofdoubleM VESForward(const arofdoubleM &rho, const arofdoubleM &h, statp &station);
    // T0(λi) − ρ0 at the 90 abscissae; zeros for a model that cannot be computed.
    arofdoubleM VESKernelSamples(const arofdoubleM &rho, const arofdoubleM &h);
    // VESForward of every current station with its own model.
    void VESForwardAll();
    VESDerivatives VESSensitivity(const arofdoubleM &rho, const arofdoubleM &h, statp &station);

    // After a file read: the station dialog, stations unchecked or outside the range dropped,
    // stations sorted by position, the reading geometry, a fresh cache.
    void VESStationsSetup(const StationRange &range, StationPositionsDialog &dialog);
    void DropVESStationsOutside(const StationRange &range);
    // Every current station's 1D model from the layered model and its relief (x, depth).
    void VESStationModels(const alayers &layers, const arofcomplexM &relief);
    // Every current station's brackets and weights, and the two first-index tables.
    void VESStationWeights(const alayers &layers);
    arofintM vesrhooffset;   // per layer, its first resistivity node among all layers'
    arofintM vesdepthoffset; // per internal boundary, its first node among those boundaries'

    // Messages of dropped readings and crossing boundaries; taking them empties the list.
    std::vector<Error> takeWarnings();

private:
    bool indicesValid(const statp &station) const;
    // Per cached distance of the station's readings: (Σ row·kernel + rho0/r when asked)/(2π);
    // kMissing for distances the station does not use.
    void potentials(const arofdoubleM &kernel, double rho0, const statp &station, bool homogeneousTerm,
                    arofdoubleM &cache) const;

    std::function<starr *()> m_source;
    aroffloatM m_lambda;
    araroffloatM m_filter;
    arofdoubleM m_distances;
    ararofdoubleM m_rows;
    std::vector<Error> m_warnings;
};

} // namespace kestrane
