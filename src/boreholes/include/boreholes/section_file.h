#pragma once
// The section file ".sec": a picture of a section tied to two opposite corners in the
// coordinates of the chart that shows it. Line 1 the picture's path, line 2 the four numbers
// x1 z1 x2 z2; files of the geological editor add an empty line and its polygon block.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/expected.h"

namespace kestrane {

struct SectionCorners {
    double x1 = 0.0, z1 = 0.0, x2 = 0.0, z2 = 0.0;
    friend bool operator==(const SectionCorners &, const SectionCorners &) = default;
};

// The file's text: lines ended by CR LF, the numbers in the 23-character real format. A polygon
// block, when given, follows an empty third line.
std::string SectionFileText(const std::string &picturePath, const SectionCorners &corners,
                            std::string_view polygonBlock = {});

// Line 2 read: exactly four numbers (a "," read as "."; words skipped), or nothing.
std::optional<SectionCorners> ParseSectionCorners(std::string_view line);

struct SectionFile {
    std::filesystem::path picture; // where the picture was found
    SectionCorners corners;
    bool km = false; // line 2 says "km": the corners are kilometres
};

// Reads a section file's text: the picture at the path of line 1 or, when nothing is there, by
// that path's file name (either separator) in the section file's folder. Nothing when the
// picture is found at neither place or line 2 is not four numbers.
std::optional<SectionFile> ReadSectionText(
    std::string_view text, const std::filesystem::path &sectionFolder,
    const std::function<bool(const std::filesystem::path &)> &exists);
// The same from the file, read through the one guard: a pipe, a device, a folder or a file above
// 256 MB fails with the guard's message; a file whose lines give no picture and corners fails
// with the code kNoSectionFile (its callers keep quiet about it).
inline constexpr int kNoSectionFile = 1;
Expected<SectionFile> ReadSectionFile(const std::filesystem::path &file);

// The name with ".sec" in place of its extension, and the picture's name beside it.
std::filesystem::path SectionFileName(std::filesystem::path chosen);
std::filesystem::path SectionPictureName(std::filesystem::path sectionFile, bool vector);

} // namespace kestrane
