#include "charts/plot/axis_editor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "charts/plot/chart_data.h"
#include "numerics/arrays.h"
#include "numerics/number_text.h"

namespace kestrane::plot {

namespace {

QString shown(double v)
{
    return QString::fromStdString(ValueToStr(v, 3, true));
}

double typed(const QLineEdit *e)
{
    return StrToValue(e->text().trimmed().toStdString());
}

} // namespace

AxisEditor::AxisEditor(Axis &axis, ChartData *chart, QWidget *parent)
    : QDialog(parent), m_axis(axis), m_chart(chart)
{
    setObjectName(QStringLiteral("AxisEditor"));
    QString caption = tr("Axis edit");
    if (chart) {
        if (const auto side = chart->sideOf(axis)) {
            switch (*side) {
            case AxisSide::Left: caption = tr("Left axis edit"); break;
            case AxisSide::Right: caption = tr("Right axis edit"); break;
            case AxisSide::Top: caption = tr("Top axis edit"); break;
            case AxisSide::Bottom: caption = tr("Bottom axis edit"); break;
            }
        }
    }
    setWindowTitle(caption);
    setSizeGripEnabled(true);
    resize(400, 300);

    auto make = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    m_automatic = make(new QCheckBox(tr("Automatic")), "automatic");
    m_minimum = make(new QLineEdit, "minimum");
    m_maximum = make(new QLineEdit, "maximum");
    m_increment = make(new QLineEdit, "increment");
    m_logarithmic = make(new QCheckBox(tr("Logarithmic")), "logarithmic");
    m_inverted = make(new QCheckBox(tr("Inverted")), "inverted");
    m_decades = make(new QSpinBox, "decades");
    m_minDecade = make(new QLineEdit, "minDecade");
    m_minDecOn = make(new QCheckBox(tr("Min dec")), "minDecOn");
    m_rounded = make(new QCheckBox(tr("Rounded limits")), "roundedLimits");
    m_behind = make(new QCheckBox(tr("Axis behind")), "axisBehind");
    m_ruler = make(new QCheckBox(tr("Draw ruler")), "drawRuler");
    m_labels = make(new QCheckBox(tr("Labels")), "labels");
    m_format = make(new QLineEdit, "labelFormat");
    m_grid = make(new QCheckBox(tr("Grid")), "grid");
    m_title = make(new QLineEdit, "title");

    m_decades->setRange(0, 30);
    m_decades->setToolTip(tr("Number of logarithmic decades between axis maximum and zero.\n"
                             "In case of min/max both positive or negative doesn't apply."));
    m_minDecade->setToolTip(tr("Minminal decade value(before zero). It will be used if checkbox is ON. \n"
                               "In case of min/max both positive or negative doesn't apply."));
    m_rounded->setToolTip(tr("Check ON this option for rounded minimum and maximum of axis.\n"
                             "In case of logarighmic axis min/max rounded to logarithmic decades. \n"
                             "Rounded minimum is always less or equal minimum.\n"
                             "Rounded maximum is always great or equal maximum.\n"));
    m_behind->setToolTip(tr("Draw axis and grid before or after image"));

    auto *scales = new QFormLayout;
    scales->addRow(m_automatic);
    scales->addRow(tr("Minimum"), m_minimum);
    scales->addRow(tr("Maximum"), m_maximum);
    scales->addRow(tr("Increment"), m_increment);
    scales->addRow(m_logarithmic);
    scales->addRow(m_inverted);

    m_linLog = new QGroupBox(tr("LinLog options"));
    auto *linLog = new QHBoxLayout(m_linLog);
    linLog->addWidget(new QLabel(tr("Dec shift")));
    linLog->addWidget(m_decades);
    linLog->addWidget(m_minDecade);
    linLog->addWidget(m_minDecOn);

    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(m_format);
    auto *formatButton = make(new QPushButton(QStringLiteral("...")), "formatButton");
    formatButton->setMaximumWidth(30);
    formatRow->addWidget(formatButton);

    auto *other = new QFormLayout;
    other->addRow(m_rounded);
    other->addRow(m_behind);
    other->addRow(m_ruler);
    other->addRow(m_labels);
    other->addRow(tr("Format"), formatRow);
    other->addRow(m_grid);
    other->addRow(tr("Title"), m_title);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);

    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addLayout(scales);
    top->addLayout(other);
    main->addLayout(top);
    main->addWidget(m_linLog);
    main->addWidget(buttons);

    m_behind->setVisible(chart != nullptr);
    // The ruler is drawn on flat charts only.
    m_ruler->setVisible(!chart || !chart->View3D);

