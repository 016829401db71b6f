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

#include <cstring>

#include <gtest/gtest.h>
#include <zlib.h>

#include "io/project_file.h"
#include "project_container.h"
#include "project_fixture.h"
#include "project_layout.h"
#include "project_stream.h"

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

// A version that no file of ours holds is refused, so that a file a power loss filled with
// zeros is not taken for an empty project; a newer whole version reads as the newest layout, and
// every version the reader knows reads.
TEST(ProjectRobustness, VersionsTheReaderDoesNotKnowAreRefused)
{
    const ProjectFile project = FullProject();
    const std::vector<double> v = DecodeDoubles(ProjectFileBytes(project));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double version;
        bool read;
    };
    std::vector<Case> cases = {
        {kProjectFileVersion + 1, true}, {0.0, false},   {-0.0, false},
        {-1.0, false},                   {1.5, false},   {nan, false},
        {1233.0, false},                 {inf, false},   {-inf, false},
        {kProjectFileVersion + 0.5, false}, {12346.25, false},
    };
    for (double known = 12346; known <= kProjectFileVersion; ++known)
        cases.push_back({known, true});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // A known version in its own layout; any other in the newest.
        std::vector<double> bytes =
            c.version >= 12346 && c.version <= kProjectFileVersion
                ? DecodeDoubles(ProjectFileBytesAt(project, false, c.version))
                : v;
        bytes[0] = c.version;
        if (c.read) {
            const auto read = ReadProjectBytes(EncodeDoubles(bytes));
            ASSERT_TRUE(read) << read.error().message;
            EXPECT_EQ(read->survdata.lines.size(), project.survdata.lines.size());
        } else {
            expectRefused(EncodeDoubles(bytes), "version");
        }
    }
    // The oldest format has a layout of its own.
    const auto oldest =
        ReadProjectFile(std::string(KESTRANE_TEST_DATA) + "/project/oldest_1234.gmp");
    ASSERT_TRUE(oldest) << oldest.error().message;
    EXPECT_EQ(oldest->survdata.allpoints.size(), 1u);
}

TEST(ProjectRobustness, ZeroFilledFilesAreRefusedAsCorrupt)
{
    for (const std::size_t size : {std::size_t{9} << 10, std::size_t{100} << 20})
        expectRefused(std::string(size, '\0'), std::to_string(size) + " zero bytes");
    // The same bytes in a file name the file.
    const std::string name = ::testing::TempDir() + "kestrane_zero_project.gmp";
    {
        std::FILE *f = std::fopen(name.c_str(), "wb");
        ASSERT_TRUE(f);
        const std::string zeros(9 << 10, '\0');
        std::fwrite(zeros.data(), 1, zeros.size(), f);
        std::fclose(f);
    }
    const auto read = ReadProjectFile(name);
    std::remove(name.c_str());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "\"" + name + "\" is a corrupt or truncated project.");
}

// What deflate makes of `in` with `flush`.
std::string deflateStep(z_stream &z, std::string_view in, int flush)
{
    std::string out;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char buffer[1 << 16];
    do {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        deflate(&z, flush);
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
    return out;
}

// A zlib stream of `size` zero bytes, made without holding them.
std::string packedZeros(std::size_t size, int level = Z_BEST_COMPRESSION)
{
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, level), Z_OK);
    const std::string block(std::size_t{1} << 20, '\0');
    std::string out;
    for (std::size_t done = 0; done < size;) {
        const std::size_t n = std::min(block.size(), size - done);
        done += n;
        out += deflateStep(z, std::string_view(block).substr(0, n),
                           done == size ? Z_FINISH : Z_NO_FLUSH);
    }
    deflateEnd(&z);
    return out;
}

// Everything a stream gives, or the unpacker's failure.
Expected<std::string> inflateAll(ProjectInflater &inflater)
{
    std::string out;
    while (inflater.more(out, std::size_t{1} << 20)) {
    }
    if (inflater.failure())
        return Unexpected(*inflater.failure());
    return out;
}

