#pragma once
// "3D sections viewer" (`Sect3dWindow`): the window around a Sect3dState. The "Lines" tab holds the
// table of the rows with their plan end points and visibility beside a 1:1 plan of their
// polylines; the "3D View" tab the OpenGL chart; the "Options" tab boreholes, palette, colour
// limits and axis factors. The tool bar switches the model form, the parameter, the slice and the
// axis factors. What needs the main window (its section windows, its survey) comes in as
// services.

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "charts/grad_palette.h"
#include "survey/boreholes.h"
#include "views/sect3d.h"
#include "views/sect3d_scene.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

namespace kestrane {

class Chart3d;
class GraphicsMap;
class SliceDialog;
class VideoWindow;
class TPseudoSection2d;

// The factor of an axis track bar at position p (0 … 100): 10^(2p/100 − 1).
double TrackBarFactor(int position);
// The slice depth text after the spin button: down multiplies by 1.2, up divides; a text that is
// not a number is returned unchanged.
QString SpinDepthText(const QString &text, bool down);
// The end-point cell text of a coordinate.
QString CoordinateText(double v);
// Moves the legend rectangle (left, right, top, bottom) by d when both coordinates change; true
// when it moved.
bool MoveLegend(std::array<int, 4> &rect, QPoint d);
// True when p lies strictly inside the legend rectangle.
bool InsideLegend(const std::array<int, 4> &rect, QPoint p);
// Histogram of the active parameter over the vertices of rows 1 … n for the palette dialog:
// `bins` bins over the colour limits (logarithms for a logarithmic parameter), values outside in
// the first or last bin.
arofintM PaletteHistogram(const Sect3dState &state, int bins);
// Histogram over the vertices of every row (the slice included) whose parameters reach the active
// one and which has corners, in 20 bins, for the opacity editor.
arofintM OpacityHistogram(const Sect3dState &state);
// The opacity table's values reset to 20 evenly spaced values over the colour limits (evenly in
// the logarithm for a logarithmic parameter); the opacities stay.
void ResetOpacityValues(Sect3dState &state);

// The plan of the rows' polylines on an equal-scale plot: (x, y) points, the highlighted row red,
// each polyline's last point breaking the line. Two pictures may lie under the polylines: the
// aerial map and the slice's contour picture.
class LinesPlanView : public QWidget
{
    Q_OBJECT

public:
    explicit LinesPlanView(QWidget *parent = nullptr);

    struct Point {
        double x = 0.0, y = 0.0;
        int color = 0; // 0x00BBGGRR; kNone breaks the line after the point
    };
    static constexpr int kNone = -1;
    std::vector<Point> points;

    // A picture stretched between two plan points: its pixel (0, 0) at (x1, y1), its far corner
    // at (x2, y2).
    struct Overlay {
        QImage image;
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        bool active = false;
        int transparency = 0; // percent; 0 opaque
    };
    Overlay map; // drawn first
    Overlay slice;

