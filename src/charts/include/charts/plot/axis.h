#pragma once
// One chart axis as plain data plus the logic that needs no widget: the range adjustment (rounded
// limits, user limits, the pseudo-logarithmic switch), the value <-> pixel map of the last layout,
// the display offset and factor, and the choice and text of tick labels.

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "charts/plot/scale.h"
#include "charts/plot/style.h"

namespace kestrane::plot {

enum class AxisSide { Left, Right, Top, Bottom };

class Axis;

// What an axis asks of the chart it belongs to when it adjusts its range.
class AxisOwner {
public:
    virtual ~AxisOwner() = default;
    // Smallest and largest value of the data drawn on this axis; nothing without data.
    virtual std::optional<std::pair<double, double>> axisDataLimits(const Axis &axis) const = 0;
    // The chart shows a zoomed or panned view: limits stay as they stand.
    virtual bool axesZoomed() const = 0;
};

struct AxisLabel {
    double value = 0; // data value of the label
    double pixel = 0; // position along the axis in the last layout
    QString text;
};

// Measures label texts of the axis's label font: width of a text and the line height.
struct LabelMetrics {
    std::function<double(const QString &)> width;
    double height = 0;
};

class Axis {
public:
    explicit Axis(AxisSide side = AxisSide::Left, AxisOwner *owner = nullptr);

    // Settings, in the order the axis settings text stores them.
    bool Automatic = true;
    Pen pen;         // the axis line
    Pen gridPen;
    bool GridCentered = false;
    bool Inverted = false;
    bool Horizontal = false;
    bool OtherSide = false;
    bool Labels = true;
    LabelAlign LabelsAlign = LabelAlign::Default;
    int LabelsAngle = 0;
    bool LabelsExponent = false;
    Font labelsFont;
    bool LabelsMultiLine = false;
    bool LabelsOnAxis = true;
    int LabelsSeparation = 10; // percent of the label extent kept free between labels
    int LabelsSize = 0;        // pixels reserved for labels across the axis; 0 = measured
    AxisLabelStyle LabelStyle = AxisLabelStyle::Value;
    bool Logarithmic = false;  // change it through setLogarithmic
    int MaximumOffset = 0;     // pixels kept free inside the maximum end
    int MinimumOffset = 0;
    Pen minorGridPen;
    int MinorTickCount = 3;
    int MinorTickLength = 2;
    Pen minorTicksPen;
    double StartPosition = 0;  // percent of the plot length where the axis starts
    double EndPosition = 100;
    double PositionPercent = 0; // shift of the axis line into the plot
    plot::PositionUnits PositionUnits = plot::PositionUnits::Percent;
    bool RoundFirstLabel = true;
    int TickInnerLength = 0;
    int TickLength = 4;
    Pen ticksPen;
    Pen innerTicksPen;
    bool TickOnLabelsOnly = true;
    int titleAngle = 0;
    Font titleFont;
    bool titleVisible = true;
    int TitleSize = 0;
    bool Visible = true;
    int Decades = 3;
    bool RoundedLimits = false;
    bool MinDecadeOn = false;
    double MinDecadeValue = 0.01;
    bool AutomaticMinimum = true;
    bool AutomaticMaximum = true;
    double LogarithmicBase = 10;
    double Increment = 0;
    double UserMinimum = 0;
    double UserMaximum = 0;
    double Minimum = 0;
    double Maximum = 0;
    bool LogFormatReset = false;
    bool UseUserLimits = false;
    QString titleCaption; // rich text with font tags

    // The program's additions to the scale.
    double DisplayOffset = 0;
    bool DrawRuler = false;
    double DisplayFactor = 1.0;
    bool PseudoLogActive = false;
    double PseudoLogScale = 1.0;
    bool RangeLocked = false;
    QString DefaultText;
    // Equal-scale mode of a left axis: 1 gives it and the bottom axis the same units per pixel
    // (the larger of the two, the other axis's range widened about its centre), so that a metre
    // has one length on screen in X and Y; 0 is off. Logarithmic axes are left alone.
    int EqualScale = 0;
    // Title placement: with the flag on, the title is drawn level at an end of the axis, beyond
    // the plot, instead of along the axis. The code names a corner of the plot, clockwise from
    // the upper left (1 upper left, 2 upper right, 3 lower right, 4 lower left): a vertical axis
    // puts its title above its top end (1, 2) or below its bottom end (3, 4), a horizontal axis
    // beyond its right end (2, 3) or its left end (1, 4). Other codes leave the title along the
    // axis.
    bool TitlePlacement = false;
    int TitlePlacementCode = 0;
    bool titleAtEnd() const { return TitlePlacement && TitlePlacementCode >= 1 && TitlePlacementCode <= 4; }

