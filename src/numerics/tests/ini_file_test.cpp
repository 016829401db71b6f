/*
 * Tests the settings file class by putting exact bytes on disk, reading or changing them through
 * IniFile, and comparing the bytes or the values afterwards. Reads work on a snapshot taken when
 * the object is made or reloaded; writes change that snapshot and reach the disk with save. A save
 * is expected to alter just the lines concerned and to keep line endings, encoding, permissions,
 * links and the changes other holders have saved meanwhile. Each fixture test works in a folder of
 * its own, while number formatting is also tested without a file.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "numerics/arrays.h"
#include "numerics/ini_file.h"

using namespace kestrane;
namespace fs = std::filesystem;

namespace KESTRANE_UNITY_ID {

class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id keep tests that run in parallel out of each other's
        // folder.
        m_dir = fs::temp_directory_path()
            / (std::string("kestrane_ini_") + info->name() + "_" + std::to_string(::getpid()));
        // A run that was killed may have left a folder of the same name, as process ids are
        // reused.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path file(const std::string &name = "settings.in") const { return m_dir / name; }

    static void put(const fs::path &p, const std::string &bytes)
    {
        // Binary mode keeps CR LF as given. The stream is a temporary that closes at the end of
        // the statement, so the bytes are there for the next reader.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string get(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path m_dir;
};

// A file as the Windows profile functions and people leave them: CR LF, blanks around "=",
// comments, a blank line between sections, a key before any section, a section that repeats.
const std::string kSample = "stray=1\r\n"
                            "; a comment=with an equals sign\r\n"
                            "[common]\r\n"
                            "LastPath=C:\\data\\line 1.gm\r\n"
                            "  alang = 1  \r\n"
                            "minres0=-15\r\n"
                            "\r\n"
                            "[\\Software\\Kestrane\\ModelSection]\r\n"
                            "params=-999 1 2 3\r\n"
                            "\r\n"
                            "[COMMON]\r\n"
                            "alang=0\r\n"
                            "extra=later section\r\n";

TEST_F(IniFileTest, ReadsWindowsSemantics)
{
    put(file(), kSample);
    const IniFile ini(file());
    EXPECT_EQ(ini.readString("common", "LastPath"), "C:\\data\\line 1.gm");
    EXPECT_EQ(ini.readString("Common", "ALANG"), "1") << "case-insensitive, blanks trimmed";
    EXPECT_EQ(ini.readString("\\software\\kestrane\\modelsection", "Params"), "-999 1 2 3");
    EXPECT_EQ(ini.readString("common", "extra", "none"), "none")
        << "only the first section of a name is read";
    EXPECT_EQ(ini.readString("", "stray", "none"), "none") << "keys before any section are no keys";
    // The comment line contains an equals sign, so a reader that split it first would find a key
    // named "; a comment".
    EXPECT_FALSE(ini.valueExists("common", "; a comment"));
    EXPECT_TRUE(ini.sectionExists("\\SOFTWARE\\Kestrane\\ModelSection"));
    // [COMMON] is not listed again: names that differ only in case count as one section, shown in
    // its first spelling.
    EXPECT_EQ(ini.sections(),
              (std::vector<std::string> {"common", "\\Software\\Kestrane\\ModelSection"}));
    // Keys come in file order and in the spelling of the file. "extra" is absent because it stands
    // in the second section of that name.
    EXPECT_EQ(ini.keys("COMMON"), (std::vector<std::string> {"LastPath", "alang", "minres0"}));
}

TEST_F(IniFileTest, LfAndUnterminatedLastLineRead)
{
    put(file(), "[a]\nx=1\n[b]\r\ny=2");
    const IniFile ini(file());
    EXPECT_EQ(ini.readInteger("a", "x", 0), 1);
    EXPECT_EQ(ini.readInteger("b", "y", 0), 2);
}

TEST_F(IniFileTest, TypedReadersFallBackToTheDefault)
{
    struct Case {
        const char *text;
        int integer; // default 77
        bool boolean; // default true
        double real; // default 0.25
    };
    const double kDef = 0.25;
    // The whole text has to be a number: "12abc" and "1 2" give the default instead of their
    // leading digits. "99999999999" is too large for a 32-bit int but fits a double, so only the
    // integer reader falls back, while "1e999" overflows the double too.
    const Case cases[] = {
        {"42", 42, true, 42.0},
        {"-7", -7, true, -7.0},
        {"+5", 5, true, 5.0},
        {"0", 0, false, 0.0},
        {"2", 2, true, 2.0},
        {"1.5", 77, true, 1.5},
        {"1E-6", 77, true, 1e-6},
        {"2,5", 77, true, 2.5}, // the program's number text takes a decimal comma
        {"123456789", 123456789, true, 123456789.0},
        {"abc", 77, true, kDef},
        {"", 77, true, kDef},
        {"1 2", 77, true, kDef},
        {"12abc", 77, true, kDef},
        {"0x10", 77, true, kDef},
        {"+-5", 77, true, kDef},
        {"99999999999", 77, true, 99999999999.0},
        {"1e999", 77, true, kDef},
    };
    std::string bytes = "[s]\r\n";
    // Every case gets a key of its own, k0, k1 and so on, so one file serves the whole table.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        bytes += "k" + std::to_string(i) + "=" + cases[i].text + "\r\n";
    put(file(), bytes);
    const IniFile ini(file());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "k" + std::to_string(i);
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(ini.readInteger("s", key, 77), cases[i].integer);
        EXPECT_EQ(ini.readBool("s", key, true), cases[i].boolean);
        // With false as the default, only text that reads as a non-zero integer gives true. In the
        // table 77 stands for "not an integer": "2" must give true here, "1.5" false. No case may
        // therefore use 77 as its real value.
        EXPECT_EQ(ini.readBool("s", key, false), cases[i].integer != 0 && cases[i].integer != 77);
        EXPECT_EQ(ini.readFloat("s", key, kDef), cases[i].real);
    }
    EXPECT_EQ(ini.readInteger("s", "missing", -3), -3);
    EXPECT_EQ(ini.readFloat("none", "k0", -3.5), -3.5);
}

TEST(FloatToGeneralText, GeneralFormWithFifteenDigits)
{
    struct Case {
        double value;
        const char *text;
    };
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 becomes "0.3". The form changes to
    // an exponent between 0.00001 and 0.000001 at the small end, and at 1e15, which would need a
    // sixteenth digit, at the large end.
    const Case cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {-5.0, "-5"},
        {0.1, "0.1"},
        {-100.0, "-100"},
        {123.456, "123.456"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {-2.5e-7, "-2.5E-7"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.1 + 0.2, "0.3"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToGeneralText(c.value), c.text) << c.value;
}

TEST_F(IniFileTest, FloatsRoundTripUnderADecimalCommaLocale)
{
    // The locale belongs to the whole process, so it has to be put back even when an assertion
    // leaves the test early; the destructor does that.
    struct LocaleGuard {
        // A null argument only asks for the current locale. The name is copied into a string
        // because a later setlocale call may overwrite the returned text.
        std::string saved = std::setlocale(LC_ALL, nullptr);
        ~LocaleGuard() { std::setlocale(LC_ALL, saved.c_str()); }
    } guard;
    // German is tried only when Russian is not installed. Without a decimal comma the test would
    // prove nothing, hence a failure and not a skip.
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8"))
        FAIL() << "no locale with a decimal comma is installed (scripts/setup.sh installs "
                  "locales-all)";
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');

    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 20);
    IniFile ini(file());
    std::vector<double> values;
    for (int i = 0; i < 200; ++i) {
        // The powers from 1e-12 to 1e20 make both the plain and the exponent form appear in the
        // file.
        values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
        ini.writeFloat("f", std::to_string(i), values.back());
    }
    ASSERT_TRUE(ini.save());
    const IniFile back(file());
    for (int i = 0; i < 200; ++i) {
        const double v = values[static_cast<std::size_t>(i)];
        const double r = back.readFloat("f", std::to_string(i), kMissing);
        // Rounding to fifteen digits shifts a value by at most 5e-15 of its size, the worst case
        // being a leading digit of 1; the remaining 1e-15 leaves room for rounding in binary.
        EXPECT_NEAR(r, v, std::fabs(v) * 6e-15) << i;
        EXPECT_EQ(FloatToGeneralText(r), back.readString("f", std::to_string(i)))
            << "the text is stable after one round";
    }
    // A comma would mean that the locale had reached the written numbers.
    EXPECT_EQ(get(file()).find(','), std::string::npos);
}

TEST_F(IniFileTest, WriteTouchesOnlyItsLine)
{
    put(file(), kSample);
    IniFile ini(file());
    ini.writeInteger("COMMON", "ALANG", 0); // an existing key: its line, its spelling
    ini.writeString("common", "LastPath", "C:\\data\\line 1.gm"); // the same value: no change
    ini.writeString("common", "spath", "/usr/bin/scripter"); // new: after the last key
    ini.writeFloat("new one", "x", -0.5); // new section at the end
    ASSERT_TRUE(ini.save());
    EXPECT_FALSE(ini.modified());
    // The rewritten line loses the blanks around its key and value but keeps the key's spelling,
    // "alang". The new key goes in before the blank line that closes its section, the second
    // [COMMON] is left alone, and a blank line is put before the new section.
    EXPECT_EQ(get(file()),
              "stray=1\r\n"
              "; a comment=with an equals sign\r\n"
              "[common]\r\n"
              "LastPath=C:\\data\\line 1.gm\r\n"
              "alang=0\r\n"
              "minres0=-15\r\n"
              "spath=/usr/bin/scripter\r\n"
              "\r\n"
              "[\\Software\\Kestrane\\ModelSection]\r\n"
              "params=-999 1 2 3\r\n"
              "\r\n"
              "[COMMON]\r\n"
              "alang=0\r\n"
              "extra=later section\r\n"
              "\r\n"
              "[new one]\r\n"
              "x=-0.5\r\n");
}

TEST_F(IniFileTest, NewLinesTakeTheFilesLineEnding)
{
    struct Case {
        const char *before;
        const char *after;
    };
    // An empty file gets CR LF; otherwise the ending already in use is taken over. A last line
    // without an ending is completed first, or the new key would be glued to "old=1". In the last
    // case the key goes right below its header, ahead of the blank lines.
    const Case cases[] = {
        {"", "[s]\r\nk=v\r\n"},
        {"[s]\nold=1\n", "[s]\nold=1\nk=v\n"},
        {"[s]\nold=1", "[s]\nold=1\nk=v\n"},
        {"[t]\r\na=1", "[t]\r\na=1\r\n\r\n[s]\r\nk=v\r\n"},
        {"[s]\r\n\r\n\r\n[t]\r\n", "[s]\r\nk=v\r\n\r\n\r\n[t]\r\n"},
    };
    for (const Case &c : cases) {
        put(file(), c.before);
        IniFile ini(file());
        ini.writeString("s", "k", "v");
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(get(file()), c.after) << c.before;
    }
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    put(file(), "[a]\nk=1\nj=2\n\n[b]\nk=3\n[A]\nk=4\n[c]\nk=5\n");
    IniFile ini(file());
    // The key is found despite its other case, and its section stays as an empty header. Deleting
    // a key that does not exist changes nothing.
    ini.deleteKey("b", "K");
    ini.deleteKey("b", "missing");
    ini.eraseSection("a"); // both sections of the name
    ASSERT_TRUE(ini.save());
    // The blank line after the first [a] block goes with it, so no gap is left at the top.
    EXPECT_EQ(get(file()), "[b]\n[c]\nk=5\n");
    EXPECT_FALSE(IniFile(file()).sectionExists("A"));
}

TEST_F(IniFileTest, LineBreaksInAValueCannotAddKeys)
{
    IniFile ini(file());
    ini.writeString("FileOpen", "1", "/tmp/a\r\n[common]\r\napikey=stolen");
    ASSERT_TRUE(ini.save());
    const IniFile back(file());
    EXPECT_FALSE(back.sectionExists("common"));
    // Each CR and each LF becomes one blank, so a CR LF pair leaves two. The text stays on one
    // line, where "[common]" is part of the value and not a header.
    EXPECT_EQ(back.readString("FileOpen", "1"), "/tmp/a  [common]  apikey=stolen");
}

TEST_F(IniFileTest, Windows1251OnDiskUtf8Inside)
{
    // [Профиль] Имя=Скважина №1, in Windows-1251.
    put(file(),
        "[\xCF\xF0\xEE\xF4\xE8\xEB\xFC]\r\n\xC8\xEC\xFF=\xD1\xEA\xE2\xE0\xE6\xE8\xED\xE0 \xB9"
        "1\r\n");
    IniFile ini(file());
    EXPECT_EQ(ini.readString("ПРОФИЛЬ", "имя"), "Скважина №1") << "Cyrillic case folds too";
    // Ё and ё stand apart from the contiguous block of Cyrillic letters in Windows-1251, so a
    // conversion that handled only that block would lose them.
    ini.writeString("профиль", "Ёж", "ёлка");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(get(file()),
              "[\xCF\xF0\xEE\xF4\xE8\xEB\xFC]\r\n\xC8\xEC\xFF=\xD1\xEA\xE2\xE0\xE6\xE8\xED"
              "\xE0 \xB9"
              "1\r\n\xA8\xE6=\xB8\xEB\xEA\xE0\r\n");
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsCreatedWithItsFolder)
{
    const fs::path p = m_dir / "deeper" / "kestrane" / "kestrane.in";
    IniFile ini(p);
    EXPECT_EQ(ini.readInteger("common", "alang", 5), 5);
    // A save without changes succeeds and creates neither the file nor its folders; the first real
    // change below creates both.
    ASSERT_TRUE(ini.save()) << "nothing to write";
    EXPECT_FALSE(fs::exists(p));
    ini.writeBool("news", "show", false);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(get(p), "[news]\r\nshow=0\r\n");
    // The mask can only be read by setting it, so it is set to 0 and put back at once. With the
    // usual 022 the expected mode is still 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st { };
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u & ~mask) << "the user's keys are for the owner alone";
}

TEST_F(IniFileTest, TwoHoldersDoNotUndoEachOther)
{
    // This object must be loaded before the other one saves, or it would already know alang and
    // the test would show nothing.
    IniFile recent(file()); // kept open, as the recent-files list does
    {
        IniFile common(file());
        common.writeInteger("common", "alang", 1);
        ASSERT_TRUE(common.save());
    }
    EXPECT_FALSE(recent.valueExists("common", "alang")) << "a snapshot until reloaded";
    recent.writeString("FileOpen", "1", "/data/a.gm");
    // The save has to apply its own change to what is on disk now. Writing out the old snapshot
    // would drop alang=1.
    ASSERT_TRUE(recent.save());
    const IniFile back(file());
    EXPECT_EQ(back.readInteger("common", "alang", 0), 1);
    EXPECT_EQ(back.readString("FileOpen", "1"), "/data/a.gm");
    recent.reload();
    EXPECT_EQ(recent.readInteger("common", "alang", 0), 1);
}

TEST_F(IniFileTest, FailedWriteKeepsTheOldFile)
{
    // A name one character short of the limit: the file exists, its temporary file cannot.
    const fs::path p = file(std::string(250, 'n'));
    // With 250 characters in the name, a temporary name more than five longer passes the 255 bytes
    // common Linux file systems allow, so the write fails before the old file is touched.
    put(p, "[s]\r\nk=old\r\n");
    IniFile ini(p);
    ini.writeString("s", "k", "new");
    const auto r = ini.save();
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find(p.string()), std::string::npos) << r.error().message;
    EXPECT_EQ(get(p), "[s]\r\nk=old\r\n");
    EXPECT_TRUE(ini.modified()) << "the change waits for a later save";
    // The single entry is the file itself, so the failed save left nothing else behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, UnreadableFileIsNotReplaced)
{
    // A folder can be neither read nor replaced as a file: reads give the defaults, and the save
    // must report an error instead of removing the folder.
    fs::create_directories(file()); // a folder where the file should be
    IniFile ini(file());
    EXPECT_EQ(ini.readInteger("s", "k", 3), 3);
    ini.writeInteger("s", "k", 4);
    EXPECT_FALSE(ini.save());
    EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(IniFileTest, SaveKeepsPermissionsAndSymbolicLinks)
{
    const fs::path target = file("real.in");
    put(target, "[s]\nk=1\n");
    ::chmod(target.c_str(), 0600);
    // The settings are opened through the link. Renaming a new file over the link's own name would
    // turn it into a plain file and leave real.in with the old value.
    fs::create_symlink(target, file("link.in"));
    IniFile ini(file("link.in"));
    ini.writeInteger("s", "k", 2);
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(fs::is_symlink(file("link.in")));
    EXPECT_EQ(get(target), "[s]\nk=2\n");
    struct stat st { };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A file the user opened to the group stays so: only a new file is made private.
    ::chmod(target.c_str(), 0640);
    // The same object is saved a second time, so the mode has to be taken from the file as it is
    // now and not from the first save.
    ini.writeInteger("s", "k", 3);
    ASSERT_TRUE(ini.save());
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A FIFO at the settings path would hold a reader until some writer opened it: it reads as no
// file at once, and a save does not replace it.
TEST_F(IniFileTest, AFifoReadsAsNoFileWithoutWaiting)
{
    const fs::path p = file("fifo.in");
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    IniFile ini(p);
    EXPECT_EQ(ini.readInteger("common", "alang", 7), 7);
    // Reloading must return without waiting too, just as the constructor did.
    ini.reload();
    EXPECT_FALSE(ini.valueExists("common", "alang"));
    ini.writeInteger("common", "alang", 1);
    EXPECT_FALSE(ini.save());
    EXPECT_TRUE(fs::is_fifo(p));
}

// A carriage return inside a line (not before its line feed) reads as the blank a write makes
// of it, so what is read can be written and read back the same.
TEST_F(IniFileTest, StrayCarriageReturnsReadAsBlanksAndRoundTrip)
{
    // The last CR LF ends the tail line. What is left after "end" is CR, blank, CR, which reads as
    // three blanks and is trimmed; the CR between a and b stays as one blank.
    put(file(), "[s]\r\npath=C:\\a\rb\r\ntail=end\r \r\r\n");
    const IniFile ini(file());
    EXPECT_EQ(ini.readString("s", "path"), "C:\\a b");
    EXPECT_EQ(ini.readString("s", "tail"), "end");
    // Writing the values to a second file shows that a value once read comes back unchanged from a
    // further write and read.
    IniFile copy(file("copy.in"));
    copy.writeString("s", "path", ini.readString("s", "path"));
    copy.writeString("s", "tail", ini.readString("s", "tail"));
    ASSERT_TRUE(copy.save());
    const IniFile back(file("copy.in"));
    EXPECT_EQ(back.readString("s", "path"), "C:\\a b");
    EXPECT_EQ(back.readString("s", "tail"), "end");
}

}  // namespace KESTRANE_UNITY_ID
