#pragma once
// The axis editor: limits (shown and typed in displayed units), scale, labels and title of one
// axis, and the scale additions (decades of a pseudo-logarithmic scale, minimal decade, rounded
// limits, axis behind, ruler). Every control acts on the axis at once; `changed` then lets the
// owner repaint.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QGroupBox;

namespace kestrane::plot {

class Axis;
class ChartData;

class AxisEditor : public QDialog {
    Q_OBJECT

public:
    // `chart` may be null for an axis of no chart (then "Axis behind" is hidden).
    AxisEditor(Axis &axis, ChartData *chart, QWidget *parent = nullptr);

    std::function<void()> changed;

    // Shows the axis's current settings in the controls.
    void load();

private:
    void readjust();
    void applyLimits();
    void notify();

    Axis &m_axis;
    ChartData *m_chart;
    bool m_loading = false;
    QCheckBox *m_automatic;
    QLineEdit *m_minimum;
    QLineEdit *m_maximum;
    QLineEdit *m_increment;
    QCheckBox *m_logarithmic;
    QCheckBox *m_inverted;
    QGroupBox *m_linLog;
    QSpinBox *m_decades;
    QLineEdit *m_minDecade;
    QCheckBox *m_minDecOn;
    QCheckBox *m_rounded;
    QCheckBox *m_behind;
    QCheckBox *m_ruler;
    QCheckBox *m_labels;
    QLineEdit *m_format;
    QCheckBox *m_grid;
    QLineEdit *m_title;
};

// The one-axis editor of a chart's axis, modal, over `parent`; `changed` follows every change.
// Nothing happens for an axis of another chart.
void EditChartAxis(ChartData &chart, Axis &axis, QWidget *parent,
                   std::function<void()> changed = {});

} // namespace kestrane::plot
