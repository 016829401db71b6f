#pragma once
// The polygon chart: shows and holds the polygon block model of one section. Every sub-polygon
// but the frame is a filled shape of a map series with its caption as a mark, the nodes are small
// squares drawn after the chart (while a tool is chosen), the drawn lines are line series, and the
// air above the relief is masked in white. The model and its undo ring are a PolygonSection the
// chart owns; what it shows beside the model (tool, edit state, scale, marker colours) is a
// PolygonView.
//
// The chart tells its owner of a completed change of the model (changeModel) and of every mouse
// move (cursorMove); the owner may colour the shapes (onpolygoncolour) and tells the captions
// what the active line holds (captionContext).

#include <functional>
#include <optional>
#include <string>

#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "numerics/expected.h"

// The polygon defaults have a member named "slots", which Qt's keyword macro would swallow.
#pragma push_macro("slots")
#undef slots
#include "charts/core/polygon_view.h"
#include "io/polygon_block.h"
#include "survey/polygon/polygon_geometry.h"
#include "survey/polygon/polygon_section.h"
#pragma pop_macro("slots")

namespace kestrane {

// Model positions to pixels through the chart's bottom and left axes, as last laid out.
class AxesPixelConversion final : public PolyPixelConversion
{
public:
    AxesPixelConversion(const plot::Axis &horizontal, const plot::Axis &vertical)
        : m_h(horizontal), m_v(vertical)
    {
    }
    double PolyXToPixel(double x) const override { return m_h.valueToPixel(x); }
    double PolyZToPixel(double z) const override { return m_v.valueToPixel(z); }
    double PolyPixelToX(double p) const override { return m_h.pixelToValue(p); }
    double PolyPixelToZ(double p) const override { return m_v.pixelToValue(p); }

private:
    const plot::Axis &m_h;
    const plot::Axis &m_v;
};

class TPolygonChart : public plot::Chart, public PolygonDisplay
{
    Q_OBJECT

public:
    explicit TPolygonChart(QWidget *parent = nullptr);
    ~TPolygonChart() override;

    PolygonSection &model() { return m_model; }
    const PolygonSection &model() const { return m_model; }
    PolygonView &view() { return m_view; }
    const PolygonView &view() const { return m_view; }
    // The pixel tolerances of the polygon searches measure through this.
    const PolyPixelConversion &pixelConversion() const { return m_pixels; }

    // Series: edit points, rubber band, highlights, the air mask and the shapes.
    plot::LineSeries *drawseries = nullptr;
    plot::LineSeries *rubberseries = nullptr;
    plot::LineSeries *hiliteseries = nullptr;
    plot::AreaSeries *airseries = nullptr;
    plot::MapSeries *shapeseries = nullptr;
    // The series of drawn line i (created by RebuildLines); null before.
    plot::LineSeries *lineSeries(int i) const;

    // The fill colour of a shape from its polygon's slots; nothing keeps slot 4.
    std::function<std::optional<int>(const aaa &props)> onpolygoncolour;
    // What the active line holds, for the captions; unset: no data.
    std::function<CaptionContext()> captionContext;
    // Opens the body dialog for a shape and its polygon (a double click on a polygon); unset: a
    // double click does nothing.
    std::function<void(int shape, int group, int sub)> ShowBodyDialog;
    // The questions of reading a polygon block.
    PolygonBlockQuestions questions;

    // --- display settings text ---------------------------------------------------------------
    // Appends the marker colours, the margins and the caption font.
    void SettingsToStr(QString &text) const;
    // Applies a settings text; false, and nothing changed, for a text without words or with a
    // colour or margin that is not a whole number.
    bool StrToSettings(const QString &text);

    // --- model -------------------------------------------------------------------------------
    void DoChangeModel() { emit changeModel(); }
    void NewModel(const arofcomplexM &reliefPoints, bool reliefOn, const ModelBox &box)
    {
        m_model.NewModel(reliefPoints, reliefOn, box);
    }
    void SetReliefPoints(const arofcomplexM &points) { m_model.SetReliefPoints(points); }
    bool SetModelBox(bool force, const ModelBox &box) { return m_model.SetModelBox(force, box); }
    void InsertPolygons(Tnodes &nodes, AllSpolygon &polys) { m_model.InsertPolygons(nodes, polys); }
    void KeepCopy() { m_model.KeepCopy(); }
    void RestoreCopy() { m_model.RestoreCopy(); }
    void SaveUndo() { m_model.SaveUndo(); }
    bool Undo() { return m_model.Undo(); }
    bool Redo() { return m_model.Redo(); }
    // The polygon block file (the drawn lines' looks taken from their series first).
    Expected<void> SavePolygons(const std::string &fileName, int keptLines);
    Expected<void> LoadPolygons(const std::string &fileName);

    // --- box and scale -----------------------------------------------------------------------
    // The axes take the box.
    void ShowModelBox();
    // Lays the chart out and measures pixels per metre on the bottom and left axes.
    void AdjustScale();
    // Fills the parent, or keeps one-to-one scale by the chart's width; only with a model.
    void SetClientAlign(bool fill);

    // --- shapes and lines --------------------------------------------------------------------
    void RebuildShapes();
    void AddShape(int group, int sub);
    void UpdateShapes(const arofintM &groups, const arofintM &subs, const arofintM &shapes);
    void PropsToShape(int group, int sub, int shape);
    void ShapeToProps(int group, int sub, int shape);
    int FindShape(int group, int sub) const;
    void ShapesOfIds(const arofintM &ids, arofintM &groups, arofintM &subs,
                     arofintM &shapes) const;
    void MoveShapesToFront(arofintM &shapes);
    void RebuildLines();

public slots:
    // After the user changed the axis limits: the box follows when no node is cut off.
    void AxesChanged();

signals:
    void changeModel();
    void cursorMove();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // PolygonDisplay.
    void linesReplacing() override;
    void boxChanged() override;
    void modelReplaced() override;
    void snapshotRestored() override;

private:
    void DrawNodeMarkers(QPainter &p);
    void ChartMouseMove(plot::ChartMouseEvent *e);
    void ChartDblClick(plot::ChartMouseEvent *e);
    void fillShape(int group, int sub, int shape);
    void measureScale();

    PolygonSection m_model;
    PolygonView m_view;
    AxesPixelConversion m_pixels;
    std::vector<plot::LineSeries *> m_lineSeries;
};

} // namespace kestrane
