// Damaged projects: cut files, impossible counts, damaged zlib streams. Each gives a clean error,
// and the reader allocates no more than the file's size calls for.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/project_file.h"
#include "project_container.h"
#include "project_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTRANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRANE_ASAN 1
#endif
#endif

#ifdef KESTRANE_ASAN
// The allocator hooks of the sanitizer runtime (declared here: g++ 12 ships no header for them).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, std::size_t),
                                              void (*)(const volatile void *));
std::size_t __sanitizer_get_allocated_size(const volatile void *);
}
#define KESTRANE_COUNT_ALLOCATIONS 1
#endif

namespace kestrane {
namespace KESTRANE_UNITY_ID {

using testing::DecodeDoubles;
using testing::EncodeDoubles;
using testing::FullProject;

#ifdef KESTRANE_COUNT_ALLOCATIONS
// The largest amount of heap memory held at once while the counting is on, above what was held
// when it started.
std::atomic<bool> g_counting{false};
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void onMalloc(const volatile void *, std::size_t size)
{
    if (!g_counting)
        return;
    const long long now = g_live += static_cast<long long>(size);
    long long peak = g_peak;
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void onFree(const volatile void *p)
{
    if (g_counting && p)
        g_live -= static_cast<long long>(__sanitizer_get_allocated_size(p));
}

long long peakWhileReading(const std::string &bytes, bool &ok)
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    (void)installed;
    g_live = 0;
    g_peak = 0;
    g_counting = true;
    {
        const auto read = ReadProjectBytes(bytes);
        ok = read.has_value();
    }
    g_counting = false;
    return g_peak;
}
#endif

// Reads the bytes and expects a refusal as corrupt; under AddressSanitizer also that the memory
// held at once stays within a few times the file's size.
void expectRefused(const std::string &bytes, const std::string &what)
{
    const auto read = ReadProjectBytes(bytes);
    ASSERT_FALSE(read) << what;
    EXPECT_EQ(read.error().code, kProjectCorrupt) << what;
    EXPECT_FALSE(read.error().message.empty()) << what;
#ifdef KESTRANE_COUNT_ALLOCATIONS
    bool ok = true;
    const long long peak = peakWhileReading(bytes, ok);
    EXPECT_FALSE(ok);
    EXPECT_LE(peak, 4 * static_cast<long long>(bytes.size()) + 65536) << what;
#endif
}

#ifdef KESTRANE_COUNT_ALLOCATIONS
TEST(ProjectRobustness, TheAllocationCounterSeesTheReader)
{
    // A sound file of many points: the reader's own arrays show in the count.
    ProjectFile project = FullProject();
    project.survdata.allpoints.resize(2000, project.survdata.allpoints[0]);
    const std::string bytes = ProjectFileBytes(project);
    bool ok = false;
    const long long peak = peakWhileReading(bytes, ok);
    EXPECT_TRUE(ok);
    EXPECT_GE(peak, static_cast<long long>(2000 * sizeof(obs)));
    EXPECT_LE(peak, 4 * static_cast<long long>(bytes.size()) + 65536);
}
#endif

TEST(ProjectRobustness, EveryCutIsRefusedCleanly)
{
    const std::string bytes = ProjectFileBytes(FullProject());
    const std::size_t doubles = bytes.size() / 8;
    const std::size_t step = std::max<std::size_t>(1, doubles / 300);
    for (std::size_t cut = 0; cut < doubles; cut += step)
        expectRefused(bytes.substr(0, 8 * cut), "cut at double " + std::to_string(cut));
    // The last value short by one, and cuts inside a double.
    expectRefused(bytes.substr(0, bytes.size() - 8), "last double missing");
    for (const std::size_t cut : {std::size_t{3}, bytes.size() / 2 + 5, bytes.size() - 1})
        expectRefused(bytes.substr(0, cut), "cut at byte " + std::to_string(cut));
}

TEST(ProjectRobustness, ImpossibleCountsAreRefusedWithoutAllocating)
{
    // Without lines, so that a count too large runs past the end of the file.
    ProjectFile project = FullProject();
    project.survdata.lines.clear();
    const std::vector<double> v = DecodeDoubles(ProjectFileBytes(project));
    // The places of the survey's counts, found from the 3D topography.
    const std::vector<double> topo{4, 1, 2, 3, 0, 0, 0, 4, 5, 6, 7, 8, 9};
    const auto found = std::search(v.begin(), v.end(), topo.begin(), topo.end());
    ASSERT_NE(found, v.end());
    const std::size_t topoCount = static_cast<std::size_t>(found - v.begin());
    const std::size_t lineCount = topoCount + 25;
    const std::size_t pointCount = topoCount - 32 * project.survdata.allpoints.size() - 1;
    // The first palette text's length, right after the two colour ranges.
    const std::size_t paletteLength = 7;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::size_t at;
        double value;
    };
    const Case cases[] = {
        {pointCount, 1e15},   {pointCount, -1.0},   {pointCount, nan},
        {topoCount, 1e15},    {topoCount, 26.0},    {paletteLength, 1e15},
        {paletteLength, -3},  {paletteLength, std::numeric_limits<double>::infinity()},
        {pointCount, 2.0e9},  {pointCount, 6.0},    {lineCount, 1e15},
        {lineCount, -1.0},    {lineCount, nan},
    };
    for (const auto &c : cases) {
        std::vector<double> bad = v;
        bad[c.at] = c.value;
        expectRefused(EncodeDoubles(bad),
                      "count " + std::to_string(c.value) + " at " + std::to_string(c.at));
    }
}

// The first index of `pattern` in the doubles of a project.
std::size_t find(const std::vector<double> &v, const std::vector<double> &pattern)
{
    const auto at = std::search(v.begin(), v.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, v.end());
    return static_cast<std::size_t>(at - v.begin());
}

// A receiver's gate list is stored as its length less one: -1 is an empty list, below is corrupt.
TEST(ProjectRobustness, TemGateListLengthBelowMinusOneIsCorrupt)
{
    const ProjectFile project = FullProject();
    std::vector<double> v = DecodeDoubles(ProjectFileBytes(project));
    // The second receiver of the first sounding: scale 1, a loop, no dB/dt, no points, no
    // waveforms, then -1.
    const std::size_t at = find(v, {1.0, 2.0, 0.0, 0.0, 0.0, 0.0, -1.0}) + 6;
    const auto read = ReadProjectBytes(EncodeDoubles(v));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->survdata.lines[0].temdata.stations[0].tx.receivers[1].gates.empty());
    for (const double bad : {-2.0, -1e9, std::numeric_limits<double>::quiet_NaN(), 1e12}) {
        v[at] = bad;
        expectRefused(EncodeDoubles(v), "gate list " + std::to_string(bad));
    }
}

