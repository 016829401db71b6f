// Time-domain weights of the TEM engine: the waveform's steps, the gate windows and the sine or
// cosine weights that carry a frequency response to the time responses; and the small list
// routines of the forward.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "soundings/sounding_geometry.h"
#include "soundings/tem_engine.h"

namespace kestrane {

namespace {

constexpr double kLongestPulse = 1e4; // s; longer (or unset) pulses are an ideal step
constexpr int kWindowPoints = 5;      // Gauss points of a gate window
constexpr int kRampPoints = 6;        // Gauss points of a turn-off ramp
// Gate times match the receiver's times as the readers match the line's times.
constexpr double kGateTimeTolerance = 0.001;

// The relative current at t: piecewise-linear in the waveform, held at its ends.
double currentAt(const arofcomplexM &waveform, double t)
{
    if (waveform.empty())
        return 0.0;
    if (t <= waveform.front().re)
        return waveform.front().im;
    for (std::size_t i = 0; i + 1 < waveform.size(); ++i) {
        const complexM a = waveform[i], b = waveform[i + 1];
        if (t >= a.re && t <= b.re && b.re > a.re)
            return a.im + (b.im - a.im) * (t - a.re) / (b.re - a.re);
    }
    return waveform.back().im;
}

// The gate of time t with sweep count `key` (any key when `anykey`): the first whose time is t,
// else the first within the readers' tolerance; −1 when none.
int findGate(const std::vector<gaterecord> &gates, double t, bool anykey, double key)
{
    for (std::size_t g = 0; g < gates.size(); ++g)
        if (gates[g].time == t && (anykey || gates[g].key == key))
            return static_cast<int>(g);
    for (std::size_t g = 0; g < gates.size(); ++g)
        if (std::fabs(gates[g].time - t) <= kGateTimeTolerance * std::fabs(t) && (anykey || gates[g].key == key))
            return static_cast<int>(g);
    return -1;
}

} // namespace

int FindPeriod(const arofdoubleM &list, double value)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (std::fabs(list[i] - value) < 1e-8)
            return static_cast<int>(i);
    return -1;
}

arofdoubleM CompactByMask(const arofdoubleM &list, const arofdoubleM &mask)
{
    arofdoubleM out;
    const std::size_t n = std::min(list.size(), mask.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!isMissing(mask[i]))
            out.push_back(list[i]);
    return out;
}

arofdoubleM ExpandByMask(const arofdoubleM &compact, const arofdoubleM &mask)
{
    arofdoubleM out(mask.size(), kMissing);
    std::size_t k = 0;
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (!isMissing(mask[i]) && k < compact.size())
            out[i] = compact[k++];
    return out;
}

arofcomplexM ExpandComplexByMask(const arofcomplexM &compact, const arofdoubleM &mask)
{
    arofcomplexM out(mask.size(), complexM{kMissing, kMissing});
    std::size_t k = 0;
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (!isMissing(mask[i]) && k < compact.size())
            out[i] = compact[k++];
    return out;
}

timerecord InitTimeRecord() { return timerecord{}; }

timerecord CopyTimeRecord(const timerecord &source) { return source; }

void BuildWaveformEvents(timerecord &p)
{
    if (p.wavekind != kWaveTabulated) {
        // A parametric pulse of no length would switch the current on and off at the same
        // instant and give no signal at all; like an unset length it means an ideal step.
        if (!(p.pulselen > 0.0) || p.pulselen > kLongestPulse) {
            p.pulselen = 0.0;
            p.wavekind = kWaveStep;
        }
        if (p.offtime < 0.0)
            p.offtime = p.pulselen;
    }
    if (p.wavekind == kWaveStep) {
        p.waveform = {{0.0, 1.0}};
        p.events = {{0.0, 1.0}};
        return;
    }
    if (p.wavekind == kWaveParametric) {
        const double P = p.pulselen;
        if (p.rampon == 0.0 && p.rampoff == 0.0) {
            p.waveform = {{-P, 0.0}, {-P, 1.0}, {0.0, 1.0}, {0.0, 0.0}};
        } else {
            const double a = std::max(p.rampoff, 0.0);
            const double step = std::fabs(p.rampoff) / 6.0;
            p.waveform.assign(10, complexM{0.0, 0.0});
            p.waveform[9] = {a, 0.0};
            for (int i = 8; i >= 3; --i)
                p.waveform[static_cast<std::size_t>(i)] = {a - (9 - i) * step, (9 - i) / 6.0};
            p.waveform[2] = {a - P + p.rampon, 1.0};
            p.waveform[1] = {a - P + p.rampon / 2.0, 0.5};
            p.waveform[0] = {a - P, 0.0};
        }
    }

    // The steps of every pulse, the latest pulse first: (midpoint of two waveform points, the
    // fall of the current between them), then a closing step of nothing at the pulse's start.
    p.events.clear();
    const arofcomplexM &w = p.waveform;
    if (w.empty())
        return;
    double shift = 0.0, sign = 1.0;
    const int pulses = std::max(p.periods, 1);
    for (int k = 0; k < pulses; ++k) {
        for (std::size_t i = w.size() - 1; i >= 1; --i)
            p.events.push_back({(w[i - 1].re + w[i].re) / 2.0 + shift, sign * (w[i - 1].im - w[i].im)});
        p.events.push_back({w[0].re + shift, 0.0});
        shift -= p.pulselen + p.offtime;
        if (p.unipolar == 0)
            sign = -sign;
    }
}

