/*
 * Checks the layers text file from both sides: the text the writer produces, what the reader
 * restores, and what happens to a model when the text is foreign, cut or damaged. threeLayers
 * builds a known model, contextOf derives the header data from it, and LayersFileText turns both
 * into text. Reading tests pass that text to ReadLayersText with a model of matching shape, often
 * altered by scrambled first, so that an original value found afterwards must have come from the
 * file. Damaged text still gives a result, with stopped set, while an unsuitable model gives an
 * error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "io/layers_file.h"
#include "numerics/number_text.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// Three layers over 0..100 m: a surface of five boundary nodes, two deeper boundaries, three
// parameter nodes in the top layer and four in the others, density and susceptibility rows with
// limits. Values are those the short form writes exactly.
alayers threeLayers()
{
    alayers m(3);
    const double xs[] = {0, 25, 50, 75, 100};
    for (std::size_t k = 0; k < m.size(); ++k) {
        layer &l = m[k];
        // Layer 0 runs 0, 1.5, 3, 4.5, 6 m. Layer 1 starts at 1 * 20 + 3.25 = 23.25 m and layer 2
        // at 43.25 m, so the boundaries never cross.
        for (int j = 0; j < 5; ++j)
            l.boundary.push_back({xs[j], k * 20.0 + j * 1.5 + (k == 0 ? 0.0 : 3.25)});
        // Only the middle boundary starts out fixed. The round trip needs this to show that
        // reading clears the flags, since scrambled leaves them alone.
        l.boundaryfixed.assign(5, k == 1);
        l.nodecount = k == 0 ? 3 : 4;
        // Kinds lie ten apart and layers half a unit, so a row that lands in the wrong kind or
        // layer shows as a wrong value. Layer 1, kind 1, node 2 holds 1.5 + 10 + 0.5 + 0.5 = 12.5.
        for (int kind = 0; kind < 4; ++kind) {
            for (int j = 0; j < l.nodecount; ++j)
                l.params[kind].push_back(1.5 + kind * 10 + k * 0.5 + j * 0.25);
            l.paramfixed[kind].assign(l.nodecount, false);
            // All four kinds of a layer share one pair, so these limits tell layers apart but not
            // kinds.
            l.paramlimits[kind] = {0.5 + k, 40.0 + k};
        }
        // The top layer gets limits too, {0, 100}, although its block has no line for them; they
        // serve to show that the file leaves them out.
        l.thicknesslimits = {k * 2.0, 100.0 + k};
    }
    return m;
}

// X nodes and relief come from the top boundary, so the context always agrees with the model it is
// written with; m must hold at least one layer. With density and susceptibility on, each block
// gets a grav and a mag row, and tests flip the flags to get other rows.
LayersFileContext contextOf(const alayers &m)
{
    LayersFileContext c;
    c.programName = "kestrane";
    for (const complexM &p : m[0].boundary) {
        c.xnodes.push_back(p.re);
        c.relief.push_back(p.im);
    }
    c.zbottom = 250.0;
    c.topoShift = 12.5;
    c.density = true;
    c.susceptibility = true;
    return c;
}

// A model of the same shape with every value changed, the file's to restore.
alayers scrambled(alayers m)
{
    // X positions, node counts and fixed flags stay as they were: the tests compare node by node
    // and need the same shape.
    for (layer &l : m) {
        for (complexM &p : l.boundary)
            p.im += 7.0;
        for (auto &row : l.params)
            for (double &v : row)
                v = -3.0;
        // threeLayers gives no negative limits, so a pair that was not read from the file is
        // recognisable, here and for the thickness below.
        for (complexM &lim : l.paramlimits)
            lim = {-9.0, 9.0};
        l.thicknesslimits = {-1.0, -1.0};
    }
    return m;
}

// Splits at CR LF only. A lone LF stays inside its line, so a text containing one has more LF
// characters than lines, which is how the writer test detects it. The text is expected to end with
// CR LF.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(LayersFile, WritesTheHeaderBlocksAndNumbersInTheirForms)
{
    const alayers m = threeLayers();
    LayersFileContext c = contextOf(m);
    // The pairs are flattened at the end of the fifth line in the short form, where a whole number
    // has no decimals and these fractions get two: 30.50 beside 31.
    c.geocoords = {{30.5, 59.25}, {31, 60}};
    const std::string text = LayersFileText(m, c);
    const auto lines = linesOf(text);
    // Every line ends with CR LF, none with a lone LF.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              static_cast<long>(lines.size()));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "DarvLayers data ver 1.0");
    EXPECT_EQ(lines[1], "kestrane");
    EXPECT_EQ(lines[2], "units: m");
    EXPECT_EQ(lines[3], "NumLay: 3");
    EXPECT_EQ(lines[4], "MinMaxX:  0.00000000000000E+0000  1.00000000000000E+0002 logbottom:  "
                        "2.50000000000000E+0002 topo_shift:  1.25000000000000E+0001 geocoord: "
                        "30.50 59.25 31 60");
    EXPECT_EQ(lines[5], "bound1");
    EXPECT_EQ(lines[6].substr(0, 24), " 0.00000000000000E+0000 ");
    // Each X takes 24 characters: a place for the sign, 22 for the number and one space. Five
    // nodes make 120, with no keyword or line number around them.
    EXPECT_EQ(lines[6].size(), 5u * 24u);
    // The first block has no thickness limits: its rows follow the relief.
    EXPECT_EQ(lines[8], "grav 1.50 1.75 2");
    EXPECT_EQ(lines[9], "MinMax:  5.00000000000000E-0001  4.00000000000000E+0001");
    EXPECT_EQ(lines[10], "mag 11.50 11.75 12");
    EXPECT_EQ(lines[12], "bound2");
    // In deeper blocks a MinMax line follows the depths directly and holds the thickness limits:
    // for layer 1, 1 * 2 = 2 and 100 + 1 = 101. It makes these blocks one line longer than the
    // first.
    EXPECT_EQ(lines[15], "MinMax:  2.00000000000000E+0000  1.01000000000000E+0002");
}

TEST(LayersFile, RoundTripRestoresBoundariesValuesAndLimits)
{
    const alayers original = threeLayers();
    const LayersFileContext c = contextOf(original);
    const std::string text = LayersFileText(original, c);
    ASSERT_TRUE(IsLayersFileText(text));

    alayers model = scrambled(original);
    const auto read = ReadLayersText(text, 0.0, model);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->stopped) << read->stopped->message;
    EXPECT_EQ(read->layersRead, 3);
    EXPECT_EQ(read->fileLayerCount, 3);
    // The top layer has 3 parameter nodes and the deeper ones 4, hence two separate counts in the
    // result.
    EXPECT_EQ(read->firstNodeCount, 3);
    EXPECT_EQ(read->nodeCount, 4);
    EXPECT_EQ(read->boundaryNodeCount, 5);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(model[k].boundary.size(), 5u);
        for (std::size_t j = 0; j < 5; ++j) {
            EXPECT_DOUBLE_EQ(model[k].boundary[j].re, original[k].boundary[j].re);
            EXPECT_NEAR(model[k].boundary[j].im, original[k].boundary[j].im, 1e-12);
            // Layer 1 went in with its flags set, so this fails if reading merely leaves them
            // alone.
            EXPECT_FALSE(model[k].boundaryfixed[j]);
        }
        // Only the two kinds switched on in the context have rows to restore.
        for (int kind : {0, 1}) {
            ASSERT_EQ(model[k].params[kind].size(), original[k].params[kind].size());
            for (std::size_t j = 0; j < model[k].params[kind].size(); ++j)
                EXPECT_NEAR(model[k].params[kind][j], original[k].params[kind][j], 1e-12);
            EXPECT_EQ(model[k].paramlimits[kind], original[k].paramlimits[kind]);
        }
        // Rows not written keep the model's values.
        EXPECT_EQ(model[k].params[2], arofdoubleM(original[k].params[2].size(), -3.0));
    }
    // Thickness limits of every layer but the first, which the file does not carry.
    EXPECT_EQ(model[0].thicknesslimits, (complexM{-1.0, -1.0}));
    EXPECT_EQ(model[1].thicknesslimits, original[1].thicknesslimits);
    EXPECT_EQ(model[2].thicknesslimits, original[2].thicknesslimits);
    // Written again, the model gives the same bytes.
    EXPECT_EQ(LayersFileText(model, c), text);
}

TEST(LayersFile, ShiftMovesPositionsAlongTheLineOnly)
{
    // A boundary deepening by 0.1 m per metre over 0..400 m, a density row rising along it.
    alayers m(2);
    for (layer &l : m) {
        for (int j = 0; j <= 4; ++j)
            l.boundary.push_back({j * 100.0, 10.0 + j * 10.0});
        l.boundaryfixed.assign(5, false);
        // As many parameter nodes as boundary nodes, so node 2 lies at 200 m in both and the same
        // shift can be followed in depths and values.
        l.nodecount = 5;
        for (int j = 0; j <= 4; ++j)
            l.params[0].push_back(2.0 + j * 0.1);
        l.paramfixed[0].assign(5, false);
    }
    LayersFileContext c = contextOf(m);
    // The layers hold values of kind 0 only, so the mag rows are switched off.
    c.susceptibility = false;
    const std::string text = LayersFileText(m, c);
    alayers model = m;
    // The shift is added to the file's positions, then values are taken at the model's own nodes.
    // The file's node at 100 m has depth 10 + 10 = 20 and density 2.0 + 0.1 = 2.1; moved by 100 it
    // meets the model's node at 200 m.
    const auto read = ReadLayersText(text, 100.0, model);
    ASSERT_TRUE(read);
    ASSERT_FALSE(read->stopped);
    // At x = 200 the file's values of x = 100 arrive; before the shifted start the first holds.
    EXPECT_DOUBLE_EQ(model[1].boundary[2].re, 200.0);
    EXPECT_NEAR(model[1].boundary[2].im, 20.0, 1e-12);
    EXPECT_NEAR(model[1].boundary[0].im, 10.0, 1e-12);
    EXPECT_NEAR(model[1].params[0][2], 2.1, 1e-12);
    EXPECT_NEAR(model[1].params[0][0], 2.0, 1e-12);
}

TEST(LayersFile, AOneValueRowFillsTheLayerAndAForeignHeaderIsNotRead)
{
    alayers m = threeLayers();
    // The header announces 2 layers while three blocks follow, and the third layer must still be
    // filled. The first block goes straight from depths to its row; the others need their
    // thickness MinMax line in between.
    const std::string text = "DARVLAYERS\r\nx\r\nunits: m\r\nNumLay: 2\r\n"
                             "MinMaxX: 0 100 logbottom: 0 topo_shift: 0 geocoord:\r\n"
                             "bound1\r\n0 100\r\n0 0\r\nmag 7\r\nMinMax: 1 9\r\n"
                             "bound2\r\n0 100\r\n30 30\r\nMinMax: 0 0\r\nmag 8\r\nMinMax: 2 9\r\n"
                             "bound3\r\n0 100\r\n60 60\r\nMinMax: 0 0\r\nmag 9\r\nMinMax: 2 9\r\n";
    // The name is recognised in capitals too, but only at the start of the text: the sample below
    // that has it on the second line is refused.
    ASSERT_TRUE(IsLayersFileText(text));
    const auto read = ReadLayersText(text, 0.0, m);
    ASSERT_TRUE(read);
    ASSERT_FALSE(read->stopped);
    // The single value is repeated up to the layer's own node count, 3 in the top layer and 4
    // below.
    EXPECT_EQ(m[0].params[1], arofdoubleM(3, 7.0));
    EXPECT_EQ(m[1].params[1], arofdoubleM(4, 8.0));
    EXPECT_EQ(m[2].params[1], arofdoubleM(4, 9.0));

    EXPECT_FALSE(IsLayersFileText("Layers data ver 1.0\r\nDarvLayers\r\n"));
    EXPECT_FALSE(IsLayersFileText(""));
}

// A kind the model holds no values of is written as an empty row; read back, it leaves the
// values as they are and takes its limits.
TEST(LayersFile, AnEmptyRowKeepsTheValuesAndTakesTheLimits)
{
    alayers m = threeLayers();
    for (layer &l : m)
        l.params[1].clear();
    const std::string text = LayersFileText(m, contextOf(m));
    // Keyword and following space are written even without numbers, so the limits line after them
    // still has its row.
    EXPECT_NE(text.find("\r\nmag \r\n"), std::string::npos);
    alayers model = scrambled(threeLayers());
    const auto read = ReadLayersText(text, 0.0, model);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->stopped);
    EXPECT_EQ(model[2].params[1], arofdoubleM(4, -3.0));
    // Layer 2 takes {2.5, 42} from the file in place of the scrambled {-9, 9}.
    EXPECT_EQ(model[2].paramlimits[1], m[2].paramlimits[1]);
    EXPECT_NEAR(model[2].params[0][0], m[2].params[0][0], 1e-12);
}

TEST(LayersFile, AGravityOnlyLineWritesOnlyDensityRows)
{
    const alayers m = threeLayers();
    LayersFileContext c = contextOf(m);
    c.susceptibility = false;
    const std::string text = LayersFileText(m, c);
    int grav = 0;
    for (const std::string &line : linesOf(text)) {
        // Searching backwards from position 0 can match only at the start, so the result is 0
        // exactly when the line begins with the keyword.
        EXPECT_NE(line.rfind("mag ", 0), 0u) << line;
        EXPECT_NE(line.rfind("rho ", 0), 0u) << line;
        EXPECT_NE(line.rfind("vel ", 0), 0u) << line;
        grav += line.rfind("grav ", 0) == 0;
    }
    EXPECT_EQ(grav, 3);
    alayers model = scrambled(m);
    ASSERT_TRUE(ReadLayersText(text, 0.0, model));
    // A kind without a row in the file keeps its limits as well as its values.
    EXPECT_EQ(model[1].params[1], arofdoubleM(4, -3.0));
    EXPECT_EQ(model[1].paramlimits[1], (complexM{-9.0, 9.0}));
    EXPECT_NEAR(model[1].params[0][3], m[1].params[0][3], 1e-12);
}

TEST(LayersFile, AModelOfFewerThanTwoLayersIsRefusedUnchanged)
{
    const alayers m = threeLayers();
    const std::string text = LayersFileText(m, contextOf(m));
    // Here there is no result at all, only an error, unlike damaged text, which returns a result
    // saying where it stopped.
    for (std::size_t n : {0u, 1u}) {
        alayers model(m.begin(), m.begin() + static_cast<long>(n));
        const alayers before = model;
        const auto read = ReadLayersText(text, 0.0, model);
        ASSERT_FALSE(read);
        EXPECT_FALSE(read.error().message.empty());
        EXPECT_EQ(model, before);
    }
}

// A file cut after each of its lines stops with a message; the layers whose blocks were whole
// have the file's values, the others keep their own.
TEST(LayersFile, AFileCutAfterAnyLineStopsWithAMessageAndKeepsWhatWasRead)
{
    const alayers original = threeLayers();
    const std::string text = LayersFileText(original, contextOf(original));
    const alayers start = scrambled(original);
    std::size_t cut = 0;
    int cuts = 0;
    // cut moves just past each CR LF, so every prefix consists of whole lines; the full text is
    // left out because it must not stop. The header has 5 lines and the blocks 7, 8 and 8, which
    // makes 28 lines and 27 cuts.
    while ((cut = text.find("\r\n", cut)) != std::string::npos) {
        cut += 2;
        if (cut == text.size())
            break;
        ++cuts;
        SCOPED_TRACE(cut);
        alayers model = start;
        const auto read = ReadLayersText(std::string_view(text).substr(0, cut), 0.0, model);
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->stopped.has_value());
        EXPECT_FALSE(read->stopped->message.empty());
        for (int k = 0; k < 3; ++k) {
            // The reader's own count decides what to expect. With layersRead at 1, layer 0 must
            // have the file's depth 3 at node 2, and layer 1 the scrambled 26.25 + 7 = 33.25.
            const layer &expected = k < read->layersRead ? original[k] : start[k];
            EXPECT_NEAR(model[k].boundary[2].im, expected.boundary[2].im, 1e-12) << k;
            EXPECT_NEAR(model[k].params[0][1], expected.params[0][1], 1e-12) << k;
        }
    }
    // Fails if the loop found no line ends and therefore checked nothing.
    EXPECT_GT(cuts, 20);
}

TEST(LayersFile, DamagedRowsStopWithTheLineNamed)
{
    struct Case {
        const char *name;
        const char *text;
        int layersRead;
    };
    const char *head = "DarvLayers\r\nx\r\nunits: m\r\nNumLay: 3\r\nMinMaxX: 0 100\r\n";
    const Case cases[] = {
        {"no layer count", "DarvLayers\r\nx\r\nunits: m\r\nNumLay: many\r\nMinMaxX: 0 1\r\n", 0},
        {"one X", "DarvLayers\r\nx\r\nunits: m\r\nNumLay: 3\r\nMinMaxX: 0\r\n", 0},
        {"depths fewer than X", "bound1\r\n0 50 100\r\n0 0\r\n", 0},
        {"empty boundary", "bound1\r\n\r\n\r\n", 0},
        {"row limits without numbers",
         "bound1\r\n0 100\r\n0 0\r\ngrav 2\r\nMinMax: low high\r\n", 0},
        {"limits missing",
         "bound1\r\n0 100\r\n0 0\r\ngrav 2\r\nMinMax: 0 0\r\nbound2\r\n0 100\r\n5 5\r\nMinMax:\r\n",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        // Block samples get a valid header in front and a third block behind, so reading meets the
        // damaged row before the text runs out. The two header samples are used as they stand.
        if (text.rfind("bound", 0) == 0)
            text = head + text + "bound3\r\n0 1\r\n0 0\r\nMinMax: 0 0\r\n";
        alayers model = threeLayers();
        const alayers before = model;
        const auto read = ReadLayersText(text, 0.0, model);
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->stopped.has_value());
        EXPECT_NE(read->stopped->message.find("line"), std::string::npos);
        EXPECT_EQ(read->layersRead, c.layersRead);
        // Comparing whole layers shows that a block reaches the model complete or not at all: the
        // row "grav 2" before the bad limits must leave no trace.
        for (int k = c.layersRead; k < 3; ++k)
            EXPECT_EQ(model[k], before[k]);
    }
}

TEST(LayersFile, SavesUnderTheLayExtensionAndReadsTheBytesBack)
{
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "layers_file";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = LayersFileName(dir / "model.txt");
    EXPECT_EQ(file.extension(), ".lay");
    const alayers m = threeLayers();
    ASSERT_TRUE(SaveLayersFile(file, m, contextOf(m)));
    const auto bytes = ReadLayersFileBytes(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, LayersFileText(m, contextOf(m)));
    EXPECT_FALSE(ReadLayersFileBytes(dir / "absent.lay"));
    // A folder is an error just like an absent file, not a file without bytes.
    EXPECT_FALSE(ReadLayersFileBytes(dir));
}

// Read for display: the writer's file gives its boundaries and rows under the reader's own kind
// numbers, in metres.
TEST(LayersFile, ReadForDisplayKeepsTheFilesRowsByKeyword)
{
    const alayers m = threeLayers();
    LayersFileContext c = contextOf(m);
    // Adds a rho row to each block, taken from the model's kind 3. The display reader numbers
    // kinds differently: rho 0, mag 2, grav 3, where the model has 3, 1 and 0.
    c.resistivity = true;
    const std::string text = LayersFileText(m, c);
    const auto read = ReadImportLayers(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bottom, 250.0);
    EXPECT_EQ(read->topoShift, 12.5);
    ASSERT_EQ(read->layers.size(), 3u);
    EXPECT_EQ(read->names[0], "rho");
    EXPECT_EQ(read->names[2], "mag");
    EXPECT_EQ(read->names[3], "grav");
    // Kinds that have no row in the file are recognised by their empty name.
    EXPECT_TRUE(read->names[1].empty() && read->names[4].empty() && read->names[5].empty());
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(read->layers[k].params[0], m[k].params[3]) << k; // rho
        EXPECT_EQ(read->layers[k].params[3], m[k].params[0]) << k; // grav
        EXPECT_EQ(read->layers[k].params[2], m[k].params[1]) << k; // mag
        EXPECT_EQ(read->layers[k].nodecount, m[k].nodecount) << k;
        EXPECT_EQ(read->layers[k].boundary.size(), 5u);
    }
    EXPECT_EQ(read->layers[1].boundary, m[1].boundary);

    // Kilometres by the file's third line; a fifth line of three numbers has no topo shift.
    std::string km = text;
    // Only the unit word changes, so the same numbers come back a thousand times larger: the
    // bottom 250 as 250000, node 2 at 50 as 50000.
    km.replace(km.find("units: m"), 8, "units: km");
    const std::size_t shift = km.find(" topo_shift:");
    // Erasing up to the line end takes the geocoord part along and leaves the X range and the
    // bottom as the three numbers.
    km.erase(shift, km.find("\r\n", shift) - shift);
    const auto inKm = ReadImportLayers(km);
    ASSERT_TRUE(inKm);
    EXPECT_EQ(inKm->bottom, 250000.0);
    EXPECT_EQ(inKm->topoShift, 0.0);
    EXPECT_EQ(inKm->layers[1].boundary[2].re, 50000.0);

    // Not a layers file, or too few numbers on the fifth line: nothing.
    EXPECT_FALSE(ReadImportLayers("1 2 3\n"));
    std::string cut = text;
    const std::size_t five = cut.find("MinMaxX:");
    cut.replace(five, cut.find("\r\n", five) - five, "MinMaxX: 0 100");
    EXPECT_FALSE(ReadImportLayers(cut));
}


}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
