/*
 * Builds ready sections from point lists or grid arrays; the section class is a template
 * parameter, so a test can pass another class with the same members.
 */
#pragma once
// Scattered and grid sections made for tests of the triangulation and of the contour section.

#include <random>
#include <utility>
#include <vector>

#include "survey/scattered_section.h"

namespace kestrane::fixture {

struct P {
    double x, z;
};

template<class Section = ScatteredSection>
Section triangulated(const std::vector<P> &pts, bool raw = false)
{
    Section s;
    s.rawtriangulation = raw;
    // The value is x + z, so a point at (2, 3) carries 5 and all values lie on one plane.
    for (const auto &p : pts)
        s.AddPoint(false, p.x, p.z, p.x + p.z);
    s.Rebuild(true);
    return s;
}

template<class Section = ScatteredSection>
Section gridSection(arofdoubleM x, arofdoubleM z, ararofdoubleM values)
{
    Section s;
    s.gridmode = true;
    s.gridx = std::move(x);
    s.gridz = std::move(z);
    s.gridvalues = std::move(values);
    return s;
}

inline std::vector<P> randomPoints(int n, unsigned seed, double w = 1, double h = 1)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<P> pts(static_cast<std::size_t>(n));
    // The braces evaluate left to right, so x takes the first draw and z the second.
    for (auto &p : pts)
        p = {u(rng) * w, u(rng) * h};
    return pts;
}

} // namespace kestrane::fixture
