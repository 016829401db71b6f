/*
 * Runs OpenDataFile and AddDataFile on files on disk and checks what they leave in a
 * MainWindowState. Their result has three outcomes: an error when the file is refused, false when
 * nothing was opened or added, and true when the state took the data. To prove that a refusal or a
 * cancelled open changes nothing, tests first open the example survey, copy what must survive and
 * compare after the call. Tests that need an active line then build MainWindowParts,
 * ForwardService and LineStateStore over the same state, in that order, and call
 * ActiveLineChanged. From there the line's points are edited in the working copy, linepoints, and
 * come back to the survey when the line is stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "interp/line_state.h"
#include "interp/open_data.h"
#include "io/project_file.h"
#include "survey/gm_file.h"
#include "survey/mesh_model.h"

using namespace kestrane;
namespace fs = std::filesystem;

namespace KESTRANE_UNITY_ID {

// The string form of this path, with its ".." steps, is what the tests compare datafilename with.
// Normalising it in one place and not in the other would break those comparisons.
const fs::path kExample = fs::path(KESTRANE_TEST_DATA) / ".." / ".." / "examples" / "two_lines.gm";
const fs::path kGeosoft = fs::path(KESTRANE_TEST_DATA) / "gm" / "geosoft_lines.xyz";

// GoogleTest builds a new fixture object for each test, so the state and the data file name start
// fresh, and what one test opens cannot reach the next.
class OpenDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id together keep tests that run at the same time in
        // several processes out of each other's directories.
        m_dir = fs::temp_directory_path()
            / (std::string("kestrane_open_") + info->name() + "_" + std::to_string(::getpid()));
        // A run that ended before TearDown can leave a directory behind, and process ids come
        // round again, so the directory is emptied before use.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Puts the text into the test's directory and returns the full path. A second call with the
    // same name replaces the file, which the node limit test relies on when it writes "nodes.gmp"
    // once per case.
    std::string write(const std::string &name, const std::string &text) const
    {
        const fs::path p = m_dir / name;
        // Binary mode keeps the bytes as given, which the project files need. The stream is a
        // temporary, so it is flushed and closed at the end of this statement, before the path is
        // handed to a reader.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    fs::path m_dir;
    MainWindowState state;
    // Goes into the calls beside the state. Opening a .gm file sets it to that file's path;
    // opening a Geosoft file or a project leaves it alone.
    std::string datafilename;
};

// Stands in for the window's line selector and keeps the arguments of the latest call, so that a
// test can see which items and which index the open passed on.
class RecordingView : public SurveyLinesView
{
public:
    arofstrM lineItems;
    // Neither a line index nor the usual -1 for no choice, so a value of -2 after the open means
    // that setLineSelector was not called.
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
    // Gives the state a mesh before the open. Without it the later checks for empty nodes and
    // grids would pass even if the open left the mesh alone.
    mesh.SetMesh({0, 10, 20}, {0, 5, 10}, {}, 0.0);
    RecordingView view;
    const auto opened = OpenDataFile(kExample.string(), state, datafilename, {&view, nullptr});
    // The result can be dereferenced only when it holds a value, so this check has to stop the
    // test, while the next one may merely record a failure.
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
    // The mesh has been dropped, so a matrix worked out for it must not be used again.
    EXPECT_TRUE(state.forward.matrixdirty);
    EXPECT_FALSE(state.readerstate.gravcomponents.empty());
    EXPECT_FALSE(state.readerstate.magcomponents.empty());
}

TEST_F(OpenDataTest, GeosoftFileOpensWithoutBecomingTheDataFile)
{
    // A name set beforehand makes an overwrite visible; with an empty name the last check could
    // not tell "kept" from "cleared".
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
    // A missing file is not reported as an error: the result holds a value, and that value is
    // false. Callers that test only for an error would take this for a finished open.
    ASSERT_TRUE(opened);
    EXPECT_FALSE(*opened);
    EXPECT_EQ(state.survdata.lines.size(), lines);
    EXPECT_EQ(datafilename, kExample.string());
}

TEST_F(OpenDataTest, RejectedFilesLeaveTheStateAsItWasAndSayWhere)
{
    ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    state.survdata.activeline = 1;
    state.mesh.SetMesh({0, 10, 20}, {0, 5, 10}, {}, 0.25);
    // These are copies by value and not references, as a reference would follow the state and
    // compare equal whatever the open did to it.
    const survey surveyBefore = state.survdata;
    const PointTable tableBefore = state.readerstate.pointtable;
    const auto gridsBefore = state.mesh.grids;
    const arofdoubleM xnodesBefore = state.mesh.xnodes;
    const char *kNoColumn = "The header line names no gravity or magnetic column.";
    const char *kFewRows = "The file holds fewer than two data rows";
    // One refused file: its name, whose extension picks the reader, its content, and the number,
    // text and reason expected in RejectedLine.
    struct Case {
        const char *name;
        const char *text;
        std::size_t line; // the first line the reader could not use
        const char *lineText;
        const char *reason; // how the reader's own message begins
    };
    const Case cases[] = {
        {"garbage.gm", "\x01\x02 garbage \xff\n###\n", 1, "\x01\x02 garbage \xff", kNoColumn},
        {"empty.gm", "", 1, "", kNoColumn},
        {"novalue.gm", "line prpos z\n1 0 1\n1 10 2\n1 20 3\n", 1, "line prpos z", kNoColumn},
        {"header_then_garbage.gm", "line prpos grav\nfoo\n\nbar baz qux\n", 2, "foo", kFewRows},
        {"rows_of_garbage.gm", "line prpos grav\nfoo bar baz\nqux quux corge\n", 2, "foo bar baz",
         kFewRows},
        {"one_row.gm", "line prpos grav\n1 0 1.5\n", 3, "", kFewRows},
        {"rows_without_values.xyz", "X() Y() GRAV\n1 2 a\n3 4 b\n", 2, "1 2 a", kFewRows},
        {"far_station.gm", "line prpos grav\n1 0 1.5\n1 2e8 1.5\n", 3, "1 2e8 1.5",
         "Line 3 of the file: the position 2e+08 m lies outside"},
        {"letters.gm", "line prpos grav\nA 0 1.5\nB 10 1.5\n", 0, "", kNoUsableLines},
    };
    for (const Case &c : cases) {
        // Declared inside the loop so that each case starts with an empty record, and a number or
        // text left by the case before cannot satisfy the checks.
        RejectedLine where;
        OpenDataInputs inputs;
        inputs.rejectedLine = &where;
        const auto opened = OpenDataFile(write(c.name, c.text), state, datafilename, inputs);
        ASSERT_FALSE(opened) << c.name;
        // The error carries the same general message for all these files. What was wrong, and
        // where, comes back only through the rejectedLine pointer in the inputs.
        EXPECT_EQ(opened.error().message, kDataFileError) << c.name;
        EXPECT_EQ(where.number, c.line) << c.name;
        EXPECT_EQ(where.text, c.lineText) << c.name;
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        // This lets the reason go on after the expected words, as it does for the far station.
        EXPECT_EQ(where.reason.message.rfind(c.reason, 0), 0u) << c.name << ": " << where.reason.message;
        // Nothing of the state changed: lines, points, the active line, the mesh, the reader's
        // table and the flags.
        EXPECT_TRUE(state.survdata == surveyBefore) << c.name;
        EXPECT_EQ(state.survdata.lines.size(), 2u) << c.name;
        EXPECT_EQ(state.survdata.activeline, 1) << c.name;
        EXPECT_EQ(state.readerstate.pointtable, tableBefore) << c.name;
        EXPECT_EQ(state.mesh.grids, gridsBefore) << c.name;
        EXPECT_EQ(state.mesh.xnodes, xnodesBefore) << c.name;
        EXPECT_TRUE(state.dataloaded) << c.name;
        EXPECT_EQ(datafilename, kExample.string()) << c.name;
    }
}

TEST_F(OpenDataTest, AnUnknownKindAndABrokenProjectAreRefusedUntouched)
{
    ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    const survey before = state.survdata;
    // The content "x" is neither a project nor a packed project, and .txt is not a kind that can
    // be opened. So the first two names reach the refusal through their content and the third
    // through its extension.
    for (const char *name : {"p.GMP", "p.zgmp", "p.txt"}) {
        const auto opened = OpenDataFile(write(name, "x"), state, datafilename);
        ASSERT_FALSE(opened) << name;
        EXPECT_TRUE(state.survdata == before) << name;
    }
}

// A project written from an open survey reads back into the state: the survey as written (no line
// active until the window selects one), the inversion settings, the vertical infinity, and the
// rest for the window. The extension is compared lower-cased; a truncated copy changes nothing.
TEST_F(OpenDataTest, AProjectOpensWholeOrNotAtAll)
{
    ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    ProjectFile written;
    written.survdata = state.survdata;
    written.survdata.activeline = 0;
    written.inversion = state.inversion;
    // Changed in the project alone: the state keeps its own count, so the 17 found after the open
    // must have come from the file, and the refused copy at the end can be checked against the old
    // count.
    written.inversion.IterNumb = 17;
    written.vertinfinity = 0.25;
    written.closing.prjinfo = {"first", "second"};
    // Kept in memory because the bytes are used twice: whole for the .gmp names and cut in half
    // for the refused copy.
    const std::string bytes = ProjectFileBytes(written);
    for (const char *name : {"a.gmp", "b.GMP", "c.zgmp"}) {
        SCOPED_TRACE(name);
        std::string file = write(name, bytes);
        if (std::string(name) == "c.zgmp") {
            // The plain bytes written above do not suit a .zgmp file, so the project is written
            // again in packed form. The path returned is the one to open, since the writer decides
            // the final name.
            const auto zipped = WriteProjectFile(file, written, false, true);
            ASSERT_TRUE(zipped);
            file = *zipped;
        }
        // A fresh state for each name, so that lines, points and settings found in it can only
        // have come from this file.
        MainWindowState opened;
        std::string dataName = "unchanged";
        ProjectFile settings;
        OpenDataInputs inputs;
        // Receives the parts of the project that have no place in the state, such as the closing
        // texts.
        inputs.project = &settings;
        const auto result = OpenDataFile(file, opened, dataName, inputs);
        ASSERT_TRUE(result && *result);
        EXPECT_EQ(dataName, "unchanged"); // only a data file is the file "Edit file" opens
        EXPECT_TRUE(opened.dataloaded);
        EXPECT_EQ(opened.survdata.lines.size(), 2u);
        EXPECT_EQ(opened.survdata.allpoints.size(), state.survdata.allpoints.size());
        for (std::size_t i = 0; i < opened.survdata.allpoints.size(); ++i)
            EXPECT_EQ(opened.survdata.allpoints[i].grav, state.survdata.allpoints[i].grav);
        EXPECT_EQ(opened.inversion.IterNumb, 17);
        EXPECT_EQ(opened.vertinfinity, 0.25);
        EXPECT_EQ(settings.closing.prjinfo, written.closing.prjinfo);
        EXPECT_TRUE(settings.survdata.allpoints.empty()); // the survey went into the state
    }

    const survey before = state.survdata;
    const int iterations = state.inversion.IterNumb;
    // Half of a valid project begins like a whole one. A reader that filled the state as it went
    // along would have changed the survey or the settings before it met the end.
    const std::string cut = write("cut.gmp", bytes.substr(0, bytes.size() / 2));
    const auto refused = OpenDataFile(cut, state, datafilename);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(state.survdata == before);
    EXPECT_EQ(state.inversion.IterNumb, iterations);
    EXPECT_EQ(datafilename, kExample.string());
}

// A project's stored mesh is checked against the limit of a built one while the file is read: a
// mesh over it refuses the open and leaves the open survey as it was; one within it opens, and
// the line made active gets the stored mesh itself.
TEST_F(OpenDataTest, AStoredMeshBeyondTheNodeLimitRefusesTheOpen)
{
    ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    ProjectFile written;
    written.survdata = state.survdata;
    written.survdata.activeline = 0;
    // Makes n evenly spaced nodes starting at 0; nodes(5000, 1.0) runs from 0 to 4999.
    const auto nodes = [](std::size_t n, double step) {
        arofdoubleM x(n);
        for (std::size_t k = 0; k < n; ++k)
            x[k] = step * static_cast<double>(k);
        return x;
    };
    struct Case {
        std::size_t x, z;
        bool opens;
    };
    // The limit is 5000 nodes in each direction. Both directions are tried at 5000 and at 5001
    // while the other has 2 nodes, a single cell, so a failure shows which direction is checked
    // wrongly. The last case is over the limit in both.
    const Case cases[] = {
        {5000, 2, true}, {2, 5000, true}, {5001, 2, false}, {2, 5001, false}, {20000, 20000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " x " + std::to_string(c.z));
        ProjectFile project = written;
        tlinesd &line = project.survdata.lines[1];
        line.xnodes = nodes(c.x, 1.0);
        line.znodes = nodes(c.z, 0.5);
        // The checks at the end expect the stored nodes themselves, so the line goes into the file
        // marked as having unchanged geometry.
        line.geometrychanged = false;
        const std::string file = write("nodes.gmp", ProjectFileBytes(project));

        MainWindowState opened;
        std::string dataName;
        ASSERT_TRUE(OpenDataFile(kExample.string(), opened, dataName));
        // Puts the state somewhere a plain open would not leave it, so the comparison after a
        // refusal also covers the active line.
        opened.survdata.activeline = 1;
        const survey before = opened.survdata;
        const auto result = OpenDataFile(file, opened, dataName);
        // A refused case ends inside this block, because the code after it dereferences the result
        // and needs the opened project.
        if (!c.opens) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().code, kProjectCorrupt);
            EXPECT_EQ(result.error().message.rfind("\"" + file + "\" is a corrupt project: a mesh "
                                                   "stored for the line 2 cannot be used: ", 0),
                      0u)
                << result.error().message;
            EXPECT_TRUE(opened.survdata == before);
            EXPECT_EQ(dataName, kExample.string());
            continue;
        }
        ASSERT_TRUE(result && *result) << (result ? "" : result.error().message);
        MainWindowParts parts;
        ForwardService forward(opened, parts);
        // The store is built from the state, the parts and the forward service, so it is declared
        // last and destroyed first.
        LineStateStore lines(opened, parts, forward);
        // The second argument is false for the first line shown after an open and true when
        // another line was active before.
        ASSERT_TRUE(lines.ActiveLineChanged(0, false));
        const Expected<void> second = lines.ActiveLineChanged(1, true);
        ASSERT_TRUE(second) << second.error().message;
        EXPECT_EQ(opened.mesh.xnodes.size(), c.x);
        EXPECT_EQ(opened.mesh.znodes.size(), c.z);
        // The grids are indexed by column and then by row, and have one cell fewer than nodes each
        // way: 5000 x 2 nodes give 4999 columns of one row.
        ASSERT_EQ(opened.mesh.grids[0].size(), c.x - 1);
        EXPECT_EQ(opened.mesh.grids[0][0].size(), c.z - 1);
    }
}

// Escape while a compressed project is unpacked ends the open with nothing changed.
TEST_F(OpenDataTest, EscapeWhileAProjectIsUnpackedLeavesTheSurveyAsItWas)
{
    ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    ProjectFile written;
    written.survdata = state.survdata;
    // Enough points that the unpacking looks at the interface before it is done.
    const std::size_t points = written.survdata.allpoints.size();
    // Goes round the survey's own points, k % points, and shifts each copy a little further so
    // that the copies differ. The new points are in no line's pointindex; they only make the list
    // longer. Each point is copied out first, since push_back may move the vector's storage.
    for (std::size_t k = 0; written.survdata.allpoints.size() < 20000; ++k) {
        obs p = written.survdata.allpoints[k % points];
        p.x += 1e-3 * static_cast<double>(k);
        p.grav += 1e-4 * static_cast<double>(k);
        written.survdata.allpoints.push_back(p);
    }
    const auto file = WriteProjectFile((m_dir / "many.gmp").string(), written, false, true);
    ASSERT_TRUE(file);
    state.survdata.activeline = 1;
    const survey before = state.survdata;

    // Answers "stop" to Escape once pump has been called, and "go on" before that. The open
    // therefore has to start unpacking and look at the interface before it can be cancelled.
    struct EscapeOnPump : Progress {
        void pump() override { ++pumps; }
        bool stopRequested(StopSource source) const override
        {
            return pumps > 0 && source == StopSource::Escape;
        }
        int pumps = 0;
    } progress;
    OpenDataInputs inputs;
    inputs.progress = &progress;
    const auto result = OpenDataFile(*file, state, datafilename, inputs);
    // Cancelling is not an error: the result holds false, the same answer as for a missing file.
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_FALSE(*result);
    // Exactly one call shows two things: the unpacking did look at the interface, and it stopped
    // at that first look.
    EXPECT_EQ(progress.pumps, 1);
    EXPECT_TRUE(state.survdata == before);
    EXPECT_EQ(datafilename, kExample.string());
    // Without Escape it opens.
    const auto again = OpenDataFile(*file, state, datafilename);
    ASSERT_TRUE(again && *again);
    EXPECT_EQ(state.survdata.allpoints.size(), 20000u);
}

TEST_F(OpenDataTest, AddingADataFilePutsItsLinesAfterThePresentOnes)
{
    ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    const survey before = state.survdata;
    const std::size_t points = before.allpoints.size();

    // Other kinds add nothing; a refused data file neither.
    ProjectFile project;
    project.survdata = before;
    const std::string gmp = write("p.gmp", ProjectFileBytes(project));
    const auto fromProject = AddDataFile(gmp, state, datafilename);
    // A project is a kind that AddDataFile does not take, and it answers false without an error. A
    // .gm file that cannot be read does give one, as the next call shows.
    ASSERT_TRUE(fromProject);
    EXPECT_FALSE(*fromProject);
    EXPECT_TRUE(state.survdata == before);
    const auto bad = AddDataFile(write("bad.gm", "nothing here\n"), state, datafilename);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, kReadRejected);
    EXPECT_TRUE(state.survdata == before);

    const fs::path second = m_dir / "second.gm";
    // The same survey under another name: the counts must double exactly, and the changed
    // datafilename shows that the name follows the file added last.
    fs::copy_file(kExample, second);
    const auto added = AddDataFile(second.string(), state, datafilename);
    ASSERT_TRUE(added && *added);
    ASSERT_EQ(state.survdata.lines.size(), 4u);
    EXPECT_EQ(state.survdata.allpoints.size(), 2 * points);
    // pointindex holds places in the common allpoints list. The present lines keep theirs, and the
    // added ones are moved up by the number of points already there: with 40 points present, point
    // 0 of the new file becomes point 40.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(state.survdata.lines[i].pointindex, before.lines[i].pointindex);
        EXPECT_EQ(state.survdata.lines[i + 2].pointindex.size(), before.lines[i].pointindex.size());
        for (const int k : state.survdata.lines[i + 2].pointindex)
            EXPECT_GE(k, static_cast<int>(points));
    }
    EXPECT_EQ(datafilename, second.string());
}

// ---- bad data from files: a message and the survey kept, or finite values ----

struct OpenedLine {
    // The outcome of making the first line active, or the error "not opened" if the file did not
    // get that far.
    Expected<void> shown;
    std::size_t lines = 0;
};

// Opens the fixture and makes its first line active as the window does after an open.
OpenedLine openAndShow(MainWindowState &state, const std::string &fixture)
{
    std::string datafile;
    const fs::path file = fs::path(KESTRANE_TEST_DATA) / "gm" / fixture;
    const auto opened = OpenDataFile(file.string(), state, datafile);
    // Both kinds of failure arrive in the same field, so a test that expects a refusal must also
    // look at the message to know which step refused.
    if (!opened || !*opened)
        return {fail("not opened"), 0};
    MainWindowParts parts;
    ForwardService forward(state, parts);
    LineStateStore lines(state, parts, forward);
    // Members in a braced list are evaluated from left to right, so the lines are counted after
    // the first one was made active. The services end with this function; the state belongs to the
    // caller and keeps the outcome.
    return {lines.ActiveLineChanged(0, false), state.survdata.lines.size()};
}

TEST_F(OpenDataTest, SensorDepthsThatWouldMakeAHugeMeshAreRefusedWithTheSurveyKept)
{
    // These files open without trouble. The refusal comes one step later, when the first line is
    // made active and its mesh has to be built.
    for (const char *fixture : {"wild_sensor_depth.gm", "sensors_mm_apart.gm"}) {
        MainWindowState fresh;
        const OpenedLine r = openAndShow(fresh, fixture);
        ASSERT_FALSE(r.shown) << fixture;
        // The text "Z nodes" tells the mesh refusal from the helper's own "not opened", which
        // would otherwise pass as the expected failure.
        EXPECT_NE(r.shown.error().message.find("Z nodes"), std::string::npos)
            << r.shown.error().message;
        EXPECT_EQ(r.lines, 1u);
        EXPECT_TRUE(fresh.dataloaded);
        EXPECT_EQ(fresh.survdata.allpoints.size(), 20u);
        // No half-built mesh may stay behind, while the 20 points read from the file do.
        EXPECT_TRUE(fresh.mesh.xnodes.empty());
    }
}

TEST_F(OpenDataTest, AStationOnAMeshNodeGetsFiniteValues)
{
    const OpenedLine r = openAndShow(state, "station_on_node.gm");
    ASSERT_TRUE(r.shown) << r.shown.error().message;
    // The station at 50 m lies on the node (50, 0) of the mesh.
    const MeshModel &mesh = state.mesh;
    // Checks the premise first: unless 50.0 is exactly one of the nodes, finite values would say
    // nothing about a station on a node.
    ASSERT_NE(std::find(mesh.xnodes.begin(), mesh.xnodes.end(), 50.0), mesh.xnodes.end());
    for (const obs &p : state.survdata.linepoints)
        EXPECT_TRUE(std::isfinite(p.gravcalc)) << "station at " << p.position;
}

// The active line's points live in its working copy until the line is stored: edits made there
// (as a transformation makes them) survive a switch to the other line, a project saved as the save
// command does it (the active line stored in place) and the data text written after it hold the
// edits of both lines, and saving again, or after switching away and back, writes the same bytes.
TEST_F(OpenDataTest, TheActiveLinesPointsReachTheSavedFilesAfterASwitch)
{
    ASSERT_TRUE(OpenDataFile(kExample.string(), state, datafilename));
    survey &s = state.survdata;
    ASSERT_EQ(s.lines.size(), 2u);
    // Taken before the edits, so that the later comparison proves they reached the text at all.
    const std::string textAsOpened = ObsDataText(s, true);
    MainWindowParts parts;
    ForwardService forward(state, parts);
    LineStateStore lines(state, parts, forward);

    // Expected values by place in the survey's list of points.
    std::vector<double> grav(s.allpoints.size()), mag(s.allpoints.size());
    for (std::size_t i = 0; i < s.allpoints.size(); ++i) {
        grav[i] = s.allpoints[i].grav;
        mag[i] = s.allpoints[i].mag;
    }
    // Edits the working copy of the active line and notes the same values in the expected lists.
    // Point k of linepoints is point index[k] of allpoints. A failed ASSERT leaves only this
    // lambda, and the test goes on.
    const auto edit = [&](int line, double dgrav, double dmag) {
        ASSERT_EQ(s.activeline, line);
        const arofintM &index = s.lines[std::size_t(line)].pointindex;
        ASSERT_EQ(s.linepoints.size(), index.size());
        for (std::size_t k = 0; k < index.size(); ++k) {
            obs &p = s.linepoints[k];
            const auto i = std::size_t(index[k]);
            // Points without a value are passed over and keep what they had. The sum is made in
            // the working copy and then copied to the list, so both hold the same number and can
            // be compared exactly.
            if (isValid(p.grav))
                grav[i] = p.grav += dgrav;
            if (isValid(p.mag))
                mag[i] = p.mag += dmag;
        }
    };
    ASSERT_TRUE(lines.ActiveLineChanged(0, false));
    edit(0, 1.5, 0.0);
    ASSERT_TRUE(lines.ActiveLineChanged(1, true));
    edit(1, 0.0, -7.0);

    // Stores the active line before the survey is copied into the project; in the other order the
    // file would lack its latest edits. The check is an EXPECT because an ASSERT cannot be used in
    // a function that returns a value.
    const auto save = [&] {
        const Expected<void> stored = lines.SwitchLineState(s.activeline, true, s.method, false);
        EXPECT_TRUE(stored) << (stored ? "" : stored.error().message);
        ProjectFile project;
        project.survdata = s;
        return ProjectFileBytes(project);
    };
    const std::string saved = save();
    const std::string text = ObsDataText(s, true);
    EXPECT_NE(text, textAsOpened);
    const auto read = ReadProjectBytes(saved);
    ASSERT_TRUE(read) << read.error().message;
    const survey &back = read->survdata;
    ASSERT_EQ(back.allpoints.size(), grav.size());
    for (std::size_t i = 0; i < grav.size(); ++i) {
        EXPECT_EQ(back.allpoints[i].grav, grav[i]) << "point " << i;
        EXPECT_EQ(back.allpoints[i].mag, mag[i]) << "point " << i;
    }
    EXPECT_EQ(ObsDataText(back, true), text);
    // The working copy of the line made active again is what was saved.
    const arofintM &second = s.lines[1].pointindex;
    for (std::size_t k = 0; k < second.size(); ++k)
        EXPECT_EQ(s.linepoints[k].mag, mag[std::size_t(second[k])]);

    // Storing the same line twice must not apply anything twice, so the second save gives the same
    // bytes.
    EXPECT_EQ(save(), saved);
    ASSERT_TRUE(lines.ActiveLineChanged(0, true));
    ASSERT_TRUE(lines.ActiveLineChanged(1, true));
    // A plain comparison keeps the bytes of two whole projects out of the message if it fails.
    EXPECT_TRUE(save() == saved);
    EXPECT_EQ(ObsDataText(s, true), text);
}

}  // namespace KESTRANE_UNITY_ID
