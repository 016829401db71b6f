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
namespace KESTRANE_UNITY_ID {

using testing::DecodeDoubles;
using testing::EncodeDoubles;
using testing::FullProject;

// The program's inversion settings when a file is opened: none of them at the fixture's values.
InversionSettings presentSettings()
{
    // These values show where a setting came from after reading. A wves of 6 was kept from the
    // program and 0.4 came from the file. Some fields serve the opposite purpose:
    // gradientsMultiplier is 7 here, yet older files must give 100, and minRMS is 3 here, yet the
    // file's 2.5 must win in every version tested.
    InversionSettings s;
    s.switches.gradientsMultiplier = 7.0;
    s.options.sharpness = 0.9;
    s.options.CouplingWeight = 0.25;
    s.options.LayeredWeight = 1.5;
    s.minRMS = 3.0;
    s.wmt = 5.0;
    s.wves = 6.0;
    s.wtdem = 7.0;
    s.wsrt = 8.0;
    s.options.ResolutionPower = 4;
    s.options.FocusedFilterSource = 1;
    s.options.PartnerRange = {-1.0, 1.0};
    return s;
}

// What a reader makes of the full project written at `version`: the groups of later versions
// absent, at the defaults that older files get, or, for the inversion settings, at the values the
// program had.
ProjectFile expectedAt(double version)
{
    // Starts from the newest contents and takes away what each later gate added. The steps are
    // independent ifs, not a chain, because a file at 12350 lacks everything from 12351 up at
    // once. Gate 12357 has no step, since it changes no value of this project.
    ProjectFile e = FullProject();
    const InversionSettings present = presentSettings();
    InversionOptions &o = e.inversion.options;
    InversionSwitches &sw = e.inversion.switches;
    // Applies a change to all the lines, including the fresh third one, where clearing or looping
    // simply finds nothing.
    auto eachLine = [&](auto &&change) {
        for (auto &l : e.survdata.lines)
            change(l);
    };
    if (version < 12346)
        eachLine([](tlinesd &l) {
            for (auto &b : l.boreholes)
                b.angle = 0.0;
        });
    if (version < 12347)
        eachLine([](tlinesd &l) { l.name.clear(); });
    if (version < 12348) {
        eachLine([](tlinesd &l) {
            l.layers.clear();
            l.srtdata.clear();
            // The flags go together with the data they belong to, otherwise a line would claim
            // seismic or TEM data that it lacks.
            l.hassrt = l.hastem = l.temflag = false;
            l.temdata = ProfileData{};
            for (auto &b : l.buffers)
                b.layers.clear();
        });
        // Absent, not filled with defaults: the optional itself must be empty after reading such a
        // file.
        e.closing.layered.reset();
        e.inversion.wtdem = present.wtdem;
        e.inversion.wsrt = present.wsrt;
    }
    // The weight goes with its data: without the soundings the file has no wves either, so the
    // program's 6.0 stays. The MT block and the seismic and TEM weights work the same way.
    if (version < 12349) {
        eachLine([](tlinesd &l) { l.vesstations.clear(); });
        e.inversion.wves = present.wves;
    }
    if (version < 12350) {
        eachLine([](tlinesd &l) { l.mtdata.clear(); });
        e.inversion.wmt = present.wmt;
    }
    if (version < 12352) {
        o.ResolutionPower = present.options.ResolutionPower;
        o.FocusedFilterSource = present.options.FocusedFilterSource;
        o.PartnerRange = present.options.PartnerRange;
        sw.Lognorm1 = present.switches.Lognorm1;
    }
    if (version < 12356)
        eachLine([](tlinesd &l) { l.annotations.clear(); });
    // Matters for versions 12348 to 12357, which have shots but no depths; below 12348 the shots
    // are already cleared and the loop does nothing.
    if (version < 12358)
        eachLine([](tlinesd &l) {
            for (auto &shot : l.srtdata) {
                shot.depth = 0.0;
                // One zero for each receiver, not an empty array: the fixture's first shot with
                // two receivers is expected as {0, 0}.
                shot.receiverdepth.assign(shot.receiverx.size(), 0.0);
            }
        });
    if (version < 12364)
        eachLine([](tlinesd &l) {
            for (auto &b : l.boreholes)
                b.planx = b.plany = b.planz = 0.0;
        });
    if (version < 12365) {
        for (auto &p : e.survdata.allpoints)
            p.label.clear();
    }
    if (version < 12351) {
        e.velmodel.reset();
        o.CouplingWeight = present.options.CouplingWeight;
        o.OffLayers = present.options.OffLayers;
        sw.Seismicdata2 = present.switches.Seismicdata2;
        sw.Invert1 = present.switches.Invert1;
    }
    if (version < 12353)
        o.sharpness = present.options.sharpness;
    // A fixed zone, the same one that the oldest format gives.
    if (version < 12354)
        e.survdata.utmzone = 30;
    if (version < 12355) {
        for (auto &p : e.survdata.allpoints)
            p.deriv.fill(kMissing);
    }
    // Here older files get constants, not the program's values: 100 is expected although
    // presentSettings holds 7.
    if (version < 12359) {
        sw.gradientsMultiplier = 100.0;
        e.vertinfinity = 1.0;
    }
    // This gate mixes three outcomes: blocks that become absent, settings that keep the program's
    // value, and two probability flags that get fixed values, true and false.
    if (version < 12360) {
        e.charts.reset();
        e.euler.reset();
        e.Downwarding1.reset();
        o.RobustSmoothing = present.options.RobustSmoothing;
        sw.GCcriteria1 = present.switches.GCcriteria1;
        sw.Diagonalfilter1 = present.switches.Diagonalfilter1;
        sw.limbasedoff = present.switches.limbasedoff;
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

// Writes the project in the layout of the given version and reads it back with presentSettings as
// the program's state, so one call exercises writer and reader together.
ProjectFile readAt(const ProjectFile &project, double version)
{
    const auto read =
        ReadProjectBytes(ProjectFileBytesAt(project, false, version), presentSettings());
    // The message after << is evaluated only when the expectation fails, so error() is not called
    // on a successful result.
    EXPECT_TRUE(read) << version << ": " << read.error().message;
    // After a failed read the caller gets a default project, so its comparisons run and fail
    // normally instead of using a value that does not exist.
    return read ? *read : ProjectFile{};
}

// File length in numbers, at eight bytes each. The difference between two versions is the size of
// what a gate adds.
std::size_t doublesAt(double version)
{
    return ProjectFileBytesAt(FullProject(), false, version).size() / 8;
}

// Each gate is checked in three ways: by named fields, which give a readable failure and do not
// depend on expectedAt; by comparing the whole project, which catches a change outside the group;
// and by the growth of the file.
TEST(ProjectGates, EachGateAtItsVersionAndOneBelow)
{
    const ProjectFile full = FullProject();
    const std::size_t points = full.survdata.allpoints.size();
    // Measured in the code page of the file, one byte for a character. The text has 16 characters
    // there but 31 bytes in UTF-8, so the length of the C++ string would give the wrong count.
    const std::size_t seriesLength = utf8ToCp1251(*full.pointSeries).size();
    struct Case {
        double gate;
        // Doubles the gate adds to the file, when the test knows them without the writer.
        std::optional<std::size_t> added;
        std::function<void(const ProjectFile &below, const ProjectFile &at)> check;
    };
    // An empty optional marks gates whose size the test does not state; for those the file only
    // has to grow.
    const std::optional<std::size_t> unknown;
    const auto &line0 = full.survdata.lines[0];
    // The cases need no order, since each reads its own two files. They refer to locals of the
    // test by reference, which works because they run before it ends.
    const Case cases[] = {
        {12346, 4,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_EQ(below.survdata.lines[0].boreholes[0].angle, 0.0);
             EXPECT_EQ(at.survdata.lines[0].boreholes[0].angle, 12.0);
         }},
        {12347, unknown,
         [&](const ProjectFile &below, const ProjectFile &at) {
             for (const auto &l : below.survdata.lines)
                 EXPECT_TRUE(l.name.empty());
             EXPECT_EQ(at.survdata.lines[0].name, "Профиль 1");
             // One version below the next gate, so the groups of 12348 must still be absent.
             // Checks like this one show that a gate does not let in its neighbour.
             EXPECT_TRUE(at.survdata.lines[0].layers.empty()) << "no layers before 12348";
             EXPECT_TRUE(at.survdata.lines[0].srtdata.empty());
         }},
        {12348, unknown,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_TRUE(below.survdata.lines[0].layers.empty());
             EXPECT_TRUE(below.survdata.lines[0].buffers[0].layers.empty());
             EXPECT_FALSE(below.closing.layered);
             EXPECT_EQ(below.inversion.wtdem, 7.0) << "kept";
             const tlinesd &l = at.survdata.lines[0];
             EXPECT_EQ(l.layers, line0.layers);
             EXPECT_EQ(l.buffers[0].layers, line0.buffers[0].layers);
             // A failed ASSERT leaves only this lambda, which protects the index on the next line;
             // the loop still makes the whole-project comparisons afterwards.
             ASSERT_EQ(l.srtdata.size(), line0.srtdata.size());
             // Compared field by field because the depths come only with 12358, so the shots of
             // this version are not equal to the fixture's.
             EXPECT_EQ(l.srtdata[0].times, line0.srtdata[0].times);
             EXPECT_EQ(l.srtdata[0].calctimes, line0.srtdata[0].calctimes);
             EXPECT_EQ(l.temdata, line0.temdata);
             // MT and VES soundings have gates of their own, 12350 and 12349.
             EXPECT_TRUE(l.mtdata.empty());
             EXPECT_TRUE(l.vesstations.empty());
             EXPECT_EQ(at.closing.layered, full.closing.layered);
             EXPECT_EQ(at.inversion.wtdem, 0.6);
             EXPECT_EQ(at.inversion.wsrt, 0.7);
         }},
        {12349, unknown,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_TRUE(below.survdata.lines[0].vesstations.empty());
             EXPECT_EQ(below.inversion.wves, 6.0);
             EXPECT_EQ(at.survdata.lines[0].vesstations, line0.vesstations);
             EXPECT_EQ(at.inversion.wves, 0.4);
             EXPECT_TRUE(at.survdata.lines[0].mtdata.empty());
         }},
        {12350, unknown,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_TRUE(below.survdata.lines[0].mtdata.empty());
             EXPECT_EQ(below.inversion.wmt, 5.0);
             EXPECT_EQ(at.survdata.lines[0].mtdata, line0.mtdata);
             EXPECT_EQ(at.inversion.wmt, 0.3);
         }},
        {12352, 14,
         [&](const ProjectFile &below, const ProjectFile &at) {
             // 12351 keeps the window's own resolution option, focus source, "PseudoLog norm"
             // and "MinMax range".
             EXPECT_EQ(below.inversion.options.ResolutionPower, 4);
             EXPECT_EQ(below.inversion.options.FocusedFilterSource, 1);
             EXPECT_FALSE(below.inversion.switches.Lognorm1);
             EXPECT_EQ(below.inversion.options.PartnerRange, (complexM{-1.0, 1.0}));
             EXPECT_EQ(at.inversion.options.ResolutionPower, 1);
             EXPECT_EQ(at.inversion.options.FocusedFilterSource, 2);
             EXPECT_TRUE(at.inversion.switches.Lognorm1);
             EXPECT_EQ(at.inversion.options.PartnerRange, (complexM{1500, 4500}));
         }},
        {12356, unknown,
         [&](const ProjectFile &below, const ProjectFile &at) {
             EXPECT_TRUE(below.survdata.lines[0].annotations.empty());
             EXPECT_EQ(at.survdata.lines[0].annotations, line0.annotations);
         }},
        {12358, 12,
         [&](const ProjectFile &below, const ProjectFile &at) {
             // The 12 added doubles fit two lines with a full and an empty shot: depth, count and
             // two receiver depths make 4, an empty shot takes 2, and 2 * (4 + 2) = 12.
             const aasource &old = below.survdata.lines[0].srtdata[0];
             EXPECT_EQ(old.depth, 0.0);
             EXPECT_EQ(old.receiverdepth, (arofdoubleM{0.0, 0.0}));
             EXPECT_EQ(old.times, line0.srtdata[0].times);
             EXPECT_EQ(at.survdata.lines[0].srtdata, line0.srtdata);
         }},
        {12364, 12,
         [&](const ProjectFile &below, const ProjectFile &at) {
             // Three coordinates for two boreholes in two lines give the 12 added doubles. The
             // angle is still 12 because its gate, 12346, lies far below.
             const carotagedata &old = below.survdata.lines[0].boreholes[0];
             EXPECT_EQ(old.planx, 0.0);
             EXPECT_EQ(old.plany, 0.0);
             EXPECT_EQ(old.planz, 0.0);
             EXPECT_EQ(old.angle, 12.0);
             EXPECT_EQ(at.survdata.lines[0].boreholes, line0.boreholes);
         }},
        {12365, 14,
         [&](const ProjectFile &below, const ProjectFile &at) {
             // The 14 added doubles fit one count, five string lengths and the four characters of
             // each of the two labels.
             for (const auto &p : below.survdata.allpoints)
                 EXPECT_TRUE(p.label.empty());
             EXPECT_EQ(at.survdata.allpoints[0].label, "ПК 1");
             EXPECT_EQ(at.survdata.allpoints[3].label, "st 4");
         }},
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
             // The default 30 and the stored -37 differ in sign too, so losing the sign would also
             // be noticed.
             EXPECT_EQ(below.survdata.utmzone, 30);
             EXPECT_EQ(at.survdata.utmzone, -37);
         }},
        {12355, 7 * points,
         [&](const ProjectFile &below, const ProjectFile &at) {
             // Below the gate all seven slots are missing, not zero, so that nobody takes them for
             // computed derivatives. At the gate each point adds seven doubles.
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
             // Asks whether the optional is empty, not whether it holds false; a stored false
             // would fail here.
             EXPECT_FALSE(below.Downwarding1) << "left as it is";
             EXPECT_FALSE(below.inversion.options.RobustSmoothing) << "kept";
             EXPECT_EQ(below.inversion.options.LayeredWeight, 1.5) << "kept";
             EXPECT_TRUE(below.Probabilityinversion1);
             EXPECT_FALSE(below.Compactprobabilityinversion1);
             // The ranges come from the survey section in both.
             EXPECT_EQ(below.survdata.valuerange, full.survdata.valuerange);
             // Stops this check if the block is absent, since the next line dereferences it.
             ASSERT_TRUE(at.charts);
             EXPECT_EQ(*at.charts, *full.charts);
             EXPECT_EQ(at.euler, full.euler);
             EXPECT_EQ(at.Downwarding1, true);
             EXPECT_TRUE(at.inversion.options.RobustSmoothing);
             EXPECT_FALSE(at.inversion.switches.limbasedoff);
             EXPECT_EQ(at.inversion.options.LayeredWeight, 12.5);
             EXPECT_FALSE(at.Probabilityinversion1);
             EXPECT_TRUE(at.Compactprobabilityinversion1);
         }},
        {12361, 1 + seriesLength,
         [&](const ProjectFile &below, const ProjectFile &at) {
             // The gate adds a length and one double per character, 17 in all for this text.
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
        // Gates are whole numbers, so subtracting one gives the last version without the group.
        const ProjectFile below = readAt(full, c.gate - 1);
        const ProjectFile at = readAt(full, c.gate);
        c.check(below, at);
        EXPECT_EQ(below, expectedAt(c.gate - 1));
        EXPECT_EQ(at, expectedAt(c.gate));
        // A known size is compared exactly, which catches a value written twice or left out even
        // when writer and reader agree with each other.
        if (c.added)
            EXPECT_EQ(doublesAt(c.gate) - doublesAt(c.gate - 1), *c.added);
        else
            EXPECT_GT(doublesAt(c.gate), doublesAt(c.gate - 1));
    }
}

