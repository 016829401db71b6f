/*
 * Writes TEM3 sounding files as text, reads them into a ProfileData and checks units, geometry,
 * receivers, waveforms and refusals. Small builders supply a valid station around the lines a test
 * varies, and a scripted projector answers when stations are to be placed on a line. Observations
 * are indexed by component, data row and time: time-domain signals sit in component 1, while
 * frequency-domain data use 0 for amplitude and 1 for phase. The time list is shared by all
 * stations, so a station without a value at some time holds a missing one there. When nothing
 * usable is read, the profile must keep its former content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "soundings/tem_files.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// One time-domain station: a 50 m square loop at the origin, one coil, a step waveform, and the
// given head line and data lines.
std::string tdStation(const std::string &name, const std::string &head, const std::string &rows,
                      const std::string &position = "100 5 2")
{
    // In order: name, position, transmitter code, origin and geometry; receiver count and mode;
    // then the receiver's type, origin and geometry, the waveform count and the kind 0 for a step.
    // The rows end the text, so they need a final newline if another station follows.
    return name + "\n" + position + "\n3\n0 0 0\nside 50\n1 0\nreceiver 1\n3\n0 0 0\n0 0\n1\n0\n\ndata\n" + head
           + "\n" + rows;
}

std::string tdFile(const std::string &stations, int count = 1)
{
    // The count is written as given and not checked against the stations, so callers with two or
    // more must pass it.
    return "TEM3 sounding file\n" + std::to_string(count) + "\n" + stations;
}

class Projector : public DataProjection
{
public:
    bool accept = true;
    arofdoubleM onLine;
    arofcomplexM asked;
    std::optional<arofdoubleM> projectAndConfirm(const ProjectionTable &table) override
    {
        // A projector may serve several reads; clearing keeps only the points of the latest one.
        asked.clear();
        for (const ar3a &row : table)
            asked.push_back({row[kProjX], row[kProjY]});
        // Refusing still lets the read succeed, with the positions taken from the file.
        if (!accept)
            return std::nullopt;
        // Must hold one position per station, in station order.
        return onLine;
    }
    complexM linePosToXY(double) const override { return {kMissing, kMissing}; }
};

TEST(TDFFile, SignalAndTimeUnits)
{
    // Times are stored in seconds and signals in microvolts, whatever the header names: 0.5 mv
    // becomes 500, 2500 nv becomes 2.5 and 3e-6 v becomes 3, while 0.1 msec and 100 usec both
    // become 1e-4. A time column without a unit is taken as seconds, and mkv means the same as uv.
    struct Case {
        const char *head;
        const char *row;
        double time;
        double signal;
    } cases[] = {
        {"gate time u(mv) weight", "1 0.001 0.5 1", 0.001, 500.0},
        {"gate time u(nv) weight", "1 0.001 2500 1", 0.001, 2.5},
        {"gate time(msec) u(uv) weight", "1 0.1 7 1", 1e-4, 7.0},
        {"gate time(usec) u(mkv) weight", "1 100 7 1", 1e-4, 7.0},
        {"gate time(sec) u(v) weight", "1 0.01 3e-6 1", 0.01, 3.0},
        {"gate time signal weight", "1 0.01 3 1", 0.01, kMissing}, // no signal column
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head);
        ProfileData data;
        const TDFReadResult r = ReadTDFText(tdFile(tdStation("title A", c.head, c.row)), data, nullptr);
        ASSERT_TRUE(r.read);
        EXPECT_TRUE(r.timedomain);
        EXPECT_TRUE(data.loaded);
        ASSERT_EQ(data.times.size(), 1u);
        EXPECT_NEAR(data.times[0], c.time, 1e-15);
        // The key is the number in the row's first column, kept apart from the time itself.
        EXPECT_EQ(data.timekeys[0], 1.0);
        const StationData &s = data.stations.at(0);
        // Without a recognised signal column the row still supplies its time and gate, and only
        // the observation is missing.
        if (isMissing(c.signal))
            EXPECT_TRUE(isMissing(s.dobs[1][0][0]));
        else
            EXPECT_NEAR(s.dobs[1][0][0], c.signal, 1e-9);
        // The amplitude component exists in the time domain too, but stays missing.
        EXPECT_TRUE(isMissing(s.dobs[0][0][0]));
        ASSERT_EQ(s.tx.receivers.at(0).gates.size(), 1u);
        EXPECT_NEAR(s.tx.receivers[0].gates[0].time, c.time, 1e-15);
    }
}

TEST(TDFFile, StationHeaderAndGeometry)
{
    ProfileData data;
    const std::string rows = "1 0.001 1 0.25\n2 0.002 2 0.5\n";
    ASSERT_TRUE(ReadTDFText(tdFile(tdStation("title Station A", "gate time u(uv) weight", rows)), data, nullptr).read);
    const StationData &s = data.stations.at(0);
    // The leading word title is dropped and the stored name ends in a space, which comparisons
    // have to include.
    EXPECT_EQ(s.name, "Station A ");
    // Without a projector the line position is the plan x, so both hold 100.
    EXPECT_EQ(s.x, 100.0);
    EXPECT_EQ(s.planx, 100.0);
    EXPECT_EQ(s.plany, 5.0);
    EXPECT_EQ(s.z, 2.0);
    EXPECT_EQ(s.tx.txtype, kTxLoop);
    // Side 50 around the origin gives corners at plus and minus 25; the first corner is repeated
    // to close the loop, making five points.
    const arofcomplexM square{{-25, -25}, {25, -25}, {25, 25}, {-25, 25}, {-25, -25}};
    EXPECT_EQ(s.tx.txpoints, square);
    const ABCDMNOPrecords &rx = s.tx.receivers.at(0);
    EXPECT_EQ(rx.rxtype, kRxCoil);
    EXPECT_TRUE(rx.dbdt);
    EXPECT_EQ(rx.pulses.size(), 1u);
    EXPECT_EQ(rx.pulses[0].wavekind, kWaveStep);
    EXPECT_EQ(s.dweight[1][0], (arofdoubleM{0.25, 0.5}));
    EXPECT_EQ(s.dobs[1][0], (arofdoubleM{1.0, 2.0}));
}

TEST(TDFFile, TransmitterShapes)
{
    // Lengths are centred on the origin: 100 along direction (0, 1) from (0, 10) runs from 10 - 50
    // = -40 to 10 + 50 = 60, and a plain length 20 at x 5 runs along x from -5 to 15. Code 1 joins
    // the origin to the last pair given, so 7 8 9 10 ends at (9, 10). A polygon is closed only if
    // its last point differs from the first, so both triangles have four points.
    struct Case {
        int txcode;
        const char *origin;
        const char *geometry;
        arofcomplexM points;
    } cases[] = {
        {2, "0 10 0", "len_dircos 100 0 1", {{0, -40}, {0, 60}}},
        {-2, "5 0 0", "length 20", {{-5, 0}, {15, 0}}},
        {2, "0 0 0", "1 2 3 4", {{1, 2}, {3, 4}}},
        {0, "1 2 0", "", {{1, 2}, {1, 2}}},
        {1, "1 2 0", "7 8 9 10", {{1, 2}, {9, 10}}},
        {3, "0 0 0", "0 0 10 0 10 10", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        {3, "0 0 0", "0 0 10 0 10 10 0 0", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        {4, "1 1 0", "3 4", {{1, 1}, {3, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.geometry);
        // The final 0 0 announces no receivers; such a station is still read, which lets the test
        // look at the transmitter alone.
        const std::string text = "tem3\n1\nA\n0 0\n" + std::to_string(c.txcode) + "\n" + c.origin + "\n"
                                 + c.geometry + "\n0 0\n";
        ProfileData data;
        ASSERT_TRUE(ReadTDFText(text, data, nullptr).read);
        EXPECT_EQ(data.stations[0].tx.txcode, c.txcode);
        // The sign survives only in the code; the type used for choosing a shape is its absolute
        // value.
        EXPECT_EQ(data.stations[0].tx.txtype, std::abs(c.txcode));
        const arofcomplexM &p = data.stations[0].tx.txpoints;
        ASSERT_EQ(p.size(), c.points.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_NEAR(p[i].re, c.points[i].re, 1e-12);
            EXPECT_NEAR(p[i].im, c.points[i].im, 1e-12);
        }
    }
}

TEST(TDFFile, CircleLoopIsAClosedElevenPointPolygon)
{
    ProfileData data;
    ASSERT_TRUE(ReadTDFText("tem3\n1\nA\n0 0\n3\n100 50 0\ncircle 20\n0 0\n", data, nullptr).read);
    const arofcomplexM &p = data.stations[0].tx.txpoints;
    ASSERT_EQ(p.size(), static_cast<std::size_t>(kCirclePolygonPoints));
    // Exact equality is meant: the closing point must be the same value as the first, not one
    // recomputed with rounding.
    EXPECT_EQ(p.front().re, p.back().re);
    EXPECT_EQ(p.front().im, p.back().im);
    for (const complexM &q : p)
        EXPECT_NEAR(std::hypot(q.re - 100.0, q.im - 50.0), 20.0, 1e-9);
    // Reversed from the upper-first order: the lower half comes first.
    EXPECT_NEAR(p[0].re, 80.0, 1e-12);
    EXPECT_LT(p[2].im, 50.0);
    EXPECT_GT(p[7].im, 50.0);
}

TEST(TDFFile, MagnitudeModeSharesReceiverZerosWaveforms)
{
    // Three receivers, one data row: receivers 1 and 2 read only their geometry.
    const std::string text = "tem3\n1\ntitle A\n0 0\n3\n0 0 0\nside 40\n3 1\n"
                             "receiver 1\n3\n0 0 0\n0 0\n"
                             "2\n1\n0.01 0.02 1e-5\n2\n0 1 1e-4 0\n"
                             "data\ngate time u(uv) sweep\n1 0.001 4 1\n2 0.002 5 2\n"
                             "receiver 2\n4\n0 0 0\n3 4\n"
                             "receiver 3\n0\n0 0 0\n1 1\n";
    ProfileData data;
    ASSERT_TRUE(ReadTDFText(text, data, nullptr).read);
    const StationData &s = data.stations.at(0);
    ASSERT_EQ(s.tx.receivers.size(), 3u);
    EXPECT_EQ(s.tx.mode, kModeMagnitude);
    // One row of observations for three receivers, so the receiver number must not be used to
    // index the data in this mode.
    EXPECT_EQ(s.dobs[1].size(), 1u);
    const ABCDMNOPrecords &r0 = s.tx.receivers[0];
    ASSERT_EQ(r0.pulses.size(), 2u);
    EXPECT_EQ(r0.pulses[0].pulselen, 0.01);
    EXPECT_EQ(r0.pulses[0].offtime, 0.02);
    EXPECT_EQ(r0.pulses[0].rampoff, 1e-5);
    EXPECT_EQ(r0.pulses[1].waveform, (arofcomplexM{{0, 1}, {1e-4, 0}}));
    ASSERT_EQ(r0.gates.size(), 2u);
    EXPECT_EQ(r0.gates[1].waveform, 1); // sweep 2 uses the second waveform
    // Keys come from the first column of the data block, not from the sweep column.
    EXPECT_EQ(data.timekeys, (arofdoubleM{1.0, 2.0}));
    for (int j = 1; j < 3; ++j) {
        // The later receivers get equal waveforms and gates although their own sections list
        // neither.
        EXPECT_EQ(s.tx.receivers[static_cast<std::size_t>(j)].pulses, r0.pulses);
        EXPECT_EQ(s.tx.receivers[static_cast<std::size_t>(j)].gates, r0.gates);
    }
    EXPECT_EQ(s.tx.receivers[1].rxtype, kRxHorizontal);
    // Two numbers of geometry give the second point; the first is the receiver's origin.
    EXPECT_EQ(s.tx.receivers[1].rxpoints, (arofcomplexM{{0, 0}, {3, 4}}));
    EXPECT_EQ(s.tx.receivers[2].rxpoints, (arofcomplexM{{0, 0}, {1, 1}}));
}

TEST(TDFFile, TitleLineStartsTheNextStation)
{
    // Each station has a time the other lacks, so the shared list becomes 0.001 and 0.002.
    const std::string first = tdStation("title One", "gate time u(uv)", "1 0.001 4\n", "10 0");
    const std::string second = tdStation("title Two", "gate time u(uv)", "1 0.002 6\n", "20 0");
    ProfileData data;
    ASSERT_TRUE(ReadTDFText(tdFile(first + second, 2), data, nullptr).read);
    ASSERT_EQ(data.stations.size(), 2u);
    EXPECT_EQ(data.stations[0].name, "One ");
    EXPECT_EQ(data.stations[1].name, "Two ");
    EXPECT_EQ(data.stations[1].x, 20.0);
    // Both stations carry both times; each holds only its own.
    EXPECT_EQ(data.stations[0].dobs[1][0], (arofdoubleM{4.0, kMissing}));
    EXPECT_EQ(data.stations[1].dobs[1][0], (arofdoubleM{kMissing, 6.0}));
}

std::string fdFile(const std::string &head, const std::string &rows)
{
    // The transmitter is a point, code 0 with an empty geometry line, and the waveform count is 0,
    // so the data block follows directly.
    return "TEM3 freq\n1\ntitle F\n0 0\n0\n0 0 0\n\n1 0\nreceiver\n3\n0 0 0\n0 0\n0\ndata\n" + head + "\n" + rows;
}

TEST(TDFFile, FrequencyDomainColumns)
{
    ProfileData data;
    const TDFReadResult r =
        ReadTDFText(fdFile("n freq mod phas wmod wphas", "1 10 2.5 -30 0.5 0.25\n2 100 1.5 -20 0.4 0.2\n"), data,
                    nullptr);
    ASSERT_TRUE(r.read);
    EXPECT_FALSE(r.timedomain);
    // Frequencies are stored as periods in seconds, 1 / 10 = 0.1 and 1 / 100 = 0.01, so this list
    // descends; code that expects ascending times must not assume it here.
    EXPECT_EQ(data.times, (arofdoubleM{0.1, 0.01}));
    const StationData &s = data.stations[0];
    EXPECT_EQ(s.dobs[0][0], (arofdoubleM{2.5, 1.5}));
    EXPECT_EQ(s.dobs[1][0], (arofdoubleM{-30.0, -20.0}));
    EXPECT_EQ(s.dweight[0][0], (arofdoubleM{0.5, 0.4}));
    EXPECT_EQ(s.dweight[1][0], (arofdoubleM{0.25, 0.2}));

    // The same soundings given by period read alike.
    ProfileData twin;
    ASSERT_TRUE(ReadTDFText(fdFile("n period mod phas wmod wphas", "1 0.1 2.5 -30 0.5 0.25\n2 0.01 1.5 -20 0.4 0.2\n"),
                            twin, nullptr)
                    .read);
    // Compared exactly, so the inverse of a frequency and a period read from text must agree to
    // the last bit for these values.
    EXPECT_EQ(twin.times, data.times);
    EXPECT_EQ(twin.stations[0].dobs, s.dobs);
    EXPECT_EQ(twin.stations[0].dweight, s.dweight);

    // Without a phase weight the amplitude weight serves both.
    ProfileData one;
    ASSERT_TRUE(ReadTDFText(fdFile("n hz mod phas weight", "1 10 2.5 -30 0.5\n"), one, nullptr).read);
    EXPECT_EQ(one.stations[0].dweight[0][0][0], 0.5);
    EXPECT_EQ(one.stations[0].dweight[1][0][0], 0.5);
}

TEST(TDFFile, NoTem3KeepsTheLine)
{
    ProfileData data;
    ASSERT_TRUE(ReadTDFText(tdFile(tdStation("title A", "gate time u(uv)", "1 0.001 4\n")), data, nullptr).read);
    const ProfileData before = data;
    // In turn: no tem3 word, no text at all, a station count of zero and no count.
    for (const char *text : {"not a sounding file\n1\n", "", "tem3\n0\n", "tem3\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadTDFText(text, data, nullptr).read);
        EXPECT_EQ(data, before);
    }
}

TEST(TDFFile, NoCapsOnTimesOrDataLines)
{
    std::string rows;
    // Row i holds key i, time i + 1 microseconds and signal i + 1, so the last index 699 must give
    // 700 and 7e-4 s.
    for (int i = 0; i < 700; ++i)
        rows += std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 1) + "\n";
    ProfileData data;
    ASSERT_TRUE(ReadTDFText(tdFile(tdStation("title A", "gate time(usec) u(uv)", rows)), data, nullptr).read);
    ASSERT_EQ(data.times.size(), 700u);
    const StationData &s = data.stations[0];
    ASSERT_EQ(s.dobs[1][0].size(), 700u);
    EXPECT_EQ(s.dobs[1][0][0], 1.0);
    EXPECT_EQ(s.dobs[1][0][699], 700.0);
    EXPECT_NEAR(data.times[699], 7e-4, 1e-18);
    EXPECT_EQ(s.tx.receivers[0].gates.size(), 700u);
}

TEST(TDFFile, BadTimeLineIsSkipped)
{
    ProfileData data;
    const std::string rows = "1 0.1 4\n2 x 5\n3 0.2 6\n";
    ASSERT_TRUE(ReadTDFText(tdFile(tdStation("title A", "gate time(msec) u(uv)", rows)), data, nullptr).read);
    // The whole row goes, not just its time: times, observations and gates all shrink to two, so 4
    // and 6 become neighbours and the indexes still match.
    EXPECT_EQ(data.times, (arofdoubleM{1e-4, 2e-4}));
    EXPECT_EQ(data.stations[0].dobs[1][0], (arofdoubleM{4.0, 6.0}));
    EXPECT_EQ(data.stations[0].tx.receivers[0].gates.size(), 2u);
}

TEST(TDFFile, BlockEndsOnAChangedWordCount)
{
    ProfileData data;
    // The blank line has no words against three in the first row, which ends the block; the row
    // after it is not taken up.
    const std::string rows = "1 0.001 4\n\n2 0.002 6\n";
    ASSERT_TRUE(ReadTDFText(tdFile(tdStation("title A", "gate time u(uv)", rows)), data, nullptr).read);
    EXPECT_EQ(data.times.size(), 1u);
}

TEST(TDFFile, TruncatedFileKeepsTheStationsRead)
{
    // Three stations and a billion receivers announced; the file ends inside the first receiver.
    const std::string text = "tem3\n3\nA\n1 2\n0\n0 0 0\n\n999999999 0\nreceiver\n3\n";
    ProfileData data;
    ASSERT_TRUE(ReadTDFText(text, data, nullptr).read);
    ASSERT_EQ(data.stations.size(), 1u);
    // The list holds the receiver actually begun, not the announced number, so a huge count in a
    // file does not set the size.
    EXPECT_EQ(data.stations[0].tx.receivers.size(), 1u);
    EXPECT_EQ(data.stations[0].dobs[1].size(), 1u);
}

TEST(TDFFile, ProjectionOntoTheLine)
{
    const std::string a = tdStation("title A", "gate time u(uv)", "1 0.001 4\n", "100 5 2");
    const std::string b = tdStation("title B", "gate time u(uv)", "1 0.001 4\n", "200 5 2");
    Projector projector;
    projector.onLine = {12.0, 34.0};
    ProfileData data;
    ASSERT_TRUE(ReadTDFText(tdFile(a + b, 2), data, &projector).read);
    EXPECT_EQ(projector.asked, (arofcomplexM{{100, 5}, {200, 5}}));
    // After an accepted projection x is the position on the line and the plan coordinates are
    // zeroed; after a refusal below both come from the file again.
    EXPECT_EQ(data.stations[1].x, 34.0);
    EXPECT_EQ(data.stations[1].planx, 0.0);
    EXPECT_EQ(data.stations[1].plany, 0.0);

    projector.accept = false;
    ASSERT_TRUE(ReadTDFText(tdFile(a + b, 2), data, &projector).read);
    EXPECT_EQ(data.stations[1].x, 200.0);
    EXPECT_EQ(data.stations[1].planx, 200.0);
}

TEST(TDFFile, ElectricDipoleWithAMagneticReceiverIsRefused)
{
    // Code 1 is the electric dipole, here from the origin to (10, 0); only the receiver type
    // differs between the stations.
    const auto station = [](const std::string &name, int txcode, int rxtype) {
        return "title " + name + "\n0 0\n" + std::to_string(txcode) + "\n0 0 0\n10 0\n1 0\nreceiver\n"
               + std::to_string(rxtype) + "\n0 0 0\n5 5\n0\ndata\ngate time u(uv)\n1 0.001 4\n";
    };
    ProfileData data;
    const TDFReadResult r = ReadTDFText(
        tdFile(station("coil", 1, kRxCoil) + station("loop", 1, kRxLoop) + station("line", 1, kRxLine), 3), data, nullptr);
    ASSERT_TRUE(r.read);
    // Coil and loop are each refused with a warning of their own, while the line receiver in the
    // same file is kept.
    ASSERT_EQ(data.stations.size(), 1u);
    EXPECT_EQ(data.stations[0].name, "line ");
    EXPECT_EQ(r.warnings.size(), 2u);

    // Nothing left: the line keeps what it had.
    const ProfileData before = data;
    const TDFReadResult none = ReadTDFText(tdFile(station("coil", 1, kRxCoil)), data, nullptr);
    // Warnings are returned even when no station remains, so the caller can tell why nothing was
    // read.
    EXPECT_FALSE(none.read);
    EXPECT_EQ(none.warnings.size(), 1u);
    EXPECT_EQ(data, before);
}

TEST(TDFFile, FileRead)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kestrane_tdf_test.tdf";
    {
        // Binary mode keeps the carriage return as written on every platform; it must not spoil
        // the last number of the row. The block closes the stream, so the text is on disk before
        // it is read.
        std::ofstream out(path, std::ios::binary);
        out << tdFile(tdStation("title A", "gate time u(mv)", "1 0.001 0.5\r\n"));
    }
    ProfileData data;
    const Expected<TDFReadResult> r = ReadTDFFile(path.string(), data, nullptr);
    // There are two levels of failure: the outer result fails when the file cannot be opened, the
    // inner flag is false when its text yields no station.
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->read);
    EXPECT_NEAR(data.stations[0].dobs[1][0][0], 500.0, 1e-9);
    std::filesystem::remove(path);
    EXPECT_FALSE(ReadTDFFile(path.string(), data, nullptr));
    // The station from the first read is still there after the failed open.
    EXPECT_EQ(data.stations.size(), 1u);
}

} // namespace KESTRANE_UNITY_ID

namespace KESTRANE_UNITY_ID {

TEST(TDFFile, Fixtures)
{
    const std::string dir = std::string(KESTRANE_TEST_DATA) + "/tdf/";
    ProfileData td;
    const Expected<TDFReadResult> a = ReadTDFFile(dir + "central_loop.tdf", td, nullptr);
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->read);
    EXPECT_TRUE(a->timedomain);
    ASSERT_EQ(td.stations.size(), 2u);
    EXPECT_EQ(td.stations[1].tx.txpoints.size(), static_cast<std::size_t>(kCirclePolygonPoints));
    EXPECT_EQ(td.times, (arofdoubleM{1e-5, 1e-4, 1e-3}));
    // The second station has no value at the last of the shared times, so the place is held by the
    // missing marker.
    EXPECT_EQ(td.stations[1].dobs[1][0][2], kMissing);
    EXPECT_NEAR(td.stations[0].dobs[1][0][2], 1.0, 1e-12);
    EXPECT_EQ(td.stations[0].tx.receivers[0].pulses[0].pulselen, 0.01);

    ProfileData fd;
    const Expected<TDFReadResult> b = ReadTDFFile(dir + "frequency.tdf", fd, nullptr);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->read);
    EXPECT_FALSE(b->timedomain);
    const StationData &s = fd.stations.at(0);
    EXPECT_EQ(s.tx.txpoints, (arofcomplexM{{-50, 0}, {50, 0}}));
    ASSERT_EQ(s.tx.receivers.size(), 3u);
    EXPECT_EQ(s.tx.receivers[0].rxpoints, (arofcomplexM{{0, 0}, {10, 0}}));
    // A receiver line of length 10 centred on (0, 100), reaching 5 to each side.
    EXPECT_EQ(s.tx.receivers[1].rxpoints, (arofcomplexM{{-5, 100}, {5, 100}}));
    EXPECT_EQ(s.tx.receivers[2].rxpoints, (arofcomplexM{{0, 100}, {3, 4}}));
    EXPECT_EQ(fd.times, (arofdoubleM{0.1, 0.01}));
    // Three receivers share one row of observations, as in the magnitude mode test.
    EXPECT_EQ(s.dobs[1].size(), 1u);
}

} // namespace KESTRANE_UNITY_ID
