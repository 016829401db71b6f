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

#include "charts/contour/isoline_image.h"
#include "charts/contour/pseudo_section.h"
#include "charts/grad_palette.h"
#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"
#include "charts/plot/plan_picture.h"
#include "charts/plot/series.h"

namespace kestrane {

namespace {

constexpr int kBlue = plot::kColorBlue;
constexpr int kWhite = plot::kColorWhite;
constexpr int kLime = 0x00FF00;
// A press this near a point (in pixels) hits it.
constexpr double kHitPixels = 5.0;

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

class FormsurvDialog : public LineLayoutDialog
{
public:
    explicit FormsurvDialog(TFormsurv &w) : m_w(w) {}
    void load(const survey &s, int activeLine) override { m_w.load(s, activeLine); }
    void createLinesAuto() override { m_w.createLinesAuto(); }
    bool exec() override { return m_w.showModal(); }
    void restore() override { m_w.restore(); }
    void gotoInterpretationMode() override { m_w.gotoInterpretationMode(); }
    survey takeSurvey() override { return m_w.takeSurvey(); }

private:
    TFormsurv &m_w;
};

} // namespace

TFormsurv::TFormsurv(QWidget *parent, LineLayoutServices s)
    : QDialog(parent), services(std::move(s)), m_layout(std::make_unique<LineLayout>()),
      m_w(*m_layout), m_dialog(std::make_unique<FormsurvDialog>(*this))
{
    setObjectName(QStringLiteral("Formsurv"));
    setWindowTitle(tr("Line settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    SpeedButton8 = toolButton(bar, "SpeedButton8", tr("Map"),
                              tr("Load map as background, or hide map (right click)"));
    SpeedButton10 = toolButton(bar, "SpeedButton10", tr("Bing"),
                               tr("Load bing map.") + QLatin1Char('\n')
                                   + tr("Coordinates should be in UTM."));
    SpeedButton1 = toolButton(
        bar, "SpeedButton1", tr("New line"),
        tr("Add new line. Use left mouse button on plot to add line point") + QLatin1Char('\n')
            + tr("and right button to close line.") + QLatin1Char('\n')
            + tr("Use Right click on button for extra options."));
    SpeedButton1->setCheckable(true);
    SpeedButton3 = toolButton(
        bar, "SpeedButton3", tr("Select"),
        tr("Activate points in selection rectangle. Points will belong to current line. Click on "
           "point allow to")
            + QLatin1Char('\n') + tr("add or remove to/ from current line."));
    SpeedButton7 = toolButton(bar, "SpeedButton7", tr("Remove"), tr("Remove active line"));
    SpeedButton2 = toolButton(bar, "SpeedButton2", tr("Remove all"), tr("Remove all lines"));
    SpinEdit2 = new QSpinBox(bar);
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    SpinEdit2->setToolTip(tr("Active line index"));
    SpinEdit2->setRange(0, 0);
    bar->addWidget(SpinEdit2);
    SpeedButton9 = toolButton(bar, "SpeedButton9", tr("Table"), tr("Set coordinates in table"));
    SpeedButton6 = toolButton(bar, "SpeedButton6", tr("1:1"),
                              tr("Choose  plot scale 1:1 or for  best fitting"));
    auto *perc = new QLabel(tr("perc"), bar);
    bar->addWidget(perc);
    SpinEdit1 = new QSpinBox(bar);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setToolTip(tr("Wideness of selection rectangle,%"));
    SpinEdit1->setRange(1, 100);
    SpinEdit1->setValue(15);
    bar->addWidget(SpinEdit1);
    Edit1 = new QLineEdit(bar);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(tr("Line name"));
    bar->addWidget(Edit1);
    SpeedButton4 = toolButton(bar, "SpeedButton4", tr("Interpretation"),
                              tr("Goto Interpretation mode"));
    layout->addWidget(bar);

    Chart1 = new plot::Chart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setFocusPolicy(Qt::StrongFocus);
    Chart1->setMouseTracking(true);
    layout->addWidget(Chart1, 1);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);

    plot::ChartData &d = Chart1->data();
    d.legend.visible = false;
    Series1 = d.addSeries<plot::PointSeries>();
    Series1->colorEachPoint = true;
    Series1->marks.visible = true;
    // Dense stations would print their labels into one band: the ones in the way are left out.
    d.MarksNoOverlap = true;
    Series1->pointer.style = plot::PointerStyle::Circle;
    Series1->pointer.horizSize = Series1->pointer.vertSize = 3;
    Series2 = d.addSeries<plot::LineSeries>();
    Series2->colorEachPoint = true;
    Series2->marks.visible = true;
    Series2->pointer.visible = true;
    Series2->pointer.horizSize = Series2->pointer.vertSize = 2;
    Series2->linePen.color = plot::kColorBlack;
    Series3 = d.addSeries<plot::PointSeries>();
    Series3->color = kLime;
    Series3->pointer.horizSize = Series3->pointer.vertSize = 2;
    Series4 = d.addSeries<plot::LineSeries>();
    Series4->color = plot::kColorRed;
    Series4->linePen.color = plot::kColorRed;
    Series4->pointer.visible = false;
    Series5 = d.addSeries<plot::LineSeries>();
    Series5->color = plot::kColorBlack;
    Series5->linePen.color = plot::kColorBlack;
    Series5->pointer.visible = false;
    for (plot::Series *series : {static_cast<plot::Series *>(Series1),
                                 static_cast<plot::Series *>(Series2),
                                 static_cast<plot::Series *>(Series3),
                                 static_cast<plot::Series *>(Series4),
                                 static_cast<plot::Series *>(Series5)}) {
        series->showInLegend = false;
        series->NoSettings = true;
    }
    // The rubber line and the band do not widen the plan.
    Series4->NoAutoX = Series4->NoAutoY = true;
    Series5->NoAutoX = Series5->NoAutoY = true;
    Chart1->leftAxis().titleCaption =
        QStringLiteral("<font name=arial>Y<font name=arial size=-2>m");
    Chart1->bottomAxis().titleCaption =
        QStringLiteral("<font name=arial>X<font name=arial size=-2>m");
    Chart1->leftAxis().EqualScale = 1;

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(tr("Map"), this, &TFormsurv::LoadMapBackground);
    PopupMenu1->addAction(tr("Topography"), this, [this] { MapFromValues(0); });
    PopupMenu1->addAction(tr("Gravity"), this, [this] { MapFromValues(1); });
    PopupMenu1->addAction(tr("Magnetic"), this, [this] { MapFromValues(2); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->addAction(tr("Set line coordinates"), this, &TFormsurv::setLineCoordinates);
    Cursortonearpoint1 = PopupMenu2->addAction(tr("Cursor to near point"));
    Cursortonearpoint1->setCheckable(true);
    Cursortonearpoint1->setChecked(true);
    PopupMenu2->addAction(tr("Invert line "), this, &TFormsurv::invertLine);
    PopupMenu2->addAction(tr("Create lines auto"), this, &TFormsurv::createLinesAuto);
    QMenu *selector = PopupMenu2->addMenu(tr("Selector"));
    SelectorLines = selector->addAction(tr("Lines"), this, [this] { setSelector(Lines); });
    SelectorP2P = selector->addAction(tr("Cursor p2p"), this, [this] { setSelector(CursorP2P); });
    SelectorSE = selector->addAction(tr("Cursor se"), this, [this] { setSelector(CursorSE); });
    for (QAction *a : {SelectorLines, SelectorP2P, SelectorSE})
        a->setCheckable(true);
    connect(selector, &QMenu::aboutToShow, this, [this] {
        SelectorLines->setChecked(m_mode == Lines);
        SelectorP2P->setChecked(m_mode == CursorP2P);
        SelectorSE->setChecked(m_mode == CursorSE);
    });

    // The background buttons and the drawing button tell the mouse buttons apart.
    for (QToolButton *b : {SpeedButton8, SpeedButton10, SpeedButton1})
        b->installEventFilter(this);
    Chart1->installEventFilter(this);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFormsurv::bandSelection);
    connect(SpeedButton7, &QToolButton::clicked, this, &TFormsurv::removeActiveLine);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFormsurv::removeAllLines);
    connect(SpeedButton9, &QToolButton::clicked, this, &TFormsurv::EditStationTable);
    connect(SpeedButton6, &QToolButton::clicked, this, [this] {
        Chart1->leftAxis().EqualScale = Chart1->leftAxis().EqualScale ? 0 : 1;
        Chart1->relayout();
        Chart1->update();
    });
    connect(SpeedButton4, &QToolButton::clicked, this, &TFormsurv::gotoInterpretationMode);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { RedrawPlan(); });
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &TFormsurv::spinChanged);
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int line = SpinEdit2->value() - 1;
        if (line >= 0 && std::size_t(line) < m_w.s.lines.size())
            m_w.s.lines[std::size_t(line)].name = text.toStdString();
    });
    // The brush is a circle around the mouse.
    Chart1->data().OnAfterDraw = [this](QPainter &p, plot::ChartData &) {
        if (!m_brush || m_mouse.x() < 0)
            return;
        p.save();
        p.setPen(QPen(Qt::darkGray, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(m_mouse), m_radius, m_radius);
        p.restore();
    };
    m_bg = std::make_unique<PlanBackground>(*Chart1);
    connect(Chart1, &plot::Chart::mousePressed, this, &TFormsurv::onPress);
    connect(Chart1, &plot::Chart::mouseMoved, this, &TFormsurv::onMove);
    connect(Chart1, &plot::Chart::mouseReleased, this, &TFormsurv::onRelease);
    resize(900, 700);
}

