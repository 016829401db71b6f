/*
 * Computes layered-model responses and their derivatives for soundings, singly through free
 * functions and for the stations of a profile through TEMStations. Masks built from the observed
 * data choose the times handed to the engine; the engine leaves its results in a SoundingWork,
 * from which they are spread back over the line's times and combined by the sounding's mode. The
 * forward writes calculated values only where something was observed, and the Jacobian lays out
 * its columns by output row and time. Station models must be set from the layers before either is
 * run, and the data numbering must be redone once stations or data change.
 */
#include "soundings/tem_stations.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "numerics/interpolation.h"
#include "numerics/translatable.h"
#include "station_nodes.h"

namespace kestrane {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr double kFreeSpaceResistivity = 1e30;
constexpr double kMicrovolts = 1e6;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Modes 5 and 7 are refused here; 7 needs a free-space reference, which is computed in the
// frequency domain only.
bool timeDomainModeKnown(int mode)
{
    return (mode >= 0 && mode <= 4) || mode == 6;
}

bool frequencyDomainModeKnown(int mode)
{
    return (mode >= 0 && mode <= 4) || mode == 6 || mode == 7;
}

Expected<void> checkMode(const multireceiver &tx, bool timedomain)
{
    if (timedomain ? !timeDomainModeKnown(tx.mode) : !frequencyDomainModeKnown(tx.mode))
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "Combination mode %1 of a sounding cannot be computed in the layered "
                                          "inversion."),
                        {std::to_string(tx.mode)});
    // These minimum counts keep the fixed indices of the combinations in range: ratio and
    // difference read u[1], and mode 6 reads c[2]. A sounding without receivers fails in either
    // domain.
    std::size_t needed = 1;
    if (timedomain && (tx.mode == kModeRatio || tx.mode == kModeDifference))
        needed = 2;
    if (timedomain && tx.mode == 6)
        needed = 3;
    if (tx.receivers.size() < needed)
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "A sounding of combination mode %1 needs at least %2 receivers."),
                        {std::to_string(tx.mode), std::to_string(needed)});
    return {};
}

// The number of output rows of the time-domain combination.
int outputRows(const multireceiver &tx, bool timedomain)
{
    // In the frequency domain receivers are not combined, so each one has its own amplitude and
    // phase row.
    if (!timedomain)
        return static_cast<int>(tx.receivers.size());
    return DataRowCount(tx);
}

// With fewer masks than receivers the last one serves the rest: given one mask, receivers 0, 1 and
// 2 share row 0. The static empty row gives the reference something to refer to when there are no
// masks.
const arofdoubleM &maskOf(const ararofdoubleM &masks, std::size_t i)
{
    static const arofdoubleM none;
    if (masks.empty())
        return none;
    return masks[std::min(i, masks.size() - 1)];
}

// The time-domain combination at one time: values u (scaled) and dc values c of the receivers.
// Returns false when an input is missing.
bool combineValues(int mode, const arofdoubleM &u, const arofdoubleM &c, arofdoubleM &rows)
{
    // One missing receiver voids the whole time, even in modes that would give each receiver its
    // own row.
    for (const double v : u)
        if (isMissing(v))
            return false;
    const std::size_t n = u.size();
    switch (mode) {
    case kModeMagnitude: {
        double s = 0.0;
        for (const double v : u)
            s += v * v;
        rows.assign(1, std::sqrt(s));
        return true;
    }
    case kModeRatio:
        rows.assign(1, u[0] / (u[1] + kRatioGuard));
        return true;
    case kModeDifference:
        // Two rows come out, the normalised difference and the sum: u = {3, 1} gives 0.5 and 4,
        // apart from the tiny effect of the guard.
        rows.assign({(u[0] - u[1]) / (u[0] + u[1] + kRatioGuard), u[0] + u[1]});
        return true;
    case 4:
        rows.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            rows[i] = u[i] / c[i];
        return true;
    case 6: {
        // The receivers share one divisor, the length of the dc vector of the first three: c = {3,
        // 4, 0} gives d = 5, so u = {10, 5, 0} becomes {2, 1, 0}.
        const double d = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        rows.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            rows[i] = u[i] / d;
        return true;
    }
    // A mode without a case of its own passes the receiver values through, one row each.
    default:
        rows = u;
        return true;
    }
}

