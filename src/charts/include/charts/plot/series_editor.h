#pragma once
// The series editor, "Graphic editor": the look of one series on pages of its own (format,
// points, marks). Every control acts on the series at once; `changed` then lets the chart
// repaint. Series that carry lower and upper gate values get the "Error gates" box on the
// points page.

#include <QDialog>

#include <functional>

class QCheckBox;
class QSpinBox;
class QTabWidget;

namespace kestrane::plot {

class Series;

class SeriesEditor : public QDialog {
    Q_OBJECT

public:
    explicit SeriesEditor(Series &series, QWidget *parent = nullptr);

    std::function<void()> changed;

    // The series carries a lower and an upper gate value per point.
    static bool hasGateValues(const Series &series);

private:
    QWidget *formatPage();
    QWidget *pointPage();
    QWidget *marksPage();
    void notify();

    Series &m_series;
    QTabWidget *m_tabs;
};

} // namespace kestrane::plot
