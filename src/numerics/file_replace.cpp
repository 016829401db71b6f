#include "numerics/file_replace.h"

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrane {

namespace {

std::string errnoText(int err)
{
    return std::generic_category().message(err);
}

} // namespace

Expected<void> ReplaceFileContents(const std::filesystem::path &path, std::string_view bytes,
                                   bool createFolder)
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

    // A new name each time; created with the usual permissions (the umask applies).
    std::string tmpl;
    int fd = -1;
    std::random_device seed;
    for (int attempt = 0; fd < 0; ++attempt) {
        tmpl = target.string() + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(seed());
        // O_EXCL: never an existing file, nor a link planted at the name (not followed).
        fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