TFormsurv::~TFormsurv() = default;

int TFormsurv::activeIndex() const { return std::max(0, SpinEdit2->value() - 1); }

// --- The road in and out ------------------------------------------------------------------

void TFormsurv::load(const survey &s, int activeLine)
{
    m_w = LineLayout{};
    m_w.s = s;
    for (const tlinesd &line : s.lines)
        m_w.polylines.push_back(line.polyline);
    m_drawing = false;
    SpeedButton1->setChecked(false);
    SetActiveLine(std::max(activeLine, 0));
    RefreshPlan(false);
    m_loadedPolylines = m_w.polylines;
}

void TFormsurv::createLinesAuto()
{
    CreateLinesAuto(m_w);
    m_drawing = false;
    SpeedButton1->setChecked(false);
    const int count = int(m_w.polylines.size());
    const QSignalBlocker block(SpinEdit2);
    SpinEdit2->setRange(count > 0 ? 1 : 0, count);
    SpinEdit2->setValue(count);
    setEnabledSpin();
    ProjectOnActiveLine();
    RedrawPlan();
}

bool TFormsurv::showModal()
{
    const int count = int(m_w.polylines.size());
    {
        const QSignalBlocker block(SpinEdit2);
        if (SpinEdit2->value() == 0 && count == 1)
            SpinEdit2->setRange(0, 1), SpinEdit2->setValue(1);
        SpinEdit2->setRange(count > 0 ? 1 : 0, count);
    }
    setEnabledSpin();
    ProjectOnActiveLine();
    RedrawPlan();
    if (QDialog::exec() != QDialog::Accepted)
        return false;
    // Every line's stations projected on it, the first line last.
    for (int line = int(m_w.s.lines.size()) - 1; line >= 0; --line) {
        {
            const QSignalBlocker block(SpinEdit2);
            SpinEdit2->setValue(line + 1);
        }
        markLineStations(line);
        ProjectOnActiveLine();
    }
    m_w.s.activeline = 0;
    m_w.activeLineIndex = 0;
    ProjectOnActiveLine();
    return true;
}

