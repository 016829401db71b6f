/*
 * Checks the binary borehole file and the older text list of data files. The binary form is a
 * plain row of eight-byte doubles: 103 of them as a header, then the records one after another.
 * ParseCrtBytes gives the contents as stored, while ReadCrtBytes goes on to scale lengths, project
 * positions and compute the values for drawing. Input comes from two sources: fixture builds its
 * bytes without the writer, so that reader and writer cannot share a mistake, and hole makes
 * records that go through CrtFileBytes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "boreholes/crt_file.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Builds borehole-file bytes value by value, independently of the writer.
struct Bytes {
    // Values are only appended, so the order of the calls is the layout of the file.
    std::string s;
    void d(double v)
    {
        // The lowest byte goes first whatever the machine's own order: 1.0 becomes six zero bytes,
        // then F0 and 3F.
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int k = 0; k < 8; ++k)
            s.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
    }
    void str(std::string_view cp1251)
    {
        // A text is its length followed by one double per character, so a text of 7 characters
        // takes 8 doubles, 64 bytes.
        d(double(cp1251.size()));
        // The cast keeps the codes in 0..255; with a signed char the byte EA would be written as
        // -22 instead of 234.
        for (char c : cp1251)
            d(static_cast<unsigned char>(c));
    }
    void header(double unit, double n)
    {
        // This is double 0. The filler takes 1 to 100, the unit flag is 101 and the count of
        // records is 102, so the first record starts at double 103. Other tests rely on these
        // positions.
        d(153.0);
        for (int k = 0; k < 100; ++k)
            d(123456789.0);
        d(unit);
        d(n);
    }
    // One record; `samples` as (depth, value) doubles.
    void record(std::string_view caption, double position, int kind, std::vector<double> samples,
                std::vector<double> bottoms, double planz, double planx, double plany,
                double angle)
    {
        str(caption);
        d(position);
        d(2.0);    // width
        d(kind);
        d(1);      // norming
        d(kind == 3 ? 1 : 0); // data index
        d(1);      // log flag
        str("src.txt");
        d(-1.0);
        d(1.0);    // band
        // The samples arrive as a flat row of depths and values, so half its length is the number
        // of samples.
        d(double(samples.size() / 2));
        for (double v : samples)
            d(v);
        // An array is its length followed by its items. These three have fixed contents that do
        // not depend on the number of layers.
        d(2); d(255); d(65280);   // colours
        d(2); d(0); d(9);         // patterns
        d(1); str("sand");        // labels
        d(1.0); d(2.0);           // value limits
        d(16711680);              // colour of a curve
        d(5.5);                   // mean
        d(double(bottoms.size()));
        // The thicknesses are the differences of the bottoms: 5, 12, 30 gives 5, 7, 18.
        for (std::size_t k = 0; k < bottoms.size(); ++k)
            d(bottoms[k] - (k ? bottoms[k - 1] : 0.0));
        d(double(bottoms.size()));
        for (double v : bottoms)
            d(v);
        d(7.25); // extra value
        // The filler must equal what the writer puts here, since one test compares a rewritten
        // file byte by byte.
        for (int k = 0; k < 95; ++k)
            d(123456789.0);
        d(planz);
        d(planx);
        d(plany);
        // The angle is stored twice, with a 0 after each.
        d(angle);
        d(0.0);
        d(angle);
        d(0.0);
    }
};

std::string fixture()
{
    Bytes b;
    // The count must match the number of records appended below, one for each kind from 0 to 3.
    b.header(1.0, 4);
    b.record("curve", 100.0, 0, {0, 10, 5, 20, 10, 40}, {}, 12.0, 5000.0, 6000.0, 15.0);
    b.record("value", 200.0, 1, {0, 1, 5, 1}, {5}, 13.0, 5100.0, 6100.0, 0.0);
    // The caption is in code page 1251. The samples are already the layer steps for the bottoms 5,
    // 12 and 30; the writer derives them from the bottoms, so other samples would not come back
    // byte for byte.
    b.record("\xEA\xE2\xE0\xF0\xF6", 300.0, 2, {0, 0, 5, 0, 5, 0, 12, 0, 12, 0, 30, 0},
             {5, 12, 30}, 14.0, 5200.0, 6200.0, 0.0);
    b.record("field", 400.0, 3, {0, 2, 8, 3}, {8}, 15.0, 5300.0, 6300.0, 0.0);
    return b.s;
}

carotagedata hole(int kind, double position, std::string caption)
{
    carotagedata b;
    b.kind = kind;
    b.position = position;
    b.caption = std::move(caption);
    b.width = 1.5;
    // Three samples but two layers: the samples are not layer steps, which lets a test see where
    // the writer replaces them.
    b.samples = {{0, 3}, {4, 5}, {9, 4}};
    b.colors = {255, 0};
    b.patterns = {3, 12};
    b.labels = {"clay", "sand"};
    b.thicknesses = {4, 5};
    b.bottoms = {4, 9};
    // Plan points follow from the position, so boreholes at different positions cannot be mixed up
    // unnoticed.
    b.planx = 1000 + position;
    b.plany = 2000 + position;
    b.planz = 50;
    b.angle = kind == 0 ? 10.0 : 0.0;
    b.color = 0xFF0000;
    b.dataindex = kind == 3 ? 1 : 0;
    b.extravalue = -3.5;
    return b;
}

// What a file keeps of a record: everything but the drawing's values.
void expectStored(const carotagedata &got, const carotagedata &want)
{
    // Samples are left out because those of lithology change on writing; callers compare them
    // where they should be equal.
    EXPECT_EQ(got.caption, want.caption);
    EXPECT_EQ(got.filename, want.filename);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.logscale, want.logscale);
    EXPECT_EQ(got.position, want.position);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.colors, want.colors);
    EXPECT_EQ(got.patterns, want.patterns);
    EXPECT_EQ(got.labels, want.labels);
    EXPECT_EQ(got.thicknesses, want.thicknesses);
    EXPECT_EQ(got.bottoms, want.bottoms);
    EXPECT_EQ(got.planx, want.planx);
    EXPECT_EQ(got.plany, want.plany);
    EXPECT_EQ(got.planz, want.planz);
    EXPECT_EQ(got.angle, want.angle);
    EXPECT_EQ(got.color, want.color);
    EXPECT_EQ(got.norming, want.norming);
    EXPECT_EQ(got.dataindex, want.dataindex);
    EXPECT_EQ(got.extravalue, want.extravalue);
}

TEST(CrtFile, FixtureIsReadExactlyAndRewrittenByteForByte)
{
    const std::string bytes = fixture();
    const auto parsed = ParseCrtBytes(bytes);
    // An assertion, not an expectation: the lines below read the result, which exists only on
    // success.
    ASSERT_TRUE(parsed) << parsed.error().message;
    ASSERT_EQ(parsed->boreholes.size(), 4u);
    EXPECT_EQ(parsed->unitFlag, 1.0);
    const carotagedata &curve = parsed->boreholes[0];
    EXPECT_EQ(curve.caption, "curve");
    EXPECT_EQ(curve.kind, 0);
    EXPECT_TRUE(curve.logscale);
    EXPECT_EQ(curve.samples.size(), 3u);
    EXPECT_EQ(curve.samples[2].re, 10.0);
    EXPECT_EQ(curve.samples[2].im, 40.0);
    EXPECT_EQ(curve.colors, (arofintM {255, 65280}));
    EXPECT_EQ(curve.patterns, (arofintM {0, 9}));
    EXPECT_EQ(curve.labels, (arofstrM {"sand"}));
    EXPECT_EQ(curve.color, 16711680);
    EXPECT_EQ(curve.extravalue, 7.25);
    EXPECT_EQ(curve.planx, 5000.0);
    EXPECT_EQ(curve.plany, 6000.0);
    EXPECT_EQ(curve.planz, 12.0);
    EXPECT_EQ(curve.angle, 15.0);
    // The captions are UTF-8 in memory, so six bytes of code page 1251 have become twelve.
    EXPECT_EQ(parsed->boreholes[2].caption, "\xD0\xBA\xD0\xB2\xD0\xB0\xD1\x80\xD1\x86"); // "кварц"
    EXPECT_EQ(parsed->boreholes[2].bottoms, (arofdoubleM {5, 12, 30}));
    EXPECT_EQ(parsed->boreholes[3].dataindex, 1);

    // The writer may change the list it is given, such as by filling in an empty caption, so it
    // gets a copy.
    arcar again = parsed->boreholes;
    EXPECT_EQ(CrtFileBytes(again, {}), bytes);
}

TEST(CrtFile, RoundTripOfEveryKind)
{
    arcar holes = {hole(0, 10, "A-1"), hole(1, 20, "B"), hole(2, 30, "\xD0\xA1-3"), hole(3, 40, "")};
    holes[1].logscale = true;
    holes[1].norming = 2;
    const std::string bytes = CrtFileBytes(holes, {});
    EXPECT_EQ(holes[3].caption, "40"); // the formatted position, in memory too
    CrtReadContext ctx;
    // The comparison needs the arrays with one entry per layer, not doubled as MakeLayerSteps
    // leaves them.
    ctx.forSections = false;
    const auto read = ReadCrtBytes(bytes, ctx);
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read->boreholes.size(), holes.size());
    for (std::size_t k = 0; k < holes.size(); ++k) {
        SCOPED_TRACE(k);
        expectStored(read->boreholes[k], holes[k]);
        // For kind 2 the writer puts layer steps in place of the samples, so the original three do
        // not return.
        if (holes[k].kind != 2) {
            EXPECT_EQ(read->boreholes[k].samples, holes[k].samples);
        }
    }
    // The drawing's values are recomputed: logarithms, limits, the robust mean.
    const carotagedata &b = read->boreholes[1];
    // The logarithms are of 3, 5 and 4. The limits are compared by their difference, about 0.51,
    // which a common shift of the curve would not change.
    EXPECT_NEAR(b.meanvalue, std::log(4.0), 0.5);
    EXPECT_NEAR(b.valuemax - b.valuemin, std::log(5.0) - std::log(3.0), 1e-12);
}

TEST(CrtFile, LithologyIsWrittenAsLayerSteps)
{
    carotagedata b = hole(2, 5, "L");
    // Only the bottoms are replaced; thicknesses, colours and labels still describe two layers.
    // The steps must therefore follow the bottoms alone.
    b.bottoms = {5, 12, 30};
    arcar holes = {b};
    const auto parsed = ParseCrtBytes(CrtFileBytes(holes, {}));
    ASSERT_TRUE(parsed);
    arofdoubleM depths;
    for (const complexM &p : parsed->boreholes[0].samples) {
        depths.push_back(p.re);
        EXPECT_EQ(p.im, 0.0);
    }
    EXPECT_EQ(depths, (arofdoubleM {0, 5, 5, 12, 12, 30}));
}

TEST(CrtFile, MissingPlanPointsComeFromReliefAndLine)
{
    carotagedata b = hole(0, 50, "P");
    b.planx = b.plany = b.planz = kMissing;
    arcar holes = {b};
    CrtWriteContext ctx;
    // Position 50 is halfway between the two relief points, so the height is 150. The line
    // function gives the plan point 50 * 2 = 100 and 50 * 3 = 150.
    ctx.relief = {{0, 100}, {100, 200}};
    ctx.linePosToXY = [](double pos) { return complexM{pos * 2, pos * 3}; };
    const auto parsed = ParseCrtBytes(CrtFileBytes(holes, ctx));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->boreholes[0].planz, 150.0);
    EXPECT_EQ(parsed->boreholes[0].planx, 100.0);
    EXPECT_EQ(parsed->boreholes[0].plany, 150.0);
    // Without a line the plan point stays unknown.
    holes[0].planx = kMissing;
    // The empty context has no line, and the missing mark must then survive writing and parsing
    // instead of turning into 0.
    const auto alone = ParseCrtBytes(CrtFileBytes(holes, {}));
    ASSERT_TRUE(alone);
    EXPECT_TRUE(isMissing(alone->boreholes[0].planx));
}

TEST(CrtFile, AppendingRaisesTheCountOnly)
{
    arcar three = {hole(0, 1, "a"), hole(1, 2, "b"), hole(2, 3, "c")};
    arcar two = {hole(3, 4, "d"), hole(0, 5, "e")};
    const std::string old = CrtFileBytes(three, {});
    const auto appended = AppendCrtBytes(old, two, {});
    ASSERT_TRUE(appended) << appended.error().message;
    const auto parsed = ParseCrtBytes(*appended);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->boreholes.size(), 5u);
    EXPECT_EQ(parsed->boreholes[3].caption, "d");
    EXPECT_EQ(parsed->boreholes[4].caption, "e");
    // The header but for the count, and the old records, are unchanged.
    EXPECT_EQ(appended->substr(0, 102 * 8), old.substr(0, 102 * 8));
    // The count is double 102, bytes 816 to 823, so the two comparisons leave out just these eight
    // bytes. The second stops at the old size, before the appended records.
    EXPECT_EQ(appended->substr(103 * 8, old.size() - 103 * 8), old.substr(103 * 8));
}

TEST(CrtFile, AppendingToAnotherUnitOrADamagedFileIsRefused)
{
    arcar three = {hole(0, 1, "a")};
    arcar two = {hole(3, 4, "d")};
    CrtWriteContext km;
    km.unit = LengthUnit::Kilometres;
    const std::string old = CrtFileBytes(three, km);
    // One unit flag in the header holds for all records, so records in metres cannot join a file
    // in kilometres.
    EXPECT_FALSE(AppendCrtBytes(old, two, {}));
    // Nine bytes less removes the last double and a part of the one before it.
    EXPECT_FALSE(AppendCrtBytes(old.substr(0, old.size() - 9), two, km));
    EXPECT_TRUE(AppendCrtBytes(old, two, km));

    // On disk the refused append leaves the file as it was.
    const auto file = std::filesystem::path(::testing::TempDir()) / "append_refused.crt";
    // The last argument chooses between writing a new file, false, and appending to the one there,
    // true.
    ASSERT_TRUE(WriteCrtFile(file, three, km, false));
    EXPECT_FALSE(WriteCrtFile(file, two, {}, true));
    // Text mode could translate line ends on some systems and spoil the comparison of bytes.
    std::ifstream in(file, std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, old);
}

TEST(CrtFile, DamagedFilesGiveTheMessage)
{
    const std::string good = fixture();
    // Returns a copy of the good file with double number at replaced, so each case has one fault
    // and the cases do not affect each other.
    auto withCount = [&good](std::size_t at, double v) {
        std::string s = good;
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int k = 0; k < 8; ++k)
            s[at * 8 + k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
        return s;
    };
    // Double 103 is the first record's caption length.
    const std::string cases[] = {
        good.substr(0, good.size() - 8),  // the last value missing
        good.substr(0, good.size() - 3),  // a partial value
        good.substr(0, 50 * 8),           // inside the header
        withCount(102, 1e12),             // a borehole count no file holds
        withCount(102, -1),
        withCount(102, std::nan("")),
        withCount(103, 1e9),              // a caption of a billion characters
        withCount(103, -5),
        withCount(104, 300),              // a character code beyond a byte
    };
    // Whatever the damage, the result is the same message and not an exception or a partial list.
    // A NaN count is in the list because comparisons with it are false, so a plain test for too
    // small or too large lets it through.
    for (const std::string &bytes : cases) {
        const auto read = ReadCrtBytes(bytes, {});
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message, "Damaged borehole file.");
    }
}

TEST(CrtFile, UnitFactorOfTheEditions)
{
    struct Case {
        double flag;
        LengthUnit unit;
        double factor;
    };
    // A length in the file times the factor is a length in the program's unit. The flag is 1 for
    // metres and 1000 for kilometres: a file in kilometres read in metres gives 1000, one in
    // metres read in kilometres gives 0.001. A missing flag means no scaling.
    const Case cases[] = {
        {1.0, LengthUnit::Metres, 1.0},      {1000.0, LengthUnit::Metres, 1000.0},
        {kMissing, LengthUnit::Metres, 1.0}, {1.0, LengthUnit::Kilometres, 0.001},
        {1000.0, LengthUnit::Kilometres, 1.0}, {kMissing, LengthUnit::Kilometres, 1.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CrtUnitFactor(c.flag, c.unit), c.factor);

    arcar holes = {hole(2, 3, "km")};
    CrtWriteContext km;
    km.unit = LengthUnit::Kilometres;
    // The file is written in kilometres and read with the default context in metres, so lengths
    // grow a thousandfold: position 3 becomes 3000 and plan x, 1000 + 3, becomes 1003000. Depths
    // of samples, bottoms and thicknesses are scaled too.
    const auto read = ReadCrtBytes(CrtFileBytes(holes, km), {});
    ASSERT_TRUE(read);
    const carotagedata &b = read->boreholes[0];
    EXPECT_EQ(b.position, 3000.0);
    EXPECT_EQ(b.bottoms, (arofdoubleM {4000, 9000}));
    EXPECT_EQ(b.thicknesses, (arofdoubleM {4000, 5000}));
    EXPECT_EQ(b.planx, 1003000.0);
    EXPECT_EQ(b.samples.back().re, 9000.0);
}

TEST(CrtFile, ProjectionGivesThePositions)
{
    arcar holes = {hole(0, 3, "a"), hole(1, 4, "b")};
    // The second borehole has no plan point. It is still passed on, marked as missing, so that
    // points and returned positions match by index.
    holes[1].planx = holes[1].plany = kMissing;
    CrtWriteContext km;
    km.unit = LengthUnit::Kilometres;
    CrtReadContext ctx;
    arofcomplexM seen;
    // The function gets the plan points of all boreholes at once and returns one position for
    // each. It keeps what it was given, so the test can check that scaling came first.
    ctx.project = [&seen](const arofcomplexM &pts) -> std::optional<arofdoubleM> {
        seen = pts;
        return arofdoubleM {700.0, 900.0};
    };
    const auto read = ReadCrtBytes(CrtFileBytes(holes, km), ctx);
    ASSERT_TRUE(read);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].re, 1003000.0); // scaled to the program's unit
    EXPECT_TRUE(isMissing(seen[1].re));
    EXPECT_EQ(read->boreholes[0].position, 700.0);
    // The returned position is used even for the borehole without a plan point.
    EXPECT_EQ(read->boreholes[1].position, 900.0);

    ctx.project = [](const arofcomplexM &) -> std::optional<arofdoubleM> { return std::nullopt; };
    const auto kept = ReadCrtBytes(CrtFileBytes(holes, km), ctx);
    // When the projection gives nothing, the position from the file stays, scaled from 4 to 4000.
    EXPECT_EQ(kept->boreholes[1].position, 4000.0);
}

TEST(CrtFile, NonPositiveSamplesOfALogCurveBecomeMissing)
{
    carotagedata b = hole(0, 1, "log curve");
    b.logscale = true;
    // 0 and -5 have no logarithm. The limits then come from 10 and 100 alone, and ln 100 - ln 10
    // is ln 10.
    b.samples = {{0, 10}, {1, 0}, {2, -5}, {3, 100}};
    arcar holes = {b, hole(0, 2, "next")};
    const auto read = ReadCrtBytes(CrtFileBytes(holes, {}), {});
    ASSERT_TRUE(read);
    ASSERT_EQ(read->boreholes.size(), 2u);
    // The logarithms are in shownsamples; samples keep the values of the file.
    const auto &s = read->boreholes[0].shownsamples;
    EXPECT_TRUE(isMissing(s[1].im));
    EXPECT_TRUE(isMissing(s[2].im));
    EXPECT_NEAR(read->boreholes[0].valuemax - read->boreholes[0].valuemin, std::log(10.0), 1e-12);
    // Two samples were dropped, but the curve gets one warning, which names it by its caption.
    ASSERT_EQ(read->warnings.size(), 1u);
    EXPECT_NE(read->warnings[0].message.find("log curve"), std::string::npos);
}

TEST(CrtFile, LayerStepsForTheSections)
{
    carotagedata b;
    b.kind = 2;
    b.bottoms = {5, 12};
    b.colors = {255, 65280};
    b.patterns = {0, 9};
    b.labels = {"clay", "sand"};
    MakeLayerSteps(b);
    ASSERT_EQ(b.samples.size(), 4u);
    // The second layer starts where the first ends, so depth 5 occurs twice: 0, 5, 5, 12.
    EXPECT_EQ(b.samples[2].re, 5.0);
    EXPECT_EQ(b.samples[3].re, 12.0);
    // Colours, patterns and labels are doubled along with the samples, one entry for each.
    EXPECT_EQ(b.colors, (arofintM {255, 255, 65280, 65280}));
    EXPECT_EQ(b.patterns, (arofintM {0, 0, 9, 9}));
    EXPECT_EQ(b.labels, (arofstrM {"clay", "clay", "sand", "sand"}));
    // A curve is left alone.
    carotagedata c;
    c.bottoms = {5};
    MakeLayerSteps(c);
    EXPECT_TRUE(c.samples.empty());
}

TEST(BoreholeList, OlderListWithDataFiles)
{
    // An entry takes three lines: the data file, the caption and a row of numbers that starts with
    // the position. In the last row the fourth number, 1, asks for norming.
    const std::string list = "holes/a.txt\r\nFirst\r\n100 2 2 0 0 255 0\r\n"
                             "missing.txt\r\nGone\r\n1 2 3 4 5 6 7\r\n"
                             "holes\\b.txt\r\nSecond\r\n300 1 0 1 0 0 0\r\n";
    CrtReadContext ctx;
    // Stands in for the disk. It gets the path just as the list has it, with the backslash kept,
    // and returns nothing for a file that does not exist.
    ctx.dataFile = [](const std::string &path) -> std::optional<std::string> {
        if (path == "holes/a.txt")
            return "depth value\r\n12.5 340 255 2 sand_clay\r\n14 350\r\n";
        if (path == "holes\\b.txt")
            return "0 10\n5 20\n";
        return std::nullopt;
    };
    const CrtReading read = LoadBoreholeList(list, ctx);
    ASSERT_EQ(read.boreholes.size(), 2u);
    // The entry whose data file is missing is told of by its file's name.
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(read.warnings[0].message, "Data files named in the borehole list that were not "
                                        "found: 1 (missing.txt). Their boreholes were left out.");
    const carotagedata &a = read.boreholes[0];
    EXPECT_EQ(a.caption, "First");
    EXPECT_EQ(a.position, 100.0);
    EXPECT_EQ(a.kind, 2);
    EXPECT_EQ(a.color, 255);
    ASSERT_EQ(a.samples.size(), 2u);
    EXPECT_EQ(a.samples[0].re, 12.5);
    EXPECT_EQ(a.samples[0].im, 340.0);
    // The line of words at the top of the data file is skipped, and an underscore in a label
    // stands for a space. The second row has no label and gets an empty one.
    EXPECT_EQ(a.labels, (arofstrM {"sand clay", ""}));
    EXPECT_EQ(a.colors, (arofintM {255, 255}));
    // The second row names no pattern, yet it ends up with the 2 of the row above.
    EXPECT_EQ(a.patterns, (arofintM {2, 2}));
    EXPECT_EQ(a.valuemin, 340.0);
    EXPECT_EQ(a.valuemax, 350.0);
    // A list holds no plan points, and they are read as 0 here, not as missing.
    EXPECT_EQ(a.planx, 0.0);
    // The second borehole is normed: shifted by its mean minus the mean of its data index.
    const carotagedata &b = read.boreholes[1];
    EXPECT_EQ(b.caption, "Second");
    // This data file has two columns, so no colour is known and -1 marks that.
    EXPECT_EQ(b.colors, (arofintM {-1, -1}));
    // The shift is applied to the samples themselves, not just to the values shown.
    EXPECT_EQ(b.shownsamples, b.samples);
    // Both boreholes have data index 0, so the common mean is the average of their two means.
    const double shift = b.meanvalue - (a.meanvalue + b.meanvalue) / 2;
    EXPECT_NEAR(b.samples[0].im, 10 - shift, 1e-12);
}

TEST(BoreholeList, FilesBesideTheListAreFound)
{
    const auto dir = std::filesystem::path(::testing::TempDir()) / "crt_list";
    std::filesystem::create_directories(dir / "sub");
    // The stream is a temporary that closes at the end of the statement, so the data is on disk
    // before the list is read.
    std::ofstream(dir / "sub" / "w.dat") << "1 5\n2 6\n";
    std::ofstream(dir / "moved.dat") << "1 5\n2 6\n";
    // The first entry is relative to the list and uses a backslash, which must work on any system.
    // The second names a folder that is gone; the file is found by its bare name beside the list.
    std::ofstream(dir / "list.crt") << "sub\\w.dat\nW\n1 1 0 0 0 0 0\n"
                                       "C:\\old\\place\\moved.dat\nM\n2 1 0 0 0 0 1\n";
    const auto read = ReadCrtFile(dir / "list.crt", {});
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read->boreholes.size(), 2u);
    EXPECT_EQ(read->boreholes[1].caption, "M");
    // The last number of this entry, 1, turns on the logarithmic scale, so value 6 is held as ln
    // 6.
    EXPECT_NEAR(read->boreholes[1].samples[1].im, std::log(6.0), 1e-12);
    // A list that does not exist is an error, unlike a missing data file, which costs only its own
    // borehole and a warning.
    EXPECT_FALSE(ReadCrtFile(dir / "no such.crt", {}));
}

// A list whose data files are all gone loads nothing and names them, the first five of them in
// the list's order and "…" for the rest, in one message; a list that ends with a blank line
// names no file for it.
TEST(BoreholeList, MissingDataFilesAreNamedInOneMessage)
{
    struct Case {
        const char *name;
        std::string list;
        const char *message; // empty: none
    } cases[] = {
        {"one missing", "gone.dat\nG\n1 1 0 0 0 0 0\n\n",
         "Data files named in the borehole list that were not found: 1 (gone.dat). Their "
         "boreholes were left out."},
        {"seven missing",
         "a\nA\n1\nb\nB\n1\nc\nC\n1\nd\nD\n1\ne\nE\n1\nf\nF\n1\ng\nG\n1\n",
         "Data files named in the borehole list that were not found: 7 (a, b, c, d, e, …). Their "
         "boreholes were left out."},
        {"none missing", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrtReadContext ctx;
        // No data file is ever found, so each entry of the list must end up in the message.
        ctx.dataFile = [](const std::string &) -> std::optional<std::string> { return std::nullopt; };
        const CrtReading read = LoadBoreholeList(c.list, ctx);
        EXPECT_TRUE(read.boreholes.empty());
        if (*c.message == 0) {
            EXPECT_TRUE(read.warnings.empty());
        } else {
            // Seven lost files still give one warning. Its count is the full 7 although it names
            // five.
            ASSERT_EQ(read.warnings.size(), 1u);
            EXPECT_EQ(read.warnings[0].message, c.message);
        }
    }
}

}  // namespace KESTRANE_UNITY_ID
