/*
 * Tests the SEG-Y reader and its grey picture, mostly on files built in memory. A Layout describes
 * a section, ramp fills one with values that identify their trace and sample, and segyBytes turns
 * it into bytes through put16, put32 and ieeeToIbm. The bytes go to ReadSegySection, which gives a
 * section or an error message, and several tests pass the section on to RenderSegySection. Odd and
 * damaged inputs come from editing those bytes at fixed offsets, so the offsets must follow the
 * layout segyBytes writes. Other inputs are a stored fixture and files written by a Python child
 * process.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "io/segy_file.h"

// POSIX leaves this declaration to the program; posix_spawn below hands it to the child as its
// environment.
extern char **environ;

namespace kestrane {
namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(KESTRANE_TEST_DATA) / "segy" / "ibm_big_endian.sgy";

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before they index into it.
std::vector<std::uint8_t> readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites two bytes in place; the buffer must already reach at + 2. The casts keep the low
// byte: 0x1122 becomes 11 22 when big, 22 11 otherwise.
void put16(std::vector<std::uint8_t> &b, std::size_t at, std::uint16_t v, bool big)
{
    b[at] = std::uint8_t(big ? v >> 8 : v);
    b[at + 1] = std::uint8_t(big ? v : v >> 8);
}

void put32(std::vector<std::uint8_t> &b, std::size_t at, std::uint32_t v, bool big)
{
    // The shifts run 24, 16, 8, 0 for big-endian and 0, 8, 16, 24 for little-endian.
    for (int k = 0; k < 4; ++k)
        b[at + std::size_t(k)] = std::uint8_t(v >> (big ? 24 - 8 * k : 8 * k));
}

// An IEEE value as IBM hexadecimal float, written independently of the reader: the fraction is
// |x| / 16^e with 1/16 <= fraction < 1.
std::uint32_t ieeeToIbm(double x)
{
    // Zero has no normalised fraction: the second loop below would multiply it by 16 for ever.
    if (x == 0)
        return 0;
    const std::uint32_t sign = x < 0 ? 0x80000000u : 0;
    double m = std::fabs(x);
    int e = 0;
    // Scaling by 16 changes just the binary exponent, so no bits are lost before the final
    // rounding. 118.625 is divided twice, giving e = 2 and the fraction 0.46337890625.
    while (m >= 1) {
        m /= 16;
        ++e;
    }
    while (m < 1.0 / 16) {
        m *= 16;
        --e;
    }
    // The exponent is stored with 64 added and the fraction as 24 bits. For -118.625 that is
    // 0x80000000 | 66 << 24 | 0x76A000 = 0xC276A000, the value in the table of the first test.
    return sign | std::uint32_t(e + 64) << 24 | std::uint32_t(std::lround(m * 16777216.0));
}

// Description of a file for segyBytes. The defaults give two big-endian traces of two IBM samples
// each.
struct Layout {
    int traces = 2;
    int samples = 2;
    // Sample coding as segyBytes writes it: 1 is IBM float, 2 a 32-bit integer, 3 a 16-bit
    // integer; other codes are written as IEEE single, and the tests use 5 for that.
    int format = 1;
    bool big = true;
    int binarySamples = -1; // the binary header's count; -1: the samples
    // Samples of trace i; the trace header's count is its size (0 allowed).
    std::function<std::vector<double>(int)> trace;
};

std::vector<std::uint8_t> segyBytes(const Layout &l)
{
    std::vector<std::uint8_t> b(3600, 0x40);
    // The first 3200 bytes keep 0x40 and the next 400 become zero, so binary header fields that
    // are not set below read as 0.
    std::fill(b.begin() + 3200, b.end(), 0);
    put16(b, 3220, std::uint16_t(l.binarySamples < 0 ? l.samples : l.binarySamples), l.big);
    put16(b, 3224, std::uint16_t(l.format), l.big);
    const std::size_t width = l.format == 3 ? 2 : 4;
    for (int i = 0; i < l.traces; ++i) {
        // Without a trace function, trace i is constant with the value i.
        const std::vector<double> v = l.trace ? l.trace(i) : std::vector<double>(std::size_t(l.samples), i);
        const std::size_t at = b.size();
        // The new bytes are zero, so the 240-byte trace header holds nothing but the count written
        // next. That count is the length of v, which lets a test make it differ from the binary
        // header's.
        b.resize(at + 240 + v.size() * width, 0);
        put16(b, at + 114, std::uint16_t(v.size()), l.big);
        for (std::size_t j = 0; j < v.size(); ++j) {
            const std::size_t p = at + 240 + j * width;
            switch (l.format) {
            case 1: put32(b, p, ieeeToIbm(v[j]), l.big); break;
            case 2: put32(b, p, std::uint32_t(std::int32_t(v[j])), l.big); break;
            case 3: put16(b, p, std::uint16_t(std::int16_t(v[j])), l.big); break;
            default: {
                const float f = float(v[j]);
                std::uint32_t bits;
                // Copies the bit pattern of the float; a cast to an integer would convert the
                // value instead.
                std::memcpy(&bits, &f, 4);
                put32(b, p, bits, l.big);
            }
            }
        }
    }
    return b;
}

// Sample j of trace i is i * 100 + j, so a misplaced trace or sample shows in the value. With up
// to 100 samples per trace no value occurs twice.
Layout ramp(int traces, int samples, int format)
{
    Layout l;
    l.traces = traces;
    l.samples = samples;
    l.format = format;
    // Captures the count by value because the function is called after ramp has returned.
    l.trace = [samples](int i) {
        std::vector<double> v(static_cast<std::size_t>(samples));
        for (int j = 0; j < samples; ++j)
            v[std::size_t(j)] = i * 100.0 + j;
        return v;
    };
    return l;
}

TEST(SegyFile, IbmValuesConvertByTheFormatsDefinition)
{
    struct Case {
        std::uint32_t ibm;
        float ieee;
    } cases[] = {
        {0x00000000u, 0.0f},           // zero
        {0x7F000000u, 0.0f},           // zero fraction, largest exponent
        {0x80000000u, 0.0f},           // negative zero fraction
        {0x41100000u, 1.0f},           // 1/16 x 16
        {0xC276A000u, -118.625f},      // the classic example
        {0x42640000u, 100.0f},
        {0x40800000u, 0.5f},
        {0x7FFFFFFFu, FLT_MAX},        // beyond the IEEE range: the largest single
        {0xFFFFFFFFu, -FLT_MAX},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IbmToIeee(c.ibm), c.ieee) << std::hex << c.ibm;
    // Of these values just 1e-5 is not exact in binary. It scales to the fraction 0.65536 with e =
    // -4, and EXPECT_FLOAT_EQ leaves room for its rounding.
    for (double x : {3.0, -0.125, 2048.5, 1e-5, 123456.0})
        EXPECT_FLOAT_EQ(IbmToIeee(ieeeToIbm(x)), float(x)) << x;
    EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
    EXPECT_EQ(SwapBytes16(0x1122u), 0x2211u);
}

// The fixture (written by segyio, big-endian IBM floats) and a copy with every field and sample
// byte-swapped give one picture.
TEST(SegyFile, BigAndLittleEndianCopiesGiveOnePicture)
{
    std::vector<std::uint8_t> big = readAll(kFixture);
    // 12 traces of 30 four-byte samples. The swapping loop below steps by this fixed trace length,
    // so a different fixture must stop here.
    ASSERT_EQ(big.size(), 3600u + 12u * (240u + 30u * 4u));
    std::vector<std::uint8_t> little = big;
    const auto swap = [&](std::size_t at, std::size_t n) { std::reverse(little.begin() + std::ptrdiff_t(at), little.begin() + std::ptrdiff_t(at + n)); };
    // The sample count and the format code of the binary header; the loop adds each trace's count
    // and samples. If the reader comes to use another header field, it has to be swapped here too.
    swap(3220, 2);
    swap(3224, 2);
    for (std::size_t t = 3600; t < little.size(); t += 240 + 120) {
        swap(t + 114, 2);
        for (std::size_t j = 0; j < 30; ++j)
            swap(t + 240 + 4 * j, 4);
    }
    const auto a = ReadSegySection(big);
    const auto b = ReadSegySection(little);
    ASSERT_TRUE(a) << a.error().message;
    ASSERT_TRUE(b) << b.error().message;
    EXPECT_TRUE(a->bigEndian);
    EXPECT_FALSE(b->bigEndian);
    EXPECT_EQ(a->values, b->values);
    const GreyRaster ra = RenderSegySection(*a);
    const GreyRaster rb = RenderSegySection(*b);
    EXPECT_EQ(ra.width, 11 * 18 + 1); // (12 - 1) m + 12 > 200 from m = 18
    EXPECT_EQ(ra.height, 29 * 6 + 1); // (30 - 1) m + 30 > 200 from m = 6
    EXPECT_EQ(ra.grey, rb.grey);
    // The file reads as segyio wrote it: trace 0, sample 0 is 100 sin 0 cos 0 + 0.
    EXPECT_EQ(a->value(0, 0), 0.0);
    // About 50.46. An IBM single near 50 has steps of about 1.5e-5, hence a tolerance and not
    // equality.
    EXPECT_NEAR(a->value(3, 5), 100 * std::sin(1.0) * std::cos(1.0) + 5, 1e-4);
    const auto fromFile = SegyToBitmap(kFixture);
    ASSERT_TRUE(fromFile) << fromFile.error().message;
    EXPECT_EQ(fromFile->grey, ra.grey);
}

// Sections above 200 traces or 400 samples are reduced, and one trace and one sample too many are
// enough. Smaller ones are magnified by the least m with (n - 1) m + n > 200, giving (n - 1) m + 1
// pixels: for 50 traces m = 3 gives 197 and m = 4 gives 246, so the width is 49 * 4 + 1 = 197.
TEST(SegyFile, PictureSizesFollowTheMagnificationAndTheReduction)
{
    struct Case {
        int traces, samples, format;
        int width, height;
        int keptTraces, keptSamples;
    } cases[] = {
        {50, 100, 1, 197, 199, 50, 100},    // mx = 4, mz = 2
        {1000, 2000, 2, 200, 400, 200, 400}, // reduced, mx = mz = 1
        {2, 2, 3, 200, 200, 2, 2},           // the smallest section
        {201, 401, 5, 200, 400, 200, 400},
    };
    for (const Case &c : cases) {
        const auto s = ReadSegySection(segyBytes(ramp(c.traces, c.samples, c.format)));
        ASSERT_TRUE(s) << s.error().message;
        // The file's own sizes stay available after a reduction.
        EXPECT_EQ(s->fileTraces, c.traces);
        EXPECT_EQ(s->fileSamples, c.samples);
        EXPECT_EQ(s->traces, c.keptTraces);
        EXPECT_EQ(s->samples, c.keptSamples);
        const GreyRaster r = RenderSegySection(*s);
        EXPECT_EQ(r.width, c.width) << c.traces;
        EXPECT_EQ(r.height, c.samples == 2 ? 200 : c.height) << c.samples;
        EXPECT_EQ(r.grey.size(), std::size_t(r.width) * std::size_t(r.height));
    }
}

// 1000 x 2000 averages boxes of 5 x 5 values: value i * 100 + j gives (5c + 2) * 100 + 5r + 2.
TEST(SegyFile, ALargeSectionIsBoxAveraged)
{
    const auto s = ReadSegySection(segyBytes(ramp(1000, 2000, 2)));
    ASSERT_TRUE(s) << s.error().message;
    for (int c : {0, 1, 77, 199})
        for (int r : {0, 3, 250, 399})
            EXPECT_DOUBLE_EQ(s->value(c, r), (5 * c + 2) * 100.0 + 5 * r + 2) << c << " " << r;
}

TEST(SegyFile, GreyLevelsSpanTheMiddleNinetySixPercent)
{
    // 50 x 100 distinct values i * 100 + j: C = 5000, k = 100, lo = 100 and hi = 4899.
    const auto s = ReadSegySection(segyBytes(ramp(50, 100, 1)));
    ASSERT_TRUE(s);
    const GreyRaster r = RenderSegySection(*s);
    // Trace 20, sample 30 holds 2030 and lies at pixel (80, 60): 255 * 1930 / 4799 = 102.55, so
    // grey 103. Values below 100 or above 4899 are clamped to 0 and 255.
    const auto grey = [](double v) { return int(std::clamp(std::nearbyint(255 * (v - 100) / 4799), 0.0, 255.0)); };
    EXPECT_EQ(r.at(0, 0), 0);           // the darkest 2 %
    EXPECT_EQ(r.at(196, 198), 255);     // the lightest 2 %
    EXPECT_EQ(r.at(4 * 20, 2 * 30), grey(2030));
    EXPECT_EQ(r.at(4 * 20 + 2, 2 * 30), grey(2080)); // half way to the next trace
    EXPECT_EQ(r.at(4 * 20, 2 * 30 + 1), grey(2030.5));
    // Traces run left to right, samples top to bottom.
    EXPECT_LT(r.at(40, 100), r.at(160, 100));
    // Both pixels lie on trace 25, at samples 10 and 90. The values 2510 and 2590 give greys 128
    // and 132, so this check rests on four levels.
    EXPECT_LT(r.at(100, 20), r.at(100, 180));

    // Equal values leave no range to stretch; the whole picture is expected black.
    Layout flat;
    flat.traces = 5;
    flat.samples = 7;
    flat.format = 5;
    flat.trace = [](int) { return std::vector<double>(7, 3.25); };
    const auto constant = ReadSegySection(segyBytes(flat));
    ASSERT_TRUE(constant);
    const GreyRaster black = RenderSegySection(*constant);
    EXPECT_EQ(std::count(black.grey.begin(), black.grey.end(), 0), std::ptrdiff_t(black.grey.size()));
}

TEST(SegyFile, ShortLongAndEmptyTracesAndATail)
{
    Layout l;
    l.traces = 5;
    l.samples = 4;
    l.format = 3;
    l.big = false;
    // With no count in the binary header, the counts in the trace headers have to do.
    l.binarySamples = 0;
    l.trace = [](int i) -> std::vector<double> {
        switch (i) {
        case 0: return {1, 2, 3, 4};
        case 1: return {5, 6};          // short: padded with its last sample
        case 2: return {};              // no samples: left out
        case 3: return {7, 8, 9, 10, 11}; // long: cut
        default: return {12, 13, 14, 15}; // a short last trace is still read
        }
    };
    // Values lie trace by trace: four kept traces of four samples, with 6 repeated for the short
    // trace and 11 cut from the long one.
    const std::vector<double> expected = {1, 2, 3, 4, 5, 6, 6, 6, 7, 8, 9, 10, 12, 13, 14, 15};
    std::vector<std::uint8_t> bytes = segyBytes(l);
    // The last trace takes 248 bytes: it is read although fewer than 300 bytes remain.
    const auto exact = ReadSegySection(bytes);
    ASSERT_TRUE(exact) << exact.error().message;
    EXPECT_EQ(exact->values, expected);
    // 200 bytes do not even hold a 240-byte trace header, so the tail must change nothing.
    bytes.insert(bytes.end(), 200, 0xFF); // a tail too short for a trace
    const auto s = ReadSegySection(bytes);
    ASSERT_TRUE(s) << s.error().message;
    ASSERT_EQ(s->traces, 4);
    ASSERT_EQ(s->samples, 4);
    EXPECT_EQ(s->values, expected);

    // A trace count of 0 takes the binary header's.
    l.binarySamples = 2;
    l.trace = [](int i) { return std::vector<double>{double(i), 1.0}; };
    std::vector<std::uint8_t> withData = segyBytes(l);
    // Clears the count of trace 1; a trace here takes 240 + 2 * 2 = 244 bytes. The reader must
    // still step over its two samples to find the traces after it.
    put16(withData, 3600 + (240 + 4) + 114, 0, false);
    const auto fromBinary = ReadSegySection(withData);
    ASSERT_TRUE(fromBinary) << fromBinary.error().message;
    EXPECT_EQ(fromBinary->traces, 5);
    EXPECT_EQ(fromBinary->value(1, 0), 1.0);
}

TEST(SegyFile, DamagedFilesGiveAMessage)
{
    // Each trace takes 240 + 10 * 4 = 280 bytes, the stride behind the offsets and sizes in the
    // cases below.
    const std::vector<std::uint8_t> good = segyBytes(ramp(4, 10, 1));
    struct Case {
        const char *what;
        std::function<void(std::vector<std::uint8_t> &)> damage;
    } cases[] = {
        {"cut inside the headers", [](auto &b) { b.resize(3500); }},
        {"cut inside a trace", [](auto &b) { b.resize(b.size() - 7); }},
        {"a trace of 65535 samples", [](auto &b) { put16(b, 3600 + 280 + 114, 65535, true); }},
        {"format 8", [](auto &b) { put16(b, 3224, 8, true); }},
        {"format 4", [](auto &b) { put16(b, 3224, 4, false); }},
        {"format 0", [](auto &b) { put16(b, 3224, 0, true); }},
        {"only one trace", [](auto &b) { b.resize(3600 + 280); }},
        {"no traces", [](auto &b) { b.resize(3600); }},
        {"one sample", [](auto &b) {
             // Replaces the traces by three of 244 bytes, a header and one four-byte sample each:
             // enough traces, but too few samples.
             b.resize(3600);
             for (int t = 0; t < 3; ++t) {
                 const std::size_t at = b.size();
                 b.resize(at + 244, 0);
                 put16(b, at + 114, 1, true);
             }
         }},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, so that damages do not add up.
        std::vector<std::uint8_t> b = good;
        c.damage(b);
        const auto s = ReadSegySection(b);
        ASSERT_FALSE(s) << c.what;
        EXPECT_FALSE(s.error().message.empty()) << c.what;
    }
    EXPECT_FALSE(ReadSegySectionFile(fs::path(KESTRANE_TEST_DATA) / "segy" / "missing.sgy"));
    EXPECT_FALSE(ReadSegySectionFile(fs::path(KESTRANE_TEST_DATA) / "segy"));
    EXPECT_FALSE(ReadSegySection({}));
}

// A third party's writer: segyio (python3-segyio) writes IBM and IEEE files the reader reads
// sample for sample. The test fails when the module is missing.
TEST(SegyFile, FilesWrittenBySegyioReadWithTheirSamples)
{
    // The process number keeps test runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("kestrane_segyio_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // With -c, sys.argv[1] is the file name and sys.argv[2] the format. The samples are multiples
    // of 1/8 between -4.625 and 3.125, exact in both float formats, so they can be compared for
    // equality.
    const std::string script =
        "import sys, segyio, numpy as np\n"
        "spec = segyio.spec()\n"
        "spec.format = int(sys.argv[2])\n"
        "spec.samples = list(range(20))\n"
        "spec.tracecount = 7\n"
        "with segyio.create(sys.argv[1], spec) as f:\n"
        "    for i in range(7):\n"
        "        f.trace[i] = np.array([i * 0.5 - j * 0.25 + 0.125 for j in range(20)], dtype=np.float32)\n";
    for (int format : {1, 5}) {
        const fs::path file = dir / ("f" + std::to_string(format) + ".sgy");
        const std::string fmt = std::to_string(format);
        // The argument array points into this string and into fmt, so both need names that live
        // past the spawn.
        const std::string name = file.string();
        // Isolated (-I) from the user's modules and PYTHON* settings: Debian's segyio writes.
        std::vector<char *> argv = {const_cast<char *>("/usr/bin/python3"), const_cast<char *>("-I"),
                                    const_cast<char *>("-c"),
                                    const_cast<char *>(script.c_str()), const_cast<char *>(name.c_str()),
                                    const_cast<char *>(fmt.c_str()), nullptr};
        pid_t pid = 0;
        // posix_spawn returns its error number directly, and 0 means the child was started;
        // whether Python succeeded is known from its exit status.
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        // Waiting for the child to end makes sure the file is complete before it is read.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "python3 with segyio (Debian package python3-segyio) could not write the file";
        const auto s = ReadSegySectionFile(file);
        ASSERT_TRUE(s) << s.error().message;
        EXPECT_EQ(s->format, format);
        ASSERT_EQ(s->traces, 7);
        ASSERT_EQ(s->samples, 20);
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 20; ++j)
                EXPECT_EQ(s->value(i, j), i * 0.5 - j * 0.25 + 0.125) << format << " " << i << " " << j;
    }
    fs::remove_all(dir);
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
