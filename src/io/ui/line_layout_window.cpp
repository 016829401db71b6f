// The survey's headers before Qt's, whose "slots" keyword clashes with their names.
#include "interp/layout_services.h"
#include "survey/auto_lines.h"
#include "survey/line_projection.h"
#include "survey/polygon/polygon_geometry.h"
#include "numerics/number_text.h"

#include "io/ui/line_layout_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "charts/translated_error.h"
#include "charts/contour/isoline_image.h"
#include "charts/contour/pseudo_section.h"
#include "charts/grad_palette.h"
#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"
#include "charts/plot/plan_picture.h"
#include "charts/plot/series.h"

namespace kestrane {

namespace {

// Station colours: a station whose active flag is set is drawn blue, the others white. During a
// stroke onMove uses the same pair to tell the stations already ordered on the current line from
// the rest.
constexpr int kBlue = plot::kColorBlue;
constexpr int kWhite = plot::kColorWhite;
constexpr int kLime = 0x00FF00;
// A press this near a point (in pixels) hits it.
constexpr double kHitPixels = 5.0;

// The object name is passed apart from the caption because captions go through tr() and change
// with the language, while the name stays fixed for lookups. The bar is the button's parent and
// deletes it.
QToolButton *toolButton(QToolBar *bar, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    bar->addWidget(b);
    return b;
}

QString number(double v) { return QString::fromStdString(ValueToStr(v, 0, true)); }

// Adapter that lets a line builder drive the window through the LineLayoutDialog interface without
// knowing the widget class. It keeps no state of its own: each call is forwarded to the window,
// whose m_dialog owns this object, so the reference stays valid for the adapter's life.
class FormsurvDialog : public LineLayoutDialog
{
public:
    explicit FormsurvDialog(LineSettingsWindow &w) : m_w(w) {}
    void load(const survey &s, int activeLine) override { m_w.load(s, activeLine); }
    void createLinesAuto() override { m_w.createLinesAuto(); }
    bool exec() override { return m_w.showModal(); }
    void restore() override { m_w.restore(); }
    void gotoInterpretationMode() override { m_w.gotoInterpretationMode(); }
    survey takeSurvey() override { return m_w.takeSurvey(); }

private:
    LineSettingsWindow &m_w;
};

} // namespace

// The window edits one LineLayout, reached through m_w. That reference is bound to *m_layout here,
// so m_layout must be declared before m_w and its object never replaced; load() assigns into it
// instead. Station flags, polylines and the spin box are the shared state: commands change them,
// usually call AssignStationsToLine to regroup stations, then ProjectOnActiveLine and RedrawPlan.
// The spin box counts lines from 1 with 0 for none, while indices into polylines and lines count
// from 0, hence the many "value() - 1".
LineSettingsWindow::LineSettingsWindow(QWidget *parent, LineLayoutServices s)
    : QDialog(parent), services(std::move(s)), m_layout(std::make_unique<LineLayout>()),
      m_w(*m_layout), m_dialog(std::make_unique<FormsurvDialog>(*this))
{
    setObjectName(QStringLiteral("Formsurv"));
    setWindowTitle(tr("Line settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    mapButton = toolButton(bar, "SpeedButton8", tr("Map"),
                              tr("Load map as background, or hide map (right click)"));
    aerialButton = toolButton(bar, "SpeedButton10", tr("Bing"),
                               tr("Load bing map.") + QLatin1Char('\n')
                                   + tr("Coordinates should be in UTM."));
    newLineButton = toolButton(
        bar, "SpeedButton1", tr("New line"),
        tr("Add new line. Use left mouse button on plot to add line point") + QLatin1Char('\n')
            + tr("and right button to close line.") + QLatin1Char('\n')
            + tr("Use Right click on button for extra options."));
    newLineButton->setCheckable(true);
    selectButton = toolButton(
        bar, "SpeedButton3", tr("Select"),
        tr("Activate points in selection rectangle. Points will belong to current line. Click on "
           "point allow to")
            + QLatin1Char('\n') + tr("add or remove to/ from current line."));
    removeButton = toolButton(bar, "SpeedButton7", tr("Remove"), tr("Remove active line"));
    removeAllButton = toolButton(bar, "SpeedButton2", tr("Remove all"), tr("Remove all lines"));
    activeLineSpin = new QSpinBox(bar);
    activeLineSpin->setObjectName(QStringLiteral("SpinEdit2"));
    activeLineSpin->setToolTip(tr("Active line index"));
    activeLineSpin->setRange(0, 0);
    bar->addWidget(activeLineSpin);
    tableButton = toolButton(bar, "SpeedButton9", tr("Table"), tr("Set coordinates in table"));
    scaleButton = toolButton(bar, "SpeedButton6", tr("1:1"),
                              tr("Choose  plot scale 1:1 or for  best fitting"));
    auto *perc = new QLabel(tr("perc"), bar);
    bar->addWidget(perc);
    bandWidthSpin = new QSpinBox(bar);
    bandWidthSpin->setObjectName(QStringLiteral("SpinEdit1"));
    bandWidthSpin->setToolTip(tr("Wideness of selection rectangle,%"));
    bandWidthSpin->setRange(1, 100);
    bandWidthSpin->setValue(15);
    bar->addWidget(bandWidthSpin);
    lineNameEdit = new QLineEdit(bar);
    lineNameEdit->setObjectName(QStringLiteral("Edit1"));
    lineNameEdit->setToolTip(tr("Line name"));
    bar->addWidget(lineNameEdit);
    interpretationButton = toolButton(bar, "SpeedButton4", tr("Interpretation"),
                              tr("Goto Interpretation mode"));
    layout->addWidget(bar);
    // Created hidden; showRefusal() shows it when leaving is refused, and RedrawPlan hides it
    // again once a polyline has a vertex.
    drawLineFirstLabel = new QLabel(
        tr("Draw a line first: the window closes once a line has a point. Press \"New line\", "
           "click its points on the plan and close it with a right click."),
        this);
    drawLineFirstLabel->setObjectName(QStringLiteral("drawLineFirstLabel"));
    drawLineFirstLabel->setWordWrap(true);
    drawLineFirstLabel->setMargin(4);
    QFont bold = drawLineFirstLabel->font();
    bold.setBold(true);
    drawLineFirstLabel->setFont(bold);
    QPalette red = drawLineFirstLabel->palette();
    red.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
    drawLineFirstLabel->setPalette(red);
    drawLineFirstLabel->hide();
    layout->addWidget(drawLineFirstLabel);

    plan = new plot::Chart(this);
    plan->setObjectName(QStringLiteral("Chart1"));
    // The plan needs keyboard focus because the temporary brush is switched by key presses that
    // eventFilter catches on this widget.
    plan->setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt delivers move events only while a button is held; the status line, the
    // rubber line, the brush circle and the station tip all follow a free mouse.
    plan->setMouseTracking(true);
    layout->addWidget(plan, 1);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(statusLabel);

    plot::ChartData &d = plan->data();
    d.legend.visible = false;
    stationSeries = d.addSeries<plot::PointSeries>();
    // Colours are given point by point in RedrawPlan and replaced in place by RecolourStations, so
    // point i of this series must stay station i of allpoints.
    stationSeries->colorEachPoint = true;
    stationSeries->marks.visible = true;
    // Dense stations would print their labels into one band: the ones in the way are left out.
    d.MarksNoOverlap = true;
    stationSeries->pointer.style = plot::PointerStyle::Circle;
    stationSeries->pointer.horizSize = stationSeries->pointer.vertSize = 3;
    // All polylines share this one series. m_vertexOfPoint, rebuilt with it in RedrawPlan, tells
    // which polyline and vertex a point stands for.
    lineSeries = d.addSeries<plot::LineSeries>();
    lineSeries->colorEachPoint = true;
    lineSeries->marks.visible = true;
    lineSeries->pointer.visible = true;
    lineSeries->pointer.horizSize = lineSeries->pointer.vertSize = 2;
    lineSeries->linePen.color = plot::kColorBlack;
    footSeries = d.addSeries<plot::PointSeries>();
    footSeries->color = kLime;
    footSeries->pointer.horizSize = footSeries->pointer.vertSize = 2;
    rubberSeries = d.addSeries<plot::LineSeries>();
    rubberSeries->color = plot::kColorRed;
    rubberSeries->linePen.color = plot::kColorRed;
    rubberSeries->pointer.visible = false;
    bandSeries = d.addSeries<plot::LineSeries>();
    bandSeries->color = plot::kColorBlack;
    bandSeries->linePen.color = plot::kColorBlack;
    bandSeries->pointer.visible = false;
    for (plot::Series *series : {static_cast<plot::Series *>(stationSeries),
                                 static_cast<plot::Series *>(lineSeries),
                                 static_cast<plot::Series *>(footSeries),
                                 static_cast<plot::Series *>(rubberSeries),
                                 static_cast<plot::Series *>(bandSeries)}) {
        series->showInLegend = false;
        series->NoSettings = true;
    }
    // The rubber line and the band do not widen the plan.
    rubberSeries->NoAutoX = rubberSeries->NoAutoY = true;
    bandSeries->NoAutoX = bandSeries->NoAutoY = true;
    plan->leftAxis().titleCaption =
        QStringLiteral("<font name=arial>Y<font name=arial size=-2>m");
    plan->bottomAxis().titleCaption =
        QStringLiteral("<font name=arial>X<font name=arial size=-2>m");
    // The plan starts with equal scales on both axes; scaleButton switches this value between 1
    // and 0.
    plan->leftAxis().EqualScale = 1;

    backgroundMenu = new QMenu(this);
    backgroundMenu->addAction(tr("Map"), this, &LineSettingsWindow::LoadMapBackground);
    backgroundMenu->addAction(tr("Topography"), this, [this] { MapFromValues(0); });
    backgroundMenu->addAction(tr("Gravity"), this, [this] { MapFromValues(1); });
    backgroundMenu->addAction(tr("Magnetic"), this, [this] { MapFromValues(2); });

    lineMenu = new QMenu(this);
    lineMenu->addAction(tr("Set line coordinates"), this, &LineSettingsWindow::setLineCoordinates);
    nearPointAction = lineMenu->addAction(tr("Cursor to near point"));
    nearPointAction->setCheckable(true);
    nearPointAction->setChecked(true);
    lineMenu->addAction(tr("Invert line "), this, &LineSettingsWindow::invertLine);
    lineMenu->addAction(tr("Create lines auto"), this, &LineSettingsWindow::createLinesAuto);
    QMenu *selector = lineMenu->addMenu(tr("Selector"));
    SelectorLines = selector->addAction(tr("Lines"), this, [this] { setSelector(Lines); });
    SelectorP2P = selector->addAction(tr("Cursor p2p"), this, [this] { setSelector(CursorP2P); });
    SelectorSE = selector->addAction(tr("Cursor se"), this, [this] { setSelector(CursorSE); });
    for (QAction *a : {SelectorLines, SelectorP2P, SelectorSE})
        a->setCheckable(true);
    // The ticks are set from m_mode each time the menu opens. Choosing a checkable action flips
    // its own tick, and setSelector can also be called from code, so the actions alone would not
    // show one consistent mode.
    connect(selector, &QMenu::aboutToShow, this, [this] {
        SelectorLines->setChecked(m_mode == Lines);
        SelectorP2P->setChecked(m_mode == CursorP2P);
        SelectorSE->setChecked(m_mode == CursorSE);
    });

    // The background buttons and the drawing button tell the mouse buttons apart.
    for (QToolButton *b : {mapButton, aerialButton, newLineButton})
        b->installEventFilter(this);
    // The plan's filter handles the brush keys and the wheel; presses, moves and releases of the
    // mouse arrive through the chart's own signals connected below.
    plan->installEventFilter(this);
    connect(selectButton, &QToolButton::clicked, this, &LineSettingsWindow::bandSelection);
    connect(removeButton, &QToolButton::clicked, this, &LineSettingsWindow::removeActiveLine);
    connect(removeAllButton, &QToolButton::clicked, this, &LineSettingsWindow::removeAllLines);
    connect(tableButton, &QToolButton::clicked, this, &LineSettingsWindow::EditStationTable);
    // The new scale takes effect through relayout(), which has to come before the repaint; the
    // series themselves are unchanged, so no RedrawPlan is needed.
    connect(scaleButton, &QToolButton::clicked, this, [this] {
        plan->leftAxis().EqualScale = plan->leftAxis().EqualScale ? 0 : 1;
        plan->relayout();
        plan->update();
    });
    connect(interpretationButton, &QToolButton::clicked, this,
            &LineSettingsWindow::gotoInterpretationMode);
    connect(bandWidthSpin, &QSpinBox::valueChanged, this, [this] { RedrawPlan(); });
    connect(activeLineSpin, &QSpinBox::valueChanged, this, &LineSettingsWindow::spinChanged);
    // textEdited fires for typing but not for setText, so the name RedrawPlan puts into the field
    // is not written back to a line. With the spin at 0 the index is -1 and the text goes nowhere.
    connect(lineNameEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int line = activeLineSpin->value() - 1;
        if (line >= 0 && std::size_t(line) < m_w.s.lines.size())
            m_w.s.lines[std::size_t(line)].name = text.toStdString();
    });
    // The brush is a circle around the mouse.
    plan->data().OnAfterDraw = [this](QPainter &p, plot::ChartData &) {
        // m_mouse starts at (-1, -1), so no circle is drawn before the mouse has first moved over
        // the plan.
        if (!m_brush || m_mouse.x() < 0)
            return;
        p.save();
        p.setPen(QPen(Qt::darkGray, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(m_mouse), m_radius, m_radius);
        p.restore();
    };
    // Built after the chart because it works on *plan; background(), hideBackground() and the map
    // commands use it without a null check.
    m_bg = std::make_unique<PlanBackground>(*plan);
    connect(plan, &plot::Chart::mousePressed, this, &LineSettingsWindow::onPress);
    connect(plan, &plot::Chart::mouseMoved, this, &LineSettingsWindow::onMove);
    connect(plan, &plot::Chart::mouseReleased, this, &LineSettingsWindow::onRelease);
    resize(900, 700);
}

// Defined here and not in the header, where LineLayout, LineLayoutDialog and PlanBackground are
// only forward declared: the unique_ptr members need the complete types to delete them.
LineSettingsWindow::~LineSettingsWindow() = default;

int LineSettingsWindow::activeIndex() const { return std::max(0, activeLineSpin->value() - 1); }

// --- The road in and out ------------------------------------------------------------------

void LineSettingsWindow::load(const survey &s, int activeLine)
{
    // Assigning into the existing object keeps m_w, and the references handed out by layout(),
    // valid. The previous layout is dropped whole, so nothing of an earlier survey remains.
    m_w = LineLayout{};
    m_w.s = s;
    for (const tlinesd &line : s.lines)
        m_w.polylines.push_back(line.polyline);
    m_drawing = false;
    newLineButton->setChecked(false);
    drawLineFirstLabel->hide();
    // The polylines must be copied by now, since SetActiveLine takes the spin's range from their
    // number. A negative index selects the first line.
    SetActiveLine(std::max(activeLine, 0));
    RefreshPlan(false);
    // Taken last, after RefreshPlan has run AssignStationsToLine on the layout, so restore()
    // returns to the polylines as the window first showed them and not to the raw input.
    m_loadedPolylines = m_w.polylines;
}

// Replaces the layout's lines through the free function CreateLinesAuto, ends drawing and selects
// the last line found. The spin is set with its signals blocked, so spinChanged does not run; the
// projection and the drawing follow explicitly once range and value agree.
void LineSettingsWindow::createLinesAuto()
{
    CreateLinesAuto(m_w);
    m_drawing = false;
    newLineButton->setChecked(false);
    const int count = int(m_w.polylines.size());
    const QSignalBlocker block(activeLineSpin);
    activeLineSpin->setRange(count > 0 ? 1 : 0, count);
    activeLineSpin->setValue(count);
    setEnabledSpin();
    ProjectOnActiveLine();
    RedrawPlan();
}

// Prepares the spin and the plan, runs the dialog, and after OK goes over the lines once more so
// that the survey leaves with each line's stations projected. After a cancel the layout stays as
// edited; putting the polylines back is the caller's step, through restore().
bool LineSettingsWindow::showModal()
{
    const int count = int(m_w.polylines.size());
    {
        const QSignalBlocker block(activeLineSpin);
        // A single line is selected even if the spin still stands at 0. The range has to grow
        // first, as QSpinBox would clamp setValue(1) to an old maximum of 0.
        if (activeLineSpin->value() == 0 && count == 1)
            activeLineSpin->setRange(0, 1), activeLineSpin->setValue(1);
        activeLineSpin->setRange(count > 0 ? 1 : 0, count);
    }
    setEnabledSpin();
    ProjectOnActiveLine();
    RedrawPlan();
    if (QDialog::exec() != QDialog::Accepted)
        return false;
    // Every line's stations projected on it, the first line last.
    for (int line = int(m_w.s.lines.size()) - 1; line >= 0; --line) {
        {
            const QSignalBlocker block(activeLineSpin);
            // ProjectOnActiveLine takes its line from the spin, so the spin walks along: with
            // three lines it goes 3, 2, 1. Blocked signals keep spinChanged from redrawing the
            // plan on each step.
            activeLineSpin->setValue(line + 1);
        }
        // The flags must be this line's before projecting; otherwise the stations marked for the
        // line handled before would still be the active ones.
        markLineStations(line);
        ProjectOnActiveLine();
    }
    // The loop ends on the first line, and the two stored indices are brought in step with it
    // before the last projection.
    m_w.s.activeline = 0;
    m_w.activeLineIndex = 0;
    ProjectOnActiveLine();
    return true;
}

// Stations are first assigned with the edited polylines, then the polylines saved by load()
// replace them. Only the polylines come from that saved copy; coordinates edited meanwhile are not
// undone here.
void LineSettingsWindow::restore()
{
    m_w.activeLineIndex = activeIndex();
    AssignStationsToLine(m_w, false);
    m_w.polylines = m_loadedPolylines;
}

// Leaves the window as OK does, after dropping lines without stations. AssignStationsToLine comes
// first so that pointindex, which decides what is dropped, reflects the current flags. A lone line
// is kept even when it has no station.
void LineSettingsWindow::gotoInterpretationMode()
{
    ProjectOnActiveLine();
    m_w.activeLineIndex = activeIndex();
    AssignStationsToLine(m_w, false);
    std::vector<tlinesd> &lines = m_w.s.lines;
    if (lines.size() > 1) {
        // Walks backwards so that an erase does not shift the indices still to be visited. A line
        // and its polyline go together, because both vectors are addressed with the same index.
        for (int i = int(lines.size()) - 1; i >= 0; --i) {
            if (!lines[std::size_t(i)].pointindex.empty())
                continue;
            lines.erase(lines.begin() + i);
            if (std::size_t(i) < m_w.polylines.size())
                m_w.polylines.erase(m_w.polylines.begin() + i);
        }
        // Numbers run from 1 without gaps again: if the second of three lines was dropped, the
        // former third becomes 2.
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i].linenumber = double(i + 1);
    }
    // done() applies its own test as well, so having a line is not enough: some polyline must hold
    // a vertex before the window closes.
    if (!lines.empty())
        done(QDialog::Accepted);
    else
        showRefusal();
}

// Hands back a copy, so the window's layout stays usable and the call may be repeated.
survey LineSettingsWindow::takeSurvey() { return m_w.s; }

// One vertex in one polyline is enough. The test looks at the drawn polylines and not at the
// survey's lines, which may exist with nothing drawn.
bool LineSettingsWindow::canClose() const
{
    return std::any_of(m_w.polylines.begin(), m_w.polylines.end(),
                       [](const arofcomplexM &p) { return !p.empty(); });
}

void LineSettingsWindow::showRefusal()
{
    drawLineFirstLabel->show();
}

// QDialog's accept() and reject() both end here, so the refusal also holds for Escape and the
// window's close button, not just for OK.
void LineSettingsWindow::done(int result)
{
    // A survey whose lines have no vertex yet cannot be left; the window says why.
    if (!canClose()) {
        showRefusal();
        return;
    }
    // A line still being drawn is left as it stands, and the next showing does not start in
    // drawing mode.
    m_drawing = false;
    newLineButton->setChecked(false);
    QDialog::done(result);
}

// --- The active line ----------------------------------------------------------------------

void LineSettingsWindow::setEnabledSpin()
{
    // The maximum is taken as the number of lines, so callers set the range before calling this.
    const bool any = activeLineSpin->maximum() > 0;
    activeLineSpin->setEnabled(any);
    // Raising the minimum from 0 to 1 can move the value, which would otherwise run spinChanged in
    // the middle of the caller's update.
    const QSignalBlocker block(activeLineSpin);
    activeLineSpin->setMinimum(any ? 1 : 0);
}

// Makes the active flags show exactly one line's stations. The flags are cleared first, so an
// index out of range, such as -1 for no line, leaves no station active. Station indices outside
// allpoints are skipped.
void LineSettingsWindow::markLineStations(int line)
{
    for (obs &o : m_w.s.allpoints)
        o.active = false;
    if (line < 0 || std::size_t(line) >= m_w.s.lines.size())
        return;
    for (const int i : m_w.s.lines[std::size_t(line)].pointindex)
        if (i >= 0 && std::size_t(i) < m_w.s.allpoints.size())
            m_w.s.allpoints[std::size_t(i)].active = true;
}

// Moves the spin and the station flags but neither projects nor redraws; the caller does that, as
// load() does with RefreshPlan. An index past the end selects the last line in the spin: index 5
// with three lines gives 3.
void LineSettingsWindow::SetActiveLine(int index)
{
    const int count = int(m_w.polylines.size());
    const QSignalBlocker block(activeLineSpin);
    activeLineSpin->setRange(0, count);
    activeLineSpin->setValue(std::min(count, index + 1));
    markLineStations(index);
}

// Runs for a change made by the user. The other methods here block the spin's signals when they
// set it, so they must mark, project and redraw themselves.
void LineSettingsWindow::spinChanged(int value)
{
    const int count = int(m_w.polylines.size());
    const QSignalBlocker block(activeLineSpin);
    if (value <= 0) {
        activeLineSpin->setValue(std::min(1, count));
        return;
    }
    // Narrowing the range can clamp the value, so the line is read back from the spin and not
    // taken from the argument.
    activeLineSpin->setRange(count > 0 ? 1 : 0, count);
    markLineStations(activeLineSpin->value() - 1);
    ProjectOnActiveLine();
    RedrawPlan();
}

// Full refresh that also returns the axes to automatic ranges, giving up a zoomed view. The ranges
// are released before RedrawPlan, which reads the axis limits to size the selection band.
void LineSettingsWindow::RefreshPlan(bool newLine)
{
    for (plot::Axis *a : {&plan->leftAxis(), &plan->rightAxis(), &plan->topAxis(),
                          &plan->bottomAxis()})
        a->setAutomatic(true);
    ProjectOnActiveLine();
    RedrawPlan();
    m_w.activeLineIndex = activeIndex();
    AssignStationsToLine(m_w, newLine);
}

// Takes the line from the spin and clamps it to the survey's lines, so a spin of 0 projects on the
// first line. The call updates the stations in place; RedrawPlan, which draws their feet, must
// come after it.
void LineSettingsWindow::ProjectOnActiveLine()
{
    if (m_w.s.lines.empty())
        return;
    const int line = std::clamp(activeLineSpin->value() - 1, 0, int(m_w.s.lines.size()) - 1);
    ProjectStations(m_w.s, line);
}

// Rebuilds the series from the layout and changes no station or line. The rubber line is left
// alone, since onMove redraws it and the steps that end drawing clear it.
void LineSettingsWindow::RedrawPlan()
{
    if (canClose())
        drawLineFirstLabel->hide();
    stationSeries->clear();
    lineSeries->clear();
    footSeries->clear();
    bandSeries->clear();
    m_vertexOfPoint.clear();
    const adata &st = m_w.s.allpoints;
    for (const obs &o : st)
        stationSeries->addXY(o.x, o.y, QString::fromStdString(o.label.str()),
                             o.active ? kBlue : kWhite);
    const int spin = activeLineSpin->value();
    // A foot is drawn for an active station that has one and belongs to the selected line. dlgline
    // counts from 0 and the spin from 1: a station with dlgline 2 shows its foot when the spin is
    // at 3.
    for (const obs &o : st)
        if (o.active && !isMissing(o.footx) && o.dlgline + 1 == spin)
            footSeries->addXY(o.footx, o.footy);
    const int active = spin - 1;
    for (std::size_t i = 0; i < m_w.polylines.size(); ++i) {
        const arofcomplexM &p = m_w.polylines[i];
        if (p.empty())
            continue;
        const int colour = int(i) == active ? plot::kColorRed : plot::kColorBlack;
        for (std::size_t k = 0; k < p.size(); ++k) {
            // The first vertex carries the line's number as its label, the other vertices none.
            // Each addXY here is matched by an entry in m_vertexOfPoint; the two must stay equal
            // in length and order, or a press would drag the wrong vertex.
            lineSeries->addXY(p[k].re, p[k].im, k == 0 ? QString::number(i + 1) : QString(),
                              colour);
            m_vertexOfPoint.push_back({int(i), int(k)});
        }
        QString name;
        if (i < m_w.s.lines.size())
            name = QString::fromStdString(m_w.s.lines[i].name);
        if (name.isEmpty())
            name = QString::number(i + 1);
        // An extra point on the last vertex carries the line's name, or its number when it has
        // none. Its (-1, -1) entry makes onPress skip it, so the real vertex beneath is the one
        // that is hit.
        lineSeries->addXY(p.back().re, p.back().im, name + QLatin1Char('*'), plot::kColorNone);
        m_vertexOfPoint.push_back({-1, -1});
    }
    if (!m_w.polylines.empty()) {
        // The band falls back to the first line when the spin is at 0, although no polyline is
        // then coloured as active.
        const int line = std::clamp(active, 0, int(m_w.polylines.size()) - 1);
        const arofcomplexM &p = m_w.polylines[std::size_t(line)];
        if (p.size() >= 2) {
            // The series have just been refilled, so the axes are laid out before their limits are
            // read. The band's width depends on the visible diagonal: axes spanning 300 by 400
            // give 500, passed on with the spin's percentage.
            plan->relayout();
            const plot::Axis &h = plan->bottomAxis();
            const plot::Axis &v = plan->leftAxis();
            const double diagonal = std::hypot(h.Maximum - h.Minimum, v.Maximum - v.Minimum);
            for (const complexM &c : BuildSelectionBand(
                     p, SelectionBandHalfWidth(diagonal, bandWidthSpin->value())))
                bandSeries->addXY(c.re, c.im);
        }
    }
    {
        // The field is set from the layout, and its signals are blocked so that filling it does
        // not look like an edit.
        const QSignalBlocker block(lineNameEdit);
        if (active >= 0 && std::size_t(active) < m_w.s.lines.size())
            lineNameEdit->setText(QString::fromStdString(m_w.s.lines[std::size_t(active)].name));
        else
            lineNameEdit->clear();
    }
    plan->relayout();
    plan->update();
}

// Changes point colours without rebuilding the series, which is light enough for each mouse move
// of the brush. It relies on the points being in station order and stops at the shorter of the two
// lists.
void LineSettingsWindow::RecolourStations()
{
    const adata &st = m_w.s.allpoints;
    for (int i = 0; i < stationSeries->count() && std::size_t(i) < st.size(); ++i)
        stationSeries->setPointColor(i, st[std::size_t(i)].active ? kBlue : kWhite);
    plan->update();
}

QString LineSettingsWindow::MarksTipText(int station) const
{
    if (station < 0 || std::size_t(station) >= m_w.s.allpoints.size())
        return {};
    const obs &o = m_w.s.allpoints[std::size_t(station)];
    return number(o.x) + QLatin1Char(' ') + number(o.y) + QLatin1Char(' ')
           + QString::fromStdString(o.label.str());
}

// --- Commands -----------------------------------------------------------------------------

void LineSettingsWindow::drawingClick()
{
    m_drawing = !m_drawing;
    newLineButton->setChecked(m_drawing);
    // While the first polyline has no vertex yet, the click changes the mode and nothing else: no
    // further line is requested and the station flags stay.
    if (!m_w.s.lines.empty() && !m_w.polylines.empty() && m_w.polylines.front().empty())
        return;
    if (m_drawing) {
        // The index goes into the layout before the call, as AssignStationsToLine gets the layout
        // and no line number of its own.
        m_w.activeLineIndex = activeIndex();
        AssignStationsToLine(m_w, true);
        for (obs &o : m_w.s.allpoints)
            o.active = true;
    }
    const int count = int(m_w.polylines.size());
    {
        const QSignalBlocker block(activeLineSpin);
        activeLineSpin->setRange(0, count);
        // The last line becomes the selected one, which is the one addVertex extends, as it
        // appends to polylines.back().
        activeLineSpin->setValue(count);
    }
    activeLineSpin->setFocus();
    setEnabledSpin();
    ProjectOnActiveLine();
    RedrawPlan();
}

// Makes the stations inside the drawn band the active line's stations. The flags are overwritten
// and not added to: a station outside the band loses its flag even if it was picked by hand
// before.
void LineSettingsWindow::bandSelection()
{
    if (m_drawing || m_w.polylines.empty())
        return;
    const int line = std::min(activeIndex(), int(m_w.polylines.size()) - 1);
    plan->relayout();
    const plot::Axis &h = plan->bottomAxis();
    const plot::Axis &v = plan->leftAxis();
    // The same diagonal and percentage as in RedrawPlan, so that the stations taken are those
    // inside the band on the screen. A change to one computation has to be made in the other.
    const double diagonal = std::hypot(h.Maximum - h.Minimum, v.Maximum - v.Minimum);
    const arofcomplexM band = BuildSelectionBand(
        m_w.polylines[std::size_t(line)], SelectionBandHalfWidth(diagonal, bandWidthSpin->value()));
    for (obs &o : m_w.s.allpoints)
        o.active = PointInPolygon({o.x, o.y}, band, VertexRule::HalfOpen);
    m_w.activeLineIndex = line;
    AssignStationsToLine(m_w, false);
    RedrawPlan();
}

void LineSettingsWindow::removeActiveLine()
{
    if (m_drawing)
        return;
    // RemoveLine reads the stations' line data while redrawing; the order left from strokes is
    // reset after that.
    RemoveLine(activeIndex());
    ResetStationOrder(m_w.s.allpoints);
}

void LineSettingsWindow::RemoveLine(int index)
{
    if (m_w.polylines.empty())
        return;
    // Removing the only line empties both vectors whatever the index, then starts a new line.
    // m_drawing is cleared first because drawingClick flips it, and it must come out true.
    if (m_w.polylines.size() == 1) {
        m_w.polylines.clear();
        m_w.s.lines.clear();
        {
            const QSignalBlocker block(activeLineSpin);
            activeLineSpin->setRange(0, 0);
        }
        m_drawing = false;
        drawingClick();
        return;
    }
    if (index < 0 || std::size_t(index) >= m_w.polylines.size())
        return;
    m_w.polylines.erase(m_w.polylines.begin() + index);
    // Polyline and line are erased at the same index to keep the two vectors parallel; the survey
    // may hold fewer lines than there are polylines, hence the test.
    if (std::size_t(index) < m_w.s.lines.size())
        m_w.s.lines.erase(m_w.s.lines.begin() + index);
    const int count = int(m_w.polylines.size());
    {
        const QSignalBlocker block(activeLineSpin);
        // The smaller maximum also fixes the selection: removing the third of three lines with the
        // spin at 3 brings it to 2, while removing the first with the spin at 1 leaves it at 1,
        // now the former second line.
        activeLineSpin->setRange(1, count);
    }
    activeLineSpin->setFocus();
    markLineStations(activeLineSpin->value() - 1);
    ProjectOnActiveLine();
    RedrawPlan();
}

void LineSettingsWindow::removeAllLines()
{
    if (m_drawing)
        return;
    m_w.polylines.clear();
    m_w.s.lines.clear();
    lineSeries->clear();
    // m_drawing is false here, so this turns drawing on. The vectors are already empty, which
    // keeps drawingClick from taking its early return.
    drawingClick();
    const int count = int(m_w.polylines.size());
    {
        const QSignalBlocker block(activeLineSpin);
        // The maximum is held at 1 or more so that it does not fall below the minimum; a count of
        // 0 is then clamped to a spin value of 1.
        activeLineSpin->setRange(1, std::max(1, count));
        activeLineSpin->setValue(count);
    }
    ResetStationOrder(m_w.s.allpoints);
}

void LineSettingsWindow::EditStationTable()
{
    for (obs &o : m_w.s.allpoints)
        o.active = true;
    // The editor gets the window's own station array and changes it in place. With fewer than two
    // stations it is not opened.
    if (m_w.s.allpoints.size() >= 2 && services.editStations)
        services.editStations(m_w.s.allpoints);
    // Edited coordinates may lie outside the current view, so both axes return to automatic ranges
    // before the plan is redrawn.
    for (plot::Axis *a : {&plan->leftAxis(), &plan->bottomAxis()})
        a->setAutomatic(true);
    ProjectOnActiveLine();
    RedrawPlan();
}

void LineSettingsWindow::invertLine()
{
    if (m_drawing || activeLineSpin->value() == 0)
        return;
    const int line = activeLineSpin->value() - 1;
    if (std::size_t(line) >= m_w.polylines.size() || m_w.polylines[std::size_t(line)].empty())
        return;
    arofcomplexM &p = m_w.polylines[std::size_t(line)];
    // Reversing the vertices makes the former end the start, so positions measured along the line
    // change too. That is why the stations are assigned and projected again.
    std::reverse(p.begin(), p.end());
    m_w.activeLineIndex = line;
    AssignStationsToLine(m_w, false);
    ProjectOnActiveLine();
    RedrawPlan();
}

// Finishes the line being drawn with two typed points, (left, top) and then (right, bottom). They
// are appended, so vertices already clicked stay ahead of them. For 0, 0, 100, 50 the segment runs
// from (0, 0) to (100, 50).
void LineSettingsWindow::setLineCoordinates()
{
    if (!m_drawing || !services.askRectangle)
        return;
    const std::optional<std::array<double, 4>> r =
        services.askRectangle(tr("Line coordinates"), {0.0, 0.0, 0.0, 0.0});
    // A cancelled dialog leaves the line as it is being drawn.
    if (!r)
        return;
    if (m_w.polylines.empty())
        m_w.polylines.emplace_back();
    arofcomplexM &p = m_w.polylines.back();
    p.push_back({(*r)[0], (*r)[1]});
    p.push_back({(*r)[2], (*r)[3]});
    m_drawing = false;
    newLineButton->setChecked(false);
    rubberSeries->clear();
    // When the survey already has a line for this polyline, its own copy is updated as well, since
    // takeSurvey hands back the survey and not the layout's polylines.
    if (m_w.s.lines.size() >= m_w.polylines.size())
        m_w.s.lines[m_w.polylines.size() - 1].polyline = p;
    ProjectOnActiveLine();
    RedrawPlan();
}

// Both cursor modes keep the brush on for good, while in Lines mode it lasts as long as its keys
// are held. Entering a cursor mode resets the station order, so strokes begin from a clean
// numbering.
void LineSettingsWindow::setSelector(Selector mode)
{
    m_mode = mode;
    m_brush = mode != Lines;
    if (mode != Lines)
        ResetStationOrder(m_w.s.allpoints);
}

// --- The mouse and the keys ---------------------------------------------------------------

complexM LineSettingsWindow::toPlan(const QPoint &pos) const
{
    return {plan->bottomAxis().pixelToValue(pos.x()), plan->leftAxis().pixelToValue(pos.y())};
}

// Hit tests and the brush measure in pixels through this conversion, so their reach on the screen
// is the same at any zoom and with unequal axis scales.
QPointF LineSettingsWindow::toScreen(double x, double y) const
{
    return {double(plan->bottomAxis().calcPosValue(x)),
            double(plan->leftAxis().calcPosValue(y))};
}

// Appends a vertex to the last polyline, creating the first one if needed. With "Cursor to near
// point" ticked it takes the nearest station's coordinates however far away that station is; with
// no station the mouse position is kept.
void LineSettingsWindow::addVertex(const QPoint &pos)
{
    if (m_w.polylines.empty())
        m_w.polylines.emplace_back();
    arofcomplexM &p = m_w.polylines.back();
    complexM at = toPlan(pos);
    if (nearPointAction->isChecked()) {
        // The station nearest on the screen, the first of equally near ones.
        double best = 1e300;
        for (const obs &o : m_w.s.allpoints) {
            const QPointF q = toScreen(o.x, o.y);
            const double d = std::hypot(q.x() - pos.x(), q.y() - pos.y());
            if (d < best) {
                best = d;
                at = {o.x, o.y};
            }
        }
    }
    p.push_back(at);
}

// Sets or clears the flag of the stations strictly inside the circle and reports whether one
// changed, which lets onPress skip the regrouping and redraw after a press over nothing new.
bool LineSettingsWindow::brushPaint(const QPoint &pos, bool activate)
{
    bool changed = false;
    for (obs &o : m_w.s.allpoints) {
        const QPointF q = toScreen(o.x, o.y);
        if (std::hypot(q.x() - pos.x(), q.y() - pos.y()) < m_radius && o.active != activate) {
            o.active = activate;
            changed = true;
        }
    }
    return changed;
}

// Adds station indices in the order the brush first meets them. The search keeps a station from
// being listed twice when the brush lingers on it or passes again.
void LineSettingsWindow::collectUnderBrush(const QPoint &pos)
{
    for (std::size_t i = 0; i < m_w.s.allpoints.size(); ++i) {
        const obs &o = m_w.s.allpoints[i];
        const QPointF q = toScreen(o.x, o.y);
        if (std::hypot(q.x() - pos.x(), q.y() - pos.y()) < m_radius
            && std::find(m_collected.begin(), m_collected.end(), int(i)) == m_collected.end())
            m_collected.push_back(int(i));
    }
}

// The order of the cases matters: brush painting, then strokes of the cursor modes, then drawing
// vertices, then dragging a vertex, and last clicking a station. Shift with Ctrl held keeps the
// press from starting a stroke or adding a vertex.
void LineSettingsWindow::onPress(plot::ChartMouseEvent *e)
{
    const bool shiftCtrl = (e->modifiers & Qt::ShiftModifier) && (e->modifiers & Qt::ControlModifier);
    if (m_brush && !m_drawing) {
        // The left button adds stations to the active set and any other button removes them.
        if (brushPaint(e->pos, e->button == Qt::LeftButton)) {
            m_w.activeLineIndex = activeIndex();
            AssignStationsToLine(m_w, false);
            ProjectOnActiveLine();
            RedrawPlan();
        }
        e->handled = true;
        return;
    }
    if (m_mode != Lines) {
        if (!m_drawing || shiftCtrl)
            return;
        m_collected.clear();
        m_strokeStart = toPlan(e->pos);
        m_strokeEnd = {kMissing, kMissing};
        collectUnderBrush(e->pos);
        // A stroke starts only on a station. A press over empty ground is left unhandled, and
        // zooming and panning stay on.
        m_stroking = !m_collected.empty();
        m_strokeOrdered = false;
        if (m_stroking) {
            // Otherwise the drag would also zoom or move the plan under the stroke. onRelease
            // switches both back on.
            plan->AllowZoom = false;
            plan->AllowPanning = false;
            e->handled = true;
        }
        return;
    }
    if (shiftCtrl)
        return;
    if (m_drawing) {
        // The right press that closes the line also adds a vertex at its own place: left, left,
        // right gives three vertices.
        addVertex(e->pos);
        if (e->button == Qt::RightButton) {
            m_drawing = false;
            newLineButton->setChecked(false);
            rubberSeries->clear();
            const std::size_t last = m_w.polylines.size() - 1;
            if (last < m_w.s.lines.size())
                m_w.s.lines[last].polyline = m_w.polylines[last];
        }
        ProjectOnActiveLine();
        RedrawPlan();
        e->handled = true;
        return;
    }
    // A vertex under the mouse is dragged; a station under it is clicked.
    for (int i = 0; i < lineSeries->count(); ++i) {
        if (std::size_t(i) >= m_vertexOfPoint.size() || m_vertexOfPoint[std::size_t(i)].first < 0)
            continue;
        const QPointF q = toScreen(lineSeries->xValue(i), lineSeries->yValue(i));
        // Vertices are tested before stations, so where a vertex sits on a station a left press
        // grabs the vertex, and a right press goes on to edit the station.
        if (e->button == Qt::LeftButton
            && std::hypot(q.x() - e->pos.x(), q.y() - e->pos.y()) <= kHitPixels) {
            m_dragLine = m_vertexOfPoint[std::size_t(i)].first;
            m_dragVertex = m_vertexOfPoint[std::size_t(i)].second;
            e->handled = true;
            return;
        }
    }
    for (std::size_t i = 0; i < m_w.s.allpoints.size(); ++i) {
        obs &o = m_w.s.allpoints[i];
        const QPointF q = toScreen(o.x, o.y);
        if (std::hypot(q.x() - e->pos.x(), q.y() - e->pos.y()) > kHitPixels)
            continue;
        e->handled = true;
        if (e->button == Qt::RightButton) {
            editStation(int(i));
            return;
        }
        // A left click takes the station into the active line or out of it. The first station in
        // array order within reach gets the click.
        o.active = !o.active;
        m_w.activeLineIndex = activeIndex();
        AssignStationsToLine(m_w, false);
        ProjectOnActiveLine();
        RedrawPlan();
        return;
    }
}

void LineSettingsWindow::onMove(plot::ChartMouseEvent *e)
{
    // Brings the keyboard to the plan as soon as the mouse is over it, so that the brush keys
    // reach eventFilter without a click first.
    plan->setFocus();
    m_mouse = e->pos;
    if (m_brush)
        plan->update();
    const complexM at = toPlan(e->pos);
    statusLabel->setText(QStringLiteral("x: ")
                        + number(plan->bottomAxis().displayValue(at.re))
                        + QStringLiteral(", y: ")
                        + number(plan->leftAxis().displayValue(at.im)));
    if (m_stroking) {
        collectUnderBrush(e->pos);
        m_strokeEnd = at;
        const int line = activeIndex();
        const QPointF a = toScreen(m_strokeStart.re, m_strokeStart.im);
        const QPointF b = toScreen(m_strokeEnd.re, m_strokeEnd.im);
        // A stroke under 3 pixels says nothing about a direction.
        if (std::hypot(a.x() - b.x(), a.y() - b.y()) >= 3.0) {
            // The start moves up to the end only after a step long enough to be used, so slow
            // movement adds up: three moves of 1 pixel the same way measure 1, 2 and 3, and the
            // third one orders the stations.
            OrderStrokeStations(m_w.s.allpoints, m_collected, m_strokeStart, m_strokeEnd, line);
            m_strokeStart = m_strokeEnd;
            m_strokeOrdered = true;
            const adata &st = m_w.s.allpoints;
            // Colours follow dlgline here and not the active flag, to show which stations the
            // stroke has put on the line so far.
            for (int i = 0; i < stationSeries->count() && std::size_t(i) < st.size(); ++i)
                stationSeries->setPointColor(i,
                                             st[std::size_t(i)].dlgline == line ? kBlue : kWhite);
            plan->update();
        }
        return;
    }
    if (m_drawing && m_mode == Lines) {
        plan->setToolTip(
            m_w.polylines.empty() || m_w.polylines.back().empty()
                ? tr("Use mouse left click to add lines nodes. Use right click to close line")
                : tr("Add point to line or close line by right click"));
        // The rubber line runs from the last vertex to the mouse and is rebuilt on each move;
        // before the first vertex there is nothing to start it from.
        rubberSeries->clear();
        if (!m_w.polylines.empty() && !m_w.polylines.back().empty()) {
            const complexM last = m_w.polylines.back().back();
            rubberSeries->addXY(last.re, last.im);
            rubberSeries->addXY(at.re, at.im);
        }
        plan->update();
        return;
    }
    if (m_brush && !m_drawing && (e->buttons & Qt::LeftButton)) {
        // Dragging only sets flags and colours, which keeps the move quick. With the key-held
        // brush the stations are assigned to the line when the key is released.
        brushPaint(e->pos, true);
        RecolourStations();
        return;
    }
    if (!m_brush) {
        // The marks tip: the station under the mouse.
        QString tip;
        for (std::size_t i = 0; i < m_w.s.allpoints.size(); ++i) {
            const obs &o = m_w.s.allpoints[i];
            const QPointF q = toScreen(o.x, o.y);
            if (std::hypot(q.x() - e->pos.x(), q.y() - e->pos.y()) <= kHitPixels) {
                tip = MarksTipText(int(i));
                break;
            }
        }
        plan->setToolTip(tip);
    }
}

void LineSettingsWindow::onRelease(plot::ChartMouseEvent *e)
{
    if (m_stroking) {
        // Takes in the stations and the direction at the release point. It must run while
        // m_stroking is still true, or onMove would not treat the event as part of the stroke.
        onMove(e);
        m_stroking = false;
        plan->AllowZoom = true;
        plan->AllowPanning = true;
        // A stroke too short to give a direction leaves the line as it was.
        if (!m_strokeOrdered) {
            m_collected.clear();
            RecolourStations();
            return;
        }
        // Builds the active line from the order the stroke gave its stations; the flag tells the
        // point-to-point mode from the other cursor mode.
        LineFromOrderedStations(m_w, activeIndex(), m_mode == CursorP2P);
        m_collected.clear();
        m_strokeStart = m_strokeEnd = {kMissing, kMissing};
        plan->AllowZoom = true;
        plan->AllowPanning = true;
        ProjectOnActiveLine();
        const int line = activeIndex();
        if (std::size_t(line) < m_w.s.lines.size()) {
            // The positions go with the stations just listed.
            tlinesd &l = m_w.s.lines[std::size_t(line)];
            // Rebuilt from pointindex after the projection, entry for entry, so that
            // linepositions[k] belongs to station pointindex[k].
            l.linepositions.clear();
            for (const int i : l.pointindex)
                l.linepositions.push_back(m_w.s.allpoints[std::size_t(i)].position);
        }
        RedrawPlan();
        return;
    }
    if (m_dragLine >= 0) {
        const int line = m_dragLine, vertex = m_dragVertex;
        // Cleared before the checks below, so each way out of this branch ends the drag.
        m_dragLine = m_dragVertex = -1;
        if (std::size_t(line) >= m_w.polylines.size()
            || std::size_t(vertex) >= m_w.polylines[std::size_t(line)].size())
            return;
        const complexM at = toPlan(e->pos);
        const QPointF was = toScreen(m_w.polylines[std::size_t(line)][std::size_t(vertex)].re,
                                     m_w.polylines[std::size_t(line)][std::size_t(vertex)].im);
        // Less than one pixel of movement counts as a click and leaves the vertex exactly where it
        // was, without rounding it to a pixel's coordinates.
        if (std::hypot(was.x() - e->pos.x(), was.y() - e->pos.y()) < 1.0)
            return;
        m_w.polylines[std::size_t(line)][std::size_t(vertex)] = at;
        // The line keeps the moved vertex even when it is not rebuilt before the window closes.
        if (std::size_t(line) < m_w.s.lines.size())
            m_w.s.lines[std::size_t(line)].polyline = m_w.polylines[std::size_t(line)];
        ProjectOnActiveLine();
        RedrawPlan();
    }
}

// Asks for "x y z" on one line. The answer is used when its first three values are numbers;
// further values are ignored, and a shorter or unreadable answer changes nothing.
void LineSettingsWindow::editStation(int station)
{
    if (!services.askText)
        return;
    obs &o = m_w.s.allpoints[std::size_t(station)];
    const QString preset = number(o.x) + QLatin1Char(' ') + number(o.y) + QLatin1Char(' ')
                           + number(o.z);
    const std::optional<QString> answer = services.askText(
        tr("Set XYZ coordinates for ") + QString::fromStdString(o.label.str()), preset);
    if (!answer)
        return;
    const arofdoubleM v = ParseDoubleLine(answer->toStdString());
    if (v.size() < 3 || std::any_of(v.begin(), v.begin() + 3, [](double d) { return isMissing(d); }))
        return;
    o.x = v[0];
    o.y = v[1];
    o.z = v[2];
    ProjectOnActiveLine();
    RedrawPlan();
}

// Button presses are consumed here, so the checkable "New line" button does not toggle itself as
// well; drawingClick sets its tick from m_drawing.
bool LineSettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && (watched == mapButton || watched == aerialButton || watched == newLineButton)) {
        const auto *m = static_cast<QMouseEvent *>(event);
        const QPoint global = m->globalPosition().toPoint();
        if (watched == newLineButton) {
            if (m->button() == Qt::RightButton) {
                lineMenu->popup(global);
                return true;
            }
            if (m->button() == Qt::LeftButton) {
                drawingClick();
                return true;
            }
            return false;
        }
        if (m->button() == Qt::RightButton) {
            hideBackground();
            return true;
        }
        if (m->button() == Qt::LeftButton) {
            if (watched == mapButton)
                backgroundMenu->popup(global);
            else
                AerialBackground();
            return true;
        }
        return false;
    }
    if (watched == plan) {
        if (event->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(event);
            // Either key may come second: Shift pressed with Ctrl down or Ctrl pressed with Shift
            // down. Alt alone does the same.
            const bool ctrlShift = (k->key() == Qt::Key_Shift && (k->modifiers() & Qt::ControlModifier))
                                   || (k->key() == Qt::Key_Control
                                       && (k->modifiers() & Qt::ShiftModifier));
            if (m_mode == Lines && (k->key() == Qt::Key_Alt || ctrlShift))
                m_brush = true;
        } else if (event->type() == QEvent::KeyRelease) {
            const auto *k = static_cast<QKeyEvent *>(event);
            // Auto-repeat sends releases while a key is still held, and these must not end the
            // brush. A real release regroups the stations painted meanwhile.
            if (m_mode == Lines && !k->isAutoRepeat()) {
                const bool was = m_brush;
                m_brush = false;
                if (was) {
                    m_w.activeLineIndex = activeIndex();
                    AssignStationsToLine(m_w, false);
                    ProjectOnActiveLine();
                    RedrawPlan();
                }
            }
        } else if (event->type() == QEvent::Wheel && m_brush) {
            const auto *w = static_cast<QWheelEvent *>(event);
            const int step = w->angleDelta().y() > 0 ? 1 : (w->angleDelta().y() < 0 ? -1 : 0);
            // One wheel event changes the radius by one pixel whatever its angle: from 10 to 11 or
            // 9, held between 5 and 150. The event is consumed, so the plan does not react to it
            // too.
            m_radius = std::clamp(m_radius + step, 5, 150);
            plan->update();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- Backgrounds --------------------------------------------------------------------------

plot::ImageItem *LineSettingsWindow::background() const { return m_bg->image(); }

void LineSettingsWindow::hideBackground() { m_bg->hide(); }

void LineSettingsWindow::LoadMapBackground()
{
    if (!services.chooseBackground)
        return;
    const QString file = services.chooseBackground();
    if (!file.isEmpty())
        LoadMapBackgroundFile(file);
}

void LineSettingsWindow::LoadMapBackgroundFile(const QString &file)
{
    // Without a rectangle service the proposed extents are accepted as they are; with one, an
    // empty result means the user cancelled.
    const auto ask = [this](const std::array<double, 4> &prefill) {
        return services.askRectangle ? services.askRectangle(tr("Set rectangle"), prefill)
                                     : std::optional<std::array<double, 4>>(prefill);
    };
    Error failure;
    // The rectangle dialog offers the drawing's extents in ten-thousands of its units.
    const PlanBackground::Load loaded = m_bg->loadFile(file, ask, 10000.0, &failure);
    if (!services.error)
        return;
    if (loaded == PlanBackground::Load::Failed)
        services.error(TranslatedError(failure));
    else if (loaded == PlanBackground::Load::Unreadable)
        services.error(tr("The picture cannot be read."));
}

void LineSettingsWindow::MapFromValues(int kind)
{
    // Kept in a member because the render hook below is installed once and looks up the kind at
    // each rendering; it must be set before MakeIsolineImage.
    m_mapKind = kind;
    ar3d pts;
    for (const obs &o : m_w.s.allpoints) {
        // A station without the value asked is left out. Gravity and magnetic values count only in
        // the one component tested here, so that different quantities are not contoured together.
        if (kind == 0 && !isMissing(o.z))
            pts.push_back({o.x, o.y, o.z});
        else if (kind == 1 && !isMissing(o.grav) && o.gravcomp == kCompGz)
            pts.push_back({o.x, o.y, o.grav});
        else if (kind == 2 && !isMissing(o.mag) && o.magcomp == kCompT)
            pts.push_back({o.x, o.y, o.mag});
    }
    if (!m_isolines) {
        // Created on first use and kept for later maps; the window is its parent and deletes it.
        m_isolines = new IsolineImages(this);
        m_isolines->beforeRender = [this](TPseudoSection2d &s) {
            SetPlanValuePalette(s, m_mapKind == 0);
        };
    }
    m_isolines->MakeIsolineImage(*plan, pts);
    // The contour picture becomes the window's one background.
    m_bg->takeIsolinePicture(*m_isolines);
}

void LineSettingsWindow::AerialBackground()
{
    // The program's zone is the starting value. If the zone dialog gives no answer, that zone is
    // used and the coordinates are taken as metres.
    int zone = services.programZone ? services.programZone() : 0;
    bool km = false;
    if (services.askUtmZone) {
        if (const std::optional<UtmChoice> c = services.askUtmZone(zone)) {
            zone = c->zone;
            km = c->km;
        }
        if (services.setProgramZone)
            services.setProgramZone(zone);
        // The survey handed back on OK carries the zone too.
        m_w.s.utmzone = zone;
    }
    const PlanBackground::VisiblePlan plan = m_bg->visiblePlan();
    // The request is in metres while the plan may be in kilometres: a left edge at 412.5 km is
    // sent as 412500.
    const double k = km ? 1000.0 : 1.0;
    AerialRequest request;
    request.width = plan.width;
    request.height = plan.height;
    request.zone = zone;
    request.x1 = plan.left * k;
    request.y1 = plan.top * k;
    request.x2 = plan.right * k;
    request.y2 = plan.bottom * k;
    // The picture is placed with the plan rectangle in the plan's own units, not the scaled one of
    // the request. Without a fetch service a null image is passed on.
    m_bg->placeOverPlan(plan, services.fetchAerialMap ? services.fetchAerialMap(request) : QImage());
}

} // namespace kestrane
