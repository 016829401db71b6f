#include "views/dxf_drawing.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <utility>

#include "numerics/data_file.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

constexpr std::uintmax_t kDxfFileLimit = 512u * 1024u * 1024u;

bool finite(double v) { return std::isfinite(v); }

class Reader : public DL_CreationAdapter {
public:
    DxfDrawing d;
    bool tooMuch = false;

    void addBlock(const DL_BlockData &) override { ++m_inBlock; }
    void endBlock() override { m_inBlock = std::max(0, m_inBlock - 1); }

    void addLine(const DL_LineData &l) override
    {
        endPolyline();
        if (skip() || !finite(l.x1) || !finite(l.y1) || !finite(l.x2) || !finite(l.y2))
            return;
        d.polylines.push_back({{l.x1, l.y1}, {l.x2, l.y2}});
        d.closed.push_back(false);
        extend(l.x1, l.y1);
        extend(l.x2, l.y2);
    }

    void addPolyline(const DL_PolylineData &p) override
    {
        endPolyline();
        if (skip())
            return;
        m_open = true;
        m_closed = (p.flags & 1) != 0;
        m_vertices.clear();
    }

    void addVertex(const DL_VertexData &v) override
    {
        if (!m_open || !finite(v.x) || !finite(v.y))
            return;
        if (!count())
            return;
        m_vertices.push_back({v.x, v.y});
    }

    void addArc(const DL_ArcData &a) override
    {
        endPolyline();
        if (skip() || !finite(a.cx) || !finite(a.cy) || !finite(a.radius) || a.radius <= 0
            || !finite(a.angle1) || !finite(a.angle2))
            return;
        addArcGeometry({a.cx, a.cy, a.radius, a.angle1, a.angle2});
    }

    void addCircle(const DL_CircleData &c) override
    {
        endPolyline();
        if (skip() || !finite(c.cx) || !finite(c.cy) || !finite(c.radius) || c.radius <= 0)
            return;
        addArcGeometry({c.cx, c.cy, c.radius, 0.0, 360.0});
    }

    void addText(const DL_TextData &t) override
    {
        endPolyline();
        if (skip() || !finite(t.ipx) || !finite(t.ipy) || t.text.empty())
            return;
        DxfText text;
        text.x = t.ipx;
        text.y = t.ipy;
        text.height = finite(t.height) && t.height > 0 ? t.height : 1.0;
        // dxflib hands the rotation in radians.
        text.angle = finite(t.angle) ? t.angle * 180.0 / std::numbers::pi : 0.0;
        text.text = t.text;
        d.texts.push_back(std::move(text));
        extend(t.ipx, t.ipy);
    }

    // A POLYLINE's header ends as an entity before its VERTEX entities come, and dxflib reports
    // section ends between entities too: a polyline ends with its SEQEND, the next drawn entity
    // or the end of the file.
    void endSequence() override { endPolyline(); }

    void endPolyline()
    {
        if (!m_open)
            return;
        m_open = false;
        if (m_vertices.size() < 2)
            return;
        for (const complexM &p : m_vertices)
            extend(p.re, p.im);
        d.polylines.push_back(std::move(m_vertices));
        d.closed.push_back(m_closed);
        m_vertices = {};
    }

private:
    bool skip()
    {
        return m_inBlock > 0 || !count();
    }
    // Counts one more entity or vertex; false once the drawing holds too much.
    bool count()
    {
        if (++m_count > kDxfEntityLimit) {
            tooMuch = true;
            return false;
        }
        return true;
    }
    void extend(double x, double y)
    {
        d.minx = std::min(d.minx, x);
        d.maxx = std::max(d.maxx, x);
        d.miny = std::min(d.miny, y);
        d.maxy = std::max(d.maxy, y);
    }
    void addArcGeometry(const DxfArc &a)
    {
        d.arcs.push_back(a);
        // The arc's ends and the axis points it passes.
        double start = std::fmod(a.angle1, 360.0);
        if (start < 0)
            start += 360.0;
        double sweep = a.angle2 - a.angle1;
        sweep = std::fmod(sweep, 360.0);
        if (sweep <= 0)
            sweep += 360.0;
        const auto at = [&](double deg) {
            const double r = deg * std::numbers::pi / 180.0;
            extend(a.cx + a.radius * std::cos(r), a.cy + a.radius * std::sin(r));
        };
        at(start);
        at(start + sweep);
        for (int q = 0; q < 8; ++q) {
            const double axis = 90.0 * q;
            if (axis > start && axis < start + sweep)
                at(axis);
        }
    }

