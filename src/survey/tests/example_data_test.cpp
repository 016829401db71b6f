#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "survey/gm_file.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// The model of scripts/make_example_data.py: horizontal cylinders across both lines.
struct Cylinder {
    double position[2]; // on line 1 and line 2
    double elevation;   // of the axis, m
    double radius;      // m
    double density;     // contrast, g/cm3
    double kappa;       // susceptibility, 1e-4 CGS
};
constexpr Cylinder kBodies[] = {
    {{300, 320}, 100, 25, 0.10, 150},
    {{800, 860}, -60, 110, 0.35, 40},
    {{1450, 1400}, -200, 160, -0.25, 0},
};
constexpr double kInclination = 72, kDeclination = 8, kField = 56000, kAzimuth = 90;
constexpr double kMagSensorHeight = 2;

double rad(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Gravity of the cylinders at a sensor, mGal (G = 0.0066732 in g/cm3, m, mGal).
double gravity(double position, double elevation, int line)
{
    double g = 0;
    for (const auto &b : kBodies) {
        const double dx = position - b.position[line];
        const double depth = elevation - b.elevation; // the axis lies this far below the sensor
        g += 2 * 0.0066732 * b.density * std::numbers::pi * b.radius * b.radius * depth
             / (dx * dx + depth * depth);
    }
    return g;
}

// Total-field anomaly of the induced cylinders, nT: each is a line of dipoles.
double magnetic(double position, double elevation, int line)
{
    const double tx = std::cos(rad(kInclination)) * std::cos(rad(kDeclination - kAzimuth));
    const double tz = std::sin(rad(kInclination)); // z downwards
    double t = 0;
    for (const auto &b : kBodies) {
        const double m = b.kappa * 1e-4 * kField * std::numbers::pi * b.radius * b.radius;
        const double dx = position - b.position[line];
        const double dz = b.elevation - elevation; // sensor relative to the axis, z down
        const double r2 = dx * dx + dz * dz;
        const double mr = m * (tx * dx + tz * dz) / r2;
        const double bx = 2 * (2 * mr * dx - m * tx) / r2;
        const double bz = 2 * (2 * mr * dz - m * tz) / r2;
        t += bx * tx + bz * tz;
    }
    return t;
}

TEST(ExampleData, ReadsAndMatchesItsModel)
{
    survey s;
    ModuleState st;
    const auto r = ReadDataFile(std::string(KESTRANE_SOURCE_DIR) + "/examples/two_lines.gm", s, st);
    ASSERT_TRUE(r) << r.error().message;
    ASSERT_EQ(st.pointtable.size(), 242u);

    std::set<double> lines;
    int gravCount = 0, magCount = 0;
    double lowest = 1e9, highest = -1e9;
    for (const auto &row : st.pointtable) {
        lines.insert(row[ptcol::line]);
        const int line = row[ptcol::line] == 1 ? 0 : 1;
        const double pos = row[ptcol::position];
        const double ground = row[ptcol::z];
        lowest = std::min(lowest, ground);
        highest = std::max(highest, ground);
        EXPECT_EQ(row[ptcol::x] - pos, 500000.0);
        if (isValid(row[ptcol::grav])) {
            ++gravCount;
            // Noise of 0.01 mGal, values written to 1e-4.
            EXPECT_NEAR(row[ptcol::grav], gravity(pos, ground, line), 0.05) << pos;
        }
        if (isValid(row[ptcol::mag])) {
            ++magCount;
            EXPECT_EQ(row[ptcol::magheight], kMagSensorHeight);
            EXPECT_NEAR(row[ptcol::mag], magnetic(pos, ground + kMagSensorHeight, line), 2.5)
                << pos;
        }
    }
    EXPECT_EQ(lines, (std::set<double>{1, 2}));
    EXPECT_EQ(gravCount, 82);
    EXPECT_EQ(magCount, 202);
    EXPECT_GT(highest - lowest, 40.0) << "the lines cross hills";

    // Settings of both lines: four blocks each, bound to their line.
    ASSERT_EQ(st.geoblocks.size(), 8u);
    EXPECT_EQ(st.geoblocks[0].settings[kSetInclination], kInclination);
    EXPECT_EQ(st.geoblocks[3].settings[kSetFieldIntensity], kField);
    EXPECT_EQ(st.geoblocks[7].linenumber, 2.0);
    // Positions and elevations give the profile topography (one entry per distinct position).
    EXPECT_EQ(s.profiletopo.size(), 121u);
}

}  // namespace KESTRANE_UNITY_ID
