#include "engine/misfit.h"

#include <algorithm>
#include <cmath>

#include "forward_common.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// A point counts for a method when its observed value is not the missing value, whatever its
// sign.
bool counts(const obs &p, int method)
{
    return std::fabs(observedValue(p, method)) != kMissing;
}

// One point's term: w |o - c| / max(max(|o - n0|, |c - n0|) + epsilon, 1e-8); n0 only for
// magnetics.
double term(const obs &p, int method, double n0, double epsilon)
{
    const double o = observedValue(p, method);
    const double c = calculatedValue(p, method);
    const double level = method == kMagnetics ? n0 : 0.0;
    const double larger = std::max(std::fabs(o - level), std::fabs(c - level));
    return weightOf(p, method) * std::fabs(o - c) / std::max(larger + epsilon, 1e-8);
}

} // namespace

double IncidentFieldOffset(const survey &s)
{
    if (s.activeline < 0 || static_cast<std::size_t>(s.activeline) >= s.lines.size())
        return 0.0;
    const arofdoubleM &ls = s.lines[static_cast<std::size_t>(s.activeline)].linesettings;
    return addsIncidentField(ls) ? ls[kSetFieldIntensity] : 0.0;
}

double CalcRMS(const survey &s)
{
    const int method = s.method;
    const double n0 = IncidentFieldOffset(s);
    double sum = 0.0;
    int n = 0;
    for (const obs &p : s.linepoints) {
        if (!counts(p, method))
            continue;
        // Derivative rows follow all ordinary points.
        if (p.rowkind == kDerivativeRow)
            break;
        sum += term(p, method, n0, 1e-6);
        ++n;
    }
    return n > 0 ? 100.0 * sum / n : kMissing;
}

double MethodMisfit(const survey &s, int method)
{
    const double n0 = IncidentFieldOffset(s);
    double sum = 0.0;
    int n = 0;
    for (const obs &p : s.linepoints) {
        if (!counts(p, method))
            continue;
        sum += term(p, method, n0, 0.0);
        ++n;
    }
    return n > 0 ? 100.0 * sum / n : kMissing;
}

std::string RMSText(const survey &s)
{
    return ValueToStr(MethodMisfit(s, kGravity), 0, true) + "/"
        + ValueToStr(MethodMisfit(s, kMagnetics), 0, true);
}

std::string RMSValueText(double rms)
{
    return ValueToStr(rms, 1, true);
}

} // namespace kestrane
