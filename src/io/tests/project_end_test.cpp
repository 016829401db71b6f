// Where the project reader ends: at the last byte of every stream the writer writes, in each
// layout the reader takes, plain and compressed, and of every stored project. A project whose
// stream goes on after its last field (zeros a power loss left behind a shortened stream) is
// refused as corrupt; a file of a later version may hold blocks this reader does not know.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/project_file.h"
#include "project_container.h"
#include "project_fixture.h"
#include "project_layout.h"
#include "project_stream.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;
using testing::DecodeDoubles;
using testing::EncodeDoubles;
using testing::FullProject;

std::string bytesOf(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every layout the reader takes: below the first gate, at each gate, and the oldest format (its
// stored sample without lines, and with a line record after it).
struct Layout {
    std::string name;
    std::string plain;
};

std::vector<Layout> everyLayout()
{
    std::vector<Layout> out;
    for (double version = 12345; version <= kProjectFileVersion; ++version) {
        const std::string v = std::to_string(static_cast<int>(version));
        out.push_back({v, ProjectFileBytesAt(FullProject(), false, version)});
        out.push_back({v + " calculated", ProjectFileBytesAt(FullProject(), true, version)});
        out.push_back({v + " empty", ProjectFileBytesAt(ProjectFile{}, false, version)});
    }
    const std::string oldest =
        bytesOf(fs::path(KESTRANE_TEST_DATA) / "project" / "oldest_1234.gmp");
    out.push_back({"1234", oldest});
    out.push_back({"1234 with a line", oldest + testing::OldestLineRecord()});
    return out;
}

// The plain bytes the reader takes from a stream (through the unpacking when `packed`), and
// whether the stream then ends whole.
struct Taken {
    std::size_t bytes = 0;
    bool endsThere = false;
};

Taken takenBy(const std::string &stream, bool packed)
{
    if (!packed) {
        ProjectReader r(stream);
        double version = 0;
        (void)ReadProjectFields(r, {}, version);
        return {r.position(), r.atEnd()};
    }
    ProjectInflater inflater(stream);
    ProjectReader r(inflater);
    double version = 0;
    (void)ReadProjectFields(r, {}, version);
    const bool atEnd = r.atEnd();
    return {r.position(), atEnd && inflater.drain()};
}

TEST(ProjectEnd, TheReaderEndsAtTheLastByteOfEveryLayout)
{
    for (const Layout &l : everyLayout()) {
        SCOPED_TRACE(l.name);
        ASSERT_EQ(l.plain.size() % 8, 0u);
        const Taken plain = takenBy(l.plain, false);
        EXPECT_EQ(plain.bytes, l.plain.size());
        EXPECT_TRUE(plain.endsThere);
        const Taken packed = takenBy(*DeflateProject(l.plain), true);
        EXPECT_EQ(packed.bytes, l.plain.size());
        EXPECT_TRUE(packed.endsThere);
        // And the public reader reads them.
        EXPECT_TRUE(ReadProjectBytes(l.plain));
        EXPECT_TRUE(ReadProjectBytes(*DeflateProject(l.plain)));
    }
}

// The stored projects, the example's too: those that are projects end at their last byte; the
// hostile samples are refused.
TEST(ProjectEnd, EveryStoredProjectEndsAtItsLastByte)
{
    const std::set<std::string> hostile = {"zero_filled.gmp", "zero_filled.zgmp",
                                           "big_nodes.zgmp"};
    std::vector<fs::path> files;
    for (const fs::path &dir : {fs::path(KESTRANE_TEST_DATA) / "project",
                               fs::path(KESTRANE_SOURCE_DIR) / "examples"}) {
        for (const auto &e : fs::directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".gmp" || ext == ".zgmp")
                files.push_back(e.path());
        }
    }
    std::size_t projects = 0;
    for (const fs::path &file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = bytesOf(file);
        const bool packed = LooksLikeZlib(bytes);
        if (hostile.count(file.filename().string()) != 0) {
            EXPECT_FALSE(ReadProjectFile(file.string()));
            continue;
        }
        ASSERT_TRUE(ReadProjectFile(file.string()));
        const Taken taken = takenBy(bytes, packed);
        EXPECT_TRUE(taken.endsThere);
        if (!packed) {
            EXPECT_EQ(taken.bytes, bytes.size());
        }
        ++projects;
    }
    // empty, first_part, missing_density, oldest_1234, one_line and the example's project.
    EXPECT_GE(projects, 6u);
}

// The start of the second line record: the first one's trailer (four reserved values, eleven
// empty arrays), then the second's six empty strings and 26 reserved values.
std::size_t secondLineAt(const std::vector<double> &v)
{
    std::vector<double> pattern(4, kMissing);
    pattern.insert(pattern.end(), 11 + 6, 0.0);
    pattern.insert(pattern.end(), 26, kMissing);
    const auto at = std::search(v.begin(), v.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, v.end());
    return static_cast<std::size_t>(at - v.begin()) + 4 + 11;
}

// The line count: right before the first line record's six empty strings and 26 reserved values.
std::size_t lineCountAt(const std::vector<double> &v)
{
    std::vector<double> pattern{3.0};
    pattern.insert(pattern.end(), 6, 0.0);
    pattern.insert(pattern.end(), 26, kMissing);
    const auto at = std::search(v.begin(), v.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, v.end());
    return static_cast<std::size_t>(at - v.begin());
}

// A project whose stream was zeroed from a place on, as a power loss leaves a file whose length
// was written before its contents: refused with the reader's message for a damaged file, plain
// and compressed, by bytes and by file name.
TEST(ProjectEnd, AProjectZeroedFromAPlaceOnIsRefused)
{
    const ProjectFile project = FullProject();
    const std::string bytes = ProjectFileBytes(project);
    const std::vector<double> v = DecodeDoubles(bytes);
    ASSERT_EQ(project.survdata.lines.size(), 3u);
    struct Case {
        const char *where;
        std::size_t from; // in doubles
    };
    const Case cases[] = {
        {"after the version", 1},
        {"after the first line", secondLineAt(v)},
        {"from the middle", v.size() / 2},
        {"from the line count on (points but no lines)", lineCountAt(v)},
    };
    const fs::path dir = fs::temp_directory_path();
    for (const Case &c : cases) {
        for (const bool packed : {false, true}) {
            SCOPED_TRACE(std::string(c.where) + (packed ? ", compressed" : ", plain"));
            std::vector<double> zeroed = v;
            std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(c.from), zeroed.end(), 0.0);
            std::string stream = EncodeDoubles(zeroed);
            if (packed)
                stream = *DeflateProject(stream);
            const auto read = ReadProjectBytes(stream);
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().code, kProjectCorrupt);
            EXPECT_EQ(read.error().message, "Corrupt or truncated project.");

            const fs::path file = dir / (std::string("kestrane_zeroed") + (packed ? ".zgmp" : ".gmp"));
            std::ofstream(file, std::ios::binary) << stream;
            const auto named = ReadProjectFile(file.string());
            fs::remove(file);
            ASSERT_FALSE(named);
            EXPECT_EQ(named.error().message,
                      "\"" + file.string() + "\" is a corrupt or truncated project.");
        }
    }
}

