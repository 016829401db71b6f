// The DXF drawing of the polygon chart: the frame on layer "0", polygons and
// drawn lines on "polygons", the axes' ticks and labels on "axises".

#include "charts/polygon/polygon_dxf.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "charts/dxf_writer.h"
#include "charts/plot/scale_match.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/settings_text.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"

namespace kestrane {

// --- the output scales ------------------------------------------------------------------------

OutputScalesDialog::OutputScalesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cadoutp"));
    setWindowTitle(tr("Output scales"));
    auto *grid = new QGridLayout(this);
    const std::array<QString, 3> captions = {tr("Horizontal scale      1 unit : "),
                                             tr("Vertical scale          1 unit : "),
                                             tr("Scale                      1 meter : ")};
    // Pointers to the member fields, so the loop can fill them. Their order has to match the
    // captions here and the edits in read, which maps them to H, V and S.
    std::array<QLineEdit **, 3> edits = {&horizontalScaleEdit, &verticalScaleEdit, &metreScaleEdit};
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
    connect(buttons, &QDialogButtonBox::accepted, this, &OutputScalesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OutputScalesDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 3);
}

// Keeps one dialog for all exports, so the texts entered last time are still there the next time.
// The QPointer becomes null when the dialog is destroyed, for example along with its parent
// window, and the next call then builds a new one. While the dialog exists, the parent argument is
// ignored.
OutputScalesDialog &OutputScalesDialog::instance(QWidget *parent)
{
    static QPointer<OutputScalesDialog> dialog;
    if (!dialog)
        dialog = new OutputScalesDialog(parent);
    return *dialog;
}

// Writes scales only when all three fields hold a number above zero; otherwise the caller's values
// stay untouched and each refused field is coloured.
bool OutputScalesDialog::read(OutputScales &scales)
{
    std::array<double, 3> v {};
    const std::array<QLineEdit *, 3> edits = {horizontalScaleEdit, verticalScaleEdit,
                                              metreScaleEdit};
    bool ok = true;
    for (std::size_t i = 0; i < 3; ++i) {
        v[i] = StrToValue(edits[i]->text().trimmed().toStdString());
        const bool good = !isMissing(v[i]) && v[i] > 0;
        edits[i]->setStyleSheet(good ? QString() : QStringLiteral("background: #ffc0c0"));
        // ok is still true only at the first refused field, so that one gets the focus even if
        // later ones fail too.
        if (!good && ok)
            edits[i]->setFocus();
        ok = ok && good;
    }
    if (ok)
        scales = {v[0], v[1], v[2]};
    return ok;
}

// OK closes the dialog only if the fields can be read; otherwise it stays open with the refused
// fields marked.
void OutputScalesDialog::accept()
{
    OutputScales s;
    if (read(s))
        QDialog::accept();
}

// The argument is output only: its incoming values are not shown in the fields. On cancel it is
// left as it was.
bool OutputScalesDialog::edit(OutputScales &scales)
{
    if (exec() != QDialog::Accepted)
        return false;
    return read(scales);
}

// --- the drawing -----------------------------------------------------------------------------

