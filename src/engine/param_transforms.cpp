/*
 * Converts physical values to inversion parameters and back, and averages cell values onto mesh
 * nodes. The engine's mappings choose a logarithm, a pseudo-logarithm or a plain scaling from the
 * dataset number and Run, with factors read from Data. A bounded transform must be initialised
 * before a parameter is mapped back through it, because its limits, Stretch and Centre are
 * computed once and then reused.
 */
#include "engine/param_transforms.h"

#include <algorithm>
#include <cmath>

#include "engine/res_forward_invers.h"
#include "numerics/interpolation.h"
#include "survey/mesh_model.h"

namespace kestrane {

namespace {

// The tanh transform's shape: the parameter covers the range and one eighth beyond each limit.
constexpr double kBoundedShape = 0.8;

double workingScale(bool logScale, double a, double v)
{
    if (!logScale)
        return v;
    // A zero constant selects the natural logarithm, which needs v above zero; workingScaleInv
    // must make the same choice to undo it.
    return a == 0.0 ? std::log(v) : PseudoLog(a, v);
}

double workingScaleInv(bool logScale, double a, double w)
{
    if (!logScale)
        return w;
    return a == 0.0 ? std::exp(w) : PseudoLogInv(a, w);
}

} // namespace

double PseudoLogSlope(double a, double v)
{
    // The slope depends on |v| only and, for positive a, peaks at v = 0 with 1 / (2.3026 a); a
    // must not be zero.
    return 1.0 / ((std::fabs(v) / a + 1.0) * (a * 2.3026));
}

void InitBoundedTransform(BoundedTransform &t, bool logScale, double lower, double upper, double a)
{
    t.LogScale = logScale;
    t.PseudoLogConst = a;
    t.Shape = kBoundedShape;
    t.Lower = workingScale(logScale, a, lower);
    t.Upper = workingScale(logScale, a, upper);

    const double c = t.Shape;
    const double l = t.Lower;
    const double u = t.Upper;
    const auto g = [&](double w) { return std::atanh((w - l) * 2.0 * c / (u - l) - c); };
    const double range = u - l;
    const double wHigh = u - range / 5.0;
    const double wLow = l + range / 5.0;
    // Scales the atanh curve so that parameter and working value agree one fifth inside each
    // limit. With limits 0 and 1, g is ±0.523 at 0.8 and 0.2, giving Stretch 0.574 and Centre 0.5.
    // Equal limits would divide by zero.
    t.Stretch = (wHigh - wLow) / (g(wHigh) - g(wLow));
    const double wMid = l + range / 2.0;
    t.Centre = wMid - g(wMid) * t.Stretch;
}

double BoundedFromParam(const BoundedTransform &t, double p)
{
    const double tau = std::tanh((p - t.Centre) / t.Stretch);
    const double c = t.Shape;
    // Inverts g, so limits 0 and 1 let w approach -0.125 and 1.125 without clamping.
    const double w = (tau * (t.Upper - t.Lower) + c * t.Lower + c * t.Upper) / (2.0 * c);
    return workingScaleInv(t.LogScale, t.PseudoLogConst, w);
}

void CellsToNodes(const ararofdoubleM &cells, ararofdoubleM &nodes)
{
    const int nx = static_cast<int>(cells.size());
    if (nx == 0 || cells[0].empty()) {
        nodes.clear();
        return;
    }
    const int nz = static_cast<int>(cells[0].size());
    const auto cell = [&](int i, int j) {
        const auto &column = cells[static_cast<std::size_t>(std::clamp(i, 0, nx - 1))];
        // A shorter column repeats its last cell rather than reading past its end.
        const int last = static_cast<int>(column.size()) - 1;
        if (last < 0)
            return kMissing;
        return column[static_cast<std::size_t>(std::min(std::clamp(j, 0, nz - 1), last))];
    };
    nodes.assign(static_cast<std::size_t>(nx + 1), arofdoubleM(static_cast<std::size_t>(nz + 1)));
    // Clamped indices repeat edge cells, so a corner node equals its cell: one column holding 2, 4
    // gives 2, 3, 4 down each node line.
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= nz; ++j)
            nodes[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                (cell(i, j - 1) + cell(i - 1, j - 1) + cell(i - 1, j) + cell(i, j)) / 4.0;
}

// ---------------------------------------------------------------------------------------------
// The engine's mappings.

double ResForwardInvers::ToParam(int dataset, double value) const
{
    // Dataset 2 uses neither ParamScales nor the pseudo-logarithm; its value must be positive, and
    // FromParam mirrors this branch.
    if (dataset == 2)
        return std::log(value);
    const auto d = static_cast<std::size_t>(dataset);
    const double k = Data.ParamScales[d];
    if (Run.PseudoLogNorm)
        return PseudoLog(Data.PseudoLogA[d], value * k);
    return value * k;
}

double ResForwardInvers::FromParam(int dataset, double parameter) const
{
    if (dataset == 2)
        return std::exp(parameter);
    const auto d = static_cast<std::size_t>(dataset);
    const double k = Data.ParamScales[d];
    if (Run.PseudoLogNorm)
        return PseudoLogInv(Data.PseudoLogA[d], parameter) / k;
    return parameter / k;
}

double ResForwardInvers::ParamDerivative(int dataset, double value) const
{
    // For p = ln v, dv/dp is v itself, so the argument is the physical value, not the parameter.
    if (dataset == 2)
        return value;
    const auto d = static_cast<std::size_t>(dataset);
    const double k = Data.ParamScales[d];
    // The chain rule inverts the slope at the scaled value, then divides by k.
    if (Run.PseudoLogNorm)
        return (1.0 / PseudoLogSlope(Data.PseudoLogA[d], value * k)) / k * Data.DataScales[d];
    return Data.DataScales[d] / k;
}

double ResForwardInvers::DataScale(int dataset, double datum) const
{
    return datum * Data.DataScales[static_cast<std::size_t>(dataset)];
}

void ResForwardInvers::SetupSlownessBounds()
{
    const double vmin = Settings.options.PartnerRange.re;
    const double vmax = Settings.options.PartnerRange.im;
    // Reciprocals swap the limits: a range of 0.5 to 4 becomes 0.25 to 2.
    const double lower = isMissing(vmax) ? 0.125 : 1.0 / vmax;
    const double upper = isMissing(vmin) ? 100.0 : 1.0 / vmin;
    InitBoundedTransform(Coupling.SlownessBounds, true, lower, upper, 0.0);
}

double ResForwardInvers::NodeZ(int xNode, double z) const
{
    const auto i = static_cast<std::size_t>(xNode);
    // A node outside Relief gets zero relief.
    const double r = xNode >= 0 && i < Mesh.Relief.size() ? Mesh.Relief[i] : 0.0;
    const double zlast = Mesh.ZNodes.empty() ? 0.0 : Mesh.ZNodes.back();
    return ReliefFollowingDepth(z, r, Mesh.ReliefDepth, zlast, Mesh.TopoCoefficient);
}

} // namespace kestrane
