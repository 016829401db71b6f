/*
 * Computes magnetotelluric apparent resistivities and phases of layered models, with their
 * derivatives by layer resistivity and thickness. Both calculations carry a complex response
 * upward from the half-space, layer by layer, and share the same checks, so they accept the same
 * models and periods. The sensitivities build on one another: one period gives two vectors, a
 * station collects them in a matrix, and that matrix is split into resistivity and thickness rows.
 * The station-list methods run the forward calculation on the whole list, leave node work to
 * stationnodes, and hold warnings until they are taken.
 */
#include "soundings/mt_engine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "numerics/translatable.h"
#include "station_nodes.h"

namespace kestrane {

namespace {

using cplx = std::complex<double>;
constexpr double kDegrees = 180.0 / std::numbers::pi;

// N + 1 layers when the model holds N thicknesses (extra values ignored), 0 when it cannot be
// computed.
std::size_t layerCount(const arofdoubleM &rho, const arofdoubleM &h)
{
    if (rho.empty())
        return 0;
    // A surplus on either side is cut: 4 resistivities with 2 thicknesses give min(4, 3) = 3
    // layers, the third being the half-space.
    const std::size_t n = std::min(rho.size(), h.size() + 1);
    // The negated comparison also rejects NaN, which a plain rho[j] <= 0.0 would let through.
    for (std::size_t j = 0; j < n; ++j)
        if (!(rho[j] > 0.0) || !std::isfinite(rho[j]))
            return 0;
    // A thickness of 0 is accepted; the half-space has none to check.
    for (std::size_t j = 0; j + 1 < n; ++j)
        if (!(h[j] >= 0.0) || !std::isfinite(h[j]))
            return 0;
    return n;
}

bool periodUsable(double t) { return !isMissing(t) && std::isfinite(t) && t > 0.0; }

// k = √(i·C/(T·ρ)), the principal root.
cplx wavenumber(double period, double rho) { return std::sqrt(cplx(0.0, kMTConstant / (period * rho))); }

} // namespace

void MTForward(tmstation &station)
{
    const std::size_t np = station.periods.size();
    // Filled before any check, so a rejected model or period leaves missing values, not results of
    // an earlier run.
    station.rhocalc.assign(np, kMissing);
    station.phasecalc.assign(np, kMissing);
    const std::size_t n = layerCount(station.model.rho, station.model.thick);
    if (n == 0)
        return;
    const arofdoubleM &rho = station.model.rho;
    const arofdoubleM &h = station.model.thick;
    for (std::size_t p = 0; p < np; ++p) {
        const double period = station.periods[p];
        if (!periodUsable(period))
            continue;
        // r is the response divided by √ρ of the layer reached, hence 1 in the half-space. A
        // uniform model keeps r = 1 and yields rho[0] and 45°.
        cplx r(1.0, 0.0);
        // Runs from n - 2 down to 0, and not at all for a bare half-space. With ρ = 100 over 25
        // and h = 0: b = 2, rj = -1/3, r = 0.5, so the result is 0.25 · 100 = 25, the half-space
        // alone.
        for (std::size_t j = n - 1; j-- > 0;) {
            const cplx k = wavenumber(period, rho[j]);
            const double b = std::sqrt(rho[j] / rho[j + 1]);
            const cplx rj = (r - b) / (r + b);
            // The principal root has a positive real part, so the exponential never exceeds 1 in
            // size; a very thick layer gives t near 0 and hides what lies below.
            const cplx t = std::exp(-2.0 * k * h[j]) * rj;
            r = (1.0 + t) / (1.0 - t);
        }
        const cplx rc = std::conj(r);
        station.rhocalc[p] = std::norm(r) * rho[0];
        station.phasecalc[p] = std::atan(rc.imag() / rc.real()) * kDegrees + 45.0;
    }
}

// Both outputs hold the n resistivity derivatives, then the n - 1 thickness ones: for 3 layers,
// entries 0 to 2 and 3 to 4. On false they are zeros of that length, or empty for an unusable
// model.
bool MTPeriodSensitivity(const arofdoubleM &rho, const arofdoubleM &h, double period, arofdoubleM &drhoa,
                         arofdoubleM &dphase)
{
    const std::size_t n = layerCount(rho, h);
    const std::size_t params = n == 0 ? 0 : 2 * n - 1;
    drhoa.assign(params, 0.0);
    dphase.assign(params, 0.0);
    if (n == 0 || !periodUsable(period))
        return false;
    const std::size_t N = n - 1; // the half-space
    std::vector<cplx> w(n), e(N), d(N), k(N), dwr(n), dwh(N);
    arofdoubleM s(n);
    for (std::size_t j = 0; j < n; ++j)
        s[j] = std::sqrt(rho[j]);
    // w is the forward r times √ρ of its layer, which spares the ratio b between layers.
    w[N] = s[N];
    dwr[N] = 0.5 / s[N];
    for (std::size_t j = N; j-- > 0;) {
        const cplx below = w[j + 1];
        k[j] = wavenumber(period, rho[j]);
        e[j] = std::exp(-2.0 * k[j] * h[j]);
        d[j] = below + s[j] - e[j] * (below - s[j]);
        w[j] = s[j] * (below + s[j] + e[j] * (below - s[j])) / d[j];
        const cplx d2 = d[j] * d[j];
        const cplx kp = -k[j] / (2.0 * rho[j]);
        const cplx plus = below + s[j], minus = below - s[j];
        // Derivative by the layer's own resistivity with the response below held fixed; the kp
        // term is the part that acts through the wavenumber.
        dwr[j] = ((plus * plus - e[j] * e[j] * minus * minus) / s[j] - 4.0 * e[j] * below
                  + 8.0 * s[j] * h[j] * kp * e[j] * (rho[j] - below * below))
                 / (2.0 * d2);
        dwh[j] = -4.0 * s[j] * k[j] * e[j] * (below * below - rho[j]) / d2;
    }
    // ∂W0/∂p through the running products of the step derivatives.
    std::vector<cplx> dw0(params);
    cplx prod(1.0, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
        dw0[j] = prod * dwr[j];
        if (j < N) {
            dw0[n + j] = prod * dwh[j];
            // The factor is ∂w[j]/∂w[j + 1], so prod carries a change in a deeper layer up to the
            // surface.
            prod *= 4.0 * rho[j] * e[j] / (d[j] * d[j]);
        }
    }
    const cplx r0 = w[0] / s[0];
    const double mod2 = std::norm(r0);
    for (std::size_t p = 0; p < params; ++p) {
        // The surface resistivity also sits in the divisor s[0], so its derivative needs the
        // quotient rule; the other parameters only change w[0].
        const cplx dr = p == 0 ? (rho[0] * dw0[0] - w[0] / 2.0) * std::pow(rho[0], -1.5) : dw0[p] / s[0];
        // Apparent resistivity is |r0|²·rho[0], so parameter 0 adds |r0|² for the explicit factor.
        drhoa[p] = 2.0 * rho[0] * (r0.real() * dr.real() + r0.imag() * dr.imag()) + (p == 0 ? mod2 : 0.0);
        // The sign is that of the conjugate, as in the forward phase.
        dphase[p] = (dr.real() * r0.imag() - dr.imag() * r0.real()) / mod2 * kDegrees;
    }
    return true;
}

ararofdoubleM MTStationSensitivityMatrix(const tmstation &station)
{
    const std::size_t n = layerCount(station.model.rho, station.model.thick);
    const std::size_t np = station.periods.size();
    // One row per parameter; columns 0 to np - 1 hold apparent resistivity, np to 2·np - 1 phase.
    // Columns of unusable periods stay 0.
    ararofdoubleM m(n == 0 ? 0 : 2 * n - 1, arofdoubleM(2 * np, 0.0));
    arofdoubleM dr, dp;
    for (std::size_t p = 0; p < np; ++p) {
        if (!MTPeriodSensitivity(station.model.rho, station.model.thick, station.periods[p], dr, dp))
            continue;
        for (std::size_t q = 0; q < m.size(); ++q) {
            m[q][p] = dr[q];
            m[q][np + p] = dp[q];
        }
    }
    return m;
}

MTDerivatives MTSensitivity(const tmstation &station)
{
    ararofdoubleM m = MTStationSensitivityMatrix(station);
    MTDerivatives out;
    // Inverts 2n - 1: 5 rows give 3 resistivities and 2 thicknesses; an empty matrix gives n = 0
    // and two empty results.
    const std::size_t n = (m.size() + 1) / 2;
    out.drho.assign(std::make_move_iterator(m.begin()), std::make_move_iterator(m.begin() + static_cast<long>(n)));
    out.dthick.assign(std::make_move_iterator(m.begin() + static_cast<long>(n)), std::make_move_iterator(m.end()));
    return out;
}

void DropMTStationsOutside(tmstations &stations, const StationRange &range)
{
    // Both ends of the range are kept. The negated test also drops a position that is NaN.
    std::erase_if(stations, [&](const tmstation &s) { return !(range.x0 <= s.position && s.position <= range.xlast); });
}

void MTStations::MTForwardAll()
{
    if (tmstations *all = stations())
        for (tmstation &s : *all)
            MTForward(s);
}

void MTStations::MTStationModels(const alayers &layers, const arofcomplexM &relief)
{
    if (tmstations *all = stations(); all && stationnodes::stationModels(layers, relief, *all))
        m_warnings.emplace_back(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                  "Layer boundaries cross at an MT station: the negative "
                                                  "thicknesses were taken as 0."));
}

void MTStations::MTStationWeights(const alayers &layers)
{
    stationnodes::nodeOffsets(layers, mtrhooffset, mtdepthoffset);
    if (tmstations *all = stations())
        stationnodes::stationBrackets(layers, *all);
}

std::vector<Error> MTStations::takeWarnings()
{
    std::vector<Error> out;
    // The swap hands over the warnings and leaves the member empty, so each is reported once.
    out.swap(m_warnings);
    return out;
}

} // namespace kestrane
