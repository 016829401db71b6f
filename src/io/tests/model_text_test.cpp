/*
 * Checks the text formats in which models, soundings, cell selections, logs and Geosoft tables are
 * written and read. A typical test builds an input with one of the small helper functions, turns
 * it into a string and compares that string with expected text, or passes it to the matching
 * reader and compares the numbers. Other tests feed hand-written text to the readers and loaders,
 * including malformed text that must be refused. The helpers return fresh objects by value, so the
 * tests share no state and may run in any order. Grids are indexed by column first, then by row,
 * with one cell fewer than nodes in both directions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "io/model_text.h"
#include "numerics/number_text.h"
#include "numerics/text_lines.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// A mesh of the given nodes with a zero grid (and a zero second grid when dual).
MeshModel meshOf(const arofdoubleM &x, const arofdoubleM &z, bool dual = false)
{
    MeshModel m;
    m.SetMesh(x, z, {}, 0.0);
    // The loop overwrites the columns that SetMesh left in place and adds none, so the grid keeps
    // the shape given by the nodes.
    for (arofdoubleM &column : m.grids[0])
        std::fill(column.begin(), column.end(), 0.0);
    // Copied after the zeroing, so the second grid has the same shape and is zero too. Without
    // dual it stays as SetMesh left it.
    if (dual)
        m.secondgrid = m.grids[0];
    return m;
}

// 3 × 2 cells with both methods: the values are exact in the exponent form.
Mod2dWriteInput smallModel()
{
    Mod2dWriteInput in;
    in.topocoef = 1.0;
    in.xnodes = {0, 10, 20, 30};
    in.znodes = {0, 5, 15};
    in.relief = {0, 2.5, 5, 0};
    in.topoShift = -10;
    in.hasgrav = in.hasmag = true;
    // One inner list per column, top cell first: column 1 holds 3 over 4.
    in.grids[0] = {{1, 2}, {3, 4}, {5, 6}};
    in.grids[1] = {{0.5, -1}, {0, 0}, {10, 20}};
    for (int m = 0; m < 2; ++m) {
        // The real part is the lower limit of a cell and the imaginary part the upper one, which
        // become the parammin and parammax blocks.
        in.limits[std::size_t(m)] = ararofcomplexM(3, arofcomplexM(2, complexM {-1.0, 1.0}));
        // Gives -5 to 5 for gravity and -10 to 10 for magnetics, so swapped methods would show up
        // in the written minmaxCS lines.
        in.ranges[std::size_t(m)] = {-5.0 * (m + 1), 5.0 * (m + 1)};
    }
    return in;
}

// Pins the order of the keys, the CRLF line ends, the blank before a line end and the number
// format. A changed blank fails here even when the reader would still accept the text.
TEST(Mod2dText, SmallModelIsWrittenByteForByte)
{
    // The leading blank stands where a minus sign would be. With the separating blank, a positive
    // number after another number therefore follows two blanks, a negative one follows one.
    const std::string Z = " 0.00000000000000E+0000";
    // One line of limits for one column of two cells; the expected text repeats it three times,
    // once for each column.
    const std::string L = "-1.00000000000000E+0000 -1.00000000000000E+0000 \r\n";
    const std::string U = " 1.00000000000000E+0000  1.00000000000000E+0000 \r\n";
    const std::string expected = "software: Kestrane\r\n"
                                 "units: m\r\n"
                                 "topoc:  1.00000000000000E+0000\r\n"
                                 "x_grid: \r\n"
        + Z
        + "  1.00000000000000E+0001  2.00000000000000E+0001  3.00000000000000E+0001 \r\n"
          "z_grid: \r\n"
        + Z
        + "  5.00000000000000E+0000  1.50000000000000E+0001 \r\n"
          "topo_grid: \r\n"
        + Z + "  2.50000000000000E+0000  5.00000000000000E+0000 " + Z
        + " \r\n"
          "topo_shift: -1.00000000000000E+0001\r\n"
          "paramnumb: 2\r\n"
          "paramname 1 : grav\r\n"
          "islog 1 : no\r\n"
          "minmaxCS 1 : -5.00000000000000E+0000  5.00000000000000E+0000\r\n"
          "paramvalues 1 : \r\n"
          " 1.00000000000000E+0000  2.00000000000000E+0000 \r\n"
          " 3.00000000000000E+0000  4.00000000000000E+0000 \r\n"
          " 5.00000000000000E+0000  6.00000000000000E+0000 \r\n"
          "parammin 1 : \r\n"
        + L + L + L + "parammax 1 : \r\n" + U + U + U
        + "paramname 2 : mag\r\n"
          "islog 2 : no\r\n"
          "minmaxCS 2 : -1.00000000000000E+0001  1.00000000000000E+0001\r\n"
          "paramvalues 2 : \r\n"
          " 5.00000000000000E-0001 -1.00000000000000E+0000 \r\n"
        + Z + " " + Z
        + " \r\n"
          " 1.00000000000000E+0001  2.00000000000000E+0001 \r\n"
          "parammin 2 : \r\n"
        + L + L + L + "parammax 2 : \r\n" + U + U + U;
    EXPECT_EQ(Mod2dText(smallModel()), expected);
}

TEST(Mod2dText, WriteThenReadGivesTheModelBack)
{
    Mod2dWriteInput in = smallModel();
    // Values that the 15 written digits cannot all hold exactly in binary, with 3.3e4 to exercise
    // a larger exponent.
    in.xnodes = {0.1, 10.123456789012, 20, 3.3e4};
    in.grids[0][1][0] = 1.0 / 3.0;
    in.geocoords = {{500000, 6000000}, {501000.5, 6000100}};
    Mod2dReading r;
    ASSERT_TRUE(loadmodeltextformat(Mod2dText(in), r));
    EXPECT_EQ(r.units, "m");
    ASSERT_EQ(r.paramCount, 2);
    EXPECT_EQ(r.names, (arofstrM {"grav", "mag"}));
    EXPECT_EQ(r.islog, (arofboolM {false, false}));
    // Fifteen significant digits leave a relative rounding error of at most 5e-15, so 1e-14
    // accepts a correct round trip but not the loss of a further digit. For 1/3 the error is about
    // 1e-15.
    const auto near15 = [](double a, double b) { return std::abs(a - b) <= 1e-14 * std::abs(b); };
    ASSERT_EQ(r.xnodes.size(), in.xnodes.size());
    for (std::size_t i = 0; i < in.xnodes.size(); ++i)
        EXPECT_TRUE(near15(r.xnodes[i], in.xnodes[i])) << i;
    // Exact comparison is right from here on for short decimals such as 2.5, which survive the
    // text unchanged.
    EXPECT_EQ(r.znodes, in.znodes);
    EXPECT_EQ(r.relief, in.relief);
    EXPECT_EQ(r.topoShift, -10.0);
    EXPECT_EQ(r.topocoef, 1.0);
    EXPECT_EQ(r.geocoords.size(), 2u);
    EXPECT_EQ(r.ranges[0].re, -5.0);
    EXPECT_EQ(r.ranges[1].im, 10.0);
    ASSERT_EQ(r.grids.size(), 2u);
    EXPECT_TRUE(near15(r.grids[0][1][0], 1.0 / 3.0));
    EXPECT_EQ(r.grids[1], in.grids[1]);
}

// The block number counts the methods that are written, not the method's index. With gravity off,
// magnetics moves up from block 2 to block 1, and with both off the count is 0 and no block
// follows.
TEST(Mod2dText, BlocksFollowTheLinesMethods)
{
    Mod2dWriteInput in = smallModel();
    in.hasgrav = false;
    Mod2dReading r;
    const std::string magOnly = Mod2dText(in);
    EXPECT_NE(magOnly.find("paramnumb: 1\r\nparamname 1 : mag\r\n"), std::string::npos);
    EXPECT_EQ(magOnly.find("paramname 2"), std::string::npos);
    ASSERT_TRUE(loadmodeltextformat(magOnly, r));
    // Index 0 of the reading holds what was index 1 of the input, so a caller must go by the names
    // and not by the position.
    EXPECT_EQ(r.grids[0], in.grids[1]);
    in.hasmag = false;
    const std::string none = Mod2dText(in);
    EXPECT_NE(none.find("paramnumb: 0\r\n"), std::string::npos);
    EXPECT_EQ(none.find("paramname"), std::string::npos);
}

TEST(Mod2dText, ReaderDefaultsAndUnits)
{
    Mod2dReading r;
    // Set beforehand to show that a value whose key is absent from the text keeps what the reading
    // held before the load.
    r.topocoef = 7;
    r.geocoords = {{1, 2}};
    ASSERT_TRUE(loadmodeltextformat("geocoord: 1 2\nx_grid:\n1 2\nUNITS: km", r));
    EXPECT_EQ(r.units, "m"); // the units line is the last one
    // The text has no paramnumb line, and the count is then 1.
    EXPECT_EQ(r.paramCount, 1);
    EXPECT_EQ(r.topocoef, 7.0);
    EXPECT_EQ(r.geocoords.size(), 1u);

    // Reuses the same reading. The new points must replace the earlier one: if they were appended,
    // index 1 would be the point 1 2 and its second coordinate would convert to 2000 instead of
    // 4000.
    ASSERT_TRUE(loadmodeltextformat("Units: KM\ngeocoord: 1 2 3 4\nx_grid:\n1 2\nz_grid:\n0 0.5\n"
                                    "topo_grid:\n0 0.25\ntopo_shift: 0.1\n",
                                    r));
    EXPECT_EQ(r.units, "km");
    // The reader keeps the numbers as written and just notes the unit in lower case; this separate
    // step multiplies by 1000. It covers depths, relief, shift and plan points as well as
    // distances.
    ConvertModelUnits(r);
    EXPECT_EQ(r.xnodes, (arofdoubleM {1000, 2000}));
    EXPECT_EQ(r.znodes, (arofdoubleM {0, 500}));
    EXPECT_EQ(r.relief, (arofdoubleM {0, 250}));
    EXPECT_EQ(r.topoShift, 100.0);
    EXPECT_EQ(r.geocoords[1].im, 4000.0);
}

TEST(Mod2dText, MalformedFilesStopAtTheirLineAndKeepTheReading)
{
    struct Case {
        const char *text;
        const char *line;
    } cases[] = {
        {"paramnumb: 1\nparamname 3 : grav\n", "line 2"},
        {"paramnumb: 1\nx_grid:\n0 1 2\nz_grid:\n0 1 2\nparamvalues 1 :\n1 2\n3\n", "line 8"},
        {"paramnumb: 1\nx_grid:\n0 1 2\nz_grid:\n0 1 2\nparamvalues 1 :\n1 2\n", "line 7"},
        {"topoc:\n", "line 1"},
        {"paramnumb: 1e12\n", "line 1"},
        {"islog : yes\n", "line 1"},
        {"x_grid:", "line 1"},
    };
    for (const Case &c : cases) {
        Mod2dReading r;
        r.topocoef = 3;
        const Expected<void> read = loadmodeltextformat(c.text, r);
        ASSERT_FALSE(read) << c.text;
        EXPECT_NE(read.error().message.find(c.line), std::string::npos) << read.error().message;
        EXPECT_EQ(r.topocoef, 3.0);
        // The second and third cases have already passed a good row of values, yet none of it may
        // reach the caller's reading.
        EXPECT_TRUE(r.grids.empty());
    }
}

TEST(ResampleCellColumn, ThicknessWeightedMeansOverTheTargetCells)
{
    // ResampleCellColumn may change the nodes it is given, hence a variable that is set anew
    // before the later calls.
    arofdoubleM nodes = {0, 5, 20, 40};
    // Cells 1 on 0..10, 3 from 10 down: the mesh below 30 m still sees the last cell.
    EXPECT_EQ(ResampleCellColumn({1, 3}, {0, 10}, nodes), (arofdoubleM {1, 7.0 / 3.0, 3}));
    // Deeper than the mesh: the cells below go to the deepest cell.
    nodes = {0, 5, 20};
    // The last mesh cell is averaged as if it reached down to 30, the file's last depth: (5 + 30 +
    // 30) / 25 = 2.6. The value 5 starts at 30 and adds no thickness.
    const arofdoubleM deep = ResampleCellColumn({1, 3, 5}, {0, 10, 30}, nodes);
    EXPECT_DOUBLE_EQ(deep[1], (5 * 1 + 10 * 3 + 10 * 3) / 25.0);
    // Near-equal depths are one depth, and the node takes the file's depth.
    nodes = {0, 10, 30};
    EXPECT_EQ(ResampleCellColumn({1, 3}, {0, 10.000001}, nodes), (arofdoubleM {1, 3}));
    // Without the snapping, the lower cell would hold a sliver of the value 1, and the exact
    // comparison above would fail.
    EXPECT_EQ(nodes[1], 10.000001);
    // A cell above the file's first depth takes the first value; no division by a zero thickness.
    nodes = {-10, 0, 0, 10};
    const arofdoubleM above = ResampleCellColumn({2, 4}, {0, 5}, nodes);
    EXPECT_EQ(above[0], 2.0);
    EXPECT_TRUE(std::isfinite(above[1]));
    // The cell from 0 to 10 is half 2 and half 4, so the zero-thickness cell before it has not
    // shifted the later ones.
    EXPECT_DOUBLE_EQ(above[2], 3.0);
}

Mod2dReading coarseFile()
{
    Mod2dReading r;
    // EXPECT and not ASSERT, because the fatal assertions of GoogleTest work only in functions
    // returning void.
    EXPECT_TRUE(loadmodeltextformat("paramnumb: 2\nparamname 1 : grav\nparamname 2 : mag\n"
                                    "x_grid:\n0 100 200\nz_grid:\n0 10 30\ntopo_grid:\n0 0 0\n"
                                    "paramvalues 1 :\n1 3\n2 6\nparamvalues 2 :\n10 10\n20 20\n",
                                    r));
    return r;
}

TEST(Load12dModel, CoarseModelIntoAFinerMesh)
{
    MeshModel mesh = meshOf({0, 50, 100, 150, 200}, {0, 5, 20, 40}, true);
    // Depth and distance combine: the coarse column {1, 3} becomes {1, 7/3, 3} on the mesh rows,
    // since the cell from 5 to 20 m gives (5 · 1 + 10 · 3) / 15. The column centred at 75 then
    // takes 0.75 of the first and 0.25 of the second, e.g. 0.75 · 7/3 + 0.25 · 14/3 = 35/12.
    ASSERT_TRUE(Load12dModel(coarseFile(), mesh, 0));
    // Columns at 25 and 175 repeat the coarse columns; 75 and 125 lie a quarter of the way
    // between the centres 50 and 150.
    const ararofdoubleM expected = {
        {1, 7.0 / 3, 3}, {1.25, 35.0 / 12, 3.75}, {1.75, 49.0 / 12, 5.25}, {2, 14.0 / 3, 6}};
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t r = 0; r < 3; ++r)
            EXPECT_NEAR(mesh.grids[0][c][r], expected[c][r], 1e-12) << c << "," << r;
    // Magnetics at the centre 125: 0.25 · 10 + 0.75 · 20.
    EXPECT_DOUBLE_EQ(mesh.secondgrid[2][0], 17.5);

    // Magnetics active: the gravity goes to the second grid, the magnetics to the current one.
    MeshModel m2 = meshOf({0, 50, 100, 150, 200}, {0, 5, 20, 40}, true);
    ASSERT_TRUE(Load12dModel(coarseFile(), m2, 1));
    EXPECT_NEAR(m2.secondgrid[1][1], 35.0 / 12, 1e-12);
    EXPECT_DOUBLE_EQ(m2.grids[0][3][2], 20.0);
}

// The load is refused although magnetics is the active method, and neither grid may be touched by
// the attempt.
TEST(Load12dModel, MagneticOnlyFileChangesNothing)
{
    Mod2dReading r;
    ASSERT_TRUE(loadmodeltextformat(
        "paramnumb: 1\nparamname 1 : mag\nx_grid:\n0 100\nz_grid:\n0 10\nparamvalues 1 :\n5\n", r));
    MeshModel mesh = meshOf({0, 50, 100}, {0, 5, 10}, true);
    const MeshModel before = mesh;
    EXPECT_FALSE(Load12dModel(r, mesh, 1));
    EXPECT_EQ(mesh.grids, before.grids);
    EXPECT_EQ(mesh.secondgrid, before.secondgrid);
}

TEST(Load12dModel, FocusGridTakesTheLogarithmOfResistivity)
{
    Mod2dReading r;
    ASSERT_TRUE(
        loadmodeltextformat("paramnumb: 3\nparamname 1 : ro\nparamname 2 : grav\n"
                            "paramname 3 : mag\nx_grid:\n0 100\nz_grid:\n0 10\n"
                            "paramvalues 1 :\n100\nparamvalues 2 :\n2\nparamvalues 3 :\n3\n",
                            r));
    EXPECT_EQ(r.names, (arofstrM {"ro", "grav", "mag"}));
    const MeshModel mesh = meshOf({0, 50, 100}, {0, 5, 10});
    const auto ro = FocusGridFromModel(r, 0, mesh);
    ASSERT_TRUE(ro);
    // The single file cell covers the whole mesh, so any cell would show ln 100, about 4.605.
    // Gravity from the same file comes back unchanged as 2.
    EXPECT_DOUBLE_EQ((*ro)[1][1], std::log(100.0));
    EXPECT_DOUBLE_EQ((*FocusGridFromModel(r, 1, mesh))[0][0], 2.0);
    // An index beyond the three parameters gives an empty result and no access out of range.
    EXPECT_FALSE(FocusGridFromModel(r, 5, mesh));
}

// ---------------------------------------------------------------------------------------------

Mod1dWriteInput sixColumns()
{
    Mod1dWriteInput in;
    in.programName = "kestrane";
    in.xnodes = {0, 100, 200, 300, 400, 500, 600};
    in.znodes = {0, 10, 30};
    in.relief = {0, 0, 0, 0, 0, 0, 0};
    in.hasgrav = true;
    // 1 near the left end, 1000 from 300 m on: the first sounding must not see the right part.
    in.grav = {{1, 1}, {1, 1}, {1, 1}, {1000, 1000}, {1000, 1000}, {1000, 1000}};
    return in;
}

// On 600 m, five soundings lie 600 / 6 = 100 m apart, leaving a full step free at both ends.
// Values come from nearby columns, so the sounding at 100 m reads exactly 1 despite the 1000
// further right.
TEST(Mod1dText, SoundingsAreEvenlySpacedAndWindowed)
{
    const std::string text = Mod1dText(sixColumns(), 5);
    const Expected<Mod1dFile> file = ReadMod1dText(text);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->soundings.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(file->soundings[std::size_t(k)].position, 100.0 * (k + 1));
    EXPECT_EQ(*file->soundings[0].param("grav"), (arofdoubleM {1, 1}));
    EXPECT_EQ(*file->soundings[4].param("grav"), (arofdoubleM {1000, 1000}));
    // The middle sounding: the columns at 250 and 350 weigh alike.
    EXPECT_NEAR((*file->soundings[2].param("grav"))[0], 500.5, 0.05);
    // Two layers but one thickness: the last layer is open downwards.
    EXPECT_EQ(file->soundings[0].thick, (arofdoubleM {10}));
    EXPECT_NE(text.find("sounding_1_line_pos:   1.00000000000000E+0002\r\n"), std::string::npos);
    EXPECT_NE(text.find("par_thick:  1.00000000000000E+0001\r\n"), std::string::npos);
    EXPECT_EQ(text.find("_XYZ"), std::string::npos);
}

TEST(Mod1dText, CountOfSoundingsAndNarrowMeshes)
{
    EXPECT_EQ(SoundingCount("5"), 5);
    for (const char *bad : {"0", "1001", "2.5", "-3", "many", "123456789"})
        EXPECT_FALSE(SoundingCount(bad)) << bad;
    Mod1dWriteInput in = sixColumns();
    // Coinciding nodes give columns of zero width, where a weighted mean could divide by zero and
    // write NaN.
    in.xnodes = {0, 0, 0, 0, 0, 0, 0};
    const Expected<Mod1dFile> file = ReadMod1dText(Mod1dText(in, 1));
    ASSERT_TRUE(file);
    for (double v : *file->soundings[0].param("grav"))
        EXPECT_TRUE(std::isfinite(v));
}

TEST(Mod1dText, PlanPointsAndMagneticOnlyLines)
{
    Mod1dWriteInput in = sixColumns();
    in.hasgrav = false;
    in.hasmag = true;
    in.mag = in.grav;
    // Supplying this function is what makes the XYZ line appear. A single sounding sits in the
    // middle at 300 m, giving 1300 and 2000, with 0 as the third value.
    in.planPoint = [](double x) { return complexM {1000 + x, 2000}; };
    const std::string text = Mod1dText(in, 1);
    EXPECT_NE(text.find("pars_names: mag\r\n"), std::string::npos);
    EXPECT_NE(text.find("sounding_1_XYZ:  1.30000000000000E+0003  2.00000000000000E+0003  "
                        "0.00000000000000E+0000\r\n"),
              std::string::npos);
    MeshModel mesh = meshOf(in.xnodes, in.znodes, true);
    const MeshModel before = mesh;
    // The mesh reader needs gravity values.
    EXPECT_FALSE(Load1dModel1(*ReadMod1dText(text), mesh, 1, true));
    EXPECT_EQ(mesh.grids, before.grids);
}

TEST(Mod1dText, ReadBackIntoTheMeshReproducesALayeredModel)
{
    Mod1dWriteInput in = sixColumns();
    in.hasmag = true;
    // Columns are identical sideways, so averaging over neighbours changes nothing and the round
    // trip can be compared exactly.
    in.grav = ararofdoubleM(6, arofdoubleM {2.5, -1.5});
    in.mag = ararofdoubleM(6, arofdoubleM {100, 300});
    MeshModel mesh = meshOf(in.xnodes, in.znodes, true);
    ASSERT_TRUE(Load1dModel1(*ReadMod1dText(Mod1dText(in, 5)), mesh, 0, true));
    EXPECT_EQ(mesh.grids[0], in.grav);
    EXPECT_EQ(mesh.secondgrid, in.mag);
}

TEST(Mod1dText, KilometreFilesAndColumnsAtSoundings)
{
    const std::string text = "UNITS: KM\nsounding_number: 2\n"
                             "sounding_1_title: 1\nsounding_1_line_pos: 0.05\npar_grav: 1 2\n"
                             "par_thick: 0.01\npar_grav_range: 0 1\n"
                             "sounding_2_title: 2\nsounding_2_line_pos: 0.15\n"
                             "sounding_2_xyz: 1 2\npar_grav: 3 4\npar_thick: 0.01\n";
    const Expected<Mod1dFile> file = ReadMod1dText(text);
    ASSERT_TRUE(file);
    // Here the reader itself converts to metres, 0.05 km to 50 m, unlike the 2D reader, which
    // leaves that to ConvertModelUnits.
    EXPECT_EQ(file->soundings[0].position, 50.0);
    EXPECT_EQ(file->soundings[1].thick, (arofdoubleM {10}));
    MeshModel mesh = meshOf({0, 100, 200}, {0, 10, 20});
    ASSERT_TRUE(Load1dModel1(*file, mesh, 0, false));
    // Column centres at 50 and 150 are the soundings' positions.
    EXPECT_EQ(mesh.grids[0], (ararofdoubleM {{1, 2}, {3, 4}}));

    std::vector<std::array<double, 3>> rows;
    // The second argument is an index into the Mod1dKinds table; the kind stored in a borehole is
    // numbered separately, and index 4 gives kind 3 here. The rows receive the plan points, of
    // which this text has one, with its third coordinate absent.
    const arcar holes = Mod1dBoreholes(*file, 4, rows, "f.mod1d");
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], 1000.0);
    EXPECT_TRUE(isMissing(rows[0][2]));
    EXPECT_EQ(holes[1].samples[1].re, 10.0);
    EXPECT_EQ(holes[0].kind, 3);
    EXPECT_TRUE(isMissing(holes[1].planx)); // one row for two boreholes
}

TEST(Mod1dText, ResistivityBoreholesAreLogarithmic)
{
    const std::string text = "sounding_number: 1\nsounding_1_title: 1\n"
                             "sounding_1_line_pos: 30\npar_ro: 10 100\npar_mag: 1 2\n"
                             "par_thick: 5\n";
    const Expected<Mod1dFile> file = ReadMod1dText(text);
    ASSERT_TRUE(file);
    const std::vector<int> kinds = Mod1dKindsPresent(*file);
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_STREQ(Mod1dKinds()[std::size_t(kinds[0])].caption, "rho");
    std::vector<std::array<double, 3>> rows;
    const arcar holes = Mod1dBoreholes(*file, kinds[0], rows, "f.mod1d");
    ASSERT_EQ(holes.size(), 1u);
    const carotagedata &b = holes[0];
    EXPECT_EQ(b.kind, 1);
    EXPECT_TRUE(b.logscale);
    EXPECT_EQ(b.position, 30.0);
    EXPECT_EQ(b.width, 1.0);
    // A staircase of two points per layer, at its top and its bottom, so depth 5 occurs twice. The
    // open last layer is carried on by 0.5 m to be visible.
    EXPECT_EQ(b.samples, (arofcomplexM {{0, 10}, {5, 10}, {5, 100}, {5.5, 100}}));
    // The samples stay in plain resistivity, while the shown samples and the value range are
    // logarithms; the two must not be mixed.
    EXPECT_DOUBLE_EQ(b.shownsamples[2].im, std::log(100.0));
    EXPECT_DOUBLE_EQ(b.valuemin, std::log(10.0));
    EXPECT_EQ(b.labels.size(), 4u);
    // Text without soundings is a valid empty file, whereas a sounding cut off at a key without a
    // value is an error.
    EXPECT_TRUE(ReadMod1dText("no soundings here\n")->soundings.empty());
    EXPECT_FALSE(ReadMod1dText("sounding_number: 1\nsounding_1_title: 1\nline_pos:\n"));
}

// ---------------------------------------------------------------------------------------------

ararofdoubleM numberedGrid(std::size_t columns, std::size_t rows)
{
    ararofdoubleM g(columns, arofdoubleM(rows));
    for (std::size_t c = 0; c < columns; ++c)
        for (std::size_t r = 0; r < rows; ++r)
            g[c][r] = double(c * 10 + r);
    return g;
}

TEST(Selections, BlockMovesToTheNewCorner)
{
    const ararofdoubleM grid = numberedGrid(14, 5);
    ararofboolM selected(14, arofboolM(5, false));
    for (std::size_t c = 5; c <= 7; ++c)
        for (std::size_t r = 2; r <= 3; ++r)
            selected[c][r] = true;
    const std::string text = SelectionText(grid, selected);
    // Positions are stored relative to the upper left corner of the selected block, so cell (5, 2)
    // is written as 0 0.
    EXPECT_EQ(TextLines(text).front(), "0 0  5.20000000000000E+0001 ");
    EXPECT_EQ(TextLines(text).size(), 6u);

    ararofdoubleM target(14, arofdoubleM(5, -1.0));
    ararofboolM corner(14, arofboolM(5, false));
    // The target corner is the smallest selected column with the smallest selected row, here (10,
    // 0). The second cell checks that a further selected cell does not move it.
    corner[10][0] = corner[11][3] = true;
    LoadSelectionText(text, target, corner);
    for (std::size_t c = 0; c < 14; ++c)
        for (std::size_t r = 0; r < 5; ++r) {
            const bool inside = c >= 10 && c <= 12 && r <= 1;
            EXPECT_EQ(target[c][r], inside ? grid[c - 5][r + 2] : -1.0) << c << "," << r;
        }
    // Nothing selected: the upper left corner; lines beyond the grid are skipped.
    ararofdoubleM small(2, arofdoubleM(2, -1.0));
    // The block is three columns wide and the grid two, so its last column is dropped as well. The
    // position 1e300 must be rejected before it is converted to an integer, which could not hold
    // it.
    LoadSelectionText(text + "5 0 9\n-1 0 9\n1e300 0 9\n", small, {});
    EXPECT_EQ(small, (ararofdoubleM {{52, 53}, {62, 63}}));
    EXPECT_EQ(SelectionText(grid, ararofboolM(14, arofboolM(5, false))), "");
}

TEST(Logs, ExtractThenLoadReproducesTheColumn)
{
    const arofdoubleM z = {0, 10, 30, 60};
    ararofdoubleM grid = {{1, 2, 4}, {3, 6, 8}, {5, 5, 5}};
    EXPECT_EQ(ColumnOfDistance({0, 10, 20, 30}, 10), 1);
    // A node belongs to the column on its right, so the last node has none and gives -1.
    EXPECT_EQ(ColumnOfDistance({0, 10, 20, 30}, 30), -1);
    // The two column numbers span a range and may come in descending order. Columns 0 and 1 are
    // averaged arithmetically, so the second row is (2 + 6) / 2 = 4, written as centre depth,
    // value, top and bottom.
    const std::string text = Extract1DLogText(grid, z, 1, 0);
    EXPECT_EQ(TextLines(text)[1],
              " 2.00000000000000E+0001  4.00000000000000E+0000  "
              "1.00000000000000E+0001  3.00000000000000E+0001");
    ararofdoubleM target(3, arofdoubleM(3, 0.0));
    // The range 2 to 2 writes a single column; column 0 must keep its zeros.
    Load1DLog(ReadLogRows(text), target, z, 2, 2);
    EXPECT_EQ(target[2], (arofdoubleM {2, 4, 6}));
    EXPECT_EQ(target[0], (arofdoubleM {0, 0, 0}));
}

TEST(Logs, FineLogGivesTheOverlapWeightedHarmonicMean)
{
    // Log rows 0-5 (2), 5-8 (4), 8-... (1), one of value 0 ignored; mesh rows 0-10 and 10-20.
    const std::string text = "2.5 2 0 5\n6.5 4 5 8\n7 0 7 8\nheader line\n9 1 8 10\n";
    ararofdoubleM grid(1, arofdoubleM(2, 0.0));
    Load1DLog(ReadLogRows(text), grid, {0, 10, 20}, 0, 0);
    // 10 / (2.5 + 0.75 + 2), about 1.905. The zero value has to be skipped because a harmonic mean
    // divides by it.
    EXPECT_DOUBLE_EQ(grid[0][0], 10.0 / (5 / 2.0 + 3 / 4.0 + 2 / 1.0));
    // The mesh row from 10 to 20 lies below the log and takes its last value.
    EXPECT_DOUBLE_EQ(grid[0][1], 1.0);
}

TEST(Geosoft, SmallMeshTable)
{
    GeosoftInput in;
    in.lineName = "L1";
    in.xnodes = {0, 10, 20, 30};
    // Depths belong to the nodes of the profile, so they can follow the relief; node 1 lies 2
    // lower than the others.
    in.nodeZ = ararofdoubleM(4, arofdoubleM {0, 5, 15});
    in.nodeZ[1] = {2, 7, 17};
    in.displayOffset = -100;
    in.cells = {{1, 2}, {3, 4}, {5, 6}};
    const std::string text = GeosoftDatText(in);
    // These are views into the text, which must therefore stay alive in a named variable; the same
    // holds for magText below.
    const std::vector<std::string_view> lines = TextLines(text);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "profile\tX\tY\tPicket\tZ1\tZ2\tZ3\tGrav1\tGrav2\tGrav3\t");
    const arofstrM row = ParseWordLine(lines[2]);
    ASSERT_EQ(row.size(), 10u);
    EXPECT_EQ(row[0], "L1");
    EXPECT_EQ(row[1], "0");
    EXPECT_EQ(row[2], "0");
    EXPECT_EQ(StrToValue(row[3]), 10.0);
    // Depth 7 with the offset -100 becomes the height -(7 - 100) = 93.
    EXPECT_EQ(StrToValue(row[5]), 93.0);
    // Cell values are moved to nodes by averaging the cells that touch the node: four inside the
    // mesh, a single one at a corner.
    EXPECT_EQ(StrToValue(row[8]), (1 + 2 + 3 + 4) / 4.0); // node (1, 1)
    EXPECT_EQ(StrToValue(ParseWordLine(lines[1])[7]), 1.0); // corner node (0, 0)
    EXPECT_EQ(StrToValue(ParseWordLine(lines[4])[9]), 6.0);

    in.magnetics = true;
    in.geocoords = {{1000, 0}, {1000, 300}};
    const std::string magText = GeosoftDatText(in);
    const std::vector<std::string_view> mag = TextLines(magText);
    EXPECT_NE(mag[0].find("Mag3\t"), std::string_view::npos);
    // Plan points are spread along the profile: the node at 10 of 30 m lies a third of the way
    // from 0 to 300.
    EXPECT_EQ(StrToValue(ParseWordLine(mag[2])[2]), 100.0);
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
