/*
 * Tests the borehole commands against a fake window, with files written to the test's temporary
 * directory. The loading tests check three things together: which position each borehole ends up
 * with, how often the projection dialog was shown, and how often the sections were redrawn.
 * Refused input is tested against state filled beforehand, so an unwanted change would show. The
 * remaining tests cover the column width and the relief depth.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes.h"
#include "interp/borehole_command.h"
#include "projection_fake.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

// Counts the calls and keeps the size of the latest list, so a test can tell one call with two
// boreholes from two calls.
class RecordingBoreholeViews : public BoreholeViews
{
public:
    int created = 0;
    std::size_t count = 0;
    void CreateBoreholeSeries(const arcar &b) override
    {
        ++created;
        count = b.size();
    }
};

std::filesystem::path writeHoles(const std::string &name, arcar holes)
{
    // The directory is shared, so each test needs its own file name to avoid overwriting another's
    // file.
    const auto file = std::filesystem::path(::testing::TempDir()) / name;
    EXPECT_TRUE(WriteCrtFile(file, holes, {}, false));
    return file;
}

// The stored position and the plan point are set separately, which lets a test see which of them
// was used.
carotagedata hole(double position, double x, double y)
{
    carotagedata b;
    b.kind = 0;
    b.caption = "H";
    b.position = position;
    b.width = 1;
    b.planx = x;
    b.plany = y;
    b.samples = {{0, 1}, {10, 2}};
    return b;
}

TEST(BoreholeCommand, LoadPutsTheBoreholesOnTheSections)
{
    Window w;
    RecordingBoreholeViews views;
    w.parts.boreholes = &views;
    FakeProjectionDialog projection;
    // Plan X of 100 and 300 become 10 and 30, clearly apart from the stored 5 and 6.
    projection.position = [](complexM p) { return p.re / 10; };
    const auto file = writeHoles("load.crt", {hole(5, 100, 7), hole(6, 300, 8)});
    const auto loaded = LoadBoreholeData(w.state, w.parts, file, &projection, LengthUnit::Metres);
    ASSERT_TRUE(loaded) << loaded.error().message;
    ASSERT_EQ(w.state.shownboreholes.size(), 2u);
    EXPECT_EQ(projection.shown, 1);
    EXPECT_EQ(w.state.shownboreholes[0].position, 10.0); // the projected position
    EXPECT_EQ(w.state.shownboreholes[1].position, 30.0);
    EXPECT_EQ(views.created, 1);
    EXPECT_EQ(views.count, 2u);
    // Two boreholes, but a single redraw for the whole load.
    EXPECT_EQ(w.view.boreholeDraws, 1);

    // Cancelled projection: the stored positions.
    projection.accept = false;
    ASSERT_TRUE(LoadBoreholeData(w.state, w.parts, file, &projection, LengthUnit::Metres));
    // The dialog was shown and refused, so the position comes from the file and not from 300 / 10.
    EXPECT_EQ(w.state.shownboreholes[1].position, 6.0);
    // Points that cannot be projected are not shown.
    const auto unplaced = writeHoles("unplaced.crt", {hole(5, kMissing, kMissing)});
    ASSERT_TRUE(LoadBoreholeData(w.state, w.parts, unplaced, &projection, LengthUnit::Metres));
    // Still 2 after three loads: with no plan coordinates to project, the dialog was not opened a
    // third time.
    EXPECT_EQ(projection.shown, 2);
}

TEST(BoreholeCommand, ADamagedFileChangesNothing)
{
    Window w;
    // A borehole already on show, at a position different from the one in the file, reveals any
    // partial load.
    w.state.shownboreholes = {hole(1, 0, 0)};
    const auto file = writeHoles("cut.crt", {hole(5, 100, 7)});
    // Cutting 20 bytes off the end leaves a file that starts properly and breaks off inside its
    // content.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 20);
    const auto loaded = LoadBoreholeData(w.state, w.parts, file, nullptr, LengthUnit::Metres);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message, "Damaged borehole file.");
    ASSERT_EQ(w.state.shownboreholes.size(), 1u);
    EXPECT_EQ(w.state.shownboreholes[0].position, 1.0);
    // A refused load must not redraw either.
    EXPECT_EQ(w.view.boreholeDraws, 0);
}

TEST(BoreholeCommand, ColumnWidthWithinItsRange)
{
    Window w;
    w.state.shownboreholes = {hole(1, 0, 0), hole(2, 0, 0)};
    struct Case {
        const char *answer;
        bool taken;
        double width;
    };
    // The cases run in order on one state, so the refused answers expect the width 5 left by the
    // last accepted one. 0.05 and 5 are accepted, 0.01 and 6 lie outside, and a decimal comma is
    // read like a point.
    const Case cases[] = {{"2,5", true, 2.5}, {"0.05", true, 0.05}, {"5", true, 5},
                          {"0.01", false, 5}, {"6", false, 5},      {"wide", false, 5}};
    for (const Case &c : cases) {
        EXPECT_EQ(SetColumnsWidth(w.state, w.parts, c.answer), c.taken) << c.answer;
        // Reading the second borehole shows that the width goes to more than the first.
        EXPECT_EQ(w.state.shownboreholes[1].width, c.width) << c.answer;
    }
    // Three accepted answers, three redraws; the refused ones cause none.
    EXPECT_EQ(w.view.boreholeDraws, 3);
}

TEST(BoreholeCommand, ReliefDepthOfTheSection)
{
    MeshModel mesh;
    // A mesh without nodes has relief depth 0.
    EXPECT_EQ(SectionReliefDepth(mesh, 5), 0.0);
    mesh.xnodes = {0, 10, 20};
    mesh.relief = {0, 4, 2};
    // Linear between nodes: 5 is halfway from relief 0 to 4, giving 2, and 15 is halfway from 4 to
    // 2, giving 3. Beyond the last node its relief of 2 is kept.
    EXPECT_EQ(SectionReliefDepth(mesh, 5), 2.0);
    EXPECT_EQ(SectionReliefDepth(mesh, 15), 3.0);
    EXPECT_EQ(SectionReliefDepth(mesh, 99), 2.0);
}

// The projection dialog as the MOD1D reader sees it: every row's X divided by 10, or cancelled.
class TableProjection : public DataProjection
{
public:
    bool accept = true;
    ProjectionTable shownTable;
    int shown = 0;
    std::optional<arofdoubleM> projectAndConfirm(const ProjectionTable &table) override
    {
        // Recorded before the accept test, so a cancelled dialog counts as shown too.
        ++shown;
        shownTable = table;
        if (!accept)
            return std::nullopt;
        // One position per row, in the order of the table.
        arofdoubleM out;
        for (const ar3a &row : table)
            out.push_back(row[kProjX] / 10);
        return out;
    }
    complexM linePosToXY(double) const override { return {kMissing, kMissing}; }
};

std::filesystem::path writeText(const std::string &name, const std::string &text)
{
    const auto file = std::filesystem::path(::testing::TempDir()) / name;
    // Binary mode keeps the line ends as written. The temporary stream closes at the end of the
    // statement, so the file is complete when its path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

TEST(BoreholeCommand, Mod1dSoundingsBecomeBoreholesOfTheChosenKind)
{
    Window w;
    RecordingBoreholeViews views;
    w.parts.boreholes = &views;
    TableProjection projection;
    // The second sounding has just two XYZ numbers, and both carry two parameters, so the missing
    // height and the choice of kind are tested in one file.
    const auto file = writeText(
        "two.mod1d", "units: km\nsounding_number: 2\n"
                     "sounding_1_title: 1\nsounding_1_line_pos: 0.1\nsounding_1_XYZ: 1 2 0.003\n"
                     "par_grav: 2 3\npar_vp: 1500 3000\npar_thick: 0.01\n"
                     "sounding_2_title: 2\nsounding_2_line_pos: 0.2\nsounding_2_XYZ: 3 4\n"
                     "par_grav: 2.5 3.5\npar_vp: 1600 3100\npar_thick: 0.02\n");
    std::vector<std::string> offered;
    const auto chooseSecond = [&offered](const std::vector<std::string> &captions) {
        offered = captions;
        // Index 1 picks the second caption offered, here "grav", although the file lists par_grav
        // first.
        return 1;
    };
    ASSERT_TRUE(Load1dModelAsBoreholes(w.state, w.parts, file, &projection, chooseSecond));
    EXPECT_EQ(offered, (std::vector<std::string>{"Vp", "grav"}));
    const arcar &holes = w.state.shownboreholes;
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(holes[0].kind, 3);
    // The first par_grav number of the second sounding, which shows that its own parameters were
    // used and not those of the first.
    EXPECT_EQ(holes[1].samples[0].im, 2.5);
    // The plan points in metres went to the dialog, and its positions were taken.
    ASSERT_EQ(projection.shown, 1);
    // Kilometres became metres before the dialog saw them: X 3 is 3000 and height 0.003 is 3. The
    // height that is not in the file arrives as missing.
    EXPECT_EQ(projection.shownTable[1][kProjX], 3000.0);
    EXPECT_EQ(projection.shownTable[0][kProjFree2], 3.0);
    EXPECT_TRUE(isMissing(projection.shownTable[1][kProjFree2]));
    // 3000 / 10 from the dialog, not the file's 0.2 km.
    EXPECT_EQ(holes[1].position, 300.0);
    EXPECT_EQ(holes[0].planx, 1000.0);
    EXPECT_EQ(views.created, 1);
    EXPECT_EQ(w.view.boreholeDraws, 1);

    // Cancelled: the file's positions, in metres.
    projection.accept = false;
    ASSERT_TRUE(Load1dModelAsBoreholes(w.state, w.parts, file, &projection, chooseSecond));
    // 0.2 km from the file, in metres.
    EXPECT_EQ(w.state.shownboreholes[1].position, 200.0);

    // A file without parameters changes nothing; a damaged one is refused.
    const arcar before = w.state.shownboreholes;
    ASSERT_TRUE(Load1dModelAsBoreholes(w.state, w.parts,
                                       writeText("none.mod1d", "sounding_number: 1\n"), nullptr,
                                       chooseSecond));
    EXPECT_EQ(w.state.shownboreholes, before);
    EXPECT_FALSE(Load1dModelAsBoreholes(
        w.state, w.parts, writeText("bad.mod1d", "sounding_number: 1\ns_title\nline_pos: x\n"),
        nullptr, chooseSecond));
    EXPECT_EQ(w.state.shownboreholes, before);
}

}  // namespace KESTRANE_UNITY_ID
