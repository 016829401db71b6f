// The version gates: every gated group read from a file at its gate and one version below, the
// newest layout for newer files, and the oldest format with its rounding.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/project_file.h"
#include "numerics/codepage.h"
#include "project_fixture.h"
#include "project_layout.h"

namespace kestrane {
namespace {

using testing::DecodeDoubles;
using testing::EncodeDoubles;
using testing::FullProject;

// The program's inversion settings when a file is opened: none of them at the fixture's values.
InversionSettings presentSettings()
{
    InversionSettings s;
    s.switches.gradientsMultiplier = 7.0;
    s.options.sharpness = 0.9;
    s.options.CouplingWeight = 0.25;
    s.options.LayeredWeight = 1.5;
    s.minRMS = 3.0;
    return s;
}

// What a reader makes of the full project written at `version`: the groups of later versions
// absent, at the defaults that older files get, or, for the inversion settings, at the values the
// program had.
ProjectFile expectedAt(double version)
{
    ProjectFile e = FullProject();
    const InversionSettings present = presentSettings();
    InversionOptions &o = e.inversion.options;
    InversionSwitches &sw = e.inversion.switches;
    e.inversion.minRMS = present.minRMS;
    if (version < 12351) {
        e.velmodel.reset();
        o.CouplingWeight = present.options.CouplingWeight;
        o.OffLayers = present.options.OffLayers;
        sw.Seismicdata2 = present.switches.Seismicdata2;
        sw.Invert1 = present.switches.Invert1;
    }
    if (version < 12353)
        o.sharpness = present.options.sharpness;
    if (version < 12354)
        e.survdata.utmzone = 30;
    if (version < 12355) {
        for (auto &p : e.survdata.allpoints)
            p.deriv.fill(kMissing);
    }
    if (version < 12359) {
        sw.gradientsMultiplier = 100.0;
        e.vertinfinity = 1.0;
    }
    if (version < 12360) {
        e.charts.reset();
        e.euler.reset();
        e.Downwarding1.reset();
        o.RobustSmoothing = present.options.RobustSmoothing;
        sw.GCcriteria1 = present.switches.GCcriteria1;
        sw.Diagonalfilter1 = present.switches.Diagonalfilter1;
        sw.Limbasedinv1 = present.switches.Limbasedinv1;
        o.LayeredTerm = present.options.LayeredTerm;
        o.LayeredWeight = present.options.LayeredWeight;
        o.LayeredTopRows = present.options.LayeredTopRows;
        o.LayeredWindow = present.options.LayeredWindow;
        e.Probabilityinversion1 = true;
        e.Compactprobabilityinversion1 = false;
    }
    if (version < 12361)
        e.pointSeries.reset();
    if (version < 12362)
        e.viewer3d.reset();
    if (version < 12363)
        e.planmap.reset();
    return e;
}

ProjectFile readAt(const ProjectFile &project, double version)
{
    const auto read =
        ReadProjectBytes(ProjectFileBytesAt(project, false, version), presentSettings());
    EXPECT_TRUE(read) << version << ": " << read.error().message;
    return read ? *read : ProjectFile{};
}

std::size_t doublesAt(double version)
{
    return ProjectFileBytesAt(FullProject(), false, version).size() / 8;
}

TEST(ProjectGates, EachGateAtItsVersionAndOneBelow)
{
    const ProjectFile full = FullProject();
    const std::size_t points = full.survdata.allpoints.size();
    const std::size_t seriesLength = utf8ToCp1251(*full.pointSeries).size();
    struct Case {
        double gate;
        // Doubles the gate adds to the file, when the test knows them without the writer.
        std::optional<std::size_t> added;
        std::function<void(const ProjectFile &below, const ProjectFile &at)> check;
    };
    const std::optional<std::size_t> unknown;
    const Case cases[] = {
        {12351, unknown,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_FALSE(below.velmodel);
             EXPECT_EQ(below.inversion.options.CouplingWeight, 0.25) << "kept";
             EXPECT_FALSE(below.inversion.switches.Invert1);
             EXPECT_EQ(at.inversion.options.CouplingWeight, 3.5);
             EXPECT_EQ(at.inversion.options.OffLayers, 2);
             EXPECT_TRUE(at.inversion.switches.Seismicdata2);
             EXPECT_TRUE(at.inversion.switches.Invert1);
             EXPECT_EQ(at.velmodel, full.velmodel);
         }},
        {12353, 1,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_EQ(below.inversion.options.sharpness, 0.9)
                 << "12352 keeps the current sharpness";
             EXPECT_EQ(at.inversion.options.sharpness, 0.07);
         }},
        {12354, 1,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_EQ(below.survdata.utmzone, 30);
             EXPECT_EQ(at.survdata.utmzone, -37);
         }},
        {12355, 7 * points,
         [&](const ProjectFile &below, const ProjectFile &at) {
             for (const auto &p : below.survdata.allpoints) {
                 for (const double d : p.deriv)
                     EXPECT_TRUE(isMissing(d));
             }
             EXPECT_EQ(at.survdata.allpoints[1].deriv, full.survdata.allpoints[1].deriv);
         }},
        {12357, 0,
         [&](const ProjectFile &below, const ProjectFile &at) {
             // A scale factor of 1: x as stored below the gate and as written from it on.
             for (std::size_t k = 0; k < points; ++k) {
                 EXPECT_EQ(below.survdata.allpoints[k].x, full.survdata.allpoints[k].x);
                 EXPECT_EQ(at.survdata.allpoints[k].x, full.survdata.allpoints[k].x);
             }
         }},
        {12359, 2,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_EQ(below.inversion.switches.gradientsMultiplier, 100.0);
             EXPECT_EQ(below.vertinfinity, 1.0);
             EXPECT_EQ(at.inversion.switches.gradientsMultiplier, 250.0);
             EXPECT_EQ(at.vertinfinity, 0.35);
         }},
        {12360, unknown,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_FALSE(below.charts);
             EXPECT_FALSE(below.euler);
             EXPECT_FALSE(below.Downwarding1) << "left as it is";
             EXPECT_FALSE(below.inversion.options.RobustSmoothing) << "kept";
             EXPECT_EQ(below.inversion.options.LayeredWeight, 1.5) << "kept";
             EXPECT_TRUE(below.Probabilityinversion1);
             EXPECT_FALSE(below.Compactprobabilityinversion1);
             // The ranges come from the survey section in both.
             EXPECT_EQ(below.survdata.valuerange, full.survdata.valuerange);
             ASSERT_TRUE(at.charts);
             EXPECT_EQ(*at.charts, *full.charts);
             EXPECT_EQ(at.euler, full.euler);
             EXPECT_EQ(at.Downwarding1, true);
             EXPECT_TRUE(at.inversion.options.RobustSmoothing);
             EXPECT_TRUE(at.inversion.switches.Limbasedinv1);
             EXPECT_EQ(at.inversion.options.LayeredWeight, 12.5);
             EXPECT_FALSE(at.Probabilityinversion1);
             EXPECT_TRUE(at.Compactprobabilityinversion1);
         }},
        {12361, 1 + seriesLength,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_FALSE(below.pointSeries) << "12360 leaves the series as it is";
             EXPECT_EQ(at.pointSeries, "точки наблюдений");
         }},
        {12362, unknown,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_FALSE(below.viewer3d);
             EXPECT_EQ(at.viewer3d, full.viewer3d);
         }},
        {12363, unknown,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_FALSE(below.planmap);
             EXPECT_EQ(at.planmap, full.planmap);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gate);
        const ProjectFile below = readAt(full, c.gate - 1);
        const ProjectFile at = readAt(full, c.gate);
        c.check(below, at);
        EXPECT_EQ(below, expectedAt(c.gate - 1));
        EXPECT_EQ(at, expectedAt(c.gate));
        if (c.added)
            EXPECT_EQ(doublesAt(c.gate) - doublesAt(c.gate - 1), *c.added);
        else
            EXPECT_GT(doublesAt(c.gate), doublesAt(c.gate - 1));
    }
}

