/*
 * Chooses the settings file's path by trying the candidates in order, without creating or opening
 * the file. The environment comes in as a function, so a caller can supply its own variables.
 */
#include "app/core/settings_file.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace kestrane {

EnvLookup ProcessEnvironment()
{
    return [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a string_view does not promise, hence the copy.
        if (const char *v = std::getenv(std::string(name).c_str()))
            return std::string(v);
        return std::nullopt;
    };
}

std::filesystem::path SettingsFilePath(const std::filesystem::path &executable,
                                       const EnvLookup &env)
{
    // A variable set to an empty text counts as not set.
    const auto nonEmpty = [&](std::string_view name) -> std::optional<std::string> {
        auto v = env(name);
        if (v && !v->empty())
            return v;
        return std::nullopt;
    };

    if (const auto chosen = nonEmpty("KESTRANE_SETTINGS"))
        return *chosen;

    // "/opt/k/prog.exe" becomes "/opt/k/prog.in"; a bare "prog" has no parent path, so the current
    // folder is tested.
    std::filesystem::path beside = executable;
    beside.replace_extension(".in");
    // The file is replaced through a new file beside it, so the folder itself must be writable.
    const std::filesystem::path folder = beside.has_parent_path() ? beside.parent_path() : ".";
    if (::access(folder.c_str(), W_OK) == 0)
        return beside;

    // A relative value is passed over and HOME is tried next.
    if (const auto xdg = nonEmpty("XDG_CONFIG_HOME");
        xdg && std::filesystem::path(*xdg).is_absolute())
        return std::filesystem::path(*xdg) / "kestrane" / "kestrane.in";
    if (const auto home = nonEmpty("HOME"))
        return std::filesystem::path(*home) / ".config" / "kestrane" / "kestrane.in";
    return beside;
}

Expected<void> DeleteSettingsFile(const std::filesystem::path &path)
{
    if (::unlink(path.c_str()) != 0) {
        // Saved at once, since building the message may change errno.
        const int err = errno;
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot delete %1: %2"),
                        {path.string(), std::generic_category().message(err)});
    }
    return {};
}

} // namespace kestrane
