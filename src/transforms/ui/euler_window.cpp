/*
 * Runs the Euler solver from a small tool window and draws the stored solutions as points on a
 * section chart. A calculation replaces the solution list in the shared state and then redraws;
 * repainting just filters and colours that list, so a changed error limit needs no new
 * calculation. The single point series moves between the section charts. The chart that holds it
 * owns it, m_series is a plain pointer to it, and the current owner is searched for when needed.
 */
#include "transforms/ui/euler_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/translated_error.h"
#include "charts/window_placement.h"
#include "numerics/number_text.h"
#include "transforms/derivatives.h"
#include "transforms/euler.h"

namespace kestrane {

namespace {

// A window size: a positive number in the program's number syntax. Anything else cannot stand:
// a text that is no number would read as the missing value and take in every station.
class WindowSizeValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Unusable text is Intermediate, not Invalid, because QLineEdit refuses keystrokes that lead
    // to Invalid. The user can thus pass through an empty or half-typed number, while
    // hasAcceptableInput() stays false.
    State validate(QString &input, int &) const override
    {
        const double v = StrToValue(input.toStdString());
        return isValid(v) && v > 0 ? Acceptable : Intermediate;
    }
};

// The position in this list is what the settings keep and what EulerStructuralIndex receives, so
// inserting or reordering items changes the meaning of kept settings.
const char *const kIndexItems[] = {"0.5", "1", "1.5", "2", "3", "4", "Auto"};

} // namespace

// Each part may be null or empty, and the methods test for that before use. The generator is
// seeded from random_device, so results are not repeatable unless setRandomGenerator replaces it.
EulerWindow::EulerWindow(EulerWindowParts parts, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_parts(std::move(parts)), m_random(std::random_device {}())
{
    setObjectName(QStringLiteral("abcToolWindow3"));
    setWindowTitle(tr("Euler deconvolution"));
    CentreOnOwnerWhenFirstShown(*this);

    m_errorEdit = new QLineEdit(QStringLiteral("25"), this);
    m_errorEdit->setObjectName(QStringLiteral("Edit1"));
    m_errorEdit->setToolTip(
        tr("Plot local result if RMS for window less than specified value(%)"));
    m_calculate = new QToolButton(this);
    m_calculate->setObjectName(QStringLiteral("SpeedButton22"));
    m_calculate->setText(tr("Calculate"));
    m_calculate->setToolTip(tr("Calculate deconvolution"));
    m_repaint = new QToolButton(this);
    m_repaint->setObjectName(QStringLiteral("SpeedButton23"));
    m_repaint->setText(tr("Repaint"));
    m_repaint->setToolTip(tr("Repaint results"));
    m_iterations = new QSpinBox(this);
    m_iterations->setObjectName(QStringLiteral("SpinEdit3"));
    m_iterations->setRange(1, 60);
    m_iterations->setValue(30);
    m_iterations->setToolTip(tr("Number of  iterations for every windows local inversion."));
    m_sizeEdit = new QLineEdit(QStringLiteral("10"), this);
    m_sizeEdit->setObjectName(QStringLiteral("Edit2"));
    // setValidator does not take ownership; the edit is passed as parent so that the validator is
    // deleted with it.
    m_sizeEdit->setValidator(new WindowSizeValidator(m_sizeEdit));
    m_auto = new QCheckBox(tr("Auto"), this);
    m_auto->setObjectName(QStringLiteral("CheckBox7"));
    m_index = new QComboBox(this);
    m_index->setObjectName(QStringLiteral("ComboBox3"));
    for (const char *item : kIndexItems)
        m_index->addItem(QString::fromLatin1(item));
    m_index->setCurrentIndex(0);
    m_index->setToolTip(tr("Choose structure index to plot"));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    top->addRow(tr("Display with error < "), m_errorEdit);
    layout->addLayout(top);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_calculate);
    buttons->addWidget(m_repaint);
    layout->addLayout(buttons);
    auto *iterations = new QFormLayout;
    iterations->addRow(tr("Iteration number"), m_iterations);
    layout->addLayout(iterations);
    auto *window = new QGroupBox(tr("Window"), this);
    auto *windowLayout = new QFormLayout(window);
    windowLayout->addRow(tr("Size, m"), m_sizeEdit);
    windowLayout->addRow(m_auto);
    layout->addWidget(window);
    auto *index = new QGroupBox(tr("Structure index"), this);
    auto *indexLayout = new QFormLayout(index);
    indexLayout->addRow(tr("Value"), m_index);
    layout->addWidget(index);

    // The solution series: 3 x 3 circles, one colour per point, on the block section at first.
    if (plot::Chart *first = m_parts.sections[0]) {
        // The chart owns the series. Without a first section m_series stays null, and the methods
        // that draw solutions return early.
        m_series = first->data().addSeries<plot::PointSeries>();
        m_series->pointer.style = plot::PointerStyle::Circle;
        m_series->pointer.horizSize = 3;
        m_series->pointer.vertSize = 3;
        m_series->colorEachPoint = true;
        m_series->showInLegend = false;
        m_series->addValueList(QStringLiteral("TMPINT"));
    }

    connect(m_calculate, &QToolButton::clicked, this, [this] { calculate(); });
    connect(m_repaint, &QToolButton::clicked, this, [this] { RepaintEuler(); });
    // textChanged also fires for setText, so a size set by setSettings or openFromToolbar updates
    // the pink warning just as typing does.
    connect(m_sizeEdit, &QLineEdit::textChanged, this, [this] {
        m_sizeEdit->setStyleSheet(m_sizeEdit->hasAcceptableInput()
                                      ? QString()
                                      : QStringLiteral("background-color: #ffc0c0"));
    });
}

