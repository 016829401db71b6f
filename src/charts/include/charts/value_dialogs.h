#pragma once
// Two modal dialogs over the cell values of the model section: "Histogram" (`HistogramDialog`), a
// 40-bin histogram with two draggable limit lines that hand back the colour range, and "Set
// isolines" (`IsolinesDialog`), the current levels over the candidates' scores and a value
// histogram, where the user picks values, re-spaces the levels around them and applies them. The
// main window keeps one of each and fills them before every showing.

#include <QDialog>

#include <vector>

#include "charts/core/value_distribution.h"
#include "numerics/arrays.h"

class QAction;
class QToolBar;

namespace kestrane {

namespace plot {
class AreaSeries;
class Chart;
class LineSeries;
class VerticalLineSeries;
} // namespace plot

class HistogramDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HistogramDialog(QWidget *parent = nullptr);

    arofdoubleM values;
    // The colour range handed in and out; kMissing: no limit. Kept from one use to the next.
    double lower = kMissing;
    double upper = kMissing;

    plot::Chart *chart = nullptr;
    plot::AreaSeries *binSeries = nullptr; // the bins
    plot::VerticalLineSeries *lowerLine = nullptr; // the lower limit's line
    plot::VerticalLineSeries *upperLine = nullptr; // the upper limit's line

    // The histogram of the values between the limits; the lines at the given limits.
    void BuildHistogram();
    const ValueHistogram &histogram() const { return m_histogram; }
    bool lowerLineShown() const;
    bool upperLineShown() const;
    double lowerLineValue() const;
    double upperLineValue() const;
    // Moves a limit line to a value, as a drag does.
    void moveLine(int line, double value);

    // The dialog closes: the limits from the shown lines.
    void done(int result) override;

private:
    ValueHistogram m_histogram;
    plot::VerticalLineSeries *m_dragged = nullptr;
};

class IsolinesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit IsolinesDialog(QWidget *parent = nullptr);

    arofdoubleM levels; // being edited
    arofdoubleM savedLevels; // as they were when shown
    arofdoubleM picked; // at most one per level
    bool logarithmic = false;
    IsolineHistogram scores;

    plot::Chart *chart = nullptr;
    plot::AreaSeries *scoreSeries = nullptr; // the candidates' scores
    plot::VerticalLineSeries *levelLines = nullptr; // the levels, black
    plot::VerticalLineSeries *pickedLines = nullptr; // the picked values, red
    plot::LineSeries *histogramSeries = nullptr; // the value histogram
    plot::VerticalLineSeries *cursorLine = nullptr; // the cursor line
    QToolBar *toolBar = nullptr;
    QAction *equidistanceAction = nullptr; // "Equidistance between lines"
    QAction *removeAllAction = nullptr; // "Remove all isolines"
    QAction *applyAction = nullptr; // "Apply"

    // Takes the levels and the scores of the grid's cells (the logarithmic scale only when every
    // cell lies above 0) and draws them.
    void fill(const arofdoubleM &contourLevels, bool logScale, const ararofdoubleM &grid);
    void DrawLevels();
    void DrawPicked();
    // Pixel column of a value on the value axis in the chart's last layout, and back.
    int valuePixel(double v) const;
    double pixelValue(int x) const;
    // The left and the right click of the chart.
    void PickValue(int x);
    void RemovePicked(int x);
    std::vector<int> SelectedLevels();
    // "Equidistance between lines".
    void RespaceLevels();
    // "Remove all isolines": the levels as shown, no picked values.
    void RemoveAll();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace kestrane