TEST(ProjectGates, EveryVersionFromTheFirstGateReads)
{
    const ProjectFile full = FullProject();
    // Counts in doubles, which is exact for whole numbers of this size, and includes the newest
    // version. Versions that fall between the tested pairs are covered here, and a new gate is
    // picked up once the constant rises, provided expectedAt has its step.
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
        // The version is the first number of the file, so replacing it changes nothing else. For
        // these values expectedAt takes nothing away and returns the full project. 1e300 fits no
        // integer type, so it also covers a version that cannot be converted to one.
        v[0] = version;
        const auto read = ReadProjectBytes(EncodeDoubles(v), presentSettings());
        ASSERT_TRUE(read) << version;
        EXPECT_EQ(*read, expectedAt(version)) << version;
    }
}

TEST(ProjectGates, TheActiveLineReadsAsZeroInEveryVersion)
{
    ProjectFile project = FullProject();
    // Points past the three lines of the fixture, and is not 0, so a reader that kept the stored
    // value would fail.
    project.survdata.activeline = 4;
    for (const double v : {12346.0, 12353.0, 12360.0, kProjectFileVersion})
        EXPECT_EQ(readAt(project, v).survdata.activeline, 0) << v;
}

// A version-1234 file laid out by hand, with values that are not whole where the format holds
// whole numbers: the oldest reader rounds them to the nearest (halves to even).
TEST(ProjectGates, OldestFormatReadsWithItsRounding)
{
    // The order of the insertions is the format: values are known by position only, so a number
    // added or removed here shifts all that follow.
    std::vector<double> d{1234.0};
    d.insert(d.end(), 1000, kMissing);
    d.push_back(0.6); // infinite borders: rounds to 1
    // A length of 2 and two character codes, the last one not whole. The 30 zeros on the next line
    // are empty strings, a length and nothing more.
    d.insert(d.end(), {2, 65, 66.4}); // the first of 31 discarded strings
    d.insert(d.end(), 30, 0.0);
    d.push_back(2.7); // active line: read as 0 whatever it holds
    d.push_back(1.4); // areal: rounds to 1
    // The count itself is rounded: 2.4 must be read as 2, or the reader would take the wrong
    // number of values and lose its place.
    d.insert(d.end(), {2.4, 0.0, 10.0});          // positions: count 2
    d.insert(d.end(), {1.0, 5.5});                // heights
    d.insert(d.end(), {1.0, 0.0, 150.0});         // profile topography
    d.insert(d.end(), {1.0, 2.0, 1.0, 2.0});      // saved grids
    d.insert(d.end(), {-1.0, 1.0, -2.0, 2.0});    // colour ranges
    // Count 0.6 becomes 1, then a length of 3 and the indices. 0.4 goes to 0, and both 1.5 and 2.5
    // go to 2, which tells halves to even from halves up, where 2.5 would become 3.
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
    // Everything below uses the result, so the test has to stop here if reading failed.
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
    // The record above has no number for this field, so it must stay at zero and not take the
    // first auxiliary value, which belongs to gravgroup.
    EXPECT_EQ(p.extra, 0.0);
    EXPECT_EQ(p.gravgroup, 1.0);
    EXPECT_EQ(p.maggroup, 2.0);
    EXPECT_EQ(p.position, 40.0);
    // The flags are rounded before they are tested: 0.5 goes to 0 and is false, 1.5 goes to 2, and
    // any value but zero is true.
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
    // No program settings were passed to the reader this time, so the default of the options
    // remains.
    EXPECT_EQ(read->inversion.options.sharpness, InversionOptions{}.sharpness);
    EXPECT_FALSE(read->charts);
    EXPECT_FALSE(read->euler);
    EXPECT_FALSE(read->velmodel);

    // Written again, it becomes a file of the current version that reads the same.
    const auto again = ReadProjectBytes(ProjectFileBytes(*read));
    ASSERT_TRUE(again);
    ProjectFile expected = *read;
    // The newest layout has a place for each optional block, so what was absent comes back present
    // with default contents. These steps list the only differences allowed between the two reads.
    expected.charts.emplace();
    expected.euler.emplace();
    expected.Downwarding1 = false;
    expected.pointSeries.emplace();
    expected.viewer3d.emplace();
    expected.planmap.emplace();
    expected.velmodel.emplace();
    expected.closing.layered.emplace();
    EXPECT_EQ(*again, expected);

    // Cut short, the old format is refused like the current one.
    d.pop_back();
    const auto cut = ReadProjectBytes(EncodeDoubles(d));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().code, kProjectCorrupt);
}

