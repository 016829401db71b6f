// The project file: round trips, its layout as an independent decoder sees it, the calculated-data
// mode, the zlib container and saving.

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "io/project_file.h"
#include "project_fixture.h"
#include "project_stream.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;
using testing::DecodeDoubles;
using testing::FullProject;

std::string readBytes(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putBytes(const fs::path &p, const std::string &bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> filesIn(const fs::path &dir)
{
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

std::string inflateWithZlib(const std::string &packed, std::size_t expected)
{
    std::string out(expected + 16, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                         reinterpret_cast<const Bytef *>(packed.data()), packed.size()),
              Z_OK);
    out.resize(size);
    return out;
}

class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("kestrane_project_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

TEST(ProjectRoundTrip, WriteReadWriteGivesIdenticalBytesAndEqualValues)
{
    const ProjectFile project = FullProject();
    const std::string first = ProjectFileBytes(project);
    const auto read = ReadProjectBytes(first);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(ProjectFileBytes(*read), first);

    // Field by field, so that a difference names its place.
    const ProjectFile &r = *read;
    EXPECT_EQ(r.vertinfinity, project.vertinfinity);
    EXPECT_EQ(r.inversion, project.inversion);
    EXPECT_EQ(r.charts, project.charts);
    EXPECT_EQ(r.euler, project.euler);
    EXPECT_EQ(r.Downwarding1, project.Downwarding1);
    EXPECT_EQ(r.Probabilityinversion1, project.Probabilityinversion1);
    EXPECT_EQ(r.Compactprobabilityinversion1, project.Compactprobabilityinversion1);
    EXPECT_EQ(r.pointSeries, project.pointSeries);
    EXPECT_EQ(r.viewer3d, project.viewer3d);
    EXPECT_EQ(r.planmap, project.planmap);
    EXPECT_EQ(r.velmodel, project.velmodel);
    ASSERT_EQ(r.survdata.allpoints.size(), project.survdata.allpoints.size());
    for (std::size_t k = 0; k < r.survdata.allpoints.size(); ++k)
        EXPECT_EQ(r.survdata.allpoints[k], project.survdata.allpoints[k]) << "point " << k;
    EXPECT_EQ(r.survdata.topotriangles, project.survdata.topotriangles);
    EXPECT_EQ(r.survdata.topo3d, project.survdata.topo3d);
    EXPECT_EQ(r.survdata, project.survdata);
    EXPECT_EQ(r, project);
}

TEST(ProjectRoundTrip, EmptyProjectRoundTrips)
{
    const ProjectFile empty;
    const auto read = ReadProjectBytes(ProjectFileBytes(empty));
    ASSERT_TRUE(read);
    // The writer writes every block; what it wrote for the absent ones comes back present.
    EXPECT_EQ(read->charts, ProjectChartTexts{});
    EXPECT_EQ(read->euler, EulerWindowSettings{});
    EXPECT_EQ(read->Downwarding1, false);
    EXPECT_EQ(read->velmodel, ararofdoubleM{});
    EXPECT_EQ(read->viewer3d, ProjectViewer3D{});
    EXPECT_EQ(read->planmap, ProjectPlanMap{});
    EXPECT_EQ(read->pointSeries, std::string());
    EXPECT_EQ(read->inversion, InversionSettings{});
    EXPECT_EQ(read->survdata, empty.survdata);
    EXPECT_EQ(ProjectFileBytes(*read), ProjectFileBytes(empty));
}

TEST(ProjectLayout, FrontAndBackAsAnIndependentDecoderSeesThem)
{
    const ProjectFile project = FullProject();
    const std::vector<double> v = DecodeDoubles(ProjectFileBytes(project));
    ASSERT_GT(v.size(), 1100u);
    EXPECT_EQ(v[0], 12365.0);
    EXPECT_EQ(v[1], 250.0);
    EXPECT_EQ(v[2], 0.35);
    EXPECT_EQ(v[3], -0.3); // the gravity colour range opens the 12360 block
    EXPECT_EQ(v[4], 0.4);
    EXPECT_EQ(v[5], -50.0);
    EXPECT_EQ(v[6], 120.0);
    // "Плотность 0 255 0": its length, then one Windows-1251 code per byte.
    const std::vector<double> palette{17, 207, 235, 238, 242, 237, 238, 241, 242, 252,
                                      ' ',  '0', ' ', '2', '5', '5', ' ', '0'};
    EXPECT_EQ(std::vector<double>(v.begin() + 7, v.begin() + 7 + 18), palette);

    // The end of the survey section, found by its 3D topography points: their count, then six
    // doubles each. The line records follow.
    const std::vector<double> topo{4, 1, 2, 3, 0, 0, 0, 4,  5,  6,   7, 8, 9,
                                   -1, -2, 150, 0, 0, 0, 10, 20, 30, 0, 0, 0};
    const auto at = std::search(v.begin(), v.end(), topo.begin(), topo.end());
    ASSERT_NE(at, v.end());
    const std::size_t n = static_cast<std::size_t>(at - v.begin()) + topo.size();
    const obs &last = project.survdata.allpoints.back();
    EXPECT_EQ(std::vector<double>(v.begin() + n - 32, v.begin() + n - 25),
              std::vector<double>(last.deriv.begin(), last.deriv.end()));
    // The last point's record: 32 doubles from x to the seventh derivative slot.
    const std::size_t rec = n - 25 - 32;
    EXPECT_EQ(v[rec], last.x);
    EXPECT_EQ(v[rec + 3], last.extra);
    EXPECT_EQ(v[rec + 4], last.gravgroup);
    EXPECT_EQ(v[rec + 11], last.grav);
    EXPECT_EQ(v[rec + 16], last.active ? 1.0 : 0.0);
    EXPECT_EQ(v[rec + 19], last.gravcomp);
    EXPECT_EQ(v[rec + 24], last.magheighttype);
    EXPECT_EQ(v[rec - 32 * 4 - 1], 5.0) << "the point count";

    // The first line record: the line count, six empty strings, 26 reserved doubles, the type
    // code, then the magnetic order as a count and its elements.
    EXPECT_EQ(v[n], 3.0) << "the line count";
    EXPECT_EQ(std::vector<double>(v.begin() + n + 1, v.begin() + n + 7),
              std::vector<double>(6, 0.0));
    EXPECT_EQ(std::vector<double>(v.begin() + n + 7, v.begin() + n + 33),
              std::vector<double>(26, kMissing));
    EXPECT_EQ(v[n + 33], 1.0) << "type code";
    EXPECT_EQ(std::vector<double>(v.begin() + n + 34, v.begin() + n + 38),
              (std::vector<double>{3, 2, 0, 1}));

    // The very end: the station labels, one string per point (two of them set).
    const std::vector<double> labels{5, 4, 207, 202, ' ', '1', 0, 0, 4, 's', 't', ' ', '4', 0};
    EXPECT_EQ(std::vector<double>(v.end() - static_cast<std::ptrdiff_t>(labels.size()), v.end()),
              labels);
}

TEST(ProjectLayout, ReservedBlockAndDiscardedStrings)
{
    // An empty project: the fixed part of the file is all there is.
    const ProjectFile empty;
    const std::vector<double> v = DecodeDoubles(ProjectFileBytes(empty));
    std::size_t reserved = 0, longest = 0;
    for (const double x : v) {
        reserved = x == kMissing ? reserved + 1 : 0;
        longest = std::max(longest, reserved);
    }
    EXPECT_EQ(longest, 1000u);
    // The survey section: flag, zone 30, 31 empty strings, active line 0, areal flag, two empty
    // arrays, empty pairs and grids, two ranges, three counts of 0. Then the line count 0 and the
    // closing settings: 75 doubles for the 68 settings with the table and the lists empty, and
    // the label count 0.
    constexpr std::ptrdiff_t closing = 1 + 75 + 1;
    EXPECT_EQ(*(v.end() - closing), 0.0) << "no lines";
    EXPECT_EQ(v.back(), 0.0) << "no labels";
    const std::vector<double> tail(v.end() - closing - 46, v.end() - closing);
    std::vector<double> expected{0, 30};
    expected.insert(expected.end(), 31, 0.0);
    expected.insert(expected.end(), 13, 0.0);
    EXPECT_EQ(tail, expected);
}

TEST(ProjectRoundTrip, ActiveLineAlwaysReadsAsZero)
{
    ProjectFile project = FullProject();
    project.survdata.activeline = 3;
    const auto read = ReadProjectBytes(ProjectFileBytes(project));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->survdata.activeline, 0);
}

TEST(ProjectRoundTrip, CompactIsClearedWhenProbabilityInversionIsChecked)
{
    ProjectFile project = FullProject();
    project.Probabilityinversion1 = true;
    project.Compactprobabilityinversion1 = true;
    const auto read = ReadProjectBytes(ProjectFileBytes(project));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Probabilityinversion1);
    EXPECT_FALSE(read->Compactprobabilityinversion1);
}

TEST(ProjectRoundTrip, CalculatedDataModeStoresTheModelsValuesAsObservations)
{
    ProjectFile project = FullProject();
    for (std::size_t k = 0; k < project.survdata.allpoints.size(); ++k) {
        obs &p = project.survdata.allpoints[k];
        p.gravcalc = 7.0 + k;
        p.magcalc = -70.0 - k;
    }
    project.survdata.allpoints[3].mag = kMissing;
    const auto read = ReadProjectBytes(ProjectFileBytes(project, true));
    ASSERT_TRUE(read);
    for (std::size_t k = 0; k < project.survdata.allpoints.size(); ++k) {
        const obs &before = project.survdata.allpoints[k];
        const obs &after = read->survdata.allpoints[k];
        EXPECT_EQ(after.grav, isValid(before.grav) ? before.gravcalc : kMissing) << k;
        EXPECT_EQ(after.mag, isValid(before.mag) ? before.magcalc : kMissing) << k;
        EXPECT_EQ(after.gravread, before.gravcalc) << k;
        EXPECT_EQ(after.magread, before.magcalc) << k;
        // Calculated values are not stored: a point read has none until a calculation.
        EXPECT_EQ(after.gravcalc, kMissing) << k;
        EXPECT_EQ(after.magcalc, kMissing) << k;
    }
    EXPECT_TRUE(isMissing(read->survdata.allpoints[2].grav));
    EXPECT_TRUE(isMissing(read->survdata.allpoints[3].mag));
    // Everything else is as in the plain mode.
    ProjectFile plain = *ReadProjectBytes(ProjectFileBytes(project));
    for (std::size_t k = 0; k < plain.survdata.allpoints.size(); ++k) {
        obs &p = plain.survdata.allpoints[k];
        const obs &c = read->survdata.allpoints[k];
        p.grav = c.grav;
        p.mag = c.mag;
        p.gravread = c.gravread;
        p.magread = c.magread;
    }
    // The soundings: every observed value replaced by the computed one, missing ones included.
    const tlinesd &source = project.survdata.lines[0];
    const tlinesd &calc = read->survdata.lines[0];
    EXPECT_EQ(calc.mtdata[0].rhoobs, source.mtdata[0].rhocalc);
    EXPECT_EQ(calc.mtdata[0].phaseobs, source.mtdata[0].phasecalc);
    ASSERT_EQ(calc.vesstations[0].readings.size(), 2u);
    for (const auto &v : calc.vesstations[0].readings)
        EXPECT_EQ(v.rhoobs, 118.0);
    EXPECT_EQ(calc.srtdata[0].times, source.srtdata[0].calctimes);
    EXPECT_EQ(calc.temdata.stations[0].dobs, source.temdata.stations[0].dcalc);
    EXPECT_EQ(calc.temdata.stations[1].dobs, source.temdata.stations[1].dcalc);
    for (auto &l : plain.survdata.lines) {
        for (auto &m : l.mtdata) {
            m.rhoobs = m.rhocalc;
            m.phaseobs = m.phasecalc;
        }
        for (auto &st : l.vesstations) {
            for (auto &v : st.readings)
                v.rhoobs = v.rhocalc;
        }
        for (auto &shot : l.srtdata)
            shot.times = shot.calctimes;
        for (auto &st : l.temdata.stations)
            st.dobs = st.dcalc;
    }
    EXPECT_EQ(plain, *read);
}

// The values of the program's inversion settings sit at their places in the stream, and a read
// changes only the settings the file holds: the others keep the program's present values.
TEST(ProjectRoundTrip, InversionSettingsAreReadAndWrittenInPlace)
{
    const ProjectFile project = FullProject();
    const std::vector<double> v = DecodeDoubles(ProjectFileBytes(project));
    EXPECT_EQ(v[1], 250.0) << "the gradients multiplier";

    // The settings the file does not hold, away from their defaults.
    InversionSettings present;
    present.msolver = 1;
    present.SecondaryPotential = true;
    present.options.NormKind = 2;
    present.switches.BGimage1 = true;
    present.switches.withderivatives1 = true;
    present.options.sharpness = 0.9;
    const auto read = ReadProjectBytes(ProjectFileBytes(project), present);
    ASSERT_TRUE(read);
    InversionSettings expected = project.inversion;
    expected.msolver = 1;
    expected.SecondaryPotential = true;
    expected.options.NormKind = 2;
    expected.switches.BGimage1 = true;
    expected.switches.withderivatives1 = true;
    EXPECT_EQ(read->inversion, expected);
    EXPECT_EQ(read->inversion.options.sharpness, 0.07) << "the file's sharpness stands";

    // "Lim based inv" is stored negated: the flag's place holds 0 when the option is on.
    ProjectFile off = project;
    off.inversion.switches.limbasedoff = true;
    const std::vector<double> on = DecodeDoubles(ProjectFileBytes(project));
    const std::vector<double> offBytes = DecodeDoubles(ProjectFileBytes(off));
    std::vector<std::size_t> differ;
    for (std::size_t k = 0; k < on.size(); ++k) {
        if (on[k] != offBytes[k])
            differ.push_back(k);
    }
    ASSERT_EQ(differ.size(), 1u);
    EXPECT_EQ(on[differ[0]], 0.0);
    EXPECT_EQ(offBytes[differ[0]], 1.0);
}

// The stored sample projects (also the fuzzer's seeds): each reads, and written again gives the
// stored stream, so a change of the layout shows here.
TEST(ProjectStoredFiles, SamplesReadAndWriteBackTheirStream)
{
    const fs::path dir = fs::path(KESTRANE_TEST_DATA) / "project";
    const std::string empty = readBytes(dir / "empty.gmp");
    EXPECT_EQ(empty, ProjectFileBytes(ProjectFile{})) << "an empty project of the written version";

    const std::string packed = readBytes(dir / "first_part.zgmp");
    const auto zipped = ReadProjectFile((dir / "first_part.zgmp").string());
    ASSERT_TRUE(zipped) << zipped.error().message;
    EXPECT_FALSE(zipped->survdata.allpoints.empty());
    const std::string plain = ProjectFileBytes(*zipped);
    EXPECT_EQ(inflateWithZlib(packed, plain.size()), plain);

    // One line with most of what a line record holds.
    const std::string oneLine = readBytes(dir / "one_line.gmp");
    const auto line = ReadProjectBytes(oneLine);
    ASSERT_TRUE(line) << line.error().message;
    ASSERT_EQ(line->survdata.lines.size(), 1u);
    EXPECT_FALSE(line->survdata.lines[0].temdata.stations.empty());
    EXPECT_EQ(line->survdata.lines[0].decs.size(), 2u);
    EXPECT_EQ(ProjectFileBytes(*line), oneLine);

    const auto oldest = ReadProjectFile((dir / "oldest_1234.gmp").string());
    ASSERT_TRUE(oldest) << oldest.error().message;
    ASSERT_EQ(oldest->survdata.allpoints.size(), 1u);
    EXPECT_EQ(oldest->survdata.allpoints[0].x, 123.5);
    EXPECT_EQ(oldest->survdata.utmzone, 30);
    EXPECT_EQ(oldest->survdata.topo3d.size(), 1u);
}

// A stream the fuzzer made (up to its last field), whose polygon holds the missing marker as a
// density: what is written reads back to the same stream.
TEST(ProjectStoredFiles, AMissingPolygonValueWritesTheSameStreamTwice)
{
    const std::string bytes =
        readBytes(fs::path(KESTRANE_TEST_DATA) / "project" / "missing_density.gmp");
    const auto read = ReadProjectBytes(bytes);
    ASSERT_TRUE(read) << read.error().message;
    const std::string first = ProjectFileBytes(*read);
    const auto again = ReadProjectBytes(first);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(ProjectFileBytes(*again), first);
}

TEST(ProjectStoredFiles, TheOldestFormatReadsItsLines)
{
    const std::string head = readBytes(fs::path(KESTRANE_TEST_DATA) / "project" / "oldest_1234.gmp");
    const std::string bytes = head + testing::OldestLineRecord();
    const auto read = ReadProjectBytes(bytes);
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read->survdata.lines.size(), 1u);
    const tlinesd &l = read->survdata.lines[0];
    EXPECT_EQ(l.sensorkind, 1);
    EXPECT_EQ(l.magorder, (arofintM{1, 0}));
    EXPECT_EQ(l.linepositions, (arofdoubleM{0.0, 50.0}));
    EXPECT_EQ(l.relief.size(), 2u);
    EXPECT_EQ(l.cellvalues[0], (ararofdoubleM{{2.67}}));
    EXPECT_EQ(l.znodes, (arofdoubleM{0.0, 20.0}));
    EXPECT_EQ(l.linenumber, 7.0);
    EXPECT_TRUE(l.hasgrav);
    EXPECT_EQ(l.fixedcells, (ararofboolM{{true}}));
    ASSERT_EQ(l.nodes.size(), 4u);
    EXPECT_EQ(l.nodes[2].x, 50.0);
    EXPECT_EQ(l.nodes[2].z, 20.0);
    EXPECT_EQ(l.nodes[2].topoclass, 1);
    ASSERT_EQ(l.polygons.size(), 1u);
    ASSERT_EQ(l.polygons[0].size(), 1u);
    EXPECT_EQ(l.polygons[0][0].nodes, (arofintM{0, 1, 2, 3}));
    EXPECT_TRUE(l.name.empty());
    EXPECT_EQ(read->survdata.activeline, 0);
    // Written again, it is a project of the current version with the same line.
    const auto again = ReadProjectBytes(ProjectFileBytes(*read));
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(again->survdata.lines[0].nodes, l.nodes);
    EXPECT_EQ(again->survdata.lines[0].cellvalues[0], l.cellvalues[0]);

    // Cut inside the line record: refused as corrupt, at any of these places.
    for (std::size_t cut = head.size() + 8; cut < bytes.size(); cut += 64) {
        const auto part = ReadProjectBytes(std::string_view(bytes).substr(0, cut));
        ASSERT_FALSE(part) << cut;
        EXPECT_EQ(part.error().code, kProjectCorrupt) << cut;
    }
}

