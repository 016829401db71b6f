// The VES and MT sounding files: the station logic of the keyword lines, projection, the station
// dialog, and malformed text.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>
#include <unistd.h>

#include "soundings/sounding_files.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// Keyword text of sounding files goes through the VES and MT readers, and the tests check the
// stations that come out: which lists a station takes over, what becomes of bad, short or surplus
// values, and which positions win. The text readers are called on strings directly, while the file
// readers get a file from writeTemp and also pass through the station dialog. The two scripted
// classes stand in for the user: a test sets their answers before the read and afterwards looks at
// what they recorded. Random text with a fixed seed checks what must hold for malformed input.
class ScriptedPositions : public StationPositionsDialog
{
public:
    std::vector<Answer> answers;
    int shown = 0;
    // The rows are ignored, so a test must list its answers in the order of the stations as it
    // expects them to be shown.
    std::vector<Answer> confirm(const std::vector<Row> &rows) override
    {
        ++shown;
        return answers;
    }
};

class ScriptedProjection : public DataProjection
{
public:
    // Without a value the projection counts as not confirmed; otherwise it holds one new position
    // per station, in station order.
    std::optional<arofdoubleM> answer;
    ProjectionTable seen;
    std::optional<arofdoubleM> projectAndConfirm(const ProjectionTable &table) override
    {
        seen = table;
        return answer;
    }
    complexM linePosToXY(double) const override { return {}; }
};

// The process id in the directory name keeps test processes running side by side from overwriting
// each other's files. Binary mode writes the line ends as given, and the unnamed stream is closed
// at the end of its statement, so the text is on disk before the path is returned.
std::string writeTemp(const std::string &name, const std::string &text)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kestrane_sounding_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

arofdoubleM ab2Of(const statp &s)
{
    arofdoubleM out;
    for (const vesreading &r : s.readings)
        out.push_back(r.ab2);
    return out;
}

// The second station brings only resistivities and has to take over the ab/2 and mn lists of the
// first.
const char kSixLines[] = "pos 100\nab/2 1 2 3 5\nmn 0.5 0.5 0.5 1\napp.res 10 12 15 20\npos 200\napp.res 11 13 16 21\n";

TEST(VESFile, SixLinesGiveTwoStationsSharingTheLists)
{
    starr st;
    ReadVESText(kSixLines, st, nullptr);
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].position, 100.0);
    EXPECT_EQ(st[1].position, 200.0);
    for (const statp &s : st) {
        ASSERT_EQ(s.readings.size(), 4u);
        EXPECT_EQ(ab2Of(s), (arofdoubleM{1, 2, 3, 5}));
        EXPECT_EQ(s.readings[3].mn, 1.0);
        // Minus half of this reading's mn of 1; the next line expects minus its AB/2 of 5.
        EXPECT_EQ(s.readings[3].M, -0.5);
        EXPECT_EQ(s.readings[3].A, -5.0);
        EXPECT_TRUE(isMissing(s.readings[0].rhocalc));
    }
    EXPECT_EQ(st[1].readings[2].rhoobs, 16.0);
}

