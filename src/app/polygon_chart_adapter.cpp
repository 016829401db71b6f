/*
 * Gives other code a narrow way to read and change the polygon chart, and supplies the chart with
 * what it needs from outside: answers from the prompter, the active method and values of the mesh
 * section. The adapter holds no model of its own, so each call reaches the chart's current one.
 * The callbacks keep references to the prompter, state and mesh, which must outlive the chart.
 */
#include "app/polygon_chart_adapter.h"

#include "app/prompter.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

namespace kestrane {

namespace {

// Keeps the adapter as long as its owner.
class AdapterHolder final : public QObject
{
public:
    // As a child of the owner, the holder is deleted with it and takes the adapter along; the
    // chart is only referred to.
    AdapterHolder(TPolygonChart &chart, QObject &owner) : QObject(&owner), adapter(chart) { }
    PolygonChartAdapter adapter;
};

} // namespace

// Returns the chart's own polygons by reference, so a change by the caller acts on the model
// directly.
AllSpolygon &PolygonChartAdapter::polymodel()
{
    return m_chart.model().polymodel;
}

Tnodes &PolygonChartAdapter::nodelist()
{
    return m_chart.model().nodelist;
}

ModelBox PolygonChartAdapter::box() const
{
    return m_chart.model().box();
}

void PolygonChartAdapter::NewModel(const arofcomplexM &reliefPoints, bool reliefOn,
                                   const ModelBox &box)
{
    m_chart.NewModel(reliefPoints, reliefOn, box);
}

void PolygonChartAdapter::clearSelection()
{
    m_chart.view().clearSelection();
}

// The upper limit zmin stays the chart's own and the one in the box is ignored: with a chart zmin
// of 0 and a box from 5 to 50, the chart gets 0 to 50.
void PolygonChartAdapter::MoveToBox(const ModelBox &box)
{
    // The caller found the nodes inside the box: the chart takes it whatever its own rules.
    m_chart.SetModelBox(true, {box.xmin, box.xmax, m_chart.model().box().zmin, box.zmax});
}

void PolygonChartAdapter::DropEdit()
{
    // Only an edit under way: a reset also rescales the chart, hidden or not.
    if (m_chart.view().editpending || !m_chart.view().drawpoints.empty())
        m_chart.ResetTool();
}

void AnswerPolygonQuestions(TPolygonChart &chart, Prompter &prompter)
{
    // The null pointer means that the prompter is not asked whether the input was cancelled; the
    // chart gets just the returned text.
    chart.questions.input = [&prompter](const std::string &caption, const std::string &prompt,
                                        const std::string &text) {
        return prompter
            .inputText(QString::fromStdString(caption), QString::fromStdString(prompt),
                       QString::fromStdString(text), nullptr)
            .toStdString();
    };
    chart.questions.yesNo = [&prompter](const std::string &text) {
        return prompter.askYesNo(QString::fromStdString(text));
    };
    chart.resizeQuestion = [&prompter](const QString &text) {
        // Anything other than a clear yes or no, such as Cancel, becomes None.
        switch (prompter.askYesNoCancel(text)) {
        case Prompter::Answer::Yes: return ResizeAnswer::Yes;
        case Prompter::Answer::No: return ResizeAnswer::No;
        default: return ResizeAnswer::None;
        }
    };
}

TPolygonChart *CreatePolygonChart(QWidget *parent, const MainWindowState &state,
                                  Prompter &prompter)
{
    auto *chart = new TPolygonChart(parent);
    chart->setObjectName(QStringLiteral("PolygonChart1"));
    // Starts hidden; showing it is up to the caller.
    chart->hide();
    AnswerPolygonQuestions(*chart, prompter);
    const survey &s = state.survdata;
    // Evaluated whenever the chart asks, so the caption follows a change of the active line or
    // method.
    chart->captionContext = [&s] {
        CaptionContext c;
        c.method = s.method;
        // With no valid active line, the two flags keep their defaults and only the method is
        // filled in.
        if (s.activeline >= 0 && s.activeline < int(s.lines.size())) {
            c.hasGravity = s.lines[std::size_t(s.activeline)].hasgrav;
            c.hasMagnetics = s.lines[std::size_t(s.activeline)].hasmag;
        }
        return c;
    };
    return chart;
}

void ConnectPolygonQuickValue(TPolygonChart &chart, const TTModelSection2d &mesh,
                              const MainWindowState &state)
{
    // The mesh view is read at the time of the call, so the editor gets the present cursor value
    // and limits, not those at wiring.
    chart.editor().quickValue = [&mesh] {
        const MeshView &v = mesh.view();
        return std::optional<PolygonEditor::CursorValue>(
            PolygonEditor::CursorValue{v.cursorvalue, v.minvalue, v.maxvalue});
    };
    const survey &s = state.survdata;
    chart.editor().activeMethod = [&s] { return s.method; };
}

// A null chart gives a null adapter. Otherwise the pointer leads into a holder that belongs to the
// owner: the caller must not delete it or use it after the owner is gone.
PolygonChartAdapter *AdaptPolygonChart(TPolygonChart *chart, QObject &owner)
{
    if (!chart)
        return nullptr;
    return &(new AdapterHolder(*chart, owner))->adapter;
}

} // namespace kestrane
