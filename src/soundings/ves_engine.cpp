/*
 * Computes apparent resistivities, and their derivatives, for direct-current soundings over a
 * layered earth. The potential at a distance is an integral over the layer kernel; a filter row
 * per distance reduces it to a dot product with the kernel sampled at fixed abscissae.
 * VESReadingGeometry must run first, as it sets the distances and geometric factors;
 * VESPrepareStation then stores the rows and writes their indices into the readings. VESForward
 * and VESSensitivity combine those rows with a model. m_distances and m_rows share one index, so
 * they have to grow and be cleared together.
 */
#include "soundings/ves_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <libalglib/ap.h>
#include <libalglib/linalg.h>

#include "numerics/number_text.h"
#include "numerics/translatable.h"
#include "station_nodes.h"

namespace kestrane {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr Extended kLambdaLower = 1e-8L;
// The ratio of the last abscissa to the first, not a count of decades: the samples run from 1e-8
// to 1e3.
constexpr Extended kLambdaDecades = 1e11L;
// Relative to the largest singular value; PseudoInverse drops what lies below it.
constexpr Extended kSingularCut = 1e-12L;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A distance the cache can hold: finite and positive, short of the absent mark. Anything else
// (an absent electrode, or a stored distance that makes no sense) contributes no potential.
bool usable(double d) { return std::isfinite(d) && d > 0.0 && d < kVESAbsentLimit; }

// This order, AM, AN, BM, BN, is also that of cacheindex and of the signs in difference().
std::array<double, 4> distancesOf(const vesreading &r) { return {r.AM, r.AN, r.BM, r.BN}; }

// The layers of the model, as many as it has thicknesses plus one (extra values are ignored);
// 0 when a resistivity is not positive or a thickness negative, which no earth has.
std::size_t layerCount(const arofdoubleM &rho, const arofdoubleM &h)
{
    if (rho.empty())
        return 0;
    // Resistivities 10, 50, 200 with the single thickness 5 make two layers; the 200 is ignored.
    const std::size_t n = std::min(rho.size(), h.size() + 1);
    for (std::size_t j = 0; j < n; ++j)
        if (!(rho[j] > 0.0) || !std::isfinite(rho[j]) || (j + 1 < n && !(h[j] >= 0.0 && std::isfinite(h[j]))))
            return 0;
    return n;
}

// The potential difference of a reading from per-distance values (absent electrodes give 0).
double difference(const vesreading &r, const arofdoubleM &values)
{
    // The potential at M minus that at N, with B carrying the opposite current to A.
    constexpr std::array<double, 4> sign{1.0, -1.0, -1.0, 1.0};
    double sum = 0.0;
    for (std::size_t e = 0; e < 4; ++e)
        if (r.cacheindex[e] >= 0)
            sum += sign[e] * values[at(r.cacheindex[e])];
    return sum;
}

} // namespace

// One basis function of the kernel expansion. VESBasisTransform gives its exact integral against
// the Bessel function J0 of lambda * r, so the two formulas can only be changed as a pair.
Extended VESBasisKernel(Extended lambdaj, Extended lambda)
{
    const Extended u = lambda / lambdaj;
    return u * std::exp(-u * u);
}

Extended VESBasisTransform(Extended r, Extended lambdaj)
{
    return lambdaj * std::exp(-r * r * lambdaj * lambdaj / 4.0L) / 2.0L;
}

