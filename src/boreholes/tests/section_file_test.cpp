/*
 * Checks the text format that places a section picture by its corners: the picture name on the
 * first line, four corner numbers on the second and an optional block after an empty line.
 * Parsing, writing and reading back are tried on strings first, then on files in the test's
 * temporary folder, where a picture missing from its stored path is found beside the section file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "boreholes/section_file.h"
#include "numerics/number_text.h"

using namespace kestrane;

TEST(SectionFile, CornersLine)
{
    struct Case {
        const char *line;
        bool ok;
        SectionCorners corners;
    };
    const Case cases[] = {
        {"10,5 0 200 -50", true, {10.5, 0, 200, -50}},
        {"1\t2 word 3 4", true, {1, 2, 3, 4}},
        {"1 2 3", false, {}},
        {"1 2 3 4 5", false, {}},
        {"", false, {}},
    };
    for (const Case &c : cases) {
        const auto got = ParseSectionCorners(c.line);
        ASSERT_EQ(got.has_value(), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(*got, c.corners);
        }
    }
}

TEST(SectionFile, WrittenLinesAndRoundTrip)
{
    const SectionCorners c{-1234.5678901234567, 0.1, 1e-300, -9.999999999999999};
    const std::string text = SectionFileText("/pics/a.bmp", c);
    EXPECT_EQ(text.substr(0, 13), "/pics/a.bmp\r\n");
    // The name takes 11 characters and the line end 2, so the corners line starts at 13.
    const std::size_t line2 = 13;
    EXPECT_EQ(text.substr(line2, 23), ExtendedToStr(c.x1));
    EXPECT_EQ(text[line2 + 23], ' ');
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const auto back = ReadSectionText(text, "/x", [](const auto &) { return true; });
    ASSERT_TRUE(back);
    // Rounding in the written digits is relative, so the tolerance grows with the size of the
    // number.
    EXPECT_NEAR(back->corners.x1, c.x1, 1e-14 * 1234.6);
    EXPECT_NEAR(back->corners.z1, c.z1, 1e-14);
    EXPECT_NEAR(back->corners.x2, c.x2, 1e-14);
    EXPECT_NEAR(back->corners.z2, c.z2, 1e-14 * 10);
    // The polygon block follows an empty third line.
    const std::string withBlock = SectionFileText("p.bmp", c, "BLOCK\r\n");
    EXPECT_NE(withBlock.find("\r\n\r\nBLOCK\r\n"), std::string::npos);
}

TEST(SectionFile, PictureMovedWithTheFile)
{
    const auto dir = std::filesystem::path(::testing::TempDir()) / "sec_moved";
    std::filesystem::create_directories(dir);
    // The picture need not be a real bitmap, because the read passes without its content being
    // decoded.
    std::ofstream(dir / "cut.bmp") << "x";
    std::ofstream(dir / "cut.sec", std::ios::binary)
        << "D:\\work\\old\\cut.bmp\r\n1 2 3 4\r\n\r\nrest\r\n";
    const auto read = ReadSectionFile(dir / "cut.sec");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->picture, dir / "cut.bmp");
    EXPECT_EQ(read->corners, (SectionCorners {1, 2, 3, 4}));

    // A picture found nowhere, or a bad corners line: dropped.
    std::ofstream(dir / "lost.sec", std::ios::binary) << "/nowhere/lost.bmp\r\n1 2 3 4\r\n";
    EXPECT_FALSE(ReadSectionFile(dir / "lost.sec"));
    std::ofstream(dir / "bad.sec", std::ios::binary) << "cut.bmp\r\n1 2 3\r\n";
    // The picture exists here, so the three corner numbers alone cause the refusal.
    EXPECT_FALSE(ReadSectionFile(dir / "bad.sec"));
    EXPECT_FALSE(ReadSectionFile(dir / "none.sec"));
    EXPECT_EQ(SectionFileName("a/b.png"), std::filesystem::path("a/b.sec"));
    // The flag set to true gives the .svg name.
    EXPECT_EQ(SectionPictureName("a/b.sec", true), std::filesystem::path("a/b.svg"));
}
