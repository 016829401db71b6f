#pragma once
// The video file of the 3D viewer's recording: frames of 32-bit 0xAARRGGBB pixels in, an AVI
// file of MPEG-4 part 2 video (FourCC "XVID", yuv420p) out, one frame every `frameMs`
// milliseconds, at a fixed quantiser. Written with FFmpeg's libraries; no Qt.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "numerics/expected.h"

namespace kestrane {

inline constexpr int kVideoFrameMs = 67;
inline constexpr int kVideoQuality = 2000; // of 10000

// The quantiser (2 best … 31 worst) that stands for a quality of 0 … 10000.
int QuantiserForQuality(int quality);

class AviWriter
{
public:
    AviWriter();
    ~AviWriter(); // finishes an open file
    AviWriter(const AviWriter &) = delete;
    AviWriter &operator=(const AviWriter &) = delete;

    // Creates the file for frames of width × height pixels, both rounded down to even numbers;
    // an error (nothing left open) when the encoder or the file cannot be made.
    Expected<void> Open(const std::filesystem::path &file, int width, int height,
                        int frameMs = kVideoFrameMs, int quality = kVideoQuality);
    bool isOpen() const;
    int width() const;
    int height() const;
    // The next frame: `stride` bytes per row of at least width() pixels and height() rows; a
    // larger picture is cut at the right and the bottom.
    Expected<void> AddFrame(const std::uint32_t *pixels, int stride);
    int frames() const;
    // Flushes the encoder and writes the index; the writer is closed afterwards in any case.
    Expected<void> Close();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace kestrane
