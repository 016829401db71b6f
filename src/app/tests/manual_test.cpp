// The manual built with the program, Kestrane_en.pdf: typeset from doc/manual.ms, with a heading
// (a PDF bookmark) for every module in the order a user meets them, and worked examples on the
// files of examples/.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace KESTRANE_UNITY_ID {

std::string bytesOf(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Manual, ThePdfHasAHeadingForEveryModuleInTheOrderAUserMeetsThem)
{
    const std::string pdf = bytesOf(KESTRANE_MANUAL_PDF);
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u) << KESTRANE_MANUAL_PDF;
    const std::vector<std::string> modules = {
        "Getting started",       "The examples",
        "Data and lines",        "Mesh models",
        "Polygon models",        "Forward problem and inversion",
        "Transformations",       "Layered models and soundings",
        "Boreholes",             "Plan map and 3D view",
        "Exports",               "Settings and files",
    };
    std::size_t last = 0;
    for (const std::string &m : modules) {
        const std::size_t at = pdf.find("/Title (" + m + ")");
        ASSERT_NE(at, std::string::npos) << m;
        EXPECT_GT(at, last) << m << " is out of order";
        last = at;
    }
    // A worked example for each method.
    std::size_t examples = 0;
    for (std::size_t at = pdf.find("/Title (Worked example"); at != std::string::npos;
         at = pdf.find("/Title (Worked example", at + 1))
        ++examples;
    EXPECT_GE(examples, 8u);
}

TEST(Manual, ItNamesEveryExampleFile)
{
    const std::string source = bytesOf(std::filesystem::path(KESTRANE_SOURCE_DIR) / "doc" / "manual.ms");
    for (const std::filesystem::directory_entry &e :
         std::filesystem::directory_iterator(std::filesystem::path(KESTRANE_SOURCE_DIR) / "examples"))
        EXPECT_NE(source.find(e.path().filename().string()), std::string::npos) << e.path();
}

} // namespace KESTRANE_UNITY_ID