TEST(VESFile, ListRules)
{
    // firstMn and firstAb2 are compared only where readings are expected, so the zeros in the last
    // rows are fillers. In the first row the two mn values do not fit three spacings, so mn
    // becomes 3 / 3 = 1. In the third, "ab 6" is halved to 3, which again gives an mn of 1.
    struct Case {
        const char *text;
        std::size_t readings;
        double firstMn;
        double firstAb2;
    } cases[] = {
        // An "mn" line of another length: the smallest AB/2 over 3.
        {"POS 5\nAB/2 3 6 9\nMN 1 1\nApp.Res 10 11 12\n", 3, 1.0, 3.0},
        // A value that is no number keeps its reading, without a value, at its spacing.
        {"pos 5\nab/2 3 6 9\napp.res 10 x 12\n", 3, 1.0, 3.0},
        // "ab" gives whole spacings.
        {"pos 5\nab 6 12\nro_a 10 11\n", 2, 1.0, 3.0},
        // Lists of different lengths give no readings.
        {"pos 5\nab/2 3 6 9\napp.res 10 11\n", 0, 0.0, 0.0},
        // A single value is too few.
        {"pos 5\nab/2 3\napp.res 10\n", 0, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        starr st;
        ReadVESText(c.text, st, nullptr);
        ASSERT_EQ(st.size(), 1u) << c.text;
        ASSERT_EQ(st[0].readings.size(), c.readings) << c.text;
        if (c.readings > 0) {
            EXPECT_EQ(st[0].readings[0].mn, c.firstMn) << c.text;
            EXPECT_EQ(st[0].readings[0].ab2, c.firstAb2) << c.text;
        }
    }
    starr none;
    // Lists that no "pos" line precedes or follows belong to no station.
    ReadVESText("ab/2 1 2\napp.res 3 4\n", none, nullptr);
    EXPECT_TRUE(none.empty());
}

TEST(VESFile, AMissingReadingStaysAtItsSpacing)
{
    // The fixture's second station has "x" at AB/2 = 8: its later readings keep AB/2 13.
    std::ifstream in(std::string(KESTRANE_TEST_DATA) + "/soundings_text/two_stations.ves");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that could not be opened gives empty text and fails at the station
    // count.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    starr st;
    ReadVESText(text, st, nullptr);
    ASSERT_EQ(st.size(), 2u);
    const arofdoubleM ab2 = {1, 2, 3, 5, 8, 13};
    const arofdoubleM mn = {0.5, 0.5, 0.5, 1, 1, 1};
    // The missing fifth value is compared with EXPECT_EQ below, which works only because kMissing
    // equals itself, as a NaN would not.
    const arofdoubleM rho[] = {{10, 12, 15, 20, 30, 40}, {11, 13, 16, 21, kMissing, 41}};
    for (std::size_t s = 0; s < 2; ++s) {
        ASSERT_EQ(st[s].readings.size(), ab2.size()) << s;
        for (std::size_t k = 0; k < ab2.size(); ++k) {
            const vesreading &r = st[s].readings[k];
            EXPECT_EQ(r.ab2, ab2[k]) << s << " " << k;
            EXPECT_EQ(r.mn, mn[k]) << s << " " << k;
            EXPECT_EQ(r.rhoobs, rho[s][k]) << s << " " << k;
        }
    }
    // The station set-up orders the readings by their spacings: both stations alike.
    VESEngine engine;
    // The answer list stays empty here, and the checks after the set-up still expect both
    // stations.
    ScriptedPositions dialog;
    engine.setStations(&st);
    engine.VESStationsSetup({0, 1000}, dialog);
    for (std::size_t k = 0; k < ab2.size(); ++k) {
        EXPECT_EQ(st[0].readings[k].ab2, st[1].readings[k].ab2) << k;
        EXPECT_EQ(st[1].readings[k].rhoobs, rho[1][k]) << k;
    }
}

TEST(VESFile, ProjectedWhenEveryStationHasPlanCoordinates)
{
    ScriptedProjection projection;
    projection.answer = arofdoubleM{40, 60};
    starr st;
    // The first "xyz" line stands before any "pos" line and the second after its station's
    // readings, so coordinates must be accepted in both places. Projection needs them for both
    // stations.
    ReadVESText(std::string("xyz 5000 7000\n") + kSixLines + "xyz 5100 7000\n", st, &projection);
    ASSERT_EQ(projection.seen.size(), 2u);
    EXPECT_EQ(projection.seen[1][kProjX], 5100.0);
    EXPECT_EQ(st[0].position, 40.0);
    EXPECT_EQ(st[1].position, 60.0);
    // Not confirmed: the "pos" positions stay.
    projection.answer.reset();
    // st still holds the projected stations; finding 200 rather than 60 shows that a new read
    // replaces them.
    ReadVESText(std::string("xyz 5000 7000\n") + kSixLines + "xyz 5100 7000\n", st, &projection);
    EXPECT_EQ(st[1].position, 200.0);
}

TEST(VESFile, ReadFileSetsUpTheStations)
{
    const std::string file = writeTemp("six.ves", std::string(kSixLines) + "pos 150\napp.res 1 2 3 4\n");
    // The list starts with a leftover station, so the count of two below also shows that the read
    // clears what was there.
    starr st{statp{}};
    VESEngine engine;
    ScriptedPositions dialog;
    // A missing position keeps the one read from the file, and false drops the station: of 100,
    // 200 and 150, the first and third remain.
    dialog.answers = {{kMissing, true}, {kMissing, false}, {kMissing, true}};
    ASSERT_TRUE(ReadVESFile(file, st, engine, {0, 1000}, nullptr, dialog));
    EXPECT_EQ(dialog.shown, 1);
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].position, 100.0);
    EXPECT_EQ(st[1].position, 150.0);
    // The engine refers to the caller's list rather than to a copy, so the list has to outlive the
    // engine's use of it.
    EXPECT_EQ(engine.stations(), &st);
    EXPECT_GT(st[0].readings[0].k, 0.0);
    EXPECT_FALSE(engine.distances().empty());

    // A failed read returns an error and leaves the stations of the earlier read in place.
    const auto missing = ReadVESFile(file + ".none", st, engine, {0, 1000}, nullptr, dialog);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("Cannot read file"), std::string::npos);
    EXPECT_EQ(st.size(), 2u);
}

