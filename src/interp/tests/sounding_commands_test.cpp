/*
 * Runs the commands that load TEM, seismic (SRT), VES and MT soundings into the active line, and
 * the one that sets their weights, without any window. A Fixture owns the window state and answers
 * every hook from its own members: a test sets the files or the typed text, calls a command, then
 * reads the state, the messages and the recorded plots. The recurring rule is that a cancelled or
 * failed load leaves the earlier soundings untouched. Failures arrive through the error hook,
 * while files that load with some unusable content are reported through the inform hook.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "interp/main_window_state.h"
#include "interp/sounding_commands.h"
#include "soundings/srt_file.h"
#include "soundings/ves_engine.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

const std::string kTdfData = std::string(KESTRANE_TEST_DATA) + "/tdf/";

// Records what the commands hand to the plots. The plots list keeps every opening in order, while
// the shown counter counts TEM plots alone; the TEM data itself is dropped, and just the number of
// calls and the time-domain flag are kept.
class Engines : public SoundingEngines
{
public:
    VESEngine ves;
    VESEngine *vesEngine() override { return &ves; }
    std::vector<SoundingPlot> plots;
    int shown = 0;
    int given = 0;
    bool timeDomain = false;
    void SetTemData(const ProfileData &, bool td) override
    {
        ++given;
        timeDomain = td;
    }
    void showPlot(SoundingPlot plot) override
    {
        plots.push_back(plot);
        if (plot == SoundingPlot::Tem)
            ++shown;
    }
};

// Answers each row with a default Answer, one per row and in the same number, and keeps the rows
// of the latest call. Since shown is overwritten, its size tells how many stations one single call
// was given.
class KeepAll : public StationPositionsDialog
{
public:
    std::vector<Row> shown;
    std::vector<Answer> confirm(const std::vector<Row> &rows) override
    {
        shown = rows;
        return std::vector<Answer>(rows.size());
    }
};

// Declines whatever the SRT reader asks: no projection is possible and each text prompt is
// cancelled. A test file must therefore load without needing an answer.
class NoQuestions : public SrtQuestions
{
public:
    Projection projectOntoLine(const arofcomplexM &, arofdoubleM &) override { return Projection::NotPossible; }
    std::optional<std::string> inputText(const std::string &, const std::string &) override { return std::nullopt; }
};

// The hooks capture this and the addresses of members, so a Fixture must stay where it was built;
// a copy would keep reporting into the first one.
struct Fixture {
    MainWindowState state;
    NoQuestions srtQuestions;
    std::string filter;
    Engines engines;
    KeepAll stations;
    std::vector<std::string> files;
    std::optional<std::string> typed;
    std::vector<Error> errors, informed;
    std::string caption, defaultText;
    // Must stay the last member: its initializer calls hooks(), which takes the addresses of
    // engines, stations and srtQuestions, and members are built in the order of declaration.
    SoundingDatasetCommands commands{state, hooks()};

    SoundingCommandHooks hooks()
    {
        SoundingCommandHooks h;
        h.chooseFiles = [this](const std::string &f, bool several) {
            filter = f;
            // Several files may be picked for TEM data alone; the other loaders must ask for a
            // single one.
            EXPECT_EQ(several, f == kTemFilesFilter);
            return files;
        };
        h.inputText = [this](const std::string &c, const std::string &d) {
            caption = c;
            defaultText = d;
            return typed;
        };
        h.error = [this](const Error &e) { errors.push_back(e); };
        h.inform = [this](const Error &e) { informed.push_back(e); };
        h.engines = &engines;
        h.stations = &stations;
        h.srtQuestions = &srtQuestions;
        return h;
    }

    Fixture()
    {
        // Marks the survey as measured. With this off it counts as synthetic and the load commands
        // do nothing.
        state.dataloaded = true;
        state.survdata.lines.resize(1);
        state.mesh.xnodes = {0.0, 100.0, 500.0};
        state.mesh.znodes = {0.0, 10.0, 50.0};
    }
    tlinesd &line() { return state.survdata.lines[0]; }
};

TEST(SoundingCommands, LoadTDEMReadsAndFinishesATDFFile)
{
    Fixture f;
    f.files = {kTdfData + "central_loop.tdf"};
    f.commands.LoadTDEMdata();
    EXPECT_TRUE(f.errors.empty());
    EXPECT_TRUE(f.state.tdemloaded);
    EXPECT_TRUE(f.line().hastem);
    EXPECT_TRUE(f.line().temflag);
    ASSERT_EQ(f.line().temdata.stations.size(), 2u);
    EXPECT_EQ(f.stations.shown.size(), 2u);
    // Numbered for the joint inversion: five signals over the two stations.
    EXPECT_EQ(f.line().temdata.stations[1].dindex[1][0], (arofintM{3, 4, -1}));
    EXPECT_EQ(f.engines.given, 1);
    EXPECT_TRUE(f.engines.timeDomain);
    EXPECT_EQ(f.engines.shown, 1);

    // A frequency-domain file sets the line's time-domain flag off.
    f.files = {kTdfData + "frequency.tdf"};
    f.commands.LoadTDEMdata();
    EXPECT_FALSE(f.line().temflag);
    // One station, not three: a new load replaces the earlier soundings instead of adding to them.
    EXPECT_EQ(f.line().temdata.stations.size(), 1u);
}

TEST(SoundingCommands, LoadTDEMReadsEveryUSFFile)
{
    Fixture f;
    const std::string usf = std::string(KESTRANE_TEST_DATA) + "/usf/two_soundings.usf";
    // The same file is given twice on purpose. Its two soundings are not merged as duplicates, so
    // 2 + 2 = 4 stations are expected.
    f.files = {usf, usf};
    f.commands.LoadTDEMdata();
    EXPECT_TRUE(f.errors.empty());
    EXPECT_TRUE(f.state.tdemloaded);
    EXPECT_TRUE(f.line().temflag);
    // Four stations over the two files, put in order of position.
    ASSERT_EQ(f.line().temdata.stations.size(), 4u);
    // The dialog is asked once for the whole selection; a call per file would leave just two rows
    // here.
    EXPECT_EQ(f.stations.shown.size(), 4u);
    const arStationData &st = f.line().temdata.stations;
    for (std::size_t i = 1; i < st.size(); ++i)
        EXPECT_LE(st[i - 1].x, st[i].x);
    EXPECT_EQ(f.engines.shown, 1);

    // A second file that fails keeps the soundings read before, and names the file.
    const ProfileData before = f.line().temdata;
    // The first file is readable, but its soundings are not taken over either: the selection is
    // loaded as a whole or not at all.
    f.files = {usf, kTdfData + "frequency.tdf"};
    f.commands.LoadTDEMdata();
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].message.find("frequency.tdf"), std::string::npos);
    EXPECT_EQ(f.line().temdata, before);
}

TEST(SoundingCommands, LoadTDEMWithoutSoundingsKeepsTheLine)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrane_sounding_commands";
    std::filesystem::create_directories(dir);
    {
        // Each stream is a temporary that is closed at the end of its statement, so the text is on
        // disk before a command reads it.
        std::ofstream(dir / "notem.tdf") << "no header here\n1\n";
        std::ofstream(dir / "readings.txt") << "tem3\n1\nA\n0 0\n";
    }
    // Two TDF files together and a missing file are reported as errors. The other rows must be
    // refused without an error message, and in each row the earlier soundings have to survive.
    struct Case {
        const char *what;
        std::vector<std::string> files;
        bool dataloaded;
        std::size_t errors;
    } cases[] = {
        {"cancelled", {}, true, 0},
        {"not a TEM file", {(dir / "notem.tdf").string()}, true, 0},
        {"neither tdf nor usf", {(dir / "readings.txt").string()}, true, 0},
        {"two TDF files", {kTdfData + "central_loop.tdf", kTdfData + "frequency.tdf"}, true, 1},
        {"missing file", {(dir / "gone.tdf").string()}, true, 1},
        {"synthetic survey", {kTdfData + "frequency.tdf"}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // A good load comes first so that there are two stations to lose; on an empty line,
        // keeping the data and clearing it would look the same.
        f.files = {kTdfData + "central_loop.tdf"};
        f.commands.LoadTDEMdata();
        const ProfileData before = f.line().temdata;
        // Switched off only now, because the first load needs a measured survey.
        f.state.dataloaded = c.dataloaded;
        f.files = c.files;
        f.commands.LoadTDEMdata();
        EXPECT_EQ(f.errors.size(), c.errors);
        EXPECT_EQ(f.line().temdata, before);
        EXPECT_TRUE(f.line().hastem);
        EXPECT_TRUE(f.state.tdemloaded);
    }
    std::filesystem::remove_all(dir);

    // With no soundings before, nothing is loaded and no plot opens.
    Fixture empty;
    empty.files = {kTdfData + "central_loop.tdf.txt"};
    empty.commands.LoadTDEMdata();
    EXPECT_FALSE(empty.state.tdemloaded);
    EXPECT_EQ(empty.engines.shown, 0);
}

TEST(SoundingCommands, WeightsTakeNumbersOnly)
{
    // Cancel, given as nullopt, is silent, while an empty text counts as a wrong number and gives
    // an error; both keep the weight at 1. A decimal comma is accepted, so "2,5" becomes 2.5.
    struct Case {
        SoundingDataset dataset;
        std::optional<std::string> typed;
        double expected;
        std::size_t errors;
    } cases[] = {
        {SoundingDataset::Srt, std::nullopt, 1.0, 0},
        {SoundingDataset::Tdem, std::string("heavy"), 1.0, 1},
        {SoundingDataset::Ves, std::string("2,5"), 2.5, 0},
        {SoundingDataset::Mt, std::string("0.25"), 0.25, 0},
        {SoundingDataset::Mt, std::string(""), 1.0, 1},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.typed = c.typed;
        f.commands.SetWeight(c.dataset);
        EXPECT_EQ(f.commands.weight(c.dataset), c.expected);
        EXPECT_EQ(f.errors.size(), c.errors);
        EXPECT_EQ(f.caption, SoundingDatasetCommands::weightCaption(c.dataset));
        EXPECT_EQ(f.defaultText, "1");
    }
    Fixture f;
    f.state.inversion.wtdem = 0.125;
    f.typed = std::nullopt;
    f.commands.SetWeight(SoundingDataset::Tdem);
    // The default text is rounded; Cancel still keeps the weight itself, not the text.
    EXPECT_EQ(f.defaultText, "0.1");
    // 0.125 has an exact binary form, so an exact comparison is right here; a weight read back
    // from the text would be 0.1.
    EXPECT_EQ(f.state.inversion.wtdem, 0.125);
}

TEST(SoundingCommands, LoadSRTData)
{
    const std::string srt = std::string(KESTRANE_TEST_DATA) + "/srt/";
    // The loaded column stands for two results, the srtloaded flag and the opening of the SRT
    // plot. "Cancelled with data" expects both although no file is read, because the line already
    // holds one gather.
    struct Case {
        const char *what;
        std::vector<std::string> files;
        bool before;
        bool loaded;
        std::size_t gathers;
        std::size_t errors;
        std::size_t informed; // line7.st has a line it cannot read
    } cases[] = {
        {"SRT text", {srt + "line7.st"}, false, true, 2, 0, 1},
        {"converted vs gathers", {srt + "two_shots.vs"}, false, true, 2, 0, 0},
        {"cancelled without data", {}, false, false, 0, 0, 0},
        {"cancelled with data", {}, true, true, 1, 0, 0},
        {"missing file", {srt + "none.st"}, false, false, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        if (c.before) {
            f.line().srtdata.resize(1);
            f.line().hassrt = true;
        }
        f.files = c.files;
        f.commands.LoadSRTdata();
        EXPECT_EQ(f.filter, kSrtFilesFilter);
        EXPECT_EQ(f.state.srtloaded, c.loaded);
        EXPECT_EQ(f.line().srtdata.size(), c.gathers);
        EXPECT_EQ(f.errors.size(), c.errors);
        // Has to stop the test on a mismatch, since informed[0] is read next.
        ASSERT_EQ(f.informed.size(), c.informed);
        if (c.informed > 0) {
            EXPECT_NE(f.informed[0].message.find("line7.st that could not be read: 1 (file line 8)"),
                      std::string::npos)
                << f.informed[0].message;
        }
        EXPECT_EQ(f.engines.plots, c.loaded ? std::vector<SoundingPlot>{SoundingPlot::Srt} : std::vector<SoundingPlot>{});
    }
    // A synthetic survey loads nothing.
    Fixture f;
    f.state.dataloaded = false;
    f.files = {srt + "line7.st"};
    f.commands.LoadSRTdata();
    EXPECT_TRUE(f.line().srtdata.empty());
    // The filter is written by the chooseFiles hook alone, so its being empty shows that the file
    // chooser was not even opened.
    EXPECT_TRUE(f.filter.empty());
}

TEST(SoundingCommands, LoadVESAndMTData)
{
    const std::string dir = std::string(KESTRANE_TEST_DATA) + "/soundings_text/";
    Fixture f;
    f.state.mesh.xnodes = {-1e6, 1e6};
    f.files = {dir + "two_stations.ves"};
    f.commands.LoadVESdata();
    EXPECT_TRUE(f.errors.empty());
    EXPECT_FALSE(f.line().vesstations.empty());
    // The engine gets the address of the line's own vector, not a copy, so later changes to the
    // stations are seen by it and the vector must not move while the engine uses it.
    EXPECT_EQ(f.engines.ves.stations(), &f.line().vesstations);
    f.files = {dir + "two_stations.mt"};
    f.commands.LoadMTdata();
    EXPECT_TRUE(f.errors.empty());
    EXPECT_FALSE(f.line().mtdata.empty());
    // Its second station has 3 periods, 2 resistivities and 4 phases: told once, not refused.
    ASSERT_EQ(f.informed.size(), 1u);
    EXPECT_NE(f.informed[0].message.find("two_stations.mt whose resistivities or phases do not "
                                         "match their periods in number: 1 (station at file "
                                         "line 6)"),
              std::string::npos)
        << f.informed[0].message;
    // Holds the filter of the latest chooser call, so this checks the MT command.
    EXPECT_EQ(f.filter, kSoundingFilesFilter);
    EXPECT_EQ(f.engines.plots, (std::vector<SoundingPlot>{SoundingPlot::Ves, SoundingPlot::Mt}));

    // A missing file says so and changes nothing.
    const starr before = f.line().vesstations;
    f.files = {dir + "none.ves"};
    f.commands.LoadVESdata();
    f.files = {dir + "none.mt"};
    f.commands.LoadMTdata();
    // One error for each missing file; the list was empty up to here.
    EXPECT_EQ(f.errors.size(), 2u);
    EXPECT_EQ(f.line().vesstations, before);
    // Still the two plots of the successful loads: a failed load opens none.
    EXPECT_EQ(f.engines.plots.size(), 2u);
}

} // namespace KESTRANE_UNITY_ID
