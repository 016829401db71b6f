#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/core/recent_files.h"
#include "numerics/ini_file.h"

using namespace kestrane;
namespace fs = std::filesystem;

namespace KESTRANE_UNITY_ID {

using Names = std::vector<std::string>;

class RecentFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path()
            / (std::string("kestrane_recent_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_settings = m_dir / "kestrane.in";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Creates the file and returns its full name.
    std::string file(const std::string &name) const
    {
        const fs::path p = m_dir / name;
        std::ofstream(p) << "line prpos grav\n";
        return p.string();
    }

    // The list as the main window makes it: four entries by default, then five.
    RecentFilesList mainList() const
    {
        RecentFilesList list(m_settings);
        EXPECT_TRUE(list.SetNumbers(5));
        return list;
    }

    fs::path m_dir;
    fs::path m_settings;
};

TEST_F(RecentFilesTest, NewestFirstReopenKeepsOrderSixthDropsOldest)
{
    RecentFilesList list = mainList();
    const std::string a = file("a.gm"), b = file("b.gm"), c = file("c.gm"), d = file("d.gm");
    for (const std::string &f : {a, b, c, d})
        EXPECT_TRUE(*list.AddFile(f));
    EXPECT_EQ(list.shownFiles(), (Names {d, c, b, a}));

    // Opening A again changes nothing, not even the settings file.
    const std::string before = IniFile(m_settings).text();
    EXPECT_FALSE(*list.AddFile(a));
    EXPECT_EQ(list.shownFiles(), (Names {d, c, b, a}));
    EXPECT_EQ(IniFile(m_settings).text(), before);

    const std::string e = file("e.gm"), f = file("f.gm");
    EXPECT_TRUE(*list.AddFile(e));
    EXPECT_EQ(list.shownFiles(), (Names {e, d, c, b, a}));
    EXPECT_TRUE(*list.AddFile(f));
    EXPECT_EQ(list.shownFiles(), (Names {f, e, d, c, b}));

    // A restart keeps all five entries.
    EXPECT_EQ(mainList().shownFiles(), (Names {f, e, d, c, b}));
}

TEST_F(RecentFilesTest, DeletedFileIsHiddenButKeepsItsKey)
{
    RecentFilesList list = mainList();
    const std::string a = file("a.gm"), b = file("b.gm"), c = file("c.gm");
    for (const std::string &f : {a, b, c})
        ASSERT_TRUE(*list.AddFile(f));
    fs::remove(b);
    EXPECT_EQ(list.shownFiles(), (Names {c, a}));
    EXPECT_EQ(list.entries(), (Names {c, b, a, "", ""}));
    // Once it is back it shows again, in its old place, and never twice.
    file("b.gm");
    EXPECT_FALSE(*list.AddFile(b));
    EXPECT_EQ(list.shownFiles(), (Names {c, b, a}));
}

TEST_F(RecentFilesTest, MissingFilesAndNamesDifferingInCase)
{
    RecentFilesList list = mainList();
    EXPECT_FALSE(*list.AddFile((m_dir / "none.gm").string()));
    EXPECT_FALSE(*list.AddFile(""));
    EXPECT_FALSE(*list.AddFile(m_dir.string())); // a folder is not a file
    EXPECT_TRUE(list.shownFiles().empty());

    const std::string lower = file("x.gm"), upper = file("X.gm");
    EXPECT_TRUE(*list.AddFile(lower));
    EXPECT_TRUE(*list.AddFile(upper));
    EXPECT_EQ(list.shownFiles(), (Names {upper, lower}));

    // Blanks, "&" and non-ASCII letters survive the settings file.
    const std::string odd = file("профиль 1 & 2.gm");
    EXPECT_TRUE(*list.AddFile(odd));
    EXPECT_EQ(mainList().shownFiles().front(), odd);
}

TEST_F(RecentFilesTest, NumbersGrowsWithEmptyKeysAndShrinksByDeleting)
{
    RecentFilesList list(m_settings);
    EXPECT_EQ(list.Numbers(), 4);
    ASSERT_TRUE(list.SetNumbers(5));
    // Nothing is written before a file arrives; then every key is.
    EXPECT_FALSE(fs::exists(m_settings));
    EXPECT_EQ(list.entries(), (Names {"", "", "", "", ""}));

    const std::string a = file("a.gm"), b = file("b.gm"), c = file("c.gm");
    for (const std::string &f : {a, b, c})
        ASSERT_TRUE(*list.AddFile(f));
    // Written from the last key up, as the entries move down.
    EXPECT_EQ(IniFile(m_settings).keys(list.section()), (Names {"5", "4", "3", "2", "1"}));
    ASSERT_TRUE(list.SetNumbers(2));
    EXPECT_EQ(list.shownFiles(), (Names {c, b}));
    EXPECT_FALSE(IniFile(m_settings).valueExists(list.section(), "3"));
    // Growing again keeps the existing keys' values and adds empty ones.
    ASSERT_TRUE(list.SetNumbers(4));
    EXPECT_EQ(list.entries(), (Names {c, b, "", ""}));
}

TEST_F(RecentFilesTest, SectionsOfFurtherLists)
{
    EXPECT_EQ(RecentFilesList(m_settings).section(), "FileOpen");
    EXPECT_EQ(RecentFilesList(m_settings).suffix(), "");
    EXPECT_EQ(RecentFilesList(m_settings, 2).section(), "FileOpen2");
    EXPECT_EQ(RecentFilesList(m_settings, 3).suffix(), "3");

    // Two lists of one file do not see each other's entries.
    RecentFilesList first(m_settings), second(m_settings, 2);
    ASSERT_TRUE(*first.AddFile(file("a.gm")));
    EXPECT_TRUE(second.shownFiles().empty());
}

TEST_F(RecentFilesTest, UnwritableSettingsFileIsAnError)
{
    // The settings file's folder is a file: nothing can be written there.
    const fs::path blocked = m_dir / "blocked";
    std::ofstream(blocked) << "x";
    RecentFilesList list(blocked / "kestrane.in");
    const auto added = list.AddFile(file("a.gm"));
    ASSERT_FALSE(added);
    EXPECT_FALSE(added.error().message.empty());
}

}  // namespace KESTRANE_UNITY_ID
