/*
 * Lets the user shape a layered start model by dragging step curves in a picture or by typing and
 * pasting into a table. Both views share the one StartModel held by the dialog: a change to a
 * layer is put to the model first, then ModelToGrid rewrites the table from it and repaints the
 * picture. The model has to be filled from the mesh before the dialog is shown, which edit() does.
 * Apply only closes the dialog, since the changes are in the model by then.
 */
#include "app/start_model_dialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/number_text.h"

namespace kestrane {

namespace {

QString text(const std::string &s) { return QString::fromStdString(s); }
QString shown(double v) { return text(ValueToStr(v, 1, true)); }

// The order must match both the header labels set in the constructor and the cell texts built in
// ModelToGrid; kColumns is the count, not a column.
enum Column { kNumber, kTop, kThickness, kValue, kMin, kMax, kColumns };

} // namespace

namespace {

// One straight piece of a step curve in model units: a vertical piece is a layer's value over its
// depth range (index: the layer), a horizontal one the step onto the next layer at its top (index:
// that top).
struct Segment {
    double v0, z0, v1, z1;
    bool vertical;
    int index;
};

// The pieces of a curve in drawing order; no piece leads to or through a layer without a value.
std::vector<Segment> curveSegments(const StartModel &m, const arofdoubleM &values, double zmax)
{
    std::vector<Segment> out;
    // True while the layer just above has a value, so a step joins direct neighbours only. Values
    // 10, 20 give vertical, step, vertical; values 10, missing, 30 give two verticals and no step.
    bool drawn = false;
    for (int i = 0; i < m.count(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double top = m.layertops[k];
        // The last layer has no top below it and is drawn down to zmax.
        const double bottom = i + 1 < m.count() ? m.layertops[k + 1] : zmax;
        if (isMissing(values[k])) {
            drawn = false;
            continue;
        }
        // A step needs a layer above it, so its index is at least 1 and the first layer's top can
        // never be grabbed.
        if (drawn)
            out.push_back({values[k - 1], top, values[k], top, false, i});
        out.push_back({values[k], top, values[k], bottom, true, i});
        drawn = true;
    }
    return out;
}

double distanceTo(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    // t is the position along a-b of the point nearest to p, held between the two ends. For a
    // (0,0), b (10,0), p (13,4) it is 1.3, cut to 1, which gives distance 5. Two neighbouring
    // layers of equal value make a step of zero length; t = 0 then measures to a and avoids
    // dividing by zero.
    const double t = length2 > 0.0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0.0;
    const QPointF n = a + t * d - p;
    return std::sqrt(QPointF::dotProduct(n, n));
}

constexpr double kGrab = 3.0; // pixels

} // namespace

StartModelPicture::StartModelPicture(QWidget *parent, StartModel &model)
    : QWidget(parent), m_model(model)
{
    // Without tracking, Qt sends move events only while a button is held, and the hover cursor
    // would not follow the curves.
    setMouseTracking(true);
}

// Fits the value axis to the bands and all three curves, and the depth axis to the mesh and the
// deepest layer. The result changes with the model, so a drag must work with the frozen copy from
// scale() instead.
StartModelPicture::Scale StartModelPicture::currentScale() const
{
    Scale sc;
    const StartModel &m = m_model;
    double vmin = 1e300, vmax = -1e300;
    // One index reads all four band arrays, so rowmax and upband must be at least as long as the
    // shorter of rowmin and lowband.
    for (std::size_t r = 0; r < m.rowmin.size() && r < m.lowband.size(); ++r) {
        vmin = std::min({vmin, m.rowmin[r], m.lowband[r]});
        vmax = std::max({vmax, m.rowmax[r], m.upband[r]});
    }
    for (int i = 0; i < m.count(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        for (double v : {m.layervalues[k], m.layermins[k], m.layermaxs[k]})
            if (!isMissing(v)) {
                vmin = std::min(vmin, v);
                vmax = std::max(vmax, v);
            }
    }
    // pixel() divides by vmax - vmin, so an empty range is opened by 1 to each side: if everything
    // is 50 the axis runs from 49 to 51, and with no values at all from -1 to 1.
    if (!(vmax > vmin)) {
        vmin = (vmin < 1e300 ? vmin : 0.0) - 1.0;
        vmax = vmin + 2.0;
    }
    sc.vmin = vmin;
    sc.vmax = vmax;
    sc.zmax = m.znodes.empty() ? 1.0 : m.znodes.back();
    // The extra 0.1 gives the last layer some height even when its top lies at or below the last
    // mesh node.
    if (m.count() > 0)
        sc.zmax = std::max(sc.zmax, m.layertops.back() + 0.1);
    // The upper margin leaves room for the caption that paintEvent writes in the top 18 pixels.
    sc.area = QRectF(rect()).adjusted(30, 20, -10, -10);
    return sc;
}

StartModelPicture::Scale StartModelPicture::scale() const
{
    // During a drag the scale from the moment of the press applies. Otherwise the dragged value
    // could widen the axis and shift the curve away from under the pointer.
    return m_frozen ? *m_frozen : currentScale();
}

QPointF StartModelPicture::pixel(const Scale &sc, double value, double depth)
{
    // Linear in both directions, with depth growing downwards. For a range of 0 to 100 and an area
    // starting at 30 and 200 wide, value 25 lands at 30 + 0.25 * 200 = 80. mouseMoveEvent holds
    // the inverse, so change both together.
    return {sc.area.left() + (value - sc.vmin) / (sc.vmax - sc.vmin) * sc.area.width(),
            sc.area.top() + depth / sc.zmax * sc.area.height()};
}

QPointF StartModelPicture::toPixel(double value, double depth) const
{
    return pixel(scale(), value, depth);
}

std::optional<StartModelPicture::Hit> StartModelPicture::hitAt(const QPointF &at) const
{
    const StartModel &m = m_model;
    const Scale sc = scale();
    using C = StartModel::Curve;
    // The order is the priority: where curves lie on each other, the value is grabbed before its
    // limits.
    const std::pair<C, const arofdoubleM *> curves[] = {
        {C::Value, &m.layervalues}, {C::Min, &m.layermins}, {C::Max, &m.layermaxs}};
    for (const auto &[curve, values] : curves)
        for (const Segment &s : curveSegments(m, *values, sc.zmax))
            if (distanceTo(at, pixel(sc, s.v0, s.z0), pixel(sc, s.v1, s.z1)) <= kGrab) {
                // A vertical piece fills layer, a horizontal one fills top; the mouse handler
                // tells them apart by top >= 0.
                Hit h;
                h.curve = curve;
                (s.vertical ? h.layer : h.top) = s.index;
                return h;
            }
    return std::nullopt;
}

void StartModelPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Counts the value curve's vertical pieces in the latest painting, one for each layer with a
    // value. The reset comes before the early return, so an empty model leaves 0.
    stepsDrawn = 0;
    const StartModel &m = m_model;
    if (m.count() == 0)
        return;
    const Scale sc = scale();
    const double zmax = sc.zmax;
    p.drawText(QRectF(rect().left(), 0, rect().width(), 18), Qt::AlignCenter,
               QObject::tr("Distribution p vs depth"));
    // The bands, 80 % transparent, without outline.
    if (m.rowmin.size() + 1 == m.znodes.size()) {
        p.setPen(Qt::NoPen);
        for (int band = 0; band < 2; ++band) {
            const arofdoubleM &lo = band == 0 ? m.rowmin : m.lowband;
            const arofdoubleM &hi = band == 0 ? m.rowmax : m.upband;
            QColor colour = band == 0 ? QColor(Qt::yellow) : QColor(Qt::blue);
            colour.setAlphaF(0.2);
            p.setBrush(colour);
            // Row r reaches from node r to node r + 1; the last one is stretched to zmax so that
            // the bands end at the bottom of the picture like the curves.
            for (std::size_t r = 0; r < lo.size(); ++r) {
                const double bottom = r + 1 == lo.size() ? zmax : m.znodes[r + 1];
                p.drawRect(QRectF(pixel(sc, lo[r], m.znodes[r]), pixel(sc, hi[r], bottom)));
            }
        }
    }
    // The step curves: values black, lower limits green, upper limits blue; no line through a
    // layer without limits.
    const auto curve = [&](const arofdoubleM &values, const QColor &colour) {
        p.setPen(QPen(colour, 2));
        for (const Segment &s : curveSegments(m, values, zmax)) {
            p.drawLine(pixel(sc, s.v0, s.z0), pixel(sc, s.v1, s.z1));
            if (&values == &m.layervalues && s.vertical)
                ++stepsDrawn;
        }
    };
    // The values are drawn last so that they stay visible over the limits, in line with what hitAt
    // prefers.
    curve(m.layermins, QColor(0, 140, 0));
    curve(m.layermaxs, Qt::blue);
    curve(m.layervalues, Qt::black);
}

void StartModelPicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press beside the curves leaves m_drag empty, and later moves then only set the cursor. The
    // scale is frozen only together with a grab.
    m_drag = hitAt(event->position());
    if (m_drag)
        m_frozen = currentScale();
}

void StartModelPicture::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drag) {
        // The hover cursor tells what a press would drag.
        const std::optional<Hit> h = hitAt(event->position());
        if (!h)
            unsetCursor();
        else
            setCursor(h->top >= 0 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        return;
    }
    const Scale sc = scale();
    const QPointF at = event->position();
    bool changed = false;
    if (m_drag->top >= 0) {
        // Inverse of pixel(): with the area starting at 20 and 400 high and zmax 50, y = 120 gives
        // 100 / 400 * 50 = 12.5.
        const double z = (at.y() - sc.area.top()) / sc.area.height() * sc.zmax;
        changed = m_model.DragTop(m_drag->top, z, sc.zmax);
    } else {
        const double v = sc.vmin + (at.x() - sc.area.left()) / sc.area.width() * (sc.vmax - sc.vmin);
        changed = m_model.DragValue(m_drag->curve, m_drag->layer, v);
    }
    // A move the model did not take changes nothing, so the table is not rebuilt for it.
    if (changed) {
        if (edited)
            edited();
        update();
    }
}