// Inverts through a singular value decomposition, because neighbouring basis functions are nearly
// alike and a plain inverse would magnify rounding errors. Short rows are padded with zeros, and a
// failed decomposition gives a zero matrix.
araroffloatM PseudoInverse(const araroffloatM &m)
{
    const std::size_t n = m.size();
    if (n == 0)
        return {};
    alglib::real_2d_array a;
    a.setlength(static_cast<alglib::ae_int_t>(n), static_cast<alglib::ae_int_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            a[static_cast<alglib::ae_int_t>(i)][static_cast<alglib::ae_int_t>(j)] =
                j < m[i].size() ? static_cast<double>(m[i][j]) : 0.0;
    alglib::real_1d_array w;
    alglib::real_2d_array u, vt;
    const auto nn = static_cast<alglib::ae_int_t>(n);
    if (!alglib::rmatrixsvd(a, nn, nn, 1, 1, 2, w, u, vt))
        return araroffloatM(n, aroffloatM(n, 0.0L));
    Extended wmax = 0.0L;
    for (alglib::ae_int_t k = 0; k < nn; ++k)
        wmax = std::max(wmax, static_cast<Extended>(w[k]));
    aroffloatM inv(n, 0.0L);
    for (alglib::ae_int_t k = 0; k < nn; ++k) {
        const Extended wk = w[k];
        // The test for wk > 0 matters for an all-zero matrix, where the relative limit is 0 as
        // well and 1 / wk would divide by zero.
        inv[at(static_cast<int>(k))] = (wk >= kSingularCut * wmax && wk > 0.0L) ? 1.0L / wk : 0.0L;
    }
    araroffloatM f(n, aroffloatM(n, 0.0L));
    for (alglib::ae_int_t i = 0; i < nn; ++i)
        for (alglib::ae_int_t j = 0; j < nn; ++j) {
            Extended sum = 0.0L;
            // This is V times the inverted values times U transposed; the library returns V
            // already transposed, hence vt[k][i].
            for (alglib::ae_int_t k = 0; k < nn; ++k)
                sum += static_cast<Extended>(vt[k][i]) * inv[static_cast<std::size_t>(k)] * static_cast<Extended>(u[j][k]);
            f[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = sum;
        }
    return f;
}

// Places the electrodes around 0: AB/2 = 10 and MN = 2 give A = -10, B = 10, M = -1, N = 1.
// Distances and the geometric factor are left to VESReadingGeometry.
vesreading SymmetricReading(double ab2, double mn, double rhoobs)
{
    vesreading r;
    r.A = -ab2;
    r.B = ab2;
    r.M = -mn / 2.0;
    r.N = mn / 2.0;
    r.ab2 = ab2;
    r.mn = mn;
    r.rhoobs = rhoobs;
    r.rhocalc = kMissing;
    r.weight = 1.0;
    return r;
}

// The clamp keeps exp(-2x) from overflowing for large negative x, where the quotient would become
// infinity over infinity.
double ClampedTanh(double x)
{
    if (x > kTanhClamp)
        return 1.0;
    if (x < -kTanhClamp)
        return -1.0;
    const double e = std::exp(-2.0 * x);
    return (1.0 - e) / (1.0 + e);
}

// Starts from the bottom resistivity and folds in one layer at a time going up. With equal
// resistivities each step returns the same value: (100t + 100) / (1 + t) = 100. At lambda 0 the
// result is the bottom resistivity. An invalid model gives 0.
double ResistivityTransform(const arofdoubleM &rho, const arofdoubleM &h, double lambda)
{
    const std::size_t n = layerCount(rho, h);
    if (n == 0)
        return 0.0;
    double t0 = rho[n - 1];
    for (std::size_t j = n - 1; j-- > 0;) {
        const double t = ClampedTanh(lambda * h[j]);
        t0 = (rho[j] * t + t0) / (1.0 + t * t0 / rho[j]);
    }
    return t0;
}

// Fills column i with the derivatives of the kernel at one lambda. The rows hold the resistivities
// first and then the thicknesses: for three layers, rows 0 to 2 and rows 3 to 4. VESSensitivity
// relies on this layout.
void VESKernelDerivatives(const arofdoubleM &rho, const arofdoubleM &h, int i, double lambda,
                          ararofdoubleM &matrix)
{
    const std::size_t n = layerCount(rho, h);
    if (n == 0)
        return;
    const std::size_t L = n - 1;
    matrix.resize(2 * L + 1);
    for (arofdoubleM &row : matrix)
        if (row.size() <= at(i))
            row.resize(at(i) + 1, 0.0);
    // The first pass runs upwards and keeps each layer's transform, because the downward pass
    // needs the value below every layer.
    arofdoubleM t(L), T(n);
    T[L] = rho[L];
    for (std::size_t j = L; j-- > 0;) {
        t[j] = ClampedTanh(lambda * h[j]);
        T[j] = (rho[j] * t[j] + T[j + 1]) / (1.0 + t[j] * T[j + 1] / rho[j]);
    }
    double p = 1.0; // ∂T0/∂Tj
    for (std::size_t j = 0; j <= L; ++j) {
        if (j == L) {
            matrix[j][at(i)] = p;
            break;
        }
        const double below = T[j + 1];
        const double d = rho[j] + t[j] * below;
        const double d2 = d * d;
        const double dr = t[j] * (rho[j] * rho[j] + 2.0 * rho[j] * t[j] * below + below * below) / d2;
        // Vanishes when the layer has the same resistivity as what lies below, since moving that
        // boundary then changes nothing.
        const double dh = (t[j] * t[j] - 1.0) * rho[j] * lambda * (below * below - rho[j] * rho[j]) / d2;
        matrix[j][at(i)] = p * dr;
        matrix[L + 1 + j][at(i)] = p * dh;
        // Carries the chain rule down one layer. Under a thick layer t is near 1, so p and the
        // influence of everything deeper go to 0.
        p *= rho[j] * rho[j] * (1.0 - t[j] * t[j]) / d2;
    }
    // The kernel is the transform minus the top resistivity, so its derivative by that resistivity
    // is smaller by 1. VESSensitivity adds the matching term back through potentials().
    matrix[0][at(i)] -= 1.0;
}

double DotProduct(const arofdoubleM &a, const arofdoubleM &b)
{
    double sum = 0.0;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

// Equality is exact on purpose: indicesValid compares the same way, and a tolerance here would
// make it reject the index found.
int IndexOfExact(const arofdoubleM &list, double x)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == x)
            return static_cast<int>(i);
    return -1;
}

// Built on first use, evenly spaced in the logarithm: index 0 gives 1e-8 and the last one 1e3.
const aroffloatM &VESEngine::abscissae()
{
    if (m_lambda.empty()) {
        m_lambda.resize(kVESAbscissae);
        for (int i = 0; i < kVESAbscissae; ++i)
            m_lambda[at(i)] = std::exp(std::log(kLambdaLower) + std::log(kLambdaDecades) * i / (kVESAbscissae - 1));
    }
    return m_lambda;
}

const araroffloatM &VESEngine::filter()
{
    VESDesignFilter();
    return m_filter;
}

// Solved once and then kept, as it depends neither on the model nor on the electrodes; clearCache
// leaves it in place.
void VESEngine::VESDesignFilter()
{
    if (!m_filter.empty())
        return;
    const aroffloatM &l = abscissae();
    araroffloatM m(l.size(), aroffloatM(l.size()));
    for (std::size_t i = 0; i < l.size(); ++i)
        for (std::size_t j = 0; j < l.size(); ++j)
            m[i][j] = VESBasisKernel(l[j], l[i]);
    m_filter = PseudoInverse(m);
}

// Weights for one distance: their dot product with the kernel samples is the integral. Each basis
// function's transform at r is spread over the samples through the filter, which costs a full
// matrix pass and is why the rows are cached.
arofdoubleM VESEngine::VESFilterRow(double r)
{
    const araroffloatM &f = filter();
    const aroffloatM &l = abscissae();
    aroffloatM t(l.size());
    for (std::size_t k = 0; k < l.size(); ++k)
        t[k] = VESBasisTransform(static_cast<Extended>(r), l[k]);
    arofdoubleM w(l.size());
    for (std::size_t i = 0; i < l.size(); ++i) {
        Extended sum = 0.0L;
        for (std::size_t k = 0; k < l.size(); ++k)
            sum += t[k] * f[k][i];
        w[i] = static_cast<double>(sum);
    }
    return w;
}

// Indices held by readings go stale here; indicesValid notices that, and VESPrepareStation assigns
// new ones.
void VESEngine::clearCache()
{
    m_distances.clear();
    m_rows.clear();
}

// Recomputes distances, MN and geometric factor from the electrode positions, drops readings
// without a finite positive factor, and sorts the rest. Must run before the filter rows are
// prepared, since those are looked up by distance.
void VESEngine::VESReadingGeometry()
{
    starr *all = stations();
    if (!all)
        return;
    const auto set = [](double v) { return !isMissing(v); };
    // A missing electrode gets the absent mark as its distance, which usable() refuses, so the
    // electrode adds no potential later.
    const auto distance = [&](double p, double q) { return set(p) && set(q) ? std::fabs(p - q) : kVESAbsent; };
    for (statp &st : *all) {
        vesdata kept;
        kept.reserve(st.readings.size());
        for (vesreading r : st.readings) {
            r.mn = set(r.M) && set(r.N) ? std::fabs(r.N - r.M) : 0.0;
            double k = 0.0;
            // A negative factor means M and N are reversed. With A = -10, B = 10, M = 1, N = -1
            // the denominator is about -0.0404; after the swap the second pass gets +0.0404 and k
            // of about 155.5.
            for (int pass = 0; pass < 2; ++pass) {
                r.AM = distance(r.A, r.M);
                r.AN = distance(r.A, r.N);
                r.BM = distance(r.B, r.M);
                r.BN = distance(r.B, r.N);
                const double denominator = 1.0 / r.AM - 1.0 / r.AN - 1.0 / r.BM + 1.0 / r.BN;
                k = kTwoPi / denominator;
                if (!(k < 0.0))
                    break;
                std::swap(r.M, r.N);
            }
            // An electrode on another makes a reciprocal infinite, which can turn k into 0 or NaN,
            // so it is tested directly. M on N gives a zero denominator and is caught by the
            // finite test.
            const bool touching = r.AM == 0.0 || r.AN == 0.0 || r.BM == 0.0 || r.BN == 0.0;
            if (touching || !std::isfinite(k) || k <= 0.0) {
                m_warnings.emplace_back(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                          "The VES reading of the station at %1 m with AB/2 = %2 m "
                                                          "has no finite geometric factor (MN = 0 or an electrode "
                                                          "on another) and was left out."),
                                        std::vector<std::string>{ValueToStr(st.position, 2, true),
                                                                 ValueToStr(r.ab2, 2, true)},
                                        0);
                continue;
            }
            r.k = k;
            kept.push_back(r);
        }
        // Groups the readings by MN and orders each group by AB/2; repeated pairs keep their
        // order.
        std::stable_sort(kept.begin(), kept.end(), [](const vesreading &a, const vesreading &b) {
            return a.mn < b.mn || (a.mn == b.mn && a.ab2 < b.ab2);
        });
        st.readings = std::move(kept);
    }
}

