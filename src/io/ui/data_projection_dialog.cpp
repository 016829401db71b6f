// The survey's headers before Qt's, whose "slots" keyword clashes with their names.
#include "survey/line_projection.h"

#include "io/ui/data_projection_dialog.h"

#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "charts/plot/chart.h"
#include "charts/plot/series.h"

namespace kestrane {

Tprfrm1::Tprfrm1(DataProjectionSource source, QWidget *parent)
    : QDialog(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("prfrm1"));
    setWindowTitle(tr("Data projection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    SpeedButton1 = new QToolButton(bar);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(tr("Apply"));
    SpeedButton1->setToolTip(tr("Apply projections and recalculate line's distances.\n"
                                "If you just close the window new positions does not\n"
                                "apply."));
    SpeedButton7 = new QToolButton(bar);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->setText(tr("Map"));
    SpeedButton7->setToolTip(tr("Load bing map.\nCoordinates should be in UTM."));
    bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton7);
    layout->addWidget(bar);
    connect(SpeedButton1, &QToolButton::clicked, this, &QDialog::accept);
    // The map button acts on the press and tells the buttons apart.
    SpeedButton7->installEventFilter(this);

    Chart1 = new plot::Chart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setToolTip(tr("Black points - original\nRed points - projected to profile line\n"
                          "Black line - profile line"));
    layout->addWidget(Chart1, 1);
    plot::ChartData &d = Chart1->data();
    d.legend.visible = false;
    Series1 = d.addSeries<plot::LineSeries>();
    Series1->color = plot::kColorBlack;
    Series1->linePen.color = plot::kColorBlack;
    Series1->pointer.visible = false;
    Series2 = d.addSeries<plot::PointSeries>();
    Series2->color = plot::kColorBlack;
    Series3 = d.addSeries<plot::PointSeries>();
    Series3->color = plot::kColorRed;
    // Series keep their points in the order given: the line's vertices are drawn as listed.
    Chart1->leftAxis().titleCaption = QStringLiteral("<font name=arial>Y");
    Chart1->bottomAxis().titleCaption = QStringLiteral("<font name=arial>X");
    Chart1->leftAxis().TitlePlacement = true;
    Chart1->leftAxis().TitlePlacementCode = 1;
    Chart1->bottomAxis().TitlePlacement = true;
    Chart1->bottomAxis().TitlePlacementCode = 3;
    // Metres have one length on screen in X and Y.
    Chart1->leftAxis().EqualScale = 1;
    Chart1->RubberLineOn = true;
    resize(640, 520);
}

Tprfrm1::~Tprfrm1() = default;

bool Tprfrm1::CanProject() const
{
    return kestrane::CanProject(projtable, m_source.activePolyline ? m_source.activePolyline()
                                                                   : arofcomplexM());
}

void Tprfrm1::ProjectPoints()
{
    kestrane::ProjectPoints(projtable, m_source.activePolyline ? m_source.activePolyline()
                                                               : arofcomplexM());
}

void Tprfrm1::DrawProjection()
{
    Series1->clear();
    Series2->clear();
    Series3->clear();
    if (m_source.activePolyline)
        for (const complexM &v : m_source.activePolyline())
            Series1->addXY(v.re, v.im);
    for (const ar3a &row : projtable) {
        Series2->addXY(row[kProjX], row[kProjY]);
        Series3->addXY(row[kProjFootX], row[kProjFootY]);
    }
    Chart1->relayout();
    Chart1->update();
}

complexM Tprfrm1::LinePosToXY(double position) const
{
    if (!m_source.activePolyline || !m_source.meshXRange)
        return {kMissing, kMissing};
    const auto [x0, xn] = m_source.meshXRange();
    return kestrane::LinePosToXY(m_source.activePolyline(), x0, xn, position);
}

complexM Tprfrm1::PolylinePointAt(const arofcomplexM &polyline, double fraction)
{
    return kestrane::PolylinePointAt(polyline, fraction);
}

std::optional<arofdoubleM> Tprfrm1::projectAndConfirm()
{
    if (projtable.empty() || !CanProject())
        return std::nullopt;
    ProjectPoints();
    DrawProjection();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    arofdoubleM positions;
    positions.reserve(projtable.size());
    for (const ar3a &row : projtable)
        positions.push_back(row[kProjPosition]);
    return positions;
}

std::optional<arofdoubleM> Tprfrm1::projectAndConfirm(const ProjectionTable &table)
{
    projtable = table;
    return projectAndConfirm();
}

bool Tprfrm1::mapShown() const
{
    return m_map && m_map->active && !m_map->image.isNull();
}

void Tprfrm1::SpeedButton7MouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton) {
        if (m_map) {
            m_map->active = false;
            Chart1->update();
        }
        return;
    }
    if (!askUtmZone || !fetchAerialMap)
        return;
    const std::optional<UtmChoice> choice = askUtmZone(programZone ? programZone() : 0);
    if (!choice)
        return;
    if (setProgramZone)
        setProgramZone(choice->zone);
    if (!m_map) {
        m_map = Chart1->data().addImage();
        Chart1->data().moveImage(m_map, 0);
        m_map->active = false;
    }
    // Stretched over the plot area as it stands.
    Chart1->relayout();
    const QRectF plotRect = Chart1->data().layout().plotRect;
    const plot::Axis &h = Chart1->bottomAxis();
    const plot::Axis &v = Chart1->leftAxis();
    const double x1 = h.pixelToValue(plotRect.left()), y1 = v.pixelToValue(plotRect.top());
    const double x2 = h.pixelToValue(plotRect.right()), y2 = v.pixelToValue(plotRect.bottom());
    const double unit = choice->km ? 1000.0 : 1.0;
    AerialRequest request;
    request.width = int(plotRect.width());
    request.height = int(plotRect.height());
    request.zone = choice->zone;
    request.x1 = x1 * unit;
    request.y1 = y1 * unit;
    request.x2 = x2 * unit;
    request.y2 = y2 * unit;
    m_map->setArea(x1, y1, x2, y2);
    m_map->image = fetchAerialMap(request);
    m_map->active = !m_map->image.isNull();
    Chart1->update();
}

bool Tprfrm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SpeedButton7 && event->type() == QEvent::MouseButtonPress) {
        SpeedButton7MouseDown(static_cast<QMouseEvent *>(event)->button());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrane
