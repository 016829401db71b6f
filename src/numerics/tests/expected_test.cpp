/*
 * Tests the result type that holds either a value or an error, and the message patterns that
 * errors are built from. Two small functions produce results by plain return and by fail, and the
 * tests read them back through the value or the error side. The later tests follow an error with
 * numbered markers from its making to its handing on under another value type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numerics/expected.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {
Expected<int> half(int v)
{
    // The remainder of a negative odd number is -1, so the comparison is with 0 and not with 1.
    if (v % 2 != 0)
        return fail("Odd value", 3);
    return v / 2;
}
Expected<void> check(bool ok)
{
    if (!ok)
        return fail("Bad");
    // Empty braces make the success state, as there is no value to return.
    return {};
}

TEST(Expected, CarriesValueOrError)
{
    const auto a = half(8);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, 4);
    const auto b = half(3);
    // The assertion ends the test before error() could be called on a result that holds a value.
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
    // Calling value() on an rvalue lets the string be moved out; s is not read afterwards.
    const std::string taken = std::move(s).value();
    EXPECT_EQ(taken.size(), 1000u);
}

TEST(Expected, AnErrorMadeFromAPatternKeepsItsEnglishTextPatternAndArguments)
{
    // QT_TRANSLATE_NOOP only marks the literal for the translation tools and yields it unchanged,
    // so the pattern stays in English.
    const auto e = failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Unable to write to %1: %2"),
                            {"/tmp/a.in", "Is a directory"}, 4)
                       .error();
    EXPECT_EQ(e.message, "Unable to write to /tmp/a.in: Is a directory");
    EXPECT_EQ(e.pattern, "Unable to write to %1: %2");
    EXPECT_EQ(e.source(), "Unable to write to %1: %2");
    EXPECT_EQ(e.args, (std::vector<std::string> {"/tmp/a.in", "Is a directory"}));
    EXPECT_EQ(e.code, 4);
    // A plain failure is its own pattern.
    const Error plain = fail("Bad").error();
    EXPECT_TRUE(plain.pattern.empty());
    EXPECT_EQ(plain.source(), "Bad");
    // Handing the error on keeps what the translation needs.
    const Expected<int> handed = Unexpected(e);
    EXPECT_EQ(handed.error().pattern, e.pattern);
    EXPECT_EQ(handed.error().args, e.args);
}

TEST(Expected, FormatMessagePutsEachArgumentInOnce)
{
    // Arguments must go in during one pass. Replacing %1 and then %2 over the whole text would
    // turn "%1: %2" with "file%2.gm" and "why" into "filewhy.gm: why".
    struct Case {
        const char *pattern;
        std::vector<std::string> args;
        const char *expected;
    } cases[] = {
        {"Cannot open the file \"%1\".", {"a.gm"}, "Cannot open the file \"a.gm\"."},
        {"%2 before %1", {"one", "two"}, "two before one"},
        {"%1 twice %1", {"x"}, "x twice x"},
        // An argument that holds a marker stays as it is.
        {"%1: %2", {"file%2.gm", "why"}, "file%2.gm: why"},
        // Markers without an argument, a lone "%" and "%0" are kept.
        {"100% of %1, %3 and %0", {"all"}, "100% of all, %3 and %0"},
        {"ends with %", {}, "ends with %"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatMessage(c.pattern, c.args), c.expected) << c.pattern;
}

}  // namespace KESTRANE_UNITY_ID
