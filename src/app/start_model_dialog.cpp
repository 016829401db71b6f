#include "app/start_model_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "numerics/number_text.h"

namespace kestrane {

namespace {

QString text(const std::string &s) { return QString::fromStdString(s); }
QString shown(double v) { return text(ValueToStr(v, 1, true)); }

enum Column { kNumber, kTop, kThickness, kValue, kMin, kMax, kColumns };

} // namespace

void StartModelPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    stepsDrawn = 0;
    const StartModel &m = m_model;
    if (m.count() == 0)
        return;
    double vmin = 1e300, vmax = -1e300;
    for (std::size_t r = 0; r < m.rowmin.size(); ++r) {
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
    if (!(vmax > vmin)) {
        vmin -= 1.0;
        vmax += 1.0;
    }
    double zmax = m.znodes.empty() ? 1.0 : m.znodes.back();
    zmax = std::max(zmax, m.layertops.back() + 0.1);
    const QRectF area = QRectF(rect()).adjusted(30, 20, -10, -10);
    const auto px = [&](double v) { return area.left() + (v - vmin) / (vmax - vmin) * area.width(); };
    const auto pz = [&](double z) { return area.top() + z / zmax * area.height(); };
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
            for (std::size_t r = 0; r < lo.size(); ++r) {
                const double bottom = r + 1 == lo.size() ? zmax : m.znodes[r + 1];
                p.drawRect(QRectF(QPointF(px(lo[r]), pz(m.znodes[r])), QPointF(px(hi[r]), pz(bottom))));
            }
        }
    }
    // The step curves: values black, lower limits green, upper limits blue; no line through a
    // layer without limits.
    const auto curve = [&](const arofdoubleM &values, const QColor &colour) {
        p.setPen(QPen(colour, 2));
        QPointF last;
        bool drawn = false;
        for (int i = 0; i < m.count(); ++i) {
            const auto k = static_cast<std::size_t>(i);
            const double top = m.layertops[k];
            const double bottom = i + 1 < m.count() ? m.layertops[k + 1] : zmax;
            if (isMissing(values[k])) {
                drawn = false;
                continue;
            }
            const QPointF a(px(values[k]), pz(top)), b(px(values[k]), pz(bottom));
            if (drawn)
                p.drawLine(last, a);
            p.drawLine(a, b);
            last = b;
            drawn = true;
            if (&values == &m.layervalues)
                ++stepsDrawn;
        }
    };
    curve(m.layermins, QColor(0, 140, 0));
    curve(m.layermaxs, Qt::blue);
    curve(m.layervalues, Qt::black);
}

Tconstrfrm::Tconstrfrm(QWidget *parent) : QDialog(parent)
{
    setObjectName("constrfrm");
    setWindowTitle(tr("Start model and constraints"));
    setModal(true);

    Chart1 = new StartModelPicture(this, model);
    Chart1->setMinimumSize(260, 300);
    AdvStringGrid1 = new QTableWidget(0, kColumns, this);
    AdvStringGrid1->setHorizontalHeaderLabels({"#", "Z", "H", "P", "min", "max"});
    AdvStringGrid1->verticalHeader()->hide();
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(1, 300);
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setChecked(true);
    Edit1 = new QLineEdit(QStringLiteral("0"), this);
    CheckBox2 = new QCheckBox(tr("Apply to all lines"), this);
    SpeedButton1 = new QPushButton(tr("Apply"), this);

    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(tr("      Number of layers"), this));
    controls->addWidget(SpinEdit1);
    controls->addWidget(CheckBox1);
    controls->addWidget(new QLabel(tr("          Set limites +/- "), this));
    controls->addWidget(Edit1);
    auto *right = new QVBoxLayout;
    right->addLayout(controls);
    right->addWidget(AdvStringGrid1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox2);
    bottom->addStretch(1);
    bottom->addWidget(SpeedButton1);
    right->addLayout(bottom);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Chart1, 1);
    layout->addLayout(right, 1);

    connect(AdvStringGrid1, &QTableWidget::cellChanged, this, &Tconstrfrm::cellChanged);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &Tconstrfrm::layerCountChanged);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { model.giveLimits = on; });
    connect(Edit1, &QLineEdit::textEdited, this,
            [this](const QString &t) { model.limitWidth = StrToValue(t.toStdString()); });
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);
}

bool Tconstrfrm::edit(int method, const arofdoubleM &znodes, const ararofdoubleM &grid,
                      bool severalLines)
{
    model.Configure(method);
    model.giveLimits = CheckBox1->isChecked();
    model.PrepareFromMesh(znodes, grid);
    Edit1->setText(shown(model.limitWidth));
    CheckBox2->setVisible(severalLines);
    ModelToGrid();
    return exec() == QDialog::Accepted;
}

bool Tconstrfrm::applyToAllLines() const { return CheckBox2->isVisible() && CheckBox2->isChecked(); }

void Tconstrfrm::ModelToGrid()
{
    m_filling = true;
    const int n = model.count();
    AdvStringGrid1->setRowCount(n);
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
            if (fixed)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            AdvStringGrid1->setItem(i, c, item);
        }
    }
    SpinEdit1->blockSignals(true);
    SpinEdit1->setValue(n);
    SpinEdit1->blockSignals(false);
    m_filling = false;
    Chart1->update();
}

void Tconstrfrm::cellChanged(int row, int column)
{
    if (m_filling)
        return;
    const std::string typed = AdvStringGrid1->item(row, column)->text().toStdString();
    switch (column) {
    case kTop: model.SetTop(row, typed); break;
    case kThickness: model.SetThickness(row, typed); break;
    case kValue: model.SetValue(row, typed); break;
    case kMin: model.SetMin(row, typed); break;
    case kMax: model.SetMax(row, typed); break;
    default: break;
    }
    // Accepted or not, the grid shows the model: a refused text gets its old one back.
    ModelToGrid();
}

void Tconstrfrm::layerCountChanged(int count)
{
    const int current = AdvStringGrid1->currentRow();
    model.SetLayerCount(count, current < 0 ? model.count() - 1 : current);
    ModelToGrid();
}

} // namespace kestrane
