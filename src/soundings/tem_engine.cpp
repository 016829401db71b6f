/*
 * Computes the response of a layered earth to an electric or magnetic transmitter, with optional
 * derivatives for each layer's resistivity and thickness, either per period or folded into
 * time-domain weights. TEMForwardSounding checks the model, prepares the geometry and weights,
 * then walks the frequency list. For each frequency HankelTransform runs the layer kernel over the
 * cached abscissae and sums it into slots, ReceiverField combines the slots into one receiver's
 * field, and AccumulateReceiver stores that field or adds it to the time responses.
 * HankelTransform leaves the frequency in m_omega and m_iwm, which the two later steps read, so
 * receivers must be accumulated before the next frequency is transformed.
 */
#include "soundings/tem_engine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>

#include "em_complex.h"
#include "soundings/sounding_geometry.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace kestrane {

using em::Cx;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The reflected term's exponent is capped so that very high abscissae of airborne geometry give
// exp(−5000) = 0 without an underflow of the argument's own making.
constexpr double kMaxExponent = 5000.0;

// The workers compute the kernel with denormals flushed to zero; the calling thread does the same
// while it computes the kernel alone, so every pool size gives the same bits.
class FlushToZeroScope
{
public:
#if defined(__x86_64__) || defined(_M_X64)
    // Bit 0x8000 of the SSE control register is flush-to-zero. The register belongs to the thread,
    // so the setting must be undone: the destructor writes back the whole saved word. On other
    // processors the class is empty and the scope changes nothing.
    FlushToZeroScope() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | 0x8000); }
    ~FlushToZeroScope() { _mm_setcsr(m_saved); }

private:
    unsigned m_saved;
#endif
};

// These three kinds share one slot layout, so slotsNeeded, orderOne, fillTerms, addFreeSpace and
// ReceiverField must all branch on this same test.
bool isElectricSource(int txtype)
{
    return txtype == kTxElectricDipole || txtype == kTxGroundedLine || txtype == kTxLoop;
}

// Which slots a distance needs, by its flags and the transmitter kind (bit s for slot s).
unsigned slotsNeeded(int txtype, const SoundingWork &w, std::size_t d)
{
    const bool ex = w.needex[d], ey = w.needey[d], hx = w.needhx[d], hy = w.needhy[d],
               hz = w.needhz[d], tm = w.needtm[d], te = w.needte[d];
    // Example for an electric source with ex, tm and te set and the rest clear: bit 0 comes from
    // ex with tm, bits 2 and 3 from ex with te, so the mask is 1 + 4 + 8 = 13.
    unsigned m = 0;
    if (isElectricSource(txtype)) {
        if (ex && tm)
            m |= 1u << 0;
        if (ey && tm)
            m |= 1u << 1;
        if (ex && te)
            m |= (1u << 2) | (1u << 3);
        if (hx || hy)
            m |= 1u << 4;
        if (hy && te)
            m |= 1u << 5;
    } else if (txtype == kTxVerticalDipole) {
        if (te && (ex || ey))
            m |= 1u << 0;
        if (te && (hx || hy))
            m |= 1u << 1;
        if (te && hz)
            m |= 1u << 2;
    } else if (txtype == kTxHorizontalDipole) {
        if (te && (hx || hy))
            m |= (1u << 0) | (1u << 1);
        if (te && hz)
            m |= 1u << 2;
    }
    // The mask stays 0 for an unknown transmitter kind or a distance without matching flags;
    // sumDistances then skips the distance and its slots keep the zeros of clearSlots.
    return m;
}

// Whether slot s of this transmitter kind sums against the order-1 weights (else order 0).
bool orderOne(int txtype, int s)
{
    // The order belongs to the term fillTerms writes for the same slot, so the two must change
    // together. For electric sources slots 3 and 5 are left to order 0.
    if (isElectricSource(txtype))
        return s == 0 || s == 1 || s == 2 || s == 4;
    if (txtype == kTxVerticalDipole)
        return s == 0 || s == 1;
    return s == 0 || s == 2; // horizontal magnetic dipole
}

