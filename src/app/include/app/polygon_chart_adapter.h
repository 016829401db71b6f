#pragma once
// The main window's polygon chart ("PolygonChart1") as the window's commands reach it: interp's
// PolygonChartModel over the chart, and the chart's questions answered by the window's prompter.
// The chart stays hidden until the polygonal view shows it.

#include <QObject>

class QWidget;

#pragma push_macro("slots")
#undef slots
#include "interp/chart_services.h"
#pragma pop_macro("slots")

namespace kestrane {

class Prompter;
class TPolygonChart;
class TTModelSection2d;
struct MainWindowState;

class PolygonChartAdapter final : public PolygonChartModel
{
public:
    explicit PolygonChartAdapter(TPolygonChart &chart) : m_chart(chart) { }

    AllSpolygon &polymodel() override;
    Tnodes &nodelist() override;
    ModelBox box() const override;
    void NewModel(const arofcomplexM &reliefPoints, bool reliefOn, const ModelBox &box) override;
    void clearSelection() override;
    void MoveToBox(const ModelBox &box) override;
    void DropEdit() override;

    TPolygonChart &chart() { return m_chart; }

private:
    TPolygonChart &m_chart;
};

// The chart's block-file questions (the horizontal shift, widening the box) through `prompter`.
void AnswerPolygonQuestions(TPolygonChart &chart, Prompter &prompter);

// Makes the main window's polygon chart ("PolygonChart1"), a hidden child of `parent` whose
// captions follow the active line of `state` and whose questions go to `prompter`.
TPolygonChart *CreatePolygonChart(QWidget *parent, const MainWindowState &state,
                                  Prompter &prompter);

// The chart's quick value (Ctrl+left click on a polygon) takes the cursor value of the mesh
// chart `mesh` within its colour range, into the slot of the active method of `state`.
void ConnectPolygonQuickValue(TPolygonChart &chart, const TTModelSection2d &mesh,
                              const MainWindowState &state);

// The adapter over the chart, living as long as `owner`; none without a chart.
PolygonChartAdapter *AdaptPolygonChart(TPolygonChart *chart, QObject &owner);

} // namespace kestrane
