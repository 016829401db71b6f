#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "app/core/settings.h"

using namespace kestrane;
namespace fs = std::filesystem;

namespace {

const fs::path kLegacy = fs::path(KESTRANE_TEST_DATA) / "settings" / "cp1251_settings.in";

std::string bytesOf(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file without its first section "common" (header to the next header).
std::string withoutCommon(const std::string &bytes)
{
    const auto b = bytes.find("[common]");
    const auto e = bytes.find("\n[", b);
    return bytes.substr(0, b) + bytes.substr(e == std::string::npos ? bytes.size() : e + 1);
}

EnvLookup noEnvironment()
{
    return [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
}

// Settings as the main window handles them: read over the current values, then clamped.
CommonSettings startSettings(const fs::path &p)
{
    CommonSettings s = DefaultCommonSettings(noEnvironment());
    ReadCommonSettings(IniFile(p), s);
    ClampParameterLimits(s);
    return s;
}

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path()
            / (std::string("kestrane_settings_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = m_dir / "kestrane.in";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void copyLegacy() const { fs::copy_file(kLegacy, m_file); }

    fs::path m_dir;
    fs::path m_file;
};

} // namespace

TEST_F(SettingsTest, MissingFileGivesEveryDefaultWrittenInOrder)
{
    const CommonSettings s = startSettings(m_file);
    EXPECT_EQ(s, CommonSettings {});
    EXPECT_EQ(ReadNewsSettings(IniFile(m_file)), NewsSettings {});
    EXPECT_EQ(ReadMessagingSettings(IniFile(m_file)).email, "@");

    IniFile ini(m_file);
    WriteCommonSettings(ini, s);
    ASSERT_TRUE(ini.save());
    const std::string server = DefaultServerAddress();
    EXPECT_FALSE(server.empty());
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
    const CommonSettings s = startSettings(kLegacy);
    EXPECT_EQ(s.LastPath, "C:\\Данные\\Профиль 1.gm");
    EXPECT_EQ(s.LanguageIndex, 1);
    EXPECT_EQ(s.msolver, 2);
    EXPECT_EQ(s.MapServiceKey, "user-own-key");
    EXPECT_EQ(s.baseurl, "http://mirror.example.net");
    EXPECT_EQ(s.FilterIndex, 2);
    EXPECT_EQ(s.ModelType, 0) << "read as stored; the start-up decides what it shows";
    EXPECT_FALSE(s.useRms) << "\"yes\" is no integer: the default";
    EXPECT_EQ(s.IterNumb, 10) << "\"ten\" is no integer: the default";
    EXPECT_TRUE(s.UseRMSred);
    EXPECT_FALSE(s.UseIterNumb);
    EXPECT_EQ(s.minres0, -8.0);
    EXPECT_EQ(s.maxres0, 3.5);
    EXPECT_EQ(s.minres1, -10000.0);
    EXPECT_EQ(s.maxres1, 10000.0);
    EXPECT_EQ(s.InversionStyle, 4);
    EXPECT_EQ(s.es, 1e-6);
    EXPECT_EQ(s.FlatnessRatio, 2.0);

    const IniFile ini(kLegacy);
    EXPECT_EQ(ReadMessagingSettings(ini),
              (MessagingSettings {"Иван Петров", "ООО «Геофизика»", "ivan@example.ru"}));
    EXPECT_EQ(ReadNewsSettings(ini), (NewsSettings {false, 738000, 12}));
    EXPECT_EQ(ini.readString(RecentFilesSection(1), RecentFilesKey(2)),
              "/home/геофизик/линия 2.gm");
    for (const std::string &section : ChartSections())
        EXPECT_EQ(ini.sectionExists(section),
                  section == kBlockSectionSettings || section == "Kestrane_ps_colorbar")
            << section;
}

TEST_F(SettingsTest, ReadingKeepsCurrentValuesOfMissingKeys)
{
    {
        IniFile ini(m_file);
        ini.writeFloat("common", "DampingFac", 0.7);
        ASSERT_TRUE(ini.save());
    }
    CommonSettings s;
    s.IterNumb = 33;
    s.LastPath = "/data/open.gm";
    ReadCommonSettings(IniFile(m_file), s);
    EXPECT_EQ(s.IterNumb, 33);
    EXPECT_EQ(s.LastPath, "/data/open.gm");
    EXPECT_EQ(s.DampingFac, 0.7);
}

TEST_F(SettingsTest, ClampedLimitsAreWrittenBackAndOtherSectionsKeepTheirBytes)
{
    copyLegacy();
    CommonSettings s = startSettings(m_file);
    s.graphicstype = 4; // a change of the run
    IniFile ini(m_file);
    WriteCommonSettings(ini, s);
    ASSERT_TRUE(ini.save());

    const IniFile back(m_file);
    EXPECT_EQ(back.readString("common", "minres0"), "-8");
    EXPECT_EQ(back.readString("common", "minres1"), "-10000");
    EXPECT_EQ(back.readString("common", "maxres1"), "10000");
    EXPECT_EQ(back.readString("common", "IterNumb"), "10");
    const auto &order = CommonSettingsKeys();
    EXPECT_EQ(back.keys("common"), std::vector<std::string>(order.begin(), order.end()));
    EXPECT_EQ(withoutCommon(bytesOf(m_file)), withoutCommon(bytesOf(kLegacy)))
        << "the block section's text, with its trailing blanks, and every other section stay";
    EXPECT_EQ(startSettings(m_file), s);
}

TEST_F(SettingsTest, LimitsEnteredDuringARunAreWrittenUnclamped)
{
    CommonSettings s;
    s.minres0 = -12.5;
    s.maxres1 = 50000;
    IniFile ini(m_file);
    WriteCommonSettings(ini, s);
    ASSERT_TRUE(ini.save());
    CommonSettings read;
    ReadCommonSettings(IniFile(m_file), read);
    EXPECT_EQ(read.minres0, -12.5);
    EXPECT_EQ(read.maxres1, 50000.0);
    ClampParameterLimits(read);
    EXPECT_EQ(read.minres0, -8.0);
    EXPECT_EQ(read.maxres1, 10000.0);
}

TEST_F(SettingsTest, EverySettingRoundTrips)
{
    CommonSettings s;
    s.LastPath = "/home/геофизик/профиль = 1.gm";
    s.LanguageIndex = 1;
    s.msolver = 3;
    s.MapServiceKey = "Ak-123_xyz";
    s.ScripterPath = "/opt/scripter";
    s.baseurl = "https://second.example.org";
    s.FilterIndex = 2;
    s.DataType = 5;
    s.DataPlotType = 1;
    s.graphicstype = 2;
    s.ModelType = 1;
    s.ParameterType = 1;
    s.minRMS = 0.123456789012345;
    s.useRms = true;
    s.RMSred = 1e-7;
    s.UseRMSred = true;
    s.IterNumb = -4;
    s.UseIterNumb = false;
    s.minres0 = -7.75;
    s.maxres0 = 6.5;
    s.minres1 = -9999.5;
    s.maxres1 = 2.5e3;
    s.robustweights = false;
    s.startmodelasapriory = true;
    s.correct = false;
    s.InversionStyle = 3;
    s.SecondaryPotential = true;
    s.DampingFac = 3e15;
    s.es = 0.000015;
    s.alfa = -0.25;
    s.FlatnessRatio = 1.0 / 8;
    const NewsSettings news {false, 2024 * 365 + 5 * 30 + 17, 41};
    const MessagingSettings message {"Пётр", "Geo & Co", "petr@example.org"};

    IniFile ini(m_file);
    WriteCommonSettings(ini, s);
    WriteNewsSettings(ini, news);
    WriteMessagingSettings(ini, message);
    ASSERT_TRUE(ini.save());
    const std::string first = bytesOf(m_file);

    const IniFile back(m_file);
    CommonSettings read;
    ReadCommonSettings(back, read);
    EXPECT_EQ(read, s);
    EXPECT_EQ(ReadNewsSettings(back), news);
    EXPECT_EQ(ReadMessagingSettings(back), message);

    IniFile again(m_file);
    WriteCommonSettings(again, read);
    ASSERT_TRUE(again.save());
    EXPECT_EQ(bytesOf(m_file), first);
}

TEST_F(SettingsTest, NewsFlagWritesOnlyItsKey)
{
    IniFile ini(m_file);
    WriteNewsSettings(ini, NewsSettings {true, 739000, 7});
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(ReadNewsFlag(IniFile(m_file)));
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
    CommonSettings s = DefaultCommonSettings(env);
    EXPECT_EQ(s.MapServiceKey, "deployment-key");
    ReadCommonSettings(IniFile(m_file), s);
    EXPECT_EQ(s.MapServiceKey, "deployment-key") << "a missing key keeps the deployment's";
    ReadCommonSettings(IniFile(kLegacy), s);
    EXPECT_EQ(s.MapServiceKey, "user-own-key");
}

TEST_F(SettingsTest, ResetDeletesTheFileSoTheNextStartHasDefaults)
{
    copyLegacy();
    ASSERT_TRUE(DeleteSettingsFile(m_file));
    EXPECT_EQ(startSettings(m_file), CommonSettings {});
    EXPECT_EQ(ReadLanguageIndex(IniFile(m_file)), 0);
    EXPECT_EQ(IniFile(m_file).readString(RecentFilesSection(1), RecentFilesKey(1)), "");

    const auto again = DeleteSettingsFile(m_file);
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().message.find(m_file.string()), std::string::npos);
}