void StartModelPicture::mouseReleaseEvent(QMouseEvent *)
{
    // Dropping the frozen scale lets the repaint fit the axes to the values the drag has left.
    m_drag.reset();
    m_frozen.reset();
    update();
}

StartModelDialog::StartModelDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName("constrfrm");
    setWindowTitle(tr("Start model and constraints"));
    setModal(true);

    picture = new StartModelPicture(this, model);
    picture->setMinimumSize(260, 300);
    picture->edited = [this] { ModelToGrid(); };
    layerTable = new QTableWidget(0, kColumns, this);
    layerTable->setHorizontalHeaderLabels({"#", "Z", "H", "P", "min", "max"});
    layerTable->verticalHeader()->hide();
    layersSpin = new QSpinBox(this);
    layersSpin->setRange(1, 300);
    limitsCheck = new QCheckBox(this);
    limitsCheck->setChecked(true);
    limitWidthEdit = new QLineEdit(QStringLiteral("0"), this);
    allLinesCheck = new QCheckBox(tr("Apply to all lines"), this);
    applyButton = new QPushButton(tr("Apply"), this);

    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(tr("      Number of layers"), this));
    controls->addWidget(layersSpin);
    controls->addWidget(limitsCheck);
    controls->addWidget(new QLabel(tr("          Set limites +/- "), this));
    controls->addWidget(limitWidthEdit);
    auto *right = new QVBoxLayout;
    right->addLayout(controls);
    right->addWidget(layerTable, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(allLinesCheck);
    bottom->addStretch(1);
    bottom->addWidget(applyButton);
    right->addLayout(bottom);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picture, 1);
    layout->addLayout(right, 1);

    connect(layerTable, &QTableWidget::cellChanged, this, &StartModelDialog::cellChanged);
    // The filter sees the table's key presses before the table does, which pasting a column relies
    // on.
    layerTable->installEventFilter(this);
    connect(layersSpin, &QSpinBox::valueChanged, this, &StartModelDialog::layerCountChanged);
    connect(limitsCheck, &QCheckBox::toggled, this, [this](bool on) { model.giveLimits = on; });
    // textEdited reports typing only, so the setText in edit() does not feed the formatted number
    // back into the model.
    connect(limitWidthEdit, &QLineEdit::textEdited, this,
            [this](const QString &t) { model.limitWidth = StrToValue(t.toStdString()); });
    connect(applyButton, &QPushButton::clicked, this, &QDialog::accept);
}

