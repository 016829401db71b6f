#include <gtest/gtest.h>

#include <string>

#include "numerics/expected.h"

using namespace kestrane;

namespace {
Expected<int> half(int v)
{
    if (v % 2 != 0)
        return fail("Odd value", 3);
    return v / 2;
}
Expected<void> check(bool ok)
{
    if (!ok)
        return fail("Bad");
    return {};
}
} // namespace

TEST(Expected, CarriesValueOrError)
{
    const auto a = half(8);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, 4);
    const auto b = half(3);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error().message, "Odd value");
    EXPECT_EQ(b.error().code, 3);
    EXPECT_EQ(b.value_or(-1), -1);
    EXPECT_TRUE(check(true));
    EXPECT_EQ(check(false).error().message, "Bad");
}

TEST(Expected, MovesHeavyValues)
{
    Expected<std::string> s(std::string(1000, 'x'));
    const std::string taken = std::move(s).value();
    EXPECT_EQ(taken.size(), 1000u);
}