    int m_inBlock = 0;
    bool m_open = false;
    bool m_closed = false;
    arofcomplexM m_vertices;
    std::size_t m_count = 0;
};

// dxflib sizes the arrays of an LWPOLYLINE, a SPLINE and a LEADER from the counts the file
// states, in int arithmetic and before any vertex comes. So the text is cut into its group pairs
// here, a count is checked against what the file can hold, and dxflib reads the pairs again
// written one per two short lines: it then sees exactly the pairs checked, and no line longer
// than its line buffer.
constexpr std::size_t kDxfLineLength = 1000;

enum class Counted { None, LwPolyline, Spline, Leader };

// The line without its line ends, cut at a NUL as dxflib's C string would be.
std::string_view lineContent(std::string_view line)
{
    if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos)
        line = line.substr(0, nul);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

// A number as dxflib's toInt reads it: strtol, then narrowed to int.
int dxfInt(std::string_view value)
{
    const std::string s(value);
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}

bool countedCode(Counted type, int code)
{
    switch (type) {
    case Counted::LwPolyline: return code == 90;
    case Counted::Spline: return code == 72 || code == 73 || code == 74;
    case Counted::Leader: return code == 76;
    case Counted::None: return false;
    }
    return false;
}

// The pairs written again for dxflib; an error when a stated count is more than the drawing may
// hold or than the file has pairs for.
Expected<std::string> normalisedPairs(std::string_view text)
{
    std::vector<std::pair<int, std::string_view>> pairs;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t codeEnd = text.find('\n', at);
        if (codeEnd == std::string_view::npos)
            break; // a last code line without its value
        const std::size_t valueAt = codeEnd + 1;
        std::size_t valueEnd = text.find('\n', valueAt);
        if (valueEnd == std::string_view::npos)
            valueEnd = text.size();
        std::string_view code = lineContent(text.substr(at, codeEnd - at));
        while (!code.empty() && (code.front() == ' ' || code.front() == '\t'))
            code.remove_prefix(1);
        std::string_view value = lineContent(text.substr(valueAt, valueEnd - valueAt));
        pairs.emplace_back(dxfInt(code.substr(0, kDxfLineLength)), value.substr(0, kDxfLineLength));
        at = valueEnd + 1;
    }
    const std::size_t most = std::min(kDxfEntityLimit, pairs.size());
    std::string out;
    out.reserve(text.size() + 16);
    Counted type = Counted::None;
    for (const auto &[code, value] : pairs) {
        if (code == 0 || code == 9) {
            // Blanks around the name count too, whether or not dxflib keeps them.
            std::string_view name = value;
            while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
                name.remove_prefix(1);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.remove_suffix(1);
            type = name == "LWPOLYLINE" ? Counted::LwPolyline
                 : name == "SPLINE"     ? Counted::Spline
                 : name == "LEADER"     ? Counted::Leader
                                         : Counted::None;
        } else if (countedCode(type, code)) {
            const int n = dxfInt(value);
            if (n > 0 && static_cast<std::size_t>(n) > most)
                return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The drawing holds too many entities."));
        }
        out += std::to_string(code);
        out += '\n';
        out += value;
        out += '\n';
    }
    return out;
}

} // namespace

Expected<DxfDrawing> ReadDxfText(std::string_view text)
{
    Expected<std::string> pairs = normalisedPairs(text);
    if (!pairs)
        return fail(pairs.error());
    Reader reader;
    std::istringstream in{std::move(*pairs)};
    DL_Dxf dxf;
    bool read = false;
    try {
        read = dxf.in(in, &reader);
    } catch (const std::exception &) {
        read = false;
    }
    reader.endPolyline();
    if (reader.tooMuch)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The drawing holds too many entities."));
    if (!read || reader.d.empty())
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The file holds no drawing that can be shown."));
    return std::move(reader.d);
}

Expected<DxfDrawing> ReadDxfFile(const std::filesystem::path &file)
{
    // Through the one guard: a pipe, a device or a folder is refused at once.
    const Expected<std::string> bytes = ReadTextFileBytes(
        file, kDxfFileLimit,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The drawing holds too many entities."));
    if (!bytes)
        return fail(bytes.error());
    return ReadDxfText(*bytes);
}

} // namespace kestrane
