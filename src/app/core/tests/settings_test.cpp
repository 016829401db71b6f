/*
 * Checks how the settings are read from an ini file, limited, and written back. The tests follow
 * the window's path: start from defaults, read the file over them, clamp the parameter limits, and
 * later write section "common" and save. Most work on a file in a folder of their own, made before
 * each test and removed after it; two stored files supply older and out-of-range values. Nothing
 * reaches the disk until save is called, so a test saves first and then opens the file again to
 * see what was stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "app/core/settings.h"

using namespace kestrane;
namespace fs = std::filesystem;

namespace KESTRANE_UNITY_ID {

// Tests read this file in place but must not write to it, as it is shared. A test that saves works
// on the copy made by copyLegacy.
const fs::path kLegacy = fs::path(KESTRANE_TEST_DATA) / "settings" / "cp1251_settings.in";

// Reads in binary mode so that the "\r\n" line ends can be compared exactly. A file that cannot be
// opened gives an empty string.
std::string bytesOf(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file without its first section "common" (header to the next header).
std::string withoutCommon(const std::string &bytes)
{
    // If the section is missing, both searches find nothing and the text comes back unchanged.
    const auto b = bytes.find("[common]");
    // The match starts at the line break before the next header, so the result continues at e + 1,
    // with the bracket. For "[common]\r\na=1\r\n[news]" that leaves "[news]".
    const auto e = bytes.find("\n[", b);
    // The case with no further header needs its own branch: npos + 1 wraps round to 0 and would
    // append the whole text again.
    return bytes.substr(0, b) + bytes.substr(e == std::string::npos ? bytes.size() : e + 1);
}

// Reports every variable as unset, so the expected defaults do not depend on the machine that runs
// the tests.
EnvLookup noEnvironment()
{
    return [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
}

// Section "common" as the window holds it: its own values and the inversion settings.
struct Common {
    CommonSettings window;
    InversionSettings inversion;
    // Compares both halves, so a single check in a test covers the whole section.
    friend bool operator==(const Common &, const Common &) = default;
};

void readCommon(const IniFile &ini, Common &s) { ReadCommonSettings(ini, s.window, s.inversion); }
void writeCommon(IniFile &ini, const Common &s) { WriteCommonSettings(ini, s.window, s.inversion); }

// Settings as the main window handles them: read over the current values, then clamped.
Common startSettings(const fs::path &p)
{
    // Defaults must be in place before the read, because a key missing from the file leaves the
    // current value as it is.
    Common s{DefaultCommonSettings(noEnvironment()), {}};
    readCommon(IniFile(p), s);
    // Clamping comes after the read, since it has to act on the limits the file supplied. Reading
    // and writing do not clamp by themselves.
    ClampParameterLimits(s.inversion);
    return s;
}

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process number keep tests that run at the same time out of each
        // other's folders. The removal that follows clears anything left under the same name.
        m_dir = fs::temp_directory_path()
            / (std::string("kestrane_settings_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Only the name is set here. The file does not exist until a test saves or copies one.
        m_file = m_dir / "kestrane.in";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Needs the fresh folder: copy_file throws if the target already exists.
    void copyLegacy() const { fs::copy_file(kLegacy, m_file); }

    fs::path m_dir;
    fs::path m_file;
};

TEST_F(SettingsTest, MissingFileGivesEveryDefaultWrittenInOrder)
{
    const Common s = startSettings(m_file);
    // With no file and no environment, the start-up values must equal those of a plainly
    // constructed object.
    EXPECT_EQ(s, Common {});
    EXPECT_EQ(ReadNewsSettings(IniFile(m_file)), NewsSettings {});
    EXPECT_EQ(ReadMessagingSettings(IniFile(m_file)).email, "@");

    IniFile ini(m_file);
    writeCommon(ini, s);
    ASSERT_TRUE(ini.save());
    // The address is taken from the function and checked for not being empty, so the expected text
    // below follows it if it changes.
    const std::string server = DefaultServerAddress();
    EXPECT_FALSE(server.empty());
    // The whole file is compared byte for byte, which fixes the key order, the line ends, flags as
    // 0 and 1, and the short number format such as 0.1.
    EXPECT_EQ(bytesOf(m_file),
              "[common]\r\n"
              "LastPath=\r\n"
              "alang=0\r\n"
              "msolver=0\r\n"
              "apikey=\r\n"
              "spath=\r\n"
              "server="
                  + server
                  + "\r\n"
                    "FilterIndex=1\r\n"
                    "DataType=0\r\n"
                    "DataPlotType=0\r\n"
                    "graphicstype=0\r\n"
                    "ModelType=0\r\n"
                    "ParameterType=0\r\n"
                    "minRMS=0.1\r\n"
                    "useRms=0\r\n"
                    "RMSred=1\r\n"
                    "UseRMSred=0\r\n"
                    "IterNumb=10\r\n"
                    "UseIterNumb=1\r\n"
                    "minres0=-5\r\n"
                    "maxres0=5\r\n"
                    "minres1=-100\r\n"
                    "maxres1=100\r\n"
                    "robustweights=1\r\n"
                    "startmodelasapriory=0\r\n"
                    "correct=1\r\n"
                    "InversionStyle=1\r\n"
                    "SecondaryPotential=0\r\n"
                    "DampingFac=0.1\r\n"
                    "es=0.01\r\n"
                    "alfa=0\r\n"
                    "FlatnessRatio=0.5\r\n");
}

TEST_F(SettingsTest, LegacyFileReadsClampedAndFallsBackPerKey)
{
    const Common s = startSettings(kLegacy);
    EXPECT_EQ(s.window.LastPath, "C:\\Данные\\Профиль 1.gm");
    EXPECT_EQ(s.window.LanguageIndex, 1);
    EXPECT_EQ(s.inversion.msolver, 0) << "2 is no solver (0 CG, 1 Seidel): the default";
    EXPECT_EQ(s.window.MapServiceKey, "user-own-key");
    EXPECT_EQ(s.window.baseurl, "http://mirror.example.net");
    EXPECT_EQ(s.window.FilterIndex, 2);
    EXPECT_EQ(s.window.ModelType, 0) << "read as stored; the start-up decides what it shows";
    EXPECT_FALSE(s.inversion.useRms) << "\"yes\" is no integer: the default";
    EXPECT_EQ(s.inversion.IterNumb, 10) << "\"ten\" is no integer: the default";
    EXPECT_TRUE(s.inversion.UseRMSred);
    EXPECT_FALSE(s.inversion.UseIterNumb);
    // The limits here are the result after clamping: -8 is the lowest value allowed for this one
    // and 10000 the highest for maxres1, while 3.5 lies inside its range and stays.
    EXPECT_EQ(s.inversion.minres0, -8.0);
    EXPECT_EQ(s.inversion.maxres0, 3.5);
    EXPECT_EQ(s.inversion.minres1, -10000.0);
    EXPECT_EQ(s.inversion.maxres1, 10000.0);
    EXPECT_EQ(s.inversion.InversionStyle, 4);
    EXPECT_EQ(s.inversion.es, 1e-6);
    EXPECT_EQ(s.inversion.FlatnessRatio, 2.0);

    const IniFile ini(kLegacy);
    EXPECT_EQ(ReadMessagingSettings(ini),
              (MessagingSettings {"Иван Петров", "ООО «Геофизика»", "ivan@example.ru"}));
    EXPECT_EQ(ReadNewsSettings(ini), (NewsSettings {false, 738000, 12}));
    EXPECT_EQ(ini.readString(RecentFilesSection(1), RecentFilesKey(2)),
              "/home/геофизик/линия 2.gm");
    // Checks presence and absence together: of the chart sections, the file holds the two named
    // here and no other.
    for (const std::string &section : ChartSections())
        EXPECT_EQ(ini.sectionExists(section),
                  section == kBlockSectionSettings || section == "Kestrane_ps_colorbar")
            << section;
}

// A value the file may hold but no calculation can use reads as the key's default; values
// inside the range read as they stand.
TEST_F(SettingsTest, ValuesThatWouldBreakACalculationReadAsDefaults)
{
    // Expected values come from a default object, so these rows need no change if a default does.
    const InversionSettings d;
    struct Row {
        const char *key, *value;
        // A predicate instead of a single expected number lets a row look at a pair of limits
        // together. With minres0=5 and maxres0 still at its default 5, the lower limit is not
        // below the upper, so both must read as defaults; maxres1=-50 is above -100, so that pair
        // stands.
        std::function<bool(const Common &)> holds;
    } rows[] = {
        {"IterNumb", "1500000000", [&](const Common &c) { return c.inversion.IterNumb == d.IterNumb; }},
        {"IterNumb", "0", [&](const Common &c) { return c.inversion.IterNumb == d.IterNumb; }},
        {"IterNumb", "-3", [&](const Common &c) { return c.inversion.IterNumb == d.IterNumb; }},
        {"IterNumb", "1", [](const Common &c) { return c.inversion.IterNumb == 1; }},
        {"IterNumb", "100000", [](const Common &c) { return c.inversion.IterNumb == kMaxIterNumb; }},
        {"alang", "2", [](const Common &c) { return c.window.LanguageIndex == 0; }},
        {"alang", "-1", [](const Common &c) { return c.window.LanguageIndex == 0; }},
        {"alang", "1", [](const Common &c) { return c.window.LanguageIndex == 1; }},
        {"InversionStyle", "5", [&](const Common &c) { return c.inversion.InversionStyle == d.InversionStyle; }},
        {"InversionStyle", "0", [](const Common &c) { return c.inversion.InversionStyle == 0; }},
        {"FilterIndex", "0", [](const Common &c) { return c.window.FilterIndex == 1; }},
        {"FilterIndex", "2147483647", [](const Common &c) { return c.window.FilterIndex == 1; }},
        {"ModelType", "7", [](const Common &c) { return c.window.ModelType == 0; }},
        {"DampingFac", "nan", [&](const Common &c) { return c.inversion.DampingFac == d.DampingFac; }},
        {"DampingFac", "1e400", [&](const Common &c) { return c.inversion.DampingFac == d.DampingFac; }},
        // A lower limit not below its upper one: the pair's defaults.
        {"minres0", "5", [&](const Common &c) { return c.inversion.minres0 == d.minres0 && c.inversion.maxres0 == d.maxres0; }},
        {"minres0", "20", [&](const Common &c) { return c.inversion.minres0 == d.minres0 && c.inversion.maxres0 == d.maxres0; }},
        {"maxres1", "-100", [&](const Common &c) { return c.inversion.minres1 == d.minres1 && c.inversion.maxres1 == d.maxres1; }},
        {"maxres1", "-50", [](const Common &c) { return c.inversion.minres1 == -100 && c.inversion.maxres1 == -50; }},
    };
    // An iteration count that is too large gives the default, not the nearest limit: 1500000000
    // reads as 10, while 100000 equals kMaxIterNumb and is accepted.
    for (const Row &r : rows) {
        // Starts each row without a file, so that a key saved by an earlier row cannot affect this
        // one.
        fs::remove(m_file);
        {
            IniFile ini(m_file);
            ini.writeString("common", r.key, r.value);
            ASSERT_TRUE(ini.save());
        }
        EXPECT_TRUE(r.holds(startSettings(m_file))) << r.key << "=" << r.value;
    }
    fs::remove(m_file);
    {
        IniFile ini(m_file);
        ini.writeString("common", "alang", "7");
        ASSERT_TRUE(ini.save());
    }
    EXPECT_EQ(ReadLanguageIndex(IniFile(m_file), 0), 0) << "the start-up's own read";
    {
        IniFile ini(m_file);
        ini.writeString("news", "date1", "-5");
        ASSERT_TRUE(ini.save());
    }
    EXPECT_EQ(ReadNewsSettings(IniFile(m_file)).date1, 0);
}

// A hand-edited file with every such value at once: the defaults, and written back as them.
TEST_F(SettingsTest, OutOfRangeFileReadsAsDefaultsAndWritesThemBack)
{
    const fs::path fixture = fs::path(KESTRANE_TEST_DATA) / "settings" / "out_of_range.in";
    const Common s = startSettings(fixture);
    EXPECT_EQ(s, (Common {DefaultCommonSettings(noEnvironment()), {}}));
    EXPECT_EQ(ReadNewsSettings(IniFile(fixture)), (NewsSettings {true, 0, 0}));
    IniFile ini(m_file);
    // Writing the values and reading them again must change nothing, so a file repaired this way
    // stays at the defaults.
    writeCommon(ini, s);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(startSettings(m_file), s);
}

TEST_F(SettingsTest, ReadingKeepsCurrentValuesOfMissingKeys)
{
    {
        IniFile ini(m_file);
        ini.writeFloat("common", "DampingFac", 0.7);
        ASSERT_TRUE(ini.save());
    }
    // These stand for values already in use during a run. The plain read is called instead of
    // startSettings, which would begin from defaults and lose them.
    Common s;
    s.inversion.IterNumb = 33;
    s.window.LastPath = "/data/open.gm";
    readCommon(IniFile(m_file), s);
    EXPECT_EQ(s.inversion.IterNumb, 33);
    EXPECT_EQ(s.window.LastPath, "/data/open.gm");
    EXPECT_EQ(s.inversion.DampingFac, 0.7);
}

TEST_F(SettingsTest, ClampedLimitsAreWrittenBackAndOtherSectionsKeepTheirBytes)
{
    copyLegacy();
    Common s = startSettings(m_file);
    // One value that differs from the file shows that the current settings are written, not the
    // text that was read.
    s.window.graphicstype = 4; // a change of the run
    IniFile ini(m_file);
    writeCommon(ini, s);
    ASSERT_TRUE(ini.save());

    const IniFile back(m_file);
    EXPECT_EQ(back.readString("common", "minres0"), "-8");
    EXPECT_EQ(back.readString("common", "minres1"), "-10000");
    EXPECT_EQ(back.readString("common", "maxres1"), "10000");
    // The file held the text "ten" here, so the default used in its place is also what gets saved.
    EXPECT_EQ(back.readString("common", "IterNumb"), "10");
    const auto &order = CommonSettingsKeys();
    // Compares the full list, so a leftover key, a missing one or a changed order in the section
    // would fail.
    EXPECT_EQ(back.keys("common"), std::vector<std::string>(order.begin(), order.end()));
    EXPECT_EQ(withoutCommon(bytesOf(m_file)), withoutCommon(bytesOf(kLegacy)))
        << "the block section's text, with its trailing blanks, and every other section stay";
    // A second start gives the same values, the changed graphicstype included: limits that are
    // already clamped are not moved again.
    EXPECT_EQ(startSettings(m_file), s);
}

// Shows that the limits are enforced at start-up only. A saved -12.5 comes back as -12.5 from the
// plain read and becomes -8 once clamped; likewise 50000 becomes 10000.
TEST_F(SettingsTest, LimitsEnteredDuringARunAreWrittenUnclamped)
{
    Common s;
    s.inversion.minres0 = -12.5;
    s.inversion.maxres1 = 50000;
    IniFile ini(m_file);
    writeCommon(ini, s);
    ASSERT_TRUE(ini.save());
    Common read;
    readCommon(IniFile(m_file), read);
    EXPECT_EQ(read.inversion.minres0, -12.5);
    EXPECT_EQ(read.inversion.maxres1, 50000.0);
    ClampParameterLimits(read.inversion);
    EXPECT_EQ(read.inversion.minres0, -8.0);
    EXPECT_EQ(read.inversion.maxres1, 10000.0);
}

TEST_F(SettingsTest, EverySettingRoundTrips)
{
    Common s;
    // The path has an equals sign, blanks and non-ASCII letters, so the reader must split the line
    // at the first equals sign only.
    s.window.LastPath = "/home/геофизик/профиль = 1.gm";
    s.window.LanguageIndex = 1;
    s.inversion.msolver = 1;
    s.window.MapServiceKey = "Ak-123_xyz";
    s.window.ScripterPath = "/opt/scripter";
    s.window.baseurl = "https://second.example.org";
    // Values with an accepted range have to stay inside it here, or the read would replace them by
    // defaults and the comparison would fail.
    s.window.FilterIndex = 2;
    s.window.DataType = 5;
    s.window.DataPlotType = 1;
    s.window.graphicstype = 2;
    s.window.ModelType = 1;
    s.window.ParameterType = 1;
    // The doubles are compared exactly, so the written text must keep all 15 digits of this one
    // and also carry very small and very large values such as 1e-7 and 3e15.
    s.inversion.minRMS = 0.123456789012345;
    s.inversion.useRms = true;
    s.inversion.RMSred = 1e-7;
    s.inversion.UseRMSred = true;
    s.inversion.IterNumb = 4;
    s.inversion.UseIterNumb = false;
    // Each lower limit must stay below its upper one, as with -7.75 and 6.5, because the read
    // resets a pair that is the wrong way round.
    s.inversion.minres0 = -7.75;
    s.inversion.maxres0 = 6.5;
    s.inversion.minres1 = -9999.5;
    s.inversion.maxres1 = 2.5e3;
    s.inversion.robustweights = false;
    s.inversion.startmodelasapriory = true;
    s.inversion.correct = false;
    s.inversion.InversionStyle = 3;
    s.inversion.SecondaryPotential = true;
    s.inversion.DampingFac = 3e15;
    s.inversion.es = 0.000015;
    s.inversion.alfa = -0.25;
    s.inversion.FlatnessRatio = 1.0 / 8;
    // The middle value works out as 738760 + 150 + 17 = 738927.
    const NewsSettings news {false, 2024 * 365 + 5 * 30 + 17, 41};
    const MessagingSettings message {"Пётр", "Geo & Co", "petr@example.org"};

    IniFile ini(m_file);
    // All three writers fill the same object before the one save, so the test also shows that they
    // do not overwrite each other's entries.
    writeCommon(ini, s);
    WriteNewsSettings(ini, news);
    WriteMessagingSettings(ini, message);
    ASSERT_TRUE(ini.save());
    const std::string first = bytesOf(m_file);

    const IniFile back(m_file);
    // Starts from defaults, so a value that was not stored or not read shows up as a difference.
    Common read;
    readCommon(back, read);
    EXPECT_EQ(read, s);
    EXPECT_EQ(ReadNewsSettings(back), news);
    EXPECT_EQ(ReadMessagingSettings(back), message);

    // Writing over the existing file must leave the bytes as they were: no key moves, repeats or
    // changes its number format.
    IniFile again(m_file);
    writeCommon(again, read);
    ASSERT_TRUE(again.save());
    EXPECT_EQ(bytesOf(m_file), first);
}

TEST_F(SettingsTest, NewsFlagWritesOnlyItsKey)
{
    IniFile ini(m_file);
    WriteNewsSettings(ini, NewsSettings {true, 739000, 7});
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(ReadNewsFlag(IniFile(m_file)));
    // Opens the saved file again, so the other two news values are already loaded and must survive
    // a write that sets only the flag.
    IniFile flag(m_file);
    WriteNewsFlag(flag, false);
    ASSERT_TRUE(flag.save());
    EXPECT_EQ(ReadNewsSettings(IniFile(m_file)), (NewsSettings {false, 739000, 7}));
}

TEST_F(SettingsTest, MapServiceKeyComesFromTheDeploymentOrTheFile)
{
    EXPECT_TRUE(CommonSettings {}.MapServiceKey.empty()) << "no key is built in";
    const EnvLookup env = [](std::string_view name) -> std::optional<std::string> {
        if (name == "KESTRANE_MAP_SERVICE_KEY")
            return "deployment-key";
        return std::nullopt;
    };
    Common s{DefaultCommonSettings(env), {}};
    EXPECT_EQ(s.window.MapServiceKey, "deployment-key");
    // No file exists yet, so this read finds no key and has nothing to put over the value from the
    // environment. The stored file read next does have the key, and it wins.
    readCommon(IniFile(m_file), s);
    EXPECT_EQ(s.window.MapServiceKey, "deployment-key") << "a missing key keeps the deployment's";
    readCommon(IniFile(kLegacy), s);
    EXPECT_EQ(s.window.MapServiceKey, "user-own-key");
}

TEST_F(SettingsTest, ResetDeletesTheFileSoTheNextStartHasDefaults)
{
    copyLegacy();
    ASSERT_TRUE(DeleteSettingsFile(m_file));
    EXPECT_EQ(startSettings(m_file), Common {});
    EXPECT_EQ(ReadLanguageIndex(IniFile(m_file)), 0);
    EXPECT_EQ(IniFile(m_file).readString(RecentFilesSection(1), RecentFilesKey(1)), "");

    // The file is already gone, so a second deletion must report an error, and its message must
    // name the file.
    const auto again = DeleteSettingsFile(m_file);
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().message.find(m_file.string()), std::string::npos);
}

}  // namespace KESTRANE_UNITY_ID
