/*
 * Turns a survey line's refraction, TDEM, VES or MT data into pairs of observed and computed
 * curves and draws them in a tool window whose title shows their mean misfit. The collectors need
 * no window: they fill a SoundingCurves with points, the x positions of missing values and the
 * misfit totals. DrawData() then fetches the line through lineSource, collects, lets both curve
 * sets rebuild their series and fills them, with breaks at the missing positions. Curve i of the
 * observed set and curve i of the computed set form a pair, and the click, wheel and visibility
 * code relies on that shared index.
 */
#include "soundings/ui/sounding_plots.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/plot_column.h"
#include "charts/window_placement.h"
#include "numerics/color_values.h"
#include "numerics/number_text.h"

namespace kestrane {

// ---- curves without a window ---------------------------------------------------------------

void SoundingCurves::resize(int n)
{
    // assign() drops earlier content, so the four lists end with exactly n empty slots and index k
    // means the same curve in each of them. The misfit totals are not reset.
    count = n;
    observed.assign(std::size_t(n), {});
    computed.assign(std::size_t(n), {});
    observedGaps.assign(std::size_t(n), {});
    computedGaps.assign(std::size_t(n), {});
}

// Both values have to be present: nothing here tests for a missing one, so the collectors check
// before they call.
void SoundingCurves::addPair(double o, double c)
{
    misfitSum += CurveMisfit(o, c);
    ++misfitCount;
}

// The difference is taken relative to the larger magnitude, so swapping the arguments changes
// nothing: 100 against 80 gives 20 / 100 = 0.2. The 1e-7 keeps two zeros from dividing by zero and
// gives 0 for them.
double CurveMisfit(double observed, double computed)
{
    return std::abs(observed - computed) / (std::max(std::abs(observed), std::abs(computed)) + 1e-7);
}

// Keeps the points in their given order and puts a missing-valued point between two neighbours
// when a gap lies strictly between their x values. Points at 0, 10 and 20 with gaps at 12 and 15
// become 0, 10, 12 (missing), 20: one break is enough to part the line. The gaps are taken by
// value because they are sorted here.
std::vector<std::pair<double, double>> CurveWithBreaks(const std::vector<std::pair<double, double>> &points,
                                                       std::vector<double> gaps)
{
    std::sort(gaps.begin(), gaps.end());
    std::vector<std::pair<double, double>> out;
    out.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && !gaps.empty()) {
            // Neighbours may run in either direction, since the caller's points need not be sorted
            // by x.
            const double lo = std::min(points[i - 1].first, points[i].first);
            const double hi = std::max(points[i - 1].first, points[i].first);
            // upper_bound skips gaps equal to lo and the test below drops those equal to hi, so a
            // gap at the x of a drawn point does not cut the line.
            const auto g = std::upper_bound(gaps.begin(), gaps.end(), lo);
            if (g != gaps.end() && *g < hi)
                out.push_back({*g, kMissing});
        }
        out.push_back(points[i]);
    }
    return out;
}

namespace {

// Lets callers index arrays of unequal length: a position past the end reads as a missing value.
double at(const arofdoubleM &v, std::size_t i) { return i < v.size() ? v[i] : kMissing; }

// Stations' values per curve k: the observed point, then the computed one when both exist.
// A station without them leaves a gap in the curves it does not reach.
void addStationValue(SoundingCurves &out, int k, double x, double o, double c)
{
    // This local name hides the helper at() for the rest of the function.
    const std::size_t at = std::size_t(k);
    if (isMissing(o)) {
        out.observedGaps[at].push_back(x);
        out.computedGaps[at].push_back(x);
        return;
    }
    out.observed[at].push_back({x, o});
    if (isMissing(c)) {
        out.computedGaps[at].push_back(x);
        return;
    }
    out.computed[at].push_back({x, c});
    out.addPair(o, c);
}

} // namespace

