/*
 * Reads a file's bytes unchanged into one string, after turning away folders and files whose size
 * is above the caller's limit.
 */
#include "text_file_bytes.h"

#include <fstream>
#include <iterator>

#include "numerics/translatable.h"

namespace kestrane {

Expected<std::string> ReadTextFileBytes(const std::filesystem::path &file, std::uintmax_t maxBytes,
                                        const char *tooLarge)
{
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return failWith(
            QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot read file \"%1\": it is a folder."),
            {file.string()});
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A size that cannot be found is no error here; opening the file decides.
    if (!ec && size > maxBytes)
        return failWith(tooLarge, {file.string()});
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot read file \"%1\"."),
                        {file.string()});
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad(), so an empty file gives an empty string.
    if (in.bad())
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot read file \"%1\"."),
                        {file.string()});
    return text;
}

} // namespace kestrane
