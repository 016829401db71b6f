// The value encodings of the project file, checked against doubles decoded here by hand.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "project_fixture.h"
#include "project_stream.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// Pins down how single values of a project stream turn into 8-byte doubles and back, without going
// through a whole project. The write tests run ProjectWriter calls and compare the bytes, or the
// doubles decoded from them, with expected numbers; the read tests build a stream from chosen
// doubles and pull values out of a ProjectReader. A reader moves forward with each call, so the
// order of the calls in a test must match the order of the numbers in its stream. Refusals are
// checked last, as thrown ProjectCorrupt exceptions.
std::string doubles(const std::vector<double> &v) { return testing::EncodeDoubles(v); }
std::vector<double> decode(const std::string &bytes) { return testing::DecodeDoubles(bytes); }

TEST(ProjectEncoding, DoublesAreLittleEndian)
{
    ProjectWriter w;
    w.d(1.5);
    w.d(12365.0);
    // The explicit length of 16 is needed because the literal holds zero bytes: built from the
    // pointer alone, the string would end at the first one and be empty.
    EXPECT_EQ(w.bytes(), std::string("\0\0\0\0\0\0\xf8\x3f"
                                     "\0\0\0\0\x80\x26\xc8\x40",
                                     16));
}

TEST(ProjectEncoding, WrittenForms)
{
    struct Case {
        const char *what;
        void (*write)(ProjectWriter &);
        std::vector<double> expected;
    };
    // Strings and arrays put their count first, then the elements; nested arrays repeat this at
    // each level, so {{}, {7.0}} becomes 2, 0, 1, 7. An array of pairs counts pairs, not doubles:
    // two pairs give 2 and then four numbers.
    const Case cases[] = {
        {"empty string is one 0.0", [](ProjectWriter &w) { w.s(""); }, {0.0}},
        {"empty array is one 0.0", [](ProjectWriter &w) { w.arD({}); }, {0.0}},
        {"Cyrillic string as Windows-1251 codes", [](ProjectWriter &w) { w.s("Плотность"); },
         {9, 207, 235, 238, 242, 237, 238, 241, 242, 252}},
        {"character without a byte becomes '?'", [](ProjectWriter &w) { w.s("a€漢"); },
         {3, 'a', 0x88, '?'}},
        {"Boolean", [](ProjectWriter &w) { w.b(true); w.b(false); }, {1.0, 0.0}},
        {"integer", [](ProjectWriter &w) { w.i(-7); }, {-7.0}},
        {"pair", [](ProjectWriter &w) { w.p({2.5, -3.0}); }, {2.5, -3.0}},
        {"arofdoubleM", [](ProjectWriter &w) { w.arD({1.0, kMissing}); }, {2, 1.0, kMissing}},
        {"arofcomplexM", [](ProjectWriter &w) { w.arC({{1, 2}, {3, 4}}); }, {2, 1, 2, 3, 4}},
        {"arofintM", [](ProjectWriter &w) { w.arI({5, -1}); }, {2, 5, -1}},
        {"arofboolM", [](ProjectWriter &w) { w.arB({true, false, true}); }, {3, 1, 0, 1}},
        {"arofstrM", [](ProjectWriter &w) { w.arS({"", "Я"}); }, {2, 0, 1, 223}},
        {"ararofdoubleM", [](ProjectWriter &w) { w.ararD({{}, {7.0}}); }, {2, 0, 1, 7.0}},
        {"ararofcomplexM", [](ProjectWriter &w) { w.ararC({{{1, 2}}}); }, {1, 1, 1, 2}},
        {"ararofboolM", [](ProjectWriter &w) { w.ararB({{false}, {}}); }, {2, 1, 0, 0}},
        {"points", [](ProjectWriter &w) { w.pts({{3, 4}}); }, {1, 3, 4}},
        {"reserved values", [](ProjectWriter &w) { w.reserved(2); }, {kMissing, kMissing}},
    };
    for (const auto &c : cases) {
        ProjectWriter w;
        c.write(w);
        EXPECT_EQ(decode(w.bytes()), c.expected) << c.what;
    }
}

TEST(ProjectEncoding, ReadForms)
{
    // Truncation toward zero; the Boolean byte keeps the low eight bits of the whole number.
    const std::string bytes = doubles({129.0, 0.9, 256.0, -1.0, 2.9, -2.9, 2.9, 1, 2, 3});
    ProjectReader r(bytes);
    EXPECT_TRUE(r.b()) << "a byte 0x81 is true";
    EXPECT_FALSE(r.b()) << "0.9 truncates to 0";
    EXPECT_FALSE(r.b()) << "256 keeps no bit in a byte";
    // -1 has all of its low eight bits set, so it reads as true.
    EXPECT_TRUE(r.b());
    EXPECT_EQ(r.i(), 2);
    EXPECT_EQ(r.i(), -2);
    EXPECT_EQ(r.arD(), (arofdoubleM{1, 2})) << "a count of 2.9 reads 2";
    EXPECT_EQ(r.d(), 3.0);
    EXPECT_TRUE(r.atEnd());

    // Boolean-array elements keep their raw byte.
    const std::string arrayBytes = doubles({3, 2, 0, 1, 2, 65.7, 1040.0});
    // The first four doubles are the array, count 3 and its elements; the other three are a string
    // of count 2. 65.7 truncates to 65, 'A', and 1040 is 0x410, whose low byte is 0x10.
    ProjectReader arrays(arrayBytes);
    EXPECT_EQ(arrays.arB(), (arofboolM{true, false, true}));
    EXPECT_EQ(arrays.s(), "A\x10") << "character codes are truncated to a byte";
}