// The per-abscissa terms of the slots from the reflected term b, the sum c + b with the direct
// term, the TM value z and the TM term t (each per abscissa).
void fillTerms(int txtype, unsigned used, const arofdoubleM &lambdas, const arofcomplexM &b,
               const arofcomplexM &cb, const arofcomplexM &z, const arofcomplexM &t,
               std::array<arofcomplexM, 6> &terms)
{
    const std::size_t nl = lambdas.size();
    for (int s = 0; s < 6; ++s) {
        // A skipped slot keeps the array of an earlier call. That does no harm because
        // sumDistances reads a slot only if a distance asks for it, and used is the union of those
        // masks.
        if (!(used & (1u << s)))
            continue;
        arofcomplexM &out = terms[static_cast<std::size_t>(s)];
        out.resize(nl);
        for (std::size_t j = 0; j < nl; ++j) {
            const double l = lambdas[j];
            const Cx bj = b[j];
            Cx v;
            // Slots 2 and 3 take cb, so their direct part is already inside the sum. Slots 4 and 5
            // take the reflected term alone and get their direct part in closed form from
            // addFreeSpace.
            if (isElectricSource(txtype)) {
                switch (s) {
                case 0: v = z[j]; break;
                case 1: v = t[j]; break;
                // The division requires every abscissa to be nonzero.
                case 2: v = Cx(cb[j]) / l; break;
                case 3: v = cb[j]; break;
                case 4: v = bj; break;
                default: v = bj * l; break;
                }
            } else if (txtype == kTxVerticalDipole) {
                switch (s) {
                case 0: v = bj * l; break;
                case 1: v = -(bj * (l * l)); break;
                default: v = bj * (l * l); break;
                }
            } else {
                // The minus signs of slots 0 and 1 are applied here and not in ReceiverField,
                // because addFreeSpace adds the direct part to the same slots with a sign of its
                // own.
                switch (s) {
                case 0: v = -(bj * l); break;
                case 1: v = -(bj * (l * l)); break;
                default: v = bj * (l * l); break;
                }
            }
            out[j] = v;
        }
    }
}

Cx dot(const arofcomplexM &terms, const arofdoubleM &weights)
{
    Cx s;
    // The sum ends with the shorter array, so abscissae without a weight contribute nothing and an
    // empty weight row gives zero.
    const std::size_t n = std::min(terms.size(), weights.size());
    for (std::size_t j = 0; j < n; ++j) {
        s.re += terms[j].re * weights[j];
        s.im += terms[j].im * weights[j];
    }
    return s;
}

// Slots 0 … 5 of every distance of the sounding from the terms.
void sumDistances(int txtype, const SoundingWork &work, const EMFilterCache &cache,
                  const std::array<arofcomplexM, 6> &terms, EMSlots &slots)
{
    for (std::size_t d = 0; d < work.distindex.size(); ++d) {
        const unsigned m = slotsNeeded(txtype, work, d);
        if (!m)
            continue;
        // Two numberings meet here: d counts the distances of this sounding and indexes the slots,
        // while gi is the distance's place in the shared cache and indexes the weights. With
        // distindex = {7, 2}, slot entry 0 is summed with weight row 7.
        const std::size_t gi = static_cast<std::size_t>(work.distindex[d]);
        for (int s = 0; s < 6; ++s)
            if (m & (1u << s))
                slots[static_cast<std::size_t>(s)][d] =
                    dot(terms[static_cast<std::size_t>(s)], orderOne(txtype, s) ? cache.j1weights[gi] : cache.j0weights[gi]);
    }
}

// Slot 6 of every receiver with a folded loop filter: Σ B·λ·W.
void sumLoopFilters(const SoundingWork &work, const EMFilterCache &cache, const arofdoubleM &lambdas,
                    const arofcomplexM &b, arofcomplexM &slot6, bool withStatic)
{
    for (std::size_t i = 0; i < work.receivers.size(); ++i) {
        const ReceiverWork &w = work.receivers[i];
        // Receivers passed over here keep the zero that clearSlots put in slot 6.
        if (!w.useloopfilter || w.loopfilter < 0)
            continue;
        const loopoptfilt &f = cache.loopfilters[static_cast<std::size_t>(w.loopfilter)];
        Cx s;
        const std::size_t n = std::min(lambdas.size(), f.weights.size());
        for (std::size_t j = 0; j < n; ++j)
            s += Cx(b[j]) * (lambdas[j] * f.weights[j]);
        // The static part is real and does not depend on the layers, so the value pass adds it
        // once and the derivative passes leave it out.
        if (withStatic)
            s.re += f.staticpart;
        slot6[i] = s;
    }
}

// The free-space (direct) parts of the slots that carry only the reflected term in their sums.
void addFreeSpace(int txtype, const SoundingWork &work, const EMFilterCache &cache, double d, EMSlots &slots)
{
    for (std::size_t k = 0; k < work.distindex.size(); ++k) {
        const unsigned m = slotsNeeded(txtype, work, k);
        const double r = cache.distances[work.distindex[k]];
        // Here d is the height difference and r the horizontal distance. With d = 3 and r = 4, R
        // is 5, so an electric source gets (5 − 3)/(4·5)/2 = 0.05 in slot 4 and 3/125/2 = 0.012 in
        // slot 5.
        const double R2 = d * d + r * r;
        // A receiver point at the source itself has no defined field.
        if (R2 == 0.0)
            continue;
        const double R = std::sqrt(R2);
        const double R3 = R2 * R, R5 = R3 * R2;
        // Adds to the real part only, and only in slots this distance needs. It must run after
        // sumDistances, which assigns the slots and would overwrite anything added earlier.
        const auto add = [&](int s, double v) {
            if (m & (1u << s))
                slots[static_cast<std::size_t>(s)][k].re += v;
        };
        if (isElectricSource(txtype)) {
            // (R − d)/(r·R) tends to 0 with r.
            add(4, r > 0.0 ? (R - d) / (r * R) / 2.0 : 0.0);
            add(5, d / R3 / 2.0);
        } else if (txtype == kTxVerticalDipole) {
            add(0, r / R3 / 2.0);
            add(1, 3.0 * d * r / R5 / 2.0);
            // At equal heights d is 0 and this becomes −1/(2r³), for example −0.0005 at r = 10.
            add(2, (2.0 * d * d - r * r) / R5 / 2.0);
        } else if (txtype == kTxHorizontalDipole) {
            add(0, r / R3 / 2.0);
            add(1, (2.0 * d * d - r * r) / R5 / 2.0);
            add(2, 3.0 * d * r / R5 / 2.0);
        }
    }
}