TEST_F(ProjectFileTest, ZippedSaveWritesOnlyTheZgmpWithTheSameStream)
{
    const ProjectFile project = FullProject();
    const auto written = WriteProjectFile((m_dir / "a.gmp").string(), project, false, true);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, (m_dir / "a.zgmp").string());
    EXPECT_EQ(filesIn(m_dir), std::set<std::string>{"a.zgmp"});

    const std::string packed = readBytes(m_dir / "a.zgmp");
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0xDA) << "zlib header of level 9";
    const std::string plain = ProjectFileBytes(project);
    EXPECT_EQ(inflateWithZlib(packed, plain.size()), plain);

    const auto read = ReadProjectFile(*written);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, project);
}

TEST_F(ProjectFileTest, PlainOrCompressedIsDecidedByTheBytes)
{
    const ProjectFile project = FullProject();
    fs::create_directories(m_dir / "a.zgmp.d");
    const fs::path plainInZgmpFolder = m_dir / "a.zgmp.d" / "p.gmp";
    ASSERT_TRUE(WriteProjectFile(plainInZgmpFolder.string(), project));
    const auto plain = ReadProjectFile(plainInZgmpFolder.string());
    ASSERT_TRUE(plain) << plain.error().message;
    EXPECT_EQ(*plain, project);

    // Compressed bytes under a plain name, plain bytes under a compressed one.
    ASSERT_TRUE(WriteProjectFile((m_dir / "c.gmp").string(), project, false, true));
    fs::rename(m_dir / "c.zgmp", m_dir / "c.gmp");
    fs::copy_file(plainInZgmpFolder, m_dir / "p.zgmp");
    for (const char *name : {"c.gmp", "p.zgmp"}) {
        const auto read = ReadProjectFile((m_dir / name).string());
        ASSERT_TRUE(read) << name << ": " << read.error().message;
        EXPECT_EQ(*read, project) << name;
    }
}

