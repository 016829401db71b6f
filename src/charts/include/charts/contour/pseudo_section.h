#pragma once
// The contour section chart: a chart that owns the headless scattered-section core and shows its
// field as colour-filled bands between contour levels with smoothed borders, isolines, isoline
// labels and a colour bar. The field is drawn once into a vector picture (picture units spread
// over the field's display extent) that an image item stretches over the plot, so zooming and
// repainting never recompute contours; Redraw builds the picture again.
//
// The chart also serves as an ordinary graph (the main window's data graph): with the image item
// switched off it draws nothing of its own but its series.
//
// A right click outside the plot (on the colour bar, the axes' labels, above or below) opens the
// chart's menu: "Log data scale", "Smooth mode", "Display grid point", "Display ColorBar",
// "Setup", "Print preview", "Save picture", "Save XYZ file" and "Default"; settingsChanged follows
// every command. In smooth mode the bands give way to a continuously shaded picture: every
// triangle rasterised with its corners' places on the palette interpolated, the isolines over it.

#include <QCursor>
#include <QImage>
#include <QPicture>

#include <functional>
#include <string>
#include <string_view>

#include "charts/contour/contour_geometry.h"
#include "charts/contour/contour_labels.h"
#include "charts/grad_palette.h"
#include "charts/plot/chart.h"
#include "charts/plot/chart_settings.h" // the series settings of its owners
#include "charts/plot/series.h"
#include "charts/raster/triangle_raster.h"
#include "numerics/expected.h"
#include "numerics/ini_file.h"
#include "charts/core/contour_section.h"

class QMenu;

namespace kestrane {

class ContourSetupDialog;

// Positions of the items of the chart's menu.
enum class ContourMenuItem {
    LogScale = 0,
    SmoothMode,
    GridPoints,
    ColorBar,
    Setup,
    PrintPreview,
    SavePicture,
    SaveXyz,
    Default,
};
inline constexpr int kContourMenuItemCount = 9;

class TPseudoSection2d : public plot::Chart {
    Q_OBJECT

public:
    explicit TPseudoSection2d(QWidget *parent = nullptr);
    ~TPseudoSection2d() override;

    // The field, its levels and colours, and the display flags its settings text carries.
    ContourSection &section() { return m_section; }
    const ContourSection &section() const { return m_section; }

    // Chart objects: the contour picture over the field's extent (the two extent points span it
    // for the automatic axes), the points as small circles, and two series the owner fills.
    plot::ImageItem *imagetool = nullptr;
    plot::PointSeries *extentseries = nullptr;
    plot::PointSeries *gridpointseries = nullptr;
    plot::PointSeries *stationseries = nullptr;
    plot::PointSeries *electrodeseries = nullptr;

    QString colorbartitle; // rich text above the colour bar
    plot::Font colorbarfont;
    std::string defaultsettings; // applied by "Default"; no part of the program fills it
    bool offerslabels = true; // the setup dialog offers the isoline labels
    bool fillbands = true;   // off: isolines only (the DXF export draws so)
    bool coarsetrace = false; // TraceIsoline with 3 samples per segment instead of 11

    // Readouts of the last mouse move over the chart.
    double cursorx = 0.0, cursorz = 0.0;
    QString cursortext, valuetext;
    int zone = 0; // 0 the picture, 1 left, 2 right (colour bar), 3 above, 4 below

    // showcolorbar on, logscale off, the default colours, margins and 15 levels.
    void SetDefaults();

    // The band palette as the palette dialog and the block section know it: key colours and
    // positions, with the step settings a copy back to a stepped palette restores. The contour
    // bands themselves are always continuous.
    void setPalette(const TGradPalette &palette);
    void copyPaletteTo(TGradPalette &target) const;

    // Levels and colours from the value range (the core's MakeLevels).
    void MakeLevels();
    // The core's Rebuild, then the grid-point series: refilled by a full rebuild (or when shown
    // and empty), otherwise only its labels renewed.
    void Rebuild(bool full);
    // Fits the extent points, takes the points' display coordinates from the axes and builds the
    // picture. Nothing while fewer than two points are stored or the image item is inactive.
    void Redraw();
    // The picture of the current levels and display coordinates.
    void BuildPicture();
    const QPicture &picture() const { return m_picture; }
    const ContourGeometry &geometry() const { return m_geometry; }

    // The level value at data position (x, z) and the smoothed isoline of that level nearest to
    // it, in data units. False, level untouched and line empty, outside the field.
    bool TraceIsoline(double &level, arofcomplexM &line, double x, double z);

    // Display coordinate of a data position on the bottom (horizontal) or left axis, and back.
    double displayX(double ox) const;
    double displayZ(double oz) const;
    double dataX(double x) const;
    double dataZ(double z) const;