// Slots 0 to 5 hold one value per distance and slot 6 one per receiver. Assigning zeros also
// clears the previous frequency's values, so a slot that is not summed reads as zero.
void clearSlots(EMSlots &slots, std::size_t distances, std::size_t receivers)
{
    for (int s = 0; s < 6; ++s)
        slots[static_cast<std::size_t>(s)].assign(distances, complexM{0.0, 0.0});
    slots[6].assign(receivers, complexM{0.0, 0.0});
}

} // namespace

bool ReceiverComputable(int txtype, int rxtype)
{
    // The range tests rely on the kind codes being contiguous between the named first and last
    // ones; a new kind outside that range would be refused as unknown.
    if (txtype < kTxVerticalDipole || txtype > kTxHorizontalDipole || rxtype < kRxElectric || rxtype > kRxHorizontal)
        return false;
    if (txtype == kTxElectricDipole && (rxtype == kRxLoop || rxtype == kRxCoil))
        return false;
    if (txtype == kTxHorizontalDipole && (rxtype == kRxElectric || rxtype == kRxLine))
        return false;
    return true;
}

// Stops at the first receiver that cannot be computed and names the reason. The checks run from
// unknown transmitter to unknown receiver to refused pair, so the last messages can take both
// kinds as known. A sounding without receivers passes.
Expected<void> SoundingSupported(const multireceiver &tx)
{
    for (std::size_t i = 0; i < tx.receivers.size(); ++i) {
        const int rxtype = tx.receivers[i].rxtype;
        if (ReceiverComputable(tx.txtype, rxtype))
            continue;
        // Receivers are counted from 1 in messages, so index 0 is reported as receiver 1.
        const std::string receiver = std::to_string(i + 1);
        if (tx.txtype < kTxVerticalDipole || tx.txtype > kTxHorizontalDipole)
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                              "Receiver %1 of the sounding cannot be computed: "
                                              "transmitter kind %2 is unknown."),
                            {receiver, std::to_string(tx.txtype)});
        if (rxtype < kRxElectric || rxtype > kRxHorizontal)
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                              "Receiver %1 of the sounding cannot be computed: "
                                              "receiver kind %2 is unknown."),
                            {receiver, std::to_string(rxtype)});
        // The two pairs ReceiverComputable refuses among the known kinds.
        if (tx.txtype == kTxElectricDipole)
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                              "Receiver %1 of the sounding cannot be computed: an "
                                              "electric dipole gives no vertical magnetic field to "
                                              "loop or coil receivers."),
                            {receiver});
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "Receiver %1 of the sounding cannot be computed: a "
                                          "horizontal magnetic dipole gives no electric field to "
                                          "electric receivers."),
                        {receiver});
    }
    return {};
}

TEMEngine::TEMEngine(int threads)
    : m_pool(kTEMPoolLimit, threads, WorkerPool::Options{.flushToZero = true})
{
}

void TEMEngine::PrepareSounding(const multireceiver &tx, SoundingWork &work)
{
    // Work of another sounding's shape is prepared afresh.
    if (work.receivers.size() != tx.receivers.size())
        work.prepared = false;
    if (!work.prepared)
        PrepareGeometry(tx, work, m_cache, m_timedomain);
    // On a first preparation the flag is still false here, so weights are made for each receiver
    // even if its times equal the previous ones.
    for (std::size_t i = 0; i < work.receivers.size(); ++i) {
        const ReceiverWork &w = work.receivers[i];
        // Weights made for other times (not only another number of them) are made again.
        if (!work.prepared || w.rtimes != w.rtimesprev || w.rkeys != w.rkeysprev)
            PrepareTimeWeights(tx, static_cast<int>(i), work);
    }
    // Set only after the loop above; set earlier, it would let receivers with unchanged times skip
    // their weights after the geometry was rebuilt.
    work.prepared = true;
    m_kernelte.assign(m_cache.lambdas.size(), complexM{0.0, 0.0});
    m_kerneltm.assign(m_cache.lambdas.size(), complexM{0.0, 0.0});
}

