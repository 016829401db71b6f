/*
 * Lets the user shape opacity against parameter value with the mouse, over a histogram of the
 * parameter. Each row of state.opacitytable is one point: re holds the parameter value and im the
 * opacity in percent, and only im changes here. The plot maps rows to pixels with xOf and
 * pointPixel, and maps the mouse height back to percent with levelAt. It passes that level to the
 * dialog's DragPoint or SetAll, which write the table and redraw the plot. The repaintViewer
 * callback, when set, runs on mouse release and not during a drag.
 */
#include "views/ui/opacity_editor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrane {

namespace {

constexpr int kGrabRadius = 6;

// The lowest byte is red and the third is blue, so 0x0000FF gives pure red.
QColor windowsColor(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

// The counts need one bin per table row, otherwise the plot leaves the histogram out. The log flag
// selects the spacing of the value axis.
OpacityEditor::OpacityEditor(QWidget *parent, Sect3dState &s, const arofintM &counts, bool log)
    : QDialog(parent), state(s), histogram(counts), logarithmic(log)
{
    setWindowTitle(tr("Opacity vs parameter value"));
    auto *layout = new QVBoxLayout(this);
    plot = new OpacityPlot(this);
    plot->setToolTip(tr("Move points to change transparency of parameter"));
    layout->addWidget(plot);
    resize(520, 360);
}

// With ctrl the level also spreads from the point to the nearer end of the table. For 20 rows the
// split is at (20 - 1) / 2 = 9: dragging row 12 also sets rows 13 to 19, dragging row 5 also sets
// rows 0 to 4.
void OpacityEditor::DragPoint(int i, double opacity, bool ctrl)
{
    const int n = int(state.opacitytable.size());
    if (i < 0 || i >= n)
        return;
    // A drag can leave the plot, where levelAt returns values below 0 or above 100.
    const double level = std::clamp(opacity, 0.0, 100.0);
    state.opacitytable[std::size_t(i)].im = level;
    if (ctrl) {
        if (i > (n - 1) / 2) {
            for (int k = i + 1; k < n; ++k)
                state.opacitytable[std::size_t(k)].im = level;
        } else {
            for (int k = 0; k < i; ++k)
                state.opacitytable[std::size_t(k)].im = level;
        }
    }
    plot->update();
}

void OpacityEditor::SetAll(double opacity)
{
    const double level = std::clamp(opacity, 0.0, 100.0);
    for (complexM &p : state.opacitytable)
        p.im = level;
    plot->update();
}

OpacityPlot::OpacityPlot(OpacityEditor *editor) : QWidget(editor), m_editor(editor)
{
    setMinimumSize(300, 200);
}

QRect OpacityPlot::plotRect() const
{
    // The axes end at 95 % of the height: the colour strip lies below them.
    const int bottom = int(height() * 0.95) - 20;
    return QRect(QPoint(40, 10), QPoint(width() - 40, std::max(bottom, 20)));
}

// The axis runs from the first to the last table value, so the rows must be in ascending order. On
// the logarithmic axis of a table from 10 to 1000, the value 100 lies in the middle.
double OpacityPlot::xOf(double value) const
{
    const arofcomplexM &t = m_editor->state.opacitytable;
    if (t.empty())
        return plotRect().left();
    double lo = t.front().re, hi = t.back().re;
    if (m_editor->logarithmic && lo > 0 && hi > 0 && value > 0) {
        lo = std::log(lo);
        hi = std::log(hi);
        value = std::log(value);
    }
    const QRect r = plotRect();
    // Equal ends would divide by zero, so such points go to the middle.
    if (!(hi > lo))
        return r.left() + r.width() / 2.0;
    return r.left() + (value - lo) / (hi - lo) * r.width();
}

// Inverse of xOf. It must use the same scale, or the colour strip would not match the points above
// it.
double OpacityPlot::valueAt(int x) const
{
    const arofcomplexM &t = m_editor->state.opacitytable;
    if (t.empty())
        return 0.0;
    const QRect r = plotRect();
    const double f = r.width() > 0 ? double(x - r.left()) / r.width() : 0.0;
    double lo = t.front().re, hi = t.back().re;
    if (m_editor->logarithmic && lo > 0 && hi > 0)
        return std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * f);
    return lo + (hi - lo) * f;
}

// Opacity grows upwards: with the bottom at 170 and a height of 160, 25 % lies at y = 130.
QPoint OpacityPlot::pointPixel(int i) const
{
    const complexM p = m_editor->state.opacitytable[std::size_t(i)];
    const QRect r = plotRect();
    return QPoint(int(std::lround(xOf(p.re))),
                  int(std::lround(r.bottom() - p.im / 100.0 * r.height())));
}

double OpacityPlot::levelAt(int y) const
{
    const QRect r = plotRect();
    return r.height() > 0 ? (r.bottom() - y) * 100.0 / r.height() : 0.0;
}

void OpacityPlot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRect r = plotRect();
    const arofcomplexM &t = m_editor->state.opacitytable;
    // The histogram, translucent, on its own scale.
    int top = 1;
    // Starting top at 1 keeps the division below valid when all bins are empty.
    for (int c : m_editor->histogram)
        top = std::max(top, c);
    if (!t.empty() && m_editor->histogram.size() == t.size()) {
        QPainterPath area;
        area.moveTo(xOf(t.front().re), r.bottom());
        for (std::size_t i = 0; i < t.size(); ++i)
            area.lineTo(xOf(t[i].re),
                        r.bottom() - double(m_editor->histogram[i]) / top * r.height());
        area.lineTo(xOf(t.back().re), r.bottom());
        area.closeSubpath();
        p.fillPath(area, QColor(0, 0, 255, 128));
    }
    p.setPen(Qt::black);
    p.drawRect(r);
    p.drawText(QRect(r.right() + 4, r.top() - 6, 36, 14), Qt::AlignLeft, QStringLiteral("100"));
    p.drawText(QRect(r.right() + 4, r.bottom() - 7, 36, 14), Qt::AlignLeft, QStringLiteral("0"));
    // The colour strip under the value axis.
    for (int x = r.left(); x <= r.right(); ++x) {
        p.setPen(windowsColor(m_editor->state.ValueToColor(valueAt(x))));
        p.drawLine(x, r.bottom() + 2, x, height() - 2);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::red, 2));
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        p.drawLine(pointPixel(int(i)), pointPixel(int(i + 1)));
    p.setBrush(Qt::red);
    for (std::size_t i = 0; i < t.size(); ++i)
        p.drawEllipse(pointPixel(int(i)), 3, 3);
}

void OpacityPlot::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    // The modifiers are read once at the press, so ctrl pressed or released during a drag has no
    // effect on it.
    m_shift = e->modifiers() & Qt::ShiftModifier;
    m_ctrl = e->modifiers() & Qt::ControlModifier;
    if (e->button() == Qt::RightButton) {
        if (!m_shift)
            m_editor->SetAll(levelAt(pos.y()));
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    m_dragged = -1;
    // Squared distances are compared: 37 as the start value admits points up to 6 pixels away. At
    // equal distance the lower row wins.
    int best = kGrabRadius * kGrabRadius + 1;
    for (int i = 0; i < int(m_editor->state.opacitytable.size()); ++i) {
        const QPoint d = pointPixel(i) - pos;
        const int dist = d.x() * d.x() + d.y() * d.y();
        if (dist < best) {
            best = dist;
            m_dragged = i;
        }
    }
}

void OpacityPlot::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragged < 0 || !(e->buttons() & Qt::LeftButton))
        return;
    m_editor->DragPoint(m_dragged, levelAt(e->position().toPoint().y()), m_ctrl);
}

void OpacityPlot::mouseReleaseEvent(QMouseEvent *)
{
    m_dragged = -1;
    if (m_editor->repaintViewer)
        m_editor->repaintViewer();
}

} // namespace kestrane