// Gives each usable distance of the station a cache index and computes filter rows only for new
// ones. In a symmetric reading AM equals BN and AN equals BM, so four distances need just two
// rows.
void VESEngine::VESPrepareStation(statp &station)
{
    VESDesignFilter();
    constexpr std::array<std::size_t, 4> order{0, 1, 3, 2}; // AM, AN, BN, BM
    for (vesreading &r : station.readings) {
        const std::array<double, 4> d = distancesOf(r);
        for (const std::size_t e : order) {
            int &index = r.cacheindex[e];
            if (!usable(d[e])) {
                index = -1;
                continue;
            }
            // An index that still points at the same distance is kept, which saves the linear
            // search.
            if (index >= 0 && at(index) < m_distances.size() && m_distances[at(index)] == d[e])
                continue;
            index = IndexOfExact(m_distances, d[e]);
            if (index < 0) {
                m_distances.push_back(d[e]);
                m_rows.push_back(VESFilterRow(d[e]));
                index = static_cast<int>(m_distances.size()) - 1;
            }
        }
    }
}

// Starts from an empty cache so that distances no reading uses any more do not pile up.
void VESEngine::VESPrepareAll()
{
    clearCache();
    if (starr *all = stations())
        for (statp &st : *all)
            VESPrepareStation(st);
}

