// Opening files a careless or hostile user may give: a refusal names its reason and leaves the
// open survey as it was (also a pipe, a device or a folder named like a data file or a project, a
// binary file and a file too large for the memory), Escape leaves the survey that was open as it
// was, and a line without elevations computes a finite field.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/res_forward_invers.h"
#include "fakes.h"
#include "interp/open_data.h"
#include "numerics/data_file.h"

using namespace kestrane;
using namespace kestrane::fixture;
namespace fs = std::filesystem;

namespace KESTRANE_UNITY_ID {

const fs::path kData = fs::path(KESTRANE_TEST_DATA) / "gm";
const fs::path kExample = fs::path(KESTRANE_TEST_DATA) / ".." / ".." / "examples" / "two_lines.gm";

std::string gm(const char *name) { return (kData / name).string(); }

TEST(OpenBadData, RefusedFilesNameTheReasonAndLeaveTheOpenSurveyAsItWas)
{
    // The reason is only the beginning of the expected text, so the wording after it may change
    // without breaking the test.
    const struct {
        const char *file;
        std::string reason;
        std::size_t line; // the file line the refusal names, 0 for none
    } cases[] = {
        {"line_names_letters.gm", kNoUsableLines, 0},
        {"out_of_range_x.gm", "Line 3 of the file: the x 1e+308 m", 3},
        {"out_of_range_topo.gm", "Line 7 of the file: the topography elevation 1e+20 m", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        MainWindowState state;
        std::string datafilename;
        // The example is opened first, so there is a survey and a file name that a refusal could
        // damage.
        ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
        state.survdata.activeline = 1;
        const survey before = state.survdata;
        RejectedLine where;
        OpenDataInputs inputs;
        // The returned error carries one general message; the particular reason and the file line
        // come back through this pointer, so its target has to outlive the call.
        inputs.rejectedLine = &where;
        const auto opened = OpenDataFile(gm(c.file), state, datafilename, inputs);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().message, kDataFileError);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(where.reason.message.rfind(c.reason, 0), 0u) << where.reason.message;
        EXPECT_EQ(where.number, c.line);
        EXPECT_TRUE(state.survdata == before);
        EXPECT_TRUE(state.dataloaded);
        EXPECT_EQ(datafilename, kExample.string());
    }
}

// Asks for Escape once a stage of that name begins.
class EscapeAtStage : public Progress
{
public:
    explicit EscapeAtStage(std::string stageName) : m_stage(std::move(stageName)) {}
    void stage(std::string_view text) override
    {
        // Once set, the request is not withdrawn, so it still stands if the reader asks some time
        // after the stage began.
        if (text == m_stage)
            m_escape = true;
    }
    void pump() override { ++pumps; }
    bool stopRequested(StopSource source) const override
    {
        // Answers for Escape alone; a question about another source of stopping gets false.
        return m_escape && source == StopSource::Escape;
    }
    int pumps = 0;

private:
    std::string m_stage;
    bool m_escape = false;
};

class OpenStop : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time from writing to one
        // another's file.
        m_file = fs::temp_directory_path() / ("kestrane_stop_" + std::to_string(::getpid()) + ".gm");
        std::ofstream out(m_file, std::ios::binary);
        out << "line xpos ypos z grav\n";
        for (int i = 0; i < 20000; ++i)
            out << 1 + i / 500 << ' ' << i % 500 << ' ' << i / 500 * 100 << " 5 1.5\n";
    }
    void TearDown() override { fs::remove(m_file); }
    fs::path m_file;
};