// One curve per shot, with each point at the midpoint between source and receiver: a source at 10
// and a receiver at 30 give x = 20. Unlike in addStationValue(), the two values are handled apart,
// so a computed time is kept where the observed one is missing.
SoundingCurves SRTCurves(const adatasurv &shots)
{
    SoundingCurves out;
    out.resize(int(shots.size()));
    for (std::size_t j = 0; j < shots.size(); ++j) {
        const aasource &s = shots[j];
        for (std::size_t k = 0; k < s.receiverx.size(); ++k) {
            const double mid = (s.receiverx[k] + s.x) / 2;
            const double o = at(s.times, k), c = at(s.calctimes, k);
            if (!isMissing(o))
                out.observed[j].push_back({mid, o});
            else
                out.observedGaps[j].push_back(mid);
            if (!isMissing(c))
                out.computed[j].push_back({mid, c});
            else
                out.computedGaps[j].push_back(mid);
            // A receiver without an observed time is drawn but has nothing to compare.
            if (!isMissing(o) && !isMissing(c))
                out.addPair(o, c);
        }
    }
    return out;
}

// One curve per entry of data.times, running across the stations. A station with fewer values than
// there are times leaves gaps in the remaining curves.
SoundingCurves TEMCurves(const ProfileData &data, bool timeDomain)
{
    SoundingCurves out;
    out.resize(int(data.times.size()));
    // Slot 1 holds the time-domain arrays; only the first array inside the chosen slot is read.
    const std::size_t comp = timeDomain ? 1 : 0;
    for (const StationData &s : data.stations) {
        // The station still has to record a gap in every curve. Merely skipping it would let the
        // line join its neighbours straight across it.
        if (s.dobs[comp].empty()) {
            for (int k = 0; k < out.count; ++k)
                addStationValue(out, k, s.x, kMissing, kMissing);
            continue;
        }
        const arofdoubleM &obs = s.dobs[comp][0];
        // A named empty vector lets calc bind to either branch without a copy, and at() then
        // reports every computed value of this station as missing.
        const arofdoubleM empty;
        const arofdoubleM &calc = s.dcalc[comp].empty() ? empty : s.dcalc[comp][0];
        for (int k = 0; k < out.count; ++k)
            addStationValue(out, k, s.x, at(obs, std::size_t(k)), at(calc, std::size_t(k)));
    }
    return out;
}

// The station with the most readings sets the number of curves, and shorter ones are padded with
// missing values. With stations of 3 and 5 readings there are five curves, and the first station
// leaves gaps in the last two.
SoundingCurves VESCurves(const starr &stations)
{
    std::size_t n = 0;
    for (const statp &s : stations)
        n = std::max(n, s.readings.size());
    SoundingCurves out;
    out.resize(int(n));
    for (const statp &s : stations)
        for (std::size_t k = 0; k < n; ++k) {
            const bool has = k < s.readings.size();
            addStationValue(out, int(k), s.position, has ? s.readings[k].rhoobs : kMissing,
                            has ? s.readings[k].rhocalc : kMissing);
        }
    return out;
}

// Stations are joined by position in their period lists, not by the period itself: curve k links
// the k-th entry of each station, whatever its value.
SoundingCurves MTCurves(const tmstations &stations, bool phase)
{
    std::size_t n = 0;
    for (const tmstation &s : stations)
        n = std::max(n, s.periods.size());
    SoundingCurves out;
    out.resize(int(n));
    for (const tmstation &s : stations)
        for (std::size_t k = 0; k < n; ++k) {
            // The period list decides how far a station reaches; values beyond it are ignored even
            // if the data arrays are longer.
            const bool has = k < s.periods.size();
            addStationValue(out, int(k), s.position, has ? at(phase ? s.phaseobs : s.rhoobs, k) : kMissing,
                            has ? at(phase ? s.phasecalc : s.rhocalc, k) : kMissing);
        }
    return out;
}

