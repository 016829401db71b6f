#pragma once
// The "Element's toolbox": annotation elements (closed polygons, polylines and text labels) drawn
// over the visible section chart, each a series of that chart in its axis units. The elements
// belong to the active line (the line switch stores and loads them through AnnotationToolbox).
//
// Modes: 0 no action (the chart's own mouse handling runs), 1 adding an element, 2 editing the
// geometry. In modes 1 and 2 an event filter on the attached chart takes its mouse events.
// Adding: a polygon's corners are clicked and a right click adds the last one (three corners at
// least); a line's points likewise (two at least); a text takes one click and asks for its text.
// Editing: a press within 5 pixels of a point of an element drags that point, elsewhere on the
// element the whole element.

#include <QWidget>

#include <array>
#include <vector>

#include "charts/plot/series.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_view.h"
#pragma pop_macro("slots")

class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;

namespace kestrane {

class Prompter;
class TMainForm;

namespace plot {
class Chart;
}

// An element's series: a line series that, for a polygon, draws its points as a closed outline
// filled with the series brush. Its settings text is that of a line series.
class ElementSeries : public plot::LineSeries {
public:
    bool filledOutline = false;
    void draw(QPainter &p, const plot::DrawContext &ctx) const override;
};

class ElementToolbox : public QWidget, public AnnotationToolbox
{
    Q_OBJECT

public:
    // The charts the toolbox may attach to, in SectionChart order (mesh, contour, polygon).
    ElementToolbox(std::array<plot::Chart *, 3> charts, Prompter &prompter,
                   QWidget *parent = nullptr);
    ~ElementToolbox() override;

    // --- AnnotationToolbox ---------------------------------------------------------------------
    allcoments &elements() override { return m_elements; }
    bool visible() const override { return isVisible(); }
    void StoreElements() override { StoreElements(-1); }
    void ClearElements() override;
    void AttachChart(SectionChart chart) override;
    void CreateElementSeries() override { CreateElementSeries(-1); }

    // --- the toolbox's own operations -----------------------------------------------------------
    void AttachChart(plot::Chart *chart);
    // For the element at index, or all with -1: its record from its series.
    void StoreElements(int index);
    // A series for every element (index -1) or the one at index that has none.
    void CreateElementSeries(int index);
    void RemoveElement(int index);
    void UpdateElementList();
    void ShowActiveElement();
    void UpdateStyleButtons();
    // Enters mode 0, 1 or 2.
    void setMode(int mode);
    // The "Elements toolbox" command: the element series anew on the first visible chart, the
    // toolbox shown on top.
    void Elementstoolbox1Click(QWidget *mainWindow, const std::array<bool, 3> &chartVisible);

    int mode() const { return m_mode; }
    plot::Chart *chart() const { return m_chart; }
    int active() const { return m_active; }
    int newkind = 0; // the kind the next added element takes: 0 polygon, 1 line, 2 text
    // The series of element i (null when it has none).
    ElementSeries *seriesOf(int index) const;
    plot::LineSeries *rubber() const { return m_rubber; }

    // Controls.
    QToolButton *addButton = nullptr; // add
    QToolButton *editButton = nullptr; // edit
    QToolButton *noActionButton = nullptr; // no action
    QToolButton *removeButton = nullptr; // remove active
    QToolButton *removeAllButton = nullptr; // remove all
    QToolButton *visibilityButton = nullptr; // show or hide
    QComboBox *elementCombo = nullptr;   // the element list
    QToolButton *lookButton = nullptr; // "Line" / "Format"
    QToolButton *patternButton = nullptr; // "Pattern"
    QLineEdit *labelEdit = nullptr;      // a text element's label
    QMenu *kindMenu = nullptr;           // "Polygon", "Line", "Text"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void syncSeriesList();
    plot::DrawContext contextOf(const plot::Series &s) const;
    complexM valueAt(const plot::Series &s, const QPointF &pixel) const;
    QPointF pixelOf(const plot::Series &s, int i) const;
    void mouseDown(const QPointF &pos, Qt::MouseButton button);
    void mouseMove(const QPointF &pos);
    void mouseUp(Qt::MouseButton button);
    void seriesPress(const QPointF &pos);
    void AddElement(comments record);
    ElementSeries *newSeries(int kind);
    void freeRubber();
    void freeSeries(int index);
    void setButtonsForMode();
    void editLook();
    void editPattern();

    std::array<plot::Chart *, 3> m_charts;
    Prompter &m_prompter;
    allcoments m_elements;
    std::vector<ElementSeries *> m_series; // beside m_elements
    plot::Chart *m_chart = nullptr;
    plot::LineSeries *m_rubber = nullptr;
    int m_mode = 0;
    int m_active = -1;
    int m_dragindex = -1;
    double m_lastx = 0.0, m_lasty = 0.0;
    bool m_filling = false; // the element list is being filled: its change signal is ignored
};

// Called once when the main window has made its commands.
void WireElementToolbox(TMainForm &w);
ElementToolbox &elementToolbox(TMainForm &w);

} // namespace kestrane
