#pragma once
// The TEM/FEM engine's own data: the caches that live as long as the engine (filter designs,
// the distance list with its Hankel weights, folded loop filters, pulse weights) and the work
// data of one sounding while it is prepared and computed. The stored sounding records
// (survey/soundings.h) stay untouched by the engine; a forward run fills a `SoundingWork`.

#include <array>
#include <map>
#include <vector>

#include "numerics/arrays.h"
#include "soundings/filter_design.h"
#include "survey/soundings.h"

namespace kestrane {

// One entry of the pulse-weight cache: sine/cosine weights for one time of one waveform. The
// first five fields are its key: receivers with equal times but different gate windows, or a
// waveform whose turn-off ramp is integrated by the Gauss rule, get entries of their own.
struct timepulserecord {
    arofcomplexM events; // the waveform steps the weights were built from
    bool dbdt = false;
    double time = 0.0;
    double width = 0.0;  // the gate window, s (0: an instantaneous sample)
    double ramp = 0.0;   // the turn-off ramp replaced by the Gauss rule, s (0: none)
    arofdoubleM weights; // one per frequency of the Fourier design
};

// One folded loop filter: the whole geometry of a loop or coil receiver facing a wire or loop
// transmitter in one weight per Hankel abscissa. The first six fields are its key.
struct loopoptfilt {
    int txtype = 0;
    int rxtype = 0;
    arofcomplexM txpoints; // as the geometry was prepared (after any exchange)
    arofcomplexM rxpoints;
    arofdoubleM weights;   // one per abscissa
    double dz = 0.0;       // txheight - rxheight
    double staticpart = 0.0; // the free-space (Biot–Savart) field
};

// Every distinct transmitter-receiver distance met so far. Looking a distance up finds the first
// entry within 1e-13 relative (as AddDistance over a plain list does) through a sorted index, so
// a survey of many soundings does not scan the whole list for every offset.
class DistanceList
{
public:
    // The index of the first entry within 1e-13 relative of r; r is appended when there is none.
    int add(double r);
    const arofdoubleM &values() const { return m_values; }
    int size() const { return static_cast<int>(m_values.size()); }
    double operator[](int i) const { return m_values[static_cast<std::size_t>(i)]; }

private:
    arofdoubleM m_values;
    std::map<double, int> m_order;
};

// The caches of one TEM engine. Nothing here is cleared while the engine lives: every sounding
// and every run shares the designs, distances, weights and filters found before.
struct EMFilterCache {
    FilterDesignCache design;
    arofdoubleM lambdas;     // the Hankel abscissae (kHankelAbscissae, 1e-12 … 5000 1/m)
    DistanceList distances;
    ararofdoubleM j0weights; // per distance, the order-0 weights, one per abscissa
    ararofdoubleM j1weights; // per distance, the order-1 weights
    std::vector<loopoptfilt> loopfilters;
    std::vector<timepulserecord> pulsecache;
};

// The geometry of one receiver against its transmitter, made by PrepareGeometry. A receiver's
// integration points are rxrows × rxcols points (a loop 5 × 5, a line 5 × 1, a point 1 × 1),
// point p = j·rxcols + k; offsets are (along, across) the transmitter segment.
struct ReceiverGeometry {
    double rxnorm = 1.0; // MN length or loop area of the points as prepared, else 1
    int txgauss = 1;     // Gauss points per transmitter segment, or per piece of it
    int rxgauss = 1;     // Gauss points per receiver direction
    int rxrows = 0;
    int rxcols = 0;
    arofdoubleM rxweights; // per integration point, the product of its two Gauss weights

    // Per transmitter segment (zero-length segments are left out).
    arofdoubleM seglen;
    // The segment's transmitter integration points: txgauss Gauss points on each of segpieces
    // equal pieces (a wire or loop side cut where the receiver is near it), and each point's
    // weight, its Gauss weight times the length of its piece.
    arofintM segpieces;
    ararofdoubleM txweights;
    arofcomplexM segdir; // receiver direction (cos, sin) in the segment frame; 0 for loops and coils
    std::vector<std::array<complexM, 2>> segends; // the two ends in the segment frame
    ararofcomplexM rxlocal;                       // [segment][point]: integration points
    arararofcomplexM segoffsets;                  // [segment][tx integration point][point]
    std::vector<ararofintM> segdist;              // global distance index of each segoffsets entry
    std::vector<ararofintM> segslot;              // its position in the sounding's distindex
    // Offsets from segment end e to every point, only for electric and horizontal-magnetic
    // receivers facing an electric source: [end][segment][point].
    std::array<ararofcomplexM, 2> endoffsets{};
    std::array<ararofintM, 2> enddist{};
    std::array<ararofintM, 2> endslot{};

    bool useloopfilter = false;
    int loopfilter = -1; // index into EMFilterCache::loopfilters
};

// One receiver's work: its geometry, then the times and responses of the forward.
struct ReceiverWork : ReceiverGeometry {
    arofdoubleM rtimes;     // times that carry an observed value
    arofdoubleM rtimesprev; // rtimes when the time weights were made
    arofdoubleM rkeys;      // their sweep counts, when the line has them
    arofdoubleM rkeysprev;  // rkeys when the time weights were made
    std::vector<timerecord> pulses; // the receiver's waveforms as the time weights took them
    arofintM pulseindex;    // per time, entry of EMFilterCache::pulsecache
    arofintM pulsechoice;   // per time, the waveform used (an index into `pulses`)
    arofcomplexM drhofreq;  // per layer, d response / d resistivity at the current frequency
    arofcomplexM dthickfreq;
    double dc = 0.0;        // real response at the first frequency of the time-domain list
    arofcomplexM resp;      // per time (real part) or per frequency
    std::array<ararofcomplexM, 2> dresp{}; // [resistivity | thickness][layer][time]
    std::array<arofdoubleM, 2> ddc{};
};

// One sounding's work. The integral flags are per entry of `distindex`.
struct SoundingWork {
    bool prepared = false;
    arofintM distindex; // global distance indices the sounding uses
    arofboolM needex, needey, needhx, needhy, needhz, needtm, needte;
    bool tmneeded = false;
    bool allloopfilter = false;
    bool anyloopfilter = false;
    std::vector<ReceiverWork> receivers;
};

} // namespace kestrane
