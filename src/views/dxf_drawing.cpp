#include "views/dxf_drawing.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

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

} // namespace

Expected<DxfDrawing> ReadDxfText(std::string_view text)
{
    Reader reader;
    std::istringstream in{std::string(text)};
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
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The file cannot be read."));
    if (size > kDxfFileLimit)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The drawing holds too many entities."));
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The file cannot be read."));
    std::ostringstream all;
    all << in.rdbuf();
    return ReadDxfText(all.str());
}

} // namespace kestrane
