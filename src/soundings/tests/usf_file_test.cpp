/*
 * Checks how USF texts become stations on a line: units and scaling, the scope of header lines,
 * which data lines count, loop geometry, several files and the projection. The tests read a text
 * or files into a ProfileData and look at its stations, times, values and weights. Voltages end up
 * in uV/Am2, and the last index of dobs and dweight runs over data.times, which the stations
 * share. A successful read replaces what the line held before; a failed one leaves it as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "soundings/tem_files.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// One central-loop sounding: its array line, the given header lines and data lines. A sounding's
// header follows its array line (what comes before belongs to the sounding before).
std::string usfSounding(const std::string &header, const std::string &rows,
                        const std::string &array = "/ARRAY: CENTRAL_LOOP")
{
    // The header argument must end its own lines, as nothing is put between it and /POINTS. The
    // tests give fewer rows than the 10 points announced, and only the rows decide what is stored.
    return array + "\n/SOUNDING_NAME: S1\n" + header + "/POINTS: 10\nTIME, VOLTAGE, ERROR\n" + rows;
}

Expected<USFReadResult> readOne(const std::string &text, ProfileData &data)
{
    return ReadUSFTexts({text}, {"test.usf"}, data, nullptr);
}

// A unit without amperes is divided by the current, one without m2 by the coil size: 2 uV/m2 at a
// current of 4 gives 0.5, and 2 V/A with a coil of 2 gives 2e6 / 2. An unknown unit counts as
// V/Am2, without a warning.
TEST(USFFile, VoltageUnits)
{
    struct Case {
        const char *unit;
        double current;
        double coil;
        double stored;
    } cases[] = {
        {"mV/m2", 10, 2, 2 * 1000.0 / 10},
        {"V/m2", 4, 2, 2e6 / 4},
        {"V/Am2", 4, 2, 2e6},
        {"V/A", 4, 2, 2e6 / 2},
        {"V/amp", 4, 2, 2e6 / 2},
        {"mV/Am2", 4, 2, 2000},
        {"mV/A", 4, 2, 1000},
        {"uV/m2", 4, 2, 0.5},
        {"uV/Am2", 4, 2, 2},
        {"uV/A", 4, 2, 1},
        {"nV/m2", 4, 2, 0.0005},
        {"nV/Am2", 4, 2, 0.002},
        {"nV/A", 4, 2, 0.001},
        {"furlongs", 4, 2, 2e6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        const std::string header = "/VOLTAGE_UNITS: " + std::string(c.unit) + "\n/CURRENT: " + std::to_string(c.current)
                                   + "\n/COIL_SIZE: " + std::to_string(c.coil) + "\n";
        ProfileData data;
        const Expected<USFReadResult> r = readOne("/NUMBER_OF_SOUNDINGS: 1\n" + usfSounding(header, "1e-4 2 0\n"), data);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->read);
        EXPECT_TRUE(r->warnings.empty());
        EXPECT_NEAR(data.stations.at(0).dobs[1][0][0], c.stored, std::fabs(c.stored) * 1e-12);
    }
}

TEST(USFFile, WithoutVoltageUnitsValuesAreVoltsWithAWarning)
{
    ProfileData data;
    const Expected<USFReadResult> r = readOne("/SOUNDINGS 1\n" + usfSounding("", "1e-4 2e-6 0\n"), data);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->warnings.size(), 1u);
    EXPECT_NEAR(data.stations[0].dobs[1][0][0], 2.0, 1e-12);
}

TEST(USFFile, TwoSoundingsKeepTheirOwnHeaders)
{
    // The lines before the first array line belong to the first sounding's header too.
    const std::string text = "/NUMBER_OF_SOUNDINGS: 2\n/VOLTAGE_UNITS: uV/Am2\n/LOCATION: 10, 0, 5\n/LOOP_SIZE: 40 40\n"
                             "/ARRAY: COINCIDENT_LOOP\n/SOUNDING_NAME: A\n/COIL_SIZE: 100\nTIME VOLTAGE ERROR\n"
                             "1e-4 8 0\n2e-4 4 0\n"
                             "/ARRAY: FIXED_LOOP\n/SOUNDING_NAME: B\n/VOLTAGE_UNITS: uV/A\n/COIL_LOCATION: 3 4\n"
                             "TIME VOLTAGE MASK\n1e-4 6 1\n2e-4 9 0\n";
    ProfileData data;
    const Expected<USFReadResult> r = readOne(text, data);
    ASSERT_TRUE(r);
    ASSERT_EQ(data.stations.size(), 2u);
    const StationData &a = data.stations[0], &b = data.stations[1];
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.x, 10.0);
    EXPECT_EQ(a.z, 5.0);
    // A side of 40 puts the corners at ±20, and the first corner is repeated to close the loop.
    // The points are relative to the station, so the location 10, 0, 5 doesn't move them.
    EXPECT_EQ(a.tx.txpoints, (arofcomplexM{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}, {-20, -20}}));
    EXPECT_EQ(a.tx.receivers[0].rxtype, kRxLoop);
    EXPECT_EQ(a.tx.receivers[0].rxpoints, a.tx.txpoints);
    EXPECT_EQ(b.name, "B");
    // B's header holds only its own lines: no location (its number), no loop size, per ampere
    // divided by no coil size.
    EXPECT_EQ(b.x, 1.0);
    EXPECT_EQ(b.tx.txpoints, (arofcomplexM{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(b.tx.receivers[0].rxtype, kRxCoil);
    EXPECT_EQ(b.tx.receivers[0].rxpoints, (arofcomplexM{{3, 4}, {3, 4}}));
    // The time 2e-4 stays because sounding A has a value there, so B needs a kMissing in that
    // place.
    EXPECT_EQ(data.times, (arofdoubleM{1e-4, 2e-4}));
    EXPECT_EQ(a.dobs[1][0], (arofdoubleM{8, 4}));
    // The masked line is left out.
    EXPECT_EQ(b.dobs[1][0], (arofdoubleM{6, kMissing}));
}

TEST(USFFile, DataLineRules)
{
    const std::string header = "/VOLTAGE_UNITS: uV/Am2\n/LOOP_SIZE: 40 40\n/FREQUENCY: 25\n/RAMP_TIME: 1e-5\n";
    const std::string rows = "1e-4 1 0\n"
                             "/LOOP_SIZE: 50 50\n"
                             "2e-4 2 0\n"      // another loop: left out
                             "/LOOP_SIZE: 40 40\n"
                             "3e-4 3 150\n"    // error 150 %: weight 0
                             "4e-4 4\n"        // two numbers: no data line
                             "5e-4 5 20\n";
    ProfileData data;
    const Expected<USFReadResult> r = readOne("/SOUNDINGS\n" + usfSounding(header, rows), data);
    ASSERT_TRUE(r);
    const StationData &s = data.stations.at(0);
    // The times 2e-4 and 4e-4 vanish altogether, since no station kept a line for them.
    EXPECT_EQ(data.times, (arofdoubleM{1e-4, 3e-4, 5e-4}));
    EXPECT_EQ(s.dobs[1][0], (arofdoubleM{1, 3, 5}));
    // The weight is 1 - error / 100 but not below 0: 20 gives 0.8, and 150 gives 0 instead of
    // -0.5.
    EXPECT_EQ(s.dweight[1][0], (arofdoubleM{1.0, 0.0, 0.8}));
    const ABCDMNOPrecords &rx = s.tx.receivers[0];
    ASSERT_EQ(rx.pulses.size(), 1u);
    // At 25 Hz a period lasts 0.04 s and holds two pulses and two pauses of equal length, so pulse
    // and pause are each 1 / (4 · 25) = 0.01.
    EXPECT_EQ(rx.pulses[0].pulselen, 0.01);
    EXPECT_EQ(rx.pulses[0].offtime, 0.01);
    EXPECT_EQ(rx.pulses[0].rampoff, 1e-5);
    EXPECT_EQ(rx.gates.size(), 3u);
}

TEST(USFFile, AValueThatIsNoNumberKeepsTheOtherColumnsInPlace)
{
    // "*" in the voltage column: the error after it must not be read as the voltage, nor the
    // mask as the error.
    const std::string text = "/SOUNDINGS 1\n/ARRAY: CENTRAL_LOOP\n/VOLTAGE_UNITS: uV/Am2\n"
                             "TIME VOLTAGE ERROR MASK WIDTH\n"
                             "1e-4 8 10 1 1e-5\n"
                             "2e-4 * 20 1 2e-5\n"
                             "4e-4 2 * 1 4e-5\n"
                             "8e-4 1 40 1 8e-5\n";
    ProfileData data;
    const Expected<USFReadResult> r = readOne(text, data);
    ASSERT_TRUE(r);
    const StationData &s = data.stations.at(0);
    // Unlike a row with too few numbers, a row with a star is kept. Its time stays, a starred
    // voltage becomes kMissing while its own error of 20 still gives weight 0.8, and a starred
    // error gives weight 1, as an error of 0 would.
    EXPECT_EQ(data.times, (arofdoubleM{1e-4, 2e-4, 4e-4, 8e-4}));
    EXPECT_EQ(s.dobs[1][0], (arofdoubleM{8, kMissing, 2, 1}));
    EXPECT_EQ(s.dweight[1][0], (arofdoubleM{0.9, 0.8, 1.0, 0.6}));
    const ABCDMNOPrecords &rx = s.tx.receivers.at(0);
    ASSERT_EQ(rx.gates.size(), 4u);
    EXPECT_EQ(rx.gates[1].width, 2e-5);
    EXPECT_EQ(rx.gates[2].width, 4e-5);
}

// The same 50 uV/A with a coil size of 100 stays 50 for the coincident loop and becomes 50 / 100 =
// 0.5 for the central loop.
TEST(USFFile, CoincidentLoopIsNotDividedByTheCoilSize)
{
    const std::string header = "/VOLTAGE_UNITS: uV/A\n/COIL_SIZE: 100\n";
    ProfileData coincident, central;
    ASSERT_TRUE(readOne("/SOUNDINGS\n" + usfSounding(header, "1e-4 50 0\n", "/ARRAY: COINCIDENT_LOOP"), coincident));
    ASSERT_TRUE(readOne("/SOUNDINGS\n" + usfSounding(header, "1e-4 50 0\n", "/ARRAY: CENTRAL_LOOP"), central));
    EXPECT_EQ(coincident.stations[0].dobs[1][0][0], 50.0);
    EXPECT_EQ(central.stations[0].dobs[1][0][0], 0.5);
}

TEST(USFFile, GroundedWireIsRefused)
{
    const std::string text = "/SOUNDINGS\n" + usfSounding("/VOLTAGE_UNITS: uV/Am2\n", "1e-4 1 0\n", "/ARRAY: GROUNDED WIRE")
                             + usfSounding("/VOLTAGE_UNITS: uV/Am2\n", "1e-4 2 0\n");
    ProfileData data;
    const Expected<USFReadResult> r = readOne(text, data);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->warnings.size(), 1u);
    ASSERT_EQ(data.stations.size(), 1u);
    EXPECT_EQ(data.stations[0].dobs[1][0][0], 2.0);
}

TEST(USFFile, SegmentedLoopCorners)
{
    // The first number of a corner line is the corner's number, not a coordinate. NO_TX_CORNER
    // limits the loop to three, so the corner at 9, 9 is left out and the loop closes back to 0,
    // 0.
    const std::string header = "/VOLTAGE_UNITS: uV/Am2\n/NO_TX_CORNER: 3\n/TX_CORNER: 1, 0, 0\n/TX_CORNER: 2, 10, 0\n"
                               "/TX_CORNER: 3, 0, 10\n/TX_CORNER: 4, 9, 9\n/COIL_LOCATION: 2 2\n";
    ProfileData data;
    ASSERT_TRUE(readOne("/SOUNDINGS\n" + usfSounding(header, "1e-4 1 0\n", "/ARRAY: SEGMENTED_LOOP"), data));
    EXPECT_EQ(data.stations[0].tx.txpoints, (arofcomplexM{{0, 0}, {10, 0}, {0, 10}, {0, 0}}));
    EXPECT_EQ(data.stations[0].tx.receivers[0].rxpoints, (arofcomplexM{{2, 2}, {2, 2}}));
}

TEST(USFFile, ALaterFileFailingKeepsTheLine)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrane_usf_test";
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "good.usf").string(), bad = (dir / "bad.usf").string();
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // it is read below.
    std::ofstream(good) << "/SOUNDINGS\n" + usfSounding("/VOLTAGE_UNITS: uV/Am2\n", "1e-4 1 0\n");
    std::ofstream(bad) << "nothing here\n";
    ProfileData data;
    ASSERT_TRUE(ReadUSFFiles({good}, data, nullptr));
    const ProfileData before = data;
    // Both lists begin with a readable file, so a reader that filled data as it went along would
    // be caught. The second file fails once by its content and once because it doesn't exist.
    for (const std::vector<std::string> &files : {std::vector<std::string>{good, bad},
                                                  std::vector<std::string>{good, (dir / "gone.usf").string()}}) {
        const Expected<USFReadResult> r = ReadUSFFiles(files, data, nullptr);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().message.find(files[1]), std::string::npos) << r.error().message;
        EXPECT_EQ(data, before);
    }
    // Two files read into one line, stations numbered over both.
    ASSERT_TRUE(ReadUSFFiles({good, good}, data, nullptr));
    // Two stations and not three, because the station read before the loop is replaced rather than
    // added to.
    ASSERT_EQ(data.stations.size(), 2u);
    EXPECT_EQ(data.stations[1].x, 1.0);
    std::filesystem::remove_all(dir);
}

// Plays the projection's part: it keeps the table it is asked about and answers with two fixed
// positions in kilometres, which fits texts of two stations. The copy in asked also shows whether
// it was asked at all.
class LineProjection : public DataProjection
{
public:
    ProjectionTable asked;
    std::optional<arofdoubleM> projectAndConfirm(const ProjectionTable &table) override
    {
        asked = table;
        return arofdoubleM{0.25, 0.5};
    }
    complexM linePosToXY(double) const override { return {kMissing, kMissing}; }
};

TEST(USFFile, FixtureAndProjectionInKilometres)
{
    const std::string file = std::string(KESTRANE_TEST_DATA) + "/usf/two_soundings.usf";
    ProfileData plain;
    const Expected<USFReadResult> r = ReadUSFFiles({file}, plain, nullptr);
    ASSERT_TRUE(r);
    ASSERT_EQ(plain.stations.size(), 2u);
    const StationData &s1 = plain.stations[0], &s2 = plain.stations[1];
    EXPECT_EQ(s1.x, 100.0);
    EXPECT_EQ(s1.planx, 100.0);
    EXPECT_EQ(s1.plany, 5.0);
    // mV/m2 with a current of 10; the third line is masked (its error would give weight 0).
    EXPECT_EQ(plain.times, (arofdoubleM{1e-4, 2e-4}));
    EXPECT_NEAR(s1.dobs[1][0][0], 200.0, 1e-9);
    EXPECT_NEAR(s1.dweight[1][0][0], 0.95, 1e-12);
    EXPECT_EQ(s1.tx.receivers[0].gates[0].width, 1e-5);
    // The second sounding: its own header only, a triangle of corners closed, the line after the
    // loop-size change left out.
    EXPECT_EQ(s2.x, 1.0);
    EXPECT_EQ(s2.tx.txpoints, (arofcomplexM{{0, 0}, {10, 0}, {0, 10}, {0, 0}}));
    EXPECT_NEAR(s2.dobs[1][0][0], 0.5, 1e-12);
    EXPECT_TRUE(isMissing(s2.dobs[1][0][1]));

    // With a plan point per station the projection is offered; two stations, one without a
    // location, give none.
    LineProjection projection;
    ProfileData projected;
    ASSERT_TRUE(ReadUSFFiles({file}, projected, &projection));
    EXPECT_TRUE(projection.asked.empty());
    const std::string located = "/SOUNDINGS\n/ARRAY: CENTRAL_LOOP\n/LOCATION: 5 6 0\n/VOLTAGE_UNITS: uV/Am2\n"
                                "TIME VOLTAGE ERROR\n1e-4 1 0\n"
                                "/ARRAY: CENTRAL_LOOP\n/LOCATION: 7 8 0\n/VOLTAGE_UNITS: uV/Am2\n"
                                "TIME VOLTAGE ERROR\n1e-4 1 0\n";
    ASSERT_TRUE(ReadUSFTexts({located}, {"located.usf"}, projected, &projection));
    ASSERT_EQ(projection.asked.size(), 2u);
    EXPECT_EQ(projection.asked[1][kProjX], 7.0);
    // The answers 0.25 and 0.5 km become 250 and 500 m and take the place of the LOCATION values 5
    // and 7.
    EXPECT_EQ(projected.stations[0].x, 250.0);
    EXPECT_EQ(projected.stations[1].x, 500.0);
    // The plan point is 0 here, neither the 7 of the LOCATION line nor the kMissing that
    // linePosToXY returns.
    EXPECT_EQ(projected.stations[1].planx, 0.0);
}

} // namespace KESTRANE_UNITY_ID
