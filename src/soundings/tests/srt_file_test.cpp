/*
 * Feeds small shot, receiver and time tables to the SRT reader and compares the gathers it builds
 * with expected ones. A table goes in as text together with a mesh range and a scripted Answers
 * object that replies in place of a user, and gathers come out with either an error or a tally of
 * unreadable lines. Parsing rules are checked on text in memory, the file entry points on fixtures
 * from the test data folder. A failed read must leave the caller's gathers as they were. The last
 * test drops exact results and checks only that the receiver arrays stay equally long.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "soundings/srt_file.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// The macro must expand to a string literal, and the trailing slash lets tests append a bare file
// name.
const std::string kData = std::string(KESTRANE_TEST_DATA) + "/srt/";

// Scripted answers; records what was asked.
class Answers : public SrtQuestions
{
public:
    Projection projection = Projection::NotPossible;
    arofdoubleM onLine;
    // An empty optional plays a dismissed question, which the reader must treat as a shift of 0.
    std::optional<std::string> shift = std::nullopt;
    int projections = 0;
    int shifts = 0;
    arofcomplexM planPoints;
    std::string caption;

    Projection projectOntoLine(const arofcomplexM &points, arofdoubleM &linePositions) override
    {
        ++projections;
        // Kept before the reply is chosen, so a test can inspect the offered points even when the
        // projection is turned down.
        planPoints = points;
        // The output is written only on acceptance; for the other replies the reader's own
        // positions stay untouched.
        if (projection == Projection::Accepted)
            linePositions = onLine;
        return projection;
    }
    std::optional<std::string> inputText(const std::string &c, const std::string &defaultText) override
    {
        ++shifts;
        caption = c;
        // Checked here rather than in a test body, so each test that reaches the shift question
        // also verifies the offered default.
        EXPECT_EQ(defaultText, "0");
        return shift;
    }
};

// Lowest x, highest x and greatest depth. The x bounds are inclusive: -100 and 1000 are kept,
// while -101 and 1001 are dropped, and a shot at depth 60 exceeds 50.
const SrtRange kRange{-100.0, 1000.0, 50.0};

// One gather as (sx, sz, [rx], [rz], [t]).
struct Gather {
    double sx, sz;
    arofdoubleM rx, rz, t;
};

void expectGathers(const adatasurv &data, const std::vector<Gather> &want)
{
    // A fatal check, because the loop indexes data by the expected size. It leaves only this
    // helper, so the calling test carries on afterwards.
    ASSERT_EQ(data.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(data[i].x, want[i].sx) << i;
        EXPECT_EQ(data[i].depth, want[i].sz) << i;
        EXPECT_EQ(data[i].receiverx, want[i].rx) << i;
        EXPECT_EQ(data[i].receiverdepth, want[i].rz) << i;
        EXPECT_EQ(data[i].times, want[i].t) << i;
        // Reading fills in observed times only; the calculated times must already have one missing
        // value per receiver so that the arrays run in parallel.
        EXPECT_EQ(data[i].calctimes, arofdoubleM(want[i].rx.size(), kMissing)) << i;
    }
}

TEST(SrtFile, ReadsTheHeaderColumnsTheFileNames)
{
    // Rows may arrive in any order, yet gathers are expected sorted by shot x and then depth, with
    // receivers sorted by x inside each. In the equal sx case the rows (sz 4, rx 10), (0, 20), (0,
    // 10), (4, 30) become a gather at depth 0 with receivers 10 and 20 and times 1 and 3, then one
    // at depth 4 with receivers 10 and 30 and times 2 and 5. Signs of depths are removed first, so
    // sz -5 and 5 fall into the same gather.
    struct Case {
        const char *name;
        std::string text;
        // Three accepted picks are enough and two are not, so the cases that drop rows still leave
        // at least three good ones.
        std::vector<Gather> want; // empty: the import fails
    } cases[] = {
        {"fbt is a time column, two sx words take the later",
         "sxold rx fbt sx\n5 10 3 0\n5 20 4 0\n5 30 5 0\n",
         {{0, 0, {10, 20, 30}, {0, 0, 0}, {3, 4, 5}}}},
        {"tfb is a time column",
         "sx rx tfb\n0 10 3\n0 20 4\n0 30 5\n",
         {{0, 0, {10, 20, 30}, {0, 0, 0}, {3, 4, 5}}}},
        {"t0 and obs, the first one wins", "sx rx t0 obs\n0 10 3 9\n0 20 4 9\n0 30 5 9\n",
         {{0, 0, {10, 20, 30}, {0, 0, 0}, {3, 4, 5}}}},
        {"sxz counts as the shot column", "sxz rx obs\n0 10 3\n0 20 4\n0 30 5\n",
         {{0, 0, {10, 20, 30}, {0, 0, 0}, {3, 4, 5}}}},
        {"depths are absolute, a decimal comma reads",
         "sx sz rx rz ft\n0 -5 10 5 12,5\n0 5 20 -5 13\n0 5 30 0 14\n",
         {{0, 5, {10, 20, 30}, {5, 5, 0}, {12.5, 13, 14}}}},
        {"a receiver at its shot is dropped, also at another depth",
         "sx sz rx rz ft\n0 0 0 3 1\n0 0 10 0 2\n0 0 20 0 3\n0 0 30 0 4\n",
         {{0, 0, {10, 20, 30}, {0, 0, 0}, {2, 3, 4}}}},
        {"equal sx, other sz: two gathers, sorted",
         "sx sz rx ft\n0 4 10 2\n0 0 20 3\n0 0 10 1\n0 4 30 5\n",
         {{0, 0, {10, 20}, {0, 0}, {1, 3}}, {0, 4, {10, 30}, {0, 0}, {2, 5}}}},
        {"zero, negative and missing times are rejected; too deep too",
         "sx sz rx ft\n0 0 10 0\n0 0 20 -1\n0 0 30 *\n0 60 40 1\n0 0 50 2\n0 0 60 3\n0 0 70 4\n",
         {{0, 0, {50, 60, 70}, {0, 0, 0}, {2, 3, 4}}}},
        {"short rows are skipped; a row missing its depth word too",
         "sx rx ft rz\n0 10\n0 10 1 0\n0 20 2 0\n0 30 3 0\n0 40 4\n",
         {{0, 0, {10, 20, 30}, {0, 0, 0}, {1, 2, 3}}}},
        {"outside the mesh is dropped (bounds kept)",
         "sx rx ft\n-100 10 1\n-100 1000 2\n-100 20 3\n-101 30 4\n0 1001 5\n",
         {{-100, 0, {10, 20, 1000}, {0, 0, 0}, {1, 3, 2}}}},
        {"two accepted picks are too few", "sx rx ft\n0 10 1\n0 20 2\n", {}},
        {"no time column", "sx rx depth\n0 10 1\n0 20 2\n0 30 3\n", {}},
        {"no header", "shot receiver time\n0 10 1\n0 20 2\n0 30 3\n", {}},
        {"a header and nothing after it", "junk\nsx rx ft", {}},
        {"empty", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        adatasurv data = {aasource{}};
        // A recognisable old gather: a failed import must keep it, a successful one must replace
        // it rather than append to it.
        data[0].x = 777.0;
        const adatasurv before = data;
        Answers answers;
        const auto read = ReadSRTText(c.text, data, kRange, answers);
        if (c.want.empty()) {
            EXPECT_FALSE(read);
            // The error is looked at only when there is one, so an unexpected success is reported
            // by the check above without asking a result for its error.
            if (!read) {
                EXPECT_FALSE(read.error().message.empty());
            }
            EXPECT_EQ(data, before);
        } else {
            ASSERT_TRUE(read) << read.error().message;
            expectGathers(data, c.want);
        }
    }
}

TEST(SrtFile, ShiftQuestionMovesEveryPick)
{
    // The third pick has another shot position, giving two gathers, so the test sees the shift
    // applied to shots and receivers alike: with 12,5 the shot at 0 moves to 12.5 and the receiver
    // at 30 to 42.5.
    const std::string text = "sx rx ft\n0 10 1\n0 20 2\n5 30 3\n";
    struct Case {
        std::optional<std::string> answer;
        // A decimal comma is accepted, and text that is no number counts as no shift instead of
        // failing the import.
        double shift;
    } cases[] = {{"12,5", 12.5}, {std::nullopt, 0.0}, {"abc", 0.0}, {"-5", -5.0}};
    for (const Case &c : cases) {
        adatasurv data;
        Answers answers;
        answers.shift = c.answer;
        ASSERT_TRUE(ReadSRTText(text, data, kRange, answers));
        EXPECT_EQ(answers.shifts, 1);
        EXPECT_EQ(answers.caption, "Set horizontal shift,m");
        ASSERT_EQ(data.size(), 2u);
        EXPECT_EQ(data[0].x, 0.0 + c.shift);
        EXPECT_EQ(data[1].receiverx[0], 30.0 + c.shift);
    }
}

TEST(SrtFile, PlanPolylineOffersTheProjection)
{
    // Positions 0, 10, 20 along a 100 m plan line: plan points at 0, 50 and 100 m of it.
    const std::string text = "sx rx ft\ngcoord 1000 2000 1100 2000\n0 10 1\n0 20 2\n20 10 3\n";
    Answers answers;
    answers.projection = SrtQuestions::Projection::Accepted;
    // One line position for each distinct table position, in ascending order: 0 becomes 100, 10
    // becomes 150 and 20 becomes 200, for shots and receivers alike.
    answers.onLine = {100.0, 150.0, 200.0};
    adatasurv data;
    ASSERT_TRUE(ReadSRTText(text, data, {0, 1000, 50}, answers));
    EXPECT_EQ(answers.projections, 1);
    EXPECT_EQ(answers.shifts, 0);
    ASSERT_EQ(answers.planPoints.size(), 3u);
    EXPECT_DOUBLE_EQ(answers.planPoints[1].re, 1050.0);
    EXPECT_DOUBLE_EQ(answers.planPoints[2].re, 1100.0);
    expectGathers(data, {{100, 0, {150, 200}, {0, 0}, {1, 2}}, {200, 0, {150}, {0}, {3}}});

    // Cancel keeps the positions and asks nothing more.
    Answers cancel;
    cancel.projection = SrtQuestions::Projection::Cancelled;
    ASSERT_TRUE(ReadSRTText(text, data, {0, 1000, 50}, cancel));
    EXPECT_EQ(cancel.shifts, 0);
    EXPECT_EQ(data[0].x, 0.0);

    // A one-vertex polyline offers no projection: the shift question instead.
    Answers one;
    ASSERT_TRUE(ReadSRTText("sx rx ft\ngeocoord 5 6 7\n0 10 1\n0 20 2\n20 10 3\n", data, kRange, one));
    EXPECT_EQ(one.projections, 0);
    EXPECT_EQ(one.shifts, 1);
}

TEST(SrtFile, FileFixturesRead)
{
    adatasurv data;
    Answers answers;
    ASSERT_TRUE(ReadSRTFile(kData + "line7.st", data, kRange, answers));
    expectGathers(data, {{0, 0, {10, 20, 30}, {0, 0, 5}, {12.5, 20.1, 26.0}},
                         {40, 1.5, {20, 30}, {0, 0}, {17.2, 9.8}}});
    const auto missing = ReadSRTFile(kData + "no_such_file.st", data, kRange, answers);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("no_such_file.st"), std::string::npos);
    // The two gathers of the first read survive the failed one.
    EXPECT_EQ(data.size(), 2u);
}

// The lines the reader leaves out because it cannot read them are counted and named by their
// file line; blank lines, plan rows, "*" (a missing value written as such) and picks that read
// but are refused (shot at the receiver, no positive time, beyond the depth) are no such lines.
TEST(SrtFile, UnreadableLinesAreCountedAndNamed)
{
    const std::string picks = "0 10 1\n0 20 2\n0 30 3\n";
    struct Case {
        const char *name;
        std::string text;
        std::size_t count;
        std::vector<std::size_t> lines;
        bool more;
    } cases[] = {
        {"a line of words", "sx rx ft\n0 10 1\nbad row here\n0 20 2\n\n0 30 3\n", 1, {3}, false},
        {"too short for the time", "sx rx ft\n" + picks + "0 40\n", 1, {5}, false},
        {"a typo in a time", "sx rx ft\n" + picks + "0 40 4.o\n", 1, {5}, false},
        {"a word for a depth", "sx sz rx rz ft\n0 0 10 x 1\n0 0 20 0 2\n0 0 30 0 3\n0 0 40 0 4\n",
         1, {2}, false},
        {"too short for a depth", "sx rx ft rz\n0 10 1 0\n0 20 2\n0 30 3 0\n0 40 4 0\n", 1, {3},
         false},
        {"blank lines and a plan row", "sx rx ft\n\n  \t\ngcoord 0 0 100 0\n" + picks, 0, {}, false},
        {"missing values and refused picks",
         "sx sz rx rz ft\n0 0 10 0 *\n0 0 0 0 5\n0 0 20 0 0\n0 0 20 99 4\n0 0 10 0 1\n"
         "0 0 20 0 2\n0 0 30 0 3\n",
         0, {}, false},
        {"more lines than are named", "sx rx ft\n" + picks + "a\nb\nc\nd\ne\nf\ng\n", 7,
         {5, 6, 7, 8, 9}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        adatasurv data;
        Answers answers;
        const Expected<ReadFaults> read = ReadSRTText(c.text, data, kRange, answers);
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(read->count, c.count);
        EXPECT_EQ(read->lines, c.lines);
        EXPECT_EQ(read->morelines, c.more);
        EXPECT_EQ(data.size(), 1u); // the good picks are read all the same
    }
}

// A file tells its unreadable lines in one message that names the file, counts the lines and
// names them: line7.st's last line, "bad row here", is its eighth.
TEST(SrtFile, FileNamesItsUnreadableLinesInOneMessage)
{
    adatasurv data;
    Answers answers;
    const auto read = ReadSRTFile(kData + "line7.st", data, kRange, answers);
    ASSERT_TRUE(read) << read.error().message;
    // One message for the whole file, however the line tally turns out, and the read still counts
    // as a success.
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(read->front().message,
              "Lines of the file " + kData + "line7.st that could not be read: 1 (file line 8). "
              "A line without a number in each column of the header is left out.");
    EXPECT_EQ(data.size(), 2u);
}

TEST(SrtFile, VSFileConvertsInMemory)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrane_vs_test";
    // Leftovers of an interrupted run would make the copy fail, since copy_file refuses an
    // existing target.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(kData + "two_shots.vs", dir / "two_shots.vs");
    const auto cwd = std::filesystem::current_path();
    // Working inside the scratch folder makes a file written under a relative name show up in the
    // count below.
    std::filesystem::current_path(dir);

    adatasurv data;
    Answers answers;
    const auto read = ConvertVSFile((dir / "two_shots.vs").string(), data, kRange, answers);
    // Restored before the first fatal check, so a failure cannot leave later tests in a folder
    // that gets deleted.
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(read) << read.error().message;
    // Count 2.6 reads three receiver lines; the missing depth is 0; the blank receiver line of
    // the second shot is counted, the row after the block ignored.
    expectGathers(data, {{0, 1, {10, 20, 30}, {0, 0, 0}, {5, 9.1, 12.2}}, {50, 0, {40}, {0}, {6}}});
    // Nothing was written beside the file or in the working folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);

    // The extension decides, in either letter case and with further letters after vs; a vs in a
    // folder name or without a dot does not count.
    EXPECT_TRUE(IsVSFileName("/a/b.VS"));
    EXPECT_TRUE(IsVSFileName("c:\\x\\gather.vsd"));
    EXPECT_FALSE(IsVSFileName("/a.vs/b.st"));
    EXPECT_FALSE(IsVSFileName("vs"));
}

TEST(SrtFile, ArbitraryBytesNeverBreakTheReader)
{
    // The fixed seed repeats the same generator sequence on each run, so a failure can be
    // reproduced.
    std::mt19937 rng(3);
    const std::string alphabet = "sxrzft0123456789 .,-*\t\n\rgeocord";
    // Both bounds are inclusive, hence the size minus one.
    std::uniform_int_distribution<std::size_t> ch(0, alphabet.size() - 1);
    for (int k = 0; k < 300; ++k) {
        // A valid header comes first so that the random bytes reach the row parser instead of
        // being rejected for want of columns.
        std::string text = "sx sz rx rz ft\n";
        for (int i = 0; i < 400; ++i)
            text += alphabet[ch(rng)];
        adatasurv data;
        Answers answers;
        // The line positions stay empty, so whenever a random plan row leads to a projection, the
        // accepted answer has too few entries for the points asked about.
        answers.projection = SrtQuestions::Projection::Accepted; // with a wrong-sized answer
        (void)ReadSRTText(text, data, kRange, answers);
        (void)ReadSRTText(VSToSRTText(text), data, kRange, answers);
        // Either read may succeed or fail; what must hold in both cases is that the per-receiver
        // arrays can be walked with one index.
        for (const aasource &g : data) {
            ASSERT_EQ(g.receiverx.size(), g.times.size());
            ASSERT_EQ(g.receiverdepth.size(), g.times.size());
        }
    }
}

}  // namespace KESTRANE_UNITY_ID
