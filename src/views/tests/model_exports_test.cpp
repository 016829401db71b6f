// The model's SEG-Y and spreadsheet exports, read back by third-party readers: segyio
// (python3-segyio) and openpyxl (python3-openpyxl) under Debian's python3. A missing reader fails
// the test.

#include <gtest/gtest.h>

#include "program_output.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/arrays.h"
#include "survey/mesh_model.h"
#include "views/model_sheet.h"
#include "views/segy_export.h"

extern char **environ;

namespace kestrane {
namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

struct ScratchDir {
    fs::path path;
    ScratchDir()
    {
        std::string pattern = (fs::temp_directory_path() / "kestrane_exports_XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~ScratchDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Runs a script under /usr/bin/python3 with the arguments; its standard output as lines.
std::vector<std::string> runPython(const fs::path &dir, const std::string &script,
                                   const std::vector<std::string> &args)
{
    const test::ProgramOutput r = test::RunPython(script, args, dir / "reader.out");
    EXPECT_EQ(r.started, true);
    EXPECT_TRUE(r.started && r.exitCode == 0)
        << "the reader failed: is its Debian package installed?";
    return r.lines;
}

std::vector<double> numbers(const std::string &line)
{
    std::istringstream in(line);
    std::vector<double> v;
    for (double d; in >> d;)
        v.push_back(d);
    return v;
}

MeshModel mesh(const arofdoubleM &x, const arofdoubleM &z, const arofcomplexM &relief = {})
{
    MeshModel m;
    m.SetMesh(x, z, relief, 1.0);
    return m;
}

// Cell (c, r) holds 10 c + r + 1.
std::vector<std::vector<double>> numberedGrid(const MeshModel &m)
{
    std::vector<std::vector<double>> g(m.xnodes.size() - 1, std::vector<double>(m.znodes.size() - 1));
    for (std::size_t c = 0; c < g.size(); ++c)
        for (std::size_t r = 0; r < g[c].size(); ++r)
            g[c][r] = 10.0 * double(c) + double(r) + 1.0;
    return g;
}

const char *kSegyio = R"(
import sys, segyio
with segyio.open(sys.argv[1], ignore_geometry=True, endian='little') as f:
    print(f.tracecount, len(f.samples), f.bin[segyio.BinField.Interval], f.bin[segyio.BinField.Format])
    for t in range(f.tracecount):
        h = f.header[t]
        print(h[segyio.TraceField.GroupX], h[segyio.TraceField.FieldRecord], h[segyio.TraceField.TRACE_SAMPLE_INTERVAL], ' '.join(repr(float(v)) for v in f.trace[t]))
)";

TEST(SegyExport, TracesAtTheNodesEndsAndCellCentresReadBySegyio)
{
    ScratchDir dir;
    arofdoubleM x;
    for (int i = 0; i <= 10; ++i)
        x.push_back(10.0 * i);
    const MeshModel m = mesh(x, {0.0, 1.0, 2.5});
    const auto grid = numberedGrid(m);
    const fs::path file = dir.path / "model.sgy";
    ASSERT_TRUE(WriteSegy(file, {&m, &grid, 0.0}, 0.1));
    const auto lines = runPython(dir.path, kSegyio, {file.string()});
    ASSERT_EQ(lines.size(), 13u);
    // 12 traces of 26 samples (0 .. 2.5 m), interval 100 (0.1 m in millimetres), IEEE floats.
    EXPECT_EQ(numbers(lines[0]), (std::vector<double> {12, 26, 100, 5}));
    const std::vector<double> groupX = {0, 5, 15, 25, 35, 45, 55, 65, 75, 85, 95, 100};
    for (std::size_t t = 0; t < 12; ++t) {
        const std::vector<double> v = numbers(lines[t + 1]);
        ASSERT_EQ(v.size(), 3u + 26u) << t;
        EXPECT_EQ(v[0], groupX[t]) << t;
        EXPECT_EQ(v[1], double(t + 1));
        EXPECT_EQ(v[2], 100.0);
        // The column whose span holds the trace: the first one for x0, the last for x10.
        const double col = t == 0 ? 0 : t == 11 ? 9 : double(t - 1);
        EXPECT_EQ(v[3 + 0], 10 * col + 1) << t;  // 0 m: the top row
        EXPECT_EQ(v[3 + 9], 10 * col + 1) << t;  // 0.9 m
        EXPECT_EQ(v[3 + 11], 10 * col + 2) << t; // 1.1 m: the second row
        EXPECT_EQ(v[3 + 25], 10 * col + 2) << t; // 2.5 m: the mesh bottom
    }
}

TEST(SegyExport, ATraceUnderALowReliefStartsWithZeros)
{
    ScratchDir dir;
    // The relief falls 2 m from the left end to the right end: the surface under the last
    // trace lies 2 m deep, the mesh bottom there 2 m deeper than under the first.
    MeshModel m = mesh({0, 10, 20}, {0, 2, 4}, {{0, 100}, {20, 98}});
    ASSERT_TRUE(m.reliefon);
    m.topocoef = 0.0; // the mesh keeps its thickness under the relief
    const auto grid = numberedGrid(m);
    const fs::path file = dir.path / "relief.sgy";
    ASSERT_TRUE(WriteSegy(file, {&m, &grid, 0.0}, 0.5));
    const auto lines = runPython(dir.path, kSegyio, {file.string()});
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<double> head = numbers(lines[0]);
    const int samples = int(head[1]);
    EXPECT_EQ(samples, 1 + int(std::floor(m.ReliefZ(20, 4) / 0.5)));
    const std::vector<double> first = numbers(lines[1]);
    const std::vector<double> last = numbers(lines[4]);
    ASSERT_EQ(int(last.size()), 3 + samples);
    // Left: values from the top; its mesh ends above the deepest sample, so it ends in zeros.
    EXPECT_EQ(first[3], 1.0);
    EXPECT_EQ(first[3 + samples - 1], 0.0);
    // Right: zeros down to the relief (2 m), then the cells of column 1.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(last[3 + k], 0.0) << k;
    EXPECT_EQ(last[3 + 4], 11.0);
    EXPECT_EQ(last[3 + samples - 1], 12.0);
}

// Little-endian writers of the fields, independent of the exporter's.
void le(std::vector<std::uint8_t> &b, std::size_t at, std::uint32_t v, int size)
{
    for (int i = 0; i < size; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

TEST(SegyExport, GoldenFileOfThreeNodesAndTwoRows)
{
    const MeshModel m = mesh({0, 2, 5}, {0, 1, 2});
    const std::vector<std::vector<double>> grid = {{1.5, -2.0}, {3.25, 4.0}};
    // Step 0.75 m: samples at 0, 0.75, 1.5; the display offset 0.5 lifts every node by 0.5 m.
    const auto bytes = SegyModelBytes({&m, &grid, 0.5}, 0.75);
    ASSERT_TRUE(bytes);
    const int S = 3, traces = 4;
    std::vector<std::uint8_t> want(3600 + traces * (240 + 4 * S), 0);
    le(want, 3212, traces, 2);
    le(want, 3216, 750, 4);
    le(want, 3220, S, 2);
    le(want, 3224, 5, 2);
    // Trace depths are z - 0.5: rows [-0.5, 0.5] and [0.5, 1.5].
    const std::vector<std::vector<float>> samples = {
        {1.5f, -2.0f, -2.0f}, {1.5f, -2.0f, -2.0f}, {3.25f, 4.0f, 4.0f}, {3.25f, 4.0f, 4.0f}};
    const std::uint32_t xs[] = {0, 1, 4, 5}; // 3.5 rounds to the even 4
    for (int t = 0; t < traces; ++t) {
        const std::size_t at = 3600 + std::size_t(t) * (240 + 4 * S);
        le(want, at + 8, std::uint32_t(t + 1), 4);
        le(want, at + 68, 1, 2);
        le(want, at + 70, 1, 2);
        le(want, at + 80, xs[t], 4);
        le(want, at + 114, S, 2);
        le(want, at + 116, 750, 4);
        for (int k = 0; k < S; ++k) {
            std::uint32_t u;
            std::memcpy(&u, &samples[std::size_t(t)][std::size_t(k)], 4);
            le(want, at + 240 + 4 * std::size_t(k), u, 4);
        }
    }
    EXPECT_EQ(*bytes, want);
}

TEST(SegyExport, StepsAndSizesOutsideTheFormatAreRefused)
{
    ScratchDir dir;
    const MeshModel m = mesh({0, 10}, {0, 4000});
    const auto grid = numberedGrid(m);
    struct Case {
        double step;
        const char *what;
    } cases[] = {{0.0, "zero"}, {-1.0, "negative"}, {std::nan(""), "not a number"},
                 {kMissing, "unparsed"}, {0.1, "40,001 samples"}};
    for (const Case &c : cases) {
        const fs::path file = dir.path / "refused.sgy";
        const auto written = WriteSegy(file, {&m, &grid, 0.0}, c.step);
        ASSERT_FALSE(written) << c.what;
        EXPECT_FALSE(written.error().message.empty()) << c.what;
        EXPECT_FALSE(fs::exists(file)) << c.what;
    }
    // 32,767 samples still fit.
    EXPECT_TRUE(SegyModelBytes({&m, &grid, 0.0}, 4000.0 / 32766.0));
}

const char *kOpenpyxl = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows(values_only=True):
    print('\t'.join('' if v is None else str(v) for v in row))
)";

std::vector<std::vector<std::string>> cellsOf(const std::vector<std::string> &lines)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string &line : lines) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            cells.push_back(line.substr(from, tab - from));
        cells.push_back(line.substr(from));
        rows.push_back(cells);
    }
    return rows;
}

TEST(ModelSheet, MeshTableReadByOpenpyxl)
{
    ScratchDir dir;
    const MeshModel m = mesh({0, 25, 50, 75, 100}, {0, 10, 20, 30.5});
    const auto grid = numberedGrid(m);
    const fs::path file = dir.path / "mesh.xlsx";
    ASSERT_TRUE(WriteSheetXlsx(file, MeshSheet(m, grid, 0.0, -1.0)));
    const auto rows = cellsOf(runPython(dir.path, kOpenpyxl, {file.string()}));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1], (std::vector<std::string> {"", "X", "0", "25", "50", "75", "100"}));
    EXPECT_EQ(rows[2], (std::vector<std::string> {"", "Elev", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(rows[3], (std::vector<std::string> {"Z1", "10", "1", "11", "21", "31", ""}));
    EXPECT_EQ(rows[4][0], "Z2");
    EXPECT_EQ(rows[5], (std::vector<std::string> {"Z3", "30.500", "3", "13", "23", "33", ""}));
}

TEST(ModelSheet, MeshTableHasNoSizeLimit)
{
    arofdoubleM z;
    for (int i = 0; i <= 2500; ++i)
        z.push_back(i);
    const MeshModel m = mesh({0, 1}, z);
    const SheetTable t = MeshSheet(m, numberedGrid(m), 0.0, 1.0);
    EXPECT_EQ(t.at(0, 2502), "Z2500");
}

layer flatLayer(double top, std::vector<double> xs, double value)
{
    layer l;
    l.nodecount = 1;
    for (auto &p : l.params)
        p = {value};
    for (double x : xs)
        l.boundary.push_back({x, top});
    return l;
}

TEST(ModelSheet, LayerTableRows)
{
    ScratchDir dir;
    struct Case {
        const char *what;
        arofcomplexM relief;
        std::vector<double> boundary;
        std::vector<double> surface; // X of the top layer's rows
    } cases[] = {
        {"flat relief: the boundary nodes", {}, {0, 30, 100}, {0, 30, 100}},
        {"nodes 5e-6 apart count once", {}, {0, 50, 50.000005, 100}, {0, 50, 100}},
        {"relief: the X nodes too", {{0, 10}, {100, 5}}, {0, 30, 100}, {0, 30, 50, 100}},
    };
    for (const Case &c : cases) {
        const MeshModel m = mesh({0, 50, 100}, {0, 10, 20}, c.relief);
        alayers layers = {flatLayer(0, {}, 2.0), flatLayer(7, c.boundary, 2.5),
                          flatLayer(12, {0, 100}, 3.0)};
        const fs::path file = dir.path / "layers.xlsx";
        ASSERT_TRUE(WriteSheetXlsx(file, LayerSheet(m, layers, {"Gravity", "Magnetic"}, 0.0)));
        const auto rows = cellsOf(runPython(dir.path, kOpenpyxl, {file.string()}));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0][0], "#");
        EXPECT_EQ(rows[0][4], "Gravity");
        std::vector<double> surface;
        std::vector<std::vector<std::string>> deeper;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r][0], std::to_string(r)) << c.what;
            if (rows[r][3] == "1")
                surface.push_back(numbers(rows[r][1])[0]);
            else
                deeper.push_back(rows[r]);
        }
        EXPECT_EQ(surface, c.surface) << c.what;
        // One row per node of the second layer for each deeper layer; the third layer's two
        // nodes are read at those positions.
        ASSERT_EQ(deeper.size(), 2 * c.boundary.size()) << c.what;
        EXPECT_EQ(deeper.back()[2], "-12") << c.what;
        EXPECT_EQ(deeper.back()[4], "3") << c.what;
        EXPECT_EQ(deeper.front()[2], "-7") << c.what;
    }
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
