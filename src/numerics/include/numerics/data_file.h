#pragma once
// The one way a file the user picks is read: opened without waiting on a pipe or a device,
// refused when it is no regular file, read whole before it is parsed (so that a failed read leaves
// the program's data as they were) with the bytes counted against a cap as they come. Readers that
// stream a file take its descriptor; libraries that open by name get the checked file's own name.

#include <cstdint>
#include <filesystem>
#include <string>

#include "numerics/expected.h"

namespace kestrane {

// A regular file open for reading (a link is followed to its file). Closed with the object.
class DataFile
{
public:
    DataFile() = default;
    DataFile(DataFile &&other) noexcept;
    DataFile &operator=(DataFile &&other) noexcept;
    DataFile(const DataFile &) = delete;
    DataFile &operator=(const DataFile &) = delete;
    ~DataFile();

    int descriptor() const { return m_fd; }
    // The size when the file was opened.
    std::uintmax_t size() const { return m_size; }
    // A name under which a library that opens files by name reaches this very file, not one put
    // in its place since; `name` where the system offers no such name.
    std::string path(const std::string &name) const;

private:
    friend Expected<DataFile> OpenDataFile(const std::filesystem::path &, std::uintmax_t,
                                           const char *);

    int m_fd = -1;
    std::uintmax_t m_size = 0;
};

// Opens a data file. A folder, a pipe, a device or a socket is refused at once (a pipe would keep
// the program waiting for a writer, a device such as /dev/zero never ends); so is a file above
// maxBytes (the error is `tooLarge`, "%1" the file) and a file that cannot be opened.
Expected<DataFile> OpenDataFile(const std::filesystem::path &file, std::uintmax_t maxBytes,
                                const char *tooLarge);

// Up to `maxBytes` + 1 bytes of an open file from its start: more than `maxBytes` is `tooLarge`,
// whatever size the file claimed when it was opened.
Expected<std::string> ReadDataFileBytes(const DataFile &data, const std::string &name,
                                        std::uintmax_t maxBytes, const char *tooLarge);

// Up to `count` bytes from the start of an open file (fewer when the file is shorter): a look at
// what kind of file it is before the whole is read.
Expected<std::string> ReadDataFileStart(const DataFile &data, const std::string &name,
                                        std::size_t count);

// The whole of a data file as OpenDataFile and ReadDataFileBytes take it.
Expected<std::string> ReadTextFileBytes(const std::filesystem::path &file, std::uintmax_t maxBytes,
                                        const char *tooLarge);

} // namespace kestrane