// Works on abscissae begin to end − 1. Each abscissa writes only its own kernel values and its own
// derivative rows, and the inputs are only read, so ranges can run on several threads without
// locks.
void TEMEngine::kernelRange(int begin, int end)
{
    const std::size_t n = m_job.rho->size();
    const std::size_t nt = n > 0 ? n - 1 : 0;
    const bool d = m_job.derivatives;
    const bool tm = m_job.tm;
    for (int j = begin; j < end; ++j) {
        const std::size_t u = static_cast<std::size_t>(j);
        // Derivatives lie row by row, one row per abscissa. With 3 layers, abscissa 2 starts at
        // entry 6 of the resistivity array and, having 2 thicknesses, at entry 4 of the thickness
        // array. Null pointers stand for derivatives that are not wanted.
        LayerKernel(d, *m_job.rho, *m_job.thick, m_layergamma, tm,
                    d ? m_dyrho.data() + u * n : nullptr, d ? m_dythick.data() + u * nt : nullptr,
                    d && tm ? m_dzrho.data() + u * n : nullptr, d && tm ? m_dzthick.data() + u * nt : nullptr,
                    m_kerneltm[u], m_kernelte[u], m_omega, m_cache.lambdas[u]);
    }
}

// Sizes the shared arrays before any worker starts, since kernelRange writes through raw pointers
// into them and a later resize could move the storage.
void TEMEngine::runKernel(bool derivatives, bool tm, const arofcomplexM &rho, const arofdoubleM &thick)
{
    const std::size_t nl = m_cache.lambdas.size();
    const std::size_t n = rho.size();
    const std::size_t nt = n > 0 ? n - 1 : 0;
    m_kernelte.resize(nl);
    // Zeroed on every run, so that a run without the TM part starts from zeros and not from the
    // values of the previous frequency.
    m_kerneltm.assign(nl, complexM{0.0, 0.0});
    if (derivatives) {
        m_dyrho.resize(nl * n);
        m_dythick.resize(nl * nt);
        if (tm) {
            m_dzrho.resize(nl * n);
            m_dzthick.resize(nl * nt);
        }
    }
    // The job keeps the addresses of rho and thick, not copies, so both must stay alive and
    // unchanged until the run has finished.
    m_job = KernelJob{derivatives, tm, &rho, &thick};
    if (m_pool.hasWorkers()) {
        m_pool.run(static_cast<int>(nl), [this](int begin, int end, int) { kernelRange(begin, end); });
    } else {
        FlushToZeroScope ftz;
        kernelRange(0, static_cast<int>(nl));
    }
}

