#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>

#include "soundings/tem_engine.h"
#include "soundings/tem_files.h"
#include "tem_test_support.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Scripted "Stations positions": records the rows, answers with the given boxes and cells.
class Review : public StationPositionsDialog
{
public:
    std::vector<Row> shown;
    std::vector<Answer> answers;
    std::vector<Answer> confirm(const std::vector<Row> &rows) override
    {
        shown = rows;
        if (answers.empty())
            return std::vector<Answer>(rows.size());
        return answers;
    }
};

// A coincident-loop station at x with one row of signals over the line's times.
StationData loopStation(double x, const arofdoubleM &signal, const std::string &name)
{
    StationData s;
    s.name = name;
    s.x = s.planx = x;
    s.tx.txtype = s.tx.txcode = kTxLoop;
    s.tx.txpoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    ABCDMNOPrecords rx;
    rx.rxtype = kRxLoop;
    rx.rxpoints = s.tx.txpoints;
    rx.scale = 3.0;
    s.tx.receivers = {rx};
    ResizeSoundingData(s, 1, static_cast<int>(signal.size()));
    s.dobs[1][0] = signal;
    return s;
}

TEMImportRange wideRange()
{
    TEMImportRange r;
    r.meshFirstX = -1000.0;
    r.meshLastX = 1000.0;
    return r;
}

TEST(FinishTEMImport, StationsAndTimesComeInOrderWithTheirData)
{
    ProfileData data;
    data.times = {1e-3, 1e-4, 1e-5};
    data.timekeys = {1.0, 1.0, 1.0};
    data.stations = {loopStation(300, {3, 30, kMissing}, "c"), loopStation(100, {1, 10, 100}, "a"),
                     loopStation(200, {2, kMissing, 200}, "b")};
    data.stations[1].dweight[1][0] = {0.1, 0.2, 0.3};
    Review review;
    const TEMImportSummary sum = FinishTEMImport(data, true, wideRange(), review);

    ASSERT_EQ(review.shown.size(), 3u);
    EXPECT_EQ(review.shown[0].name, "c");
    EXPECT_EQ(review.shown[0].position, 300.0);
    ASSERT_EQ(data.stations.size(), 3u);
    EXPECT_EQ(data.stations[0].name, "a");
    EXPECT_EQ(data.stations[2].name, "c");
    EXPECT_EQ(data.times, (arofdoubleM{1e-5, 1e-4, 1e-3}));
    EXPECT_EQ(data.stations[0].dobs[1][0], (arofdoubleM{100, 10, 1}));
    EXPECT_EQ(data.stations[0].dweight[1][0], (arofdoubleM{0.3, 0.2, 0.1}));
    EXPECT_EQ(data.stations[1].dobs[1][0], (arofdoubleM{200, kMissing, 2}));
    EXPECT_EQ(data.stations[2].dobs[1][0], (arofdoubleM{kMissing, 30, 3}));
    // Numbered station by station, time by time, over present values only.
    EXPECT_EQ(data.stations[0].dindex[1][0], (arofintM{0, 1, 2}));
    EXPECT_EQ(data.stations[1].dindex[1][0], (arofintM{3, -1, 4}));
    EXPECT_EQ(data.stations[2].dindex[1][0], (arofintM{-1, 5, 6}));
    EXPECT_EQ(data.stations[0].dindex[0][0], (arofintM{-1, -1, -1}));
    EXPECT_EQ(sum.temdatacount, 7);
    // The receivers' norms: a 10 m square loop, scale reset.
    EXPECT_EQ(data.stations[0].tx.receivers[0].scale, 1.0);
    EXPECT_NEAR(data.stations[0].tx.receivers[0].rxnorm, 100.0, 1e-9);
    EXPECT_NEAR(data.stations[0].tx.receivers[0].txnorm, 100.0, 1e-9);
    EXPECT_EQ(data.timework.size(), 1u);
}

