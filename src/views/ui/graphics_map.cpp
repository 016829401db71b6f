/*
 * Puts the survey lines' profile graphs on one plan chart and lays a map, contour, aerial or slice
 * picture under them. Data enters through fill(), which hands the lines to PlanGraphs and has it
 * compute the range, build the series and render, in that order. The map, contour and aerial
 * backgrounds go through one PlanBackground, while the slice keeps an image item of its own.
 * Dialogs, survey points and the aerial picture come from the callbacks in services, which may be
 * left unset.
 */
#include "views/ui/graphics_map.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

#include "boreholes/section_file.h"
#include "charts/contour/isoline_image.h"
#include "charts/contour/pseudo_section.h"
#include "charts/grad_palette.h"
#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"
#include "charts/plot/plan_picture.h"
#include "charts/plot/series.h"
#include "charts/text_fit.h"
#include "charts/translated_error.h"
#include "charts/window_placement.h"
#include "numerics/number_text.h"
#include "views/ui/plan_graphs_view.h"

namespace kestrane {

// The combo box starts empty and is filled by the caller; Qt makes the first item added the
// current one. OK is the sole button, so closing the window or pressing Escape ends the dialog as
// rejected.
ComponentDialog::ComponentDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tcompfrm"));
    setWindowTitle(tr("Component"));
    componentCombo = new QComboBox(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(componentCombo);
    layout->addWidget(buttons);
    // The list and its button alone make a window narrower than its title bar needs.
    FitWindowToTitle(*this);
}

GraphicsMap::GraphicsMap(QWidget *parent, GraphicsMapServices s)
    : QWidget(parent), services(std::move(s))
{
    // With a parent given, a plain QWidget would be embedded in it; this flag keeps the map a
    // window of its own.
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("Tgrfrm1"));
    setWindowTitle(tr("Graphics map"));
    resize(800, 600);
    CentreOnOwnerWhenFirstShown(*this);

    m_background = new QToolButton(this);
    m_background->setObjectName(QStringLiteral("SpeedButton8"));
    m_background->setText(QStringLiteral("B"));
    m_background->setToolTip(tr("Load map as background"));
    // The button's clicked signal is not connected: eventFilter() handles the press itself,
    // because the mouse button and Ctrl decide what happens.
    m_background->installEventFilter(this);
    m_scale = new QToolButton(this);
    m_scale->setObjectName(QStringLiteral("SpeedButton6"));
    m_scale->setText(QStringLiteral("1:1"));
    m_scale->setToolTip(tr("Choose  plot scale 1:1 or for  best fitting"));
    connect(m_scale, &QToolButton::clicked, this, &GraphicsMap::toggleEqualScale);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_menu->addAction(tr("Map"), this, &GraphicsMap::LoadBackground);
    // The number is the kind passed on to services.gridPoints, and 0 also selects the palette in
    // SetGridPalette(), so the two must stay in step.
    m_menu->addAction(tr("Topography"), this, [this] { GridBackground(0); });
    m_menu->addAction(tr("Gravity"), this, [this] { GridBackground(1); });
    m_menu->addAction(tr("Magnetic"), this, [this] { GridBackground(2); });
    m_menu->addSeparator();
    m_menu->addAction(tr("Bing map"), this, &GraphicsMap::AerialBackground);

