#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "interp/open_data.h"
#include "survey/mesh_model.h"

using namespace kestrane;
namespace fs = std::filesystem;

namespace {

const fs::path kExample = fs::path(KESTRANE_TEST_DATA) / ".." / ".." / "examples" / "two_lines.gm";
const fs::path kGeosoft = fs::path(KESTRANE_TEST_DATA) / "gm" / "geosoft_lines.xyz";

class OpenDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path()
            / (std::string("kestrane_open_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string write(const std::string &name, const std::string &text) const
    {
        const fs::path p = m_dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    fs::path m_dir;
    MainWindowState state;
    std::string datafilename;
};

class RecordingView : public SurveyLinesView
{
public:
    arofstrM lineItems;
    int selected = -2;
    void setLineSelector(const arofstrM &items, int index, bool) override
    {
        lineItems = items;
        selected = index;
    }
};

TEST_F(OpenDataTest, ExampleGivesTwoLinesWithBothMethods)
{
    MeshModel &mesh = state.mesh;
    mesh.SetMesh({0, 10, 20}, {0, 5, 10}, {}, 0.0);
    RecordingView view;
    const auto opened = OpenDataFile(kExample.string(), state, datafilename, {&view, nullptr});
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_TRUE(*opened);
    EXPECT_TRUE(state.dataloaded);
    EXPECT_EQ(datafilename, kExample.string());
    ASSERT_EQ(state.survdata.lines.size(), 2u);
    EXPECT_EQ(view.lineItems.size(), 2u);
    EXPECT_EQ(state.survdata.activeline, 0); // the layout selects the first line
    for (int i = 0; i < 2; ++i) {
        SelectLine(i, state.survdata);
        const tlinesd &line = state.survdata.lines[std::size_t(i)];
        EXPECT_TRUE(line.hasgrav);
        EXPECT_TRUE(line.hasmag);
        EXPECT_FALSE(line.pointindex.empty());
    }
    EXPECT_EQ(view.selected, 0);
    // The mesh of the file before is gone: the first line will get its own.
    EXPECT_TRUE(mesh.xnodes.empty());
    EXPECT_TRUE(mesh.grids.empty());
    EXPECT_TRUE(state.forward.matrixdirty);
    EXPECT_FALSE(state.readerstate.gravcomponents.empty());
    EXPECT_FALSE(state.readerstate.magcomponents.empty());
}

TEST_F(OpenDataTest, GeosoftFileOpensWithoutBecomingTheDataFile)
{
    datafilename = "/earlier/file.gm";
    const auto opened = OpenDataFile(kGeosoft.string(), state, datafilename);
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_TRUE(*opened);
    EXPECT_FALSE(state.survdata.lines.empty());
    EXPECT_EQ(datafilename, "/earlier/file.gm");
}

TEST_F(OpenDataTest, MissingFileChangesNothing)
{
    ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    const std::size_t lines = state.survdata.lines.size();
    const auto opened = OpenDataFile((m_dir / "none.gm").string(), state, datafilename);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(*opened);
    EXPECT_EQ(state.survdata.lines.size(), lines);
    EXPECT_EQ(datafilename, kExample.string());
}

TEST_F(OpenDataTest, RejectedFileLeavesNoLines)
{
    ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    // No gravity or magnetic column.
    const std::string bad = write("bad.gm", "line prpos z\n1 0 1\n1 10 2\n1 20 3\n");
    const auto opened = OpenDataFile(bad, state, datafilename);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message,
              std::string(kDataFileError) + "\nThe header line names no gravity or magnetic column.");
    EXPECT_TRUE(state.survdata.lines.empty());
    EXPECT_TRUE(state.survdata.linepoints.empty());
    EXPECT_FALSE(state.dataloaded);
    EXPECT_EQ(datafilename, kExample.string());
}

TEST_F(OpenDataTest, ProjectsAndOtherKindsAreRefusedUntouched)
{
    ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    for (const char *name : {"p.GMP", "p.zgmp", "p.txt"}) {
        const auto opened = OpenDataFile(write(name, "x"), state, datafilename);
        ASSERT_FALSE(opened) << name;
        EXPECT_EQ(state.survdata.lines.size(), 2u) << name;
    }
}

} // namespace