// The derivatives of the combination at one time; `flag` is set per row whose denominator is 0
// (its derivative is then 0).
void combineDerivatives(int mode, const arofdoubleM &u, const arofdoubleM &du, const arofdoubleM &c,
                        const arofdoubleM &dc, arofdoubleM &rows, arofboolM &flag)
{
    // Each case differentiates the matching case of combineValues by the chain rule, so a change
    // to one must be made in both. du and dc are the derivatives of u and c by the same model
    // parameter.
    const std::size_t n = u.size();
    switch (mode) {
    case kModeMagnitude: {
        double s = 0.0, ds = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            s += u[i] * u[i];
            ds += u[i] * du[i];
        }
        const double m = std::sqrt(s);
        flag.assign(1, m == 0.0);
        // For u = {3, 4} and du = {1, 0} this is 3 / 5 = 0.6.
        rows.assign(1, m == 0.0 ? 0.0 : ds / m);
        return;
    }
    case kModeRatio: {
        const double a = u[0], b = u[1];
        // The derivative of the forward's a / (b + guard); a receiver without response makes
        // the datum meaningless, so it is flagged rather than given a derivative of 1e30.
        const double d = b + kRatioGuard;
        flag.assign(1, b == 0.0);
        rows.assign(1, b == 0.0 ? 0.0 : (du[0] * d - a * du[1]) / (d * d));
        return;
    }
    case kModeDifference: {
        const double a = u[0], b = u[1], s = a + b + kRatioGuard;
        // d/dx of (a − b)/(a + b + guard); the guard is kept so that the derivative is the
        // forward's own.
        flag.assign({a + b == 0.0, false});
        // With a = 3, b = 1, du = {1, 0} the first row is 2 * 1 / 16 = 0.125, guard aside. The
        // second row is a plain sum, has no denominator and is never flagged.
        rows.assign({a + b == 0.0 ? 0.0 : 2.0 * (du[0] * b - du[1] * a) / (s * s) + (du[0] - du[1]) * kRatioGuard / (s * s),
                     du[0] + du[1]});
        return;
    }
    case 4:
        rows.resize(n);
        flag.assign(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            flag[i] = c[i] == 0.0;
            // The dc value depends on the model too, hence the full quotient rule: u = 6, c = 2,
            // du = 1, dc = 1 gives (2 - 6) / 4 = -1.
            rows[i] = flag[i] ? 0.0 : (du[i] * c[i] - u[i] * dc[i]) / (c[i] * c[i]);
        }
        return;
    case 6: {
        const double d = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        // This is d times the derivative of d, which is why the second term below divides by d
        // cubed. With c = {3, 4, 0}, dc = {1, 0, 0}, u = 10 and du = 0 the row is -10 * 3 / 125 =
        // -0.24.
        const double dd = c[0] * dc[0] + c[1] * dc[1] + c[2] * dc[2];
        rows.resize(n);
        flag.assign(n, d == 0.0);
        for (std::size_t i = 0; i < n; ++i)
            rows[i] = d == 0.0 ? 0.0 : du[i] / d - u[i] * dd / (d * d * d);
        return;
    }
    default:
        rows = du;
        flag.assign(n, false);
        return;
    }
}

// Multiplies by the conjugate of b, so (1 + i) / (1 - i) gives i. There is no test for b = 0; the
// callers skip a zero reference before they divide.
complexM cdiv(complexM a, complexM b)
{
    const double d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

bool present(complexM v) { return !isMissing(v.re) && !isMissing(v.im); }

// Phase in degrees by atan(Im/Re), as the data files give phases.
double phaseOf(complexM f)
{
    // The zero test avoids 0 / 0, which would give NaN. Since atan covers only -90 to 90 degrees,
    // -1 + i and 1 - i both give -45; unwrapFromEnd deals with the resulting jumps of 180.
    if (f.re == 0.0 && f.im == 0.0)
        return 0.0;
    return std::atan(f.im / f.re) * kDegrees;
}

// The present entries of a phase row unwrapped from the end backwards.
void unwrapFromEnd(arofdoubleM &row)
{
    // Index of the nearest later entry that is present, already corrected, so a shift carries on
    // towards the start of the row.
    int next = -1;
    for (int i = static_cast<int>(row.size()) - 1; i >= 0; --i) {
        if (isMissing(row[at(i)]))
            continue;
        if (next >= 0) {
            const double succ = row[at(next)];
            // The row {-80, 85} keeps its 85; -80 - 85 = -165 lies below -140, so the first entry
            // becomes 100. Steps of up to 140 degrees are taken as real changes and left alone.
            if (row[at(i)] - succ > 140.0)
                row[at(i)] -= 180.0;
            else if (row[at(i)] - succ < -140.0)
                row[at(i)] += 180.0;
        }
        next = i;
    }
}

using stationnodes::modelRange;
using stationnodes::resistivities;

} // namespace