// A trailer marker other than 256: no Euler solutions; the reserved values follow at once.
TEST(ProjectRobustness, OtherTrailerMarkersLeaveNoEulerSolutions)
{
    const ProjectFile project = FullProject();
    std::vector<double> v = DecodeDoubles(ProjectFileBytes(project));
    const std::size_t at = find(v, {256.0, 2.0, 12.5, 30.0});
    v[at] = kMissing;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(at) + 1,
            v.begin() + static_cast<std::ptrdiff_t>(at) + 2 + 2 * 9);
    const auto read = ReadProjectBytes(EncodeDoubles(v));
    ASSERT_TRUE(read) << read.error().message;
    ProjectFile expected = project;
    expected.survdata.lines[0].decs.clear();
    EXPECT_EQ(*read, expected);
}

TEST(ProjectRobustness, ImpossibleVersionsAndEmptyFiles)
{
    std::vector<double> v = DecodeDoubles(ProjectFileBytes(FullProject()));
    v[0] = std::numeric_limits<double>::quiet_NaN();
    expectRefused(EncodeDoubles(v), "NaN version");
    expectRefused("", "empty file");
    expectRefused(std::string("\0\0\0\0", 4), "half a version");
    expectRefused(EncodeDoubles({kProjectFileVersion}), "version only");
    expectRefused(EncodeDoubles({kOldProjectFileVersion}), "old version only");
}

TEST(ProjectRobustness, DamagedZlibStreamsGiveAMessage)
{
    const std::string plain = ProjectFileBytes(FullProject());
    const auto packed = DeflateProject(plain);
    ASSERT_TRUE(packed);
    ASSERT_TRUE(LooksLikeZlib(*packed));
    EXPECT_FALSE(LooksLikeZlib(plain));

    std::string flipped = *packed;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
    std::string badTrailer = *packed;
    badTrailer.back() = static_cast<char>(badTrailer.back() ^ 1);
    const std::string cases[] = {
        flipped,
        badTrailer,
        packed->substr(0, packed->size() / 2),
        packed->substr(0, 2),
        packed->substr(0, packed->size() - 1),
    };
    for (const auto &bytes : cases) {
        const auto read = ReadProjectBytes(bytes);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, kProjectCorrupt);
        EXPECT_NE(read.error().message.find("compressed project"), std::string::npos)
            << read.error().message;
    }
    // Compressed, but holding a cut project: the project's own message.
    const auto cutInside = DeflateProject(plain.substr(0, plain.size() / 2));
    const auto read = ReadProjectBytes(*cutInside);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "Corrupt or truncated project.");
}

TEST(ProjectRobustness, FileErrorsNameTheFile)
{
    const std::string name = ::testing::TempDir() + "kestrane_cut_project.gmp";
    {
        const std::string bytes = ProjectFileBytes(FullProject());
        std::FILE *f = std::fopen(name.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size() / 2, f);
        std::fclose(f);
    }
    const auto read = ReadProjectFile(name);
    std::remove(name.c_str());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, kProjectCorrupt);
    EXPECT_EQ(read.error().message, "\"" + name + "\" is a corrupt or truncated project.");
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
