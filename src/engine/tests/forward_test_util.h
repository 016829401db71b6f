#pragma once
// Helpers of the field tests.

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "survey/survey.h"

namespace kestrane::fixture {

// Names of parameterised cases from their `name` field: gtest accepts letters, digits and '_'.
struct CaseName {
    template<class Info> std::string operator()(const Info &info) const
    {
        std::string n = info.param.name;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    }
};

// Full line settings with an inducing field of I = 60, D = 5, T0 = 50000 nT on a line at
// azimuth 20; every other entry missing.
inline arofdoubleM magneticSettings()
{
    arofdoubleM s(kLineSettingsFullCount, kMissing);
    s[kSetInclination] = 60;
    s[kSetDeclination] = 5;
    s[kSetFieldIntensity] = 50000;
    s[kSetAzimuth] = 20;
    return s;
}

// A point at x with observed gravity and magnetic values (kMissing: none) and component codes.
inline obs point(double x, double grav, double mag, int gravcomp = 0, int magcomp = 0)
{
    obs p;
    p.position = x;
    p.grav = grav;
    p.mag = mag;
    p.gravcomp = gravcomp;
    p.magcomp = magcomp;
    return p;
}

// A survey whose active line holds `points` with `settings`.
inline survey lineSurvey(int method, std::vector<obs> points, arofdoubleM settings)
{
    survey s;
    s.method = method;
    s.lines.resize(1);
    s.activeline = 0;
    s.lines[0].linesettings = std::move(settings);
    s.linepoints = std::move(points);
    return s;
}

} // namespace kestrane::fixture