// Both edits are kept as text, not as parsed numbers, so they come back exactly as the user wrote
// them.
EulerWindowSettings EulerWindow::settings() const
{
    EulerWindowSettings s;
    s.errorLimit = m_errorEdit->text().toStdString();
    s.iterations = m_iterations->value();
    s.windowSize = m_sizeEdit->text().toStdString();
    s.autoWindow = m_auto->isChecked();
    s.structureIndex = m_index->currentIndex();
    return s;
}

// Texts are put back unchecked: a size that is no positive number turns the field pink and makes
// calculate() refuse. The spin box clamps iterations to 1 to 60, and an index outside the list
// leaves the present choice.
void EulerWindow::setSettings(const EulerWindowSettings &s)
{
    m_errorEdit->setText(QString::fromStdString(s.errorLimit));
    m_iterations->setValue(s.iterations);
    m_sizeEdit->setText(QString::fromStdString(s.windowSize));
    m_auto->setChecked(s.autoWindow);
    if (s.structureIndex >= 0 && s.structureIndex < m_index->count())
        m_index->setCurrentIndex(s.structureIndex);
}

// Needs m_parts.state, which openFromToolbar checks first. The result can be the missing value, so
// test it with isValid before calculating with it.
double EulerWindow::MeanStationSpacing() const
{
    const survey &s = m_parts.state->survdata;
    // The namespace is required: an unqualified call would find this member, which takes no
    // arguments.
    return kestrane::MeanStationSpacing(s.linepoints, s.method);
}

void EulerWindow::openFromToolbar()
{
    if (!m_parts.state || !m_parts.state->dataloaded || busy())
        return;
    show();
    raise();
    // Ten spacings; a line without two stations apart has no spacing and keeps the size.
    const double spacing = MeanStationSpacing();
    // A spacing of 2.5 m puts "25" in the field, replacing whatever size stood there.
    if (isValid(spacing))
        m_sizeEdit->setText(QString::fromStdString(ValueToStr(10 * spacing, 0, true)));
    drawDerivatives();
    RepaintEuler();
}

// A refused size leaves the earlier solutions in place, whereas a run that fails in the solver
// leaves the list empty.
void EulerWindow::calculate()
{
    if (!m_parts.state || !m_parts.mesh || busy())
        return;
    if (!m_sizeEdit->hasAcceptableInput()) {
        m_sizeEdit->setFocus();
        m_sizeEdit->selectAll();
        Q_EMIT calculationFailed(tr("The window size must be a positive number of metres."));
        return;
    }
    MainWindowState &state = *m_parts.state;
    survey &s = state.survdata;
    EulerSettings settings;
    settings.iterations = m_iterations->value();
    settings.structuralIndex = EulerStructuralIndex(m_index->currentIndex());
    settings.windowSize = StrToValue(m_sizeEdit->text().toStdString());
    settings.autoWindow = m_auto->isChecked();

    stage(tr("Euler deconvolution calculation "));
    // Emptied before the solver runs, so that solutions of an earlier run cannot be taken for the
    // result of a failed one.
    state.eulersolutions.clear();
    // m_random() gives a new seed for each run, so pressing the button twice with the same
    // settings need not give identical solutions.
    const Expected<ardec> found =
        EulerCalculate(s.linepoints, s.method, *m_parts.mesh, settings, m_random(), m_parts.pool);
    // Comes before the error check because the solver fills the derivative slots of the line's
    // points; the curves then show what it left there even when it found no solution.
    drawDerivatives();
    if (!found) {
        // Takes back the "calculation" text; the repaint then clears the old points, since the
        // list is empty by now.
        stage(QString());
        RepaintEuler();
        Q_EMIT calculationFailed(TranslatedError(found.error()));
        return;
    }
    state.eulersolutions = *found;
    stage(tr("Euler deconvolution complete "));
    RepaintEuler();
}

