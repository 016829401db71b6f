// The polygon block file and the property text: byte-exact round trips, the words of a property
// line, the header's program and units, the questions, kept lines, blocks cut short or damaged,
// and writes that fail.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/polygon_block.h"
#include "io/polygon_props.h"
#include "numerics/number_text.h"
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_geometry.h"
#include "survey/polygon/polygon_insert.h"
#include "survey/polygon/polygon_topology.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// The order is xmin, xmax, zmin, zmax: x runs from 0 to 1000 and z from 0 to 100.
constexpr ModelBox kBox{0.0, 1000.0, 0.0, 100.0};

// One folder per object, removed with its contents when the object goes out of scope, also when a
// failed ASSERT leaves the test early.
class ScratchDir
{
public:
    ScratchDir()
    {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // apart the folders made within one process.
        m_dir = std::filesystem::temp_directory_path()
                / ("kestrane_plg_" + std::to_string(::getpid()) + "_" + std::to_string(s_count++));
        std::filesystem::create_directories(m_dir);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        // A test may have taken the write permission away, and without it the files inside could
        // not be removed. The error_code forms are used because an exception must not leave a
        // destructor.
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string file(const std::string &name) const { return (m_dir / name).string(); }
    const std::filesystem::path &path() const { return m_dir; }

private:
    static inline int s_count = 0;
    std::filesystem::path m_dir;
};

std::string readAll(const std::string &name)
{
    // Binary mode, so that CR LF ends reach the comparison unchanged on any platform. A file that
    // cannot be opened gives an empty string.
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const std::string &name, const std::string &bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The corners go around the ring and the first one is not repeated at the end.
arofcomplexM rect(double x0, double x1, double z0, double z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

// A model with two bodies (one with its own slots), a drawn line and block values.
void sampleModel(PolygonSection &m, const arofcomplexM &relief = {})
{
    m.NewModel(relief, !relief.empty(), kBox);
    // ASSERT needs a function returning void, and a failure leaves this helper only: the calling
    // test goes on with an unfinished model.
    ASSERT_TRUE(AddPolygonFromPoints(rect(100, 250, 20, 45), m.polymodel, m.nodelist,
                                     m.defaultprops));
    ASSERT_TRUE(AddPolygonFromPoints(rect(600, 800, 50, 90), m.polymodel, m.nodelist,
                                     m.defaultprops));
    // Group 0 is the frame, so the bodies start at group 1.
    aaa &p = m.polymodel[1][0].props;
    p[kSlotDensity] = 2.67;
    p[kSlotSusceptibility] = 30.0;
    // Slots 10 and 11 get values different from density and susceptibility, so that the test of a
    // sibling program's file can see the four of them change places.
    p[10] = 0.1;
    p[11] = 5.0;
    p[7] = std::string("upper layer");
    p[8] = 0;
    m.nodelist[std::size_t(m.polymodel[1][0].nodes[1])].fixed = true;
    m.drawnlines.push_back(line{{{10, 5}, {200, 15.5}, {400, 12}}, {1, 2.5, -3}, "fault A",
                                "look~1~2"});
    m.blockvalues[0] = 1.5;
    m.blockvalues[1] = -2;
}

// Holds copies, not references, so a later load into the section cannot alter what is compared.
// With the undo stamp included, a refused load that touched the undo ring's position shows up even
// when the geometry is equal.
struct Snapshot {
    AllSpolygon polys;
    Tnodes nodes;
    lines drawn;
    double box[4];
    int stamp;
    bool operator==(const Snapshot &o) const
    {
        // The box is compared exactly, without a tolerance: an unchanged model has the very same
        // doubles.
        return polys == o.polys && nodes == o.nodes && drawn == o.drawn
               && std::equal(box, box + 4, o.box) && stamp == o.stamp;
    }
};

Snapshot snapshot(const PolygonSection &m)
{
    return {m.polymodel, m.nodelist, m.drawnlines, {m.xmin, m.xmax, m.zmin, m.zmax}, m.undostamp()};
}

// Lines of a block text with their CR LF ends.
std::vector<std::string> blockLines(const std::string &text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        // The text has to end with CR LF, because the result of find is used without a check for
        // npos.
        const std::size_t end = text.find("\r\n", start);
        // The two end bytes stay with the line, so joining the lines gives the text back byte for
        // byte. For "ab\r\ncd\r\n" the first end is 2, the piece is 4 bytes long and the next
        // start is 4.
        out.push_back(text.substr(start, end + 2 - start));
        start = end + 2;
    }
    return out;
}

// --- property text ---------------------------------------------------------------------------

TEST(PolygonProps, DefaultSlotsMakeThirtyWordsAndReadBack)
{
    const aaa defaults = PolygonDefaults::standardSlots();
    const std::string text = PropsToStr(defaults);
    EXPECT_EQ(ParseWordLine(text).size(), 30u);
    EXPECT_EQ(text.back(), ' ');
    aaa back;
    // 29 is the last slot index to read, not a count: 30 words fill slots 0 to 29.
    StrToProps(back, 29, text, defaults);
    EXPECT_EQ(back, defaults);
}

TEST(PolygonProps, SlotWords)
{
    const aaa defaults = PolygonDefaults::standardSlots();
    // Holds the written word and the value read from it separately, since some values do not
    // survive the trip: an empty caption comes back as one blank, and a line break as a blank.
    struct Case {
        const char *name;
        int slot;
        PolyProp value;
        std::string word;   // written
        PolyProp readBack;  // read from that word
    };
    // Byte \xA6 stands for a blank inside a caption; a real blank would split the caption into two
    // words and shift the slots after it. Cyrillic is written in Windows-1251. Literals such as
    // "\xA6" "b" are split because the hex escape would otherwise take in the following character.
    const Case cases[] = {
        {"caption with a blank", 7, std::string("upper layer"), "upper\xA6layer",
         std::string("upper layer")},
        {"empty caption", 7, std::string(""), "\xA6", std::string(" ")},
        {"cyrillic caption", 7, std::string("слой 1"), "\xF1\xEB\xEE\xE9\xA6" "1",
         std::string("слой 1")},
        {"caption with a line break", 7, std::string("a\nb"), "a\xA6" "b", std::string("a b")},
        {"missing limit", 24, kMissing, "*", kMissing},
        {"unset limit", 25, -kMissing, "-123456789", -kMissing},
        {"caption kind as a number", 8, 2.0, "2", 2},
        {"caption kind as text", 8, std::string("x"), "*", 3},
        {"density", 12, 2.67, "2.670", 2.67},
        {"whole density", 12, 2.0, "2", 2.0},
        {"colour", 4, 255, "255", 255},
        {"brush text", 1, std::string("255#2"), "255#2", std::string("255#2")},
        {"remanence", 23, 1200.5, "1200.500", 1200.5},
    };
    for (const Case &c : cases) {
        aaa slots = defaults;
        slots[std::size_t(c.slot)] = c.value;
        const std::string text = PropsToStr(slots);
        const arofstrM words = ParseWordLine(text);
        // Guards the index in the next check, and shows that no value, a caption with blanks
        // included, adds or loses a word.
        ASSERT_EQ(words.size(), 30u) << c.name;
        EXPECT_EQ(words[std::size_t(c.slot)], c.word) << c.name;
        aaa back;
        StrToProps(back, 29, text, defaults);
        EXPECT_EQ(back[std::size_t(c.slot)], c.readBack) << c.name;
    }
}

TEST(PolygonProps, BadWordsReadAsMissing)
{
    const aaa defaults = PolygonDefaults::standardSlots();
    aaa back;
    // Word 0 not whole, word 4 text, word 8 a fraction, word 12 no number, the line cut at 23.
    StrToProps(back, 29,
               "1.5 a b c red * * cap 2.5 * 0 0 dense 0 * * * * * * 0 0 0 7", defaults);
    EXPECT_EQ(back[0], defaults[0]);
    EXPECT_EQ(back[4], defaults[4]);
    EXPECT_EQ(back[8], defaults[8]);
    EXPECT_EQ(back[12], defaults[12]); // as "*": what a missing value is written as
    EXPECT_EQ(back[1], PolyProp(std::string("a")));
    EXPECT_EQ(back[7], PolyProp(std::string("cap")));
    // The line has 24 words, so "7" is the word for slot 23 and the slots after it have nothing to
    // read.
    EXPECT_EQ(back[23], PolyProp(7.0));
    EXPECT_EQ(back[24], defaults[24]); // beyond the line
    // Only the slots up to the last index are touched.
    aaa partial = defaults;
    // Slot 20 lies beyond the last index 12 passed below, so its odd value must survive the call.
    partial[20] = 99.0;
    StrToProps(partial, 12, PropsToStr(defaults), defaults);
    EXPECT_EQ(partial[20], PolyProp(99.0));
}

// A model's value slot that holds the missing marker (an older file's word) writes as "*" and reads
// back as the slot's default: a second write repeats the first.
TEST(PolygonProps, AMissingValueSlotReadsBackAsWritten)
{
    const aaa defaults = PolygonDefaults::standardSlots();
    for (int slot = 10; slot <= 14; ++slot) {
        // The missing marker as a number, a word that is no number, and "*": the three ways a
        // value can be absent from slots 10 to 14.
        for (const char *word : {"123456789", "dense", "*"}) {
            std::string line = PropsToStr(defaults);
            std::vector<std::string> words = ParseWordLine(line);
            words[std::size_t(slot)] = word;
            line.clear();
            // Puts the line together as PropsToStr does, with a blank after each word, the last
            // one included.
            for (const std::string &w : words)
                line += w + ' ';
            aaa first;
            StrToProps(first, 29, line, defaults);
            aaa second;
            // The first read may replace a word by the default; from then on writing and reading
            // must change nothing more.
            StrToProps(second, 29, PropsToStr(first), defaults);
            EXPECT_EQ(PropsToStr(second), PropsToStr(first)) << slot << " " << word;
            EXPECT_EQ(first[std::size_t(slot)], defaults[std::size_t(slot)]) << slot << " " << word;
        }
    }
}

// --- block file ------------------------------------------------------------------------------

TEST(PolygonBlock, WriteReadWriteGivesTheSameBytes)
{
    // One pass with a flat top and one with a relief whose points run from side to side of the
    // box.
    for (const arofcomplexM &relief :
         {arofcomplexM{}, arofcomplexM{{0, 100}, {350, 112.5}, {500, 120}, {1000, 90}}}) {
        ScratchDir dir;
        PolygonSection a;
        sampleModel(a, relief);
        ASSERT_TRUE(SavePolygons(a, dir.file("a.plg"), 0));
        const std::string first = readAll(dir.file("a.plg"));
        // With 0 kept lines the file is the block text and nothing else.
        EXPECT_EQ(first, PolygonBlockText(a));

        PolygonSection b;
        // The target starts with the source's relief and box, so the block fits as it is and equal
        // bytes can be expected.
        b.NewModel(relief, !relief.empty(), kBox);
        ASSERT_TRUE(LoadPolygons(b, dir.file("a.plg")));
        ASSERT_TRUE(SavePolygons(b, dir.file("b.plg"), 0));
        EXPECT_EQ(readAll(dir.file("b.plg")), first);
        EXPECT_EQ(b.polymodel[1][0].props[7], PolyProp(std::string("upper layer")));
        EXPECT_TRUE(b.nodelist[std::size_t(b.polymodel[1][0].nodes[1])].fixed);
        EXPECT_EQ(b.blockvalues[1], -2);
        // The loaded model is the ring's only snapshot.
        EXPECT_EQ(b.undostamp(), 0);
        EXPECT_EQ(b.ring().filled(), 1);
    }
}

TEST(PolygonBlock, LayoutOfTheText)
{
    PolygonSection a;
    sampleModel(a);
    const std::vector<std::string> l = blockLines(PolygonBlockText(a));
    EXPECT_EQ(l[0], "DarvPolyModelDescription2.0 Kestrane units:m\r\n");
    EXPECT_EQ(l[1], " 1.50000000000000E+0000 -2.00000000000000E+0000\r\n");
    EXPECT_EQ(l[2], " 0.00000000000000E+0000  1.00000000000000E+0003  0.00000000000000E+0000 "
                    " 1.00000000000000E+0002\r\n");
    EXPECT_EQ(l[3], "0 0\r\n");
    EXPECT_EQ(l[5], "12\r\n");
    EXPECT_EQ(l.back(), "EndPolyModelDescription2.0\r\n");
    // The caption's blank is byte 166 in the property line of the first body.
    const std::string text = PolygonBlockText(a);
    EXPECT_NE(text.find(" upper\xA6layer "), std::string::npos);
}

TEST(PolygonBlock, SiblingProgramsSwapDensityAndSusceptibilitySlots)
{
    ScratchDir dir;
    PolygonSection a;
    sampleModel(a);
    std::string text = PolygonBlockText(a);
    const std::string own = "Kestrane";
    // Changes only the program's name, at its first occurrence, which is in the header; the rest
    // of the block stays as written.
    text.replace(text.find(own), own.size(), "Sibling");
    writeAll(dir.file("s.plg"), text);

    PolygonSection b;
    b.NewModel({}, false, kBox);
    ASSERT_TRUE(LoadPolygons(b, dir.file("s.plg")));
    const aaa &p = b.polymodel[1][0].props;
    // The property line still has 0.1 in slot 10 and 2.67 in the density slot. Under the other
    // name the two trade places on reading, and so do 5 and 30 for slot 11 and susceptibility.
    EXPECT_EQ(p[kSlotDensity], PolyProp(0.1));
    EXPECT_EQ(p[10], PolyProp(2.67));
    EXPECT_EQ(p[kSlotSusceptibility], PolyProp(5.0));
    EXPECT_EQ(p[11], PolyProp(30.0));
}

TEST(PolygonBlock, KilometresOnlyFromTheHeaderUnits)
{
    struct Case {
        const char *header;
        double factor;
    };
    // The unit may follow a blank and is read without regard to case. The last two rows show that
    // "mt" in a program name does not set the scale, and that a header without units means metres.
    const Case cases[] = {
        {"DarvPolyModelDescription2.0 Kestrane units:km", 1000},
        {"DarvPolyModelDescription2.0 Kestrane units: km", 1000},
        {"DarvPolyModelDescription2.0 Kestrane UNITS:KM", 1000},
        {"DarvPolyModelDescription2.0 Kestrane units:m", 1},
        {"DarvPolyModelDescription2.0 kestrane_mt.exe units:m", 1},
        {"DarvPolyModelDescription2.0 kestrane_mt.exe", 1},
    };
    // A model in kilometres: box 0..1, a body at 0.1..0.25, 0.02..0.045 deep.
    PolygonSection km;
    km.NewModel({}, false, {0, 1, 0, 0.1});
    ASSERT_TRUE(AddPolygonFromPoints(rect(0.1, 0.25, 0.02, 0.045), km.polymodel, km.nodelist,
                                     km.defaultprops));
    std::string text = PolygonBlockText(km);
    // Drops the header but keeps its CR LF, so that each case can put its own header directly in
    // front.
    text = text.substr(text.find("\r\n"));
    for (const Case &c : cases) {
        ScratchDir dir;
        writeAll(dir.file("k.plg"), c.header + text);
        PolygonSection b;
        b.NewModel({}, false, kBox);
        ASSERT_TRUE(LoadPolygons(b, dir.file("k.plg"))) << c.header;
        ASSERT_EQ(b.polymodel.size(), 2u);
        const tnode &n = b.nodelist[std::size_t(b.polymodel[1][0].nodes[0])];
        // With km the corner at 0.1 lands at 100 in the box of 0 to 1000; with metres it stays at
        // 0.1.
        EXPECT_NEAR(n.x, 0.1 * c.factor, 1e-9) << c.header;
        EXPECT_NEAR(n.z, 0.02 * c.factor, 1e-9) << c.header;
    }
}

TEST(PolygonBlock, HorizontalShiftMovesNodesAndLines)
{
    ScratchDir dir;
    PolygonSection a;
    sampleModel(a);
    ASSERT_TRUE(SavePolygons(a, dir.file("a.plg"), 0));

    // An answer that is no number means no shift, and a comma is taken as the decimal point. The
    // bodies lie between 100 and 800, so after a shift of 100 or -50.5 they are still inside the
    // box and no squeeze blurs the comparison.
    for (const auto &[answer, shift] :
         {std::pair<std::string, double>{"100", 100}, {"abc", 0}, {"-50,5", -50.5}}) {
        std::vector<std::string> asked;
        PolygonBlockQuestions q;
        // Records what is asked: the caption, the prompt with the imported x range, and the
        // proposed answer "0".
        q.input = [&](const std::string &caption, const std::string &prompt,
                      const std::string &text) {
            asked.push_back(caption + "|" + prompt + "|" + text);
            return answer;
        };
        PolygonSection b;
        b.NewModel({}, false, kBox);
        ASSERT_TRUE(LoadPolygons(b, dir.file("a.plg"), q));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "Set horizontal shift|Imported min/max: 0/1000|0");
        // Groups 1 and 2 are the bodies, four corners each. The frame in group 0 is left out of
        // the comparison.
        for (std::size_t g = 1; g < 3; ++g)
            for (std::size_t k = 0; k < 4; ++k) {
                const int an = a.polymodel[g][0].nodes[k];
                const int bn = b.polymodel[g][0].nodes[k];
                EXPECT_NEAR(b.nodelist[std::size_t(bn)].x, a.nodelist[std::size_t(an)].x + shift,
                            1e-9) << answer;
            }
        ASSERT_EQ(b.drawnlines.size(), 1u);
        EXPECT_NEAR(b.drawnlines[0].vertices[1].re, 200 + shift, 1e-9);
        // Written with 0 decimals and relative precision.
        EXPECT_EQ(b.drawnlines[0].vertices[1].im, StrToValue(ValueToStr(15.5, 0, true)));
    }
}

TEST(PolygonBlock, ModelTooWideIsSqueezedUnlessTheBoxMayGrow)
{
    ScratchDir dir;
    PolygonSection wide;
    // The body at -150 to -50 lies wholly to the left of the target's box, so it cannot be taken
    // in as it is.
    wide.NewModel({}, false, {-200, 1000, 0, 100});
    ASSERT_TRUE(AddPolygonFromPoints(rect(-150, -50, 20, 40), wide.polymodel, wide.nodelist,
                                     wide.defaultprops));
    ASSERT_TRUE(SavePolygons(wide, dir.file("w.plg"), 0));

    for (bool widen : {false, true}) {
        std::vector<std::string> questions;
        PolygonBlockQuestions q;
        q.yesNo = [&](const std::string &text) {
            questions.push_back(text);
            return widen;
        };
        PolygonSection b;
        b.NewModel({}, false, kBox);
        ASSERT_TRUE(LoadPolygons(b, dir.file("w.plg"), q));
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Cant normally insert polygons, change model size?");
        EXPECT_EQ(b.xmin, widen ? -200 : 0);
        // With the box widened the nodes keep their x exactly. Without it they must end up between
        // 0 and 50, a twentieth of the box's width.
        for (int k : b.polymodel[1][0].nodes) {
            const double x = b.nodelist[std::size_t(k)].x;
            if (widen) {
                EXPECT_TRUE(x == -150 || x == -50) << x;
            } else {
                EXPECT_GE(x, 0);
                EXPECT_LE(x, 1000.0 / 20);
            }
        }
    }
}

TEST(PolygonBlock, KeptLinesOfTheTarget)
{
    ScratchDir dir;
    PolygonSection a;
    sampleModel(a);
    const std::string block = PolygonBlockText(a);
    // "kept" is how many leading lines of the old file stay in front of the block; -1 keeps them
    // all and 0 none. A file with fewer lines is filled up with empty ones, so "only" with 3 gives
    // one line and two empty ones, but a file that does not exist is not. Kept lines ending in LF
    // are written with CR LF.
    struct Case {
        const char *old;
        int kept;
        std::string before;
    };
    const Case cases[] = {
        {"a\r\nb\r\nc\r\nd\r\ne\r\n", 3, "a\r\nb\r\nc\r\n"},
        {"a\nb\nc\nd\n", -1, "a\r\nb\r\nc\r\nd\r\n"},
        {"a\r\nb\r\n", 0, ""},
        {"only\r\n", 3, "only\r\n\r\n\r\n"},
        {nullptr, 3, ""}, // no file yet
    };
    for (const Case &c : cases) {
        const std::string name = dir.file("sec.sec");
        // Each case starts without the previous result; the row with no old text relies on it.
        std::filesystem::remove(name);
        if (c.old)
            writeAll(name, c.old);
        ASSERT_TRUE(SavePolygons(a, name, c.kept));
        EXPECT_EQ(readAll(name), c.before + block) << c.kept;
        // The block after the kept lines reads back.
        PolygonSection b;
        b.NewModel({}, false, kBox);
        EXPECT_TRUE(LoadPolygons(b, name)) << c.kept;
        EXPECT_EQ(b.polymodel.size(), 3u);
    }
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(PolygonBlock, FileCutAfterEveryLineChangesNothing)
{
    PolygonSection a;
    sampleModel(a);
    // Three foreign lines stand in front, so some cuts fall before the block has even begun.
    const std::vector<std::string> l = blockLines("three\r\nown\r\nlines\r\n" + PolygonBlockText(a));
    PolygonSection b;
    sampleModel(b);
    // A box of its own and one more undo step set the target apart from the block's model, so that
    // a load applied in part would be noticed.
    b.SetModelBox(true, {-10, 1100, 0, 120});
    b.SaveUndo();
    const Snapshot before = snapshot(b);
    ScratchDir dir;
    int asked = 0;
    PolygonBlockQuestions q;
    // Counts the questions and accepts the proposed answer, which means no shift.
    q.input = [&](const std::string &, const std::string &, const std::string &t) {
        ++asked;
        return t;
    };
    std::string cut;
    for (std::size_t k = 0; k < l.size(); ++k) {
        // At this point the file holds the first k whole lines, an empty file for k = 0. The
        // second write below holds one line more, but without its CR LF.
        writeAll(dir.file("cut.plg"), cut);
        const Expected<void> r = LoadPolygons(b, dir.file("cut.plg"), q);
        EXPECT_FALSE(r) << "cut after line " << k;
        EXPECT_TRUE(snapshot(b) == before) << "cut after line " << k;
        cut += l[k];
        // The same cut without the last line's end.
        writeAll(dir.file("cut.plg"), cut.substr(0, cut.size() - 2));
        // The very last line is left out: without its CR LF the end line still has its full text,
        // so a refusal is not required there.
        if (k + 1 < l.size()) {
            EXPECT_FALSE(LoadPolygons(b, dir.file("cut.plg"), q)) << "line " << k;
        }
    }
    // A question about a block that turns out to be cut would be pointless, so the whole text has
    // to be read before anything is asked.
    EXPECT_EQ(asked, 0);
    // The full text loads into the same target, which shows that the refusals above came from the
    // cuts.
    writeAll(dir.file("cut.plg"), cut);
    EXPECT_TRUE(LoadPolygons(b, dir.file("cut.plg"), q));
}

TEST(PolygonBlock, DamagedBlocksChangeNothing)
{
    PolygonSection a;
    sampleModel(a);
    const std::string good = PolygonBlockText(a);
    // Splits the undamaged text anew on each call, so a case has exactly one altered line and the
    // line ends stay right.
    const auto replaceLine = [&](std::size_t index, const std::string &with) {
        std::vector<std::string> l = blockLines(good);
        l[index] = with + "\r\n";
        std::string t;
        for (const std::string &s : l)
            t += s;
        return t;
    };
    const std::vector<std::string> lines = blockLines(good);
    // Line indices: 5 node count, 6..17 nodes, 18 group count, 19 frame's sub count, 20 frame
    // props, 21 frame list, 22 group 1 sub count, 23 its props, 24 its list.
    ASSERT_EQ(lines[18], "3\r\n");
    struct Case {
        const char *name;
        std::string text;
    };
    // Counts beyond the file must be refused, not used to reserve memory or read on; 4000000000
    // also does not fit a signed 32-bit integer. With 12 nodes the indices run from 0 to 11, so 99
    // is out of range, and "4 5 4" names just two different nodes, too few for a ring.
    const Case cases[] = {
        {"no header", good.substr(good.find("\r\n") + 2)},
        {"header is the last line", "DarvPolyModelDescription2.0 x units:m\r\n"},
        {"node count beyond the file", replaceLine(5, "1000000")},
        {"negative node count", replaceLine(5, "-1")},
        {"node line too short", replaceLine(7, "1 2 3")},
        {"index out of range", replaceLine(24, "4 5 6 99 ")},
        {"ring of two nodes", replaceLine(24, "4 5 4 ")},
        {"group count beyond the file", replaceLine(18, "4000000000")},
        {"empty count line", replaceLine(22, "")},
        {"box line too short", replaceLine(2, "0 1000 0")},
        {"no end line", good.substr(0, good.rfind("End"))},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        writeAll(dir.file("d.plg"), c.text);
        PolygonSection b;
        sampleModel(b);
        // Taken from a filled model, so that a load which cleared the target before finding the
        // damage would be seen.
        const Snapshot before = snapshot(b);
        const Expected<void> r = LoadPolygons(b, dir.file("d.plg"));
        EXPECT_FALSE(r) << c.name;
        // A refusal has to come with a message that can be shown.
        if (!r) {
            EXPECT_FALSE(r.error().message.empty());
        }
        EXPECT_TRUE(snapshot(b) == before) << c.name;
    }
    PolygonSection b;
    EXPECT_FALSE(LoadPolygons(b, "/no/such/file.plg"));
}

TEST(PolygonBlock, FailedWritesAreReportedAndKeepTheOldFile)
{
    PolygonSection a;
    sampleModel(a);
    // A folder nobody may create files in (the process file system), with a file in it.
    const std::string system = "/proc/version";
    const std::string old = readAll(system);
    const Expected<void> r = SavePolygons(a, system, 0);
    ASSERT_FALSE(r);
    // The message has to name the file that could not be written.
    EXPECT_NE(r.error().message.find(system), std::string::npos);
    EXPECT_EQ(readAll(system), old);

    ScratchDir dir;
    // The rename fails (the target is a folder): the folder stays and no temporary is left.
    std::filesystem::create_directories(dir.file("taken.plg/inside"));
    EXPECT_FALSE(SavePolygons(a, dir.file("taken.plg"), 0));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.plg/inside")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);

    // A read-only folder (the permission binds everyone but the superuser).
    if (::geteuid() != 0) {
        // Written while the folder still allows it. The file itself stays writable, so a save that
        // overwrote it in place would succeed here; the refusal shows that saving needs to create
        // another file in the folder.
        writeAll(dir.file("m.plg"), "old model\r\n");
        // Read and search rights remain, so the old file can still be opened for the comparison;
        // the destructor of ScratchDir gives the write right back.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read
                                                     | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(SavePolygons(a, dir.file("m.plg"), 0));
        EXPECT_EQ(readAll(dir.file("m.plg")), "old model\r\n");
    }
}

TEST(PolygonBlock, SpoiledWordsNeverBreakTheModel)
{
    // Seeded: one word of one line replaced at a time. A block read must leave a model the
    // polygon checks accept; a refused one must leave the model as it was.
    PolygonSection a;
    a.NewModel({{0, 100}, {350, 112.5}, {500, 120}, {1000, 90}}, true, kBox);
    // A layer under the relief, so that the fit of surface runs is exercised: its ends on the
    // sides first, then the line across.
    const auto sideNode = [&a](double x, double z, int cls) {
        // Appends the node and returns its index, which is what the rings store; the node belongs
        // to no ring until it is inserted into the frame.
        tnode n;
        n.x = x;
        n.z = z;
        n.frameclass = cls;
        a.nodelist.push_back(n);
        return int(a.nodelist.size()) - 1;
    };
    const int left = sideNode(0, 50, kFrameLeft), right = sideNode(1000, 60, kFrameRight);
    arofintM &frame = a.polymodel[0][0].nodes;
    // A ring lists its nodes in order around the outline, so each side node goes between its
    // neighbours and not at the end. The second place is searched for by node number 2 after the
    // first insertion, which has moved the later positions by one.
    frame.insert(frame.begin() + 1, left);
    frame.insert(std::find(frame.begin(), frame.end(), 2) + 1, right);
    // The classes are worked out after both side nodes are in the frame's ring, because the
    // function is given the whole polygon model along with the nodes.
    for (int k = 0; k < int(a.nodelist.size()); ++k)
        a.nodelist[std::size_t(k)].topoclass = NodeTopologyClass(k, 0, a.polymodel, a.nodelist);
    // The line's first and last points repeat the coordinates of the two side nodes, (0, 50) and
    // (1000, 60).
    ASSERT_TRUE(AddSubPolygonToFrame(left, right, false, a.nodelist, a.polymodel,
                                     {{0, 50}, {500, 55}, {1000, 60}}, a.box(), a.defaultprops));
    // The line has divided the frame: group 0 now holds two polygons.
    ASSERT_EQ(a.polymodel[0].size(), 2u);
    ASSERT_TRUE(AddPolygonFromPoints(rect(600, 800, 70, 90), a.polymodel, a.nodelist,
                                     a.defaultprops));
    a.polymodel[1][0].props[7] = std::string("upper layer");
    a.drawnlines.push_back(line{{{10, 5}, {200, 15.5}}, {1, 2.5}, "fault A", "look~1~2"});
    const std::vector<std::string> lines = blockLines(PolygonBlockText(a));
    // Chosen to hit the edges of counts, indices and coordinates: negative, too large, near the
    // end of the double range, not a number, the missing marker, text and nothing at all.
    const char *words[] = {"-1", "0", "1", "2", "3", "4", "5", "6", "7", "99", "1e308", "-1e308",
                           "nan", "*", "2.5", "", "x", "12", "1000000000"};
    // A fixed seed repeats the same 400 trials on each run, so a reported failure can be
    // reproduced.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        // Unsigned arithmetic wraps modulo 2^32, which is what this kind of generator relies on.
        // Its lowest bits repeat after a short period, so the next line drops eight of them. n
        // must not be 0.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    ScratchDir dir;
    int accepted = 0;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<std::string> l = lines;
        // Picks an index from 1 to size - 2, so the header and the end line are left whole. With
        // 30 lines next gives 0 to 27 and i is 1 to 28.
        const std::size_t i = 1 + next(std::uint32_t(l.size() - 2));
        std::string body = l[i].substr(0, l[i].size() - 2);
        arofstrM w = ParseWordLine(body);
        const std::string with = words[next(sizeof words / sizeof *words)];
        // An empty line has no word to replace, and next(0) would divide by zero, so the new word
        // becomes the whole line.
        if (w.empty())
            body = with;
        else {
            w[next(std::uint32_t(w.size()))] = with;
            body.clear();
            for (const std::string &s : w)
                body += s + " ";
        }
        l[i] = body + "\r\n";
        std::string text;
        for (const std::string &s : l)
            text += s;
        writeAll(dir.file("f.plg"), text);

        PolygonSection b;
        // The target's relief differs from the block's, so an accepted block also has to be fitted
        // to another surface.
        b.NewModel({{0, 100}, {500, 110}, {1000, 95}}, true, kBox);
        const Snapshot before = snapshot(b);
        // Every other trial widens the box when the block's model does not fit.
        PolygonBlockQuestions q;
        if (trial % 2)
            q.yesNo = [](const std::string &) { return true; };
        if (LoadPolygons(b, dir.file("f.plg"), q)) {
            ++accepted;
            // Being accepted is not enough: the model must pass the polygon checks, have a finite
            // box that is not turned around, and be fit for saving.
            EXPECT_TRUE(CheckPolygonModel(b.nodelist, b.polymodel)) << "line " << i << ": " << body;
            EXPECT_TRUE(std::isfinite(b.xmin) && std::isfinite(b.xmax) && std::isfinite(b.zmax)
                        && b.xmin < b.xmax && b.zmin < b.zmax)
                << "line " << i << ": " << body;
            EXPECT_TRUE(SavePolygons(b, dir.file("g.plg"), 0));
        } else {
            EXPECT_TRUE(snapshot(b) == before) << "line " << i << ": " << body;
        }
    }
    // Without one accepted block the checks on accepted models would not have run at all, and the
    // test would pass on refusals alone.
    EXPECT_GT(accepted, 0);
}

}  // namespace KESTRANE_UNITY_ID