TEST_F(ProjectFileTest, SaveReplacesAnOldFileAndLeavesNothingElse)
{
    const fs::path target = m_dir / "p.gmp";
    putBytes(target, "old contents");
    const ProjectFile project = FullProject();
    ASSERT_TRUE(WriteProjectFile(target.string(), project));
    EXPECT_EQ(readBytes(target), ProjectFileBytes(project));
    EXPECT_EQ(filesIn(m_dir), std::set<std::string>{"p.gmp"});
}

TEST_F(ProjectFileTest, FailedSaveKeepsTheOldFile)
{
    // A name one character short of the limit: the file exists, its temporary file cannot.
    const fs::path target = m_dir / (std::string(250, 'n') + ".gmp");
    putBytes(target, "old project");
    const auto r = WriteProjectFile(target.string(), FullProject());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, kProjectIoFailed);
    EXPECT_NE(r.error().message.find(target.string()), std::string::npos) << r.error().message;
    EXPECT_EQ(readBytes(target), "old project");
    EXPECT_EQ(filesIn(m_dir).size(), 1u);
}

TEST_F(ProjectFileTest, SaveIntoAReadOnlyFolderIsReported)
{
    const fs::path target = m_dir / "p.gmp";
    putBytes(target, "old project");
    ASSERT_EQ(::chmod(m_dir.c_str(), 0555), 0);
    if (::access(m_dir.c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user writes into read-only folders (root); "
                        "FailedSaveKeepsTheOldFile covers the failure";
    for (const bool zipped : {false, true}) {
        const auto r = WriteProjectFile(target.string(), FullProject(), false, zipped);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, kProjectIoFailed);
    }
    EXPECT_EQ(readBytes(target), "old project");
    EXPECT_EQ(filesIn(m_dir), std::set<std::string>{"p.gmp"});
}

TEST_F(ProjectFileTest, MissingFileOrAFolderIsAnIoFailure)
{
    for (const fs::path &p : {m_dir / "none.gmp", m_dir}) {
        const auto r = ReadProjectFile(p.string());
        ASSERT_FALSE(r) << p;
        EXPECT_EQ(r.error().code, kProjectIoFailed) << p;
        EXPECT_NE(r.error().message.find(p.string()), std::string::npos) << r.error().message;
    }
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
