/*
 * Checks the order in which SettingsFilePath chooses a location: a non-empty override, the folder
 * of the program if it can be written, an absolute XDG folder, the home folder, and finally the
 * program's folder after all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include "app/core/settings_file.h"

using namespace kestrane;
namespace fs = std::filesystem;

TEST(SettingsFilePath, ChosenByEnvironmentAndFolder)
{
    const fs::path writable =
        fs::temp_directory_path() / ("kestrane_location_" + std::to_string(::getpid()));
    fs::create_directories(writable);
    // This folder is never created, so a program placed in it has no writable folder and the
    // choice must move on to the environment.
    const fs::path missing = writable / "no such folder";

    struct Case {
        const char *name;
        fs::path exe;
        std::map<std::string, std::string, std::less<>> env;
        fs::path expected;
    };
    const Case cases[] = {
        {"OverrideWins", writable / "kestrane", {{"KESTRANE_SETTINGS", "/tmp/t.in"}}, "/tmp/t.in"},
        {"EmptyOverrideIgnored",
         writable / "kestrane",
         {{"KESTRANE_SETTINGS", ""}},
         writable / "kestrane.in"},
        {"BesideWritableProgram",
         writable / "kestrane",
         {{"HOME", "/home/u"}},
         writable / "kestrane.in"},
        {"ExtensionReplaced", writable / "kestrane.bin", {}, writable / "kestrane.in"},
        {"XdgConfigHome",
         missing / "kestrane",
         {{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}},
         "/cfg/kestrane/kestrane.in"},
        {"RelativeXdgIgnored",
         missing / "kestrane",
         {{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u"}},
         "/home/u/.config/kestrane/kestrane.in"},
        {"NoHomeAtAll", missing / "kestrane", {}, missing / "kestrane.in"},
    };
    for (const Case &c : cases) {
        // An absent name gives an empty optional, but a name set to "" gives an empty string. The
        // EmptyOverrideIgnored row relies on that difference.
        const EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
            const auto it = c.env.find(name);
            if (it == c.env.end())
                return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(SettingsFilePath(c.exe, env), c.expected) << c.name;
    }
    fs::remove_all(writable);
}
