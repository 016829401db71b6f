// Files the user picks that are no files: a pipe, a link to /dev/zero and a folder are refused by
// every reader at once (text tables, workbooks, data files and projects, polygon blocks and SEG-Y
// files), a file above a reader's cap is too large however its size
// is known, and links to regular files are read as the files.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "io/boundary_file.h"
#include "io/layers_file.h"
#include "io/level_file.h"
#include "io/model_text.h"
#include "io/polygon_block.h"
#include "io/project_file.h"
#include "io/segy_file.h"
#include "io/text_import.h"
#include "io/topography_table.h"
#include "numerics/data_file.h"
#include "survey/gm_file.h"
#include "survey/polygon/polygon_section.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test an empty folder. The process number and the test's name are both in its path, so
// tests run in parallel processes do not meet.
class DataFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
            / ("kestrane_data_files_" + std::to_string(::getpid()) + "_"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder under the same process number; its pipes
        // and links would make the creation of new ones fail.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string &name, const std::string &bytes) const
    {
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }

    fs::path dir;
};

// A reader's answer: its error message, or nothing when it read the file.
using Reader = std::function<std::optional<std::string>(const fs::path &)>;

// Brings readers with different result types to one form: no value means that the file was read,
// and a value is the error text.
template <typename T> std::optional<std::string> errorOf(const Expected<T> &r)
{
    return r ? std::nullopt : std::optional<std::string>(r.error().message);
}

// Every reader of data files that the import and the model commands use, each with a name of
// the extension it is given.
struct NamedReader {
    const char *name;
    // The test files are created with this extension, because some readers choose the format by
    // the file's name.
    const char *extension;
    Reader read;
};

const std::vector<NamedReader> &readers()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // The test of the caps takes entries 0, 2, 6 and 7 by position, so inserting or reordering
    // entries above those would make it run the wrong readers.
    static const std::vector<NamedReader> all = {
        {"text table", ".csv", [](const fs::path &f) { return errorOf(LoadTextFileTable(f.string())); }},
        {"topography table", ".txt",
         [](const fs::path &f) { return errorOf(ReadTopoTableFile(f.string(), {0, 10}, false)); }},
        {"layers", ".lay", [](const fs::path &f) { return errorOf(ReadLayersFileBytes(f)); }},
        {"boundaries", ".bnd", [](const fs::path &f) { return errorOf(ReadBoundaryFile(f)); }},
        {"levels", ".lvl", [](const fs::path &f) { return errorOf(ReadLevelFile(f)); }},
        {"model text", ".mod2d", [](const fs::path &f) { return errorOf(ReadModelTextBytes(f)); }},
        {"workbook by name .xls", ".xls",
         [](const fs::path &f) { return errorOf(LoadSpreadsheetTable(f.string())); }},
        {"workbook by name .xlsx", ".xlsx",
         [](const fs::path &f) { return errorOf(LoadSpreadsheetTable(f.string())); }},
        {"binary workbook", ".xls",
         [](const fs::path &f) { return errorOf(ReadXlsFirstSheet(f.string())); }},
        {"zip workbook", ".xlsx",
         [](const fs::path &f) { return errorOf(ReadXlsxFirstSheet(f.string())); }},
        {"data file", ".gm",
         [](const fs::path &f) {
             survey s;
             ModuleState state;
             return errorOf(ReadDataFile(f.string(), s, state));
         }},
        {"project", ".gmp", [](const fs::path &f) { return errorOf(ReadProjectFile(f.string())); }},
        {"polygon block", ".plg",
         [](const fs::path &f) {
             PolygonSection model;
             return errorOf(LoadPolygons(model, f.string()));
         }},
        {"SEG-Y", ".sgy", [](const fs::path &f) { return errorOf(ReadSegySectionFile(f)); }},
    };
    return all;
}

const Reader &readerNamed(std::string_view name)
{
    for (const NamedReader &r : readers())
        if (name == r.name)
            return r.read;
    // A misspelt name stops the test with an exception rather than going on with some other
    // reader.
    throw std::logic_error("no reader " + std::string(name));
}

// Matches no expected message, so a reader that hangs fails the comparison and this text shows
// why.
constexpr const char *kHung = "<no answer within a second>";

// The reader's answer if it comes within a second. A reader waiting on the pipe is let go by a
// writer opening it, so that the test ends either way.
std::optional<std::string> answerWithinASecond(const Reader &read, const fs::path &file,
                                               const fs::path &pipe)
{
    // The detached thread shares ownership of the task, and the lambda holds copies of the reader
    // and the path, so nothing it uses depends on this function's variables.
    auto task = std::make_shared<std::packaged_task<std::optional<std::string>()>>(
        [read, file] { return read(file); });
    std::future<std::optional<std::string>> answer = task->get_future();
    // Detached because joining would wait for a stuck reader without a limit. The future of a
    // packaged task does not block when destroyed, unlike one from std::async.
    std::thread([task] { (*task)(); }).detach();
    if (answer.wait_for(1s) == std::future_status::ready)
        return answer.get();
    // Without O_NONBLOCK this open would itself wait for a reader. With it, the call fails at once
    // when nobody has the pipe open; otherwise it succeeds, which releases a reader waiting in its
    // own open, and the close then gives that reader the end of the file.
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    // Waits for the released reader to finish, so that it is not still at work while TearDown
    // removes the folder.
    answer.wait();
    return kHung;
}

