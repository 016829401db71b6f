#pragma once
// Byte positions of a SEG-Y file shared by its reader and its writer: the 3200-byte text header,
// the 400-byte binary header, then traces of a 240-byte header and their samples. Offsets in the
// binary header are counted from the start of the file, those of a trace header from its start.

#include <cstdint>

namespace kestrane::segy {

inline constexpr std::uint64_t kTextHeader = 3200;
inline constexpr std::uint64_t kFirstTrace = 3600;
inline constexpr std::uint64_t kTraceHeader = 240;

// Binary header.
inline constexpr std::uint64_t kBinaryTraces = 3212;   // data traces per ensemble
inline constexpr std::uint64_t kBinaryInterval = 3216; // sample interval
inline constexpr std::uint64_t kBinarySamples = 3220;  // samples per data trace
inline constexpr std::uint64_t kBinaryFormat = 3224;   // data sample format code
inline constexpr std::uint64_t kBinaryUnits = 3254;    // measurement system

// Trace header.
inline constexpr std::uint64_t kTraceRecord = 8;       // original field record number
inline constexpr std::uint64_t kTraceElevScalar = 68;  // scalar for elevations and depths
inline constexpr std::uint64_t kTraceCoordScalar = 70; // scalar for coordinates
inline constexpr std::uint64_t kTraceGroupX = 80;      // group X
inline constexpr std::uint64_t kSamplesField = 114;    // number of samples in this trace
inline constexpr std::uint64_t kTraceInterval = 116;   // sample interval

// Data sample format codes.
inline constexpr int kFormatIbm = 1;
inline constexpr int kFormatInt32 = 2;
inline constexpr int kFormatInt16 = 3;
inline constexpr int kFormatIeee = 5;

// The sample count and the trace count are 16-bit fields.
inline constexpr int kMaxCount = 32767;

} // namespace kestrane::segy