// Must follow the same rules as VESPrepareStation: -1 exactly for unusable distances, otherwise an
// index whose stored distance is equal. If the two differed, stations would be prepared again on
// every call.
bool VESEngine::indicesValid(const statp &station) const
{
    for (const vesreading &r : station.readings) {
        const std::array<double, 4> d = distancesOf(r);
        for (std::size_t e = 0; e < 4; ++e) {
            const int index = r.cacheindex[e];
            if (!usable(d[e])) {
                if (index != -1)
                    return false;
            } else if (index < 0 || at(index) >= m_distances.size() || m_distances[at(index)] != d[e]) {
                return false;
            }
        }
    }
    return true;
}

// Fills the cache only for distances this station uses; a missing entry means not yet computed, so
// a distance shared by several readings is evaluated once.
void VESEngine::potentials(const arofdoubleM &kernel, double rho0, const statp &station, bool homogeneousTerm,
                           arofdoubleM &cache) const
{
    cache.assign(m_distances.size(), kMissing);
    for (const vesreading &r : station.readings)
        for (const int index : r.cacheindex) {
            if (index < 0 || !isMissing(cache[at(index)]))
                continue;
            double v = DotProduct(m_rows[at(index)], kernel);
            // The kernel leaves out the top resistivity, whose integral is known exactly as rho0 /
            // r. Over a uniform earth the kernel is 0 and this term is the whole potential.
            if (homogeneousTerm)
                v += rho0 / m_distances[at(index)];
            cache[at(index)] = v / kTwoPi;
        }
}

// Stores the apparent resistivity in each reading and returns the same values in reading order. An
// invalid model sets them to missing, so no result of an earlier model remains.
arofdoubleM VESEngine::VESForward(const arofdoubleM &rho, const arofdoubleM &h, statp &station)
{
    if (!indicesValid(station))
        VESPrepareStation(station);
    arofdoubleM out(station.readings.size(), kMissing);
    const std::size_t n = layerCount(rho, h);
    if (n == 0) {
        for (vesreading &r : station.readings)
            r.rhocalc = kMissing;
        return out;
    }
    const arofdoubleM kernel = VESKernelSamples(rho, h);
    arofdoubleM v;
    potentials(kernel, rho[0], station, true, v);
    for (std::size_t k = 0; k < station.readings.size(); ++k) {
        vesreading &r = station.readings[k];
        r.rhocalc = std::fabs(difference(r, v) * r.k);
        out[k] = r.rhocalc;
    }
    return out;
}