TEST_F(DataFiles, APipeADeviceAndAFolderAreRefusedWithinASecond)
{
    for (std::size_t k = 0; k < readers().size(); ++k) {
        const NamedReader &r = readers()[k];
        // Several readers share an extension, .xls and .xlsx among them; the index keeps their
        // names apart, as mkfifo and the links fail on a name already there.
        const std::string n = std::to_string(k);
        const fs::path pipe = dir / ("pipe" + n + r.extension);
        const fs::path zero = dir / ("zero" + n + r.extension);
        const fs::path folder = dir / ("folder" + n + r.extension);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        // /dev/zero never ends, so a reader that simply read up to the end of the file would not
        // come back.
        fs::create_symlink("/dev/zero", zero);
        fs::create_directory(folder);
        struct Case {
            fs::path file;
            const char *says;
        } cases[] = {
            {pipe, "it is a pipe, a device or a socket, not a file."},
            {zero, "it is a pipe, a device or a socket, not a file."},
            {folder, "it is a folder."},
        };
        for (const Case &c : cases) {
            // The pipe is passed for each case, but it can release only a reader that waits on the
            // pipe itself.
            const std::optional<std::string> error = answerWithinASecond(r.read, c.file, pipe);
            // No value here would mean that the reader accepted the pipe, device or folder as a
            // file.
            ASSERT_TRUE(error) << r.name << ": " << c.file;
            // The message has to name the path as it was given: for the device that is the link,
            // not /dev/zero.
            EXPECT_EQ(*error, "Cannot read file \"" + c.file.string() + "\": " + c.says)
                << r.name;
        }
    }
}

TEST_F(DataFiles, LinksToRegularFilesAreRead)
{
    const fs::path table = write("table.csv", "1,2\n3,4\n");
    fs::create_symlink(table, dir / "link.csv");
    const auto t = LoadTextFileTable((dir / "link.csv").string());
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_EQ(t->rows, (std::vector<std::vector<std::string>> {{"1", "2"}, {"3", "4"}}));
    // Both workbook formats are read through a link and by their real path, and the rows must
    // agree. The links keep the extension, by which the format is chosen.
    for (const char *name : {"survey.xls", "survey.xlsx"}) {
        const fs::path target = fs::path(KESTRANE_TEST_DATA) / "text_import" / name;
        const fs::path link = dir / (std::string("link_") + name);
        fs::create_symlink(target, link);
        const auto linked = LoadSpreadsheetTable(link.string());
        ASSERT_TRUE(linked) << linked.error().message;
        EXPECT_EQ(linked->rows, LoadSpreadsheetTable(target.string())->rows) << name;
    }
}

TEST_F(DataFiles, BytesAreCountedAgainstTheCapWhateverTheSizeSays)
{
    const char *tooLarge = "\"%1\" is too large.";
    const fs::path under = write("under.txt", std::string(100, 'x'));
    // The cap itself is still allowed: 100 bytes pass under a cap of 100, and the 101 bytes below
    // are refused.
    const auto read = ReadTextFileBytes(under, 100, tooLarge);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, std::string(100, 'x'));
    const fs::path over = write("over.txt", std::string(101, 'x'));
    const auto refused = ReadTextFileBytes(over, 100, tooLarge);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "\"" + over.string() + "\" is too large.");
    // A file of the system that says it is empty and is not: the bytes counted decide.
    const fs::path maps = "/proc/self/maps";
    // Checks the premise of this part: the system reports a size of zero, so a reader going by the
    // size alone would let the file through.
    ASSERT_EQ(fs::file_size(maps), 0u);
    const auto counted = ReadTextFileBytes(maps, 100, tooLarge);
    ASSERT_FALSE(counted);
    EXPECT_EQ(counted.error().message, "\"/proc/self/maps\" is too large.");
    // The same file is read under a cap of 64 MiB, which shows that the refusal above came from
    // the count of bytes and not from the kind of file.
    EXPECT_TRUE(ReadTextFileBytes(maps, 64u << 20, tooLarge));

    // A byte above the readers' caps (holes, no disk): refused before anything is read.
    struct Case {
        const char *name;
        // For the tables and workbooks this is 268435456 + 1 bytes, the smallest size that has to
        // be refused.
        std::uintmax_t size;
        Reader read;
        const char *message;
    } cases[] = {
        {"big.csv", (256u << 20) + 1, readers()[0].read, "The table \"%1\" is too large to import."},
        {"big.xls", (256u << 20) + 1, readers()[6].read, "The workbook \"%1\" is too large to import."},
        {"big.xlsx", (256u << 20) + 1, readers()[7].read,
         "The workbook \"%1\" is too large to import."},
        {"big.lay", (64u << 20) + 1, readers()[2].read, "The file \"%1\" is too large for a layers file."},
        {"big.plg", (512u << 20) + 1, readerNamed("polygon block"),
         "The file \"%1\" is too large for a polygon file."},
    };
    for (const Case &c : cases) {
        const fs::path p = write(c.name, "");
        // Extends the empty file to its full length without writing any data.
        fs::resize_file(p, c.size);
        const std::optional<std::string> error = c.read(p);
        ASSERT_TRUE(error) << c.name;
        // The path is put in for %1 by formatMessage, so the whole text is compared and not just
        // its beginning.
        EXPECT_EQ(*error, formatMessage(c.message, {p.string()}));
    }
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
