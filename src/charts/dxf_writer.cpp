/*
 * Writes a drawing as an ASCII DXF file through dxflib. WriteDxfFile sets up the header, tables
 * and blocks, then hands a DxfSink to the caller's drawing function, whose calls become entities
 * on the sink's current layer. The whole drawing goes to a scratch file first, and its bytes
 * replace the target only at the end. Sections and tables must be opened and closed in the order
 * used here, because the writer emits each piece at once.
 */
#include "charts/dxf_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include <dl_dxf.h>
#include <dl_writer_ascii.h>

#include "numerics/file_replace.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

// Black pen: colour 7 reads black on a white sheet and white on a black one.
DL_Attributes attributes(const std::string &layer, int rgb)
{
    // In dxflib a 24-bit colour of -1 leaves the true colour out, so only the colour number 7
    // counts. The width -1 means that the layer decides.
    return DL_Attributes(layer, 7, rgb, -1, "BYLAYER");
}

void writeTables(DL_Dxf &dxf, DL_WriterA &w, const std::vector<std::string> &layers)
{
    // writeHeader leaves its section open, hence the separate sectionEnd.
    dxf.writeHeader(w);
    w.sectionEnd();
    w.sectionTables();
    dxf.writeVPort(w);
    // The count is written ahead of the entries and has to match the number of writeLinetype calls
    // below.
    w.tableLinetypes(3);
    dxf.writeLinetype(w, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    w.tableEnd();
    w.tableLayers(int(layers.size()));
    for (const std::string &layer : layers)
        dxf.writeLayer(w, DL_LayerData(layer, 0),
                       DL_Attributes(std::string(), 7, 0, "CONTINUOUS", 1.0));
    w.tableEnd();
    w.tableStyle(1);
    dxf.writeStyle(w, DL_StyleData("standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    w.tableEnd();
    dxf.writeView(w);
    dxf.writeUcs(w);
    w.tableAppid(1);
    dxf.writeAppid(w, "ACAD");
    w.tableEnd();
    dxf.writeDimStyle(w, 1, 1, 1, 1, 1);
    dxf.writeBlockRecord(w);
    w.tableEnd();
    w.sectionEnd();
    w.sectionBlocks();
    dxf.writeBlock(w, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(w, "*Model_Space");
    dxf.writeBlock(w, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(w, "*Paper_Space");
    dxf.writeBlock(w, DL_BlockData("*Paper_Space0", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(w, "*Paper_Space0");
    w.sectionEnd();
}

} // namespace

void DxfSink::polyline(const std::vector<std::pair<double, double>> &points, bool closed)
{
    if (points.size() < 2)
        return;
    // The closed flag makes the reader draw the last edge, so the points need not repeat the first
    // one. The vertex count must equal the number of vertices written before writePolylineEnd.
    m_dxf.writePolyline(m_w, DL_PolylineData(int(points.size()), 0, 0, closed ? 1 : 0),
                        attributes(m_layer, -1));
    for (const auto &[x, y] : points)
        m_dxf.writeVertex(m_w, DL_VertexData(x, y, 0.0, 0.0));
    m_dxf.writePolylineEnd(m_w);
}

void DxfSink::fill(const std::vector<std::pair<double, double>> &ring, int rgb)
{
    // A ring of fewer than three points encloses no area and writes nothing.
    if (ring.size() < 3)
        return;
    const DL_HatchData hatch(1, true, 1.0, 0.0, "SOLID");
    m_dxf.writeHatch1(m_w, hatch, attributes(m_layer, rgb));
    m_dxf.writeHatchLoop1(m_w, DL_HatchLoopData(int(ring.size())));
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto &a = ring[i];
        // The index wraps round, so the last edge returns to the start: a triangle gives the edges
        // 0-1, 1-2 and 2-0, matching the edge count announced for the loop.
        const auto &b = ring[(i + 1) % ring.size()];
        m_dxf.writeHatchEdge(m_w, DL_HatchEdgeData(a.first, a.second, b.first, b.second));
    }
    m_dxf.writeHatchLoop2(m_w, DL_HatchLoopData(int(ring.size())));
    m_dxf.writeHatch2(m_w, hatch, attributes(m_layer, rgb));
}

void DxfSink::segment(double x1, double y1, double x2, double y2)
{
    m_dxf.writeLine(m_w, DL_LineData(x1, y1, 0.0, x2, y2, 0.0), attributes(m_layer, -1));
}

void DxfSink::text(const std::string &s, double x, double y, double height, int hJust, int vJust)
{
    // A text of no height is one CAD programs refuse.
    const double h = height > 0.0 ? height : 1e-3;
    m_dxf.writeText(m_w,
                    DL_TextData(x, y, 0.0, x, y, 0.0, h, 1.0, 0, hJust, vJust, s, "standard", 0.0),
                    attributes(m_layer, -1));
}

Expected<void> WriteDxfFile(const std::string &fileName, const std::vector<std::string> &layers,
                            const std::function<void(DxfSink &)> &draw)
{
    // The folder and the scratch file vanish when this object is destroyed, so it has to outlive
    // the reading below.
    QTemporaryDir folder;
    if (!folder.isValid())
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write file \"%1\"."),
                        {fileName});
    const std::string scratch = folder.filePath(QStringLiteral("drawing.dxf")).toStdString();
    {
        // The inner scope destroys the writer before the scratch file is opened again for reading.
        DL_Dxf dxf;
        std::unique_ptr<DL_WriterA> w(dxf.out(scratch.c_str(), DL_Codes::AC1015));
        if (!w || w->openFailed())
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write file \"%1\"."),
                            {fileName});
        writeTables(dxf, *w, layers);
        w->sectionEntities();
        DxfSink sink(dxf, *w);
        // Entities are valid only between sectionEntities and sectionEnd. The sink refers to
        // objects of this scope, so `draw` must not keep it for later.
        draw(sink);
        w->sectionEnd();
        dxf.writeObjects(*w);
        dxf.writeObjectsEnd(*w);
        w->dxfEOF();
        // Closing flushes the buffered text; without it the bytes read below could be cut short.
        w->close();
    }
    QFile scratchFile(QString::fromStdString(scratch));
    if (!scratchFile.open(QIODevice::ReadOnly))
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write file \"%1\"."),
                        {fileName});
    const QByteArray bytes = scratchFile.readAll();
    // The target is first touched here, so a failure in any earlier step leaves an existing file
    // as it was.
    return ReplaceFileContents(fileName,
                               std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace kestrane
