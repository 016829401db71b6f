#pragma once
// A station's fields of one method (gravity or magnetics), as every transformation reads them.

#include "survey/survey.h"

namespace kestrane::transforms_detail {

inline double valueOf(const obs &p, int method)
{
    return method == kMagnetics ? p.mag : p.grav;
}
inline double &valueOf(obs &p, int method)
{
    return method == kMagnetics ? p.mag : p.grav;
}
inline int componentOf(const obs &p, int method)
{
    return method == kMagnetics ? p.magcomp : p.gravcomp;
}
// The level (group) value of the station's sensor.
inline double levelOf(const obs &p, int method)
{
    return method == kMagnetics ? p.maggroup : p.gravgroup;
}

} // namespace kestrane::transforms_detail
