#pragma once
// The TEM/FEM engine: the response of every receiver of one sounding over a layered earth, in
// the frequency domain and, through sine/cosine weights that hold the transmitter waveform and
// the gate windows, in the time domain, with analytic derivatives by every layer's resistivity
// and thickness.
//
// One TEMEngine holds what lives as long as the program: the filter designs, the distance list
// with its Hankel weights, the folded loop filters, the pulse weights (EMFilterCache) and the
// worker pool over the Hankel abscissae. One engine serves the program; tests make their own. The
// stored sounding records are only read: a forward run writes the sounding's SoundingWork.
//
// Field values: frequency-domain responses are H (A/m) for magnetic receivers and E (V/m) or the
// voltage of a line for electric ones, per unit transmitter current or moment. Time-domain
// responses of magnetic receivers are μ0·h (T) for B-field receivers and −μ0·∂h/∂t for dB/dt
// receivers, after the transmitter current stops (a step-off or the given waveform).

#include <array>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/worker_pool.h"
#include "soundings/layer_kernel.h"
#include "soundings/tem_work.h"
#include "survey/soundings.h"

namespace kestrane {

// The seven Hankel integrals of one frequency: slots 0 … 5 per entry of the sounding's
// `distindex`, slot 6 per receiver (its folded loop filter).
using EMSlots = std::array<arofcomplexM, 7>;

inline constexpr int kTEMPoolLimit = 10;
// The step that stands in for a current still flowing at a B-field receiver's time.
inline constexpr double kOnTimeStep = 1e-8; // s

// Whether the engine has formulas for this transmitter and receiver kind: an electric dipole
// gives no vertical magnetic field to loops and coils, a horizontal magnetic dipole no electric
// field, and unknown kinds nothing.
bool ReceiverComputable(int txtype, int rxtype);
// Fails, naming the receiver, when a receiver of the sounding is not computable; readers refuse
// such soundings rather than fit zeros.
Expected<void> SoundingSupported(const multireceiver &tx);

// The first entry within 1e-8 (absolute) of `value`, −1 when none.
int FindPeriod(const arofdoubleM &list, double value);
// The entries whose mask value is not the missing marker.
arofdoubleM CompactByMask(const arofdoubleM &list, const arofdoubleM &mask);
// The compacted entries spread back over the mask, the missing marker elsewhere (complex: in both
// parts). Entries the compacted list lacks are missing too.
arofdoubleM ExpandByMask(const arofdoubleM &compact, const arofdoubleM &mask);
arofcomplexM ExpandComplexByMask(const arofcomplexM &compact, const arofdoubleM &mask);

// The default waveform record (a parametric pulse with unset length and pause) and a copy.
timerecord InitTimeRecord();
timerecord CopyTimeRecord(const timerecord &source);

// Builds `waveform` and `events` of one waveform: a pulse length below 0 or above 1e4 s (or 0,
// which gives no pulse at all) makes a parametric pulse an ideal step; a negative pause takes the
// pulse length; events are the (time, current decrease) steps of every pulse, the latest first.
void BuildWaveformEvents(timerecord &pulse);

class TEMEngine
{
public:
    // A pool of min(10, threads) workers, threads = the processors unless a positive count is
    // given (tests force sizes); with fewer than two the calling thread computes the kernel.
    explicit TEMEngine(int threads = 0);
    TEMEngine(const TEMEngine &) = delete;
    TEMEngine &operator=(const TEMEngine &) = delete;

    // Time-domain data (true) or frequency-domain data (periods in `rtimes`).
    bool timeDomain() const { return m_timedomain; }
    void setTimeDomain(bool on) { m_timedomain = on; }

    EMFilterCache &cache() { return m_cache; }
    const EMFilterCache &cache() const { return m_cache; }
    int poolSize() const { return m_pool.size(); }
    // The angular frequencies of the last run.
    const arofdoubleM &freqlist() const { return m_freqlist; }
    // The TE and TM surface values per abscissa of the last frequency.
    const arofcomplexM &kernelte() const { return m_kernelte; }
    const arofcomplexM &kerneltm() const { return m_kerneltm; }

    // The geometry (unless `work.prepared`) and each receiver's time weights (unless prepared
    // and its times and keys are those the weights were made for); sets `prepared`.
    void PrepareSounding(const multireceiver &tx, SoundingWork &work);
    // Waveform events, `pulsechoice` and `pulseindex` of receiver `index` for its `rtimes`,
    // designing the pulse weights not yet cached. Time domain only.
    void PrepareTimeWeights(const multireceiver &tx, int index, SoundingWork &work);

    // Fills `resp` of every receiver for its `rtimes` (times, or periods in the frequency
    // domain); with `derivatives` also `dc`, `ddc` and `dresp`. The sounding is prepared again
    // on every call (cached filters are reused). Fails, computing nothing, for a receiver the
    // engine cannot compute, an empty model, resistivities that are not positive, thicknesses
    // that are negative or missing, or periods that are not positive.
    Expected<void> TEMForwardSounding(const multireceiver &tx, SoundingWork &work, bool derivatives,
                                      const arofdoubleM &rho, const arofdoubleM &thick);

    // The Hankel integrals of one frequency ω for a prepared sounding; with `derivatives` also
    // their derivatives by each layer's resistivity (N) and thickness (N − 1). Sets kernelte,
    // kerneltm and the current frequency.
    void HankelTransform(bool derivatives, const multireceiver &tx, const SoundingWork &work,
                         const arofcomplexM &rho, std::vector<EMSlots> &drho,
                         std::vector<EMSlots> &dthick, EMSlots &slots, const arofdoubleM &thick,
                         double omega);
    // Receiver `index`'s field at the current frequency from the slots.
    complexM ReceiverField(const multireceiver &tx, const SoundingWork &work, int index,
                           const EMSlots &slots) const;
    // Adds frequency c's part to receiver `index`'s time responses (time domain) or sets its
    // column c (frequency domain), with the derivatives when asked.
    void AccumulateReceiver(bool derivatives, const multireceiver &tx, SoundingWork &work, int index,
                            const EMSlots &slots, const std::vector<EMSlots> &drho,
                            const std::vector<EMSlots> &dthick, int c);

private:
    void runKernel(bool derivatives, bool tm, const arofcomplexM &rho, const arofdoubleM &thick);
    void kernelRange(int begin, int end);

    bool m_timedomain = true;
    EMFilterCache m_cache;
    arofdoubleM m_freqlist;
    double m_omega = 0.0;
    complexM m_iwm{0.0, 0.0}; // iωμ0 of the current frequency
    arofcomplexM m_layergamma;

    // The kernel of the current frequency per abscissa; the derivatives abscissa by abscissa
    // (N, or N − 1 for thicknesses, entries each), written by the workers in disjoint blocks.
    arofcomplexM m_kernelte, m_kerneltm;
    arofcomplexM m_dyrho, m_dythick, m_dzrho, m_dzthick;
    // The job's inputs while the workers run.
    struct KernelJob {
        bool derivatives = false;
        bool tm = false;
        const arofcomplexM *rho = nullptr;
        const arofdoubleM *thick = nullptr;
    } m_job;

    // Per-abscissa terms of the slot sums, kept between frequencies.
    std::array<arofcomplexM, 6> m_terms;
    arofcomplexM m_b, m_cb, m_t, m_dz, m_gb, m_gt;

    // Last: its workers stop before anything they read is freed.
    WorkerPool m_pool;
};

} // namespace kestrane
