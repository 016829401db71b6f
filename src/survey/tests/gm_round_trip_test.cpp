#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "survey/gm_file.h"

using namespace kestrane;
namespace fs = std::filesystem;

namespace KESTRANE_UNITY_ID {

class TempDir
{
public:
    TempDir()
    {
        const auto base = fs::temp_directory_path();
        for (int i = 0;; ++i) {
            m_path = base / ("kestrane-gm-" + std::to_string(::getpid()) + "-" + std::to_string(i));
            if (fs::create_directory(m_path))
                break;
        }
    }
    ~TempDir() { fs::remove_all(m_path); }
    std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

obs point(double position, double x, double y, double z, double grav, double mag, double gh,
          double mh, int gcomp, int mcomp)
{
    obs p;
    p.position = position;
    p.x = x;
    p.y = y;
    p.z = z;
    p.grav = grav;
    p.mag = mag;
    p.gravcalc = grav + 0.5;
    p.magcalc = mag - 7.25;
    p.gravheight = gh;
    p.magheight = mh;
    p.gravcomp = gcomp;
    p.magcomp = mcomp;
    p.gravweight = 0.3; // weights, bases and types are not written: they come back as defaults
    p.magbase = 4;
    p.gravheighttype = 1;
    return p;
}

// Two lines with both methods, settings, component codes and five and four geographic pairs,
// and a third line without stations, whose blocks must not reach another line.
survey twoLineSurvey()
{
    survey s;
    s.areal = true;
    s.allpoints = {
        point(0, 500000, 6100000, 152.25, 0.8125, 55012.375, 0, 2, 0, 0),
        point(20.5, 500020.5, 6100000, 153, -1.23456, kMissing, 0, 2, 0, 0),
        point(40, 500040, 6100001.27, kMissing, kMissing, -12.5, -35, 2, 1, 1),
        point(60.25, 500060.25, 6100000, 154.5, 0.0123, 7.125, 0, 3.5, 2, 4),
        point(0, 500000, 6100500, 140, 12.345678, 321.987, 1.5, 0, 0, 3),
        point(25, 500025, 6100500, 141, 13.5, 322, 0, 0, 0, 0),
        point(50, 500050, 6100500, 142, 14.25, 323.5, 0, 0, 1, 2),
    };
    tlinesd a;
    a.linenumber = 1;
    a.pointindex = {0, 1, 2, 3};
    a.linesettings = NewLineSettings();
    a.linesettings[kSetInclination] = 72.35;
    a.linesettings[kSetDeclination] = 11.5;
    a.linesettings[kSetFieldIntensity] = 55210;
    a.linesettings[kSetAzimuth] = 90;
    a.geocoords = {{37.61, 55.75}, {37.62, 55.76}, {37.63, 55.77}, {37.64, 55.78}, {37.65, 55.79}};
    tlinesd b;
    b.linenumber = 2;
    b.pointindex = {6, 5, 4}; // written in this order
    b.linesettings = NewLineSettings();
    b.linesettings[kSetInclination] = 70;
    b.linesettings[kSetFieldIntensity] = 54999.5;
    b.linesettings[kSetAzimuth] = -15.25;
    b.geocoords = {{500000, 6100500}, {500050, 6100500}, {500100, 6100500}, {500150, 6100500}};
    tlinesd empty;
    empty.linenumber = 3;
    empty.linesettings = NewLineSettings();
    empty.linesettings[kSetInclination] = 10;
    empty.geocoords = {{1, 2}, {3, 4}};
    s.lines = {a, empty, b};
    return s;
}

// The largest error a value written with `decimals` (relative) can carry back.
double writtenTolerance(int decimals) { return 0.5 * std::pow(10.0, -(decimals + 1)) + 1e-9; }

void expectWritten(double read, double original, int decimals, const char *what)
{
    if (isMissing(original)) {
        EXPECT_EQ(read, kMissing) << what;
        return;
    }
    EXPECT_NEAR(read, original, writtenTolerance(decimals)) << what;
}

TEST(WriteObsDataFile, RoundTripThroughTheReader)
{
    const TempDir dir;
    const survey s = twoLineSurvey();
    const std::string path = dir.file("round.gm");
    ASSERT_TRUE(WriteObsDataFile(path, s, true));

    survey back;
    ModuleState st;
    const auto r = ReadDataFile(path, back, st);
    ASSERT_TRUE(r) << r.error().message;
    ASSERT_EQ(st.pointtable.size(), 7u) << "no extra point";
    EXPECT_FALSE(st.nolinecolumn);

    struct Expect {
        int line;
        int point;
    };
    const Expect order[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {2, 6}, {2, 5}, {2, 4}};
    for (std::size_t r = 0; r < 7; ++r) {
        SCOPED_TRACE(r);
        const auto &row = st.pointtable[r];
        const obs &p = s.allpoints[static_cast<std::size_t>(order[r].point)];
        EXPECT_EQ(row[ptcol::line], s.lines[static_cast<std::size_t>(order[r].line)].linenumber);
        expectWritten(row[ptcol::position], p.position, 0, "position");
        expectWritten(row[ptcol::x], p.x, 0, "x");
        expectWritten(row[ptcol::y], p.y, 0, "y");
        expectWritten(row[ptcol::z], p.z, 0, "z");
        expectWritten(row[ptcol::grav], p.grav, 3, "grav");
        expectWritten(row[ptcol::mag], p.mag, 2, "mag");
        expectWritten(row[ptcol::gravheight], p.gravheight, 0, "gheight");
        expectWritten(row[ptcol::magheight], p.magheight, 0, "mheight");
        EXPECT_EQ(row[ptcol::gravcomp], p.gravcomp);
        EXPECT_EQ(row[ptcol::magcomp], p.magcomp);
        EXPECT_EQ(row[ptcol::station], kMissing);
        EXPECT_EQ(row[ptcol::gravweight], 1.0);
        EXPECT_EQ(row[ptcol::magbase], 1.0);
        EXPECT_EQ(row[ptcol::gravheighttype], 0.0);
        EXPECT_EQ(row[ptcol::gravlevel], 0.0);
    }

    // Per line written: one coordinate block and four settings blocks, bound to its line.
    ASSERT_EQ(st.geoblocks.size(), 10u);
    const int written[] = {0, 2};
    for (int k = 0; k < 2; ++k) {
        const tlinesd &ln = s.lines[static_cast<std::size_t>(written[k])];
        SCOPED_TRACE(ln.linenumber);
        const econrec *blocks = &st.geoblocks[static_cast<std::size_t>(5 * k)];
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ(blocks[b].linenumber, ln.linenumber);
        ASSERT_EQ(blocks[0].pairs.size(), ln.geocoords.size());
        for (std::size_t i = 0; i < ln.geocoords.size(); ++i) {
            expectWritten(blocks[0].pairs[i].re, ln.geocoords[i].re, 1, "longitude");
            expectWritten(blocks[0].pairs[i].im, ln.geocoords[i].im, 1, "latitude");
        }
        // Merged as the line builder merges them: a later block's valid entry wins.
        arofdoubleM merged(kBlockSettingsCount, kMissing);
        for (int b = 1; b < 5; ++b) {
            EXPECT_TRUE(blocks[b].pairs.empty());
            for (std::size_t e = 0; e < merged.size(); ++e) {
                if (isValid(blocks[b].settings[e]))
                    merged[e] = blocks[b].settings[e];
            }
        }
        for (const int e : {kSetInclination, kSetDeclination, kSetFieldIntensity, kSetAzimuth})
            expectWritten(merged[static_cast<std::size_t>(e)],
                          ln.linesettings[static_cast<std::size_t>(e)], 1, "setting");
    }
}

TEST(WriteObsDataFile, LayoutAndCalculatedValues)
{
    survey s = twoLineSurvey();
    const std::string observed = ObsDataText(s, true);
    EXPECT_EQ(observed.substr(0, observed.find("\r\n")),
              "line prpos xpos ypos z grav mag gheight mheight gcomp mcomp");
    EXPECT_NE(observed.find("\r\ninclination 72.35\r\ndeclination 11.50\r\nazimuth 90\r\n"
                            "field 55210\r\n"),
              std::string::npos);
    EXPECT_NE(observed.find("\r\ndeclination *\r\n"), std::string::npos) << "missing entry";
    EXPECT_EQ(observed.find("inclination 10"), std::string::npos) << "line without stations";
    EXPECT_NE(observed.find("\r\n1 40 500040 6100001.3 * * -12.500 -35 2 1 1\r\n"),
              std::string::npos);

    survey calc;
    ModuleState st;
    ASSERT_TRUE(ReadDataText(ObsDataText(s, false), calc, st));
    ASSERT_EQ(st.pointtable.size(), 7u);
    EXPECT_NEAR(st.pointtable[0][ptcol::grav], s.allpoints[0].gravcalc, writtenTolerance(3));
    EXPECT_NEAR(st.pointtable[0][ptcol::mag], s.allpoints[0].magcalc, writtenTolerance(2));
}

// "No" to "Would you like to save observed data?": a station that no calculation gave a value
// holds "*" (a line never calculated: the values a point starts with; a station the forward
// problem skipped for want of an observed value, which some models leave at 0), and every
// calculated value, 0 among them, stands as it was calculated.
TEST(WriteObsDataFile, CalculatedValuesNoCalculationGaveAreMissing)
{
    survey s;
    const auto station = [](double position, double grav, double mag) {
        obs p;
        p.position = position;
        p.x = 1000 + position;
        p.y = 2000;
        p.z = 100;
        p.grav = grav;
        p.mag = mag;
        return p;
    };
    // Line 1 was calculated: both methods at the first two stations; the third has no gravity
    // and the fourth no magnetics, and the forward problem left 0 there.
    s.allpoints = {station(0, 1.5, 50), station(10, 1.75, 60), station(20, kMissing, 70),
                   station(30, 2.0, kMissing)};
    s.allpoints[0].gravcalc = 1.25;
    s.allpoints[0].magcalc = -12.5;
    s.allpoints[1].gravcalc = 0.0; // calculated, and 0
    s.allpoints[1].magcalc = 0.0;
    s.allpoints[2].gravcalc = 0.0; // skipped
    s.allpoints[2].magcalc = 71.25;
    s.allpoints[3].gravcalc = 2.5;
    s.allpoints[3].magcalc = 0.0; // skipped
    // Line 2 was never calculated.
    s.allpoints.push_back(station(0, 3.0, 80));
    s.allpoints.push_back(station(10, 3.25, 90));
    tlinesd one, two;
    one.linenumber = 1;
    one.pointindex = {0, 1, 2, 3};
    two.linenumber = 2;
    two.pointindex = {4, 5};
    s.lines = {one, two};

    const std::string text = ObsDataText(s, false);
    const char *const rows[] = {
        "1 0 1000 2000 100 1.2500 -12.500 0 0 0 0",
        "1 10 1010 2000 100 0 0 0 0 0 0",
        "1 20 1020 2000 100 * 71.250 0 0 0 0",
        "1 30 1030 2000 100 2.5000 * 0 0 0 0",
        "2 0 1000 2000 100 * * 0 0 0 0",
        "2 10 1010 2000 100 * * 0 0 0 0",
    };
    std::string expected = "line prpos xpos ypos z grav mag gheight mheight gcomp mcomp\r\n";
    for (const char *row : rows)
        expected += std::string(row) + "\r\n";
    EXPECT_EQ(text, expected);

    // Read back, the stations without a calculated value have none.
    survey back;
    ModuleState st;
    ASSERT_TRUE(ReadDataText(text, back, st));
    ASSERT_EQ(st.pointtable.size(), 6u);
    EXPECT_EQ(st.pointtable[1][ptcol::grav], 0.0);
    EXPECT_EQ(st.pointtable[2][ptcol::grav], kMissing);
    EXPECT_EQ(st.pointtable[3][ptcol::mag], kMissing);
    EXPECT_EQ(st.pointtable[4][ptcol::grav], kMissing);
    EXPECT_EQ(st.pointtable[5][ptcol::mag], kMissing);
    // "Yes" writes the observed values of the same stations.
    EXPECT_NE(ObsDataText(s, true).find("\r\n2 10 1010 2000 100 3.2500 90 0 0 0 0\r\n"),
              std::string::npos);
}

TEST(WriteObsDataFile, ReplacesOnlyWhenComplete)
{
    const TempDir dir;
    const survey s = twoLineSurvey();
    const std::string path = dir.file("data.gm");
    {
        std::ofstream(path, std::ios::binary) << "old contents";
    }
    ASSERT_TRUE(WriteObsDataFile(path, s, true));
    EXPECT_EQ(slurp(path), ObsDataText(s, true));
    int files = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir.file("")))
        ++files;
    EXPECT_EQ(files, 1) << "no temporary file is left behind";

    const auto r = WriteObsDataFile(dir.file("no/such/folder/data.gm"), s, true);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("data.gm"), std::string::npos);
}

// Links planted at the names a writer might pick for its temporary file are never written
// through: the file they point at keeps its bytes.
TEST(WriteObsDataFile, LinksPlantedAtTemporaryNamesAreNotFollowed)
{
    const TempDir dir;
    const survey s = twoLineSurvey();
    const std::string path = dir.file("data.gm");
    const std::string victim = dir.file("victim.txt");
    std::ofstream(victim, std::ios::binary) << "keep me";
    for (int n = 0; n < 200; ++n)
        fs::create_symlink(victim, path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(n));
    ASSERT_TRUE(WriteObsDataFile(path, s, true));
    EXPECT_EQ(slurp(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(slurp(path), ObsDataText(s, true));
}

}  // namespace KESTRANE_UNITY_ID