void TEMEngine::HankelTransform(bool derivatives, const multireceiver &tx, const SoundingWork &work,
                                const arofcomplexM &rho, std::vector<EMSlots> &drho,
                                std::vector<EMSlots> &dthick, EMSlots &slots, const arofdoubleM &thick,
                                double omega)
{
    const std::size_t n = rho.size();
    // The lowest layer has no lower boundary, so n layers have n − 1 thicknesses; the test keeps
    // the unsigned subtraction from wrapping when n is 0.
    const std::size_t nt = n > 0 ? n - 1 : 0;
    const std::size_t nd = work.distindex.size();
    const std::size_t nrx = work.receivers.size();
    const int txtype = tx.txtype;
    const arofdoubleM &lambdas = m_cache.lambdas;
    const std::size_t nl = lambdas.size();

    // These members must be set before runKernel, whose ranges read m_omega and m_layergamma, and
    // must keep their values until ReceiverField and AccumulateReceiver are done with this
    // frequency.
    m_omega = omega;
    m_iwm = {0.0, omega * kMu0};
    m_layergamma.resize(n + 1);
    // Entry 0 belongs to the space above the earth, which has no conductivity; layer k is
    // therefore found at entry k + 1, as iωμ0/ρ.
    m_layergamma[0] = {0.0, 0.0};
    for (std::size_t k = 0; k < n; ++k)
        m_layergamma[k + 1] = Cx(m_iwm) / Cx(rho[k]);

    clearSlots(slots, nd, nrx);
    if (derivatives) {
        drho.resize(n);
        dthick.resize(nt);
        for (EMSlots &s : drho)
            clearSlots(s, nd, nrx);
        for (EMSlots &s : dthick)
            clearSlots(s, nd, nrx);
    }

    const bool tm = work.tmneeded;
    runKernel(derivatives, tm, rho, thick);

    // The reflected and direct terms per abscissa. The direct term falls with the distance
    // between the heights either way, so a receiver above its transmitter stays finite.
    const double hs = tx.txheight, hr = tx.rxheight;
    const bool airborne = hs > 0.0 || hr > 0.0;
    const double dz = std::fabs(hs - hr);
    m_b.resize(nl);
    m_cb.resize(nl);
    m_t.resize(nl);
    m_gb.resize(nl);
    m_gt.resize(nl);
    const Cx iwm = m_iwm;
    for (std::size_t j = 0; j < nl; ++j) {
        const double l = lambdas[j];
        const Cx y = m_kernelte[j];
        const Cx ly = Cx{l} + y;
        // The reflected term travels down and up again, hence the sum of the heights, while the
        // direct term uses their difference. With heights 30 and 20 and λ = 0.01 the factors are
        // exp(−0.5) ≈ 0.607 and exp(−0.1) ≈ 0.905, so c is about 0.452.
        const double hf = airborne ? std::exp(-std::min((hs + hr) * l, kMaxExponent)) : 1.0;
        // This is half the reflection coefficient (λ − Y)/(λ + Y), damped by height. When Y equals
        // λ it is zero and only the direct term remains.
        const Cx b = (Cx{l} - y) / ly * (0.5 * hf);
        const double c = airborne ? 0.5 * std::exp(-std::min(dz * l, kMaxExponent)) : 0.5;
        m_b[j] = b;
        m_cb[j] = Cx{c} + b;
        if (tm)
            m_t[j] = Cx(m_kerneltm[j]) - iwm / ly;
        if (derivatives) {
            // ∂B = −λ/(λ + Y)²·∂Y times the height factor; ∂T = ∂Z + iωμ0·∂Y/(Y + λ)².
            const Cx ly2 = ly * ly;
            // The quotient rule gives −2λ/(λ + Y)², and its 2 cancels the 0.5 in b. Both factors
            // are kept without ∂Y, so each layer's pass only has to multiply by its own kernel
            // derivative.
            m_gb[j] = Cx{-l * hf} / ly2;
            m_gt[j] = iwm / ly2;
        }
    }

    // The terms are shared by all distances, so a slot is computed if at least one distance needs
    // it.
    unsigned used = 0;
    for (std::size_t d = 0; d < nd; ++d)
        used |= slotsNeeded(txtype, work, d);

    // Slot 6 serves the receivers with a loop filter and slots 0 to 5 the others; a sounding that
    // mixes both kinds runs both branches.
    if (work.anyloopfilter)
        sumLoopFilters(work, m_cache, lambdas, m_b, slots[6], true);
    if (!work.allloopfilter) {
        fillTerms(txtype, used, lambdas, m_b, m_cb, m_kerneltm, m_t, m_terms);
        sumDistances(txtype, work, m_cache, m_terms, slots);
        addFreeSpace(txtype, work, m_cache, dz, slots);
    }
    if (!derivatives)
        return;

    // The same sums over the derivatives of the kernel; the direct and free-space terms do not
    // depend on the earth. The value terms are no longer needed, so their arrays take these.
    m_dz.resize(nl);
    // Applies the chain rule for one layer parameter: column k of the kernel derivatives is
    // multiplied by m_gb and m_gt, then summed with the same weights as the field. The direct term
    // c is constant, so m_cb receives the same derivative as m_b.
    const auto layerSums = [&](const arofcomplexM &dy, const arofcomplexM &dzsrc, std::size_t stride,
                               std::size_t k, EMSlots &out) {
        for (std::size_t j = 0; j < nl; ++j) {
            const Cx dyj = dy[j * stride + k];
            const Cx dbj = Cx(m_gb[j]) * dyj;
            m_b[j] = dbj;
            m_cb[j] = dbj;
            if (tm) {
                const Cx dzj = dzsrc[j * stride + k];
                m_dz[j] = dzj;
                m_t[j] = dzj + Cx(m_gt[j]) * dyj;
            }
        }
        if (work.anyloopfilter)
            sumLoopFilters(work, m_cache, lambdas, m_b, out[6], false);
        if (!work.allloopfilter) {
            fillTerms(txtype, used, lambdas, m_b, m_cb, m_dz, m_t, m_terms);
            sumDistances(txtype, work, m_cache, m_terms, out);
        }
    };
    for (std::size_t k = 0; k < n; ++k)
        layerSums(m_dyrho, m_dzrho, n, k, drho[k]);
    // The stride is nt here and n above; using the wrong one would pick derivatives of other
    // layers and abscissae. A model with a single layer makes no pass here.
    for (std::size_t k = 0; k < nt; ++k)
        layerSums(m_dythick, m_dzthick, nt, k, dthick[k]);
}

