// The recording's video file read back by Debian's ffprobe (package ffmpeg): codec, tag, size,
// frame count, time base and rate; a writer left without closing still leaves a playable file; a
// file that cannot be made is an error and leaves nothing open. A missing ffprobe fails the test.

#include <gtest/gtest.h>

#include "program_output.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "views/avi_writer.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// Tests declare this folder before their writer, so the writer is destroyed first, while the
// folder still exists. The process id in the name keeps test processes running at once apart.
struct VideoDir {
    fs::path path;
    VideoDir()
    {
        path = fs::temp_directory_path() / ("kestrane_avi_" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~VideoDir()
    {
        // The error_code overload doesn't throw for file system errors; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

struct Probe {
    int exitCode = -1;
    std::map<std::string, std::string> fields; // key=value lines of the stream
};

Probe ffprobe(const fs::path &file)
{
    Probe p;
    // -count_frames makes ffprobe read the stream through, so nb_read_frames doesn't rest on the
    // header's count. The captured output goes to probe.out beside the video.
    const test::ProgramOutput r = test::RunProgram(
        {"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
         "-show_entries",
         "stream=codec_name,codec_tag_string,width,height,"
         "nb_read_frames,avg_frame_rate,time_base,pix_fmt",
         "-of", "default=noprint_wrappers=1", file.string()},
        file.parent_path() / "probe.out", true);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a Probe.
    EXPECT_TRUE(r.started) << "ffprobe missing: is the Debian package ffmpeg installed?";
    p.exitCode = r.exitCode;
    for (const std::string &line : r.lines) {
        // Splits at the first '=': "time_base=67/1000" gives key time_base and value 67/1000.
        // Lines without one are skipped.
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            p.fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return p;
}

// A w × h picture, a gradient shifted by `shift`.
std::vector<std::uint32_t> picture(int w, int h, int shift)
{
    // The top byte is constant 0xFF. The shift enters two of the other three bytes, so frames with
    // different shifts differ; masking with 0xFF keeps each value inside its own byte.
    std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 0xFF000000u
                | std::uint32_t(((x + shift) & 0xFF) << 16) | std::uint32_t((y & 0xFF) << 8)
                | std::uint32_t((x * y + shift) & 0xFF);
    return px;
}

TEST(AviWriter, TenFramesOfOddSizeAreWrittenAsXvidAtTheFrameTime)
{
    VideoDir dir;
    const fs::path file = dir.path / "Movie.avi";
    AviWriter w;
    ASSERT_TRUE(w.Open(file, 801, 601));
    // Odd sizes lose one column and one row: yuv420p stores colour at half resolution both ways,
    // which needs even sides.
    EXPECT_EQ(w.width(), 800);
    EXPECT_EQ(w.height(), 600);
    for (int k = 0; k < 10; ++k) {
        const std::vector<std::uint32_t> px = picture(801, 601, 8 * k);
        // The stride is that of the source picture, 801 * 4 = 3204 bytes, not of the 800 pixels
        // encoded; 3200 would slant each row against the one before.
        ASSERT_TRUE(w.AddFrame(px.data(), 801 * 4));
    }
    EXPECT_EQ(w.frames(), 10);
    ASSERT_TRUE(w.Close());
    EXPECT_FALSE(w.isOpen());

    const Probe p = ffprobe(file);
    EXPECT_EQ(p.exitCode, 0);
    EXPECT_EQ(p.fields.at("codec_name"), "mpeg4");
    EXPECT_EQ(p.fields.at("codec_tag_string"), "XVID");
    EXPECT_EQ(p.fields.at("width"), "800");
    EXPECT_EQ(p.fields.at("height"), "600");
    EXPECT_EQ(p.fields.at("pix_fmt"), "yuv420p");
    EXPECT_EQ(p.fields.at("nb_read_frames"), "10");
    // One frame lasts 67 ms, so the rate is the inverse, 1000/67 or about 14.9 frames a second.
    EXPECT_EQ(p.fields.at("time_base"), "67/1000");
    EXPECT_EQ(p.fields.at("avg_frame_rate"), "1000/67");
}

TEST(AviWriter, AWriterLeftOpenStillLeavesAPlayableFile)
{
    VideoDir dir;
    const fs::path file = dir.path / "half.avi";
    {
        // The inner scope ends the writer without Close, so its destructor has to complete the
        // file before ffprobe reads it.
        AviWriter w;
        ASSERT_TRUE(w.Open(file, 64, 48));
        for (int k = 0; k < 5; ++k) {
            const std::vector<std::uint32_t> px = picture(64, 48, k);
            ASSERT_TRUE(w.AddFrame(px.data(), 64 * 4));
        }
    }
    const Probe p = ffprobe(file);
    EXPECT_EQ(p.exitCode, 0);
    // A missing field compares as an empty string, where at() alone would throw.
    EXPECT_EQ(p.fields.count("nb_read_frames") ? p.fields.at("nb_read_frames") : "", "5");
}

TEST(AviWriter, AnEarlierFileIsReplacedOnlyWhenTheNewOneIsFinished)
{
    VideoDir dir;
    const fs::path file = dir.path / "Movie.avi";
    const std::vector<std::uint32_t> px = picture(64, 48, 3);
    {
        AviWriter first;
        ASSERT_TRUE(first.Open(file, 64, 48));
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(first.AddFrame(px.data(), 64 * 4));
        ASSERT_TRUE(first.Close());
    }
    const auto firstSize = fs::file_size(file);
    AviWriter second;
    ASSERT_TRUE(second.Open(file, 64, 48));
    ASSERT_TRUE(second.AddFrame(px.data(), 64 * 4));
    // One frame has been added, yet the path must keep the size of the three-frame file until
    // Close.
    EXPECT_EQ(fs::file_size(file), firstSize); // still the earlier recording
    ASSERT_TRUE(second.Close());
    EXPECT_EQ(ffprobe(file).fields.at("nb_read_frames"), "1");
    // Nothing but the video is left in the folder.
    int entries = 0;
    // Skips ffprobe's own probe.out; a leftover working file would raise the count to 2.
    for (const auto &e : fs::directory_iterator(dir.path))
        entries += e.path().extension() != ".out";
    EXPECT_EQ(entries, 1);
}

TEST(AviWriter, FailuresAreReported)
{
    VideoDir dir;
    AviWriter w;
    const auto noFolder = w.Open(dir.path / "missing" / "Movie.avi", 64, 48);
    ASSERT_FALSE(noFolder);
    EXPECT_NE(noFolder.error().message.find("cannot be created"), std::string::npos);
    EXPECT_FALSE(w.isOpen());
    const std::vector<std::uint32_t> px = picture(64, 48, 0);
    EXPECT_FALSE(w.AddFrame(px.data(), 64 * 4));
    EXPECT_FALSE(w.Open(dir.path / "tiny.avi", 1, 40));
    EXPECT_TRUE(w.Close()); // nothing open: nothing to do
    // The quantiser of the quality scale.
    EXPECT_EQ(QuantiserForQuality(10000), 2);
    EXPECT_EQ(QuantiserForQuality(0), 31);
    // The three values fit a straight line from 31 down to 2: 31 - 29 * 2000 / 10000 = 25.2,
    // giving 25.
    EXPECT_EQ(QuantiserForQuality(2000), 25);
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