void TFormsurv::restore()
{
    m_w.activeLineIndex = activeIndex();
    AssignStationsToLine(m_w, false);
    m_w.polylines = m_loadedPolylines;
}

void TFormsurv::gotoInterpretationMode()
{
    ProjectOnActiveLine();
    m_w.activeLineIndex = activeIndex();
    AssignStationsToLine(m_w, false);
    std::vector<tlinesd> &lines = m_w.s.lines;
    if (lines.size() > 1) {
        for (int i = int(lines.size()) - 1; i >= 0; --i) {
            if (!lines[std::size_t(i)].pointindex.empty())
                continue;
            lines.erase(lines.begin() + i);
            if (std::size_t(i) < m_w.polylines.size())
                m_w.polylines.erase(m_w.polylines.begin() + i);
        }
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i].linenumber = double(i + 1);
    }
    if (!lines.empty())
        done(QDialog::Accepted);
}

survey TFormsurv::takeSurvey() { return m_w.s; }

bool TFormsurv::canClose() const
{
    return std::any_of(m_w.polylines.begin(), m_w.polylines.end(),
                       [](const arofcomplexM &p) { return !p.empty(); });
}

void TFormsurv::done(int result)
{
    // A survey whose lines have no vertex yet cannot be left.
    if (!canClose())
        return;
    m_drawing = false;
    SpeedButton1->setChecked(false);
    QDialog::done(result);
}

