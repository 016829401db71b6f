#pragma once
// The "Euler deconvolution" tool window: runs the Euler solver over every station of the active
// line, keeps the accepted solutions with the line and shows them as coloured points on the
// visible model section; the derivative curves the solver used are drawn on the data graph. Made
// once with the main window and kept to the end of the program; closing it only hides it.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "numerics/arrays.h"
#include "transforms/euler_window_settings.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace kestrane {

class WorkerPool;

namespace plot {
class Chart;
class LineSeries;
class PointSeries;
} // namespace plot

// What the window reaches of the main window.
struct EulerWindowParts {
    MainWindowState *state = nullptr; // working copy, method, solutions, data-loaded flag
    const MeshModel *mesh = nullptr;  // the mesh section's model: top, relief, nodes
    plot::Chart *dataGraph = nullptr; // holds the two derivative curves
    plot::LineSeries *horizontal = nullptr;
    plot::LineSeries *vertical = nullptr;
    // The section charts in the order the solution series prefers the visible ones (the last
    // visible wins): block section, contour section, polygon chart; null where there is none.
    // The series starts on the first.
    std::array<plot::Chart *, 3> sections {};
    arofintM redramp;  // white to red, 101 colours: zero and negative stored values
    arofintM blueramp; // white to blue: positive ones
    std::function<double()> gradientsMultiplier; // of the drawn derivative curves
    WorkerPool *pool = nullptr;
    // True while another calculation (an inversion) runs: it owns the pool and the working copy,
    // so "ED" and "Calculate" do nothing then.
    std::function<bool()> busy;
    std::function<void(const QString &)> setStage; // the status bar's stage text
};

class EulerWindow : public QWidget
{
    Q_OBJECT

public:
    explicit EulerWindow(EulerWindowParts parts, QWidget *parent = nullptr);

    EulerWindowSettings settings() const;
    void setSettings(const EulerWindowSettings &s);

    // The tool bar's "ED": nothing before data are loaded; shows the window, sets "Size, m" to
    // ten mean station spacings, draws the derivative curves from the slots as they are and
    // repaints the solutions.
    void openFromToolbar();
    // "Calculate": derivatives, the solver over every station, the solutions shown.
    void calculate();
    // Redraws the solutions whose error lies below "Display with error < " on the visible
    // section, coloured by their negated background.
    void RepaintEuler();
    // Puts the solution series on the visible section chart, drawn on top.
    void AttachEulerSeries();
    // Mean station spacing of the active method on the active line.
    double MeanStationSpacing() const;
    // Empties the solution series (a line change, new data); the solutions stay with the line.
    void clearSolutionSeries();

    // Every "Calculate" draws the seed of its stations' random streams from this generator.
    void setRandomGenerator(std::mt19937_64 generator) { m_random = generator; }

    plot::PointSeries *solutionSeries() const { return m_series; }
    QLineEdit *errorEdit() const { return m_errorEdit; }
    QLineEdit *sizeEdit() const { return m_sizeEdit; }
    QToolButton *calculateButton() const { return m_calculate; }
    QToolButton *repaintButton() const { return m_repaint; }
    QSpinBox *iterationsBox() const { return m_iterations; }
    QCheckBox *autoBox() const { return m_auto; }
    QComboBox *indexBox() const { return m_index; }

Q_SIGNALS:
    // "Calculate" found no solution for a reason the user should know.
    void calculationFailed(const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void drawDerivatives();
    void drawDerivative(plot::LineSeries &series, int kind);
    plot::Chart *ownerOfSeries() const;
    void stage(const QString &text);
    bool busy() const { return m_parts.busy && m_parts.busy(); }

    EulerWindowParts m_parts;
    plot::PointSeries *m_series = nullptr;
    std::mt19937_64 m_random;
    QLineEdit *m_errorEdit = nullptr;
    QToolButton *m_calculate = nullptr;
    QToolButton *m_repaint = nullptr;
    QSpinBox *m_iterations = nullptr;
    QLineEdit *m_sizeEdit = nullptr;
    QCheckBox *m_auto = nullptr;
    QComboBox *m_index = nullptr;
};

} // namespace kestrane
