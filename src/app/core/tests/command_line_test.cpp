/*
 * Checks which file the command line leads to, without needing real files: a lambda answers the
 * existence question from a set of names. The table covers absolute names through one
 * parameterised test, and the relative name has its own test because its result depends on the
 * current folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/core/command_line.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

struct Case {
    const char *what;
    std::vector<std::string> arguments;
    std::set<std::string> existing;
    CommandLineAction action;
    std::string opened; // the name found, before it is made absolute
};

// Wait and Ignore differ by the extension: a missing "/d/a.gm" waits, while "/d/a.txt" is ignored
// although it exists. In the rows with a blank, {"b.gm", "/d/a"} joined from last to first gives
// "/d/a b.gm".
const Case kCases[] = {
    {"no arguments", {}, {}, CommandLineAction::Wait, ""},
    {"a data file", {"/d/a.gm"}, {"/d/a.gm"}, CommandLineAction::Open, "/d/a.gm"},
    {"a project in capitals", {"/d/A.GMP"}, {"/d/A.GMP"}, CommandLineAction::Open, "/d/A.GMP"},
    {"not there yet", {"/d/a.gm"}, {}, CommandLineAction::Wait, ""},
    {"another kind of file", {"/d/a.txt"}, {"/d/a.txt"}, CommandLineAction::Ignore, ""},
    {"a compressed project is not opened", {"/d/a.zgmp"}, {"/d/a.zgmp"},
     CommandLineAction::Ignore, ""},
    {"a name with a blank, last to first", {"b.gm", "/d/a"}, {"/d/a b.gm"},
     CommandLineAction::Open, "/d/a b.gm"},
    {"a name with a blank, first to last", {"/d/a", "b.gm"}, {"/d/a b.gm"},
     CommandLineAction::Open, "/d/a b.gm"},
    {"last to first wins when both exist", {"x.gm", "/d/y"}, {"/d/y x.gm", "x.gm /d/y"},
     CommandLineAction::Open, "/d/y x.gm"},
};

// Has to stay in the namespace of Case, where GoogleTest finds it by argument lookup.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

class CommandLineTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(CommandLineTest, FileToOpen)
{
    const Case &c = GetParam();
    const auto exists = [&](const std::string &name) { return c.existing.count(name) > 0; };
    const CommandLineFile f = CommandLineFileToOpen(c.arguments, exists);
    EXPECT_EQ(f.action, c.action) << c.what;
    // For the other actions the table's empty name is only a filler and is not compared.
    if (c.action == CommandLineAction::Open) {
        EXPECT_EQ(f.fileName, c.opened) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, CommandLineTest, ::testing::ValuesIn(kCases));

TEST(CommandLine, RelativeNameBecomesFull)
{
    // Knows only the relative name, so the lookup has to use the name as given, before it is made
    // absolute.
    const auto exists = [](const std::string &name) { return name == "examples/two_lines.gm"; };
    const CommandLineFile f = CommandLineFileToOpen({"examples/two_lines.gm"}, exists);
    ASSERT_EQ(f.action, CommandLineAction::Open);
    EXPECT_EQ(f.fileName,
              (std::filesystem::current_path() / "examples" / "two_lines.gm").string());
}

TEST(CommandLine, LowerExtension)
{
    // The folder "/a.b" has a dot of its own, which must not be taken for the start of an
    // extension.
    EXPECT_EQ(LowerExtension("/a.b/c.GmP"), ".gmp");
    EXPECT_EQ(LowerExtension("/a.b/c"), "");
}

}  // namespace KESTRANE_UNITY_ID
