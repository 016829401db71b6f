// Opening files a careless or hostile user may give: a refusal names its reason and leaves the
// open survey as it was, Escape leaves the survey that was open as it was, and a line without elevations computes
// a finite field.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/res_forward_invers.h"
#include "fakes.h"
#include "interp/open_data.h"

using namespace kestrane;
using namespace kestrane::fixture;
namespace fs = std::filesystem;

namespace KESTRANE_UNITY_ID {

const fs::path kData = fs::path(KESTRANE_TEST_DATA) / "gm";
const fs::path kExample = fs::path(KESTRANE_TEST_DATA) / ".." / ".." / "examples" / "two_lines.gm";

std::string gm(const char *name) { return (kData / name).string(); }

TEST(OpenBadData, RefusedFilesNameTheReasonAndLeaveTheOpenSurveyAsItWas)
{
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
        ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
        state.survdata.activeline = 1;
        const survey before = state.survdata;
        RejectedLine where;
        OpenDataInputs inputs;
        inputs.rejectedLine = &where;
        const auto opened = OpenDataFile(gm(c.file), state, datafilename, inputs);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().message, kDataFileError);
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
        if (text == m_stage)
            m_escape = true;
    }
    void pump() override { ++pumps; }
    bool stopRequested(StopSource source) const override
    {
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
    state.readerstate.pointtable = {arofdoubleM(kPointTableColumns, 7.0)};
    state.readerstate.autolines = true;
    const survey before = state.survdata;
    const PointTable tableBefore = state.readerstate.pointtable;

    EscapeAtStage progress(GetParam());
    OpenDataInputs inputs;
    inputs.progress = &progress;
    const auto opened = OpenDataFile(m_file.string(), state, datafilename, inputs);
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_FALSE(*opened);
    EXPECT_TRUE(state.survdata == before);
    EXPECT_EQ(state.readerstate.pointtable, tableBefore);
    EXPECT_TRUE(state.readerstate.autolines);
    EXPECT_TRUE(state.dataloaded);
    EXPECT_EQ(datafilename, kExample.string());

    // Without Escape the same file opens, and the events were served while it was read.
    EscapeAtStage never("no such stage");
    inputs.progress = &never;
    ASSERT_TRUE(OpenDataFile(m_file.string(), state, datafilename, inputs));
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
    ResForwardInvers engine {1};
    w.parts.engine = &engine;
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(1, false));
    w.state.nolineforward = false;
    EXPECT_TRUE(w.state.survdata.relief.empty());
    ASSERT_FALSE(w.mesh.grids.empty());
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

}  // namespace KESTRANE_UNITY_ID