// What follows the last field of a file of this version or older, zeros or not, is refused; a
// file of a later version reads with whatever follows, the fields it shares read as written.
TEST(ProjectEnd, BytesAfterTheLastFieldAreRefusedUnlessTheVersionIsLater)
{
    const ProjectFile project = FullProject();
    const std::vector<double> v = DecodeDoubles(ProjectFileBytes(project));
    struct Case {
        double version;
        std::vector<double> after;
        bool read;
    };
    const Case cases[] = {
        {kProjectFileVersion, {}, true},
        {kProjectFileVersion, {0.0}, false},
        {kProjectFileVersion, std::vector<double>(1000, 0.0), false},
        {kProjectFileVersion, {1.0}, false},
        {kProjectFileVersion, {kMissing, 3.0, 0.0}, false},
        {kProjectFileVersion + 1, {}, true},
        {kProjectFileVersion + 1, {0.0}, true},
        {kProjectFileVersion + 1, {2.0, 7.5, -1.0}, true},
        {kProjectFileVersion + 40, std::vector<double>(1000, 0.0), true},
    };
    for (const Case &c : cases) {
        for (const bool packed : {false, true}) {
            SCOPED_TRACE(std::to_string(c.version) + " + " + std::to_string(c.after.size())
                         + " values" + (packed ? ", compressed" : ""));
            std::vector<double> file = v;
            file[0] = c.version;
            file.insert(file.end(), c.after.begin(), c.after.end());
            std::string stream = EncodeDoubles(file);
            if (packed)
                stream = *DeflateProject(stream);
            const auto read = ReadProjectBytes(stream);
            if (!c.read) {
                ASSERT_FALSE(read);
                EXPECT_EQ(read.error().message, "Corrupt or truncated project.");
                continue;
            }
            ASSERT_TRUE(read) << read.error().message;
            EXPECT_EQ(*read, project);
        }
    }
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