// A compressed project whose first bytes cannot begin a project ends there: a megabyte that
// would inflate to a gigabyte costs no more than the first chunk.
TEST(ProjectRobustness, ACompressedStreamOfZerosIsRefusedInItsFirstChunk)
{
    const std::string packed = packedZeros(std::size_t{64} << 20);
    ASSERT_TRUE(LooksLikeZlib(packed));
    expectRefused(packed, "zlib stream of zeros");

    // The unpacker's own count, under the reader that asks it for bytes.
    ProjectInflater inflater(packed);
    ProjectReader r(inflater);
    double version = 1.0;
    EXPECT_THROW((void)ReadProjectFields(r, {}, version), ProjectCorrupt);
    EXPECT_EQ(version, 0.0);
    EXPECT_GE(inflater.inflated(), 8u);
    EXPECT_LE(inflater.inflated(), std::size_t{64} << 10);

    // A sound stream inflates whole; one too short for a version is left to the reader, which
    // calls it truncated.
    const std::string sound = ProjectFileBytes(FullProject());
    const std::string packedSound = *DeflateProject(sound);
    ProjectInflater whole(packedSound);
    const auto unpacked = inflateAll(whole);
    ASSERT_TRUE(unpacked) << unpacked.error().message;
    EXPECT_EQ(*unpacked, sound);
    EXPECT_EQ(whole.inflated(), sound.size());
    const std::string packedAbc = *DeflateProject("abc");
    ProjectInflater abc(packedAbc);
    EXPECT_TRUE(inflateAll(abc));
    const auto tiny = ReadProjectBytes(packedAbc);
    ASSERT_FALSE(tiny);
    EXPECT_EQ(tiny.error().message, "Corrupt or truncated project.");
    // The absolute cap stays.
    ProjectInflater capped(packedSound, nullptr, 4096);
    const auto cut = inflateAll(capped);
    ASSERT_FALSE(cut);
    EXPECT_NE(cut.error().message.find("too large"), std::string::npos);
}

// A zlib stream of a version and `megabytes` MB of zeros, made without deflating more than two
// of them: after a full flush deflate starts afresh, so each further megabyte compresses to the
// same bytes, and the trailer's checksum is combined from the parts.
std::string packedVersionAndZeros(double version, std::size_t megabytes)
{
    const std::size_t mb = std::size_t{1} << 20;
    const std::string zeros(mb, '\0');
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
    std::string out;
    const auto put = [&z](std::string_view in, int flush) { return deflateStep(z, in, flush); };
    const std::string head = EncodeDoubles({version});
    out += put(head, Z_NO_FLUSH);
    out += put(zeros, Z_FULL_FLUSH);
    const std::string megabyte = put(zeros, Z_FULL_FLUSH);
    out += megabyte;
    for (std::size_t k = 2; k < megabytes; ++k)
        out += megabyte;
    std::string end = put({}, Z_FINISH);
    deflateEnd(&z);
    // The trailer holds the checksum of what deflate saw; the whole stream's replaces it.
    const auto adler = [](std::string_view bytes) {
        return adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.data()),
                       static_cast<uInt>(bytes.size()));
    };
    uLong sum = adler(head);
    const uLong ofMegabyte = adler(zeros);
    for (std::size_t k = 0; k < megabytes; ++k)
        sum = adler32_combine(sum, ofMegabyte, static_cast<z_off_t>(mb));
    EXPECT_GE(end.size(), 4u);
    for (int b = 0; b < 4; ++b)
        end[end.size() - 4 + b] = static_cast<char>((sum >> (24 - 8 * b)) & 0xff);
    return out + end;
}

// Counts the looks at the interface: one each megabyte unpacked.
class CountingProgress : public Progress
{
public:
    void stage(std::string_view) override {}
    void fraction(double) override {}
    void pump() override { ++pumps; }
    bool stopRequested(StopSource) const override { return false; }
    int pumps = 0;
};

// The power-loss case in its largest form: a version, then a gigabyte of zeros, a megabyte
// compressed. The reader stops after the fields the zeros make, before the first megabyte is
// out, and refuses the file.
TEST(ProjectRobustness, AVersionAndAGigabyteOfZerosIsRefusedBeforeItsFirstMegabyte)
{
    // The way the stream is made gives what zlib makes of the same bytes.
    const std::string small = packedVersionAndZeros(kProjectFileVersion, 3);
    std::string plain = EncodeDoubles({kProjectFileVersion});
    plain.resize(8 + (std::size_t{3} << 20), '\0');
    ProjectInflater check(small);
    const auto inflated = inflateAll(check);
    ASSERT_TRUE(inflated) << inflated.error().message;
    EXPECT_TRUE(*inflated == plain);

    const std::string packed = packedVersionAndZeros(kProjectFileVersion, 1024);
    EXPECT_LT(packed.size(), std::size_t{2} << 20);
    CountingProgress progress;
    const auto read = ReadProjectBytes(packed, {}, &progress);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, kProjectCorrupt);
    EXPECT_EQ(read.error().message, "Corrupt or truncated project.");
    EXPECT_EQ(progress.pumps, 0);
    expectRefused(packed, "a version and a gigabyte of zeros");
}