// --- The active line ----------------------------------------------------------------------

void TFormsurv::setEnabledSpin()
{
    const bool any = SpinEdit2->maximum() > 0;
    SpinEdit2->setEnabled(any);
    const QSignalBlocker block(SpinEdit2);
    SpinEdit2->setMinimum(any ? 1 : 0);
}

void TFormsurv::markLineStations(int line)
{
    for (obs &o : m_w.s.allpoints)
        o.active = false;
    if (line < 0 || std::size_t(line) >= m_w.s.lines.size())
        return;
    for (const int i : m_w.s.lines[std::size_t(line)].pointindex)
        if (i >= 0 && std::size_t(i) < m_w.s.allpoints.size())
            m_w.s.allpoints[std::size_t(i)].active = true;
}

void TFormsurv::SetActiveLine(int index)
{
    const int count = int(m_w.polylines.size());
    const QSignalBlocker block(SpinEdit2);
    SpinEdit2->setRange(0, count);
    SpinEdit2->setValue(std::min(count, index + 1));
    markLineStations(index);
}

void TFormsurv::spinChanged(int value)
{
    const int count = int(m_w.polylines.size());
    const QSignalBlocker block(SpinEdit2);
    if (value <= 0) {
        SpinEdit2->setValue(std::min(1, count));
        return;
    }
    SpinEdit2->setRange(count > 0 ? 1 : 0, count);
    markLineStations(SpinEdit2->value() - 1);
    ProjectOnActiveLine();
    RedrawPlan();
}

void TFormsurv::RefreshPlan(bool newLine)
{
    for (plot::Axis *a : {&Chart1->leftAxis(), &Chart1->rightAxis(), &Chart1->topAxis(),
                          &Chart1->bottomAxis()})
        a->setAutomatic(true);
    ProjectOnActiveLine();
    RedrawPlan();
    m_w.activeLineIndex = activeIndex();
    AssignStationsToLine(m_w, newLine);
}

void TFormsurv::ProjectOnActiveLine()
{
    if (m_w.s.lines.empty())
        return;
    const int line = std::clamp(SpinEdit2->value() - 1, 0, int(m_w.s.lines.size()) - 1);
    ProjectStations(m_w.s, line);
}

void TFormsurv::RedrawPlan()
{
    Series1->clear();
    Series2->clear();
    Series3->clear();
    Series5->clear();
    m_vertexOfPoint.clear();
    const adata &st = m_w.s.allpoints;
    for (const obs &o : st)
        Series1->addXY(o.x, o.y, QString::fromStdString(o.label.str()), o.active ? kBlue : kWhite);
    const int spin = SpinEdit2->value();
    for (const obs &o : st)
        if (o.active && !isMissing(o.footx) && o.dlgline + 1 == spin)
            Series3->addXY(o.footx, o.footy);
    const int active = spin - 1;
    for (std::size_t i = 0; i < m_w.polylines.size(); ++i) {
        const arofcomplexM &p = m_w.polylines[i];
        if (p.empty())
            continue;
        const int colour = int(i) == active ? plot::kColorRed : plot::kColorBlack;
        for (std::size_t k = 0; k < p.size(); ++k) {
            Series2->addXY(p[k].re, p[k].im, k == 0 ? QString::number(i + 1) : QString(), colour);
            m_vertexOfPoint.push_back({int(i), int(k)});
        }
        QString name;
        if (i < m_w.s.lines.size())
            name = QString::fromStdString(m_w.s.lines[i].name);
        if (name.isEmpty())
            name = QString::number(i + 1);
        Series2->addXY(p.back().re, p.back().im, name + QLatin1Char('*'), plot::kColorNone);
        m_vertexOfPoint.push_back({-1, -1});
    }
    if (!m_w.polylines.empty()) {
        const int line = std::clamp(active, 0, int(m_w.polylines.size()) - 1);
        const arofcomplexM &p = m_w.polylines[std::size_t(line)];
        if (p.size() >= 2) {
            Chart1->relayout();
            const plot::Axis &h = Chart1->bottomAxis();
            const plot::Axis &v = Chart1->leftAxis();
            const double diagonal = std::hypot(h.Maximum - h.Minimum, v.Maximum - v.Minimum);
            for (const complexM &c : BuildSelectionBand(
                     p, SelectionBandHalfWidth(diagonal, SpinEdit1->value())))
                Series5->addXY(c.re, c.im);
        }
    }
    {
        const QSignalBlocker block(Edit1);
        if (active >= 0 && std::size_t(active) < m_w.s.lines.size())
            Edit1->setText(QString::fromStdString(m_w.s.lines[std::size_t(active)].name));
        else
            Edit1->clear();
    }
    Chart1->relayout();
    Chart1->update();
}

