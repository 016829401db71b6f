#pragma once
// The mesh model section: a chart that shows a headless mesh model (the main window's state owns
// it) as a coloured picture over its plot, with a colour bar and its value scale right of the plot. The model's
// arrays are reached through model(); the chart adds the display settings, the model picture
// (block or smooth), the colour bar with the cursor-value mark, partial redraws after edits and
// the cursor cell's outline. What the model reports, the chart passes on as signals.
//
// Painting the chart changes nothing: the scale switch of a logarithmic range that reaches 0 and
// the cursor value's limit happen in the setters, and afterChangeCB fires only from setters that
// changed something.

#include <QImage>
#include <QString>

#include <functional>

#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_picture.h"
#include "charts/core/mesh_editor.h"
#include "charts/core/mesh_view.h"
#include "survey/mesh_model.h"

class QMenu;

namespace kestrane {

class MeshChartHost;
class CellSetupDialog;
class ModelSetupDialog;
class TextQuestions;

class TTModelSection2d : public plot::Chart, public MeshChartSettings, private MeshEditorHost {
    Q_OBJECT

public:
    explicit TTModelSection2d(QWidget *parent = nullptr);
    ~TTModelSection2d() override;

    // The colour scale, not the widget's Qt palette (reach that as QWidget::palette()).
    using MeshChartSettings::palette;

    MeshModel &model() { return *m_model; }
    const MeshModel &model() const { return *m_model; }
    // The colour range, the scale and the cursor the chart keeps beside the model.
    MeshView &view() { return m_view; }
    const MeshView &view() const { return m_view; }
    // Shows the given model from now on (the main window's state owns it); until then the chart
    // shows a model of its own.
    void setModel(MeshModel &model);
    // Goes back to the chart's own model (before the shown one is destroyed).
    void releaseModel() { setModel(m_ownModel); }

    // Chart objects: the model picture, the background picture (inactive until a picture is
    // set), the two points spanning the model for the automatic axes, and the series the main
    // window fills with stations and markers.
    plot::ImageItem *modelimage = nullptr;
    plot::ImageItem *overlaytool = nullptr;
    // The background picture's corners (left, top) and (right, bottom); overlaytool follows it.
    plot::PointSeries *overlayseries = nullptr;
    plot::PointSeries *extentseries = nullptr;
    plot::PointSeries *crossseries = nullptr;
    plot::PointSeries *circleseries = nullptr;
    plot::PointSeries *markerseries = nullptr;

    // The model data's defaults and the display defaults, with the chart's margins.
    void SetDefaults();
    // Installs a mesh in the model, spans the axes over it and draws it.
    void SetMesh(const arofdoubleM &x, const arofdoubleM &z, const arofcomplexM &reliefPoints, double h);

    // --- the model picture -----------------------------------------------------------------
    // Clears the picture and draws the model again (a mesh of at least two columns and rows).
    void Redraw();
    void DrawModel();
    void DrawCell(int x0, int yTL, int x1, int yBL, int yTR, int yBR, int column, int row, bool fullBorders);
    void RedrawCell(int column, int row);
    void RedrawColumns(int k); // after X node k moved
    void RedrawRows(int k);    // after Z node k moved
    // The cursor cell's outline, drawn by inverting pixels; EraseCursorCell draws the cell again.
    void DrawCursorCell(int column, int row);
    void EraseCursorCell(int column, int row);
    const QImage &picture() const;

    // --- values and colours ----------------------------------------------------------------
    ColorScale colorScale() const { return ColorScale::of(m_view); }
    double CellValue(int column, int row) const { return m_model->CellValue(column, row); }
    int ValueToColor(double v) const;
    double ValueToTexCoord(double v) const;
    double ValueDifference(double a, double b) const;
    // Sets the colour range (mode 0 around the half-space value, mode 1 as given), the scale
    // type (0 linear, 1 logarithmic, 2 pseudo-logarithmic), then redraws. A logarithmic scale
    // over a range that does not lie above 0 becomes pseudo-logarithmic.
    void SetRange(int mode, double max, double min);
    void SetScaleType(int scaletype);
    void CalcPseudoLogPrecision() { m_view.CalcPseudoLogPrecision(); }
    // The colour table at colorcount colours from the palette (histogram colours off).
    void RebuildColorTable();
    // Histogram-equalised colours over grids[0] with the colour range and 25 bins.
    void ApplyHistogramColors();

