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
#include <memory>
#include <optional>
#include <string>

#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "numerics/expected.h"

// The polygon defaults have a member named "slots", which Qt's keyword macro would swallow.
#pragma push_macro("slots")
#undef slots
#include "charts/core/polygon_editor.h"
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

class PolygonChartEditorHost;
class BodyDialog;
struct OutputScales;

// The answers to the box resize's question; None: the question was closed without one.
enum class ResizeAnswer { Yes, No, None };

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
    // Opens the body dialog for a shape and its polygon (a double click on a polygon). By default
    // the chart's own "Body parameters" dialog, made on first use and kept; unset: a double
    // click does nothing.
    std::function<void(int shape, int group, int sub)> ShowBodyDialog;
    // The body dialog, once a double click has made it.
    BodyDialog *bodyDialog() const { return m_bodyDialog; }
    // The questions of reading a polygon block, and the editing tools' question.
    PolygonBlockQuestions questions;
    // The look (a series settings text) every new drawn line takes; empty: the default look.
    QString NewLineLook;

    // --- editing tools -----------------------------------------------------------------------
    // The tools' state machine. The owner sets its quick value and active method; the node
    // dialog opens by default.
    PolygonEditor &editor() { return *m_editor; }
    // After the owner changed view().tool: an unfinished edit is dropped.
    void ResetTool();
    // Clears the edit state without touching the model (the undo button during an edit).
    void ClearEditState();
    // One tool event in model units (kind 0 press, 1 move; button 0 left, 1 right); the helper
    // series and the cursor follow. True when a right press completed an edit.
    bool ToolEvent(int tool, int kind, double x, double z, int button);

    // --- display settings text ---------------------------------------------------------------
    // Appends the marker colours, the margins and the caption font.
    void SettingsToStr(QString &text) const;
    // Applies a settings text; false, and nothing changed, for a text without words or with a
    // colour or margin that is not a whole number.
    bool StrToSettings(const QString &text);

    // --- model -------------------------------------------------------------------------------
    void DoChangeModel() { Q_EMIT changeModel(); }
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
    // The same block as text, for a file that holds it after lines of its own.
    std::string PolygonBlock();
    Expected<void> LoadPolygons(const std::string &fileName);

    // --- box and scale -----------------------------------------------------------------------
    // The axes take the box.
    void ShowModelBox();
    // Lays the chart out and measures pixels per metre on the bottom and left axes.
    void AdjustScale();
    // Fills the parent, or keeps one-to-one scale by the chart's width; only with a model.
    void SetClientAlign(bool fill);
    // A new box (left, right, top, bottom; the top never moves). False, and nothing changed,
    // when the box is the present one and `keep` is not 1. When the model holds polygons (and
    // `keep` is 0) whose nodes do not fit the new box, `ask` is asked "Cant normally insert
    // polygons, change model size?": Yes keeps the polygons in the union of both boxes, No
    // squeezes them into the new one, no answer changes nothing (false).
    // Without `ask`, resizeQuestion answers.
    bool ResizeModelBox(int keep, double left, double right, double top, double bottom,
                        const std::function<ResizeAnswer(const QString &)> &ask = {});
    // Who answers the resize's question (the owner's prompter); unset: no answer.
    std::function<ResizeAnswer(const QString &)> resizeQuestion;
    // One wheel step of the zoom: with Alt (or Ctrl+Shift) the left axis, with Ctrl alone the
    // bottom axis; in by 5 % about the plot's centre moved 5 % towards the mouse, out by 5 %
    // about the centre. The side zoomed; none without those keys.
    std::optional<plot::AxisSide> WheelZoom(bool in, Qt::KeyboardModifiers modifiers,
                                            const QPoint &pos);

    // --- DXF export --------------------------------------------------------------------------
    // Asks for the output scales ("Output scales") and writes the drawing; false when the
    // dialog was cancelled (nothing written).
    Expected<bool> ExportDXF(const std::string &fileName);
    // The frame on layer "0", the polygons (filled where their brush is solid) and the drawn
    // lines on "polygons", the axes' ticks and numeric labels on "axises". A model point (x, z)
    // lies at X = round(x S H), Y = -round((z + D) S V), D the depth axis's display offset:
    // depth grows downward in the drawing as on the screen.
    Expected<void> ExportDXF(const std::string &fileName, const OutputScales &scales);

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

public Q_SLOTS:
    // After the user changed the axis limits: the box follows when no node is cut off.
    void AxesChanged();

Q_SIGNALS:
    void changeModel();
    void cursorMove();
    // A wheel step zoomed an axis (bottom: the bottom axis, else the left one).
    void wheelZoomed(bool bottom);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // PolygonDisplay.
    void linesReplacing() override;
    void boxChanged() override;
    void modelReplaced() override;
    void snapshotRestored() override;

private:
    friend class PolygonChartEditorHost;
    void DrawNodeMarkers(QPainter &p);
    void ChartMouseDown(plot::ChartMouseEvent *e);
    void ChartMouseUp(plot::ChartMouseEvent *e);
    void syncEditSeries();
    void syncLineLooks();
    void ChartMouseMove(plot::ChartMouseEvent *e);
    void ChartDblClick(plot::ChartMouseEvent *e);
    void fillShape(int group, int sub, int shape);
    void measureScale();

    PolygonSection m_model;
    PolygonView m_view;
    AxesPixelConversion m_pixels;
    std::vector<plot::LineSeries *> m_lineSeries;
    std::unique_ptr<PolygonChartEditorHost> m_editorHost;
    std::unique_ptr<PolygonEditor> m_editor;
    BodyDialog *m_bodyDialog = nullptr;
};

} // namespace kestrane
