/*
 * Checks conversion between Windows-1251 and UTF-8 in both directions, including input that cannot
 * be converted.
 */
#include <gtest/gtest.h>

#include "numerics/codepage.h"

using namespace kestrane;

TEST(Codepage, CyrillicRoundTripsByteForByte)
{
    // "Профиль 1" in Windows-1251.
    const std::string cp = "\xCF\xF0\xEE\xF4\xE8\xEB\xFC 1";
    const std::string utf8 = cp1251ToUtf8(cp);
    EXPECT_EQ(utf8, "Профиль 1");
    EXPECT_EQ(utf8ToCp1251(utf8), cp);
}

TEST(Codepage, EveryByteRoundTrips)
{
    std::string all;
    // Starts at 1, so the zero byte is not covered.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
}

TEST(Codepage, SpecialCharacters)
{
    EXPECT_EQ(cp1251ToUtf8("\xB9"), "№");
    EXPECT_EQ(cp1251ToUtf8("\xA8\xB8"), "Ёё");
    EXPECT_EQ(utf8ToCp1251("€"), "\x88");
}

TEST(Codepage, UnmappableAndMalformedBecomeQuestionMarks)
{
    // Three bytes form one character, so one question mark replaces them all.
    EXPECT_EQ(utf8ToCp1251("a\xE4\xB8\xAD" "b"), "a?b"); // a CJK character
    EXPECT_EQ(utf8ToCp1251("a\xC3"), "a?");               // truncated sequence
    // The byte 0xFF cannot occur in UTF-8; decoding resumes at the next byte.
    EXPECT_EQ(utf8ToCp1251("\xFF" "z"), "?z");
}