    // The plot area in pixels, and the conversions between its pixels and plan values at the
    // 1:1 scale the points are drawn with.
    QRectF plotArea() const;
    QPointF toPlan(QPointF pixel) const;
    QPointF toPixel(double x, double y) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class Sect3dWindow : public QDialog
{
    Q_OBJECT

public:
    Sect3dWindow(QWidget *parent, Sect3dState &state);
    ~Sect3dWindow() override;

    Sect3dState &state;
    arcar viewerboreholes;
    TGradPalette palette;

    // Services of the main window. Not set: the button does nothing.
    std::function<bool()> arealData; // the stations carry their own plan coordinates
    std::function<void()> multiSections;
    std::function<void()> printPreview;
    std::function<QString()> chooseBoreholeFile;
    std::function<QString()> chooseProjectFile; // "Project file|*.prj"
    // "Save data": the file name (empty: cancelled) and the chosen type, preset with the last
    // name and type.
    enum DataFileType { kDataProject = 0, kDataXYPlane = 1, kDataVoxler = 2, kDataKml = 3 };
    std::function<QString(const QString &preset, int &type)> chooseDataFile;
    std::function<void(const QString &)> showError;
    // "Build XY slices in surfer": the hand-over folder (empty: cancelled), preset with the last
    // one, and the closing message.
    std::function<QString(const QString &preset)> chooseHandOverFolder;
    std::function<void(const QString &)> showMessage;
    QString handOverFolder; // the last folder chosen
    // Keeps a hand-over folder that was accepted for the next run.
    std::function<void(const QString &)> rememberHandOverFolder;
    // The aerial map: the "UTM zone" dialog (the zone shown; the zone chosen and whether plan
    // coordinates are kilometres), the program's zone, and the picture of the online map of a
    // plot of width x height pixels between two plan corners in metres (null: none).
    std::function<std::pair<int, bool>(int zone)> askZone;
    std::function<int()> zone;
    std::function<void(int)> setZone;
    std::function<QImage(int width, int height, int zone, double x1, double y1, double x2,
                         double y2)>
        fetchAerial;
    // The "Graphics map" window when it is shown, else null.
    std::function<GraphicsMap *()> graphicsMap;
    // Runs a modal dialog of the window (the palette, the 3D options); exec unless replaced.
    std::function<int(QDialog &)> runDialog;

    // Tool bar.
    QToolButton *saveDataButton = nullptr; // "Save data"
    QToolButton *mapButton = nullptr; // aerial map: left button loads, others remove
    QToolButton *surferButton = nullptr; // "Build XY slices in surfer"
    QToolButton *meshButton = nullptr; // "Mesh model"
    QToolButton *polygonsButton = nullptr; // "Polygonal model"
    QToolButton *layeredButton = nullptr; // "Layered model"
    QToolButton *optionsButton = nullptr; // "3D options"
    QToolButton *multiSectionsButton = nullptr; // "Multi sections"
    QToolButton *printButton = nullptr; // "Print preview"
    QToolButton *scalesButton = nullptr; // individual scales
    QToolButton *sliceButton = nullptr; // "XY plane visibility"
    QToolButton *cuttingTypeButton = nullptr; // cutting type: checked = depth from surface
    QComboBox *parameterCombo = nullptr;
    QLineEdit *scalesEdit = nullptr; // "1:1:1"
    QLineEdit *depthEdit = nullptr; // slice depth
    QToolButton *SpinUp = nullptr; // the spin button's two halves
    QToolButton *SpinDown = nullptr;
    QWidget *depthSpin = nullptr;
    QToolButton *openDataButton = nullptr; // hidden: "Open data"
    QToolButton *addRowButton = nullptr; // hidden: add row
    QToolButton *removeRowButton = nullptr; // hidden: remove row

    QTabWidget *tabs = nullptr;
    QTableWidget *linesTable = nullptr; // table row r shows viewer row r + 1
    LinesPlanView *linesPlan = nullptr;
    Chart3d *view3d = nullptr; // in the "3D View" tab once that was shown
    QStatusBar *statusBar = nullptr;

    // Options tab.
    QToolButton *boreholesButton = nullptr; // boreholes
    QToolButton *paletteButton = nullptr; // "Palette"
    QLineEdit *MSextmin = nullptr;
    QLineEdit *MSextmax = nullptr;
    QCheckBox *MSuseext = nullptr;
    std::array<QSlider *, 3> TrackBars {};
    QCheckBox *drawBoreholesCheck = nullptr; // "Draw boreholes"

    QTimer *rotationTimer = nullptr;
    QMenu *optionsMenu = nullptr;
    QAction *options3dAction = nullptr;
    QAction *rotateAction = nullptr;
    QAction *transparencyAction = nullptr;
    // "Axes settings": the axis editor of the bottom, depth and vertical axis.
    QAction *xAxisAction = nullptr, *yAxisAction = nullptr, *zAxisAction = nullptr;
    QAction *videoAction = nullptr; // "Create video"
    QAction *copySliceAction = nullptr; // "Copy slice to map": while the XY plane is shown
    QAction *removeSliceAction = nullptr; // "Remove slice": while the slice overlay is shown

    // The table, from the rows (one table row per viewer row from 1 on).
    void FillLinesTable();
    // Widens the table's columns to their texts.
    void FitLinesColumns();
    // The plan of the polylines; row -1: the table's current row highlighted.
    void DrawLinesPlan(int row);
    // Viewer row of the table's current row, 0 when none.
    int currentRow() const;

    // An end-point cell (table coordinates: viewer row, column 2 … 5) edited to `text`; false
    // when refused.
    bool CellValidate(int row, int column, const QString &text);
    void CopySelection();
    void Paste();
    void RemoveRowClick();
    // "Open data" (hidden): rows from row 2 on from a viewer project file.
    void OpenDataClick();
    void AddRowClick();
    // "Save data": the viewer project, the slice points, the curtains' vertices or the slice
    // overlay as a KML ground overlay with its PNG picture.
    void SaveDataClick();
    // The aerial map on the plan and as the 3D view's ground texture; removed again.
    void AerialMapClick();
    void RemoveAerialMap();
    // The slice's contour picture on the plan (and on the "Graphics map" when shown); removed
    // from the plan again.
    void CopySliceToMap();
    void RemoveSliceClick();
    // The ground texture and its plan corners; null without a map.
    const QImage &mapPicture() const { return m_mappicture; }
    const arofcomplexM &mapCorners() const { return m_mapcorners; }
    // The slice overlay's plan box: (smallest x, smallest y) and (largest x, largest y).
    complexM sliceLow() const { return m_sliceLow; }
    complexM sliceHigh() const { return m_sliceHigh; }
    // The hidden contour chart that draws the slice picture.
    TPseudoSection2d &sliceContour();
    // "Build XY slices in surfer": the slice files, cont.lvl, box.dat and the Scripter program
    // tmp.bas written to the hand-over folder (Surfer itself is not run).
    void SurferSlicesClick();
    SliceDialog &sliceDialog();

    void SetModelForm(SceneView::Mode mode);
    void ParameterChanged(int index);

    void SliceVisibilityClick();
    void CuttingTypeClick();
    void DepthEdited();
    void SpinClick(bool down);

    void IndividualScalesClick();
    void FactorsEdited();
    void TrackBarMoved(int axis, int position);

    void AutomaticColorsClick();
    void LimitEdited(bool maximum);
    void PaletteClick();
    void BoreholesClick();
    void Options3dClick();
    // "X-Axis" (0), "Y-Axis" (1), "Z-Axis" (2): the axis editor; OK applies it to the 3D chart.
    void EditAxisClick(int which);
    // The opacity editor over the active parameter's histogram, its values reset to the limits.
    void TransparencyClick();

    void RotateClick();
    // "Create video": the recording window beside the viewer, the rotation switched on; enabled
    // while the scene rotates on the "3D View" tab.
    void CreateVideoClick();
    VideoWindow *videoWindow() const { return m_video; }
    void RotationTick();

    // Everything a changed geometry needs: extents, axis scales, slice, chart, plan.
    void GeometryChanged();
    void RebuildSlice();
    void ApplyAxisScales();
    void RebuildPaletteStrip();
    // Before showing: palette strip, axis scales, factor controls, the "Lines" tab, "Mesh model".
    void PrepareShow();

    bool legendDrag() const { return m_legendDrag; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void repaintChart();
    void updateSliceControls();
    void updateVideoAction();
    void updateSliceActions();
    Expected<void> saveKml(const QString &baseName);
    VideoWindow *m_video = nullptr;
    QImage m_mappicture;
    arofcomplexM m_mapcorners;
    double m_unitFactor = 1.0; // 1000 when the plan is in kilometres
    complexM m_sliceLow {}, m_sliceHigh {};
    std::unique_ptr<TPseudoSection2d> m_contour;

    QWidget *m_chartHost = nullptr;
    bool m_legendDrag = false;
    QPoint m_lastMouse;
    bool m_filling = false;
    QString m_dataFileName; // the last "Save data" name
    int m_dataFileType = kDataProject;
    SliceDialog *m_sliceDialog = nullptr;
};

} // namespace kestrane