    // --- conversions -----------------------------------------------------------------------
    int XToPixel(double x) const;
    int ZToPixel(double z) const;
    double PixelToX(double px) const;
    double PixelToZ(double py) const;
    PictureMap pictureMap() const;

    // --- size --------------------------------------------------------------------------------
    void ChartResize();
    void CheckImageSize();

    // --- colour bar ----------------------------------------------------------------------------
    // The colour bar with its value scale and title; other charts draw it on their own canvas.
    // This chart's paint adds the cursor mark beside its own bar.
    void DrawColorBar(QPainter &p, int left, int top, int height, int width) const;
    // The cursor-value mark left of this chart's bar and the value's text below it.
    void DrawCursorMark(QPainter &p, double v) const;
    // The cursor value; a value not above 0 on the logarithmic scale becomes the minimum.
    // Fires afterChangeCB when the value changed.
    void SetCursorValue(double v);
    void CursorValueFromBar(int y);
    // Text of the cursor value under the bar.
    static QString CursorValueText(double v);

    // --- smooth mode -----------------------------------------------------------------------
    void SetSmoothMode(bool on);
    void MakePaletteTexture();
    void FreeTexture() { m_texture = {}; }
    void UpdateSmooth();
    void ResetGL();
    void RenderSmooth();

    // --- mouse editing -------------------------------------------------------------------------
    // The mouse edits the model through the editor (edit modes, selections, node lines, layer
    // handles); what belongs to the window goes out as signals.
    MeshEditor &editor() { return m_editor; }
    const MeshEditor &editor() const { return m_editor; }
    // The area of the chart under a pixel: kZonePlot over the model picture inside the plot,
    // kZoneLeft, kZoneBelow, kZoneColorBar, kZoneAbove around it, else kZoneNone.
    int ZoneAt(int x, int y) const;
    // The window's boundary drawing is on: clicks on the cells go to boundaryClicked.
    bool boundarydrawing = false;
    // Who answers "Set parameter" of the layered model (none: the question is cancelled).
    void setQuestions(TextQuestions *questions) { m_questions = questions; }