    m_chart = new plot::Chart(this);
    m_bg = std::make_unique<PlanBackground>(*m_chart);
    m_chart->setObjectName(QStringLiteral("Chart1"));
    m_chart->RubberLineOn = true;
    // The plan at 1:1: a metre as long across as up.
    m_chart->leftAxis().EqualScale = 1;
    m_chart->bottomAxis().EqualScale = 1;
    m_chart->leftAxis().setAutomatic(true);
    m_chart->bottomAxis().setAutomatic(true);
    // PlanGraphs keeps a reference to the chart, so the chart has to exist first and outlive it.
    m_graphs = std::make_unique<PlanGraphs>(*m_chart);
    connect(m_graphs.get(), &PlanGraphs::lineChosen, this, &GraphicsMap::lineChosen);
    connect(m_chart, &plot::Chart::mouseMoved, this, [this](plot::ChartMouseEvent *e) {
        m_chart->setFocus();
        const plot::ChartData &d = m_chart->data();
        // Without lines the status text stays as it was; the chart has taken the focus by then all
        // the same.
        if (m_graphs->lineSeries().empty())
            return;
        const double x = d.bottomAxis().pixelToValue(e->pos.x());
        const double y = d.leftAxis().pixelToValue(e->pos.y());
        m_status->setText(QString::fromStdString(ValueToStr(x, 3, true) + " "
                                                 + ValueToStr(y, 3, true)));
    });

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    auto *tools = new QHBoxLayout;
    tools->addWidget(m_background);
    tools->addWidget(m_scale);
    tools->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(tools);
    layout->addWidget(m_chart, 1);
    layout->addWidget(m_status);
}

// The chart is a child widget, deleted by ~QWidget after this body and the members are done.
// Resetting here also makes the graphs go before m_bg, which is declared later and would otherwise
// be destroyed first.
GraphicsMap::~GraphicsMap()
{
    // The graphs unhook themselves from the chart, which is still there.
    m_graphs.reset();
}

void GraphicsMap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_graphs)
        m_graphs->ResizePicture();
}

