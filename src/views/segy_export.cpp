/*
 * Encodes a cell model as the bytes of a SEG-Y file, with traces standing for X positions and
 * samples for regular depth steps. SegyModelBytes checks the input, takes the trace positions from
 * SegyTracePositions, sizes one zeroed buffer from the deepest trace and fills in headers and
 * samples through the small put functions. These write the low byte first, whatever the host's
 * byte order. WriteSegy passes on a finished buffer, so a rejected model leaves the target file
 * untouched.
 */
#include "views/segy_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "io/segy_layout.h"
#include "numerics/arrays.h"
#include "numerics/file_replace.h"
#include "numerics/translatable.h"
#include "survey/mesh_model.h"

namespace kestrane {

namespace {

void put16(std::vector<std::uint8_t> &b, std::uint64_t at, std::int32_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    b[at] = std::uint8_t(u & 0xFF);
    b[at + 1] = std::uint8_t(u >> 8);
}

void put32(std::vector<std::uint8_t> &b, std::uint64_t at, std::uint32_t u)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::uint64_t(i)] = std::uint8_t((u >> (8 * i)) & 0xFF);
}

void putInt(std::vector<std::uint8_t> &b, std::uint64_t at, double v)
{
    // Positions beyond the 32-bit range cannot be stored; they are held at its ends.
    const double r = std::clamp(roundHalfEven(v), double(std::numeric_limits<std::int32_t>::min()),
                                double(std::numeric_limits<std::int32_t>::max()));
    put32(b, at, static_cast<std::uint32_t>(static_cast<std::int32_t>(r)));
}

void putFloat(std::vector<std::uint8_t> &b, std::uint64_t at, float f)
{
    std::uint32_t u;
    // Copying the bits keeps the IEEE pattern that kFormatIeee announces; a numeric cast would
    // change the value to an integer.
    std::memcpy(&u, &f, sizeof u);
    put32(b, at, u);
}

} // namespace

// Traces stand at both ends and in the middle of each cell, so n nodes give n + 1 traces: {0, 10,
// 30} becomes {0, 5, 20, 30}.
std::vector<double> SegyTracePositions(const std::vector<double> &x)
{
    std::vector<double> t;
    if (x.empty())
        return t;
    t.reserve(x.size() + 1);
    t.push_back(x.front());
    for (std::size_t i = 1; i < x.size(); ++i)
        t.push_back((x[i - 1] + x[i]) / 2.0);
    t.push_back(x.back());
    return t;
}

Expected<std::vector<std::uint8_t>> SegyModelBytes(const SegyModelInput &in, double step)
{
    // The negated comparison also rejects NaN. in.mesh and in.grid have to be non-null on entry.
    if (!(step > 0.0) || !std::isfinite(step) || isMissing(step))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The depth step must be a positive number."));
    const MeshModel &m = *in.mesh;
    const std::vector<double> &x = m.xnodes;
    const std::vector<double> &z = m.znodes;
    const auto &grid = *in.grid;
    if (x.size() < 2 || z.size() < 2 || grid.size() + 1 < x.size())
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The model has no cells to export."));
    const std::vector<double> traces = SegyTracePositions(x);
    // The limit applies to traces, which are one more than the X nodes; hence the message names
    // kMaxCount - 1 nodes.
    if (traces.size() > std::size_t(segy::kMaxCount))
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The model has more X nodes than a SEG-Y file can "
                                          "hold (%1)."),
                        {std::to_string(segy::kMaxCount - 1)});
    const double o = in.displayOffset;
    const auto depth = [&](std::size_t r, double X) { return m.ReliefZ(X, z[r]) - o; };

    // Starting from 0 gives at least one sample. A bottom at depth 9 with step 2 gives floor(4.5)
    // = 4, so S is 5 and the samples lie at 0, 2, 4, 6 and 8. The limit is tested in double,
    // before the conversion to int could overflow.
    double deepest = 0.0;
    for (double X : traces)
        deepest = std::max(deepest, std::floor(depth(z.size() - 1, X) / step));
    if (!(deepest < double(segy::kMaxCount)))
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The depth step is too small: the traces would need "
                                          "more than %1 samples. Choose a larger step."),
                        {std::to_string(segy::kMaxCount)});
    const int S = 1 + int(deepest);

    const std::uint64_t traceBytes = segy::kTraceHeader + 4 * std::uint64_t(S);
    std::vector<std::uint8_t> b(segy::kFirstTrace + traces.size() * traceBytes, 0);
    const double interval = step * 1000.0;
    put16(b, segy::kBinaryTraces, std::int32_t(traces.size()));
    putInt(b, segy::kBinaryInterval, interval);
    put16(b, segy::kBinarySamples, S);
    put16(b, segy::kBinaryFormat, segy::kFormatIeee);
    put16(b, segy::kBinaryUnits, 0);

    for (std::size_t t = 0; t < traces.size(); ++t) {
        const double X = traces[t];
        const std::uint64_t at = segy::kFirstTrace + t * traceBytes;
        put32(b, at + segy::kTraceRecord, std::uint32_t(t + 1));
        put16(b, at + segy::kTraceElevScalar, 1);
        put16(b, at + segy::kTraceCoordScalar, 1);
        putInt(b, at + segy::kTraceGroupX, X);
        put16(b, at + segy::kSamplesField, S);
        putInt(b, at + segy::kTraceInterval, interval);

        std::size_t col = 0;
        // The first cell that holds X wins. For nodes {0, 10, 30} the four traces at 0, 5, 20 and
        // 30 take columns 0, 0, 1 and 1.
        for (std::size_t c = 0; c + 1 < x.size(); ++c)
            if (x[c] <= X && X <= x[c + 1]) {
                col = c;
                break;
            }
        std::vector<double> d(z.size());
        for (std::size_t r = 0; r < z.size(); ++r)
            d[r] = depth(r, X);
        const std::vector<double> &column = grid[col];
        for (int k = 0; k < S; ++k) {
            const double kh = k * step;
            float v = 0.0f;
            // A sample on a boundary belongs to the upper cell, because the search stops at the
            // first match. Depths above the relief, below the last node or past the end of the
            // column keep the value 0.
            for (std::size_t r = 0; r + 1 < z.size(); ++r)
                if (d[r] <= kh && kh <= d[r + 1]) {
                    if (r < column.size())
                        v = static_cast<float>(column[r]);
                    break;
                }
            putFloat(b, at + segy::kTraceHeader + 4 * std::uint64_t(k), v);
        }
    }
    return b;
}

Expected<void> WriteSegy(const std::filesystem::path &file, const SegyModelInput &in, double step)
{
    const Expected<std::vector<std::uint8_t>> bytes = SegyModelBytes(in, step);
    if (!bytes)
        return fail(bytes.error());
    // The view carries its length, so zero bytes in the buffer do not cut the contents short.
    return ReplaceFileContents(
        file, std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
}

} // namespace kestrane
