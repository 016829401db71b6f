#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "numerics/file_replace.h"

using namespace kestrane;
namespace fs = std::filesystem;

namespace KESTRANE_UNITY_ID {

std::string bytesOf(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileReplace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path()
            / (std::string("kestrane_replace_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }
    // Everything in the folder but the named files: leftovers of a write.
    std::vector<std::string> others(std::initializer_list<std::string> known) const
    {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(m_dir)) {
            const std::string name = e.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end())
                out.push_back(name);
        }
        return out;
    }
    fs::path m_dir;
};

TEST_F(FileReplace, NewAndReplacedFilesHoldTheBytesAndKeepThePermissions)
{
    const fs::path file = m_dir / "sub" / "a.txt";
    EXPECT_FALSE(ReplaceFileContents(file, "first")) << "no folder is made unless asked";
    ASSERT_TRUE(ReplaceFileContents(file, "first", true));
    EXPECT_EQ(bytesOf(file), "first");
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(ReplaceFileContents(file, std::string("sec\0nd", 6)));
    EXPECT_EQ(bytesOf(file), std::string("sec\0nd", 6));
    struct stat st { };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(others({"sub"}).empty());
}

TEST_F(FileReplace, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const fs::path file = m_dir / "a.txt";
    ASSERT_TRUE(ReplaceFileContents(file, "old"));
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    const Expected<void> done = ReplaceFileContents(file, "new");
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_FALSE(done);
    EXPECT_NE(done.error().message.find(file.string()), std::string::npos);
    EXPECT_EQ(bytesOf(file), "old");
    EXPECT_TRUE(others({"a.txt"}).empty());
}

TEST_F(FileReplace, ALinkAtTheTargetStaysAndItsFileIsReplaced)
{
    const fs::path real = m_dir / "real.txt";
    const fs::path link = m_dir / "link.txt";
    ASSERT_TRUE(ReplaceFileContents(real, "old"));
    fs::create_symlink(real, link);
    ASSERT_TRUE(ReplaceFileContents(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(bytesOf(real), "new");
}

// Writers at the same time in one folder never share a temporary file: each target gets whole
// bytes of one writer.
TEST_F(FileReplace, ConcurrentWritersUseTheirOwnTemporaryFiles)
{
    const fs::path file = m_dir / "shared.txt";
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([&, t] {
            const std::string text(4096, static_cast<char>('a' + t));
            for (int k = 0; k < 20; ++k)
                EXPECT_TRUE(ReplaceFileContents(file, text));
        });
    for (std::thread &w : writers)
        w.join();
    const std::string got = bytesOf(file);
    ASSERT_EQ(got.size(), 4096u);
    EXPECT_EQ(got, std::string(4096, got[0]));
    EXPECT_TRUE(others({"shared.txt"}).empty());
}

// A pid that no process of this host has: a child that has ended and been reaped.
long deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A write after a killed one removes what the killed write left of the same target, and only
// that: a temporary file whose process is gone and that is an hour old. A fresh one may be a
// save of another machine sharing the folder; a live process may still be writing its own.
TEST_F(FileReplace, AWriteRemovesOnlyStaleTemporaryFilesOfItsTarget)
{
    const fs::path file = m_dir / "target.gmp";
    ASSERT_TRUE(ReplaceFileContents(file, "old"));
    const std::string dead = std::to_string(deadPid());
    const std::string live = std::to_string(::getppid());
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const auto recent = fs::file_time_type::clock::now() - std::chrono::minutes(50);
    struct Case {
        std::string name;
        fs::file_time_type written;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"target.gmp.tmp" + dead + "_123456", old, false},
        {"target.gmp.tmp" + dead + "_7", old, false},
        {"target.gmp.tmp" + dead + "_123456789", recent, true},  // under an hour
        {"target.gmp.tmp" + live + "_42", old, true},             // its process lives
        {"other.gmp.tmp" + dead + "_42", old, true},              // another target's
        {"target.gmp.tmp" + dead + "_42.bak", old, true},         // not a temporary name
        {"target.gmp.tmp" + dead + "_", old, true},
        {"target.gmp.tmp_42", old, true},
        {"target.gmp.tmpx" + dead + "_42", old, true},
        {"atarget.gmp.tmp" + dead + "_42", old, true},
    };
    for (const Case &c : cases) {
        std::ofstream(m_dir / c.name) << "half a save";
        fs::last_write_time(m_dir / c.name, c.written);
    }
    ASSERT_TRUE(ReplaceFileContents(file, "new"));
    EXPECT_EQ(bytesOf(file), "new");
    for (const Case &c : cases)
        EXPECT_EQ(fs::exists(m_dir / c.name), c.kept) << c.name;
}

// A write killed half-way (kill -9) leaves its temporary file; once it is an hour old, the next
// write of the same target removes it, and the target holds whole bytes of one writer.
TEST_F(FileReplace, TheTemporaryFileOfAKilledWriteGoesWithTheNextWrite)
{
    const fs::path file = m_dir / "big.gmp";
    ASSERT_TRUE(ReplaceFileContents(file, "old"));
    const pid_t writer = ::fork();
    if (writer == 0) {
        const std::string bytes(std::size_t{256} << 20, 'x');
        (void)ReplaceFileContents(file, bytes);
        ::_exit(0);
    }
    ASSERT_GT(writer, 0);
    // Killed as soon as its temporary file shows.
    std::string left;
    for (int wait = 0; wait < 20000 && left.empty(); ++wait) {
        const auto rest = others({"big.gmp"});
        if (!rest.empty())
            left = rest.front();
        else
            ::usleep(500);
    }
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_FALSE(left.empty()) << "the writer ended before its temporary file was seen";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(bytesOf(file), "old");
    EXPECT_EQ(others({"big.gmp"}), std::vector<std::string>{left});

    // Under an hour old it may be another machine's save: kept.
    ASSERT_TRUE(ReplaceFileContents(file, "new"));
    EXPECT_EQ(others({"big.gmp"}), std::vector<std::string>{left});
    fs::last_write_time(m_dir / left, fs::file_time_type::clock::now() - std::chrono::hours(2));
    ASSERT_TRUE(ReplaceFileContents(file, "newer"));
    EXPECT_EQ(bytesOf(file), "newer");
    EXPECT_TRUE(others({"big.gmp"}).empty());
}

// A file that holds the user's keys is made for its owner alone; a file that exists keeps the
// permissions it has.
TEST_F(FileReplace, ANewFileGetsTheModeAskedForAndAnOldOneKeepsItsOwn)
{
    const mode_t mask = ::umask(022);
    const fs::path file = m_dir / "private.in";
    ASSERT_TRUE(ReplaceFileContents(file, "key=1", false, 0600));
    struct stat st { };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(ReplaceFileContents(file, "key=2", false, 0600));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ::umask(mask);
}

}  // namespace KESTRANE_UNITY_ID
