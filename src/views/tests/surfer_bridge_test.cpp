// The files handed over to Surfer, read back by an independent reader (python3) where the layout
// matters, and the grid export of the mesh model.

#include <gtest/gtest.h>

#include "program_output.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "numerics/arrays.h"
#include "survey/mesh_model.h"
#include "views/surfer_bridge.h"

// Checks the text and files prepared for Surfer: model outline, blanking file, level file,
// Scripter statements and node table. Short texts are compared directly. Where columns and numbers
// matter, a test writes the file into a Scratch folder, runs a small Python reader over it through
// python(), and compares the lines that reader prints. The readers assert the layout themselves,
// so a malformed file shows up as a failed exit code.
extern char **environ;

namespace KESTRANE_UNITY_ID {

using namespace kestrane;
namespace fs = std::filesystem;

// Gives a test a folder of its own and removes it in the destructor, so the clean-up also happens
// when an ASSERT leaves the test early.
struct Scratch {
    fs::path path;
    Scratch()
    {
        // mkdtemp overwrites the X characters in place, so it needs a writable string and not a
        // temporary or a literal.
        std::string pattern = (fs::temp_directory_path() / "kestrane_surfer_XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Scratch()
    {
        // The error code overload keeps remove_all from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs a python3 script with the arguments; its standard output as lines.
std::vector<std::string> python(const fs::path &dir, const std::string &script,
                                std::vector<std::string> args)
{
    const test::ProgramOutput r = test::RunPython(script, args, dir / "py.out");
    EXPECT_EQ(r.started, true);
    // A failed assert in the script ends Python with a nonzero code, which is reported here. The
    // test goes on, so callers check the number of lines before indexing them.
    EXPECT_TRUE(r.started && r.exitCode == 0);
    return r.lines;
}

MeshModel makeMesh(const arofdoubleM &x, const arofdoubleM &z, const arofcomplexM &relief = {})
{
    MeshModel m;
    // Depths go in positive downwards and come out of the outline negated. Without relief the top
    // is flat at 0.
    m.SetMesh(x, z, relief, 1.0);
    return m;
}

TEST(SurferBridge, OutlineOfThreeXNodesRingsModelAndBox)
{
    const MeshModel m = makeMesh({0.0, 10.0, 20.0}, {0.0, 5.0, 30.0});
    const arofcomplexM o = ModelOutline(m);
    // The size is two points for each x node plus 6: 2 * 3 + 6 = 12. The inner z node at 5 leaves
    // no trace, since only top and base are followed.
    ASSERT_EQ(o.size(), 12u);
    EXPECT_EQ(o.front(), o.back());
    // Top, base back, then the box at the top and bottom, heights up positive.
    const arofcomplexM want = {{0, 0},   {10, 0},  {20, 0}, {20, -30}, {10, -30}, {0, -30},
                               {0, 0},   {0, -30}, {20, -30}, {20, 0}, {0, 0},   {0, 0}};
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_DOUBLE_EQ(o[k].re, want[k].re) << k;
        EXPECT_DOUBLE_EQ(o[k].im + 0.0, want[k].im) << k;
    }
    // A single x node encloses no area, so there is no outline.
    EXPECT_TRUE(ModelOutline(makeMesh({0.0}, {0.0, 1.0})).empty());
}

// The header holds the number of points and a flag. Each point line is two fields of 23 characters
// with a blank between them, 47 in all. repr prints the shortest text that reads back as the same
// number, so the tests can compare strings exactly.
const char *kBlankingReader = R"(
import sys
data = open(sys.argv[1], 'rb').read()
assert data.endswith(b'\r\n') and b'\n' not in data.replace(b'\r\n', b'')
lines = data.decode().split('\r\n')[:-1]
n, flag = lines[0].split(',')
assert int(n) == len(lines) - 1, (n, len(lines))
print(flag)
for l in lines[1:]:
    assert len(l) == 47 and l[23] == ' ', repr(l)
    x, z = l.split()
    print(repr(float(x)), repr(float(z)))
)";

TEST(SurferBridge, BlankingFileLowersMiddleCopiesOfTheFirstPointAndRunsBackwards)
{
    Scratch dir;
    const arofcomplexM outline = {{0, 0}, {5, -1}, {0, 0}, {7, 2}, {0, 0}};
    const fs::path file = dir.path / "tmp.bln";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Python opens it.
    std::ofstream(file, std::ios::binary) << WriteBlankingFileText(outline, 0.0);
    const auto lines = python(dir.path, kBlankingReader, {file.string()});
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "1");
    // Reversed: the last (kept), (7, 2), the middle copy 1e-7 lower, (5, -1), the first (kept).
    EXPECT_EQ(lines[1], "0.0 0.0");
    EXPECT_EQ(lines[2], "7.0 2.0");
    // Only the copy of the first point in the middle is moved; the two ends must stay equal to
    // close the ring.
    EXPECT_EQ(lines[3], "0.0 -1e-07");
    EXPECT_EQ(lines[4], "5.0 -1.0");
    EXPECT_EQ(lines[5], "0.0 0.0");

    // The display offset of "Absolute coordinates" comes off every z.
    std::ofstream(file, std::ios::binary) << WriteBlankingFileText({{1, 2}, {1, 2}}, 10.0);
    const auto shifted = python(dir.path, kBlankingReader, {file.string()});
    ASSERT_EQ(shifted.size(), 3u);
    // The offset is subtracted: 2 - 10 = -8. Both points equal the first, but they are the ends,
    // so neither is lowered.
    EXPECT_EQ(shifted[1], "1.0 -8.0");
}

TEST(SurferBridge, ColoursAsLevelFileAndScripterText)
{
    const std::uint32_t blue = 0xFF0000u;
    EXPECT_EQ(SurferLevelColor(blue), "\"R0 G0 B255\"");
    EXPECT_EQ(SurferRGB(blue), "RGB(0,0,255)");
    // Taken from the low byte upwards: 0x01 is red 1, 0x80 is green 128 and 0x0A is blue 10.
    EXPECT_EQ(SurferRGB(0x0A8001u), "RGB(1,128,10)");
}

TEST(SurferBridge, LevelFileWithEachWritersChoices)
{
    // A level holds its value, line colour, fill colour and whether its line is shown. The second
    // one is hidden so that the two line styles can be told apart.
    const std::vector<SurferLevel> levels = {{1.5, 0xFF0000u, 0x00FF00u, true},
                                             {-2.0, 0x000000u, 0x0000FFu, false}};
    const std::string a = LevelFileText(levels, {});
    EXPECT_EQ(a, "LVL2\r\n'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode\r\n"
                 " 1.50000000000000E+0000 1 \"R0 G0 B255\" \"Solid\" 0 \"R0 G255 B0\" \"Black\" "
                 "\"Solid\" 1 1 1\r\n"
                 "-2.00000000000000E+0000 0 \"R0 G0 B0\" \"Invisible\" 0 \"R255 G0 B0\" \"Black\" "
                 "\"Solid\" 1 1 1\r\n");
    LevelFileChoices b;
    b.format = [](double v) { return std::to_string(int(v)); };
    // Switching this off leaves the flag 0 on every line, the first included.
    b.firstFlagOnly = false;
    // AllSolid overrides the level's own setting, so the hidden second level is written as solid
    // too.
    b.style = LevelFileChoices::Style::AllSolid;
    // This tail repeats the fill colour as the background colour and ends the line with a single
    // 2.
    b.tail = LevelFileChoices::Tail::B;
    EXPECT_EQ(LevelFileText(levels, b),
              "LVL2\r\n'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode\r\n"
              "1 0 \"R0 G0 B255\" \"Solid\" 0 \"R0 G255 B0\" \"R0 G255 B0\" \"Solid\" 2\r\n"
              "-2 0 \"R0 G0 B0\" \"Solid\" 0 \"R255 G0 B0\" \"R255 G0 B0\" \"Solid\" 2\r\n");
    EXPECT_EQ(LevelFileText({}, {}).size(), 74u); // the two header lines only
}

TEST(SurferBridge, FrameAndGridStatement)
{
    const std::string program = ScripterProgram({"Body"});
    EXPECT_EQ(ScripterFrame().size(), 13u);
    EXPECT_EQ(program.rfind("Sub Main\r\nDim SurferApp As Object\r\n", 0), 0u);
    EXPECT_NE(program.find("Set SurferApp = GetObject(, \"Surfer.Application\")\r\n"),
              std::string::npos);
    // The body has to follow the whole frame, since the frame is what sets SurferApp and Plot1.
    EXPECT_NE(program.find("SurferApp.Visible = True\r\nBody\r\nEnd Sub\r\n"), std::string::npos);
    EXPECT_EQ(GridStatement("/h/tmp.dat", "/h/tmp.grd", 3, 100, 50),
              "SurferApp.GridData(DataFile:=\"/h/tmp.dat\",OutGrid:=\"/h/tmp.grd\","
              "ShowReport:=false,xCol:=1,yCol:=2,zCol:=3,NumCols:=100,NumRows:=50,"
              "Algorithm:=9,OutFmt:=1,DupMethod:=15,xDupTol:=0.01,yDupTol:=0.01)");
    // A folder name cannot end the string or start a statement of its own.
    const std::string evil = GridStatement("/h/a\")\r\nShell(\"rm\"/tmp.dat", "/g.grd", 4, 1, 1);
    EXPECT_EQ(evil.find('\n'), std::string::npos);
    EXPECT_NE(evil.find("DataFile:=\"/h/a\"\")Shell(\"\"rm\"\"/tmp.dat\""), std::string::npos);
}

TEST(SurferBridge, HandOverFolderIsChosenExistingAndNotTheProgramsOwn)
{
    Scratch dir;
    fs::create_directories(dir.path / "prog");
    const auto ok = HandOverFile(dir.path, dir.path / "prog", "tmp.bas");
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, dir.path / "tmp.bas");
    // The same folder written another way is still refused, so the comparison cannot be one of
    // plain path text.
    EXPECT_FALSE(HandOverFile(dir.path / "prog", dir.path / "prog" / ".", "tmp.bas"));
    EXPECT_FALSE(HandOverFile(dir.path / "missing", dir.path / "prog", "tmp.bas"));
    // A name with a parent step would lead out of the chosen folder, so it is refused although the
    // folder itself is acceptable.
    EXPECT_FALSE(HandOverFile(dir.path, dir.path / "prog", "../tmp.bas"));
    EXPECT_FALSE(HandOverFile(dir.path, dir.path / "prog", ""));
}

// --- grid export ---------------------------------------------------------------------------

// Reads the node table: header, then per row its numbers; checks the node values against the
// mean of the four neighbouring cells (indices clamped) computed here from the cells given.
const char *kGridReader = R"(
import sys, json
data = open(sys.argv[1], 'rb').read()
assert b'\n' not in data.replace(b'\r\n', b'')
lines = data.decode().split('\r\n')[:-1]
print(repr(lines[0]))
cells = json.loads(sys.argv[2])
nx, nz = len(cells) + 1, len(cells[0]) + 1
def node(i, j):
    c = lambda a, b: cells[min(max(a, 0), nx - 2)][min(max(b, 0), nz - 2)]
    return (c(i - 1, j - 1) + c(i, j - 1) + c(i - 1, j) + c(i, j)) / 4
rows = lines[1:]
assert len(rows) == nx * nz
worst = 0.0
for k, r in enumerate(rows):
    v = [float(t) for t in r.split()]
    worst = max(worst, abs(v[2] - node(k // nz, k % nz)))
    print(len(v), v[0], v[1])
print('worst', worst)
)";

TEST(GridExport, DensityOnlyNodeTableLevelsAndNoBlankingWithoutRelief)
{
    Scratch dir;
    const MeshModel m = makeMesh({0.0, 10.0, 20.0}, {0.0, 5.0, 15.0});
    const ararofdoubleM dens = {{2.67, 2.5}, {2.0, 3.0}};
    GridExportInput in;
    // The input holds only pointers to the mesh and the value tables, so these have to outlive the
    // export.
    in.mesh = &m;
    in.density = &dens;
    in.levels = {{2.5, 0x0000FFu, 0xFF0000u, true}};
    in.showisolines = false;
    const fs::path file = dir.path / "model.dat";
    ASSERT_TRUE(ExportGrid(file, in));

    const auto lines = python(dir.path, kGridReader, {file.string(), "[[2.67, 2.5], [2.0, 3.0]]"});
    // Three by three nodes give 9 rows; the header and the closing "worst" line make 11.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "'Xpr   Z grav '");
    EXPECT_EQ(lines[1], "3 0.0 0.0");
    // Rows run down one x column before moving to the next, so the third row is still at x = 0,
    // now at the base, -15.
    EXPECT_EQ(lines[3], "3 0.0 -15.0");
    EXPECT_EQ(lines[9], "3 20.0 -15.0");
    // Each node the mean of its cells to the written precision.
    ASSERT_EQ(lines[10].rfind("worst ", 0), 0u);
    // Values here have two decimals, so rounding can be off by up to 0.005. The node between 2.67
    // and 2.5 has the mean 2.585, right at that limit.
    EXPECT_LT(std::stod(lines[10].substr(6)), 0.006);
    // Node (0, 0) is cell (0, 0) alone: 2.67 as "2.67", with the trailing blank.
    EXPECT_NE(slurp(file).find("\r\n0 0 2.67 \r\n"), std::string::npos);

    EXPECT_FALSE(fs::exists(dir.path / "model.bln"));
    EXPECT_EQ(GridLevelFileName(file), dir.path / "modellin.lvl");
    // The level's own line is switched on, but showisolines is off for the whole export and wins,
    // hence "Invisible".
    EXPECT_EQ(slurp(dir.path / "modellin.lvl"),
              "LVL2\r\n'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode\r\n"
              " 2.50000000000000E+0000 0 \"R255 G0 B0\" \"Invisible\" 0 \"R0 G0 B255\" "
              "\"R0 G0 B255\" \"Solid\" 2\r\n");
}

TEST(GridExport, ValueTextPlanColumnsAndBlankingWithRelief)
{
    Scratch dir;
    // Heights are taken from the highest relief point, 20: the top is 0 at x = 0 and 10 - 20 = -10
    // at x = 100.
    const MeshModel m = makeMesh({0.0, 100.0}, {0.0, 10.0}, {{0.0, 20.0}, {100.0, 10.0}});
    const ararofdoubleM dens = {{0.05}};
    const ararofdoubleM mag = {{3.0}};
    GridExportInput in;
    in.mesh = &m;
    in.density = &dens;
    in.magnetisation = &mag;
    // The plan line is 100 long, like the profile, so the nodes at x = 100 land on its second
    // point, (1000, 2100).
    in.polyline = {{1000.0, 2000.0}, {1000.0, 2100.0}};
    in.hasRelief = true;
    const fs::path file = dir.path / "plan.dat";
    ASSERT_TRUE(ExportGrid(file, in));
    const std::string text = slurp(file);
    EXPECT_EQ(text.rfind("Xpr   Z grav mag X,m  Y,m\r\n", 0), 0u);
    // 0.05 as "0.050", 3 as "3", two blanks before the plan point.
    EXPECT_NE(text.find(" 0.050 3  1000 2000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("100 -10 0.050 3  1000 2100\r\n"), std::string::npos) << text;

    // The blanking file: the outline in its own order, unmoved.
    const auto bln = python(dir.path, kBlankingReader, {(dir.path / "plan.bln").string()});
    ASSERT_EQ(bln.size(), 11u); // flag and 2 * 2 + 6 points
    EXPECT_EQ(bln[1], "0.0 0.0");
    EXPECT_EQ(bln[2], "100.0 -10.0");
    EXPECT_EQ(bln[1], bln[10]);
    // Without levels the level file is still written, with just its two header lines.
    EXPECT_EQ(slurp(dir.path / "planlin.lvl").size(), 74u);
}

TEST(GridExport, UnwritableFolderIsAnError)
{
    const MeshModel m = makeMesh({0.0, 10.0}, {0.0, 5.0});
    GridExportInput in;
    in.mesh = &m;
    // The failure comes back as a return value, which the caller has to check.
    EXPECT_FALSE(ExportGrid("/nonexistent_kestrane_dir/model.dat", in));
}

}  // namespace KESTRANE_UNITY_ID
