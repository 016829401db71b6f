#pragma once
// The 3D fence viewer's chart: a box with its walls and three axes, the camera, and the scene of
// a Sect3dState drawn through OpenGL 2.1 (one small shader program; the palette strip as a
// 512 × 1 texture; Lambert shading with an ambient part). Axis labels and the colour legend are
// painted with QPainter after the OpenGL pass. The scene itself is built by views/sect3d_scene.

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QRect>

#include <memory>
#include <vector>

#include "views/sect3d_scene.h"

class QOpenGLShaderProgram;
class QOpenGLTexture;

namespace kestrane {

// The square pictures of the column boreholes (kinds 1 – 3), side = the vertical axis length in
// pixels, row 0 the column top. They are repainted only when that length changes or a column
// lacks its picture.
class BoreholePictures
{
public:
    // True when the pictures were rebuilt.
    bool update(const arcar &boreholes, const Sect3dState &state, int side);
    const QImage &picture(std::size_t borehole) const { return m_pictures[borehole]; }
    int rebuilds() const { return m_rebuilds; }
    // Bumped on every rebuild, so textures made from the pictures know they are stale.
    int generation() const { return m_rebuilds; }
    void clear();

private:
    std::vector<QImage> m_pictures; // one per borehole; null for curves
    int m_rebuilds = 0;
};

// Paints one column picture's bands on white: solid fills, hatches 0 – 7 and our 49 patterns.
void PaintColumnPicture(QImage &picture, const std::vector<ColumnBand> &bands);

// A label of an axis as painted: its text and box in widget pixels.
struct AxisLabel {
    QString text;
    QRect box;
};

// The tick values of an axis between its limits, at a round step, at most about maxTicks.
std::vector<double> AxisTicks(double minimum, double maximum, int maxTicks);
// The labels of the three axes for a projection (the vertical axis shows elevations: −z), in
// fixed notation with the decimals of the tick step; labels that would not lie wholly inside the
// picture, or would overlap one before them, are left out.
std::vector<AxisLabel> AxisLabels(const Chart3dAxes &axes, const Projection3d &proj,
                                  const QFontMetrics &metrics);

// The rectangle the colour legend covers on the chart: its bar with the frame and tick marks, and
// its tick texts in the chart's font. Empty without items.
QRect LegendBox(const std::vector<LegendItem> &items, const QFontMetrics &metrics);
// The left margin that keeps the vertical axis' labels clear of a legend lying in the margin
// (the default place, left of the box): the legend's right edge, a gap, the widest label and its
// distance from the axis; the plain margin otherwise.
int LeftMarginBesideLegend(const Chart3dAxes &axes, const QRect &legend, const QFontMetrics &metrics,
                           int plainMargin);

// One wheel notch changes the zoom by a tenth of the opening zoom (100), as the chart's zoom of
// 20 changed by 2 a notch; the zoom stays within one step and 5000.
inline constexpr double kWheelZoomStep = 10.0;
double ZoomAfterWheel(double zoom, double notches);
// The camera after a drag of the rotating mouse button by `drag` pixels over a view of `view`.
Camera3d RotatedByDrag(Camera3d camera, QPoint drag, QSize view);

class Chart3d : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    explicit Chart3d(QWidget *parent = nullptr);
    ~Chart3d() override;

    Chart3dAxes &axes() { return m_axes; }
    Camera3d &camera() { return m_camera; }
    // The viewer's state (not owned); the chart takes its ranges and factors on every drawing.
    void setState(const Sect3dState *state);
    void setViewMode(SceneView::Mode mode);
    // The viewer's borehole list (not owned) and whether it is drawn.
    void setBoreholes(const arcar *boreholes, bool draw);
    void setMapPicture(const QImage &picture, const arofcomplexM &corners);
    void setBackground(const QColor &c);

    const BoreholePictures &pictures() const { return m_pictures; }
    // What the last drawing painted.
    const std::vector<AxisLabel> &labels() const { return m_labels; }
    // The colour legend's rectangle as last drawn; empty without a legend.
    const QRect &legendBox() const { return m_legendBox; }
    const Scene3d &lastScene() const { return m_scene; }
    Projection3d projection() const;

    // The status text naming the boreholes that could not be placed.
    static QString skippedBoreholesMessage(const QStringList &names);

Q_SIGNALS:
    // Boreholes of the list that have no plan coordinates: named once per drawing.
    void boreholesSkipped(const QStringList &names);

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void prepareLayout();
    void drawWalls(const Projection3d &proj);
    void drawTriangles(const std::vector<GlVertex> &v, int mode, const QColor &color, bool lit,
                       const std::vector<std::uint32_t> *indices = nullptr);
    void drawLine(const GlLine &line);
    void paintOverlay(const Projection3d &proj);

    const Sect3dState *m_state = nullptr;
    const arcar *m_boreholes = nullptr;
    bool m_drawBoreholes = true;
    SceneView::Mode m_mode = SceneView::Mesh;
    Chart3dAxes m_axes;
    Camera3d m_camera;
    QColor m_background {255, 255, 255};
    QImage m_mapPicture;
    arofcomplexM m_mapCorners;
    bool m_mapChanged = false;

    std::unique_ptr<QOpenGLShaderProgram> m_program;
    std::unique_ptr<QOpenGLTexture> m_palette;
    std::vector<std::uint32_t> m_paletteStrip;
    std::unique_ptr<QOpenGLTexture> m_map;
    std::vector<std::unique_ptr<QOpenGLTexture>> m_columnTextures;
    int m_columnGeneration = -1;
    BoreholePictures m_pictures;
    Scene3d m_scene;
    std::vector<AxisLabel> m_labels;
    QRect m_legendBox;
    QPoint m_dragFrom;
};

} // namespace kestrane