TEST(MTFile, KeywordsAndPeriods)
{
    const char text[] = "pos 1.5\n"
                        "frq 1 10 100\n"
                        "app.res 10 20 30\n"
                        "phas 40 50 60\n"
                        "POS 2\n"
                        "per 1 x 0.1 10\n"
                        "ro_a 5 6\n"
                        "phi 1 2 3 4 5 6\n";
    tmstations st;
    const ReadFaults unfit = ReadMTText(text, st, nullptr);
    ASSERT_EQ(st.size(), 2u);
    // The second station's lines do not match its periods: it is named by its "pos" line.
    EXPECT_EQ(unfit.count, 1u);
    // Lines count from 1 in the file, and "POS 2" is the fifth.
    EXPECT_EQ(unfit.lines, (std::vector<std::size_t>{5}));
    EXPECT_EQ(st[0].position, 1500.0);
    EXPECT_EQ(st[1].position, 2000.0);
    // Frequencies 1, 10 and 100 become periods 1, 0.1 and 0.01, and sorting these upwards turns
    // the resistivities and phases round with them.
    EXPECT_EQ(st[0].periods, (arofdoubleM{0.01, 0.1, 1}));
    EXPECT_EQ(st[0].rhoobs, (arofdoubleM{30, 20, 10}));
    EXPECT_EQ(st[0].phaseobs, (arofdoubleM{60, 50, 40}));
    // The missing period goes with its values; the short line is padded, the long one cut.
    EXPECT_EQ(st[1].periods, (arofdoubleM{0.1, 1, 10}));
    // Padding comes before removal and sorting: 5 6 becomes 5, 6, missing, missing over periods 1,
    // x, 0.1, 10. The bad period takes the 6 with it, and sorting puts the 5 second.
    EXPECT_EQ(st[1].rhoobs, (arofdoubleM{kMissing, 5, kMissing}));
    EXPECT_EQ(st[1].phaseobs, (arofdoubleM{3, 1, 4}));
    EXPECT_EQ(st[1].rhocalc.size(), 3u);
    EXPECT_TRUE(isMissing(st[1].phasecalc[2]));
}

TEST(MTFile, ProjectionInKilometresAndStationDialog)
{
    const std::string file = writeTemp("two.mt", "pos 0.01\nxyz 1 2\nper 1\napp.res 5\npos 0.02\nxyz 1.1 2\n"
                                                  "pos 0.03\nxyz 1.2 2\n");
    ScriptedProjection projection;
    projection.answer = arofdoubleM{10, 20, 30};
    ScriptedPositions dialog;
    // The first station stays and the second is dropped. The third is answered with 150, beyond
    // the {0, 100} passed to the read, and is not in the result either.
    dialog.answers = {{kMissing, true}, {kMissing, false}, {150, true}};
    tmstations st;
    ASSERT_TRUE(ReadMTFile(file, st, {0, 100}, &projection, dialog));
    // The second and third stations have coordinates but no periods, and they are still offered
    // for projection.
    ASSERT_EQ(projection.seen.size(), 3u);
    EXPECT_EQ(projection.seen[0][kProjX], 1000.0);
    EXPECT_EQ(projection.seen[0][kProjY], 2000.0);
    ASSERT_EQ(st.size(), 1u);
    EXPECT_EQ(st[0].position, 10.0);
    EXPECT_EQ(st[0].rhoobs, (arofdoubleM{5}));
}

