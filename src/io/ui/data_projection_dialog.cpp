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

// Builds the toolbar and a chart with three empty series, which DrawProjection fills later. The
// source's callbacks may be unset, so each use tests them first.
DataProjectionDialog::DataProjectionDialog(DataProjectionSource source, QWidget *parent)
    : QDialog(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("prfrm1"));
    setWindowTitle(tr("Data projection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    applyButton = new QToolButton(bar);
    applyButton->setObjectName(QStringLiteral("SpeedButton1"));
    applyButton->setText(tr("Apply"));
    applyButton->setToolTip(tr("Apply projections and recalculate line's distances.\n"
                                "If you just close the window new positions does not\n"
                                "apply."));
    mapButton = new QToolButton(bar);
    mapButton->setObjectName(QStringLiteral("SpeedButton7"));
    mapButton->setText(tr("Map"));
    mapButton->setToolTip(tr("Load bing map.\nCoordinates should be in UTM."));
    bar->addWidget(applyButton);
    bar->addWidget(mapButton);
    layout->addWidget(bar);
    // Accepting is all that Apply does here: projectAndConfirm sees it as the result of exec() and
    // then hands out the positions.
    connect(applyButton, &QToolButton::clicked, this, &QDialog::accept);
    // The map button acts on the press and tells the buttons apart.
    mapButton->installEventFilter(this);

    chart = new plot::Chart(this);
    chart->setObjectName(QStringLiteral("Chart1"));
    chart->setToolTip(tr("Black points - original\nRed points - projected to profile line\n"
                          "Black line - profile line"));
    layout->addWidget(chart, 1);
    plot::ChartData &d = chart->data();
    d.legend.visible = false;
    lineSeries = d.addSeries<plot::LineSeries>();
    lineSeries->color = plot::kColorBlack;
    lineSeries->linePen.color = plot::kColorBlack;
    lineSeries->pointer.visible = false;
    pointSeries = d.addSeries<plot::PointSeries>();
    pointSeries->color = plot::kColorBlack;
    footSeries = d.addSeries<plot::PointSeries>();
    footSeries->color = plot::kColorRed;
    // Series keep their points in the order given: the line's vertices are drawn as listed.
    chart->leftAxis().titleCaption = QStringLiteral("<font name=arial>Y");
    chart->bottomAxis().titleCaption = QStringLiteral("<font name=arial>X");
    chart->leftAxis().TitlePlacement = true;
    chart->leftAxis().TitlePlacementCode = 1;
    chart->bottomAxis().TitlePlacement = true;
    chart->bottomAxis().TitlePlacementCode = 3;
    // Metres have one length on screen in X and Y.
    chart->leftAxis().EqualScale = 1;
    chart->RubberLineOn = true;
    resize(640, 520);
}

DataProjectionDialog::~DataProjectionDialog() = default;

// The active polyline is fetched anew at each call, so a change of line is noticed; without a
// callback an empty one is tested. The namespace prefix is needed because the member hides the
// free function of the same name.
bool DataProjectionDialog::CanProject() const
{
    return kestrane::CanProject(projtable, m_source.activePolyline ? m_source.activePolyline()
                                                                   : arofcomplexM());
}

// Works on projtable in place: DrawProjection and projectAndConfirm read the feet and the line
// positions from its rows afterwards.
void DataProjectionDialog::ProjectPoints()
{
    kestrane::ProjectPoints(projtable, m_source.activePolyline ? m_source.activePolyline()
                                                               : arofcomplexM());
}

// Clearing first keeps repeated calls from piling up points. The polyline's real part is X and its
// imaginary part Y, and each table row gives one original point and one foot.
void DataProjectionDialog::DrawProjection()
{
    lineSeries->clear();
    pointSeries->clear();
    footSeries->clear();
    if (m_source.activePolyline)
        for (const complexM &v : m_source.activePolyline())
            lineSeries->addXY(v.re, v.im);
    for (const ar3a &row : projtable) {
        pointSeries->addXY(row[kProjX], row[kProjY]);
        footSeries->addXY(row[kProjFootX], row[kProjFootY]);
    }
    // The layout is renewed before the repaint, so the axes follow the new points.
    chart->relayout();
    chart->update();
}

// Both coordinates are kMissing unless the source supplies the polyline as well as the mesh's X
// range, since the position is placed on the line relative to that range.
complexM DataProjectionDialog::LinePosToXY(double position) const
{
    if (!m_source.activePolyline || !m_source.meshXRange)
        return {kMissing, kMissing};
    const auto [x0, xn] = m_source.meshXRange();
    return kestrane::LinePosToXY(m_source.activePolyline(), x0, xn, position);
}

complexM DataProjectionDialog::PolylinePointAt(const arofcomplexM &polyline, double fraction)
{
    return kestrane::PolylinePointAt(polyline, fraction);
}

// Returns one position per table row, in table order. No value means that nothing is to be
// applied, either because projection was impossible or because the window was closed without
// Apply.
std::optional<arofdoubleM> DataProjectionDialog::projectAndConfirm()
{
    if (projtable.empty() || !CanProject())
        return std::nullopt;
    // Projecting and drawing come before exec(), so the user judges the very result that Apply
    // will return.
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

// The table replaces the previous one and stays in the dialog even if the user does not apply.
std::optional<arofdoubleM> DataProjectionDialog::projectAndConfirm(const ProjectionTable &table)
{
    projtable = table;
    return projectAndConfirm();
}

bool DataProjectionDialog::mapShown() const
{
    return m_map && m_map->active && !m_map->image.isNull();
}

// The left button asks for the zone and fetches a map for the visible area; any other button hides
// the map but keeps its image item for the next fetch.
void DataProjectionDialog::onMapButtonPressed(Qt::MouseButton button)
{
    if (button != Qt::LeftButton) {
        if (m_map) {
            m_map->active = false;
            chart->update();
        }
        return;
    }
    // Both callbacks are required before the user is asked anything; the two for the program's
    // zone are optional, with 0 as the suggestion if none is known.
    if (!askUtmZone || !fetchAerialMap)
        return;
    const std::optional<UtmChoice> choice = askUtmZone(programZone ? programZone() : 0);
    if (!choice)
        return;
    // Stored before the fetch, so the chosen zone is kept even if no image arrives.
    if (setProgramZone)
        setProgramZone(choice->zone);
    // The image item is made once and reused. It goes to the front of the image list and stays
    // inactive until it has a picture.
    if (!m_map) {
        m_map = chart->data().addImage();
        chart->data().moveImage(m_map, 0);
        m_map->active = false;
    }
    // Stretched over the plot area as it stands.
    chart->relayout();
    const QRectF plotRect = chart->data().layout().plotRect;
    const plot::Axis &h = chart->bottomAxis();
    const plot::Axis &v = chart->leftAxis();
    // The first corner is the top left of the plot and the second the bottom right, both in axis
    // units.
    const double x1 = h.pixelToValue(plotRect.left()), y1 = v.pixelToValue(plotRect.top());
    const double x2 = h.pixelToValue(plotRect.right()), y2 = v.pixelToValue(plotRect.bottom());
    // The request is in metres while the image area stays in axis units: with kilometres, 512.5 on
    // the axis is requested as 512500 but placed at 512.5.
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
    // A null image means the fetch gave nothing; the item is then switched off, which also hides a
    // map shown before.
    m_map->active = !m_map->image.isNull();
    chart->update();
}

// Returning true swallows the press, so the map button itself does not react to it. The press is
// caught here because clicked() does not say which button was used.
bool DataProjectionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mapButton && event->type() == QEvent::MouseButtonPress) {
        onMapButtonPressed(static_cast<QMouseEvent *>(event)->button());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrane
