#pragma once
// The "Graphics map" window: every survey line's profile graph on one plan chart over an optional
// background (a picture, a section file's picture, a DXF drawing, a contour map of the stations'
// topography, gravity or magnetic values, or the aerial picture of the online map). One instance
// lives for the whole program and is shown non-modally; the main window fills it.
//
// What belongs to the main window (its dialogs, the survey, the online map client) comes in
// through GraphicsMapServices, which app sets.

#include <QDialog>
#include <QImage>
#include <QPicture>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "views/dxf_drawing.h"
#include "views/plan_map_fill.h"

class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace kestrane {

class IsolineImages;
class PlanBackground;
class PlanGraphs;
class TPseudoSection2d;

namespace plot {
class Chart;
class ImageItem;
class PointSeries;
} // namespace plot

struct GraphicsMapServices {
    // The open dialog of "Map": a file name, empty when cancelled.
    std::function<QString()> chooseBackground;
    // "Set rectangle" prefilled with left, top, right, bottom and read back after it closed;
    // nothing when it was cancelled.
    std::function<std::optional<std::array<double, 4>>(const std::array<double, 4> &)>
        askRectangle;
    // "UTM zone": the zone shown, then the zone chosen and the kilometre flag.
    std::function<std::pair<int, bool>(int zone)> askZone;
    // The aerial picture of a plot of width x height pixels between two plan corners (metres);
    // a null image when there is none.
    std::function<QImage(int width, int height, int zone, double x1, double y1, double x2,
                         double y2)>
        fetchAerial;
    // The points of the gridded backgrounds (kind 0 topography, 1 gravity, 2 magnetics).
    std::function<PlanLine(int kind)> gridPoints;
    // The project's UTM zone, read and set.
    std::function<int()> zone;
    std::function<void(int)> setZone;
    // A failure to tell (a drawing that cannot be read).
    std::function<void(const QString &)> error;
};

// "Component": the components in use, the first preselected.
class ComponentDialog : public QDialog {
    Q_OBJECT

public:
    explicit ComponentDialog(QWidget *parent = nullptr);
    QComboBox *componentCombo = nullptr;
};

class GraphicsMap : public QWidget {
    Q_OBJECT

public:
    explicit GraphicsMap(QWidget *parent = nullptr, GraphicsMapServices services = {});
    ~GraphicsMap() override;

    GraphicsMapServices services;

    PlanGraphs &graphs() { return *m_graphs; }
    plot::Chart &chart() { return *m_chart; }
    QLabel *status() const { return m_status; }
    QToolButton *backgroundButton() const { return m_background; } // "SpeedButton8"
    QToolButton *scaleButton() const { return m_scale; }            // "SpeedButton6"
    QMenu *backgroundMenu() const { return m_menu; }                // "PopupMenu1"
    // The background image item and its corner series; null before the first background.
    plot::ImageItem *backgroundImage() const;
    plot::PointSeries *backgroundCorners() const;
    int gridKind() const { return m_gridKind; }

    // Fills the map: lines, names and the survey lines they came from; the title by method.
    void fill(const setting &lines, const arofintM &sources, bool gravity);
    // Colours the line of survey line `source` red and the others black, when shown.
    void MarkLineOnMap(int source);

    void LoadBackground();            // "Map"
    void LoadBackgroundFile(const QString &file);
    void GridBackground(int kind);    // "Topography", "Gravity", "Magnetic"
    void AerialBackground();          // "Bing map"
    // A picture of the 3D viewer's slice, its pixel (0, 0) at (x1, y1) and its far corner at
    // (x2, y2): an image item of its own under the other pictures, made on first use.
    void ShowSlicePicture(const QImage &picture, double x1, double y1, double x2, double y2);
    // The slice's image item and corner series; null before the first slice.
    plot::ImageItem *slicePicture() const { return m_slice; }
    plot::PointSeries *sliceCorners() const { return m_sliceCorners; }
    void toggleEqualScale();          // "SpeedButton6"
    // The 1:1 plan scale of both axes (on at creation); off: the lines fit the window.
    bool equalScale() const;
    void setEqualScale(bool on);

Q_SIGNALS:
    // A click on a line: the survey line to make active.
    void lineChosen(int source);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetGridPalette(TPseudoSection2d &section);

    plot::Chart *m_chart = nullptr;
    std::unique_ptr<PlanGraphs> m_graphs;
    QLabel *m_status = nullptr;
    QToolButton *m_background = nullptr;
    QToolButton *m_scale = nullptr;
    QMenu *m_menu = nullptr;
    std::unique_ptr<PlanBackground> m_bg;
    IsolineImages *m_isolines = nullptr;
    int m_gridKind = 0;
    plot::ImageItem *m_slice = nullptr;
    plot::PointSeries *m_sliceCorners = nullptr;
};

} // namespace kestrane