    QString LabelFormat = QStringLiteral("##0.###");
    // When set, gives the text of a label from its displayed value (the offset and factor applied).
    std::function<QString(double)> LabelFormatter;
    bool Clickable = true;      // settings clicks may hit the axis
    // Fired when the range or the scale changes through the setters, zooming or panning.
    std::function<void(Axis &)> OnChange;

    AxisSide side() const;
    AxisOwner *owner() const { return m_owner; }
    void setOwner(AxisOwner *owner) { m_owner = owner; }

    // The logarithmic switch: a logarithmic axis may hold zero and negative limits (it then
    // works pseudo-logarithmically). Resets the label format when LogFormatReset is set and
    // re-adjusts the range when switched on.
    void setLogarithmic(bool on);
    // Automatic range on or off for both limits.
    void setAutomatic(bool on);
    // Fixed limits (automatic off).
    void setMinMax(double minimum, double maximum);
    // Recomputes the limits and the scale from the settings and the owner's data.
    void AdjustRange();
    void adjustRange(std::optional<std::pair<double, double>> data, bool zoomed);

    // One step of a limit arrow: the minimum or the maximum raised or lowered by a tenth of the
    // range, or by one decade on a logarithmic axis with RoundedLimits (the minimum never
    // passes the maximum nor the maximum the minimum). Logarithmic axes step in log10 units,
    // pseudo-logarithmic ones in their own. The moved limit stops being automatic.
    // False when nothing moved.
    bool stepLimit(bool maximum, bool raise);
    // Shifts both limits by a tenth of the range toward larger (or smaller) values.
    void scroll(bool up);

    ScaleKind scaleKind() const;
    // Limits the map uses: Minimum and Maximum, widened when they are equal.
    double workingMinimum() const;
    double workingMaximum() const;

    // Pixel extent along the axis, set by the chart layout: start <= end, top to bottom or left
    // to right. The pixels of the minimum and maximum follow from it and from Inverted.
    void setPixelRange(double start, double end);
    double IStartPos() const { return m_start; }
    double IEndPos() const { return m_end; }
    // Position of the axis line across the axis (x of a vertical, y of a horizontal axis).
    void setLinePosition(double p) { m_line = p; }
    double linePosition() const { return m_line; }

    ScaleMap scaleMap() const;
    double valueToPixel(double v) const { return scaleMap().valueToPixel(v); }
    double pixelToValue(double p) const { return scaleMap().pixelToValue(p); }
    int calcPosValue(double v) const;

    // Values as shown: (v + DisplayOffset) * DisplayFactor, and back.
    double displayValue(double v) const;
    double valueFromDisplay(double shown) const;
    // Text of a displayed value: the formatter or the label format; zero always reads "0".
    QString labelText(double shown) const;

    // Tick labels for the current limits and pixel range, spaced by `metrics`.
    std::vector<AxisLabel> labels(const LabelMetrics &metrics) const;
    // The labels a paint would draw, measured in the label font.
    std::vector<AxisLabel> tickLabels() const;
    // Values of the minor ticks between (and around) the labels.
    std::vector<double> minorTickValues(const std::vector<AxisLabel> &labels) const;

private:
    std::pair<double, double> workingLimits() const;
    double labelExtent(const LabelMetrics &metrics, double lo, double hi, bool logText) const;

    AxisOwner *m_owner = nullptr;
    double m_start = 0;
    double m_end = 100;
    double m_line = 0;
};

// Formats a number by a pattern such as "##0.###" or "#,##0.00": grouping when the pattern holds
// a comma, at least as many decimals as zeros after the point and at most as many digits there.
// A pattern with "E" gives the scientific form.
QString formatNumber(double v, const QString &pattern);
// A value with three significant digits: "0.0013", "2.5", "3.2E-5" (a power of ten below 0.001),
// "0" for zero.
QString significantText(double v);
// A value by a pattern, unless the pattern has too few decimals for it ("0" for 3.2e-5, "0.002"
// for 0.0015): then with its significant digits.
QString valueText(double v, const QString &pattern);

} // namespace kestrane::plot