// The mean misfit in percent: a sum of 0.3 over 6 pairs gives 100 * 0.3 / 6 = 5. Without pairs the
// result is empty, which avoids a division by zero and tells DrawData() to leave the title alone.
QString MisfitCaption(const QString &prefix, const SoundingCurves &curves)
{
    if (curves.misfitCount == 0)
        return {};
    return prefix + QString::fromStdString(ValueToStr(100.0 * curves.misfitSum / curves.misfitCount, 0, true))
        + QStringLiteral(" %");
}

// ---- the window ----------------------------------------------------------------------------

namespace {

// The texts stay plain literals so that the table can be static. QT_TRANSLATE_NOOP only marks
// caption and title for extraction; the constructor's tr() looks them up at run time.
struct KindSetup {
    const char *caption;
    const char *prefix;
    const char *curve;
    const char *title;
    const char *objectName;
};

// Rows are picked by the enumerator's integer value, so their order has to follow that of
// SoundingPlotKind, and a new kind needs its row in the matching place.
const KindSetup &setupOf(SoundingPlotKind k)
{
    static const KindSetup s[] = {
        {QT_TRANSLATE_NOOP("kestrane::SoundingPlotWindow", "SRT plot"), "SRT plot ", "s",
         QT_TRANSLATE_NOOP("kestrane::SoundingPlotWindow", "Seismic refraction data"), "seisfrm"},
        {QT_TRANSLATE_NOOP("kestrane::SoundingPlotWindow", "TDEM plot"), "TDEM plot ", "ch",
         QT_TRANSLATE_NOOP("kestrane::SoundingPlotWindow", "TDEM data"), "tdfrm"},
        {QT_TRANSLATE_NOOP("kestrane::SoundingPlotWindow", "VES plot"), "VES plot ", "sp",
         QT_TRANSLATE_NOOP("kestrane::SoundingPlotWindow", "VES data"), "vesfrm"},
        {QT_TRANSLATE_NOOP("kestrane::SoundingPlotWindow", "MT plot"), "MT plot ", "t",
         QT_TRANSLATE_NOOP("kestrane::SoundingPlotWindow", "MT data"), "mtfrm"},
    };
    return s[int(k)];
}

// The keys are written after SetDefaults() so that they replace the default palette instead of
// being overwritten by it.
void setKeys(multigraph &set, std::array<int, 4> keys)
{
    set.SetDefaults();
    set.keycolors = keys;
    set.colormode = 0;
}

} // namespace

