#pragma once
// The data graph above (or, for borehole data, beside) the model section: observed and
// calculated gravity and magnetics of the active line, error bars from the weights, the layout
// that follows the line's sensors, the cursor readout, weights edited with the mouse, the point
// menu, the emphasis of the selected field component, and the palette texts of the section in
// the settings file.
//
// The weight edits and the pick radius on the wheel are Alt gestures (charts/alt_gesture.h).

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "numerics/ini_file.h"

class QMenu;
class QPainter;
class QAction;
class QSplitter;
class QTimer;

// The polygon model (through the window state) has a member named "slots", which Qt's keyword
// macro would swallow.
#pragma push_macro("slots")
#undef slots
#include "interp/data_curves.h"
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

namespace kestrane {

class TPseudoSection2d;
class TTModelSection2d;

namespace plot {
class Chart;
class LineSeries;
class PlotColumn;
class Series;
struct ChartMouseEvent;
} // namespace plot

// The pick radius of the weight edits, in pixels.
inline constexpr int kPickRadiusMin = 4;
inline constexpr int kPickRadiusMax = 100;

struct DataGraphParts {
    TPseudoSection2d *graph = nullptr; // the data graph (PseudoSection2d1)
    std::array<plot::LineSeries *, kDataSeriesCount> series{}; // Series1, Series2, Series3, lnsrsSeries4
    TTModelSection2d *block = nullptr;   // the block section (TModelSection2d1)
    TPseudoSection2d *contour = nullptr; // the contour section (PseudoSection2d3)
    plot::Chart *polygon = nullptr;      // the polygon chart (PolygonChart1), shown in its place
    QSplitter *split = nullptr;          // abcBiSplit1
    QWidget *window = nullptr;           // takes the focus on a press
    std::array<QString, 4> *palettetexts = nullptr;
    std::function<void(int panel, const QString &text)> status;
    // The split pane turned (surface and borehole layouts): its panes' shares are re-applied.
    std::function<void()> onLayoutChanged;
    // The point menu of the main window's design ("PopupMenu3" with "Remove point", "Bad point"
    // and "Good point"); the graphs make one of their own when it is not given.
    QMenu *pointMenu = nullptr;
    // Connects an item of that menu to its command as the window's menus connect theirs; without
    // it the graphs connect their items themselves.
    std::function<void(std::string_view name, std::function<void()> command)> wire;
};

class DataGraphs : public QObject {
    Q_OBJECT

public:
    DataGraphs(MainWindowState &state, DataGraphParts parts, QObject *parent = nullptr);
    ~DataGraphs() override;

    // "ComboBox2": the layout of a line with both surface and borehole sensors.
    GraphLayout layoutChoice = GraphLayout::Surface;
    // "ComboBox4" is shown (several field components): the selected one is emphasised.
    bool componentChoiceShown = false;
    // ChartTool1: the circle around the mouse while the pick modifier is held.
    int pickRadius = 10;
    bool cursorToolActive = false;
    plot::Series *cursorSeries = nullptr;
    // The point of the last point menu and its method.
    int pickedPoint = -1;
    int pickedMethod = kGravity;

    QMenu *pointMenu = nullptr;
    QAction *Removepoint1 = nullptr;
    QAction *Add1 = nullptr; // "Bad point"
    QAction *Goodpoint1 = nullptr;

    // The layout in force; nothing before the first plot.
    std::optional<GraphLayout> layout() const { return m_layout; }

    // Rebuilds the four curves and the layout. Nothing without an active line.
    void PlotGraphs(bool unused = false);
    // The graph as a graph (plot type not 0): its own picture and colour-bar handling off, the
    // window's handlers on, the legend with the colour-bar flag.
    void SetPlotEvents(int dataPlotType);
    // Axes of both sections automatic, the contour range automatic, zooms undone, the block
    // section's undo ring emptied.
    void prepaxises();
    // The section's palette texts per method: section name + "_difparams", "modelcb0" and
    // "modelcb1". Saving resets the axes first.
    void SaveAxisSettings(IniFile &ini, std::string_view name);
    void LoadAxisSettings(const IniFile &ini, std::string_view name);

    // Handlers.
    void PseudoSection2d1MouseDown(plot::ChartMouseEvent *e);
    void PseudoSection2d1ClickSeries(plot::ChartMouseEvent *e);
    void onGraphMouseMoved(plot::ChartMouseEvent *e);
    // Marks-tip text of the point under the mouse; empty for none.
    QString getmt(const QPoint &pos) const;
    void Removepoint1Click();
    void Add1Click();
    void Goodpoint1Click();
    void onGraphLayoutChosen(int index);
    void onComponentChosen(int index);
    // Pick modifier + wheel over the plot: the pick radius one pixel larger or smaller. True when
    // the wheel was used so.
    bool wheel(const QPoint &pos, int delta, Qt::KeyboardModifiers modifiers);

    // Curve emphasis of the selected component: the pen of segment `index` of a series.
    void pointPen(const plot::Series &series, int index, int &color, int &width) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLayout(GraphLayout layout);
    void drawCursorTool(QPainter &p);
    obs *pickedObs();
    int methodOf(const plot::Series *series) const;
    LinePoints &points() { return m_state.survdata.linepoints; }

    MainWindowState &m_state;
    DataGraphParts m_parts;
    std::optional<GraphLayout> m_layout;
    QPoint m_mouse{-1000, -1000};
    QTimer *m_tipTimer = nullptr; // ChartTool2
    QPointer<TPseudoSection2d> m_graphAlive;
    // The graph's plot over the section's (surface layout): a station lies over its cell.
    plot::PlotColumn *m_column = nullptr;
};

} // namespace kestrane
