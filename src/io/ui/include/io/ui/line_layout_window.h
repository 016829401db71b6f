#pragma once
// "Line settings": the plan of the stations of an areal survey on which the user lays out the
// survey lines. Each line is drawn as a polyline and its stations are chosen by clicks, a
// circular brush, the selection band or strokes over the stations (which also draw the line);
// "Create lines auto" finds them all. The window works on its own copy of the survey, handed
// back through takeSurvey; a background (picture, value map, aerial picture) may lie under
// everything.

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "io/ui/data_projection_dialog.h"
#include "numerics/arrays.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolButton;

namespace kestrane {

namespace plot {
class Chart;
class LineSeries;
class PointSeries;
class ImageItem;
struct ChartMouseEvent;
} // namespace plot

class IsolineImages;
class PlanBackground;
class LineLayoutDialog;
struct LineLayout;
struct survey;
// The survey's headers use names that Qt's keywords take; the records are enough here.
struct obs;
using adata = std::vector<obs>;

// What the window asks of the program around it; without a service the command that needs it
// does nothing.
struct LineLayoutServices {
    // The background picture file ("" when cancelled).
    std::function<QString()> chooseBackground;
    // The rectangle dialog with the caption and the four fields preset: left, top, right,
    // bottom as numbers, or nothing when cancelled.
    std::function<std::optional<std::array<double, 4>>(const QString &caption,
                                                       const std::array<double, 4> &preset)>
        askRectangle;
    std::function<std::optional<UtmChoice>(int zone)> askUtmZone;
    std::function<int()> programZone;
    std::function<void(int)> setProgramZone;
    std::function<QImage(const AerialRequest &)> fetchAerialMap;
    // A one-line input box: the answer, or nothing when cancelled.
    std::function<std::optional<QString>(const QString &caption, const QString &preset)> askText;
    // The station table ("Stations locations") on the stations, shown modally.
    std::function<void(adata &stations)> editStations;
    std::function<void(const QString &)> error;
};

class LineSettingsWindow : public QDialog
{
    Q_OBJECT

public:
    enum Selector { Lines = 0, CursorP2P = 1, CursorSE = 2 };

    explicit LineSettingsWindow(QWidget *parent = nullptr, LineLayoutServices services = {});
    ~LineSettingsWindow() override;

    LineLayoutServices services;

    // The line builder's side of the window.
    LineLayoutDialog &dialog() { return *m_dialog; }
    void load(const survey &s, int activeLine);
    void createLinesAuto();
    // Shown modally; true after OK, when every line's stations have been projected on it.
    bool showModal();
    void restore();
    void gotoInterpretationMode();
    survey takeSurvey();

    // The window's state, for its callers and tests.
    const LineLayout &layout() const { return *m_layout; }
    LineLayout &layout() { return *m_layout; }
    bool drawing() const { return m_drawing; }
    bool brushOn() const { return m_brush; }
    int brushRadius() const { return m_radius; }
    Selector selectorMode() const { return m_mode; }
    // The active line's index (spin edit value − 1, at least 0).
    int activeIndex() const;

    // Commands.
    void SetActiveLine(int index);
    void RefreshPlan(bool newLine);
    void ProjectOnActiveLine();
    void RedrawPlan();
    void RecolourStations();
    void drawingClick();
    void bandSelection();
    void removeActiveLine();
    void removeAllLines();
    void RemoveLine(int index);
    void EditStationTable();
    void invertLine();
    void setLineCoordinates();
    void setSelector(Selector mode);
    void LoadMapBackground();
    void LoadMapBackgroundFile(const QString &file);
    void MapFromValues(int kind);
    void AerialBackground();
    void hideBackground();
    plot::ImageItem *background() const;
    QString MarksTipText(int station) const;

    plot::Chart *plan = nullptr;
    plot::PointSeries *stationSeries = nullptr; // stations
    plot::LineSeries *lineSeries = nullptr; // polylines
    plot::PointSeries *footSeries = nullptr; // feet of the active line's stations
    plot::LineSeries *rubberSeries = nullptr; // rubber line while drawing
    plot::LineSeries *bandSeries = nullptr; // selection band
    QToolButton *mapButton = nullptr;
    QToolButton *aerialButton = nullptr;
    QToolButton *newLineButton = nullptr;
    QToolButton *selectButton = nullptr;
    QToolButton *removeButton = nullptr;
    QToolButton *removeAllButton = nullptr;
    QSpinBox *activeLineSpin = nullptr;
    QToolButton *tableButton = nullptr;
    QToolButton *scaleButton = nullptr;
    QSpinBox *bandWidthSpin = nullptr;
    QLineEdit *lineNameEdit = nullptr;
    QToolButton *interpretationButton = nullptr;
    QLabel *statusLabel = nullptr;
    // Why the window stays open while no line has a point, shown when leaving it is refused.
    QLabel *drawLineFirstLabel = nullptr;
    QMenu *backgroundMenu = nullptr;
    QMenu *lineMenu = nullptr;
    QAction *nearPointAction = nullptr;
    QAction *SelectorLines = nullptr;
    QAction *SelectorP2P = nullptr;
    QAction *SelectorSE = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void spinChanged(int value);
    void markLineStations(int line);
    bool canClose() const;
    void showRefusal();
    complexM toPlan(const QPoint &pos) const;
    QPointF toScreen(double x, double y) const;
    void addVertex(const QPoint &pos);
    void onPress(plot::ChartMouseEvent *e);
    void onMove(plot::ChartMouseEvent *e);
    void onRelease(plot::ChartMouseEvent *e);
    bool brushPaint(const QPoint &pos, bool activate);
    void collectUnderBrush(const QPoint &pos);
    void editStation(int station);
    void setEnabledSpin();

    std::unique_ptr<LineLayout> m_layout;
    LineLayout &m_w; // *m_layout
    std::unique_ptr<LineLayoutDialog> m_dialog;
    std::vector<arofcomplexM> m_loadedPolylines; // restored on a cancel with restore
    bool m_drawing = false;
    bool m_brush = false;
    int m_radius = 10;
    QPoint m_mouse{-1, -1}; // where the mouse was last over the plan
    Selector m_mode = Lines;
    int m_mapKind = 0;
    // The stroke.
    complexM m_strokeStart{kMissing, kMissing};
    complexM m_strokeEnd{kMissing, kMissing};
    arofintM m_collected;
    bool m_stroking = false;
    bool m_strokeOrdered = false; // the stroke has ordered stations
    // The vertex being dragged: polyline and vertex, -1 when none.
    int m_dragLine = -1;
    int m_dragVertex = -1;
    std::vector<std::pair<int, int>> m_vertexOfPoint; // lineSeries point → (polyline, vertex)
    std::unique_ptr<PlanBackground> m_bg;
    IsolineImages *m_isolines = nullptr;
};

} // namespace kestrane