// Which stations are named: one whose resistivities or phases were cut to its periods, or
// padded although the file gives some; not one without a phase line at all.
TEST(MTFile, StationsWhoseValuesDoNotFitAreNamedByTheirLine)
{
    struct Case {
        const char *name;
        const char *text;
        std::vector<std::size_t> lines;
    } cases[] = {
        {"3 periods, 2 resistivities, 4 phases", "pos 1\nper 1 2 3\napp.res 10 20\nphas 40 41 42 43\n",
         {1}},
        {"one resistivity too many", "pos 1\nper 1 2\napp.res 10 20 30\nphas 40 41\n", {1}},
        {"one phase too few", "pos 1\nper 1 2\napp.res 10 20\nphas 40\n", {1}},
        {"all fit", "pos 1\nper 1 2\napp.res 10 20\nphas 40 41\n", {}},
        {"no phases", "pos 1\nper 1 2\napp.res 10 20\n", {}},
        {"the second of two", "pos 1\nper 1\napp.res 10\nphas 40\n\npos 2\nfrq 1 2\nro_a 1 2 3\n",
         {6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tmstations st;
        const ReadFaults unfit = ReadMTText(c.text, st, nullptr);
        EXPECT_EQ(unfit.count, c.lines.size());
        EXPECT_EQ(unfit.lines, c.lines);
        // The cut and the padding stay as they were.
        for (const tmstation &s : st) {
            EXPECT_EQ(s.rhoobs.size(), s.periods.size());
            EXPECT_EQ(s.phaseobs.size(), s.periods.size());
        }
    }
}

// The file's one message names the file and the station, and the station is read all the same.
TEST(MTFile, FileNamesItsStationsInOneMessage)
{
    // The first station is both short of a resistivity and one phase too long, yet it is to be
    // counted once. The second has a resistivity too many and no phase line.
    const std::string file = writeTemp("cut.mt", "pos 0.01\nper 1 2 3\napp.res 10 20\n"
                                                 "phas 40 41 42 43\npos 0.02\nper 1 2\n"
                                                 "app.res 5 6 7\n");
    ScriptedPositions dialog;
    dialog.answers = {{kMissing, true}, {kMissing, true}};
    tmstations st;
    const auto read = ReadMTFile(file, st, {0, 100}, nullptr, dialog);
    // A successful read carries its warnings as the value. The error is touched only when the
    // assertion fails, since the streamed part is not evaluated otherwise.
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read->size(), 1u);
    // The whole text is compared, path included, so a change to the message's wording has to be
    // made here as well.
    EXPECT_EQ(read->front().message,
              "Stations of the file " + file + " whose resistivities or phases do not match "
              "their periods in number: 2 (stations at file lines 1, 5). Values beyond a "
              "station's last period are left out; periods beyond its last value have none.");
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].rhoobs, (arofdoubleM{10, 20, kMissing}));
    EXPECT_EQ(st[0].phaseobs, (arofdoubleM{40, 41, 42}));
    EXPECT_EQ(st[1].rhoobs, (arofdoubleM{5, 6}));
}

TEST(SoundingFiles, MalformedTextGivesStationsOrNothing)
{
    // The generator's sequence is fixed by the C++ standard, so this seed gives the same texts on
    // each run and a failing trial can be repeated.
    std::mt19937 random(7);
    // Letters of the keywords, digits and separators make it likelier that text gets past the
    // keyword match; each third trial draws from all 256 byte values instead, zero bytes included.
    const std::string alphabet = "posxyzab/2mnapp.resro_aperfrqphasi 0123456789.-e\n\r\t,";
    for (int trial = 0; trial < 300; ++trial) {
        std::string text;
        const int n = static_cast<int>(random() % 400);
        for (int i = 0; i < n; ++i)
            text += trial % 3 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        starr ves;
        ReadVESText(text, ves, nullptr);
        // Every reading has its spacing, with or without an observed value.
        for (const statp &s : ves)
            for (const vesreading &r : s.readings)
                EXPECT_FALSE(isMissing(r.ab2));
        tmstations mt;
        ReadMTText(text, mt, nullptr);
        for (const tmstation &s : mt) {
            // Lists of equal length let later code use one index for period, resistivity and
            // phase, whatever the text was.
            EXPECT_EQ(s.rhoobs.size(), s.periods.size());
            EXPECT_EQ(s.phaseobs.size(), s.periods.size());
            EXPECT_TRUE(std::is_sorted(s.periods.begin(), s.periods.end()));
        }
    }
    starr ves;
    ReadVESText("", ves, nullptr);
    EXPECT_TRUE(ves.empty());
    tmstations mt;
    ReadMTText("per 1 2\napp.res 1 2\n", mt, nullptr);
    EXPECT_TRUE(mt.empty());
}

TEST(SoundingFiles, KeywordValues)
{
    // A comma inside a number is a decimal sign, not a separator, and a word that is no number
    // keeps its place as a missing value, so later values stay aligned with their spacings or
    // periods.
    EXPECT_EQ(ParseKeywordValues("app.res 1 x 2,5"), (arofdoubleM{1, kMissing, 2.5}));
    EXPECT_TRUE(ParseKeywordValues("app.res").empty());
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
