// Boundary files: the bytes of the format written by hand, round trips, and damaged files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "io/boundary_file.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A folder of its own for one test, removed with everything in it when the object goes out of
// scope.
class ScratchDir
{
public:
    ScratchDir()
    {
        std::random_device seed;
        // Two random numbers in the name keep tests running side by side out of each other's
        // folder.
        m_dir = std::filesystem::temp_directory_path()
                / ("kestrane_bnd_" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(m_dir);
    }
    ~ScratchDir()
    {
        // The overload with an error code does not report failures by throwing, which in a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path operator/(const char *name) const { return m_dir / name; }

private:
    std::filesystem::path m_dir;
};

std::string readBytes(const std::filesystem::path &p)
{
    // Binary mode keeps each CR LF as it is on disk, so that line ends can be compared.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path &p, const std::string &bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // when the next line reads it.
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST(BoundaryFile, ThreeAndNoNodesGiveFourLinesTheThirdEmpty)
{
    const std::vector<BoundaryRecord> b = {{{{10, 5}, {-20.5, 0}, {30, 1e-3}}, "look~1"},
                                           {{}, "look~2"}};
    // Numbers have 14 decimals and a four-digit exponent, with a blank in place of a plus sign and
    // another after each number: -20.5 is written as -2.05000000000000E+0001. A boundary without
    // nodes still takes its two lines, the first of them empty.
    const std::string expected =
        " 1.00000000000000E+0001  5.00000000000000E+0000 "
        "-2.05000000000000E+0001  0.00000000000000E+0000 "
        " 3.00000000000000E+0001  1.00000000000000E-0003 \r\n"
        "look~1\r\n"
        "\r\n"
        "look~2\r\n";
    EXPECT_EQ(BoundaryFileText(b), expected);

    ScratchDir dir;
    ASSERT_TRUE(SaveBoundaryFile(dir / "b.bnd", b));
    EXPECT_EQ(readBytes(dir / "b.bnd"), expected);
    // Reading it back gives the boundary with nodes only.
    const auto read = ReadBoundaryFile(dir / "b.bnd");
    ASSERT_TRUE(read);
    // Must stop the test on failure, since the next check takes element 0.
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0], b[0]);
    // And writing that gives its two lines again.
    EXPECT_EQ(BoundaryFileText(*read), expected.substr(0, expected.find("\r\n\r\n") + 2));
}

TEST(BoundaryFile, NodeLinesAsTheyAreRead)
{
    struct Case {
        const char *what;
        std::string text;
        std::vector<BoundaryRecord> expected;
    };
    // The lines go in pairs, nodes and then look. An odd last number is dropped, a comma is a
    // decimal sign, and a word between numbers is passed over. A boundary left without a node
    // disappears together with its look line.
    const Case cases[] = {
        {"five numbers: two nodes", "1 2 3 4 5\r\nlook\r\n", {{{{1, 2}, {3, 4}}, "look"}}},
        {"one number: left out", "7\r\nlook\r\n1 2 3 4\r\n\r\n", {{{{1, 2}, {3, 4}}, ""}}},
        {"tabs, commas and words", "1,5\tx 2 3 4\nlook\n", {{{{1.5, 2}, {3, 4}}, "look"}}},
        {"a blank line at the end", "1 2 3 4\r\nlook\r\n\r\n", {{{{1, 2}, {3, 4}}, "look"}}},
        {"empty", "", {}},
    };
    for (const Case &c : cases) {
        const auto read = ParseBoundaryFile(c.text);
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(*read, c.expected) << c.what;
    }
}

TEST(BoundaryFile, CutAndUnreadableFilesAreRefused)
{
    // The look line of the last boundary is missing.
    EXPECT_FALSE(ParseBoundaryFile("1 2 3 4\r\nlook\r\n5 6 7 8\r\n"));
    ScratchDir dir;
    EXPECT_FALSE(ReadBoundaryFile(dir / "missing.bnd"));
    // A folder with the right extension exists but cannot be read as a file, unlike the missing
    // name above.
    std::filesystem::create_directories(dir / "folder.bnd");
    EXPECT_FALSE(ReadBoundaryFile(dir / "folder.bnd"));
    // A failed write leaves the old file.
    writeBytes(dir / "old.bnd", "1 2 3 4\r\nlook\r\n");
    EXPECT_FALSE(SaveBoundaryFile(dir / "nofolder" / "b.bnd", {}));
    EXPECT_EQ(readBytes(dir / "old.bnd"), "1 2 3 4\r\nlook\r\n");
}

}  // namespace KESTRANE_UNITY_ID