TEST(ProjectGates, EveryVersionFromTheFirstGateReads)
{
    const ProjectFile full = FullProject();
    for (double v = 12346; v <= kProjectFileVersion; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(readAt(full, v), expectedAt(v));
    }
}

TEST(ProjectGates, NewerVersionsReadAsTheNewest)
{
    const ProjectFile full = FullProject();
    std::vector<double> v = DecodeDoubles(ProjectFileBytes(full));
    for (const double version : {12370.0, 99999.0, 1e300}) {
        v[0] = version;
        const auto read = ReadProjectBytes(EncodeDoubles(v), presentSettings());
        ASSERT_TRUE(read) << version;
        EXPECT_EQ(*read, expectedAt(version)) << version;
    }
}

TEST(ProjectGates, TheActiveLineReadsAsZeroInEveryVersion)
{
    ProjectFile project = FullProject();
    project.survdata.activeline = 4;
    for (const double v : {12346.0, 12353.0, 12360.0, kProjectFileVersion})
        EXPECT_EQ(readAt(project, v).survdata.activeline, 0) << v;
}

// A version-1234 file laid out by hand, with values that are not whole where the format holds
// whole numbers: the oldest reader rounds them to the nearest (halves to even).
TEST(ProjectGates, OldestFormatReadsWithItsRounding)
{
    std::vector<double> d{1234.0};
    d.insert(d.end(), 1000, kMissing);
    d.push_back(0.6); // infinite borders: rounds to 1
    d.insert(d.end(), {2, 65, 66.4}); // the first of 31 discarded strings
    d.insert(d.end(), 30, 0.0);
    d.push_back(2.7); // active line: read as 0 whatever it holds
    d.push_back(1.4); // areal: rounds to 1
    d.insert(d.end(), {2.4, 0.0, 10.0});          // positions: count 2
    d.insert(d.end(), {1.0, 5.5});                // heights
    d.insert(d.end(), {1.0, 0.0, 150.0});         // profile topography
    d.insert(d.end(), {1.0, 2.0, 1.0, 2.0});      // saved grids
    d.insert(d.end(), {-1.0, 1.0, -2.0, 2.0});    // colour ranges
    d.insert(d.end(), {0.6, 3.0, 0.4, 1.5, 2.5}); // one triangle: 0, 2, 2
    d.push_back(1.0);                             // one point
    d.insert(d.end(), {123.456, 7.0, 150.0,       // x, y, z
                       1.0, 2.0,                  // auxiliary values 1 and 2
                       40.0,                      // position
                       0.5, 1.5,                  // below-surface flags: 0 and 2
                       1.25, 2.5,                 // sensor heights
                       3.5, 55.0, 3.25, 54.0,     // values and as-read values
                       7.0,                       // line number
                       0.7,                       // active: 1
                       0.5, 2.0,                  // weights
                       1.5, 2.5,                  // component codes: 2 and 2
                       1.0, 3.0,                  // gradient bases
                       0.5, 0.51});               // height types: 0 and 1
    d.insert(d.end(), {1.0, 1, 2, 3, 4, 5, 6});   // one 3D topography point

    const auto read = ReadProjectBytes(EncodeDoubles(d));
    ASSERT_TRUE(read) << read.error().message;
    const survey &s = read->survdata;
    EXPECT_TRUE(s.infinitenodes);
    EXPECT_EQ(s.activeline, 0);
    EXPECT_TRUE(s.areal);
    EXPECT_EQ(s.utmzone, 30);
    EXPECT_EQ(s.positions, (arofdoubleM{0, 10}));
    EXPECT_EQ(s.heights, (arofdoubleM{5.5}));
    EXPECT_EQ(s.profiletopo, (arofcomplexM{{0, 150}}));
    EXPECT_EQ(s.savedgrid, (ararofdoubleM{{1, 2}}));
    EXPECT_EQ(s.valuerange[0], (complexM{-1, 1}));
    EXPECT_EQ(s.valuerange[1], (complexM{-2, 2}));
    EXPECT_EQ(s.topotriangles, (std::vector<arofintM>{{0, 2, 2}}));
    ASSERT_EQ(s.allpoints.size(), 1u);
    const obs &p = s.allpoints[0];
    EXPECT_EQ(p.x, 123.456);
    EXPECT_EQ(p.y, 7.0);
    EXPECT_EQ(p.extra, 0.0);
    EXPECT_EQ(p.gravgroup, 1.0);
    EXPECT_EQ(p.maggroup, 2.0);
    EXPECT_EQ(p.position, 40.0);
    EXPECT_FALSE(p.gravbelow);
    EXPECT_TRUE(p.magbelow);
    EXPECT_EQ(p.gravheight, 1.25);
    EXPECT_EQ(p.grav, 3.5);
    EXPECT_EQ(p.magread, 54.0);
    EXPECT_EQ(p.linenumber, 7.0);
    EXPECT_TRUE(p.active);
    EXPECT_EQ(p.magweight, 0.5);
    EXPECT_EQ(p.gravweight, 2.0);
    EXPECT_EQ(p.gravcomp, 2);
    EXPECT_EQ(p.magcomp, 2);
    EXPECT_EQ(p.magbase, 3.0);
    EXPECT_EQ(p.gravheighttype, 0);
    EXPECT_EQ(p.magheighttype, 1);
    for (const double v : p.deriv)
        EXPECT_TRUE(isMissing(v));
    EXPECT_EQ(s.topo3d, (arpoi3d{poi3d{1, 2, 3, {4, 5, 6}}}));
    EXPECT_EQ(read->inversion.switches.gradientsMultiplier, 100.0);
    EXPECT_EQ(read->inversion.options.sharpness, InversionOptions{}.sharpness);
    EXPECT_FALSE(read->charts);
    EXPECT_FALSE(read->euler);
    EXPECT_FALSE(read->velmodel);

    // Written again, it becomes a file of the current version that reads the same.
    const auto again = ReadProjectBytes(ProjectFileBytes(*read));
    ASSERT_TRUE(again);
    ProjectFile expected = *read;
    expected.charts.emplace();
    expected.euler.emplace();
    expected.Downwarding1 = false;
    expected.pointSeries.emplace();
    expected.viewer3d.emplace();
    expected.planmap.emplace();
    expected.velmodel.emplace();
    EXPECT_EQ(*again, expected);

    // Cut short, the old format is refused like the current one.
    d.pop_back();
    const auto cut = ReadProjectBytes(EncodeDoubles(d));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().code, kProjectCorrupt);
}

} // namespace
} // namespace kestrane