// Sums over transmitter segments, receiver points and the integration points along each segment,
// weighting the slots by the direction of each offset. The result is linear in the slots, which is
// why AccumulateReceiver can pass derivative slots and get the derivative of the field.
complexM TEMEngine::ReceiverField(const multireceiver &tx, const SoundingWork &work, int index,
                                  const EMSlots &slots) const
{
    const std::size_t ri = static_cast<std::size_t>(index);
    const ReceiverWork &w = work.receivers[ri];
    // The folded filter already contains the integration along the loop, so slot 6 is the finished
    // value and takes neither the segment sum nor the final scaling.
    if (w.useloopfilter)
        return slots[6][ri];
    const int txtype = tx.txtype;
    const int rxtype = tx.receivers[ri].rxtype;
    if (!ReceiverComputable(txtype, rxtype))
        return {0.0, 0.0};

    const Cx iwm = m_iwm;
    const bool electricTx = isElectricSource(txtype);
    const bool electricRx = rxtype == kRxElectric || rxtype == kRxLine;
    const bool verticalRx = rxtype == kRxLoop || rxtype == kRxCoil;
    const auto slot = [&](int s, int d) { return Cx(slots[static_cast<std::size_t>(s)][static_cast<std::size_t>(d)]); };

    Cx total;
    for (std::size_t seg = 0; seg < w.seglen.size(); ++seg) {
        // The components f, o, e0, e1 and h are gathered in the segment's own axes; c and s turn
        // them into the receiver's direction at the end of each point.
        const double c = w.segdir[seg].re, s = w.segdir[seg].im;
        const std::size_t np = w.rxlocal[seg].size();
        Cx segsum;
        for (std::size_t p = 0; p < np; ++p) {
            Cx f, o, b;
            for (std::size_t ul = 0; ul < w.segoffsets[seg].size(); ++ul) {
                const complexM off = w.segoffsets[seg][ul][p];
                const double A = off.re, B = off.im;
                const double r = std::hypot(A, B);
                const double ww = w.txweights[seg][ul];
                const int q = w.segslot[seg][ul][p];
                // Handled before the test on r because slot 2 needs no direction: a receiver
                // straight above or below the transmitter has r = 0 and still a finite vertical
                // field. Moving the test up would drop that contribution.
                if (txtype == kTxVerticalDipole && verticalRx) {
                    b += slot(2, q) * ww;
                    continue;
                }
                // A receiver point on the source itself has no defined field.
                if (r == 0.0)
                    continue;
                const double r2 = r * r, r3 = r2 * r;
                if (electricTx) {
                    // With A = 3 and B = 4, r is 5, so slot 2 is weighted by (25 − 32)/125 =
                    // −0.056 and slot 3 by 16/25 = 0.64. In line with the segment B is 0, and only
                    // slot 2 counts, with weight 1/r.
                    if (electricRx)
                        f += iwm * (slot(2, q) * ((r2 - 2.0 * B * B) / r3) + slot(3, q) * (B * B / r2)) * ww;
                    else // horizontal magnetic receiver
                        f += (slot(5, q) * (B * B / r2) + slot(4, q) * ((1.0 - 2.0 * B * B / r2) / r)) * ww;
                } else if (txtype == kTxHorizontalDipole) {
                    if (rxtype == kRxHorizontal) {
                        // With A = 3 and B = 4, f takes 0.36 of slot 1 and 0.2 − 0.144 = 0.056 of
                        // slot 0, while o takes 0.192 of slot 0 and −0.48 of slot 1.
                        f += (slot(1, q) * (A * A / r2) + slot(0, q) * (1.0 / r - 2.0 * A * A / r3)) * ww;
                        o += (slot(0, q) * (2.0 * A * B / r3) - slot(1, q) * (A * B / r2)) * ww;
                    } else {
                        b += slot(2, q) * (A / r * ww);
                    }
                } else { // vertical magnetic dipole, electric or horizontal magnetic receiver
                    if (electricRx) {
                        // The pair (−B/r, A/r) is the unit vector at right angles to the offset,
                        // as the electric field circles a vertical magnetic dipole. The horizontal
                        // magnetic field below points along the offset and uses (A/r, B/r).
                        f += iwm * slot(0, q) * (-B / r * ww);
                        o += iwm * slot(0, q) * (A / r * ww);
                    } else {
                        f += slot(1, q) * (A / r * ww);
                        o += slot(1, q) * (B / r * ww);
                    }
                }
            }

            Cx value;
            if (electricTx) {
                // The offsets from the segment's two ends, where the current enters and leaves.
                Cx e0, e1, h;
                // The ends are points and not part of the integral, so no transmitter weight
                // applies. Their signs are opposite, since current that enters at one end leaves
                // at the other.
                for (int e = 0; e < 2; ++e) {
                    const std::size_t ue = static_cast<std::size_t>(e);
                    const complexM off = w.endoffsets[ue][seg][p];
                    const double r = std::hypot(off.re, off.im);
                    // The unit vector of a zero offset is undefined, so that end is left out.
                    if (r == 0.0)
                        continue;
                    const int q = w.endslot[ue][seg][p];
                    const double sign = e == 0 ? -1.0 : 1.0;
                    if (electricRx) {
                        e0 += slot(0, q) * (sign * -off.re / r);
                        e1 += slot(1, q) * (sign * -off.im / r);
                    } else {
                        h += slot(4, q) * (-sign * off.im / r);
                    }
                }
                value = electricRx ? (f + e0) * c + e1 * s : f * s + h * c;
            } else if (verticalRx) {
                value = b;
            } else if (txtype == kTxVerticalDipole) {
                value = f * c + o * s;
            } else {
                value = o * s - f * c;
            }
            segsum += value * w.rxweights[p];
        }
        total += segsum;
    }
    return total * (w.rxnorm / kTwoPi);
}