// Returning true keeps the press from the button, so it neither looks pressed nor emits clicked.
bool GraphicsMap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_background && event->type() == QEvent::MouseButtonPress) {
        const auto *e = static_cast<QMouseEvent *>(event);
        // Tested before the mouse buttons, so a press with Ctrl held does nothing, whichever
        // button it is.
        if (e->modifiers() & Qt::ControlModifier)
            return true;
        if (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton) {
            // The background goes; its picture is kept.
            m_bg->hide();
            return true;
        }
        if (e->button() == Qt::LeftButton) {
            m_menu->popup(e->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Just the lines and names are copied, so the other members of the graphs' setting survive a
// refill. Entry i of sources must belong to line i.
void GraphicsMap::fill(const setting &lines, const arofintM &sources, bool gravity)
{
    setting &s = m_graphs->data();
    s.lines = lines.lines;
    s.names = lines.names;
    m_graphs->sources = sources;
    m_graphs->ComputeGraphRange();
    m_graphs->BuildGraphSeries();
    m_graphs->RenderGraphs();
    m_chart->data().title.text = gravity ? tr("Gravity data") : tr("Magnetic data");
    show();
    raise();
}

void GraphicsMap::MarkLineOnMap(int source)
{
    // A call while the window is hidden is dropped, not remembered, so mark a line after fill()
    // has shown the window.
    if (isVisible())
        m_graphs->markLine(source);
}

plot::ImageItem *GraphicsMap::backgroundImage() const { return m_bg->image(); }

plot::PointSeries *GraphicsMap::backgroundCorners() const { return m_bg->corners(); }

void GraphicsMap::LoadBackground()
{
    if (!services.chooseBackground)
        return;
    const QString file = services.chooseBackground();
    if (!file.isEmpty())
        LoadBackgroundFile(file);
}

void GraphicsMap::LoadBackgroundFile(const QString &file)
{
    Error failure;
    // The file is loaded before the error callback is tested, so a background still appears when
    // nobody listens for failures. The failure text is read for Failed alone; results other than
    // Failed and Unreadable stay silent.
    const PlanBackground::Load loaded = m_bg->loadFile(file, services.askRectangle, 1.0, &failure);
    if (!services.error)
        return;
    if (loaded == PlanBackground::Load::Failed)
        services.error(TranslatedError(failure));
    else if (loaded == PlanBackground::Load::Unreadable)
        services.error(tr("The picture cannot be read."));
}

void GraphicsMap::SetGridPalette(TPseudoSection2d &section)
{
    SetPlanValuePalette(section, m_gridKind == 0);
}

void GraphicsMap::GridBackground(int kind)
{
    // Stored before the contours are made, because the palette hook reads it when called.
    m_gridKind = kind;
    if (!services.gridPoints)
        return;
    const PlanLine points = services.gridPoints(kind);
    ar3d pts;
    pts.reserve(points.size());
    for (const PlanPoint &p : points)
        pts.push_back({p.x, p.y, p.value});
    // Made on first use and kept. The hook looks up m_gridKind at each call, so one hook serves
    // all three kinds.
    if (!m_isolines) {
        m_isolines = new IsolineImages(this);
        m_isolines->beforeRender = [this](TPseudoSection2d &s) { SetGridPalette(s); };
    }
    m_isolines->MakeIsolineImage(*m_chart, pts);
    // The contour picture becomes this window's one background.
    m_bg->takeIsolinePicture(*m_isolines);
}

void GraphicsMap::AerialBackground()
{
    int zone = services.zone ? services.zone() : 0;
    bool km = false;
    if (services.askZone) {
        std::tie(zone, km) = services.askZone(zone);
        // The chosen zone is written back to the project, so the next call offers it again.
        if (services.setZone)
            services.setZone(zone);
    }
    // The fetch wants metres: on a plan in kilometres an edge at 2.5 is passed as 2500.
    const double factor = km ? 1000.0 : 1.0;
    // Taken once, after the zone dialog, so the picture is requested for the same rectangle it is
    // placed on. The placement uses the plan's own units, without the factor.
    const PlanBackground::VisiblePlan plan = m_bg->visiblePlan();
    m_bg->placeOverPlan(plan, services.fetchAerial
                                  ? services.fetchAerial(plan.width, plan.height, zone,
                                                         plan.left * factor, plan.top * factor,
                                                         plan.right * factor, plan.bottom * factor)
                                  : QImage());
}

void GraphicsMap::ShowSlicePicture(const QImage &picture, double x1, double y1, double x2,
                                   double y2)
{
    plot::ChartData &d = m_chart->data();
    if (!m_slice) {
        m_slice = d.addImage();
        // Index 0 puts the slice beneath the chart's other images.
        d.moveImage(m_slice, 0);
        m_sliceCorners = d.addSeries<plot::PointSeries>();
        m_sliceCorners->pointer.visible = false;
        m_sliceCorners->showInLegend = false;
        m_sliceCorners->NoClick = true;
        m_sliceCorners->NoSettings = true;
        m_slice->cornerSeries = m_sliceCorners;
    }
    // A repeated call must leave two corner points, not four.
    m_sliceCorners->clear();
    m_sliceCorners->addXY(x1, y1);
    m_sliceCorners->addXY(x2, y2);
    m_slice->setArea(x1, y1, x2, y2);
    m_slice->image = picture;
    m_slice->picture = QPicture();
    m_slice->active = true;
    m_chart->update();
}

// Reading the left axis is enough, since setEqualScale() writes both axes together.
void GraphicsMap::toggleEqualScale() { setEqualScale(m_chart->leftAxis().EqualScale == 0); }

bool GraphicsMap::equalScale() const { return m_chart->leftAxis().EqualScale != 0; }

void GraphicsMap::setEqualScale(bool on)
{
    m_chart->leftAxis().EqualScale = on ? 1 : 0;
    m_chart->bottomAxis().EqualScale = on ? 1 : 0;
    // Switching to 1:1 leaves the limits alone, and without lines there are no ranges to fit.
    if (!on && !m_graphs->lineSeries().empty()) {
        // Best fit: the lines' own ranges again.
        const PlanGraphAxes a = m_graphs->data().GraphAxes();
        m_chart->bottomAxis().setMinMax(a.bottomMin, a.bottomMax);
        m_chart->leftAxis().setMinMax(a.leftMin, a.leftMax);
    }
    m_chart->update();
}

} // namespace kestrane