arofdoubleM VESEngine::VESKernelSamples(const arofdoubleM &rho, const arofdoubleM &h)
{
    const aroffloatM &l = abscissae();
    arofdoubleM kernel(l.size(), 0.0);
    if (layerCount(rho, h) == 0)
        return kernel;
    // Subtracting the top resistivity makes the kernel fade to 0 at large lambda, where only the
    // first layer counts; potentials() puts that part back.
    for (std::size_t i = 0; i < l.size(); ++i)
        kernel[i] = ResistivityTransform(rho, h, static_cast<double>(l[i])) - rho[0];
    return kernel;
}

void VESEngine::VESForwardAll()
{
    if (starr *all = stations())
        for (statp &st : *all)
            VESForward(st.model.rho, st.model.thick, st);
}

VESDerivatives VESEngine::VESSensitivity(const arofdoubleM &rho, const arofdoubleM &h, statp &station)
{
    if (!indicesValid(station))
        VESPrepareStation(station);
    VESDerivatives out;
    const std::size_t n = layerCount(rho, h);
    const std::size_t readings = station.readings.size();
    out.drho.assign(n, arofdoubleM(readings, 0.0));
    out.dthick.assign(n > 0 ? n - 1 : 0, arofdoubleM(readings, 0.0));
    if (n == 0)
        return out;
    const aroffloatM &l = abscissae();
    // One row per parameter: n resistivities followed by n - 1 thicknesses.
    ararofdoubleM s(2 * n - 1, arofdoubleM(l.size(), 0.0));
    for (std::size_t i = 0; i < l.size(); ++i)
        VESKernelDerivatives(rho, h, static_cast<int>(i), static_cast<double>(l[i]), s);
    arofdoubleM dv;
    for (std::size_t q = 0; q < s.size(); ++q) {
        // Only the top resistivity, row 0, appears in the rho0 / r term, and its derivative there
        // is 1 / r, hence the factor 1.0.
        potentials(s[q], 1.0, station, q == 0, dv);
        // With three layers, rows 0 to 2 go to the resistivities and rows 3 and 4 to thicknesses 0
        // and 1.
        arofdoubleM &row = q < n ? out.drho[q] : out.dthick[q - n];
        for (std::size_t k = 0; k < readings; ++k)
            row[k] = difference(station.readings[k], dv) * station.readings[k].k;
    }
    return out;
}

// Both ends of the range are kept. The negated test also removes a station whose position is NaN.
void VESEngine::DropVESStationsOutside(const StationRange &range)
{
    if (starr *all = stations())
        std::erase_if(*all, [&](const statp &s) { return !(range.x0 <= s.position && s.position <= range.xlast); });
}

// The order matters: positions are assigned before the range is applied to them, and the geometry
// comes before the preparation, which looks up filter rows by the new distances.
void VESEngine::VESStationsSetup(const StationRange &range, StationPositionsDialog &dialog)
{
    starr *all = stations();
    if (!all)
        return;
    ApplyStationPositions(*all, dialog);
    DropVESStationsOutside(range);
    m_rows.clear();
    std::stable_sort(all->begin(), all->end(),
                     [](const statp &a, const statp &b) { return a.position < b.position; });
    VESReadingGeometry();
    VESPrepareAll();
}

// Adds one warning per call, however many stations are affected.
void VESEngine::VESStationModels(const alayers &layers, const arofcomplexM &relief)
{
    if (starr *all = stations(); all && stationnodes::stationModels(layers, relief, *all))
        m_warnings.emplace_back(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                  "Layer boundaries cross at a VES station: the negative "
                                                  "thicknesses were taken as 0."));
}

// The offsets are kept in the engine and the brackets in the stations; both come from the same
// layers, so call this again when those change.
void VESEngine::VESStationWeights(const alayers &layers)
{
    stationnodes::nodeOffsets(layers, vesrhooffset, vesdepthoffset);
    if (starr *all = stations())
        stationnodes::stationBrackets(layers, *all);
}

// The swap leaves the engine's list empty, so each warning is handed out once.
std::vector<Error> VESEngine::takeWarnings()
{
    std::vector<Error> out;
    out.swap(m_warnings);
    return out;
}

} // namespace kestrane