// One line laid out value by value with two Euler solutions, stored as position, depth, -B and
// error, and the five zeros; around it the stream of an empty project.
TEST(ProjectGates, HandLaidEulerSolutionsReadByFieldAndWriteBack)
{
    // The written bytes of an empty project supply the parts before and after the line, so only
    // the line record is spelled out here.
    const std::vector<double> empty = DecodeDoubles(ProjectFileBytes(ProjectFile{}));
    // Counted from the end of the file, the 77 numbers start with the line count. A value added to
    // or removed from the closing part changes this figure, and the cut would then fall in the
    // wrong place.
    constexpr std::size_t tail = 77; // the line count 0, the closing settings, no labels
    std::vector<double> d(empty.begin(), empty.end() - tail);
    d.push_back(1.0);               // one line
    d.insert(d.end(), 6, 0.0);      // six empty strings
    d.insert(d.end(), 26, kMissing); // reserved
    d.insert(d.end(), 26, 0.0);     // type code to fixed-cell mask, all empty
    d.push_back(0.0);               // name
    d.push_back(0.0);               // comments
    d.push_back(0.0);               // boreholes
    d.insert(d.end(), 7, 0.0);      // two polygon models, the editor's groups, lines and nodes
    d.push_back(0.0);               // layers
    d.insert(d.end(), {1.0, 0.0});  // MT weight, no stations
    d.insert(d.end(), {1.0, 0.0});  // VES weight, no stations
    d.insert(d.end(), {0.0, 0.0});  // seismic flag, no shots
    d.insert(d.end(), 6, 0.0);      // TEM flags, three time arrays, no soundings
    d.push_back(0.0);               // no model states
    d.push_back(256.0);             // the trailer marker
    // A count of 2, then nine numbers for each solution: four fields and five zeros. The eight
    // field values all differ, so fields read in the wrong order cannot pass.
    d.insert(d.end(), {2.0, 120.0, 35.5, -4.25, 3.5, 0, 0, 0, 0, 0,
                       640.0, 80.0, 12.0, 0.75, 0, 0, 0, 0, 0});
    d.insert(d.end(), 4, kMissing);
    d.insert(d.end(), 11, 0.0);
    // Skips the old line count of 0, already replaced by the 1 above, and appends the other 76
    // numbers.
    d.insert(d.end(), empty.end() - tail + 1, empty.end());

    const std::string bytes = EncodeDoubles(d);
    const auto read = ReadProjectBytes(bytes);
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read->survdata.lines.size(), 1u);
    const ardec &e = read->survdata.lines[0].decs;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].position, 120.0);
    EXPECT_EQ(e[0].depth, 35.5);
    EXPECT_EQ(e[0].negativeBackground, -4.25);
    EXPECT_EQ(e[0].error, 3.5);
    EXPECT_EQ(e[1].position, 640.0);
    EXPECT_EQ(e[1].depth, 80.0);
    EXPECT_EQ(e[1].negativeBackground, 12.0);
    EXPECT_EQ(e[1].error, 0.75);
    // Comparing bytes covers what the field checks cannot see: the reserved numbers, the five
    // zeros after each solution and the empty arrays must be written back as they were laid out.
    EXPECT_EQ(ProjectFileBytes(*read), bytes) << "written back byte for byte";
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
