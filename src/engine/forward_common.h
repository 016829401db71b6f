#pragma once
// What the mesh and polygon fields share besides the vector kernels: the line settings they read,
// the choice of kernels, the flush-to-zero scope of the threads that run them, the evaluation
// lanes of a list of stations and the station-independent coefficients of an edge. Not for the
// instruction-set translation units (library code here is compiled for the baseline only).

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "engine/sensitivity.h"
#include "numerics/expected.h"
#include "numerics/worker_pool.h"
#include "sensitivity_kernel.h"
#include "survey/survey.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace kestrane::forward_kernel {

// The fastest kernels the processor offers, or the asked ones when it has them.
Kernels selectKernels(ForwardKernel kernel);

// Denormals flushed to zero while a kernel runs, on whichever thread runs it, so that the pooled
// and the single-thread results are the same bit for bit.
class FlushToZeroScope
{
public:
#if defined(__x86_64__)
    FlushToZeroScope() : m_saved(_mm_getcsr())
    {
        _mm_setcsr(m_saved | 0x8000u);
    }
    ~FlushToZeroScope()
    {
        _mm_setcsr(m_saved);
    }

private:
    unsigned m_saved;
#endif
};

// Stations in blocks of `blockData` data, each datum one lane of the first plane and, for a
// gradient or a derivative row, one of the second. Gradients (codes 1 and 2) are central
// differences over 0.01 m, derivative rows horizontal differences over 0.1 m; each station is
// then raised by 1 mm. Magnetic "Tx" (3) keeps the cx part, "Tz" (4) the sz part, the other
// codes both.
struct Lanes {
    std::vector<Block> blocks;
    std::vector<double> x, z, wx, wz;
    LaneData data() const { return {x.data(), z.data(), wx.data(), wz.data()}; }
};
Lanes BuildLanes(std::span<const ForwardStation> stations, bool magnetic,
                 const InducingField &field, int blockData);

// The unit normal of the edge from (x1, z1) to (x2, z2) as the edge formula takes it from
// a = z2 - z1 and b = x1 - x2; (1, 1) for a zero-length edge, whose term is zero anyway.
struct EdgeNormal {
    double nx, nz;
};
inline EdgeNormal edgeNormal(double x1, double z1, double x2, double z2)
{
    const double a = z2 - z1;
    const double b = x1 - x2;
    const double len = std::sqrt(a * a + b * b);
    return {len == 0.0 ? 1.0 : a / len, len == 0.0 ? 1.0 : b / len};
}

// Gravity of the edge for a density of `density` g/cm^3.
inline EdgeGravity gravityEdge(double x1, double z1, double x2, double z2, double density = 1.0)
{
    const EdgeNormal n = edgeNormal(x1, z1, x2, z2);
    const double g = kGravityConstant * density;
    return {n.nx * x1 + n.nz * z1, n.nx, n.nz, 2.0 * g * n.nz, g * n.nx};
}

// Magnetics of the edge for the magnetisation (mx, mz), in nT.
inline EdgeMagnetic magneticEdge(double x1, double z1, double x2, double z2, double mx, double mz)
{
    const EdgeNormal n = edgeNormal(x1, z1, x2, z2);
    const double J = n.nx * mx + n.nz * mz;
    return {-2.0 * J * n.nx, J * n.nz, -2.0 * J * n.nz, -J * n.nx};
}

} // namespace kestrane::forward_kernel