// Creates the chart, adds the buttons or the section that the kind needs and connects the signals.
// No data is read here: the curves appear with the first DrawData().
SoundingPlotWindow::SoundingPlotWindow(SoundingPlotKind kind, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_kind(kind)
{
    const KindSetup &k = setupOf(kind);
    setObjectName(QString::fromLatin1(k.objectName));
    setWindowTitle(tr(k.caption));
    m_prefix = QString::fromLatin1(k.prefix);
    m_curvePrefix = QString::fromLatin1(k.curve);
    resize(600, 400);
    CentreOnOwnerWhenFirstShown(*this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    chart = new plot::Chart;
    chart->setObjectName(QStringLiteral("Chart1"));
    // Without tracking, Qt sends move events only while a button is held, and the readout fed by
    // onMoved() would not follow the pointer.
    chart->setMouseTracking(true);
    chart->setFocusPolicy(Qt::StrongFocus);
    chart->data().title.text = tr(k.title);
    chart->data().legend.checkBoxes = true;
    // Values of neighbouring points (a shot's receivers a few metres apart on a section-wide
    // axis) would print over each other and over the curves: each is drawn beside its point
    // where it covers nothing, or left out.
    chart->data().MarksNoOverlap = true;
    chart->data().MarksClearOfCurves = true;

    if (kind == SoundingPlotKind::Mt) {
        auto *bar = new QToolBar;
        auto *group = new QButtonGroup(this);
        resistivityButton = new QToolButton;
        resistivityButton->setObjectName(QStringLiteral("SpeedButton1"));
        resistivityButton->setText(QStringLiteral("r"));
        phaseButton = new QToolButton;
        phaseButton->setObjectName(QStringLiteral("SpeedButton2"));
        phaseButton->setText(QStringLiteral("f"));
        // The group is exclusive by default, and Qt changes the checked state before it emits
        // clicked, so showsPhase() already gives the new choice when the handler runs.
        for (QToolButton *b : {resistivityButton, phaseButton}) {
            b->setCheckable(true);
            group->addButton(b);
            bar->addWidget(b);
            connect(b, &QToolButton::clicked, this, [this] {
                setupAxes();
                DrawData();
            });
        }
        // setChecked() does not emit clicked, so this selects resistivity without starting a
        // redraw.
        resistivityButton->setChecked(true);
        layout->addWidget(bar);
    }
    if (kind == SoundingPlotKind::Srt) {
        auto *split = new QSplitter(Qt::Vertical);
        split->setObjectName(QStringLiteral("Splitter1"));
        PseudoSection2d1 = new TPseudoSection2d;
        PseudoSection2d1->setObjectName(QStringLiteral("PseudoSection2d1"));
        split->addWidget(chart);
        split->addWidget(PseudoSection2d1);
        layout->addWidget(split);
        // The curves' plot area and the velocity section's share their left and right edges,
        // whatever room each one's labels and the curves' legend take.
        auto *column = new plot::PlotColumn(this);
        column->add(chart);
        column->add(PseudoSection2d1);
        // The section needs its own release handler for the Ctrl gesture, because onReleased()
        // listens to the curves' chart and calls matchScale only for TDEM and MT.
        connect(PseudoSection2d1, &plot::Chart::mouseReleased, this, [this](plot::ChartMouseEvent *e) {
            if (e->modifiers.testFlag(Qt::ControlModifier) && matchScale)
                matchScale();
        });
    } else {
        layout->addWidget(chart);
    }

    observed.chart = chart;
    computed.chart = chart;
    if (kind == SoundingPlotKind::Srt || kind == SoundingPlotKind::Tem) {
        // The lowest byte is red, so the observed curves are black and the computed ones red. Four
        // equal keys give every curve of a set the same colour, however many there are.
        setKeys(observed, {0, 0, 0, 0});
        setKeys(computed, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF});
    } else {
        setKeys(observed, {0xFF00FF, 0x0000FF, 0x000080, 0x800080}); // fuchsia, red, maroon, purple
        setKeys(computed, {0xFFFF00, rgbColor(166, 202, 240), 0xFF0000, 0x800000}); // aqua … navy
    }
    setupAxes();

    connect(chart, &plot::Chart::seriesClicked, this, &SoundingPlotWindow::onSeriesClicked);
    connect(chart, &plot::Chart::mouseReleased, this, &SoundingPlotWindow::onReleased);
    connect(chart, &plot::Chart::mouseMoved, this, &SoundingPlotWindow::onMoved);
    connect(chart, &plot::Chart::legendWheel, this, &SoundingPlotWindow::onLegendWheel);
    // The recompute callback runs first so that DrawData() reads its results; without a callback a
    // double click still redraws.
    connect(chart, &plot::Chart::mouseDoubleClicked, this, [this](plot::ChartMouseEvent *) {
        if (recompute)
            recompute();
        DrawData();
    });
}

SoundingPlotWindow::~SoundingPlotWindow() = default;

// Only the MT window creates the buttons, so the other kinds answer false without touching them.
bool SoundingPlotWindow::showsPhase() const
{
    return m_kind == SoundingPlotKind::Mt && phaseButton && phaseButton->isChecked();
}

// Runs at construction and again on each MT button click, ahead of DrawData(), because the left
// axis depends on the quantity shown: resistivity is logarithmic with rounded limits, phase is
// linear without them.
void SoundingPlotWindow::setupAxes()
{
    plot::Axis &left = chart->leftAxis();
    plot::Axis &bottom = chart->bottomAxis();
    switch (m_kind) {
    case SoundingPlotKind::Srt:
        left.setLogarithmic(false);
        left.titleCaption = QStringLiteral("t,ms");
        bottom.titleCaption = QStringLiteral("x,m");
        break;
    case SoundingPlotKind::Tem:
        left.setLogarithmic(true);
        left.titleCaption = QStringLiteral("dB(t)/dt");
        bottom.titleCaption = QStringLiteral("x,m");
        break;
    case SoundingPlotKind::Ves:
        left.setLogarithmic(true);
        left.RoundedLimits = true;
        left.titleCaption = QStringLiteral("r");
        bottom.titleCaption = QStringLiteral("x");
        break;
    case SoundingPlotKind::Mt: {
        const bool phase = showsPhase();
        left.setLogarithmic(!phase);
        left.RoundedLimits = !phase;
        left.titleCaption = phase ? QStringLiteral("f") : QStringLiteral("r");
        bottom.titleCaption = QStringLiteral("x");
        break;
    }
    }
}

// Refraction and TDEM need their flag as well as data, while VES and MT go by their station lists
// alone. A TDEM line with times but no stations passes and yields curves without points.
bool SoundingPlotWindow::hasData(const tlinesd &line) const
{
    switch (m_kind) {
    case SoundingPlotKind::Srt: return line.hassrt && !line.srtdata.empty();
    case SoundingPlotKind::Tem: return line.hastem && !line.temdata.times.empty();
    case SoundingPlotKind::Ves: return !line.vesstations.empty();
    case SoundingPlotKind::Mt: return !line.mtdata.empty();
    }
    return false;
}

SoundingCurves SoundingPlotWindow::collect(const tlinesd &line) const
{
    switch (m_kind) {
    case SoundingPlotKind::Srt: return SRTCurves(line.srtdata);
    case SoundingPlotKind::Tem: return TEMCurves(line.temdata, line.temflag);
    case SoundingPlotKind::Ves: return VESCurves(line.vesstations);
    case SoundingPlotKind::Mt: return MTCurves(line.mtdata, showsPhase());
    }
    return {};
}

// Has an effect only for refraction, the one kind with a section. DrawData() calls it before
// relayout() so that the copied margins count in that layout.
void SoundingPlotWindow::alignToSection()
{
    if (!PseudoSection2d1)
        return;
    // The curves' plot area lines up with the velocity section's below.
    for (int index : {0, 2})
        chart->data().setMargin(index, PseudoSection2d1->data().margin(index));
    chart->leftAxis().LabelsSize = PseudoSection2d1->leftAxis().LabelsSize;
}

// Without a line or data it returns early and leaves the last drawing in place. The order matters:
// visibility is read before Apply(), points are added after it, and the axis offsets are set
// before relayout().
void SoundingPlotWindow::DrawData()
{
    const tlinesd *line = lineSource ? lineSource() : nullptr;
    if (!line || !hasData(*line))
        return;
    alignToSection();
    const SoundingCurves curves = collect(*line);
    const int n = curves.count;
    // A redraw with the same number of curves keeps the user's choice of curves.
    std::vector<bool> keep;
    // Only the observed set is asked; its flag is later given to both curves of the pair.
    if (n == m_lastCount)
        for (plot::LineSeries *s : observed.curves)
            keep.push_back(s->active);
    for (multigraph *set : {&observed, &computed}) {
        set->curvecount = n;
        // Apply() brings the set to n series and empties those it keeps, so the points added below
        // do not pile up on the previous ones.
        set->Apply();
    }
    for (int i = 0; i < n; ++i) {
        plot::LineSeries *o = observed.curves[std::size_t(i)];
        plot::LineSeries *c = computed.curves[std::size_t(i)];
        // keep is empty when the number of curves has changed, and then every curve starts
        // visible.
        const bool on = keep.empty() ? true : bool(keep[std::size_t(i)]);
        o->active = on;
        c->active = on;
        o->showInLegend = true;
        c->showInLegend = false;
        o->title = m_curvePrefix + QString::number(i + 1);
        c->title = o->title;
        o->LegendPartner = c;
        if (m_kind == SoundingPlotKind::Srt)
            c->pointer.visible = false;
        const std::size_t at = std::size_t(i);
        for (const auto &[x, y] : CurveWithBreaks(curves.observed[at], curves.observedGaps[at]))
            o->addXY(x, y);
        // The computed curve runs along x.
        auto sorted = curves.computed[at];
        // A stable sort leaves points at equal x in the order they were collected. The observed
        // points above are not sorted and follow the collector's order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[x, y] : CurveWithBreaks(sorted, curves.computedGaps[at]))
            c->addXY(x, y);
    }
    m_lastCount = n;
    keepPointsInside();
    const QString caption = MisfitCaption(m_prefix, curves);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    chart->relayout();
    chart->update();
}

void SoundingPlotWindow::keepPointsInside()
{
    // The automatic range ends at the extreme values; the room kept inside both ends holds their
    // markers and the value printed above the highest marker, which would otherwise sit on the
    // frame or be cut off by it.
    int pointer = 0;
    int mark = 0;
    for (const multigraph *set : {&observed, &computed})
        for (const plot::LineSeries *s : set->curves) {
            // With a visible pointer of size 4 by 4, a font height of 13.2 and an arrow of 8,
            // pointer is 4 + 1 = 5 and mark is 4 + 1 + 16 + 8 = 29. The offsets below become 7 at
            // the minimum and 31 at the maximum. A negative arrow length counts as 0.
            const int radius = s->pointer.visible ? std::max(s->pointer.horizSize, s->pointer.vertSize) : 0;
            if (s->pointer.visible)
                pointer = std::max(pointer, s->pointer.vertSize + 1);
            if (s->marks.visible) {
                const double h = QFontMetricsF(plot::toQFont(s->marks.font)).height() + 2;
                mark = std::max(mark, radius + 1 + int(std::ceil(h)) + std::max(0, s->marks.arrowLength));
            }
        }
    plot::Axis &left = chart->leftAxis();
    left.MinimumOffset = pointer + 2;
    left.MaximumOffset = std::max(pointer, mark) + 2;
}

// An index that has no curve counts as not hidden, so asking before the first DrawData() gives
// false.
bool SoundingPlotWindow::channelHidden(int k) const
{
    if (k < 0 || std::size_t(k) >= observed.curves.size())
        return false;
    return !observed.curves[std::size_t(k)]->active;
}

// Isolates one pair until onReleased() restores the flags saved here. The axes are locked before
// any curve is hidden, so that relayout() does not fit them to the pair that is left. A click on
// no series, or with SettingsClick set, is not marked as handled.
void SoundingPlotWindow::onSeriesClicked(plot::ChartMouseEvent *e)
{
    if (!e->series || chart->SettingsClick)
        return;
    // Either curve of a pair may be hit, and its position within its own set names the pair; -1
    // means that the series is not in this set.
    const auto find = [&](const multigraph &set) {
        const auto it = std::find(set.curves.begin(), set.curves.end(), e->series);
        return it == set.curves.end() ? -1 : int(it - set.curves.begin());
    };
    int pair = find(observed);
    if (pair < 0)
        pair = find(computed);
    if (pair < 0)
        return;
    // The clicked pair alone while the button is held, on the axes as they stand.
    chart->leftAxis().RangeLocked = true;
    chart->bottomAxis().RangeLocked = true;
    m_savedObserved.clear();
    m_savedComputed.clear();
    for (std::size_t i = 0; i < observed.curves.size(); ++i) {
        m_savedObserved.push_back(observed.curves[i]->active);
        m_savedComputed.push_back(computed.curves[i]->active);
        const bool on = int(i) == pair;
        observed.curves[i]->active = on;
        computed.curves[i]->active = on;
    }
    chart->data().legend.firstItem = pair;
    m_alone = true;
    e->handled = true;
    chart->relayout();
    chart->update();
}

void SoundingPlotWindow::onReleased(plot::ChartMouseEvent *e)
{
    if (m_alone) {
        // A redraw while the button is held can change the number of curves, so the loop also
        // stops at the end of the saved flags.
        for (std::size_t i = 0; i < observed.curves.size() && i < m_savedObserved.size(); ++i) {
            observed.curves[i]->active = m_savedObserved[i];
            computed.curves[i]->active = m_savedComputed[i];
        }
        chart->leftAxis().RangeLocked = false;
        chart->bottomAxis().RangeLocked = false;
        m_alone = false;
        chart->relayout();
        chart->update();
    }
    if (e->modifiers.testFlag(Qt::ControlModifier) && matchScale
        && (m_kind == SoundingPlotKind::Tem || m_kind == SoundingPlotKind::Mt))
        matchScale();
}

void SoundingPlotWindow::onMoved(plot::ChartMouseEvent *e)
{
    chart->setFocus();
    if (!readout)
        return;
    const plot::Axis &b = chart->bottomAxis();
    const plot::Axis &l = chart->leftAxis();
    // Each pixel goes to an axis value, then to its display value, then to text in that axis's
    // label format, x before y.
    readout(b.labelText(b.displayValue(b.pixelToValue(e->pos.x()))) + QLatin1Char(' ')
            + l.labelText(l.displayValue(l.pixelToValue(e->pos.y()))));
}

// Moves the pattern of visible curves by one place: with curves 1 and 2 of 0..4 shown, down gives
// 2 and 3. It stops once the curve at that end is visible, so no shown curve is pushed off the
// end.
void SoundingPlotWindow::slideVisible(bool down)
{
    const int n = int(observed.curves.size());
    if (n == 0)
        return;
    auto obs = [&](int i) { return observed.curves[std::size_t(i)]; };
    auto follow = [&](int i) { computed.curves[std::size_t(i)]->active = obs(i)->active; };
    int &p = chart->data().legend.firstItem;
    p = chart->data().layout().legendFirst; // where the layout really put it
    const int shown = int(chart->data().layout().legendItems.size());
    if (down) {
        if (obs(n - 1)->active)
            return;
        // Running from the far end means each flag is copied from a neighbour that has not been
        // changed yet; the opposite order would spread one flag over all curves.
        for (int i = n - 1; i > 0; --i) {
            obs(i)->active = obs(i - 1)->active;
            follow(i);
        }
        obs(0)->active = false;
        follow(0);
        // The legend scrolls along by one row: p = 3 with 10 rows shown gives min(12, 4) = 4. With
        // a single row shown it stays, min(3, 4) = 3.
        p = std::min(p + shown - 1, p + 1);
    } else {
        if (obs(0)->active)
            return;
        for (int i = 0; i < n - 1; ++i) {
            obs(i)->active = obs(i + 1)->active;
            follow(i);
        }
        obs(n - 1)->active = false;
        follow(n - 1);
        p = std::max(0, p - 1);
    }
    chart->relayout();
    chart->update();
}

void SoundingPlotWindow::onLegendWheel(plot::ChartMouseEvent *e, int notches)
{
    // One slide per notch, and negative notches move down: -2 slides the visible curves down
    // twice.
    for (int k = 0; k < std::abs(notches); ++k)
        slideVisible(notches < 0);
    e->handled = true;
}

} // namespace kestrane