TEST_P(OpenStop, EscapeLeavesTheOpenSurveyAsItWas)
{
    MainWindowState state;
    std::string datafilename;
    ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    state.survdata.activeline = 1;
    // Recognisable reader state: opening works on this as well as on the survey, so a stop has to
    // leave both as they were.
    state.readerstate.pointtable = {arofdoubleM(kPointTableColumns, 7.0)};
    state.readerstate.autolines = true;
    const survey before = state.survdata;
    const PointTable tableBefore = state.readerstate.pointtable;

    EscapeAtStage progress(GetParam());
    OpenDataInputs inputs;
    inputs.progress = &progress;
    const auto opened = OpenDataFile(m_file.string(), state, datafilename, inputs);
    // Stopping is not an error. The call succeeds and holds false, which sets it apart from a
    // refused file.
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_FALSE(*opened);
    EXPECT_TRUE(state.survdata == before);
    EXPECT_EQ(state.readerstate.pointtable, tableBefore);
    EXPECT_TRUE(state.readerstate.autolines);
    EXPECT_TRUE(state.dataloaded);
    EXPECT_EQ(datafilename, kExample.string());

    // Without Escape the same file opens, and the events were served while it was read.
    EscapeAtStage never("no such stage");
    // The name matches no stage, so this object counts the pumps and does not ask to stop.
    inputs.progress = &never;
    ASSERT_TRUE(OpenDataFile(m_file.string(), state, datafilename, inputs));
    // 20000 rows at 500 to a line.
    EXPECT_EQ(state.survdata.lines.size(), 40u);
    EXPECT_GT(never.pumps, 1);
}

INSTANTIATE_TEST_SUITE_P(Stages, OpenStop,
                         ::testing::Values("Reading the data file", "Building survey lines"));

TEST(OpenBadData, ALineWithoutElevationsComputesAFiniteFieldOnAFlatTop)
{
    MainWindowState opened;
    std::string datafilename;
    ASSERT_TRUE(OpenDataFile(gm("line_without_elevation.gm"), opened, datafilename));
    ASSERT_EQ(opened.survdata.lines.size(), 2u);

    Window w(opened.survdata);
    // The engine from the engine folder takes the place of the window's own, so the field checked
    // below is really computed.
    ResForwardInvers engine {1};
    w.parts.engine = &engine;
    // Activation must not calculate yet, since the densities are set after it. The flag is cleared
    // again before the forward problem is run.
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(1, false));
    w.state.nolineforward = false;
    EXPECT_TRUE(w.state.survdata.relief.empty());
    ASSERT_FALSE(w.mesh.grids.empty());
    // One positive density in every cell, so each station must get a gravity above zero and a
    // result of plain zeros would not pass.
    for (auto &column : w.mesh.grids[0])
        for (double &v : column)
            v = 0.5;
    ASSERT_TRUE(w.forward.ForwardProblem());
    ASSERT_EQ(w.state.survdata.linepoints.size(), 3u);
    for (const obs &p : w.state.survdata.linepoints) {
        EXPECT_TRUE(std::isfinite(p.gravcalc));
        EXPECT_TRUE(std::isfinite(p.surfaceelevation));
        EXPECT_GT(p.gravcalc, 0.0);
    }
}