void TFormsurv::RecolourStations()
{
    const adata &st = m_w.s.allpoints;
    for (int i = 0; i < Series1->count() && std::size_t(i) < st.size(); ++i)
        Series1->setPointColor(i, st[std::size_t(i)].active ? kBlue : kWhite);
    Chart1->update();
}

QString TFormsurv::MarksTipText(int station) const
{
    if (station < 0 || std::size_t(station) >= m_w.s.allpoints.size())
        return {};
    const obs &o = m_w.s.allpoints[std::size_t(station)];
    return number(o.x) + QLatin1Char(' ') + number(o.y) + QLatin1Char(' ')
           + QString::fromStdString(o.label.str());
}

// --- Commands -----------------------------------------------------------------------------

void TFormsurv::drawingClick()
{
    m_drawing = !m_drawing;
    SpeedButton1->setChecked(m_drawing);
    if (!m_w.s.lines.empty() && !m_w.polylines.empty() && m_w.polylines.front().empty())
        return;
    if (m_drawing) {
        m_w.activeLineIndex = activeIndex();
        AssignStationsToLine(m_w, true);
        for (obs &o : m_w.s.allpoints)
            o.active = true;
    }
    const int count = int(m_w.polylines.size());
    {
        const QSignalBlocker block(SpinEdit2);
        SpinEdit2->setRange(0, count);
        SpinEdit2->setValue(count);
    }
    SpinEdit2->setFocus();
    setEnabledSpin();
    ProjectOnActiveLine();
    RedrawPlan();
}

void TFormsurv::bandSelection()
{
    if (m_drawing || m_w.polylines.empty())
        return;
    const int line = std::min(activeIndex(), int(m_w.polylines.size()) - 1);
    Chart1->relayout();
    const plot::Axis &h = Chart1->bottomAxis();
    const plot::Axis &v = Chart1->leftAxis();
    const double diagonal = std::hypot(h.Maximum - h.Minimum, v.Maximum - v.Minimum);
    const arofcomplexM band = BuildSelectionBand(
        m_w.polylines[std::size_t(line)], SelectionBandHalfWidth(diagonal, SpinEdit1->value()));
    for (obs &o : m_w.s.allpoints)
        o.active = PointInPolygon({o.x, o.y}, band, VertexRule::HalfOpen);
    m_w.activeLineIndex = line;
    AssignStationsToLine(m_w, false);
    RedrawPlan();
}

void TFormsurv::removeActiveLine()
{
    if (m_drawing)
        return;
    RemoveLine(activeIndex());
    ResetStationOrder(m_w.s.allpoints);
}

void TFormsurv::RemoveLine(int index)
{
    if (m_w.polylines.empty())
        return;
    if (m_w.polylines.size() == 1) {
        m_w.polylines.clear();
        m_w.s.lines.clear();
        {
            const QSignalBlocker block(SpinEdit2);
            SpinEdit2->setRange(0, 0);
        }
        m_drawing = false;
        drawingClick();
        return;
    }
    if (index < 0 || std::size_t(index) >= m_w.polylines.size())
        return;
    m_w.polylines.erase(m_w.polylines.begin() + index);
    if (std::size_t(index) < m_w.s.lines.size())
        m_w.s.lines.erase(m_w.s.lines.begin() + index);
    const int count = int(m_w.polylines.size());
    {
        const QSignalBlocker block(SpinEdit2);
        SpinEdit2->setRange(1, count);
    }
    SpinEdit2->setFocus();
    markLineStations(SpinEdit2->value() - 1);
    ProjectOnActiveLine();
    RedrawPlan();
}