namespace {

// 0x00BBGGRR to 0xRRGGBB.
int toRgb(int bgr)
{
    // Swaps the outer bytes and keeps the middle one: 0xFF8000 becomes 0x0080FF.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

double rounded(double v)
{
    return roundHalfEven(v);
}

} // namespace

// A result of false means the user cancelled and nothing was written; a failed write comes back as
// an error instead.
Expected<bool> TPolygonChart::ExportDXF(const std::string &fileName)
{
    OutputScales scales;
    if (!OutputScalesDialog::instance(window()).edit(scales))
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
    // With S = 10 and H = 2, an x of 12.5 lands at 250. Y works the same way with V, but adds the
    // axis offset D first and negates the result.
    const auto X = [&](double x) { return rounded(x * S * H); };
    // Depth grows downward in the drawing, as on the screen.
    const auto Y = [&](double z) { return -rounded((z + D) * S * V); };
    // Turns node indices into drawing points, taking at most count of them. Indices outside the
    // node list are skipped, so the result can be shorter than asked for, or empty.
    const auto ring = [&](const arofintM &nodes, std::size_t count) {
        std::vector<std::pair<double, double>> pts;
        for (std::size_t i = 0; i < std::min(count, nodes.size()); ++i) {
            const int k = nodes[i];
            if (k >= 0 && k < int(m.nodelist.size()))
                pts.emplace_back(X(m.nodelist[std::size_t(k)].x), Y(m.nodelist[std::size_t(k)].z));
        }
        return pts;
    };

    return WriteDxfFile(fileName, {"0", "polygons", "axises"}, [&](DxfSink &draw) {
        // The frame's outline: the first half of its node list and two more.
        if (!m.polymodel.empty() && !m.polymodel[0].empty()) {
            const arofintM &frame = m.polymodel[0][0].nodes;
            if (!frame.empty()) {
                const std::size_t k = frame.size() - 1;
                // A list of 9 nodes gives k = 8 and so 6 points. For a single node the count of 2
                // is cut to 1 inside ring.
                draw.polyline(ring(frame, k / 2 + 2), true);
            }
        }

        draw.setLayer("polygons");
        for (std::size_t g = 0; g < m.polymodel.size(); ++g)
            for (std::size_t s = 0; s < m.polymodel[g].size(); ++s) {
                // The first polygon of the first group is the frame, already drawn on layer "0".
                if (g == 0 && s == 0)
                    continue;
                const Polygon &p = m.polymodel[g][s];
                std::vector<std::pair<double, double>> pts = ring(p.nodes, p.nodes.size());
                if (pts.size() < 2)
                    continue;
                plot::Brush brush;
                // Only a solid brush is filled; hatched or unreadable ones get the outline alone.
                const bool solid =
                    StrToBrush(QString::fromStdString(PropToText(p.props[1])), brush)
                    && brush.style == plot::BrushStyle::Solid;
                // A colour property that gives no integer falls back to 0, which is black.
                if (solid)
                    draw.fill(pts, toRgb(PropToInt(p.props[4]).value_or(0)));
                // The fill above takes the ring without a repeated point; the outline is drawn as
                // an open polyline, so it needs the first point again to close.
                pts.push_back(pts.front());
                draw.polyline(pts, false);
            }
        // Drawn lines carry their own coordinates, x in re and depth in im, rather than node
        // indices.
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
        // Tick length and text height follow the drawn height of the depth range: 160 units with V
        // = 1 and S = 10 give C = 1600, ticks of 40 and text of 50. Below C = 40 the ticks have no
        // length, and the text height is held at 1 or more.
        const double C = rounded(std::fabs(depth.Maximum - depth.Minimum) * V * S);
        const double T = std::floor(C / 40);
        const double font = rounded(C / 32);
        // A label's position: its number taken back through the axis's factor and offset.
        const auto valueOf = [](const plot::Axis &a, const std::string &text) {
            const double shown = StrToValue(text);
            // With factor 0.5 and offset -100, a label "5" gives 5 / 0.5 + 100 = 110. A zero
            // factor cannot be divided by, so the label's number is used as it is.
            return a.DisplayFactor != 0 ? shown / a.DisplayFactor - a.DisplayOffset : shown;
        };
        axparams axpar;
        axpar.chart = this;
        axpar.axis = 0;
        CollectAxisLabels(axpar);
        // The deeper end of the range, whichever way the axis runs. It is kept positive here and
        // negated when drawn, so the ticks start at the lower edge and go down from it.
        const double Y0 = rounded((std::max(depth.Minimum, depth.Maximum) + D) * S * V);
        for (const std::string &label : axpar.labels) {
            const double x = X(valueOf(along, label));
            draw.segment(x, -Y0, x, -(Y0 + T));
            draw.text(label, x, -(Y0 + 2 * T), std::max(font, 1.0), 1, 3);
        }
        axpar.axis = 1;
        CollectAxisLabels(axpar);
        // The smaller end of the horizontal range; the depth ticks run from it to the left.
        const double X0 = X(std::min(along.Minimum, along.Maximum));
        for (const std::string &label : axpar.labels) {
            const double y = Y(valueOf(depth, label));
            draw.segment(X0, y, X0 - T, y);
            draw.text(label, X0 - T, y, std::max(font, 1.0), 2, 2);
        }
    });
}

} // namespace kestrane
