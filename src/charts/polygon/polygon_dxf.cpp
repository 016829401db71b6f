// The DXF drawing of the polygon chart, written with dxflib: the frame on layer "0", polygons and
// drawn lines on "polygons", the axes' ticks and labels on "axises".

#include "charts/polygon/polygon_dxf.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

#include <dl_dxf.h>
#include <dl_writer_ascii.h>

#include "charts/plot/scale_match.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/settings_text.h"
#include "numerics/file_replace.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"

namespace kestrane {

// --- the output scales ------------------------------------------------------------------------

Tcadoutp::Tcadoutp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cadoutp"));
    setWindowTitle(tr("Output scales"));
    auto *grid = new QGridLayout(this);
    const std::array<QString, 3> captions = {tr("Horizontal scale      1 unit : "),
                                             tr("Vertical scale          1 unit : "),
                                             tr("Scale                      1 meter : ")};
    std::array<QLineEdit **, 3> edits = {&Edit1, &Edit2, &Edit3};
    for (int i = 0; i < 3; ++i) {
        auto *edit = new QLineEdit(QStringLiteral("1"), this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        *edits[std::size_t(i)] = edit;
        grid->addWidget(new QLabel(captions[std::size_t(i)], this), i, 0);
        grid->addWidget(edit, i, 1);
        if (i < 2)
            grid->addWidget(new QLabel(tr("unit"), this), i, 2);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &Tcadoutp::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &Tcadoutp::reject);
    grid->addWidget(buttons, 3, 0, 1, 3);
}

Tcadoutp &Tcadoutp::instance(QWidget *parent)
{
    static QPointer<Tcadoutp> dialog;
    if (!dialog)
        dialog = new Tcadoutp(parent);
    return *dialog;
}

bool Tcadoutp::read(OutputScales &scales)
{
    std::array<double, 3> v {};
    const std::array<QLineEdit *, 3> edits = {Edit1, Edit2, Edit3};
    bool ok = true;
    for (std::size_t i = 0; i < 3; ++i) {
        v[i] = StrToValue(edits[i]->text().trimmed().toStdString());
        const bool good = !isMissing(v[i]) && v[i] > 0;
        edits[i]->setStyleSheet(good ? QString() : QStringLiteral("background: #ffc0c0"));
        if (!good && ok)
            edits[i]->setFocus();
        ok = ok && good;
    }
    if (ok)
        scales = {v[0], v[1], v[2]};
    return ok;
}

void Tcadoutp::accept()
{
    OutputScales s;
    if (read(s))
        QDialog::accept();
}

bool Tcadoutp::edit(OutputScales &scales)
{
    if (exec() != QDialog::Accepted)
        return false;
    return read(scales);
}

// --- the drawing -----------------------------------------------------------------------------

namespace {

// The entities of one drawing, written through dxflib in the order given.
class DxfDrawing
{
public:
    DxfDrawing(DL_Dxf &dxf, DL_WriterA &w) : m_dxf(dxf), m_w(w) { }

    void setLayer(const std::string &layer) { m_layer = layer; }

    void polyline(const std::vector<std::pair<double, double>> &points, bool closed)
    {
        if (points.size() < 2)
            return;
        m_dxf.writePolyline(m_w, DL_PolylineData(int(points.size()), 0, 0, closed ? 1 : 0),
                            attributes(-1));
        for (const auto &[x, y] : points)
            m_dxf.writeVertex(m_w, DL_VertexData(x, y, 0.0, 0.0));
        m_dxf.writePolylineEnd(m_w);
    }

    // A solid fill of colour 0xRRGGBB inside the ring.
    void fill(const std::vector<std::pair<double, double>> &ring, int rgb)
    {
        if (ring.size() < 3)
            return;
        const DL_HatchData hatch(1, true, 1.0, 0.0, "SOLID");
        m_dxf.writeHatch1(m_w, hatch, attributes(rgb));
        m_dxf.writeHatchLoop1(m_w, DL_HatchLoopData(int(ring.size())));
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const auto &a = ring[i];
            const auto &b = ring[(i + 1) % ring.size()];
            m_dxf.writeHatchEdge(m_w, DL_HatchEdgeData(a.first, a.second, b.first, b.second));
        }
        m_dxf.writeHatchLoop2(m_w, DL_HatchLoopData(int(ring.size())));
        m_dxf.writeHatch2(m_w, hatch, attributes(rgb));
    }

    void segment(double x1, double y1, double x2, double y2)
    {
        m_dxf.writeLine(m_w, DL_LineData(x1, y1, 0.0, x2, y2, 0.0), attributes(-1));
    }

    // hJust 1 centre, 2 right; vJust 2 middle, 3 top.
    void text(const std::string &s, double x, double y, double height, int hJust, int vJust)
    {
        m_dxf.writeText(m_w,
                        DL_TextData(x, y, 0.0, x, y, 0.0, std::max(height, 1.0), 1.0, 0, hJust,
                                    vJust, s, "standard", 0.0),
                        attributes(-1));
    }

private:
    DL_Attributes attributes(int rgb) const
    {
        // Black pen: colour 7 reads black on a white sheet and white on a black one.
        return DL_Attributes(m_layer, 7, rgb, -1, "BYLAYER");
    }

