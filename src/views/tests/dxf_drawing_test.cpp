#include "views/dxf_drawing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kestrane {
namespace KESTRANE_UNITY_ID {

const std::filesystem::path kFixture =
    std::filesystem::path(KESTRANE_TEST_DATA) / "plan_map" / "background.dxf";

TEST(DxfDrawing, OneEntityOfEachKindWithTheDrawingsExtents)
{
    const Expected<DxfDrawing> d = ReadDxfFile(kFixture);
    ASSERT_TRUE(d) << d.error().message;
    // LINE, LWPOLYLINE (closed) and POLYLINE; ARC and CIRCLE; TEXT.
    ASSERT_EQ(d->polylines.size(), 3u);
    EXPECT_EQ(d->polylines[0].size(), 2u);
    EXPECT_EQ(d->polylines[1].size(), 3u);
    EXPECT_TRUE(d->closed[1]);
    EXPECT_EQ(d->polylines[2].size(), 2u);
    EXPECT_FALSE(d->closed[2]);
    ASSERT_EQ(d->arcs.size(), 2u);
    EXPECT_DOUBLE_EQ(d->arcs[0].angle2, 90.0);
    EXPECT_DOUBLE_EQ(d->arcs[1].angle2 - d->arcs[1].angle1, 360.0);
    ASSERT_EQ(d->texts.size(), 1u);
    EXPECT_EQ(d->texts[0].text, "Well 7");
    EXPECT_DOUBLE_EQ(d->texts[0].height, 5.0);
    // The circle reaches y = 100, the text's insertion point x = -30, the polyline y = -20 and
    // the quarter arc x = 130.
    EXPECT_DOUBLE_EQ(d->minx, -30.0);
    EXPECT_DOUBLE_EQ(d->maxx, 130.0);
    EXPECT_DOUBLE_EQ(d->miny, -20.0);
    EXPECT_DOUBLE_EQ(d->maxy, 100.0);
}

TEST(DxfDrawing, BadInputIsRefused)
{
    EXPECT_FALSE(ReadDxfText(""));
    EXPECT_FALSE(ReadDxfText("not a drawing at all\n"));
    // A cut-off entity with a value that is not a number: read or refused, never a crash.
    (void)ReadDxfText("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nabc\n");
    EXPECT_FALSE(ReadDxfFile(std::filesystem::path(KESTRANE_TEST_DATA) / "plan_map" / "none.dxf"));
    // Entities of a block definition are not drawn by themselves.
    const char *block = "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n 10\n0\n 20\n0\n"
                        "  0\nLINE\n 10\n0\n 20\n0\n 11\n5\n 21\n5\n  0\nENDBLK\n  0\nENDSEC\n"
                        "  0\nEOF\n";
    EXPECT_FALSE(ReadDxfText(block));
}

// A polyline of three vertices with the count its group 90 states.
std::string lwPolyline(const std::string &entity, const std::string &counts)
{
    return "  0\nSECTION\n  2\nENTITIES\n  0\n" + entity + "\n  8\n0\n" + counts
         + " 10\n10.0\n 20\n10.0\n 10\n50.0\n 20\n10.0\n 10\n50.0\n 20\n40.0\n"
           "  0\nLINE\n 10\n0\n 20\n0\n 11\n5\n 21\n5\n  0\nENDSEC\n  0\nEOF\n";
}

TEST(DxfDrawing, StatedCountsBeyondTheFileAreRefusedBeforeDxflibSizesArrays)
{
    // dxflib allocates 4 doubles a vertex from the stated count in int arithmetic: a huge count
    // would take gigabytes, one past 2^29 wraps.
    const struct {
        const char *entity;
        const char *counts;
    } refused[] = {
        {"LWPOLYLINE", " 90\n100000000\n"},
        {"LWPOLYLINE", " 90\n1073741825\n"},
        {"LWPOLYLINE", " 90\n2147483647\n"},
        {" LWPOLYLINE ", " 90\n   5000\n"},
        {"SPLINE", " 72\n100000000\n"},
        {"SPLINE", " 73\n100000000\n"},
        {"SPLINE", " 74\n100000000\n"},
        {"LEADER", " 76\n100000000\n"},
    };
    for (const auto &c : refused) {
        const Expected<DxfDrawing> d = ReadDxfText(lwPolyline(c.entity, c.counts));
        ASSERT_FALSE(d) << c.entity << c.counts;
        EXPECT_EQ(d.error().message, "The drawing holds too many entities.");
    }
    // The true count and a large number in a group that counts nothing are read; a negative
    // count reads the polyline without vertices (dxflib takes none) and keeps the rest.
    const struct {
        const char *counts;
        std::size_t polylines;
    } read[] = {{" 90\n3\n", 2}, {" 90\n3\n 70\n100000000\n", 2}, {" 90\n-7\n", 1}};
    for (const auto &c : read) {
        const Expected<DxfDrawing> d = ReadDxfText(lwPolyline("LWPOLYLINE", c.counts));
        ASSERT_TRUE(d) << c.counts;
        EXPECT_EQ(d->polylines.size(), c.polylines) << c.counts;
        EXPECT_EQ(d->polylines.back().size(), 2u) << c.counts; // the LINE
    }
    const Expected<DxfDrawing> d = ReadDxfText(lwPolyline("LWPOLYLINE", " 90\n3\n"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->polylines[0].size(), 3u);
}

TEST(DxfDrawing, LineEndsAndOverlongLinesReadAsTheirPairs)
{
    // Windows line ends read as the same drawing.
    std::string crlf;
    for (const char ch : lwPolyline("LWPOLYLINE", " 90\n3\n")) {
        if (ch == '\n')
            crlf += '\r';
        crlf += ch;
    }
    const Expected<DxfDrawing> d = ReadDxfText(crlf);
    ASSERT_TRUE(d) << d.error().message;
    EXPECT_EQ(d->polylines.size(), 2u);
    // A text far longer than dxflib's line buffer neither stops the reading nor shifts the pairs.
    const std::string text = "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n1\n 20\n2\n 40\n3\n  1\n"
                           + std::string(5000, 'x') + "\n  0\nLINE\n 10\n0\n 20\n0\n 11\n5\n 21\n5\n"
                             "  0\nENDSEC\n  0\nEOF\n";
    const Expected<DxfDrawing> t = ReadDxfText(text);
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_EQ(t->polylines.size(), 1u);
    ASSERT_EQ(t->texts.size(), 1u);
    EXPECT_EQ(t->texts[0].text, std::string(1000, 'x'));
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
