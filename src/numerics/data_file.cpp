/*
 * Opens regular files for reading under a size cap and reads them whole or only their start.
 * OpenDataFile checks the kind and size of the file and hands back a DataFile that owns the
 * descriptor; the readers then work on that descriptor, not on the name, so they see the very file
 * that was checked. Failures come back as translatable messages carrying the file name.
 */
#include "numerics/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "numerics/translatable.h"

namespace kestrane {

namespace {

Unexpected<Error> cannotRead(const std::string &file)
{
    return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot read file \"%1\"."), {file});
}

// A folder or another file that is no regular file; nothing for a regular one.
std::optional<Unexpected<Error>> notRegular(const std::string &file, mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return failWith(
            QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot read file \"%1\": it is a folder."),
            {file});
    return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "Cannot read file \"%1\": it is a pipe, a device or a "
                                      "socket, not a file."),
                    {file});
}

} // namespace

// The source is left with -1, so its destructor closes nothing and each descriptor has one owner.
DataFile::DataFile(DataFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size)
{ }

DataFile &DataFile::operator=(DataFile &&other) noexcept
{
    // Without this test a self-assignment would close the descriptor it is about to keep.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
    }
    return *this;
}

DataFile::~DataFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The /proc entry leads to the file already open, even if its name now belongs to another. It
// holds only while this object keeps the descriptor open; where it cannot be read, the given name
// is used.
std::string DataFile::path(const std::string &name) const
{
    const std::string own = "/proc/self/fd/" + std::to_string(m_fd);
    return ::access(own.c_str(), R_OK) == 0 ? own : name;
}

Expected<DataFile> OpenDataFile(const std::filesystem::path &file, std::uintmax_t maxBytes,
                                const char *tooLarge)
{
    const std::string name = file.string();
    // Looked at before it is opened, so that no device is opened at all; looked at again once
    // open, for a file that was replaced in between.
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        return cannotRead(name);
    if (auto refused = notRegular(name, st.st_mode))
        return *refused;
    DataFile data;
    // O_NONBLOCK keeps the open from waiting if a pipe has taken the place of the file, O_NOCTTY
    // keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out
    // of programs started later.
    data.m_fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (data.m_fd < 0 || ::fstat(data.m_fd, &st) != 0)
        return cannotRead(name);
    // From here on, an early return closes the descriptor through the destructor of data.
    if (auto refused = notRegular(name, st.st_mode))
        return *refused;
    // A file of exactly maxBytes is accepted.
    if (std::uintmax_t(st.st_size) > maxBytes)
        return failWith(tooLarge, {name});
    data.m_size = std::uintmax_t(st.st_size);
    return data;
}

Expected<std::string> ReadDataFileBytes(const DataFile &data, const std::string &name,
                                        std::uintmax_t maxBytes, const char *tooLarge)
{
    std::string bytes;
    bytes.reserve(std::size_t(std::min(data.size(), maxBytes)));
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        // Reads at an explicit offset and leaves the descriptor's own position alone, so each call
        // starts from the beginning of the file whatever was read before.
        const ssize_t n = ::pread(data.descriptor(), buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return cannotRead(name);
        if (n == 0)
            return bytes;
        // Counted as read: a file that grows while it is read stops at the cap all the same.
        if (bytes.size() + std::size_t(n) > maxBytes)
            return failWith(tooLarge, {name});
        bytes.append(buffer, std::size_t(n));
        at += n;
    }
}

Expected<std::string> ReadDataFileStart(const DataFile &data, const std::string &name,
                                        std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t got = 0;
    // One read may return fewer bytes than asked for, so it goes on until count is reached or the
    // file ends.
    while (got < count) {
        const ssize_t n = ::pread(data.descriptor(), bytes.data() + got, count - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return cannotRead(name);
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    // A file shorter than count gives a shorter string, without the zero padding.
    bytes.resize(got);
    return bytes;
}

Expected<std::string> ReadTextFileBytes(const std::filesystem::path &file, std::uintmax_t maxBytes,
                                        const char *tooLarge)
{
    const Expected<DataFile> data = OpenDataFile(file, maxBytes, tooLarge);
    if (!data)
        return fail(data.error());
    return ReadDataFileBytes(*data, file.string(), maxBytes, tooLarge);
}

} // namespace kestrane
