#pragma once
// The profile graphs on a plan chart: the bands rasterised into the chart's image item (white
// outside the bands is transparent, so a background shows through), one legend entry with a
// check box per line, the line labels at the line ends, the colour bar under the legend, the
// "Settings" dialog, the wheel changing the band amplitude and a click on a line choosing it.

#include <QDialog>
#include <QImage>
#include <QObject>

#include <array>
#include <functional>
#include <vector>

#include "charts/plot/series.h"
#include "views/plan_graphs.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrane {

namespace plot {
class Chart;
class ImageItem;
class PointSeries;
struct ChartMouseEvent;
} // namespace plot

// One line's band to draw: its stations, its series colour (TColor) and whether its outline is
// drawn.
struct BandLine {
    const PlanLine *line = nullptr;
    int color = 0;
    bool outline = true;
};

// Rasterises the bands into a picture of `size` pixels; `toPixel` maps plan coordinates to
// picture pixels (x right, y down) and h, u are the plan units per pixel across and up. Pixels
// outside the bands stay transparent; bands are 1 - transparency/100 opaque.
QImage RenderPlanBands(const setting &s, const std::vector<BandLine> &lines, QSize size,
                       const std::function<QPointF(double, double)> &toPixel, double h, double u);

// A line's series: carries data, colour, legend entry and visibility; the band is its drawing.
class PlanLineSeries : public plot::LineSeries {
public:
    PlanLineSeries();
    void draw(QPainter &, const plot::DrawContext &) const override { }
};

// "Settings" of the profile graphs. It has no buttons: closing it applies what it shows, unless
// a number field holds no number or limits that divide by zero (that field is then marked and
// the dialog stays open).
class PlanGraphsSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit PlanGraphsSettingsDialog(QWidget *parent = nullptr);

    void showSettings(const PlanGraphSettings &s);
    // The fields read back; numbers that do not parse are the missing value.
    PlanGraphSettings settings() const;

    std::array<QCheckBox *, kPlanKeys> keyBoxes{};
    std::array<QPushButton *, kPlanKeys> colorButtons{};
    QLineEdit *minEdit = nullptr;   // "Min value"
    QLineEdit *maxEdit = nullptr;   // "Max value"
    QLineEdit *originEdit = nullptr; // "Origin"
    QLineEdit *scaleEdit = nullptr; // "Scale"
    QSpinBox *transparencySpin = nullptr; // "Transparency"
    // Picks a colour for a key (a colour dialog unless replaced).
    std::function<int(int current)> chooseColor;

    void done(int result) override;

private:
    void setButtonColor(int key, int color);
    std::array<int, kPlanKeys> m_colors{};
};

class PlanGraphs : public QObject {
    Q_OBJECT

public:
    // Takes the chart over: axes, legend, events; `screenSize` gives the scale's screen.
    PlanGraphs(plot::Chart &chart, QObject *parent = nullptr);
    ~PlanGraphs() override;

    setting &data() { return m_s; }
    const setting &data() const { return m_s; }
    plot::Chart &chart() { return m_chart; }
    plot::ImageItem *picture() const { return m_picture; }
    plot::PointSeries *extentSeries() const { return m_extent; }
    const std::vector<PlanLineSeries *> &lineSeries() const { return m_series; }
    // The survey line each map line came from (parallel to the map's lines).
    arofintM sources;

    // The screen the amplitude is scaled for (the primary screen unless set).
    QSize screenSize;

    void ComputeGraphRange();
    void BuildGraphSeries();
    // Renders the bands now and repaints.
    void RenderGraphs();
    void EditSettings();
    void ResizePicture();
    // The wheel's amplitude step: up multiplies the scale by 1.2, down divides it.
    void wheelStep(bool up);
    // Colours every line black and the one of `source` red.
    void markLine(int source);

    // The settings dialog, made for each use (tests may watch it).
    PlanGraphsSettingsDialog *settingsDialog() const { return m_dialog; }

Q_SIGNALS:
    // A click on a line's stations: the survey line it came from.
    void lineChosen(int source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render(plot::ImageItem &item);
    void drawOverlays(QPainter &p);
    void SeriesClick(plot::ChartMouseEvent *e);
    void mouseDown(plot::ChartMouseEvent *e);
    void LegendCheckChanged();

    plot::Chart &m_chart;
    setting m_s;
    plot::ImageItem *m_picture = nullptr;
    plot::PointSeries *m_extent = nullptr;
    std::vector<PlanLineSeries *> m_series;
    std::vector<int> m_labelAngles;
    bool m_wheelBusy = false;
    PlanGraphsSettingsDialog *m_dialog = nullptr;
};

} // namespace kestrane