    DL_Dxf &m_dxf;
    DL_WriterA &m_w;
    std::string m_layer = "0";
};

void writeTables(DL_Dxf &dxf, DL_WriterA &w)
{
    dxf.writeHeader(w);
    w.sectionEnd();
    w.sectionTables();
    dxf.writeVPort(w);
    w.tableLinetypes(3);
    dxf.writeLinetype(w, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    w.tableEnd();
    w.tableLayers(3);
    for (const char *layer : {"0", "polygons", "axises"})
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

// 0x00BBGGRR to 0xRRGGBB.
int toRgb(int bgr)
{
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

double rounded(double v)
{
    return roundHalfEven(v);
}

} // namespace

Expected<bool> TPolygonChart::ExportDXF(const std::string &fileName)
{
    OutputScales scales;
    if (!Tcadoutp::instance(window()).edit(scales))
        return false;
    if (auto written = ExportDXF(fileName, scales); !written)
        return fail(written.error());
    return true;
}

Expected<void> TPolygonChart::ExportDXF(const std::string &fileName, const OutputScales &sc)
{
    const double H = sc.H, V = sc.V, S = sc.S;
    const double D = leftAxis().DisplayOffset;
    const PolygonSection &m = m_model;
    const auto X = [&](double x) { return rounded(x * S * H); };
    // Depth grows downward in the drawing, as on the screen.
    const auto Y = [&](double z) { return -rounded((z + D) * S * V); };
    const auto ring = [&](const arofintM &nodes, std::size_t count) {
        std::vector<std::pair<double, double>> pts;
        for (std::size_t i = 0; i < std::min(count, nodes.size()); ++i) {
            const int k = nodes[i];
            if (k >= 0 && k < int(m.nodelist.size()))
                pts.emplace_back(X(m.nodelist[std::size_t(k)].x), Y(m.nodelist[std::size_t(k)].z));
        }
        return pts;
    };

    QTemporaryDir folder;
    if (!folder.isValid())
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write file \"%1\"."),
                        {fileName});
    const std::string scratch = folder.filePath(QStringLiteral("drawing.dxf")).toStdString();
    {
        DL_Dxf dxf;
        std::unique_ptr<DL_WriterA> w(dxf.out(scratch.c_str(), DL_Codes::AC1015));
        if (!w || w->openFailed())
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write file \"%1\"."),
                            {fileName});
        writeTables(dxf, *w);
        w->sectionEntities();
        DxfDrawing draw(dxf, *w);

        // The frame's outline: the first half of its node list and two more.
        if (!m.polymodel.empty() && !m.polymodel[0].empty()) {
            const arofintM &frame = m.polymodel[0][0].nodes;
            if (!frame.empty()) {
                const std::size_t k = frame.size() - 1;
                draw.polyline(ring(frame, k / 2 + 2), true);
            }
        }

        draw.setLayer("polygons");
        for (std::size_t g = 0; g < m.polymodel.size(); ++g)
            for (std::size_t s = 0; s < m.polymodel[g].size(); ++s) {
                if (g == 0 && s == 0)
                    continue;
                const Polygon &p = m.polymodel[g][s];
                std::vector<std::pair<double, double>> pts = ring(p.nodes, p.nodes.size());
                if (pts.size() < 2)
                    continue;
                plot::Brush brush;
                const bool solid =
                    StrToBrush(QString::fromStdString(PropToText(p.props[1])), brush)
                    && brush.style == plot::BrushStyle::Solid;
                if (solid)
                    draw.fill(pts, toRgb(PropToInt(p.props[4]).value_or(0)));
                pts.push_back(pts.front());
                draw.polyline(pts, false);
            }
        for (const line &l : m.drawnlines) {
            std::vector<std::pair<double, double>> pts;
            for (const complexM &v : l.vertices)
                pts.emplace_back(X(v.re), Y(v.im));
            draw.polyline(pts, false);
        }

        draw.setLayer("axises");
        relayout();
        const plot::Axis &depth = leftAxis();
        const plot::Axis &along = bottomAxis();
        const double C = rounded(std::fabs(depth.Maximum - depth.Minimum) * V * S);
        const double T = std::floor(C / 40);
        const double font = rounded(C / 32);
        // A label's position: its number taken back through the axis's factor and offset.
        const auto valueOf = [](const plot::Axis &a, const std::string &text) {
            const double shown = StrToValue(text);
            return a.DisplayFactor != 0 ? shown / a.DisplayFactor - a.DisplayOffset : shown;
        };
        axparams axpar;
        axpar.chart = this;
        axpar.axis = 0;
        CollectAxisLabels(axpar);
        const double Y0 = rounded((std::max(depth.Minimum, depth.Maximum) + D) * S * V);
        for (const std::string &label : axpar.labels) {
            const double x = X(valueOf(along, label));
            draw.segment(x, -Y0, x, -(Y0 + T));
            draw.text(label, x, -(Y0 + 2 * T), font, 1, 3);
        }
        axpar.axis = 1;
        CollectAxisLabels(axpar);
        const double X0 = X(std::min(along.Minimum, along.Maximum));
        for (const std::string &label : axpar.labels) {
            const double y = Y(valueOf(depth, label));
            draw.segment(X0, y, X0 - T, y);
            draw.text(label, X0 - T, y, font, 2, 2);
        }
        w->sectionEnd();
        dxf.writeObjects(*w);
        dxf.writeObjectsEnd(*w);
        w->dxfEOF();
        w->close();
    }
    QFile scratchFile(QString::fromStdString(scratch));
    if (!scratchFile.open(QIODevice::ReadOnly))
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write file \"%1\"."),
                        {fileName});
    const QByteArray bytes = scratchFile.readAll();
    return ReplaceFileContents(fileName, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace kestrane