TEST(ProjectEncoding, OldestFormatRounds)
{
    const std::string bytes = doubles({0.6, 2.5, 3.5, -2.6, 1.6, 7, 8, 2.4, 65.5, 66.4});
    // The second argument switches the reader to rounding. Truncation would turn 0.6 into false
    // and the 1.6 count into 1, which would also shift every read after it.
    ProjectReader r(bytes, true);
    EXPECT_TRUE(r.b());
    EXPECT_EQ(r.i(), 2) << "halves to even";
    EXPECT_EQ(r.i(), 4);
    EXPECT_EQ(r.i(), -3);
    EXPECT_EQ(r.arD(), (arofdoubleM{7, 8})) << "a count of 1.6 reads 2";
    // 2.4 gives the count 2; 65.5 goes to the even 66 and 66.4 down to 66, hence two 'B's where
    // truncation would give "AB".
    EXPECT_EQ(r.s(), "BB");
}

TEST(ProjectEncoding, CyrillicRoundTripsByteForByte)
{
    // Every byte of the code page, also the one with no character assigned (0x98).
    std::vector<double> codes{256};
    // The braces above make one element, the count 256, not 256 elements; with the codes the
    // stream has 257 doubles.
    for (int c = 0; c < 256; ++c)
        codes.push_back(c);
    const std::string bytes = doubles(codes);
    ProjectReader r(bytes);
    const std::string text = r.s();
    ProjectWriter w;
    w.s(text);
    // Comparing bytes catches a code lost on the way through the text: if 0x98 had no mapping of
    // its own, it would come back as '?', 63. Code 0 comes first, so the text must also keep an
    // embedded zero byte.
    EXPECT_EQ(w.bytes(), bytes);

    ProjectWriter cyr;
    cyr.s("Профиль №1 «Ёлки»");
    ProjectReader back(cyr.bytes());
    EXPECT_EQ(back.s(), "Профиль №1 «Ёлки»");
}

TEST(ProjectEncoding, ImpossibleValuesAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        std::vector<double> data;
        void (*read)(ProjectReader &);
    };
    // The pair case leaves 24 bytes for a count of 2: enough at 8 bytes an element, too few for
    // the 32 that two pairs take.
    const Case cases[] = {
        {"count beyond the bytes left", {3, 1, 2}, [](ProjectReader &r) { (void)r.arD(); }},
        {"count of 1e15", {1e15, 1}, [](ProjectReader &r) { (void)r.arD(); }},
        {"negative count", {-1}, [](ProjectReader &r) { (void)r.arI(); }},
        {"NaN count", {nan}, [](ProjectReader &r) { (void)r.arS(); }},
        {"infinite count", {inf}, [](ProjectReader &r) { (void)r.ararD(); }},
        {"pairs need 16 bytes each", {2, 1, 2, 3}, [](ProjectReader &r) { (void)r.arC(); }},
        {"string longer than the file", {5, 65}, [](ProjectReader &r) { (void)r.s(); }},
        {"rounded count beyond the file", {1.6, 1}, [](ProjectReader &r) {
             (void)r.roundedCount(8);
             (void)r.d();
             (void)r.d();
         }},
        {"integer out of range", {3e9}, [](ProjectReader &r) { (void)r.i(); }},
        {"NaN integer", {nan}, [](ProjectReader &r) { (void)r.i(); }},
        {"NaN Boolean", {nan}, [](ProjectReader &r) { (void)r.b(); }},
        {"huge Boolean", {1e300}, [](ProjectReader &r) { (void)r.b(); }},
        {"NaN character", {1, nan}, [](ProjectReader &r) { (void)r.s(); }},
        {"half a double", {}, [](ProjectReader &r) { (void)r.d(); }},
    };
    for (const auto &c : cases) {
        std::string bytes = doubles(c.data);
        // A vector of doubles can't express a partial value, so empty data marks the case that
        // gets four raw bytes instead.
        if (c.data.empty())
            bytes = "\1\2\3\4";
        ProjectReader r(bytes);
        // Only ProjectCorrupt passes. A count of 1e15 must therefore be refused before memory is
        // requested for it, since an allocation failure would be a different exception.
        EXPECT_THROW(c.read(r), ProjectCorrupt) << c.what;
    }
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
