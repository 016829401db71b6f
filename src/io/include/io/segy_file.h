#pragma once
// A SEG-Y seismic section as a small grey picture for the background of the model section.
//
// The file is the 3200-byte text header, the 400-byte binary header, then traces of a 240-byte
// header and their samples. The byte order follows from the binary header's format code: read
// little-endian it lies in 1 .. 8 for a little-endian file, otherwise every field and sample is
// byte-swapped. Sample formats 1 (IBM float), 2 (32-bit integer), 3 (16-bit integer) and 5 (IEEE
// float) are read.
//
// Every count is checked against the file: a trace whose samples run past its end is refused,
// the traces are counted before anything is kept, and what is kept is at most 200 traces of 400
// samples (a larger section is box-averaged down while it is read), so the memory stays small
// whatever the file. A trace with no samples is left out; one shorter than the first trace is
// padded with its last sample, one longer is cut to the first trace's length.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "numerics/expected.h"

namespace kestrane {

// The section as read (and reduced): `traces` x `samples` values, trace by trace.
struct SegySection {
    int traces = 0;
    int samples = 0;
    std::vector<double> values;
    // The counts of the file before the reduction.
    int fileTraces = 0;
    int fileSamples = 0;
    bool bigEndian = false;
    int format = 0;

    double value(int trace, int sample) const
    {
        return values[static_cast<std::size_t>(trace) * static_cast<std::size_t>(samples) +
                      static_cast<std::size_t>(sample)];
    }
};

// A grey picture, row by row from the top; traces run left to right, samples top to bottom.
struct GreyRaster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;

    std::uint8_t at(int column, int row) const
    {
        return grey[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(column)];
    }
};

// The reduced section holds at most this many traces and samples.
inline constexpr int kSegyMaxTraces = 200;
inline constexpr int kSegyMaxSamples = 400;

// Byte-order routines of the reader.
std::uint32_t SwapBytes32(std::uint32_t v);
std::uint16_t SwapBytes16(std::uint16_t v);
// An IBM System/360 single-precision value (sign, excess-64 base-16 exponent, 24-bit fraction) as
// an IEEE single; a zero fraction is 0 whatever the exponent, a magnitude beyond the IEEE range
// the largest finite single of its sign.
float IbmToIeee(std::uint32_t ibm);

// The section of SEG-Y bytes (a file read whole, or the fuzzer's input), or a message.
Expected<SegySection> ReadSegySection(std::span<const std::uint8_t> bytes);
// The same from a file, read trace by trace.
Expected<SegySection> ReadSegySectionFile(const std::filesystem::path &file);

// The grey picture of a section of at least two traces of two samples: the 2 % darkest values
// black, the 2 % lightest white (a constant section black), magnified by whole factors to more
// than 200 pixels each way with bilinear interpolation.
GreyRaster RenderSegySection(const SegySection &section);

// The file's grey picture, or a message.
Expected<GreyRaster> SegyToBitmap(const std::filesystem::path &file);

} // namespace kestrane
