#pragma once
// "Data projection": soundings, boreholes and 1D models read with plan coordinates are placed on
// the active line. The reader fills the projection table; the dialog projects every row on the
// active line's polyline, shows the line, the points and their feet on a chart with equal metres
// in X and Y, and on OK the reader takes each row's line position. It also maps positions along
// the line back to plan coordinates for the writers.

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>

#include "survey/data_projection.h"

class QToolButton;

namespace kestrane {

namespace plot {
class Chart;
class LineSeries;
class PointSeries;
class ImageItem;
} // namespace plot

// What the dialog needs of the main window: the active line's polyline and the first and last X
// node of the model section's mesh.
struct DataProjectionSource {
    std::function<arofcomplexM()> activePolyline;
    std::function<std::pair<double, double>()> meshXRange;
};

// The aerial background asked by the map button: the plot size in pixels, the UTM zone and the
// plot's upper left and lower right corners in metres.
struct AerialRequest {
    int width = 0;
    int height = 0;
    int zone = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// The zone the user confirmed in the "UTM zone" dialog and whether it says kilometres.
struct UtmChoice {
    int zone = 0;
    bool km = false;
};

class DataProjectionDialog : public QDialog, public DataProjection
{
    Q_OBJECT

public:
    explicit DataProjectionDialog(DataProjectionSource source, QWidget *parent = nullptr);
    ~DataProjectionDialog() override;

    ProjectionTable projtable;

    bool CanProject() const;
    void ProjectPoints();
    // Refills the chart: the line, the rows' points in black, their feet in red.
    void DrawProjection();
    complexM LinePosToXY(double position) const;
    static complexM PolylinePointAt(const arofcomplexM &polyline, double fraction);

    // The readers' calling order on `projtable` as filled: when it can be projected, projects it,
    // shows the dialog and returns the positions (column 5) when it was closed with OK; nothing
    // otherwise.
    std::optional<arofdoubleM> projectAndConfirm();
    // DataProjection: the same on a copy of the caller's table.
    std::optional<arofdoubleM> projectAndConfirm(const ProjectionTable &table) override;
    complexM linePosToXY(double position) const override { return LinePosToXY(position); }
    arofcomplexM activePolyline() const override
    {
        return m_source.activePolyline ? m_source.activePolyline() : arofcomplexM();
    }

    // The map button. The UTM zone is asked through askUtmZone (given the program's zone; the
    // answer becomes the program's zone), the picture fetched through fetchAerialMap; without
    // them the button does nothing.
    std::function<std::optional<UtmChoice>(int zone)> askUtmZone;
    std::function<QImage(const AerialRequest &)> fetchAerialMap;
    std::function<int()> programZone;
    std::function<void(int)> setProgramZone;
    void onMapButtonPressed(Qt::MouseButton button);
    bool mapShown() const;

    QToolButton *applyButton; // apply: closes with OK
    QToolButton *mapButton; // the aerial map
    plot::Chart *chart;
    plot::LineSeries *lineSeries; // the line
    plot::PointSeries *pointSeries; // the rows' points
    plot::PointSeries *footSeries; // their feet

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataProjectionSource m_source;
    plot::ImageItem *m_map = nullptr;
    plot::PointSeries *m_mapCorners = nullptr;
};

} // namespace kestrane