bool StartModelDialog::edit(int method, const arofdoubleM &znodes, const ararofdoubleM &grid,
                      bool severalLines)
{
    model.Configure(method);
    // The box was checked before its signal was connected, so its state is copied here; a choice
    // made in an earlier call carries over too.
    model.giveLimits = limitsCheck->isChecked();
    model.PrepareFromMesh(znodes, grid);
    limitWidthEdit->setText(shown(model.limitWidth));
    allLinesCheck->setVisible(severalLines);
    ModelToGrid();
    return exec() == QDialog::Accepted;
}

bool StartModelDialog::applyToAllLines() const { return allLinesCheck->isVisible() && allLinesCheck->isChecked(); }

void StartModelDialog::ModelToGrid()
{
    // Setting items emits cellChanged just as typing does; the flag keeps that slot from writing
    // half-filled rows to the model and calling this method again.
    m_filling = true;
    const int n = model.count();
    layerTable->setRowCount(n);
    const arofdoubleM thick = model.thicknesses();
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const QString cells[kColumns] = {
            QString::number(i + 1),
            shown(model.layertops[k]),
            i + 1 < n ? shown(thick[k]) : QStringLiteral("*"),
            shown(model.layervalues[k]),
            shown(model.layermins[k]),
            shown(model.layermaxs[k])};
        for (int c = 0; c < kColumns; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            // "#", the first layer's top (always 0) and the last layer's thickness are fixed.
            const bool fixed = c == kNumber || (c == kTop && i == 0) || (c == kThickness && i + 1 == n);
            // pasteIntoColumn reads this flag as well, so a cell fixed here is also protected from
            // pasting.
            if (fixed)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            layerTable->setItem(i, c, item);
        }
    }
    // Without the block, a changed number would call layerCountChanged and set the layer count a
    // second time.
    layersSpin->blockSignals(true);
    layersSpin->setValue(n);
    layersSpin->blockSignals(false);
    m_filling = false;
    // The picture reads the model directly and needs only a repaint.
    picture->update();
}

namespace {

// Typing and pasting share this path, so both meet the same checks. The result tells whether the
// model took the text; the paste loop depends on it.
bool takeTyped(StartModel &model, int row, int column, const std::string &typed)
{
    switch (column) {
    case kTop: return model.SetTop(row, typed);
    case kThickness: return model.SetThickness(row, typed);
    case kValue: return model.SetValue(row, typed);
    case kMin: return model.SetMin(row, typed);
    case kMax: return model.SetMax(row, typed);
    default: return false;
    }
}

} // namespace

void StartModelDialog::cellChanged(int row, int column)
{
    if (m_filling)
        return;
    takeTyped(model, row, column, layerTable->item(row, column)->text().toStdString());
    // Accepted or not, the grid shows the model: a refused text gets its old one back.
    ModelToGrid();
}

bool StartModelDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only the grid pastes: elsewhere Ctrl+V is the field's own paste.
    if (watched == layerTable && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        pasteIntoColumn(QGuiApplication::clipboard()->text());
        // Consumed, so the table does not handle the same key press again.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void StartModelDialog::pasteIntoColumn(const QString &clipboardText)
{
    const int column = layerTable->currentColumn();
    const int first = layerTable->currentRow();
    const int rows = layerTable->rowCount();
    // Qt reports -1 when no cell is current; the number column takes no paste.
    if (first < 0 || column <= kNumber || column >= kColumns)
        return;
    // Each line's first field goes into the current column; the other columns and rows beyond
    // the last stay as they are.
    QStringList lines = clipboardText.split(QLatin1Char('\n'));
    // Text ending in a line break splits into one empty piece too many, which would otherwise be
    // offered to the next row as an empty entry.
    if (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    std::vector<std::pair<int, std::string>> pending;
    for (int i = 0; i < lines.size() && first + i < rows; ++i) {
        const int row = first + i;
        const QTableWidgetItem *cell = layerTable->item(row, column);
        // A fixed cell still uses up its line, so the rest stay aligned: 0, 5, 12 pasted from the
        // first top drops the 0 and offers 5 and 12 to the second and third rows.
        if (!cell || !(cell->flags() & Qt::ItemIsEditable))
            continue;
        QString field = lines[i];
        field.remove(QLatin1Char('\r'));
        field = field.section(QLatin1Char('\t'), 0, 0).trimmed();
        // A field that equals the shown text is left out, so the model keeps its number instead of
        // reading back the displayed form.
        if (field != cell->text())
            pending.emplace_back(row, field.toStdString());
    }
    // Each cell as if typed. A top is checked against its neighbours, which the same paste may
    // move: the cells refused are tried again while another one is taken.
    for (bool progress = true; progress && !pending.empty();) {
        // Say the tops are 0, 5, 10 and the paste brings 12 and 20: if 12 is refused while the
        // next top is 10, 20 is taken first and 12 gets another try. A pass that takes nothing
        // ends the loop, and any other shortens the list, so it terminates.
        progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            if (takeTyped(model, it->first, column, it->second)) {
                it = pending.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
    }
    // The cells still refused show the model's value again.
    ModelToGrid();
}

void StartModelDialog::layerCountChanged(int count)
{
    const int current = layerTable->currentRow();
    // The current row tells the model where to change the layers; with no current cell it is the
    // last layer, counted before the change.
    model.SetLayerCount(count, current < 0 ? model.count() - 1 : current);
    ModelToGrid();
}

} // namespace kestrane