// Stops at the first look at the interface.
class EscapeAtFirstPump : public Progress
{
public:
    void stage(std::string_view text) override
    {
        if (!text.empty())
            stages.emplace_back(text);
    }
    void fraction(double done) override { fractions.push_back(done); }
    void pump() override { ++pumps; }
    bool stopRequested(StopSource source) const override
    {
        return pumps > 0 && source == StopSource::Escape;
    }
    std::vector<std::string> stages;
    std::vector<double> fractions;
    int pumps = 0;
};

// A large compressed project is unpacked under the progress: the stage shows, the gauge moves
// and Escape ends the unpacking long before its end.
TEST(ProjectRobustness, EscapeStopsTheUnpackingOfACompressedProject)
{
    ProjectFile project = FullProject();
    for (int k = 5; k < 40000; ++k)
        project.survdata.allpoints.push_back(testing::FixturePoint(k));
    const std::string plain = ProjectFileBytes(project);
    ASSERT_GT(plain.size(), std::size_t{8} << 20);
    const auto packed = DeflateProject(plain);
    ASSERT_TRUE(packed);
    EscapeAtFirstPump progress;
    const auto read = ReadProjectBytes(*packed, {}, &progress);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, kProjectStopped);
    EXPECT_EQ(progress.pumps, 1);
    ASSERT_FALSE(progress.stages.empty());
    EXPECT_EQ(progress.stages[0], "Unpacking the project");
    ASSERT_GE(progress.fractions.size(), 2u);
    EXPECT_GT(progress.fractions.back(), 0.0);
    EXPECT_LT(progress.fractions.back(), 1.0);

    progress.pumps = 0;
    ProjectInflater inflater(*packed, &progress);
    EXPECT_FALSE(inflater.drain());
    ASSERT_TRUE(inflater.failure());
    EXPECT_EQ(inflater.failure()->code, kInflateStopped);
    EXPECT_LT(inflater.inflated(), plain.size() / 4);
}

// A mesh stored with more nodes on an axis than a mesh may have would be allocated whole when
// its line is made active: the file is refused while it is read, naming the line, whether the
// mesh is the line's own or one of its model states'.
TEST(ProjectRobustness, StoredMeshesBeyondTheNodeLimitAreRefusedNamingTheLine)
{
    const auto nodes = [](std::size_t n) {
        arofdoubleM x(n);
        for (std::size_t k = 0; k < n; ++k)
            x[k] = 10.0 * static_cast<double>(k);
        return x;
    };
    struct Case {
        std::size_t x, z;
        bool inState; // in the line's second model state, not the line itself
        bool read;
    };
    const Case cases[] = {
        {5000, 2, false, true},   {2, 5000, false, true},    {5000, 2, true, true},
        {5001, 2, false, false},  {2, 5001, false, false},   {20000, 20000, false, false},
        {5001, 2, true, false},   {2, 20000, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " x " + std::to_string(c.z)
                     + (c.inState ? " in a model state" : ""));
        ProjectFile project = FullProject();
        tlinesd &line = project.survdata.lines[1];
        if (c.inState) {
            line.buffers[1].xnodes = nodes(c.x);
            line.buffers[1].znodes = nodes(c.z);
        } else {
            line.xnodes = nodes(c.x);
            line.znodes = nodes(c.z);
        }
        const std::string bytes = ProjectFileBytes(project);
        const auto read = ReadProjectBytes(bytes);
        if (c.read) {
            ASSERT_TRUE(read) << read.error().message;
            EXPECT_EQ(*read, project);
            continue;
        }
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, kProjectCorrupt);
        EXPECT_EQ(read.error().message.rfind("Corrupt project: a mesh stored for the line line B ", 0),
                  0u)
            << read.error().message;
        EXPECT_NE(read.error().message.find("5000 a mesh axis may have"), std::string::npos)
            << read.error().message;
    }
}

// The stored hostile samples (also the fuzzer's seeds): zeros, plain and compressed, and a line
// that stores 20000 X and 20000 Z nodes.
TEST(ProjectRobustness, TheStoredHostileSamplesAreRefused)
{
    const std::string dir = std::string(KESTRANE_TEST_DATA) + "/project/";
    const struct {
        const char *file;
        const char *message;
    } cases[] = {
        {"zero_filled.gmp", "\" is a corrupt or truncated project."},
        {"zero_filled.zgmp", "\" is a corrupt or truncated project."},
        {"big_nodes.zgmp", "\" is a corrupt project: a mesh stored for the line Профиль 1 cannot be "
                           "used: its "
                           "20000 X and 20000 Z nodes exceed the 5000 a mesh axis may have."},
    };
    for (const auto &c : cases) {
        const auto read = ReadProjectFile(dir + c.file);
        ASSERT_FALSE(read) << c.file;
        EXPECT_EQ(read.error().code, kProjectCorrupt);
        EXPECT_EQ(read.error().message, "\"" + dir + c.file + c.message);
    }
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