// Searched for on each call instead of being remembered, so the answer stays right after the
// series has moved. Null when no section holds it.
plot::Chart *EulerWindow::ownerOfSeries() const
{
    for (plot::Chart *c : m_parts.sections)
        if (c && c->data().indexOf(m_series) >= 0)
            return c;
    return nullptr;
}

void EulerWindow::AttachEulerSeries()
{
    if (!m_series)
        return;
    plot::Chart *target = nullptr;
    // No break at the first match, so the last chart that is not hidden wins: with block and
    // contour both shown, the contour section gets the series. isHidden() looks at the chart's own
    // state, so a chart still counts while its parent window is not on screen.
    for (plot::Chart *c : m_parts.sections)
        if (c && !c->isHidden())
            target = c;
    // With every section hidden the series stays where it is; taking it out with no target would
    // lose its owner.
    plot::Chart *owner = ownerOfSeries();
    if (!target || !owner)
        return;
    // Taken out and added again: the last series of a chart is drawn on top.
    if (auto taken = owner->data().takeSeries(m_series))
        target->data().addSeries(std::move(taken));
    // The former owner is redrawn too, or the moved points would remain painted on it.
    owner->update();
    target->update();
}

// Attaches first, so that the points land on the visible section, then rebuilds them from the
// stored list; repeated calls therefore do not pile up points.
void EulerWindow::RepaintEuler()
{
    if (!m_series || !m_parts.state)
        return;
    AttachEulerSeries();
    m_series->clear();
    // The limit itself is excluded: with 25, an error of 25.0 is dropped and 24.9 is drawn. Text
    // that is no number filters nothing out.
    const double threshold = StrToValue(m_errorEdit->text().toStdString());
    for (const EulerMark &mark : EulerMarks(m_parts.state->eulersolutions, threshold)) {
        const arofintM &ramp = mark.blue ? m_parts.blueramp : m_parts.redramp;
        // The ramps come from the caller and may be shorter than expected; with an empty one even
        // index 0 falls back to the default colour instead of reading past the end.
        const int color = mark.color < int(ramp.size()) ? ramp[std::size_t(mark.color)]
                                                        : plot::kColorDefault;
        m_series->addXY(mark.x, mark.z, QString(), color);
    }
    if (plot::Chart *owner = ownerOfSeries())
        owner->update();
}

void EulerWindow::clearSolutionSeries()
{
    if (!m_series)
        return;
    m_series->clear();
    if (plot::Chart *owner = ownerOfSeries())
        owner->update();
}

// Rebuilds one curve from the derivative slots the stations hold, without computing them; kind 0
// is the horizontal and 1 the vertical derivative.
void EulerWindow::drawDerivative(plot::LineSeries &series, int kind)
{
    const survey &s = m_parts.state->survdata;
    // With the fallback of 100, a stored derivative of 0.02 is drawn at 2.
    const double multiplier = m_parts.gradientsMultiplier ? m_parts.gradientsMultiplier() : 100.0;
    series.showInLegend = false;
    // Chosen on every draw because the survey's method may have changed since the last one.
    series.vertAxis = s.method == kMagnetics ? plot::AxisSide::Right : plot::AxisSide::Left;
    series.clear();
    // A gap in the curve travels as the colour of the point before it.
    for (const DerivativeCurvePoint &p : drawderiv(s.linepoints, s.method, kind, multiplier))
        series.addXY(p.x, p.y, QString(), p.breakAfter ? plot::kColorNone : plot::kColorDefault);
}

void EulerWindow::drawDerivatives()
{
    if (m_parts.horizontal)
        drawDerivative(*m_parts.horizontal, 0);
    if (m_parts.vertical)
        drawDerivative(*m_parts.vertical, 1);
    if (m_parts.dataGraph)
        m_parts.dataGraph->update();
}

// Wipes what this window drew on charts it does not own. The solutions and the derivative slots
// stay, so opening it again can redraw both without a calculation.
void EulerWindow::closeEvent(QCloseEvent *event)
{
    clearSolutionSeries();
    for (plot::LineSeries *s : {m_parts.horizontal, m_parts.vertical})
        if (s)
            s->clear();
    if (m_parts.dataGraph)
        m_parts.dataGraph->update();
    QWidget::closeEvent(event);
}

void EulerWindow::stage(const QString &text)
{
    if (m_parts.setStage)
        m_parts.setStage(text);
}

} // namespace kestrane
