#include "numerics/file_replace.h"

#include <cerrno>
#include <charconv>
#include <ctime>
#include <random>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrane {

namespace {

std::string errnoText(int err)
{
    return std::generic_category().message(err);
}

// The pid in a temporary file's name "<file>.tmp<pid>_<digits>", or 0 when the name is not one
// of that file's.
long temporaryOwner(std::string_view name, std::string_view file)
{
    const std::string prefix = std::string(file) + ".tmp";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return 0;
    const std::string_view rest = name.substr(prefix.size());
    const auto bar = rest.find('_');
    if (bar == 0 || bar == std::string_view::npos || bar + 1 == rest.size())
        return 0;
    const auto digits = [](std::string_view s) {
        return s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(rest.substr(0, bar)) || !digits(rest.substr(bar + 1)))
        return 0;
    long pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + bar, pid);
    return ec == std::errc() && end == rest.data() + bar ? pid : 0;
}

// A save killed half-way leaves its temporary file (a copy of the whole target, often many
// megabytes). Removed here: the target's own temporary files whose process is gone from this
// host and that nobody has written for an hour; a shared folder may hold another machine's
// save, whose pid means nothing here but which is never that old while it runs.
void removeStaleTemporaries(const std::filesystem::path &target)
{
    constexpr std::time_t kStaleSeconds = 3600;
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string file = target.filename().string();
    const std::time_t now = std::time(nullptr);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path &p = it->path();
        const long pid = temporaryOwner(p.filename().string(), file);
        if (pid <= 0 || pid == static_cast<long>(::getpid()))
            continue;
        // Alive, or someone else's we may not signal: kept.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat st { };
        if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (now - st.st_mtime < kStaleSeconds)
            continue;
        ::unlink(p.c_str());
    }
}

} // namespace

Expected<void> ReplaceFileContents(const std::filesystem::path &path, std::string_view bytes,
                                   bool createFolder, unsigned newFileMode)
{
    const auto failure = [&path](const std::string &why) {
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Unable to write to %1: %2"),
                        {path.string(), why});
    };
    std::filesystem::path target = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        // Write through a link to its file, so the link stays.
        target = std::filesystem::canonical(path, ec);
        if (ec)
            return failure(ec.message());
    }
    const std::filesystem::path folder = target.parent_path();
    if (createFolder && !folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return failure(ec.message());
    }

    removeStaleTemporaries(target);

    // A new name each time; a new file gets newFileMode (the umask applies), a replaced one the
    // permissions it had.
    std::string tmpl;
    int fd = -1;
    std::random_device seed;
    for (int attempt = 0; fd < 0; ++attempt) {
        tmpl = target.string() + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(seed());
        // O_EXCL: never an existing file, nor a link planted at the name (not followed).
        fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    static_cast<mode_t>(newFileMode & 07777));
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            return failure(errnoText(errno));
    }
    const auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return failure(errnoText(err));
    };

    // Keep the permissions of the file replaced.
    struct stat st { };
    if (::stat(target.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0)
        return abandon(errno);

    const char *p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        return failure(errnoText(err));
    }
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        return failure(errnoText(err));
    }
    // The rename is an entry of the folder: synced too, so a crash right after cannot bring the
    // old file back (or leave none). A file system that cannot sync folders is no error.
    const std::string dir = folder.empty() ? std::string(".") : folder.string();
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        const int rc = ::fsync(dfd);
        const int err = errno;
        ::close(dfd);
        if (rc != 0 && err != EINVAL && err != ENOTSUP)
            return failure(errnoText(err));
    }
    return {};
}

} // namespace kestrane