// A scratch folder of the test's own.
struct Scratch {
    fs::path dir;
    Scratch()
    {
        // The process id and the test name together give each test a folder of its own.
        dir = fs::temp_directory_path()
            / ("kestrane_open_refused_" + std::to_string(::getpid()) + "_"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, since creating a
        // pipe or link under an existing name would fail.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Runs also when a fatal assertion leaves the test early.
    ~Scratch() { fs::remove_all(dir); }
};

// Open and Add to project: what each gives for a file, from a state with the example open.
struct Outcome {
    bool refused = false;
    std::string message;
    RejectedLine where;
    // True when both the survey and the remembered file name are still those of the example.
    bool untouched = false;
};

// Each call builds its own state, so the cases do not influence one another.
Outcome openOrAdd(bool add, const fs::path &file, std::uint64_t budget = 0)
{
    MainWindowState state;
    std::string datafilename;
    EXPECT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    // Set after the example is open, so the budget applies to the file under test and not to the
    // preparation.
    state.memoryBudget = budget;
    const survey before = state.survdata;
    Outcome o;
    OpenDataInputs inputs;
    inputs.rejectedLine = &o.where;
    const Expected<bool> r = add ? AddDataFile(file.string(), state, datafilename, inputs)
                                 : OpenDataFile(file.string(), state, datafilename, inputs);
    o.refused = !r;
    // The error may be read only when there is no value.
    if (!r)
        o.message = r.error().message;
    o.untouched = state.survdata == before && datafilename == kExample.string();
    return o;
}

TEST(OpenBadData, PipesDevicesAndFoldersNamedLikeDataAreToldOf)
{
    Scratch s;
    // The ending expected wherever a case gives no text of its own.
    const std::string pipe = "it is a pipe, a device or a socket, not a file.";
    const struct {
        const char *name;
        int kind; // 0 a pipe, 1 a link to /dev/zero, 2 a folder
        bool add;
        const char *says;
    } cases[] = {
        {"pipe.gm", 0, false, nullptr},  {"pipe.gmp", 0, false, nullptr},
        {"pipe.zgmp", 0, false, nullptr}, {"pipe.xyz", 0, false, nullptr},
        {"zero.gm", 1, false, nullptr},  {"zero.zgmp", 1, false, nullptr},
        {"folder.gm", 2, false, "it is a folder."},
        {"folder.gmp", 2, false, "it is a folder."},
        {"add_pipe.gm", 0, true, nullptr}, {"add_zero.gm", 1, true, nullptr},
        {"add_folder.gm", 2, true, "it is a folder."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path f = s.dir / c.name;
        // No process writes to the pipe, and an ordinary open for reading waits until one does, so
        // a reader that skipped the check of the file type would hang here. The link to /dev/zero
        // would give bytes without end, and the check has to follow the link to notice the device.
        if (c.kind == 0)
            ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
        else if (c.kind == 1)
            fs::create_symlink("/dev/zero", f);
        else
            fs::create_directory(f);
        const Outcome o = openOrAdd(c.add, f);
        EXPECT_TRUE(o.refused);
        EXPECT_EQ(o.message, "Cannot read file \"" + f.string() + "\": " + (c.says ? c.says : pipe));
        EXPECT_TRUE(o.untouched);
    }
}

TEST(OpenBadData, BinaryAndTooLargeDataFilesAreRefusedBeforeTheyAreRead)
{
    Scratch s;
    const auto write = [&](const char *name, const std::string &bytes) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when its path is returned.
        std::ofstream(s.dir / name, std::ios::binary) << bytes;
        return s.dir / name;
    };
    // A header and rows, then a NUL within the first block: no text file holds one.
    const fs::path binary = write("binary.gm", std::string("line x grav\n1 0 1\n1 10 2\n") + '\0' + "1 20 3\n");
    // Built from a count and a character, because a string literal would end at its first NUL.
    const fs::path nuls = write("nuls.gm", std::string(4096, '\0'));
    // Five gigabytes of holes, read by nobody: the size alone refuses them.
    const fs::path huge = write("huge.gm", "");
    // 5 << 30 is 5,368,709,120 bytes, shown as 5.4 GB in decimal units. The 48.3 GB in the message
    // is nine times that, well over the budget of 2.5 GB.
    fs::resize_file(huge, std::uintmax_t(5) << 30);
    const std::uint64_t budget = 2'500'000'000;
    const std::string tooLarge = "The file \"" + huge.string()
        + "\" holds 5.4 GB: opening it needs about 48.3 GB of memory, more than the 2.5 GB the "
          "program may use.";
    for (const bool add : {false, true}) {
        SCOPED_TRACE(add ? "Add to project" : "Open");
        // Both files are small enough for the budget, so it is their content that refuses them.
        for (const fs::path &f : {binary, nuls}) {
            const Outcome o = openOrAdd(add, f, budget);
            EXPECT_TRUE(o.refused) << f;
            EXPECT_EQ(o.message, kDataFileError);
            EXPECT_EQ(o.where.reason.message, kNotTextFile);
            // The refusal concerns the file as a whole, so no line is named.
            EXPECT_EQ(o.where.number, 0u);
            EXPECT_TRUE(o.untouched);
        }
        const Outcome o = openOrAdd(add, huge, budget);
        EXPECT_TRUE(o.refused);
        EXPECT_EQ(o.message, tooLarge);
        EXPECT_TRUE(o.untouched);
    }
    // The budget decides, to the byte: a file whose open fits it opens.
    const std::uint64_t size = fs::file_size(kExample);
    // A need equal to the budget is still accepted; one byte less, as in the next call, refuses
    // the same file.
    EXPECT_FALSE(openOrAdd(false, kExample, size * kOpenBytesPerFileByte).refused);
    const Outcome over = openOrAdd(false, kExample, size * kOpenBytesPerFileByte - 1);
    EXPECT_TRUE(over.refused);
    // Only the end of the message is compared, because the figures in it depend on the size of the
    // example file.
    EXPECT_NE(over.message.find("the program may use."), std::string::npos) << over.message;
    EXPECT_TRUE(over.untouched);
}

}  // namespace KESTRANE_UNITY_ID