// In the time domain the observed values serve as their own mask, since only missing or not
// matters. In the frequency domain a time counts when phase or amplitude is present, because one
// complex response yields both; the two grids may differ in rows and lengths.
ararofdoubleM DataMask(bool timedomain, const ararofdoubleM &signal, const ararofdoubleM &amplitude)
{
    if (timedomain)
        return signal;
    ararofdoubleM mask(std::max(signal.size(), amplitude.size()));
    for (std::size_t r = 0; r < mask.size(); ++r) {
        const std::size_t n = std::max(r < signal.size() ? signal[r].size() : 0,
                                       r < amplitude.size() ? amplitude[r].size() : 0);
        mask[r].assign(n, kMissing);
        for (std::size_t t = 0; t < n; ++t) {
            const bool phase = r < signal.size() && t < signal[r].size() && !isMissing(signal[r][t]);
            const bool amp = r < amplitude.size() && t < amplitude[r].size() && !isMissing(amplitude[r][t]);
            if (phase || amp)
                mask[r][t] = 1.0;
        }
    }
    return mask;
}

namespace {

// The receivers' times (and keys) from the masks.
void setReceiverTimes(const multireceiver &tx, const ararofdoubleM &masks, const arofdoubleM &times,
                      const arofdoubleM &timekeys, SoundingWork &work)
{
    work.receivers.resize(tx.receivers.size());
    for (std::size_t i = 0; i < tx.receivers.size(); ++i) {
        const arofdoubleM &m = maskOf(masks, i);
        // The same mask must later go to ExpandComplexByMask, so that the responses land back at
        // the times they were computed for.
        work.receivers[i].rtimes = CompactByMask(times, m);
        // The work is reused between calls, so without keys the old ones have to be cleared.
        if (!timekeys.empty())
            work.receivers[i].rkeys = CompactByMask(timekeys, m);
        else
            work.receivers[i].rkeys.clear();
    }
}

} // namespace

// Gives one row per receiver, each as long as the times and missing where nothing was computed.
// The receivers are not combined here; TEMStationForward does that. A failure of the engine is
// returned before the results are touched, though work and timemap have changed by then.
Expected<void> SoundingForward(TEMEngine &engine, const multireceiver &tx, const ararofdoubleM &masks,
                               const arofdoubleM &times, const arofdoubleM &timekeys, const arofdoubleM &rho,
                               const arofdoubleM &thick, SoundingWork &work, ararofcomplexM &results,
                               arofintM &timemap)
{
    setReceiverTimes(tx, masks, times, timekeys, work);
    timemap.clear();
    // The map of computed times follows the last mask alone, so it need not fit receivers whose
    // masks differ.
    const arofdoubleM &last = maskOf(masks, masks.empty() ? 0 : masks.size() - 1);
    for (std::size_t t = 0; t < last.size() && t < times.size(); ++t)
        if (!isMissing(last[t]))
            timemap.push_back(static_cast<int>(t));
    if (auto ok = engine.TEMForwardSounding(tx, work, false, rho, thick); !ok)
        return ok;
    results.resize(tx.receivers.size());
    for (std::size_t i = 0; i < tx.receivers.size(); ++i) {
        // A copy, so that the work keeps the engine's unscaled values.
        arofcomplexM resp = work.receivers[i].resp;
        if (engine.timeDomain())
            for (complexM &v : resp) {
                v.re *= tx.receivers[i].scale;
                v.im *= tx.receivers[i].scale;
            }
        results[i] = ExpandComplexByMask(resp, maskOf(masks, i));
        results[i].resize(times.size(), complexM{kMissing, kMissing});
    }
    return {};
}