// Column c is the position in the frequency list in the time domain, but the receiver's own period
// column otherwise. Expects ReceiverField's inputs to belong to the frequency HankelTransform ran
// last.
void TEMEngine::AccumulateReceiver(bool derivatives, const multireceiver &tx, SoundingWork &work, int index,
                                   const EMSlots &slots, const std::vector<EMSlots> &drho,
                                   const std::vector<EMSlots> &dthick, int c)
{
    const std::size_t ri = static_cast<std::size_t>(index);
    ReceiverWork &w = work.receivers[ri];
    const ABCDMNOPrecords &rx = tx.receivers[ri];
    const std::size_t nt = w.resp.size();
    const std::size_t uc = static_cast<std::size_t>(c);

    Cx F = ReceiverField(tx, work, index, slots);
    double factor = 1.0;
    if (m_timedomain) {
        // The real part at the first frequency is kept as dc before any scaling by factor.
        if (c == 0)
            w.dc = F.re;
        // Relies on the electric receiver kinds having codes up to kRxLine and the magnetic ones
        // above it. Magnetic fields are scaled by μ0 to give B, with the sign turned for dB/dt;
        // electric fields stay as they are.
        if (rx.rxtype > kRxLine)
            factor = rx.dbdt ? -kMu0 : kMu0;
    }
    // The B-field road folds Im F/ω into the cosine weights: the step-off field is
    // −(2/π)∫ Im F(ω)/ω·cos ωt dω. The dB/dt road folds Im F into the sine weights.
    const double road = m_timedomain ? (rx.dbdt ? 1.0 : 1.0 / m_omega) : 1.0;
    const auto pulseWeight = [&](std::size_t i) {
        // A time without a pulse entry, an index beyond the cache or a row without this frequency
        // gives weight 0, so it adds nothing to the response.
        const int pi = i < w.pulseindex.size() ? w.pulseindex[i] : -1;
        if (pi < 0 || static_cast<std::size_t>(pi) >= m_cache.pulsecache.size())
            return 0.0;
        const arofdoubleM &pw = m_cache.pulsecache[static_cast<std::size_t>(pi)].weights;
        return uc < pw.size() ? pw[uc] : 0.0;
    };

    // Time responses grow by one frequency per call, so they must start at zero and each frequency
    // must be added exactly once. In the frequency domain the column is simply assigned.
    if (m_timedomain) {
        const double im = F.im * factor * road;
        for (std::size_t i = 0; i < nt; ++i)
            w.resp[i].re += im * pulseWeight(i);
    } else if (uc < nt) {
        w.resp[uc] = F;
    }
    if (!derivatives)
        return;

    const std::size_t n = drho.size();
    const std::size_t nth = dthick.size();
    w.drhofreq.resize(n);
    w.dthickfreq.resize(nth);
    const std::array<std::size_t, 2> counts = {n, nth};
    for (std::size_t kind = 0; kind < 2; ++kind) {
        ararofcomplexM &dr = w.dresp[kind];
        // Reshapes only when the size is wrong. Clearing on every call would wipe the sums
        // gathered from the earlier frequencies.
        if (dr.size() != counts[kind] || (counts[kind] > 0 && dr[0].size() != nt))
            dr.assign(counts[kind], arofcomplexM(nt, complexM{0.0, 0.0}));
        if (w.ddc[kind].size() != counts[kind])
            w.ddc[kind].assign(counts[kind], 0.0);
    }
    for (std::size_t kind = 0; kind < 2; ++kind) {
        const std::vector<EMSlots> &src = kind == 0 ? drho : dthick;
        arofcomplexM &freq = kind == 0 ? w.drhofreq : w.dthickfreq;
        for (std::size_t k = 0; k < src.size(); ++k) {
            const Cx raw = ReceiverField(tx, work, index, src[k]);
            const Cx dF = raw * factor;
            freq[k] = dF;
            // Uses raw and not dF, so that ddc is unscaled in the same way as dc.
            if (c == 0)
                w.ddc[kind][k] = raw.re;
            if (m_timedomain) {
                const double im = dF.im * road;
                arofcomplexM &row = w.dresp[kind][k];
                for (std::size_t i = 0; i < nt; ++i)
                    row[i].re += im * pulseWeight(i);
            } else if (uc < nt) {
                w.dresp[kind][k][uc] = dF;
            }
        }
    }
}

