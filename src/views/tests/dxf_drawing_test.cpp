#include "views/dxf_drawing.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