    connect(m_automatic, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        m_axis.setAutomatic(on);
        readjust();
    });
    connect(m_minimum, &QLineEdit::editingFinished, this, &AxisEditor::applyLimits);
    connect(m_maximum, &QLineEdit::editingFinished, this, &AxisEditor::applyLimits);
    connect(m_increment, &QLineEdit::editingFinished, this, [this] {
        const double v = typed(m_increment);
        if (m_loading || isMissing(v) || v < 0)
            return;
        m_axis.Increment = v / std::max(std::fabs(m_axis.DisplayFactor), 1e-300);
        readjust();
    });
    connect(m_logarithmic, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        m_axis.setLogarithmic(on);
        readjust();
    });
    connect(m_inverted, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        m_axis.Inverted = on;
        notify();
    });
    connect(m_decades, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading)
            return;
        m_axis.Decades = v;
        if (m_axis.Logarithmic)
            readjust();
    });
    connect(m_minDecade, &QLineEdit::textEdited, this, [this] {
        if (m_loading)
            return;
        const double v = typed(m_minDecade);
        const double limit = std::max(std::fabs(m_axis.Minimum), m_axis.Maximum);
        if (isMissing(v) || !(v > 0) || !(v < limit))
            return;
        m_axis.MinDecadeValue = v;
        if (m_axis.Logarithmic)
            readjust();
    });
    connect(m_minDecOn, &QCheckBox::toggled, this, [this](bool on) {
        m_minDecade->setEnabled(on);
        m_decades->setEnabled(!on);
        if (m_loading)
            return;
        m_axis.MinDecadeOn = on;
        if (m_axis.Logarithmic)
            readjust();
    });
    connect(m_rounded, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        m_axis.RoundedLimits = on;
        readjust();
    });
    connect(m_behind, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading || !m_chart)
            return;
        m_chart->AxisBehind = on;
        notify();
    });
    connect(m_ruler, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        m_axis.DrawRuler = on;
        notify();
    });
    connect(m_labels, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        m_axis.Labels = on;
        notify();
    });
    connect(m_format, &QLineEdit::editingFinished, this, [this] {
        if (m_loading || m_format->text().isEmpty())
            return;
        m_axis.LabelFormat = m_format->text();
        notify();
    });
    connect(formatButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString f = QInputDialog::getText(this, tr("Format"), tr("Format"), QLineEdit::Normal,
                                                m_axis.LabelFormat, &ok);
        if (ok && !f.isEmpty()) {
            m_axis.LabelFormat = f;
            m_format->setText(f);
            notify();
        }
    });
    connect(m_grid, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        m_axis.gridPen.visible = on;
        notify();
    });
    connect(m_title, &QLineEdit::editingFinished, this, [this] {
        if (m_loading)
            return;
        m_axis.titleCaption = m_title->text();
        notify();
    });
    load();
}

void AxisEditor::load()
{
    m_loading = true;
    m_automatic->setChecked(m_axis.Automatic);
    m_minimum->setText(shown(m_axis.displayValue(m_axis.Minimum)));
    m_maximum->setText(shown(m_axis.displayValue(m_axis.Maximum)));
    m_increment->setText(shown(m_axis.Increment * std::fabs(m_axis.DisplayFactor)));
    m_logarithmic->setChecked(m_axis.Logarithmic);
    m_inverted->setChecked(m_axis.Inverted);
    m_decades->setValue(m_axis.Decades);
    m_minDecade->setText(shown(m_axis.MinDecadeValue));
    m_minDecOn->setChecked(m_axis.MinDecadeOn);
    m_minDecade->setEnabled(m_axis.MinDecadeOn);
    m_decades->setEnabled(!m_axis.MinDecadeOn);
    m_rounded->setChecked(m_axis.RoundedLimits);
    m_behind->setChecked(m_chart && m_chart->AxisBehind);
    m_ruler->setChecked(m_axis.DrawRuler);
    m_labels->setChecked(m_axis.Labels);
    m_format->setText(m_axis.LabelFormat);
    m_grid->setChecked(m_axis.gridPen.visible);
    m_title->setText(m_axis.titleCaption);
    m_loading = false;
}

void AxisEditor::applyLimits()
{
    if (m_loading)
        return;
    const double lo = typed(m_minimum);
    const double hi = typed(m_maximum);
    if (isMissing(lo) || isMissing(hi))
        return;
    // Typed in displayed units: stored as typed / factor - offset.
    double a = m_axis.valueFromDisplay(lo);
    double b = m_axis.valueFromDisplay(hi);
    if (a > b)
        std::swap(a, b); // a negative factor turns the displayed order round
    if (a == m_axis.Minimum && b == m_axis.Maximum)
        return;
    m_axis.setMinMax(a, b);
    m_loading = true;
    m_automatic->setChecked(false);
    m_loading = false;
    readjust();
}

void AxisEditor::readjust()
{
    m_axis.AdjustRange();
    load();
    notify();
}

void AxisEditor::notify()
{
    if (changed)
        changed();
}

void EditChartAxis(ChartData &chart, Axis &axis, QWidget *parent, std::function<void()> changed)
{
    if (!chart.sideOf(axis))
        return;
    AxisEditor editor(axis, &chart, parent);
    editor.changed = std::move(changed);
    editor.exec();
}

} // namespace kestrane::plot