namespace kestrane {

inline constexpr const char *kNoFieldSettings = QT_TRANSLATE_NOOP(
    "kestrane::Messages",
    "The magnetic field of the line is not set: the inclination, declination, intensity and "
    "azimuth are needed for the calculation.");

// Does the point carry an observed value of the method?
inline bool hasValue(const obs &p, int method)
{
    return isValid(method == kMagnetics ? p.mag : p.grav);
}

// The method's observed value, calculated value, component code and inversion weight of a point.
inline double observedValue(const obs &p, int method)
{
    return method == kMagnetics ? p.mag : p.grav;
}
inline double calculatedValue(const obs &p, int method)
{
    return method == kMagnetics ? p.magcalc : p.gravcalc;
}
inline int componentOf(const obs &p, int method)
{
    return method == kMagnetics ? p.magcomp : p.gravcomp;
}
inline double weightOf(const obs &p, int method)
{
    return method == kMagnetics ? p.magweight : p.gravweight;
}

// The field of a cell grid [column][row] at the data of a sensitivity matrix: datum j sums
// M[k][j] x grid[c][r] over the cells k = c x rows + r in matrix order (column by column, top
// cell first). The grid must hold columns x rows values. The pool's workers take parts of the
// data, each going over all cells, so every datum gets the same sum as on one thread.
inline arofdoubleM MatrixTimesGrid(const ForwardMatrix &M, const ararofdoubleM &grid, int columns,
                                   int rows, WorkerPool &pool)
{
    const int data = M.dataCount();
    arofdoubleM calc(static_cast<std::size_t>(data), 0.0);
    pool.run(data, [&](int begin, int end, int) {
        // Blocks of data summed in local registers over all cells; the matrix rows are far
        // apart, so the rows a few cells ahead are fetched early.
        constexpr int kBlock = 16;
        constexpr int kAhead = 8;
        const int cells = columns * rows;
        for (int first = begin; first < end; first += kBlock) {
            const int count = std::min(kBlock, end - first);
            double sum[kBlock] = {};
            for (int c = 0; c < columns; ++c) {
                const arofdoubleM &values = grid[static_cast<std::size_t>(c)];
                for (int r = 0; r < rows; ++r) {
                    const int k = c * rows + r;
                    if (k + kAhead < cells) {
                        const double *ahead = M.row(k + kAhead).data() + first;
                        for (int j = 0; j < count; j += 8)
                            __builtin_prefetch(ahead + j);
                    }
                    const double g = values[static_cast<std::size_t>(r)];
                    const double *row = M.row(k).data() + first;
                    if (count == kBlock) {
                        for (int j = 0; j < kBlock; ++j)
                            sum[j] += row[j] * g;
                    } else {
                        for (int j = 0; j < count; ++j)
                            sum[j] += row[j] * g;
                    }
                }
            }
            std::copy(sum, sum + count, calc.begin() + first);
        }
    });
    return calc;
}

// Depth of the method's sensor below the model top: its height above the ground elevation
// `ground` (height type 0) or its elevation.
inline double sensorDepth(const obs &p, int method, double modelTop, double ground)
{
    const bool magnetic = method == kMagnetics;
    const double height = magnetic ? p.magheight : p.gravheight;
    const int type = magnetic ? p.magheighttype : p.gravheighttype;
    return type == 0 ? modelTop - height - ground : modelTop - height;
}

// The active line's settings; a survey without its line record has none.
inline arofdoubleM *activeLineSettings(survey &s)
{
    if (s.activeline < 0 || s.activeline >= static_cast<int>(s.lines.size()))
        return nullptr;
    return &s.lines[static_cast<std::size_t>(s.activeline)].linesettings;
}

// Are the inducing-field entries (inclination, declination, intensity, azimuth) missing?
inline bool fieldSettingsMissing(const arofdoubleM &s)
{
    if (s.size() <= kSetAzimuth)
        return true;
    for (int i = kSetInclination; i <= kSetAzimuth; ++i)
        if (isMissing(s[static_cast<std::size_t>(i)]))
            return true;
    return false;
}

// The inducing field of the line, asking `provide` for missing settings. Constants from missing
// entries would be meaningless, so without the settings the calculation is refused.
inline Expected<InducingField> lineInducingField(arofdoubleM *settings,
                                                 const std::function<bool(arofdoubleM &)> &provide)
{
    if (settings == nullptr)
        return fail(kNoFieldSettings);
    if (fieldSettingsMissing(*settings)
        && (!provide || !provide(*settings) || fieldSettingsMissing(*settings)))
        return fail(kNoFieldSettings);
    const arofdoubleM &ls = *settings;
    return InducingField::fromAngles(ls[kSetInclination], ls[kSetDeclination],
                                     ls[kSetFieldIntensity], ls[kSetAzimuth]);
}

// Entry 9 rounds to 1: calculated magnetics get the incident-field intensity (entry 2).
inline bool addsIncidentField(const arofdoubleM &ls)
{
    return ls.size() > kSetAddIncidentField && isValid(ls[kSetAddIncidentField])
        && roundHalfEven(ls[kSetAddIncidentField]) == 1.0;
}

// Entry 8 is set: calculated "Gz" gets it.
inline bool hasGravityLevel(const arofdoubleM &ls)
{
    return ls.size() > kSetGravityLevel && isValid(ls[kSetGravityLevel]);
}

// Writes calc[j] into the calculated value of `method` of the j-th point that carries an observed
// value of it, adding the line's incident field to the non-gradient magnetic components ("T",
// "Tx", "Tz") and its gravity level to "Gz". Derivative rows get neither, unless
// levelOnDerivativeRows lets the level reach their "Gz" too.
inline void StoreCalculated(LinePoints &points, int method, const arofdoubleM &calc,
                            const arofdoubleM &ls, bool levelOnDerivativeRows = false)
{
    const bool addField = addsIncidentField(ls);
    const bool addLevel = hasGravityLevel(ls);
    std::size_t j = 0;
    for (obs &p : points) {
        if (!hasValue(p, method))
            continue;
        double value = calc[j++];
        const bool derivative = p.rowkind == kDerivativeRow;
        if (method == kMagnetics) {
            if (!derivative && addField && IsNotGradient(p.magcomp))
                value += ls[kSetFieldIntensity];
            p.magcalc = value;
        } else {
            if ((!derivative || levelOnDerivativeRows) && addLevel && p.gravcomp == kCompGz)
                value += ls[kSetGravityLevel];
            p.gravcalc = value;
        }
    }
}

// The infinite borders' reach: entry 17 when 1 < entry 17 < 1e7 ("*" lies above), else `width`.
inline double horizontalInfinity(const arofdoubleM &ls, double width)
{
    if (ls.size() > kSetHorizontalInfinity && ls[kSetHorizontalInfinity] > 1
        && ls[kSetHorizontalInfinity] < 1e7)
        return std::fabs(ls[kSetHorizontalInfinity]);
    return width;
}

} // namespace kestrane