    // --- zones, menus, keys and readout (mesh_section_menus.cpp) ---------------------------
    // What the window tells the chart; none on a standalone chart.
    void setHost(MeshChartHost *host) { m_host = host; }
    MeshChartHost *host() const { return m_host; }
    // A preview: its menus do nothing.
    bool popupsoff = false;
    // The menus, built once with the chart; captions follow LanguageIndex when they pop up.
    QMenu *cellmenu = nullptr;      // over the cells
    QMenu *selectionmenu = nullptr; // its "Selection" submenu
    QMenu *meshmenu = nullptr;      // its "Mesh options" submenu
    QMenu *zmenu = nullptr;         // left of the plot: the rows
    QMenu *xmenu = nullptr;         // below the plot: the columns
    QMenu *colorbarmenu = nullptr;
    QMenu *commonmenu = nullptr;    // above the plot
    // The zone under pixel (x, y) and its hint; the cells' hint replaces only a "Use " hint.
    void ZoneHint(int x, int y);
    int zone() const { return m_editor.zone; }
    // The menu of the present zone (2 to 5) at globalPos; a mesh below 2 x 2 has none, and a
    // passive chart no node menus. True when a menu popped up.
    bool ShowZoneMenu(const QPoint &globalPos);
    // The cells menu for cell (column, row), with the present mode's items checked.
    bool ShowCellMenu(int column, int row, const QPoint &globalPos);
    // The item handlers, by the item's index within its menu.
    void CellMenuClick(int index);
    void SelectionMenuClick(int index);
    void MeshMenuClick(int index);
    void ZMenuClick(int index);
    void XMenuClick(int index);
    // `fromOwner`: called by an owner (the imported-section window's "Automatic") rather than
    // from the menu; colorBarMenu then stays silent.
    void ColorBarMenuClick(int index, bool fromOwner = false);
    void CommonMenuClick(int index);
    // The model keys the window forwards; true when the key was the chart's.
    bool ChartKeyDown(int key);
    // Position, value and mode texts of the cell under the last mouse position; all three empty
    // when that position holds no cell (over the axes, the colour bar, outside the mesh).
    void UpdateReadout();
    // After the model shown changed under a still mouse (another method or line): the texts of
    // the cell under the last mouse position, told by cursorMove. Nothing while the chart is
    // hidden (another section shows its own), before a readout was made or when that position
    // holds no cell.
    void RefreshReadout();
    QString readoutpos, readoutvalue, readoutmode;
    // On a passive chart: the outline of the cell another chart's cursor is on.
    void ShowCursorCell(double bottomRight, double bottomLeft, double topRight, double topLeft,
                        double rightX, double leftX);
    // The shared windows, made at their first use.
    ModelSetupDialog &setupDialog();
    CellSetupDialog &cellDialog();
    // The colour range of "Automatic".
    void AutomaticRange();
    // "Log scale": linear <-> logarithmic (pseudo-logarithmic when the values may reach 0).
    void ToggleLogScale();
    // "Colors as histogram".
    void ToggleHistogramColors();

Q_SIGNALS:
    // A right click on the cells: the cells menu for the cursor cell at a global position.
    void cellsMenuRequested(int column, int row, const QPoint &globalPos);
    // A right click outside the plot: the menu of the zone under the mouse.
    void zoneMenuRequested(int zone, const QPoint &globalPos);
    // Clicks and moves over the cells while boundaryDrawing is on (model position).
    void boundaryClicked(double x, double z, bool rightButton);
    void boundaryRubber(double x, double z);
    void afterChangingParameter();
    void changingGrid();
    void afterChangeCB();
    void cursorMove();
    // The cursor cell's depths (bottom-right, bottom-left, top-right, top-left) and X edges.
    void cursorCell(double bottomRight, double bottomLeft, double topRight, double topLeft, double rightX,
                    double leftX);
    // A colour-bar command ran (index within the colour-bar menu), not from an owner's call.
    void colorBarMenu(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void readoutAt(int column, int row);
    void refreshExtent();
    void clearPicture();
    void drawCells();
    // Cells of the given columns and rows drawn again with full borders.
    void redrawCells(int firstColumn, int lastColumn, int firstRow, int lastRow);
    void checkScaleType();
    void afterDraw(QPainter &p);
    QSize wantedPictureSize() const;
    bool validCell(int column, int row) const;

    // What the model reports reaches the chart's signals and its picture.
    void bindModel();
    void unbindModel();

    // The editor's requests (mesh_section_editing.cpp).
    MeshMouse editorMouse(const QMouseEvent &event) const;
    void prepareEditor();
    void redrawCells(const MeshCells &cells) override;
    void redrawModel() override;
    void nodeMoved(int kind, int k) override;
    void cursorCellMoved(MeshCell from, MeshCell to) override;
    void cursorValueChanged() override;
    void cursorValueFromBar(double py) override;
    void setCursorShape(MeshCursor shape) override;
    void cursorMoved() override;
    void requestCellsMenu(MeshCell cell, double px, double py) override;
    void requestZoneMenu(int zone, double px, double py) override;
    bool boundaryDrawing() const override { return boundarydrawing; }
    void boundaryClick(double x, double z, bool rightButton) override;
    void boundaryRubberTo(double x, double z) override;
    void layersChanged() override;
    bool askLayerParameter(const std::string &value, std::string &answer) override;
    void finishSmoothEdit();
    // Menus and prompts (mesh_section_menus.cpp).
    void buildMenus();
    void refreshMenuTexts();
    // An input box shown until its text is acceptable or equals the default text (Cancel);
    // true with the value when a new acceptable text was entered.
    bool askValue(const QString &caption, const QString &prompt, const QString &deflt,
                  const std::function<bool(double)> &acceptable, double &value);
    void clearModel(bool flagsToo);
    void afterMeshCommand();
    void finishEvent();

    MeshChartHost *m_host = nullptr;
    ModelSetupDialog *m_setup = nullptr;
    CellSetupDialog *m_cellSetup = nullptr;
    bool m_readoutPending = false;
    QRect m_mirrorRect;     // the pixels ShowCursorCell saved, in picture pixels
    QImage m_mirrorSaved;

    MeshModel m_ownModel;
    MeshModel *m_model = &m_ownModel;
    MeshView m_view{m_ownModel};
    MeshEditor m_editor{m_view, *this};
    TextQuestions *m_questions = nullptr;
    bool m_smoothDirty = false; // an edit waits for the smooth picture to be rendered again
    raster::PaletteTexture m_texture;
    bool m_settingMesh = false;
};

} // namespace kestrane