// The derivatives by layer resistivity and by thickness, one row per parameter and one column per
// datum. The engine computes receiver derivatives, which are then put through the same combination
// as the forward. Columns without a computed value stay 0 and are not flagged; a flag marks a
// datum whose derivative does not exist, such as a ratio with a zero denominator.
Expected<TEMJacobianResult> SoundingJacobian(TEMEngine &engine, const multireceiver &tx,
                                             const ararofdoubleM &masks, const arofdoubleM &times,
                                             const arofdoubleM &timekeys, const arofdoubleM &rho,
                                             const arofdoubleM &thick, SoundingWork &work,
                                             const arofcomplexM *freeSpace)
{
    const bool td = engine.timeDomain();
    if (auto ok = checkMode(tx, td); !ok)
        return fail(ok.error());
    setReceiverTimes(tx, masks, times, timekeys, work);
    if (auto ok = engine.TEMForwardSounding(tx, work, true, rho, thick); !ok)
        return fail(ok.error());

    const std::size_t n = rho.size();
    const std::size_t nt = times.size();
    const std::size_t nrx = tx.receivers.size();
    const int rows = outputRows(tx, td);
    // Time-domain columns run g * nt + t; in the frequency domain each receiver has nt amplitudes
    // followed by nt phases. With nt = 10, g = 1 and t = 3 the column is 13 in the time domain,
    // and 23 and 33 in the frequency domain.
    const std::size_t columns = static_cast<std::size_t>(rows) * nt * (td ? 1 : 2);
    TEMJacobianResult out;
    out.drho.assign(n, arofdoubleM(columns, 0.0));
    // The lowest layer has no thickness. The test for n > 0 keeps the unsigned n - 1 from wrapping
    // round.
    out.dthick.assign(n > 0 ? n - 1 : 0, arofdoubleM(columns, 0.0));
    out.flagged.assign(columns, false);

    // Per receiver, the response and its derivatives over the line's times.
    std::vector<arofcomplexM> resp(nrx);
    // First index 0 is resistivity and 1 is thickness, then come receiver, parameter and time. The
    // rows are padded to nt below so that the loops can index any time without a test.
    std::array<std::vector<std::vector<arofcomplexM>>, 2> dresp;
    for (std::size_t i = 0; i < nrx; ++i) {
        const arofdoubleM &m = maskOf(masks, i);
        const ReceiverWork &w = work.receivers[i];
        resp[i] = ExpandComplexByMask(w.resp, m);
        resp[i].resize(nt, complexM{kMissing, kMissing});
        for (int kind = 0; kind < 2; ++kind) {
            auto &d = dresp[at(kind)];
            d.resize(nrx);
            d[i].resize(w.dresp[at(kind)].size());
            for (std::size_t k = 0; k < w.dresp[at(kind)].size(); ++k) {
                d[i][k] = ExpandComplexByMask(w.dresp[at(kind)][k], m);
                d[i][k].resize(nt, complexM{kMissing, kMissing});
            }
        }
    }

    if (td) {
        // The receivers' scales enter the values before they are combined, as in the forward.
        arofdoubleM u(nrx), du(nrx), c(nrx), dc(nrx), values;
        arofboolM flag;
        for (std::size_t i = 0; i < nrx; ++i)
            c[i] = work.receivers[i].dc;
        for (std::size_t t = 0; t < nt; ++t) {
            bool ok = true;
            for (std::size_t i = 0; i < nrx; ++i) {
                if (!present(resp[i][t])) {
                    ok = false;
                    break;
                }
                // The time-domain response is carried in the real part.
                u[i] = resp[i][t].re * tx.receivers[i].scale;
            }
            if (!ok)
                continue;
            for (int kind = 0; kind < 2; ++kind) {
                ararofdoubleM &block = kind == 0 ? out.drho : out.dthick;
                for (std::size_t k = 0; k < block.size(); ++k) {
                    for (std::size_t i = 0; i < nrx; ++i) {
                        du[i] = dresp[at(kind)][i][k][t].re * tx.receivers[i].scale;
                        dc[i] = work.receivers[i].ddc[at(kind)][k];
                    }
                    combineDerivatives(tx.mode, u, du, c, dc, values, flag);
                    for (int g = 0; g < rows && at(g) < values.size(); ++g) {
                        // The mask is looked up by output row, not by receiver, so a time computed
                        // but not observed in this row keeps its 0.
                        if (isMissing(t < maskOf(masks, at(g)).size() ? maskOf(masks, at(g))[t] : kMissing))
                            continue;
                        const std::size_t col = at(g) * nt + t;
                        block[k][col] = values[at(g)];
                        // One parameter with a vanishing denominator is enough to flag the datum
                        // for the whole column.
                        if (flag[at(g)])
                            out.flagged[col] = true;
                    }
                }
            }
        }
        return out;
    }

    for (std::size_t g = 0; g < nrx; ++g) {
        for (std::size_t t = 0; t < nt; ++t) {
            complexM F = resp[g][t];
            if (!present(F))
                continue;
            complexM F0{1.0, 0.0};
            const bool relative = tx.mode == 7 && g == 0;
            if (relative) {
                // Without a usable reference the relative field is undefined, and the columns of
                // this time stay 0.
                if (!freeSpace || t >= freeSpace->size() || !present((*freeSpace)[t]) ||
                    ((*freeSpace)[t].re == 0.0 && (*freeSpace)[t].im == 0.0))
                    continue;
                F0 = (*freeSpace)[t];
                F = cdiv(F, F0);
                // The field becomes its relative departure from free space: F = 3 and F0 = 2 give
                // 0.5.
                F.re -= 1.0;
            }
            const double mod2 = F.re * F.re + F.im * F.im;
            const double mod = std::sqrt(mod2);
            const std::size_t ampCol = g * 2 * nt + t, phaseCol = g * 2 * nt + nt + t;
            // At zero amplitude both formulas below would divide by 0, so both data are flagged.
            if (mod == 0.0) {
                out.flagged[ampCol] = out.flagged[phaseCol] = true;
                continue;
            }
            for (int kind = 0; kind < 2; ++kind) {
                ararofdoubleM &block = kind == 0 ? out.drho : out.dthick;
                for (std::size_t k = 0; k < block.size(); ++k) {
                    complexM dF = dresp[at(kind)][g][k][t];
                    // The reference is taken as independent of the layers, so it only divides the
                    // derivative, and the subtracted 1 drops out.
                    if (relative)
                        dF = cdiv(dF, F0);
                    // For F = 3 + 4i and dF = 1 the amplitude changes by 3 / 5 = 0.6 and the phase
                    // by -4 / 25 = -0.16 radians, about -9.2 degrees. Unwrapping shifts phases by
                    // constants and so leaves this derivative as it is.
                    block[k][ampCol] = (F.re * dF.re + F.im * dF.im) / mod;
                    block[k][phaseCol] = (dF.im * F.re - dF.re * F.im) / mod2 * kDegrees;
                }
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

TEMStations::TEMStations(TEMEngine &engine, ProfileData &data) : m_engine(engine), m_data(data) {}

// The swap empties the member, so a warning is handed out once.
std::vector<Error> TEMStations::takeWarnings()
{
    std::vector<Error> w;
    w.swap(m_warnings);
    return w;
}

// Each station of the profile has its own work, kept between calls. A change in the number of
// stations rebuilds the list, which ends references returned before. A station held elsewhere gets
// a scratch work shared within the thread, valid until the next such use.
SoundingWork &TEMStations::workFor(const StationData &station)
{
    const std::size_t i = static_cast<std::size_t>(&station - m_data.stations.data());
    if (i < m_data.stations.size()) {
        if (m_work.size() != m_data.stations.size())
            m_work.assign(m_data.stations.size(), SoundingWork{});
        return m_work[i];
    }
    static thread_local SoundingWork scratch;
    return scratch;
}

// Numbers the model parameters, resistivities of the layers first and boundary nodes after them,
// and ties each station to the nodes around it. It has to be repeated when layers, their nodes or
// station positions change.
void TEMStations::TEMStationSetup()
{
    const std::size_t nl = emlayers.size();
    temrhooffset.assign(nl, 0);
    temdepthoffset.assign(nl > 0 ? nl - 1 : 0, 0);
    int total = 0;
    for (std::size_t i = 0; i < nl; ++i) {
        temrhooffset[i] = total;
        total += static_cast<int>(resistivities(emlayers[i]).size());
    }
    int boundaries = 0;
    // Entry i is where the boundary nodes of layer i + 1 start; the boundary of layer 0 gets no
    // numbers. Three layers with two resistivities and two boundary nodes each give resistivity
    // offsets 0, 2, 4 and depth offsets 6, 8.
    for (std::size_t i = 0; i + 1 < nl; ++i) {
        if (i >= 1)
            boundaries += static_cast<int>(emlayers[i].boundary.size());
        temdepthoffset[i] = total + boundaries;
    }

    for (StationData &s : m_data.stations)
        stationnodes::layerBracketsAt(emlayers, s.x, s.node1, s.node2, s.wnode1, s.wnode2, s.layernodes,
                                      s.layerweights);
}

// Numbers the present data from 0 without gaps: component 1 of the stations in turn, then
// component 0 in the frequency domain. A missing value gets -1, so a first row {v, missing, w} is
// numbered 0, -1, 1. Sorting stations or moving columns makes the numbers stale.
void TEMStations::TEMDataIndex()
{
    int row = -1;
    const auto number = [&](int component) {
        for (StationData &s : m_data.stations) {
            const ararofdoubleM &obs = s.dobs[at(component)];
            ararofintM &idx = s.dindex[at(component)];
            idx.resize(obs.size());
            for (std::size_t r = 0; r < obs.size(); ++r) {
                idx[r].assign(obs[r].size(), -1);
                for (std::size_t t = 0; t < obs[r].size(); ++t)
                    if (!isMissing(obs[r][t]))
                        idx[r][t] = ++row;
            }
        }
    };
    number(1);
    if (m_engine.timeDomain()) {
        // Component 0 is not a datum in the time domain, but its index still gets the shape of the
        // grid, filled with -1.
        for (StationData &s : m_data.stations) {
            s.dindex[0].resize(s.dobs[0].size());
            for (std::size_t r = 0; r < s.dobs[0].size(); ++r)
                s.dindex[0][r].assign(s.dobs[0][r].size(), -1);
        }
    } else {
        number(0);
    }
    temdatacount = row + 1;
    SignedLogThreshold();
}

void TEMStations::TEMStationModels()
{
    bool crossed = false;
    // The call stands left of the ||, because the other way round a first crossing would leave the
    // later stations without a model.
    for (StationData &s : m_data.stations)
        crossed = stationnodes::layerModelAt(emlayers, relief, s.x, s.rho, s.thick) || crossed;
    if (crossed)
        m_warnings.emplace_back(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                  "Layer boundaries cross at a TEM station: the negative "
                                                  "thicknesses were taken as 0."));
}

// Stops at the first failure: stations before it have new calculated values, those after it keep
// their old ones.
Expected<void> TEMStations::TEMForwardAll()
{
    for (StationData &s : m_data.stations)
        if (auto ok = TEMStationForward(s); !ok)
            return ok;
    return {};
}

// Returns the field of receiver 0 over free space, computed once per geometry. It runs the engine
// on the caller's work and overwrites it, so call it before the station's own forward. The pointer
// leads into the cache and is best used before the next call, which may clear or extend the cache.
Expected<const arofcomplexM *> TEMStations::freeSpaceFor(const StationData &station, SoundingWork &work)
{
    // The cached fields belong to one list of times and are dropped when it changes.
    if (m_freeSpaceTimes != m_data.times) {
        m_freeSpace.clear();
        m_freeSpaceTimes = m_data.times;
    }
    multireceiver key = station.tx;
    // Mode and dccomb are blanked so that stations with otherwise equal geometry share one field.
    key.mode = 0;
    key.dccomb = 0.0;
    for (const FreeSpaceField &f : m_freeSpace)
        if (f.geometry == key)
            return &f.field;

    // Every time of receiver 0 is computed: its mask is full, whatever the data hold. The
    // station's own data are not touched.
    ararofdoubleM amplitude = station.dobs[0];
    if (amplitude.empty())
        amplitude.resize(1);
    amplitude[0].assign(m_data.times.size(), 1.0);
    const ararofdoubleM masks = DataMask(false, station.dobs[1], amplitude);
    // The layers are kept in number and thickness, but with one huge resistivity throughout there
    // is no contrast between them.
    const arofdoubleM rho(station.rho.size(), kFreeSpaceResistivity);
    ararofcomplexM results;
    arofintM map;
    if (auto ok = SoundingForward(m_engine, station.tx, masks, m_data.times, m_data.timekeys, rho, station.thick,
                                  work, results, map);
        !ok)
        return fail(ok.error());
    m_freeSpace.push_back(FreeSpaceField{key, results.empty() ? arofcomplexM{} : results[0]});
    return &m_freeSpace.back().field;
}

// Computes one station with its present rho and thick and stores the values where data exist. A
// station without a model is passed over as a success, with its calculated values unchanged.
Expected<void> TEMStations::TEMStationForward(StationData &station)
{
    if (station.rho.empty())
        return {};
    const bool td = m_engine.timeDomain();
    const multireceiver &tx = station.tx;
    if (auto ok = checkMode(tx, td); !ok)
        return ok;
    SoundingWork &work = workFor(station);

    const arofcomplexM *freeSpace = nullptr;
    if (!td && tx.mode == 7) {
        auto f = freeSpaceFor(station, work);
        if (!f)
            return fail(f.error());
        freeSpace = *f;
    }

    const ararofdoubleM masks = DataMask(td, station.dobs[1], station.dobs[0]);
    ararofcomplexM results;
    if (auto ok = SoundingForward(m_engine, tx, masks, m_data.times, m_data.timekeys, station.rho, station.thick,
                                  work, results, timemap);
        !ok)
        return ok;
    const std::size_t nt = m_data.times.size();
    const std::size_t nrx = tx.receivers.size();

    // The calculated grids take the shape of the observed ones and start out missing, so no value
    // of an earlier run survives at a time that now fails.
    for (int c = 0; c < 2; ++c) {
        station.dcalc[at(c)].resize(station.dobs[at(c)].size());
        for (std::size_t r = 0; r < station.dobs[at(c)].size(); ++r)
            station.dcalc[at(c)][r].assign(station.dobs[at(c)][r].size(), kMissing);
    }
    const auto observed = [&](int c, std::size_t r, std::size_t t) {
        const ararofdoubleM &o = station.dobs[at(c)];
        return r < o.size() && t < o[r].size() && !isMissing(o[r][t]);
    };

    if (td) {
        arofdoubleM u(nrx), c(nrx), rows;
        for (std::size_t i = 0; i < nrx; ++i)
            c[i] = work.receivers[i].dc;
        for (std::size_t t = 0; t < nt; ++t) {
            for (std::size_t i = 0; i < nrx; ++i)
                u[i] = results[i][t].re;
            if (!combineValues(tx.mode, u, c, rows))
                continue;
            for (std::size_t g = 0; g < rows.size(); ++g)
                if (observed(1, g, t))
                    station.dcalc[1][g][t] = rows[g] * kMicrovolts;
        }
        // The combined dc value is stored for these two modes only: c = {3, 4} gives a magnitude
        // of 5 and a ratio of 0.75. A ratio with c[1] = 0 is stored as missing.
        if (tx.mode == kModeMagnitude) {
            double s = 0.0;
            for (const double v : c)
                s += v * v;
            station.tx.dccomb = std::sqrt(s);
        } else if (tx.mode == kModeRatio) {
            station.tx.dccomb = c[1] != 0.0 ? c[0] / c[1] : kMissing;
        }
    } else {
        for (std::size_t g = 0; g < nrx; ++g) {
            arofcomplexM &F = results[g];
            if (tx.mode == 7 && g == 0)
                for (std::size_t t = 0; t < nt; ++t) {
                    // The pointer is set here, since the same mode 7 test above has fetched the
                    // field or returned its error.
                    const complexM f0 = t < freeSpace->size() ? (*freeSpace)[t] : complexM{kMissing, kMissing};
                    if (!present(F[t]))
                        continue;
                    if (!present(f0) || (f0.re == 0.0 && f0.im == 0.0)) {
                        F[t] = {kMissing, kMissing};
                        continue;
                    }
                    F[t] = cdiv(F[t], f0);
                    F[t].re -= 1.0;
                }
            // The phase row is built in full before anything is stored, because unwrapping leans
            // on later times, including those where only an amplitude was observed.
            arofdoubleM phase(nt, kMissing);
            for (std::size_t t = 0; t < nt; ++t)
                if (present(F[t]))
                    phase[t] = phaseOf(F[t]);
            if (tx.mode != 5 && tx.mode != 7)
                unwrapFromEnd(phase);
            for (std::size_t t = 0; t < nt; ++t) {
                if (!present(F[t]))
                    continue;
                if (observed(0, g, t))
                    station.dcalc[0][g][t] = std::hypot(F[t].re, F[t].im);
                if (observed(1, g, t))
                    station.dcalc[1][g][t] = phase[t];
            }
        }
    }
    station.dlast = station.dcalc;
    station.computed = true;
    return {};
}

// Fetches the free-space field first where mode 7 needs it, as that run overwrites the work the
// Jacobian fills next. The station's calculated values are not changed.
Expected<TEMJacobianResult> TEMStations::TEMJacobian(int index)
{
    if (index < 0 || at(index) >= m_data.stations.size())
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "There is no such TEM station."));
    StationData &s = m_data.stations[at(index)];
    const bool td = m_engine.timeDomain();
    SoundingWork &work = workFor(s);
    const arofcomplexM *freeSpace = nullptr;
    if (!td && s.tx.mode == 7) {
        auto f = freeSpaceFor(s, work);
        if (!f)
            return fail(f.error());
        freeSpace = *f;
    }
    const ararofdoubleM masks = DataMask(td, s.dobs[1], s.dobs[0]);
    return SoundingJacobian(m_engine, s.tx, masks, m_data.times, m_data.timekeys, s.rho, s.thick, work, freeSpace);
}

// Finds a linear-to-log threshold for the signed data by doubling a trial value until the steps
// between neighbouring data shrink noticeably. Without usable data, or in the frequency domain,
// the present threshold stays.
void TEMStations::SignedLogThreshold()
{
    if (!m_engine.timeDomain())
        return;
    double smallest = 1e30, largest = -1e30;
    for (const StationData &s : m_data.stations)
        for (const arofdoubleM &row : s.dobs[1])
            for (const double v : row)
                if (!isMissing(v) && std::fabs(v) > 1e-8) {
                    smallest = std::min(smallest, std::fabs(v));
                    largest = std::max(largest, std::fabs(v));
                }
    if (smallest > largest)
        return;
    // Adds up the pseudo-log steps between successive present values. Pairs of opposite sign are
    // left out, yet the later value still becomes the start of the next pair.
    const auto sum = [&](double a) {
        double s = 0.0;
        for (const StationData &st : m_data.stations)
            for (const arofdoubleM &row : st.dobs[1]) {
                int prev = -1;
                for (std::size_t t = 0; t < row.size(); ++t) {
                    if (isMissing(row[t]))
                        continue;
                    if (prev >= 0) {
                        const double p = row[at(prev)], v = row[t];
                        if (SignOf(p) == SignOf(v))
                            s += std::fabs(PseudoLog(a, p) - PseudoLog(a, v));
                    }
                    prev = static_cast<int>(t);
                }
            }
        return s;
    };
    double a = smallest / 5.0;
    const double reference = sum(a);
    // No pair of equal sign: nothing to measure the threshold by.
    if (!(reference > 0.0))
        return;
    // With a reference of 10 the search ends once the sum drops below 9.5. Otherwise doubling
    // carries a past the largest value: data from 1 to 100 start at 0.2 and end at 102.4 at the
    // latest.
    for (bool first = true;; first = false) {
        if (!first && sum(a) / reference < 0.95)
            break;
        if (a > largest)
            break;
        a *= 2.0;
    }
    temlogthreshold = a;
}

// Removes stations outside the range of the layers, or of the relief when the layers give none;
// with neither, all stay. The ends count as inside, and the relief must run from low to high x.
// Station indices and data numbers change, so setup and numbering have to follow.
void TEMStations::ClipStationsToModel()
{
    double first = 0.0, last = 0.0;
    if (!modelRange(emlayers, first, last)) {
        if (relief.empty())
            return;
        first = relief.front().re;
        last = relief.back().re;
    }
    // The negated test also removes a station whose position is NaN.
    std::erase_if(m_data.stations, [&](const StationData &s) { return !(first <= s.x && s.x <= last); });
    // The works are matched to stations by index, which the removal has shifted.
    m_work.clear();
}

} // namespace kestrane