void TEMEngine::PrepareTimeWeights(const multireceiver &tx, int index, SoundingWork &work)
{
    if (!m_timedomain)
        return;
    const std::size_t ri = static_cast<std::size_t>(index);
    const ABCDMNOPrecords &rx = tx.receivers[ri];
    ReceiverWork &w = work.receivers[ri];
    w.rtimesprev = w.rtimes;
    w.rkeysprev = w.rkeys;

    // The waveforms as this receiver uses them; a receiver without any has an ideal step.
    w.pulses = rx.pulses;
    if (w.pulses.empty()) {
        timerecord step;
        step.wavekind = kWaveStep;
        w.pulses.push_back(step);
    }
    for (timerecord &p : w.pulses)
        BuildWaveformEvents(p);

    std::vector<gaterecord> gates = rx.gates;
    if (gates.empty())
        for (const double t : w.rtimes)
            gates.push_back({t, 1.0, 0.0, 0});

    const std::size_t nt = w.rtimes.size();
    const bool anykey = w.rkeys.empty();
    arofintM gateof(nt, 0);
    w.pulsechoice.assign(nt, 0);
    w.pulseindex.assign(nt, -1);
    for (std::size_t k = 0; k < nt; ++k) {
        const int g = findGate(gates, w.rtimes[k], anykey, anykey ? 0.0 : w.rkeys[k]);
        if (g < 0)
            continue;
        gateof[k] = g;
        const int choice = gates[static_cast<std::size_t>(g)].waveform;
        // A waveform number the receiver does not have falls back to its first waveform.
        w.pulsechoice[k] = choice >= 0 && static_cast<std::size_t>(choice) < w.pulses.size() ? choice : 0;
    }

    arofdoubleM freq, design;
    const auto addDesign = [&](arofdoubleM &weights, bool sine, double tau, double amplitude) {
        DesignFourierFilter(m_cache.design, kFourierFrequencies, kFourierBasis, freq, sine, tau,
                            kFourierLower, kFourierUpper, design);
        for (std::size_t c = 0; c < weights.size() && c < design.size(); ++c)
            weights[c] += amplitude * design[c];
    };

    for (std::size_t k = 0; k < nt; ++k) {
        const double t = w.rtimes[k];
        const double width = gates.empty() ? 0.0 : gates[static_cast<std::size_t>(gateof[k])].width;
        const timerecord &wave = w.pulses[static_cast<std::size_t>(w.pulsechoice[k])];
        const bool ramp = wave.wavekind == kWaveParametric && wave.rampoff != 0.0 && wave.events.size() >= kRampPoints;
        const double rampoff = ramp ? wave.rampoff : 0.0;

        auto &cache = m_cache.pulsecache;
        const auto found = std::find_if(cache.begin(), cache.end(), [&](const timepulserecord &e) {
            return e.dbdt == rx.dbdt && e.time == t && e.width == width && e.ramp == rampoff && e.events == wave.events;
        });
        if (found != cache.end()) {
            w.pulseindex[k] = static_cast<int>(found - cache.begin());
            continue;
        }
        timepulserecord entry;
        entry.events = wave.events;
        entry.dbdt = rx.dbdt;
        entry.time = t;
        entry.width = width;
        entry.ramp = rampoff;
        entry.weights.assign(kFourierFrequencies, 0.0);

        // The window's points: the time itself, or the Gauss points of [t − w/2, t + w/2].
        const int npoints = width == 0.0 ? 1 : kWindowPoints;
        arofcomplexM events;
        for (int q = 0; q < npoints; ++q) {
            const double tp = npoints == 1 ? t : t - width / 2.0 + GaussNode(kWindowPoints, q) * width;
            const double ww = npoints == 1 ? 1.0 : GaussWeight(kWindowPoints, q);
            events = wave.events;
            if (ramp) {
                // The first pulse's six turn-off steps become the Gauss rule over the ramp, or
                // over the part of it that has passed by t′.
                const bool inside = tp < rampoff;
                for (int j = 0; j < kRampPoints; ++j) {
                    const double node = GaussNode(kRampPoints, j), gw = GaussWeight(kRampPoints, j);
                    events[static_cast<std::size_t>(j)] =
                        inside ? complexM{tp * node, gw * std::fabs(tp / rampoff)} : complexM{rampoff * node, gw};
                }
            }
            for (std::size_t e = 0; e < events.size(); ++e) {
                // A B-field receiver still sees the field of a current that flows at t′.
                if (e == 0 && !rx.dbdt && !wave.waveform.empty() && tp < wave.waveform.back().re) {
                    const double current = currentAt(wave.waveform, tp);
                    if (current != 0.0)
                        addDesign(entry.weights, false, kOnTimeStep, current * ww);
                }
                const double x = events[e].re, a = events[e].im;
                const double tau = tp - x;
                if (a != 0.0 && tau > 0.0)
                    addDesign(entry.weights, rx.dbdt, tau, a * ww);
            }
        }
        cache.push_back(std::move(entry));
        w.pulseindex[k] = static_cast<int>(cache.size() - 1);
    }
}

} // namespace kestrane