void TFormsurv::removeAllLines()
{
    if (m_drawing)
        return;
    m_w.polylines.clear();
    m_w.s.lines.clear();
    Series2->clear();
    drawingClick();
    const int count = int(m_w.polylines.size());
    {
        const QSignalBlocker block(SpinEdit2);
        SpinEdit2->setRange(1, std::max(1, count));
        SpinEdit2->setValue(count);
    }
    ResetStationOrder(m_w.s.allpoints);
}

void TFormsurv::EditStationTable()
{
    for (obs &o : m_w.s.allpoints)
        o.active = true;
    if (m_w.s.allpoints.size() >= 2 && services.editStations)
        services.editStations(m_w.s.allpoints);
    for (plot::Axis *a : {&Chart1->leftAxis(), &Chart1->bottomAxis()})
        a->setAutomatic(true);
    ProjectOnActiveLine();
    RedrawPlan();
}

void TFormsurv::invertLine()
{
    if (m_drawing || SpinEdit2->value() == 0)
        return;
    const int line = SpinEdit2->value() - 1;
    if (std::size_t(line) >= m_w.polylines.size() || m_w.polylines[std::size_t(line)].empty())
        return;
    arofcomplexM &p = m_w.polylines[std::size_t(line)];
    std::reverse(p.begin(), p.end());
    m_w.activeLineIndex = line;
    AssignStationsToLine(m_w, false);
    ProjectOnActiveLine();
    RedrawPlan();
}

void TFormsurv::setLineCoordinates()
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
    SpeedButton1->setChecked(false);
    Series4->clear();
    if (m_w.s.lines.size() >= m_w.polylines.size())
        m_w.s.lines[m_w.polylines.size() - 1].polyline = p;
    ProjectOnActiveLine();
    RedrawPlan();
}

void TFormsurv::setSelector(Selector mode)
{
    m_mode = mode;
    m_brush = mode != Lines;
    if (mode != Lines)
        ResetStationOrder(m_w.s.allpoints);
}

// --- The mouse and the keys ---------------------------------------------------------------

complexM TFormsurv::toPlan(const QPoint &pos) const
{
    return {Chart1->bottomAxis().pixelToValue(pos.x()), Chart1->leftAxis().pixelToValue(pos.y())};
}

QPointF TFormsurv::toScreen(double x, double y) const
{
    return {double(Chart1->bottomAxis().calcPosValue(x)),
            double(Chart1->leftAxis().calcPosValue(y))};
}