Expected<void> TEMEngine::TEMForwardSounding(const multireceiver &tx, SoundingWork &work, bool derivatives,
                                             const arofdoubleM &rho, const arofdoubleM &thick)
{
    const std::size_t n = rho.size();
    // Must come first: the later checks compute n − 1 on an unsigned value, which would wrap for
    // an empty model.
    if (n == 0)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The sounding's layered model has no layers."));
    // The comparison is written in the negative so that NaN, which fails every ordering test, is
    // refused too. The checks on thicknesses, heights and periods use the same form.
    for (const double r : rho)
        if (!(r > 0.0) || !std::isfinite(r))
            return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "Layer resistivities must be positive numbers."));
    // Extra thicknesses are accepted: with 3 layers and 5 thicknesses the first 2 are used and the
    // rest are neither checked nor copied.
    if (thick.size() < n - 1)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The sounding's layered model lacks layer thicknesses."));
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (!(thick[k] >= 0.0) || !std::isfinite(thick[k]))
            return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "Layer thicknesses must not be negative."));
    if (!(tx.txheight >= 0.0) || !(tx.rxheight >= 0.0) || !std::isfinite(tx.txheight) || !std::isfinite(tx.rxheight))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "Transmitter and receiver heights must not be negative."));
    if (auto ok = SoundingSupported(tx); !ok)
        return ok;

    // The caller's times or periods live in work.receivers, and resizing keeps those of the
    // receivers already there. New entries start without times and so produce no responses.
    work.receivers.resize(tx.receivers.size());
    if (!m_timedomain)
        for (const ReceiverWork &w : work.receivers)
            for (const double p : w.rtimes)
                if (!(p > 0.0) || !std::isfinite(p))
                    return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "Periods must be positive numbers."));

    // Every run prepares the sounding again; the caches make that a matter of look-ups.
    work.prepared = false;
    PrepareSounding(tx, work);

    arofcomplexM crho(n);
    for (std::size_t k = 0; k < n; ++k)
        crho[k] = {rho[k], 0.0};
    const arofdoubleM h(thick.begin(), thick.begin() + static_cast<std::ptrdiff_t>(n - 1));
    // The time-domain sums are added onto these arrays, so values left from an earlier run would
    // be counted again.
    for (ReceiverWork &w : work.receivers) {
        const std::size_t nt = w.rtimes.size();
        w.resp.assign(nt, complexM{0.0, 0.0});
        w.dc = 0.0;
        if (derivatives) {
            w.dresp[0].assign(n, arofcomplexM(nt, complexM{0.0, 0.0}));
            w.dresp[1].assign(n - 1, arofcomplexM(nt, complexM{0.0, 0.0}));
            w.ddc[0].assign(n, 0.0);
            w.ddc[1].assign(n - 1, 0.0);
        }
    }

    if (m_timedomain) {
        // The cached design is reused once made. Its values serve directly as angular frequencies,
        // and their order matters, because the position in the list selects the weight in the
        // pulse cache.
        if (m_cache.design.frequencies.empty()) {
            const aroffloatM f = LogSpacedPoints(kFourierFrequencies, kFourierLower, kFourierUpper);
            m_cache.design.frequencies.assign(f.begin(), f.end());
        }
        m_freqlist = m_cache.design.frequencies;
    } else {
        // Every receiver's periods, so that no receiver keeps a zero response at a period the
        // first one lacks.
        arofdoubleM periods;
        // Collects each period once: receivers with periods {1, 2} and {2, 4} give {1, 2, 4}, so
        // the costly transform runs three times and not four.
        for (const ReceiverWork &w : work.receivers)
            for (const double p : w.rtimes)
                if (FindPeriod(periods, p) < 0)
                    periods.push_back(p);
        m_freqlist.resize(periods.size());
        for (std::size_t i = 0; i < periods.size(); ++i)
            m_freqlist[i] = kTwoPi / periods[i];
    }

    EMSlots slots;
    std::vector<EMSlots> drho, dthick;
    const int nrx = static_cast<int>(work.receivers.size());
    for (std::size_t i = 0; i < m_freqlist.size(); ++i) {
        const double omega = m_freqlist[i];
        // One transform per frequency serves all receivers, as the slots depend on distances and
        // not on the receiver's kind. The slot arrays live outside the loop, so their storage is
        // reused, and the transform clears them itself.
        HankelTransform(derivatives, tx, work, crho, drho, dthick, slots, h, omega);
        for (int r = 0; r < nrx; ++r) {
            if (m_timedomain) {
                AccumulateReceiver(derivatives, tx, work, r, slots, drho, dthick, static_cast<int>(i));
            } else {
                // Turning ω back into a period may change the last bit, so this look-up depends on
                // FindPeriod accepting a rounding difference. A negative result means this
                // receiver does not have the period, and its arrays are left alone.
                const int col = FindPeriod(work.receivers[static_cast<std::size_t>(r)].rtimes, kTwoPi / omega);
                if (col >= 0)
                    AccumulateReceiver(derivatives, tx, work, r, slots, drho, dthick, col);
            }
        }
    }
    return {};
}

} // namespace kestrane