TEST(FinishTEMImport, ReviewAndModelRangeDropStations)
{
    struct Case {
        const char *what;
        std::vector<StationPositionsDialog::Answer> answers;
        TEMImportRange range;
        std::vector<std::string> kept;
        arofdoubleM positions;
    } cases[] = {
        {"cleared box", {{kMissing, true}, {kMissing, false}, {kMissing, true}}, wideRange(), {"a", "c"}, {100, 300}},
        {"edited cell", {{kMissing, true}, {50.0, true}, {kMissing, true}}, wideRange(), {"b", "a", "c"}, {50, 100, 300}},
        {"mesh range", {}, [] { TEMImportRange r; r.meshFirstX = 150; r.meshLastX = 400; return r; }(), {"b", "c"},
         {200, 300}},
        {"no mesh keeps all", {}, TEMImportRange{}, {"a", "b", "c"}, {100, 200, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProfileData data;
        data.times = {1e-3};
        data.timekeys = {1.0};
        data.stations = {loopStation(100, {1}, "a"), loopStation(200, {2}, "b"), loopStation(300, {3}, "c")};
        Review review;
        review.answers = c.answers;
        FinishTEMImport(data, true, c.range, review);
        std::vector<std::string> names;
        arofdoubleM xs;
        for (const StationData &s : data.stations) {
            names.push_back(s.name);
            xs.push_back(s.x);
        }
        EXPECT_EQ(names, c.kept);
        EXPECT_EQ(xs, c.positions);
    }
}

TEST(FinishTEMImport, PlanTrackGivesChainage)
{
    ProfileData data;
    data.times = {1e-3};
    data.timekeys = {1.0};
    data.stations = {loopStation(0, {1}, "a"), loopStation(3, {2}, "b"), loopStation(3, {3}, "c")};
    data.stations[1].plany = 4.0;  // 5 m from the first
    data.stations[2].plany = 10.0; // 6 m further
    Review review;
    FinishTEMImport(data, true, wideRange(), review);
    ASSERT_EQ(data.stations.size(), 3u);
    EXPECT_EQ(data.stations[1].x, 5.0);
    EXPECT_EQ(data.stations[2].x, 11.0);
}

TEST(FinishTEMImport, SeveralSweepKeysOrderByKeyThenTime)
{
    ProfileData data;
    data.times = {3e-3, 1e-3, 2e-3, 2e-4, 1e-4, 3e-4};
    data.timekeys = {2, 2, 2, 1, 1, 1};
    data.stations = {loopStation(0, {1, 2, 3, 4, 5, 6}, "a")};
    Review review;
    FinishTEMImport(data, true, wideRange(), review);
    EXPECT_EQ(data.times, (arofdoubleM{1e-4, 2e-4, 3e-4, 1e-3, 2e-3, 3e-3}));
    EXPECT_EQ(data.timekeys, (arofdoubleM{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(data.stations[0].dobs[1][0], (arofdoubleM{5, 4, 6, 2, 3, 1}));
}

TEST(FinishTEMImport, FrequencyDomainNumbersAmplitudesAfterPhases)
{
    ProfileData data;
    data.times = {0.1, 0.01};
    data.timekeys = {1, 1};
    data.stations = {loopStation(0, {-30, -20}, "a")};
    data.stations[0].dobs[0][0] = {2.5, kMissing};
    Review review;
    const TEMImportSummary sum = FinishTEMImport(data, false, wideRange(), review, 0.5);
    EXPECT_EQ(data.stations[0].dindex[1][0], (arofintM{0, 1}));
    EXPECT_EQ(data.stations[0].dindex[0][0], (arofintM{-1, 2}));
    EXPECT_EQ(sum.temdatacount, 3);
    EXPECT_EQ(sum.temlogthreshold, 0.5);
}

// A central-loop TDF sounding (a 128-gon of the area of a 50 m circle, a B-field coil at its
// centre, a step turn-off) imported and computed over a half-space gives the closed form.
TEST(FinishTEMImport, ImportedCentralLoopMatchesTheHalfSpaceClosedForm)
{
    const double a = 50.0, sigma = 0.01;
    const arofdoubleM times = temtest::logTimes(1e-5, 1e-2, 13);
    std::ostringstream tdf;
    tdf << std::setprecision(17) << "TEM3 bfield\n1\ntitle Centre\n250 0 0\n3\n0 0 0\n";
    for (const complexM &p : temtest::polygonOfCircleArea(a, 128))
        tdf << p.re << " " << p.im << " ";
    tdf << "\n1 0\nreceiver 1\n3\n0 0 0\n0 0\n1\n0\n\ndata\ngate time u(uv)\n";
    // Read last time first: the import puts them in order.
    for (std::size_t i = times.size(); i-- > 0;)
        tdf << i + 1 << " " << times[i] << " 1\n";
    ProfileData data;
    ASSERT_TRUE(ReadTDFText(tdf.str(), data, nullptr).read);
    Review review;
    FinishTEMImport(data, true, wideRange(), review);
    ASSERT_EQ(data.stations.size(), 1u);
    const multireceiver &tx = data.stations[0].tx;
    ASSERT_EQ(tx.receivers.size(), 1u);
    EXPECT_FALSE(tx.receivers[0].dbdt);
    ASSERT_EQ(data.times.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(data.times[i], times[i], times[i] * 1e-12);

    TEMEngine engine(1);
    SoundingWork work = temtest::workFor(tx, data.times);
    ASSERT_TRUE(engine.TEMForwardSounding(tx, work, false, {1.0 / sigma}, {}));
    for (std::size_t i = 0; i < data.times.size(); ++i) {
        const double hz = work.receivers[0].resp[i].re / kMu0;
        EXPECT_LT(std::fabs(hz / temtest::loopHz(a, sigma, data.times[i]) - 1.0), 1e-3) << data.times[i];
    }
}

// The "Data projection" dialog over a plan line, confirming what it can project.
class PlanLine : public DataProjection
{
public:
    explicit PlanLine(arofcomplexM line) : m_line(std::move(line)) {}
    int shown = 0;
    std::optional<arofdoubleM> projectAndConfirm(const ProjectionTable &table) override
    {
        if (!CanProject(table, m_line))
            return std::nullopt;
        ++shown;
        ProjectionTable t = table;
        ProjectPoints(t, m_line);
        arofdoubleM positions;
        for (const ar3a &row : t)
            positions.push_back(row[kProjPosition]);
        return positions;
    }
    complexM linePosToXY(double) const override { return {kMissing, kMissing}; }
    arofcomplexM activePolyline() const override { return m_line; }

private:
    arofcomplexM m_line;
};

// The location lines of the USF and TDF fixtures ("/LOCATION: 100, 5, 2"; "100 5 2" and
// "200 5 2") read onto lines near them and far from them: each reader gives the positions its
// format says, and the stations whose plan points lie far off the line are named.
TEST(FinishTEMImport, LocationLinesOfBothReadersOnNearAndFarLines)
{
    const std::string usf = std::string(KESTRANE_TEST_DATA) + "/usf/two_soundings.usf";
    const std::string tdf = std::string(KESTRANE_TEST_DATA) + "/tdf/central_loop.tdf";
    const arofcomplexM utm = {{500000, 6100000}, {502000, 6100000}}; // the example line
    const arofcomplexM near = {{50, 5}, {350, 5}};
    struct Case {
        const char *what;
        bool usfFile;
        arofcomplexM line;
        arofdoubleM positions; // after the end of the import, in station order
        int projected;         // times the projection dialog was shown
        std::string named;     // the stations named far off the line; empty: no message
    };
    const Case cases[] = {
        // USF: the second sounding has no location, so nothing is projected; the stations' plan
        // y differ, so the positions are the distances along the plan track from the first.
        {"USF, UTM line", true, utm, {0.0, std::hypot(100.0, 5.0)}, 0, "S1"},
        {"USF, near line", true, near, {0.0, std::hypot(100.0, 5.0)}, 0, ""},
        // TDF: the plan x is the position until a projection says otherwise.
        {"TDF, UTM line", false, utm, {100, 200}, 0, "Station 1, Station 2"},
        {"TDF, near line", false, near, {50, 150}, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlanLine projection(c.line);
        ProfileData data;
        std::vector<Error> warnings;
        if (c.usfFile) {
            const auto r = ReadUSFFiles({usf}, data, &projection);
            ASSERT_TRUE(r && r->read);
            warnings = r->warnings;
        } else {
            const auto r = ReadTDFFile(tdf, data, &projection);
            ASSERT_TRUE(r && r->read);
            warnings = r->warnings;
        }
        Review review;
        FinishTEMImport(data, true, wideRange(), review);
        ASSERT_EQ(data.stations.size(), c.positions.size());
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_NEAR(data.stations[i].x, c.positions[i], 1e-9) << i;
        EXPECT_EQ(projection.shown, c.projected);
        std::vector<std::string> far;
        for (const Error &w : warnings)
            if (w.pattern.find("far off the active line") != std::string::npos)
                far = w.args;
        if (c.named.empty()) {
            EXPECT_TRUE(far.empty());
        } else {
            ASSERT_EQ(far.size(), 1u);
            EXPECT_EQ(far[0], c.named);
        }
    }
}

// Far off: farther from the line's segments than the line is long, whatever the projection
// would make of it.
TEST(FinishTEMImport, RowsFarOffTheLine)
{
    const arofcomplexM line = {{0, 0}, {600, 0}, {1000, 0}};
    ProjectionTable table = {{500, 900, 0, 0, 0, 0, 0, 0},  // 900 m off the line
                             {500, 1200, 1, 0, 0, 0, 0, 0}, // beyond the line's length
                             {-1100, 0, 2, 0, 0, 0, 0, 0},  // 1100 m before the first vertex
                             {2000, 0, 3, 0, 0, 0, 0, 0},   // 1000 m beyond the last: just not
                             {kMissing, 0, 4, 0, 0, 0, 0, 0}};
    EXPECT_EQ(RowsFarOffLine(table, line), (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(RowsFarOffLine(table, {{0, 0}}).empty());
}

} // namespace KESTRANE_UNITY_ID