void TFormsurv::addVertex(const QPoint &pos)
{
    if (m_w.polylines.empty())
        m_w.polylines.emplace_back();
    arofcomplexM &p = m_w.polylines.back();
    complexM at = toPlan(pos);
    if (Cursortonearpoint1->isChecked()) {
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

bool TFormsurv::brushPaint(const QPoint &pos, bool activate)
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

void TFormsurv::collectUnderBrush(const QPoint &pos)
{
    for (std::size_t i = 0; i < m_w.s.allpoints.size(); ++i) {
        const obs &o = m_w.s.allpoints[i];
        const QPointF q = toScreen(o.x, o.y);
        if (std::hypot(q.x() - pos.x(), q.y() - pos.y()) < m_radius
            && std::find(m_collected.begin(), m_collected.end(), int(i)) == m_collected.end())
            m_collected.push_back(int(i));
    }
}

void TFormsurv::onPress(plot::ChartMouseEvent *e)
{
    const bool shiftCtrl = (e->modifiers & Qt::ShiftModifier) && (e->modifiers & Qt::ControlModifier);
    if (m_brush && !m_drawing) {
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
        m_stroking = !m_collected.empty();
        m_strokeOrdered = false;
        if (m_stroking) {
            Chart1->AllowZoom = false;
            Chart1->AllowPanning = false;
            e->handled = true;
        }
        return;
    }
    if (shiftCtrl)
        return;
    if (m_drawing) {
        addVertex(e->pos);
        if (e->button == Qt::RightButton) {
            m_drawing = false;
            SpeedButton1->setChecked(false);
            Series4->clear();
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
    for (int i = 0; i < Series2->count(); ++i) {
        if (std::size_t(i) >= m_vertexOfPoint.size() || m_vertexOfPoint[std::size_t(i)].first < 0)
            continue;
        const QPointF q = toScreen(Series2->xValue(i), Series2->yValue(i));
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
        o.active = !o.active;
        m_w.activeLineIndex = activeIndex();
        AssignStationsToLine(m_w, false);
        ProjectOnActiveLine();
        RedrawPlan();
        return;
    }
}

void TFormsurv::onMove(plot::ChartMouseEvent *e)
{
    Chart1->setFocus();
    m_mouse = e->pos;
    if (m_brush)
        Chart1->update();
    const complexM at = toPlan(e->pos);
    StatusBar1->setText(QStringLiteral("x: ")
                        + number(Chart1->bottomAxis().displayValue(at.re))
                        + QStringLiteral(", y: ")
                        + number(Chart1->leftAxis().displayValue(at.im)));
    if (m_stroking) {
        collectUnderBrush(e->pos);
        m_strokeEnd = at;
        const int line = activeIndex();
        const QPointF a = toScreen(m_strokeStart.re, m_strokeStart.im);
        const QPointF b = toScreen(m_strokeEnd.re, m_strokeEnd.im);
        // A stroke under 3 pixels says nothing about a direction.
        if (std::hypot(a.x() - b.x(), a.y() - b.y()) >= 3.0) {
            OrderStrokeStations(m_w.s.allpoints, m_collected, m_strokeStart, m_strokeEnd, line);
            m_strokeStart = m_strokeEnd;
            m_strokeOrdered = true;
            const adata &st = m_w.s.allpoints;
            for (int i = 0; i < Series1->count() && std::size_t(i) < st.size(); ++i)
                Series1->setPointColor(i, st[std::size_t(i)].dlgline == line ? kBlue : kWhite);
            Chart1->update();
        }
        return;
    }
    if (m_drawing && m_mode == Lines) {
        Chart1->setToolTip(
            m_w.polylines.empty() || m_w.polylines.back().empty()
                ? tr("Use mouse left click to add lines nodes. Use right click to close line")
                : tr("Add point to line or close line by right click"));
        Series4->clear();
        if (!m_w.polylines.empty() && !m_w.polylines.back().empty()) {
            const complexM last = m_w.polylines.back().back();
            Series4->addXY(last.re, last.im);
            Series4->addXY(at.re, at.im);
        }
        Chart1->update();
        return;
    }
    if (m_brush && !m_drawing && (e->buttons & Qt::LeftButton)) {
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
        Chart1->setToolTip(tip);
    }
}

void TFormsurv::onRelease(plot::ChartMouseEvent *e)
{
    if (m_stroking) {
        onMove(e);
        m_stroking = false;
        Chart1->AllowZoom = true;
        Chart1->AllowPanning = true;
        // A stroke too short to give a direction leaves the line as it was.
        if (!m_strokeOrdered) {
            m_collected.clear();
            RecolourStations();
            return;
        }
        LineFromOrderedStations(m_w, activeIndex(), m_mode == CursorP2P);
        m_collected.clear();
        m_strokeStart = m_strokeEnd = {kMissing, kMissing};
        Chart1->AllowZoom = true;
        Chart1->AllowPanning = true;
        ProjectOnActiveLine();
        const int line = activeIndex();
        if (std::size_t(line) < m_w.s.lines.size()) {
            // The positions go with the stations just listed.
            tlinesd &l = m_w.s.lines[std::size_t(line)];
            l.linepositions.clear();
            for (const int i : l.pointindex)
                l.linepositions.push_back(m_w.s.allpoints[std::size_t(i)].position);
        }
        RedrawPlan();
        return;
    }
    if (m_dragLine >= 0) {
        const int line = m_dragLine, vertex = m_dragVertex;
        m_dragLine = m_dragVertex = -1;
        if (std::size_t(line) >= m_w.polylines.size()
            || std::size_t(vertex) >= m_w.polylines[std::size_t(line)].size())
            return;
        const complexM at = toPlan(e->pos);
        const QPointF was = toScreen(m_w.polylines[std::size_t(line)][std::size_t(vertex)].re,
                                     m_w.polylines[std::size_t(line)][std::size_t(vertex)].im);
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

void TFormsurv::editStation(int station)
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

bool TFormsurv::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && (watched == SpeedButton8 || watched == SpeedButton10 || watched == SpeedButton1)) {
        const auto *m = static_cast<QMouseEvent *>(event);
        const QPoint global = m->globalPosition().toPoint();
        if (watched == SpeedButton1) {
            if (m->button() == Qt::RightButton) {
                PopupMenu2->popup(global);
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
            if (watched == SpeedButton8)
                PopupMenu1->popup(global);
            else
                AerialBackground();
            return true;
        }
        return false;
    }
    if (watched == Chart1) {
        if (event->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(event);
            const bool ctrlShift = (k->key() == Qt::Key_Shift && (k->modifiers() & Qt::ControlModifier))
                                   || (k->key() == Qt::Key_Control
                                       && (k->modifiers() & Qt::ShiftModifier));
            if (m_mode == Lines && (k->key() == Qt::Key_Alt || ctrlShift))
                m_brush = true;
        } else if (event->type() == QEvent::KeyRelease) {
            const auto *k = static_cast<QKeyEvent *>(event);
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
            m_radius = std::clamp(m_radius + step, 5, 150);
            Chart1->update();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- Backgrounds --------------------------------------------------------------------------

plot::ImageItem *TFormsurv::background() const { return m_bg->image(); }

void TFormsurv::hideBackground() { m_bg->hide(); }

void TFormsurv::LoadMapBackground()
{
    if (!services.chooseBackground)
        return;
    const QString file = services.chooseBackground();
    if (!file.isEmpty())
        LoadMapBackgroundFile(file);
}

void TFormsurv::LoadMapBackgroundFile(const QString &file)
{
    const auto ask = [this](const std::array<double, 4> &prefill) {
        return services.askRectangle ? services.askRectangle(tr("Set rectangle"), prefill)
                                     : std::optional<std::array<double, 4>>(prefill);
    };
    Error failure;
    // The rectangle dialog offers the drawing's extents in ten-thousands of its units.
    const PlanBackground::Load loaded = m_bg->loadFile(file, ask, 10000.0, &failure);
    if (!services.error)
        return;
    if (loaded == PlanBackground::Load::DxfFailed)
        services.error(QString::fromStdString(failure.message));
    else if (loaded == PlanBackground::Load::Unreadable)
        services.error(tr("The picture cannot be read."));
}

void TFormsurv::MapFromValues(int kind)
{
    m_mapKind = kind;
    ar3d pts;
    for (const obs &o : m_w.s.allpoints) {
        if (kind == 0 && !isMissing(o.z))
            pts.push_back({o.x, o.y, o.z});
        else if (kind == 1 && !isMissing(o.grav) && o.gravcomp == kCompGz)
            pts.push_back({o.x, o.y, o.grav});
        else if (kind == 2 && !isMissing(o.mag) && o.magcomp == kCompT)
            pts.push_back({o.x, o.y, o.mag});
    }
    if (!m_isolines) {
        m_isolines = new IsolineImages(this);
        m_isolines->beforeRender = [this](TPseudoSection2d &s) {
            SetPlanValuePalette(s, m_mapKind == 0);
        };
    }
    m_isolines->MakeIsolineImage(*Chart1, pts);
    // The contour picture becomes the window's one background.
    m_bg->takeIsolinePicture(*m_isolines);
}

void TFormsurv::AerialBackground()
{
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
    const double k = km ? 1000.0 : 1.0;
    AerialRequest request;
    request.width = plan.width;
    request.height = plan.height;
    request.zone = zone;
    request.x1 = plan.left * k;
    request.y1 = plan.top * k;
    request.x2 = plan.right * k;
    request.y2 = plan.bottom * k;
    m_bg->placeOverPlan(plan, services.fetchAerialMap ? services.fetchAerialMap(request) : QImage());
}

} // namespace kestrane