    // The settings text (margins and grid-point visibility taken from the chart) and the
    // settings file section prefix + "_colorbar".
    std::string SettingsToStr();
    void StrToSettings(std::string_view text);
    Expected<void> SaveSettings(IniFile &file, std::string_view prefix);
    void LoadSettings(const IniFile &file, std::string_view prefix);

    // The colour bar right of the plot and the isoline labels, drawn after every paint.
    void ChartAfterDraw(QPainter &p);
    void DrawColorBar(QPainter &p, int x0, int y0, const QString &title, const plot::Font &font,
                      int h, int w) const;
    // Places the labels (or reuses the last placement while the picture's rectangle stays) and
    // draws them.
    void PlaceLabels(QPainter &p);
    void DrawLabels(QPainter &p) const;
    const std::vector<PlacedLabel> &placedLabels() const { return m_labels; }
    void invalidateLabels() { m_labelCache = QRect(-1, -1, -1, -1); }

    // The chart's part under (x, y) and the cursor readouts (position and band or level).
    void UpdateZone(int x, int y);
    void ChartMouseMove(int x, int y);
    // A right press outside the plot without Shift opens the menu; true when it did.
    bool ChartMouseDown(const QPoint &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                        const QPoint &globalPos);

    // --- the menu ------------------------------------------------------------------------------
    QMenu *popupmenu = nullptr;
    // The chart "Print preview" shows; ShowPopup sets it from its sender.
    TPseudoSection2d *previewchart = nullptr;
    // Opens the menu at globalPos with the check marks of the current state, unless the mouse was
    // last over the picture (zone 0). True when the menu opened.
    bool ShowPopup(TPseudoSection2d *sender, const QPoint &globalPos = QCursor::pos());
    // Runs the command of the item at `index` (ContourMenuItem), then tells settingsChanged.
    void PopupMenuClick(int index);
    // The contour-section setup dialog, made at the first "Setup" and kept.
    ContourSetupDialog &setupDialog();
    // The file name for "Save picture" and "Save XYZ file" (empty: cancelled); a save dialog
    // unless replaced.
    std::function<QString(const QString &caption, const QString &filter)> askSaveFileName;
    // A failed command's message; a message box unless replaced.
    std::function<void(const QString &text)> showError;

    // --- smooth mode ---------------------------------------------------------------------------
    // New palette colours and texture, then the smooth picture.
    void ResetSmooth();
    // The palette's 1024 colours (the colour bar's scale in smooth mode) and the texture made of
    // them.
    void BuildPaletteTexture();
    // The smooth picture at the size the picture covers on screen, the isolines drawn over it.
    void RenderSmooth();
    // After a change of the picture's size: the smooth picture made again; the chart repainted.
    void RefreshPicture();
    double ValueToTexCoord(double v) const { return m_section.ValueToTexCoord(v); }
    const arofintM &smoothColors();

    // --- exports -------------------------------------------------------------------------------
    // The levels as a Surfer level file.
    Expected<void> SaveLevels(const QString &fileName);
    // The points as XYZ text, positions as the axes show them.
    Expected<void> SaveXYZ(const QString &fileName);
    // The chart as an SVG picture of its size on screen.
    Expected<void> SavePicture(const QString &fileName);

    // The screen rectangle the picture covers in the last layout.
    QRect pictureRect() const;

Q_SIGNALS:
    void cursorMove();
    // After every command of the menu.
    void settingsChanged();
    // A message for the user: "Very large nodes number!" in the chart's language.
    void warning(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPopupMenu();
    void syncSmoothPicture();
    void fillGridPoints();
    void reportFailure(const Expected<void> &result);
    QString chooseSaveFile(const QString &caption, const QString &filter, const QString &extension);
    void updateDisplayCoordinates();
    void syncFromChart();
    void syncToChart();
    void watchAxis(plot::Axis &axis);

    ContourSection m_section;
    bool m_paletteStepped = false;
    int m_paletteSteps = 16;
    QPicture m_picture;
    ContourGeometry m_geometry;
    ContourMapping m_mapping;
    std::vector<PlacedLabel> m_labels;
    std::vector<LabelText> m_labelTexts;
    QRect m_labelCache{-1, -1, -1, -1};
    QRect m_labelArea; // the visible part of the picture when the labels were placed
    QImage m_canvas;   // the last paint, for the colour under the mouse
    arofintM m_smoothColors; // the palette's 1024 colours in smooth mode
    raster::PaletteTexture m_texture;
    ContourSetupDialog *m_setup = nullptr;
    plot::ScaleKind m_kindX = plot::ScaleKind::Linear;
    plot::ScaleKind m_kindZ = plot::ScaleKind::Linear;
};

} // namespace kestrane
